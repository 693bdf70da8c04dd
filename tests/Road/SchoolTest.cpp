// The small fish that swim together on a small fixture room: the cuddle school's and the leader swarm's force steps
// over their species' data objects, against velocities worked out here from the forces alone (each push or pull
// along its line, then the damping, the speed limits and the edge nudges), and the state rules of their handlers.
#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "fish/schools/Nearest.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace compat_test;

namespace school_test
{

// Motion is kept in single precision by the engine.
constexpr double kNear = 1e-4;
constexpr double kOnPath = 0, kReturning = 2, kNullState = 11;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

// A velocity worked out by hand.
struct Velocity
{
    double h, v;
};
// Adds a force of magnitude m pointing from (fx, fy) towards (tx, ty).
Velocity Push(Velocity in, double m, double fx, double fy, double tx, double ty)
{
    const double d = std::hypot(tx - fx, ty - fy);
    return {in.h + m * (tx - fx) / d, in.v + m * (ty - fy) / d};
}
// Damping, then the cap on the speed (direction kept), then the floor nudge along the heading.
Velocity Limit(Velocity in, double damping, double most, double least, double nudge)
{
    Velocity out{in.h * damping, in.v * damping};
    double s = std::hypot(out.h, out.v);
    if (s > most)
    {
        out = {out.h * most / s, out.v * most / s};
        s = most;
    }
    if (s < least && s > 0) out = {out.h * (s + nudge) / s, out.v * (s + nudge) / s};
    return out;
}

// The room: a Keeper whose lunge cool-down keeps every fish from lunging, the species data objects with their own
// Creates, and the fish classes bare (the threats need no code).
class SchoolTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"CuddlefishAbstract", "FishSmallSwarm", "Gallina", "Snobfish_Old", "Bullfish", "Tappy",
                              "Red_Skitter", "Skitter", "Trillow", "Tetra", "Skrimp", "CuddlefishData", "SwisherData",
                              "CardinoData", "CardinaData", "GoldfinData", "KingfishData"});
        // Stand-ins for a Bullfish and a Tappy whose Create needs the Fish Create's home point: their own handlers
        // but a Create that sets nothing (the test sets the fields).
        m_world.GameHandlers({"Clownfish"});
        m_world.Object("TestA", m_world.Find("Bullfish"), 0, {"pwl_Object_TestA_Create_0"});
        m_world.Object("TestB", m_world.Find("Tappy"), 0, {"pwl_Object_TestB_Create_0"});
        On("pwl_Object_TestA_Create_0", [](pwl::Instance&) {});
        On("pwl_Object_TestB_Create_0", [](pwl::Instance&) {});
        m_world.Object("TestC", m_world.Find("Clownfish"), 0, {"pwl_Object_TestC_Create_0"});
        On("pwl_Object_TestC_Create_0", [](pwl::Instance&) {});
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Object_Find("Keeper"));
        Set(m_keeper, "delta_fixed", 0);
        Set(m_keeper, "night", false);
        for (const auto& [name, value] : {std::pair<const char*, double>{"frame_counter", 2},
                                          {"level", 20},
                                          {"RealismMode", 0},
                                          {"o_boom", 0},
                                          {"performance_mode", 0},
                                          {"DELTA_INSTANT", 1},
                                          {"time_scalar", 1}})
            Set(m_keeper, name, value);
        Builtin("variable_global_set", m_keeper, {"verbose_errors", false});
        Builtin("variable_global_set", m_keeper, {"debug", false});
        Builtin("variable_global_set", m_keeper, {"deactivated_fish", Builtin("ds_list_create", m_keeper)});
    }

    // A member of the object at (x, y), home and spawn there, visible, moving at (h, v), not lunging.
    CInstance* Member(const char* object, double x, double y, double h, double v)
    {
        CInstance* f = Make(Object_Find(object), x, y);
        for (const auto& [name, value] : {std::pair<const char*, pwl::Value>{"state", kOnPath},
                                          {"isVisible", true},
                                          {"start_x", x},
                                          {"start_y", y},
                                          {"TRUE_START_X", x},
                                          {"TRUE_START_Y", y},
                                          {"lungeCooldown", 1e9},
                                          {"full_reset", false},
                                          {"image_index", 0}})
            Set(f, name, value);
        Set(f, "hspeed", h);
        Set(f, "vspeed", v);
        return f;
    }
    void Step(CInstance* f, int event = 0) { Builtin("event_user", f, {event}); }
    static void Expect(CInstance* f, Velocity want, const std::string& row)
    {
        EXPECT_NEAR(Real(f, "hspeed"), want.h, kNear) << row;
        EXPECT_NEAR(Real(f, "vspeed"), want.v, kNear) << row;
    }

    World m_world;
    CInstance* m_keeper = nullptr;
};

