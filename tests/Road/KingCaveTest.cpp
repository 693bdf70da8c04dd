// The king's cave on a small fixture room (Keeper, Rod, Lure in the water, Camera; the king, its rock and its court
// where a test places them, solid test blocks for the rocks): the large-pather class's fight and return, the court's
// wait in the cave and its defence of the hooked king, the rock-bound fish (Smarty, Buffalofish, the small
// Orwellian) and the predators of small hooked fish (Flash, Bombig), each stepped by hand.
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"

#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

namespace king_cave
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_dead = game::fish::fs_dead, fs_special = game::fish::fs_special, fs_bombed = game::fish::fs_bombed,
                 fs_nullstate = game::fish::fs_nullstate;
constexpr double kPi = 3.14159265358979323846;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

class KingCaveTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers(
            {"Fish",          "FishSmall",        "FishMedium",  "FishLarge", "FishLargePather", "FishMinorPiece",
             "Pather",        "Ancient_Kingfish", "Bishop",      "Caval",     "Regina",          "Chook",
             "Fumer",         "Smarty",           "Buffalofish", "Orwellian", "Flash",           "Bombig",
             "BreakableRock", "NavNode",          "NavEdge",     "NavBrain"});
        // A flee path: a straight line 1000 to the right of (4000, 3000); the paths the court and the king swim.
        gamedata::PathDesc line{.name = "pth_test_flee", .kind = 0, .closed = false};
        line.points = {{4000, 3000, 100}, {5000, 3000, 100}};
        m_world.Path(40, line);
        gamedata::PathDesc loop{.name = "pth_test_loop", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{52000, 11400}, {52400, 11400}, {52400, 11600}, {52000, 11600}})
            loop.points.push_back({float(px), float(py), 100});
        for (int32_t p : {6, 8, 92, 93})
            m_world.Path(p, loop);
        gamedata::PathDesc rel{.name = "pth_test_rel", .kind = 0, .closed = true};
        rel.points = {{0, 0, 100}, {300, 0, 100}, {300, 120, 100}, {0, 120, 100}};
        m_world.Path(109, rel);
        // Solid blocks: the rocks 200 x 200 from their origin at the top left; the fish 40 x 20 about their middle.
        gamedata::SpriteDesc rock{.name = "spr_test_rock", .width = 200, .height = 200};
        rock.bboxRight = 199;
        rock.bboxBottom = 199;
        rock.frames = {-1, -1, -1};
        rock.masks = {gamedata::MakeMask(200, 200, [](int32_t, int32_t) { return true; })};
        const int32_t rockSprite = m_world.Sprite(rock);
        for (const char* solid : {"CaveRock", "CaveRockBig", "BreakableRock", "BreakableRockA"})
            m_world.ObjectSprite(m_world.Find(solid), rockSprite);
        gamedata::SpriteDesc body{.name = "spr_test_fish", .width = 40, .height = 20};
        body.bboxRight = 39;
        body.bboxBottom = 19;
        body.xOrigin = 20;
        body.yOrigin = 10;
        body.frames = {-1, -1};
        body.masks = {gamedata::MakeMask(40, 20, [](int32_t, int32_t) { return true; })};
        m_world.ObjectSprite(m_world.Find("Orwellian"), m_world.Sprite(body));
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        Set(m_lure, "MAX_TENSION", 100);
        Set(m_lure, "tether_length", 800);
        Set(m_lure, "touching_rock", false);
        PlaceCamera();
    }

    // A fish of the given object hanging on the hook.
    void OnHook(CInstance* f)
    {
        Set(f, "state", fs_hooked);
        Set(m_lure, "fish", Id(f));
        Set(m_lure, "hookedFishSize", Real(f, "size"));
    }
    void LureAt(double x, double y)
    {
        Set(m_lure, "x", x);
        Set(m_lure, "y", y);
    }
    CInstance* Of(CInstance* f, const char* field) { return Instance_Find(int32_t(Real(f, field))); }
    static void At(CInstance* f, double x, double y)
    {
        Set(f, "x", x);
        Set(f, "y", y);
    }
    // A hooked fish is held at the hook point, 16 pixels below the lure's origin: the lure goes where the fish is to
    // be.
    void Pinned(CInstance* f, double x, double y)
    {
        At(f, x, y);
        LureAt(x, y - 16);
    }
};

// ---- FishLargePather ----

