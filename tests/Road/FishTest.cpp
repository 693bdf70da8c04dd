// The Fish object on a small fixture room with the game's object table and the fish's own handlers: the fish record
// and the list of all fish, the state machine's rules, swimming on a path, the lunge decision and motion, the bite,
// the fight on the line, the dead wait, the return home and the drawing turn.
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"

#include <cmath>
#include <string>

using namespace compat_test;

namespace
{

// The fish states as the fish hold them (numbers).
constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_caught = game::fish::fs_caught, fs_nothungry = game::fish::fs_nothungry,
                 fs_dead = game::fish::fs_dead, fs_nullstate = game::fish::fs_nullstate;
constexpr double kF = 0.5; // the frame-time factor the fixture's Keeper gives

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

// The room: the Keeper (frame-time factor 0.5, day, no hat), the Rod with its line out and no upgrades, the Lure in
// the water with medium bait at (1000, 2000), the Camera, and paths 2 and 4 (a small loop laid out from where its
// swimmer starts).
class FishTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Fish", "FishSmall", "FishMedium", "FishLarge", "Swooper", "Roundfin", "Kingfish",
                              "CuddlefishAbstract", "Gallina", "Tangfin", "Cowfish", "Orwellian"});
        gamedata::PathDesc loop{.name = "pth_swooper", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{0, 0}, {40, 0}, {40, 20}, {0, 20}})
            loop.points.push_back({float(px), float(py), 100});
        m_world.Path(2, loop);
        m_world.Path(4, loop);
        ASSERT_TRUE(Start(m_world));
        m_now = PlaceKeeper();
        PlaceRod();
        PlaceLure();
        PlaceCamera();
    }

    pwl::Value AllFish() { return pwl::Value(Builtin("variable_global_get", m_keeper, {"all_fish"})); }
    double ListSize() { return Builtin("ds_list_size", m_keeper, {AllFish()}).real(); }
    void EndStep(CInstance* f) { Builtin("event_perform", f, {3, 2}); }
    pwl::Value m_now;
};

// ---- The record and the list of all fish ----

TEST_F(FishTest, CreateGivesTheRecordTheClassAndSpeciesValuesAndListsTheFish)
{
    const double before = ListSize();
    CInstance* swooper = Make(Obj("Swooper"), 2000, 4401);
    CInstance* roundfin = Make(Obj("Roundfin"), 0, 4400);
    EXPECT_EQ(ListSize(), before + 2);

    // Class before the Fish Create, species after it: the species' stamina and respawn delay stand.
    EXPECT_EQ(Real(swooper, "size"), 1);
    EXPECT_EQ(Real(swooper, "depth"), -16);
    EXPECT_EQ(Real(swooper, "display_size"), 1);
    EXPECT_EQ(Real(swooper, "MAX_STAMINA"), 50);
    EXPECT_EQ(Real(swooper, "stamina"), 100);
    EXPECT_EQ(Real(swooper, "RESPAWN_DELAY"), 900000);
    EXPECT_EQ(Real(swooper, "thrall_friction"), 0.9);
    EXPECT_EQ(Real(roundfin, "RESPAWN_DELAY"), 1500000);
    EXPECT_EQ(Real(roundfin, "thrall_frames"), -1);
    EXPECT_LT(Real(roundfin, "path_position"), 0.5);
    for (CInstance* f : {swooper, roundfin})
    {
        EXPECT_EQ(Real(f, "state"), fs_onpath);
        EXPECT_EQ(Real(f, "life"), 3);
        EXPECT_EQ(Real(f, "image_angle"), 180);
        EXPECT_EQ(Real(f, "image_yscale"), -1);
        EXPECT_EQ(Real(f, "TRUE_START_X"), Real(f, "x"));
        EXPECT_EQ(Real(f, "respawn_datetime"), -1);
        EXPECT_EQ(Real(f, "object_id"), Real(f, "object_index"));
        EXPECT_EQ(Real(f, "path_index"), Real(f, "PATH"));
    }
    // Deep below y 4400 only; the drawing turn from the start's share of the room's width.
    EXPECT_TRUE(Get(swooper, "deepfish"));
    EXPECT_FALSE(Get(roundfin, "deepfish"));
    EXPECT_EQ(Real(swooper, "frame_offset"), 250);
    EXPECT_EQ(Real(roundfin, "frame_offset"), 0);

    const int32_t gone = Id(swooper);
    Builtin("instance_destroy", swooper);
    EXPECT_EQ(ListSize(), before + 1);
    EXPECT_EQ(Builtin("ds_list_find_index", m_keeper, {AllFish(), gone}).real(), -1);
    EXPECT_EQ(Builtin("ds_list_find_index", m_keeper, {AllFish(), Id(roundfin)}).real(), before);
}

