// Dragon: a huge fish whose head draws a jaw and a neck, behind which ten segments, two pairs of arms and a tail
// follow (DragonBody.cpp). It swims a figure of eight about its spot (two circles of 800, 3.6 s each), keeps out of
// the sonar's view while the lure is shallow, opens its jaw as a lunge nears the lure and swings it while it swims.
// Only an Egg on the lure hooks it; otherwise it takes the bait, or bites a smaller fish on the hook, and sulks. On
// the line it fights in the Abyssal's bouts, and while it lies caught every Egg in the sea is gone.
#include "species/Parts.h"

namespace game::species::parts
{
namespace
{
pwl::Object DragonNeck{"DragonNeck", 298}, DragonJaw{"DragonJaw", 296}, SonarPanel{"SonarPanel", 449},
    Message_EatsEggs{"Message_EatsEggs", 381}, BigHook2{"BigHook2", 312};
pwl::Var neck{"neck"}, jaw{"jaw"}, spot_x{"spot_x"}, spot_y{"spot_y"}, spot_radius{"spot_radius"},
    spot_spin{"spot_spin"}, jaw_angle{"jaw_angle"}, ld{"ld"}, return_rate{"return_rate"}, t{"t"}, scalar{"scalar"},
    active{"active"}, shouldDraw{"shouldDraw"}, deep{"deep"}, modified_reel_speed{"modified_reel_speed"};

constexpr int32_t kBiteSound = 6;

// The sonar shows its picture while the Lure is shallow: the Dragon hides from it.
bool SonarWatching()
{
    return Flag(Read(SonarPanel.index(), active)) && Flag(Read(SonarPanel.index(), shouldDraw)) && !Flag(Lure[deep]);
}
// View 3's left edge and height (the sonar keeps it square, so L + H is its right edge).
struct SonarSpan
{
    pwl::Value left, size;
};
SonarSpan Span()
{
    return {__view_get(view_selector::x, kSonarView), __view_get(view_selector::height, kSonarView)};
}

pwl::Value Sign(const pwl::Value& v)
{
    return pwl::Library::sign(v);
}

// Closes half of the neck's angle gap, places it and the jaw on the head.
void PlaceNeckAndJaw(pwl::Instance& self)
{
    const pwl::Value hx = self[x], hy = self[y], xs = self[image_xscale], ys = self[image_yscale],
                     a = self[image_angle], d = self[depth];
    for (pwl::Instance& n : pwl::with(self[neck]))
    {
        n[x] = hx;
        n[y] = hy;
        n[image_xscale] = xs;
        n[image_yscale] = ys;
        n[image_angle] = n[image_angle] - angle_difference(n[image_angle], a) * 0.5;
        n[depth] = d + 0.1;
    }
    const pwl::Value s = Sign(ys);
    const pwl::Value st = self[state];
    if (st == fs_lunging)
    {
        const Place lure = ReadPlace(Lure.index());
        self[ld] = point_distance(hx, hy, lure.x, lure.y);
        const pwl::Value near = 1 - pwl::Library::min(pwl::Library::max(0, self[ld] - 100), 300) / pwl::Value(300);
        self[jaw_angle] = (pwl::Library::power(near, 3) * 40 - 20) * s;
    }
    else if (st == fs_hooked || st == fs_nothungry || st == fs_returning || st == fs_caught)
        self[jaw_angle] = -20 * s;
    else
        self[jaw_angle] = pwl::Library::sin(pwl::builtin(current_time) / 1000) * 20 * s;
    const pwl::Value ja = a + self[jaw_angle];
    for (pwl::Instance& j : pwl::with(self[jaw]))
    {
        j[x] = hx;
        j[y] = hy;
        j[image_xscale] = xs;
        j[image_yscale] = ys;
        j[image_angle] = ja;
        j[depth] = d - 0.1;
    }
}

// The Dragon takes the egg and is hooked.
void Hooked(pwl::Instance& self)
{
    Lure[fish_on_hook] = self[id];
    Lure[hookedFishSize] = self[size];
    self[state] = fs_hooked;
    blood_burst_at_xy(self[x], self[y]);
    audio_play_sound(kBiteSound, 0, false);
}

void Sulk(pwl::Instance& self)
{
    self[state] = fs_nothungry;
    self[pwl::Library::alarm][0] = self[NOTHUNGRY_TIMER];
}
} // namespace
} // namespace game::species::parts

