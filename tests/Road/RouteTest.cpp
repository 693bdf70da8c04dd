// The route followers on a small fixture room (Keeper, Rod, Lure in the water, Camera, the things they read): the
// pather's spring against the reference of make_route_pull.py, the Centy's chain, the turning rule of the large fish,
// the Cuddlecanth's release on the fake clock, and the conditions the species bite, flee or follow by.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Base/LoadSave.h"
#include "Object/Object_Main.h"
#include "fish/Fish.h"
#include "support/Files.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace compat_test;

namespace routes
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_special = game::fish::fs_special, fs_nullstate = game::fish::fs_nullstate;
// The fixture Keeper's DELTA_INSTANT: a time_scalar of t x 0.00006 gives the frame-time factor t.
constexpr double kScalarPerFactor = 0.00006;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

CInstance* Of(const pwl::Value& id)
{
    return Instance_Find(id.int32());
}

class RouteTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers(
            {"Fish",          "FishSmall",    "FishMedium", "FishLarge",   "Pather",      "Rare_Fruit",
             "Lil_Cheesefin", "Chrono",       "Remi",       "Feen",        "Newk",        "Spec",
             "Centy",         "Rodi",         "Lav",        "Rodilav",     "Cuddlecanth", "Buffalofish",
             "Twohead",       "Great_Carver", "CarverPath", "CarverPathA", "CarverPathB", "CarverPathC",
             "Maize",         "NavNode",      "NavBrain",   "Swoosher",    "Yellow_Carp", "Elder_Cheesefin",
             "Paladin",       "Primitive",    "Minute",     "Quob",        "Bramble",     "Tart",
             "Lumos",         "Tavfin",       "Noxius",     "Volteen",     "Mudback",     "Primal_Turgeon"});
        gamedata::PathDesc loop{.name = "pth", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{0, 0}, {400, 0}, {400, 200}, {0, 200}})
            loop.points.push_back({float(px), float(py), 100});
        for (int32_t p : {8,  73, 76, 77, 78, 79, 80, 81, 82,  83,  84,  86,  88,
                          89, 91, 94, 95, 96, 97, 98, 99, 100, 102, 103, 105, 106})
            m_world.Path(p, loop);
        // The fossil and the rock get a solid block, so that a point finds them.
        gamedata::SpriteDesc block{.name = "spr_test_block", .width = 40, .height = 40};
        block.bboxRight = 39;
        block.bboxBottom = 39;
        block.xOrigin = 20;
        block.yOrigin = 20;
        block.frames = {-1};
        block.masks = {gamedata::MakeMask(40, 40, [](int32_t, int32_t) { return true; })};
        m_block = m_world.Sprite(block);
        m_world.ObjectSprite(m_world.Find("FossilA"), m_block);
        m_world.ObjectSprite(m_world.Find("CaveRock"), m_block);
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        PlaceCamera();
        Set(m_lure, "touching_rock", false);
    }

    // The solid block the fossil and the rock wear.
    int32_t m_block = -1;

    CInstance* PatherOf(CInstance* f) { return Of(Get(f, "pather")); }
    CInstance* Hooked(const char* species, double x, double y)
    {
        CInstance* f = Fish(species, x, y);
        Set(f, "state", fs_hooked);
        Set(m_lure, "fish", Id(f));
        Set(m_lure, "hookedFishSize", Get(f, "size"));
        return f;
    }
    void Still(CInstance* f)
    {
        Set(f, "speed", 0);
        Set(f, "hspeed", 0);
        Set(f, "vspeed", 0);
    }
    void Frame(double factor) { Set(m_keeper, "time_scalar", factor * kScalarPerFactor); }
    // Every instance of the object, in the engine's order.
    std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> found;
        for (int32_t n = 0; n < Count(object); ++n)
            found.push_back(Of(Builtin("instance_find", m_keeper, {Obj(object), n})));
        return found;
    }
};

// ---- The shared follower ----

// One swimming step of a still fish with its pather at distance D along (0.6, 0.8): the speeds the reference works
// out (tests/Road/make_route_pull.py), for the gated and the ungated springs and at half the frame time.
TEST_F(RouteTest, TheSpringToThePatherIsTheReferenceStepScaledByTheFrameTime)
{
    const struct
    {
        const char* species;
        double distance, factor, hspeed, vspeed;
    } rows[] = {
        {"Rare_Fruit", 150, 0.5, 0.0, 0.0},
        {"Rare_Fruit", 200, 0.5, 0.0, 0.0},
        {"Rare_Fruit", 250, 0.5, 1.1136931803688124, 1.48492424049175},
        {"Rare_Fruit", 250, 0.25, 0.559666156720887, 0.7462215422945161},
        {"Remi", 10, 0.5, 0.2683281572999748, 0.35777087639996635},
        {"Remi", 10, 0.25, 0.1418612413504764, 0.18914832180063518},
        {"Feen", 5, 0.5, 0.1341640786499874, 0.17888543819998318},
        {"Primitive", 40, 0.5, 0.0, 0.0},
        {"Primitive", 60, 0.5, 1.6099689437998486, 2.1466252583997982},
        {"Primitive", 60, 0.25, 0.8511674481028583, 1.1348899308038112},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.species) + " " + std::to_string(r.distance) + " " + std::to_string(r.factor));
        Frame(r.factor);
        CInstance* f = Fish(r.species, 5000, 5000);
        Still(f);
        CInstance* p = PatherOf(f);
        ASSERT_NE(p, nullptr);
        Set(p, "x", 5000 + 0.6 * r.distance);
        Set(p, "y", 5000 + 0.8 * r.distance);
        UserEvent(f, 0);
        // The speeds are kept in single precision.
        EXPECT_NEAR(Real(f, "hspeed"), r.hspeed, 1e-6);
        EXPECT_NEAR(Real(f, "vspeed"), r.vspeed, 1e-6);
        EXPECT_EQ(Real(f, "target_x"), 5000 + 0.6 * r.distance);
        EXPECT_EQ(Real(f, "state"), fs_onpath);
        Builtin("instance_destroy", f);
    }
    // The pather glides as far per step at half the frame time: its speed is its own.
    for (double factor : {0.5, 0.25})
    {
        Frame(factor);
        CInstance* f = Fish("Remi", 5000, 5000);
        CInstance* p = PatherOf(f);
        Set(p, "path_position", 0.05);
        Frames(1);
        const double x0 = Real(p, "x"), y0 = Real(p, "y");
        Frames(1);
        EXPECT_NEAR(std::hypot(Real(p, "x") - x0, Real(p, "y") - y0), 8, 1e-6) << factor;
        Builtin("instance_destroy", f);
    }
}

