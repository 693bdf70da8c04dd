// The lit scenery's day-night cross-fade in the real game: the game's own data file in the offscreen window on
// OpenGL, the camera held on the shore under the water, whose rock has a day picture and a night picture. By the
// daylight d: the day picture alone at d = 1, the night picture alone at d = 0, and at d = 0.5 the night picture at
// half over the day picture, which stays opaque (the back layer kept) or fades to half with it (the back layer
// hidden, the lit scenery's default). The pictures are compared with the stored ones; PW_WRITE_GOLDENS=1 writes them
// anew (look at them before committing).
#include "Road/PosedPictures.h"

#include <string>

using namespace compat_test;

namespace scenery_picture
{

// The shore under the water: the rock's sloping face, right of the camera's middle.
constexpr double kHoldX = 700, kHoldY = 1600;
// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

class SceneryPicture : public road_game::PosedPictures
{
};

TEST_F(SceneryPicture, TheShoreRockFadesFromItsDayPictureIntoItsNightPicture)
{
    ASSERT_TRUE(StartWorld());
    Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    CInstance* lighting = First("LightingSystem");
    CInstance* rock = First("CliffBottom");
    ASSERT_NE(lighting, nullptr);
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(Builtin("sprite_get_number", nullptr, {Get(rock, "sprite_index")}).int32(), 2) << "day and night";
    double daylight = 1;
    bool hideBack = true;
    m_beforeFrame = [&]
    {
        Set(lighting, "day_coefficient", daylight);
        Set(lighting, "lightning", 0);
        Set(lighting, "lightning_flash", 0);
        Set(rock, "hideBackLayer", hideBack);
        Set(rock, "alpha_override_coefficient", 1);
    };
    const struct
    {
        const char* name;
        double daylight;
        bool hideBack;
    } cases[] = {
        {"scenery-day.png", 1, true},
        {"scenery-half-kept.png", 0.5, false},
        {"scenery-half-hidden.png", 0.5, true},
        {"scenery-night.png", 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        daylight = c.daylight;
        hideBack = c.hideBack;
        Hold(kHoldX, kHoldY, 30);
        EXPECT_NEAR(Get(lighting, "day_coefficient").real(), c.daylight, 0.02) << "the daylight the rock drew by";
        const int32_t differ = Shot(c.name);
        EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
        EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
    }
}

} // namespace scenery_picture
