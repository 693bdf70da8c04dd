// Time built-ins: argument counts, results and undefined getters, call_later and call_cancel, beat conversions.
#include "TimeSourceTestSupport.h"

#include "VM/VM_FunctionTable.h"
#include "Run/TimeSource_Builtins.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <initializer_list>

namespace
{

// Global because the callback is a plain function with no state of its own; SetUp sets it back to
// 0.
int g_calls = 0;

// Has the signature of a built-in, so the same function serves as a method value in m_fn and as a
// registered function index.
void Count(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    ++g_calls;
    result.SetReal(0);
}

// Runs the time built-ins through the function table, as a game would, on top of a fresh world.
// The base SetUp runs first and the base TearDown last, so that values are made and freed while
// the world exists.
class TimeBuiltinTest : public RunWorldTest
{
  protected:
    void SetUp() override
    {
        RunWorldTest::SetUp();
        // Emptying the table first leaves just the time family in it, which the test of count and
        // order depends on.
        Builtin_Clear();
        InitTimeFunctions();
        g_calls = 0;
        m_fn = MethodValue(&Count);
    }
    void TearDown() override
    {
        // Results may hold references, for instance the array of children, so they are released
        // before the world goes away.
        for (RValue& v : m_kept)
            v.Free();
        m_kept.clear();
        Builtin_Clear();
        RunWorldTest::TearDown();
    }

    RValue Num(double d) { return RValue(d); }
    // Calls a built-in by name as compiled code does; the result is kept until the test ends.
    RValue& Call(const char* name, std::initializer_list<RValue> arguments)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        m_kept.emplace_back();
        RValue& result = m_kept.back();
        if (id < 0) return result;
        // Elements of an initializer_list are const, while a built-in takes a writable array, so
        // the arguments are copied. The copies are freed after the call, apart from the result.
        std::vector<RValue> args(arguments.begin(), arguments.end());
        BuiltinFunction* entry = Builtin_Entry(id);
        // Set only for the length of the call, then put back to null so that no built-in seems to
        // be running between calls.
        g_pCurrentBuiltin = entry;
        entry->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        g_pCurrentBuiltin = nullptr;
        for (RValue& a : args)
            a.Free();
        return result;
    }
    // Moves one frame on with two separate clocks in microseconds. Real time is added first, so
    // that the tick already sees it; step time is passed to the tick itself.
    static void Update(int64_t real, int64_t step)
    {
        TimeSource_AddRealTime(real);
        Run_TickTimeSources(step);
    }

    RValue m_fn;
    std::deque<RValue> m_kept; // results stay where they are while more are added
};

TEST_F(TimeBuiltinTest, TheFamilyRegistersInItsOrder)
{
    const char* expected[] = {"time_source_create",
                              "time_source_destroy",
                              "time_source_start",
                              "time_source_stop",
                              "time_source_pause",
                              "time_source_resume",
                              "time_source_reset",
                              "time_source_reconfigure",
                              "time_source_get_period",
                              "time_source_get_reps_completed",
                              "time_source_get_reps_remaining",
                              "time_source_get_units",
                              "time_source_get_time_remaining",
                              "time_source_get_state",
                              "time_source_get_parent",
                              "time_source_get_children",
                              "time_source_exists",
                              "time_seconds_to_bpm",
                              "time_bpm_to_seconds",
                              "call_later",
                              "call_cancel"};
    // Asserted, not just expected, because the loop below reads entries 0 to 20.
    ASSERT_EQ(Builtin_Count(), 21);
    for (int32_t i = 0; i < 21; ++i)
    {
        const char* name = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(i, &name, nullptr, &count);
        EXPECT_STREQ(name, expected[i]);
        // Create, destroy, reconfigure and call_later take a varying number of arguments and are
        // registered with -1; the others take exactly one.
        bool variadic = i == 0 || i == 1 || i == 7 || i == 19;
        EXPECT_EQ(count, variadic ? -1 : 1) << name;
    }
}

