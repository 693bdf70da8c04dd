// Value record: layout, kind names, free, assignment and copies, operand decoding, the buffer form.
#include "ValueTestSupport.h"

#include "Buffer/IBuffer.h"

#include <cmath>
#include <cstring>

namespace
{

using RValueTest = ValueTest;

TEST_F(RValueTest, KindNamesCoverTheTableAndUnknownKinds)
{
    const char* expected[] = {"number", "string", "array", "ptr",      "vec3", "undefined", "struct",   "int32",
                              "vec4",   "vec44",  "int64", "accessor", "null", "bool",      "iterator", "ref"};
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_STREQ(RValue_KindName(k), expected[k]) << k;
    EXPECT_STREQ(RValue_KindName(0xFFFFFF), "unknown");
    EXPECT_STREQ(RValue_KindName(16), "unknown");
    // The flag bit sits beside the kind number and is ignored by the lookup, so 1 with the flag
    // still gives entry 1 of the table, "string".
    EXPECT_STREQ(RValue_KindName(KIND_FLAG_NESTED_MAP | 1), "string");

    TestObject method(ObjectKind::Method);
    // An object value takes its name from the object it points to, so a Method object reads
    // "method". With a null pointer there is no object to ask, and the name of table entry 6,
    // "struct", is used.
    EXPECT_STREQ(ObjectValue(&method).KindName(), "method");
    EXPECT_STREQ(ObjectValue(nullptr).KindName(), "struct");
}

TEST_F(RValueTest, OnlyStringsArraysAndStructsHoldReferences)
{
    // By the table order above, 1, 2 and 6 are string, array and struct.
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_EQ(RValue::KindHoldsReference(k), k == 1 || k == 2 || k == 6) << k;
    EXPECT_FALSE(RValue::KindHoldsReference(0xFFFFFF));
}

TEST_F(RValueTest, SelfAssignmentKeepsCounts)
{
    ScopedValue s = Str("abc");
    RefString* record = s.pRefString;
    RValue& alias = s;
    // Releasing the old record before taking the new one would drop the count from 1 to 0 and
    // destroy the text that is about to be copied.
    s = alias;
    EXPECT_EQ(record->m_refCount, 1);
    EXPECT_STREQ(s.GetString(), "abc");

    ScopedValue a = MakeArray({Num(1)});
    RValue& arrayAlias = a;
    a = arrayAlias;
    EXPECT_EQ(a.pArray->m_refCount, 1);
}

TEST_F(RValueTest, AssigningAnElementOfTheHeldArrayReadsItFirst)
{
    ScopedValue v = MakeArray({Str("inner"), Num(2)});
    // After the assignment v holds a string and no longer leads to the array, so both pointers are
    // kept beforehand.
    RefDynamicArrayOfRValue* array = v.pArray;
    RefString* record = array->m_Array[0].pRefString;
    // The source lives inside the array that v is about to release, so the assignment has to read
    // it before letting go. The record goes from one reference to two, the array from one to none.
    v = array->m_Array[0];
    ASSERT_TRUE(v.Is(ValueKind::String));
    EXPECT_EQ(v.pRefString, record);
    EXPECT_EQ(record->m_refCount, 2); // the element and v
    EXPECT_EQ(array->m_refCount, 0);  // v released it; the collector frees it
}

TEST_F(RValueTest, AssignmentCopiesFlagsAndTheWholeKindWord)
{
    ScopedValue source = Num(4);
    source.kind |= KIND_FLAG_NESTED_LIST;
    source.flags = 0x1234;
    ScopedValue dest = Str("old");
    dest = source;
    // A real has kind number 0, so the copied kind word equals the flag bit alone.
    EXPECT_EQ(dest.kind, KIND_FLAG_NESTED_LIST);
    EXPECT_EQ(dest.flags, 0x1234u);
    EXPECT_EQ(dest.val, 4);
}

TEST_F(RValueTest, StringCopiesShareOneRecordUntilTheLastFree)
{
    ScopedValue a = Str("shared");
    RefString* record = a.pRefString;
    {
        ScopedValue b(a);
        ScopedValue c;
        c = a;
        EXPECT_EQ(b.pRefString, record);
        // One reference each for a, b (copy constructor) and c (assignment). Leaving the block
        // destroys b and c and takes the count from 3 back to 1.
        EXPECT_EQ(record->m_refCount, 3);
    }
    EXPECT_EQ(record->m_refCount, 1);
    EXPECT_STREQ(a.GetString(), "shared");
}

TEST_F(RValueTest, FreeByKind)
{
    ScopedValue nullString = NullStr();
    // Freeing a string value without a record must do nothing.
    nullString.Free();
    EXPECT_EQ(nullString.pRefString, nullptr);

    // An array is never freed by a value; an ownerless one adopts the current owner.
    TestObject owner;
    ScopedValue a = MakeArray({Num(1)});
    ScopedValue b(a);
    ASSERT_EQ(a.pArray->m_refCount, 2);
    RefDynamicArrayOfRValue* array = a.pArray;
    // Clearing the owner sets up the adoption: when b lets go of the array, Free fills the empty
    // owner from g_CurrentArrayOwner.
    array->m_Owner = nullptr;
    g_CurrentArrayOwner = &owner;
    b.Free();
    // ScopedValue frees again when it is destroyed. Marking b undefined makes that second free a
    // no-op; otherwise it would also drop the reference that belongs to a.
    b.kind = KindWord(ValueKind::Undefined);
    EXPECT_EQ(array->m_refCount, 1);
    EXPECT_EQ(array->m_Owner, &owner);

    for (ScopedValue v : {Num(3), Undef(), Unset(), I32(2), Bool(true)})
    {
        RValue before = v;
        v.Free();
        // For kinds without a reference Free changes no byte, not even the kind word, so the
        // second free in the destructor is harmless.
        EXPECT_EQ(std::memcmp(&before, &v, sizeof(RValue)), 0);
    }
}

struct DeleteCounter : ValueOwnedObject
{
    // The override shows that the base destructor is virtual, so a delete through ValueOwnedObject
    // still reaches this counter.
    ~DeleteCounter() override { ++deleted; }
    static inline int deleted = 0;
};

TEST_F(RValueTest, FreeDeletesAnOwnedPointerOnly)
{
    // The stack object below also counts when it leaves scope, so the total has to be zeroed at
    // the start and cannot carry over between runs.
    DeleteCounter::deleted = 0;
    DeleteCounter kept;
    RValue borrowed;
    borrowed.SetPtr(&kept);
    borrowed.Free();
    EXPECT_EQ(DeleteCounter::deleted, 0);

    RValue owned;
    owned.SetPtr(new DeleteCounter());
    // SetPtr alone passes no ownership, as the borrowed case shows. Without this bit Free would
    // leave the new object allocated.
    owned.flags |= VALUE_FLAG_OWNS_OBJECT;
    owned.Free();
    EXPECT_EQ(DeleteCounter::deleted, 1);
}

TEST_F(RValueTest, ReferenceCopiesOfArraysAndStructsRunTheWriteBarrier)
{
    // The observer lambda captures nothing, so the list it fills has to be static, and it is
    // cleared because it outlives the test.
    static std::vector<std::pair<QoObjectBase*, QoObjectBase*>> seen;
    seen.clear();
    GC_SetWriteBarrierObserver([](QoObjectBase* o, QoObjectBase* c) { seen.emplace_back(o, c); });
    TestObject owner, child;
    // The barrier reports the current owner together with the container being copied, so the owner
    // has to be pushed before the copies are made.
    GC_PushCurrentOwner(&owner);
    ScopedValue s = ObjectValue(&child);
    ScopedValue copy(s);
    ScopedValue a = MakeArray({});
    ScopedValue arrayCopy;
    arrayCopy = a;
    GC_PopCurrentOwners(1);
    // Just two reports are expected: copy-constructing from s and assigning a to arrayCopy.
    // Creating the struct value and the array literal reports nothing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, &owner);
    EXPECT_EQ(seen[0].second, &child);
    EXPECT_EQ(seen[1].second, a.pArray);
}

TEST_F(RValueTest, DecodeOperandByDataType)
{
    uint8_t bytes[16] = {};
    RValue v;
    v.flags = 9;

    // 2^53 + 1 has no exact double. Type 3 reads a 64-bit integer but stores a real, so the result
    // rounds to 9007199254740992.
    int64_t big = (int64_t(1) << 53) + 1;
    std::memcpy(bytes, &big, 8);
    // The return value is the position after the operand: 8 bytes on for type 3, 4 bytes on for
    // type 4, and unmoved for types 9 and 7.
    EXPECT_EQ(VM_DecodeOperand(&v, 3, bytes), bytes + 8);
    EXPECT_TRUE(v.Is(ValueKind::Real));
    EXPECT_EQ(v.val, 9007199254740992.0);
    // Decoding replaces kind and payload but keeps the flags the value had before.
    EXPECT_EQ(v.flags, 9u);

    int32_t i = -7;
    std::memcpy(bytes, &i, 4);
    EXPECT_EQ(VM_DecodeOperand(&v, 4, bytes), bytes + 4);
    EXPECT_TRUE(v.Is(ValueKind::Bool));
    // A decoded bool keeps its raw number; it is not reduced to 0 or 1.
    EXPECT_EQ(v.val, -7);

    float f = 1.5f;
    std::memcpy(bytes, &f, 4);
    VM_DecodeOperand(&v, 1, bytes);
    EXPECT_EQ(v.val, 1.5);

    EXPECT_EQ(VM_DecodeOperand(&v, 9, bytes), bytes);
    EXPECT_TRUE(v.Is(ValueKind::Undefined));
    // Type 7 writes nothing, so v gets a known value first to show that it survives.
    v.SetReal(5);
    EXPECT_EQ(VM_DecodeOperand(&v, 7, bytes), bytes);
    EXPECT_EQ(v.val, 5);
}

// ---- Buffer form ----

ScopedValue RoundTrip(const RValue& value)
{
    IBuffer buffer;
    // EXPECT is used because the ASSERT macros return without a value and cannot appear in a
    // function that returns one.
    EXPECT_TRUE(value.WriteToBuffer(&buffer));
    // Writing leaves the position at the end of the data, so the buffer is rewound before reading.
    buffer.Seek(0, 0);
    ScopedValue back;
    EXPECT_TRUE(back.ReadFromBuffer(&buffer));
    return back;
}

TEST_F(RValueTest, BufferRoundTripKeepsKindAndPayload)
{
    int marker = 0;
    std::vector<ScopedValue> values = {Num(-2.5),      Str("text"), Ptr(&marker), I32(-9),
                                       I64(INT64_MIN), Bool(true),  Ref(77)};
    for (const ScopedValue& v : values)
    {
        ScopedValue back = RoundTrip(v);
        EXPECT_EQ(back.kind, v.kind) << v.KindName();
        // The payload of a string is a record pointer, so strings are compared by text. The other
        // kinds compare the raw 64 bits, which is exact for pointers and INT64_MIN too.
        if (v.Is(ValueKind::String))
            EXPECT_STREQ(back.GetString(), "text");
        else
            EXPECT_EQ(back.v64, v.v64) << v.KindName();
    }
    EXPECT_TRUE(RoundTrip(Undef()).Is(ValueKind::Undefined));
    TestObject object;
    // A struct keeps only its kind on the way through the buffer and comes back as an object value
    // with a null pointer.
    ScopedValue structBack = RoundTrip(ObjectValue(&object));
    EXPECT_TRUE(structBack.Is(ValueKind::Object));
    EXPECT_EQ(structBack.pObj, nullptr);
}

TEST_F(RValueTest, BufferRoundTripOfNestedArrays)
{
    ScopedValue inner = MakeArray({Num(2), Str("x")});
    ScopedValue outer = MakeArray({Num(1), inner, MakeArray({})});
    ScopedValue back = RoundTrip(outer);
    ASSERT_TRUE(back.Is(ValueKind::Array));
    ASSERT_EQ(back.pArray->m_length, 3);
    EXPECT_NE(back.pArray, outer.pArray);
    EXPECT_EQ(TextOf(back), "[ 1,[ 2,\"x\" ],[  ] ]");
}

TEST_F(RValueTest, SelfContainingArrayIsCutWhenWritten)
{
    ScopedValue a = MakeArray({Num(1)});
    // From here the array is its own first element, so a writer without a depth limit would never
    // finish.
    a.pArray->m_Array[0] = a;
    IBuffer buffer;
    EXPECT_FALSE(a.WriteToBuffer(&buffer));
    EXPECT_EQ(TakeError(), "unable to save an array nested more than 64 levels deep") << "never lost in silence";
    buffer.Seek(0, 0);
    ScopedValue back;
    EXPECT_TRUE(back.ReadFromBuffer(&buffer)); // what was written reads back in full
}

// Bytes of a buffer made of 32-bit words.
IBuffer* BufferOfWords(std::initializer_list<int32_t> words)
{
    // The buffer is exactly as long as the words, so reading past the last one fails. The caller
    // owns it.
    IBuffer* buffer = new IBuffer(static_cast<int32_t>(words.size() * 4), BufferKind::Fixed, 1);
    int32_t at = 0;
    for (int32_t w : words)
    {
        std::memcpy(buffer->m_data + at, &w, 4);
        at += 4;
    }
    return buffer;
}

TEST_F(RValueTest, HostileBuffersAreRefused)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int32_t> words;
    };
    // Word 2 is the array kind and the next word its element count. In the last row the array
    // promises two elements, but the first is a real (kind 0) with no bytes left for its number.
    const Case cases[] = {
        {"count beyond the bytes left", {2, 0x7fffffff, 0}},
        {"negative count", {2, -1}},
        {"truncated real", {0}},
        {"missing kind word", {}},
        {"truncated element", {2, 2, 0}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IBuffer> buffer(BufferOfWords(c.words));
        ScopedValue v;
        EXPECT_FALSE(v.ReadFromBuffer(buffer.get())) << c.name;
        // A refused read may leave a partly filled array or nothing at all, but it has to be a
        // value that can still be freed.
        EXPECT_TRUE(v.Is(ValueKind::Undefined) || v.Is(ValueKind::Array)) << c.name;
    }
}

