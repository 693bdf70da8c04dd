// The boat and the line in the game's own data file on the fake clock: the seven models and their background, the
// moves along the range with their drift, ends and speed limit, the ride on a flat sea, the capacity notice, the sale
// summary, the deposit floor and a fish settling on it, the lure's strikes of the boat and the cliff, the Ctrl flick
// and drag, fouling on rock, and worms dug at the cliff.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Host/Events/null/NullEventPump.h"
#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "Run/Run_Window.h"
#include "environment/Environment.h"
#include "fish/Fish.h"
#include "lure/Lure.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

// Drives the boat, lure, rod and fish of one loaded game world and checks the variables they leave
// behind. The fixture enters the world and replaces boats. A test sets instance variables by name,
// calls one event or script function directly and reads the variables back, so no other step
// disturbs the sums. The rod-and-hull test and the Space test run whole frames instead, because
// they depend on drawn positions and on platform input. The cat, rod and lure are shared by all
// rows of a table, so each row sets whatever an earlier row may have changed.
PWL_DECLARE_EVENT(Boat, Step, Begin);
PWL_DECLARE_EVENT(Boat, Step, Normal);
PWL_DECLARE_EVENT(Boat, User, 3);
PWL_DECLARE_EVENT(Fish, User, 4);
PWL_DECLARE_EVENT(Lure, Collision, Boat);
PWL_DECLARE_EVENT(Lure, Collision, Cliff);
PWL_DECLARE_EVENT(Lure, User, 10);
PWL_DECLARE_EVENT(Lure, Step, End);
PWL_DECLARE_EVENT(Lure, Keyboard, Control);
PWL_DECLARE_SCRIPT(boat_deposit_depth_at_x)
PWL_DECLARE_SCRIPT(fish_stick_catswim)

namespace boat_test
{

using game::fish::fs_caught;
using game::fish::fs_hooked;

// The world room's width (its room file).
constexpr double kRoomWidth = 66000;

using road_game::ReadBytes;

// Fixture on top of the world room. It adds replacement of the boat, lookup by game id and a ready
// hooked fish; m_keeper, m_lure and m_rod come from the base class.
class BoatTest : public fish_room::WorldRoom
{
  protected:
    // The base set-up has to run before the world is entered. The assertion is fatal, so when the
    // data file cannot be entered the test body is skipped and never touches missing instances.
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(EnterWorld(ReadBytes(PW_DATA_WIN), {"Fish", "Message"}));
    }
    // Puts the pointer at a known window position before the world settles. The Ctrl tests read
    // the pointer back as room coordinates and place the lure relative to it.
    void BeforeSettling() override { IO_OnMouseMove(320, 240); }

    // Turns an id held in a game variable into an instance pointer. The result can be null when no
    // such instance exists, so callers assert it before reading from it.
    static CInstance* ById(const pwl::Value& id) { return Instance_Find(id.int32()); }

    // Leaves exactly one boat in the room. Destroying by the parent object Boat also removes any
    // of its models, and that happens before the new one is made, so a pointer from an earlier
    // call must not be used afterwards. The boat is returned as created: gear changes come only
    // with its first Begin Step.
    CInstance* NewBoat(const char* model = "Boat1")
    {
        Builtin("instance_destroy", nullptr, {Object_Find("Boat")});
        return Make(Object_Find(model), 0, 0);
    }
    // The factor that turns a per-step amount into the movement of the current time step. Expected
    // positions are built from it, so they hold whatever step length the world uses.
    double K() { return Real(m_keeper, "DELTA_INSTANT") * Real(m_keeper, "time_scalar"); }

    // A Swooper on the hook, of the given value and life, reeled in to the rod first: its catch is booked there
    // (hasGivenExperience).
    CInstance* Hooked(double value, double life = 3)
    {
        // The fish and the lure must agree: the fish is in the hooked state, and the lure holds
        // both its id and a size of 1. MAX_LIFE is 3, so the default life makes a fully healthy
        // fish and a life of 2 a tired one. The caller destroys the fish if later rows need an
        // empty hook.
        CInstance* f = Make(Object_Find("Swooper"), Real(m_lure, "x"), Real(m_lure, "y"));
        Set(f, "state", double(fs_hooked));
        Set(f, "hasGivenExperience", true);
        Set(f, "value", value);
        Set(f, "life", life);
        Set(f, "MAX_LIFE", 3);
        Set(m_lure, "fish", Get(f, "id"));
        Set(m_lure, "hookedFishSize", 1);
        return f;
    }
};

// Reads each model twice, before and after one Begin Step. Before it the boat holds its own
// figures; after it the gear is added and the bare figures are kept in base_limit and base_speed.
TEST_F(BoatTest, TheModelsTakeTheirRowsAndTheGearAfterTheFirstBeginStep)
{
    const struct
    {
        const char* model;
        double index, limit, speed, bonus, maxX, start, stop, depth;
        bool radar;
    } rows[] = {
        {"Boat1", 1, 5, 4, 0, 3900, 335, -30, 60, false},    {"Boat2", 2, 8, 5, 0, 6700, 330, -30, 70, false},
        {"Boat3", 3, 6, 10, 5, 9200, 330, -30, 70, false},   {"Boat4", 4, 6, 8, 3, 14400, 350, -30, 55, false},
        {"Boat5", 5, 8, 8, 4, 18200, 330, -50, 60, false},   {"Boat6", 6, 16, 8, 5, 34000, 843, -100, 40, false},
        {"Boat7", 7, 16, 10, 8, 65000, 817, -100, 40, true},
    };
    // With these two mods Boat1 goes from limit 5 to 7 and from speed 4 to 7, while its bases stay
    // 5 and 4. Different values for size and speed show up a mix-up between the two.
    Set(m_keeper, "gear_boat_size_mod", 2);
    Set(m_keeper, "gear_boat_speed_mod", 3);
    // The cat's calm height, taken before anything moves it, for comparison after the last boat is
    // destroyed.
    const double homeY = Real(m_keeper, "y");
    for (const auto& r : rows)
    {
        CInstance* boat = NewBoat(r.model);
        EXPECT_EQ(Count("Boat"), 1) << r.model;
        EXPECT_EQ(Count("BoatBackground"), 1) << r.model << ": the old boat's background goes with it";
        EXPECT_EQ(Real(boat, "boat_index"), r.index) << r.model;
        EXPECT_EQ(Real(boat, "fish_limit"), r.limit) << r.model;
        EXPECT_EQ(Real(boat, "move_bonus"), r.bonus) << r.model;
        EXPECT_EQ(Real(boat, "MAX_X"), r.maxX) << r.model;
        EXPECT_EQ(Real(boat, "deposit_start"), r.start) << r.model;
        EXPECT_EQ(Real(boat, "deposit_stop"), r.stop) << r.model;
        EXPECT_EQ(Real(boat, "deposit_depth"), r.depth) << r.model;
        EXPECT_EQ(bool(Get(boat, "boost_radar")), r.radar) << r.model;
        EXPECT_EQ(Real(boat, "depth"), -2.5) << r.model;
        // The background is a separate instance reached through the boat's boat_bg. It shares the
        // boat's sprite but shows frame 1, and its depth of 1 against the boat's -2.5 draws it
        // behind, since a larger depth is drawn first.
        CInstance* bg = ById(Get(boat, "boat_bg"));
        ASSERT_TRUE(bg) << r.model;
        EXPECT_EQ(Real(bg, "sprite_index"), Real(boat, "sprite_index")) << r.model << ": the model's own rear";
        EXPECT_EQ(Real(bg, "image_index"), 1) << r.model;
        EXPECT_EQ(Real(bg, "depth"), 1) << r.model;
        // One call is enough for the gear to be applied. Every row has a new boat, so the mods are
        // added to the model's own figures and do not pile up from row to row.
        pwl_Object_Boat_Step_Begin(boat, boat);
        EXPECT_EQ(Real(boat, "fish_limit"), r.limit + 2) << r.model;
        EXPECT_EQ(Real(boat, "move_speed"), r.speed + 3) << r.model;
        EXPECT_EQ(Real(boat, "base_limit"), r.limit) << r.model;
        EXPECT_EQ(Real(boat, "base_speed"), r.speed) << r.model;
    }
    // Destroyed while the waves have raised the cat, the boat puts it back at its calm height.
    Set(m_keeper, "y", homeY - 17);
    // Destroyed directly, not through NewBoat, so that no new boat or background appears before
    // the height and the count are read.
    Builtin("instance_destroy", nullptr, {Object_Find("Boat")});
    EXPECT_EQ(Real(m_keeper, "y"), homeY);
    EXPECT_EQ(Count("BoatBackground"), 0);
}

