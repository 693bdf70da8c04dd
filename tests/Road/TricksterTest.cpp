// The fish that play tricks at the hook on a small fixture room (Keeper, Rod, Lure in the water, Camera and what they
// read): the tropic thrust swim, the puffers, the Bombat, the worm, the Sizzer, the Goldfish with its Conpas and
// sparkles, the Morvadek with its darts and the Phase, stepped through their states by hand.
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"
#include "lure/Lure.h"

#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

namespace tricks_test
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_caught = game::fish::fs_caught, fs_special = game::fish::fs_special,
                 fs_bombed = game::fish::fs_bombed, fs_following = game::fish::fs_following,
                 fs_nullstate = game::fish::fs_nullstate, fs_deadfloat = game::fish::fs_deadfloat,
                 fs_dead = game::fish::fs_dead;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

class TricksterTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers(std::vector<std::string>{"Fish",
                                                      "FishSmall",
                                                      "FishMedium",
                                                      "FishLarge",
                                                      "FishSmallTropic",
                                                      "Celad",
                                                      "Inno",
                                                      "Pennyfin",
                                                      "Pink_Kisser",
                                                      "Garder",
                                                      "Dezavavo",
                                                      "Stankfin",
                                                      "Puff",
                                                      "Boom_Puff",
                                                      "Bombat",
                                                      "Worm",
                                                      "Sizzer",
                                                      "Baby_Sizzer",
                                                      "Goldfish",
                                                      "FlickerStar",
                                                      "Conpas",
                                                      "Morvadek",
                                                      "Flechette",
                                                      "Phase",
                                                      "PowerUp",
                                                      "Bomb",
                                                      "BombNoPal",
                                                      "CuddlefishAbstract",
                                                      "CuddlefishData",
                                                      "KingfishData"});
        gamedata::PathDesc loop{.name = "pth", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{0, 0}, {400, 0}, {400, 200}, {0, 200}})
            loop.points.push_back({float(px), float(py), 100});
        for (int32_t p : {0, 2, 8, 30, 47, 50, 51, 52, 53, 54, 55, 108})
            m_world.Path(p, loop);
        // A solid block for what touches by shape: the puffers, the fish they strike, the Goldfish, the ceiling.
        gamedata::SpriteDesc block{.name = "spr_test_block", .width = 40, .height = 20};
        block.bboxRight = 39;
        block.bboxBottom = 19;
        block.xOrigin = 20;
        block.yOrigin = 10;
        block.frames = {-1, -1, -1, -1};
        block.masks = {gamedata::MakeMask(40, 20, [](int32_t, int32_t) { return true; })};
        const int32_t sprite = m_world.Sprite(block);
        for (const char* o : {"Puff", "Boom_Puff", "Dezavavo", "Stankfin", "Goldfish", "Wall", "Phase"})
            m_world.ObjectSprite(m_world.Find(o), sprite);
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        PlaceCamera();
        Set(m_keeper, "gear_bomb_radius_scalar", 1);
        Set(m_lure, "hasRock", false);
        Set(m_lure, "rock", -1);
        Set(m_lure, "tether_direction", -90);
        Set(m_lure, "touching_rock", false);
        Set(m_lure, "touched_cliff", false);
    }

    // The frame-time factor DELTA_INSTANT x time_scalar.
    void FrameFactor(double factor) { Set(m_keeper, "time_scalar", factor * 0.00006); }
    CInstance* Hooked(const char* species, double x, double y)
    {
        CInstance* f = Fish(species, x, y);
        Set(f, "state", fs_hooked);
        Set(m_lure, "fish", Id(f));
        Set(m_lure, "hookedFishSize", Get(f, "size"));
        return f;
    }
    // A caught fish sticks where its catcher holds it: here on the lure.
    void StickToLure(CInstance* f)
    {
        Set(f, "stick_target", Id(m_lure));
        for (const char* field : {"stick_angle", "stick_dist", "stick_x_offset", "stick_y_offset"})
            Set(f, field, 0);
        Set(f, "stuck", true);
    }
    static double Alarm(CInstance* f, int32_t n) { return Builtin("alarm_get", f, {n}).real(); }
};

// ---- The tropic thrust swim ----

