// The Keeper in the game's own data file: the hats worn and their totals, the unlocks by level and the one-time
// messages, the store reports (cash, extinction, screenshots) through the store stand-in's call log, the music by
// depth, daylight and the late-October track, the keyboard shortcuts and the developer key sequences, the follow view
// and the cat's drawing frame.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"

#include "Base/GamePaths.h"
#include "Base/LoadSave.h"
#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "shop/Gear.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace compat_test;

RValue* pwl_Script_gear_equip(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
PWL_DECLARE_EVENT(Keeper, Step, Begin);
PWL_DECLARE_EVENT(Keeper, Step, Normal);
PWL_DECLARE_EVENT(Keeper, Draw, 0);
PWL_DECLARE_EVENT(FishActivationController, User, 15);

namespace keeper_test
{

namespace fs = std::filesystem;

using road_game::ReadBytes;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The developer keys the developers' guide lists: F9 held through J U N I P Y switches developer mode on, F5 F6 F7 F8
// switch it off.
constexpr int32_t kHold = 120;
constexpr int32_t kOn[] = {'J', 'U', 'N', 'I', 'P', 'Y'};
constexpr int32_t kOff[] = {116, 117, 118, 119};

class KeeperTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_log = fs::path(m_folder) / "store-calls.log";
        setenv("PW_STORE_CALL_LOG", m_log.c_str(), 1);
        LoadSave_SetProgramDirectory(fs::path(PW_DATA_WIN).parent_path().string());
        ASSERT_TRUE(Start(ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(2);
        for (const char* other : {"Fish", "Message"})
            Builtin("instance_destroy", nullptr, {Object_Find(other)});
        IO_OnMouseMove(320, 240);
        Frames(1);
        m_keeper = First("Keeper");
        ASSERT_TRUE(m_keeper);
    }
    void TearDown() override
    {
        unsetenv("PW_STORE_CALL_LOG");
        unsetenv("PW_STORE_SCREENSHOT");
        Run::TearDown();
    }

    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static double Entry(CInstance* i, const char* name, int32_t k)
    {
        return Builtin("array_get", nullptr, {Get(i, name), k}).real();
    }
    static void SetEntry(CInstance* i, const char* name, int32_t k, const pwl::Value& v)
    {
        Builtin("array_set", nullptr, {Get(i, name), k, v});
    }
    static int32_t Length(CInstance* i, const char* name)
    {
        return Builtin("array_length", nullptr, {Get(i, name)}).int32();
    }
    void Press(int32_t key, int32_t frames = 1)
    {
        IO_OnKeyDown(key, false);
        Frames(frames);
        IO_OnKeyUp(key);
        Frames(1);
    }
    std::string Log() const { return ReadText(m_log); }

    CInstance* m_keeper = nullptr;
    fs::path m_log;
};

// The totals with no hat, with a hat, over a worn hat, and after taking it off.
TEST_F(KeeperTest, TheHatTotalsFollowTheWornHatAndComeBackNeutral)
{
    // No hat: every array whole, every entry 1.
    const struct
    {
        const char* name;
        int32_t length;
    } arrays[] = {{"gear_value_scalar", 4},
                  {"gear_respawn_scalar", 4},
                  {"gear_lunge_scalar", 4},
                  {"gear_upgrade_scalar", 19},
                  {"gear_lure_scalar", 6}};
    for (const auto& a : arrays)
    {
        SCOPED_TRACE(a.name);
        ASSERT_EQ(a.length, Length(m_keeper, a.name));
        for (int32_t k = 0; k < a.length; ++k)
            EXPECT_EQ(1, Entry(m_keeper, a.name, k));
    }
    EXPECT_EQ(-1, Real(m_keeper, "gear_target_fish"));

    // The Mechanic: every upgrade but the last and every lure tool but the Trawler at 0.75.
    CInstance* a = Make(Object_Find("Mechanic"), 2500, 1400);
    Set(a, "gear_id", 4);
    const int32_t aId = Get(a, "id").int32();
    Call(pwl_Script_gear_equip, a);
    EXPECT_EQ(aId, Real(m_keeper, "gear"));
    EXPECT_EQ(4, Real(m_keeper, "gear_id"));
    EXPECT_EQ(2, Real(a, "state")) << "worn";
    EXPECT_TRUE(bool(Get(m_keeper, "hide_ears"))) << "the base hat hides the ears";
    EXPECT_EQ(1, Real(m_keeper, "gear_bait_size"));
    EXPECT_EQ(-1, Real(m_keeper, "gear_target_fish"));
    for (int32_t k = 0; k < 18; ++k)
        EXPECT_EQ(0.75, Entry(m_keeper, "gear_upgrade_scalar", k)) << k;
    EXPECT_EQ(1, Entry(m_keeper, "gear_upgrade_scalar", 18));
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(0.75, Entry(m_keeper, "gear_lure_scalar", k));
    EXPECT_EQ(1, Entry(m_keeper, "gear_lure_scalar", 5)) << "no hat prices the Trawler";

    // A hat that came back on the lure, over the worn one: the old one goes, the fields the new one leaves neutral
    // are neutral again.
    CInstance* lure = First("Lure");
    CInstance* b = Make(Object_Find("Seer"), 2500, 1400);
    Set(b, "gear_id", 7);
    Set(lure, "hasEquipment", true);
    Set(lure, "gear", Get(b, "id"));
    Call(pwl_Script_gear_equip, b);
    EXPECT_FALSE(Alive(aId)) << "the hat worn before is destroyed";
    EXPECT_EQ(Get(b, "id").real(), Real(m_keeper, "gear"));
    EXPECT_FALSE(bool(Get(lure, "hasEquipment")));
    EXPECT_EQ(-1, Real(lure, "gear"));
    EXPECT_TRUE(bool(Get(m_keeper, "gear_seer")));
    EXPECT_EQ(1, Entry(m_keeper, "gear_upgrade_scalar", 0));
    EXPECT_EQ(1, Entry(m_keeper, "gear_lure_scalar", 0));

    // Taking it off: neutral, and again with nothing worn.
    const int32_t bId = Get(b, "id").int32();
    for (int32_t round = 0; round < 2; ++round)
    {
        Call(pwl_Script_gear_destroy, m_keeper);
        EXPECT_FALSE(Alive(bId));
        EXPECT_EQ(-1, Real(m_keeper, "gear"));
        EXPECT_EQ(-1, Real(m_keeper, "gear_id"));
        EXPECT_FALSE(bool(Get(m_keeper, "gear_seer")));
        EXPECT_EQ(6, Length(m_keeper, "gear_lure_scalar"));
    }
}

// A spawned hat lands on the strip within its range, at the strip's depth, with its index; the same seed, the same x.
TEST_F(KeeperTest, ASpawnedHatLandsInItsRangeOnTheStrip)
{
    CInstance* spawner = First("GearData");
    ASSERT_TRUE(spawner);
    const int32_t gear = Object_Find("Gear");
    Set(spawner, "gear", Array({gear, gear, gear}));
    Set(spawner, "range_min", Array({0, 0, 0.5}));
    Set(spawner, "range_max", Array({0, 0.15, 0.5}));
    Set(spawner, "spawn_xstart", 1000);
    Set(spawner, "spawn_ystart", 1394);
    const struct
    {
        int32_t index;
        double low, high; // x from low up to (not including) high
    } rows[] = {{0, 1000, 1000.5}, {1, 1000, 3550}, {2, 9500, 9500.5}};
    std::vector<double> xs;
    for (int32_t seed : {7, 7})
    {
        Builtin("random_set_seed", nullptr, {seed});
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.index);
            Call(pwl_Script_gear_spawn, spawner, {row.index});
            CInstance* hat = Instance_Find(Get(spawner, "g").int32());
            ASSERT_TRUE(hat);
            EXPECT_GE(Real(hat, "x"), row.low);
            EXPECT_LT(Real(hat, "x"), row.high);
            EXPECT_GE(Real(hat, "y"), 1394) << "a hat that was not placed sinks in up to 200 below the strip";
            EXPECT_LT(Real(hat, "y"), 1594);
            EXPECT_EQ(row.index, Real(hat, "gear_id"));
            xs.push_back(Real(hat, "x"));
        }
    }
    EXPECT_EQ(xs[1], xs[4]) << "the same seed, the same place";
}

