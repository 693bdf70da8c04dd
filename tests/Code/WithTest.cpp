// The `with` statement: every target kind, visiting orders, pending instances, nesting, and what End restores.
#include "VMTestFixture.h"

#include "Platform/MemoryManager.h"
#include "VM/VM_With.h"
#include "support/InstanceWorld.h"

#include <optional>

namespace
{

// Tests here drive VM_WithBegin, VM_WithNext and VM_WithEnd directly, with two fresh structs
// standing as the self and other that surround the statement.
class WithTest : public VMTest
{
  protected:
    void SetUp() override
    {
        VMTest::SetUp();
        // The world is built only after the base fixture is up, and TearDown drops it before the
        // base goes down. Holding it in an optional is what lets its lifetime sit inside the base
        // fixture's.
        m_world.emplace();
        m_world->AddObject(0, "Base");
        // Derived names object 0 as its parent, so an instance of object 1 is also a target of
        // object 0, while object 2 stays unrelated to both.
        m_world->AddObject(1, "Derived", 0);
        m_world->AddObject(2, "Other");
        m_self = Struct_New();
        m_other = Struct_New();
    }
    void TearDown() override
    {
        m_world.reset();
        VMTest::TearDown();
    }

    // Outcome of one statement: begin is what VM_WithBegin returned, and selves and others run in
    // parallel, one entry per run of the body. Both stay empty when begin is zero or negative.
    struct Run
    {
        int begin = 0;
        std::vector<QoObjectBase*> selves;
        std::vector<QoObjectBase*> others;
    };
    // Runs a compiled `with` statement and records the body's self and other on every run.
    Run With(const RValue& target)
    {
        Run run;
        QoObjectBase* self = m_self;
        QoObjectBase* other = m_other;
        WithIterator it;
        run.begin = VM_WithBegin(&it, &self, &other, &target);
        if (run.begin > 0)
        {
            // VM_WithBegin has already put the first target into self, so the body runs before the
            // first VM_WithNext. A loop that advanced first would lose that target.
            do
            {
                run.selves.push_back(self);
                // VM_WithNext is given self alone, so other keeps the value VM_WithBegin set for
                // the whole iteration.
                run.others.push_back(other);
            } while (VM_WithNext(&it, &self));
        }
        // End is called for zero and negative results too, so the two checks below also cover
        // statements whose body never ran.
        VM_WithEnd(&it, &self, &other);
        EXPECT_EQ(m_self, self) << "End restores self";
        EXPECT_EQ(m_other, other) << "End restores other";
        return run;
    }

    // An instance in the room and its object's lists, and one made anew whose object change is still pending (in
    // neither yet).
    CInstance* Add(int32_t object, int32_t id) { return m_world->Spawn(object, id); }
    CInstance* AddPending(int32_t object, int32_t id)
    {
        CInstance* instance = m_world->Spawn(object, id, false, false);
        // The two false arguments kept the instance out of the room and the object lists, so this
        // collection is the only place a statement can find it.
        g_PendingObjectChange.AddUnique(instance);
        return instance;
    }

    std::optional<InstanceWorld> m_world;
    QoObjectBase* m_self = nullptr;
    QoObjectBase* m_other = nullptr;
};

RValue Number(double d)
{
    return RValue(d);
}

} // namespace

TEST_F(WithTest, TargetsThatNeverOrOnceRunTheBody)
{
    CInstance* live = Add(0, 100001);
    CInstance* gone = Add(0, 100002);
    // The instance keeps its id and its place in the world; only the flag makes the statement pass
    // over it. That differs from the missing id 100009 below, which was never spawned.
    gone->m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    CInstance* destroyed = Add(0, 100003);
    destroyed->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    QoObjectBase* structObject = Struct_New();
    RValue undefined;
    RValue nullStruct = ObjectValue(nullptr);
    RValue text;
    text.SetString("-4");
    RValue int64Id;
    int64Id.SetInt64(100001);

    struct Case
    {
        const char* what;
        RValue target;
        // Both -1 and 0 mean no run. The table expects -1 for noone, global, -7 and undefined, and
        // 0 where the target is accepted but yields no instance, such as a destroyed id or a null
        // struct.
        int begin;
        // A null here also selects the branch below that expects no recorded runs.
        QoObjectBase* self; // on the single run; null when the body does not run
        QoObjectBase* other;
    };
    Case cases[] = {
        {"noone", Number(-4), -1, nullptr, nullptr},
        {"global", Number(-5), -1, nullptr, nullptr},
        {"-7", Number(-7), -1, nullptr, nullptr},
        {"undefined", undefined, -1, nullptr, nullptr},
        {"noone as text", text, -1, nullptr, nullptr},
        {"-8", Number(-8), 0, nullptr, nullptr},
        {"-9 has no meaning", Number(-9), 0, nullptr, nullptr},
        {"self", Number(-1), 1, m_self, m_self},
        {"-6 acts as self", Number(-6), 1, m_self, m_self},
        {"other", Number(-2), 1, m_other, m_self},
        {"a live instance id", int64Id, 1, live, m_self},
        {"a deactivated instance id", Number(100002), 0, nullptr, nullptr},
        {"a destroyed instance id", Number(100003), 0, nullptr, nullptr},
        {"a missing instance id", Number(100009), 0, nullptr, nullptr},
        {"an object index outside the table", Number(7), 0, nullptr, nullptr},
        {"a struct", ObjectValue(structObject), 1, structObject, m_self},
        {"a null struct", nullStruct, 0, nullptr, nullptr},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Run run = With(c.target);
        EXPECT_EQ(c.begin, run.begin);
        if (c.self)
        {
            ASSERT_EQ(1u, run.selves.size());
            EXPECT_EQ(c.self, run.selves[0]);
            EXPECT_EQ(c.other, run.others[0]);
        }
        else
            EXPECT_TRUE(run.selves.empty());
    }
    // Even the targets without a meaning, such as -9 or object index 7, pass silently; only wrong
    // value kinds are reported.
    EXPECT_TRUE(Errors().empty());
    text.Free();
}

