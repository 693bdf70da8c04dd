// Magnalav: the mythical giant of the catalogue's huge class. Its home lies 2800 below the fishing cat while the boat
// is still and the line is in, else far right of the missile silo; it never stays not hungry and shrugs off bomb
// stuns with ten charges spaced by a countdown. It homes on a big bait in the band y 1394 to 2294 while the swimming
// cat is far out (x > 25000), gives a lunge up when the lure moves close by, and each bite lays a trail on path 60
// that its return and its fight follow. It carries fourteen appearance instants (July 2022 to March 2023, UTC) for
// its announcement, and notices a clock set back during play: both decide its caught text in the catalogue. Before
// 2022 (MagaTime) it keeps its charges full, comes to the boat and lunges without biting.
#include "species/Trail.h"

namespace game::species::giants
{
namespace
{
pwl::Var curious{"curious"}, rehunger_charges{"rehunger_charges"}, hungry_timer{"hungry_timer"},
    drag_coefficient{"drag_coefficient"}, max_speed{"max_speed"}, start_time{"start_time"},
    has_good_start_time{"has_good_start_time"}, has_time_traveled{"has_time_traveled"},
    deep_home_distance{"deep_home_distance"}, now_time{"now_time"}, date{"date"}, duration{"duration"},
    date_message{"date_message"}, deep_home_x{"deep_home_x"}, deep_home_y{"deep_home_y"}, go_to_boat{"go_to_boat"},
    approach{"approach"}, return_speed{"return_speed"}, ballsy{"ballsy"}, desc_caught{"desc_caught"};

// The appearance instants (year, month, day, hour, minute, second: the second entry's 71 minutes and 82 seconds carry
// over to 03:12:22) and their lengths in hours.
struct Appearance
{
    int32_t year, month, day, hour, minute, second, hours;
};
constexpr Appearance kSchedule[] = {
    {2022, 7, 29, 1, 0, 0, 5},      {2022, 8, 17, 2, 71, 82, 2},    {2022, 9, 4, 11, 11, 11, 4},
    {2022, 9, 5, 11, 11, 11, 2},    {2022, 9, 6, 11, 11, 11, 5},    {2022, 9, 7, 11, 11, 11, 8},
    {2022, 9, 8, 11, 11, 11, 11},   {2022, 9, 9, 11, 11, 11, 11},   {2022, 9, 10, 11, 11, 11, 11},
    {2022, 9, 11, 11, 11, 11, 11},  {2022, 10, 11, 11, 11, 11, 11}, {2022, 11, 11, 11, 11, 11, 11},
    {2022, 12, 25, 11, 11, 11, 11}, {2023, 3, 14, 1, 59, 26, 53},
};
constexpr int32_t kMagnalavClass = 3, kMagnalavSlot = 10;
constexpr double kDeepHomeDistance = 50000, kFarOut = 25000, kBandTop = 1394, kBandBottom = 2294, kFloor = 4294;

// The announcement for the first appearance after the start time, or the farewell when none is left.
pwl::Value Announcement(pwl::Instance& self)
{
    for (int32_t k = 0; k < int32_t(std::size(kSchedule)); ++k)
    {
        const pwl::Value at = self[date][k];
        if (date_compare_datetime(self[start_time], at) == -1)
            return pwl::Value("The Magnalav will appear above the Silo for ") + text_of(self[duration][k]) + " hours" +
                   " on " + date_date_string(at) + " at " + date_time_string(at) + " UTC!";
    }
    return "The Magnalav will not appear above the silo again.";
}

// The home point: under the still boat's cat while the line is in, else the deep home; the steering point walks
// right to the deep home by 100 a step. With no boat it stays.
void Home(pwl::Instance& self)
{
    const Place silo = ReadPlace(MissileSilo.index());
    if (!silo.x.undefined())
    {
        self[deep_home_x] = silo.x + self[deep_home_distance];
        self[deep_home_y] = silo.y - 1000;
    }
    else if (pwl::Value(self[deep_home_x]).undefined())
    {
        // A sea without the silo: the deep home is where the fish started.
        self[deep_home_x] = self[TRUE_START_X];
        self[deep_home_y] = self[TRUE_START_Y];
    }
    if (!instance_exists(Boat.index())) return;
    self[go_to_boat] = true;
    if (Flag(Boat[wasJustMoving])) self[go_to_boat] = false;
    if (Lure[state] != kLureOnRod) self[go_to_boat] = false;
    if (Flag(self[go_to_boat]))
    {
        self[start_x] = Read(Keeper.index(), x) + 1000 + 1000 * pwl::Library::sin(pwl::builtin(current_time) / 1000);
        self[start_y] = Read(Keeper.index(), y) + 2800;
        return;
    }
    self[start_x] = self[deep_home_x];
    self[start_y] = self[deep_home_y];
    self[target_x] = pwl::Library::min(self[target_x] + 100, self[start_x]);
    self[target_y] = self[start_y];
}
} // namespace
} // namespace game::species::giants

