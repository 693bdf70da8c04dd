// The late large fish and the deep schools on a small fixture room (Keeper, Rod, Lure in the water, Camera): the
// class's steering, the escape-trail bite of its fourteen members, the trailing fight in its late and early forms,
// the returns, the deep schooling step with the Nightfish Sire's hunt, the companions (the Mizifin's night light,
// the Pellow's tease and escape, the Chompy's Crayfin) and the sleeping Bonefish.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

RValue* pwl_Script_set_night_safe(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* pwl_Script_fish_avoid_fish(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** argv);

namespace late_fish
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_dead = game::fish::fs_dead, fs_special = game::fish::fs_special, fs_bombed = game::fish::fs_bombed,
                 fs_nighthide = game::fish::fs_nighthide, fs_nullstate = game::fish::fs_nullstate,
                 fs_deadfloat = game::fish::fs_deadfloat;
constexpr double kNear = 1e-6;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}
// A flag, false while it was never set.
bool Flag(CInstance* instance, const char* name)
{
    const pwl::Value v = Get(instance, name);
    return !v.undefined() && static_cast<bool>(v);
}

class LateFishTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Fish",     "FishSmall", "FishMedium", "FishLarge", "FishHuge", "FishLargeLate",
                              "Conga",    "Gupper",    "Swaller",    "Lemonback", "Santu",    "Gorbon",
                              "Pellow",   "Luifin",    "Mizifin",    "Chompy",    "Crayfin",  "Thresher",
                              "Koin",     "Tik_Tik",   "Carver",     "Cavefish",  "Bonefish", "Nightfish_Sire",
                              "Snobfish", "Pather"});
        // The trails and the Thresher's lap: lines from their first points; 48 and 36 lie in the room.
        const auto line = [&](int32_t index, float x0, float y0, float x1, float y1)
        {
            gamedata::PathDesc p{.name = "pth_" + std::to_string(index), .kind = 0, .closed = false};
            p.points = {{x0, y0, 100}, {x1, y1, 100}};
            m_world.Path(index, p);
        };
        line(36, 24000, 6000, 30000, 7000);
        line(37, 0, 0, 2000, -300);
        line(38, 0, 0, 1500, 200);
        line(39, 0, 0, 1200, 400);
        line(42, 0, 0, 2500, -200);
        line(43, 0, 0, 200, 0);
        line(44, 0, 0, 600, 150);
        line(48, 14000, 6200, 17000, 6800);
        // A Snobfish is found by a circle, which needs a mask.
        gamedata::SpriteDesc blob{.name = "spr_test_blob", .width = 20, .height = 20};
        blob.bboxRight = blob.bboxBottom = 19;
        blob.xOrigin = blob.yOrigin = 10;
        blob.frames = {-1};
        blob.masks = {gamedata::MakeMask(20, 20, [](int32_t, int32_t) { return true; })};
        m_world.ObjectSprite(m_world.Find("Snobfish"), m_world.Sprite(blob));
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        Set(m_keeper, "clock", 0);
        Set(m_keeper, "experience", 0);
        PlaceRod();
        PlaceLure();
        PlaceCamera();
    }

    void Dt(double dt)
    {
        Set(m_keeper, "DELTA_INSTANT", dt);
        Set(m_keeper, "time_scalar", 1);
    }
    CInstance* Trail(CInstance* f) { return Instance_Find(int32_t(Real(f, "trail"))); }
    // A free hook for the next bite.
    void EmptyHook()
    {
        Set(m_lure, "fish", -1);
        Set(m_lure, "hookedFishSize", 0);
        Set(m_lure, "size", 3);
        Set(m_lure, "canBite", true);
    }
    void At(CInstance* f, double x, double y)
    {
        Set(f, "x", x);
        Set(f, "y", y);
    }
};

// ---- The steering of the class ----