// The Creates: the lunge tuning and value of the row, no path of its own, the pather on the row's path in room
// coordinates at the path's start or a random point, and the fight and deep-fish constants after the parent's.
TEST_F(RouteTest, EachFollowerMakesItsPatherOnItsPathAndKeepsItsConstants)
{
    const struct
    {
        const char* species;
        double size, start, stop, lungeSpeed;
        int32_t path;
        double pathSpeed;
        bool fromStart;
        double value, xp;
    } rows[] = {
        {"Rare_Fruit", 1, 100, 300, 5, 77, 8, false, 23000, 8000},
        {"Lil_Cheesefin", 1, 100, 300, 5, 84, 5, false, 12000, 8000},
        {"Chrono", 1, 50, 80, 15, 86, 5, true, 240000, 1500},
        {"Spec", 1, 70, 100, 7.5, 96, 8, false, 120000, 8000},
        {"Centy", 1, 50, 80, 15, 86, 5, true, 50000, 1500},
        {"Newk", 1, 100, 300, 5, 95, 8, false, 420000, 8000},
        {"Rodi", 1, 100, 300, 5, 88, 5, true, 50000, 8000},
        {"Lav", 1, 100, 300, 5, 76, 5, true, 50000, 8000},
        {"Yellow_Carp", 3, 100, 300, 5, 80, 10, true, 320000, 3000},
        {"Primitive", 3, 100, 300, 5, 83, 20, false, 220000, 3000},
        {"Bramble", 2, 300, 320, 20, 105, 25, false, 50000, 5000},
        {"Tavfin", 2, 500, 600, 25, 99, 5, false, 150000, 5000},
        {"Noxius", 1, 100, 300, 5, 98, 8, false, 400000, 8000},
        {"Volteen", 2, 100, 110, 10, 102, 5, false, 140000, 5000},
    };
    int randomStarts = 0, drawn = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.species);
        CInstance* f = Fish(r.species, 5000, 5000);
        EXPECT_EQ(Real(f, "size"), r.size);
        EXPECT_EQ(Real(f, "LUNGE_RANGE_START"), r.start);
        EXPECT_EQ(Real(f, "LUNGE_RANGE_STOP"), r.stop);
        EXPECT_EQ(Real(f, "LUNGE_SPEED"), r.lungeSpeed);
        EXPECT_FALSE(static_cast<bool>(Get(f, "hasPath")));
        EXPECT_EQ(Real(f, "BASE_VALUE"), r.value);
        EXPECT_EQ(Real(f, "XP_VALUE"), r.xp);
        EXPECT_EQ(Real(f, "RESPAWN_DELAY"), 604800);
        EXPECT_EQ(Real(f, "limp_frames"), 60);
        EXPECT_EQ(Real(f, "thrall_frames"), 60);
        EXPECT_EQ(Real(f, "thrall_force"), 6);
        EXPECT_EQ(Real(f, "MAX_STAMINA"), 50);
        EXPECT_TRUE(static_cast<bool>(Get(f, "stayOutAtNight")));
        EXPECT_TRUE(static_cast<bool>(Get(f, "deepfish")));
        CInstance* p = PatherOf(f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Real(p, "path_index"), r.path);
        EXPECT_EQ(Real(p, "path_speed"), r.pathSpeed);
        EXPECT_EQ(Real(p, "path_endaction"), 1);
        if (r.fromStart)
        {
            EXPECT_EQ(Real(p, "path_position"), 0);
        }
        else
        {
            ++randomStarts;
            drawn += Real(p, "path_position") != 0;
        }
    }
    EXPECT_GE(drawn, randomStarts - 1) << "the random starts are drawn";
    // The Minute makes no pather; the Spec and the Noxius are drawn translucent, the Noxius in its own look.
    CInstance* minute = Fish("Minute", 5000, 5000);
    EXPECT_EQ(Count("Pather"), int32_t(std::size(rows)));
    EXPECT_EQ(Real(minute, "LUNGE_SPEED"), 15);
    EXPECT_TRUE(static_cast<bool>(Get(All("Spec")[0], "translucent")));
    EXPECT_TRUE(static_cast<bool>(Get(All("Noxius")[0], "translucent")));
    EXPECT_EQ(Real(All("Noxius")[0], "sprite_index"), 329);
    // A pather goes with its fish.
    const int32_t pathers = Count("Pather");
    Builtin("instance_destroy", All("Rare_Fruit")[0]);
    EXPECT_EQ(Count("Pather"), pathers - 1);
}

