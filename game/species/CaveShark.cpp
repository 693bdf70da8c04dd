// Cave_Shark: a huge fish that hovers at its start point on a damped spring. With the Huge Hook out it loses interest
// within 100 px of the lure and orbits it without biting, until the line is reset. Hooked, it drags the line toward
// a trail (a Pather on path 49) that runs ahead of it along the route, rests at or below 100 stamina and refills up
// to four times (340, 360, 380, 400), weakens near a lit bulbfish and gives up above y 2294; afterwards it follows
// the trail back to the route's start before it swims home.
#include "species/Huge.h"
#include "species/SeaTables.h"

namespace game::species::huge
{
namespace
{
pwl::Object Pather{"Pather", 645};
pwl::Var has_interest{"has_interest"}, trail{"trail"}, recharge_length{"recharge_length"},
    nearest_bulbfish{"nearest_bulbfish"}, dist_to_lure{"dist_to_lure"}, direction_to_lure{"direction_to_lure"},
    move_target_timer{"move_target_timer"}, cheeky{"cheeky"}, path_position{"path_position"}, reachedEnd{"reachedEnd"},
    light2{"light2"}, fowled{"fowled"};
pwl::Path pth_cave_shark{"pth_cave_shark", 49};

constexpr double kRestLine = 100, kGiveUpLine = 2294, kLoseInterest = 100, kStray = 1000, kRefills = 4,
                 kFirstRest = 120, kRefillStep = 20, kBulbReach = 100, kBulbFade = 500;

bool HasTrail(pwl::Instance& self)
{
    return self[trail] > 0 && instance_exists(self[trail]);
}

// The counters a fight starts from (the bite's, also for a shark hooked without one).
constexpr rows::Steps FightCounters()
{
    return {{stamina_recharge, 0},
            {stamina_recharge_uses, kRefills},
            {recharge_length, kFirstRest},
            rows::Copy(stamina, MAX_STAMINA)};
}
void ArmFight(pwl::Instance& self)
{
    rows::Assign(self, FightCounters());
}
} // namespace
} // namespace game::species::huge

PWL_EVENT(Cave_Shark, Create, 0)
{
    using namespace game::species::huge;
    const game::species::sea::SpeciesRow& row = game::species::sea::Row("Cave_Shark");
    self[has_interest] = true;
    game::species::sea::Assign(self, row.before);
    // The Fish Create works out the drawing depth and the catalogue size from the hook size: a huge fish's.
    self[game::fish::size] = 3;
    pwl::inherited();
    game::species::sea::Assign(self, row.after);
    rows::Assign(self, rows::Steps{{move_target_timer, 100},
                                   rows::Copy(target_x, start_x),
                                   rows::Copy(target_y, start_y),
                                   {trail, -1}} +
                           FightCounters());
}

// Hovering at the start point.
PWL_EVENT(Cave_Shark, User, 0)
{
    using namespace game::species::huge;
    if (Lure[state] == kLureOnRod) self[has_interest] = true;
    self[hspeed] += (self[start_x] - self[x]) * 0.01;
    self[vspeed] += (self[start_y] - self[y]) * 0.01;
    self[speed] *= 0.5;
    if (self[speed] <= 0.1)
    {
        self[image_angle] = 180;
        self[image_yscale] = -self[image_xscale];
    }
    fish_lunge(0, 0, 0, 0, 0);
}

