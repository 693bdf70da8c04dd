// The rows of the Cusper family (`species/Rows.h`) and their Creates: the large base Cusper and the two medium bases
// (their steering fields: a target point where the fish is, its runs to the lure and home, drag, the speed band and
// the keep-off from large fish), the large members Old_Cusper and Blue_Cusper, the medium members Blooper, Blossip,
// Young_Cusper and Akuma, and the huge Great_Cusper. The Akuma adds its home by the day of the month.
#include "species/Cusper.h"
#include "species/Rows.h"

#include <array>

namespace game::species::cusper
{
namespace
{
pwl::Var current_day{"current_day"}, TARGET_TIMER{"TARGET_TIMER"}, target_timer{"target_timer"},
    angle_target_offset{"angle_target_offset"}, distance_target_offset{"distance_target_offset"},
    stamina_recharge_uses{"stamina_recharge_uses"}, recharge_length{"recharge_length"}, delayCounter{"delayCounter"};
pwl::Function date_set_timezone{"date_set_timezone"};
constexpr int32_t kUtc = 1;

using rows::Copy;
using rows::Draw;
using rows::PathlessLunge;
using rows::Steps;
using rows::Worth;

// The steering fields of the bases, after the parent's Create.
constexpr Steps Steering()
{
    return {{target, 1},
            Copy(target_x, x),
            Copy(target_y, y),
            {go_speed, 5},
            {return_speed, 40},
            {drag_coefficient, 0.9},
            {min_speed, 8},
            {max_speed, 100},
            {avoid_large_force, 0.05},
            {avoid_large_range, 1000}};
}
// The large fight of the large base and members: limp never, thrall one step, a weak pull; 200 stamina, always zoned.
constexpr Steps LargeFight(double respawn)
{
    return {{limp_frames, -1},   {thrall_frames, 1}, {thrall_force, 2.5},    {RESPAWN_DELAY, respawn},
            {image_xscale, 0.4}, {MAX_STAMINA, 200}, {stayOutAtNight, true}, {always_zoned, true}};
}
// The medium members' quick fight: 12 hours to respawn, staying out at night, clumsy.
constexpr Steps MediumFight()
{
    return {{RESPAWN_DELAY, 43200000},
            {limp_frames, 30},
            {thrall_frames, 5},
            {stayOutAtNight, true},
            {clumsiness_coefficient, 0.992}};
}
constexpr Steps Stamina(double most)
{
    return {{MAX_STAMINA, most}, {stamina, most}, {always_zoned, true}};
}

const std::array kRows = {
    rows::Row{"Cusper", rows::Start::Still, {}, LargeFight(1000) + Steps{{deepfish, true}} + Steering()},
    rows::Row{"MidCusper", rows::Start::Still, PathlessLunge(100, 110, 20),
              Steps{{RESPAWN_DELAY, 1000},
                    {limp_frames, 30},
                    {thrall_frames, 5},
                    {stayOutAtNight, true},
                    {clumsiness_coefficient, 0.992},
                    {image_xscale, 0.4}} +
                  Stamina(50) + Steps{{deepfish, true}} + Steering() +
                  Steps{{avoid_self_force, 0.01}, {avoid_self_range, 100}}},
    rows::Row{"Old_Cusper", rows::Start::Still, PathlessLunge(100, 110, 10) + Worth(38000, 4000),
              LargeFight(14400000) + Steps{{deepfish, true}}},
    rows::Row{"Blue_Cusper", rows::Start::Still, PathlessLunge(100, 110, 10) + Worth(12000, 3000),
              LargeFight(14400000)},
    rows::Row{"Blooper", rows::Start::Still, PathlessLunge(100, 110, 20) + Worth(5000, 150),
              MediumFight() + Stamina(50) + Steps{{thin_protected_forever, true}}},
    rows::Row{"Blossip", rows::Start::Still, PathlessLunge(100, 110, 20) + Worth(5000, 150),
              MediumFight() + Steps{{image_xscale, 0.35}, {target, -1}} + Stamina(50)},
    rows::Row{"Young_Cusper", rows::Start::Still, PathlessLunge(100, 110, 20) + Worth(5000, 150),
              MediumFight() +
                  Steps{{TARGET_TIMER, 1000},
                        Draw(target_timer, 1000),
                        {target, -1},
                        Draw(angle_target_offset, 220),
                        {distance_target_offset, 500}} +
                  Stamina(50)},
    rows::Row{"Akuma", rows::Start::Still, PathlessLunge(100, 110, 20) + Worth(130000, 5000),
              Steps{{RESPAWN_DELAY, 43200000},
                    {limp_frames, 5},
                    {thrall_frames, 300},
                    {stayOutAtNight, true},
                    {clumsiness_coefficient, 0.992},
                    {image_xscale, 0.4},
                    {target, -1}} +
                  Stamina(100)},
    rows::Row{"Great_Cusper", rows::Start::Still, PathlessLunge(1000, 1100, 8) + Worth(500000, 15500),
              Steps{{display_size, 4},
                    {limp_frames, -1},
                    {thrall_frames, -1},
                    {thrall_force, 2.5},
                    {RESPAWN_DELAY, 86400000},
                    {MAX_STAMINA, 300},
                    Copy(target_x, start_x),
                    Copy(target_y, start_y),
                    {stayOutAtNight, true},
                    {stamina_recharge_uses, 10},
                    {recharge_length, 60},
                    {drag_coefficient, 0.9},
                    {max_speed, 10},
                    {min_speed, 1},
                    {delayCounter, 0}}},
};

// The Akuma once its home is placed: the fish there, steering for it, its depth where it was made, and its keep-off
// from its fellows.
constexpr Steps kAkumaHome{Copy(x, start_x),         Copy(target_x, x),      Copy(start_y, y),
                           {avoid_self_force, 0.01}, {avoid_self_range, 50}, {thin_protected_timer, 300}};

const rows::Row& Row(std::string_view species)
{
    return rows::Find(kRows, species);
}
} // namespace
} // namespace game::species::cusper

SPECIES_ROW_CREATE(Cusper, game::species::cusper::Row("Cusper"))
// The two medium bases share their row.
SPECIES_ROW_CREATE(MidCusper, game::species::cusper::Row("MidCusper"))
SPECIES_ROW_CREATE(MidLowrider, game::species::cusper::Row("MidCusper"))
SPECIES_ROW_CREATE(Old_Cusper, game::species::cusper::Row("Old_Cusper"))
SPECIES_ROW_CREATE(Blue_Cusper, game::species::cusper::Row("Blue_Cusper"))
SPECIES_ROW_CREATE(Blooper, game::species::cusper::Row("Blooper"))
SPECIES_ROW_CREATE(Blossip, game::species::cusper::Row("Blossip"))
SPECIES_ROW_CREATE(Young_Cusper, game::species::cusper::Row("Young_Cusper"))
SPECIES_ROW_CREATE(Great_Cusper, game::species::cusper::Row("Great_Cusper"))

// Its home moves along the sea with the UTC day of the month: x - 35000 + 425 a day.
PWL_EVENT(Akuma, Create, 0)
{
    using namespace game::species::cusper;
    rows::CreateFromRow(self, Row("Akuma"));
    date_set_timezone(kUtc);
    self[start_x] = self[x] - 53000 + 18000 + (pwl::builtin(current_day) / 40) * 17000;
    rows::Assign(self, kAkumaHome);
}
