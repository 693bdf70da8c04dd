// The lure tools in the game's own data file: the attachment base's placement in the line's frame, bombs with their
// stacks, blast and partner, the explosion effect, the rocket's burn, the big hooks' swing and casts, a huge fish at
// the lure, the lightbulb's life on the fake clock, the trawler net and the fish it nets, and the Bombat's lunge.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Input/IO_Input.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Object/Object_Main.h"
#include "fish/Fish.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

// Runs single event handlers and scripts of the lure tools against hand-made situations and
// compares the resulting instance variables with values worked out independently in C++. A test
// places the lure with LureAt, makes the tool, sets the variables that matter and then calls
// Perform or Call; a few tests run real frames where input or the clock is involved. Tools take
// their place from the lure when they are made, so the lure is normally placed first. World
// objects are shared by the rows of a table, which is why rows clean up or reset what the previous
// row left. NetTest adds a finished net rig to this, and NetPicture instead runs the game with a
// window to compare drawn pixels with a stored image.
PWL_DECLARE_SCRIPT(fish_check_trawler)
PWL_DECLARE_SCRIPT(fish_in_net)
PWL_DECLARE_SCRIPT(fish_huge_touch_lure)
PWL_DECLARE_SCRIPT(bombat_lunge)

namespace
{

// The fish states as the fish hold them (numbers).
constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_caught = game::fish::fs_caught, fs_nothungry = game::fish::fs_nothungry,
                 fs_dead = game::fish::fs_dead, fs_bombed = game::fish::fs_bombed, fs_fleeing = game::fish::fs_fleeing,
                 fs_deadfloat = game::fish::fs_deadfloat, fs_netted = game::fish::fs_netted;
constexpr double kPi = 3.14159265358979323846;
// Event numbers for event_perform: step (end step 2), other (user event n is 10 + n), draw.
constexpr int32_t kStep = 3, kEndStep = 2, kOther = 7, kDraw = 8;

using road_game::ReadBytes;

// Fixture for the tests that need the world room but no drawn picture. Its helpers act on the
// Keeper, rod and lure that the base class provides as m_keeper, m_rod and m_lure, so changes made
// through them last until the test ends or sets them again.
class ToolsTest : public fish_room::WorldRoom
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        // A fatal check, because the tests dereference the world's instances at once and would
        // have nothing to work on if the room had not been entered.
        ASSERT_TRUE(EnterWorld(ReadBytes(PW_DATA_WIN), {"Fish", "Icons"}));
    }

    // Ids come back as doubles, like other script numbers, which is why callers cast them to
    // int32_t before passing them to Alive or Instance_Find.
    static double Id(CInstance* i) { return Real(i, "id"); }
    // Runs one handler on one instance at once, with no frame around it. The engine's own work
    // between events, such as adding hspeed to x or counting alarms down, therefore does not
    // happen, and tests that need it do it by hand.
    static void Perform(CInstance* i, int32_t type, int32_t sub) { Builtin("event_perform", i, {type, sub}); }
    // Sets one entry of the rod's upgrades array to 1 or 0. The tests below use entry 16 for the
    // detonator, 18 for the bomb stack and 22 for the bulb guard. The entry stays set for later
    // rows, so tables set it in both directions.
    void Upgrade(int32_t which, bool on) { Builtin("array_set", m_rod, {Get(m_rod, "upgrades"), which, on ? 1 : 0}); }
    // The frame factor 0.5 or 1 for handlers performed outside a frame.
    void Factor(double k)
    {
        // Both variables are written so that the factor does not depend on what the last real
        // frame left in them.
        Set(m_keeper, "DELTA_INSTANT", 1);
        Set(m_keeper, "time_scalar", k);
    }
    // The lure at (x, y) on a line of direction theta, in `state`.
    void LureAt(double x, double y, double theta, double state)
    {
        // In these tests state 0 is the lure at the rod, 1 in flight and 2 in the water. Only the
        // lure's own variables are written, so a tool that already exists keeps its old place
        // until its next handler runs.
        Set(m_lure, "x", x);
        Set(m_lure, "y", y);
        Set(m_lure, "tether_direction", theta);
        Set(m_lure, "state", state);
    }
    // The position (0, 0) does not matter for tools built on the attachment base, because their
    // Create moves them to the lure. An object without that base would stay at (0, 0), so such
    // objects are made with Make and a real position.
    CInstance* Tool(const char* object) { return Make(Object_Find(object), 0, 0); }
    // A free fish of the species at (x, y): a Swooper's record (species without a size class of their own cannot be
    // made alone), turned into the species without its events.
    CInstance* FishAt(const char* species, double x, double y)
    {
        CInstance* f = Make(Object_Find("Swooper"), x, y);
        // The false argument keeps the change from running destroy and create events, so the fish
        // keeps the variables it got as a Swooper and only its object differs.
        if (std::string(species) != "Swooper") Builtin("instance_change", f, {Object_Find(species), false});
        // The path is ended so that the fish stays where the test put it; its state is then set by
        // hand to the one of a fish that swims freely.
        Builtin("path_end", f);
        Set(f, "state", fs_onpath);
        return f;
    }
};

// ---- The attachment base ----

TEST_F(ToolsTest, AttachmentSitsInTheLinesFrameAndTurnsWithIt)
{
    // The rows mix line directions with offsets along and across the line and with a turn of the
    // tool's own. Row two is easy to follow: at 270 degrees the cosine is 0 and the sine -1, so
    // along -16 and across 2 put the tool at (3002, 1516) for a lure at (3000, 1500), with
    // image_angle 270 + 90 - 90 = 270.
    const struct
    {
        double theta, along, across, angle;
    } rows[] = {{0, -16, 2, -90}, {270, -16, 2, -90}, {300, 23, 2, -90}, {300, 5, 0, 0}, {270, 8, 7, -90}};
    for (const auto& r : rows)
    {
        // The lure must be placed before the tool is made, since the checks that follow expect the
        // tool to have taken the lure's position in its Create.
        LureAt(3000, 1500, r.theta, 0);
        CInstance* a = Tool("PowerUp");
        // The base's Create puts the new attachment on the lure, half size, frame 1, still.
        EXPECT_EQ(Real(a, "x"), 3000);
        EXPECT_EQ(Real(a, "y"), 1500);
        EXPECT_EQ(Real(a, "image_xscale"), 0.5);
        EXPECT_NEAR(Real(a, "depth"), -3.1, 1e-6);
        EXPECT_EQ(Real(a, "image_index"), 1);
        // The offsets are overwritten after Create, so the row's numbers and not PowerUp's own
        // values decide where the end step puts it.
        Set(a, "ATTACH_DISTANCE", r.along);
        Set(a, "ATTACH_DISTANCE_VERT", r.across);
        Set(a, "angle", r.angle);
        Perform(a, kStep, kEndStep);
        const double t = r.theta * kPi / 180;
        // The room's y axis points down while angles turn counterclockwise, hence the opposite
        // signs of the sine in x and in y. A positive along moves the tool back against the line's
        // direction.
        EXPECT_NEAR(Real(a, "x"), 3000 - r.along * std::cos(t) - r.across * std::sin(t), 1e-3) << r.theta;
        EXPECT_NEAR(Real(a, "y"), 1500 + r.along * std::sin(t) - r.across * std::cos(t), 1e-3) << r.theta;
        // Not wrapped: 300 + 90 + 0 is 390.
        EXPECT_EQ(Real(a, "image_angle"), r.theta + 90 + r.angle) << r.theta;
        Builtin("instance_destroy", a);
    }
}

// ---- Bombs ----