// Cuddle school (CuddlefishData: pushes 4000 and 8000, pull 3e-6, threats held at 20 px and cut at 220, the pull
// capped at 1000 px and nothing within 10): a member at (3000, 2000) swimming right at 3, one threat straight above
// it or its home straight below.
TEST_F(SchoolTest, CuddleSchoolForcesTable)
{
    const struct
    {
        const char* row;
        const char* threat; // object, or null
        double distance;    // of the threat above, or of the home below
        double force;       // the push or pull the row expects
        bool visible;
    } rows[] = {
        {"medium at 10 px pushes as at 20", "FishMedium", 10, 4000.0 / 400, true},
        {"medium at 20 px", "FishMedium", 20, 4000.0 / 400, true},
        {"medium at 219 px", "FishMedium", 219, 4000.0 / (219 * 219), true},
        {"medium at 220 px pushes nothing", "FishMedium", 220, 0, true},
        {"large class at 100 px", "FishLargePather", 100, 8000.0 / 10000, true},
        {"huge alone takes the large slot", "FishHuge", 100, 8000.0 / 10000, true},
        {"invisible: no push", "FishMedium", 20, 0, false},
        {"home 500 px below", nullptr, 500, 3e-6 * 500 * 500, true},
        {"home 2000 px below pulls as at 1000", nullptr, 2000, 3.0, true},
        {"home 10 px below: no pull", nullptr, 10, 0, true},
        {"home 11 px below", nullptr, 11, 3e-6 * 121, true},
    };
    Make(Object_Find("CuddlefishData"));
    for (const auto& r : rows)
    {
        CInstance* f = Member("Cuddlefish", 3000, 2000, 3, 0);
        Set(f, "isVisible", r.visible);
        CInstance* threat = r.threat ? Make(Object_Find(r.threat), 3000, 2000 - r.distance) : nullptr;
        if (!r.threat) Set(f, "start_y", 2000 + r.distance);
        Step(f);
        // A threat above pushes down; a home below pulls down: both along +y.
        Expect(f, Limit({3, r.force}, 0.99, 10, 1, 0.1), r.row);
        if (threat) Builtin("instance_destroy", threat);
        Builtin("instance_destroy", f);
    }
}

// The large slot: the huge fish takes it unless the large fish is nearer by 200 px squared (D1 + 40000 <= D2).
TEST_F(SchoolTest, CuddleSchoolSlotRule)
{
    const struct
    {
        double large2, huge2; // squared distances; the large fish left of the member, the huge one above it
        bool hugePushes;
    } rows[] = {{5000, 30000, true}, {5000, 44900, true}, {5000, 45100, false}, {5000, 48000, false}};
    Make(Object_Find("CuddlefishData"));
    for (const auto& r : rows)
    {
        CInstance* f = Member("Cuddlefish", 3000, 2000, 0, 5);
        CInstance* large = Make(Object_Find("FishLargePather"), 3000 - std::sqrt(r.large2), 2000);
        CInstance* huge = Make(Object_Find("FishHuge"), 3000, 2000 - std::sqrt(r.huge2));
        Step(f);
        const Velocity pushed = r.hugePushes ? Velocity{0, 5 + 8000 / r.huge2} : Velocity{8000 / r.large2, 5};
        Expect(f, Limit(pushed, 0.99, 10, 1, 0.1), std::to_string(r.huge2));
        for (CInstance* i : {f, large, huge})
            Builtin("instance_destroy", i);
    }
}

// The limits and nudges, and a member with no data object (damping and nudges only, no error).
TEST_F(SchoolTest, CuddleSchoolLimitsAndEdges)
{
    Make(Object_Find("CuddlefishData"));
    CInstance* slow = Member("Cuddlefish", 3000, 2000, 0.95, 0);
    Step(slow);
    EXPECT_NEAR(Real(slow, "hspeed"), 0.95 * 0.99 + 0.1, kNear);
    CInstance* fast = Member("Cuddlefish", 3000, 2000, 30, 40);
    Step(fast);
    EXPECT_NEAR(Real(fast, "speed"), 10, kNear);
    // Above the water line and left of x 1000: both nudges after the cap.
    CInstance* edge = Member("Cuddlefish", 900, 1200, 30, 0);
    Step(edge);
    EXPECT_NEAR(Real(edge, "hspeed"), 11, kNear);
    EXPECT_NEAR(Real(edge, "vspeed"), 1, kNear);

    CInstance* orphan = Member("Cuddlefish", 3000, 2000, 3, 0);
    Set(orphan, "dataobject", Object_Find("TrillowData"));
    Set(orphan, "start_y", 2900);
    Make(Object_Find("FishMedium"), 3000, 1990);
    Step(orphan);
    Expect(orphan, {2.97, 0}, "no data object");
}

// A fish made as the abstract object lives as a Cuddlefish, with the species' values; the return step.
TEST_F(SchoolTest, CuddlefishCreateAndReturn)
{
    CInstance* f = Make(Object_Find("CuddlefishAbstract"), 3000, 2000);
    EXPECT_EQ(Real(f, "object_index"), Object_Find("Cuddlefish"));
    EXPECT_EQ(Real(f, "dataobject"), Object_Find("CuddlefishData"));
    EXPECT_EQ(Real(f, "MAX_STAMINA"), 30);
    EXPECT_EQ(Real(f, "LUNGE_SPEED"), 7.8);
    EXPECT_FALSE(Get(f, "hasPath"));
    EXPECT_LE(std::abs(Real(f, "hspeed")), 1.5);
    const struct
    {
        double image;
        double after;
    } rows[] = {{0, kOnPath}, {4, kNullState}};
    for (const auto& r : rows)
    {
        Set(f, "state", kReturning);
        Set(f, "full_reset", false);
        Set(f, "image_index", r.image);
        Step(f, 2);
        EXPECT_EQ(Real(f, "state"), r.after) << r.image;
    }
}

