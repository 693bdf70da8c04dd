// The Fish object: a fish that swims faster every step and tallies its weight when it is caught.
#include "TestGame.h"

using namespace game;

PWL_EVENT(Fish, Create, 0)
{
    self[hp] = 10;
    self[speed] = 2;
    self[trail][2] = 0.5; // an array variable grows to cover the element
}

// Step: sharks have no Step of their own and run this one.
PWL_EVENT(Fish, Step, 0)
{
    self[speed] += 1;
    self[trail][0] = self[speed];
    if (self[hp] <= 0) tally_catch();
}

// User event 1: the school checks itself, which fails for a fish whose method slot holds no method.
PWL_EVENT(Fish, Other, 11)
{
    PWL_LINE;
    check_school(3);
}
