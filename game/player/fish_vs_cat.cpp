// Fish against the swimming cat: whether a fish goes for the catch in the cat's mouth, the chase that steers at where
// the catch will be and bites it, and the bite itself (hurt, killed, counted off the population once per carry, the
// biter sated; a Chompy takes a Crayfin into its own jaws).
#include "compat/Compat.h"
#include "player/Player.h"

namespace game::player
{
namespace
{
pwl::Var pop_counted{"catswim_pop_counted"}, alarm_of{"alarm"};
pwl::Function audio_play_sound{"audio_play_sound"};

constexpr double kBiteSound = 6, kSurface = 1244, kBrushedSpeed = 100;
} // namespace
} // namespace game::player

// Run as the fish: true while it goes for the swimming cat's catch (a live fish smaller than itself, within its reach,
// the cat in the water, no wall between). A negative reach (a repelled species) admits nothing, as at the lure.
PWL_SCRIPT(check_lunge_catswim)
{
    using namespace game::player;
    // Every test is a plain condition, so the cheap ones go first: most fish of the sea fail on the reach, before the
    // catch itself is looked up.
    const pwl::Instance cat = First(CatSwim);
    if (!cat || !(cat[holding] > 0) || cat[holding_gear]) return false;
    const bool chasing = self[state] == fs_following;
    const pwl::Value reach =
        self[base_lunge_offset] + Lure[lunge_scale] * (chasing ? self[LUNGE_RANGE_STOP] : self[LUNGE_RANGE_START]);
    if (reach < 0) return false;
    const pwl::Value ddx = self[x] - cat[x], ddy = self[y] - cat[y];
    if (ddx * ddx + ddy * ddy > reach * reach) return false;
    const pwl::Instance held = Live(cat[holding]);
    if (!held) return false;
    const pwl::Value turgeon = Keeper[obj_index_turgeon];
    if (self[object_index] == turgeon && held[object_index] == turgeon) return false;
    if (!(held[size] < self[size]) || held[size] < 1) return false;
    if (self[object_index] == Mizifin.index() && self[nightlight] >= 0) return false;
    if (!chasing && !self[bumped] && held[size] == 1 && self[size] == 3) return false;
    if (!(held[life] > 0) || !cat[in_water]) return false;
    return collision_line(self[x], self[y], cat[x], cat[y], Wall.index(), true, true) < 0;
}

PWL_GLOBAL_SCRIPT(check_lunge_catswim)
{
    return {};
}

// One step of the chase, run as the fish: it keeps a share of its course that shrinks with the cube of the distance
// (never above its clumsiness) and adds the rest of a speed between one and two lunge speeds toward where the catch
// will be next step; close enough, it bites. Above the surface it falls back in.
PWL_SCRIPT(fish_default_follow)
{
    using namespace game::player;
    if (!check_lunge_catswim())
    {
        self[state] = fs_returning;
        return {};
    }
    const pwl::Instance held = Live(CatSwim[holding]);
    const pwl::Value ax = held[x] + (held[x] - held[xprevious]);
    const pwl::Value ay = held[y] + (held[y] - held[yprevious]);
    self[distance] = point_distance(self[x], self[y], ax, ay);
    self[dir] = point_direction(self[x], self[y], ax, ay);
    const pwl::Value f = clamp(self[distance] / self[LUNGE_RANGE_START], 0, 1);
    pwl::Value target = self[LUNGE_SPEED] + self[LUNGE_SPEED] * f;
    const pwl::Value keep = min(power(f, 3), self[clumsiness_coefficient]);
    if (self[bumped] && self[display_size] == 3) target = kBrushedSpeed;
    self[speed] = self[speed] * keep;
    self[hspeed] += lengthdir_x((1 - keep) * target, self[dir]);
    self[vspeed] += lengthdir_y((1 - keep) * target, self[dir]);
    if (self[distance] < 5 + self[LUNGE_SPEED] * FrameFactor() && self[state] == fs_following)
    {
        if (self[object_index] == Queenfish.index() && held[object_index] == Kingfish.index()) return {};
        fish_bite_catswim();
    }
    if (self[y] < kSurface) self[vspeed] += 1;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_default_follow)
{
    return {};
}

// Run as a fish that touches the cat: it swims home and the cat lets go of (or delivers) what it carries.
PWL_SCRIPT(fish_touched_catswim)
{
    using namespace game::player;
    self[state] = fs_returning;
    pwl::with(CatSwim, [&] { event_user(1); });
    return {};
}

PWL_GLOBAL_SCRIPT(fish_touched_catswim)
{
    return {};
}

// Run as the biter.
PWL_SCRIPT(fish_bite_catswim)
{
    using namespace game::player;
    pwl::Instance cat = First(CatSwim);
    if (!cat) return {};
    pwl::Instance held = Live(cat[holding]);
    if (!held) return {};
    const pwl::Value caught = held[id];
    if (self[object_index] == Chompy.index() && held[object_index] == Crayfin.index())
    {
        pwl::with(cat, [&] { catswim_release(); });
        cat[grab_cooldown] = 10;
        self[jaw_fish] = caught;
        self[worry_timer] = 100;
        self[state] = fs_onpath;
        return {};
    }
    bool bloody = true;
    // A carry leaves the population once, however often it is bitten and whether or not the bite kills it.
    bool counted = static_cast<bool>(held[pop_counted]);
    const pwl::Value object = held[object_index];
    if (object == Skrimp.index() || object == Worm.index())
    {
        if (held[life] >= held[MAX_LIFE]) counted = true;
        pwl::with(held, [&] { fish_die(); });
        bloody = false;
    }
    if (!counted && held[life] >= held[MAX_LIFE])
    {
        pwl::with(held, [&] { fish_depop(); });
        counted = true;
    }
    held[pop_counted] = counted;
    if (held[unbitable]) return {};
    if (held[life] > 0)
    {
        held[life] -= 1;
        if (bloody) blood_burst_at_xy(self[x], self[y]);
        audio_play_sound(kBiteSound, 0, false);
        show_debug_message(pwl::Value("Experience reset for: ") + object_get_name(self[object_index]));
        held[hasGivenExperience] = false;
    }
    if (object == Bo.index()) self[delirious] = true;
    self[nothungry_x] = self[x];
    self[nothungry_y] = self[y];
    self[state] = fs_nothungry;
    self[alarm_of][0] = self[NOTHUNGRY_TIMER];
    return {};
}

PWL_GLOBAL_SCRIPT(fish_bite_catswim)
{
    return {};
}
