// The Dragon's body_: the neck builds the chain in its Create (ten segments, then the tail), each link places the part
// behind it every End Step (dragon_endstep) and the fourth and tenth segments grow the small and the big arms. While
// the head lies caught the segments curl up and the arms on one side hide; while it floats dead they wiggle.
#include "species/Parts.h"

PWL_DECLARE_SCRIPT(dragon_endstep)

namespace game::species::parts
{
namespace
{
pwl::Object Dragon{"Dragon", 156}, DragonSegment{"DragonSegment", 300}, DragonTail{"DragonTail", 305};
pwl::Var next_{"next"}, prev_{"prev"}, n_{"n"}, next_offset{"next_offset"}, turn_rate{"turn_rate"},
    image_angle_speed{"image_angle_speed"}, push_yscale_timer{"push_yscale_timer"}, arm_l{"arm_l"}, arm_r{"arm_r"};

// The chain is ten segments long: the count of segments in the world decides, so a second Dragon gets a short one.
constexpr double kSegments = 9;

// Pulls the next part's angle towards `target` as a link does.
void Pull(pwl::Instance& self, const pwl::Value& target)
{
    const pwl::Value xs = self[image_xscale], rate = self[turn_rate], d = self[depth];
    for (pwl::Instance& nx : pwl::with(self[next_]))
    {
        nx[image_xscale] = xs;
        nx[image_angle_speed] = nx[image_angle_speed] - angle_difference(nx[image_angle], target) * rate;
        nx[image_angle] = nx[image_angle] + nx[image_angle_speed];
        nx[image_angle_speed] = nx[image_angle_speed] * 0.8;
        nx[depth] = d + 0.1;
    }
}

// The head's id as the parts read it (noone when there is no Dragon).
pwl::Value Head()
{
    return instance_exists(Dragon.index()) ? Read(Dragon.index(), id) : pwl::Value(pwl::noone);
}
} // namespace
} // namespace game::species::parts

PWL_EVENT(DragonNeck, Create, 0)
{
    using namespace game::species::parts;
    self[next_] = instance_create(self[x], self[y], DragonSegment.index());
    Write(self[next_], prev_, self[id]);
    self[next_offset] = 100;
    self[turn_rate] = 0.2;
    pwl::Value link = self[next_];
    for (double rate : {0.12, 0.08, 0.06, 0.04})
    {
        if (!PartThere(link)) break;
        Write(link, turn_rate, rate);
        link = Read(link, next_);
    }
    self[arm_r] = -1;
    self[arm_l] = -1;
    self[push_yscale_timer] = 1;
    self[n_] = 0;
    self[image_xscale] = 0.2;
    self[image_yscale] = 0.2;
}

PWL_EVENT(DragonNeck, Step, End)
{
    using namespace game::species::parts;
    dragon_endstep(0, 0, 0, 0, 0);
    Write(self[next_], turn_rate, 0.08);
}

PWL_EVENT(DragonSegment, Create, 0)
{
    using namespace game::species::parts;
    pwl::inherited();
    const pwl::Value count = instance_number(DragonSegment.index());
    if (count > kSegments)
    {
        self[next_] = instance_create(self[x], self[y], DragonTail.index());
        Write(self[next_], prev_, self[id]);
        self[next_offset] = 1200;
    }
    else
    {
        self[n_] = count;
        self[next_] = instance_create(self[x], self[y], DragonSegment.index());
        Write(self[next_], n_, self[n_]);
        Write(self[next_], prev_, self[id]);
        self[next_offset] = 500;
    }
    self[arm_r] = -1;
    self[arm_l] = -1;
    self[turn_rate] = 0.02;
    self[image_xscale] = 0.2;
    self[image_yscale] = 0.2;
    self[push_yscale_timer] = 1;
    self[image_angle_speed] = 0;
    Write(self[next_], image_angle_speed, 0);
    self[body_] = Head();
}

// The caught pose (the first five segments curl one way, the next three the other) and the dead-float wiggle.
PWL_EVENT(DragonSegment, Step, 0)
{
    using namespace game::species::parts;
    pwl::inherited();
    const pwl::Value head = self[body_];
    if (!PartThere(head)) return;
    const pwl::Value s = Read(head, state), n = self[n_];
    if (s == fs_caught)
    {
        if (n >= 1 && n <= 5)
            Pull(self, self[image_angle] - 63 * n);
        else if (n > 5 && n <= 8)
            Pull(self, self[image_angle] + 15 * (n - 5));
        if (self[arm_l] > 0) Write(self[arm_l], visible, false);
    }
    else if (s == fs_deadfloat)
    {
        const pwl::Value k = 10 - n;
        self[image_angle] += k * k * 0.025 * pwl::Library::sin(pwl::builtin(current_time) / 1000) * (2 * (n % 2) - 1);
    }
}

PWL_EVENT(DragonSegment, Step, End)
{
    dragon_endstep(0, 0, 0, 0, 0);
}

PWL_EVENT(DragonArmBig, Create, 0)
{
    using namespace game::species::parts;
    pwl::inherited();
    self[body_] = Head();
}

PWL_EVENT(DragonArmBig, Step, 0)
{
    using namespace game::species::parts;
    pwl::inherited();
    const pwl::Value head = self[body_];
    if (PartThere(head) && Read(head, state) == fs_caught) self[visible] = false;
}