// One step of a fresh Keeper at each level and mode: the messages it makes, its flags and allowances.
TEST_F(KeeperTest, TheUnlockScheduleActsAtItsLevels)
{
    const struct
    {
        int32_t level;
        bool realism;
        int32_t questMax;
        bool lockDay, nightfall, swim, gauge, scouting, deepSonar, megaHook;
    } rows[] = {
        // level realism quest_max lockDay nightfall swim gauge scouting sonar mega
        {0, false, 1, true, false, false, false, false, false, false},
        {6, false, 1, true, false, false, false, true, false, false},
        {6, true, 1, true, false, false, true, true, false, false},
        {15, false, 2, true, false, false, false, true, false, false},
        {16, false, 2, false, true, false, false, true, false, false},
        {25, false, 2, false, true, true, false, true, false, false},
        {30, false, 3, false, true, true, false, true, false, false},
        {40, true, 3, false, true, true, true, true, true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "level " << row.level << (row.realism ? " realism" : " classic"));
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
        for (const char* table : {"UpgradeData", "ToolData", "LureData", "AmbianceController"})
            Builtin("instance_destroy", nullptr, {Object_Find(table)});
        Make(Object_Find("UpgradeData"));
        Make(Object_Find("LureData"));
        CInstance* ambiance = Make(Object_Find("AmbianceController"));
        Set(ambiance, "lockDay", false);
        CInstance* tools = First("ToolData");
        ASSERT_TRUE(tools);
        Set(m_keeper, "level", row.level);
        Set(m_keeper, "RealismMode", row.realism);
        Set(m_keeper, "quest_max", 1);
        Set(m_keeper, "nightfallUnlocked", false);
        Set(m_keeper, "catswim_unlocked", false);
        Set(m_keeper, "torby_are_extinct", true);
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
        CInstance* upgrades = First("UpgradeData");
        EXPECT_EQ(row.questMax, Real(m_keeper, "quest_max"));
        EXPECT_EQ(row.lockDay, bool(Get(ambiance, "lockDay")));
        EXPECT_EQ(row.nightfall ? 1 : 0, Count("Message_Nightfall"));
        EXPECT_EQ(row.nightfall, bool(Get(m_keeper, "nightfallUnlocked")));
        EXPECT_EQ(row.swim, bool(Get(m_keeper, "catswim_unlocked")));
        EXPECT_EQ(row.gauge, Entry(upgrades, "unlocks", 8) > 0);
        EXPECT_EQ(row.scouting, Entry(upgrades, "unlocks", 0) > 0);
        EXPECT_TRUE(Entry(upgrades, "unlocks", 1) > 0) << "the diving lure from the start";
        EXPECT_EQ(row.deepSonar ? 1 : 0, Count("Message_DeepSonar"));
        EXPECT_EQ(row.megaHook ? 1 : 0, Count("Message_MegaHookUnlocked"));
        EXPECT_EQ(row.megaHook, Entry(First("LureData"), "unlocked", 4) > 0);
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
        EXPECT_EQ(row.nightfall ? 1 : 0, Count("Message_Nightfall")) << "once";
    }
}

