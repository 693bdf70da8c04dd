// The huge fish on a small fixture room (Keeper, Rod, Lure in the water, Camera, a short route for the shark's
// pacer): the class's full life and bite, the Shark's hunt, bite outcomes, carry to the drop and fight, the Maw's
// spiral search against tests/Road/data/maw-spiral.tsv (make_maw_spiral.py), its bites on a hooked bulbfish, the
// volume of its bite and its fight, all stepped by hand; and in the game's own world room, where they are placed, the
// shark's achievements in the store's call log.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Base/LoadSave.h"
#include "Platform/Timing.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"
#include "support/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace compat_test;

namespace huge_fish
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_returning = game::fish::fs_returning,
                 fs_hooked = game::fish::fs_hooked, fs_nothungry = game::fish::fs_nothungry,
                 fs_dead = game::fish::fs_dead, fs_special = game::fish::fs_special,
                 fs_nullstate = game::fish::fs_nullstate;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}

class HugeFishTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Fish", "FishSmall", "FishMedium", "FishHuge", "Shark", "Maw", "SharkPath",
                              "BulbfishAbstract", "Tiger_Shark", "Hamahed", "Moga", "Stalker", "Cave_Shark", "Pather",
                              "Swordfish", "Noctis", "Worm", "Puff"});
        gamedata::PathDesc route{.name = "pth_shark", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{3000, 3000}, {3400, 3000}, {3400, 3200}, {3000, 3200}})
            route.points.push_back({float(px), float(py), 100});
        m_world.Path(27, route);
        m_world.Path(49, route);
        // The Swordfish's strike line and wall test touch solid blocks.
        gamedata::SpriteDesc block{.name = "spr_test_block", .width = 40, .height = 20};
        block.bboxRight = 39;
        block.bboxBottom = 19;
        block.xOrigin = 20;
        block.yOrigin = 10;
        block.frames = {-1, -1};
        block.masks = {gamedata::MakeMask(40, 20, [](int32_t, int32_t) { return true; })};
        const int32_t sprite = m_world.Sprite(block);
        for (const char* solid : {"Swooper", "Puff", "Wall"})
            m_world.ObjectSprite(m_world.Find(solid), sprite);
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        Set(m_rod, "rod_id", 0);
        PlaceLure();
        Set(m_lure, "sharkPulls", 0);
        Set(m_lure, "tether_length", 800);
        PlaceCamera();
    }

    // A fish of the given object hanging on the hook.
    CInstance* OnHook(const char* species, double x, double y)
    {
        CInstance* f = Fish(species, x, y);
        Set(f, "state", fs_hooked);
        Set(m_lure, "fish", Id(f));
        Set(m_lure, "hookedFishSize", Real(f, "size"));
        return f;
    }
    double Alarm(CInstance* f, int32_t n) { return Builtin("alarm_get", f, {n}).real(); }
    CInstance* LureData(double hugeHook)
    {
        CInstance* data = Make(Obj("LureData"), 0, 0);
        Set(data, "unlocked", Array({1, 1, -1, hugeHook, -1, -1}, data));
        return data;
    }
};

// ---- The class ----

TEST_F(HugeFishTest, TheClassKeepsItsLifeFullAndBitesByTheHugeRule)
{
    CInstance* f = Fish("Tiger_Shark", 3000, 2500);
    EXPECT_EQ(Real(f, "size"), 3);
    EXPECT_EQ(Real(f, "display_size"), 4);
    EXPECT_EQ(Real(f, "NOTHUNGRY_TIMER"), 150);
    EXPECT_EQ(Real(f, "state"), fs_onpath);
    EXPECT_EQ(Real(f, "nothungry_x"), 3000);
    EXPECT_TRUE(static_cast<bool>(Get(f, "questFail")));
    Set(f, "life", 1);
    Frames(1);
    EXPECT_EQ(Real(f, "life"), 3);

    // The bite at an empty hook, and with a worm on it.
    const struct
    {
        const char* what;
        double bait;
        const char* hook; // the big hook out, or nullptr
        bool worm;
        bool hooked;
        const char* message; // the message shown, or nullptr
    } rows[] = {
        {"bait of size 2", 2, "BigHook", false, false, "Message_SmallBait"},
        {"big bait, no big hook", 3, nullptr, false, false, "Message_NeedBigHook"},
        {"big bait, the Huge Hook", 3, "BigHook", false, true, nullptr},
        {"big bait, the Mega Hook", 3, "BigHook2", false, true, nullptr},
        {"a worm, no big hook", 1, nullptr, true, true, nullptr},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        Builtin("instance_destroy", m_keeper, {Obj("BigHook")});
        Builtin("instance_destroy", m_keeper, {Obj("BigHook2")});
        Builtin("instance_destroy", m_keeper, {Obj("Message")});
        if (r.hook) Make(Obj(r.hook), 1000, 2000);
        CInstance* fish = Fish("Tiger_Shark", 1000, 2000);
        Set(m_lure, "size", r.bait);
        Set(m_lure, "fish", -1);
        Set(m_lure, "hookedFishSize", 0);
        if (r.worm)
        {
            CInstance* worm = Make(Obj("Worm"), 1000, 2000);
            Set(worm, "size", 1);
            Set(worm, "life", 1);
            Set(worm, "unbitable", false);
            Set(m_lure, "fish", Id(worm));
            Set(m_lure, "hookedFishSize", 1);
        }
        UserEvent(fish, 7);
        if (r.hooked)
        {
            EXPECT_EQ(Real(fish, "state"), fs_hooked);
            EXPECT_EQ(Real(m_lure, "fish"), Id(fish));
            EXPECT_EQ(Real(m_lure, "hookedFishSize"), 3);
        }
        else
        {
            EXPECT_EQ(Real(fish, "state"), fs_nothungry);
            EXPECT_EQ(Alarm(fish, 0), 150);
            EXPECT_EQ(Real(m_lure, "size"), -1);
        }
        EXPECT_EQ(Count("Message"), r.message ? 1 : 0);
        if (r.message)
        {
            EXPECT_EQ(Count(r.message), 1);
        }
        Builtin("instance_destroy", fish, {});
    }
}

// ---- The Shark ----

