// fish_started_fleeing: puts a fish into the fleeing state with a kick away from its threat (`nearest_big`). The
// threat checks call it, and so does the swimming cat for the fish it touches or picks up.
#include "fish/behaviour/Behaviour.h"

// (): a Sibilfin never flees, and a bombed, dead or floating dead fish is left alone. Any other leaves its path and
// flees; with a threat that still exists it gains flee_force pixels per step straight away from it (at least speed
// 1), and its speed decays by 5 % a step from a threat of display size 3 or less, by 1 % from a bigger one.
PWL_SCRIPT(fish_started_fleeing)
{
    using namespace game::fish::behaviour;
    if (self[object_index] == Sibilfin.index()) return {};
    const pwl::Value now = self[state];
    if (now == fs_bombed || now == fs_dead || now == fs_deadfloat) return {};
    self[path_endaction] = 0;
    path_end();
    self[state] = fs_fleeing;
    if (self[nearest_big] >= 0 && !instance_exists(self[nearest_big])) self[nearest_big] = -1;
    if (self[nearest_big] >= 0)
    {
        const pwl::Instance threat = Resolve(self[nearest_big]);
        if (!threat) return {};
        const pwl::Value away = point_direction(threat[x], threat[y], self[x], self[y]);
        self[hspeed] += lengthdir_x(self[flee_force], away);
        self[vspeed] += lengthdir_y(self[flee_force], away);
        if (self[speed] < 1) self[speed] = 1;
        self[speed_decay] = threat[display_size] <= 3 ? 0.95 : 0.99;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_started_fleeing)
{
    game::fish::behaviour::BindScript("fish_started_fleeing", pwl_Script_fish_started_fleeing);
    return {};
}
