// Tests of the room's instance lists: filing by depth, depth changes, the destroyed-instance pass with its 250
// threshold and rollback destroys, releasing, detaching, and the instances a room makes from its entries.
#include "World/InstanceTestFixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

class RoomListsTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        object = AddObject();
    }
    int32_t object = -1;
};

TEST_F(RoomListsTest, FilingByDepthKeepsEqualDepthsInFilingOrder)
{
    CInstance* a = Make(object, 0, 0, 0);
    CInstance* b = Make(object, 0, 0, 0);
    CInstance* c = Make(object, 0, 0, 0);
    CInstance* front = Make(object, 0, 0, -10);
    CInstance* back = Make(object, 0, 0, 5);
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{front->m_id, a->m_id, b->m_id, c->m_id, back->m_id}));
    EXPECT_EQ(IdsBackwards(room->activeInstances), Ids(room->activeInstances));
    EXPECT_EQ(room->activeInstances.count, 5);
    EXPECT_EQ(back->m_sortDepth, 5);

    // No comparison succeeds for NaN: it is filed first.
    auto* odd = new CInstance(0, 0, 100099, object, true);
    odd->m_depth = std::nanf("");
    room->InsertActiveByDepth(odd);
    EXPECT_EQ(room->activeInstances.first, odd);
}

// The depth index must give exactly the place the walk from the tail gives: after the last instance whose sort depth
// is <= the depth (NaN compares with nothing). A model list filed by that walk follows random filings, unlinks and
// refilings over few depths, many equal ones, negative zero and NaN.
TEST_F(RoomListsTest, FilingMatchesTheWalkFromTheTail)
{
    std::vector<CInstance*> model;
    auto modelFile = [&](CInstance* i)
    {
        size_t at = model.size();
        while (at > 0 && !(model[at - 1]->m_sortDepth <= i->m_depth))
            --at;
        model.insert(model.begin() + std::ptrdiff_t(at), i);
    };
    auto modelIds = [&]
    {
        std::vector<int32_t> ids;
        for (CInstance* i : model)
            ids.push_back(i->m_id);
        return ids;
    };
    const float depths[] = {0.0f, -0.0f, 3.0f, -7.0f, 3.5f, 100.0f, std::nanf(""), -1e30f, 2.0f};
    std::vector<CInstance*> all;
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int32_t round = 0; round < 600; ++round)
    {
        const uint32_t what = next() % 4;
        if (what < 2 || all.empty())
        {
            auto* i = new CInstance(0, 0, 200000 + round, object, true);
            i->m_depth = depths[next() % std::size(depths)];
            room->InsertActiveByDepth(i);
            modelFile(i);
            all.push_back(i);
        }
        else
        {
            CInstance* i = all[next() % all.size()];
            room->UnlinkFromList(i);
            model.erase(std::find(model.begin(), model.end(), i));
            if (what == 3)
            {
                i->m_depth = depths[next() % std::size(depths)];
                room->InsertActiveByDepth(i);
                modelFile(i);
            }
            else
            {
                all.erase(std::find(all.begin(), all.end(), i));
                delete i;
            }
        }
        ASSERT_EQ(Ids(room->activeInstances), modelIds()) << "round " << round;
    }
    EXPECT_EQ(IdsBackwards(room->activeInstances), modelIds());
    room->ReleaseActiveInstances();
    for (CInstance* i : all)
        delete i;
    // Emptied lists start an empty index.
    CInstance* a = Make(object, 0, 0, 5);
    CInstance* b = Make(object, 0, 0, 1);
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{b->m_id, a->m_id}));
}

// The pending lists test membership by a mark on the instance: no duplicates, a removed or cleared instance can be
// queued again, and a list cleared after its instances were freed never touches them.
TEST_F(RoomListsTest, PendingListsMarkTheirMembers)
{
    CInstance* a = Make(object);
    CInstance* b = Make(object);
    EXPECT_TRUE(g_PendingDepthChange.AddUnique(a));
    EXPECT_FALSE(g_PendingDepthChange.AddUnique(a));
    EXPECT_TRUE(g_PendingDepthChange.AddUnique(b));
    EXPECT_TRUE(g_PendingObjectChange.AddUnique(a)); // each list has its own mark
    EXPECT_EQ(g_PendingDepthChange.Count(), 2);
    EXPECT_TRUE(g_PendingDepthChange.Remove(a));
    EXPECT_FALSE(g_PendingDepthChange.Remove(a));
    EXPECT_FALSE(g_PendingDepthChange.Contains(a));
    EXPECT_TRUE(g_PendingObjectChange.Contains(a));
    EXPECT_TRUE(g_PendingDepthChange.AddUnique(a));
    EXPECT_EQ(g_PendingDepthChange[0], b);
    EXPECT_EQ(g_PendingDepthChange[1], a);
    g_PendingDepthChange.Clear();
    EXPECT_FALSE(g_PendingDepthChange.Contains(b));
    EXPECT_TRUE(g_PendingDepthChange.AddUnique(b));
    EXPECT_EQ(g_PendingDepthChange.Count(), 1);

    // A freed instance leaves every pending list.
    auto* c = new CInstance(0, 0, 300000, object, true);
    g_PendingDepthChange.AddUnique(c);
    g_PendingActivation.AddUnique(c);
    delete c;
    EXPECT_EQ(g_PendingDepthChange.Count(), 1);
    EXPECT_TRUE(g_PendingActivation.Empty());
}

