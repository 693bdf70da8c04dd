// Rod upgrades and hats in the game's own data file: upgrade prices and rarity labels, the slot and upgrade menus and
// their cards' purchases and refusals, the hat spawner's weights, gate and draw frequencies, the hat's catch, sale and
// modifier sets, the hats with behaviour of their own, the potions, and the [Upgrades], [Hatalog] and [Breakables]
// sections with the old fish numbering.
#include "Compat/CompatWorld.h"

#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "shop/Gear.h"
#include "Base/GamePaths.h"
#include "pwl/pwl.h"
#include "support/Files.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

PWL_DECLARE_SCRIPT(calculate_upgrade_cost)
PWL_DECLARE_SCRIPT(weight_to_rarity_string)
PWL_DECLARE_SCRIPT(fix_fish_index)

using namespace compat_test;

namespace
{

std::vector<uint8_t> GearGameBytes()
{
    return test_files::ReadBytes(PW_DATA_WIN);
}

class GearTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        StartWorld();
    }
    void StartWorld()
    {
        ASSERT_TRUE(Start(GearGameBytes()));
        m_area = Run_GetSavePrePend();
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(2);
        Builtin("instance_destroy", nullptr, {Obj("Fish")});
        Builtin("instance_destroy", nullptr, {Obj("Message")});
        IO_OnMouseMove(640, 600);
        Frames(1);
        m_keeper = First("Keeper");
        m_rod = First("Rod");
        m_lure = First("Lure");
        m_upgrades = First("UpgradeData");
        m_hats = First("GearData");
        ASSERT_TRUE(m_keeper && m_rod && m_lure && m_upgrades && m_hats);
    }
    void Restart()
    {
        Driver().Finish();
        StartWorld();
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Obj(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object) { return Builtin("instance_number", nullptr, {Obj(object)}).int32(); }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static pwl::Value At(const pwl::Value& array, int32_t k) { return Builtin("array_get", nullptr, {array, k}); }
    static double Entry(CInstance* i, const char* name, int32_t k) { return At(Get(i, name), k).real(); }
    static double Entry2(CInstance* i, const char* name, int32_t a, int32_t b)
    {
        return At(At(Get(i, name), a), b).real();
    }
    static void SetEntry(CInstance* i, const char* name, int32_t k, const pwl::Value& v)
    {
        pwl::Value array = Get(i, name);
        Builtin("array_set", nullptr, {array, k, v});
    }
    static void SetEntry2(CInstance* i, const char* name, int32_t a, int32_t b, double v)
    {
        pwl::Value row = At(Get(i, name), a);
        Builtin("array_set", nullptr, {row, b, v});
    }
    static void User(CInstance* i, int32_t n) { Builtin("event_perform", i, {7, 10 + n}); }
    static void Recompute(CInstance* rod) { User(rod, 0); }

    // The equipped rod's slot table row.
    void SetSlots(int32_t rod, std::initializer_list<double> ids)
    {
        int32_t s = 0;
        for (double id : ids)
            SetEntry2(m_upgrades, "upg", rod, s++, id);
    }
    // A card for the upgrade, clicked, with the rod's counters recomputed first.
    void ClickUpgrade(int32_t id)
    {
        Recompute(m_rod);
        CInstance* card = Make(Obj("UpgradeCard"));
        Set(card, "card_id", id);
        User(card, 0);
    }
    int32_t Messages() { return Count("Message"); }
    void ClearMessages() { Builtin("instance_destroy", nullptr, {Obj("Message")}); }

    // A hat of the object with its row, free in the sea far from the lure.
    CInstance* Hat(const char* object, double x = 5000, double y = 3000)
    {
        CInstance* hat = Make(Obj(object), x, y);
        const int32_t rows = static_cast<int32_t>(Real(m_hats, "n_gear"));
        for (int32_t k = 0; k < rows; ++k)
            if (Entry(m_hats, "gear", k) == Obj(object)) Set(hat, "gear_id", k);
        Set(hat, "y", y);
        return hat;
    }
    void NoHats()
    {
        Builtin("instance_destroy", nullptr, {Obj("Gear")});
        Frames(1);
    }

    std::string Path(const std::string& name) const { return m_area + name; }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(m_area);
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    void Save() { User(First("SaveManager"), 1); }

    std::string m_area;
    CInstance *m_keeper = nullptr, *m_rod = nullptr, *m_lure = nullptr, *m_upgrades = nullptr, *m_hats = nullptr;
};

const char* const kGearSlotFile = "sdata7n_beta.ini";

