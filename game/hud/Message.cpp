// Message: the pop-up message. Messages queue by instance id: the oldest is shown, glides in from the left to the
// camera object, rests for its display time (thirtieths of a second), then accelerates out to the right and goes;
// every other waits hidden. MessageTwoSize draws two lines in two fonts.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
using fish::Camera;
using fish::id;
using fish::x;
using fish::y;
pwl::Var DISPLAY_DURATION{"DISPLAY_DURATION"}, X_BUFFER{"X_BUFFER"}, headingIn{"headingIn"}, headingOut{"headingOut"},
    text{"text"}, text2{"text2"}, font2{"font2"}, leave_time{"leave_time"}, lowest_id{"lowest_id"};

pwl::Value CameraX()
{
    return Read(Camera.index(), x);
}

// One line of the message, centred on its place with the given vertical alignment, in the interface's look, on a dark
// tag of its own: a message rests over the sky, the shore, the cat and the sea, which its light text does not read on.
void Line(pwl::Instance& self, const pwl::Value& in_font, int32_t valign, const pwl::Value& line)
{
    draw_set_font(in_font);
    draw_set_halign(1);
    draw_set_valign(valign);
    DrawTextTag(self[x], self[y], line, 1, valign);
    draw_text_shadowed(self[x], self[y], line);
}
} // namespace
} // namespace game::hud

PWL_EVENT(Message, Create, 0)
{
    using namespace game::hud;
    self[DISPLAY_DURATION] = pwl::builtin(room_speed);
    self[X_BUFFER] = 2000;
    self[font] = 0;
    self[headingIn] = true;
    self[headingOut] = false;
    self[text] = "Default message.";
    self[x] = CameraX() - self[X_BUFFER];
    self[y] = Read(game::fish::Camera.index(), y);
    self[game::fish::depth] = -30;
    self[leave_time] = -1;
}

// Only the oldest message (the lowest id) is shown and moves; the others wait unseen.
PWL_EVENT(Message, Step, 1)
{
    using namespace game::hud;
    self[lowest_id] = self[id];
    for (pwl::Instance& m : pwl::with(Message))
        if (m[id] < other[id]) other[lowest_id] = m[id];
    if (self[lowest_id] != self[id])
    {
        self[game::fish::visible] = false;
        return;
    }
    self[game::fish::visible] = true;
    game::fish::event_user(0);
}

// One step of the shown message: the glide in, the rest, or the glide out; it stands at the middle of view 0.
PWL_EVENT(Message, User, 0)
{
    using namespace game::hud;
    if (self[headingIn])
    {
        self[x] += (CameraX() - self[x]) * 0.3;
        if (CameraX() - self[x] < 10)
        {
            self[headingIn] = false;
            self[leave_time] = pwl::builtin(current_time) + self[DISPLAY_DURATION] * (1.0 / 30.0) * 1000;
        }
    }
    else if (self[headingOut])
    {
        self[game::fish::hspeed] += 5;
        if (self[x] > CameraX() + self[X_BUFFER]) game::fish::instance_destroy();
    }
    else
    {
        if (self[leave_time] > 0 && pwl::builtin(current_time) > self[leave_time]) self[alarm][0] = 1;
        self[x] = CameraX();
    }
    self[y] = __view_get(game::view_selector::y, 0) + __view_get(game::view_selector::height, 0) * 0.5;
}

// Leaves from wherever it is.
PWL_EVENT(Message, Alarm, 0)
{
    using namespace game::hud;
    self[headingOut] = true;
    self[headingIn] = false;
}

// An empty text cancels the message.
PWL_EVENT(Message, Step, 2)
{
    using namespace game::hud;
    static const pwl::Value empty = "";
    if (self[text] == empty) game::fish::instance_destroy();
}

PWL_EVENT(Message, Draw, 0)
{
    using namespace game::hud;
    if (InMainView()) Line(self, self[font], 1, self[text]);
}

PWL_EVENT(MessageTwoSize, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[font] = 1;
    self[font2] = 2;
    self[text] = "";
    self[text2] = "";
}

// The first line just above the message's place, the second just below it.
PWL_EVENT(MessageTwoSize, Draw, 0)
{
    using namespace game::hud;
    if (!InMainView()) return;
    Line(self, self[font], 2, self[text]);
    Line(self, self[font2], 0, self[text2]);
}
