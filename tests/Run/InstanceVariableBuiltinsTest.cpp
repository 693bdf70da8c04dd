// The instance-variable reads and the alarm setter called by name on an instance of a running game: values by
// name (own, built-in, missing), their existence, the names and their count, and alarms set on the running instance.
#include "Run/FrameDriver.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Value/Value_Array.h"
#include "support/Builtins.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace frame_test;

namespace
{

class InstanceVariableBuiltins : public FrameRun
{
};

TEST_F(InstanceVariableBuiltins, ValuesNamesCountsAndAlarmsByName)
{
    FixtureGame g;
    g.Object("Probe", {Alarm(0)});
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(0, 50, 60, 100001));
    room.instances.push_back(Place(0, 10, 20, 100002));
    g.Room(room);
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    ASSERT_NE(probe, nullptr);

    const double id = 100001;
    EXPECT_EQ(CallBuiltin("variable_instance_names_count", {id}).ToReal(), 0);
    CallBuiltin("variable_instance_set", {id, "catch", 5});
    CallBuiltin("variable_instance_set", {id, "line", "braided"});
    const struct
    {
        ScopedValue target;
        const char* name;
        ScopedValue expected; // undefined: nothing there
    } reads[] = {
        {id, "catch", 5}, {id, "line", "braided"},  {id, "x", 50},
        {id, "y", 60},    {id, "missing", Undef()}, {-12345, "catch", Undef()},
    };
    for (const auto& r : reads)
    {
        SCOPED_TRACE(r.name);
        const ScopedValue v = CallBuiltin("variable_instance_get", {r.target, r.name});
        if (r.expected.Is(ValueKind::Undefined))
            EXPECT_TRUE(v.Is(ValueKind::Undefined));
        else if (r.expected.Is(ValueKind::String))
            EXPECT_EQ(v.Text(), r.expected.Text());
        else
            EXPECT_EQ(v.ToReal(), r.expected.ToReal());
    }

    // Existence: own and built-in variables; by object index, any live instance of the object that has it.
    CallBuiltin("variable_instance_set", {100002, "bait", 1});
    const struct
    {
        double target;
        const char* name;
        bool exists;
    } exists[] = {
        {id, "catch", true},      {id, "x", true},   {id, "missing", false}, {id, "bait", false},
        {-12345, "catch", false}, {0, "bait", true}, {0, "catch", true},     {0, "missing", false},
    };
    for (const auto& e : exists)
    {
        const ScopedValue v = CallBuiltin("variable_instance_exists", {e.target, e.name});
        EXPECT_TRUE(v.Is(ValueKind::Bool)) << e.target << " " << e.name;
        EXPECT_EQ(v.ToReal() != 0, e.exists) << e.target << " " << e.name;
    }

    EXPECT_EQ(CallBuiltin("variable_instance_names_count", {id}).ToReal(), 2);
    EXPECT_EQ(CallBuiltin("variable_instance_names_count", {-12345}).ToReal(), -1);
    {
        // The arrays are let go before the next frame: the collector may free unrooted values there.
        const ScopedValue names = CallBuiltin("variable_instance_get_names", {id});
        ASSERT_TRUE(names.Is(ValueKind::Array));
        std::vector<std::string> got;
        for (int32_t i = 0; i < Array_GetLength(names.pArray); ++i)
            got.push_back(Array_GetElement(names.pArray, i)->GetString());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::string>{"catch", "line"}));
        const ScopedValue none = CallBuiltin("variable_instance_get_names", {-12345});
        ASSERT_TRUE(none.Is(ValueKind::Array));
        EXPECT_EQ(Array_GetLength(none.pArray), 0);
    }

    // Alarms on the running instance; indices outside 0 to 11 change nothing.
    const struct
    {
        double index, steps;
    } alarms[] = {{0, 30}, {11, 4}, {12, 9}, {-1, 9}};
    for (const auto& a : alarms)
        EXPECT_TRUE(CallBuiltin("alarm_set", {a.index, a.steps}, probe).Is(ValueKind::Undefined));
    EXPECT_EQ(probe->GetAlarm(0), 30);
    EXPECT_EQ(probe->GetAlarm(11), 4);
    EXPECT_EQ(CallBuiltin("alarm_get", {0}, probe).ToReal(), 30);
    EXPECT_EQ(CallBuiltin("alarm_get", {12}, probe).ToReal(), -1);
    Frames(1);
    EXPECT_EQ(CallBuiltin("alarm_get", {0}, probe).ToReal(), 29) << "a set alarm counts down with the steps";
}

} // namespace