// Leader swarm (SwisherData: pushes 5000 and 10000, pull 1e-8 capped at 5000 px, nothing within 5; speeds 8 to 10;
// charm 1000, return 150, no turning pull; leader sought 100 px ahead, home 100 px ahead of it; wander 300).
TEST_F(SchoolTest, LeaderSwarmFollowsTurnsAndWandersBack)
{
    Make(Object_Find("SwisherData"));
    // Alone: it turns with no pull; damping, then the floor nudge.
    CInstance* alone = Member("Gallina", 3000, 2000, 9, 0);
    Step(alone);
    Expect(alone, Limit({9, 0}, 0.95, 10, 8, 0.25), "alone");

    // A fellow 100 px ahead swimming the same way: home 100 px ahead of it, pulled with the charm.
    CInstance* leader = Member("Gallina", 3100, 2000, 9, 0);
    Set(alone, "hspeed", 9);
    Set(alone, "vspeed", 0);
    Step(alone);
    EXPECT_NEAR(Real(alone, "start_x"), 3200, kNear);
    Expect(alone, Limit({9 + 1e-8 * 200 * 200 * 1000, 0}, 0.95, 10, 8, 0.25), "following");

    // A threat 10 px above pushes as at 20 px.
    CInstance* medium = Make(Object_Find("FishMedium"), 3000, 1990);
    Set(alone, "hspeed", 9);
    Set(alone, "vspeed", 0);
    Step(alone);
    Expect(alone, Limit({9 + 0.4, 5000.0 / 400}, 0.95, 10, 8, 0.25), "threat");
    Builtin("instance_destroy", medium);
    Builtin("instance_destroy", leader);

    // Strayed past the wander range: back to the spawn point, returning; the returning step swims free again.
    CInstance* stray = Member("Gallina", 3000, 2000, 9, 0);
    Set(stray, "TRUE_START_X", 3000 - 301);
    Step(stray);
    EXPECT_EQ(Real(stray, "state"), kReturning);
    EXPECT_EQ(Real(stray, "start_x"), 2699);
    Step(stray, 2);
    EXPECT_EQ(Real(stray, "state"), kOnPath);

    // Above y 1204: only pushed down.
    CInstance* high = Member("Gallina", 3000, 1100, 9, 0);
    Step(high);
    Expect(high, {9, 1}, "above 1204");
}

// A member whose data object has no instance swims on with the damping and the edge nudge, and nothing is reported.
TEST_F(SchoolTest, LeaderSwarmWithoutItsDataObject)
{
    ErrorOutput errors;
    CInstance* f = Member("Gallina", 3000, 2000, 4, 0);
    Step(f);
    Expect(f, {3.8, 0}, "no data object");
    EXPECT_EQ(errors.text, "");
}

// Home-bound school: the Trillow's pushes and floor (CuddlefishData).
TEST_F(SchoolTest, HomeBoundSchoolForcesTable)
{
    Make(Object_Find("CuddlefishData"));
    const struct
    {
        const char* row;
        const char* species;
        const char* threat;
        double distance, force, h; // threat above at distance; expected push; starting hspeed
        bool visible;
        double floor, boost;
    } rows[] = {
        {"trillow, medium at 10 px", "Trillow", "FishMedium", 10, 4000.0 / 400, 3, true, 1, 0.1},
        {"trillow, large at 219 px", "Trillow", "FishLarge", 219, 8000.0 / (219 * 219), 3, true, 1, 0.1},
        {"trillow, large at 220 px", "Trillow", "FishLarge", 220, 0, 3, true, 1, 0.1},
        {"trillow invisible", "Trillow", "FishMedium", 10, 0, 3, false, 1, 0.1},
        {"trillow slow", "Trillow", nullptr, 0, 0, 0.95, true, 1, 0.1},
    };
    for (const auto& r : rows)
    {
        CInstance* f = Member(r.species, 3000, 2000, r.h, 0);
        Set(f, "isVisible", r.visible);
        // The home where the fish is (a Trillow's home moves only after the pull).
        Set(f, "home_hspeed", 0);
        Set(f, "home_half_width", 2000);
        Set(f, "loop_time", 12000);
        Set(f, "loop_radius", 0);
        Set(f, "loop_offset", 0);
        CInstance* threat = r.threat ? Make(Object_Find(r.threat), 3000, 2000 - r.distance) : nullptr;
        Step(f);
        Expect(f, Limit({r.h, r.force}, 0.99, 10, r.floor, r.boost), r.row);
        if (threat) Builtin("instance_destroy", threat);
        Builtin("instance_destroy", f);
    }
}

