// Time sources: ticking in seconds and frames, expiry and repetitions, pause and resume, destruction, call-later.
#include "TimeSourceTestSupport.h"

#include <functional>

namespace
{

// One log serves every test here because the native callback is a plain function with no way to
// reach the fixture. SetUp replaces the whole struct, so the count, the recorded arguments and the
// hook all start out empty.
struct CallLog
{
    int calls = 0;
    std::vector<std::vector<double>> arguments;
    std::function<void()> during; // runs inside the callback
};
CallLog g_log;

// A string argument is recorded as -1 and not converted, so a test that passes numbers can compare
// the recorded vector directly.
void Counter(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    ++g_log.calls;
    std::vector<double> seen;
    for (int i = 0; i < argc; ++i)
        seen.push_back(args[i].Is(ValueKind::String) ? -1.0 : args[i].ToReal());
    g_log.arguments.push_back(seen);
    // The hook runs after the call has been logged, so code inside it already sees the current
    // call in the count.
    if (g_log.during) g_log.during();
    result.SetReal(0);
}

class TimeSourceTest : public RunWorldTest
{
  protected:
    void SetUp() override
    {
        // The base SetUp must come first: it empties the collector, and the method object made for
        // m_callback below has to belong to the fresh world.
        RunWorldTest::SetUp();
        g_log = CallLog();
        m_callback = MethodValue(&Counter);
    }

    // One update with `realTime` microseconds of frame time and `stepTime` of delta_time.
    static void Update(int64_t realTime, int64_t stepTime = 0)
    {
        // The frame time is added before the tick that spends it. Sources below the game root
        // advance by this amount, those below the step root by stepTime. Even Update(0) counts as
        // one frame for frame-based sources.
        TimeSource_AddRealTime(realTime);
        Run_TickTimeSources(stepTime);
    }
    // Units 0 takes the period in seconds and units 1 in frames. The defaults give a one-shot with
    // expiry type 1, which waits until the whole period has passed.
    int32_t Create(int32_t parent, double period, int32_t units, int64_t repetitions = 1, int32_t expiry = 1,
                   const RValue* arguments = nullptr)
    {
        return TimeSource_Create(parent, period, units, m_callback, arguments, repetitions, expiry);
    }
    // Gives null for an index that is not found and for the two root kinds, which are ruled out
    // before the cast. Tests that use the result without a check must pass the index of a live
    // created source.
    static CConfigurableTimeSource* Source(int32_t index)
    {
        CTimeSource* s = TimeSource_Find(index);
        return s && s->Kind() != TimeSourceKind::BuiltinRoot && s->Kind() != TimeSourceKind::StatefulRoot
                   ? static_cast<CConfigurableTimeSource*>(s)
                   : nullptr;
    }

