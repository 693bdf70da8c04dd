// Extension packages: the four record classes, the "EXTN" reader (bounds-checked), lookups and option values.
#include "Extension/Extension_Package.h"

#include "Support/Support_Base64.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/RValue.h"
#include "VM/VM_Runtime.h"

#include <cstdlib>
#include <cstring>
#include <random>

namespace
{

std::vector<std::unique_ptr<CExtensionPackage>> g_packages;

// Reads the chunk's records through one reader, so the first fault is the one reported.
class ChunkReader
{
  public:
    ChunkReader(const DataImage& image, const DataChunk& chunk) : m_image(image), m_r(chunk.Reader(image)) {}

    DataReader& R() { return m_r; }

    // A NUL-terminated text at a file offset; "" for offset 0. The terminator must lie inside the image.
    std::string Text(uint32_t offset, const char* what)
    {
        if (offset == 0 || !m_r.Ok()) return {};
        const uint8_t* base = m_image.Base();
        const size_t size = m_image.Size();
        const void* end = offset < size ? std::memchr(base + offset, 0, size - offset) : nullptr;
        if (!end)
        {
            m_r.Fail(std::string("the ") + what + " text at " + std::to_string(offset) + " does not end in the file");
            return {};
        }
        return std::string(reinterpret_cast<const char*>(base + offset),
                           static_cast<const uint8_t*>(end) - (base + offset));
    }

    // `words` 32-bit words at a file offset, checked whole; null on failure.
    const uint8_t* Words(uint32_t offset, uint64_t words, const char* what)
    {
        if (!m_r.Ok()) return nullptr;
        if (!m_image.Contains(offset, words * 4))
        {
            m_r.Fail(std::string("the ") + what + " at " + std::to_string(offset) + " lies outside the file");
            return nullptr;
        }
        return m_image.Base() + offset;
    }

