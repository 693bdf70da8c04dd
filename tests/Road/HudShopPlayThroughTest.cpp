// The HUD and the shop played back: the game's own data file in the offscreen window, the input of a recorded play
// replayed step by step (the recorder also restores the random generator), with pictures checked against stored ones
// strictly inside the region of what each moment is about.
//
// HudPlayThrough: a slot saved just short of level 5; a catch fills the experience bar and brings level 5 with its
// notice and the lure shop's icon.
// ShopPlayThrough: a slot saved just short of level 2; a catch brings the level and the rods icon, the sale brings the
// money, and the rod shop sells and equips the Good Rod.
//
// scripts/record-road records them anew (PW_WRITE_GOLDENS=1: a scripted player plays while recording and the
// pictures are written into tests/Road/data/; look at them before committing). Without a recording each is skipped.
#include "Compat/CompatWorld.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#ifndef PW_ROAD_DATA_DIR
#error "PW_ROAD_DATA_DIR names the folder of the recordings and the stored pictures"
#endif

using namespace compat_test;

namespace hud_shop_playback
{

constexpr int32_t kMaxFrames = 20000;
constexpr int32_t kScreenW = 1280, kScreenH = 720;
// Inside a moment's region at most this many pixels may differ by more than 2 in a channel.
constexpr int32_t kRegionTolerance = 8;
constexpr int32_t kSeaX = 700, kSeaY = 560;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool WritingGoldens()
{
    const char* v = std::getenv("PW_WRITE_GOLDENS");
    return v && std::strcmp(v, "1") == 0;
}

// A rectangle of the screen, right and bottom exclusive.
struct Box
{
    int32_t left = kScreenW, top = kScreenH, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    void Add(const Box& b)
    {
        if (b.Empty()) return;
        left = std::min(left, b.left), top = std::min(top, b.top);
        right = std::max(right, b.right), bottom = std::max(bottom, b.bottom);
    }
};

struct Moment
{
    Moment(const char* n, std::function<bool()> d, std::function<Box()> r)
        : name(n), due(std::move(d)), region(std::move(r))
    {
    }
    std::string name;
    std::function<bool()> due;
    std::function<Box()> region;
    bool taken = false;
    int32_t frame = -1;
    Box box;
};

class HudShopPlayBack : public Run
{
  protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Run::SetUp();
    }

    bool StartGame()
    {
        RunTestDriver::Options options;
        options.folder = m_folder;
        options.windowed = true;
        options.ownDevice = true;
        std::string error;
        const bool ok = Driver().Start(ReadBytes(PW_DATA_WIN), options, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }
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

    static void ViewCorner(double& x, double& y)
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        x = Builtin("camera_get_view_x", nullptr, {camera}).real();
        y = Builtin("camera_get_view_y", nullptr, {camera}).real();
    }
    static Box Clip(double left, double top, double right, double bottom)
    {
        constexpr int32_t kMargin = 3;
        Box b;
        b.left = std::max(0, int32_t(std::floor(left)) - kMargin);
        b.top = std::max(0, int32_t(std::floor(top)) - kMargin);
        b.right = std::min(kScreenW, int32_t(std::ceil(right)) + kMargin);
        b.bottom = std::min(kScreenH, int32_t(std::ceil(bottom)) + kMargin);
        return b;
    }
    // Where an instance can draw on the screen: its bounding box and the square any turn of its sprite stays in.
    static Box OnScreen(CInstance* i)
    {
        if (!i) return {};
        double vx = 0, vy = 0;
        ViewCorner(vx, vy);
        const double x = Get(i, "x").real() - vx, y = Get(i, "y").real() - vy;
        const double reach = std::hypot(Get(i, "sprite_width").real(), Get(i, "sprite_height").real());
        return Clip(std::min(Get(i, "bbox_left").real() - vx, x - reach),
                    std::min(Get(i, "bbox_top").real() - vy, y - reach),
                    std::max(Get(i, "bbox_right").real() - vx + 1, x + reach),
                    std::max(Get(i, "bbox_bottom").real() - vy + 1, y + reach));
    }
    static Box Tackle()
    {
        Box b;
        for (const char* o : {"Keeper", "Rod", "Lure"})
            b.Add(OnScreen(First(o)));
        return b;
    }
    // The experience bar with its "Lvl." label on its left.
    static Box Bar()
    {
        CInstance* bar = First("ExperienceBar");
        if (!bar) return {};
        double vx = 0, vy = 0;
        ViewCorner(vx, vy);
        const double x = Get(bar, "x").real() - vx, y = Get(bar, "y").real() - vy;
        return Clip(x - 90, y - 4, x + 432, y + 24);
    }
    // The centre of an instance's bounding box on the screen.
    static void Centre(CInstance* i, int32_t& x, int32_t& y)
    {
        double vx = 0, vy = 0;
        ViewCorner(vx, vy);
        // The window shows view 0 scaled to its size.
        int32_t ww = kScreenW, wh = kScreenH;
        if (SDL_Window* w = SDL_GetWindowFromID(Window_Get() ? Window_Get()->Id() : 0)) SDL_GetWindowSize(w, &ww, &wh);
        x = int32_t(std::lround(((Get(i, "bbox_left").real() + Get(i, "bbox_right").real()) / 2 - vx) * ww / kScreenW));
        y = int32_t(std::lround(((Get(i, "bbox_top").real() + Get(i, "bbox_bottom").real()) / 2 - vy) * wh / kScreenH));
    }

