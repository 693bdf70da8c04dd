// Path chunk writer: "PATH" entries with their points.
#include "lib/ChunkWriters.h"

namespace gamedata::detail
{

void WritePaths(DataFileBuilder& out, const std::vector<std::optional<PathDesc>>& paths)
{
    ChunkBuilder& c = out.Chunk(MakeTag("PATH"));
    std::vector<Label> entries = EntryTable(out, c, paths);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (!paths[i]) continue;
        const PathDesc& p = *paths[i];
        c.Place(entries[i]);
        c.Text(p.name);
        c.I32(p.kind);
        c.Bool32(p.closed);
        c.I32(p.precision);
        c.U32(uint32_t(p.points.size()));
        for (const PathPointDesc& pt : p.points)
        {
            c.F32(pt.x);
            c.F32(pt.y);
            c.F32(pt.speed);
        }
    }
}

} // namespace gamedata::detail