  private:
    const DataImage& m_image;
    DataReader m_r;
};

uint32_t Word(const uint8_t* p, size_t i)
{
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

void ReadFunction(ChunkReader& in, uint32_t offset, CExtensionFunction& f)
{
    const uint8_t* w = in.Words(offset, 6, "function record");
    if (!w) return;
    f.name = in.Text(Word(w, 0), "function name");
    f.id = int32_t(Word(w, 1));
    f.callingConvention = int32_t(Word(w, 2));
    f.returnType = int32_t(Word(w, 3));
    f.externalName = in.Text(Word(w, 4), "external name");
    f.argumentCount = int32_t(Word(w, 5));
    if (f.argumentCount <= 0) return;
    const uint8_t* types = in.Words(offset + 24u, uint64_t(f.argumentCount), "argument type list");
    if (!types) return;
    for (int32_t l = 0; l < f.argumentCount && l < EXTENSION_MAX_ARGUMENTS; ++l)
        f.SetArgumentType(l, int32_t(Word(types, size_t(l))));
}

void ReadFile(ChunkReader& in, uint32_t offset, CExtensionFile& file)
{
    const uint8_t* w = in.Words(offset, 5, "file record");
    if (!w) return;
    file.name = in.Text(Word(w, 0), "file name");
    file.finalFunction = in.Text(Word(w, 1), "finalisation function");
    file.initFunction = in.Text(Word(w, 2), "initialisation function");
    file.kind = int32_t(Word(w, 3));
    const int32_t count = int32_t(Word(w, 4));
    if (count <= 0) return;
    const uint8_t* offsets = in.Words(offset + 20u, uint64_t(count), "function list");
    if (!offsets) return;
    file.functions.resize(size_t(count));
    for (int32_t k = 0; k < count && in.R().Ok(); ++k)
    {
        file.functions[size_t(k)] = std::make_unique<CExtensionFunction>();
        if (uint32_t at = Word(offsets, size_t(k))) ReadFunction(in, at, *file.functions[size_t(k)]);
    }
}

void ReadPackage(ChunkReader& in, uint32_t offset, CExtensionPackage& p)
{
    const uint8_t* w = in.Words(offset, 6, "package record");
    if (!w) return;
    p.identifier = in.Text(Word(w, 0), "package identifier");
    p.name = in.Text(Word(w, 1), "package name");
    p.version = in.Text(Word(w, 2), "package version");
    p.extra = in.Text(Word(w, 3), "package");
    if (const uint32_t list = Word(w, 4))
    {
        OffsetList files = in.R().List(list);
        p.files.resize(files.Count());
        for (uint32_t j = 0; j < files.Count() && in.R().Ok(); ++j)
        {
            p.files[j] = std::make_unique<CExtensionFile>();
            if (files[j]) ReadFile(in, files[j], *p.files[j]);
        }
    }
    if (const uint32_t list = Word(w, 5))
    {
        OffsetList options = in.R().List(list);
        p.options.resize(options.Count());
        for (uint32_t j = 0; j < options.Count() && in.R().Ok(); ++j)
        {
            p.options[j] = std::make_unique<CExtensionOption>();
            const uint8_t* o = options[j] ? in.Words(options[j], 3, "option record") : nullptr;
            if (!o) continue;
            p.options[j]->name = in.Text(Word(o, 0), "option name");
            p.options[j]->value = in.Text(Word(o, 1), "option value");
            p.options[j]->type = int32_t(Word(o, 2));
        }
    }
}

void SetNewArray(RValue& result, size_t length)
{
    result.Free();
    result.v64 = 0;
    result.pArray = Array_Create();
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
    result.pArray->Resize(int32_t(length));
}

} // namespace

// ---- Records ----

int32_t CExtensionFunction::ArgumentType(int32_t i) const
{
    return i >= 0 && i < EXTENSION_MAX_ARGUMENTS ? m_argumentTypes[size_t(i)] : EXTENSION_TYPE_NUMBER;
}

void CExtensionFunction::SetArgumentType(int32_t i, int32_t type)
{
    if (i >= 0 && i < EXTENSION_MAX_ARGUMENTS) m_argumentTypes[size_t(i)] = type;
}

bool CExtensionFile::IsScriptFile() const
{
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot + 1, 3, "pwl") == 0 && name.size() >= dot + 4;
}

CExtensionPackage::CExtensionPackage()
{
    static std::minstd_rand generator(std::random_device{}());
    identifier = "temp" + std::to_string(generator() % 999);
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* functionName) const
{
    if (!functionName) return nullptr;
    for (const auto& file : files)
        for (const auto& function : file->functions)
            if (function && function->name == functionName) return function.get();
    return nullptr;
}

CExtensionOption* CExtensionPackage::FindOption(const char* optionName) const
{
    if (!optionName) return nullptr;
    for (const auto& option : options)
        if (option && option->name == optionName) return option.get();
    return nullptr;
}

// ---- Table ----

std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages()
{
    return g_packages;
}

int32_t Extension_PackageCount()
{
    return int32_t(g_packages.size());
}

CExtensionPackage* Extension_GetPackage(int32_t index)
{
    return index >= 0 && index < Extension_PackageCount() ? g_packages[size_t(index)].get() : nullptr;
}

void Extension_ClearPackages()
{
    g_packages.clear();
}

bool ReadExtensionChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    g_packages.clear();
    ChunkReader in(image, chunk);
    OffsetList slots = in.R().PayloadList();
    std::vector<std::unique_ptr<CExtensionPackage>> packages(slots.Count());
    for (uint32_t i = 0; i < slots.Count() && in.R().Ok(); ++i)
    {
        if (!slots[i]) continue;
        packages[i] = std::make_unique<CExtensionPackage>();
        ReadPackage(in, slots[i], *packages[i]);
    }
    if (!in.R().Ok())
    {
        error = in.R().Error();
        return false;
    }
    g_packages = std::move(packages);
    return true;
}

// ---- Lookups ----

