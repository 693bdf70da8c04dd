// The fish that steer themselves after a target they pick (Spallow, Bagu, Snoutfish, Curby) and the Yin and Yang
// pair, each alone with what it reads in a small fixture room, stepped through their states one handler at a time.
#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace compat_test;

namespace roamer_test
{

constexpr double kOnPath = 0, kHooked = 3, kLunging = 1;

double Num(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}
// A flag not yet set reads false.
bool Flag(CInstance* instance, const char* name)
{
    const pwl::Value v = Get(instance, name);
    return !v.undefined() && static_cast<bool>(v);
}
int32_t Id(CInstance* instance)
{
    return static_cast<int32_t>(Num(instance, "id"));
}

// The room: the species with their own handlers (their parents bare, so a handler's inherited part does nothing), a
// Keeper whose clock factors are 1, a Lure in the water far away.
class RoamerTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Spallow", "Bagu", "Snoutfish", "Curby", "FishYinYang", "Yin"});
        m_world.Room().height = 12000;
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Object_Find("Keeper"));
        for (const auto& [name, value] : {std::pair<const char*, double>{"frame_counter", 2},
                                          {"level", 20},
                                          {"RealismMode", 0},
                                          {"delta_fixed", 1},
                                          {"performance_mode", 0},
                                          {"DELTA_INSTANT", 1},
                                          {"time_scalar", 1}})
            Set(m_keeper, name, value);
        Set(m_keeper, "night", false);
        Builtin("variable_global_set", m_keeper, {"verbose_errors", false});
        Builtin("variable_global_set", m_keeper, {"debug", false});
        Builtin("variable_global_set", m_keeper, {"deactivated_fish", Builtin("ds_list_create", m_keeper)});
        m_lure = Make(Object_Find("Lure"), 90000, 90000);
        Set(m_lure, "state", 0);
        Set(m_lure, "size", 1);
        Set(m_lure, "hookedFishSize", 0);
        Set(m_lure, "lunge_scale", 1);
    }

    // A fish of the object at (x, y) after its Create, home there, swimming free and not lunging.
    CInstance* Fish(const char* object, double x, double y, double state = kOnPath)
    {
        CInstance* f = Make(Object_Find(object), x, y);
        for (const auto& [name, value] : {std::pair<const char*, pwl::Value>{"state", state},
                                          {"isVisible", true},
                                          {"start_x", x},
                                          {"start_y", y},
                                          {"origin_x", x},
                                          {"origin_y", y},
                                          {"lungeCooldown", 1e9},
                                          {"full_reset", false},
                                          {"image_angle", 0},
                                          {"scrape", 0},
                                          {"base_lunge_mod", 1},
                                          {"collided", false},
                                          {"hspeed", 0},
                                          {"vspeed", 0}})
            Set(f, name, value);
        return f;
    }
    void Step(CInstance* f, int event = 0) { Builtin("event_user", f, {event}); }

    World m_world;
    CInstance* m_keeper = nullptr;
    CInstance* m_lure = nullptr;
};

// A Spallow's pick sets how long it keeps its target: the nearest Red_Skitter 901 steps, the furthest 1801, a Spallow
// or nobody 301; each pick is the row the draw falls in (bounds strict), and the random Spallow may be itself.
TEST_F(RoamerTest, SpallowPicksByItsRollAndKeepsThePickItsTime)
{
    CInstance* near = Fish("Red_Skitter", 3100, 2000);
    CInstance* far = Fish("Red_Skitter", 3900, 2000);
    CInstance* s = Fish("Spallow", 3000, 2000);
    const struct
    {
        const char* row;
        double below;
        int32_t target; // 0: a Spallow (the only one is itself); -1 none
        int keeps;
    } rows[] = {{"nearest skitter", 0.1, Id(near), 901},
                {"a Spallow: itself", 0.9, Id(s), 301},
                {"furthest skitter", 0.99, Id(far), 1801},
                {"none", 1.0, -1, 301}};
    bool seen[4] = {};
    for (int seed = 0; seed < 3000 && !(seen[0] && seen[1] && seen[2] && seen[3]); ++seed)
    {
        Builtin("random_set_seed", s, {seed});
        Set(s, "target_timer", 0);
        Step(s);
        const double roll = Num(s, "roll");
        int r = 0;
        while (!(roll < rows[r].below))
            ++r;
        EXPECT_EQ(static_cast<int32_t>(Num(s, "target")), rows[r].target) << rows[r].row << " " << roll;
        if (seen[r]) continue;
        seen[r] = true;
        // Steps until the next pick (the timer jumps up again).
        int steps = 0;
        double before = Num(s, "target_timer");
        for (;;)
        {
            Step(s);
            ++steps;
            const double now = Num(s, "target_timer");
            if (now > before) break;
            before = now;
        }
        EXPECT_EQ(steps, rows[r].keeps) << rows[r].row;
    }
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(seen[r]) << rows[r].row;
}

