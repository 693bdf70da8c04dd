// The late fish played back in the real game: the game's own data file in the offscreen window, a recorded player
// who starts from a slot saved at sea on the great boat (level 40, the Master Rod with the Sinker and the Detonator
// in its slots) and reaches each moment through the shop, the keys and the rod as a player does.
//
// BonefishPlayThrough: the boat right above the sleeping Bonefish's bed; B buys a bomb, the Sinker takes the lure
// down beside the fish and the right button sets the bomb off: the Bonefish wakes and swims off after its escape
// marker.
// CongaPlayThrough: in the realism mode, near the two Congas that dart after each other; the lure shop sells the Mega
// Hook, the boat goes out ahead of the Congas and the lure is held at their depth until one bites: hooked, it drags
// the line along its trail, which runs out along its escape path.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) each test plays its scripted player itself
// while recording, and writes the recording and the picture into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace compat_test;

namespace late_playthrough
{

constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3, kOnPath = 0, kSpecial = 7;

// The sleeping Bonefish as a player meets it: a slot saved on the great boat right above the Bonefish's bed, the
// Master Rod with the Sinker and the Detonator in its slots and money for a bomb. B buys the bomb, the cast swings in
// under the rod tip and the Sinker takes the lure down; beside the sleeping fish the right button sets the bomb off.
// The blast wakes it: it leaves its sleep for its escape marker on path 36 and swims off along it.
const std::string kBombRecording = std::string(PW_ROAD_DATA_DIR) + "/late-bonefish.rec";
const char* const kBlastPicture = "late-bonefish.png";
// The play-back runs as long as the player may: the look for a Hamahed (up to 2,400 frames), the way down (2,200) and
// the blast.
constexpr int32_t kBombFrames = 5200;
// The rod tip stands about this far ahead of the Keeper on the boat; the player sets the bomb off once the lure is this
// near the sleeping fish's depth.
constexpr double kTipAhead = 70, kBlastReach = 110;
constexpr int32_t kShotAfter = 40, kSwimAfter = 150;

// The slot: level 40, the sixth boat (its range reaches past x 34000) with the Keeper at `x`, the Master Rod (model
// 5) with the Sinker (upgrade 16) and the Detonator (13) in its first two slots, and the lure shop with its bomb open.
std::string DeepSlot(double x, double dollars, const std::string& main = "", const std::string& unlocks = "")
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\ndollars=\"" +
           std::to_string(dollars) + "\"\nxPos=\"" + std::to_string(x) +
           "\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n" + main +
           "[Unlocks]\nicon_Rods=\"1.000000\"\nicon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nrod0=\"1.000000\"\n"
           "rod5=\"1.000000\"\nlure0=\"1.000000\"\nlure1=\"1.000000\"\nboat6=\"1.000000\"\n" +
           unlocks + "[Upgrades]\nupg50=16\nupg51=13\n";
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
        // The player's right click as the game reads it (the same frame on replay).
        const bool right = Builtin("mouse_check_button", nullptr, {2}).real() > 0.5;
        if (right && !m_rightHeld) m_clickedAt = m_roadFrames;
        m_rightHeld = right;
        if (m_boughtAt && !m_blastAt && Count("Explosion") > 0)
        {
            m_blastAt = m_roadFrames;
            m_byTheClick = m_clickedAt > 0 && m_blastAt - m_clickedAt <= 3;
            m_blastX = Number("Explosion", "x");
            m_blastY = Number("Explosion", "y");
            m_boneX = Number(bone, "x");
            m_boneY = Number(bone, "y");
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
        // A moment's look at the water before the cast: a Hamahed patrols the way down and sets a bomb off when it
        // lunges at the lure, so the player casts once none swims above the bed near the way down.
        RunUntil([] { return false; }, 70);
        RunUntil([] { return !AHamahedOnTheWayDown(); }, 40 * 60);
        CastOutAt(kSeaX, kSeaY);
        // The Sinker takes the lure down under the rod tip; beside the bed the detonator goes.
        RunUntil([] { return Number("Lure", "y") > Number("Bonefish", "y") - kBlastReach || Count("Bomb") == 0; },
                 2200);
        std::printf("lure at %g %g on frame %d\n", Number("Lure", "x"), Number("Lure", "y"), m_roadFrames);
        RightClickAt(kSeaX, kSeaY);
        RunUntil([&] { return m_blastAt > 0 && m_roadFrames > m_blastAt + kSwimAfter + 5; }, 300);
        std::printf("played to frame %d\n", m_roadFrames);
    }

    // Whether a Hamahed swims above the Bonefish's bed within a berth of the lure's way down under the rod tip.
    static bool AHamahedOnTheWayDown()
    {
        constexpr double kBerth = 800;
        const double x = Number("Lure", "x"), bed = Number("Bonefish", "y");
        for (int32_t n = 0; CInstance* h = Instance_FindNth(nullptr, nullptr, Object_Find("Hamahed"), n); ++n)
            if (std::abs(Number(h, "x") - x) < kBerth && Number(h, "y") < bed) return true;
        return false;
    }

