// Clownfish: a rare small fish whose home slides to and fro along a 4000-pixel band; it keeps off medium and large
// fish whether it is seen or not, and stays out at night.
#include "fish/schools/Schools.h"

PWL_EVENT(Clownfish, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Clownfish);
}

PWL_EVENT(Clownfish, User, 2)
{
    game::fish::schools::ReturnHome(self);
}

// The bite: hooked by it, the clownfish starts the fight pulling for the lower right.
PWL_EVENT(Clownfish, User, 7)
{
    using namespace game::fish::schools;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        self[isDragging] = true;
        self[target_angle] = -45;
    }
}
