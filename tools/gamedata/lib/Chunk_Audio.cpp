// Audio chunk writers: "SOND" entries, "AUDO" sound files, "AGRP" group names,
// and the audio group files.
#include "lib/ChunkWriters.h"

#include "lib/AudioAssets.h"

#include <cstring>

namespace gamedata
{
namespace detail
{

// The offset table comes first, then a record for each filled slot. Empty slots keep their place
// in the table, so a sound's index stays its position in `sounds`.
void WriteSounds(DataFileBuilder& out, const std::vector<std::optional<SoundDesc>>& sounds)
{
    ChunkBuilder& c = out.Chunk(MakeTag("SOND"));
    std::vector<Label> entries = EntryTable(out, c, sounds);
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        if (!sounds[i]) continue;
        const SoundDesc& s = *sounds[i];
        // The fields below have no tags and are known by position alone, so their order and widths
        // must not change.
        c.Place(entries[i]);
        c.Text(s.name);
        c.I32(s.kind);
        c.U32(s.word8);
        c.Text(s.fileName);
        c.U32(0);
        c.F32(s.volume);
        c.F32(s.pitch);
        c.I32(s.group);
        c.I32(s.audioIndex);
    }
}

void WriteAudio(DataFileBuilder& out, const std::vector<std::optional<std::vector<uint8_t>>>& audio)
{
    ChunkBuilder& c = out.Chunk(MakeTag("AUDO"));
    std::vector<Label> entries = EntryTable(out, c, audio);
    for (size_t i = 0; i < audio.size(); ++i)
    {
        if (!audio[i]) continue;
        // Aligning before the label is placed makes the offset point at the size word, not at
        // padding.
        c.Align(4);
        c.Place(entries[i]);
        c.U32(uint32_t(audio[i]->size()));
        c.Raw(audio[i]->data(), audio[i]->size());
    }
}

void WriteAudioGroups(DataFileBuilder& out, const std::vector<std::string>& names)
{
    ChunkBuilder& c = out.Chunk(MakeTag("AGRP"));
    // Names have no empty slots, so each entry gets a label directly, without EntryTable.
    std::vector<Label> entries(names.size());
    for (Label& l : entries)
        l = out.NewLabel();
    c.OffsetTable(entries);
    for (size_t i = 0; i < names.size(); ++i)
    {
        c.Place(entries[i]);
        c.Text(names[i]);
    }
}

} // namespace detail

// Sizes and offsets are first written as zero and patched once known. Words are copied in the
// host's byte order.
std::vector<uint8_t> BuildAudioGroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& entries)
{
    std::vector<uint8_t> f;
    auto u32 = [&f](uint32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        f.insert(f.end(), b, b + 4);
    };
    auto patch = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f.insert(f.end(), {'F', 'O', 'R', 'M'});
    u32(0);
    f.insert(f.end(), {'A', 'U', 'D', 'O'});
    u32(0);
    u32(uint32_t(entries.size()));
    // The table starts at byte 20, after two tags, two sizes and the count.
    const size_t table = f.size();
    for (size_t i = 0; i < entries.size(); ++i)
        u32(0);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // An empty slot keeps offset 0 in the table.
        if (!entries[i]) continue;
        while (f.size() % 4)
            f.push_back(0);
        // With two entries, the first of 5 bytes, the table ends at 28, the first entry starts
        // there and ends at 37, and padding puts the second at 40.
        patch(table + 4 * i, uint32_t(f.size()));
        u32(uint32_t(entries[i]->size()));
        f.insert(f.end(), entries[i]->begin(), entries[i]->end());
    }
    while (f.size() % 4)
        f.push_back(0);
    // Each size leaves out its own tag and size field and what precedes them; with no entries, the
    // 20-byte file holds 12 and 4.
    patch(4, uint32_t(f.size() - 8));
    patch(12, uint32_t(f.size() - 16));
    return f;
}

} // namespace gamedata
