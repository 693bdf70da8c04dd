// The behaviour scripts of free-swimming fish on a small fixture room: elastic steering and jitter, separation and
// schooling, the threat checks and the fleeing step, wall avoidance against a precise wall mask, target choice, the
// optimized searches against a brute-force oracle, node paths, the path markers and the navigation graph. The fish are
// bare instances of the game's fish objects whose fields each test sets.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "fish/behaviour/Behaviour.h"
#include "lib/SpriteAssets.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

// The tests share one pattern: build bare instances, write the fields a script reads, run that
// script through its pwl_Script_ entry with the fish as self, then read the fields back. Expected
// values come from closed forms, hand-worked tables or an independent oracle, not from the
// scripts. Because the instances live on in the room, a loop over cases destroys its fish before
// the next row, or the leftovers would count as neighbours, threats or candidates.
PWL_DECLARE_SCRIPT(fish_init_target_time)
PWL_DECLARE_SCRIPT(random_fish)
PWL_DECLARE_SCRIPT(fish_target_furthest_fish)
PWL_DECLARE_SCRIPT(fish_target_random_fish)
PWL_DECLARE_SCRIPT(fish_target_random_living_fish)
PWL_DECLARE_SCRIPT(fish_target_random_fish_with_percent)
PWL_DECLARE_SCRIPT(fish_target_nearest_fish)
PWL_DECLARE_SCRIPT(fish_target_nearest_fish_late)
PWL_DECLARE_SCRIPT(fish_swarm_at_fish_with_percent)
PWL_DECLARE_SCRIPT(fish_update_target_coords)
PWL_DECLARE_SCRIPT(fish_deloop)
PWL_DECLARE_SCRIPT(fish_nodepath)
PWL_DECLARE_SCRIPT(nav_get_random_connected_node)
PWL_DECLARE_SCRIPT(chompy_release_jawfish)

using namespace compat_test;

namespace behaviour_test
{

// The fish states as the fish hold them (numbers).
namespace fs
{
// Held as doubles because the fields are written and read back as reals; a test can compare a
// fish's state with these directly.
constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_caught = game::fish::fs_caught, fs_dead = game::fish::fs_dead, fs_special = game::fish::fs_special,
                 fs_bombed = game::fish::fs_bombed, fs_fleeing = game::fish::fs_fleeing,
                 fs_disabled = game::fish::fs_disabled, fs_deadfloat = game::fish::fs_deadfloat;
} // namespace fs
// For values that should be exact up to double rounding; anything that passed through the engine's
// speed or direction uses the wider kNear below.
constexpr double kTolerance = 1e-9;
// Motion is kept in single precision by the engine.
constexpr double kNear = 1e-5;

// Reads any instance variable as a number, so ids, states and flags can be compared with plain
// doubles.
double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}
// The instance's id as scripts hold it in fields such as target or pal. Take it before destroying
// the instance if the id is needed afterwards.
int32_t Id(CInstance* instance)
{
    return Get(instance, "id").int32();
}

// The room: a Keeper (frame-time factor t = DELTA_INSTANT x time_scalar = 1), the Camera at (1000, 1500), and the
// terrain: Wall instances of a 100 x 100 sprite whose precise mask is its left half only, CaveRock instances of a
// 100 x 100 sprite solid all over. Fish sprites: a 20 x 20 block and an 1800 x 20 bar, origins at their centres.
class BehaviourTest : public Run
{
  protected:
    // The order matters: sprites, the path and the extra object are described in m_world first,
    // Start brings that world up, and only then can instances be made. The Keeper comes before the
    // Camera and the fish because its frame-time fields scale what the scripts do.
    void SetUp() override
    {
        Run::SetUp();
        // Later tests fire events of Pather, SmartPathAbsolute and NavBrain by hand and read the
        // edge lists of NavNode, so these objects need the game's own handlers instead of being
        // bare.
        m_world.GameHandlers({"Pather", "SmartPathAbsolute", "NavBrain", "NavNode", "NavEdge"});
        // Only columns 0 to 49 are solid while the bounding box stays 100 wide. A wall at x 1000
        // is therefore solid to 1049, and a point at 1075 tells a precise mask test from a box
        // test.
        m_world.ObjectSprite(m_world.Find("Wall"), m_world.Sprite(Block("spr_test_wall", 100, 100, 0, 0,
                                                                        [](int32_t px, int32_t) { return px < 50; })));
        m_world.ObjectSprite(m_world.Find("CaveRock"), m_world.Sprite(Block("spr_test_rock", 100, 100, 0, 0,
                                                                            [](int32_t, int32_t) { return true; })));
        m_block = m_world.Sprite(Block("spr_test_fish", 20, 20, 10, 10, [](int32_t, int32_t) { return true; }));
        m_bar = m_world.Sprite(Block("spr_test_bar", 1800, 20, 900, 10, [](int32_t, int32_t) { return true; }));
        // Path 0 is an open straight line from (0, 0) to (1000, 0); the Pather and SmartPath tests
        // refer to it by this index.
        gamedata::PathDesc line{.name = "pth_test_line", .kind = 0, .closed = false};
        line.points = {{0, 0, 100}, {1000, 0, 100}};
        m_world.Path(0, line);
        // A child of FishMedium, so searches and pushes aimed at FishMedium also find it, with a
        // Step event whose body a test supplies through On.
        m_school = m_world.Object("TestA", m_world.Find("FishMedium"), 0, {"pwl_Object_TestA_Step_0"});
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Obj("Keeper"));
        // 2 x 0.5 gives t = 1. A test that wants another t leaves DELTA_INSTANT alone and sets
        // time_scalar to t / 2.
        Set(m_keeper, "DELTA_INSTANT", 2);
        Set(m_keeper, "time_scalar", 0.5);
        Builtin("variable_global_set", m_keeper, {"verbose_errors", false});
        // The place matters to fish_avoid_fish, which works only within 5000 pixels of the camera:
        // at y 1500 that limit falls at x 6000.
        m_camera = Make(Obj("Camera"), 1000, 1500);
    }

    // Describes a one-frame sprite whose mask is solid wherever solid(px, py) is true. The origin
    // (ox, oy) is the pixel that lies on the instance's x and y.
    template <class F>
    static gamedata::SpriteDesc Block(const char* name, int32_t w, int32_t h, int32_t ox, int32_t oy, F solid)
    {
        gamedata::SpriteDesc d{.name = name, .width = w, .height = h};
        // The box edges are inclusive, so a sprite 100 wide ends at column 99.
        d.bboxRight = w - 1;
        d.bboxBottom = h - 1;
        d.xOrigin = ox;
        d.yOrigin = oy;
        d.frames = {-1};
        d.masks = {gamedata::MakeMask(w, h, solid)};
        return d;
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    // Reseeds the engine's generator, which the scripts draw from, so that the counts checked
    // against bounds are the same in each run.
    void Seed(int32_t seed) { Builtin("random_set_seed", m_keeper, {seed}); }

    // A bare fish of the object at (x, y): on its path, at rest, with the fields of the Fish record these scripts
    // read.
    CInstance* Fish(const char* object, double x, double y, double state = fs::fs_onpath)
    {
        // The fields are written after creation, so they replace whatever creation left there. The
        // value -1 in nearest_big, pal and target stands for no fish. The safe place and the home
        // both start at the birthplace; a test that watches the safe memory must first move it
        // elsewhere.
        CInstance* f = Make(Obj(object), x, y);
        const struct
        {
            const char* name;
            pwl::Value v;
        } fields[] = {{"state", state},     {"scrape", 0},       {"collided", false}, {"safe_x", x},
                      {"safe_y", y},        {"safe_dir", -90},   {"stunned", false},  {"flee_force", 3},
                      {"speed_decay", 0.9}, {"nearest_big", -1}, {"fearless", false}, {"isVisible", true},
                      {"display_size", 2},  {"pal", -1},         {"target", -1},      {"start_x", x},
                      {"start_y", y}};
        for (const auto& field : fields)
            Set(f, field.name, field.v);
        return f;
    }
    // The engine keeps hspeed and vspeed in step with speed and direction, so setting both
    // components replaces the old motion completely, whichever pair it was given in.
    void Motion(CInstance* f, double h, double v)
    {
        Set(f, "hspeed", h);
        Set(f, "vspeed", v);
    }
    // The same motion given as an angle and a length. Angles run anticlockwise from the right,
    // while y grows downwards, so a heading of 90 means a negative vspeed.
    void Heading(CInstance* f, double direction, double speed)
    {
        Set(f, "speed", speed);
        Set(f, "direction", direction);
    }

    World m_world;
    CInstance* m_keeper = nullptr;
    CInstance* m_camera = nullptr;
    int32_t m_block = -1, m_bar = -1;
    int32_t m_school = -1; // a schooling species whose step each test chooses
};

// The searches' asset makes their two globals at start-up.
TEST_F(BehaviourTest, TheSearchesAssetMakesItsGlobals)
{
    // The list length must equal the limit: the optimized searches set aside at most that many
    // fish, and the oracle further down is called with the same 10.
    EXPECT_EQ(Builtin("variable_global_get", m_keeper, {"max_temp_deactivated_fish"}).real(), 10);
    EXPECT_EQ(Builtin("array_length", m_keeper,
                      {Builtin("variable_global_get", m_keeper, {"temporary_deactivated_fish_list"})})
                  .real(),
              10);
}

// Every script asset's body binds each of its functions to the global variable of the function's name, and the
// bound method is the script.
TEST_F(BehaviourTest, EveryScriptIsBoundToTheGlobalOfItsName)
{
    // Each name is checked in two steps: the global must hold a method, and the index inside that
    // method must be the script asset of the same name. The first is an ASSERT because the index
    // of something that is not a method would mean nothing.
    for (const char* name : {"fish_elast_towards_target",
                             "fish_dirspeed_jitter",
                             "fish_avoid_fish",
                             "fish_shove_schoolmates",
                             "fish_flock",
                             "fish_fleelarge",
                             "fish_fleehuge",
                             "fish_started_fleeing",
                             "fish_standard_step13",
                             "fish_avoid_wall",
                             "fish_avoid_wall_scale",
                             "fish_avoid_wall2",
                             "fish_avoid_wall2_scale",
                             "fish_avoid_wall_stun",
                             "fish_init_target_time",
                             "random_fish",
                             "fish_target_random_fish",
                             "fish_target_random_living_fish",
                             "fish_target_random_fish_with_percent",
                             "fish_target_furthest_fish",
                             "fish_target_nearest_fish",
                             "fish_target_nearest_fish_late",
                             "fish_swarm_at_fish_with_percent",
                             "fish_update_target_coords",
                             "fish_deloop",
                             "fish_nodepath",
                             "nav_get_random_connected_node",
                             "chompy_release_jawfish",
                             "fish_target_nearest_fish_optimized",
                             "fish_target_nearest_fish_late_optimized",
                             "fish_target_furthest_fish_optimized"})
    {
        const pwl::Value bound = Builtin("variable_global_get", m_keeper, {name});
        ASSERT_TRUE(Builtin("is_method", m_keeper, {bound})) << name;
        EXPECT_EQ(Builtin("method_get_index", m_keeper, {bound}).real(),
                  Builtin("asset_get_index", m_keeper, {name}).real())
            << name;
    }
}

