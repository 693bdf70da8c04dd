// Nightfall played back: the game's own data file in the offscreen window on OpenGL, a slot of level 16 (night is
// unlocked), the wall clock set when the game starts. The recorder holds the input and the random generator but not
// the wall clock, so the test installs the same clock when it records and when it replays: set at the start, it runs
// on by a sixtieth of a second a frame and is never moved otherwise. A first start at 23:50:45 UTC plays through
// nightfall at minute 51 into the dusk; a second start at 23:59:50 plays from the night through the hour. Checked: the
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
const std::string kHourRecording = std::string(PW_ROAD_DATA_DIR) + "/night-hour.rec";
// Frames in the world room: the day's picture; after nightfall, the dusk's picture; after the hour, the day's light.
constexpr int32_t kDayFrame = 20, kDuskAfter = 600, kDawnAfter = 60;

using road_game::ReadBytes;
using road_game::WriteBytes;

// A slot of level 16, read when the world starts: night comes with the clock.
const char* const kShoreSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\nnightfall=\"1.000000\"\n";
// A player of level 40 saved out at sea over the field of bulbfish (their column at x 1550): the sixth boat, the Master
// Rod with the Sinker, so that the lure sinks to where the bulbfish rise at night.
const char* const kBoatSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\n"
    "nightfall=\"1.000000\"\nxPos=\"1480.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
    "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nboat6=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod5=\"1.000000\"\n[Upgrades]\nupg50=16\n";

class NightPlayThrough : public road_game::RealGame
{
  protected:
    // Starts the game with the wall clock at `utc`: frames on the world room are counted from 0 again.
    bool StartAt(const char* utc)
    {
        m_start = Run_ParseUtcInstant(utc).value_or(0);
        m_clock = double(m_start);
        SetCalendar(m_start);
        m_frames = 0;
        m_nightFrame = m_dayFrame = -1;
        const bool ok = RealGame::StartGame();
        road_game::SaveTheSlot(m_slot);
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
    // The blend of the background on the room's colour layer: the colour the room is filled with.
    static double RoomColour()
    {
        const pwl::Value layer = Builtin("layer_get_id", nullptr, {"Compatibility_Colour"});
        const pwl::Value background = Builtin("layer_background_get_id", nullptr, {layer});
        return Builtin("layer_background_get_blend", nullptr, {background}).real();
    }

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        // The wall clock runs on with the game, the same on replay.
        m_clock += 1.0 / 60;
        SetCalendar(int64_t(m_clock));
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        ++m_frames;
        if (m_bulbfishPlay)
        {
            if (m_frames == 5) m_nightAtDusk = Night();
            BulbfishFrame();
            return;
        }
        const bool night = Night();
        if (night && m_nightFrame < 0) m_nightFrame = m_frames;
        if (!night && m_nightFrame > 0 && m_dayFrame < 0) m_dayFrame = m_frames;
        if (m_hourPlay)
        {
            if (m_frames == 5)
            {
                m_nightAtStart = night;
                m_nightLight = Daylight();
            }
            if (m_dayFrame > 0 && m_frames == m_dayFrame + kDawnAfter) m_dawnLight = Daylight();
            return;
        }
        if (m_frames == kDayFrame)
        {
            Builtin("screen_save", nullptr, {"night-day.png"});
            m_dayLight = Daylight();
            m_nightAtDay = night;
        }
        if (m_nightFrame > 0 && m_frames == m_nightFrame + 5) m_nightAtDusk = night;
        if (m_nightFrame > 0 && m_frames == m_nightFrame + kDuskAfter)
        {
            Builtin("screen_save", nullptr, {"night-dusk.png"});
            m_duskLight = Daylight();
            m_duskColour = RoomColour();
        }
    }

