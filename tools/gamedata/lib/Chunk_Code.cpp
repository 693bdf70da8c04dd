// Code chunk writers: "SCPT", "GLOB", "GMEN", and "CODE", "VARI", "FUNC" with their reference chains.
#include "lib/ChunkWriters.h"

#include <stdexcept>

namespace gamedata::detail
{

namespace
{

// Payload position of a reference's instruction, checked to have its operand word inside the entry's block.
int64_t RefPosition(const CodeLayout& code, const CodeRef& ref, const std::string& what)
{
    if (!code.chunk || ref.code >= code.start.size() || code.start[ref.code] < 0)
        throw std::invalid_argument("gamedata: " + what + " refers to code entry " + std::to_string(ref.code) +
                                    ", which does not exist");
    int64_t pos = code.start[ref.code] + int64_t(ref.byteOffset);
    if (ref.byteOffset % 4 || pos + 8 > code.end[ref.code])
        throw std::invalid_argument("gamedata: " + what + " refers past the instructions of code entry " +
                                    std::to_string(ref.code));
    return pos;
}

// Before loading, each reference's operand holds, in the bits given by mask, the distance in bytes from this
// reference to the next one of the same name (0 for the last); the loader walks the chain by these distances.
void ChainReferences(const CodeLayout& code, const std::vector<int64_t>& positions, uint32_t mask)
{
    for (size_t i = 0; i < positions.size(); ++i)
    {
        int64_t distance = i + 1 < positions.size() ? positions[i + 1] - positions[i] : 0;
        size_t operand = size_t(positions[i]) + 4;
        uint32_t old = code.chunk->ReadU32(operand);
        code.chunk->PatchU32(operand, (old & ~mask) | (uint32_t(distance) & mask));
    }
}

} // namespace

void WriteScripts(DataFileBuilder& out, const std::vector<std::optional<ScriptDesc>>& scripts)
{
    ChunkBuilder& c = out.Chunk(MakeTag("SCPT"));
    std::vector<Label> entries = EntryTable(out, c, scripts);
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        if (!scripts[i]) continue;
        c.Place(entries[i]);
        c.Text(scripts[i]->name);
        c.U32(uint32_t(scripts[i]->codeIndex) | (scripts[i]->constructor ? 0x80000000u : 0));
    }
}

void WriteCodeIndexList(DataFileBuilder& out, Tag tag, const std::vector<int32_t>& codeIndices)
{
    ChunkBuilder& c = out.Chunk(tag);
    c.U32(uint32_t(codeIndices.size()));
    for (int32_t i : codeIndices)
        c.I32(i);
}

