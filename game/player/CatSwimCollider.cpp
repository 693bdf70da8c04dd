// The swimming cat's collider: the body with which the cat meets fish. A swimming cat frightens small and medium fish
// away; otherwise a fish swimming its path or lunging pushes the cat, steeply more the bigger it is. Every touch
// marks the fish as bumped.
#include "compat/Compat.h"
#include "player/Player.h"

PWL_EVENT(CatSwimCollider, Create, 0)
{
    using namespace game::player;
    self[image_speed] = 0;
    self[display_size] = 4;
}

PWL_EVENT(CatSwimCollider, Collision, Fish)
{
    using namespace game::player;
    other[bumped] = true;
    const bool drifting_bulb = IsA(other, Bulbfish) && other[state] == fs_special;
    if (!(other[size] > 0) || static_cast<bool>(Read(CatSwim.index(), holding)) || drifting_bulb) return;
    self[size_scalar] = clamp(power(other[size] / 3, 3), 0, 1);
    self[shove_scalar] = 0.2;
    self[fishspeed_x] = other[x] - other[xprevious];
    self[fishspeed_y] = other[y] - other[yprevious];
    if (static_cast<bool>(Read(CatSwim.index(), is_swimming)) && other[size] <= 2)
    {
        const pwl::Value s = other[state];
        if (s == fs_caught || s == fs_hooked || s == fs_nullstate || s == fs_disabled) return;
        other[nearest_big] = self[id];
        pwl::with(other, [&] { fish_started_fleeing(); });
        return;
    }
    if (other[state] != fs_onpath && other[state] != fs_lunging) return;
    const pwl::Value push = self[shove_scalar] * self[size_scalar] * FrameFactor();
    const pwl::Value fx = self[fishspeed_x], fy = self[fishspeed_y];
    for (pwl::Instance& cat : pwl::with(CatSwim))
    {
        cat[shove_x] += (fx - cat[swim_x] * 0.1) * push;
        cat[shove_y] += (fy - cat[swim_y] * 0.1) * push;
    }
}
