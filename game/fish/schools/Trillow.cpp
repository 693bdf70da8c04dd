// Trillow: a small fish whose home circles its spawn point once every twelve seconds; hooked and pulling, it spins.
#include "fish/schools/Schools.h"

PWL_EVENT(Trillow, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Trillow);
}

PWL_EVENT(Trillow, User, 1)
{
    using namespace game::fish::schools;
    self[target_angle] = self[image_angle];
    self[angle_velocity] = 4;
    self[isDragging] = true;
    pwl::inherited();
}

PWL_EVENT(Trillow, User, 2)
{
    game::fish::schools::ReturnHome(self);
}

// Hooked and pulling: the target stays 10.5 degrees ahead and the turn restarts at 8 every step.
PWL_EVENT(Trillow, User, 3)
{
    using namespace game::fish::schools;
    if (self[isDragging])
    {
        self[target_angle] = self[image_angle] + 10.5;
        self[angle_velocity] = 8;
    }
    pwl::inherited();
}
