// Queenfish: a medium fish that brings her escort of twelve Kingfish, set in a ring of radius 50 about her 24 degrees
// apart (so the arc from 264 degrees round to 360 stays open). On the line she pulls whenever she has more than 20
// stamina: straight away from the tether point while above half of it, then she swings her pull down to 225 degrees.
#include "species/Rows.h"
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_lunger{"pth_lunger", 25};
pwl::Var i{"i"}, k{"k"};
constexpr double kRingRadius = 50, kRingStep = 24, kEscort = 12, kSwingEnd = 225, kSwingStep = 5;
} // namespace
} // namespace game::species::runone

PWL_EVENT(Queenfish, Create, 0)
{
    using namespace game::species::runone;
    namespace rows = game::species::rows;
    rows::Assign(self,
                 rows::Lunge(150, 300, 7.5) + rows::Path(3, pth_lunger.index(), 10, 0.5, 3) + rows::Worth(2500, 500));
    for (self[i] = 0; self[i] < kEscort; self[i] += 1)
    {
        const pwl::Value angle = self[i] * kRingStep;
        self[k] = instance_create(self[x] + lengthdir_x(kRingRadius, angle), self[y] + lengthdir_y(kRingRadius, angle),
                                  Kingfish.index());
        Write(self[k], parent, self[id]);
    }
    pwl::inherited();
    rows::Assign(self, rows::NightFight());
}

// Lunging: the base lunge, nothing more.
PWL_EVENT(Queenfish, User, 1)
{
    pwl::inherited();
}

PWL_EVENT(Queenfish, User, 3)
{
    using namespace game::species::runone;
    if (self[stamina] > 20) self[isDragging] = true;
    if (self[isDragging])
    {
        if (self[stamina] / self[MAX_STAMINA] > 0.5)
            self[target_angle] = point_direction(Lure[tether_x], Lure[tether_y], self[x], self[y]);
        else
        {
            self[target_angle] -= kSwingStep;
            if (self[target_angle] < kSwingEnd) self[target_angle] = kSwingEnd;
        }
    }
    pwl::inherited();
}
