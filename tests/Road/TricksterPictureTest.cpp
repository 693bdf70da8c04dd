// The tricksters as a player sees them in the game's own world, in the offscreen window, held still by day in open
// water: a Phase 4.99 px off its start column (in focus, drawn as a fish) above one 5 px off (its red and cyan
// ghosts), a fully puffed Puff above a Boom_Puff half swollen, and a FlickerStar. Compared with
// tests/Road/data/tricks-posed.png (PW_WRITE_GOLDENS=1 writes it anew).
#include "Road/PosedPictures.h"

using namespace compat_test;

namespace tricks_picture
{

class TricksterPicture : public road_game::PosedPictures
{
  protected:
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
};

TEST_F(TricksterPicture, ThePhaseInAndOutOfFocusThePuffersAndASparkle)
{
    ASSERT_TRUE(StartWorld());
    if (CInstance* ambiance = First("AmbianceController")) Builtin("instance_destroy", ambiance, {});
    const double cx = 6000, cy = 2600;
    CInstance* focused = Make("Phase", cx - 220, cy - 50);
    CInstance* ghost = Make("Phase", cx - 220, cy + 60);
    CInstance* puff = Make("Puff", cx, cy - 50);
    CInstance* boom = Make("Boom_Puff", cx, cy + 60);
    CInstance* star = Make("FlickerStar", cx + 200, cy);
    ASSERT_TRUE(focused && ghost && puff && boom && star);
    for (CInstance* f : {focused, ghost, puff, boom})
        Builtin("path_end", f);
    // The ghosts' tints are dealt at random: fixed here, red on the mirrored side.
    Set(ghost, "color_real", 255);
    Set(ghost, "color_fake", 16776960);
    CInstance* lighting = First("LightingSystem");
    ASSERT_NE(lighting, nullptr);
    m_beforeFrame = [&]
    {
        const struct
        {
            CInstance* fish;
            double x, y, life;
        } poses[] = {{focused, cx - 220 + 4.99, cy - 50, 3},
                     {ghost, cx - 220 + 5, cy + 60, 3},
                     {puff, cx, cy - 50, 4},
                     {boom, cx, cy + 60, 2}};
        for (const auto& p : poses)
        {
            Set(p.fish, "state", 11);
            Set(p.fish, "start_x", cx - 220);
            Set(p.fish, "x", p.x);
            Set(p.fish, "y", p.y);
            Set(p.fish, "speed", 0);
            Set(p.fish, "image_angle", 0);
            Set(p.fish, "image_yscale", std::abs(Get(p.fish, "image_xscale").real()));
            Set(p.fish, "life", p.life);
        }
        Set(puff, "image_index", 0); // fully puffed: the first frame
        Set(star, "duration", 1000);
        Set(star, "image_xscale", 0.3);
        Set(star, "image_yscale", 0.3);
        Set(star, "image_angle", 10);
        Set(lighting, "day_coefficient", 1);
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    };
    Hold(cx, cy, 30);
    const int32_t differ = Shot("tricks-posed.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    // The smallest thing checked, the Phase in focus against its ghosts, changes some 300 pixels; the star some 200.
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace tricks_picture

namespace tricks_picture
{

// Each group of the tricksters where the world places them, the camera held on it long enough for the activation to
// wake them: they swim there without stopping the game.
TEST_F(TricksterPicture, TheTrickstersSwimWhereTheWorldPlacesThem)
{
    ASSERT_TRUE(StartWorld());
    const struct
    {
        double x, y;
        const char* species[3];
    } groups[] = {
        {14200, 2700, {"Celad", "Puff", "Sizzer"}},        {18300, 3300, {"Goldfish", "Conpas", nullptr}},
        {12000, 4200, {"Morvadek", "Flechette", nullptr}}, {16000, 5600, {"Phase", nullptr, nullptr}},
        {29000, 9000, {"Bombat", nullptr, nullptr}},
    };
    for (const auto& g : groups)
    {
        SCOPED_TRACE(g.species[0]);
        Hold(g.x, g.y, 180);
        ASSERT_TRUE(Driver().Running());
        for (const char* s : g.species)
        {
            if (s)
            {
                EXPECT_GT(Count(s), 0) << s;
            }
        }
    }
    EXPECT_EQ(Count("Baby_Sizzer"), 3);
}

} // namespace tricks_picture
