// The medium and large fish of the first run on a small fixture room (Keeper, Rod, Lure in the water, Camera): their
// Creates and companions, the seasonal looks, the heading rule of the fish that line up before they pull, the node
// routes, each species' moves on the line, the Kingfish escort and the Cowfish's night sleep.
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"

#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

namespace medium_fish
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_hooked = game::fish::fs_hooked,
                 fs_caught = game::fish::fs_caught, fs_dead = game::fish::fs_dead, fs_bombed = game::fish::fs_bombed,
                 fs_nighthide = game::fish::fs_nighthide, fs_returning = game::fish::fs_returning,
                 fs_nullstate = game::fish::fs_nullstate;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

class MediumFishTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Fish",         "FishSmall",
                              "FishMedium",   "FishLarge",
                              "Kingfish",     "CuddlefishAbstract",
                              "Gallina",      "Tangfin",
                              "Roundfin",     "Mustardfish",
                              "Grumper",      "NodeGrumper",
                              "Queenfish",    "NodeGawker",
                              "Sibilfin",     "Turgeon",
                              "Beakfish",     "Lumina",
                              "Gawker",       "Ladyfish",
                              "Cowfish",      "NodeSeraph",
                              "NodeGeorgian", "Anglerfish",
                              "Garump",       "Trumble",
                              "Seraph_Old",   "Yellow_Seraph_old",
                              "Brimble",      "Leofish",
                              "Catfin",       "Catfin1",
                              "Torby",        "Ray",
                              "Sourfish",     "Tim",
                              "Felish",       "Spotter",
                              "Bulbeater",    "Red_Skitter",
                              "Skrimp",       "Baby_Sizzer"});
        gamedata::PathDesc loop{.name = "pth", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{0, 0}, {40, 0}, {40, 20}, {0, 20}})
            loop.points.push_back({float(px), float(py), 100});
        for (int32_t p : {0, 6, 8, 9, 10, 11, 13, 14, 17, 19, 21, 22, 24, 25, 45, 75})
            m_world.Path(p, loop);
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        PlaceCamera();
    }

    // A fish on the hook, resting, lined up with the line to its right.
    CInstance* Hooked(const char* species, double x, double y)
    {
        CInstance* f = Fish(species, x, y);
        Set(f, "state", fs_hooked);
        Set(m_lure, "fish", Id(f));
        return f;
    }
    // Every instance of the object, in creation order.
    std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> found;
        for (int32_t n = 0; n < Count(object); ++n)
            found.push_back(Instance_Find(Builtin("instance_find", m_keeper, {Obj(object), n}).int32()));
        return found;
    }
    // A plain marker instance standing for a navigation node.
    pwl::Value NodeAt(double x, double y) { return Id(Make(Obj("Node"), x, y)); }
};

// ---- The Creates ----

