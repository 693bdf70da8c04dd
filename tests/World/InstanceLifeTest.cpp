// Tests of the instance life cycle: creation and destruction with their event orders, object change, copying,
// deactivation and activation with the pending and cached lists, and counting and finding live instances.
#include "Instance/Instance_Walk.h"
#include "World/InstanceTestFixture.h"

#include "VM/VM_With.h"
#include "Collector/Object_Kinds.h"
#include "Variable/Variable_Access.h"
#include "Room/Room_Camera.h"
#include "TimeLine/TimeLine.h"

namespace
{

// The empty subclass gives these tests a suite name of their own; set-up and the helpers Make,
// AddObject, Events and Reports come from InstanceTest. An entry of Events() reads
// type:subtype@id, with type 14 for Pre-Create, 0 for Create, 1 for Destroy and 12 for Clean Up.
// Instances from Make are numbered from 100001 in order of creation, so an extra Make ahead of the
// others shifts the literal ids a test expects.
class InstanceLifeTest : public InstanceTest
{
};

// Makes std::string values so that comparisons with Events() and Reports() compare text, not
// pointers. The parentheses of the call also keep the commas of the braced list from splitting the
// arguments of the EXPECT macro, which is why bare vectors elsewhere are wrapped in parentheses.
std::vector<std::string> Strings(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}

TEST_F(InstanceLifeTest, CreationRunsPreCreateThenCreateAndFilesTheInstance)
{
    int32_t object = AddObject(-1, 0);
    // The counter holds the last id given out and is raised before use: from 100010 the next
    // instance gets 100011, and the counter then stands at 100011 as well.
    Instance_LastId = 100010;
    CInstance* i = Instance_CreateDepth(object, 5, 6, 30, nullptr, nullptr);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->m_id, 100011);
    EXPECT_EQ(Instance_LastId, 100011);
    // The object was added with depth 0, so 30 can only have come from the depth argument.
    EXPECT_EQ(i->m_depth, 30);
    EXPECT_EQ(Events(), Strings({"14:0@100011", "0:0@100011"}));
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_CREATED));
    // No Instance_ProcessPending has run, so creation files the instance at once, unlike
    // deactivation and object change, which wait for the pending pass.
    EXPECT_EQ(Instance_Find(100011), i);
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{100011}));
    // Filing adds the instance to the collision structures: the tree is made and the box is fresh.
    EXPECT_NE(Collision_Tree, nullptr);
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_BBOX_STALE));
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 1);

    // A sequence owner marks the instance as made by a sequence.
    QoObjectBase* owner = Struct_New();
    CInstance* made = Instance_CreateDepth(object, 0, 0, 0, owner, nullptr);
    EXPECT_EQ(made->m_pSequenceInstance, owner);
    EXPECT_TRUE(made->HasFlag(INSTANCE_FLAG_SEQUENCE_MADE | INSTANCE_FLAG_IN_SEQUENCE | INSTANCE_FLAG_SEQUENCE_MADE_2));
}

TEST_F(InstanceLifeTest, CreationFailures)
{
    EXPECT_EQ(Instance_CreateDepth(42, 0, 0, 0, nullptr, nullptr), nullptr);
    // The count is asserted first because the next line indexes the list, which would be out of
    // bounds if nothing had been reported.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "Creating instance for non-existing object: 42");

    int32_t object = AddObject();
    Reports().clear();
    // A missing layer given by id is told through the main output and leaves Reports() empty,
    // while the same failure by name below is a report. The earlier clear makes the emptiness
    // check speak of this call alone.
    EXPECT_EQ(Instance_CreateLayer(object, 0, 0, 1234, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(m_main.lines, Strings({"Specified layer does not exist\n"}));
    EXPECT_EQ(Instance_CreateLayerByName(object, 0, 0, "Nowhere", nullptr, nullptr), nullptr);
    EXPECT_EQ(Reports(), Strings({"instance_create_layer :: specified layer \"Nowhere\" does not exist"}));

    Room_Current = nullptr;
    EXPECT_EQ(Instance_CreateDepth(object, 0, 0, 0, nullptr, nullptr), nullptr);
    // A failed copy comes back as the number -1 in the result value, not as a null pointer.
    RValue copy;
    Instance_Copy(nullptr, true, copy);
    EXPECT_EQ(copy.val, -1);
    // Room_Current is a global, so the fixture's room is put back before the test ends.
    Room_Current = room;
}

TEST_F(InstanceLifeTest, CreationOnALayerTakesTheLayersDepth)
{
    // This switch is global. The test of two object changes in one phase expects it to be off,
    // since there an object's depth is queued as a depth change.
    g_RoomLayersEnabled = true;
    CLayer* layer = Layer_Create(room, 250, "Things");
    // Depth 7 differs from the layer's 250, so the checks below can tell which of the two the
    // instance took.
    int32_t object = AddObject(-1, 7);
    CInstance* byId = Instance_CreateLayer(object, 0, 0, layer->id, nullptr, nullptr);
    // The layer was made as "Things": the lower-case name shows that the lookup by name ignores
    // case.
    CInstance* byName = Instance_CreateLayerByName(object, 0, 0, "things", nullptr, nullptr);
    for (CInstance* i : {byId, byName})
    {
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->m_depth, 250);
        EXPECT_EQ(i->m_layerId, layer->id);
        EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_ON_LAYER));
    }
    EXPECT_EQ(layer->elementCount, 2);
}

