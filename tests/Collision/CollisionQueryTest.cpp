// Tests of the collision queries: on random rooms the tree searches, the direct searches and a brute-force scan
// agree; the place tests, notme, targets, the list order, and which instance a query reports first whatever the
// tree's layout.
#include "Collision/CollisionTestFixture.h"

#include "Collision/Collision_Queries.h"
#include "Function/Function_Game.h"
#include "Support/DS_List.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace
{

std::set<int32_t> FoundIds(const CollisionFoundList& found)
{
    std::set<int32_t> ids;
    for (CInstance* i : found)
        ids.insert(i->m_id);
    return ids;
}

class QueryTest : public CollisionTest
{
  protected:
    // A room of n instances of three objects (the third a child of the first) at random places.
    void RandomRoom(std::mt19937& rng, int n)
    {
        objects[0] = BoxObject(8, 8);
        objects[1] = BoxObject(16, 4, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
        objects[2] = BoxObject(5, 12);
        Object_Get(objects[2])->parent = Object_Get(objects[0]);
        Object_Get(objects[2])->parentIndex = objects[0];
        std::uniform_real_distribution<float> pos(0, 200);
        for (int k = 0; k < n; ++k)
        {
            const float x = pos(rng), y = pos(rng);
            all.push_back(Make(objects[k % 3], x, y));
        }
    }
    // Every live instance of the target for which the test holds.
    template <class Test> std::set<int32_t> Brute(int32_t target, Test test)
    {
        std::set<int32_t> ids;
        for (CInstance* i : all)
            if (i->IsLive() && (target == -3 || Instance_IsOfObject(i, target)) && test(i)) ids.insert(i->m_id);
        return ids;
    }
    int32_t objects[3] = {-1, -1, -1};
    std::vector<CInstance*> all;
};

} // namespace

TEST_F(QueryTest, TreeAndDirectSearchesMatchABruteForceScan)
{
    std::mt19937 rng(99);
    RandomRoom(rng, 300);
    std::uniform_real_distribution<float> pos(-10, 210);
    for (int q = 0; q < 150; ++q)
    {
        // Some instances move between queries, so the tree has dirty entries to refresh.
        for (int m = 0; m < 5; ++m)
        {
            CInstance* moved = all[size_t(rng() % all.size())];
            const float x = pos(rng), y = pos(rng);
            moved->SetPosition(x, y);
        }
        const float x1 = pos(rng), y1 = pos(rng), x2 = pos(rng), y2 = pos(rng);
        const int32_t targets[] = {-3, objects[0], objects[1], objects[2]};
        for (int32_t target : targets)
        {
            CollisionFoundList viaTree;
            Collision_FindRectangle(nullptr, x1, y1, x2, y2, target, false, false, &viaTree);
            const auto rect = Brute(target, [&](CInstance* i) { return i->CollisionRectangle(x1, y1, x2, y2, false); });
            ASSERT_EQ(FoundIds(viaTree), rect) << "rectangle, target " << target;

            CollisionFoundList line;
            Collision_FindLine(nullptr, x1, y1, x2, y2, target, false, false, &line);
            ASSERT_EQ(FoundIds(line),
                      Brute(target, [&](CInstance* i) { return i->CollisionLine(x1, y1, x2, y2, false); }))
                << "line, target " << target;

            // The direct form: each instance asked by its id.
            std::set<int32_t> direct;
            for (CInstance* i : all)
                if (Collision_FindRectangle(nullptr, x1, y1, x2, y2, i->m_id, false, false, nullptr))
                    direct.insert(i->m_id);
            if (target == -3)
            {
                ASSERT_EQ(direct, rect);
            }
        }
        // By boxes alone, the objects in turn: the first of them one of whose live instances' boxes meets it.
        const int32_t inTurn[] = {objects[1], objects[2], objects[0]};
        int32_t first = -1;
        for (int32_t k = 2; k >= 0; --k)
            if (!Brute(inTurn[k], [&](CInstance* i) { return i->BoxMeetsRectangle(x1, y1, x2, y2); }).empty())
                first = k;
        ASSERT_EQ(Collision_FirstTargetBoxMeeting(x1, y1, x2, y2, inTurn, 3), first);
        CollisionFoundList circle;
        Collision_FindEllipse(nullptr, x1 - 20, y1 - 20, x1 + 20, y1 + 20, -3, false, false, &circle);
        ASSERT_EQ(FoundIds(circle), Brute(-3, [&](CInstance* i)
                                          { return i->CollisionEllipse(x1 - 20, y1 - 20, x1 + 20, y1 + 20, false); }));
    }
}

TEST_F(QueryTest, PlaceTestsMatchABruteForceScan)
{
    std::mt19937 rng(5);
    RandomRoom(rng, 200);
    CInstance* mover = Make(objects[0], 0, 0);
    std::uniform_real_distribution<float> pos(0, 200);
    for (int q = 0; q < 200; ++q)
    {
        const float x = pos(rng), y = pos(rng);
        // The brute force moves a twin of the mover there.
        CInstance* twin = Make(objects[0], x, y);
        twin->RefreshBoundingBox();
        std::set<int32_t> solid, any, ofFirst;
        for (CInstance* i : all)
        {
            if (!i->IsLive() || !CInstance::Collision(i, twin, true)) continue;
            any.insert(i->m_id);
            if (i->HasFlag(INSTANCE_FLAG_SOLID)) solid.insert(i->m_id);
            if (Instance_IsOfObject(i, objects[0])) ofFirst.insert(i->m_id);
        }
        CInstance::Destroy(twin);
        EXPECT_EQ(CInstance::PlaceFree(mover, x, y), solid.empty()) << x << "," << y;
        EXPECT_EQ(CInstance::PlaceEmpty(mover, x, y, -3), any.empty()) << x << "," << y;
        CollisionFoundList found;
        CInstance::InstancePlace(mover, x, y, objects[0], &found);
        EXPECT_EQ(FoundIds(found), ofFirst) << x << "," << y;
        EXPECT_EQ(CInstance::PlaceMeeting(mover, objects[0], x, y), !ofFirst.empty());
        EXPECT_FLOAT_EQ(mover->m_x, 0); // put back
        EXPECT_FLOAT_EQ(mover->m_y, 0);
    }
}

// A search of several objects by their boxes names the first object in the list one of whose live instances' boxes
// meets the rectangle (a child's instances counting as the parent's), and no later one, whether each object goes
// through the tree or by its own list of instances (a few among many in the tree) or some one way and some the other:
// a deactivated instance, where a moved one stood before its move and where a destroyed one stood are met by none.
TEST_F(QueryTest, TheFirstObjectWhoseBoxesMeetARectangle)
{
    const uint32_t kFlags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL;
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10), child = BoxObject(10, 10, kFlags, a),
                  asleep = BoxObject(10, 10), none = BoxObject(10, 10),
                  many = BoxObject(4, 4, kFlags | OBJECT_FLAG_SOLID);
    Make(a, 0, 0);
    Make(b, 50, 0);
    Make(b, 1002, 1002);
    Make(child, 100, 0);
    Make(asleep, 150, 0)->Deactivate();
    CInstance* moved = Make(a, 200, 0);
    CInstance* destroyed = Make(a, 250, 0);
    const struct
    {
        const char* what;
        float x1, y1, x2, y2;
        std::vector<int32_t> targets;
        int32_t first, crowded; // alone, and among the many
    } kCases[] = {
        {"nothing there", 20, 20, 40, 40, {a, b, child}, -1, -1},
        {"only the second's box", 45, 2, 52, 4, {a, b}, 1, 1},
        {"corners given backwards", 52, 4, 45, 2, {a, b}, 1, 1},
        {"a box's left edge", 30, 0, 50, 3, {a, b}, 1, 1},
        {"just beyond a box's right edge", 60, 0, 70, 3, {a, b}, -1, -1},
        {"both boxes: the first listed", 5, 5, 55, 6, {b, a}, 0, 0},
        {"the child's instance for its parent", 98, 0, 102, 2, {b, a}, 1, 1},
        {"an object with no instances passed over", 1, 1, 2, 2, {none, a}, 1, 1},
        {"only a deactivated instance", 150, 0, 159, 9, {asleep, b}, -1, -1},
        {"where the moved one stood", 200, 0, 209, 9, {a}, -1, -1},
        {"where the moved one stands", 300, 0, 309, 9, {b, a}, 1, 1},
        {"where the destroyed one stood", 250, 0, 259, 9, {a}, -1, -1},
        {"no objects", 0, 0, 300, 10, {}, -1, -1},
        {"the tree's object before a listed one", 1001, 1001, 1003, 1003, {many, b}, 1, 0},
        {"a listed object before the tree's", 1001, 1001, 1003, 1003, {b, many}, 0, 0},
        {"the tree's object after a listed one", 1021, 1021, 1022, 1022, {b, many}, -1, 1},
        {"a listed object after the tree's", 45, 2, 52, 4, {many, b}, 1, 1},
    };
    moved->SetPosition(300, 0);
    CInstance::Destroy(destroyed);
    for (const bool crowded : {false, true})
    {
        if (crowded)
        {
            for (int k = 0; k < 3000; ++k)
                Make(many, float(1000 + k % 50 * 10), float(1000 + k / 50 * 10));
            CObject* object;
            Collision_UpdateDirtyInstances();
            ASSERT_EQ(Collision_PrepareTreeForTarget(many, &object), 1);
            ASSERT_EQ(Collision_PrepareTreeForTarget(a, &object), 2);
            ASSERT_EQ(Collision_PrepareTreeForTarget(b, &object), 2);
        }
        for (const auto& c : kCases)
        {
            const int32_t expected = crowded ? c.crowded : c.first;
            EXPECT_EQ(
                Collision_FirstTargetBoxMeeting(c.x1, c.y1, c.x2, c.y2, c.targets.data(), int32_t(c.targets.size())),
                expected)
                << c.what << (crowded ? ", among the many" : "");
            // No rectangle search finds an instance of an object before the first whose boxes meet it.
            const size_t before = expected < 0 ? c.targets.size() : size_t(expected);
            for (size_t k = 0; k < before; ++k)
                for (const bool precise : {false, true})
                    EXPECT_EQ(
                        Collision_FindRectangle(nullptr, c.x1, c.y1, c.x2, c.y2, c.targets[k], precise, false, nullptr),
                        nullptr)
                        << c.what;
        }
    }
}

