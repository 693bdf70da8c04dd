// The road played back: the game's own data file in the offscreen window on OpenGL, the input of a recorded
// play-through replayed step by step (the recorder also restores the random generator), then checked: pictures at
// five moments (the rod at rest, the lure in flight, a fish on the line, the catch, after the sale) against stored
// ones, strictly inside the region of what the moment is about (the cat, the rod, the line, the lure and the fish, or
// the wallet after the sale), the sale's amount and the wallet's figure, the slot files written with their sections
// and keys, and a second start that loads them; the catch book (RealGame.h) watches every frame of every run.
//
// scripts/record-road records it anew: with PW_WRITE_GOLDENS=1 in the environment the test plays the road itself
// instead (a scripted player's input through the window: cast and reel with the left button, sell with S) while
// recording, and writes the recording and the pictures into tests/Road/data/ (check the pictures by eye before
// committing). Without a recording it is skipped.
#include "Road/PlayerClicks.h"
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#ifndef PW_ROAD_DATA_DIR
#error "PW_ROAD_DATA_DIR names the folder of the recording and the stored picture"
#endif

using namespace compat_test;

namespace
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/road.rec";
// The longest play-through the test replays or records.
constexpr int32_t kMaxFrames = 20000;
// The screen: view 0's port, which keeps the Camera at its centre.
constexpr int32_t kScreenW = 1280, kScreenH = 720;
// No pixel may differ, inside a moment's region or out of it: a replay on one device draws the same pixels.
constexpr int32_t kRegionTolerance = road_game::kPictureTolerance;

using road_game::ReadBytes;
using road_game::WriteBytes;
using road_game::WritingGoldens;

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> b = ReadBytes(path);
    return std::string(b.begin(), b.end());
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

// One picture of the road: when it is taken (the first frame after which `due` holds) and the region of the screen
// that must match the stored picture strictly, worked out from the instances on screen at that frame.
struct Moment
{
    Moment(const char* n, std::function<bool()> d, std::function<Box()> r)
        : name(n), due(std::move(d)), region(std::move(r))
    {
    }
    const char* name;
    std::function<bool()> due;
    std::function<Box()> region;
    bool taken = false;
    int32_t frame = -1;
    Box box;
    const char* prefix = "road-";
    std::string File() const { return std::string(prefix) + name + ".png"; }
};

// A run of the real game (road_game::RealGame), so the catch book watches every frame of it.
class PlayThrough : public road_game::RealGame
{
  protected:
    bool StartRoad() { return StartGame(); }
    // A field of the first instance of an object (undefined when there is none).
    static pwl::Value Field(const char* object, const char* name)
    {
        CInstance* i = First(object);
        return i ? Get(i, name) : pwl::Value();
    }
    static double Number(const char* object, const char* name)
    {
        const pwl::Value v = Field(object, name);
        return v.undefined() ? 0 : v.real();
    }