TEST_F(RoomListsTest, DepthChangesRefileWithoutLayers)
{
    CInstance* a = Make(object, 0, 0, 0);
    CInstance* b = Make(object, 0, 0, 10);
    CInstance* c = Make(object, 0, 0, 20);
    Instance_SetDepth(a, 0); // unchanged: not queued
    EXPECT_TRUE(g_PendingDepthChange.Empty());
    Instance_SetDepth(a, 15);
    Instance_SetDepth(c, 15);
    Instance_SetDepth(a, 15);
    EXPECT_EQ(g_PendingDepthChange.Count(), 2);
    // The sort depth keeps the old place until the pass.
    EXPECT_EQ(a->m_sortDepth, 0);
    Run_ApplyDepthChanges();
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{b->m_id, a->m_id, c->m_id}));
    EXPECT_EQ(a->m_sortDepth, 15);
    EXPECT_TRUE(g_PendingDepthChange.Empty());

    // NaN never equals the depth, so it is always queued.
    a->m_depth = std::nanf("");
    Instance_SetDepth(a, std::nanf(""));
    EXPECT_EQ(g_PendingDepthChange.Count(), 1);
}

TEST_F(RoomListsTest, DestroyedInstancesLeaveEveryList)
{
    CInstance* a = Make(object);
    CInstance* b = Make(object);
    CInstance* c = Make(object);
    c->Deactivate();
    Instance_ProcessPending();
    Instance_SetDepth(a, 3);
    CInstance::Destroy(a);
    CInstance::Destroy(c); // deactivated instances are swept too
    room->RemoveDestroyedInstances(false);
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{b->m_id}));
    EXPECT_EQ(room->deactivatedInstances.count, 0);
    EXPECT_EQ(Instance_Find(a->m_id), nullptr);
    EXPECT_EQ(Instance_Find(c->m_id), nullptr);
    EXPECT_EQ(Instance_Find(b->m_id), b);
    EXPECT_FALSE(g_PendingDepthChange.Contains(a));
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 1);
    EXPECT_EQ(Instance_DestroyedCount, 0);
    EXPECT_EQ(a->m_collisionEventLink.list, nullptr); // out of the collision structures
    EXPECT_FALSE(a->HasFlag(INSTANCE_FLAG_IN_TREE));
}

// The pass walks the lists only when an instance was counted as destroyed: one whose flags come back from a save or
// a rollback record marked destroyed is counted too, and taken out like one destroyed in play.
TEST_F(RoomListsTest, AnInstanceRestoredAsDestroyedIsTakenOutByTheNextPass)
{
    CInstance* a = Make(object);
    CInstance* b = Make(object);
    Instance_RestoreFlags(b, b->m_instanceFlags | INSTANCE_FLAG_DESTROYED);
    room->RemoveDestroyedInstances(false);
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{a->m_id}));
    EXPECT_EQ(Instance_Find(b->m_id), nullptr);
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 1);
}

TEST_F(RoomListsTest, MoreThan250DestroyedInstancesRebuildTheIndexOnce)
{
    struct
    {
        int destroyed;
        int rebuilds;
    } cases[] = {{250, 0}, {251, 1}};
    // The marker is an instance outside the room (the tree tells its entries' instances their leaf), so a rebuild
    // from the room's lists leaves it out.
    auto* marker = new CInstance(0, 0, 300000, object, false);
    for (auto c : cases)
    {
        for (int k = 0; k < c.destroyed; ++k)
            CInstance::Destroy(Make(object));
        Make(object);
        // A marker entry survives the pass only when the tree is kept.
        Collision_ResetTree();
        const float far[2] = {-1e6f, -1e6f};
        Collision_Tree->Insert(far, far, marker);
        room->RemoveDestroyedInstances(false);
        EXPECT_EQ(Collision_Tree->Search(far, far, nullptr, nullptr), 1 - c.rebuilds) << c.destroyed;
        EXPECT_EQ(room->activeInstances.count, 1) << c.destroyed;
        room->ReleaseActiveInstances();
    }
}

TEST_F(RoomListsTest, RollbackDestroysAreCarriedOutOnceTheirFrameIsDue)
{
    int32_t managed = AddObject(-1, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_MANAGED);
    CInstance* withEvent = Make(managed);
    CInstance* quiet = Make(managed);
    g_ManagedObjectGuard.active = true;
    Rollback_CurrentFrame = 10;
    Instance_DestroyTarget(nullptr, nullptr, withEvent->m_id, true, false);
    Rollback_CurrentFrame = 12;
    Instance_DestroyTarget(nullptr, nullptr, quiet->m_id, false, false);
    Instance_RecordedEvents().clear();

    Rollback_SyncFrame = 10; // frame 10 is not below 10
    room->RemoveDestroyedInstances(false);
    EXPECT_EQ(room->activeInstances.count, 2);
    Rollback_SyncFrame = 11;
    room->RemoveDestroyedInstances(false);
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{quiet->m_id}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"1:0@100001", "12:0@100001"}));
    EXPECT_EQ(Instance_DeferredDestroyCount, 1);

    // At room end the current frame counts: due when it is at least the stored frame.
    Rollback_CurrentFrame = 12;
    room->RemoveDestroyedInstances(true);
    EXPECT_EQ(room->activeInstances.count, 0);
    EXPECT_EQ(Instance_DeferredDestroyCount, 0);
    EXPECT_EQ(Events().back(), "12:0@100002");
}