// Path speeds worked out in Python (math.sin, 1200 / d ** 1.3, min(., 30), times the factor) for a fish with
// PATH_MIN_SPEED 0.5 and PATH_THRUST_SPEED 10.
TEST_F(TricksterTest, TheTropicSwimAddsTheFearOfTheLureCappedAt30BeforeTheFrameTime)
{
    const struct
    {
        double thrusts, position, lureDistance, factor, speed;
    } rows[] = {
        {0, 0.37, 100, 1, 8.514263718},      // no thrusts: the envelope stays at 0.5
        {3, 0.25, 100, 1, 3.514263718},      // the bottom of a thrust: 0.5 + 3.01
        {3, 1.0 / 12, 100, 1, 13.514263718}, // the top
        {3, 0.25, 0, 1, 30},                 // at the lure: the fear is infinite, the cap 30
        {3, 0.25, 10, 1, 30},                // a few pixels off: the same
        {3, 0.25, 0, 2, 60},                 // the cap comes before the frame time
        {3, 0.25, 1000, 0.5, 0.325535525},   // far away: (0.5 + 0.15096) x 0.5
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.thrusts) + " " + std::to_string(r.lureDistance));
        FrameFactor(r.factor);
        CInstance* f = Fish("Celad", 3000, 3000);
        Set(f, "PATH_THRUSTS", r.thrusts);
        Set(f, "lungeCooldown", 1000);
        Set(f, "path_position", r.position);
        Set(m_lure, "x", 3000 + r.lureDistance);
        Set(m_lure, "y", Real(f, "y"));
        UserEvent(f, 0);
        EXPECT_NEAR(Real(f, "path_speed"), r.speed, 1e-6);
        EXPECT_TRUE(Get(f, "visible"));
        EXPECT_FALSE(Get(f, "full_reset"));
        Builtin("instance_destroy", f);
    }
}

TEST_F(TricksterTest, TheTropicSpeciesLeaveTheirCreatesWithTheirTuning)
{
    const struct
    {
        const char* species;
        double size, start, minSpeed, thrusts, value, limp, thrall, force, stamina, respawn;
    } rows[] = {
        {"Celad", 1, 60, 0.5, 3, 13000, 60, 60, 6, 50, 43200000},
        {"Inno", 1, 60, 1, 12, 12000, -1, 10, 6, 50, 43200000},
        {"Pennyfin", 1, 60, 0.5, 3, 11500, 30, -1, 8, 80, 43200000},
        {"Pink_Kisser", 1, 60, 4, 12, 9800, 60, 60, 6, 50, 43200000},
        {"Garder", 1, 140, 2, 16, 2200, 60, 60, 6, 50, 43200000},
        {"Dezavavo", 2, 120, 0.5, 8, 8700, 30, 30, 6, 70, 900000},
        {"Stankfin", 3, 170, 2, 12, 26000, -1, -1, 10, 300, 1200000},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.species);
        CInstance* f = Fish(r.species, 3000, 2000);
        EXPECT_EQ(Real(f, "size"), r.size);
        EXPECT_EQ(Real(f, "LUNGE_RANGE_START"), r.start);
        EXPECT_EQ(Real(f, "PATH_MIN_SPEED"), r.minSpeed);
        EXPECT_EQ(Real(f, "PATH_THRUSTS"), r.thrusts);
        EXPECT_EQ(Real(f, "BASE_VALUE"), r.value);
        EXPECT_EQ(Real(f, "limp_frames"), r.limp);
        EXPECT_EQ(Real(f, "thrall_frames"), r.thrall);
        EXPECT_EQ(Real(f, "thrall_force"), r.force);
        EXPECT_EQ(Real(f, "MAX_STAMINA"), r.stamina);
        EXPECT_EQ(Real(f, "RESPAWN_DELAY"), r.respawn);
        EXPECT_TRUE(Get(f, "deepfish"));
        EXPECT_TRUE(Get(f, "stayOutAtNight"));
    }
    // The Celad starts its life 30 higher; the Stankfin's thrust phase lies within a tenth of a cycle.
    CInstance* celad = Fish("Celad", 3000, 2000);
    EXPECT_EQ(Real(celad, "start_y"), 1970);
    EXPECT_EQ(Real(celad, "fish_lure_fear_strength"), 1200);
    const double phase = Real(Fish("Stankfin", 3000, 2000), "PATH_THRUST_PHASE");
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 0.1);
    EXPECT_TRUE(Get(Fish("Dezavavo", 3000, 2000), "fearless"));
}

TEST_F(TricksterTest, TheDezavavoLungesOnlyWhileAFishIsHookedAndTheStankfinPullsUpWithoutTension)
{
    // With the lure right at it and nothing hooked, the Dezavavo swims on; with a fish on the hook it lunges.
    for (double hooked : {0.0, 1.0})
    {
        CInstance* d = Fish("Dezavavo", 1000, 2000);
        CInstance* prey = hooked > 0 ? Hooked("Celad", 1010, 2030) : nullptr;
        Set(m_lure, "hookedFishSize", hooked);
        Set(m_lure, "x", 1010);
        Set(m_lure, "y", 2000);
        UserEvent(d, 0);
        EXPECT_EQ(Real(d, "state"), hooked > 0 ? fs_lunging : fs_onpath) << hooked;
        Builtin("instance_destroy", d);
        if (prey)
        {
            Builtin("instance_destroy", prey);
        }
        Set(m_lure, "fish", -1);
    }
    // A hooked Stankfin: 5 degrees off gets the holding gains, 30 off the turning ones; a clear line has no tension.
    for (auto [imageAngle, angForce, fouled] : {std::tuple{275.0, 0.005, false}, {300.0, 0.05, true}})
    {
        CInstance* s = Hooked("Stankfin", 1000, 2000);
        Set(m_lure, "fowled", fouled);
        Set(m_lure, "tether_tension", 200);
        Set(s, "image_angle", imageAngle);
        Set(s, "isDragging", false);
        UserEvent(s, 3);
        // A fouled line's fight takes the foul angle after it.
        EXPECT_EQ(Real(s, "target_angle"), fouled ? 0 : 90);
        EXPECT_EQ(Real(s, "thrall_ang_force"), angForce);
        if (fouled)
            EXPECT_FALSE(Get(s, "isDragging"));
        else
            EXPECT_EQ(Real(m_lure, "tether_tension"), 0);
        Builtin("instance_destroy", s);
    }
    // A hooked Pennyfin pulls toward the bottom at every step of the fight.
    Set(m_lure, "fowled", false);
    CInstance* p = Hooked("Pennyfin", 1000, 2000);
    Set(p, "target_angle", 45);
    UserEvent(p, 3);
    EXPECT_EQ(Real(p, "target_angle"), -90);
}

