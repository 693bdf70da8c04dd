// External library functions: the defined-function table, loading, symbols, calls, unloading, pre-graphics calls.
#include "Extension/Extension_Dll.h"

#include "Extension/Extension_Interface.h"
#include "Host/Dll/Dll.h"
#include "Base/LoadSave.h"
#include "Host/Files/FileSystem.h"
#include "Platform/Console.h"
#include "Base/CommandLine.h"
#include "Value/Value_Conversions.h"
#include "Value/RValue.h"

#include <cstring>
#include <memory>
#include <vector>

// Loads external libraries and calls their functions. Defining a function resolves the library's
// path inside the program directory, opens the library or reuses its handle, finds the symbol and
// stores a record whose position is the index callers keep. A call looks that record up and either
// passes the engine values straight on or converts them to doubles and texts for a native
// prototype. Unloading clears the module in the records but keeps them, so indices do not shift
// and a later definition can revive a record. The pre-graphics call shares the path checks and the
// loading but leaves no record.
class CInstance;

namespace
{

// Each record is allocated on its own, so a pointer from DLL_GetFunction survives growth of the
// vector. Records leave only in DLL_Reset, which keeps every index steady until then.
std::vector<std::unique_ptr<DLL_RFunction>> g_functions;

using EngineValueFn = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
using RegisterCallbacksFn = void (*)(void* postEvent, void* mapCreate, void* mapAddDouble, void* mapAddString);

// The files this platform tries for a library path: the path, then for a name with a "." the shared-object forms
// of its stem beside it.
std::vector<std::string> Candidates(const std::string& path)
{
    std::vector<std::string> out{path};
    // Without a slash, npos + 1 wraps to 0: the folder is empty and the whole path is the bare
    // name.
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash + 1);
    const std::string bare = path.substr(slash + 1);
    // The stem ends at the first dot, so "ext/Foo.x.dll" has the stem "Foo" and is also tried as
    // "ext/Foo.so" and "ext/libFoo.so", then as both with the machine suffix.
    const size_t dot = bare.find('.');
    if (dot == std::string::npos) return out;
    const std::string stem = bare.substr(0, dot);
    const std::string suffix = Host::DllMachineSuffix();
    for (const std::string& name :
         {stem + ".so", "lib" + stem + ".so", stem + suffix + ".so", "lib" + stem + suffix + ".so"})
        if (folder + name != path) out.push_back(folder + name);
    return out;
}

// Whether every file a library path may load, and the folder that holds them, really lie inside `realFolder` (a real
// path ending in "/") once links are followed: a link inside the program directory leads nowhere else.
bool CandidatesStayInside(const std::string& path, const std::string& realFolder)
{
    // The folder's closing "/" keeps "/games/a" from passing as part of "/game/", and the size
    // test refuses the folder itself.
    auto inside = [&](const std::string& real)
    { return real.size() > realFolder.size() && real.compare(0, realFolder.size(), realFolder) == 0; };
    const std::string parent = Host::RealPath(path.substr(0, path.rfind('/') + 1));
    // The library may sit directly in the folder, whose real path then equals it but for the
    // closing "/", or in a folder below it.
    if (!parent.empty() && parent + "/" != realFolder && !inside(parent)) return false;
    for (const std::string& candidate : Candidates(path))
    {
        if (Host::Attributes(candidate) < 0) continue;
        const std::string real = Host::RealPath(candidate);
        if (real.empty() || !inside(real)) return false;
    }
    return true;
}

bool AnyCandidateExists(const std::string& path)
{
    for (const std::string& candidate : Candidates(path))
        if (LoadSave_FileExists(candidate.c_str())) return true;
    return false;
}

std::string TypeList(int32_t count, const int32_t* types)
{
    std::string out;
    for (int32_t i = 0; i < count && i < 16; ++i)
        out += (i ? ", " : "") + std::to_string(types[i]);
    return out;
}