TEST_F(TimeBuiltinTest, ASourceUnderTheStepRootCallsOnceAfterTwoSecondsOfStepTime)
{
    // Parent 1 is the step root, and units 0 means the period of 2 is in seconds.
    RValue& id = Call("time_source_create", {Num(1), Num(2), Num(0), m_fn});
    ASSERT_TRUE(id.Is(ValueKind::Real));
    // Lower ids are not handed out to created sources: 0 and 1 are used here as parents that
    // already exist.
    EXPECT_GE(id.val, 3);
    EXPECT_EQ(Call("time_source_get_parent", {Num(id.val)}).val, 1);
    Call("time_source_start", {Num(id.val)});
    // Only step time moves, as real time stays 0. 1.5 of 2 seconds leaves 0.5, and the next 0.6
    // brings the total to 2.1, past the period.
    Update(0, 1500000);
    EXPECT_EQ(g_calls, 0);
    EXPECT_DOUBLE_EQ(Call("time_source_get_time_remaining", {Num(id.val)}).val, 0.5);
    Update(0, 600000);
    EXPECT_EQ(g_calls, 1);
    // With no repetition count given, the source fires once and stops, so five more seconds add no
    // call.
    Update(0, 5000000);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(Call("time_source_get_state", {Num(id.val)}).val, double(TimeSourceState::Stopped));
}

TEST_F(TimeBuiltinTest, GettersGiveUndefinedForMissingValues)
{
    // The handle from call_later is good for call_cancel only: the time_source functions treat it
    // as an id that does not exist.
    RValue& later = Call("call_later", {Num(1), Num(1), m_fn});
    EXPECT_TRUE(Call("time_source_get_state", {Num(later.val)}).Is(ValueKind::Undefined));
    EXPECT_FALSE(Call("time_source_exists", {Num(later.val)}).ToBool());

    // The undefined fifth argument is reported as an error, yet the source is still made. With -1
    // repetitions it never ends, so the remaining count is undefined while the completed count is
    // a plain 0.
    RValue& forever = Call("time_source_create", {Num(0), Num(1), Num(0), m_fn, RValue(), Num(-1)});
    // The fifth argument is the argument array: undefined is not one.
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Call("time_source_get_reps_remaining", {Num(forever.val)}).Is(ValueKind::Undefined));
    EXPECT_EQ(Call("time_source_get_reps_completed", {Num(forever.val)}).val, 0);
    // Root 0 exists but has no period, and 999999 does not exist at all; both give undefined
    // without a further error being needed to tell.
    EXPECT_TRUE(Call("time_source_get_period", {Num(0)}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Call("time_source_get_units", {Num(999999)}).Is(ValueKind::Undefined));
    RValue& exists = Call("time_source_exists", {Num(forever.val)});
    EXPECT_TRUE(exists.Is(ValueKind::Bool));
    EXPECT_TRUE(exists.ToBool());
}

// Both directions are 60 divided by the argument: 60 / 120 = 0.5 and 60 / 0.5 = 120. Zero gives
// infinity, and so does a negative tempo: -3 does not become -20.
TEST_F(TimeBuiltinTest, BeatConversions)
{
    EXPECT_DOUBLE_EQ(Call("time_bpm_to_seconds", {Num(120)}).val, 0.5);
    EXPECT_DOUBLE_EQ(Call("time_seconds_to_bpm", {Num(0.5)}).val, 120);
    EXPECT_TRUE(std::isinf(Call("time_seconds_to_bpm", {Num(0)}).val));
    EXPECT_TRUE(std::isinf(Call("time_bpm_to_seconds", {Num(-3)}).val));
}

TEST_F(TimeBuiltinTest, CallLaterLoopsEveryThirdStepUntilCancelled)
{
    // Units 1 counts steps, not time, and the fourth argument makes it loop. Nine updates
    // therefore fire it at steps 3, 6 and 9, whatever the 16000 microseconds add up to.
    RValue& id = Call("call_later", {Num(3), Num(1), m_fn, RValue(1.0)});
    for (int i = 0; i < 9; ++i)
        Update(16000, 16000);
    EXPECT_EQ(g_calls, 3);
    Call("call_cancel", {Num(id.val)});
    for (int i = 0; i < 9; ++i)
        Update(16000, 16000);
    EXPECT_EQ(g_calls, 3);
    // Cancelling removes the source altogether rather than leaving it stopped.
    EXPECT_EQ(TimeSource_Count(), 0);
}