TEST_F(InstanceLifeTest, DestroyRunsDestroyThenCleanUpOnce)
{
    CInstance* i = Make(AddObject());
    Instance_RecordedEvents().clear();
    CInstance::Destroy(i);
    // The second call must find the instance already destroyed and leave: one pair of events and a
    // count of 1, not 2, prove it.
    CInstance::Destroy(i);
    EXPECT_EQ(Events(), Strings({"1:0@100001", "12:0@100001"}));
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROYING));
    EXPECT_EQ(Instance_DestroyedCount, 1);

    // Destroying itself inside its own Destroy event does nothing more.
    static int s_nested = 0;
    // The initialiser of a static local runs once per process, so a repeated run of the test needs
    // this explicit reset. The counter is static so that the lambda can reach it without a
    // capture.
    s_nested = 0;
    Instance_RecordedEventAction() = [](CInstance* self, CInstance*, int32_t type, int32_t)
    {
        if (type == EVENT_DESTROY)
        {
            ++s_nested;
            CInstance::Destroy(self);
        }
    };
    CInstance* j = Make(AddObject());
    CInstance::Destroy(j);
    // If the nested call ran the Destroy event again, the action would enter itself and the
    // counter would pass 1.
    EXPECT_EQ(s_nested, 1);
    EXPECT_EQ(Instance_DestroyedCount, 2);

    // Destroy takes any script object, so a plain struct gets this far; it is turned away with a
    // report.
    CInstance::Destroy(Struct_New());
    EXPECT_EQ(Reports(), Strings({"not an instance"}));
}

TEST_F(InstanceLifeTest, DestroyingATargetSkipsDeadAndDeactivatedInstances)
{
    int32_t object = AddObject();
    CInstance* a = Make(object);
    CInstance* b = Make(object);
    CInstance* c = Make(object);
    // No pending pass follows, so b is still filed in the object's lists when the target is
    // walked. It must be skipped for its flag, not because it is absent.
    b->Deactivate();
    Instance_RecordedEvents().clear();
    // The fourth argument chooses whether the Destroy event runs; the fifth, whether a managed
    // instance is destroyed at once instead of waiting for its rollback frame.
    Instance_DestroyTarget(nullptr, nullptr, object, false, false);
    // Without the Destroy event only Clean Up runs, and the destroy is not marked under way.
    EXPECT_EQ(Events(), Strings({"12:0@100001", "12:0@100003"}));
    EXPECT_TRUE(a->HasFlag(INSTANCE_FLAG_DESTROYED));
    EXPECT_FALSE(a->HasFlag(INSTANCE_FLAG_DESTROYING));
    EXPECT_FALSE(b->HasFlag(INSTANCE_FLAG_DESTROYED));
    EXPECT_TRUE(c->HasFlag(INSTANCE_FLAG_DESTROYED));
    // Target -3 names every instance, but a and c are dead and b is deactivated, so the two events
    // recorded before stay the only ones.
    Instance_DestroyTarget(nullptr, nullptr, -3, true, false);
    EXPECT_EQ(Instance_RecordedEvents().size(), 2u);
    // Self through -1.
    Instance_DestroyTarget(b, nullptr, -1, true, false);
    // Naming a deactivated instance directly as self does not get round the liveness check either.
    EXPECT_FALSE(b->HasFlag(INSTANCE_FLAG_DESTROYED));
}