// The bite lays the trail at the start of the flee path; the fight steers at it, drags while strong, tunes the pull
// by the heading and the reel, runs the trail by the fish's distance and recharges a rested fish eight times.
TEST_F(KingCaveTest, TheLargePatherDragsTowardsItsTrailAndRechargesEightTimes)
{
    CInstance* f = Fish("FishLargePather", 3000, 3000);
    EXPECT_EQ(Real(f, "FLEE_PATH"), -1);
    EXPECT_EQ(Real(f, "trail"), -1);
    EXPECT_EQ(Real(f, "MAX_STAMINA"), 200);
    EXPECT_EQ(Real(f, "thrall_force"), 25);
    EXPECT_EQ(Real(f, "RESPAWN_DELAY"), 7200000);
    EXPECT_EQ(Real(f, "size"), 3);

    // No flee path: the trail stays where the fish bit.
    UserEvent(f, 7);
    CInstance* first = Of(f, "trail");
    ASSERT_TRUE(first);
    EXPECT_EQ(Real(first, "x"), 3000);
    EXPECT_EQ(Real(first, "y"), 3000);
    // A second bite with a flee path: the old trail goes, the new one waits at the path's start.
    Set(f, "FLEE_PATH", 40);
    const int32_t firstId = Id(first);
    UserEvent(f, 7);
    EXPECT_FALSE(Alive(firstId));
    CInstance* trail = Of(f, "trail");
    ASSERT_TRUE(trail);
    EXPECT_NEAR(Real(trail, "x"), 4000, 1e-6);
    EXPECT_NEAR(Real(trail, "y"), 3000, 1e-6);
    EXPECT_EQ(Real(trail, "path_speed"), 0);
    EXPECT_EQ(Real(f, "stamina_recharge_uses"), 8);
    EXPECT_EQ(Real(f, "stamina"), 200);

    // The pull: in line with the trail it builds to 30 and holds about it; off course it eases towards 10; a reeling
    // step sets 15. The fish hangs along the line (its heading, image_angle + 180, points back from the lure to the
    // tether): a tether to the right of the lure heads it at the trail, one below it 90 degrees off.
    const struct
    {
        const char* what;
        double tetherDx, tetherDy, force, reeling, after;
    } rows[] = {
        {"in line from 30", 500, 0, 30, 0, 31},
        {"in line from 31", 500, 0, 31, 0, 30},
        {"off course from 30", 0, 500, 30, 0, 16.4},
        {"off course from 16.4", 0, 500, 16.4, 0, 12.048},
        {"reeling", 500, 0, 22, 1, 15},
    };
    Set(f, "state", fs_hooked);
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        Pinned(f, 3000, 3000);
        Set(m_lure, "tether_x", 3000 + r.tetherDx);
        Set(m_lure, "tether_y", 2984 + r.tetherDy);
        Set(f, "thrall_force", r.force);
        Set(f, "stamina", 200);
        Set(m_lure, "wasJustReeling", r.reeling);
        UserEvent(f, 3);
        EXPECT_NEAR(Real(f, "thrall_force"), r.after, 1e-9);
        EXPECT_TRUE(bool(Get(f, "isDragging")));
        EXPECT_NEAR(Real(f, "target_angle"), 0, 1e-9);
        // 1000 from the trail: it waits at 5 a step.
        EXPECT_EQ(Real(trail, "path_speed"), 5);
    }
    Set(m_lure, "wasJustReeling", 0);
    // Within 200 of the trail it runs on at 25; a fouled line or a resting fish stops it.
    Pinned(f, 3900, 3000);
    UserEvent(f, 3);
    EXPECT_EQ(Real(trail, "path_speed"), 25);
    Set(m_lure, "fowled", 1);
    UserEvent(f, 3);
    EXPECT_EQ(Real(trail, "path_speed"), 0);
    Set(m_lure, "fowled", 0);
    // Deeper than 7000 the stamina is full again at every step.
    Pinned(f, 3900, 7001);
    Set(f, "stamina", 10);
    UserEvent(f, 3);
    EXPECT_EQ(Real(f, "stamina"), 200);
    EXPECT_TRUE(bool(Get(f, "isDragging")));

    // Worn out: a recharge every 121 resting steps, to 60, 80, ... 200, and no ninth.
    Pinned(f, 3900, 3000);
    std::vector<double> recharged;
    for (int step = 0; step < 121 * 10; ++step)
    {
        Set(f, "stamina", 50);
        UserEvent(f, 3);
        EXPECT_FALSE(bool(Get(f, "isDragging")));
        if (Real(f, "stamina") != 50) recharged.push_back(Real(f, "stamina"));
    }
    EXPECT_EQ(recharged, (std::vector<double>{60, 80, 100, 120, 140, 160, 180, 200}));
    EXPECT_EQ(Real(f, "stamina_recharge_uses"), 0);
    EXPECT_EQ(Real(trail, "path_speed"), 0);
    EXPECT_NEAR(Real(f, "thrall_ang_force"), 0.017, 1e-12);
    EXPECT_FALSE(bool(Get(f, "full_reset")));

    // Free again: led home behind the trail, which runs the path backwards; the usual return near its start.
    Set(f, "state", fs_returning);
    At(f, 5000, 3100);
    Set(trail, "path_position", 0.5);
    UserEvent(f, 2);
    EXPECT_EQ(Real(trail, "path_speed"), -40);
    const double d = std::hypot(Real(trail, "x") - 5000, Real(trail, "y") - 3100);
    EXPECT_NEAR(Real(f, "speed"), d * 0.2, 1e-6);
    EXPECT_FALSE(bool(Get(f, "full_reset")));
    Set(trail, "path_position", 0.04);
    UserEvent(f, 2);
    EXPECT_TRUE(bool(Get(f, "full_reset")));
}