// A function with "RegisterCallbacks" anywhere in its name is called as soon as it is defined, and
// again at each later definition, to give the library the engine's functions for events and maps.
// The order of the four pointers is part of the contract with the library.
void CallRegisterCallbacks(const DLL_RFunction& f)
{
    if (f.name.find("RegisterCallbacks") == std::string::npos || !f.function) return;
    const QoRunnerInterface& r = Extension_RunnerInterface();
    reinterpret_cast<RegisterCallbacksFn>(f.function)(
        reinterpret_cast<void*>(r.PostEvent), reinterpret_cast<void*>(r.MapCreate),
        reinterpret_cast<void*>(r.MapAddDouble), reinterpret_cast<void*>(r.MapAddString));
}

// Slots past the count are set to 0, so a redefinition with fewer arguments keeps no types from
// the earlier one. Null types make every argument a number.
void StoreSignature(DLL_RFunction& f, int32_t argumentCount, const int32_t* types, bool resultIsString)
{
    f.argumentCount = argumentCount;
    for (int32_t i = 0; i < 16; ++i)
        f.argumentTypes[i] = types && i < argumentCount ? types[i] : 0;
    f.resultIsString = resultIsString ? 1 : 0;
}

} // namespace

// An empty string means refused. The checks go from the text of the path to its length and then to
// the links, because a comparison of text cannot see where a link leads.
std::string DLL_ResolvePath(const char* library, const std::string& inFolder)
{
    if (!library || !*library) return "";
    std::string folder = inFolder.empty() ? LoadSave_ProgramDirectory() : inFolder;
    // The closing "/" makes the prefix test below respect folder names: "/game" alone would also
    // match "/games/a.dll".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string full = LoadSave_FullPath(library, folder);
    if (folder.empty() || full.compare(0, folder.size(), folder) != 0 || full.size() == folder.size())
    {
        g_MainConsole->Output("Library \"%s\" refused: libraries are loaded from the program directory (%s) only\n",
                              library, folder.c_str());
        return "";
    }
    // The platform's forms of the name may be longer than the name itself.
    if (full.size() + 8 >= DLL_PATH_CAPACITY)
    {
        g_MainConsole->Output("Library \"%.64s...\" refused: its path is longer than %d bytes\n", library,
                              int(DLL_PATH_CAPACITY) - 9);
        return "";
    }
    std::string realFolder = Host::RealPath(folder);
    if (!realFolder.empty() && realFolder.back() != '/') realFolder += '/';
    if (realFolder.empty() || !CandidatesStayInside(full, realFolder))
    {
        g_MainConsole->Output("Library \"%s\" refused: a link leads it outside the program directory (%s)\n", library,
                              folder.c_str());
        return "";
    }
    return full;
}

namespace
{

// Loads a resolved path under the names this platform gives a library; on failure the message and the diagnosis.
void* LoadResolved(const std::string& path, const char* functionName)
{
    std::string firstError, existingError, existing;
    int firstCode = 0, existingCode = 0;
    // The first candidate that opens wins and earlier failures go unreported. Two failures are
    // remembered for the message: the first one, and that of the first candidate whose file
    // exists.
    for (const std::string& candidate : Candidates(path))
    {
        std::string error;
        int code = 0;
        if (void* module = Host::DllOpen(candidate, error, code)) return module;
        if (firstError.empty())
        {
            firstError = error;
            firstCode = code;
        }
        if (existing.empty() && LoadSave_FileExists(candidate.c_str()))
        {
            existing = candidate;
            existingError = error;
            existingCode = code;
        }
    }
    // Explain the file that is there and would not load, else the path as given.
    const std::string explained = existing.empty() ? path : existing;
    const std::string explanation = Host::DllDescribeFile(explained);
    const std::string& reason = existing.empty() ? firstError : existingError;
    g_MainConsole->Output("LoadLibraryW(\"%s\") for function \"%s\" failed with error code %d (\"%s\")%s%s\n",
                          explained.c_str(), functionName ? functionName : "",
                          existing.empty() ? firstCode : existingCode, reason.empty() ? "?" : reason.c_str(),
                          explanation.empty() ? "" : ". ", explanation.c_str());
    return nullptr;
}

} // namespace