TEST_F(FishTest, KingfishAndTheSwarmFishTakeTheirParentsValues)
{
    CInstance* king = Make(Obj("Kingfish"), 500, 2000);
    EXPECT_EQ(Real(king, "LUNGE_SPEED"), 7.8);
    EXPECT_EQ(Real(king, "MAX_STAMINA"), 30);
    EXPECT_EQ(Real(king, "BASE_VALUE"), 350);
    EXPECT_EQ(Real(king, "RESPAWN_DELAY"), 900000);
    EXPECT_EQ(Real(king, "dataobject"), Obj("KingfishData"));
    for (int i = 0; i < 20; ++i)
    {
        CInstance* gallina = Make(Obj("Gallina"), 500, 2000);
        EXPECT_GE(Real(gallina, "hspeed"), 0);
        EXPECT_LT(Real(gallina, "hspeed"), 0.5);
        EXPECT_LE(std::abs(Real(gallina, "vspeed")), 0.25);
        EXPECT_FALSE(Get(gallina, "sleepUnderChasm"));
    }
    CInstance* tangfin = Make(Obj("Tangfin"), 500, 2000);
    EXPECT_EQ(Real(tangfin, "thrall_force"), 0);
    EXPECT_EQ(Real(tangfin, "limp_frames"), -1);
    EXPECT_EQ(Real(tangfin, "RESPAWN_DELAY"), 1500000);
}

TEST_F(FishTest, LargeFishStayAtFullLifeAndADeliriousOneKeepsMoving)
{
    CInstance* large = Fish("Cowfish", 3000, 2800);
    EXPECT_EQ(Real(large, "size"), 3);
    EXPECT_EQ(Real(large, "depth"), -11);
    EXPECT_EQ(Real(large, "thrall_friction"), 0.5);
    Set(large, "life", 1);
    Set(large, "spd", 0.2);
    Builtin("event_perform", large, {3, 0});
    EXPECT_EQ(Real(large, "life"), 3);
    EXPECT_EQ(Real(large, "spd"), 0.2);
    Set(large, "delirious", true);
    Builtin("event_perform", large, {3, 0});
    EXPECT_EQ(Real(large, "spd"), 1);

    // Hooked on a reeled-in line (or delirious) it starts its fight without a drag.
    Set(large, "state", fs_hooked);
    Set(m_lure, "state", 0);
    Set(large, "delirious", false);
    Set(large, "isDragging", true);
    UserEvent(large, 3);
    EXPECT_FALSE(Get(large, "isDragging"));
}

TEST_F(FishTest, AlarmZeroSendsAnyFishHome)
{
    CInstance* f = Fish("Swooper", 500, 2000);
    for (double s : {fs_nothungry, fs_caught, fs_nullstate})
    {
        Set(f, "state", s);
        Builtin("event_perform", f, {2, 0});
        EXPECT_EQ(Real(f, "state"), fs_returning);
    }
}

// ---- The state machine ----

TEST_F(FishTest, EndStepLimitsAndScalesTheSpeedAndRestoresLifeOnThePath)
{
    CInstance* f = Fish("Swooper", 3000, 2800);
    Set(f, "state", fs_nullstate);
    Set(f, "spd", 7);
    EndStep(f);
    EXPECT_EQ(Real(f, "spd"), 0);
    EXPECT_EQ(Real(f, "speed"), 0);

    // A fish in its (empty) special state at 45: the limit of 30 stands, then the frame-time scaling.
    Set(f, "state", 7);
    Set(f, "spd", 45);
    Set(f, "maxSpeed", 30);
    Set(f, "life", 1);
    EndStep(f);
    EXPECT_EQ(Real(f, "spd"), 30);
    EXPECT_NEAR(Real(f, "speed"), 30 * kF, 1e-4);
    EXPECT_EQ(Real(f, "life"), 1);

    // On the path any fish but a puffer is back at full life before its handler runs.
    Set(f, "state", fs_onpath);
    Set(f, "life", 1);
    EndStep(f);
    EXPECT_EQ(Real(f, "life"), 3);
}

