// The species catalogue read back: the roster of 204 entries by size class and slot, the catalogue order, the exotic
// flags, the texts each entry carries, the starting state and reveal levels; the population capture, set-up and lock;
// the texts the catalogue keeps in line with the world; the singleton guard.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "text/Text.h"

#include <set>
#include <string>

using namespace compat_test;

namespace
{

// Three Tangfins in the room when the catalogue is made (the room places them), none of the other species.
class SpeciesTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"CatalogData"});
        for (int i = 0; i < 3; ++i)
            m_world.Place(m_world.Find("Tangfin"), 500 + 40 * i, 2000);
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Object_Find("Keeper"));
        Set(m_keeper, "o_boom", false);
        Set(m_keeper, "orwell_rank", 0);
        m_catalog = Make(Object_Find("CatalogData"));
    }

    pwl::Value Cell(const char* table, int32_t s, int32_t k) { return pwl::Value(Get(m_catalog, table)[s][k]); }
    void SetCell(const char* table, int32_t s, int32_t k, const pwl::Value& v)
    {
        Builtin("array_set", m_catalog, {pwl::Value(Get(m_catalog, table)[s]), k, v});
    }
    std::string Text(const char* table, int32_t s, int32_t k)
    {
        const pwl::Value v = Cell(table, s, k);
        return v.is(ValueKind::String) ? v.text() : "<not a text>";
    }
    int32_t Height(const char* table) { return Builtin("array_height_2d", m_catalog, {Get(m_catalog, table)}).int32(); }
    int32_t Length(const char* table, int32_t s)
    {
        return Builtin("array_length_2d", m_catalog, {Get(m_catalog, table), s}).int32();
    }

    World m_world;
    CInstance* m_keeper = nullptr;
    CInstance* m_catalog = nullptr;
};

constexpr int32_t kSlots[4] = {63, 66, 58, 17};

TEST_F(SpeciesTest, TheRosterReadsBackAsTheCatalogueListsIt)
{
    for (const char* table :
         {"map", "name", "object", "exotic", "desc", "desc_n", "desc_e", "desc_seen", "desc_caught", "desc_hidden",
          "count", "life", "weight", "hide", "base_value", "max_pop", "reveal_level"})
    {
        ASSERT_EQ(Height(table), 4) << table;
        for (int32_t s = 0; s < 4; ++s)
            EXPECT_EQ(Length(table, s), kSlots[s]) << table << " " << s;
    }

    // Entries by size class and slot.
    const struct
    {
        int32_t s, k;
        const char* name;
        const char* object;
    } entries[] = {{0, 0, "Cuddlefish", "Cuddlefish"},
                   {0, 6, "Bulbfish", "Bulbfish"},
                   {0, 53, "Orwellian", "Orwellian"},
                   {0, 62, "Ember", "Ember"},
                   {1, 3, "Gawker", "NodeGawker"},
                   {1, 39, "Akuma", "Akuma"},
                   {1, 65, "Kernel", "Kernel"},
                   {2, 0, "Cowfish", "Cowfish"},
                   {2, 11, "Bonefish", "Bonefish"},
                   {2, 37, "Ghost", "Ghost"},
                   {3, 1, "Maw", "Maw"},
                   {3, 10, "Magnalav", "Magnalav"},
                   {3, 16, "Elder Orwellian", "Elder_Orwellian"}};
    for (const auto& e : entries)
    {
        EXPECT_EQ(Text("name", e.s, e.k), e.name);
        EXPECT_EQ(Cell("object", e.s, e.k).int32(), Object_Find(e.object)) << e.name;
    }

    // Every name is the display name of its object, names and objects are unique, and each tab's order is a
    // permutation of its slots that starts with slot 0.
    std::set<std::string> names;
    std::set<int32_t> objects;
    int32_t exotic[4] = {};
    for (int32_t s = 0; s < 4; ++s)
    {
        std::set<int32_t> shown;
        for (int32_t k = 0; k < kSlots[s]; ++k)
        {
            const pwl::Value object = Cell("object", s, k);
            EXPECT_EQ(Call(pwl_Script_fish_object_to_name, m_catalog, {object}).text(), Text("name", s, k));
            names.insert(Text("name", s, k));
            objects.insert(object.int32());
            shown.insert(Cell("map", s, k).int32());
            exotic[s] += static_cast<bool>(Cell("exotic", s, k));
        }
        EXPECT_EQ(shown.size(), size_t(kSlots[s]));
        EXPECT_EQ(*shown.rbegin(), kSlots[s] - 1);
        EXPECT_EQ(Cell("map", s, 0).real(), 0);
    }
    EXPECT_EQ(names.size(), 204u);
    EXPECT_EQ(objects.size(), 204u);
    EXPECT_EQ(exotic[0], 44);
    EXPECT_EQ(exotic[1], 48);
    EXPECT_EQ(exotic[2], 49);
    EXPECT_EQ(exotic[3], 16);
    EXPECT_FALSE(Cell("exotic", 0, 0));
    EXPECT_TRUE(Cell("exotic", 0, 5));
    EXPECT_FALSE(Cell("exotic", 3, 16));

    // The positions that break the slot order.
    EXPECT_EQ(Cell("map", 0, 8).real(), 62);
    EXPECT_EQ(Cell("map", 1, 16).real(), 65);
    EXPECT_EQ(Cell("map", 2, 29).real(), 11);
    EXPECT_EQ(Cell("map", 3, 1).real(), 3);
}

