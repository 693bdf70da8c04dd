// The script object base: member reads and writes through prototypes, setters by name, release and recycling,
// the slot table, weak references, property objects and the shared prototypes.
#include "ObjectTestFixture.h"

#include "Instance/Instance.h"

namespace
{

// A get-own hook that reads members by name, standing in for the object runtime's.
int g_nativeCalls = 0;
// Compared by address only: the test that reads it does so after the object has gone back to its
// pool.
QoObjectBase* g_nativeSelf = nullptr;
// Counts the call, records self and answers 1, so a test can tell both how often a method ran and
// on which object. The fixture does not clear the counter, so a test that checks it must set it to
// 0 first.
void CountingNative(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    ++g_nativeCalls;
    g_nativeSelf = self;
    result.SetReal(1);
}

// Wraps a native function in a method object that a member can hold. The caller gets a bare
// pointer and either stores it with SetRef or releases it through FreeToPool.
CScriptRef* NativeMethod(BuiltinFunctionPtr function)
{
    auto* method = new CScriptRef();
    method->m_native = function;
    return method;
}

int g_getterCalls = 0;
// Writes into the caller's result and returns that same pointer. A read that yields 42 must have
// gone through the getter, as the member itself holds a property object.
RValue* AnswerGetter(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    ++g_getterCalls;
    result->SetReal(42);
    return result;
}

} // namespace

using ObjectBaseTest = ObjectTest;

TEST_F(ObjectBaseTest, ReadingAMissingMemberCreatesItUnsetInTheOwnMap)
{
    QoObjectBase* s = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    EXPECT_EQ(s->FindMember(Id("a")), nullptr);
    // FindMember above adds nothing, whereas this read inserts an unset member and returns its
    // address inside the map.
    RValue* a = s->GetMemberForRead(Id("a"));
    EXPECT_TRUE(a->Is(ValueKind::Unset));
    EXPECT_EQ(s->FindMember(Id("a")), a);
    EXPECT_EQ(s->MemberCount(), 1u);
    EXPECT_EQ(s->Members()->m_curSize, 8);
}

TEST_F(ObjectBaseTest, PrototypeMembersAreReadInPlaceAndCopiedOnWrite)
{
    QoObjectBase* grand = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    QoObjectBase* proto = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    QoObjectBase* s = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    // Builds the chain s, proto, grand. "name" sits one step away from s and "depth" two, which
    // separates a one-level lookup from a full walk.
    proto->m_prototype = grand;
    s->m_prototype = proto;
    proto->SetMemberString("name", "fish", 7);
    grand->SetMemberReal("depth", 3, 7);

    RValue* inherited = s->GetMemberForRead(Id("name"));
    // The read hands out the prototype's own slot, so writing through this pointer would change
    // the value for every object that shares the prototype.
    EXPECT_EQ(inherited, proto->FindMember(Id("name")));
    EXPECT_EQ(s->FindMember(Id("name")), nullptr);

    // One level only: the prototype's prototype is not consulted (the read makes an unset own member).
    EXPECT_TRUE(s->GetMemberForRead(Id("depth"))->Is(ValueKind::Unset));

    // Asking to write first copies the inherited value and its flags into an own member. The new
    // slot therefore starts as "fish" with flags 7 and hides the prototype's from now on.
    RValue* own = s->GetMemberForWrite(Id("name"));
    EXPECT_NE(own, inherited);
    EXPECT_STREQ(own->GetString(), "fish");
    EXPECT_EQ(own->flags, 7u);
    EXPECT_EQ(own->pRefString, inherited->pRefString); // shared by reference count
    // The string has two holders here, so replacing the copy may only drop one reference; the
    // prototype's slot still points to the text.
    own->SetString("cat");
    EXPECT_STREQ(proto->FindMember(Id("name"))->GetString(), "fish");
    EXPECT_STREQ(s->GetMemberForRead(Id("name"))->GetString(), "cat");
}

