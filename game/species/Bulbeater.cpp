// The Bulbeater: a fish of the dark depths that goes only for lights. It lunges only while the lure holds a hooked
// Tim or Bulbfish; otherwise it rests near home, and swims for the lightbulb when it hangs deep, in reach and in sight
// with nothing large on the hook, and smashes it, unless the rod's bulb guard stuns it instead.
#include "compat/Compat.h"
#include "species/Rows.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(x_pos_to_y_off)

namespace game::species
{
namespace
{
using game::fish::behaviour::CaveRock;
pwl::Object Tim{"Tim", 178}, Bulbfish{"Bulbfish", 38}, Lightbulb{"Lightbulb", 313};
pwl::Var drag_coefficient{"drag_coefficient"}, min_speed{"min_speed"}, max_speed{"max_speed"}, goForBulb{"goForBulb"},
    target_x{"target_x"}, target_y{"target_y"};
pwl::Sound kBulbBreaks{"snd_bulb_break", 28}, kBulbGuarded{"snd_bulbguard", 37};
pwl::Function audio_play_sound{"audio_play_sound"};
constexpr int32_t kBulbguard = 22;
constexpr double kBulbDepth = 8500, kReach = 10000;
} // namespace
} // namespace game::species

PWL_EVENT(Bulbeater, Create, 0)
{
    using namespace game::species;
    // These go in before the parent's Create runs; the assignments after it are the ones that
    // stand where both set the same variable.
    rows::Assign(self, rows::HunterBefore());
    pwl::inherited();
    // 180 times the 86400000 that stands for one day elsewhere, too large for 32 bits, hence the
    // int64_t.
    self[RESPAWN_DELAY] = pwl::Value(int64_t{15552000000});
    rows::Assign(self, rows::HunterFight() +
                           rows::Steps{{thrall_force, 25}, {drag_coefficient, 0.9}, {min_speed, 1}, {max_speed, 500}});
}

PWL_EVENT(Bulbeater, User, 0)
{
    using namespace game::species;
    const pwl::Value hooked = Read(Lure.index(), fish_on_hook);
    const bool holds = !hooked.undefined() && hooked > 0;
    if (holds && Read(hooked, object_index) == Tim.index()) fish_lunge();
    if (holds && Read(hooked, object_index) == Bulbfish.index()) fish_lunge();
    // An empty hook or a catch that no longer exists counts as small; testing these first keeps
    // size from being read off a missing instance.
    const bool small = hooked.undefined() || hooked < 0 || !instance_exists(hooked) || Read(hooked, size) <= 1;
    const LurePlace lure = ReadLure();
    // Cleared on each run, so the chase ends as soon as one condition fails.
    self[goForBulb] = false;
    if (lure.exists && instance_exists(Lightbulb.index()) && lure.y > kBulbDepth)
    {
        // Reach and sight are measured to the lure, while the swim below aims at the bulb itself.
        const bool near = point_distance(self[x], self[y], lure.x, lure.y) < kReach;
        const bool blocked = collision_line(self[x], self[y], lure.x, lure.y, CaveRock.index(), true, false) >= 0;
        self[goForBulb] = near && !blocked && small;
    }
    if (self[goForBulb])
    {
        const game::fish::Place bulb = game::fish::ReadPlace(Lightbulb.index());
        self[target_x] = bulb.x;
        self[target_y] = bulb.y;
        fish_elast_towards_target(0.15, 0.9);
        if (point_distance(self[x], self[y], bulb.x, bulb.y) < 10)
        {
            // Unguarded, the bulb is destroyed, so the next run finds none and the fish heads
            // home. Guarded, the bulb stays and only the fish's state changes.
            if (!Rod[upgrades][kBulbguard])
            {
                instance_destroy(Lightbulb.index());
                audio_play_sound(kBulbBreaks.index(), 0, false);
            }
            else
            {
                self[state] = fs_bombed;
                audio_play_sound(kBulbGuarded.index(), 0, false);
            }
        }
    }
    else
    {
        self[target_x] = self[start_x];
        self[target_y] = self[start_y];
        fish_elast_towards_target(0.0015, 0.9);
    }
    self[speed] *= self[drag_coefficient];
    const pwl::Value k = FrameFactor();
    // With a frame factor of 1, a speed of 600 drags to 540 and is cut to 500, and 0.5 is raised
    // to 1, so the fish never stands still here.
    self[speed] = clamp(self[speed], self[min_speed] * k, self[max_speed] * k);
    const pwl::Value w = x_pos_to_y_off(self[x]);
    // Both pushes add up near the surface. With an offset of 0, y 1270 gets 1.25 downward, y 1300
    // gets 0.25, and from 1374 down there is none. They follow the clamp, so they can exceed its
    // limit.
    if (self[y] < w - 20 + 1294) self[vspeed] += 1 * Keeper[delta_fixed];
    if (self[y] < w + 80 + 1294) self[vspeed] += 0.25 * Keeper[delta_fixed];
}

PWL_EVENT(Bulbeater, User, 2)
{
    using namespace game::species;
    // Short of a full reset the parent's handler is skipped.
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

PWL_EVENT(Bulbeater, User, 13)
{
    // The parent's handler does not run here, only the shared step.
    fish_standard_step13();
}