    // View 0's top left corner in the room.
    static void ViewCorner(double& x, double& y)
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        x = Builtin("camera_get_view_x", nullptr, {camera}).real();
        y = Builtin("camera_get_view_y", nullptr, {camera}).real();
    }
    // Where an instance can draw on the screen: its bounding box and, as sprites are drawn turned about their origin
    // (and a drawing script may put them off the mask), the square around its position that any turn of its sprite
    // stays in; a few pixels wider on every side, empty when there is none.
    static Box OnScreen(CInstance* i)
    {
        Box b;
        if (!i) return b;
        double vx = 0, vy = 0;
        ViewCorner(vx, vy);
        const double x = Get(i, "x").real() - vx, y = Get(i, "y").real() - vy;
        const double reach = std::hypot(Get(i, "sprite_width").real(), Get(i, "sprite_height").real());
        const double left = std::min(Get(i, "bbox_left").real() - vx, x - reach);
        const double top = std::min(Get(i, "bbox_top").real() - vy, y - reach);
        const double right = std::max(Get(i, "bbox_right").real() - vx + 1, x + reach);
        const double bottom = std::max(Get(i, "bbox_bottom").real() - vy + 1, y + reach);
        constexpr int32_t kMargin = 3;
        b.left = std::max(0, int32_t(std::floor(left)) - kMargin);
        b.top = std::max(0, int32_t(std::floor(top)) - kMargin);
        b.right = std::min(kScreenW, int32_t(std::ceil(right)) + kMargin);
        b.bottom = std::min(kScreenH, int32_t(std::ceil(bottom)) + kMargin);
        return b;
    }
    // The cat, the rod and the lure, and so the line between the rod's tip and the lure.
    static Box Tackle()
    {
        Box b;
        for (const char* o : {"Keeper", "Rod", "Lure"})
            b.Add(OnScreen(First(o)));
        return b;
    }
    Box TackleAndFish() const
    {
        Box b = Tackle();
        b.Add(OnScreen(Instance_Find(m_fish)));
        return b;
    }

    // One frame of the game, then what the moments wait for.
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        ++m_frames;
        AfterFrame();
    }
    // Runs frames until `done` or the end of the game.
    void Until(const std::function<bool()>& done, int32_t most) { RunUntil(done, most); }

    // Counts what the moments wait for and takes each moment's picture at its frame.
    void AfterFrame()
    {
        if (Run_CurrentRoomIndex() == Room_Find("NewWorld")) ++m_roadFrames;
        if (Number("Lure", "state") == 1) ++m_flightFrames;
        if (Number("Boat", "fish_count") > 0) ++m_landedFrames;
        if (Number("Lure", "fish") > 0)
        {
            m_fish = int32_t(Number("Lure", "fish"));
            ++m_hookedFrames;
        }
        if (m_sold) ++m_soldFrames;
        for (Moment& m : m_moments)
        {
            if (m.taken || !m.due()) continue;
            m.taken = true;
            m.frame = m_frames;
            m.box = m.region();
            Builtin("screen_save", nullptr, {m.File().c_str()});
            if (std::strcmp(m.name, "catch") == 0)
            {
                CInstance* fish = Instance_Find(m_fish);
                m_fishValue = fish ? Get(fish, "value").real() : -1;
                m_dollarsAtCatch = Number("Keeper", "dollars");
            }
        }
        if (!m_sold && m_moments.size() > 3 && m_moments[3].taken && Number("Keeper", "dollars") > m_dollarsAtCatch)
            m_sold = true;
        if (m_onFrame) m_onFrame();
    }

    static void Key(bool down, SDL_Keycode key) { road_game::PushKey(down, key); }
    // The left button at a point of the sea, below the boat and away from the HUD.
    static void Button(bool down) { road_game::PushButton(down, kSeaX, kSeaY); }
    static void Point() { road_game::PushPointer(kSeaX, kSeaY); }
    void Hold(SDL_Keycode key, int32_t frames)
    {
        Key(true, key);
        Until([] { return false; }, frames);
        Key(false, key);
        Until([] { return false; }, 1);
    }
    void HoldButton(int32_t frames)
    {
        Button(true);
        Until([] { return false; }, frames);
        Button(false);
        Until([] { return false; }, 1);
    }
    static constexpr int kSeaX = 700, kSeaY = 560;

    // The scripted player: waits for the road (and its picture at rest), casts with the left button (held through
    // the backswing and let go at the end of the forward swing, so the lure flies out to sea), waits for a bite,
    // reels the fish in with the button held, sells it with S and watches the wallet.
    void PlayTheRoad()
    {
        const int32_t road = Room_Find("NewWorld");
        Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
        Point();
        Until([&] { return m_moments[0].taken; }, 60);
        for (int32_t hold : {70, 65, 60, 70})
        {
            if (m_moments[3].taken || !Driver().Running()) break;
            HoldButton(hold);
            Until([] { return Number("Lure", "fish") > 0; }, 400);
            std::printf("cast held %d: frame %d, fish %g, lure at %g %g\n", hold, m_frames, Number("Lure", "fish"),
                        Number("Lure", "x"), Number("Lure", "y"));
            Button(true);
            Until([] { return Number("Rod", "state") == 0; }, 600);
            Button(false);
            Until([] { return false; }, 2);
        }
        Hold(SDLK_s, 2);
        Until([&] { return m_moments[4].taken; }, 300);
        Until([] { return false; }, 10);
    }

    // Plays the scripted player while recording its input into `recording`, or replays the recording.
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

    // What the test itself does after each frame, in recording and in replay alike.
    std::function<void()> m_onFrame;
    int32_t m_frames = 0, m_roadFrames = 0, m_flightFrames = 0, m_hookedFrames = 0, m_soldFrames = 0;
    int32_t m_landedFrames = 0;
    int32_t m_fish = -1;
    bool m_sold = false;
    double m_fishValue = -1, m_dollarsAtCatch = 0;
    std::vector<Moment> m_moments{
        {"rest", [this] { return m_roadFrames == 20; }, [] { return Tackle(); }},
        {"flight", [this] { return m_flightFrames == 10; }, [] { return Tackle(); }},
        {"hooked", [this] { return m_hookedFrames == 30; }, [this] { return TackleAndFish(); }},
        {"catch", [] { return Number("Keeper", "fishCaught") > 0; }, [this] { return TackleAndFish(); }},
        // The wallet has rolled to the new amount and settled on its place.
        {"sold", [this] { return m_soldFrames >= 60 && Number("Wallet", "dollars") == Number("Keeper", "dollars"); },
         []
         {
             Box b = Tackle();
             b.Add(OnScreen(First("Wallet")));
             return b;
         }},
    };
};

// Differences between two pictures of the screen: pixels that differ in a channel, in the region and in all.
struct Difference
{
    int32_t inRegion = 0, inAll = 0;
};
// The region is in view 0's pixels; the picture is the window's, which shows the view scaled to fit.
Difference Compare(const uint32_t* got, const uint32_t* want, int32_t w, int32_t h, const Box& view)
{
    const double sx = double(w) / kScreenW, sy = double(h) / kScreenH;
    const Box region{int32_t(std::floor(view.left * sx)), int32_t(std::floor(view.top * sy)),
                     int32_t(std::ceil(view.right * sx)), int32_t(std::ceil(view.bottom * sy))};
    Difference d;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const int32_t k = y * w + x;
            for (int32_t c = 0; c < 32; c += 8)
                if (((got[k] >> c) & 0xFF) != ((want[k] >> c) & 0xFF))
                {
                    ++d.inAll;
                    if (x >= region.left && x < region.right && y >= region.top && y < region.bottom) ++d.inRegion;
                    break;
                }
        }
    return d;
}

