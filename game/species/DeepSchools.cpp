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
void DeepAfter(pwl::Instance& self)
{
    self[stunned] = false;
    self[scrape] = 0;
    self[deepfish] = true;
    self[pal] = -1;
}
void Launch(pwl::Instance& self)
{
    self[stamina] = self[MAX_STAMINA];
    self[direction] = pwl::Library::random(360);
    self[speed] = 10;
    self[stayOutAtNight] = true;
}
} // namespace
} // namespace game::species::late

// ---- Carver ----

PWL_EVENT(Carver, Create, 0)
{
    using namespace game::species::late;
    SetLunge(self, 90, 91, 12);
    self[hasPath] = false;
    self[BASE_VALUE] = 2100;
    self[XP_VALUE] = 500;
    pwl::inherited();
    DeepAfter(self);
    self[RESPAWN_DELAY] = 259200000;
    self[limp_frames] = -1;
    self[thrall_frames] = -1;
    self[thrall_force] = 20;
    self[MAX_STAMINA] = 200;
    Launch(self);
    self[trail] = -1;
}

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

PWL_EVENT(Cavefish, Create, 0)
{
    using namespace game::species::late;
    SetLunge(self, 120, 130, 9);
    self[hasPath] = false;
    self[BASE_VALUE] = 5800;
    self[XP_VALUE] = 2000;
    pwl::inherited();
    DeepAfter(self);
    self[RESPAWN_DELAY] = 21600000;
    self[limp_frames] = 45;
    self[thrall_frames] = 20;
    self[MAX_STAMINA] = 100;
    Launch(self);
}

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

PWL_EVENT(Nightfish_Sire, Create, 0)
{
    using namespace game::species::late;
    SetLunge(self, 120, 130, 9);
    self[hasPath] = false;
    self[BASE_VALUE] = 180000;
    self[XP_VALUE] = 6000;
    pwl::inherited();
    DeepAfter(self);
    self[snob] = -1;
    self[snob_delay] = 0;
    self[RESPAWN_DELAY] = 21600000;
    self[limp_frames] = 45;
    self[thrall_frames] = 20;
    self[MAX_STAMINA] = 100;
    Launch(self);
}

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
