// The open sea's layered and flash-drawn fish in the real game: the game's own data file in the offscreen window on
// OpenGL, the world's fish taken away and the test's own posed before every frame. Four Sodafish in their harness
// (upright, flipped, and upright with `life` 0, bones only, and 2, bones under the bitten body); a Chaw riding a
// flipped Piercer's horn; a Ghost under a lightning flash of 0 (its opaque frame alone) and of 1 (its own image too);
// and three Cowfish from the first run: eyes open, in a blink, and asleep on the ground at night.
// The pictures are compared with the stored ones; PW_WRITE_GOLDENS=1 writes them anew (look at them before
// committing).
#include "Road/PosedPictures.h"

#include "fish/Fish.h"
#include "Host/Clock/Clock.h"
#include "Platform/Timing.h"
#include "Run/Run_TestClock.h"

#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

namespace open_sea_picture
{

// Where the camera is held: open water off the shore.
constexpr double kHoldX = 9000, kHoldY = 1800;

// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

// A player of level 16, whom the clock's minutes past 50 bring night (below it the day is locked), told of the
// nightfall before.
const char* const kANightPlayer =
    "saveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\nnightfall=\"1.000000\"\n";

class OpenSeaPicture : public road_game::PosedPictures
{
  protected:
    bool StartSea(const std::string& slot = {})
    {
        if (!StartWorld(slot)) return false;
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
        m_lighting = First("LightingSystem");
        return m_lighting != nullptr;
    }
    // A fish held at (x, y) off its path in the null state, facing left, or turned round and flipped upright when
    // `flipped`.
    static void Pose(CInstance* f, double x, double y, double scale, bool flipped)
    {
        Builtin("path_end", f, {});
        Set(f, "state", game::fish::fs_nullstate);
        Set(f, "x", x);
        Set(f, "y", y);
        Set(f, "speed", 0);
        Set(f, "image_angle", flipped ? 180 : 0);
        Set(f, "image_yscale", flipped ? -scale : scale);
    }
    void Light(double flash)
    {
        Set(m_lighting, "day_coefficient", 1);
        Set(m_lighting, "overcast_coefficient", 1);
        Set(m_lighting, "lightning", 0);
        Set(m_lighting, "lightning_flash", flash / 0.8); // the lighting step leaves 0.8 of it
    }

