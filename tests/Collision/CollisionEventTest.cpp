// Tests of collision tracking and the collision-event pass: standing overlaps fire every step on both sides, solids
// are moved back, a destroyed instance drops out of later pairs, and tree membership follows the object flags.
#include "Collision/CollisionTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

namespace
{

int Count(const std::vector<std::string>& events, const std::string& e)
{
    return int(std::count(events.begin(), events.end(), e));
}

std::string Collided(int32_t withObject, const CInstance* on)
{
    return "4:" + std::to_string(withObject) + "@" + std::to_string(on->m_id);
}

// One step of a crowd moving by its speeds in a square room of that side, turning back at its walls.
void StepCrowd(const std::vector<CInstance*>& crowd, float side)
{
    for (CInstance* i : crowd)
    {
        i->m_xprevious = i->m_x;
        i->m_yprevious = i->m_y;
        if (i->m_x < 0 || i->m_x > side) i->SetHSpeed(-i->m_hspeed);
        if (i->m_y < 0 || i->m_y > side) i->SetVSpeed(-i->m_vspeed);
        i->SetPosition(i->m_x + i->m_hspeed, i->m_y + i->m_vspeed);
    }
}

// One collision-event pass, every stride-th instance of the crowd from the first stamped as examined in it already,
// its events appended as (step, event, instance, other instance), with instances named by their creation order.
void StampedPassInto(std::vector<uint64_t>& events, int step, const std::map<const CInstance*, uint64_t>& order,
                     const std::vector<CInstance*>& crowd, size_t first, size_t stride)
{
    for (size_t k = first; k < crowd.size(); k += stride)
        crowd[k]->m_collisionStamp = Collision_PassNumber;
    Instance_RecordedEvents().clear();
    Collision_ProcessEvents();
    for (const RecordedInstanceEvent& e : Instance_RecordedEvents())
        events.push_back(uint64_t(step) << 48 | uint64_t(e.subtype) << 32 | order.at(e.self) << 16 | order.at(e.other));
}

// The leaf entries under the node.
int32_t TreeEntries(const RTreeNode* node)
{
    if (node->level == 0) return node->count;
    int32_t count = 0;
    for (int32_t k = 0; k < node->count; ++k)
        count += TreeEntries(node->entries[k].child);
    return count;
}

// The events of a play examined through the grid from that many instances on are those of the tree's searches.
template <class Play> void ExpectTheGridPlaysAsTheSearches(Play&& play, int32_t gridFrom, size_t atLeast)
{
    const std::vector<uint64_t> byTree = play(INT32_MAX);
    EXPECT_GT(byTree.size(), atLeast);
    EXPECT_EQ(play(gridFrom), byTree);
}

} // namespace

TEST_F(CollisionTest, AStandingOverlapFiresEveryStepOnBothSides)
{
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10);
    CollisionEvent(a, b); // only A has a handler: the pair is tested, B runs nothing
    CInstance* ia = Make(a, 0, 0);
    CInstance* ib = Make(b, 5, 5);
    for (int step = 1; step <= 3; ++step)
    {
        if (step == 2) CollisionEvent(b, a);
        Instance_RecordedEvents().clear();
        Collision_ProcessEvents();
        const auto events = Events();
        EXPECT_EQ(Count(events, Collided(b, ia)), 1) << "step " << step;
        EXPECT_EQ(Count(events, Collided(a, ib)), step == 1 ? 0 : 1) << "step " << step;
    }
    EXPECT_EQ(Collision_PassNumber, 3);
}

TEST_F(CollisionTest, InstancesApartOrMerelyTouchingDoNotCollide)
{
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10);
    CollisionEvent(a, b);
    Make(a, 0, 0);
    Make(b, 10, 0); // touching edges
    Make(b, 40, 40);
    Collision_ProcessEvents();
    EXPECT_TRUE(Events().empty());
}

