// The riders of the surface on a small fixture room (Keeper, Rod, Lure in the water, Camera), stepped by hand on the
// fake clock: the Cusper family's steering (surface pushes, target caps, speed band, the dead wait, the MidLowrider's
// deep travel and alarm rule), the members' approach rules, the Great Cusper's patience, the Cuda's grinding,
// Stormy's storm hysteresis, the Bleaper's leap, the Airy's flight and bomb drop, and the Bird in the boat and its
// loose wing's turn.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "environment/Environment.h"
#include "fish/FishObject.h"

#include <cmath>
#include <tuple>

using namespace compat_test;

namespace riders
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_returning = game::fish::fs_returning,
                 fs_hooked = game::fish::fs_hooked, fs_caught = game::fish::fs_caught, fs_dead = game::fish::fs_dead,
                 fs_special = game::fish::fs_special, fs_bombed = game::fish::fs_bombed;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}
bool Bool(CInstance* instance, const char* name)
{
    return static_cast<bool>(Get(instance, name));
}

class RidersTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Fish", "FishSmall", "FishMedium", "FishLarge", "Cusper", "MidCusper", "MidLowrider",
                              "Old_Cusper", "Blue_Cusper", "Blooper", "Blossip", "Akuma", "Young_Cusper",
                              "Great_Cusper", "Cuda", "Stormy", "Bleaper", "Airy", "Bird"});
        gamedata::PathDesc lap{.name = "pth_cuda", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{3000, 3000}, {3400, 3000}, {3400, 3200}, {3000, 3200}})
            lap.points.push_back({float(px), float(py), 100});
        m_world.Path(107, lap);
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        Set(m_keeper, "obj_greatcusper", -4); // the Keeper's Create records the Great Cusper (none here)
        PlaceRod();
        PlaceLure();
        Set(m_lure, "tether_length", 800);
        Set(m_lure, "modified_reel_speed", 7);
        Set(m_lure, "locked", false);
        PlaceCamera();
    }

    // One step of the swimming, the dead or the hooked state as the fish's state machine runs it.
    void Swim(CInstance* f) { UserEvent(f, 0); }
    static void EndStep(CInstance* f) { Builtin("event_perform", f, {3, 2}); }
    static void StepEvent(CInstance* f) { Builtin("event_perform", f, {3, 0}); }
    // The wave height at an x, as the fish read it.
    double Wave(double x) { return Call(pwl_Script_x_pos_to_y_off, m_keeper, {x}).real(); }
    // A fish with its velocity set and its target point on itself (no pull).
    CInstance* Still(const char* species, double x, double y, double h = 0, double v = 0)
    {
        CInstance* f = Fish(species, x, y);
        Set(f, "target_x", x);
        Set(f, "target_y", y);
        Set(f, "hspeed", h);
        Set(f, "vspeed", v);
        return f;
    }
};

// ---- The family's steering ----

