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
    EXPECT_TRUE(Flag(t, "stopped")) << "the resume the drag sent leaves the trail stopped";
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
                                     {"Mizifin", 2}, // the Luifin's mate, made before it, and the one that binds it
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

RValue* pwl_Script_fish_elast_towards_target(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc,
                                             RValue** argv);

namespace late_fish
{

// The species' swimming rules on top of the class's, in a room deep enough for the night hide's depth limits.
class LateSpeciesTest : public LateFishTest
{
  protected:
    static constexpr double kRoomHeight = 15000;
    // Speeds are kept in single precision.
    static constexpr double kSpeedNear = 1e-6;
    void SetUp() override
    {
        m_world.Room().height = int32_t(kRoomHeight);
        // A wall is a block of 40 x 40 with its origin at the centre.
        gamedata::SpriteDesc block{.name = "spr_test_block", .width = 40, .height = 40};
        block.bboxRight = block.bboxBottom = 39;
        block.xOrigin = block.yOrigin = 20;
        block.frames = {-1};
        block.masks = {gamedata::MakeMask(40, 40, [](int32_t, int32_t) { return true; })};
        m_world.ObjectSprite(m_world.Find("Wall"), m_world.Sprite(block));
        LateFishTest::SetUp();
        Dt(1);
        Builtin("random_set_seed", m_keeper, {70});
    }

