// The Hollow Orwellian: a placeholder Orwellian without a population slot, made by the save loader for a saved boss
// catch. It lives as an Orwellian does (its home point sinks onto the rock, it lunges only at a lure lying on it) but
// is hollow and nether, and let go at full life by the swimming cat it vanishes in lightning instead of ascending.
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Path pth_orwellian{"pth_orwellian", 77};
pwl::Var path_position_{"path_position"};
constexpr double kSpecialPark = -100000000000.0;
} // namespace
} // namespace game::fish::special

PWL_EVENT(Hollow_Orwellian, Create, 0)
{
    using namespace game::fish::special;
    self[LUNGE_RANGE_START] = 100;
    self[LUNGE_RANGE_STOP] = 300;
    self[LUNGE_SPEED] = 50;
    self[hasPath] = false;
    self[pather] = instance_create(self[x], self[y], Pather.index());
    for (pwl::Instance& p : pwl::with(self[pather]))
    {
        path_start(pth_orwellian.index(), 8, 1, true);
        p[path_position_] = random(1);
    }
    self[BASE_VALUE] = 70000;
    self[XP_VALUE] = 8000;
    pwl::inherited();
    self[RESPAWN_DELAY] = 604800;
    self[limp_frames] = 60;
    self[thrall_frames] = 60;
    self[thrall_force] = 6;
    self[MAX_STAMINA] = 50;
    self[stayOutAtNight] = true;
    self[deepfish] = true;
    self[settled] = false;
    self[xprevious_] = self[x];
    self[yprevious_] = self[y];
    self[base_lunge_mod] = 0;
    self[thin_protected_timer] = 10;
}

// On its home point: the point sinks a pixel a frame until it lies in rock; it lunges only at a lure lying on it.
PWL_EVENT(Hollow_Orwellian, User, 0)
{
    using namespace game::fish::special;
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    self[netherFish] = true;
    self[hollow] = true;
    if (!Truthy(self[settled]))
    {
        self[start_y] += 1;
        if (Names(collision_point(self[start_x], self[start_y], RockCollider.index(), true, false)))
            self[settled] = true;
        self[thin_protected_timer] = 10;
    }
    fish_elast_towards_target(0.05, 0.8);
    const LurePlace lure = ReadLure();
    if (lure.exists && Names(collision_point(lure.x, lure.y, self[id], true, false))) fish_lunge();
}

// On the line it never drags of itself: only a snagged line gives it a pull.
PWL_EVENT(Hollow_Orwellian, User, 3)
{
    using namespace game::fish::special;
    self[isDragging] = false;
    pwl::inherited();
}

// Gone in lightning: held far off the map for good.
PWL_EVENT(Hollow_Orwellian, User, 8)
{
    using namespace game::fish::special;
    self[x] = kSpecialPark;
    self[y] = kSpecialPark;
    show_debug_message("Hollow Orwellian special state.");
}
