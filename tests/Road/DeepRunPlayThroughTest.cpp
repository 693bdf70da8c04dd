// Two of the open sea's fish played back in the real game: the game's own data file in the offscreen window.
// - A recorded player of level 9 (the slot's) who casts from the shore and reels in with the left button. The casts
//   are short ones that drop the lure just below the rod's tip, above the schools under the jetty's end; a small fish
//   of theirs that takes the bait before the scene comes is landed and the player casts again. Where the first cast
//   with its bait free settles, a Sodafish in its harness (made there by the test: the world keeps it far out and deep,
//   where no rod of a player under level 10 reaches) comes by: it steals the bait and the player is told "Need bigger
//   bait!".
// - A recorded player of level 40 saved out at sea where the lure, cast short past the bow, sinks beside the home of
//   the world's Piercer (the sixth boat, the Master Rod with the Sinker and Crankbait, which keeps the fish off a small
//   bait that sinks unreeled): held there, the world's Chaw takes the hook; the Piercer comes for the hooked Chaw,
//   bites it and rests at home, and as its horn tip passes the Chaw hanging on the hook the Chaw boards it and rides
//   off on its horn.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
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

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/deeprun.rec";
const char* const kTheftPicture = "deeprun-theft.png";
const char* const kRiderPicture = "deeprun-rider.png";
constexpr int32_t kMaxFrames = 4000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kSpecial = 7;
constexpr int32_t kSettle = 120;
// Casts the player makes at most (a small fish that bites before a scene comes is landed, and the next cast tries).
constexpr int kMostCasts = 8;

class DeepRunPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        // The scenes come where the lure has settled on its line with its bait free (a fish of the jetty's schools
        // that took it first is landed, and the player casts again).
        const bool settled = LandedFramesAgo(kSettle) && !(Number("Lure", "fish") > 0) && m_scene < 1;
        if (settled) ++m_scene;
        if (settled && m_scene == 1)
        {
            m_messagesBefore = Count("Message_SmallBait");
            m_soda = Create("Sodafish", lx + 60, ly + 10);
        }
        if (m_soda && !m_stolenAt && Number("Lure", "stolenBy") == Number(m_soda, "id"))
        {
            m_stolenAt = m_roadFrames;
            m_toldTheBait = Count("Message_SmallBait") > m_messagesBefore;
        }
        if (m_stolenAt && m_roadFrames == m_stolenAt + 20) Builtin("screen_save", nullptr, {kTheftPicture});
    }

    // The scripted player (recording only): short casts from the shore until the Sodafish's theft; a cast whose bait
    // a fish of the schools takes first (before the scene or after it) is reeled in, and the catch swung onto the bank.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int cast = 1; cast <= kMostCasts && !m_stolenAt; ++cast)
        {
            CastShortAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 1);
            RunUntil(
                [&]
                {
                    return (Number("Lure", "state") == kInWater && Number("Lure", "fish") > 0) ||
                           (m_stolenAt > 0 && m_roadFrames > m_stolenAt + 30);
                },
                900);
            std::printf("cast %d (scene %d): frame %d\n", cast, int(m_scene), m_roadFrames);
            ReelIn(kSeaX, kSeaY, 1500);
            SwingTheCatchIn(kSeaX, kSeaY);
            RunUntil([] { return false; }, 30);
        }
    }

    int32_t m_scene = 0, m_stolenAt = 0, m_messagesBefore = 0;
    CInstance* m_soda = nullptr;
    bool m_toldTheBait = false;
};

TEST_F(DeepRunPlayThrough, ASodafishStealsTheBaitOfAPlayerUnderLevelTen)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    // A player of level 9, one short of the bait the Sodafish leaves alone.
    road_game::SaveTheSlot("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"9.000000\"\n");
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "deeprun.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_EQ(Number("Keeper", "level"), 9) << "the slot's level";
    ASSERT_GT(m_stolenAt, 0) << "the Sodafish steals the bait";
    EXPECT_TRUE(m_toldTheBait) << "a player under level 10 is told to take bigger bait";

    const int32_t differ = road_game::CompareWithStored(kTheftPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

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