// The pictures of the moments, against the stored ones (written as the stored ones while recording).
void CheckMoments(const std::vector<Moment>& moments, const std::string& area)
{
    for (const Moment& m : moments)
    {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(m.taken) << "the moment came";
        const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + m.File();
        const std::vector<uint8_t> shot = ReadBytes(area + m.File());
        ASSERT_FALSE(shot.empty());
        if (WritingGoldens()) WriteBytes(stored, shot);
        const std::vector<uint8_t> golden = ReadBytes(stored);
        int32_t w = 0, h = 0, sw = 0, sh = 0;
        uint32_t* got = Image_DecodePNG(shot.data(), shot.size(), w, h, false);
        uint32_t* want = Image_DecodePNG(golden.data(), golden.size(), sw, sh, false);
        ASSERT_TRUE(got && want);
        ASSERT_EQ(sw, w);
        ASSERT_EQ(sh, h);
        const Difference d = Compare(got, want, w, h, m.box);
        std::printf("%s: frame %d, region %d %d to %d %d, %d pixels differ there, %d in all\n", m.name, m.frame,
                    m.box.left, m.box.top, m.box.right, m.box.bottom, d.inRegion, d.inAll);
        EXPECT_FALSE(m.box.Empty()) << "what the moment is about lies on the screen";
        EXPECT_LE(d.inRegion, kRegionTolerance) << "pixels of the region that differ (written beside it as -actual)";
        EXPECT_LE(d.inAll, 0) << "pixels that differ from the stored picture (written beside it as -actual)";
        if (d.inRegion > kRegionTolerance || d.inAll > 0)
            WriteBytes(stored.substr(0, stored.size() - 4) + "-actual.png", shot);
        Image_FreePixels(got);
        Image_FreePixels(want);
    }
}

// The keys of one [section] of an INI text: the lines from its header to the next header.
std::string Section(const std::string& text, const std::string& name)
{
    const std::string header = "[" + name + "]";
    size_t at = text.find(header);
    if (at == std::string::npos) return {};
    at += header.size();
    const size_t end = text.find("\n[", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(PlayThrough, TheRoadPlaysBack)
{
    const bool writing = WritingGoldens();
    if (!writing && !std::filesystem::exists(kRecording))
        GTEST_SKIP() << "no recorded play-through in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartRoad());
    const std::string area = Run_GetSavePrePend();
    const double startDollars = Number("Keeper", "dollars");
    RecordOrReplay(kRecording, [this] { PlayTheRoad(); });
    ASSERT_TRUE(Driver().Running());

    // View 0 keeps the Camera at the centre of the screen.
    double vx = 0, vy = 0;
    ViewCorner(vx, vy);
    EXPECT_EQ(vx + kScreenW / 2, std::floor(Number("Camera", "x")));
    EXPECT_EQ(vy + kScreenH / 2, std::floor(Number("Camera", "y")));

    // The sale pays the caught fish's appraised value, and the wallet shows the new amount.
    ASSERT_TRUE(m_sold) << "the catch was sold";
    ASSERT_GT(m_fishValue, 0) << "a fish was caught, with a value";
    const double dollars = Number("Keeper", "dollars");
    EXPECT_EQ(dollars - m_dollarsAtCatch, m_fishValue);
    EXPECT_EQ(Number("Analytics", "cash_earned"), m_fishValue);
    EXPECT_EQ(m_dollarsAtCatch, startDollars) << "nothing was earned before the sale";
    EXPECT_EQ(Number("Wallet", "dollars"), dollars);
    EXPECT_TRUE(Get(First("Wallet"), "visible").real() > 0.5);

    CheckMoments(m_moments, area);

    // Leaving the room saves; the slot's files hold the sections and their keys.
    Driver().Finish();
    const struct
    {
        const char* file;
        const char* section;
        const char* key;
    } keys[] = {{"sdata7n_beta.ini", "Main", "dollars"},
                {"sdata7n_beta.ini", "Main", "level"},
                {"sdata7n_beta.ini", "Main", "datetime"},
                {"sdata7n_beta.ini", "Main", "counter8"},
                {"sdata7n_beta.ini", "Gone", "count"},
                {"meta.ini", "save7", "Dollars"},
                {"meta.ini", "save7", "Used"}};
    for (const auto& k : keys)
    {
        const std::string section = Section(ReadText(area + k.file), k.section);
        ASSERT_FALSE(section.empty()) << k.file << " [" << k.section << "]";
        EXPECT_NE(section.find(std::string("\n") + k.key + "=\""), std::string::npos)
            << k.file << " [" << k.section << "] " << k.key;
    }
    EXPECT_NE(Section(ReadText(area + "sdata7n_beta.ini"), "Main").find("\ndollars=\"" + std::to_string(int(dollars))),
              std::string::npos)
        << "the saved money is the money after the sale";

    // A second start loads them.
    ASSERT_TRUE(StartRoad());
    const int32_t road = Room_Find("NewWorld");
    Until([&] { return Run_CurrentRoomIndex() == road && Number("Keeper", "dollars") > 0; }, 600);
    EXPECT_EQ(Number("Keeper", "dollars"), dollars);
}

} // namespace

namespace
{

const std::string kBoatRecording = std::string(PW_ROAD_DATA_DIR) + "/boat.rec";

// The boat played back: a slot saved with the basic boat, a fish hooked and reeled in to the rod, then cast on the
// back swing into the boat, where it lies on the deck between the two halves of the hull, and sold at the shore.
class BoatPlayThrough : public PlayThrough
{
  protected:
    void SetUp() override
    {
        PlayThrough::SetUp();
        m_moments = {
            {"rest", [this] { return m_roadFrames == 20; }, [] { return TackleAndBoat(); }},
            {"hooked", [this] { return m_hookedFrames == 30; }, [this] { return TackleAndFish(); }},
            {"strike", [this] { return m_landedFrames == 1; }, [this] { return Landed(); }},
            {"catch", [this] { return m_landedFrames == 40; }, [this] { return Landed(); }},
            {"sold",
             [this] { return m_soldFrames >= 60 && Number("Wallet", "dollars") == Number("Keeper", "dollars"); },
             []
             {
                 Box b = TackleAndBoat();
                 b.Add(OnScreen(First("Wallet")));
                 return b;
             }},
        };
        for (Moment& m : m_moments)
            m.prefix = "boat-";
    }

    static Box TackleAndBoat()
    {
        Box b = Tackle();
        b.Add(OnScreen(First("Boat")));
        return b;
    }
    // The catch on the deck: the region, and whether the landed fish lies on the boat.
    Box Landed()
    {
        CInstance* fish = Instance_Find(m_fish);
        CInstance* boat = First("Boat");
        m_onDeck = fish && boat && Get(fish, "state").real() == 4 &&
                   Get(fish, "stick_target").real() == Get(boat, "id").real();
        Box b = TackleAndBoat();
        b.Add(OnScreen(fish));
        return b;
    }

    // A slot saved with the basic boat, read when the world starts.
    void SaveWithTheBoat()
    {
        road_game::SaveTheSlot(
            "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"1.000000\"\nlevel=\"5.000000\"\n");
    }

    // The scripted player: casts out and reels a fish in to the rod as the road does, then presses briefly, so the
    // lure goes on the back swing and flies back into the boat; waits for the fish to settle, sells with S.
    void PlayTheBoat()
    {
        const int32_t road = Room_Find("NewWorld");
        Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
        Point();
        Until([&] { return m_moments[0].taken; }, 60);
        for (int32_t hold : {70, 65, 60, 70})
        {
            if (Number("Lure", "fish") > 0 && Number("Rod", "state") == 0) break;
            HoldButton(hold);
            Until([] { return Number("Lure", "fish") > 0; }, 400);
            Button(true);
            Until([] { return Number("Rod", "state") == 0; }, 600);
            Button(false);
            Until([] { return false; }, 20);
        }
        // Off the shore first: at its origin the boat lies alongside the bank, and a cast let go behind the cat would
        // land on the bank instead of the deck.
        Key(true, SDLK_d);
        Until([] { return Number("Keeper", "x") > 2450; }, 600);
        Key(false, SDLK_d);
        Until([] { return false; }, 30);
        for (int32_t hold : {6, 8, 10, 12})
        {
            if (m_landedFrames > 0 || !Driver().Running()) break;
            HoldButton(hold);
            Until([this] { return m_landedFrames > 0 || Number("Lure", "state") == 2; }, 300);
            std::printf("back cast held %d: frame %d, lure state %g, boat fish %g\n", hold, m_frames,
                        Number("Lure", "state"), Number("Boat", "fish_count"));
            if (Number("Lure", "state") == 2)
            {
                Button(true);
                Until([] { return Number("Rod", "state") == 0; }, 600);
                Button(false);
                Until([] { return false; }, 20);
            }
        }
        Until([&] { return m_moments[3].taken; }, 120);
        // Back to the shore to sell.
        Key(true, SDLK_a);
        Until([] { return Number("Keeper", "atOrigin") > 0; }, 900);
        Key(false, SDLK_a);
        Until([] { return false; }, 10);
        Hold(SDLK_s, 2);
        Until([&] { return m_moments[4].taken; }, 300);
        Until([] { return false; }, 10);
    }

    bool m_onDeck = false;
};

TEST_F(BoatPlayThrough, AFishCastBackIntoTheBoatLiesOnTheDeckAndIsSold)
{
    if (!WritingGoldens() && !std::filesystem::exists(kBoatRecording))
        GTEST_SKIP() << "no recorded boat play-through in " << kBoatRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartRoad());
    SaveWithTheBoat();
    RecordOrReplay(kBoatRecording, [this] { PlayTheBoat(); });
    ASSERT_TRUE(Driver().Running());
    EXPECT_TRUE(m_onDeck) << "the landed fish lies on the boat";
    ASSERT_TRUE(m_sold) << "the catch was sold";
    ASSERT_GT(m_fishValue, 0);
    EXPECT_EQ(Number("Keeper", "dollars") - m_dollarsAtCatch, m_fishValue) << "one fish, no bonus";
    EXPECT_EQ(Number("Boat", "fish_count"), 0);
    CheckMoments(m_moments, Run_GetSavePrePend());
}

} // namespace

