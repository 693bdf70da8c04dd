// The late fish played back in the real game: the game's own data file in the offscreen window, a recorded player
// who casts from the shore. Where the cast settles, in the realism mode, a Conga bites and is hooked: it drags the
// line along its escape trail, which runs out along the Conga's own path. Then a sleeping Bonefish lies by the lure
// until a bomb's blast reaches it: it wakes and swims off after its escape marker.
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

namespace late_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/late.rec";
const char* const kDragPicture = "late-conga.png";
const char* const kWokenPicture = "late-bonefish.png";
constexpr int32_t kMaxFrames = 2400;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3, kOnPath = 0, kSpecial = 7, kBombed = 8;
constexpr int32_t kSettle = 120, kDrag = 240, kBonefishAt = 260, kBlastAt = 300, kWokenShot = 340;

class LatePlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        const double lureState = Number("Lure", "state");
        if (lureState == kInWater && m_landedAt == 0) m_landedAt = m_roadFrames;
        if (m_landedAt == 0) return;
        const int32_t t = m_roadFrames - m_landedAt - kSettle;
        if (t == 0)
        {
            // The Conga at the lure bites (big enough bait, the fight's own physics).
            m_lureX = Number("Lure", "x");
            m_lureY = Number("Lure", "y");
            Set(First("Keeper"), "RealismMode", true);
            Set(First("Lure"), "size", 3);
            m_conga = Create("Conga", m_lureX, m_lureY);
            Builtin("event_perform", m_conga, {7, 17});
            m_trail = Instance_Find(int32_t(Number(m_conga, "trail")));
            m_trailX = Number(m_trail, "x");
            std::printf("scene: lure %g %g, conga state %g\n", m_lureX, m_lureY, Number(m_conga, "state"));
        }
        if (t > 0 && t <= kDrag && Number(m_conga, "state") == kHooked && Number(m_conga, "isDragging") > 0.5)
            ++m_draggingFrames;
        if (t == kDrag)
        {
            m_hookedAtTheEnd = Number(m_conga, "state") == kHooked;
            m_trailRun = Number(m_trail, "x") - m_trailX;
            m_lineRun = Number("Lure", "x") - m_lureX;
            Builtin("screen_save", nullptr, {kDragPicture});
            std::printf("drag: trail ran %g, line %g, dragging %d frames\n", m_trailRun, m_lineRun, m_draggingFrames);
        }
        if (t == kBonefishAt)
        {
            m_bone = Create("Bonefish", Number("Lure", "x") - 120, Number("Lure", "y") + 60);
            m_asleep = Number(m_bone, "state") == kSpecial;
        }
        if (t == kBlastAt)
        {
            m_stillAsleep = Number(m_bone, "state") == kSpecial && Number(m_bone, "sleeping") > 0.5;
            Set(m_bone, "state", kBombed); // what a bomb's blast does to the fish in its reach
        }
        if (t == kBlastAt + 1) m_woken = Number(m_bone, "state") == kOnPath && Number(m_bone, "sleeping") < 0.5;
        if (t == kWokenShot)
        {
            m_escape = Number(Instance_Find(int32_t(Number(m_bone, "escape"))), "path_index");
            Builtin("screen_save", nullptr, {kWokenPicture});
        }
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        CastAt(kSeaX, kSeaY);
        RunUntil([&] { return m_landedAt > 0 && m_roadFrames > m_landedAt + kSettle + kWokenShot + 10; }, 1500);
        std::printf("played to frame %d\n", m_roadFrames);
    }

    int32_t m_landedAt = 0, m_draggingFrames = 0;
    double m_lureX = 0, m_lureY = 0, m_trailX = 0, m_trailRun = 0, m_lineRun = 0, m_escape = -1;
    CInstance* m_conga = nullptr;
    CInstance* m_trail = nullptr;
    CInstance* m_bone = nullptr;
    bool m_hookedAtTheEnd = false, m_asleep = false, m_stillAsleep = false, m_woken = false;
};

TEST_F(LatePlayThrough, AHookedCongaDragsTheLineAlongItsTrailAndABombWakesTheBonefish)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "late.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_NE(m_conga, nullptr) << "the cast settled in the water";
    EXPECT_TRUE(m_hookedAtTheEnd) << "the Conga stays on the hook";
    EXPECT_GT(m_draggingFrames, 100) << "and drags while it has the strength";
    EXPECT_GT(m_trailRun, 100) << "its trail runs out along its path";
    EXPECT_GT(m_lineRun, 50) << "and the line goes with it";
    EXPECT_TRUE(m_asleep && m_stillAsleep) << "the Bonefish sleeps by the lure";
    EXPECT_TRUE(m_woken) << "the blast wakes it";
    EXPECT_EQ(m_escape, 36) << "with its escape marker on path 36";

    for (const char* picture : {kDragPicture, kWokenPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace late_playthrough