// Calls the Begin Step on chosen positions, speeds and keys. The cat's x moves at once by a full
// step, while hspeed_base carries the drift that remains for later steps.
TEST_F(BoatTest, TheMovesKeepToTheRangeAndTheSpeedLimit)
{
    CInstance* boat = NewBoat("Boat1");
    const double k = K(), origin = Real(m_keeper, "ORIGIN_X");
    ASSERT_GT(k, 0);
    // For Boat1, whose speed is 4, d is the distance of one step and a is a tenth of it, the speed
    // gained by one key press. With k = 1 that is 4 pixels and 0.4.
    const double a = 0.1 * 4 * k, d = 4 * k;
    // Sets every input the Begin Step reads here and then runs it. atOrigin is derived from x so
    // that the flag and the position never contradict each other, and the angle is levelled
    // because a move can tilt the boat.
    auto begin = [&](double x, double hspeedBase, bool left, bool right)
    {
        Set(m_keeper, "x", x);
        Set(m_keeper, "atOrigin", x <= origin);
        Set(m_keeper, "hspeed_base", hspeedBase);
        Set(boat, "move_left", left);
        Set(boat, "move_right", right);
        Set(boat, "image_angle", 0);
        pwl_Object_Boat_Step_Begin(boat, boat);
    };

    // Both keys away from the ends: the moves cancel, and the hanging lure ends 0.9 a further left.
    Set(m_lure, "state", 0);
    const double lureX = Real(m_lure, "x");
    // Left and right in one step must leave the cat where it was, but both key flags are consumed
    // and wasJustMoving is set, so the step still counts as a move.
    begin(3000, 0, true, true);
    EXPECT_NEAR(Real(m_keeper, "x"), 3000, 1e-4);
    EXPECT_NEAR(Real(m_lure, "x"), lureX - 0.9 * a, 1e-4);
    EXPECT_NEAR(Real(boat, "image_angle"), 0, 1e-4);
    EXPECT_TRUE(bool(Get(boat, "wasJustMoving")));
    EXPECT_FALSE(bool(Get(boat, "move_left")));
    EXPECT_NEAR(Real(m_keeper, "hspeed_base"), 0, 1e-4);

    // Each row gives the start and the expected x and hspeed_base. Taking k = 1: from 3000 a right
    // move ends at 3004 with 0.4 x 0.99 = 0.396. From 3898 the same move would reach 3902, so it
    // is cut to 3900 and the speed of 3 becomes 0. Outside either end the cat is brought back one
    // pixel per step, and its speed shrinks to 0.95 x 0.6 = 0.57 of itself.
    const struct
    {
        const char* what;
        double x, hspeedBase;
        bool left, right;
        double x1, hspeedBase1;
    } ends[] = {
        {"one step right", 3000, 0, false, true, 3000 + d, a * 0.99},
        {"at the shore, left does nothing", origin, 0, true, false, origin, 0},
        {"left of the shore, the creep back", origin - 10, 2, false, false, origin - 9, 2 * 0.95 * std::pow(0.6, k)},
        {"right stops at MAX_X and loses its rightward speed", 3900 - d / 2, 3, false, true, 3900, 0},
        {"beyond MAX_X, the creep back", 4000, -1, false, false, 3999, -1 * 0.95 * std::pow(0.6, k)},
        {"the limit is speed, bonus and the travel mod", 3000, 50, false, false, 3000, 4 + 0 + 1},
        {"the limit holds going left", 3000, -50, false, false, 3000, -5},
    };
    for (const auto& c : ends)
    {
        begin(c.x, c.hspeedBase, c.left, c.right);
        EXPECT_NEAR(Real(m_keeper, "x"), c.x1, 1e-4) << c.what;
        EXPECT_NEAR(Real(m_keeper, "hspeed_base"), c.hspeedBase1, 1e-4) << c.what;
        // hspeed is the value the engine itself adds to x, so it has to be hspeed_base times k.
        // For the speed limit row that is 5k.
        EXPECT_NEAR(Real(m_keeper, "hspeed"), c.hspeedBase1 * k, 1e-4) << c.what << ": scaled for the motion";
    }

    // A faster model with a bonus: 10 + 5 + 1.
    boat = NewBoat("Boat3");
    // Boat3 is as far inside its range as Boat1 was at 3000, so only the model's own speed and
    // bonus change the limit here.
    begin(3000, 50, false, false);
    EXPECT_NEAR(Real(m_keeper, "hspeed_base"), 16, 1e-4);

    // A menu stops the keys and the drift; a lock on the boat while the lure is out stops the keys.
    Set(boat, "moveLocked", true);
    // The key flag is set and the cat must still stay at 3000; without the lock this is the "one
    // step right" row.
    begin(3000, 0, false, true);
    EXPECT_NEAR(Real(m_keeper, "x"), 3000, 1e-4);
    Set(boat, "moveLocked", false);
    // The gear lock is tried with the lure out of its resting state 0, since it depends on both.
    // The two values are put back afterwards so that they do not hold the boat in later steps.
    Set(m_keeper, "gear_lock_boat", true);
    Set(m_lure, "state", 2);
    begin(3000, 0, false, true);
    EXPECT_NEAR(Real(m_keeper, "x"), 3000, 1e-4);
    Set(m_keeper, "gear_lock_boat", false);
    Set(m_lure, "state", 0);
}