    // The bulbfish stretch, after each frame in recording and replay alike: the fish the lure hooks, and the unlock
    // message's picture 30 frames after it shows. While recording, the scripted player casts with the left button (let
    // go as the swing forward throws the lure out to sea), lets the lure sink to the depth the field of bulbfish rises
    // to at night and holds it there (reeling while it hangs below); a bite is reeled in with the button held until
    // the rod is at rest, and a lure that has hung for kWaitForBite frames without one is reeled in too; then the next
    // cast, until the unlock shows.
    void BulbfishFrame()
    {
        const double hooked = Number("Lure", "fish");
        CInstance* fish = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        if (fish && Get(fish, "object_index").real() == Object_Find("Bulbfish")) m_bulbfishHooked = true;
        // Only the oldest message is shown: the unlock's waits for those made before it.
        CInstance* unlocked = First("Message_LightbulbUnlocked");
        const pwl::Value oldest = unlocked ? Get(unlocked, "lowest_id") : pwl::Value();
        if (m_unlockFrame < 0 && !oldest.undefined() && oldest.real() == Get(unlocked, "id").real())
            m_unlockFrame = m_frames;
        if (m_unlockFrame >= 0 && m_frames == m_unlockFrame + 30)
            Builtin("screen_save", nullptr, {"night-bulbfish.png"});
        if (!road_game::WritingGoldens()) return;
        if (m_frames == kCastFrame - 5) Mouse(SDL_MOUSEMOTION, false);
        if (m_unlockFrame >= 0 && !m_reeling) return;
        const bool atRest = Number("Rod", "state") == 0 && Number("Lure", "state") == 0;
        if (m_castAt < 0 && atRest && m_frames >= m_restAt + 30 && m_frames >= kCastFrame && m_unlockFrame < 0)
        {
            Mouse(SDL_MOUSEBUTTONDOWN, true);
            m_castAt = m_frames;
            m_thrown = false;
            ++m_casts;
        }
        // The button let go during the swing forward, as the lure is thrown out to sea.
        if (m_castAt >= 0 && !m_thrown && Number("Rod", "state") == 2 && Number("Lure", "hspeed") > 3)
        {
            Mouse(SDL_MOUSEBUTTONUP, false);
            m_thrown = true;
        }
        // Held at the depth the bulbfish rise to at night: reeled while it hangs below it.
        if (m_thrown && !m_reeling && hooked <= 0)
        {
            const bool hold = Number("Lure", "state") == 2 && Number("Lure", "y") > kFieldDepth + 10;
            if (hold != m_holding) Mouse(hold ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, hold);
            m_holding = hold;
        }
        const bool waited = m_thrown && m_frames > m_castAt + kWaitForBite;
        if (m_thrown && !m_reeling && (hooked > 0 || waited))
        {
            std::printf("cast %d: reeling at frame %d, lure at %g %g, fish %s\n", m_casts, m_frames,
                        Number("Lure", "x"), Number("Lure", "y"),
                        fish ? Object_GetName(Get(fish, "object_index").int32()) : "none");
            if (!m_holding) Mouse(SDL_MOUSEBUTTONDOWN, true);
            m_holding = false;
            m_reeling = true;
        }
        if (m_reeling && atRest)
        {
            Mouse(SDL_MOUSEBUTTONUP, false);
            m_reeling = false;
            m_castAt = -1;
            m_restAt = m_frames;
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

    std::string m_slot = kShoreSlot;
    int64_t m_start = 0;
    double m_clock = 0;
    int32_t m_frames = 0, m_nightFrame = -1, m_dayFrame = -1;
    bool m_nightAtDay = true, m_nightAtDusk = false, m_nightAtStart = false, m_hourPlay = false;
    double m_dayLight = -1, m_duskLight = -1, m_nightLight = -1, m_dawnLight = -1, m_duskColour = -1;
    // The bulbfish stretch.
    static constexpr int32_t kCastFrame = 40, kWaitForBite = 4000;
    bool m_bulbfishPlay = false, m_bulbfishHooked = false, m_reeling = false, m_thrown = false, m_holding = false;
    static constexpr double kFieldDepth = 2300;
    int32_t m_unlockFrame = -1, m_castAt = -1, m_restAt = 0, m_casts = 0;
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
    if (!HasRecording(kRecording) || !HasRecording(kHourRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartAt("2026-03-10T23:50:45Z"));
    const std::string area = Run_GetSavePrePend();
    ASSERT_TRUE(RecordOrReplay(
        kRecording, "night.rec", [&] { return m_nightFrame > 0 && m_frames >= m_nightFrame + kDuskAfter + 10; }, 2400));
    ASSERT_TRUE(Driver().Running());

    // The backdrop's layers are the five frames of its sprite.
    EXPECT_EQ(Number("ParallaxBackground", "nlayers"), 5);
    EXPECT_GT(Number("ParallaxBackground", "bg_width"), 1280) << "two tiles of a layer cover the view";

    // Day until minute 51, night from it.
    EXPECT_FALSE(m_nightAtDay);
    ASSERT_GT(m_nightFrame, kDayFrame) << "the night falls with the clock";
    EXPECT_TRUE(m_nightAtDusk);
    // Full daylight before; by dusk the daylight has fallen by 0.0002 a step or more.
    EXPECT_EQ(m_dayLight, 1);
    EXPECT_LE(m_duskLight, 1 - 0.0002 * (kDuskAfter - 2));
    EXPECT_GT(m_duskLight, 0);
    // The room colour follows the daylight: darker than the day's (60, 74, 97).
    EXPECT_GE(m_duskColour, 0);
    EXPECT_LT(m_duskColour, 60 + 74 * 256 + 97 * 65536);

    // The pictures: the dusk is darker than the day, and both match the stored ones.
    const std::vector<uint8_t> day = ReadBytes(area + "night-day.png"), dusk = ReadBytes(area + "night-dusk.png");
    ASSERT_FALSE(day.empty());
    ASSERT_FALSE(dusk.empty());
    std::printf("night from frame %d; daylight %g at dusk; brightness %g by day, %g at dusk\n", m_nightFrame,
                m_duskLight, Brightness(day), Brightness(dusk));
    EXPECT_LT(Brightness(dusk), Brightness(day) - 10) << "the night darkens the picture";
    for (const char* name : {"night-day.png", "night-dusk.png"})
    {
        SCOPED_TRACE(name);
        const int32_t differ = road_game::CompareWithStored(name);
        EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
    }

    // The game ends; a start late in the hour is at night, and the hour brings the day back.
    Driver().Finish();
    m_hourPlay = true;
    ASSERT_TRUE(StartAt("2026-03-10T23:59:50Z"));
    ASSERT_TRUE(RecordOrReplay(
        kHourRecording, "night-hour.rec", [&] { return m_dayFrame > 0 && m_frames >= m_dayFrame + kDawnAfter + 5; },
        2400));
    ASSERT_TRUE(Driver().Running());
    EXPECT_TRUE(m_nightAtStart) << "minute 59 is night";
    ASSERT_GT(m_dayFrame, 5) << "the hour ends the night";
    std::printf("day from frame %d; daylight %g at night, %g after the hour\n", m_dayFrame, m_nightLight, m_dawnLight);
    EXPECT_GT(m_dawnLight, m_nightLight) << "the day brings the light back";
}

// At night (the clock set at the start to 23:58) the player out over the field of bulbfish casts and holds the lure at
// their depth; a bulbfish of the field takes the bait and is reeled in whole: the Lightbulb is unlocked with its
// message (the picture once it shows) and the slot file holds the unlock at once.
TEST_F(NightPlayThrough, ABulbfishLandedAtNightUnlocksTheLightbulbAndTheSlotHoldsIt)
{
    if (!HasRecording(kBulbfishRecording))
        GTEST_SKIP() << "no recording in " << kBulbfishRecording << " (scripts/record-road records one)";
    m_bulbfishPlay = true;
    m_slot = kBoatSlot;
    ASSERT_TRUE(StartAt("2026-03-10T23:58:00Z"));
    const std::string area = Run_GetSavePrePend();
    ASSERT_TRUE(RecordOrReplay(
        kBulbfishRecording, "night-bulbfish.rec", [&] { return m_unlockFrame >= 0 && m_frames >= m_unlockFrame + 40; },
        6000));
    ASSERT_TRUE(Driver().Running());
    EXPECT_TRUE(m_nightAtDusk) << "night from minute 51";
    EXPECT_TRUE(m_bulbfishHooked) << "a bulbfish took the bait";
    EXPECT_GE(m_book.LandedCount(), 1) << "and was landed (the catch book checks its booking)";
    ASSERT_GE(m_unlockFrame, 0) << "the unlock message showed";
    const std::vector<uint8_t> bytes = ReadBytes(area + "sdata7n_beta.ini");
    const std::string slot(bytes.begin(), bytes.end());
    EXPECT_NE(slot.find("lure2=\"1.000000\""), std::string::npos) << "the slot holds the unlock:\n" << slot;
    const int32_t differ = road_game::CompareWithStored("night-bulbfish.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace night_playback