// ---- Elastic steering and jitter ----

// The pull is linear in t and the damping exponential: against the closed form, and two steps at t = 0.5 (no pull)
// damp exactly like one at t = 1.
TEST_F(BehaviourTest, ElasticSteeringFollowsTheClosedForm)
{
    // Row 1 has no pull and no damping, so the motion must come out as it went in. In row 2 the
    // pull adds 1000 x 0.1 = 100 and the damping leaves 90. Rows 4 and 5 differ only in t: 4 x 0.5
    // = 2 at t = 1, but 4 x 0.25 = 1 at t = 2.
    const struct
    {
        double pull, damping, t, dx, dy, h, v;
    } cases[] = {{0, 1, 1, 300, -40, 2, 1}, {0.1, 0.9, 1, 1000, 0, 0, 0}, {0.015, 0.98, 2, -250, 60, 1, -3},
                 {0.5, 0.5, 1, 0, 0, 4, 0}, {0.5, 0.5, 2, 0, 0, 4, 0},    {0.01, 0.8, 0.5, 80, 120, -2, 2}};
    for (const auto& c : cases)
    {
        // DELTA_INSTANT is 2, so half of c.t here makes the product exactly c.t.
        Set(m_keeper, "time_scalar", c.t / 2);
        CInstance* f = Fish("FishMedium", 500, 2000);
        Set(f, "target_x", 500 + c.dx);
        Set(f, "target_y", 2000 + c.dy);
        Motion(f, c.h, c.v);
        Call(pwl_Script_fish_elast_towards_target, f, {c.pull, c.damping});
        // The pull is added before the damping, so the factor applies to the new motion as well as
        // to the old. Damping first would leave the whole pull in the result and fail row 2 with
        // 100 instead of 90.
        const double keep = std::pow(c.damping, c.t);
        EXPECT_NEAR(Real(f, "hspeed"), (c.h + c.dx * c.pull * c.t) * keep, kNear) << c.pull << " " << c.t;
        EXPECT_NEAR(Real(f, "vspeed"), (c.v + c.dy * c.pull * c.t) * keep, kNear) << c.pull << " " << c.t;
    }
    // Both fish sit on their own target and the pull is 0, so only the damping acts. A motion of
    // (3, 4) has speed 5; one step at t = 1 leaves 3.5, and two steps at t = 0.5 must leave the
    // same, since 0.7 to the power 0.5, taken twice, is 0.7.
    CInstance* once = Fish("FishMedium", 0, 2000);
    CInstance* twice = Fish("FishMedium", 0, 2000);
    for (CInstance* f : {once, twice})
    {
        Set(f, "target_x", 0);
        Set(f, "target_y", 2000);
        Motion(f, 3, 4);
    }
    Set(m_keeper, "time_scalar", 0.5);
    Call(pwl_Script_fish_elast_towards_target, once, {0, 0.7});
    Set(m_keeper, "time_scalar", 0.25);
    Call(pwl_Script_fish_elast_towards_target, twice, {0, 0.7});
    Call(pwl_Script_fish_elast_towards_target, twice, {0, 0.7});
    EXPECT_NEAR(Real(once, "speed"), Real(twice, "speed"), kNear);
    EXPECT_NEAR(Real(once, "speed"), 5 * 0.7, kNear);
}

// The arguments are the largest turn to either side, the upper bound of the speed gain and the
// chance of a change in a step. The heading is set afresh in each round, so turns and gains do not
// add up and each round can be held to the bounds alone.
TEST_F(BehaviourTest, JitterStaysInItsBoundsAndNeverSlowsTheFish)
{
    Seed(7);
    CInstance* f = Fish("FishMedium", 0, 2000);
    int changed = 0;
    for (int n = 0; n < 400; ++n)
    {
        Heading(f, 90, 2);
        Call(pwl_Script_fish_dirspeed_jitter, f, {30, 1.5, 0.5});
        const double turn = Real(f, "direction") - 90, gain = Real(f, "speed") - 2;
        EXPECT_GE(turn, -30 - kTolerance);
        EXPECT_LT(turn, 30 + kTolerance);
        EXPECT_GE(gain, -kTolerance);
        EXPECT_LT(gain, 1.5);
        // A round counts as changed when either the turn or the gain is above rounding noise.
        changed += std::abs(turn) > 1e-12 || gain > 1e-12;
    }
    // With a chance of 0.5 and t = 1 about 200 of the 400 rounds should change. The bounds are
    // wide enough for the scatter of a fair draw but exclude a chance that is ignored or applied
    // the wrong way round.
    EXPECT_GT(changed, 140);
    EXPECT_LT(changed, 260);
    // A chance of 0 must switch the jitter off altogether, whatever the other two arguments are.
    for (int n = 0; n < 50; ++n)
    {
        Heading(f, 90, 2);
        Call(pwl_Script_fish_dirspeed_jitter, f, {30, 1.5, 0});
        EXPECT_NEAR(Real(f, "direction"), 90, kNear);
        EXPECT_NEAR(Real(f, "speed"), 2, kNear);
    }
}

// ---- Separation and schooling ----

TEST_F(BehaviourTest, AvoidFishPushesWithTheInverseSquareNearTheCameraOnly)
{
    // The expected push is 100000 x strength / distance squared, directed away from the neighbour.
    // In the last row the neighbour at 5900 is still within 5000 of the camera and close enough to
    // push, so the zero shows that the distance of the pushed fish itself decides.
    const struct
    {
        double fx, fy, nx, ny, radius, strength, h, v; // the push expected
    } cases[] = {
        {1000, 1500, 700, 1500, 400, 1.5, 100000 * 1.5 / 90000, 0}, // 300 px: 1.67
        {1000, 1500, 1000, 1600, 400, 1.5, 0, -15},                 // 100 px below: 15 upwards
        {1000, 1500, 1000, 1800, 300, 1.5, 0, 0},                   // exactly at the radius: nothing
        {1000, 1500, 1000, 1500, 300, 0.1, 10000, 0},               // on the same point: counts as 1 px, no NaN
        {6000, 1500, 5900, 1500, 300, 1.5, 15, 0},                  // exactly 5000 from the camera: still pushed
        {6000.5, 1500, 5900, 1500, 300, 1.5, 0, 0},                 // beyond 5000: nothing
    };
    for (const auto& c : cases)
    {
        CInstance* f = Fish("FishMedium", c.fx, c.fy);
        CInstance* n = Fish("FishMedium", c.nx, c.ny);
        Motion(f, 0, 0);
        Call(pwl_Script_fish_avoid_fish, f, {Obj("FishMedium"), c.radius, c.strength});
        EXPECT_NEAR(Real(f, "hspeed"), c.h, kNear) << c.fx << " " << c.nx << " " << c.ny;
        EXPECT_NEAR(Real(f, "vspeed"), c.v, kNear) << c.fx << " " << c.nx << " " << c.ny;
        EXPECT_FALSE(std::isnan(Real(f, "speed")));
        // Both must go before the next row, or they would push its fish as well.
        Builtin("instance_destroy", f);
        Builtin("instance_destroy", n);
    }
    // The pushes of several neighbours add up; the fish itself is skipped.
    CInstance* f = Fish("FishMedium", 1000, 1500);
    // The neighbours to the left and right cancel out. The one 100 pixels above pushes down with
    // 100000 x 1 / 10000 = 10, which is the whole of the result.
    Fish("FishMedium", 900, 1500);
    Fish("FishMedium", 1100, 1500);
    Fish("FishMedium", 1000, 1400);
    Motion(f, 0, 0);
    Call(pwl_Script_fish_avoid_fish, f, {Obj("FishMedium"), 300, 1});
    EXPECT_NEAR(Real(f, "hspeed"), 0, kNear);
    EXPECT_NEAR(Real(f, "vspeed"), 10, kNear);
}

// Two overlapping fish, the mate to the right, so the push is to the left. A gap of 0.5 meets the
// upper limit of 50, a gap of 10 gives 5, and a gap of 800 meets the lower limit of 0.1. The long
// bar is needed for the last row: the shove acts only on an overlap, and blocks 20 wide no longer
// touch at 800.
TEST_F(BehaviourTest, AnOverlappingSchoolmateShovesWithinTheClamp)
{
    const struct
    {
        int32_t sprite;
        double gap, push;
    } cases[] = {{m_block, 0.5, 50}, {m_block, 10, 5}, {m_bar, 800, 0.1}};
    for (const auto& c : cases)
    {
        CInstance* f = Fish("FishMedium", 1000, 2000);
        CInstance* mate = Fish("FishMedium", 1000 + c.gap, 2000);
        for (CInstance* i : {f, mate})
            Set(i, "sprite_index", c.sprite);
        Motion(f, 0, 0);
        Call(pwl_Script_fish_shove_schoolmates, f);
        // The script leaves the id of the fish it overlaps in the collision field.
        EXPECT_EQ(Real(f, "collision"), Id(mate));
        EXPECT_NEAR(Real(f, "hspeed"), -c.push, kNear) << c.gap;
        EXPECT_NEAR(Real(f, "vspeed"), 0, kNear);
        Builtin("instance_destroy", f);
        Builtin("instance_destroy", mate);
    }
    // With nobody to overlap, collision must be noone and the motion must stay as it was, which is
    // why this fish starts with a speed of 1 and not at rest.
    CInstance* alone = Fish("FishMedium", 1000, 2000);
    Set(alone, "sprite_index", m_block);
    Motion(alone, 1, 0);
    Call(pwl_Script_fish_shove_schoolmates, alone);
    EXPECT_EQ(Real(alone, "collision"), pwl::noone);
    EXPECT_NEAR(Real(alone, "hspeed"), 1, kNear);
}

