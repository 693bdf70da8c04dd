// The open-sea species of the fifth and sixth runs on a small fixture room (Keeper, Rod, Lure in the water, Camera and
// the data objects they read): their Creates under the manifest's parents, the hooked overrides, the drifters and
// the Dire_Trillow, stepped by hand.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace compat_test;

namespace open_sea
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_hooked = game::fish::fs_hooked,
                 fs_returning = game::fish::fs_returning;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

const char* const kSpecies[] = {"Swordfish",   "Cave_Shark", "Angle",      "Sassy",      "Skiggle",     "Dire_Trillow",
                                "Purdy",       "Hue",        "Sea_Jeepy",  "Casper",     "Blissy",      "Wombler",
                                "Bo",          "Cavin",      "Yellowjack", "Spinefish",  "Dragon_Fish", "Sodafish",
                                "Crystalfish", "Jackfish",   "Babyjaw",    "Chaw",       "Swisher",     "Gnawer",
                                "Rana",        "Snuggler",   "Glacier",    "Bitterfish", "Furrow",      "Yellowjaw",
                                "Slimey",      "Ghast",      "Lamby",      "Goldbeard",  "Thistle",     "Piercer",
                                "Geiger",      "Germ",       "Ghost",      "Lampis",     "Mamo"};

class OpenSeaTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        std::vector<std::string> handlers = {"Fish",           "FishSmall",    "FishMedium",
                                             "FishLarge",      "FishHuge",     "CuddlefishAbstract",
                                             "CuddlefishData", "KingfishData", "SmartPathAbsolute"};
        for (const char* s : kSpecies)
            handlers.push_back(s);
        m_world.GameHandlers(handlers);
        gamedata::PathDesc loop{.name = "pth", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{0, 0}, {400, 0}, {400, 200}, {0, 200}})
            loop.points.push_back({float(px), float(py), 100});
        // The Ghost and the Ghast get a solid block, so that they draw and touch.
        gamedata::SpriteDesc block{.name = "spr_test_block", .width = 40, .height = 20};
        block.bboxRight = 39;
        block.bboxBottom = 19;
        block.xOrigin = 20;
        block.yOrigin = 10;
        block.frames = {-1, -1};
        block.masks = {gamedata::MakeMask(40, 20, [](int32_t, int32_t) { return true; })};
        const int32_t sprite = m_world.Sprite(block);
        m_world.ObjectSprite(m_world.Find("Ghost"), sprite);
        m_world.ObjectSprite(m_world.Find("Ghast"), sprite);
        for (int32_t p : {0, 5, 8, 9, 16, 25, 26, 28, 29, 30, 31, 32, 33, 34, 35, 62, 63, 65, 68, 70, 71, 72, 74})
            m_world.Path(p, loop);
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        // The open sea's rooms run at twice the fixture's frame-time factor.
        Set(m_keeper, "time_scalar", 0.00006);
        PlaceRod();
        PlaceLure();
        PlaceCamera();
    }

    CInstance* Hooked(const char* species, double x, double y)
    {
        CInstance* f = Fish(species, x, y);
        Set(f, "state", fs_hooked);
        Set(m_lure, "fish", Id(f));
        return f;
    }
};

// ---- The Creates ----