PWL_EVENT(Dragon, Create, 0)
{
    using namespace game::species::parts;
    static const rows::Row row{"Dragon", rows::Start::Still,
                               rows::PathlessLunge(200, 2000, 12) + rows::Worth(1500000, 50000) +
                                   rows::Steps{{target, -1}},
                               GiantFight(-18.4, 0.2)};
    rows::CreateFromRow(self, row);
    self[neck] = instance_create(self[x], self[y], DragonNeck.index());
    self[jaw] = instance_create(self[x], self[y], DragonJaw.index());
    rows::Assign(self, {{clumsiness_coefficient, 0.95},
                        rows::Copy(spot_x, start_x),
                        rows::Copy(spot_y, start_y),
                        {spot_radius, 500},
                        {spot_spin, 1},
                        {maxSpeed, 100},
                        {stamina_recharge, 0},
                        {stamina_recharge_uses, kAbyssal.recharges},
                        {recharge_length, kAbyssal.firstRest},
                        {isDragging, true}});
}

PWL_EVENT(Dragon, Step, End)
{
    using namespace game::species::parts;
    pwl::inherited();
    PlaceNeckAndJaw(self);
    if (self[spot_x] > self[start_x])
    {
        self[return_rate] = 1;
        if (self[spot_x] > Read(Keeper.index(), x) + 500) self[return_rate] = 10;
        self[spot_x] -= self[return_rate];
    }
    const SonarSpan view = Span();
    if (SonarWatching() && self[x] > view.left && self[x] < view.left + view.size)
        self[spot_x] = view.left + view.size + 1500;
}

// Swimming: the target runs the figure of eight; near the sonar's view of a shallow lure the Dragon hides instead.
PWL_EVENT(Dragon, User, 0)
{
    using namespace game::species::parts;
    self[t] = pwl::builtin(current_time) / (10 * self[spot_spin]);
    const pwl::Value R = self[spot_radius] + 300, a = self[t] % 360;
    if (self[t] % 720 > 360)
    {
        self[target_x] = self[spot_x] + lengthdir_x(R, a);
        self[target_y] = self[spot_y] + lengthdir_y(R, a);
    }
    else
    {
        self[target_x] = self[spot_x] + lengthdir_x(R, a);
        self[target_y] = self[spot_y] + 2 * self[spot_radius] + lengthdir_y(R, -a);
    }
    const SonarSpan view = Span();
    const bool watching = SonarWatching();
    if (watching && self[x] > view.left - 500 && self[x] < view.left + view.size)
    {
        self[speed] *= 0.95;
        self[hspeed] += Sign(self[target_x] - self[x]) * 3;
        self[vspeed] += pwl::Library::sin(pwl::builtin(current_time) / 500) * 3;
        if (pwl::Library::abs(self[spot_y] - self[y]) > 500) self[vspeed] += Sign(self[spot_y] - self[y]) * 9;
        self[maxSpeed] = 120;
    }
    else
    {
        self[hspeed] += (self[target_x] - self[x]) * 0.01;
        self[vspeed] += (self[target_y] - self[y]) * 0.01;
        self[speed] *= 0.91;
        self[maxSpeed] = 30;
    }
    if (!watching) fish_lunge(0, 0, 0, 0, 0);
    self[full_reset] = false;
}