PWL_EVENT(Magnalav, Create, 0)
{
    using namespace game::species::giants;
    static const rows::Row row{"Magnalav", rows::Start::Still,
                               GiantLunge() + rows::Steps{{curious, true}} + rows::Worth(820000, 30000),
                               MegaFight(604800000) + rows::Steps{{target, -1},
                                                                  rows::Copy(target_x, x),
                                                                  rows::Copy(target_y, y),
                                                                  {drag_coefficient, 0.9},
                                                                  {min_speed, 8},
                                                                  {max_speed, 100},
                                                                  {rehunger_charges, 10},
                                                                  {hungry_timer, 0},
                                                                  {thrall_override, 0}}};
    rows::CreateFromRow(self, row);
    date_set_timezone(kUtc);
    self[start_time] = date_current_datetime();
    self[has_good_start_time] = true;
    self[has_time_traveled] = false;
}

PWL_EVENT(Magnalav, Step, 0)
{
    using namespace game::species::giants;
    pwl::inherited();
    self[deep_home_distance] = kDeepHomeDistance;
    self[now_time] = date_current_datetime();
    for (int32_t k = 0; k < int32_t(std::size(kSchedule)); ++k)
    {
        const Appearance& a = kSchedule[k];
        self[date][k] = date_create_datetime(a.year, a.month, a.day, a.hour, a.minute, a.second);
        self[duration][k] = a.hours;
    }
    self[date_message] = Announcement(self);

    const bool past = MagaTime() == 1;
    if (Flag(self[has_time_traveled]))
    {
        const pwl::Value text =
            pwl::Value("For a moment, Cat stopped and pondered the implications of time travel. ") + self[date_message];
        for (pwl::Instance& cd : pwl::with(CatalogData))
            cd[desc_caught][kMagnalavClass][kMagnalavSlot] = text;
    }
    else if (past)
        for (pwl::Instance& cd : pwl::with(CatalogData))
            cd[desc_caught][kMagnalavClass][kMagnalavSlot] =
                "For a moment, Cat stopped and pondered the implications of time travel, but she decided it was best "
                "not to dwell on the past.";
    if (self[now_time] < self[start_time] && Flag(self[has_good_start_time])) self[has_time_traveled] = true;

    Home(self);

    // The hunger rules: never not hungry, and a stun ends at once while a charge is spent.
    if (past) self[rehunger_charges] = 10;
    const pwl::Value s = self[state];
    if (s == fs_nothungry)
        self[state] = fs_returning;
    else if (s == fs_bombed)
    {
        if (self[hungry_timer] < 0) self[hungry_timer] = abs(self[hungry_timer]);
        if (self[rehunger_charges] > 0 && self[hungry_timer] == 0)
        {
            self[rehunger_charges] -= 1;
            self[state] = fs_returning;
            self[hungry_timer] = -600;
        }
        if (self[hungry_timer] > 0) self[hungry_timer] -= Keeper[delta_fixed];
    }
}

// Swimming: drawn to a big bait in its band while the cat is far out (or, before 2022, to the boat), otherwise the
// steering point walks home; kept under the waves; then the lunge decision.
PWL_EVENT(Magnalav, User, 0)
{
    using namespace game::species::giants;
    self[return_speed] = 10;
    const bool cat = static_cast<bool>(instance_exists(CatSwim.index()));
    self[approach] = false;
    if (cat && Read(CatSwim.index(), x) > kFarOut) self[approach] = self[curious];
    if (Lure[size] < 2) self[approach] = false;
    if (Read(Lure.index(), y) < kBandTop || Read(Lure.index(), y) > kBandBottom) self[approach] = false;
    if (MagaTime() && (Read(Keeper.index(), x) > kFarOut || (cat && Read(CatSwim.index(), x) > kFarOut)))
    {
        self[approach] = true;
        const Place boat = ReadPlace(Boat.index());
        if (!boat.x.undefined())
        {
            self[target_x] = boat.x - 500 - 500 * sin(pwl::builtin(current_time) / 1000);
            self[target_y] = boat.y + 150;
        }
    }
    self[full_reset] = false;
    if (self[target] > 0) fish_elast_towards_target(0.05, 0.7);
    self[target] = 1;
    const pwl::Value k = FrameFactor();
    self[speed] *= self[drag_coefficient];
    self[speed] = clamp(self[speed], self[min_speed] * k, self[max_speed] * k);
    if (self[y] < kWaterLine + x_pos_to_y_off(self[x]) - 20) self[vspeed] += 1 * Keeper[delta_fixed];
    if (self[y] < kWaterLine + x_pos_to_y_off(self[x]) + 80) self[vspeed] += 0.25 * Keeper[delta_fixed];
    if (Flag(self[approach]) && HeldByCat(self)) self[approach] = false;
    if (Flag(self[approach]))
    {
        self[target_x] = Read(Lure.index(), x);
        self[target_y] = Read(Lure.index(), y);
        fish_elast_towards_target(0.5, 0.7);
        if (abs(self[x] - self[target_x]) > 3000) self[target_y] = min(self[target_y], kFloor);
    }
    else
    {
        if (point_distance(self[x], self[y], self[target_x], self[target_y]) < 400)
        {
            self[speed] *= 0.85;
            self[target] = -1;
        }
        const pwl::Value a = point_direction(self[target_x], self[target_y], self[start_x], self[start_y]);
        self[target_x] += lengthdir_x(self[return_speed], a);
        self[target_y] += lengthdir_y(self[return_speed], a);
        if (abs(self[start_x] - self[x]) > 1000) self[target_y] = min(self[target_y], kFloor);
    }
    fish_lunge();
}