TEST_F(OpenSeaTest, EachSpeciesLeavesItsCreateWithItsTuningUnderItsParent)
{
    constexpr bool T = true, F = false;
    const struct
    {
        const char* species;
        double size, start, stop, lungeSpeed;
        bool hasPath;
        double value, xp, maxStamina, respawn, limp, thrall, force, clumsiness, xscale;
        bool stayOut, deep;
    } rows[] = {
        // Under the small class the Fish Create's stamina 100 stands unless the species sets its own.
        {"Angle", 1, 500, 800, 2.5, T, 27000, 8000, 250, 1500000, 20, 300, 5, 0.992, 0.5, F, F},
        {"Sassy", 1, 60, 65, 7.8, T, 850, 1500, 50, 1500000, 120, 45, 8, 0.3, 0.5, F, T},
        // Under the cuddle school the early lunge and path fields end as the school's; value and data come after.
        {"Skiggle", 1, 60, 65, 7.8, F, 24000, 8000, 30, 900000, 30, -1, 8, 0.992, 0.5, F, F},
        {"Dire_Trillow", 1, 45, 55, 7.8, F, 18000, 4000, 200, 86400000, 60, -1, 20, 0.3, 0.5, F, F},
        {"Purdy", 1, 60, 65, 8.2, T, 125000, 16000, 50, 1500000, 120, 45, 8, 0.3, 0.5, F, F},
        {"Hue", 1, 60, 65, 7.8, T, 22000, 8000, 50, 1500000, 120, 45, 8, 0.3, 0.5, F, F},
        {"Sea_Jeepy", 1, 60, 65, 6.5, T, 16500, 12000, 50, 1500000, 120, 45, 8, 0.3, 0.5, F, F},
        {"Casper", 1, 500, 1000, 8, T, 80000, 12000, 50, 1500000, 120, 45, 8, 0.992, 0.5, F, F},
        {"Blissy", 2, 60, 65, 9, T, 12000, 2500, 100, 210000, 40, 40, 4, 0.1, 0.5, F, F},
        {"Wombler", 2, 150, 800, 4, T, 18000, 2500, 100, 210000, 40, 40, 4, 0.992, 0.5, F, F},
        {"Bo", 2, 280, 350, 7.5, T, 160000, 10000, 100, 600000, 40, 40, 4, 0.92, 0.5, F, F},
        {"Cavin", 2, 100, 105, 13.5, F, 60000, 10000, 100, 600000, 40, 40, 4, 0.5, 0.5, T, T},
        {"Yellowjack", 2, 200, 250, 16, T, 2200, 1500, 100, 210000, 40, 40, 4, 0, 0.5, T, F},
        {"Spinefish", 2, 300, 350, 25, T, 4500, 1500, 100, 210000, 40, 40, 4, 0.9, 0.5, T, F},
        {"Dragon_Fish", 3, 250, 300, 16, T, 120000, 5000, 350, 14400000, 5, 120, 16, 0.2, 0.5, F, F},
        {"Sodafish", 2, 95, 200, 8.5, T, 1500000, 15000, 100, 210000, 15, 120, 20, 0.8, 0.5, F, F},
        {"Crystalfish", 1, 60, 65, 10.2, T, 500000, 50000, 500, 604800, 15, 120, 7, 0.3, 0.4, T, T},
        {"Jackfish", 1, 300, 310, 5, T, 12000, 8000, 50, 604800, 60, 60, 6, 0.3, 0.35, T, T},
        {"Babyjaw", 1, 150, 160, 7, F, 24000, 4000, 100, 43200000, 45, 40, 6, 0.3, 0.4, T, F},
        // The Chaw's lunge comes after its parent's Create; the Rana's lunge speed is set twice.
        {"Chaw", 1, 7000, 15000, 6, F, 500, 500, 30, 1500000, 30, -1, 5, 0.9, 0.35, T, F},
        {"Swisher", 1, 60, 65, 15, F, 9000, 1000, 30, 1500000, 30, -1, 5, 0.3, 0.4, T, F},
        {"Gnawer", 1, 120, 140, 7.25, F, 6000, 500, 30, 1500000, 30, -1, 5, 0.3, 0.4, T, F},
        {"Rana", 1, 150, 160, 4.5, F, 9000, 1000, 30, 1500000, 30, -1, 5, 0.3, 0.4, T, F},
        {"Snuggler", 1, 60, 65, 8.25, F, 1400, 500, 30, 1500000, 30, -1, 5, 0.3, 0.3, T, F},
        {"Glacier", 2, 320, 340, 7, T, 145500, 15000, 100, 210000, 40, 40, 4, 0.1, 0.5, T, T},
        {"Bitterfish", 2, 320, 340, 12, T, 3000, 1500, 100, 43200000, 45, 40, 4, 0.97, 0.4, T, F},
        {"Furrow", 2, 400, 440, 6, T, 12000, 2000, 100, 43200000, 45, 40, 4, 0.3, 0.4, T, F},
        {"Yellowjaw", 2, 150, 160, 9, F, 5000, 150, 100, 43200000, 45, 40, 4, 0.3, 0.4, T, F},
        {"Slimey", 2, 140, 160, 16, F, 14000, 3000, 100, 43200000, 45, 40, 4, 0.98, 0.4, T, F},
        {"Ghast", 2, 600, 640, 9.5, T, 30000, 4000, 100, 43200000, 45, 40, 4, 0.98, 0.4, T, T},
        {"Lamby", 2, 1000, 1100, 10, F, 18000, 5000, 100, 43200000, 45, 40, 4, 0.999, 0.4, T, T},
        {"Goldbeard", 2, 100, 110, 12, F, 250000, 15000, 100, 43200000, 45, 40, 4, 0.3, 0.4, T, F},
        {"Thistle", 3, 100, 110, 10, T, 90000, 5000, 200, 14400000, -1, 1, 2.5, 0.3, 0.4, T, F},
        {"Piercer", 3, 5000, 10000, 10, T, 80000, 4000, 200, 14400000, -1, 1, 2.5, 0.999, 0.4, T, F},
        {"Geiger", 3, 100, 110, 10, T, 60000, 8500, 200, 14400000, -1, 1, 2.5, 0.3, 0.4, T, F},
        {"Germ", 3, 100, 110, 10, T, 220000, 15000, 200, 14400000, -1, 1, 2.5, 0.3, 0.4, T, T},
        {"Ghost", 3, 60, 80000, 5.5, F, 100000, 500, 200, 86400000, -1, -1, 2.8, 0.3, 0.5, T, F},
        {"Lampis", 3, 800, 1100, 20, T, 250000, 20000, 200, 14400000, -1, 1, 2.5, 0.999, 0.4, T, T},
        {"Mamo", 3, 150, 165, 5.5, F, 15000, 1000, 10, 1200000, -1, 1, 0, 0.3, 0.5, T, T},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.species);
        CInstance* f = Fish(r.species, 3000, 2500);
        EXPECT_EQ(Real(f, "size"), r.size);
        EXPECT_EQ(Real(f, "display_size"), r.size);
        EXPECT_EQ(Real(f, "LUNGE_RANGE_START"), r.start);
        EXPECT_EQ(Real(f, "LUNGE_RANGE_STOP"), r.stop);
        EXPECT_EQ(Real(f, "LUNGE_SPEED"), r.lungeSpeed);
        EXPECT_EQ(static_cast<bool>(Get(f, "hasPath")), r.hasPath);
        EXPECT_EQ(Real(f, "BASE_VALUE"), r.value);
        EXPECT_EQ(Real(f, "XP_VALUE"), r.xp);
        EXPECT_EQ(Real(f, "MAX_STAMINA"), r.maxStamina);
        EXPECT_EQ(Real(f, "RESPAWN_DELAY"), r.respawn);
        EXPECT_EQ(Real(f, "limp_frames"), r.limp);
        EXPECT_EQ(Real(f, "thrall_frames"), r.thrall);
        EXPECT_EQ(Real(f, "thrall_force"), r.force);
        EXPECT_EQ(Real(f, "clumsiness_coefficient"), r.clumsiness);
        EXPECT_NEAR(Real(f, "image_xscale"), r.xscale, 1e-6);
        EXPECT_EQ(static_cast<bool>(Get(f, "stayOutAtNight")), r.stayOut);
        EXPECT_EQ(static_cast<bool>(Get(f, "deepfish")), r.deep);
        EXPECT_EQ(Real(f, "state"), fs_onpath);
    }

    // The data objects, the night-hide flags and the few fields set once.
    EXPECT_EQ(Real(Fish("Skiggle", 3000, 2500), "dataobject"), 283);
    EXPECT_EQ(Real(Fish("Dire_Trillow", 3000, 2500), "dataobject"), 279);
    EXPECT_EQ(Real(Fish("Chaw", 3000, 2500), "dataobject"), 279);
    EXPECT_NEAR(Real(Fish("Chaw", 3000, 2500), "image_yscale"), 0.35, 1e-6);
    for (const char* s : {"Purdy", "Sea_Jeepy", "Casper", "Bo"})
        EXPECT_FALSE(Get(Fish(s, 3000, 2500), "sleepUnderChasm")) << s;
    CInstance* ghost = Fish("Ghost", 3000, 2500);
    EXPECT_EQ(Real(ghost, "thrall_ang_force"), 0.017);
    EXPECT_EQ(Real(ghost, "thrall_friction"), 0.9);
    EXPECT_TRUE(Get(Fish("Yellowjack", 3000, 2500), "fearless"));
    EXPECT_FALSE(Get(Fish("Cavin", 3000, 2500), "fearless"));
}