// A callback may be given as a number, which is then taken as an index into the function table; an
// index with no function behind it is refused with an error.
TEST_F(TimeBuiltinTest, AFunctionIndexIsACallback)
{
    Builtin_Register("count_calls", &Count, 0);
    int32_t index = -1;
    ASSERT_TRUE(Builtin_Resolve("count_calls", &index));
    Call("call_later", {Num(1), Num(1), Num(index)});
    EXPECT_TRUE(Errors().empty());
    // No time passes on either clock, but the tick itself counts as one step, which is enough for
    // a period of one frame.
    Update(0, 0);
    EXPECT_EQ(g_calls, 1);
    Call("call_later", {Num(1), Num(1), Num(99999)});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Time source callback must be a method or function");
}

// Counts are tested just outside the limits: three and eight for a range of 4-7, two for 3-4. A
// refused create returns -1, and each message carries the name of the function that was called.
TEST_F(TimeBuiltinTest, WrongArgumentCountsAreRuntimeErrors)
{
    RValue& three = Call("time_source_create", {Num(0), Num(1), Num(0)});
    EXPECT_EQ(three.val, -1);
    RValue& eight = Call("time_source_create", {Num(0), Num(1), Num(0), m_fn, RValue(), Num(1), Num(1), Num(1)});
    EXPECT_EQ(eight.val, -1);
    Call("time_source_reconfigure", {Num(0)});
    Call("call_later", {Num(1), Num(1)});
    ASSERT_EQ(Errors().size(), 4u);
    EXPECT_EQ(Errors()[0], "time_source_create: 4-7 arguments are required");
    EXPECT_EQ(Errors()[1], "time_source_create: 4-7 arguments are required");
    EXPECT_EQ(Errors()[2], "time_source_reconfigure: 4-7 arguments are required");
    EXPECT_EQ(Errors()[3], "call_later: 3-4 arguments are required");
    // None of the refused calls leaves a source behind.
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(TimeBuiltinTest, ChildrenAndTreeDestruction)
{
    RValue& parent = Call("time_source_create", {Num(0), Num(1), Num(0), m_fn});
    RValue& a = Call("time_source_create", {Num(parent.val), Num(1), Num(0), m_fn});
    // The second child counts in frames while its parent counts in seconds, so units need not
    // match within a tree. The children come back in the order they were made.
    RValue& b = Call("time_source_create", {Num(parent.val), Num(1), Num(1), m_fn});
    RValue& children = Call("time_source_get_children", {Num(parent.val)});
    ASSERT_TRUE(children.Is(ValueKind::Array));
    ASSERT_EQ(children.pArray->m_length, 2);
    EXPECT_EQ(children.pArray->m_Array[0].val, a.val);
    EXPECT_EQ(children.pArray->m_Array[1].val, b.val);
    EXPECT_TRUE(Call("time_source_get_children", {Num(777777)}).Is(ValueKind::Undefined));

    // Without the second argument a source that has children stays alive. Passing true destroys it
    // together with its whole tree, so b is gone as well.
    Call("time_source_destroy", {Num(parent.val)});
    EXPECT_TRUE(TimeSource_Exists(int32_t(parent.val)));
    Call("time_source_destroy", {Num(parent.val), RValue(1.0)});
    EXPECT_FALSE(TimeSource_Exists(int32_t(parent.val)));
    EXPECT_FALSE(TimeSource_Exists(int32_t(b.val)));
}

TEST_F(TimeBuiltinTest, ReconfigureChangesPeriodAndUnitsAndReturnsToTheInitialState)
{
    RValue& id = Call("time_source_create", {Num(0), Num(1), Num(0), m_fn});
    Call("time_source_start", {Num(id.val)});
    // Reconfigures a source that is already running. It falls back to the initial state with both
    // repetitions still to come, so it has to be started again.
    Call("time_source_reconfigure", {Num(id.val), Num(4), Num(1), m_fn, RValue(), Num(2)});
    // As with create, the bad argument array is reported but does not stop the new settings from
    // being applied.
    EXPECT_EQ(Errors().size(), 1u); // the undefined argument array
    EXPECT_EQ(Call("time_source_get_units", {Num(id.val)}).val, 1);
    EXPECT_EQ(Call("time_source_get_period", {Num(id.val)}).val, 4);
    EXPECT_EQ(Call("time_source_get_reps_remaining", {Num(id.val)}).val, 2);
    EXPECT_EQ(Call("time_source_get_state", {Num(id.val)}).val, double(TimeSourceState::Initial));
}

} // namespace