TEST_F(ToolsTest, BombsStackOnlyWithBombStackAndAPurchaseNeverLeavesTwo)
{
    // Row two is the telling one: two bombs bought without the upgrade show 2 stacks while the
    // lure is at the rod, and the surplus is dropped to 1 only once it flies. With the upgrade,
    // three bought stay three.
    const struct
    {
        bool bombStack;
        int32_t bought;
        double stacksWhenFlying;
    } rows[] = {{false, 1, 1}, {false, 2, 1}, {true, 3, 3}};
    for (const auto& r : rows)
    {
        Upgrade(18, r.bombStack);
        LureAt(3000, 1500, 270, 0);
        for (int32_t n = 0; n < r.bought; ++n)
            Tool("Bomb");
        // However many were bought, one instance is left, and the purchases are held in its
        // stacks. This has to hold before First is used, or the checks could look at the wrong
        // bomb.
        ASSERT_EQ(Count("Bomb"), 1);
        CInstance* bomb = First("Bomb");
        EXPECT_EQ(Real(bomb, "stacks"), r.bought);
        EXPECT_EQ(Real(bomb, "pal"), -1);
        // Two steps are run in flight so that a correction made in the first step must also
        // survive the second, and so that image_index has had time to follow the final count.
        Set(m_lure, "state", 1);
        Perform(bomb, kStep, 0);
        Perform(bomb, kStep, 0);
        EXPECT_EQ(Real(bomb, "stacks"), r.stacksWhenFlying);
        EXPECT_EQ(Real(bomb, "image_index"), r.stacksWhenFlying);
        // Each blast uses one stack; the last removes the bomb.
        for (double left = r.stacksWhenFlying - 1; left >= 0; --left)
        {
            // User event 0 is the blast. With three stacks the loop expects 2 and then 1 left;
            // after the third blast stacks is not read, because the bomb has been removed and only
            // the instance count is checked.
            Perform(bomb, kOther, 10);
            if (left > 0)
            {
                EXPECT_EQ(Real(bomb, "stacks"), left);
            }
        }
        EXPECT_EQ(Count("Bomb"), 0);
        // The blasts leave Explosion instances behind, which are removed so that they do not pile
        // up over the rows.
        Builtin("instance_destroy", nullptr, {Object_Find("Explosion")});
    }
}

TEST_F(ToolsTest, BlastReachAndEffectFollowPartnerAndHat)
{
    // Without a partner the effect starts 20 beyond the blast radius, as in 150 + 20 = 170. With a
    // partner the radius is halved first, 150 / 2 + 20 = 95, while explosion_radius itself still
    // reads 150. The hat's scalar multiplies the radius, so BombNoPal goes from 350 to 700.
    const struct
    {
        const char* object;
        double hat;
        bool partner;
        double radius, startRadius;
    } rows[] = {{"Bomb", 1, false, 150, 170},
                {"Bomb", 1, true, 150, 95},
                {"Bomb", 2, false, 300, 320},
                {"BombNoPal", 1, false, 350, 370},
                {"BombNoPal", 2, false, 700, 720}};
    for (const auto& r : rows)
    {
        // The scalar is set before the bomb is made, because explosion_radius is checked straight
        // after its Create.
        Set(m_keeper, "gear_bomb_radius_scalar", r.hat);
        LureAt(3000, 1500, 270, 2);
        CInstance* bomb = Tool(r.object);
        EXPECT_EQ(Real(bomb, "explosion_radius"), r.radius) << r.object;
        CInstance* pal = nullptr;
        if (r.partner)
        {
            // The partner is put 1500 pixels below the bomb, far outside the stun circle, so it
            // cannot be confused with the two fish that measure the reach.
            pal = FishAt("Swooper", 3000, 3000);
            Set(bomb, "pal", Id(pal));
        }
        // A fish whose box reaches 2 pixels into the stun circle, another whose box stops 2 pixels short of it.
        const double reach = r.startRadius - 20;
        // This fish is made at x 0 first because its bounding box can only be read from a live
        // instance. The distance from its origin to its left edge is then used to place both fish
        // by that edge, the one facing the bomb.
        CInstance* in = FishAt("Swooper", 0, Real(bomb, "y"));
        const double toLeftEdge = Real(in, "x") - Real(in, "bbox_left");
        // For a reach of 150 the left edge of this fish lies 148 from the bomb and that of the
        // other 152, so a radius wrong by more than two pixels either way fails one of the two
        // checks.
        Set(in, "x", Real(bomb, "x") + reach - 2 + toLeftEdge);
        CInstance* out = FishAt("Swooper", Real(bomb, "x") + reach + 2 + toLeftEdge, Real(bomb, "y"));
        Perform(bomb, kOther, 10);
        EXPECT_EQ(Real(in, "state"), fs_bombed) << r.object << " " << r.radius;
        EXPECT_EQ(Real(out, "state"), fs_onpath) << r.object << " " << r.radius;
        CInstance* effect = First("Explosion");
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(Real(effect, "START_RADIUS"), r.startRadius);
        EXPECT_EQ(Real(effect, "radius"), 100); // copied in its Create, before the bomb set the start radius
        EXPECT_EQ(Count(r.object), 0);
        for (const char* o : {"Explosion", "Swooper"})
            Builtin("instance_destroy", nullptr, {Object_Find(o)});
    }
}

TEST_F(ToolsTest, BlastStunsOnlyFreeFishAndTimesTheirRecoveryByDepth)
{
    LureAt(3000, 1500, 270, 2);
    Upgrade(18, true);
    CInstance* bomb = Tool("Bomb");
    // The radius covers the whole room, so distance cannot be why a fish is left alone; the state
    // and the species must be.
    Set(bomb, "explosion_radius", 100000);
    // The test sets off three blasts with the same bomb, and five stacks keep it alive through
    // them.
    Set(bomb, "stacks", 5);
    // Fish that are hooked, caught, dead, floating dead or netted must keep their state and their
    // stopped alarm. The free ones are stunned and get an alarm that depends on where they are:
    // 7200 at x 1000 and 18000 at x 2500 and 5000. The kingfish is free too, yet the blast passes
    // over it.
    const struct
    {
        const char* species;
        double x, state, stunned, alarm;
    } rows[] = {
        {"Swooper", 1000, fs_onpath, 1, 7200},        {"Swooper", 2500, fs_returning, 1, 18000},
        {"Swooper", 5000, fs_fleeing, 1, 18000},      {"Swooper", 1000, fs_hooked, 0, -1},
        {"Swooper", 1000, fs_caught, 0, -1},          {"Swooper", 1000, fs_dead, 0, -1},
        {"Swooper", 1000, fs_deadfloat, 0, -1},       {"Swooper", 1000, fs_netted, 0, -1},
        {"Ancient_Kingfish", 1000, fs_onpath, 0, -1},
    };
    std::vector<CInstance*> fish;
    for (const auto& r : rows)
    {
        // The kingfish is an exact object match: a Swooper turned into one without its events.
        fish.push_back(FishAt("Swooper", r.x, 2000));
        // The change comes before the state and alarm are set, so that these two are the last
        // things written to the fish.
        if (std::string(r.species) != "Swooper")
            Builtin("instance_change", fish.back(), {Object_Find(r.species), false});
        Set(fish.back(), "state", r.state);
        // Alarm 0 is stopped so that an untouched fish reads -1 and a time found there afterwards
        // can only come from the blast.
        Builtin("alarm_set", fish.back(), {0, -1});
    }
    Perform(bomb, kOther, 10);
    // Three of the nine rows are free fish of an affected species, and only those are counted.
    EXPECT_EQ(Real(bomb, "fish_bombed"), 3);
    for (size_t n = 0; n < fish.size(); ++n)
    {
        const auto& r = rows[n];
        EXPECT_EQ(Real(fish[n], "state"), r.stunned ? fs_bombed : r.state) << n;
        EXPECT_NEAR(Builtin("alarm_get", fish[n], {0}).real(), r.alarm, 1e-6) << n;
    }
    // Fourteen or fifteen fish in reach: the count the achievement is decided by.
    for (int32_t total : {14, 15})
    {
        for (CInstance* f : fish)
            Set(f, "state", fs_onpath);
        Builtin("instance_destroy", nullptr, {Object_Find("Swooper")});
        // The fish stand 10 apart from x 3000 on, so even the fifteenth, at x 3140, is inside the
        // huge radius.
        for (int32_t n = 0; n < total; ++n)
            FishAt("Swooper", 3000 + n * 10, 2000);
        Perform(bomb, kOther, 10);
        // The count is started anew by each blast: after the 3 of the first blast this reads 14
        // and then 15, not a running total.
        EXPECT_EQ(Real(bomb, "fish_bombed"), total);
    }
}