// Out on the waves the cat rides the wave under the boat and the boat leans towards the wave a boat's length behind
// it, both eased by the calm that grows towards the room's right end.
TEST_F(BoatTest, TheBoatBobsWithTheWaveUnderItAndLeansTowardsTheOneBehind)
{
    // The wave heights are not written down in the test. It asks the game's own wave function for
    // them and checks only what the Step event does with the result.
    CInstance* boat = NewBoat("Boat1");
    const double homeY = Real(boat, "home_y");
    // The boat's length is the span of its deposit area. For Boat1 that is 335 - (-30) = 365, and
    // it has to be positive because it is the base of the lean's triangle.
    const double len = Real(boat, "deposit_start") - Real(boat, "deposit_stop");
    ASSERT_GT(len, 0);
    bool lifted = false;
    for (const double at : {3000.0, 20000.0})
    {
        SCOPED_TRACE(at);
        // The boat starts 37 pixels away from the cat, so the two positions cannot be confused by
        // accident. The velocity and angle are cleared, which makes the expected lean the result
        // of a single step.
        Set(m_keeper, "x", at);
        Set(boat, "x", at + 37);
        Set(boat, "image_angle", 0);
        Set(boat, "image_angle_vel", 0);
        pwl_Object_Boat_Step_Normal(boat, boat);
        // The calm follows the cat's x, the wave the boat's x as it stands after the step. At 3000
        // the weight is (1 - 3000 / 66000) cubed, about 0.87; at 20000 it is about 0.34, so the
        // same wave lifts the cat far less.
        const double calm = 1 - at / kRoomWidth, w = calm * calm * calm, bx = Real(boat, "x");
        const double y1 = Call(pwl_Script_x_pos_to_y_off, boat, {bx}).real() * w;
        const double y2 = Call(pwl_Script_x_pos_to_y_off, boat, {bx - len}).real() * w;
        // The height is rounded down, not to the nearest pixel: a weighted offset of -2.3 moves
        // the cat by -3.
        EXPECT_EQ(Real(m_keeper, "y"), homeY + std::floor(y1)) << "the cat rides the wave under the boat";
        // Remembers whether any sampled wave moved the cat by a whole pixel. Without this the
        // comparisons would also pass on a sea that is flat at both places.
        lifted = lifted || std::floor(y1) != 0;
        // The lean starts at a tenth of the turn towards the wave behind (the direction from it to the boat's level a
        // boat's length on), and its speed eases to 0.8.
        const double vel = 0.1 * std::atan2(y2, len) * 180 / 3.141592653589793;
        EXPECT_NEAR(Real(boat, "image_angle"), vel, 1e-4);
        EXPECT_NEAR(Real(boat, "image_angle_vel"), vel * 0.8, 1e-4);
    }
    EXPECT_TRUE(lifted) << "the sea is not flat";
}

// With the wave weight at zero only the spring of the tilt is left: each step takes a tenth of the
// angle off the velocity, adds the velocity to the angle and then keeps 0.8 of the velocity.
TEST_F(BoatTest, OnAFlatSeaTheTiltSpringsBackAndTheFullNoticeComesOncePerFilling)
{
    CInstance* boat = NewBoat("Boat1");
    const double homeY = Real(boat, "home_y");
    Set(boat, "image_angle", 10);
    Set(boat, "image_angle_vel", 0);
    // Five pixels off the calm height, so the check on y shows that the step sets the height
    // itself and does not merely leave it alone.
    Set(m_keeper, "y", homeY + 5);
    Set(m_keeper, "x", kRoomWidth); // the waves die out towards the room's right end
    // angle 10, velocity 0 -> velocity -1, angle 9, velocity -0.8 -> velocity -1.7, angle 7.3, velocity -1.36.
    const double angles[] = {9, 7.3}, velocities[] = {-0.8, -1.36};
    for (int i = 0; i < 2; ++i)
    {
        pwl_Object_Boat_Step_Normal(boat, boat);
        EXPECT_NEAR(Real(boat, "image_angle"), angles[i], 1e-4) << "step " << i;
        EXPECT_NEAR(Real(boat, "image_angle_vel"), velocities[i], 1e-4) << "step " << i;
        EXPECT_EQ(Real(m_keeper, "y"), homeY) << "no wave lifts the cat";
    }

    // Boat1 holds 5. The counts of notices are running totals: reaching 5 gives the first one,
    // staying at 5 or going to 6 adds none, dropping to 4 arms it again, and the next 5 gives the
    // second.
    const struct
    {
        double count;
        int notices;
    } fills[] = {{4, 0}, {5, 1}, {5, 1}, {6, 1}, {4, 1}, {5, 2}};
    for (const auto& f : fills)
    {
        Set(boat, "fish_count", f.count);
        pwl_Object_Boat_Step_Normal(boat, boat);
        EXPECT_EQ(Count("Message_BoatIsFull"), f.notices) << "count " << f.count;
    }
    CInstance* notice = First("Message_BoatIsFull");
    ASSERT_TRUE(notice);
    EXPECT_STREQ(Get(notice, "text").text(), "Your boat is full.");
}

// Two separate rules are checked. Selling depends only on the distance to the hut, while the pull
// also needs both the rod and the lure in state 0.
TEST_F(BoatTest, BesideASellHutTheBoatMaySellAndIsDrawnInWhileTheLineIsIdle)
{
    CInstance* boat = NewBoat("Boat1");
    CInstance* hut = First("SellHut");
    ASSERT_TRUE(hut);
    EXPECT_EQ(Real(hut, "y"), 1234) << "the hut stands at its height";
    const double hx = Real(hut, "x");
    // gap is how far left of the hut the boat lies, and a negative one puts it to the right. The
    // pull is a twentieth of the gap per step, so 30 away moves the cat 1.5. The distance has to
    // be less than 50: at exactly 50 there is neither sale nor pull.
    const struct
    {
        const char* what;
        double gap, rod, lure;
        bool canSell;
        double pull;
    } docks[] = {
        {"beside, line idle", 30, 0, 0, true, 30 * 0.05},
        {"beside, lure in the water", 30, 0, 2, true, 0},
        {"beside, rod swinging", -20, 1, 0, true, 0},
        {"exactly 50 away", 50, 0, 0, false, 0},
        {"far", 400, 0, 0, false, 0},
    };
    for (const auto& d : docks)
    {
        // Boat and cat are placed together, and both are set again for every row because the pull
        // of the row before has moved the cat.
        Set(boat, "x", hx - d.gap);
        Set(m_keeper, "x", hx - d.gap);
        Set(m_rod, "state", d.rod);
        Set(m_lure, "state", d.lure);
        pwl_Object_Boat_Step_Normal(boat, boat);
        EXPECT_EQ(bool(Get(hut, "canSell")), d.canSell) << d.what;
        EXPECT_NEAR(Real(m_keeper, "x"), hx - d.gap + d.pull, 1e-3) << d.what;
    }
    // Rod and lure go back to rest, the state in which they were before the table was run.
    Set(m_rod, "state", 0);
    Set(m_lure, "state", 0);
}

// Where a point of the world falls on the boat's picture, in the sprite's own pixels (the boat level, at its half
// scale): x across from the stern, y down from the top of the sprite's box.
struct SpritePoint
{
    double x, y;
};
// Undoes the drawing of a level sprite: the distance from its place is divided by the scale and
// the sprite's origin is added. At scale 0.5, a point 10 room pixels right of the boat lies 20
// sprite pixels right of the origin. A tilted boat would need a rotation as well, so callers level
// it first.
SpritePoint OnPicture(double sprite, double atX, double atY, double px, double py, double scale)
{
    return {(px - atX) / scale + Builtin("sprite_get_xoffset", nullptr, {sprite}).real(),
            (py - atY) / scale + Builtin("sprite_get_yoffset", nullptr, {sprite}).real()};
}
// Builds the name of the engine function from the side, so side must be one of the endings that
// exist, such as "left" or "right". The result is in sprite pixels from the picture's left or top
// edge, not from its origin.
double Box(const char* side, double sprite)
{
    return Builtin((std::string("sprite_get_bbox_") + side).c_str(), nullptr, {sprite}).real();
}

