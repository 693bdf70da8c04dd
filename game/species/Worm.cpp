// The Worm: live bait dug up on the hook at the cliff. It holds the hook for itself with no tension on the line,
// wriggles, never loses life, earns nothing and never comes back; a bigger biter eats it and is hooked in its place,
// and off the hook it floats up dead.
#include "species/Rows.h"
#include "species/Tricksters.h"

namespace game::species::tricks
{
namespace
{
pwl::Var wriggle_offset{"wriggle_offset"}, current_time{"current_time"};
constexpr double kWriggleMs = 217, kFarAway = -10000;
} // namespace
} // namespace game::species::tricks

PWL_EVENT(Worm, Create, 0)
{
    using namespace game::species::tricks;
    namespace rows = game::species::rows;
    static const rows::Steps before =
        rows::PathlessLunge(1, 2, 1) +
        rows::Steps{{PATH_MIN_SPEED, 0.5}, {PATH_THRUST_SPEED, 10}, {PATH_THRUST_PHASE, 0.9}, {PATH_THRUSTS, 3}} +
        rows::Worth(0, 0) + rows::Steps{{value, 0}, {thrall_override, 0}};
    rows::Assign(self, before);
    // Straight under Fish, whose Create reads the hook size: the small class's constants first.
    rows::Assign(self, rows::Class(kSmallClass));
    pwl::inherited();
    rows::Assign(self, rows::NetherFight() + rows::NetherHome());
    fish_fix_sonar();
    rows::Assign(self, {rows::Draw(wriggle_offset, 1000), {thin_protected_forever, true}});
}

// Holds the hook while on it, keeps its life full, stays far off the map once dead, and wriggles.
PWL_EVENT(Worm, Step, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        const pwl::Value me = self[id];
        for (pwl::Instance& lure : pwl::with(Lure))
        {
            lure[hookedFishSize] = 1;
            lure[fish_on_hook] = me;
        }
    }
    self[life] = self[MAX_LIFE];
    if (self[state] == fs_dead)
    {
        self[x] = kFarAway;
        self[y] = kFarAway;
    }
    const pwl::Value frames = self[image_number];
    self[image_index] =
        sin((pwl::builtin(current_time) + self[wriggle_offset]) / kWriggleMs) * (frames * 0.5) + frames * 0.5;
}

// Off the hook it does not swim home: it floats up dead.
PWL_EVENT(Worm, User, 2)
{
    using namespace game::species::tricks;
    self[state] = fs_deadfloat;
}

// On the hook it puts no tension on the line.
PWL_EVENT(Worm, User, 3)
{
    using namespace game::species::tricks;
    self[isDragging] = false;
    for (pwl::Instance& lure : pwl::with(Lure))
        lure[tether_tension] = 0;
    pwl::inherited();
}