TEST_F(ToolsTest, BlastTakesTheFightOutOfTheHookedFishAndMakesBait)
{
    // A small catch is killed and becomes bait one size larger than itself, so size 1 gives bait
    // 2. A catch of size 3 only loses its stamina and stays on the line, with the bait left at 0.
    // In the last row the partner of size 2 becomes bait of size 3 although nothing is hooked.
    const struct
    {
        double hookedSize;
        bool partner;
        double lureSize; // the bait after the blast
        bool fishDies;
    } rows[] = {{1, false, 2, true}, {3, false, 0, false}, {0, true, 3, false}};
    for (const auto& r : rows)
    {
        LureAt(3000, 1500, 270, 2);
        Set(m_lure, "size", 0);
        // A value other than -1 is put in first, so that the check in the partner row can tell
        // that the blast cleared it.
        Set(m_lure, "baitTarget", 5);
        CInstance* hooked = nullptr;
        if (r.hookedSize > 0)
        {
            hooked = FishAt("Swooper", 3000, 1600);
            Set(hooked, "state", fs_hooked);
            Set(hooked, "stamina", 50);
            Set(hooked, "isDragging", true);
            // The lure and the fish each hold their side of the catch: the fish its state, the
            // lure the fish's id and size. All of them are set here, because no real bite has
            // linked the two.
            Set(m_lure, "fish", Id(hooked));
            Set(m_lure, "hookedFishSize", r.hookedSize);
        }
        else
        {
            Set(m_lure, "fish", -1);
            Set(m_lure, "hookedFishSize", 0);
        }
        CInstance* bomb = Tool("Bomb");
        if (r.partner)
        {
            CInstance* bombat = FishAt("Bombat", 3000, 1600);
            Set(bombat, "size", 2);
            Set(bomb, "pal", Id(bombat));
            Perform(bomb, kStep, kEndStep); // the partner rides with the bomb
            EXPECT_EQ(Real(bombat, "x"), Real(bomb, "x"));
            EXPECT_EQ(Real(bombat, "y"), Real(bomb, "y"));
        }
        // It is created just before the blast, so the text searched below comes from the blast and
        // not from the preparation.
        DebugOutput output;
        Perform(bomb, kOther, 10);
        EXPECT_EQ(Real(m_lure, "size"), r.lureSize) << r.hookedSize;
        EXPECT_EQ(Real(bomb, "pal"), -1);
        if (hooked)
        {
            EXPECT_EQ(Real(hooked, "stamina"), 0);
            EXPECT_FALSE(static_cast<bool>(Get(hooked, "isDragging")));
            EXPECT_NE(output.text.find("Fish on lure had stamina set to 0!"), std::string::npos);
            // The lure's fish being -1 is how an emptied hook shows, so this one comparison covers
            // both the killed catch and the one that stays.
            EXPECT_EQ(Real(m_lure, "fish") == -1, r.fishDies);
        }
        if (r.partner)
        {
            EXPECT_EQ(Real(m_lure, "baitTarget"), -1);
        }
        for (const char* o : {"Explosion", "Swooper", "Bombat"})
            Builtin("instance_destroy", nullptr, {Object_Find(o)});
    }
}

// A partner removed other than by its death counts as none: the bomb keeps working and blasts at full reach.
TEST_F(ToolsTest, PartnerThatIsGoneCountsAsNone)
{
    LureAt(3000, 1500, 270, 2);
    // The hook is emptied and the bait set to 1, so that a change of size could only come from
    // treating the vanished partner as present.
    Set(m_lure, "fish", -1);
    Set(m_lure, "hookedFishSize", 0);
    Set(m_lure, "size", 1);
    CInstance* bomb = Tool("Bomb");
    CInstance* pal = FishAt("Swooper", 3000, 1600);
    Set(bomb, "pal", Id(pal));
    // The fish is destroyed without telling the bomb, which leaves pal holding the id of an
    // instance that no longer exists.
    Builtin("instance_destroy", pal);
    ErrorOutput errors;
    // The end step is where the stale id is noticed and pal goes back to -1. It runs before the
    // blast here, so the blast already finds no partner.
    Perform(bomb, kStep, kEndStep);
    EXPECT_EQ(Real(bomb, "pal"), -1);
    Perform(bomb, kOther, 10);
    EXPECT_EQ(errors.text, "");
    // 170 is the full 150 + 20; a partner still counted would have given 95.
    EXPECT_EQ(Real(First("Explosion"), "START_RADIUS"), 170);
    EXPECT_EQ(Real(m_lure, "size"), 1); // no bait step without a partner or a catch
}

TEST_F(ToolsTest, BombWithoutPartnerThrowsFishAwayAndNeverAboveTheSea)
{
    CInstance* bomb = Make(Object_Find("BombNoPal"), 4000, 3000);
    EXPECT_EQ(Real(bomb, "x"), 4000); // no attachment parent: it stays where it was made
    // The three fish cover the cases that matter: one straight above, one exactly on the bomb, for
    // which no direction exists, and one to the side. A thrown fish gets a goal 10000 pixels away
    // along the line from the bomb through it, and the fish on the bomb is sent straight down.
    CInstance* above = FishAt("Swooper", 4000, 2950);
    CInstance* centre = FishAt("Swooper", 4000, 3000);
    CInstance* right = FishAt("Swooper", 4100, 3000);
    Perform(bomb, kOther, 10);
    EXPECT_EQ(Real(above, "direction"), 90);
    EXPECT_EQ(Real(above, "bombed_y"), 1294); // 2950 - 10000, raised to the sea
    EXPECT_GE(Real(above, "speed"), 10);
    EXPECT_LT(Real(above, "speed"), 40);
    EXPECT_EQ(Real(centre, "bombed_x"), 4000);
    EXPECT_EQ(Real(centre, "bombed_y"), 16000 + 1000); // the room's height and 1000 more
    // The fish at 4100 lies directly to the right, so its goal is 4100 + 10000 = 14100 at an
    // unchanged y.
    EXPECT_NEAR(Real(right, "bombed_x"), 14100, 1e-6);
    EXPECT_NEAR(Real(right, "bombed_y"), 3000, 1e-6);
    EXPECT_EQ(Count("BombNoPal"), 0);
}

TEST_F(ToolsTest, DetonatorSetsTheBombOffOnARightPressAnywhere)
{
    LureAt(3000, 1500, 270, 2);
    // The order is needed: the first pass, without the upgrade, must leave its bomb in place, and
    // the second pass sets off that same bomb. A new one is made only if none is left.
    for (bool detonator : {false, true})
    {
        Upgrade(16, detonator);
        if (Count("Bomb") == 0) Tool("Bomb");
        // The press goes through the input layer, and the frame after it lets the game see it. The
        // release gets a frame of its own, so that the next pass begins with a fresh press and not
        // with a button still held.
        IO_OnMouseDown(2, 10, 10);
        Frames(1);
        IO_OnMouseUp(2, 10, 10);
        Frames(1);
        EXPECT_EQ(Count("Bomb"), detonator ? 0 : 1) << detonator;
        EXPECT_EQ(Count("Explosion"), detonator ? 1 : 0) << detonator;
    }
}

// ---- The explosion ----

