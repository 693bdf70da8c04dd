// The shader table, shader selection for scripts and the shader built-ins.
#include "Drawing/Draw_Shaders.h"

#include "DataFile/DataFile.h"
#include "Texture/Texture_Table.h"
#include "Graphics/GRTexture.h"
#include "Graphics/Graphics_Builtins.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Builds the table of shaders from the game data and gives scripts the functions that select a
// shader and write its uniforms. Loading parses the whole chunk into a local list first, then
// compiles each entry and hands it to the table, so a bad chunk adds nothing. Scripts name a
// shader by its table index, with -1 for no shader. Selection has two steps: a pending shader is
// set, then committed when it differs from the current one. The uniform setters and the matrix
// setters go through BeforeUniform, so earlier vertices are drawn with the earlier values.
int32_t IndexOf(const ShaderRecord* record)
{
    if (!record) return -1;
    for (int32_t i = 0; i < Shader_Count(); ++i)
        if (Shader_Get(i) == record) return i;
    return -1;
}

// Reads the entry's words strictly in file order; a word that is not needed is still read, because
// the cursor's position is what finds the next field. Returns null once the reader has failed.
std::unique_ptr<ShaderRecord> ReadEntry(DataReader& r, uint32_t offset)
{
    auto record = std::make_unique<ShaderRecord>();
    DataCursor c = r.Cursor(offset);
    const char* name = c.Text();
    record->name = name ? name : "";
    const uint32_t type = c.U32();
    // Bit 31 of this word is a flag, tested further down, that a version word follows the
    // attributes; the rest is the type. For example 0x80000001 gives type 1 and a version word.
    record->type = int32_t(type & 0x7FFFFFFFu);
    // Words 2 and 3: the GLSL vertex and fragment texts; words 4 to 9 belong to other back ends.
    const char* vertex = c.Text();
    const char* fragment = c.Text();
    // These six words are stepped over so that the cursor stands on the attribute count.
    for (int w = 4; w <= 9; ++w)
        c.U32();
    const uint32_t attributes = c.U32();
    // The check of r.Ok() ends the loop soon after a corrupt count has run the cursor into a read
    // error.
    for (uint32_t i = 0; i < attributes && r.Ok(); ++i)
        c.U32(); // attribute names: the program's own inputs name them here
    if (type & 0x80000000u)
    {
        const uint32_t version = c.U32();
        // The number of trailing words depends on the version: 12 from version 2 on, 8 for version
        // 1, none for version 0.
        const int extra = version >= 2 ? 12 : version >= 1 ? 8 : 0;
        for (int i = 0; i < extra; ++i)
            c.U32();
    }
    // The one check after all reads; it has to come before the texts are stored, as they mean
    // nothing after a failed read.
    if (!r.Ok()) return nullptr;
    record->vertexText = vertex ? vertex : "";
    record->fragmentText = fragment ? fragment : "";
    return record;
}

// Leaves its outcome in the record: an empty errorText means the shader built, which is how
// shader_is_compiled tells.
void Compile(ShaderRecord& record)
{
    // Both texts must be missing for this early exit; a record with just one of them still goes to
    // the program build.
    if (record.vertexText.empty() && record.fragmentText.empty())
    {
        g_DebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                               record.name.c_str());
        record.errorText = "Invalid shader";
        record.errorStage = 0;
        record.programIndex = -1;
        return;
    }
    // A message left by the build is kept. The general text is filled in when there is none, since
    // a failure with an empty errorText would count as compiled.
    if (!ShaderRecord_CreateProgram(record) && record.errorText.empty()) record.errorText = "Invalid shader";
}

} // namespace

bool ReadShaderChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    // The old table goes before anything is read, so after a failed read the old shaders are gone
    // too.
    Shader_ClearAll();
    DataReader r = chunk.Reader(image);
    OffsetList entries = r.PayloadList();
    std::vector<std::unique_ptr<ShaderRecord>> table;
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
    {
        if (!entries[i]) continue; // skipped: the next shader takes its index
        std::unique_ptr<ShaderRecord> record = ReadEntry(r, entries[i]);
        if (record) table.push_back(std::move(record));
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    // Compilation waits until the whole chunk has been read without error.
    for (std::unique_ptr<ShaderRecord>& record : table)
    {
        Compile(*record);
        // Added whether or not it compiled, so the shaders after it keep their indices. The move
        // gives the record away, which is why Compile comes first.
        Shader_Add(std::move(record));
    }
    return true;
}

const char* Shader_GetName(int32_t index)
{
    const ShaderRecord* r = Shader_Get(index);
    // The pointer leads into the record's own string, so it must not be kept longer than the
    // record.
    return r ? r->name.c_str() : "<undefined>";
}

int32_t Shader_PendingIndex()
{
    return IndexOf(Shader_Pending());
}

void Shader_CommitIfChanged()
{
    if (Shader_Pending() != Shader_Current()) Shader_Commit();
}

// ---- Built-ins ----

