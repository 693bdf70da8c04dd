// Text forms of the data structures: the written goldens, older forms, random round trips and hostile texts.
#include "Code/ObjectTestFixture.h"

#include "Platform/MemoryManager.h"
#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"
#include "support/Values.h"

#include <random>
#include <string>

namespace
{

// Writes lists, maps, grids, queues and priority queues as text, reads them back, and compares
// with literal texts or with the source structure. Text turns a written buffer into a string,
// while RandomValue builds nested values and ExpectSame compares them after the trip. The last
// test feeds in texts whose counts, positions or nesting do not fit their length. TearDown
// destroys the structures before the base fixture is torn down.
class DSTextTest : public ObjectTest
{
  protected:
    void TearDown() override
    {
        DS_DestroyAll();
        ObjectTest::TearDown();
    }
    template <class T> static std::string Text(const T& structure)
    {
        // The writer hands over a buffer that the caller must release through the memory manager,
        // so the text is copied out first. A null result reads as an empty string.
        char* text = structure.WriteToString();
        std::string out = text ? text : "";
        MemoryManager_Free(text);
        return out;
    }
};

// A random value of the kinds the text forms carry, arrays nested up to `depth`.
ScopedValue RandomValue(std::mt19937& random, int depth)
{
    // At depth 0 the remainder stops at 4, so the array case cannot be reached and the recursion
    // ends. A start depth of 3 allows three arrays inside one another.
    switch (random() % (depth > 0 ? 6 : 5))
    {
    case 0:
        // Dividing by 7 gives mostly endless fractions, so a form that rounded the number would
        // fail the comparison of bits.
        return ScopedValue(static_cast<double>(random() % 100000) / 7.0);
    case 1:
        return ScopedValue(("t" + std::to_string(random())).c_str());
    case 2:
        return I32(static_cast<int32_t>(random()));
    case 3:
    {
        const int64_t high = random();
        // The first draw fills the upper 32 bits, sign included, so negative numbers turn up as
        // well.
        return I64((high << 32) | random());
    }
    case 4:
        return Bool(random() % 2);
    default:
    {
        ScopedValue array = MakeArray({});
        const int n = static_cast<int>(random() % 4);
        // The length may be 0, which puts empty arrays into the round trip. The slots must exist
        // before the loop assigns to them.
        array.pArray->Resize(n);
        for (int i = 0; i < n; ++i)
            array.pArray->m_Array[i] = RandomValue(random, depth - 1);
        return array;
    }
    }
}

// Arrays are compared element by element, strings by their text, and other kinds by their raw 64
// bits. The assertion on the lengths leaves the function early, so the loop cannot run past the
// shorter array.
void ExpectSame(const RValue& a, const RValue& b)
{
    ASSERT_EQ(a.kind, b.kind);
    if (a.Is(ValueKind::Array))
    {
        ASSERT_EQ(a.pArray->m_length, b.pArray->m_length);
        for (int i = 0; i < a.pArray->m_length; ++i)
            ExpectSame(a.pArray->m_Array[i], b.pArray->m_Array[i]);
    }
    else if (a.Is(ValueKind::String))
        EXPECT_STREQ(a.GetString(), b.GetString());
    else
        EXPECT_EQ(a.v64, b.v64);
}

} // namespace

TEST_F(DSTextTest, WrittenFormsMatchTheGoldens)
{
    CDS_List list;
    // The text reads as version 2F010000, count 2, kind 0 with the double 1.0, then kind 1 with
    // length 1 and the byte 61, "a". Numbers have their lowest byte first.
    ASSERT_TRUE(list.ReadFromString("2F0100000200000000000000000000000000F03F010000000100000061", false));
    EXPECT_EQ(Text(list), "2F0100000200000000000000000000000000F03F010000000100000061");

    CDS_Map map;
    ASSERT_TRUE(map.ReadFromString("930100000100000001000000010000006B000000000000000000000040"));
    EXPECT_EQ(map.Find(ScopedValue("k"))->value.val, 2.0);
    EXPECT_EQ(Text(map), "930100000100000001000000010000006B000000000000000000000040");

    // Lower case is read by the versioned forms; marks are not written.
    CDS_List marked;
    ScopedValue three(3);
    // The mark is a bit within the kind word, so the value read back has a kind of exactly 0, a
    // plain real.
    three.kind |= DS_LIST_MARK;
    marked.Add(three);
    CDS_List back;
    std::string lower = Text(marked);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(c));
    ASSERT_TRUE(back.ReadFromString(lower.c_str(), false));
    EXPECT_EQ(back.Get(0)->kind, 0u);

    // Grids write column by column.
    CDS_Grid grid(2, 3);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y)
            grid.SetCell(x, y, ScopedValue(x * 10 + y));
    // The target starts at 1 by 1, so the reader has to take the size from the text. The six cells
    // are written as 0, 1, 2, 10, 11, 12.
    CDS_Grid copy(1, 1);
    ASSERT_TRUE(copy.ReadFromString(Text(grid).c_str(), false));
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(copy.Cell(1, 2)->val, 12.0);
}