TEST_F(MediumFishTest, EachSpeciesLeavesItsCreateWithItsTuning)
{
    const struct
    {
        const char* species;
        double size, value, xp, maxStamina, respawn, limp, thrall, force, lungeSpeed, lungeStart, lungeStop;
        bool hasPath;
        double path;
    } rows[] = {
        {"Mustardfish", 2, 450, 150, 100, 210000, 40, 40, 4, 13.5, 100, 105, true, 8},
        {"Grumper", 2, 800, 250, 100, 600000, 45, 20, 4, 15, 400, 1000, true, 0},
        {"NodeGrumper", 2, 800, 250, 100, 600000, 45, 20, 4, 15, 200, 1000, false, -1},
        {"Queenfish", 2, 2500, 500, 70, 900000, -1, -1, 5, 7.5, 150, 300, true, 25},
        {"NodeGawker", 2, 8400, 1200, 50, 1800000, -1, 1, 5, 9.5, 45, 60, false, -1},
        {"Sibilfin", 2, 18000, 500, 75, 600000, 10, 60, 8.1, 8.5, 130, 150, true, 24},
        {"Beakfish", 2, 1200, 500, 150, 1800000, -1, -1, 15, 16, 70, 80, true, 17},
        {"Lumina", 2, 12000, 1200, 50, 600000, -1, 1, 5, 9, 130, 150, true, 14},
        {"Gawker", 2, 800, 500, 100, 600000, 40, 40, 4, 9, 130, 150, true, 17},
        {"Ladyfish", 2, 800, 500, 100, 600000, 40, 40, 4, 7.5, 130, 300, false, -1},
        {"Cowfish", 3, 2500, 500, 200, 1200000, -1, 1, 2.5, 5.5, 150, 165, true, 6},
        {"NodeSeraph", 3, 5800, 800, 350, 1800000, -1, -1, 5, 9, 100, 200, false, -1},
        {"NodeGeorgian", 3, 11000, 1500, 300, 1800000, -1, -1, 0, 5.4, 80, 300, false, -1},
        {"Turgeon", 3, 12500, 1200, 400, 1800000, 30, -1, 13, 7.5, 110, 120, false, -1},
        {"Garump", 2, 5000, 150, 100, 43200000, 45, 40, 4, 9, 80, 85, true, 0},
        {"Trumble", 3, 9400, 500, 200, 14400000, -1, 1, 2.5, 10, 100, 110, true, 9},
        {"Seraph_Old", 3, 5800, 500, 100, 1800000, 100, 100, 3, 8, 200, 500, true, 21},
        {"Yellow_Seraph_old", 3, 5800, 500, 100, 1800000, 100, 100, 3, 8, 200, 500, true, 19},
        {"Brimble", 3, 18500, 2500, 100, 1800000, -1, -1, 10, 15.2, 100, 120, true, 10},
        {"Leofish", 2, 6600, 200, 100, 7200000, 15, 90, 4, 12, 120, 200, true, 13},
        {"Catfin", 3, 6500, 500, 100, 86400000, 1, -1, 15, 10, 110, 120, true, 21},
        {"Catfin1", 3, 6500, 500, 100, 86400000, 1, -1, 15, 10, 110, 120, true, 22},
        {"Torby", 3, 100000, 500, 200, 86400000, -1, -1, 2.8, 5.5, 60, 80, true, 6},
        {"Ray", 3, 15000, 1000, 200, 1200000, -1, 1, 2.5, 5.5, 150, 165, false, -1},
        {"Sourfish", 2, 6800, 400, 100, 43200000, 15, 120, 10, 10, 650, 660, true, 25},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.species);
        CInstance* f = Fish(r.species, 3000, 2500);
        EXPECT_EQ(Real(f, "size"), r.size);
        EXPECT_EQ(Real(f, "BASE_VALUE"), r.value);
        EXPECT_EQ(Real(f, "XP_VALUE"), r.xp);
        EXPECT_EQ(Real(f, "MAX_STAMINA"), r.maxStamina);
        EXPECT_EQ(Real(f, "RESPAWN_DELAY"), r.respawn);
        EXPECT_EQ(Real(f, "limp_frames"), r.limp);
        EXPECT_EQ(Real(f, "thrall_frames"), r.thrall);
        EXPECT_EQ(Real(f, "thrall_force"), r.force);
        EXPECT_EQ(Real(f, "LUNGE_SPEED"), r.lungeSpeed);
        EXPECT_EQ(Real(f, "LUNGE_RANGE_START"), r.lungeStart);
        EXPECT_EQ(Real(f, "LUNGE_RANGE_STOP"), r.lungeStop);
        EXPECT_EQ(static_cast<bool>(Get(f, "hasPath")), r.hasPath);
        if (r.hasPath)
        {
            EXPECT_EQ(Real(f, "PATH"), r.path);
        }
        EXPECT_EQ(Real(f, "state"), fs_onpath);
    }

    // Of the ones that set a ceiling only the Beakfish fills its stamina (and the Turgeon, which is no roster fish).
    EXPECT_EQ(Real(Fish("Beakfish", 0, 2500), "stamina"), 150);
    EXPECT_EQ(Real(Fish("Cowfish", 0, 2500), "stamina"), 100);
    // The NodeGrumper counts as a Grumper; its route waits for a spawner.
    CInstance* ng = Fish("NodeGrumper", 3000, 2500);
    EXPECT_EQ(Real(ng, "object_id"), Obj("Grumper"));
    EXPECT_EQ(Real(ng, "object_index"), Obj("NodeGrumper"));
    EXPECT_EQ(pwl::Value(Get(ng, "nodes")[0]).real(), -1);
    EXPECT_EQ(Real(ng, "node_distance_before_flip"), 8);
    EXPECT_EQ(Real(Fish("NodeGawker", 0, 2500), "node_distance_before_flip"), 200);
    // The path starts before the class's Create, at the slowest speed of its pulse, and the retired Seraph keep the
    // class's fight; the later species' own fields.
    for (const auto& [species, minSpeed] :
         {std::pair{"Seraph_Old", 1.0}, {"Yellow_Seraph_old", 4.0}, {"Brimble", 0.01}})
    {
        CInstance* f = Fish(species, 3000, 2500);
        EXPECT_NEAR(Real(f, "path_speed"), minSpeed, 1e-9) << species;
        EXPECT_EQ(Real(f, "stamina"), 100) << species;
    }
    CInstance* seraph = Fish("Seraph_Old", 3000, 2500);
    EXPECT_EQ(Real(seraph, "thrall_ang_force"), 0.02);
    EXPECT_EQ(Real(seraph, "thrall_friction"), 0.5);
    EXPECT_TRUE(Get(Fish("Brimble", 0, 2500), "stayOutAtNight"));
    CInstance* leo = Fish("Leofish", 0, 2500);
    EXPECT_EQ(Real(leo, "stamina"), 50);
    EXPECT_EQ(Real(leo, "clumsiness_coefficient"), 0.98);
    CInstance* sour = Fish("Sourfish", 0, 2500);
    EXPECT_EQ(Real(sour, "stamina"), 100);
    EXPECT_EQ(Real(sour, "clumsiness_coefficient"), 0.97);
    EXPECT_GE(Real(sour, "speed"), 5);
    EXPECT_LT(Real(sour, "speed"), 10);
    CInstance* catfin = Fish("Catfin", 0, 2500);
    CInstance* catfin1 = Fish("Catfin1", 0, 2500);
    for (CInstance* c : {catfin, catfin1})
    {
        EXPECT_EQ(Real(c, "object_id"), Obj("Catfin")) << "a Catfin1 counts as a Catfin";
        EXPECT_EQ(Real(c, "stamina"), 100);
        EXPECT_EQ(Real(c, "flee_force"), 8);
        EXPECT_EQ(Real(c, "target_angle_vel"), 0);
    }
    EXPECT_EQ(Real(catfin1, "object_index"), Obj("Catfin1"));
    CInstance* ray = Fish("Ray", 0, 2500);
    EXPECT_TRUE(Get(ray, "deepfish"));
    EXPECT_TRUE(Get(ray, "stayOutAtNight"));
    EXPECT_EQ(std::abs(Real(ray, "horizontal_direction")), 1);
    CInstance* torby = All("Torby").front();
    EXPECT_FALSE(Get(torby, "sleepUnderChasm"));
    EXPECT_TRUE(Get(torby, "thin_protected_forever"));
    // The Lumina carries its light from the start.
    CInstance* lumina = Fish("Lumina", 3000, 2500);
    EXPECT_NEAR(Real(lumina, "depth"), -18.2, 1e-5);
    EXPECT_FALSE(Get(lumina, "hasFelish"));
    CInstance* light = Instance_Find(Get(lumina, "light").int32());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(Real(light, "object_index"), Obj("LuminaLight"));
    // The Grumper's lunge ranges.
    CInstance* g = Fish("Grumper", 3000, 2500);
    EXPECT_EQ(Real(g, "LUNGE_RANGE_START_MAX"), 1500);
    EXPECT_EQ(Real(g, "LUNGE_RANGE_STOP_MAX"), 2000);
    EXPECT_EQ(Real(g, "clumsiness_coefficient"), 0.8);
}

TEST_F(MediumFishTest, TheQueenBringsHerRingOfTwelveAndTheSibilfinItsTurgeon)
{
    const int32_t before = Count("Kingfish");
    CInstance* queen = Fish("Queenfish", 1000, 3000);
    const std::vector<CInstance*> ring = All("Kingfish");
    ASSERT_EQ(int32_t(ring.size()) - before, 12);
    EXPECT_EQ(Real(queen, "i"), 12);
    for (CInstance* k : ring)
        EXPECT_EQ(Real(k, "parent"), Id(queen));
    EXPECT_NEAR(Real(ring[0], "x"), 1050, 1e-6);
    EXPECT_NEAR(Real(ring[0], "y"), 3000, 1e-6);
    EXPECT_NEAR(Real(ring[3], "x") - 1000, 15.45, 0.01);
    EXPECT_NEAR(Real(ring[3], "y") - 3000, -47.55, 0.01);
    EXPECT_NEAR(Real(ring[11], "x") - 1000, -5.23, 0.01);
    EXPECT_NEAR(Real(ring[11], "y") - 3000, 49.73, 0.01);
    for (CInstance* k : ring)
    {
        // No escort stands in the open arc between 264 and 360 degrees.
        double a = std::atan2(-(Real(k, "y") - 3000), Real(k, "x") - 1000) * 180 / M_PI;
        if (a < 0) a += 360;
        EXPECT_FALSE(a > 264.01 && a < 359.99) << a;
    }

    CInstance* sibilfin = Fish("Sibilfin", 5000, 2600);
    const std::vector<CInstance*> turgeons = All("Turgeon");
    ASSERT_EQ(turgeons.size(), 1u);
    EXPECT_EQ(Real(turgeons[0], "x"), 4700);
    EXPECT_EQ(Real(turgeons[0], "y"), 2600);
    EXPECT_EQ(Real(turgeons[0], "target"), Id(sibilfin));
    EXPECT_EQ(Real(sibilfin, "t"), Id(turgeons[0]));
}

