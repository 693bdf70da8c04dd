// The player's progress on a small world with the game's object table: the experience bar's roll and the level-up it
// starts, the unlocks of every level, the message catalogue's texts, looks and refusals, and the palette.
#include "Compat/CompatWorld.h"

#include "Base/LoadSave.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "progression/Progression.h"
#include "support/Files.h"

PWL_DECLARE_EVENT(CatalogData, User, 3);

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace compat_test;

namespace
{

// The catalogue as the game's tables give it: text, font and display time (-1: the base's); a tool's message when no
// tool exists.
const struct MessageRow
{
    const char* object;
    const char* text;
    int32_t font, duration;
} kRows[] = {
    {"Message_Brinemoor", "Brinemoor", -1, -1},
    {"Message_HowToCast", "Click then release when the rod is swinging.", 2, 90},
    {"Message_ReleasedTooSoon", "Release on the forward swing!", 1, 30},
    {"Message_HowToBoat", "You cannot sell fish while out at sea.", 2, 60},
    {"Message_HowToBoat2", "Toss your fish behind you into the boat!", 2, 60},
    {"Message_HowToMove", "Use the arrow keys or [A] and [D]#to move your boat.", 2, -1},
    {"Message_Linebreak", "Your line broke! Tire the fish out#before reeling aggressively!", 2, 60},
    {"Message_SellBigfish", "This fish is big! Sell it!", 1, 30},
    {"Message_AcceptQuest", "Accept your new quest!", 1, 90},
    {"Message_Hint", "", 2, 90},
    {"Message_DamagedFish", "Damaged fish don't count#towards your quest!", 1, 90},
    {"Message_SwimTired", "Too tired to swim!", 1, 120},
    {"Message_SwimBoat", "You need a boat to swim!", 1, 60},
    {"Message_GrabFish", "Press CTRL to grab a fish.", 2, 90},
    {"Message_DontLetGo", "Don't let go!", 2, 60},
    {"Message_SwimStronger", "Cat is stronger!", 1, 250},
    {"Message_SwimBreathUp", "Breath capacity increased!", 2, 180},
    {"Message_MoreMoney", "Not enough money!", -1, -1},
    {"Message_MoreQuests", "Complete more quests!", 1, -1},
    {"Message_BoatHasFish", "Sell your fish first!", 1, 90},
    {"Message_TooManyUpgrades", "You already have too many#ugprades of that type on this rod!", 1, 90},
    {"Message_NoDullGlitter", "You can't upgrade a rod with#dullbait and glitterbait!", 1, 90},
    {"Message_NoFishOnRod", "There is no fish on your rod!", 1, 90},
    {"Message_AttractRepel", "Why would you want to attract#and repel the same fish?", 1, 90},
    {"Message_AlreadyHat", "You already have a hat!", 1, 90},
    {"Message_PotWait", "Potion already active!", 1, 120},
    {"Message_BoatIsFull", "Your boat is full.", 1, 90},
    {"Message_SmallBait", "Need bigger bait!", -1, -1},
    {"Message_NeedBigHook", "You need a huge hook.", 1, 30},
    {"Message_NeedMegaHook", "You need a mega hook.", 1, 30},
    {"Message_LiveBait", "The shark eats live bait.", 1, 30},
    {"Message_EatsEggs", "No special hooks needed!", 1, 90},
    {"Message_BulbfishDamaged", "Catch an undamaged Bulbfish#to unlock a special lure.", 2, -1},
    {"Message_LightbulbUnlocked", "Lightbulb lure unlocked!", 1, -1},
    {"Message_HugeHookUnlocked", "Huge Hook unlocked!", 1, -1},
    {"Message_Endangered", "Fish endangered.", 1, 30},
    {"Message_TorbyExtinct", "Torby are extinct.", 1, 60},
    {"Message_RevealAll", "New fish in Catalog!", 1, 90},
    {"Message_QuestUnlock", "Quests unlocked!", 1, -1},
    {"Message_RodShop", "Rod shop unlocked!", 1, -1},
    {"Message_CatalogUnlock", "Catalog unlocked!", 1, -1},
    {"Message_LureShop", "Lure shop unlocked!", 1, -1},
    {"Message_BoatShop", "Boat shop unlocked!", 1, -1},
    {"Message_ToolShop", "Tool shop unlocked!", 1, -1},
    {"Message_QuestMaxUp", "Max active quests increased!", 1, 30},
    {"Message_HatalogUnlock", "Hatalog unlocked!", 1, -1},
    {"Message_Trawler", "Trawler Unlocked", 1, -1},
    {"Message_MythicBuy", "Mythic hats can now be purchased!", 1, 90},
    {"Message_Nightfall", "Nightfall Unlocked", 1, -1},
    {"Message_DeepSonar", "Deep Sonar Unlocked", 1, -1},
    {"Message_MegaHookUnlocked", "Mega Hook unlocked!", 1, -1},
    {"Message_TechBoat", "Tech Boat can now be purchased!", 1, 90},
    {"Message_NewUpgrades", "New rod upgrades unlocked!", 1, 90},
    {"Message_NewTool", "New tool available!", 1, 90},
    {"Message_NoMoreQuests", "You completed all of today's quests!#Reward: $10,000", 1, 90},
    {"Message_Minimap", "Minimap disabled!", -1, 30},
    {"Message_Radar", "Sonar disabled!", -1, 30},
    {"Message_DeepSonarEnabled", "Deep sonar disabled!", 1, 30},
    {"Message_Halloween", "Happy Halloween", -1, -1},
    {"Message_NewSave", "Gained a legacy.", 2, 120},
    {"Message_BetaSave", "This is the beta branch. To load your regular#saved game, switch back to the default branch.",
     2, 90},
    {"Message_Swim", "Press Q to go swimming.", 2, 90},
    {"Message_Restart", "Please restart the game to avoid bugs!", 2, 60},
    {"Message_NewQuests", "You have new daily quests!", 1, 90},
    {"Message_Respawn", "Fish will respawn#if you wait a while!", 1, 90},
    {"Message_PleaseRate", "Having fun?#Don't forget to rate!", 1, 90},
    {"Message_Tossback", "Cast a small fish back#to catch bigger fish!", 1, 90},
    {"Message_BombAndFish", "You must sell your fish or#turn it into bait first!", 1, -1},
};

class ProgressTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        std::vector<std::string> handlers = {"Message", "MessageTwoSize", "ExperienceBar", "BreathBar",
                                             "Colors",  "SaveData",       "CatalogData"};
        for (const MessageRow& row : kRows)
            handlers.push_back(row.object);
        m_world.GameHandlers(handlers);
        // Only view 1 is drawn: the HUD draws nothing there (the fixture has no sprites to draw).
        m_world.Room().viewsEnabled = true;
        m_world.Room().views.resize(2);
        m_world.Room().views[1].visible = true;
        ASSERT_TRUE(Start(m_world));
        Builtin("variable_global_set", nullptr, {"swim_unlock_level", 25});
        m_camera = Make(Obj("Camera"));
        m_keeper = Make(Obj("Keeper"));
        Set(m_keeper, "level", 0);
        Set(m_keeper, "experience", 0);
        Set(m_keeper, "hide_ui", false);
        Set(m_keeper, "start_time", 0);
        Set(m_keeper, "torby_are_extinct", false);
        // What the catalogue's own step reads of the Keeper.
        Set(m_keeper, "o_boom", false);
        Set(m_keeper, "orwell_rank", 0);
        Set(m_keeper, "datetime", Builtin("date_current_datetime", nullptr));
        m_catalog = Make(Obj("CatalogData"));
        Set(m_catalog, "revealed_one", true);
        for (const char* icon : kIcons)
        {
            CInstance* i = Make(Obj(icon));
            Set(i, "unlocked", false);
            Set(i, "image_blend", kWhite);
        }
        m_bar = Make(Obj("ExperienceBar"));
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static double Num(CInstance* i, const char* name) { return Get(i, name).real(); }
    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Obj(object), 0); }
    static int32_t Count(const char* object) { return Builtin("instance_number", nullptr, {Obj(object)}).int32(); }

    // The names of the messages that exist, oldest first, and the text of a two-line one; then they are gone.
    std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> names;
        for (int32_t n = 0; CInstance* m = Instance_FindNth(nullptr, nullptr, Obj("Message"), n); ++n)
            if (Alive(Get(m, "id").int32()))
            {
                std::string name = Object_GetName(Get(m, "object_index").int32());
                if (name == "MessageTwoSize")
                    name += std::string(":") + Get(m, "text").text() + "|" + Get(m, "text2").text();
                names.push_back(name);
                Builtin("instance_destroy", m);
            }
        Frames(1);
        return names;
    }

    static constexpr const char* kIcons[] = {"icon_Rods",    "icon_Lures",    "icon_Tools",  "icon_Boats",
                                             "icon_HatsNew", "icon_NewQuest", "icon_Catalog"};
    static constexpr int32_t kWhite = 16777215, kHighlight = 8421631;

    World m_world;
    CInstance *m_camera = nullptr, *m_keeper = nullptr, *m_catalog = nullptr, *m_bar = nullptr;
};

