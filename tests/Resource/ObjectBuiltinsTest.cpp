// Object built-ins over a loaded game: queries, new objects, re-parenting against an independent model of the
// parent tree and of the per-event lists, and the refused deletes.
#include "Resource/ResourceFixture.h"

#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "support/ConsoleLines.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace
{

constexpr int32_t kStep = 3, kAlarm = 2, kDraw = 8;

class ObjectBuiltins : public ResourceRun
{
  protected:
    // Objects 0 Fish (solid, sprite 4, mask 5), 1 Cod (child of Fish, persistent, physics), 2 Shark (invisible),
    // 3 Minnow (child of Cod); one Cod in the first room.
    bool StartGame()
    {
        gamedata::GameDataWriter w;
        w.options = gamedata::OptionsDesc{};
        w.AddObject({.name = "Fish", .sprite = 4, .solid = true, .mask = 5, .events = {{kStep, 0, -1}}});
        w.AddObject({.name = "Cod", .persistent = true, .parent = 0, .usesPhysics = true, .events = {{kAlarm, 1, -1}}});
        w.AddObject({.name = "Shark", .visible = false, .events = {{kStep, 0, -1}, {kDraw, 0, -1}}});
        w.AddObject({.name = "Minnow", .parent = 1});
        gamedata::RoomDesc room;
        room.name = "rm_sea";
        room.instances = {{.x = 10, .y = 10, .objectIndex = 1, .id = 100001}};
        w.AddRoom(room);
        w.header.roomOrder = {0};
        return Start(w);
    }
};

TEST_F(ObjectBuiltins, QueriesOfExistingAndMissingObjects)
{
    ASSERT_TRUE(StartGame());
    struct Case
    {
        const char* builtin;
        double fish, cod, shark, missing;
    };
    const Case cases[] = {
        {"object_exists", 1, 1, 1, 0},        {"object_get_sprite", 4, -1, -1, -1},  {"object_get_solid", 1, 0, 0, 0},
        {"object_get_visible", 1, 1, 0, 0},   {"object_get_persistent", 0, 1, 0, 0}, {"object_get_mask", 5, -1, -1, -1},
        {"object_get_parent", -1, 0, -1, -1}, {"object_get_physics", 0, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Real(c.builtin, {0}), c.fish) << c.builtin;
        EXPECT_EQ(Real(c.builtin, {1}), c.cod) << c.builtin;
        EXPECT_EQ(Real(c.builtin, {"2"}), c.shark) << c.builtin; // numeric strings read as numbers
        EXPECT_EQ(Real(c.builtin, {77}), c.missing) << c.builtin;
        EXPECT_EQ(Real(c.builtin, {-1}), c.missing) << c.builtin;
    }
    EXPECT_EQ(Text("object_get_name", {1}), "Cod");
    EXPECT_EQ(Text("object_get_name", {77}), "<undefined>");
    EXPECT_EQ(Real("object_is_ancestor", {3, 1}), 1.0);
    EXPECT_EQ(Real("object_is_ancestor", {3, 0}), 1.0);
    EXPECT_EQ(Real("object_is_ancestor", {3, 3}), 0.0);
    EXPECT_EQ(Real("object_is_ancestor", {0, 3}), 0.0);
    EXPECT_EQ(Real("object_is_ancestor", {77, 0}), 0.0);

    // Setters change the record; unchecked sprite and mask indices are stored as given.
    Call("object_set_sprite", {2, 99});
    Call("object_set_mask", {2, -7});
    Call("object_set_solid", {2, true});
    Call("object_set_visible", {2, true});
    Call("object_set_persistent", {0, 1});
    Call("object_set_solid", {0, false});
    EXPECT_EQ(Real("object_get_sprite", {2}), 99.0);
    EXPECT_EQ(Real("object_get_mask", {2}), -7.0);
    EXPECT_EQ(Real("object_get_solid", {2}), 1.0);
    EXPECT_EQ(Real("object_get_visible", {2}), 1.0);
    EXPECT_EQ(Real("object_get_persistent", {0}), 1.0);
    EXPECT_EQ(Real("object_get_solid", {0}), 0.0);
    Call("object_set_sprite", {77, 1}); // nothing, no error
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ObjectBuiltins, AddedObjectsTakeConsecutiveIndicesWithDefaults)
{
    ASSERT_TRUE(StartGame());
    double a = Real("object_add");
    double b = Real("object_add");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Text("object_get_name", {a}), "__QoInternalObject__" + std::to_string(int(a)));
    EXPECT_EQ(Real("object_get_visible", {a}), 1.0);
    EXPECT_EQ(Real("object_get_solid", {a}), 0.0);
    EXPECT_EQ(Real("object_get_persistent", {a}), 0.0);
    EXPECT_EQ(Real("object_get_sprite", {a}), -1.0);
    EXPECT_EQ(Real("object_get_mask", {a}), -1.0);
    EXPECT_EQ(Real("object_get_parent", {a}), -1.0);
}