TEST_F(LateFishTest, TheClassSteersHoldsItsHomeBoxAndRecordsItsSafePlace)
{
    // The home box about where the fish was made.
    for (const auto& [y, top, bottom] : {std::tuple{2000.0, 1394.0, 4000.0}, {4000.0, 2000.0, 6000.0}})
    {
        CInstance* f = Fish("Gorbon", 9000, y);
        EXPECT_EQ(Real(f, "min_y"), std::max(1394.0, y - 1000)) << "Gorbon's own box";
        CInstance* g = Fish("Pellow", 9000, y);
        EXPECT_EQ(Real(g, "min_y"), top) << y;
        EXPECT_EQ(Real(g, "max_y"), bottom) << y;
        EXPECT_EQ(Real(g, "min_x"), 7000);
        EXPECT_EQ(Real(g, "target_index"), Obj("Pellow"));
        EXPECT_NEAR(Real(g, "chase_rate"), 0.025, kNear);
        EXPECT_NEAR(Real(g, "chase_drag"), 0.75, kNear);
    }
    Dt(1);
    CInstance* f = Fish("Gorbon", 6000, 2000);
    Set(f, "target_timer", 1000);
    // Above the water line it only falls back, by 1 a step whatever the frame time, its speed unlimited.
    At(f, 6000, 1100);
    Set(f, "hspeed", 0);
    Set(f, "vspeed", 0);
    Dt(3);
    UserEvent(f, 0);
    EXPECT_EQ(Real(f, "vspeed"), 1);
    EXPECT_EQ(Real(f, "speed"), 1);
    Dt(1);
    // The drag and the limits: 9 x 0.98 with a target (stunned, so nothing steers); without one it relaxes towards 5.
    const struct
    {
        double x, target, stunned, speed, hspeed;
    } rows[] = {
        {6000, 123456, 5, 8.82, 8.82},
        {6000, -1, 5, 8.82 + (5 - 8.82) * 0.02, 8.82 + (5 - 8.82) * 0.02},
        {23500, -1, 0, 4.9, 4.9 - 5}, // pushed left beyond x 23000
        {22900, -1, 0, 4.9, 4.9},
    };
    for (const auto& r : rows)
    {
        CInstance* g = Fish("Gorbon", r.x, 2000);
        Set(g, "target_timer", 1000);
        Set(g, "stunned", r.stunned);
        Set(g, "target", r.target);
        Set(g, "direction", 0);
        Set(g, "speed", r.speed == 4.9 ? 5 : 9);
        UserEvent(g, 0);
        EXPECT_NEAR(Real(g, "hspeed"), r.hspeed, 1e-5) << r.x << " " << r.target;
        EXPECT_EQ(Real(g, "target_timer"), r.stunned > 0 ? 1000 : 999) << "a stunned fish does not count down";
    }
    // The long-term safe place is taken once every 60 steps of the Keeper's clock, staggered by id.
    const double id = Id(f);
    Set(f, "stunned", 0);
    At(f, 6000, 2000);
    for (const auto& [clock, safe, kept] : {std::tuple{id + 120, 777.0, 777.0}, {id + 121, 888.0, 777.0}})
    {
        Set(m_keeper, "clock", clock);
        Set(f, "safe_x", safe);
        UserEvent(f, 0);
        EXPECT_EQ(Flag(f, "record_safe"), safe == 777.0) << clock - id;
        EXPECT_EQ(Real(f, "long_safe_x"), kept);
    }
    // Stunned, the short-term safe point creeps 0.1 towards the long-term one.
    Set(f, "stunned", 5);
    Set(f, "safe_x", 1000);
    Set(f, "safe_y", 2000);
    Set(f, "long_safe_x", 2000);
    Set(f, "long_safe_y", 2000);
    UserEvent(f, 0);
    EXPECT_NEAR(Real(f, "safe_x"), 1000.1, 1e-6);
}

TEST_F(LateFishTest, ASearchFindsItsKindAndTwoThatFindEachOtherDoNotCircle)
{
    Dt(1);
    CInstance* a = Fish("Santu", 9000, 3000);
    CInstance* b = Fish("Santu", 9300, 3000);
    for (CInstance* f : {a, b})
        Set(f, "target_timer", -1);
    UserEvent(a, 0);
    EXPECT_EQ(Real(a, "target"), Id(b));
    UserEvent(b, 0);
    EXPECT_EQ(Real(b, "target"), -1) << "the second to search drops the fish that chases it";
    EXPECT_EQ(Real(b, "target_timer"), 150);
    // With circling allowed (the Luifin and Mizifin) each keeps the other.
    CInstance* lu = Fish("Luifin", 12000, 3000);
    CInstance* mi = Fish("Mizifin", 12300, 3000);
    EXPECT_EQ(Real(mi, "lu"), Id(lu));
    EXPECT_EQ(Real(lu, "mizi"), -4) << "made before any Mizifin";
    for (CInstance* f : {lu, mi})
        Set(f, "target_timer", -1);
    UserEvent(lu, 0);
    UserEvent(mi, 0);
    EXPECT_EQ(Real(lu, "target"), Id(mi));
    EXPECT_EQ(Real(mi, "target"), Id(lu));
}

// Among many large fish the push comes from the neighbours within the radius alone, as a visit of them all gives it.
TEST_F(LateFishTest, AvoidingACrowdedClassPushesAsEveryNeighbourWould)
{
    CInstance* f = Fish("Gorbon", 5000, 3000);
    double wantH = 0, wantV = 0;
    for (int32_t k = 0; k < 40; ++k)
    {
        const double nx = 5000 + std::fmod(k * 137.0, 1300) - 650, ny = 3000 + std::fmod(k * 311.0, 1100) - 550;
        Make(Obj("Cowfish"), nx, ny);
        const double dx = 5000 - nx, dy = 3000 - ny, sq = dx * dx + dy * dy;
        if (sq >= 500 * 500) continue;
        const double push = 100000 * 0.2 / std::max(sq, 1.0), d = std::sqrt(sq);
        wantH += d > 0 ? push * dx / d : push;
        wantV += d > 0 ? push * dy / d : 0;
    }
    Set(f, "hspeed", 0);
    Set(f, "vspeed", 0);
    Call(pwl_Script_fish_avoid_fish, f, {Obj("FishLarge"), 500, 0.2});
    EXPECT_NEAR(Real(f, "hspeed"), wantH, 1e-4 + std::abs(wantH) * 1e-6);
    EXPECT_NEAR(Real(f, "vspeed"), wantV, 1e-4 + std::abs(wantV) * 1e-6);
    EXPECT_NE(wantH, 0);
}