TEST_F(FishTest, AtNightFishHideAndByDayTheyComeBackOut)
{
    CInstance* f = Fish("Swooper", 3000, 2800);
    Set(f, "base_lunge_mod", 0);
    Set(m_keeper, "night", true);
    EndStep(f);
    EXPECT_EQ(Real(f, "state"), 10);
    EXPECT_EQ(Real(f, "path_index"), -1);
    // In the first frames after a load at night a hiding fish above y 13000 jumps into the chasm.
    for (int i = 0; i < 5; ++i)
    {
        Set(f, "y", 2800);
        EndStep(f);
        EXPECT_GE(Real(f, "x"), 14500);
        EXPECT_LE(Real(f, "x"), 16500);
        EXPECT_GE(Real(f, "y"), 13100);
        EXPECT_LE(Real(f, "y"), 14100);
    }
    // A fish that stays out at night does not hide.
    CInstance* out = Fish("Swooper", 3000, 2800);
    Set(out, "stayOutAtNight", true);
    EndStep(out);
    EXPECT_EQ(Real(out, "state"), fs_onpath);
    // By day the hiding fish comes out, about one step in 300, to swim home from scratch.
    Set(m_keeper, "night", false);
    Set(m_keeper, "frame_counter", 50);
    int32_t steps = 0;
    while (Real(f, "state") == 10 && steps < 5000)
    {
        EndStep(f);
        ++steps;
    }
    EXPECT_EQ(Real(f, "state"), fs_returning);
    EXPECT_TRUE(Get(f, "full_reset"));
}

TEST_F(FishTest, AFishNearAnEmptyLureInTheWaterShowsItsSpeciesInTheCatalogue)
{
    CInstance* catalog = Make(Obj("CatalogData")); // no handlers here: only its count table
    Set(catalog, "count", Array({Array({-1, -1}, m_keeper)}, m_keeper));
    CInstance* f = Fish("Swooper", 1000, 2150); // 150 from the lure
    Set(f, "base_lunge_mod", 0);
    Set(f, "catalog_index", 1);
    Set(f, "state", 7);
    EndStep(f);
    EXPECT_EQ(Real(f, "lure_distance_squared"), 22500);
    EXPECT_EQ(Get(catalog, "count")[0][1].real(), -1);
    Set(f, "y", 2149);
    EndStep(f);
    EXPECT_EQ(Get(catalog, "count")[0][1].real(), 0);
    // Not while something is on the hook.
    Set(f, "catalog_index", 0);
    Set(m_lure, "hookedFishSize", 1);
    EndStep(f);
    EXPECT_EQ(Get(catalog, "count")[0][0].real(), -1);
}

TEST_F(FishTest, AFishOnItsPathSwimsInPulsesAndTurnsTheWayItMoves)
{
    CInstance* f = Fish("Swooper", 2000, 2000);
    Set(f, "base_lunge_mod", 0); // out of reach of the lure
    // The pulse level follows the place on the path: two pulses per lap, from the start.
    Set(f, "PATH_THRUSTS", 2);
    Set(f, "PATH_THRUST_PHASE", 0);
    Set(f, "PATH_MIN_SPEED", 1);
    Set(f, "PATH_THRUST_SPEED", 4);
    const struct
    {
        double position, level;
    } pulses[] = {{0, 0.5}, {0.125, 1}, {0.25, 0.5}, {0.375, 0}, {0.5, 0.5}};
    for (const auto& p : pulses)
    {
        Set(f, "path_position", p.position);
        Call(pwl_Script_path_thrust_update, f);
        EXPECT_NEAR(Real(f, "path_speed_norm"), p.level, 1e-9) << p.position;
        EXPECT_NEAR(Real(f, "path_speed"), (1 + 4 * p.level) * kF, 1e-9) << p.position;
    }

    Frames(3);
    const double x0 = Real(f, "x"), y0 = Real(f, "y");
    Frames(1);
    EXPECT_EQ(Real(f, "state"), fs_onpath);
    const double moved = std::hypot(Real(f, "x") - x0, Real(f, "y") - y0);
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(Get(f, "visible"));
    EXPECT_NEAR(Real(f, "spd"), moved, 1e-3);
    EXPECT_NEAR(Real(f, "direction"), Builtin("point_direction", f, {x0, y0, Real(f, "x"), Real(f, "y")}).real(), 1e-2);
}