    struct Motion
    {
        double x, y, hspeed, vspeed, speed;
    };
    static Motion Now(CInstance* f)
    {
        return {Real(f, "x"), Real(f, "y"), Real(f, "hspeed"), Real(f, "vspeed"), Real(f, "speed")};
    }
    static void Put(CInstance* f, const Motion& m)
    {
        At(f, m.x, m.y);
        Set(f, "hspeed", m.hspeed);
        Set(f, "vspeed", m.vspeed);
    }
    static void At(CInstance* f, double x, double y)
    {
        Set(f, "x", x);
        Set(f, "y", y);
    }
    // What an ancestor's user event alone makes of the fish's motion (run on the fish, then undone); `before` runs
    // first, as the species' own steps that come ahead of the ancestor's.
    static Motion Parent(CInstance* f, const char* ancestor, int32_t user, void (*before)(CInstance*) = nullptr)
    {
        const Motion was = Now(f);
        if (before) before(f);
        Builtin("event_perform_object", f, {Obj(ancestor), 7, 10 + user});
        const Motion after = Now(f);
        Put(f, was);
        return after;
    }
    // The class's own steering leaves the fish's motion as it is: stunned (no search, chase or push), a target (no
    // home box, no relaxing), no drag and no speed limits.
    static void Calm(CInstance* f)
    {
        Set(f, "stunned", 5);
        Set(f, "target_timer", 1000);
        Set(f, "target", 999999);
        Set(f, "drag_coefficient", 1);
        Set(f, "min_speed", 0);
        Set(f, "max_speed", 1000);
    }
    static void Moving(CInstance* f, double hspeed, double vspeed)
    {
        Set(f, "hspeed", hspeed);
        Set(f, "vspeed", vspeed);
    }
    void Night(bool night) { Set(m_keeper, "night", night); }
    // A swimming cat there, holding `held` (-1 for nothing), out of the water so that a chase of its catch gives up.
    CInstance* Cat(double x, double y, double held)
    {
        CInstance* cat = Make(Obj("CatSwim"), x, y);
        Set(cat, "holding", held);
        Set(cat, "holding_gear", false);
        Set(cat, "in_water", false);
        return cat;
    }
    // A living, unhurt Bulbfish on its path.
    CInstance* Bulb(double x, double y)
    {
        CInstance* b = Make(Obj("Bulbfish"), x, y);
        for (const auto& [name, v] : {std::pair{"state", fs_onpath},
                                      {"life", 3.0},
                                      {"MAX_LIFE", 3.0},
                                      {"light2", -1.0},
                                      {"old_depth", 5.0},
                                      {"image_angle", 0.0}})
            Set(b, name, v);
        return b;
    }
};

// ---- Tik_Tik ----

TEST_F(LateSpeciesTest, TikTikBoostsByDayKeepsItsSpeedBandAtNightAndHandsItsTargetOn)
{
    CInstance* t = Fish("Tik_Tik", 15000, 2000);
    Calm(t);
    // By day a boost starts on about one step in 60, each for 120 steps; a running boost adds 3.5 of the frame factor.
    int32_t starts = 0;
    for (int32_t k = 0; k < 3000; ++k)
    {
        Set(t, "boost", false);
        Builtin("alarm_set", t, {2, -1});
        Set(t, "direction", 0);
        Set(t, "speed", 6);
        UserEvent(t, 0);
        if (!Flag(t, "boost"))
        {
            ASSERT_NEAR(Real(t, "speed"), 6, kSpeedNear);
            continue;
        }
        ++starts;
        EXPECT_EQ(Builtin("alarm_get", t, {2}).real(), 120);
        EXPECT_NEAR(Real(t, "speed"), 9.5, kSpeedNear);
    }
    EXPECT_GT(starts, 20);
    EXPECT_LT(starts, 100);
    Dt(2);
    Set(t, "boost", true);
    Set(t, "speed", 6);
    UserEvent(t, 0);
    EXPECT_NEAR(Real(t, "speed"), 13, kSpeedNear) << "3.5 x the frame factor 2";
    Builtin("event_perform", t, {2, 2});
    EXPECT_FALSE(Flag(t, "boost")) << "alarm 2 ends it";
    Dt(1);
    // At night no boost starts; the band lifts slow speeds by 1/0.95 and damps fast ones by 0.95, a running boost
    // first.
    Night(true);
    for (int32_t k = 0; k < 600; ++k)
    {
        Set(t, "speed", 7);
        UserEvent(t, 0);
        ASSERT_FALSE(Flag(t, "boost"));
        ASSERT_NEAR(Real(t, "speed"), 7, kSpeedNear);
    }
    const struct
    {
        double speed;
        bool boost;
        double after;
    } band[] = {{4, false, 4 / 0.95}, {12, false, 11.4}, {7, false, 7},        {5, false, 5},
                {10, false, 10},      {9, true, 11.875}, {1, true, 4.5 / 0.95}};
    for (const auto& b : band)
    {
        Set(t, "boost", b.boost);
        Set(t, "speed", b.speed);
        UserEvent(t, 0);
        EXPECT_NEAR(Real(t, "speed"), b.after, kSpeedNear) << b.speed << (b.boost ? " boosted" : "");
    }
    Set(t, "boost", false);
    // At night it takes on the target of the late large fish it chases, one link a step; not by day, not from a fish
    // without a target, not from a fish of another class.
    CInstance* c = Fish("Conga", 9000, 2500);
    CInstance* d = Fish("Gorbon", 9500, 2500);
    CInstance* e = Fish("Santu", 9900, 2500);
    CInstance* cow = Make(Obj("Cowfish"), 8000, 2500);
    Set(d, "target", Id(e));
    Set(e, "target", Id(cow));
    const struct
    {
        CInstance* chased;
        double itsTarget;
        bool night;
        CInstance* after;
    } chains[] = {
        {c, double(Id(d)), true, d},     {c, double(Id(d)), false, c}, {c, -1, true, c}, {c, -4, true, c},
        {cow, double(Id(d)), true, cow},
    };
    for (const auto& r : chains)
    {
        Night(r.night);
        Set(r.chased, "target", r.itsTarget);
        Set(t, "target", Id(r.chased));
        UserEvent(t, 0);
        EXPECT_EQ(Real(t, "target"), Id(r.after)) << Real(r.chased, "object_index") << " " << r.itsTarget;
    }
    Night(true);
    Set(c, "target", Id(d));
    Set(t, "target", Id(c));
    std::vector<double> chain;
    for (int32_t k = 0; k < 4; ++k)
    {
        UserEvent(t, 0);
        chain.push_back(Real(t, "target"));
    }
    EXPECT_EQ(chain, (std::vector<double>{double(Id(d)), double(Id(e)), double(Id(cow)), double(Id(cow))}))
        << "along the chain to the Cowfish, where it stops";
}

// After a fight a Tik_Tik swims back along its trail and, its trail below 0.05 of its path, goes home the usual way.
TEST_F(LateSpeciesTest, ATikTikBackFromAFightFollowsItsTrailThenGoesHome)
{
    EmptyHook();
    CInstance* t = Fish("Tik_Tik", 2000, 2000);
    UserEvent(t, 7);
    EmptyHook();
    CInstance* trail = Trail(t);
    ASSERT_NE(trail, nullptr);
    Set(trail, "path_position", 0.5);
    At(t, Real(trail, "x") - 100, Real(trail, "y") + 100);
    Set(t, "state", fs_returning);
    Set(t, "full_reset", false);
    Set(t, "life", 1);
    int32_t handedOver = -1, home = -1;
    double handOverAt = 1;
    for (int32_t frame = 1; frame <= 600 && home < 0; ++frame)
    {
        Frames(1);
        if (handedOver < 0 && Flag(t, "full_reset"))
        {
            handedOver = frame;
            handOverAt = Real(trail, "path_position");
        }
        if (Real(t, "state") == fs_onpath) home = frame;
    }
    // 0.45 of a path of about 2508 at 40 a step.
    EXPECT_GT(handedOver, 25);
    EXPECT_LT(handedOver, 33);
    EXPECT_LT(handOverAt, 0.05);
    EXPECT_GT(handOverAt, 0.0);
    ASSERT_GT(home, handedOver) << "the journey home ends the return";
    EXPECT_NEAR(Real(t, "x"), 2000, 50);
    EXPECT_NEAR(Real(t, "y"), 2000, 50);
    EXPECT_EQ(Real(t, "life"), Real(t, "MAX_LIFE"));
}

// ---- Conga ----

TEST_F(LateSpeciesTest, ACongaDartsSearchesForItsFarthestKindAndHidesWithinItsSpeedLimits)
{
    CInstance* c = Fish("Conga", 9000, 2500);
    Calm(c);
    // Slow sideways it darts on by 1.1; 5 or more (or within the engine's tolerance below 5) it keeps.
    for (const auto& [h, after] : {std::pair{0.0, 0.0}, {4.0, 4.4}, {-4.0, -4.4}, {4.999995, 4.999995}, {5.0, 5.0}})
    {
        Moving(c, h, 1);
        UserEvent(c, 0);
        EXPECT_NEAR(Real(c, "hspeed"), after, kSpeedNear) << h;
        EXPECT_NEAR(Real(c, "vspeed"), 1, kSpeedNear) << h;
    }
    // Without a target, on about one step in 90, the farthest Conga on its path; with one it never looks.
    CInstance* near = Fish("Conga", 9500, 2500);
    CInstance* far = Fish("Conga", 14000, 2500);
    CInstance* hooked = Fish("Conga", 19000, 2500);
    Set(hooked, "state", fs_hooked);
    int32_t found = 0;
    for (int32_t k = 0; k < 1800; ++k)
    {
        Set(c, "target", -1);
        UserEvent(c, 0);
        const double target = Real(c, "target");
        if (target < 0) continue;
        ++found;
        EXPECT_EQ(target, Id(far));
    }
    EXPECT_GT(found, 5);
    EXPECT_LT(found, 45);
    for (int32_t k = 0; k < 900; ++k)
    {
        Set(c, "target", Id(near));
        UserEvent(c, 0);
        ASSERT_EQ(Real(c, "target"), Id(near));
    }
    // The night hide: free, at most 2 above y 5000 and 2 to 22 from there to the room's bottom; held by the swimming
    // cat it may go faster (to 40, 10 above y 3000) and sinks 0.01 faster once it sinks faster than 0.5.
    CInstance* cat = Cat(20500, 6000, -1);
    Set(c, "state", fs_nighthide);
    const struct
    {
        double y, hspeed, vspeed;
        bool held;
        double speed; // the cap it meets, or 0: none, the parent's hide alone (a held one sinks 0.01 faster)
    } hide[] = {
        {4000, 10, 0, false, 2}, {10000, 30, 0, false, 12}, {15000, 30, 0, false, 22},
        {10000, 5, 0, false, 0}, {6000, 30, 1, true, 0},    {6000, 50, 1, true, 40},
        {2500, 30, 0, true, 10}, {6000, 30, 0.5, true, 0},  {4500, 30, 1, true, 0},
    };
    for (const auto& r : hide)
    {
        SCOPED_TRACE(testing::Message() << r.y << " " << r.hspeed << " " << r.vspeed << (r.held ? " held" : ""));
        Set(cat, "holding", r.held ? Id(c) : -1);
        At(c, 20000, r.y);
        Moving(c, r.hspeed, r.vspeed);
        const Motion parent = Parent(c, "Fish", 15);
        UserEvent(c, 15);
        if (r.speed > 0)
        {
            EXPECT_NEAR(Real(c, "speed"), r.speed, kSpeedNear);
        }
        else
        {
            const double sink = r.held && r.y > 5000 && parent.vspeed > 0.5 ? 0.01 : 0;
            EXPECT_NEAR(Real(c, "hspeed"), parent.hspeed, kSpeedNear);
            EXPECT_NEAR(Real(c, "vspeed"), parent.vspeed + sink, kSpeedNear);
            EXPECT_GT(Real(c, "speed"), 2);
        }
    }
}

// ---- Gupper, Swaller, Lemonback, Santu, Gorbon ----

TEST_F(LateSpeciesTest, GupperSwallerLemonbackAndSantuAddTheirOwnRulesToTheClassSwim)
{
    // Gupper: pulled down by 0.1 every step.
    CInstance* g = Fish("Gupper", 9500, 2000);
    Calm(g);
    Moving(g, 3, 0);
    UserEvent(g, 0);
    UserEvent(g, 0);
    EXPECT_NEAR(Real(g, "vspeed"), 0.2, kSpeedNear);
    EXPECT_NEAR(Real(g, "hspeed"), 3, kSpeedNear);
    // Swaller: slow sideways, a kick of 5 either way on about one step in 30; never at 5 or more.
    CInstance* s = Fish("Swaller", 12000, 2800);
    Calm(s);
    int32_t left = 0, right = 0;
    for (int32_t k = 0; k < 3000; ++k)
    {
        Moving(s, 0, 1);
        UserEvent(s, 0);
        const double h = Real(s, "hspeed");
        if (h == 0) continue;
        ASSERT_NEAR(std::abs(h), 5, kSpeedNear);
        ++(h > 0 ? right : left);
    }
    EXPECT_GT(left, 25);
    EXPECT_GT(right, 25);
    EXPECT_LT(left + right, 170);
    for (const double h : {5.0, -6.0})
        for (int32_t k = 0; k < 1000; ++k)
        {
            Moving(s, h, 0);
            UserEvent(s, 0);
            ASSERT_NEAR(Real(s, "hspeed"), h, kSpeedNear);
        }
    // Lemonback: pushed west beyond x 18500, before the class's swim.
    CInstance* l = Fish("Lemonback", 17000, 2500);
    Calm(l);
    for (const auto& [x, h] : {std::pair{18500.0, 2.0}, {18500.5, 1.8}, {12000.0, 2.0}})
    {
        At(l, x, 2500);
        Moving(l, 2, 0);
        UserEvent(l, 0);
        EXPECT_NEAR(Real(l, "hspeed"), h, kSpeedNear) << x;
    }
    // Santu: under a ceiling 3200 at x 18500 that sinks 150 every 1000 to the right; set back onto it from above,
    // pushed down within 100 under it without limit, kept to -2..2 deeper; shaken loose when it did not move.
    CInstance* sa = Fish("Santu", 18000, 3500);
    Calm(sa);
    const struct
    {
        double x, y, vspeed;
        bool still;
        double cap, afterY, afterH, afterV;
    } santu[] = {
        {22500, 3700, 0, false, 3800, 3800, 1, 0}, {14500, 2500, 3, false, 2600, 2600, 1, 3},
        {22500, 3850, 0, false, 3800, 3850, 1, 1}, {22500, 3850, 6, false, 3800, 3850, 1, 7},
        {22500, 3900, 5, false, 3800, 3900, 1, 2}, {22500, 4500, -3, false, 3800, 4500, 1, -2},
        {18500, 4000, 0, true, 3200, 3990, 5, 2},
    };
    for (const auto& r : santu)
    {
        SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " " << r.vspeed << (r.still ? " still" : ""));
        At(sa, r.x, r.y);
        Set(sa, "xprevious", r.still ? r.x : r.x - 1);
        Set(sa, "yprevious", r.y);
        Moving(sa, 1, r.vspeed);
        UserEvent(sa, 0);
        EXPECT_NEAR(Real(sa, "y_cap"), r.cap, kSpeedNear);
        EXPECT_NEAR(Real(sa, "y"), r.afterY, kSpeedNear);
        EXPECT_NEAR(Real(sa, "hspeed"), r.afterH, kSpeedNear);
        EXPECT_NEAR(Real(sa, "vspeed"), r.afterV, kSpeedNear);
    }
    // Gorbon: the class's swim as it is, with no target and its home box (no Calm).
    CInstance* go = Fish("Gorbon", 6000, 2000);
    for (const auto& [x, y] : {std::pair{6000.0, 2000.0}, {4500.0, 3500.0}, {7200.0, 1300.0}})
    {
        At(go, x, y);
        Set(go, "target", -1);
        Set(go, "target_timer", 1000);
        Moving(go, 7, -2);
        const Motion parent = Parent(go, "FishLargeLate", 0);
        UserEvent(go, 0);
        EXPECT_NEAR(Real(go, "hspeed"), parent.hspeed, kSpeedNear) << x << " " << y;
        EXPECT_NEAR(Real(go, "vspeed"), parent.vspeed, kSpeedNear) << x << " " << y;
        EXPECT_NE(parent.hspeed, 7) << "the class steered";
    }
}