TEST_F(ToolsTest, ExplosionShrinksWithTheSquareOfTheTimeLeft)
{
    CInstance* e = Make(Object_Find("Explosion"), 3000, 2000);
    // The start radius is written after Create, as the bomb does it, so the steps below must work
    // from this value and not from the radius copied at creation.
    Set(e, "START_RADIUS", 170);
    EXPECT_EQ(Real(e, "image_alpha"), 0.5);
    // The life is 20 steps and the radius is the start radius times the square of the share left.
    // After step 1 that is 170 x (19/20)^2 = 153.425, after step 10 a quarter, 42.5, and after
    // step 19 it is 170 / 400 = 0.425.
    const struct
    {
        int32_t step;
        double radius;
    } rows[] = {{1, 153.425}, {10, 42.5}, {19, 0.425}};
    int32_t done = 0;
    for (const auto& r : rows)
    {
        // The step count carries over between rows, so the second row runs nine more steps, not
        // ten.
        for (; done < r.step; ++done)
            Perform(e, kStep, 0);
        EXPECT_NEAR(Real(e, "radius"), r.radius, 1e-4) << r.step;
    }
    Perform(e, kDraw, 0);
    // The effect draws half transparent, so its draw handler must put the global alpha back to 1
    // or whatever is drawn next would be faded as well.
    EXPECT_EQ(Builtin("draw_get_alpha", nullptr).real(), 1);
    // This is the twentieth step, which uses up the time and removes the effect.
    Perform(e, kStep, 0);
    EXPECT_FALSE(Alive(static_cast<int32_t>(Id(e))));
}

// ---- The rocket ----

TEST_F(ToolsTest, RocketBurnsItsFuelInSteps)
{
    // Fuel goes down by the frame factor and not by one a step: 30 units last 60 steps at factor
    // 0.5 and 30 steps at factor 1. The thrust is scaled the same way, so the total push is equal
    // at both frame rates.
    const struct
    {
        double factor;
        int32_t burningSteps;
    } rows[] = {{0.5, 60}, {1, 30}};
    for (const auto& r : rows)
    {
        LureAt(3000, 1500, 0, 0);
        CInstance* rocket = Tool("Rocket");
        Perform(rocket, kStep, kEndStep);
        EXPECT_EQ(Real(rocket, "fuel"), 30);
        Factor(r.factor);
        // The lure is put into a flight that calls for thrust: above the water, moving away and
        // falling fast. No motion is applied between the handlers, so this stays true and only an
        // empty tank can end the burn.
        Set(m_lure, "state", 1);
        Set(m_lure, "x", 2000);
        Set(m_lure, "y", 1000);
        Set(m_lure, "hspeed", 5);
        Set(m_lure, "vspeed", 20);
        int32_t burned = 0;
        // The limit of 200 is well above the 60 steps expected, so a rocket that never runs dry
        // ends in a failed count and not in an endless loop.
        for (int32_t n = 0; n < 200; ++n)
        {
            Perform(rocket, kStep, kEndStep);
            // The flag is read after the handler, so the step that finds the tank empty is not
            // counted as burning.
            if (!static_cast<bool>(Get(rocket, "burning"))) break;
            ++burned;
            EXPECT_NEAR(Real(m_lure, "rocket_thrust"), 1.1 * r.factor, 1e-12);
            EXPECT_EQ(Real(rocket, "image_angle"), 0);
        }
        EXPECT_EQ(burned, r.burningSteps) << r.factor;
        // Back at the rod it is full again; in the water it is spent.
        Set(m_lure, "state", 0);
        Perform(rocket, kStep, kEndStep);
        EXPECT_EQ(Real(rocket, "fuel"), 30);
        Set(m_lure, "state", 2);
        Perform(rocket, kStep, kEndStep);
        EXPECT_EQ(Count("Rocket"), 0);
    }
}

TEST_F(ToolsTest, RocketBurnsOnlyWhileTheLureDropsShortOfTheTarget)
{
    Factor(0.5);
    LureAt(3000, 1500, 0, 1);
    Set(m_rod, "rod_id", 0);
    const double keeperX = Real(m_keeper, "x");
    CInstance* rocket = Tool("Rocket");
    // With rod_id 0 the target lies 1180 to the right of where the Keeper stands at the first
    // flight step. It is computed before the rows start moving the Keeper.
    const double target = keeperX + 1180;
    // x, y, hspeed, vspeed -> burning
    const struct
    {
        double x, y, hs, vs;
        bool burning;
    } rows[] = {
        {target - 500, 1000, 5, 20, true},  // dropping too fast, short of the target
        {target + 1, 1000, 5, 20, false},   // beyond the target
        {target - 500, 1300, 5, 20, false}, // below the water line
        {target - 500, 1000, 0, 20, false}, // not moving away
        {target - 500, 1000, 5, -60, false} // on a path that reaches further already
    };
    // The same rocket serves for every row and burns in just one of them, so its 30 units of fuel
    // cannot run out and be mistaken for a condition that forbids burning.
    for (const auto& r : rows)
    {
        Set(m_lure, "x", r.x);
        Set(m_lure, "y", r.y);
        Set(m_lure, "hspeed", r.hs);
        Set(m_lure, "vspeed", r.vs);
        Perform(rocket, kStep, kEndStep);
        EXPECT_EQ(static_cast<bool>(Get(rocket, "burning")), r.burning) << r.x << " " << r.y << " " << r.vs;
        // The target is fixed at the first flight step even though the player moves on.
        Set(m_keeper, "x", Real(m_keeper, "x") + 100);
        EXPECT_EQ(pwl::Value(Get(rocket, "target_distance")[0]).real(), target);
    }
    // The time to the target is the distance left over the horizontal speed, 500 / 5 = 100 steps.
    const double time = (target - (target - 500)) / 5;
    Set(m_lure, "x", target - 500);
    Set(m_lure, "y", 1000);
    Set(m_lure, "hspeed", 5);
    Perform(rocket, kStep, kEndStep);
    // This is the fall equation, drop = v x t + g x t x t / 2, solved for v. From y 1000 a drop of
    // 244 is left, so over 100 steps v is 2.44 minus 50 times the gravity. A lure that falls
    // faster than this would land short, which is when the rocket pushes.
    EXPECT_NEAR(Real(rocket, "target_y_velocity"), 244 / time - 0.5 * Real(m_lure, "LURE_GRAVITY") * time, 1e-4);
}

// ---- Big hooks ----

TEST_F(ToolsTest, BigHookSwingsAsAPendulumOnTheLine)
{
    // push turns the lure's sideways movement into swing speed, pull draws the hook back to
    // hanging straight, and keep is the share of speed left after a step. In flight the hook
    // swings loosely; in states 2 and 3 it reacts more strongly but is damped much harder.
    const struct
    {
        double state, push, pull, keep;
    } rows[] = {{1, 0.05, 0.02, 0.8}, {2, 1, 0.5, 0.25}, {3, 1, 0.5, 0.25}};
    for (const auto& r : rows)
    {
        LureAt(3000, 1500, 270, r.state);
        CInstance* hook = Tool("BigHook");
        double swing = 0, vel = 0, x = 3000;
        for (int32_t n = 0; n < 12; ++n)
        {
            const double prev = x;
            // Four steps to the right and then eight to the left make the hook swing out and come
            // back, so both signs of the push are covered.
            x += n < 4 ? 7 : -3;
            Set(m_lure, "xprevious", prev);
            Set(m_lure, "x", x);
            Perform(hook, kStep, kEndStep);
            EXPECT_NEAR(Real(hook, "image_angle"), swing, 1e-4) << n; // last step's swing
            // The order of these lines matters, since push and pull act before the damping and the
            // swing takes the new speed. In state 1 the first step gives -7 x 0.05 = -0.35, damped
            // to -0.28, and the swing becomes -0.28; the second gives a swing of about -0.7795.
            vel += (prev - x) * r.push;
            // Shortest turn back to zero, kept between -180 and 180. A swing of 200 gives -200,
            // which becomes 160, so the hook goes on round the nearer way.
            double diff = std::fmod(-swing, 360);
            if (diff > 180) diff -= 360;
            if (diff < -180) diff += 360;
            vel += diff * r.pull;
            vel *= r.keep;
            swing += vel;
            EXPECT_NEAR(Real(hook, "swing"), swing, 1e-4) << r.state << " " << n;
        }
        Builtin("instance_destroy", hook);
    }
    // Past 110 degrees the swing jumps to 120.
    CInstance* hook = Tool("BigHook2");
    EXPECT_NEAR(Real(hook, "image_xscale"), 0.65, 1e-6);
    LureAt(3000, 1500, 270, 1);
    Set(m_lure, "xprevious", 3000);
    // With the lure still, a swing of 109 and a speed of 20 give (20 - 2.18) x 0.8 = 14.256, which
    // would take the hook to about 123.3; the handler holds it at exactly 120. The second pass
    // mirrors this to the left.
    for (double start : {109.0, -109.0})
    {
        Set(hook, "swing", start);
        Set(hook, "swing_vel", start > 0 ? 20 : -20);
        Perform(hook, kStep, kEndStep);
        EXPECT_EQ(Real(hook, "swing"), start > 0 ? 120 : -120);
    }
}

