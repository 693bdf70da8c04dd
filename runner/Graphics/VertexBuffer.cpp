// Vertex buffers: the handle table, the strict and release-mode element writers, submit, freeze and the built-ins.
#include "Texture/Texture_Table.h"
#include "Graphics/VertexBuffer.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Graphics/Graphics_Builtins.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/VertexFormat.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cstring>

namespace
{

// A handle is an index into this table. A null slot is a free handle, which VertexBuffer_Create
// hands out again, so a handle kept after its buffer is deleted may later name another buffer.
std::vector<std::unique_ptr<VertexBuffer>> g_buffers;

// Null for a negative handle, one past the table and a deleted slot alike. The pointer survives
// growth of the table, since the slots own the buffers through unique_ptr, but not the deletion of
// its buffer.
VertexBuffer* Valid(int32_t handle)
{
    return handle >= 0 && handle < int32_t(g_buffers.size()) ? g_buffers[size_t(handle)].get() : nullptr;
}

void PutFloats(uint8_t* at, const float* v, int n)
{
    std::memcpy(at, v, size_t(n) * 4);
}

// Stores the lowest byte first whatever the host's byte order: 0x80FF0000 becomes 00 00 FF 80.
void PutWord(uint8_t* at, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        at[b] = uint8_t(v >> (8 * b));
}

uint32_t ColourWord(RValue* args, int argc)
{
    uint32_t colour = ArgUint(args, argc, 1);
    float alpha = ArgFloat(args, argc, 2) * 255.0f;
    // Clamped before the shift, so an alpha outside 0 to 1 cannot wrap round: 0.5 gives 127.5, cut
    // to 127 (0x7F), and 2.0 gives 255. The result replaces whatever the colour argument had in
    // its top byte.
    int32_t a = alpha > 255.0f ? 255 : alpha < 0.0f ? 0 : int32_t(alpha);
    return (colour & 0xFFFFFFu) | (uint32_t(a) << 24);
}

// ---- Strict writers ----

VertexBuffer* CheckWrite(RValue& result, int argc, RValue* args, int expected)
{
    // The strict writers return 0 whether they write or not; setting it first covers every early
    // return.
    SetReal(result, 0);
    if (argc != expected)
    {
        Error_Report("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    VertexBuffer* b = Valid(ArgInt(args, argc, 0));
    if (!b || b->frozen)
    {
        Error_Report("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    if (b->buildingFormat == -1)
    {
        Error_Report("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    const VertexFormat* f = VertexFormat_Get(b->buildingFormat);
    // Room for a whole vertex is made at its first element only. With stride 24 and capacity
    // 32768, the vertex at 32760 needs 32784 bytes, so the buffer grows to 32768 + 16384 + 24 =
    // 49176. Growing by half keeps reallocations rare.
    if (b->writtenMask == 0 && f && b->capacity < b->writePosition + uint32_t(f->stride))
        b->Grow(b->capacity + b->capacity / 2 + uint32_t(f->stride));
    return b;
}

// The place of the next element of this usage and type (or of this type alone when usage is -1); null after a report.
uint8_t* NextElement(VertexBuffer& b, int32_t usage, int32_t type, const char* name)
{
    const VertexFormat* f = VertexFormat_Get(b.buildingFormat);
    if (!f)
    {
        Error_Report("VERTEX BUILDER: vertex format invalid\n\n");
        return nullptr;
    }
    // Tells the two failures apart: the format has such elements but this vertex has them all
    // already, or it has none.
    bool found = false;
    const VertexFormatElement* taken = nullptr;
    for (const VertexFormatElement& e : f->elements)
    {
        if (e.type != type || (usage >= 0 && e.usage != usage)) continue;
        // Elements already written are passed over, so repeated calls fill equal elements in turn:
        // with a two-float position and a two-float texture coordinate, the first vertex_float2
        // lands in the position and the second in the texture coordinate.
        if (b.writtenMask & e.bit)
        {
            found = true;
            continue;
        }
        taken = &e;
        break;
    }
    if (!taken)
    {
        Error_Report(found ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                           : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return nullptr;
    }
    b.writtenMask |= taken->bit;
    // Warns once for each lower element bit still unset. The value is written all the same, at its
    // element's own offset, so the order of calls does not change the layout. Writers that go by
    // type alone have no usage to compare and skip this.
    if (usage >= 0)
        for (uint32_t bit = 1; bit < taken->bit; bit <<= 1)
            if (!(b.writtenMask & bit))
                g_DebugConsole->Output("warning - %s - vertex buffer is being filled out of order, should be filled in "
                                       "same order as format declaration\n",
                                       name);
    uint32_t at = b.writePosition + uint32_t(taken->offset);
    if (uint64_t(at) + uint64_t(VertexFormat_TypeSize(type)) > b.capacity) b.Grow(at + uint32_t(f->stride));
    // Taken only after any growth, because Grow may move the data.
    uint8_t* place = b.data.data() + at;
    // The last missing element completes the vertex, and the position moves on before the caller
    // has stored its value. That works because `place` already points into the finished vertex.
    if (b.writtenMask == f->elementMask)
    {
        b.writtenMask = 0;
        ++b.vertexCount;
        b.writePosition += uint32_t(f->stride);
    }
    return place;
}

// Defines a strict writer from its argument count (the buffer handle included), the usage and type
// it fills, and a body that stores the value at `at`. The body is variadic because braces do not
// keep the preprocessor from splitting it at its commas.
#define PW_STRICT(name, count, usage, type, ...)                                                                       \
    PW_BUILTIN(name##_strict)                                                                                          \
    {                                                                                                                  \
        VertexBuffer* b = CheckWrite(result, argc, args, count);                                                       \
        if (!b) return;                                                                                                \
        uint8_t* at = NextElement(*b, usage, type, #name);                                                             \
        if (!at) return;                                                                                               \
        __VA_ARGS__;                                                                                                   \
    }

// The parameters are argument indices, not values; index 0 is the buffer handle.
#define F3(a, b, c) const float v[3] = {ArgFloat(args, argc, a), ArgFloat(args, argc, b), ArgFloat(args, argc, c)}

// The three numbers are argument count, usage and type. As the writers below use them, usages 1 to
// 4 are position, colour, normal and texture coordinate, and -1 accepts any; types 1 to 4 are that
// many floats, 5 a colour word and 6 four single bytes.
PW_STRICT(vertex_position, 3, 1, 2, {
    const float v[2] = {ArgFloat(args, argc, 1), ArgFloat(args, argc, 2)};
    PutFloats(at, v, 2);
})
PW_STRICT(vertex_position_3d, 4, 1, 3, {
    F3(1, 2, 3);
    PutFloats(at, v, 3);
})
PW_STRICT(vertex_colour, 3, 2, 5, PutWord(at, ColourWord(args, argc)))
PW_STRICT(vertex_argb, 2, 2, 5, PutWord(at, ArgUint(args, argc, 1)))
PW_STRICT(vertex_texcoord, 3, 4, 2, {
    const float v[2] = {ArgFloat(args, argc, 1), ArgFloat(args, argc, 2)};
    PutFloats(at, v, 2);
})
PW_STRICT(vertex_normal, 4, 3, 3, {
    F3(1, 2, 3);
    PutFloats(at, v, 3);
})
PW_STRICT(vertex_float1, 2, -1, 1, {
    const float v[1] = {ArgFloat(args, argc, 1)};
    PutFloats(at, v, 1);
})
PW_STRICT(vertex_float2, 3, -1, 2, {
    const float v[2] = {ArgFloat(args, argc, 1), ArgFloat(args, argc, 2)};
    PutFloats(at, v, 2);
})
PW_STRICT(vertex_float3, 4, -1, 3, {
    F3(1, 2, 3);
    PutFloats(at, v, 3);
})
PW_STRICT(vertex_float4, 5, -1, 4, {
    const float v[4] = {ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3),
                        ArgFloat(args, argc, 4)};
    PutFloats(at, v, 4);
})
PW_STRICT(vertex_ubyte4, 5, -1, 6, {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(ArgUint(args, argc, 1 + i));
})

// ---- Release-mode writers: appends in call order. A bad handle, a frozen buffer or a buffer that is not being
// built touches nothing; the data grows by the bytes written. ----

void Append(RValue* args, int argc, const void* value, uint32_t bytes)
{
    VertexBuffer* b = Valid(argc > 0 ? ArgInt(args, argc, 0) : -1);
    // `format` is set only between vertex_begin and vertex_end, so it serves here as the sign that
    // the buffer is being built.
    if (!b || b->frozen || !b->format) return;
    // The sum is taken in 64 bits so that it cannot wrap. The larger of the two sizes is used, so
    // one growth is enough for the value at hand.
    if (uint64_t(b->writePosition) + bytes > b->capacity)
        b->Grow(std::max(b->capacity + b->capacity / 2 + uint32_t(b->format->stride), b->writePosition + bytes));
    std::memcpy(b->data.data() + b->writePosition, value, bytes);
    b->writePosition += bytes;
    // Counts calls, not types or bytes: under a format of position, colour and texture coordinate
    // every third call completes a vertex. The caller must therefore write the elements in the
    // order and sizes of the format.
    if (++b->elementCounter >= b->elementsPerVertex)
    {
        ++b->vertexCount;
        b->elementCounter = 0;
    }
}

// All n floats go in with one Append, as one element of the vertex. Unlike the count of PW_STRICT,
// n leaves out the buffer handle.
#define PW_FAST_FLOATS(name, n)                                                                                        \
    PW_BUILTIN(name##_fast)                                                                                            \
    {                                                                                                                  \
        float v[n];                                                                                                    \
        for (int i = 0; i < n; ++i)                                                                                    \
            v[i] = ArgFloat(args, argc, 1 + i);                                                                        \
        Append(args, argc, v, sizeof v);                                                                               \
    }

PW_FAST_FLOATS(vertex_position, 2)
PW_FAST_FLOATS(vertex_position_3d, 3)
PW_FAST_FLOATS(vertex_texcoord, 2)
PW_FAST_FLOATS(vertex_normal, 3)
PW_FAST_FLOATS(vertex_float1, 1)
PW_FAST_FLOATS(vertex_float2, 2)
PW_FAST_FLOATS(vertex_float3, 3)
PW_FAST_FLOATS(vertex_float4, 4)

PW_BUILTIN(vertex_colour_fast)
{
    // Goes through PutWord like the strict writer, so both modes store the same bytes.
    uint8_t word[4];
    PutWord(word, ColourWord(args, argc));
    Append(args, argc, word, 4);
}

PW_BUILTIN(vertex_argb_fast)
{
    uint8_t word[4];
    PutWord(word, ArgUint(args, argc, 1));
    Append(args, argc, word, 4);
}

PW_BUILTIN(vertex_ubyte4_fast)
{
    uint8_t bytes[4];
    // Each argument keeps its low eight bits only, as in the strict writer: 256 is stored as 0.
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(ArgUint(args, argc, 1 + i));
    Append(args, argc, bytes, 4);
}

// ---- Submit, freeze and the rest ----

GRTexture* TextureOf(RValue* args, int argc)
{
    bool ok = false;
    GRTexture* texture = Texture_ResolveValue(*(Builtin_ArgArray(args, argc, 2) + 2), ok);
    // A value that does not resolve to a texture does not stop the submit; it goes on with a null
    // texture.
    return ok ? texture : nullptr;
}

PW_BUILTIN(vertex_submit_strict)
{
    // Stays -1 after a successful submit too; nothing below sets another result.
    SetReal(result, -1);
    if (argc != 3)
    {
        Error_Report("vertex_submit: Illegal argument count");
        return;
    }
    int32_t handle = ArgInt(args, argc, 0);
    VertexBuffer* b = Valid(handle);
    if (!b)
    {
        Error_Report("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    // Only vertex_end and FromBuffer set contentsFormat, so -1 means that nothing has been
    // finished in this buffer yet.
    if (b->contentsFormat == -1)
    {
        Error_Report("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    int32_t primitive = ArgInt(args, argc, 1);
    // A frozen buffer is drawn straight from the device, which takes no triangle fan. An unfrozen
    // one goes through the batch, which turns a fan into a triangle list.
    if (primitive < 1 || primitive > (b->frozen ? 5 : 6))
    {
        Error_Report("vertex_submit: Primitive type error.");
        return;
    }
    VertexBuffer_Submit(handle, primitive, TextureOf(args, argc));
}

PW_BUILTIN(vertex_submit_fast)
{
    SetReal(result, -1);
    // No checks of its own: VertexBuffer_Submit silently ignores a bad handle or primitive.
    VertexBuffer_Submit(ArgInt(args, argc, 0), ArgInt(args, argc, 1), TextureOf(args, argc));
}

PW_BUILTIN(vertex_freeze_strict)
{
    SetReal(result, -1);
    if (argc != 1)
    {
        Error_Report("vertex_freeze: Illegal argument count");
        return;
    }
    int32_t handle = ArgInt(args, argc, 0);
    VertexBuffer* b = Valid(handle);
    if (!b || b->frozen)
    {
        Error_Report("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // An open build could not be closed afterwards, since vertex_end refuses a frozen buffer.
    if (b->buildingFormat != -1)
    {
        Error_Report("vertex_freeze: must end the vertex builder first");
        return;
    }
    SetReal(result, VertexBuffer_Freeze(handle));
}

PW_BUILTIN(vertex_freeze_fast)
{
    SetReal(result, VertexBuffer_Freeze(ArgInt(args, argc, 0)));
}

PW_BUILTIN(vertex_create_buffer)
{
    // Only a starting size in bytes; the writers grow the buffer as needed.
    SetReal(result, VertexBuffer_Create(32768));
}

PW_BUILTIN(vertex_create_buffer_ext)
{
    SetReal(result, VertexBuffer_Create(std::max(ArgUint(args, argc, 0), 256u)));
}

// A finished buffer holding a copy of a plain buffer's bytes; -1 after a report.
int32_t FromBuffer(RValue* args, int argc, bool ext)
{
    const char* prefix = ext ? "vertex_create_buffer_from_buffer_ext:" : "vertex_create_buffer_from_buffer:";
    if (argc != (ext ? 4 : 2))
    {
        Error_Report("%s Illegal argument count", prefix);
        return -1;
    }
    IBuffer* source = Buffer_Get(ArgInt(args, argc, 0));
    if (!source)
    {
        Error_Report("%s specified buffer doesn't exists", prefix);
        return -1;
    }
    VertexFormat* format = VertexFormat_Get(ArgInt(args, argc, 1));
    if (!format)
    {
        Error_Report("%s specified vertex format doesn't exist", prefix);
        return -1;
    }
    uint32_t stride = uint32_t(format->stride);
    uint32_t used = uint32_t(std::max(source->UsedSize(), 0));
    // The plain form takes as many whole vertices as the used bytes hold: 100 bytes at stride 24
    // give 4, though all 100 are copied. The ext form takes the count from its fourth argument: 10
    // vertices need 240 bytes. A zero stride gives no vertices instead of a division by zero.
    uint32_t count = ext ? uint32_t(std::max(ArgInt(args, argc, 3), 0)) : (stride ? used / stride : 0);
    uint64_t bytes = ext ? uint64_t(stride) * count : used;
    // The product was made in 64 bits, so an excessive count is caught here and does not wrap to a
    // small size. The limit is what the int32_t sizes below can carry.
    if (bytes > 0x7FFFFFFF)
    {
        Error_Report("%s could not create vertex buffer", prefix);
        return -1;
    }
    int32_t handle = VertexBuffer_Create(ext ? uint32_t(bytes) : std::max(used, 256u));
    VertexBuffer* b = Valid(handle);
    if (ext)
        Buffer_CopyMemoryToMemory(b->data.data(), int32_t(bytes), source->Data(), source->Capacity(),
                                  ArgInt(args, argc, 2), int32_t(bytes), 0, false, source->m_kind == BufferKind::Wrap);
    else if (used)
        std::memcpy(b->data.data(), source->Data(), std::min<size_t>(used, size_t(source->Capacity())));
    // Leaves the buffer as vertex_end would: contentsFormat set and buildingFormat still -1. It
    // can be submitted or frozen at once, while the writers refuse it until vertex_begin.
    b->writePosition = uint32_t(bytes);
    b->vertexCount = int32_t(count);
    b->contentsFormat = format->id;
    b->elementsPerVertex = uint32_t(format->elementCount);
    // Works on the copy, so the source buffer keeps its bytes.
    if (Vertex_NeedsConversion()) Vertex_ConvertBufferData(format, b->data.data(), b->vertexCount, 0, -1, false);
    return handle;
}

PW_BUILTIN(vertex_create_buffer_from_buffer)
{
    SetReal(result, -1);
    SetReal(result, FromBuffer(args, argc, false));
}

PW_BUILTIN(vertex_create_buffer_from_buffer_ext)
{
    SetReal(result, -1);
    SetReal(result, FromBuffer(args, argc, true));
}

PW_BUILTIN(vertex_delete_buffer)
{
    SetReal(result, -1);
    if (argc != 1)
    {
        Error_Report("vertex_delete_buffer: Illegal argument count");
        return;
    }
    uint32_t handle = ArgUint(args, argc, 0);
    // The handle is unsigned here, so the upper bound is the only range check needed.
    if (handle >= g_buffers.size() || !g_buffers[handle])
    {
        Error_Report("vertex_delete_buffer: Invalid vertex buffer specified");
        return;
    }
    if (g_buffers[handle]->gpu) g_buffers[handle]->gpu->Release();
    // Empties the slot but keeps it in the table, so other handles do not shift.
    g_buffers[handle].reset();
}

PW_BUILTIN(vertex_begin)
{
    VertexBuffer* b = Valid(ArgInt(args, argc, 0));
    if (!b || b->frozen)
    {
        Error_Report("Illegal vertex buffer specified");
        return;
    }
    VertexFormat* f = VertexFormat_Get(ArgInt(args, argc, 1));
    if (!f)
    {
        Error_Report("Illegal vertex format specified");
        return;
    }
    // Building restarts at the front, over the old contents, and the capacity is kept, so a buffer
    // rebuilt often need not grow again. Both kinds of writer are reset: writtenMask serves the
    // strict ones, elementCounter the release-mode ones.
    b->writtenMask = 0;
    b->writePosition = 0;
    b->vertexCount = 0;
    b->elementCounter = 0;
    b->buildingFormat = f->id;
    b->elementsPerVertex = uint32_t(f->elementCount);
    b->format = f;
}

PW_BUILTIN(vertex_end)
{
    VertexBuffer* b = Valid(ArgInt(args, argc, 0));
    if (!b || b->frozen)
    {
        Error_Report("Illegal vertex buffer specified.");
        return;
    }
    // Nonzero only when a strict writer has left a vertex half written.
    if (b->writtenMask != 0)
    {
        Error_Report("Must finish writing vertex before end.");
        return;
    }
    // The format moves from building to contents, which lets the buffer be submitted and makes the
    // strict writers refuse it. Clearing `format` does the same for the release-mode writers.
    b->contentsFormat = b->buildingFormat;
    b->buildingFormat = -1;
    b->writtenMask = 0;
    b->format = nullptr;
}

PW_BUILTIN(vertex_get_number)
{
    SetReal(result, 0);
    if (argc != 1)
    {
        Error_Report("vertex_get_number: Illegal argument count");
        return;
    }
    VertexBuffer* b = Valid(ArgInt(args, argc, 0));
    if (!b)
    {
        Error_Report("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    // During a build this counts the vertices completed so far.
    SetReal(result, b->vertexCount);
}

PW_BUILTIN(vertex_get_buffer_size)
{
    VertexBuffer* b = Valid(ArgInt(args, argc, 0));
    if (!b)
    {
        SetReal(result, -1);
        Error_Report("Vertex Buffer index is out of range");
        return;
    }
    // The bytes reserved, not those written: a new vertex_create_buffer buffer reports 32768.
    // Freezing leaves the number as it was.
    SetReal(result, b->capacity);
}

// A builtin with a checking and a release-mode version under one script name. `count` is the
// number of script arguments, the buffer handle included.
struct Switchable
{
    const char* name;
    BuiltinFunctionPtr strict;
    BuiltinFunctionPtr fast;
    int32_t count;
};
const Switchable kSwitchable[] = {
    {"vertex_position", F_vertex_position_strict, F_vertex_position_fast, 3},
    {"vertex_position_3d", F_vertex_position_3d_strict, F_vertex_position_3d_fast, 4},
    {"vertex_colour", F_vertex_colour_strict, F_vertex_colour_fast, 3},
    {"vertex_color", F_vertex_colour_strict, F_vertex_colour_fast, 3},
    {"vertex_argb", F_vertex_argb_strict, F_vertex_argb_fast, 2},
    {"vertex_texcoord", F_vertex_texcoord_strict, F_vertex_texcoord_fast, 3},
    {"vertex_normal", F_vertex_normal_strict, F_vertex_normal_fast, 4},
    {"vertex_float1", F_vertex_float1_strict, F_vertex_float1_fast, 2},
    {"vertex_float2", F_vertex_float2_strict, F_vertex_float2_fast, 3},
    {"vertex_float3", F_vertex_float3_strict, F_vertex_float3_fast, 4},
    {"vertex_float4", F_vertex_float4_strict, F_vertex_float4_fast, 5},
    {"vertex_ubyte4", F_vertex_ubyte4_strict, F_vertex_ubyte4_fast, 5},
    {"vertex_submit", F_vertex_submit_strict, F_vertex_submit_fast, 3},
    {"vertex_freeze", F_vertex_freeze_strict, F_vertex_freeze_fast, 1},
};

} // namespace

// Never shrinks. New bytes are zero, and `capacity` stays equal to the size of `data` until the
// buffer is frozen. Pointers into `data` must be taken again after a call.
void VertexBuffer::Grow(uint32_t needed)
{
    if (needed <= capacity) return;
    data.resize(needed, 0);
    capacity = needed;
}

VertexBuffer* VertexBuffer_Get(int32_t handle)
{
    return Valid(handle);
}

int32_t VertexBuffer_Create(uint32_t size)
{
    auto b = std::make_unique<VertexBuffer>();
    b->data.assign(size, 0);
    b->capacity = size;
    // The lowest free slot is reused before the table grows.
    for (size_t i = 0; i < g_buffers.size(); ++i)
        if (!g_buffers[i])
        {
            g_buffers[i] = std::move(b);
            return int32_t(i);
        }
    size_t slot = g_buffers.size();
    // The table starts at 32 slots and doubles when full: the 33rd live buffer resizes it to 64
    // and gets handle 32. The added slots are null and so free.
    g_buffers.resize(slot == 0 ? 32 : slot * 2);
    g_buffers[slot] = std::move(b);
    return int32_t(slot);
}

void VertexBuffer_Submit(int32_t handle, int32_t primitive, GRTexture* texture)
{
    VertexBuffer* b = Valid(handle);
    if (!b || primitive < 1 || primitive > 6) return;
    if (b->frozen)
    {
        if (primitive == PR_TRIANGLEFAN) return;
        // What is already batched must reach the target before this buffer, or the drawing order
        // would change.
        VertexBuilder_Flush();
        VertexBuilder_DrawBuffer(primitive, b->vertexCount, 0, b->contentsFormat, texture, b->gpu.get());
        return;
    }
    const VertexFormat* f = VertexFormat_Get(b->contentsFormat);
    if (!f)
    {
        Error_Report("vertex_submit: vertex format invalid");
        return;
    }
    // Each usage has the bit of its number in the mask: position (1) is 0x2 and colour (2) is 0x4,
    // together 0x6. With a shader set, the format need not hold both.
    if (!Shader_Current() && (f->usageMask & 0x6) != 0x6)
    {
        Error_Report("vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need "
                     "position and colour)");
        return;
    }
    uint32_t stride = uint32_t(f->stride);
    // The stride divides below, so zero must stop here.
    if (stride == 0 || b->vertexCount <= 0) return;
    // Only whole vertices that were really written are copied.
    uint32_t count = std::min(uint32_t(b->vertexCount), std::min(b->writePosition, b->capacity) / stride);
    const uint32_t B = VertexBuilder_GetBufferBytes(), V = uint32_t(VertexBuilder_GetMaxVerts());
    // Contents that fit in one reservation are copied whole, whatever the primitive.
    if (uint64_t(count) * stride < B && count < V)
    {
        void* at = VertexBuilder_AllocVerts(primitive, texture, b->contentsFormat, int32_t(count));
        std::memcpy(at, b->data.data(), size_t(count) * stride);
        return;
    }
    // Only lists can be cut into several reservations, since no vertex is shared between their
    // primitives. Strips and fans give 0 and are refused when too large.
    uint32_t per = primitive == PR_POINTLIST ? 1 : primitive == PR_LINELIST ? 2 : primitive == PR_TRIANGLELIST ? 3 : 0;
    if (!per)
    {
        g_DebugConsole->Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    // Rounded down to whole primitives so that no triangle or line is split: a limit of 1000
    // vertices gives chunks of 999 for a triangle list.
    uint32_t chunk = std::min(B / stride, V) / per * per;
    if (chunk == 0) return;
    for (uint32_t done = 0; done < count;)
    {
        // With chunks of 999, a triangle list of 2000 vertices goes out as 999 and 999; the 2 left
        // over make no triangle, so n is 0 and the loop ends.
        uint32_t n = std::min(chunk, count - done) / per * per;
        if (n == 0) break;
        void* at = VertexBuilder_AllocVerts(primitive, texture, b->contentsFormat, int32_t(n));
        std::memcpy(at, b->data.data() + size_t(done) * stride, size_t(n) * stride);
        done += n;
    }
}

int32_t VertexBuffer_Freeze(int32_t handle)
{
    VertexBuffer* b = Valid(handle);
    if (!b || b->frozen) return -1;
    uint32_t bytes = std::min(b->writePosition, b->capacity);
    // Copied before `data` is emptied below: this is what VertexBuffer_RecreateDeviceBuffers
    // uploads again when the device buffers have been lost.
    b->frozenCopy.assign(b->data.begin(), b->data.begin() + bytes);
    b->gpu = std::make_unique<GRVertexBuffer>();
    // Sized by the vertex count and the format's stride; Upload cuts the bytes to that size.
    b->gpu->Create(b->contentsFormat, b->vertexCount, 0);
    b->gpu->Upload(b->frozenCopy.data(), bytes);
    b->frozen = true;
    b->data.clear();
    // clear() alone would keep the memory allocated. From here on the writers must not touch
    // `data`, which is why they test `frozen` first.
    b->data.shrink_to_fit();
    return 0;
}

void VertexBuffer_ReleaseDeviceBuffers()
{
    // The buffers stay frozen and keep frozenCopy, so they can be made again. Until then a submit
    // of one draws nothing, as the batch ignores a null device buffer.
    for (auto& b : g_buffers)
        if (b && b->gpu) b->gpu.reset();
}

void VertexBuffer_RecreateDeviceBuffers()
{
    for (auto& b : g_buffers)
        if (b && b->frozen)
        {
            b->gpu = std::make_unique<GRVertexBuffer>();
            b->gpu->Create(b->contentsFormat, b->vertexCount, 0);
            b->gpu->Upload(b->frozenCopy.data(), uint32_t(b->frozenCopy.size()));
        }
}

void VertexBuffer_DeleteAll()
{
    // Every handle becomes invalid, and the next buffer created gets handle 0 again.
    g_buffers.clear();
}

void Vertex_SetReleaseMode(bool strict)
{
    // True installs the checking versions and false the release-mode ones. Scripts keep calling
    // the same names.
    for (const Switchable& s : kSwitchable)
        Builtin_Replace(s.name, strict ? s.strict : s.fast);
}

void Vertex_RegisterBuiltins()
{
    Builtin_Register("vertex_create_buffer", F_vertex_create_buffer, 0);
    Builtin_Register("vertex_create_buffer_ext", F_vertex_create_buffer_ext, 1);
    Builtin_Register("vertex_create_buffer_from_buffer", F_vertex_create_buffer_from_buffer, 2);
    Builtin_Register("vertex_create_buffer_from_buffer_ext", F_vertex_create_buffer_from_buffer_ext, 4);
    Builtin_Register("vertex_delete_buffer", F_vertex_delete_buffer, 1);
    Builtin_Register("vertex_begin", F_vertex_begin, 2);
    Builtin_Register("vertex_end", F_vertex_end, 1);
    for (const Switchable& s : kSwitchable)
    {
        // The strict version is the one registered; both are then handed over as the name's
        // release variants.
        Builtin_Register(s.name, s.strict, s.count);
        Builtin_SetReleaseVariants(s.name, s.strict, s.fast);
    }
    Builtin_Register("vertex_get_number", F_vertex_get_number, 1);
    Builtin_Register("vertex_get_buffer_size", F_vertex_get_buffer_size, 1);
}
