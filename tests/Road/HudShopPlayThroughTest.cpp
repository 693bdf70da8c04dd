// The HUD and the shop played back: the game's own data file in the offscreen window, the input of a recorded play
// replayed step by step (the recorder also restores the random generator), each play starting from a slot saved
// where its story begins, with its pictures checked against the stored ones.
//
// HudPlayThrough: a slot saved just short of level 5; a catch fills the experience bar and brings level 5 with its
// notice and the lure shop's icon.
// ShopPlayThrough: a slot saved just short of level 2: a catch brings the level and the rods icon, the sale brings the
// money, and the rod shop sells and equips the Good Rod. A slot at level 8: the boat shop sells the Basic Boat, which
// sails off the shore, and the lure shop a Rocket that flies out with the next cast. A slot at level 14 with ten quests
// done: the tool shop sells the minimap, which follows the lure out, and its card switches it off again.
//
// scripts/record-road records them anew (PW_WRITE_GOLDENS=1: a scripted player plays while recording and the
// pictures are written into tests/Road/data/; look at them before committing). Without a recording each is skipped.
#include "Road/RealGame.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace compat_test;

namespace hud_shop_playback
{

using road_game::PushButton;
using road_game::PushKey;
using road_game::PushPointer;

constexpr int32_t kMaxFrames = 20000;
// View 0's port; the window shows it scaled to the window's size.
constexpr int32_t kScreenW = 1280, kScreenH = 720;
// A point of the sea below the shore, away from the HUD, where the player casts and reels.
constexpr int32_t kSeaX = 700, kSeaY = 560;

// A picture the play takes on the first frame after which `due` holds.
struct Moment
{
    std::string name;
    std::function<bool()> due;
    bool taken = false;
    int32_t frame = -1;
    // The numbers the picture shows, as the game holds them then, and the texts its frame drew.
    double level = -1, dollars = -1, walletDollars = -1;
    std::vector<road_game::DrawnText> texts = {};
};

class HudShopPlayBack : public road_game::RealGame
{
  protected:
    // The slot the world loads when it starts (the play's starting point).
    void SaveSlot(const std::string& ini) { road_game::SaveTheSlot(ini); }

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

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        ++m_frames;
        if (Number("Lure", "state") == 1) ++m_flightFrames;
        if (Number("Keeper", "level") > m_levelAtStart) ++m_levelFrames;
        if (m_onFrame) m_onFrame();
        for (Moment& m : m_moments)
        {
            if (m.taken || !m.due()) continue;
            m.taken = true;
            m.frame = m_frames;
            m.level = Number("Keeper", "level");
            m.dollars = Number("Keeper", "dollars");
            m.walletDollars = Number("Wallet", "visible") > 0.5 ? Number("Wallet", "dollars") : -1;
            m.texts = road_game::FrameTexts();
            Builtin("screen_save", nullptr, {m.name.c_str()});
        }
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }

    // Starts the game on the slot and runs until the world has loaded it.
    bool EnterTheWorld(const std::string& slot)
    {
        if (!StartGame()) return false;
        SaveSlot(slot);
        const int32_t world = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == world; }, 600);
        Wait(2);
        m_levelAtStart = Number("Keeper", "level");
        return Run_CurrentRoomIndex() == world;
    }

    // Records the scripted player (pointing at the sea first) or replays its recording.
    bool Play(const std::string& recording, const char* name, const std::function<void()>& player)
    {
        return PlayOrReplay(
            recording, name,
            [&]
            {
                PushPointer(kSeaX, kSeaY);
                Wait(20);
                player();
                std::printf("recorded %d frames\n", m_frames);
            },
            kMaxFrames);
    }

    // Every moment came, and its picture matches the stored one.
    void CheckPictures()
    {
        for (const Moment& m : m_moments)
        {
            SCOPED_TRACE(m.name);
            ASSERT_TRUE(m.taken) << "the moment came";
            const int32_t differ = road_game::CompareWithStored(m.name);
            std::printf("%s: frame %d, %d pixels differ\n", m.name.c_str(), m.frame, differ);
            EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
            EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
            // The level and the money the picture shows: the bar's label names the level, and a wallet in view that
            // has settled on the balance shows it.
            char level[32];
            std::snprintf(level, sizeof level, "Lvl. %d", int32_t(m.level));
            EXPECT_EQ(road_game::TextsBy(m.texts, "ExperienceBar"), std::vector<std::string>{level});
            if (m.walletDollars == m.dollars)
            {
                const std::vector<std::string> wallet = road_game::TextsBy(m.texts, "Wallet");
                ASSERT_FALSE(wallet.empty()) << "the wallet shows the money";
                EXPECT_EQ(wallet.front(), DollarText(m.dollars)) << "the wallet shows the balance";
            }
        }
    }
    // An amount as the wallet writes it: "$" and the whole dollars in groups of three.
    static std::string DollarText(double amount)
    {
        std::string digits = std::to_string(int64_t(amount)), out;
        for (size_t k = 0; k < digits.size(); ++k)
        {
            if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
            out += digits[k];
        }
        return "$" + out;
    }

    // Points at the centre of an instance's bounding box: a first guess from view 0 scaled to the window, then
    // corrected by where the game says the pointer is in the room (the window may letterbox the view).
    void PointAt(CInstance* i, int32_t& x, int32_t& y)
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
        int32_t ww = kScreenW, wh = kScreenH;
        if (SDL_Window* w = SDL_GetWindowFromID(Window_Get() ? Window_Get()->Id() : 0)) SDL_GetWindowSize(w, &ww, &wh);
        const auto tx = [&] { return (Get(i, "bbox_left").real() + Get(i, "bbox_right").real()) / 2 - vx; };
        const auto ty = [&] { return (Get(i, "bbox_top").real() + Get(i, "bbox_bottom").real()) / 2 - vy; };
        double sx = double(ww) / kScreenW, sy = double(wh) / kScreenH;
        x = int32_t(std::lround(tx() * sx));
        y = int32_t(std::lround(ty() * sy));
        for (int32_t k = 0; k < 4; ++k)
        {
            PushPointer(x, y);
            Wait(1);
            const double mx = Builtin("device_mouse_x", nullptr, {0}).real() - vx;
            const double my = Builtin("device_mouse_y", nullptr, {0}).real() - vy;
            if (std::abs(mx - tx()) < 4 && std::abs(my - ty()) < 4) break;
            if (mx > 1) sx = x / mx;
            if (my > 1) sy = y / my;
            x = int32_t(std::lround(tx() * sx));
            y = int32_t(std::lround(ty() * sy));
        }
    }

    void HoldButton(int32_t frames)
    {
        PushButton(true, kSeaX, kSeaY);
        Wait(frames);
        PushButton(false, kSeaX, kSeaY);
        Wait(1);
    }
    void Press(SDL_Keycode key, int32_t frames = 2)
    {
        PushKey(true, key);
        Wait(frames);
        PushKey(false, key);
        Wait(1);
    }
    // Points at an instance and clicks it (the button held for `frames`), then points back at the sea.
    void ClickOn(CInstance* i, int32_t frames = 2)
    {
        if (!i) return;
        int32_t x = 0, y = 0;
        PointAt(i, x, y);
        std::printf("click %s at %d %d (in the room %g %g)\n", Object_GetName(Get(i, "object_index").int32()), x, y,
                    Builtin("device_mouse_x", nullptr, {0}).real(), Builtin("device_mouse_y", nullptr, {0}).real());
        Wait(1);
        PushButton(true, x, y);
        Wait(frames);
        PushButton(false, x, y);
        Wait(2);
        PushPointer(kSeaX, kSeaY);
        Wait(1);
    }
    void ClickOn(const char* object) { ClickOn(First(object)); }
    // The dealt card whose `field` (its item by default) is `item`.
    static CInstance* CardOf(const char* card, int32_t item, const char* field = "item_id")
    {
        for (int32_t n = 0; CInstance* c = Instance_FindNth(nullptr, nullptr, Object_Find(card), n); ++n)
            if (Get(c, field).real() == item) return c;
        return nullptr;
    }
    // Runs until a menu has dealt all its cards and they have slid in.
    void WaitForDeal(const char* menu)
    {
        RunUntil([&] { return Count(menu) > 0 && Number(menu, "done_spawning") > 0.5; }, 200);
        Wait(30);
    }
    // Opens a shop from its icon and waits until every card is dealt.
    void OpenShop(const char* icon, const char* menu)
    {
        ClickOn(icon);
        WaitForDeal(menu);
    }

    // Casts with the button held for `hold` frames and waits for the lure to settle or a bite.
    void Cast(int32_t hold)
    {
        HoldButton(hold);
        RunUntil([] { return Number("Lure", "fish") > 0; }, 400);
        std::printf("cast held %d: frame %d, fish %g, lure at %g %g, flight frames %d\n", hold, m_frames,
                    Number("Lure", "fish"), Number("Lure", "x"), Number("Lure", "y"), m_flightFrames);
    }
    // Casts until the lure flies out: the swing of a faster rod wants the button let go sooner.
    void CastOut()
    {
        for (int32_t hold : {70, 55, 45, 62, 38})
        {
            const int32_t flown = m_flightFrames;
            Cast(hold);
            if (m_flightFrames > flown || !Driver().Running()) return;
            Wait(30);
        }
    }
    // Reels the line in with the button held until the rod is at rest.
    void ReelIn()
    {
        PushButton(true, kSeaX, kSeaY);
        RunUntil([] { return Number("Rod", "state") == 0; }, 600);
        PushButton(false, kSeaX, kSeaY);
        Wait(2);
    }
    // Casts, waits for a bite and reels in, as the road's player does, until the Keeper has landed a fish.
    void CatchAFish()
    {
        const double before = Number("Keeper", "fishCaught");
        for (int32_t hold : {70, 65, 60, 70, 66, 62})
        {
            if (Number("Keeper", "fishCaught") > before || !Driver().Running()) break;
            Cast(hold);
            ReelIn();
        }
    }
    // Sells the catch with S and waits for the wallet to roll to the Keeper's money.
    void Sell()
    {
        Press(SDLK_s);
        RunUntil([] { return Number("Wallet", "dollars") == Number("Keeper", "dollars"); }, 300);
        Wait(30);
    }

    int32_t m_frames = 0, m_flightFrames = 0, m_levelFrames = 0, m_dealtFrames = 0;
    int32_t m_boughtFrames = 0, m_hatMenuFrames = 0, m_wornFrames = 0;
    // Set once the world has loaded the slot; until then no level-up counts.
    double m_levelAtStart = 1e9;
    std::vector<Moment> m_moments;
    std::function<void()> m_onFrame;
};

