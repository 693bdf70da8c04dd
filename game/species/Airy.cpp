// Airy: the flying fish. It swims for eleven steps after it is made, then leaves the water and flies (the special
// state) for a point high above the sea 1000 px left of the Keeper, never more than 2000 px left of it, and always over
// the room (the target at least 1000 right of its left edge, the left limit never past the edge); unharmed it is
// drawn with a pair of flapping wings. On the line it drags whenever the player stops reeling; a bomb in flight drops
// it into the water to swim for 900 steps (the bombed state's rule).
#include "species/Rows.h"
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Var previous_state{"previous_state"}, flight_timer{"flight_timer"}, jitter{"jitter"}, wing_yscale{"wing_yscale"},
    returningToRoot{"returningToRoot"}, WANDER_SPEED{"WANDER_SPEED"}, WANDER_RANGE{"WANDER_RANGE"},
    RETURN_RATE{"RETURN_RATE"}, RETURN_DEADZONE{"RETURN_DEADZONE"}, thin_protected_timer{"thin_protected_timer"};
pwl::Sprite spr_Airy{"spr_Airy", 260, 1}, spr_Airy_Wings{"spr_Airy_Wings", 261, 1};
constexpr double kSurface = 1294, kLeftReach = 2000, kFlightLeft = 1000, kFlightHeight = 300;
// The flight stays over the room: its target no nearer the room's left edge than this (the flight swings some 500 about
// its target), and the left limit no farther left than the edge itself. From the start on the jetty (the Keeper at x
// 1000) the target 1000 left of the Keeper would be the edge, and half the flight would lie outside the room.
constexpr double kFlightLeftmostTarget = 1000, kRoomLeft = 0;
} // namespace
} // namespace game::species::runone

PWL_EVENT(Airy, Create, 0)
{
    using namespace game::species::runone;
    self[hspeed] = random_range(-1.5, 1.5);
    self[vspeed] = random_range(-1.5, 1.5);
    rows::Assign(self, rows::FlyerBefore());
    pwl::inherited();
    rows::Assign(self, rows::FlyerAfter());
    rows::Assign(
        self,
        {{flight_timer, 10}, rows::Draw(jitter, 1000), {thin_protected_timer, 120}, {previous_state, fs_nullstate}});
}

// The whole fish step, then the state kept for the bombed state's rule and the left limit.
PWL_EVENT(Airy, Step, End)
{
    using namespace game::species::runone;
    pwl::inherited();
    self[previous_state] = self[state];
    const pwl::Value left = pwl::Library::max(Read(Keeper.index(), x) - kLeftReach, kRoomLeft);
    if (self[x] < left) self[x] = left;
}

// Swimming: the lunge check, water drag or air fall, the count down to the take-off.
PWL_EVENT(Airy, User, 0)
{
    using namespace game::species::runone;
    fish_lunge(0, 0, 0, 0, 0);
    if (self[y] > kSurface)
    {
        self[hspeed] *= 0.95;
        self[vspeed] *= 0.95;
        if (self[speed] > 10) self[speed] = 10;
        if (self[speed] < 1) self[speed] += 0.1;
    }
    if (self[y] < kSurface) self[vspeed] += 1;
    self[flight_timer] -= 1;
    if (self[flight_timer] < 0) self[state] = fs_special;
}

// Flight: for the point high over the sea left of the Keeper, fast across, fluttering up and down.
PWL_EVENT(Airy, User, 8)
{
    using namespace game::species::runone;
    self[target_x] = pwl::Library::max(Read(Keeper.index(), x) - kFlightLeft, kFlightLeftmostTarget);
    self[target_y] = kFlightHeight;
    fish_elast_towards_target(0.005, 0.995);
    if (abs(self[hspeed]) < 10) self[hspeed] *= 1.25;
    if (abs(self[vspeed]) > 5) self[vspeed] *= 0.95;
    if (random(1) > 0.95) self[vspeed] += random_range(-5, 5);
}

PWL_EVENT(Airy, User, 2)
{
    game::species::OneTestReturn(self);
}

// On the line: straight up; dragging unless reeled, the pull building to 20.
PWL_EVENT(Airy, User, 3)
{
    using namespace game::species::runone;
    self[target_angle] = 90;
    DragUnlessReeling(self, Flag(Lure[wasJustReeling]));
    pwl::inherited();
}

PWL_EVENT(Airy, User, 7)
{
    game::species::BiteDragging(self, 90);
}

// Unharmed: the body and its wings, whose height swings with the clock (slowly, half closed, when floating dead), in
// every view; harmed: the usual fish drawing.
PWL_EVENT(Airy, Draw, 0)
{
    using namespace game::species::runone;
    if (self[life] < 3)
    {
        pwl::inherited();
        return;
    }
    fish_predraw_switchcase();
    draw_sprite_ext(spr_Airy.index(), 0, self[x], self[y], self[image_xscale], self[image_yscale], self[image_angle],
                    self[image_blend], self[image_alpha]);
    const pwl::Value now = pwl::builtin(current_time);
    if (self[state] != fs_deadfloat)
        self[wing_yscale] = sin(now / 100 + self[jitter]);
    else
        self[wing_yscale] = sin(now / 1000 + self[jitter]) / 10 + 0.8;
    draw_sprite_ext(spr_Airy_Wings.index(), 0, self[x], self[y], self[image_xscale],
                    self[image_yscale] * self[wing_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}