// Every model, level: wherever the rod's tip is drawn under the water line during the backswing, up to the furthest
// one step at the game's speed can carry it past the swing's end, the hull's drawn near side covers it (its keel fin
// under the cat's seat); elsewhere along the boat the hull reaches only a few pixels under the water line, so that a
// fish swimming just under the surface beside the boat swims in the water, not drawn on the hull. A sell hut beside the
// boat stands wholly ahead of the bow and of the rod's tip at rest, instead of on the deck.
TEST_F(BoatTest, TheRodSwungBackStaysBehindTheHullAndASellHutStandsAheadOfTheBow)
{
    CInstance* hut = First("SellHut");
    ASSERT_TRUE(hut);
    const double hutSprite = Real(hut, "sprite_index");
    // The hut's left edge in room pixels: its box edge measured from the sprite's origin, at half
    // scale, added to its x.
    const double hutLeft =
        Real(hut, "x") + (Box("left", hutSprite) - Builtin("sprite_get_xoffset", nullptr, {hutSprite}).real()) * 0.5;
    for (const char* model : {"Boat1", "Boat2", "Boat3", "Boat4", "Boat5", "Boat6", "Boat7"})
    {
        CInstance* boat = NewBoat(model);
        Frames(2);
        Set(boat, "image_angle", 0);
        const double sprite = Real(boat, "sprite_index"), scale = Real(boat, "image_xscale");
        const double kx = Real(m_keeper, "x"), ky = Real(m_keeper, "y");
        // The rod's tip for a given swing angle: ROD_ANGLE is added, the rod's length is laid off
        // from the rod's place, and the point is converted to the boat's picture. Angle 0 is the
        // rod at rest.
        const auto tipAt = [&](double angle) -> SpritePoint
        {
            const double a = angle + Real(m_lure, "ROD_ANGLE"), r = Real(m_lure, "ROD_LENGTH");
            return OnPicture(sprite, kx, ky, Real(m_rod, "x") + Builtin("lengthdir_x", nullptr, {r, a}).real(),
                             Real(m_rod, "y") + Builtin("lengthdir_y", nullptr, {r, a}).real(), scale);
        };
        const SpritePoint back = tipAt(Real(m_rod, "BACKSWING_MAXANGLE"));
        // At the full backswing the tip must still lie more than 20 sprite pixels inside the stern
        // edge, or the hull could not cover it.
        EXPECT_GT(back.x, Box("left", sprite) + 20) << model;

        // The drawn hull (the sprite's own outline, frame 0) at the boat's place, in room pixels.
        Set(boat, "x", kx);
        Set(boat, "y", ky);
        Set(boat, "image_index", 0);
        // collision_point tests against the mask, so the mask is set to the boat's own sprite at
        // frame 0. It is put back to -1, the engine's "use the sprite", once the hull has been
        // probed.
        Set(boat, "mask_index", sprite);
        // The precise flag is true, so the sprite's outline counts and not just its box. The
        // engine returns a negative value when nothing is hit, and a real instance id is never
        // negative.
        const auto onHull = [&](double px, double py) {
            return Builtin("collision_point", nullptr, {px, py, Get(boat, "id"), true, false}).real() >= 0;
        };
        // The inverse of OnPicture: sprite pixels back to room pixels, measured from the cat,
        // whose place the boat has just been given.
        const auto room = [&](const SpritePoint& p) -> SpritePoint
        {
            return {kx + (p.x - Builtin("sprite_get_xoffset", nullptr, {sprite}).real()) * scale,
                    ky + (p.y - Builtin("sprite_get_yoffset", nullptr, {sprite}).real()) * scale};
        };
        const double waterLine = room({0, 108}).y;
        // One swing step beyond the maximum angle, because a step can pass the limit before the
        // swing is stopped.
        const double furthest = Real(m_rod, "BACKSWING_MAXANGLE") + Real(m_rod, "BACKSWING_SPEED");
        int32_t under = 0;
        for (double a = 90; a < furthest; a += 0.5)
        {
            const SpritePoint tip = room(tipAt(a));
            // y grows downwards, so a smaller or equal y is at or above the water, where the hull
            // need not cover the tip. The counter of the remaining angles makes sure that the
            // sweep checked at least one.
            if (tip.y <= waterLine) continue;
            ++under;
            EXPECT_TRUE(onHull(tip.x, tip.y))
                << model << ": the rod's tip at " << a << " degrees shows in the water at " << tip.x - kx << ", "
                << tip.y - waterLine << " under the water line";
        }
        EXPECT_GT(under, 0) << model << ": the swing reaches under the water line";
        const double stern = room({Box("left", sprite), 0}).x, bowEnd = room({Box("right", sprite), 0}).x;
        for (double px = stern; px < bowEnd; px += 1)
        {
            // The band from 100 pixels behind the cat to 20 ahead is left out, since there the
            // hull is meant to reach deeper to hide the rod.
            if (px >= kx - 100 && px <= kx + 20) continue; // the keel fin
            EXPECT_FALSE(onHull(px, waterLine + 9))
                << model << ": the hull reaches 9 px under the water line " << px - kx << " px from the cat";
        }
        Set(boat, "mask_index", -1);

        const double bow =
            kx + (Box("right", sprite) - Builtin("sprite_get_xoffset", nullptr, {sprite}).real()) * scale;
        const SpritePoint rest = tipAt(0);
        const double restX = (rest.x - Builtin("sprite_get_xoffset", nullptr, {sprite}).real()) * scale + kx;
        // Only the shift from kx to the hut matters. The bow and the resting tip were worked out
        // for a cat at kx, so adding the shift gives where they lie once the cat stands level with
        // the hut. The cat then goes back to kx, so that every model is measured from the same
        // place.
        Set(m_keeper, "x", Real(hut, "x"));
        const double offset = Real(hut, "x") - kx;
        EXPECT_GT(hutLeft, bow + offset) << model << ": the hut stands on the deck of a boat beside it";
        EXPECT_GT(hutLeft, restX + offset) << model << ": the rod at rest reaches into the hut";
        Set(m_keeper, "x", kx);
    }
}