TEST_F(QueryTest, TheCallerIsSkippedWhereTheQuerySaysSo)
{
    const int32_t object = BoxObject(10, 10);
    CInstance* self = Make(object, 0, 0);
    // instance_place at the caller's own place does not report the caller.
    EXPECT_EQ(CInstance::InstancePlace(self, 0, 0, object, nullptr), nullptr);
    // collision_rectangle with notme and the caller's id finds nothing; without notme it finds the caller.
    EXPECT_EQ(Collision_FindRectangle(self, 0, 0, 5, 5, self->m_id, false, true, nullptr), nullptr);
    EXPECT_EQ(Collision_FindRectangle(self, 0, 0, 5, 5, self->m_id, false, false, nullptr), self);
    EXPECT_EQ(Collision_FindPoint(self, 2, 2, object, false, true, nullptr), nullptr);
    // position_meeting tests the caller itself through -1.
    EXPECT_TRUE(Instance_PositionMeetingQuery(self, self, 2, 2, -1));
    EXPECT_FALSE(Instance_PositionMeetingQuery(self, self, 20, 2, -1));
    // Unknown objects and noone find nothing.
    EXPECT_EQ(Collision_FindRectangle(nullptr, 0, 0, 5, 5, 999, false, false, nullptr), nullptr);
    EXPECT_EQ(Collision_FindRectangle(nullptr, 0, 0, 5, 5, -4, false, false, nullptr), nullptr);
}