TEST_F(ToolsTest, BigHookWearsOutAfterItsCastsInTheWater)
{
    // The hook lasts one cast by itself, and the hat's number is added to it.
    const struct
    {
        double hatCasts;
        int32_t castsLasted;
    } rows[] = {{0, 1}, {1, 2}};
    for (const auto& r : rows)
    {
        Set(m_keeper, "gear_hook_casts", r.hatCasts);
        LureAt(3000, 1500, 270, 0);
        CInstance* hook = Tool("BigHook");
        // The id is kept apart from the pointer, because the question asked later is whether an
        // instance with this number still exists.
        const double id = Id(hook);
        int32_t casts = 0;
        // A cast that never reaches the water is not counted.
        for (double s : {1.0, 0.0})
        {
            Set(m_lure, "state", s);
            Perform(hook, kStep, kEndStep);
        }
        while (Alive(static_cast<int32_t>(id)) && casts < 5)
        {
            // One whole cast: flight, two steps in the water and the return to the rod. The water
            // state is repeated so that a hook that wore down with each step in the water, and not
            // with each cast, would fail the count.
            for (double s : {1.0, 2.0, 2.0, 0.0})
            {
                Set(m_lure, "state", s);
                Perform(hook, kStep, kEndStep);
            }
            ++casts;
        }
        EXPECT_EQ(casts, r.castsLasted) << r.hatCasts;
    }
}

// ---- A huge fish at the lure ----

TEST_F(ToolsTest, HugeFishAtTheLureTakesTheHookStealsOrBites)
{
    enum Hook
    {
        none,
        huge,
        mega
    };
    // The first six rows have bait and no catch, the last four a catch and no bait. Taking the
    // hook needs bait of size 3 and a big enough hook; otherwise the fish steals the bait, leaving
    // -1, and an Abyssal also shows the reason. A catch of size 1, or one of the two rows with a
    // Bombat or a rock, is eaten and the huge fish ends up hooked; the plain Swooper of size 2
    // only loses one of its 3 lives.
    const struct
    {
        const char* huge;
        bool requireMega;
        Hook hook;
        double bait;
        const char* hooked; // species on the hook, or nullptr
        double hookedSize;
        bool rock;
        double state, lureSize;
        const char* message;
        double hookedLife;
        bool eaten;
    } rows[] = {
        {"Abyssal", false, huge, 3, nullptr, 0, false, 3, 3, nullptr, 0, false},
        {"Abyssal", true, huge, 3, nullptr, 0, false, 5, -1, "Message_NeedMegaHook", 0, false},
        {"Abyssal", true, mega, 3, nullptr, 0, false, 3, 3, nullptr, 0, false},
        {"Abyssal", false, none, 3, nullptr, 0, false, 5, -1, "Message_NeedBigHook", 0, false},
        {"Abyssal", false, huge, 2, nullptr, 0, false, 5, -1, "Message_SmallBait", 0, false},
        {"Cave_Shark", false, none, 3, nullptr, 0, false, 5, -1, nullptr, 0, false},
        {"Abyssal", false, none, 0, "Swooper", 2, false, 5, 0, nullptr, 2, false},
        {"Abyssal", false, none, 0, "Worm", 1, false, 3, 1, nullptr, 0, true},
        {"Cave_Shark", false, none, 0, "Bombat", 2, false, 3, 1, nullptr, 0, true},
        {"Abyssal", false, mega, 0, "Swooper", 2, true, 3, 1, nullptr, 0, true},
    };
    for (const auto& r : rows)
    {
        const std::string what = std::string(r.huge) + " " + std::to_string(r.hook) + " " + std::to_string(r.bait) +
                                 " " + (r.hooked ? r.hooked : "-");
        // Hooks, messages, fish and rocks of the previous row are cleared first. A leftover hook
        // would change which bite is allowed, and a leftover message would spoil the counts below.
        for (const char* o : {"BigHook", "BigHook2", "Message", "Swooper", "Worm", "Bombat", "BombRock"})
            Builtin("instance_destroy", nullptr, {Object_Find(o)});
        LureAt(3000, 1500, 270, 2);
        if (r.hook != none) Tool(r.hook == huge ? "BigHook" : "BigHook2");
        Set(m_lure, "size", r.bait);
        // The lure's record of its catch and rock is cleared by hand, since the instances it named
        // may just have been destroyed.
        Set(m_lure, "fish", -1);
        Set(m_lure, "hookedFishSize", 0);
        Set(m_lure, "hasRock", false);
        Set(m_lure, "rock", -1);
        CInstance* hooked = nullptr;
        CInstance* rock = nullptr;
        if (r.hooked)
        {
            hooked = FishAt(r.hooked, 3000, 1500);
            Set(hooked, "size", r.hookedSize);
            Set(hooked, "life", 3);
            Set(hooked, "unbitable", false);
            Set(hooked, "state", fs_hooked);
            Set(m_lure, "fish", Id(hooked));
            Set(m_lure, "hookedFishSize", r.hookedSize);
        }
        if (r.rock)
        {
            rock = Make(Object_Find("BombRock"), 3000, 1500);
            Set(m_lure, "hasRock", true);
            Set(m_lure, "rock", Id(rock));
        }
        CInstance* h = FishAt(r.huge, 3000, 1600);
        Set(h, "size", 3);
        Set(h, "requireMega", r.requireMega);
        // The script is called as if the huge fish had just reached the lure in its lunge, so the
        // starting state has to be the lunging one.
        Set(h, "state", fs_lunging);
        Call(pwl_Script_fish_huge_touch_lure, h, {0, 0, 0, 0, 0});
        EXPECT_EQ(Real(h, "state"), r.state) << what;
        EXPECT_EQ(Real(m_lure, "size"), r.lureSize) << what;
        // The table holds states as plain numbers; comparing them with the named states picks the
        // extra check for the row: a hooked fish must be the one the lure records, and one that
        // lost interest must have its timer running.
        if (r.state == fs_hooked)
        {
            EXPECT_EQ(Real(m_lure, "fish"), Id(h)) << what;
        }
        if (r.state == fs_nothungry)
        {
            EXPECT_EQ(Builtin("alarm_get", h, {0}).real(), Real(h, "NOTHUNGRY_TIMER")) << what;
        }
        // The sum over the three messages catches a wrong message shown in addition to the right
        // one; the check after it then tells which one it was.
        EXPECT_EQ(Count("Message_SmallBait") + Count("Message_NeedBigHook") + Count("Message_NeedMegaHook"),
                  r.message ? 1 : 0)
            << what;
        if (r.message)
        {
            EXPECT_EQ(Count(r.message), 1) << what;
        }
        // An eaten catch is left out here, because its life says nothing once it is gone;
        // hookedLife is a filler in those rows.
        if (hooked && !r.eaten)
        {
            EXPECT_EQ(Real(hooked, "life"), r.hookedLife) << what;
        }
        if (rock)
        {
            EXPECT_FALSE(Alive(static_cast<int32_t>(Id(rock)))) << what;
        }
        Builtin("instance_destroy", h);
    }
}