// Lunging: towards the hook point, giving up on a catch its size or larger, a dead catch, a hat, or a lure out of
// the water; the lunge speed follows the lure (far: the distance; near a shallow lure: the reeling speed + 3).
PWL_EVENT(Dragon, User, 1)
{
    using namespace game::species::parts;
    const LurePlace lure = ReadLure();
    const pwl::Value hx = HookX(lure), hy = HookY(lure);
    self[distance] = point_distance(self[x], self[y], hx, hy);
    self[dir] = point_direction(self[x], self[y], hx, hy);
    const pwl::Value c = self[clumsiness_coefficient];
    self[speed] *= c;
    self[hspeed] += lengthdir_x(self[LUNGE_SPEED] * (1 - c), self[dir]);
    self[vspeed] += lengthdir_y(self[LUNGE_SPEED] * (1 - c), self[dir]);
    self[stamina] = self[MAX_STAMINA];

    const pwl::Value hooked = Lure[hookedFishSize], f = Lure[fish_on_hook];
    const bool alive = hooked <= 0 || (f > 0 && instance_exists(f) && Read(f, life) > 0);
    const bool goOn = self[distance] <= self[LUNGE_RANGE_STOP] * self[base_lunge_mod] + self[base_lunge_offset] &&
                      hooked < self[size] && Flag(Lure[near_the_water]) && alive && !Flag(Lure[hasEquipment]);
    if (!goOn) self[state] = fs_returning;

    if (self[distance] < self[LUNGE_SPEED] * FrameFactor() + 5 && self[state] == fs_lunging)
    {
        if (instance_exists(game::rod::Bomb.index()) && Read(game::rod::Bomb.index(), pal) <= 0)
            pwl::with(game::rod::Bomb, [] { game::fish::event_user(0); });
        else
            event_user(7);
    }
    if (self[y] < 1244) self[vspeed] += 1;
    ArmFight(self, kAbyssal);

    const pwl::Value d = LureDistance(self), lureY = Read(Lure.index(), y);
    if (d > 1000)
        self[LUNGE_SPEED] = FarLungeSpeed(d);
    else if (lureY <= 5294)
    {
        self[scalar] = pwl::Library::clamp(1 - (lureY - 2294) / 4000, 0, 1);
        self[LUNGE_SPEED] = 12 * (1 - self[scalar]) + (Lure[modified_reel_speed] + 3) * self[scalar];
    }
    else
        self[LUNGE_SPEED] = 12;
}

// The bite: an egg on a bare hook hooks it; bait alone is taken (a big hook fitted is no use, it says); a smaller,
// living, bitable fish on the hook loses a point of life and stays there.
PWL_EVENT(Dragon, User, 7)
{
    using namespace game::species::parts;
    if (Lure[hookedFishSize] == 0)
    {
        if (Flag(Lure[hasEgg]))
        {
            Hooked(self);
            return;
        }
        if (instance_exists(BigHook.index()) || instance_exists(BigHook2.index()))
            instance_create(self[x], self[y], Message_EatsEggs.index());
        Lure[size] = -1;
        Sulk(self);
        return;
    }
    const pwl::Value f = Lure[fish_on_hook];
    if (!(f > 0) || !instance_exists(f)) return;
    if (!(Read(f, size) < self[size]) || !(Read(f, life) > 0) || Flag(Read(f, unbitable))) return;
    Write(f, life, Read(f, life) - 1);
    blood_burst_at_xy(self[x], self[y]);
    audio_play_sound(kBiteSound, 0, false);
    Sulk(self);
}

PWL_EVENT(Dragon, User, 3)
{
    game::species::parts::Bout(self, game::species::parts::kAbyssal);
}

// Caught: every egg in the sea is gone.
PWL_EVENT(Dragon, User, 4)
{
    pwl::inherited();
    pwl::with(game::rod::Egg, [] { game::fish::instance_destroy(); });
}

PWL_EVENT(Dragon, User, 14)
{
    game::species::parts::DrawHead(fish_dragondraw);
}

PWL_EVENT(Dragon, Draw, 0)
{
    game::fish::event_user(14);
}

// The key T hooks the Dragon at once; the Lure names the Dragon object (reads through it reach the first Dragon).
PWL_EVENT(Dragon, KeyPress, T)
{
    using namespace game::species::parts;
    self[state] = fs_hooked;
    Lure[fish_on_hook] = self[object_index];
}