// The Lil_Cheesefin keeps close to the nearest Elder_Cheesefin within 500 of its pather, the Chrono and the Minute
// trail the cave clock's hands and keep their last target without them, and the Chrono wears its Halloween look
// when it is made at Halloween.
TEST_F(RouteTest, CheesefinAndClockFishChooseTheirTargets)
{
    CInstance* lil = Fish("Lil_Cheesefin", 5000, 5000);
    CInstance* elder = Fish("Elder_Cheesefin", 5100, 5000);
    CInstance* p = PatherOf(lil);
    for (const auto& [gap, toElder] : {std::pair{300.0, true}, {100.0, true}, {600.0, false}})
    {
        SCOPED_TRACE(gap);
        Set(lil, "big_cheese", -4);
        Set(p, "x", 5000 - gap);
        Set(p, "y", 5000);
        UserEvent(lil, 0);
        EXPECT_EQ(Real(lil, "target_x"), toElder ? 5100 : 5000 - gap);
        EXPECT_EQ(Real(lil, "big_cheese"), toElder ? Id(elder) : -4);
    }
    // An elder off its path draws it no more.
    Set(elder, "state", fs_returning);
    Set(p, "x", 4700);
    UserEvent(lil, 0);
    EXPECT_EQ(Real(lil, "target_x"), 4700);

    CInstance* chrono = Fish("Chrono", 6000, 6000);
    CInstance* minute = Fish("Minute", 6000, 6000);
    EXPECT_NE(Real(chrono, "sprite_index"), 342) << "made on a spring day";
    for (CInstance* f : {chrono, minute})
    {
        Set(f, "target_x", 123);
        UserEvent(f, 0);
        EXPECT_EQ(Real(f, "target_x"), 123) << "no hand: the target stands";
    }
    CInstance* hour = Make(Obj("CaveClockHour"), 7000, 6500);
    CInstance* tip = Make(Obj("CaveClockMinute"), 6200, 7100);
    UserEvent(chrono, 0);
    UserEvent(minute, 0);
    EXPECT_EQ(Real(chrono, "target_x"), 7000);
    EXPECT_EQ(Real(chrono, "target_y"), 6500);
    EXPECT_EQ(Real(minute, "target_x"), 6200);
    EXPECT_EQ(Real(minute, "target_y"), 7100);
    Builtin("instance_destroy", hour);
    Builtin("instance_destroy", tip);
    UserEvent(chrono, 0);
    EXPECT_EQ(Real(chrono, "target_x"), 7000) << "the hand gone, the last target stands";
    SetCalendar(1793448000); // 2026-10-31: Halloween
    EXPECT_EQ(Real(Fish("Chrono", 6000, 6000), "sprite_index"), 342);
    SetCalendar(Calendar());
}

// Three Centy made in turn form one chain in the engine's order; a hooked leader breaks it and the chain turns about
// behind it; a Chrono made later links them afresh and leaves the pathers as they are.
TEST_F(RouteTest, CentySwimInOneChainThatBreaksAndTurns)
{
    for (int n = 0; n < 3; ++n)
        Fish("Centy", 5000 + 100 * n, 5000);
    const std::vector<CInstance*> c = All("Centy");
    ASSERT_EQ(c.size(), 3u);
    // The engine visits an object's instances newest first: the last made leads.
    CInstance *a = c[2], *b = c[1], *z = c[0];
    EXPECT_EQ(Real(a, "leader"), -1);
    EXPECT_EQ(Real(a, "follower"), Id(b));
    EXPECT_EQ(Real(b, "leader"), Id(a));
    EXPECT_EQ(Real(b, "follower"), Id(z));
    EXPECT_EQ(Real(z, "leader"), Id(b));
    EXPECT_EQ(Real(z, "follower"), -1);
    // Followers trail the fish ahead; the leader its pather.
    UserEvent(b, 0);
    EXPECT_EQ(Real(b, "target_x"), Real(a, "x"));
    // The leader is hooked: the next follower breaks off and reverses its pather.
    Set(a, "state", fs_hooked);
    const double speedB = Real(PatherOf(b), "path_speed"), speedZ = Real(PatherOf(z), "path_speed");
    UserEvent(b, 0);
    EXPECT_EQ(Real(a, "follower"), -1);
    EXPECT_EQ(Real(b, "leader"), Id(z));
    EXPECT_EQ(Real(PatherOf(b), "path_speed"), -speedB);
    // The last one finds its leader following it and turns: it leads, the other follows it.
    UserEvent(z, 0);
    EXPECT_EQ(Real(z, "leader"), -1);
    EXPECT_EQ(Real(z, "follower"), Id(b));
    EXPECT_EQ(Real(b, "follower"), -1);
    EXPECT_EQ(Real(PatherOf(z), "path_speed"), -speedZ);
    // Within 20 pixels of its target a Centy brakes.
    Set(z, "speed", 4);
    Set(z, "x", Real(PatherOf(z), "x") + 10);
    Set(z, "y", Real(PatherOf(z), "y"));
    UserEvent(z, 0);
    EXPECT_EQ(Real(z, "speed"), 2);
    // A Chrono relinks them in order; the reversed pathers stay reversed.
    Fish("Chrono", 6000, 6000);
    EXPECT_EQ(Real(a, "leader"), -1);
    EXPECT_EQ(Real(b, "leader"), Id(a));
    EXPECT_EQ(Real(z, "leader"), Id(b));
    EXPECT_EQ(Real(PatherOf(b), "path_speed"), -speedB);
    // A leader that is gone breaks the chain too.
    Set(a, "state", fs_onpath);
    Builtin("instance_destroy", a);
    UserEvent(b, 0);
    EXPECT_EQ(Real(b, "leader"), Id(z));
    EXPECT_EQ(Real(PatherOf(b), "path_speed"), speedB);
}