// Hooked without a bite it has no trail: the trail steps are skipped and nothing fails.
TEST_F(KingCaveTest, ALargePatherHookedWithoutABiteSkipsItsTrail)
{
    CInstance* f = Fish("FishLargePather", 3000, 3000);
    OnHook(f);
    Set(f, "target_angle", 33);
    Set(f, "stamina", 200);
    UserEvent(f, 3);
    EXPECT_EQ(Real(f, "target_angle"), 33);
    EXPECT_TRUE(bool(Get(f, "isDragging")));
    EXPECT_EQ(Count("Pather"), 0);
}

// ---- The king and its court ----

class CourtTest : public KingCaveTest
{
  protected:
    void SetUp() override
    {
        KingCaveTest::SetUp();
        m_rock = Make(Obj("BreakableRockA"), 53200, 11200);
        m_king = Fish("Ancient_Kingfish", 52300, 11450);
        Set(m_keeper, "obj_king", Id(m_king));
        m_regina = Fish("Regina", 52350, 11550);
        m_bishop = Fish("Bishop", 52200, 11450);
        m_bishop2 = Fish("Bishop", 52400, 11500);
        m_caval = Fish("Caval", 52300, 11400);
        m_chook = Fish("Chook", 52250, 11500);
        m_fumer = Fish("Fumer", 52150, 11400);
        m_court = {m_regina, m_bishop, m_bishop2, m_caval, m_chook, m_fumer};
        Set(m_caval, "visible", false); // its drawing names the game's own sprites, which the fixture has not
        LureAt(60000, 3000);
    }
    CInstance *m_rock = nullptr, *m_king = nullptr, *m_regina = nullptr, *m_bishop = nullptr, *m_bishop2 = nullptr,
              *m_caval = nullptr, *m_chook = nullptr, *m_fumer = nullptr;
    std::vector<CInstance*> m_court;
};

TEST_F(CourtTest, TheKingAndItsCourtTakeTheirConstants)
{
    EXPECT_EQ(Real(m_king, "BASE_VALUE"), 1000000);
    EXPECT_EQ(Real(m_king, "XP_VALUE"), 500000);
    EXPECT_EQ(Real(m_king, "PATH"), 8);
    EXPECT_EQ(Real(m_king, "PATH_MIN_SPEED"), 0.01);
    EXPECT_EQ(Real(m_king, "LUNGE_SPEED"), 8.5);
    EXPECT_EQ(Real(m_king, "RESPAWN_DELAY"), 210000);
    EXPECT_FALSE(bool(Get(m_king, "hasBeenSold")));
    // The first bishop guards the king, the second the queen.
    EXPECT_EQ(Real(m_bishop, "escort_target"), Obj("Ancient_Kingfish"));
    EXPECT_EQ(Real(m_bishop2, "escort_target"), Obj("Regina"));
    EXPECT_TRUE(bool(Get(m_king, "hasGuard")));
    EXPECT_TRUE(bool(Get(m_regina, "hasGuard")));
    // The minor pieces are medium fish that fight with the Fish stamina limit of 100, not the class's 70.
    for (CInstance* piece : {m_bishop, m_caval})
    {
        EXPECT_EQ(Real(piece, "size"), 2);
        EXPECT_EQ(Real(piece, "MAX_STAMINA"), 100);
        EXPECT_EQ(Real(piece, "RESPAWN_DELAY"), 210000);
        EXPECT_EQ(Real(piece, "clumsiness_coefficient"), 0.1);
    }
    EXPECT_EQ(Real(m_regina, "BASE_VALUE"), 700000);
    EXPECT_EQ(Real(m_chook, "LUNGE_RANGE_START"), 400);
    EXPECT_EQ(Real(m_fumer, "BASE_VALUE"), 35000);
    // Each piece has its pather (the knight two, the second laid out from where it was made).
    for (CInstance* piece : {m_regina, m_bishop, m_caval, m_chook})
        EXPECT_TRUE(Of(piece, "pather")) << Real(piece, "object_index");
    EXPECT_TRUE(Of(m_caval, "pather2"));
    for (CInstance* piece : m_court)
    {
        EXPECT_FALSE(bool(Get(piece, "in_king_cave")));
        EXPECT_FALSE(bool(Get(piece, "should_leave")));
    }
}