// The walk takes its snapshot before the first visit, however many instances the target names.
TEST_F(InstanceLifeTest, TargetWalksVisitTheSnapshotTakenBeforeTheVisits)
{
    for (int count : {3, 32, 33, 70})
    {
        SCOPED_TRACE(count);
        // A new object for each count keeps the instances made in one round out of the lists of
        // the next.
        const int32_t object = AddObject();
        for (int k = 0; k < count; ++k)
            Instance_CreateDepth(object, 0, 0, 0, nullptr, nullptr);
        std::vector<int32_t> expected;
        for (const CInstance* i : Object_Get(object)->familyInstances.Instances())
            expected.push_back(i->m_id);
        ASSERT_EQ(size_t(count), expected.size());
        // The visitor is a lambda without captures, so its state travels through the user pointer;
        // the cast inside must name this same type.
        struct Seen
        {
            int32_t object;
            std::vector<int32_t> ids;
        } seen{object, {}};
        // Every visit makes one more instance: the walk still visits only those of the snapshot, in list order.
        Instance_ForEachOfTarget(
            object, nullptr, nullptr,
            [](CInstance* instance, void* user)
            {
                auto* s = static_cast<Seen*>(user);
                s->ids.push_back(instance->m_id);
                // The new instance joins the family list being walked. A walk over the live list
                // would meet it, make another and never end; with the snapshot, a count of 3 gives
                // 3 visits and leaves 6 instances.
                Instance_CreateDepth(s->object, 0, 0, 0, nullptr, nullptr);
            },
            &seen);
        EXPECT_EQ(expected, seen.ids);
    }
}

// The pending-list walks keep a snapshot per nesting level: a visitor that walks the list again, deeper than the kept
// levels too, and changes it meanwhile leaves every outer walk visiting the list as it was when that walk began.
TEST_F(InstanceLifeTest, PendingListWalksNestedInTheirVisitorsKeepTheirOwnSnapshots)
{
    const int32_t object = AddObject();
    std::vector<CInstance*> made;
    // Thirteen are needed: three start on the pending list, and the levels 0 to 9 add one each,
    // made[3] to made[12].
    for (int k = 0; k < 13; ++k)
        made.push_back(Make(object));
    g_PendingActivation.Clear();
    for (int k = 0; k < 3; ++k)
        g_PendingActivation.AddUnique(made[size_t(k)]);
    struct Walk
    {
        std::vector<CInstance*>* made;
        int depth = 0;
        std::vector<std::vector<int32_t>> seen; // per depth: the ids that level's walk visited
    } walk{&made, 0, {}};
    // The visitor passes itself to the nested walk, so it needs a name; a static member function
    // has one, while a lambda without captures could not refer to itself.
    struct Visit
    {
        static bool Each(CInstance* instance, void* user)
        {
            auto* w = static_cast<Walk*>(user);
            // The shared depth goes up and down around the nested walk, so this visit keeps its
            // own level in a local.
            const int depth = w->depth;
            // Deeper levels resize this outer vector, which can move its elements. That is why the
            // code indexes it afresh every time and holds no reference to one level across the
            // nested walk.
            if (w->seen.size() <= size_t(depth)) w->seen.resize(size_t(depth) + 1);
            w->seen[size_t(depth)].push_back(instance->m_id);
            // The first visit of each level adds one instance to the list and walks it again, ten levels down.
            if (w->seen[size_t(depth)].size() == 1 && depth < 10)
            {
                // The instance is added before the nested walk starts, so that walk sees it and
                // the outer one must not. At depth 0 made[3] joins: the walk at depth 1 visits
                // four instances, while the outer one still visits three.
                g_PendingActivation.AddUnique((*w->made)[size_t(3 + depth)]);
                ++w->depth;
                Instance_ForEachPendingActivation(Each, w);
                --w->depth;
            }
            // True carries the walk on; returning false would stop it.
            return true;
        }
    };
    Instance_ForEachPendingActivation(Visit::Each, &walk);
    ASSERT_EQ(walk.seen.size(), 11u);
    for (int depth = 0; depth <= 10; ++depth)
    {
        SCOPED_TRACE(depth);
        std::vector<int32_t> expected;
        // Level 0 began with 3 entries and every deeper level with one more, up to 13 at level 10.
        for (int k = 0; k < 3 + depth; ++k)
            expected.push_back(made[size_t(k)]->m_id);
        EXPECT_EQ(walk.seen[size_t(depth)], expected);
    }
    // The list is global and these instances were never deactivated; emptying it keeps them from a
    // later pending pass.
    g_PendingActivation.Clear();
}