// Lav's pather hops on after 120 counted steps more than 500 pixels from Rodi's, and the count ends within 500.
// The Spec and the Yellow_Carp shove off a schoolmate they overlap, 50 / distance straight away from it, after their
// step to the pather; a plain follower (the Remi) takes no shove.
TEST_F(RouteTest, TheSpecAndTheYellowCarpShoveOffASchoolmateTheyOverlap)
{
    const struct
    {
        const char* species;
        double shove;
    } rows[] = {{"Spec", 5}, {"Yellow_Carp", 5}, {"Remi", 0}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.species);
        const auto step = [&](bool mate)
        {
            CInstance* f = Fish(r.species, 5000, 5000);
            CInstance* other = mate ? Fish(r.species, 5010, 5000) : nullptr;
            // The fixture's fish have no picture: both wear the solid block, so that they meet.
            for (CInstance* it : {f, other})
                if (it) Set(it, "sprite_index", m_block);
            Still(f);
            CInstance* p = PatherOf(f);
            Set(p, "x", 5000);
            Set(p, "y", 5400);
            UserEvent(f, 0);
            const std::pair<double, double> speeds{Real(f, "hspeed"), Real(f, "vspeed")};
            Builtin("instance_destroy", f);
            if (other) Builtin("instance_destroy", other);
            return speeds;
        };
        const auto alone = step(false), shoved = step(true);
        // The speeds are kept in single precision.
        EXPECT_NEAR(shoved.first - alone.first, -r.shove, 1e-5);
        EXPECT_NEAR(shoved.second - alone.second, 0, 1e-5);
    }
}

TEST_F(RouteTest, LavsPatherHopsToStayNearRodis)
{
    CInstance* rodi = Fish("Rodi", 5000, 5000);
    CInstance* lav = Fish("Lav", 5000, 5000);
    CInstance *mine = PatherOf(lav), *theirs = PatherOf(rodi);
    Set(theirs, "x", 5000);
    Set(theirs, "y", 5000);
    Set(mine, "x", 5600);
    Set(mine, "y", 5000);
    const double at = Real(mine, "path_position");
    for (int step = 1; step <= 120; ++step)
        UserEvent(lav, 0);
    EXPECT_EQ(Real(lav, "loneliness"), 120);
    EXPECT_EQ(Real(mine, "path_position"), at) << "no hop in the first 120 counted steps";
    UserEvent(lav, 0);
    EXPECT_EQ(Real(lav, "loneliness"), 121);
    EXPECT_NE(Real(mine, "path_position"), at);
    EXPECT_LE(Real(mine, "path_position"), 1);
    Set(mine, "x", 5500);
    UserEvent(lav, 0);
    EXPECT_EQ(Real(lav, "loneliness"), 0) << "exactly 500 resets the count";
}

// ---- The large fish of the ninth run ----

// The shared turning rule: exactly 10 degrees off holds gently, 10.5 turns hard; no drag carried into the fight.
TEST_F(RouteTest, TheLargeFishShareTheTurningRuleOnTheLine)
{
    for (const char* species : {"Cuddlecanth", "Buffalofish", "Twohead", "Rodilav", "Great_Carver"})
        for (const auto& [angle, off] : {std::pair{190.0, false}, {190.5, true}, {170.0, false}, {169.5, true}})
        {
            SCOPED_TRACE(std::string(species) + " " + std::to_string(angle));
            CInstance* f = Hooked(species, 3000, 2000);
            Set(f, "limp_frames", -1);
            Set(f, "isDragging", true);
            Set(f, "image_angle", angle);
            Set(f, "target_angle", 0);
            UserEvent(f, 3);
            EXPECT_EQ(Real(f, "thrall_ang_force"), off ? 0.05 : 0.005);
            EXPECT_EQ(Real(f, "thrall_friction"), off ? 0.8 : 0.1);
            EXPECT_FALSE(static_cast<bool>(Get(f, "isDragging")));
            Builtin("instance_destroy", f);
        }
}

// The Cuddlecanth on the fake UTC clock: on its path up to 07:59:59 on 19 January 2015, parked far off from 08:00
// without a recorded catch; a clock set back to 2014 or a catch brings it back to its start on a fresh path.
TEST_F(RouteTest, TheCuddlecanthIsParkedFromItsReleaseUnlessOneWasCaught)
{
    Builtin("date_set_timezone", m_keeper, {1});
    CInstance* f = Fish("Cuddlecanth", 5000, 5000);
    EXPECT_EQ(Builtin("alarm_get", f, {8}).real(), 30);
    auto check = [&] { Builtin("event_perform", f, {2, 8}); };
    SetCalendar(1421654399); // 07:59:59
    check();
    EXPECT_EQ(Real(f, "state"), fs_onpath);
    SetCalendar(1421654400); // 08:00:00
    Set(f, "state", fs_hooked);
    check();
    EXPECT_EQ(Real(f, "state"), fs_hooked) << "off its path it is parked at a later check";
    Set(f, "state", fs_onpath);
    check();
    EXPECT_EQ(Real(f, "state"), fs_nullstate);
    EXPECT_EQ(Real(f, "x"), -10000);
    EXPECT_EQ(Real(f, "y"), 1000000);
    EXPECT_EQ(Real(f, "path_endaction"), 0);
    SetCalendar(1401624000); // June 2014
    check();
    EXPECT_EQ(Real(f, "state"), fs_onpath);
    EXPECT_EQ(Real(f, "x"), Real(f, "start_x"));
    EXPECT_EQ(Real(f, "path_index"), 73);
    // A recorded catch keeps it in the sea after the release.
    SetCalendar(1421654400);
    CInstance* catalog = Make(Obj("CatalogData"), 0, 0);
    pwl::Value large = Builtin("array_create", m_keeper, {41, 0});
    Builtin("array_set", m_keeper, {large, 40, 1});
    Set(catalog, "count", Array({Array({0}), Array({0}), large}));
    check();
    EXPECT_EQ(Real(f, "state"), fs_onpath);
    EXPECT_TRUE(static_cast<bool>(Get(f, "achievement_given")));
    EXPECT_EQ(Builtin("alarm_get", f, {8}).real(), 120);
    SetCalendar(Calendar());
}