// On the line a Spallow never tires, pulls towards a Red_Skitter nearer than 400 px (hard once it faces it), and with
// none, or none near, it turns loosely and keeps its last pull.
TEST_F(RoamerTest, AHookedSpallowPullsTowardsANearRedSkitter)
{
    const struct
    {
        const char* row;
        double skitterAt; // distance straight right of the fish; 0: no skitter at all
        double imageAngle;
        bool drags;
        double force, angForce, friction;
    } rows[] = {
        {"399 px, facing away from it: turns", 399, 0, true, 7, 0.05, 0.8},
        {"399 px, dragging towards it: pulls hard", 399, 180, true, 12, 0.005, 0.1},
        {"400 px: no pull", 400, 180, false, 12, 0.04, 0.6},
        {"no skitter at all: no pull", 0, 180, false, 12, 0.04, 0.6},
    };
    CInstance* s = Fish("Spallow", 3000, 2000, kHooked);
    for (const auto& r : rows)
    {
        CInstance* skitter = r.skitterAt > 0 ? Fish("Red_Skitter", 3000 + r.skitterAt, 2000) : nullptr;
        Set(s, "stamina", 3);
        Set(s, "image_angle", r.imageAngle);
        Step(s, 3);
        EXPECT_EQ(Flag(s, "isDragging"), r.drags) << r.row;
        if (r.drags)
        {
            EXPECT_NEAR(Num(s, "target_angle"), 0, 1e-9) << r.row;
        }
        EXPECT_EQ(Num(s, "thrall_force"), r.force) << r.row;
        EXPECT_EQ(Num(s, "thrall_ang_force"), r.angForce) << r.row;
        EXPECT_EQ(Num(s, "thrall_friction"), r.friction) << r.row;
        EXPECT_EQ(Num(s, "stamina"), 100) << r.row;
        if (skitter) Builtin("instance_destroy", skitter);
    }
}

// A Bagu drops a target outside its stretch of sea in the same step and cruises home at 10 or more; a target inside
// it is sprung towards with no least speed.
TEST_F(RoamerTest, BaguDropsTargetsOutsideItsWaters)
{
    const struct
    {
        double tx, ty;
        bool kept;
    } rows[] = {{5000, 4001, false}, {3999, 3000, false}, {20001, 3000, false}, {5000, 4000, true}, {4000, 3000, true}};
    double by = 1500;
    for (const auto& r : rows)
    {
        by += 700; // each row's Bagu out of reach of the one before
        CInstance* b = Fish("Bagu", 6000, by);
        CInstance* prey = Fish("Curby", r.tx, r.ty);
        Set(b, "target", Id(prey));
        Set(b, "target_timer", 100);
        Step(b);
        const std::string row = std::to_string(r.tx) + "," + std::to_string(r.ty);
        EXPECT_EQ(static_cast<int32_t>(Num(b, "target")), r.kept ? Id(prey) : -1) << row;
        if (!r.kept)
        {
            EXPECT_GE(Num(b, "speed"), 10 - 1e-4) << row;
        }
        else
        {
            EXPECT_NEAR(Num(b, "speed"), 0.01 * std::hypot(r.tx - 6000, std::max(r.ty, 1294.0) - by), 1e-3)
                << row << ": the spring alone";
        }
        Builtin("instance_destroy", b);
        Builtin("instance_destroy", prey);
    }
    // A bombed target is dropped by the refresh, but the step swims as it was chosen: sprung towards home, which it
    // is at, so it keeps still; a Bagu with no target at all cruises at 10.
    for (const bool bombed : {true, false})
    {
        CInstance* b = Fish("Bagu", 6000, 9000);
        CInstance* prey = Fish("Curby", 6500, 3000);
        Set(prey, "state", 8); // bombed
        Set(b, "target", bombed ? Id(prey) : -1);
        Set(b, "target_timer", 100);
        Step(b);
        EXPECT_EQ(Num(b, "target"), -1) << bombed;
        EXPECT_NEAR(Num(b, "speed"), bombed ? 0 : 10, 1e-4) << bombed;
        Builtin("instance_destroy", b);
        Builtin("instance_destroy", prey);
    }
}