TEST_F(OpenSeaTest, RandomDrawsAndStartPointsOfTheSpecialCreates)
{
    // Tinted green-blue and drifting, each fish on its own.
    CInstance* a = Fish("Snuggler", 3000, 2500);
    CInstance* b = Fish("Snuggler", 3000, 2500);
    for (CInstance* f : {a, b})
    {
        EXPECT_GE(Real(f, "hspeed"), -1.5);
        EXPECT_LT(Real(f, "hspeed"), 1.5);
        EXPECT_NE(Real(f, "image_blend"), 16777215);
    }
    EXPECT_NE(Real(a, "hspeed"), Real(b, "hspeed"));
    // The Lampis draws its pulse phase; the Wombler starts at the beginning of its lap.
    EXPECT_NE(Real(Fish("Lampis", 3000, 2500), "PATH_THRUST_PHASE"),
              Real(Fish("Lampis", 3000, 2500), "PATH_THRUST_PHASE"));
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(Real(Fish("Wombler", 3000, 2500), "path_position"), 0);
    // The Spinefish's start point is where it stands after its path began.
    CInstance* spine = Fish("Spinefish", 3000, 2500);
    EXPECT_EQ(Real(spine, "start_x"), Real(spine, "x"));
    EXPECT_EQ(Real(spine, "start_y"), Real(spine, "y"));
    // The Dire_Trillow's home circle starts at a phase of its own within half a turn.
    CInstance* trillow = Fish("Dire_Trillow", 3000, 2500);
    EXPECT_EQ(Real(trillow, "loop_time"), 12000);
    EXPECT_EQ(Real(trillow, "loop_radius"), 1200);
    EXPECT_GE(Real(trillow, "loop_offset"), 0);
    EXPECT_LT(Real(trillow, "loop_offset"), 0.5);
    // The Swisher is spared the thinning for its first 900 frames.
    EXPECT_EQ(Real(Fish("Swisher", 3000, 2500), "thin_protected_timer"), 900);
}

TEST_F(OpenSeaTest, TheYellowjackWearsItsHalloweenLookOnlyWhenMadeWithinHalloween)
{
    const int64_t calm = Calendar();
    const int32_t own = Builtin("object_get_sprite", m_keeper, {Obj("Yellowjack")}).int32();
    const struct
    {
        int64_t when;
        bool halloween;
    } days[] = {
        {1793448000, true},  // 31 October 2026, noon UTC
        {1793318400, false}, // 30 October 00:00:00: the window's first second is not in it
        {1793491199, false}, // 31 October 23:59:59: nor its last
        {1793275200, false}, // 29 October
    };
    for (const auto& d : days)
    {
        SetCalendar(d.when);
        CInstance* f = Fish("Yellowjack", 3000, 2500);
        EXPECT_EQ(Real(f, "sprite_index"), d.halloween ? 343 : own) << d.when;
    }
    SetCalendar(calm);
}

// ---- On the line ----

TEST_F(OpenSeaTest, HookedOverridesSetTheirGainsByTheHeadingError)
{
    const struct
    {
        bool dragging;
        double imageAngle, targetAngle;
        double force, angForce, friction; // force -1: unchanged
    } dragAware[] = {
        {true, 180, 10, 15, 0.005, 0.1}, // heading 0, exactly 10 off: lined up
        {true, 180, 10.5, 8, 0.05, 0.8}, // 10.5 off: turns
        {true, 190, 355, 8, 0.05, 0.8},  // 15 off across the wrap
        {false, 180, 90, -1, 0.04, 0.6}, // between drags
    };
    for (const char* species :
         {"Babyjaw", "Bitterfish", "Furrow", "Yellowjaw", "Slimey", "Ghast", "Lamby", "Goldbeard"})
        for (const auto& c : dragAware)
        {
            SCOPED_TRACE(std::string(species) + " " + std::to_string(c.targetAngle));
            CInstance* f = Hooked(species, 3000, 2000);
            Set(f, "isDragging", c.dragging);
            Set(f, "thrall_force", 3);
            Set(f, "image_angle", c.imageAngle);
            Set(f, "target_angle", c.targetAngle);
            UserEvent(f, 3);
            EXPECT_EQ(Real(f, "thrall_force"), c.force < 0 ? 3 : c.force);
            EXPECT_EQ(Real(f, "thrall_ang_force"), c.angForce);
            EXPECT_EQ(Real(f, "thrall_friction"), c.friction);
            Builtin("instance_destroy", f);
        }
    const struct
    {
        double imageAngle, targetAngle, angForce, friction;
    } noDrag[] = {{180, -10, 0.005, 0.1}, {180, 10.001, 0.05, 0.8}, {0, 180, 0.005, 0.1}};
    for (const char* species : {"Thistle", "Piercer", "Geiger", "Germ", "Lampis", "Mamo"})
        for (const auto& c : noDrag)
        {
            SCOPED_TRACE(std::string(species) + " " + std::to_string(c.targetAngle));
            CInstance* f = Hooked(species, 3000, 2000);
            Set(f, "isDragging", true);
            Set(f, "image_angle", c.imageAngle);
            Set(f, "target_angle", c.targetAngle);
            const double force = Real(f, "thrall_force");
            UserEvent(f, 3);
            EXPECT_FALSE(Get(f, "isDragging"));
            EXPECT_EQ(Real(f, "thrall_force"), force);
            EXPECT_EQ(Real(f, "thrall_ang_force"), c.angForce);
            EXPECT_EQ(Real(f, "thrall_friction"), c.friction);
            Builtin("instance_destroy", f);
        }
    // Every hooked step of a Sassy or Skiggle starts at rest.
    for (const char* species : {"Sassy", "Skiggle"})
    {
        CInstance* f = Hooked(species, 3000, 2000);
        Set(f, "isDragging", true);
        UserEvent(f, 3);
        EXPECT_FALSE(Get(f, "isDragging")) << species;
    }
}

TEST_F(OpenSeaTest, InTheClassicModeTheOverridesLeaveTheFightAsItWas)
{
    // Hooked with the line to the right: the fish hangs on the lure whatever gains its override set.
    double angles[2];
    int n = 0;
    for (const char* species : {"Bitterfish", "Yellowjack"})
    {
        CInstance* f = Hooked(species, 1000, 2000);
        Set(f, "isDragging", true);
        Set(f, "image_angle", 200);
        Set(f, "target_angle", 0);
        UserEvent(f, 3);
        angles[n++] = Real(f, "image_angle");
        Builtin("instance_destroy", f);
    }
    EXPECT_EQ(angles[0], angles[1]);
}

TEST_F(OpenSeaTest, TheCrystalfishDivesAndBelow4000StartsEveryHookedStepAtRest)
{
    const struct
    {
        double y;
        bool keeps;
    } cases[] = {{3990, true}, {4000, true}, {4000.000001, true}, {4000.1, false}};
    for (const auto& c : cases)
    {
        CInstance* f = Hooked("Crystalfish", 1000, c.y);
        Set(f, "isDragging", true);
        Set(f, "target_angle", 30);
        Set(m_keeper, "RealismMode", 0);
        UserEvent(f, 3);
        EXPECT_EQ(Real(f, "target_angle"), -90) << c.y;
        if (!c.keeps)
        {
            EXPECT_FALSE(Get(f, "isDragging")) << c.y;
        }
        Builtin("instance_destroy", f);
    }
}

// ---- Drifters ----