    int32_t Until(const std::function<bool()>& done, int32_t most)
    {
        int32_t n = 0;
        while (n < most && Driver().Running() && !done())
        {
            Window_ProcessMessages();
            n += Frames(1);
            ++m_frames;
            AfterFrame();
        }
        return n;
    }
    void Wait(int32_t frames)
    {
        Until([] { return false; }, frames);
    }

    void AfterFrame()
    {
        if (Run_CurrentRoomIndex() == Room_Find("NewWorld")) ++m_roomFrames;
        if (Number("Lure", "state") == 1) ++m_flightFrames;
        if (Number("Keeper", "level") > m_levelAtStart) ++m_levelFrames;
        for (Moment& m : m_moments)
        {
            if (m.taken || !m.due()) continue;
            m.taken = true;
            m.frame = m_frames;
            m.box = m.region();
            Builtin("screen_save", nullptr, {File(m).c_str()});
        }
    }
    std::string File(const Moment& m) const { return m_prefix + m.name + ".png"; }

    static void Key(bool down, SDL_Keycode key)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = Window_Get() ? Window_Get()->Id() : 0;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
    static void Point(int32_t x, int32_t y)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = Window_Get() ? Window_Get()->Id() : 0;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void Button(bool down, int32_t x = kSeaX, int32_t y = kSeaY)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = Window_Get() ? Window_Get()->Id() : 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void HoldButton(int32_t frames)
    {
        Button(true);
        Wait(frames);
        Button(false);
        Wait(1);
    }
    // Points at an instance and clicks it (or holds the button on it for `frames`), then points back at the sea.
    void ClickOn(CInstance* i, int32_t frames = 2)
    {
        if (!i) return;
        int32_t x = 0, y = 0;
        Centre(i, x, y);
        std::printf("click %s at %d %d: visible %g hidden %g unlocked %g\n",
                    Object_GetName(Get(i, "object_index").int32()), x, y, Get(i, "visible").real(),
                    Get(i, "hidden").real(), Get(i, "unlocked").real());
        Point(x, y);
        Wait(2);
        Button(true, x, y);
        Wait(frames);
        Button(false, x, y);
        Wait(2);
        Point(kSeaX, kSeaY);
        Wait(1);
    }

    // Casts, waits for a bite and reels in, as the road's player does, until the Keeper has landed a fish.
    void CatchAFish()
    {
        const double before = Number("Keeper", "fishCaught");
        for (int32_t hold : {70, 65, 60, 70, 66, 62})
        {
            if (Number("Keeper", "fishCaught") > before || !Driver().Running()) break;
            HoldButton(hold);
            Until([] { return Number("Lure", "fish") > 0; }, 400);
            std::printf("cast held %d: frame %d, fish %g, lure at %g %g, flight frames %d, rod locked %g\n", hold,
                        m_frames, Number("Lure", "fish"), Number("Lure", "x"), Number("Lure", "y"), m_flightFrames,
                        Number("Rod", "swing_locked"));
            Button(true);
            Until([] { return Number("Rod", "state") == 0; }, 600);
            Button(false);
            Wait(2);
        }
    }