    CInstance* m_lighting = nullptr;
};

TEST_F(OpenSeaPicture, SodafishUprightFlippedAndBittenToTheBones)
{
    ASSERT_TRUE(StartSea());
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    const double cx = centre.first, cy = centre.second, gap = 260;
    const struct
    {
        bool flipped;
        double life;
    } poses[] = {{false, 3}, {true, 3}, {false, 0}, {false, 2}};
    std::vector<CInstance*> fish;
    for (size_t k = 0; k < std::size(poses); ++k)
    {
        fish.push_back(Make("Sodafish", cx + (double(k) - 1.5) * gap, cy));
        ASSERT_NE(fish.back(), nullptr);
    }
    const double scale = std::abs(Get(fish[0], "image_yscale").real());
    m_beforeFrame = [&]
    {
        for (size_t k = 0; k < fish.size(); ++k)
        {
            Pose(fish[k], cx + (double(k) - 1.5) * gap, cy, scale, poses[k].flipped);
            Set(fish[k], "life", poses[k].life);
            Set(fish[k], "image_index", 0);
        }
        Light(0);
    };
    Hold(kHoldX, kHoldY, 40);
    const int32_t differ = Shot("opensea-sodafish.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
    for (size_t k = 0; k < fish.size(); ++k)
        EXPECT_LT(Get(fish[k], "sodaCan").real(), 0) << k << ": the can still hangs in the harness";
}

TEST_F(OpenSeaPicture, AChawRidesAFlippedPiercersHorn)
{
    ASSERT_TRUE(StartSea());
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* piercer = Make("Piercer", cx, cy - 120);
    ASSERT_NE(piercer, nullptr);
    const double scale = std::abs(Get(piercer, "image_yscale").real());
    m_beforeFrame = [&]
    {
        Pose(piercer, cx, cy - 120, scale, true);
        Light(0);
    };
    Hold(kHoldX, kHoldY, 2);
    CInstance* chaw = Make("Chaw", Get(piercer, "horn_x").real(), Get(piercer, "horn_y").real());
    ASSERT_NE(chaw, nullptr);
    Hold(kHoldX, kHoldY, 20);
    EXPECT_EQ(Get(chaw, "state").real(), game::fish::fs_special) << "aboard";
    EXPECT_EQ(Get(piercer, "chaw").real(), Get(chaw, "id").real());
    EXPECT_NEAR(Get(chaw, "x").real(), Get(piercer, "horn_x").real(), 1e-3);
    EXPECT_NEAR(Get(chaw, "y").real(), Get(piercer, "horn_y").real(), 1e-3);
    const int32_t differ = Shot("opensea-rider.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
}

TEST_F(OpenSeaPicture, TheGhostShowsItsOwnImageOnlyUnderTheFlash)
{
    ASSERT_TRUE(StartSea());
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* ghost = Make("Ghost", cx, cy - 120);
    ASSERT_NE(ghost, nullptr);
    const double scale = std::abs(Get(ghost, "image_yscale").real());
    double flash = 0;
    m_beforeFrame = [&]
    {
        Pose(ghost, cx, cy - 120, scale, false);
        Set(ghost, "image_index", 0);
        Set(m_lighting, "ghost_is_visible", true);
        Light(flash);
    };
    for (const auto& [name, f] : {std::pair{"opensea-ghost-dark.png", 0.0}, {"opensea-ghost-flash.png", 1.0}})
    {
        SCOPED_TRACE(name);
        flash = f;
        Hold(kHoldX, kHoldY, 3);
        EXPECT_NEAR(Get(ghost, "image_alpha").real(), f, 1e-6);
        const int32_t differ = Shot(name);
        EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
        EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
    }
}

// Three Cowfish side by side: eyes open, in a blink (its closed-eye frame drawn over the body) and asleep at night,
// settled on its resting place (the closed eyes too). It is night by the clock (the minutes past 50) for a player of
// level 16, the light held at day so that the sleeper can be seen.
TEST_F(OpenSeaPicture, CowfishWithItsEyesOpenInABlinkAndAsleep)
{
    ASSERT_TRUE(StartSea(kANightPlayer));
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    const double cx = centre.first, cy = centre.second + 100, gap = 300;
    std::vector<CInstance*> cows;
    for (int32_t k = 0; k < 3; ++k)
    {
        cows.push_back(Make("Cowfish", cx + (k - 1) * gap, cy));
        ASSERT_NE(cows.back(), nullptr);
    }
    CInstance* keeper = First("Keeper");
    ASSERT_NE(keeper, nullptr);
    const double scale = std::abs(Get(cows[0], "image_yscale").real());
    // Night: five minutes before the hour on the wall clock.
    static int64_t utc = 0;
    utc = Run_ParseUtcInstant("2026-03-10T12:55:00Z").value_or(0);
    Host::SetWallClock([] { return utc; });
    struct Restore
    {
        ~Restore() { Host::SetWallClock(nullptr); }
    } restore;
    // The blink comes when sin((current_time + 300 o) / (1550 + 10 o)) passes 0.992 for the fish's offset o: the open
    // and the sleeping fish get the offset farthest from it at the shot.
    double shotMs = 0;
    const auto phase = [&](double o) { return std::sin((shotMs + o * 300) / (1550 + o * 10)); };
    double awake = 0;
    m_beforeFrame = [&]
    {
        for (int32_t k = 0; k < 3; ++k)
        {
            const double x = cx + (k - 1) * gap;
            Pose(cows[size_t(k)], x, cy, scale, false);
            Set(cows[size_t(k)], "image_index", 0);
            Set(cows[size_t(k)], "blink_offset", k == 1 ? 0.0 : awake);
        }
        CInstance* sleeper = cows[2];
        Set(sleeper, "state", game::fish::fs_bombed);
        Set(sleeper, "bombed_angle", Get(sleeper, "image_angle"));
        Set(sleeper, "bombed_settled", true);
        Set(sleeper, "bombed_x", cx + gap);
        Set(sleeper, "bombed_y", cy);
        Light(0);
    };
    // On to a blink of offset 0 (a phase of a quarter turn) some 20 minutes of the run on, where the other offsets'
    // phases lie far from it; two frames before it.
    const double now = double(Timing_GetMicroseconds() / 1000);
    const double night = now + 1200000;
    const double turn = 2 * M_PI * 1550;
    shotMs = std::ceil((night - M_PI / 2 * 1550) / turn) * turn + M_PI / 2 * 1550;
    for (const double o : {0.25, 0.5, 0.75, 1.0})
        if (phase(o) < phase(awake) || awake == 0) awake = o;
    ASSERT_LT(phase(awake), 0.9) << "an offset that does not blink at the shot";
    Driver().Clock().Advance(static_cast<int64_t>((shotMs - now) * 1000) - 33334);
    Hold(kHoldX, kHoldY, 2);
    ASSERT_GT(std::sin(double(Timing_GetMicroseconds() / 1000) / 1550), 0.992) << "the middle fish blinks";
    ASSERT_TRUE(Get(keeper, "night").real() > 0.5) << "night by the clock";
    const int32_t differ = Shot("opensea-cowfish.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
}

// Two Cowfish asleep at night on their resting places, each with a Chompy hiding for the night beside it: 99 px from
// the left one, whose eyes stay open (the Chompy keeps it awake), and 100 px from the right one, whose eyes close.
TEST_F(OpenSeaPicture, ASleepingCowfishKeepsItsEyesOpenWithAChompyHidingWithinAHundredPixels)
{
    ASSERT_TRUE(StartSea(kANightPlayer));
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    const double cx = centre.first, cy = centre.second + 100, gap = 400;
    static int64_t utc = 0;
    utc = Run_ParseUtcInstant("2026-03-10T12:55:00Z").value_or(0);
    Host::SetWallClock([] { return utc; });
    struct Restore
    {
        ~Restore() { Host::SetWallClock(nullptr); }
    } restore;
    const double reach[] = {99, 100};
    std::vector<CInstance*> cows, chompies;
    for (int32_t k = 0; k < 2; ++k)
    {
        cows.push_back(Make("Cowfish", cx + (k - 0.5) * gap, cy));
        chompies.push_back(Make("Chompy", cx + (k - 0.5) * gap, cy - reach[k]));
        ASSERT_NE(cows.back(), nullptr);
        ASSERT_NE(chompies.back(), nullptr);
    }
    const double scale = std::abs(Get(cows[0], "image_yscale").real());
    const double chompyScale = std::abs(Get(chompies[0], "image_yscale").real());
    m_beforeFrame = [&]
    {
        for (int32_t k = 0; k < 2; ++k)
        {
            const double x = cx + (k - 0.5) * gap;
            CInstance* cow = cows[size_t(k)];
            Pose(cow, x, cy, scale, false);
            Set(cow, "image_index", 0);
            Set(cow, "blink_offset", 0.5);
            Set(cow, "state", game::fish::fs_bombed);
            Set(cow, "bombed_angle", Get(cow, "image_angle"));
            Set(cow, "bombed_settled", true);
            Set(cow, "bombed_x", x);
            Set(cow, "bombed_y", cy);
            CInstance* chompy = chompies[size_t(k)];
            Pose(chompy, x, cy - reach[k], chompyScale, false);
            Set(chompy, "state", game::fish::fs_nighthide);
        }
        Light(0);
    };
    Hold(kHoldX, kHoldY, 3);
    ASSERT_TRUE(Get(First("Keeper"), "night").real() > 0.5) << "night by the clock";
    // No blink at the shot: the eyes show the sleep alone.
    ASSERT_LT(std::sin((double(Timing_GetMicroseconds() / 1000) + 150) / 1555), 0.992) << "no blink";
    const int32_t differ = Shot("opensea-cowfish-chompy.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
}

} // namespace open_sea_picture
