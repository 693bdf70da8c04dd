// The instance-variable reads and the alarm setter called by name on an instance of a running game: values by
// name (own, built-in, missing), their existence, the names and their count, and alarms set on the running instance.
#include "Run/FrameDriver.h"

#include "Buffer/IBuffer.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Value/Value_Array.h"
#include "support/Builtins.h"

#include <algorithm>
#include <cstdint>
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

// The names of an instance's variables and its save record follow the member map: the order of the names and every
// byte of the record stay as they are however many variables the instance has (more than fit beside each other), and
// after one is removed and made again. Pinned, so that where the values are kept can change without anyone seeing it.
TEST_F(InstanceVariableBuiltins, NamesAndSaveRecordKeepTheirOrderAndBytes)
{
    FixtureGame g;
    g.Object("Probe", {Alarm(0)});
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(0, 50, 60, 100001));
    g.Room(room);
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    ASSERT_NE(probe, nullptr);

    const double id = 100001;
    for (int k = 0; k < 60; ++k)
        CallBuiltin("variable_instance_set", {id, ("v" + std::to_string(k)).c_str(), k * 1.5});
    CallBuiltin("variable_instance_set", {id, "label", "pike"});
    CallBuiltin("variable_struct_remove", {id, "v3"});
    CallBuiltin("variable_struct_remove", {id, "v50"});
    CallBuiltin("variable_instance_set", {id, "v3", -0.0});
    CallBuiltin("variable_instance_set", {id, "late", 7});

    std::string names;
    {
        const ScopedValue list = CallBuiltin("variable_instance_get_names", {id});
        ASSERT_TRUE(list.Is(ValueKind::Array));
        for (int32_t i = 0; i < Array_GetLength(list.pArray); ++i)
            names += std::string(Array_GetElement(list.pArray, i)->GetString()) + " ";
    }
    EXPECT_EQ(names,
              "v14 v48 v1 v35 v22 v56 v9 v43 v30 v17 v51 v4 v38 v25 v59 v12 v46 v33 v20 v54 v7 v41 v28 v15 v49 v2 "
              "v36 v23 v57 v10 v44 v31 v18 v52 v5 v39 v26 label v13 v47 v0 v34 v21 v55 v8 v42 v29 v16 v3 "
              "v37 v24 v58 v11 v45 v32 v19 v53 v6 v40 v27 late ");
    EXPECT_EQ(CallBuiltin("variable_instance_get", {id, "v3"}).ToReal(), 0);
    EXPECT_TRUE(CallBuiltin("variable_instance_get", {id, "v50"}).Is(ValueKind::Undefined));

    IBuffer record;
    ASSERT_TRUE(probe->Serialize(&record));
    // FNV-1a of the variables' part: the count and each name and value, after the fields and the layer id (177 bytes
    // here; the layer id depends on what ran before).
    uint64_t hash = 1469598103934665603ull;
    for (int64_t i = 177; i < record.Tell(); ++i)
        hash = (hash ^ record.Data()[i]) * 1099511628211ull;
    EXPECT_EQ(record.Tell(), 1157);
    EXPECT_EQ(hash, 6068870806197528241u);
}

} // namespace