// The Rodilav: a partner hooked 999 pixels away sends it at the line, 1000 does not; at the lure it strains the line
// by 25 a step within 39 pixels, not at 40; a lost partner makes it angry; made alone it watches none.
TEST_F(RouteTest, TheRodilavGuardsRodiAndLav)
{
    CInstance* alone = Fish("Rodilav", 9000, 9000);
    EXPECT_EQ(Real(alone, "obj_rodi"), -1);
    EXPECT_EQ(Real(alone, "obj_lav"), -1);
    UserEvent(alone, 0);
    EXPECT_EQ(Real(alone, "state"), fs_onpath);

    CInstance* rodi = Fish("Rodi", 5000, 5000);
    CInstance* lav = Fish("Lav", 20000, 5000);
    for (const auto& [gap, attacks] : {std::pair{999.0, true}, {1000.0, false}})
    {
        SCOPED_TRACE(gap);
        CInstance* r = Fish("Rodilav", 5000 + gap, 5000);
        EXPECT_EQ(Real(r, "obj_rodi"), Id(rodi));
        EXPECT_EQ(Real(r, "obj_lav"), Id(lav));
        Set(rodi, "state", fs_hooked);
        UserEvent(r, 0);
        EXPECT_EQ(Real(r, "state"), attacks ? fs_special : fs_onpath);
        Builtin("instance_destroy", r);
    }
    Set(m_lure, "fish", Id(rodi));
    for (const auto& [gap, strains] : {std::pair{39.0, true}, {40.0, false}})
    {
        CInstance* r = Fish("Rodilav", Real(m_lure, "x") + gap, Real(m_lure, "y"));
        Set(r, "state", fs_special);
        Set(m_lure, "tether_tension", 1);
        UserEvent(r, 8);
        EXPECT_EQ(Real(m_lure, "tether_tension"), strains ? 26 : 1) << gap;
        EXPECT_EQ(Real(r, "state"), fs_special);
        Builtin("instance_destroy", r);
    }
    // Another fish on the hook sends it back.
    CInstance* r = Fish("Rodilav", 5000, 5000);
    Set(r, "state", fs_special);
    Set(m_lure, "fish", Id(Fish("Remi", 1000, 2000)));
    UserEvent(r, 8);
    EXPECT_EQ(Real(r, "state"), fs_returning);
    // A partner floating dead, however far, makes it angry.
    Set(r, "state", fs_onpath);
    Set(rodi, "state", game::fish::fs_onpath);
    Set(lav, "state", game::fish::fs_deadfloat);
    UserEvent(r, 0);
    EXPECT_TRUE(static_cast<bool>(Get(r, "angry")));
}

// The Great_Carver follows the route holder nearest to where it was made, for good; with none it steers home.
TEST_F(RouteTest, TheGreatCarverKeepsTheNearestHolder)
{
    CInstance* far = Make(Obj("CarverPathA"), 0, 0);
    CInstance* near = Make(Obj("CarverPathB"), 0, 0);
    EXPECT_EQ(Real(far, "path_index"), 106);
    EXPECT_EQ(Real(near, "path_index"), 91);
    Set(far, "x", 9000);
    Set(near, "x", 5200);
    Set(far, "y", 5000);
    Set(near, "y", 5000);
    CInstance* g = Fish("Great_Carver", 5000, 5000);
    EXPECT_EQ(Real(g, "target"), Id(near));
    Set(far, "x", 5001);
    UserEvent(g, 0);
    EXPECT_EQ(Real(g, "target_x"), 5200);
    Builtin("instance_destroy", near);
    UserEvent(g, 0);
    EXPECT_EQ(Real(g, "target_x"), Real(g, "start_x"));
    // A bare holder has no path to run.
    CInstance* bare = Make(Obj("CarverPath"), 100, 100);
    EXPECT_LT(Real(bare, "path_index"), 0);
}

// The Maize at a node goes on to a neighbour it did not come from, turns back rather than go to the node nearest
// the lure, goes back at a dead end, and takes up the walk from the nearest node after a return.
TEST_F(RouteTest, TheMaizeWalksTheGraphNeverStraightBack)
{
    CInstance* a = Make(Obj("NavNode"), 3000, 5000);
    CInstance* b = Make(Obj("NavNode"), 4000, 5000);
    CInstance* c = Make(Obj("NavNode"), 5000, 5000);
    CInstance* brain = Make(Obj("NavBrain"), 0, 0);
    Builtin("event_perform", brain, {7, 4});
    Set(m_lure, "x", 3000);
    Set(m_lure, "y", 9000);
    CInstance* m = Fish("Maize", 4000, 5000);
    EXPECT_EQ(Real(m, "target_node"), Id(b));
    EXPECT_EQ(Real(m, "previous_node"), -1);
    for (int n = 0; n < 20; ++n)
    {
        Set(m, "x", 4000);
        Set(m, "target_node", Id(b));
        Set(m, "previous_node", Id(a));
        UserEvent(m, 0);
        ASSERT_EQ(Real(m, "target_node"), Id(c)) << n;
        EXPECT_EQ(Real(m, "previous_node"), Id(b));
        EXPECT_GE(Real(m, "speed"), 1);
        EXPECT_LE(Real(m, "speed"), 10);
    }
    // The node nearest the lure is the way on: it turns back.
    Set(m_lure, "x", 5000);
    Set(m, "target_node", Id(b));
    Set(m, "previous_node", Id(a));
    UserEvent(m, 0);
    EXPECT_EQ(Real(m, "target_node"), Id(a));
    // Back from a lunge: the nearest node is both target and previous.
    Set(m, "x", 3100);
    Set(m, "state", fs_returning);
    UserEvent(m, 2);
    EXPECT_EQ(Real(m, "state"), fs_onpath);
    EXPECT_EQ(Real(m, "target_node"), Id(a));
    EXPECT_EQ(Real(m, "previous_node"), Id(a));
}

// ---- The tenth run's conditions ----