TEST_F(InstanceLifeTest, ManagedInstancesWaitForTheirRollbackFrame)
{
    int32_t object = AddObject(-1, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_MANAGED);
    CInstance* i = Make(object);
    CInstance* j = Make(object);
    // With the guard active, destroying a managed instance without the immediate argument only
    // marks it and stores the current frame, here 17. It stops being live at once, but its Destroy
    // and Clean Up events have not run.
    g_ManagedObjectGuard.active = true;
    Rollback_CurrentFrame = 17;
    Instance_RecordedEvents().clear();
    Instance_DestroyTarget(nullptr, nullptr, i->m_id, true, false);
    // This asks for no Destroy event, yet the flag set by the first request stays and the deferred
    // count remains 1: the first request wins.
    Instance_DestroyTarget(nullptr, nullptr, i->m_id, false, false); // already pending: unchanged
    Instance_DestroyTarget(nullptr, nullptr, j->m_id, false, true);  // immediate
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK | INSTANCE_FLAG_ROLLBACK_DESTROY_EVENT));
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_DESTROYED));
    EXPECT_FALSE(i->IsLive());
    EXPECT_EQ(i->m_rollbackDestroyFrame, 17);
    EXPECT_EQ(Instance_DeferredDestroyCount, 1);
    EXPECT_TRUE(j->HasFlag(INSTANCE_FLAG_DESTROYED));
    // The sole event belongs to j, which was destroyed immediately and without its Destroy event;
    // i has recorded nothing yet.
    EXPECT_EQ(Events(), Strings({"12:0@100002"}));

    // The guard reports creation, change and destruction of managed instances (and lets them go on).
    g_ManagedObjectGuard.readOnlyCounter = 1;
    g_ManagedObjectGuard.reason = "(draw)";
    CInstance* k = Make(object);
    Instance_DestroyTarget(nullptr, nullptr, k->m_id, true, true);
    // k is already destroyed here and the change is still reported, which makes the third entry
    // after those of creation and destruction.
    Instance_Change(k, AddObject(), false);
    ASSERT_EQ(Reports().size(), 3u);
    EXPECT_EQ(Reports()[0],
              "Unable to create managed object during draw or destroy event and before the rollback start event. "
              "(draw)");
    EXPECT_EQ(Reports()[1],
              "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
    // rfind with position 0 tests for a prefix, so the rest of this message is left unpinned.
    EXPECT_EQ(Reports()[2].rfind("Unable to change managed object: ", 0), 0u);
    EXPECT_TRUE(k->HasFlag(INSTANCE_FLAG_DESTROYED));
}

TEST_F(InstanceLifeTest, ObjectChangeWithEvents)
{
    int32_t from = AddObject(-1, 0);
    // The new object is solid and the old one is not, so the solid flag checked below shows that
    // the instance took the new object's settings.
    int32_t to = AddObject(-1, 0, OBJECT_FLAG_SOLID);
    CInstance* i = Make(from);
    Instance_RecordedEvents().clear();
    CInstance::ChangeObject(i, to, true);
    // The old object's Destroy and Clean Up come first, then the new object's Pre-Create and
    // Create, all under the same id.
    EXPECT_EQ(Events(), Strings({"1:0@100001", "12:0@100001", "14:0@100001", "0:0@100001"}));
    EXPECT_EQ(Instance_RecordedEvents()[2].objectIndex, to); // Pre-Create runs as the new object
    EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_SOLID | INSTANCE_FLAG_OBJECT_CHANGE_PENDING));

    // A destroy under way skips Destroy and Clean Up but not Pre-Create and Create.
    CInstance* j = Make(from);
    // Setting the flag by hand stands in for a change made from inside the instance's own Destroy
    // event, where running that event again would recurse.
    j->m_instanceFlags |= INSTANCE_FLAG_DESTROYING;
    Instance_RecordedEvents().clear();
    CInstance::ChangeObject(j, to, true);
    EXPECT_EQ(Events(), Strings({"14:0@100002", "0:0@100002"}));

    // Failures and the same object do nothing.
    Instance_RecordedEvents().clear();
    // j already is of this object, so the call returns without a report; the unknown object and
    // the struct that follow leave one each.
    CInstance::ChangeObject(j, to, true);
    CInstance::ChangeObject(j, 555, true);
    CInstance::ChangeObject(Struct_New(), to, true);
    EXPECT_TRUE(Instance_RecordedEvents().empty());
    EXPECT_EQ(Reports(), Strings({"Asking to change into non-existing object: 555", "not an instance"}));
}