// ---- The lunge, the bite ----

TEST_F(FishTest, AFishOnItsPathLungesAtTheLureAndIsHooked)
{
    CInstance* f = Fish("Swooper", 990, 1990); // its whole path lies within its reach of 60
    int32_t frames = 0;
    while (Real(f, "state") == fs_onpath && frames < 5)
        frames += Frames(1);
    EXPECT_EQ(Real(f, "state"), fs_lunging);
    EXPECT_EQ(Real(f, "path_index"), -1);
    while (Real(f, "state") == fs_lunging && frames < 120)
        frames += Frames(1);
    ASSERT_EQ(Real(f, "state"), fs_hooked);
    EXPECT_EQ(Real(m_lure, "fish"), Id(f));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 1);
    // Hooked, it hangs at the hook point (16 pixels below a level lure), pointing along the line.
    Frames(2);
    EXPECT_NEAR(Real(f, "x"), Real(m_lure, "x"), 1e-3);
    EXPECT_NEAR(Real(f, "y"), Real(m_lure, "y") + 16, 1e-3);
    EXPECT_NEAR(Real(f, "image_angle"),
                Builtin("point_direction", f, {1000, 1250, Real(m_lure, "x"), Real(m_lure, "y")}).real(), 1e-3);
    EXPECT_EQ(Real(m_lure, "x"), 1000); // outside the realism mode it never pulls
}

// A fish made after the rod worked out every fish's reach factors takes its own in its first step, so it goes for the
// lure at once; one made before the rod's first step waits for the rod's own recompute.
TEST_F(FishTest, AFishMadeWhileTheGameRunsGoesForTheLureFromItsFirstStep)
{
    Set(m_rod, "rodDataLoaded", true);
    Set(m_rod, "upgrades", Array({0, 0, 0, false, false, -1, -1, -1, -1, -1, -1, 1, 0}, m_rod)); // a glitterbait
    CInstance* f = Make(Obj("Swooper"), 990, 1990);
    Set(f, "hasGivenExperience", true);
    EXPECT_EQ(Real(f, "base_lunge_mod"), 0) << "made, before its first step";
    int32_t frames = 0;
    while (Real(f, "state") == fs_onpath && frames < 5)
        frames += Frames(1);
    EXPECT_NEAR(Real(f, "base_lunge_mod"), 1.2, 1e-9);
    EXPECT_EQ(Real(f, "state"), fs_lunging);

    Set(m_rod, "rodDataLoaded", false);
    CInstance* g = Make(Obj("Swooper"), 1500, 2500);
    Frames(2);
    EXPECT_EQ(Real(g, "base_lunge_mod"), 0) << "the rod has not worked out any reach yet";
    Set(m_rod, "rodDataLoaded", true);
    Frames(1);
    EXPECT_EQ(Real(g, "base_lunge_mod"), 0) << "its first step has passed: the rod's recompute is its";
}

