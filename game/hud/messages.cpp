// The message catalogue: every pop-up message of the game is a child of Message whose Create, after the inherited
// one, sets its text and, where it differs from the base, its font and display time, then may refuse itself. One
// table drives them all; each object's Create looks up its own row by the object's name.
#include "hud/Hud.h"

#include <string_view>

namespace game::hud
{
namespace
{
using fish::Keeper;
// The three tool objects whose on or off state the tool-switch messages report; they are only read
// here, through Active.
pwl::Object Minimap{"Minimap", 447}, SonarPanel{"SonarPanel", 449}, SonarPanelAdvanced{"SonarPanelAdvanced", 448};
// The first two are written on the message itself by Apply; the others are only read, from Keeper,
// the catalogue data and the tool objects.
pwl::Var text{"text"}, DISPLAY_DURATION{"DISPLAY_DURATION"}, level{"level"}, start_time{"start_time"},
    revealed_one{"revealed_one"}, active{"active"};
// Counts the live instances of an object, including the one whose Create is running, which is why
// Refused compares with 1 and not 0.
pwl::Function instance_number{"instance_number"};

// What a message's Create does besides setting its look.
enum class Rule
{
    // Falls through to the default branches of both Apply and Refused, so the message just takes
    // its look and stays.
    None,
    RefuseDuplicate, // goes at once when another message of its kind exists (shown or waiting)
    WhileSwimming,   // goes at once while the cat swims
    // The swim test applies at any level, while the time test needs a level of 26 or more.
    HowToBoat,       // as WhileSwimming, and goes in the first second of play above level 25
    WhileNothingNew, // goes at once when the catalogue revealed nothing
    // Works through alarm 0, apart from the row's display time.
    LeavesAfter120,  // leaves 120 steps after its creation, wherever it is
    // For this rule and the two below, the text in the row is replaced in Apply, so a change of
    // wording has to be made there too.
    MinimapState,    // tells whether the minimap is on
    SonarState,      // tells whether the sonar is on
    DeepSonarState,  // tells whether the deep sonar is on
};

// One message's look and behaviour. A new message needs a row here and a BRINEMOOR_MESSAGE line at
// the end of the file, both with the same object name.
struct Row
{
    // The lookup key: it must match the macro's argument letter for letter, since that argument is
    // turned into the string Find searches for.
    std::string_view object;
    // A # marks a line break, as in the two-line hints, so it cannot be used as an ordinary
    // character where the text is drawn through string_hash_to_newline.
    const char* text;
    int32_t font;     // -1: the base font
    // For example, 90 stands for three seconds and 30 for one.
    int32_t duration; // thirtieths of a second; -1: the base time
    // A row holds a single rule, so a message that needs two conditions gets a rule combining
    // them, as HowToBoat does.
    Rule rule;
};

// Shared by the font and duration columns. Apply skips the assignment when it meets this value, so
// a row cannot set either field to -1 itself.
constexpr int32_t kBase = -1;

// Constant, so that the lookups can run while compiling. The order of rows has no effect on play
// as long as names are unique; with a repeated name, Find would return the first row.
constexpr Row kMessages[] = {
    // First steps and hints.
    {"Message_Brinemoor", "Brinemoor", kBase, kBase, Rule::None},
    {"Message_HowToCast", "Click then release when the rod is swinging.", 2, 90, Rule::None},
    {"Message_ReleasedTooSoon", "Release on the forward swing!", 1, 30, Rule::RefuseDuplicate},
    {"Message_HowToBoat", "You cannot sell fish while out at sea.", 2, 60, Rule::HowToBoat},
    {"Message_HowToBoat2", "Toss your fish behind you into the boat!", 2, 60, Rule::WhileSwimming},
    {"Message_HowToMove", "Use the arrow keys or [A] and [D]#to move your boat.", 2, kBase, Rule::None},
    {"Message_Linebreak", "Your line broke! Tire the fish out#before reeling aggressively!", 2, 60, Rule::None},
    {"Message_SellBigfish", "This fish is big! Sell it!", 1, 30, Rule::None},
    {"Message_AcceptQuest", "Accept your new quest!", 1, 90, Rule::RefuseDuplicate},
    {"Message_Hint", "", 2, 90, Rule::None},
    {"Message_DamagedFish", "Damaged fish don't count#towards your quest!", 1, 90, Rule::None},
    // Swimming.
    {"Message_SwimTired", "Too tired to swim!", 1, 120, Rule::RefuseDuplicate},
    {"Message_SwimBoat", "You need a boat to swim!", 1, 60, Rule::RefuseDuplicate},
    {"Message_GrabFish", "Press CTRL to grab a fish.", 2, 90, Rule::None},
    {"Message_DontLetGo", "Don't let go!", 2, 60, Rule::LeavesAfter120},
    {"Message_SwimStronger", "Cat is stronger!", 1, 250, Rule::RefuseDuplicate},
    {"Message_SwimBreathUp", "Breath capacity increased!", 2, 180, Rule::None},
    // Refusals in shops and menus.
    {"Message_MoreMoney", "Not enough money!", kBase, kBase, Rule::None},
    {"Message_MoreQuests", "Complete more quests!", 1, kBase, Rule::None},
    {"Message_BoatHasFish", "Sell your fish first!", 1, 90, Rule::None},
    // The misspelling is the game's own and kept.
    {"Message_TooManyUpgrades", "You already have too many#ugprades of that type on this rod!", 1, 90, Rule::None},
    {"Message_NoDullGlitter", "You can't upgrade a rod with#dullbait and glitterbait!", 1, 90, Rule::None},
    {"Message_NoFishOnRod", "There is no fish on your rod!", 1, 90, Rule::None},
    {"Message_AttractRepel", "Why would you want to attract#and repel the same fish?", 1, 90, Rule::None},
    {"Message_AlreadyHat", "You already have a hat!", 1, 90, Rule::RefuseDuplicate},
    {"Message_PotWait", "Potion already active!", 1, 120, Rule::RefuseDuplicate},
    // Fishing and fish.
    {"Message_BoatIsFull", "Your boat is full.", 1, 90, Rule::None},
    {"Message_SmallBait", "Need bigger bait!", kBase, kBase, Rule::None},
    {"Message_NeedBigHook", "You need a huge hook.", 1, 30, Rule::None},
    {"Message_NeedMegaHook", "You need a mega hook.", 1, 30, Rule::None},
    {"Message_LiveBait", "The shark eats live bait.", 1, 30, Rule::None},
    {"Message_EatsEggs", "No special hooks needed!", 1, 90, Rule::None},
    {"Message_BulbfishDamaged", "Catch an undamaged Bulbfish#to unlock a special lure.", 2, kBase, Rule::None},
    {"Message_LightbulbUnlocked", "Lightbulb lure unlocked!", 1, kBase, Rule::None},
    {"Message_HugeHookUnlocked", "Huge Hook unlocked!", 1, kBase, Rule::None},
    {"Message_Endangered", "Fish endangered.", 1, 30, Rule::None},
    {"Message_TorbyExtinct", "Torby are extinct.", 1, 60, Rule::None},
    {"Message_RevealAll", "New fish in Catalog!", 1, 90, Rule::WhileNothingNew},
    // Unlocks and progress.
    {"Message_QuestUnlock", "Quests unlocked!", 1, kBase, Rule::None},
    {"Message_RodShop", "Rod shop unlocked!", 1, kBase, Rule::None},
    {"Message_CatalogUnlock", "Catalog unlocked!", 1, kBase, Rule::None},
    {"Message_LureShop", "Lure shop unlocked!", 1, kBase, Rule::None},
    {"Message_BoatShop", "Boat shop unlocked!", 1, kBase, Rule::None},
    {"Message_ToolShop", "Tool shop unlocked!", 1, kBase, Rule::None},
    {"Message_QuestMaxUp", "Max active quests increased!", 1, 30, Rule::None},
    {"Message_HatalogUnlock", "Hatalog unlocked!", 1, kBase, Rule::None},
    {"Message_Trawler", "Trawler Unlocked", 1, kBase, Rule::None},
    {"Message_MythicBuy", "Mythic hats can now be purchased!", 1, 90, Rule::None},
    {"Message_Nightfall", "Nightfall Unlocked", 1, kBase, Rule::None},
    {"Message_DeepSonar", "Deep Sonar Unlocked", 1, kBase, Rule::None},
    {"Message_MegaHookUnlocked", "Mega Hook unlocked!", 1, kBase, Rule::None},
    {"Message_TechBoat", "Tech Boat can now be purchased!", 1, 90, Rule::None},
    {"Message_NewUpgrades", "New rod upgrades unlocked!", 1, 90, Rule::RefuseDuplicate},
    {"Message_NewTool", "New tool available!", 1, 90, Rule::RefuseDuplicate},
    {"Message_NoMoreQuests", "You completed all of today's quests!#Reward: $10,000", 1, 90, Rule::None},
    // Tool switches: the text tells the tool's state at creation.
    {"Message_Minimap", "Minimap enabled!", kBase, 30, Rule::MinimapState},
    {"Message_Radar", "Sonar enabled!", kBase, 30, Rule::SonarState},
    {"Message_DeepSonarEnabled", "Deep sonar enabled!", 1, 30, Rule::DeepSonarState},
    // Start-up and save notices.
    {"Message_Halloween", "Happy Halloween", kBase, kBase, Rule::None},
    {"Message_NewSave", "Gained a legacy.", 2, 120, Rule::None},
    {"Message_BetaSave", "This is the beta branch. To load your regular#saved game, switch back to the default branch.",
     2, 90, Rule::None},
    // Complete, but nothing creates them.
    {"Message_Swim", "Press Q to go swimming.", 2, 90, Rule::None},
    {"Message_Restart", "Please restart the game to avoid bugs!", 2, 60, Rule::None},
    {"Message_NewQuests", "You have new daily quests!", 1, 90, Rule::None},
    {"Message_Respawn", "Fish will respawn#if you wait a while!", 1, 90, Rule::None},
    {"Message_PleaseRate", "Having fun?#Don't forget to rate!", 1, 90, Rule::None},
    {"Message_Tossback", "Cast a small fish back#to catch bigger fish!", 1, 90, Rule::None},
    {"Message_BombAndFish", "You must sell your fish or#turn it into bait first!", 1, kBase, Rule::None},
};

// Scans the table from the top and returns a reference into it, not a copy. The table lives for
// the whole program, so the reference stays valid.
constexpr const Row& Find(std::string_view object)
{
    // Both sides are string views, so this compares the characters and not the addresses.
    for (const Row& row : kMessages)
        if (row.object == object) return row;
    // In a lookup made at compile time, as the macro's are, reaching this throw is a compile
    // error, so a misspelt or forgotten row stops the build and not the game.
    throw "a message object with no row";
}

// The tool's `active` flag as a condition (false when the tool object does not exist).
bool Active(const pwl::Object& tool)
{
    return pwl::Flag(Read(tool.index(), active));
}

// True while an instance of the swimming cat exists; shared by the two rules that drop boat hints.
bool Swimming()
{
    return static_cast<bool>(fish::instance_exists(fish::CatSwim.index()));
}

// Whether the message's Create should cancel it at once.
bool Refused(pwl::Instance& self, Rule rule)
{
    // Only decides; Apply does the destroying. The rules that Apply handles in its own cases do
    // not get here.
    switch (rule)
    {
    case Rule::RefuseDuplicate:
        // The new message counts itself: alone it gives 1 and stays, with one already there it
        // gives 2 and goes. The newcomer is the one refused, so the older message keeps its place.
        return instance_number(self[fish::object_index]) > 1;
    case Rule::WhileSwimming:
        return Swimming();
    case Rule::HowToBoat:
        // The clock counts milliseconds. At level 26, 999 ms after start_time, the hint is
        // refused; at 1000 ms, or at level 25, only swimming can refuse it. The brackets keep the
        // swim test independent of the level.
        return (Keeper[level] > 25 && pwl::builtin(current_time) - Keeper[start_time] < 1000) || Swimming();
    case Rule::WhileNothingNew:
        // The flag is read once, at creation, so it has to be up to date before this message is
        // created.
        return !Read(fish::CatalogData.index(), revealed_one);
    default:
        return false;
    }
}

// Puts a row on a fresh message, then carries out its rule. It must run after the inherited
// Create, since font and duration are only overwritten when the row gives them and otherwise keep
// what the base set.
void Apply(pwl::Instance& self, const Row& row)
{
    // Set for every rule first; the tool-state cases below then overwrite it.
    self[text] = row.text;
    if (row.font != kBase) self[font] = row.font;
    if (row.duration != kBase) self[DISPLAY_DURATION] = row.duration;
    switch (row.rule)
    {
    case Rule::LeavesAfter120:
        // Alarms count in steps, not in thirtieths of a second, so the real time depends on the
        // room speed: 120 steps last four seconds at 30 steps a second and two at 60.
        self[alarm][0] = 120;
        break;
    case Rule::MinimapState:
        // The state is sampled once, so the tool must be switched before its message is created; a
        // later switch does not alter the text.
        self[text] = Active(Minimap) ? "Minimap enabled!" : "Minimap disabled!";
        break;
    case Rule::SonarState:
        // A panel that does not exist reads as off and gives the disabled text.
        self[text] = Active(SonarPanel) ? "Sonar enabled!" : "Sonar disabled!";
        break;
    case Rule::DeepSonarState:
        self[text] = Active(SonarPanelAdvanced) ? "Deep sonar enabled!" : "Deep sonar disabled!";
        break;
    default:
        // Reached by None and by the rules that may refuse. The look is already set by now, and
        // the destroy call acts on the message whose Create is running.
        if (Refused(self, row.rule)) fish::instance_destroy();
        break;
    }
}
} // namespace
} // namespace game::hud