TEST_F(RidersTest, CusperSteeringPushesCapsAndBands)
{
    // A fresh member: the family's stamina ceiling, the Fish Create's stamina.
    CInstance* fresh = Fish("Old_Cusper", 8000, 7000);
    EXPECT_EQ(Real(fresh, "MAX_STAMINA"), 200);
    EXPECT_EQ(Real(fresh, "stamina"), 100);
    Builtin("instance_destroy", fresh);
    Set(m_lure, "state", 0); // the old cusper goes home: no approach

    // The surface pushes after the speed band: 1.25 x delta_fixed above 20 px over the wave, 0.25 within 80 px under.
    const double x = 6000, w = Wave(x);
    const struct
    {
        double y, push;
    } pushes[] = {{1273 + w, 1.25}, {1274 + w, 0.25}, {1373 + w, 0.25}, {1374 + w, 0}};
    for (const auto& p : pushes)
    {
        SCOPED_TRACE(p.y - w);
        CInstance* f = Still("Old_Cusper", x, p.y, 10, 0);
        Set(f, "start_x", x);
        Set(f, "start_y", p.y);
        Swim(f);
        EXPECT_NEAR(Real(f, "vspeed"), p.push, 1e-4);
        Builtin("instance_destroy", f);
    }

    // The speed band at F 0.5 (delta_fixed 1): 4 to 50.
    for (const auto& [start, banded] : {std::pair{200.0, 50.0}, {1.0, 4.0}, {20.0, 20 * std::sqrt(0.9) * 0.9}})
    {
        CInstance* f = Still("Old_Cusper", x, 5000, start, 0);
        Set(f, "start_x", x);
        Set(f, "start_y", 5000);
        Swim(f);
        EXPECT_NEAR(Real(f, "speed"), banded, 1e-4) << start;
        Builtin("instance_destroy", f);
    }

    // The depth caps of the target point: 3000 px from it coming, 1000 px from home going home.
    const struct
    {
        const char* what;
        double lureState, fishX, targetY;
    } caps[] = {
        {"coming, 3000 from the target", 2, 4000, 4995},
        {"coming, 3001 from the target", 2, 4001, 1394},
        {"going home, 1000 from home", 0, 6000, 4040},
        {"going home, 1001 from home", 0, 6001, 1394},
    };
    for (const auto& c : caps)
    {
        SCOPED_TRACE(c.what);
        Set(m_lure, "state", c.lureState);
        Set(m_lure, "tether_x", 1000); // the lure hangs under the rod tip
        CInstance* f = Still("Old_Cusper", c.fishX, 5000, 10, 0);
        // Coming: the target point straight under the lure (1000, 2000); going home: straight over home (5000, 6000).
        Set(f, "start_x", 5000);
        Set(f, "start_y", 6000);
        Set(f, "target_x", c.lureState == 2 ? 1000 : 5000);
        Set(f, "target_y", c.lureState == 2 ? 5000 : 4000);
        Swim(f);
        EXPECT_EQ(Bool(f, "approach"), c.lureState == 2);
        EXPECT_NEAR(Real(f, "target_y"), c.targetY, 1e-6);
        Builtin("instance_destroy", f);
    }
}

TEST_F(RidersTest, MidLowriderTravelsDeepAndCutsLongWaits)
{
    Set(m_lure, "state", 0);
    for (const auto& [fishX, targetY] : {std::pair{7000.0, 4040.0}, {7001.0, 2700.0}})
    {
        CInstance* low = Still("MidLowrider", fishX, 5000, 10, 0);
        Set(low, "start_x", 5000);
        Set(low, "start_y", 6000);
        Set(low, "target_x", 5000);
        Set(low, "target_y", 4000);
        Swim(low);
        EXPECT_NEAR(Real(low, "target_y"), targetY, 1e-6) << fishX;
        Builtin("instance_destroy", low);
    }
    // A MidCusper 1500 px from home rides at 1394; a MidLowrider there keeps its target's depth.
    for (const auto& [species, targetY] : {std::pair{"MidCusper", 1394.0}, {"MidLowrider", 4040.0}})
    {
        CInstance* f = Still(species, 6500, 5000, 10, 0);
        Set(f, "start_x", 5000);
        Set(f, "start_y", 6000);
        Set(f, "target_x", 5000);
        Set(f, "target_y", 4000);
        Swim(f);
        EXPECT_NEAR(Real(f, "target_y"), targetY, 1e-6) << species;
        Builtin("instance_destroy", f);
    }
    for (const auto& [wait, left] : {std::pair{61, 30}, {60, 60}})
    {
        CInstance* low = Fish("MidLowrider", 8000, 6000);
        Builtin("alarm_set", low, {0, wait});
        StepEvent(low);
        EXPECT_EQ(Builtin("alarm_get", low, {0}).real(), left) << wait;
        Builtin("instance_destroy", low);
    }
}

