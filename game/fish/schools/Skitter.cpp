// Skitter: a small fish of the red skitter's school; it keeps off big fish and its nearest schoolmate, makes its home
// on its leader and now and then darts.
#include "fish/schools/Schools.h"

PWL_EVENT(Skitter, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Skitter);
}

// Lunging: the fight that follows starts pulling.
PWL_EVENT(Skitter, User, 1)
{
    game::fish::schools::ArmDrag(self);
}

PWL_EVENT(Skitter, User, 2)
{
    game::fish::schools::ReturnHome(self);
}

// Hooked: a pulling skitter makes for the lower right (the cuddle school's dive).
PWL_EVENT(Skitter, User, 3)
{
    game::fish::schools::DiveWhileDragging(self);
}