// Every level from 1 to 50 in play order: the icon it announces, the messages it shows (the swimming notices every
// third level from 28, the stronger cat at 42, the quest limit at 15 and 30), and nothing at the levels without a row.
TEST_F(ProgressTest, EachLevelUnlocksItsIconAndShowsItsMessages)
{
    const std::map<int, std::vector<std::string>> shows = {
        {1, {"Message_QuestUnlock"}},
        {2, {"Message_RodShop"}},
        {3, {"Message_CatalogUnlock"}},
        {5, {"Message_LureShop"}},
        {8, {"Message_BoatShop"}},
        {14, {"Message_ToolShop"}},
        {15, {"Message_QuestMaxUp"}},
        {20, {"Message_HatalogUnlock"}},
        {25, {"MessageTwoSize:Swimming Unlocked|Press ESC to check Controls."}},
        {27, {"Message_Trawler"}},
        {28, {"Message_SwimBreathUp"}},
        {30, {"Message_QuestMaxUp"}},
        {31, {"Message_SwimBreathUp"}},
        {34, {"Message_SwimBreathUp"}},
        {37, {"Message_SwimBreathUp"}},
        {40, {"Message_SwimBreathUp"}},
        {42, {"Message_SwimStronger"}},
        {43, {"Message_SwimBreathUp"}},
        {45, {"Message_MythicBuy"}},
        {46, {"Message_SwimBreathUp"}},
        {49, {"Message_SwimBreathUp"}},
    };
    const std::map<int, const char*> announces = {{1, "icon_NewQuest"}, {2, "icon_Rods"},   {5, "icon_Lures"},
                                                  {8, "icon_Boats"},    {14, "icon_Tools"}, {20, "icon_HatsNew"}};
    // No experience in store: the bar's own step never levels up between the calls.
    for (int level = 1; level <= 50; ++level)
    {
        const double before = Num(m_keeper, "experience");
        const double cost = Builtin("array_get", nullptr, {Get(m_bar, "experienceToLevel"), level}).real();
        Call(pwl_Script_levelup, m_bar);
        EXPECT_EQ(Num(m_keeper, "level"), level);
        EXPECT_EQ(Num(m_keeper, "experience"), before - cost) << "level " << level;
        EXPECT_EQ(Num(m_bar, "experience"), 0);
        const auto it = shows.find(level);
        EXPECT_EQ(TakeMessages(), it == shows.end() ? std::vector<std::string>{} : it->second) << "level " << level;
        if (const auto a = announces.find(level); a != announces.end())
        {
            EXPECT_TRUE(Get(First(a->second), "unlocked")) << a->second;
            EXPECT_EQ(Num(First(a->second), "image_blend"), kHighlight) << a->second;
            Set(First(a->second), "image_blend", kWhite); // as a click on it does
        }
        if (level == 3)
        {
            EXPECT_TRUE(Get(First("icon_Catalog"), "unlocked"));
            EXPECT_EQ(Num(First("icon_Catalog"), "image_blend"), kWhite) << "the catalogue is not tinted";
        }
        if (level == 15 || level == 30)
        {
            EXPECT_EQ(Num(First("icon_NewQuest"), "image_blend"), kHighlight);
            Set(First("icon_NewQuest"), "image_blend", kWhite);
        }
    }
}