// Follows the partner in pal through its life: none to be found, chosen, kept, dropped for its
// state, inactive and destroyed. The return value tells the caller whether the fish was steered by
// a partner in this step.
TEST_F(BehaviourTest, FlockKeepsAPartnerOnItsPathOrInItsSpecialState)
{
    Seed(3);
    // The only FishHuge in the room, so there is no partner to find. Its x is read back to show
    // that looking for one leaves the fish where it was.
    CInstance* lone = Fish("FishHuge", 1000, 2000);
    EXPECT_FALSE(Call(pwl_Script_fish_flock, lone, {150, 0.02}));
    EXPECT_EQ(Real(lone, "pal"), -1);
    EXPECT_EQ(Real(lone, "x"), 1000);

    CInstance* f = Fish("FishMedium", 1000, 2000);
    CInstance* mate = Fish("FishMedium", 1200, 2000);
    Motion(f, 0, 0);
    EXPECT_TRUE(Call(pwl_Script_fish_flock, f, {150, 0.02}));
    EXPECT_EQ(Real(f, "pal"), Id(mate));
    // The spring: the mate is 200 away and the rest spacing is 150, so impulse is 50, and 50 x
    // 0.02 gives a speed of 1 towards the mate.
    EXPECT_NEAR(Real(f, "impulse"), 50, kNear);
    EXPECT_NEAR(Real(f, "hspeed"), 1, kNear);
    EXPECT_EQ(Real(f, "x"), 1000);
    EXPECT_EQ(Real(f, "y"), 2000);

    // At the rest spacing: nothing added, still steered.
    Motion(f, 0, 0);
    EXPECT_TRUE(Call(pwl_Script_fish_flock, f, {200, 0.02}));
    EXPECT_NEAR(Real(f, "speed"), 0, kNear);

    // A partner in its special state is kept just like one on its path; the other three states
    // make the fish let go, with pal back at -1 and a false return.
    const struct
    {
        double state;
        bool kept;
    } states[] = {{fs::fs_special, true}, {fs::fs_returning, false}, {fs::fs_hooked, false}, {fs::fs_fleeing, false}};
    for (const auto& s : states)
    {
        // Put back for each row, because a row that drops the partner has cleared it.
        Set(f, "pal", Id(mate));
        Set(mate, "state", s.state);
        Set(f, "x", 1000);
        EXPECT_EQ(static_cast<bool>(Call(pwl_Script_fish_flock, f, {150, 0.02})), s.kept) << s.state;
        if (!s.kept)
        {
            EXPECT_EQ(Real(f, "pal"), -1);
        }
    }
    // A partner that is gone or not active counts as none.
    Set(mate, "state", fs::fs_onpath);
    Set(f, "pal", Id(mate));
    // A deactivated instance still exists but takes no part in the room. It is activated again
    // before the second case, so that this one really tests a destroyed partner.
    Builtin("instance_deactivate_object", m_keeper, {Id(mate)});
    EXPECT_FALSE(Call(pwl_Script_fish_flock, f, {150, 0.02}));
    EXPECT_EQ(Real(f, "pal"), -1);
    Builtin("instance_activate_object", m_keeper, {Id(mate)});
    Set(f, "pal", Id(mate));
    Builtin("instance_destroy", mate);
    EXPECT_FALSE(Call(pwl_Script_fish_flock, f, {150, 0.02}));
    EXPECT_EQ(Real(f, "pal"), -1);
}

// ---- Fleeing ----

TEST_F(BehaviourTest, ThreatChecksStartAFlightWithHysteresis)
{
    // The flight starts strictly inside 100 pixels for a medium fish and 200 for a large one. A
    // fish already fleeing is held 10 pixels longer, so one hovering at the edge does not switch
    // back and forth. The fifth row shows that a large fish with a display_size of 2 frightens
    // nobody, even at 10 pixels.
    const struct
    {
        const char* fish;
        const char* threat;
        double size, distance, state;
        bool flees;
    } cases[] = {
        {"FishMedium", "FishLarge", 3, 99, fs::fs_onpath, true},
        {"FishMedium", "FishLarge", 3, 100, fs::fs_onpath, false},
        {"FishMedium", "FishLarge", 3, 109, fs::fs_fleeing, true},
        {"FishMedium", "FishLarge", 3, 110, fs::fs_fleeing, false},
        {"FishMedium", "FishLarge", 2, 10, fs::fs_onpath, false},
        {"FishLarge", "FishHuge", 4, 199, fs::fs_returning, true},
        {"FishLarge", "FishHuge", 4, 200, fs::fs_onpath, false},
        {"FishLarge", "FishHuge", 4, 209, fs::fs_fleeing, true},
        {"FishLarge", "FishHuge", 4, 210, fs::fs_fleeing, false},
    };
    for (const auto& c : cases)
    {
        CInstance* f = Fish(c.fish, 2000, 2500, c.state);
        CInstance* threat = Fish(c.threat, 2000 + c.distance, 2500);
        Set(threat, "display_size", c.size);
        Motion(f, 0, 0);
        Call(std::string(c.fish) == "FishMedium" ? pwl_Script_fish_fleelarge : pwl_Script_fish_fleehuge, f);
        // The nearest threat and its distance are recorded in each row, also where the fish does
        // not flee.
        EXPECT_EQ(Real(f, "nearest_big"), Id(threat));
        EXPECT_NEAR(Real(f, "distance_to_big"), c.distance, kNear);
        if (c.flees)
        {
            EXPECT_EQ(Real(f, "state"), fs::fs_fleeing) << c.fish << " " << c.distance;
            // The threat is to the right, so flee_force 3 becomes -3. The decay depends on the
            // size of the threat: 0.95 up to 3 and 0.99 above, so a flight from a bigger fish
            // lasts longer.
            EXPECT_NEAR(Real(f, "hspeed"), -3, kNear);
            EXPECT_EQ(Real(f, "speed_decay"), c.size <= 3 ? 0.95 : 0.99);
        }
        else
        {
            // A row that begins in the fleeing state keeps it at 110 or 210 pixels. There the
            // missing kick, a speed of 0, is what shows that the check did not fire.
            EXPECT_EQ(Real(f, "state"), c.state) << c.fish << " " << c.distance;
            EXPECT_EQ(Real(f, "speed"), 0);
        }
        Builtin("instance_destroy", f);
        Builtin("instance_destroy", threat);
    }
}

// The threat is 50 pixels off, well within the 100 at which a medium fish takes flight, so only
// the fearless draw can hold this one back. One check in six gives about 100 flights in 600 steps,
// and the bounds leave room for the scatter.
TEST_F(BehaviourTest, AFearlessMediumFishChecksOnASixthOfItsStepsWhileVisible)
{
    Seed(11);
    CInstance* threat = Fish("FishLarge", 2050, 2500);
    Set(threat, "display_size", 3);
    CInstance* f = Fish("FishMedium", 2000, 2500);
    Set(f, "fearless", true);
    int fled = 0;
    for (int n = 0; n < 600; ++n)
    {
        // Back on its path before each check, so that each step is a separate draw and the longer
        // reach of a fish already fleeing does not come in.
        Set(f, "state", fs::fs_onpath);
        Call(pwl_Script_fish_fleelarge, f);
        fled += Real(f, "state") == fs::fs_fleeing;
    }
    EXPECT_GT(fled, 60);
    EXPECT_LT(fled, 135);
    // A fearless fish that is not visible does not check at all, so not one of the 200 steps may
    // start a flight.
    Set(f, "isVisible", false);
    for (int n = 0; n < 200; ++n)
    {
        Set(f, "state", fs::fs_onpath);
        Call(pwl_Script_fish_fleelarge, f);
        EXPECT_EQ(Real(f, "state"), fs::fs_onpath);
    }
}

// fish_started_fleeing is called directly here, with nearest_big filled in by hand as the threat
// checks would leave it.
TEST_F(BehaviourTest, StartingAFlightRefusesSomeFishAndKicksTheRest)
{
    CInstance* threat = Fish("FishLarge", 2100, 2500);
    Set(threat, "display_size", 3);
    // The first row is refused for its object, the others for their state. Neither path_endaction
    // nor the speed may change, so the refusal has to come before the script touches the fish.
    const struct
    {
        const char* object;
        double state;
    } refused[] = {{"Sibilfin", fs::fs_onpath},
                   {"FishMedium", fs::fs_bombed},
                   {"FishMedium", fs::fs_dead},
                   {"FishMedium", fs::fs_deadfloat}};
    for (const auto& r : refused)
    {
        CInstance* f = Fish(r.object, 2000, 2500, r.state);
        Set(f, "nearest_big", Id(threat));
        Set(f, "path_endaction", 1);
        Call(pwl_Script_fish_started_fleeing, f);
        EXPECT_EQ(Real(f, "state"), r.state) << r.object;
        EXPECT_EQ(Real(f, "path_endaction"), 1);
        EXPECT_EQ(Real(f, "speed"), 0);
    }
    // A kick against the motion that leaves the fish slower than 1 is raised to 1.
    CInstance* slow = Fish("FishMedium", 2000, 2500);
    // Moving at 2.5 to the right, the fish is kicked 3 to the left, which leaves 0.5 to the left.
    // The direction of that remainder is kept and its length raised to 1.
    Motion(slow, 2.5, 0);
    Set(slow, "nearest_big", Id(threat));
    Call(pwl_Script_fish_started_fleeing, slow);
    EXPECT_EQ(Real(slow, "state"), fs::fs_fleeing);
    EXPECT_NEAR(Real(slow, "speed"), 1, kNear);
    EXPECT_NEAR(Real(slow, "direction"), 180, kNear);
    // Without a threat (or with one that is gone): fleeing, no kick, the decay unchanged.
    CInstance* gone = Fish("FishLarge", 2300, 2500);
    // Read while the instance still exists; afterwards the id refers to nothing, which is the case
    // wanted below.
    const int32_t goneId = Id(gone);
    Builtin("instance_destroy", gone);
    // The living threat made at the top is only 100 pixels away and is still not used: the script
    // goes by nearest_big alone. An id that no longer leads to a fish is cleared to -1.
    for (double big : {-1.0, double(goneId)})
    {
        CInstance* f = Fish("FishMedium", 2000, 2500);
        Set(f, "nearest_big", big);
        Call(pwl_Script_fish_started_fleeing, f);
        EXPECT_EQ(Real(f, "state"), fs::fs_fleeing);
        EXPECT_EQ(Real(f, "nearest_big"), -1);
        EXPECT_EQ(Real(f, "speed"), 0);
        EXPECT_EQ(Real(f, "speed_decay"), 0.9);
    }
}

