// The Nightfish: a medium schooling fish of the night. At night it swims its lap with pulsed speed; by day it leaves
// the lap for the deep along three waypoints and keeps with the nearest Nightfish Sire, and at nightfall it climbs
// back along three more to its start point. On the line it drags while it has strength, away from the tether point
// and then swinging down to 225 degrees.
#include "environment/Environment.h"
#include "species/Rows.h"
#include "species/Species.h"

namespace game::species
{
namespace
{
using game::fish::behaviour::instance_nearest;
using game::fish::behaviour::target;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;

pwl::Object NightfishSire{"Nightfish_Sire", 93};
pwl::Var route_step{"step"}, target_angle{"target_angle"}, isVisible{"isVisible"};

// The day route down into the deep and the night route back up, waypoint by waypoint.
constexpr double kDayRoute[3][2] = {{5000, 4000}, {6200, 5000}, {3700, 7800}};
constexpr double kNightRoute[3][2] = {{3850, 7200}, {6200, 5000}, {5000, 4000}};
constexpr double kDayReach = 100, kDaySpeed = 5, kNightSpeed = 3, kTurnFloor = 225;

bool Night()
{
    return game::environment::Flag(is_it_night());
}
const rows::Row kNightfish{"Nightfish", rows::Start::Still,
                           rows::Lunge(100, 105, 13.5) + rows::Path(3, 12, 10, 0.5, 8) + rows::Worth(17500, 4500),
                           rows::NightFight() +
                               rows::Steps{{stayOutAtNight, true}, {deepfish, true}, {route_step, 0}, {pal, -1}}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(Nightfish, game::species::kNightfish)

// On its lap: the medium fish's step, then off the lap for the deep once it is day.
PWL_EVENT(Nightfish, User, 0)
{
    using namespace game::species;
    pwl::inherited();
    if (!Night())
    {
        self[route_step] = 0;
        self[path_endaction] = 0;
        path_end();
        self[state] = fs_special;
    }
}

// Returning: the night route up (a waypoint counts once the fish is above it), then the usual way home.
PWL_EVENT(Nightfish, User, 2)
{
    using namespace game::species;
    fish_avoid_wall_stun(100, 10);
    const pwl::Value at = self[route_step];
    if (at <= 0 || at == 1 || at == 2)
    {
        const int leg = at <= 0 ? 0 : static_cast<int>(at.real());
        self[target_x] = kNightRoute[leg][0];
        self[target_y] = kNightRoute[leg][1];
    }
    else
        pwl::inherited();
    if (self[y] < self[target_y] && self[route_step] < 3) self[route_step] += 1;
    if (!self[stunned] && self[route_step] < 3)
    {
        fish_flock(150, 0.2);
        self[hspeed] += (self[target_x] - self[x]) * 0.01;
        self[vspeed] += (self[target_y] - self[y]) * 0.01;
        self[speed] = self[speed] * 0.7;
    }
    if (self[speed] < kNightSpeed) self[speed] = kNightSpeed;
}

// Hooked: drags while it has more than 20 stamina, pulling straight away from the tether point while it has more
// than half, then turning down to 225 degrees.
PWL_EVENT(Nightfish, User, 3)
{
    using namespace game::species;
    if (self[stamina] > 20) self[isDragging] = true;
    if (self[isDragging])
    {
        if (self[stamina] / self[MAX_STAMINA] > 0.5)
        {
            const pwl::Value tx = Read(Lure.index(), tether_x), ty = Read(Lure.index(), tether_y);
            if (!tx.undefined() && !ty.undefined()) self[target_angle] = point_direction(tx, ty, self[x], self[y]);
        }
        else
        {
            self[target_angle] -= 5;
            if (self[target_angle] < kTurnFloor) self[target_angle] = kTurnFloor;
        }
    }
    pwl::inherited();
}

// By day: down the day route, then with the nearest Sire (or where it is, when there is none); home at nightfall.
PWL_EVENT(Nightfish, User, 8)
{
    using namespace game::species;
    const pwl::Value at = self[route_step];
    if (at == 0 || at == 1 || at == 2)
    {
        const int leg = static_cast<int>(at.real());
        self[target_x] = kDayRoute[leg][0];
        self[target_y] = kDayRoute[leg][1];
    }
    else
    {
        self[target] = instance_nearest(self[x], self[y], NightfishSire.index());
        const Place sire = self[target] > 0 ? ReadPlace(self[target]) : Place{};
        self[target_x] = sire.x.undefined() ? pwl::Value(self[x]) : sire.x;
        self[target_y] = sire.y.undefined() ? pwl::Value(self[y]) : sire.y;
    }
    if (point_distance(self[target_x], self[target_y], self[x], self[y]) < kDayReach && self[route_step] < 3)
        self[route_step] += 1;
    fish_avoid_wall_stun(100, 90);
    if (!self[stunned])
    {
        fish_flock(150, 0.02);
        self[hspeed] += (self[target_x] - self[x]) * 0.1;
        self[vspeed] += (self[target_y] - self[y]) * 0.1;
        self[speed] = self[speed] * 0.7;
    }
    if (self[speed] < kDaySpeed) self[speed] = kDaySpeed;
    // Above the water line it sinks back, as the schools do. With no Sire about (the game thins far fish out, and a
    // thinned Sire is none), it holds its heading at the day floor's speed, turned only by the walls and its school;
    // heading up, nothing turned it, and a whole school swam out of the water and up out of the room for the day.
    if (self[y] < game::fish::kWaterLine) self[vspeed] += 1;
    // So turned by the walls alone, it swam into the rock slope under the bank and stayed in it all day, and into the
    // night chasm's walls: from the rocks that are no walls it turns back, as the roamers do.
    {
        using namespace game::fish::behaviour;
        BackOutOfRocks(self, {&Bank, &BankRock, &SeabedRock, &ReefRock, &BreakableRock, &CaveRockBig, &ChasmWall});
    }
    if (Night())
    {
        self[route_step] = 0;
        self[state] = fs_returning;
    }
}

PWL_EVENT(Nightfish, User, 12)
{
    using namespace game::species;
    self[isVisible] = true;
}
