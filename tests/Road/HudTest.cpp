// The HUD on a small world with the game's object table and the HUD's own handlers: the wallet's rolling amount, the
// icons' slide, the click protocol, the sell requests and the pop-up message queue, each through the real frames.
#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"

#include <vector>

using namespace compat_test;

namespace
{

class HudTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Buttons",        "Icons",
                              "IconsTop",       "IconsBottom",
                              "IconsRight",     "icon_Sell",
                              "Wallet",         "Message",
                              "MessageTwoSize", "Colors",
                              "icon_Rods",      "icon_Tools",
                              "icon_HatsNew",   "Message_HatalogUnlock",
                              "Handler",        "CardHandler",
                              "RodMenu",        "ToolMenu",
                              "Card",           "RodCard",
                              "ToolCard",       "RodData",
                              "ToolData"});
        // Only view 1 is drawn: the HUD draws nothing there (the fixture has no sprites to draw).
        m_world.Room().viewsEnabled = true;
        m_world.Room().views.resize(2);
        m_world.Room().views[1].visible = true;
        ASSERT_TRUE(Start(m_world));
        Make(Obj("Colors"));
        // The tables the shop menus deal from.
        Make(Obj("RodData"));
        Make(Obj("ToolData"));
        m_camera = Make(Obj("Camera"));
        Set(m_camera, "atOrigin", true);
        m_keeper = Make(Obj("Keeper"));
        const struct
        {
            const char* name;
            double v;
        } keeper[] = {{"dollars", 0},     {"dollarsLifetime", 0}, {"hide_ui", 0}, {"atOrigin", 1},
                      {"nFishToSell", 0}, {"noFishInNet", 1},     {"gear", -1},   {"fishCaught", 0}};
        for (const auto& field : keeper)
            Set(m_keeper, field.name, field.v);
        m_rod = Make(Obj("Rod"));
        Set(m_rod, "state", 0);
        m_lure = Make(Obj("Lure"));
        Set(m_lure, "hookedFishSize", 0);
        Set(m_lure, "fish", -1);
        Make(Obj("Analytics"));
        // No Cliff: the sale writes its tallies through the object, which does nothing without an instance.
        m_wallet = Make(Obj("Wallet"));
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static double Num(CInstance* i, const char* name) { return Get(i, name).real(); }
    // Runs one of the instance's events at once, as the engine's dispatch would.
    static void Perform(CInstance* i, int32_t type, int32_t subtype) { Builtin("event_perform", i, {type, subtype}); }
    static constexpr int32_t kDraw = 8;

    World m_world;
    CInstance *m_camera = nullptr, *m_keeper = nullptr, *m_rod = nullptr, *m_lure = nullptr, *m_wallet = nullptr;
};

// The shown amount moves by a tenth of the gap and at least a dollar; a fall may pass the balance by one.
TEST_F(HudTest, TheWalletRollsTowardsTheBalance)
{
    const struct
    {
        double from, to;
        std::vector<double> shown;
    } cases[] = {
        {0, 100, {11, 20, 29, 37, 44, 50, 56, 61, 65, 69, 73, 76, 79,  82,
                  84, 86, 88, 90, 92, 93, 94, 95, 96, 97, 98, 99, 100, 100}},
        {100, 0, {89, 79, 70, 62, 54, 47, 41, 35, 30, 26, 22, 18, 15, 12, 9, 7, 5, 3, 1, -1, 0, 0}},
        {50, 40, {48, 46, 44, 42, 40, 40}},
        {8, 7, {6, 7, 7}},
    };
    for (const auto& c : cases)
    {
        CInstance* wallet = Make(Obj("Wallet"));
        EXPECT_FALSE(Get(wallet, "unlocked"));
        EXPECT_EQ(Num(wallet, "image_yscale"), 0.5);
        Set(wallet, "dollars", c.from);
        Set(m_keeper, "dollars", c.to);
        std::vector<double> shown;
        for (size_t i = 0; i < c.shown.size(); ++i)
        {
            Frames(1);
            shown.push_back(Num(wallet, "dollars"));
        }
        EXPECT_EQ(shown, c.shown) << c.from << " to " << c.to;
        Builtin("instance_destroy", wallet);
        Frames(1);
    }
}

// While the UI is hidden the wallet draws nothing, and its amount still rolls.
TEST_F(HudTest, AHiddenUIStopsTheWalletsDrawingNotItsRolling)
{
    CInstance* wallet = m_wallet;
    Set(m_keeper, "hide_ui", 1);
    Set(m_keeper, "dollars", 1000);
    Set(wallet, "dollars_string", "unchanged");
    Perform(wallet, kDraw, 0);
    EXPECT_STREQ(Get(wallet, "dollars_string").text(), "unchanged");
    EXPECT_EQ(Num(wallet, "xoffset"), 100);
    Frames(1);
    EXPECT_EQ(Num(wallet, "dollars"), 101);
}