TEST_F(HugeFishTest, TheSharkHuntsOnItsPacerByDayAndNearerTheSurfaceAtNight)
{
    CInstance* shark = Fish("Shark", 3000, 3000);
    EXPECT_EQ(Count("SharkPath"), 1);
    EXPECT_EQ(Real(shark, "BASE_VALUE"), 64000);
    EXPECT_EQ(Real(shark, "MAX_STAMINA"), 100);
    EXPECT_EQ(Real(shark, "NOTHUNGRY_TIMER"), 1000);
    EXPECT_EQ(Real(shark, "RESPAWN_DELAY"), 3600000);
    EXPECT_EQ(Real(shark, "state"), fs_onpath);
    CInstance* pacer = Instance_Find(Builtin("instance_find", m_keeper, {Obj("SharkPath"), 0}).int32());
    ASSERT_TRUE(pacer);
    // A second shark chases the first pacer.
    CInstance* second = Fish("Shark", 9000, 3000);
    Set(pacer, "x", 3200);
    Set(pacer, "y", 3100);

    const struct
    {
        bool night, hat;
        double start, stop, tx, ty;
    } rows[] = {
        {false, false, 300, 330, 3200, 3100},
        {true, false, 240, 270, 3200, 2300},
        {false, true, 300, 330, 3700, 3100},
    };
    CInstance* hat = Make(Obj("CaptainsHat"), 0, 0);
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.night ? "night" : "day") + (r.hat ? ", the hat worn" : ""));
        Set(m_keeper, "night", r.night);
        Set(hat, "isEquipped", r.hat);
        Set(m_keeper, "x", 500);
        for (CInstance* s : {shark, second})
        {
            Set(s, "hspeed", 0);
            Set(s, "vspeed", 0);
            UserEvent(s, 0);
            EXPECT_EQ(Real(s, "LUNGE_RANGE_START"), r.start);
            EXPECT_EQ(Real(s, "LUNGE_RANGE_STOP"), r.stop);
            EXPECT_EQ(Real(s, "tx"), r.tx);
            EXPECT_EQ(Real(s, "ty"), r.ty);
        }
        // The spring: half the gap added, then the speed halved.
        EXPECT_NEAR(Real(shark, "hspeed"), (r.tx - 3000) * 0.25, 1e-9);
        EXPECT_NEAR(Real(shark, "vspeed"), (r.ty - 3000) * 0.25, 1e-9);
    }

    // Returning: above the sink line it only sinks; below it, home, and swimming once the lure is far.
    Set(shark, "state", fs_returning);
    Set(shark, "y", 1100);
    Set(shark, "vspeed", 2);
    UserEvent(shark, 2);
    EXPECT_EQ(Real(shark, "vspeed"), 3);
    EXPECT_EQ(Real(shark, "state"), fs_returning);
    Set(shark, "x", 1500);
    Set(shark, "y", 2200);
    UserEvent(shark, 2);
    EXPECT_EQ(Real(shark, "state"), fs_returning);
    Set(shark, "x", 2200);
    UserEvent(shark, 2);
    EXPECT_EQ(Real(shark, "state"), fs_onpath);
}

TEST_F(HugeFishTest, TheSharkEatsBaitLeavesLargeFishTakesMediumOnTheHugeHookAndCarriesTheRest)
{
    CInstance* shark = Fish("Shark", 1000, 2000);
    // Bare bait: the live-bait message, the bait gone, away for 1000 steps the first time and 60 after.
    for (double spell : {1000, 60})
    {
        Builtin("instance_destroy", m_keeper, {Obj("Message")});
        Set(m_lure, "size", 2);
        UserEvent(shark, 7);
        EXPECT_EQ(Count("Message_LiveBait"), 1);
        EXPECT_EQ(Real(m_lure, "size"), -1);
        EXPECT_EQ(Real(shark, "state"), fs_nothungry);
        EXPECT_EQ(Alarm(shark, 0), spell);
        EXPECT_EQ(Real(shark, "NOTHUNGRY_TIMER"), 60);
    }

    const struct
    {
        const char* what;
        const char* hooked;
        bool hugeHook;
        double state;
        const char* message;
        double pulls;
    } rows[] = {
        {"a large fish", "Tiger_Shark", false, fs_returning, nullptr, 0},
        {"a medium fish on the Huge Hook", "Mustardfish", true, fs_hooked, nullptr, 0},
        {"a small fish on the Huge Hook", "Swooper", true, fs_special, "Message_SmallBait", 0},
        {"a small fish, no big hook", "Swooper", false, fs_special, nullptr, 1},
        {"a medium fish, no big hook", "Mustardfish", false, fs_special, nullptr, 1},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        Builtin("instance_destroy", m_keeper, {Obj("Message")});
        Builtin("instance_destroy", m_keeper, {Obj("BigHook")});
        if (r.hugeHook) Make(Obj("BigHook"), 1000, 2000);
        Set(m_lure, "sharkPulls", 0);
        Set(m_lure, "size", 0);
        CInstance* caught = OnHook(r.hooked, 1000, 2000);
        const int32_t caughtId = Id(caught);
        Set(shark, "state", 1);
        UserEvent(shark, 7);
        EXPECT_EQ(Real(shark, "state"), r.state);
        EXPECT_EQ(Count("Message"), r.message ? 1 : 0);
        EXPECT_EQ(Real(m_lure, "sharkPulls"), r.pulls);
        if (r.state == fs_hooked)
        {
            EXPECT_EQ(Real(m_lure, "fish"), Id(shark));
            EXPECT_EQ(Real(m_lure, "hookedFishSize"), 3);
            EXPECT_EQ(Real(caught, "state"), fs_dead);
        }
        else
        {
            EXPECT_EQ(Real(m_lure, "fish"), caughtId);
        }
    }
    // The grabs of one cast are counted; the achievement itself is the real game's (HugeFishWorldTest).
    Builtin("instance_destroy", m_keeper, {Obj("BigHook")});
    Set(m_lure, "sharkPulls", 0);
    for (double pulls : {1, 2, 3})
    {
        UserEvent(shark, 7);
        EXPECT_EQ(Real(m_lure, "sharkPulls"), pulls);
    }
}