// The boat shop comes late to a player who passed level 8 without it, but not at level 50; a hat catalogue already
// open at 20 stays as it is.
TEST_F(ProgressTest, TheBoatShopFallbackAndTheHatCatalogueAlreadyOpen)
{
    const struct
    {
        int reached;
        bool boatsLocked, hatsLocked;
        std::vector<std::string> shows;
    } cases[] = {
        {21, true, true, {"Message_BoatShop"}}, {21, false, true, {}}, {50, true, true, {}}, {20, true, false, {}},
        {9, true, true, {"Message_BoatShop"}},
    };
    for (const auto& c : cases)
    {
        Set(First("icon_Boats"), "unlocked", !c.boatsLocked);
        Set(First("icon_HatsNew"), "unlocked", !c.hatsLocked);
        Set(First("icon_HatsNew"), "image_blend", kWhite);
        Set(m_keeper, "level", c.reached - 1);
        Call(pwl_Script_levelup, m_bar);
        EXPECT_EQ(TakeMessages(), c.shows) << "level " << c.reached;
        EXPECT_EQ(static_cast<bool>(Get(First("icon_Boats"), "unlocked")), !c.boatsLocked || !c.shows.empty());
        if (!c.hatsLocked)
        {
            EXPECT_EQ(Num(First("icon_HatsNew"), "image_blend"), kWhite);
        }
    }
}

