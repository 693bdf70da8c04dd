// The event built-ins as game code calls them by name: a three-level event_inherited chain, event_user subtypes,
// event_perform_object, the nesting limit through event_user, and event_perform_async queueing its map; event_user
// as the compiled game calls it through its function handle, and instance_exists of an integer likewise.
#include "Run/FrameDriver.h"

#include "Support/Async.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Dispatch.h"
#include "Support/DS_Map.h"
#include "VM/VM_EventContext.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "pwl/pwl.h"

using namespace frame_test;

namespace
{

// Calls a built-in by name on (self, self), as compiled code does.
void CallBuiltin(const char* name, CInstance* self, std::vector<double> arguments = {})
{
    int32_t id = -1;
    ASSERT_TRUE(Builtin_Resolve(name, &id)) << name;
    std::vector<RValue> args;
    for (double a : arguments)
        args.emplace_back(a);
    RValue result;
    Builtin_Entry(id)->function(result, self, self, int(args.size()), args.data());
    result.Free();
}

class EventBuiltinsTest : public FrameRun
{
  protected:
    // The game started in a room holding one Probe (id 100001), whose object has handlers for these events.
    bool StartWithOneProbe(std::vector<game::Event> events)
    {
        FixtureGame g;
        g.Object("Probe", std::move(events));
        gamedata::RoomDesc room{.name = "rmOnly"};
        room.instances.push_back(Place(0, 0, 0, 100001));
        g.Room(room);
        return Start(g);
    }
};

TEST_F(EventBuiltinsTest, EventInheritedClimbsOneLevelPerCall)
{
    // Keeper (2) is a child of Walker (1), a child of Probe (0); each handler calls event_inherited.
    FixtureGame g;
    g.Object("Probe", {kUser0});
    g.Object("Walker", {kUser0}, 0);
    g.Object("Keeper", {kUser0}, 1);
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(2, 0, 0, 100001));
    g.Room(room);
    static std::vector<std::string> s_order;
    s_order.clear();
    for (const char* name : {"Probe", "Walker", "Keeper"})
        game::On(name, kUser0,
                 [name](CInstance* self, const EventRecord&)
                 {
                     s_order.push_back(std::string("enter ") + name);
                     CallBuiltin("event_inherited", self);
                     s_order.push_back(std::string("leave ") + name);
                 });
    ASSERT_TRUE(Start(g));
    CInstance* keeper = Instance_Find(100001);
    CallBuiltin("event_user", keeper, {0});
    const std::vector<std::string> expected = {"enter Keeper", "enter Walker", "enter Probe",
                                               "leave Probe",  "leave Walker", "leave Keeper"};
    EXPECT_EQ(s_order, expected) << "each parent runs inside the call its child's handler made";
}

TEST_F(EventBuiltinsTest, EventUserAndEventPerformReachTheOtherEventSubtypes)
{
    FixtureGame g;
    g.Object("Probe", {kUser0, {7, 13}, kStep});
    g.Object("Walker", {});
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(0, 0, 0, 100001));
    room.instances.push_back(Place(1, 0, 0, 100002));
    g.Room(room);
    ASSERT_TRUE(Start(g));
    game::ClearLog();
    CInstance* probe = Instance_Find(100001);
    CallBuiltin("event_user", probe, {3});
    CallBuiltin("event_perform", probe, {7, 10});
    CallBuiltin("event_perform_object", Instance_Find(100002), {0, 3, 0}); // Probe's step on the Walker
    EXPECT_EQ(game::LogTexts(),
              (std::vector<std::string>{"Probe#100001 Other_13", "Probe#100001 Other_10", "Walker#100002 Step_0"}));
}

// Through the built-in by name and through the compiled game's handle (which passes its number as an integer).
TEST_F(EventBuiltinsTest, NestedEventUserStopsAtTheLimit)
{
    const pwl::Function event_user{"event_user"};
    game::On("Probe", kUser0, [](CInstance* self, const EventRecord&) { CallBuiltin("event_user", self, {0}); });
    ASSERT_TRUE(StartWithOneProbe({kUser0, kStep}));
    CInstance* probe = Instance_Find(100001);
    // The error escapes the innermost handler, whose dispatch boundary ends the game as unhandled.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        CallBuiltin("event_user", probe, {0}), [](int) { return true; }, "PerformEvent recursion depth failure");
    game::On("Probe", kUser0, [&](CInstance*, const EventRecord&) { event_user(0); });
    game::On("Probe", kStep, [&](CInstance*, const EventRecord&) { event_user(0); });
    EXPECT_EXIT(
        CallBuiltin("event_perform", probe, {3, 0}), [](int) { return true; }, "PerformEvent recursion depth failure");
}

// A script exception escaping a user event the compiled game performs stops at that event's dispatch, which ends the
// game as unhandled: the caller's own catch never sees it.
TEST_F(EventBuiltinsTest, AnExceptionLeavingACompiledEventUserEndsTheGameThere)
{
    const pwl::Function event_user{"event_user"};
    ASSERT_TRUE(StartWithOneProbe({kStep, kUser0}));
    game::On("Probe", kUser0, [](CInstance*, const EventRecord&) { throw QoPWLException(RValue(7.0)); });
    game::On("Probe", kStep,
             [&](CInstance*, const EventRecord&)
             {
                 try
                 {
                     event_user(0);
                 }
                 catch (const QoPWLException&)
                 {
                     std::_Exit(3);
                 }
             });
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CallBuiltin("event_perform", Instance_Find(100001), {3, 0}), testing::ExitedWithCode(1), "");
}