TEST_F(HugeFishTest, TheSharkCarriesTheCatchToTheDropAndUnlocksTheHugeHookOnce)
{
    CInstance* drop = Make(Obj("SharkDrop"), 2600, 2400);
    CInstance* data = LureData(-1);
    Set(m_keeper, "x", 1000);
    for (int32_t theft = 0; theft < 2; ++theft)
    {
        SCOPED_TRACE(theft == 0 ? "first theft" : "second theft");
        Builtin("instance_destroy", m_keeper, {Obj("Message")});
        CInstance* shark = Fish("Shark", 1000, 2000);
        CInstance* caught = OnHook("Swooper", 1000, 2000);
        Set(m_lure, "size", 0);
        Set(shark, "state", fs_special);
        double top = 0;
        int32_t steps = 0;
        while (Real(shark, "state") == fs_special && steps < 600)
        {
            Frames(1);
            ++steps;
            top = std::max(top, Real(shark, "speed"));
            if (Real(shark, "state") == fs_special)
            {
                EXPECT_EQ(Real(m_lure, "state"), 3);
                EXPECT_EQ(Real(m_lure, "x"), Real(shark, "x"));
            }
        }
        ASSERT_EQ(Real(shark, "state"), fs_returning) << "never reached the drop";
        // Day: the marker shifted with the boat, 800 px to its left.
        EXPECT_EQ(Real(shark, "dropx"), 2800);
        EXPECT_EQ(Real(shark, "dropy"), 2400);
        EXPECT_LE(top, 15 + 1e-9);
        EXPECT_EQ(Real(m_lure, "state"), 2);
        EXPECT_EQ(Real(m_lure, "x"), 2800);
        EXPECT_EQ(Real(m_lure, "y"), 2400);
        // The catch became bait.
        EXPECT_EQ(Real(caught, "state"), fs_dead);
        EXPECT_EQ(Real(m_lure, "fish"), -1);
        EXPECT_EQ(Real(m_lure, "size"), 2);
        EXPECT_FALSE(static_cast<bool>(Get(shark, "setDrop")));
        EXPECT_EQ(pwl::Value(Get(data, "unlocked")[3]).real(), 1);
        EXPECT_EQ(Count("Message_HugeHookUnlocked"), theft == 0 ? 1 : 0);
        Builtin("instance_destroy", shark, {});
    }
    // At night the drop lies 5000 px right of the controller at depth 1394, chosen at the first step.
    Builtin("instance_destroy", drop, {});
    Set(m_keeper, "night", true);
    CInstance* shark = Fish("Shark", 1000, 2000);
    OnHook("Swooper", 1000, 2000);
    Set(shark, "state", fs_special);
    UserEvent(shark, 8);
    EXPECT_EQ(Real(shark, "dropx"), 6000);
    EXPECT_EQ(Real(shark, "dropy"), 1394);
    Set(m_keeper, "x", 3000);
    UserEvent(shark, 8);
    EXPECT_EQ(Real(shark, "dropx"), 6000);
}

TEST_F(HugeFishTest, AHookedSharkRechargesAfterMoreThanAHundredRestingStepsSixTimes)
{
    CInstance* shark = OnHook("Shark", 1500, 2500);
    Set(shark, "isDragging", false);
    Set(shark, "stamina", 0);
    Set(shark, "fatigue", 100);
    for (int32_t recharge = 6; recharge >= 0; --recharge)
    {
        SCOPED_TRACE(recharge);
        Set(shark, "stamina_recharge_uses", recharge);
        Set(shark, "stamina_recharge", 0);
        Set(shark, "isDragging", false);
        for (int32_t step = 1; step <= 100; ++step)
            UserEvent(shark, 3);
        EXPECT_FALSE(static_cast<bool>(Get(shark, "isDragging")));
        UserEvent(shark, 3);
        if (recharge > 0)
        {
            EXPECT_TRUE(static_cast<bool>(Get(shark, "isDragging")));
            EXPECT_EQ(Real(shark, "stamina_recharge_uses"), recharge - 1);
            EXPECT_EQ(Real(shark, "stamina_recharge"), 0);
        }
        else
        {
            EXPECT_FALSE(static_cast<bool>(Get(shark, "isDragging")));
            EXPECT_EQ(Real(shark, "stamina_recharge"), 101);
        }
    }
    // Pulling: straight away from the anchor on a short line, across a long one; it pulls once lined up.
    Set(shark, "stamina", 100);
    Set(shark, "fatigue", 0);
    Set(shark, "isDragging", true);
    Set(shark, "stamina_recharge_uses", 6);
    Set(shark, "x", 1000);
    Set(shark, "y", 2250);
    Set(shark, "image_angle", 90);
    Set(shark, "image_yscale", 1);
    Set(m_lure, "tether_length", 2200);
    UserEvent(shark, 3);
    EXPECT_NEAR(Real(shark, "target_angle"), 270, 1e-9);
    EXPECT_EQ(Real(shark, "thrall_force"), 20);
    Set(shark, "image_angle", 90);
    Set(shark, "image_yscale", 1);
    Set(m_lure, "tether_length", 2201);
    UserEvent(shark, 3);
    EXPECT_NEAR(Real(shark, "target_angle"), 0, 1e-9);
    EXPECT_EQ(Real(shark, "thrall_force"), 0);
    // The lure back at the rod ends the pull.
    Set(m_lure, "state", 0);
    UserEvent(shark, 3);
    EXPECT_FALSE(static_cast<bool>(Get(shark, "isDragging")));
}

// ---- The Maw ----

TEST_F(HugeFishTest, TheMawProbesAlongItsSpiralAsTheReferenceFindsIt)
{
    std::ifstream in(std::string(PW_ROAD_DATA_DIR) + "/maw-spiral.tsv");
    ASSERT_TRUE(in);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<int32_t> fish;
    {
        std::stringstream points(line.substr(line.find('\t') + 1));
        std::string point;
        while (std::getline(points, point, ';'))
        {
            const size_t comma = point.find(',');
            CInstance* b = Make(Obj("Bulbfish"), std::stod(point.substr(0, comma)), std::stod(point.substr(comma + 1)));
            Set(b, "state", fs_nullstate);
            fish.push_back(Id(b));
        }
    }
    ASSERT_EQ(fish.size(), 40u);
    CInstance* maw = Fish("Maw", 20000, 20000);
    Set(maw, "speed", 0);
    Set(maw, "direction", 0);
    int32_t checked = 0;
    while (std::getline(in, line))
    {
        std::stringstream row(line);
        std::string step, count, found;
        std::getline(row, step, '\t');
        std::getline(row, count, '\t');
        std::getline(row, found, '\t');
        SCOPED_TRACE("step " + step);
        ASSERT_EQ(Real(maw, "target_attempts"), std::stod(count));
        UserEvent(maw, 0);
        if (found == "-") continue;
        const double expected = found == "none" ? -1 : fish[std::stoi(found)];
        EXPECT_EQ(Real(maw, "target"), expected);
        ++checked;
    }
    EXPECT_GT(checked, 320);
    EXPECT_EQ(Real(maw, "x"), 20000);
}