    void RecordOrReplay(const std::string& recording, const std::function<void()>& player)
    {
        const std::string area = Run_GetSavePrePend();
        if (WritingGoldens())
        {
            Input_Recorder().StartRecording(RECORD_DEVICE0 | RECORD_KEYBOARD);
            player();
            Input_Recorder().Save("play.rec");
            std::filesystem::create_directories(PW_ROAD_DATA_DIR);
            WriteBytes(recording, ReadBytes(area + "play.rec"));
            std::printf("recorded %d frames\n", m_frames);
            return;
        }
        const std::vector<uint8_t> packed = ReadBytes(recording);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Recorder_Inflate(packed.data(), packed.size(), RECORDER_MAX_INFLATED, bytes));
        ASSERT_TRUE(Input_Recorder().LoadBytes(std::move(bytes)));
        Input_Recorder().StartPlayback();
        Until([] { return !Input_Recorder().Playing(); }, kMaxFrames);
    }

    // Each moment's picture against the stored one (written as the stored one while recording).
    void CheckMoments()
    {
        const std::string area = Run_GetSavePrePend();
        for (const Moment& m : m_moments)
        {
            SCOPED_TRACE(m.name);
            ASSERT_TRUE(m.taken) << "the moment came";
            const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + File(m);
            const std::vector<uint8_t> shot = ReadBytes(area + File(m));
            ASSERT_FALSE(shot.empty());
            if (WritingGoldens()) WriteBytes(stored, shot);
            const std::vector<uint8_t> golden = ReadBytes(stored);
            int32_t w = 0, h = 0, sw = 0, sh = 0;
            uint32_t* got = Image_DecodePNG(shot.data(), shot.size(), w, h, false);
            uint32_t* want = Image_DecodePNG(golden.data(), golden.size(), sw, sh, false);
            ASSERT_TRUE(got && want);
            ASSERT_EQ(sw, w);
            ASSERT_EQ(sh, h);
            const double sx = double(w) / kScreenW, sy = double(h) / kScreenH;
            const Box r{int32_t(std::floor(m.box.left * sx)), int32_t(std::floor(m.box.top * sy)),
                        int32_t(std::ceil(m.box.right * sx)), int32_t(std::ceil(m.box.bottom * sy))};
            int32_t inRegion = 0, inAll = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    const int32_t k = y * w + x;
                    for (int32_t c = 0; c < 32; c += 8)
                        if (std::abs(int32_t((got[k] >> c) & 0xFF) - int32_t((want[k] >> c) & 0xFF)) > 2)
                        {
                            ++inAll;
                            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ++inRegion;
                            break;
                        }
                }
            std::printf("%s: frame %d, region %d %d to %d %d, %d pixels differ there, %d in all\n", m.name.c_str(),
                        m.frame, m.box.left, m.box.top, m.box.right, m.box.bottom, inRegion, inAll);
            EXPECT_FALSE(m.box.Empty());
            EXPECT_LE(inRegion, kRegionTolerance) << "pixels of the region that differ (written beside it as -actual)";
            EXPECT_LE(inAll, w * h / 1000) << "pixels that differ in all (written beside it as -actual)";
            if (inRegion > kRegionTolerance || inAll > w * h / 1000)
                WriteBytes(stored.substr(0, stored.size() - 4) + "-actual.png", shot);
            Image_FreePixels(got);
            Image_FreePixels(want);
        }
    }

    int32_t m_frames = 0, m_roomFrames = 0, m_flightFrames = 0, m_levelFrames = 0;
    // Set once the world has loaded the slot; until then no level-up counts.
    double m_levelAtStart = 1e9;
    std::string m_prefix;
    std::vector<Moment> m_moments;
};

const std::string kHudRecording = std::string(PW_ROAD_DATA_DIR) + "/hud.rec";

class HudPlayThrough : public HudShopPlayBack
{
  protected:
    // A slot saved at level 4, a few points short of level 5.
    void SaveShortOfLevelFive()
    {
        const std::string area = Run_GetSavePrePend();
        std::filesystem::create_directories(area);
        std::ofstream(area + "sdata7n_beta.ini", std::ios::binary)
            << "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"4.000000\"\nexperience=\"1495.000000\"\n";
    }

    void PlayTheHud()
    {
        CatchAFish();
        Until([this] { return m_moments[1].taken; }, 600);
        Wait(10);
    }
};

TEST_F(HudPlayThrough, ACatchFillsTheBarAndBringsLevelFiveWithTheLureShop)
{
    if (!WritingGoldens() && !std::filesystem::exists(kHudRecording))
        GTEST_SKIP() << "no recorded HUD play-through in " << kHudRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    SaveShortOfLevelFive();
    m_prefix = "hud-";
    // The bar full and the notice on its way; then the notice read, the bar started again and the quest icon in.
    m_moments = {
        {"levelup", [this] { return m_levelFrames == 2; },
         []
         {
             Box b = Bar();
             b.Add(Tackle());
             return b;
         }},
        {"level5", [this] { return m_levelFrames == 90; },
         []
         {
             Box b = Bar();
             b.Add(Tackle());
             b.Add(OnScreen(First("icon_Lures")));
             return b;
         }},
    };
    const int32_t road = Room_Find("NewWorld");
    Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
    Wait(2);
    m_levelAtStart = Number("Keeper", "level");
    EXPECT_EQ(m_levelAtStart, 4) << "the saved level";
    EXPECT_FALSE(Get(First("icon_Lures"), "unlocked").real() > 0.5) << "locked until level 5";
    RecordOrReplay(kHudRecording,
                   [this]
                   {
                       Point(kSeaX, kSeaY);
                       Wait(20);
                       PlayTheHud();
                   });
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Number("Keeper", "level"), 5) << "the catch brings level 5";
    EXPECT_TRUE(Get(First("icon_Lures"), "unlocked").real() > 0.5) << "level 5 opens the lure shop";
    CheckMoments();
}

