// The Robin Hood member map and pointer sets: slot order scripts see, growth, replacement, removal and shrinking.
#include "ObjectTestFixture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace
{

using Slots = std::vector<std::optional<int>>;

// Keys in slot order (nullopt for an empty slot).
Slots SlotOrder(const MemberMap& map)
{
    Slots slots;
    for (int32_t i = 0; i < map.m_curSize; ++i)
    {
        if (map.m_elements[i].hash)
            slots.push_back(map.m_elements[i].key);
        else
            slots.push_back(std::nullopt);
    }
    return slots;
}

RValue* Record(intptr_t n)
{
    return reinterpret_cast<RValue*>(n * 16);
}

constexpr std::nullopt_t _ = std::nullopt;

} // namespace

TEST(MemberMapTest, HashOfAnIdIsTheMultiplicativeFormWithTheTopBitCleared)
{
    EXPECT_EQ(Hash_Int32(0), 1u);
    EXPECT_EQ(Hash_Int32(1), (1u - 0x61C8864Fu) & 0x7fffffffu);
    EXPECT_EQ(Hash_Int32(100000), (1u - 100000u * 0x61C8864Fu) & 0x7fffffffu);
    EXPECT_EQ(Hash_Int32(-1) & 0x80000000u, 0u);
}

// Expected layouts come from a reference of the insertion algorithm written separately (Python, from the same rules):
// ids inserted in the order below, the table checked after the 5th, 6th, 12th and 16th insertion.
TEST(MemberMapTest, SlotOrderFollowsTheEngineProbingThroughEveryGrowth)
{
    const int ids[] = {100007, 100002, 100011, 100000, 100005, 100009, 100001, 100010,
                       100003, 100006, 100004, 100008, 5,      0,      1,      2};
    struct Checkpoint
    {
        int inserted;
        int capacity;
        Slots slots;
    };
    const Checkpoint checkpoints[] = {
        {5, 8, {100007, 100000, _, 100002, 100011, _, 100005, _}},
        {6, 16, {_, 100000, _, 100002, _, _, 100005, _, 100007, _, 100009, _, 100011, _, _, _}},
        {12, 32, {_, 100000, _, 100002, _, 100004, _, 100006, _, 100008, _, 100010, _, _, _, _, _,
                  _, 100001, _, 100003, _, 100005, _, 100007, _, 100009, _, 100011, _, _, _}},
        {16, 32, {_, 100000, 0, 100002, 2, 100004, _, 100006, _, 100008, _, 100010, _, _, _, _, _,
                  _, 100001, 1, 100003, _, 100005, 5, 100007, _, 100009, _, 100011, _, _, _}},
    };
    MemberMap map;
    map.Init(8);
    int n = 0;
    for (const Checkpoint& c : checkpoints)
    {
        for (; n < c.inserted; ++n)
            map.Insert(ids[n], Record(n + 1));
        SCOPED_TRACE(c.inserted);
        EXPECT_EQ(map.m_curSize, c.capacity);
        EXPECT_EQ(map.m_numUsed, c.inserted);
        EXPECT_EQ(SlotOrder(map), c.slots);
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(map.Find(ids[i])->value, Record(i + 1)) << ids[i];
    EXPECT_EQ(map.Find(100012), nullptr);
    map.FreeElements();
}

TEST(MemberMapTest, RobinHoodTakesTheSlotOfAnEntryCloserToHome)
{
    // 100000, 100008 and 100016 share home slot 1 at capacity 8; 100001's home is slot 2. Whatever the insertion
    // order, the poorer entries end up in front and 100001 is pushed out to slot 4.
    const Slots expected = {_, 100000, 100008, 100016, 100001, _, _, _};
    for (auto order :
         {std::vector<int>{100000, 100008, 100001, 100016}, std::vector<int>{100001, 100000, 100008, 100016}})
    {
        MemberMap map;
        map.Init(8);
        for (int id : order)
            map.Insert(id, Record(id));
        EXPECT_EQ(SlotOrder(map), expected);
        EXPECT_EQ(map.Distance(4, Hash_Int32(100001)), 2);
        map.FreeElements();
    }
}

TEST(MemberMapTest, GrowsWhenTheSixthMemberIsInserted)
{
    MemberMap map;
    map.Init(8);
    EXPECT_EQ(map.m_growThreshold, 4);
    for (int i = 0; i < 5; ++i)
        map.Insert(100000 + i, Record(i + 1));
    EXPECT_EQ(map.m_curSize, 8);
    map.Insert(100005, Record(6));
    EXPECT_EQ(map.m_curSize, 16);
    EXPECT_EQ(map.m_curMask, 15);
    EXPECT_EQ(map.m_growThreshold, 9);
    EXPECT_EQ(map.m_numUsed, 6);
    map.FreeElements();
}

TEST(MemberMapTest, InsertingAnExistingIdReplacesTheRecordAndCallsTheReleaseCallback)
{
    static std::vector<RValue*> released;
    released.clear();
    MemberMap map;
    map.Init(8);
    map.m_release = [](MemberMap::Element* e) { released.push_back(e->value); };
    map.Insert(100003, Record(1));
    map.Insert(100004, Record(2));
    map.Insert(100003, Record(3));
    EXPECT_EQ(map.m_numUsed, 2);
    EXPECT_EQ(map.Find(100003)->value, Record(3));
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], Record(1));
    map.FreeElements();
}

