// The Smarty: a clever fish beside the big cave rocks that plays with the bait. With no baited lure near it swims
// between two markers of its own; with the lure within 700 pixels it hovers 250 pixels from the lure on the side of
// the nearest big cave rock, creeps in and darts back whenever the player reels or moves the boat. It strikes at
// small bait directly, and near its rock it lunges from a point beyond the lure. Hooked, it pulls for the rock and
// shakes itself free when a large fish lunges close by. The flick, a bomb and the big hooks scare it.
#include "compat/Compat.h"
#include "species/Rows.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(fish_nodepath)

namespace game::species::smarty
{
namespace
{
using game::fish::behaviour::CaveRockBig;
pwl::Object NullNode{"NullNode", 453}, Bomb{"Bomb", 307}, BigHook{"BigHook", 311}, BigHook2{"BigHook2", 312},
    Boat{"Boat", 303};
pwl::Var hovering{"hovering"}, target{"target"}, acceleration{"acceleration"},
    friction_coefficient{"friction_coefficient"}, node_distance_before_flip{"node_distance_before_flip"},
    nodecount{"nodecount"}, min_speed{"min_speed"}, returning_to_root{"returning_to_root"}, striking{"striking"},
    nodes{"nodes"}, nearest_rock{"nearest_rock"}, scared_timer{"scared_timer"}, root_x{"root_x"}, root_y{"root_y"},
    move_rate{"move_rate"}, nearest_predator{"nearest_predator"}, ctrl_pressed{"ctrl_pressed"},
    wasJustMoving{"wasJustMoving"}, target_x{"target_x"}, target_y{"target_y"}, target_angle{"target_angle"};

using game::fish::behaviour::instance_nearest;
constexpr double kRockCentre = 500, kHover = 250, kBeyond = -150, kRockZone = 850;

// The centre of a rock as the Smarty aims at it; `exists` false for none (no big cave rock in play).
struct Rock
{
    bool exists = false;
    pwl::Value x, y;
};
Rock RockCentre(const pwl::Value& rock)
{
    if (rock.undefined() || !(rock >= 0)) return {};
    const Place p = ReadPlace(rock);
    if (p.x.undefined()) return {};
    return {true, p.x + kRockCentre, p.y + kRockCentre};
}

// The spring at the hover or strike point.
void ToRoot(pwl::Instance& self)
{
    self[target_x] = self[root_x];
    self[target_y] = self[root_y];
    self[move_rate] = 0.25;
    self[friction_coefficient] = 0.75;
}
void Spring(pwl::Instance& self)
{
    self[hspeed] += (self[target_x] - self[x]) * self[move_rate];
    self[vspeed] += (self[target_y] - self[y]) * self[move_rate];
    self[speed] *= self[friction_coefficient];
}
} // namespace
} // namespace game::species::smarty

PWL_EVENT(Smarty, Create, 0)
{
    using namespace game::species;
    using namespace game::species::smarty;
    rows::Assign(self, rows::HunterBefore());
    pwl::inherited();
    rows::Assign(self, rows::Steps{{RESPAWN_DELAY, 86400000}} + rows::HunterFight() + rows::Steps{{hovering, false}});
    rows::Assign(self, {rows::Whole(target, 1),
                        {acceleration, 0.002},
                        {friction_coefficient, 0.9},
                        {node_distance_before_flip, 8},
                        {nodecount, 2},
                        {min_speed, 0},
                        {returning_to_root, false},
                        {striking, false}});
    self[nodes][0] = instance_create(self[x] + 1200, self[y] + 500, NullNode.index());
    self[nodes][1] = instance_create(self[x] - 1200, self[y] + 200, NullNode.index());
    self[nearest_rock] = instance_nearest(self[x], self[y], CaveRockBig.index());
    rows::Assign(self, {{thrall_force, 25}, {scared_timer, 100}});
}

// Scared by the flick, a bomb or a big hook.
PWL_EVENT(Smarty, Step, 0)
{
    using namespace game::species;
    using namespace game::species::smarty;
    pwl::inherited();
    if (Flag(Read(Lure.index(), ctrl_pressed)) || instance_exists(Bomb.index())) self[scared_timer] = 30;
    if (instance_exists(BigHook.index()) || instance_exists(BigHook2.index())) self[scared_timer] = 30;
    self[scared_timer] -= 1;
}

