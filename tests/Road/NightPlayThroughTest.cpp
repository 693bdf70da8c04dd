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
        const std::string area = Run_GetSavePrePend();
        std::filesystem::create_directories(area);
        std::ofstream(area + "sdata7n_beta.ini", std::ios::binary)
            << "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\nnightfall=\"1.000000\"\n";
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
    }

    int64_t m_start = 0;
    double m_clock = 0;
    int32_t m_frames = 0;
    bool m_nightAtDay = true, m_nightAtDusk = false, m_nightAtHour = true;
    double m_dayLight = -1, m_duskLight = -1, m_dawnLight = -1, m_duskColour = -1;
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

} // namespace night_playback