TEST_F(WithTest, AllVisitsTheRoomFromItsEndAndSkipsDeadInstances)
{
    WithIterator it;
    QoObjectBase* self = m_self;
    QoObjectBase* other = m_other;
    RValue all(-3.0);
    EXPECT_EQ(0, VM_WithBegin(&it, &self, &other, &all));
    EXPECT_EQ(nullptr, it.list) << "an empty room allocates nothing";
    VM_WithEnd(&it, &self, &other);

    CInstance* a = Add(0, 100001);
    CInstance* b = Add(1, 100002);
    CInstance* pending = Add(2, 100003);
    // This instance is spawned between b and c, so the skip happens in the middle of the walk and
    // must not end it: c, b, a remain.
    pending->m_instanceFlags |= INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
    CInstance* c = Add(2, 100004);
    Run run = With(all);
    EXPECT_EQ(3, run.begin);
    EXPECT_EQ((std::vector<QoObjectBase*>{c, b, a}), run.selves);
    EXPECT_EQ((std::vector<QoObjectBase*>{m_self, m_self, m_self}), run.others) << "other is the outer self";
}

TEST_F(WithTest, ObjectTargetsMergePendingInstancesOnce)
{
    CInstance* a = Add(0, 100001);
    CInstance* b = Add(1, 100002); // derived: in object 0's list too
    CInstance* c = Add(0, 100003);
    g_PendingObjectChange.AddUnique(b); // both listed and pending
    CInstance* d = AddPending(1, 100004);
    CInstance* unrelated = AddPending(2, 100005);
    CInstance* dead = AddPending(0, 100006);
    dead->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    // Object 0 but in neither the room nor a list, and placed in the activation collection alone,
    // so only that source can supply it.
    CInstance* f = m_world->Spawn(0, 100007, false, false);
    g_PendingActivation.AddUnique(f);
    (void)unrelated;

    Run run = With(Number(0));
    // Pending activations first, then pending creations, then the object's own list from its end.
    EXPECT_EQ(5, run.begin);
    // The collection starts as a, b, c. Merging the pending changes moves b to the end and adds d,
    // giving a, c, b, d; the activation adds f. Read from the end that is f, d, b, c, a. The
    // object 2 instance and the destroyed one are left out.
    EXPECT_EQ((std::vector<QoObjectBase*>{f, d, b, c, a}), run.selves);

    Run child = With(Number(1));
    EXPECT_EQ((std::vector<QoObjectBase*>{b, d}), child.selves)
        << "a parent's instances are not a child's; two run in collection order";
    Run empty = With(Number(2));
    EXPECT_EQ(1, empty.begin) << "only the pending instance of object 2";
}

// Many pending instances, some listed already, merged into a short list: each is visited once, where the merge puts it.
TEST_F(WithTest, AMergeOfManyPendingInstancesKeepsEachOnceInItsPlace)
{
    std::vector<CInstance*> listed, pending;
    for (int k = 0; k < 3; ++k)
        listed.push_back(Add(0, 100001 + k));
    for (int k = 0; k < 40; ++k)
        pending.push_back(AddPending(0, 100100 + k));
    g_PendingObjectChange.AddUnique(listed[1]); // listed and pending: it moves to the end of the collection
    Run run = With(Number(0));
    // Collection order: listed 0 and 2, the 40 pending, listed 1; visited from the end.
    std::vector<QoObjectBase*> expected{listed[1]};
    for (int k = 39; k >= 0; --k)
        expected.push_back(pending[size_t(k)]);
    expected.push_back(listed[2]);
    expected.push_back(listed[0]);
    // 43 runs: 3 listed plus 40 pending, with listed[1] counted once although it is in both
    // places.
    EXPECT_EQ(int(expected.size()), run.begin);
    EXPECT_EQ(expected, run.selves);
}