// Separates what is shown from what is paid. The heading totals everything, but the event adds
// only the bonuses to the dollars, so the base value, the hooked fish and the trawler never appear
// in paid.
TEST_F(BoatTest, TheSaleSummaryPaysTheBonusesAndListsThePartsOfTheTotal)
{
    // First row: 4 exotic species give 20% of 2000 = 400, and the full boat adds 6000, so 6400 is
    // paid and 8400 shown. One species gives no bonus. In the third row 15% of 1003 is 150.45: the
    // cents are paid, while the total of 1153.45 is shown as $1,153. A sale with nothing beyond
    // its base has an empty body.
    const struct
    {
        const char* what;
        double count, limit, value, uniques, hook, trawler;
        double paid;
        const char *heading, *body;
    } sales[] = {
        {"the worked example", 10, 10, 2000, 4, 0, 0, 6400, "Total Value: $8,400",
         "$2,000 base value#+ 20% Exotic Bonus#+ $6,000 Full Boat#"},
        {"one exotic species", 3, 10, 300, 1, 0, 0, 0, "Total Value: $300", ""},
        {"a fractional bonus", 5, 10, 1003, 3, 0, 0, 150.45, "Total Value: $1,153",
         "$1,003 base value#+ 15% Exotic Bonus#"},
        {"the hook and the net", 2, 10, 100, 0, 25, 30, 0, "Total Value: $155",
         "$100 base value#+ $25 Hooked Fish#+ $30 Trawler#"},
        {"a full small boat", 5, 5, 50, 0, 0, 0, 1000, "Total Value: $1,050", "$50 base value#+ $1,000 Full Boat#"},
    };
    for (const auto& s : sales)
    {
        CInstance* boat = NewBoat("Boat1");
        // Clears the messages of the row before, and a fresh boat clears its counters, so what is
        // read below belongs to this sale.
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
        Set(boat, "fish_count", s.count);
        Set(boat, "fish_limit", s.limit);
        Set(boat, "fish_value", s.value);
        Set(boat, "fish_uniques", s.uniques);
        Set(boat, "fish_on_hook_value", s.hook);
        Set(boat, "trawler_value", s.trawler);
        Set(m_keeper, "dollars", 1000);
        pwl_Object_Boat_User_3(boat, boat);
        EXPECT_NEAR(Real(m_keeper, "dollars"), 1000 + s.paid, 1e-4) << s.what;
        EXPECT_EQ(Real(boat, "fish_uniques"), 0) << s.what;
        // The boat keeps the id of its summary message in m, which lets the test reach that very
        // message and not just any on screen.
        CInstance* m = ById(Get(boat, "m"));
        ASSERT_TRUE(m) << s.what;
        EXPECT_EQ(Real(m, "object_index"), Object_Find("MessageTwoSize")) << s.what;
        EXPECT_STREQ(Get(m, "text").text(), s.heading) << s.what;
        EXPECT_STREQ(Get(m, "text2").text(), s.body) << s.what;
        EXPECT_EQ(Real(m, "DISPLAY_DURATION"), 180) << s.what;
    }

    // An empty boat: no message, no bonus, and the exotic count stays for the next sale.
    CInstance* boat = NewBoat("Boat1");
    Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    // The exotic count and the hook value are set on a boat with no fish aboard. Neither of them
    // alone may cause a sale.
    Set(boat, "fish_uniques", 3);
    Set(boat, "fish_on_hook_value", 40);
    Set(m_keeper, "dollars", 10);
    pwl_Object_Boat_User_3(boat, boat);
    EXPECT_EQ(Count("Message"), 0);
    EXPECT_EQ(Real(m_keeper, "dollars"), 10);
    EXPECT_EQ(Real(boat, "fish_uniques"), 3);
}

// Follows a fish from the drop to lying still: the floor's depth under a given x, the place fixed
// relative to the tilted boat, and the fall that eases onto the floor.
TEST_F(BoatTest, TheDepositFloorFollowsTheTiltAndADroppedFishSettlesOnIt)
{
    CInstance* boat = NewBoat("Boat1");
    Set(boat, "x", 3000);
    Set(boat, "y", 1250);
    Set(boat, "deposit_depth", 40);
    Set(boat, "image_angle", 30);
    // The depth changes by the distance from the boat's x times the sine of the tilt. At 30
    // degrees, 20 pixels left gives 40 + 20 x 0.5 = 50, 20 pixels right gives 30, and the boat's
    // own x keeps 40.
    const struct
    {
        double x, depth;
    } floors[] = {{2980, 50}, {3020, 30}, {3000, 40}};
    for (const auto& f : floors)
        EXPECT_NEAR(Call(pwl_Script_boat_deposit_depth_at_x, boat, {f.x}).real(), f.depth, 1e-4) << "x " << f.x;

    // Fixed where it lies: 30 right of and 40 above the origin of a boat tilted by 10 degrees.
    Set(boat, "image_angle", 10);
    // Offsets of 30 and 40 give a distance of 50 at 53.13 degrees. The boat's 10 degrees are taken
    // off, so the stored angle of 43.13 is relative to the deck and the fish turns with the boat.
    CInstance* fish = Make(Object_Find("Swooper"), 3030, 1210);
    Call(pwl_Script_fish_stick_catswim, fish);
    EXPECT_TRUE(bool(Get(fish, "stuck")));
    EXPECT_NEAR(Real(fish, "stick_dist"), 50, 1e-4);
    EXPECT_NEAR(Real(fish, "stick_angle"), 53.130102354 - 10, 1e-4);

    // Dropped 100 above a floor at 40 on a level boat: -60, -40, -24, ... until within a pixel, then fixed.
    Set(boat, "image_angle", 0);
    Set(fish, "state", double(fs_caught));
    Set(fish, "stick_target", Get(boat, "id"));
    Set(fish, "stick_dist", 20);
    Set(fish, "stick_angle", 180);
    Set(fish, "stick_x_offset", 0);
    Set(fish, "stick_y_offset", -60);
    Set(fish, "stuck", false);
    Set(fish, "onBoat", true);
    double offset = -60;
    int frames = 0;
    // Each frame closes a fifth of the gap that is left. The bound of 100 frames ends the loop if
    // the fish never settles, and the checks after it then fail.
    while (!bool(Get(fish, "stuck")) && frames < 100)
    {
        pwl_Object_Fish_User_4(fish, fish);
        ++frames;
        // The frame that fixes the fish does not move it further but clears the offset to 0, so it
        // must not be compared with the eased value.
        if (bool(Get(fish, "stuck"))) break;
        offset += 0.2 * (40 - offset);
        EXPECT_NEAR(Real(fish, "stick_y_offset"), offset, 1e-4) << "frame " << frames;
    }
    EXPECT_TRUE(bool(Get(fish, "stuck")));
    // After 21 frames the gap is 100 x 0.8^21, about 0.92. The event tests the gap before it moves
    // the fish, so it is the 22nd call that sees a gap under one pixel.
    EXPECT_EQ(frames, 22) << "the gap 100 x 0.8^n first drops below 1 at n = 21";
    EXPECT_EQ(Real(fish, "stick_y_offset"), 0);
    EXPECT_EQ(Real(fish, "depth"), 0);
}