TEST_F(RidersTest, DeadCusperWaitsForTheMaximumPopulations)
{
    CInstance* catalog = Make(Obj("CatalogData"), 0, 0);
    Set(catalog, "pop_loaded", true);
    Set(catalog, "max_pop_loaded", false);
    CInstance* f = Fish("Old_Cusper", 9000, 7000);
    Set(f, "state", fs_dead);
    UserEvent(f, 6);
    EXPECT_EQ(Real(f, "state"), fs_dead);
    Set(catalog, "max_pop_loaded", true);
    UserEvent(f, 6);
    EXPECT_EQ(Real(f, "state"), fs_returning) << "back at once, however long RESPAWN_DELAY is";
    EXPECT_EQ(Real(f, "stamina"), 200);
    EXPECT_EQ(Real(f, "x"), 9000);
    // The hooked turning pair, exactly 10 degrees off and a little more.
    for (const auto& [off, force] : {std::pair{10.0, 0.005}, {10.1, 0.05}})
    {
        Set(f, "image_angle", 0);
        Set(f, "target_angle", 180 + off);
        Set(f, "state", fs_hooked);
        UserEvent(f, 3);
        EXPECT_NEAR(Real(f, "thrall_ang_force"), force, 1e-9) << off;
    }
}

// ---- The members' approach ----

TEST_F(RidersTest, MembersApproachByTheirOwnRules)
{
    // Old_Cusper: the lure in the water within 5 px of the rod tip across, bait 2, no deeper than 9000.
    const struct
    {
        double offset, lureY;
        bool approaches;
    } old[] = {{4.9, 2000, true}, {5, 2000, false}, {4.9, 9000, true}, {4.9, 9001, false}};
    for (const auto& o : old)
    {
        Set(m_lure, "state", 2);
        Set(m_lure, "size", 2);
        Set(m_lure, "x", 1000);
        Set(m_lure, "y", o.lureY);
        Set(m_lure, "tether_x", 1000 + o.offset);
        CInstance* f = Still("Old_Cusper", 6000, 7000, 10, 0);
        Swim(f);
        EXPECT_EQ(Bool(f, "approach"), o.approaches) << o.offset << " " << o.lureY;
        if (!o.approaches)
        {
            EXPECT_GE(Real(f, "lungeCooldown"), 29) << "its lunge held back";
        }
        Builtin("instance_destroy", f);
    }
    Set(m_lure, "y", 2000);
    Set(m_lure, "tether_x", 1000);

    // Blue_Cusper: the lure at the rod with bait over 2, or a catch of 2 or more.
    const struct
    {
        double lureState, bait, hookedSize;
        bool approaches;
    } blue[] = {{0, 2, 0, false}, {0, 3, 0, true}, {0, 2, 2, true}, {2, 3, 0, false}};
    for (const auto& b : blue)
    {
        Set(m_lure, "state", b.lureState);
        Set(m_lure, "size", b.bait);
        Set(m_lure, "hookedFishSize", b.hookedSize);
        CInstance* f = Still("Blue_Cusper", 6000, 7000, 10, 0);
        Swim(f);
        EXPECT_EQ(Bool(f, "approach"), b.approaches) << b.lureState << " " << b.bait << " " << b.hookedSize;
        Builtin("instance_destroy", f);
    }
    Set(m_lure, "hookedFishSize", 0);

    // Both close in while the Great Cusper is on the line, the lure far from their own rules.
    CInstance* great = Fish("Great_Cusper", 20000, 8000);
    Set(m_keeper, "obj_greatcusper", Id(great));
    Set(great, "state", fs_hooked);
    Set(m_lure, "state", 1);
    for (const char* species : {"Old_Cusper", "Blue_Cusper"})
    {
        CInstance* f = Still(species, 6000, 7000, 10, 0);
        Swim(f);
        EXPECT_TRUE(Bool(f, "approach")) << species;
        Builtin("instance_destroy", f);
    }
    Builtin("instance_destroy", great);

    // Blooper: shy (no lunge, now and then a kick away) more than 100 and less than 200 px from big bait.
    Set(m_lure, "state", 2);
    Set(m_lure, "size", 2);
    for (const auto& [d, shy] : {std::pair{100.0, false}, {150.0, true}, {200.0, false}})
    {
        CInstance* f = Still("Blooper", 1000 + d, 2000, 10, 0);
        Set(f, "lungeCooldown", 0);
        Swim(f);
        EXPECT_EQ(Real(f, "huge_near"), Id(f)) << "the nearest large fish is the Blooper itself";
        EXPECT_TRUE(Bool(f, "approach"));
        EXPECT_EQ(Real(f, "lungeCooldown") >= 9, shy) << d;
        Builtin("instance_destroy", f);
    }

    // Blossip: flees a cat within 600 px (away from the boat's cat and down), else sways at y 794.
    for (const auto& [d, flees] : {std::pair{599.0, true}, {600.0, false}})
    {
        CInstance* f = Still("Blossip", 0 + d, 1244, 0, 0);
        Set(f, "target_x", 5000);
        Set(f, "target_y", 1000);
        Swim(f);
        if (flees)
        {
            EXPECT_NEAR(Real(f, "target_x"), 5010, 1e-6);
            EXPECT_NEAR(Real(f, "target_y"), 1010, 1e-6);
        }
        else
            EXPECT_EQ(Real(f, "target_y"), 794);
        Builtin("instance_destroy", f);
    }

    // Young_Cusper never approaches.
    CInstance* young = Still("Young_Cusper", 1100, 2000, 10, 0);
    Swim(young);
    EXPECT_FALSE(Bool(young, "approach"));
}