namespace
{

const std::string kToolsRecording = std::string(PW_ROAD_DATA_DIR) + "/tools.rec";

// The lure tools played back from a slot of level 17 with the lure shop and the rod shop open: a cast without a tool;
// the Rocket bought in the lure shop and the same cast again (it lands further out); the Detonator bought into the
// Basic Rod's first slot (the rod's card, the slot, the upgrade's card) and the Bomb in the lure shop; on the third
// cast the bomb rides out and a right click sets it off in the water, the picture taken in the middle of the blast.
class ToolsPlayThrough : public PlayThrough
{
  protected:
    void SetUp() override
    {
        PlayThrough::SetUp();
        m_moments = {
            {"rocket", [this] { return m_rocketFlightFrames == 12; }, [] { return TackleAndTools(); }},
            {"blast", [] { return Number("Explosion", "duration") == 12; },
             []
             {
                 Box b = Tackle();
                 b.Add(OnScreen(First("Explosion")));
                 return b;
             }},
        };
        for (Moment& m : m_moments)
            m.prefix = "tools-";
        m_onFrame = [this] { Track(); };
    }

    static Box TackleAndTools()
    {
        Box b = Tackle();
        b.Add(OnScreen(First("Rocket")));
        return b;
    }

    // A slot of level 17 (the Detonator comes with it) with the lure and rod shops open, the Rocket and the Bomb on
    // sale, and the upgrades of the levels up to 17 offered; the sky as by day (the light follows the clock).
    void SaveAtLevelSeventeen()
    {
        std::string ini = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"17.000000\"\n"
                          "dollars=\"2000.000000\"\nnightfall=\"1.000000\"\n"
                          "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
                          "icon_Lures=\"1.000000\"\nrod0=\"1.000000\"\nrod1=\"0.000000\"\nrod2=\"0.000000\"\n"
                          "lure0=\"1.000000\"\nlure1=\"1.000000\"\n[Upgrades]\n";
        for (int32_t upgrade : {0, 1, 2, 3, 4, 5, 7, 13, 15})
            ini += "unlocks" + std::to_string(upgrade) + "=\"1.000000\"\n";
        road_game::SaveTheSlot(ini);
    }