    RValue m_callback;
};

TEST_F(TimeSourceTest, SecondsSourceFiresOnceThePeriodHasAccumulatedAndKeepsTheExcess)
{
    int32_t id = Create(TIME_SOURCE_GAME, 0.5, 0);
    ASSERT_GE(id, 3);
    Update(400000); // not started yet: counts nothing
    EXPECT_EQ(Source(id)->m_elapsed, 0);
    TimeSource_Start(id);
    // 300000 of the 500000 microseconds have passed, so nothing fires. The next 250000 bring the
    // total to 550000 and cause exactly one call.
    Update(300000);
    EXPECT_EQ(g_log.calls, 0);
    Update(250000);
    EXPECT_EQ(g_log.calls, 1);
    EXPECT_EQ(Source(id)->m_state, TimeSourceState::Stopped);
    EXPECT_DOUBLE_EQ(TimeSource_GetRepsCompleted(id), 1);

    // A repeating source keeps what ran over the period.
    int32_t repeating = Create(TIME_SOURCE_GAME, 0.5, 0, -1);
    TimeSource_Start(repeating);
    Update(550000);
    // 550000 - 500000 leaves 50000 microseconds towards the next period. The field counts
    // microseconds while the getter below answers in seconds: 0.5 - 0.05 = 0.45.
    EXPECT_EQ(Source(repeating)->m_elapsed, 50000);
    EXPECT_DOUBLE_EQ(TimeSource_GetTimeRemaining(repeating), 0.45);
}

TEST_F(TimeSourceTest, FrameSourceFiresEveryPeriodUpdatesAndTruncatesItsPeriod)
{
    int32_t every3 = Create(TIME_SOURCE_GAME, 3, 1, -1);
    // The period 2.7 is cut to 2 and not rounded to 3. This source is never started, so the calls
    // counted below come from every3 alone.
    int32_t every2 = Create(TIME_SOURCE_STEP, 2.7, 1, -1);
    EXPECT_TRUE(m_debug.Contains("Non-integral period for a frame-based time source"));
    EXPECT_DOUBLE_EQ(TimeSource_GetPeriod(every2), 2);
    TimeSource_Start(every3);
    std::vector<int> firedAt;
    for (int update = 1; update <= 9; ++update)
    {
        int before = g_log.calls;
        Update(0);
        if (g_log.calls > before) firedAt.push_back(update);
    }
    EXPECT_EQ(firedAt, (std::vector<int>{3, 6, 9}));
    EXPECT_DOUBLE_EQ(TimeSource_GetRepsRemaining(every3), -1); // for ever
}

TEST_F(TimeSourceTest, RepetitionsRunOutThenStartingAgainRunsThemAgain)
{
    int32_t id = Create(TIME_SOURCE_GAME, 1, 1, 3);
    TimeSource_Start(id);
    // Updates 1 to 3 use up the three repetitions; the other three show that a spent source stays
    // silent.
    for (int i = 0; i < 6; ++i)
        Update(0);
    EXPECT_EQ(g_log.calls, 3);
    EXPECT_DOUBLE_EQ(TimeSource_GetState(id), double(TimeSourceState::Stopped));
    EXPECT_DOUBLE_EQ(TimeSource_GetRepsRemaining(id), 0);
    EXPECT_DOUBLE_EQ(TimeSource_GetRepsCompleted(id), 3);
    // Starting a source whose repetitions are used up gives it a full new set, so the total goes
    // from 3 to 6 and stops there again.
    TimeSource_Start(id);
    for (int i = 0; i < 6; ++i)
        Update(0);
    EXPECT_EQ(g_log.calls, 6);
}

TEST_F(TimeSourceTest, PausingTheStepRootHoldsEverySourceBelowIt)
{
    // With a period of 10 seconds nothing expires during this test, so m_elapsed shows exactly how
    // much time reached each source.
    int32_t parent = Create(TIME_SOURCE_STEP, 10, 0, -1);
    int32_t child = Create(parent, 10, 0, -1);
    TimeSource_Start(parent); // starts the child too
    Update(0, 100000);
    EXPECT_EQ(Source(child)->m_elapsed, 100000);

    TimeSource_Pause(TIME_SOURCE_STEP);
    EXPECT_DOUBLE_EQ(TimeSource_GetState(TIME_SOURCE_STEP), double(TimeSourceState::Paused));
    // Only the root was paused, yet the child reports Paused as well: the state a source reports
    // takes its ancestors into account.
    EXPECT_DOUBLE_EQ(TimeSource_GetState(child), double(TimeSourceState::Paused));
    Update(0, 500000);
    EXPECT_EQ(Source(parent)->m_elapsed, 100000);
    EXPECT_EQ(Source(child)->m_elapsed, 100000);

    TimeSource_Resume(TIME_SOURCE_STEP);
    // The 500000 microseconds that went by during the pause are not made up: 100000 from before
    // plus 100000 now gives 200000.
    Update(0, 100000);
    EXPECT_EQ(Source(child)->m_elapsed, 200000);
    // Real time does not reach the step root's tree.
    Update(1000000, 0);
    EXPECT_EQ(Source(child)->m_elapsed, 200000);
}

TEST_F(TimeSourceTest, ASourceDestroyedInItsOwnCallbackIsGoneAfterThePass)
{
    // Endless repetitions with a period of one frame would fire on every update, so a single call
    // in total proves that the destruction took effect.
    int32_t id = Create(TIME_SOURCE_GAME, 1, 1, -1);
    TimeSource_Start(id);
    // Taken while the source is still counted, hence the count - 1 expected after the pass.
    int32_t count = TimeSource_Count();
    bool existedDuring = false;
    g_log.during = [&]
    {
        // Destroys the source while the tick is still inside its callback. The lookup on the next
        // line must already find nothing, but the total count is only checked once Update has
        // returned.
        TimeSource_Destroy(id);
        existedDuring = Source(id) == nullptr; // marked: already absent for the built-ins
    };
    Update(0);
    EXPECT_EQ(g_log.calls, 1);
    EXPECT_TRUE(existedDuring);
    EXPECT_FALSE(TimeSource_Exists(id));
    EXPECT_EQ(TimeSource_Count(), count - 1);
    Update(0);
    EXPECT_EQ(g_log.calls, 1);
}

TEST_F(TimeSourceTest, DestroyingASourceWithChildrenNeedsTheTreeFlag)
{
    int32_t parent = Create(TIME_SOURCE_GAME, 1, 0);
    int32_t child = Create(parent, 1, 0);
    // A refused destruction must leave both the parent and the child in place, not just report the
    // error.
    TimeSource_Destroy(parent);
    EXPECT_TRUE(m_debug.Contains("Error: Cannot destroy the time source (index " + std::to_string(parent) +
                                 ") until its children have been destroyed\n"));
    EXPECT_TRUE(TimeSource_Exists(parent));
    EXPECT_TRUE(TimeSource_Exists(child));

    TimeSource_DestroyTree(parent);
    EXPECT_FALSE(TimeSource_Exists(parent));
    EXPECT_FALSE(TimeSource_Exists(child));

    // The console is emptied so that the next check can compare the entire output with a single
    // message.
    m_debug.Clear();
    TimeSource_Destroy(TIME_SOURCE_STEP);
    EXPECT_EQ(m_debug.Text(), "Error: Cannot destroy a built-in time source\n");
    TimeSource_Destroy(12345678);
    EXPECT_TRUE(m_debug.Contains("Error: Index 12345678 does not correspond to an existing time source\n"));
}

TEST_F(TimeSourceTest, DestroyingTheTreeOfARootEmptiesItAndKeepsTheRoot)
{
    Create(TIME_SOURCE_GAME, 1, 0);
    Create(TIME_SOURCE_GAME, 1, 0);
    // A source below the other root shows that the destruction stays within the tree it was given.
    int32_t other = Create(TIME_SOURCE_STEP, 1, 0);
    TimeSource_DestroyTree(TIME_SOURCE_GAME);
    EXPECT_TRUE(TimeSource_Exists(TIME_SOURCE_GAME));
    EXPECT_TRUE(TimeSource_Root(TIME_SOURCE_GAME).Children().empty());
    EXPECT_TRUE(TimeSource_Exists(other));
}

TEST_F(TimeSourceTest, CallLaterSourcesFireThenDestroyThemselvesAndAreHiddenFromTheBuiltins)
{
    int32_t once = TimeSource_CallLater(2, 1, m_callback, false);
    int32_t looping = TimeSource_CallLater(3, 1, m_callback, true);
    // The call-later source is alive and will fire at update 2, but the existence check denies it,
    // and the state query below answers -1 with a message.
    EXPECT_FALSE(TimeSource_Exists(once));
    m_debug.Clear();
    EXPECT_EQ(TimeSource_GetState(once), -1);
    EXPECT_TRUE(m_debug.Contains("does not correspond to an existing time source"));

    std::vector<int> firedAt;
    for (int update = 1; update <= 9; ++update)
    {
        int before = g_log.calls;
        Update(0);
        // Stores the calls of this update alone, so two sources firing together would show up as a
        // 2.
        firedAt.push_back(g_log.calls - before);
        if (update == 7) TimeSource_CancelCall(looping);
    }
    // The one-shot fires at update 2; the looping one at 3 and 6, and not at 9 after its cancellation.
    EXPECT_EQ(firedAt, (std::vector<int>{0, 1, 1, 0, 0, 1, 0, 0, 0}));
    // The list is empty for two reasons: the one-shot removed itself after firing, and the looping
    // source was cancelled after update 7.
    EXPECT_TRUE(TimeSource_Root(TIME_SOURCE_CALL_LATER).Children().empty());
}

TEST_F(TimeSourceTest, ArgumentsReachTheCallbackAndTheCallbackIsKeptAlive)
{
    RValue args;
    // The value is put together by hand from the array pointer and the kind word. The test owns
    // this array and frees it at the end, apart from the copy the source holds.
    args.pArray = Array_Create();
    args.kind = KindWord(ValueKind::Array);
    args.pArray->Resize(2);
    args.pArray->m_Array[0].SetReal(7);
    args.pArray->m_Array[1].SetReal(9);
    int32_t id = Create(TIME_SOURCE_GAME, 1, 1, 1, 1, &args);
    CConfigurableTimeSource* s = Source(id);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->m_callbackHolder, nullptr);
    // The callback holder and the argument copy have to be in the collector's container for as
    // long as the source exists, and both must leave it when the source is destroyed.
    EXPECT_TRUE(g_GCCurrentContainer->Contains(s->m_callbackHolder));
    EXPECT_TRUE(g_GCCurrentContainer->Contains(s->m_arguments));
    EXPECT_NE(s->m_arguments, args.pArray); // a copy: changing the given array later changes nothing
    // Changed before the source fires: the callback must still receive 7 and 9, not 100.
    args.pArray->m_Array[0].SetReal(100);

