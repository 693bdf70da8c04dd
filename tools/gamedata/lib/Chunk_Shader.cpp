// Shader chunk writer: "SHDR" entries with their GLSL texts and attribute names.
#include "lib/ChunkWriters.h"

namespace gamedata::detail
{

void WriteShaders(DataFileBuilder& out, const std::vector<std::optional<ShaderDesc>>& shaders)
{
    ChunkBuilder& c = out.Chunk(MakeTag("SHDR"));
    std::vector<Label> entries = EntryTable(out, c, shaders);
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        if (!shaders[i]) continue;
        const ShaderDesc& s = *shaders[i];
        c.Place(entries[i]);
        c.Text(s.name);
        c.U32(uint32_t(s.type) & 0x7FFFFFFFu);
        if (s.vertex)
            c.Text(*s.vertex);
        else
            c.U32(0);
        if (s.fragment)
            c.Text(*s.fragment);
        else
            c.U32(0);
        for (int w = 4; w <= 9; ++w)
            c.U32(0); // other shading languages' texts and the compiled blocks: none
        c.U32(uint32_t(s.attributes.size()));
        for (const std::string& a : s.attributes)
            c.Text(a);
    }
}

} // namespace gamedata::detail
