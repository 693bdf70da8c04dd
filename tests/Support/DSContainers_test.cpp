// ds_list, stack, queue and priority containers, the proxies, and the destruction of nested maps and lists.
#include "Code/ObjectTestFixture.h"

#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"
#include "Support/Support_Random.h"
#include "support/Values.h"

#include <cmath>
#include <vector>

namespace
{

class DSContainersTest : public ObjectTest
{
  protected:
    void TearDown() override
    {
        // Structures made by handle outlive the test body, such as the list that is kept alive on
        // purpose below. Left over, they would spoil the zero counts that the deep chain test
        // expects.
        DS_DestroyAll();
        DS_SetPrecision(1e-8);
        ObjectTest::TearDown();
    }
    // A handle in a value is just a number; the mark set in its kind is what makes the container
    // treat it as a nested structure that it owns.
    static ScopedValue Marked(int32_t handle, uint32_t mark)
    {
        ScopedValue v(handle);
        v.kind |= mark;
        return v;
    }
};

} // namespace

TEST_F(DSContainersTest, ListGrowthAndSpareSlots)
{
    struct Case
    {
        int adds;
        int capacity;
    };
    // The expected capacities fit doubling at first, 16 to 32, and growth by an eighth from 128
    // on: 128 + 16 = 144 and 144 + 18 = 162.
    for (const Case& c : {Case{17, 32}, Case{129, 144}, Case{145, 162}})
    {
        CDS_List list;
        for (int i = 0; i < c.adds; ++i)
            list.Add(ScopedValue(i));
        EXPECT_EQ(list.m_capacity, c.capacity) << c.adds;
    }

    // Set past the end shows what the spare slots hold: 0 when fresh or vacated, undefined after a clear.
    CDS_List list;
    list.Set(5, ScopedValue("x"), nullptr);
    ASSERT_EQ(list.Size(), 6);
    EXPECT_TRUE(list.Get(4)->Is(ValueKind::Real));
    CDS_List three;
    for (int i = 0; i < 3; ++i)
        three.Add(ScopedValue(i));
    three.Clear();
    // Slots 0 to 2 held values before the clear and slot 3 was never used, so one Set at index 4
    // exposes both kinds of spare slot.
    three.Set(4, ScopedValue(9), nullptr);
    EXPECT_TRUE(three.Get(0)->Is(ValueKind::Undefined));
    EXPECT_TRUE(three.Get(3)->Is(ValueKind::Real));

    // The first Delete moves "x" from index 5 to 4, where the Set overwrites it. The second Delete
    // vacates that slot, and the Set at 5 brings it back into the list unwritten.
    list.Delete(4);
    list.Set(4, ScopedValue(1), nullptr);
    list.Delete(4);
    list.Set(5, ScopedValue(1), nullptr);
    EXPECT_TRUE(list.Get(4)->Is(ValueKind::Real)); // the vacated last slot reads as 0
    EXPECT_EQ(list.Get(4)->val, 0.0);

    list.Set(-1, ScopedValue(1), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "DS_LIST index is negative (-1)\n");
    // Unlike Set, Replace does not extend the list: an index equal to the size, 6 here, is already
    // out of bounds.
    list.Replace(list.Size(), ScopedValue(1));
    EXPECT_EQ(Errors().back(), "ds_list_replace :: Trying to access an out-of-bounds index [| 6]");

    CDS_List small;
    small.Insert(0, ScopedValue(1));
    small.Insert(1, ScopedValue(2)); // at the count: appends
    small.Insert(3, ScopedValue(3)); // past it: nothing
    EXPECT_EQ(small.Size(), 2);
    EXPECT_EQ(small.Get(1)->val, 2.0);
}

TEST_F(DSContainersTest, ListSearchSortAndShuffle)
{
    CDS_List list;
    list.Add(ScopedValue(0.3));
    // 0.1 + 0.2 is not exactly 0.3 in binary, so finding it shows that the search compares with a
    // tolerance.
    EXPECT_EQ(list.FindIndex(ScopedValue(0.1 + 0.2)), 0);

    CDS_List mixed;
    mixed.Add(ScopedValue(3));
    mixed.Add(ScopedValue("2"));
    mixed.Add(ScopedValue(1));
    // The text "2" is ordered by its number, between 1 and 3, and is still a text afterwards.
    mixed.Sort(true);
    EXPECT_EQ(mixed.Get(0)->val, 1.0);
    EXPECT_STREQ(mixed.Get(1)->GetString(), "2");
    EXPECT_EQ(mixed.Get(2)->val, 3.0);

    // NaN and mixed kinds make no strict order: the sort still stays inside the list and loses nothing.
    CDS_List odd;
    for (int i = 0; i < 200; ++i)
        odd.Add(i % 3 ? ScopedValue(std::nan("")) : ScopedValue("word"));
    odd.Sort(false);
    EXPECT_EQ(odd.Size(), 200);

    RandomState saved;
    // The generator is shared state that the lambda reseeds; it is saved here and put back at the
    // end, so other tests keep their sequence.
    Random_GetState(&saved);
    const auto shuffled = [](int32_t seed)
    {
        Random_SetSeed(seed);
        CDS_List l;
        for (int i = 0; i < 20; ++i)
            l.Add(ScopedValue(i));
        l.Shuffle();
        std::vector<double> out;
        for (int i = 0; i < 20; ++i)
            out.push_back(l.Get(i)->val);
        return out;
    };
    EXPECT_EQ(shuffled(7), shuffled(7));
    Random_SetState(&saved);
}

