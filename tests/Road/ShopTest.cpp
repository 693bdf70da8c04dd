// The shop in the game's own data file: the card dealer and its locks, the rod, lure, boat and tool shops' purchases
// and refusals, the tables' state codes, and what a purchase records (the Keeper's tallies and the store's calls).
#include "Compat/CompatWorld.h"

#include <cmath>

#include "Base/LoadSave.h"
#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "shop/Shop.h"
#include "support/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

namespace
{

std::vector<uint8_t> ShopDataFile(const char* path)
{
    return test_files::ReadBytes(path);
}

class ShopTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        BeforeStart();
        ASSERT_TRUE(Start(ShopDataFile(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
        IO_OnMouseMove(640, 600);
        Frames(1);
        m_keeper = First("Keeper");
        m_rod = First("Rod");
        m_lure = First("Lure");
        ASSERT_TRUE(m_keeper && m_rod && m_lure);
        Set(m_keeper, "dollars", 0);
    }

    virtual void BeforeStart() {}

    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static double Entry(CInstance* i, const char* name, int32_t k)
    {
        return Builtin("array_get", nullptr, {Get(i, name), k}).real();
    }
    static void SetEntry(CInstance* i, const char* name, int32_t k, double v)
    {
        pwl::Value array = Get(i, name);
        Builtin("array_set", nullptr, {array, k, v});
    }
    static void SetCodes(const char* table, const std::vector<double>& codes)
    {
        for (size_t k = 0; k < codes.size(); ++k)
            SetEntry(First(table), "unlocked", static_cast<int32_t>(k), codes[k]);
    }
    static std::vector<double> Codes(const char* table, int32_t n)
    {
        std::vector<double> codes;
        for (int32_t k = 0; k < n; ++k)
            codes.push_back(Entry(First(table), "unlocked", k));
        return codes;
    }
    static void Click(CInstance* i) { Builtin("event_perform", i, {7, 10}); }

    // Opens a menu and lets it deal every card.
    CInstance* Open(const char* menu)
    {
        CInstance* m = Make(Object_Find(menu));
        Frames(20);
        return m;
    }
    // The dealt card that shows an item.
    static CInstance* CardOf(const char* kind, int32_t item)
    {
        for (int32_t n = 0; CInstance* c = First(kind, n); ++n)
            if (Real(c, "item_id") == item) return c;
        return nullptr;
    }
    static std::string Text(const char* message)
    {
        CInstance* m = First(message);
        return m ? Get(m, "text").text() : std::string("(none)");
    }
    void ClearMessages()
    {
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
        Frames(1);
    }

    CInstance *m_keeper = nullptr, *m_rod = nullptr, *m_lure = nullptr;
};

// With the new rod codes the rod menu deals three cards at the rods icon's place, +160 and +320, two, four and six
// steps after opening; each enters 2000 px right of its place and is 500 px right after its first step and draw.
TEST_F(ShopTest, TheDealerDealsOfferedItemsTwoStepsApart)
{
    CInstance* icon = First("icon_Rods");
    ASSERT_NE(icon, nullptr);
    const double ox = Real(icon, "ORIGIN_X"), oy = Real(icon, "ORIGIN_Y");
    CInstance* menu = Make(Object_Find("RodMenu"));
    EXPECT_TRUE(Get(m_rod, "swing_locked"));
    const int32_t expected[] = {0, 1, 1, 2, 2, 3};
    for (int32_t step = 0; step < 6; ++step)
    {
        Frames(1);
        ASSERT_EQ(Count("RodCard"), expected[step]) << "step " << step + 1;
        if (step % 2 == 1)
        {
            CInstance* card = CardOf("RodCard", step / 2);
            ASSERT_NE(card, nullptr);
            EXPECT_DOUBLE_EQ(Real(card, "target_x"), ox + 160 * (step / 2));
            EXPECT_DOUBLE_EQ(Real(card, "y"), oy);
            EXPECT_DOUBLE_EQ(Real(card, "x") - Real(card, "target_x"), 500) << "one step and one draw";
        }
        EXPECT_EQ(static_cast<bool>(Get(menu, "done_spawning")), step == 5);
    }
    Frames(20);
    EXPECT_EQ(Count("RodCard"), 3);
    EXPECT_DOUBLE_EQ(Real(CardOf("RodCard", 2), "x"), ox + 320) << "placed";
    Builtin("instance_destroy", menu);
    EXPECT_EQ(Count("Card"), 0);

    // Item 0 is dealt whatever its code; the rest only from code 0 up.
    SetCodes("RodData", {-1, 0, -1, 0, -1, -1});
    Open("RodMenu");
    EXPECT_EQ(Count("RodCard"), 3);
    for (int32_t item : {0, 1, 3})
        EXPECT_NE(CardOf("RodCard", item), nullptr) << item;
}

// Every way of closing a menu destroys every card and lifts the rod's and the boat's locks.
TEST_F(ShopTest, EveryClosePathLiftsBothLocks)
{
    CInstance* boat = Make(Object_Find("Boat1"));
    Set(boat, "fish_count", 0);
    CInstance* cancel = First("icon_Cancel");
    ASSERT_NE(cancel, nullptr);
    const char* paths[] = {"Backspace", "Back", "card", "destroy", "upgrade slots"};
    for (const char* path : paths)
    {
        const std::string how = path;
        CInstance* menu = Open(how == "upgrade slots" ? "UpgradeSlotMenu" : "RodMenu");
        EXPECT_TRUE(Get(m_rod, "swing_locked")) << how;
        EXPECT_TRUE(Get(boat, "moveLocked")) << how;
        if (how == "Backspace" || how == "upgrade slots")
        {
            IO_OnKeyDown(8, false);
            Frames(1);
            IO_OnKeyUp(8);
        }
        else if (how == "Back")
            Click(cancel);
        else if (how == "card")
            Click(CardOf("RodCard", 1)); // too little money: "Not enough money!" and the shop closes
        else
            Builtin("instance_destroy", menu);
        Frames(1);
        EXPECT_EQ(Count("Handler"), 0) << how;
        EXPECT_EQ(Count("Card"), 0) << how;
        EXPECT_FALSE(Get(m_rod, "swing_locked")) << how;
        EXPECT_FALSE(Get(boat, "moveLocked")) << how;
    }
}

// A purchase takes exactly the price, equips the rod, offers the next two rods not yet on sale and closes the shop;
// too little money changes nothing.
TEST_F(ShopTest, RodPurchasesOfferTheNextRods)
{
    const struct
    {
        int32_t rod;
        std::vector<double> before, after;
        double money, left;
    } cases[] = {
        {1, {1, 0, 0, -1, -1, -1}, {1, 1, 0, 0, -1, -1}, 750, 0},
        {2, {1, 0, 0, -1, -1, -1}, {1, 0, 1, 0, 0, -1}, 10000, 0},
        {5, {1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1}, 320000.000001, 0.000001},
        {1, {1, 0, 0, -1, -1, -1}, {1, 0, 0, -1, -1, -1}, 749, 749},
        {1, {1, 0, 0, -1, -1, -1}, {1, 1, 0, 0, -1, -1}, 749.999995, -0.000005},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rod " << c.rod << " with " << c.money);
        SetCodes("RodData", c.before);
        Set(m_rod, "rod_id", 0);
        const double spent = Entry(m_keeper, "counter", 4);
        Open("RodMenu");
        // After the menu's frames: the Keeper makes the money whole in every step.
        Set(m_keeper, "dollars", c.money);
        Click(CardOf("RodCard", c.rod));
        Frames(1);
        EXPECT_EQ(Codes("RodData", 6), c.after);
        EXPECT_EQ(Entry(First("RodData"), "unlocked", 6), -2);
        // The next step makes what is left whole.
        EXPECT_NEAR(Real(m_keeper, "dollars"), std::floor(c.left), 1e-9);
        const bool bought = c.after[c.rod] == 1;
        EXPECT_EQ(Real(m_rod, "rod_id"), bought ? c.rod : 0);
        EXPECT_EQ(Entry(m_keeper, "counter", 4) - spent, bought ? c.money - c.left : 0);
        EXPECT_EQ(Count("Message_MoreMoney"), bought ? 0 : 1);
        EXPECT_EQ(Count("RodMenu"), 0);
        ClearMessages();
    }
}

// An owned rod is equipped and the shop stays; the equipped rod's card opens the upgrade slots without a charge.
TEST_F(ShopTest, OwnedRodsEquipAndTheEquippedRodOpensItsSlots)
{
    SetCodes("RodData", {1, 1, 0, -1, -1, -1});
    Set(m_rod, "rod_id", 0);
    Set(m_keeper, "dollars", 100000);
    Open("RodMenu");
    Click(CardOf("RodCard", 1));
    Frames(1);
    EXPECT_EQ(Real(m_rod, "rod_id"), 1);
    EXPECT_DOUBLE_EQ(Real(m_rod, "CAST_SPEED"), 10) << "the rod took the Good Rod's statistics";
    EXPECT_EQ(Count("RodMenu"), 1);
    Click(CardOf("RodCard", 1));
    Frames(1);
    EXPECT_EQ(Count("RodMenu"), 0);
    EXPECT_EQ(Count("UpgradeSlotMenu"), 1);
    EXPECT_TRUE(Get(m_rod, "swing_locked")) << "the slot menu is a menu too";
    EXPECT_EQ(Real(m_keeper, "dollars"), 100000);
}

// What a rod, tool or attachment purchase records: the best rod stays the highest, the list price goes to the
// money-spent tally, an attachment counts once.
TEST_F(ShopTest, PurchasesRecordTheirTallies)
{
    Set(m_keeper, "bestRod", 3);
    SetCodes("RodData", {1, 0, 0, -1, -1, -1});
    Set(m_keeper, "dollars", 10000);
    Open("RodMenu");
    Click(CardOf("RodCard", 2));
    Frames(1);
    EXPECT_EQ(Real(m_keeper, "bestRod"), 3);
    EXPECT_EQ(Entry(m_keeper, "counter", 4), 10000);

    SetCodes("ToolData", {0, 0, 0});
    SetEntry(m_keeper, "counter", 5, 30);
    Set(m_keeper, "dollars", 1200000);
    Open("ToolMenu");
    Click(CardOf("ToolCard", 2));
    Frames(1);
    EXPECT_EQ(Entry(m_keeper, "counter", 4), 10000 + 1200000);

    Set(First("icon_Lures"), "unlocked", true);
    Set(m_keeper, "dollars", 400);
    const double bought = Entry(m_keeper, "counter", 1);
    Open("LureMenu");
    Click(CardOf("LureCard", 0));
    Frames(1);
    EXPECT_EQ(Entry(m_keeper, "counter", 1), bought + 1);
}

// buy_lure's outcomes: what is attached, what is charged, what is said and whether the lure shop closes.
TEST_F(ShopTest, LurePurchaseOutcomes)
{
    const struct
    {
        const char* what;
        int32_t row;
        double money;
        int32_t lureState, fishSize;
        const char* inUse; // an attachment already on the lure
        double stacks;
        bool bombStack;
        double left;
        const char* message;
        bool attached, closes;
    } cases[] = {
        {"lure cast", 0, 1000, 2, 0, nullptr, 0, false, 1000, nullptr, false, false},
        {"rocket in use", 0, 1000, 0, 0, "Rocket", 0, false, 1000, nullptr, false, true},
        {"money short", 0, 399, 0, 0, nullptr, 0, false, 399, "Message_MoreMoney", false, true},
        {"exact price", 0, 400, 0, 0, nullptr, 0, false, 0, nullptr, true, true},
        {"mega with huge hook", 4, 60000, 0, 0, "BigHook", 0, false, 60000, nullptr, false, true},
        {"bomb, size 2 fish", 1, 200, 0, 2, nullptr, 0, false, 0, nullptr, true, true},
        {"bomb, size 3 fish", 1, 200, 0, 3, nullptr, 0, false, 200, "Message_SellBigfish", false, true},
        {"second bomb, no stacking", 1, 1000, 0, 0, "Bomb", 1, false, 1000, nullptr, false, true},
        {"second bomb, stacking", 1, 1000, 0, 0, "Bomb", 1, true, 800, nullptr, true, true},
        {"sixth bomb", 1, 1000, 0, 0, "Bomb", 5, true, 1000, nullptr, false, true},
    };
    Set(First("icon_Lures"), "unlocked", true);
    SetCodes("LureData", {1, 1, -1, 1, 1, -1});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const char* gone : {"Rocket", "Bomb", "BigHook", "BigHook2", "Handler"})
            Builtin("instance_destroy", nullptr, {Object_Find(gone)});
        ClearMessages();
        const char* attachment = c.row == 0 ? "Rocket" : c.row == 1 ? "Bomb" : "BigHook2";
        if (c.inUse)
        {
            CInstance* in = Make(Object_Find(c.inUse));
            Set(in, "stacks", c.stacks);
        }
        // A bomb bought while one is on the line adds a stack to it: bombs count by their stacks.
        auto held = [&]
        {
            if (std::string(attachment) != "Bomb") return double(Count(attachment));
            CInstance* bomb = First("Bomb");
            return bomb ? Real(bomb, "stacks") : 0.0;
        };
        const double before = held();
        SetEntry(m_rod, "upgrades", 18, c.bombStack);
        Set(m_keeper, "dollars", c.money);
        Set(m_lure, "hookedFishSize", c.fishSize);
        Set(m_lure, "fish_on_hook", -1);
        Open("LureMenu");
        Set(m_lure, "state", c.lureState);
        Click(CardOf("LureCard", c.row));
        Set(m_lure, "state", 0);
        EXPECT_EQ(Real(m_keeper, "dollars"), c.left);
        EXPECT_EQ(held() - before, c.attached ? 1 : 0);
        EXPECT_LE(Count("Bomb"), 1);
        EXPECT_EQ(Count("LureMenu"), c.closes ? 0 : 1);
        EXPECT_EQ(Count("Message_MoreMoney") + Count("Message_SellBigfish"), c.message ? 1 : 0);
        if (c.message)
        {
            EXPECT_EQ(Count(c.message), 1);
        }
        if (c.fishSize == 2)
        {
            EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0) << "the small fish became bait";
        }
    }

    // The hat's price factor: the card's price and the charge are the list price times the factor.
    Builtin("instance_destroy", nullptr, {Object_Find("Rocket")});
    SetEntry(m_keeper, "gear_lure_scalar", 0, 0.5);
    Set(m_keeper, "dollars", 200);
    Open("LureMenu");
    CInstance* card = CardOf("LureCard", 0);
    Click(card);
    EXPECT_EQ(Real(m_keeper, "dollars"), 0);
    EXPECT_EQ(Real(card, "cost"), 200);
}