// ---- The puffers ----

TEST_F(TricksterTest, ThePuffDeflatesOnItsPathAndSwellsOnTheLineStunningWhatItTouches)
{
    // Fully puffed and back on its path: 0.99 after 86 steps, flat from the 87th.
    CInstance* puff = Fish("Puff", 3000, 3000);
    Set(m_lure, "x", 9000);
    Set(puff, "life", 4);
    Set(puff, "lungeCooldown", 100000);
    for (int n = 0; n < 86; ++n)
        UserEvent(puff, 0);
    EXPECT_NEAR(Real(puff, "life"), 0.99, 1e-9);
    UserEvent(puff, 0);
    EXPECT_EQ(Real(puff, "life"), 1);
    EXPECT_FALSE(Get(puff, "puffup"));
    Builtin("instance_destroy", puff);

    // Hooked, facing right, with a medium fish and a large one in turn in its mouth circle.
    const struct
    {
        const char* struck;
        double startState, alarm, state;
    } strikes[] = {
        {"Dezavavo", fs_returning, 54000, fs_bombed},
        {"Stankfin", fs_onpath, 45, fs_bombed},
        {"Dezavavo", fs_hooked, -1, fs_hooked}, // a hooked fish is left alone
        {"Puff", fs_onpath, -1, fs_onpath},     // and so is another Puff
    };
    for (const auto& s : strikes)
    {
        SCOPED_TRACE(std::string(s.struck) + " " + std::to_string(s.startState));
        Set(m_lure, "canBite", true);
        // The fight pins the fish to the hook point, 16 px below the lure.
        Set(m_lure, "x", 3000);
        Set(m_lure, "y", 2984);
        CInstance* p = Hooked("Puff", 3000, 3000);
        Set(p, "life", 1);
        Set(p, "image_angle", 0);
        CInstance* other = Fish(s.struck, 3030, 3000);
        Set(other, "state", s.startState);
        UserEvent(p, 3);
        EXPECT_FALSE(Get(m_lure, "canBite"));
        EXPECT_TRUE(Get(p, "puffup"));
        EXPECT_NEAR(Real(p, "life"), 1.05, 1e-9);
        EXPECT_NEAR(Real(p, "image_index"), 4 - 1.05, 1e-6); // a frame index is kept in single precision
        EXPECT_EQ(Real(other, "state"), s.state);
        EXPECT_EQ(Alarm(other, 0), s.alarm);
        if (s.state == fs_bombed)
        {
            EXPECT_GE(Real(other, "speed"), 20);
        }
        Builtin("instance_destroy", p);
        Builtin("instance_destroy", other);
    }

    // Pulls toward the nearest medium fish; with none about it keeps its pull direction.
    CInstance* lone = Hooked("Puff", 3000, 3000);
    Set(lone, "target_angle", 33);
    UserEvent(lone, 3);
    EXPECT_EQ(Real(lone, "target_angle"), 33);
    Fish("Dezavavo", 3000, 2500);
    UserEvent(lone, 3);
    EXPECT_NEAR(Real(lone, "target_angle"), 90, 1e-9);
    // Puffed to the full in 56 hooked steps from flat.
    Set(lone, "life", 1);
    for (int n = 0; n < 56; ++n)
        UserEvent(lone, 3);
    EXPECT_EQ(Real(lone, "life"), 4);
}

TEST_F(TricksterTest, ThePuffGoesFlatOnlyInTheCatsPaws)
{
    CInstance* held = Fish("Puff", 3000, 3000);
    CInstance* kept = Fish("Puff", 3200, 3000);
    for (CInstance* p : {held, kept})
    {
        Set(p, "state", fs_caught);
        Set(p, "life", 4);
        // Caught, a fish sticks where its catcher holds it.
        Set(p, "stick_target", Id(m_lure));
        StickToLure(p);
    }
    CInstance* cat = Make(Obj("CatSwim"), 3000, 3000);
    Set(cat, "holding", Id(held));
    UserEvent(held, 4);
    UserEvent(kept, 4);
    EXPECT_EQ(Real(held, "life"), 1);
    EXPECT_TRUE(Get(held, "beingHeld"));
    EXPECT_EQ(Real(kept, "life"), 4);
    EXPECT_FALSE(Get(kept, "beingHeld"));
}