TEST_F(MediumFishTest, HalloweenLooksAreChosenOnceAtCreation)
{
    const int64_t calm = Calendar();
    const struct
    {
        int64_t when;
        bool halloween;
    } days[] = {{1793448000, true}, {1793275200, false}}; // 31 and 29 October 2026, noon UTC
    for (const auto& d : days)
    {
        SetCalendar(d.when);
        CInstance* mustard = Fish("Mustardfish", 3000, 2500);
        CInstance* cow = Fish("Cowfish", 3000, 2500);
        EXPECT_EQ(Real(mustard, "sprite_index") == 210, d.halloween) << d.when;
        EXPECT_NEAR(Real(mustard, "image_xscale"), d.halloween ? 0.4 : 0.5, 1e-6) << d.when;
        EXPECT_EQ(Real(cow, "sprite_index") == 149, d.halloween) << d.when;
        EXPECT_EQ(Real(cow, "image_xscale"), 0.5) << d.when;
        EXPECT_EQ(Real(Fish("Trumble", 3000, 2500), "sprite_index") == 157, d.halloween) << d.when;
        // Nothing looks at the date again.
        SetCalendar(calm);
        Set(cow, "target_angle", 0);
        UserEvent(cow, 3);
        EXPECT_EQ(Real(cow, "sprite_index") == 149, d.halloween) << d.when;
        const double offset = Real(cow, "blink_offset");
        EXPECT_GE(offset, 0);
        EXPECT_LT(offset, 1);
    }
    SetCalendar(calm);
}

// The night fish made through their whole chain of Creates take the hook size, drawing depth and respawn time of
// their size class, the species' own after it: the Fish Create reads the size the class sets.
TEST_F(MediumFishTest, TheNightFishTakeTheirSizeClass)
{
    const struct
    {
        const char* species;
        double size, depth, respawn;
    } rows[] = {{"Tim", 1, -18.2, 1500000},
                {"Felish", 3, -11, 3600000},
                {"Spotter", 3, -11, 3600000},
                {"Bulbeater", 2, -14, 15552000000.0}};
    for (const auto& r : rows)
    {
        CInstance* f = Fish(r.species, 3000, 2500);
        EXPECT_EQ(Real(f, "size"), r.size) << r.species;
        EXPECT_EQ(Real(f, "display_size"), r.size) << r.species;
        EXPECT_NEAR(Real(f, "depth"), r.depth, 1e-5) << r.species;
        EXPECT_EQ(Real(f, "RESPAWN_DELAY"), r.respawn) << r.species;
    }
}

// The Tim carries one TimLight of its own, made with it at its place, and keeps the look it was made with: the pumpkin
// one (sprite 341) when made on Halloween, its own otherwise, whatever the date later.
TEST_F(MediumFishTest, TheTimCarriesItsOwnLightAndKeepsTheLookItWasMadeWith)
{
    const int64_t calm = Calendar();
    const struct
    {
        int64_t when;
        bool halloween;
    } days[] = {{1793448000, true}, {1793275200, false}}; // 31 and 29 October 2026, noon UTC
    for (const auto& d : days)
    {
        SetCalendar(d.when);
        const int32_t lights = Count("TimLight");
        CInstance* tim = Fish("Tim", 3000, 2500);
        EXPECT_EQ(Count("TimLight"), lights + 1) << d.when;
        CInstance* light = Instance_Find(Get(tim, "light").int32());
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(Real(light, "object_index"), Obj("TimLight"));
        EXPECT_EQ(Real(light, "x"), Real(tim, "x"));
        EXPECT_EQ(Real(light, "y"), Real(tim, "y"));
        EXPECT_EQ(Real(tim, "sprite_index") == 341, d.halloween) << d.when;
        EXPECT_NEAR(Real(tim, "depth"), -18.2, 1e-5);
        EXPECT_EQ(Real(tim, "PATH"), 75);
        EXPECT_TRUE(Get(tim, "stayOutAtNight"));
        SetCalendar(d.halloween ? calm : 1793448000);
        Builtin("event_perform", tim, {8, 72});
        EXPECT_EQ(Real(tim, "sprite_index") == 341, d.halloween) << d.when << ": the look is chosen once";
    }
    SetCalendar(calm);
}

// ---- Lining up before the pull ----

TEST_F(MediumFishTest, TheHeadingRuleHoldsWithinTenDegreesAndTurnsBeyond)
{
    const struct
    {
        double imageAngle, targetAngle;
        bool off;
    } cases[] = {
        {180, 10, false},  // heading 0, error exactly 10: lined up
        {180, 10.5, true}, // 10.5 off: turns
        {190, 5, false},   // heading 370 is 10: 5 off across the wrap
        {190, 355, true},  // 15 off across the wrap
        {180, -10, false}, // the other side
    };
    for (const char* species : {"Cowfish", "Grumper", "NodeGrumper", "Anglerfish", "Garump", "Trumble"})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(species) + " " + std::to_string(c.imageAngle) + " " +
                         std::to_string(c.targetAngle));
            CInstance* f = Hooked(species, 3000, 2000);
            Set(f, "isDragging", true);
            Set(f, "image_angle", c.imageAngle);
            Set(f, "target_angle", c.targetAngle);
            Set(f, "angle_velocity", 0);
            UserEvent(f, 3);
            EXPECT_EQ(Real(f, "thrall_ang_force"), c.off ? 0.05 : 0.005);
            EXPECT_EQ(Real(f, "thrall_friction"), c.off ? 0.8 : 0.1);
            const std::string s = species;
            if (s == "Grumper" || s == "NodeGrumper")
            {
                EXPECT_EQ(Real(f, "thrall_force"), c.off ? 5 : 12);
            }
            if (s == "Garump")
            {
                EXPECT_EQ(Real(f, "thrall_force"), c.off ? 8 : 15);
            }
            if (s == "Cowfish" || s == "Anglerfish" || s == "Trumble")
            {
                EXPECT_FALSE(Get(f, "isDragging")) << "never pulls away";
            }
            Builtin("instance_destroy", f);
        }

    // A resting Grumper turns with the class gains and keeps its last pull.
    CInstance* g = Hooked("Grumper", 3000, 2000);
    Set(g, "isDragging", false);
    Set(g, "thrall_force", 12);
    UserEvent(g, 3);
    EXPECT_EQ(Real(g, "thrall_ang_force"), 0.017);
    EXPECT_EQ(Real(g, "thrall_friction"), 0.9);
    EXPECT_EQ(Real(g, "thrall_force"), 12);
    // A resting Garump turns with its middle gains and keeps its pull.
    CInstance* garump = Hooked("Garump", 3000, 2000);
    Set(garump, "isDragging", false);
    Set(garump, "thrall_force", 15);
    UserEvent(garump, 3);
    EXPECT_EQ(Real(garump, "thrall_ang_force"), 0.04);
    EXPECT_EQ(Real(garump, "thrall_friction"), 0.6);
    EXPECT_EQ(Real(garump, "thrall_force"), 15);
}