    // The landings, the money before and after each purchase and the blast, checked after every frame (the same
    // frames on replay).
    void Track()
    {
        const double lureState = Number("Lure", "state");
        if (lureState == 2 && m_lastLureState == 1) m_landings.push_back(Number("Lure", "x"));
        m_lastLureState = lureState;
        if (First("Rocket") && lureState == 1) ++m_rocketFlightFrames;
        const double dollars = Number("Keeper", "dollars");
        // The money as each shop deals its cards, and as the tool or the upgrade appears.
        if (Count("LureCard") > 0 && !m_inLureShop) m_shopDollars.push_back(dollars);
        m_inLureShop = Count("LureCard") > 0;
        if (Count("UpgradeCard") > 0 && m_dollarsBeforeUpgrade < 0) m_dollarsBeforeUpgrade = dollars;
        if (First("Rocket") && m_dollarsAfterRocket < 0) m_dollarsAfterRocket = dollars;
        if (First("Bomb") && m_dollarsAfterBomb < 0) m_dollarsAfterBomb = dollars;
        if (Slot(0, 0) == kDetonator && m_dollarsAfterUpgrade < 0) m_dollarsAfterUpgrade = dollars;
        if (First("Explosion")) m_blasted = true;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    // The upgrade in a slot of a rod (-1 empty).
    static double Slot(int32_t rod, int32_t slot)
    {
        CInstance* data = First("UpgradeData");
        if (!data) return -3;
        const pwl::Value rods = Get(data, "upg");
        return Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {rods, rod}), slot}).real();
    }

    static void RightButton(bool down) { road_game::PushRightButton(down, kSeaX, kSeaY); }

    void Wait(int32_t frames)
    {
        Until([] { return false; }, frames);
    }
    void Cast(int32_t hold)
    {
        Button(true);
        Wait(hold);
        Button(false);
        Until([] { return Number("Lure", "state") == 2; }, 400);
    }
    void ReelIn()
    {
        Button(true);
        Until([] { return Number("Rod", "state") == 0 && Number("Lure", "state") == 0; }, 900);
        Button(false);
        Wait(5);
    }

    // The scripted player: the same cast three times, reeling in between; before the second the Rocket is bought,
    // before the third the Detonator and the Bomb; on the third a right click sets the bomb off in the water.
    void PlayTheTools()
    {
        road_game::PlayerClicks clicks([this](int32_t n) { Wait(n); }, kSeaX, kSeaY);
        const int32_t road = Room_Find("NewWorld");
        Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
        Point();
        Until([&] { return m_roadFrames >= 30; }, 60);
        Cast(70);
        ReelIn();
        clicks.OpenShop("icon_Lures", "LureMenu");
        clicks.ClickOn(clicks.With("LureCard", "item_id", kRocket));
        Wait(20);
        Cast(70);
        ReelIn();
        // The equipped rod's card opens its slots; the first slot the upgrades; the Detonator's card buys it.
        clicks.OpenShop("icon_Rods", "RodMenu");
        clicks.ClickOn(clicks.With("RodCard", "item_id", kBasicRod));
        clicks.WaitForDeal("UpgradeSlotMenu");
        clicks.ClickOn(clicks.With("UpgradeSlot", "slot_id", 0));
        clicks.WaitForDeal("UpgradeMenu");
        clicks.ClickOn(clicks.With("UpgradeCard", "card_id", kDetonator));
        clicks.WaitForDeal("UpgradeSlotMenu");
        Hold(SDLK_BACKSPACE, 2);
        Wait(30);
        clicks.OpenShop("icon_Lures", "LureMenu");
        clicks.ClickOn(clicks.With("LureCard", "item_id", kBomb));
        Wait(20);
        Cast(70);
        Wait(20);
        RightButton(true);
        Wait(2);
        RightButton(false);
        Until([this] { return m_moments[1].taken; }, 60);
        Wait(10);
    }

    static constexpr int32_t kRocket = 0, kBomb = 1, kBasicRod = 0, kDetonator = 13;
    std::vector<double> m_landings, m_shopDollars;
    double m_lastLureState = 0, m_dollarsAfterRocket = -1, m_dollarsAfterBomb = -1, m_dollarsBeforeUpgrade = -1,
           m_dollarsAfterUpgrade = -1;
    int32_t m_rocketFlightFrames = 0;
    bool m_blasted = false, m_inLureShop = false;
};