TEST_F(TricksterTest, TheBoomPuffSwellsInDoublePrecisionArmsByCauseAndBlastsOnce)
{
    // The swell: 1 + 55 x 0.05 is 3.7499999999999947 in doubles, below 3.75, so the 56th step adds once more.
    Set(m_lure, "x", 3000);
    Set(m_lure, "y", 2984);
    CInstance* puff = Hooked("Boom_Puff", 3000, 3000);
    Set(puff, "life", 1);
    double expected = 1;
    for (int n = 0; n < 56; ++n)
    {
        UserEvent(puff, 3);
        expected += 0.05;
    }
    EXPECT_DOUBLE_EQ(Real(puff, "life"), expected);
    EXPECT_NEAR(Real(puff, "life"), 3.8, 1e-9);
    UserEvent(puff, 3);
    EXPECT_EQ(Real(puff, "life"), 4);
    EXPECT_EQ(Real(puff, "state"), fs_hooked);

    // A touched free fish arms it at fuse 0: the first special step blasts.
    Set(puff, "image_angle", 0);
    CInstance* prey = Fish("Dezavavo", Real(puff, "x") + 30, Real(puff, "y"));
    UserEvent(puff, 3);
    EXPECT_EQ(Real(puff, "state"), fs_special);
    EXPECT_EQ(Real(prey, "state"), fs_onpath); // the touched fish itself is not changed
    EXPECT_EQ(Real(puff, "boomTimer"), 0);
    Builtin("instance_destroy", prey);
    UserEvent(puff, 8);
    EXPECT_TRUE(Get(puff, "exploded"));
    EXPECT_TRUE(Get(m_lure, "canBite"));
    Builtin("event_perform", puff, {3, 0});
    EXPECT_EQ(Real(puff, "state"), fs_nullstate);
    EXPECT_EQ(Real(puff, "x"), -100000);
    EXPECT_EQ(Real(puff, "life"), 0);
}

TEST_F(TricksterTest, TheBoomPuffInTheCatsArmsArmsWithinFiftyPixelsOfAChaserAndThrowsTheCat)
{
    const struct
    {
        double threatDistance, threatState;
        bool armed;
    } cases[] = {
        {49.9, fs_following, true}, {50, fs_following, false}, {10, fs_lunging, true},
        {10, fs_onpath, false},     {10, fs_returning, false},
    };
    CInstance* bar = Make(Obj("BreathBar"), 0, 0);
    Set(bar, "MAX_BREATH", 1000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.threatDistance) + " " + std::to_string(c.threatState));
        CInstance* puff = Fish("Boom_Puff", 3000, 3000);
        Set(puff, "state", fs_caught);
        StickToLure(puff);
        Set(m_lure, "x", 3000);
        Set(m_lure, "y", 3000);
        CInstance* cat = Make(Obj("CatSwim"), 3000, 3000);
        Set(cat, "holding", Id(puff));
        CInstance* threat = Make(Obj("Bullfish"), 3000 + c.threatDistance, 3000);
        Set(threat, "state", c.threatState);
        UserEvent(puff, 4);
        EXPECT_EQ(Real(puff, "state"), c.armed ? fs_special : fs_caught);
        if (c.armed)
        {
            EXPECT_EQ(Real(puff, "boomTimer"), 5);
        }
        Builtin("instance_destroy", puff);
        Builtin("instance_destroy", cat);
        Builtin("instance_destroy", threat);
    }

    // Armed in the cat's arms the fuse runs 4 to -1: the sixth special step blasts. The cat on the puff loses half
    // its breath and is thrown 50; at 200 px nothing happens to it.
    for (auto [catDistance, breathLeft, shove] : {std::tuple{0.0, 500.0, 50.0}, {200.0, 1000.0, 0.0}})
    {
        SCOPED_TRACE(catDistance);
        Set(bar, "breath", 1000);
        CInstance* puff = Fish("Boom_Puff", 3000, 3000);
        CInstance* cat = Make(Obj("CatSwim"), 3000 - catDistance, 3000);
        Set(cat, "shove_x", 0);
        Set(cat, "shove_y", 0);
        Set(puff, "state", fs_special);
        Set(puff, "boomTimer", 5);
        for (int n = 0; n < 5; ++n)
        {
            UserEvent(puff, 8);
            EXPECT_FALSE(Get(puff, "exploded")) << n;
        }
        UserEvent(puff, 8);
        EXPECT_TRUE(Get(puff, "exploded"));
        EXPECT_EQ(Real(bar, "breath"), breathLeft);
        EXPECT_NEAR(std::hypot(Real(cat, "shove_x"), Real(cat, "shove_y")), shove, 1e-9);
        if (shove > 0)
        {
            EXPECT_NEAR(Real(cat, "shove_x"), 50, 1e-9); // on the puff's own spot the direction is 0
        }
        Builtin("instance_destroy", puff);
        Builtin("instance_destroy", cat);
    }
}

// ---- The Bombat ----

