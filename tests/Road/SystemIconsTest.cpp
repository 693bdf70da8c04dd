// The system icons and the controls panel in the game's own data file: Back and Backspace closing the menus, the
// Controls icon opening the panel in place of the save-slot screen, the frame-rate label that never shows, Exit ending
// the game, Reset clearing the catalogue only while Space is held, and Wait by night at the shore.
#include "Road/RealGame.h"

#include "Compat/CompatWorld.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/VertexBuilder.h"

#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "Run/Run_RoomChange.h"
#include "support/Files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

namespace
{

class SystemIconsTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(Start(test_files::ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
        IO_OnMouseMove(640, 600);
        Frames(1);
        m_keeper = First("Keeper");
        m_cancel = First("icon_Cancel");
        ASSERT_TRUE(m_keeper && m_cancel);
    }

    static CInstance* First(const char* object)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), 0});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static void Click(CInstance* i) { Builtin("event_perform", i, {7, 10}); }
    static bool Hidden(CInstance* i)
    {
        Builtin("event_perform", i, {7, 11});
        return Get(i, "hidden").real() > 0.5;
    }
    void CloseAll()
    {
        Builtin("instance_destroy", nullptr, {Object_Find("Handler")});
        Frames(1);
    }
    // One step with the key down, then released.
    void Press(int32_t key)
    {
        IO_OnKeyDown(key, false);
        Frames(1);
        IO_OnKeyUp(key);
        Frames(1);
    }
    // The column the save-slot screen puts its icons in.
    CInstance* SaveScreenIcon(const char* object, double y)
    {
        return Make(Object_Find(object), Real(First("icon_Rods"), "x") + 681, y);
    }

    CInstance *m_keeper = nullptr, *m_cancel = nullptr;
};

// Back shows for any open menu but the worn hat's; Backspace closes every menu either way, once per press.
TEST_F(SystemIconsTest, BackAndBackspaceCloseEveryMenu)
{
    EXPECT_STREQ(Get(m_cancel, "label").text(), "Back");
    const struct
    {
        std::vector<const char*> menus;
        bool hidden;
    } cases[] = {{{}, true},
                 {{"Controls"}, false},
                 {{"RodMenu"}, false},
                 {{"GearMenu"}, true},
                 {{"Controls", "GearMenu"}, true}};
    for (const auto& c : cases)
    {
        const std::string what = c.menus.empty() ? "no menu" : c.menus.back();
        for (const char* menu : c.menus)
            Make(Object_Find(menu));
        EXPECT_EQ(Hidden(m_cancel), c.hidden) << what;
        Press(8);
        EXPECT_EQ(Count("Handler"), 0) << what << ": Backspace closes it";
        CloseAll();
    }

    // A press reported on consecutive steps acts once; the next press acts again.
    IO_OnKeyDown(8, false);
    Frames(1);
    Make(Object_Find("Controls"));
    Builtin("event_perform", m_cancel, {3, 0});
    EXPECT_EQ(Count("Controls"), 1) << "the same press does not close the new menu";
    IO_OnKeyUp(8);
    Frames(1);
    Press(8);
    EXPECT_EQ(Count("Controls"), 0);

    Make(Object_Find("RodMenu"));
    Frames(1);
    Click(m_cancel);
    Frames(1);
    EXPECT_EQ(Count("Handler"), 0) << "clicking Back";
}

