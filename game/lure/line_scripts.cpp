// The line's break and reset. A break lets the catch go, fails the catch quest it belonged to, drops the bombs on the
// line as bomb rocks, lets go of an egg, marks the lure lost (size -2) and tells a new player; a reset puts the lure
// back at the rod tip with the rod at rest.
#include "lure/Lure.h"
#include "shop/Shop.h"

namespace game::lure
{
namespace
{
pwl::Var unlocks{"unlocks"}, is_bomb{"is_bomb"}, stacks{"stacks"}, settled{"settled"};
constexpr int32_t kSnapSound = 21, kFlickUpgrade = 17;
} // namespace
} // namespace game::lure

// Run on the Lure. -4 when the line is already broken (nothing else happens).
PWL_SCRIPT(line_snap)
{
    using namespace game::lure;
    if (self[size] == -2) return pwl::noone;
    if (self[touching_rock] && !UpgradeData[unlocks][kFlickUpgrade]) UnlockUpgrade(kFlickUpgrade);
    // A fish on the line, by its size class or by its instance. Only an instance id is let go: a size class left
    // without one names no fish, and -1 as a target would be the lure itself.
    const pwl::Value f = self[fish_on_hook];
    if ((self[hookedFishSize] > 0 || f > 0) && f > 0)
    {
        if (Read(f, object_index) == Dragon.index()) instance_destroy(Egg.index());
        FailQuestsFor(CatchQuestNewNew, f);
        for (pwl::Instance& hooked : pwl::with(f))
        {
            if (hooked[life] < 3)
            {
                hooked[state] = fs_nullstate;
                hooked[speed] = 0;
            }
            else
                hooked[state] = fs_returning;
        }
    }
    Lure[hookedFishSize] = 0;
    Lure[fish_on_hook] = -1;
    Lure[size] = -2;
    Lure[tether_tension] = 0;
    Lure[hasRock] = false;
    Lure[rock] = -1;
    for (pwl::Instance& bomb : pwl::with(Bomb))
    {
        const pwl::Value r = instance_create(bomb[x], bomb[y], BombRock.index());
        Write(r, y, Read(r, y) - 10);
        if (bomb[pal] >= 0)
        {
            Write(r, pal, bomb[pal]);
            Write(bomb[pal], pal, r);
        }
        Write(r, image_angle, bomb[image_angle]);
        Write(r, is_bomb, true);
        if (Upgrade(upg::bomb_stack)) Write(r, stacks, bomb[image_index]);
        instance_destroy();
    }
    if (self[hasEgg])
    {
        Lure[hasEgg] = false;
        for (pwl::Instance& egg : pwl::with(Egg))
        {
            egg[pal] = -1;
            egg[settled] = false;
            egg[state] = 0;
        }
    }
    audio_play_sound(kSnapSound, 0, false);
    if (Keeper[level] < 8) instance_create(0, 0, Message_Linebreak.index());
    return {};
}

PWL_GLOBAL_SCRIPT(line_snap)
{
    return {};
}

// Run on the Lure: it stands on the rod tip, and the lure and the rod are at rest.
PWL_SCRIPT(line_reset)
{
    using namespace game::lure;
    self[x] = self[tether_x];
    self[y] = self[tether_y];
    self[state] = lure_on_rod;
    Rod[state] = rod_rest;
    return {};
}

PWL_GLOBAL_SCRIPT(line_reset)
{
    return {};
}