TEST_F(ToolsTest, HugeFishLeavesAnUnbitableOrEqualCatchAlone)
{
    // Three reasons to leave the catch alone, one in each row: it is marked unbitable, it has no
    // life left, or it is as large as the huge fish, which has size 3. In all three the huge fish
    // goes on lunging and the catch loses no life.
    const struct
    {
        double size, life;
        bool unbitable;
    } rows[] = {{2, 3, true}, {2, 0, false}, {3, 3, false}};
    for (const auto& r : rows)
    {
        LureAt(3000, 1500, 270, 2);
        CInstance* hooked = FishAt("Swooper", 3000, 1500);
        Set(hooked, "size", r.size);
        Set(hooked, "life", r.life);
        Set(hooked, "unbitable", r.unbitable);
        Set(m_lure, "fish", Id(hooked));
        Set(m_lure, "hookedFishSize", r.size);
        CInstance* h = FishAt("Abyssal", 3000, 1600);
        Set(h, "size", 3);
        Set(h, "state", fs_lunging);
        Call(pwl_Script_fish_huge_touch_lure, h);
        EXPECT_EQ(Real(h, "state"), fs_lunging);
        EXPECT_EQ(Real(hooked, "life"), r.life);
        Builtin("instance_destroy", h);
        Builtin("instance_destroy", hooked);
    }
}

// ---- The lightbulb ----

TEST_F(ToolsTest, LightbulbBurnsOutOnTheMillisecondClock)
{
    // The bulb guard raises the limit itself from 4 to 6 minutes. The dark boat leaves the limit
    // at 4 and makes the clock time last twice as long, hence 8.
    const struct
    {
        bool bulbguard, darkBoat;
        double minutes;
    } rows[] = {{false, false, 4}, {true, false, 6}, {false, true, 8}};
    for (const auto& r : rows)
    {
        Upgrade(22, r.bulbguard);
        CInstance* boat = r.darkBoat ? Make(Object_Find("Boat4"), 0, 0) : nullptr;
        Tool("Lightbulb");
        Tool("Lightbulb"); // a second replaces the first
        ASSERT_EQ(Count("Lightbulb"), 1);
        CInstance* bulb = First("Lightbulb");
        // The light is a separate instance that the bulb refers to by id. It must follow the
        // bulb's position and go out together with it, so its id is noted while the bulb still
        // exists.
        const double id = Id(bulb), light = Real(bulb, "light");
        EXPECT_TRUE(Alive(static_cast<int32_t>(light)));
        EXPECT_EQ(Real(bulb, "image_xscale"), 0.25);
        // The limit is in milliseconds, so 4 minutes are 240000. It depends only on the upgrade,
        // also in the row with the boat.
        const double limit = (r.bulbguard ? 6 : 4) * 60000.0;
        EXPECT_EQ(Real(bulb, "time_limit"), limit);
        Frames(1);
        EXPECT_EQ(Real(bulb, "image_index"), r.bulbguard ? 2 : 0);
        EXPECT_EQ(Real(Instance_Find(static_cast<int32_t>(light)), "x"), Real(bulb, "x"));
        // Just before its end (in clock time: doubled with the Dark Boat) it burns; just after it is out.
        const double spawn = Real(bulb, "spawn_time");
        // The fake clock counts in microseconds, so the life in milliseconds is multiplied by 1000
        // once more.
        const int64_t lifeUs = static_cast<int64_t>(r.minutes * 60000.0 * 1000);
        // For a 4 minute bulb this stops 0.25 seconds before the end, and the next advance of 0.4
        // seconds goes past it. The margin is kept small so that a limit wrong by even a second
        // fails.
        Driver().Clock().Advance(lifeUs - 50000 * (r.darkBoat ? 2 : 1) - 200000);
        Frames(1);
        EXPECT_TRUE(Alive(static_cast<int32_t>(id))) << r.minutes << " " << spawn;
        Driver().Clock().Advance(400000);
        Frames(1);
        EXPECT_FALSE(Alive(static_cast<int32_t>(id))) << r.minutes;
        EXPECT_FALSE(Alive(static_cast<int32_t>(light))) << r.minutes;
        // The boat doubles the life while it exists, so it must not be left for another row.
        if (boat) Builtin("instance_destroy", boat);
    }
}

// ---- The trawler net ----

class NetTest : public ToolsTest
{
  protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // The rig's springs react to the Keeper's movement, so the Keeper is stopped before the
        // net is made.
        Set(m_keeper, "hspeed", 0);
        LureAt(Real(m_keeper, "x"), 1300, 270, 0);
        m_net = Tool("Net");
        // The net stores its two weights and its centre as ids. They are looked up once here, and
        // the setup stops if one is missing, because the tests use the pointers without asking.
        m_top = Instance_Find(static_cast<int32_t>(Real(m_net, "top")));
        m_bot = Instance_Find(static_cast<int32_t>(Real(m_net, "bot")));
        m_center = Instance_Find(static_cast<int32_t>(Real(m_net, "center")));
        ASSERT_TRUE(m_top && m_bot && m_center);
    }
    CInstance* m_net = nullptr;
    CInstance* m_top = nullptr;
    CInstance* m_bot = nullptr;
    CInstance* m_center = nullptr;
};

TEST_F(NetTest, RigHangsUnderTheKeeperAndFollowsItAsDampedSprings)
{
    const double kx = Real(m_keeper, "x"), ky = Real(m_keeper, "y");
    EXPECT_EQ(Real(m_top, "x"), kx);
    EXPECT_EQ(Real(m_top, "y"), ky + 180);
    EXPECT_EQ(Real(m_top, "image_index"), 7);
    EXPECT_TRUE(static_cast<bool>(Get(m_keeper, "noFishInNet")));
    // First step: the weights at one point, so the centre is 50 above them.
    Perform(m_net, kStep, 0);
    EXPECT_EQ(Real(m_center, "x"), kx);
    EXPECT_EQ(Real(m_center, "y"), ky + 130);
    EXPECT_EQ(Real(m_net, "net_distance"), 0);
    // The Keeper moves on 10 a step: each weight a damped spring on its x, the lower one sinking 5 a step.
    double tx = kx, bx = kx, th = 0, bh = 0, depth = 0;
    for (int32_t n = 0; n < 8; ++n)
    {
        const double from = Real(m_keeper, "x");
        // The script reads the Keeper's direction from the difference between xprevious and x. No
        // frame runs to update xprevious, so it is set here.
        Set(m_keeper, "xprevious", from);
        Set(m_keeper, "x", from + 10);
        Perform(m_net, kStep, 0);
        // The pull is added before the damping. In the first step the upper weight gets 10 x 0.015
        // x 0.92 = 0.138 and the lower one 10 x 0.0055 x 0.92 = 0.0506, so the lower end trails
        // behind and the net opens.
        th = (th + (from + 10 - tx) * 0.015) * 0.92;
        bh = (bh + (from + 10 - bx) * 0.0055) * 0.92;
        depth += 5;
        EXPECT_NEAR(Real(m_top, "hspeed"), th, 1e-4) << n;
        EXPECT_NEAR(Real(m_bot, "hspeed"), bh, 1e-4) << n;
        EXPECT_EQ(Real(m_bot, "y"), ky + 180 + depth);
        // The engine's motion.
        tx += th;
        bx += bh;
        Set(m_top, "x", tx);
        Set(m_bot, "x", bx);
    }
    // Down to 670 and no further; back by 5 % a step while the Keeper moves back; still while it stands.
    Set(m_net, "bot_y_pos", 668);
    Set(m_keeper, "xprevious", Real(m_keeper, "x") - 1);
    Perform(m_net, kStep, 0);
    EXPECT_EQ(Real(m_net, "bot_y_pos"), 670);
    Set(m_keeper, "xprevious", Real(m_keeper, "x") + 1);
    Perform(m_net, kStep, 0);
    EXPECT_NEAR(Real(m_net, "bot_y_pos"), 636.5, 1e-4);
    Set(m_keeper, "xprevious", Real(m_keeper, "x"));
    Perform(m_net, kStep, 0);
    EXPECT_NEAR(Real(m_net, "bot_y_pos"), 636.5, 1e-4);
    // Destroying the net takes its weights and centre with it.
    Builtin("instance_destroy", m_net);
    EXPECT_EQ(Count("NetWeight") + Count("NetCenter"), 0);
}