// The Skitter's neighbours: the nearest schoolmate strictly within 200 px, else the nearest big fish in both slots.
TEST_F(SchoolTest, SkitterKeepsOffItsNearestSchoolmate)
{
    CInstance* row = Make(Object_Find("CardinoData"));
    CInstance* big = Make(Object_Find("FishMedium"), 3000, 1970);
    CInstance* f = Member("Skitter", 3000, 2000, 3, 0);
    CInstance* far = Member("Skitter", 3200, 2000, 0, 0);
    Step(f);
    const pwl::Value slots = Get(row, "nearest");
    EXPECT_EQ(Builtin("array_get", nullptr, {slots, 1}).real(), Get(big, "id").real()) << "200 px is not within";
    CInstance* mate = Member("Skitter", 2950, 2000, 0, 0);
    Step(f);
    EXPECT_EQ(Builtin("array_get", nullptr, {Get(row, "nearest"), 1}).real(), Get(mate, "id").real());
    EXPECT_EQ(Real(row, "distance_to_nearest"), 50);
    (void)far;
}

// A Clownfish (CardinaData: no pull within 500 px) is pushed whether seen or not, nudged +0.4 below speed 5, and its
// home turns back at the band's edge on the step it passes it.
TEST_F(SchoolTest, AClownfishSlidesItsHomeAndIsAlwaysPushed)
{
    Make(Object_Find("CardinaData"));
    const struct
    {
        const char* row;
        bool threat, visible;
        double h, force;
    } rows[] = {{"invisible, medium at 100 px", true, false, 6, 4000.0 / 10000}, {"slow", false, true, 4.9, 0}};
    for (const auto& r : rows)
    {
        CInstance* f = Member("TestC", 3000, 2000, r.h, 0);
        Set(f, "dataobject", Object_Find("CardinaData"));
        Set(f, "isVisible", r.visible);
        Set(f, "home_hspeed", 0);
        Set(f, "home_half_width", 2000);
        CInstance* threat = r.threat ? Make(Object_Find("FishMedium"), 3000, 1900) : nullptr;
        Step(f);
        Expect(f, Limit({r.h, r.force}, 0.99, 10, 5, 0.4), r.row);
        if (threat) Builtin("instance_destroy", threat);
        Builtin("instance_destroy", f);
    }
    CInstance* clown = Member("TestC", 3000, 2000, 6, 0);
    Set(clown, "dataobject", Object_Find("CardinaData"));
    Set(clown, "home_half_width", 2000);
    Set(clown, "home_move_speed", 5);
    Set(clown, "home_hspeed", 5);
    Set(clown, "start_x", 4998);
    Step(clown);
    EXPECT_EQ(Real(clown, "start_x"), 5003);
    EXPECT_EQ(Real(clown, "home_hspeed"), -5);
}

// The moving home of a Tetra never rises above its spawn point.
TEST_F(SchoolTest, HomesSlideAndSwing)
{
    for (double spawn : {1300.0, 2500.0})
    {
        CInstance* tetra = Member("Tetra", 3000, spawn, 5, 0);
        Set(tetra, "loop_time", 80000);
        Set(tetra, "loop_radius", 4000);
        for (double offset = 0; offset < 1; offset += 0.05)
        {
            Set(tetra, "loop_offset", offset);
            Step(tetra);
            const double a = Real(tetra, "loop_angle") * M_PI / 180;
            double want = spawn - 0.5 * 4000 * std::sin(a);
            if (want < 1294) want = 1294 + (1294 - want);
            EXPECT_NEAR(Real(tetra, "start_y"), std::max(want, spawn), 0.01) << spawn << " " << offset;
            EXPECT_NEAR(Real(tetra, "start_x"), 3000 + 4000 * std::cos(a), 0.01);
        }
    }
}

// Returning without a full reset: the schooling members swim free again at once, where they are.
TEST_F(SchoolTest, SchoolingMembersDropTheReturn)
{
    for (const char* species : {"Skitter", "Trillow", "Tetra", "Cuddlefish"})
    {
        CInstance* f = Member(species, 3000, 2000, 0, 0);
        Set(f, "start_x", 5000);
        Set(f, "state", kReturning);
        Step(f, 2);
        EXPECT_EQ(Real(f, "state"), kOnPath) << species;
        EXPECT_EQ(Real(f, "x"), 3000) << species;
    }
}

// GoldfinData sets no bias for the leader's direction: the home lies straight ahead of the leader.
TEST_F(SchoolTest, AnUnsetLeaderBiasIsNone)
{
    Make(Object_Find("GoldfinData"));
    ErrorOutput errors;
    CInstance* f = Member("Snobfish_Old", 3000, 2000, 5, 0);
    CInstance* leader = Member("Snobfish_Old", 3400, 2000, 0, -5);
    for (CInstance* i : {f, leader})
        Set(i, "data_object", Object_Find("GoldfinData"));
    Step(f);
    EXPECT_NEAR(Real(f, "start_x"), 3400, kNear);
    EXPECT_NEAR(Real(f, "start_y"), 1900, kNear);
    EXPECT_EQ(errors.text, "");
}