TEST_F(DSContainersTest, ProxiesComeWithTheFirstCollectorValueAndGoAtClear)
{
    CDS_List list;
    list.Add(ScopedValue(1));
    list.Add(ScopedValue("s"));
    // Numbers and texts need no proxy; the array added next is the first value that does.
    EXPECT_EQ(list.m_proxy, nullptr);
    list.Add(MakeArray({1, 2}));
    ASSERT_NE(list.m_proxy, nullptr);
    // The pointer is kept because Clear detaches the proxy from the list. It can still be read
    // afterwards, and its kind of -1 says that it stands for no container.
    DS_GCProxy* proxy = list.m_proxy;
    EXPECT_EQ(proxy->m_dsKind, int32_t(DsKind::List));
    list.Clear();
    EXPECT_EQ(list.m_proxy, nullptr);
    EXPECT_EQ(proxy->m_dsKind, -1);
    list.Add(MakeArray({3}));
    EXPECT_NE(list.m_proxy, nullptr);
}

TEST_F(DSContainersTest, QueueCompactsOncePastSixteenAndHalfItsEnd)
{
    CDS_Queue q;
    for (int i = 0; i < 20; ++i)
        q.Enqueue(ScopedValue(i));
    ScopedValue out;
    for (int i = 0; i < 16; ++i)
        q.Dequeue(&out);
    // A head of 16 is not yet past sixteen, so nothing moves. The next Dequeue makes it 17, which
    // is also more than half of the end, 20, and the three values left move to the front.
    EXPECT_EQ(q.m_head, 16);
    q.Dequeue(&out);
    EXPECT_EQ(out.val, 16.0);
    EXPECT_EQ(q.m_head, 0);
    EXPECT_EQ(q.m_end, 3);
    EXPECT_EQ(q.Head()->val, 17.0);
    EXPECT_EQ(q.Tail()->val, 19.0);

    CDS_Queue longer;
    for (int i = 0; i < 40; ++i)
        longer.Enqueue(ScopedValue(i));
    for (int i = 0; i < 20; ++i)
        longer.Dequeue(&out);
    // Here the other condition holds the move back: 20 is past sixteen but not past half of 40. At
    // 21 both are met, and 19 values remain.
    EXPECT_EQ(longer.m_head, 20);
    longer.Dequeue(&out);
    EXPECT_EQ(longer.m_head, 0);
    EXPECT_EQ(longer.Size(), 19);

    CDS_Queue empty;
    EXPECT_EQ(empty.Head(), nullptr);
    EXPECT_FALSE(empty.Dequeue(&out));
}

TEST_F(DSContainersTest, PriorityTiesKeepTheEarliestPair)
{
    CDS_Priority p;
    p.Add(ScopedValue("a"), ScopedValue(5));
    p.Add(ScopedValue("b"), ScopedValue(5));
    p.Add(ScopedValue("c"), ScopedValue(1));
    // "a" and "b" share priority 5, and the one added first wins.
    EXPECT_STREQ(p.FindMax()->GetString(), "a");
    EXPECT_STREQ(p.FindMin()->GetString(), "c");
    ScopedValue out;
    // Removing "c", the last pair, leaves no hole. Removing "a" at index 0 does, and "b" fills it.
    p.DeleteMin(&out);
    EXPECT_EQ(out.Text(), "c");
    p.DeleteMax(&out);
    EXPECT_EQ(out.Text(), "a");
    EXPECT_STREQ(p.m_values[0].GetString(), "b");        // the last pair moved into the hole
    p.ChangePriority(ScopedValue("zz"), ScopedValue(9)); // absent: nothing
    EXPECT_EQ(p.FindPriority(ScopedValue("b"))->val, 5.0);
    // This call removes "b", the last pair; the one after it finds the container empty and sets
    // the output to the number 0.
    p.DeleteMax(&out);
    p.DeleteMax(&out);
    EXPECT_TRUE(out.Is(ValueKind::Real));
    EXPECT_EQ(out.val, 0.0);

    // Priorities of mixed kinds follow the value comparison: "10" is above 9.
    p.Add(ScopedValue("x"), ScopedValue(9));
    p.Add(ScopedValue("y"), ScopedValue("10"));
    EXPECT_STREQ(p.FindMax()->GetString(), "y");
}

TEST_F(DSContainersTest, StackPushesAndPops)
{
    CDS_Stack s;
    for (int i = 1; i <= 17; ++i)
        s.Push(ScopedValue(i));
    // The seventeenth push goes past 16 slots and doubles them.
    EXPECT_EQ(s.m_capacity, 32);
    ScopedValue out;
    ASSERT_TRUE(s.Pop(&out));
    EXPECT_EQ(out.val, 17.0);
    EXPECT_EQ(s.Top()->val, 16.0);
    s.Clear();
    EXPECT_FALSE(s.Pop(&out));
}