// Every upgrade on every rod under the hat price scalars 1, 0.75 and 0.5 against the table worked out once in Python
// doubles (tests/Road/data/upgrade_prices.py).
TEST_F(GearTest, UpgradePricesMatchTheTable)
{
    std::ifstream in(std::string(PW_ROAD_DATA_DIR) + "/upgrade_prices.tsv");
    ASSERT_TRUE(in);
    std::string line;
    int32_t rows = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int32_t u = 0, r = 0;
        double scalar = 0, price = 0;
        fields >> u >> r >> scalar >> price;
        SetEntry(m_keeper, "gear_upgrade_scalar", u, scalar);
        EXPECT_EQ(Call(pwl_Script_calculate_upgrade_cost, m_keeper, {u, r}).real(), price)
            << "upgrade " << u << " rod " << r << " scalar " << scalar;
        ++rows;
    }
    EXPECT_EQ(rows, 19 * 6 * 3);
}

// The label of a spawn weight, compared within the engine's epsilon; nothing given is "[Discovered]".
TEST_F(GearTest, RarityLabels)
{
    const struct
    {
        double weight;
        const char* label;
    } cases[] = {{12, "[Common]"},
                 {6, "[Common]"},
                 {5.999995, "[Common]"},
                 {5.9, "[Uncommon]"},
                 {4, "[Uncommon]"},
                 {3.99, "[Rare]"},
                 {2, "[Rare]"},
                 {1.99, "[Legendary]"},
                 {1, "[Legendary]"},
                 {0.5, "[Legendary]"},
                 {0.000005, "[Discovered]"},
                 {0, "[Discovered]"},
                 {-3, "[Discovered]"}};
    for (const auto& c : cases)
        EXPECT_STREQ(Call(pwl_Script_weight_to_rarity_string, m_keeper, {c.weight}).text(), c.label) << c.weight;
    EXPECT_STREQ(Call(pwl_Script_weight_to_rarity_string, m_keeper, {}).text(), "[Discovered]");
}

// A new game: Diving Lure alone offered, rod r with 3 + r open slots, no species; the spawner's table with only the
// Ballcap found and its display order.
TEST_F(GearTest, NewGameTables)
{
    for (int32_t k = 0; k < 19; ++k)
        EXPECT_EQ(Entry(m_upgrades, "unlocks", k), k == 1 ? 1 : 0) << k;
    EXPECT_EQ(Real(m_upgrades, "nItems"), 19);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t s = 0; s < 8; ++s)
        {
            EXPECT_EQ(Entry2(m_upgrades, "upg", r, s), s < 3 + r ? -1 : -2) << r << s;
            EXPECT_EQ(Entry2(m_upgrades, "object", r, s), -1);
        }
    const int32_t order[] = {0,  2,  3,  4,  5,  12, 13, 14, 19, 6,  8,  9,  10, 24, 7,
                             17, 18, 25, 26, 28, 29, 1,  11, 15, 16, 20, 21, 22, 23, 27};
    for (int32_t k = 0; k < 30; ++k)
    {
        EXPECT_EQ(Entry(m_hats, "map", k), order[k]) << k;
        EXPECT_EQ(Entry(m_hats, "unlocked", k), k == 0 ? 1 : 0) << k;
    }
}

// The slot menu deals exactly the equipped rod's slots; the upgrade menu deals the offered upgrades in its own order,
// rows counted in dealt cards.
TEST_F(GearTest, MenusDealTheRodsSlotsAndTheOfferedUpgrades)
{
    for (int32_t rod : {0, 5})
    {
        Set(m_rod, "rod_id", rod);
        Make(Obj("UpgradeSlotMenu"));
        Frames(30);
        EXPECT_EQ(Count("UpgradeSlot"), 3 + rod) << rod;
        Builtin("instance_destroy", nullptr, {Obj("Handler")});
    }
    Set(m_rod, "rod_id", 2);
    for (int32_t id : {0, 7})
        SetEntry(m_upgrades, "unlocks", id, 1);
    CInstance* menu = Make(Obj("UpgradeMenu"));
    const double ox = Real(menu, "x"), oy = Real(menu, "y");
    Frames(60);
    EXPECT_TRUE(Get(menu, "done_spawning"));
    ASSERT_EQ(Count("UpgradeCard"), 3);
    const struct
    {
        int32_t id;
        double dx, dy;
    } dealt[] = {{0, 0, 0}, {1, 325, 0}, {7, 0, 40}};
    for (int32_t n = 0; n < 3; ++n)
    {
        CInstance* card = First("UpgradeCard", n);
        EXPECT_EQ(Real(card, "card_id"), dealt[n].id) << n;
        EXPECT_EQ(Real(card, "ORIGIN_X") + Real(m_keeper, "x") - ox, dealt[n].dx) << n;
        EXPECT_EQ(Real(card, "ORIGIN_Y") + Real(m_keeper, "y") - oy, dealt[n].dy) << n;
    }
}