// The save-slot screen's icons: Controls and Exit slide in from the right edge, the frame-rate label never shows;
// Controls swaps the open screen for the controls panel, placed by the rods icon, which Back then closes.
TEST_F(SystemIconsTest, TheControlsIconOpensThePanelInPlaceOfTheOpenMenu)
{
    Make(Object_Find("RodMenu"));
    CInstance* controls = SaveScreenIcon("icon_Controls", 940);
    CInstance* fps = SaveScreenIcon("icon_Fps", 900);
    const double column = Real(First("icon_Rods"), "x") + 681;
    EXPECT_EQ(Real(controls, "hidden_x"), column + 300);
    EXPECT_EQ(Real(controls, "hidden_y"), 940);
    EXPECT_EQ(Real(controls, "x"), Real(fps, "x")) << "both start at the room's right edge";
    EXPECT_GT(Real(controls, "x"), column);
    EXPECT_STREQ(Get(controls, "label").text(), "Controls");
    EXPECT_EQ(Real(controls, "font"), 2);
    const std::string fpsLabel = Get(fps, "label").text();
    ASSERT_EQ(fpsLabel.rfind("FPS Cap: ", 0), 0u);
    EXPECT_GT(std::stoi(fpsLabel.substr(9)), 0) << "followed by the room speed, a whole number";
    EXPECT_EQ(fpsLabel.find('.'), std::string::npos);
    EXPECT_EQ(Real(fps, "font"), 4);
    EXPECT_NEAR(Real(fps, "label_y"), Real(fps, "sprite_height") * 0.5, 1e-6);
    EXPECT_NEAR(Real(fps, "image_yscale"), 0.3, 1e-6);

    CloseAll();
    for (int32_t f = 0; f < 30; ++f)
    {
        Frames(1);
        EXPECT_FALSE(Get(fps, "visible")) << "frame " << f;
    }
    EXPECT_TRUE(Get(controls, "visible"));
    EXPECT_NEAR(Real(controls, "x"), Real(controls, "ORIGIN_X"), 1) << "slid in to its place";

    Make(Object_Find("RodMenu"));
    Click(controls);
    EXPECT_EQ(Count("RodMenu"), 0);
    ASSERT_EQ(Count("Controls"), 1);
    CInstance* panel = First("Controls");
    CInstance* rods = First("icon_Rods");
    EXPECT_EQ(Real(panel, "x"), Real(rods, "ORIGIN_X") + 70);
    EXPECT_EQ(Real(panel, "y"), Real(rods, "ORIGIN_Y") + 30);
    EXPECT_NEAR(Real(panel, "image_alpha"), 0.8, 1e-6);
    EXPECT_EQ(Real(panel, "image_xscale"), 0.5);
    EXPECT_EQ(Real(panel, "image_yscale"), 0.5);
    EXPECT_TRUE(Get(First("Rod"), "swing_locked")) << "a menu like any other";
    EXPECT_FALSE(Hidden(m_cancel));
    Frames(1);
    EXPECT_EQ(Real(panel, "x"), Real(rods, "ORIGIN_X") + 70) << "it never moves";
    Click(m_cancel);
    Frames(1);
    EXPECT_EQ(Count("Controls"), 0);
    EXPECT_FALSE(Get(First("Rod"), "swing_locked"));
}

TEST_F(SystemIconsTest, ExitEndsTheGame)
{
    CInstance* exit = SaveScreenIcon("icon_Exit", 1050);
    EXPECT_STREQ(Get(exit, "label").text(), "Exit");
    EXPECT_FALSE(Hidden(exit));
    EXPECT_TRUE(Driver().Running());
    Click(exit);
    Frames(2);
    EXPECT_FALSE(Driver().Running());
}

// Reset does nothing unless Space is held; then every record is back to shown-but-uncaught (a hidden entry stays
// hidden), every population is full and the catalogue screen is closed.
TEST_F(SystemIconsTest, ResetClearsTheCatalogueOnlyWithSpaceHeld)
{
    CInstance* cat = First("CatalogData");
    ASSERT_NE(cat, nullptr);
    const auto entry = [&](const char* table, int32_t i, int32_t j) {
        return Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {Get(cat, table), i}), j}).real();
    };
    const auto setEntry = [&](const char* table, int32_t i, int32_t j, double v) {
        Builtin("array_set", nullptr, {Builtin("array_get", nullptr, {Get(cat, table), i}), j, v});
    };
    const struct
    {
        int32_t i, j;
        double count, life, weight, pop;
        double countAfter;
    } entries[] = {{0, 0, 5, 3, 2.5, 0, 0}, {1, 2, -1, -1, 1, 1, -1}, {3, 1, 0, 2, 7, 0, 0}};
    const auto prepare = [&]
    {
        for (const auto& e : entries)
        {
            setEntry("count", e.i, e.j, e.count);
            setEntry("life", e.i, e.j, e.life);
            setEntry("weight", e.i, e.j, e.weight);
            setEntry("pop", e.i, e.j, e.pop);
            setEntry("max_pop", e.i, e.j, 4);
        }
        Make(Object_Find("Controls"));
    };

    prepare();
    CInstance* reset = SaveScreenIcon("icon_Reset", 1050);
    EXPECT_EQ(Real(reset, "x"), Real(reset, "hidden_x")) << "starts at its hidden place";
    Frames(1);
    EXPECT_TRUE(Hidden(reset));
    Click(reset);
    for (const auto& e : entries)
        EXPECT_EQ(entry("count", e.i, e.j), e.count) << "without Space only the click sound";
    EXPECT_EQ(Count("Controls"), 1);

    IO_OnKeyDown(32, false);
    Frames(1);
    EXPECT_FALSE(Hidden(reset)) << "shown while Space is held";
    Click(reset);
    IO_OnKeyUp(32);
    for (const auto& e : entries)
    {
        SCOPED_TRACE(::testing::Message() << "entry " << e.i << ", " << e.j);
        EXPECT_EQ(entry("count", e.i, e.j), e.countAfter);
        EXPECT_EQ(entry("life", e.i, e.j), -1);
        EXPECT_EQ(entry("weight", e.i, e.j), 1);
        EXPECT_EQ(entry("pop", e.i, e.j), 4);
    }
    EXPECT_EQ(Real(cat, "i"), -1);
    EXPECT_EQ(Real(cat, "j"), -1);
    EXPECT_EQ(Count("Controls"), 0) << "the screen closes";
}

