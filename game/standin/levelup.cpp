// Stand-in for the level-up: only the bookkeeping the experience bar relies on (one level up, the level's experience
// taken off the Keeper's, the bar empty again); the unlocks and messages of a new level come later.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Object Keeper{"Keeper", 297}, ExperienceBar{"ExperienceBar", 351};
pwl::Var level{"level"}, experience{"experience"}, experienceToLevel{"experienceToLevel"};
} // namespace
} // namespace game::standin

PWL_SCRIPT(levelup)
{
    using namespace game::standin;
    SayOnce("levelup is a stand-in: a new level unlocks nothing and shows no message.");
    Keeper[level] = Keeper[level] + 1;
    Keeper[experience] = Keeper[experience] - ExperienceBar[experienceToLevel][Keeper[level]];
    ExperienceBar[experience] = 0;
    return {};
}

PWL_GLOBAL_SCRIPT(levelup)
{
    return {};
}