// A refused click takes no money, records nothing, shows exactly one message and leaves no menu open.
TEST_F(GearTest, UpgradeCardRefusals)
{
    CInstance* fish = Make(Obj("GearBackground"), 4000, 3000); // stands for the hooked fish
    const double swooper = Obj("Swooper");
    const struct
    {
        const char* what;
        int32_t id;
        std::vector<double> slots, species;
        bool hooked;
        const char* message;
    } cases[] = {
        {"fourth Gauge", 8, {8, 8, 8, -1}, {}, false, "Message_TooManyUpgrades"},
        {"Repel at three, nothing hooked", 5, {5, 5, 5, -1}, {1, 1, 1}, false, "Message_TooManyUpgrades"},
        {"fourth Attract", 4, {4, 4, 4, -1}, {1, 1, 1}, true, "Message_TooManyUpgrades"},
        {"dull with glitter", 9, {10, -1}, {}, false, "Message_NoDullGlitter"},
        {"glitter with dull", 10, {9, -1}, {}, false, "Message_NoDullGlitter"},
        {"attract and repel one species", 5, {4, -1}, {swooper}, true, "Message_AttractRepel"},
        {"nothing hooked", 4, {-1}, {}, false, "Message_NoFishOnRod"},
        {"too little money", 3, {-1}, {}, false, "Message_MoreMoney"},
    };
    for (const auto& c : cases)
    {
        Set(m_rod, "rod_id", 3);
        SetSlots(3, {-1, -1, -1, -1, -1, -1});
        for (int32_t s = 0; s < 6; ++s)
            SetEntry2(m_upgrades, "object", 3, s, -1);
        for (size_t s = 0; s < c.slots.size(); ++s)
            SetEntry2(m_upgrades, "upg", 3, static_cast<int32_t>(s), c.slots[s]);
        for (size_t s = 0; s < c.species.size(); ++s)
            SetEntry2(m_upgrades, "object", 3, static_cast<int32_t>(s), c.species[s]);
        const int32_t target = static_cast<int32_t>(c.slots.size()) - 1;
        Set(m_rod, "slot_id", target);
        Set(fish, "object_id", swooper);
        Set(m_lure, "fish", c.hooked ? Get(fish, "id") : pwl::Value(-4));
        const double money = std::string(c.message) == "Message_MoreMoney" ? 100 : 1e7;
        Set(m_keeper, "dollars", money);
        ClearMessages();
        Make(Obj("UpgradeMenu"));
        ClickUpgrade(c.id);
        EXPECT_EQ(Real(m_keeper, "dollars"), money) << c.what;
        EXPECT_EQ(Entry2(m_upgrades, "upg", 3, target), -1) << c.what;
        EXPECT_EQ(Entry2(m_upgrades, "object", 3, target), -1) << c.what;
        EXPECT_EQ(Messages(), 1) << c.what;
        EXPECT_EQ(Count(c.message), 1) << c.what;
        EXPECT_EQ(Count("Handler"), 0) << c.what;
    }
}

// A purchase with exactly the price leaves 0 dollars, records the upgrade (and the hooked species for an Attract),
// recomputes the rod and reopens the slot menu; Improved Crank has no count limit; a third Attract of one species
// goes in.
TEST_F(GearTest, UpgradePurchases)
{
    Set(m_rod, "rod_id", 2);
    Set(m_rod, "slot_id", 1);
    const double price = Call(pwl_Script_calculate_upgrade_cost, m_keeper, {0, 2}).real();
    Set(m_keeper, "dollars", price);
    Make(Obj("UpgradeMenu"));
    ClickUpgrade(0);
    EXPECT_EQ(Real(m_keeper, "dollars"), 0);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 2, 1), 0);
    EXPECT_EQ(Count("UpgradeMenu"), 0);
    EXPECT_EQ(Count("UpgradeSlotMenu"), 1);
    EXPECT_EQ(Real(m_rod, "scouts"), 1) << "the rod recomputed";
    Builtin("instance_destroy", nullptr, {Obj("Handler")});

    Set(m_keeper, "dollars", 1e7);
    SetSlots(2, {3, 3, 3, 3, -1});
    Set(m_rod, "slot_id", 4);
    ClickUpgrade(3);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 2, 4), 3) << "a fifth crank";

    CInstance* fish = Make(Obj("GearBackground"), 4000, 3000); // stands for the hooked fish
    Set(fish, "object_id", Obj("Swooper"));
    Set(m_lure, "fish", Get(fish, "id"));
    SetSlots(2, {4, 4, -1, -1, -1});
    SetEntry2(m_upgrades, "object", 2, 0, Obj("Swooper"));
    SetEntry2(m_upgrades, "object", 2, 1, Obj("Swooper"));
    Set(m_rod, "slot_id", 2);
    ClickUpgrade(4);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 2, 2), 4);
    EXPECT_EQ(Entry2(m_upgrades, "object", 2, 2), Obj("Swooper"));
    Builtin("instance_destroy", nullptr, {Obj("Handler")});
}

