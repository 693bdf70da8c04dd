// The cave clock: a dial that shows the player's local time with two hand tips, each drawing its hand back to the
// dial's centre (and a line to the pointer). It reads local time and leaves the date functions on UTC, as the rest of
// the game reads them.
#include "scenery/Scenery.h"

namespace game::scenery
{
namespace
{
pwl::Function date_set_timezone{"date_set_timezone"}, date_get_hour_of{"date_get_hour"},
    date_get_minute_of{"date_get_minute"};
constexpr int32_t kLocal = 0, kUtc = 1;

// Every instance of a tip object at `distance` from the dial along `angle`.
void PlaceTips(pwl::Instance& dial, const pwl::Object& tip, const pwl::Value& distance, const pwl::Value& angle)
{
    const pwl::Value tx = dial[x] + lengthdir_x(distance, angle), ty = dial[y] + lengthdir_y(distance, angle);
    for (pwl::Instance& it : pwl::with(tip))
    {
        it[x] = tx;
        it[y] = ty;
    }
}

void DrawTip(pwl::Instance& self)
{
    draw_self();
    draw_line(self[x], self[y], pwl::builtin(mouse_x), pwl::builtin(mouse_y));
    const Place dial = ReadPlace(CaveClock.index());
    if (dial.x.undefined()) return;
    draw_line(self[x], self[y], dial.x, dial.y);
}
} // namespace
} // namespace game::scenery

PWL_EVENT(CaveClock, Create, 0)
{
    using namespace game::scenery;
    self[hour_hand] = instance_create(self[x], self[y], CaveClockHour.index());
    self[minute_hand] = instance_create(self[x], self[y], CaveClockMinute.index());
}

PWL_EVENT(CaveClock, Step, 0)
{
    using namespace game::scenery;
    date_set_timezone(kLocal);
    const pwl::Value hour = date_get_hour_of(date_current_datetime()) % 12;
    const pwl::Value minute = date_get_minute_of(date_current_datetime());
    date_set_timezone(kUtc);
    self[hour_hand_distance] = 700;
    self[hour_angle] = 90 + (-30 * hour);
    self[minute_hand_distance] = 900;
    self[minute_angle] = 90 + (-6 * minute);
    PlaceTips(self, CaveClockMinute, self[minute_hand_distance], self[minute_angle]);
    PlaceTips(self, CaveClockHour, self[hour_hand_distance], self[hour_angle]);
}

PWL_EVENT(CaveClockHour, Draw, 0)
{
    game::scenery::DrawTip(self);
}

PWL_EVENT(CaveClockMinute, Draw, 0)
{
    game::scenery::DrawTip(self);
}
