// Timelines: moment editing, the timeline table, reading "TMLN", and stepping instances forwards and backwards.
#include "TimeSourceTestSupport.h"

#include "Instance/Instance.h"
#include "DataFile/DataFile.h"
#include "Room/Room_Main.h"
#include "Run/Run_Error.h"
#include "Run/Run_Window.h"
#include "TimeLine/TimeLine.h"
#include "VM/VM_CodeObject.h"
#include "lib/GameDataWriter.h"
#include "support/TestScripts.h"

#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace
{

using Entry = TimeLineEntry;

// Copies the times through the public getters, including any slots that ClearMoment has left at
// the end.
std::vector<int32_t> Times(const CTimeLine& t)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < t.GetMomentCount(); ++i)
        out.push_back(t.GetMomentTime(i));
    return out;
}

std::vector<Entry> Entries(const CTimeLine& t)
{
    std::vector<Entry> out;
    for (int32_t i = 0; i < t.GetMomentCount(); ++i)
        out.push_back(t.GetMomentEntry(i));
    return out;
}

TEST(TimeLineMoments, SearchesByTime)
{
    CTimeLine t;
    t.SetMoments({0, 10, 20}, {Entry::Event(1), Entry::Event(2), Entry::Event(3)});
    EXPECT_EQ(t.FindMoment(10), 1);
    EXPECT_EQ(t.FindMoment(11), -1);
    struct Case
    {
        double position;
        int32_t atOrAfter, atOrBefore;
    };
    // A result of 3, the moment count, means that nothing lies at or after the position; -1 means
    // that nothing lies at or before it. Position 0.5 falls between the moments at 0 and 10, so
    // the answers are indices 1 and 0.
    for (Case c : {Case{-1, 0, -1}, Case{0, 0, 0}, Case{0.5, 1, 0}, Case{10, 1, 1}, Case{19.9, 2, 1}, Case{20, 2, 2},
                   Case{25, 3, 2}})
    {
        EXPECT_EQ(t.FirstMomentAtOrAfter(c.position), c.atOrAfter) << c.position;
        EXPECT_EQ(t.LastMomentAtOrBefore(c.position), c.atOrBefore) << c.position;
    }
    CTimeLine empty;
    EXPECT_EQ(empty.FirstMomentAtOrAfter(0), 0);
    EXPECT_EQ(empty.LastMomentAtOrBefore(100), -1);
    // An index outside the list gives time 0 or a default entry. Time 0 can also be a real moment,
    // so callers have to check the index against the count.
    EXPECT_EQ(t.GetMomentTime(7), 0);
    EXPECT_EQ(t.GetMomentEntry(-1), Entry{});
}

TEST(TimeLineMoments, AddingAScriptInsertsInTimeOrderOrReplacesTheMomentOfThatTime)
{
    CTimeLine t;
    t.SetMoments({0, 10, 20}, {Entry::Event(1), Entry::Event(2), Entry::Event(3)});
    t.AddScriptMoment(15, 7);
    t.AddScriptMoment(-5, 8);
    t.AddScriptMoment(10, 9); // a moment has that time: nothing
    EXPECT_EQ(Times(t), (std::vector<int32_t>{-5, 0, 10, 15, 20}));
    EXPECT_EQ(Entries(t), (std::vector<Entry>{Entry::Script(8), Entry::Event(1), Entry::Event(2), Entry::Script(7),
                                              Entry::Event(3)}));
    // Unlike AddScriptMoment, this replaces the entry of a moment that already has the time. Time
    // 10 is at index 2 by now because -5 was inserted in front.
    t.SetScriptMoment(10, 9);
    EXPECT_EQ(t.GetMomentEntry(2), Entry::Script(9));
}

TEST(TimeLineMoments, ClearingAMomentShiftsTheLaterOnesAndKeepsTheCount)
{
    CTimeLine t;
    t.SetMoments({0, 10, 20}, {Entry::Event(1), Entry::Event(2), Entry::Event(3)});
    t.ClearMoment(10);
    // The moment at 20 moves down to index 1. The last slot keeps its old time of 20 but gets an
    // empty entry, so the times alone do not show that it is free.
    EXPECT_EQ(Times(t), (std::vector<int32_t>{0, 20, 20}));
    EXPECT_EQ(Entries(t), (std::vector<Entry>{Entry::Event(1), Entry::Event(3), Entry{}}));
    t.ClearMoment(99);
    EXPECT_EQ(t.GetMomentCount(), 3);
}