// Skrimp: a pair keeps 20 px apart (0.4 per pixel off), a lone one is pulled home (0.1 per pixel), then the hard
// damping; each from rest, so the school step's only part is its floor nudge of 0.1 along the heading (0).
TEST_F(SchoolTest, SkrimpHuddlesInPairs)
{
    Make(Object_Find("KingfishData"));
    const struct
    {
        double apart, want;
    } rows[] = {{30, (0.1 + 0.4 * 10) * 0.78}, {10, (0.1 - 0.4 * 10) * 0.78}};
    for (const auto& r : rows)
    {
        CInstance* a = Member("Skrimp", 3000, 2000, 0, 0);
        CInstance* b = Member("Skrimp", 3000 + r.apart, 2000, 0, 0);
        Step(a);
        EXPECT_NEAR(Real(a, "hspeed"), r.want, kNear) << r.apart;
        EXPECT_EQ(Real(a, "pal"), Get(b, "id").real());
        for (CInstance* i : {a, b})
            Builtin("instance_destroy", i);
    }
    CInstance* lone = Member("Skrimp", 3000, 2000, 0, 0);
    Set(lone, "start_x", 3010);
    Step(lone);
    EXPECT_NEAR(Real(lone, "hspeed"), (0.1 + 1) * 0.78, kNear);
    // A fast one is held at 5 after the damping.
    Set(lone, "hspeed", 20);
    Step(lone);
    EXPECT_NEAR(Real(lone, "speed"), 5, kNear);
}

// On the hook a Skrimp fights at full life and dies the step its life is 2, taking the lure's bait.
TEST_F(SchoolTest, AHookedSkrimpThatLostLifeDiesWithTheBait)
{
    Set(m_keeper, "datetime", 46000);
    Set(m_keeper, "gear_respawn_scalar", Array({1, 1, 1, 1, 1}, m_keeper));
    Set(m_keeper, "gear_target_respawn_scalar", 1);
    Set(m_keeper, "gear_target_fish", -1);
    CInstance* lure = Make(Object_Find("Lure"), 3000, 2000);
    Set(lure, "size", 1);
    Set(lure, "hookedFishSize", 1);
    const struct
    {
        double life, state, bait;
    } rows[] = {{3, 3, 1}, {2, 6, -1}};
    for (const auto& r : rows)
    {
        CInstance* f = Member("Skrimp", 3000, 2000, 0, 0);
        for (const auto& [name, value] : {std::pair<const char*, pwl::Value>{"state", 3},
                                          {"life", r.life},
                                          {"MAX_LIFE", 3},
                                          {"display_size", 1},
                                          {"RESPAWN_DELAY", 60000},
                                          {"isDragging", true},
                                          {"object_id", 79},
                                          {"netherFish", false},
                                          {"hollow", false},
                                          {"value", 0},
                                          {"BASE_VALUE", 100}})
            Set(f, name, value);
        Step(f, 3);
        EXPECT_EQ(Real(f, "state"), r.state) << r.life;
        EXPECT_EQ(Real(lure, "size"), r.bait) << r.life;
        EXPECT_FALSE(Get(f, "isDragging"));
    }
    EXPECT_EQ(Real(lure, "hookedFishSize"), 0);
}

// A red skitter brings its school: ten skitters 50 px about it, 360 / 11 degrees apart from straight right, each
// with the leader as `parent` and the leader's place as home.
TEST_F(SchoolTest, ARedSkitterLeadsTenSkitters)
{
    CInstance* leader = Make(Object_Find("Red_Skitter"), 3000, 2000);
    const pwl::Value lid = Get(leader, "id");
    int n = 0;
    for (int32_t k = 0; k < 10; ++k)
    {
        const pwl::Value mid = Builtin("instance_find", nullptr, {Object_Find("Skitter"), k});
        CInstance* m = Instance_Find(mid.int32());
        ASSERT_TRUE(m);
        EXPECT_EQ(Real(m, "parent"), lid.real());
        EXPECT_EQ(Real(m, "start_x"), 3000);
        EXPECT_EQ(Real(m, "start_y"), 2000);
        const double a = std::atan2(2000 - Real(m, "y"), Real(m, "x") - 3000) * 180 / M_PI;
        EXPECT_NEAR(std::hypot(Real(m, "x") - 3000, Real(m, "y") - 2000), 50, 1e-3);
        EXPECT_NEAR(std::fmod(a + 360, 360), k * 360.0 / 11, 1e-3);
        ++n;
    }
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("Skitter")}).real(), 10);
    EXPECT_EQ(n, 10);
}