// The Trawler is offered from level 27 and only with a boat.
TEST_F(ShopTest, TheTrawlerNeedsLevel27AndABoat)
{
    const struct
    {
        int32_t level;
        bool boat;
        double code;
    } cases[] = {{26, true, -1}, {27, true, 1}, {40, false, -1}, {27, false, -1}};
    for (const auto& c : cases)
    {
        Builtin("instance_destroy", nullptr, {Object_Find("Boat")});
        if (c.boat) Make(Object_Find("Boat1"));
        Set(m_keeper, "level", c.level);
        Frames(1);
        EXPECT_EQ(Entry(First("LureData"), "unlocked", 5), c.code) << c.level << (c.boat ? " with" : " without");
    }
}

// Boats: the new game's codes, purchases offering the next two (never the Tech Boat), free switching, refusals while
// fish are aboard, "No Boat" taking the boat and the Trawler away, and the catalogue catches revealing the Tech Boat.
TEST_F(ShopTest, BoatShopBuysSwitchesAndRefuses)
{
    EXPECT_EQ(Codes("BoatData", 8), (std::vector<double>{1, 0, 0, -1, -1, -1, -1, -1}));
    Open("BoatMenu");
    EXPECT_EQ(Count("BoatCard"), 3);
    EXPECT_DOUBLE_EQ(Real(CardOf("BoatCard", 2), "y"), Real(CardOf("BoatCard", 0), "y")) << "four to a row";

    // Buy the Basic Boat with exactly its price: created at once, the next two offered.
    Set(m_keeper, "dollars", 35000);
    Click(CardOf("BoatCard", 1));
    EXPECT_EQ(Real(m_keeper, "dollars"), 0);
    EXPECT_EQ(Count("Boat1"), 1);
    EXPECT_EQ(Count("BoatMenu"), 0);
    EXPECT_EQ(Count("Message_HowToMove"), 1);
    EXPECT_EQ(Real(m_keeper, "bestBoat"), 1);
    EXPECT_EQ(Codes("BoatData", 4), (std::vector<double>{1, 1, 0, 0}));
    Set(First("Boat1"), "fish_count", 1);

    // Fish aboard: nothing bought or switched.
    Set(m_keeper, "dollars", 200000);
    Open("BoatMenu");
    Click(CardOf("BoatCard", 2));
    EXPECT_EQ(Count("Message_BoatHasFish"), 1);
    EXPECT_EQ(Real(m_keeper, "dollars"), 200000);
    EXPECT_EQ(Count("Boat1"), 1);
    Set(First("Boat1"), "fish_count", 0);

    // Switching owned boats is free; the Luxury Boat offers the Collier but never the Tech Boat.
    SetCodes("BoatData", {1, 1, 1, 1, 1, 0, -1, -1});
    Open("BoatMenu");
    Click(CardOf("BoatCard", 3));
    EXPECT_EQ(Count("Boat1"), 0);
    EXPECT_EQ(Count("Boat3"), 1);
    EXPECT_EQ(Real(m_keeper, "dollars"), 200000);
    // The card of the boat in use is tinted, and only that one.
    Open("BoatMenu");
    for (int32_t item = 0; item < 6; ++item)
        EXPECT_EQ(Real(CardOf("BoatCard", item), "image_blend") != 16777215, item == 3) << "boat " << item;
    Builtin("instance_destroy", nullptr, {Object_Find("BoatMenu")});
    Frames(1);
    Set(First("Boat3"), "fish_count", 0);
    Set(m_keeper, "dollars", 720000);
    Open("BoatMenu");
    Click(CardOf("BoatCard", 5));
    EXPECT_EQ(Codes("BoatData", 8), (std::vector<double>{1, 1, 1, 1, 1, 1, 0, -1}));
    EXPECT_EQ(Count("Boat5"), 1);

    // "No Boat": the boat goes, and with it the Trawler's card from the next step.
    Set(First("Boat5"), "fish_count", 0);
    Set(m_keeper, "level", 30);
    Frames(1);
    EXPECT_EQ(Entry(First("LureData"), "unlocked", 5), 1);
    Open("BoatMenu");
    Click(CardOf("BoatCard", 0));
    Frames(1);
    EXPECT_EQ(Count("Boat"), 0);
    EXPECT_EQ(Entry(First("LureData"), "unlocked", 5), -1);

    // The two catalogue catches reveal the Tech Boat, once.
    ClearMessages();
    CInstance* catalog = First("CatalogData");
    pwl::Value counts = Get(catalog, "count");
    Builtin("array_set", nullptr, {Builtin("array_get", nullptr, {counts, 3}), 9, 1});
    Frames(2);
    EXPECT_EQ(Entry(First("BoatData"), "unlocked", 7), -1) << "one catch is not enough";
    Builtin("array_set", nullptr, {Builtin("array_get", nullptr, {counts, 0}), 41, 1});
    Frames(2);
    EXPECT_EQ(Entry(First("BoatData"), "unlocked", 7), 0);
    EXPECT_EQ(Count("Message_TechBoat"), 1);
}

