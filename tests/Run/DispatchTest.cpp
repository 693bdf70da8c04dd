// Event dispatch: inherited handlers and event_object, the nesting limit, the events that still run while a room
// change is pending, passes that skip dead instances, the order a pass keeps through changes made during it, and a
// runtime error inside an event.
#include "Run/FrameDriver.h"

#include "VM/VM_Exception.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Error.h"
#include "Instance/Instance_Dispatch.h"
#include "Run/Run_Window.h"
#include "Variable/Variable_Builtin.h"
#include "pwl/pwl.h"

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

class DispatchTest : public FrameRun
{
  protected:
    // Probe (0) with its own handlers, Walker (1) a child of Probe with none, Keeper (2) persistent; one instance
    // of each in the only room: 100001, 100002, 100003.
    void Family(FixtureGame& g, std::vector<game::Event> probe, std::vector<game::Event> keeper = {})
    {
        g.Object("Probe", std::move(probe));
        g.Object("Walker", {}, 0);
        g.Object("Keeper", std::move(keeper), -1, true);
        gamedata::RoomDesc room{.name = "rmOnly"};
        for (int32_t i = 0; i < 3; ++i)
            room.instances.push_back(Place(i, 10 * i, 10, 100001 + i));
        g.Room(room);
    }
};

TEST_F(DispatchTest, AnInheritedHandlerRunsWithItsDefiningObjectAsEventObject)
{
    FixtureGame g;
    Family(g, {kStep});
    static std::vector<RunEventContext> s_seen;
    s_seen.clear();
    game::On("Probe", kStep, [](CInstance*, const EventRecord&) { s_seen.push_back(g_CurrentEvent); });
    ASSERT_TRUE(Start(g));
    g_CurrentEvent.object = 77;
    Frames(1);
    ASSERT_EQ(game::Log().size(), 2u);
    EXPECT_EQ(game::Log()[1].object, "Walker");
    EXPECT_EQ(game::Log()[1].eventObject, "Probe");
    ASSERT_EQ(s_seen.size(), 2u);
    for (const RunEventContext& c : s_seen)
    {
        EXPECT_EQ(c.object, 0) << "event_object names the object that defined the handler";
        EXPECT_EQ(c.type, 3);
        EXPECT_EQ(c.number, 0);
    }
    EXPECT_EQ(g_CurrentEvent.object, 77) << "put back after the handler";
}

TEST_F(DispatchTest, GameCodeRunsTheParentsHandlerOfTheRunningEvent)
{
    // Walker (1) is a child of Probe (0); both handle user event 0 and call the parent's handler from game code.
    FixtureGame g;
    g.Object("Probe", {kUser0});
    g.Object("Walker", {kUser0}, 0);
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(1, 0, 0, 100001));
    g.Room(room);
    game::On("Walker", kUser0, [](CInstance*, const EventRecord&) { pwl::inherited(); });
    game::On("Probe", kUser0, [](CInstance*, const EventRecord&) { pwl::inherited(); }); // no parent: nothing
    ASSERT_TRUE(Start(g));
    game::ClearLog();
    CInstance* walker = Instance_Find(100001);
    PerformEventForInstance(walker, walker, 7, 10);
    ASSERT_EQ(game::Log().size(), 2u);
    EXPECT_EQ(game::Log()[0].eventObject, "Walker");
    EXPECT_EQ(game::Log()[1].eventObject, "Probe");
    EXPECT_EQ(game::Log()[1].object, "Walker") << "on the same instance";
    EXPECT_EQ(Event_DispatchDepth(), 0);
}

TEST_F(DispatchTest, NestedDispatchStopsAtTheLimitWithARuntimeError)
{
    FixtureGame g;
    Family(g, {kUser0});
    static int32_t s_runs;
    s_runs = 0;
    game::On("Probe", kUser0,
             [](CInstance* self, const EventRecord&)
             {
                 ++s_runs;
                 PerformEvent(self, self, self->m_objectIndex, 7, 10);
             });
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    EXPECT_THROW(PerformEvent(probe, probe, 0, 7, 10), QoPWLException);
    EXPECT_EQ(s_runs, EVENT_DISPATCH_MAX_DEPTH);
    EXPECT_EQ(Event_DispatchDepth(), 0);
}

