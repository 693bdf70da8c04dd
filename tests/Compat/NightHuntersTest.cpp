// The fish that hunt by the lights of the night: the Felish and the Spotter claiming a Lumina each (one follower a
// light), giving the claim up when the light is hooked or the day comes, and pulling on the line by depth and stamina;
// the Bulbeater going for the lightbulb only when it hangs deep, near, in sight and with nothing large on the hook,
// and the bulb guard that stuns it; the Anglerfish holding back its lunge high above its start. Each runs in a small
// room (the Keeper, the fish, what the step reads) with the handlers called as the fish state dispatch calls them.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "lib/SpriteAssets.h"

#include <cmath>
#include <string>

using namespace compat_test;

namespace night_hunters_test
{

constexpr int32_t kStep = 3;
constexpr double fs_onpath = 0, fs_hooked = 3, fs_bombed = 8, fs_nighthide = 10;

double Real(CInstance* i, const char* v)
{
    return Get(i, v).real();
}
bool Flag(CInstance* i, const char* v)
{
    const pwl::Value value = Get(i, v);
    return !value.undefined() && static_cast<bool>(value);
}
double Id(CInstance* i)
{
    return Real(i, "id");
}

// A 20 x 20 sprite solid all over, its origin at its centre: what the collision tests see of a fish or a rock.
gamedata::SpriteDesc Block(const char* name, int32_t size)
{
    gamedata::SpriteDesc d{.name = name, .width = size, .height = size};
    d.bboxRight = size - 1;
    d.bboxBottom = size - 1;
    d.xOrigin = size / 2;
    d.yOrigin = size / 2;
    d.frames = {-1};
    d.masks = {gamedata::MakeMask(size, size, [](int32_t, int32_t) { return true; })};
    return d;
}

class NightHuntersTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Felish", "Spotter", "Bulbeater", "Anglerfish"});
        m_world.ObjectSprite(m_world.Find("Lumina"), m_world.Sprite(Block("spr_test_lumina", 20)));
        m_world.ObjectSprite(m_world.Find("CaveRock"), m_world.Sprite(Block("spr_test_rock", 200)));
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Object_Find("Keeper"));
        Set(m_keeper, "night", true);
        Set(m_keeper, "delta_fixed", 1);
        Set(m_keeper, "DELTA_INSTANT", 1);
        Set(m_keeper, "time_scalar", 1);
        Builtin("random_set_seed", nullptr, {7});
    }

    // A fish after its own Create (its parents' handlers are not part of the room), at rest, not lunging.
    CInstance* Fish(const char* object, double x, double y, double state)
    {
        CInstance* f = Make(Object_Find(object), x, y);
        const struct
        {
            const char* name;
            pwl::Value v;
        } fields[] = {{"state", state},    {"hspeed", 0},  {"vspeed", 0},         {"lungeCooldown", 1e9},
                      {"start_x", x},      {"start_y", y}, {"stunned", false},    {"isVisible", true},
                      {"collided", false}, {"scrape", 0},  {"full_reset", false}, {"fearless", false}};
        for (const auto& field : fields)
            Set(f, field.name, field.v);
        return f;
    }
    CInstance* Lumina(double x, double y)
    {
        CInstance* l = Make(Object_Find("Lumina"), x, y);
        Set(l, "state", fs_onpath);
        Set(l, "hasFelish", false);
        return l;
    }
    static void User(CInstance* f, int event) { Builtin("event_user", f, {event}); }

    World m_world;
    CInstance* m_keeper = nullptr;
};