// Tools: quests before money, money equal to the price is enough, a purchase switches the tool on, an owned tool's
// card switches it off and on, and every click closes the shop.
TEST_F(ShopTest, ToolShopBuysAndSwitches)
{
    Open("ToolMenu");
    EXPECT_EQ(Count("ToolCard"), 2);
    CInstance* minimap = First("Minimap");
    ASSERT_NE(minimap, nullptr);
    const struct
    {
        double quests, money;
        const char* message;
        const char* text;
        double left;
        bool active;
    } clicks[] = {
        {9, 1000000, "Message_MoreQuests", "Complete more quests!", 1000000, false},
        {10, 4999, "Message_MoreMoney", "Not enough money!", 4999, false},
        {10, 5000, "Message_Minimap", "Minimap enabled!", 0, true},
        {10, 0, "Message_Minimap", "Minimap disabled!", 0, false},
        {10, 0, "Message_Minimap", "Minimap enabled!", 0, true},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.text);
        ClearMessages();
        SetEntry(m_keeper, "counter", 5, c.quests);
        Set(m_keeper, "dollars", c.money);
        Open("ToolMenu");
        Click(CardOf("ToolCard", 0));
        EXPECT_EQ(Count("ToolMenu"), 0);
        EXPECT_EQ(Text(c.message), c.text);
        EXPECT_EQ(Real(m_keeper, "dollars"), c.left);
        EXPECT_EQ(static_cast<bool>(Get(minimap, "active")), c.active);
    }
    EXPECT_EQ(Entry(First("ToolData"), "unlocked", 0), 1);

    // The deep sonar is offered from level 35, announced once.
    ClearMessages();
    Set(m_keeper, "level", 34);
    Frames(2);
    EXPECT_EQ(Entry(First("ToolData"), "unlocked", 2), -1);
    Set(m_keeper, "level", 35);
    Frames(2);
    EXPECT_EQ(Entry(First("ToolData"), "unlocked", 2), 0);
    EXPECT_EQ(Text("Message_DeepSonar"), "Deep Sonar Unlocked");
    Frames(2);
    EXPECT_EQ(Count("Message_DeepSonar"), 1);
    Open("ToolMenu");
    EXPECT_EQ(Count("ToolCard"), 3);
}