// ---- Luifin and Mizifin ----

TEST_F(LateSpeciesTest, TheLuifinAndMizifinLeaveTheCatAloneWhileItCarriesABulbfishNearThemAtNight)
{
    Set(m_keeper, "obj_index_turgeon", Obj("Turgeon"));
    CInstance* bulb = Bulb(30000, 3000);
    CInstance* cow = Make(Obj("Cowfish"), 30000, 3100);
    for (const char* species : {"Luifin", "Mizifin"})
    {
        SCOPED_TRACE(species);
        CInstance* f = Fish(species, 20000, 3000);
        const struct
        {
            bool night, cat;
            CInstance* held;
            double gap;
            bool follows;
        } rows[] = {
            {false, true, bulb, 50, true},   {true, true, bulb, 100, false},    {true, true, bulb, 100.000005, false},
            {true, true, bulb, 100.1, true}, {true, true, bulb, 30, false},     {true, true, cow, 30, true},
            {true, true, nullptr, 30, true}, {true, false, nullptr, 30, false},
        };
        for (const auto& r : rows)
        {
            Night(r.night);
            CInstance* cat = r.cat ? Cat(20000 + r.gap, 3000, r.held ? Id(r.held) : -1) : nullptr;
            Set(f, "state", game::fish::fs_following);
            Set(f, "base_lunge_offset", 0);
            Moving(f, 2, 1);
            UserEvent(f, 5);
            // The following of the parent gives up the chase of a cat out of the water.
            EXPECT_EQ(Real(f, "state"), r.follows ? fs_returning : double(game::fish::fs_following))
                << r.night << " " << r.cat << " " << r.gap;
            if (!r.follows)
            {
                EXPECT_EQ(Real(f, "hspeed"), 2);
                EXPECT_EQ(Real(f, "vspeed"), 1);
            }
            if (cat) Builtin("instance_destroy", cat, {});
        }
        Builtin("instance_destroy", f, {});
    }
}