TEST_F(OpenSeaTest, FreeSwimmersSteerByTheirOwnRules)
{
    // From rest, 1000 px right of home: the pull, then the floor nudge along the new heading.
    const struct
    {
        const char* species;
        double hspeed, vspeed; // after one step
    } cases[] = {
        {"Snuggler", -0.15, 0}, // pull 0.05, then +0.1 (below 5)
        {"Rana", -0.102, 0},    // pull 0.002, then +0.1 (below 1)
        {"Swisher", 0, 0.13},   // no pull; sinks 0.03, then +0.1 (below 1)
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.species);
        CInstance* f = Fish(c.species, 4000, 3000);
        Set(f, "start_x", 3000);
        Set(f, "start_y", 3000);
        Set(f, "hspeed", 0);
        Set(f, "vspeed", 0);
        UserEvent(f, 0);
        EXPECT_NEAR(Real(f, "hspeed"), c.hspeed, 1e-6);
        EXPECT_NEAR(Real(f, "vspeed"), c.vspeed, 1e-6);
    }
    // The speed cap along the heading, then the surface and shore pushes on top of it.
    CInstance* fast = Fish("Swisher", 900, 1200);
    Set(fast, "hspeed", 6);
    Set(fast, "vspeed", 8);
    UserEvent(fast, 0);
    const double sunk = std::hypot(6, 8.03);
    EXPECT_NEAR(Real(fast, "hspeed"), 6 * 3 / sunk + 1, 1e-5);
    EXPECT_NEAR(Real(fast, "vspeed"), 8.03 * 3 / sunk + 1, 1e-5);
    // A Swisher far right of home turns its wall sweep, not its heading; between the bounds it keeps it.
    CInstance* w = Fish("Swisher", 4000, 3000);
    Set(w, "start_x", 3000);
    Set(w, "go_left", false);
    Set(w, "hspeed", 2);
    Set(w, "vspeed", 0);
    UserEvent(w, 0);
    EXPECT_TRUE(Get(w, "go_left"));
    EXPECT_GT(Real(w, "hspeed"), 0);
    Set(w, "x", 3200);
    UserEvent(w, 0);
    EXPECT_TRUE(Get(w, "go_left"));
    Set(w, "x", 2400);
    UserEvent(w, 0);
    EXPECT_FALSE(Get(w, "go_left"));
}

TEST_F(OpenSeaTest, FreeSwimmersSwimOnFromWhereALungeLeftThemAndDragDownRight)
{
    for (const char* species : {"Swisher", "Gnawer", "Rana", "Snuggler"})
    {
        SCOPED_TRACE(species);
        CInstance* f = Fish(species, 5000, 3000);
        Set(f, "state", fs_returning);
        UserEvent(f, 2);
        EXPECT_EQ(Real(f, "state"), fs_onpath);
        EXPECT_EQ(Real(f, "x"), 5000);

        // On the line (the classic fight leaves the goal alone): a drag heads down and right, a rest keeps its goal.
        for (bool dragging : {true, false})
        {
            CInstance* h = Hooked(species, 1000, 2000);
            Set(h, "isDragging", dragging);
            Set(h, "target_angle", 90);
            UserEvent(h, 3);
            EXPECT_EQ(Real(h, "target_angle"), dragging ? -45 : 90);
            Builtin("instance_destroy", h);
        }
    }
}

// Forty free-swimming steps of each drifter and roamer and of the Dire_Trillow against the reference worked out from
// the rules of the step (data/drifter-steps.tsv, written by make_drifter_steps.py): the fish moves by its velocity
// after each step, as the engine moves it; no walls or lure within reach, and the Dire_Trillow's medium and large
// fish stand still.
TEST_F(OpenSeaTest, DriftersAndRoamersSwimTheReferencePathStepByStep)
{
    ASSERT_DOUBLE_EQ(Real(m_keeper, "DELTA_INSTANT") * Real(m_keeper, "time_scalar"), 1)
        << "the reference's frame-time factor";
    std::ifstream in(std::string(PW_ROAD_DATA_DIR) + "/drifter-steps.tsv");
    ASSERT_TRUE(in) << "tests/Road/data/drifter-steps.tsv";
    Make(Obj("CuddlefishData"), 0, 0); // the Dire_Trillow's forces
    std::string line, current;
    CInstance* f = nullptr;
    std::vector<CInstance*> standing; // a Dire_Trillow case's medium and large fish
    int32_t cases = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> c;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            c.push_back(cell);
        ASSERT_GE(c.size(), 7u) << line;
        const double x = std::stod(c[3]), y = std::stod(c[4]), h = std::stod(c[5]), v = std::stod(c[6]);
        SCOPED_TRACE(c[0] + " step " + c[2]);
        if (c[0] != current)
        {
            ASSERT_GE(c.size(), 9u) << line;
            current = c[0];
            ++cases;
            if (f) Builtin("instance_destroy", f);
            for (CInstance* n : standing)
                Builtin("instance_destroy", n);
            standing.clear();
            f = Fish(c[1].c_str(), x, y);
            const auto pair = [](const std::string& s) {
                return std::pair{std::stod(s), std::stod(s.substr(s.find(',') + 1))};
            };
            const auto [hx, hy] = pair(c[7]);
            Set(f, "start_x", hx);
            Set(f, "start_y", hy);
            if (c[1] == "Dire_Trillow")
            {
                // Its circle turns too slowly to see, a quarter turn on: the home 1200 px above the true start.
                Set(f, "TRUE_START_X", hx);
                Set(f, "TRUE_START_Y", hy);
                Set(f, "loop_time", 1e15);
                Set(f, "loop_offset", 0.25);
                Set(f, "isVisible", true);
                ASSERT_GE(c.size(), 11u) << line;
                for (const auto& [cell, object] : {std::pair{c[9], "Lamby"}, {c[10], "Piercer"}})
                    if (cell != "-")
                    {
                        const auto [nx, ny] = pair(cell);
                        standing.push_back(Fish(object, nx, ny));
                    }
            }
            else if (c[8] != "-")
            {
                const auto [tx, ty] = pair(c[8]);
                Set(f, "target_x", tx);
                Set(f, "target_y", ty);
                Set(f, "target_timer", 100000);
            }
            Set(f, "hspeed", h);
            Set(f, "vspeed", v);
            continue;
        }
        UserEvent(f, 0);
        Set(f, "x", Real(f, "x") + Real(f, "hspeed"));
        Set(f, "y", Real(f, "y") + Real(f, "vspeed"));
        ASSERT_EQ(Real(f, "state"), fs_onpath);
        // The engine works its motion fields in single precision; the rules' own steps are far larger than this.
        EXPECT_NEAR(Real(f, "hspeed"), h, 1e-4);
        EXPECT_NEAR(Real(f, "vspeed"), v, 1e-4);
        EXPECT_NEAR(Real(f, "x"), x, 1e-2);
        EXPECT_NEAR(Real(f, "y"), y, 1e-2);
        if (HasFailure()) break;
    }
    EXPECT_EQ(cases, 11);
}

