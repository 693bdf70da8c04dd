// Tiger_Shark and Hamahed: huge fish with no path that roam a box about their spawn point towards a target moved
// every 151 swimming steps, weaving on a slow sine of the clock, and lunge like other fish. Hooked, they fight in
// bouts: a drag away from the line's tether point on a short line and across it on a long one, pulling 20 when lined
// up; a rest; after a rest longer than the last by a fixed step, full stamina and a new drag, a fixed number of
// times. One routine, a row of constants each.
#include "species/Bout.h"
#include "species/SeaTables.h"

namespace game::species::huge
{
namespace
{
pwl::Var wander_range{"wander_range"};

// The box: 2294 to 3000 deep and no more than 1000 above the start; x within the wander range of the start.
constexpr double kTop = 2294, kBottom = 3000, kAbove = 1000, kDayRange = 1000, kMoveSteps = 150;

void MoveTarget(pwl::Instance& self)
{
    self[wander_range] = kDayRange;
    if (Flag(is_it_night())) self[wander_range] += kDayRange;
    self[move_target_timer] = kMoveSteps;
    self[target_x] += pwl::Library::random(2000) - 1000;
    self[target_y] += pwl::Library::random(500) - 250;
    if (self[target_y] < kTop) self[target_y] = 2 * kTop - self[target_y];
    if (self[target_y] < self[start_y] - kAbove) self[target_y] = 2 * (self[start_y] - kAbove) - self[target_y];
    if (self[target_y] > kBottom) self[target_y] = 2 * kBottom - self[target_y];
    if (self[target_x] < self[start_x] - self[wander_range])
        self[target_x] = 2 * (self[start_x] - self[wander_range]) - self[target_x];
    if (self[target_x] > self[start_x] + self[wander_range])
        self[target_x] = 2 * (self[start_x] + self[wander_range]) - self[target_x];
}

void Wander(pwl::Instance& self)
{
    self[move_target_timer] -= 1;
    if (self[move_target_timer] < 0) MoveTarget(self);
    Weave(self);
    fish_lunge(0, 0, 0, 0, 0);
}

} // namespace
} // namespace game::species::huge

// The wanderers' swimming, lunge and fight, each by the species' row.
#define WANDERER_EVENTS(object, row)                                                                                   \
    PWL_EVENT(object, User, 0)                                                                                         \
    {                                                                                                                  \
        game::species::huge::Wander(self);                                                                             \
    }                                                                                                                  \
    PWL_EVENT(object, User, 1)                                                                                         \
    {                                                                                                                  \
        pwl::inherited();                                                                                              \
        game::species::huge::ArmFight(self, game::species::huge::row);                                                 \
    }                                                                                                                  \
    PWL_EVENT(object, User, 3)                                                                                         \
    {                                                                                                                  \
        game::species::huge::Bout(self, game::species::huge::row);                                                     \
    }

PWL_EVENT(Tiger_Shark, Create, 0)
{
    using namespace game::species::huge;
    static const rows::Row row{
        "Tiger_Shark", rows::Start::Still, rows::PathlessLunge(150, 165, 12) + rows::Worth(85000, 5500),
        rows::Steps{{depth, -18.4}, {display_size, 4}} + BoutFight() + AtHome() + Rests(kTigerShark)};
    rows::CreateFromRow(self, row);
}

WANDERER_EVENTS(Tiger_Shark, kTigerShark)

PWL_EVENT(Hamahed, Create, 0)
{
    using namespace game::species::huge;
    const game::species::sea::SpeciesRow& row = game::species::sea::Row("Hamahed");
    game::species::sea::Assign(self, row.before);
    pwl::inherited();
    game::species::sea::Assign(self, row.after);
    rows::Assign(self, BoutFight() + AtHome() + rows::Steps{{stamina_recharge, 0}} + Rests(kHamahed) +
                           rows::Steps{{isDragging, true}});
}

WANDERER_EVENTS(Hamahed, kHamahed)
#undef WANDERER_EVENTS