TEST_F(ToolsPlayThrough, ARocketCastsFurtherAndTheDetonatorSetsTheBombOff)
{
    if (!WritingGoldens() && !std::filesystem::exists(kToolsRecording))
        GTEST_SKIP() << "no recorded tools play-back in " << kToolsRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartRoad());
    SaveAtLevelSeventeen();
    RecordOrReplay(kToolsRecording, [this] { PlayTheTools(); });
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Number("Keeper", "level"), 17) << "the slot's level";
    // The prices: the Rocket 400 and the Bomb 200 in the lure shop, the Detonator on the Basic Rod the least an
    // upgrade costs, 300.
    ASSERT_EQ(m_shopDollars.size(), 2u) << "the lure shop opened twice";
    EXPECT_EQ(m_shopDollars[0], 2000) << "the slot's money";
    EXPECT_EQ(m_dollarsAfterRocket, m_shopDollars[0] - 400) << "the Rocket's price";
    EXPECT_EQ(m_dollarsBeforeUpgrade, m_dollarsAfterRocket);
    EXPECT_EQ(m_dollarsAfterUpgrade, m_dollarsBeforeUpgrade - 300) << "the Detonator's price";
    EXPECT_EQ(m_shopDollars[1], m_dollarsAfterUpgrade);
    EXPECT_EQ(m_dollarsAfterBomb, m_shopDollars[1] - 200) << "the Bomb's price";
    EXPECT_EQ(Number("Keeper", "dollars"), m_dollarsAfterBomb) << "nothing else was paid";
    EXPECT_EQ(Slot(kBasicRod, 0), kDetonator) << "the Detonator in the Basic Rod's first slot";
    CInstance* rod = First("Rod");
    ASSERT_TRUE(rod);
    EXPECT_TRUE(bool(Builtin("array_get", nullptr, {Get(rod, "upgrades"), 16}))) << "the rod detonates bombs";
    ASSERT_GE(m_landings.size(), 2u);
    std::printf("landings: %g without the rocket, %g with it\n", m_landings[0], m_landings[1]);
    EXPECT_GT(m_landings[1], m_landings[0]) << "the rocket cast lands further out";
    EXPECT_GT(m_rocketFlightFrames, 0);
    EXPECT_TRUE(m_blasted) << "the right click set the bomb off";
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("Bomb")}).real(), 0);
    CheckMoments(m_moments, Run_GetSavePrePend());
}

} // namespace

namespace
{

const std::string kKeeperRecording = std::string(PW_ROAD_DATA_DIR) + "/keeper.rec";

// The Keeper played back from a slot of level 3 that has found the Ballcap and holds two quests taken earlier: the cat
// at rest, then with the Ballcap, which hides its ears, bought in the hat catalogue (its HUD icon, then the hat's row),
// the rod swung back so the turning part of the cat turns with it; the developer sequence typed with F9 held, the free
// camera by the wheel with the overlay's camera line, and the uncapped readout (Tab with F12) above the quest's row.
class KeeperPlayThrough : public PlayThrough
{
  protected:
    void SetUp() override
    {
        PlayThrough::SetUp();
        m_moments = {
            {"cat", [this] { return m_roadFrames == 20; }, [] { return Tackle(); }},
            {"hat", [this] { return m_wornFrames == 10; }, [] { return Tackle(); }},
            {"rod", [this] { return m_swingFrames == 12; }, [] { return Tackle(); }},
            {"overlay", [this] { return m_freeFrames == 10; }, [] { return Gui(); }},
            {"readout", [this] { return m_fastFrames == 10; }, [] { return Gui(); }},
        };
        for (Moment& m : m_moments)
            m.prefix = "keeper-";
        m_onFrame = [this]
        {
            if (Number("Rod", "state") == 1) ++m_swingFrames;
            if (Number("Camera", "free_cam") > 0) ++m_freeFrames;
            if (Builtin("game_get_speed", nullptr, {0}).real() > 60) ++m_fastFrames;
            if (Builtin("instance_number", nullptr, {Object_Find("Hatalog")}).real() > 0 && m_dollarsInCatalogue < 0)
                m_dollarsInCatalogue = Number("Keeper", "dollars");
            if (WornHat() == "Ballcap") ++m_wornFrames;
        };
    }

    // The whole GUI layer: the overlay and the readout are text placed on the screen.
    static Box Gui() { return Box{0, 0, kScreenW, kScreenH}; }

    static std::string WornHat()
    {
        const double hat = Number("Keeper", "gear");
        CInstance* i = hat > 0 ? Instance_Find(int32_t(hat)) : nullptr;
        return i ? Object_GetName(Get(i, "object_index").int32()) : "";
    }

    // A slot of level 3 with the money for a hat, the hat catalogue open (a hat was worn once), the Ballcap found and
    // the one quest a player holds below level 15 taken and begun (three Swoopers for $100, one caught), as the quest
    // engine saves it.
    void SaveWithTheBallcapFound()
    {
        road_game::SaveTheSlot(
            "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"3.000000\"\ndollars=\"5000.000000\"\n"
            "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
            "icon_HatsNew=\"1.000000\"\nrod0=\"1.000000\"\nrod1=\"0.000000\"\nrod2=\"0.000000\"\n"
            "[Hatalog]\nhat0=\"1.000000\"\n"
            "[Quest2]\ntype1=\"7.000000\"\nid1=\"103001.000000\"\nprogress1=\"1.000000\"\n");
    }
    // The quests' rows as the HUD labels them.
    static std::vector<std::string> QuestLabels()
    {
        std::vector<std::string> labels;
        for (int32_t n = 0; CInstance* q = Instance_FindNth(nullptr, nullptr, Object_Find("Quest"), n); ++n)
        {
            const pwl::Value label = Get(q, "label");
            labels.push_back(label.text() ? label.text() : "");
        }
        return labels;
    }