TEST(MemberMapTest, TextKeysCompareTheirBytes)
{
    CHashMap<const char*, int> names;
    names.Init(8);
    char first[] = "speed";
    char second[] = "speed";
    names.Insert(first, 100000);
    names.Insert("direction", 100001);
    ASSERT_NE(names.Find(second), nullptr);
    EXPECT_EQ(names.Find(second)->value, 100000);
    EXPECT_EQ(names.Find("spee"), nullptr);
    names.FreeElements();
}

TEST(MemberMapTest, PointerSetRemovalShiftsTheClusterBack)
{
    // Objects 64 bytes apart hash 7 apart; those 8 * 64 apart share a home at capacity 8.
    alignas(64) static char block[64 * 64];
    auto* a = reinterpret_cast<QoObjectBase*>(block);
    auto* b = reinterpret_cast<QoObjectBase*>(block + 8 * 64);
    auto* c = reinterpret_cast<QoObjectBase*>(block + 16 * 64);
    ObjectPointerSet set;
    set.Init(8);
    set.Insert(a, a);
    set.Insert(b, b);
    set.Insert(c, c);
    int32_t home = static_cast<int32_t>(Hash_Pointer(a) & 7u);
    EXPECT_EQ(set.m_elements[(home + 2) & 7].key, c);
    EXPECT_TRUE(set.Delete(a));
    EXPECT_EQ(set.m_elements[home].key, b);
    EXPECT_EQ(set.m_elements[(home + 1) & 7].key, c);
    EXPECT_EQ(set.m_elements[(home + 2) & 7].hash, 0u);
    EXPECT_EQ(set.m_numUsed, 2);
    EXPECT_FALSE(set.Delete(a));
    EXPECT_NE(set.Find(c), nullptr);
    set.FreeElements();
}

class ContainerShrinkTest : public ObjectTest
{
};

TEST_F(ContainerShrinkTest, ShrinksBelowAQuarterNeverUnderEight)
{
    MakeWorld();
    struct Case
    {
        int grow;     // members inserted
        int keep;     // members left after removals
        int capacity; // capacity before the removals
        int after;    // capacity after them
    };
    // 64 slots holding 14 shrink to 32; 16 (16 * 4 is not below 64) keep 64; a few left never go below 8.
    const Case cases[] = {{38, 14, 64, 32}, {38, 16, 64, 64}, {12, 1, 32, 8}, {3, 0, 8, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keep);
        auto* container = new GCObjectContainer();
        std::vector<QoObjectBase*> members;
        for (int i = 0; i < c.grow; ++i)
        {
            members.push_back(QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0));
            container->Add(members.back());
        }
        EXPECT_EQ(container->m_set.m_curSize, c.capacity);
        for (int i = c.grow - 1; i >= c.keep; --i)
            container->Remove(members[size_t(i)]);
        EXPECT_EQ(container->m_set.m_curSize, c.after);
        EXPECT_EQ(container->m_set.m_numUsed, c.keep);
        for (int i = 0; i < c.keep; ++i)
            EXPECT_TRUE(container->Contains(members[size_t(i)]));
    }
}