// A filled slot needs two clicks on the same card; a click on another filled card moves the warning there. Removal
// pays nothing back and clears the species; an empty slot opens the upgrade menu for itself.
TEST_F(GearTest, SlotCardsRemoveAfterAWarning)
{
    Set(m_rod, "rod_id", 1);
    SetSlots(1, {4, 7, -1, -1});
    SetEntry2(m_upgrades, "object", 1, 0, Obj("Swooper"));
    Set(m_keeper, "dollars", 500);
    Make(Obj("UpgradeSlotMenu"));
    Frames(20);
    ASSERT_EQ(Count("UpgradeSlot"), 4);
    CInstance *a = First("UpgradeSlot", 0), *b = First("UpgradeSlot", 1), *empty = First("UpgradeSlot", 3);
    User(a, 0);
    EXPECT_TRUE(Get(a, "confirmDestroy"));
    User(b, 0);
    EXPECT_FALSE(Get(a, "confirmDestroy"));
    EXPECT_TRUE(Get(b, "confirmDestroy"));
    User(b, 0);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 1, 1), -1);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 1, 0), 4) << "A keeps its upgrade";
    User(a, 0);
    User(a, 0);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 1, 0), -1);
    EXPECT_EQ(Entry2(m_upgrades, "object", 1, 0), -1);
    EXPECT_EQ(Real(m_keeper, "dollars"), 500);
    Frames(1);
    User(empty, 0);
    EXPECT_EQ(Real(m_rod, "slot_id"), 3);
    EXPECT_EQ(Count("UpgradeSlotMenu"), 0);
    EXPECT_EQ(Count("UpgradeMenu"), 1);
    Builtin("instance_destroy", nullptr, {Obj("Handler")});
}

// The effective weights of a new game (total 73), the gate on current_time, +0.2 of empty share per hat present.
TEST_F(GearTest, SpawnWeightsAndTheGate)
{
    NoHats();
    Set(m_hats, "time_last_spawn", 1e12);
    User(m_hats, 0);
    double total = 0;
    for (int32_t k = 0; k < 30; ++k)
        total += Entry(m_hats, "true_weight", k);
    EXPECT_DOUBLE_EQ(total, 73);
    EXPECT_EQ(Entry(m_hats, "true_weight", 0), 3) << "the found Ballcap";
    EXPECT_EQ(Entry(m_hats, "true_weight", 19), 0) << "no bulb, no battery pack";
    EXPECT_EQ(Entry(m_hats, "true_weight", 24), 0) << "Nightfall by day below level 16";
    EXPECT_EQ(Real(m_hats, "null_weight"), 0);
    EXPECT_EQ(Real(m_hats, "time_last_spawn"), 1e12) << "the gate holds: no draw";
    EXPECT_EQ(Count("Gear"), 0);

    Hat("Fez");
    Hat("Seer");
    User(m_hats, 0);
    EXPECT_DOUBLE_EQ(Real(m_hats, "null_weight"), 0.4);
    EXPECT_EQ(Entry(m_hats, "true_weight", 9), 0);
    EXPECT_EQ(Entry(m_hats, "true_weight", 22), 0);
}

// 2,000 seeded draws against the weights: each draw's first roll picks hat i with w_i / T; the second rolls below the
// running sum S_i where the first stopped, so it picks j <= i with w_j / S_i (chi-square, 0.1 % level).
TEST_F(GearTest, SpawnDrawFrequencies)
{
    NoHats();
    Builtin("random_set_seed", nullptr, {12345});
    std::vector<double> w(30);
    Set(m_hats, "time_last_spawn", 1e12);
    User(m_hats, 0);
    for (int32_t k = 0; k < 30; ++k)
        w[k] = Entry(m_hats, "true_weight", k);
    std::vector<double> count(30, 0);
    const int32_t draws = 2000;
    for (int32_t n = 0; n < draws; ++n)
    {
        Set(m_hats, "time_last_spawn", -1e12);
        User(m_hats, 0);
        for (int32_t k = 0; CInstance* hat = First("Gear", k); ++k)
            count[static_cast<size_t>(Real(hat, "gear_id"))] += 1;
        Builtin("instance_destroy", nullptr, {Obj("Gear")});
    }
    double total = 0;
    for (double x : w)
        total += x;
    std::vector<double> expected(30, 0);
    double running = 0;
    for (int32_t i = 0; i < 30; ++i)
    {
        running += w[i];
        if (w[i] == 0) continue;
        const double first = w[i] / total;
        expected[i] += first;
        for (int32_t j = 0; j <= i; ++j)
            expected[j] += first * w[j] / running;
    }
    double chi = 0;
    int32_t cells = 0;
    for (int32_t k = 0; k < 30; ++k)
    {
        if (expected[k] == 0)
        {
            EXPECT_EQ(count[k], 0) << k;
            continue;
        }
        const double e = expected[k] * draws;
        chi += (count[k] - e) * (count[k] - e) / e;
        ++cells;
    }
    EXPECT_EQ(cells, 24);
    EXPECT_LT(chi, 49.7) << "chi-square, 23 degrees of freedom, 0.1 % level";
}

