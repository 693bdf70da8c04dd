// The giants of the deep played back in the real game: the game's own data file in the offscreen window, a recorded
// player who starts from a slot saved at sea on the great boat above the Dunkan's homes (level 40, the Master Rod with
// the Sinker, the Detonator and the Bomb Stack in its slots). B five times stacks five bombs on the line (a giant
// lunging at the lure on the way down sets one off), the Sinker takes the lure down to the world's Dunkan, the player
// reeling a little whenever it sinks below the fish, and the right button sets a bomb off each time the Dunkan comes
// within reach: its mask cracks to its second frame and it takes its second home. Then the player presses T, which
// hooks the world's Dragon where it swims, the lure naming the Dragon object.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Run/Run_TestClock.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

using namespace compat_test;

namespace giants_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/giants.rec";
const char* const kDunkanPicture = "giants-dunkan-cracked.png";
const char* const kDragonPicture = "giants-dragon-hooked.png";
constexpr int32_t kMaxFrames = 3000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kLunging = 1, kInWater = 2, kHooked = 3;
// The rod tip stands about this far ahead of the Keeper on the boat: the slot leaves the boat with the tip right above
// the Dunkan's first home.
constexpr double kTipAhead = 70;
// A bomb's blast cracks the Dunkan's mask and sends it to its second home, 1200 further out: the player stops the boat
// a little past the first home, towards the second, where the Dunkan passes on its way from one to the other.
constexpr double kTowardTheSecondHome = 300;
// A blast reaches a fish whose bounding box its circle (radius 150) touches; the player waits until the Dunkan is
// this near the bomb.
constexpr double kReach = 110;
constexpr int32_t kDunkanShotAfter = 4, kDragonShotAfter = 40;
// The bombs bought: the giants on the way down (the Abyssal, the Dragon) set a bomb off when they lunge at the lure,
// so the player stacks the most the Bomb Stack holds.
constexpr int32_t kBombs = 5;

// The slot: level 40, the sixth boat with the Keeper at `x`, the Master Rod (model 5) with the Sinker (upgrade 16),
// the Detonator (13) and the Bomb Stack (14) in its first three slots, and the lure shop with its bomb open.
std::string Slot(double x)
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\ndollars=\"5000.000000\"\n"
           "xPos=\"" +
           std::to_string(x) +
           "\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
           "[Unlocks]\nicon_Rods=\"1.000000\"\nicon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nrod0=\"1.000000\"\n"
           "rod5=\"1.000000\"\nlure0=\"1.000000\"\nlure1=\"1.000000\"\nboat6=\"1.000000\"\n"
           "[Upgrades]\nupg50=16\nupg51=13\nupg52=14\n";
}

class GiantsPlayThrough : public road_game::RoadPlayBack
{
  protected:
    // Where the bomb hangs: 16 pixels beyond the lure.
    static double BombDistanceToTheDunkan()
    {
        CInstance* bomb = First("Bomb");
        CInstance* dunkan = First("Dunkan");
        if (!bomb || !dunkan) return 1e9;
        return std::hypot(Number(bomb, "x") - Number(dunkan, "x"), Number(bomb, "y") - Number(dunkan, "y"));
    }

    void Watch() override
    {
        CInstance* dunkan = First("Dunkan");
        CInstance* dragon = First("Dragon");
        if (m_roadFrames == 3)
        {
            m_dollarsBefore = Number("Keeper", "dollars");
            m_homeBefore = Number(dunkan, "start_x");
        }
        // The player's right clicks and presses of T, as the game reads them (the same frames on replay).
        const bool right = Builtin("mouse_check_button", nullptr, {2}).real() > 0.5;
        if (right && !m_rightHeld) m_clickedAt = m_roadFrames;
        m_rightHeld = right;
        const bool t = Builtin("keyboard_check", nullptr, {84}).real() > 0.5;
        if (!t && m_pressedT == 0) m_stateBeforeT = Number(dragon, "state");
        if (t && !m_tHeld)
        {
            ++m_pressedT;
            m_tAt = m_roadFrames;
        }
        m_tHeld = t;
        m_stacks = std::max(m_stacks, Number("Bomb", "stacks"));
        if (Count("Bomb") > 0) m_dollarsAfter = Number("Keeper", "dollars");
        const double damage = Number(dunkan, "mask_damage");
        if (damage > m_damage)
        {
            ++m_cracks;
            if (m_clickedAt && m_roadFrames - m_clickedAt <= 3) ++m_clickedCracks;
            m_damage = damage;
            if (m_cracks == 2) m_crackedAt = m_roadFrames;
        }
        // A blast's effect lasts 20 steps: a new one shows as an effect not seen before.
        for (int32_t n = 0; CInstance* e = Instance_FindNth(nullptr, nullptr, Object_Find("Explosion"), n); ++n)
            if (m_explosions.insert(Number(e, "id")).second)
            {
                ++m_blasts;
                if (m_clickedAt && m_roadFrames - m_clickedAt <= 3) ++m_clickedBlasts;
            }
        if (m_crackedAt && m_roadFrames == m_crackedAt + 2)
        {
            m_frame = Number(dunkan, "image_index");
            m_homeAfter = Number(dunkan, "start_x");
            m_masked = Number(dunkan, "hasMask") == 1;
            m_stateAfter = Number(dunkan, "state");
        }
        if (m_crackedAt && m_roadFrames == m_crackedAt + kDunkanShotAfter)
            Builtin("screen_save", nullptr, {kDunkanPicture});
        if (m_pressedT == 1 && m_roadFrames == m_tAt + 3)
        {
            m_stateAfterT = Number(dragon, "state");
            m_fishAfterT = Number("Lure", "fish");
        }
        if (m_pressedT == 1 && m_roadFrames == m_tAt + kDragonShotAfter)
            Builtin("screen_save", nullptr, {kDragonPicture});
    }