// ---- The escape-trail bite ----

TEST_F(LateFishTest, EveryMemberLaysOneTrailAtSpeedZeroAndLoadsItsFight)
{
    const struct
    {
        const char* species;
        int32_t path;
        char at; // s: the start point, h: here, a: the path's own first point
        double uses, length, maxForce;
        bool topUp, staysOut;
    } rows[] = {
        {"Conga", 37, 's', 100, 96, 20, false, false},   {"Gupper", 38, 's', 3, 120, 15, false, false},
        {"Swaller", 38, 's', 10, 120, 15, false, false}, {"Lemonback", 38, 's', 10, 120, 15, false, false},
        {"Santu", 38, 's', 1, 150, 15, false, false},    {"Gorbon", 38, 's', 2, 120, 15, false, false},
        {"Pellow", 38, 's', 1, 120, 15, false, false},   {"Luifin", 38, 's', 10, 120, 15, false, true},
        {"Mizifin", 38, 's', 10, 120, 15, false, true},  {"Chompy", 38, 's', 10, 120, 15, false, false},
        {"Carver", 43, 'h', 4, 300, -1, true, false},    {"Thresher", 48, 'a', 1, 200, -1, true, false},
        {"Koin", 39, 'h', 10, 200, -1, true, false},     {"Tik_Tik", 42, 's', 2, 30, -1, true, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.species);
        EmptyHook();
        CInstance* f = Fish(r.species, 20000, 3000);
        At(f, 20400, 3300);
        Set(f, "stamina", 50);
        const int32_t before = Count("Pather");
        UserEvent(f, 7);
        ASSERT_EQ(Count("Pather"), before + 1);
        CInstance* t = Trail(f);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Real(t, "path_index"), r.path);
        EXPECT_EQ(Real(t, "path_speed"), 0);
        const double wx = r.at == 's' ? 20000 : r.at == 'h' ? 20400 : 14000;
        const double wy = r.at == 's' ? 3000 : r.at == 'h' ? 3300 : 6200;
        EXPECT_NEAR(Real(t, "x"), wx, 1e-3);
        EXPECT_NEAR(Real(t, "y"), wy, 1e-3);
        EXPECT_EQ(Real(f, "stamina_recharge_uses"), r.uses);
        EXPECT_EQ(Real(f, "recharge_length"), r.length);
        EXPECT_EQ(Real(f, "stamina_recharge"), 0);
        if (r.maxForce > 0)
        {
            EXPECT_EQ(Real(f, "max_thrall_force"), r.maxForce);
        }
        EXPECT_EQ(Real(f, "stamina"), r.topUp ? Real(f, "MAX_STAMINA") : 50);
        if (r.staysOut)
        {
            EXPECT_FALSE(Flag(f, "sleepUnderChasm"));
        }
        // A second bite replaces the trail; one cancelled by the inherited bite still lays a new one.
        const int32_t first = Id(t);
        EmptyHook();
        Set(f, "nullify_bite", true);
        Set(f, "stamina_recharge_uses", 0);
        UserEvent(f, 7);
        EXPECT_EQ(Count("Pather"), before + 1);
        EXPECT_FALSE(Alive(first));
        EXPECT_EQ(Real(f, "state"), fs_returning) << "cancelled";
        EXPECT_EQ(Real(f, "stamina_recharge_uses"), r.uses);
    }
}

TEST_F(LateFishTest, AChompyWhoseCrayfinIsOnTheHookOnlyPullsTheLine)
{
    CInstance* c = Fish("Chompy", 20000, 3000);
    CInstance* hope = Instance_Find(int32_t(Real(c, "hope")));
    ASSERT_NE(hope, nullptr);
    EXPECT_EQ(Real(hope, "object_index"), Obj("Crayfin"));
    EXPECT_EQ(Real(hope, "x"), 20300);
    EXPECT_EQ(Real(hope, "y"), 3300);
    EXPECT_EQ(Real(hope, "target"), Id(c));
    EXPECT_EQ(Real(c, "target_index"), Obj("Crayfin"));
    Set(m_lure, "fish", Id(hope));
    Set(m_lure, "hookedFishSize", 2);
    Set(c, "jaw_offset", 0.7);
    const int32_t pathers = Count("Pather");
    UserEvent(c, 7);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 301);
    EXPECT_EQ(Real(c, "jaw_offset"), 0);
    EXPECT_EQ(Real(c, "trail"), -1);
    EXPECT_EQ(Count("Pather"), pathers);
    EXPECT_EQ(Real(m_lure, "fish"), Id(hope));
}

// ---- The trailing fight ----