// The shown experience rolls a tenth of the gap and a point a step, so it passes the stored amount and the full bar
// starts the level-up; the rest carries over and the bar fills again from empty.
TEST_F(ProgressTest, TheBarRollsThenLevelsUp)
{
    Set(m_keeper, "experience", 90);
    std::vector<double> shown;
    int32_t step = 0;
    while (Num(m_keeper, "level") == 0 && step < 100)
    {
        Frames(1);
        ++step;
        shown.push_back(Num(m_bar, "experience"));
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_NEAR(shown[0], 10, 1e-9);
    EXPECT_NEAR(shown[1], 19, 1e-9);
    EXPECT_NEAR(shown[2], 27.1, 1e-9);
    EXPECT_EQ(step, 22);
    EXPECT_EQ(Num(m_bar, "experience"), 0);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Message_QuestUnlock"});
}

// A level beyond the table (a damaged save) reads the table's last entry: the bar stays full and nothing happens.
TEST_F(ProgressTest, ALevelPastTheTableKeepsTheBarFull)
{
    for (double level : {100.0, 101.0, 150.0})
    {
        Set(m_keeper, "level", level);
        Set(m_keeper, "experience", 1e9);
        Frames(3);
        EXPECT_EQ(Num(m_keeper, "level"), level);
        EXPECT_EQ(Num(m_bar, "fill_percent"), 1);
    }
    for (const std::string& m : TakeMessages())
        EXPECT_EQ(m, "Message_RevealAll") << "only the catalogue's reveals, no level-up";
}

// The breath lasts 30 steps up to level 27 and 10 more every third level from 28.
TEST_F(ProgressTest, BreathGrowsEveryThirdLevelFrom28)
{
    CInstance* breath = First("BreathBar");
    ASSERT_NE(breath, nullptr);
    for (auto [level, most] : {std::pair{0, 30}, {27, 30}, {28, 40}, {30, 40}, {31, 50}, {100, 280}})
    {
        Set(m_keeper, "level", level);
        Set(m_keeper, "experience", 0);
        Frames(1);
        EXPECT_EQ(Num(breath, "MAX_BREATH"), most) << "level " << level;
    }
}

// Each catalogue message's text, font and display time (-1: the base's), as the game shows them.
TEST_F(ProgressTest, EveryMessageHasItsTextFontAndTime)
{
    EXPECT_EQ(std::size(kRows), 68u);
    CInstance* base = Make(Obj("Message"));
    const double baseTime = Num(base, "DISPLAY_DURATION");
    EXPECT_EQ(baseTime, 60) << "a second at the room's speed";
    for (const MessageRow& r : kRows)
    {
        CInstance* m = Make(Obj(r.object));
        EXPECT_STREQ(Get(m, "text").text(), r.text) << r.object;
        EXPECT_EQ(Num(m, "font"), r.font < 0 ? 0 : r.font) << r.object;
        EXPECT_EQ(Num(m, "DISPLAY_DURATION"), r.duration < 0 ? baseTime : r.duration) << r.object;
        EXPECT_TRUE(Alive(Get(m, "id").int32())) << r.object;
    }
}

// The nine kinds that refuse a second instance do so whether the first is shown or waiting; the others queue.
TEST_F(ProgressTest, DuplicatesAreRefusedOnlyByTheirKinds)
{
    const struct
    {
        const char* object;
        int32_t kept;
    } cases[] = {{"Message_SwimTired", 1},       {"Message_PotWait", 1},      {"Message_SwimBoat", 1},
                 {"Message_SwimStronger", 1},    {"Message_AlreadyHat", 1},   {"Message_AcceptQuest", 1},
                 {"Message_ReleasedTooSoon", 1}, {"Message_NewUpgrades", 1},  {"Message_NewTool", 1},
                 {"Message_MoreMoney", 2},       {"Message_SwimBreathUp", 2}, {"Message_NeedBigHook", 2}};
    for (const auto& c : cases)
    {
        Make(Obj("Message")); // an older message keeps the first one waiting
        Make(Obj(c.object));
        Frames(1);
        Make(Obj(c.object));
        Frames(1);
        EXPECT_EQ(Count(c.object), c.kept) << c.object;
        TakeMessages();
    }
}

// The messages that cancel themselves at creation: the reveal when nothing is new, the boat hint in the first second
// of play above level 25, and the boat hints while the cat swims; a tool's message tells its state at creation.
TEST_F(ProgressTest, ConditionalMessagesDecideAtCreation)
{
    Set(m_catalog, "revealed_one", false);
    Make(Obj("Message_RevealAll"));
    Set(m_catalog, "revealed_one", true);
    Make(Obj("Message_RevealAll"));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Message_RevealAll"});

    const struct
    {
        int level;
        double startTime;
        bool shown;
    } boats[] = {{25, 1e15, true}, {26, 1e15, false}, {26, -1e15, true}};
    for (const auto& b : boats)
    {
        Set(m_keeper, "level", b.level);
        Set(m_keeper, "start_time", b.startTime);
        Make(Obj("Message_HowToBoat"));
        EXPECT_EQ(TakeMessages().size(), b.shown ? 1u : 0u) << "level " << b.level << " start " << b.startTime;
    }
    Set(m_keeper, "start_time", -1e15);
    CInstance* cat = Make(Obj("CatSwim"));
    Make(Obj("Message_HowToBoat"));
    Make(Obj("Message_HowToBoat2"));
    EXPECT_TRUE(TakeMessages().empty());
    Builtin("instance_destroy", cat);
    Frames(1);

    CInstance* minimap = Make(Obj("Minimap"));
    Set(minimap, "active", true);
    CInstance* on = Make(Obj("Message_Minimap"));
    Set(minimap, "active", false);
    CInstance* off = Make(Obj("Message_Minimap"));
    EXPECT_STREQ(Get(on, "text").text(), "Minimap enabled!");
    EXPECT_STREQ(Get(off, "text").text(), "Minimap disabled!");

    CInstance* late = Make(Obj("Message_DontLetGo"));
    EXPECT_EQ(Builtin("alarm_get", late, {0}).real(), 120);
}

// The palette's colour numbers, and a second palette that goes away leaving the first as it was.
TEST_F(ProgressTest, ThePaletteIsOneInstanceWithItsColours)
{
    CInstance* colors = Make(Obj("Colors"));
    const struct
    {
        const char* name;
        double number;
    } colours[] = {{"ui_light", 12451838}, {"ui_light2", 8048333},      {"ui_dark", 5852485},
                   {"ui_dark2", 12170160}, {"equipped_gear", 16757940}, {"hover_gear", 11861940}};
    for (const auto& c : colours)
        EXPECT_EQ(Num(colors, c.name), c.number) << c.name;
    Set(colors, "ui_light", 1);
    CInstance* second = Make(Obj("Colors"));
    Frames(1);
    EXPECT_FALSE(Alive(Get(second, "id").int32()));
    EXPECT_EQ(Count("Colors"), 1);
    EXPECT_EQ(Num(colors, "ui_light"), 1);

    CInstance* slots = Make(Obj("SaveData"));
    EXPECT_EQ(Num(slots, "nItems"), 6);
    EXPECT_EQ(Builtin("array_length", nullptr, {Get(slots, "unlocked")}).real(), 6);
}

// Each species' base value comes from the first instance of exactly its object; one without such an instance (none,
// or only a descendant's) keeps its value.
TEST_F(ProgressTest, BaseValuesComeFromTheFirstFishOfEachSpecies)
{
    Set(m_catalog, "object",
        Array({Array({Obj("Swooper"), Obj("Roundfin")}, m_keeper), Array({Obj("Fish"), Obj("Kingfish")}, m_keeper)},
              m_keeper));
    Set(m_catalog, "base_value", Array({Array({-1, -1}, m_keeper), Array({-1, 400}, m_keeper)}, m_keeper));
    for (auto [object, value] : {std::pair{"Swooper", 50}, {"Swooper", 70}, {"Kingfish", 90}})
        Set(Make(Obj(object)), "BASE_VALUE", value);
    pwl_Object_CatalogData_User_3(m_catalog, m_catalog);
    const pwl::Value values = Get(m_catalog, "base_value");
    const auto at = [&](int s, int k) {
        return Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {values, s}), k}).real();
    };
    EXPECT_EQ(at(0, 0), 50) << "the first Swooper";
    EXPECT_EQ(at(0, 1), -1) << "no Roundfin";
    EXPECT_EQ(at(1, 0), -1) << "only descendants of Fish";
    EXPECT_EQ(at(1, 1), 90);
}