TEST_F(FishTest, TheLureCheckAsksForReachBaitWaterAndSight)
{
    CInstance* f = Fish("Swooper", 1000, 2000); // reach 60 with factor 1
    Set(f, "lunge_mod", 1);
    auto check = [&] { return static_cast<bool>(Call(pwl_Script_check_lunge, f)); };
    const struct
    {
        const char* name;
        double x;
        const char* field;
        double value;
        bool lunges;
    } cases[] = {
        {"just inside the reach", 1059.9, nullptr, 0, true},
        {"exactly at the reach", 1060, nullptr, 0, false},
        {"a catch as big as the fish", 1030, "hookedFishSize", 1, false},
        {"no bait, no target", 1030, "size", 0, false},
        {"out of the water", 1030, "in_the_water", 0, false},
        {"carried off", 1030, "state", 3, false},
        {"equipment on the line", 1030, "hasEquipment", 1, false},
    };
    for (const auto& c : cases)
    {
        const double x = Real(f, "x");
        Set(f, "x", float(c.x));
        pwl::Value old;
        if (c.field)
        {
            old = Get(m_lure, c.field);
            Set(m_lure, c.field, c.value);
        }
        EXPECT_EQ(check(), c.lunges) << c.name;
        if (c.field) Set(m_lure, c.field, old);
        Set(f, "x", float(x));
    }
    // No bait but a bait target draws it; the rod's bait guard keeps large bait from a small fish only.
    Set(m_lure, "size", 0);
    Set(m_lure, "baitTarget", 5);
    EXPECT_TRUE(check());
    Set(m_lure, "size", 3);
    Builtin("array_set", m_rod, {Get(m_rod, "upgrades"), 4, true});
    EXPECT_FALSE(check());
    Set(m_lure, "size", 2);
    EXPECT_TRUE(check());
}

TEST_F(FishTest, TheReachFactorsComeFromTheRodsUpgradesAndTheBait)
{
    CInstance* f = Fish("Swooper", 500, 2000);
    const double swooper = Obj("Swooper");
    const struct
    {
        const char* name;
        std::vector<std::pair<int, double>> upgrades;
        double mod, offset;
    } cases[] = {
        {"none", {}, 1, 0},
        {"two attracts", {{5, swooper}, {6, swooper}}, 1.58 * 1.58, 200},
        {"a repel of an easily repelled fish", {{8, swooper}}, 0, -1000},
        {"attract and repel", {{5, swooper}, {8, swooper}}, 0, -1000},
        {"two glitterbaits", {{11, 2}}, 1.44, 0},
        {"glitterbait and stealthbait", {{11, 1}, {12, 1}}, 0.96, 0},
    };
    for (const auto& c : cases)
    {
        pwl::Value upgrades = Array({0, 0, 0, false, false, -1, -1, -1, -1, -1, -1, 0, 0}, m_rod);
        for (auto [i, v] : c.upgrades)
            Builtin("array_set", m_rod, {upgrades, i, v});
        Set(m_rod, "upgrades", upgrades);
        Call(pwl_Script_update_fish_lunge_range, m_rod, {Id(f)});
        EXPECT_NEAR(Real(f, "base_lunge_mod"), c.mod, 1e-9) << c.name;
        EXPECT_EQ(Real(f, "base_lunge_offset"), c.offset) << c.name;
    }
    // Crankbait: small bait draws nothing, medium half, reeling the whole; a small catch on the hook half.
    Set(m_rod, "upgrades", Array({0, 0, 0, true, false, -1, -1, -1, -1, -1, -1, 0, 0}, m_rod));
    Set(f, "base_lunge_mod", 2);
    const struct
    {
        double bait, hooked, reeling, mod;
    } crank[] = {{1, 0, 0, 0}, {2, 0, 0, 1}, {3, 0, 0, 2}, {1, 0, 1, 2}, {2, 1, 0, 1}, {2, 2, 0, 2}};
    for (const auto& c : crank)
    {
        Set(m_lure, "size", c.bait);
        Set(m_lure, "hookedFishSize", c.hooked);
        Set(m_lure, "wasJustReeling", c.reeling);
        Call(pwl_Script_fish_set_lunge_mod, f);
        EXPECT_EQ(Real(f, "lunge_mod"), c.mod) << c.bait << " " << c.hooked << " " << c.reeling;
    }
}

TEST_F(FishTest, TheNightCooldownSpacesTheChecks)
{
    CInstance* f = Fish("Swooper", 3000, 2800);
    Set(m_keeper, "night", true);
    Set(m_keeper, "delta_fixed", 4);
    std::vector<double> cooldowns;
    for (int i = 0; i < 5; ++i)
    {
        Call(pwl_Script_fish_lunge, f);
        cooldowns.push_back(Real(f, "lungeCooldown"));
    }
    EXPECT_EQ(cooldowns, (std::vector<double>{10, 6, 2, -2, 10}));
}