// Wait shows by night at the shore with no menu open; a worn hat that waits out the night shows it anywhere, one that
// brings the night hides it always; a click while it hides only whitens it.
TEST_F(SystemIconsTest, WaitShowsByNightAtTheShore)
{
    CInstance* wait = First("icon_Wait");
    ASSERT_NE(wait, nullptr) << "placed in the room";
    EXPECT_STREQ(Get(wait, "label").text(), "Wait");
    CInstance* ambiance = First("AmbianceController");
    ASSERT_NE(ambiance, nullptr);
    const struct
    {
        bool night, atShore, menu;
        const char* hat; // "nightwait", "nightfall" or none
        bool hidden;
    } cases[] = {
        {false, true, false, nullptr, true},     {true, true, false, nullptr, false},
        {true, false, false, nullptr, true},     {true, true, true, nullptr, true},
        {true, false, true, "nightwait", false}, {false, true, false, "nightwait", true},
        {true, true, false, "nightfall", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
        Set(m_keeper, "night", c.night);
        Set(m_keeper, "atOrigin", c.atShore);
        Set(First("Camera"), "atOrigin", true);
        if (c.menu) Make(Object_Find("Controls"));
        CInstance* hat = nullptr;
        if (c.hat)
        {
            hat = Make(Object_Find("Gear"), 0, 5000);
            Set(hat, "gear_id", 0); // worn hats come from the hat table: taking one off sells it by its row
            Set(hat, "state", 2);
            Set(hat, "nightwait", std::string(c.hat) == "nightwait");
            Set(hat, "nightfall", std::string(c.hat) == "nightfall");
        }
        EXPECT_EQ(Hidden(wait), c.hidden);
        Set(ambiance, "lockDay", false);
        Set(wait, "image_blend", 255);
        Click(wait);
        EXPECT_EQ(Get(ambiance, "lockDay").real() > 0.5, !c.hidden) << "the click ends the night only when shown";
        EXPECT_EQ(Real(wait, "image_blend"), 16777215);
        if (hat) Builtin("instance_destroy", hat);
        Builtin("instance_destroy", nullptr, {Object_Find("Handler")});
    }
}

// The controls panel as the game draws it, opened from the save-slot screen by the player (Escape, then the Controls
// icon) in the game's own data file on OpenGL, as the player sees it: its own drawing, put once on white and once on
// black, hides what lies under it everywhere in the box of its pictures (half their sprite's size, from the panel's
// place) but the rounded corners, so the cat, the rod and the sea never show through the keys; it draws nothing past
// that box; and with swimming unlocked the swimming keys open in its right half, the rest as it was.
class ControlsPanelDrawn : public road_game::RealGame
{
  protected:
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }
    void Click(CInstance* i)
    {
        int32_t x = 0, y = 0;
        road_game::PointAtInstance(i, x, y, [this](int32_t n) { Wait(n); });
        road_game::PushButton(true, x, y);
        Wait(2);
        road_game::PushButton(false, x, y);
        Wait(30);
    }
    // The panel's Draw event alone on a w x h surface cleared to `colour`: its RGBA pixels (empty when unread).
    static std::vector<uint8_t> DrawnOn(CInstance* panel, int32_t colour, int32_t w, int32_t h)
    {
        const pwl::Value surface = Builtin("surface_create", nullptr, {w, h});
        Builtin("surface_set_target", nullptr, {surface});
        Builtin("draw_clear_alpha", nullptr, {colour, 1});
        Builtin("event_perform", panel, {8, 0});
        VertexBuilder_Flush();
        int32_t tw = 0, th = 0;
        GR_CurrentTargetSize(tw, th);
        std::vector<uint8_t> rgba(size_t(tw) * size_t(th) * 4);
        const bool read =
            tw == w && th == h && g_Graphics.device && g_Graphics.device->ReadPixels({0, 0, tw, th}, rgba.data());
        Builtin("surface_reset_target", nullptr);
        Builtin("surface_free", nullptr, {surface});
        return read ? rgba : std::vector<uint8_t>();
    }
};

