// The lunge motion scripts: one frame of a fish darting at the lure's hook point is steering (fish_lunge_a), giving up
// (fish_lunge_b) and contact (fish_lunge_c), run in that order by fish_default_lunge. Each acts on the calling fish.
#include "fish/FishObject.h"

namespace game::fish::record
{
namespace
{
pwl::Object Cave_Shark{"Cave_Shark", 111}, Queenfish{"Queenfish", 23}, Kingfish{"Kingfish", 11}, Bomb{"Bomb", 307};
pwl::Var pal_of_bomb{"pal"};

// The water line: a fish above it falls back.
constexpr double kWaterSurface = 1244;
// The margin of the reach beyond the distance a lunge covers in one frame.
constexpr double kReachMargin = 5;
} // namespace
} // namespace game::fish::record

PWL_SCRIPT(fish_default_lunge)
{
    fish_lunge_a();
    fish_lunge_b();
    fish_lunge_c();
    return {};
}

PWL_GLOBAL_SCRIPT(fish_default_lunge)
{
    return {};
}

// Steering: `distance` and `dir` to the hook point; the velocity keeps the share clumsiness_coefficient of itself and
// gains the rest of LUNGE_SPEED towards the hook point; stamina back to full.
PWL_SCRIPT(fish_lunge_a)
{
    using namespace game::fish::record;
    const LurePlace lure = ReadLure();
    const pwl::Value hx = HookX(lure), hy = HookY(lure);
    self[distance] = point_distance(self[x], self[y], hx, hy);
    self[dir] = point_direction(self[x], self[y], hx, hy);
    const pwl::Value keep = self[clumsiness_coefficient];
    self[speed] *= keep;
    const pwl::Value push = self[LUNGE_SPEED] * (1 - keep);
    self[hspeed] += lengthdir_x(push, self[dir]);
    self[vspeed] += lengthdir_y(push, self[dir]);
    self[stamina] = self[MAX_STAMINA];
    return {};
}

PWL_GLOBAL_SCRIPT(fish_lunge_a)
{
    return {};
}

// Giving up (fs_returning), on the first of: out of range, the hook holds something as large, the lure is not near the
// water, it carries an egg, it offers no bait nor bait target (a Bombat or a Cave_Shark lunges all the same), the
// hooked thing is lifeless, it carries equipment.
PWL_SCRIPT(fish_lunge_b)
{
    using namespace game::fish::record;
    const pwl::Value object = self[object_index];
    self[special_case] = object == Bombat.index() || object == Cave_Shark.index();
    const pwl::Value hooked = Lure[hookedFishSize];
    bool giveUp = self[distance] > self[LUNGE_RANGE_STOP] * self[base_lunge_mod] + self[base_lunge_offset];
    giveUp = giveUp || hooked >= self[size];
    giveUp = giveUp || !Lure[near_the_water];
    giveUp = giveUp || static_cast<bool>(Lure[hasEgg]);
    giveUp = giveUp || (Lure[size] <= 0 && Lure[baitTarget] <= 0 && !self[special_case]);
    giveUp = giveUp || (hooked > 0 && pwl::at(Lure[fish_on_hook], life) <= 0);
    giveUp = giveUp || static_cast<bool>(Lure[hasEquipment]);
    if (giveUp) self[state] = fs_returning;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_lunge_b)
{
    return {};
}

// Contact within 5 pixels plus one frame of LUNGE_SPEED: a Queenfish leaves a hooked Kingfish alone; a bomb without a
// carrier goes off instead of the bite (a Bombat bites); otherwise the fish bites (its user event 7). A fish above the
// water line falls back in every case.
PWL_SCRIPT(fish_lunge_c)
{
    using namespace game::fish::record;
    const pwl::Value reach = kReachMargin + self[LUNGE_SPEED] * FrameFactor();
    if (self[distance] < reach && self[state] == fs_lunging)
    {
        const pwl::Value object = self[object_index];
        const pwl::Value hooked = Lure[fish_on_hook];
        const bool queenByKing = object == Queenfish.index() && hooked >= 0 && instance_exists(hooked) &&
                                 Read(hooked, object_index) == Kingfish.index();
        if (!queenByKing)
        {
            if (instance_exists(Bomb.index()) && object != Bombat.index() && Bomb[pal_of_bomb] <= 0)
            {
                pwl::with(Bomb, [&] { event_user(0); });
            }
            else
                event_user(7);
        }
    }
    if (self[y] < kWaterSurface) self[vspeed] += 1;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_lunge_c)
{
    return {};
}
