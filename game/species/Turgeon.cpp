// Turgeon: a large fish that follows the Sibilfin that made it on a damped spring while its prey swims free, and comes
// to rest where the prey last swam free once it is hooked, caught or gone. It stays out at night. On the line it pulls
// away from the angler while shallow and gives up in the deep, harder the shallower and fresher it is, never at night.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Var tx{"tx"}, ty{"ty"};
pwl::Function clamp{"clamp"};

// A prey swimming free: on its path, lunging, returning or fleeing.
bool SwimsFree(const pwl::Value& s)
{
    return s == fs_onpath || s == fs_lunging || s == fs_returning || s == fs_fleeing;
}
const rows::Row kTurgeon{"Turgeon", rows::Start::Still,
                         rows::PathlessLunge(110, 120, 7.5) + rows::Worth(12500, 1200) +
                             rows::Steps{rows::Copy(tx, x), rows::Copy(ty, y)},
                         rows::Steps{{limp_frames, 30},
                                     {thrall_frames, -1},
                                     {thrall_force, 13},
                                     {thrall_ang_force, 0.025},
                                     {thrall_friction, 0.6},
                                     {MAX_STAMINA, 400},
                                     rows::Copy(stamina, MAX_STAMINA),
                                     {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Turgeon, Create, 0)
{
    game::species::rows::CreateFromRow(self, game::species::runone::kTurgeon);
}

// The follow step; a Turgeon without a prey keeps its point.
PWL_EVENT(Turgeon, User, 0)
{
    using namespace game::species::runone;
    fish_fleehuge(0, 0, 0, 0, 0);
    const pwl::Value prey = self[target];
    if (!prey.undefined() && prey >= 0 && instance_exists(prey) && SwimsFree(Read(prey, state)))
    {
        const Place p = ReadPlace(prey);
        self[tx] = p.x;
        self[ty] = p.y;
    }
    self[hspeed] += (self[tx] - self[x]) * 0.005;
    self[vspeed] += (self[ty] - self[y]) * 0.005;
    self[speed] = self[speed] * 0.95;
    if (self[speed] < 0.5) self[speed] = 0;
    fish_lunge(0, 0, 0, 0, 0);
}

PWL_EVENT(Turgeon, User, 2)
{
    using namespace game::species::runone;
    if (self[speed] > 1) fish_fleehuge();
    event_user(0);
    self[state] = fs_onpath;
}

PWL_EVENT(Turgeon, User, 3)
{
    using namespace game::species::runone;
    if (self[y] < 1414)
    {
        self[isDragging] = true;
        const Place angler = ReadPlace(Keeper.index());
        self[target_angle] = point_direction(angler.x, angler.y, self[x], self[y]);
    }
    if (self[y] > 1494)
    {
        self[isDragging] = false;
        self[target_angle] = point_direction(self[x], self[y], Lure[tether_x], Lure[tether_y]);
    }
    if (abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 90)
        self[thrall_force] = 0;
    else
        self[thrall_force] =
            4 * clamp(1 - (self[y] - 1294) / 200, 0, 1) + 16 * clamp(self[stamina] / self[MAX_STAMINA], 0, 1);
    if (is_it_night()) self[isDragging] = false;
    pwl::inherited();
}
