// Nightfall played back: the game's own data file in the offscreen window on OpenGL, a slot of level 16 (night is
// unlocked), the wall clock at 23:50:40 UTC. The recorder holds the input and the random generator but not the wall
// clock, so the test installs the same clock when it records and when it replays: it runs on by a sixtieth of a second
// a frame, jumps to minute 51 once the day's picture is taken, and to the next hour once the dusk's is. Checked: the
// day's and the dusk's pictures against the stored ones, the Keeper's night flag turning on at minute 51 and off at
// minute 0, the daylight easing down by night and up again by day, the sky and the room colour darkening with it.
//
// With PW_WRITE_GOLDENS=1 (scripts/record-road sets it) the test records the stretch itself and writes the recording
// and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"
#include "compat/Compat.h"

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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace compat_test;

namespace night_playback
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/night.rec";
const std::string kBulbfishRecording = std::string(PW_ROAD_DATA_DIR) + "/night-bulbfish.rec";
// Frames in the world room: the day's picture, nightfall, the dusk's picture, the hour, the end.
constexpr int32_t kDayFrame = 20, kNightFrame = 30, kDuskFrame = 630, kHourFrame = 640, kLastFrame = 700;

using road_game::ReadBytes;
using road_game::WriteBytes;

class NightPlayThrough : public road_game::RealGame
{
  protected:
    void SetUp() override
    {
        RealGame::SetUp();
        m_start = Run_ParseUtcInstant("2026-03-10T23:50:40Z").value_or(0);
        SetCalendar(m_start);
    }

    bool StartGame()
    {
        const bool ok = RealGame::StartGame();
        // A slot of level 16, read when the world starts: night comes with the clock.
        road_game::SaveTheSlot(
            "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\nnightfall=\"1.000000\"\n");
        return ok;
    }

    static double Number(const char* object, const char* name)
    {
        CInstance* i = First(object);
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return v.undefined() ? 0 : v.real();
    }
    static bool Night() { return Number("Keeper", "night") != 0; }
    static double Daylight() { return Number("LightingSystem", "day_coefficient"); }

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        ++m_frames;
        // The clock runs on at 60 frames a second, with two jumps: to minute 51, then to the next hour.
        m_clock += 1.0 / 60;
        if (m_frames == kNightFrame) m_clock = double(m_start - m_start % 3600 + 51 * 60);
        if (m_frames == kHourFrame) m_clock = double(m_start - m_start % 3600 + 3600);
        SetCalendar(int64_t(m_clock));
        if (m_frames == kDayFrame)
        {
            Builtin("screen_save", nullptr, {"night-day.png"});
            m_dayLight = Daylight();
            m_nightAtDay = Night();
        }
        if (m_frames == kNightFrame + 5) m_nightAtDusk = Night();
        if (m_frames == kDuskFrame)
        {
            Builtin("screen_save", nullptr, {"night-dusk.png"});
            m_duskLight = Daylight();
            m_duskColour = Call(pwl_Script___background_get_colour, First("Keeper")).real();
        }
        if (m_frames == kHourFrame + 5) m_nightAtHour = Night();
        if (m_frames == kLastFrame) m_dawnLight = Daylight();
        if (m_bulbfishPlay) BulbfishFrame();
    }

    // The bulbfish stretch, after each frame in recording and replay alike: once the cast lure lies in the water with
    // nothing on it, a bulbfish of the field is brought to the hook, lunging; the unlock message's picture is taken
    // 30 frames after it shows. While recording, the scripted player casts
    // with the left button at frame 40 (held 70 frames) and reels with it held from the bite until the rod is at rest.
    void BulbfishFrame()
    {
        CInstance* lure = First("Lure");
        const bool inWater = lure && Number("Lure", "in_the_water") != 0;
        const bool bitten = lure && Number("Lure", "fish") > 0;
        if (m_frames > kCastFrame + kCastHold && inWater && !bitten && !m_bulbfish)
        {
            m_bulbfish = First("Bulbfish");
            if (m_bulbfish) m_bulbfishId = Get(m_bulbfish, "id").real();
        }
        if (m_bulbfish && inWater && !bitten && Builtin("instance_exists", nullptr, {m_bulbfishId}).real() > 0)
        {
            Set(m_bulbfish, "x", Get(lure, "x").real() + 20);
            Set(m_bulbfish, "y", Get(lure, "y").real() + 10);
            Set(m_bulbfish, "lungeCooldown", 0);
            Set(m_bulbfish, "state", 1);
        }
        if (bitten && Number("Lure", "fish") == m_bulbfishId) m_bulbfishHooked = true;
        // Only the oldest message is shown: the unlock's waits for those made before it.
        CInstance* unlocked = First("Message_LightbulbUnlocked");
        const pwl::Value oldest = unlocked ? Get(unlocked, "lowest_id") : pwl::Value();
        if (m_unlockFrame < 0 && !oldest.undefined() && oldest.real() == Get(unlocked, "id").real())
            m_unlockFrame = m_frames;
        if (m_unlockFrame >= 0 && m_frames == m_unlockFrame + 30)
            Builtin("screen_save", nullptr, {"night-bulbfish.png"});
        if (!road_game::WritingGoldens()) return;
        if (m_frames == kCastFrame - 5) Mouse(SDL_MOUSEMOTION, false);
        if (m_frames == kCastFrame) Mouse(SDL_MOUSEBUTTONDOWN, true);
        if (m_frames == kCastFrame + kCastHold) Mouse(SDL_MOUSEBUTTONUP, false);
        if (bitten && !m_reeling)
        {
            Mouse(SDL_MOUSEBUTTONDOWN, true);
            m_reeling = true;
        }
        if (m_reeling && !m_reeled && Number("Rod", "state") == 0 && Number("Keeper", "fishCaught") > 0)
        {
            Mouse(SDL_MOUSEBUTTONUP, false);
            m_reeled = true;
        }
    }
    // A mouse event at a point of the sea below the shore, away from the HUD.
    static void Mouse(uint32_t type, bool down)
    {
        if (type == SDL_MOUSEMOTION)
            road_game::PushPointer(700, 560);
        else
            road_game::PushButton(down, 700, 560);
    }

    int64_t m_start = 0;
    double m_clock = 0;
    int32_t m_frames = 0;
    bool m_nightAtDay = true, m_nightAtDusk = false, m_nightAtHour = true;
    double m_dayLight = -1, m_duskLight = -1, m_dawnLight = -1, m_duskColour = -1;
    // The bulbfish stretch.
    static constexpr int32_t kCastFrame = 40, kCastHold = 70;
    bool m_bulbfishPlay = false, m_bulbfishHooked = false, m_reeling = false, m_reeled = false;
    CInstance* m_bulbfish = nullptr;
    double m_bulbfishId = -1;
    int32_t m_unlockFrame = -1;
};

