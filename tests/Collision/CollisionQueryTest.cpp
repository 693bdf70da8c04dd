// Tests of the collision queries: on random rooms the tree searches, the direct searches and a brute-force scan
// agree; the place tests, notme, targets and the list order.
#include "Collision/CollisionTestFixture.h"

#include "Collision/Collision_Queries.h"

#include <algorithm>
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
