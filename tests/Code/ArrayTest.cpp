// Script arrays: copy-on-write by owner, growth, the out-of-range record, slot reads and writes, properties.
#include "ValueTestSupport.h"

#include <utility>

namespace
{

// Builds script values by hand, runs the array reads, writes and copies on them, and checks the
// contents, reference counts, owners and error text that result. Who is running is set through the
// global g_CurrentArrayOwner, which the copy-on-write tests switch between objectA and objectB
// before a write. The fixture installs a write barrier observer that logs owner and child pairs,
// and two tests read that log. The last part stores native getter and setter functions in property
// objects, which report what they were called with through globals.
class ArrayTest : public ValueTest
{
  protected:
    // The observer lambda captures nothing, so the log has to be reachable without a fixture
    // pointer. A function-local static outlives the single test, which is why SetUp clears it.
    static std::vector<std::pair<QoObjectBase*, QoObjectBase*>>& Barriers()
    {
        static std::vector<std::pair<QoObjectBase*, QoObjectBase*>> barriers;
        return barriers;
    }
    void SetUp() override
    {
        ValueTest::SetUp();
        Barriers().clear();
        GC_SetWriteBarrierObserver([](QoObjectBase* o, QoObjectBase* c) { Barriers().emplace_back(o, c); });
    }
    TestObject objectA, objectB;
};

// Address of a temporary for the duration of the full expression.
RValue* P(ScopedValue&& v)
{
    // A named rvalue reference is an lvalue, so its address can be taken. Keeping the pointer
    // beyond the calling statement would leave it dangling.
    return &v;
}

// Index i of slot as a number (through a plain slot read).
double At(RValue& slot, int32_t i)
{
    ScopedValue out;
    // EXPECT and not ASSERT, because the ASSERT macros need a function returning void. After a
    // failed read the recorded failure carries the index and out.val is still returned.
    EXPECT_TRUE(Variable_ReadSlot(&out, &slot, nullptr, i, false, false)) << i;
    return out.val;
}

// A copy needs both conditions: more than one holder, and a running owner other than the array's
// own.
TEST_F(ArrayTest, SharedArrayIsCopiedForAnotherOwnerOnly)
{
    // Set before the first write, because the array made by that write takes its owner from here.
    g_CurrentArrayOwner = &objectA;
    ScopedValue varA;
    Variable_WriteSlot(&varA, P(Num(1)), &objectA, 0); // A makes the array: owned by A
    ASSERT_EQ(varA.pArray->m_Owner, &objectA);
    ScopedValue varB(varA); // B's variable shares it (count 2)
    ASSERT_EQ(varA.pArray->m_refCount, 2);

    g_CurrentArrayOwner = &objectB;
    // The count is 2 and the owner is A while B runs, so varB moves to a copy holding 2. The old
    // array loses that holder, its count falls from 2 to 1, and varA still reads 1.
    Variable_WriteSlot(&varB, P(Num(2)), &objectB, 0);
    EXPECT_NE(varB.pArray, varA.pArray);
    EXPECT_EQ(varB.pArray->m_Owner, &objectB);
    EXPECT_EQ(At(varA, 0), 1);
    EXPECT_EQ(At(varB, 0), 2);
    EXPECT_EQ(varA.pArray->m_refCount, 1);

    // While A runs, a write through another variable sharing A's array changes it for both.
    ScopedValue varC(varA);
    g_CurrentArrayOwner = &objectA;
    // The count is 2 again through varC, but the owner matches, so the shared array is written in
    // place and varA reads 3 as well.
    Variable_WriteSlot(&varC, P(Num(3)), &objectA, 0);
    EXPECT_EQ(varC.pArray, varA.pArray);
    EXPECT_EQ(At(varA, 0), 3);
}

// With a count of 1 nobody else can see the write, so the owner mismatch alone causes no copy
// here, neither through Variable_WriteSlot nor through Array_GetElementForWrite.
// ReadForWriteCopiesOnTheOwnerTestAlone covers the path that behaves differently.
TEST_F(ArrayTest, ASingleHolderIsWrittenInPlaceWhateverItsOwner)
{
    ScopedValue v = MakeArray({Num(0)});
    v.pArray->m_Owner = &objectA;
    RefDynamicArrayOfRValue* array = v.pArray;
    g_CurrentArrayOwner = &objectB;
    Variable_WriteSlot(&v, P(Num(5)), &objectB, 0);
    EXPECT_EQ(v.pArray, array);
    *Array_GetElementForWrite(&v, 0) = Num(6);
    EXPECT_EQ(v.pArray, array);
    EXPECT_EQ(At(v, 0), 6);
}

TEST_F(ArrayTest, CopyOnWriteCanBeSwitchedOff)
{
    ScopedValue a = MakeArray({Num(0)});
    a.pArray->m_Owner = &objectA;
    ScopedValue b(a);
    // Two holders and a foreign owner would normally force a copy. With the switch off, b's write
    // lands in the shared array and a reads 9 too.
    g_ArrayCopyOnWrite = false;
    g_CurrentArrayOwner = &objectB;
    *Array_GetElementForWrite(&b, 0) = Num(9);
    EXPECT_EQ(b.pArray, a.pArray);
    EXPECT_EQ(At(a, 0), 9);
}

TEST_F(ArrayTest, GrowthFillsWithZeros)
{
    ScopedValue v;
    // Writing index 5 into an unset value makes an array of length 5 + 1 = 6. Slots 0 to 4 must
    // come out as real zeros with clear flags, not as unset values.
    Variable_WriteSlot(&v, P(Str("five")), nullptr, 5);
    ASSERT_TRUE(v.Is(ValueKind::Array));
    ASSERT_EQ(v.pArray->m_length, 6);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(v.pArray->m_Array[i].Is(ValueKind::Real));
        EXPECT_EQ(v.pArray->m_Array[i].val, 0);
        EXPECT_EQ(v.pArray->m_Array[i].flags, 0u);
    }
    EXPECT_STREQ(v.pArray->m_Array[5].GetString(), "five");
}

