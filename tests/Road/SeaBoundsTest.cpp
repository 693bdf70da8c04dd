// The sea's fish in the world the game starts (the game's own data file, NewWorld, every instance kept active) kept in
// their water: a Bombat whose rock has been broken stays in it.
#include "Road/RealGame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

namespace sea_bounds
{

constexpr double kWaterLine = 1294;
constexpr int32_t kOnPath = 0, kSpecial = 7;

class SeaBounds : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    // A new game at a spring noon (no night, no storm), Classic chosen at the mode menu.
    void SetUp() override
    {
        RealGame::SetUp();
        SetCalendar(1773144000);
        ASSERT_TRUE(StartGame());
        const int32_t sea = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == sea && Count("GM_Classic") > 0; }, 900);
        RunUntil([] { return Count("GameModeMenu") == 0; }, 120);
        ASSERT_EQ(Run_CurrentRoomIndex(), sea);
        ASSERT_EQ(Count("GameModeMenu"), 0);
        Instance_ActivateAll();
        Frame();
        Instance_ActivateAll();
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    // Every live instance of the object (the thinned ones are brought back in every frame the test runs).
    static std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> all;
        Instance_ForEachOfTarget(
            Object_Find(object), nullptr, nullptr,
            [](CInstance* i, void* list)
            {
                if (i->IsLive()) static_cast<std::vector<CInstance*>*>(list)->push_back(i);
            },
            &all);
        return all;
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static bool In(double x, double y, const char* object)
    {
        return Builtin("collision_point", nullptr, {x, y, Object_Find(object), true, false}).real() >= 0;
    }
    // Frames with every instance active, each watched.
    template <typename Watch> void Run(int32_t frames, Watch watch)
    {
        for (int32_t n = 0; n < frames && Driver().Running(); ++n)
        {
            Instance_ActivateAll();
            Frame();
            watch(n);
        }
    }
};

// The Bombat hangs under the cracked rock over the chasm. Once the rock is broken (as the Elder Orwellian sinking onto
// it breaks it) a Bombat that leaves its hanging (its lunge over, nothing to claim) has no ceiling left to rise to: it
// keeps to the depth where it hung, in its water, instead of flying up under the surface.
TEST_F(SeaBounds, ABombatWhoseRockIsBrokenStaysInItsWater)
{
    CInstance* bombat = All("Bombat").at(0);
    CInstance* rock = All("CaveRockBigCracked").at(0);
    RunUntil([&] { return Real(bombat, "state") == kSpecial; }, 600);
    ASSERT_EQ(Real(bombat, "state"), kSpecial) << "it hangs under the rock";
    const double roostX = Real(bombat, "x"), roostY = Real(bombat, "y");
    EXPECT_TRUE(In(roostX, roostY - 20, "CaveRockBigCracked"));
    Builtin("event_perform", rock, {7, 14});
    Run(2, [](int32_t) {});
    ASSERT_TRUE(static_cast<bool>(Get(rock, "destroyed")));
    EXPECT_FALSE(In(roostX, roostY - 20, "Wall")) << "the ceiling is gone";
    Set(bombat, "state", kOnPath);
    double highest = roostY, furthest = 0;
    Run(1800,
        [&](int32_t)
        {
            highest = std::min(highest, Real(bombat, "y"));
            furthest = std::max(furthest, std::hypot(Real(bombat, "x") - roostX, Real(bombat, "y") - roostY));
        });
    EXPECT_GT(highest, kWaterLine + 1000) << "it flew up toward the surface";
    EXPECT_LT(furthest, 400) << "it keeps about its roost";
}

} // namespace sea_bounds