// The fish that dive on the line (the Brimble and the pulling Leofish aim straight down) and the Ray, each with its
// own gains: a tail 10 degrees off the target still holds, 10.5 turns.
TEST_F(MediumFishTest, DiversLineUpWithTheirOwnGains)
{
    const struct
    {
        const char* species;
        double turnForce, turnFriction, holdForce, holdFriction;
    } members[] = {
        {"Brimble", 0.01, 0.8, 0.005, 0.1}, {"Leofish", 0.02, 0.8, 0.003, 0.1}, {"Ray", 0.05, 0.8, 0.005, 0.1}};
    const struct
    {
        double imageAngle;
        bool off;
    } cases[] = {{90, false}, {100, false}, {100.5, true}, {80, false}, {79, true}, {270, true}};
    for (const auto& m : members)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(m.species) + " " + std::to_string(c.imageAngle));
            CInstance* f = Hooked(m.species, 3000, 2000);
            Set(f, "isDragging", true);
            Set(f, "image_angle", c.imageAngle);
            Set(f, "target_angle", -90);
            UserEvent(f, 3);
            EXPECT_EQ(Real(f, "target_angle"), -90);
            EXPECT_EQ(Real(f, "thrall_ang_force"), c.off ? m.turnForce : m.holdForce);
            EXPECT_EQ(Real(f, "thrall_friction"), c.off ? m.turnFriction : m.holdFriction);
            EXPECT_EQ(static_cast<bool>(Get(f, "isDragging")), std::string(m.species) != "Ray")
                << "the Ray never pulls of its own accord";
            Builtin("instance_destroy", f);
        }
}

// ---- Node routes ----

TEST_F(MediumFishTest, NodeFishSwimTheirRoutesAndLoop)
{
    const pwl::Value a = NodeAt(3000, 3000), b = NodeAt(4000, 3000), c = NodeAt(4000, 4000);
    const struct
    {
        const char* species;
        double gap; // from the node it heads for
        bool turns;
    } cases[] = {{"NodeGrumper", 7.9, true}, {"NodeGrumper", 8, false},   {"NodeGrumper", 50, false},
                 {"NodeGawker", 199, true},  {"NodeGawker", 200, false},  {"NodeSeraph", 249, true},
                 {"NodeSeraph", 251, false}, {"NodeGeorgian", 399, true}, {"NodeGeorgian", 401, false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::string(k.species) + " " + std::to_string(k.gap));
        CInstance* f = Fish(k.species, 3000 - k.gap, 3000);
        Set(f, "nodes", Array({a, b, c}, m_keeper));
        Set(f, "nodecount", 3);
        Set(f, "target", 0);
        Set(f, "LUNGE_RANGE_START", 0); // no lunge at the lure
        UserEvent(f, 0);
        EXPECT_EQ(Real(f, "target"), k.turns ? 1 : 0);
        EXPECT_EQ(Real(f, "target_x"), 3000) << "the node reached still steers this step";
        EXPECT_GT(Real(f, "hspeed"), 0);
        Builtin("instance_destroy", f);
    }

    // After the last node the route starts over.
    CInstance* loop = Fish("NodeGrumper", 4000, 4001);
    Set(loop, "nodes", Array({a, b, c}, m_keeper));
    Set(loop, "nodecount", 3);
    Set(loop, "target", 2);
    UserEvent(loop, 0);
    EXPECT_EQ(Real(loop, "target"), 0);

    // Above y 1204 a node fish is only pushed down.
    CInstance* high = Fish("NodeGawker", 3000, 1200);
    Set(high, "nodes", Array({a, b, c}, m_keeper));
    Set(high, "hspeed", 0);
    Set(high, "vspeed", 0);
    UserEvent(high, 0);
    EXPECT_EQ(Real(high, "vspeed"), 1);
    EXPECT_EQ(Real(high, "hspeed"), 0);
    EXPECT_TRUE(Get(high, "target_x").undefined());

    // Without a route (no spawner filled it) it steers to no node: neither -1 first nor no array at all.
    for (const char* species : {"NodeGrumper", "NodeGawker"})
    {
        CInstance* lost = Fish(species, 3000, 3000);
        Set(lost, "hspeed", 0);
        Set(lost, "vspeed", 0);
        UserEvent(lost, 0);
        EXPECT_EQ(Real(lost, "speed"), 0) << species;
    }

    // A return without a full reset goes straight back to the route; frame 4 parks it.
    CInstance* back = Fish("NodeGawker", 3000, 3000);
    Set(back, "state", fs_returning);
    UserEvent(back, 2);
    EXPECT_EQ(Real(back, "state"), fs_onpath);
    Set(back, "image_index", 4);
    UserEvent(back, 2);
    EXPECT_EQ(Real(back, "state"), fs_nullstate);
    // The Georgian never swims home, full reset or not.
    CInstance* georgian = Fish("NodeGeorgian", 3000, 3000);
    Set(georgian, "state", fs_returning);
    Set(georgian, "full_reset", true);
    UserEvent(georgian, 2);
    EXPECT_EQ(Real(georgian, "state"), fs_onpath);
}

// ---- Moves on the line ----

TEST_F(MediumFishTest, TheQueenPullsAwayThenSwingsDownToTwoTwentyFive)
{
    CInstance* q = Hooked("Queenfish", 1000, 2016);
    Set(q, "MAX_STAMINA", 70);
    Set(q, "stamina", 20);
    Set(q, "isDragging", false);
    UserEvent(q, 3);
    EXPECT_FALSE(Get(q, "isDragging")) << "20 stamina is not enough";

    Set(q, "stamina", 60); // above half: straight away from the tether point
    UserEvent(q, 3);
    EXPECT_TRUE(Get(q, "isDragging"));
    EXPECT_NEAR(Real(q, "target_angle"), 270, 1e-6);

    Set(q, "stamina", 35); // exactly half: the swing
    Set(q, "target_angle", 300);
    std::vector<double> seen;
    for (int i = 0; i < 17; ++i)
    {
        UserEvent(q, 3);
        seen.push_back(Real(q, "target_angle"));
    }
    EXPECT_EQ(seen.front(), 295);
    EXPECT_EQ(seen[14], 225);
    EXPECT_EQ(seen.back(), 225);
    Set(q, "target_angle", 100);
    UserEvent(q, 3);
    EXPECT_EQ(Real(q, "target_angle"), 225);
}