TEST_F(RValueTest, NestingDeeperThanTheLimitIsRefused)
{
    std::vector<int32_t> words;
    // The bound is inclusive, so this nests VALUE_BUFFER_MAX_DEPTH + 2 arrays of one element each;
    // a limit of 64 gives 66.
    for (int i = 0; i <= VALUE_BUFFER_MAX_DEPTH + 1; ++i)
    {
        words.push_back(2);
        words.push_back(1);
    }
    // Kind 5 is undefined and serves as the one element of the innermost array.
    words.push_back(5);
    IBuffer buffer(static_cast<int32_t>(words.size() * 4), BufferKind::Fixed, 1);
    std::memcpy(buffer.m_data, words.data(), words.size() * 4);
    ScopedValue v;
    EXPECT_FALSE(v.ReadFromBuffer(&buffer));
}

TEST_F(RValueTest, PointerReadFromABufferOwnsNothing)
{
    std::unique_ptr<IBuffer> buffer(BufferOfWords({3, 0x1234, 0}));
    RValue v;
    // The ownership bit is set beforehand on purpose. Reading has to clear that bit and keep the
    // other flags, leaving 7; otherwise Free would try to delete address 0x1234.
    v.flags = VALUE_FLAG_OWNS_OBJECT | 7;
    ASSERT_TRUE(v.ReadFromBuffer(buffer.get()));
    EXPECT_EQ(v.flags, 7u);
    v.Free(); // must not delete the pointer read
}

} // namespace