TEST_F(WithTest, NestedStatementsSeeTheOuterInstanceAsOther)
{
    CInstance* a = Add(0, 100001);
    CInstance* b = Add(0, 100002);
    CInstance* x = Add(2, 100003);
    QoObjectBase* self = m_self;
    QoObjectBase* other = m_other;
    RValue outerTarget(0.0), innerTarget(2.0);
    std::vector<std::pair<QoObjectBase*, QoObjectBase*>> seen;
    WithIterator outer;
    ASSERT_EQ(2, VM_WithBegin(&outer, &self, &other, &outerTarget));
    do
    {
        // The inner statement overwrites self, and the outer VM_WithNext works on that same
        // variable, so the inner End has to put this value back first.
        QoObjectBase* current = self;
        WithIterator inner;
        if (VM_WithBegin(&inner, &self, &other, &innerTarget) > 0)
        {
            do
                seen.emplace_back(self, other);
            while (VM_WithNext(&inner, &self));
        }
        VM_WithEnd(&inner, &self, &other);
        EXPECT_EQ(current, self) << "the outer iteration continues where it was";
        EXPECT_EQ(m_self, other);
    } while (VM_WithNext(&outer, &self));
    EXPECT_FALSE(VM_WithNext(&outer, &self)) << "an ended iteration stays ended";
    VM_WithEnd(&outer, &self, &other);
    EXPECT_EQ(m_self, self);
    EXPECT_EQ(m_other, other);
    ASSERT_EQ(2u, seen.size());
    // Two targets run in collection order, so a comes before b here, unlike the walk from the end
    // that longer lists get.
    EXPECT_EQ(std::make_pair(static_cast<QoObjectBase*>(x), static_cast<QoObjectBase*>(a)), seen[0]);
    EXPECT_EQ(std::make_pair(static_cast<QoObjectBase*>(x), static_cast<QoObjectBase*>(b)), seen[1]);
}

TEST_F(WithTest, InvalidTargetKindsAreReportedAndNeverRun)
{
    RValue array;
    array.pArray = Array_Create();
    array.kind = KindWord(ValueKind::Array);
    RValue pointer;
    // Any address would serve, since the statement must reject the value by its kind.
    pointer.SetPtr(this);
    for (RValue* target : {&array, &pointer})
    {
        // Both targets share one error list; without clearing, the second would find two entries.
        Errors().clear();
        Run run = With(*target);
        ASSERT_EQ(1u, Errors().size());
        EXPECT_EQ("invalid with reference", Errors()[0]);
        EXPECT_TRUE(run.selves.empty());
        // The scope lasts until the end of this loop pass, so the next target's first run is
        // reported again.
        ErrorSuppressScope quiet;
        Run suppressed = With(*target);
        EXPECT_EQ(-1, suppressed.begin) << "with errors suppressed the body still does not run";
        EXPECT_TRUE(g_ErrorFlag);
    }
    array.Free();
}

TEST_F(WithTest, ListsOfFinishedStatementsServeLaterOnesOfAnySize)
{
    std::vector<QoObjectBase*> many;
    // Inserting at the front puts the newest instance first, matching a long list's walk from its
    // end.
    for (int32_t k = 0; k < 40; ++k)
        many.insert(many.begin(), Add(0, 100001 + k));
    CInstance* x = Add(2, 100100);
    // A small list is kept first; the large statement after it must not run in that list.
    EXPECT_EQ((std::vector<QoObjectBase*>{x}), With(Number(2)).selves);
    EXPECT_EQ(many, With(Number(0)).selves);

    // Nested statements, twice: the second round takes every list from the kept ones.
    auto nested = [&]
    {
        QoObjectBase* self = m_self;
        QoObjectBase* other = m_other;
        RValue outerTarget(0.0), innerTarget(2.0);
        int runs = 0;
        WithIterator outer;
        if (VM_WithBegin(&outer, &self, &other, &outerTarget) > 0)
        {
            do
            {
                WithIterator inner;
                if (VM_WithBegin(&inner, &self, &other, &innerTarget) > 0)
                {
                    do
                        runs += self == x ? 1 : 0;
                    while (VM_WithNext(&inner, &self));
                }
                VM_WithEnd(&inner, &self, &other);
            } while (VM_WithNext(&outer, &self));
        }
        VM_WithEnd(&outer, &self, &other);
        return runs;
    };
    EXPECT_EQ(40, nested());
    // Counted after the first round, which may still allocate. Outer and inner lists are in use
    // together, so the second round needs two kept lists at once.
    const int64_t allocations = MemoryManager_GetAllocationCount();
    EXPECT_EQ(40, nested());
    EXPECT_EQ(allocations, MemoryManager_GetAllocationCount()) << "a repeated statement allocates nothing";
}