TEST_F(InstanceLifeTest, TwoObjectChangesInOnePhaseAreFiledOnceAtThePendingPass)
{
    int32_t first = AddObject(-1, 0);
    int32_t second = AddObject(-1, 0);
    int32_t third = AddObject(-1, -5);
    CInstance* other = Make(first, 0, 0, 0);
    CInstance* i = Make(first, 0, 0, 0);
    i->SetObjectDeferred(second);
    i->SetObjectDeferred(third);
    EXPECT_EQ(g_PendingObjectChange.Count(), 1);
    // The previous object stays the first one after two changes because the instance is still
    // filed there. Had it become the second, the pending pass would look in lists that never held
    // the instance.
    EXPECT_EQ(i->m_pPreviousObject, Object_Get(first));
    // Still in the first object's lists, counted once under the object it has become.
    EXPECT_EQ(Object_Get(first)->ownInstances.Count(), 2);
    // Counting goes by the object an instance has now, not by the list holding it: the first
    // object's list has two entries, but only the other instance still counts for it.
    EXPECT_EQ(Instance_CountLive(first), 1);
    EXPECT_EQ(Instance_CountLive(second), 0);
    EXPECT_EQ(Instance_CountLive(third), 1);
    // Without layers the object's depth is queued as a depth change.
    EXPECT_EQ(i->m_depth, -5);
    EXPECT_TRUE(g_PendingDepthChange.Contains(i));

    // The pass moves the instance straight from the first object's lists to the third's and clears
    // the flag, the previous object and both queues.
    Instance_ProcessPending();
    EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_OBJECT_CHANGE_PENDING));
    EXPECT_EQ(i->m_pPreviousObject, nullptr);
    EXPECT_EQ(Object_Get(first)->ownInstances.Count(), 1);
    EXPECT_EQ(Object_Get(third)->ownInstances.Count(), 1);
    EXPECT_EQ(Instance_CountLive(third), 1);
    // Filed again by its new depth, ahead of the instance at 0.
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{i->m_id, other->m_id}));
    EXPECT_TRUE(g_PendingObjectChange.Empty());
    EXPECT_TRUE(g_PendingDepthChange.Empty());
}

TEST_F(InstanceLifeTest, WithOnAnObjectReachesAnInstanceBecomingIt)
{
    int32_t first = AddObject();
    int32_t second = AddObject();
    CInstance* i = Make(first, 0, 0, 0);
    i->SetObjectDeferred(second);
    WithIterator it;
    QoObjectBase* self = nullptr;
    QoObjectBase* other = nullptr;
    RValue target(static_cast<double>(second));
    EXPECT_EQ(VM_WithBegin(&it, &self, &other, &target), 1) << "it is no longer in the object's own list";
    EXPECT_EQ(self, i);
    // Ends the loop with the same iterator and pointers that VM_WithBegin was given, as it had
    // switched self to the instance.
    VM_WithEnd(&it, &self, &other);
}

TEST_F(InstanceLifeTest, CopyTakesTheStateWithANewIdAndRunsEventsWhenAsked)
{
    int32_t object = AddObject(-1, 3);
    CInstance* source = Make(object, 10, 20, 3);
    // These writes cover different kinds of state: a velocity component, an alarm, the path state
    // made on first write, a drawing field and a named variable. A kind that the copy missed would
    // fail its own check below.
    source->SetHSpeed(2);
    source->SetAlarm(4, 9);
    source->SetPathSpeed(6);
    source->m_imageAlpha = 0.25f;
    source->SetMemberReal("hp", 42, VALUE_FLAGS_NEW_VARIABLE);
    Instance_RecordedEvents().clear();
    RValue result;
    Instance_Copy(source, true, result);
    ASSERT_TRUE(result.Is(ValueKind::Ref));
    // The result is a reference whose v32 holds the new id, not a pointer, so the copy has to be
    // looked up.
    CInstance* copy = Instance_Find(result.v32);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_id, 100002);
    EXPECT_EQ(copy->m_x, 10);
    EXPECT_EQ(copy->m_hspeed, 2);
    EXPECT_EQ(copy->GetAlarm(4), 9);
    EXPECT_EQ(copy->m_imageAlpha, 0.25f);
    ASSERT_NE(copy->PathState(), nullptr);
    EXPECT_EQ(copy->PathState()->pathSpeed, 6);
    ASSERT_NE(copy->GetMemberByName("hp"), nullptr);
    EXPECT_EQ(copy->GetMemberByName("hp")->val, 42);
    EXPECT_EQ(Events(), Strings({"14:0@100002", "0:0@100002"}));
    // The copy is filed in the room and under its object within the call, with no pending pass.
    EXPECT_EQ(room->activeInstances.count, 2);
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 2);
    EXPECT_EQ(uint64_t(result.v64) >> 32, 0x7FF80000u);

    RValue none;
    Instance_Copy(Struct_New(), false, none);
    EXPECT_EQ(Reports(), Strings({"instance_copy : source is not an instance"}));
}