TEST_F(DSTextTest, OlderFormsAndTheCharacterFormOfMaps)
{
    // Version 302 with an array of count 1: the next int32 is its length.
    // 2E010000 | count 1 | kind 2 | 1 | length 2 | kind 0, 5.0 | kind 0, 6.0
    const std::string v2 = "2E01000001000000020000000100000002000000"
                           "000000000000000000001440"
                           "000000000000000000001840";
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString(v2.c_str(), false));
    ASSERT_TRUE(list.Get(0)->Is(ValueKind::Array));
    EXPECT_EQ(list.Get(0)->pArray->m_length, 2);
    EXPECT_EQ(list.Get(0)->pArray->m_Array[1].val, 6.0);

    CDS_Map map;
    // Entries are separated by commas. A leading 1 goes with a real value and 3 with a string
    // value; keys and strings are hex bytes, so 6B6579 is "key". The real has its highest byte
    // first, unlike in the versioned forms.
    ASSERT_TRUE(map.ReadFromString("1:6B6579:3FF0000000000000,3:61:62"));
    EXPECT_EQ(map.Find(ScopedValue("key"))->value.val, 1.0);
    EXPECT_STREQ(map.Find(ScopedValue("a"))->value.GetString(), "b");

    // An unknown text empties the map and reads nothing.
    EXPECT_FALSE(map.ReadFromString("xyz"));
    EXPECT_EQ(map.Size(), 0);
    EXPECT_FALSE(list.ReadFromString("D2040000", false)); // version 1234
    EXPECT_EQ(list.Size(), 1);                            // unchanged
}

TEST_F(DSTextTest, QueuesKeepTheirHeadAndPrioritiesListPrioritiesFirst)
{
    CDS_Queue q;
    for (int i = 0; i < 5; ++i)
        q.Enqueue(ScopedValue(i));
    ScopedValue out;
    q.Dequeue(&out);
    q.Dequeue(&out);
    CDS_Queue back;
    ASSERT_TRUE(back.ReadFromString(Text(q).c_str(), false));
    // Two of five entries were taken, so the live ones sit in slots 2 to 4. The text keeps these
    // positions and does not move the queue to slot 0.
    EXPECT_EQ(back.m_head, 2);
    EXPECT_EQ(back.m_end, 5);
    EXPECT_EQ(back.m_capacity, q.m_capacity);
    EXPECT_EQ(back.Head()->val, 2.0);

    CDS_Priority p;
    p.Add(ScopedValue("v"), ScopedValue(7));
    // F7010000 | count 1 | kind 0, 7.0 | kind 1, "v"
    EXPECT_EQ(Text(p), "F7010000"
                       "01000000"
                       "00000000"
                       "0000000000001C40"
                       "01000000"
                       "01000000"
                       "76");
}

TEST_F(DSTextTest, RandomNestedStructuresRoundTrip)
{
    // The fixed seed gives the same structures on each run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int run = 0; run < 30; ++run)
    {
        CDS_List list;
        CDS_Map map;
        for (int i = 0; i < 10; ++i)
        {
            list.Add(RandomValue(random, 3));
            map.Add(ScopedValue(("k" + std::to_string(i)).c_str()), RandomValue(random, 3));
        }
        CDS_List listBack;
        CDS_Map mapBack;
        ASSERT_TRUE(listBack.ReadFromString(Text(list).c_str(), false));
        ASSERT_TRUE(mapBack.ReadFromString(Text(map).c_str()));
        ASSERT_EQ(listBack.Size(), list.Size());
        for (int i = 0; i < list.Size(); ++i)
            ExpectSame(*list.Get(i), *listBack.Get(i));
        for (DsMapEntry* e = map.FindFirst(); e; e = map.Next(e))
            ExpectSame(e->value, mapBack.Find(e->key)->value);
        // Writing the map that was read must give the same text, which also checks that the order
        // of entries survives.
        EXPECT_EQ(Text(mapBack), Text(map));
    }
}

TEST_F(DSTextTest, HostileTextsAreReadSafely)
{
    // Counts far beyond the text, a queue whose head and end lie outside its slots, a pointer, a deep array.
    CDS_List list;
    // The text claims 0x7FFFFFFF entries and ends there. Reading succeeds with the entries that
    // are present, which is none.
    ASSERT_TRUE(list.ReadFromString("2F010000FFFFFF7F", false));
    EXPECT_EQ(list.Size(), 0);
    CDS_Grid grid(1, 1);
    ASSERT_TRUE(grid.ReadFromString("5B020000FFFFFF7FFFFFFF7F0000000000000000000000000000", false));
    // The product is taken in 64 bits because two large 32-bit sizes could overflow.
    EXPECT_LE(int64_t(grid.Width()) * grid.Height(), 3); // no more cells than the text's 12 bytes can hold

    CDS_Queue q;
    // CB000000 | end 1000 | head -5 | capacity 1 | kind 5
    ASSERT_TRUE(q.ReadFromString("CB000000E8030000FBFFFFFF0100000005000000", false));
    // Whatever numbers the text gives, the queue must end up with 0 <= head <= end <= capacity,
    // since its slots are indexed by them.
    EXPECT_LE(q.m_end, q.m_capacity);
    EXPECT_GE(q.m_head, 0);
    EXPECT_LE(q.m_head, q.m_end);

    // 2F010000 | count 1 | kind 3 | an address
    ASSERT_TRUE(list.ReadFromString("2F01000001000000030000007856341200000000", false));
    // An address from a text means nothing in this process, so the entry is kept but becomes
    // undefined.
    EXPECT_TRUE(list.Get(0)->Is(ValueKind::Undefined));

    std::string deep = "2F01000001000000";
    // Each piece is kind 2 with length 1, so the text opens 1000 arrays inside one another and
    // then stops. The test asks for one top entry and leaves open how deep the reader goes.
    for (int i = 0; i < 1000; ++i)
        deep += "0200000001000000";
    ASSERT_TRUE(list.ReadFromString(deep.c_str(), false));
    EXPECT_EQ(list.Size(), 1);
}
