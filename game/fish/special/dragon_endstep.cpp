// One link of the Dragon's body chain, run in the End Step of the neck and of every segment: it places the next part
// along the link's angle, turns it towards that angle with a damped spring, hands on the scale and the depth, passes
// the alternating vertical flip one link further, and creates and carries the arms of links 3 and 9.
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Object DragonArmSmall{"DragonArmSmall", 295}, DragonArmBig{"DragonArmBig", 294};
pwl::Var next_{"next"}, prev_{"prev"}, n_{"n"}, next_offset{"next_offset"}, turn_rate{"turn_rate"},
    image_angle_speed{"image_angle_speed"}, push_yscale_timer{"push_yscale_timer"}, arm_l{"arm_l"}, arm_r{"arm_r"};

// The countdown before a difference in vertical flip is passed on.
constexpr int32_t kFlipDelay = 10;

void MakeArms(pwl::Instance& self, const pwl::Object& kind)
{
    self[arm_r] = instance_create(self[x], self[y], kind.index());
    self[arm_l] = instance_create(self[x], self[y], kind.index());
}

// An arm rides on the link; a small arm takes the angle of the link two before, a big one of the link before.
void CarryArm(pwl::Instance& self, const pwl::Value& arm, const pwl::Value& armDepth, const pwl::Value& yscale)
{
    const pwl::Value before = self[prev_];
    const pwl::Value smallAngle = Read(Read(before, prev_), image_angle), bigAngle = Read(before, image_angle);
    const pwl::Value lx = self[x], ly = self[y], xs = self[image_xscale];
    for (pwl::Instance& a : pwl::with(arm))
    {
        a[x] = lx;
        a[y] = ly;
        a[depth] = armDepth;
        a[image_xscale] = xs;
        a[image_yscale] = yscale;
        a[image_angle] = a[object_index] == DragonArmSmall.index() ? smallAngle : bigAngle;
    }
}
} // namespace
} // namespace game::fish::special

PWL_SCRIPT(dragon_endstep)
{
    using namespace game::fish::special;
    if (self[n_] == 3 && self[arm_r] < 0 && self[arm_l] < 0) MakeArms(self, DragonArmSmall);
    if (self[n_] == 9 && self[arm_r] < 0 && self[arm_l] < 0) MakeArms(self, DragonArmBig);

    const pwl::Value L = -self[next_offset] * self[image_xscale], theta = self[image_angle] + 180;
    const pwl::Value lx = self[x], ly = self[y], xs = self[image_xscale], ys = self[image_yscale],
                     angle = self[image_angle], rate = self[turn_rate], d = self[depth];
    pwl::Value nextDepth, nextYscale;
    for (pwl::Instance& nx : pwl::with(self[next_]))
    {
        nx[x] = lx + lengthdir_x(L, theta);
        nx[y] = ly + lengthdir_y(L, theta);
        nx[image_xscale] = xs;
        nx[image_angle_speed] = nx[image_angle_speed] - angle_difference(nx[image_angle], angle) * rate;
        nx[image_angle] = nx[image_angle] + nx[image_angle_speed];
        nx[image_angle_speed] = nx[image_angle_speed] * 0.8;
        nx[depth] = d + 0.1;
        nextDepth = nx[depth];
        nextYscale = nx[image_yscale];
    }
    if (nextYscale != ys && self[push_yscale_timer] <= 0) self[push_yscale_timer] = kFlipDelay;
    if (self[push_yscale_timer] > 0)
    {
        self[push_yscale_timer] = self[push_yscale_timer] - 1;
        if (self[push_yscale_timer] <= 0) Write(self[next_], image_yscale, -ys);
    }
    if (self[arm_l] > 0) CarryArm(self, self[arm_l], nextDepth, ys);
    if (self[arm_r] > 0) CarryArm(self, self[arm_r], nextDepth, -ys);
    return {};
}

PWL_GLOBAL_SCRIPT(dragon_endstep)
{
    game::fish::behaviour::BindScript("dragon_endstep", pwl_Script_dragon_endstep);
    return {};
}