// The Quob makes its lunge decision only with a Rare_Fruit on the hook, and a fossil 200 pixels ahead slows its
// pather to a crawl.
TEST_F(RouteTest, TheQuobBitesOnlyForARareFruitAndLingersOverFossils)
{
    for (const char* hooked : {"", "Remi", "Rare_Fruit"})
    {
        SCOPED_TRACE(hooked);
        CInstance* q = Fish("Quob", Real(m_lure, "x") + 30, Real(m_lure, "y"));
        Set(q, "lungeCooldown", 0);
        Set(m_lure, "fish", *hooked ? pwl::Value(Id(Fish(hooked, 8000, 8000))) : pwl::Value(-1));
        UserEvent(q, 0);
        EXPECT_EQ(Real(q, "state"), std::string(hooked) == "Rare_Fruit" ? fs_lunging : fs_onpath);
        Builtin("instance_destroy", q);
    }
    Set(m_lure, "fish", -1);
    CInstance* q = Fish("Quob", 1000, 500);
    Make(Obj("FossilA"), 1200, 500);
    for (const auto& [direction, slowed] : {std::pair{0.0, true}, {270.0, false}, {180.0, false}})
    {
        Set(PatherOf(q), "x", 1000);
        Set(PatherOf(q), "y", 500);
        Set(q, "speed", 1);
        Set(q, "direction", direction);
        UserEvent(q, 0);
        EXPECT_EQ(Real(q, "eye_x"), 1000 + 200 * std::round(std::cos(direction * M_PI / 180))) << direction;
        EXPECT_NEAR(Real(PatherOf(q), "path_speed"), slowed ? 0.01 : 5, 1e-6) << direction;
    }
}

// The Tavfin decides to lunge only while the Fennec nearest to it lies within 100 pixels of the lure.
TEST_F(RouteTest, TheTavfinBitesOnlyNearAFennec)
{
    const double lx = Real(m_lure, "x"), ly = Real(m_lure, "y");
    CInstance* t = Fish("Tavfin", lx + 200, ly);
    UserEvent(t, 0);
    EXPECT_EQ(Real(t, "dist"), 1000000000000.0);
    EXPECT_EQ(Real(t, "state"), fs_onpath);
    for (const auto& [gap, lunges] : {std::pair{100.0, false}, {99.0, true}})
    {
        CInstance* hat = Make(Obj("Fennec"), lx, ly - gap);
        Set(t, "lungeCooldown", 0);
        Set(t, "state", fs_onpath);
        UserEvent(t, 0);
        EXPECT_EQ(Real(t, "dist"), gap);
        EXPECT_EQ(Real(t, "state"), lunges ? fs_lunging : fs_onpath) << gap;
        Builtin("instance_destroy", hat);
    }
}

// The flick: a Bramble within 500 pixels across is drawn to the lure until the line is reset, the bait is gone or a
// fish is hooked; a Tart decides to lunge only in a flick step, goes for the line of a hooked Tavfin and snaps it
// within 30 pixels.
TEST_F(RouteTest, TheFlickDrawsABrambleAndATartSnapsAHookedTavfinsLine)
{
    const double lx = Real(m_lure, "x"), ly = Real(m_lure, "y");
    for (const auto& [gap, drawn] : {std::pair{499.0, true}, {500.0, false}, {-499.0, true}})
    {
        CInstance* b = Fish("Bramble", lx + gap, ly + 3000);
        Set(m_lure, "justFlicked", true);
        UserEvent(b, 0);
        EXPECT_EQ(static_cast<bool>(Get(b, "approach")), drawn) << gap;
        EXPECT_EQ(Real(b, "target_x"), drawn ? lx : Real(PatherOf(b), "x"));
        Set(m_lure, "justFlicked", false);
        UserEvent(b, 0);
        EXPECT_EQ(static_cast<bool>(Get(b, "approach")), drawn) << "kept between flicks";
        Set(m_lure, "size", 0);
        UserEvent(b, 0);
        EXPECT_FALSE(static_cast<bool>(Get(b, "approach"))) << "no bait";
        Set(m_lure, "size", 2);
        Builtin("instance_destroy", b);
    }
    CInstance* tart = Fish("Tart", lx + 40, ly);
    Set(tart, "lungeCooldown", 0);
    Set(m_lure, "justFlicked", false);
    UserEvent(tart, 0);
    EXPECT_EQ(Real(tart, "state"), fs_onpath) << "a resting lure in reach draws no lunge";
    Set(m_lure, "justFlicked", true);
    UserEvent(tart, 0);
    EXPECT_EQ(Real(tart, "state"), fs_lunging);
    // A Tavfin on the line: the Tart goes for it, overriding a lunge of the same step.
    Set(tart, "state", fs_onpath);
    Set(tart, "lungeCooldown", 0);
    CInstance* tavfin = Hooked("Tavfin", lx, ly + 10);
    UserEvent(tart, 0);
    EXPECT_EQ(Real(tart, "state"), fs_special);
    Set(tart, "x", lx + 30);
    UserEvent(tart, 8);
    EXPECT_EQ(Real(m_lure, "size"), 2) << "30 pixels off: still rushing";
    Set(tart, "x", lx + 29);
    UserEvent(tart, 8);
    EXPECT_EQ(Real(m_lure, "size"), -2) << "the line snapped";
    EXPECT_EQ(Real(tavfin, "state"), fs_returning);
    UserEvent(tart, 8);
    EXPECT_EQ(Real(tart, "state"), fs_onpath);
}