// Calls the strike event by hand, so that each strike can be checked without the flight in
// between. The later parts reuse the same lure and boat, which is why the boat's count stays 1
// after the worm and the bird.
TEST_F(BoatTest, AStruckLureSlowsRestsAndLandsItsFish)
{
    CInstance* boat = NewBoat("Boat1");
    // The boat is placed at the cat, and the lure is told in collision_with which boat it has hit;
    // the landed fish ends up attached to that boat.
    Set(boat, "x", Real(m_keeper, "x"));
    Set(boat, "y", Real(m_keeper, "y"));
    Set(m_keeper, "level", 0);
    Set(m_keeper, "delta", 16000);
    CInstance* fish = Hooked(70);
    Set(m_lure, "state", 1);
    Set(m_lure, "spd", 10);
    Set(m_lure, "speed", 5);
    Set(m_lure, "bounces", 0);
    Set(m_lure, "collision_with", Get(boat, "id"));
    Set(m_lure, "playedThudSound", false);
    Set(m_lure, "showReleasedTooSoon", true);
    Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    // Each strike keeps 0.3 of spd: 10, 3, 0.9, 0.27, 0.081, 0.0243. The bounces count up to 5 in
    // the flying state.
    for (int strike = 1; strike <= 5; ++strike)
    {
        pwl_Object_Lure_User_10(m_lure, m_lure);
        EXPECT_NEAR(Real(m_lure, "spd"), 10 * std::pow(0.3, strike), 1e-4) << "strike " << strike;
        EXPECT_EQ(Real(m_lure, "bounces"), strike);
        EXPECT_EQ(Real(m_lure, "state"), 1) << "still flying after strike " << strike;
        EXPECT_TRUE(bool(Get(m_lure, "playedThudSound")));
    }
    EXPECT_EQ(Count("Message_ReleasedTooSoon"), 1) << "the hint once per cast";
    // This strike ends the cast: lure and rod go to state 0, the bounces are cleared and the lure
    // returns to its tether. The fish passes from the lure to the boat, which adds one to its
    // count and 70 to its value.
    pwl_Object_Lure_User_10(m_lure, m_lure);
    EXPECT_EQ(Real(m_lure, "state"), 0) << "at rest by the sixth strike";
    EXPECT_EQ(Real(m_rod, "state"), 0);
    EXPECT_EQ(Real(m_lure, "bounces"), 0);
    EXPECT_NEAR(Real(m_lure, "x"), Real(m_lure, "tether_x"), 1e-4);
    EXPECT_EQ(Real(fish, "state"), fs_caught);
    EXPECT_EQ(Real(fish, "stick_target"), Real(boat, "id"));
    EXPECT_EQ(Real(boat, "fish_count"), 1);
    EXPECT_EQ(Real(boat, "fish_value"), 70);
    EXPECT_EQ(Real(m_lure, "fish"), -1);
    EXPECT_EQ(Real(m_lure, "size"), 1);
    EXPECT_FALSE(bool(Get(m_lure, "playedThudSound"))) << "a rest with an empty hook does not thud";

    // A slow strike rests at once; a worm on the hook stays on and thuds at the rest.
    CInstance* worm = Make(Object_Find("Worm"), Real(m_lure, "x"), Real(m_lure, "y"));
    Set(m_lure, "fish", Get(worm, "id"));
    Set(m_lure, "hookedFishSize", 1);
    Set(m_lure, "state", 1);
    Set(m_lure, "speed", 0.5);
    pwl_Object_Lure_User_10(m_lure, m_lure);
    EXPECT_EQ(Real(m_lure, "state"), 0);
    EXPECT_EQ(Real(m_lure, "fish"), Real(worm, "id"));
    EXPECT_TRUE(bool(Get(m_lure, "playedThudSound")));
    EXPECT_EQ(Real(boat, "fish_count"), 1);

    // A bird on the hook stays on as well.
    CInstance* bird = Make(Object_Find("Swooper"), Real(m_lure, "x"), Real(m_lure, "y"));
    // Changing the object without its events keeps the instance and its id and gives it the
    // identity of a bird. Only the kind of thing on the hook differs from a fish that would be
    // landed.
    Builtin("instance_change", bird, {Object_Find("Bird"), false});
    Set(m_lure, "fish", Get(bird, "id"));
    Set(m_lure, "state", 1);
    Set(m_lure, "speed", 0.5);
    pwl_Object_Lure_User_10(m_lure, m_lure);
    EXPECT_EQ(Real(m_lure, "fish"), Real(bird, "id"));
    EXPECT_EQ(Real(boat, "fish_count"), 1);

    // A full boat throws the lure up and to the right and counts no strike.
    Set(m_lure, "fish", -1);
    Set(m_lure, "hookedFishSize", 0);
    Set(boat, "fish_count", 5);
    Set(boat, "fish_limit", 5);
    Set(m_lure, "state", 1);
    // Speed is set before its two components because the engine ties them together: setting speed
    // to 0 afterwards would clear hspeed and vspeed as well.
    Set(m_lure, "speed", 0);
    Set(m_lure, "hspeed", -4);
    Set(m_lure, "vspeed", 2);
    Set(m_lure, "bounces", 2);
    pwl_Object_Lure_Collision_Boat(m_lure, boat);
    // A lure falling at 2 and moving left at 4 must leave with at least 3 upwards and 3 to the
    // right. Up is negative, hence the upper bound on vspeed.
    EXPECT_LE(Real(m_lure, "vspeed"), -3);
    EXPECT_GE(Real(m_lure, "hspeed"), 3);
    EXPECT_EQ(Real(m_lure, "bounces"), 2);
    EXPECT_EQ(Real(m_lure, "state"), 1);

    // The cliff is marked as touched in any state.
    CInstance* cliff = Make(Object_Find("Cliff"), 0, 0);
    for (double state : {0.0, 2.0})
    {
        Set(m_lure, "state", state);
        Set(m_lure, "touched_cliff", false);
        pwl_Object_Lure_Collision_Cliff(m_lure, cliff);
        EXPECT_TRUE(bool(Get(m_lure, "touched_cliff"))) << "state " << state;
    }
}

// Space reels: the reel reads the key straight from the platform's key state, which input recordings (and
// keyboard_key_press, which only queues a game event) do not hold, so the test presses it as the platform does,
// through the event pump.
TEST_F(BoatTest, SpaceHeldThroughTheEventPumpReelsTheLine)
{
    // The lure is put in the water, 400 pixels from the cat, so that there is line to reel in. The
    // frame without a key then shows that wasJustReeling does not become true by itself.
    Set(m_rod, "state", 3);
    Set(m_lure, "state", 2);
    Set(m_lure, "x", Real(m_keeper, "x") + 400);
    Set(m_lure, "y", 1600);
    Set(m_lure, "wasJustReeling", false);
    Frames(1);
    EXPECT_FALSE(bool(Get(m_lure, "wasJustReeling")));
    // The cast is not checked at run time, so it holds only while the window runs on the null
    // event pump. The assertion catches a missing pump, not one of another kind.
    auto* pump = static_cast<Host::NullEventPump*>(Window_Pump());
    ASSERT_TRUE(pump);
    auto space = [&](bool down)
    {
        Host::Event e;
        // The whole event is zeroed first, so that fields the test does not set have no leftover
        // values. Key 32 is the space character.
        std::memset(&e, 0, sizeof e);
        e.kind = down ? Host::EventKind::KeyDown : Host::EventKind::KeyUp;
        e.key.key = 32;
        pump->Push(e);
        // A pushed event only waits in the queue. Processing the messages right away updates the
        // key state before the next frame reads it.
        Window_ProcessMessages();
    };
    space(true);
    Frames(2);
    EXPECT_TRUE(bool(Get(m_lure, "wasJustReeling"))) << "space held reels";
    space(false);
    Frames(2);
    EXPECT_FALSE(bool(Get(m_lure, "wasJustReeling"))) << "let go, the reel stops";
}