TEST_F(MediumFishTest, AHookedGallinaFleesTheNearerBigFishByDistance)
{
    const struct
    {
        double gap;
        bool dragging, wasDragging;
        double force;
    } cases[] = {{60, true, false, 9}, {100, true, true, 3.9}, {150, true, true, 3.9}, {201, false, true, 3.9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gap);
        CInstance* g = Hooked("Gallina", 3000, 3000);
        CInstance* threat = Fish("Cowfish", 3000 - c.gap, 3000);
        Set(g, "image_angle", 180); // heading right, away from the threat
        Set(g, "target_angle", 0);
        Set(g, "isDragging", c.wasDragging);
        Set(g, "thrall_force", 4);
        UserEvent(g, 3);
        EXPECT_EQ(static_cast<bool>(Get(g, "isDragging")), c.dragging);
        EXPECT_NEAR(Real(g, "thrall_force"), c.force, 1e-9);
        if (c.gap < 100)
        {
            EXPECT_EQ(Real(g, "flee_target"), Id(threat));
            EXPECT_NEAR(Real(g, "target_angle"), 0, 1e-9);
            EXPECT_EQ(Real(g, "thrall_ang_force"), 0.1);
        }
        else
        {
            EXPECT_EQ(Real(g, "flee_target"), -1);
        }
        Builtin("instance_destroy", g);
        Builtin("instance_destroy", threat);
    }

    // With no big fish at all the fight stays sound: no flight, a drag ends.
    CInstance* alone = Hooked("Gallina", 3000, 3000);
    Set(alone, "isDragging", true);
    UserEvent(alone, 3);
    EXPECT_FALSE(Get(alone, "isDragging"));
    // Hooked and unhurt, it is unbitable.
    Builtin("event_perform", alone, {3, 2});
    EXPECT_EQ(Real(alone, "unbitable"), 1);
}

TEST_F(MediumFishTest, SpeciesMovesOnTheLine)
{
    // Tangfin: a medium fish 59 px (box gap) away stops its drag; 60 px does not. The fixture objects have no sprite,
    // so the gap is the distance between the two points.
    for (const auto& [gap, keeps] : {std::pair{60.0, true}, {59.0, false}})
    {
        CInstance* t = Hooked("Tangfin", 3000, 3000);
        CInstance* m = Fish("Ladyfish", 3000 + gap, 3000);
        Set(t, "isDragging", true);
        UserEvent(t, 3);
        EXPECT_EQ(static_cast<bool>(Get(t, "isDragging")), keeps) << gap;
        Builtin("instance_destroy", t);
        Builtin("instance_destroy", m);
    }

    // Sibilfin: a Turgeon 99 px off makes it pull away, stamina capped; dragging turns stiffly.
    CInstance* s = Hooked("Sibilfin", 3000, 3000);
    for (CInstance* own : All("Turgeon"))
        Builtin("instance_destroy", own);
    Fish("Turgeon", 2901, 3000);
    Set(s, "stamina", Real(s, "MAX_STAMINA"));
    Set(s, "isDragging", false);
    UserEvent(s, 3);
    EXPECT_TRUE(Get(s, "isDragging"));
    EXPECT_NEAR(Real(s, "target_angle"), 0, 1e-9);
    EXPECT_EQ(Real(s, "stamina"), 75);
    EXPECT_EQ(Real(s, "thrall_ang_force"), 0.04);

    // Beakfish: the edge wins over the reel; the pull follows by 10 degrees a step.
    CInstance* beak = Hooked("Beakfish", 23500, 3000);
    Set(m_lure, "wasJustReeling", true);
    Set(beak, "thrall_target", 0);
    Set(beak, "target_angle", 160);
    UserEvent(beak, 3);
    EXPECT_EQ(Real(beak, "thrall_target"), 180);
    EXPECT_EQ(Real(beak, "target_angle"), 170);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 0);
    Set(m_lure, "wasJustReeling", false);
    Set(beak, "x", 3000);
    Set(beak, "thrall_target", 0);
    Set(beak, "target_angle", 35);
    std::vector<double> seen;
    for (int i = 0; i < 4; ++i)
    {
        UserEvent(beak, 3);
        seen.push_back(Real(beak, "target_angle"));
    }
    EXPECT_EQ(seen, (std::vector<double>{25, 15, 5, 0}));
    EXPECT_TRUE(Get(beak, "isDragging"));
    Set(m_lure, "state", 0);
    UserEvent(beak, 3);
    EXPECT_FALSE(Get(beak, "isDragging"));
    Set(m_lure, "state", 2);

    // Roundfin: it spins.
    CInstance* r = Hooked("Roundfin", 3000, 3000);
    Set(r, "isDragging", true);
    Set(r, "image_angle", 40);
    Builtin("event_perform", r, {7, 13});
    EXPECT_NEAR(Real(r, "target_angle"), 46.5, 1e-9);

    // Kingfish: no drag carried over.
    CInstance* k = Hooked("Kingfish", 3000, 3000);
    Set(k, "isDragging", true);
    UserEvent(k, 3);
    EXPECT_FALSE(Get(k, "isDragging"));
}

// The cuddle school (and the Red_Skitter, which swims its step) lunges with its fight armed, a drag heading right, so
// that the bite starts it dragging; on the line a drag turns into a dive down and to the right.
TEST_F(MediumFishTest, TheCuddleSchoolLungesArmedAndDivesOnTheLine)
{
    for (const char* species : {"Cuddlefish", "Red_Skitter", "Kingfish", "Skrimp", "Baby_Sizzer"})
    {
        SCOPED_TRACE(species);
        CInstance* f = Fish(species, 3000, 3000);
        Set(f, "state", 1);
        Set(f, "isDragging", false);
        Set(f, "target_angle", 120);
        UserEvent(f, 1);
        EXPECT_TRUE(Get(f, "isDragging"));
        EXPECT_EQ(Real(f, "target_angle"), 0);
        Builtin("instance_destroy", f);
    }
    for (const char* species : {"Cuddlefish", "Red_Skitter"})
    {
        SCOPED_TRACE(species);
        CInstance* f = Hooked(species, 3000, 3000);
        Set(f, "isDragging", true);
        Set(f, "stamina", Real(f, "MAX_STAMINA"));
        Set(f, "target_angle", 0);
        UserEvent(f, 3);
        EXPECT_TRUE(Get(f, "isDragging"));
        EXPECT_EQ(Real(f, "target_angle"), -45);
        Builtin("instance_destroy", f);
    }
}