TEST_F(InstanceLifeTest, DeactivationMovesInstancesAtThePendingPass)
{
    int32_t object = AddObject();
    // Depths 1, 2 and 3 fix the order of the active list, so a later check can tell a return to
    // the old place from an append at the end.
    CInstance* a = Make(object, 0, 0, 1);
    CInstance* b = Make(object, 0, 0, 2);
    CInstance* c = Make(object, 0, 0, 3);
    b->Deactivate();
    EXPECT_FALSE(b->IsLive());
    EXPECT_EQ(room->activeInstances.count, 3); // still filed until the pass
    // This list already shows b although the room still files it as active: it goes by the
    // instance's state, not by where it is filed.
    EXPECT_EQ(Instance_GetDeactivatedList(nullptr).Count(), 1);
    EXPECT_EQ(Instance_CountLive(object), 2);
    Instance_ProcessPending();
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{a->m_id, c->m_id}));
    EXPECT_EQ(Ids(room->deactivatedInstances), (std::vector<int32_t>{b->m_id}));
    EXPECT_TRUE(b->HasFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST));
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 2);

    // Activated in this phase while still filed as deactivated: counted already.
    b->Activate();
    EXPECT_TRUE(g_PendingActivation.Contains(b));
    // The object's own list still has two entries; the third counted is b, taken from the pending
    // activations.
    EXPECT_EQ(Instance_CountLive(object), 3);
    EXPECT_EQ(Instance_GetActiveList(nullptr).Count(), 3);
    Instance_ProcessPending();
    // b comes back between a and c, by its depth 2, and not at the end.
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{a->m_id, b->m_id, c->m_id}));
    // Reading the list from its back must give the same ids, so a wrong backward link after the
    // insertion shows here.
    EXPECT_EQ(IdsBackwards(room->activeInstances), Ids(room->activeInstances));
    EXPECT_FALSE(b->HasFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST));
    EXPECT_EQ(Object_Get(object)->ownInstances.Count(), 3);

    // Deactivated and activated again within one phase: it stays where it was.
    c->Deactivate();
    c->Activate();
    // c is flagged as active again by the time the pass runs, so it must end neither moved nor
    // listed twice.
    Instance_ProcessPending();
    EXPECT_EQ(Ids(room->activeInstances), (std::vector<int32_t>{a->m_id, b->m_id, c->m_id}));
    EXPECT_TRUE(room->deactivatedInstances.count == 0);
}