TEST_F(CollisionTest, SolidOverlapsMoveBothBack)
{
    const int32_t a = BoxObject(10, 10),
                  wall = BoxObject(10, 10, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
    CollisionEvent(a, wall);
    CInstance* mover = Make(a, 0, 0);
    Make(wall, 20, 0);
    mover->m_xprevious = 0;
    mover->m_yprevious = 0;
    mover->SetHSpeed(15);
    mover->SetPosition(15, 0); // the motion phase moved it into the wall
    Collision_ProcessEvents();
    // Moved back, moved on by its speed, and moved back again: the pass tests with the boxes as they stand.
    EXPECT_FLOAT_EQ(mover->m_x, 0);
    EXPECT_EQ(Count(Events(), Collided(wall, mover)), 1);
}

TEST_F(CollisionTest, AnInstanceDestroyedByAnEarlierEventTakesPartInNoLaterPair)
{
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10);
    CollisionEvent(a, b);
    CollisionEvent(b, a);
    CInstance* ia = Make(a, 0, 0);
    CInstance* ib1 = Make(b, 2, 2);
    CInstance* ib2 = Make(b, 4, 4);
    static CInstance* s_victim;
    s_victim = ia;
    Instance_RecordedEventAction() = [](CInstance* self, CInstance*, int32_t type, int32_t)
    {
        if (self == s_victim && type == EVENT_COLLISION) CInstance::Destroy(self);
    };
    Collision_ProcessEvents();
    const auto events = Events();
    EXPECT_EQ(Count(events, Collided(b, ia)), 1);
    EXPECT_EQ(Count(events, Collided(a, ib1)) + Count(events, Collided(a, ib2)), 1);
}

