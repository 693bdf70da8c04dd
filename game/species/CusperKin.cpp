// The members of the Cusper family that set `approach` and run the family's swimming: the large Old_Cusper (a baited
// lure hanging still under the rod tip) and Blue_Cusper (a lure at the rod carrying big bait or a medium catch), both
// closing in while the Great Cusper is on the line; the medium Blooper (shy of big bait at 100 to 200 px), Blossip
// (rides the surface and sways, flees the cats within 600 px), Akuma (home moved by the UTC day of the month, shy of
// the Lightbulb, its own pull) and Young_Cusper (never approaches).
#include "species/Cusper.h"

namespace game::species::cusper
{
namespace
{
pwl::Var huge_near{"huge_near"}, dist_to_cat{"dist_to_cat"}, lightbulb_exists{"lightbulb_exists"};
constexpr double kLureInWater = 2, kLureAtRod = 0;

// The kick straight away from the lure, on about one step in ten, that a shy member gives itself.
void ShyKick(pwl::Instance& self, const pwl::Value& dir)
{
    if (L::random(1) > 0.9)
    {
        self[hspeed] += lengthdir_x(-10, dir);
        self[vspeed] += lengthdir_y(-10, dir);
    }
}
} // namespace
} // namespace game::species::cusper

// ---- Old_Cusper and Blue_Cusper ----

// A baited lure (size 2 or more) in the water within 5 px of the rod tip across, no deeper than y 9000; the lunge is
// held back while it does not approach. The hooked Great Cusper draws it in any case.
PWL_EVENT(Old_Cusper, User, 0)
{
    using namespace game::species::cusper;
    SteerOn(self);
    const LurePlace lure = ReadLure();
    self[approach] = abs(lure.x - Lure[tether_x]) < 5 && Lure[state] == kLureInWater && Lure[size_of_bait] >= 2;
    if (lure.y > 9000) self[approach] = false;
    if (!Flag(self[approach])) self[lungeCooldown] = 30;
    if (Hooked(Great_Cusper.index())) self[approach] = true;
    pwl::inherited();
}

// The lure at the rod with bait over size 2 or a catch of size 2 or more; or the Keeper's Great Cusper on the line.
PWL_EVENT(Blue_Cusper, User, 0)
{
    using namespace game::species::cusper;
    SteerOn(self);
    self[approach] = Lure[state] == kLureAtRod && (Lure[size_of_bait] > 2 || Lure[hookedFishSize] >= 2);
    if (Hooked(Keeper[obj_greatcusper])) self[approach] = true;
    pwl::inherited();
}

// ---- Blooper and Blossip ----

// Comes for a lure in the water above y 3294; more than 100 and less than 200 px from a lure with bait over size 1 it
// gives up its lunge and now and then darts away. The nearest large fish it measures from is itself.
PWL_EVENT(Blooper, User, 0)
{
    using namespace game::species::cusper;
    SteerOn(self);
    const LurePlace lure = ReadLure();
    self[approach] = Lure[state] == kLureInWater && lure.y < 3294;
    self[huge_near] = instance_nearest(self[x], self[y], FishLarge.index());
    const Place near = ReadPlace(self[huge_near]);
    if (!near.x.undefined())
    {
        if (point_distance(lure.x, lure.y, near.x, near.y) > 100)
        {
            const pwl::Value dir = point_direction(self[x], self[y], lure.x, lure.y);
            if (point_distance(self[x], self[y], lure.x, lure.y) < 200 && Lure[size_of_bait] > 1)
            {
                self[lungeCooldown] = 10;
                ShyKick(self, dir);
            }
        }
    }
    pwl::inherited();
}

