// The sea's scenery and props in the game's own data file: the parallax factor by depth and the decor kinds' depths,
// the props the lure hooks (falling and sinking, resting on rocks, the hook's refusals, the line's offsets, letting
// go), the bomb rock's round trip, the egg and its mother, the soda can, the breakable rocks over their frames, the
// plants' lights and sway, the rock bed, the cave clock and the launch platform on an injected clock, and the buoy's
// net under a hovering cat.
#include "Compat/CompatWorld.h"

#include "Host/Clock/Clock.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Platform/Timing.h"
#include "Run/Run_TestClock.h"
#include "Road/RealGame.h"
#include "fish/Fish.h"
#include "rod/Rod.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

namespace
{

constexpr double kPi = 3.14159265358979323846;
// Event numbers for event_perform: create, destroy, alarm, step (end step 2), other (user event n is 10 + n), draw
// (draw begin 72), key press.
constexpr int32_t kCreate = 0, kAlarm = 2, kStep = 3, kEndStep = 2, kOther = 7, kDraw = 8, kDrawBegin = 72,
                  kKeyPress = 9;

// The instant the wall clock set by Utc() answers with. It has namespace scope because the lambda
// given to SetWallClock captures nothing, so the time has to live where a plain function can read
// it.
int64_t g_sceneryUtc = 0;

// Gives each test the real world room with the rod, the lure and the camera at hand. A test places
// its own instances at chosen spots, writes their variables directly and mostly fires single
// events instead of running frames, so an expected number depends on one event's arithmetic and
// not on what the rest of the world did meanwhile.
class SceneryTest : public Run
{
  protected:
    void SetUp() override
    {
        // The base fixture comes first, since everything below needs its running game. The asserts
        // here are fatal, and GoogleTest skips the test body after a fatal failure in SetUp, which
        // is why the tests use m_rod, m_lure and m_camera without checking them.
        Run::SetUp();
        ASSERT_TRUE(Start(road_game::ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        // The world's own eggs have to go because the egg tests expect exactly one egg, or none,
        // after placing a single one.
        for (const char* other : {"Fish", "Icons", "Egg"})
            Builtin("instance_destroy", nullptr, {Object_Find(other)});
        Frames(1);
        m_rod = First("Rod");
        m_lure = First("Lure");
        m_camera = First("Camera");
        ASSERT_TRUE(m_rod && m_lure && m_camera);
        // The lure out in the water, far from everything the tests place, carrying nothing.
        LureAt(60000, 15000);
        // State 2 is the lure in the water. At state 0, at the rod, a hooked prop lets go in its
        // end step, so tests that keep something on the hook rely on this value. Size 1 is a bait
        // on offer: tests below use 0 for none, -1 for a taken one and -2 for a snapped line.
        Set(m_lure, "state", 2);
        Set(m_lure, "size", 1);
    }
    void TearDown() override
    {
        // The base fixture shuts down first, while a clock set by Utc() still answers; then the
        // clock is dropped so that the next test does not inherit a fixed date.
        Run::TearDown();
        Host::SetWallClock(nullptr);
    }

    // Returns the n-th instance of the object, or nullptr when there is none, which the runtime
    // reports by an id that is not positive.
    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static double Id(CInstance* i) { return Real(i, "id"); }
    // Runs the code of one event on one instance at once, without a frame. Built-in motion and
    // alarms do not advance, so an instance given a speed keeps its position until the event's own
    // code changes it.
    static void Perform(CInstance* i, int32_t type, int32_t sub) { Builtin("event_perform", i, {type, sub}); }
    static void User(CInstance* i, int32_t n) { Perform(i, kOther, 10 + n); }
    static void EndStep(CInstance* i) { Perform(i, kStep, kEndStep); }
    static void Step(CInstance* i) { Perform(i, kStep, 0); }
    // Moves the lure and nothing else: its state, its size and what it carries stay as the test
    // left them.
    void LureAt(double x, double y)
    {
        Set(m_lure, "x", x);
        Set(m_lure, "y", y);
    }
    static CInstance* At(const char* object, double x, double y) { return Make(Object_Find(object), x, y); }
    // An instance of `object` without its events run: an eventless marker turned into it.
    static CInstance* Bare(const char* object, double x, double y)
    {
        // The false passed to instance_change suppresses the Destroy and Create events. The
        // instance therefore lacks what its Create would have set up, and a test must write each
        // variable that another object is going to read from it. The pending work is processed
        // before returning, so the caller gets the instance already changed.
        CInstance* f = Make(Object_Find("ConpasFallback"), x, y);
        Builtin("instance_change", f, {Object_Find(object), false});
        Instance_ProcessPending();
        return f;
    }

    CInstance* m_rod = nullptr;
    CInstance* m_lure = nullptr;
    CInstance* m_camera = nullptr;
};

// ---- Parallax ----

TEST_F(SceneryTest, ParallaxFactorFollowsDepthAndSlidesFromTheRestPosition)
{
    // The expected factors follow three stretches. From -20 to -18 it is (depth + 18) / 2, so
    // -19.01 gives -0.505; from there to 0 it is (depth + 18) / 10, so -17 gives 0.1 and 0 gives
    // 1.8; the rows from 1.5 up give depth / 10. A Weed at -18.5 differs from a CaveFG at the same
    // depth: 0.05 against -0.25.
    const struct
    {
        const char* object;
        double depth, factor;
    } rows[] = {{"CaveFG", -20, -1.0}, {"CaveFG", -19.01, -0.505}, {"CaveFG", -18.81, -0.405}, {"CaveFG", -18.1, -0.05},
                {"Weed", -18.5, 0.05}, {"CaveFG", -18.5, -0.25},   {"CaveFG", -18, 0},         {"CaveFG", -17, 0.1},
                {"CaveFG", 0, 1.8},    {"CaveFG", 1.5, 0.15},      {"CaveFG", 3.5, 0.35},      {"CaveFG", 10, 1.0}};
    for (const auto& r : rows)
    {
        // The place of creation becomes the rest position the slide is measured from, so the item
        // has to be made at its home and not moved there later.
        CInstance* item = At(r.object, 5000, 3000);
        Set(item, "depth", r.depth);
        Set(m_camera, "x", 7000);
        Set(m_camera, "y", 4000);
        EndStep(item);
        EXPECT_NEAR(Real(item, "scene_depth"), r.factor, 1e-5) << r.object << " " << r.depth;
        // The camera stands 2000 right of and 1000 below the home. Across, the item moves by the
        // full factor, and down by a tenth of it: at depth 10, factor 1, it lands on (7000, 3100),
        // and at depth -20, factor -1, on (3000, 2900).
        EXPECT_NEAR(Real(item, "x"), 5000 + 2000 * r.factor, 1e-2) << r.object << " " << r.depth;
        EXPECT_NEAR(Real(item, "y"), 3000 + 1000 * r.factor * 0.1, 1e-2) << r.object << " " << r.depth;
        // The camera above the room counts as at its top.
        Set(m_camera, "y", -500);
        EndStep(item);
        // With the camera's -500 taken as 0 the distance from home is -3000, so depth 10 gives
        // 2700; the unclamped value would give 2650. The result also shows that each end step
        // starts again from the home and does not add to the last slide.
        EXPECT_NEAR(Real(item, "y"), 3000 - 3000 * r.factor * 0.1, 1e-2) << r.object << " " << r.depth;
        Builtin("instance_destroy", item);
    }
    // No strength, no slide; a rock never slides, whatever its depth.
    CInstance* still = At("CaveFG", 5000, 3000);
    Set(still, "depth", 10);
    Set(still, "para_scale", 0);
    CInstance* rock = At("Rock", 5000, 3000);
    Set(rock, "depth", 10);
    // The camera is now 4000 right of both homes. At depth 10 a sliding item would end at x =
    // 9000, so staying at 5000 tells the two exceptions clearly apart from the rule.
    Set(m_camera, "x", 9000);
    EndStep(still);
    EndStep(rock);
    EXPECT_EQ(Real(still, "x"), 5000);
    EXPECT_EQ(Real(rock, "x"), 5000);
    EXPECT_EQ(Real(rock, "y"), 3000);
}

// Several of these depths are rows of the parallax table above, where their slide is worked out:
// RockFG's -19.01, CoralAlien's -18.1 and the 3.5 of Meteor and Coral2. Changing a kind's depth
// therefore also changes how far it slides.
TEST_F(SceneryTest, DecorKindsTakeTheirDepths)
{
    const struct
    {
        const char* object;
        double depth;
    } rows[] = {{"CoralFG", 1.52},     {"CoralFG4", 1.5}, {"CoralFG3", 1.51}, {"CoralFG5", 1.68}, {"RockFG", -19.01},
                {"CoralAlien", -18.1}, {"Meteor", 3.5},   {"Coral2", 3.5},    {"Rock", -18.81}};
    for (const auto& r : rows)
    {
        CInstance* item = At(r.object, 4000, 2000);
        EXPECT_NEAR(Real(item, "depth"), r.depth, 1e-5) << r.object;
        EXPECT_EQ(Real(item, "home_x"), 4000) << r.object;
        EXPECT_EQ(Real(item, "home_y"), 2000) << r.object;
    }
    // Corals draw their extra depth each on its own: from 1.3 up to 3.3 deeper.
    std::vector<double> depths;
    for (int32_t seed = 1; seed <= 12; ++seed)
    {
        // Seeding before each pair makes the draws the same on every run, while twelve seeds still
        // spread them over the range.
        Builtin("random_set_seed", nullptr, {seed});
        for (const char* coral : {"Coral", "CoralDark"})
            depths.push_back(Real(At(coral, 4000, 2000), "depth"));
    }
    for (double d : depths)
    {
        EXPECT_GE(d, 1.3);
        EXPECT_LT(d, 3.3);
    }
    // The list alternates Coral and CoralDark, so entries 0 and 2 are both a Coral, from seeds 1
    // and 2. Their difference shows a real draw; entries 0 and 1 could differ merely because the
    // kinds do.
    EXPECT_NE(depths[0], depths[2]);
    // One light per vent, also for two vents on one spot.
    const int32_t lights = Count("MagmaLight");
    At("MagmaVent", 4000, 9000);
    At("MagmaVent", 4000, 9000);
    EXPECT_EQ(Count("MagmaLight"), lights + 2);
}

// ---- Hookable props ----

TEST_F(SceneryTest, StoneFallsInTheAirAndSinksInTheWater)
{
    // The surface lies at 1294, and a stone exactly on it still counts as in the air: its starting
    // 5 grows by 0.9 to 5.9. Half a pixel lower it is in the water, where the speed becomes 2
    // whatever it was.
    CInstance* air = At("Hookable", 5000, 1294);
    EXPECT_EQ(Real(air, "vspeed"), 5);
    EXPECT_EQ(Real(air, "image_xscale"), 0.5);
    EXPECT_EQ(Real(air, "pal"), -1);
    EndStep(air);
    EXPECT_NEAR(Real(air, "vspeed"), 5.9, 1e-5);
    CInstance* water = At("Hookable", 5000, 1294.5);
    EndStep(water);
    EXPECT_EQ(Real(water, "vspeed"), 2);
    EXPECT_EQ(Real(water, "state"), 0);
}

TEST_F(SceneryTest, StoneRestsOnRockAndOnCaveRockEnteredFromAbove)
{
    // A Rock stops the stone from either side. A CaveRock does so only if the stone was far enough
    // above its centre before the move: 100 above settles, 10 above does not, so a stone coming
    // from inside or below passes on.
    const struct
    {
        const char* rock;
        double prevY; // where the stone was before its last move (the rock's centre is at 5000)
        bool settles;
    } rows[] = {{"Rock", 4900, true},
                {"Rock", 5010, true},
                {"CaveRock", 4900, true},
                {"CaveRock", 4990, false},
                {"CaveRock", 5010, false}};
    for (const auto& r : rows)
    {
        CInstance* rock = At(r.rock, 9000, 5000);
        CInstance* stone = At("Hookable", 9000, 5000);
        // No frame has run, so the previous position is written by hand; the end step judges from
        // it where the stone came from.
        Set(stone, "xprevious", 9000);
        Set(stone, "yprevious", r.prevY);
        EndStep(stone);
        EXPECT_EQ(static_cast<bool>(Get(stone, "settled")), r.settles) << r.rock << " " << r.prevY;
        // Settling puts the stone back where it was before the move that touched the rock, so 4900
        // or 5010 is expected. A stone that does not settle keeps its 5000.
        EXPECT_EQ(Real(stone, "y"), r.settles ? r.prevY : 5000) << r.rock << " " << r.prevY;
        if (r.settles)
        {
            EXPECT_EQ(Real(stone, "speed"), 0);
        }
        // Both go before the next row, which uses the same spot and must meet its own rock alone.
        Builtin("instance_destroy", stone);
        Builtin("instance_destroy", rock);
    }
}

TEST_F(SceneryTest, HookRefusalsAndATakenBait)
{
    // Each row changes a single condition on a lure that would otherwise hook the stone, so a
    // refusal can be put down to that condition.
    const struct
    {
        const char* what;
        const char* field;
        double value;
        bool bomb, hooks;
    } rows[] = {{"nothing in the way", "size", 1, false, true}, {"a bomb in the room", "size", 1, true, false},
                {"a hat", "hasEquipment", 1, false, false},     {"a fish", "hookedFishSize", 2, false, false},
                {"a snapped line", "size", -2, false, false},   {"a stone already", "hasRock", 1, false, false},
                {"an egg already", "hasEgg", 1, false, false},  {"a taken bait", "size", -1, false, true}};
    for (const auto& r : rows)
    {
        CInstance* stone = At("Hookable", 7000, 3000);
        // A fixed angle keeps the overlap with the lure independent of the angle the stone was
        // made with.
        Set(stone, "image_angle", 0);
        LureAt(7000, 3000);
        for (const char* f : {"hasEquipment", "hookedFishSize", "hasRock", "hasEgg"})
            Set(m_lure, f, 0);
        Set(m_lure, "rock", -1);
        Set(m_lure, "size", 1);
        // Written after the defaults, because some rows set size, which the line above has just
        // put to 1.
        Set(m_lure, r.field, r.value);
        // The bomb lies at the room's corner, far from stone and lure: its mere existence makes
        // the stone refuse.
        CInstance* bomb = r.bomb ? At("Bomb", 0, 0) : nullptr;
        EndStep(stone);
        EXPECT_EQ(Real(stone, "state"), r.hooks ? 1 : 0) << r.what;
        if (r.hooks)
        {
            EXPECT_TRUE(static_cast<bool>(Get(m_lure, "hasRock"))) << r.what;
            EXPECT_EQ(Real(m_lure, "rock"), Id(stone)) << r.what;
            // On the hook the lure offers no bait; a taken bait lets the stone go at once.
            EndStep(stone);
            // The first end step hooked the stone, this second one is its first on the hook. With
            // a value of 1 the stone stays in state 1 and the lure's size drops to 0. With -1, the
            // taken bait, it is back in state 0, hasRock is cleared and the size stays -1.
            EXPECT_EQ(Real(stone, "state"), r.value < 0 ? 0 : 1) << r.what;
            EXPECT_EQ(Real(m_lure, "size"), r.value < 0 ? -1 : 0) << r.what;
            EXPECT_EQ(static_cast<bool>(Get(m_lure, "hasRock")), r.value > 0) << r.what;
        }
        if (bomb) Builtin("instance_destroy", bomb);
        Builtin("instance_destroy", stone);
        Set(m_lure, "hasRock", 0);
        Set(m_lure, "rock", -1);
    }
}

TEST_F(SceneryTest, HookedPropRidesTheLineAtItsOffsets)
{
    // With the line's direction at 270, straight down, the second row works out as follows: -16
    // along moves the stone 16 down to 2016, 2 across moves it right to 1002, and the angle is 270
    // + 90 = 360, which is not wrapped to 0.
    const struct
    {
        double along, across, angle, x, y, image_angle;
    } rows[] = {{0, 0, 0, 1000, 2000, 270}, {-16, 2, 90, 1002, 2016, 360}};
    for (const auto& r : rows)
    {
        CInstance* stone = At("Hookable", 0, 3000);
        Set(stone, "ATTACH_DISTANCE", r.along);
        Set(stone, "ATTACH_DISTANCE_VERT", r.across);
        Set(stone, "ATTACH_ANGLE", r.angle);
        // The stone is put on the hook by hand, far from the lure, so the whole jump to the lure's
        // place comes from the riding code.
        Set(stone, "state", 1);
        LureAt(1000, 2000);
        Set(m_lure, "tether_x", 1000);
        Set(m_lure, "tether_y", 1500);
        Set(m_lure, "tether_direction", 270);
        EndStep(stone);
        EXPECT_NEAR(Real(stone, "x"), r.x, 1e-5);
        EXPECT_NEAR(Real(stone, "y"), r.y, 1e-5);
        EXPECT_NEAR(Real(stone, "image_angle"), r.image_angle, 1e-5);
        Builtin("instance_destroy", stone);
    }
}

TEST_F(SceneryTest, HookedPropLetsGoAtTheRodUnlessTheHatMenuOrAFishHoldsIt)
{
    const struct
    {
        const char* what;
        bool menu;
        double pal;
        bool lets_go;
    } rows[] = {
        {"at the rod", false, -1, true}, {"hat menu open", true, -1, false}, {"a fish clings", false, 5, false}};
    for (const auto& r : rows)
    {
        CInstance* stone = At("Hookable", 0, 3000);
        Set(stone, "state", 1);
        Set(stone, "settled", true);
        // A pal of -1 is what a new stone has; another value stands for a fish clinging to it,
        // which keeps it on the hook even at the rod.
        Set(stone, "pal", r.pal);
        Set(m_lure, "hasRock", true);
        Set(m_lure, "rock", Id(stone));
        Set(m_lure, "state", 0);
        Set(m_lure, "size", 1);
        // Made without its Create, since the stone is held back by the menu's existence and needs
        // nothing from it.
        CInstance* menu = r.menu ? Bare("GearMenu", 0, 0) : nullptr;
        EndStep(stone);
        EXPECT_EQ(Real(stone, "state"), r.lets_go ? 0 : 1) << r.what;
        EXPECT_EQ(static_cast<bool>(Get(m_lure, "hasRock")), !r.lets_go) << r.what;
        EXPECT_EQ(Real(m_lure, "rock"), r.lets_go ? -1 : Id(stone)) << r.what;
        // Settled was set beforehand to show that letting go clears it: the freed stone has to
        // fall again instead of hanging at the rod.
        EXPECT_EQ(static_cast<bool>(Get(stone, "settled")), !r.lets_go) << r.what;
        if (menu) Builtin("instance_destroy", menu);
        Builtin("instance_destroy", stone);
    }
}

TEST_F(SceneryTest, LostBombBecomesABombRockAndABombAgain)
{
    // Three bombs made one after the other end as a single instance with a stack of 3, and that
    // count has to survive the whole round trip.
    for (int32_t k = 0; k < 3; ++k)
        At("Bomb", 0, 0);
    ASSERT_EQ(Count("Bomb"), 1);
    CInstance* bomb = First("Bomb");
    EXPECT_EQ(Real(bomb, "stacks"), 3);
    Builtin("array_set", m_rod, {Get(m_rod, "upgrades"), 18, 1});
    Set(bomb, "x", 8000);
    Set(bomb, "y", 3000);
    Set(bomb, "image_index", 3);
    // The script runs with the lure as its self and replaces the bomb by a BombRock 10 higher:
    // 3000 becomes 2990. The old bomb pointer must not be used after this.
    Call(pwl_Script_line_snap, m_lure);
    ASSERT_EQ(Count("Bomb"), 0);
    ASSERT_EQ(Count("BombRock"), 1);
    CInstance* rock = First("BombRock");
    EXPECT_TRUE(static_cast<bool>(Get(rock, "is_bomb")));
    EXPECT_EQ(Real(rock, "stacks"), 3);
    EXPECT_EQ(Real(rock, "y"), 2990);
    // Hooked on a mended line it goes back on the line as the bomb it was.
    Set(m_lure, "size", 1);
    LureAt(8000, 2990);
    Set(rock, "image_angle", 0);
    // Two end steps are needed: the first hooks the rock and the second turns it back into a bomb.
    // The hook takes it because no Bomb exists at this point; one anywhere in the room would
    // refuse it.
    EndStep(rock);
    ASSERT_EQ(Real(rock, "state"), 1);
    EndStep(rock);
    EXPECT_EQ(Count("BombRock"), 0);
    ASSERT_EQ(Count("Bomb"), 1);
    // Fetched anew, because this is a different instance from the bomb that was lost.
    bomb = First("Bomb");
    EXPECT_EQ(Real(bomb, "stacks"), 3);
    EXPECT_TRUE(static_cast<bool>(Get(bomb, "stack_override")));
    EXPECT_FALSE(static_cast<bool>(Get(m_lure, "hasRock")));
    EXPECT_EQ(Real(m_lure, "rock"), -1);
}

// ---- Egg ----

TEST_F(SceneryTest, EggStaysHomeOrWithItsMotherUntilSheIsScared)
{
    // The mother and the dragon come before the egg, whose Create looks up its mother. Neither ran
    // its own Create, so the variables set below have to be written by hand.
    CInstance* mama = Bare("Mamo", 3000, 5000);
    CInstance* dragon = Bare("Dragon", 20000, 5000);
    Set(mama, "scared", false);
    Set(dragon, "state", 0);
    Set(dragon, "depth", -20);
    CInstance* egg = At("Egg", 3000, 4000);
    EXPECT_EQ(Real(egg, "obj_mama"), Id(mama));
    LureAt(3000, 4500);
    // The egg's home is (3000, 4000). Up to 50 away it is put back there, with the mother far off
    // in the first row. Beyond that, with the mother 30 away, it takes her position, hence 3080.5
    // and not the home.
    const struct
    {
        const char* what;
        double ex, ey, mx, my, x, y;
    } rows[] = {{"50 from home: held", 3050, 4000, 9000, 9000, 3000, 4000},
                {"50.5 from home, 30 from the mother: carried", 3050.5, 4000, 3080.5, 4000, 3080.5, 4000}};
    for (const auto& r : rows)
    {
        Set(egg, "x", r.ex);
        Set(egg, "y", r.ey);
        Set(mama, "x", r.mx);
        Set(mama, "y", r.my);
        EndStep(egg);
        EXPECT_NEAR(Real(egg, "x"), r.x, 1e-5) << r.what;
        EXPECT_NEAR(Real(egg, "y"), r.y, 1e-5) << r.what;
        // Half a unit behind the dragon: -20 + 0.5.
        EXPECT_EQ(Real(egg, "depth"), -19.5) << r.what;
    }
    // A lure within 1000 of a displaced egg scares the mother; farther off, the egg goes home.
    const struct
    {
        double lureX;
        bool scared;
        double x;
    } lures[] = {{4000 + 1000.5, false, 3000}, {4000 + 1000, true, 4000}};
    for (const auto& l : lures)
    {
        Set(mama, "x", 9000);
        Set(mama, "scared", false);
        Set(egg, "x", 4000);
        Set(egg, "y", 4000);
        LureAt(l.lureX, 4000);
        User(egg, 0);
        EXPECT_EQ(static_cast<bool>(Get(mama, "scared")), l.scared) << l.lureX;
        EXPECT_EQ(Real(egg, "x"), l.x) << l.lureX;
    }
    // Hooked, the lure carries an egg as bait of size 1.
    Set(egg, "state", 1);
    Set(m_lure, "hasRock", true);
    Set(m_lure, "rock", Id(egg));
    Set(m_lure, "size", 3);
    Set(m_lure, "state", 2);
    EndStep(egg);
    EXPECT_TRUE(static_cast<bool>(Get(m_lure, "hasEgg")));
    EXPECT_FALSE(static_cast<bool>(Get(m_lure, "hasRock")));
    EXPECT_EQ(Real(m_lure, "size"), 1);
    // A dead dragon takes its eggs.
    Set(dragon, "state", 6);
    EndStep(egg);
    EXPECT_EQ(Count("Egg"), 0);
}

TEST_F(SceneryTest, EggWithoutMotherOrDragonStaysHome)
{
    CInstance* egg = At("Egg", 3000, 4000);
    Set(egg, "depth", -7);
    LureAt(3000, 4500);
    // Displaced by 20, within the 50 that returns it home. The repeated steps show that it neither
    // leaves nor removes itself when there is no mother or dragon to ask, and that its depth is
    // left alone.
    Set(egg, "x", 3020);
    for (int32_t k = 0; k < 3; ++k)
        EndStep(egg);
    EXPECT_EQ(Count("Egg"), 1);
    EXPECT_EQ(Real(egg, "x"), 3000);
    EXPECT_EQ(Real(egg, "depth"), -7);
}

// ---- Soda can ----

TEST_F(SceneryTest, SodaCanRidesTheLureInTheWaterOnly)
{
    // For the can, 1294 already counts as water and it stays on the lure; at 1293.5 it lets go.
    // The stone draws the same line the other way, still falling as in air at exactly 1294.
    CInstance* can = At("Soda", 5000, 1294);
    Set(can, "hooked_to_lure", true);
    LureAt(5000, 1294);
    Step(can);
    EXPECT_TRUE(static_cast<bool>(Get(can, "hooked_to_lure")));
    Set(can, "y", 1293.5);
    // The lure moves along with the can, so the height is what makes it let go and not a gap
    // between the two.
    LureAt(5000, 1293.5);
    Step(can);
    EXPECT_FALSE(static_cast<bool>(Get(can, "hooked_to_lure")));
    // Falling: 1, 2, 3 faster each step.
    Set(can, "vspeed", 0);
    for (double v : {1, 2, 3})
    {
        Step(can);
        EXPECT_EQ(Real(can, "vspeed"), v);
    }
    // In the water at speed 10: 9 next, turned 0.9 degrees.
    Set(can, "y", 3000);
    Set(can, "speed", 10);
    Set(can, "image_angle", 0);
    Step(can);
    EXPECT_NEAR(Real(can, "speed"), 9, 1e-5);
    EXPECT_NEAR(Real(can, "image_angle"), 0.9, 1e-5);
    // Dropped when a fish is hooked.
    Set(can, "hooked_to_lure", true);
    Set(m_lure, "hookedFishSize", 2);
    Step(can);
    EXPECT_FALSE(static_cast<bool>(Get(can, "hooked_to_lure")));
}

// ---- Breakable rocks ----

TEST_F(SceneryTest, BreakableRockCracksPuffsVanishesAndGoes)
{
    CInstance* rock = At("BreakableRockB", 12000, 6000);
    // The id and the particle system are read now, because the rock itself will be gone when they
    // are checked at the end.
    const int32_t id = static_cast<int32_t>(Id(rock));
    const pwl::Value ps = Get(rock, "ps");
    // Frames after this hit: at 30 the alarm has 30 left, at 55 the puff shows its 10 particles,
    // at 60 the rock vanishes, at 118 it still exists and at 119 it is gone.
    User(rock, 0);
    EXPECT_EQ(Real(rock, "image_index"), 2);
    EXPECT_TRUE(static_cast<bool>(Get(rock, "cracked")));
    Frames(30);
    // A second hit changes nothing.
    User(rock, 0);
    // Still 30 after the second hit, so the hit did not start the count again and repeated hits
    // cannot put off the removal.
    EXPECT_EQ(Builtin("alarm_get", rock, {0}).real(), 30);
    Frames(25);
    EXPECT_EQ(Builtin("part_particles_count", nullptr, {ps}).real(), 10);
    Frames(5);
    EXPECT_FALSE(static_cast<bool>(Get(rock, "visible")));
    // An invisible rock would still be met where it stood, so it waits for its removal far outside
    // the world.
    EXPECT_EQ(Real(rock, "y"), 1000000);
    // The removal's alarm, set by the vanishing alarm, counts down in that same frame: gone 119 frames after the hit.
    Frames(58);
    EXPECT_TRUE(Alive(id));
    Frames(1);
    EXPECT_FALSE(Alive(id));
    EXPECT_FALSE(static_cast<bool>(Builtin("part_system_exists", nullptr, {ps})));
}

TEST_F(SceneryTest, CrackedCaveRockHidesWhileBrokenAndComesBack)
{
    CInstance* rock = First("CaveRockBigCracked");
    ASSERT_NE(rock, nullptr);
    EXPECT_STREQ(Get(rock, "save_id").text(), "chasm");
    const double y = Real(rock, "start_y");
    // The user event breaks the rock, and Step brings sight and position in line with the
    // destroyed flag, both ways. Clearing the flag alone is therefore enough to bring it back to
    // start_y, and a loaded flag is enough to hide it.
    User(rock, 4);
    Step(rock);
    EXPECT_FALSE(static_cast<bool>(Get(rock, "visible")));
    EXPECT_EQ(Real(rock, "y"), 1000000);
    Set(rock, "destroyed", false);
    Step(rock);
    EXPECT_TRUE(static_cast<bool>(Get(rock, "visible")));
    EXPECT_EQ(Real(rock, "y"), y);
}

// The save remembers a broken named rock and the broken chasm rock; a new start that loads it has neither.
TEST_F(SceneryTest, BrokenRocksStayBrokenAcrossASaveAndLoad)
{
    ASSERT_EQ(Count("BreakableRockB"), 1);
    // The two kinds are remembered differently: a named breakable rock by no longer existing, the
    // chasm rock by its destroyed flag on an instance that stays.
    Builtin("instance_destroy", nullptr, {Object_Find("BreakableRockB")});
    Set(First("CaveRockBigCracked"), "destroyed", true);
    Frames(1);
    Perform(First("SaveManager"), kOther, 11);
    // Ends the first game so that the next Start has to read the save. Every instance pointer
    // taken before this, the fixture's m_rod, m_lure and m_camera included, belongs to the ended
    // game.
    Driver().Finish();
    ASSERT_TRUE(Start(road_game::ReadBytes(PW_DATA_WIN)));
    Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
    Frames(3);
    EXPECT_EQ(Count("BreakableRockB"), 0);
    EXPECT_EQ(Count("BreakableRockA"), 1);
    EXPECT_EQ(Count("BreakableRockC"), 1);
    CInstance* chasm = First("CaveRockBigCracked");
    ASSERT_NE(chasm, nullptr);
    EXPECT_TRUE(static_cast<bool>(Get(chasm, "destroyed")));
    EXPECT_EQ(Real(chasm, "y"), 1000000);
    EXPECT_FALSE(static_cast<bool>(Get(chasm, "visible")));
}

// ---- Plants and rock beds ----

TEST_F(SceneryTest, BulbLightsStayAtTheBulbAndMainLightsFollowJustInFront)
{
    const struct
    {
        // For a plant at y = 2000 the short kind has its bulb 308 above the root and the long kind
        // 748.
        const char* plant;
        double bulbY;
    } rows[] = {{"BulbPlantShort", 1692}, {"BulbPlantLong", 1252}};
    for (const auto& r : rows)
    {
        CInstance* plant = At(r.plant, 500, 2000);
        CInstance* bulb = Instance_Find(static_cast<int32_t>(Real(plant, "light2")));
        CInstance* main = Instance_Find(static_cast<int32_t>(Real(plant, "light")));
        ASSERT_TRUE(bulb && main);
        EXPECT_NEAR(Real(bulb, "y"), r.bulbY, 1e-5) << r.plant;
        EXPECT_EQ(Real(bulb, "image_scale"), 2) << r.plant;
        // Moving and turning the plant after its creation tells the two lights apart: Draw Begin
        // carries the main light along, while the bulb's light keeps the x it was made with.
        Set(plant, "x", 700);
        Set(plant, "image_angle", 30);
        Perform(plant, kDraw, kDrawBegin);
        EXPECT_EQ(Real(bulb, "x"), 500) << r.plant;
        EXPECT_EQ(Real(main, "x"), 700) << r.plant;
        EXPECT_EQ(Real(main, "image_angle"), 30) << r.plant;
        // The plant's depth is 1.52 and a smaller depth is drawn nearer, so the light lies 0.01 in
        // front of it.
        EXPECT_NEAR(Real(main, "depth"), 1.52 - 0.01, 1e-5) << r.plant;
        EXPECT_EQ(Real(bulb, "depth"), -20) << r.plant;
    }
}

// A chain plant's lights take its random scale s: the bloom shows at s (its Draw puts image_scale into both scales),
// the highlight at the plant's own scale, which the plant's Create multiplied by s; both lift the darkness in grey.
// The bulb's own light shows at 2 on its first frame.
TEST_F(SceneryTest, PlantLightsShowAtTheirScalesInGrey)
{
    // 150 in each of the three colour bytes, 9868950 in all; with equal bytes the order of the
    // channels does not matter.
    constexpr double kGreyLight = 150 + 150 * 256 + 150 * 65536;
    CInstance* plant = At("ChainPlant", 500, 2000);
    CInstance* bloom = Instance_Find(static_cast<int32_t>(Real(plant, "light2")));
    CInstance* highlight = Instance_Find(static_cast<int32_t>(Real(plant, "light")));
    ASSERT_TRUE(bloom && highlight);
    const double s = Real(bloom, "image_scale");
    EXPECT_GE(s, 0.25);
    EXPECT_LT(s, 0.5);
    EXPECT_EQ(Real(highlight, "image_scale"), s);
    EXPECT_NEAR(Real(plant, "image_xscale"), s, 1e-6);
    // The plant's Draw Begin goes first, as in a frame, because it updates its lights before they
    // draw themselves.
    Perform(plant, kDraw, kDrawBegin);
    Perform(bloom, kDraw, 0);
    Perform(highlight, kDraw, 0);
    for (CInstance* light : {bloom, highlight})
    {
        EXPECT_NEAR(Real(light, "image_xscale"), s, 1e-6);
        EXPECT_NEAR(Real(light, "image_yscale"), s, 1e-6);
        EXPECT_EQ(Real(light, "image_blend"), kGreyLight);
        EXPECT_EQ(Real(light, "image_alpha"), 1);
    }

    CInstance* bulb = Instance_Find(static_cast<int32_t>(Real(At("BulbPlantShort", 900, 2000), "light2")));
    ASSERT_NE(bulb, nullptr);
    Perform(bulb, kDraw, 0);
    EXPECT_EQ(Real(bulb, "image_xscale"), 2);
    EXPECT_EQ(Real(bulb, "image_speed"), 0);
    EXPECT_EQ(Real(bulb, "image_blend"), kGreyLight);
}

TEST_F(SceneryTest, WeedsAndDanglersSwayWithTheClock)
{
    CInstance* weed = At("Weed", 0, 3000);
    CInstance* dangler = At("Dangler", 1000, 3000);
    CInstance* weedFar = At("Weed", 1000, 3000);
    // Takes the random part out of the sway, so the angle depends on the clock and the place
    // alone.
    for (CInstance* p : {weed, dangler, weedFar})
        Set(p, "jitter", 0);
    // Ten degrees either way over 2 pi seconds; a weed 1000 pixels along sways one radian later.
    for (int32_t quarter = 0; quarter < 2; ++quarter)
    {
        // The timer counts microseconds; it is cut to whole milliseconds and then turned into
        // seconds, which is the time the sway is expected to use. The injected clock stands still
        // until it is advanced below, so all three plants step at this same t.
        const double t = std::floor(Builtin("get_timer", nullptr).real() / 1000) / 1000;
        for (CInstance* p : {weed, dangler, weedFar})
            Step(p);
        EXPECT_NEAR(Real(weed, "image_angle"), std::sin(t) * 10, 1e-3) << quarter;
        // The dangler stands at x = 1000 like the far weed but sways in step with the weed at 0:
        // place shifts the phase of weeds, not of danglers.
        EXPECT_NEAR(Real(dangler, "image_angle"), std::sin(t) * 10, 1e-3) << quarter;
        EXPECT_NEAR(Real(weedFar, "image_angle"), std::sin(t + 1) * 10, 1e-3) << quarter;
        // A quarter of the period, about 1.57 seconds, so the second pass checks another part of
        // the curve.
        Driver().Clock().Advance(static_cast<int64_t>(kPi / 2 * 1e6));
    }
    // Depths after the draw: a weed never between -18 and 1.1, a dangler never at -18 or below.
    for (int32_t k = 0; k < 40; ++k)
    {
        // The depth is drawn at creation, so forty fresh plants of each kind are made to try the
        // limits.
        const double w = Real(At("Weed", 0, 3000), "depth"), d = Real(At("Dangler", 0, 3000), "depth");
        EXPECT_TRUE(w > 1.1 || w < -18) << w;
        EXPECT_GT(d, -18);
    }
    CInstance* fg = At("DanglerFG", 1234, 3000);
    // The picture follows from the place and not from a draw: with 7 pictures, x = 1234 would give
    // picture 2.
    EXPECT_EQ(Real(fg, "image_index"), std::fmod(1234.0, Real(fg, "image_number")));
    EXPECT_EQ(Real(fg, "depth"), -20);
    EXPECT_EQ(Real(fg, "image_blend"), 0);
}

TEST_F(SceneryTest, RockBedBackFollowsTheDragonAndLivesWithoutOne)
{
    CInstance* lonely = At("Rockbed", 800, 9000);
    CInstance* lonelyBack = Instance_Find(static_cast<int32_t>(Real(lonely, "back")));
    ASSERT_NE(lonelyBack, nullptr);
    // Stepped before any dragon is made here, so the back has to fall back on its own depth of
    // 0.2.
    Step(lonelyBack);
    EXPECT_NEAR(Real(lonelyBack, "depth"), 0.2, 1e-5);
    CInstance* dragon = Bare("Dragon", 20000, 9000);
    Set(dragon, "depth", -5);
    CInstance* bed = At("Rockbed", 800, 9000);
    CInstance* back = Instance_Find(static_cast<int32_t>(Real(bed, "back")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Real(back, "x"), 800);
    EXPECT_EQ(Real(back, "image_index"), 1);
    EXPECT_EQ(Real(bed, "image_index"), 0);
    Step(back);
    // With a dragon the back lies 0.9 behind it: -5 + 0.9.
    EXPECT_NEAR(Real(back, "depth"), -4.1, 1e-5);
}

// ---- Clock, platform, buoy ----

class SceneryClockTest : public SceneryTest
{
  protected:
    // The zone a case sets is put back by the fixture's own zone scope.
    static void Utc(const char* text)
    {
        // A text that does not parse gives instant 0 instead of failing, so a mistyped date shows
        // up as a wrong expectation further on.
        g_sceneryUtc = Run_ParseUtcInstant(text).value_or(0);
        Host::SetWallClock([] { return g_sceneryUtc; });
    }
};

TEST_F(SceneryClockTest, CaveClockShowsLocalTimeAndLeavesUtcSet)
{
    // The hour hand is 700 long, the minute hand 900, and y grows downwards. At 15:45 the hour
    // hand points exactly at three, so it moves in whole hours, while the minute hand points at
    // nine. New York is four hours behind UTC on this date, so 19:45 UTC gives the same picture as
    // 15:45 in the UTC rows.
    const struct
    {
        const char* tz;
        const char* utc;
        double hx, hy, mx, my;
    } rows[] = {{"UTC", "2026-03-10T00:00:00Z", 0, -700, 0, -900},
                {"UTC", "2026-03-10T15:45:00Z", 700, 0, -900, 0},
                {"America/New_York", "2026-03-10T04:00:00Z", 0, -700, 0, -900},
                {"America/New_York", "2026-03-10T19:45:00Z", 700, 0, -900, 0}};
    for (const auto& r : rows)
    {
        setenv("TZ", r.tz, 1);
        // Makes the C library read the changed TZ; without it the previous row's zone could stay
        // in force.
        tzset();
        Utc(r.utc);
        Builtin("date_set_timezone", nullptr, {1});
        CInstance* dial = At("CaveClock", 10000, 10000);
        CInstance* hour = Instance_Find(static_cast<int32_t>(Real(dial, "hour_hand")));
        CInstance* minute = Instance_Find(static_cast<int32_t>(Real(dial, "minute_hand")));
        ASSERT_TRUE(hour && minute);
        Step(dial);
        EXPECT_NEAR(Real(hour, "x") - 10000, r.hx, 1e-6) << r.tz << " " << r.utc;
        EXPECT_NEAR(Real(hour, "y") - 10000, r.hy, 1e-6) << r.tz << " " << r.utc;
        EXPECT_NEAR(Real(minute, "x") - 10000, r.mx, 1e-6) << r.tz << " " << r.utc;
        EXPECT_NEAR(Real(minute, "y") - 10000, r.my, 1e-6) << r.tz << " " << r.utc;
        // The game's own setting is UTC, put there before the dial was made. The dial shows local
        // time and still has to leave this setting as it was, since other dates in the game are
        // read by it.
        EXPECT_EQ(Builtin("date_get_timezone", nullptr).real(), 1);
        Builtin("instance_destroy", nullptr, {Object_Find("CaveClock")});
        Builtin("instance_destroy", nullptr, {Object_Find("CaveClockHour")});
        Builtin("instance_destroy", nullptr, {Object_Find("CaveClockMinute")});
    }
}

TEST_F(SceneryClockTest, LaunchPlatformCountsDaysFromItsStart)
{
    Builtin("date_set_timezone", nullptr, {1});
    // The first day is 28 October 2019. One second earlier the platform removes itself; days 0 to
    // 2 show picture 0, and from day 3, the 31st, it is picture 1, which then stays however many
    // years pass.
    const struct
    {
        const char* utc;
        bool stands;
        double frame;
    } rows[] = {{"2019-10-27T23:59:59Z", false, 0},
                {"2019-10-28T00:00:00Z", true, 0},
                {"2019-10-30T23:59:59Z", true, 0},
                {"2019-10-31T00:00:00Z", true, 1},
                {"2030-01-01T00:00:00Z", true, 1}};
    for (const auto& r : rows)
    {
        Utc(r.utc);
        // The world has a platform of its own and earlier rows leave theirs standing, so the count
        // is compared with the one just before.
        const int32_t before = Count("LaunchPlatform");
        CInstance* p = At("LaunchPlatform", 1000, 1000);
        EXPECT_EQ(Count("LaunchPlatform"), before + (r.stands ? 1 : 0)) << r.utc;
        if (r.stands)
        {
            EXPECT_EQ(Real(p, "image_index"), r.frame) << r.utc;
            // The platform shifts itself by (-60, 35) from where it is placed.
            EXPECT_EQ(Real(p, "x"), 940);
            EXPECT_EQ(Real(p, "y"), 1035);
        }
    }
}

// The world's own pieces that nothing else makes: its two zones, the launch platform on the horizon (drawn by the
// backdrop only) and the seabed under the reef, on which a lure with a strong fish on the hook snags.
TEST_F(SceneryTest, TheWorldPlacesItsZonesTheLaunchPlatformAndTheSeabed)
{
    constexpr double width = 66000; // the world room's width
    CInstance* left = First("Zoner");
    CInstance* right = First("ZonerDeactivator");
    ASSERT_TRUE(left && right);
    // The room makes all its instances before their Creates run, so each zone ends where the other begins.
    EXPECT_EQ(Real(left, "zone_start"), 0);
    // Half of the room's 66000. A zone that missed its neighbour would not find this border.
    EXPECT_EQ(Real(left, "zone_end"), 33000);
    EXPECT_GT(Real(left, "n_fish"), 0);
    EXPECT_EQ(Real(right, "zone_start"), 33000);
    EXPECT_EQ(Real(right, "zone_end"), width);
    EXPECT_GT(Real(right, "n_fish"), 0);

    ASSERT_EQ(Count("LaunchPlatform"), 1);
    CInstance* platform = First("LaunchPlatform");
    EXPECT_EQ(Real(platform, "x"), 16000);
    EXPECT_EQ(Real(platform, "y"), 1230);
    EXPECT_FALSE(Get(platform, "visible").real() > 0.5);

    ASSERT_GE(Count("SeabedRock"), 1);
    CInstance* rock = First("SeabedRock");
    CInstance* fish = At("Swooper", Real(rock, "x"), Real(rock, "y"));
    Set(fish, "state", 3);
    Set(m_lure, "fish", Id(fish));
    Set(m_lure, "hookedFishSize", 1);
    // Cleared first, so that a true value afterwards comes from this one end step of the lure.
    Set(m_lure, "fowled", false);
    LureAt(Real(rock, "x"), Real(rock, "y"));
    EndStep(m_lure);
    EXPECT_TRUE(Get(m_lure, "touching_rock").real() > 0.5);
    EXPECT_TRUE(Get(m_lure, "fowled").real() > 0.5);
    EXPECT_EQ(Real(m_lure, "fowled_x"), Real(rock, "x"));
}

TEST_F(SceneryTest, BuoyNetStaysBoundedUnderAHoveringCat)
{
    CInstance* buoy = At("BuoyAbstract", 5000, 1234);
    const double segments = Real(buoy, "net_segments");
    // The net hangs from the buoy at 1234 to 100 below 16000, with one segment every 30 pixels:
    // 14866 / 30, about 495.5. The value is not rounded.
    EXPECT_NEAR(segments, (100 + 16000 - 1234) / 30.0, 1e-5);
    Set(m_camera, "x", 5000);
    // Without a cat the net neither moves nor shows; Z still kinks it.
    Perform(buoy, kKeyPress, 'Z');
    Step(buoy);
    EXPECT_EQ(Builtin("array_get", nullptr, {Get(buoy, "net"), 5}).real(), 10);
    EXPECT_EQ(Real(buoy, "x"), 5000);
    // The kink is taken out again so that whatever moves from here on is the cat's doing.
    Builtin("array_set", nullptr, {Get(buoy, "net"), 5, 0});
    // Level with segment 10, which is the one measured below: 1234 + 10 * 30 = 1534.
    CInstance* cat = Bare("CatSwim", 5000, 1234 + 10 * 30);
    double most = 0;
    for (int32_t k = 0; k < 3000; ++k)
    {
        // The cat follows the segment it pushes, so the push never ends by the net swinging out of
        // its reach. This is the case in which an undamped net would grow without limit.
        Set(cat, "x", 5000 + Builtin("array_get", nullptr, {Get(buoy, "net"), 10}).real());
        Step(buoy);
        most = std::max(most, std::abs(Builtin("array_get", nullptr, {Get(buoy, "net"), 10}).real()));
    }
    // The lower bound shows that the cat really moves the net; without it a net that never stirred
    // would pass the upper bound too.
    EXPECT_GT(most, 1);
    EXPECT_LT(most, 100);
    // Pinned at the top.
    EXPECT_EQ(Builtin("array_get", nullptr, {Get(buoy, "net"), 0}).real(), 0);
}

} // namespace