TEST_F(InstanceLifeTest, DeactivateAllAndRegionKeepTheCallerWhenAsked)
{
    AddSprite(1, 0, 0, 9, 9, 0, 0);
    int32_t object = AddObject(1);
    CInstance* me = Make(object, 500, 500);
    CInstance* touching = Make(object, 90, 90); // box 90..100 touches the region's edge
    CInstance* inside = Make(object, 50, 50);
    CInstance* outside = Make(object, 200, 50);

    // The numbers are left, top, width and height. The box of inside, 50 to 60, lies within 0 to
    // 90, outside starts at 200, and the caller at 500 is beyond the region anyway.
    Instance_DeactivateRegion(me, 0, 0, 90, 90, true, true);
    EXPECT_TRUE(touching->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_TRUE(inside->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_FALSE(outside->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_FALSE(me->HasFlag(INSTANCE_FLAG_DEACTIVATED));

    // Outside the region, caller kept even though it lies there.
    Instance_DeactivateRegion(me, 0, 0, 120, 120, false, true);
    EXPECT_TRUE(outside->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_FALSE(me->HasFlag(INSTANCE_FLAG_DEACTIVATED));

    Instance_ProcessPending();
    Instance_DeactivateAll(me, true);
    EXPECT_FALSE(me->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    Instance_DeactivateAll(me, false);
    EXPECT_TRUE(me->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    Instance_ProcessPending();
    EXPECT_EQ(room->activeInstances.count, 0);

    // The region ends at 95: it overlaps the box 90 to 100 of touching but not outside, which
    // starts at 200.
    Instance_ActivateRegion(0, 0, 95, 95, true);
    EXPECT_FALSE(inside->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_FALSE(touching->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_TRUE(outside->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    Instance_ActivateAll();
    Instance_ProcessPending();
    // All four are back, the caller included, since ActivateAll makes no exception.
    EXPECT_EQ(room->activeInstances.count, 4);
    EXPECT_EQ(room->deactivatedInstances.count, 0);
}

TEST_F(InstanceLifeTest, ActivationByTargetAndRegionWithoutSprites)
{
    int32_t parent = AddObject();
    int32_t child = AddObject(-1, 0, OBJECT_FLAG_VISIBLE, parent);
    int32_t stranger = AddObject();
    CInstance* c = Make(child, 10, 10);
    CInstance* s = Make(stranger, 10, 10);
    CInstance* far = Make(stranger, 300, 10);
    // With a null caller and nothing to keep, all three instances go.
    Instance_DeactivateAll(nullptr, false);
    Instance_ProcessPending();

    Instance_ActivateObject(nullptr, nullptr, parent); // descendants count
    EXPECT_FALSE(c->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_TRUE(s->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    Instance_ActivateObject(nullptr, nullptr, far->m_id);
    EXPECT_FALSE(far->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    // A point test for instances without a sprite or mask.
    Instance_ActivateRegion(0, 0, 20, 20, true);
    EXPECT_FALSE(s->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    Instance_ProcessPending();
    EXPECT_EQ(room->activeInstances.count, 3);
}

// The region's walk follows the deactivated list in its order as it stands at each call, after activations and
// deactivations have moved instances in and out of it between the calls.
TEST_F(InstanceLifeTest, RegionActivationFollowsTheDeactivatedListAsItChanges)
{
    AddSprite(1, 0, 0, 9, 9, 0, 0);
    int32_t object = AddObject(1);
    CInstance* a = Make(object, 0, 0);
    CInstance* b = Make(object, 100, 0);
    CInstance* c = Make(object, 200, 0);
    CInstance* d = Make(object, 300, 0);
    // After the pass the deactivated list reads a, b, c, d, the order of creation; the checks
    // below depend on it.
    Instance_DeactivateAll(nullptr, false);
    Instance_ProcessPending();
    auto pending = [] { return std::vector<CInstance*>(g_PendingActivation.begin(), g_PendingActivation.end()); };

    // Width 20 from 90 gives 90 to 110, which meets just b at 100; the next call reaches 290 to
    // 310 and so just d.
    Instance_ActivateRegion(90, 0, 20, 20, true);
    Instance_ActivateRegion(290, 0, 20, 20, true);
    EXPECT_EQ(pending(), (std::vector<CInstance*>{b, d}));
    Instance_ProcessPending();
    b->Deactivate();
    Instance_ProcessPending(); // the list is a, c, b
    // From -50 to 350 the region covers all four places. d is active by now and is not queued; the
    // others are queued in list order, with b last because it was deactivated again.
    Instance_ActivateRegion(-50, -50, 400, 100, true);
    EXPECT_EQ(pending(), (std::vector<CInstance*>{a, c, b}));
    Instance_ProcessPending();
    EXPECT_EQ(room->deactivatedInstances.count, 0);
    EXPECT_FALSE(d->HasFlag(INSTANCE_FLAG_DEACTIVATED));
}

// instance_exists of an object, asked again as its family's instances are made, destroyed, deactivated and activated.
TEST_F(InstanceLifeTest, ExistsOfAnObjectFollowsItsFamily)
{
    int32_t parent = AddObject();
    int32_t child = AddObject(-1, 0, OBJECT_FLAG_VISIBLE, parent);
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, parent));
    CInstance* first = Make(child, 0, 0);
    EXPECT_TRUE(Instance_Exists(nullptr, nullptr, parent));
    CInstance* second = Make(parent, 0, 0);
    first->Deactivate(); // still the family's head until the pending pass, not live
    // The parent still has second, which is live, so the search must go on past the deactivated
    // head; the child has no other instance.
    EXPECT_TRUE(Instance_Exists(nullptr, nullptr, parent));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, child));
    Instance_ProcessPending();
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, child));
    CInstance::Destroy(second);
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, parent));
    first->Activate();
    // Instance_CountLive does count an instance in this state, as the deactivation test shows, so
    // the two can disagree until the pass.
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, child)); // live, but joins the lists at the pending pass
    Instance_ProcessPending();
    EXPECT_TRUE(Instance_Exists(nullptr, nullptr, child));
    EXPECT_TRUE(Instance_Exists(nullptr, nullptr, parent));
    CInstance::Destroy(first);
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, parent));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, 9999)); // no such object
}

