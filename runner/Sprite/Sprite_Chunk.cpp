// "SPRT": the sprite entries of the game data file, short and extended forms, read bounds-checked into the table.
#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Sprite/Sprite_Vector.h"

#include "Resource/Skeleton.h"
#include "Texture/Texture_Table.h"

#include <string>

// Loads the sprites listed in the chunk into new CSprite records and places them in the sprite
// table under their list numbers. Sprite_ReadChunk sizes the table, then for each non-zero offset
// calls ReadEntry, which reads the fixed words and goes on to the bitmap, vector or skeleton part.
// One DataReader is shared all the way down through EntryReader, so a failure at any depth reaches
// Sprite_ReadChunk, which gives up the whole chunk. Page entries, masks and sequences are pointed
// to inside the file image, so the image must stay loaded while they are in use.
void Sprite_SizeTable(int32_t count);

namespace
{

// Limit for frame, mask and vector page-entry counts, tested before a count sizes an array. At
// 1048576 offsets of 4 bytes a table stays within 4 MiB.
constexpr uint32_t kMaxFrames = 1u << 20;

struct EntryReader
{
    // Borrowed from Sprite_ReadChunk, not copied: a failure recorded through it is the one that
    // function hands back with r.Error().
    DataReader& r;
    uint64_t at;    // file offset of the entry
    uint32_t index; // entry number, for messages
    bool layered;
    const char* name; // the entry's name, for messages (may be null)

