// Tik_Tik: a fast late large fish in a fixed home box off x 14000. By day it takes random boosts, which speed it
// only while it is in the water (a boost that carried on above the surface sent it climbing into the sky); at night it
// keeps a speed band and hands its target on along chains of late large fish (never to itself). Its step caps its
// speed at 20. It bites with a trail from its start point, fights along it in the early form and follows it back,
// scaled by the frame time.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var boost{"boost"};
constexpr double kBoostChance = 1.0 / 60, kBoost = 3.5, kBoostSteps = 120, kSlowFloor = 5, kFastCeiling = 10,
                 kNightDamping = 0.95, kTopSpeed = 20;
constexpr int32_t kBoostAlarm = 2;
// Above this line the class's steering only lets the fish fall back into the water.
constexpr double kSurface = 1204;
// The class's right limit of the home box of a fish without a target.
constexpr double kBoxRightLimit = 23000;

bool Night()
{
    return Flag(is_it_night());
}

// The trailers' fight, and its home box (fixed, off x 14000), its class's chase slower and held longer.
const rows::Row kTikTik{"Tik_Tik", rows::Start::Still, rows::PathlessLunge(100, 120, 12.5) + rows::Worth(19000, 1500),
                        TrailerFight() + rows::Steps{{stayOutAtNight, true},
                                                     {trail, -1},
                                                     {target, -1},
                                                     {deepfish, false},
                                                     {avoid_large_range, 40},
                                                     {avoid_large_force, 0.1},
                                                     {relax_speed, 10},
                                                     {max_speed, 22},
                                                     {min_speed, 10},
                                                     {drag_coefficient, 0.9995},
                                                     rows::Copy(target_index, object_index),
                                                     {min_y, 1394},
                                                     {max_y, 2500},
                                                     {min_x, 14000},
                                                     {v_correct, 1},
                                                     {h_correct, 1},
                                                     {boost, false},
                                                     {chase_rate, 0.0001},
                                                     {chase_drag, 0.99},
                                                     {max_x, 22000}}};
} // namespace
} // namespace game::species::late

SPECIES_ROW_CREATE(Tik_Tik, game::species::late::kTikTik)

PWL_EVENT(Tik_Tik, Step, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (self[speed] > kTopSpeed) self[speed] = kTopSpeed;
}

PWL_EVENT(Tik_Tik, Alarm, 2)
{
    self[game::species::late::boost] = false;
}

// The class's steering, the day's boosts (in the water), the night's speed band and hand-over.
PWL_EVENT(Tik_Tik, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (random(1) < kBoostChance && !Night())
    {
        self[boost] = true;
        self[pwl::Library::alarm][kBoostAlarm] = kBoostSteps;
    }
    // A boost speeds the fish through the water; above the surface it would keep it climbing against its fall, so it
    // gives no speed there.
    if (Flag(self[boost]) && self[y] >= kSurface) self[speed] += kBoost * FrameFactor();
    // The class pushes a fish without a target back into its home box, and a chasing fish is pulled towards its
    // target, but both by less than this fish's speed floor, which restores the speed along the old heading: a Tik_Tik
    // swimming level out of its box never turned, nor did one chasing it, and both swam out of the room for good. Past
    // the box's left side or the class's right limit, heading out, it turns about instead. So below the box's bottom:
    // chasing each other by day, with a boost along a heading down, the pair dived to the deep floor (y 15,226) and
    // spent a quarter of the day below y 5000.
    if ((self[x] < self[min_x] && self[hspeed] < 0) || (self[x] > kBoxRightLimit && self[hspeed] > 0))
        self[hspeed] = -self[hspeed];
    if (self[y] > self[max_y] && self[vspeed] > 0) self[vspeed] = -self[vspeed];
    // At night the pair chase each other on a weak pull inside the speed band, and that chase settled between the
    // class's line and the water line, the whole fish out of the water for minutes: it sinks there instead.
    if (self[y] < game::fish::kWaterLine) self[vspeed] += 1;
    // The breakable rocks stand in its water and are no walls: the class's wall avoidance does not see them.
    game::fish::behaviour::BackOutOfRock(self, game::fish::behaviour::BreakableRock);
    if (Night())
    {
        if (self[speed] < kSlowFloor) self[speed] /= kNightDamping;
        if (self[speed] > kFastCeiling) self[speed] *= kNightDamping;
        // The hand-over never makes the fish its own target: the two Tik_Tiks chasing each other would each hand over
        // to itself, and a fish chasing itself has no pull left and swims on straight out of the room for good.
        if (self[target] > 0)
        {
            const pwl::Instance chased = Live(self[target]);
            if (chased && object_is_ancestor(chased[object_index], FishLargeLate.index()) && chased[target] > 0 &&
                chased[target] != self[id])
                self[target] = chased[target];
        }
    }
}

// Fleeing: the flight steers off walls only, and a Tik_Tik fleeing a hunter ran on into a breakable rock by day.
// From the rock it turns back, as it does swimming.
PWL_EVENT(Tik_Tik, User, 13)
{
    pwl::inherited();
    game::fish::behaviour::BackOutOfRock(self, game::fish::behaviour::BreakableRock);
}

PWL_EVENT(Tik_Tik, User, 2)
{
    game::species::late::TrailReturn(self, true);
}

PWL_EVENT(Tik_Tik, User, 3)
{
    game::species::late::EarlyFight(self, game::species::late::kTikTikFight);
    pwl::inherited();
}

PWL_EVENT(Tik_Tik, User, 7)
{
    game::species::late::TrailBite(self, game::species::late::kTikTikBite);
}