// The shop tables of a new game as a slot writes them, with the shop icons a player of level 8 has opened.
const std::string kOpenShops =
    "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
    "icon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod1=\"0.000000\"\nrod2=\"0.000000\"\nrod3=\"-1.000000\"\n"
    "rod4=\"-1.000000\"\nrod5=\"-1.000000\"\n"
    "lure0=\"1.000000\"\nlure1=\"1.000000\"\nlure2=\"-1.000000\"\nlure3=\"-1.000000\"\n"
    "lure4=\"-1.000000\"\nlure5=\"-1.000000\"\n"
    "boat0=\"1.000000\"\nboat1=\"0.000000\"\nboat2=\"0.000000\"\nboat3=\"-1.000000\"\n"
    "boat4=\"-1.000000\"\nboat5=\"-1.000000\"\nboat6=\"-1.000000\"\nboat7=\"-1.000000\"\n"
    "tool0=\"0.000000\"\ntool1=\"0.000000\"\ntool2=\"-1.000000\"\n";

// The slot's table entry `key` (on sale in a new game) turned owned.
void Own(std::string& slot, const std::string& key)
{
    const std::string sale = key + "=\"0.000000\"";
    const size_t at = slot.find(sale);
    if (at != std::string::npos) slot.replace(at, sale.size(), key + "=\"1.000000\"");
}

const std::string kHudRecording = std::string(PW_ROAD_DATA_DIR) + "/hud.rec";

class HudPlayThrough : public HudShopPlayBack
{
};

TEST_F(HudPlayThrough, ACatchFillsTheBarAndBringsLevelFiveWithTheLureShop)
{
    if (!HasRecording(kHudRecording))
        GTEST_SKIP() << "no recorded HUD play-through in " << kHudRecording << " (scripts/record-road records one)";
    // A slot saved at level 4, a few points short of level 5.
    ASSERT_TRUE(EnterTheWorld(
        "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"4.000000\"\nexperience=\"1495.000000\"\n"));
    // The bar full and the notice on its way; then the notice read, the bar started again and the lure shop's icon in.
    m_moments = {{"hud-levelup.png", [this] { return m_levelFrames == 2; }},
                 {"hud-level5.png", [this] { return m_levelFrames == 90; }}};
    EXPECT_EQ(m_levelAtStart, 4) << "the saved level";
    EXPECT_FALSE(Get(First("icon_Lures"), "unlocked").real() > 0.5) << "locked until level 5";
    ASSERT_TRUE(Play(kHudRecording, "hud.rec",
                     [this]
                     {
                         CatchAFish();
                         RunUntil([this] { return m_moments[1].taken; }, 600);
                         Wait(10);
                     }));
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Number("Keeper", "level"), 5) << "the catch brings level 5";
    EXPECT_TRUE(Get(First("icon_Lures"), "unlocked").real() > 0.5) << "level 5 opens the lure shop";
    CheckPictures();
}