// A hat is caught only by the lure's own point, never with a hat or a fish already on the lure; given up it pays its
// value, put on it pays for the hat worn before, with no hat worn nothing.
TEST_F(GearTest, CatchAndPayments)
{
    NoHats();
    Set(m_keeper, "dollars", 0);
    CInstance* cap = Hat("Ballcap", 5000, 3000);
    const struct
    {
        const char* what;
        double dx, dy, hooked;
        bool hasEquipment, caught;
    } cases[] = {{"beside the hat", 40, 0, 0, false, false},
                 {"a fish hooked", 0, -8, 1, false, false},
                 {"a hat on already", 0, -8, 0, true, false},
                 {"the lure's point on it", 0, -8, 0, false, true}};
    for (const auto& c : cases)
    {
        Set(m_lure, "x", Real(cap, "x") + c.dx);
        Set(m_lure, "y", Real(cap, "y") + c.dy);
        Set(m_lure, "hookedFishSize", c.hooked);
        Set(m_lure, "hasEquipment", c.hasEquipment);
        User(cap, 0);
        EXPECT_EQ(Real(cap, "state"), c.caught ? 1 : 0) << c.what;
    }
    EXPECT_EQ(Real(m_lure, "gear"), Real(cap, "id"));
    Builtin("instance_destroy", cap);
    EXPECT_EQ(Real(m_keeper, "dollars"), 1200) << "given up from the lure";
    EXPECT_FALSE(Get(m_lure, "hasEquipment"));
    EXPECT_EQ(Real(m_lure, "gear"), -1);

    Set(m_keeper, "dollars", 0);
    CInstance* fez = Hat("Fez");
    Call(pwl_Script_gear_equip, fez);
    EXPECT_EQ(Real(m_keeper, "dollars"), 0) << "nothing was worn";
    CInstance* seer = Hat("Seer");
    Call(pwl_Script_gear_equip, seer);
    EXPECT_EQ(Real(m_keeper, "dollars"), 3500) << "the Fez taken off";
    Call(pwl_Script_gear_destroy, m_keeper);
    EXPECT_EQ(Real(m_keeper, "dollars"), 3500 + 64000);
    Builtin("instance_destroy", Hat("Tophat"));
    EXPECT_EQ(Real(m_keeper, "dollars"), 3500 + 64000) << "a free hat pays nothing";
}

