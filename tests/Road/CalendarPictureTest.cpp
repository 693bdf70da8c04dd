// The fish of the calendar as the real game draws them: the game's own data file in the offscreen window on OpenGL,
// the world's fish taken away and the test's own posed before every frame. The Shaku asleep (its lid shut), half
// awake, awake watching the swimming cat, and flipped; a Trick by its Treat with its lantern lit. The eye's own steps
// (the lid by the state of mind, the pupil's glide) are checked on the same Draw. The pictures are compared with the
// stored ones; PW_WRITE_GOLDENS=1 writes them anew (look at them before committing).
#include "Road/PosedPictures.h"

#include "fish/Fish.h"

#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

namespace calendar_picture
{

// Where the camera is held: open water off the shore.
constexpr double kHoldX = 9000, kHoldY = 1800;

// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

class CalendarPicture : public road_game::PosedPictures
{
  protected:
    bool StartSea()
    {
        if (!StartWorld()) return false;
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
        m_lighting = First("LightingSystem");
        return m_lighting != nullptr;
    }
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
    void Daylight()
    {
        Set(m_lighting, "day_coefficient", 1);
        Set(m_lighting, "lightning", 0);
        Set(m_lighting, "lightning_flash", 0);
    }

    CInstance* m_lighting = nullptr;
};

TEST_F(CalendarPicture, TheShakuAsleepHalfAwakeWatchingAndFlipped)
{
    ASSERT_TRUE(StartSea());
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    // Above the middle, clear of the game name the title leaves there.
    const double cx = centre.first, cy = centre.second - 90, gap = 270; // a Shaku is 205 pixels long
    // What each Shaku is: asleep, half awake, awake (watching), awake and flipped.
    const struct
    {
        bool awake, half, flipped;
    } poses[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, false, true}};
    std::vector<CInstance*> shaku;
    for (size_t k = 0; k < std::size(poses); ++k)
    {
        shaku.push_back(Make("Shaku", cx + (double(k) - 1.5) * gap, cy));
        ASSERT_NE(shaku.back(), nullptr);
    }
    // The swimming cat, held below and to the right of the row: what the awake ones watch.
    CInstance* cat = Make("CatSwim", cx + 300, cy + 150);
    ASSERT_NE(cat, nullptr);
    const double scale = 0.4;
    m_beforeFrame = [&]
    {
        for (size_t k = 0; k < shaku.size(); ++k)
        {
            Pose(shaku[k], cx + (double(k) - 1.5) * gap, cy, scale, poses[k].flipped);
            Set(shaku[k], "awake", poses[k].awake);
            Set(shaku[k], "half_awake", poses[k].half);
        }
        Set(cat, "x", cx + 300);
        Set(cat, "y", cy + 150);
        Daylight();
    };
    Hold(kHoldX, kHoldY, 60);
    // The lid: shut asleep, half open half awake (before a blink), open awake; the pupils have glided to 5 from the
    // eye point towards the cat.
    EXPECT_LT(Get(shaku[0], "eye_opening").real(), 0.01);
    EXPECT_LE(Get(shaku[1], "eye_opening").real(), 0.5);
    EXPECT_GT(Get(shaku[2], "eye_opening").real(), 0.5);
    for (size_t k = 2; k < 4; ++k)
    {
        EXPECT_EQ(Get(shaku[k], "gaze_x").real(), Get(cat, "x").real()) << k;
        EXPECT_NEAR(std::hypot(Get(shaku[k], "pupil_x_offset").real(), Get(shaku[k], "pupil_y_offset").real()), 5, 0.05)
            << k;
    }
    const int32_t differ = Shot("calendar-shaku.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
}

TEST_F(CalendarPicture, ATricksLanternGlowsByItsTreat)
{
    ASSERT_TRUE(StartSea());
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    const double cx = centre.first, cy = centre.second - 90;
    CInstance* treat = Make("Treat", cx + 120, cy);
    CInstance* trick = Make("Trick", cx - 60, cy);
    ASSERT_NE(treat, nullptr);
    ASSERT_NE(trick, nullptr);
    CInstance* lamp = Instance_Find(Get(trick, "light").int32());
    ASSERT_NE(lamp, nullptr);
    const double scale = std::abs(Get(trick, "image_yscale").real());
    m_beforeFrame = [&]
    {
        Pose(trick, cx - 60, cy, scale, false);
        Pose(treat, cx + 120, cy, scale, false);
        Set(trick, "alpha_override", 1);
        Set(lamp, "image_alpha", 1);
        Daylight();
    };
    Hold(kHoldX, kHoldY, 30);
    EXPECT_TRUE(static_cast<bool>(Get(trick, "visible")));
    const int32_t differ = Shot("calendar-trick.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
}

} // namespace calendar_picture