const std::string kSonarRecording = std::string(PW_ROAD_DATA_DIR) + "/hud-sonar.rec";

// A slot of level 20 with the minimap and the sonar bought (and so on): the radar button held shows the sonar panel
// with the lure at rest; a cast shows it with the lure's trail and the minimap over the lure, and a fish still bites.
TEST_F(HudPlayThrough, TheRadarButtonShowsTheSonarACastTracesItsTrailAndAFishStillBites)
{
    if (!HasRecording(kSonarRecording))
        GTEST_SKIP() << "no recorded HUD play-through in " << kSonarRecording << " (scripts/record-road records one)";
    std::string slot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"20.000000\"\n"
                       "counter5=\"20.000000\"\n" +
                       kOpenShops + "icon_Tools=\"1.000000\"\n";
    Own(slot, "tool0");
    Own(slot, "tool1");
    // Half past noon on the wall clock: from level 16 the light follows the clock, and the pictures are of the day.
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(EnterTheWorld(slot));
    EXPECT_GT(Number("SonarPanel", "active"), 0.5) << "a bought sonar is on after the load";
    EXPECT_GT(Number("Minimap", "active"), 0.5) << "a bought minimap is on after the load";
    int32_t heldShown = 0, castShown = 0, trail = 0, minimapShown = 0;
    m_moments = {{"hud-radar.png", [&] { return heldShown == 20; }},
                 {"hud-sonar.png", [&] { return castShown == 90; }}};
    int32_t port[4] = {};
    m_onFrame = [&]
    {
        const bool sonar = Builtin("view_get_visible", nullptr, {3}).real() > 0.5;
        if (sonar && Number("Lure", "state") == 0) ++heldShown;
        if (sonar && Number("Lure", "state") == 2 && ++castShown == 90)
        {
            int32_t k = 0;
            for (const char* side : {"view_get_xport", "view_get_yport", "view_get_wport", "view_get_hport"})
                port[k++] = Builtin(side, nullptr, {3}).int32();
        }
        if (Builtin("view_get_visible", nullptr, {1}).real() > 0.5) ++minimapShown;
        trail = std::max(trail, int32_t(Number("SonarPanel", "i_blip")));
    };
    const double caught = Number("Keeper", "fishCaught");
    ASSERT_TRUE(Play(kSonarRecording, "hud-sonar.rec",
                     [this]
                     {
                         ClickOn(First("RadarButton"), 40);
                         Wait(10);
                         CatchAFish();
                         Wait(10);
                     }));
    ASSERT_TRUE(Driver().Running());
    std::printf("sonar: %d frames held, %d with the lure out, trail %d samples, minimap %d frames\n", heldShown,
                castShown, trail, minimapShown);
    EXPECT_GE(heldShown, 20) << "the radar button held shows the panel";
    EXPECT_GE(castShown, 90) << "a cast shows the panel";
    EXPECT_GT(trail, 5) << "the lure's trail was recorded";
    EXPECT_GT(minimapShown, 0) << "the minimap showed the flight";
    EXPECT_GT(Number("Keeper", "fishCaught"), caught) << "a fish bites with the sonar and the minimap on";
    CheckPictures();
    // The radar picture shows through the housing's round window only: outside a circle a little wider than the
    // outer range ring, the panel's port holds the housing's slate, no green of the screen, a blip or the trail.
    const std::vector<uint8_t> shot = road_game::ReadBytes(Run_GetSavePrePend() + "hud-sonar.png");
    int32_t w = 0, h = 0;
    uint32_t* pixels = shot.empty() ? nullptr : Image_DecodePNG(shot.data(), shot.size(), w, h, false);
    ASSERT_NE(pixels, nullptr) << "the cast's picture";
    ASSERT_GT(port[2], 0) << "the panel's port";
    // The port in the picture's pixels (the window may be narrower or wider than the room's 1280 x 720), less its
    // edge's pixels, which the scaled port may share with the view under it.
    const double sx = double(w) / kScreenW, sy = double(h) / kScreenH;
    const double cx = (port[0] + port[2] * 0.5) * sx, cy = (port[1] + port[3] * 0.5) * sy;
    const double rx = port[2] * 0.47 * sx, ry = port[3] * 0.47 * sy;
    int32_t corners = 0, green = 0;
    for (int32_t y = std::max(int32_t(port[1] * sy) + 1, 0); y < std::min(int32_t((port[1] + port[3]) * sy) - 1, h);
         ++y)
        for (int32_t x = std::max(int32_t(port[0] * sx) + 1, 0); x < std::min(int32_t((port[0] + port[2]) * sx) - 1, w);
             ++x)
        {
            if (std::hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry) < 1) continue;
            const uint32_t p = pixels[y * w + x];
            const int32_t g = (p >> 8) & 0xff, b = (p >> 16) & 0xff;
            ++corners;
            green += g > b + 8;
        }
    Image_FreePixels(pixels);
    std::printf("sonar port %d,%d %dx%d in %dx%d: %d of %d pixels outside the window are green\n", port[0], port[1],
                port[2], port[3], w, h, green, corners);
    EXPECT_GT(corners, port[2] * port[3] * sx * sy / 8) << "the port's corners lie in the picture";
    EXPECT_EQ(green, 0) << "the picture shows outside the housing's window";
}