// Each hat's modifier set against its table: every field neutral but the ones the hat sets; twice is once.
TEST_F(GearTest, ModifierSets)
{
    NoHats();
    using Fields = std::map<std::string, double>;
    const Fields neutral = {{"bait_size", 1},
                            {"lightbulb_scalar", 1},
                            {"lens", 0},
                            {"seer", 0},
                            {"bane", 0},
                            {"hook_casts", 0},
                            {"bomb_radius_scalar", 1},
                            {"quest_max", 0},
                            {"quest_scalar", 1},
                            {"target_fish", -1},
                            {"target_value_scalar", 1},
                            {"target_respawn_scalar", 1},
                            {"target_lunge_scalar", 1},
                            {"boat_speed_mod", 0},
                            {"boat_size_mod", 0},
                            {"lock_boat", 0},
                            {"bone_enchant", 0},
                            {"boat_travel_mod", 1},
                            {"attract_scalar", 1},
                            {"repel_scalar", 1},
                            {"nightfall", 0},
                            {"nightwait", 0},
                            {"no_upgrades", 0},
                            {"sinker_mod", 0},
                            {"finicky", 0}};
    const struct
    {
        const char* array;
        int32_t n;
    } arrays[] = {
        {"value_scalar", 4}, {"respawn_scalar", 4}, {"lunge_scalar", 4}, {"upgrade_scalar", 19}, {"lure_scalar", 5}};
    const auto mechanic = []
    {
        Fields f;
        for (int32_t k = 0; k <= 17; ++k)
            f["upgrade_scalar" + std::to_string(k)] = 0.75;
        for (int32_t k = 0; k <= 4; ++k)
            f["lure_scalar" + std::to_string(k)] = 0.75;
        return f;
    }();
    const auto tinkerer = []
    {
        Fields f;
        for (int32_t k : {1, 2, 3, 4, 5, 8, 9, 10})
            f["upgrade_scalar" + std::to_string(k)] = 0;
        return f;
    }();
    const std::map<std::string, Fields> hats = {
        {"BaitHat", {{"bait_size", 2}}},
        {"Ballcap", {{"quest_max", 1}}},
        {"BatteryPack", {{"lightbulb_scalar", 10}}},
        {"Boater", {{"boat_speed_mod", -2}, {"boat_size_mod", 8}, {"boat_travel_mod", 2}}},
        {"Bones", {{"bone_enchant", 2}}},
        {"CaptainsHat", {{"hook_casts", 1}}},
        {"CowboyHat", {{"lure_scalar0", 0.25}}},
        {"Cuddlebane", {{"bane", 1}}},
        {"Dainty", {{"value_scalar0", 1.3}, {"value_scalar1", 1.3}, {"target_fish", 21}, {"target_lunge_scalar", 0.5}}},
        {"Demolition", {{"bomb_radius_scalar", 1.5}, {"lure_scalar1", 0.1}}},
        {"Fez", {{"attract_scalar", 2.3}, {"repel_scalar", 2.8}, {"boat_speed_mod", -2}, {"boat_travel_mod", 2}}},
        {"Fennec", {{"finicky", 1}}},
        {"Grindhard", {{"boat_travel_mod", 5}, {"nightwait", 1}}},
        {"Kardinal", {}},
        {"Dig", {}},
        {"LensCap", {{"lens", 1}}},
        {"Mechanic", mechanic},
        {"Nightfall", {{"nightfall", 1}}},
        {"Pernicus", {}},
        {"QuestersBeret", {{"quest_max", 2}, {"quest_scalar", 2}}},
        {"Seer", {{"seer", 1}}},
        {"Sneaky",
         {{"lunge_scalar0", 0.48},
          {"lunge_scalar1", 0.41},
          {"lunge_scalar2", 0.38},
          {"lunge_scalar3", 0.28},
          {"target_fish", 21},
          {"target_lunge_scalar", 0.6}}},
        {"Surgeon",
         {{"lunge_scalar0", 0.8},
          {"lunge_scalar1", 0.8},
          {"lunge_scalar2", 0.7},
          {"lunge_scalar3", 0.7},
          {"target_fish", 21},
          {"target_lunge_scalar", 0.8},
          {"bomb_radius_scalar", 0.6}}},
        {"Tinkerer", tinkerer},
        {"Tophat",
         {{"value_scalar0", 2}, {"value_scalar1", 2}, {"value_scalar2", 2}, {"value_scalar3", 2}, {"no_upgrades", 1}}},
        {"Trilby", {{"lunge_scalar1", 1.3}, {"boat_speed_mod", 1}}},
        {"Sunhat", {{"value_scalar0", 1.4}}},
        {"Explorer", {{"sinker_mod", 3500}}},
        {"Trucker", {}},
        {"Witchy", {}},
        {"Gear", {}},
    };
    ASSERT_EQ(hats.size(), 31u);
    for (const auto& [object, set] : hats)
    {
        CInstance* hat = Make(Obj(object.c_str()), 5000, 3000);
        for (int32_t times = 0; times < 2; ++times)
            User(hat, 5);
        for (const auto& [field, value] : neutral)
        {
            const auto it = set.find(field);
            EXPECT_DOUBLE_EQ(Real(hat, field.c_str()), it == set.end() ? value : it->second) << object << " " << field;
        }
        for (const auto& a : arrays)
            for (int32_t k = 0; k < a.n; ++k)
            {
                const auto it = set.find(a.array + std::to_string(k));
                EXPECT_DOUBLE_EQ(Entry(hat, a.array, k), it == set.end() ? 1 : it->second)
                    << object << " " << a.array << k;
            }
        Builtin("instance_destroy", hat);
    }
}

