// User vertex formats: the builder state, the format table and the vertex_format_ built-ins.
#include "Graphics/VertexFormat.h"

#include "Graphics/VertexBuilder.h"

#include <list>

const char* const VertexUsageSemantics[15] = {"INVALID",     "POSITION",     "COLOR", "NORMAL",  "TEXCOORD",
                                              "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                              "TESSFACTOR",  "POSITIONT",    "FOG",   "DEPTH",   "SAMPLE"};

namespace
{

struct Table
{
    std::list<VertexFormat> buckets[128];
    int32_t count = 0;
    VertexFormat* cache = nullptr;
};
Table g_table;
VertexFormat* g_pending = nullptr;
uint32_t g_nextBit = 0;
int32_t g_nextNumber = 0;

} // namespace

int32_t VertexFormat_TypeSize(int32_t type)
{
    static constexpr int32_t kSizes[] = {0, 4, 8, 12, 16, 4, 4};
    return type >= 1 && type <= 6 ? kSizes[type] : 0;
}

int32_t VertexFormat_TypeComponents(int32_t type)
{
    static constexpr int32_t kComponents[] = {0, 1, 2, 3, 4, 1, 1};
    return type >= 1 && type <= 6 ? kComponents[type] : 0;
}

void VertexFormat::AddElement(int32_t type, int32_t usage, uint32_t bit)
{
    int32_t offset = 0;
    for (const VertexFormatElement& e : elements)
        offset += VertexFormat_TypeSize(e.type);
    elements.push_back({offset, type, usage, bit});
    elementCount = int32_t(elements.size());
    elementMask |= bit;
    stride = offset + VertexFormat_TypeSize(type);
    usageMask |= 1u << usage;
}

void VertexFormat::BuildInputElements()
{
    int32_t counters[16] = {};
    inputElements.clear();
    for (const VertexFormatElement& e : elements)
        inputElements.push_back({e.usage, counters[e.usage & 15]++, e.type, e.offset});
}

VertexFormat* VertexFormat_Get(int32_t id)
{
    if (g_table.cache && g_table.cache->id == id) return g_table.cache;
    for (VertexFormat& f : g_table.buckets[uint32_t(id) & 127])
        if (f.id == id)
        {
            g_table.cache = &f;
            return &f;
        }
    g_table.cache = nullptr;
    return nullptr;
}

void VertexFormat_Shutdown()
{
    VertexBuilder_Flush();
    for (auto& bucket : g_table.buckets)
        bucket.clear();
    g_table.count = 0;
    g_table.cache = nullptr;
    delete g_pending;
    g_pending = nullptr;
    g_nextBit = 0;
}

bool Vertex_NeedsConversion()
{
    return false;
}

void Vertex_ConvertBufferData(const VertexFormat* format, uint8_t* data, int32_t n, int32_t offset, int32_t size,
                              bool wraps)
{
    if (!format || !data || (size < 0 && wraps) || format->stride <= 0) return;
    int32_t stride = format->stride;
    auto swapAt = [&](int64_t start)
    {
        for (const VertexFormatElement& e : format->elements)
            for (int32_t c = 0; c < VertexFormat_TypeComponents(e.type); ++c)
            {
                int64_t at = start + e.offset + c * 4;
                auto byte = [&](int64_t i) -> uint8_t& { return data[wraps ? (at + i) % size : at + i]; };
                std::swap(byte(0), byte(3));
                std::swap(byte(1), byte(2));
            }
    };
    if (size >= 0 && !wraps)
    {
        if (int64_t(offset) + int64_t(n) * stride > size) n = (size - offset) / stride;
        for (int32_t v = 0; v < n; ++v)
            swapAt(int64_t(offset) + int64_t(v) * stride);
    }
    else if (size >= 0)
    {
        if (size == 0) return;
        if (int64_t(n) * stride > size) n = size / stride;
        int64_t start = offset % size;
        for (int32_t v = 0; v < n; ++v, start = (start + stride) % size)
            swapAt(start);
    }
    else
        for (int32_t v = 0; v < n; ++v)
            swapAt(int64_t(offset) + int64_t(v) * stride);
}

// ---- Built-ins ----
#include "Graphics/Graphics_Builtins.h"

namespace
{

void AddFixed(RValue& result, int32_t type, int32_t usage, const char* name)
{
    (void)result;
    if (!g_pending)
    {
        Error_Report("%s(): haven't started a new format.", name);
        return;
    }
    if (g_nextBit == 0)
    {
        Error_Report("%s(): Too many elements", name);
        return;
    }
    g_pending->AddElement(type, usage, g_nextBit);
    g_nextBit <<= 1;
}

PW_BUILTIN(vertex_format_begin)
{
    SetReal(result, -1);
    if (argc != 0)
    {
        Error_Report("vertex_format_begin(): Illegal argument count");
        return;
    }
    if (g_pending)
    {
        Error_Report("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    g_pending = new VertexFormat();
    g_nextBit = 1;
}

PW_BUILTIN(vertex_format_add_position)
{
    AddFixed(result, 2, 1, "vertex_format_add_position");
}
PW_BUILTIN(vertex_format_add_position_3d)
{
    AddFixed(result, 3, 1, "vertex_format_add_position_3d");
}
PW_BUILTIN(vertex_format_add_colour)
{
    AddFixed(result, 5, 2, "vertex_format_add_colour");
}
PW_BUILTIN(vertex_format_add_normal)
{
    AddFixed(result, 3, 3, "vertex_format_add_normal");
}
PW_BUILTIN(vertex_format_add_textcoord)
{
    AddFixed(result, 2, 4, "vertex_format_add_textcoord");
}

PW_BUILTIN(vertex_format_add_custom)
{
    int32_t type = ArgInt(args, argc, 0);
    if (type < 1 || type > 6)
    {
        Error_Report("vertex_format_add_custom(): illegal types");
        return;
    }
    int32_t usage = ArgInt(args, argc, 1);
    if (usage < 1 || usage > 14)
    {
        Error_Report("vertex_format_add_custom(): illegal usage");
        return;
    }
    AddFixed(result, type, usage == 5 || usage == 6 ? 4 : usage, "vertex_format_add_custom");
}

PW_BUILTIN(vertex_format_end)
{
    if (!g_pending)
    {
        Error_Report("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    VertexFormat* f = g_pending;
    g_pending = nullptr;
    g_nextBit = 0;
    int32_t id = g_nextNumber++ | 0x1000000;
    f->id = id;
    f->BuildInputElements();
    g_table.buckets[uint32_t(id) & 127].push_back(std::move(*f));
    delete f;
    ++g_table.count;
    SetReal(result, double(id));
}

PW_BUILTIN(vertex_format_delete)
{
    VertexBuilder_Flush();
    uint32_t id = ArgUint(args, argc, 0);
    auto& bucket = g_table.buckets[id & 127];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if (uint32_t(it->id) == id)
        {
            if (g_table.cache == &*it) g_table.cache = nullptr;
            bucket.erase(it);
            --g_table.count;
            return;
        }
}

} // namespace

void VertexFormat_RegisterBuiltins()
{
    Builtin_Register("vertex_format_begin", F_vertex_format_begin, 0);
    Builtin_Register("vertex_format_add_position", F_vertex_format_add_position, 0);
    Builtin_Register("vertex_format_add_position_3d", F_vertex_format_add_position_3d, 0);
    Builtin_Register("vertex_format_add_colour", F_vertex_format_add_colour, 0);
    Builtin_Register("vertex_format_add_color", F_vertex_format_add_colour, 0);
    Builtin_Register("vertex_format_add_normal", F_vertex_format_add_normal, 0);
    Builtin_Register("vertex_format_add_textcoord", F_vertex_format_add_textcoord, 0);
    Builtin_Register("vertex_format_add_texcoord", F_vertex_format_add_textcoord, 0);
    Builtin_Register("vertex_format_add_custom", F_vertex_format_add_custom, 2);
    Builtin_Register("vertex_format_end", F_vertex_format_end, 0);
    Builtin_Register("vertex_format_delete", F_vertex_format_delete, 1);
}
