// "SPRT": sprite entries in the short and extended forms.
#include "lib/ChunkWriters.h"

#include <stdexcept>

namespace gamedata::detail
{

namespace
{

// The offsets of the page entries the frames name (0 for -1).
void PageEntries(ChunkBuilder& c, const SpriteDesc& s, const std::vector<Label>& entries)
{
    for (int32_t f : s.frames)
    {
        if (f < 0)
            c.U32(0);
        else if (size_t(f) < entries.size())
            c.Offset(entries[size_t(f)]);
        else
            throw std::out_of_range("sprite " + s.name + ": frame names a missing page entry");
    }
}

// Frame count (when counted), page-entry offsets (when framed) and masks.
void BitmapData(ChunkBuilder& c, const SpriteDesc& s, const std::vector<Label>& entries, bool counted, bool framed)
{
    if (counted) c.U32(uint32_t(s.frames.size()));
    if (framed) PageEntries(c, s, entries);
    c.U32(uint32_t(s.masks.size()));
    const size_t size = size_t((s.width + 7) / 8) * size_t(s.height > 0 ? s.height : 0);
    for (const SpriteMask& m : s.masks)
    {
        if (m.size() != size) throw std::invalid_argument("sprite " + s.name + ": a mask of the wrong size");
        c.Raw(m.data(), m.size());
    }
}

} // namespace

void WriteSprites(DataFileBuilder& out, const std::vector<std::optional<SpriteDesc>>& sprites,
                  const std::vector<Label>& entries, TrackNumbering& numbering, bool layered)
{
    ChunkBuilder& c = out.Chunk(MakeTag("SPRT"));
    std::vector<Label> labels = EntryTable(out, c, sprites);
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        if (!sprites[i]) continue;
        const SpriteDesc& s = *sprites[i];
        std::vector<Label> extra;
        c.Align(4);
        c.Place(labels[i]);
        c.Text(s.name);
        for (int32_t v : {s.width, s.height, s.bboxLeft, s.bboxRight, s.bboxBottom, s.bboxTop})
            c.I32(v);
        c.Bool32(s.transparent);
        c.Bool32(s.smooth);
        c.Bool32(s.preload);
        c.I32(s.bboxMode);
        c.I32(s.collisionKind);
        c.I32(s.xOrigin);
        c.I32(s.yOrigin);
        if (!s.extended)
        {
            c.I32(int32_t(s.frames.size()));
            if (s.frames.empty() && layered) c.U32(0);
            BitmapData(c, s, entries, false, true);
            continue;
        }
        c.I32(-1);
        c.I32(s.version);
        c.I32(s.kind);
        Label sequence, nineSlice;
        if (layered)
        {
            c.F32(s.playbackSpeed);
            c.I32(s.speedType);
            if (s.version >= 2)
            {
                if (!s.sequence.empty() || s.frameSequence) sequence = out.NewLabel();
                c.Offset(sequence);
            }
            if (s.version >= 3)
            {
                if (s.nineSlice) nineSlice = out.NewLabel();
                c.Offset(nineSlice);
            }
        }
        if (s.kind == 0)
            BitmapData(c, s, entries, layered, layered);
        else if (s.kind == 1 && s.vector)
        {
            c.I32(s.vector->version);
            if (s.vector->version >= 8)
            {
                c.U32(uint32_t(s.frames.size()));
                PageEntries(c, s, entries);
            }
            const std::vector<uint8_t> payload = EncodeVector(*s.vector);
            c.Raw(payload.data(), payload.size());
        }
        else
            c.Raw(s.payload.data(), s.payload.size());
        if (sequence.Valid())
        {
            c.Align(4);
            c.Place(sequence);
            c.U32(1);
            if (s.frameSequence)
                WriteSequenceRecord(c, *s.frameSequence, numbering);
            else
                c.Raw(s.sequence.data(), s.sequence.size());
        }
        if (nineSlice.Valid())
        {
            const NineSliceDesc& n = *s.nineSlice;
            c.Align(4);
            c.Place(nineSlice);
            for (int32_t v : {n.left, n.top, n.right, n.bottom, int32_t(n.enabled)})
                c.I32(v);
            for (int32_t m : n.tileModes)
                c.I32(m);
        }
    }
}

} // namespace gamedata::detail