// The music hats swap the music and give it back; the sun hat holds the
// day; the witch's hat shows at Halloween only; Dig makes one hidden light; the battery pack starts 1000 px lower.
TEST_F(GearTest, HatsWithBehaviour)
{
    NoHats();
    for (const auto& [object, music] : {std::pair{"Pernicus", 40}, std::pair{"Trucker", 39}})
    {
        CInstance* hat = Hat(object);
        Call(pwl_Script_gear_equip, hat);
        Frames(1);
        EXPECT_TRUE(Builtin("audio_is_playing", nullptr, {music})) << object;
        Call(pwl_Script_gear_destroy, m_keeper);
        EXPECT_FALSE(Builtin("audio_is_playing", nullptr, {music})) << object;
        EXPECT_TRUE(Builtin("audio_is_playing", nullptr, {38})) << object;
    }

    CInstance* sun = Hat("Sunhat");
    Call(pwl_Script_gear_equip, sun);
    Frames(1);
    EXPECT_TRUE(Get(First("AmbianceController"), "lockDay"));
    EXPECT_EQ(Real(First("LightingSystem"), "day_coefficient"), 1);
    Call(pwl_Script_gear_destroy, m_keeper);

    const int32_t lights = Count("Light");
    CInstance* dig = Make(Obj("Dig"), 5000, 3000);
    EXPECT_EQ(Count("Light"), lights + 1);
    EXPECT_FALSE(Get(Instance_Find(Get(dig, "light").int32()), "visible"));
    EXPECT_EQ(Real(dig, "y"), 3000) << "made where it was placed";
    Builtin("instance_destroy", dig);
    EXPECT_EQ(Count("Light"), lights);
    CInstance* pack = Make(Obj("BatteryPack"), 5000, 3000);
    EXPECT_GE(Real(pack, "y"), 4000);
    EXPECT_LT(Real(pack, "y"), 4200);
    Builtin("instance_destroy", pack);

    const int64_t calm = Calendar();
    for (const auto& [when, halloween] : {std::pair{int64_t{1793448000}, true}, std::pair{calm, false}})
    {
        SetCalendar(when); // 2026-10-31 is Halloween
        CInstance* witch = Make(Obj("Witchy"), 5000, 3000);
        Set(witch, "gear_id", 28);
        User(witch, 0);
        EXPECT_EQ(static_cast<bool>(Get(witch, "visible")), halloween) << when;
        Builtin("instance_destroy", witch);
    }
    SetCalendar(calm);
}

// A potion beside the cat; a second one goes at once; drinking makes its effect, which lasts 60,000 ms and tints the
// witch's hat while it lasts; a second drink while one lasts only says so.
TEST_F(GearTest, PotionsAndTheirEffects)
{
    NoHats();
    CInstance* witch = Make(Obj("Witchy"), 5000, 3000);
    Set(witch, "gear_id", 28);
    CInstance* potion = Make(Obj("Potion"));
    Make(Obj("Potion"));
    EXPECT_EQ(Count("Potion"), 1);
    Set(potion, "image_index", 1);
    Set(potion, "show_description", true);
    Builtin("event_perform", potion, {6, 7});
    EXPECT_EQ(Count("Potion"), 0);
    EXPECT_EQ(Count("PotEffect_Blue"), 1);
    EXPECT_NE(Real(witch, "image_blend"), 16777215);
    CInstance* again = Make(Obj("Potion"));
    Set(again, "show_description", true);
    ClearMessages();
    Builtin("event_perform", again, {6, 7});
    EXPECT_EQ(Count("Potion"), 1);
    EXPECT_EQ(Count("Message_PotWait"), 1);
    Make(Obj("PotEffect_Red"));
    EXPECT_EQ(Count("PotEffect"), 1) << "a second effect goes at once";

    CInstance* effect = First("PotEffect");
    const double now = Real(effect, "spawn_time");
    Set(effect, "spawn_time", now - 59000);
    Frames(1);
    EXPECT_EQ(Count("PotEffect"), 1);
    Set(effect, "spawn_time", now - 61000);
    Frames(1);
    EXPECT_EQ(Count("PotEffect"), 0);
    EXPECT_EQ(Real(witch, "image_blend"), 16777215);
}

// Old fish numbers: rows by name, Bombat twice, a number without a row reported when positive, silent at 0 and below.
TEST_F(GearTest, OldFishNumbers)
{
    const struct
    {
        double old;
        const char* object;
        bool box;
    } cases[] = {{1, "Cuddlefish", false}, {237, "Kernel", false},       {152, "Worm", false}, {69, "Bombat", false},
                 {102, "Bombat", false},   {5.000001, "Gallina", false}, {17, nullptr, true},  {147, nullptr, true},
                 {238, nullptr, true},     {0, nullptr, false},          {-1, nullptr, false}};
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr(); // the message box's text goes to standard error headless
        const double got = Call(pwl_Script_fix_fish_index, m_keeper, {c.old}).real();
        const std::string box = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.object ? Obj(c.object) : -1) << c.old;
        const bool said = box.find("Index not found.") != std::string::npos;
        EXPECT_EQ(said, c.box) << c.old;
    }
}

