// Message: the pop-up message. Messages queue by instance id: the oldest is shown, glides in from the left to the
// camera object, rests for its display time (thirtieths of a second), then accelerates out to the right and goes;
// every other waits hidden. MessageTwoSize draws two lines in two fonts.
#include "hud/Hud.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game::hud
{
namespace
{
using fish::Camera;
using fish::id;
using fish::x;
using fish::y;
pwl::Var DISPLAY_DURATION{"DISPLAY_DURATION"}, X_BUFFER{"X_BUFFER"}, headingIn{"headingIn"}, headingOut{"headingOut"},
    text{"text"}, text2{"text2"}, font2{"font2"}, leave_time{"leave_time"}, lowest_id{"lowest_id"},
    bbox_left{"bbox_left"}, bbox_top{"bbox_top"}, bbox_right{"bbox_right"}, bbox_bottom{"bbox_bottom"},
    frame_width{"width"}, frame_height{"height"};
pwl::Object AnyCard{"Card", 325}, AnyCatalogue{"Catalog", 556}, ControlsPanel{"Controls", 163};
pwl::Function line_height{"string_height"};

// How far a card's drawing reaches past its box: its picture stands up over its top edge, and its value (and the
// menu's plate) hang below its foot. The tag's own margin round a message's lines, and the foot of the view the
// level bar keeps.
constexpr double kCardReachUp = 40, kCardReachDown = 90, kTagMargin = 6, kViewFoot = 56;

struct Box
{
    double left, top, right, bottom;
};

// Where the open menus' text lies, in the room: every card (a shop's, the upgrade lists', the hat menu's, the save
// menu's) with what it draws round its box; a catalogue's whole frame (its tabs, its list of entries, its scroll bar
// and its completion all lie inside it); the controls' picture.
std::vector<Box> MenuText()
{
    std::vector<Box> boxes;
    const auto boxOf = [](pwl::Instance& it, double up, double down) -> Box
    {
        const pwl::Value l = it[bbox_left], t = it[bbox_top], r = it[bbox_right], b = it[bbox_bottom];
        return {l.real(), t.real() - up, r.real(), b.real() + down};
    };
    for (pwl::Instance& card : pwl::with(AnyCard))
        boxes.push_back(boxOf(card, kCardReachUp, kCardReachDown));
    for (pwl::Instance& screen : pwl::with(AnyCatalogue))
    {
        const pwl::Value l = screen[x], t = screen[y], w = screen[frame_width], h = screen[frame_height];
        boxes.push_back({l.real(), t.real(), l.real() + w.real(), t.real() + h.real()});
    }
    for (pwl::Instance& panel : pwl::with(ControlsPanel))
        boxes.push_back(boxOf(panel, 0, 0));
    return boxes;
}

pwl::Value CameraX()
{
    return Read(Camera.index(), x);
}

// One line of the message, centred on (x, at) with the given vertical alignment, in the interface's look, on a dark
// tag of its own: a message rests over the sky, the shore, the cat and the sea, which its light text does not read on.
void Line(pwl::Instance& self, const pwl::Value& at, const pwl::Value& in_font, int32_t valign, const pwl::Value& line)
{
    draw_set_font(in_font);
    draw_set_halign(1);
    draw_set_valign(valign);
    DrawTextTag(self[x], at, line, 1, valign);
    draw_text_shadowed(self[x], at, line);
}

struct LineSize
{
    double width, height;
};
LineSize SizeOf(const pwl::Value& in_font, const pwl::Value& line)
{
    draw_set_font(in_font);
    const pwl::Value shown = string_hash_to_newline(line);
    return {string_width(shown).real(), line_height(shown).real()};
}

// Where the message's lines are drawn: at its place, the middle of the view, unless a menu is open and some of its
// text (a card with what it draws round it, a catalogue's panel) stands in that band across the message's width where
// it rests; then the nearest band of the view clear of all of it, below it first. `above` and `below` are how far the
// lines and their tags reach over and under the place, `width` how wide they are.
double DrawnAt(pwl::Instance& self, double width, double above, double below)
{
    const double place = pwl::Value(self[y]).real();
    if (!fish::instance_exists(Handler.index())) return place;
    const double left = CameraX().real() - width * 0.5 - kTagMargin,
                 right = CameraX().real() + width * 0.5 + kTagMargin;
    std::vector<Box> menu = MenuText();
    std::erase_if(menu, [&](const Box& b) { return b.right <= left || b.left >= right; });
    const auto clear = [&](double at)
    {
        for (const Box& b : menu)
            if (at - above < b.bottom && at + below > b.top) return false;
        return true;
    };
    if (clear(place)) return place;
    const double viewTop = __view_get(view_selector::y, 0).real(),
                 viewBottom = viewTop + __view_get(view_selector::height, 0).real() - kViewFoot;
    const auto fits = [&](double at) { return at - above >= viewTop && at + below <= viewBottom && clear(at); };
    double down = INFINITY, up = -INFINITY;
    for (const Box& b : menu)
    {
        if (b.bottom + above > place && b.bottom + above < down && fits(b.bottom + above)) down = b.bottom + above;
        if (b.top - below < place && b.top - below > up && fits(b.top - below)) up = b.top - below;
    }
    return down < INFINITY ? down : up > -INFINITY ? up : place;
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
    if (!InMainView()) return;
    const LineSize size = SizeOf(self[font], self[text]);
    const double half = size.height * 0.5 + kTagMargin;
    Line(self, DrawnAt(self, size.width, half, half), self[font], 1, self[text]);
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
    const LineSize first = SizeOf(self[font], self[text]), second = SizeOf(self[font2], self[text2]);
    const pwl::Value at =
        DrawnAt(self, std::max(first.width, second.width), first.height + kTagMargin, second.height + kTagMargin);
    Line(self, at, self[font], 2, self[text]);
    Line(self, at, self[font2], 0, self[text2]);
}