TEST_F(DispatchTest, WhileARoomChangeIsPendingOnlyTheLifeEventsOfPersistentInstancesRun)
{
    FixtureGame g;
    Family(g, {kCreate, kStep, kCleanUp, kUser0}, {kCreate, kStep, kAnimationEnd, Alarm(0)});
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    CInstance* keeper = Instance_Find(100003);
    game::ClearLog();
    g_RunState.newRoom = 0;
    for (CInstance* i : {probe, keeper})
        for (game::Event e : {kCreate, kStep, kAnimationEnd, Alarm(0), kUser0, kCleanUp})
            PerformEvent(i, i, i->m_objectIndex, e.type, e.subtype);
    PerformEventForAll(3, 0);
    g_RunState.newRoom = ROOM_CHANGE_NONE;
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 CleanUp_0", "Keeper#100003 Create_0", "Keeper#100003 Other_7",
                                       "Keeper#100003 Alarm_0"}));

    game::ClearLog();
    PerformEventForAll(3, 0);
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Step_0", "Walker#100002 Step_0", "Keeper#100003 Step_0"}));
}

TEST_F(DispatchTest, PassesSkipDestroyedAndDeactivatedInstances)
{
    FixtureGame g;
    Family(g, {kStep, kBeginStep, kDestroy});
    ASSERT_TRUE(Start(g));
    CInstance::Destroy(Instance_Find(100001));
    Instance_Find(100002)->Deactivate();
    game::ClearLog();
    PerformEventForAll(3, 0);
    Event_PerformToAll(3, 1);
    EXPECT_EQ(game::LogTexts(), Texts{});
}

TEST_F(DispatchTest, ARuntimeErrorInAnEventEndsTheGameWithTheErrorReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FixtureGame g;
    Family(g, {kStep});
    game::On("Probe", kStep, [](CInstance*, const EventRecord&) { Error_Report("the fish escaped the net"); });
    ASSERT_TRUE(Start(g));
    EXPECT_EXIT(Frames(1), testing::ExitedWithCode(1),
                "ERROR in\naction number 1\nof  Step Event0\nfor object Probe:\n\n\nthe fish escaped the net(.|\n)*"
                "pwl_Object_Probe_Step_0");
}

// Lives and health that run out perform their Other event on every live instance of the room (the running game's
// own dispatch, inherited handlers included); other changes perform nothing.
TEST_F(DispatchTest, LivesAndHealthRunningOutPerformTheirEventOnEveryInstance)
{
    FixtureGame g;
    Family(g, {kNoMoreLives, kNoMoreHealth});
    ASSERT_TRUE(Start(g));
    struct Case
    {
        const char* name;
        double from, to;
        bool performs;
    };
    const Case cases[] = {
        {"lives", 1, 0, true},    {"lives", 0, -1, false},      {"lives", 3, 0.4, true}, // 0.4 rounds to 0
        {"lives", 3, 0.6, false}, {"lives", 2, 1, false},       {"health", 5, 0, true},    {"health", 0, 5, false},
        {"health", 5, -3, true},  {"health", 0.5, 0.25, false}, {"health", -1, -2, false},
    };
    for (const Case& c : cases)
    {
        const bool lives = std::string(c.name) == "lives";
        (lives ? g_RunState.lives : g_RunState.health) = c.from;
        game::ClearLog();
        RValue value(c.to);
        EXPECT_TRUE(Variable_SetBuiltin(nullptr, Variable_FindBuiltin(c.name), ARRAY_INDEX_NONE, &value));
        const std::string subtype = lives ? "6" : "9";
        const Texts expected =
            c.performs ? Texts{"Probe#100001 Other_" + subtype, "Walker#100002 Other_" + subtype} : Texts{};
        EXPECT_EQ(game::LogTexts(7), expected) << c.name << " " << c.from << " -> " << c.to;
    }
}

} // namespace

