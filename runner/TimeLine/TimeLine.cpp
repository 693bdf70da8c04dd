// Timelines: moment operations of a timeline, the timeline table and the "TMLN" chunk reader.
#include "TimeLine/TimeLine.h"

#include "DataFile/DataImage.h"
#include "VM/VM_EventContext.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace
{

// A slot of the table. Names read from the game data point into the loaded image and are never freed here; names
// made at run time are owned by the slot.
struct TimeLineSlot
{
    // Null marks an empty slot. The timeline is held by pointer, so its address stays the same
    // when the table grows or slots shift.
    std::unique_ptr<CTimeLine> timeline;
    const char* imageName = nullptr;
    std::string ownedName;
    bool ownsName = false;

    // A run-time name lives inside the slot, so the pointer returned for it must not be kept
    // across an add or delete that may move slots.
    const char* Name() const { return ownsName ? ownedName.c_str() : imageName; }
};

std::vector<TimeLineSlot> g_slots;

constexpr uint32_t kActionCodeWord = 8; // the code index is the ninth word of an action record

} // namespace

void CTimeLine::Clear()
{
    m_times.clear();
    m_entries.clear();
}

// Times are taken in the order given, without sorting. Missing entries become empty ones and
// surplus entries are dropped.
void CTimeLine::SetMoments(std::vector<int32_t> times, std::vector<TimeLineEntry> entries)
{
    // Has to come before the times are moved away, since it needs their count.
    entries.resize(times.size());
    m_times = std::move(times);
    m_entries = std::move(entries);
}

int32_t CTimeLine::GetMomentTime(int32_t n) const
{
    return n >= 0 && n < GetMomentCount() ? m_times[size_t(n)] : 0;
}

TimeLineEntry CTimeLine::GetMomentEntry(int32_t n) const
{
    return n >= 0 && n < GetMomentCount() ? m_entries[size_t(n)] : TimeLineEntry{};
}

int32_t CTimeLine::FindMoment(int32_t time) const
{
    for (size_t i = 0; i < m_times.size(); ++i)
        if (m_times[i] == time) return int32_t(i);
    return -1;
}

// Scans from the front because stored times need not be ascending. Comparing as double keeps
// fractional positions exact: with times 2 and 3, position 2.5 gives index 1.
int32_t CTimeLine::FirstMomentAtOrAfter(double position) const
{
    for (size_t i = 0; i < m_times.size(); ++i)
        if (double(m_times[i]) >= position) return int32_t(i);
    return GetMomentCount();
}

int32_t CTimeLine::LastMomentAtOrBefore(double position) const
{
    for (size_t i = m_times.size(); i-- > 0;)
        if (double(m_times[i]) <= position) return int32_t(i);
    return -1;
}

// With times 0, 10 and 20, adding 15 finds index 1 and inserts at 2. A time earlier than all
// others finds -1 and so goes in at 0. Both vectors take the same index, which keeps them paired.
void CTimeLine::AddMoment(int32_t time, TimeLineEntry entry)
{
    if (FindMoment(time) >= 0) return;
    int32_t at = LastMomentAtOrBefore(time) + 1;
    m_times.insert(m_times.begin() + at, time);
    m_entries.insert(m_entries.begin() + at, entry);
}

void CTimeLine::SetMoment(int32_t time, TimeLineEntry entry)
{
    int32_t i = FindMoment(time);
    if (i >= 0) m_entries[size_t(i)] = entry;
}

// Clearing 10 from times 10, 20, 30 leaves 20, 30, 30, the last with an empty entry. FindMoment
// still returns the first 30, which has the real entry.
void CTimeLine::ClearMoment(int32_t time)
{
    int32_t i = FindMoment(time);
    if (i < 0) return;
    size_t n = m_times.size();
    for (size_t k = size_t(i); k + 1 < n; ++k)
    {
        m_entries[k] = m_entries[k + 1];
        m_times[k] = m_times[k + 1];
    }
    m_entries[n - 1] = TimeLineEntry{};
}

void TimeLine_Init()
{
    g_slots.clear();
}