// A dead red skitter takes the last free skitter that is its own or nobody's; never one of a living leader's, nor one
// that is not swimming free. The one taken dies with the leader's respawn time.
TEST_F(SchoolTest, ADeadRedSkitterTakesAFreeSkitter)
{
    Set(m_keeper, "datetime", 46000);
    Set(m_keeper, "gear_respawn_scalar", Array({1, 1, 1, 1, 1}, m_keeper));
    Set(m_keeper, "gear_target_respawn_scalar", 1);
    Set(m_keeper, "gear_target_fish", -1);
    CInstance* dead = Make(Object_Find("Red_Skitter"), 3000, 2000);
    CInstance* alive = Make(Object_Find("Red_Skitter"), 6000, 2000);
    // Every skitter of both schools hooked but one of the living leader's; then one orphan.
    for (int32_t k = 0; k < 20; ++k)
        Set(Instance_Find(Builtin("instance_find", nullptr, {Object_Find("Skitter"), k}).int32()), "state", 3);
    CInstance* others = nullptr;
    for (int32_t k = 0; k < 20 && !others; ++k)
    {
        CInstance* m = Instance_Find(Builtin("instance_find", nullptr, {Object_Find("Skitter"), k}).int32());
        if (Real(m, "parent") == Real(alive, "id")) others = m;
    }
    Set(others, "state", kOnPath);
    CInstance* orphan = Member("Skitter", 4000, 2500, 2, 1);
    Set(orphan, "parent", 99999999);
    for (const auto& [name, value] : {std::pair<const char*, pwl::Value>{"MAX_LIFE", 3},
                                      {"life", 2},
                                      {"display_size", 1},
                                      {"object_id", 48},
                                      {"netherFish", false},
                                      {"hollow", false},
                                      {"RESPAWN_DELAY", 900000}})
        Set(orphan, name, value);
    Set(dead, "state", 6);
    Set(dead, "respawn_time", 123456);
    Step(dead, 6);
    EXPECT_EQ(Real(dead, "respawn_target"), Real(orphan, "id"));
    EXPECT_EQ(Real(orphan, "state"), 6) << "the orphan dies in the leader's place";
    EXPECT_EQ(Real(orphan, "respawn_time"), 123456);
    EXPECT_EQ(Real(others, "state"), kOnPath) << "a living leader's skitter is never taken";
    EXPECT_EQ(Real(dead, "hspeed"), 2);
}

// A hooked Snobfish_Old: never tired, always pulling while the line holds, its pull turning 6 degrees a step towards
// its target; back left 800 px past where it was hooked, right 400 px left of the player; reeling turns the target.
TEST_F(SchoolTest, AHookedOldSnobfishSwimsToAndFro)
{
    CInstance* lure = Make(Object_Find("Lure"), 3000, 2000);
    Set(lure, "state", 2);
    Set(lure, "wasJustReeling", false);
    Set(lure, "tether_tension", 5);
    Set(m_keeper, "x", 2000);
    CInstance* f = Member("Snobfish_Old", 3000, 2000, 0, 0);
    for (const auto& [name, value] : {std::pair<const char*, pwl::Value>{"state", 3},
                                      {"stamina", 10},
                                      {"target_angle", 0},
                                      {"thrall_target", 0},
                                      {"hooked_x", 2100}})
        Set(f, name, value);
    const struct
    {
        const char* row;
        double x;
        bool reeling;
        double lureState, target, thrallTarget;
        bool dragging;
    } rows[] = {
        {"past 800 px: turns back left", 3000, false, 2, 6, 180, true},
        {"and on", 3000, false, 2, 12, 180, true},
        {"reeling turns the target", 2500, true, 2, 18, 174, true},
        {"left of the player: right", 1500, false, 2, 12, 0, true},
        {"still turning towards it", 1500, false, 2, 6, 0, true},
        {"line reset: no pull", 1500, false, 0, 0, 0, false},
    };
    for (const auto& r : rows)
    {
        Set(f, "x", r.x);
        Set(lure, "wasJustReeling", r.reeling);
        Set(lure, "state", r.lureState);
        Step(f, 3);
        EXPECT_NEAR(Real(f, "target_angle"), r.target, 1e-9) << r.row;
        EXPECT_EQ(Real(f, "thrall_target"), r.thrallTarget) << r.row;
        EXPECT_EQ(static_cast<bool>(Get(f, "isDragging")), r.dragging) << r.row;
        EXPECT_EQ(Real(f, "stamina"), 150) << r.row;
        EXPECT_EQ(Real(lure, "tether_tension"), 0) << r.row;
    }
}

// A Bullfish starts following the lure within 500 px (499 yes, 500 no), its home x then the lure's; it patrols at
// least at its own speed along its swimming direction.
TEST_F(SchoolTest, ABullfishFollowsANearLureAndPatrols)
{
    Make(Object_Find("CuddlefishData"));
    CInstance* lure = Make(Object_Find("Lure"), 3000, 2000);
    const struct
    {
        double apart;
        bool follows;
    } rows[] = {{499, true}, {500, false}};
    for (const auto& r : rows)
    {
        CInstance* f = Member("TestA", 3000 - r.apart, 2000, 0, 0);
        Set(f, "dataobject", Object_Find("CuddlefishData"));
        Set(f, "following", false);
        Set(f, "hspeed_sign", 1);
        Set(f, "min_speed", 6);
        Step(f);
        EXPECT_EQ(static_cast<bool>(Get(f, "following")), r.follows) << r.apart;
        EXPECT_EQ(Real(f, "start_x"), r.follows ? 3000 : 3000 - r.apart) << r.apart;
        EXPECT_NEAR(Real(f, "hspeed"), 6, kNear) << "the patrol speed";
        Builtin("instance_destroy", f);
    }
    (void)lure;
}

