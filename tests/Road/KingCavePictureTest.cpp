// The king's cave in the game's own world, in the offscreen window: the king sealed in with its court waiting in the
// cave, a sold king kept sold across a save and a restart; and the predators of hooked fish and the knight as a
// player sees them, held still by day in open water (the game's title message cleared): a Caval with its wings over
// its body, a Bombig inhaling with a small fish drawn into its gaping mouth, and a Flash carrying a speared fish on
// its tip, compared with tests/Road/data/kingcave-predators.png (PW_WRITE_GOLDENS=1 writes it anew).
#include "Road/RealGame.h"

#include "Base/GamePaths.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace compat_test;

namespace king_cave_picture
{

class KingCavePicture : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        if (m_beforeFrame) m_beforeFrame();
        Window_ProcessMessages();
        Frames(1);
    }

    std::function<void()> m_beforeFrame;
};

// The Keeper names the king; sealed in by its rock, the court waits in the cave. Sold, the king stays dead and
// unseen, and the next start (the save holding "kingsold") finds it so. The cave lies far from the player: its fish
// are in play only with the camera by it (the free camera here).
TEST_F(KingCavePicture, TheSealedKingsCourtWaitsAndASoldKingStaysSoldAcrossARestart)
{
    const auto frames = [&](int32_t n)
    {
        for (int32_t k = 0; k < n; ++k)
            Frame();
    };
    const auto enter = [&]
    {
        if (!StartGame()) return false;
        const int32_t world = Room_Find("NewWorld");
        for (int32_t k = 0; k < 600 && Run_CurrentRoomIndex() != world; ++k)
            Frame();
        m_beforeFrame = [&]
        {
            if (CInstance* camera = First("Camera"))
            {
                Set(camera, "free_cam", true);
                Set(camera, "free_x", 52600);
                Set(camera, "free_y", 11300);
            }
        };
        frames(60);
        return Run_CurrentRoomIndex() == world;
    };
    ASSERT_TRUE(enter());
    CInstance* keeper = First("Keeper");
    CInstance* king = First("Ancient_Kingfish");
    ASSERT_TRUE(keeper && king);
    EXPECT_EQ(Get(keeper, "obj_king").real(), Get(king, "id").real());
    EXPECT_TRUE(bool(Get(king, "hidden_by_rock")));
    int32_t court = 0;
    for (const char* piece : {"Regina", "Bishop", "Caval", "Chook", "Fumer"})
        for (int32_t n = 0; CInstance* f = Instance_FindNth(nullptr, nullptr, Object_Find(piece), n); ++n)
        {
            ++court;
            EXPECT_EQ(Get(f, "state").real(), 7) << piece;
            EXPECT_TRUE(bool(Get(f, "in_king_cave"))) << piece;
        }
    EXPECT_EQ(court, 7);

    Set(king, "hasBeenSold", true);
    frames(2);
    EXPECT_EQ(Get(king, "state").real(), 6);
    EXPECT_FALSE(bool(Get(king, "visible")));
    Builtin("event_perform", First("SaveManager"), {7, 11});
    std::ifstream in(Run_GetSavePrePend() + "sdata7n_beta.ini");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("kingsold=\"1"), std::string::npos);

    Driver().Finish();
    m_beforeFrame = nullptr;
    ASSERT_TRUE(enter());
    CInstance* again = First("Ancient_Kingfish");
    ASSERT_TRUE(again);
    EXPECT_TRUE(bool(Get(again, "hasBeenSold")));
    EXPECT_EQ(Get(again, "state").real(), 6);
    EXPECT_FALSE(bool(Get(again, "visible")));
}

TEST_F(KingCavePicture, TheCavalsWingsTheBombigInhalingAndTheFlashCarryingAFish)
{
    ASSERT_TRUE(StartGame());
    const int32_t world = Room_Find("NewWorld");
    for (int32_t k = 0; k < 600 && Run_CurrentRoomIndex() != world; ++k)
        Frame();
    for (int32_t k = 0; k < 30; ++k)
        Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), world);
    if (CInstance* ambiance = First("AmbianceController")) Builtin("instance_destroy", ambiance, {});
    const double cx = 6000, cy = 2600;
    auto make = [&](const char* object, double x, double y)
    {
        const pwl::Value id = Builtin("instance_create_depth", nullptr, {x, y, -17, Object_Find(object)});
        return Instance_Find(id.int32());
    };
    struct Pose
    {
        CInstance* fish;
        double x, y, index, angle, yscale;
    };
    CInstance* caval = make("Caval", cx - 180, cy - 60);
    CInstance* bombig = make("Bombig", cx + 150, cy - 60);
    CInstance* gulped = make("Swooper", cx + 178, cy - 60);
    CInstance* flash = make("Flash", cx - 40, cy + 90);
    CInstance* speared = make("Swooper", cx - 70, cy + 90);
    ASSERT_TRUE(caval && bombig && gulped && flash && speared);
    for (CInstance* small : {gulped, speared})
        Builtin("path_end", small, {});
    // Each posed as the game poses a fish swimming to the right (image_angle 180, mirrored).
    const std::vector<Pose> poses = {{caval, cx - 180, cy - 60, 0, 180, -0.5},
                                     {bombig, cx + 150, cy - 60, 1, 180, -0.5},
                                     {gulped, cx + 180, cy - 60, 0, 180, -0.5},
                                     {flash, cx - 40, cy + 90, 0, 180, -0.5}};
    CInstance* camera = First("Camera");
    CInstance* lighting = First("LightingSystem");
    ASSERT_TRUE(camera && lighting);
    // All held still heading right (the Flash's spear tip 30 pixels ahead of it), in full daylight, no message.
    m_beforeFrame = [&]
    {
        for (const Pose& p : poses)
        {
            Set(p.fish, "state", 11);
            Set(p.fish, "x", p.x);
            Set(p.fish, "y", p.y);
            Set(p.fish, "speed", 0);
            Set(p.fish, "image_angle", p.angle);
            Set(p.fish, "image_index", p.index);
            Set(p.fish, "image_yscale", p.yscale);
        }
        Set(speared, "state", 11);
        Set(speared, "image_angle", 200);
        Set(speared, "image_yscale", -0.5);
        Set(flash, "hit_fish", Get(speared, "id"));
        Set(gulped, "depth", Get(bombig, "depth").real() + 0.01);
        Set(lighting, "day_coefficient", 1);
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    };
    auto hold = [&](double x, double y)
    {
        Set(camera, "free_cam", true);
        Set(camera, "free_x", x);
        Set(camera, "free_y", y);
        Frame();
    };
    hold(cx, cy);
    const double driftX = Get(camera, "x").real() - cx, driftY = Get(camera, "y").real() - cy;
    for (int32_t k = 0; k < 30; ++k)
        hold(cx - driftX, cy - driftY);
    // The speared fish rides the tip.
    EXPECT_NEAR(Get(speared, "x").real(), Get(flash, "tip_x").real(), 1e-6);
    EXPECT_NEAR(Get(speared, "y").real(), Get(flash, "tip_y").real(), 1e-6);
    Builtin("screen_save", nullptr, {"kingcave-predators.png"});
    const int32_t differ = road_game::CompareWithStored("kingcave-predators.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    // The wings alone cover some hundred pixels of the shot, the Bombig's gape and the speared fish as many.
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace king_cave_picture
