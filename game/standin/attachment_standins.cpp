// Stand-ins for the lure attachments until their own code lands: what the shop attaches carries the record the lure,
// the line, the fish and the shop read, and does nothing more. The Rocket has no fuel, a Bomb is one stack with no
// fish tied to it, a Lightbulb burns four minutes and then goes out.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var fuel{"fuel"}, burning{"burning"}, pal{"pal"}, stacks{"stacks"}, time_limit{"time_limit"},
    spawn_time{"spawn_time"}, current_time{"current_time"};
pwl::Function instance_destroy{"instance_destroy"};
// How long a Lightbulb burns, milliseconds.
constexpr double kBulbLife = 240000;

void Tell()
{
    SayOnce("Lure attachments are stand-ins: they keep their record and do nothing yet.");
}
} // namespace
} // namespace game::standin

PWL_EVENT(Rocket, Create, 0)
{
    using namespace game::standin;
    Tell();
    self[fuel] = 0;
    self[burning] = false;
}

PWL_EVENT(Bomb, Create, 0)
{
    using namespace game::standin;
    Tell();
    self[pal] = -1;
    self[stacks] = 1;
}

PWL_EVENT(Lightbulb, Create, 0)
{
    using namespace game::standin;
    Tell();
    self[time_limit] = kBulbLife;
    self[spawn_time] = pwl::builtin(current_time);
}

// Out when less than 50 ms are left.
PWL_EVENT(Lightbulb, Step, 0)
{
    using namespace game::standin;
    if (self[time_limit] - (pwl::builtin(current_time) - self[spawn_time]) < 50) instance_destroy();
}
