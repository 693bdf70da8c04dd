// Data file builder: chunk payloads, the string table, and the layout pass that orders chunks and patches offsets.
#include "lib/DataFileBuilder.h"

#include <cstring>
#include <stdexcept>

namespace gamedata
{

std::string TagName(Tag tag)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[i] = char((tag >> (8 * i)) & 0xFF);
    return s;
}

void ChunkBuilder::Raw(const void* data, size_t size)
{
    auto p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void ChunkBuilder::Align(size_t alignment)
{
    while (m_bytes.size() % alignment)
        m_bytes.push_back(0);
}

void ChunkBuilder::Text(std::string_view text)
{
    m_fixups.push_back({m_bytes.size(), true, m_owner->TextId(text), 0});
    U32(0);
}

void ChunkBuilder::OptionalText(const std::optional<std::string>& text)
{
    if (text)
        Text(std::string_view(*text));
    else
        U32(0);
}

void ChunkBuilder::Offset(Label label, int64_t addend)
{
    if (label.Valid())
    {
        if (label.id >= m_owner->m_labels.size()) throw std::logic_error("gamedata: label from another builder");
        m_fixups.push_back({m_bytes.size(), false, label.id, addend});
    }
    U32(0);
}

void ChunkBuilder::Place(Label label)
{
    if (!label.Valid() || label.id >= m_owner->m_labels.size())
        throw std::logic_error("gamedata: placing a label this builder did not make");
    auto& p = m_owner->m_labels[label.id];
    if (p.chunk >= 0) throw std::logic_error("gamedata: label placed twice");
    for (size_t i = 0; i < m_owner->m_chunks.size(); ++i)
        if (m_owner->m_chunks[i].get() == this) p.chunk = int(i);
    p.at = m_bytes.size();
}

Label ChunkBuilder::Here()
{
    Label l = m_owner->NewLabel();
    Place(l);
    return l;
}

Label ChunkBuilder::NewLabel()
{
    return m_owner->NewLabel();
}

size_t ChunkBuilder::ReserveU32()
{
    size_t at = m_bytes.size();
    U32(0);
    return at;
}

void ChunkBuilder::PatchU32(size_t at, uint32_t value)
{
    if (at + 4 > m_bytes.size()) throw std::out_of_range("gamedata: patch outside the chunk");
    std::memcpy(m_bytes.data() + at, &value, 4);
}

uint32_t ChunkBuilder::ReadU32(size_t at) const
{
    if (at + 4 > m_bytes.size()) throw std::out_of_range("gamedata: read outside the chunk");
    uint32_t v;
    std::memcpy(&v, m_bytes.data() + at, 4);
    return v;
}

void ChunkBuilder::OffsetTable(const std::vector<Label>& entries)
{
    U32(uint32_t(entries.size()));
    for (Label l : entries)
        Offset(l);
}

const std::vector<Tag>& DataFileBuilder::KnownOrder()
{
    // The header comes first: the readers of VARI, EXTN and the code need its format version. TPAG precedes TXTR,
    // which rewrites the texture references of the page entries. STRG and the bulky blobs go last.
    static const std::vector<Tag> order = {
        MakeTag("GEN8"), MakeTag("GEN7"), MakeTag("GENL"), MakeTag("OPTN"), MakeTag("LANG"), MakeTag("EXTN"),
        MakeTag("SOND"), MakeTag("AGRP"), MakeTag("SPRT"), MakeTag("BGND"), MakeTag("PATH"), MakeTag("SCPT"),
        MakeTag("GLOB"), MakeTag("GMEN"), MakeTag("SHDR"), MakeTag("FONT"), MakeTag("TMLN"), MakeTag("OBJT"),
        MakeTag("FEDS"), MakeTag("ACRV"), MakeTag("SEQN"), MakeTag("TAGS"), MakeTag("ROOM"), MakeTag("DAFL"),
        MakeTag("EMBI"), MakeTag("TPAG"), MakeTag("TGIN"), MakeTag("CODE"), MakeTag("VARI"), MakeTag("FUNC"),
        MakeTag("FEAT"), MakeTag("STRG"), MakeTag("TXTR"), MakeTag("AUDO"),
    };
    return order;
}

ChunkBuilder& DataFileBuilder::Chunk(Tag tag)
{
    if (m_built) throw std::logic_error("gamedata: builder already built");
    if (tag == MakeTag("STRG")) throw std::logic_error("gamedata: the string table is written by the builder");
    for (auto& c : m_chunks)
        if (c->m_tag == tag) return *c;
    m_chunks.push_back(std::unique_ptr<ChunkBuilder>(new ChunkBuilder(this, tag)));
    return *m_chunks.back();
}

bool DataFileBuilder::HasChunk(Tag tag) const
{
    for (auto& c : m_chunks)
        if (c->m_tag == tag) return true;
    return false;
}

Label DataFileBuilder::NewLabel()
{
    m_labels.push_back({});
    return Label{uint32_t(m_labels.size() - 1)};
}

uint32_t DataFileBuilder::InternText(std::string_view text)
{
    return TextId(text);
}

uint32_t DataFileBuilder::TextId(std::string_view text)
{
    auto it = m_textIds.find(std::string(text));
    if (it != m_textIds.end()) return it->second;
    uint32_t id = uint32_t(m_texts.size());
    m_texts.emplace_back(text);
    m_textIds.emplace(std::string(text), id);
    return id;
}

std::vector<uint8_t> DataFileBuilder::Build()
{
    if (m_built) throw std::logic_error("gamedata: builder already built");

    // The string table: a count, offsets of the length words, then each text (length, characters, NUL) on a 4-byte
    // boundary. A text is referred to everywhere else by its first character, 4 bytes after its length word.
    std::vector<Label> textLabels;
    if (!m_texts.empty())
    {
        auto strg = std::unique_ptr<ChunkBuilder>(new ChunkBuilder(this, MakeTag("STRG")));
        m_chunks.push_back(std::move(strg));
        ChunkBuilder& s = *m_chunks.back();
        for (size_t i = 0; i < m_texts.size(); ++i)
            textLabels.push_back(NewLabel());
        s.OffsetTable(textLabels);
        for (size_t i = 0; i < m_texts.size(); ++i)
        {
            s.Place(textLabels[i]);
            s.U32(uint32_t(m_texts[i].size()));
            s.Raw(m_texts[i].data(), m_texts[i].size());
            s.U8(0);
            s.Align(4);
        }
    }
    m_built = true;

    std::vector<size_t> order;
    std::vector<bool> taken(m_chunks.size(), false);
    for (Tag t : KnownOrder())
        for (size_t i = 0; i < m_chunks.size(); ++i)
            if (!taken[i] && m_chunks[i]->m_tag == t) order.push_back(i), taken[i] = true;
    for (size_t i = 0; i < m_chunks.size(); ++i)
        if (!taken[i]) order.push_back(i);

    m_chunkOffsets.assign(m_chunks.size(), 0);
    uint64_t pos = 8;
    for (size_t i : order)
    {
        m_chunks[i]->Align(4);
        m_chunkOffsets[i] = pos;
        pos += 8 + m_chunks[i]->Size();
    }
    if (pos > UINT32_MAX) throw std::length_error("gamedata: the file would pass 4 GiB");

    m_textOffsets.clear();
    for (Label l : textLabels)
        m_textOffsets.push_back(OffsetOf(l) + 4);

    for (auto& c : m_chunks)
        for (const ChunkBuilder::Fixup& f : c->m_fixups)
        {
            int64_t value = f.isText ? int64_t(m_textOffsets[f.id]) : int64_t(OffsetOf(Label{f.id})) + f.addend;
            if (value <= 0 || value > int64_t(UINT32_MAX))
                throw std::range_error("gamedata: an offset in chunk " + TagName(c->m_tag) + " falls outside the file");
            c->PatchU32(f.at, uint32_t(value));
        }

    std::vector<uint8_t> out;
    out.reserve(size_t(pos));
    auto put32 = [&out](uint32_t v)
    {
        auto p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + 4);
    };
    put32(MakeTag("FORM"));
    put32(uint32_t(pos - 8));
    for (size_t i : order)
    {
        put32(m_chunks[i]->m_tag);
        put32(uint32_t(m_chunks[i]->Size()));
        out.insert(out.end(), m_chunks[i]->m_bytes.begin(), m_chunks[i]->m_bytes.end());
    }
    return out;
}

uint32_t DataFileBuilder::OffsetOf(Label label) const
{
    if (!m_built) throw std::logic_error("gamedata: offsets are known after Build");
    if (!label.Valid() || label.id >= m_labels.size()) return 0;
    const Placement& p = m_labels[label.id];
    if (p.chunk < 0) throw std::logic_error("gamedata: an offset refers to a label that was never placed");
    return uint32_t(m_chunkOffsets[size_t(p.chunk)] + 8 + p.at);
}

uint32_t DataFileBuilder::TextOffset(std::string_view text) const
{
    if (!m_built) throw std::logic_error("gamedata: offsets are known after Build");
    auto it = m_textIds.find(std::string(text));
    return it == m_textIds.end() ? 0 : m_textOffsets[it->second];
}

uint32_t DataFileBuilder::ChunkOffset(Tag tag) const
{
    if (!m_built) throw std::logic_error("gamedata: offsets are known after Build");
    for (size_t i = 0; i < m_chunks.size(); ++i)
        if (m_chunks[i]->m_tag == tag) return uint32_t(m_chunkOffsets[i]);
    return 0;
}

} // namespace gamedata