TEST_F(SpeciesTest, EveryEntryStartsUnrevealedWithItsTextsAndRevealLevel)
{
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t k = 0; k < kSlots[s]; ++k)
        {
            EXPECT_EQ(Cell("count", s, k).real(), -1);
            EXPECT_EQ(Cell("life", s, k).real(), -1);
            EXPECT_EQ(Cell("weight", s, k).real(), 1);
            EXPECT_FALSE(Cell("hide", s, k));
            EXPECT_EQ(Cell("base_value", s, k).real(), -1);
        }
    // Texts: copies of the normal text unless an entry has its own; the particular cases.
    EXPECT_EQ(Text("desc_seen", 0, 1), Text("desc", 0, 1)); // Swooper
    EXPECT_EQ(Text("desc_caught", 0, 1), Text("desc", 0, 1));
    EXPECT_NE(Text("desc_seen", 1, 39), Text("desc", 1, 39)); // Akuma's own
    EXPECT_NE(Text("desc_hidden", 1, 39), Text("desc_hidden", 0, 1));
    EXPECT_EQ(Text("desc_hidden", 0, 45), Text("desc_hidden", 0, 1)); // Rodi's equals the default
    for (const char* table : {"desc", "desc_n", "desc_e", "desc_seen", "desc_caught"})
        EXPECT_EQ(Text(table, 2, 54), "") << table;        // Forebearer
    EXPECT_EQ(Text("desc_n", 3, 16), Text("desc", 3, 16)); // Elder Orwellian
    EXPECT_NE(Text("desc_n", 3, 15), Text("desc", 3, 15));
    for (auto [s, k, table] : {std::tuple{1, 43, "desc"},
                               {3, 10, "desc_e"},
                               {3, 11, "desc_n"},
                               {3, 12, "desc_hidden"},
                               {3, 13, "desc"},
                               {2, 52, "desc_n"}})
        EXPECT_EQ(Text(table, s, k), "???") << s << " " << k << " " << table;

    const struct
    {
        int32_t s, k;
        double level;
    } reveal[] = {{0, 41, 50}, {0, 42, 65}, {1, 40, 50}, {1, 63, 65}, {1, 64, 101}, {1, 65, 101},
                  {2, 37, 50}, {2, 38, 65}, {3, 9, 50},  {3, 15, 65}, {3, 16, 100}};
    for (const auto& r : reveal)
        EXPECT_EQ(Cell("reveal_level", r.s, r.k).real(), r.level) << r.s << " " << r.k;

    EXPECT_EQ(Get(m_catalog, "depth").real(), -21);
    EXPECT_TRUE(Get(m_catalog, "PopLocked"));
    EXPECT_FALSE(Get(m_catalog, "showMagnalav"));
    EXPECT_FALSE(Get(m_catalog, "pop_loaded"));
}