TEST_F(HugeFishTest, TheMawTakesAHookedBulbfishsPlaceOnTheHugeHookOrStealsIt)
{
    for (bool hugeHook : {true, false})
    {
        SCOPED_TRACE(hugeHook ? "the Huge Hook out" : "no big hook");
        Builtin("instance_destroy", m_keeper, {Obj("Message")});
        Builtin("instance_destroy", m_keeper, {Obj("BigHook")});
        if (hugeHook) Make(Obj("BigHook"), 1000, 2000);
        Set(m_lure, "state", 2);
        Set(m_lure, "size", 0);
        CInstance* bulb = OnHook("Bulbfish", 1000, 2000);
        CInstance* maw = Fish("Maw", 1010, 2000);
        Set(maw, "target", Id(bulb));
        // The hooked prey is no prey while the lure is out of the water.
        Set(m_lure, "state", 0);
        UserEvent(maw, 0);
        EXPECT_EQ(Real(maw, "state"), fs_onpath);
        EXPECT_EQ(Real(bulb, "state"), fs_hooked);
        Set(maw, "target", Id(bulb));
        Set(maw, "x", 1010);
        Set(maw, "y", 2000);
        Set(m_lure, "state", 2);
        UserEvent(maw, 0);
        EXPECT_EQ(Real(bulb, "state"), fs_dead);
        EXPECT_EQ(Real(maw, "target"), -1);
        if (hugeHook)
        {
            EXPECT_EQ(Real(maw, "state"), fs_hooked);
            EXPECT_EQ(Real(m_lure, "fish"), Id(maw));
            EXPECT_EQ(Real(m_lure, "hookedFishSize"), 3);
            EXPECT_TRUE(static_cast<bool>(Get(maw, "goTowardsBoat")));
            EXPECT_TRUE(static_cast<bool>(Get(maw, "diveOutOfWater")));
            EXPECT_EQ(Count("Message"), 0);
        }
        else
        {
            EXPECT_EQ(Real(maw, "state"), fs_nothungry);
            EXPECT_EQ(Alarm(maw, 0), 150);
            EXPECT_EQ(Real(m_lure, "fish"), -1);
            EXPECT_EQ(Real(m_lure, "size"), -1);
            EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0);
            EXPECT_EQ(Count("Message_NeedBigHook"), 1);
            // At the end of the spell it hunts again at once.
            UserEvent(maw, 2);
            EXPECT_EQ(Real(maw, "state"), fs_onpath);
        }
        Builtin("instance_destroy", maw, {});
    }
}

TEST_F(HugeFishTest, TheMawsBiteIsLoudAtTheLureAndSilentFromAThousandPixels)
{
    CInstance* maw = Fish("Maw", 1000, 2000);
    EXPECT_EQ(Alarm(maw, 5), 5);
    for (const auto& [away, gain] : {std::pair{0.0, 1.0}, {500.0, 0.5}, {1000.0, 0.0}, {1500.0, 0.0}})
    {
        SCOPED_TRACE(away);
        Set(maw, "x", 1000 + away);
        Builtin("event_perform", maw, {2, 5});
        EXPECT_NEAR(Real(maw, "gain"), gain, 1e-12);
        EXPECT_EQ(Alarm(maw, 5), 5);
    }
}

TEST_F(HugeFishTest, TheHookedMawChargesDivesLurksLeapsAndTires)
{
    CInstance* maw = OnHook("Maw", 3000, 5000);
    Set(maw, "fatigue", 0);
    Set(maw, "goTowardsBoat", true);
    Set(maw, "diveOutOfWater", true);
    // The charge: no tension, aimed 20 degrees off the line's start.
    Set(m_lure, "tether_tension", 1);
    UserEvent(maw, 3);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 0);
    EXPECT_TRUE(static_cast<bool>(Get(maw, "goTowardsBoat")));
    // Within 1200 px of the line's start the charge ends; above 4100 it dives.
    Set(maw, "x", 1500);
    Set(maw, "y", 2000);
    UserEvent(maw, 3);
    EXPECT_FALSE(static_cast<bool>(Get(maw, "goTowardsBoat")));
    Set(maw, "fatigue", 0);
    UserEvent(maw, 3);
    EXPECT_EQ(Real(maw, "target_angle"), -90);
    EXPECT_EQ(Real(maw, "thrall_force"), 15);
    EXPECT_EQ(Real(maw, "dark_timer"), 150);
    // The lurk: the 150th step below 4100 charges again.
    for (int32_t step = 1; step <= 150; ++step)
    {
        Set(maw, "x", 3000);
        Set(maw, "y", 4500);
        Set(maw, "fatigue", 0);
        UserEvent(maw, 3);
        EXPECT_EQ(static_cast<bool>(Get(maw, "goTowardsBoat")), step == 150) << step;
    }
    // Tiring: the leap heads up at 70 until the surface zone, then arcs over by 10 a step.
    Set(maw, "fatigue", 300);
    Set(maw, "goTowardsBoat", false);
    Set(maw, "y", 3000);
    UserEvent(maw, 3);
    EXPECT_EQ(Real(maw, "target_angle"), 70);
    Set(maw, "fatigue", 300);
    Set(maw, "y", 1100);
    UserEvent(maw, 3);
    EXPECT_EQ(Real(maw, "target_angle"), 60);
    Set(maw, "fatigue", 300);
    Set(maw, "y", 3000);
    UserEvent(maw, 3);
    EXPECT_EQ(Real(maw, "target_angle"), 50);
    // Exhausted: at the surface, pulling straight away from the fisher with a fifth of its stamina, 53; with none, 3.
    for (const auto& [fatigue, force] : {std::pair{480.0, 53.0}, {600.0, 3.0}})
    {
        SCOPED_TRACE(fatigue);
        Set(maw, "fatigue", fatigue);
        Set(maw, "x", 1000);
        Set(maw, "y", 1244);
        Set(m_keeper, "x", 0);
        Set(m_keeper, "y", 1244);
        Set(maw, "image_angle", 180);
        Set(maw, "angle_velocity", 0);
        Set(m_lure, "x", 1000);
        Set(m_lure, "y", 1800);
        UserEvent(maw, 3);
        EXPECT_NEAR(Real(maw, "thrall_force"), force, 1e-9);
    }
    // Deeper than 1794 it rests.
    Set(maw, "fatigue", 500);
    Set(maw, "y", 1900);
    Set(maw, "isDragging", true);
    UserEvent(maw, 3);
    EXPECT_FALSE(static_cast<bool>(Get(maw, "isDragging")));
}

// ---- The Tiger_Shark and the Hamahed ----