TEST_F(BehaviourTest, TheFleeingStepDecaysKeepsTheFishInTheWaterAndAvoidsTheCat)
{
    // A start speed of 1 stays in flight and 0.9 goes over to returning. Above y 1294 and below
    // the room's floor the fish gets a push of 1 back into the water, applied before the decay of
    // 0.9, hence 0.9 and -0.9. The last three rows show where wall avoidance begins: beyond x
    // 16000 or beyond y 4000, not on either value.
    const struct
    {
        double x, y, h, v, state; // after
        double expectH, expectV;
        bool walls; // wall avoidance ran (the safe memory follows the fish)
    } cases[] = {
        {500, 2000, 1, 0, fs::fs_fleeing, 0.9, 0, false},
        {500, 2000, 0.9, 0, fs::fs_returning, 0.81, 0, false},
        {500, 1294, 2, 0, fs::fs_fleeing, 1.8, 0, false},
        {500, 1293, 2, 0, fs::fs_fleeing, 1.8, 0.9, false},
        {500, 3001, 2, 0, fs::fs_fleeing, 1.98, -0.9, false},
        {16000, 4000, 2, 0, fs::fs_fleeing, 1.98, -0.9, false}, // the fixture's room is 3000 deep
        {16000.5, 4000, 2, 0, fs::fs_fleeing, 1.98, -0.9, true},
        {16000, 4000.5, 2, 0, fs::fs_fleeing, 1.98, -0.9, true},
    };
    for (const auto& c : cases)
    {
        CInstance* f = Fish("FishMedium", c.x, c.y, fs::fs_fleeing);
        // A value that no row uses as its x. Wall avoidance writes the place of a fish in open
        // water into safe_x, so a match with c.x afterwards means that it ran.
        Set(f, "safe_x", -1);
        Motion(f, c.h, c.v);
        Call(pwl_Script_fish_standard_step13, f);
        EXPECT_EQ(Real(f, "state"), c.state) << c.x << " " << c.y << " " << c.h;
        EXPECT_NEAR(Real(f, "hspeed"), c.expectH, kNear) << c.x << " " << c.y << " " << c.h;
        EXPECT_NEAR(Real(f, "vspeed"), c.expectV, kNear) << c.x << " " << c.y << " " << c.h;
        EXPECT_EQ(Real(f, "safe_x") == c.x, c.walls) << c.x << " " << c.y;
        Builtin("instance_destroy", f);
    }
    // The swimming cat: within sqrt(1000) it pushes 5 straight away, on the fish towards larger x.
    CInstance* cat = Make(Obj("CatSwim"), 500, 2000);
    // The limit is about 31.6 pixels, so 30 is pushed and 32 is not. The full 5 is expected
    // although the fish's decay is 0.9, so this push comes after the decay. The cat is made only
    // now because the first rows above use the same spot and would have been pushed too.
    const struct
    {
        double dx, dy, h, v;
    } cat_cases[] = {{30, 0, -5, 0}, {0, -30, 0, 5}, {32, 0, 0, 0}, {0, 0, 5, 0}};
    for (const auto& c : cat_cases)
    {
        Set(cat, "x", 500 + c.dx);
        Set(cat, "y", 2000 + c.dy);
        CInstance* f = Fish("FishMedium", 500, 2000, fs::fs_fleeing);
        Motion(f, 0, 0);
        Call(pwl_Script_fish_standard_step13, f);
        EXPECT_NEAR(Real(f, "hspeed"), c.h, kNear) << c.dx << " " << c.dy;
        EXPECT_NEAR(Real(f, "vspeed"), c.v, kNear) << c.dx << " " << c.dy;
        Builtin("instance_destroy", f);
    }
}

// ---- Wall avoidance ----

// A wall at (1000, 1000): solid over x 1000 to 1049, y 1000 to 1099 (the right half of its box is open water).
TEST_F(BehaviourTest, AProbeIntoTheWallSlowsTheFishAndScrapesAlongTheFirstClearDirection)
{
    Make(Obj("Wall"), 1000, 1000);
    // A fish heading 0 tries -90 first with the plain scripts and +90 first with the second pair.
    // The duration counts the step that sets it: 10 shows as 9 and 30 as 29. The last row asks for
    // a duration of 0, so the direction is found but nothing is pushed.
    const struct
    {
        CompiledScriptFunction script;
        std::initializer_list<pwl::Value> args;
        double checkdir, scrape, push;
    } members[] = {
        {pwl_Script_fish_avoid_wall, {100}, -90, 9, 1},
        {pwl_Script_fish_avoid_wall2, {100}, 90, 9, 1},
        {pwl_Script_fish_avoid_wall_scale, {100, 0.1, 30}, -90, 29, 0.1},
        {pwl_Script_fish_avoid_wall2_scale, {100, 0.1, 30}, 90, 29, 0.1},
        {pwl_Script_fish_avoid_wall_scale, {100, 0.1, 0}, -90, 0, 0},
    };
    for (const auto& m : members)
    {
        // Heading right at the wall from 60 pixels off; up and down are clear at 100.
        CInstance* f = Fish("FishMedium", 940, 1050);
        // The probe reaches 940 + 100 = 1040, inside the solid columns 1000 to 1049. At x 940 the
        // way up and the way down are both clear.
        Heading(f, 0, 5);
        Call(m.script, f, m.args);
        EXPECT_EQ(Real(f, "checkdir"), m.checkdir);
        EXPECT_EQ(Real(f, "scrape"), m.scrape);
        // The hit itself slows the fish from 5 to 4; the scrape then adds only the vertical part.
        // The minus sign in the next check is there because y grows downwards: a direction of -90
        // gives a positive vspeed.
        EXPECT_NEAR(Real(f, "hspeed"), 4, kNear);
        EXPECT_NEAR(Real(f, "vspeed"), -m.push * std::sin(m.checkdir * M_PI / 180), kNear);
        // The probe hit but the fish itself stands in open water. It is therefore not marked as
        // collided, and its place is still stored as the safe one.
        EXPECT_FALSE(Get(f, "collided"));
        EXPECT_EQ(Real(f, "safe_x"), 940);
        Builtin("instance_destroy", f);
    }
    // Open water: nothing but the pending push and the safe memory. A point in the wall's box but off its mask is
    // open water.
    CInstance* f = Fish("FishMedium", 1075, 1050);
    // The fish moves up at 2 with three steps of an earlier scrape left, directed to the right.
    // One of them is used up and adds 1 to hspeed, and the probe of 10 pixels stays off the mask.
    Heading(f, 90, 2);
    Set(f, "scrape", 3);
    Set(f, "checkdir", 0);
    Call(pwl_Script_fish_avoid_wall, f, {10});
    EXPECT_EQ(Real(f, "scrape"), 2);
    EXPECT_NEAR(Real(f, "hspeed"), 1, kNear);
    EXPECT_NEAR(Real(f, "vspeed"), -2, kNear);
    EXPECT_EQ(Real(f, "safe_x"), 1075);
    EXPECT_NEAR(Real(f, "safe_dir"), 90, kNear); // the heading before the push
}

// Deep inside a wall every fan direction is blocked: checkdir = direction - 90 + 342 x s, which shows the sense rule.
TEST_F(BehaviourTest, TheFanSenseFollowsCrayfinAndMizifinAcrossX15600)
{
    for (int k = 0; k < 6; ++k)
        Make(Obj("CaveRock"), 15300 + 100 * k, 1000); // not a wall: the wall test ignores it
    // With a sense of 1 the last direction tried is 30 - 90 + 342 = 282, with -1 it is -402. The
    // pairs at 15599 and 15600 show that 15600 already belongs to the right-hand side and that the
    // two species turn opposite ways there.
    const struct
    {
        const char* object;
        double x;
        double sense;
    } cases[] = {{"Crayfin", 15600, -1},
                 {"Crayfin", 15599, 1},
                 {"Mizifin", 15600, 1},
                 {"Mizifin", 15599, -1},
                 {"FishMedium", 15599, 1}};
    for (const auto& c : cases)
    {
        // The solid half is 50 wide, so starting 25 to the left puts the fish in its middle.
        // Stretched 12 times, the wall runs from y 500 to 1699 around the fish at 1000, while the
        // safe place at y 300 lies above it in open water.
        CInstance* w = Make(Obj("Wall"), c.x - 25, 500);
        Set(w, "image_yscale", 12);
        Set(w, "image_xscale", 1);
        CInstance* f = Fish(c.object, c.x, 1000);
        Set(f, "safe_x", c.x);
        Set(f, "safe_y", 300);
        Heading(f, 30, 5);
        // A reach of 0 makes each direction of the fan probe the fish's own point, so all of them
        // are blocked wherever the wall ends.
        Call(pwl_Script_fish_avoid_wall, f, {0});
        EXPECT_EQ(Real(f, "checkdir"), 30 - 90 + 342 * c.sense) << c.object << " " << c.x;
        EXPECT_EQ(Real(f, "scrape"), 0);
        // The loop ran to its end. Twenty directions 18 degrees apart put the last one 19 x 18 =
        // 342 degrees from the first, which is the 342 expected above.
        EXPECT_EQ(Real(f, "i"), 20);
        // Put back on the safe place, turned about from the safe heading, no push.
        EXPECT_TRUE(Get(f, "collided"));
        EXPECT_EQ(Real(f, "y"), 300);
        // Fish() stores a safe heading of -90; turned about by 180 that is 90.
        EXPECT_NEAR(Real(f, "direction"), 90, kNear);
        Builtin("instance_destroy", f);
        Builtin("instance_destroy", w);
    }
}

// Covers both ways out of a wall. If the safe place is clear, the fish returns to it each time; if
// that place is itself inside the wall, a second collision running moves the fish by a random
// step.
TEST_F(BehaviourTest, AFishInsideIsPutBackThenShakenLooseAndTheStunCountsDown)
{
    CInstance* wall = Make(Obj("Wall"), 1000, 1000);
    // Inside twice running, the safe place clear: back on the safe place both times and no further.
    CInstance* f = Fish("FishMedium", 1020, 1050);
    Set(f, "safe_x", 900);
    Set(f, "safe_y", 900);
    Set(f, "safe_dir", 10);
    Heading(f, 0, 0);
    Call(pwl_Script_fish_avoid_wall_stun, f, {10, 60});
    EXPECT_EQ(Real(f, "x"), 900);
    EXPECT_EQ(Real(f, "y"), 900);
    // The stored heading of 10 plus 180: the fish leaves facing away from where it was going.
    EXPECT_NEAR(Real(f, "direction"), 190, kNear);
    EXPECT_EQ(Real(f, "stunned"), 60);
    // Put into the wall again by hand, so that the second call finds a fish which had also
    // collided in the call before.
    Set(f, "x", 1020);
    Set(f, "y", 1050);
    Call(pwl_Script_fish_avoid_wall_stun, f, {10, 60});
    EXPECT_EQ(Real(f, "x"), 900);
    EXPECT_EQ(Real(f, "y"), 900);
    EXPECT_TRUE(Get(f, "collided_previous"));
    // The second collision set the stun to 60 again. In open water each call takes one off, from
    // 59 down to 0, and one further call must not take it below 0.
    for (int n = 59; n >= 0; --n)
    {
        Call(pwl_Script_fish_avoid_wall_stun, f, {10, 60});
        EXPECT_EQ(Real(f, "stunned"), n);
    }
    Call(pwl_Script_fish_avoid_wall_stun, f, {10, 60});
    EXPECT_EQ(Real(f, "stunned"), 0);

    // A safe place that has become rock: the second call shakes the fish loose, right and down by at most 18.
    Seed(5);
    // Counts the fish that got out. Each round needs a new fish, since the shake depends on the
    // collision of the call before.
    int loose = 0;
    for (int n = 0; n < 40; ++n)
    {
        CInstance* s = Fish("FishMedium", 1040, 1050);
        Set(s, "safe_x", 1040);
        Set(s, "safe_y", 1050);
        Heading(s, 0, 0);
        Call(pwl_Script_fish_avoid_wall, s, {0});
        EXPECT_EQ(Real(s, "x"), 1040);
        Call(pwl_Script_fish_avoid_wall, s, {0});
        // The first call put the fish back on its safe place, which is the same point inside the
        // wall, so the offset measured here comes from the second call alone.
        const double dx = Real(s, "x") - 1040, dy = Real(s, "y") - 1050;
        EXPECT_GE(dx, 0);
        EXPECT_LT(dx, 18);
        EXPECT_GE(dy, 0);
        EXPECT_LT(dy, 18);
        const bool out =
            Builtin("collision_point", s, {Real(s, "x"), Real(s, "y"), Obj("Wall"), true, false}).real() < 0;
        // The wall is solid up to x 1049 and 18 pixels down is still beside it, so from 1040 only
        // a step of 10 or more to the right leads out. A shake that would end in the wall is not
        // taken and leaves dx at 0; fish and wall must never overlap after a move.
        EXPECT_EQ(out, dx > 0) << dx << " " << dy;
        loose += out;
        Builtin("instance_destroy", s);
    }
    // Without this the loop would also pass if no fish was ever moved.
    EXPECT_GT(loose, 0);
    (void)wall;
}