TEST_F(ObjectBaseTest, SettersByNameStoreKindAndFlagsAndNeedMembersAllowed)
{
    QoObjectBase* s = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    QoObjectBase* other = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    // 257 is 0x101 and must be stored as 1, while 256 is 0x100 and must be stored as 0. A non-zero
    // int is therefore not always true here.
    s->SetMemberBool("b", 257, 0);
    s->SetMemberBool("z", 256, 0);
    s->SetMemberInt("i", 12, 5);
    // 1 << 40 needs more than 32 bits, so a setter that narrowed the value would store 0.
    s->SetMemberInt64("l", int64_t(1) << 40, 0);
    s->SetMemberObject("o", other, 7);
    s->SetMemberString("t", "text", 7);
    s->SetMemberString("t", "again", 6); // the old string is released first

    struct Expect
    {
        const char* name;
        ValueKind kind;
        double real;
        uint32_t flags;
    };
    // The int setter stores a real: 12 comes back as 12.0 in val. The int64, object and string
    // members are checked apart because their payload is not in val.
    const Expect expected[] = {
        {"b", ValueKind::Bool, 1.0, 0}, {"z", ValueKind::Bool, 0.0, 0}, {"i", ValueKind::Real, 12.0, 5}};
    for (const Expect& e : expected)
    {
        RValue* m = s->GetMemberByName(e.name);
        ASSERT_NE(m, nullptr) << e.name;
        EXPECT_TRUE(m->Is(e.kind)) << e.name;
        EXPECT_EQ(m->val, e.real) << e.name;
        EXPECT_EQ(m->flags, e.flags) << e.name;
    }
    EXPECT_EQ(s->GetMemberByName("l")->v64, int64_t(1) << 40);
    EXPECT_EQ(s->GetMemberByName("o")->pObj, other);
    EXPECT_STREQ(s->GetMemberByName("t")->GetString(), "again");
    EXPECT_EQ(s->GetMemberByName("t")->flags, 6u);
    EXPECT_TRUE(s->HasMember("t"));
    // Asking by name about an unknown member creates nothing, unlike GetMemberForRead.
    EXPECT_FALSE(s->HasMember("never named"));
    EXPECT_EQ(s->GetMemberByName("never named"), nullptr);

    // Without this flag a setter drops its value and adds no member. The step comes last because
    // it turns the setters off for the whole object.
    s->m_flags &= ~OBJECT_FLAG_ACCEPTS_MEMBERS;
    s->SetMemberReal("r", 2, 7);
    EXPECT_FALSE(s->HasMember("r"));
}

TEST_F(ObjectBaseTest, SetMemberValueCopiesUnderTheObjectAsOwner)
{
    MakeWorld();
    QoObjectBase* old = g_pGlobalObject; // generation 4
    QoObjectBase* young = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    RValue value = RefValue(young);
    // The setter pushes the object as current owner around the copy and pops it again, so the
    // caller has no pair of calls to keep; the depth of 0 below proves it.
    old->SetMemberValue("young", &value, 7);
    EXPECT_EQ(GC_CurrentOwnerDepth(), 0);
    // A generation 4 object now refers to a generation 0 one. The child is remembered in its own
    // generation and the holder in 1 to 3, so collecting any younger generation can still find the
    // reference.
    EXPECT_TRUE(g_GCGenerations[0].IsRemembered(young));
    for (int g = 1; g < 4; ++g)
        EXPECT_TRUE(g_GCGenerations[g].IsRemembered(old)) << g;
}

TEST_F(ObjectBaseTest, PropertyMembersReadThroughTheirGetter)
{
    g_getterCalls = 0;
    QoObjectBase* s = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    QoObjectBase* property = Struct_CreateProperty(nullptr, &AnswerGetter, nullptr);
    EXPECT_EQ(property->m_kind, ObjectKind::Property);
    EXPECT_STREQ(property->m_className, "Property");
    SetRef(s, "answer", property);
    // The read finds a property object in the slot, runs its getter once and hands back the
    // answer, so the kind is Real and not Object.
    RValue* read = s->GetMemberForRead(Id("answer"));
    EXPECT_EQ(g_getterCalls, 1);
    EXPECT_TRUE(read->Is(ValueKind::Real));
    EXPECT_EQ(read->val, 42);
    EXPECT_NE(read, s->FindMember(Id("answer"))); // a scratch value, the member keeps the property
}

TEST_F(ObjectBaseTest, FreedStructRunsDisposeOnceAndIsReusedWithANewSlot)
{
    g_nativeCalls = 0;
    QoObjectBase* s = Struct_New();
    CScriptRef* dispose = NativeMethod(&CountingNative);
    // The member name is what counts: on release, the method stored as "dispose" is run with the
    // dying object as self. The fixture switches g_DisposeOnFree on for this.
    SetRef(s, "dispose", dispose);
    s->FreeToPool(false);
    EXPECT_EQ(g_nativeCalls, 1);
    EXPECT_EQ(g_nativeSelf, s);
    // The object is put on a free list and not deleted, so its fields can still be read here.
    EXPECT_EQ(s->m_slot, -1);
    EXPECT_EQ(g_ObjectFreeLists[0], s);
    EXPECT_EQ(s->m_yyvarsMap, nullptr);

    // Recycling returns the same address but must not carry old state along: the object gets a
    // slot again, its default flags and no members, and the earlier dispose does not run a second
    // time.
    QoObjectBase* again = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    EXPECT_EQ(again, s);
    EXPECT_GE(again->m_slot, 0);
    EXPECT_EQ(g_ObjectSlotTable.m_entries[again->m_slot], again);
    EXPECT_EQ(again->m_flags, OBJECT_FLAG_ACCEPTS_MEMBERS);
    EXPECT_EQ(again->MemberCount(), 0u);
    EXPECT_EQ(g_nativeCalls, 1);
}

