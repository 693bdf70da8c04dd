// Ray: a large fish of the deep with no path. It glides sideways at 5 or more, sinking slowly, rises after meeting a
// wall or when the ground lies under both its wings, and turns its side at random about once every 150 steps. It is
// not turned back below the deep line, stays out at night, and on the line never starts a pull of its own.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
using game::fish::behaviour::scrape;
using game::fish::behaviour::Wall;

pwl::Var horizontal_direction{"horizontal_direction"}, lure_deep{"deep"};

constexpr double kGlide = 5, kWing = 800, kBelow = 100, kFloorLift = 0.3, kStun = 20, kSink = 0.08, kRise = 0.06,
                 kTurnChance = 1.0 / 150, kSlack = 1e-5;
constexpr TurnGains kRayTurn{0.05, 0.8, 0.005, 0.1};

// The special state's run to the far east, its hiding from a deep lure, and its end at night.
constexpr double kFarEast = 30800, kDrop = 20000, kHideGap = 1000;

const rows::Row kRay{"Ray", rows::Start::Still, rows::PathlessLunge(150, 165, 5.5) + rows::Worth(15000, 1000),
                     rows::Steps{{deepfish, true},
                                 {limp_frames, -1},
                                 {thrall_frames, 1},
                                 {thrall_force, 2.5},
                                 {RESPAWN_DELAY, 1200000},
                                 {MAX_STAMINA, 200},
                                 {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Ray, Create, 0)
{
    using namespace game::species::runone;
    rows::CreateFromRow(self, kRay);
    // Off to the left or to the right, at random.
    self[horizontal_direction] = irandom(1) * 2 - 1;
}

// The glide: the lunge and flight checks, the wall steering, the lift off the ground, the slow sink, the side.
PWL_EVENT(Ray, User, 0)
{
    using namespace game::species::runone;
    fish_lunge();
    fish_fleehuge();
    fish_avoid_wall_stun(120, kStun);
    if (collision_point(self[x] + kWing, self[y] + kBelow, Wall.index(), true, false) >= 0 &&
        collision_point(self[x] - kWing, self[y] + kBelow, Wall.index(), true, false) >= 0)
    {
        self[vspeed] -= kFloorLift;
        self[stunned] = kStun;
    }
    if (!Flag(self[stunned]) && !Flag(self[scrape]))
        self[vspeed] += kSink;
    else
        self[vspeed] -= kRise;
    self[hspeed] = -(max(kGlide, pwl::Library::abs(self[hspeed])) * self[horizontal_direction]);
    if (random(1) < kTurnChance - kSlack) self[horizontal_direction] = -self[horizontal_direction];
}

PWL_EVENT(Ray, User, 3)
{
    using namespace game::species::runone;
    self[isDragging] = false;
    AlignHeading(self, kRayTurn);
    pwl::inherited();
}

// The special state: nothing sends a Ray there yet. It runs east at about its lunge speed, hides from a lure deep and
// far above or below it, and goes home at night.
PWL_EVENT(Ray, User, 8)
{
    using namespace game::species::runone;
    if (self[x] < kFarEast)
    {
        if (self[speed] < self[LUNGE_SPEED]) self[speed] += 0.1;
        if (self[speed] > self[LUNGE_SPEED] + 1) self[speed] -= 0.5;
        if (self[x] > kDrop) self[vspeed] += 0.2;
        self[hspeed] += 0.2;
    }
    else
        self[speed] = self[speed] * 0.8;
    const LurePlace lure = ReadLure();
    self[visible] =
        !(lure.exists && Flag(Read(Lure.index(), lure_deep)) && pwl::Library::abs(lure.y - self[y]) > kHideGap);
    if (Flag(is_it_night())) self[state] = fs_returning;
}
