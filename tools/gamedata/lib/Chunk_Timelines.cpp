// Timeline chunk writer: "TMLN" entries, each a name and its moments with their action lists.
#include "lib/ChunkWriters.h"

namespace gamedata::detail
{

void WriteTimelines(DataFileBuilder& out, const std::vector<std::optional<TimelineDesc>>& timelines)
{
    ChunkBuilder& c = out.Chunk(MakeTag("TMLN"));
    std::vector<Label> entries = EntryTable(out, c, timelines);
    for (size_t i = 0; i < timelines.size(); ++i)
    {
        if (!timelines[i]) continue;
        const TimelineDesc& t = *timelines[i];
        c.Place(entries[i]);
        c.Text(t.name);
        c.U32(uint32_t(t.moments.size()));
        std::vector<Label> lists(t.moments.size());
        for (size_t j = 0; j < t.moments.size(); ++j)
        {
            lists[j] = out.NewLabel();
            c.I32(t.moments[j].time);
            c.Offset(lists[j]);
        }
        for (size_t j = 0; j < t.moments.size(); ++j)
        {
            c.Place(lists[j]);
            WriteActionList(c, t.moments[j].codeIndex);
        }
    }
}

} // namespace gamedata::detail