// Lunging: full speed in the cat's grip, else faster the farther the lure; given up when the lure or the boat moves
// within 400 of it. Before 2022 it lunges without ever biting.
PWL_EVENT(Magnalav, User, 1)
{
    using namespace game::species::giants;
    self[ballsy] = HeldByCat(self);
    const pwl::Value lureX = Read(Lure.index(), x), lureY = Read(Lure.index(), y);
    const pwl::Value gap = point_distance(self[x], self[y], lureX, lureY);
    if (Flag(self[ballsy]))
        self[LUNGE_SPEED] = 100;
    else
    {
        const pwl::Value f = clamp(gap / self[LUNGE_RANGE_START], 0, 1);
        self[LUNGE_SPEED] = 0.05 + 0.75 * f;
        if (MagaTime()) self[LUNGE_SPEED] -= 0.05;
        if (!instance_exists(CatSwim.index())) self[LUNGE_SPEED] -= 0.05;
    }
    bool goesOn = true;
    if (gap < 400)
    {
        const bool boatMoving = static_cast<bool>(instance_exists(Boat.index())) && Flag(Boat[wasJustMoving]);
        const bool lureMoved =
            abs(lureX - Read(Lure.index(), xprevious)) > 10 || abs(lureY - Read(Lure.index(), yprevious)) > 10;
        goesOn = !(boatMoving || Flag(Lure[wasJustReeling]) ||
                   Read(Keeper.index(), x) != Read(Keeper.index(), xprevious) || lureMoved);
    }
    if (!goesOn)
    {
        self[approach] = false;
        self[state] = fs_nothungry;
        return;
    }
    if (MagaTime())
    {
        self[state] = -1;
        fish_default_lunge();
        self[state] = fs_lunging;
    }
    else
        fish_default_lunge();
}

// Returning: back along the trail (run backwards) until it is near its path's start or the lure is far, then home.
PWL_EVENT(Magnalav, User, 2)
{
    using namespace game::species::giants;
    if (HasTrail(self) && !Flag(self[full_reset]))
    {
        const Place t = ReadPlace(self[trail]);
        for (pwl::Instance& tr : pwl::with(self[trail]))
            tr[path_speed] = -40;
        self[direction] = point_direction(self[x], self[y], t.x, t.y);
        self[speed] = 0.2 * point_distance(self[x], self[y], t.x, t.y);
        if (Read(self[trail], path_position) < 0.05 ||
            point_distance(self[x], self[y], Read(Lure.index(), x), Read(Lure.index(), y)) > 2000)
            self[full_reset] = true;
    }
    else
        fish_standard_step2();
}

// The fight: the inherited one, then towards the trail; refilled when spent and out of reach, exhausted in the
// cat's grip past 0.53 of the trail.
PWL_EVENT(Magnalav, User, 3)
{
    using namespace game::species::giants;
    pwl::inherited();
    const bool held = HeldByCat(self);
    self[fatigue] = 0;
    const bool hasTrail = HasTrail(self);
    if (hasTrail)
    {
        const Place t = ReadPlace(self[trail]);
        self[target_angle] = point_direction(self[x], self[y], t.x, t.y);
    }
    if ((self[y] > 2500 || self[x] > kFarOut) && !held && self[stamina_recharge_uses] == 0)
        self[stamina] = self[MAX_STAMINA];
    if (hasTrail && held && Read(self[trail], path_position) >= 0.53) self[stamina] = 0;
    DragOrRest(self);
    TunePull(self);
    PaceTrail(self, held);
}

// The bite: the inherited one, the charges back when spent, a new trail and a fresh fight.
PWL_EVENT(Magnalav, User, 7)
{
    using namespace game::species::giants;
    pwl::inherited();
    if (self[rehunger_charges] <= 0) self[rehunger_charges] = 10;
    LayTrail(self);
}

PWL_EVENT(Magnalav, User, 12)
{
    using namespace game::species::giants;
    self[isVisible] = true;
}