// Above level 50 the Bulbguard comes with a plain message, but only from the twelfth frame of the Keeper on.
TEST_F(KeeperTest, TheBulbguardWaitsForTheTwelfthFrame)
{
    Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    CInstance* upgrades = First("UpgradeData");
    ASSERT_TRUE(upgrades);
    SetEntry(upgrades, "unlocks", 18, 0);
    Set(m_keeper, "level", 51);
    Set(m_keeper, "frame_counter", 0);
    int32_t frame = 0;
    while (Entry(upgrades, "unlocks", 18) == 0 && frame < 30)
    {
        Frames(1);
        ++frame;
    }
    EXPECT_EQ(12, frame);
    CInstance* msg = Instance_Find(Get(m_keeper, "msg").int32());
    ASSERT_TRUE(msg);
    EXPECT_EQ("New rod upgrades unlocked.", std::string(Get(msg, "text").text()));
    EXPECT_EQ(2, Real(msg, "font"));
}

// The title message once the slot is loaded, then the casting hint for a new player; the boat hint past x 1000.
TEST_F(KeeperTest, TheOpeningMessagesComeOnceInTheirOrder)
{
    for (int32_t level : {0, 3})
    {
        SCOPED_TRACE(level);
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
        Set(m_keeper, "startMessageShown", false);
        Set(m_keeper, "level", level);
        Set(First("SaveManager"), "loaded", true);
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
        EXPECT_EQ(1, Count("Message_Brinemoor"));
        EXPECT_EQ(0, Count("Message_HowToCast"));
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
        EXPECT_EQ(1, Count("Message_Brinemoor"));
        EXPECT_EQ(level == 0 ? 1 : 0, Count("Message_HowToCast"));
        EXPECT_TRUE(bool(Get(m_keeper, "startMessageShown")));
    }
    Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    Set(m_keeper, "boatMessageShown", 0);
    const double x = Real(m_keeper, "x");
    for (double at : {1000.0, 1001.0, 1500.0})
    {
        Set(m_keeper, "x", at);
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
    }
    Set(m_keeper, "x", x);
    EXPECT_EQ(1, Count("Message_HowToBoat"));
    EXPECT_EQ(1, Real(m_keeper, "boatMessageShown"));
}