// Defines one object's Create event. The name serves both as the event's owner and, turned into a
// string, as the table key, so the two cannot drift apart. The row is bound at compile time and
// costs no search in play. The inherited Create comes before Apply so that the row has the last
// word.
#define BRINEMOOR_MESSAGE(object)                                                                                      \
    PWL_EVENT(object, Create, 0)                                                                                       \
    {                                                                                                                  \
        static constexpr const game::hud::Row& row = game::hud::Find(#object);                                         \
        action_inherited();                                                                                            \
        game::hud::Apply(self, row);                                                                                   \
    }

// One line for each row, in the table's order. A line without a row does not compile, but a row
// without a line does so silently, and its object then gets no Create from this file.
BRINEMOOR_MESSAGE(Message_Brinemoor)
BRINEMOOR_MESSAGE(Message_HowToCast)
BRINEMOOR_MESSAGE(Message_ReleasedTooSoon)
BRINEMOOR_MESSAGE(Message_HowToBoat)
BRINEMOOR_MESSAGE(Message_HowToBoat2)
BRINEMOOR_MESSAGE(Message_HowToMove)
BRINEMOOR_MESSAGE(Message_Linebreak)
BRINEMOOR_MESSAGE(Message_SellBigfish)
BRINEMOOR_MESSAGE(Message_AcceptQuest)
BRINEMOOR_MESSAGE(Message_Hint)
BRINEMOOR_MESSAGE(Message_DamagedFish)
BRINEMOOR_MESSAGE(Message_SwimTired)
BRINEMOOR_MESSAGE(Message_SwimBoat)
BRINEMOOR_MESSAGE(Message_GrabFish)
BRINEMOOR_MESSAGE(Message_DontLetGo)
BRINEMOOR_MESSAGE(Message_SwimStronger)
BRINEMOOR_MESSAGE(Message_SwimBreathUp)
BRINEMOOR_MESSAGE(Message_MoreMoney)
BRINEMOOR_MESSAGE(Message_MoreQuests)
BRINEMOOR_MESSAGE(Message_BoatHasFish)
BRINEMOOR_MESSAGE(Message_TooManyUpgrades)
BRINEMOOR_MESSAGE(Message_NoDullGlitter)
BRINEMOOR_MESSAGE(Message_NoFishOnRod)
BRINEMOOR_MESSAGE(Message_AttractRepel)
BRINEMOOR_MESSAGE(Message_AlreadyHat)
BRINEMOOR_MESSAGE(Message_PotWait)
BRINEMOOR_MESSAGE(Message_BoatIsFull)
BRINEMOOR_MESSAGE(Message_SmallBait)
BRINEMOOR_MESSAGE(Message_NeedBigHook)
BRINEMOOR_MESSAGE(Message_NeedMegaHook)
BRINEMOOR_MESSAGE(Message_LiveBait)
BRINEMOOR_MESSAGE(Message_EatsEggs)
BRINEMOOR_MESSAGE(Message_BulbfishDamaged)
BRINEMOOR_MESSAGE(Message_LightbulbUnlocked)
BRINEMOOR_MESSAGE(Message_HugeHookUnlocked)
BRINEMOOR_MESSAGE(Message_Endangered)
BRINEMOOR_MESSAGE(Message_TorbyExtinct)
BRINEMOOR_MESSAGE(Message_RevealAll)
BRINEMOOR_MESSAGE(Message_QuestUnlock)
BRINEMOOR_MESSAGE(Message_RodShop)
BRINEMOOR_MESSAGE(Message_CatalogUnlock)
BRINEMOOR_MESSAGE(Message_LureShop)
BRINEMOOR_MESSAGE(Message_BoatShop)
BRINEMOOR_MESSAGE(Message_ToolShop)
BRINEMOOR_MESSAGE(Message_QuestMaxUp)
BRINEMOOR_MESSAGE(Message_HatalogUnlock)
BRINEMOOR_MESSAGE(Message_Trawler)
BRINEMOOR_MESSAGE(Message_MythicBuy)
BRINEMOOR_MESSAGE(Message_Nightfall)
BRINEMOOR_MESSAGE(Message_DeepSonar)
BRINEMOOR_MESSAGE(Message_MegaHookUnlocked)
BRINEMOOR_MESSAGE(Message_TechBoat)
BRINEMOOR_MESSAGE(Message_NewUpgrades)
BRINEMOOR_MESSAGE(Message_NewTool)
BRINEMOOR_MESSAGE(Message_NoMoreQuests)
BRINEMOOR_MESSAGE(Message_Minimap)
BRINEMOOR_MESSAGE(Message_Radar)
BRINEMOOR_MESSAGE(Message_DeepSonarEnabled)
BRINEMOOR_MESSAGE(Message_Halloween)
BRINEMOOR_MESSAGE(Message_NewSave)
BRINEMOOR_MESSAGE(Message_BetaSave)
BRINEMOOR_MESSAGE(Message_Swim)
BRINEMOOR_MESSAGE(Message_Restart)
BRINEMOOR_MESSAGE(Message_NewQuests)
BRINEMOOR_MESSAGE(Message_Respawn)
BRINEMOOR_MESSAGE(Message_PleaseRate)
BRINEMOOR_MESSAGE(Message_Tossback)
BRINEMOOR_MESSAGE(Message_BombAndFish)