TEST_F(TricksterTest, TheBombatHangsUnderACeilingClaimsWhatTheLureCarriesAndSetsTheBombsOff)
{
    // Rising straight up into a ceiling it hooks on 10 px below where it entered.
    Make(Obj("Wall"), 3000, 2500);
    CInstance* bat = Fish("Bombat", 3000, 2520);
    Set(bat, "hspeed", 0);
    Set(bat, "vspeed", -8);
    Builtin("variable_instance_set", bat, {Id(bat), "xprevious", 3000});
    Builtin("variable_instance_set", bat, {Id(bat), "yprevious", 2520});
    Set(bat, "y", 2505);
    UserEvent(bat, 0);
    EXPECT_EQ(Real(bat, "state"), fs_special);
    EXPECT_EQ(Real(bat, "y"), 2515);
    EXPECT_EQ(Real(bat, "start_y"), 2515);
    EXPECT_EQ(Real(bat, "speed"), 0);
    EXPECT_TRUE(Get(bat, "wall_hooked"));

    // A bomb on the line and a rock on the lure: the bite claims both.
    CInstance* bomb = Make(Obj("Bomb"), 1000, 2000);
    CInstance* rock = Make(Obj("BombRock"), 1000, 2010);
    Set(rock, "pal", -1);
    Set(m_lure, "hasRock", true);
    Set(m_lure, "rock", Id(rock));
    UserEvent(bat, 7);
    EXPECT_EQ(Real(bomb, "pal"), Id(bat));
    EXPECT_EQ(Real(rock, "pal"), Id(bat));

    // Hooked, it sits on its claim and keeps the lure baited; its 61st full-life step sets every bomb off.
    const int32_t bombId = Id(bomb);
    Set(bat, "state", fs_hooked);
    Set(m_lure, "fish", Id(bat));
    Set(m_lure, "hookedFishSize", 1);
    Set(bat, "pal", Obj("Bomb"));
    Set(bat, "life", 3);
    for (int n = 0; n < 60; ++n)
    {
        UserEvent(bat, 3);
        ASSERT_EQ(Real(m_lure, "baitTarget"), 111) << n;
        ASSERT_FALSE(Get(bat, "isDragging"));
    }
    EXPECT_EQ(Real(bat, "x"), 1000);
    EXPECT_EQ(Real(bat, "ticker"), 60);
    EXPECT_TRUE(Alive(bombId));
    UserEvent(bat, 3);
    EXPECT_FALSE(Alive(bombId));
    EXPECT_EQ(Real(m_lure, "baitTarget"), 0);
    EXPECT_LT(Real(m_lure, "fish"), 0);
}

TEST_F(TricksterTest, ALungingBombatGivesUpWithNothingToClaimAndOpensItsMouthNearTheLure)
{
    CInstance* bat = Fish("Bombat", 1000, 1900);
    Set(bat, "state", fs_lunging);
    Set(m_lure, "hasRock", false);
    UserEvent(bat, 1);
    EXPECT_EQ(Real(bat, "state"), fs_onpath);
    Make(Obj("Bomb"), 1000, 2000);
    for (auto [y, frame] : {std::pair{1950.0, 1.0}, {1850.0, 0.0}})
    {
        Set(bat, "state", fs_lunging);
        Set(bat, "x", 1000);
        Set(bat, "y", y);
        UserEvent(bat, 1);
        EXPECT_EQ(Real(bat, "image_index"), frame) << y;
        EXPECT_EQ(Real(bat, "pal"), Obj("Bomb"));
    }
}

// ---- The worm ----

TEST_F(TricksterTest, TheWormHoldsTheHookWithoutTensionAndFloatsUpDeadOffIt)
{
    Set(m_lure, "touched_cliff", true);
    Call(pwl_Script_dig_up_worm, m_lure);
    ASSERT_EQ(Count("Worm"), 1);
    CInstance* worm = Instance_Find(Builtin("instance_find", m_keeper, {Obj("Worm"), 0}).int32());
    EXPECT_EQ(Real(worm, "state"), fs_hooked);
    EXPECT_EQ(Real(worm, "BASE_VALUE"), 0);
    EXPECT_TRUE(Get(worm, "hollow"));
    Set(worm, "life", 1);
    Builtin("event_perform", worm, {3, 0});
    EXPECT_EQ(Real(m_lure, "fish"), Id(worm));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 1);
    EXPECT_EQ(Real(worm, "life"), Real(worm, "MAX_LIFE"));
    Set(m_lure, "tether_tension", 300);
    UserEvent(worm, 3);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 0);
    // With something on the hook no second worm is dug.
    Set(m_lure, "touched_cliff", true);
    Call(pwl_Script_dig_up_worm, m_lure);
    EXPECT_EQ(Count("Worm"), 1);
    // Off the hook it floats up dead; dead, it stays far off the map.
    Set(worm, "state", fs_returning);
    UserEvent(worm, 2);
    EXPECT_EQ(Real(worm, "state"), fs_deadfloat);
    Set(worm, "state", fs_dead);
    Builtin("event_perform", worm, {3, 0});
    EXPECT_EQ(Real(worm, "x"), -10000);
}

// ---- The Sizzer ----