TEST_F(FishTest, TheLungeSteersAtTheHookPointAndGivesUpByTheFixedTests)
{
    CInstance* f = Fish("Swooper", 1000, 2116); // 100 below the hook point of a level lure
    Set(f, "state", fs_lunging);
    Set(f, "clumsiness_coefficient", 0);
    Call(pwl_Script_fish_lunge_a, f);
    EXPECT_NEAR(Real(f, "distance"), 100, 1e-3);
    EXPECT_NEAR(Real(f, "speed"), 10.2, 1e-4);
    EXPECT_NEAR(Real(f, "direction"), 90, 1e-3);

    const struct
    {
        const char* name;
        const char* field;
        double value;
        bool givesUp;
    } cases[] = {
        {"in range", nullptr, 0, false},
        {"a catch as large", "hookedFishSize", 1, true},
        {"not near the water", "near_the_water", 0, true},
        {"an egg", "hasEgg", 1, true},
        {"no bait", "size", 0, true},
        {"equipment", "hasEquipment", 1, true},
    };
    for (const auto& c : cases)
    {
        Set(f, "state", fs_lunging);
        Set(f, "distance", 50);
        pwl::Value old;
        if (c.field)
        {
            old = Get(m_lure, c.field);
            Set(m_lure, c.field, c.value);
        }
        Call(pwl_Script_fish_lunge_b, f);
        EXPECT_EQ(Real(f, "state") == fs_returning, c.givesUp) << c.name;
        if (c.field) Set(m_lure, c.field, old);
    }
    // Out of range, and above the water line a fish falls back even as it gives up.
    Set(f, "state", fs_lunging);
    Set(f, "distance", 66);
    Set(f, "y", 1200);
    Set(f, "vspeed", 0);
    Call(pwl_Script_fish_lunge_b, f);
    Call(pwl_Script_fish_lunge_c, f);
    EXPECT_EQ(Real(f, "state"), fs_returning);
    EXPECT_EQ(Real(f, "vspeed"), 1);
}

TEST_F(FishTest, TheBiteHooksStealsOrBitesTheCatch)
{
    // Bait smaller than the fish: stolen, with the hint below level 10.
    CInstance* roundfin = Fish("Roundfin", 1000, 2016);
    Set(m_lure, "size", 0.5);
    Set(m_keeper, "level", 5);
    const double hints = Builtin("instance_number", m_keeper, {Obj("Message_SmallBait")}).real();
    UserEvent(roundfin, 7);
    EXPECT_EQ(Real(roundfin, "state"), fs_nothungry);
    EXPECT_EQ(Builtin("alarm_get", roundfin, {0}).real(), 60);
    EXPECT_EQ(Real(m_lure, "size"), -1);
    EXPECT_FALSE(Get(m_lure, "canBite"));
    EXPECT_EQ(Real(m_lure, "stolenBy"), Id(roundfin));
    EXPECT_EQ(Builtin("instance_number", m_keeper, {Obj("Message_SmallBait")}).real(), hints + 1);

    // Bait of its own size: hooked.
    Set(m_lure, "size", 1);
    Set(m_lure, "canBite", true);
    UserEvent(roundfin, 7);
    EXPECT_EQ(Real(roundfin, "state"), fs_hooked);
    EXPECT_EQ(Real(m_lure, "fish"), Id(roundfin));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 1);

    // A large predator bites the hooked small fish once and leaves; a medium one with a huge hook on the line eats
    // it and takes its place.
    CInstance* large = Fish("Cowfish", 1000, 2016);
    UserEvent(large, 7);
    EXPECT_EQ(Real(large, "state"), fs_nothungry);
    EXPECT_EQ(Real(roundfin, "life"), 2);
    EXPECT_EQ(Real(roundfin, "state"), fs_hooked);
    EXPECT_EQ(Real(m_lure, "fish"), Id(roundfin));

    CInstance* medium = Fish("Orwellian", 1000, 2016);
    Make(Obj("BigHook"), 0, 0);
    UserEvent(medium, 7);
    EXPECT_EQ(Real(medium, "state"), fs_hooked);
    EXPECT_EQ(Real(m_lure, "fish"), Id(medium));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 2);
    EXPECT_EQ(Real(roundfin, "state"), fs_dead);

    // A Skrimp on the hook is always eaten.
    CInstance* skrimp = Fish("Skrimp", 1000, 2016);
    Set(m_lure, "fish", Id(skrimp));
    Set(m_lure, "hookedFishSize", 1);
    Set(skrimp, "state", fs_hooked);
    UserEvent(large, 7);
    EXPECT_EQ(Real(large, "state"), fs_hooked);
    EXPECT_EQ(Real(skrimp, "state"), fs_dead);

    // A fish that never bites turns back.
    CInstance* shy = Fish("Swooper", 1000, 2016);
    Set(shy, "nullify_bite", true);
    UserEvent(shy, 7);
    EXPECT_EQ(Real(shy, "state"), fs_returning);
}