TEST_F(OpenSeaTest, TheDireTrillowsHomeCirclesOnTheGameClockAndItSpinsWhileDragging)
{
    Make(Obj("CuddlefishData"), 0, 0);
    CInstance* f = Fish("Dire_Trillow", 5000, 3000);
    Set(f, "loop_offset", 0.25);
    Set(f, "hspeed", 0);
    Set(f, "vspeed", 0);
    Set(f, "isVisible", false);
    UserEvent(f, 0);
    // Not visible: no pull, only the floor nudge; the home point still moves on its circle.
    EXPECT_NEAR(Real(f, "speed"), 0.1, 1e-6);
    const double angle = Real(f, "loop_angle");
    EXPECT_GE(angle, 90);
    EXPECT_LT(angle, 450);
    EXPECT_NEAR(Real(f, "start_x"), 5000 + 1200 * std::cos(angle * M_PI / 180), 1e-6);
    EXPECT_NEAR(Real(f, "start_y"), 3000 - 1200 * std::sin(angle * M_PI / 180), 1e-6);

    // Visible, 1000 px or more from home: the pull of 3e-6 x 1000 squared, damped by 0.99.
    Set(f, "isVisible", true);
    Set(f, "start_x", 7000);
    Set(f, "start_y", 3000);
    Set(f, "hspeed", 0);
    Set(f, "vspeed", 0);
    UserEvent(f, 0);
    EXPECT_NEAR(Real(f, "hspeed"), 3 * 0.99, 1e-6);

    // Lunging readies a drag; hooked and dragging, the turn restarts at 8 with the target 10.5 ahead.
    CInstance* h = Hooked("Dire_Trillow", 1000, 2000);
    Set(h, "isDragging", true);
    Set(h, "image_angle", 100);
    UserEvent(h, 3);
    EXPECT_EQ(Real(h, "target_angle"), 110.5);
    CInstance* lunging = Fish("Dire_Trillow", 1500, 2000);
    Set(lunging, "state", game::fish::fs_lunging);
    Set(lunging, "image_angle", 30);
    UserEvent(lunging, 1);
    EXPECT_EQ(Real(lunging, "target_angle"), 30);
    EXPECT_TRUE(Get(lunging, "isDragging"));
}

// ---- The Babyjaw and the roamers ----

TEST_F(OpenSeaTest, AYellowjawsFiveYoungFollowItAndFindAnotherOrLieStunned)
{
    Builtin("random_set_seed", m_keeper, {7});
    CInstance* near = Fish("Yellowjaw", 3030, 2500);
    CInstance* mother = Fish("Yellowjaw", 3000, 2500);
    std::vector<CInstance*> young;
    for (int32_t n = 0; n < Count("Babyjaw"); ++n)
        young.push_back(Instance_Find(Builtin("instance_find", m_keeper, {Obj("Babyjaw"), n}).int32()));
    ASSERT_EQ(young.size(), 10u);
    young.erase(young.begin(), young.begin() + 5); // the first five are the nearer Yellowjaw's
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Real(young[i], "x"), 3005 + 5 * i);
        // Each follows its maker, also where the other Yellowjaw is nearer.
        EXPECT_EQ(Real(young[i], "parent"), Id(mother));
    }
    EXPECT_EQ(Real(mother, "baby"), Id(young[4]));

    // A caught parent keeps its young; a hooked one loses them to the free Yellowjaw in the next swim step.
    Set(mother, "state", game::fish::fs_caught);
    UserEvent(young[0], 0);
    EXPECT_EQ(Real(young[0], "parent"), Id(mother));
    EXPECT_GE(Real(young[0], "speed"), 8 - 1e-5);
    Set(mother, "state", fs_hooked);
    UserEvent(young[0], 0);
    EXPECT_EQ(Real(young[0], "parent"), Id(near));
    EXPECT_LE(Real(young[0], "speed"), 15 + 1e-5);

    // With every Yellowjaw hooked the young lies stunned until five minutes later on the game's clock.
    Set(near, "state", fs_hooked);
    UserEvent(young[0], 0);
    EXPECT_EQ(Real(young[0], "state"), game::fish::fs_bombed);
    const pwl::Value at = Get(young[0], "unbombed_datetime");
    EXPECT_NEAR(at.real() - Get(m_keeper, "datetime").real(), 5.0 / (24 * 60), 1e-9);
    Set(m_keeper, "datetime", Builtin("date_inc_minute", m_keeper, {Get(m_keeper, "datetime"), 4}));
    Frames(1);
    EXPECT_EQ(Real(young[0], "state"), game::fish::fs_bombed);
    Set(m_keeper, "datetime", Builtin("date_inc_minute", m_keeper, {Get(m_keeper, "datetime"), 2}));
    Frames(1);
    EXPECT_NE(Real(young[0], "state"), game::fish::fs_bombed);
}

TEST_F(OpenSeaTest, RoamersPickPointsInTheirOwnBandsAndKeepTheirSpeeds)
{
    const struct
    {
        const char* species;
        double xLow, xHigh, yLow, yHigh, cap;
    } bands[] = {
        {"Yellowjaw", -1500, 1500, 1294, 4294, 15},
        {"Slimey", -1000, 4000, 4294, 5294, 15},
        {"Lamby", -4000, 2000, 5294, 8294, 15},
        {"Goldbeard", -3000, 1000, 1794, 4794, 10},
    };
    for (const auto& b : bands)
    {
        SCOPED_TRACE(b.species);
        CInstance* f = Fish(b.species, 8000, 3000);
        EXPECT_EQ(Real(f, "TARGET_TIMER"), 1000);
        EXPECT_EQ(Real(f, "target_x"), 8000);
        const double timer = Real(f, "target_timer");
        EXPECT_GE(timer, 0);
        EXPECT_LT(timer, 1000);
        // The count-down: the old point stands until the timer falls below 0.
        Set(f, "target_timer", 1);
        UserEvent(f, 0);
        EXPECT_EQ(Real(f, "target_x"), 8000);
        double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
        for (int n = 0; n < 300; ++n)
        {
            Set(f, "target_timer", 0);
            Set(f, "hspeed", 40);
            Set(f, "vspeed", 30);
            UserEvent(f, 0);
            EXPECT_EQ(Real(f, "target_timer"), 1000);
            lowX = std::min(lowX, Real(f, "target_x") - 8000);
            highX = std::max(highX, Real(f, "target_x") - 8000);
            lowY = std::min(lowY, Real(f, "target_y"));
            highY = std::max(highY, Real(f, "target_y"));
            EXPECT_LE(Real(f, "speed"), b.cap + 1e-4);
        }
        EXPECT_GE(lowX, b.xLow);
        EXPECT_LT(highX, b.xHigh);
        EXPECT_GT(highX - lowX, 0.8 * (b.xHigh - b.xLow));
        EXPECT_GE(lowY, b.yLow);
        EXPECT_LT(highY, b.yHigh);
        // From rest: raised to 8.
        Set(f, "hspeed", 0.5);
        Set(f, "vspeed", 0);
        UserEvent(f, 0);
        EXPECT_NEAR(Real(f, "speed"), 8, 1e-4);
    }
    // The Goldbeard's sinking is capped at 3 before the speed floor.
    CInstance* g = Fish("Goldbeard", 8000, 3000);
    Set(g, "hspeed", 0);
    Set(g, "vspeed", 9);
    UserEvent(g, 0);
    EXPECT_NEAR(Real(g, "vspeed"), 8, 1e-3);
}