// Sealed in, the court waits in the cave; the rock broken, it leaves: the Bishop at once, the others by the route.
TEST_F(CourtTest, TheCourtWaitsWhileTheRockStandsAndLeavesOnceItBreaks)
{
    Set(m_keeper, "frame_counter", 1);
    Frames(2);
    EXPECT_TRUE(bool(Get(m_king, "hidden_by_rock")));
    for (CInstance* piece : m_court)
    {
        EXPECT_EQ(Real(piece, "state"), fs_special) << Real(piece, "object_index");
        EXPECT_TRUE(bool(Get(piece, "in_king_cave")));
    }
    Frames(30);
    for (CInstance* piece : m_court)
        EXPECT_EQ(Real(piece, "state"), fs_special) << Real(piece, "object_index");
    // The rock goes: the king is out at its next step and the court is told to leave.
    Builtin("instance_destroy", m_rock, {});
    Frames(1);
    EXPECT_FALSE(bool(Get(m_king, "hidden_by_rock")));
    Frames(1);
    for (CInstance* piece : m_court)
        EXPECT_TRUE(bool(Get(piece, "should_leave"))) << Real(piece, "object_index");
    Frames(3);
    EXPECT_EQ(Real(m_bishop, "state"), fs_onpath);
    EXPECT_FALSE(bool(Get(m_bishop, "in_king_cave")));
    for (CInstance* piece : {m_caval, m_regina, m_chook, m_fumer})
    {
        EXPECT_EQ(Real(piece, "state"), fs_returning) << Real(piece, "object_index");
        EXPECT_TRUE(bool(Get(piece, "in_king_cave")));
        EXPECT_LE(Real(piece, "return_state"), 1);
        EXPECT_GE(Real(piece, "target_x"), 52880);
    }
    // The sold king is dead for good, unseen, and the court goes back into the cave.
    Set(m_king, "hasBeenSold", true);
    Frames(3);
    EXPECT_EQ(Real(m_king, "state"), fs_dead);
    EXPECT_FALSE(bool(Get(m_king, "visible")));
    EXPECT_EQ(Real(m_bishop, "state"), fs_special);
    EXPECT_TRUE(bool(Get(m_bishop, "in_king_cave")));
}

// A hooked king above 9000: the Caval tears at the line (+25 a step, snapping only above the maximum), the Bishop
// breaks it within 30 pixels, the Chook tackles the king off the hook at 51 pixels.
TEST_F(CourtTest, TheCourtDefendsTheHookedKing)
{
    Builtin("instance_destroy", m_rock, {});
    for (CInstance* piece : m_court)
        Set(piece, "state", fs_onpath);
    OnHook(m_king);
    At(m_king, 50000, 8000);
    LureAt(50000, 8000);
    Set(m_lure, "size", 2);

    // The Caval: 29 pixels off, +25 a step; equal to the maximum holds, above snaps.
    At(m_caval, 50029, 8000);
    Set(m_lure, "tether_tension", 50);
    UserEvent(m_caval, 0);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 75);
    EXPECT_EQ(Real(m_caval, "target_x"), 50000);
    UserEvent(m_caval, 0);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 100);
    EXPECT_EQ(Real(m_lure, "fish"), Id(m_king));
    At(m_caval, 50029, 8000);
    UserEvent(m_caval, 0);
    EXPECT_EQ(Real(m_lure, "fish"), -1) << "snapped just above the maximum";
    EXPECT_EQ(Real(m_lure, "size"), -2);
    EXPECT_EQ(Real(m_king, "state"), fs_returning);

    // Deeper than 9000 the Caval keeps to its pather; a hooked fish of another kind too.
    OnHook(m_king);
    Set(m_lure, "size", 2);
    LureAt(50000, 9000);
    At(m_caval, 50029, 9000);
    Set(m_lure, "tether_tension", 50);
    UserEvent(m_caval, 0);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 50);
    LureAt(50000, 8000);

    // The Bishop: at 30 pixels nothing, at 29.9 the line breaks whatever the tension.
    At(m_bishop, 50030, 8000);
    UserEvent(m_bishop, 0);
    EXPECT_EQ(Real(m_lure, "fish"), Id(m_king));
    EXPECT_EQ(Real(m_bishop, "target_x"), 50000);
    At(m_bishop, 50029.9, 8000);
    Set(m_lure, "tether_tension", 0);
    UserEvent(m_bishop, 0);
    EXPECT_EQ(Real(m_lure, "fish"), -1);

    // The Chook: level with the hooked king it charges; at 51 pixels it tackles.
    OnHook(m_king);
    Set(m_lure, "size", 2);
    At(m_chook, 49000, 8150);
    UserEvent(m_chook, 0);
    EXPECT_FALSE(bool(Get(m_chook, "linebacking"))) << "150 pixels above or below starts no charge";
    At(m_chook, 49000, 8050);
    UserEvent(m_chook, 0);
    EXPECT_TRUE(bool(Get(m_chook, "linebacking")));
    EXPECT_EQ(Real(m_chook, "y"), 8000);
    EXPECT_EQ(Real(m_chook, "speed"), 50);
    EXPECT_EQ(Real(m_lure, "fish"), Id(m_king));
    At(m_chook, 49949, 8000);
    UserEvent(m_chook, 0);
    EXPECT_EQ(Real(m_king, "state"), fs_nullstate);
    EXPECT_EQ(Real(m_chook, "state"), fs_nullstate);
    EXPECT_EQ(Builtin("alarm_get", m_king, {0}).real(), 30);
    EXPECT_EQ(Real(m_lure, "fish"), -1);
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0);
    EXPECT_FALSE(bool(Get(m_chook, "approaching")));

    // Regina strains the line of a hooked king from within 30 pixels; at the maximum it holds.
    OnHook(m_king);
    Set(m_lure, "size", 2);
    At(m_regina, 50020, 8000);
    Set(m_lure, "tether_tension", 75);
    UserEvent(m_regina, 0);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 100);
    EXPECT_EQ(Real(m_regina, "target"), 2);
    UserEvent(m_regina, 0);
    EXPECT_EQ(Real(m_lure, "fish"), -1);
}