namespace
{

bool ValidHandle(int32_t index)
{
    return index >= 0 && index < Shader_Count();
}

PW_BUILTIN(shader_set)
{
    const int32_t index = ArgInt(args, argc, 0);
    // -1 is let through here as the request for no shader; other indices outside the table are
    // refused and the selection stays as it was.
    if (index != -1 && !ValidHandle(index))
    {
        Error_Report("Illegal shader handle");
        return;
    }
    ShaderRecord* record = index == -1 ? nullptr : Shader_Get(index);
    if (record != Shader_Pending()) Shader_SetPending(record);
    Shader_CommitIfChanged();
}

PW_BUILTIN(shader_reset)
{
    // Vertices batched so far belong to the shader being left, so they are drawn before it is
    // dropped.
    VertexBuilder_Flush();
    if (Shader_Pending()) Shader_SetPending(nullptr);
    Shader_CommitIfChanged();
}

PW_BUILTIN(shader_current)
{
    SetReal(result, Shader_PendingIndex());
}

PW_BUILTIN(shader_get_name)
{
    const int32_t index = ArgInt(args, argc, 0);
    if (!ValidHandle(index))
    {
        Error_Report("Illegal shader index %d", index);
        return;
    }
    const std::string& name = Shader_Get(index)->name;
    Builtin_SetStringBytes(result, name.data(), name.size());
}

PW_BUILTIN(shader_get_uniform)
{
    const int32_t index = ArgInt(args, argc, 0);
    // Set before the check, so a bad handle leaves the script with -1, the same as for no
    // location.
    SetReal(result, -1);
    if (!ValidHandle(index))
    {
        Error_Report("Illegal shader handle");
        return;
    }
    SetReal(result, Shader_GetUniform(Shader_Get(index), QoGetString(Builtin_ArgArray(args, argc, 1), 1)));
}

PW_BUILTIN(shader_get_sampler_index)
{
    const int32_t index = ArgInt(args, argc, 0);
    SetReal(result, -1);
    if (!ValidHandle(index))
    {
        Error_Report("Illegal shader handle");
        return;
    }
    SetReal(result, Shader_GetSamplerIndex(Shader_Get(index), QoGetString(Builtin_ArgArray(args, argc, 1), 1)));
}

PW_BUILTIN(shader_is_compiled)
{
    const int32_t index = ArgInt(args, argc, 0);
    SetReal(result, 0);
    if (!ValidHandle(index))
    {
        Error_Report("Illegal shader handle");
        return;
    }
    // Depends on Compile putting some text into errorText for every failure.
    SetReal(result, Shader_Get(index)->errorText.empty() ? 1 : 0);
}

PW_BUILTIN(shaders_are_supported)
{
    SetReal(result, 1);
}

// The uniform setters write into the shader that will draw: the batch so far is drawn first.
void BeforeUniform()
{
    VertexBuilder_Flush();
    Shader_CommitIfChanged();
}

PW_BUILTIN(shader_set_uniform_f)
{
    BeforeUniform();
    const int32_t handle = ArgInt(args, argc, 0);
    // The first argument is the handle, the rest are values, at most four. A call with six
    // arguments has five values, of which the fifth is ignored.
    const int32_t n = std::clamp(argc - 1, 0, 4);
    float values[4] = {};
    for (int32_t i = 0; i < n; ++i)
        values[i] = ArgFloat(args, argc, i + 1);
    // With the handle alone there is nothing to write and the uniform keeps its value.
    if (n > 0) Shader_SetUniformF(handle, n, values);
}

PW_BUILTIN(shader_set_uniform_i)
{
    BeforeUniform();
    const int32_t handle = ArgInt(args, argc, 0);
    const int32_t n = std::clamp(argc - 1, 0, 4);
    int32_t values[4] = {};
    // Values are read as reals and cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    for (int32_t i = 0; i < n; ++i)
        values[i] = int32_t(ArgReal(args, argc, i + 1));
    if (n > 0) Shader_SetUniformI(handle, n, values);
}

// The elements of an array argument; false (with the error) when it is no array or holds fewer than `least`.
bool ArrayArgument(RValue* args, int argc, int n, int32_t least, RefDynamicArrayOfRValue*& array)
{
    const RValue& v = *(Builtin_ArgArray(args, argc, n) + n);
    if (!v.Is(ValueKind::Array))
    {
        Error_Report("Illegal argument type");
        return false;
    }
    array = v.pArray;
    // A null array counts as too short, so callers can use the array without a check of their own
    // once this returns true.
    if (!array || array->m_length < least)
    {
        Error_Report("Illegal array count");
        return false;
    }
    return true;
}

PW_BUILTIN(shader_set_uniform_f_array)
{
    RefDynamicArrayOfRValue* array = nullptr;
    // The argument is checked before BeforeUniform, so a refused call does not break the batch.
    if (!ArrayArgument(args, argc, 1, 1, array)) return;
    BeforeUniform();
    const int32_t n = array->m_length;
    // Four zero elements follow the n real ones; the count passed on is still n.
    std::vector<float> values(size_t(n) + 4, 0.0f);
    for (int32_t i = 0; i < n; ++i)
        values[size_t(i)] = QoGetFloat(&array->m_Array[i], 0);
    Shader_SetUniformFArray(ArgInt(args, argc, 0), n, values.data());
}

PW_BUILTIN(shader_set_uniform_i_array)
{
    RefDynamicArrayOfRValue* array = nullptr;
    if (!ArrayArgument(args, argc, 1, 1, array)) return;
    BeforeUniform();
    const int32_t n = array->m_length;
    std::vector<int32_t> values(size_t(n) + 4, 0);
    for (int32_t i = 0; i < n; ++i)
        values[size_t(i)] = QoGetInt32(&array->m_Array[i], 0);
    Shader_SetUniformIArray(ArgInt(args, argc, 0), n, values.data());
}

PW_BUILTIN(shader_set_uniform_matrix)
{
    BeforeUniform();
    float world[16];
    // Takes the world matrix as it stands at this call; a later change of it needs another call to
    // reach the shader.
    GR_GetMatrix(MATRIX_WORLD, world);
    Shader_SetUniformMatrices(ArgInt(args, argc, 0), 1, world);
}

PW_BUILTIN(shader_set_uniform_matrix_array)
{
    RefDynamicArrayOfRValue* array = nullptr;
    if (!ArrayArgument(args, argc, 1, 16, array)) return;
    BeforeUniform();
    // Whole matrices only: 40 elements give 2 matrices and the last 8 elements are dropped.
    // ArrayArgument has already made sure of at least 16, so this is never 0.
    const int32_t matrices = array->m_length / 16;
    std::vector<float> values(size_t(matrices) * 16);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = QoGetFloat(&array->m_Array[i], 0);
    Shader_SetUniformMatrices(ArgInt(args, argc, 0), matrices, values.data());
}

// A script texture value: a texture, none (-1 and other values that name nothing), or refused.
GRTexture* TextureArgument(RValue* args, int argc, int n, bool& none)
{
    bool ok = false;
    GRTexture* texture = Texture_ResolveValue(*(Builtin_ArgArray(args, argc, n) + n), ok);
    // Separates "no texture", which may be bound, from a refused value; both come back as a null
    // pointer.
    none = ok && !texture;
    return ok ? texture : nullptr;
}

PW_BUILTIN(texture_set_stage)
{
    const int32_t stage = ArgInt(args, argc, 0);
    // Stages run from 0 to 7; another number is passed over without an error.
    if (stage < 0 || stage > 7) return;
    VertexBuilder_Flush();
    bool none = false;
    GRTexture* texture = TextureArgument(args, argc, 1, none);
    // A refused value leaves the stage as it is, while "none" unbinds it by passing null.
    if (texture || none) GR_SetTexture(stage, texture);
}

PW_BUILTIN(texture_get_texel_width)
{
    bool none = false;
    GRTexture* texture = TextureArgument(args, argc, 0, none);
    // The size of one texel in texture coordinates: a width of 256 gives 0.00390625. Without a
    // texture or with width 0 the answer is 1, which also avoids a division by zero.
    SetReal(result, texture && texture->width > 0 ? 1.0 / double(texture->width) : 1.0);
}

PW_BUILTIN(texture_get_texel_height)
{
    bool none = false;
    GRTexture* texture = TextureArgument(args, argc, 0, none);
    SetReal(result, texture && texture->height > 0 ? 1.0 / double(texture->height) : 1.0);
}

// One row for Builtin_Register: script name, function and argument count, where -1 stands for the
// setters that take a varying number of values.
struct Entry
{
    const char* name;
    void (*function)(PW_BUILTIN_ARGS);
    int32_t count;
};

// clang-format off
constexpr Entry kEntries[] = {
    {"shader_set", F_shader_set, 1},
    {"shader_get_name", F_shader_get_name, 1},
    {"shader_reset", F_shader_reset, 0},
    {"shader_current", F_shader_current, 0},
    {"shader_get_uniform", F_shader_get_uniform, 2},
    {"shader_get_sampler_index", F_shader_get_sampler_index, 2},
    {"shader_set_uniform_i", F_shader_set_uniform_i, -1},
    {"shader_set_uniform_i_array", F_shader_set_uniform_i_array, 2},
    {"shader_set_uniform_f", F_shader_set_uniform_f, -1},
    {"shader_set_uniform_f_array", F_shader_set_uniform_f_array, 2},
    {"shader_set_uniform_matrix", F_shader_set_uniform_matrix, 1},
    {"shader_set_uniform_matrix_array", F_shader_set_uniform_matrix_array, 2},
    {"shader_is_compiled", F_shader_is_compiled, 1},
    {"shaders_are_supported", F_shaders_are_supported, 0},
    {"texture_set_stage", F_texture_set_stage, 2},
    {"texture_get_texel_width", F_texture_get_texel_width, 1},
    {"texture_get_texel_height", F_texture_get_texel_height, 1},
};
// clang-format on

} // namespace

void Shader_RegisterBuiltins()
{
    for (const Entry& e : kEntries)
        Builtin_Register(e.name, e.function, e.count);
}