TEST_F(SpeciesTest, PopulationsAreCapturedSetUpAfterTenStepsAndHeldAtTheirMaximum)
{
    constexpr int32_t tangfin = 5, swooper = 1;
    EXPECT_EQ(Cell("max_pop", 0, tangfin).real(), 3);
    EXPECT_EQ(Cell("max_pop", 0, swooper).real(), 0);

    // Capture: the largest live count seen so far; a drop keeps it; a death's lowered population comes back.
    std::vector<CInstance*> more;
    for (int i = 0; i < 4; ++i)
        more.push_back(Make(Object_Find("Tangfin"), 900, 2000));
    int32_t frames = Frames(1);
    EXPECT_EQ(Cell("max_pop", 0, tangfin).real(), 7);
    EXPECT_EQ(Cell("pop", 0, tangfin).real(), 7);
    Builtin("instance_destroy", more[0]);
    Builtin("instance_destroy", more[1]);
    SetCell("pop", 0, tangfin, 2);
    frames += Frames(1);
    EXPECT_EQ(Cell("max_pop", 0, tangfin).real(), 7);
    EXPECT_EQ(Cell("pop", 0, tangfin).real(), 7);
    EXPECT_FALSE(Get(m_catalog, "max_pop_loaded"));

    // The set-up, ten steps after creation: twice the capture, at least 5 (the huge at least 3), the Bulbfish 1000,
    // the Akuma 5; then every population at its maximum.
    while (!Get(m_catalog, "max_pop_loaded") && frames < 20)
        frames += Frames(1);
    EXPECT_EQ(frames, 10);
    EXPECT_TRUE(Get(m_catalog, "pop_loaded"));
    const struct
    {
        int32_t s, k;
        double max;
    } setUp[] = {{0, tangfin, 14}, {0, swooper, 5}, {3, 1, 3}, {0, 6, 1000}, {1, 39, 5}};
    for (const auto& c : setUp)
    {
        EXPECT_EQ(Cell("max_pop", c.s, c.k).real(), c.max) << c.s << " " << c.k;
        EXPECT_EQ(Cell("pop", c.s, c.k).real(), c.max) << c.s << " " << c.k;
    }
    EXPECT_EQ(Cell("live", 0, tangfin).real(), 5);
    // Fixed from then on.
    for (int i = 0; i < 10; ++i)
        Make(Object_Find("Tangfin"), 900, 2000);
    Frames(1);
    EXPECT_EQ(Cell("max_pop", 0, tangfin).real(), 14);
}

TEST_F(SpeciesTest, TheStepKeepsTextsInLineWithTheWorld)
{
    // The puffers' best life: raised to 0 once caught.
    constexpr int32_t puff = 21, boomPuff = 54;
    SetCell("count", 0, puff, 1);
    SetCell("count", 0, boomPuff, -1);
    Frames(1);
    EXPECT_EQ(Cell("life", 0, puff).real(), 0);
    EXPECT_EQ(Cell("life", 0, boomPuff).real(), -1);
    SetCell("life", 0, puff, 0.5);
    Frames(1);
    EXPECT_EQ(Cell("life", 0, puff).real(), 0.5);

    // The Orwellian's caught text by rank bands (2, 4, 8, 12), whatever the rank once one has ascended.
    constexpr int32_t orwellian = 53;
    auto textAt = [&](double rank, bool boom)
    {
        Set(m_keeper, "orwell_rank", rank);
        Set(m_keeper, "o_boom", boom);
        Frames(1);
        return Text("desc_caught", 0, orwellian);
    };
    const std::string start = textAt(1.5, false);
    const std::string e = textAt(2, false), d = textAt(4, false), c = textAt(8, false), b = textAt(12, false);
    EXPECT_EQ(std::set<std::string>({start, e, d, c, b}).size(), 5u);
    EXPECT_EQ(textAt(3.99, false), e);
    EXPECT_EQ(textAt(7.99, false), d);
    EXPECT_EQ(textAt(40, false), b);
    const std::string a = textAt(0, true);
    EXPECT_EQ(std::set<std::string>({start, e, d, c, b, a}).size(), 6u);
    EXPECT_EQ(textAt(12, true), a);
    EXPECT_EQ(textAt(1, false), a) << "below 2 the text stays";

    // The Bulbfish's endangered text names the Maw while a Maw lives, and keeps that text.
    const std::string before = Text("desc_n", 0, 6);
    CInstance* maw = Make(Object_Find("Maw"), 4000, 5000);
    Set(maw, "state", 6);
    Frames(1);
    EXPECT_EQ(Text("desc_n", 0, 6), before);
    Set(maw, "state", 0);
    Frames(1);
    const std::string eaten = Text("desc_n", 0, 6);
    EXPECT_NE(eaten, before);
    Builtin("instance_destroy", maw);
    Frames(1);
    EXPECT_EQ(Text("desc_n", 0, 6), eaten);
}

TEST_F(SpeciesTest, ASecondCatalogueGoesAndTheFirstKeepsItsState)
{
    SetCell("count", 1, 4, 3);
    Make(Object_Find("CatalogData"));
    Frames(1);
    EXPECT_EQ(Builtin("instance_number", m_catalog, {Object_Find("CatalogData")}).real(), 1);
    EXPECT_TRUE(Alive(Get(m_catalog, "id").int32()));
    EXPECT_EQ(Cell("count", 1, 4).real(), 3);
}

} // namespace