// With no king at all the court counts it dead: it hides and stays in the cave.
TEST_F(CourtTest, WithoutAKingTheCourtStaysInTheCave)
{
    Builtin("instance_destroy", m_rock, {});
    Builtin("instance_destroy", m_king, {});
    Frames(3);
    for (CInstance* piece : m_court)
    {
        EXPECT_EQ(Real(piece, "state"), fs_special) << Real(piece, "object_index");
        EXPECT_FALSE(bool(Get(piece, "should_leave")));
    }
}

// ---- The rock-bound fish ----

// A bomb makes it charge left; it cracks each breakable rock it runs through (once), turns away from the king within
// 499 pixels (not 500) and brakes in cave rock.
TEST_F(KingCaveTest, ABombedBuffalofishChargesCrackingRocksAndTurnsFromTheKing)
{
    CInstance* king = Fish("Ancient_Kingfish", 20000, 5000);
    CInstance* buffalo = Fish("Buffalofish", 30000, 5000);
    Builtin("path_end", king, {});
    EXPECT_EQ(Real(buffalo, "ancient_kingfish_reference"), Id(king));
    EXPECT_EQ(Real(buffalo, "MAX_STAMINA"), 200);
    Builtin("path_end", buffalo, {});
    Set(buffalo, "state", fs_bombed);
    Frames(1);
    EXPECT_EQ(Real(buffalo, "state"), fs_special);
    EXPECT_FALSE(bool(Get(buffalo, "stunned")));
    Frames(1);
    EXPECT_EQ(Real(buffalo, "direction"), 180);
    EXPECT_GT(Real(buffalo, "speed"), 0);

    // The rock: one crack however many steps it lies in it.
    CInstance* rock = Make(Obj("BreakableRock"), 29000, 4900);
    int cracks = 0;
    for (int step = 0; step < 3; ++step)
    {
        At(buffalo, 29100, 5000);
        Builtin("path_end", buffalo, {});
        UserEvent(buffalo, 8);
        cracks += Real(rock, "image_index") == 2;
    }
    EXPECT_EQ(cracks, 3) << "cracked at the first run, and stays so";
    EXPECT_TRUE(bool(Get(rock, "cracked")));

    // The king: 500 pixels keeps the charge, 499 turns it away.
    At(king, 20000, 5000);
    Set(m_keeper, "DELTA_INSTANT", 0); // the king holds still
    At(buffalo, 20500, 5000);
    UserEvent(buffalo, 8);
    EXPECT_EQ(Real(buffalo, "direction"), 180);
    EXPECT_FALSE(bool(Get(buffalo, "symbiote_upset")));
    At(buffalo, 20499, 5000);
    UserEvent(buffalo, 8);
    EXPECT_EQ(Real(buffalo, "direction"), 0);
    EXPECT_EQ(Real(buffalo, "speed"), 30);
    EXPECT_TRUE(bool(Get(buffalo, "symbiote_upset")));
    // Into cave rock: braking at half speed, frame 1; its last safe place is kept.
    Make(Obj("CaveRock"), 21000, 4900);
    At(buffalo, 20800, 5000);
    UserEvent(buffalo, 8);
    EXPECT_EQ(Real(buffalo, "safe_x"), 20800);
    At(buffalo, 21100, 5000);
    Set(buffalo, "speed", 30);
    UserEvent(buffalo, 8);
    EXPECT_TRUE(bool(Get(buffalo, "decelerate")));
    EXPECT_EQ(Real(buffalo, "safe_x"), 20800);
    Set(buffalo, "speed", 30);
    UserEvent(buffalo, 8);
    EXPECT_EQ(Real(buffalo, "speed"), 15);
    EXPECT_EQ(Real(buffalo, "image_index"), 1);
    // Outside the special state its Step shows frame 0 and calms it.
    Set(buffalo, "state", fs_onpath);
    Builtin("event_perform", buffalo, {3, 0});
    EXPECT_EQ(Real(buffalo, "image_index"), 0);
    EXPECT_FALSE(bool(Get(buffalo, "symbiote_upset")));

    // Without a king there is nothing to flee.
    Builtin("instance_destroy", king, {});
    CInstance* lone = Fish("Buffalofish", 40000, 5000);
    Builtin("event_perform", lone, {3, 0});
    Set(lone, "state", fs_special);
    UserEvent(lone, 8);
    EXPECT_EQ(Real(lone, "direction"), 180);
}

