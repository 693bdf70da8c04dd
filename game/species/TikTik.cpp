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

bool Night()
{
    return Flag(is_it_night());
}
} // namespace
} // namespace game::species::late

PWL_EVENT(Tik_Tik, Create, 0)
{
    using namespace game::species::late;
    SetLunge(self, 100, 120, 12.5);
    self[hasPath] = false;
    self[BASE_VALUE] = 19000;
    self[XP_VALUE] = 1500;
    pwl::inherited();
    self[depth] = -18.4;
    self[limp_frames] = -1;
    self[thrall_frames] = -1;
    self[thrall_force] = 25;
    self[RESPAWN_DELAY] = 86400000;
    self[MAX_STAMINA] = 250;
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    self[stayOutAtNight] = true;
    self[trail] = -1;
    self[target] = -1;
    self[deepfish] = false;
    self[avoid_large_range] = 40;
    self[avoid_large_force] = 0.1;
    self[relax_speed] = 10;
    self[max_speed] = 22;
    self[min_speed] = 10;
    self[drag_coefficient] = 0.9995;
    self[target_index] = self[object_index];
    self[min_y] = 1394;
    self[max_y] = 2500;
    self[min_x] = 14000;
    self[v_correct] = 1;
    self[h_correct] = 1;
    self[boost] = false;
    self[chase_rate] = 0.0001;
    self[chase_drag] = 0.99;
    self[max_x] = 22000;
}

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