// ---- Target choice ----

TEST_F(BehaviourTest, ChoosersAndTheCoordinateUpdate)
{
    // The searcher for all the choosers. Its home differs from its place, so that the coordinate
    // update further down can tell the two apart.
    CInstance* me = Fish("Crayfin", 100, 1500);
    Set(me, "start_x", 40);
    Set(me, "start_y", 1400);
    const int32_t medium = Obj("FishMedium"), huge = Obj("FishHuge");
    // There is no FishHuge in the room yet, and the answer to that is noone. A chooser that finds
    // a fish but refuses it answers -1 instead, as the next checks show; the two values must not
    // be confused.
    for (CompiledScriptFunction chooser :
         {pwl_Script_random_fish, pwl_Script_fish_target_random_fish, pwl_Script_fish_target_random_living_fish,
          pwl_Script_fish_target_furthest_fish, pwl_Script_fish_target_nearest_fish_optimized})
        EXPECT_EQ(Call(chooser, me, {huge}).real(), pwl::noone);

    // The only candidate is on the hook: random_fish returns it whatever its state, while the
    // other two refuse it.
    CInstance* hooked = Fish("FishHuge", 300, 1500, fs::fs_hooked);
    for (int n = 0; n < 5; ++n)
    {
        EXPECT_EQ(Call(pwl_Script_fish_target_random_fish, me, {huge}).real(), -1);
        EXPECT_EQ(Call(pwl_Script_fish_target_random_living_fish, me, {huge}).real(), -1);
        EXPECT_EQ(Call(pwl_Script_random_fish, me, {huge}).real(), Id(hooked));
    }
    // A disabled fish separates the two choosers that look at the state: the random one accepts
    // it, the living one does not.
    Set(hooked, "state", fs::fs_disabled);
    EXPECT_EQ(Call(pwl_Script_fish_target_random_fish, me, {huge}).real(), Id(hooked));
    EXPECT_EQ(Call(pwl_Script_fish_target_random_living_fish, me, {huge}).real(), -1);
    {
        DebugOutput out;
        EXPECT_EQ(Call(pwl_Script_fish_target_random_fish_with_percent, me, {huge, 0.5}).real(), Id(hooked));
        // The engine's own string function formats the number for the expected message, because
        // its form for 0.5 need not match what C++ would print.
        const std::string half = Builtin("string", me, {0.5}).text();
        EXPECT_NE(out.text.find("Function fish_target_random_fish_with_percent(" + std::to_string(huge) + "," + half +
                                ") was called, but most of the function is disabled."),
                  std::string::npos)
            << out.text;
        EXPECT_EQ(Call(pwl_Script_fish_target_nearest_fish, me, {medium}).real(), -1);
        EXPECT_EQ(Call(pwl_Script_fish_target_nearest_fish_late, me, {medium}).real(), -1);
        EXPECT_NE(
            out.text.find("Calling deprecated function: fish_target_nearest_fish(" + std::to_string(medium) + ")"),
            std::string::npos);
        EXPECT_NE(out.text.find("Calling deprecated function: fish_target_nearest_fish_late("), std::string::npos);
    }
    // The living choice finds the one free fish among busy ones.
    Seed(2);
    // The three lunging fish, the disabled one and the free one below make five candidates. A
    // single blind pick would hit the free one about 10 times in 50, so the more than 35 asked for
    // below need repeated tries.
    for (int n = 0; n < 3; ++n)
        Fish("FishHuge", 400 + n, 1500, fs::fs_lunging);
    CInstance* free = Fish("FishHuge", 500, 1500);
    int found = 0;
    for (int n = 0; n < 50; ++n)
        found += Call(pwl_Script_fish_target_random_living_fish, me, {huge}).real() == Id(free);
    EXPECT_GT(found, 35);

    // The coordinate update, for a fish at (100, 1200) whose home is (40, 1100). No steering point lies above y 1294
    // (in the air).
    Set(me, "y", 1200);
    // Place and home are now both above y 1294, so each fallback shows the limit at work.
    Set(me, "start_y", 1100);
    CInstance* prey = Fish("FishHuge", 700, 1000);
    CInstance* deep = Fish("FishHuge", 700, 1800);
    CInstance* gone = Fish("FishHuge", 0, 0);
    const int32_t goneId = Id(gone);
    Builtin("instance_destroy", gone);
    // A living target gives its own place, with y 1000 lowered to 1294. A bombed or vanished one
    // is dropped and the fish steers home to x 40. A dead or caught one stays the target, but the
    // fish steers at its own x of 100. The last row lies below 1294, so its y is taken unchanged.
    const struct
    {
        double target, preyState, tx, ty, after;
    } cases[] = {
        {double(Id(prey)), fs::fs_onpath, 700, 1294, double(Id(prey))},
        {double(Id(prey)), fs::fs_bombed, 40, 1294, -1},
        {double(Id(prey)), fs::fs_dead, 100, 1294, double(Id(prey))},
        {double(Id(prey)), fs::fs_caught, 100, 1294, double(Id(prey))},
        {double(goneId), fs::fs_onpath, 40, 1294, -1},
        {pwl::noone, fs::fs_onpath, 40, 1294, -1},
        {-1, fs::fs_onpath, 40, 1294, -1},
        {double(Id(deep)), fs::fs_onpath, 700, 1800, double(Id(deep))},
    };
    for (const auto& c : cases)
    {
        Set(prey, "state", c.preyState);
        Set(me, "target", c.target);
        Call(pwl_Script_fish_update_target_coords, me);
        EXPECT_EQ(Real(me, "target"), c.after) << c.target << " " << c.preyState;
        EXPECT_EQ(Real(me, "target_x"), c.tx) << c.target << " " << c.preyState;
        EXPECT_EQ(Real(me, "target_y"), c.ty) << c.target << " " << c.preyState;
    }
    // A home below the limit is used exactly as it is.
    Set(me, "start_y", 1500);
    Set(me, "target", -1);
    Call(pwl_Script_fish_update_target_coords, me);
    EXPECT_EQ(Real(me, "target_y"), 1500);

    // The period is stored as given, and the countdown starts at a random point within it, so fish
    // made together do not all choose at once.
    Seed(4);
    Call(pwl_Script_fish_init_target_time, me, {90});
    EXPECT_EQ(Real(me, "target"), -1);
    EXPECT_EQ(Real(me, "TARGET_TIMER"), 90);
    EXPECT_GE(Real(me, "target_timer"), 0);
    EXPECT_LT(Real(me, "target_timer"), 90);
}

// The number passed to the swarm script is a threshold and not a chance of success: 0 recruits
// everyone, 1 nobody, and 0.75 about a quarter.
TEST_F(BehaviourTest, SwarmRecruitsFellowsByChanceAndDeloopBreaksChasingPairs)
{
    CInstance* leader = Fish("Crayfin", 1000, 2000);
    std::vector<CInstance*> fellows;
    for (int n = 0; n < 40; ++n)
    {
        // Every second fellow is hooked. With a threshold of 0 all 40 are still expected, so a
        // fellow's state plays no part in the recruiting.
        fellows.push_back(Fish("Crayfin", 1100 + n, 2100, n % 2 ? fs::fs_hooked : fs::fs_onpath));
        Set(fellows.back(), "target", -1);
    }
    CInstance* prey = Fish("FishHuge", 1300, 2000);
    const int32_t huge = Obj("FishHuge");
    // Counts the fellows sent after the leader and clears their targets in the same pass, so that
    // each check starts from none.
    auto Recruited = [&]
    {
        int n = 0;
        for (CInstance* f : fellows)
        {
            n += Real(f, "target") == Id(leader);
            Set(f, "target", -1);
        }
        return n;
    };
    Seed(9);
    EXPECT_EQ(Call(pwl_Script_fish_swarm_at_fish_with_percent, leader, {huge, 1}).real(), Id(prey));
    EXPECT_EQ(Recruited(), 0);
    EXPECT_EQ(Call(pwl_Script_fish_swarm_at_fish_with_percent, leader, {huge, 0}).real(), Id(prey));
    EXPECT_EQ(Recruited(), 40);
    EXPECT_EQ(Call(pwl_Script_fish_swarm_at_fish_with_percent, leader, {huge, 0.75}).real(), Id(prey));
    const int some = Recruited();
    // A quarter of 40 is 10; the bounds allow for the scatter of the draws.
    EXPECT_GT(some, 3);
    EXPECT_LT(some, 20);
    // With the only prey taken the leader finds nothing, and then no fellow may be called, even at
    // a threshold of 0.
    Set(prey, "state", fs::fs_hooked);
    EXPECT_EQ(Call(pwl_Script_fish_swarm_at_fish_with_percent, leader, {huge, 0}).real(), -1);
    EXPECT_EQ(Recruited(), 0);

    // Deloop: only a target whose object descends from FishLargeLate, and only when it chases the caller.
    CInstance* me = Fish("Mizifin", 500, 2000);
    // The third row is FishLargeLate itself and is kept: only objects below it in the family
    // count.
    const struct
    {
        const char* object;
        bool chasesMe;
        bool dropped;
    } cases[] = {
        {"Mizifin", true, true}, {"Mizifin", false, false}, {"FishLargeLate", true, false}, {"FishLarge", true, false}};
    for (const auto& c : cases)
    {
        CInstance* other = Fish(c.object, 600, 2000);
        Set(other, "target", c.chasesMe ? Id(me) : Id(prey));
        Set(me, "target", Id(other));
        Call(pwl_Script_fish_deloop, me);
        EXPECT_EQ(Real(me, "target"), c.dropped ? -1 : Id(other)) << c.object << " " << c.chasesMe;
        // Only the caller lets go. The other fish keeps its target, so one of the two goes on
        // chasing.
        EXPECT_EQ(Real(other, "target"), c.chasesMe ? Id(me) : Id(prey));
        Builtin("instance_destroy", other);
    }
}