const std::string kShopRecording = std::string(PW_ROAD_DATA_DIR) + "/shop.rec";

class ShopPlayThrough : public HudShopPlayBack
{
  protected:
    static constexpr int32_t kGoodRod = 1;
    int32_t m_sailFrames = 0;
    static constexpr double kGoodRodPrice = 750;
};

TEST_F(ShopPlayThrough, LevelTwoOpensTheRodShopAndASaleBuysTheGoodRod)
{
    if (!HasRecording(kShopRecording))
        GTEST_SKIP() << "no recorded shop play-through in " << kShopRecording << " (scripts/record-road records one)";
    // A slot saved at level 1, a few points short of level 2, with a little less money than the Good Rod costs.
    ASSERT_TRUE(EnterTheWorld("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"1.000000\"\nexperience="
                              "\"245.000000\"\ndollars=\"745.000000\"\n"));
    EXPECT_EQ(m_levelAtStart, 1) << "the saved level";
    EXPECT_FALSE(Get(First("icon_Rods"), "unlocked").real() > 0.5) << "locked until level 2";
    double dollarsBeforeBuying = -1;
    m_moments = {{"shop-play-levelup.png", [this] { return m_levelFrames == 40; }},
                 {"shop-play-rods.png", [this] { return m_dealtFrames == 25; }},
                 {"shop-play-bought.png", []
                  {
                      return Number("Rod", "rod_id") == kGoodRod && Count("Handler") == 0 &&
                             Number("Wallet", "dollars") == Number("Keeper", "dollars");
                  }}};
    m_onFrame = [&]
    {
        if (Count("RodCard") == 3 && dollarsBeforeBuying < 0) dollarsBeforeBuying = Number("Keeper", "dollars");
        if (Number("RodMenu", "done_spawning") > 0.5) ++m_dealtFrames;
    };
    ASSERT_TRUE(Play(kShopRecording, "shop.rec",
                     [this]
                     {
                         CatchAFish();
                         RunUntil([this] { return m_moments[0].taken; }, 600);
                         Sell();
                         OpenShop("icon_Rods", "RodMenu");
                         ClickOn(CardOf("RodCard", kGoodRod));
                         RunUntil([this] { return m_moments[2].taken; }, 120);
                         Wait(10);
                     }));
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Number("Keeper", "level"), 2);
    EXPECT_TRUE(Get(First("icon_Rods"), "unlocked").real() > 0.5);
    EXPECT_GE(dollarsBeforeBuying, kGoodRodPrice) << "the sale paid for the rod";
    EXPECT_NEAR(Number("Keeper", "dollars"), dollarsBeforeBuying - kGoodRodPrice, 1e-6);
    EXPECT_EQ(Number("Rod", "rod_id"), kGoodRod) << "bought and equipped";
    EXPECT_EQ(Count("Handler"), 0) << "the purchase closes the shop";
    CheckPictures();
}