TEST_F(ArrayTest, NegativeIndexFillsTheOutOfRangeRecordAndWritesNothing)
{
    ScopedValue v = MakeArray({Num(1), Num(2)});
    // The index is rejected before anything changes: the record gets the index -1 and the current
    // length 2, and the text form shows the same two elements.
    EXPECT_EQ(Variable_WriteSlot(&v, P(Num(7)), nullptr, -1), 2);
    EXPECT_TRUE(g_ArrayOutOfRange.flag);
    EXPECT_EQ(g_ArrayOutOfRange.index, -1);
    EXPECT_EQ(g_ArrayOutOfRange.length, 2u);
    EXPECT_EQ(g_ArrayOutOfRange.length2, -1);
    EXPECT_EQ(TextOf(v), "[ 1,2 ]");

    // Compiled code writes through what Array_GetElementForWrite gives: the write goes nowhere.
    RValue* element = Array_GetElementForWrite(&v, -3);
    // Callers store through the result without testing it, so even a refused index must give a
    // writable value.
    ASSERT_NE(element, nullptr);
    *element = Str("lost");
    EXPECT_EQ(TakeError(), "index out of bounds request -3 maximum size is 2");
    EXPECT_EQ(TextOf(v), "[ 1,2 ]");
    // INT32_MAX would need a length one above what int32_t holds. The call gives an undefined
    // value and the length stays 2.
    EXPECT_EQ(Array_GetElementForWrite(&v, INT32_MAX)->Kind(), ValueKind::Undefined);
    EXPECT_EQ(v.pArray->m_length, 2);
    TakeError();
}

