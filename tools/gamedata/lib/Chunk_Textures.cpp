// "TPAG", "TXTR", "TGIN" and "EMBI".
#include "lib/ChunkWriters.h"

#include <stdexcept>

namespace gamedata::detail
{

namespace
{

void List(ChunkBuilder& c, const std::vector<int32_t>& values)
{
    c.U32(uint32_t(values.size()));
    for (int32_t v : values)
        c.I32(v);
}

} // namespace

std::vector<Label> WritePageEntries(DataFileBuilder& out, std::vector<TexturePageEntryDesc>& entries)
{
    ChunkBuilder& c = out.Chunk(MakeTag("TPAG"));
    std::vector<Label> labels;
    for (TexturePageEntryDesc& e : entries)
    {
        if (!e.label.Valid()) e.label = out.NewLabel();
        labels.push_back(e.label);
    }
    c.OffsetTable(labels);
    for (const TexturePageEntryDesc& e : entries)
    {
        c.Align(4);
        c.Place(e.label);
        for (int16_t v : {e.x, e.y, e.width, e.height, e.xOffset, e.yOffset, e.cropWidth, e.cropHeight, e.frameWidth,
                          e.frameHeight, e.page})
            c.U16(uint16_t(v));
    }
    return labels;
}

void WriteTexturePages(DataFileBuilder& out, const std::vector<TexturePageDesc>& pages)
{
    ChunkBuilder& c = out.Chunk(MakeTag("TXTR"));
    std::vector<Label> entries, blobs;
    for (size_t i = 0; i < pages.size(); ++i)
    {
        entries.push_back(out.NewLabel());
        blobs.push_back(pages[i].blob.empty() ? Label{} : out.NewLabel());
    }
    c.OffsetTable(entries);
    for (size_t i = 0; i < pages.size(); ++i)
    {
        const TexturePageDesc& p = pages[i];
        c.Place(entries[i]);
        c.U32(p.flags);
        c.U32(p.mipLevels);
        c.U32(uint32_t(p.blob.size()));
        c.U32(uint32_t(p.width));
        c.U32(uint32_t(p.height));
        c.I32(p.fileNumber);
        c.Offset(blobs[i]);
    }
    for (size_t i = 0; i < pages.size(); ++i)
        if (!pages[i].blob.empty())
        {
            c.Align(4);
            c.Place(blobs[i]);
            c.Raw(pages[i].blob.data(), pages[i].blob.size());
        }
}

void WriteTextureGroups(DataFileBuilder& out, const std::vector<TextureGroupDesc>& groups, uint32_t version)
{
    ChunkBuilder& c = out.Chunk(MakeTag("TGIN"));
    c.U32(version);
    std::vector<Label> entries;
    for (size_t i = 0; i < groups.size(); ++i)
        entries.push_back(out.NewLabel());
    c.OffsetTable(entries);
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const TextureGroupDesc& g = groups[i];
        Label lists[5] = {out.NewLabel(), out.NewLabel(), out.NewLabel(), out.NewLabel(), out.NewLabel()};
        c.Place(entries[i]);
        c.Text(g.name);
        c.OptionalText(g.directory);
        c.OptionalText(g.extension);
        c.I32(g.loadType);
        for (const Label& l : lists)
            c.Offset(l);
        const std::vector<int32_t>* values[5] = {&g.pages, &g.sprites, &g.skeletonSprites, &g.fonts, &g.tilesets};
        for (int k = 0; k < 5; ++k)
        {
            c.Place(lists[k]);
            List(c, *values[k]);
        }
    }
}

void WriteEmbeddedImages(DataFileBuilder& out, const std::vector<EmbeddedImageDesc>& images,
                         const std::vector<Label>& entries, uint32_t version)
{
    ChunkBuilder& c = out.Chunk(MakeTag("EMBI"));
    c.U32(version);
    c.U32(uint32_t(images.size()));
    for (const EmbeddedImageDesc& e : images)
    {
        c.Text(e.name);
        if (e.entry < 0)
            c.U32(0);
        else if (size_t(e.entry) < entries.size())
            c.Offset(entries[size_t(e.entry)]);
        else
            throw std::logic_error("gamedata: an embedded image names a page entry that does not exist");
    }
}

} // namespace gamedata::detail