TEST_F(MediumFishTest, TheGeorgianZigZagsAndTheTurgeonPullsByDepthAndStamina)
{
    // The Georgian flips sides each second: the half period itself is still the first side.
    CInstance* g = Hooked("NodeGeorgian", 1000, 3000);
    Set(g, "isDragging", true);
    Set(g, "image_yscale", 0.5);
    Set(g, "image_angle", 90); // heading 270: down, away from the tether above
    Set(g, "target_angle", 270);
    UserEvent(g, 3);
    const double flop = Real(g, "angle_flop");
    EXPECT_TRUE(flop == 1 || flop == -1);
    EXPECT_NEAR(Real(g, "thrall_target"), 90 + 45 * flop, 1e-6);
    EXPECT_NEAR(std::fabs(Real(g, "target_angle") - 270), 3.25, 1e-9);

    // While it rests, it writes nothing.
    Set(g, "isDragging", false);
    Set(g, "target_angle", 123);
    Set(g, "thrall_force", 7);
    UserEvent(g, 3);
    EXPECT_EQ(Real(g, "target_angle"), 123);
    EXPECT_EQ(Real(g, "thrall_force"), 7);

    // The Turgeon's pull: 20 fresh and shallow, 16 fresh and deep, 4 spent and shallow, 0 facing away.
    const struct
    {
        double y, stamina, imageAngle, pull;
    } pulls[] = {{1294, 400, -1, 20}, {1600, 400, -1, 16}, {1294, 0, -1, 4}, {1294, 400, 1000, 0}};
    for (const auto& p : pulls)
    {
        SCOPED_TRACE(p.y);
        CInstance* t = Hooked("Turgeon", 3000, p.y);
        // Shallow it pulls away from the angler, deep toward the tether point.
        const double pull = p.y < 1414 ? Builtin("point_direction", t, {0, 1244, 3000, p.y}).real()
                                       : Builtin("point_direction", t, {3000, p.y, 1000, 1250}).real();
        Set(t, "image_angle", p.imageAngle == 1000 ? pull : pull + 180);
        Set(t, "stamina", p.stamina);
        UserEvent(t, 3);
        EXPECT_NEAR(Real(t, "thrall_force"), p.pull, 1e-6);
        Builtin("instance_destroy", t);
    }
}

TEST_F(MediumFishTest, TheSeraphClimbsRoamsAndReturns)
{
    CInstance* s = Hooked("NodeSeraph", 3000, 2000);
    Set(s, "start_x", 3000);
    Set(s, "stamina", 350);
    Builtin("event_perform", s, {7, 11}); // the lunge arms the climb
    Set(s, "state", fs_hooked);
    EXPECT_FALSE(Get(s, "isDoneClimbing"));
    Set(s, "thrall_force", 28);
    Set(s, "target_angle", 0);
    UserEvent(s, 3);
    EXPECT_EQ(Real(s, "thrall_force"), 29);
    EXPECT_NEAR(Real(s, "target_angle"), 5.6, 1e-9);
    UserEvent(s, 3);
    UserEvent(s, 3);
    EXPECT_EQ(Real(s, "thrall_force"), 30) << "no more than 20 + 10 at full stamina";

    Set(s, "y", 1290); // above the climb ceiling: the climb ends
    UserEvent(s, 3);
    EXPECT_TRUE(Get(s, "isDoneClimbing"));
    Set(s, "y", 2000);
    Set(s, "target_angle", 50);
    UserEvent(s, 3); // roaming below the ceiling: spins, weakens; deep enough to climb again
    EXPECT_EQ(Real(s, "target_angle"), 42);
    EXPECT_FALSE(Get(s, "isDoneClimbing"));

    Set(s, "isDoneClimbing", true);
    Set(s, "isReturning", false);
    Set(s, "y", 1500);
    Set(s, "x", 4001); // far right of its start
    UserEvent(s, 3);
    EXPECT_TRUE(Get(s, "isReturning"));
    Set(s, "stamina", 10);
    UserEvent(s, 3);
    EXPECT_EQ(Real(s, "stamina") + Real(s, "fatigue") >= 0, true);
    EXPECT_NEAR(
        Real(s, "target_angle"),
        Builtin("point_direction", s, {Real(s, "x"), Real(s, "y"), Real(m_keeper, "x"), Real(m_keeper, "y")}).real(),
        1e-6);
}

// ---- The Kingfish escort ----

TEST_F(MediumFishTest, KingfishKeepTheirHomeOnTheQueenThenNearTheSurface)
{
    CInstance* queen = Fish("Queenfish", 3000, 3000);
    CInstance* k = All("Kingfish")[0];
    Set(queen, "x", 3200);
    UserEvent(k, 0);
    EXPECT_EQ(Real(k, "start_x"), 3200);
    EXPECT_EQ(Real(k, "start_y"), 3000);

    // Caught, with no swimming cat: the point near the surface that moves with the Keeper.
    Set(queen, "state", fs_caught);
    Set(m_keeper, "x", 500);
    UserEvent(k, 0);
    EXPECT_EQ(Real(k, "start_x"), 1580);
    EXPECT_EQ(Real(k, "start_y"), 1250);

    // Gone, with no other queen: its own spawn point for good.
    Builtin("instance_destroy", queen);
    UserEvent(k, 0);
    EXPECT_EQ(Real(k, "parent"), -4);
    EXPECT_EQ(Real(k, "start_x"), Real(k, "TRUE_START_X"));
    EXPECT_EQ(Real(k, "start_y"), Real(k, "TRUE_START_Y"));
    (void)fs_dead;
}

// ---- The later species on the line ----