// ---- The optimized searches against a brute-force oracle ----

struct Candidate
{
    // The place is stored beside the instance, so that the test can both rank the fish and check
    // afterwards that the search moved none of them for good.
    CInstance* fish;
    double x, y;
    bool busy;
};

// What each search answers, worked out from the fish as they stand: candidates in order of the engine's query (by
// distance, nearest or furthest first), each busy one set aside while the variant's limits allow.
double Oracle(int variant, const std::vector<Candidate>& all, CInstance* searcher, bool searcherInObject,
              bool searcherBusy, double sx, double sy, int limit)
{
    // Variant 0 is the nearest search, 1 the late nearest one and 2 the furthest. The searcher is
    // not in this list; its own part is settled after the loop.
    std::vector<Candidate> order = all;
    auto d2 = [&](const Candidate& c) { return (c.x - sx) * (c.x - sx) + (c.y - sy) * (c.y - sy); };
    std::sort(order.begin(), order.end(),
              [&](const Candidate& a, const Candidate& b) { return variant == 2 ? d2(a) > d2(b) : d2(a) < d2(b); });
    int count = 0;
    for (const Candidate& c : order)
    {
        // A free fish wins before any limit is looked at. With ten busy fish already set aside, an
        // eleventh that is free is still the answer, while an eleventh that is busy ends the
        // search with -1.
        if (!c.busy) return Id(c.fish);
        if (count >= limit) return -1;
        // The 5000 pixels apply to busy fish only: a free one farther away has been returned
        // already.
        if (variant == 0 && std::sqrt(d2(c)) > 5000) return -1;
        if (variant == 1)
        {
            // The late search goes past a busy fish only if that one chases something other than
            // the searcher. An id of a fish that is gone also counts as chasing something.
            const double chased = Get(c.fish, "target").real();
            if (chased == -1 || chased == Id(searcher)) return -1;
        }
        ++count;
    }
    // Everything else set aside: the query comes back to the searcher (when it is one of them) or to a fish set
    // aside, which is busy.
    if (order.empty() && !searcherInObject) return pwl::noone;
    // The limit was used up exactly by the last candidate, so there is no further query and the
    // searcher itself cannot be the answer.
    if (count >= limit && !order.empty()) return -1;
    // A free searcher of the wanted object is what the engine's query finds once the others are
    // out of the way, so it gets its own id.
    if (searcherInObject && !searcherBusy) return Id(searcher);
    return -1;
}

TEST_F(BehaviourTest, OptimizedSearchesMatchTheOracleAndPutEveryFishBack)
{
    // A generator of the test's own with a fixed seed: the rounds repeat exactly and do not depend
    // on what the scripts draw.
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> coordinate(100, 6000), unit(0, 1);
    const int32_t medium = Obj("FishMedium");
    const CompiledScriptFunction searches[] = {pwl_Script_fish_target_nearest_fish_optimized,
                                               pwl_Script_fish_target_nearest_fish_late_optimized,
                                               pwl_Script_fish_target_furthest_fish_optimized};
    DebugOutput quiet;
    int answers[3] = {};
    for (int round = 0; round < 60; ++round)
    {
        // Sixty rounds give each of the three searches twenty.
        const int variant = round % 3;
        // From 1 to 25 fish with a changing share of busy ones, so that some rounds stay below the
        // limit of ten set aside and others can pass it.
        const int n = 1 + int(unit(rng) * 25);
        const double busyShare = unit(rng);
        std::vector<Candidate> all;
        for (int k = 0; k < n; ++k)
        {
            const double cx = coordinate(rng), cy = coordinate(rng);
            const bool busy = unit(rng) < busyShare;
            CInstance* fish = Fish("FishMedium", cx, cy, busy ? fs::fs_lunging : fs::fs_onpath);
            Set(fish, "sprite_index", m_block);
            all.push_back({fish, Real(fish, "x"), Real(fish, "y"), busy}); // as the instance holds them
        }
        // The furthest search is tried only with a searcher of another object, so the oracle's
        // last answer concerns the two nearest searches.
        const bool inObject = variant != 2 && unit(rng) < 0.5;
        const double placeX = coordinate(rng), placeY = coordinate(rng);
        CInstance* searcher = Fish(inObject ? "FishMedium" : "FishLarge", placeX, placeY);
        const bool searcherBusy = unit(rng) < 0.5;
        Set(searcher, "state", searcherBusy ? fs::fs_returning : fs::fs_onpath);
        // Late search: busy fish chase nobody, the searcher, a gone fish or another fish.
        for (Candidate& c : all)
        {
            const double roll = unit(rng);
            // Ten per cent each for nobody, the searcher and an id that no fish has; the rest
            // chase the first fish. These are the cases the late search tells apart.
            Set(c.fish, "target",
                roll < 0.1   ? -1.0
                : roll < 0.2 ? double(Id(searcher))
                : roll < 0.3 ? 99999999.0
                             : double(Id(all[0].fish)));
        }
        const double sx = Real(searcher, "x"), sy = Real(searcher, "y");
        // Worked out before the call, from the fish as the search will find them.
        const double expected = Oracle(variant, all, searcher, inObject, searcherBusy, sx, sy, 10);
        const double got = Call(searches[variant], searcher, {medium}).real();
        EXPECT_EQ(got, expected) << "round " << round << " variant " << variant << " n " << n;
        // Counts real finds. The check after the loop asks for more than 3 of 20 for each search,
        // so that agreeing on -1 all the time cannot pass.
        answers[variant] += got > 0;
        for (const Candidate& c : all)
        {
            EXPECT_EQ(Real(c.fish, "x"), c.x) << "round " << round;
            EXPECT_EQ(Real(c.fish, "y"), c.y) << "round " << round;
        }
        // The searcher itself must also end where it began, to the exact value.
        EXPECT_EQ(Real(searcher, "x"), sx);
        EXPECT_EQ(Real(searcher, "y"), sy);
        // The index took the moves back: the engine's own query from a fish's place finds that fish.
        for (const Candidate& c : all)
            EXPECT_GE(Builtin("instance_position", searcher, {c.x, c.y, medium}).real(), 0) << "round " << round;
        for (const Candidate& c : all)
            Builtin("instance_destroy", c.fish);
        Builtin("instance_destroy", searcher);
    }
    for (int v = 0; v < 3; ++v)
        EXPECT_GT(answers[v], 3) << v;
}

// Past the busy fish set aside, two free fish at one distance: the nearest searches take the one made first, as the
// engine's query does, on either side of the searcher.
TEST_F(BehaviourTest, TheNearestSearchesPastBusyFishTakeTheFirstMadeOfATie)
{
    // The three busy fish stand at 20, 40 and 60 pixels, all nearer than the free pair at 100, so
    // the tie is met only after they have been set aside.
    const int32_t medium = Obj("FishMedium");
    // The sides are swapped in the second round, so a search that simply prefers left or right
    // fails in one of them.
    for (const double side : {1.0, -1.0})
        for (const CompiledScriptFunction search :
             {pwl_Script_fish_target_nearest_fish_optimized, pwl_Script_fish_target_nearest_fish_late_optimized})
        {
            CInstance* searcher = Fish("FishLarge", 1000, 2000);
            std::vector<CInstance*> made;
            for (int k = 0; k < 3; ++k)
            {
                made.push_back(Fish("FishMedium", 1000 + 20 * (k + 1), 2000, fs::fs_lunging));
                // All of them chase the first busy fish. With -1 or the searcher as target the
                // late search would stop at the first one and never reach the tie.
                Set(made.back(), "target", Id(made[0]));
            }
            CInstance* first = Fish("FishMedium", 1000 + side * 100, 2000);
            CInstance* second = Fish("FishMedium", 1000 - side * 100, 2000);
            made.push_back(first);
            made.push_back(second);
            DebugOutput quiet;
            EXPECT_EQ(Call(search, searcher, {medium}).real(), Id(first)) << side;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(Real(made[size_t(k)], "x"), 1000 + 20 * (k + 1));
            for (CInstance* f : made)
                Builtin("instance_destroy", f);
            Builtin("instance_destroy", searcher);
        }
}

