// The Chaw: a small tinted fish that idles about its start point by the cuddle school's forces, lunges faster the
// farther the lure is, fans out from other lunging Chaws, and rides the horn of a Piercer it comes within 8 pixels of
// (a Piercer carries one Chaw in its life). A rider whose Piercer is gone swims free again.
#include "fish/Fish.h"
#include "fish/behaviour/Behaviour.h"
#include "fish/schools/Schools.h"
#include "species/Horn.h"
#include "species/SeaTables.h"

namespace game::species::rider
{
namespace
{
using namespace game::species;
pwl::Object Piercer{"Piercer", 146};
pwl::Var nearest_piercer{"nearest_piercer"}, piercer{"piercer"}, chaw{"chaw"}, hasChaw{"hasChaw"}, horn_x{"horn_x"},
    horn_y{"horn_y"}, isVisible{"isVisible"}, view_current{"view_current"};
pwl::Function point_distance_f{"point_distance"}, sign{"sign"};
} // namespace
} // namespace game::species::rider

PWL_EVENT(Chaw, Create, 0)
{
    game::species::sea::CreateFromRow(self, "Chaw");
}

// Boarding: within 8 pixels of the nearest Piercer's free horn, from any state.
PWL_EVENT(Chaw, Step, 0)
{
    using namespace game::species::rider;
    pwl::inherited();
    self[nearest_piercer] = game::fish::behaviour::instance_nearest(self[x], self[y], Piercer.index());
    const pwl::Value mount = self[nearest_piercer];
    if (!(mount > 0)) return;
    pwl::Value hx, hy, taken = true;
    for (pwl::Instance& m : pwl::with(mount))
    {
        hx = m[horn_x];
        hy = m[horn_y];
        taken = m[hasChaw];
    }
    if (taken || !(point_distance_f(self[x], self[y], hx, hy) < 8)) return;
    self[state] = game::fish::fs_special;
    self[piercer] = mount;
    const pwl::Value me = self[id];
    for (pwl::Instance& m : pwl::with(mount))
    {
        m[chaw] = me;
        m[hasChaw] = true;
    }
}

// Two lunging Chaws that touch sidestep to opposite sides of their line to the lure.
PWL_EVENT(Chaw, Collision, Chaw)
{
    using namespace game::species::rider;
    if (self[state] != game::fish::fs_lunging) return;
    const game::fish::record::LurePlace lure = game::fish::record::ReadLure();
    if (!lure.exists) return;
    const pwl::Value dir = point_direction(self[x], self[y], lure.x, lure.y);
    if (self[id] > other[id])
    {
        self[x] += lengthdir_x(0.8, dir - 45);
        self[y] += lengthdir_y(0.8, dir - 45);
    }
    if (self[id] < other[id])
    {
        self[x] += lengthdir_x(0.8, dir + 45);
        self[y] += lengthdir_y(0.8, dir + 45);
    }
}

// Free swimming: the cuddle school's step, then the flight from huge fish.
PWL_EVENT(Chaw, User, 0)
{
    game::fish::schools::CuddleStep(self);
    fish_fleehuge();
}

PWL_EVENT(Chaw, User, 1)
{
    using namespace game::species::rider;
    self[isDragging] = true;
    self[heading::target_angle] = 0;
    const game::fish::record::LurePlace lure = game::fish::record::ReadLure();
    const pwl::Value d = lure.exists ? point_distance_f(self[x], self[y], lure.x, lure.y) : pwl::Value(0);
    self[LUNGE_SPEED] = d > 500 ? 6 + (d - 500) / 100 : pwl::Value(6);
    fish_fleelarge();
    pwl::inherited();
}

PWL_EVENT(Chaw, User, 2)
{
    using namespace game::species::rider;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = game::fish::fs_onpath;
    if (self[image_index] == 4) self[state] = game::fish::fs_nullstate;
}

PWL_EVENT(Chaw, User, 3)
{
    using namespace game::species::rider;
    if (self[isDragging]) self[heading::target_angle] = -45;
    self[image_yscale] = sign(self[image_yscale]) * pwl::Library::abs(self[image_xscale]);
    pwl::inherited();
}

// Riding: on the horn, turned and flipped with the Piercer; with the Piercer gone, free again.
PWL_EVENT(Chaw, User, 8)
{
    using namespace game::species::rider;
    const game::species::horn::Mount mount = game::species::horn::ReadMount(self[piercer]);
    if (mount.exists)
        game::species::horn::PlaceRider(self, mount);
    else
        self[state] = game::fish::fs_onpath;
}

PWL_EVENT(Chaw, User, 12)
{
    using namespace game::species::rider;
    pwl::inherited();
    if (game::fish::instance_exists(game::fish::CatSwim.index())) self[isVisible] = true;
}

PWL_EVENT(Chaw, Draw, 0)
{
    using namespace game::species::rider;
    if (pwl::builtin(view_current) == 3) return;
    if (self[state] != game::fish::fs_special) fish_predraw_switchcase();
    fish_basicdraw();
}