TEST_F(ControlsPanelDrawn, TheControlsPanelHidesWhatLiesUnderItsBoxAndOpensSwimmingOnItsRight)
{
    // Swimming opens its column of the controls from level 25.
    std::vector<uint8_t> shut;
    for (const int32_t level : {20, 30})
    {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        ASSERT_TRUE(StartGame());
        road_game::SaveTheSlot("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"" +
                               std::to_string(level) + ".000000\"\n");
        const int32_t world = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == world; }, 600);
        road_game::PushPointer(700, 560);
        Wait(90);
        road_game::PushKey(true, SDLK_ESCAPE);
        Wait(2);
        road_game::PushKey(false, SDLK_ESCAPE);
        Wait(60);
        ASSERT_NE(First("icon_Controls"), nullptr) << "the save-slot screen is open";
        Click(First("icon_Controls"));
        CInstance* panel = First("Controls");
        ASSERT_NE(panel, nullptr) << "the Controls icon opened the panel";
        EXPECT_EQ(Get(First("Keeper"), "catswim_unlocked").real() > 0.5, level >= 25);

        // The box of the pictures, in room pixels.
        const pwl::Value pictures = Get(panel, "sprite_index");
        const int32_t left = int32_t(std::lround(Real(panel, "x"))), top = int32_t(std::lround(Real(panel, "y")));
        const int32_t right =
            left +
            int32_t(std::lround(Builtin("sprite_get_width", nullptr, {pictures}).real() * Real(panel, "image_xscale")));
        const int32_t bottom = top + int32_t(std::lround(Builtin("sprite_get_height", nullptr, {pictures}).real() *
                                                         Real(panel, "image_yscale")));
        ASSERT_GT(right - left, 0);
        ASSERT_GT(bottom - top, 0);

        // The panel's own drawing on white and on black surfaces that reach 16 pixels past the box. The pictures'
        // plates round their corners 13 pixels in (26 units of the art, their outline's outer edge, at half size).
        constexpr int32_t kRing = 16, kCorner = 13;
        const int32_t w = right + kRing, h = bottom + kRing;
        const std::vector<uint8_t> onWhite = DrawnOn(panel, 16777215, w, h), onBlack = DrawnOn(panel, 0, w, h);
        ASSERT_FALSE(onWhite.empty() || onBlack.empty()) << "the surfaces were read";

        int32_t through = 0, past = 0, l = w, t = h, r = -1, b = -1;
        for (int32_t y = std::max(top - kRing, 0); y < h; ++y)
            for (int32_t x = std::max(left - kRing, 0); x < w; ++x)
            {
                const size_t k = (size_t(y) * size_t(w) + size_t(x)) * 4;
                const uint8_t *white = onWhite.data() + k, *black = onBlack.data() + k;
                const bool drawn = white[0] != 255 || white[1] != 255 || white[2] != 255 || black[0] != 0 ||
                                   black[1] != 0 || black[2] != 0;
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                if (drawn) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
                // The rounded corners leave the box's very corners to what lies under them.
                const bool corner =
                    (x < left + kCorner || x >= right - kCorner) && (y < top + kCorner || y >= bottom - kCorner);
                through += inside && !corner && !std::equal(white, white + 3, black);
                past += !inside && drawn;
            }
        EXPECT_EQ(through, 0) << "pixels of the pictures' box where what lies under the panel shows through";
        EXPECT_EQ(past, 0) << "pixels drawn past the pictures' box";
        EXPECT_EQ(l, left);
        EXPECT_EQ(t, top);
        EXPECT_EQ(r, right);
        EXPECT_EQ(b, bottom);

        // Unlocked, the swimming keys change the right half of the panel and nothing of its left.
        if (level < 25)
            shut = onBlack;
        else
        {
            ASSERT_EQ(shut.size(), onBlack.size());
            int32_t opened = 0, moved = 0;
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x)
                {
                    const size_t k = (size_t(y) * size_t(w) + size_t(x)) * 4;
                    const bool differs = !std::equal(shut.begin() + k, shut.begin() + k + 3, onBlack.begin() + k);
                    (x >= (left + right) / 2 ? opened : moved) += differs;
                }
            EXPECT_GT(opened, (right - left) * (bottom - top) / 20)
                << "pixels of the right half the swimming keys change";
            EXPECT_EQ(moved, 0) << "pixels of the left half that change";
        }
        Driver().Finish();
    }
}

} // namespace
