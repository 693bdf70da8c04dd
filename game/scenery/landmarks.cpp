// The landmarks: the arcade on the shore (no way in), the Esc way out of the arcade room, the launch platform that
// builds up day by day from 28 October 2019 on the computer's clock, and the missile silo.
#include "scenery/Scenery.h"

namespace game::scenery
{
namespace
{
pwl::Function date_create_datetime{"date_create_datetime"}, date_compare_datetime{"date_compare_datetime"},
    date_day_span{"date_day_span"}, room_goto{"room_goto"};
} // namespace
} // namespace game::scenery

PWL_EVENT(Arcade, Create, 0)
{
    using namespace game::scenery;
    self[y] = self[y] - 25;
}

// The arcade shows no prompt and cannot be entered.
PWL_EVENT(Arcade, Step, 0) {}
PWL_EVENT(Arcade, KeyPress, W) {}

PWL_EVENT(ArcadeMaster, KeyPress, Escape)
{
    game::scenery::room_goto(0);
}

PWL_EVENT(LaunchPlatform, Create, 0)
{
    using namespace game::scenery;
    self[y] = self[y] + 35;
    self[x] = self[x] - 60;
    self[image_index] = 0;
    self[image_speed] = 0;
    self[date_start] = date_create_datetime(2019, 10, 28, 0, 0, 0);
    self[date_current] = date_current_datetime();
    if (date_compare_datetime(self[date_current], self[date_start]) < 0) instance_destroy();
    self[days] = date_day_span(self[date_start], self[date_current]);
    self[image_index] = floor(self[days] / 3);
    self[image_index] = clamp(self[image_index], 0, self[image_number] - 1);
}

PWL_EVENT(MissileSilo, Create, 0)
{
    using namespace game::scenery;
    self[image_speed] = 0;
}

PWL_EVENT(MissileSilo, Step, 0) {}
