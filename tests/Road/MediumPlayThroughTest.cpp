// The medium fish in the real game on OpenGL in the offscreen window: a Queenfish let into the water in front of the
// cat, with the twelve Kingfish of her escort about her, beside a Cowfish in its own colours. Pictures are compared
// with the stored ones; PW_WRITE_GOLDENS=1 writes them anew.
#include "Road/RealGame.h"

#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"
#include "Room/Room_Main.h"

#include <cmath>

using namespace compat_test;
using namespace road_game;

namespace medium_playthrough
{

class MediumPlayThrough : public RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }

    bool StartWorld()
    {
        if (!StartGame()) return false;
        const int32_t road = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == road; }, 600);
        EXPECT_EQ(Run_CurrentRoomIndex(), road);
        Frames(30);
        return Run_CurrentRoomIndex() == road;
    }
};

TEST_F(MediumPlayThrough, AQueenSwimsWithHerEscortBesideACowfishInItsColours)
{
    ASSERT_TRUE(StartWorld());
    CInstance* camera = First("Camera");
    ASSERT_NE(camera, nullptr);
    const double cx = Get(camera, "x").real();
    // A Queenfish and a Cowfish let into the water in front of the cat.
    const int32_t kingsBefore = Builtin("instance_number", nullptr, {Object_Find("Kingfish")}).int32();
    const pwl::Value queenId = Builtin("instance_create_depth", nullptr, {cx + 900, 1600, 0, Object_Find("Queenfish")});
    Builtin("instance_create_depth", nullptr, {cx + 700, 1500, 0, Object_Find("Cowfish")});
    CInstance* queen = Instance_Find(queenId.int32());
    ASSERT_NE(queen, nullptr);
    const int32_t kings = Builtin("instance_number", nullptr, {Object_Find("Kingfish")}).int32();
    EXPECT_EQ(kings - kingsBefore, 12);
    for (int32_t i = 0; i < 150; ++i)
        Frame();

    // Her escort's home rides on her (she starts at a random place of her lap, so they chase her there).
    int32_t escort = 0;
    for (int32_t n = 0; n < kings; ++n)
    {
        CInstance* k = Instance_FindNth(nullptr, nullptr, Object_Find("Kingfish"), n);
        if (Get(k, "parent").real() != queenId.real()) continue;
        ++escort;
        EXPECT_LT(std::hypot(Get(k, "start_x").real() - Get(queen, "x").real(),
                             Get(k, "start_y").real() - Get(queen, "y").real()),
                  30)
            << "its home rides on her";
    }
    EXPECT_EQ(escort, 12);
    Builtin("screen_save", nullptr, {"medium-queen.png"});
    EXPECT_LE(CompareWithStored("medium-queen.png"), kPictureTolerance);
}

} // namespace medium_playthrough