TEST_F(CollisionTest, TreeMembershipFollowsTheObjectFlags)
{
    const int32_t plain = BoxObject(4, 4),
                  solid = BoxObject(4, 4, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
    const int32_t outside = BoxObject(4, 4, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SOLID); // no 0x10
    CInstance* p = Make(plain, 0, 0);
    CInstance* s = Make(solid, 10, 0);
    CInstance* o = Make(outside, 20, 0);
    Collision_UpdateDirtyInstances();
    EXPECT_FALSE(p->HasFlag(INSTANCE_FLAG_IN_TREE));
    EXPECT_TRUE(s->HasFlag(INSTANCE_FLAG_IN_TREE));
    EXPECT_FALSE(o->HasFlag(INSTANCE_FLAG_IN_TREE));

    // The first query on all instances puts every instance with a sprite into the tree, once.
    CObject* object;
    EXPECT_EQ(Collision_PrepareTreeForTarget(-3, &object), 1);
    EXPECT_TRUE(p->HasFlag(INSTANCE_FLAG_IN_TREE));
    EXPECT_TRUE(Collision_AllInTree);

    // Leaving takes the entry out (the query put the others in, whatever their object's flags); a reset empties
    // everything.
    Collision_RemoveInstance(s);
    EXPECT_FALSE(s->HasFlag(INSTANCE_FLAG_IN_TREE));
    const float min[2] = {-100, -100}, max[2] = {100, 100};
    EXPECT_EQ(Collision_Tree->Search(min, max, nullptr, nullptr), 2);
    Collision_ResetTree();
    EXPECT_EQ(Collision_Tree->Search(min, max, nullptr, nullptr), 0);
}

TEST_F(CollisionTest, MovedInstancesAreFoundAtTheirNewPlace)
{
    const int32_t solid = BoxObject(4, 4, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
    CInstance* s = Make(solid, 0, 0);
    Collision_UpdateDirtyInstances();
    for (float x = 10; x <= 100; x += 10)
    {
        s->SetPosition(x, x);
        Collision_UpdateDirtyInstances();
        const float atNew[2] = {x + 1, x + 1}, atOld[2] = {x - 9, x - 9};
        EXPECT_EQ(Collision_Tree->Search(atNew, atNew, nullptr, nullptr), 1);
        EXPECT_EQ(Collision_Tree->Search(atOld, atOld, nullptr, nullptr), 0);
    }
}

TEST_F(CollisionTest, RebuildFillsTheTreeFromTheRoom)
{
    const int32_t solid = BoxObject(4, 4, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
    const int32_t kept = BoxObject(4, 4);
    Object_Get(kept)->flags |= OBJECT_FLAG_KEPT_IN_TREE;
    for (int k = 0; k < 30; ++k)
    {
        Make(solid, float(k * 5), 0);
        Make(kept, float(k * 5), 50);
    }
    Collision_RebuildTree(false);
    const float min[2] = {-10, -10}, max[2] = {1000, 1000};
    EXPECT_EQ(Collision_Tree->Search(min, max, nullptr, nullptr), 60);
    Collision_RebuildTree(true); // kept-in-tree flags cleared: only the solids remain
    EXPECT_EQ(Collision_Tree->Search(min, max, nullptr, nullptr), 30);
}

// A precise instance of a sprite with several frames can start touching without moving (its frame changes), so it
// stays on the event list from pass to pass; other instances leave it after their search.
TEST_F(CollisionTest, PreciseMultiFrameInstancesAreHeldOverForTheNextPass)
{
    // Frame 0 is solid only in its left column, frame 1 everywhere.
    auto mask = [](int32_t frame, int32_t x, int32_t) { return frame == 1 || x == 0; };
    const struct
    {
        int32_t frames;
        bool precise;
        bool heldOver;
    } kCases[] = {{2, true, true}, {1, true, false}, {2, false, false}};
    for (const auto& c : kCases)
    {
        Collision_Init();
        const int32_t sprite = m_nextSprite++;
        AddSprite(sprite, 0, 0, 9, 9, 0, 0, c.frames);
        if (c.precise) TestSprite_Masks(TestSprite(sprite), mask);
        const int32_t a = AddObject(sprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL);
        const int32_t b = BoxObject(4, 4);
        CollisionEvent(a, b);
        CInstance* ia = Make(a, 1000 * sprite, 0);
        // Precise: inside A's box, clear of frame 0's column; plain: apart (a touching pair stays listed anyway).
        Make(b, 1000 * sprite + (c.precise ? 5 : 50), 5);
        Instance_RecordedEvents().clear();
        Collision_ProcessEvents();
        EXPECT_EQ(ia->m_collisionEventLink.list == &Collision_EventList, c.heldOver)
            << c.frames << " frames, precise " << c.precise;
        if (!c.precise) continue;
        EXPECT_TRUE(Events().empty());
        ia->m_imageIndex = 1; // the frame changes, nothing moves
        for (int pass = 0; pass < 3; ++pass)
        {
            Instance_RecordedEvents().clear();
            Collision_ProcessEvents();
            EXPECT_EQ(Count(Events(), Collided(b, ia)), c.heldOver ? 1 : 0) << c.frames << " frames, pass " << pass;
        }
    }
}

// Events fire pair by pair in the order the pass finds its pairs: instances from the front of the event list, each
// one's partners in the order of their ids. A crowd of four kinds (one of them solid) moving about for many steps
// must keep producing exactly the sequence of events it always produced, folded into one digest of (step, event,
// instance, other instance) with instances named by their creation order.
TEST_F(CollisionTest, TheOrderOfEventsAcrossMovesStaysAsItWas)
{
    Crowd c;
    MakeCrowdKinds(c);
    ScatterCrowd(c);
    const std::vector<CInstance*>& crowd = c.instances;
    const std::map<const CInstance*, uint64_t>& order = c.order;
    uint64_t digest = 1469598103934665603ull;
    auto fold = [&](uint64_t v)
    {
        digest ^= v;
        digest *= 1099511628211ull;
    };
    size_t fired = 0;
    for (int step = 0; step < 60; ++step)
    {
        StepCrowd(crowd, 160);
        Instance_RecordedEvents().clear();
        Collision_ProcessEvents();
        for (const RecordedInstanceEvent& e : Instance_RecordedEvents())
        {
            ASSERT_EQ(e.type, EVENT_COLLISION);
            fold(uint64_t(step) << 48 | uint64_t(e.subtype) << 32 | order.at(e.self) << 16 | order.at(e.other));
            ++fired;
        }
    }
    EXPECT_GT(fired, 500u);
    EXPECT_EQ(digest, 0x816b1b775a0b8b52ull) << std::hex << digest << std::dec << " after " << fired << " events";
}

// A look at a crowd changes nothing it does. Between the steps every instance is asked what it would meet where it
// stands and a little aside (instance_place against each kind, the first hit and the list), as a watch of a game asks
// of its fish. The crowd's collision events move their instances by the order they fire in (each by the count of
// events fired before it), so a change of that order shows in where the crowd ends up. Looked at or not, the crowd
// fires the same events in the same order and ends in the same places. Every query first refreshes the tree entries
// of the instances moved since the pass: with the events in the order of the tree's layout, the look laid the tree
// out otherwise and the crowd parted ways from the first look on.
TEST_F(CollisionTest, LookingAtACrowdChangesNothingItDoes)
{
    Crowd c;
    MakeCrowdKinds(c);
    static int64_t s_fired;
    Instance_RecordedEventAction() = [](CInstance* self, CInstance*, int32_t type, int32_t)
    {
        if (type != EVENT_COLLISION) return;
        ++s_fired;
        self->SetPosition(self->m_x + float(s_fired % 3) - 1.0f, self->m_y);
    };
    auto play = [&](bool look)
    {
        Collision_ResetTree();
        s_fired = 0;
        ScatterCrowd(c);
        const std::vector<CInstance*>& crowd = c.instances;
        const std::map<const CInstance*, uint64_t>& order = c.order;
        std::vector<uint64_t> seen; // every event, then where every instance ended
        for (int step = 0; step < 60; ++step)
        {
            StepCrowd(crowd, 160);
            Instance_RecordedEvents().clear();
            Collision_ProcessEvents();
            for (const RecordedInstanceEvent& e : Instance_RecordedEvents())
                seen.push_back(uint64_t(step) << 48 | uint64_t(e.subtype) << 32 | order.at(e.self) << 16 |
                               order.at(e.other));
            if (!look) continue;
            for (CInstance* i : crowd)
                for (const int32_t kind : c.kinds)
                {
                    std::vector<CInstance*> list;
                    CInstance::InstancePlace(i, i->m_x, i->m_y, kind, nullptr);
                    CInstance::InstancePlace(i, i->m_x + 3.0f, i->m_y - 2.0f, kind, &list);
                }
        }
        for (CInstance* i : crowd)
        {
            uint32_t x, y;
            std::memcpy(&x, &i->m_x, sizeof x);
            std::memcpy(&y, &i->m_y, sizeof y);
            seen.push_back(uint64_t(x) << 32 | y);
        }
        for (CInstance* i : crowd)
            CInstance::Destroy(i);
        return seen;
    };
    const std::vector<uint64_t> unseen = play(false);
    EXPECT_GT(unseen.size(), 500u);
    EXPECT_EQ(play(true), unseen);
}

// A pass examining a crowd (long enough that its searches go through the grid of the tree's leaves) still considers
// every overlapping pair once, from the side examined first, and drops an instance destroyed by an earlier event.
TEST_F(CollisionTest, ACrowdedPassConsidersEachPairOnceAndDropsTheDestroyed)
{
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10);
    CollisionEvent(a, b);
    CollisionEvent(b, a);
    std::vector<std::pair<CInstance*, CInstance*>> pairs;
    for (int k = 0; k < 40; ++k)
        pairs.push_back({Make(a, float(40 * k), 0), Make(b, float(40 * k + 5), 5)});
    CInstance* victim = Make(a, 0, 200);
    CInstance* ib1 = Make(b, 2, 202);
    CInstance* ib2 = Make(b, 4, 204);
    static CInstance* s_victim;
    s_victim = victim;
    Instance_RecordedEventAction() = [](CInstance* self, CInstance*, int32_t type, int32_t)
    {
        if (self == s_victim && type == EVENT_COLLISION) CInstance::Destroy(self);
    };
    Collision_ProcessEvents();
    const auto events = Events();
    for (const auto& [ia, ib] : pairs)
    {
        EXPECT_EQ(Count(events, Collided(b, ia)), 1) << ia->m_x;
        EXPECT_EQ(Count(events, Collided(a, ib)), 1) << ia->m_x;
    }
    EXPECT_EQ(Count(events, Collided(b, victim)), 1);
    EXPECT_EQ(Count(events, Collided(a, ib1)) + Count(events, Collided(a, ib2)), 1);
}

// An instance examined while its box stands off its own tree entry (its search cannot find itself) is still known as
// examined when a later instance finds that entry: the pair with it is considered once.
TEST_F(CollisionTest, AnInstanceItsOwnSearchMissesStillCountsAsExamined)
{
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10);
    CollisionEvent(a, b);
    CollisionEvent(b, a);
    for (int k = 0; k < 60; ++k)
        Make(a, float(40 * k), 1000);
    CInstance* later = Make(b, 108, 100);
    CInstance* first = Make(a, 100, 100); // at the front of the event list
    Collision_UpdateDirtyInstances();
    // The box moves off the entry (100..110) without the tree hearing of it, still overlapping the other.
    first->m_bboxLeft += 11;
    first->m_bboxRight += 11;
    Collision_ProcessEvents();
    const auto events = Events();
    EXPECT_EQ(Count(events, Collided(b, first)), 1);
    EXPECT_EQ(Count(events, Collided(a, later)), 1);
}

// A crowded pass examined through the grid of the tree's entries finds the same pairs in the same order as the tree's
// own searches, over steps of a dense crowd that also holds what the grid's sweep cannot take as it stands: instances
// whose box stands off their entry, a box with a NaN side, instances on the event list but kept out of the tree, a
// huge one over many cells, parked ones far off, and instances whose stamp already names the pass. Now and then a few
// instances are destroyed and as many made (their entries leave the grid, their slots are handed out again), and once
// the tree is made anew from the room (the grid with it).
TEST_F(CollisionTest, TheGridFindsThePairsOfTheTreesSearchesInTheirOrder)
{
    const int32_t kinds[] = {BoxObject(6, 6),
                             BoxObject(10, 10),
                             BoxObject(16, 8),
                             BoxObject(12, 12, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID),
                             BoxObject(9, 9, OBJECT_FLAG_VISIBLE),
                             BoxObject(300, 200)};
    for (int k = 0; k < 4; ++k)
        CollisionEvent(kinds[k], kinds[(k + 1) % 4]);
    CollisionEvent(kinds[0], kinds[2]);
    CollisionEvent(kinds[4], kinds[1]); // kinds[4] has no place in the tree
    CollisionEvent(kinds[5], kinds[0]);
    auto play = [&](int32_t gridFrom)
    {
        Collision_ResetTree();
        Collision_GridFromExamined = gridFrom;
        std::mt19937 rng(99);
        std::uniform_real_distribution<float> at(0.0f, 90.0f), speed(-2.0f, 2.0f);
        std::map<const CInstance*, uint64_t> order;
        std::vector<CInstance*> crowd = Scatter(rng, at, speed, 130, order,
                                                [&](int k, float x, float y)
                                                {
                                                    const int32_t kind = k == 7 ? kinds[5] : kinds[k % 5];
                                                    return k % 41 == 3 ? Make(kind, -1e8f, float(k)) : Make(kind, x, y);
                                                });
        std::vector<uint64_t> events;
        uint64_t made = crowd.size();
        for (int step = 0; step < 30; ++step)
        {
            if (step % 7 == 4)
                for (size_t n = 0; n < 3; ++n)
                {
                    const size_t k = (size_t(step) * 5 + n * 37) % crowd.size();
                    CInstance::Destroy(crowd[k]);
                    const float x = std::floor(at(rng));
                    crowd[k] = Make(kinds[n], x, std::floor(at(rng)));
                    crowd[k]->SetHSpeed(speed(rng));
                    crowd[k]->SetVSpeed(speed(rng));
                    order[crowd[k]] = made++;
                }
            if (step % 7 == 4) room->RemoveDestroyedInstances(false);
            if (step == 15) Collision_RebuildTree(false);
            StepCrowd(crowd, 90);
            Collision_UpdateDirtyInstances();
            for (size_t k = size_t(step % 3); k < crowd.size(); k += 11)
            {
                crowd[k]->m_bboxLeft += 3; // off its entry, still on some of it
                crowd[k]->m_bboxRight += 3;
            }
            crowd[size_t(step % 13) + 20]->m_bboxTop = std::numeric_limits<float>::quiet_NaN();
            StampedPassInto(events, step, order, crowd, size_t(step % 5), 17);
            // The grid holds the tree's entries, none more (a destroyed instance's, those of the tree made anew).
            EXPECT_EQ(Collision_GridEntryCount(), TreeEntries(Collision_Tree->Root())) << "step " << step;
        }
        for (CInstance* i : crowd)
            CInstance::Destroy(i);
        return events;
    };
    ExpectTheGridPlaysAsTheSearches(play, 48, 2000);
}

// A crowd among which only a few instances have collision events (colliders with an event for the crowd's kind and
// for each other) is examined through the searches of those few: the same pairs in the same order as the tree's
// searches. Halfway through, a kind without events gains one for the crowd's kind: its instances find their pairs
// from the next pass on.
TEST_F(CollisionTest, AFewInstancesWithEventsInACrowdWithoutFindThePairsOfTheTreesSearches)
{
    const int32_t fish = BoxObject(8, 8), collider = BoxObject(14, 14), late = BoxObject(10, 6);
    CollisionEvent(collider, fish);
    CollisionEvent(collider, collider);
    Object_Get(late)->flags |= OBJECT_FLAG_COLLISION;
    auto play = [&](int32_t gridFrom)
    {
        Collision_ResetTree();
        Collision_GridFromExamined = gridFrom;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(0.0f, 70.0f), speed(-2.0f, 2.0f);
        std::map<const CInstance*, uint64_t> order;
        const std::vector<CInstance*> crowd =
            Scatter(rng, at, speed, 160, order,
                    [&](int k, float x, float y) {
                        return Make(k % 40 == 5 ? collider : k % 50 == 9 ? late : fish, x, y);
                    });
        std::vector<uint64_t> events;
        for (int step = 0; step < 30; ++step)
        {
            if (step == 15) RecordEvent(late, EVENT_COLLISION, fish);
            StepCrowd(crowd, 70);
            StampedPassInto(events, step, order, crowd, size_t(step % 7), 23);
        }
        // The late kind's instances (numbers 9, 59, 109 and 159) have met the crowd since it gained the event.
        const auto lateMet = [&](uint64_t e)
        { return e >> 48 >= 15 && (e >> 32 & 0xFFFF) == uint64_t(fish) && (e >> 16 & 0xFFFF) % 50 == 9; };
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), lateMet));
        Object_Get(late)->RemoveOwnEvent(EVENT_COLLISION, fish);
        for (CInstance* i : crowd)
            CInstance::Destroy(i);
        return events;
    };
    ExpectTheGridPlaysAsTheSearches(play, 48, 200);
}