// The resolved path goes back through `path`, and is empty when the library was refused. With
// `reuse` the newest record of that path decides: its handle is answered if it still has one,
// otherwise the library is opened again.
void* DLL_Load(const char* library, const char* functionName, bool reuse, std::string& path)
{
    path = DLL_ResolvePath(library);
    if (path.empty()) return nullptr;
    if (reuse)
        for (auto it = g_functions.rbegin(); it != g_functions.rend(); ++it)
            if ((*it)->path == path)
            {
                if ((*it)->module) return (*it)->module;
                break;
            }
    return LoadResolved(path, functionName);
}

// Looks for the plain name first, then for the C++ name of a function taking (RValue&, CInstance*,
// CInstance*, int, RValue*). `callKind` tells the caller which was found, and so how the address
// must be called; it is left alone when neither is. The console line is written only when types
// are given.
void* DLL_FindSymbol(void* module, const std::string& path, const char* name, int32_t& callKind, int32_t argumentCount,
                     const int32_t* types)
{
    if (!name) return nullptr;
    if (void* f = Host::DllSymbol(module, name))
    {
        callKind = DLL_CALL_PLAIN;
        return f;
    }
    // The mangled form puts the length before the name, so "foo" becomes "_Z3foo" followed by the
    // encoded parameters.
    const std::string mangled = "_Z" + std::to_string(std::strlen(name)) + name + "R6RValueP9CInstanceS2_iPS_";
    if (void* f = Host::DllSymbol(module, mangled.c_str()))
    {
        callKind = DLL_CALL_ENGINE_VALUES;
        return f;
    }
    if (types)
        g_MainConsole->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", name,
                              path.c_str(), TypeList(argumentCount, types).c_str());
    return nullptr;
}

// Answers the record's index, or -1 on failure. The same path and name always give the same
// record, so defining a function twice answers the same index with the newer signature.
int32_t DLL_Define(const char* library, const char* name, int32_t argumentCount, const int32_t* types,
                   bool resultIsString)
{
    const char* shown = name ? name : "";
    if (argumentCount > 16)
    {
        g_DebugConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n",
                               shown, argumentCount);
        return -1;
    }
    // The native callers above four arguments exist for doubles alone, so a text is turned down
    // here, before the library is loaded.
    if (argumentCount > 4 && types)
        for (int32_t i = 0; i < argumentCount; ++i)
            if (types[i] != 0)
            {
                g_DebugConsole->Output(
                    "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n",
                    shown);
                return -1;
            }
    if (argumentCount < 0) argumentCount = 0;
    std::string path;
    void* module = DLL_Load(library, shown, true, path);
    if (!module || !name) return -1;
    for (size_t i = 0; i < g_functions.size(); ++i)
    {
        DLL_RFunction& f = *g_functions[i];
        if (f.path != path || f.name != name) continue;
        // The record takes the new module, address and call kind only once the symbol is found; a
        // failed lookup leaves it unloaded as it was.
        if (!f.module)
        {
            // Its library was unloaded: the old address means nothing now.
            int32_t kind = DLL_CALL_PLAIN;
            void* symbol = DLL_FindSymbol(module, path, name, kind, argumentCount, types);
            if (!symbol) return -1;
            f.module = module;
            f.function = symbol;
            f.callKind = kind;
        }
        StoreSignature(f, argumentCount, types, resultIsString);
        CallRegisterCallbacks(f);
        return int32_t(i);
    }
    int32_t kind = DLL_CALL_PLAIN;
    void* symbol = DLL_FindSymbol(module, path, name, kind, argumentCount, types);
    if (!symbol) return -1;
    auto f = std::make_unique<DLL_RFunction>();
    f->path = path;
    f->module = module;
    f->name = name;
    f->function = symbol;
    f->callKind = kind;
    StoreSignature(*f, argumentCount, types, resultIsString);
    g_functions.push_back(std::move(f));
    CallRegisterCallbacks(*g_functions.back());
    return int32_t(g_functions.size() - 1);
}