TEST_F(RidersTest, AkumaHomeFollowsTheUtcDayAndShiesFromTheLightbulb)
{
    const int64_t calm = Calendar();
    for (const auto& [when, home] : {std::pair<int64_t, double>{1772366400, 40000 - 34575}, // 1 March 2026 noon
                                     {1774958400, 40000 - 21825}})                          // 31 March
    {
        SetCalendar(when);
        CInstance* akuma = Fish("Akuma", 40000, 3000);
        EXPECT_NEAR(Real(akuma, "x"), home, 1e-6) << when;
        EXPECT_NEAR(Real(akuma, "start_x"), home, 1e-6);
        EXPECT_NEAR(Real(akuma, "target_x"), home, 1e-6);
        Builtin("instance_destroy", akuma);
    }
    SetCalendar(calm);

    Make(Obj("Lightbulb"), 0, 0);
    for (const auto& [d, shy] : {std::pair{269.0, true}, {270.0, false}})
    {
        CInstance* f = Still("Akuma", 1000 + d, 2000, 10, 0);
        Set(f, "x", 1000 + d); // its Create moved it home
        Set(f, "lungeCooldown", 0);
        Swim(f);
        EXPECT_TRUE(Bool(f, "approach"));
        EXPECT_EQ(Real(f, "lungeCooldown") >= 9, shy) << d;
        Builtin("instance_destroy", f);
    }
}

TEST_F(RidersTest, GreatCusperComesAfterItsPatienceOrAtOnceWithBoat7)
{
    Set(m_lure, "state", 2);
    Set(m_lure, "size", 2);
    CInstance* great = Still("Great_Cusper", 20000, 8000, 5, 0);
    Set(great, "delayCounter", 8999);
    Swim(great);
    EXPECT_FALSE(Bool(great, "approach")) << "the 9000th curious run";
    EXPECT_EQ(Real(great, "lungeCooldown"), 30);
    Swim(great);
    EXPECT_TRUE(Bool(great, "approach")) << "the 9001st";
    // Anything on the hook, or a lure out of line with the rod tip, ends it (and the count).
    Set(m_lure, "fish", 5);
    Swim(great);
    EXPECT_FALSE(Bool(great, "approach"));
    Set(m_lure, "fish", -1);
    Set(m_lure, "tether_x", 1005);
    Swim(great);
    EXPECT_EQ(Real(great, "delayCounter"), 0);
    Set(m_lure, "tether_x", 1000);

    Make(Obj("Boat7"), 2000, 1250);
    Swim(great);
    EXPECT_TRUE(Bool(great, "approach")) << "the first curious run with Boat7";
}