// Passing a level reveals the unseen entries whose reveal level it exceeds, with one notice a pass however many it
// reveals; the Ghost stays unseen while the Torby live, and the two swap their texts when the Torby die out.
TEST_F(ProgressTest, LevelsRevealEntriesWithOneNoticeAPass)
{
    const auto entry = [&](const char* table, int s, int k) {
        return Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {Get(m_catalog, table), s}), k});
    };
    const auto unseen = [&]
    {
        int n = 0;
        const pwl::Value counts = Get(m_catalog, "count");
        for (int s = 0; s < 4; ++s)
        {
            const pwl::Value row = Builtin("array_get", nullptr, {counts, s});
            for (int k = 0; k < Builtin("array_length", nullptr, {row}).int32(); ++k)
                n += Builtin("array_get", nullptr, {row, k}).real() == -1;
        }
        return n;
    };
    Frames(1);
    const int before = unseen();
    ASSERT_GT(before, 0);
    Set(m_keeper, "level", 50);
    Frames(1);
    EXPECT_EQ(unseen(), before) << "a reveal level of 50 needs level 51";
    EXPECT_TRUE(TakeMessages().empty());
    Set(m_keeper, "level", 51);
    Frames(1);
    const int after51 = unseen();
    EXPECT_LT(after51, before);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Message_RevealAll"});
    Frames(2);
    EXPECT_TRUE(TakeMessages().empty()) << "once per level";
    EXPECT_EQ(entry("count", 2, 37).real(), -1) << "the Ghost waits for the Torby to die out";
    EXPECT_TRUE(entry("hide", 2, 37));
    EXPECT_EQ(std::string(entry("desc_seen", 2, 10).text()), std::string(entry("desc", 2, 10).text()));

    Set(m_keeper, "torby_are_extinct", true);
    Set(m_keeper, "level", 101);
    Frames(1);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Message_RevealAll"}) << "one notice for two reveal groups";
    EXPECT_EQ(entry("count", 2, 37).real(), 0);
    EXPECT_EQ(std::string(entry("desc_seen", 2, 10).text()), std::string(entry("desc_e", 2, 10).text()));
    EXPECT_EQ(std::string(entry("desc_caught", 2, 37).text()), std::string(entry("desc", 2, 37).text()));
}

