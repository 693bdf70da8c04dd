// CuddlefishAbstract: the small fish that idle about their own home point and shy away from big fish, by the cuddle
// school's force step. Never lives as itself: an instance made as the abstract object becomes a Cuddlefish.
// Its Create is its row (SchoolRows.cpp).
#include "fish/schools/Schools.h"

// Destroyed, a cuddlefish leaves the fish lists as every fish does (the Fish Destroy), so nothing reads a gone fish.
PWL_EVENT(CuddlefishAbstract, Destroy, 0)
{
    pwl::inherited();
}

// The swim step.
PWL_EVENT(CuddlefishAbstract, User, 0)
{
    game::fish::schools::CuddleStep(self);
}

// Lunging, it arms the fight: hooked at the end of the lunge, it starts it dragging.
PWL_EVENT(CuddlefishAbstract, User, 1)
{
    game::fish::schools::ArmDrag(self);
}

// On the line, a drag is a dive down and to the right.
PWL_EVENT(CuddlefishAbstract, User, 3)
{
    game::fish::schools::DiveWhileDragging(self);
}

// Returning: all the way home only on a full reset; otherwise the swim step's pull home does the returning.
PWL_EVENT(CuddlefishAbstract, User, 2)
{
    game::fish::schools::ReturnHome(self, true);
}