TEST_F(EventBuiltinsTest, EventPerformAsyncQueuesTheMapForItsEvent)
{
    FixtureGame g;
    g.Object("Probe", {});
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(0, 0, 0, 100001));
    g.Room(room);
    ASSERT_TRUE(Start(g));
    const DsMapTriple entries[] = {{"type", 0, "custom"}};
    const int32_t map = DsMap_Create(1, entries);
    CallBuiltin("event_perform_async", Instance_Find(100001), {75, double(map)});
    EXPECT_NE(DsMap_Get(map), nullptr) << "the map waits for the async phase";
    Frames(1);
    EXPECT_EQ(DsMap_Get(map), nullptr) << "delivered and freed by the async phase";
}

// The compiled game's event_user runs the user event of the running handler's self, inherited from a parent (the
// parent as event_object while it runs, the caller's event put back after it), with the handler's other, one call at
// a time in the order the code makes them; a user event no object of the chain has runs nothing.
TEST_F(EventBuiltinsTest, CompiledEventUserRunsTheUserEventOfItsSelfWithItsOther)
{
    const pwl::Function event_user{"event_user"}; // bound when the game loads
    FixtureGame g;
    g.Object("Probe", {kStep, kUser0, {7, 13}});
    g.Object("Walker", {}, 0);
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(0, 0, 0, 100001));
    room.instances.push_back(Place(1, 0, 0, 100002));
    g.Room(room);
    ASSERT_TRUE(Start(g));
    std::vector<std::pair<QoObjectBase*, QoObjectBase*>> seen;
    std::vector<std::string> context;
    const auto record = [&](CInstance*, const EventRecord&)
    {
        seen.emplace_back(pwl::current->self.object, pwl::current->other.object);
        context.push_back(std::to_string(g_CurrentEvent.object) + " " + std::to_string(g_CurrentEvent.type) + " " +
                          std::to_string(g_CurrentEvent.number));
    };
    game::On("Probe", kUser0, record);
    game::On("Probe", {7, 13}, record);
    game::On("Probe", kStep,
             [&](CInstance*, const EventRecord&)
             {
                 event_user(3);
                 record(nullptr, {});
                 event_user(pwl::Value(0.0));
                 event_user(5);
                 record(nullptr, {});
             });
    CInstance* probe = Instance_Find(100001);
    CInstance* walker = Instance_Find(100002);
    game::ClearLog();
    int32_t id = -1;
    ASSERT_TRUE(Builtin_Resolve("event_perform_object", &id));
    RValue args[] = {RValue(0.0), RValue(3.0), RValue(0.0)}; // Probe's step on the Walker, the Probe as other
    RValue result;
    Builtin_Entry(id)->function(result, walker, probe, 3, args);
    EXPECT_EQ(game::LogTexts(),
              (std::vector<std::string>{"Walker#100002 Step_0", "Walker#100002 Other_13", "Walker#100002 Other_10"}));
    const std::pair<QoObjectBase*, QoObjectBase*> walkerAndProbe{walker, probe};
    EXPECT_EQ(seen, (std::vector{walkerAndProbe, walkerAndProbe, walkerAndProbe, walkerAndProbe}));
    EXPECT_EQ(context, (std::vector<std::string>{"0 7 13", "0 3 0", "0 7 10", "0 3 0"}));
}

// The compiled game's instance_exists of an integer answers as the built-in does, a boolean: true of an object with a
// live instance and of a live instance's id; false of an object without one, of a destroyed instance, of a
// deactivated one and of noone.
TEST_F(EventBuiltinsTest, CompiledInstanceExistsOfAnIntegerAnswersAsTheBuiltIn)
{
    const pwl::Function instance_exists{"instance_exists"};
    FixtureGame g;
    const int32_t probe = g.Object("Probe", {});
    const int32_t walker = g.Object("Walker", {});
    const int32_t empty = g.Object("Empty", {});
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(probe, 0, 0, 100001));
    room.instances.push_back(Place(walker, 0, 0, 100002));
    g.Room(room);
    ASSERT_TRUE(Start(g));
    int32_t builtin = -1;
    ASSERT_TRUE(Builtin_Resolve("instance_exists", &builtin));
    const auto answers = [&](int32_t n)
    {
        const pwl::Value compiled = instance_exists(n);
        RValue argument(static_cast<double>(n));
        RValue expected;
        Builtin_Entry(builtin)->function(expected, nullptr, nullptr, 1, &argument);
        EXPECT_TRUE(compiled.is(ValueKind::Bool)) << n;
        EXPECT_EQ(compiled.real(), expected.val) << n;
        return compiled.real() == 1.0;
    };
    EXPECT_TRUE(answers(probe));
    EXPECT_TRUE(answers(walker));
    EXPECT_TRUE(answers(100002));
    EXPECT_FALSE(answers(empty));
    EXPECT_FALSE(answers(-4)); // noone
    CallBuiltin("instance_destroy", Instance_Find(100002));
    EXPECT_FALSE(answers(walker));
    EXPECT_FALSE(answers(100002));
    CallBuiltin("instance_deactivate_object", Instance_Find(100001), {double(probe)});
    EXPECT_FALSE(answers(probe));
    EXPECT_FALSE(answers(100001));
}

// A compiled event_user given no number is reported as the built-in reports it, naming the built-in.
TEST_F(EventBuiltinsTest, CompiledEventUserReportsAWrongArgumentAsTheBuiltIn)
{
    const pwl::Function event_user{"event_user"};
    ASSERT_TRUE(StartWithOneProbe({kStep, kUser0}));
    game::On("Probe", kStep, [&](CInstance*, const EventRecord&) { event_user("first"); });
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        CallBuiltin("event_perform", Instance_Find(100001), {3, 0}), [](int) { return true; },
        "event_user argument 1 incorrect type \\(string\\)");
}

} // namespace