// Lunging: the standard lunge, or with the Huge Hook out an orbit of the lure once within 100 px of it.
PWL_EVENT(Cave_Shark, User, 1)
{
    using namespace game::species::huge;
    self[cheeky] = !Flag(self[has_interest]);
    fish_avoid_wall_stun(130, 60);
    if (self[stunned] != 0) return;
    if (!instance_exists(BigHook.index()))
    {
        pwl::inherited();
        return;
    }
    const LurePlace lure = ReadLure();
    if (!lure.exists) return;
    self[dist_to_lure] = point_distance(self[x], self[y], lure.x, lure.y);
    if (self[dist_to_lure] < kLoseInterest && self[dist_to_lure] > 0)
    {
        self[has_interest] = false;
        self[direction] += self[image_yscale] * 100 / self[dist_to_lure];
        self[speed] *= 0.5;
        self[speed] = max(self[speed], 0.5);
    }
    else if (Flag(self[has_interest]))
        pwl::inherited();
    else
    {
        self[direction_to_lure] = point_direction(self[x], self[y], lure.x, lure.y);
        self[hspeed] += lengthdir_x(0.1, self[direction_to_lure]);
        self[vspeed] += lengthdir_y(0.1, self[direction_to_lure]);
    }
    if (point_distance(self[x], self[y], self[start_x], self[start_y]) > kStray) self[state] = fs_returning;
}

// The bite: the standard one, then a new trail at the start of the route and a fresh fight.
PWL_EVENT(Cave_Shark, User, 7)
{
    using namespace game::species::huge;
    pwl::inherited();
    if (self[trail] >= 0 && instance_exists(self[trail])) pwl::with(self[trail], [&] { instance_destroy(); });
    self[trail] = instance_create(self[x], self[y], Pather.index());
    pwl::with(self[trail], [&] { path_start(pth_cave_shark.index(), 0, game::kPathReverse, true); });
    ArmFight(self);
}

PWL_EVENT(Cave_Shark, User, 3)
{
    using namespace game::species::huge;
    pwl::inherited();
    self[fatigue] = 0;
    const bool hasTrail = HasTrail(self);
    const Place t = hasTrail ? ReadPlace(self[trail]) : Place{self[x], self[y]};
    self[target_angle] = point_direction(self[x], self[y], t.x, t.y);
    DragOrRest(self, kRestLine, kRefillStep);
    if (self[y] < kGiveUpLine)
    {
        self[isDragging] = false;
        self[stamina] = 0;
    }
    TrailerPull(self, Flag(self[isDragging]), 30);
    if (Flag(Lure[wasJustReeling])) self[thrall_force] = 15;
    self[nearest_bulbfish] = instance_nearest(self[x], self[y], Bulbfish.index());
    const pwl::Value bulb = self[nearest_bulbfish];
    if (bulb > 0 && Read(bulb, light2) > 0)
    {
        const Place b = ReadPlace(bulb);
        const pwl::Value gap = point_distance(self[x], self[y], b.x, b.y);
        if (gap < kBulbReach)
        {
            self[isDragging] = false;
            self[thrall_force] = 0;
        }
        else
            self[thrall_force] *= clamp((gap - kBulbReach) / kBulbFade, 0, 1);
    }
    if (hasTrail)
    {
        // The shark's own place and drag, read before the visit makes the trail the current instance.
        const pwl::Value gap = point_distance(self[x], self[y], t.x, t.y);
        const bool dragging = Flag(self[isDragging]);
        for (pwl::Instance& tr : pwl::with(self[trail]))
        {
            tr[path_speed] = gap > 200 ? 5 : 25;
            if (Flag(tr[reachedEnd])) tr[path_speed] = 0;
            if (Flag(Lure[game::fish::record::fowled])) tr[path_speed] = 0;
            if (!dragging) tr[path_speed] = 0;
        }
    }
    self[full_reset] = false;
}

// Returning: along the trail back to the route's start, then home the standard way.
PWL_EVENT(Cave_Shark, User, 2)
{
    using namespace game::species::huge;
    if (HasTrail(self) && !Flag(self[full_reset]))
    {
        const Place t = ReadPlace(self[trail]);
        for (pwl::Instance& tr : pwl::with(self[trail]))
            tr[path_speed] = -10;
        self[direction] = point_direction(self[x], self[y], t.x, t.y);
        self[speed] = point_distance(self[x], self[y], t.x, t.y) * 0.2;
        if (Read(self[trail], game::fish::record::path_position) < 0.01) self[full_reset] = true;
    }
    else
        fish_standard_step2();
}