void DLL_Call(QoObjectBase* self, QoObjectBase* other, int32_t index, int argc, RValue* args, RValue& result)
{
    // Each early return below therefore answers 0.
    result.SetReal(0);
    const DLL_RFunction* f = DLL_GetFunction(index);
    if (!f || !f->module || !f->function) return;
    // Such a function reads the engine's values itself and writes the result itself, so the stored
    // count and types play no part.
    if (f->callKind == DLL_CALL_ENGINE_VALUES)
    {
        reinterpret_cast<EngineValueFn>(f->function)(result, reinterpret_cast<CInstance*>(self),
                                                     reinterpret_cast<CInstance*>(other), argc, args);
        return;
    }
    // The native prototype is built from the argument count, so the call must bring exactly the
    // number defined.
    if (argc != f->argumentCount || argc < 0 || argc > 16) return;
    double reals[16] = {};
    const char* texts[16] = {};
    uint32_t mask = 0;
    for (int i = 0; i < argc; ++i)
    {
        RValue& v = args[i];
        // Both arrays are filled for every argument, and the mask later picks which one is read:
        // types 0 and 1 give mask 2, which takes reals[0] and texts[1].
        reals[i] = v.IsNumeric() ? QoGetReal(args, i) : 0.0;
        texts[i] = v.Is(ValueKind::Ptr) ? static_cast<const char*>(v.ptr) : v.GetString();
        if (f->argumentTypes[i] != 0) mask |= 1u << i;
    }
    // With external calls switched off, the result stays the 0 set at the start.
    if (g_CommandLine.externalCallsOff) return;
    DLL_NativeResult native;
    if (!DLL_CallNative(f->function, argc, mask, reals, texts, f->resultIsString == 1, native)) return;
    if (f->resultIsString == 1)
        result.SetString(native.text);
    else
        result.SetReal(native.real);
}

void DLL_Free(const char* path)
{
    if (!path) return;
    bool unloaded = false;
    for (auto& f : g_functions)
    {
        if (f->path != path || !f->module) continue;
        // One library's records share its handle, so it is closed once while the module is cleared
        // in each of them. The function address stays behind, but the null module stops DLL_Call
        // from using it.
        if (!unloaded) Host::DllClose(f->module);
        unloaded = true;
        f->module = nullptr;
    }
}

DLL_RFunction* DLL_GetFunction(int32_t index)
{
    return index >= 0 && size_t(index) < g_functions.size() ? g_functions[size_t(index)].get() : nullptr;
}

int32_t DLL_Count()
{
    return int32_t(g_functions.size());
}

void DLL_Reset()
{
    // DLL_Free clears the module in all records of the path, so the later ones are skipped and the
    // library is not closed again. Indices given out earlier mean nothing after the clear.
    for (auto& f : g_functions)
        if (f->module) DLL_Free(f->path.c_str());
    g_functions.clear();
}

void DLL_CallPreGraphicsInit(const char* libraries, const char* function, const char* argument,
                             const std::string& folder)
{
    const std::string list = libraries ? libraries : "";
    size_t start = 0;
    // For "a.dll|b.dll" the start goes 0, 6, 12 and the loop ends past the size of 11. Null or
    // empty libraries give one empty entry, which is skipped, and so reach the message at the end.
    while (start <= list.size())
    {
        size_t bar = list.find('|', start);
        if (bar == std::string::npos) bar = list.size();
        const std::string entry = list.substr(start, bar - start);
        start = bar + 1;
        const std::string path = entry.empty() ? "" : DLL_ResolvePath(entry.c_str(), folder);
        // Entries that are empty, refused or without a file are passed over. The first with a file
        // ends the search, even if it fails to load or lacks the function.
        if (path.empty() || !AnyCandidateExists(path)) continue;
        void* module = LoadResolved(path, function);
        // LoadResolved has already written the reason to the console.
        if (!module) return;
        const int32_t types[1] = {1};
        int32_t kind = DLL_CALL_PLAIN;
        void* symbol = DLL_FindSymbol(module, path, function, kind, 1, types);
        // A function of the engine-value kind is not called here, as this path has just a text to
        // offer.
        if (symbol && kind == DLL_CALL_PLAIN)
        {
            const double reals[1] = {0};
            const char* texts[1] = {argument ? argument : ""};
            DLL_NativeResult ignored;
            // Count 1 with mask 1 picks the caller for one text that returns a double, which is
            // dropped. The library stays loaded afterwards.
            DLL_CallNative(symbol, 1, 1, reals, texts, false, ignored);
        }
        return;
    }
    g_DebugConsole->Output("Failed to initialized extension, tried files: %s.\n", list.c_str());
}