    TimeSource_Start(id);
    Update(0);
    ASSERT_EQ(g_log.arguments.size(), 1u);
    EXPECT_EQ(g_log.arguments[0], (std::vector<double>{7, 9}));

    // Both pointers are read before the destruction because `s` must not be used after it. They
    // are only handed to Contains afterwards.
    QoObjectBase* holder = s->m_callbackHolder;
    QoObjectBase* copied = s->m_arguments;
    TimeSource_Destroy(id);
    EXPECT_FALSE(g_GCCurrentContainer->Contains(holder));
    EXPECT_FALSE(g_GCCurrentContainer->Contains(copied));
    args.Free();
}

// Each row has one bad value and keeps the others valid, so exactly one error is expected per
// case. The two flags choose between a usable value and one of the wrong kind.
struct BadConfig
{
    double period;
    int32_t units;
    bool callable;
    bool arrayArguments;
    // 0 and -2 are refused, whereas -1 is the accepted value for repeating for ever.
    int64_t repetitions;
    int32_t expiry;
    const char* error;
};

TEST_F(TimeSourceTest, BadConfigurationValuesAreRuntimeErrors)
{
    const BadConfig cases[] = {
        {1, 5, true, true, 1, 1, "Illegal time source unit type: 5"},
        {1, 0, false, true, 1, 1, "Time source callback must be a method or function"},
        {1, 0, true, false, 1, 1, "Time source callback arguments must be an array"},
        {1, 0, true, true, 0, 1, "Illegal time source repetition value: 0"},
        {1, 0, true, true, -2, 1, "Illegal time source repetition value: -2"},
        {1, 0, true, true, 1, 2, "Illegal time source expiry type: 2"},
    };
    for (const BadConfig& c : cases)
    {
        // Errors pile up in a shared list, so it is emptied for each row before the size is
        // checked.
        Errors().clear();
        RValue notCallable;
        notCallable.SetString("nope");
        RValue notArray(3.0);
        RValue emptyArray;
        emptyArray.pArray = Array_Create();
        emptyArray.kind = KindWord(ValueKind::Array);
        int32_t id = TimeSource_Create(TIME_SOURCE_GAME, c.period, c.units, c.callable ? m_callback : notCallable,
                                       c.arrayArguments ? &emptyArray : &notArray, c.repetitions, c.expiry);
        ASSERT_EQ(Errors().size(), 1u) << c.error;
        EXPECT_EQ(Errors()[0], c.error);
        // The error mode that goes on keeps the source with the values given.
        EXPECT_TRUE(TimeSource_Exists(id)) << c.error;
        notCallable.Free();
        emptyArray.Free();
    }
}