TEST_F(TricksterTest, TheSizzerClampsTheLureAndSnapsTheLineOnlyAboveItsMaximum)
{
    CInstance* sizzer = Fish("Sizzer", 1000, 2000);
    EXPECT_EQ(Count("Baby_Sizzer"), 3);
    CInstance* young = Instance_Find(Builtin("instance_find", m_keeper, {Obj("Baby_Sizzer"), 0}).int32());
    EXPECT_EQ(Real(young, "parent"), Id(sizzer));
    // A hooked young 900 away: the swimming Sizzer attacks, a returning one only from within 95.
    Set(young, "state", fs_hooked);
    Set(young, "life", 3);
    Set(m_lure, "fish", Id(young));
    Set(m_lure, "hookedFishSize", 1);
    Set(m_lure, "x", 1900);
    Set(m_lure, "y", 2000);
    Set(sizzer, "x", 1000);
    Set(sizzer, "y", 2000);
    Set(sizzer, "state", fs_returning);
    UserEvent(sizzer, 2);
    EXPECT_NE(Real(sizzer, "state"), fs_special);
    Set(sizzer, "state", fs_onpath);
    UserEvent(sizzer, 0);
    EXPECT_EQ(Real(sizzer, "state"), fs_special);

    // Clamped from a tension of 0: the 19th step takes it to 380 (equal: no snap), the 20th to 400, which snaps.
    Set(m_lure, "MAX_TENSION", 380);
    Set(m_lure, "tether_tension", 0);
    Set(sizzer, "x", 1895);
    for (int n = 1; n <= 19; ++n)
    {
        UserEvent(sizzer, 8);
        ASSERT_EQ(Real(m_lure, "tether_tension"), 20 * n);
        ASSERT_GT(Real(m_lure, "size"), 0);
    }
    EXPECT_TRUE(Get(sizzer, "locked"));
    UserEvent(sizzer, 8);
    EXPECT_EQ(Real(m_lure, "size"), -2);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 0);
    // With the bait gone it gives up on its next step.
    UserEvent(sizzer, 8);
    EXPECT_EQ(Real(sizzer, "state"), fs_returning);
    EXPECT_FALSE(Get(sizzer, "locked"));
}

TEST_F(TricksterTest, TheSizzersYoungHomeToTheirParentOrToAPointByThePlayer)
{
    CInstance* sizzer = Fish("Sizzer", 3000, 2500);
    CInstance* young = Instance_Find(Builtin("instance_find", m_keeper, {Obj("Baby_Sizzer"), 0}).int32());
    Set(young, "y", 2000);
    UserEvent(young, 0);
    EXPECT_EQ(Real(young, "start_x"), Real(sizzer, "x"));
    Set(sizzer, "state", fs_caught);
    Set(m_keeper, "x", 400);
    UserEvent(young, 0);
    EXPECT_EQ(Real(young, "start_x"), 1480);
    EXPECT_EQ(Real(young, "start_y"), 1250);
    // A parent put to sleep by the game's activation (far from the camera, where it lies still) leaves the home where
    // it was; a parent gone from the game, or none at all, sends the young home by the player.
    Set(sizzer, "state", fs_onpath);
    UserEvent(young, 0);
    const double parentX = Real(sizzer, "x");
    Builtin("instance_deactivate_object", m_keeper, {Id(sizzer)});
    Set(m_keeper, "x", 0);
    UserEvent(young, 0);
    EXPECT_EQ(Real(young, "start_x"), parentX) << "asleep";
    Builtin("instance_activate_object", m_keeper, {Id(sizzer)});
    Builtin("instance_destroy", sizzer);
    UserEvent(young, 0);
    EXPECT_EQ(Real(young, "start_x"), 1080) << "destroyed";
    Set(m_keeper, "x", 200);
    Set(young, "parent", -1);
    UserEvent(young, 0);
    EXPECT_EQ(Real(young, "start_x"), 1280) << "none";
    // Above the surface band it only sinks.
    Set(young, "y", 1293.9);
    Set(young, "vspeed", 0);
    UserEvent(young, 0);
    EXPECT_EQ(Real(young, "vspeed"), 1);
}

// ---- The Goldfish, its sparkles and its Conpas ----

TEST_F(TricksterTest, TheGoldfishLivesAtAHomeEatsAHookedConpasAndTakesItsHook)
{
    Make(Obj("GoldfishHome"), 5000, 3000);
    CInstance* gold = Fish("Goldfish", 100, 100);
    EXPECT_EQ(Real(gold, "x"), 5000);
    EXPECT_EQ(Real(gold, "TRUE_START_Y"), 3000);
    CInstance* conpas = Hooked("Conpas", 1000, 2000);
    EXPECT_EQ(Real(conpas, "goldfish"), Id(gold));
    UserEvent(gold, 7);
    EXPECT_EQ(Real(gold, "state"), fs_hooked);
    EXPECT_EQ(Real(m_lure, "fish"), Id(gold));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 2);
    EXPECT_TRUE(Get(gold, "cancelEvent"));
    EXPECT_NE(Real(conpas, "state"), fs_hooked);

    // While a save loads the bite does nothing at all.
    CInstance* second = Hooked("Conpas", 1000, 2000);
    Set(gold, "state", fs_lunging);
    CInstance* saver = Make(Obj("SaveManager"), 0, 0);
    Set(saver, "loadingFish", true);
    UserEvent(gold, 7);
    EXPECT_EQ(Real(gold, "state"), fs_lunging);
    EXPECT_EQ(Real(m_lure, "fish"), Id(second));
    // A Goldfish with no home marker stays where it was made.
    Builtin("instance_destroy", m_keeper, {Obj("GoldfishHome")});
    EXPECT_EQ(Real(Fish("Goldfish", 700, 2700), "x"), 700);
}