// The lure and the pointer share the same y, so a flick runs straight along x and its length can
// be read from x alone.
TEST_F(BoatTest, CtrlFlicksOncePerPressWithinItsReachAndNotThroughAWall)
{
    Set(m_rod, "upgrades", Array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, m_rod));
    const double mx = Builtin("device_mouse_x", m_lure, {0}).real(), my = Builtin("device_mouse_y", m_lure, {0}).real();
    Set(m_lure, "state", 2);
    Set(m_lure, "touching_rock", false);
    Set(m_lure, "max_flick", 200);
    Set(m_lure, "x", mx - 1000);
    Set(m_lure, "y", my);
    // Every flick uses the whole reach and shortens the next by 50. Starting 1000 left of the
    // pointer, the lure travels 200 + 150 + 100 + 50 = 500 and so never gets to the pointer, which
    // would cut a flick short.
    const double reach[] = {200, 150, 100, 50, 0};
    double x = mx - 1000;
    for (double r : reach)
    {
        // Clearing ctrl_pressed stands for letting go of the key. The event sets it on the first
        // call, which is why the second call below moves nothing.
        Set(m_lure, "ctrl_pressed", false);
        pwl_Object_Lure_Keyboard_Control(m_lure, m_lure);
        x += r;
        EXPECT_NEAR(Real(m_lure, "x"), x, 1e-4) << "reach " << r;
        EXPECT_TRUE(bool(Get(m_lure, "justFlicked")));
        pwl_Object_Lure_Keyboard_Control(m_lure, m_lure);
        EXPECT_NEAR(Real(m_lure, "x"), x, 1e-4) << "held Ctrl acts once";
    }
    EXPECT_EQ(Real(m_lure, "max_flick"), 0);

    // A wall across the way: the lure stays and the reach is spent all the same.
    Make(Object_Find("LureWall"), mx - 600, my - 32);
    Set(m_lure, "x", mx - 700);
    Set(m_lure, "max_flick", 200);
    Set(m_lure, "ctrl_pressed", false);
    pwl_Object_Lure_Keyboard_Control(m_lure, m_lure);
    EXPECT_EQ(Real(m_lure, "x"), mx - 700);
    EXPECT_EQ(Real(m_lure, "max_flick"), 150);

    // Out of the water or without the upgrade, only the latch.
    Set(m_lure, "x", mx - 300);
    // The reach is still 150 from the wall part and the way to the pointer is free, so a lure that
    // stays put does so because of its state in the first case and the missing upgrade in the
    // second. The key latch is set all the same.
    for (int c = 0; c < 2; ++c)
    {
        Set(m_lure, "state", c == 0 ? 1 : 2);
        if (c == 1)
            Set(m_rod, "upgrades", Array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        Set(m_lure, "ctrl_pressed", false);
        pwl_Object_Lure_Keyboard_Control(m_lure, m_lure);
        EXPECT_EQ(Real(m_lure, "x"), mx - 300) << "case " << c;
        EXPECT_TRUE(bool(Get(m_lure, "ctrl_pressed"))) << "case " << c;
    }
}

// Ctrl with a fish on the hook either lets it go or tugs it towards the pointer; with rock in the
// way it drags the lure through, at the risk of breaking the line.
TEST_F(BoatTest, CtrlTugsOrUnhooksAFishAndDragsThroughRock)
{
    Set(m_rod, "upgrades", Array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, m_rod));
    const double mx = Builtin("device_mouse_x", m_lure, {0}).real(), my = Builtin("device_mouse_y", m_lure, {0}).real();
    // The finicky gear unhooks a Swooper only at full life, 3 of 3; at 2 it is tugged as usual.
    // The other species listed are tugged even with that gear, and Conpas gets a tug of 100 where
    // the rest get 10.
    const struct
    {
        const char* species;
        bool finicky;
        double life;
        bool unhooked;
        double tug;
    } cases[] = {
        {"Swooper", false, 3, false, 10}, {"Swooper", true, 3, true, 0},   {"Swooper", true, 2, false, 10},
        {"Conpas", false, 3, false, 100}, {"Conpas", true, 3, false, 100}, {"Puff", true, 3, false, 10},
        {"Bombat", true, 3, false, 10},   {"Smarty", true, 3, false, 10},
    };
    for (const auto& c : cases)
    {
        // A Swooper turned into the species without its events: the stuck species' own Creates are not built.
        CInstance* f = Make(Object_Find("Swooper"), mx - 100, my);
        Builtin("instance_change", f, {Object_Find(c.species), false});
        Set(f, "state", double(fs_hooked));
        Set(f, "life", c.life);
        Set(f, "MAX_LIFE", 3);
        Set(f, "isDragging", false);
        Set(f, "thrall_override", 0);
        Set(f, "size", 1);
        Set(m_lure, "fish", Get(f, "id"));
        Set(m_lure, "hookedFishSize", 1);
        Set(m_lure, "state", 2);
        Set(m_lure, "x", mx - 100);
        Set(m_lure, "y", my);
        Set(m_lure, "touching_rock", false);
        Set(m_lure, "ctrl_pressed", false);
        Set(m_keeper, "gear_finicky", c.finicky);
        pwl_Object_Lure_Keyboard_Control(m_lure, m_lure);
        const std::string what =
            std::string(c.species) + (c.finicky ? " finicky" : "") + " life " + std::to_string(int(c.life));
        EXPECT_EQ(Real(m_lure, "fish") == -1, c.unhooked) << what;
        if (!c.unhooked)
        {
            // A tug is written to the fish as an override of its own pull. The lure is 100 pixels
            // left of the pointer at the same height, so the direction is 0 degrees.
            EXPECT_EQ(Real(f, "thrall_override"), c.tug) << what;
            EXPECT_NEAR(Real(f, "thrall_override_angle"), 0, 1e-4) << what << ": towards the pointer";
        }
        else
            EXPECT_EQ(Real(f, "lungeCooldown"), 60) << what;
        // The fish is removed and the hook emptied before the next row, since a fish that was only
        // tugged is still on the line.
        Builtin("instance_destroy", f, {});
        Set(m_lure, "fish", -1);
        Set(m_lure, "hookedFishSize", 0);
    }
    Set(m_keeper, "gear_finicky", false);

    // Drags on rock under a fixed seed: how often the line breaks, with and without a fish.
    const struct
    {
        bool fish;
        double odds;
    } drags[] = {{true, 0.12}, {false, 0.05}};
    CInstance* hooked = Make(Object_Find("Swooper"), mx - 100, my);
    for (const auto& d : drags)
    {
        // The same seed for both rows makes the count of breaks repeat exactly from run to run.
        Builtin("random_set_seed", nullptr, {1234});
        int breaks = 0;
        const int n = 2000;
        for (int i = 0; i < n; ++i)
        {
            // Everything a drag or a break may change is set again for each of the 2000 tries, so
            // that they are independent of each other.
            Set(hooked, "state", double(fs_hooked));
            Set(hooked, "isDragging", false);
            Set(m_lure, "hookedFishSize", d.fish ? 1 : 0);
            // The explicit Value gives both branches of the choice the same type; -1 is the empty
            // hook.
            Set(m_lure, "fish", d.fish ? Get(hooked, "id") : pwl::Value(-1));
            Set(m_lure, "state", 2);
            Set(m_lure, "size", 1);
            Set(m_lure, "x", mx - 100);
            Set(m_lure, "y", my);
            Set(m_lure, "touching_rock", true);
            Set(m_lure, "max_flick", 200);
            Set(m_lure, "fowled", true);
            Set(m_lure, "tether_tension", 99);
            Set(m_lure, "ctrl_pressed", false);
            pwl_Object_Lure_Keyboard_Control(m_lure, m_lure);
            // The reach of 200 is longer than the 100 to the pointer, and the lure must stop at
            // the pointer, not overshoot it. The distance is the same whether or not the line
            // breaks.
            EXPECT_NEAR(Real(m_lure, "x"), mx, 1e-4) << "the drag reaches the pointer";
            // A size of -2 marks a broken line. A drag that does not break it frees the lure:
            // fowled is cleared and the tension of 99 falls to 0.
            if (Real(m_lure, "size") == -2)
                ++breaks;
            else
            {
                EXPECT_FALSE(bool(Get(m_lure, "fowled")));
                EXPECT_EQ(Real(m_lure, "tether_tension"), 0);
            }
        }
        // The margin of 0.025 allows for chance in 2000 tries but still tells the rows apart:
        // 0.095 to 0.145 with a fish, 0.025 to 0.075 without.
        EXPECT_NEAR(double(breaks) / n, d.odds, 0.025) << "fish " << d.fish;
    }
}