TEST_F(NetTest, MouthNetsSmallAndMediumFreeFishWithinReach)
{
    // A vertical mouth from y 1500 to 1900 at the Keeper's x + 100.
    const double mx = Real(m_keeper, "x") + 100;
    for (CInstance* w : {m_top, m_bot})
        Set(w, "x", mx);
    Set(m_top, "y", 1500);
    Set(m_bot, "y", 1900);
    // Size 3 is too large, and hooked or caught fish belong to the line, so none of these is
    // netted; a stunned fish is. The mouth ends a little above the lower weight: a fish at y 1894
    // goes in and one at 1895 does not, though the weight hangs at 1900. The last row stands 40
    // pixels beside the mouth.
    const struct
    {
        double size, dx, y, state;
        bool netted;
    } rows[] = {
        {1, 100, 1700, fs_onpath, true},  {2, 100, 1700, fs_fleeing, true},
        {3, 100, 1700, fs_onpath, false}, {1, 100, 1700, fs_hooked, false},
        {1, 100, 1700, fs_caught, false}, {1, 100, 1894, fs_onpath, true},
        {1, 100, 1895, fs_onpath, false}, {1, 100, 1700, fs_bombed, true},
        {1, 140, 1700, fs_onpath, false}, // beside the mouth
    };
    for (const auto& r : rows)
    {
        CInstance* f = FishAt("Swooper", Real(m_keeper, "x") + r.dx, r.y);
        Set(f, "size", r.size);
        Set(f, "state", r.state);
        Call(pwl_Script_fish_check_trawler, f);
        EXPECT_EQ(Real(f, "state"), r.netted ? fs_netted : r.state) << r.size << " " << r.y;
        if (r.netted)
        {
            EXPECT_FALSE(static_cast<bool>(Get(f, "go_top")));
        }
        Builtin("instance_destroy", f);
    }
    // 501 pixels to the side: not tested even on the mouth.
    for (CInstance* w : {m_top, m_bot})
        Set(w, "x", Real(m_keeper, "x") + 501);
    CInstance* far = FishAt("Swooper", Real(m_keeper, "x") + 501, 1700);
    EXPECT_EQ(Call(pwl_Script_fish_check_trawler, far).real(), -4);
    EXPECT_EQ(Real(far, "state"), fs_onpath);
}

TEST_F(NetTest, NettedFishDriftsAboutTheCentreWithThreeDrawsAStep)
{
    // Here the rig is laid out by hand and net_distance written directly, because the net's own
    // step, which would work it out, is not run.
    Set(m_top, "y", 1500);
    Set(m_bot, "y", 1900);
    Set(m_net, "net_distance", 400);
    Set(m_center, "x", 3000);
    Set(m_center, "y", 1700);
    // The centre has moved 10 to the right and not at all vertically since the last step, so a
    // fish carried along must move by exactly 10 in x.
    Set(m_center, "xprevious", 2990);
    Set(m_center, "yprevious", 1700);
    // Set to true first, so that the script has to clear it for the check below to pass.
    Set(m_keeper, "noFishInNet", true);
    CInstance* f = FishAt("Swooper", 3100, 1700);
    Set(f, "state", fs_netted);
    Set(f, "hspeed", 0);
    Set(f, "vspeed", 0);
    // Three draws a step: after the script the generator is where three draws put it.
    Builtin("random_set_seed", nullptr, {1234});
    std::vector<double> draws;
    for (int n = 0; n < 4; ++n)
        draws.push_back(Builtin("random", nullptr, {1}).real());
    Builtin("random_set_seed", nullptr, {1234});
    const double x0 = Real(f, "x");
    Call(pwl_Script_fish_in_net, f);
    EXPECT_EQ(Builtin("random", nullptr, {1}).real(), draws[3]);
    EXPECT_FALSE(static_cast<bool>(Get(m_keeper, "noFishInNet")));
    // Pulled towards its target at 0.0135 a pixel and carried 10 with the centre.
    const double tx = Real(f, "target_x");
    // When the Keeper is to the left of the centre's previous position, the fish is also drawn
    // that way by 0.007 of the distance: 100 pixels would add -0.7. To the right nothing is added.
    const double kd = Real(m_keeper, "x") - 2990;
    EXPECT_NEAR(Real(f, "hspeed"), (tx - x0) * 0.0135, 1e-4);
    EXPECT_NEAR(Real(f, "x"), x0 + (kd < 0 ? kd * 0.007 : 0) + 10, 1e-4);
}

TEST_F(NetTest, MeshIsNinetyLinesFromTheCentreToBothWeights)
{
    Set(m_top, "x", 3000);
    Set(m_top, "y", 1500);
    Set(m_bot, "x", 3000);
    Set(m_bot, "y", 1900);
    Set(m_center, "x", 3050);
    Set(m_center, "y", 1700);
    // Drawing the centre is also what fills the point arrays dx and dy on both weights, so the
    // arrays can only be read after it.
    Perform(m_center, kDraw, 0);
    for (CInstance* w : {m_top, m_bot})
    {
        const pwl::Value dx = Get(w, "dx"), dy = Get(w, "dy");
        const double wx = Real(w, "x"), wy = Real(w, "y");
        for (int32_t s = 0; s < 5; ++s)
        {
            // Point 0 the centre, 5 and 6 the weight; point 2 bowed out by 2 steps then pulled 40 % in.
            EXPECT_EQ(pwl::Value(dx[s][0]).real(), 3050);
            EXPECT_EQ(pwl::Value(dx[s][6]).real(), wx);
            EXPECT_EQ(pwl::Value(dy[s][5]).real(), wy);
            // Strand s leaves the centre at 72 x s degrees with a step of 20 x s, so strand 0 has
            // no bow at all. Strand 1 to the upper weight reaches about (3062.4, 1662.0) after two
            // steps, and 40 percent of the way to (3000, 1500) from there gives (3037.4, 1597.2).
            const double d = 72.0 * s * kPi / 180, step = 20.0 * s;
            const double p1x = 3050 + step * std::cos(d), p1y = 1700 - step * std::sin(d);
            const double p2x = p1x + step * std::cos(d), p2y = p1y - step * std::sin(d);
            EXPECT_NEAR(pwl::Value(dx[s][2]).real(), p2x + (wx - p2x) * 0.4, 1e-3) << s;
            EXPECT_NEAR(pwl::Value(dy[s][2]).real(), p2y + (wy - p2y) * 0.4, 1e-3) << s;
        }
    }
}

TEST_F(NetTest, NodeRelaxesOnlyLinksLongerThanTheSpacing)
{
    CInstance* a = Make(Object_Find("NetNode"), 100, 100);
    CInstance* b = Make(Object_Find("NetNode"), 110, 100);
    CInstance* c = Make(Object_Find("NetNode"), 200, 200);
    // The link is one-way: the first node names the second, and it is the first node's own end
    // step that moves it closer.
    Set(a, "next", Id(b));
    Perform(a, kStep, kEndStep);
    EXPECT_NEAR(Real(a, "x"), 103.5, 1e-4); // half the 7 over the spacing of 3
    Set(b, "x", 106.5);
    Perform(a, kStep, kEndStep);
    EXPECT_NEAR(Real(a, "x"), 103.5, 1e-4); // exactly the spacing apart: left alone
    Perform(c, kStep, kEndStep);
    EXPECT_EQ(Real(c, "x"), 200); // unlinked and unpinned: never moves
}

// ---- The Bombat's lunge ----

