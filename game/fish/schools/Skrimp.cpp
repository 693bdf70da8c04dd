// Skrimp: a small slow fish that huddles in pairs about its home and serves as live bait: on the hook it dies once it
// has lost life, leaving the lure without bait.
#include "fish/schools/Schools.h"

PWL_DECLARE_SCRIPT(fish_flock)

namespace game::fish::schools
{
namespace
{
pwl::Object KingfishData{"KingfishData", 283};
pwl::Sprite spr_Skrimp{"spr_Skrimp", 94};
pwl::Var lure_size{"size"};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Skrimp, Create, 0)
{
    using namespace game::fish::schools;
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[hasPath] = false;
    pwl::inherited();
    self[RESPAWN_DELAY] = 60000;
    self[dataobject] = KingfishData.index();
    self[BASE_VALUE] = 100;
    self[XP_VALUE] = 5000;
    self[LUNGE_RANGE_START] = 75;
    self[LUNGE_RANGE_STOP] = 85;
    self[LUNGE_SPEED] = 2;
    self[pal] = -1;
    self[stayOutAtNight] = true;
    self[sprite_index] = spr_Skrimp.index();
}

// The school step, then 20 pixels from the partner, or back home without one; damped hard, at most 5.
PWL_EVENT(Skrimp, User, 0)
{
    using namespace game::fish::schools;
    pwl::inherited();
    if (!fish_flock(20, 0.4))
    {
        self[hspeed] = self[hspeed] + (self[start_x] - self[x]) * 0.1;
        self[vspeed] = self[vspeed] + (self[start_y] - self[y]) * 0.1;
    }
    self[speed] = self[speed] * 0.78;
    if (self[speed] > 5) self[speed] = 5;
}

// On the hook: a skrimp that has lost life dies and takes the bait with it.
PWL_EVENT(Skrimp, User, 3)
{
    using namespace game::fish::schools;
    self[isDragging] = false;
    if (self[life] < 3)
    {
        fish_die();
        for (pwl::Instance& lure : pwl::with(Lure))
        {
            lure[lure_size] = -1;
            lure[hookedFishSize] = 0;
        }
    }
    pwl::inherited();
}
