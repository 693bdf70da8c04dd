// Powerfin and Forebearer: two patrollers behind Pathers of their own (paths 101 and 85), tied to each other. The
// Forebearer shows itself only in its hours (two clock hours a day on the weekdays its month picks, UTC), and comes
// into view or vanishes only while the line is in; hidden, it never lunges. A Powerfin wakes for good when it bites
// with a Conpas on the hook, and is fed (tinted green, fading to a faint (243, 255, 243), and the Keeper's `fedpowr`
// set, not saved) when it bites with a Celad, Sassy, Chaw, Gnawer or Rana there. Awake and hooked, it drags the line
// tirelessly towards its Forebearer and shows it for good. A Powerfin made with no Forebearer in the sea has none
// and skips the awake steps; so does one whose Forebearer is not in play.
#include "species/RunOne.h"

namespace game::species::patrol
{
namespace
{
using namespace game::species::runone;

pwl::Object Forebearer{"Forebearer", 246}, Pather{"Pather", 645}, RoboLight{"RoboLight", 527}, Conpas{"Conpas", 177},
    Celad{"Celad", 82}, Sassy{"Sassy", 113}, Chaw{"Chaw", 132}, Gnawer{"Gnawer", 134}, Rana{"Rana", 135};
pwl::Path pth_powerfin{"pth_powerfin", 101}, pth_forebearer{"pth_forebearer", 85};
pwl::Var forebearer{"forebearer"}, awake{"awake"}, pather{"pather"}, thin_protected_forever{"thin_protected_forever"},
    power_is_awake{"power_is_awake"}, should_hide{"should_hide"}, day_is_good{"day_is_good"},
    hour_is_good{"hour_is_good"}, date{"date"}, fedpowr{"fedpowr"};
pwl::Function colour_get_red{"colour_get_red"}, colour_get_green{"colour_get_green"},
    colour_get_blue{"colour_get_blue"}, make_colour_rgb{"make_colour_rgb"}, date_get_weekday{"date_get_weekday"},
    date_get_month{"date_get_month"}, date_get_day{"date_get_day"}, date_get_hour{"date_get_hour"};

constexpr double kWhite = 16777215, kGreen = 65280;

// The patrol's Create up to the parent's: lunge, no path of its own, a Pather on its path at a random place, values.
void PatrolBefore(pwl::Instance& self, const pwl::Path& path, double pathSpeed, double value, double xp)
{
    rows::Assign(self, rows::PathlessLunge(100, 300, 5));
    self[pather] = instance_create(self[x], self[y], Pather.index());
    pwl::with(self[pather], [&] { path_start(path.index(), pathSpeed, game::kPathRestart, true); });
    Write(self[pather], path_position, pwl::Library::random(1));
    rows::Assign(self, rows::Worth(value, xp));
}

// The patrol's Create after the parent's: the fight's constants, out at night, deep.
void PatrolAfter(pwl::Instance& self)
{
    rows::Assign(self, rows::SteadyFight());
}

// The pather's place (a pather not in play leaves the target where it was).
void AimAtPather(pwl::Instance& self)
{
    const Place p = ReadPlace(self[pather]);
    if (p.x.undefined()) return;
    self[target_x] = p.x;
    self[target_y] = p.y;
}
} // namespace
} // namespace game::species::patrol

PWL_EVENT(Powerfin, Create, 0)
{
    using namespace game::species::patrol;
    const Place first = ReadPlace(Forebearer.index());
    self[forebearer] = first.x.undefined() ? pwl::Value(-1) : Read(Forebearer.index(), id);
    PatrolBefore(self, pth_powerfin, 8, 120000, 8000);
    pwl::inherited();
    PatrolAfter(self);
    rows::Assign(self, {{awake, false}, {thin_protected_forever, true}});
}

// A feeding's green fades a thirteenth of the way to white each step (truncated, so it rests at 243).
PWL_EVENT(Powerfin, Step, 0)
{
    using namespace game::species::patrol;
    pwl::inherited();
    const pwl::Value blend = self[image_blend];
    if (blend == kWhite) return;
    auto fade = [](const pwl::Value& c) { return floor((12 * c + 255) / 13); };
    self[image_blend] =
        make_colour_rgb(fade(colour_get_red(blend)), fade(colour_get_green(blend)), fade(colour_get_blue(blend)));
}

PWL_EVENT(Powerfin, User, 0)
{
    using namespace game::species::patrol;
    AimAtPather(self);
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) > 200) fish_elast_towards_target(0.015, 0.98);
    fish_lunge();
}

// Awake, it drags the line towards its Forebearer with great force, never tiring, and shows it for good.
PWL_EVENT(Powerfin, User, 3)
{
    using namespace game::species::patrol;
    pwl::inherited();
    if (!Flag(self[awake])) return;
    const pwl::Value fb = self[forebearer];
    if (!(fb > 0) || !instance_exists(fb)) return;
    const Place at = ReadPlace(fb);
    self[target_angle] = point_direction(self[x], self[y], at.x, at.y);
    pwl::at(fb, power_is_awake) = true;
    Write(fb, visible, true);
    self[thrall_force] = 50;
    self[isDragging] = true;
    self[stamina] = self[MAX_STAMINA];
}

// The bite looks at what hangs on the hook before the parent's bite deals with it.
PWL_EVENT(Powerfin, User, 7)
{
    using namespace game::species::patrol;
    const pwl::Value hooked = Lure[fish_on_hook];
    if (hooked > 0)
    {
        const pwl::Value kind = Read(hooked, object_index);
        if (kind == Conpas.index()) self[awake] = true;
        for (const pwl::Object* food : {&Celad, &Sassy, &Chaw, &Gnawer, &Rana})
            if (kind == food->index())
            {
                self[image_blend] = kGreen;
                Keeper[fedpowr] = true;
                break;
            }
    }
    pwl::inherited();
}

PWL_EVENT(Forebearer, Create, 0)
{
    using namespace game::species::patrol;
    PatrolBefore(self, pth_forebearer, 3, 32000, 3000);
    pwl::inherited();
    PatrolAfter(self);
    self[light] = instance_create(self[x], self[y], RoboLight.index());
    self[power_is_awake] = false;
}

// Its hours: the weekday plus the month a multiple of 5, and the hour plus the weekday less the day a multiple of
// 12; it shows or hides only while the line is in, and for good once a Powerfin has woken it.
PWL_EVENT(Forebearer, Step, 0)
{
    using namespace game::species::patrol;
    pwl::inherited();
    self[should_hide] = true;
    self[date] = date_current_datetime();
    const pwl::Value now = self[date], weekday = date_get_weekday(now);
    self[day_is_good] = (weekday + date_get_month(now)) % 5 == 0 ? 1 : 0;
    self[hour_is_good] = (date_get_hour(now) + weekday - date_get_day(now)) % 12 == 0 ? 1 : 0;
    if (self[day_is_good] == 1 && self[hour_is_good] == 1) self[should_hide] = false;
    if (Flag(self[power_is_awake])) self[should_hide] = false;
    if (Lure[state] == 0)
    {
        if (Flag(self[visible]) && Flag(self[should_hide])) self[visible] = false;
        if (!Flag(self[visible]) && !Flag(self[should_hide])) self[visible] = true;
    }
}

PWL_EVENT(Forebearer, User, 0)
{
    using namespace game::species::patrol;
    AimAtPather(self);
    fish_elast_towards_target(0.015, 0.98);
    if (Flag(self[visible])) fish_lunge();
}