// The hooked Bagu's drag: home first, then the nearest other Bagu once within 300 px of home; within 300 px of that one
// it has reached it and lets go 500 px away; a Bagu that vanishes ends the drag; alone, it drags towards itself.
TEST_F(RoamerTest, AHookedBaguDragsHomeThenToAFellow)
{
    CInstance* b = Fish("Bagu", 5000, 3000, kHooked);
    CInstance* fellow = Fish("Bagu", 5000, 3600);
    CInstance* farther = Fish("Bagu", 5000, 3800);
    Set(b, "start_x", 4000);
    Set(b, "start_y", 3000);
    Step(b, 1); // the lunge starts the drag
    Set(b, "state", kHooked);
    const struct
    {
        const char* row;
        double x, y;
        bool dragging;
        int32_t fellow; // 0: none
        bool reached;
        double angle;
    } rows[] = {
        {"heading home", 5000, 3000, true, -1, false, 180},
        {"at 299 px from home: picks the nearest fellow", 4299, 3000, true, Id(fellow), false, 180},
        {"approaching it", 5000, 3000, true, Id(fellow), false, 270},
        {"within 300 px of it: reached", 5000, 3301, true, Id(fellow), true, 270},
        {"499 px away: still pulling to it", 5000, 3101, true, Id(fellow), true, 270},
        {"500 px away: lets go", 5000, 3100, false, -1, false, 270},
    };
    for (const auto& r : rows)
    {
        Set(b, "x", r.x);
        Set(b, "y", r.y);
        Step(b, 3);
        EXPECT_EQ(Flag(b, "isDragging"), r.dragging) << r.row;
        EXPECT_EQ(static_cast<int32_t>(Num(b, "thrall_target_fish")), r.fellow) << r.row;
        EXPECT_EQ(Flag(b, "has_reached_target"), r.reached) << r.row;
        EXPECT_NEAR(Num(b, "target_angle"), r.angle, 1e-4) << r.row;
        EXPECT_EQ(Num(b, "x"), r.x) << r.row << ": the search puts the fish back";
        EXPECT_EQ(Num(b, "thrall_force"), 12) << r.row;
    }
    // A fellow that vanishes mid-drag ends it.
    Set(b, "state", kLunging);
    Step(b, 1);
    Set(b, "state", kHooked);
    Set(b, "x", 4100);
    Set(b, "y", 3000);
    Step(b, 3);
    ASSERT_EQ(static_cast<int32_t>(Num(b, "thrall_target_fish")), Id(fellow));
    Builtin("instance_destroy", fellow);
    Step(b, 3);
    EXPECT_FALSE(Flag(b, "isDragging"));
    EXPECT_EQ(Num(b, "thrall_target_fish"), -1);
    // Alone, it finds itself at distance 0: reached at once, pulling at direction 0.
    Builtin("instance_destroy", farther);
    Step(b, 1);
    Step(b, 3);
    Step(b, 3);
    EXPECT_EQ(static_cast<int32_t>(Num(b, "thrall_target_fish")), Id(b));
    EXPECT_TRUE(Flag(b, "has_reached_target"));
    EXPECT_TRUE(Flag(b, "isDragging"));
    EXPECT_EQ(Num(b, "target_angle"), 0);
}