TEST_F(LateSpeciesTest, ALuifinHidingAtNightKeepsBesideItsMizifin)
{
    CInstance* lu = Fish("Luifin", 20000, 6000);
    CInstance* mi = Fish("Mizifin", 20100, 6100);
    Set(lu, "mizi", Id(mi));
    Set(lu, "state", fs_nighthide);
    Moving(mi, 3, -1);
    const struct
    {
        double dx, dy;
        double miState;
        bool pulled, mates;
    } rows[] = {
        {90, 120, fs_onpath, false, true},    // exactly 150: matching, not pulled
        {90.1, 120, fs_onpath, true, true},   // beyond: pulled to it
        {100, 0, fs_onpath, false, true},     // level: no sideways push along x
        {0, 0, fs_onpath, false, true},       // on top of it: neither push
        {90, 120, fs_dead, false, false},     // dead: hides alone
        {90, 120, fs_nighthide, false, true}, // back again: beside it once more
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.dx << " " << r.dy << " " << r.miState);
        At(lu, 20000, 6000);
        At(mi, 20000 + r.dx, 6000 + r.dy);
        Moving(mi, 3, -1);
        Set(mi, "state", r.miState);
        Moving(lu, -1, 2);
        Set(lu, "target_x", 0);
        Set(lu, "target_y", 0);
        Motion want = Parent(lu, "Fish", 15);
        if (r.pulled)
        {
            // The parent's hide, then the pull of the fish's own elastic steering to the Mizifin.
            const Motion was = Now(lu);
            Put(lu, want);
            Set(lu, "target_x", Real(mi, "x"));
            Set(lu, "target_y", Real(mi, "y"));
            Call(pwl_Script_fish_elast_towards_target, lu, {0.01, 0.99});
            want = Now(lu);
            Put(lu, was);
        }
        else if (r.mates)
        {
            want.hspeed += (3 - want.hspeed) * 0.01 + (r.dy != 0 ? 1 / r.dy : 0);
            want.vspeed += (-1 - want.vspeed) * 0.01 + (r.dx != 0 ? 1 / r.dx : 0);
        }
        UserEvent(lu, 15);
        EXPECT_NEAR(Real(lu, "hspeed"), want.hspeed, kSpeedNear);
        EXPECT_NEAR(Real(lu, "vspeed"), want.vspeed, kSpeedNear);
        EXPECT_EQ(Real(lu, "target_x"), r.pulled ? Real(mi, "x") : 0);
    }
    // A Luifin with no Mizifin, or with one that is gone, hides alone.
    for (const double mizi : {-4.0, double(Id(mi))})
    {
        if (mizi > 0) Builtin("instance_destroy", mi, {});
        Set(lu, "mizi", mizi);
        Moving(lu, -1, 2);
        const Motion want = Parent(lu, "Fish", 15);
        UserEvent(lu, 15);
        EXPECT_NEAR(Real(lu, "hspeed"), want.hspeed, kSpeedNear) << mizi;
        EXPECT_NEAR(Real(lu, "vspeed"), want.vspeed, kSpeedNear) << mizi;
    }
}

