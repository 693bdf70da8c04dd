// Room chunk writer: "ROOM" entries with their backgrounds, views, instances, tiles and layers.
#include "lib/ChunkWriters.h"

#include <stdexcept>

namespace gamedata::detail
{

namespace
{

// A counted table of offsets with one new label per item; the items are placed by the caller.
std::vector<Label> ItemTable(ChunkBuilder& c, size_t count)
{
    std::vector<Label> labels(count);
    for (Label& l : labels)
        l = c.NewLabel();
    c.OffsetTable(labels);
    return labels;
}

// A list at its label: the counted offset table, then each item, written by writeOne at its own label.
template <class Item, class WriteOne>
void WriteItemList(ChunkBuilder& c, Label list, const std::vector<Item>& items, WriteOne writeOne)
{
    c.Place(list);
    std::vector<Label> labels = ItemTable(c, items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        c.Place(labels[i]);
        writeOne(c, items[i]);
    }
}

void WriteTile(ChunkBuilder& c, const RoomTileDesc& t)
{
    c.I32(t.x);
    c.I32(t.y);
    c.I32(t.background);
    c.I32(t.sourceX);
    c.I32(t.sourceY);
    c.I32(t.width);
    c.I32(t.height);
    c.I32(t.depth);
    c.I32(t.id);
    c.F32(t.xscale);
    c.F32(t.yscale);
    c.U32(t.colour);
}

void WriteAssetList(ChunkBuilder& c, Label list, const std::vector<LayerAssetDesc>& assets)
{
    WriteItemList(c, list, assets,
                  [](ChunkBuilder& c, const LayerAssetDesc& a)
                  {
                      c.Text(a.name);
                      c.I32(a.index);
                      c.I32(a.x);
                      c.I32(a.y);
                      c.F32(a.xscale);
                      c.F32(a.yscale);
                      c.U32(a.colour);
                      c.F32(a.speed);
                      c.I32(a.speedType);
                      c.F32(a.imageIndex);
                      c.F32(a.rotation);
                  });
}

void WriteLayer(ChunkBuilder& c, const LayerDesc& l)
{
    c.OptionalText(l.name);
    c.I32(l.id);
    c.U32(l.type);
    c.I32(l.depth);
    c.F32(l.x);
    c.F32(l.y);
    c.F32(l.hspeed);
    c.F32(l.vspeed);
    c.Bool32(l.visible);
    c.Bool32(l.effectEnabled);
    c.OptionalText(l.effectType);
    c.I32(int32_t(l.properties.size()));
    for (const LayerPropertyDesc& p : l.properties)
    {
        c.U32(p.kind);
        c.Text(p.name);
        c.Text(p.value);
    }
    switch (l.type)
    {
    case 1:
    {
        const LayerBackgroundDesc& b = l.background;
        c.Bool32(b.visible);
        c.Bool32(b.foreground);
        c.I32(b.sprite);
        c.Bool32(b.htiled);
        c.Bool32(b.vtiled);
        c.Bool32(b.stretch);
        c.U32(b.colour);
        c.F32(b.imageIndex);
        c.F32(b.imageSpeed);
        c.I32(b.speedType);
        break;
    }
    case 2:
        c.U32(uint32_t(l.instanceIds.size()));
        for (int32_t id : l.instanceIds)
            c.I32(id);
        break;
    case 3:
    {
        Label tiles = c.NewLabel(), sprites = c.NewLabel(), sequences = c.NewLabel();
        c.Offset(tiles);
        c.Offset(sprites);
        c.Offset(sequences);
        WriteItemList(c, tiles, l.tiles, WriteTile);
        WriteAssetList(c, sprites, l.sprites);
        WriteAssetList(c, sequences, l.sequences);
        break;
    }
    case 4:
        if (l.tileset >= 0 && l.cells.size() != size_t(l.tilesWide) * size_t(l.tilesHigh))
            throw std::invalid_argument("gamedata: a tile layer needs one cell per tile");
        c.I32(l.tileset);
        c.I32(l.tilesWide);
        c.I32(l.tilesHigh);
        for (uint32_t cell : l.cells)
            c.U32(cell);
        break;
    default:
        break;
    }
}

void WriteRoom(ChunkBuilder& c, const RoomDesc& r)
{
    Label backgrounds = c.NewLabel(), views = c.NewLabel(), instances = c.NewLabel(), tiles = c.NewLabel();
    const bool hasLayers = r.formatVersion >= 2, hasSequences = r.formatVersion >= 3;
    Label layers = hasLayers ? c.NewLabel() : Label{}, sequences = hasSequences ? c.NewLabel() : Label{};

    c.Text(r.name);
    c.Text(r.caption);
    c.I32(r.width);
    c.I32(r.height);
    c.I32(r.speed);
    c.Bool32(r.persistent);
    c.U32(r.colour);
    c.Bool32(r.showColour);
    c.I32(r.creationCode);
    c.U32((r.viewsEnabled ? 0x1u : 0u) | (r.clearViewBackground ? 0x2u : 0u) | (r.clearDisplayBuffer ? 0u : 0x4u) |
          uint32_t(uint16_t(r.formatVersion)) << 16);
    c.Offset(backgrounds);
    c.Offset(views);
    c.Offset(instances);
    c.Offset(tiles);
    c.Bool32(r.physics);
    c.Zeros(16); // bytes 60-75: not read
    c.F32(r.gravityX);
    c.F32(r.gravityY);
    c.F32(r.pixelsToMetres);
    c.Offset(layers);
    c.Offset(sequences);

    WriteItemList(c, backgrounds, r.backgrounds,
                  [](ChunkBuilder& c, const RoomBackgroundDesc& b)
                  {
                      c.Bool32(b.visible);
                      c.Bool32(b.foreground);
                      c.I32(b.index);
                      c.I32(b.x);
                      c.I32(b.y);
                      c.Bool32(b.htiled);
                      c.Bool32(b.vtiled);
                      c.I32(b.hspeed);
                      c.I32(b.vspeed);
                      c.Bool32(b.stretch);
                  });

    WriteItemList(c, views, r.views,
                  [](ChunkBuilder& c, const RoomViewDesc& v)
                  {
                      c.Bool32(v.visible);
                      for (int32_t w : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport,
                                        v.hborder, v.vborder, v.hspeed, v.vspeed, v.followObject})
                          c.I32(w);
                  });

