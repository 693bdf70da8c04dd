// The props the lure can hook and carry on the line: the stone (`Hookable` itself), the bomb rock that holds a bomb
// lost when the line snapped, and the Mamo's egg that baits the Dragon. A free prop sways, falls through the air,
// sinks in the water and rests on the first rock it meets; a hooked prop rides the line and lets go at the rod or when
// the lure loses its bait or line. The lure holds one prop at a time (`hasRock`, `hasEgg`, `rock`).
#include "scenery/Scenery.h"

PWL_DECLARE_EVENT(Hookable, User, 0);
PWL_DECLARE_EVENT(Hookable, User, 1);

namespace game::scenery
{
namespace
{
pwl::Var start_x_of{"start_x"}, start_y_of{"start_y"};
pwl::Sprite spr_bomb_rock{"spr_bomb_rock", 361, 2}, spr_stack_digits{"spr_stack_digits", 362, 10};

// Whether the lure's point lies in the prop and the lure may take it: no bomb anywhere, no hat, no fish, a whole
// line (a taken bait still hooks) and nothing else on the hook.
bool CanHook(pwl::Instance& self)
{
    if (!instance_exists(Lure.index())) return false;
    const Place lure = ReadPlace(Lure.index());
    if (collision_point(lure.x, lure.y, self[id], true, false) == pwl::noone) return false;
    return !instance_exists(Bomb.index()) && !Lure[hasEquipment] && Lure[hookedFishSize] == 0 && Lure[size] > -2 &&
           !Lure[hasRock] && !Lure[hasEgg];
}

// Puts the prop back at its last point and stops it there for good.
void Settle(pwl::Instance& self)
{
    self[x] = self[xprevious];
    self[y] = self[yprevious];
    self[speed] = 0;
    self[settled] = true;
}

// Holds a clinging fish on the prop in the hooked pose at `fishDepth`.
void HoldPal(pwl::Instance& self, double fishDepth)
{
    if (!(self[pal] > 0)) return;
    const pwl::Value px = self[x], py = self[y];
    for (pwl::Instance& fish : pwl::with(self[pal]))
    {
        fish[x] = px;
        fish[y] = py;
        fish[state] = kHookedState;
        fish[depth] = fishDepth;
    }
}
} // namespace
} // namespace game::scenery

PWL_EVENT(Hookable, Create, 0)
{
    using namespace game::scenery;
    self[ATTACH_DISTANCE] = 0;
    self[ATTACH_DISTANCE_VERT] = 0;
    self[ATTACH_ANGLE] = 0;
    self[state] = 0;
    self[settled] = false;
    self[name] = "Stone";
    // No fish clings to a new stone: the release at the rod reads this.
    self[pal] = -1;
    self[vspeed] = 5;
    self[image_speed] = 0;
    self[image_index] = irandom(self[image_number] - 1);
    self[image_angle] = random(360);
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
}

PWL_EVENT(Hookable, Step, End)
{
    using namespace game::scenery;
    game::fish::UserOfState(self[state], {0, 1, 2});
}

// Free: sway, hook onto the lure, fall or sink, and rest on the first rock met.
PWL_EVENT(Hookable, User, 0)
{
    using namespace game::scenery;
    self[image_angle] = 4 * sin(pwl::builtin(current_time) / 1000);
    if (self[y] > kSurface)
    {
        if (CanHook(self))
        {
            Lure[hasRock] = true;
            Lure[rock] = self[id];
            self[state] = 1;
        }
        self[vspeed] = 2;
    }
    else
        self[vspeed] += 1;
    if (self[vspeed] > 2) self[vspeed] -= 0.1;
    if (!self[settled])
    {
        // A cave rock stops a prop that comes down into it from outside; a prop already inside sinks on through.
        if (collision_point(self[x], self[y], CaveRock.index(), true, true) != pwl::noone)
        {
            if (self[yprevious] < self[y] &&
                collision_point(self[xprevious], self[yprevious], CaveRock.index(), true, true) == pwl::noone)
                Settle(self);
        }
        else if (collision_point(self[x], self[y], Rock.index(), true, true) != pwl::noone)
            Settle(self);
    }
    if (self[settled]) self[speed] = 0;
}

// Hooked: ride the line at the prop's offset, and let go at the rod (unless the hat menu is open or a fish clings)
// or when the lure loses its bait or line. While a prop hangs there the lure offers no bait.
PWL_EVENT(Hookable, User, 1)
{
    using namespace game::scenery;
    const Place lure = ReadPlace(Lure.index());
    const pwl::Value lx = lure.x, ly = lure.y, theta = Lure[tether_direction];
    self[td] = point_direction(Lure[tether_x], Lure[tether_y], lx, ly);
    self[image_angle] = self[td] + self[ATTACH_ANGLE];
    self[x] = lx + lengthdir_x(self[ATTACH_DISTANCE], theta + 180);
    self[y] = ly + lengthdir_y(self[ATTACH_DISTANCE], theta + 180);
    self[x] += lengthdir_x(self[ATTACH_DISTANCE_VERT], theta + 90);
    self[y] += lengthdir_y(self[ATTACH_DISTANCE_VERT], theta + 90);
    self[speed] = 0;
    const pwl::Value lureSize = Lure[size];
    if ((Lure[state] == 0 && !instance_exists(GearMenu.index()) && self[pal] <= 0) || lureSize < 0)
    {
        Lure[hasRock] = false;
        Lure[hasEgg] = false;
        Lure[rock] = -1;
        self[state] = 0;
        self[settled] = false;
    }
    else if (lureSize > 0)
        Lure[size] = 0;
}

