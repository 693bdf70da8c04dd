// ds_map container: the key hash, the bucket order scripts see, key equality, and random runs against a model.
#include "Code/ObjectTestFixture.h"

#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "support/Values.h"

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

// The comparison precision is global, so it is reset with the structures to keep one test from
// affecting the next.
class DSMapTest : public ObjectTest
{
  protected:
    void TearDown() override
    {
        DS_DestroyAll();
        DS_SetPrecision(1e-8);
        ObjectTest::TearDown();
    }

    static std::vector<std::string> KeysInOrder(const CDS_Map& map)
    {
        std::vector<std::string> keys;
        // Text keys are listed as they are and other keys through their number, so the real key 1
        // would appear as "1.000000".
        for (DsMapEntry* e = map.FindFirst(); e; e = map.Next(e))
            keys.push_back(e->key.GetString() ? e->key.GetString() : std::to_string(e->key.val));
        return keys;
    }
};

// The complemented CRC-32 computed bit by bit (independent of the table-driven one under test).
uint32_t BitwiseKeyCrc(const void* bytes, size_t n)
{
    // The register starts as all ones and is returned without the final inversion, which makes the
    // result the complement of the usual CRC-32. Empty input therefore gives 0xFFFFFFFF.
    uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        // When the low bit is 1, 0u - 1 is all ones and lets the polynomial through; when it is 0,
        // the mask is 0 and only the shift remains.
        for (int b = 0; b < 8; ++b)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

} // namespace

