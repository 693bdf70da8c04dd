// Mamo: a fish that guards its Egg. With the egg at home it drifts home, rushes a lure within 400 and holds on to it
// until the line snaps; a moved egg it fetches and carries home; near the Dragon it is scared and flees to a fixed
// point. With no egg it is a plain fish that makes the usual lunge decision.
#include "species/Parts.h"
#include "species/SeaTables.h"

namespace game::species::parts
{
namespace
{
using game::fish::behaviour::CaveRock;
pwl::Object Egg{"Egg", 624}, Dragon{"Dragon", 156};
pwl::Var hasEgg_{"hasEgg"}, egg{"egg"}, scared{"scared"}, scared_x{"scared_x"}, scared_y{"scared_y"},
    lure_distance{"lure_distance"}, dragon_distance{"dragon_distance"}, egg_start_x{"start_x"}, egg_start_y{"start_y"},
    MAX_TENSION{"MAX_TENSION"};
pwl::Function draw_self{"draw_self"};

// Pulls the Mamo's own motion towards (px, py) and damps it.
void PullTo(pwl::Instance& self, const pwl::Value& px, const pwl::Value& py, double damping)
{
    self[hspeed] += (px - self[x]) * 0.1;
    self[vspeed] += (py - self[y]) * 0.1;
    self[speed] *= damping;
}

void Guard(pwl::Instance& self)
{
    const Place lure = ReadPlace(Lure.index());
    self[lure_distance] = point_distance(self[x], self[y], lure.x, lure.y);
    const bool scaredNow = Flag(self[scared]);
    if (self[lure_distance] > 400 || Lure[size] == -2)
        PullTo(self, self[start_x], self[start_y], 0.9);
    else if (self[lure_distance] > 20 && !scaredNow)
        PullTo(self, lure.x, lure.y, 0.85);
    else if (scaredNow)
        PullTo(self, self[scared_x], self[scared_y], 0.6);
    else
    {
        self[x] = lure.x;
        self[y] = lure.y;
        for (pwl::Instance& l : pwl::with(Lure))
        {
            l[game::rod::tether_tension] += 10;
            l[game::rod::tether_tension] *= 1.5;
            if (l[game::rod::tether_tension] > l[MAX_TENSION]) line_snap();
        }
    }
}

void Fetch(pwl::Instance& self, const pwl::Value& e)
{
    fish_avoid_wall(30);
    const pwl::Value ex = Read(e, x), ey = Read(e, y);
    const pwl::Value d = point_distance(self[x], self[y], ex, ey);
    if (d <= 50 || (Read(e, state) != 0 && d <= 300))
    {
        self[target_x] = Read(e, egg_start_x);
        self[target_y] = Read(e, egg_start_y);
        fish_elast_towards_target(0.1, 0.9);
    }
    else if (d < 2000 && collision_line(self[x], self[y], ex, ey - 10, CaveRock.index(), true, false) == pwl::noone)
    {
        self[target_x] = ex;
        self[target_y] = ey;
        fish_elast_towards_target(0.1, 0.9);
    }
    else
        self[speed] *= 0.5;
}
} // namespace
} // namespace game::species::parts

PWL_EVENT(Mamo, Create, 0)
{
    using namespace game::species::parts;
    game::species::sea::CreateFromRow(self, "Mamo");
    rows::Assign(self, {{hasEgg_, false}, {scared, false}, {scared_x, 28450}, {scared_y, 7200}});
}

PWL_EVENT(Mamo, Step, 0)
{
    using namespace game::species::parts;
    self[egg] = instance_nearest(self[x], self[y], Egg.index());
    self[hasEgg_] = self[egg] != pwl::noone;
}

PWL_EVENT(Mamo, User, 0)
{
    using namespace game::species::parts;
    if (!Flag(self[hasEgg_]))
        fish_lunge(0, 0, 0, 0, 0);
    else
    {
        const pwl::Value e = self[egg];
        const bool home = point_distance(Read(e, egg_start_x), Read(e, egg_start_y), Read(e, x), Read(e, y)) < 10;
        if (home)
            Guard(self);
        else
            Fetch(self, e);
    }
    // With no Dragon in the sea there is nothing to fear.
    const Place dragon = ReadPlace(Dragon.index());
    if (dragon.x.undefined())
    {
        self[scared] = false;
        return;
    }
    self[dragon_distance] = point_distance(dragon.x, dragon.y, self[x], self[y]);
    if (self[dragon_distance] < 150)
        self[scared] = true;
    else if (self[dragon_distance] > 250)
        self[scared] = false;
}

PWL_EVENT(Mamo, Draw, Begin)
{
    using namespace game::species::parts;
    if (pwl::builtin(view_current) == kSonarView) return;
    fish_predraw_switchcase(0, 0, 0, 0, 0);
    self[image_alpha] = 1;
    self[image_index] = 1;
    if (Flag(self[scared]) || !Flag(self[hasEgg_])) self[image_index] = 0;
    draw_self();
}
