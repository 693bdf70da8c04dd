// Object chunk writer: "OBJT" entries with their physics fields, vertices and event tables.
#include "lib/ChunkWriters.h"

#include <algorithm>
#include <stdexcept>

namespace gamedata::detail
{

namespace
{

// Event types 0 to 14 always have a list (empty when unused), so the type of a list is its position.
constexpr uint32_t kEventTypes = 15;
constexpr int kActionWords = 9;

void WriteEventTable(DataFileBuilder& out, ChunkBuilder& c, const ObjectDesc& o)
{
    uint32_t types = kEventTypes;
    for (const EventDesc& e : o.events)
        types = std::max(types, e.type + 1);
    std::vector<std::vector<const EventDesc*>> byType(types);
    for (const EventDesc& e : o.events)
        byType[e.type].push_back(&e);

    std::vector<Label> lists(types);
    for (Label& l : lists)
        l = out.NewLabel();
    c.OffsetTable(lists);
    for (uint32_t t = 0; t < types; ++t)
    {
        c.Place(lists[t]);
        std::vector<Label> entries(byType[t].size());
        for (Label& l : entries)
            l = out.NewLabel();
        c.OffsetTable(entries);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            c.Place(entries[i]);
            c.I32(byType[t][i]->subtype);
            WriteActionList(c, byType[t][i]->codeIndex);
        }
    }
}

} // namespace

void WriteActionList(ChunkBuilder& chunk, int32_t codeIndex)
{
    // {count 1, offset of the record}, the record right after it: only its ninth word, the code index, is read.
    Label record = chunk.NewLabel();
    chunk.U32(1);
    chunk.Offset(record);
    chunk.Place(record);
    chunk.Zeros(size_t(kActionWords - 1) * 4);
    chunk.I32(codeIndex);
}

void WriteObjects(DataFileBuilder& out, const std::vector<std::optional<ObjectDesc>>& objects, uint8_t version)
{
    ChunkBuilder& c = out.Chunk(MakeTag("OBJT"));
    std::vector<Label> entries = EntryTable(out, c, objects);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (!objects[i]) continue;
        const ObjectDesc& o = *objects[i];
        c.Place(entries[i]);
        c.Text(o.name);
        c.I32(o.sprite);
        c.Bool32(o.visible);
        c.Bool32(o.managed);
        c.Bool32(o.solid);
        c.I32(o.depth);
        c.Bool32(o.persistent);
        c.I32(o.parent);
        c.I32(o.mask);
        if (version >= 6)
        {
            c.Bool32(o.usesPhysics);
            c.Bool32(o.sensor);
            c.I32(o.shape);
            c.F32(o.density);
            c.F32(o.restitution);
            c.I32(o.group);
            c.F32(o.linearDamping);
            c.F32(o.angularDamping);
            c.U32(uint32_t(o.vertices.size()));
            if (version >= 9)
            {
                c.F32(o.friction);
                c.Bool32(o.awake);
                c.Bool32(o.kinematic);
            }
            for (auto [x, y] : o.vertices)
            {
                c.F32(x);
                c.F32(y);
            }
        }
        else if (!o.vertices.empty())
            throw std::invalid_argument("gamedata: object " + o.name + " has physics vertices, which need format 6");
        WriteEventTable(out, c, o);
    }
}

} // namespace gamedata::detail