// The fish learn their catalogue slots once, after the first second of play; the Kingfish's is pinned every step.
TEST_F(ProgressTest, FishLearnTheirSlotsAfterTheFirstSecond)
{
    CInstance* roundfin = Make(Obj("Roundfin"));
    CInstance* kingfish = Make(Obj("Kingfish"));
    Set(roundfin, "catalog_index", -1);
    Frames(1);
    EXPECT_EQ(Num(kingfish, "catalog_index"), 2);
    EXPECT_EQ(Num(roundfin, "catalog_index"), -1);
    EXPECT_FALSE(Get(m_catalog, "catalog_id_updated"));
    Frames(70);
    EXPECT_TRUE(Get(m_catalog, "catalog_id_updated"));
    EXPECT_GE(Num(roundfin, "catalog_index"), 0);
    Set(roundfin, "catalog_index", -1);
    Frames(1);
    EXPECT_EQ(Num(roundfin, "catalog_index"), -1) << "only once";
}

} // namespace

namespace store_statistic
{

std::string FileText(const std::string& path)
{
    return test_files::ReadText(path);
}

// The game's own data file with the store stand-in beside it (the program directory is the folder the build puts
// both in), its calls written to a log in the test's folder.
class StoreStatisticTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_log = m_folder + "/store-calls.log";
        setenv("PW_STORE_CALL_LOG", m_log.c_str(), 1);
        LoadSave_SetProgramDirectory(std::filesystem::path(PW_DATA_WIN).parent_path().string());
        const std::string data = FileText(PW_DATA_WIN);
        ASSERT_TRUE(Start(std::vector<uint8_t>(data.begin(), data.end())));
    }
    void TearDown() override
    {
        unsetenv("PW_STORE_CALL_LOG");
        Run::TearDown();
    }
    std::string m_log;
};

// The counter reads the stored statistic, adds and stores the sum: 7 then 250 make 257, and two calls within one
// step both count (nothing is kept between the read and the store).
TEST_F(StoreStatisticTest, EachCallAddsToTheStoredStatistic)
{
    CInstance* self = Instance_FindNth(nullptr, nullptr, Object_Find("Keeper"), 0);
    Call(pwl_Script_steam_inc_stat, self, {"casts", 7});
    Frames(1);
    Call(pwl_Script_steam_inc_stat, self, {"casts", 250});
    Call(pwl_Script_steam_inc_stat, self, {"casts", 1});
    Call(pwl_Script_steam_inc_stat, self, {"casts", 2});
    const std::string log = FileText(m_log);
    for (const char* call : {"steam_set_stat_int(\"casts\", 7.0", "steam_set_stat_int(\"casts\", 257.0",
                             "steam_set_stat_int(\"casts\", 258.0", "steam_set_stat_int(\"casts\", 260.0"})
        EXPECT_NE(log.find(call), std::string::npos) << call << " in the call log:\n" << log;
}

} // namespace store_statistic