// The grid's facts of an instance the event list's walk takes come from the walk; the other entries' are read after it.
// Those must match the tree's searches too: instances standing still (in the tree, off the list), solid ones of an
// object without events of its own (never on the list, then kept in the tree by a query over all instances), one of
// those changed into an object with events, and stamps that already name the pass.
TEST_F(CollisionTest, TheGridReadsTheEntriesTheWalkDoesNotTakeAsTheSearchesDo)
{
    const int32_t mover = BoxObject(8, 8), still = BoxObject(10, 6),
                  wall = BoxObject(12, 12, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID);
    CollisionEvent(mover, still);
    CollisionEvent(still, mover);
    RecordEvent(mover, EVENT_COLLISION, wall); // the wall's object keeps no events of its own
    auto play = [&](int32_t gridFrom)
    {
        Collision_ResetTree();
        Collision_GridFromExamined = gridFrom;
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> at(0.0f, 70.0f), speed(-2.0f, 2.0f);
        std::vector<CInstance*> crowd, moving;
        std::map<const CInstance*, uint64_t> order;
        for (int k = 0; k < 90; ++k)
        {
            const float x = std::floor(at(rng));
            const float y = std::floor(at(rng));
            CInstance* i = Make(k % 3 == 0 ? mover : k % 3 == 1 ? still : wall, x, y);
            order[i] = uint64_t(k);
            crowd.push_back(i);
            if (k % 3 != 0) continue;
            const float hspeed = speed(rng);
            i->SetHSpeed(hspeed);
            i->SetVSpeed(speed(rng));
            moving.push_back(i);
        }
        std::vector<uint64_t> events;
        for (int step = 0; step < 24; ++step)
        {
            StepCrowd(moving, 70);
            if (step == 6)
            {
                CObject* none = nullptr;
                Collision_PrepareTreeForTarget(-3, &none);
            }
            if (step == 10) CInstance::ChangeObject(crowd[2], mover, false);
            Collision_UpdateDirtyInstances();
            StampedPassInto(events, step, order, crowd, size_t(step % 4), 7);
        }
        for (CInstance* i : crowd)
            CInstance::Destroy(i);
        return events;
    };
    ExpectTheGridPlaysAsTheSearches(play, 2, 300);
}