TEST_F(HugeFishTest, TheWanderersReflectTheirTargetIntoTheirBox)
{
    const struct
    {
        double startX, startY;
        bool night;
        double landX, landY, x, y;
    } rows[] = {
        {10000, 3000, false, 10000, 2200, 10000, 2388}, {10000, 3000, false, 10000, 3100, 10000, 2900},
        {10000, 3600, false, 10000, 2550, 10000, 2650}, {10000, 3800, false, 10000, 2300, 10000, 2700},
        {10000, 3000, false, 8800, 2500, 9200, 2500},   {10000, 3000, false, 11300, 2500, 10700, 2500},
        {10000, 3000, true, 8800, 2500, 8800, 2500},    {10000, 3000, true, 7700, 2500, 8300, 2500},
    };
    for (const char* species : {"Tiger_Shark", "Hamahed"})
        for (const auto& r : rows)
        {
            SCOPED_TRACE(std::string(species) + " landing at " + std::to_string(r.landX) + ", " +
                         std::to_string(r.landY) + (r.night ? " at night" : ""));
            CInstance* f = Fish(species, 10000, 2600);
            Set(f, "start_x", r.startX);
            Set(f, "start_y", r.startY);
            Set(m_keeper, "night", r.night);
            // The two draws of the move, taken beforehand from the same seed.
            Builtin("random_set_seed", m_keeper, {69});
            const double dx = Builtin("random", m_keeper, {2000}).real() - 1000;
            const double dy = Builtin("random", m_keeper, {500}).real() - 250;
            Set(f, "target_x", r.landX - dx);
            Set(f, "target_y", r.landY - dy);
            Set(f, "move_target_timer", 0);
            Builtin("random_set_seed", m_keeper, {69});
            UserEvent(f, 0);
            EXPECT_NEAR(Real(f, "target_x"), r.x, 1e-6);
            EXPECT_NEAR(Real(f, "target_y"), r.y, 1e-6);
            EXPECT_EQ(Real(f, "move_target_timer"), 150);
            EXPECT_EQ(Real(f, "wander_range"), r.night ? 2000 : 1000);
            Builtin("instance_destroy", f, {});
        }
}

TEST_F(HugeFishTest, TheWanderersRechargeAfterLongerAndLongerRests)
{
    const struct
    {
        const char* species;
        double uses, firstRest, growth;
    } rows[] = {{"Tiger_Shark", 10, 60, 60}, {"Hamahed", 20, 50, 20}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.species);
        CInstance* f = OnHook(r.species, 1500, 2500);
        EXPECT_EQ(Real(f, "stamina_recharge_uses"), r.uses);
        EXPECT_EQ(Real(f, "recharge_length"), r.firstRest);
        EXPECT_EQ(Real(f, "MAX_STAMINA"), 300);
        for (int32_t recharge = 0; recharge < 2; ++recharge)
        {
            Set(f, "isDragging", false);
            Set(f, "stamina", 0);
            const double rest = r.firstRest + recharge * r.growth;
            for (int32_t step = 1; step <= rest; ++step)
                UserEvent(f, 3);
            EXPECT_FALSE(static_cast<bool>(Get(f, "isDragging"))) << recharge;
            UserEvent(f, 3);
            EXPECT_TRUE(static_cast<bool>(Get(f, "isDragging"))) << recharge;
            EXPECT_EQ(Real(f, "stamina_recharge_uses"), r.uses - recharge - 1);
        }
        // Lined up, away from the tether point on a line of exactly 1000: full pull.
        Set(m_lure, "tether_length", 1000);
        Set(f, "x", 1000);
        Set(f, "y", 2250);
        Set(f, "image_angle", 90);
        UserEvent(f, 3);
        EXPECT_NEAR(Real(f, "target_angle"), 270, 1e-9);
        EXPECT_NEAR(Real(f, "thrall_force"), 20, 1e-9);
        Set(m_lure, "tether_length", 800);
        Builtin("instance_destroy", f, {});
    }
}

// ---- The Moga ----

TEST_F(HugeFishTest, TheMogaKeepsToItsBandFleesTheLightAndNeverTires)
{
    // The target by the time of day and the player, clamped to the band.
    const struct
    {
        bool night;
        double startX, startY, keeperX, targetX, targetY;
    } rows[] = {
        {true, 20000, 5000, 3000, 16500, 5000},
        {false, 7000, 5000, 1000, 6000, 6000},
        {false, 12000, 4000, 9000, 9400, 5000},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.startX);
        CInstance* moga = Fish("Moga", 9000, 4000);
        Set(moga, "TRUE_START_X", r.startX);
        Set(moga, "TRUE_START_Y", r.startY);
        Set(m_keeper, "x", r.keeperX);
        Set(m_keeper, "night", r.night);
        UserEvent(moga, 0);
        EXPECT_EQ(Real(moga, "target_x"), r.targetX);
        EXPECT_EQ(Real(moga, "target_y"), r.targetY);
        EXPECT_GE(Real(moga, "speed"), 3);
        EXPECT_FALSE(static_cast<bool>(Get(moga, "scared")));
        Builtin("instance_destroy", moga, {});
    }
    Set(m_keeper, "night", false);

    // The light: a bulb 399 away scares it and pushes it 10 straight away; it stays scared until beyond 800.
    CInstance* bulb = Make(Obj("Lightbulb"), 5000, 4000);
    CInstance* moga = Fish("Moga", 5399, 4000);
    Set(moga, "image_yscale", 1);
    Set(moga, "ys_previous", 1);
    for (const auto& [away, scaredAfter] : {std::pair{399.0, true}, {600.0, true}, {801.0, false}, {600.0, false}})
    {
        SCOPED_TRACE(away);
        Set(moga, "x", 5000 + away);
        Set(moga, "y", 4000);
        Set(moga, "hspeed", 0);
        Set(moga, "vspeed", 0);
        Set(moga, "state", 1);
        Set(moga, "LUNGE_RANGE_START", 0);
        Builtin("event_perform", moga, {7, 11});
        EXPECT_EQ(static_cast<bool>(Get(moga, "scared")), scaredAfter);
    }
    // A lunging Moga scared by a bulb breaks off.
    Set(moga, "x", 5399);
    Set(moga, "state", 1);
    Builtin("event_perform", moga, {7, 11});
    EXPECT_EQ(Real(moga, "state"), fs_onpath);
    // The push: straight away from the bulb, 10 on top of the swimming.
    Set(moga, "x", 5300);
    Set(moga, "hspeed", 0);
    Set(moga, "vspeed", 0);
    Set(moga, "target_x", 5300);
    Set(moga, "target_y", 4000);
    Set(moga, "TRUE_START_X", 11300);
    Set(moga, "TRUE_START_Y", 3000);
    Set(m_keeper, "x", 4900);
    UserEvent(moga, 0);
    EXPECT_EQ(Real(moga, "state"), fs_onpath);
    EXPECT_TRUE(static_cast<bool>(Get(moga, "scared")));
    // The push away, then the pull to the target 1000 to the right, then the damping.
    EXPECT_NEAR(Real(moga, "hspeed"), (10 + 1000 * 0.005) * 0.985, 1e-5);
    Builtin("instance_destroy", bulb, {});

    // Hooked: full stamina every step; the pull by the reel or by the distance from the tether point.
    Set(moga, "state", fs_hooked);
    Set(m_lure, "fish", Id(moga));
    for (const auto& [reeling, reel, fromTether, force] : {std::tuple{false, 0.0, 0.0, 8.0},
                                                           {false, 0.0, 1500.0, 4.0},
                                                           {false, 0.0, 3000.0, 0.0},
                                                           {true, 10.0, 1500.0, 7.0}})
    {
        SCOPED_TRACE(fromTether);
        Set(moga, "stamina", 5);
        Set(m_lure, "wasJustReeling", reeling);
        Set(m_lure, "modified_reel_speed", reel);
        Set(moga, "x", 1000 + fromTether);
        Set(moga, "y", 1250);
        UserEvent(moga, 3);
        EXPECT_NEAR(Real(moga, "thrall_force"), force, 1e-9);
        EXPECT_GE(Real(moga, "stamina"), 199);
    }
}

