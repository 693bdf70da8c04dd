// fish_shove_schoolmates: a schoolmate whose mask overlaps the fish pushes it away, harder the closer it is.
#include "fish/behaviour/Behaviour.h"

// (): `collision` = the overlapping instance of the fish's own object (noone when none); the fish gains 50 / d
// pixels per step away from it, d its distance held within [1, 500].
PWL_SCRIPT(fish_shove_schoolmates)
{
    using namespace game::fish::behaviour;
    self[collision] = instance_place(self[x], self[y], self[object_index]);
    const pwl::Value mate = self[collision];
    if (mate < 0 || !instance_exists(mate)) return {};
    const Place at = ReadPlace(mate);
    const pwl::Value d = clamp(point_distance(self[x], self[y], at.x, at.y), 1, 500);
    const pwl::Value away = point_direction(at.x, at.y, self[x], self[y]);
    self[hspeed] += lengthdir_x(50 / d, away);
    self[vspeed] += lengthdir_y(50 / d, away);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_shove_schoolmates)
{
    game::fish::behaviour::BindScript("fish_shove_schoolmates", pwl_Script_fish_shove_schoolmates);
    return {};
}