TEST_F(DSContainersTest, NestedStructuresGoWithTheirOwner)
{
    const int32_t list = DsList_Create();
    const int32_t map = DsMap_CreateMap();
    DsMap_Get(map)->Add(ScopedValue("l"), Marked(list, DS_LIST_MARK));
    DsMap_Get(map)->Add(ScopedValue("stale"), Marked(99, DS_MAP_MARK)); // names nothing: dropped
    // Destroying the map also destroys the list it marks, while the mark on handle 99, which has
    // no map behind it, must do no harm.
    ASSERT_TRUE(DsMap_Destroy(map));
    EXPECT_EQ(DsList_Get(list), nullptr);

    // Deleting the marked value leaves the nested list alive.
    const int32_t kept = DsList_Create();
    const int32_t holder = DsMap_CreateMap();
    DsMap_Get(holder)->Add(ScopedValue("l"), Marked(kept, DS_LIST_MARK));
    // Delete removes only the entry. With the mark gone, destroying the holder no longer reaches
    // the list.
    DsMap_Get(holder)->Delete(ScopedValue("l"));
    DsMap_Destroy(holder);
    EXPECT_NE(DsList_Get(kept), nullptr);

    // A copy of a list carries the marks.
    const int32_t inner = DsList_Create();
    CDS_List a, b;
    a.Add(Marked(inner, DS_LIST_MARK));
    b.Copy(&a);
    // The kind equals the bare mark because a number's own kind adds no bits. Both lists now name
    // the same inner list.
    EXPECT_EQ(b.Get(0)->kind, DS_LIST_MARK);
}

TEST_F(DSContainersTest, CyclesAndSelfMarksAreDestroyedOnce)
{
    // Map A marks map B and B marks A; destroying A takes B, and each is destroyed once.
    const int32_t a = DsMap_CreateMap(), b = DsMap_CreateMap();
    DsMap_Get(a)->Add(ScopedValue("b"), Marked(b, DS_MAP_MARK));
    DsMap_Get(b)->Add(ScopedValue("a"), Marked(a, DS_MAP_MARK));
    // While B is being destroyed its mark leads back to A, whose destruction is already under way
    // and must not start again.
    ASSERT_TRUE(DsMap_Destroy(a));
    EXPECT_EQ(DsMap_Get(b), nullptr);

    // A map that marks itself, cleared and destroyed.
    const int32_t self = DsMap_CreateMap();
    DsMap_Get(self)->Add(ScopedValue("me"), Marked(self, DS_MAP_MARK));
    // Clear drops the entry but must not follow the mark to the map being cleared, which stays
    // usable for the next Add.
    DsMap_Get(self)->Clear();
    EXPECT_NE(DsMap_Get(self), nullptr);
    DsMap_Get(self)->Add(ScopedValue("me"), Marked(self, DS_MAP_MARK));
    EXPECT_TRUE(DsMap_Destroy(self));

    // A list and a map marking each other, the list cleared.
    const int32_t l = DsList_Create(), m = DsMap_CreateMap();
    DsList_Get(l)->Add(Marked(m, DS_MAP_MARK));
    DsMap_Get(m)->Add(ScopedValue("l"), Marked(l, DS_LIST_MARK));
    // Clearing the list destroys the map, whose mark points back at the list. The list must
    // survive, since it is only being emptied.
    DsList_Get(l)->Clear();
    EXPECT_EQ(DsMap_Get(m), nullptr);
    EXPECT_NE(DsList_Get(l), nullptr);
}

TEST_F(DSContainersTest, AHundredThousandDeepChainIsDestroyedWithoutRecursion)
{
    // Destruction that called itself for each level would need stack for 100000 nested calls, so
    // this depth calls for a loop with a work list or the like.
    constexpr int kDepth = 100000;
    const int32_t top = DsList_Create();
    int32_t previous = top;
    bool previousIsMap = false;
    for (int i = 1; i < kDepth; ++i)
    {
        // Odd steps make a map and even ones a list, so the chain crosses from one kind to the
        // other at each link.
        const bool map = i % 2 == 1;
        const int32_t next = map ? DsMap_CreateMap(1) : DsList_Create();
        const ScopedValue link = Marked(next, map ? DS_MAP_MARK : DS_LIST_MARK);
        if (previousIsMap)
            DsMap_Get(previous)->Add(ScopedValue("next"), link);
        else
            DsList_Get(previous)->Add(link);
        previous = next;
        previousIsMap = map;
    }
    // Only the top list is destroyed by name; the zero counts show that each structure below it
    // went too.
    ASSERT_TRUE(DsList_Destroy(top));
    EXPECT_EQ(DS_CountMaps(nullptr, nullptr), 0);
    EXPECT_EQ(DS_CountLists(nullptr, nullptr), 0);
}