// A box that grows or turns while the instance's origin stays put (scale, angle, sprite or mask) is refreshed in the
// tree like a move: the neighbour it now reaches, examined first, finds its entry there.
TEST_F(CollisionTest, ABoxThatChangesWithoutAMoveMeetsWhatItNowReaches)
{
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10), wide = BoxObject(30, 10);
    CollisionEvent(a, b);
    const int32_t wideSprite = Object_Get(wide)->sprite;
    struct Case
    {
        const char* change;
        float bx, by;
        void (*apply)(CInstance*, int32_t);
    };
    const Case cases[] = {
        {"x scale", 22, 0, [](CInstance* i, int32_t) { i->SetImageXScale(3.0f); }},
        {"y scale", 0, 22, [](CInstance* i, int32_t) { i->SetImageYScale(3.0f); }},
        {"angle", -14, -14, [](CInstance* i, int32_t) { i->SetImageAngle(180.0f); }},
        {"sprite", 22, 0, [](CInstance* i, int32_t sprite) { i->SetSpriteIndex(sprite); }},
        {"mask", 22, 0, [](CInstance* i, int32_t sprite) { i->SetMaskIndex(sprite); }},
    };
    for (const Case& c : cases)
    {
        Collision_ResetTree();
        CInstance* ia = Make(a, 0, 0);
        CInstance* ib = Make(b, c.bx, c.by);
        Collision_ProcessEvents();
        Collision_ProcessEvents();
        Instance_RecordedEvents().clear();
        c.apply(ia, wideSprite);
        ib->SetPosition(c.bx + 1, c.by); // at the front of the event list
        Collision_ProcessEvents();
        EXPECT_EQ(Count(Events(), Collided(b, ia)), 1) << c.change;
        CInstance::Destroy(ia);
        CInstance::Destroy(ib);
    }
}

