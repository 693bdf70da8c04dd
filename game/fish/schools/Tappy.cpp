// Tappy: a small fish built like the Bullfish that follows only a deep lure and gives up far from the player.
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CuddlefishData{"CuddlefishData", 279};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Tappy, Create, 0)
{
    using namespace game::fish::schools;
    randomize_color(80, 135, 10, 30, 10, 250);
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 60;
    self[LUNGE_RANGE_STOP] = 65;
    self[LUNGE_SPEED] = 7.8;
    self[hasPath] = false;
    self[BASE_VALUE] = 2800;
    self[XP_VALUE] = 150;
    self[dataobject] = CuddlefishData.index();
    pwl::inherited();
    // The three draws of 0 to 3 on top of 4 give each fish its own floor from 4 to 13, with values
    // near 8 or 9 the likeliest.
    self[min_speed] = irandom(3) + 4 + irandom(3) + irandom(3);
    self[limp_frames] = 30;
    self[thrall_frames] = -1;
    self[thrall_force] = 9;
    self[MAX_STAMINA] = 40;
    self[stayOutAtNight] = false;
    self[following] = false;
    self[hspeed_sign] = 1;
    // Homes snap down to lanes 80 pixels apart, so a start at 1234 becomes 1200.
    self[start_y] = pwl::Library::floor(self[start_y] / 80) * 80;
    pwl::Value jitter = irandom(16);
    // Five draws of 0 to 16 less 40 spread the home up to 40 pixels either side of its lane,
    // mostly close to it: 1160 to 1240 for lane 1200.
    jitter = jitter - 40;
    for (int n = 0; n < 4; ++n)
        jitter = jitter + irandom(16);
    self[start_y] = self[start_y] + jitter;
}

PWL_EVENT(Tappy, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Patrol);
    // The school step moves no home for this kind, so the patrol has to follow it.
    Patrol(self, true);
}

PWL_EVENT(Tappy, User, 1)
{
    pwl::inherited();
}

PWL_EVENT(Tappy, User, 2)
{
    using namespace game::fish::schools;
    // Short of a full reset only the state changes, and the swim step's pull brings the fish home.
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

PWL_EVENT(Tappy, User, 3)
{
    game::fish::schools::PatrolHookedHeading(self);
    pwl::inherited();
}

PWL_EVENT(Tappy, User, 7)
{
    game::fish::schools::PatrolStartDrag(self);
    pwl::inherited();
}

PWL_EVENT(Tappy, User, 15)
{
    using namespace game::fish::schools;
    pwl::inherited();
    self[following] = false;
}