TEST_F(BehaviourTest, TheLateSearchLogsEachFishSetAsideAndPutBack)
{
    CInstance* searcher = Fish("Mizifin", 1000, 2000);
    CInstance* busy = Fish("Mizifin", 1100, 2000, fs::fs_hooked);
    // It is not of the object searched for and only gives the busy fish something to chase,
    // without which the late search would give up.
    CInstance* other = Fish("FishLarge", 5000, 5000);
    Set(busy, "target", Id(other));
    CInstance* free = Fish("Mizifin", 1300, 2000);
    DebugOutput out;
    EXPECT_EQ(Call(pwl_Script_fish_target_nearest_fish_late_optimized, searcher, {Obj("Mizifin")}).real(), Id(free));
    const std::string id = std::string(Builtin("string", searcher, {Get(busy, "id")}).text());
    // Position 0: the message about setting the fish aside must be the very first output, ahead of
    // the one about restoring it.
    EXPECT_EQ(out.text.find("Deactivating fish: " + id), 0u) << out.text;
    EXPECT_NE(out.text.find("Restoring fish: " + id), std::string::npos) << out.text;
    EXPECT_NE(out.text.find(id + " at (1100, 2000)"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find(id + " to (1100, 2000)"), std::string::npos) << out.text;
    // The place the fish was put back to is kept on the fish itself, under cached_x.
    EXPECT_EQ(Real(busy, "cached_x"), 1100);
}

// A search unwound by a run-time error (here the engine's query refusing its object argument) still puts the searcher
// back.
TEST_F(BehaviourTest, ASearchUnwoundByAnErrorStillPutsTheSearcherBack)
{
    CInstance* searcher = Fish("FishLarge", 1000, 2000);
    // Called directly: Call would catch the error and fail the test.
    pwl::Value argument("no object"), result;
    // The script's raw entry takes an array of pointers to its arguments; argument and result own
    // the values and have to outlive the call.
    RValue* arguments[] = {&argument.raw()};
    EXPECT_ANY_THROW(pwl_Script_fish_target_nearest_fish_optimized(searcher, searcher, &result.raw(), 1, arguments));
    EXPECT_EQ(Real(searcher, "x"), 1000);
    EXPECT_EQ(Real(searcher, "y"), 2000);
}

// ---- A school on the move ----

// Twenty fish steer at a point behind a wall, with one large fish in their way; each step they steer by the spring,
// keep clear of large fish and of each other, slide along the wall, and are held to 6 pixels a step (as the Fish End
// Step holds them to their top speed). After its wall avoidance no fish ever stands inside the wall, and the school
// parts around the large fish.
TEST_F(BehaviourTest, ASchoolPartsAroundALargeFishAndSlidesAlongTheWall)
{
    CInstance* wall = Make(Obj("Wall"), 1800, 1000); // solid over x 1800 to 1849, y 1000 to 1999
    // Ten times the height of 100, so the wall spans the school's course at y 1500 with 500 pixels
    // to spare on either side.
    Set(wall, "image_yscale", 10);
    CInstance* large = Fish("FishLarge", 1400, 1500);
    Set(large, "display_size", 3);
    // steps counts the runs of the handler below. It has to reach 20 x 240, or a count of 0 fish
    // inside the wall would prove nothing.
    int inside = 0, steps = 0;
    On("pwl_Object_TestA_Step_0",
       [&](pwl::Instance& self)
       {
           using namespace game::fish::behaviour;
           // The order counts: the spring and the pushes change the heading first, and wall
           // avoidance comes after them so that it probes along the final one. The cap on the
           // speed is last, because a push close to a neighbour can be very large.
           fish_elast_towards_target(0.01, 0.9);
           fish_avoid_fish(FishLarge.index(), 300, 1.5);
           // The fish's own object and not FishMedium, so this weaker push over 40 pixels works
           // among schoolmates only.
           fish_avoid_fish(self[object_index].get(), 40, 0.1);
           fish_avoid_wall(60);
           if (self[speed] > 6) self[speed] = 6;
           ++steps;
           inside += InWall(self[x], self[y]);
       });
    std::vector<CInstance*> school;
    for (int k = 0; k < 20; ++k)
    {
        // Four rows at y 1440, 1480, 1520 and 1560, two on each side of the line from the school
        // through the large fish to the target. Both halves have a short way round, which the
        // counts above and below check at the end.
        CInstance* f = Fish("TestA", 900 + (k % 5) * 30, 1440 + (k / 5) * 40);
        Set(f, "target_x", 2100);
        Set(f, "target_y", 1500);
        school.push_back(f);
    }
    double closest = 1e9;
    for (int frame = 0; frame < 240; ++frame)
    {
        // One frame at a time, so that the smallest distance to the large fish is taken over the
        // whole trip and not just at its end.
        Frames(1);
        for (CInstance* f : school)
            closest = std::min(closest, std::hypot(Real(f, "x") - 1400, Real(f, "y") - 1500));
    }
    EXPECT_EQ(steps, 20 * 240);
    EXPECT_EQ(inside, 0);
    EXPECT_GT(closest, 60);
    int above = 0, below = 0, past = 0;
    for (CInstance* f : school)
    {
        above += Real(f, "y") < 1500;
        below += Real(f, "y") > 1500;
        past += Real(f, "x") > 1500;
        EXPECT_LT(Real(f, "x"), 1860);
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    EXPECT_GT(past, 10); // the school went round the large fish to the wall
    // The handler refers to counters local to this test, so it has to be removed before they go
    // out of scope.
    ClearBehaviours();
}

// ---- Node paths ----

TEST_F(BehaviourTest, NodePathFlipsStrictlyInsideTheDistanceAndKeepsItsFloorBeforeFriction)
{
    // The nodes stand at x 1000 and x 0 on one level, so distances and pulls can be read off x
    // alone.
    CInstance* a = Make(Obj("NullNode"), 1000, 2000);
    CInstance* b = Make(Obj("NullNode"), 0, 2000);
    CInstance* f = Fish("FishMedium", 1008, 2000);
    Set(f, "nodes", Array({Id(a), Id(b)}, f));
    const struct
    {
        const char* name;
        double v;
    } fields[] = {{"nodecount", 2},
                  {"target", 0},
                  {"acceleration", 0.002},
                  {"min_speed", 0},
                  {"friction_coefficient", 0.9},
                  {"node_distance_before_flip", 8}};
    for (const auto& field : fields)
        Set(f, field.name, field.v);
    // At 1008 the fish is exactly 8 from the node, which is not yet inside the distance. The pull
    // is -8 x 0.002 = -0.016, and the friction leaves -0.0144.
    Motion(f, 0, 0);
    Call(pwl_Script_fish_nodepath, f);
    EXPECT_EQ(Real(f, "target"), 0);
    EXPECT_NEAR(Real(f, "hspeed"), -8 * 0.002 * 0.9, kNear);
    Set(f, "x", 1007);
    Motion(f, 0, 0);
    Call(pwl_Script_fish_nodepath, f);
    // At 7 pixels the index moves on at once, but target_x is still that of the node just reached;
    // the new node pulls from the next call.
    EXPECT_EQ(Real(f, "target"), 1);
    EXPECT_EQ(Real(f, "target_x"), 1000); // the node reached still pulls this frame
    EXPECT_NEAR(Real(f, "hspeed"), -7 * 0.002 * 0.9, kNear);
    // Three pixels from the last node the index wraps round to 0, so the two nodes form a loop.
    Set(f, "x", 3);
    Call(pwl_Script_fish_nodepath, f);
    EXPECT_EQ(Real(f, "target"), 0);
    // The floor before the friction.
    Set(f, "min_speed", 2);
    Set(f, "x", 500);
    // The node 500 pixels to the right adds 500 x 0.002 = 1 to the speed of 0.5. The result of 1.5
    // is below the floor, is raised to 2, and friction then leaves 1.8, less than min_speed.
    Heading(f, 0, 0.5);
    Call(pwl_Script_fish_nodepath, f);
    EXPECT_NEAR(Real(f, "speed"), 2 * 0.9, kNear);
    // No nodes: nothing at all.
    Set(f, "nodes", Array({-1}, f));
    // A list that starts with -1 means no nodes. Not even the friction applies, so the speed of 3
    // must survive.
    Heading(f, 45, 3);
    Call(pwl_Script_fish_nodepath, f);
    EXPECT_NEAR(Real(f, "speed"), 3, kNear);
}

// ---- Jaws ----

TEST_F(BehaviourTest, ChompyLetsGoOfItsJawFishAndForgetsOneThatIsGone)
{
    CInstance* chompy = Fish("FishMedium", 0, 2000);
    CInstance* held = Fish("FishMedium", 10, 2000);
    Set(held, "old_depth", -14);
    Set(held, "depth", -40);
    // The rows share one fish and build on each other: the first holds nothing and leaves its
    // depth at -40, the second gives it back the old_depth of -14, and the third destroys it. Its
    // id is read when the table is built, while it still exists.
    const struct
    {
        double jaw;
        bool destroyFirst;
        double depth;
    } cases[] = {{-1, false, -40}, {double(Id(held)), false, -14}, {double(Id(held)), true, -14}};
    for (const auto& c : cases)
    {
        if (c.destroyFirst) Builtin("instance_destroy", held);
        Set(chompy, "jaw_fish", c.jaw);
        Set(chompy, "worry_timer", 55);
        Call(pwl_Script_chompy_release_jawfish, chompy);
        EXPECT_EQ(Real(chompy, "worry_timer"), 0);
        EXPECT_EQ(Real(chompy, "jaw_fish"), -1);
        // A destroyed fish has no depth to read; that row only checks that the timer and the
        // holder's field are reset.
        if (!c.destroyFirst)
        {
            EXPECT_EQ(Real(held, "depth"), c.depth);
        }
    }
}

// ---- Path markers ----

TEST_F(BehaviourTest, PatherMarksTheEndAndResumesOnlyWhenStopped)
{
    CInstance* p = Make(Obj("Pather"), 100, 2000);
    // Event 3, 2 is the End Step. A marker at the very start of its path is expected to be moved
    // on to 0.01.
    Builtin("event_perform", p, {3, 2});
    EXPECT_NEAR(Real(p, "path_position"), 0.01, kNear);
    EXPECT_FALSE(Get(p, "reachedEnd"));
    Builtin("path_start", p, {0, 0, 0, false});
    // The flag is worked out anew in each End Step: after 0.995 has set it, 0.5 clears it again.
    // The path was started at speed 0, so the position changes only where the test sets it.
    for (auto [at, end] : {std::pair{0.99, false}, {0.995, true}, {0.5, false}})
    {
        Set(p, "path_position", at);
        Builtin("event_perform", p, {3, 2});
        EXPECT_EQ(static_cast<bool>(Get(p, "reachedEnd")), end) << at;
    }
    // Resume: only a stopped marker starts its path again, from where it stands, at speed 0; it stays stopped, so
    // the next resume starts it again.
    Set(p, "path_position", 0.5);
    // Event 7, 10 is the first user event. The marker is not stopped yet, so its position of 0.5
    // must stay.
    Builtin("event_perform", p, {7, 10});
    EXPECT_NEAR(Real(p, "path_position"), 0.5, kNear);
    Set(p, "stopped", true);
    Builtin("event_perform", p, {7, 10});
    EXPECT_TRUE(Get(p, "stopped"));
    EXPECT_NEAR(Real(p, "path_position"), 0, kNear);
    EXPECT_EQ(Real(p, "path_speed"), 0);
    EXPECT_EQ(Real(p, "path_index"), 0);
    // Moved on once more to show that the second resume works because stopped was left on by the
    // first.
    Set(p, "path_position", 0.5);
    Builtin("event_perform", p, {7, 10});
    EXPECT_NEAR(Real(p, "path_position"), 0, kNear);
}

// The marker moves at 10 while its fish is within tolerance and waits at 0 otherwise.
TEST_F(BehaviourTest, SmartPathWaitsForItsFishAndStartsItsPathOnce)
{
    CInstance* m = Make(Obj("SmartPathAbsolute"), 500, 2000);
    EXPECT_EQ(Real(m, "tolerance"), 50);
    CInstance* f = Fish("FishMedium", 549, 2000);
    Set(m, "fish", Id(f));
    // The marker stands at x 500: a fish 49 pixels away lets it go on, one exactly 50 away makes
    // it wait, and coming close again sets it moving.
    const struct
    {
        double fx;
        double speed;
    } cases[] = {{549, 10}, {550, 0}, {500, 10}};
    for (const auto& c : cases)
    {
        Set(f, "x", c.fx);
        Builtin("event_perform", m, {3, 2});
        EXPECT_EQ(Real(m, "path_speed"), c.speed) << c.fx;
    }
    // Far out of reach, but also deactivated: a marker does not wait for a fish that takes no part
    // in the room.
    Set(f, "x", 900);
    Builtin("instance_deactivate_object", m_keeper, {Id(f)});
    Builtin("event_perform", m, {3, 2});
    EXPECT_EQ(Real(m, "path_speed"), 10);
    Builtin("instance_activate_object", m_keeper, {Id(f)});
    // The first Begin Step starts the path from its first point; a marker without a path stays put (its message
    // never waits in a headless run).
    Set(m, "path", 0);
    // Event 3, 1 is the Begin Step. The path is started in absolute coordinates, so the marker
    // jumps from (500, 2000) to the path's first point at (0, 0).
    Builtin("event_perform", m, {3, 1});
    EXPECT_TRUE(Get(m, "started"));
    EXPECT_EQ(Real(m, "path_index"), 0);
    EXPECT_EQ(Real(m, "x"), 0);
    EXPECT_EQ(Real(m, "y"), 0);
    // Run twice to show that a marker without a path counts as started after the first Begin Step
    // and still stays in place.
    CInstance* lost = Make(Obj("SmartPathAbsolute"), 300, 2000);
    Builtin("event_perform", lost, {3, 1});
    Builtin("event_perform", lost, {3, 1});
    EXPECT_TRUE(Get(lost, "started"));
    EXPECT_EQ(Real(lost, "x"), 300);
    EXPECT_EQ(Real(lost, "path_index"), -1);
}

// ---- The navigation graph ----

// Whether the segment (ax, ay)-(bx, by) meets the rectangle [x0, x1] x [y0, y1] (clipping the segment's parameter).
bool SegmentMeetsRect(double ax, double ay, double bx, double by, double x0, double y0, double x1, double y1)
{
    // lo and hi bound the part of the segment, from 0 at a to 1 at b, that lies within all the
    // slabs seen so far. For (0, 0)-(100, 100) and the rectangle [50, 60] x [0, 20], x allows 0.5
    // to 0.6 and y 0 to 0.2, so lo passes hi and they do not meet. Touching an edge counts as
    // meeting.
    double lo = 0, hi = 1;
    const double d[2] = {bx - ax, by - ay}, a[2] = {ax, ay}, mins[2] = {x0, y0}, maxs[2] = {x1, y1};
    for (int k = 0; k < 2; ++k)
    {
        // Parallel to this axis's slab: a division by 0 is avoided, and the segment is either
        // outside for its whole length or not limited by this axis.
        if (d[k] == 0)
        {
            if (a[k] < mins[k] || a[k] > maxs[k]) return false;
            continue;
        }
        double t0 = (mins[k] - a[k]) / d[k], t1 = (maxs[k] - a[k]) / d[k];
        // A segment running towards smaller coordinates reaches the far side first, so the two
        // crossings are put in order.
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

TEST_F(BehaviourTest, TheBrainJoinsEveryTwoNodesInSightOfEachOtherOnce)
{
    std::mt19937 rng(665);
    std::uniform_real_distribution<double> place(0, 1500);
    const int32_t navNode = Obj("NavNode"), navEdge = Obj("NavEdge");
    CInstance* brain = Make(Obj("NavBrain"), 0, 0);
    // There may be one brain only; the second must be gone as soon as it has been made.
    CInstance* second = Make(Obj("NavBrain"), 0, 0);
    EXPECT_FALSE(Alive(Id(second)));
    int checked = 0, joined = 0;
    for (int round = 0; round < 8; ++round)
    {
        std::vector<CInstance*> nodes, rocks;
        // Round 0 is a single node with nothing to join. After that the nodes grow from 3 to 9 and
        // the rocks from 1 to 7, which gives up to 119 pairs to compare.
        const int nodeCount = round == 0 ? 1 : 2 + round, rockCount = round;
        for (int k = 0; k < nodeCount; ++k)
        {
            const double nx = std::round(place(rng)), ny = std::round(place(rng));
            nodes.push_back(Make(navNode, nx, ny));
        }
        for (int k = 0; k < rockCount; ++k)
        {
            const double rx = std::round(place(rng)), ry = std::round(place(rng));
            rocks.push_back(Make(Obj("CaveRock"), rx, ry));
        }
        // Event 7, 4 is Room Start, in which the brain joins the nodes. It is fired by hand
        // because the nodes are made long after the room began.
        Builtin("event_perform", brain, {7, 4});
        // Counts the edges between two nodes in either direction, so that a pair joined once each
        // way shows up as 2.
        auto EdgeBetween = [&](CInstance* a, CInstance* b)
        {
            int found = 0;
            const int32_t edges = Builtin("instance_number", brain, {navEdge}).int32();
            for (int32_t e = 0; e < edges; ++e)
            {
                const pwl::Value edge = Builtin("instance_find", brain, {navEdge, e});
                const double s = Builtin("variable_instance_get", brain, {edge, "startNode"}).real(),
                             t = Builtin("variable_instance_get", brain, {edge, "endNode"}).real();
                found += (s == Id(a) && t == Id(b)) || (s == Id(b) && t == Id(a));
            }
            return found;
        };
        size_t listed = 0;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            listed += size_t(Builtin("ds_list_size", brain, {Get(nodes[i], "edges")}).real());
            for (size_t j = i + 1; j < nodes.size(); ++j)
            {
                const double ax = Real(nodes[i], "x"), ay = Real(nodes[i], "y"), bx = Real(nodes[j], "x"),
                             by = Real(nodes[j], "y");
                // The segment is tested against each rock made 1.5 pixels smaller and 1.5 pixels
                // larger. If both agree, sight is clearly blocked or clearly open, however the
                // engine rounds its collision line.
                bool inner = false, outer = false;
                for (CInstance* r : rocks)
                {
                    const double rx = Real(r, "x"), ry = Real(r, "y");
                    inner = inner || SegmentMeetsRect(ax, ay, bx, by, rx + 1.5, ry + 1.5, rx + 98.5, ry + 98.5);
                    outer = outer || SegmentMeetsRect(ax, ay, bx, by, rx - 1.5, ry - 1.5, rx + 101.5, ry + 101.5);
                }
                const int edges = EdgeBetween(nodes[i], nodes[j]);
                // Checked before grazing pairs are skipped: for those, too, there may be one edge
                // at most.
                EXPECT_LE(edges, 1);
                if (inner != outer) continue; // grazes a rock's edge: either answer is fair
                EXPECT_EQ(edges, inner ? 0 : 1) << "round " << round << " nodes " << i << " " << j;
                ++checked;
                joined += edges;
            }
        }
        // Every edge is in the lists of both its nodes.
        EXPECT_EQ(listed, 2 * size_t(Builtin("instance_number", brain, {navEdge}).real()));
        // Nodes, rocks and edges are all cleared away, since the brain stays and would otherwise
        // join the next round's nodes to old ones.
        for (CInstance* n : nodes)
            Builtin("instance_destroy", n);
        for (CInstance* r : rocks)
            Builtin("instance_destroy", r);
        // Each pass takes edge 0 because the numbering closes up when one is destroyed; counting
        // upwards would skip edges.
        while (Builtin("instance_number", brain, {navEdge}).real() > 0)
            Builtin("instance_destroy", brain, {Builtin("instance_find", brain, {navEdge, 0})});
    }
    // Guards against an empty success: enough pairs were compared, a good number of them joined,
    // and at least one was blocked.
    EXPECT_GT(checked, 50);
    EXPECT_GT(joined, 10);
    EXPECT_LT(joined, checked);
}

// The first argument is the node stood on and the second the one come from, which must not be
// picked while it is excluded.
TEST_F(BehaviourTest, ARandomNeighbourIsPickedEvenlyAndLeavesNoListBehind)
{
    const int32_t navNode = Obj("NavNode"), navEdge = Obj("NavEdge");
    CInstance* a = Make(navNode, 0, 0);
    CInstance* others[3] = {Make(navNode, 100, 0), Make(navNode, 0, 100), Make(navNode, 100, 100)};
    // Builds an edge by hand as the brain would leave it, listed at both ends. A loop is entered
    // once only, since both its ends are the same list.
    auto Join = [&](CInstance* from, CInstance* to)
    {
        CInstance* e = Make(navEdge, 0, 0);
        Set(e, "startNode", Id(from));
        Set(e, "endNode", Id(to));
        Builtin("ds_list_add", from, {Get(from, "edges"), Id(e)});
        if (to != from) Builtin("ds_list_add", to, {Get(to, "edges"), Id(e)});
    };
    Join(a, a); // a loop adds no candidate
    // The node under test is the end of these edges and not their start, so the script has to find
    // the neighbour from either side.
    for (CInstance* o : others)
        Join(o, a);
    Seed(12);
    // A freed list number is given out again to the next list made. Remembering it here makes a
    // list left behind by any of the 1500 calls show up as a different number below.
    const double probe = Builtin("ds_list_create", a).real();
    Builtin("ds_list_destroy", a, {probe});
    int counts[3] = {};
    for (int n = 0; n < 1500; ++n)
    {
        const double pick = Call(pwl_Script_nav_get_random_connected_node, a, {Id(a), Id(others[0])}).real();
        // Two neighbours remain after the exclusion; the node itself, offered by the loop, must
        // not come up either.
        ASSERT_TRUE(pick == Id(others[1]) || pick == Id(others[2])) << pick;
        ++counts[pick == Id(others[1]) ? 1 : 2];
    }
    // An even choice gives about 750 each, and 650 leaves ample room for the scatter.
    EXPECT_GT(counts[1], 650);
    EXPECT_GT(counts[2], 650);
    // No list left behind: the next list made takes the same slot as before.
    EXPECT_EQ(Builtin("ds_list_create", a).real(), probe);

    // A dead end reached from its only neighbour; the same node without a previous one; no live node.
    EXPECT_EQ(Call(pwl_Script_nav_get_random_connected_node, a, {Id(others[0]), Id(a)}).real(), -1);
    EXPECT_EQ(Call(pwl_Script_nav_get_random_connected_node, a, {Id(others[0])}).real(), Id(a));
    EXPECT_EQ(Call(pwl_Script_nav_get_random_connected_node, a, {-1}).real(), -1);
    // A living node without a single edge also answers -1, just like a node that does not exist.
    CInstance* lonely = Make(navNode, 500, 500);
    EXPECT_EQ(Call(pwl_Script_nav_get_random_connected_node, a, {Id(lonely)}).real(), -1);
}

} // namespace behaviour_test
