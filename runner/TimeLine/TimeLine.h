// Timelines: the timeline table read from "TMLN", the moments of a timeline, and running them on instances.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class DataReader;

// What a moment runs: the code of its event (from the game data), or a script that the timeline built-ins put there.
struct TimeLineEntry
{
    enum class Kind : uint8_t
    {
        None,
        Event,
        Script,
        Builtin,
    };
    Kind kind = Kind::None;
    // Event: code index of the event's code (-1: the event has no code). Script: script index. Builtin: index in the
    // built-in table.
    int32_t index = -1;

    static TimeLineEntry Event(int32_t codeIndex) { return TimeLineEntry{Kind::Event, codeIndex}; }
    static TimeLineEntry Script(int32_t script) { return TimeLineEntry{Kind::Script, script}; }
    static TimeLineEntry Builtin(int32_t builtin) { return TimeLineEntry{Kind::Builtin, builtin}; }
    bool operator==(const TimeLineEntry&) const = default;
};

// A timeline: moments, each a step time with an entry. Entry i belongs to time i; the moment operations keep the
// times ascending, the game data's times are taken as stored.
class CTimeLine
{
  public:
    CTimeLine() = default;
    virtual ~CTimeLine() = default;
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    void Clear();
    // Replaces every moment (times and entries have the same length).
    void SetMoments(std::vector<int32_t> times, std::vector<TimeLineEntry> entries);

    int32_t GetMomentCount() const { return static_cast<int32_t>(m_times.size()); }
    // Time n, 0 when n is out of range.
    int32_t GetMomentTime(int32_t n) const;
    // Entry n, an empty entry when n is out of range.
    TimeLineEntry GetMomentEntry(int32_t n) const;
    // Index of the first moment with exactly this time, else -1.
    int32_t FindMoment(int32_t time) const;
    // First index whose time is >= position; the moment count when there is none.
    int32_t FirstMomentAtOrAfter(double position) const;
    // Last index whose time is <= position; -1 when there is none.
    int32_t LastMomentAtOrBefore(double position) const;
    // Only when no moment has this time: a script moment inserted after the last moment whose time is <= time.
    void AddScriptMoment(int32_t time, int32_t script) { AddMoment(time, TimeLineEntry::Script(script)); }
    // The moment with this time runs the script from now on.
    void SetScriptMoment(int32_t time, int32_t script) { SetMoment(time, TimeLineEntry::Script(script)); }
    // The same for any entry.
    void AddMoment(int32_t time, TimeLineEntry entry);
    void SetMoment(int32_t time, TimeLineEntry entry);
    // The moment with exactly this time loses its entry; later entries and times move down one place together, and
    // the last place keeps the last time with no entry (the count does not change). Nothing without such a moment.
    void ClearMoment(int32_t time);

  private:
    std::vector<int32_t> m_times;
    std::vector<TimeLineEntry> m_entries;
};

// The timeline table: slots by asset index, each with its timeline (or empty) and its name.

// Deletes the table and makes it anew and empty (start of the second pass over the game data file).
void TimeLine_Init();
// Reads "TMLN": a count and that many offsets of timeline records {name, moment count, {time, action list}...};
// offset 0 leaves a slot empty. Every offset and count is checked against the file; on a fault the table is left
// empty and the reader holds the error. The first action record of a moment's action list gives its code index.
bool ReadTimelineChunk(DataReader& chunk);
// Start-up preparation: the current event is set to each moment of each timeline in turn. Always true.
bool TimeLine_Prepare();
// The timeline in the slot; null for an index outside the table or an empty slot.
CTimeLine* TimeLine_Get(int32_t index);
bool TimeLine_Exists(int32_t index);
// The slot's name (null when its timeline has none); "<undefined>" for an index outside the table or an empty slot.
const char* TimeLine_GetName(int32_t index);
// Number of slots, empty ones included.
int32_t TimeLine_Count();
// First slot holding a timeline with exactly this name (case-sensitive); -1 when none.
int32_t TimeLine_Find(const char* name);
// Appends an empty timeline named "__newtimeline<n>" and returns its index n.
int32_t TimeLine_Add();
// Deletes a timeline; later slots and names move down one place and the last slot is left empty (the count does not
// change). False for a bad index or an empty slot.
bool TimeLine_Delete(int32_t index);
// Deletes the table (teardown).
void TimeLine_Free();

// Timeline state of an instance (created with its path and timeline record on first use).
struct TimeLineInstanceState
{
    int32_t index = -1; // -1: none
    float previous = 0;
    float position = 0;
    float speed = 1;
};
// Instance flags of the timeline.
inline constexpr uint32_t TIMELINE_FLAG_RUNNING = 0x800;
inline constexpr uint32_t TIMELINE_FLAG_LOOPS = 0x1000;

// Runs moment n of a timeline on (self, other) with the current event set to (timeline, its index, the moment's
// time) and put back afterwards: a script entry runs the script without arguments, an event entry runs its code
// with argument_relative off, reporting errors. Nothing while a room change is pending, for a missing timeline or an
// empty entry.
void TimeLine_ExecuteMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);
// One instance's timeline step: the moments its position passes, then the position moves on by the speed (unless a
// moment moved it) and loops. Forwards the moments in [p, p + s) run in ascending order, backwards those in
// (p + s, p] in descending order; at speed 0 those in [previous, p).
void TimeLine_StepInstance(CInstance* instance, TimeLineInstanceState& state);
// The update's timeline phase over the room's active instances.
void Run_PerformTimelines();