TEST_F(MediumFishTest, TheBrimbleDivesInPullsAndTiresOnlyWhileReeledDuringOne)
{
    const struct
    {
        bool dragging, reeling;
        double stamina, fatigue;
        bool draggingAfter;
        double staminaAfter, fatigueAfter, target;
    } cases[] = {
        {false, false, 9, 0, false, 10, 0, -90}, // a rest ends only above 10
        {false, false, 10, 0, true, 11, 0, -90}, // 11: the next pull starts
        {false, true, 30, 5, true, 31, 5, -90},  // reeling during a rest tires nothing
        {true, false, 50, 5, true, 49, 5, -90},  // a pull drains
        {true, true, 50, 5, true, 49, 6, -90},   // reeled during a pull, it tires
        {true, true, 50, 84, true, 49, 85, -90}, // 85 still dives
        {true, true, 50, 85, true, 49, 85, -1},  // 86 is held at 85 and it swims for the tether point
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stamina) + " " + std::to_string(c.fatigue));
        CInstance* b = Hooked("Brimble", 3000, 2000);
        Set(b, "isDragging", c.dragging);
        Set(m_lure, "wasJustReeling", c.reeling);
        Set(b, "stamina", c.stamina);
        Set(b, "fatigue", c.fatigue);
        Set(b, "target_angle", 0);
        UserEvent(b, 3);
        EXPECT_EQ(static_cast<bool>(Get(b, "isDragging")), c.draggingAfter);
        EXPECT_EQ(Real(b, "stamina"), c.staminaAfter);
        EXPECT_EQ(Real(b, "fatigue"), c.fatigueAfter);
        const double toTether = Builtin("point_direction", b, {3000, 2000, 1000, 1250}).real();
        EXPECT_NEAR(Real(b, "target_angle"), c.target < 0 && c.target != -90 ? toTether : c.target, 1e-9);
        Builtin("instance_destroy", b);
    }
    Set(m_lure, "wasJustReeling", false);
    // Lunging, it already pulls straight down.
    CInstance* b = Fish("Brimble", 3000, 2000);
    Set(b, "state", game::fish::fs_lunging);
    UserEvent(b, 1);
    EXPECT_TRUE(Get(b, "isDragging"));
    EXPECT_EQ(Real(b, "target_angle"), -90);
}

TEST_F(MediumFishTest, TheCatfinCirclesDeepAndDivesWhenDrawnUp)
{
    const struct
    {
        double y, target, vel, yscale, targetAfter, velAfter;
    } cases[] = {
        {1893, 40, 8, 1, -90, 0},   // too high: straight down
        {2000, 40, 0, 1, 40, 0},    // between the bands nothing restarts
        {2095, 40, 0, -1, 40, 8},   // deep again: circles by how it is drawn
        {2095, 40, 0, 1, 40, -8},   //
        {2095, 40, 8, 1, 48, 8},    // already circling: kept
        {2000, 356, 8, 1, 364, -8}, // past two turns: back the other way
        {2000, 364, -8, 1, 356, -8}, {2000, -356, -8, 1, -364, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.y) + " " + std::to_string(c.target) + " " + std::to_string(c.vel));
        CInstance* f = Hooked("Catfin", 3000, c.y);
        Set(f, "isDragging", true);
        Set(f, "target_angle", c.target);
        Set(f, "target_angle_vel", c.vel);
        Set(f, "image_xscale", 1);
        Set(f, "image_yscale", c.yscale);
        UserEvent(f, 3);
        EXPECT_EQ(Real(f, "target_angle"), c.targetAfter);
        EXPECT_EQ(Real(f, "target_angle_vel"), c.velAfter);
        Builtin("instance_destroy", f);
    }
}

TEST_F(MediumFishTest, LeofishAndSourfishLeapOnlyInTheRealismMode)
{
    const struct
    {
        const char* species;
        bool realism;
        double dx, hspeed, clumsiness;
    } cases[] = {{"Leofish", false, -300, 0, 0.98},
                 {"Leofish", true, -300, 30, 0.98},
                 {"Sourfish", false, -600, 0, 0.97},
                 {"Sourfish", true, -600, 300, 0.97}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.species) + (c.realism ? " realism" : " classic"));
        Set(m_keeper, "RealismMode", c.realism);
        CInstance* f = Fish(c.species, 1000 + c.dx, 2000);
        Builtin("path_end", f);
        Set(f, "speed", 0);
        Set(f, "clumsiness_coefficient", 0.1);
        UserEvent(f, 11);
        EXPECT_NEAR(Real(f, "hspeed"), c.hspeed, 1e-9);
        EXPECT_NEAR(Real(f, "vspeed"), 0, 1e-9);
        EXPECT_EQ(Real(f, "clumsiness_coefficient"), c.clumsiness);
        // On the way home it steers with little momentum.
        Set(f, "state", fs_returning);
        UserEvent(f, 2);
        Builtin("instance_destroy", f);
    }
    Set(m_keeper, "RealismMode", false);

    // Hooked: a pulling Sourfish heads 10 degrees below the right whatever the lure, turns very slowly, and is pushed
    // down above the surface band; resting it keeps its target. A bite starts the fight from its present heading.
    for (const auto& [dragging, y] : {std::pair{true, 1290.0}, {false, 1300.0}})
    {
        CInstance* s = Hooked("Sourfish", 3000, y);
        Set(s, "isDragging", dragging);
        Set(s, "target_angle", 70);
        Set(s, "vspeed", 0);
        UserEvent(s, 3);
        EXPECT_EQ(Real(s, "target_angle"), dragging ? -10 : 70);
        EXPECT_EQ(Real(s, "thrall_ang_force"), 0.002);
        EXPECT_EQ(Real(s, "thrall_friction"), 0.98);
        EXPECT_NEAR(Real(s, "vspeed"), y < 1294 ? 1 : 0, 1e-9);
        Builtin("instance_destroy", s);
    }
    // A resting Leofish keeps its target and stamina; a pulling one dives and regains 0.1.
    CInstance* leo = Hooked("Leofish", 3000, 2000);
    Set(leo, "isDragging", false);
    Set(leo, "target_angle", 30);
    Set(leo, "stamina", 20);
    UserEvent(leo, 3);
    EXPECT_EQ(Real(leo, "target_angle"), 30);
    EXPECT_EQ(Real(leo, "stamina"), 20);
    Set(leo, "isDragging", true);
    UserEvent(leo, 3);
    EXPECT_EQ(Real(leo, "target_angle"), -90);
    EXPECT_NEAR(Real(leo, "stamina"), 20.1, 1e-9);
}

TEST_F(MediumFishTest, TheRayGlidesAtFiveOrMoreToItsSide)
{
    const struct
    {
        double hspeed, side, after;
    } cases[] = {{-2, 1, -5}, {-7, 1, -7}, {3, 1, -5}, {-8, -1, 8}, {2, -1, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hspeed) + " " + std::to_string(c.side));
        CInstance* ray = Fish("Ray", 20000, 6000);
        Set(ray, "horizontal_direction", c.side);
        Set(ray, "hspeed", c.hspeed);
        Set(ray, "vspeed", 0);
        Set(ray, "stunned", 0);
        Set(ray, "scrape", 0);
        UserEvent(ray, 0);
        EXPECT_EQ(Real(ray, "hspeed"), c.after);
        EXPECT_NEAR(Real(ray, "vspeed"), 0.08, 1e-6) << "it sinks";
        // Stunned by a wall it rises instead.
        Set(ray, "stunned", 5);
        Set(ray, "vspeed", 0);
        UserEvent(ray, 0);
        EXPECT_NEAR(Real(ray, "vspeed"), -0.06, 1e-6);
        Builtin("instance_destroy", ray);
    }
}