    WriteItemList(c, instances, r.instances,
                  [](ChunkBuilder& c, const RoomInstanceDesc& n)
                  {
                      c.I32(n.x);
                      c.I32(n.y);
                      c.I32(n.objectIndex);
                      c.I32(n.id);
                      c.I32(n.creationCode);
                      c.F32(n.xscale);
                      c.F32(n.yscale);
                      c.F32(n.imageSpeed);
                      c.I32(n.imageIndex);
                      c.U32(n.colour);
                      c.F32(n.angle);
                      c.I32(n.preCreateCode);
                  });

    WriteItemList(c, tiles, r.tiles, WriteTile);

    if (hasLayers)
    {
        WriteItemList(c, layers, r.layers, WriteLayer);
    }
    else if (!r.layers.empty())
        throw std::invalid_argument("gamedata: room " + r.name + " has layers, which need entry format version 2");
    if (hasSequences)
    {
        c.Place(sequences);
        c.U32(0);
    }
}

} // namespace

void WriteRooms(DataFileBuilder& out, const std::vector<std::optional<RoomDesc>>& rooms)
{
    ChunkBuilder& c = out.Chunk(MakeTag("ROOM"));
    std::vector<Label> entries = EntryTable(out, c, rooms);
    for (size_t i = 0; i < rooms.size(); ++i)
    {
        if (!rooms[i]) continue;
        c.Place(entries[i]);
        WriteRoom(c, *rooms[i]);
    }
}

} // namespace gamedata::detail
