// One of the open sea's scenes played back in the real game: the game's own data file in the offscreen window. A
// recorded player of level 40 saved out at sea where the lure, cast short past the bow, sinks beside the home of the
// world's Piercer (the sixth boat, the Master Rod with the Sinker and Crankbait, which keeps the fish off a small bait
// that sinks unreeled): held there, the world's Chaw takes the hook; the Piercer comes for the hooked Chaw, bites it
// and rests at home, and as its horn tip passes the Chaw hanging on the hook the Chaw boards it and rides off on its
// horn.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the picture into tests/Road/data/ (look at it before committing).
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace compat_test;

namespace deep_run_playthrough
{

const char* const kRiderPicture = "deeprun-rider.png";
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kSpecial = 7;

// The Piercer and the Chaw at sea: a player of level 40 saved where the lure, cast short past the bow, sinks beside the
// world's Piercer's home (the sixth boat, the Master Rod with the Sinker and Crankbait).
const std::string kRiderRecording = std::string(PW_ROAD_DATA_DIR) + "/deeprun-rider.rec";
const char* const kRiderSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\n"
    "nightfall=\"1.000000\"\nxPos=\"19403.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
    "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nboat6=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod5=\"1.000000\"\ntool2=\"0.000000\"\nlure4=\"1.000000\"\n"
    "[Upgrades]\nupg50=16\nupg51=6\n";
// The depth the lure is held at: a Chaw on the hook hangs just below it, at the depth of the resting Piercer's horn
// tip.
constexpr double kRiderDepth = 6032;
constexpr int32_t kRiderCasts = 4, kRiderFrames = 9000;
constexpr double kHookedFish = 3;

class PiercerPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        CInstance* piercer = First("Piercer");
        CInstance* chaw = First("Chaw");
        if (!piercer || !chaw) return;
        if (!m_chawHookedAt && Number(chaw, "state") == kHookedFish && Number("Lure", "fish") == Number(chaw, "id"))
        {
            m_chawHookedAt = m_roadFrames;
            std::printf("the Chaw on the hook at road frame %d\n", m_roadFrames);
        }
        if (!m_boardedAt && Number(chaw, "state") == kSpecial)
        {
            m_boardedAt = m_roadFrames;
            m_ridesItsPiercer = Number(chaw, "piercer") == Number(piercer, "id") && Number(piercer, "hasChaw") > 0;
            m_boardedFromTheHook = m_chawWasHooked;
            std::printf("the Chaw boards at road frame %d\n", m_roadFrames);
        }
        if (m_boardedAt && m_roadFrames == m_boardedAt + 30)
        {
            m_ridesTheTip = std::abs(Number(chaw, "x") - Number(piercer, "horn_x")) < 1 &&
                            std::abs(Number(chaw, "y") - Number(piercer, "horn_y")) < 1;
            Builtin("screen_save", nullptr, {kRiderPicture});
        }
        m_chawWasHooked = Number(chaw, "state") == kHookedFish;
    }

    // The scripted player: a short cast, the lure held at the horn tip's depth until the Chaw boards (cast again when
    // the bait goes or the lure comes back), then reeled in.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        const auto done = [&] { return m_boardedAt > 0 && m_roadFrames > m_boardedAt + 40; };
        for (int32_t cast = 1; cast <= kRiderCasts && !done(); ++cast)
        {
            CastOutAt(kSeaX, kSeaY, 1.5);
            bool out = false;
            HoldTheLureAt([] { return kRiderDepth; },
                          [&]
                          {
                              out = out || Number("Lure", "state") == kInWater;
                              return done() || Number("Lure", "size") < 0 || (out && Number("Lure", "state") == 0);
                          },
                          kRiderFrames - m_roadFrames, kSeaX, kSeaY);
            std::printf("cast %d: road frame %d, bait %g, fish %g\n", cast, m_roadFrames, Number("Lure", "size"),
                        Number("Lure", "fish"));
            ReelIn(kSeaX, kSeaY, 2400);
            SwingTheCatchIn(kSeaX, kSeaY);
            RunUntil([] { return false; }, 30);
        }
    }

    int32_t m_chawHookedAt = 0, m_boardedAt = 0;
    bool m_ridesItsPiercer = false, m_ridesTheTip = false, m_chawWasHooked = false, m_boardedFromTheHook = false;
};

TEST_F(PiercerPlayThrough, AChawOnTheHookBoardsTheRestingPiercersHornAndRidesIt)
{
    if (!HasRecording(kRiderRecording))
        GTEST_SKIP() << "no recording in " << kRiderRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(kRiderSlot);
    ASSERT_TRUE(PlayOrReplay(
        kRiderRecording, "deeprun-rider.rec", [&] { Play(); }, kRiderFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_EQ(Number("Keeper", "level"), 40) << "the slot's level";
    ASSERT_GT(m_chawHookedAt, 0) << "the world's Chaw takes the hook";
    ASSERT_GT(m_boardedAt, m_chawHookedAt) << "the Chaw boards the Piercer";
    EXPECT_TRUE(m_boardedFromTheHook) << "from the hook";
    EXPECT_TRUE(m_ridesItsPiercer) << "the world's Piercer, which carries it";
    EXPECT_TRUE(m_ridesTheTip) << "and rides on its horn tip";
    EXPECT_EQ(m_book.LandedCount(), 0) << "ridden off, it is not landed";

    const int32_t differ = road_game::CompareWithStored(kRiderPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace deep_run_playthrough
