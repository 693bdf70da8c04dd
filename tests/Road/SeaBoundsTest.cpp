// The bounds of the sea in the world the game starts (the game's own data file, NewWorld, every instance kept active):
// the unseen walls at the room's sides and along its floor turn the fish that reach them back by the fish's own
// steering, the deep floor over the sea floor turns shallow fish back for home, the swimming cat meets none of it
// along the bank, a Bombat whose rock has been broken stays in its water, the Tik_Tiks keep to their water at night,
// a Conga, a Santu, a Luifin, a Bagu and a Spallow turn back from the rocks that are no walls, and so does a fish in
// flight, a Snuggler bumps off the rocks, and a fish on its way into hiding at night turns off them and goes on round
// them, yet sinks through the deep floor to its bed.
#include "Road/RealGame.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace compat_test;

namespace sea_bounds
{

constexpr double kRoomWidth = 66000, kWaterLine = 1294, kDeepFloor = 15250;
constexpr int32_t kOnPath = 0, kReturning = 2, kSpecial = 7;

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
        Start(1773144000, nullptr);
    }
    // The game started at `clock`, from `slot` when one is given (as a player's earlier game saved it).
    void Start(int64_t clock, const char* slot)
    {
        SetCalendar(clock);
        ASSERT_TRUE(StartGame());
        if (slot) road_game::SaveTheSlot(slot);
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
    // Whether the fish's body (its mask) lies in an instance of the rock (by the rock's precise mask).
    static bool BodyIn(CInstance* fish, const char* object)
    {
        return Builtin("place_meeting", fish, {Real(fish, "x"), Real(fish, "y"), Object_Find(object)}).real() > 0;
    }
    // The rock's first instance across its middle row (y): where its rock begins from the left and ends on the right.
    static void Faces(const char* rock, double& y, double& left, double& right)
    {
        CInstance* r = All(rock).at(0);
        y = (Real(r, "bbox_top") + Real(r, "bbox_bottom")) / 2;
        left = Real(r, "bbox_right");
        right = Real(r, "bbox_left");
        for (double x = Real(r, "bbox_left"); x <= Real(r, "bbox_right"); x += 2)
            if (In(x, y, rock))
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_LT(left, right) << "the rock's middle row is rock";
    }
    // Sets the fish swimming in `state` at (x, y), heading `direction` at `speed` (its logical speed too, from which
    // the fish base takes its speed each step).
    static void SetSwimming(CInstance* fish, double x, double y, int32_t state, double direction, double speed)
    {
        Set(fish, "x", x);
        Set(fish, "y", y);
        Set(fish, "state", state);
        Set(fish, "direction", direction);
        Set(fish, "speed", speed);
        Set(fish, "spd", speed);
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

// The walls stand where the sea ends, from the water line down to the floor and along the floor, and the deep floor
// over it; none of them reaches into the water the swimming cat may swim in (right of x 800, the left shore it is held
// at, to the furthest boat's reach at 65000, above the floor), so the cat meets nothing there it cannot see.
TEST_F(SeaBounds, TheSeaEndsInWallsClearOfTheCatsWater)
{
    for (const double y : {1300.0, 3000.0, 8000.0, 15400.0})
    {
        EXPECT_TRUE(In(32, y, "SeaEdge")) << "the left edge at " << y;
        EXPECT_TRUE(In(kRoomWidth - 32, y, "SeaEdge")) << "the right edge at " << y;
    }
    for (const double x : {-100.0, 100.0, 14600.0, 15200.0, 16050.0, 33000.0, 65900.0, 66100.0})
        EXPECT_TRUE(In(x, 15600, "SeaEdge")) << "the floor at " << x;
    for (const double x : {-100.0, 100.0, 15300.0, 33000.0, 65900.0, 66100.0})
        EXPECT_TRUE(In(x, 15300, "DeepFloor")) << "the deep floor at " << x;
    // The floor is open over the pocket under the night chasm (the crevice 15260 to 16000), which is walled below the
    // room on both sides and at its bottom, under the fish that sleep there (room_height + 500).
    for (const double x : {15300.0, 15950.0})
        EXPECT_FALSE(In(x, 15600, "SeaEdge")) << "the crevice over the pocket at " << x;
    for (const double x : {14600.0, 15300.0, 16000.0})
    {
        EXPECT_FALSE(In(x, 16550, "SeaEdge")) << "the pocket at " << x;
        EXPECT_TRUE(In(x, 17100, "SeaEdge")) << "the pocket's bottom at " << x;
    }
    for (const double x : {14300.0, 16300.0})
        EXPECT_TRUE(In(x, 16550, "SeaEdge")) << "the pocket's side at " << x;
    for (const double x : {15600.0, 33000.0})
        EXPECT_FALSE(In(x, 15200, "CatCollidable")) << "open water above the deep floor at " << x;
    // A fish's wall and a shallow fish's deep rock.
    EXPECT_TRUE(Builtin("object_is_ancestor", nullptr, {Object_Find("SeaEdge"), Object_Find("Wall")}).real() > 0);
    EXPECT_TRUE(Builtin("object_is_ancestor", nullptr, {Object_Find("DeepFloor"), Object_Find("CaveRockBig")}).real() >
                0);
    for (const char* bound : {"SeaEdge", "DeepFloor"})
    {
        const pwl::Value in = Builtin("collision_rectangle", nullptr,
                                      {800, kWaterLine - 100, 65010, kDeepFloor - 1, Object_Find(bound), false, false});
        EXPECT_LT(in.real(), 0) << bound << " in the cat's water";
        for (CInstance* b : All(bound))
            EXPECT_FALSE(static_cast<bool>(Get(b, "visible"))) << bound << " is unseen";
    }
}

// The swimming cat dives off the bank's sea end and down along the rock under it with Down and Left held: it is never
// inside a wall of its own (its tracker, the last wall-free place, stays on it), and it gets down past the rock's
// slope.
TEST_F(SeaBounds, TheCatSwimsDownAlongTheBankUnjammed)
{
    const pwl::Value id = Builtin("instance_create_depth", nullptr, {1100, 1400, 0, Object_Find("CatSwim")});
    CInstance* cat = Instance_Find(id.int32());
    ASSERT_NE(cat, nullptr);
    CInstance* bar = All("BreathBar").at(0);
    road_game::PushKey(true, SDLK_DOWN);
    road_game::PushKey(true, SDLK_LEFT);
    int32_t jammed = 0;
    double deepest = 0;
    Run(360,
        [&](int32_t)
        {
            Set(bar, "breath", Get(bar, "MAX_BREATH"));
            const double cx = Real(cat, "x"), cy = Real(cat, "y");
            CInstance* tracker = Instance_Find(Get(cat, "tracker").int32());
            if (In(cx, cy, "CatCollidable") ||
                std::abs(Real(tracker, "x") - cx) + std::abs(Real(tracker, "y") - cy) > 1)
                ++jammed;
            deepest = std::max(deepest, cy);
        });
    road_game::PushKey(false, SDLK_DOWN);
    road_game::PushKey(false, SDLK_LEFT);
    EXPECT_EQ(jammed, 0) << "frames the cat was in a wall or eased back out of one";
    EXPECT_GT(deepest, 3500) << "the cat swam down past the bank's rock";
}

// A fish that reaches the room's side heading out is held in the room: the walls there turn it off by its own wall
// steering, and the Tik_Tik, which steers off no wall near the surface, turns about past its home box. Every fish of
// the species is set at the side at once (a pair that swims together goes together), heading straight out. A fish
// on its way home from the deep (as one turned back at the floor is) swims in front of the walls and steers no way but
// up until it is shallow: its drift sideways turns back at the side (a Spallow turned back at the floor by the left
// side drifted out of the room).
struct AtTheSide
{
    const char* object;
    bool left;
    double y;
    bool returning = false;
};
void PrintTo(const AtTheSide& s, std::ostream* out)
{
    *out << s.object << (s.left ? " left " : " right ") << s.y << (s.returning ? " returning" : "");
}
class FishAtTheSide : public SeaBounds, public ::testing::WithParamInterface<AtTheSide>
{
};
TEST_P(FishAtTheSide, TurnsBackIntoTheRoom)
{
    const AtTheSide& side = GetParam();
    const std::vector<CInstance*> fish = All(side.object);
    ASSERT_FALSE(fish.empty());
    const double startX = side.left ? 200 : kRoomWidth - 200, heading = side.left ? 180 : 0;
    for (size_t k = 0; k < fish.size(); ++k)
    {
        Set(fish[k], "x", startX);
        Set(fish[k], "y", side.y + 40 * double(k));
        Set(fish[k], "state", side.returning ? kReturning : kOnPath);
        Set(fish[k], "full_reset", side.returning);
        Set(fish[k], "direction", heading);
        Set(fish[k], "spd", 10);
        Set(fish[k], "speed", 10);
        Set(fish[k], "vspeed", 0);
        // Without a target, as a fish is held in its home box.
        if (std::string(side.object) == "Tik_Tik")
        {
            Set(fish[k], "target", -1);
            Set(fish[k], "target_timer", 100000);
        }
    }
    double furthestOut = 0;
    Run(600,
        [&](int32_t)
        {
            for (CInstance* f : fish)
                furthestOut = std::max(furthestOut, side.left ? -Real(f, "x") : Real(f, "x") - kRoomWidth);
        });
    EXPECT_LE(furthestOut, 0) << "a fish went outside the room by " << furthestOut;
    for (CInstance* f : fish)
        EXPECT_TRUE(Real(f, "x") >= 0 && Real(f, "x") <= kRoomWidth) << "ends at " << Real(f, "x");
}
INSTANTIATE_TEST_SUITE_P(Sides, FishAtTheSide,
                         ::testing::Values(AtTheSide{"Snoutfish", true, 14000}, AtTheSide{"Spallow", true, 2000},
                                           AtTheSide{"Spallow", false, 2000}, AtTheSide{"Tik_Tik", false, 2000},
                                           AtTheSide{"Tik_Tik", true, 2000}, AtTheSide{"Spallow", true, 14000, true},
                                           AtTheSide{"Spallow", false, 14000, true}),
                         [](const ::testing::TestParamInfo<AtTheSide>& i) {
                             return std::string(i.param.object) + (i.param.left ? "Left" : "Right") +
                                    (i.param.returning ? "Returning" : "");
                         });

// A shallow fish (made above 4400) that has drifted down to the sea floor turns back for home before the deep floor,
// as the fish's rule turns a shallow fish back before a deep rock: it goes home, never into the deep floor. The fish
// that swim together go together (the Luifin chases its Mizifins and they it; the two Tik_Tiks chase each other).
class ShallowFishAtTheFloor : public SeaBounds, public ::testing::WithParamInterface<std::vector<const char*>>
{
};
TEST_P(ShallowFishAtTheFloor, TurnBackForHome)
{
    std::vector<CInstance*> fish;
    for (const char* object : GetParam())
        for (CInstance* f : All(object))
            fish.push_back(f);
    ASSERT_GE(fish.size(), 2u);
    // Near the sea floor, heading down, all in one place: the way the pair drifts on as one, far from the camera (the
    // late large fish keep off each other only near it).
    constexpr double kStart = 15150;
    for (size_t k = 0; k < fish.size(); ++k)
    {
        ASSERT_FALSE(static_cast<bool>(Get(fish[k], "deepfish")));
        Set(fish[k], "x", 12000);
        Set(fish[k], "y", kStart);
        Set(fish[k], "state", kOnPath);
        Set(fish[k], "direction", 270);
        Set(fish[k], "spd", 1);
        Set(fish[k], "speed", 1);
        // Each chasing the next, as they drift (none of them held in its home box, as a fish without a target is).
        Set(fish[k], "target", Get(fish[(k + 1) % fish.size()], "id"));
        Set(fish[k], "target_timer", 100000);
    }
    double deepest = 0;
    std::vector<bool> turned(fish.size(), false);
    // A Tik_Tik this far below its home box turns up by its own rule before it meets the deep floor.
    const bool ownDepth = std::string(GetParam().at(0)) == "Tik_Tik";
    Run(600,
        [&](int32_t)
        {
            for (size_t k = 0; k < fish.size(); ++k)
            {
                deepest = std::max(deepest, Real(fish[k], "y"));
                if (Real(fish[k], "state") == kReturning || (ownDepth && Real(fish[k], "vspeed") < 0)) turned[k] = true;
            }
        });
    EXPECT_LT(deepest, kDeepFloor) << "a fish reached the deep floor";
    for (size_t k = 0; k < fish.size(); ++k)
    {
        EXPECT_TRUE(turned[k]) << "fish " << k << " turned back for home";
        EXPECT_LT(Real(fish[k], "y"), kStart) << "fish " << k << " rises";
    }
}
INSTANTIATE_TEST_SUITE_P(Species, ShallowFishAtTheFloor,
                         ::testing::Values(std::vector<const char*>{"Luifin", "Mizifin"},
                                           std::vector<const char*>{"Tik_Tik"}),
                         [](const ::testing::TestParamInfo<std::vector<const char*>>& i)
                         { return std::string(i.param.at(0)); });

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

// At night the two Tik_Tiks chase each other, and one of them, once it has dropped its target, swims level out of
// its home box (14000 to the class's right limit at 23000) with the other after it: the pair turns about past the box
// and keeps to its water, never out on the right. A real night: a player of level 16, the clock at minute 55.
class TikTiksAtNight : public SeaBounds
{
  protected:
    void SetUp() override
    {
        RealGame::SetUp();
        Start(1773186900, "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\n"
                          "nightfall=\"1.000000\"\n");
    }
};
TEST_F(TikTiksAtNight, ThePairKeepsToItsWater)
{
    ASSERT_TRUE(static_cast<bool>(Get(All("Keeper").at(0), "night"))) << "night has fallen";
    const std::vector<CInstance*> pair = All("Tik_Tik");
    ASSERT_EQ(pair.size(), 2u);
    // As the long night watch found them: the leader heading right without a target near the box's right side, the
    // other chasing it.
    for (size_t k = 0; k < pair.size(); ++k)
    {
        Set(pair[k], "x", 22000 - 400 * double(k));
        Set(pair[k], "y", 2000);
        Set(pair[k], "state", kOnPath);
        Set(pair[k], "direction", 0);
        Set(pair[k], "speed", 10);
        Set(pair[k], "vspeed", 0);
    }
    Set(pair[0], "target", -1);
    Set(pair[1], "target", Get(pair[0], "id"));
    double furthest = 0, least = kRoomWidth;
    Run(2400,
        [&](int32_t)
        {
            for (CInstance* f : pair)
            {
                furthest = std::max(furthest, Real(f, "x"));
                least = std::min(least, Real(f, "x"));
            }
        });
    EXPECT_TRUE(static_cast<bool>(Get(All("Keeper").at(0), "night"))) << "still night at the end";
    EXPECT_LT(furthest, 24000) << "a Tik_Tik swam on out of its box on the right";
    EXPECT_GT(least, 13000) << "a Tik_Tik swam on out of its box on the left";
    for (CInstance* f : pair)
        EXPECT_TRUE(Real(f, "x") > 13000 && Real(f, "x") < 24000) << "ends at " << Real(f, "x");
}

// By day the pair chase each other too, with boosts along their heading: a Tik_Tik heading down out of its home box
// (y 1394 to 2500) turns up below the box's bottom, as it turns about past its sides; it never dives to the deep
// floor.
TEST_F(SeaBounds, TheTikTiksKeepToTheirDepthByDay)
{
    const std::vector<CInstance*> pair = All("Tik_Tik");
    ASSERT_EQ(pair.size(), 2u);
    for (size_t k = 0; k < pair.size(); ++k)
    {
        Set(pair[k], "x", 18000 + 400 * double(k));
        Set(pair[k], "y", 2300);
        Set(pair[k], "state", kOnPath);
        Set(pair[k], "direction", 280);
        Set(pair[k], "speed", 15);
        Set(pair[k], "target", Get(pair[1 - k], "id"));
    }
    double deepest = 0;
    Run(2400,
        [&](int32_t)
        {
            for (CInstance* f : pair)
                deepest = std::max(deepest, Real(f, "y"));
        });
    EXPECT_FALSE(static_cast<bool>(Get(All("Keeper").at(0), "night"))) << "still day at the end";
    EXPECT_LT(deepest, 3000) << "a Tik_Tik dived out of its home box";
}

// A Conga chasing the other across a rock that is no wall to its class's wall avoidance (a breakable rock, the
// seabed's, the reef's, the cave rock) turns back from it, its body never in it. Darting after a target in the deep by
// day, one lay inside the cave rock at 29000 8500 (a spring day's watch).
TEST_F(SeaBounds, ACongaDartingAtARockTurnsBackFromIt)
{
    const std::vector<CInstance*> pair = All("Conga");
    ASSERT_EQ(pair.size(), 2u);
    CInstance* conga = pair[0];
    CInstance* chased = pair[1];
    // Each from its side of open water (the seabed's rocks lie left of the reef's, a seabed rock right of the first).
    const struct
    {
        const char* rock;
        bool fromTheLeft;
    } darts[] = {{"BreakableRockB", true}, {"SeabedRock", true}, {"Rock", false}, {"CaveRock", true}};
    for (const auto& dart : darts)
    {
        const char* const rock = dart.rock;
        const bool fromTheLeft = dart.fromTheLeft;
        SCOPED_TRACE(rock);
        ASSERT_LT(Real(All(rock).at(0), "bbox_bottom"), 15250) << "a rock above the deep floor";
        double cy, left, right;
        Faces(rock, cy, left, right);
        Set(conga, "x", fromTheLeft ? left - 300 : right + 300);
        Set(conga, "y", cy);
        Set(conga, "state", kOnPath);
        Set(chased, "x", fromTheLeft ? right + 300 : left - 300);
        Set(chased, "y", cy);
        Set(chased, "state", kOnPath);
        Set(conga, "target", Get(chased, "id"));
        Set(conga, "direction", fromTheLeft ? 0 : 180);
        Set(conga, "speed", 20);
        bool inRock = false;
        double nearest = 1e9;
        Run(120,
            [&](int32_t)
            {
                inRock = inRock || BodyIn(conga, rock);
                nearest = std::min(nearest,
                                   fromTheLeft ? left - Real(conga, "bbox_right") : Real(conga, "bbox_left") - right);
            });
        EXPECT_FALSE(inRock) << "it swam into the rock";
        EXPECT_LT(nearest, 50) << "it came to the rock";
    }
}

// The fish that chase across the sea by a steering that sees the walls only, or none: a Santu after the nearest large
// fish and a Luifin after its Mizifin, chasing across a breakable rock or the night chasm's left wall (rock where it is
// drawn, but no wall: the night hide swims through it), a Bagu after a Curby across the top of that wall (its
// stretch of sea reaches down to y 4000, and its swim steers off nothing) and a Spallow after the other across a
// seabed rock, turn back from it, their bodies never in it (but for a brush as they turn).
TEST_F(SeaBounds, AChaserAcrossARockThatIsNoWallTurnsBackFromIt)
{
    // The Bagu and the Spallow turn their picture about as they turn at the face, and the turned mask may brush it for
    // a step or three before they head off it.
    struct Chase
    {
        const char* fish;
        const char* rock;
        const char* chased;
        int32_t brush;
    };
    for (const Chase chase :
         {Chase{"Santu", "BreakableRock", "Mizifin", 0}, Chase{"Santu", "BreakableRockB", "Mizifin", 0},
          Chase{"Luifin", "BreakableRockB", "Mizifin", 0}, Chase{"Luifin", "ChasmRock", "Mizifin", 0},
          Chase{"Bagu", "ChasmRock", "Curby", 5}, Chase{"Spallow", "SeabedRock", "Spallow", 5}})
    {
        SCOPED_TRACE(std::string(chase.fish) + " at " + chase.rock);
        CInstance* fish = All(chase.fish).at(0);
        // A Spallow chases the other Spallow.
        CInstance* chased = All(chase.chased).at(std::string(chase.fish) == chase.chased ? 1 : 0);
        double cy, left, right;
        Faces(chase.rock, cy, left, right);
        SetSwimming(fish, left - 300, cy, kOnPath, 0, 10);
        // The chased fish waits beyond the rock, out of the chaser's keeping off other large fish.
        const auto hold = [&]
        {
            Set(chased, "x", right + 800);
            Set(chased, "y", cy);
        };
        hold();
        Set(chased, "state", kOnPath);
        Set(fish, "target", Get(chased, "id"));
        Set(fish, "target_timer", 1000);
        int32_t inRock = 0, longest = 0;
        double nearest = 1e9;
        Run(300,
            [&](int32_t)
            {
                hold();
                const bool in = BodyIn(fish, chase.rock);
                inRock = in ? inRock + 1 : 0;
                longest = std::max(longest, inRock);
                nearest = std::min(nearest, left - Real(fish, "bbox_right"));
            });
        EXPECT_LE(longest, chase.brush) << "it swam into the rock";
        EXPECT_LT(nearest, 50) << "it came to the rock";
    }
}

// A Spallow springs at its target with nothing to slow it, and its avoidance sees walls only: after a Red_Skitter
// beyond a seabed rock or the night chasm's walls, its way running down over the rock's top, it turns each move that
// would carry its body onto the rock before the move, and its body (its mask as drawn) stays out of the rock but for
// a brush. Turned only after a move into the rock, it lay at the face where its step began until a new pose laid its
// box on the rock, and a body on the rock is headed off it, not put back, while the spring pulled it in again: 4 to 22
// frames in the rock within fifteen seconds on five of these ways.
TEST_F(SeaBounds, ASpallowAfterAFishBeyondARockTurnsBeforeItsFace)
{
    struct Way
    {
        const char* rock;
        double fromX, fromY, toX, toY; // the Spallow's start, and where its target is held
    };
    const std::vector<CInstance*> spallows = All("Spallow");
    CInstance* spallow = spallows.at(0);
    CInstance* skitter = All("Red_Skitter").at(0);
    // The other Spallow far off, going home without a target.
    SetSwimming(spallows.at(1), 40000, 3000, kOnPath, 0, 0);
    Set(spallows.at(1), "target", -1);
    // Over the seabed rock (x 2281 to 3022, its top at 4647) from either end; over the lip of the shaft's left wall
    // (its top at 3300, its face at 14560) into the shaft, and over the right wall's (its face at 15240).
    for (const Way way : {Way{"SeabedRock", 1981, 4347, 3822, 4900}, Way{"SeabedRock", 3322, 4347, 1481, 5075},
                          Way{"SeabedRock", 1981, 4347, 3822, 5075}, Way{"ChasmRock", 13700, 3100, 15000, 5500},
                          Way{"ChasmRock", 14100, 3000, 14700, 6000}, Way{"ChasmRock", 15800, 3000, 14900, 5000}})
    {
        SCOPED_TRACE(std::string(way.rock) + " to " + std::to_string(int32_t(way.toX)) + " " +
                     std::to_string(int32_t(way.toY)));
        SetSwimming(spallow, way.fromX, way.fromY, kOnPath, 0, 0);
        Set(spallow, "target", Get(skitter, "id"));
        Set(spallow, "target_timer", 100000);
        // Its box, 50 wider on every side, meets the rock.
        const auto byTheRock = [&]
        {
            return Builtin("collision_rectangle", nullptr,
                           {Real(spallow, "bbox_left") - 50, Real(spallow, "bbox_top") - 50,
                            Real(spallow, "bbox_right") + 50, Real(spallow, "bbox_bottom") + 50, Object_Find(way.rock),
                            true, false})
                       .real() >= 0;
        };
        int32_t inRock = 0;
        bool near = false;
        Run(900,
            [&](int32_t)
            {
                Set(skitter, "x", way.toX);
                Set(skitter, "y", way.toY);
                inRock += BodyIn(spallow, way.rock);
                near = near || byTheRock();
            });
        EXPECT_LE(inRock, 3) << "frames with its body in the rock";
        EXPECT_TRUE(near) << "it came to the rock";
    }
}

// A medium fish flees the large fish that comes within 100 of it, kicked straight away from it while the threat stays
// near, and its flight steers off walls only: fleeing at the night chasm's walls (rock where they are drawn, but no
// walls) it turns off them, its body (its mask as drawn) out of the rock but for a brush. A Spallow flees on its way
// home (after its night's hide every return is its class's, which flees large fish), the Wombler on its lap, whose
// right end, its home, lies 390 left of the left wall. In a spring night's watch a Spallow fleeing over the shaft's
// right wall lay in its rock 73 frames, and a Wombler lay in the left wall two seconds; let be, these three flights
// lay in the rock 106, 67 and 47 frames of their ten seconds.
TEST_F(SeaBounds, AFishFleeingALargeFishAtTheChasmsWallsTurnsOffThem)
{
    constexpr int32_t kFleeing = 9;
    struct Flight
    {
        const char* fish;
        double fromX, fromY;     // where it swims (the Wombler swims its lap where it is)
        double threatX, threatY; // where the large fish comes from, from the fish
        double pace, upTo;       // how fast the large fish swims on to the right, and how far
    };
    const std::vector<CInstance*> spallows = All("Spallow");
    // The other Spallow far off, going home without a target.
    SetSwimming(spallows.at(1), 40000, 3000, kOnPath, 0, 0);
    Set(spallows.at(1), "target", -1);
    CInstance* wombler = All("Wombler").at(0);
    ASSERT_NEAR(Real(wombler, "x"), Real(wombler, "TRUE_START_X"), 5) << "the Wombler at the start of its lap";
    // The walls' rock: the left one from 14236 to its face at 14560, the right one from its face at 15240 to 15562,
    // their tops at about 3600. The Wombler at its home, a large fish swimming up behind it to 14100; a Spallow on its
    // way home west just over the right wall's top, a large fish above it; and one rising up the shaft by the right
    // wall's face, a large fish on its left.
    for (const Flight flight : {Flight{"Wombler", 0, 0, -60, 0, 4, 14100}, Flight{"Spallow", 15620, 3560, 0, -60, 0, 0},
                                Flight{"Spallow", 15170, 4000, -70, 10, 0, 0}})
    {
        CInstance* fish = All(flight.fish).at(0);
        if (fish != wombler)
        {
            SetSwimming(fish, flight.fromX, flight.fromY, kReturning, 180, 3);
            Set(fish, "full_reset", true);
        }
        SCOPED_TRACE(std::string(flight.fish) + " from " + std::to_string(int32_t(Real(fish, "x"))) + " " +
                     std::to_string(int32_t(Real(fish, "y"))));
        CInstance* threat = All("Bagu").at(0);
        const double threatX = Real(fish, "x") + flight.threatX, threatY = Real(fish, "y") + flight.threatY;
        const auto hold = [&](int32_t n)
        {
            Set(threat, "x", flight.pace > 0 ? std::min(threatX + flight.pace * n, flight.upTo) : threatX);
            Set(threat, "y", threatY);
        };
        hold(0);
        bool fled = false, near = false;
        int32_t inRock = 0;
        Run(600,
            [&](int32_t n)
            {
                hold(n + 1);
                fled = fled || Real(fish, "state") == kFleeing;
                inRock += BodyIn(fish, "ChasmRock");
                near = near || Builtin("collision_rectangle", nullptr,
                                       {Real(fish, "bbox_left") - 50, Real(fish, "bbox_top") - 50,
                                        Real(fish, "bbox_right") + 50, Real(fish, "bbox_bottom") + 50,
                                        Object_Find("ChasmRock"), true, false})
                                       .real() >= 0;
            });
        EXPECT_TRUE(fled) << "it fled the large fish";
        EXPECT_TRUE(near) << "it came to the rock";
        EXPECT_LE(inRock, 3) << "frames with its body in the rock";
    }
}

// The deep schools roam within their pull of their start by a rule of their own that sees the walls only: a school
// of Carvers or of Cavefish swimming at the night chasm's left wall (rock where it is drawn, but no wall: the night
// hide swims through it) turns back from it, no body ever in it. In the long watches the Carvers lay in that wall for
// minutes.
TEST_F(SeaBounds, ADeepSchoolSwimmingAtTheChasmsWallTurnsBackFromIt)
{
    for (const char* school : {"Carver", "Cavefish"})
    {
        SCOPED_TRACE(school);
        const std::vector<CInstance*> fish = All(school);
        ASSERT_EQ(fish.size(), 2u);
        double cy, left, right;
        Faces("ChasmRock", cy, left, right);
        // Side by side, as they school.
        for (size_t k = 0; k < fish.size(); ++k)
            SetSwimming(fish[k], left - 150, cy + 100 * double(k), kOnPath, 0, 9);
        bool inRock = false;
        double nearest = 1e9;
        Run(120,
            [&](int32_t)
            {
                for (CInstance* f : fish)
                {
                    inRock = inRock || BodyIn(f, "ChasmRock");
                    nearest = std::min(nearest, left - Real(f, "bbox_right"));
                }
            });
        EXPECT_FALSE(inRock) << "it swam into the rock";
        EXPECT_LT(nearest, 50) << "it came to the rock";
    }
}

// A Snuggler steers off no wall, and its band of speeds (5 to 9) outruns its pull home: swimming at a rock, the
// seabed's (no wall) or the cracked rock over the chasm (a wall), it bumps off it, its body never in it.
TEST_F(SeaBounds, ASnugglerSwimmingAtARockBumpsOffIt)
{
    CInstance* snuggler = All("Snuggler").at(0);
    for (const char* rock : {"SeabedRock", "CaveRockBigCracked"})
    {
        SCOPED_TRACE(rock);
        double cy, left, right;
        Faces(rock, cy, left, right);
        SetSwimming(snuggler, left - 150, cy, kOnPath, 0, 9);
        bool inRock = false;
        double nearest = 1e9;
        Run(120,
            [&](int32_t)
            {
                inRock = inRock || BodyIn(snuggler, rock);
                nearest = std::min(nearest, left - Real(snuggler, "x"));
            });
        EXPECT_FALSE(inRock) << "it swam into the rock";
        EXPECT_LT(nearest, 50) << "it came to the rock";
    }
}

// At night the way into hiding from the far east heads west rising a little, across the cave's rocks at their depth
// (the long watches found a Sodafish and a Bo, a fish with no hiding of its own, inside them at other seeds): a hiding
// fish turns off the rock's face and goes on round it, its body never in it.
struct HidingAtARock
{
    const char* fish;
    const char* rock;
    friend void PrintTo(const HidingAtARock& at, std::ostream* out) { *out << at.fish << " at " << at.rock; }
};
// A night at a level with night, from a player's save.
class AtNight : public SeaBounds
{
  protected:
    static constexpr int32_t kNightHide = 10;
    void SetUp() override
    {
        RealGame::SetUp();
        Start(1773186900, "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\n"
                          "nightfall=\"1.000000\"\n");
    }
};
class HidingAtNight : public AtNight, public ::testing::WithParamInterface<HidingAtARock>
{
};
TEST_P(HidingAtNight, TurnsOffTheRockAndGoesRoundIt)
{
    ASSERT_TRUE(static_cast<bool>(Get(All("Keeper").at(0), "night"))) << "night has fallen";
    CInstance* fish = All(GetParam().fish).at(0);
    const char* rock = GetParam().rock;
    double cy, left, right;
    Faces(rock, cy, left, right);
    SetSwimming(fish, right + 150, cy, kNightHide, 175, 8);
    bool inRock = false, hiding = true;
    Run(600,
        [&](int32_t)
        {
            inRock = inRock || BodyIn(fish, rock);
            hiding = hiding && Real(fish, "state") == kNightHide;
        });
    EXPECT_TRUE(hiding) << "it went on hiding";
    EXPECT_FALSE(inRock) << "it swam into the rock";
    EXPECT_LT(Real(fish, "x"), left - 150) << "it got round the rock";
}
INSTANTIATE_TEST_SUITE_P(OnTheWayFromTheEast, HidingAtNight,
                         ::testing::Values(HidingAtARock{"Sodafish", "CaveRockBigCracked"},
                                           HidingAtARock{"Sodafish", "CaveRock"}, HidingAtARock{"Bo", "CaveRockBig"}),
                         [](const ::testing::TestParamInfo<HidingAtARock>& info)
                         { return std::string(info.param.fish) + "At" + info.param.rock; });

// The fish that sleep under the chasm sink from the shaft through the sea's unseen deep floor and the crevice in the
// floor under it to their beds in the pocket below the room: though the way turns off the deep rocks, the deep floor
// (one of them) is no rock to a hiding fish whose body has reached it.
TEST_F(AtNight, ASleeperSinksThroughTheDeepFloorToItsBed)
{
    ASSERT_TRUE(static_cast<bool>(Get(All("Keeper").at(0), "night"))) << "night has fallen";
    CInstance* fish = All("Sodafish").at(0);
    ASSERT_TRUE(static_cast<bool>(Get(fish, "sleepUnderChasm")));
    constexpr double bed = 16000 + 500; // the room's bottom, and 500 more
    SetSwimming(fish, 15650, kDeepFloor - 400, kNightHide, 270, 6);
    bool hiding = true;
    double deepest = 0;
    Run(600,
        [&](int32_t)
        {
            hiding = hiding && Real(fish, "state") == kNightHide;
            deepest = std::max(deepest, Real(fish, "y"));
        });
    EXPECT_TRUE(hiding) << "it went on hiding";
    EXPECT_GE(deepest, bed) << "it reached its bed";
}

} // namespace sea_bounds
