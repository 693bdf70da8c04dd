// Path table and the "PATH" chunk reader.
#include "Path/Path_Main.h"

#include "Value/Value_Error.h"
#include "DataFile/DataFile.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

// One slot of the table. The name is the path's own copy; an empty slot has no path and no name.
struct PathSlot
{
    std::unique_ptr<CPath> path;
    std::string name;
};

std::vector<PathSlot> g_Paths;

bool InRange(int32_t index)
{
    return index >= 0 && size_t(index) < g_Paths.size();
}

int32_t AppendSlot()
{
    const int32_t index = int32_t(g_Paths.size());
    g_Paths.push_back({nullptr, "__newpath" + std::to_string(index)});
    return index;
}

constexpr uint32_t kPointBytes = 12;

} // namespace

int32_t Path_Add()
{
    const int32_t index = AppendSlot();
    g_Paths[size_t(index)].path = std::make_unique<CPath>();
    return index;
}

int32_t Path_Duplicate(int32_t index)
{
    if (!Path_Exists(index)) return -1;
    const int32_t copy = AppendSlot();
    Path_Assign(copy, index);
    return copy;
}

bool Path_Assign(int32_t destination, int32_t source)
{
    if (!Path_Exists(source) || !InRange(destination)) return false;
    if (destination == source)
    {
        Error_Report("ERROR: Can not assign a path to itself!");
        return false;
    }
    PathSlot& slot = g_Paths[size_t(destination)];
    if (!slot.path) slot.path = std::make_unique<CPath>();
    slot.path->Assign(*g_Paths[size_t(source)].path);
    return true;
}

bool Path_Delete(int32_t index)
{
    if (!Path_Exists(index)) return false;
    g_Paths[size_t(index)] = PathSlot{};
    return true;
}

CPath* Path_Get(int32_t index)
{
    return InRange(index) ? g_Paths[size_t(index)].path.get() : nullptr;
}

bool Path_Exists(int32_t index)
{
    return Path_Get(index) != nullptr;
}

const char* Path_GetName(int32_t index)
{
    return Path_Exists(index) ? g_Paths[size_t(index)].name.c_str() : "<undefined>";
}

int32_t Path_FindByName(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_Paths.size(); ++i)
        if (g_Paths[i].path && g_Paths[i].name == name) return int32_t(i);
    return -1;
}

int32_t Path_TableSize()
{
    return int32_t(g_Paths.size());
}

int32_t Path_Count()
{
    int32_t n = 0;
    for (const PathSlot& slot : g_Paths)
        if (slot.path) ++n;
    return n;
}

void Path_FreeAll()
{
    std::vector<PathSlot>().swap(g_Paths);
}

void Path_Clear()
{
    Path_FreeAll();
}

void Path_ResetTable()
{
    Path_FreeAll();
}

bool Path_LoadChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    Path_FreeAll();
    DataReader r = chunk.Reader(image);
    OffsetList table = r.PayloadList();
    std::vector<PathSlot> slots(r.Ok() ? table.Count() : 0);
    for (uint32_t i = 0; i < table.Count() && r.Ok(); ++i)
    {
        const uint32_t at = table[i];
        if (at == 0) continue;
        DataCursor c = r.Cursor(at);
        const char* name = c.Text();
        const int32_t kind = c.I32();
        const bool closed = c.U32() != 0;
        const int32_t precision = c.I32();
        const uint32_t count = c.U32();
        // The whole point array must be in the file before anything is sized from its count.
        DataCursor pc = c;
        if (!c.Skip(uint64_t(count) * kPointBytes)) break;
        if (!name) name = "";
        std::vector<PathPoint> read(count);
        for (PathPoint& p : read)
        {
            p.x = pc.F32();
            p.y = pc.F32();
            p.speed = pc.F32();
        }
        // Set keeps the stored values in range as the setters do: the precision bounds the curve subdivision,
        // which a file must not be able to make exponential.
        auto path = std::make_unique<CPath>();
        path->Set(std::move(read), kind, closed, precision);
        slots[i].path = std::move(path);
        slots[i].name = name;
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    g_Paths = std::move(slots);
    return true;
}