// Hooked, the Great Cusper rests toward a second wind (a rest of 61 steps, then each 60 longer, ten in all) that fills
// its stamina and starts a pull straight away from a short line's anchor.
TEST_F(RidersTest, GreatCusperTakesSecondWindsOnTheLine)
{
    CInstance* great = Fish("Great_Cusper", 1000, 2000);
    Set(great, "state", fs_hooked);
    Set(great, "stamina", 120);
    Set(great, "stamina_recharge", 0);
    Set(m_lure, "fish", Id(great));
    Set(m_lure, "hookedFishSize", 3);
    for (int i = 0; i < 60; ++i)
        UserEvent(great, 3);
    EXPECT_EQ(Real(great, "stamina_recharge_uses"), 10);
    EXPECT_EQ(Real(great, "fatigue"), 180) << "the stamina it lacks";
    UserEvent(great, 3);
    EXPECT_EQ(Real(great, "stamina_recharge_uses"), 9);
    EXPECT_EQ(Real(great, "recharge_length"), 120);
    EXPECT_EQ(Real(great, "stamina"), 300);
    EXPECT_EQ(Real(great, "fatigue"), 0);
    EXPECT_NEAR(Real(great, "target_angle"), 270, 1e-6) << "away from the rod tip above it";
    for (int i = 0; i < 120; ++i)
        UserEvent(great, 3);
    EXPECT_EQ(Real(great, "stamina_recharge_uses"), 9);
    UserEvent(great, 3);
    EXPECT_EQ(Real(great, "stamina_recharge_uses"), 8) << "the next rest is 121 steps";
}

TEST_F(RidersTest, CudaGrindsTheLineUntilItSnaps)
{
    CInstance* cuda = Fish("Cuda", 1000, 2000);
    Set(cuda, "state", fs_hooked);
    Set(m_lure, "fish", Id(cuda));
    Set(m_lure, "hookedFishSize", 2);
    Set(m_lure, "MAX_TENSION", 14);
    Set(m_lure, "tether_tension", 10);
    Set(m_lure, "recover_tension", true);
    Set(m_lure, "touching_rock", false);
    UserEvent(cuda, 3);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 12);
    EXPECT_FALSE(Bool(m_lure, "recover_tension"));
    UserEvent(cuda, 3);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 14) << "equal does not snap";
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 2);
    UserEvent(cuda, 3);
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0) << "the line snapped";
    EXPECT_EQ(Real(cuda, "state"), fs_returning);
}

// ---- Surface and sky ----

TEST_F(RidersTest, StormyKeepsItsModeInsideTheStormBand)
{
    // The Elder Orwellian's storm: 1.5 x (1 - (y - h) / h) below the middle of the room, level with the camera.
    CInstance* elder = Make(Obj("Elder_Orwellian"), 1000, 0);
    Set(elder, "state", 0);
    const double half = 1500; // the fixture room is 3000 high
    const struct
    {
        double strength, from, to, floor;
    } rows[] = {
        {0, fs_onpath, fs_special, 0},     {0.4, fs_onpath, fs_onpath, 4},   {0.4, fs_special, fs_special, 0},
        {0.75, fs_special, fs_special, 0}, {1, fs_special, fs_returning, 0}, {1, fs_onpath, fs_onpath, 10},
        {1.5, fs_onpath, fs_onpath, 15},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.strength);
        Set(elder, "y", half * (2 - r.strength / 1.5));
        CInstance* f = Still("Stormy", 300, 1400, 0.5, 0);
        Set(f, "state", r.from);
        UserEvent(f, r.from == fs_onpath ? 0 : 8);
        EXPECT_EQ(Real(f, "state"), r.to);
        if (r.floor > 0)
        {
            EXPECT_GE(std::abs(Real(f, "hspeed")), r.floor - 1e-6);
        }
        Builtin("instance_destroy", f);
    }
}

// In a storm a Stormy far from the player (called back from its wait in the deep) heads up for the water line while
// it swims towards the lure, never down onto the floor.
TEST_F(RidersTest, StormyCalledBackInAStormHeadsForTheSurface)
{
    CInstance* elder = Make(Obj("Elder_Orwellian"), 1000, 0);
    Set(elder, "state", 0);
    Set(elder, "y", 1500 * (2 - 1 / 1.5)); // strength 1
    Set(m_lure, "x", 300);
    for (const double depth : {1800.0, 2800.0})
    {
        SCOPED_TRACE(depth);
        CInstance* f = Still("Stormy", 2500, depth, 0.5, 0);
        UserEvent(f, 0);
        EXPECT_EQ(Real(f, "state"), fs_onpath);
        EXPECT_LT(Real(f, "vspeed"), 0) << "it heads up";
        EXPECT_LT(Real(f, "hspeed"), 0) << "towards the lure";
        Builtin("instance_destroy", f);
    }
}