TEST_F(TricksterTest, TheGoldfishSparklesOnlyOnItsBodyAndEachStarSwellsThenShrinksAway)
{
    CInstance* gold = Fish("Goldfish", 3000, 3000);
    Builtin("random_set_seed", m_keeper, {7});
    int32_t stars = 0;
    for (int n = 0; n < 400; ++n)
    {
        Builtin("event_perform", gold, {3, 0});
        for (int32_t i = 0, c = Count("FlickerStar"); i < c; ++i)
        {
            CInstance* s = Instance_Find(Builtin("instance_find", m_keeper, {Obj("FlickerStar"), i}).int32());
            ASSERT_LE(std::abs(Real(s, "x") - 3000), 20);
            ASSERT_LE(std::abs(Real(s, "y") - 3000), 10);
        }
        stars = Count("FlickerStar");
        Builtin("instance_destroy", m_keeper, {Obj("FlickerStar")});
        if (stars) break;
    }
    EXPECT_GT(stars, 0);

    // The smallest star lives 48 steps, the largest 54; the scales stay equal.
    for (auto [s, steps] : {std::pair{0.03, 48}, {0.1799999, 54}})
    {
        CInstance* star = Make(Obj("FlickerStar"), 100, 100);
        const int32_t id = Id(star);
        Set(star, "image_xscale", s);
        Set(star, "image_yscale", s);
        for (int n = 1; n < steps; ++n)
        {
            Builtin("event_perform", star, {3, 0});
            ASSERT_TRUE(Alive(id)) << n;
            ASSERT_EQ(Real(star, "image_xscale"), Real(star, "image_yscale"));
            if (n == 21)
            {
                EXPECT_TRUE(Get(star, "decaying"));
            }
        }
        Builtin("event_perform", star, {3, 0});
        EXPECT_FALSE(Alive(id)) << s;
    }
}

TEST_F(TricksterTest, TheConpasDriftsAtItsGoldfishOrTheFallbackAndReturnsBeyondItsRange)
{
    CInstance* fallback = Make(Obj("ConpasFallback"), 1000, 9000);
    CInstance* gold = Fish("Goldfish", 4000, 3000);
    CInstance* conpas = Fish("Conpas", 3000, 3000);
    Set(conpas, "lungeCooldown", 100000);
    UserEvent(conpas, 0);
    EXPECT_NEAR(Real(conpas, "speed"), 0.5, 1e-9);
    EXPECT_NEAR(Real(conpas, "direction"), 0, 1e-9);
    // The Goldfish off its path: the Conpas points at the fallback, while swimming and hooked alike.
    Set(gold, "state", fs_hooked);
    UserEvent(conpas, 0);
    const double toFallback =
        Builtin("point_direction", conpas, {Real(conpas, "x"), Real(conpas, "y"), 1000, 9000}).real();
    EXPECT_NEAR(Real(conpas, "direction"), toFallback, 1e-9);
    Set(conpas, "state", fs_hooked);
    Set(m_lure, "wasJustReeling", false);
    Set(conpas, "thrall_force", 1);
    UserEvent(conpas, 3);
    EXPECT_NEAR(Real(conpas, "target_angle"), toFallback, 1e-6);
    EXPECT_TRUE(Get(conpas, "isDragging"));
    // 101 px from its start it turns home, and wanders again within 10.
    Set(conpas, "state", fs_onpath);
    Set(conpas, "x", Real(conpas, "start_x") + 101);
    Set(conpas, "y", Real(conpas, "start_y"));
    UserEvent(conpas, 0);
    EXPECT_TRUE(Get(conpas, "returningToRoot"));
    Set(conpas, "x", Real(conpas, "start_x") + 9);
    UserEvent(conpas, 0);
    EXPECT_FALSE(Get(conpas, "returningToRoot"));
    // Off the line without a full reset it swims on at once.
    Set(conpas, "state", fs_returning);
    UserEvent(conpas, 2);
    EXPECT_EQ(Real(conpas, "state"), fs_onpath);
    (void)fallback;
}

// ---- The Morvadek and its Flechettes ----

