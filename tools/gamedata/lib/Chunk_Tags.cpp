// Asset tag and background writers: "TAGS" (tag texts and tagged assets) and "BGND" entries.
#include "lib/ChunkWriters.h"

#include <algorithm>

namespace gamedata::detail
{

void WriteTags(DataFileBuilder& out, const TagsDesc& t)
{
    // Every tag once: the given ones, then those the assets carry, in the order first met.
    std::vector<std::string> all;
    auto add = [&all](const std::string& tag)
    {
        if (std::find(all.begin(), all.end(), tag) == all.end()) all.push_back(tag);
    };
    for (const std::string& tag : t.tags)
        add(tag);
    for (const AssetTagsDesc& a : t.assets)
        for (const std::string& tag : a.tags)
            add(tag);

    ChunkBuilder& c = out.Chunk(MakeTag("TAGS"));
    c.U32(t.version);
    c.U32(uint32_t(all.size()));
    for (const std::string& tag : all)
        c.Text(tag);
    std::vector<Label> records(t.assets.size());
    for (Label& l : records)
        l = out.NewLabel();
    c.OffsetTable(records);
    for (size_t i = 0; i < t.assets.size(); ++i)
    {
        const AssetTagsDesc& a = t.assets[i];
        c.Place(records[i]);
        c.U32(a.assetType << 24 | (uint32_t(a.assetIndex) & 0xFFFFFF));
        c.U32(uint32_t(a.tags.size()));
        for (const std::string& tag : a.tags)
            c.Text(tag);
    }
}

void WriteBackgrounds(DataFileBuilder& out, const std::vector<std::optional<BackgroundDesc>>& backgrounds)
{
    ChunkBuilder& c = out.Chunk(MakeTag("BGND"));
    std::vector<Label> entries = EntryTable(out, c, backgrounds);
    for (size_t i = 0; i < backgrounds.size(); ++i)
    {
        if (!backgrounds[i]) continue;
        const BackgroundDesc& b = *backgrounds[i];
        c.Place(entries[i]);
        c.Text(b.name);
        c.Bool32(b.transparent);
        c.Bool32(b.smooth);
        c.Bool32(b.preload);
        c.Offset(b.texturePage);
        c.U32(b.version);
        if (b.version < 2) continue;
        for (int32_t v : b.tileValues)
            c.I32(v);
        c.U32(b.word13);
        c.U64(b.tileTiming);
        for (int32_t f : b.tileFrames)
            c.I32(f);
    }
}

} // namespace gamedata::detail
