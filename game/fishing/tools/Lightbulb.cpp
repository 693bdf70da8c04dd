// The lightbulb: it rides on the line with a Light that follows it and burns out on the real millisecond clock, 4
// minutes (6 with Bulbguard) times the worn hat's factor, 50 ms early. The Dark Boat halves the drain by moving the
// start of its life on. A new bulb replaces every older one.
#include "fishing/tools/Tools.h"

PWL_EVENT(Lightbulb, Create, 0)
{
    using namespace game::tools;
    action_inherited();
    self[ATTACH_DISTANCE] = 8;
    self[ATTACH_DISTANCE_VERT] = 7;
    self[image_xscale] = 0.25;
    self[image_yscale] = 0.25;
    self[angle] = -90;
    self[light] = instance_create(self[x], self[y], Light.index());
    self[depth] = self[depth] - 0.1;
    const pwl::Value now = pwl::builtin(current_time);
    self[spawn_time] = now;
    self[last_frame_time] = now;
    self[varnel_bonus] = 1;
    self[bulbguard_bonus] = 2;
    if (!Upgrade(upg::bulbguard)) self[bulbguard_bonus] = 0;
    self[time_limit] = (3 + self[varnel_bonus] + self[bulbguard_bonus]) * 60 * 1000 * Keeper[gear_lightbulb_scalar];
    const pwl::Value me = self[id];
    for (pwl::Instance& other_bulb : pwl::with(Lightbulb))
        if (other_bulb[id] != me) instance_destroy();
}

PWL_EVENT(Lightbulb, Step, 2)
{
    using namespace game::tools;
    action_inherited();
    Write(self[light], x, self[x]);
    Write(self[light], y, self[y]);
    const pwl::Value now = pwl::builtin(current_time);
    if (game::fish::instance_exists(Boat4.index()))
    {
        self[spawn_time] += (now - self[last_frame_time]) * 0.5;
        self[last_frame_time] = now;
    }
    if (now - self[spawn_time] > self[time_limit] - 50) instance_destroy();
    self[image_speed] = 0;
    self[image_index] = Upgrade(upg::bulbguard) ? 2 : 0;
}

PWL_EVENT(Lightbulb, Destroy, 0)
{
    using namespace game::tools;
    const pwl::Value l = self[light];
    if (Exists(l)) pwl::with(l, [&] { instance_destroy(); });
}

// The bulb draws nothing over the interface.
PWL_EVENT(Lightbulb, Draw, 64) {}