// The mean brightness of a picture (0 to 255 over the three colour channels).
double Brightness(const std::vector<uint8_t>& png)
{
    int32_t w = 0, h = 0;
    uint32_t* px = Image_DecodePNG(png.data(), png.size(), w, h, false);
    if (!px || w * h == 0) return -1;
    double sum = 0;
    for (int32_t k = 0; k < w * h; ++k)
        sum += ((px[k] & 0xFF) + ((px[k] >> 8) & 0xFF) + ((px[k] >> 16) & 0xFF)) / 3.0;
    Image_FreePixels(px);
    return sum / (w * h);
}

TEST_F(NightPlayThrough, NightFallsAtMinute51DarkensTheSeaAndTheHourBringsTheDayBack)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    m_clock = double(m_start);
    ASSERT_TRUE(StartGame());
    const std::string area = Run_GetSavePrePend();
    ASSERT_TRUE(RecordOrReplay(
        kRecording, "night.rec", [&] { return m_frames >= kLastFrame; }, kLastFrame + 600));
    ASSERT_TRUE(Driver().Running());
    ASSERT_GE(m_frames, kLastFrame);

    // The backdrop's layers are the five frames of its sprite.
    EXPECT_EQ(Number("ParallaxBackground", "nlayers"), 5);
    EXPECT_GT(Number("ParallaxBackground", "bg_width"), 1280) << "two tiles of a layer cover the view";

    // Day until minute 51, night from it, day again from the hour.
    EXPECT_FALSE(m_nightAtDay);
    EXPECT_TRUE(m_nightAtDusk);
    EXPECT_FALSE(m_nightAtHour);
    // Full daylight before; by dusk the daylight has fallen by 0.0002 a step or more; by day it rises again.
    EXPECT_EQ(m_dayLight, 1);
    EXPECT_LE(m_duskLight, 1 - 0.0002 * (kDuskFrame - kNightFrame - 2));
    EXPECT_GT(m_duskLight, 0);
    EXPECT_GT(m_dawnLight, m_duskLight) << "the day brings the light back";
    // The room colour follows the daylight: darker than the day's (60, 74, 97).
    EXPECT_LT(m_duskColour, 60 + 74 * 256 + 97 * 65536);

    // The pictures: the dusk is darker than the day, and both match the stored ones.
    const std::vector<uint8_t> day = ReadBytes(area + "night-day.png"), dusk = ReadBytes(area + "night-dusk.png");
    ASSERT_FALSE(day.empty());
    ASSERT_FALSE(dusk.empty());
    std::printf("daylight %g at dusk, %g after the hour; brightness %g by day, %g at dusk\n", m_duskLight, m_dawnLight,
                Brightness(day), Brightness(dusk));
    EXPECT_LT(Brightness(dusk), Brightness(day) - 10) << "the night darkens the picture";
    for (const char* name : {"night-day.png", "night-dusk.png"})
    {
        SCOPED_TRACE(name);
        const int32_t differ = road_game::CompareWithStored(name);
        EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
    }
}

// At dusk the player casts, a bulbfish takes the bait and is reeled in whole: the Lightbulb is unlocked with its
// message (the picture once it shows) and the slot file holds the unlock at once.
TEST_F(NightPlayThrough, ABulbfishLandedAtDuskUnlocksTheLightbulbAndTheSlotHoldsIt)
{
    if (!HasRecording(kBulbfishRecording))
        GTEST_SKIP() << "no recording in " << kBulbfishRecording << " (scripts/record-road records one)";
    m_clock = double(m_start);
    m_bulbfishPlay = true;
    ASSERT_TRUE(StartGame());
    const std::string area = Run_GetSavePrePend();
    ASSERT_TRUE(RecordOrReplay(
        kBulbfishRecording, "night-bulbfish.rec", [&] { return m_unlockFrame >= 0 && m_frames >= m_unlockFrame + 40; },
        1500));
    ASSERT_TRUE(Driver().Running());
    EXPECT_TRUE(m_nightAtDusk) << "night from minute 51";
    EXPECT_TRUE(m_bulbfishHooked) << "the bulbfish took the bait";
    ASSERT_GE(m_unlockFrame, 0) << "the unlock message showed";
    const std::vector<uint8_t> bytes = ReadBytes(area + "sdata7n_beta.ini");
    const std::string slot(bytes.begin(), bytes.end());
    EXPECT_NE(slot.find("lure2=\"1.000000\""), std::string::npos) << "the slot holds the unlock:\n" << slot;
    const int32_t differ = road_game::CompareWithStored("night-bulbfish.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace night_playback
