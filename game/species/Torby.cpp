// Torby: large fish that live as mated pairs. A hooked Torby pulls toward its free mate and never tires; a Torby
// swimming its path whose mate is hooked leaves the path and stays by the mate (circling it while it is deep) until
// the fight is over. Torby respawn only after a day, and once the Keeper has found none alive the species is extinct:
// every Torby that comes back dies at once.
#include "species/RunOne.h"

#include <cmath>

namespace game::species::runone
{
namespace
{
using game::fish::behaviour::instance_find;

pwl::Object Torby{"Torby", 59};
pwl::Path pth_deep_lap{"pth_deep_lap", 6};
pwl::Var mate{"mate"}, torby_are_extinct{"torby_are_extinct"}, thin_protected_forever{"thin_protected_forever"};

// Staying by the hooked mate: a circle of 200 about a deep mate, once every 2 s, for all but the last 250 ms of every
// 5 s; else the point 500 below it.
constexpr double kDeepMate = 1594, kCycle = 5000, kCircling = 0.95, kTurn = 2000, kRadius = 200, kBelow = 500,
                 kPull = 0.01, kDamping = 0.995, kSlowest = 0.1;

bool Extinct()
{
    return Flag(Read(Keeper.index(), torby_are_extinct));
}

// The mate's state, or none (-1) when the mate is not in play: a missing mate counts as neither hooked nor alive.
int32_t MateState(const pwl::Instance& self)
{
    const pwl::Value m = self[mate];
    if (m.undefined() || m < 0 || !instance_exists(m)) return -1;
    return static_cast<int32_t>(Read(m, state).real());
}

const rows::Row kTorbyRow{"Torby", rows::Start::Still,
                          rows::Lunge(60, 80, 5.5) + rows::Path(0.05, pth_deep_lap, 4, 0.9, 2) +
                              rows::Worth(100000, 500),
                          rows::Steps{{limp_frames, -1},
                                      {thrall_frames, -1},
                                      {thrall_force, 2.8},
                                      {thrall_ang_force, 0.017},
                                      {thrall_friction, 0.9},
                                      {RESPAWN_DELAY, 86400000},
                                      {MAX_STAMINA, 200}}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Torby, Create, 0)
{
    using namespace game::species::runone;
    rows::CreateFromRow(self, kTorbyRow);
    // The first Torby takes the second as its mate, every other one the first.
    self[mate] = instance_find(Torby.index(), 0);
    if (self[mate] == self[id]) self[mate] = instance_find(Torby.index(), 1);
    // Torby made one at a time (as the room places them) pair up too: the first had found no mate when it was made.
    const pwl::Value m = self[mate];
    if (m >= 0 && instance_exists(m))
    {
        const pwl::Value theirs = Read(m, mate);
        if (!theirs.undefined() && theirs < 0) Write(m, mate, self[id]);
    }
    rows::Assign(self, {{sleepUnderChasm, false}, {thin_protected_forever, true}});
}

PWL_EVENT(Torby, Step, End)
{
    using namespace game::species::runone;
    pwl::inherited();
    if (Extinct() && self[state] != fs_dead) fish_die();
}

PWL_EVENT(Torby, User, 0)
{
    using namespace game::species::runone;
    if (Extinct() && self[state] != fs_dead)
    {
        fish_die();
        return;
    }
    if (MateState(self) == fs_hooked)
    {
        self[path_endaction] = 0;
        path_end();
        self[state] = fs_special;
        return;
    }
    pwl::inherited();
}

// By the hooked mate; back to the path once the mate is off the hook.
PWL_EVENT(Torby, User, 8)
{
    using namespace game::species::runone;
    if (MateState(self) < 0)
    {
        self[state] = fs_returning;
        return;
    }
    const Place m = ReadPlace(self[mate]);
    const double now = pwl::Value(pwl::builtin(current_time)).real();
    if (m.y > kDeepMate && std::fmod(now, kCycle) / kCycle < kCircling)
    {
        const double a = std::fmod(now / kTurn * 360, 360);
        self[target_x] = m.x + lengthdir_x(kRadius, a);
        self[target_y] = m.y + lengthdir_y(kRadius, a);
    }
    else
    {
        self[target_y] = m.y + kBelow;
        self[target_x] = m.x;
    }
    self[hspeed] += (self[target_x] - self[x]) * kPull;
    self[vspeed] += (self[target_y] - self[y]) * kPull;
    self[speed] = self[speed] * kDamping;
    if (self[speed] < kSlowest) self[speed] = kSlowest;
    if (MateState(self) != fs_hooked) self[state] = fs_returning;
}

// On the line: full stamina every step, pulling toward a free mate; limp once the mate is dead, caught or stunned.
PWL_EVENT(Torby, User, 3)
{
    using namespace game::species::runone;
    self[stamina] = self[MAX_STAMINA];
    const int32_t s = MateState(self);
    if (s >= 0 && s != fs_dead && s != fs_caught && s != fs_bombed)
    {
        const Place m = ReadPlace(self[mate]);
        self[isDragging] = true;
        self[target_angle] = point_direction(self[x], self[y], m.x, m.y);
    }
    else
        self[isDragging] = false;
    pwl::inherited();
}