    void PlayTheKeeper()
    {
        const int32_t road = Room_Find("NewWorld");
        Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
        Point();
        Until([&] { return m_moments[0].taken; }, 60);
        // The hat catalogue from its icon once the icons have slid in; the Ballcap's row buys it and puts it on.
        road_game::PlayerClicks clicks([this](int32_t n) { Until([] { return false; }, n); }, kSeaX, kSeaY);
        Until([] { return false; }, 40);
        clicks.ClickOn("icon_HatsNew");
        Until([] { return road_game::PlayerClicks::Count("HatalogItem") > 0; }, 60);
        Until([] { return false; }, 30);
        clicks.ClickOn(clicks.With("HatalogItem", "index", kBallcap));
        Until([&] { return m_moments[1].taken; }, 120);
        // The rod swung back and held there.
        Button(true);
        Until([&] { return m_moments[2].taken; }, 120);
        Until([] { return false; }, 10);
        Button(false);
        Until([] { return Number("Lure", "state") >= 2; }, 300);
        Button(true);
        Until([] { return Number("Rod", "state") == 0; }, 900);
        Button(false);
        Until([] { return false; }, 10);
        // Developer mode: F9 held through J U N I P Y.
        Key(true, SDLK_F9);
        Until([] { return false; }, 2);
        for (SDL_Keycode k : {SDLK_j, SDLK_u, SDLK_n, SDLK_i, SDLK_p, SDLK_y})
            Hold(k, 2);
        Until([] { return false; }, 2);
        Key(false, SDLK_F9);
        Until([] { return false; }, 2);
        m_debugOn = Builtin("variable_global_get", nullptr, {"debug"}).real() > 0.5;
        std::printf("developer mode %d, state %g\n", int(m_debugOn), Number("Keeper", "debug_state"));
        // The free camera and the overlay's camera line.
        window_input::PushWheel(1);
        Until([&] { return m_moments[3].taken; }, 60);
        // The uncapped readout: Tab held, F12 pressed, Tab let go.
        Key(true, SDLK_TAB);
        Until([] { return false; }, 2);
        Hold(SDLK_F12, 2);
        Key(false, SDLK_TAB);
        Until([&] { return m_moments[4].taken; }, 120);
        Until([] { return false; }, 5);
    }

    static constexpr int32_t kBallcap = 0;
    int32_t m_swingFrames = 0, m_freeFrames = 0, m_fastFrames = 0, m_wornFrames = 0;
    double m_dollarsInCatalogue = -1;
    bool m_debugOn = false;
};

TEST_F(KeeperPlayThrough, TheCatWearsAHatTurnsWithTheRodAndTheDeveloperSeesTheOverlay)
{
    if (!WritingGoldens() && !std::filesystem::exists(kKeeperRecording))
        GTEST_SKIP() << "no recorded Keeper play-through in " << kKeeperRecording
                     << " (scripts/record-road records one)";
    ASSERT_TRUE(StartRoad());
    SaveWithTheBallcapFound();
    RecordOrReplay(kKeeperRecording, [this] { PlayTheKeeper(); });
    ASSERT_TRUE(Driver().Running());
    // A found hat costs three times its table value, the Ballcap's 1200.
    EXPECT_EQ(m_dollarsInCatalogue, 5000) << "the slot's money";
    EXPECT_EQ(Number("Keeper", "dollars"), 5000 - 3 * 1200) << "the Ballcap's price";
    EXPECT_EQ(WornHat(), "Ballcap") << "the bought hat is worn";
    EXPECT_EQ(Number("Keeper", "gear_id"), kBallcap);
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("Hatalog")}).real(), 0) << "the purchase closed it";
    EXPECT_TRUE(Builtin("variable_global_get", nullptr, {"debug"}).real() > 0.5) << "developer mode came on";
    const std::vector<std::string> quests = QuestLabels();
    for (const std::string& q : quests)
        std::printf("quest row: %s\n", q.c_str());
    EXPECT_EQ(quests, std::vector<std::string>{"Catch 3 Swooper! [1/3]"}) << "the slot's quest with its progress";
    CheckMoments(m_moments, Run_GetSavePrePend());
}

} // namespace

namespace
{

const std::string kSwimRecording = std::string(PW_ROAD_DATA_DIR) + "/swim.rec";

// The swimming cat played back: a slot saved at the swimming level with the basic boat; Q jumps in, the arrows swim
// to a small fish, Ctrl grabs it and carries it over the boat's hold, letting go lays it on the deck and books it.
// Then the cat swims off until its breath is spent and is pulled back to the boat.
class SwimPlayThrough : public PlayThrough
{
  protected:
    void SetUp() override
    {
        PlayThrough::SetUp();
        m_moments = {
            {"carry",
             [this]
             {
                 Watch();
                 if (Number("CatSwim", "holding") > 0 && !bool(Field("CatSwim", "touching_boat"))) ++m_carryFrames;
                 return m_carryFrames == 30;
             },
             [] { return CatAndCatch(); }},
            {"deck",
             [this]
             {
                 Watch();
                 return m_deckFrames == 40;
             },
             [this] { return OnDeck(); }},
            {"aboard",
             [this]
             {
                 Watch();
                 return m_aboardFrames == 10;
             },
             [] { return Tackle(); }},
        };
        for (Moment& m : m_moments)
            m.prefix = "swim-";
    }

    // What the play-back shows, watched every frame while recording and while replaying: the fish the cat carries,
    // the tallies when it takes it, the fish on the deck, the spent breath and the cat back aboard.
    void Watch()
    {
        if (m_watched == m_frames) return; // once a frame, whichever moment asks first
        m_watched = m_frames;
        CInstance* cat = First("CatSwim");
        const double held = cat ? Get(cat, "holding").real() : -1;
        if (held > 0 && m_held != held)
        {
            m_held = held;
            m_countBefore = Number("Boat", "fish_count");
            m_caughtBefore = Number("Keeper", "fishCaught");
        }
        CInstance* fish = m_held > 0 ? Instance_Find(int32_t(m_held)) : nullptr;
        if (fish && bool(Get(fish, "onBoat")) && held != m_held)
        {
            m_delivered = int32_t(m_held);
            ++m_deckFrames;
        }
        if (cat && Number("BreathBar", "breath") < 0) m_exhausted = true;
        if (m_exhausted && !cat) ++m_aboardFrames;
    }
    Box OnDeck() const
    {
        Box b = Tackle();
        b.Add(OnScreen(First("Boat")));
        b.Add(OnScreen(Instance_Find(m_delivered)));
        return b;
    }

