// The hooked fight of the six late species (Swaller, Santu, Gorbon, Pellow, Luifin, Mizifin): a bite gives the fish a
// trail of its own, a Pather on path 38 from its start point, and while it has energy it drags the line towards it.
// The fight step steers at the trail, grows the pull while on course, recharges a rested fish a few times, and sets
// the trail's speed by how far the fish has fallen behind.
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Var trail{"trail"}, stamina_recharge{"stamina_recharge"}, stamina_recharge_uses{"stamina_recharge_uses"},
    recharge_length{"recharge_length"}, max_thrall_force{"max_thrall_force"}, thrall_accel{"thrall_accel"},
    thrall_force_after_reel{"thrall_force_after_reel"}, path_range{"path_range"}, path_speed_in{"path_speed_in"},
    path_speed_out{"path_speed_out"}, stopped{"stopped"};
pwl::Path pth_late_trail{"pth_late_trail", 38};

constexpr double kDragAbove = 100, kOffCourse = 45, kRelax = 0.68;
// The steering gains off course, on course and at rest.
struct Gain
{
    double force, friction;
};
constexpr Gain kOff{0.03, 0.8}, kOn{0.004, 0.2}, kRest{0.017, 0.9};
constexpr int32_t kPathContinue = 2;

// Each late species' recharges and the rest steps one takes.
struct Late
{
    double uses, length;
};

// After the inherited bite: a new trail at the start point and the fight's constants.
void Bite(pwl::Instance& self, const Late& late)
{
    if (Names(self[trail]) && instance_exists(self[trail])) instance_destroy(self[trail]);
    self[trail] = instance_create(self[start_x], self[start_y], Pather.index());
    pwl::with(self[trail], [&] { path_start(pth_late_trail.index(), 0, kPathContinue, false); });
    self[max_thrall_force] = 15;
    self[thrall_accel] = 0.5;
    self[thrall_force_after_reel] = 15;
    self[path_range] = 200;
    self[path_speed_out] = 5;
    self[path_speed_in] = 25;
    self[stamina_recharge] = 0;
    self[stamina_recharge_uses] = late.uses;
    self[recharge_length] = late.length;
}

void Gains(pwl::Instance& self, const Gain& g)
{
    self[thrall_ang_force] = g.force;
    self[thrall_friction] = g.friction;
}
} // namespace
} // namespace game::fish::special

// One step of the late fight, before the common hooked step; the fish's trail is a Pather in play (a fish without
// one steers and pulls as at rest, and no trail is moved).
PWL_SCRIPT(late_fish_hooked_event)
{
    using namespace game::fish::special;
    const pwl::Value t = self[trail];
    const bool hasTrail = Names(t) && static_cast<bool>(instance_exists(t));
    const Place tp = hasTrail ? ReadPlace(t) : Place{self[x], self[y]};
    self[target_angle] = point_direction(self[x], self[y], tp.x, tp.y);
    if (self[stamina] > kDragAbove)
        self[isDragging] = true;
    else
    {
        self[isDragging] = false;
        self[stamina_recharge] += 1;
        if (self[stamina_recharge] > self[recharge_length] && self[stamina_recharge_uses] > 0)
        {
            self[stamina_recharge] = 0;
            self[stamina_recharge_uses] -= 1;
            self[stamina] = self[MAX_STAMINA];
        }
    }
    if (Truthy(self[isDragging]))
    {
        if (abs(angle_difference(self[image_angle] + 180, self[target_angle])) > kOffCourse)
        {
            self[thrall_force] += (self[thrall_force_after_reel] - self[thrall_force]) * kRelax;
            Gains(self, kOff);
        }
        else
        {
            if (self[thrall_force] > self[max_thrall_force])
                self[thrall_force] = self[max_thrall_force];
            else
                self[thrall_force] += self[thrall_accel];
            Gains(self, kOn);
        }
    }
    else
        Gains(self, kRest);
    if (Truthy(Read(Lure.index(), wasJustReeling))) self[thrall_force] = self[thrall_force_after_reel];
    if (hasTrail)
    {
        const pwl::Value speed = point_distance(self[x], self[y], tp.x, tp.y) > self[path_range]
                                     ? pwl::Value(self[path_speed_out])
                                     : pwl::Value(self[path_speed_in]);
        const bool fouled = Truthy(Read(Lure.index(), fowled));
        const bool dragging = Truthy(self[isDragging]);
        for (pwl::Instance& trailer : pwl::with(t))
        {
            trailer[path_speed] = fouled ? pwl::Value(0) : speed;
            if (dragging)
                event_user(0);
            else if (!Truthy(trailer[stopped]))
            {
                trailer[stopped] = true;
                path_end();
            }
        }
    }
    self[full_reset] = false;
    self[fatigue] = 0;
    return {};
}

PWL_GLOBAL_SCRIPT(late_fish_hooked_event)
{
    game::fish::behaviour::BindScript("late_fish_hooked_event", pwl_Script_late_fish_hooked_event);
    return {};
}

#define LATE_FISH(Species, uses, length)                                                                               \
    PWL_EVENT(Species, User, 3)                                                                                        \
    {                                                                                                                  \
        late_fish_hooked_event();                                                                                      \
        pwl::inherited();                                                                                              \
    }                                                                                                                  \
    PWL_EVENT(Species, User, 7)                                                                                        \
    {                                                                                                                  \
        pwl::inherited();                                                                                              \
        game::fish::special::Bite(self, {uses, length});                                                               \
    }                                                                                                                  \
    PWL_EVENT(Species, User, 2)                                                                                        \
    {                                                                                                                  \
        if (game::fish::special::Truthy(self[game::fish::record::full_reset]))                                         \
            pwl::inherited();                                                                                          \
        else                                                                                                           \
            self[game::fish::state] = game::fish::fs_onpath;                                                           \
    }

LATE_FISH(Swaller, 10, 120)
LATE_FISH(Santu, 1, 150)
LATE_FISH(Gorbon, 2, 120)
LATE_FISH(Pellow, 1, 120)
LATE_FISH(Luifin, 10, 120)
LATE_FISH(Mizifin, 10, 120)