TEST_F(ObjectBuiltins, EventClearsKeepTheListsAndEventAddsOnlySayTheyAreGone)
{
    ASSERT_TRUE(StartGame());
    auto list = [](uint32_t type, int32_t subtype)
    {
        std::vector<int32_t> out(EventList_Items(type, subtype),
                                 EventList_Items(type, subtype) + EventList_Count(type, subtype));
        std::erase_if(out, [](int32_t o) { return o > 3; }); // the internal object
        return out;
    };
    const std::vector<int32_t> step = list(kStep, 0), alarm = list(kAlarm, 1);
    EXPECT_EQ(step, (std::vector<int32_t>{0, 1, 2, 3}));
    ConsoleLines debug;
    {
        DebugConsoleScope scope(debug);
        EXPECT_TRUE(Call("object_event_clear", {0, kStep, 0}).Is(ValueKind::Undefined)); // its own event
        Call("object_event_clear", {3, kAlarm, 1});                                      // inherited
        Call("object_event_clear", {40, kStep, 0});                                      // no such object
        EXPECT_TRUE(Call("object_event_add", {2, kAlarm, 1, "x = 1"}).Is(ValueKind::Undefined));
    }
    EXPECT_EQ(list(kStep, 0), step);
    EXPECT_EQ(list(kAlarm, 1), alarm);
    // Only the object's own event rebuilds the lists (the rebuild logs its pair count); the add only says it is gone.
    const std::string rebuilt = "CreateColPairs took";
    const size_t first = debug.text.find(rebuilt);
    EXPECT_NE(first, std::string::npos) << debug.text;
    EXPECT_EQ(debug.text.find(rebuilt, first + 1), std::string::npos) << debug.text;
    EXPECT_TRUE(debug.text.ends_with("\nobject_event_add :: deprecated function\n")) << debug.text;
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ObjectBuiltins, DeletesThatWouldLeaveReferencesAreRefused)
{
    ASSERT_TRUE(StartGame());
    struct Case
    {
        int32_t object;
        const char* error;
    };
    const Case refused[] = {
        {1, "Trying to delete an object that has instances or child objects."}, // a Cod is in the room
        {0, "Trying to delete an object that has instances or child objects."}, // Fish has a Cod instance below it
        {77, "Trying to delete non-existing object."},
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ(Real("object_delete", {c.object}), 0.0);
        EXPECT_EQ(TakeError(), c.error);
    }
    EXPECT_EQ(Real("object_exists", {0}), 1.0);
    EXPECT_EQ(Real("object_exists", {1}), 1.0);
    // Shark has neither instances nor children: it goes, with its entries in the event lists.
    EXPECT_EQ(Real("object_delete", {2}), 1.0);
    EXPECT_EQ(Real("object_exists", {2}), 0.0);
    for (int32_t i = 0; i < EventList_Count(kDraw, 0); ++i)
        EXPECT_NE(EventList_Items(kDraw, 0)[i], 2);
    EXPECT_EQ(Real("object_delete", {2}), 0.0);
    EXPECT_EQ(TakeError(), "Trying to delete non-existing object.");
    // Minnow is a leaf without instances; after it goes, Cod is still refused for its instance.
    EXPECT_EQ(Real("object_delete", {3}), 1.0);
    EXPECT_EQ(Real("object_delete", {1}), 0.0);
    EXPECT_EQ(TakeError(), "Trying to delete an object that has instances or child objects.");
}