const std::string kBoatRecording = std::string(PW_ROAD_DATA_DIR) + "/shop-boat.rec";

TEST_F(ShopPlayThrough, AtLevelEightTheBasicBoatSailsAndARocketCarriesTheCastOut)
{
    if (!HasRecording(kBoatRecording))
        GTEST_SKIP() << "no recorded shop play-through in " << kBoatRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(EnterTheWorld("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"8.000000\"\n"
                              "dollars=\"40000.000000\"\n" +
                              kOpenShops));
    EXPECT_EQ(m_levelAtStart, 8) << "the saved level";
    EXPECT_EQ(Count("Boat"), 0) << "no boat yet";
    constexpr int32_t kBasicBoat = 1, kRocket = 0;
    double shoreX = -1, sailedX = -1, dollarsBeforeBoat = -1, dollarsBeforeRocket = -1;
    int32_t rocketFlightFrames = 0;
    m_moments = {{"shop-play-boats.png", [this] { return m_dealtFrames == 25 && Count("BoatCard") > 0; }},
                 {"shop-play-sailing.png", [this] { return m_sailFrames == 40; }},
                 {"shop-play-rocket.png", [&] { return rocketFlightFrames == 12; }}};
    m_onFrame = [&]
    {
        const bool dealt = Count("Handler") > 0 && Number("CardHandler", "done_spawning") > 0.5;
        m_dealtFrames = dealt ? m_dealtFrames + 1 : 0;
        if (Count("BoatCard") > 0 && dollarsBeforeBoat < 0) dollarsBeforeBoat = Number("Keeper", "dollars");
        if (Count("LureCard") > 0 && dollarsBeforeRocket < 0) dollarsBeforeRocket = Number("Keeper", "dollars");
        if (Count("Boat") > 0 && shoreX < 0) shoreX = Number("Boat", "x");
        if (Count("Boat") > 0 && Number("Boat", "x") > shoreX + 1) ++m_sailFrames;
        if (Count("Rocket") > 0 && Number("Lure", "state") == 1) ++rocketFlightFrames;
        if (Count("Boat") > 0) sailedX = std::max(sailedX, Number("Boat", "x"));
    };
    ASSERT_TRUE(Play(kBoatRecording, "shop-boat.rec",
                     [this]
                     {
                         OpenShop("icon_Boats", "BoatMenu");
                         ClickOn(CardOf("BoatCard", kBasicBoat));
                         Wait(30);
                         // Off the shore to the right, then a cast with the rocket on the line.
                         PushKey(true, SDLK_d);
                         Wait(90);
                         PushKey(false, SDLK_d);
                         Wait(30);
                         OpenShop("icon_Lures", "LureMenu");
                         ClickOn(CardOf("LureCard", kRocket));
                         Wait(20);
                         Cast(70);
                         Wait(30);
                         ReelIn();
                     }));
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Count("Boat"), 1) << "the Basic Boat bought and launched";
    EXPECT_NEAR(Number("Keeper", "dollars"), dollarsBeforeRocket - 400, 1e-6) << "the rocket's price";
    EXPECT_NEAR(dollarsBeforeRocket, dollarsBeforeBoat - 35000, 1e-6) << "the boat's price";
    EXPECT_GT(sailedX, shoreX + 100) << "the boat sails off the shore";
    EXPECT_GT(rocketFlightFrames, 0) << "the rocket flew with the cast";
    EXPECT_EQ(Count("Handler"), 0);
    CheckPictures();
}

const std::string kMinimapRecording = std::string(PW_ROAD_DATA_DIR) + "/shop-minimap.rec";

