// Crayfin: the medium companion a Chompy makes for itself. It escorts its target on an elastic pull towards a point
// a small random lead off it, is afraid of the lure (an afraid bite backs off instead) and, with nothing to escort,
// darts from a near lure or, once its Chompy has been hooked and it is no longer afraid, heads out before the player.
// It keeps between y 2000 and 3000 and hides at night.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var afraid{"afraid"}, fleeing{"fleeing"}, lead_x{"lead_x"}, lead_y{"lead_y"};

constexpr double kLureNear = 100, kDartWithin = 500, kEscortPull = 0.1, kEscortDrag = 0.85, kLeadChance = 1.0 / 60,
                 kLead = 50, kBandTop = 2000, kBandBottom = 3000, kAheadOfPlayer = 500, kAheadDepth = 1394,
                 kHideFloor = 13800, kHideRise = 0.05;
const rows::Row kCrayfin{"Crayfin", rows::Start::Still,
                         rows::PathlessLunge(500, 505, 18.5) + rows::Worth(34500, 15000) + rows::Steps{{target, -1}},
                         rows::Steps{{translucent, true}, {deepfish, true}, {pal, -1}} + rows::TurningFight() +
                             rows::Steps{{stayOutAtNight, false},
                                         {start_y, 6000},
                                         {afraid, true},
                                         {fleeing, false},
                                         {lead_x, 0},
                                         {lead_y, 0},
                                         {sleepUnderChasm, false}}};
} // namespace
} // namespace game::species::late

SPECIES_ROW_CREATE(Crayfin, game::species::late::kCrayfin)

// The escort step.
PWL_EVENT(Crayfin, User, 0)
{
    using namespace game::species::late;
    fish_lunge(0, 0, 0, 0, 0);
    fish_avoid_wall_stun(130, 90);
    fish_update_target_coords();
    const LurePlace lure = ReadLure();
    // With no Lure in the room there is nothing to back off from.
    if (!lure.exists || point_distance(lure.x, lure.y, self[x], self[y]) > kLureNear) self[fleeing] = false;
    if (!Flag(self[fleeing])) fish_lunge(0, 0, 0, 0, 0);
    const pwl::Instance escorted = self[target] >= 0 ? Live(self[target]) : pwl::Instance{};
    if (escorted && escorted[state] != fs_caught && escorted[state] != fs_dead)
    {
        self[target_x] += self[lead_x];
        self[target_y] += self[lead_y];
        fish_elast_towards_target(kEscortPull, kEscortDrag);
    }
    else if (Flag(self[afraid]))
    {
        if (lure.exists)
        {
            self[distance] = point_distance(lure.x, lure.y, self[x], self[y]);
            self[dir] = point_direction(lure.x, lure.y, self[x], self[y]);
            if (self[distance] < kDartWithin)
            {
                self[hspeed] += lengthdir_x(self[distance], self[dir]);
                self[vspeed] += lengthdir_y(self[distance], self[dir]);
            }
        }
    }
    else
    {
        self[target_x] = ReadPlace(Keeper.index()).x + kAheadOfPlayer;
        self[target_y] = kAheadDepth;
        fish_elast_towards_target(kEscortPull, kEscortDrag);
    }
    if (random(1) < kLeadChance)
    {
        self[lead_x] = random(kLead) - kLead / 2;
        self[lead_y] = random(kLead) - kLead / 2;
    }
    if (self[y] < kBandTop) self[vspeed] += 1;
    if (self[y] > kBandBottom) self[vspeed] -= 1;
}

PWL_EVENT(Crayfin, User, 2)
{
    game::species::late::OneTestReturn(self);
}

// Hooked: it never drags, and it is afraid again.
PWL_EVENT(Crayfin, User, 3)
{
    using namespace game::species::late;
    self[isDragging] = false;
    self[afraid] = true;
    pwl::inherited();
}

// The bite: an afraid Crayfin undoes its step and backs off.
PWL_EVENT(Crayfin, User, 7)
{
    using namespace game::species::late;
    if (!Flag(self[afraid]))
    {
        pwl::inherited();
        return;
    }
    self[x] = self[xprevious];
    self[y] = self[yprevious];
    self[speed] = -self[speed];
    self[fleeing] = true;
    self[state] = fs_onpath;
}

PWL_EVENT(Crayfin, User, 12)
{
    self[game::species::late::isVisible] = true;
}

PWL_EVENT(Crayfin, User, 15)
{
    using namespace game::species::late;
    pwl::inherited();
    fish_avoid_wall(100);
    if (self[y] > kHideFloor) self[vspeed] -= kHideRise;
}
