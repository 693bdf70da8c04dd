// The catalogue screens played back: the game's own data file in the offscreen window on OpenGL, a slot saved at
// level 3 with money and a few found hats. The player opens the species catalogue from its HUD button, switches to
// "Large", scrolls by the wheel and by dragging the list, closes it with Backspace, opens the hat catalogue, buys a
// found hat (it is worn at once) and, from the screen opened again, sells it. Checked: the screens and their parts
// come and go, the tab and the scroll move as asked, the money and the worn hat after the purchase and the sale, and
// the pictures of both screens against the stored ones.
//
// With PW_WRITE_GOLDENS=1 (scripts/record-road) the test plays the scripted player while recording and writes the
// recording and the pictures into tests/Road/data/ (look at them before committing); without a recording it is
// skipped.
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compat_test;

namespace catalog_playback
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/catalog.rec";
constexpr int32_t kScreenW = 1280, kScreenH = 720;
// The hat bought and sold: the table's hat 2 (found in the slot), worth 1500, three times that to buy.
constexpr int32_t kHat = 2;
constexpr double kHatValue = 1500, kDollars = 20000;
// The last frame of the script.
constexpr int32_t kLastFrame = 620;

class CatalogPlayThrough : public road_game::RealGame
{
  protected:
    bool StartGame()
    {
        const bool ok = RealGame::StartGame();
        // Level 3 (the species catalogue is open), money, the hat button unlocked, hats 0, 2, 4 and 11 found.
        const std::string area = Run_GetSavePrePend();
        std::filesystem::create_directories(area);
        std::ofstream save(area + "sdata7n_beta.ini", std::ios::binary);
        save << "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"3.000000\"\ndollars=\"" << kDollars
             << ".000000\"\n[Unlocks]\nicon_Catalog=\"1.000000\"\nicon_HatsNew=\"1.000000\"\n[Hatalog]\n";
        for (int32_t k = 0; k < 30; ++k)
            save << "hat" << k << "=\"" << (k == 0 || k == 2 || k == 4 || k == 11 ? 1 : 0) << ".000000\"\n";
        // The species met so far: of every three entries one caught (best lives 0 to 3 in turn), one seen, one listed
        // but not yet met.
        save << "[Catalog]\n";
        const int32_t entries[] = {63, 66, 58, 17};
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t p = 0; p < entries[c]; ++p)
            {
                const int32_t count = p % 3 == 0 ? 1 + p % 5 : p % 3 == 1 ? 0 : -2, life = count > 0 ? p % 4 : -1;
                save << "f" << c << p << "=\"" << count << ".000000\"\nli" << c << p << "=\"" << life
                     << ".000000\"\npop" << c << p << "=\"1000.000000\"\n";
            }
        return ok;
    }

    static double Number(const char* object, const char* name)
    {
        CInstance* i = First(object);
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return v.undefined() ? 0 : v.real();
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static CInstance* Nth(const char* object, int32_t n)
    {
        return Instance_FindNth(nullptr, nullptr, Object_Find(object), n);
    }

    // Window coordinates of a room point in view 0 (the window shows the view scaled to its size, whatever that is).
    static void ToWindow(double rx, double ry, int32_t& wx, int32_t& wy)
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
        wx = int32_t(std::lround((rx - vx) / s_scaleX));
        wy = int32_t(std::lround((ry - vy) / s_scaleY));
    }
    // Room pixels per window pixel, measured by pointing at a known place (the same in recording and replay).
    void Calibrate()
    {
        Point(kProbe, kProbe);
        RunUntil([] { return false; }, 2);
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        s_scaleX =
            (Builtin("device_mouse_x", nullptr, {0}).real() - Builtin("camera_get_view_x", nullptr, {camera}).real()) /
            kProbe;
        s_scaleY =
            (Builtin("device_mouse_y", nullptr, {0}).real() - Builtin("camera_get_view_y", nullptr, {camera}).real()) /
            kProbe;
    }
    static constexpr int32_t kProbe = 100;
    static inline double s_scaleX = 1, s_scaleY = 1;
    static void Centre(CInstance* i, int32_t& wx, int32_t& wy)
    {
        ToWindow((Get(i, "bbox_left").real() + Get(i, "bbox_right").real()) / 2,
                 (Get(i, "bbox_top").real() + Get(i, "bbox_bottom").real()) / 2, wx, wy);
    }

    static void Push(SDL_Event& e) { SDL_PushEvent(&e); }
    static SDL_Event Blank(uint32_t type)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        return e;
    }
    static uint32_t WindowId() { return Window_Get() ? Window_Get()->Id() : 0; }
    void Point(int32_t x, int32_t y)
    {
        SDL_Event e = Blank(SDL_MOUSEMOTION);
        e.motion.windowID = WindowId();
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
        m_x = x, m_y = y;
    }
    void Button(bool down)
    {
        SDL_Event e = Blank(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
        e.button.windowID = WindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = m_x;
        e.button.y = m_y;
        Push(e);
    }
    static void Wheel(int32_t notches)
    {
        SDL_Event e = Blank(SDL_MOUSEWHEEL);
        e.wheel.windowID = WindowId();
        e.wheel.y = notches;
        e.wheel.preciseY = float(notches);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }
    static void Key(bool down, SDL_Keycode key)
    {
        SDL_Event e = Blank(down ? SDL_KEYDOWN : SDL_KEYUP);
        e.key.windowID = WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        Push(e);
    }
    void PointAt(CInstance* i)
    {
        if (!i) return;
        int32_t x = 0, y = 0;
        Centre(i, x, y);
        Point(x, y);
    }

    // The scripted player, by frames since the recording began: a press and release three frames apart on each
    // button, the wheel three notches down, a drag of 90 pixels up over the list, Backspace, then the hat screen.
    void Play(int32_t f)
    {
        CInstance* tab = nullptr;
        if (f == 10) PointAt(First("icon_Catalog"));
        if (f == 14 || f == 114 || f == 174 || f == 224 || f == 304 || f == 414 || f == 454) Button(true);
        if (f == 17 || f == 117 || f == 187 || f == 227 || f == 307 || f == 417 || f == 457) Button(false);
        if (f == 110)
            for (int32_t n = 0; (tab = Nth("CatalogTab", n)); ++n)
                if (Get(tab, "index").real() == 2) PointAt(tab);
        if (f == 130 || f == 170) PointAt(First("CatalogSurface"));
        if (f == 134 || f == 136 || f == 138) Wheel(-1);
        if (f > 175 && f <= 184) Point(m_x, m_y - 10);
        if (f == 200) Key(true, SDLK_BACKSPACE);
        if (f == 203) Key(false, SDLK_BACKSPACE);
        if (f == 220 || f == 400) PointAt(First("icon_HatsNew"));
        // The hat screen: rest on hat 2's row (it lights up and shows its description), then click it; opened again,
        // the same on the worn hat's row, which sells it.
        if (f == 250 || f == 440)
            for (int32_t n = 0; CInstance* row = Nth("HatalogItem", n); ++n)
                if (Get(row, "index").real() == kHat) PointAt(row);
    }

    void Frame() override
    {
        if (road_game::WritingGoldens() && m_frames >= 0) Play(m_frames);
        Window_ProcessMessages();
        Frames(1);
        if (m_frames < 0) return;
        ++m_frames;
        Watch();
    }

    // What the checks need, taken as it happens.
    void Watch()
    {
        if (Count("Fishalog") > 0) m_speciesOpened = true;
        if (Count("Fishalog") > 0 && Number("Fishalog", "selected") == 2) m_largeOpened = true;
        if (Count("Fishalog") > 0) m_lowestScroll = std::min(m_lowestScroll, Number("Fishalog", "scroll_y"));
        if (Count("Fishalog") > 0 && Number("Fishalog", "scroll_vel") < -5) m_dragPulled = true;
        if (m_frames == 195) Builtin("screen_save", nullptr, {"catalog-species.png"});
        if (m_frames == 196) m_partsWithSpecies = Count("CatalogItem");
        if (m_frames == 215)
        {
            m_closedParts = Count("Catalog") + Count("CatalogItem") + Count("CatalogTab") + Count("CatalogUp") +
                            Count("CatalogDown") + Count("CatalogSurface") + Count("CatalogHandle");
            m_rodFreeAfterClose = Number("Rod", "swing_locked") == 0;
        }
        if (m_frames == 300) Builtin("screen_save", nullptr, {"catalog-hats.png"});
        if (m_frames == 301) m_hatRows = Count("HatalogItem");
        if (m_frames == 380)
        {
            m_boughtHat = Number("Keeper", "gear_id");
            m_dollarsAfterBuying = Number("Keeper", "dollars");
            m_hatScreensAfterBuying = Count("Hatalog");
        }
        if (m_frames == kLastFrame)
        {
            m_hatAfterSelling = Number("Keeper", "gear_id");
            m_dollarsAfterSelling = Number("Keeper", "dollars");
        }
    }

    int32_t m_frames = -1, m_x = 0, m_y = 0;
    bool m_speciesOpened = false, m_largeOpened = false, m_dragPulled = false, m_rodFreeAfterClose = false;
    double m_lowestScroll = 0, m_boughtHat = -1, m_dollarsAfterBuying = -1, m_hatAfterSelling = 99,
           m_dollarsAfterSelling = -1;
    int32_t m_partsWithSpecies = 0, m_closedParts = -1, m_hatRows = 0, m_hatScreensAfterBuying = -1;
};