// A following Tappy tracks only a lure below y 1500, and gives up more than 3000 px to the side of the Keeper while it
// is not tracking one.
TEST_F(SchoolTest, ATappyFollowsOnlyADeepLure)
{
    Make(Object_Find("CuddlefishData"));
    CInstance* lure = Make(Object_Find("Lure"), 3000, 1500);
    const struct
    {
        double lureY, keeperX;
        bool following;
        double homeX;
    } rows[] = {{1500, 2800, true, 2800},
                {1501, 2800, true, 3000},
                {1500, 2800 - 3001, false, 2800},
                {1501, 2800 - 3001, true, 3000},
                {1500, 2800 - 3000, true, 2800}};
    for (const auto& r : rows)
    {
        Set(lure, "y", r.lureY);
        Set(m_keeper, "x", r.keeperX);
        CInstance* f = Member("TestB", 2800, 1600, 0, 0);
        Set(f, "dataobject", Object_Find("CuddlefishData"));
        Set(f, "following", true);
        Set(f, "hspeed_sign", 1);
        Set(f, "min_speed", 4);
        Step(f);
        EXPECT_EQ(static_cast<bool>(Get(f, "following")), r.following) << r.lureY << " " << r.keeperX;
        EXPECT_EQ(Real(f, "start_x"), r.homeX) << r.lureY << " " << r.keeperX;
        Builtin("instance_destroy", f);
    }
}

