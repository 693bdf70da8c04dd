// Great_Cusper: the huge member of the Cusper family. It ignores the lure unless a baited lure (size 2 or more) hangs
// in the water at least 100 px under the water line, within 5 px of the rod tip across, for more than 9000 steps in
// a row, or at once with the Boat7 (the boosted radar); then its target point creeps to the lure and it may lunge.
// Hooked, it fights as the guarded huge fish do.
#include "species/Cusper.h"
#include "species/HugeFight.h"

namespace game::species::cusper
{
using game::species::hugefight::recharge_length;
using game::species::hugefight::stamina_recharge_uses;
namespace
{
pwl::Var curious{"curious"}, delayCounter{"delayCounter"};
constexpr double kPatience = 9000;
} // namespace
} // namespace game::species::cusper

// Its own swimming (the family's is not run). The Lure and the Keeper are placed wherever a Great Cusper swims.
PWL_EVENT(Great_Cusper, User, 0)
{
    using namespace game::species::cusper;
    fish_lunge();
    self[go_speed] = 5;
    self[return_speed] = 40;
    const LurePlace lure = ReadLure();
    self[curious] = abs(lure.x - Lure[tether_x]) < 5 && Lure[state] == 2 && Lure[size_of_bait] >= 2;
    if (lure.y < kRideDepth) self[curious] = false;
    if (Flag(self[curious]))
        self[delayCounter] += 1;
    else
        self[delayCounter] = 0;
    self[approach] = Flag(self[curious]) && (self[delayCounter] > kPatience || instance_exists(Boat7.index()));
    if (lure.y > 9000) self[approach] = false;
    if (Lure[fish_on_hook] > 0) self[approach] = false;
    if (!Flag(self[approach])) self[lungeCooldown] = 30;
    fish_elast_towards_target(0.0015, 0.9);
    self[speed] *= self[drag_coefficient];
    const pwl::Value f = FrameFactor();
    self[speed] = clamp(self[speed], self[min_speed] * f, self[max_speed] * f);
    SurfacePushes(self);
    if (Flag(self[approach]) && HeldByCat(self)) self[approach] = false;
    MoveTarget(self, Travel::Surface);
}

PWL_EVENT(Great_Cusper, User, 1)
{
    game::species::hugefight::Lunge(self);
}

// Returning lasts one run: it swims again at once, its target point going home.
PWL_EVENT(Great_Cusper, User, 2)
{
    self[game::fish::state] = game::fish::fs_onpath;
}

PWL_EVENT(Great_Cusper, User, 3)
{
    game::species::hugefight::Fight(self);
}