TEST_F(ShopPlayThrough, TenQuestsDoneBuyTheMinimapThatFollowsTheLureUntilSwitchedOff)
{
    if (!HasRecording(kMinimapRecording))
        GTEST_SKIP() << "no recorded shop play-through in " << kMinimapRecording
                     << " (scripts/record-road records one)";
    ASSERT_TRUE(EnterTheWorld("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"14.000000\"\n"
                              "dollars=\"6000.000000\"\ncounter5=\"10.000000\"\n" +
                              kOpenShops + "icon_Tools=\"1.000000\"\n"));
    EXPECT_EQ(m_levelAtStart, 14) << "the saved level";
    constexpr int32_t kMinimap = 0;
    int32_t followed = 0, strayed = 0, shownAfterOff = 0;
    bool switchedOff = false, wasActive = false;
    m_moments = {{"shop-play-tools.png", [this] { return m_dealtFrames == 25 && Count("ToolCard") > 0; }},
                 {"shop-play-minimap.png", [&] { return followed == 15; }}};
    m_onFrame = [&]
    {
        const bool dealt = Count("Handler") > 0 && Number("CardHandler", "done_spawning") > 0.5;
        m_dealtFrames = dealt ? m_dealtFrames + 1 : 0;
        const bool active = Number("Minimap", "active") > 0.5;
        if (wasActive && !active) switchedOff = true;
        wasActive = active;
        const bool shown = Builtin("view_get_visible", nullptr, {1}).real() > 0.5;
        if (switchedOff && shown) ++shownAfterOff;
        if (!shown || switchedOff) return;
        // View 1 keeps the lure at its place: 0.8 of its height from the left, 80 from the top.
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {1});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
        const double vh = Builtin("camera_get_view_height", nullptr, {camera}).real();
        if (std::abs(Number("Lure", "x") - 0.8 * vh - vx) < 30 && std::abs(Number("Lure", "y") - 80 - vy) < 30)
            ++followed;
        else
            ++strayed;
    };
    ASSERT_TRUE(Play(kMinimapRecording, "shop-minimap.rec",
                     [&]
                     {
                         OpenShop("icon_Tools", "ToolMenu");
                         ClickOn(CardOf("ToolCard", kMinimap));
                         Wait(30);
                         Cast(70);
                         Wait(30);
                         ReelIn();
                         OpenShop("icon_Tools", "ToolMenu");
                         ClickOn(CardOf("ToolCard", kMinimap));
                         Wait(30);
                         Cast(70);
                         Wait(30);
                         ReelIn();
                     }));
    ASSERT_TRUE(Driver().Running());
    std::printf("minimap: %d frames on the lure, %d away, %d shown after switching off\n", followed, strayed,
                shownAfterOff);
    EXPECT_NEAR(Number("Keeper", "dollars"), 1000, 1e-6) << "the minimap's price";
    EXPECT_GT(followed, 15) << "the minimap follows the lure";
    EXPECT_EQ(strayed, 0);
    EXPECT_LT(Number("Minimap", "active"), 0.5) << "switched off by its card";
    EXPECT_EQ(shownAfterOff, 0) << "a switched-off minimap stays hidden";
    CheckPictures();
}

const std::string kGearRecording = std::string(PW_ROAD_DATA_DIR) + "/gear.rec";

// Rod upgrades and hats played back: a slot of level 8 with the Good Rod equipped and the Cowboy Hat found (caught in
// an earlier game and sold, so the hat catalogue sells it back at three times its value); its card opens the upgrade
// slots, the first slot the upgrade menu, and Scouting is bought into it (the icon grid shows it). The hat catalogue's
// icon opens it, and the Cowboy Hat's row buys the hat and puts it on. After the game ends and starts again the rod,
// its upgrade and the worn hat are back. (A hat caught at sea is left to a save: hats spawn at random places along the
// seabed, below where a lure without the Sinker reaches before level 25.)
class GearPlayThrough : public HudShopPlayBack
{
  protected:
    static double Slot(int32_t rod, int32_t slot)
    {
        CInstance* data = First("UpgradeData");
        if (!data) return -3;
        const pwl::Value rods = Get(data, "upg");
        return Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {rods, rod}), slot}).real();
    }
    static std::string WornHat()
    {
        const double hat = Number("Keeper", "gear");
        CInstance* i = hat > 0 ? Instance_Find(int32_t(hat)) : nullptr;
        return i ? Object_GetName(Get(i, "object_index").int32()) : "";
    }
    // The Cowboy Hat's row of the hat table and its value.
    static constexpr int32_t kGoodRod = 1, kScouting = 0, kCowboyHat = 2, kCowboyHatValue = 1500;
};

