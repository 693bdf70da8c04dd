// The sonar and the minimap on a small world with the game's object table: view 3's camera as the panel moves it,
// when the panel shows, the fish's sonar images, the lure's trail, and view 1 following the lure.
#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "compat/Compat.h"

#include <vector>

using namespace compat_test;

namespace
{

class SonarTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"SonarPanel", "SonarPanelAdvanced", "Minimap"});
        gamedata::RoomDesc& room = m_world.Room();
        room.width = 66000;
        room.height = 16000;
        // Views off: the fixture has no sprites to draw, and the views' settings still hold and change.
        room.viewsEnabled = false;
        room.views.resize(4);
        room.views[1].wview = 1600;
        room.views[1].hview = 400;
        room.views[3].xview = 3000;
        room.views[3].wview = room.views[3].hview = 8000;
        room.views[3].yport = 464;
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Obj("Keeper"), 2000, 1250);
        Set(m_keeper, "ORIGIN_X", 2000);
        Set(m_keeper, "hide_ui", false);
        m_lure = Make(Obj("Lure"), 2000, 1100);
        Set(m_lure, "state", 0);
        Set(m_lure, "deep", false);
        Set(m_lure, "fish", -4);
        m_panel = Make(Obj("SonarPanel"));
        m_deep = First("SonarPanelAdvanced");
        Set(m_panel, "active", true);
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static double Num(CInstance* i, const char* name) { return Get(i, name).real(); }
    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Obj(object), 0); }
    double View(int32_t selector, int32_t view = 3)
    {
        return Call(pwl_Script___view_get, m_panel, {selector, view}).real();
    }
    void Lure(double x, double y, int32_t state)
    {
        Set(m_lure, "x", x);
        Set(m_lure, "y", y);
        Set(m_lure, "state", state);
        Set(m_lure, "deep", y > 4500);
    }

    World m_world;
    CInstance *m_keeper = nullptr, *m_lure = nullptr, *m_panel = nullptr, *m_deep = nullptr;
};

// The camera follows the player, keeps a cast lure 800 units from the left, never shows the world left of 900.
TEST_F(SonarTest, TheCameraKeepsTheLureInSight)
{
    ASSERT_NE(m_deep, nullptr) << "the panel brings its deep sonar switch";
    EXPECT_EQ(Num(m_panel, "BASE_X"), 3000);
    EXPECT_EQ(Num(m_panel, "ANCHOR_Y"), 464);
    const struct
    {
        double lureX, keeperX;
        int32_t state;
        double camera;
    } cases[] = {
        {2000, 2000, 1, 1200}, {2000, 2000, 0, 1820}, {2000, 2000, 2, 1200},
        {9000, 2000, 2, 5580}, {500, 2000, 0, 900},   {4000, 3000, 0, 3820},
    };
    for (const auto& c : cases)
    {
        Lure(c.lureX, 1400, c.state);
        Set(m_keeper, "x", c.keeperX);
        Frames(1);
        EXPECT_EQ(View(game::view_selector::x), c.camera) << "lure " << c.lureX << " state " << c.state;
        EXPECT_EQ(View(game::view_selector::y), 1255);
        EXPECT_EQ(View(game::view_selector::width), 3700);
        EXPECT_EQ(Num(m_panel, "sonar_left"), c.camera - 500);
        EXPECT_EQ(Num(m_panel, "sonar_bot"), 1255 - 500 + 3700 + 1000);
    }
}

// Shown while the lure is out or the button held, never with the HUD hidden but for a huge fish on the line; a deep
// lure without the deep sonar hides it below 4955; with it, the cave camera follows the lure down in jumps.
TEST_F(SonarTest, WhenThePanelShowsAndTheCaveCamera)
{
    const struct
    {
        int32_t state;
        bool override, hideUi;
        double hookedSize;
        bool shown;
    } shows[] = {
        {0, false, false, 0, false}, {0, true, false, 0, true},  {1, false, false, 0, true}, {2, false, true, 0, false},
        {2, false, true, 4, true},   {2, false, true, 3, false}, {0, true, true, 0, false},
    };
    CInstance* hooked = Make(Obj("Fish"));
    Set(hooked, "size", 1);
    for (const auto& s : shows)
    {
        Lure(3000, 2000, s.state);
        Set(m_panel, "drawOverride", s.override);
        Set(m_keeper, "hide_ui", s.hideUi);
        Set(hooked, "display_size", s.hookedSize);
        Set(m_lure, "fish", s.hookedSize > 0 ? Get(hooked, "id") : pwl::Value(-4));
        Frames(1);
        EXPECT_EQ(static_cast<bool>(Get(m_panel, "shouldDraw")), s.shown) << "state " << s.state;
        EXPECT_EQ(View(game::view_selector::visible) != 0, s.shown) << "state " << s.state;
    }
    Set(m_lure, "fish", -4);
    Set(m_keeper, "hide_ui", false);
    Set(m_panel, "drawOverride", false);

    for (auto [y, shown] : {std::pair{4955.0, true}, {4956.0, false}})
    {
        Lure(3000, y, 2);
        Frames(1);
        EXPECT_EQ(static_cast<bool>(Get(m_panel, "shouldDraw")), shown) << y;
    }

    Set(m_deep, "active", true);
    for (auto [y, top] :
         {std::pair{12500.0, 11000.0}, {13000.0, 13000.0}, {13500.0, 13000.0}, {4600.0, 4000.0}, {15500.0, 14000.0}})
    {
        Lure(7000, y, 2);
        Frames(1);
        EXPECT_TRUE(Get(m_panel, "cave_sonar"));
        EXPECT_EQ(View(game::view_selector::y), top) << "lure at " << y;
        EXPECT_EQ(View(game::view_selector::x), 6000);
        EXPECT_EQ(View(game::view_selector::width), 2000);
    }
}

