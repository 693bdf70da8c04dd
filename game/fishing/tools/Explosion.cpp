// The blast's picture and sound: a half-transparent white disc that starts at the blast's size and shrinks to nothing
// in 20 steps, the radius falling with the square of the time left. The bomb sets START_RADIUS after this Create has
// copied 100 into `radius`, so a disc drawn before its first step is 100 pixels across its radius.
#include "fishing/tools/Tools.h"

PWL_EVENT(Explosion, Create, 0)
{
    using namespace game::tools;
    self[START_DURATION] = 20;
    self[START_RADIUS] = 100;
    self[duration] = self[START_DURATION];
    self[radius] = self[START_RADIUS];
    self[image_blend] = kWhite;
    self[image_alpha] = 0.5;
    audio_play_sound(kBlastSound, 0, false);
}

PWL_EVENT(Explosion, Step, 0)
{
    using namespace game::tools;
    self[duration] -= 1;
    self[radius] = self[START_RADIUS] * power(self[duration] / self[START_DURATION], 2);
    if (self[duration] <= 0) instance_destroy();
}

PWL_EVENT(Explosion, Draw, 0)
{
    using namespace game::tools;
    draw_set_alpha(self[image_alpha]);
    draw_circle_color(self[x], self[y], self[radius], self[image_blend], self[image_blend], false);
    draw_set_alpha(1);
}