TEST_F(LateFishTest, TheLateFightRestsAtOneHundredRefillsAndHoldsItsTrail)
{
    EmptyHook();
    CInstance* c = Fish("Conga", 1000, 2000);
    UserEvent(c, 7);
    CInstance* t = Trail(c);
    ASSERT_NE(t, nullptr);
    Set(c, "state", fs_hooked);
    // Stamina exactly 100, or above it by less than the engine's tolerance, rests; just above drags.
    for (const auto& [stamina, drags] : {std::pair{100.0, false}, {100.000005, false}, {101.0, true}})
    {
        Set(c, "stamina", stamina);
        Set(c, "stamina_recharge", 0);
        UserEvent(c, 3);
        EXPECT_EQ(Flag(c, "isDragging"), drags) << stamina;
    }
    EXPECT_FALSE(Flag(t, "stopped")) << "the drag sent the resume";
    // Conga's refill comes on the 97th counted resting step.
    Set(c, "stamina", 100);
    Set(c, "stamina_recharge", 0);
    for (int32_t k = 1; k <= 96; ++k)
        UserEvent(c, 3);
    EXPECT_EQ(Real(c, "stamina"), 100);
    EXPECT_TRUE(Flag(t, "stopped"));
    UserEvent(c, 3);
    EXPECT_EQ(Real(c, "stamina"), 140);
    EXPECT_EQ(Real(c, "stamina_recharge_uses"), 99);
    // Reeling sets the reel value even at rest.
    Set(c, "stamina", 100);
    Set(c, "thrall_force", 3);
    Set(m_lure, "wasJustReeling", true);
    UserEvent(c, 3);
    EXPECT_EQ(Real(c, "thrall_force"), 10);
    Set(m_lure, "wasJustReeling", false);
    // A fouled line holds the trail at 0 while the fish drags.
    Set(m_lure, "fowled", true);
    Set(c, "stamina", 140);
    UserEvent(c, 3);
    EXPECT_TRUE(Flag(c, "isDragging"));
    EXPECT_EQ(Real(t, "path_speed"), 0);
    Set(m_lure, "fowled", false);
    UserEvent(c, 3);
    EXPECT_GT(Real(t, "path_speed"), 0);
    EXPECT_FALSE(Flag(c, "full_reset"));
}

TEST_F(LateFishTest, TheEarlyFightHasItsOwnConstantsAndRests)
{
    // A Thresher deeper than y 7000 is refilled before the gate and never rests.
    EmptyHook();
    At(m_lure, 15000, 7500);
    CInstance* th = Fish("Thresher", 15000, 7500);
    UserEvent(th, 7);
    CInstance* trail = Trail(th);
    ASSERT_NE(trail, nullptr);
    Set(th, "state", fs_hooked);
    Set(th, "stamina", 50);
    UserEvent(th, 3);
    EXPECT_TRUE(Flag(th, "isDragging"));
    EXPECT_EQ(Real(th, "stamina"), 250);
    Set(m_lure, "wasJustReeling", true);
    UserEvent(th, 3);
    EXPECT_EQ(Real(th, "thrall_force"), 15) << "the early form's reel value";
    Set(m_lure, "wasJustReeling", false);
    // Carver's refills grow as its uses run out.
    EmptyHook();
    At(m_lure, 1000, 2000);
    CInstance* cv = Fish("Carver", 1000, 2000);
    UserEvent(cv, 7);
    Set(cv, "state", fs_hooked);
    Set(cv, "recharge_length", 0);
    std::vector<double> refills;
    for (int32_t k = 0; k < 5; ++k)
    {
        Set(cv, "stamina", 100);
        UserEvent(cv, 3);
        refills.push_back(Real(cv, "stamina"));
    }
    EXPECT_EQ(refills, (std::vector<double>{140, 160, 180, 200, 100}));
    EXPECT_EQ(Real(Trail(cv), "path_speed"), 0) << "held while resting";
}

// ---- The returns ----

TEST_F(LateFishTest, TheTrailReturnsRunBackAndHandOverNearTheStart)
{
    for (const auto& [species, dt] : {std::pair{"Thresher", 1.0}, {"Tik_Tik", 2.0}})
    {
        SCOPED_TRACE(species);
        Dt(dt);
        EmptyHook();
        CInstance* f = Fish(species, 20000, 3000);
        UserEvent(f, 7);
        CInstance* t = Trail(f);
        ASSERT_NE(t, nullptr);
        Set(t, "path_position", 0.5);
        const double tx = Real(t, "x"), ty = Real(t, "y");
        At(f, tx - 300, ty - 400);
        Set(f, "state", fs_returning);
        Set(f, "full_reset", false);
        UserEvent(f, 2);
        EXPECT_EQ(Real(t, "path_speed"), -40 * dt);
        EXPECT_NEAR(Real(f, "speed"), 0.2 * 500 * dt, 1e-6);
        EXPECT_NEAR(Real(f, "direction"), 360 - std::atan2(400, 300) * 180 / M_PI, 1e-4) << "down and right";
        EXPECT_FALSE(Flag(f, "full_reset"));
        // Below 0.05 of its path the return hands over to the journey home.
        Set(t, "path_position", 0.04);
        UserEvent(f, 2);
        EXPECT_TRUE(Flag(f, "full_reset"));
    }
    Dt(1);
    // The one test: straight back to swimming, nothing moved.
    CInstance* c = Fish("Conga", 9000, 3000);
    Set(c, "state", fs_returning);
    UserEvent(c, 2);
    EXPECT_EQ(Real(c, "state"), fs_onpath);
    EXPECT_EQ(Real(c, "x"), 9000);
    // A Koin whose trail is gone goes home the usual way.
    EmptyHook();
    CInstance* k = Fish("Koin", 9000, 3000);
    UserEvent(k, 7);
    Builtin("instance_destroy", k, {Real(k, "trail")});
    Set(k, "state", fs_returning);
    Set(k, "full_reset", false);
    At(k, 9500, 3000);
    UserEvent(k, 2);
    EXPECT_FALSE(Flag(k, "full_reset"));
}