TEST_F(LateSpeciesTest, TheMizifinTurnsBackAtTheEastEdgeAndWorriesForItsLuifinInTheCatsPaws)
{
    Night(true);
    CInstance* lu = Fish("Luifin", 12000, 3000);
    CInstance* mi = Fish("Mizifin", 12200, 3000);
    ASSERT_EQ(Real(mi, "lu"), Id(lu));
    Set(mi, "state", fs_nighthide);
    // East of x 18600 it is nudged back, rising while deeper than 3000, else swimming west; no deeper than 6000 and
    // with no light it does not hide. Deeper, or carrying a light, it hides as well; at 18600 it only hides.
    CInstance* lamp = Bulb(30000, 3000);
    const struct
    {
        double x, y;
        bool carrying, hides;
        double dh, dv;
    } edge[] = {
        {19000, 4000, false, false, 0, -0.1}, {19000, 2500, false, false, -0.1, 0},
        {19000, 3000, false, false, -0.1, 0}, {19000, 3001, false, false, 0, -0.1},
        {18600, 4000, false, true, 0, 0},     {19000, 6500, false, true, 0, -0.1},
        {19000, 4000, true, true, 0, -0.1},
    };
    for (const auto& r : edge)
    {
        SCOPED_TRACE(testing::Message() << r.x << " " << r.y << (r.carrying ? " carrying" : ""));
        Set(mi, "nightlight", r.carrying ? Id(lamp) : -1);
        Set(mi, "nightlight_target", -1);
        At(mi, r.x, r.y);
        Moving(mi, 2, 1);
        Motion want{r.x, r.y, 2 + r.dh, 1 + r.dv, 0};
        if (r.hides)
        {
            static double dh, dv;
            dh = r.dh;
            dv = r.dv;
            want = Parent(mi, "Fish", 15,
                          [](CInstance* f)
                          {
                              Set(f, "hspeed", Real(f, "hspeed") + dh);
                              Set(f, "vspeed", Real(f, "vspeed") + dv);
                          });
        }
        UserEvent(mi, 15);
        EXPECT_NEAR(Real(mi, "hspeed"), want.hspeed, kSpeedNear);
        EXPECT_NEAR(Real(mi, "vspeed"), want.vspeed, kSpeedNear);
    }
    // The cat takes the light it carries: it lets go, and worries 10 steps.
    At(mi, 12200, 3000);
    Set(mi, "nightlight", Id(lamp));
    CInstance* cat = Cat(12600, 3200, Id(lamp));
    Builtin("event_perform", mi, {3, 0});
    EXPECT_EQ(Real(mi, "nightlight"), -1);
    EXPECT_EQ(Real(mi, "concerned_timer"), 10);
    // The cat holds its Luifin: after the cat, the light dropped into its own behaviour at depth -19.
    Set(mi, "nightlight", Id(lamp));
    Set(cat, "holding", Id(lu));
    Set(lamp, "state", fs_nullstate);
    UserEvent(mi, 15);
    EXPECT_EQ(Real(mi, "target_x"), 12600);
    EXPECT_EQ(Real(mi, "target_y"), 3200);
    EXPECT_EQ(Real(mi, "concerned_timer"), 100);
    EXPECT_EQ(Real(mi, "nightlight"), -1);
    EXPECT_EQ(Real(lamp, "state"), fs_special);
    EXPECT_EQ(Real(lamp, "depth"), -19);
    // Let go: 100 steps swimming to the Luifin, and no light taken meanwhile, even one under its nose.
    Set(cat, "holding", -1);
    CInstance* near = Bulb(12205, 3000);
    std::vector<int32_t> grabbedAt;
    for (int32_t k = 1; k <= 101; ++k)
    {
        Set(mi, "nightlight_target", Id(near));
        Set(mi, "target_x", 0);
        UserEvent(mi, 15);
        if (Real(mi, "nightlight") == Id(near)) grabbedAt.push_back(k);
        if (k <= 100)
        {
            EXPECT_EQ(Real(mi, "concerned_timer"), 100 - k);
            EXPECT_EQ(Real(mi, "target_x"), 12000) << k;
        }
    }
    EXPECT_EQ(grabbedAt, std::vector<int32_t>{101});
    // Worrying for a Luifin that is gone: the count runs down, nothing is steered to.
    Builtin("instance_destroy", lu, {});
    Set(mi, "nightlight", -1);
    Set(mi, "concerned_timer", 5);
    Set(mi, "target_x", 0);
    UserEvent(mi, 15);
    EXPECT_EQ(Real(mi, "concerned_timer"), 4);
    EXPECT_EQ(Real(mi, "target_x"), 0);
}