TEST_F(DSMapTest, KeyHashesMatchTheComplementedCrc32)
{
    // Expected values: Python's ~zlib.crc32(bytes) & 0xFFFFFFFF (doubles packed little-endian, "<d").
    struct Case
    {
        ScopedValue key;
        uint32_t hash;
    };
    // The int32 1 and true hash like the real 1.0, and the int64 2 like 2.0, because equal keys
    // must land in the same bucket. 0.0 and -0.0 differ in their sign bit and so in their hash.
    // Undefined has the fixed hash 0.
    const Case cases[] = {
        {"a", 0x174841BCu},        {"b", 0x8E411006u},  {"c", 0xF9462090u},    {"abc", 0xCADBBE3Du},
        {"", 0xFFFFFFFFu},         {1.0, 0x3807EC16u},  {2.0, 0xEC016106u},    {3.0, 0x24D8EB0Eu},
        {0.0, 0x9ADD2096u},        {-0.0, 0x7765A3B6u}, {I32(1), 0x3807EC16u}, {I64(2), 0xEC016106u},
        {Bool(true), 0x3807EC16u}, {Undef(), 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DS_KeyHash(c.key), c.hash) << c.key.Text() << " " << c.key.val;
}

TEST_F(DSMapTest, DefaultMapIteratesBucketByBucketInInsertionOrder)
{
    CDS_Map letters;
    for (const char* k : {"a", "b", "c"})
        letters.Add(ScopedValue(k), ScopedValue(1));
    EXPECT_EQ(KeysInOrder(letters), (std::vector<std::string>{"b", "c", "a"}));

    CDS_Map numbers;
    for (double k : {1.0, 2.0, 3.0})
        numbers.Add(ScopedValue(k), ScopedValue(0));
    std::vector<double> order;
    for (DsMapEntry* e = numbers.FindFirst(); e; e = numbers.Next(e))
        order.push_back(e->key.val);
    // The low bytes of the hashes explain the order: 2 has 06, 3 has 0E and 1 has 16. For the
    // letters above they are 06 for b, 90 for c and BC for a.
    EXPECT_EQ(order, (std::vector<double>{2, 3, 1}));

    // Next and previous walk the same order; the ends give null.
    EXPECT_EQ(numbers.FindNext(ScopedValue(2.0))->key.val, 3.0);
    EXPECT_EQ(numbers.FindPrevious(ScopedValue(1.0))->key.val, 3.0);
    EXPECT_EQ(numbers.FindNext(ScopedValue(1.0)), nullptr);
    EXPECT_EQ(numbers.FindPrevious(ScopedValue(2.0)), nullptr);
    // A key that is not in the map also gives null, so null alone does not tell the end of the map
    // from an unknown key.
    EXPECT_EQ(numbers.FindNext(ScopedValue(9.0)), nullptr);
    EXPECT_EQ(numbers.FindLast()->key.val, 1.0);

    // A deleted key comes back at the end of its bucket.
    CDS_Map one(1);
    // With a single bucket the whole map is one chain, so its order is simply the order of adding.
    for (const char* k : {"x", "y", "z"})
        one.Add(ScopedValue(k), ScopedValue(0));
    one.Delete(ScopedValue("x"));
    one.Add(ScopedValue("x"), ScopedValue(0));
    EXPECT_EQ(KeysInOrder(one), (std::vector<std::string>{"y", "z", "x"}));
}

TEST_F(DSMapTest, KeyEquality)
{
    CDS_Map map;
    map.Add(ScopedValue(1.0), ScopedValue("one"));
    struct Case
    {
        ScopedValue probe;
        bool found;
    };
    // Numbers match across kinds, but the text "1" is not the number 1. A key is looked up by a
    // hash of its exact bytes, so 1.0 + 1e-12 is missed even though the difference is far below
    // the 1e-8 precision.
    const Case cases[] = {
        {1.0, true}, {I32(1), true}, {I64(1), true}, {Bool(true), true}, {"1", false}, {1.0 + 1e-12, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.Exists(c.probe), c.found) << c.probe.KindName();

    // 0 and -0 are two keys; undefined is one key; NaN never matches, not even itself.
    EXPECT_TRUE(map.Add(ScopedValue(0.0), ScopedValue(0)));
    EXPECT_TRUE(map.Add(ScopedValue(-0.0), ScopedValue(0)));
    EXPECT_TRUE(map.Add(Undef(), ScopedValue(0)));
    EXPECT_FALSE(map.Add(Undef(), ScopedValue(1)));
    const double nan = std::nan("");
    EXPECT_TRUE(map.Add(ScopedValue(nan), ScopedValue(0)));
    EXPECT_TRUE(map.Add(ScopedValue(nan), ScopedValue(0)));
    EXPECT_FALSE(map.Exists(ScopedValue(nan)));
    // The six entries are 1, 0, -0, undefined and two NaNs. Add found no equal key for the second
    // NaN and so stored it as well.
    EXPECT_EQ(map.Size(), 6);

    // Set overwrites the stored key too: the number key becomes an int32 key.
    ScopedValue earlier;
    // The replaced value is handed out through the last argument; other calls pass null when they
    // do not want it. The int32 1 hashes like the real 1, so the entry can change its key and stay
    // in its bucket.
    map.Set(I32(1), ScopedValue("uno"), &earlier);
    EXPECT_EQ(earlier.Text(), "one");
    EXPECT_TRUE(map.Find(ScopedValue(1.0))->key.Is(ValueKind::Int32));
    EXPECT_STREQ(map.Find(ScopedValue(1.0))->value.GetString(), "uno");
}

TEST_F(DSMapTest, SetRefusesKeyKindsThatAddAccepts)
{
    CDS_Map map;
    ScopedValue vec;
    // Only the kind is changed, so the refusal has to come from the kind word and not from the
    // contents.
    vec.kind = KindWord(ValueKind::Vec3);
    map.Set(vec, ScopedValue(1), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Illegal key type for ds_map");
    Errors().clear();
    EXPECT_TRUE(map.Add(ScopedValue("k"), ScopedValue(1)));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSMapTest, RandomRunsAgreeWithAModelOfTheBuckets)
{
    // The model: a list of buckets, each a list of (key, value) in insertion order; keys are small integers or their
    // texts, so numbers and strings with equal text are different keys.
    struct Key
    {
        bool text;
        int n;
        bool operator==(const Key& o) const { return text == o.text && n == o.n; }
    };
    const auto makeKey = [](const Key& k)
    {
        if (k.text) return ScopedValue(std::to_string(k.n).c_str());
        return ScopedValue(static_cast<double>(k.n));
    };
    const auto hashOf = [](const Key& k)
    {
        if (k.text)
        {
            const std::string s = std::to_string(k.n);
            return BitwiseKeyCrc(s.data(), s.size());
        }
        const double d = k.n;
        // Number keys are hashed as the eight bytes of a double, as the map does, not as an int.
        return BitwiseKeyCrc(&d, sizeof d);
    };
    std::mt19937 random(12345);
    // The sizes include some that are not powers of two, where masking and taking a remainder give
    // different buckets.
    for (int buckets : {1, 2, 3, 7, 16, 100, 256, 1000, 1024})
    {
        using Model = std::vector<std::vector<std::pair<Key, int>>>;
        Model model(static_cast<size_t>(buckets));
        CDS_Map map(buckets);
        // The hash is masked with the count minus one. With 3 buckets the mask is 2, so only
        // buckets 0 and 2 are used; a remainder would fill all three and the order would no longer
        // agree.
        const auto bucketOf = [&](const Key& k) { return hashOf(k) & uint32_t(buckets - 1); };
        const auto findIn = [&](Model& m, const Key& k) -> std::pair<Key, int>*
        {
            for (auto& e : m[bucketOf(k)])
                if (e.first == k) return &e;
            return nullptr;
        };
        for (int step = 0; step < 3000; ++step)
        {
            // There are only 400 possible keys for 3000 steps, so repeated adds, overwrites and
            // deletes of present keys happen often.
            const Key k{random() % 2 == 0, static_cast<int>(random() % 200)};
            const int value = static_cast<int>(random() % 1000);
            switch (random() % 4)
            {
            case 0:
            case 1: // add (first value wins)
            {
                const bool added = map.Add(makeKey(k), ScopedValue(value));
                EXPECT_EQ(added, findIn(model, k) == nullptr);
                if (added) model[bucketOf(k)].push_back({k, value});
                break;
            }
            case 2: // set
                // Setting a present key keeps its place in the chain, and a new key goes to the
                // end, as with add.
                map.Set(makeKey(k), ScopedValue(value), nullptr);
                if (auto* e = findIn(model, k))
                    e->second = value;
                else
                    model[bucketOf(k)].push_back({k, value});
                break;
            default: // delete
            {
                // The key may be absent, and then the map must stay unchanged just like the model.
                // Erasing from the chain keeps the order of the other entries.
                map.Delete(makeKey(k));
                auto& chain = model[bucketOf(k)];
                for (size_t i = 0; i < chain.size(); ++i)
                    if (chain[i].first == k)
                    {
                        chain.erase(chain.begin() + static_cast<long>(i));
                        break;
                    }
            }
            }
        }
        // The same order and the same lookups, in the map and in a copy of it.
        CDS_Map copy(buckets);
        // The copy has the same number of buckets, so its entries can be expected in the same
        // order.
        copy.Copy(map);
        for (const CDS_Map* m : {&map, &copy})
        {
            // The entry pointer moves through the map in step with the model's buckets, so one
            // wrong position shows up at once.
            DsMapEntry* e = m->FindFirst();
            size_t count = 0;
            for (const auto& chain : model)
                for (const auto& [key, value] : chain)
                {
                    ASSERT_NE(e, nullptr) << buckets;
                    EXPECT_EQ(DS_Compare(e->key, makeKey(key)), 0);
                    EXPECT_EQ(e->key.Is(ValueKind::String), key.text);
                    EXPECT_EQ(e->value.val, value);
                    const DsMapEntry* found = m->Find(makeKey(key));
                    ASSERT_NE(found, nullptr);
                    EXPECT_EQ(found->value.val, value);
                    e = m->Next(e);
                    ++count;
                }
            // The walk must end exactly where the model ends. An entry left over here would be one
            // the model does not have.
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(static_cast<size_t>(m->Size()), count);
        }
    }
}

TEST_F(DSMapTest, BucketCountsBelowOneMeanOne)
{
    for (int n : {0, -5})
    {
        // Such a count acts as one bucket. The mask is then 0, every key falls into bucket 0, and
        // the keys come back as 0, 1, 2 and so on up to 49.
        CDS_Map map(n);
        for (int k = 0; k < 50; ++k)
            map.Add(ScopedValue(k), ScopedValue(k));
        int expected = 0;
        for (DsMapEntry* e = map.FindFirst(); e; e = map.Next(e))
            EXPECT_EQ(e->key.val, expected++); // one chain: insertion order
        EXPECT_EQ(expected, 50);
    }
}

TEST_F(DSMapTest, PlainFormEntriesKeepTheFirstValueOfAKey)
{
    // A null text means that the number is the value. The entry "b" has a text, which is stored
    // instead of its 0.
    const DsMapTriple triples[] = {{"a", 1, nullptr}, {"a", 2, nullptr}, {"b", 0, "text"}};
    const int32_t handle = DsMap_Create(3, triples);
    CDS_Map* map = DsMap_Get(handle);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Find(ScopedValue("a"))->value.val, 1.0);
    EXPECT_STREQ(map->Find(ScopedValue("b"))->value.GetString(), "text");
    // The result tells whether the map exists, not whether the entry was stored.
    EXPECT_FALSE(DsMap_AddNumber(handle + 1, "x", 1));
    EXPECT_TRUE(DsMap_AddNumber(handle, "a", 5)); // true although the key was present
    EXPECT_EQ(map->Find(ScopedValue("a"))->value.val, 1.0);

    EXPECT_FALSE(DsMap_Add(handle + 3, ScopedValue("k"), ScopedValue(1)));
    // There is one error in all, so the DsMap_AddNumber call on a missing map further up recorded
    // none, while DsMap_Add reports the handle it could not find.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Data structure with index " + std::to_string(handle + 3) + ", does not exist");
}