// ---- The deep schools ----

TEST_F(LateFishTest, TheDeepSchoolsSinkArePulledHomeAndSkipSchoolingWhileStunned)
{
    // Sinking above y 5000, the pull home beyond the row's distance.
    const struct
    {
        const char* species;
        double sx, sy, x, y, hspeed, vspeed;
    } rows[] = {
        {"Carver", 10000, 5000, 10000, 5000, 0, 0},           {"Carver", 10000, 5000, 10000, 4999.9, 0, 0.1},
        {"Carver", 10000, 12000, 4000, 12000, 0.6, 0},        {"Carver", 10000, 12000, 10000, 6000, 0, 6},
        {"Carver", 10000, 12000, 10000, 7000, 0, 0},          {"Cavefish", 10000, 12000, 10000, 6000, 0, 6},
        {"Nightfish_Sire", 10000, 12000, 10000, 11100, 0, 9}, {"Nightfish_Sire", 10000, 12000, 10000, 11150, 0, 0},
    };
    for (const auto& r : rows)
    {
        CInstance* f = Fish(r.species, r.sx, r.sy);
        At(f, r.x, r.y);
        Set(f, "hspeed", 0);
        Set(f, "vspeed", 0);
        UserEvent(f, 0);
        EXPECT_NEAR(Real(f, "hspeed"), r.hspeed, 1e-6) << r.species << " " << r.x << " " << r.y;
        EXPECT_NEAR(Real(f, "vspeed"), r.vspeed, 1e-6) << r.species << " " << r.x << " " << r.y;
        Builtin("instance_destroy", f, {});
    }
    // A Cavefish stunned for 60 steps schools again on the 61st: 0.02 x (330 - 230) towards its partner.
    CInstance* a = Fish("Cavefish", 30000, 9000);
    CInstance* b = Fish("Cavefish", 30330, 9000);
    Set(a, "pal", Id(b));
    Set(a, "stunned", 60);
    std::vector<int32_t> schooled;
    for (int32_t k = 1; k <= 61; ++k)
    {
        At(a, 30000, 9000);
        At(b, 30330, 9000);
        Set(a, "hspeed", 0);
        Set(a, "vspeed", 0);
        UserEvent(a, 0);
        if (std::abs(Real(a, "hspeed") - 2) < 1e-9) schooled.push_back(k);
    }
    EXPECT_EQ(schooled, std::vector<int32_t>{61});
}

TEST_F(LateFishTest, TheNightfishSireKillsASnobfishBehindItAndTakesAHookedOnesPlace)
{
    for (const bool hooked : {false, true})
    {
        SCOPED_TRACE(hooked ? "hooked" : "free");
        CInstance* sire = Fish("Nightfish_Sire", 1500, 6000);
        At(m_lure, 1000, 6000);
        CInstance* snob = Fish("Snobfish", 1400, 6000);
        Set(snob, "state", hooked ? fs_hooked : fs_onpath);
        Set(m_lure, "fish", hooked ? Id(snob) : -1);
        Set(m_lure, "hookedFishSize", hooked ? 1 : 0);
        Set(sire, "direction", 0);
        Set(sire, "speed", 0);
        UserEvent(sire, 0);
        EXPECT_EQ(Real(sire, "snob"), Id(snob)) << "found 100 pixels behind";
        EXPECT_TRUE(Alive(Id(snob)));
        // Exactly 20 pixels is no kill; 19.5 is.
        for (const auto& [gap, killed] : {std::pair{20.0, false}, {19.5, true}})
        {
            At(snob, 1500 - gap, 6000);
            At(sire, 1500, 6000);
            UserEvent(sire, 0);
            EXPECT_EQ(!Alive(Id(snob)), killed) << gap;
        }
        EXPECT_EQ(Real(sire, "snob_delay"), 10);
        EXPECT_EQ(Real(sire, "snob"), -1);
        EXPECT_EQ(Real(sire, "state"), hooked ? fs_hooked : fs_onpath);
        if (hooked)
        {
            EXPECT_EQ(Real(m_lure, "fish"), Id(sire));
            EXPECT_EQ(Real(m_lure, "hookedFishSize"), 3);
        }
        Builtin("instance_destroy", sire, {});
    }
}

// ---- The companions ----

