// Tetra: an untinted small fish whose home swings along the lower half of a wide ellipse about its spawn point once
// every eighty seconds; it does not hide under the chasm at night.
#include "fish/schools/Schools.h"

PWL_EVENT(Tetra, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Tetra);
}

PWL_EVENT(Tetra, User, 1)
{
    game::fish::schools::ArmDrag(self);
}

PWL_EVENT(Tetra, User, 2)
{
    game::fish::schools::ReturnHome(self);
}

PWL_EVENT(Tetra, User, 3)
{
    game::fish::schools::DiveWhileDragging(self);
}
