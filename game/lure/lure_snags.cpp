// The Lure around its main step: the Begin Step (the Bombat repair, the flick flag, the bait a resting catch allows),
// the End Step (following the boat up, worms dug at the cliff, rock under the lure fouling the line, the Ctrl latch),
// the Ctrl flick, tug, unhook and drag, and the fouling of the line on rock.
#include "lure/Lure.h"

namespace game::lure
{
namespace
{
pwl::Object LureWall{"LureWall", 301}, SeabedRock{"SeabedRock", 598}, Rock{"Rock", 571}, CaveRock{"CaveRock", 572},
    Conpas{"Conpas", 177}, Smarty{"Smarty", 187}, Puff{"Puff", 85}, Boom_Puff{"Boom_Puff", 219};
pwl::Var worm_attracts{"worm_attracts"}, fowled_x{"fowled_x"}, fowled_y{"fowled_y"}, fowl_angle{"fowl_angle"},
    hit{"hit"}, want_hit{"want_hit"}, safe_x{"safe_x"}, safe_y{"safe_y"}, flick_stuck{"flick_stuck"}, newx{"newx"},
    newy{"newy"}, dir_to_mouse{"dir_to_mouse"}, dis_to_mouse{"dis_to_mouse"}, tx{"tx"}, ty{"ty"}, padded_x{"padded_x"},
    padded_y{"padded_y"}, break_chance{"break_chance"}, isDragging{"isDragging"}, lungeCooldown{"lungeCooldown"},
    thrall_override{"thrall_override"}, thrall_override_angle{"thrall_override_angle"}, mouse_x{"mouse_x"},
    mouse_y{"mouse_y"};
pwl::Function position_meeting{"position_meeting"}, collision_line{"collision_line"}, keyboard_check{"keyboard_check"};
constexpr int32_t kCtrlKey = 17;

// The rock the line snags on: the walls only the lure meets, and the sea-floor rocks (the scenery's and the props').
bool OnRock(const pwl::Value& px, const pwl::Value& py)
{
    return position_meeting(px, py, LureWall.index()) || position_meeting(px, py, SeabedRock.index()) ||
           position_meeting(px, py, Rock.index());
}

// Whether a species shakes loose from no flick: the ones that hold on by their own means.
bool FlickStuck(const pwl::Value& kind)
{
    return kind == Conpas.index() || kind == Smarty.index() || kind == Puff.index() || kind == Boom_Puff.index() ||
           kind == Bombat.index() || static_cast<bool>(is_worm_hooked());
}

// A fish on the hook: tugged towards the target, or, fresh and loose enough, shaken off the hook.
void TugOrUnhook(pwl::Instance& self, const pwl::Value& targetX, const pwl::Value& targetY)
{
    const pwl::Value f = self[fish_on_hook];
    const pwl::Value kind = Read(f, object_index);
    self[flick_stuck] = FlickStuck(kind);
    const bool loose = (Read(f, isDragging) && random(1) < 0.25) || static_cast<bool>(Keeper[gear_finicky]);
    if (loose && Read(f, life) >= Read(f, MAX_LIFE) && !self[flick_stuck])
    {
        Write(f, lungeCooldown, 60);
        lure_unhook();
        return;
    }
    Write(f, thrall_override, kind == Conpas.index() ? 100 : 10);
    Write(f, thrall_override_angle, point_direction(self[x], self[y], targetX, targetY));
}

// The lure on rock is dragged through it towards the target; a drag that moves it may break the line, and otherwise
// frees a fouled one.
void Drag(pwl::Instance& self, const pwl::Value& targetX, const pwl::Value& targetY)
{
    self[dir_to_mouse] = point_direction(self[x], self[y], targetX, targetY);
    self[dis_to_mouse] = min(point_distance(self[x], self[y], targetX, targetY), self[max_flick]);
    self[tx] = self[x] + lengthdir_x(self[dis_to_mouse], self[dir_to_mouse]);
    self[ty] = self[y] + lengthdir_y(self[dis_to_mouse], self[dir_to_mouse]);
    const pwl::Value back = point_direction(self[tx], self[ty], self[x], self[y]);
    const pwl::Value length = point_distance(self[tx], self[ty], self[x], self[y]);
    for (pwl::Value i = 0;
         i < length && collision_point(self[tx], self[ty], LureWall.index(), true, false) != pwl::noone; ++i)
    {
        self[tx] += lengthdir_x(1, back);
        self[ty] += lengthdir_y(1, back);
    }
    const pwl::Value out = point_direction(self[x], self[y], self[tx], self[ty]);
    self[padded_x] = self[x] + lengthdir_x(30, out);
    self[padded_y] = self[y] + lengthdir_y(30, out);
    if (collision_line(self[padded_x], self[padded_y], self[tx], self[ty], LureWall.index(), true, false) != pwl::noone)
        return;
    self[x] = self[tx];
    self[y] = self[ty];
    self[break_chance] = self[hookedFishSize] == 0 ? 0.05 : 0.12;
    if (self[size] == -2) return;
    if (random(1) < self[break_chance])
    {
        line_snap();
        return;
    }
    self[fowled] = false;
    self[tether_tension] = 0;
    self[sinker_vel] = 0;
    self[rise_speed] = 1;
}
} // namespace
} // namespace game::lure