class TimeLineTableTest : public ::testing::Test
{
  protected:
    void SetUp() override { TimeLine_Init(); }
    void TearDown() override { TimeLine_Free(); }

    // Builds a data file with the timelines and reads its "TMLN" chunk.
    bool Load(std::vector<std::optional<gamedata::TimelineDesc>> timelines,
              void (*patch)(std::vector<uint8_t>&, uint64_t payload) = nullptr)
    {
        gamedata::GameDataWriter w;
        w.timelines = std::move(timelines);
        m_file = w.Build();
        // The image has to refer to the bytes of m_file and not copy them: the patch is written
        // after the container has been read and must still reach the chunk reader.
        DataImage image(m_file.data(), m_file.size());
        DataContainer container;
        DataError error;
        EXPECT_TRUE(DataFile_ReadContainer(image, container, error)) << error.Text();
        const DataChunk* chunk = container.Find(DataTag("TMLN"));
        EXPECT_NE(chunk, nullptr);
        if (!chunk) return false;
        // Patching comes after the container is read, so the damage is met by ReadTimelineChunk
        // and not by the container parser.
        if (patch) patch(m_file, chunk->Payload());
        DataReader reader = chunk->Reader(image);
        bool ok = ReadTimelineChunk(reader);
        m_error = reader.Error().Text();
        return ok;
    }

    std::vector<uint8_t> m_file;
    std::string m_error;
};

// Uses memcpy because the offset need not be aligned. Four bytes must be available at `at`.
uint32_t Word(const std::vector<uint8_t>& file, uint64_t at)
{
    uint32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}
void SetWord(std::vector<uint8_t>& file, uint64_t at, uint32_t v)
{
    std::memcpy(file.data() + at, &v, 4);
}

TEST_F(TimeLineTableTest, ReadsTimelinesWithEmptySlotsFromTheDataFile)
{
    // The middle slot is empty but keeps its index, so "tl_idle" stays at 2 and does not move down
    // to 1.
    ASSERT_TRUE(Load({gamedata::TimelineDesc{"tl_walk", {{0, 4}, {30, 5}, {60, 6}}}, std::nullopt,
                      gamedata::TimelineDesc{"tl_idle", {}}}));
    ASSERT_EQ(TimeLine_Count(), 3);
    CTimeLine* walk = TimeLine_Get(0);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(Times(*walk), (std::vector<int32_t>{0, 30, 60}));
    EXPECT_EQ(Entries(*walk), (std::vector<Entry>{Entry::Event(4), Entry::Event(5), Entry::Event(6)}));
    EXPECT_STREQ(TimeLine_GetName(0), "tl_walk");
    EXPECT_EQ(TimeLine_Get(1), nullptr);
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Get(2)->GetMomentCount(), 0);
    EXPECT_EQ(TimeLine_Find("tl_idle"), 2);
    // Names are matched with regard to case.
    EXPECT_EQ(TimeLine_Find("TL_IDLE"), -1);
    EXPECT_TRUE(TimeLine_Prepare());
}

TEST_F(TimeLineTableTest, AnEmptyActionListGivesAnEventWithoutCode)
{
    ASSERT_TRUE(Load({gamedata::TimelineDesc{"t", {{5, 9}}}},
                     [](std::vector<uint8_t>& f, uint64_t payload)
                     {
                         // The second word of the payload is the file offset of the first timeline
                         // record, and the word 12 bytes into that record is the offset of its
                         // first moment's action list. The list begins with its count.
                         uint32_t record = Word(f, payload + 4);
                         uint32_t list = Word(f, record + 12);
                         SetWord(f, list, 0); // action count 0
                     }));
    EXPECT_EQ(TimeLine_Get(0)->GetMomentEntry(0), Entry::Event(-1));
}

TEST_F(TimeLineTableTest, RefusesCountsAndOffsetsOutsideTheFile)
{
    using Patch = void (*)(std::vector<uint8_t>&, uint64_t);
    // In order, the patches damage the moment count (huge, then all bits set), the offset of the
    // timeline record, the offset of the first action list and the number of timelines.
    const Patch patches[] = {
        [](std::vector<uint8_t>& f, uint64_t payload) { SetWord(f, Word(f, payload + 4) + 4, 0x7FFFFFFF); },
        [](std::vector<uint8_t>& f, uint64_t payload) { SetWord(f, Word(f, payload + 4) + 4, 0xFFFFFFFF); },
        [](std::vector<uint8_t>& f, uint64_t payload) { SetWord(f, payload + 4, 0xFFFFFFF0); },
        [](std::vector<uint8_t>& f, uint64_t payload) { SetWord(f, Word(f, payload + 4) + 12, 0xFFFFFF00); },
        [](std::vector<uint8_t>& f, uint64_t payload) { SetWord(f, payload, 1000000); },
    };
    for (Patch p : patches)
    {
        EXPECT_FALSE(Load({gamedata::TimelineDesc{"t", {{5, 9}, {6, 10}}}}, p));
        EXPECT_NE(m_error.find("TMLN"), std::string::npos) << m_error;
        // A refused chunk must leave the table empty and not half filled.
        EXPECT_EQ(TimeLine_Count(), 0);
    }
}

