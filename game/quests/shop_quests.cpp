// The quests that send the player to the shops: buy lures of one kind, unlock the next rod, wear a hat, buy a rod
// upgrade. The lure, rod and upgrade quests tint the button of the shop they point to until it is clicked.
#include "quests/Quests.h"

namespace game::quests
{
namespace
{
// The two lure quests by index: the lure kind asked for is index - 1.
struct LureVariant
{
    double goal, cash;
};
constexpr LureVariant kLureVariants[] = {{2, 1000}, {1, 500}};
// The rods a rod quest may ask for.
constexpr int32_t kFirstRod = 1, kLastRod = 5;

// Creates a quest of an object with its identity and reward.
pwl::Value MakeQuest(const pwl::Object& object, int32_t questType, const pwl::Value& id, const pwl::Value& reward)
{
    const pwl::Value quest = instance_create(0, 0, object.index());
    pwl::at(quest, type) = questType;
    pwl::at(quest, qindex) = id;
    pwl::at(quest, cash) = reward;
    return quest;
}

void PointTo(const pwl::Object& shopIcon)
{
    Write(shopIcon.index(), game::fish::image_blend, make_colour_rgb(255, 128, 128));
}
} // namespace
} // namespace game::quests

// (index) -> a LureQuest: 1 two Rockets, 2 one Bomb; 0 or less draws one. Any other index makes none (-4).
PWL_SCRIPT(start_quest_lure)
{
    using namespace game::quests;
    self[qindex] = args[0];
    if (ChooseAfresh(self[qindex]))
    {
        self[r] = random(1);
        self[qindex] = self[r] > 0.5 ? 1 : 2;
    }
    self[q] = kNoone;
    for (int32_t v = 1; v <= 2; ++v)
        if (self[qindex] == v)
        {
            self[q] = MakeQuest(LureQuest, 1, v, kLureVariants[v - 1].cash);
            pwl::at(self[q], goal) = kLureVariants[v - 1].goal;
        }
    return self[q];
}

PWL_GLOBAL_SCRIPT(start_quest_lure)
{
    return {};
}

// (index) -> a RodQuest for that rod (0 or less: the rod after the best one owned); a rod outside 1 to 5 makes none.
PWL_SCRIPT(start_quest_rods)
{
    using namespace game::quests;
    self[qindex] = args[0];
    if (ChooseAfresh(self[qindex])) self[qindex] = Keeper[bestRod] + 1;
    const pwl::Value rod = self[qindex];
    self[q] = kNoone;
    for (int32_t n = kFirstRod; n <= kLastRod; ++n)
        if (rod == n)
        {
            self[q] = MakeQuest(RodQuest, 2, n, min(RodData[cost][n] / 3, 1000));
            pwl::at(self[q], goal) = n;
        }
    return self[q];
}

PWL_GLOBAL_SCRIPT(start_quest_rods)
{
    return {};
}

// (index) -> a HatQuest (index 1 when 0 or less).
PWL_SCRIPT(start_quest_gear)
{
    using namespace game::quests;
    self[qindex] = args[0];
    if (ChooseAfresh(self[qindex])) self[qindex] = 1;
    self[q] = MakeQuest(HatQuest, 4, self[qindex], 1000);
    return self[q];
}

PWL_GLOBAL_SCRIPT(start_quest_gear)
{
    return {};
}

// (index) -> an UpgradeQuest (index 1 when 0 or less).
PWL_SCRIPT(start_quest_upgr)
{
    using namespace game::quests;
    self[qindex] = args[0];
    if (ChooseAfresh(self[qindex])) self[qindex] = 1;
    self[q] = MakeQuest(UpgradeQuest, 5, self[qindex], 1000);
    return self[q];
}

PWL_GLOBAL_SCRIPT(start_quest_upgr)
{
    return {};
}

PWL_EVENT(LureQuest, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[progress] = 0;
    self[hint] = "Quest Hint:#If you complete a lure quest, you will be reimbursed!";
    PointTo(icon_Lures);
}

// A lure bought: only the kind asked for counts.
PWL_EVENT(LureQuest, User, 0)
{
    using namespace game::quests;
    if (self[purchased] == self[qindex] - 1) self[progress] += 1;
}

PWL_EVENT(LureQuest, Draw, GUI)
{
    using namespace game::quests;
    using pwl::Library;
    self[label] = "Quest: Buy " + Library::string(self[goal]) + " " + LureData[name][self[qindex] - 1] + "s! [" +
                  Library::string(self[progress]) + "/" + Library::string(self[goal]) + "]";
}

PWL_EVENT(RodQuest, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[hint] = "Quest Hint:#Save your money to buy a better rod.";
    PointTo(icon_Rods);
}

// The best rod owned is the progress: the rod asked for, or any better one, completes the quest.
PWL_EVENT(RodQuest, Step, 0)
{
    using namespace game::quests;
    self[progress] = Keeper[bestRod];
    action_inherited();
}

PWL_EVENT(RodQuest, Draw, GUI)
{
    self[game::quests::label] = "Quest: Unlock the Next Rod!";
}

PWL_EVENT(HatQuest, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[hint] = "Quest Hint:#Avoid fish and catch a hat when you see one sinking!";
    self[goal] = 1;
    Keeper[counter][7] += 1;
}

// A worn hat is the progress, kept even when the hat comes off; the quest completes in the next step.
PWL_EVENT(HatQuest, Step, 0)
{
    using namespace game::quests;
    action_inherited();
    if (Keeper[gear] >= 0) self[progress] = 1;
}

PWL_EVENT(HatQuest, Draw, GUI)
{
    self[game::quests::label] = "Quest: Catch a hat!";
}

PWL_EVENT(UpgradeQuest, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[hint] = "Quest Hint:#Click the equipped rod in the#rod shop to purchase upgrades!";
    self[cast_hint] = 4;
    self[goal] = 1;
    PointTo(icon_Rods);
    Keeper[counter][6] += 1;
}

PWL_EVENT(UpgradeQuest, Draw, GUI)
{
    self[game::quests::label] = "Quest: Purchase a rod attachment!";
}