TEST_F(TimeSourceTest, PeriodsAreClippedToTheirMinimumWithAWarning)
{
    // 1e-9 seconds is a thousandth of a microsecond, below the minimum of 1e-6 seconds, so the
    // stored period becomes 1 microsecond.
    int32_t tiny = Create(TIME_SOURCE_GAME, 1e-9, 0);
    EXPECT_TRUE(m_debug.Contains("Second-based time source period was too low and will be clipped (min: 1e-6)"));
    EXPECT_EQ(Source(tiny)->m_period, 1);
    int32_t zeroFrames = Create(TIME_SOURCE_GAME, 0, 1);
    EXPECT_TRUE(m_debug.Contains("Frame-based time source period was too low and will be clipped (min: 1)"));
    EXPECT_EQ(Source(zeroFrames)->m_period, 1);
    int32_t huge = Create(TIME_SOURCE_GAME, 1e300, 0);
    // This is 2^63 - 1024, the largest double below 2^63. Clamping to it keeps the conversion to a
    // signed 64-bit integer from overflowing.
    EXPECT_EQ(Source(huge)->m_period, 0x7FFFFFFFFFFFFC00);
    int32_t hugeFrames = Create(TIME_SOURCE_GAME, 1e300, 1);
    EXPECT_GT(Source(hugeFrames)->m_period, 0); // clamped, never wrapped to a negative count
}