    int32_t m_boughtAt = 0, m_blastAt = 0, m_clickedAt = 0;
    bool m_rightHeld = false, m_byTheClick = false;
    double m_dollarsBefore = -1, m_dollarsAfter = -1, m_bombPrice = -1, m_blastX = 0, m_blastY = 0, m_boneX = 0,
           m_boneY = 0;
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
    double bedX = 0, bedY = 0;
    ASSERT_TRUE(road_game::WorldPlacement("Bonefish", bedX, bedY)) << "the world places a Bonefish";
    road_game::SaveTheSlot(DeepSlot(bedX - kTipAhead, 5000));
    ASSERT_TRUE(PlayOrReplay(
        kBombRecording, "late-bonefish.rec", [&] { Play(); }, kBombFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_boughtAt, 0) << "B buys a bomb";
    EXPECT_GT(m_bombPrice, 0);
    EXPECT_NEAR(m_dollarsAfter, m_dollarsBefore - m_bombPrice, 1e-6) << "the bomb's price";
    ASSERT_GT(m_blastAt, 0) << "the bomb goes off";
    EXPECT_TRUE(m_byTheClick) << "when the right button is pressed";
    EXPECT_LT(std::hypot(m_blastX - m_boneX, m_blastY - m_boneY), 200) << "beside the Bonefish";
    EXPECT_TRUE(m_asleep) << "the Bonefish sleeps until the blast";
    EXPECT_TRUE(m_woken) << "the blast wakes it";
    EXPECT_EQ(m_escape, 36) << "with its escape marker on path 36";
    EXPECT_TRUE(m_stillAwake) << "and it stays awake";
    EXPECT_GT(m_swum, 100) << "swimming off after the marker";

    const int32_t differ = road_game::CompareWithStored(kBlastPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

// The Conga as a player meets it: a slot in the realism mode, saved on the great boat near the two Congas that dart
// after each other through the sea at about y 2600. The Mega Hook bought at the lure shop keeps a fish larger than the
// bait from stealing it; the boat goes out ahead of the Congas (D), the cast swings in under the rod tip and the Sinker
// takes the lure down, the player reeling a little whenever it sinks below the Congas. A Conga bites and is hooked: it
// drags the line along its trail, which runs out along its escape path.
const std::string kCongaRecording = std::string(PW_ROAD_DATA_DIR) + "/late-conga.rec";
const char* const kCongaPicture = "late-conga.png";
constexpr int32_t kCongaFrames = 3000, kMegaHook = 4;
constexpr int32_t kCongaDrag = 240;
// The slot's place, this far to the right of the first Conga's placement (near enough for the Congas to swim); how far
// ahead of them the boat goes before the cast, and the lure's speed at the let-go of that short cast.
constexpr double kNearTheCongas = 1900, kLead = 2300, kShortCast = 1.5;

class CongaPlayThrough : public road_game::RoadPlayBack
{
  protected:
    static CInstance* Conga(int32_t n) { return Instance_FindNth(nullptr, nullptr, Object_Find("Conga"), n); }
    static double LeadingCongaX()
    {
        double x = -1;
        for (int32_t n = 0; CInstance* c = Conga(n); ++n)
            x = std::max(x, Number(c, "x"));
        return x;
    }

    void Watch() override
    {
        if (m_roadFrames == 3) m_dollarsBefore = Number("Keeper", "dollars");
        if (!m_hookBought && Count("BigHook2") > 0)
        {
            m_hookBought = true;
            m_dollarsAfter = Number("Keeper", "dollars");
            m_hookPrice = Builtin("array_get", nullptr, {Get(First("LureData"), "cost"), kMegaHook}).real();
        }
        if (!m_hookedAt)
            for (int32_t n = 0; CInstance* c = Conga(n); ++n)
                if (Number(c, "state") == kHooked && Number("Lure", "fish") == Number(c, "id"))
                {
                    m_hookedAt = m_roadFrames;
                    m_conga = c;
                    m_trail = Instance_Find(int32_t(Number(c, "trail")));
                    m_trailX = Number(m_trail, "x");
                    m_trailY = Number(m_trail, "y");
                    m_lureX = Number("Lure", "x");
                    m_lureY = Number("Lure", "y");
                    std::printf("hooked on frame %d at %g %g\n", m_roadFrames, m_lureX, m_lureY);
                }
        if (!m_hookedAt) return;
        const int32_t t = m_roadFrames - m_hookedAt;
        if (t > 0 && t <= kCongaDrag && Number(m_conga, "state") == kHooked && Number(m_conga, "isDragging") > 0.5)
            ++m_draggingFrames;
        if (t == kCongaDrag)
        {
            m_hookedAtTheEnd = Number(m_conga, "state") == kHooked && Number("Lure", "fish") == Number(m_conga, "id");
            m_trailRun = std::hypot(Number(m_trail, "x") - m_trailX, Number(m_trail, "y") - m_trailY);
            m_lineRun = std::hypot(Number("Lure", "x") - m_lureX, Number("Lure", "y") - m_lureY);
            m_trailPath = Number(m_trail, "path_index");
            Builtin("screen_save", nullptr, {kCongaPicture});
            std::printf("drag: trail ran %g, line %g, dragging %d frames\n", m_trailRun, m_lineRun, m_draggingFrames);
        }
    }

    // The lure held at the depth of the Conga nearest to it: reeling while it hangs below, sinking while above.
    void FollowTheCongas(int32_t most)
    {
        bool reeling = false;
        for (int32_t n = 0; n < most && !m_hookedAt && Driver().Running(); ++n)
        {
            double best = 1e9, depth = -1;
            for (int32_t k = 0; CInstance* c = Conga(k); ++k)
                if (Number(c, "state") == kOnPath && std::abs(Number(c, "x") - Number("Lure", "x")) < best)
                {
                    best = std::abs(Number(c, "x") - Number("Lure", "x"));
                    depth = Number(c, "y");
                }
            const bool reel = Number("Lure", "state") == kInWater && depth > 0 && Number("Lure", "y") > depth + 10;
            if (reel != reeling) road_game::PushButton(reel, kSeaX, kSeaY);
            reeling = reel;
            Frame();
        }
        if (reeling) road_game::PushButton(false, kSeaX, kSeaY);
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        ClickOn(First("icon_Lures"), kSeaX, kSeaY);
        RunUntil([] { return Count("LureMenu") > 0 && Number("LureMenu", "done_spawning") > 0.5; }, 200);
        RunUntil([] { return false; }, 30);
        for (int32_t n = 0; CInstance* card = Instance_FindNth(nullptr, nullptr, Object_Find("LureCard"), n); ++n)
            if (Number(card, "item_id") == kMegaHook) ClickOn(card, kSeaX, kSeaY);
        RunUntil([] { return false; }, 20);
        // Out ahead of the Congas, far enough for the lure to be down at their depth when they come by.
        road_game::PushKey(true, SDLK_d);
        RunUntil([&] { return Number("Keeper", "x") > LeadingCongaX() + kLead; }, 600);
        road_game::PushKey(false, SDLK_d);
        RunUntil([] { return std::abs(Number("Keeper", "hspeed")) < 0.2; }, 300);
        std::printf("out ahead at %g, the Congas at %g on frame %d\n", Number("Keeper", "x"), LeadingCongaX(),
                    m_roadFrames);
        CastOutAt(kSeaX, kSeaY, kShortCast);
        FollowTheCongas(2200);
        RunUntil([&] { return m_hookedAt > 0 && m_roadFrames > m_hookedAt + kCongaDrag + 5; }, kCongaDrag + 10);
        std::printf("played to frame %d\n", m_roadFrames);
    }

    int32_t m_hookedAt = 0, m_draggingFrames = 0;
    double m_dollarsBefore = -1, m_dollarsAfter = -1, m_hookPrice = -1;
    double m_trailX = 0, m_trailY = 0, m_lureX = 0, m_lureY = 0, m_trailRun = 0, m_lineRun = 0, m_trailPath = -1;
    bool m_hookBought = false, m_hookedAtTheEnd = false;
    CInstance* m_conga = nullptr;
    CInstance* m_trail = nullptr;
};

TEST_F(CongaPlayThrough, AMegaHookedCongaBitesAndDragsTheLineAlongItsTrail)
{
    if (!HasRecording(kCongaRecording))
        GTEST_SKIP() << "no recording in " << kCongaRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    double congaX = 0, congaY = 0;
    ASSERT_TRUE(road_game::WorldPlacement("Conga", congaX, congaY)) << "the world places the Congas";
    road_game::SaveTheSlot(DeepSlot(congaX + kNearTheCongas, 60000, "realism=\"1.000000\"\n", "lure4=\"1.000000\"\n"));
    ASSERT_TRUE(PlayOrReplay(
        kCongaRecording, "late-conga.rec", [&] { Play(); }, kCongaFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_TRUE(m_hookBought) << "the lure shop sells the Mega Hook";
    EXPECT_NEAR(m_dollarsAfter, m_dollarsBefore - m_hookPrice, 1e-6) << "its price";
    ASSERT_GT(m_hookedAt, 0) << "a Conga bites and is hooked";
    EXPECT_TRUE(m_hookedAtTheEnd) << "the Conga stays on the hook";
    EXPECT_GT(m_draggingFrames, 100) << "and drags while it has the strength";
    EXPECT_EQ(m_trailPath, 37) << "its trail runs on its escape path";
    EXPECT_GT(m_trailRun, 100) << "and runs out along it";
    EXPECT_GT(m_lineRun, 50) << "the line goes with it";

    const int32_t differ = road_game::CompareWithStored(kCongaPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace late_playthrough