TEST_F(LateSpeciesTest, TheMizifinChoosesABulbfishInSightApproachesAndGrabsItAndDropsAHurtOne)
{
    Night(true);
    CInstance* mi = Fish("Mizifin", 20000, 7000);
    Set(mi, "state", fs_nighthide);
    // In the deep: the nearest Bulbfish on its path or in its own behaviour, within 1000 and with no wall between.
    const struct
    {
        double dx, state;
        bool wall, chosen;
    } deep[] = {
        {900, fs_onpath, false, true},  {1000, fs_onpath, false, true},    {1000.5, fs_onpath, false, false},
        {600, fs_special, false, true}, {600, fs_deadfloat, false, false}, {600, fs_onpath, true, false},
    };
    for (const auto& r : deep)
    {
        SCOPED_TRACE(testing::Message() << r.dx << " " << r.state << (r.wall ? " behind a wall" : ""));
        CInstance* b = Bulb(20000 + r.dx, 7000);
        Set(b, "state", r.state);
        CInstance* wall = r.wall ? Make(Obj("Wall"), 20300, 7000) : nullptr;
        At(mi, 20000, 7000);
        Set(mi, "nightlight", -1);
        Set(mi, "nightlight_target", -1);
        UserEvent(mi, 15);
        EXPECT_EQ(Real(mi, "nightlight_target"), r.chosen ? Id(b) : -1);
        Builtin("instance_destroy", b, {});
        if (wall) Builtin("instance_destroy", wall, {});
    }
    // In shallower water: the Bulbfish nearest to (15000, 3000) on its path, or else any living one.
    CInstance* home = Bulb(15100, 3000);
    CInstance* other = Bulb(40000, 2000);
    At(mi, 12000, 4000);
    for (const auto& [homeState, chosen] : {std::pair{fs_onpath, home}, {fs_special, other}})
    {
        Set(home, "state", homeState);
        Set(mi, "nightlight_target", -1);
        UserEvent(mi, 15);
        EXPECT_EQ(Real(mi, "nightlight_target"), Id(chosen)) << homeState;
    }
    Builtin("instance_destroy", other, {});
    Set(home, "state", fs_onpath);
    // The approach, east of x 18600 where it does not hide (only the nudge west or up adds to its own steering):
    // beyond 100 pulled to it, no faster than 15; within 100 only aimed at it; within 10 grabbed, its angle kept.
    // A wall between holds it off.
    const struct
    {
        double dx;
        bool wall;
        char does; // p: pulled, a: aimed, g: grabbed, n: nothing
    } approach[] = {{150, false, 'p'}, {100, false, 'a'}, {10.5, false, 'a'}, {150, true, 'n'}, {10, false, 'g'}};
    for (const auto& r : approach)
    {
        SCOPED_TRACE(testing::Message() << r.dx << (r.wall ? " behind a wall" : ""));
        At(home, 19000 + r.dx, 2500);
        Set(home, "image_angle", 30);
        CInstance* wall = r.wall ? Make(Obj("Wall"), 19075, 2500) : nullptr;
        At(mi, 19000, 2500);
        Set(mi, "image_angle", 0);
        Set(mi, "nightlight", -1);
        Set(mi, "nightlight_target", Id(home));
        Set(mi, "concerned_timer", 0);
        Set(mi, "target_x", 0);
        Moving(mi, -40, 0);
        UserEvent(mi, 15);
        EXPECT_EQ(Real(mi, "target_x"), r.does == 'p' || r.does == 'a' ? Real(home, "x") : 0);
        EXPECT_EQ(Real(mi, "nightlight"), r.does == 'g' ? Id(home) : -1);
        if (r.does == 'p')
        {
            EXPECT_NEAR(Real(mi, "speed"), 15, kSpeedNear);
        }
        else
        {
            EXPECT_NEAR(Real(mi, "hspeed"), -40.1, 1e-5) << "the nudge west alone";
            EXPECT_NEAR(Real(mi, "vspeed"), 0, kSpeedNear);
        }
        if (r.does == 'g')
        {
            EXPECT_NEAR(Real(mi, "nightlight_angle"), 30 - 180, kSpeedNear);
        }
        if (wall) Builtin("instance_destroy", wall, {});
    }
    // A hurt light is dropped at once to float up dead, and no second light is lit for it.
    ASSERT_EQ(Real(mi, "nightlight"), Id(home));
    Set(home, "life", 2);
    Set(home, "depth", -13);
    const int32_t lights = Count("Light");
    Builtin("event_perform", mi, {3, 0});
    EXPECT_EQ(Real(home, "state"), fs_deadfloat);
    EXPECT_EQ(Real(home, "depth"), 5);
    EXPECT_EQ(Real(home, "light2"), -1);
    EXPECT_EQ(Real(mi, "nightlight"), -1);
    EXPECT_EQ(Real(mi, "nightlight_target"), -1);
    EXPECT_EQ(Count("Light"), lights);
}