// A prop that leaves the room stays as it is.
PWL_EVENT(Hookable, Other, OutsideRoom) {}

PWL_EVENT(BombRock, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[ATTACH_DISTANCE] = -16;
    self[ATTACH_DISTANCE_VERT] = 2;
    self[pal] = -1;
    self[is_bomb] = false;
    self[stacks] = 0;
}

PWL_EVENT(BombRock, Step, End)
{
    using namespace game::scenery;
    action_inherited();
    HoldPal(self, -19);
}

// Hooked: a held bomb goes back on the line as a bomb with its stacks and its clinging fish, and the lure's record of
// the rock goes with the rock.
PWL_EVENT(BombRock, User, 1)
{
    using namespace game::scenery;
    if (!self[is_bomb])
    {
        action_inherited();
        return;
    }
    const pwl::Value bomb = instance_create(self[x], self[y], Bomb.index());
    if (self[pal] > 0)
    {
        Write(bomb, pal, self[pal]);
        Write(self[pal], pal, bomb);
    }
    if (self[stacks] > 0)
    {
        Write(bomb, stacks, self[stacks]);
        Write(bomb, stack_override, true);
    }
    if (Lure[rock] == self[id])
    {
        Lure[hasRock] = false;
        Lure[rock] = -1;
    }
    instance_destroy();
}

PWL_EVENT(BombRock, Draw, 0)
{
    using namespace game::scenery;
    if (pwl::builtin(view_current) == 3) return;
    if (!self[is_bomb])
    {
        draw_self();
        return;
    }
    draw_sprite_ext(spr_bomb_rock.index(), 1, self[x], self[y], self[image_xscale], self[image_yscale],
                    self[image_angle], self[image_blend], self[image_alpha]);
    if (self[stacks] > 0)
        draw_sprite_ext(spr_stack_digits.index(), self[stacks], self[x], self[y], self[image_xscale] * 0.75,
                        self[image_yscale] * 0.75, 0, self[image_blend], self[image_alpha]);
}

PWL_EVENT(Egg, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[ATTACH_DISTANCE] = -16;
    self[ATTACH_DISTANCE_VERT] = 2;
    self[ATTACH_ANGLE] = 90;
    self[pal] = -1;
    self[depth] = -18.8;
    self[image_xscale] = 1;
    self[image_yscale] = 1;
    self[settled] = true;
    self[start_x_of] = self[x];
    self[start_y_of] = self[y];
    self[obj_mama] = Exists(Mamo.index()) ? Read(Mamo.index(), id) : pwl::Value(pwl::noone);
    self[obj_dragon] = Exists(Dragon.index()) ? Read(Dragon.index(), id) : pwl::Value(pwl::noone);
}

// Destroying an egg runs nothing.
PWL_EVENT(Egg, Destroy, 0) {}

// After the state's step: gone with a dead dragon, a clinging fish held, drawn just behind the dragon (a missing
// dragon leaves the depth as it is).
PWL_EVENT(Egg, Step, End)
{
    using namespace game::scenery;
    action_inherited();
    const bool dragon = Exists(self[obj_dragon]);
    if (dragon && Read(self[obj_dragon], state) == kDeadState)
    {
        instance_destroy();
        return;
    }
    HoldPal(self, -18.001);
    if (dragon) self[depth] = Read(self[obj_dragon], depth) + 0.5;
}

// Free: held at home or carried by a calm mother, else the stone's free step. A lure within 1000 pixels of a
// displaced egg scares the mother; a lure farther off sends the egg home. Without a mother the egg is as if she were
// calm and away.
PWL_EVENT(Egg, User, 0)
{
    using namespace game::scenery;
    const bool mama = Exists(self[obj_mama]);
    if (mama && Read(self[obj_mama], scared))
        pwl::inherited(pwl_Object_Hookable_User_0);
    else if (point_distance(self[x], self[y], self[start_x_of], self[start_y_of]) <= 50)
    {
        self[speed] = 0;
        self[x] = self[start_x_of];
        self[y] = self[start_y_of];
    }
    else if (mama && point_distance(self[x], self[y], Read(self[obj_mama], x), Read(self[obj_mama], y)) < 50)
    {
        self[x] = Read(self[obj_mama], x);
        self[y] = Read(self[obj_mama], y);
    }
    else
        pwl::inherited(pwl_Object_Hookable_User_0);
    const Place lure = ReadPlace(Lure.index());
    if (!lure.x.undefined() && point_distance(self[x], self[y], lure.x, lure.y) <= 1000)
    {
        if (mama && point_distance(self[x], self[y], self[start_x_of], self[start_y_of]) > 50)
            Write(self[obj_mama], scared, true);
    }
    else
    {
        self[speed] = 0;
        self[x] = self[start_x_of];
        self[y] = self[start_y_of];
    }
}

// Hooked: the stone's hooked step, then the lure carries an egg (not a rock) as bait of size 1 and the mother stays
// scared.
PWL_EVENT(Egg, User, 1)
{
    using namespace game::scenery;
    pwl::inherited(pwl_Object_Hookable_User_1);
    if (Lure[hasRock])
    {
        Lure[hasEgg] = true;
        Lure[hasRock] = false;
    }
    Lure[size] = 1;
    if (Exists(self[obj_mama])) Write(self[obj_mama], scared, true);
}