// A step pass meets an object's instances in the order they joined its lists: one made during the pass waits for the
// next, one destroyed or put to sleep before its turn is passed over, and one woken again joins at the end. Each row
// acts from the step of one instance in the frame it names; the column is the ids (less 100000) that ran Step in
// each of four frames.
TEST_F(DispatchTest, AStepPassKeepsTheOrderOfTheListsThroughChangesMadeDuringIt)
{
    using Act = void (*)(CInstance * self, int32_t frame);
    struct Row
    {
        const char* name;
        Act act;
        Texts steps; // one text a frame
    };
    static const auto make = [] { Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr); };
    static const auto find = [](int32_t n) { return Instance_Find(100000 + n); };
    const Row rows[] = {
        {"made during the pass",
         [](CInstance* self, int32_t frame)
         {
             if (frame == 0 && self->m_id == 100002) make();
         },
         {"1 2 3 4", "1 2 3 4 5", "1 2 3 4 5", "1 2 3 4 5"}},
        {"destroyed before its turn",
         [](CInstance* self, int32_t frame)
         {
             if (frame == 0 && self->m_id == 100001) CInstance::Destroy(find(3));
         },
         {"1 2 4", "1 2 4", "1 2 4", "1 2 4"}},
        {"destroying itself",
         [](CInstance* self, int32_t frame)
         {
             if (frame == 0 && self->m_id == 100002) CInstance::Destroy(self);
         },
         {"1 2 3 4", "1 3 4", "1 3 4", "1 3 4"}},
        {"the first two gone, one made after them",
         [](CInstance* self, int32_t frame)
         {
             if (frame != 1 || self->m_id != 100004) return;
             CInstance::Destroy(find(1));
             CInstance::Destroy(find(2));
             make();
         },
         {"1 2 3 4", "1 2 3 4", "3 4 5", "3 4 5"}},
        {"put to sleep before its turn",
         [](CInstance* self, int32_t frame)
         {
             if (frame == 0 && self->m_id == 100001) find(3)->Deactivate();
         },
         {"1 2 4", "1 2 4", "1 2 4", "1 2 4"}},
        {"woken again, it joins at the end",
         [](CInstance* self, int32_t frame)
         {
             if (self->m_id != 100001) return;
             if (frame == 0) find(2)->Deactivate();
             if (frame == 1) find(2)->Activate();
             if (frame == 2) make();
         },
         {"1 3 4", "1 3 4", "1 3 4 2", "1 3 4 2 5"}},
        {"put to sleep and woken in one pass",
         [](CInstance* self, int32_t frame)
         {
             if (frame != 0) return;
             if (self->m_id == 100001) find(3)->Deactivate();
             if (self->m_id == 100002) find(3)->Activate();
         },
         {"1 2 3 4", "1 2 3 4", "1 2 3 4", "1 2 3 4"}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        FixtureGame g;
        g.Object("Probe", {kStep});
        gamedata::RoomDesc room{.name = "rmOnly"};
        for (int32_t i = 0; i < 4; ++i)
            room.instances.push_back(Place(0, 10 * i, 10, 100001 + i));
        g.Room(room);
        static Act act = nullptr;
        static int32_t frame = 0;
        act = r.act;
        game::On("Probe", kStep, [](CInstance* self, const EventRecord&) { act(self, frame); });
        ASSERT_TRUE(Start(g));
        Texts steps;
        for (frame = 0; frame < 4; ++frame)
        {
            game::ClearLog();
            Frames(1);
            std::string ids;
            for (const EventRecord& e : game::Log())
                if (e.type == kStep.type && e.subtype == kStep.subtype)
                    ids += (ids.empty() ? "" : " ") + std::to_string(e.id - 100000);
            steps.push_back(ids);
        }
        EXPECT_EQ(steps, r.steps);
        m_driver.Finish();
        game::ClearBehaviours();
    }
}

