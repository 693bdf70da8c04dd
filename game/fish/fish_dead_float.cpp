// fish_dead_float: the step of a floating corpse (fs_deadfloat).
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Object Dragon{"Dragon", 156};
pwl::Var neck{"neck"}, next{"next"}, current_time{"current_time"};
pwl::Function angle_difference{"angle_difference"}, dsin{"dsin"};

constexpr double kRiseAcceleration = 0.05, kRiseSpeed = 2, kBobHeight = 4, kBobDegreesPerMs = 0.18, kTurnRate = 0.05;
constexpr int32_t kMaxLinks = 1000;
} // namespace
} // namespace game::fish

// Run every step while a fish floats dead. During the first two frames of the game (the Keeper's frame_counter below
// 2) it faces belly-up at once (image_angle 180 while image_yscale is above 0, else 0); a corpse at full life is
// superstunned. The corpse rises to the water line (speeding up by 0.05 a step to 2 pixels a step, no sideways drift)
// and then bobs there (4 pixels up and down, once every two seconds of current_time), and its image_angle eases by
// 0.05 of the difference a step towards sign(image_yscale) x 90 + 90. A Dragon turns its neck, every link after it
// (through `next`) and its tail to the head's angle. A fish that is not hollow then runs its user event 6 (the dead
// state's respawn scheduling), so the corpse comes back once the Keeper's date-time passes its respawn_datetime.
PWL_SCRIPT(fish_dead_float)
{
    using namespace game::fish;
    if (Keeper[frame_counter] < 2) self[image_angle] = self[image_yscale] > 0 ? 180 : 0;
    if (!self[superstunned] && self[life] >= self[MAX_LIFE]) self[superstunned] = true;

    self[hspeed] = 0;
    if (self[y] > kWaterLine + kBobHeight)
        self[vspeed] = max(self[vspeed] - kRiseAcceleration, -kRiseSpeed);
    else
    {
        self[vspeed] = 0;
        self[y] = kWaterLine + kBobHeight * dsin(pwl::builtin(current_time) * kBobDegreesPerMs);
    }
    const pwl::Value target = (self[image_yscale] > 0 ? 1 : -1) * 90 + 90;
    self[image_angle] += angle_difference(target, self[image_angle]) * kTurnRate;

    if (self[object_index] == Dragon.index())
    {
        pwl::Value link = self[neck];
        for (int32_t n = 0; n < kMaxLinks && !link.undefined() && link >= 0 && instance_exists(link); ++n)
        {
            Write(link, image_angle, self[image_angle]);
            link = pwl::at(link, next);
        }
    }
    if (!self[hollow]) event_user(6);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_dead_float)
{
    return {};
}