TEST_F(ObjectBaseTest, KeptMapsAreReusedOnlyAtTheFirstCapacity)
{
    // The last argument of Alloc picks the free list the object returns to. Using 2 and 4 lets the
    // two releases be checked separately.
    QoObjectBase* small = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 2);
    small->SetMemberReal("a", 1, 7);
    QoObjectBase* large = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 4);
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        large->SetMemberReal(name, 1, 7);
    // Passing true asks to keep the map. That is honoured for small, whose map stays but is
    // emptied; large loses its map, which six members made grow, yet the object itself is still
    // pooled.
    small->FreeToPool(true);
    large->FreeToPool(true);
    ASSERT_NE(small->m_yyvarsMap, nullptr);
    EXPECT_EQ(small->m_yyvarsMap->m_numUsed, 0);
    EXPECT_EQ(large->m_yyvarsMap, nullptr);
    EXPECT_EQ(g_ObjectFreeLists[2], small);
    EXPECT_EQ(g_ObjectFreeLists[4], large);
}

TEST_F(ObjectBaseTest, MethodsAndOtherKindsAreDeletedNotRecycled)
{
    CScriptRef* method = NativeMethod(&CountingNative);
    // Read after the method was made, so its release must lower the count by exactly one.
    int32_t live = g_ObjectSlotTable.m_liveCount;
    method->FreeToPool(false);
    EXPECT_EQ(g_ObjectSlotTable.m_liveCount, live - 1);
    EXPECT_EQ(g_ObjectFreeLists[3], nullptr);
}

TEST_F(ObjectBaseTest, SlotsAreTakenInOrderAndTheTableGrowsByHalf)
{
    std::vector<QoObjectBase*> objects;
    for (int i = 0; i < 128; ++i)
    {
        objects.push_back(QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0));
        // Slots start at 0 only because SetUp left an empty table. The ASSERT stops at the first
        // mismatch, since every later index would be off too.
        ASSERT_EQ(objects.back()->m_slot, i);
    }
    EXPECT_EQ(g_ObjectSlotTable.m_capacity, 128);
    // All 128 entries are taken, so this allocation grows the table to 128 + 64 = 192 and uses the
    // first new index.
    QoObjectBase* next = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    EXPECT_EQ(g_ObjectSlotTable.m_capacity, 192);
    EXPECT_EQ(next->m_slot, 128);
    // The released objects go to free list 0, while the allocations below ask for list 1. What
    // comes back is thus the slot index and not the object.
    objects[5]->FreeToPool(false);
    objects[9]->FreeToPool(false);
    // The last index released is reused first.
    EXPECT_EQ(QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 1)->m_slot, 9);
    EXPECT_EQ(QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 1)->m_slot, 5);
}

TEST_F(ObjectBaseTest, WeakReferencesReadTheirTargetAndLeaveItsArrayWhenFreed)
{
    MakeWorld();
    QoObjectBase* target = Struct_New();
    auto* first = new CWeakRef();
    auto* second = new CWeakRef();
    for (CWeakRef* w : {first, second})
    {
        // The link is made in both directions: the reference knows its target, and the target
        // lists its references so that it can clear them when it is freed.
        w->SetTarget(target);
        target->AddWeakReference(w);
    }
    EXPECT_EQ(target->m_weakRefCount, 2u);
    EXPECT_STREQ(first->m_className, "WeakRef");
    EXPECT_EQ(first->m_prototype, g_pObjectPrototype);

    // The test stores no member of this name; the weak reference supplies its target under "ref".
    RValue* ref = first->GetMemberForRead(Id("ref"));
    EXPECT_TRUE(ref->Is(ValueKind::Object));
    EXPECT_EQ(ref->pObj, target);

    // A freed reference must leave its target's array, or the target would later write through a
    // pointer to a released object. The remaining one is then found at index 0.
    first->FreeToPool(false);
    ASSERT_EQ(target->m_weakRefCount, 1u);
    EXPECT_EQ(target->m_weakRefs[0], second);

    // The target goes first while second still points to it. Clearing that pointer makes a later
    // read give undefined and not a dangling object.
    target->FreeToPool(false);
    EXPECT_EQ(second->m_target, nullptr);
    EXPECT_TRUE(second->GetMemberForRead(Id("ref"))->Is(ValueKind::Undefined));

    // Indexing "ref" is an error.
    RValue indexed;
    second->GetMemberForRead(Id("ref"));
    Variable_ReadSlot(&indexed, second->FindMember(Id("ref")), second, 0, false, false);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), "trying to index a property which is not an array");
}