// ---- The Stalker ----

TEST_F(HugeFishTest, TheStalkerTakesItsHostByWeekdayAndDepthAndWaitsForTheLureWhenTheHostIsCaught)
{
    // No host at all: straight to the special state.
    CInstance* lonely = Fish("Stalker", 3000, 3000);
    UserEvent(lonely, 0);
    EXPECT_EQ(Real(lonely, "target"), -1);
    EXPECT_EQ(Real(lonely, "state"), fs_special);

    std::vector<int32_t> hosts;
    for (double hx : {4000, 6000, 8000})
        hosts.push_back(Id(Fish("FishHugeEarly", hx, 3500)));
    // The weekdays of 1, 3 and 7 March 2026 (Python's datetime: Sunday, Tuesday, Saturday; 0, 2 and 6 here).
    const struct
    {
        int32_t day;
        double y;
        int32_t host;
    } rows[] = {{1, 3001, 1}, {3, 3000, 2}, {7, 3001.5, 1}, {7, 3002.5, 2}, {1, 3003, 0}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.day) + " March, y " + std::to_string(r.y));
        Set(m_keeper, "datetime", Builtin("date_create_datetime", m_keeper, {2026, 3, r.day, 12, 0, 0}));
        CInstance* stalker = Fish("Stalker", 3000, r.y);
        UserEvent(stalker, 0);
        EXPECT_EQ(Real(stalker, "target"), hosts[r.host]);
        EXPECT_EQ(Real(stalker, "state"), fs_onpath);
        Builtin("instance_destroy", stalker, {});
    }

    // Following: a host hooked with the lure still in the water is followed; back at the rod, the Stalker waits.
    CInstance* stalker = Fish("Stalker", 3000, 3000);
    CInstance* host = Instance_Find(hosts[0]);
    Set(stalker, "target", hosts[0]);
    Set(m_keeper, "frame_counter", 10);
    Set(host, "state", fs_hooked);
    UserEvent(stalker, 0);
    EXPECT_EQ(Real(stalker, "state"), fs_onpath);
    EXPECT_LE(Real(stalker, "speed"), 15);
    Set(m_lure, "state", 0);
    UserEvent(stalker, 0);
    EXPECT_EQ(Real(stalker, "state"), fs_special);
    // Waiting beside the player while the lure is at the rod.
    Set(m_keeper, "x", 2000);
    UserEvent(stalker, 8);
    EXPECT_EQ(Real(stalker, "target_x"), 1700);
    EXPECT_EQ(Real(stalker, "target_y"), 1294);
    EXPECT_EQ(Real(stalker, "target_range"), 200);
    // A dead host is forgotten, and that step measures the fish against itself: no pull towards where the host lies.
    Set(stalker, "state", fs_onpath);
    Set(m_lure, "state", 2);
    Set(host, "state", fs_dead);
    Set(stalker, "hspeed", 0);
    Set(stalker, "vspeed", 0);
    UserEvent(stalker, 0);
    EXPECT_EQ(Real(stalker, "target"), -1);
    EXPECT_NEAR(Real(stalker, "speed"), 0.95, 1e-6) << "the least speed of 1, damped";
}

// ---- The Cave_Shark ----

TEST_F(HugeFishTest, TheCaveSharkTakesATrailAtTheBiteAndRefillsFourTimesFrom340To400)
{
    CInstance* shark = Fish("Cave_Shark", 1000, 2000);
    EXPECT_EQ(Real(shark, "size"), 3);
    EXPECT_EQ(Real(shark, "MAX_STAMINA"), 400);
    // The bite: the standard one hooks it on big bait; a trail stands at the start of the route.
    Set(m_lure, "size", 3);
    Set(shark, "state", 1);
    UserEvent(shark, 7);
    EXPECT_EQ(Real(shark, "state"), fs_hooked);
    EXPECT_EQ(Count("Pather"), 1);
    CInstance* trail = Instance_Find(Get(shark, "trail").int32());
    ASSERT_TRUE(trail);
    EXPECT_EQ(Real(trail, "x"), 3000);
    EXPECT_EQ(Real(trail, "y"), 3000);
    EXPECT_EQ(Real(shark, "stamina"), 400);

    // Deep below the give-up line, where the fight holds it at the lure.
    Set(m_lure, "y", 3000);
    Set(shark, "y", 3000);
    for (double refill : {340, 360, 380, 400, 0})
    {
        SCOPED_TRACE(refill);
        Set(shark, "stamina", 50);
        for (int32_t step = 1; step <= 120; ++step)
            UserEvent(shark, 3);
        EXPECT_EQ(Real(shark, "stamina"), 50);
        EXPECT_FALSE(static_cast<bool>(Get(shark, "isDragging")));
        UserEvent(shark, 3);
        EXPECT_EQ(Real(shark, "stamina"), refill ? refill : 50);
        if (refill) Set(shark, "stamina_recharge", 0);
    }
    // Pulled above y 2294 it gives up.
    Set(shark, "stamina", 300);
    Set(m_lure, "y", 2200);
    Set(shark, "y", 2200);
    UserEvent(shark, 3);
    EXPECT_FALSE(static_cast<bool>(Get(shark, "isDragging")));
    EXPECT_EQ(Real(shark, "stamina"), 0);

    // With the Huge Hook out a lunging shark within 100 px loses interest and veers off; the line back at the rod
    // gives it back.
    Set(m_lure, "y", 2000);
    Make(Obj("BigHook"), 1000, 2000);
    CInstance* other = Fish("Cave_Shark", 1050, 2000);
    Set(other, "state", 1);
    Set(other, "stunned", 0);
    UserEvent(other, 1);
    EXPECT_FALSE(static_cast<bool>(Get(other, "has_interest")));
    EXPECT_EQ(Real(other, "state"), 1);
    Set(other, "state", 0);
    Set(m_lure, "state", 0);
    UserEvent(other, 0);
    EXPECT_TRUE(static_cast<bool>(Get(other, "has_interest")));
}

// ---- The Swordfish ----