// A collision list is walked from its front in the order a linked list pushed at its front would give: the last to
// join first, one that joins again moved to the front, one that left gone. Members join again and again, so that the
// list's array is packed many times over, with members leaving between.
TEST_F(CollisionTest, AListIsWalkedFromItsFrontAsMembersJoinLeaveAndJoinAgain)
{
    const int32_t plain = BoxObject(4, 4); // no collision flags: the dirty links are free for the list under test
    std::vector<CInstance*> pool;
    for (int k = 0; k < 7; ++k)
        pool.push_back(Make(plain, float(k), 0));
    CollisionList list{&CInstance::m_collisionDirtyLink};
    std::vector<CInstance*> model; // front first
    std::mt19937 rng(77);
    for (int op = 0; op < 4000; ++op)
    {
        CInstance* i = pool[rng() % pool.size()];
        const auto at = std::find(model.begin(), model.end(), i);
        const uint32_t kind = rng() % 100;
        if (kind < 60)
        {
            list.PushFront(i);
            if (at != model.end()) model.erase(at);
            model.insert(model.begin(), i);
        }
        else if (kind < 80)
        {
            CollisionList::Unlink(i, &CInstance::m_collisionDirtyLink);
            if (at != model.end()) model.erase(at);
        }
        else if (kind < 99)
        {
            // The front taken, as the pass's walks take it.
            CInstance* front = list.Front();
            ASSERT_EQ(front, model.empty() ? nullptr : model.front()) << "op " << op;
            if (front) CollisionList::Unlink(front, &CInstance::m_collisionDirtyLink);
            if (!model.empty()) model.erase(model.begin());
        }
        else
        {
            list.Clear();
            model.clear();
        }
        ASSERT_EQ(list.live, int32_t(model.size())) << "op " << op;
        for (CInstance* p : pool)
            ASSERT_EQ(p->m_collisionDirtyLink.list == &list, std::find(model.begin(), model.end(), p) != model.end())
                << "op " << op;
    }
    std::vector<CInstance*> walked;
    while (CInstance* front = list.Front())
    {
        walked.push_back(front);
        CollisionList::Unlink(front, &CInstance::m_collisionDirtyLink);
    }
    EXPECT_EQ(walked, model);
}