// Calls the fouling script with a healthy fish to see which way it pulls, then with one condition
// missing at a time, and last lets the End Step hold a fouled lure.
TEST_F(BoatTest, RockFoulsALineWithAHealthyFishAndTheProbePicksThePull)
{
    // The probe looks for rock around the lure, so the room's own rocks and walls are removed;
    // only those placed by a row can then affect the angle.
    for (const char* rock : {"CaveRock", "Rock", "SeabedRock", "LureWall"})
        Builtin("instance_destroy", nullptr, {Object_Find(rock)});
    const double lx = 5000, ly = 3000;
    // A rock small enough to fill only one probed direction, 100 pixels from the lure. The sine is
    // subtracted because y grows downwards while angles turn upwards: 90 degrees puts it straight
    // above.
    auto smallRock = [&](double angle)
    {
        const double r = angle * M_PI / 180;
        CInstance* rock = Make(Object_Find("CaveRock"), lx + 100 * std::cos(r), ly - 100 * std::sin(r));
        Set(rock, "image_xscale", 0.04);
        Set(rock, "image_yscale", 0.08);
        return rock;
    };
    // The pull is half a turn from the direction chosen: 100 + 180 = 280 for the first row and 130
    // + 180 = 310 for the second. With no rock at all the result is again 280.
    const struct
    {
        const char* what;
        std::vector<double> rocks;
        double angle;
    } probes[] = {
        {"rock above, water at 100", {90}, 280},
        {"water above, rock at 130", {130}, 310},
        {"nothing found", {}, 280},
    };
    for (const auto& p : probes)
    {
        std::vector<CInstance*> made;
        for (double a : p.rocks)
            made.push_back(smallRock(a));
        CInstance* f = Hooked(10, 3);
        Set(m_lure, "x", lx);
        Set(m_lure, "y", ly);
        Set(m_lure, "size", 1);
        Set(m_lure, "fowled", false);
        Set(m_lure, "tether_tension", -5);
        Set(m_lure, "max_tether_tension", 0);
        Call(pwl_Script_lure_fowl, m_lure);
        EXPECT_TRUE(bool(Get(m_lure, "fowled"))) << p.what;
        EXPECT_EQ(Real(m_lure, "fowl_angle"), p.angle) << p.what;
        EXPECT_EQ(Real(m_lure, "tether_tension"), 0) << p.what << ": raised to the carried tension";
        EXPECT_EQ(Real(m_lure, "x"), lx) << p.what;
        // The rocks and the fish are removed so that the next probe starts in empty water.
        for (CInstance* r : made)
            Builtin("instance_destroy", r, {});
        Builtin("instance_destroy", f, {});
    }

    // A touch that does not foul: back to the previous place, stopped, 40 more tension.
    const struct
    {
        const char* what;
        double hooked, life, size;
        bool fowledBefore;
        double tension;
    } touches[] = {
        {"empty hook", 0, 3, 1, false, 40},
        {"tired fish", 1, 2, 1, false, 40},
        {"already fouled", 1, 3, 1, true, 40},
        {"broken line", 1, 3, -2, false, 0},
    };
    for (const auto& t : touches)
    {
        CInstance* f = Hooked(10, t.life);
        Set(m_lure, "hookedFishSize", t.hooked);
        Set(m_lure, "size", t.size);
        Set(m_lure, "fowled", t.fowledBefore);
        Set(m_lure, "x", lx);
        Set(m_lure, "y", ly);
        // The previous position is set by hand because no frame has run to record one. The lure
        // returns there, so x ends at lx - 7.
        Set(m_lure, "xprevious", lx - 7);
        Set(m_lure, "yprevious", ly - 3);
        Set(m_lure, "tether_tension", 100);
        Call(pwl_Script_lure_fowl, m_lure);
        EXPECT_EQ(Real(m_lure, "tether_tension"), 100 + t.tension) << t.what;
        EXPECT_EQ(Real(m_lure, "x"), t.tension > 0 ? lx - 7 : lx) << t.what;
        EXPECT_EQ(bool(Get(m_lure, "fowled")), t.fowledBefore) << t.what;
        Builtin("instance_destroy", f, {});
    }

    // Fouled: the End Step pins the lure and adds 10; on the wall the touch adds 40 more.
    Set(m_lure, "state", 2);
    Set(m_lure, "size", 1);
    Set(m_lure, "hookedFishSize", 0);
    Set(m_lure, "fish", -1);
    Set(m_lure, "fowled", true);
    Set(m_lure, "fowled_x", lx);
    Set(m_lure, "fowled_y", ly);
    Set(m_lure, "tether_tension", 0);
    // The lure is moved 30 pixels off its fouled place, and the End Step must bring it back to
    // fowled_x.
    Set(m_lure, "x", lx + 30);
    pwl_Object_Lure_Step_End(m_lure, m_lure);
    EXPECT_EQ(Real(m_lure, "x"), lx);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 10);
    // The wall is placed over the pinned lure. This End Step adds 10 for being fouled and 40 for
    // the touch, taking the tension from 10 to 60.
    Make(Object_Find("LureWall"), lx - 32, ly - 32);
    pwl_Object_Lure_Step_End(m_lure, m_lure);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 60);
    EXPECT_TRUE(bool(Get(m_lure, "touching_rock")));
}

// The End Step turns a marked touch of the cliff into a worm on the hook, given the upgrade, an
// empty hook and no bomb.
TEST_F(BoatTest, AWormComesUpAtTheCliffWithTheRightGearUnlessABombHangsOnTheLine)
{
    const struct
    {
        const char* what;
        double attracts;
        bool bomb;
        int worms;
    } digs[] = {{"worm upgrade", 1, false, 1}, {"no upgrade", 0, false, 0}, {"a bomb on the line", 1, true, 0}};
    for (const auto& d : digs)
    {
        // Worms and bombs of the row before are cleared, so the count of worms belongs to this row
        // alone.
        Builtin("instance_destroy", nullptr, {Object_Find("Worm")});
        Builtin("instance_destroy", nullptr, {Object_Find("Bomb")});
        // The bomb is made at 0, 0 and is not linked to the lure's fish variable; that it exists
        // is enough to stop the worm.
        if (d.bomb) Make(Object_Find("Bomb"), 0, 0);
        Set(m_rod, "worm_attracts", d.attracts);
        Set(m_lure, "state", 1);
        Set(m_lure, "hookedFishSize", 0);
        Set(m_lure, "fish", -1);
        Set(m_lure, "fowled", false);
        Set(m_lure, "touched_cliff", true);
        pwl_Object_Lure_Step_End(m_lure, m_lure);
        EXPECT_EQ(Count("Worm"), d.worms) << d.what;
        if (d.worms)
        {
            EXPECT_EQ(Real(First("Worm"), "state"), fs_hooked) << d.what;
        }
        // With the upgrade the touch is cleared even when the bomb prevents the worm, so it cannot
        // give one later. Without the upgrade the mark is left standing.
        EXPECT_EQ(bool(Get(m_lure, "touched_cliff")), d.attracts == 0) << d.what << ": the touch is used up";
    }
}

} // namespace boat_test