// The store hears of money rises but the one from nothing. A sea with no Torby in it at all has lost none; once they
// are extinct the catalogue keeps them out of the quests.
TEST_F(KeeperTest, TheStoreHearsOfCashAndTheTorbyAreKeptExtinct)
{
    for (double money : {0.0, 150.0, 230.0, 200.0})
    {
        Set(m_keeper, "dollars", money);
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
    }
    EXPECT_EQ(200, Real(m_keeper, "dollars"));
    ASSERT_EQ(0, Count("Torby"));
    Frames(3);
    EXPECT_FALSE(bool(Get(m_keeper, "torby_are_extinct")));
    EXPECT_EQ(0, Count("Message_TorbyExtinct"));
    Set(m_keeper, "torby_are_extinct", true);
    pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
    CInstance* catalog = First("CatalogData");
    ASSERT_TRUE(catalog);
    EXPECT_EQ(-10,
              Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {Get(catalog, "weight"), 2}), 10}).real());
    const std::string log = Log();
    EXPECT_EQ(1u, Occurrences(log, "steam_set_stat_int(\"cash\", 80.0")) << log;
    EXPECT_EQ(1u, Occurrences(log, "steam_set_stat_int(\"cash\"")) << log;
    EXPECT_EQ(0u, Occurrences(log, "extinction")) << log;
}

// The store asks for a screenshot at the Keeper's tenth step from the start of the run.
class KeeperScreenshotTest : public KeeperTest
{
  protected:
    void SetUp() override
    {
        setenv("PW_STORE_SCREENSHOT", "10", 1);
        KeeperTest::SetUp();
    }
};

// A screenshot continues after the highest one in the save area, whatever the slot counted.
TEST_F(KeeperScreenshotTest, AScreenshotContinuesAfterTheHighestInTheSaveArea)
{
    const fs::path area = Run_GetSavePrePend();
    for (int32_t n = 0; n < 3; ++n)
        std::ofstream(area / ("Brinemoor" + std::to_string(n) + ".png")) << "earlier";
    std::ofstream(area / "Brinemoorx.png") << "not a number";
    Set(m_keeper, "n_screenshots", 0);
    Frames(12);
    EXPECT_EQ("earlier", ReadText(area / "Brinemoor0.png")) << "not written over";
    EXPECT_EQ(4, Real(m_keeper, "n_screenshots"));
    EXPECT_TRUE(fs::exists(area / "Brinemoor3.png"));
    EXPECT_NE(std::string::npos, Log().find("steam_send_screenshot(\"Brinemoor3.png\"")) << Log();
}

