// The skill quests: cast the lure beyond a distance (DistQuest) or sink it below a depth (DepthQuest), in metres of
// 250 pixels. Goal and reward grow with the best rod owned; the furthest value reached is the progress.
#include "quests/Quests.h"

namespace game::quests
{
namespace
{
// Goals by best rod owned, in metres.
constexpr double kDistGoals[] = {1.8, 3.1, 5.6, 7.2, 9.5, 10.8};
constexpr double kDepthGoals[] = {1.2, 3, 5, 6.5, 9, 10};
constexpr int32_t kRods = 6;
constexpr double kPixelsPerMetre = 250;
// The cast is measured from this far beyond the Keeper; the depth from the sea's surface.
constexpr double kCastOffset = 207;

// Keeps the furthest measure as the progress, then the base's step (which may complete the quest at once).
void Measure(pwl::Instance& self, const pwl::Value& measure)
{
    self[dist] = measure;
    if (self[dist] > self[progress]) self[progress] = self[dist];
}

void Label(pwl::Instance& self, const char* verb)
{
    using pwl::Library;
    self[label] = pwl::Value("Quest: ") + verb + " over " + Library::string(self[goal]) +
                  "m! [Furthest: " + Library::string(self[progress]) + "m]";
}
} // namespace
} // namespace game::quests

// (index) -> 1 a DistQuest, 2 a DepthQuest; 0 or less draws one; any other index makes none (-4).
PWL_SCRIPT(start_quest_dist)
{
    using namespace game::quests;
    self[dist] = array_create(kRods, 0);
    self[dpth] = array_create(kRods, 0);
    for (int32_t i = 0; i < kRods; ++i)
    {
        self[dist][i] = kDistGoals[i];
        self[dpth][i] = kDepthGoals[i];
    }
    self[qindex] = args[0];
    if (ChooseAfresh(self[qindex]))
    {
        self[r] = random(1);
        self[qindex] = self[r] > 0.5 ? 1 : 2;
    }
    self[q] = kNoone;
    const pwl::Value best = Keeper[bestRod];
    const bool knownRod = best >= 0 && best < kRods;
    if (self[qindex] == 1 && knownRod)
    {
        self[q] = instance_create(0, 0, DistQuest.index());
        pwl::at(self[q], goal) = self[dist][best];
    }
    else if (self[qindex] == 2 && knownRod)
    {
        self[q] = instance_create(0, 0, DepthQuest.index());
        pwl::at(self[q], goal) = self[dpth][best];
    }
    if (self[q] == kNoone) return kNoone;
    pwl::at(self[q], type) = 3;
    pwl::at(self[q], qindex) = self[qindex];
    pwl::at(self[q], cash) = (best + 1) * 300;
    return self[q];
}

PWL_GLOBAL_SCRIPT(start_quest_dist)
{
    return {};
}

PWL_EVENT(DistQuest, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[hint] = "Quest Hint:#Having trouble casting a long distance?#Release at the height of your swing.";
}

PWL_EVENT(DistQuest, Step, 0)
{
    using namespace game::quests;
    const pwl::Value lureX = Read(Lure.index(), game::fish::x), keeperX = Read(Keeper.index(), game::fish::x);
    if (!lureX.undefined() && !keeperX.undefined()) Measure(self, (lureX - keeperX - kCastOffset) / kPixelsPerMetre);
    action_inherited();
}

PWL_EVENT(DistQuest, Draw, GUI)
{
    game::quests::Label(self, "Cast");
}

PWL_EVENT(DepthQuest, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[hint] = "Quest Hint:#Trying to sink your lure into deeper water?#Considering clearing a path with bombs!#";
}

PWL_EVENT(DepthQuest, Step, 0)
{
    using namespace game::quests;
    const pwl::Value lureY = Read(Lure.index(), game::fish::y);
    if (!lureY.undefined()) Measure(self, (lureY - game::fish::kWaterLine) / kPixelsPerMetre);
    action_inherited();
}

PWL_EVENT(DepthQuest, Draw, GUI)
{
    game::quests::Label(self, "Sink");
}