// A step pass over several objects: Probe and Keeper handle Step, Walker only through Probe. Each row acts from the
// step of one object in the first frame: an object losing its only instance or gaining its first, before or after
// the object whose turn it is. The column is the objects whose instances ran Step, in each of two frames: every
// listed object with instances from before the pass runs once, in the lists' order, whatever changed during it.
TEST_F(DispatchTest, AStepPassOverSeveralObjectsMeetsEachOnceThroughObjectsGainingOrLosingInstances)
{
    using Act = void (*)(CInstance * self, int32_t frame);
    struct Row
    {
        const char* name;
        std::vector<int32_t> placed; // the objects of the room's instances
        const char* actor;           // whose step acts
        Act act;
        Texts steps;
    };
    static const auto destroyAll = [](int32_t object)
    {
        for (CInstance* i : Object_Get(object)->ownInstances.Instances())
            CInstance::Destroy(i);
    };
    static const auto make = [](int32_t object) { Instance_CreateDepth(object, 0, 0, 0, nullptr, nullptr); };
    const Row rows[] = {
        {"a later object's only instance destroyed",
         {0, 1, 2},
         "Probe",
         [](CInstance*, int32_t frame)
         {
             if (frame == 0) destroyAll(1);
         },
         {"Probe Keeper", "Probe Keeper"}},
        {"an earlier object's only instance destroyed",
         {0, 1, 2},
         "Walker",
         [](CInstance*, int32_t frame)
         {
             if (frame == 0) destroyAll(0);
         },
         {"Probe Walker Keeper", "Walker Keeper"}},
        {"its own only instance destroyed",
         {0, 1, 2},
         "Walker",
         [](CInstance* self, int32_t frame)
         {
             if (frame == 0) CInstance::Destroy(self);
         },
         {"Probe Walker Keeper", "Probe Keeper"}},
        {"an earlier object's first instance made",
         {1, 2},
         "Walker",
         [](CInstance*, int32_t frame)
         {
             if (frame == 0) make(0);
         },
         {"Walker Keeper", "Probe Walker Keeper"}},
        {"a later object's first instance made",
         {0, 2},
         "Probe",
         [](CInstance*, int32_t frame)
         {
             if (frame == 0) make(1);
         },
         {"Probe Keeper", "Probe Walker Keeper"}},
        {"an object emptied and given an instance again",
         {0, 1, 2},
         "Probe",
         [](CInstance*, int32_t frame)
         {
             if (frame != 0) return;
             destroyAll(1);
             make(1);
         },
         {"Probe Keeper", "Probe Walker Keeper"}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        FixtureGame g;
        g.Object("Probe", {kStep});
        g.Object("Walker", {}, 0);
        g.Object("Keeper", {kStep});
        gamedata::RoomDesc room{.name = "rmOnly"};
        for (size_t i = 0; i < r.placed.size(); ++i)
            room.instances.push_back(Place(r.placed[i], 10 * int32_t(i), 10, 100001 + int32_t(i)));
        g.Room(room);
        static Act act = nullptr;
        static int32_t frame = 0;
        act = r.act;
        const std::string actor = r.actor;
        game::On("Probe", kStep,
                 [actor](CInstance* self, const EventRecord& e)
                 {
                     if (e.object == actor) act(self, frame);
                 });
        game::On("Keeper", kStep,
                 [actor](CInstance* self, const EventRecord& e)
                 {
                     if (e.object == actor) act(self, frame);
                 });
        ASSERT_TRUE(Start(g));
        Texts steps;
        for (frame = 0; frame < 2; ++frame)
        {
            game::ClearLog();
            Frames(1);
            std::string objects;
            for (const EventRecord& e : game::Log())
                if (e.type == kStep.type && e.subtype == kStep.subtype)
                    objects += (objects.empty() ? "" : " ") + e.object;
            steps.push_back(objects);
        }
        EXPECT_EQ(steps, r.steps);
        m_driver.Finish();
        game::ClearBehaviours();
    }
}