// The shop with the store stand-in beside the game (the program directory is the build's folder of both), every call
// it gets written to a log in the test's folder.
class ShopStoreTest : public ShopTest
{
  protected:
    void BeforeStart() override
    {
        m_log = m_folder + "/store-calls.log";
        setenv("PW_STORE_CALL_LOG", m_log.c_str(), 1);
        LoadSave_SetProgramDirectory(std::filesystem::path(PW_DATA_WIN).parent_path().string());
    }
    void TearDown() override
    {
        unsetenv("PW_STORE_CALL_LOG");
        ShopTest::TearDown();
    }
    std::string Log() const { return test_files::ReadText(m_log); }
    std::string m_log;
};

// What each purchase tells the store: the achievement of its row (tools counting from 1) and, for an attachment, its
// statistic; a rod below the best one bought still sets its own.
TEST_F(ShopStoreTest, PurchasesSetTheirAchievementsAndStatistics)
{
    Set(m_keeper, "bestRod", 3);
    Set(m_keeper, "dollars", 10000);
    Open("RodMenu");
    Click(CardOf("RodCard", 2));
    Frames(1);
    EXPECT_EQ(Real(m_keeper, "bestRod"), 3);

    Set(m_keeper, "dollars", 35000);
    Open("BoatMenu");
    Click(CardOf("BoatCard", 1));
    Frames(1);

    Set(First("icon_Lures"), "unlocked", true);
    Set(m_keeper, "dollars", 400);
    Open("LureMenu");
    Click(CardOf("LureCard", 0));
    Frames(1);

    SetCodes("ToolData", {0, 0, 0});
    SetEntry(m_keeper, "counter", 5, 30);
    Set(m_keeper, "dollars", 1200000);
    Open("ToolMenu");
    Click(CardOf("ToolCard", 2));
    Frames(1);

    Call(pwl_Script_upgrade_was_purchased, m_keeper, {4});
    const std::string log = Log();
    for (const char* call :
         {"steam_set_achievement(\"rod_2\")", "steam_set_achievement(\"boat_1\")", "steam_set_achievement(\"lure_0\")",
          "steam_set_stat_int(\"lp_1\", 1", "steam_set_achievement(\"tool_3\")", "steam_set_achievement(\"upg_4\")"})
        EXPECT_NE(log.find(call), std::string::npos) << call << " in the call log:\n" << log;
    EXPECT_EQ(log.find("\"tool_2\""), std::string::npos) << "the deep sonar is tool 3";
    EXPECT_EQ(log.find("\"rod_3\""), std::string::npos) << "only the rod bought";
}

} // namespace
