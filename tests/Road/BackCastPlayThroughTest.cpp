// A cast let go on the back swing at the mooring, on the game's own data file in the offscreen window on OpenGL: on a
// busy machine the lure flies back through the water under the jetty, a fish takes it on the way, and the lure
// strikes the boat. The fish is landed on the deck like any other catch, and the game goes on.
#include "Road/RealGame.h"

#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Error.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <string>

using namespace compat_test;
using road_game::PushButton;
using road_game::PushPointer;

namespace backcast_playthrough
{

// A point of the window over the sky right of the cat: the pointer rests there, the press casts.
constexpr int32_t kSkyX = 640, kSkyY = 300;

// A slot of level 50 at the mooring with the fourth boat and the rods up to the fourth.
const std::string kSlot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"50.000000\"\n"
                          "nightfall=\"1.000000\"\ndollars=\"40000.000000\"\nboat=\"4.000000\"\n"
                          "activerod=\"3.000000\"\ngear=\"0.000000\"\n[Unlocks]\n"
                          "icon_Boats=\"1.000000\"\nrod0=\"1.000000\"\nrod1=\"1.000000\"\nrod2=\"1.000000\"\n"
                          "rod3=\"1.000000\"\nlure0=\"1.000000\"\nboat4=\"1.000000\"\n";

class BackCastPlayThrough : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }
    bool EnterTheWorld() { return EnterTheWorldAt("2026-03-10T12:20:00Z", kSlot, kSkyX, kSkyY); }
    static double Num(const char* object, const char* name) { return Get(First(object), name).real(); }
};

// The timer of a busy machine wakes 24 ms late: the game runs at about 25 frames a second and the lure goes further at
// each step. The press is held a little longer each time, until a back cast's lure takes a fish in flight.
TEST_F(BackCastPlayThrough, AFishThatTakesTheLureInFlightIsLandedOnTheBoat)
{
    CInstance* taken = nullptr;
    std::string errorBefore;
    for (int32_t hold = 6; hold <= 21 && !taken; ++hold)
    {
        SCOPED_TRACE("press held " + std::to_string(hold) + " frames");
        ASSERT_TRUE(EnterTheWorld()) << "the game did not start in the world";
        Driver().Clock().SetLateWake(24000);
        Wait(60);
        errorBefore = Error_LastText();
        PushButton(true, kSkyX, kSkyY);
        Wait(hold);
        PushButton(false, kSkyX, kSkyY);
        RunUntil(
            [&]
            {
                if (!taken && Num("Lure", "state") == 1 && Num("Lure", "hookedFishSize") > 0)
                    taken = Instance_Find(Get(First("Lure"), "fish").int32());
                return Num("Lure", "state") == 0 && Num("Rod", "state") == 0;
            },
            400);
    }
    ASSERT_NE(taken, nullptr) << "no back cast's lure took a fish in flight";
    EXPECT_EQ(Error_LastText(), errorBefore) << "the landing reported an error";
    EXPECT_EQ(Num("Lure", "hookedFishSize"), 0) << "the lure rests at the rod, empty";
    EXPECT_EQ(Num("Boat", "fish_count"), 1) << "the fish lies on the boat";
    EXPECT_GT(Get(taken, "value").real(), 0) << "the fish was appraised";
    EXPECT_EQ(Num("Boat", "fish_value"), Get(taken, "value").real()) << "its value is the boat's";
    EXPECT_EQ(Num("Keeper", "fishCaught"), 1) << "the catch is counted";
    Wait(120);
    EXPECT_EQ(Num("Keeper", "fishCaught"), 1) << "and counted once";
    EXPECT_EQ(Num("Boat", "fish_count"), 1);
}

} // namespace backcast_playthrough