TEST_F(GearPlayThrough, ScoutingGoesIntoTheGoodRodAFoundHatIsBoughtAndWornAndARestartKeepsBoth)
{
    if (!HasRecording(kGearRecording))
        GTEST_SKIP() << "no recorded gear play-through in " << kGearRecording << " (scripts/record-road records one)";
    std::string slot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"8.000000\"\n"
                       "dollars=\"5000.000000\"\nactiverod=\"1.000000\"\n" +
                       kOpenShops + "icon_HatsNew=\"1.000000\"\n[Hatalog]\nhat" + std::to_string(kCowboyHat) +
                       "=\"1.000000\"\n";
    Own(slot, "rod1");
    ASSERT_TRUE(EnterTheWorld(slot));
    ASSERT_EQ(Number("Rod", "rod_id"), kGoodRod) << "the slot's rod";
    EXPECT_EQ(Slot(kGoodRod, 0), -1) << "an empty first slot";
    const std::string before = WornHat();
    double dollarsBeforeScouting = -1, dollarsBeforeHat = -1;
    m_moments = {{"gear-slots.png", [this] { return m_dealtFrames == 25 && Count("UpgradeSlot") > 0; }},
                 {"gear-grid.png", [this] { return m_boughtFrames == 20; }},
                 {"gear-hatalog.png", [this] { return m_hatMenuFrames == 30; }},
                 {"gear-worn.png", [this] { return m_wornFrames == 30; }}};
    m_onFrame = [&]
    {
        const bool dealt = Count("Handler") > 0 && Number("RowHandler", "done_spawning") > 0.5;
        m_dealtFrames = dealt ? m_dealtFrames + 1 : 0;
        if (Count("UpgradeSlot") > 0 && dollarsBeforeScouting < 0) dollarsBeforeScouting = Number("Keeper", "dollars");
        const bool bought = Slot(kGoodRod, 0) == kScouting;
        if (bought && Count("Handler") == 0 && Count("Hatalog") == 0 && WornHat().empty()) ++m_boughtFrames;
        if (Count("HatalogItem") > 0)
        {
            if (dollarsBeforeHat < 0) dollarsBeforeHat = Number("Keeper", "dollars");
            ++m_hatMenuFrames;
        }
        if (WornHat() == "CowboyHat") ++m_wornFrames;
    };
    ASSERT_TRUE(Play(kGearRecording, "gear.rec",
                     [&]
                     {
                         OpenShop("icon_Rods", "RodMenu");
                         ClickOn(CardOf("RodCard", kGoodRod));
                         WaitForDeal("UpgradeSlotMenu");
                         ClickOn(CardOf("UpgradeSlot", 0, "slot_id"));
                         WaitForDeal("UpgradeMenu");
                         ClickOn(CardOf("UpgradeCard", kScouting, "card_id"));
                         WaitForDeal("UpgradeSlotMenu");
                         Press(SDLK_BACKSPACE);
                         Wait(30);
                         // The hat catalogue from its icon; the Cowboy Hat's row buys it and puts it on.
                         ClickOn("icon_HatsNew");
                         RunUntil([] { return Count("HatalogItem") > 0; }, 60);
                         Wait(40);
                         ClickOn(CardOf("HatalogItem", kCowboyHat, "index"));
                         Wait(40);
                     }));
    ASSERT_TRUE(Driver().Running());
    std::printf("hat worn before %s, after %s\n", before.c_str(), WornHat().c_str());
    EXPECT_EQ(Slot(kGoodRod, 0), kScouting) << "Scouting in the Good Rod's first slot";
    EXPECT_EQ(dollarsBeforeScouting - dollarsBeforeHat, 300) << "Scouting's price on the Good Rod";
    EXPECT_EQ(dollarsBeforeHat - Number("Keeper", "dollars"), 3 * kCowboyHatValue) << "a found hat's price";
    EXPECT_EQ(WornHat(), "CowboyHat") << "the bought hat is worn";
    EXPECT_EQ(Count("Hatalog"), 0) << "the purchase closes the catalogue";
    CheckPictures();

    // Leaving the game saves the slot; the next start loads the rod, its upgrade and the worn hat.
    const double dollars = Number("Keeper", "dollars");
    Driver().Finish();
    ASSERT_TRUE(StartGame());
    const int32_t world = Room_Find("NewWorld");
    RunUntil([&] { return Run_CurrentRoomIndex() == world; }, 600);
    Wait(10);
    EXPECT_EQ(Number("Rod", "rod_id"), kGoodRod);
    EXPECT_EQ(Slot(kGoodRod, 0), kScouting);
    EXPECT_EQ(WornHat(), "CowboyHat");
    EXPECT_EQ(Number("Keeper", "level"), 8);
    EXPECT_EQ(Number("Keeper", "dollars"), dollars) << "the money left";
}

} // namespace hud_shop_playback