CodeLayout WriteCode(DataFileBuilder& out, const std::vector<std::optional<CodeDesc>>& code, uint8_t version)
{
    CodeLayout layout;
    ChunkBuilder& c = out.Chunk(MakeTag("CODE"));
    layout.chunk = &c;
    if (c.Size() != 0) throw std::logic_error("gamedata: CODE was already written");
    layout.base = c.Here();
    layout.start.assign(code.size(), -1);
    layout.end.assign(code.size(), -1);
    std::vector<Label> entries = EntryTable(out, c, code);

    if (version < 15)
    {
        // The instructions follow the name and length words of each entry.
        for (size_t i = 0; i < code.size(); ++i)
        {
            if (!code[i]) continue;
            if (code[i]->sharedBlockOf >= 0) throw std::invalid_argument("gamedata: shared code blocks need format 15");
            c.Place(entries[i]);
            c.Text(code[i]->name);
            c.U32(uint32_t(code[i]->words.size() * 4));
            layout.start[i] = int64_t(c.Size());
            for (uint32_t w : code[i]->words)
                c.U32(w);
            layout.end[i] = int64_t(c.Size());
        }
        return layout;
    }

    // Format 15: the instruction blocks come first; each entry points at its block relative to its own field.
    std::vector<int64_t> block(code.size(), -1), blockEnd(code.size(), -1);
    for (size_t i = 0; i < code.size(); ++i)
    {
        if (!code[i] || code[i]->sharedBlockOf >= 0) continue;
        block[i] = int64_t(c.Size());
        for (uint32_t w : code[i]->words)
            c.U32(w);
        blockEnd[i] = int64_t(c.Size());
    }
    for (size_t i = 0; i < code.size(); ++i)
    {
        if (!code[i]) continue;
        const CodeDesc& e = *code[i];
        size_t owner = i;
        if (e.sharedBlockOf >= 0)
        {
            owner = size_t(e.sharedBlockOf);
            if (owner >= code.size() || !code[owner] || code[owner]->sharedBlockOf >= 0 || !e.words.empty())
                throw std::invalid_argument("gamedata: code entry " + e.name + " shares a block it cannot use");
        }
        int64_t size = blockEnd[owner] - block[owner];
        if (e.startOffset > size || e.startOffset % 4)
            throw std::invalid_argument("gamedata: code entry " + e.name + " starts outside its block");
        c.Place(entries[i]);
        c.Text(e.name);
        c.U32(uint32_t(e.sharedBlockOf >= 0 ? size - e.startOffset : size));
        c.U16(e.locals);
        c.U16(e.arguments);
        c.I32(int32_t(block[owner] - int64_t(c.Size())));
        c.U32(e.startOffset);
        layout.start[i] = block[owner] + e.startOffset;
        layout.end[i] = blockEnd[owner];
    }
    return layout;
}

void WriteVariables(DataFileBuilder& out, const VariablesDesc& v, const CodeLayout& code, uint8_t version)
{
    ChunkBuilder& c = out.Chunk(MakeTag("VARI"));
    if (version >= 15)
    {
        c.I32(v.globalCount);
        c.I32(v.instanceCount);
        c.I32(v.maxLocals);
    }
    const uint32_t mask = version >= 15 ? 0x0FFFFFFF : 0x1FFFFFFF;
    for (const VariableDesc& e : v.entries)
    {
        std::vector<int64_t> positions;
        for (const CodeRef& r : e.refs)
            positions.push_back(RefPosition(code, r, "variable " + e.name));
        ChainReferences(code, positions, mask);
        c.Text(e.name);
        if (version >= 15)
        {
            c.I32(e.kind);
            c.I32(e.id);
        }
        c.U32(uint32_t(positions.size()));
        if (positions.empty())
            c.U32(0);
        else
            c.Offset(code.base, positions[0]);
    }
}

void WriteFunctions(DataFileBuilder& out, const FunctionsDesc& f, const CodeLayout& code, uint8_t version)
{
    ChunkBuilder& c = out.Chunk(MakeTag("FUNC"));
    if (version >= 15) c.U32(uint32_t(f.entries.size()));
    for (const FunctionDesc& e : f.entries)
    {
        std::vector<int64_t> positions;
        for (const CodeRef& r : e.refs)
            positions.push_back(RefPosition(code, r, "function " + e.name));
        ChainReferences(code, positions, 0xFFFFFFFF);
        c.Text(e.name);
        c.U32(uint32_t(positions.size()));
        // Format 15 points at the operand word itself; older formats at the instruction before it.
        if (positions.empty())
            c.U32(0);
        else
            c.Offset(code.base, positions[0] + (version >= 15 ? 4 : 0));
    }
    if (version < 15)
    {
        if (!f.codeLocals.empty()) throw std::invalid_argument("gamedata: code-local names need format 15");
        return;
    }
    c.U32(uint32_t(f.codeLocals.size()));
    for (const CodeLocalsDesc& l : f.codeLocals)
    {
        c.U32(uint32_t(l.locals.size()));
        c.Text(l.codeName);
        for (size_t i = 0; i < l.locals.size(); ++i)
        {
            c.U32(uint32_t(i));
            c.Text(l.locals[i]);
        }
    }
}

} // namespace gamedata::detail
