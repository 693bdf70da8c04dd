// Two of the open sea's fish played back in the real game: the game's own data file in the offscreen window, a
// recorded player of level 9 (the slot's) who casts from the shore and reels in with the left button. The casts are
// short ones that drop the lure just below the rod's tip, above the schools under the jetty's end; a small fish of
// theirs that takes the bait before a scene comes is landed and the player casts again. Where the first cast with its
// bait free settles, a Sodafish in its harness (made there by the test: the world keeps it far out and deep, where
// no rod of a player under level 10 reaches) comes by: it steals the bait and the player is told "Need bigger bait!".
// Where the next one settles, a Piercer (made there by the test) swims with a Chaw beside its horn, which boards it and
// rides: the boarding comes only when the Chaw passes within 8 pixels of a free horn, which the world's pair did not
// do in the stretches tried by play.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <SDL.h>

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
        const bool settled = LandedFramesAgo(kSettle) && !(Number("Lure", "fish") > 0) && m_scene < 2;
        if (settled) ++m_scene;
        if (settled && m_scene == 1)
        {
            m_messagesBefore = Count("Message_SmallBait");
            m_soda = Create("Sodafish", lx + 60, ly + 10);
            m_sceneX = lx;
            m_sceneY = ly;
        }
        if (settled && m_scene == 2)
        {
            // Where the first cast sank: a Piercer resting off its lap (no charge: a long rest), and a Chaw just off
            // its horn tip.
            m_piercer = Create("Piercer", m_sceneX + 160, m_sceneY + 60);
            Builtin("path_end", m_piercer);
            Set(m_piercer, "lungeCooldown", 100000);
            Set(m_piercer, "speed", 0);
            m_chaw = Create("Chaw", Number(m_piercer, "horn_x") + 4, Number(m_piercer, "horn_y"));
            std::printf("scene 2: lure %g %g, piercer %g %g, horn %g %g\n", lx, ly, Number(m_piercer, "x"),
                        Number(m_piercer, "y"), Number(m_piercer, "horn_x"), Number(m_piercer, "horn_y"));
        }
        if (m_soda && !m_stolenAt && Number("Lure", "stolenBy") == Number(m_soda, "id"))
        {
            m_stolenAt = m_roadFrames;
            m_toldTheBait = Count("Message_SmallBait") > m_messagesBefore;
        }
        if (m_stolenAt && m_roadFrames == m_stolenAt + 20) Builtin("screen_save", nullptr, {kTheftPicture});
        if (m_chaw && !m_boardedAt && Number(m_chaw, "state") == kSpecial) m_boardedAt = m_roadFrames;
        if (m_boardedAt && m_roadFrames == m_boardedAt + 30)
        {
            m_ridesTheTip = std::abs(Number(m_chaw, "x") - Number(m_piercer, "horn_x")) < 1 &&
                            std::abs(Number(m_chaw, "y") - Number(m_piercer, "horn_y")) < 1;
            Builtin("screen_save", nullptr, {kRiderPicture});
        }
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int cast = 1; cast <= kMostCasts; ++cast)
        {
            const int32_t scene = m_scene + 1;
            CastShortAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 1);
            // Waits for the scene's moment or, before the scene has come, for a small fish that took the bait first.
            const auto bitFirst = [&]
            { return m_scene < scene && Number("Lure", "state") == kInWater && Number("Lure", "fish") > 0; };
            if (scene == 1)
                RunUntil([&] { return bitFirst() || (m_stolenAt > 0 && m_roadFrames > m_stolenAt + 30); }, 900);
            else
                RunUntil([&] { return bitFirst() || (m_boardedAt > 0 && m_roadFrames > m_boardedAt + 40); }, 900);
            std::printf("cast %d (scene %d): frame %d\n", cast, int(m_scene), m_roadFrames);
            ReelIn(kSeaX, kSeaY, 1500);
            if (scene == 2 && m_scene == 2) break;
        }
    }

    int32_t m_scene = 0, m_stolenAt = 0, m_boardedAt = 0, m_messagesBefore = 0;
    double m_sceneX = 0, m_sceneY = 0;
    CInstance* m_soda = nullptr;
    CInstance* m_piercer = nullptr;
    CInstance* m_chaw = nullptr;
    bool m_toldTheBait = false, m_ridesTheTip = false;
};

TEST_F(DeepRunPlayThrough, ASodafishStealsTheBaitAndAChawRidesAPiercersHorn)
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
    ASSERT_GT(m_boardedAt, 0) << "the Chaw boards the Piercer";
    EXPECT_TRUE(m_ridesTheTip) << "and rides on its horn tip";

    for (const char* picture : {kTheftPicture, kRiderPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace deep_run_playthrough