    // The lure held at the Dunkan's depth (reeling while it hangs below the fish, sinking while above) until `done`.
    void FollowTheDunkan(const std::function<bool()>& done, int32_t most)
    {
        bool reeling = false;
        for (int32_t n = 0; n < most && !done() && Driver().Running(); ++n)
        {
            const double depth = Number("Dunkan", "y");
            // A giant lunging after the sinking lure takes it (and a bomb goes off): the player reels while one
            // is on its way, so that it takes the lure well above the Dunkan, out of the blast's reach of it.
            const bool giantComing = Number("Dragon", "state") == kLunging && Number("Lure", "y") > depth - 500;
            const bool reel = Number("Lure", "state") == kInWater && (Number("Lure", "y") > depth + 10 || giantComing);
            if (reel != reeling) road_game::PushButton(reel, kSeaX, kSeaY);
            reeling = reel;
            Frame();
        }
        if (reeling) road_game::PushButton(false, kSeaX, kSeaY);
    }

    void PressT()
    {
        PressKey(SDLK_t);
        RunUntil([] { return false; }, 10);
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int32_t bomb = 0; bomb < kBombs; ++bomb)
            PressKey(SDLK_b);
        RunUntil([] { return false; }, 10);
        CastOutAt(kSeaX, kSeaY, 1.5);
        for (int32_t blast = 1; blast <= 2; ++blast)
        {
            FollowTheDunkan([] { return BombDistanceToTheDunkan() < kReach || Count("Bomb") == 0; },
                            2600 - m_roadFrames);
            std::printf("blast %d on frame %d: lure %g %g, Dunkan %g %g\n", blast, m_roadFrames, Number("Lure", "x"),
                        Number("Lure", "y"), Number("Dunkan", "x"), Number("Dunkan", "y"));
            RightClickAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 10);
        }
        RunUntil([&] { return m_crackedAt > 0 && m_roadFrames > m_crackedAt + kDunkanShotAfter; }, 20);
        PressT();
        RunUntil([&] { return m_roadFrames > m_tAt + kDragonShotAfter + 2; }, 60);
        std::printf("played to frame %d\n", m_roadFrames);
    }

    int32_t m_cracks = 0, m_clickedCracks = 0, m_blasts = 0, m_clickedBlasts = 0, m_clickedAt = 0, m_crackedAt = 0,
            m_pressedT = 0, m_tAt = 0;
    double m_dollarsBefore = -1, m_dollarsAfter = -1, m_stacks = 0, m_damage = 0;
    double m_homeBefore = 0, m_homeAfter = 0, m_frame = -1, m_stateAfter = -1;
    double m_stateBeforeT = -1, m_stateAfterT = -1, m_fishAfterT = 0;
    std::set<double> m_explosions;
    bool m_masked = false, m_rightHeld = false, m_tHeld = false;
};

TEST_F(GiantsPlayThrough, TwoBombsCrackTheDunkansMaskAndKeyTHooksTheDragon)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    double homeX = 0, homeY = 0;
    ASSERT_TRUE(road_game::WorldPlacement("DunkanHome", homeX, homeY)) << "the world places the Dunkan's homes";
    road_game::SaveTheSlot(Slot(homeX - kTipAhead + kTowardTheSecondHome));
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "giants.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    const double price = Builtin("array_get", nullptr, {Get(First("LureData"), "cost"), 1}).real();
    EXPECT_EQ(m_stacks, kBombs) << "the bombs bought stack on the line";
    EXPECT_NEAR(m_dollarsAfter, m_dollarsBefore - kBombs * price, 1e-6) << "the bombs' price";
    EXPECT_EQ(m_clickedBlasts, 2) << "the right button sets a bomb off each time";
    ASSERT_EQ(m_cracks, 2) << "each of those blasts reaches the Dunkan";
    EXPECT_EQ(m_clickedCracks, 2) << "and only those";
    EXPECT_EQ(m_damage, 1) << "two bombs crack the mask by a half each";
    EXPECT_EQ(m_frame, 1) << "its sprite shows the cracks";
    EXPECT_TRUE(m_masked) << "the mask holds";
    EXPECT_EQ(m_stateAfter, 0) << "and a masked Dunkan swims on, unstunned";
    EXPECT_NE(m_homeAfter, m_homeBefore) << "it takes its second home";
    EXPECT_NE(m_stateBeforeT, kHooked) << "the Dragon swims free until T";
    EXPECT_EQ(m_stateAfterT, kHooked) << "T hooks the Dragon";
    EXPECT_EQ(m_fishAfterT, Object_Find("Dragon")) << "the lure names the Dragon object, not an instance";

    for (const char* picture : {kDunkanPicture, kDragonPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace giants_playthrough