TEST_F(QueryTest, PlaceFreeMeetsSolidsKeptOutOfTheTree)
{
    const int32_t mover = BoxObject(10, 10);
    const int32_t hidden = BoxObject(10, 10, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SOLID); // no 0x10
    CInstance* self = Make(mover, 0, 0);
    Make(hidden, 50, 0);
    EXPECT_FALSE(CInstance::PlaceFree(self, 45, 0));
    EXPECT_TRUE(CInstance::PlaceFree(self, 30, 0));
}

TEST_F(QueryTest, OrderedListsPutTheNearestFirstAndKeepTiesInFoundOrder)
{
    const int32_t object = BoxObject(4, 4);
    CInstance* far = Make(object, 30, 0);
    CInstance* near = Make(object, 10, 0);
    CInstance* tieA = Make(object, 0, 20);
    CInstance* tieB = Make(object, 0, -20);
    CollisionFoundList found{far, tieA, near, tieB};
    Collision_OrderByDistance(found, 0, 0);
    const CollisionFoundList expected{near, tieA, tieB, far};
    EXPECT_EQ(found, expected);
}

namespace
{

// The id a first-hit built-in answered, or -4 for noone.
int32_t FoundId(const RValue& result)
{
    return result.Is(ValueKind::Ref) ? result.v32 : int32_t(result.val);
}

std::vector<int32_t> IdsOf(const std::vector<CInstance*>& instances)
{
    std::vector<int32_t> ids;
    for (const CInstance* i : instances)
        ids.push_back(i->m_id);
    return ids;
}

} // namespace