// A Snoutfish's companion is the row its draw falls in (bounds strict); from 0.3 on it has none and its home moves
// 5000 px ahead and below the room. Choices come only above y 5000.
TEST_F(RoamerTest, SnoutfishPicksACompanionByItsRoll)
{
    const char* kinds[] = {"NodeSeraph", "Cowfish", "Turgeon", "Puff", "Clownfish", "FishHuge"};
    const double bounds[] = {0.05, 0.06, 0.11, 0.23, 0.26, 0.3};
    int32_t ids[6];
    for (int k = 0; k < 6; ++k)
        ids[k] = Id(Fish(kinds[k], 1000 + 100 * k, 3000));
    CInstance* s = Fish("Snoutfish", 8000, 4000);
    Set(s, "stunned", 0);
    int hits = 0;
    for (int seed = 0; seed < 400; ++seed)
    {
        Builtin("random_set_seed", s, {seed});
        Set(s, "x", 8000);
        Set(s, "y", 4000);
        Set(s, "hspeed", -2);
        Set(s, "target", -1);
        Set(s, "target_timer", 0);
        Step(s);
        const double roll = Num(s, "roll");
        int k = 0;
        while (k < 6 && !(roll < bounds[k]))
            ++k;
        if (k < 6)
        {
            EXPECT_EQ(static_cast<int32_t>(Num(s, "target")), ids[k]) << roll;
            ++hits;
        }
        else
        {
            EXPECT_EQ(Num(s, "target"), -1) << roll;
            EXPECT_EQ(Num(s, "start_x"), 8000 - 5000) << roll;
            EXPECT_EQ(Num(s, "start_y"), 12000 + 1000) << roll;
        }
    }
    EXPECT_GT(hits, 0);
    // On or below the line the timer runs out with no choice.
    Set(s, "y", 5000);
    Set(s, "target_timer", 0);
    Set(s, "roll", -7);
    Step(s);
    EXPECT_EQ(Num(s, "roll"), -7);
    EXPECT_EQ(Num(s, "target_timer"), -1);
}

// The Snoutfish's steering: it sinks above the line and swims at 3 or more without a companion (alone it schools with
// itself: at distance 0 from its partner it is pushed 130 x 0.03 = 3.9 to the left after the speed floor), rises
// below the line with one, hovers within 30 px of it, and after a wall hit does not steer for exactly 90 steps.
TEST_F(RoamerTest, SnoutfishSteersByItsModes)
{
    CInstance* companion = Fish("Puff", 5000, 4000);
    const struct
    {
        const char* row;
        double y;
        bool withCompanion;
        double companionDx;
        double speed, vspeed; // after the step; speed < 0: not checked
    } rows[] = {
        {"alone above the line: sinks, speed 3, then schools with itself", 4000, false, 0, -1, -1},
        {"alone at the line: no sinking", 5000, false, 0, -1, 0},
        {"with a companion below the line: rises", 5001, true, 0, -1, -0.2},
        {"30 px from it: hovers", 4000, true, 30, 0.11, -1},
        {"30.5 px from it: springs", 4000, true, 30.5, 30.5 * 0.1 * 0.85, -1},
    };
    for (const auto& r : rows)
    {
        CInstance* s = Fish("Snoutfish", 5000 - r.companionDx, r.y);
        Set(s, "stunned", 0);
        Set(s, "target_timer", 100);
        Set(s, "hspeed", r.withCompanion ? 0 : 2);
        Set(s, "target", r.withCompanion ? Id(companion) : -1);
        Set(companion, "y", r.y);
        if (!r.withCompanion)
        {
            Set(s, "start_x", 5000);
            Set(s, "start_y", r.y);
        }
        Step(s);
        if (r.speed >= 0)
        {
            EXPECT_NEAR(Num(s, "speed"), r.speed, 1e-4) << r.row;
        }
        if (r.vspeed != -1)
        {
            EXPECT_NEAR(Num(s, "vspeed"), r.vspeed, 1e-4) << r.row;
        }
        if (!r.withCompanion)
        {
            const double sink = r.y < 5000 ? 0.2 : 0;
            EXPECT_NEAR(Num(s, "hspeed"), 3 * 2 / std::hypot(2, sink) - 3.9, 1e-4) << r.row;
            EXPECT_NEAR(Num(s, "vspeed"), 3 * sink / std::hypot(2, sink), 1e-4) << r.row;
            EXPECT_EQ(Num(s, "pal"), Id(s)) << r.row << ": its own partner";
        }
        Builtin("instance_destroy", s);
    }
    // The stun: 90 steps without steering (no sinking), steering again on the 91st.
    CInstance* s = Fish("Snoutfish", 5000, 4000);
    Set(s, "target", -1);
    Set(s, "target_timer", 1e6);
    Set(s, "stunned", 90);
    for (int n = 1; n <= 91; ++n)
    {
        Set(s, "hspeed", 4);
        Set(s, "vspeed", 0);
        Step(s);
        EXPECT_EQ(Num(s, "vspeed") != 0, n == 91) << "step " << n;
    }
}