// What a pass's events do to instances is what the next passes find, examined by the tree's searches and through the
// grid: an instance destroyed (and freed) after it joined the event list is not walked again, one made during the
// pass is examined in the next, a mask changed in an event gives the instance's tree entry the new box, and a
// deactivated instance meets nothing until it is activated again.
TEST_F(CollisionTest, WhatAPassesEventsDoToInstancesTheNextPassesFind)
{
    const int32_t a = BoxObject(10, 10), b = BoxObject(10, 10), wide = BoxObject(40, 10);
    CollisionEvent(a, b);
    CollisionEvent(b, a);
    static CInstance* s_a;
    static CInstance* s_b;
    static CRoom* s_room;
    static int32_t s_b_object, s_wideSprite, s_case;
    s_room = room;
    s_b_object = b;
    s_wideSprite = Object_Get(wide)->sprite;
    enum
    {
        kDestroyed,
        kCreated,
        kMask,
        kDeactivated
    };
    struct Case
    {
        const char* change;
        int32_t kase;
        int32_t secondPass, thirdPass; // A's collisions with instances of B
    };
    const Case cases[] = {
        {"destroyed", kDestroyed, 1, 1},
        {"created", kCreated, 3, 3},
        {"mask", kMask, 3, 3},
        {"deactivated", kDeactivated, 1, 2},
    };
    for (const int32_t gridFrom : {INT32_MAX, 1})
        for (const Case& c : cases)
        {
            Collision_ResetTree();
            Collision_GridFromExamined = gridFrom;
            s_case = c.kase;
            s_a = Make(a, 0, 0);
            s_b = Make(b, 5, 5);
            CInstance* near = Make(b, 3, 3);
            CInstance* far = Make(b, 30, 0); // reached by the wide mask only
            // Once, in the pass's first event (A's with B or B's with A).
            Instance_RecordedEventAction() = [](CInstance*, CInstance*, int32_t type, int32_t)
            {
                if (type != EVENT_COLLISION || !s_b) return;
                CInstance* b = s_b;
                s_b = nullptr;
                switch (s_case)
                {
                case kDestroyed:
                    CInstance::Destroy(b);
                    break;
                case kCreated:
                    s_room->CreateInstanceAtDepth(2, 2, 0, s_b_object);
                    break;
                case kMask:
                    s_a->SetMaskIndex(s_wideSprite);
                    break;
                case kDeactivated:
                    b->Deactivate();
                    break;
                }
            };
            CInstance* ib = s_b;
            Collision_ProcessEvents();
            EXPECT_EQ(s_b, nullptr) << c.change << ": no event in the first pass";
            Instance_RecordedEventAction() = nullptr;
            room->RemoveDestroyedInstances(false);
            for (const int32_t pass : {2, 3})
            {
                if (pass == 3 && c.kase == kDeactivated) ib->Activate();
                // A stays where it is: the others, moved on the spot and examined first, find its tree entry.
                if (c.kase != kDestroyed) ib->SetPosition(5, 5 + pass);
                near->SetPosition(3, 3 + pass);
                far->SetPosition(30, pass);
                Instance_RecordedEvents().clear();
                Collision_ProcessEvents();
                int32_t met = 0;
                for (const RecordedInstanceEvent& e : Instance_RecordedEvents())
                    met += e.self == s_a && e.subtype == b;
                EXPECT_EQ(met, pass == 2 ? c.secondPass : c.thirdPass)
                    << c.change << ", grid from " << gridFrom << ", pass " << pass;
            }
            Instance_RecordedEventAction() = nullptr;
            for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
                CInstance::Destroy(i);
            room->RemoveDestroyedInstances(false);
        }
}
