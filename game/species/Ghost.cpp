// The Ghost: about only while the lighting lets it be seen. Unseen and swimming it is parked far off the map; seen, it
// waits still and, once the lure is in the water, rises at it from below, one sixth of the way from the lure toward
// the angler and 600 pixels deeper. It gives up when the lure is back at the rod. It is drawn by the lightning: one
// frame always, its own image as bright as the flash.
#include "fish/Fish.h"
#include "species/SeaTables.h"

namespace game::species::ghost
{
namespace
{
using namespace game::species;
pwl::Object LightingSystem{"LightingSystem", 511};
pwl::Var doLunge{"doLunge"}, thin_protected_forever{"thin_protected_forever"}, ghost_is_visible{"ghost_is_visible"},
    lightning_flash{"lightning_flash"}, lure_size{"size"}, view_current{"view_current"};
pwl::Function draw_sprite_ext{"draw_sprite_ext"}, draw_self{"draw_self"};

// The lighting's say, false with no lighting in the room.
bool Visible()
{
    return game::fish::instance_exists(LightingSystem.index()) && LightingSystem[ghost_is_visible];
}
pwl::Value Flash()
{
    return game::fish::instance_exists(LightingSystem.index()) ? pwl::Value(LightingSystem[lightning_flash])
                                                               : pwl::Value(0);
}
} // namespace
} // namespace game::species::ghost

PWL_EVENT(Ghost, Create, 0)
{
    using namespace game::species::ghost;
    sea::CreateFromRow(self, "Ghost");
    rows::Assign(self, {{thin_protected_forever, true}, {doLunge, false}});
}

PWL_EVENT(Ghost, Step, 0)
{
    using namespace game::species::ghost;
    using namespace game::fish;
    pwl::inherited();
    const bool visible = Visible();
    if (self[state] == fs_onpath && !visible)
    {
        self[x] = -10000;
        self[y] = -10000;
    }
    if (!instance_exists(Lure.index())) return;
    if (Lure[state] == 0 && self[state] != fs_caught && self[state] != fs_hooked && self[state] != fs_dead)
    {
        self[state] = fs_onpath;
        self[doLunge] = false;
    }
    if (visible && self[state] == fs_onpath && Lure[lure_size] < 3)
    {
        const pwl::Value hooked = Lure[fish_on_hook];
        if (hooked < 0 || Read(hooked, lure_size) < 2) self[doLunge] = true;
    }
    if (Lure[state] == 2 && self[doLunge])
    {
        self[state] = fs_lunging;
        const LurePlace lure = ReadLure();
        pwl::Value angler = 0;
        for (pwl::Instance& keeper : pwl::with(Keeper))
            angler = keeper[x];
        self[x] = (5 * lure.x + angler) / 6;
        self[y] = lure.y + 600;
        self[doLunge] = false;
    }
}

// Waiting: still, watching for the lure.
PWL_EVENT(Ghost, User, 0)
{
    using namespace game::species::ghost;
    self[speed] = 0;
    fish_lunge();
}

PWL_EVENT(Ghost, User, 2)
{
    self[game::fish::record::state] = game::fish::fs_onpath;
}

PWL_EVENT(Ghost, Draw, 0)
{
    using namespace game::species::ghost;
    if (pwl::builtin(view_current) == 3) return;
    fish_predraw_switchcase();
    self[image_alpha] = Flash();
    draw_sprite_ext(self[sprite_index], 1, self[x], self[y], self[image_xscale], self[image_yscale], self[image_angle],
                    16777215, 1);
    draw_self();
}