TEST_F(ObjectBaseTest, PlainStructsShareOneObjectPrototypeWithToString)
{
    MakeWorld();
    // The prototype is made on demand, so this check has to come before the first Struct_New.
    EXPECT_EQ(g_pObjectPrototype, nullptr);
    QoObjectBase* a = Struct_New();
    QoObjectBase* proto = g_pObjectPrototype;
    ASSERT_NE(proto, nullptr);
    EXPECT_STREQ(proto->m_className, "[[Object]]");
    EXPECT_EQ(proto->m_prototype, nullptr);
    // The container is held by the global object, which keeps the prototype reachable even when no
    // struct uses it.
    EXPECT_TRUE(g_GCCurrentContainer->Contains(proto));
    QoObjectBase* b = Struct_New();
    EXPECT_EQ(a->m_prototype, proto);
    EXPECT_EQ(b->m_prototype, proto);
    EXPECT_STREQ(a->m_className, "Object");

    RValue* toString = proto->FindMember(Id("toString"));
    ASSERT_NE(toString, nullptr);
    EXPECT_EQ(toString->flags, 6u);
    ASSERT_TRUE(toString->pObj && toString->pObj->IsCallable());
    a->SetMemberReal("x", 1, 7);
    a->SetMemberString("name", "cod", 7);
    RValue text;
    // The method comes from the prototype but runs with a as self, so it prints a's members, here
    // in the order they were set and with strings unquoted.
    Method_CallValue(a, &text, *toString, 0, nullptr);
    EXPECT_STREQ(text.GetString(), "{ x : 1, name : cod }");
    text.Free();
}

TEST_F(ObjectBaseTest, EngineBackedClassesShareOnePrototypeOfProperties)
{
    MakeWorld();
    static QoObjectBase* holder = nullptr;
    // Needed when the test runs more than once in a process: the static would otherwise still
    // point to a prototype from a released world.
    holder = nullptr;
    const BuiltinClassProperty table[] = {{"answer", &AnswerGetter, nullptr}, {"other", &AnswerGetter, nullptr}};
    QoObjectBase* a = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 7);
    QoObjectBase* b = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 7);
    // The first call finds the holder null and builds the prototype from the table; the second
    // finds it set and only links to it.
    a->SetupBuiltinClass(&holder, "Thing", "[[Thing]]", table, 2);
    b->SetupBuiltinClass(&holder, "Thing", "[[Thing]]", table, 2);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(a->m_prototype, holder);
    EXPECT_EQ(b->m_prototype, holder);
    EXPECT_STREQ(holder->m_className, "[[Thing]]");
    EXPECT_EQ(holder->MemberCount(), 2u);
    EXPECT_TRUE(g_GCCurrentContainer->Contains(holder));
    g_getterCalls = 0;
    // a has no own "answer". The read finds the property in the shared prototype and runs its
    // getter.
    EXPECT_EQ(a->GetMemberForRead(Id("answer"))->val, 42);
    EXPECT_EQ(g_getterCalls, 1);
}

TEST_F(ObjectBaseTest, InstancesHaveTheSharedInstancePrototype)
{
    MakeWorld();
    // Has to be set before the instances are made, as their fixed count follows it: 40 here,
    // against the fixture's 2.
    g_GameInstanceVariableCount = 40;
    auto* first = new CInstance(10, 20, 100001, 3, true);
    auto* second = new CInstance(0, 0, 100002, 3, true);
    EXPECT_EQ(first->m_kind, ObjectKind::Instance);
    EXPECT_EQ(first->m_fixedCount, 40);
    EXPECT_STREQ(first->m_prototype->m_className, "[[Instance]]");
    EXPECT_EQ(first->m_prototype, second->m_prototype);
    // The two coordinates differ so that a swap would show: 10 must reach m_xstart and 20
    // m_yprevious.
    EXPECT_EQ(first->m_xstart, 10);
    EXPECT_EQ(first->m_yprevious, 20);
    EXPECT_GE(first->m_slot, 0);
}
