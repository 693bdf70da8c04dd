// The deep schools: the Carver (medium), the Cavefish and the Nightfish Sire (large) follow no path. They school
// loosely with the nearest of their own kind, sink below y 5000, are pulled back once they stray from their start
// point and turn off the walls with a stun. The Nightfish Sire also hunts Snobfish near the lure, and takes a hooked
// one's place on the line; the Carver fights along a trail in the early form.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var snob{"snob"}, snob_delay{"snob_delay"};
pwl::Sound snd_trail{"snd_trail", 6};

constexpr double kLookNear = 1000, kLookBehind = -100, kLookRadius = 45, kChase = 300, kChasePull = 0.1, kKill = 20,
                 kAfterKill = 10;

// The Nightfish Sire's hunt: a Snobfish just behind it while it is near the lure, pulled in and killed at 20 pixels.
void HuntSnobfish(pwl::Instance& self)
{
    if (Lure[hookedFishSize] > 0 && Read(Lure[fish_on_hook], object_index) == Snobfish.index())
        fish_lunge(0, 0, 0, 0, 0);
    const LurePlace lure = ReadLure();
    if (self[snob_delay] <= 0 && self[snob] <= 0 && lure.exists &&
        point_distance(self[x], self[y], lure.x, lure.y) < kLookNear)
        self[snob] = collision_circle(self[x] + lengthdir_x(kLookBehind, self[direction]),
                                      self[y] + lengthdir_y(kLookBehind, self[direction]), kLookRadius,
                                      Snobfish.index(), false, true);
    if (self[snob_delay] > 0) self[snob_delay] -= 1;
    if (!(self[snob] > 0)) return;
    const pwl::Instance prey = Live(self[snob]);
    if (!prey || prey[state] == fs_dead)
    {
        self[snob] = -1;
        return;
    }
    const pwl::Value gap = point_distance(self[x], self[y], prey[x], prey[y]);
    if (!(gap < kChase))
    {
        self[snob] = -1;
        return;
    }
    self[hspeed] += (prey[x] - self[x]) * kChasePull;
    self[vspeed] += (prey[y] - self[y]) * kChasePull;
    if (!(gap < kKill)) return;
    if (prey[state] == fs_hooked)
    {
        const pwl::Value me = self[id], mySize = self[game::fish::size];
        for (pwl::Instance& lureInstance : pwl::with(Lure))
        {
            lureInstance[fish_on_hook] = me;
            lureInstance[hookedFishSize] = mySize;
        }
        self[state] = fs_hooked;
    }
    for (pwl::Instance& killed : pwl::with(self[snob]))
    {
        blood_burst_at_xy(killed[x], killed[y]);
        audio_play_sound(snd_trail.index(), 0, false);
        instance_destroy();
        fish_die();
    }
    self[snob_delay] = kAfterKill;
    self[snob] = -1;
}

// What the three set after their parent's Create.
// After the parent's Create, first: not stunned, no scrape yet, a deep fish with no schoolmate; last: full stamina,
// off at 10 in a random direction, out at night.
constexpr rows::Steps DeepAfter()
{
    return {{stunned, false}, {scrape, 0}, {deepfish, true}, {pal, -1}};
}
constexpr rows::Steps Launch()
{
    return {rows::Copy(stamina, MAX_STAMINA), rows::Draw(direction, 360), {speed, 10}, {stayOutAtNight, true}};
}

const rows::Row kCarverCreate{"Carver", rows::Start::Still, rows::PathlessLunge(90, 91, 12) + rows::Worth(2100, 500),
                              DeepAfter() +
                                  rows::Steps{{RESPAWN_DELAY, 259200000},
                                              {limp_frames, -1},
                                              {thrall_frames, -1},
                                              {thrall_force, 20},
                                              {MAX_STAMINA, 200}} +
                                  Launch() + rows::Steps{{trail, -1}}};
const rows::Row kCavefishCreate{
    "Cavefish", rows::Start::Still, rows::PathlessLunge(120, 130, 9) + rows::Worth(5800, 2000),
    DeepAfter() + rows::Steps{{RESPAWN_DELAY, 21600000}, {limp_frames, 45}, {thrall_frames, 20}, {MAX_STAMINA, 100}} +
        Launch()};
const rows::Row kNightfishSireCreate{"Nightfish_Sire", rows::Start::Still,
                                     rows::PathlessLunge(120, 130, 9) + rows::Worth(180000, 6000),
                                     DeepAfter() +
                                         rows::Steps{{snob, -1},
                                                     {snob_delay, 0},
                                                     {RESPAWN_DELAY, 21600000},
                                                     {limp_frames, 45},
                                                     {thrall_frames, 20},
                                                     {MAX_STAMINA, 100}} +
                                         Launch()};
} // namespace
} // namespace game::species::late

// ---- Carver ----

SPECIES_ROW_CREATE(Carver, game::species::late::kCarverCreate)

PWL_EVENT(Carver, User, 0)
{
    game::species::late::DeepSchool(self, game::species::late::kCarver);
}

PWL_EVENT(Carver, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Carver, User, 3)
{
    pwl::inherited();
    game::species::late::EarlyFight(self, game::species::late::kCarverFight);
}

PWL_EVENT(Carver, User, 7)
{
    game::species::late::TrailBite(self, game::species::late::kCarverBite);
}

PWL_EVENT(Carver, User, 13)
{
    pwl::inherited();
    fish_avoid_wall(100);
}

// ---- Cavefish ----

SPECIES_ROW_CREATE(Cavefish, game::species::late::kCavefishCreate)

PWL_EVENT(Cavefish, User, 0)
{
    game::species::late::DeepSchool(self, game::species::late::kCavefish);
}

PWL_EVENT(Cavefish, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Cavefish, User, 3)
{
    self[game::fish::isDragging] = false;
    pwl::inherited();
}

PWL_EVENT(Cavefish, User, 12)
{
    self[game::species::late::isVisible] = true;
}

// Fleeing: only the walls; nothing here ends the flight.
PWL_EVENT(Cavefish, User, 13)
{
    fish_avoid_wall(100);
}

// ---- Nightfish_Sire ----

SPECIES_ROW_CREATE(Nightfish_Sire, game::species::late::kNightfishSireCreate)

PWL_EVENT(Nightfish_Sire, User, 0)
{
    using namespace game::species::late;
    DeepSchool(self, kNightfishSire, HuntSnobfish);
}

PWL_EVENT(Nightfish_Sire, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Nightfish_Sire, User, 13)
{
    fish_avoid_wall(100);
}