// Its markers, or hovering by the lure on the rock's side; the lunge decisions.
PWL_EVENT(Smarty, User, 0)
{
    using namespace game::species;
    using namespace game::species::smarty;
    fish_fleelarge();
    const LurePlace lure = ReadLure();
    if (lure.exists)
    {
        const pwl::Value d = point_distance(self[x], self[y], lure.x, lure.y);
        if (d < self[LUNGE_RANGE_START]) self[hovering] = true;
        if (d > self[LUNGE_RANGE_STOP]) self[hovering] = false;
        if (Lure[size] <= 0) self[hovering] = false;
        if (self[hovering] && Lure[size] == 1 && self[scared_timer] < 0)
        {
            fish_lunge();
            self[striking] = true;
            self[hovering] = false;
        }
    }
    else
        self[hovering] = false;
    if (self[scared_timer] > 0) self[hovering] = false;
    // Hovering needs a big cave rock to hover by: without one it keeps to its markers.
    Rock rock;
    if (self[hovering]) rock = RockCentre(instance_nearest(self[x], self[y], CaveRockBig.index()));
    if (!self[hovering] || !rock.exists)
        fish_nodepath();
    else
    {
        self[nearest_rock] = instance_nearest(self[x], self[y], CaveRockBig.index());
        const pwl::Value a = point_direction(lure.x, lure.y, rock.x, rock.y);
        self[root_x] = lure.x + lengthdir_x(kHover, a);
        self[root_y] = lure.y + lengthdir_y(kHover, a);
        if (Flag(Lure[wasJustReeling]) || Flag(Read(Boat.index(), wasJustMoving))) self[returning_to_root] = true;
        if (self[returning_to_root])
        {
            ToRoot(self);
            if (point_distance(self[x], self[y], self[root_x], self[root_y]) < 30) self[returning_to_root] = false;
            Spring(self);
        }
        else
        {
            self[target_x] = lure.x;
            self[target_y] = lure.y;
            self[move_rate] = 1;
            self[friction_coefficient] = 0.1;
            const pwl::Value d = point_distance(self[x], self[y], lure.x, lure.y);
            if (d < 100 || d > 500) self[returning_to_root] = true;
            const pwl::Value b = point_direction(self[x], self[y], self[target_x], self[target_y]);
            self[hspeed] += lengthdir_x(self[move_rate], b);
            self[vspeed] += lengthdir_y(self[move_rate], b);
            self[speed] *= self[friction_coefficient];
        }
    }
    const Rock home = RockCentre(self[nearest_rock]);
    if (home.exists && point_distance(self[x], self[y], home.x, home.y) < kRockZone && self[scared_timer] <= 0)
    {
        fish_lunge();
        self[striking] = false;
    }
}

// The strike, at once or from the point 150 pixels beyond the lure, away from the rock; scared, it turns back.
PWL_EVENT(Smarty, User, 1)
{
    using namespace game::species;
    using namespace game::species::smarty;
    const Rock rock = RockCentre(self[nearest_rock]);
    const LurePlace lure = ReadLure();
    if (self[striking] || !rock.exists || !lure.exists)
        fish_default_lunge();
    else
    {
        const pwl::Value a = point_direction(lure.x, lure.y, rock.x, rock.y);
        self[root_x] = lure.x + lengthdir_x(kBeyond, a);
        self[root_y] = lure.y + lengthdir_y(kBeyond, a);
        if (point_distance(self[root_x], self[root_y], self[x], self[y]) < 20)
            self[striking] = true;
        else
        {
            ToRoot(self);
            Spring(self);
        }
    }
    if (self[scared_timer] > 0) self[state] = fs_returning;
}

PWL_EVENT(Smarty, User, 2)
{
    using namespace game::species;
    using namespace game::species::smarty;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

// Hooked: for the rock, dragging while strong; a large fish lunging within 300 pixels frees it.
PWL_EVENT(Smarty, User, 3)
{
    using namespace game::species;
    using namespace game::species::smarty;
    self[nearest_rock] = instance_nearest(self[x], self[y], CaveRockBig.index());
    const Rock rock = RockCentre(self[nearest_rock]);
    if (rock.exists) self[target_angle] = point_direction(self[x], self[y], rock.x, rock.y);
    if (self[stamina] > self[MAX_STAMINA] * 0.5) self[isDragging] = true;
    self[nearest_predator] = instance_nearest(self[x], self[y], game::fish::behaviour::FishLarge.index());
    pwl::Instance predator = game::fish::behaviour::Resolve(self[nearest_predator]);
    if (predator && point_distance(self[x], self[y], predator[x], predator[y]) < 300 && predator[state] == fs_lunging)
    {
        self[state] = fs_onpath;
        Write(Lure.index(), hookedFishSize, 0);
        Write(Lure.index(), fish_on_hook, -1);
        Write(Lure.index(), size, 2);
    }
    pwl::inherited();
}

PWL_EVENT(Smarty, User, 13)
{
    fish_standard_step13();
}

PWL_EVENT(Smarty, Draw, 0)
{
    pwl::inherited();
}