TEST_F(TricksterTest, TheMorvadekCirclesTheLureOnStationsAndFiresItsDartsAhead)
{
    CInstance* morv = Fish("Morvadek", 1500, 2000);
    // A bare lure with small bait 999 away puts it on the hunt; at 1000 it swims on.
    for (auto [distance, hunts] : {std::pair{999.0, true}, {1000.0, false}})
    {
        Set(morv, "state", fs_onpath);
        Set(m_lure, "size", 1);
        Set(m_lure, "x", 1500 + distance);
        Set(m_lure, "y", 2000);
        UserEvent(morv, 0);
        EXPECT_EQ(Real(morv, "state"), hunts ? fs_special : fs_onpath) << distance;
        EXPECT_EQ(Real(morv, "lungeCooldown"), 1);
    }
    // A new station: 30 degrees on from the last, 800 from the lure.
    Set(m_lure, "x", 1000);
    Set(m_lure, "y", 2000);
    Set(morv, "state", fs_special);
    Set(morv, "target", -1);
    Set(morv, "previous_angle", 350);
    UserEvent(morv, 8);
    EXPECT_EQ(Real(morv, "previous_angle"), 380);
    EXPECT_NEAR(Real(morv, "target_x"), 1000 + 800 * std::cos(20 * M_PI / 180), 1e-3); // kept in single precision
    EXPECT_NEAR(Real(morv, "target_y"), 2000 - 800 * std::sin(20 * M_PI / 180), 1e-3);
    EXPECT_TRUE(Get(morv, "scared"));

    // At its station with a loaded dart at the end of the countdown: the dart flies at the lure 10 steps ahead.
    CInstance* dart = Fish("Flechette", 1000, 1000);
    Set(dart, "loaded", true);
    Set(dart, "state", fs_special);
    Set(morv, "target", 2);
    Set(morv, "shotDelay", 1);
    Builtin("variable_instance_set", m_lure, {Id(m_lure), "xprevious", 996});
    Builtin("variable_instance_set", m_lure, {Id(m_lure), "yprevious", 2002});
    UserEvent(morv, 8);
    EXPECT_EQ(Real(dart, "state"), fs_onpath);
    EXPECT_FALSE(Get(dart, "ready"));
    EXPECT_EQ(Real(dart, "spd"), 25);
    const double aim = Builtin("point_direction", dart, {1000, 1000, 1040, 1980}).real();
    EXPECT_NEAR(Real(dart, "direction"), aim, 1e-9);
    EXPECT_EQ(Real(morv, "target"), -1);
    // The line back at the rod sends it home (with no dart about to lunge for).
    Builtin("instance_destroy", dart);
    Set(m_lure, "state", 0);
    UserEvent(morv, 8);
    EXPECT_EQ(Real(morv, "state"), fs_returning);
}

TEST_F(TricksterTest, TheFlechettesScatterHideInTheirMasterAndResetWithTheLine)
{
    CInstance* morv = Fish("Morvadek", 2000, 3000);
    CInstance* dart = Fish("Flechette", 2200, 3000);
    EXPECT_EQ(Real(dart, "master"), Id(morv));
    Set(morv, "scared", true);
    Set(morv, "state", fs_special);
    Builtin("event_perform", dart, {3, 0});
    EXPECT_EQ(Real(dart, "state"), fs_special);
    // Inside its master it hides, loaded.
    Set(dart, "x", 2010);
    UserEvent(dart, 8);
    EXPECT_TRUE(Get(dart, "loaded"));
    EXPECT_FALSE(Get(dart, "visible"));
    EXPECT_EQ(Real(dart, "x"), 2000);
    // The line at the rod: ready, swimming and visible again (the master, off the hunt, is no longer scared).
    Set(morv, "state", fs_returning);
    Set(morv, "scared", false);
    Set(m_lure, "state", 0);
    Builtin("event_perform", dart, {3, 0});
    EXPECT_EQ(Real(dart, "state"), fs_onpath);
    EXPECT_TRUE(Get(dart, "ready"));
    EXPECT_TRUE(Get(dart, "visible"));
    EXPECT_FALSE(Get(dart, "loaded"));
    // With no Morvadek left it dies in place.
    Builtin("instance_destroy", morv);
    Set(dart, "lungeCooldown", 100000);
    UserEvent(dart, 0);
    EXPECT_EQ(Real(dart, "state"), fs_deadfloat);
}

// ---- The Phase ----

TEST_F(TricksterTest, ThePhaseBitesOnlyInFocus)
{
    CInstance* phase = Fish("Phase", 3000, 3000);
    const double red = 255, cyan = 16776960;
    const double real = Real(phase, "color_real"), fake = Real(phase, "color_fake");
    EXPECT_TRUE((real == red && fake == cyan) || (real == cyan && fake == red));
    // Out of focus its lunge reaches the lure but does not take it.
    Set(phase, "inFocus", false);
    Set(phase, "state", fs_lunging);
    Set(m_lure, "x", 3000);
    Set(m_lure, "y", 3000);
    UserEvent(phase, 1);
    EXPECT_NE(Real(phase, "state"), fs_hooked);
    EXPECT_LT(Real(m_lure, "fish"), 0);
    // Back at its start point it takes its path again.
    Set(phase, "state", fs_returning);
    Set(phase, "x", Real(phase, "start_x") + 5);
    Set(phase, "y", Real(phase, "start_y"));
    UserEvent(phase, 2);
    EXPECT_EQ(Real(phase, "state"), fs_onpath);
    EXPECT_EQ(Real(phase, "image_angle"), 180);
}

} // namespace tricks_test
