// Shader programs: linking, their tables from the device's introspection, uniform writes, constant-buffer commits,
// input layouts, and the current shader with its built-in uniforms.
#include "Graphics/ShaderProgram.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Value/Value_Error.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/VertexFormat.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{

// An index into this list is a program's handle. Entries are added at the end and removed only all
// together, so an index stays valid until ShaderProgram_DeleteAll. The unique_ptr keeps a
// program's address fixed when the vector grows.
std::vector<std::unique_ptr<ShaderProgram>> g_programs;
std::vector<std::unique_ptr<ShaderRecord>> g_records;
// g_pending is only a request; it becomes g_current in Shader_Commit, and uniform writes go to
// g_current's program. Both point into g_records without owning anything.
ShaderRecord* g_current = nullptr;
ShaderRecord* g_pending = nullptr;
int32_t g_baseStage = 0;

constexpr const char* kClipUniform = "pw_Matrices";
// These serve both as matrix numbers and as positions inside the pw_Matrices array, which
// Shader_WriteBuiltinMatrices fills in the same order. Matrix m therefore starts 64 * m bytes into
// the uniform.
constexpr int32_t kClipMatrices[] = {MATRIX_PROJECTION, MATRIX_WORLD_VIEW_PROJECTION};

// Turns an attribute name into a usage number from 1 to 12 and a semantic index taken from its
// trailing digits. "in_TexCoord1" gives index 1, then "IN_TEXCOORD", then "TEXCOORD", which is
// usage 4. The name is taken by value because it is cut and changed here.
int32_t UsageOfName(std::string name, int32_t& index)
{
    index = 0;
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (digits < name.size()) index = std::atoi(name.c_str() + digits);
    name.resize(digits);
    // Upper-casing comes before the prefix test, so "in_" and "IN_" are both removed.
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name.rfind("IN_", 0) == 0) name.erase(0, 3);
    static const char* const kNames[] = {"POSITION", "COLOR",   "NORMAL",   "TEXCOORD",   "BLENDWEIGHT", "BLENDINDICES",
                                         "PSIZE",    "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT",   "FOG"};
    for (int32_t i = 0; i < 12; ++i)
        if (name == kNames[i]) return i + 1;
    // A name outside the table counts as a texture coordinate and keeps the index from its digits:
    // "in_TextureCoord2" gives usage 4, index 2.
    return 4;
}

// Types 5 and 6 are both stored as bytes: 5 reaches the shader scaled to the range 0 to 1, 6 as
// its plain value. Every other type is read as floats.
Host::GpuAttribType AttribTypeOf(int32_t type)
{
    return type == 5   ? Host::GpuAttribType::UByteNorm
           : type == 6 ? Host::GpuAttribType::UByte
                       : Host::GpuAttribType::Float;
}