// ---- The fight ----

TEST_F(FishTest, InTheRealismModeAHookedFishPullsTheLureAndTires)
{
    CInstance* f = Fish("Swooper", 1000, 2016);
    Set(f, "state", fs_hooked);
    Set(m_lure, "fish", Id(f));
    Set(m_lure, "hookedFishSize", 1);
    Set(m_lure, "tether_x", 1000);
    Set(m_lure, "tether_y", 1500); // 500 above the lure
    Set(m_keeper, "RealismMode", true);
    Set(f, "isDragging", true);
    Set(f, "thrall_frames", -1); // the pull never ends by chance
    Set(f, "stamina", 50);
    Set(f, "image_angle", 90); // pulling downwards: image_angle + 180
    UserEvent(f, 3);
    EXPECT_NEAR(Real(m_lure, "y"), 2000 + 6 * kF, 1e-3);
    EXPECT_NEAR(Real(f, "stamina"), 50 - 0.1 * kF, 1e-9);
    EXPECT_NEAR(Real(f, "y"), Real(m_lure, "y") + 16, 1e-3);

    // Against the reel it tires faster and its ceiling sinks.
    Set(m_lure, "wasJustReeling", true);
    UserEvent(f, 3);
    EXPECT_NEAR(Real(f, "stamina"), 50 - 0.1 * kF - kF, 1e-9);
    EXPECT_NEAR(Real(f, "fatigue"), 0.5 * kF, 1e-9);

    // A pulling fish near the left edge heads down; one within 100 of the tether stops pulling for good.
    Set(f, "x", 800);
    UserEvent(f, 3);
    EXPECT_EQ(Real(f, "target_angle"), -80);
    Set(m_lure, "tether_y", 2050);
    UserEvent(f, 3);
    EXPECT_FALSE(Get(f, "isDragging"));
    EXPECT_EQ(Real(f, "thrall_force"), 0);

    // Bitten below life 3, it hangs instead.
    Set(f, "life", 2);
    Set(m_lure, "tether_y", 1500);
    Set(f, "thrall_override", 3);
    Set(f, "thrall_override_angle", 45);
    const double lureY = Real(m_lure, "y");
    UserEvent(f, 3);
    EXPECT_EQ(Real(m_lure, "y"), lureY);
    EXPECT_TRUE(Get(f, "isDragging")); // the flick's order still shows
    EXPECT_NEAR(Real(f, "image_angle"),
                Builtin("point_direction", f, {1000, 1500, Real(m_lure, "x"), Real(m_lure, "y")}).real(), 1e-3);
}

// ---- Death and the dead wait ----