// Random re-parenting of a family of objects against a model of the tree: cycles and missing parents are refused
// with nothing changed, ancestry follows the model, and the per-event lists equal those the model gives from the
// objects' own events.
TEST_F(ObjectBuiltins, ReparentingFollowsAnIndependentModel)
{
    constexpr int32_t kCount = 10;
    gamedata::GameDataWriter w;
    w.options = gamedata::OptionsDesc{};
    std::mt19937 random(12345);
    std::vector<std::set<std::pair<uint32_t, int32_t>>> own(kCount);
    for (int32_t i = 0; i < kCount; ++i)
    {
        gamedata::ObjectDesc o{.name = "obj" + std::to_string(i)};
        for (int32_t e = 0; e < 3; ++e)
        {
            uint32_t type = random() % 2 ? kStep : kAlarm;
            int32_t subtype = int32_t(random() % 4);
            if (own[size_t(i)].insert({type, subtype}).second) o.events.push_back({type, subtype, -1});
        }
        w.AddObject(o);
    }
    gamedata::RoomDesc room;
    room.name = "rm";
    w.AddRoom(room);
    w.header.roomOrder = {0};
    ASSERT_TRUE(Start(w));

    std::vector<int32_t> parent(kCount, -1);
    auto ancestors = [&](int32_t o)
    {
        std::vector<int32_t> out;
        for (int32_t p = parent[size_t(o)]; p >= 0; p = parent[size_t(p)])
            out.push_back(p);
        return out;
    };
    auto expectLists = [&]
    {
        std::map<std::pair<uint32_t, int32_t>, std::vector<int32_t>> lists;
        for (int32_t o = 0; o < kCount; ++o)
        {
            std::set<std::pair<uint32_t, int32_t>> all = own[size_t(o)];
            for (int32_t a : ancestors(o))
                all.insert(own[size_t(a)].begin(), own[size_t(a)].end());
            for (auto key : all)
                lists[key].push_back(o);
        }
        for (uint32_t type : {uint32_t(kStep), uint32_t(kAlarm)})
            for (int32_t sub = 0; sub < 4; ++sub)
            {
                std::vector<int32_t> got(EventList_Items(type, sub),
                                         EventList_Items(type, sub) + EventList_Count(type, sub));
                std::erase_if(got, [&](int32_t o) { return o >= kCount; }); // the internal object
                std::vector<int32_t> want = lists[std::make_pair(type, sub)];
                EXPECT_EQ(got, want) << "type " << type << " subtype " << sub;
            }
    };

    for (int step = 0; step < 400; ++step)
    {
        int32_t o = int32_t(random() % kCount);
        // -1 to kCount: none, an object, or (kCount) a missing one past the internal object.
        int32_t p = int32_t(random() % (kCount + 2)) - 1;
        if (p == kCount) p = kCount + 5;
        std::vector<int32_t> chain = ancestors(p < kCount && p >= 0 ? p : o);
        bool cycle = p >= 0 && p < kCount && (p == o || std::find(chain.begin(), chain.end(), o) != chain.end());
        Call("object_set_parent", {o, p});
        std::string error = TakeError();
        if (p == o)
            EXPECT_EQ(error, "");
        else if (p >= kCount)
            EXPECT_EQ(error, "Setting a non-existing parent.");
        else if (cycle)
            EXPECT_EQ(error, "Creating a cycle in the parent relation.");
        else
        {
            EXPECT_EQ(error, "");
            parent[size_t(o)] = p;
        }
        for (int32_t i = 0; i < kCount; ++i)
            ASSERT_EQ(Real("object_get_parent", {i}), parent[size_t(i)]) << "step " << step << " object " << i;
        int32_t a = int32_t(random() % kCount), b = int32_t(random() % kCount);
        std::vector<int32_t> up = ancestors(a);
        EXPECT_EQ(Real("object_is_ancestor", {a, b}), std::find(up.begin(), up.end(), b) != up.end() ? 1.0 : 0.0);
        if (step % 40 == 0) expectLists();
    }
    expectLists();
}

TEST_F(ObjectBuiltins, InstancesMoveToTheirNewAncestorsFamilies)
{
    ASSERT_TRUE(StartGame());
    CObject* fish = Object_Get(0);
    CObject* shark = Object_Get(2);
    ASSERT_EQ(fish->familyInstances.Count(), 1);
    Call("object_set_parent", {1, 2}); // Cod (with its instance) now under Shark
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(fish->familyInstances.Count(), 0);
    EXPECT_EQ(shark->familyInstances.Count(), 1);
    // A negative parent removes it (stored as -1) and the inherited events with it.
    EXPECT_TRUE(Object_Get(1)->HasEvent(kDraw, 0));
    Call("object_set_parent", {1, -5});
    EXPECT_EQ(Real("object_get_parent", {1}), -1.0);
    EXPECT_FALSE(Object_Get(1)->HasEvent(kDraw, 0));
    EXPECT_EQ(shark->familyInstances.Count(), 0);
    for (int32_t i = 0; i < EventList_Count(kDraw, 0); ++i)
        EXPECT_NE(EventList_Items(kDraw, 0)[i], 1);
}

} // namespace