// Saving, loading and saving again gives the same bytes in the three sections; the worn hat comes back on.
TEST_F(GearTest, SectionsSurviveARestart)
{
    NoHats();
    Set(m_rod, "rod_id", 2);
    SetSlots(2, {0, 4, -1, 7, -1});
    SetEntry2(m_upgrades, "object", 2, 1, Obj("Swooper"));
    SetEntry(m_upgrades, "unlocks", 0, 1);
    SetEntry(m_hats, "unlocked", 9, 1);
    CInstance* fez = Hat("Fez");
    Call(pwl_Script_gear_equip, fez);
    Builtin("instance_destroy", nullptr, {Obj("BreakableRockB")});
    Save();
    const std::string first = ReadFile(kGearSlotFile);
    ASSERT_NE(first.find("[Upgrades]"), std::string::npos);
    EXPECT_NE(first.find("objs21=\"Swooper\""), std::string::npos) << first;
    EXPECT_NE(first.find("[Hatalog]"), std::string::npos);
    EXPECT_NE(first.find("[Breakables]"), std::string::npos);

    Restart();
    Frames(3);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 2, 0), 0);
    EXPECT_EQ(Entry2(m_upgrades, "upg", 2, 3), 7);
    EXPECT_EQ(Entry2(m_upgrades, "object", 2, 1), Obj("Swooper"));
    EXPECT_EQ(Entry(m_upgrades, "unlocks", 0), 1);
    EXPECT_EQ(Entry(m_hats, "unlocked", 9), 1);
    const pwl::Value worn = Get(m_keeper, "gear");
    ASSERT_GT(worn.real(), 0);
    EXPECT_EQ(Real(Instance_Find(worn.int32()), "object_index"), Obj("Fez"));
    EXPECT_EQ(Real(Instance_Find(worn.int32()), "state"), 2);
    EXPECT_EQ(Count("BreakableRockB"), 0);
    Save();
    // A section's lines in sorted order (the load writes the file back, which may order its keys anew).
    const auto section = [](const std::string& text, const char* name)
    {
        const size_t at = text.find(name);
        const size_t end = text.find("\n[", at + 1);
        std::vector<std::string> lines;
        std::istringstream in(at == std::string::npos ? std::string() : text.substr(at, end - at));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::string second = ReadFile(kGearSlotFile);
    for (const char* name : {"[Upgrades]", "[Hatalog]", "[Breakables]"})
        EXPECT_EQ(section(second, name), section(first, name)) << name;
}

// Reading: a numeric "obj" of an older file migrates, a bad name keeps the slot, a slot value that is no upgrade keeps
// the table, a file without the sections keeps the new-game tables, "A" of 0.5 keeps rock A and 0.6 removes it.
TEST_F(GearTest, ReadingOlderAndDamagedFiles)
{
    const struct
    {
        const char* what;
        const char* sections;
        double species, slot, found0;
        int32_t rockA;
    } cases[] = {
        {"numeric obj", "[Upgrades]\nupg20=4.000000\nobj20=2.000000\n[Breakables]\nA=0.500000\n", 2, 4, 1, 1},
        {"bad name", "[Upgrades]\nupg20=5.000000\nobj20=-1\nobjs20=\"NoSuchFish\"\n[Breakables]\nA=0.600000\n", -1, 5,
         1, 0},
        {"not a fish", "[Upgrades]\nupg20=2.500000\nobjs20=\"Keeper\"\n", -1, -1, 1, 1},
        {"no sections", "", -1, -1, 1, 1},
        {"hatalog", "[Hatalog]\nhat3=1.000000\n", -1, -1, 0, 1},
    };
    for (const auto& c : cases)
    {
        Driver().Finish();
        WriteFile(kGearSlotFile,
                  std::string("[Main]\nsaveflag=7.000000\nloadflag=7.000000\nlevel=5.000000\n") + c.sections);
        StartWorld();
        Frames(2);
        Make(Obj("BreakableRockA"), 40000, 9000);
        User(First("SaveManager"), 3);
        Frames(1);
        const double swooper = c.species == 2 ? Obj("Swooper") : -1;
        EXPECT_EQ(Entry2(m_upgrades, "object", 2, 0), swooper) << c.what;
        EXPECT_EQ(Entry2(m_upgrades, "upg", 2, 0), c.slot) << c.what;
        EXPECT_EQ(Entry(m_hats, "unlocked", 0), c.found0) << c.what;
        EXPECT_EQ(Count("BreakableRockA") > 0, c.rockA == 1) << c.what;
    }
}

} // namespace