// The queries that may go through the tree report their hits by id (the first hit the earliest made, a list in the
// order made), the others in their candidates' order (the room's list by depth, the object's list), however the
// tree's entries happen to lie: a grid of boxes made back to front at mixed depths, then half of them moved across
// the others so that their entries are refreshed into new places, each built-in asked before and after the moves.
TEST_F(CollisionTest, QueriesReportTheirHitsInTheirOwnOrderWhateverTheTreesLayout)
{
    const int32_t box = BoxObject(8, 8), other = BoxObject(8, 8), wide = BoxObject(30, 20);
    std::vector<CInstance*> made;
    for (int k = 0; k < 48; ++k)
    {
        const int cell = 47 - k;
        made.push_back(Make(k % 4 == 3 ? other : box, float(cell % 8 * 6), float(cell / 8 * 6), (k * 5) % 7 - 3));
    }
    CInstance* mover = Make(wide, 500, 500);

    using Test = std::function<bool(CInstance*)>;
    const struct
    {
        const char* name;
        BuiltinFunctionPtr first, list;
        std::vector<double> before, after; // the arguments either side of the target
        bool byId;                         // may go through the tree
        Test hit;
    } kQueries[] = {
        {"collision_rectangle",
         F_CollisionRectangle,
         F_CollisionRectangleList,
         {10, 8, 34, 26},
         {0, 1},
         true,
         [](CInstance* i) { return i->CollisionRectangle(10, 8, 34, 26, false); }},
        {"collision_line",
         F_CollisionLine,
         F_CollisionLineList,
         {2, 36, 46, 3},
         {0, 1},
         true,
         [](CInstance* i) { return i->CollisionLine(2, 36, 46, 3, false); }},
        {"instance_place",
         F_InstancePlace,
         F_InstancePlaceList,
         {8, 10},
         {},
         true,
         [mover](CInstance* i)
         {
             mover->SetPosition(8, 10);
             const bool hit = CInstance::Collision(i, mover, true);
             mover->SetPosition(500, 500);
             return hit;
         }},
        {"collision_point",
         F_CollisionPoint,
         F_CollisionPointList,
         {13, 13},
         {0, 1},
         false,
         [](CInstance* i) { return i->CollisionPoint(13, 13, false); }},
        {"collision_circle",
         F_CollisionCircle,
         F_CollisionCircleList,
         {24, 18, 9},
         {0, 1},
         false,
         [](CInstance* i) { return i->CollisionEllipse(15, 9, 33, 27, false); }},
        {"instance_position",
         F_InstancePosition,
         F_InstancePositionList,
         {25, 19},
         {},
         false,
         [](CInstance* i) { return i->CollisionPoint(25, 19, true); }},
    };
    auto call = [&](BuiltinFunctionPtr f, std::vector<double> values)
    {
        std::vector<RValue> args;
        for (double v : values)
            args.emplace_back(v);
        RValue result;
        f(result, mover, mover, int(args.size()), args.data());
        return result;
    };

    bool layoutDiffered = false;
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
            for (size_t k = 0; k < made.size(); k += 2)
                made[k]->SetPosition(42 - made[k]->m_x, 30 - made[k]->m_y);
        for (int32_t target : {box, -3})
        {
            // The candidates' order of a direct search.
            std::vector<CInstance*> candidates;
            if (target == -3)
                for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
                    candidates.push_back(i);
            else
                for (CInstance* i : Object_Get(target)->familyInstances.Instances())
                    candidates.push_back(i);
            for (const auto& q : kQueries)
            {
                const std::string where =
                    std::string(q.name) + ", target " + std::to_string(target) + ", round " + std::to_string(round);
                std::vector<CInstance*> expected;
                for (CInstance* i : candidates)
                    if (i != mover && (target == -3 || Instance_IsOfObject(i, target)) && q.hit(i))
                        expected.push_back(i);
                if (q.byId) std::sort(expected.begin(), expected.end(), Collision_Before);
                ASSERT_GT(expected.size(), 1u) << where;

                std::vector<double> values = q.before;
                values.push_back(target);
                values.insert(values.end(), q.after.begin(), q.after.end());
                RValue first = call(q.first, values);
                EXPECT_EQ(FoundId(first), expected.front()->m_id) << where;
                first.Free();

                const int32_t handle = DsList_Create();
                values.insert(values.end(), {double(handle), 0});
                RValue count = call(q.list, values);
                EXPECT_EQ(count.val, double(expected.size())) << where;
                std::vector<int32_t> listed;
                CDS_List* list = DsList_Get(handle);
                for (int32_t k = 0; k < list->Size(); ++k)
                    listed.push_back(FoundId(*list->Get(k)));
                EXPECT_EQ(listed, IdsOf(expected)) << where;
                DsList_Destroy(handle);
            }
        }
        // The fixture is worth its name only while the tree meets the boxes out of the order they were made in.
        ASSERT_TRUE(Collision_Tree);
        std::vector<CInstance*> layout;
        Collision_Tree->SearchEach({-100, -100, 100, 100},
                                   [&](CInstance* i)
                                   {
                                       layout.push_back(i);
                                       return true;
                                   });
        layoutDiffered |= !std::is_sorted(layout.begin(), layout.end(), Collision_Before);
    }
    EXPECT_TRUE(layoutDiffered);
}