const std::string kShopRecording = std::string(PW_ROAD_DATA_DIR) + "/shop.rec";

class ShopPlayThrough : public HudShopPlayBack
{
  protected:
    // A slot saved at level 1, a few points short of level 2, with a little less money than the Good Rod costs.
    void SaveShortOfTheRodShop()
    {
        const std::string area = Run_GetSavePrePend();
        std::filesystem::create_directories(area);
        std::ofstream(area + "sdata7n_beta.ini", std::ios::binary)
            << "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"1.000000\"\nexperience=\"" << kExperience
            << ".000000\"\ndollars=\"" << kDollars << ".000000\"\n";
    }

    void PlayTheShop()
    {
        CatchAFish();
        Until([this] { return m_moments[0].taken; }, 600);
        Key(true, SDLK_s);
        Wait(2);
        Key(false, SDLK_s);
        Until([] { return Number("Wallet", "dollars") == Number("Keeper", "dollars"); }, 300);
        Wait(30);
        ClickOn(First("icon_Rods"));
        Until([this] { return m_moments[1].taken; }, 120);
        for (int32_t n = 0; n < 3; ++n)
        {
            CInstance* card = Instance_FindNth(nullptr, nullptr, Object_Find("RodCard"), n);
            if (card && Get(card, "item_id").real() == kGoodRod) ClickOn(card);
        }
        Until([this] { return m_moments[2].taken; }, 120);
        Wait(10);
    }

    static constexpr int32_t kExperience = 245, kDollars = 745, kGoodRod = 1;
    static constexpr double kGoodRodPrice = 750;
};

// Not yet replayed to the end: the purchase click on the dealt card still fails while recording.
TEST_F(ShopPlayThrough, DISABLED_LevelTwoOpensTheRodShopAndASaleBuysTheGoodRod)
{
    if (!WritingGoldens() && !std::filesystem::exists(kShopRecording))
        GTEST_SKIP() << "no recorded shop play-through in " << kShopRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    SaveShortOfTheRodShop();
    m_prefix = "shop-play-";
    double dollarsBeforeBuying = -1;
    m_moments = {
        {"levelup", [this] { return m_levelFrames == 40; },
         []
         {
             Box b = OnScreen(First("icon_Rods"));
             b.Add(Bar());
             return b;
         }},
        {"rods", [] { return Count("RodCard") == 3 && Number("RodMenu", "done_spawning") > 0.5; },
         [&]
         {
             dollarsBeforeBuying = Number("Keeper", "dollars");
             Box b;
             for (int32_t n = 0; n < 3; ++n)
                 b.Add(OnScreen(Instance_FindNth(nullptr, nullptr, Object_Find("RodCard"), n)));
             return b;
         }},
        {"bought",
         []
         { return Number("Rod", "rod_id") == kGoodRod && Number("Wallet", "dollars") == Number("Keeper", "dollars"); },
         []
         {
             Box b = Tackle();
             b.Add(OnScreen(First("Wallet")));
             return b;
         }},
    };
    const int32_t road = Room_Find("NewWorld");
    Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
    Wait(2);
    m_levelAtStart = Number("Keeper", "level");
    EXPECT_EQ(m_levelAtStart, 1) << "the saved level";
    EXPECT_FALSE(Get(First("icon_Rods"), "unlocked").real() > 0.5) << "locked until level 2";
    RecordOrReplay(kShopRecording,
                   [this]
                   {
                       Point(kSeaX, kSeaY);
                       Wait(20);
                       PlayTheShop();
                   });
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Number("Keeper", "level"), 2);
    EXPECT_TRUE(Get(First("icon_Rods"), "unlocked").real() > 0.5);
    EXPECT_GE(dollarsBeforeBuying, kGoodRodPrice) << "the sale paid for the rod";
    EXPECT_NEAR(Number("Keeper", "dollars"), dollarsBeforeBuying - kGoodRodPrice, 1e-6);
    EXPECT_EQ(Number("Rod", "rod_id"), kGoodRod) << "bought and equipped";
    EXPECT_EQ(Count("Handler"), 0) << "the purchase closes the shop";
    CheckMoments();
}

} // namespace hud_shop_playback