// Hidden icons close 40 % of the way to the hidden place each end step, shown ones 60 % of the way to their place; a
// boat faster than 2 pixels a step hides them, 2 does not; the rod in use moves them out but leaves `hidden` alone.
TEST_F(HudTest, IconsSlideBetweenTheirPlaceAndTheirHiddenPlace)
{
    CInstance* top = Make(Obj("IconsTop"), 0, 100);
    EXPECT_FALSE(Get(top, "visible"));
    Frames(1);
    EXPECT_NEAR(Num(top, "y"), 40, 1e-4) << "locked, so hidden: towards 100 - 150";
    Frames(1);
    EXPECT_NEAR(Num(top, "y"), 4, 1e-4);
    EXPECT_FALSE(Get(top, "visible"));

    Set(top, "unlocked", true);
    Set(top, "y", 0);
    Frames(1);
    EXPECT_NEAR(Num(top, "y"), 60, 1e-4);
    EXPECT_TRUE(Get(top, "visible"));
    Frames(1);
    EXPECT_NEAR(Num(top, "y"), 84, 1e-4);

    const struct
    {
        double hspeed;
        bool hidden;
    } boats[] = {{2, false}, {-2, false}, {2.5, true}, {-3, true}};
    for (const auto& b : boats)
    {
        Set(m_keeper, "hspeed", b.hspeed);
        Frames(1);
        EXPECT_EQ(static_cast<bool>(Get(top, "hidden")), b.hidden) << "hspeed " << b.hspeed;
    }
    Set(m_keeper, "hspeed", 0);
    Set(m_rod, "state", 1);
    Set(top, "y", 100);
    Frames(1);
    EXPECT_FALSE(Get(top, "hidden"));
    EXPECT_NEAR(Num(top, "y"), 40, 1e-4) << "the rod in use slides it out";
    Set(m_rod, "state", 0);

    CInstance* right = Make(Obj("IconsRight"), 300, 100);
    EXPECT_EQ(Num(right, "x"), 4000) << "starts at the room's right edge";
    EXPECT_EQ(Num(right, "ORIGIN_X"), 300);
}

// A click needs a visible press and a release with no leave between; the sell icon's click sells the catch.
TEST_F(HudTest, AClickIsAPressAndAReleaseOnTheSameButton)
{
    enum : int32_t
    {
        kMouse = 6,
        kPress = 4,
        kRelease = 7,
        kLeave = 11
    };
    const struct
    {
        bool visible;
        std::vector<int32_t> events;
        bool sold;
    } cases[] = {
        {true, {kPress, kRelease}, true},
        {true, {kPress, kLeave, kRelease}, false},
        {false, {kPress, kRelease}, false},
        {true, {kRelease}, false},
    };
    for (const auto& c : cases)
    {
        CInstance* sell = Make(Obj("icon_Sell"), 500, 500);
        EXPECT_STREQ(Get(sell, "label").text(), "Sell");
        EXPECT_EQ(Num(sell, "gp_button"), 0);
        EXPECT_EQ(Get(sell, "gp_enum")[4].real(), 32774) << "index 4 is the right shoulder button";
        Set(sell, "visible", c.visible);
        Set(m_keeper, "nFishToSell", 1);
        Set(m_keeper, "fishCaught", 1);
        for (int32_t e : c.events)
            Perform(sell, kMouse, e);
        EXPECT_EQ(Num(m_keeper, "nFishToSell") == 0, c.sold) << "case " << &c - cases;
        EXPECT_FALSE(Get(sell, "clicked"));
        Builtin("instance_destroy", sell);
    }
}

// Key S asks to sell: only the shore (or a sell hut), something to sell, the rod at rest and no swimming cat decide.
TEST_F(HudTest, KeySSellsOnlyWhenTheRequestPasses)
{
    CInstance* sell = Make(Obj("icon_Sell"), 500, 500);
    CInstance* hut = Make(Obj("SellHut"));
    const struct
    {
        bool atOrigin;
        double onBoat, onHook, rod;
        bool hut, cat, sold;
    } cases[] = {
        {true, 1, 0, 0, false, false, true},   {true, 0, 2, 0, false, false, true},
        {true, 0, 0, 0, false, false, false},  {true, 1, 0, 1, false, false, false},
        {false, 1, 0, 0, false, false, false}, {false, 1, 0, 0, true, false, true},
        {true, 1, 0, 0, false, true, false},
    };
    for (const auto& c : cases)
    {
        Set(m_keeper, "atOrigin", c.atOrigin);
        Set(m_keeper, "nFishToSell", c.onBoat);
        Set(m_keeper, "noFishInNet", false);
        Set(m_lure, "hookedFishSize", c.onHook);
        Set(m_rod, "state", c.rod);
        Set(hut, "canSell", c.hut);
        CInstance* cat = c.cat ? Make(Obj("CatSwim")) : nullptr;
        Set(m_keeper, "fishCaught", 7);
        Perform(sell, 9, 83);
        EXPECT_EQ(Num(m_keeper, "fishCaught") == 0, c.sold) << "case " << &c - cases;
        EXPECT_EQ(static_cast<bool>(Get(m_keeper, "noFishInNet")), !c.cat) << "no net: nothing in the net";
        if (cat) Builtin("instance_destroy", cat);
        Frames(1);
    }
}