PWL_EVENT(Lure, Step, Begin)
{
    using namespace game::lure;
    lure_fix_bombat();
    self[justFlicked] = false;
    const pwl::Value f = self[fish_on_hook];
    if (self[state] == lure_on_rod && Rod[state] == rod_rest && f > 0 && self[size] > Read(f, size))
        self[size] = Read(f, size);
}

PWL_EVENT(Lure, Step, End)
{
    using namespace game::lure;
    pwl::Value rise = 0;
    for (pwl::Instance& keeper : pwl::with(Keeper))
        rise = keeper[y] - keeper[yprevious];
    if (self[state] == lure_on_rod && rise < 0) self[y] += 1.5 * rise;
    self[touching_rock] = false;
    if (Rod[worm_attracts] > 0 && self[touched_cliff]) dig_up_worm();
    if (OnRock(self[x], self[y]))
    {
        if (self[state] == lure_in_water) lure_fowl();
        self[touching_rock] = true;
    }
    else if (self[hookedFishSize] > 0 && self[fish_on_hook] > 0)
    {
        Write(self[fish_on_hook], safe_x, self[x]);
        Write(self[fish_on_hook], safe_y, self[y]);
    }
    if (self[fowled])
    {
        self[x] = self[fowled_x];
        self[y] = self[fowled_y];
        self[tether_tension] += 10;
    }
    else
        self[max_tether_tension] = 0;
    if (!keyboard_check(kCtrlKey)) self[ctrl_pressed] = false;
}

// Ctrl, once per press, with the Flick upgrade and the lure in the water: tugs or unhooks the fish on the line, then
// flicks the lure towards the pointer, or drags it through the rock it lies on.
PWL_EVENT(Lure, Keyboard, Control)
{
    using namespace game::lure;
    if (self[ctrl_pressed]) return;
    self[ctrl_pressed] = true;
    if (instance_exists(CatSwim.index())) return;
    if (!Upgrade(upg::flick)) return;
    if (self[state] != lure_in_water) return;
    self[rise_speed] = 0;
    self[sinker_vel] = 0;
    const pwl::Value targetX = pwl::builtin(mouse_x), targetY = pwl::builtin(mouse_y);
    if (self[hookedFishSize] > 0) TugOrUnhook(self, targetX, targetY);
    if (!self[touching_rock])
    {
        self[justFlicked] = true;
        const pwl::Value d = point_direction(self[x], self[y], targetX, targetY);
        const pwl::Value r = point_distance(self[x], self[y], targetX, targetY);
        self[newx] = self[x] + lengthdir_x(min(r, self[max_flick]), d);
        self[newy] = self[y] + lengthdir_y(min(r, self[max_flick]), d);
        if (collision_line(self[x], self[y], self[newx], self[newy], LureWall.index(), true, false) == pwl::noone)
        {
            self[x] = self[newx];
            self[y] = self[newy];
        }
        self[max_flick] = max(0, self[max_flick] - 50);
        return;
    }
    Drag(self, targetX, targetY);
}

// Run on the Lure as it touches rock in the water. A healthy fish on a baited hook fouls the line here once: the lure
// is pinned, the tension carried over, and a probe around the lure picks the way the fish pulls (away from the rock
// edge it finds). Any other touch stops the lure where it was and adds 40 to the tension; a broken line, nothing.
PWL_SCRIPT(lure_fowl)
{
    using namespace game::lure;
    const pwl::Value f = self[fish_on_hook];
    if (self[size] > 0 && self[hookedFishSize] > 0 && Read(f, life) >= 3 && !self[fowled])
    {
        self[fowled] = true;
        self[fowled_x] = self[x];
        self[fowled_y] = self[y];
        self[max_tether_tension] = max(self[max_tether_tension], self[tether_tension]);
        self[tether_tension] = self[max_tether_tension];
        pwl::Value a = 90;
        auto probe = [&]
        {
            return collision_point(self[x] + lengthdir_x(100, a), self[y] + lengthdir_y(100, a), CaveRock.index(), true,
                                   false);
        };
        self[hit] = probe();
        self[want_hit] = !(self[hit] > 0);
        while ((self[hit] > 0) != static_cast<bool>(self[want_hit]))
        {
            a += 10;
            self[hit] = probe();
            if (a > 450) break;
        }
        self[fowl_angle] = (a + 180) % pwl::Value(360);
        return {};
    }
    if (self[size] >= 0)
    {
        self[x] = self[xprevious];
        self[y] = self[yprevious];
        self[speed] = 0;
        self[tether_tension] += 40;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(lure_fowl)
{
    return {};
}