TEST_F(MediumFishTest, TorbyPairAndStayByTheirHookedMate)
{
    CInstance* a = Fish("Torby", 3000, 2500);
    CInstance* b = Fish("Torby", 3200, 2500);
    EXPECT_EQ(Real(a, "mate"), Id(b)) << "made one at a time, the first is paired when the second comes";
    EXPECT_EQ(Real(b, "mate"), Id(a));
    CInstance* c = Fish("Torby", 3400, 2500);
    EXPECT_EQ(Real(c, "mate"), Id(a));
    EXPECT_EQ(Real(a, "mate"), Id(b));
    Builtin("instance_destroy", c);

    // b is hooked: a leaves its path to stay by it, circling while b is deep, else heading 500 below it.
    Set(b, "state", fs_hooked);
    Set(m_lure, "fish", Id(b));
    UserEvent(a, 0);
    EXPECT_EQ(Real(a, "state"), game::fish::fs_special);
    for (const auto& [mateY, circles] : {std::pair{2500.0, true}, {1594.0, false}})
    {
        Set(b, "y", mateY);
        Set(a, "speed", 0);
        UserEvent(a, 8);
        const double d = std::hypot(Real(a, "target_x") - 3200, Real(a, "target_y") - mateY);
        if (circles)
        {
            // The last 250 ms of every 5 s it heads below the mate as well.
            EXPECT_TRUE(std::abs(d - 200) < 1e-6 || std::abs(Real(a, "target_y") - mateY - 500) < 1e-6) << d;
        }
        else
        {
            EXPECT_EQ(Real(a, "target_x"), 3200);
            EXPECT_EQ(Real(a, "target_y"), mateY + 500);
        }
        EXPECT_GE(Real(a, "speed"), 0.1 - 1e-9);
        EXPECT_EQ(Real(a, "state"), game::fish::fs_special);
    }

    // Hooked itself: full stamina and a pull toward a free mate; limp once the mate is dead, caught, stunned or gone.
    const struct
    {
        double mateState;
        bool pulls;
    } mates[] = {
        {fs_onpath, true}, {game::fish::fs_special, true}, {fs_dead, false}, {fs_caught, false}, {fs_bombed, false}};
    Set(b, "y", 2500);
    for (const auto& m : mates)
    {
        SCOPED_TRACE(m.mateState);
        Set(a, "state", fs_hooked);
        Set(a, "x", 3000); // the fight hangs it on the hook at every step
        Set(a, "y", 2500);
        Set(a, "stamina", 3);
        Set(a, "isDragging", !m.pulls);
        Set(b, "state", m.mateState);
        UserEvent(a, 3);
        EXPECT_EQ(Real(a, "stamina"), 200);
        EXPECT_EQ(static_cast<bool>(Get(a, "isDragging")), m.pulls);
        if (m.pulls)
        {
            EXPECT_NEAR(Real(a, "target_angle"), 0, 1e-9) << "toward the mate to its right";
        }
    }
    // The mate off the hook: back home from the special state.
    Set(b, "state", fs_onpath);
    Set(a, "state", game::fish::fs_special);
    UserEvent(a, 8);
    EXPECT_EQ(Real(a, "state"), fs_returning);
    // With its mate gone the Torby is neither dragged off its path nor pulled on the line.
    Builtin("instance_destroy", b);
    Set(a, "state", fs_hooked);
    Set(a, "isDragging", true);
    UserEvent(a, 3);
    EXPECT_FALSE(Get(a, "isDragging"));
    Set(a, "state", game::fish::fs_special);
    UserEvent(a, 8);
    EXPECT_EQ(Real(a, "state"), fs_returning);
}

TEST_F(MediumFishTest, OnceExtinctEveryTorbyThatComesBackDies)
{
    CInstance* t = Fish("Torby", 3000, 2500);
    Set(m_keeper, "torby_are_extinct", true);
    UserEvent(t, 0);
    EXPECT_EQ(Real(t, "state"), fs_dead);
    // A dead Torby is not killed again at its End Step; one back in the water is.
    const double respawn = Real(t, "respawn_time");
    Builtin("event_perform", t, {3, 2});
    EXPECT_EQ(Real(t, "state"), fs_dead);
    EXPECT_EQ(Real(t, "respawn_time"), respawn);
    Set(t, "state", fs_returning);
    Builtin("event_perform", t, {3, 2});
    EXPECT_EQ(Real(t, "state"), fs_dead);
    Set(m_keeper, "torby_are_extinct", false);
}

// ---- The Cowfish's night ----

TEST_F(MediumFishTest, ADeepCowfishSleepsUntilTheNextFullHour)
{
    const int64_t calm = Calendar();
    const struct
    {
        int64_t asleep;
        int y, m, d, h;
    } nights[] = {{1772445605, 2026, 3, 2, 11}, {1798761570, 2027, 1, 1, 0}}; // 10:00:05; 23:59:30 on 31 December
    for (const auto& n : nights)
    {
        SetCalendar(n.asleep);
        CInstance* cow = Fish("Cowfish", 15500, 12000);
        Set(cow, "state", fs_nighthide);
        UserEvent(cow, 15);
        EXPECT_EQ(Real(cow, "state"), fs_bombed);
        Builtin("date_set_timezone", cow, {1});
        const double wake = Builtin("date_create_datetime", cow, {n.y, n.m, n.d, n.h, 0, 0}).real();
        EXPECT_NEAR(Real(cow, "unbombed_datetime"), wake, 1e-9) << n.asleep;
        EXPECT_EQ(Real(cow, "bombed_y"), 14400);
    }
    SetCalendar(calm);

    // The rest stretch by where it falls asleep.
    for (const auto& [x, from, to] : {std::tuple{14500.0, 13300.0, 14800.0}, {16400.0, 16300.0, 17800.0}})
        for (int i = 0; i < 20; ++i)
        {
            CInstance* cow = Fish("Cowfish", x, 12000);
            Set(cow, "state", fs_nighthide);
            Set(cow, "hspeed", 0);
            UserEvent(cow, 15);
            EXPECT_GE(Real(cow, "bombed_x"), from);
            EXPECT_LE(Real(cow, "bombed_x"), to);
            Builtin("instance_destroy", cow);
        }

    // Outside the area it steers there; the bounds are strict.
    CInstance* edge = Fish("Cowfish", 14000, 13000);
    Set(edge, "state", fs_nighthide);
    Set(edge, "hspeed", 0);
    Set(edge, "vspeed", 0);
    UserEvent(edge, 15);
    EXPECT_EQ(Real(edge, "state"), fs_nighthide);
    EXPECT_EQ(Real(edge, "speed"), 0);
    Set(edge, "x", 13000);
    UserEvent(edge, 15);
    EXPECT_NEAR(Real(edge, "hspeed"), 0.1 * 0.98, 1e-6);
}

} // namespace medium_fish