TEST_F(TimeLineTableTest, AddAndDeleteKeepTheSlotCount)
{
    ASSERT_TRUE(
        Load({gamedata::TimelineDesc{"A", {}}, gamedata::TimelineDesc{"B", {}}, gamedata::TimelineDesc{"C", {}}}));
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_Get(3)->GetMomentCount(), 0);

    EXPECT_TRUE(TimeLine_Delete(1));
    // Deleting index 1 moves the later timelines down by one and leaves the last slot empty, so
    // the count stays 4 while index 3 no longer exists.
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_STREQ(TimeLine_GetName(0), "A");
    EXPECT_STREQ(TimeLine_GetName(1), "C");
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline3");
    EXPECT_FALSE(TimeLine_Exists(3));
    EXPECT_EQ(TimeLine_Find("B"), -1);
    EXPECT_FALSE(TimeLine_Delete(3));
    EXPECT_FALSE(TimeLine_Delete(-1));
    // Adding appends after the last slot and does not fill the empty one at 3.
    EXPECT_EQ(TimeLine_Add(), 4);
}

// ---- Running moments ----

struct Ran
{
    int32_t code;
    int32_t eventType, eventNumber, eventObject;
    bool operator==(const Ran&) const = default;
};
// The recording functions are called through plain pointers from the code and script tables, so
// their results go into globals that SetUp clears.
std::vector<Ran> g_ran;
std::function<void(CInstance*)> g_duringMoment;

// Event entries run compiled code of the code table: entries 100, 110 and 120 record themselves.
template <int32_t N> void RecordCode(QoObjectBase* self, QoObjectBase*)
{
    // The event context is recorded before the hook runs, so nothing the hook does can alter the
    // record.
    g_ran.push_back({N, g_CurrentEvent.type, g_CurrentEvent.number, g_CurrentEvent.object});
    if (g_duringMoment) g_duringMoment(static_cast<CInstance*>(self));
}

// Script entries run scripts of the script table; this one records 1000.
RValue* RecordScript(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    // The value 1000 lies outside the code numbers in use, so script moments can be told apart
    // from event moments.
    g_ran.push_back({1000, g_CurrentEvent.type, g_CurrentEvent.number, g_CurrentEvent.object});
    return result;
}

CodeTableEntry* CodeTable()
{
    // The size of 121 makes 120 the last valid index. The table is static because g_CodeTable
    // keeps pointing at it after this function returns; the entries not set below stay zero.
    static CodeTableEntry table[121] = {};
    table[100] = {"timeline_code_100", reinterpret_cast<void*>(&RecordCode<100>), nullptr};
    table[110] = {"timeline_code_110", reinterpret_cast<void*>(&RecordCode<110>), nullptr};
    table[120] = {"timeline_code_120", reinterpret_cast<void*>(&RecordCode<120>), nullptr};
    return table;
}

// Timeline 0 runs its moments through the real dispatch; the phase walks the current room's active list.
class TimeLineRunTest : public RunWorldTest
{
  protected:
    void SetUp() override
    {
        RunWorldTest::SetUp();
        TimeLine_Init();
        g_ran.clear();
        g_duringMoment = nullptr;
        // A pending room change would keep moments from running, so each test begins without one.
        g_RunState.newRoom = ROOM_CHANGE_NONE;
        g_CodeTable = CodeTable();
        g_CodeTableCount = 121;
        g_GameHasCode = true;
        // The value 50 leaves room on both sides: instances made in pass 0 count as older than the
        // phase, and one marked 1000 counts as newer.
        g_InstanceEventPass = 50;
        m_room = new CRoom();
        Room_Current = m_room;
        // Timeline 0: moments at 0, 10 and 20 running code 100, 110 and 120.
        int32_t index = TimeLine_Add();
        TimeLine_Get(index)->SetMoments({0, 10, 20}, {Entry::Event(100), Entry::Event(110), Entry::Event(120)});
        m_instance = NewInstance(TIMELINE_FLAG_RUNNING);
    }
    void TearDown() override
    {
        // The instances are taken out of the active list before the room that holds the list is
        // deleted.
        for (CInstance* i : m_made)
            m_room->UnlinkFromList(i);
        Room_Current = nullptr;
        delete m_room;
        g_CodeTable = nullptr;
        g_CodeTableCount = 0;
        g_GameHasCode = false;
        g_InstanceEventPass = 0;
        g_RunState.newRoom = ROOM_CHANGE_NONE;
        TimeLine_Free();
        // The base TearDown runs last, after the room and the timeline table of this fixture are
        // gone.
        RunWorldTest::TearDown();
    }