TEST_F(RidersTest, BleaperLeapsAtTheFlyingLureAndTakesTheBait)
{
    Set(m_keeper, "night", 1);
    Set(m_lure, "state", 2);
    Set(m_lure, "size", 1);
    CInstance* f = Still("Bleaper", 1000, 2150, 0, 0);
    Swim(f);
    EXPECT_TRUE(Bool(f, "followingLure")) << "a baited lure in the water within 200";

    // The cast in flight: rightwards faster than 3, falling, more than 300 from the player, bait of size 1.
    const struct
    {
        const char* what;
        double lureState, bait, lureH, lureX;
        bool leaps;
    } rows[] = {
        {"flying past", 1, 1, 5, 1500, true},     {"too slow", 1, 1, 3, 1500, false},
        {"near the player", 1, 1, 5, 300, false}, {"big bait", 1, 2, 5, 1500, false},
        {"in the water", 2, 1, 5, 1500, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        Set(f, "followingLure", true);
        Set(f, "jumpingForLure", false);
        Set(f, "x", 1000);
        Set(f, "y", 1400);
        Set(m_lure, "state", r.lureState);
        Set(m_lure, "size", r.bait);
        Set(m_lure, "x", r.lureX);
        Set(m_lure, "y", 1000);
        Set(m_lure, "yprevious", 990);
        Set(m_lure, "hspeed", r.lureH);
        Set(m_lure, "vspeed", 2);
        Swim(f);
        EXPECT_EQ(Bool(f, "jumpingForLure"), r.leaps);
    }
    // Within 20 px of the lure it takes the bait off every lure and stops following.
    Set(m_lure, "size", 1);
    Set(m_lure, "state", 1);
    Set(f, "jumpingForLure", true);
    Set(f, "x", 1495);
    Set(f, "y", 1000);
    Set(m_lure, "x", 1500);
    Swim(f);
    EXPECT_EQ(Real(m_lure, "size"), -1);
    EXPECT_FALSE(Bool(f, "followingLure"));
    EXPECT_FALSE(Bool(f, "jumpingForLure"));
    // By day it sinks.
    Set(m_keeper, "night", 0);
    Swim(f);
    EXPECT_EQ(Real(f, "state"), fs_special);

    // Made on Halloween it wears sprite 344, chosen once.
    const int64_t calm = Calendar();
    SetCalendar(1793448000); // 31 October 2026, noon UTC
    CInstance* pumpkin = Fish("Bleaper", 3000, 2500);
    SetCalendar(calm);
    EXPECT_EQ(Real(pumpkin, "sprite_index"), 344);
    EXPECT_NE(Real(f, "sprite_index"), 344);
}

TEST_F(RidersTest, AiryFliesHeldLeftOfTheKeeperAndDropsWhenBombed)
{
    CInstance* airy = Fish("Airy", 1600, 2600); // out of the lure's reach
    for (int i = 0; i < 10; ++i)
        Swim(airy);
    EXPECT_EQ(Real(airy, "state"), fs_onpath);
    Swim(airy);
    EXPECT_EQ(Real(airy, "state"), fs_special) << "flying after its 11th swimming step";

    // Held 2000 px left of the Keeper, and never past the room's left edge.
    const double keeperX = Real(m_keeper, "x");
    for (const auto& [keeper, from, held] : {std::tuple{5000.0, 2500.0, 3000.0}, std::tuple{1000.0, -500.0, 0.0}})
    {
        Set(m_keeper, "x", keeper);
        Set(airy, "x", from);
        EndStep(airy);
        EXPECT_EQ(Real(airy, "x"), held) << "the Keeper at " << keeper;
    }
    Set(m_keeper, "x", keeperX);
    EXPECT_EQ(Real(airy, "previous_state"), fs_special);

    // A bomb in flight: back in the water, swimming at rest, for 900 steps.
    Set(airy, "state", fs_bombed);
    EndStep(airy);
    EXPECT_EQ(Real(airy, "state"), fs_onpath);
    EXPECT_EQ(Real(airy, "flight_timer"), 900);
    EXPECT_EQ(Real(airy, "speed"), 0);
    for (int i = 0; i < 900; ++i)
        Swim(airy);
    EXPECT_EQ(Real(airy, "state"), fs_onpath);
    Swim(airy);
    EXPECT_EQ(Real(airy, "state"), fs_special) << "flying again 901 swimming steps later";
}

TEST_F(RidersTest, BirdLeavesTheBoatUnhurtAndStaysHurt)
{
    CInstance* boat = Make(Obj("Boat1"), 2000, 1250);
    Set(m_keeper, "nFishToSell", 2);
    Set(m_keeper, "gear_bane", false);
    for (const auto& [life, leaves] : {std::pair{3.0, true}, {0.0, false}})
    {
        Set(boat, "fish_value", 500000);
        Set(boat, "fish_count", 1);
        CInstance* bird = Fish("Bird", 2000, 1250);
        Set(bird, "value", 450000);
        Set(bird, "state", fs_caught);
        Set(bird, "stuck", true);
        Set(bird, "onBoat", true);
        Set(bird, "stick_target", Id(boat));
        Set(bird, "stick_dist", 0);
        Set(bird, "stick_angle", 0);
        Set(bird, "life", life);
        UserEvent(bird, 4);
        EXPECT_EQ(Real(bird, "state"), leaves ? fs_returning : fs_caught) << life;
        EXPECT_EQ(Real(boat, "fish_value"), leaves ? 50000 : 500000);
        EXPECT_EQ(Real(boat, "fish_count"), leaves ? 0 : 1);
        Builtin("instance_destroy", bird);
    }
    EXPECT_EQ(Real(m_keeper, "nFishToSell"), 1);

    // The loose wing turns the short way: from 170 towards -170 (the player at hspeed 8) it turns +7.
    CInstance* bird = Fish("Bird", 1000, 2000);
    Set(bird, "state", fs_hooked);
    Set(m_lure, "fish", Id(bird));
    Set(m_keeper, "hspeed", 8);
    Set(bird, "wing_angle", 170);
    EndStep(bird);
    EXPECT_NEAR(Real(bird, "wing_angle"), 177, 1e-6);
    // Hooked it claims the lure, and any damage takes its whole life.
    Set(bird, "life", 2);
    Set(m_lure, "hookedFishSize", 0);
    StepEvent(bird);
    EXPECT_EQ(Real(bird, "life"), 0);
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 1);
    EXPECT_EQ(Real(m_lure, "fish"), Id(bird));
}