    static Box CatAndCatch()
    {
        Box b = OnScreen(First("CatSwim"));
        const pwl::Value held = Field("CatSwim", "holding");
        if (!held.undefined() && held.real() > 0) b.Add(OnScreen(Instance_Find(held.int32())));
        return b;
    }

    void SaveAtTheSwimmingLevel()
    {
        road_game::SaveTheSlot(
            "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"1.000000\"\nlevel=\"25.000000\"\n");
    }

    // Presses or lets go of a key only when its wanted state changes.
    void Want(SDL_Keycode key, bool down)
    {
        bool& held = m_down[key];
        if (held == down) return;
        held = down;
        Key(down, key);
    }
    void Steer(double dx, double dy, double slack)
    {
        Want(SDLK_RIGHT, dx > slack);
        Want(SDLK_LEFT, dx < -slack);
        Want(SDLK_DOWN, dy > slack);
        Want(SDLK_UP, dy < -slack);
    }
    void LetGoOfArrows() { Steer(0, 0, 1); }

    // The nearest small fish swimming in the water, or none.
    static CInstance* NearestSmall(double x, double y)
    {
        const pwl::Value id = Builtin("instance_nearest", nullptr, {x, y, Object_Find("FishSmall")});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }

    void PlayTheSwim()
    {
        const int32_t road = Room_Find("NewWorld");
        Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
        Point();
        Until([] { return false; }, 30);
        Hold(SDLK_q, 2);
        Until([] { return First("CatSwim") != nullptr; }, 10);
        // Swim to the nearest small fish; close to it, glide in with Ctrl held so the stroke does not scare it.
        Until(
            [this]
            {
                CInstance* cat = First("CatSwim");
                if (!cat || Number("CatSwim", "holding") > 0) return true;
                const double cx = Get(cat, "x").real(), cy = Get(cat, "y").real();
                CInstance* fish = NearestSmall(cx, cy);
                if (!fish) return true;
                const double dx = Get(fish, "x").real() - cx, dy = Get(fish, "y").real() - cy;
                const bool close = std::hypot(dx, dy) < 90;
                Want(SDLK_LCTRL, close);
                Steer(dx, dy, close ? 25 : 6);
                return false;
            },
            1500);
        std::printf("grabbed at frame %d: holding %g\n", m_frames, Number("CatSwim", "holding"));
        // Over the boat's hold, then let go. A fish taken close under the boat (a school swims beneath the jetty's
        // end) is first carried down a little into open water, as a player would swim clear of the hull.
        Until(
            [this]
            {
                if (!First("CatSwim") || Number("CatSwim", "holding") <= 0) return true;
                const double zx =
                    Number("Boat", "x") - (Number("Boat", "deposit_start") + Number("Boat", "deposit_stop")) / 2;
                const double zy = Number("Boat", "y") + (m_carryFrames < 30 ? 220 : 60);
                Steer(zx - Number("CatSwim", "x"), zy - Number("CatSwim", "y"), 12);
                return bool(Field("CatSwim", "touching_boat")) && m_carryFrames >= 30;
            },
            1500);
        LetGoOfArrows();
        Until([] { return false; }, 20);
        Want(SDLK_LCTRL, false);
        Until([this] { return m_moments[1].taken; }, 120);
        std::printf("let go at frame %d: boat fish %g\n", m_frames, Number("Boat", "fish_count"));
        // Off to sea until the breath is spent; then the pull back to the boat.
        Until(
            [this]
            {
                if (!First("CatSwim")) return true;
                Steer(1, Number("CatSwim", "y") < 2200 ? 1 : 0, 0.5);
                return Number("BreathBar", "breath") < 0;
            },
            3000);
        LetGoOfArrows();
        Until([] { return First("CatSwim") == nullptr; }, 3000);
        std::printf("back aboard at frame %d\n", m_frames);
        Until([this] { return m_moments[2].taken; }, 30);
    }

    std::map<SDL_Keycode, bool> m_down;
    int32_t m_carryFrames = 0, m_deckFrames = 0, m_aboardFrames = 0, m_delivered = -1, m_watched = -1;
    double m_held = -1, m_countBefore = 0, m_caughtBefore = 0;
    bool m_exhausted = false;
};

TEST_F(SwimPlayThrough, TheCatCarriesAFishToTheDeckAndIsPulledBackOutOfBreath)
{
    if (!WritingGoldens() && !std::filesystem::exists(kSwimRecording))
        GTEST_SKIP() << "no recorded swim play-back in " << kSwimRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartRoad());
    SaveAtTheSwimmingLevel();
    RecordOrReplay(kSwimRecording, [this] { PlayTheSwim(); });
    ASSERT_TRUE(Driver().Running());
    ASSERT_GT(m_delivered, 0) << "the cat carried a fish over the hold";
    CInstance* fish = Instance_Find(m_delivered);
    ASSERT_TRUE(fish);
    EXPECT_TRUE(bool(Get(fish, "onBoat"))) << "the fish lies on the deck";
    const double on = Get(fish, "stick_target").real();
    EXPECT_TRUE(on == Number("Boat", "id") || on == Object_Find("Boat")) << "it rides with the boat";
    EXPECT_EQ(Number("Boat", "fish_count"), m_countBefore + 1);
    EXPECT_EQ(Number("Keeper", "fishCaught"), m_caughtBefore + 1) << "the catch is booked";
    EXPECT_TRUE(m_exhausted) << "the second stretch spent the breath";
    EXPECT_EQ(First("CatSwim"), nullptr) << "pulled back to the boat, the swim ended";
    EXPECT_GT(Number("Keeper", "catswim_cooldown"), 0);
    CheckMoments(m_moments, Run_GetSavePrePend());
}

} // namespace