// ---- Chompy ----

TEST_F(LateSpeciesTest, AHookedChompyDragsTowardsThePlayerWithItsJawFlapping)
{
    At(m_keeper, 5000, 3000);
    CInstance* ch = Fish("Chompy", 5000, 3000);
    CInstance* hope = Instance_Find(int32_t(Real(ch, "hope")));
    ASSERT_NE(hope, nullptr);
    Set(m_lure, "fish", Id(ch));
    Set(m_lure, "hookedFishSize", 3);
    // The jaw opens and shuts once every 12 pi of the distance to the player (positions in single precision).
    for (const auto& [gap, jaw] : {std::pair{6 * M_PI, 1.0}, {12 * M_PI, 0.0}, {2 * M_PI, 0.5}, {3 * M_PI, M_SQRT1_2}})
    {
        SCOPED_TRACE(gap);
        At(ch, 5000 + gap, 3000);
        Set(ch, "state", fs_hooked);
        Set(ch, "stamina", 300);
        Set(ch, "has_been_hooked", false);
        UserEvent(ch, 3);
        EXPECT_NEAR(Real(ch, "jaw_offset"), jaw, 1e-5);
        EXPECT_NEAR(Real(ch, "target_angle"), 180, kSpeedNear);
        EXPECT_TRUE(Flag(ch, "isDragging"));
        EXPECT_TRUE(Flag(ch, "has_been_hooked"));
    }
    // The next step on its path it forgets the hook, and its Crayfin is no longer afraid, alive or dead.
    for (const double hopeState : {fs_onpath, fs_dead})
    {
        Set(hope, "afraid", true);
        Set(hope, "state", hopeState);
        Set(ch, "has_been_hooked", true);
        Set(ch, "state", fs_onpath);
        UserEvent(ch, 0);
        EXPECT_FALSE(Flag(ch, "has_been_hooked"));
        EXPECT_FALSE(Flag(hope, "afraid")) << hopeState;
    }
}