// The device objects and tables of a program from its kept texts. False when the device refuses it.
bool Build(ShaderProgram& p, std::string& error, int32_t& failedStage)
{
    Host::GpuDevice* device = g_Graphics.device;
    if (!device)
    {
        error = "no graphics device";
        failedStage = 0;
        return false;
    }
    Host::GpuProgramDesc desc;
    desc.vertexSource = p.vertexText;
    desc.fragmentSource = p.fragmentText;
    desc.clipMatrixUniform = kClipUniform;
    desc.clipMatrices = kClipMatrices;
    Host::GpuProgramInfo info;
    // A refusal returns before the tables and buffers are touched, so the CPU values of an
    // existing program survive a failed re-creation.
    p.device = device->CreateProgram(desc, info, error);
    if (!p.device)
    {
        // The stage is read from the start of the device's message: text beginning with "fragment"
        // means stage 1, and anything else counts as stage 0.
        failedStage = error.rfind("fragment", 0) == 0 ? 1 : 0;
        return false;
    }
    bool keep = !p.buffers.empty(); // re-creation: the CPU copies keep their values
    std::vector<ShaderConstantBuffer> buffers;
    // Buffer 0 stands for the uniforms outside any block and is present even when its size is 0.
    // Named blocks follow in the device's order, so block b is buffer b + 1.
    ShaderConstantBuffer defaults;
    defaults.size = int32_t(info.defaultBlockSize);
    buffers.push_back(defaults);
    for (const Host::GpuBlockInfo& b : info.blocks)
    {
        ShaderConstantBuffer cb;
        cb.reg = b.binding;
        cb.size = int32_t(b.size);
        buffers.push_back(cb);
    }
    p.uniforms.clear();
    p.samplers.clear();
    for (const Host::GpuUniformInfo& u : info.uniforms)
    {
        // Samplers hold no bytes in a buffer; they get their own table from info.samplers below.
        if (u.type == Host::GpuUniformType::Sampler) continue;
        ShaderUniform su;
        su.name = u.name;
        // Block -1, the default block, maps to buffer 0 and block 0 to buffer 1.
        su.buffer = u.block + 1;
        su.offset = int32_t(u.offset);
        su.columns = u.columns;
        su.rows = u.rows;
        su.arrayElements = u.arraySize;
        su.kind = u.type == Host::GpuUniformType::Matrix ? UNIFORM_KIND_MATRIX : u.columns > 1 ? 1 : 0;
        // An arraySize of 0 marks a uniform that is not an array; it still takes the room of one
        // element.
        int32_t elements = std::max(u.arraySize, 1);
        // In a named block each matrix column and each array element starts on a 16-byte step, and
        // the last element has no padding after it. A three-component array of 4 takes 3 * 16 + 12
        // = 60 bytes, and five 4x4 matrices take 5 * 4 * 16 = 320. For the default block the
        // device's own size is used.
        su.size = u.block < 0                      ? int32_t(u.size)
                  : su.kind == UNIFORM_KIND_MATRIX ? elements * u.columns * 16
                                                   : (elements - 1) * 16 + u.columns * 4;
        // Dropping a uniform whose buffer does not exist lets SetUniformData index `buffers`
        // without a check of its own.
        if (su.buffer < 0 || su.buffer >= int32_t(buffers.size())) continue;
        // Notes the byte places of the clip matrices inside a named block. This has to be finished
        // before the buffers are created below, since CreateBuffer is given the offsets.
        if (su.name == kClipUniform && su.buffer > 0 && su.kind == UNIFORM_KIND_MATRIX)
            for (int32_t m : kClipMatrices)
                buffers[size_t(su.buffer)].clipOffsets.push_back(uint32_t(su.offset + 64 * m));
        p.uniforms.push_back(su);
    }
    for (const Host::GpuSamplerInfo& s : info.samplers)
        p.samplers.push_back({s.name, s.unit, 1});
    p.attributes.clear();
    for (const Host::GpuAttribInfo& a : info.attributes)
    {
        ShaderAttribute attribute;
        attribute.usage = UsageOfName(a.name, attribute.semanticIndex);
        attribute.location = a.location;
        p.attributes.push_back(attribute);
    }
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        ShaderConstantBuffer& cb = buffers[i];
        // Old values are taken over only when the buffer at the same position has the same size;
        // otherwise the copy starts as zeros.
        if (keep && i < p.buffers.size() && p.buffers[i].size == cb.size)
            cb.cpu = std::move(p.buffers[i].cpu);
        else
            cb.cpu.assign(size_t(cb.size), 0);
        // Buffer 0 gets no device buffer, because CommitConstantBuffers sends its values through
        // SetProgramUniforms.
        if (i > 0)
        {
            cb.buffer =
                device->CreateBuffer(Host::GpuBufferKind::Uniform, size_t(cb.size), true, nullptr, cb.clipOffsets);
            if (!cb.buffer) GR_D3D_CheckResult(false, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
        }
        // New device objects hold none of the CPU values yet, so the next commit must send every
        // buffer, including those whose values were kept.
        cb.dirty = true;
    }
    // The old list is replaced only here because the loop above still reads its sizes and moves
    // its copies out.
    p.buffers = std::move(buffers);
    return true;
}