// The music's levels as the game's rule gives them: depth, daylight (not at Halloween), overcast and the volume
// setting.
TEST_F(KeeperTest, TheMusicFadesWithDepthNightAndOvercast)
{
    CInstance* camera = First("Camera");
    CInstance* lighting = First("LightingSystem");
    ASSERT_TRUE(camera && lighting);
    auto level = [](double y) { return 1 - std::clamp((y - 1894) / 1606.0, 0.0, 1.0); };
    const struct
    {
        double y, day, overcast;
    } rows[] = {{1000, 1, 1},    {2697, 1, 1}, {4000, 1, 1},    {1000, 1, 0.5},
                {1000, 1, 0.75}, {2697, 0, 1}, {2000, 0.5, 0.9}};
    Set(m_keeper, "frame_counter", 5);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "y " << row.y << " day " << row.day << " overcast " << row.overcast);
        Set(camera, "y", row.y);
        Set(lighting, "day_coefficient", row.day);
        Set(lighting, "overcast_coefficient", row.overcast);
        pwl_Object_Keeper_Step_Normal(m_keeper, m_keeper);
        pwl_Object_Keeper_Step_Begin(m_keeper, m_keeper);
        const double depth = level(row.y);
        const double o = std::pow(std::clamp((row.overcast - 0.5) * 2, 0.0, 1.0), 3);
        const double music = std::pow(depth * row.day, 2) * o * 0.64;
        // The audio engine keeps gains in single precision.
        EXPECT_NEAR(music, Builtin("audio_sound_get_gain", nullptr, {Get(m_keeper, "background_music")}).real(), 1e-6);
        EXPECT_NEAR((1 - depth * depth) * 0.5, Builtin("audio_sound_get_gain", nullptr, {15}).real(), 1e-6);
    }
}

// Crossing into 30 October the regular track fades out over a second and the Halloween track takes its place.
TEST_F(KeeperTest, TheLateOctoberTrackComesInAfterTheFade)
{
    ASSERT_FALSE(bool(Get(m_keeper, "halloween_music_is_playing")));
    Frames(2);
    // 2026-10-30 00:00:05 UTC.
    SetCalendar(1793318405);
    const pwl::Value before = Get(m_keeper, "background_music");
    int32_t frames = 0;
    while (!bool(Get(m_keeper, "halloween_music_is_playing")) && frames < 600)
        frames += Frames(1);
    EXPECT_TRUE(bool(Get(m_keeper, "halloween_music_is_playing")));
    EXPECT_GE(frames, 60) << "after the one-second fade";
    EXPECT_FALSE(bool(Builtin("audio_is_playing", nullptr, {before})));
    EXPECT_TRUE(bool(Builtin("audio_is_playing", nullptr, {41})));
    EXPECT_FALSE(bool(Get(m_keeper, "changing_volume")));
}

// Six keys with the hold key down switch developer mode on; a wrong key waits, letting the hold key go starts over;
// four keys at any pace switch it off.
TEST_F(KeeperTest, TheDeveloperSequencesSwitchDebugOnAndOff)
{
    auto debug = [] { return bool(Builtin("variable_global_get", nullptr, {"debug"})); };
    ASSERT_FALSE(debug());
    IO_OnKeyDown(kHold, false);
    Frames(1);
    Press(kOn[0]);
    Press(kOn[1]);
    Press('Q');
    EXPECT_EQ(2, Real(m_keeper, "debug_state")) << "a wrong key does not reset";
    IO_OnKeyUp(kHold);
    Frames(1);
    EXPECT_EQ(0, Real(m_keeper, "debug_state")) << "letting the hold key go does";
    IO_OnKeyDown(kHold, false);
    for (int32_t key : kOn)
        Press(key);
    Frames(1);
    IO_OnKeyUp(kHold);
    EXPECT_TRUE(debug());
    EXPECT_TRUE(bool(Builtin("audio_is_playing", nullptr, {11})));
    // The off keys at a pace of their own; the sound is asked for while it lasts (0.3 s from the last key).
    for (int32_t key : kOff)
    {
        if (key != kOff[0]) Frames(20);
        Press(key);
    }
    EXPECT_FALSE(debug());
    EXPECT_TRUE(bool(Builtin("audio_is_playing", nullptr, {10})));
}

