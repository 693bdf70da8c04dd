// Two riders of the surface played back in the real game: the game's own data file in the offscreen window, a slot of
// level 16 on the Boat7 (the boosted radar) at night (the wall clock held at 12:52 UTC), and a recorded player who
// casts twice and reels in with the left button. At the first cast a Bleaper that follows the lure under the surface
// leaps at it as it flies past and takes the bait out of the air. At the second the lure, baited large, is held still
// under the rod tip where it settles: with the Boat7 the world's Great Cusper comes at once, lunges and is hooked.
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

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compat_test;

namespace riders_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/riders.rec";
const char* const kLeapPicture = "riders-leap.png";
const char* const kGreatPicture = "riders-greatcusper.png";
constexpr int32_t kMaxFrames = 5000;
constexpr int kSeaX = 760, kSeaY = 560;
constexpr double kFlying = 1, kInWater = 2, kHooked = 3;
constexpr int32_t kSettle = 60;

class RidersPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void SetUp() override
    {
        RoadPlayBack::SetUp();
        SetCalendar(Run_ParseUtcInstant("2026-03-10T12:52:00Z").value_or(0));
    }
    bool StartOnTheBoat()
    {
        if (!StartGame()) return false;
        const std::string area = Run_GetSavePrePend();
        std::filesystem::create_directories(area);
        std::ofstream(area + "sdata7n_beta.ini", std::ios::binary)
            << "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"7.000000\"\nlevel=\"16.000000\"\n"
               "nightfall=\"1.000000\"\n";
        return true;
    }

    void Watch() override
    {
        const double lureState = Number("Lure", "state");
        const bool landed = lureState == kInWater && m_lastLureState != kInWater;
        const bool cast = lureState == kFlying && m_lastLureState != kFlying;
        m_lastLureState = lureState;
        if (cast) ++m_casts;
        if (cast && m_casts == 1)
        {
            // Under the surface ahead of the cat, following the lure: as it flies past, the Bleaper leaps.
            const double kx = Number("Keeper", "x");
            m_bleaper = Create("Bleaper", kx + 500, 1340);
            Set(m_bleaper, "followingLure", true);
            m_baitBefore = Number("Lure", "size");
        }
        if (m_bleaper && !m_leaptAt && Number(m_bleaper, "jumpingForLure") > 0)
        {
            m_leaptAt = m_roadFrames;
            m_leapLureX = Number("Lure", "x");
        }
        if (m_leaptAt && m_roadFrames == m_leaptAt + 4) Builtin("screen_save", nullptr, {kLeapPicture});
        if (m_bleaper && !m_takenAt && Number("Lure", "size") == -1) m_takenAt = m_roadFrames;

        if (landed && m_casts == 2) m_landedAt = m_roadFrames;
        if (m_casts == 2 && m_landedAt > 0 && m_roadFrames >= m_landedAt + kSettle && !m_hookedAt)
        {
            // Large bait held still under the rod tip, 500 px under the water line.
            CInstance* lure = First("Lure");
            Set(lure, "size", 3);
            Set(lure, "x", Number(lure, "tether_x"));
            Set(lure, "y", 1800);
            if (m_roadFrames == m_landedAt + kSettle)
            {
                // The world's Great Cusper, brought within sight of the lure.
                m_great = First("Great_Cusper");
                if (m_great)
                {
                    Set(m_great, "x", Number(lure, "x") + 900);
                    Set(m_great, "y", Number(lure, "y") + 300);
                    Set(m_great, "target_x", Number(m_great, "x"));
                    Set(m_great, "target_y", Number(m_great, "y"));
                }
            }
            if (m_great && !m_comingAt && Number(m_great, "approach") > 0) m_comingAt = m_roadFrames;
            if (m_great && Number(m_great, "state") == kHooked) m_hookedAt = m_roadFrames;
        }
        if (m_hookedAt && m_roadFrames == m_hookedAt + 20) Builtin("screen_save", nullptr, {kGreatPicture});
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        CastAt(kSeaX, kSeaY);
        RunUntil([&] { return m_takenAt > 0 && m_roadFrames > m_takenAt + 20; }, 300);
        std::printf("cast 1: leapt %d taken %d\n", m_leaptAt, m_takenAt);
        ReelIn(kSeaX, kSeaY, 1500);
        CastAt(kSeaX, kSeaY);
        RunUntil([&] { return m_hookedAt > 0 && m_roadFrames > m_hookedAt + 30; }, 400);
        std::printf("cast 2: coming %d hooked %d\n", m_comingAt, m_hookedAt);
    }

    int32_t m_casts = 0, m_leaptAt = 0, m_takenAt = 0, m_landedAt = 0, m_comingAt = 0, m_hookedAt = 0;
    double m_lastLureState = 0, m_baitBefore = 0, m_leapLureX = 0;
    CInstance* m_bleaper = nullptr;
    CInstance* m_great = nullptr;
};

TEST_F(RidersPlayThrough, ABleaperTakesTheBaitInFlightAndTheGreatCusperComesToTheBoat7)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartOnTheBoat());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "riders.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_leaptAt, 0) << "the Bleaper leaps at the flying lure";
    EXPECT_GT(std::abs(m_leapLureX - Number("Keeper", "x")), 300) << "past 300 px from the player";
    EXPECT_GT(m_takenAt, 0) << "and takes the bait out of the air";
    ASSERT_GT(m_comingAt, 0) << "with the Boat7 the Great Cusper comes at the first curious step";
    EXPECT_LE(m_comingAt, m_landedAt + kSettle + 1);
    EXPECT_GT(m_hookedAt, 0) << "and is hooked";

    for (const char* picture : {kLeapPicture, kGreatPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace riders_playthrough