// The Noxius by the silo: beyond 2000 pixels its pather, at 2000 the point 2000 below the lure, under 1500 the point
// 1000 right of and 800 below it (500 more to the right in a cave rock); it never lunges and never stays returning.
TEST_F(RouteTest, TheNoxiusShadowsTheLureNearTheSilo)
{
    Set(m_lure, "x", 3000);
    Set(m_lure, "y", 1200);
    CInstance* silo = Make(Obj("MissileSilo"), 10000, 10000);
    CInstance* n = Fish("Noxius", 10000, 10000);
    CInstance* p = PatherOf(n);
    const struct
    {
        double gap, tx, ty;
    } rows[] = {{2001, -1, -1}, {2000, 3000, 3200}, {1500, 3000, 3200}, {1499, 4000, 2000}, {1000, 4000, 2000}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.gap);
        Set(n, "x", 10000 - r.gap);
        Set(n, "y", 10000);
        UserEvent(n, 0);
        EXPECT_EQ(Real(n, "target_x"), r.tx < 0 ? Real(p, "x") : r.tx);
        EXPECT_EQ(Real(n, "target_y"), r.ty < 0 ? Real(p, "y") : r.ty);
        EXPECT_EQ(Real(n, "state"), fs_onpath);
    }
    Make(Obj("CaveRock"), 4000, 2000);
    UserEvent(n, 0);
    EXPECT_EQ(Real(n, "target_x"), 4500);
    // Close by the lure it coasts and never lunges.
    Set(n, "x", 3000);
    Set(n, "y", 1250);
    Set(n, "lungeCooldown", 0);
    Builtin("instance_destroy", silo);
    UserEvent(n, 0);
    EXPECT_EQ(Real(n, "state"), fs_onpath);
    Set(n, "state", fs_returning);
    UserEvent(n, 2);
    EXPECT_EQ(Real(n, "state"), fs_onpath);
}

// The Volteen: lit on its patrol with no lunge check; the lure within 100 pixels scares it for good, dark, home to
// where it started; only within 10 pixels of it does it brake and check a lunge; lit on the line.
TEST_F(RouteTest, TheVolteenIsScaredOnceAndLungesOnlyAtHome)
{
    const double lx = Real(m_lure, "x"), ly = Real(m_lure, "y");
    CInstance* v = Fish("Volteen", lx + 100, ly);
    CInstance* light = Of(Get(v, "light"));
    ASSERT_NE(light, nullptr);
    Set(v, "lungeCooldown", 0);
    UserEvent(v, 0);
    EXPECT_FALSE(static_cast<bool>(Get(v, "scared"))) << "exactly 100 pixels";
    EXPECT_EQ(Real(light, "add_blend"), 4210752);
    EXPECT_EQ(Real(v, "state"), fs_onpath);
    Set(v, "x", lx + 99.9);
    Set(v, "start_x", lx + 99.9);
    UserEvent(v, 0);
    EXPECT_TRUE(static_cast<bool>(Get(v, "scared")));
    EXPECT_EQ(Real(v, "scared_x"), lx + 99.9);
    EXPECT_EQ(Real(v, "state"), fs_lunging) << "scared at home: it brakes and checks at once";
    Set(v, "state", fs_onpath);
    Set(v, "start_x", 500);
    Set(v, "x", lx + 99.9 + 10);
    Set(v, "speed", 4);
    UserEvent(v, 0);
    EXPECT_EQ(Real(v, "scared_x"), lx + 99.9) << "the hiding place stands";
    EXPECT_EQ(Real(light, "add_blend"), 0);
    EXPECT_EQ(Real(light, "sub_blend"), 0);
    EXPECT_EQ(Real(v, "state"), fs_onpath) << "10 pixels from home: no check";
    Set(v, "state", fs_hooked);
    Set(m_lure, "fish", Id(v));
    UserEvent(v, 3);
    EXPECT_EQ(Real(light, "add_blend"), 4210752);
}

// The Mudback and the Primal_Turgeon: back to the start within 30 pixels the path starts anew; no drag carried
// over; the Primal_Turgeon's cool-down is held while nothing is hooked.
TEST_F(RouteTest, TheThrustSwimmersReturnToTheirStartAndThePrimalTurgeonWaitsForACatch)
{
    for (const char* species : {"Mudback", "Primal_Turgeon"})
    {
        SCOPED_TRACE(species);
        CInstance* f = Fish(species, 5000, 5000);
        EXPECT_TRUE(static_cast<bool>(Get(f, "hasPath")));
        EXPECT_EQ(Real(f, "path_index"), 8);
        Set(f, "state", fs_returning);
        Set(f, "x", Real(f, "start_x") + 30);
        Set(f, "y", Real(f, "start_y"));
        UserEvent(f, 2);
        EXPECT_EQ(Real(f, "state"), fs_returning);
        Set(f, "x", Real(f, "start_x") + 29.9);
        UserEvent(f, 2);
        EXPECT_EQ(Real(f, "state"), fs_onpath);
        EXPECT_EQ(Real(f, "image_angle"), 180);
        EXPECT_EQ(Real(f, "path_position"), 0);
        Set(f, "isDragging", true);
        Set(f, "limp_frames", -1);
        Set(f, "state", fs_hooked);
        UserEvent(f, 3);
        EXPECT_FALSE(static_cast<bool>(Get(f, "isDragging")));
        Builtin("instance_destroy", f);
    }
    CInstance* t = Fish("Primal_Turgeon", 5000, 5000);
    Set(t, "lungeCooldown", 0);
    Builtin("event_perform", t, {3, 0});
    EXPECT_EQ(Real(t, "lungeCooldown"), 1);
    Set(m_lure, "hookedFishSize", 1);
    Set(t, "lungeCooldown", 0);
    Builtin("event_perform", t, {3, 0});
    EXPECT_EQ(Real(t, "lungeCooldown"), 0);
}

// ---- In the game's own world ----

class RouteWorldTest : public fish_room::WorldRoom
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_log = std::filesystem::path(m_folder) / "store-calls.log";
        setenv("PW_STORE_CALL_LOG", m_log.c_str(), 1);
        // The store's extension lies beside the game data file.
        LoadSave_SetProgramDirectory(std::filesystem::path(PW_DATA_WIN).parent_path().string());
        ASSERT_TRUE(EnterWorld(road_game::ReadBytes(PW_DATA_WIN), {"Message"}));
    }
    void TearDown() override
    {
        unsetenv("PW_STORE_CALL_LOG");
        Run::TearDown();
    }
    size_t Calls(const std::string& what) const
    {
        const std::string text = test_files::ReadText(m_log);
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    std::filesystem::path m_log;
};