TEST_F(HugeFishTest, TheSwordfishStrikesASmallCatchCarriesIt91FramesAndIsStunnedByAWall)
{
    Set(m_lure, "y", 2000);
    CInstance* sword = Fish("Swordfish", 1040, 2000);
    EXPECT_EQ(Real(sword, "size"), 3);
    EXPECT_EQ(Real(sword, "MAX_STAMINA"), 800);
    EXPECT_EQ(Real(sword, "stamina"), 800);
    Set(sword, "image_angle", 0);
    Set(sword, "direction", 0);
    CInstance* caught = OnHook("Swooper", 1000, 2000);
    Set(m_lure, "size", 2);
    // The small catch lies on the 80 px line behind the sword's point: struck off the hook onto the sword.
    UserEvent(sword, 0);
    EXPECT_EQ(Real(sword, "fish"), Id(caught));
    EXPECT_EQ(Real(caught, "state"), fs_nullstate);
    EXPECT_EQ(Real(m_lure, "fish"), -1);
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0);
    EXPECT_EQ(Real(m_lure, "size"), 1);
    EXPECT_GE(Real(sword, "speed"), 15);
    // Carried for 90 frames of swimming; on the 91st it dies.
    for (int32_t frame = 1; frame <= 90; ++frame)
        UserEvent(sword, 0);
    EXPECT_EQ(Real(caught, "state"), fs_nullstate);
    EXPECT_EQ(Real(sword, "kill_timer"), 90);
    UserEvent(sword, 0);
    EXPECT_EQ(Real(caught, "state"), fs_dead);
    EXPECT_EQ(Real(sword, "fish"), -1);
    EXPECT_EQ(Real(sword, "kill_timer"), 0);

    // A wall within 120 px ahead stuns it for 30 frames and spends its charges.
    Make(Obj("Wall"), 1140, 2000);
    Set(sword, "direction", 0);
    UserEvent(sword, 0);
    EXPECT_EQ(Real(sword, "state"), fs_nullstate);
    EXPECT_EQ(Real(sword, "speed"), 0);
    EXPECT_EQ(Real(sword, "flay_attempts"), 0);
    EXPECT_EQ(Alarm(sword, 3), 30);
    Builtin("event_perform", sword, {2, 3});
    EXPECT_EQ(Real(sword, "state"), fs_returning);
    EXPECT_TRUE(static_cast<bool>(Get(sword, "full_reset")));
}

// A Puff struck off the hook sticks on the sword and hooks the Swordfish: the line holds the Puff, sized as the
// Swordfish, and the Swordfish is on it.
TEST_F(HugeFishTest, AStruckPuffSticksOnTheSwordAndHooksTheSwordfish)
{
    Set(m_lure, "y", 2000);
    CInstance* sword = Fish("Swordfish", 1040, 2000);
    Set(sword, "image_angle", 0);
    Set(sword, "direction", 0);
    CInstance* puff = OnHook("Puff", 1000, 2000);
    Set(m_lure, "size", 2);
    UserEvent(sword, 0);
    EXPECT_EQ(Real(sword, "fish"), Id(puff));
    EXPECT_EQ(Real(puff, "state"), fs_nullstate);
    EXPECT_EQ(Real(m_lure, "fish"), Id(puff));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 3);
    EXPECT_EQ(Real(sword, "state"), fs_hooked);
}

TEST_F(HugeFishTest, TheHookedSwordfishDragsFromTheBoatHighAndHeadsForTheTetherLow)
{
    CInstance* sword = OnHook("Swordfish", 1500, 1600);
    Set(m_keeper, "x", 0);
    Set(m_keeper, "y", 1244);
    const struct
    {
        double y;
        bool dragging;
    } path[] = {{1600, true}, {1700, true}, {1800, false}, {1700, false}};
    for (const auto& p : path)
    {
        SCOPED_TRACE(p.y);
        Set(sword, "y", p.y);
        Set(sword, "x", 1500);
        UserEvent(sword, 3);
        EXPECT_EQ(static_cast<bool>(Get(sword, "isDragging")), p.dragging);
        EXPECT_EQ(Real(sword, "image_index"), p.dragging ? 0 : 1);
        EXPECT_EQ(Real(m_lure, "fish"), Id(sword)) << "the line holds the Swordfish";
    }
    // The line broken: the lure let go once, and home.
    Set(m_lure, "size", -2);
    UserEvent(sword, 3);
    EXPECT_EQ(Real(m_lure, "fish"), -1);
    EXPECT_EQ(Real(sword, "state"), fs_returning);
}

// ---- The Noctis ----

TEST_F(HugeFishTest, TheNoctisClampsAHookedFishDragsItDown31StepsAndRests181)
{
    Set(m_lure, "MAX_TENSION", 1e9);
    Set(m_lure, "tether_tension", 0);
    Set(m_lure, "size", 2);
    CInstance* caught = OnHook("Mustardfish", 1000, 2000);
    Set(caught, "life", 3);
    CInstance* noctis = Fish("Noctis", 1010, 2000);
    // The attack check: a fish of size 2 at full life in reach sends it to the special state.
    UserEvent(noctis, 0);
    EXPECT_EQ(Real(noctis, "state"), fs_special);
    // 10 px away is not yet the clamp; 9.99 is.
    Set(noctis, "x", 1010);
    UserEvent(noctis, 8);
    EXPECT_FALSE(static_cast<bool>(Get(noctis, "locked")));
    Set(noctis, "x", 1009.99);
    Set(noctis, "y", 2000);
    Set(m_lure, "x", 1000);
    Set(m_lure, "y", 2000);
    UserEvent(noctis, 8);
    EXPECT_TRUE(static_cast<bool>(Get(noctis, "locked")));
    for (int32_t held = 2; held <= 30; ++held)
        UserEvent(noctis, 8);
    EXPECT_EQ(Real(noctis, "state"), fs_special);
    EXPECT_EQ(Real(m_lure, "tether_tension"), 600);
    UserEvent(noctis, 8);
    EXPECT_EQ(Real(noctis, "state"), fs_nothungry) << "let go on the 31st held step";
    EXPECT_EQ(Real(m_lure, "tether_tension"), 620);
    EXPECT_EQ(Alarm(noctis, 0), 60);
    EXPECT_GT(Real(m_lure, "y"), 2000) << "dragged down";

    // Hooked: below 50 stamina it rests 181 steps, then recharges to full.
    Set(noctis, "state", fs_hooked);
    Set(m_lure, "fish", Id(noctis));
    Set(noctis, "stamina", 40);
    for (int32_t step = 1; step <= 180; ++step)
        UserEvent(noctis, 3);
    EXPECT_EQ(Real(noctis, "stamina"), 0);
    EXPECT_FALSE(static_cast<bool>(Get(noctis, "isDragging")));
    UserEvent(noctis, 3);
    EXPECT_EQ(Real(noctis, "stamina"), 200);
    EXPECT_EQ(Real(noctis, "recharges"), 11);
    EXPECT_EQ(Real(noctis, "recharge_timer"), 180);
}