// M steps the music volume; the Lightbulb key buys once within a second; Escape leaves the free camera first.
TEST_F(KeeperTest, TheShortcutKeys)
{
    std::vector<double> volumes;
    for (int32_t i = 0; i < 7; ++i)
    {
        Press('M');
        volumes.push_back(Real(m_keeper, "background_music_volume"));
    }
    const std::vector<double> want = {0, 0.25, 0.5, 0.8, 0, 0.25, 0.5};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(want[i], volumes[i], 1e-9) << i;

    CInstance* camera = First("Camera");
    Set(camera, "free_cam", true);
    Press(27);
    EXPECT_FALSE(bool(Get(camera, "free_cam")));
    EXPECT_EQ(0, Count("SaveMenu")) << "the first press only leaves the free camera";
    Press(27);
    EXPECT_EQ(1, Count("SaveMenu"));
    Builtin("instance_destroy", nullptr, {Object_Find("SaveMenu")});
    Frames(1);

    // L buys a Lightbulb ($1,000); again while that bulb is younger than a second it buys nothing; once the bulb is
    // a second old it buys a fresh one, which takes the old one's place.
    Set(m_keeper, "dollars", 1000000);
    CInstance* lures = First("LureData");
    ASSERT_TRUE(lures);
    SetEntry(lures, "unlocked", 2, 1);
    Set(First("icon_Lures"), "unlocked", true);
    Press('L');
    ASSERT_EQ(Count("Lightbulb"), 1);
    EXPECT_EQ(Real(m_keeper, "dollars"), 1000000 - 1000);
    CInstance* bulb = First("Lightbulb");
    const double first = Real(bulb, "id");
    Press('L');
    EXPECT_EQ(Real(m_keeper, "dollars"), 1000000 - 1000) << "a new bulb refuses the key";
    EXPECT_EQ(Real(First("Lightbulb"), "id"), first);
    Set(bulb, "spawn_time", Real(bulb, "spawn_time") - 1001);
    Press('L');
    EXPECT_EQ(Real(m_keeper, "dollars"), 1000000 - 2000);
    ASSERT_EQ(Count("Lightbulb"), 1);
    EXPECT_NE(Real(First("Lightbulb"), "id"), first);
}

// Q: no boat, the cooldown, and a swim with a full breath (only one cat at a time).
TEST_F(KeeperTest, QGoesSwimmingOnlyWhenItMay)
{
    CInstance* breath = First("BreathBar");
    ASSERT_TRUE(breath);
    const struct
    {
        bool boat, unlocked;
        double cooldown;
        int32_t cats, swimBoat, swimTired;
    } rows[] = {
        {false, true, 0, 0, 1, 0},
        {true, true, 50, 0, 0, 1},
        {true, false, 0, 0, 0, 0},
        {true, true, 0, 1, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "boat " << row.boat << " cooldown " << row.cooldown);
        for (const char* o : {"Message", "CatSwim"})
            Builtin("instance_destroy", nullptr, {Object_Find(o)});
        if (!row.boat) Builtin("instance_destroy", nullptr, {Object_Find("Boat")});
        if (row.boat && Count("Boat") == 0) Make(Object_Find("Boat1"), Real(m_keeper, "x"), Real(m_keeper, "y"));
        Set(m_keeper, "catswim_unlocked", row.unlocked);
        Set(m_keeper, "catswim_cooldown", row.cooldown);
        Set(breath, "breath", 3);
        Press('Q');
        EXPECT_EQ(row.cats, Count("CatSwim"));
        EXPECT_EQ(row.swimBoat, Count("Message_SwimBoat"));
        EXPECT_EQ(row.swimTired, Count("Message_SwimTired"));
        if (row.cats)
        {
            EXPECT_EQ(Real(breath, "MAX_BREATH"), Real(breath, "breath"));
        }
    }
}

