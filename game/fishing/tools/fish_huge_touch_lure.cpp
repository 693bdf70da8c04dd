// A huge fish at the lure: with bait alone on the hook it takes the hook when the bait is big enough and the right big
// hook rides on the line, and otherwise steals the bait and says why; with a smaller fish on the hook it bites it (a
// point of life, blood, a sound) and eats a worm whole, the Cave_Shark a Bombat and the Abyssal a medium fish under
// the Mega Hook, taking the hook in their place.
#include "fishing/tools/Tools.h"

namespace game::tools
{
namespace
{
pwl::Var life_of{"life"};

void TakeHook(pwl::Instance& self)
{
    Lure[fish_on_hook] = self[id];
    Lure[hookedFishSize] = self[size];
    self[state] = game::fish::fs_hooked;
}

void StealAndLeave(pwl::Instance& self)
{
    Lure[size] = -1;
    self[state] = game::fish::fs_nothungry;
    self[pwl::Library::alarm][0] = self[NOTHUNGRY_TIMER];
}

bool Mega(pwl::Instance& self)
{
    return Flag(self[requireMega]);
}

void EmptyHook(pwl::Instance& self)
{
    if (!(Lure[size] >= self[size]))
    {
        instance_create(0, 0, Message_SmallBait.index());
        StealAndLeave(self);
        return;
    }
    if ((instance_exists(BigHook.index()) && !Mega(self)) || instance_exists(BigHook2.index()))
    {
        TakeHook(self);
        return;
    }
    if (self[object_index] != Cave_Shark.index())
        instance_create(0, 0, Mega(self) ? Message_NeedMegaHook.index() : Message_NeedBigHook.index());
    StealAndLeave(self);
}

void FishOnHook(pwl::Instance& self)
{
    const pwl::Value f = Lure[fish_on_hook];
    if (!(f > 0) || !instance_exists(f)) return;
    if (!(pwl::at(f, size) < self[size]) || !(pwl::at(f, life_of) > 0) || Flag(pwl::at(f, unbitable))) return;
    pwl::at(f, life_of) -= 1;
    blood_burst_at_xy(self[x], self[y]);
    audio_play_sound(kBiteSound, 0, false);
    if (is_worm_hooked())
    {
        pwl::with(f, [&] { fish_die(); });
        Lure[size] = 1;
        TakeHook(self);
        return;
    }
    const pwl::Value mine = self[object_index], theirs = Read(f, object_index);
    const bool sharkMeal = theirs == Bombat.index() && mine == Cave_Shark.index();
    const bool abyssalMeal = pwl::at(f, size) == 2 && instance_exists(BigHook2.index()) && mine == Abyssal.index();
    if (sharkMeal || abyssalMeal)
    {
        Lure[baitTarget] = -1;
        Lure[size] = 0;
        Lure[hookedFishSize] = 0;
        pwl::with(f, [&] { fish_die(); });
        Lure[fish_on_hook] = -1;
        if (Lure[hasRock])
        {
            const pwl::Value r = Lure[rock];
            if (Exists(r)) pwl::with(r, [&] { instance_destroy(); });
        }
        Lure[hasRock] = false;
        Lure[rock] = -1;
        Lure[size] = 1;
        TakeHook(self);
        return;
    }
    self[state] = game::fish::fs_nothungry;
    self[pwl::Library::alarm][0] = self[NOTHUNGRY_TIMER];
}
} // namespace
} // namespace game::tools

// (ignored ...) -> runs on a huge fish that has reached the lure.
PWL_SCRIPT(fish_huge_touch_lure)
{
    using namespace game::tools;
    if (Lure[hookedFishSize] == 0)
        EmptyHook(self);
    else
        FishOnHook(self);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_huge_touch_lure)
{
    return {};
}