    // An instance of the room's active list, made before the phase's pass.
    CInstance* NewInstance(uint32_t flags)
    {
        // Ids start at 100001 and follow the number of instances made so far, so they are unique
        // within a test.
        auto* i = new CInstance(0, 0, 100001 + int32_t(m_made.size()), 0, true);
        i->m_instanceFlags = flags;
        i->m_creationPass = 0;
        m_room->InsertActiveByDepth(i);
        m_made.push_back(i);
        return i;
    }
    // Steps the instance n times; returns the codes run, step by step.
    std::vector<std::vector<int32_t>> Steps(TimeLineInstanceState& state, int n)
    {
        std::vector<std::vector<int32_t>> out;
        for (int s = 0; s < n; ++s)
        {
            // Cleared on every step, so after the call g_ran holds the records of the last step
            // only.
            g_ran.clear();
            TimeLine_StepInstance(m_instance, state);
            std::vector<int32_t> codes;
            for (const Ran& r : g_ran)
                codes.push_back(r.code);
            out.push_back(codes);
        }
        return out;
    }

    CRoom* m_room = nullptr;
    std::vector<CInstance*> m_made;
    CInstance* m_instance = nullptr;
    TestScripts m_scripts;
};

TEST_F(TimeLineRunTest, ForwardStepsRunEachMomentWhenThePositionReachesIt)
{
    // The values are the timeline index, the previous position, the current position and the
    // speed.
    TimeLineInstanceState state{0, 0, 0, 1};
    auto steps = Steps(state, 21);
    EXPECT_EQ(steps[0], (std::vector<int32_t>{100}));  // first step
    // A forward step covers the range from the position up to, but not including, position plus
    // speed. The eleventh step covers [10, 11) and so runs the moment at 10.
    EXPECT_EQ(steps[10], (std::vector<int32_t>{110})); // eleventh step
    EXPECT_EQ(steps[20], (std::vector<int32_t>{120}));
    int total = 0;
    for (auto& s : steps)
        total += int(s.size());
    EXPECT_EQ(total, 3);
    EXPECT_EQ(state.position, 21);
    EXPECT_EQ(state.previous, 20);

    // Speed 5 from 8 covers [8, 13): the moment at 10 only.
    TimeLineInstanceState fast{0, 8, 8, 5};
    EXPECT_EQ(Steps(fast, 1)[0], (std::vector<int32_t>{110}));
}

TEST_F(TimeLineRunTest, MomentsRunWithTheTimelineAsTheCurrentEventAndPutItBack)
{
    // Arbitrary values that differ from those a moment sets, so the checks below show that the old
    // context was restored.
    g_CurrentEvent = RunEventContext{3, 2, 17};
    // The step covers [9.5, 10.5), so the moment at 10 runs although the position is never exactly
    // 10.
    TimeLineInstanceState state{0, 9.5f, 9.5f, 1};
    Steps(state, 1);
    ASSERT_EQ(g_ran.size(), 1u);
    // While a moment runs, the event number is the time of that moment, here 10, and not its index
    // in the timeline.
    EXPECT_EQ(g_ran[0], (Ran{110, EVENT_TYPE_TIMELINE, 10, 0}));
    EXPECT_EQ(g_CurrentEvent.type, 3);
    EXPECT_EQ(g_CurrentEvent.number, 2);
    EXPECT_EQ(g_CurrentEvent.object, 17);
    g_CurrentEvent = RunEventContext();
}

TEST_F(TimeLineRunTest, AMomentThatMovesThePositionKeepsIt)
{
    TimeLineInstanceState state{0, 10, 10, 1};
    // The moment sets the position to 3 in the middle of the step. The step must notice this and
    // not overwrite it with 10 + 1 = 11.
    g_duringMoment = [&](CInstance*) { state.position = 3; };
    Steps(state, 1);
    EXPECT_EQ(state.position, 3);
    EXPECT_EQ(state.previous, 10);
    // At speed 0 the next step runs what lies between the previous position and the new one.
    g_duringMoment = nullptr;
    // The previous position is 0 and the current one 25. With no speed, the range is what was
    // jumped over, so all three moments run.
    state = TimeLineInstanceState{0, 0, 25, 0};
    EXPECT_EQ(Steps(state, 1)[0], (std::vector<int32_t>{100, 110, 120}));
}