    // Passes on the result of DataReader::Fail, so a reader can record the failure and leave in
    // one return statement.
    bool Fail(const std::string& what) { return r.Fail("sprite " + std::to_string(index) + ": " + what); }
    // The position counts bytes from the start of the entry, unlike the absolute file offsets
    // given to r directly.
    int32_t Word(uint64_t position) { return r.I32(at + position); }
};

// The page entry at a file offset (null for 0); false with the failure for one outside the file or at an odd offset.
bool PageEntryAt(EntryReader& e, uint32_t offset, const std::string& what, const TexturePageEntry*& out)
{
    const uint8_t* entry = e.r.Pointer(offset, sizeof(TexturePageEntry));
    // Offset 0 passes both tests, so a frame may have a null page entry and still load.
    if (offset && !entry) return e.Fail(what + " lies outside the file");
    // The entry is used in place through a cast pointer, so its address must suit the type's
    // alignment.
    if (entry && uintptr_t(entry) % alignof(TexturePageEntry) != 0) return e.Fail(what + " lies at an odd offset");
    out = reinterpret_cast<const TexturePageEntry*>(entry);
    return true;
}

// Frame count, entry offsets and masks of bitmap data starting at file offset p.
bool ReadBitmapData(EntryReader& e, CSprite& s, uint64_t p, int32_t frames, bool framesFirst)
{
    DataReader& r = e.r;
    // The word at p then replaces the count passed in, and the offset table starts at p + 4.
    if (framesFirst)
    {
        frames = r.I32(p);
        p += 4;
    }
    if (!r.Ok()) return false;
    if (frames < 0 || uint32_t(frames) > kMaxFrames) return e.Fail("frame count " + std::to_string(frames));
    if (frames > 0)
    {
        // Three frames take 12 bytes here, which puts the mask count at p + 12.
        if (!r.Image().Contains(p, uint64_t(frames) * 4)) return e.Fail("frame table lies outside the file");
        s.m_entries = new const TexturePageEntry*[size_t(frames)];
        for (int32_t i = 0; i < frames; ++i)
            if (!PageEntryAt(e, r.U32(p + 4 * uint64_t(i)), "page entry of frame " + std::to_string(i), s.m_entries[i]))
                return false;
        p += uint64_t(frames) * 4;
    }
    // Set once the table is filled, so a failed page entry leaves no new count beside a
    // half-filled array.
    s.m_frameCount = frames;
    const int32_t masks = r.I32(p);
    p += 4;
    if (!r.Ok()) return false;
    if (masks >= 1)
    {
        if (uint32_t(masks) > kMaxFrames) return e.Fail("mask count " + std::to_string(masks));
        // Rows are padded to whole bytes at one bit a pixel: a mask 10 wide and 4 high takes 2
        // bytes a row, 8 in all.
        const uint64_t size = uint64_t(s.m_height) * uint64_t((int64_t(s.m_width) + 7) / 8);
        if (!r.Image().Contains(p, size * uint64_t(masks))) return e.Fail("masks lie outside the file");
        s.m_fileMasks = r.Image().Base() + p;
        s.m_fileMaskCount = masks;
        s.m_perFrameMasks = masks == frames;
    }
    return true;
}

bool ReadNineSlice(EntryReader& e, CSprite& s, uint32_t offset)
{
    DataReader& r = e.r;
    // Four edges, the enabled word and five tile modes make ten words, hence 40 bytes. The offset
    // is absolute, not relative to the entry.
    if (!r.Pointer(offset, 40)) return e.Fail("nine-slice block lies outside the file");
    auto* n = new CNineSliceData();
    n->left = r.I32(offset);
    n->top = r.I32(offset + 4);
    n->right = r.I32(offset + 8);
    n->bottom = r.I32(offset + 12);
    n->enabled = r.I32(offset + 16) != 0;
    for (int k = 0; k < 5; ++k)
        n->tileModes[k] = r.I32(offset + 20 + 4 * uint64_t(k));
    s.SetNineSlice(n);
    return true;
}

bool ReadEntry(EntryReader& e, CSprite& s)
{
    DataReader& r = e.r;
    // Covers the words up to and including the one at 56. What follows depends on the form and is
    // checked as it is read.
    if (!r.Image().Contains(e.at, 60)) return e.Fail("entry lies outside the file");
    s.m_width = e.Word(4);
    s.m_height = e.Word(8);
    if (s.m_width < 0 || s.m_height < 0) return e.Fail("negative size");
    s.m_bboxLeft = float(e.Word(12));
    s.m_bboxRight = float(e.Word(16));
    s.m_bboxBottom = float(e.Word(20));
    s.m_bboxTop = float(e.Word(24));
    s.m_transparent = e.Word(28) != 0;
    s.m_smooth = e.Word(32) != 0;
    s.m_preload = e.Word(36) != 0;
    s.m_bboxMode = e.Word(40);
    // 1 selects precise, 2 rotated bounds; with any other value both flags are false.
    const int32_t collision = e.Word(44);
    s.m_precise = collision == 1;
    s.m_rotatedBounds = collision == 2;
    s.m_xOrigin = e.Word(48);
    s.m_yOrigin = e.Word(52);
    const int32_t word56 = e.Word(56);
    // -1 marks the extended form. Any other value is the short form's frame count, so -2 fails in
    // ReadBitmapData; 0 in a layered file means the count is in the next word, at 60.
    if (word56 != -1)
    {
        s.m_kind = SPRITE_KIND_BITMAP;
        if (!ReadBitmapData(e, s, e.at + 60, word56, word56 == 0 && e.layered)) return false;
        s.ComputeCullRadius();
        return r.Ok();
    }
    const int32_t version = e.Word(60);
    s.m_kind = e.Word(64);
    // Start of the part that depends on the kind: byte 68 in a plain extended entry, 76 when
    // layered, 80 from version 2 and 84 from version 3.
    uint64_t data = e.at + 68;
    uint32_t sequence = 0, nineSlice = 0;
    if (e.layered)
    {
        s.m_playbackSpeed = r.F32(e.at + 68);
        s.m_speedType = e.Word(72);
        data = e.at + 76;
        if (version >= 2)
        {
            sequence = r.U32(e.at + 76);
            data = e.at + 80;
        }
        if (version >= 3)
        {
            nineSlice = r.U32(e.at + 80);
            data = e.at + 84;
        }
    }
    // The words past byte 60 had no range test of their own, so the reader's state is checked
    // before the offsets among them are followed.
    if (!r.Ok()) return false;
    if (sequence)
    {
        // The sequence record follows its 4-byte header; the sequence reader reads it in place.
        if (!r.Pointer(sequence, 8)) return e.Fail("frame sequence lies outside the file");
        s.m_sequenceData = r.Image().Base() + sequence + 4;
    }
    if (nineSlice && !ReadNineSlice(e, s, nineSlice)) return false;
    switch (s.m_kind)
    {
    case SPRITE_KIND_BITMAP:
        if (!ReadBitmapData(e, s, data, 0, e.layered)) return false;
        s.ComputeCullRadius();
        break;
    case SPRITE_KIND_VECTOR:
    {
        const int32_t vectorVersion = r.I32(data);
        data += 4;
        std::vector<const TexturePageEntry*> entries;
        if (vectorVersion >= 8)
        {
            const int32_t count = r.I32(data);
            if (count < 0 || uint32_t(count) > kMaxFrames) return e.Fail("vector page-entry count");
            if (!r.Image().Contains(data + 4, uint64_t(count) * 4))
                return e.Fail("vector entries lie outside the file");
            entries.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                if (!PageEntryAt(e, r.U32(data + 4 + 4 * uint64_t(i)), "vector page entry " + std::to_string(i),
                                 entries[size_t(i)]))
                    return false;
            // Steps over the count and its offsets: two entries move data on by 12 bytes.
            data += 4 + uint64_t(count) * 4;
        }
        // Once the reads above have succeeded, data lies within the image, so the size left,
        // Size() - data, cannot wrap below zero.
        if (!r.Ok()) return false;
        s.m_vectorEntries = true;
        std::string why;
        if (!Vector_Load(s, r.Image().Base() + data, r.Image().Size() - data, s.m_xOrigin, s.m_yOrigin, true,
                         std::move(entries), &why))
            return e.Fail("vector payload: " + why);
        break;
    }
    case SPRITE_KIND_SKELETON:
        if (!r.Image().Contains(data, 16)) return e.Fail("skeleton block lies outside the file");
        s.m_frameCount = kSkeletonFrameCount;
        // Visible passes skeletons before it looks at the radius, so 0 does not cull them.
        s.m_cullRadius = 0;
        s.m_skeleton = Skeleton_ReadBlock(r.Image().Base() + data, size_t(r.Image().Size() - data), e.name);
        break;
    default:
        return e.Fail("unknown kind " + std::to_string(s.m_kind));
    }
    return r.Ok();
}

} // namespace

bool Sprite_ReadChunk(const DataImage& image, const DataChunk& chunk, bool layered, DataError& error)
{
    DataReader r = chunk.Reader(image);
    OffsetList list = r.PayloadList();
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    // Must come before the loop, which places records by list number.
    Sprite_SizeTable(int32_t(list.Count()));
    for (uint32_t i = 0; i < list.Count(); ++i)
    {
        const uint32_t offset = list[i];
        // An empty slot still uses up its number, so later sprites keep the indices they have in
        // the file.
        if (!offset) continue;
        auto* sprite = new CSprite();
        const char* name = r.Ok() ? r.Text(r.U32(offset)) : nullptr;
        EntryReader e{r, offset, i, layered, name};
        if (!r.Ok() || !ReadEntry(e, *sprite) || !r.Ok())
        {
            // This sprite is not in the table yet, so it is deleted here; the ones already placed
            // are dealt with by sizing the table to 0.
            delete sprite;
            error = r.Error();
            Sprite_SizeTable(0);
            return false;
        }
        Sprite_PlaceRecord(int32_t(i), sprite, name ? name : "");
    }
    return true;
}