TEST_F(LateFishTest, TheMizifinCarriesABulbfishAtNightAndEatsItAtDaybreak)
{
    // Minute 51 of the UTC clock is night.
    const int64_t hour = Calendar() - Calendar() % 3600;
    SetCalendar(hour + 51 * 60);
    Call(pwl_Script_set_night_safe, m_keeper, {});
    ASSERT_TRUE(Flag(m_keeper, "night"));
    CInstance* m = Fish("Mizifin", 10000, 7000);
    CInstance* bulb = Make(Obj("Bulbfish"), 10300, 7000);
    for (const auto& [name, v] : {std::pair{"state", 0.0},
                                  {"life", 3.0},
                                  {"MAX_LIFE", 3.0},
                                  {"light2", -1.0},
                                  {"old_depth", 5.0},
                                  {"image_angle", 0.0},
                                  {"image_index", 0.0}})
        Set(bulb, name, v);
    Set(m, "state", fs_nighthide);
    UserEvent(m, 15);
    EXPECT_EQ(Real(m, "nightlight_target"), Id(bulb)) << "in sight and within 1000 in the deep";
    EXPECT_EQ(Real(m, "nightlight"), -1);
    At(m, 10295, 7000);
    Set(m, "image_angle", 0);
    UserEvent(m, 15);
    ASSERT_EQ(Real(m, "nightlight"), Id(bulb));
    Builtin("event_perform", m, {3, 0});
    EXPECT_EQ(Real(bulb, "state"), fs_nullstate);
    EXPECT_NEAR(Real(bulb, "x"), 10295 - 25, 1e-6) << "25 pixels ahead of it, at image_angle + 180";
    EXPECT_GT(Real(bulb, "light2"), 0);
    EXPECT_EQ(Real(bulb, "image_index"), 4);
    EXPECT_EQ(Real(bulb, "depth"), -13);
    // Daybreak: eaten.
    SetCalendar(hour + 3600 + 10 * 60);
    Call(pwl_Script_set_night_safe, m_keeper, {});
    ASSERT_FALSE(Flag(m_keeper, "night"));
    Builtin("event_perform", m, {3, 0});
    EXPECT_EQ(Real(bulb, "life"), 2);
    EXPECT_EQ(Real(bulb, "state"), fs_deadfloat);
    EXPECT_EQ(Real(bulb, "depth"), 5);
    EXPECT_EQ(Real(m, "nightlight"), -1);
}

TEST_F(LateFishTest, APellowCircles182StepsBeforeItBitesAndBreaksFreeAtTheShore)
{
    CInstance* p = Fish("Pellow", 1150, 2000);
    Set(p, "state", fs_lunging);
    UserEvent(p, 1);
    EXPECT_TRUE(Flag(p, "been_close"));
    EXPECT_EQ(Real(p, "speed"), 1);
    for (int32_t k = 1; k <= 181; ++k)
    {
        At(p, 1150, 2000);
        UserEvent(p, 1);
    }
    EXPECT_EQ(Real(p, "follow_delay"), 181);
    EXPECT_FALSE(Flag(p, "go_for_bait"));
    At(p, 1150, 2000);
    UserEvent(p, 1);
    EXPECT_TRUE(Flag(p, "go_for_bait"));
    EXPECT_EQ(Real(p, "follow_delay"), 181);
    // Out of the lunge the tease starts afresh.
    Set(p, "state", fs_onpath);
    Builtin("event_perform", p, {3, 0});
    EXPECT_FALSE(Flag(p, "go_for_bait"));
    // Hooked left of x 3000 it breaks free; at 3000 only by a sell hut near the player (none here).
    for (const auto& [px, runs] : {std::pair{2999.0, true}, {3000.0, false}})
    {
        CInstance* q = Fish("Pellow", px, 2000);
        Set(q, "state", fs_hooked);
        Builtin("event_perform", q, {3, 0});
        EXPECT_EQ(Flag(q, "running"), runs) << px;
        EXPECT_EQ(Real(q, "state"), runs ? fs_returning : fs_hooked);
    }
    CInstance* hut = Make(Obj("SellHut"), 30, 1244);
    CInstance* q = Fish("Pellow", 3000, 2000);
    Set(q, "state", fs_hooked);
    Builtin("event_perform", q, {3, 0});
    EXPECT_TRUE(Flag(q, "running")) << "the player within 50 of the hut";
    Builtin("instance_destroy", hut, {});
    // Running off: faster to the right each step, dead once past the camera by more than 3000.
    Dt(2);
    At(q, 1000 + 3000, 2000);
    Set(q, "hspeed", 0);
    UserEvent(q, 2);
    EXPECT_EQ(Real(q, "hspeed"), 2);
    EXPECT_EQ(Real(q, "state"), fs_returning);
    At(q, 1000 + 3001, 2000);
    UserEvent(q, 2);
    EXPECT_EQ(Real(q, "state"), fs_dead);
}

// ---- The Bonefish ----

