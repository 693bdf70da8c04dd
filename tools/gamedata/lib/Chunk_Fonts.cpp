// "FONT": the entries with their glyph records, in the layout the format version gives.
#include "lib/ChunkWriters.h"

#include <cmath>
#include <stdexcept>

namespace gamedata::detail
{

void WriteFonts(DataFileBuilder& out, const std::vector<std::optional<FontDesc>>& fonts,
                const std::vector<Label>& pageEntries, uint8_t version)
{
    ChunkBuilder& c = out.Chunk(MakeTag("FONT"));
    const std::vector<Label> entries = EntryTable(out, c, fonts);
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        if (!fonts[i]) continue;
        const FontDesc& f = *fonts[i];
        std::vector<Label> glyphs;
        for (const auto& g : f.glyphs)
            glyphs.push_back(g ? out.NewLabel() : Label{});
        c.Align(4);
        c.Place(entries[i]);
        c.Text(f.name);
        c.Text(f.faceName);
        if (version >= 17)
            c.F32(f.size);
        else
            c.I32(int32_t(std::lround(f.size)));
        c.Bool32(f.bold);
        c.Bool32(f.italic);
        c.U32(uint32_t(f.first) | uint32_t(f.charset) << 16 | uint32_t(f.antiAliasByte) << 24);
        c.U32(f.last);
        if (f.pageEntry < 0)
            c.U32(0);
        else if (size_t(f.pageEntry) < pageEntries.size())
            c.Offset(pageEntries[size_t(f.pageEntry)]);
        else
            throw std::logic_error("gamedata: a font names a page entry that does not exist");
        c.F32(f.xScale);
        c.F32(f.yScale);
        if (version >= 17)
        {
            c.I32(f.ascenderOffset);
            c.I32(f.ascender);
            c.I32(f.lineHeight);
        }
        c.OffsetTable(glyphs);
        for (size_t k = 0; k < f.glyphs.size(); ++k)
        {
            if (!f.glyphs[k]) continue;
            const FontGlyphDesc& g = *f.glyphs[k];
            c.Align(4);
            c.Place(glyphs[k]);
            for (int16_t v :
                 {int16_t(g.code), g.x, g.y, g.width, g.height, g.advance, g.xOffset, int16_t(g.kerning.size())})
                c.U16(uint16_t(v));
            for (const auto& [other, amount] : g.kerning)
            {
                c.U16(uint16_t(other));
                c.U16(uint16_t(amount));
            }
        }
    }
}

} // namespace gamedata::detail