// Its start point sinks a pixel a step until it lies in rock; it lunges only with the lure's point on the fish.
TEST_F(KingCaveTest, TheSmallOrwellianSinksOntoTheRockAndWatchesOnlyALureOnIt)
{
    Make(Obj("CaveRock"), 5000, 5000);
    CInstance* o = Fish("Orwellian", 5100, 4990);
    EXPECT_EQ(Real(o, "BASE_VALUE"), 70000);
    EXPECT_EQ(Real(o, "LUNGE_SPEED"), 50);
    EXPECT_EQ(Real(o, "MAX_STAMINA"), 50);
    int steps = 0;
    while (!bool(Get(o, "settled")) && steps < 100)
    {
        UserEvent(o, 0);
        ++steps;
        EXPECT_EQ(Real(o, "thin_protected_timer"), 10);
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(Real(o, "start_y"), 5000);
    // A lure close by but off the fish: no lunge; on it, the lunge check.
    Set(o, "x", 5100);
    Set(o, "y", 5000);
    Set(o, "LUNGE_RANGE_START", 100000);
    LureAt(5100, 5030);
    UserEvent(o, 0);
    EXPECT_EQ(Real(o, "state"), fs_onpath);
    // Hooked: the drag flag is cleared before the fight; in its special state it is parked far away.
    OnHook(o);
    Set(o, "isDragging", true);
    UserEvent(o, 3);
    EXPECT_FALSE(bool(Get(o, "isDragging")));
    Set(o, "state", fs_special);
    UserEvent(o, 8);
    EXPECT_NEAR(Real(o, "x"), -1e11, 1e5);
}

// Scared at first it keeps to its markers; with the lure near it hovers 250 pixels out towards the big cave rock and
// darts back when the player reels; hooked it pulls for the rock and a large fish lunging near frees it.
TEST_F(KingCaveTest, SmartyHoversOnTheRocksSideAndSlipsTheHookNearALungingLargeFish)
{
    CInstance* rock = Make(Obj("CaveRockBig"), 6000, 4000); // its centre, as the Smarty aims, at 6500, 4500
    CInstance* s = Fish("Smarty", 5000, 4500);
    EXPECT_EQ(Real(s, "scared_timer"), 100);
    EXPECT_EQ(Real(s, "nearest_rock"), Id(rock));
    EXPECT_EQ(Count("NullNode"), 2);
    LureAt(5300, 4500);
    Set(m_lure, "size", 2);
    UserEvent(s, 0);
    EXPECT_FALSE(bool(Get(s, "hovering"))) << "scared";
    Set(s, "scared_timer", 0);
    UserEvent(s, 0);
    EXPECT_TRUE(bool(Get(s, "hovering")));
    EXPECT_NEAR(Real(s, "root_x"), 5300 + 250, 1e-6);
    EXPECT_NEAR(Real(s, "root_y"), 4500, 1e-6);
    // Within 100 of the lure it darts back from the next step.
    At(s, 5250, 4500);
    UserEvent(s, 0);
    EXPECT_TRUE(bool(Get(s, "returning_to_root")));
    EXPECT_EQ(Real(s, "friction_coefficient"), 0.1);
    UserEvent(s, 0);
    EXPECT_EQ(Real(s, "friction_coefficient"), 0.75);
    EXPECT_EQ(Real(s, "target_x"), Real(s, "root_x"));
    // A bomb scares it.
    Make(Obj("Bomb"), 0, 0);
    Builtin("event_perform", s, {3, 0});
    EXPECT_EQ(Real(s, "scared_timer"), 29);
    Builtin("instance_destroy", m_keeper, {Obj("Bomb")});

    // Hooked: towards the rock's centre; a lunging large fish within 300 frees it.
    OnHook(s);
    At(s, 5000, 4500);
    Set(s, "stamina", 26);
    Set(s, "isDragging", false);
    UserEvent(s, 3);
    EXPECT_NEAR(Real(s, "target_angle"), 0, 1e-6);
    EXPECT_TRUE(bool(Get(s, "isDragging")));
    CInstance* big = Fish("Buffalofish", 5299, 4500);
    Set(big, "state", fs_lunging);
    UserEvent(s, 3);
    EXPECT_EQ(Real(s, "state"), fs_onpath);
    EXPECT_EQ(Real(m_lure, "fish"), -1);
    EXPECT_EQ(Real(m_lure, "size"), 2);

    // No big cave rock: it keeps to its markers and the rock steps are skipped.
    Builtin("instance_destroy", rock, {});
    Set(s, "state", fs_onpath);
    Set(s, "hovering", false);
    LureAt(5300, 4500);
    UserEvent(s, 0);
    UserEvent(s, 3);
}

// ---- The predators of small hooked fish ----

class PredatorTest : public KingCaveTest
{
  protected:
    // A small fish (hook size 1) on the hook at the lure's place.
    CInstance* SmallOnHook(double x, double y)
    {
        LureAt(x, y);
        CInstance* small = Fish("FishSmall", x, y);
        Builtin("path_end", small, {});
        Set(small, "size", 1);
        OnHook(small);
        return small;
    }
};

// The launch needs 500 < d < 2000 from the spear tip, a size-1 fish and a clear line; the spear needs d < 30.
TEST_F(PredatorTest, TheFlashLaunchesSpearsAndCarriesASmallHookedFish)
{
    CInstance* node = Make(Obj("NavNode"), 10000, 5000);
    CInstance* flash = Fish("Flash", 10000, 5000);
    EXPECT_EQ(Real(flash, "target_node"), Id(node));
    EXPECT_EQ(Real(flash, "hit_fish"), -1);
    CInstance* small = SmallOnHook(0, 5000);
    const struct
    {
        const char* what;
        double d, size;
        bool launches;
    } rows[] = {
        {"at 500", 500, 1, false},  {"at 501", 501, 1, true},   {"at 2000", 2000, 1, false},
        {"at 1999", 1999, 1, true}, {"size 2", 1000, 2, false}, {"size 3", 1000, 3, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        Set(flash, "state", fs_onpath);
        Set(flash, "spear_cooldown", 0);
        Set(flash, "image_angle", 0); // facing left: the tip 30 pixels to the left of the Flash
        At(flash, 10000, 5000);
        Builtin("event_perform", flash, {3, 0});
        LureAt(10000 - 30 - r.d, 5000);
        Set(m_lure, "hookedFishSize", r.size);
        UserEvent(flash, 0);
        EXPECT_EQ(Real(flash, "state"), r.launches ? fs_special : fs_onpath);
        if (r.launches)
        {
            EXPECT_EQ(Real(flash, "speed"), 25);
        }
    }
    // A cave rock on the line from the Flash's centre blocks it.
    Set(m_lure, "hookedFishSize", 1);
    LureAt(9000, 5000);
    CInstance* wall = Make(Obj("CaveRock"), 9500, 4900);
    Set(flash, "state", fs_onpath);
    UserEvent(flash, 0);
    EXPECT_EQ(Real(flash, "state"), fs_onpath);
    Builtin("instance_destroy", wall, {});

    // The spear: exactly 30 from the tip misses, 29 spears; the lure offers size 1 again.
    Set(flash, "state", fs_special);
    Set(flash, "direction", 180);
    LureAt(10000 - 30 - 30, 5000);
    UserEvent(flash, 8);
    EXPECT_EQ(Real(flash, "hit_fish"), -1);
    LureAt(10000 - 30 - 29, 5000);
    UserEvent(flash, 8);
    EXPECT_EQ(Real(flash, "hit_fish"), Id(small));
    EXPECT_EQ(Real(small, "state"), fs_nullstate);
    EXPECT_EQ(Real(m_lure, "fish"), -1);
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0);
    EXPECT_EQ(Real(m_lure, "size"), 1);
    EXPECT_EQ(Real(flash, "spear_cooldown"), 60);
    EXPECT_EQ(Real(flash, "state"), fs_special);
    // Carried on the tip wherever the Flash goes.
    At(flash, 12000, 6000);
    Builtin("event_perform", flash, {3, 0});
    EXPECT_NEAR(Real(small, "x"), 11970, 1e-6);
    EXPECT_NEAR(Real(small, "y"), 6000, 1e-6);
    // A second spear frees the first fish; with a big hook out the lure offers size 2.
    CInstance* second = SmallOnHook(11970, 6000);
    Make(Obj("BigHook"), 0, 0);
    UserEvent(flash, 8);
    EXPECT_EQ(Real(flash, "hit_fish"), Id(second));
    EXPECT_EQ(Real(small, "state"), fs_lunging);
    EXPECT_EQ(Real(m_lure, "size"), 2);
    // A speared fish that is gone is dropped.
    Builtin("instance_destroy", second, {});
    Builtin("event_perform", flash, {3, 0});
    EXPECT_EQ(Real(flash, "hit_fish"), -1);

    // The nearest Bombig inhaling breaks the attack off; a farther one does not.
    CInstance* far = Fish("Bombig", 20000, 6000);
    CInstance* nearBombig = Fish("Bombig", 12500, 6000);
    Set(far, "inhaling", true);
    Set(flash, "state", fs_special);
    UserEvent(flash, 8);
    EXPECT_EQ(Real(flash, "state"), fs_special);
    Set(nearBombig, "inhaling", true);
    UserEvent(flash, 8);
    EXPECT_EQ(Real(flash, "state"), fs_returning);
    UserEvent(flash, 2);
    EXPECT_EQ(Real(flash, "state"), fs_onpath);
    EXPECT_EQ(Real(flash, "target_node"), Id(node));
    EXPECT_EQ(Real(flash, "previous_node"), -1);
}

// A node whose only neighbour is the one it came from: the Flash goes back that way.
TEST_F(PredatorTest, AFlashAtADeadEndGoesBack)
{
    CInstance* a = Make(Obj("NavNode"), 10000, 5000);
    CInstance* b = Make(Obj("NavNode"), 11000, 5000);
    CInstance* brain = Make(Obj("NavBrain"), 0, 0);
    Builtin("event_perform", brain, {7, 4});
    CInstance* flash = Fish("Flash", 10990, 5000);
    Set(flash, "target_node", Id(b));
    Set(flash, "previous_node", Id(a));
    LureAt(60000, 3000);
    Builtin("event_perform", flash, {3, 0});
    UserEvent(flash, 0);
    EXPECT_EQ(Real(flash, "target_node"), Id(a));
    EXPECT_EQ(Real(flash, "previous_node"), Id(b));
}

// The inhale starts under 300 pixels (not at 300) with a size-1 fish, tears the fish off 46 steps later, pulls it
// in and swallows it; ten fish or one Boom_Puff fill the Bombig, and only then does it lunge.
TEST_F(PredatorTest, TheBombigInhalesSwallowsAndLungesOnlyOnceFull)
{
    CInstance* b = Fish("Bombig", 20000, 6000);
    EXPECT_EQ(Real(b, "MAX_STAMINA"), 50);
    EXPECT_EQ(Real(b, "inhale_cooldown"), 0);
    CInstance* small = SmallOnHook(20300, 6000);
    UserEvent(b, 0);
    EXPECT_FALSE(bool(Get(b, "inhaling"))) << "at 300 pixels";
    for (double size : {2.0, 3.0})
    {
        LureAt(20200, 6000);
        Set(m_lure, "hookedFishSize", size);
        UserEvent(b, 0);
        EXPECT_FALSE(bool(Get(b, "inhaling"))) << size;
    }
    Set(m_lure, "hookedFishSize", 1);
    At(b, 20001, 6000);
    Set(b, "start_x", 20001);
    UserEvent(b, 0);
    EXPECT_TRUE(bool(Get(b, "inhaling"))) << "at 299 pixels";
    EXPECT_EQ(Real(b, "inhale_target"), Id(small));
    EXPECT_EQ(Real(b, "image_index"), 0) << "the posture is taken before the inhale starts";
    // On the hook through the start step and 45 more; torn off in the 46th.
    int torn = 0;
    for (int step = 1; step <= 46 && !torn; ++step)
    {
        At(b, 20001, 6000);
        UserEvent(b, 0);
        EXPECT_EQ(Real(b, "image_index"), 1);
        if (Real(m_lure, "fish") == -1) torn = step;
    }
    EXPECT_EQ(torn, 46);
    EXPECT_EQ(Real(small, "state"), fs_nullstate);
    EXPECT_EQ(Real(m_lure, "size"), 1);
    // Pulled in a tenth of the way a step until under 10 pixels: swallowed.
    int pulls = 0;
    while (Real(small, "state") != fs_dead && pulls < 100)
    {
        At(b, 20001, 6000);
        UserEvent(b, 0);
        ++pulls;
    }
    EXPECT_EQ(Real(small, "state"), fs_dead);
    EXPECT_EQ(Real(small, "y"), 100000);
    EXPECT_EQ(Real(b, "fish_eaten"), 1);
    EXPECT_FALSE(bool(Get(b, "inhaling")));
    EXPECT_EQ(Real(b, "inhale_target"), -1);

    // Full after the tenth fish, at the next swimming step; then, not inhaling, it lunges at the lure.
    Set(b, "fish_eaten", 10);
    LureAt(60000, 3000);
    Set(m_lure, "fish", -1);
    Set(m_lure, "hookedFishSize", 0);
    UserEvent(b, 0);
    EXPECT_TRUE(bool(Get(b, "full")));
    // A lunging Bombig breaks off at a lure that holds a fish.
    CInstance* other = SmallOnHook(60000, 3000);
    Set(b, "state", fs_lunging);
    UserEvent(b, 1);
    EXPECT_EQ(Real(b, "state"), fs_returning);
    EXPECT_EQ(Real(b, "lungeCooldown"), 30);
    Builtin("instance_destroy", other, {});

    // One Boom_Puff fills a fresh Bombig, and leaves a hollow corpse floating up.
    CInstance* fresh = Fish("Bombig", 30000, 6000);
    Set(fresh, "inhale_cooldown", -1);
    LureAt(30100, 6000);
    CInstance* puff = Fish("Boom_Puff", 30100, 6000);
    Builtin("path_end", puff, {});
    Set(puff, "size", 1);
    OnHook(puff);
    const int32_t puffs = Count("Boom_Puff");
    for (int step = 0; step < 200 && Real(fresh, "fish_eaten") == 0; ++step)
    {
        At(fresh, 30000, 6000);
        UserEvent(fresh, 0);
    }
    EXPECT_EQ(Real(fresh, "fish_eaten"), 10);
    EXPECT_EQ(Real(puff, "life"), 0);
    EXPECT_EQ(Count("Boom_Puff"), puffs + 1);
    UserEvent(fresh, 0);
    EXPECT_TRUE(bool(Get(fresh, "full")));

    // A target that goes before it is swallowed ends the inhale.
    CInstance* third = Fish("Bombig", 40000, 6000);
    Set(third, "inhale_cooldown", -1);
    CInstance* gone = SmallOnHook(40100, 6000);
    UserEvent(third, 0);
    EXPECT_TRUE(bool(Get(third, "inhaling")));
    Set(third, "inhale_timer", 40);
    Builtin("instance_destroy", gone, {});
    UserEvent(third, 0);
    EXPECT_EQ(Real(third, "inhale_target"), -1);
    EXPECT_FALSE(bool(Get(third, "inhaling")));
}

} // namespace king_cave