TEST_F(TimeSourceTest, NearestExpiryFiresATickEarlyWhenThatIsNearer)
{
    int32_t after = Create(TIME_SOURCE_GAME, 0.1, 0, -1, 1);
    int32_t nearest = Create(TIME_SOURCE_GAME, 0.1, 0, -1, 0);
    TimeSource_Start(after);
    TimeSource_Start(nearest);
    Update(70000); // 30 ms short now, 40 ms over after another tick of 70 ms
    EXPECT_EQ(Source(after)->m_expiries, 0);
    EXPECT_EQ(Source(nearest)->m_expiries, 1);
    // 70000 - 100000 = -30000: firing early leaves a negative elapsed time, so the average rate
    // still matches the period.
    EXPECT_EQ(Source(nearest)->m_elapsed, -30000); // the early part is owed to the next period
    // The first source reaches 140000 and fires. The nearest one stands at 40000: 60 ms short now
    // against 10 ms over after another 70 ms tick, so it waits.
    Update(70000);
    EXPECT_EQ(Source(after)->m_expiries, 1);
    EXPECT_EQ(Source(nearest)->m_expiries, 1);
}

TEST_F(TimeSourceTest, StopAndResetAndTheStateRulesOfEachKind)
{
    int32_t id = Create(TIME_SOURCE_GAME, 1, 1, 5);
    TimeSource_Stop(id); // still initial: stopping changes nothing
    EXPECT_DOUBLE_EQ(TimeSource_GetState(id), double(TimeSourceState::Initial));
    TimeSource_Start(id);
    Update(0);
    // Stopping keeps the one completed repetition, while the reset further down clears it and
    // gives all five back.
    TimeSource_Stop(id);
    EXPECT_DOUBLE_EQ(TimeSource_GetState(id), double(TimeSourceState::Stopped));
    EXPECT_DOUBLE_EQ(TimeSource_GetRepsCompleted(id), 1);
    TimeSource_ResetSource(id);
    EXPECT_DOUBLE_EQ(TimeSource_GetState(id), double(TimeSourceState::Initial));
    EXPECT_DOUBLE_EQ(TimeSource_GetRepsCompleted(id), 0);
    EXPECT_DOUBLE_EQ(TimeSource_GetRepsRemaining(id), 5);

    m_debug.Clear();
    TimeSource_Start(TIME_SOURCE_GAME);
    TimeSource_Stop(TIME_SOURCE_GAME);
    TimeSource_ResetSource(TIME_SOURCE_STEP);
    // An exact comparison: one message for each of the three calls, in call order, and nothing
    // else on the console.
    EXPECT_EQ(m_debug.Text(), "Error: Cannot change the state of a stateless built-in time source\n"
                              "Error: Cannot stop a built-in time source\n"
                              "Error: Cannot reset a built-in time source\n");
    EXPECT_EQ(TimeSource_GetPeriod(TIME_SOURCE_GAME), -1);
    // The game root has no state and answers -1, unlike the step root, which can be paused and
    // then reports Paused.
    EXPECT_EQ(TimeSource_GetState(TIME_SOURCE_GAME), -1);
    EXPECT_DOUBLE_EQ(TimeSource_GetParent(id), TIME_SOURCE_GAME);
    EXPECT_FALSE(TimeSource_Exists(TIME_SOURCE_CALL_LATER));
}

// An index that is still held after its source was destroyed can therefore not come to mean a
// newer source.
TEST_F(TimeSourceTest, IndicesAreNeverReused)
{
    int32_t a = Create(TIME_SOURCE_GAME, 1, 0);
    TimeSource_Destroy(a);
    int32_t b = Create(TIME_SOURCE_GAME, 1, 0);
    EXPECT_GT(b, a);
}

} // namespace