// A shop icon opens its menu at its shown place and clears its highlight; only the rods icon opens one while another
// menu is open.
TEST_F(HudTest, ShopIconsOpenTheirMenus)
{
    const struct
    {
        const char* icon;
        const char* menu;
        int32_t menusAfterTwoClicks;
    } cases[] = {{"icon_Rods", "RodMenu", 2}, {"icon_Tools", "ToolMenu", 1}};
    for (const auto& c : cases)
    {
        CInstance* icon = Make(Obj(c.icon), 300, 200);
        EXPECT_FALSE(Get(icon, "unlocked")) << c.icon;
        for (int32_t click = 0; click < 2; ++click)
        {
            Set(icon, "image_blend", 255);
            Perform(icon, 7, 10);
            EXPECT_EQ(Num(icon, "image_blend"), 16777215) << c.icon;
        }
        EXPECT_EQ(Builtin("instance_number", icon, {Obj(c.menu)}).real(), c.menusAfterTwoClicks) << c.icon;
        CInstance* menu = Instance_FindNth(nullptr, nullptr, Obj(c.menu), 0);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Num(menu, "x"), 300) << "at the icon's shown place";
        for (const char* gone : {c.icon, "Handler"})
            while (CInstance* i = Instance_FindNth(nullptr, nullptr, Obj(gone), 0))
            {
                Builtin("instance_destroy", i);
                Frames(1);
            }
    }
}

// The first worn hat unlocks the hat catalogue's icon, tints it and says so once.
TEST_F(HudTest, AWornHatUnlocksTheHatCatalogue)
{
    CInstance* icon = Make(Obj("icon_HatsNew"), 300, 200);
    CInstance* hat = Make(Obj("Tophat"));
    Set(hat, "state", 0);
    Frames(1);
    EXPECT_FALSE(Get(icon, "unlocked")) << "a hat lying about does not count";
    Set(hat, "state", 2);
    Frames(2);
    EXPECT_TRUE(Get(icon, "unlocked"));
    EXPECT_EQ(Num(icon, "image_blend"), 255 + 256 * 128 + 65536 * 128);
    EXPECT_EQ(Builtin("instance_number", icon, {Obj("Message_HatalogUnlock")}).real(), 1);
    CInstance* message = Instance_FindNth(nullptr, nullptr, Obj("Message_HatalogUnlock"), 0);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(Get(message, "text").text(), "Hatalog unlocked!");
}

// Messages queue by id: the oldest glides in (arriving in its 15th shown step), rests DISPLAY_DURATION thirtieths
// of a second, leaves to the right; the next then follows; an empty text cancels a message unseen.
TEST_F(HudTest, MessagesShowOneAtATimeInCreationOrder)
{
    Set(m_camera, "x", 5000);
    CInstance* first = Make(Obj("Message"));
    CInstance* second = Make(Obj("Message"));
    CInstance* cancelled = Make(Obj("MessageTwoSize"));
    Set(cancelled, "text2", "only the second line");
    const int32_t firstId = Get(first, "id").int32(), secondId = Get(second, "id").int32(),
                  cancelledId = Get(cancelled, "id").int32();
    EXPECT_EQ(Num(first, "x"), 3000);
    EXPECT_STREQ(Get(first, "text").text(), "Default message.");
    Set(first, "DISPLAY_DURATION", 30);

    int32_t steps = 0;
    while (Get(first, "headingIn") && steps < 100)
    {
        Frames(1);
        ++steps;
        EXPECT_FALSE(Get(second, "visible"));
        EXPECT_EQ(Num(second, "x"), 3000) << "a waiting message does not move";
    }
    EXPECT_EQ(steps, 15);
    EXPECT_FALSE(Alive(cancelledId)) << "an empty text is destroyed at the end of its first step";
    EXPECT_NEAR(Num(first, "x"), 5000 - 9.5, 0.1);
    int32_t resting = 0;
    while (!Get(first, "headingOut") && resting < 200)
    {
        Frames(1);
        ++resting;
    }
    EXPECT_GE(resting, 60) << "30 thirtieths of a second at 60 steps a second";
    EXPECT_LE(resting, 63);

    while (Alive(firstId) && steps < 400)
    {
        Frames(1);
        ++steps;
    }
    EXPECT_FALSE(Alive(firstId));
    Frames(1);
    EXPECT_TRUE(Get(second, "visible"));
    EXPECT_TRUE(Get(second, "headingIn"));
    EXPECT_TRUE(Alive(secondId));
}

} // namespace