// Frees the device side only. The texts, tables and CPU copies stay, which is what lets Build
// restore the program with its values. The ids are zeroed even when there is no device, so no
// stale id is left behind.
void ReleaseDevice(ShaderProgram& p)
{
    Host::GpuDevice* device = g_Graphics.device;
    if (device)
    {
        device->DestroyProgram(p.device);
        for (ShaderConstantBuffer& cb : p.buffers)
            device->DestroyBuffer(cb.buffer);
    }
    p.device = 0;
    for (ShaderConstantBuffer& cb : p.buffers)
        cb.buffer = 0;
    InputLayout_Release(p.layouts);
}

// Null when no shader is current, and also when the current record has no program, since its index
// is then -1.
ShaderProgram* CurrentProgram()
{
    return g_current ? ShaderProgram_Get(g_current->programIndex) : nullptr;
}

// Declared ahead because Shader_Commit uses it before its definition further down.
void LightArrays(float direction[32], float colour[32], float posRange[32]);

} // namespace

// ---- Input layouts ----

Host::GpuId InputLayout_GetOrCreate(int32_t code, InputLayoutCache& cache, std::span<const ShaderAttribute> inputs)
{
    // The code alone is the key, so a cache must serve just one set of shader inputs; each program
    // has its own. The last layout found is tried first, which skips the search when draws repeat
    // a format.
    if (cache.lastUsed >= 0 && cache.entries[size_t(cache.lastUsed)].first == code)
        return cache.entries[size_t(cache.lastUsed)].second;
    for (size_t i = 0; i < cache.entries.size(); ++i)
        if (cache.entries[i].first == code)
        {
            cache.lastUsed = int32_t(i);
            return cache.entries[i].second;
        }
    std::vector<Host::GpuVertexAttrib> attributes;
    uint32_t stride = 0;
    using T = Host::GpuAttribType;
    for (const ShaderAttribute& a : inputs)
    {
        // A code with the user bit names a registered vertex format; without it, the code is the
        // byte size of one of the fixed vertex layouts below.
        if (code & VERTEX_FORMAT_USER_BIT)
        {
            const VertexFormat* f = VertexFormat_Get(code);
            // An unknown format leaves the attributes empty and the stride 0, so no layout is
            // created and 0 is returned.
            if (!f) break;
            stride = uint32_t(f->stride);
            for (const VertexInputElement& e : f->inputElements)
                if (e.usage == a.usage && e.semanticIndex == a.semanticIndex)
                {
                    // A type from 5 up that counts as one component is four packed bytes, so the
                    // device is told 4 components. Other types pass their count on unchanged.
                    attributes.push_back({a.location, AttribTypeOf(e.type),
                                          VertexFormat_TypeComponents(e.type) == 1 && e.type >= 5
                                              ? 4
                                              : VertexFormat_TypeComponents(e.type),
                                          uint32_t(e.offset)});
                    break;
                }
            continue;
        }
        stride = uint32_t(code);
        auto add = [&](T type, int32_t comps, uint32_t offset) {
            attributes.push_back({a.location, type, comps, offset});
        };
        // The fixed layouts hold one set of each usage, so an input such as a second texture
        // coordinate gets no attribute.
        if (a.semanticIndex != 0) continue;
        // 16 bytes: position (12), then colour (4).
        if (code == 16)
        {
            if (a.usage == 1) add(T::Float, 3, 0);
            if (a.usage == 2) add(T::UByteNorm, 4, 12);
        }
        else if (code == 24)
        {
            // 24 bytes, with the position last: texture coordinate at 0 (8), colour at 8 (4),
            // position at 12 (12).
            if (a.usage == 1) add(T::Float, 3, 12);
            if (a.usage == 2) add(T::UByteNorm, 4, 8);
            if (a.usage == 4) add(T::Float, 2, 0);
        }
        else if (code == 36)
        {
            // 36 bytes: position at 0 (12), normal at 12 (12), colour at 24 (4), texture
            // coordinate at 28 (8).
            if (a.usage == 1) add(T::Float, 3, 0);
            if (a.usage == 3) add(T::Float, 3, 12);
            if (a.usage == 2) add(T::UByteNorm, 4, 24);
            if (a.usage == 4) add(T::Float, 2, 28);
        }
    }
    Host::GpuId layout = 0;
    if (!attributes.empty() && g_Graphics.device && stride > 0)
    {
        layout = g_Graphics.device->CreateVertexLayout(attributes, stride);
        if (!layout)
            g_DebugConsole->Output(
                "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
    }
    // A result of 0 is cached too, so a mismatched pair of shader and format is tried and reported
    // once, not on every draw, until the cache is released.
    cache.entries.push_back({code, layout});
    return layout;
}

// lastUsed must be reset together with the entries, or the shortcut in InputLayout_GetOrCreate
// would index an empty list.
void InputLayout_Release(InputLayoutCache& cache)
{
    if (g_Graphics.device)
        for (auto& [code, layout] : cache.entries)
            g_Graphics.device->DestroyVertexLayout(layout);
    cache.entries.clear();
    cache.lastUsed = -1;
}

// ---- Programs ----

int32_t ShaderProgram_Create(const std::string& vertexText, const std::string& fragmentText, std::string& error)
{
    auto p = std::make_unique<ShaderProgram>();
    p->vertexText = vertexText;
    p->fragmentText = fragmentText;
    int32_t stage = 0;
    // Returns -1 for the vertex stage or a missing device and -2 for the fragment stage;
    // ShaderRecord_CreateProgram tells them apart. A refused program is never added to the list.
    if (!Build(*p, error, stage)) return stage == 0 ? -1 : -2;
    g_programs.push_back(std::move(p));
    return int32_t(g_programs.size()) - 1;
}

ShaderProgram* ShaderProgram_Get(int32_t index)
{
    return index >= 0 && index < int32_t(g_programs.size()) ? g_programs[size_t(index)].get() : nullptr;
}

int32_t ShaderProgram_Count()
{
    return int32_t(g_programs.size());
}

// The programs stay in the list with their texts and values, so ShaderProgram_RecreateAll can
// bring them back under the same indexes.
void ShaderProgram_ReleaseAll()
{
    for (auto& p : g_programs)
        ReleaseDevice(*p);
}

void ShaderProgram_RecreateAll()
{
    for (auto& p : g_programs)
    {
        std::string error;
        int32_t stage = 0;
        if (p->device) ReleaseDevice(*p);
        // A program that fails here keeps its place in the list, so the indexes held by records do
        // not shift, and the loop goes on with the rest.
        if (!Build(*p, error, stage)) g_DebugConsole->Output("Shader could not be made again: %s\n", error.c_str());
    }
}

void ShaderProgram_DeleteAll()
{
    ShaderProgram_ReleaseAll();
    g_programs.clear();
}

// Sends changed CPU copies to the device and binds the blocks. The uniform setters only change the
// copies, so this has to run after them and before the draw that needs the values.
void ShaderProgram::CommitConstantBuffers()
{
    Host::GpuDevice* d = g_Graphics.device;
    if (!d) return;
    for (ShaderConstantBuffer& cb : buffers)
    {
        if (cb.reg < 0)
        {
            if (cb.dirty && cb.size > 0) d->SetProgramUniforms(device, cb.cpu.data(), cb.cpu.size());
            cb.dirty = false;
            continue;
        }
        if (cb.dirty)
        {
            d->WriteBuffer(cb.buffer, 0, cb.cpu.data(), cb.cpu.size(), Host::GpuWrite::Update);
            cb.dirty = false;
        }
        // Binding happens even when nothing changed, because another program's commit may have put
        // its own buffer on the same register.
        d->BindUniformBuffer(cb.reg, cb.buffer);
    }
}

// Writes into the CPU copy and marks its buffer dirty. `length` is in bytes. There are three
// cases: arrays whose elements need padding, 4x4 matrices to transpose, and a plain copy. False
// means that nothing was written.
bool ShaderProgram::SetUniformData(int32_t index, const void* data, int32_t length, bool transposeMatrices)
{
    if (index < 0 || index >= int32_t(uniforms.size()) || length < 0) return false;
    const ShaderUniform& u = uniforms[size_t(index)];
    ShaderConstantBuffer& cb = buffers[size_t(u.buffer)];
    // Each copy below stays within u.size, so this one test keeps them all inside the buffer's
    // copy.
    if (u.offset < 0 || u.size < 0 || size_t(u.offset) + size_t(u.size) > cb.cpu.size()) return false;
    uint8_t* place = cb.cpu.data() + u.offset;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The caller's values are tightly packed, but array elements sit 16 bytes apart. For a
    // three-component array, 48 bytes make 4 elements, read from 0, 12, 24 and 36 and written to
    // 0, 16, 32 and 48. Four-component elements already fill their step and need no spreading.
    if (u.columns != 4 && u.arrayElements != 0 && u.rows == 1)
    {
        int32_t element = u.columns * 4;
        int32_t e = length / element;
        if (e < 1)
        {
            g_DebugConsole->Output("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
            return false;
        }
        // Too much data is refused as a whole here, while the other two cases cut it to the
        // uniform's size.
        if ((e - 1) * 16 + element > u.size)
        {
            g_DebugConsole->Output("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
            return false;
        }
        for (int32_t i = 0; i < e; ++i)
            std::memcpy(place + i * 16, bytes + i * element, size_t(element));
        // A last, incomplete element is written as far as it goes: 20 bytes for a three-component
        // array give one element and 8 bytes of the next, if the uniform has room for them.
        int32_t rest = length - e * element;
        if (rest > 0 && e * 16 + rest <= u.size) std::memcpy(place + e * 16, bytes + e * element, size_t(rest));
    }
    else if (transposeMatrices && u.columns == 4 && u.rows == 4 && u.kind == UNIFORM_KIND_MATRIX)
    {
        // Only whole matrices are copied, and no more than the uniform holds; a remainder under 64
        // bytes is ignored.
        int32_t count = std::min(length / 64, u.size / 64);
        for (int32_t m = 0; m < count; ++m)
        {
            const float* src = reinterpret_cast<const float*>(bytes + m * 64);
            float out[16];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    out[c * 4 + r] = src[r * 4 + c];
            std::memcpy(place + m * 64, out, 64);
        }
    }
    else
        std::memcpy(place, bytes, size_t(std::min(length, u.size)));
    cb.dirty = true;
    return true;
}

// ---- Records ----

bool ShaderRecord_CreateProgram(ShaderRecord& record)
{
    bool hasVertex = !record.vertexText.empty(), hasFragment = !record.fragmentText.empty();
    // Cleared first, so a record that fails below has no program and lookups through it give -1.
    record.programIndex = -1;
    if (!hasVertex || !hasFragment)
    {
        // When both texts are missing, the vertex text is the one reported.
        record.errorText = hasVertex ? "Missing fragment shader text" : "Missing vertex shader text";
        record.errorStage = hasVertex ? 1 : 0;
        return false;
    }
    std::string error;
    int32_t index = ShaderProgram_Create(record.vertexText, record.fragmentText, error);
    if (index < 0)
    {
        record.errorText = error.empty() ? (index == -1 ? "Vertex shader not compatible with this device"
                                                        : "Pixel shader not compatible with this device")
                                         : error;
        record.errorStage = index == -1 ? 0 : 1;
        return false;
    }
    // Must be set before the lookups below, which reach the program through it. Their results are
    // kept so that Shader_Commit does not search by name each time; -1 marks a built-in the shader
    // does not use.
    record.programIndex = index;
    record.baseTextureRegister = Shader_GetSamplerIndex(&record, "pw_BaseTexture");
    record.uniformMatrices = Shader_GetUniform(&record, "pw_Matrices");
    record.uniformLightsDirection = Shader_GetUniform(&record, "pw_Lights_Direction");
    record.uniformLightsPosRange = Shader_GetUniform(&record, "pw_Lights_PosRange");
    record.uniformLightsColour = Shader_GetUniform(&record, "pw_Lights_Colour");
    record.uniformAmbientColour = Shader_GetUniform(&record, "pw_AmbientColour");
    record.uniformLightingEnabled = Shader_GetUniform(&record, "pw_LightingEnabled");
    return true;
}

ShaderRecord* Shader_Get(int32_t index)
{
    return index >= 0 && index < int32_t(g_records.size()) ? g_records[size_t(index)].get() : nullptr;
}

int32_t Shader_Add(std::unique_ptr<ShaderRecord> record)
{
    g_records.push_back(std::move(record));
    return int32_t(g_records.size()) - 1;
}

int32_t Shader_Count()
{
    return int32_t(g_records.size());
}

void Shader_ClearAll()
{
    // The pointers are cleared before the records they point to are destroyed.
    g_current = g_pending = nullptr;
    g_baseStage = 0;
    g_records.clear();
    ShaderProgram_DeleteAll();
}

// Finds a uniform by its name or by the name with a leading underscore. The result is a position
// in the program's uniform table, as the setters expect, or -1.
int32_t Shader_GetUniform(const ShaderRecord* record, const char* name)
{
    const ShaderProgram* p = record && name ? ShaderProgram_Get(record->programIndex) : nullptr;
    if (!p) return -1;
    std::string prefixed = std::string("_") + name;
    for (size_t i = 0; i < p->uniforms.size(); ++i)
        if (p->uniforms[i].name == name || p->uniforms[i].name == prefixed) return int32_t(i);
    return -1;
}

// Unlike Shader_GetUniform, this returns the sampler's texture stage and not its position in the
// table.
int32_t Shader_GetSamplerIndex(const ShaderRecord* record, const char* name)
{
    const ShaderProgram* p = record && name ? ShaderProgram_Get(record->programIndex) : nullptr;
    if (!p) return -1;
    std::string prefixed = std::string("sampler__") + name;
    for (const ShaderSampler& s : p->samplers)
        if (s.name == name || s.name == prefixed) return s.reg;
    return -1;
}

void Shader_ReportCompileError(const ShaderRecord& record)
{
    if (record.errorText.empty()) return;
    std::string text = record.errorStage == 0 ? "FATAL ERROR in Vertex Shader compilation\n\nShaderName: "
                                              : "FATAL ERROR in Fragment Shader compilation\n\nShaderName: ";
    text += record.name + "\n\n" + record.errorText;
    Error_ReportText(text.c_str());
}

// ---- The current shader ----

void Shader_SetPending(ShaderRecord* record)
{
    g_pending = record;
}

ShaderRecord* Shader_Pending()
{
    return g_pending;
}

ShaderRecord* Shader_Current()
{
    return g_current;
}

int32_t Shader_BaseTextureStage()
{
    return g_baseStage;
}

void Shader_SetBaseTextureStage(int32_t stage)
{
    g_baseStage = stage;
}

// Makes the pending shader current and fills its built-in uniforms from the present matrices,
// ambient colour and lights. Only the CPU copies are written here.
void Shader_Commit()
{
    // Flushing comes before g_current changes, so that vertices already gathered are drawn with
    // the shader they were built for.
    VertexBuilder_Flush();
    g_current = g_pending;
    if (!g_current)
    {
        g_baseStage = 0;
        return;
    }
    Shader_ReportCompileError(*g_current);
    // A shader without pw_BaseTexture has -1 here and falls back to stage 0.
    g_baseStage = std::max(g_current->baseTextureRegister, 0);
    Shader_WriteBuiltinMatrices();
    const ShaderRecord& r = *g_current;
    float ambient[4];
    uint32_t word = uint32_t(g_AmbientWord);
    // The lowest byte becomes the first component: 0xFF804020 gives 32/255, 64/255, 128/255 and 1.
    for (int c = 0; c < 4; ++c)
        ambient[c] = float((word >> (8 * c)) & 0xFF) / 255.0f;
    // No test for a missing uniform is needed here or below: an index of -1 is refused by
    // Writable.
    Shader_SetUniformFArray(r.uniformAmbientColour, 4, ambient);
    float direction[32], colour[32], posRange[32];
    LightArrays(direction, colour, posRange);
    Shader_SetUniformFArray(r.uniformLightsDirection, 32, direction);
    Shader_SetUniformFArray(r.uniformLightsColour, 32, colour);
    Shader_SetUniformFArray(r.uniformLightsPosRange, 32, posRange);
    int32_t lighting = g_LightingOn ? 1 : 0;
    Shader_SetUniformI(r.uniformLightingEnabled, 1, &lighting);
}

namespace
{

// Lays the eight light slots out as four floats each, so light 2 fills elements 8 to 11. A slot
// whose `enabled` is 0 gets a black colour, while its direction and position are still copied.
void LightArrays(float direction[32], float colour[32], float posRange[32])
{
    for (int i = 0; i < 8; ++i)
    {
        const LightSlot& l = g_LightSlots[i];
        for (int c = 0; c < 4; ++c)
        {
            direction[i * 4 + c] = l.direction[c];
            colour[i * 4 + c] = l.colour[c] * l.enabled;
            posRange[i * 4 + c] = l.posRange[c];
        }
    }
}

// Also hands back the current program, which may be null when the result is false, so callers must
// test the result before using p.
bool Writable(int32_t index, ShaderProgram*& p)
{
    p = CurrentProgram();
    return p && index >= 0 && index < int32_t(p->uniforms.size());
}

} // namespace

bool Shader_SetUniformF(int32_t index, int32_t n, const float* values)
{
    ShaderProgram* p;
    if (!Writable(index, p)) return false;
    // At least one value is always read, even for n = 0, and never more than four.
    n = std::clamp(n, 1, 4);
    return p->SetUniformData(index, values, n * 4, false);
}

bool Shader_SetUniformI(int32_t index, int32_t n, const int32_t* values)
{
    ShaderProgram* p;
    if (!Writable(index, p)) return false;
    n = std::clamp(n, 1, 4);
    return p->SetUniformData(index, values, n * 4, false);
}

namespace
{

// Shared by the float and integer setters, since both kinds of value are 4 bytes wide. `n` counts
// single values, and `builtin` only names the caller in the error message.
bool SetArray(int32_t index, int32_t n, const void* values, const char* builtin)
{
    ShaderProgram* p;
    if (!Writable(index, p) || n < 0) return false;
    const ShaderUniform& u = p->uniforms[size_t(index)];
    // Eight four-component vectors have room for 1 * 4 * 8 = 32 values, which is what
    // Shader_Commit passes for each light array. A longer array is reported and cut, and the part
    // that fits is still written.
    int32_t capacity = u.rows * u.columns * std::max(u.arrayElements, 1);
    if (n > capacity)
    {
        Error_Report("%s: Array too large for shader", builtin);
        n = capacity;
    }
    return p->SetUniformData(index, values, n * 4, false);
}

} // namespace

bool Shader_SetUniformFArray(int32_t index, int32_t n, const float* values)
{
    return SetArray(index, n, values, "shader_set_uniform_f_array");
}

bool Shader_SetUniformIArray(int32_t index, int32_t n, const int32_t* values)
{
    return SetArray(index, n, values, "shader_set_uniform_i_array");
}

bool Shader_SetUniformMatrices(int32_t index, int32_t n, const float* matrices)
{
    ShaderProgram* p;
    if (!Writable(index, p) || n < 0) return false;
    // `n` counts matrices of 64 bytes. They are transposed only for records of type 1. g_current
    // cannot be null here, because Writable found its program.
    return p->SetUniformData(index, matrices, n * 64, g_current->type == 1);
}

// Copies the five matrices in index order into one array of 80 floats, so each lands at the offset
// Build worked out for the clip matrices. Returns early for a shader that does not use them.
void Shader_WriteBuiltinMatrices()
{
    if (!g_current || g_current->uniformMatrices < 0) return;
    float all[5 * 16];
    for (int32_t m = 0; m < 5; ++m)
        GR_GetMatrix(m, all + m * 16);
    Shader_SetUniformMatrices(g_current->uniformMatrices, 5, all);
}