// Two Luminas far apart, a Felish under each and a Spotter beside the second: each light takes one follower.
TEST_F(NightHuntersTest, EachLuminaTakesOneFollowerWhoLetsItGoWhenItIsHookedOrByDay)
{
    CInstance* a = Lumina(3000, 3000);
    CInstance* b = Lumina(6000, 3000);
    CInstance* first = Fish("Felish", 3000, 3200, fs_nighthide);
    CInstance* second = Fish("Felish", 6000, 3200, fs_nighthide);
    CInstance* spotter = Fish("Spotter", 6100, 3200, fs_nighthide);
    for (CInstance* f : {first, second, spotter})
        User(f, 15);
    EXPECT_EQ(Real(first, "target"), Id(a));
    EXPECT_EQ(Real(second, "target"), Id(b));
    EXPECT_EQ(Real(spotter, "target"), -1) << "the Lumina in reach is taken";
    EXPECT_TRUE(Flag(a, "hasFelish"));
    EXPECT_TRUE(Flag(b, "hasFelish"));
    // Below its station, 85 pixels under the light, the follower is drawn up toward it.
    EXPECT_LT(Real(first, "vspeed"), 0);
    // While the night lasts the claim holds through the step.
    Builtin("event_perform", first, {kStep, 0});
    EXPECT_EQ(Real(first, "target"), Id(a));

    // The first light is hooked: its follower lets it go, and does not keep it on a second look.
    Set(a, "state", fs_hooked);
    User(first, 15);
    EXPECT_EQ(Real(first, "target"), -1);
    EXPECT_FALSE(Flag(a, "hasFelish"));
    User(first, 15);
    EXPECT_EQ(Real(first, "target"), -1);
    EXPECT_FALSE(Flag(a, "hasFelish"));

    // Day: the second follower leaves its hide and its light; the Spotter may now take that light.
    Set(second, "state", fs_onpath);
    Builtin("event_perform", second, {kStep, 0});
    EXPECT_EQ(Real(second, "target"), -1);
    EXPECT_FALSE(Flag(b, "hasFelish"));
    User(spotter, 15);
    EXPECT_EQ(Real(spotter, "target"), Id(b));
    EXPECT_TRUE(Flag(b, "hasFelish"));
}

// On the line, with the tether point at (3000, 3000) and the fish 100 pixels to its right: high in the water it pulls
// away (dragging while it has stamina above 40), in the deep it heads back, and between the two depths the last
// heading holds; the pull is its stamina's share of 15.
TEST_F(NightHuntersTest, AHookedSleeperPullsByDepthAndStamina)
{
    CInstance* lure = Make(Object_Find("Lure"), 3000, 3000);
    Set(lure, "tether_x", 3000);
    Set(lure, "tether_y", 3000);
    CInstance* fish = Fish("Felish", 3100, 3000, fs_hooked);
    enum Heading
    {
        kAway, // from the tether toward the fish
        kBack, // from the fish toward the tether
        kKept, // the heading the row starts with (123)
    };
    const struct
    {
        double y, stamina;
        bool dragging; // the flag after the step (each row starts with it false)
        Heading heading;
        double pull;
    } rows[] = {
        {3000, 150, true, kAway, 15},  {3493, 41, true, kAway, 4.1},  {3000, 40, false, kAway, 4},
        {3494, 150, false, kKept, 15}, {3600, 0, false, kKept, 0},    {3794, 75, false, kKept, 7.5},
        {3795, 150, false, kBack, 15}, {4000, 150, false, kBack, 15},
    };
    constexpr double kDegrees = 180 / 3.14159265358979323846;
    for (const auto& row : rows)
    {
        Set(fish, "y", row.y);
        Set(fish, "stamina", row.stamina);
        Set(fish, "MAX_STAMINA", 150);
        Set(fish, "isDragging", false);
        Set(fish, "target_angle", 123);
        User(fish, 3);
        const std::string at = "y " + std::to_string(row.y) + ", stamina " + std::to_string(row.stamina);
        EXPECT_EQ(Flag(fish, "isDragging"), row.dragging) << at;
        // Directions count counter-clockwise from the right with y growing downward.
        double heading = 123;
        if (row.heading == kAway) heading = std::atan2(-(row.y - 3000), 100.0) * kDegrees;
        if (row.heading == kBack) heading = std::atan2(row.y - 3000, -100.0) * kDegrees;
        if (heading < 0) heading += 360;
        EXPECT_NEAR(Real(fish, "target_angle"), heading, 1e-3) << at;
        EXPECT_NEAR(Real(fish, "thrall_force"), row.pull, 1e-9) << at;
    }
}

// The Bulbeater resting at (3000, 9000); the lure and its lightbulb placed per case.
class BulbeaterTest : public NightHuntersTest
{
  protected:
    void SetUp() override
    {
        NightHuntersTest::SetUp();
        m_rod = Make(Object_Find("Rod"));
        Set(m_rod, "upgrades", Upgrades(false));
        m_lure = Make(Object_Find("Lure"), 3000, 9000);
        Set(m_lure, "fish", -1);
        m_bulb = Make(Object_Find("Lightbulb"), 3000, 9000);
        m_fish = Fish("Bulbeater", 3000, 9400, fs_onpath);
    }
    // The rod's upgrades, the bulb guard (22) on or off.
    pwl::Value Upgrades(bool guard)
    {
        return Array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, guard ? 1 : 0, 0}, m_rod);
    }
    void PlaceLure(double x, double y)
    {
        Set(m_lure, "x", x);
        Set(m_lure, "y", y);
        Set(m_bulb, "x", x);
        Set(m_bulb, "y", y);
    }

    CInstance* m_rod = nullptr;
    CInstance* m_lure = nullptr;
    CInstance* m_bulb = nullptr;
    CInstance* m_fish = nullptr;
};