TEST_F(FishTest, ADeadFishWaitsForItsRespawnTimeThenComesBack)
{
    CInstance* catalog = Make(Obj("CatalogData")); // no handlers here: only its flags
    Set(catalog, "pop_loaded", true);
    Set(catalog, "max_pop_loaded", true);
    CInstance* f = Fish("Roundfin", 3000, 2800);
    Set(f, "state", fs_dead);
    UserEvent(f, 6);
    const double due = Real(f, "respawn_datetime");
    const double minutes = (due - Builtin("date_current_datetime", m_keeper).real()) * 24 * 60;
    EXPECT_NEAR(minutes, 25, 0.1);
    EXPECT_EQ(Real(f, "x"), -10000000);
    EXPECT_EQ(Real(f, "state"), fs_dead);

    Set(m_keeper, "datetime", due - 0.0001);
    UserEvent(f, 6);
    EXPECT_EQ(Real(f, "state"), fs_dead);

    Set(f, "hollow", true);
    Set(m_keeper, "datetime", due + 0.01);
    UserEvent(f, 6);
    EXPECT_EQ(Real(f, "state"), fs_dead);
    EXPECT_EQ(Real(f, "y"), -10000000);

    Set(f, "hollow", false);
    UserEvent(f, 6);
    EXPECT_EQ(Real(f, "state"), fs_returning);
    EXPECT_EQ(Real(f, "life"), 3);
}

// ---- Going home ----

TEST_F(FishTest, AReturningFishSwimsHomeAndRestartsItsPath)
{
    CInstance* f = Fish("Swooper", 2000, 2000);
    Set(f, "base_lunge_mod", 0);
    Set(f, "state", fs_returning);
    Builtin("path_end", f);
    Set(f, "x", 2600);
    Set(f, "y", 2800);
    int32_t frames = 0;
    while (Real(f, "state") == fs_returning && frames < 600)
        frames += Frames(1);
    EXPECT_EQ(Real(f, "state"), fs_onpath);
    EXPECT_LT(std::hypot(Real(f, "x") - 2000, Real(f, "y") - 2000), 40);
    EXPECT_EQ(Real(f, "path_index"), Real(f, "PATH"));
    EXPECT_EQ(Real(f, "image_yscale"), -1);
}

TEST_F(FishTest, TheReturnCopesWithDeepWaterAndTheSurface)
{
    CInstance* f = Fish("Swooper", 2000, 2000);
    Builtin("path_end", f);
    Set(f, "state", fs_returning);
    const struct
    {
        const char* name;
        double y;
        bool foreground;
        double vspeed; // after the step, from 0
    } cases[] = {
        {"deeper than 7000: in front of the walls", 7001, true, -0.2 * 0.99},
        {"between 5500 and 7000: rises", 6000, false, (-0.01 - 0.2) * 0.99},
        {"above the surface guard: pushed down", 1200, false, 0},
    };
    for (const auto& c : cases)
    {
        Set(f, "foreground", false);
        Set(f, "depth", Real(f, "old_depth"));
        Set(f, "x", 2000);
        Set(f, "y", c.y);
        Set(f, "speed", 0);
        Call(pwl_Script_fish_standard_step2, f);
        EXPECT_EQ(static_cast<bool>(Get(f, "foreground")), c.foreground) << c.name;
        if (c.foreground)
        {
            EXPECT_EQ(Real(f, "depth"), -19) << c.name;
        }
        if (c.y > 1204)
            EXPECT_NEAR(Real(f, "vspeed"), c.vspeed, 1e-6) << c.name;
        else
            EXPECT_GT(Real(f, "vspeed"), 0.99) << c.name;
    }
}

// ---- The drawing turn ----

TEST_F(FishTest, FarFishTakeTheirDrawingTurnOneFrameInThirty)
{
    CInstance* f = Fish("Swooper", 0, 2000); // frame offset 0
    Set(f, "life", 0);                       // drawn without a body: the fixture has no sprites
    Set(f, "bone_index", -1);
    const struct
    {
        double distance, frame;
        bool sonar;
        bool drawn;
    } cases[] = {{999, 7, false, true}, {1000, 7, false, false}, {1000, 30, false, true}, {5000, 7, true, true}};
    for (const auto& c : cases)
    {
        Set(m_camera, "x", float(c.distance));
        Set(m_camera, "y", 2000);
        Set(f, "x", 0);
        Set(f, "y", 2000);
        Set(m_keeper, "frame_counter", c.frame);
        Set(f, "on_sonar", c.sonar);
        Set(f, "done_predraw", false);
        UserEvent(f, 14);
        EXPECT_EQ(static_cast<bool>(Get(f, "done_predraw")), c.drawn) << c.distance << " " << c.frame;
    }
}

} // namespace