TEST_F(ArrayTest, ReadingOutsideTheArray)
{
    ScopedValue v = MakeArray({Num(1), Num(2), Num(3)});
    // Starts as a string so that the check for real 0 proves the failed read overwrote the old
    // result.
    ScopedValue out = Str("previous");
    // Index 3 equals the length, so it is the first one past the end.
    EXPECT_FALSE(Variable_ReadSlot(&out, &v, nullptr, 3, false, false));
    EXPECT_TRUE(out.Is(ValueKind::Real));
    EXPECT_EQ(out.val, 0);
    EXPECT_EQ(g_ArrayOutOfRange.index, 3);
    EXPECT_EQ(g_ArrayOutOfRange.length, 3u);

    EXPECT_EQ(Array_GetElementForRead(&v, 3), nullptr);
    // A valid read gives the address of the element itself, not of a copy, so the pointer is only
    // good while the storage stays where it is.
    EXPECT_EQ(Array_GetElementForRead(&v, 2), &v.pArray->m_Array[2]);
    EXPECT_EQ(Array_GetElementForRead(P(Unset()), 0), nullptr);
    EXPECT_EQ(TakeError(), "ARRAY argument is unset");
}

TEST_F(ArrayTest, IndexingANonArrayReportsAndYieldsTheWholeValue)
{
    ScopedValue seven = Num(7);
    ScopedValue out;
    // The read counts as successful even though it leaves an error text, and the index is ignored:
    // the result is the 7 itself.
    EXPECT_TRUE(Variable_ReadSlot(&out, &seven, nullptr, 0, false, false));
    EXPECT_EQ(TakeError(), "trying to index a variable which is not an array");
    EXPECT_EQ(out.val, 7);
}

// Traces a[1][2] = 8 on an unset variable, in the two steps a nested write takes.
TEST_F(ArrayTest, NestedWriteOnAnEmptyVariable)
{
    ScopedValue a;
    ScopedValue reference;
    // With both flags true the read yields a pointer to the element instead of its value, and
    // creates the missing array with length 2 so that element 1 exists.
    ASSERT_TRUE(Variable_ReadSlot(&reference, &a, nullptr, 1, true, true));
    ASSERT_TRUE(reference.Is(ValueKind::Ptr));
    EXPECT_EQ(g_RememberedArray, a.pArray);
    RValue* element = static_cast<RValue*>(reference.ptr);
    // The element is still a plain zero, so this write turns it into an array of length 3 with the
    // 8 last.
    Variable_WriteSlot(element, P(Num(8)), nullptr, 2);
    ASSERT_EQ(a.pArray->m_length, 2);
    ASSERT_TRUE(a.pArray->m_Array[1].Is(ValueKind::Array));
    EXPECT_EQ(a.pArray->m_Array[1].pArray->m_length, 3);
    EXPECT_EQ(TextOf(a), "[ 0,[ 0,0,8 ] ]");
}

TEST_F(ArrayTest, ReadForWriteCopiesOnTheOwnerTestAlone)
{
    ScopedValue v = MakeArray({Num(1)});
    v.pArray->m_Owner = &objectA;
    RefDynamicArrayOfRValue* original = v.pArray;
    g_CurrentArrayOwner = &objectB;
    // Both globals name objectB, so the barrier check below does not tell which of them supplies
    // the owner.
    g_VariableSlotOwner = &objectB;
    ScopedValue reference;
    ASSERT_TRUE(Variable_ReadSlot(&reference, &v, nullptr, 0, true, true));
    EXPECT_NE(v.pArray, original); // copied although only this value held it
    EXPECT_EQ(v.pArray->m_Owner, &objectB);
    // Searches the whole log for the pair of objectB and the new array, so other barriers run
    // along the way do not matter.
    bool sawBarrier = false;
    for (auto& [owner, child] : Barriers())
        sawBarrier |= owner == &objectB && child == v.pArray;
    EXPECT_TRUE(sawBarrier);
}