TEST_F(HugeFishTest, TheNoctisSweepsTheSeaAtNightAndMakesForTheChasmWhenDeep)
{
    CInstance* noctis = Fish("Noctis", 8000, 3000);
    Set(m_keeper, "night", true);
    Set(m_lure, "hookedFishSize", 1);
    Set(m_lure, "x", 50000);
    UserEvent(noctis, 0);
    // The sweep runs between x 2000 (out in the open water, clear of the rock under the bank) and 15000 on the run's
    // clock, below the ceiling.
    EXPECT_GE(Real(noctis, "target_x"), 2000);
    EXPECT_LE(Real(noctis, "target_x"), 15000);
    EXPECT_GE(Real(noctis, "target_y"), 1294);
    // Pinned on the run's clock: a quarter of the 40-second sweep apart, the targets 2000, 8500, 15000 and 8500, each
    // 150 below the swinging depth of the step before, with the fast wobble.
    for (const auto& [phase, want] : {std::pair{0.0, 2000.0}, {10000.0, 8500.0}, {20000.0, 15000.0}, {30000.0, 8500.0}})
    {
        SCOPED_TRACE(phase);
        const double now = double(Timing_GetMicroseconds() / 1000); // current_time
        const double ahead = std::fmod(phase - std::fmod(now, 40000) + 80000, 40000);
        Driver().Clock().Advance(static_cast<int64_t>(ahead * 1000));
        const double t = double(Timing_GetMicroseconds() / 1000);
        ASSERT_NEAR(std::fmod(t, 40000), phase, 1e-9);
        Set(noctis, "base_y", 3000);
        UserEvent(noctis, 0);
        EXPECT_DOUBLE_EQ(Real(noctis, "target_x"), want);
        double depth = 3000 + 150 + 300 * std::sin(t / 500);
        if (want < 5500) depth = std::min(depth, 4000.0);
        EXPECT_NEAR(Real(noctis, "target_y"), depth, 1e-6);
        EXPECT_NEAR(Real(noctis, "base_y"), 1294 + 2000 + 2000 * std::sin(t / 10000), 1e-6) << "the next depth";
    }
    // Deep at night it heads for the foot of the chasm.
    Set(noctis, "y", 6000);
    UserEvent(noctis, 0);
    EXPECT_EQ(Real(noctis, "target_x"), 15000);
    EXPECT_EQ(Real(noctis, "target_y"), 5000);
}

// Back from a bite or a chase the hunters take up their swim at once; only a full reset (a stun, a lost line) sends
// them the class's way home: still returning, at full life, steering for their true start.
TEST_F(HugeFishTest, TheHuntersSwimOnAtOnceAndGoHomeOnlyOnAFullReset)
{
    for (const char* species : {"Noctis", "Moga", "Maw"})
        for (const bool reset : {false, true})
        {
            SCOPED_TRACE(std::string(species) + (reset ? " with a full reset" : " without"));
            CInstance* f = Fish(species, 8000, 3000);
            Set(f, "TRUE_START_X", 4000);
            Set(f, "TRUE_START_Y", 3000);
            Set(f, "state", fs_returning);
            Set(f, "full_reset", reset);
            Set(f, "life", 1);
            ASSERT_NE(Real(f, "MAX_LIFE"), 1);
            UserEvent(f, 2);
            if (reset)
            {
                EXPECT_EQ(Real(f, "state"), fs_returning);
                EXPECT_EQ(Real(f, "life"), Real(f, "MAX_LIFE"));
                const auto heading = Get(f, "dir");
                EXPECT_TRUE(!heading.undefined() && heading.real() == 180) << "steering for its true start";
            }
            else
            {
                EXPECT_EQ(Real(f, "state"), fs_onpath);
                EXPECT_EQ(Real(f, "life"), 1);
            }
            Builtin("instance_destroy", f, {});
        }
}

// ---- In the game's own world ----

class HugeFishWorldTest : public fish_room::WorldRoom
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

TEST_F(HugeFishWorldTest, TheWorldHoldsTheHuntersAndTheSharksAchievementsReachTheStore)
{
    EXPECT_GE(Count("Shark"), 1);
    EXPECT_GE(Count("SharkPath"), 1);
    EXPECT_EQ(Count("SharkDrop"), 1);
    EXPECT_GE(Count("Maw"), 1);
    Builtin("instance_activate_all", nullptr, {}); // far fish the thinner set aside are still in the world
    for (const char* hunter : {"Moga", "Tiger_Shark", "Hamahed", "Stalker", "Swordfish", "Cave_Shark", "Noctis"})
        EXPECT_GE(Count(hunter), 1) << hunter;
    // The Hamahed is of the early huge class the Stalker shadows.
    EXPECT_EQ(Count("FishHugeEarly"), Count("Hamahed"));
    CInstance* stalker = Instance_FindNth(nullptr, nullptr, Object_Find("Stalker"), 0);
    ASSERT_TRUE(stalker);
    Builtin("event_perform", stalker, {7, 10}); // its swimming step picks a host when it has none
    const pwl::Value host = Get(stalker, "target");
    EXPECT_EQ(Builtin("object_get_name", nullptr, {Get(Instance_Find(host.int32()), "object_index")}).text(),
              std::string("Hamahed"));
    Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    Frames(1);

    CInstance* shark = Make(Object_Find("Shark"), 3000, 3000);
    CInstance* caught = Make(Object_Find("Swooper"), 3000, 3000);
    Set(caught, "state", double(game::fish::fs_hooked));
    Set(m_lure, "state", 2);
    Set(m_lure, "fish", Get(caught, "id"));
    Set(m_lure, "hookedFishSize", 1);
    Set(m_lure, "sharkPulls", 0);
    for (int32_t grab = 1; grab <= 4; ++grab)
    {
        Set(shark, "state", double(game::fish::fs_lunging));
        Builtin("event_perform", shark, {7, 17});
        EXPECT_EQ(Calls("steam_set_achievement(\"sharkpull\")"), grab < 3 ? 0u : size_t(grab - 2)) << grab;
    }
    // Landed: with the first rod the achievement, with another nothing.
    for (const auto& [rod, calls] : {std::pair{1.0, 0u}, {0.0, 1u}})
    {
        Set(m_rod, "rod_id", rod);
        Builtin("event_perform", shark, {7, 19});
        EXPECT_EQ(Calls("steam_set_achievement(\"basic_shark\")"), calls) << rod;
    }
}

} // namespace huge_fish
