// Buttons: the root clickable object. A left press and a left release on the same visible instance, with no mouse
// leave between, run its user event 0, the click action; the base action plays the click sound.
#include "hud/Hud.h"

// The gamepad buttons a `gp_button` index names: the four face buttons, then the right and the left shoulder.
PWL_EVENT(Buttons, Create, 0)
{
    using namespace game::hud;
    self[clicked] = false;
    self[gp_button] = -1;
    const int32_t codes[] = {32769, 32770, 32771, 32772, 32774, 32773};
    for (int32_t i = 0; i < 6; ++i)
        self[gp_enum][i] = codes[i];
}

// Left pressed on the instance: an invisible button ignores the press.
PWL_EVENT(Buttons, Mouse, 4)
{
    using namespace game::hud;
    if (self[game::fish::visible]) self[clicked] = true;
}

// Left released on the instance: the click action when a press landed here, whatever `visible` is now.
PWL_EVENT(Buttons, Mouse, 7)
{
    using namespace game::hud;
    if (self[clicked])
    {
        game::fish::event_user(0);
        self[clicked] = false;
    }
}

// Mouse leave: the press no longer counts.
PWL_EVENT(Buttons, Mouse, 11)
{
    self[game::hud::clicked] = false;
}

PWL_EVENT(Buttons, User, 0)
{
    using namespace game::hud;
    audio_play_sound(snd_click.index(), 0, false);
}

PWL_EVENT(Buttons, Draw, 0)
{
    using namespace game::hud;
    if (InMainView()) draw_self();
}