TEST_F(RoomListsTest, ReleasingDetachingAndUnlinking)
{
    CInstance* a = Make(object);
    CInstance* b = Make(object);
    CInstance* c = Make(object);
    CInstance* d = Make(object);
    Instance_SetDepth(a, 4);
    b->SetObjectDeferred(AddObject());

    room->DetachInstance(c);
    EXPECT_EQ(c->m_pObject, Object_Get(object));
    EXPECT_EQ(c->m_pRoomList, nullptr);
    EXPECT_EQ(Instance_Find(c->m_id), nullptr);

    room->UnlinkInstance(d);
    EXPECT_EQ(Instance_Find(d->m_id), d); // only the list link goes
    room->UnlinkInstance(d);              // twice: nothing more
    EXPECT_EQ(room->activeInstances.count, 2);

    room->ReleaseActiveInstances();
    EXPECT_EQ(room->activeInstances.count, 0);
    EXPECT_EQ(room->activeInstances.first, nullptr);
    EXPECT_TRUE(g_PendingDepthChange.Empty());
    EXPECT_TRUE(g_PendingObjectChange.Empty());
    EXPECT_EQ(Instance_Find(a->m_id), nullptr);
}

TEST_F(RoomListsTest, AFreedInstanceLeavesTheListsItWasIn)
{
    CInstance* a = Make(object);
    CInstance* b = Make(object);
    CInstance* c = Make(object);
    b->Deactivate();
    delete b;
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{a->m_id, c->m_id}));
    EXPECT_EQ(IdsBackwards(room->activeInstances), Ids(room->activeInstances));
    EXPECT_TRUE(g_PendingActivation.Empty());
    EXPECT_EQ(Instance_IdMapCount(), 2);
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 2);
}

TEST_F(RoomListsTest, TheTreeFlagOfAnObjectFollowsItsAncestors)
{
    int32_t top = AddObject(-1, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISION);
    int32_t middle = AddObject(-1, 0, OBJECT_FLAG_VISIBLE, top);
    int32_t leaf = AddObject(-1, 0, OBJECT_FLAG_VISIBLE, middle);
    Make(leaf);
    EXPECT_TRUE(Object_Get(leaf)->flags & OBJECT_FLAG_KEPT_IN_TREE);
    EXPECT_FALSE(Object_Get(middle)->flags & OBJECT_FLAG_KEPT_IN_TREE);
    Make(object);
    EXPECT_FALSE(Object_Get(object)->flags & OBJECT_FLAG_KEPT_IN_TREE);
}

TEST_F(RoomListsTest, FillingARoomMakesOneInstancePerEntryWithoutEvents)
{
    int32_t near = AddObject(-1, 10);
    int32_t far = AddObject(-1, -10);
    CRoom source;
    source.CreateBlankEntry();
    auto entries = std::make_shared<std::vector<RoomInstanceEntry>>();
    RoomInstanceEntry e;
    e.x = 4;
    e.y = 5;
    e.objectIndex = near;
    e.id = 100501;
    e.colour = 0x80FF0000;
    e.xscale = 2;
    e.angle = 45;
    e.imageIndex = 3;
    entries->push_back(e);
    e.objectIndex = -1; // makes nothing
    e.id = 100502;
    entries->push_back(e);
    e.objectIndex = far;
    e.id = 100503;
    entries->push_back(e);
    e.id = 100504; // carried over from the previous room
    entries->push_back(e);
    source.instanceEntries = entries;
    auto* carried = new CInstance(0, 0, 100504, far, false);
    PersistentInstanceList.push_back({carried, "", false});

    CRoom live;
    live.Assign(&source, false, true);
    EXPECT_EQ(live.createdInstanceIds, (std::vector<int32_t>{100501, 100503}));
    EXPECT_EQ(Ids(live.activeInstances), (std::vector<int32_t>{100503, 100501}));
    CInstance* i = Instance_Find(100501);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->m_x, 4);
    EXPECT_EQ(i->m_imageBlend, 0xFF0000u);
    EXPECT_FLOAT_EQ(i->m_imageAlpha, 128.0f / 255.0f);
    EXPECT_EQ(i->m_imageXScale, 2);
    EXPECT_EQ(i->m_imageAngle, 45);
    EXPECT_EQ(i->m_imageIndex, 3);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_UNTRANSFORMED));
    EXPECT_TRUE(Instance_RecordedEvents().empty());
    live.ReleaseActiveInstances();
}

} // namespace
