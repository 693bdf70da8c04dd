// Data file builder: chunks of little-endian bytes, one shared string table, labels, and the layout that patches
// offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gamedata
{

// A chunk tag: four letters compared as one little-endian word ("GEN8" is 0x384E4547).
using Tag = uint32_t;
constexpr Tag MakeTag(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) | uint32_t(uint8_t(letters[1])) << 8 | uint32_t(uint8_t(letters[2])) << 16 |
           uint32_t(uint8_t(letters[3])) << 24;
}
std::string TagName(Tag tag);

// A position in the finished file. It is placed in one chunk; every offset written to it is patched after layout.
struct Label
{
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t id = kNone;
    bool Valid() const { return id != kNone; }
};

class DataFileBuilder;

// The payload of one chunk. Offsets to texts and labels are written as placeholders and patched by Build().
class ChunkBuilder
{
  public:
    Tag GetTag() const { return m_tag; }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void I64(int64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void Bool32(bool v) { U32(v ? 1 : 0); }
    void Raw(const void* data, size_t size);
    void Zeros(size_t count) { m_bytes.resize(m_bytes.size() + count, 0); }
    // Pads with zeros to a multiple of alignment.
    void Align(size_t alignment = 4);

    // The file offset of the first character of the text (stored once in the string table, with its length before it).
    void Text(std::string_view text);
    // As Text, or 0 ("none") when there is no text.
    void OptionalText(const std::optional<std::string>& text);
    // The file offset of the label plus addend, or 0 for an invalid label.
    void Offset(Label label, int64_t addend = 0);
    // The label marks the current end of this chunk.
    void Place(Label label);
    // A new label at the current end of this chunk.
    Label Here();
    // A new label, to place later in this or any chunk of the same file.
    Label NewLabel();
    // A word to fill in later with PatchU32.
    size_t ReserveU32();
    void PatchU32(size_t at, uint32_t value);
    uint32_t ReadU32(size_t at) const;
    // A counted table of offsets: the count, then one offset per label; place each label at its entry later. An invalid
    // label writes 0 (an empty slot).
    void OffsetTable(const std::vector<Label>& entries);

  private:
    friend class DataFileBuilder;
    ChunkBuilder(DataFileBuilder* owner, Tag tag) : m_owner(owner), m_tag(tag) {}

    struct Fixup
    {
        size_t at;
        bool isText;
        uint32_t id;
        int64_t addend;
    };
    DataFileBuilder* m_owner;
    Tag m_tag;
    std::vector<uint8_t> m_bytes;
    std::vector<Fixup> m_fixups;
};

// The whole file: "FORM", its length, then the chunks. Build() orders the chunks the way the readers need them (the
// header first, so the format version is known before VARI and EXTN; TPAG before TXTR), then other tags in the order
// they were first asked for; it appends "STRG" with every text, pads every payload to 4 bytes and patches the offsets.
// A builder builds once.
class DataFileBuilder
{
  public:
    DataFileBuilder() = default;
    DataFileBuilder(const DataFileBuilder&) = delete;
    DataFileBuilder& operator=(const DataFileBuilder&) = delete;

    // The chunk with this tag, created on first use ("STRG" is the builder's own and cannot be asked for).
    ChunkBuilder& Chunk(Tag tag);
    bool HasChunk(Tag tag) const;
    Label NewLabel();
    // Interns a text in the string table; the same text is stored once. Returns its index in the table.
    uint32_t InternText(std::string_view text);

    std::vector<uint8_t> Build();
    bool Built() const { return m_built; }

    // After Build: file offsets of a label, of a text's first character, and of a chunk's tag word (0 when absent).
    uint32_t OffsetOf(Label label) const;
    uint32_t TextOffset(std::string_view text) const;
    uint32_t ChunkOffset(Tag tag) const;

    // The order Build() gives the known tags; exposed for tests and for later chunk writers.
    static const std::vector<Tag>& KnownOrder();

  private:
    friend class ChunkBuilder;
    uint32_t TextId(std::string_view text);

    struct Placement
    {
        int chunk = -1;
        size_t at = 0;
    };
    std::vector<std::unique_ptr<ChunkBuilder>> m_chunks; // in order of first use
    std::vector<Placement> m_labels;
    std::vector<std::string> m_texts;
    std::unordered_map<std::string, uint32_t> m_textIds;
    std::vector<uint32_t> m_textOffsets;
    std::vector<uint64_t> m_chunkOffsets;
    bool m_built = false;
};

} // namespace gamedata