// The follow view, in developer mode switched on by its keys: a right press on a fish registers it, C finds it again
// by index (wrapping), X steps on while C is held, the camera is held on it; a destroyed fish leaves the camera where
// it is; Backspace clears the sea.
TEST_F(KeeperTest, TheFollowViewFindsHoldsAndStepsThroughASpecies)
{
    IO_OnKeyDown(kHold, false);
    for (int32_t key : kOn)
        Press(key);
    IO_OnKeyUp(kHold);
    Frames(1);
    ASSERT_TRUE(bool(Builtin("variable_global_get", nullptr, {"debug"})));
    CInstance* controller = First("FishActivationController");
    CInstance* camera = First("Camera");
    ASSERT_TRUE(controller && camera);
    const int32_t swooper = Object_Find("Swooper");
    // Three fish of a species: the second swims where the view shows the sea (the pointer finds it there for the
    // right press), the others far out. The second stands near the view's right edge, so that its lap, about 1060 to
    // its left, stays in the view while the pointer catches up with it.
    const pwl::Value view = Builtin("view_get_camera", nullptr, {0});
    const double seaX = Builtin("camera_get_view_x", nullptr, {view}).real() + 1200;
    const double seaY = Builtin("camera_get_view_y", nullptr, {view}).real() + 560;
    std::vector<CInstance*> fish;
    fish.push_back(Make(swooper, 30000, 8000));
    fish.push_back(Make(swooper, seaX, seaY));
    fish.push_back(Make(swooper, 30200, 8000));
    // The fish swims its path in pulses: the pointer follows it until it has caught up with it, as a hand on the
    // mouse would while the fish darts off.
    int32_t px = 0, py = 0;
    bool pointed = false;
    for (int32_t tries = 0; tries < 20 && !pointed; ++tries)
        pointed = road_game::PointAtInstance(
            fish[1], px, py, [this](int32_t n) { Frames(n); }, [](int32_t x, int32_t y) { IO_OnMouseMove(x, y); });
    ASSERT_TRUE(pointed) << "the view shows the fish";
    IO_OnMouseDown(2, px, py);
    Frames(1);
    IO_OnMouseUp(2, px, py);
    Frames(1);
    EXPECT_EQ(Get(fish[1], "id").real(), Real(controller, "follow_fish"));
    EXPECT_EQ(swooper, Real(controller, "follow_species"));
    EXPECT_EQ(3, Real(controller, "follow_count"));
    const double registered = Real(controller, "follow_index");
    EXPECT_EQ(1, registered) << "its place among the fish of its species";

    const struct
    {
        double index;
        int32_t found;
    } wraps[] = {{-1, 2}, {5, 2}, {3, 0}, {1, 1}};
    for (const auto& w : wraps)
    {
        SCOPED_TRACE(w.index);
        Set(controller, "follow_index", w.index);
        Press('C');
        EXPECT_EQ(w.found, Real(controller, "follow_index"));
        EXPECT_EQ(Builtin("instance_find", nullptr, {swooper, w.found}).real(), Real(controller, "follow_fish"));
    }

    // X without C does nothing; with C held it steps on and the camera follows.
    Set(controller, "follow_index", 0);
    Press('C');
    Press('X');
    EXPECT_EQ(0, Real(controller, "follow_index"));
    IO_OnKeyDown('C', false);
    Frames(1);
    IO_OnKeyDown('X', false);
    Frames(1);
    IO_OnKeyUp('X');
    EXPECT_EQ(1, Real(controller, "follow_index"));
    CInstance* followed = Instance_Find(Get(controller, "follow_fish").int32());
    ASSERT_TRUE(followed);
    pwl_Object_FishActivationController_User_15(controller, controller);
    EXPECT_TRUE(bool(Get(controller, "follow_on")));
    EXPECT_EQ(Real(followed, "x"), Real(camera, "x"));
    EXPECT_EQ(Real(followed, "y"), Real(camera, "free_y"));
    EXPECT_EQ(30, Real(followed, "thin_protected_timer"));
    // Destroyed: the camera stays.
    Set(camera, "x", 1234);
    Builtin("instance_destroy", nullptr, {Get(followed, "id")});
    pwl_Object_FishActivationController_User_15(controller, controller);
    EXPECT_EQ(1234, Real(camera, "x"));
    IO_OnKeyUp('C');
    Frames(1);
    EXPECT_FALSE(bool(Get(controller, "follow_on")));

    // Backspace, far from the camera and the sonar's view: the worms stay, the other fish go.
    CInstance* worm = Make(Object_Find("Worm"), 30500, 8000);
    const int32_t wormId = Get(worm, "id").int32();
    Press(8);
    EXPECT_EQ(0, Count("Swooper"));
    EXPECT_TRUE(Alive(wormId));
    Builtin("variable_global_set", nullptr, {"debug", false});
}

// The cat shows its ears hidden under a hat that hides them, and again after the hat is off.
TEST_F(KeeperTest, TheCatHidesItsEarsUnderAHat)
{
    for (bool hidden : {true, false, true})
    {
        Set(m_keeper, "hide_ears", hidden);
        pwl_Object_Keeper_Draw_0(m_keeper, m_keeper);
        EXPECT_EQ(hidden ? 1 : 0, Real(m_keeper, "image_index"));
    }
}

} // namespace keeper_test