TEST_F(OpenSeaTest, TheCavinTrailsItsOwnFollowerWhichGoesWithIt)
{
    CInstance* c = Fish("Cavin", 5000, 3000);
    CInstance* follower = Instance_Find(Get(c, "smart_path").int32());
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(Real(follower, "object_index"), Obj("SmartPathAbsolute"));
    EXPECT_EQ(Real(follower, "path"), 16);
    EXPECT_EQ(Real(follower, "fish"), Id(c));
    EXPECT_EQ(Real(follower, "x"), 5000);
    // Swimming: pulled towards its follower; returning ends at once.
    Set(follower, "x", 5200);
    Set(c, "hspeed", 0);
    Set(c, "vspeed", 0);
    UserEvent(c, 0);
    EXPECT_EQ(Real(c, "target_x"), 5200);
    EXPECT_GT(Real(c, "hspeed"), 0);
    Set(c, "state", fs_returning);
    UserEvent(c, 2);
    EXPECT_EQ(Real(c, "state"), fs_onpath);
    const pwl::Value followerId = Get(c, "smart_path");
    Builtin("instance_destroy", c);
    EXPECT_EQ(Builtin("instance_exists", m_keeper, {followerId}).real(), 0);
}

// ---- Lights, the Ghast and the Ghost ----

TEST_F(OpenSeaTest, LightFishCarryTheirOwnLightFromTheirCreate)
{
    const struct
    {
        const char* species;
        const char* light;
    } rows[] = {{"Glacier", "IcefinLight"},
                {"Geiger", "GeigerLight"},
                {"Lampis", "LampisLight"},
                {"Lamby", "LambyLight"},
                {"Ghast", "GlowfishLight"}};
    for (const auto& r : rows)
    {
        CInstance* f = Fish(r.species, 4000, 3000);
        CInstance* light = Instance_Find(Get(f, "light").int32());
        ASSERT_NE(light, nullptr) << r.species;
        EXPECT_EQ(Real(light, "object_index"), Obj(r.light)) << r.species;
        EXPECT_EQ(Real(light, "x"), 4000) << r.species;
    }
}

TEST_F(OpenSeaTest, LungingGhastsShoveEachOtherToOppositeSides)
{
    for (int n = 0; n < 20; ++n)
    {
        const double p = Real(Fish("Ghast", 4000, 3000), "path_position");
        EXPECT_GE(p, 0);
        EXPECT_LT(p, 0.2);
    }
    // The lure lies straight left of both: higher id toward dir - 90 (up), lower toward dir + 90 (down).
    // The lower id lunging toward dir + 90 (down: the lure lies left), the higher id toward dir - 90 (up); one that
    // is not lunging is not shoved.
    CInstance* a = Fish("Ghast", 3000, 2000);
    CInstance* b = Fish("Ghast", 3000, 2000);
    CInstance* c = Fish("Ghast", 3000, 2000);
    for (CInstance* g : {a, b, c})
    {
        Builtin("path_end", g);
        Set(g, "speed", 0);
    }
    Set(a, "state", game::fish::fs_lunging);
    Set(c, "state", game::fish::fs_lunging);
    Set(a, "x", 3000);
    Set(c, "x", 3000);
    Frames(1);
    EXPECT_NEAR(Real(a, "yshove"), 0.15, 1e-2);
    EXPECT_NEAR(Real(c, "yshove"), -0.15, 1e-2);
    EXPECT_EQ(Real(b, "yshove"), 0);
    EXPECT_EQ(Real(a, "cheeky"), 1);
    EXPECT_EQ(Real(b, "cheeky"), 0);
}

TEST_F(OpenSeaTest, TheGhostHidesUnseenAndAmbushesTheLureFromBelow)
{
    CInstance* lighting = Make(Obj("LightingSystem"), 0, 0);
    Set(lighting, "ghost_is_visible", false);
    Set(lighting, "lightning_flash", 0);
    CInstance* ghost = Fish("Ghost", 4000, 3000);
    EXPECT_TRUE(Get(ghost, "thin_protected_forever"));
    Set(m_lure, "state", 1);
    Frames(1);
    EXPECT_EQ(Real(ghost, "x"), -10000);
    EXPECT_EQ(Real(ghost, "y"), -10000);
    // Seen, with the lure in the water at (1200, 900) and the angler at x 600: one sixth of the way toward him, 600
    // below.
    Set(lighting, "ghost_is_visible", true);
    Set(m_keeper, "x", 600);
    Set(m_lure, "x", 1200);
    Set(m_lure, "y", 900);
    Set(m_lure, "state", 2);
    Builtin("event_perform", ghost, {3, 0});
    EXPECT_EQ(Real(ghost, "state"), game::fish::fs_lunging);
    EXPECT_EQ(Real(ghost, "x"), 1100);
    EXPECT_EQ(Real(ghost, "y"), 1500);
    EXPECT_FALSE(Get(ghost, "doLunge"));
    // Lunging, it is not parked when it turns unseen; the lure back at the rod calls it off.
    Set(lighting, "ghost_is_visible", false);
    Builtin("event_perform", ghost, {3, 0});
    EXPECT_EQ(Real(ghost, "x"), 1100);
    Set(m_lure, "state", 0);
    Builtin("event_perform", ghost, {3, 0});
    EXPECT_EQ(Real(ghost, "state"), fs_onpath);
    // A hooked fish of size 2 on the lure keeps it from arming.
    Set(lighting, "ghost_is_visible", true);
    CInstance* big = Fish("Bitterfish", 1200, 900);
    Set(m_lure, "fish", Id(big));
    Builtin("event_perform", ghost, {3, 0});
    EXPECT_FALSE(Get(ghost, "doLunge"));
    Set(m_lure, "fish", -1);
    Builtin("event_perform", ghost, {3, 0});
    EXPECT_TRUE(Get(ghost, "doLunge"));
}

// ---- The Piercer and the Chaw ----