TEST_F(ArrayTest, WholeArrayAssignmentSharesAndAdopts)
{
    ScopedValue slot = MakeArray({Num(1)});
    RefDynamicArrayOfRValue* old = slot.pArray;
    ScopedValue fresh = MakeArray({Num(2)});
    fresh.pArray->m_Owner = nullptr;
    g_CurrentArrayOwner = &objectA;
    // ARRAY_INDEX_NONE addresses the variable as a whole: slot drops its old array and shares the
    // new one, whose count becomes 2. An array without an owner is adopted by objectA.
    Variable_WriteSlot(&slot, &fresh, &objectA, ARRAY_INDEX_NONE);
    EXPECT_EQ(slot.pArray, fresh.pArray);
    EXPECT_EQ(fresh.pArray->m_refCount, 2);
    // Reading this count relies on the old array's memory still being there after its last holder
    // let go.
    EXPECT_EQ(old->m_refCount, 0);
    EXPECT_EQ(fresh.pArray->m_Owner, &objectA);
}

TEST_F(ArrayTest, ImmutableArraysReportAndStillTakeTheWrite)
{
    ScopedValue v = MakeArray({Num(1)});
    v.pArray->m_arrayFlags |= ARRAY_FLAG_IMMUTABLE;
    Variable_WriteSlot(&v, P(Num(4)), nullptr, 0);
    EXPECT_EQ(TakeError(), "Unable to write to immutable array");
    EXPECT_EQ(At(v, 0), 4);
}

TEST_F(ArrayTest, GrowthKeepsASourceFromInsideTheOldStorage)
{
    ScopedValue v = MakeArray({Str("first")});
    // The source points into the storage that growth may move, so it has to survive the move. The
    // last index written is 39 * 7 = 273.
    for (int i = 1; i < 40; ++i)
        Array_SetElement(&v, &v.pArray->m_Array[0], nullptr, i * 7);
    EXPECT_STREQ(v.pArray->m_Array[273].GetString(), "first");
    // One original and 39 copies share a single string, so the count is 40.
    EXPECT_EQ(v.pArray->m_Array[0].pRefString->m_refCount, 40);
}

TEST_F(ArrayTest, WritingAVariableIntoItsOwnElement)
{
    ScopedValue x = Num(5);
    // Source and target are the same value, so the 5 must be saved before x becomes an array.
    // Otherwise the element would hold the array itself.
    Variable_WriteSlot(&x, &x, nullptr, 0);
    EXPECT_EQ(TextOf(x), "[ 5 ]");
}

TEST_F(ArrayTest, NewArraysRunTheBarrierWithTheGlobalObjectWhenNoOwnerIsNamed)
{
    TestObject global;
    g_pGlobalObject = &global;
    g_CurrentArrayOwner = &objectA;
    ScopedValue v;
    *Array_GetElementForWrite(&v, 0) = Num(1);
    // The two roles differ here: the barrier is run for the global object, while the array's owner
    // is the running objectA.
    ASSERT_EQ(Barriers().size(), 1u);
    EXPECT_EQ(Barriers()[0].first, &global);
    EXPECT_EQ(v.pArray->m_Owner, &objectA);
}

TEST_F(ArrayTest, CopyForOwnerSharesElementsAndDropsOneReference)
{
    ScopedValue v = MakeArray({Str("s"), Num(2)});
    ScopedValue extra(v);
    // The original is held by v and extra, so giving up one reference takes it from 2 to 1. The
    // copy starts at 1, and its string element points to the same string.
    RefDynamicArrayOfRValue* copy = Array_CopyForOwner(v.pArray, &objectB);
    EXPECT_EQ(copy->m_refCount, 1);
    EXPECT_EQ(copy->m_Owner, &objectB);
    EXPECT_EQ(v.pArray->m_refCount, 1);
    EXPECT_EQ(copy->m_Array[0].pRefString, v.pArray->m_Array[0].pRefString);
    EXPECT_EQ(Array_CopyForOwner(nullptr, &objectB), nullptr);
    Array_AddRef(v.pArray); // the copy took one reference away from what the values hold
}

// ---- Property objects ----