// A fish in its jaws sits 50 pixels ahead of its mouth, still, drawn just behind it, for 100 steps; the 101st places
// it once more and lets it go.
TEST_F(LateSpeciesTest, AChompyHoldsTheFishInItsJawsForAHundredSteps)
{
    CInstance* ch = Fish("Chompy", 5000, 3000);
    CInstance* held = Make(Obj("Cowfish"), 6000, 3500);
    Set(held, "old_depth", -14);
    Set(held, "depth", -14);
    Set(ch, "image_angle", 0);
    Set(ch, "jaw_fish", Id(held));
    Set(ch, "worry_timer", 100);
    const double behind = Real(ch, "depth") + 1;
    std::vector<int32_t> released;
    for (int32_t k = 1; k <= 102; ++k)
    {
        Moving(held, 3, -2);
        At(held, 6000, 3500);
        Builtin("event_perform", ch, {3, 0});
        if (k <= 101)
        {
            ASSERT_NEAR(Real(held, "x"), 4950, 1e-3) << k;
            ASSERT_NEAR(Real(held, "y"), 3000, 1e-3) << k;
            ASSERT_EQ(Real(held, "speed"), 0) << k;
            ASSERT_NEAR(Real(ch, "jaw_offset"), 0.33, kSpeedNear) << k;
        }
        if (k <= 100)
        {
            ASSERT_EQ(Real(held, "depth"), behind) << k;
        }
        if (Real(ch, "jaw_fish") < 0 && released.empty()) released.push_back(k);
    }
    EXPECT_EQ(released, std::vector<int32_t>{101});
    EXPECT_EQ(Real(held, "depth"), -14) << "its own depth again";
    EXPECT_EQ(Real(held, "x"), 6000) << "let go";
    EXPECT_EQ(Real(ch, "jaw_offset"), 0);
}

} // namespace late_fish