TEST_F(BulbeaterTest, ItGoesForTheBulbOnlyDeepNearInSightAndWithNothingLargeHooked)
{
    CInstance* small = Make(Object_Find("Roundfin"), 0, 0);
    Set(small, "size", 1);
    CInstance* large = Make(Object_Find("Roundfin"), 0, 0);
    Set(large, "size", 2);
    const struct
    {
        const char* what;
        double lureX, lureY;
        CInstance* hooked;
        bool rock; // a CaveRock between the fish and the lure
        bool goes;
    } cases[] = {
        {"deep and near", 3000, 8600, nullptr, false, true},
        {"at the bulb depth itself", 3000, 8500, nullptr, false, false},
        {"a size-1 catch on the hook", 3000, 8600, small, false, true},
        {"a size-2 catch on the hook", 3000, 8600, large, false, false},
        {"a CaveRock between", 3000, 8600, nullptr, true, false},
        {"out of reach", 3000 + 10100, 9400, nullptr, false, false},
    };
    for (const auto& c : cases)
    {
        PlaceLure(c.lureX, c.lureY);
        Set(m_lure, "fish", c.hooked ? Id(c.hooked) : -1);
        CInstance* rock = c.rock ? Make(Object_Find("CaveRock"), 3000, 9000) : nullptr;
        Set(m_fish, "x", 3000);
        Set(m_fish, "y", 9400);
        Set(m_fish, "hspeed", 0);
        Set(m_fish, "vspeed", 0);
        User(m_fish, 0);
        EXPECT_EQ(Flag(m_fish, "goForBulb"), c.goes) << c.what;
        EXPECT_EQ(Real(m_fish, "target_y"), c.goes ? c.lureY : 9400) << c.what;
        if (rock) Builtin("instance_destroy", rock);
    }
    // Without a lightbulb on the line there is nothing to go for.
    PlaceLure(3000, 8600);
    Set(m_lure, "fish", -1);
    Builtin("instance_destroy", m_bulb);
    User(m_fish, 0);
    EXPECT_FALSE(Flag(m_fish, "goForBulb"));
}

// Reaching the bulb: it breaks, unless the rod's bulb guard stuns the fish and the bulb stays.
TEST_F(BulbeaterTest, AtTheBulbItBreaksItUnlessTheBulbGuardStunsIt)
{
    PlaceLure(3000, 9395);
    Set(m_fish, "y", 9400);
    User(m_fish, 0);
    EXPECT_FALSE(Alive(static_cast<int32_t>(Id(m_bulb)))) << "the bulb is smashed";

    m_bulb = Make(Object_Find("Lightbulb"), 3000, 9395);
    Set(m_rod, "upgrades", Upgrades(true));
    Set(m_fish, "x", 3000);
    Set(m_fish, "y", 9400);
    Set(m_fish, "state", fs_onpath);
    User(m_fish, 0);
    EXPECT_TRUE(Alive(static_cast<int32_t>(Id(m_bulb))));
    EXPECT_EQ(Real(m_fish, "state"), fs_bombed);
}

// High above its start the Anglerfish's lunge stays cooling down; from 500 pixels above it on, the cooldown is its own.
TEST_F(NightHuntersTest, TheAnglerfishHoldsItsLungeHighAboveItsStart)
{
    CInstance* fish = Fish("Anglerfish", 3000, 6000, fs_onpath);
    const struct
    {
        double y, cooldown;
    } rows[] = {{5499, 10}, {5500, 0}, {7000, 0}};
    for (const auto& row : rows)
    {
        Set(fish, "y", row.y);
        Set(fish, "lungeCooldown", 0);
        Builtin("event_perform", fish, {kStep, 2});
        EXPECT_EQ(Real(fish, "lungeCooldown"), row.cooldown) << "y " << row.y;
    }
}

} // namespace night_hunters_test