// A hooked Curby never tires and pulls towards a schoolmate within 100 px (found on its first hooked step and every
// 11 after), weakly while turning and with 8 once it faces it; alone, or with none near, it does not pull.
TEST_F(RoamerTest, AHookedCurbyPullsTowardsANearSchoolmate)
{
    const struct
    {
        const char* row;
        double mateAt; // px straight right; 0: no schoolmate
        double imageAngle;
        bool drags;
        double force;
    } rows[] = {
        {"99 px, turned away: turns", 99, 0, true, 3},
        {"99 px, facing it: pulls", 99, 180, true, 8},
        {"100 px: no pull", 100, 180, false, 8},
        {"alone: no pull", 0, 180, false, 8},
    };
    for (const auto& r : rows)
    {
        CInstance* c = Fish("Curby", 3000, 2000, kLunging);
        Step(c, 1);
        Set(c, "state", kHooked);
        CInstance* mate = r.mateAt > 0 ? Fish("Curby", 3000 + r.mateAt, 2000) : nullptr;
        Set(c, "image_angle", r.imageAngle);
        Set(c, "MAX_STAMINA", 100);
        Set(c, "stamina", 1);
        Step(c, 3);
        EXPECT_EQ(Flag(c, "isDragging"), r.drags) << r.row;
        EXPECT_EQ(Num(c, "thrall_force"), r.force) << r.row;
        EXPECT_EQ(Num(c, "stamina"), 100) << r.row;
        EXPECT_EQ(Num(c, "x"), 3000) << r.row;
        if (r.drags)
        {
            EXPECT_NEAR(Num(c, "target_angle"), 0, 1e-9) << r.row;
        }
        // Alone, the next search comes 11 steps later: a schoolmate that turns up is pulled to only then.
        if (!mate)
        {
            mate = Fish("Curby", 3050, 2000);
            for (int n = 0; n < 10; ++n)
                Step(c, 3);
            EXPECT_FALSE(Flag(c, "isDragging")) << r.row;
            Step(c, 3);
            EXPECT_TRUE(Flag(c, "isDragging")) << r.row;
        }
        Builtin("instance_destroy", c);
        if (mate) Builtin("instance_destroy", mate);
    }
}

constexpr int kEitherYang = 9;

// Pairing: a following Yin pairs only with a following Yang. One Yin and two Yangs: the Yin scanning first pairs with
// both in turn and keeps the second, the first Yang keeping the Yin (one-sided); a Yang scanning first pairs alone.
TEST_F(RoamerTest, YinAndYangPairOnlyAcrossKinds)
{
    Set(m_lure, "state", 2);
    Set(m_lure, "x", 3000);
    Set(m_lure, "y", 2000);
    const struct
    {
        const char* row;
        const char* kinds[3];
        int runFirst;     // the fish whose step runs
        int partnerOf[3]; // index of each one's partner afterwards, -1 none
    } rows[] = {
        {"two Yins never pair", {"Yin", "Yin", nullptr}, 0, {-1, -1, -1}},
        {"a Yin and a Yang pair", {"Yin", "Yang", nullptr}, 0, {1, 0, -1}},
        {"the Yin first: keeps one, both keep it", {"Yin", "Yang", "Yang"}, 0, {kEitherYang, 0, 0}},
        {"a Yang first: pairs alone", {"Yin", "Yang", "Yang"}, 1, {1, 0, -1}},
    };
    for (const auto& r : rows)
    {
        CInstance* fish[3] = {};
        for (int n = 0; n < 3; ++n)
            if (r.kinds[n])
            {
                fish[n] = Fish(r.kinds[n], 3000 + n, 2000);
                Set(fish[n], "followingLure", true);
                Set(fish[n], "lunge_mod", 1);
                Set(fish[n], "base_lunge_mod", 1);
            }
        Step(fish[r.runFirst]);
        for (int n = 0; n < 3; ++n)
        {
            if (!fish[n]) continue;
            const int32_t got = static_cast<int32_t>(Num(fish[n], "partner"));
            if (r.partnerOf[n] == kEitherYang)
                EXPECT_TRUE(got == Id(fish[1]) || got == Id(fish[2])) << r.row << ": fish " << n;
            else
                EXPECT_EQ(got, r.partnerOf[n] < 0 ? -1 : Id(fish[r.partnerOf[n]])) << r.row << ": fish " << n;
        }
        for (CInstance* f : fish)
            if (f) Builtin("instance_destroy", f);
    }
}