// ---- In the world ----

class RidersWorldTest : public fish_room::WorldRoom
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(EnterWorld(road_game::ReadBytes(PW_DATA_WIN), {"Message"}));
    }
};

TEST_F(RidersWorldTest, TheRidersSwimInTheWorld)
{
    // The fish out at sea (the Blossip, the plain fish on their far paths) are set aside by the zoning until the camera
    // comes near; the ones by the shore are in play.
    for (const char* species : {"Old_Cusper", "Blue_Cusper", "Great_Cusper", "Blooper", "Akuma", "Young_Cusper",
                                "Stormy", "Bleaper", "Airy", "Bird"})
        EXPECT_EQ(Count(species), 1) << species;
    CInstance* great = First("Great_Cusper");
    ASSERT_NE(great, nullptr);
    EXPECT_EQ(Real(m_keeper, "obj_greatcusper"), Real(great, "id")) << "the Keeper records the Great Cusper";
    // A calm day: Stormy and the Bleaper wait in the deep; the Airy takes off after its eleven swimming steps.
    Frames(20);
    EXPECT_EQ(Real(First("Stormy"), "state"), fs_special);
    EXPECT_EQ(Real(First("Bleaper"), "state"), fs_special);
    EXPECT_EQ(Real(First("Airy"), "state"), fs_special);
    EXPECT_EQ(Real(First("Bird"), "state"), fs_onpath);
}

} // namespace riders