TEST_F(LateFishTest, TheBonefishSleepsUntilABombAndThenHuntsOrFollowsItsEscape)
{
    CInstance* b = Fish("Bonefish", 24000, 6000);
    EXPECT_EQ(Real(b, "state"), fs_special);
    EXPECT_TRUE(Flag(b, "sleeping"));
    UserEvent(b, 8);
    EXPECT_NEAR(Real(b, "depth"), 1.1, kNear);
    Set(b, "state", fs_onpath);
    UserEvent(b, 0);
    EXPECT_EQ(Real(b, "state"), fs_special) << "a sleeper put on its path goes back to sleep";
    // A bomb wakes it with an escape marker on path 36.
    Set(b, "state", fs_bombed);
    Builtin("event_perform", b, {3, 2});
    EXPECT_EQ(Real(b, "state"), fs_onpath);
    EXPECT_FALSE(Flag(b, "sleeping"));
    CInstance* escape = Instance_Find(int32_t(Real(b, "escape")));
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(Real(escape, "path_index"), 36);
    EXPECT_EQ(Real(escape, "path_speed"), 10);
    // Deep, it follows the marker and never checks the lure.
    UserEvent(b, 0);
    EXPECT_EQ(Real(b, "state"), fs_onpath);
    EXPECT_LE(Real(b, "speed"), 10);
    // Higher up it hunts: each retarget draws a roll; below 0.3 a Bonefish, else a late fish unless it keeps none
    // above 0.983.
    CInstance* other = Fish("Bonefish", 30000, 3000);
    Set(other, "state", fs_onpath);
    CInstance* conga = Fish("Conga", 40000, 3000);
    std::vector<double> rolls;
    for (int32_t k = 0; k < 400; ++k)
    {
        const double before = Real(b, "target");
        At(b, 24000, 3000);
        At(other, 30000, 3000);
        Set(b, "target_timer", -1);
        UserEvent(b, 0);
        const double roll = Real(b, "roll"), target = Real(b, "target");
        rolls.push_back(roll);
        if (roll < 0.3)
            EXPECT_EQ(target, Id(other)) << roll;
        else if (before < 0 || roll < 0.983)
            EXPECT_EQ(target, Id(conga)) << roll;
        else
            EXPECT_EQ(target, -1) << roll;
    }
    EXPECT_LT(*std::min_element(rolls.begin(), rolls.end()), 0.3);
    EXPECT_GT(*std::max_element(rolls.begin(), rolls.end()), 0.983);
    // Hooked: the phases by the lift above y 1289 and the fall below 1299.
    Set(b, "state", fs_hooked);
    Set(b, "thrall_state", 0);
    const struct
    {
        double y, phase;
    } lifts[] = {{1300, 0}, {1288, 1}, {1299, 1}, {1300, 2}};
    for (const auto& l : lifts)
    {
        At(b, 5000, l.y);
        At(m_lure, 5000, l.y);
        Set(b, "stamina", 10);
        UserEvent(b, 3);
        EXPECT_EQ(Real(b, "thrall_state"), l.phase) << l.y;
    }
}

} // namespace late_fish

namespace late_fish
{

// The late fish in the game's own world room.
class LateFishWorldTest : public fish_room::WorldRoom
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(EnterWorld(road_game::ReadBytes(PW_DATA_WIN), {"Message"}));
        // Far from the camera the thinning sets fish aside: these stay in play.
        Builtin("instance_activate_all", nullptr);
        Frames(1);
        for (const char* species : kLate)
            for (int32_t k = 0; k < Count(species); ++k)
                if (CInstance* f = First(species, k)) Set(f, "thin_protected_forever", true);
    }
    static constexpr const char* kLate[] = {"Pellow",  "Gupper", "Koin",     "Chompy",   "Crayfin",  "Conga",
                                            "Swaller", "Gorbon", "Luifin",   "Mizifin",  "Tik_Tik",  "Lemonback",
                                            "Santu",   "Carver", "Cavefish", "Thresher", "Bonefish", "Nightfish_Sire"};
};

TEST_F(LateFishWorldTest, TheWorldHoldsTheLateFishWhichSteerAndTheBonefishSleepsUntilABomb)
{
    for (const auto& [species, n] : {std::pair{"Pellow", 1},
                                     {"Gupper", 1},
                                     {"Koin", 1},
                                     {"Chompy", 1},
                                     {"Crayfin", 1},
                                     {"Conga", 2},
                                     {"Swaller", 1},
                                     {"Gorbon", 1},
                                     {"Luifin", 1},
                                     {"Mizifin", 1},
                                     {"Tik_Tik", 2},
                                     {"Lemonback", 1},
                                     {"Santu", 1},
                                     {"Nightfish_Sire", 1},
                                     {"Carver", 2},
                                     {"Cavefish", 2},
                                     {"Thresher", 1},
                                     {"Bonefish", 1}})
        EXPECT_EQ(Count(species), n) << species;
    CInstance* chompy = First("Chompy");
    CInstance* hope = First("Crayfin");
    ASSERT_TRUE(chompy && hope);
    EXPECT_EQ(Real(chompy, "hope"), Real(hope, "id"));
    EXPECT_EQ(Real(hope, "target"), Real(chompy, "id"));
    EXPECT_EQ(Real(First("Mizifin"), "lu"), Real(First("Luifin"), "id"));
    CInstance* bone = First("Bonefish");
    ASSERT_NE(bone, nullptr);
    const double x0 = Real(bone, "x");
    // Ten seconds of play: the late fish pick their targets, the Bonefish lies where it sleeps.
    Frames(600);
    int32_t chasing = 0;
    for (const char* species : {"Conga", "Tik_Tik", "Luifin", "Mizifin", "Koin", "Gorbon"})
        for (int32_t k = 0; k < Count(species); ++k)
            chasing += Real(First(species, k), "target") > 0;
    EXPECT_GE(chasing, 4) << "every late fish searches within 150 steps";
    EXPECT_EQ(Real(bone, "state"), double(game::fish::fs_special));
    EXPECT_EQ(Real(bone, "x"), x0);
    // A bomb's blast: awake on its path, after the escape marker along path 36 into the deep.
    Set(bone, "state", double(game::fish::fs_bombed));
    Frames(1);
    EXPECT_EQ(Real(bone, "state"), double(game::fish::fs_onpath));
    CInstance* escape = Instance_Find(int32_t(Real(bone, "escape")));
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(Real(escape, "path_index"), 36);
    Frames(120);
    EXPECT_GT(Real(escape, "x"), 24000) << "the marker runs along its route";
    EXPECT_GT(Real(bone, "x"), x0 + 200) << "the Bonefish follows it";
    EXPECT_GT(Real(bone, "y"), 5000);
}

} // namespace late_fish