// The family tree the schools rely on: who is small, who swarms, who schools on the cuddlefish.
TEST_F(SchoolTest, TheSchoolingFamiliesHoldInTheObjectTree)
{
    const struct
    {
        const char* child;
        const char* ancestor;
        bool is;
    } rows[] = {
        {"Bullfish", "FishSmall", true},
        {"Bullfish", "FishMedium", false},
        {"Bullfish", "FishLarge", false},
        {"Tappy", "FishSmall", true},
        {"Tappy", "FishMedium", false},
        {"Tappy", "FishLarge", false},
        {"Skrimp", "CuddlefishAbstract", true},
        {"Cuddlefish", "CuddlefishAbstract", true},
        {"Kingfish", "CuddlefishAbstract", true},
        {"Yin", "FishYinYang", true},
        {"Yang", "FishYinYang", true},
        {"FishYinYang", "FishSmall", true},
        {"Gallina", "FishSmallSwarm", true},
        {"Tangfin", "FishSmallSwarm", true},
        {"Snobfish_Old", "FishSmallSwarm", true},
        {"FishSmallSwarm", "FishSmall", true},
        {"Skitter", "FishSmall", true},
        {"Clownfish", "FishSmall", true},
        {"Trillow", "FishSmall", true},
        {"Tetra", "FishSmall", true},
        {"FishLargePather", "FishLarge", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(
            static_cast<bool>(Builtin("object_is_ancestor", nullptr, {Object_Find(r.child), Object_Find(r.ancestor)})),
            r.is)
            << r.child << " under " << r.ancestor;
}

// The three force models against the table that tests/Road/make_school_forces.py works out with numpy from the rules of
// the step (data/school-forces.tsv): each row's member, made last after its threats and fellows, takes one step on its
// species' own handler and ends with the row's velocity.
TEST_F(SchoolTest, ForceModelsMatchTheReferenceTable)
{
    std::ifstream in(std::string(PW_ROAD_DATA_DIR) + "/school-forces.tsv");
    ASSERT_TRUE(in) << "tests/Road/data/school-forces.tsv";
    auto split = [](const std::string& text, char by)
    {
        std::vector<std::string> parts;
        std::stringstream stream(text);
        for (std::string part; std::getline(stream, part, by);)
            parts.push_back(part);
        return parts;
    };
    int rows = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> c = split(line, '\t');
        ASSERT_EQ(c.size(), 15u) << line;
        const std::string model = c[0], what = model + ": " + c[14];
        const bool swarm = model == "swarm";
        std::vector<CInstance*> made;
        if (c[2] != "-") made.push_back(Make(Object_Find(c[2].c_str())));
        if (c[10] != "-")
            for (const std::string& threat : split(c[10], ';'))
            {
                const size_t at = threat.find('@'), comma = threat.find(',');
                made.push_back(Make(std::stoi(threat.substr(0, at)), std::stod(threat.substr(at + 1, comma - at - 1)),
                                    std::stod(threat.substr(comma + 1))));
            }
        if (c[11] != "-")
            for (const std::string& fellow : split(c[11], ';'))
            {
                const std::vector<std::string> v = split(fellow, ',');
                made.push_back(
                    Member(c[1].c_str(), std::stod(v[0]), std::stod(v[1]), std::stod(v[2]), std::stod(v[3])));
            }
        CInstance* f = Member(c[1].c_str(), std::stod(c[3]), std::stod(c[4]), std::stod(c[5]), std::stod(c[6]));
        made.push_back(f);
        Set(f, "isVisible", c[9] == "1");
        if (!swarm)
        {
            Set(f, "start_x", std::stod(c[7]));
            Set(f, "start_y", std::stod(c[8]));
            // A Trillow's home circles only after the pull.
            Set(f, "loop_time", 12000);
            Set(f, "loop_radius", 0);
            Set(f, "loop_offset", 0);
        }
        // "-": the member names a data object with no instance.
        if (c[2] == "-") Set(f, swarm ? "data_object" : "dataobject", Object_Find("TrillowData"));
        Step(f);
        Expect(f, {std::stod(c[12]), std::stod(c[13])}, what);
        for (CInstance* i : made)
            Builtin("instance_destroy", i);
        ++rows;
    }
    EXPECT_GT(rows, 0) << "an empty table";
}

// The schools' grid of positions finds the entry the engine's own search finds (single-precision squared distances,
// the first entry on a tie), with one entry set aside, over a table of fish that crowd, share places and stray far,
// and over a few fish in a wide sea.
TEST(SchoolNearestGrid, AgreesWithTheSearchOverEveryEntry)
{
    std::mt19937 random(65);
    std::uniform_real_distribution<float> sea(0, 4000), near(-300, 300);
    game::fish::schools::NearestGrid grid;
    std::vector<std::pair<float, float>> table;
    for (int k = 0; k < 300; ++k)
        table.push_back({sea(random), sea(random)});
    // Shared places, points on a cell's edge, one fish equally far from a query point on either side, and fish
    // parked far outside the sea.
    table.push_back(table[10]);
    table.push_back(table[10]);
    table.push_back({512, 512});
    table.push_back({256, 0});
    table.push_back({1000, 900});
    table.push_back({1000, 1100});
    table.push_back({-10000000, -10000000});
    table.push_back({3e9f, 5});
    for (const auto& [x, y] : table)
        grid.Add(x, y);
    grid.Seal();
    auto search = [&](float x, float y, int skip)
    {
        float best = FLT_MAX;
        int found = -1;
        for (int k = 0; k < int(table.size()); ++k)
        {
            if (k == skip) continue;
            const float dx = table[size_t(k)].first - x, dy = table[size_t(k)].second - y;
            if (dx * dx + dy * dy < best)
            {
                best = dx * dx + dy * dy;
                found = k;
            }
        }
        return found;
    };
    std::vector<std::pair<float, float>> queries = {{1000, 1000},   {table[10].first, table[10].second},
                                                    {512, 512},     {384, 128},
                                                    {-5000, -5000}, {9000, 200},
                                                    {-1e10f, 0},    {3e9f, 0}};
    for (int k = 0; k < 2000; ++k)
    {
        const auto& [x, y] = table[size_t(k) % table.size()];
        queries.push_back({x + near(random), y + near(random)});
        queries.push_back({sea(random) * 3 - 4000, sea(random) * 3 - 4000});
    }
    for (const auto& [x, y] : queries)
        for (int skip : {-1, 10, search(x, y, -1)})
            ASSERT_EQ(grid.Nearest(x, y, skip), search(x, y, skip)) << x << ", " << y << " aside " << skip;
    // The entries within a radius, in table order, from a few to nearly all of the table.
    std::vector<int32_t> within;
    for (const float radius : {50.0f, 600.0f, 5000.0f})
        for (size_t q = 0; q < queries.size(); q += 7)
        {
            const auto& [x, y] = queries[q];
            std::vector<int32_t> expected;
            for (int k = 0; k < int(table.size()); ++k)
            {
                const float dx = table[size_t(k)].first - x, dy = table[size_t(k)].second - y;
                if (dx * dx + dy * dy < radius * radius) expected.push_back(k);
            }
            grid.Within(x, y, radius, within);
            ASSERT_EQ(within, expected) << x << ", " << y << " radius " << radius;
        }
    // A few fish over a wide sea, one school of them crowded in a corner: the cells grow with the sea for so few
    // entries, and the answers stay those of the search over every entry.
    game::fish::schools::NearestGrid wide;
    std::vector<std::pair<float, float>> sparse;
    std::uniform_real_distribution<float> across(0, 16000), down(0, 14000), school(0, 150);
    for (int k = 0; k < 40; ++k)
        sparse.push_back({across(random), down(random)});
    for (int k = 0; k < 30; ++k)
        sparse.push_back({200 + school(random), 13000 + school(random)});
    sparse.push_back(sparse[45]);
    for (const auto& [x, y] : sparse)
        wide.Add(x, y);
    wide.Seal();
    table = sparse;
    for (int k = 0; k < 3000; ++k)
    {
        const float x = k % 3 ? across(random) : 200 + school(random),
                    y = k % 3 ? down(random) : 13000 + school(random);
        for (int skip : {-1, 45, search(x, y, -1)})
            ASSERT_EQ(wide.Nearest(x, y, skip), search(x, y, skip)) << x << ", " << y << " aside " << skip;
        if (k % 5) continue;
        for (const float radius : {80.0f, 900.0f, 9000.0f})
        {
            std::vector<int32_t> expected;
            for (int e = 0; e < int(table.size()); ++e)
            {
                const float dx = table[size_t(e)].first - x, dy = table[size_t(e)].second - y;
                if (dx * dx + dy * dy < radius * radius) expected.push_back(e);
            }
            wide.Within(x, y, radius, within);
            ASSERT_EQ(within, expected) << x << ", " << y << " radius " << radius;
        }
    }
    // An empty table, and one whose only entry is set aside.
    game::fish::schools::NearestGrid empty;
    empty.Seal();
    EXPECT_EQ(empty.Nearest(0, 0), -1);
    game::fish::schools::NearestGrid one;
    one.Add(5, 5);
    one.Seal();
    EXPECT_EQ(one.Nearest(100, 100), 0);
    EXPECT_EQ(one.Nearest(100, 100, 0), -1);
}

} // namespace school_test