// Slots are built in a local table that replaces the global one only after the whole chunk has
// been read without error, so a fault halfway never exposes a partly filled table.
bool ReadTimelineChunk(DataReader& chunk)
{
    g_slots.clear();
    OffsetList table = chunk.PayloadList();
    std::vector<TimeLineSlot> slots(table.Count());
    for (uint32_t i = 0; i < table.Count() && chunk.Ok(); ++i)
    {
        uint32_t record = table[i];
        // The skipped slot still takes up its index, so later timelines keep their asset numbers.
        if (record == 0) continue;
        DataCursor c = chunk.Cursor(record);
        const char* name = c.Text();
        int32_t count = c.I32();
        if (!chunk.Ok()) break;
        // Each moment takes 8 bytes of the record: a count that cannot fit is refused before anything is sized by it.
        if (count < 0 || uint64_t(count) * 8 > c.Remaining())
        {
            chunk.Fail("timeline " + std::to_string(i) + ": moment count " + std::to_string(count) +
                       " does not fit in the file");
            break;
        }
        std::vector<int32_t> times(static_cast<size_t>(count));
        std::vector<TimeLineEntry> entries(static_cast<size_t>(count));
        for (int32_t j = 0; j < count; ++j)
        {
            times[size_t(j)] = c.I32();
            uint32_t list = c.U32();
            int32_t code = -1;
            // An empty action list, or one without a first record, gives an event with no code.
            if (list != 0 && chunk.U32(list) > 0)
            {
                // The list starts with its count, followed by record offsets. For a list at 400
                // the first offset is read at 404; if that is 1000, the code index is read at
                // 1032.
                uint32_t action = chunk.U32(uint64_t(list) + 4);
                if (action != 0) code = chunk.I32(uint64_t(action) + 4 * kActionCodeWord);
            }
            entries[size_t(j)] = TimeLineEntry::Event(code);
        }
        auto timeline = std::make_unique<CTimeLine>();
        timeline->SetMoments(std::move(times), std::move(entries));
        slots[i].timeline = std::move(timeline);
        // The text is not copied, so the image must stay loaded while this slot is in use.
        slots[i].imageName = name;
    }
    if (!chunk.Ok()) return false;
    g_slots = std::move(slots);
    return true;
}

bool TimeLine_Prepare()
{
    for (size_t i = 0; i < g_slots.size(); ++i)
    {
        CTimeLine* t = g_slots[i].timeline.get();
        if (!t) continue;
        for (int32_t m = 0; m < t->GetMomentCount(); ++m)
        {
            // The moment's preparation does nothing and succeeds; the context is what an error here would name.
            RunEventScope scope(EVENT_TYPE_TIMELINE, t->GetMomentTime(m), int32_t(i));
        }
    }
    return true;
}

// The table keeps ownership: the pointer dies when the timeline is deleted or the table is cleared
// or read again.
CTimeLine* TimeLine_Get(int32_t index)
{
    return index >= 0 && size_t(index) < g_slots.size() ? g_slots[size_t(index)].timeline.get() : nullptr;
}

bool TimeLine_Exists(int32_t index)
{
    return TimeLine_Get(index) != nullptr;
}

const char* TimeLine_GetName(int32_t index)
{
    if (!TimeLine_Exists(index)) return "<undefined>";
    return g_slots[size_t(index)].Name();
}

int32_t TimeLine_Count()
{
    return int32_t(g_slots.size());
}

int32_t TimeLine_Find(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_slots.size(); ++i)
    {
        const char* n = g_slots[i].Name();
        // Both checks are needed: an emptied slot must not match, and a stored timeline may have a
        // null name.
        if (g_slots[i].timeline && n && std::strcmp(n, name) == 0) return int32_t(i);
    }
    return -1;
}

// The index and the number in the name are both the slot count before the append: with five slots
// the new one is "__newtimeline5" at index 5. Deleting keeps the count, so a number is not given
// twice until the table is cleared.
int32_t TimeLine_Add()
{
    int32_t n = int32_t(g_slots.size());
    TimeLineSlot slot;
    char name[32];
    std::snprintf(name, sizeof name, "__newtimeline%d", n);
    slot.ownedName = name;
    slot.ownsName = true;
    slot.timeline = std::make_unique<CTimeLine>();
    g_slots.push_back(std::move(slot));
    return n;
}

// Deleting slot 1 of A, B, C leaves A, C and an empty slot. An index held elsewhere for a later
// timeline then names a different slot.
bool TimeLine_Delete(int32_t index)
{
    if (!TimeLine_Exists(index)) return false;
    g_slots.erase(g_slots.begin() + index);
    g_slots.emplace_back();
    return true;
}

void TimeLine_Free()
{
    g_slots.clear();
    // Clearing alone keeps the vector's capacity; this asks for that memory to be released too.
    g_slots.shrink_to_fit();
}