TEST_F(OpenSeaTest, ThePiercersHornTipFollowsItsScaleAndFlip)
{
    CInstance* p = Fish("Piercer", 4000, 3000);
    EXPECT_FALSE(Get(p, "hasChaw"));
    EXPECT_EQ(Real(p, "lunge_limit"), 300);
    const struct
    {
        double yscale, dy;
    } cases[] = {{0.4, -46.8}, {-0.4, 46.8}, {0, 46.8}};
    for (const auto& c : cases)
    {
        Set(p, "image_angle", 0);
        Set(p, "image_yscale", c.yscale);
        Builtin("event_perform", p, {8, 72});
        EXPECT_NEAR(Real(p, "horn_x") - 4000, -76.4, 0.01) << c.yscale;
        EXPECT_NEAR(Real(p, "horn_y") - 3000, c.dy, 0.01) << c.yscale;
    }
}

TEST_F(OpenSeaTest, ThePiercerChargesHarderFromFarAndHeadOn)
{
    const struct
    {
        double lureX, direction, lungeSpeed, clumsiness;
    } cases[] = {
        {5000, 0, 100, 0.97},   // 1000 away, head on
        {7000, 0, 100, 0.97},   // farther counts as 1000
        {4500, 0, 25, 0.97},    // 500 away
        {4050, 0, 5, 0.8},      // 50 away: 0.25, raised to 5
        {4010, 0, 5, 0.8},      // closer counts as 50
        {4500, 180, 5, 0.97},   // heading straight away
        {4500, 90, 12.5, 0.97}, // half turned
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lureX);
        CInstance* p = Fish("Piercer", 4000, 2000);
        Builtin("path_end", p);
        Set(m_lure, "x", c.lureX);
        Set(m_lure, "y", 2000);
        Set(p, "state", game::fish::fs_lunging);
        Set(p, "direction", c.direction);
        Set(p, "speed", 2);
        UserEvent(p, 1);
        EXPECT_NEAR(Real(p, "LUNGE_SPEED"), c.lungeSpeed, 1e-6);
        EXPECT_EQ(Real(p, "clumsiness_coefficient"), c.clumsiness);
        EXPECT_EQ(Real(p, "lunge_timer"), 1);
        Builtin("instance_destroy", p);
    }
    // The 301st lunging frame ends the charge with a long rest.
    CInstance* p = Fish("Piercer", 4000, 2000);
    Set(p, "state", game::fish::fs_lunging);
    Set(p, "lunge_timer", 299);
    UserEvent(p, 1);
    EXPECT_EQ(Real(p, "state"), game::fish::fs_lunging);
    UserEvent(p, 1);
    EXPECT_EQ(Real(p, "state"), fs_returning);
    EXPECT_EQ(Real(p, "lungeCooldown"), 1800);
    UserEvent(p, 0);
    EXPECT_EQ(Real(p, "lunge_timer"), 0);
}

TEST_F(OpenSeaTest, AChawBoardsAFreeHornWithinEightPixelsAndRidesIt)
{
    CInstance* p = Fish("Piercer", 4000, 3000);
    Builtin("path_end", p);
    Set(p, "speed", 0);
    Set(p, "image_angle", 0);
    Set(p, "image_yscale", -0.4);
    Builtin("event_perform", p, {8, 72});
    const double hx = Real(p, "horn_x"), hy = Real(p, "horn_y");
    // Exactly 8 pixels off: no boarding; 7.99: aboard.
    CInstance* c = Fish("Chaw", hx + 8, hy);
    CInstance* late = Fish("Chaw", hx + 7.99, hy);
    for (CInstance* f : {c, late})
    {
        Set(f, "hspeed", 0);
        Set(f, "vspeed", 0);
    }
    Set(c, "x", hx + 8);
    Set(late, "x", hx + 7.99);
    Builtin("event_perform", c, {3, 0});
    EXPECT_NE(Real(c, "state"), game::fish::fs_special);
    Builtin("event_perform", late, {3, 0});
    EXPECT_EQ(Real(late, "state"), game::fish::fs_special);
    EXPECT_TRUE(Get(p, "hasChaw"));
    EXPECT_EQ(Real(p, "chaw"), Id(late));
    EXPECT_EQ(Real(late, "piercer"), Id(p));
    // The horn is taken: no second rider.
    Set(c, "x", hx);
    Builtin("event_perform", c, {3, 0});
    EXPECT_NE(Real(c, "state"), game::fish::fs_special);
    // Riding: on the tip, turned and flipped with the Piercer.
    Set(p, "image_angle", 30);
    Builtin("event_perform", p, {8, 72});
    EXPECT_NEAR(Real(late, "x"), Real(p, "horn_x"), 1e-3);
    EXPECT_NEAR(Real(late, "y"), Real(p, "horn_y"), 1e-3);
    EXPECT_NEAR(Real(late, "image_angle"), 30, 1e-4);
    EXPECT_NEAR(Real(late, "image_yscale"), -0.35, 1e-6);
    UserEvent(late, 8);
    EXPECT_EQ(Real(late, "state"), game::fish::fs_special);
    // With its Piercer gone the rider swims free.
    Builtin("instance_destroy", p);
    UserEvent(late, 8);
    EXPECT_EQ(Real(late, "state"), fs_onpath);
}

TEST_F(OpenSeaTest, AChawLungesFasterFromFarAndReturnsWhereItIs)
{
    const struct
    {
        double distance, lungeSpeed;
    } cases[] = {{1500, 16}, {500, 6}, {200, 6}};
    for (const auto& c : cases)
    {
        CInstance* f = Fish("Chaw", 1000 + c.distance, 2000);
        Set(f, "state", game::fish::fs_lunging);
        UserEvent(f, 1);
        EXPECT_NEAR(Real(f, "LUNGE_SPEED"), c.lungeSpeed, 1e-9) << c.distance;
        EXPECT_TRUE(Get(f, "isDragging"));
        Builtin("instance_destroy", f);
    }
    CInstance* f = Fish("Chaw", 5000, 3000);
    Set(f, "state", fs_returning);
    UserEvent(f, 2);
    EXPECT_EQ(Real(f, "state"), fs_onpath);
}

// ---- The Sodafish ----