TEST_F(ToolsTest, BombatLungesOnlyAtAnUnclaimedBombOrRock)
{
    // A lunge needs the lure in the water, nothing hooked, the target near enough and a bomb or
    // rock whose pal is still -1. Row six shows that the two are judged separately: the bomb is
    // taken, but the free rock is reason enough.
    const struct
    {
        double lureState, hooked, distance;
        bool bomb, bombPal, rock, rockPal, lunges;
    } rows[] = {
        {2, -1, 1000, true, false, false, false, true},   {1, -1, 1000, true, false, false, false, false},
        {2, 5, 1000, true, false, false, false, false},   {2, -1, 3000, true, false, false, false, false},
        {2, -1, 1000, true, true, false, false, false},   {2, -1, 1000, true, true, true, false, true},
        {2, -1, 1000, false, false, true, false, true},   {2, -1, 1000, false, false, true, true, false},
        {2, -1, 1000, false, false, false, false, false},
    };
    for (const auto& r : rows)
    {
        for (const char* o : {"Bomb", "BombRock", "Bombat"})
            Builtin("instance_destroy", nullptr, {Object_Find(o)});
        LureAt(6000, 3000, 270, r.lureState);
        Set(m_lure, "fish", r.hooked);
        // This and lunge_mod are set to 1, so that neither stretches the range and the distances
        // 1000 and 3000 lie clearly on either side of it.
        Set(m_lure, "lunge_scale", 1);
        Set(m_lure, "hasRock", r.rock);
        if (r.bomb)
        {
            CInstance* bomb = Tool("Bomb");
            Set(bomb, "pal", r.bombPal ? 7 : -1);
        }
        if (r.rock)
        {
            CInstance* rock = Make(Object_Find("BombRock"), 6000, 3000);
            Set(rock, "pal", r.rockPal ? 7 : -1);
            Set(m_lure, "rock", Id(rock));
        }
        CInstance* bat = FishAt("Bombat", 6000 - r.distance, 3000);
        Set(bat, "lunge_mod", 1);
        Call(pwl_Script_bombat_lunge, bat);
        const bool lunged = Real(bat, "state") == fs_lunging;
        EXPECT_EQ(lunged, r.lunges) << r.lureState << " " << r.hooked << " " << r.distance << " " << r.bomb;
        if (lunged)
        {
            // No frame runs after the call, so the 18 pixels covered show that the script itself
            // makes the first step of the lunge as well as setting the speed.
            EXPECT_EQ(Real(bat, "speed"), 18);
            EXPECT_NEAR(std::hypot(Real(bat, "x") - (6000 - r.distance), Real(bat, "y") - 3000), 18,
                        1e-3); // positions are single precision: a step is 0.0005 at x 6000
        }
    }
}

// ---- The net's mesh as drawn ----

// The mesh drawn by the real game on OpenGL into a surface of its own (black, the mesh white), against the stored
// picture tests/Road/data/net-mesh.png (PW_WRITE_GOLDENS=1 writes it; look at it before committing). The weights lie
// 240 apart one above the other with the centre 60 to their right; fewer pixels may differ than the shortest line of
// the mesh lights, so a line missing, bent or moved fails.
class NetPicture : public road_game::RealGame
{
  protected:
    // The window's messages are handled before the frame, so that the real window keeps responding
    // while the test runs.
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    // Draws the mesh of a centre at (cx, 170) between weights at (100, 50) and (100, 290) into a 360 x 380 surface and
    // saves it as `name`.
    void DrawMesh(double cx, const char* name)
    {
        // The instances are moved directly and only the centre's draw event is run, so no step
        // handler can shift the rig between placing and drawing it.
        Set(m_top, "x", 100);
        Set(m_top, "y", 50);
        Set(m_bot, "x", 100);
        Set(m_bot, "y", 290);
        Set(m_center, "x", cx);
        Set(m_center, "y", 170);
        const pwl::Value surface = Builtin("surface_create", nullptr, {360, 380});
        // Drawing goes to the surface only between setting and resetting the target. It is cleared
        // in between, because a new surface's content is undefined, and it is reset before saving
        // so that later drawing reaches the screen again.
        Builtin("surface_set_target", nullptr, {surface});
        Builtin("draw_clear", nullptr, {0});
        Builtin("event_perform", m_center, {8, 0});
        Builtin("surface_reset_target", nullptr);
        Builtin("surface_save", nullptr, {surface, name});
        Builtin("surface_free", nullptr, {surface});
    }
    // The most pixels a line of the mesh lights (a one-pixel line lights about its longer extent), over the lines
    // that have a length: the shortest such line.
    int32_t ShortestLine() const
    {
        // Starts far above any real length, so the first line measured replaces it. The points are
        // those of the last draw, so DrawMesh has to come before this.
        double shortest = 1e9;
        for (CInstance* w : {m_top, m_bot})
        {
            const pwl::Value dx = Get(w, "dx"), dy = Get(w, "dy");
            const auto at = [&](int32_t s, int32_t p)
            { return std::pair<double, double>(pwl::Value(dx[s][p]).real(), pwl::Value(dy[s][p]).real()); };
            const auto line = [&](std::pair<double, double> a, std::pair<double, double> b)
            {
                const double extent = std::max(std::abs(a.first - b.first), std::abs(a.second - b.second));
                // Lines with no real length are left out, such as the last piece of a strand,
                // whose two points both lie on the weight. Counting them would make the result 0.
                if (extent >= 1) shortest = std::min(shortest, extent);
            };
            // The strands: six pieces on each of five strands, for both weights, make 60 lines.
            for (int32_t s = 0; s < 5; ++s)
                for (int32_t p = 1; p < 7; ++p)
                    line(at(s, p - 1), at(s, p));
            // The rings: points 2, 4 and 6 are joined from strand to strand, and the modulo closes
            // the ring from strand 4 to strand 0. That adds 30 lines, which makes the ninety of
            // the mesh.
            for (int32_t p = 2; p < 7; p += 2)
                for (int32_t s = 0; s < 5; ++s)
                    line(at(s, p), at((s + 1) % 5, p));
        }
        return int32_t(std::floor(shortest));
    }

    CInstance *m_top = nullptr, *m_bot = nullptr, *m_center = nullptr;
};

TEST_F(NetPicture, MeshMatchesItsStoredPictureWithinLessThanOneLine)
{
    const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/net-mesh.png";
    if (!HasRecording(stored)) GTEST_SKIP() << stored << " is missing (PW_WRITE_GOLDENS=1 writes it)";
    ASSERT_TRUE(StartGame());
    const int32_t world = Room_Find("NewWorld");
    // The game is run through its own start until it reaches the world room, with a limit so that
    // a start that hangs fails at the next check.
    RunUntil([&] { return Run_CurrentRoomIndex() == world; }, 600);
    ASSERT_EQ(Run_CurrentRoomIndex(), world);
    // Weights and centre are made directly, without a net or a Keeper's rig around them, so the
    // picture depends only on the positions given to DrawMesh.
    m_top = Make(Object_Find("NetWeight"), 0, 0);
    m_bot = Make(Object_Find("NetWeight"), 0, 0);
    m_center = Make(Object_Find("NetCenter"), 0, 0);
    DrawMesh(160, "net-mesh.png");
    constexpr int32_t kTolerance = 0;
    // Checked before the comparison, because the tolerance only means something while it is below
    // the pixel count of the shortest line.
    ASSERT_GT(ShortestLine(), kTolerance) << "a missing line lights more pixels than may differ";
    // A negative result stands for pictures that cannot be compared because their sizes differ, so
    // it is checked separately; without that check it would pass as being within the tolerance.
    const int32_t differ = road_game::CompareWithStored("net-mesh.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture (written beside it as -actual)";

    // The picture is not blank, and the same mesh with its centre 3 pixels further right does not pass as it.
    const std::vector<uint8_t> shot = road_game::ReadBytes(Run_GetSavePrePend() + "net-mesh.png");
    int32_t w = 0, h = 0, lit = 0;
    if (uint32_t* px = Image_DecodePNG(shot.data(), shot.size(), w, h, false))
    {
        for (int32_t k = 0; k < w * h; ++k)
            lit += (px[k] & 0xFFFFFF) != 0;
        Image_FreePixels(px);
    }
    EXPECT_GT(lit, 300) << "the mesh is drawn";
    // The moved mesh is compared with the stored picture, which is only a fixed reference when
    // this run is not writing it. The check shows that the comparison really notices a shift of 3
    // pixels.
    if (!road_game::WritingGoldens())
    {
        DrawMesh(163, "net-mesh-moved.png");
        EXPECT_GT(road_game::DifferingPixels(road_game::ReadBytes(Run_GetSavePrePend() + "net-mesh-moved.png"),
                                             road_game::ReadBytes(stored)),
                  kTolerance);
    }
}

} // namespace