// Blips by size class, shapes with the deep sonar (the multi-part creatures by their own sonar pictures, a
// descendant keeping its sprite) from the begin step after the switch's copy.
TEST_F(SonarTest, EachFishGetsItsSonarImage)
{
    const struct
    {
        double displaySize, size;
        double frame, xscale, yscale, alpha;
    } blips[] = {
        {1, 1, 0, 10, 10, 1.5 / 3.5}, {2, 2, 1, 15, 13, 2.5 / 3.5}, {3, 2, 2, 20, 16, 2.5 / 3.5}, {4, 3, 3, 25, 19, 1}};
    for (const auto& b : blips)
    {
        CInstance* f = Make(Obj("Swooper"));
        Set(f, "display_size", b.displaySize);
        Set(f, "size", b.size);
        Frames(1);
        EXPECT_EQ(Num(f, "s1"), 435);
        EXPECT_EQ(Num(f, "s2"), b.frame);
        EXPECT_EQ(Num(f, "s3"), b.xscale);
        EXPECT_EQ(Num(f, "s4"), b.yscale);
        EXPECT_NEAR(Num(f, "s5"), b.alpha, 1e-12);
        Builtin("instance_destroy", f);
    }
    CInstance* abyssal = Make(Obj("Abyssal"));
    CInstance* swooper = Make(Obj("Swooper"));
    for (CInstance* f : {abyssal, swooper})
    {
        Set(f, "display_size", 4);
        Set(f, "size", 3);
    }
    Set(swooper, "sprite_index", 1);
    Set(swooper, "image_xscale", -1);
    Set(m_deep, "active", true);
    Frames(1);
    EXPECT_EQ(Num(swooper, "s1"), 435) << "the switch's copy is taken after this begin step";
    Frames(1);
    EXPECT_EQ(Num(abyssal, "s1"), 234);
    EXPECT_EQ(Num(swooper, "s1"), 1);
    EXPECT_EQ(Num(swooper, "s3"), -1);
    EXPECT_EQ(Num(swooper, "s5"), 1);
}

// A landing with the panel shown starts the trail: a sample every second step, from the start again at the next
// landing, and no more once it holds 6000.
TEST_F(SonarTest, TheTrailRecordsTheLureAndStopsWhenFull)
{
    Lure(3000, 1500, 2);
    Frames(1);
    EXPECT_FALSE(Get(m_panel, "readyToBeginTracking"));
    Frames(10);
    EXPECT_EQ(Num(m_panel, "i_blip"), 5);
    Lure(3000, 1100, 0);
    Frames(1);
    Lure(3500, 1600, 2);
    Frames(3);
    EXPECT_EQ(Num(m_panel, "i_blip"), 1) << "a new landing starts again";
    EXPECT_EQ(Builtin("array_get", nullptr, {Get(m_panel, "blip_x"), 0}).real(), 3500);

    Set(m_panel, "i_blip", 5998);
    Frames(10);
    EXPECT_EQ(Num(m_panel, "i_blip"), 6000);
    Lure(3000, 1100, 0);
    Frames(1);
    Lure(3000, 1500, 2);
    Frames(5);
    EXPECT_GT(Num(m_panel, "i_blip"), 0);
    EXPECT_LT(Num(m_panel, "i_blip"), 10) << "the next landing records again";
}

// View 1 follows a lure flying right or in the water above the deep line, while the minimap is on and the HUD shown.
TEST_F(SonarTest, TheMinimapFollowsTheLure)
{
    CInstance* minimap = Make(Obj("Minimap"));
    Set(minimap, "active", true);
    const struct
    {
        int32_t state;
        double hspeed, y;
        bool active, hideUi, shown;
    } cases[] = {
        {2, 0, 300, true, false, true},   {1, 5, 300, true, false, true},   {1, 0, 300, true, false, false},
        {1, -3, 300, true, false, false}, {2, 0, 4600, true, false, false}, {2, 0, 300, false, false, false},
        {2, 0, 300, true, true, false},   {0, 0, 300, true, false, false},
    };
    for (const auto& c : cases)
    {
        Lure(10000, c.y, c.state);
        Set(m_lure, "hspeed", c.hspeed);
        Set(minimap, "active", c.active);
        Set(m_keeper, "hide_ui", c.hideUi);
        Frames(1);
        EXPECT_EQ(View(game::view_selector::visible, 1) != 0, c.shown) << "state " << c.state << " y " << c.y;
        if (c.shown)
        {
            EXPECT_EQ(View(game::view_selector::x, 1), 9680);
            EXPECT_EQ(View(game::view_selector::y, 1), c.y - 80);
        }
    }
    CInstance* second = Make(Obj("Minimap"));
    Frames(1);
    EXPECT_FALSE(Alive(Get(second, "id").int32()));
}

} // namespace