// Its own swimming: the lunge check only below y 1494; away and down from the cats within 600 px, else a sway
// beside itself at y 794 that the surface pushes hold at the water; the band x 10000 to 45000.
PWL_EVENT(Blossip, User, 0)
{
    using namespace game::species::cusper;
    if (self[y] > 1494) fish_lunge();
    const Place keeper = ReadPlace(Keeper.index());
    self[dist_to_cat] = point_distance(self[x], self[y], keeper.x, keeper.y);
    const Place cat = ReadPlace(CatSwim.index());
    if (!cat.x.undefined()) self[dist_to_cat] = min(self[dist_to_cat], point_distance(self[x], self[y], cat.x, cat.y));
    if (self[dist_to_cat] < 600)
    {
        const pwl::Value dir = point_direction(keeper.x, keeper.y, self[x], self[y]);
        self[target_x] += lengthdir_x(10, dir);
        self[target_y] += lengthdir_y(10, dir);
        self[target_y] += 10;
    }
    else
    {
        self[target_x] = self[x] + 100 * sin(pwl::builtin(current_time) / 5000);
        self[target_y] = 794;
    }
    fish_elast_towards_target(0.0015, 0.9);
    fish_avoid_fish(FishLarge.index(), self[avoid_large_range], self[avoid_large_force]);
    fish_avoid_fish(self[object_index], self[avoid_self_range], self[avoid_self_force]);
    fish_fleehuge();
    self[speed] *= self[drag_coefficient];
    const pwl::Value f = FrameFactor();
    self[speed] = clamp(self[speed], self[min_speed] * f, self[max_speed] * f);
    if (self[target] < 0) self[speed] *= 0.95;
    if (self[x] < 10000) self[hspeed] += 1;
    if (self[x] > 45000) self[hspeed] -= 1;
    SurfacePushes(self);
}

// ---- Akuma ----

// Comes for a lure within 1000 px deeper than y 1794 whatever its state; with a Lightbulb out it does not lunge
// within 270 px of the lure and now and then darts away.
PWL_EVENT(Akuma, User, 0)
{
    using namespace game::species::cusper;
    SteerOn(self);
    const LurePlace lure = ReadLure();
    const pwl::Value d = point_distance(self[x], self[y], lure.x, lure.y);
    self[approach] = d < 1000 && lure.y > 1794;
    self[lightbulb_exists] = instance_exists(Lightbulb.index());
    if (self[lightbulb_exists])
    {
        const pwl::Value dir = point_direction(self[x], self[y], lure.x, lure.y);
        if (d < 270)
        {
            self[lungeCooldown] = 10;
            ShyKick(self, dir);
        }
    }
    pwl::inherited();
}

// On the line, after the inherited fight: dragging it aims at the nearest large fish (itself: course 0 below the
// surface, straight down at or above it); resting it gains stamina. Off course it turns hard; on course it pulls
// harder and harder up to 50, or as hard as the player reels.
PWL_EVENT(Akuma, User, 3)
{
    using namespace game::species::cusper;
    pwl::inherited();
    if (Flag(self[isDragging]))
    {
        self[game::fish::behaviour::nearest_big] = instance_nearest(self[x], self[y], FishLarge.index());
        const Place big = ReadPlace(self[game::fish::behaviour::nearest_big]);
        if (big.y > kSurfaceLine)
            self[target_angle] = point_direction(self[x], self[y], big.x, big.y);
        else
            self[target_angle] = -90;
    }
    else
        self[stamina] += 0.5;
    if (abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 10)
    {
        self[thrall_ang_force] = 0.15;
        self[thrall_friction] = 0.7;
        self[thrall_force] = 10;
    }
    else
    {
        self[thrall_ang_force] = 0.003;
        self[thrall_friction] = 0.1;
        if (Flag(Lure[wasJustReeling]))
            self[thrall_force] = Lure[modified_reel_speed];
        else if (self[thrall_force] < 50)
            self[thrall_force] += 1;
        else
            self[thrall_force] = 50;
    }
}

// ---- Young_Cusper ----

// It stays by its home: never approaches.
PWL_EVENT(Young_Cusper, User, 0)
{
    using namespace game::species::cusper;
    SteerOn(self);
    self[approach] = false;
    pwl::inherited();
}