// The world places every route follower with its pather, the route holders (children only) with the Great_Carver
// on the nearest, a navigation graph in which every node has two neighbours or more, the cave clock, the fossils and
// the silo; the Cuddlecanth's achievement reaches the store once for a recorded catch.
TEST_F(RouteWorldTest, TheWorldPlacesTheFollowersTheirRoutesAndTheCuddlecanthsAchievementReachesTheStore)
{
    // The thinning has set the far fish aside: every one is counted.
    Builtin("instance_activate_all", nullptr);
    Frames(1);
    Builtin("instance_activate_all", nullptr);
    for (const char* species : {"Rare_Fruit", "Lil_Cheesefin", "Chrono",          "Remi",         "Feen",
                                "Newk",       "Spec",          "Centy",           "Rodi",         "Lav",
                                "Rodilav",    "Cuddlecanth",   "Twohead",         "Great_Carver", "Maize",
                                "Swoosher",   "Yellow_Carp",   "Elder_Cheesefin", "Paladin",      "Primitive",
                                "Minute",     "Quob",          "Bramble",         "Tart",         "Lumos",
                                "Tavfin",     "Noxius",        "Volteen",         "Mudback",      "Primal_Turgeon",
                                "CaveClock",  "CaveClockHour", "CaveClockMinute", "FossilA",      "MissileSilo"})
        EXPECT_GE(Count(species), 1) << species;
    EXPECT_EQ(Count("Centy"), 3);
    // One pather of its own for each follower but the Minute (other fish of the world lay pathers too).
    int32_t followers = 0, owned = 0;
    for (const char* species : {"Rare_Fruit",
                                "Lil_Cheesefin",
                                "Chrono",
                                "Remi",
                                "Feen",
                                "Newk",
                                "Spec",
                                "Centy",
                                "Rodi",
                                "Lav",
                                "Swoosher",
                                "Yellow_Carp",
                                "Elder_Cheesefin",
                                "Paladin",
                                "Primitive",
                                "Quob",
                                "Bramble",
                                "Tart",
                                "Lumos",
                                "Tavfin",
                                "Noxius",
                                "Volteen",
                                "Mudback",
                                "Primal_Turgeon",
                                "Cuddlecanth",
                                "Twohead",
                                "Rodilav",
                                "Great_Carver",
                                "Maize"})
        for (int32_t n = 0; CInstance* f = First(species, n); ++n)
        {
            if (Real(f, "object_index") != Object_Find(species)) continue;
            ++followers;
            const pwl::Value p = Get(f, "pather");
            if (!p.undefined() && Builtin("instance_exists", nullptr, {p}).real() > 0 &&
                Real(Instance_Find(p.int32()), "object_index") == Object_Find("Pather"))
                ++owned;
        }
    EXPECT_EQ(owned, 25) << "of " << followers << " followers";
    // Route holders: children only, each on its path; the Great_Carver on the nearest.
    EXPECT_EQ(Count("CarverPath"), 3);
    for (int32_t n = 0; n < 3; ++n)
    {
        CInstance* holder = First("CarverPath", n);
        ASSERT_NE(holder, nullptr);
        EXPECT_NE(Real(holder, "object_index"), Object_Find("CarverPath"));
        EXPECT_GE(Real(holder, "path_index"), 0);
    }
    CInstance* carver = First("Great_Carver");
    ASSERT_NE(carver, nullptr);
    EXPECT_EQ(Real(carver, "target"), Real(First("CarverPathC"), "id"));
    // Every node has two neighbours or more.
    ASSERT_GE(Count("NavNode"), 3);
    for (int32_t n = 0; n < Count("NavNode"); ++n)
    {
        CInstance* node = First("NavNode", n);
        ASSERT_NE(node, nullptr);
        EXPECT_GE(Builtin("ds_list_size", node, {Get(node, "edges")}).real(), 2) << n;
    }
    // A recorded catch: the achievement once, however often the check runs.
    CInstance* catalog = First("CatalogData");
    ASSERT_NE(catalog, nullptr);
    pwl::Value large = Builtin("array_get", catalog, {Get(catalog, "count"), 2});
    Builtin("array_set", catalog, {large, 40, 1});
    CInstance* cuddlecanth = First("Cuddlecanth");
    for (int k = 0; k < 3; ++k)
        Builtin("event_perform", cuddlecanth, {2, 8});
    EXPECT_EQ(Calls("steam_set_achievement(\"cuddlecanth\")"), 1u);
    EXPECT_EQ(Real(cuddlecanth, "state"), fs_onpath);

    // Every follower swims its steps in the world without an error, wherever its target lies.
    ErrorOutput errors;
    int32_t swum = 0;
    for (int32_t round = 0; round < 30; ++round)
    {
        Builtin("instance_activate_all", nullptr);
        for (const char* species : {"Rare_Fruit", "Lil_Cheesefin", "Chrono",      "Remi",
                                    "Feen",       "Newk",          "Spec",        "Centy",
                                    "Rodi",       "Lav",           "Rodilav",     "Great_Carver",
                                    "Maize",      "Swoosher",      "Yellow_Carp", "Elder_Cheesefin",
                                    "Paladin",    "Primitive",     "Minute",      "Quob",
                                    "Bramble",    "Tart",          "Lumos",       "Tavfin",
                                    "Noxius",     "Volteen"})
            for (int32_t n = 0; n < Count(species); ++n)
                if (CInstance* f = First(species, n); f && Real(f, "state") == fs_onpath)
                {
                    Builtin("event_perform", f, {7, 10});
                    ++swum;
                }
        Frames(1);
    }
    EXPECT_GT(swum, 30 * 20);
    EXPECT_EQ(errors.text.find("ERROR"), std::string::npos) << errors.text;
}

} // namespace routes