TEST_F(OpenSeaTest, TheSodafishCanSlidesOffOnThe201stLevelUpdate)
{
    CInstance* f = Fish("Sodafish", 4000, 3000);
    EXPECT_EQ(Real(f, "harness_x"), 4018);
    EXPECT_EQ(Real(f, "harness_y"), 2971);
    EXPECT_NEAR(Real(f, "harness_off_mag"), 34.13, 0.01);
    EXPECT_NEAR(Real(f, "harness_off_ang"), 58.17, 0.01);
    EXPECT_EQ(Real(f, "sodaCan"), -1);
    Builtin("path_end", f);
    Set(f, "image_yscale", 0.5);
    Set(f, "image_angle", 0);
    Set(f, "hspeed", 0.001);
    Set(f, "vspeed", 0);
    const int32_t before = Count("Soda");
    for (int n = 0; n < 200; ++n)
        Builtin("event_perform", f, {3, 0});
    EXPECT_EQ(Count("Soda"), before);
    EXPECT_NEAR(Real(f, "can_slide"), 20, 1e-4);
    Builtin("event_perform", f, {3, 0});
    ASSERT_EQ(Count("Soda"), before + 1);
    EXPECT_GT(Real(f, "sodaCan"), 0);
    EXPECT_EQ(Real(f, "face_index"), 9);
    // No second drop while the can lies in the water.
    for (int n = 0; n < 5; ++n)
        Builtin("event_perform", f, {3, 0});
    EXPECT_EQ(Count("Soda"), before + 1);
    // Swimming off the level: the slide goes back one pixel an update.
    Set(f, "vspeed", 1);
    Set(f, "hspeed", 0);
    Builtin("event_perform", f, {3, 0});
    EXPECT_NEAR(Real(f, "can_slide"), 19, 1e-4);
}

TEST_F(OpenSeaTest, TheSodafishBiteStealsHurtsOrTakesItsCanBack)
{
    // An empty hook: the bait is stolen; under level 10 the player is told.
    for (double level : {9.0, 10.0})
    {
        Set(m_keeper, "level", level);
        Set(m_lure, "canBite", 1);
        Set(m_lure, "size", 2);
        const int32_t messages = Count("Message_SmallBait");
        CInstance* f = Fish("Sodafish", 1000, 2000);
        Set(f, "state", game::fish::fs_lunging);
        UserEvent(f, 7);
        EXPECT_EQ(Count("Message_SmallBait"), messages + (level < 10 ? 1 : 0)) << level;
        EXPECT_FALSE(Get(m_lure, "canBite"));
        EXPECT_EQ(Real(m_lure, "size"), -1);
        EXPECT_EQ(Real(m_lure, "stolenBy"), Id(f));
        EXPECT_EQ(Real(f, "state"), game::fish::fs_nothungry);
        Builtin("instance_destroy", f);
    }
    // Its own can on the hook: it takes it back and is hooked itself; the bait stays.
    Set(m_lure, "canBite", 1);
    Set(m_lure, "size", 2);
    CInstance* f = Fish("Sodafish", 1000, 2000);
    CInstance* can = Make(Obj("Soda"), 1000, 2000);
    Set(can, "hooked_to_lure", true);
    Set(f, "sodaCan", Id(can));
    UserEvent(f, 7);
    EXPECT_EQ(Real(f, "state"), fs_hooked);
    EXPECT_EQ(Real(f, "sodaCan"), 0);
    EXPECT_EQ(Real(m_lure, "fish"), Id(f));
    EXPECT_EQ(Real(m_lure, "size"), 2);
    EXPECT_EQ(Builtin("instance_exists", m_keeper, {Get(can, "id")}).real(), 0);
    // Back on its way home the empty harness is whole again.
    Set(f, "state", fs_returning);
    UserEvent(f, 2);
    EXPECT_EQ(Real(f, "sodaCan"), -1);

    // A fish on the hook: only a smaller, living, bitable one is bitten (and, without a big hook, not eaten).
    const struct
    {
        const char* species;
        double life;
        bool canBite, unbitable, bitten;
    } cases[] = {
        {"Jackfish", 3, true, false, true},     // small under a medium Sodafish
        {"Bitterfish", 3, true, false, false},  // the same class
        {"Dragon_Fish", 3, true, false, false}, // larger
        {"Jackfish", 0, true, false, false},    // no life left
        {"Jackfish", 3, false, false, false},   // the lure will not be bitten
        {"Jackfish", 3, true, true, false},     // unbitable
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.species) + " " + std::to_string(c.life));
        CInstance* hooked = Hooked(c.species, 1000, 2000);
        Set(hooked, "life", c.life);
        Set(hooked, "unbitable", c.unbitable);
        Set(m_lure, "hookedFishSize", Real(hooked, "size"));
        Set(m_lure, "canBite", c.canBite);
        CInstance* soda = Fish("Sodafish", 1000, 2000);
        Set(soda, "state", game::fish::fs_lunging);
        UserEvent(soda, 7);
        EXPECT_EQ(Real(hooked, "life"), c.bitten ? c.life - 1 : c.life);
        EXPECT_EQ(Real(soda, "state"), c.bitten ? game::fish::fs_nothungry : game::fish::fs_lunging);
        EXPECT_EQ(Real(m_lure, "fish"), Id(hooked));
        Builtin("instance_destroy", soda);
        Builtin("instance_destroy", hooked);
    }
    Set(m_lure, "hookedFishSize", 0);
}

TEST_F(OpenSeaTest, AHookedSodafishPullsByItsStaminaAndShowsItsFace)
{
    const struct
    {
        double stamina, life;
        bool dragging;
        double force, face;
    } cases[] = {
        {120, 3, false, 20, 3}, {100, 3, true, 20, 5}, {50, 3, false, 10, 3},
        {20, 3, false, 4, 7},   {10, 3, true, 4, 7},   {100, 2, true, 20, 9},
    };
    for (const auto& c : cases)
    {
        CInstance* f = Hooked("Sodafish", 1000, 2000);
        Set(f, "stamina", c.stamina);
        Set(f, "life", c.life);
        Set(f, "isDragging", c.dragging);
        UserEvent(f, 3);
        EXPECT_EQ(Real(f, "thrall_force"), c.force) << c.stamina;
        EXPECT_EQ(Real(f, "face_index"), c.face) << c.stamina;
        Builtin("instance_destroy", f);
    }
}

// ---- In the game's own world ----

class OpenSeaWorldTest : public fish_room::WorldRoom
{
};

// Every species of the two runs swims in the world (the Mamo comes with its egg); the young of the Yellowjaw and the
// Cavin's follower come with them.
TEST_F(OpenSeaWorldTest, EverySpeciesSwimsInTheWorld)
{
    ASSERT_TRUE(EnterWorld(road_game::ReadBytes(PW_DATA_WIN), {}));
    // The thinner sets far fish aside while the frame rate is low; they are still in the world.
    Builtin("instance_activate_all", nullptr, {});
    for (const char* species : kSpecies)
    {
        if (std::string(species) == "Mamo") continue;
        EXPECT_GE(Count(species), 1) << species;
    }
    EXPECT_GE(Count("Babyjaw"), 5) << "the Yellowjaw's young";
    EXPECT_GE(Count("SmartPathAbsolute"), 1) << "the Cavin's follower";
}

} // namespace open_sea
