// Snoutfish: a deep medium fish with no path. Mostly it keeps below y 5000 and schools loosely with another
// Snoutfish; now and then it takes up a companion of another kind and hovers by it above that line. A wall knocks it
// senseless for 90 steps.
#include "fish/schools/Roamers.h"
#include "species/Rows.h"

namespace game::fish::roamers
{
namespace
{
constexpr double kLine = 5000;
constexpr double kSpacing = 130, kStrength = 0.03;

// The only active Snoutfish schools with itself: it takes itself as its partner while it swims (so the flocking keeps
// it until its next re-choice, which finds another Snoutfish once there is one) and, at distance 0 from it, is pushed
// its spacing times the strength along direction 0, 3.9 to the left each step.
void FlockAlone(pwl::Instance& self)
{
    if (instance_number(self[object_index]) > 1) return;
    if (self[state] != fs_onpath && self[state] != fs_special) return;
    self[pal] = self[id];
    self[impulse] = -kSpacing;
    self[hspeed] += lengthdir_x(self[impulse] * kStrength, 0);
    self[vspeed] += lengthdir_y(self[impulse] * kStrength, 0);
}
} // namespace
} // namespace game::fish::roamers

namespace game::fish::roamers
{
namespace
{
namespace rows = game::species::rows;
const rows::Row kSnoutfish{
    "Snoutfish", rows::Start::Still,
    rows::PathlessLunge(60, 65, 9) + rows::Worth(24500, 150) +
        rows::Steps{{target, -1}, {TARGET_TIMER, 18000}, rows::Draw(target_timer, 90), {stunned, 0}},
    rows::Steps{{deepfish, true}, {pal, -1}} + rows::TurningFight() +
        rows::Steps{{stayOutAtNight, true}, {start_y, 6000}, {thin_protected_forever, true}}};
} // namespace
} // namespace game::fish::roamers

SPECIES_ROW_CREATE(Snoutfish, game::fish::roamers::kSnoutfish)

PWL_EVENT(Snoutfish, User, 0)
{
    using namespace game::fish::roamers;
    fish_lunge(0, 0, 0, 0, 0);
    fish_update_target_coords();
    self[target_timer] -= 1;
    // A new companion only above the line; a draw of 0.3 or more gives none and sends its home far ahead and deep.
    if (self[target_timer] < 0 && self[y] < kLine)
    {
        self[target_timer] = self[TARGET_TIMER];
        self[roll] = random(1);
        const struct
        {
            double below;
            pwl::Object& kind;
        } companions[] = {{0.05, NodeSeraph}, {0.06, Cowfish},   {0.11, Turgeon},
                          {0.23, Puff},       {0.26, Clownfish}, {0.3, FishHuge}};
        bool chosen = false;
        for (const auto& row : companions)
            if (!chosen && self[roll] < row.below)
            {
                self[target] = fish_target_random_living_fish(row.kind.index());
                chosen = true;
            }
        if (!chosen)
        {
            self[target] = -1;
            self[start_x] = self[x] + sign(self[hspeed]) * 5000;
            self[start_y] = pwl::builtin(room_height) + 1000;
        }
    }
    if (self[stunned] <= 0)
    {
        if (self[target] < 0)
        {
            if (self[y] < kLine) self[vspeed] += 0.2;
            self[speed] = max(self[speed], 3);
            if (!fish_flock(kSpacing, kStrength)) FlockAlone(self);
        }
        else if (self[y] > kLine)
            self[vspeed] -= 0.2;
        else
        {
            const bool there = point_distance(self[x], self[y], self[target_x], self[target_y]) <= 30;
            fish_elast_towards_target(0.1, 0.85);
            if (there) self[speed] = 0.11;
        }
    }
    else
        self[stunned] -= 1;
    fish_avoid_wall(130);
    if (self[collided]) self[stunned] = 90;
    // Hovering by a companion down at the seabed or by the bank, or making for a home far ahead at the floor, it swam
    // into the seabed's rocks, the cave's and the night chasm's walls and the bank's shore: from a rock that is no wall
    // it turns back.
    game::fish::behaviour::BackOutOfRocks(
        self, {&SeabedRock, &ReefRock, &CaveRock, &CaveRockBig, &BreakableRock, &ChasmWall, &Bank, &BankRock});
}

PWL_EVENT(Snoutfish, User, 2)
{
    using namespace game::fish::roamers;
    if (!ReturnAtOnce(self)) pwl::inherited();
}