TEST_F(CatalogPlayThrough, SpeciesScreenScrollsAndClosesThenAHatIsBoughtAndSold)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    const int32_t world = Room_Find("NewWorld");
    RunUntil([&] { return Run_CurrentRoomIndex() == world; }, 600);
    // Let the HUD settle in its places.
    RunUntil([] { return false; }, 90);
    ASSERT_EQ(Number("Keeper", "level"), 3) << "the saved level";
    ASSERT_TRUE(Number("icon_Catalog", "unlocked") > 0.5) << "the catalogue is open from level 3";
    Calibrate();
    m_frames = 0;
    ASSERT_TRUE(RecordOrReplay(
        kRecording, "catalog.rec", [&] { return m_frames >= kLastFrame; }, kLastFrame + 100));
    ASSERT_TRUE(Driver().Running());

    EXPECT_TRUE(m_speciesOpened) << "the HUD button opens the species screen";
    EXPECT_TRUE(m_largeOpened) << "the Large tab was opened";
    EXPECT_LT(m_lowestScroll, -140) << "the wheel scrolled the list down";
    EXPECT_TRUE(m_dragPulled) << "the drag pushed the list";
    EXPECT_GT(m_partsWithSpecies, 0);
    EXPECT_EQ(m_closedParts, 0) << "Backspace closed the screen and all its parts";
    EXPECT_TRUE(m_rodFreeAfterClose);
    EXPECT_EQ(m_hatRows, 4) << "hats 0, 2, 4 and the mythic 11 (listed, not available below level 45)";
    EXPECT_EQ(m_boughtHat, kHat) << "the clicked hat is worn";
    EXPECT_EQ(m_dollarsAfterBuying, kDollars - 3 * kHatValue);
    EXPECT_EQ(m_hatScreensAfterBuying, 0) << "buying closes the screen";
    EXPECT_EQ(m_hatAfterSelling, -1) << "the worn hat was sold";
    EXPECT_EQ(m_dollarsAfterSelling, kDollars - 2 * kHatValue) << "the sale pays the hat's value";

    for (const char* name : {"catalog-species.png", "catalog-hats.png"})
    {
        SCOPED_TRACE(name);
        const int32_t differ = road_game::CompareWithStored(name);
        EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
    }
}

} // namespace catalog_playback