RValue* g_setterValue = nullptr;
int64_t g_accessIndex = 0;
QoObjectBase* g_accessSelf = nullptr;

// A getter receives the index as its first argument.
RValue* TestGetter(QoObjectBase* self, QoObjectBase*, RValue* result, int argc, RValue** args)
{
    g_accessSelf = self;
    g_accessIndex = args[0]->v64;
    result->SetReal(123);
    return result;
}

// A setter receives the value first and the index second. g_setterValue must point to a live value
// before a property is written, since it is stored through unchecked.
RValue* TestSetter(QoObjectBase* self, QoObjectBase*, RValue* result, int argc, RValue** args)
{
    g_accessSelf = self;
    *g_setterValue = *args[0];
    g_accessIndex = args[1]->v64;
    return result;
}

// Members 0, 1 and 2 hold the bound self, the getter and the setter. The functions are stored as
// raw pointers, so their signatures must match how they are called. The caller owns the returned
// object.
TestObject* MakeProperty(QoObjectBase* owner, bool withSetter)
{
    TestObject* property = new TestObject(ObjectKind::Property);
    property->Member(0).SetPtr(owner);
    property->Member(1).SetPtr(reinterpret_cast<void*>(&TestGetter));
    property->Member(2).SetPtr(withSetter ? reinterpret_cast<void*>(&TestSetter) : nullptr);
    return property;
}

TEST_F(ArrayTest, PropertyObjectsRunTheirGetterAndSetter)
{
    // Declared before the values that refer to it, so it is destroyed after them.
    std::unique_ptr<TestObject> property(MakeProperty(&objectA, true));
    ScopedValue slot = ObjectValue(property.get());
    ScopedValue stored;
    g_setterValue = &stored;

    ScopedValue out;
    // The caller passes objectB, but the getter sees the bound objectA. Without an index it
    // receives INT32_MIN.
    EXPECT_TRUE(Variable_ReadSlot(&out, &slot, &objectB, ARRAY_INDEX_NONE, false, false));
    EXPECT_EQ(out.val, 123);
    EXPECT_EQ(g_accessSelf, &objectA);
    EXPECT_EQ(g_accessIndex, INT32_MIN);

    // The index goes to the setter as an argument; the slot is not turned into an array.
    Variable_WriteSlot(&slot, P(Str("set")), &objectB, 4);
    EXPECT_STREQ(stored.GetString(), "set");
    EXPECT_EQ(g_accessIndex, 4);
    EXPECT_TRUE(RValue_IsProperty(slot)); // the slot still holds the property

    // Inside an array element.
    ScopedValue array = MakeArray({Num(0), ObjectValue(property.get())});
    EXPECT_TRUE(Variable_ReadSlot(&out, &array, &objectB, 1, false, false));
    EXPECT_EQ(out.val, 123);
    EXPECT_EQ(g_accessIndex, 1);
}

TEST_F(ArrayTest, PropertyFailures)
{
    std::unique_ptr<TestObject> readOnly(MakeProperty(&objectA, false));
    ScopedValue slot = ObjectValue(readOnly.get());
    Variable_WriteSlot(&slot, P(Num(1)), nullptr, ARRAY_INDEX_NONE);
    EXPECT_EQ(TakeError(), "Unable to set property");

    std::unique_ptr<TestObject> unbound(MakeProperty(nullptr, true));
    ScopedValue unboundSlot = ObjectValue(unbound.get());
    ScopedValue out;
    // Without a bound owner the caller's self is used, so null is an error and objectB, passed
    // next, reaches the getter.
    Variable_ReadSlot(&out, &unboundSlot, nullptr, ARRAY_INDEX_NONE, false, false);
    EXPECT_EQ(TakeError(), "Dynamically bound property called with NULL self");
    Variable_ReadSlot(&out, &unboundSlot, &objectB, ARRAY_INDEX_NONE, false, false);
    EXPECT_EQ(g_accessSelf, &objectB);
    EXPECT_EQ(TakeError(), "");
}

} // namespace