TEST_F(InstanceLifeTest, CountingAndFindingSeeOnlyLiveInstances)
{
    int32_t parent = AddObject();
    int32_t child = AddObject(-1, 0, OBJECT_FLAG_VISIBLE, parent);
    CInstance* a = Make(parent, 0, 0);
    CInstance* b = Make(child, 10, 0);
    CInstance* c = Make(child, -10, 0);
    CInstance* dead = Make(child, 1, 0);
    CInstance::Destroy(dead);

    EXPECT_EQ(Instance_CountLive(parent), 3);
    EXPECT_EQ(Instance_CountLive(child), 2);
    EXPECT_EQ(Instance_CountLive(-3), 3);
    EXPECT_EQ(Instance_CountLive(dead->m_id), 0);
    EXPECT_EQ(Instance_CountLive(777), 0);
    // Target -1 stands for self, here a, and -2 for other, here the destroyed instance, which
    // counts as 0.
    EXPECT_EQ(Instance_Number(a, b, -1), 1);
    EXPECT_EQ(Instance_Number(a, dead, -2), 0);
    EXPECT_TRUE(Instance_Exists(nullptr, nullptr, child));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, dead->m_id));

    EXPECT_EQ(Instance_FindNth(nullptr, nullptr, child, 0), b);
    EXPECT_EQ(Instance_FindNth(nullptr, nullptr, child, 1), c);
    // The position counts from 0 and past the end gives null; the destroyed fourth instance does
    // not fill place 2.
    EXPECT_EQ(Instance_FindNth(nullptr, nullptr, child, 2), nullptr);

    // Equal distances: the first in list order wins.
    EXPECT_EQ(Instance_FindNearest(0, 0, child), b);
    EXPECT_EQ(Instance_FindNearest(0, 0, -3), a);
    EXPECT_EQ(Instance_FindFurthest(0, 0, parent), b);
    // An instance id finds nothing here although a is live; so does a number that names no object.
    EXPECT_EQ(Instance_FindNearest(0, 0, a->m_id), nullptr);
    EXPECT_EQ(Instance_FindNearest(0, 0, 4444), nullptr);
}

TEST_F(InstanceLifeTest, CamerasFollowTheFirstLiveInstanceOfAnObjectOrAnId)
{
    AddSprite(1, 0, 0, 9, 9, 0, 0);
    int32_t parent = AddObject();
    int32_t child = AddObject(1, 0, OBJECT_FLAG_VISIBLE, parent);
    CInstance* gone = Make(child, 5, 5);
    CInstance* target = Make(child, 40.7f, 60.2f);
    // The destroyed instance came first in the list, so following the parent has to pass over it
    // to reach target.
    CInstance::Destroy(gone);
    float x = 0, y = 0;
    ASSERT_TRUE(Instance_FindFollowTarget(parent, x, y));
    // The position comes back unrounded: 40.7 stays 40.7.
    EXPECT_EQ(x, target->m_x);
    EXPECT_EQ(y, target->m_y);
    EXPECT_FALSE(target->HasFlag(INSTANCE_FLAG_BBOX_STALE)); // the box was brought up to date
    EXPECT_TRUE(Instance_FindFollowTarget(target->m_id, x, y));
    EXPECT_FALSE(Instance_FindFollowTarget(gone->m_id, x, y));
    target->Deactivate();
    // Without a pending pass target is still filed under its object, so it is turned down for its
    // state.
    EXPECT_FALSE(Instance_FindFollowTarget(parent, x, y));
}

TEST_F(InstanceLifeTest, TimelinesWithAndVariableAccessWalkTheInstanceLists)
{
    int32_t object = AddObject();
    CInstance* a = Make(object, 0, 0, 2);
    CInstance* b = Make(object, 0, 0, 1);
    EXPECT_EQ(a->PathState(), nullptr);
    a->SetTimelineSpeed(3);
    ASSERT_NE(a->PathState(), nullptr);
    EXPECT_EQ(a->PathState()->timeline.speed, 3);

    static std::vector<CInstance*> s_seen;
    s_seen.clear();
    Instance_ForEachOfObject(
        object,
        [](CInstance* i, void*)
        {
            s_seen.push_back(i);
            return true;
        },
        nullptr);
    // The object's list keeps the order of creation: b has the smaller depth and would come first
    // in the room's active list.
    EXPECT_EQ(s_seen, (std::vector<CInstance*>{a, b}));
    s_seen.clear();
    Instance_ForEachInRoom(
        [](CInstance* i, void*)
        {
            s_seen.push_back(i);
            return false; // stops the walk
        },
        nullptr);
    EXPECT_EQ(s_seen.size(), 1u);
    // An unknown object makes the walk return false without calling the visitor.
    EXPECT_FALSE(Instance_ForEachOfObject(
        999, [](CInstance*, void*) { return true; }, nullptr));
    // An instance gives its own depth, 2, and the fallback 9.5 is ignored. For a struct the
    // fallback is used, cut towards zero: -9.5 becomes -9, not -10.
    EXPECT_EQ(Instance_GetInstanceDepth(a, 9.5f), 2);
    EXPECT_EQ(Instance_GetInstanceDepth(Struct_New(), -9.5f), -9);
}

} // namespace
