// The Flash: a deep-water fish with a spear. It swims from node to node of the navigation graph, never straight back
// while it has another way, and hunts the small fish the player hooks: with a size-1 fish on a lure 500 to 2000
// pixels from its spear tip and no cave rock between, it launches itself at the lure, spears the fish off the hook
// within 30 pixels and carries it on the spear tip. Cave rock, or the nearest Bombig inhaling, breaks off the attack.
#include "compat/Compat.h"
#include "species/Rows.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(nav_get_random_connected_node)

namespace game::species::flash
{
namespace
{
using game::fish::behaviour::CaveRock;
pwl::Object NavNode{"NavNode", 665}, Bombig{"Bombig", 257}, BigHook{"BigHook", 311}, BigHook2{"BigHook2", 312};
pwl::Var tip_x{"tip_x"}, tip_y{"tip_y"}, hit_fish{"hit_fish"}, target_node{"target_node"},
    previous_node{"previous_node"}, spear_cooldown{"spear_cooldown"}, nearest_bombig{"nearest_bombig"},
    inhaling{"inhaling"}, target_x{"target_x"}, target_y{"target_y"};
using game::fish::behaviour::instance_nearest;
constexpr double kTip = 30, kLaunchNear = 500, kLaunchFar = 2000, kSpear = 30;

bool Names(const pwl::Value& v)
{
    return !v.undefined() && v > 0;
}
const rows::Row kFlash{"Flash", rows::Start::Still, rows::PathlessLunge(200, 250, 13.5) + rows::Worth(450000, 5000),
                       rows::Steps{{RESPAWN_DELAY, 210000},
                                   {clumsiness_coefficient, 0.1},
                                   {stayOutAtNight, true},
                                   {deepfish, true},
                                   {hit_fish, -1}}};
} // namespace
} // namespace game::species::flash

PWL_EVENT(Flash, Create, 0)
{
    using namespace game::species;
    using namespace game::species::flash;
    rows::CreateFromRow(self, kFlash);
    self[target_node] = instance_nearest(self[x], self[y], NavNode.index());
    rows::Assign(self, {{previous_node, -1}, {spear_cooldown, 0}});
}

// The spear tip, and the fish on it (dropped once it is gone).
PWL_EVENT(Flash, Step, 0)
{
    using namespace game::species;
    using namespace game::species::flash;
    self[tip_x] = self[x] + lengthdir_x(kTip, self[image_angle] + 180);
    self[tip_y] = self[y] + lengthdir_y(kTip, self[image_angle] + 180);
    if (Names(self[hit_fish]))
    {
        if (!instance_exists(self[hit_fish]))
            self[hit_fish] = -1;
        else
        {
            Write(self[hit_fish], x, self[tip_x]);
            Write(self[hit_fish], y, self[tip_y]);
        }
    }
}

// From node to node; the launch at a lure holding a small fish.
PWL_EVENT(Flash, User, 0)
{
    using namespace game::species;
    using namespace game::species::flash;
    const Place node = ReadPlace(self[target_node]);
    self[target_x] = node.x.undefined() ? pwl::Value(self[x]) : node.x;
    self[target_y] = node.y.undefined() ? pwl::Value(self[y]) : node.y;
    fish_elast_towards_target(0.012, 0.95);
    if (self[speed] > 10) self[speed] = 10;
    if (self[speed] < 1) self[speed] = 1;
    if (!node.x.undefined() && point_distance(self[x], self[y], self[target_x], self[target_y]) < 50)
    {
        const pwl::Value reached = self[target_node];
        pwl::Value next = nav_get_random_connected_node(reached, self[previous_node]);
        // A dead end: back the way it came.
        if (!(next >= 0)) next = self[previous_node];
        self[target_node] = next;
        self[previous_node] = reached;
    }
    const LurePlace lure = ReadLure();
    if (lure.exists)
    {
        const pwl::Value d = point_distance(self[tip_x], self[tip_y], lure.x, lure.y);
        if (d < kLaunchFar && d > kLaunchNear && self[spear_cooldown] <= 0 && Lure[hookedFishSize] == 1 &&
            collision_line(self[x], self[y], lure.x, lure.y, CaveRock.index(), true, false) < 0)
        {
            self[direction] = point_direction(self[x], self[y], lure.x, lure.y);
            self[speed] = 25;
            self[state] = fs_special;
        }
    }
    self[spear_cooldown] -= 1;
}

// Home again at the nearest node.
PWL_EVENT(Flash, User, 2)
{
    using namespace game::species;
    using namespace game::species::flash;
    self[target_node] = instance_nearest(self[x], self[y], NavNode.index());
    self[previous_node] = -1;
    self[state] = fs_onpath;
}

// The attack: broken off in rock or while the nearest Bombig inhales; homing once nearly on course; the spear.
PWL_EVENT(Flash, User, 8)
{
    using namespace game::species;
    using namespace game::species::flash;
    if (collision_point(self[x], self[y], CaveRock.index(), true, false) >= 0) self[state] = fs_returning;
    self[nearest_bombig] = instance_nearest(self[x], self[y], Bombig.index());
    if (self[nearest_bombig] >= 0 && static_cast<bool>(Read(self[nearest_bombig], inhaling)))
        self[state] = fs_returning;
    const LurePlace lure = ReadLure();
    if (!lure.exists) return;
    const pwl::Value dir = point_direction(self[x], self[y], lure.x, lure.y);
    if (abs(dir - self[direction]) < 3) self[direction] = dir;
    if (point_distance(self[tip_x], self[tip_y], lure.x, lure.y) < kSpear && Lure[hookedFishSize] == 1 &&
        self[state] == fs_special)
    {
        if (Names(self[hit_fish]) && instance_exists(self[hit_fish])) Write(self[hit_fish], state, fs_lunging);
        self[spear_cooldown] = 60;
        self[hit_fish] = Lure[fish_on_hook];
        if (Names(self[hit_fish])) Write(self[hit_fish], state, fs_nullstate);
        Write(Lure.index(), fish_on_hook, -1);
        Write(Lure.index(), hookedFishSize, 0);
        if (instance_exists(BigHook.index()) || instance_exists(BigHook2.index()))
        {
            Write(Lure.index(), size, 2);
            fish_lunge();
        }
        else
            Write(Lure.index(), size, 1);
    }
}
