// The cast shield: made by the lure when it lands with the Cast Shield upgrade; while it exists no fish's lunge
// modifier counts. It lasts 90 steps (counted per step, not per second), animates in its last 30 and ends at once when
// the player reels. It keeps its place on the line through the base's end step.
#include "fishing/tools/Tools.h"

PWL_EVENT(CastShield, Create, 0)
{
    using namespace game::tools;
    action_inherited();
    self[ATTACH_DISTANCE] = -16;
    self[ATTACH_DISTANCE_VERT] = 0;
    self[duration] = 90;
    self[image_alpha] = 0.5;
}

PWL_EVENT(CastShield, Step, 0)
{
    using namespace game::tools;
    if (Lure[wasJustReeling]) instance_destroy();
    self[duration] -= 1;
    if (self[duration] < 30) self[image_speed] = 0.5;
    if (self[duration] < 0) instance_destroy();
}

PWL_EVENT(CastShield, Draw, 0)
{
    using namespace game::tools;
    draw_set_blend_mode(1);
    draw_self();
    draw_set_blend_mode(0);
}
