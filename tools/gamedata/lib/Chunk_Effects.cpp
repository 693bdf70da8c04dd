// Filter and effect info writer: "FEDS" entries of a name and the info's JSON text.
#include "lib/ChunkWriters.h"

namespace gamedata::detail
{

void WriteFilterEffects(DataFileBuilder& out, const std::vector<FilterEffectDesc>& effects)
{
    ChunkBuilder& c = out.Chunk(MakeTag("FEDS"));
    c.U32(1); // a version word the runner does not read
    std::vector<Label> entries;
    for (size_t i = 0; i < effects.size(); ++i)
        entries.push_back(out.NewLabel());
    c.OffsetTable(entries);
    for (size_t i = 0; i < effects.size(); ++i)
    {
        c.Place(entries[i]);
        c.Text(effects[i].name);
        c.Text(effects[i].info);
    }
}

} // namespace gamedata::detail