int32_t Extension_FindPackage(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_packages.size(); ++i)
        if (g_packages[i] && g_packages[i]->name == name) return int32_t(i);
    return -1;
}

int32_t Extension_FindFunctionId(const char* name)
{
    for (const auto& package : g_packages)
    {
        if (!package) continue;
        const CExtensionFunction* f = package->FindFunction(name);
        if (f && f->id >= 0) return f->id;
    }
    return -1;
}

// ---- Options ----

void Extension_DecodeOption(const CExtensionOption& option, RValue& result)
{
    const std::string& text = option.value;
    std::vector<uint8_t> decoded(text.size() * 3 / 4 + 4, 0);
    Base64_Decode(text.c_str(), int(decoded.size()), decoded.data(), true);
    decoded.back() = 0;
    const char* t = reinterpret_cast<const char*>(decoded.data());
    switch (option.type)
    {
    case 0:
        result.SetBool(std::strcmp(t, "True") == 0);
        break;
    case 1:
        result.SetReal(std::strtod(t, nullptr));
        break;
    case 2:
        result.SetString(t);
        break;
    default:
        result.SetUndefined();
        break;
    }
}

void Extension_GetVersion(int32_t package, RValue& result)
{
    if (const CExtensionPackage* p = Extension_GetPackage(package))
        result.SetString(p->version.c_str());
    else
        result.SetUndefined();
}

void Extension_GetOptionCount(int32_t package, RValue& result)
{
    if (const CExtensionPackage* p = Extension_GetPackage(package))
        result.SetReal(double(p->options.size()));
    else
        result.SetUndefined();
}

void Extension_GetOptionNames(int32_t package, RValue& result)
{
    const CExtensionPackage* p = Extension_GetPackage(package);
    if (!p)
    {
        result.SetUndefined();
        return;
    }
    SetNewArray(result, p->options.size());
    for (size_t i = 0; i < p->options.size(); ++i)
        result.pArray->m_Array[i].InitString(p->options[i] ? p->options[i]->name.c_str() : "");
}

void Extension_GetOptions(int32_t package, RValue& result)
{
    const CExtensionPackage* p = Extension_GetPackage(package);
    result.Free();
    if (!p)
    {
        result.SetUndefined();
        return;
    }
    VM_InitStruct(&result);
    for (const auto& option : p->options)
    {
        if (!option) continue;
        RValue value;
        Extension_DecodeOption(*option, value);
        result.pObj->SetMemberValue(option->name.c_str(), &value, VALUE_FLAGS_NEW_VARIABLE);
        value.Free();
    }
}

void Extension_GetOptionValue(int32_t package, const char* option, RValue& result)
{
    const CExtensionPackage* p = Extension_GetPackage(package);
    const CExtensionOption* o = p ? p->FindOption(option) : nullptr;
    if (o)
        Extension_DecodeOption(*o, result);
    else
        result.SetUndefined();
}

void Extension_GetOptionValueByName(RValue& result, const char* package, const char* option)
{
    Extension_GetOptionValue(Extension_FindPackage(package), option, result);
}

double Extension_GetOptionReal(const char* package, const char* option)
{
    RValue value;
    Extension_GetOptionValueByName(value, package, option);
    const double v = value.Is(ValueKind::Real) || value.Is(ValueKind::Bool) ? value.val : 0.0;
    value.Free();
    return v;
}

const char* Extension_GetOptionString(const char* package, const char* option)
{
    static thread_local std::string text;
    RValue value;
    Extension_GetOptionValueByName(value, package, option);
    const char* converted = value.Is(ValueKind::Undefined) ? "undefined" : QoGetString(&value, 0);
    text = converted ? converted : "";
    value.Free();
    return text.c_str();
}

const char* Extension_GetVersionByName(const char* package)
{
    const CExtensionPackage* p = Extension_GetPackage(Extension_FindPackage(package));
    return p ? p->version.c_str() : "";
}