namespace late_fish
{

// The species' own small rules, each on a fish of its own.
TEST_F(LateFishTest, TheSpeciesOwnRulesTakeTheirValues)
{
    // Crayfin: the band pushes of 1 at y 1999 and 3001, none at 2000; an afraid bite undoes the step and backs off.
    for (const auto& [y, push] : {std::pair{1999.0, 1.0}, {3001.0, -1.0}, {2000.0, 0.0}})
    {
        CInstance* c = Fish("Crayfin", 6000, y);
        At(c, 6000, y);
        Set(c, "hspeed", 0);
        Set(c, "vspeed", 0);
        UserEvent(c, 0);
        EXPECT_NEAR(Real(c, "vspeed"), push, 1e-6) << y;
        Builtin("instance_destroy", c, {});
    }
    CInstance* c = Fish("Crayfin", 6000, 2500);
    Set(c, "xprevious", 5990);
    Set(c, "yprevious", 2500);
    Set(c, "direction", 0);
    Set(c, "speed", 4);
    Set(c, "state", fs_lunging);
    UserEvent(c, 7);
    EXPECT_EQ(Real(c, "x"), 5990);
    EXPECT_NEAR(Real(c, "hspeed"), -4, 1e-6);
    EXPECT_TRUE(Flag(c, "fleeing"));
    EXPECT_EQ(Real(c, "state"), fs_onpath);
    // Thresher: at rest 100 right of home, -1 then halved.
    CInstance* th = Fish("Thresher", 6000, 6000);
    Builtin("path_end", th, {});
    At(th, 6100, 6000);
    Set(th, "speed", 0);
    UserEvent(th, 0);
    EXPECT_NEAR(Real(th, "hspeed"), -0.5, 1e-6);
    // Koin: with image_angle 350 and its whiskers at 10, the spring adds -0.2 (the shorter arc).
    CInstance* k = Fish("Koin", 9000, 3000);
    Set(k, "image_angle", 350);
    Set(k, "whisker_angle", 10);
    Set(k, "whisker_angle_vel", 0);
    Builtin("event_perform", k, {3, 0});
    EXPECT_NEAR(Real(k, "whisker_angle_vel"), -0.2 * 0.982, 1e-6);
    // Tik_Tik: its step caps 20.5 to 20.
    CInstance* t = Fish("Tik_Tik", 15000, 2000);
    Set(t, "speed", 20.5);
    Builtin("event_perform", t, {3, 0});
    EXPECT_NEAR(Real(t, "speed"), 20, 1e-5);
    // Chompy: the jaw opens to 1 within 30 pixels of the lure; the lunge speed from its Crayfin's distance (50: the
    // cap 30, 200: 15, 600: 5), and 0 with no Crayfin.
    CInstance* ch = Fish("Chompy", 1010, 2000);
    CInstance* hope = Instance_Find(int32_t(Real(ch, "hope")));
    ASSERT_NE(hope, nullptr);
    Set(ch, "state", fs_lunging);
    for (const auto& [gap, speed] : {std::pair{50.0, 30.0}, {200.0, 15.0}, {600.0, 5.0}})
    {
        At(ch, 1010, 2000);
        At(hope, 1000 + gap, 2000);
        Set(ch, "state", fs_lunging);
        UserEvent(ch, 1);
        EXPECT_NEAR(Real(ch, "LUNGE_SPEED"), speed, 1e-5) << gap;
    }
    At(ch, 1010, 2000);
    Set(ch, "state", fs_lunging);
    UserEvent(ch, 1);
    EXPECT_NEAR(Real(ch, "jaw_offset"), 1, 1e-6);
    // The Chompy's night hide: level with its Crayfin within 200 pixels, pulled to it beyond.
    for (const auto& [gap, matches] : {std::pair{200.0, true}, {200.5, false}})
    {
        At(ch, 5000, 6000);
        At(hope, 5000 + gap, 6000);
        Set(hope, "hspeed", 10);
        Set(hope, "vspeed", 0);
        Set(ch, "hspeed", 0);
        Set(ch, "vspeed", 0);
        Set(ch, "state", fs_nighthide);
        Set(ch, "target_x", -1);
        UserEvent(ch, 15);
        EXPECT_NEAR(Real(ch, "target_x"), matches ? -1 : 5000 + gap, 1e-6) << gap;
    }
    Builtin("instance_destroy", hope, {});
    At(ch, 1010, 2000);
    Set(ch, "state", fs_lunging);
    UserEvent(ch, 1);
    EXPECT_EQ(Real(ch, "LUNGE_SPEED"), 0) << "no Crayfin";
}

} // namespace late_fish