TEST_F(TimeLineRunTest, BackwardStepsRunTheMomentsTheyPassLatestFirst)
{
    TimeLineInstanceState state{0, 20, 20, -1};
    auto steps = Steps(state, 21);
    // Going backwards, the range includes its upper end and leaves out its lower end, the reverse
    // of a forward step. Step 21 covers (-1, 0] and runs the moment at 0.
    EXPECT_EQ(steps[0], (std::vector<int32_t>{120})); // (19, 20]
    EXPECT_EQ(steps[10], (std::vector<int32_t>{110}));
    EXPECT_EQ(steps[20], (std::vector<int32_t>{100}));
    TimeLineInstanceState jump{0, 25, 25, -30};
    // The range (-5, 25] holds all three moments, and they run from the latest to the earliest.
    EXPECT_EQ(Steps(jump, 1)[0], (std::vector<int32_t>{120, 110, 100}));
}

TEST_F(TimeLineRunTest, LoopingTimelinesWrapAround)
{
    m_instance->m_instanceFlags |= TIMELINE_FLAG_LOOPS;
    TimeLineInstanceState state{0, 20, 20, 1};
    Steps(state, 1);
    // The step goes past the last moment at 20, so the position returns to 0 and not to 21. The
    // moment at 0 then runs on the following step.
    EXPECT_EQ(state.position, 0);
    EXPECT_EQ(Steps(state, 1)[0], (std::vector<int32_t>{100}));

    TimeLineInstanceState back{0, 0, 0, -1};
    EXPECT_EQ(Steps(back, 1)[0], (std::vector<int32_t>{100}));
    // Wrapping backwards lands on the time of the last moment, after the moment at 0 has run.
    EXPECT_EQ(back.position, 20);
}

TEST_F(TimeLineRunTest, ScriptMomentsAndNothingWhileARoomChangeIsPending)
{
    TimeLine_Get(0)->AddScriptMoment(5, m_scripts.Add("moment", &RecordScript));
    TimeLineInstanceState state{0, 5, 5, 1};
    EXPECT_EQ(Steps(state, 1)[0], (std::vector<int32_t>{1000}));
    g_RunState.newRoom = 2;
    // At speed 30 this step would pass every moment, the script at 5 included, so an empty result
    // shows that the pending room change alone held them back.
    TimeLineInstanceState pending{0, 0, 0, 30};
    EXPECT_TRUE(Steps(pending, 1)[0].empty());
    EXPECT_EQ(pending.position, 30); // the position still moves
}

TEST_F(TimeLineRunTest, ThePhaseRunsOnlyLiveRunningInstancesThatExistedBeforeIt)
{
    // Each extra instance fails one condition: no running flag, a creation pass later than the
    // phase, deactivation, a timeline index of -1, or no state at all.
    CInstance* stopped = NewInstance(0);
    CInstance* late = NewInstance(TIMELINE_FLAG_RUNNING);
    late->m_creationPass = 1000;
    CInstance* inactive = NewInstance(TIMELINE_FLAG_RUNNING | INSTANCE_FLAG_DEACTIVATED);
    CInstance* none = NewInstance(TIMELINE_FLAG_RUNNING);
    NewInstance(TIMELINE_FLAG_RUNNING); // no timeline state at all
    for (CInstance* i : {m_instance, stopped, late, inactive})
        i->EnsurePathState().timeline = TimeLineInstanceState{0, 0, 0, 1};
    none->EnsurePathState().timeline = TimeLineInstanceState{-1, 0, 0, 1};
    Run_PerformTimelines();
    // All the states start at position 0, where a moment waits, so any instance wrongly let
    // through with timeline 0 would add a second record.
    ASSERT_EQ(g_ran.size(), 1u);
    EXPECT_EQ(g_ran[0].code, 100);
    EXPECT_EQ(m_instance->PathState()->timeline.position, 1);
    // The position is checked too: an instance that is skipped must not advance either.
    EXPECT_EQ(stopped->PathState()->timeline.position, 0);
    EXPECT_EQ(late->PathState()->timeline.position, 0);
    EXPECT_EQ(g_InstanceEventPass, 51u); // the phase took one pass
}

} // namespace