// A pair: only a paired fish runs the lunge check; while one is hooked the other circles it; pulled out of the water
// still hooked, both are unpaired in that step; a partner that is gone unpairs the fish.
TEST_F(RoamerTest, AYinYangPairBitesTogetherAndSplitsWhenPulledOut)
{
    Set(m_lure, "state", 2);
    Set(m_lure, "x", 3000);
    Set(m_lure, "y", 2000);
    CInstance* yin = Fish("Yin", 3010, 2000);
    CInstance* yang = Fish("Yang", 3020, 2000);
    for (CInstance* f : {yin, yang})
    {
        Set(f, "lungeCooldown", 100);
        Set(f, "base_lunge_mod", 1);
    }
    Set(yin, "stunned", 0);
    Set(yang, "stunned", 0);
    // Unpaired, right by the lure: no lunge, it starts following instead.
    Step(yin);
    EXPECT_EQ(Num(yin, "lungeCooldown"), 100) << "no lunge check";
    EXPECT_TRUE(Flag(yin, "followingLure"));
    Step(yang);
    EXPECT_EQ(static_cast<int32_t>(Num(yang, "partner")), Id(yin));
    EXPECT_EQ(static_cast<int32_t>(Num(yin, "partner")), Id(yang));
    Step(yin);
    EXPECT_EQ(Num(yin, "lungeCooldown"), 99) << "paired: the lunge check runs";
    // The Yang is hooked while the lure is in the water: the Yin circles it and the pair holds.
    Set(yang, "state", kHooked);
    Set(yang, "x", 3300);
    Set(yang, "y", 2100);
    Step(yin);
    EXPECT_EQ(Num(yin, "start_x"), 3300);
    EXPECT_EQ(Num(yin, "start_y"), 2100);
    EXPECT_EQ(static_cast<int32_t>(Num(yin, "partner")), Id(yang));
    // Pulled out still hooked: both cleared.
    Set(m_lure, "state", 3);
    Step(yin);
    EXPECT_EQ(Num(yin, "partner"), -1);
    EXPECT_EQ(Num(yang, "partner"), -1);
    // A partner that is gone: unpaired, no error.
    Set(yin, "partner", Id(yang));
    Builtin("instance_destroy", yang);
    Step(yin);
    EXPECT_EQ(Num(yin, "partner"), -1);
}

// The circling: at one clock time a Yin and a Yang on one centre steer to opposite points 100 px from it.
TEST_F(RoamerTest, YinAndYangCircleOppositeSides)
{
    CInstance* yin = Fish("Yin", 3000, 2000);
    CInstance* yang = Fish("Yang", 3000, 2000);
    for (CInstance* f : {yin, yang})
        Set(f, "stunned", 0);
    Step(yin);
    Step(yang);
    const double ax = Num(yin, "target_x") - Num(yin, "start_x"), ay = Num(yin, "target_y") - Num(yin, "start_y");
    const double bx = Num(yang, "target_x") - Num(yang, "start_x"), by = Num(yang, "target_y") - Num(yang, "start_y");
    EXPECT_NEAR(std::hypot(ax, ay), 100, 1e-3);
    EXPECT_NEAR(ax + bx, 0, 1e-3);
    EXPECT_NEAR(ay + by, 0, 1e-3);
}

} // namespace roamer_test
