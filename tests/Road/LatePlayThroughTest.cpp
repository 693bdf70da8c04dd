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
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cmath>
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

// The sleeping Bonefish as a player meets it: a slot saved on the great boat right above the Bonefish's bed, the
// Master Rod with the Sinker and the Detonator in its slots and money for a bomb. B buys the bomb, the cast swings in
// under the rod tip and the Sinker takes the lure down; beside the sleeping fish the right button sets the bomb off.
// The blast wakes it: it leaves its sleep for its escape marker on path 36 and swims off along it.
const std::string kBombRecording = std::string(PW_ROAD_DATA_DIR) + "/late-bomb.rec";
const char* const kBlastPicture = "late-bomb.png";
constexpr int32_t kBombFrames = 2600;
constexpr double kBedX = 23500, kBedY = 6200, kBlastReach = 110;
constexpr int32_t kShotAfter = 40, kSwimAfter = 150;

// The slot: level 40, the sixth boat (its range reaches past x 34000) with the Keeper at `x`, the Master Rod (model
// 5) with the Sinker (upgrade 16) and the Detonator (13) in its first two slots, and the lure shop with its bomb open.
std::string DeepSlot(double x, const std::string& more = "")
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\ndollars=\"50000.000000\"\n"
           "xPos=\"" +
           std::to_string(x) +
           "\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
           "[Unlocks]\nicon_Rods=\"1.000000\"\nicon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nrod0=\"1.000000\"\n"
           "rod5=\"1.000000\"\nlure0=\"1.000000\"\nlure1=\"1.000000\"\nboat6=\"1.000000\"\n"
           "[Upgrades]\nupg50=16\nupg51=13\n" +
           more;
}

class BonefishPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        CInstance* bone = First("Bonefish");
        if (m_roadFrames == 3)
        {
            m_dollarsBefore = Number("Keeper", "dollars");
            m_bombPrice = Builtin("array_get", nullptr, {Get(First("LureData"), "cost"), 1}).real();
        }
        if (!m_boughtAt && Count("Bomb") > 0) m_boughtAt = m_roadFrames;
        if (m_boughtAt && !m_blastAt && Count("Explosion") > 0)
        {
            m_blastAt = m_roadFrames;
            m_blastX = Number("Explosion", "x");
            m_blastY = Number("Explosion", "y");
        }
        if (!m_blastAt)
        {
            m_asleep = Number(bone, "state") == kSpecial && Number(bone, "sleeping") > 0.5;
            m_dollarsAfter = Number("Keeper", "dollars");
            return;
        }
        const int32_t t = m_roadFrames - m_blastAt;
        if (t == 1)
        {
            m_woken = Number(bone, "state") == kOnPath && Number(bone, "sleeping") < 0.5;
            m_wokenX = Number(bone, "x");
            m_wokenY = Number(bone, "y");
            m_escape = Number(Instance_Find(int32_t(Number(bone, "escape"))), "path_index");
        }
        if (t == kShotAfter) Builtin("screen_save", nullptr, {kBlastPicture});
        if (t == kSwimAfter)
        {
            m_swum = std::hypot(Number(bone, "x") - m_wokenX, Number(bone, "y") - m_wokenY);
            m_stillAwake = Number(bone, "sleeping") < 0.5 && Number(bone, "state") != kSpecial;
        }
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        PressKey(SDLK_b);
        RunUntil([] { return false; }, 10);
        CastOutAt(kSeaX, kSeaY);
        // The Sinker takes the lure down under the rod tip; beside the bed the detonator goes.
        RunUntil([] { return Number("Lure", "y") > kBedY - kBlastReach || Count("Bomb") == 0; }, 2200);
        std::printf("lure at %g %g on frame %d\n", Number("Lure", "x"), Number("Lure", "y"), m_roadFrames);
        RightClickAt(kSeaX, kSeaY);
        RunUntil([&] { return m_blastAt > 0 && m_roadFrames > m_blastAt + kSwimAfter + 5; }, 300);
        std::printf("played to frame %d\n", m_roadFrames);
    }

    int32_t m_boughtAt = 0, m_blastAt = 0;
    double m_dollarsBefore = -1, m_dollarsAfter = -1, m_bombPrice = -1, m_blastX = 0, m_blastY = 0;
    double m_wokenX = 0, m_wokenY = 0, m_escape = -1, m_swum = 0;
    bool m_asleep = false, m_woken = false, m_stillAwake = false;
};

TEST_F(BonefishPlayThrough, ABombBoughtAndSetOffBesideTheSleepingBonefishWakesItAndItSwimsOff)
{
    if (!HasRecording(kBombRecording))
        GTEST_SKIP() << "no recording in " << kBombRecording << " (scripts/record-road records one)";
    // Noon: the light of the day, whatever the wall clock says.
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(DeepSlot(kBedX - 70));
    ASSERT_TRUE(PlayOrReplay(
        kBombRecording, "late-bomb.rec", [&] { Play(); }, kBombFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_boughtAt, 0) << "B buys a bomb";
    EXPECT_GT(m_bombPrice, 0);
    EXPECT_NEAR(m_dollarsAfter, m_dollarsBefore - m_bombPrice, 1e-6) << "the bomb's price";
    ASSERT_GT(m_blastAt, 0) << "the right button sets the bomb off";
    EXPECT_LT(std::hypot(m_blastX - kBedX, m_blastY - kBedY), 200) << "beside the Bonefish's bed";
    EXPECT_TRUE(m_asleep) << "the Bonefish sleeps until the blast";
    EXPECT_TRUE(m_woken) << "the blast wakes it";
    EXPECT_EQ(m_escape, 36) << "with its escape marker on path 36";
    EXPECT_TRUE(m_stillAwake) << "and it stays awake";
    EXPECT_GT(m_swum, 100) << "swimming off after the marker";

    const int32_t differ = road_game::CompareWithStored(kBlastPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace late_playthrough
