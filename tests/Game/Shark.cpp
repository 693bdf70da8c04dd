// The Shark object (derived from Fish): a bigger fish that bites every other fish of the school.
#include "TestGame.h"

using namespace game;

PWL_EVENT(Shark, Create, 0)
{
    pwl::inherited(pwl_Object_Fish_Create_0);
    self[hp] = 30;
    self[bites] = 0;
    self[describe_me] = pwl::method(self, pwl_Script_describe);
}

// User event 0: hunt. Inside the with, self is each fish and other the shark.
PWL_EVENT(Shark, Other, 10)
{
    for (pwl::Instance& fish : pwl::with(Fish))
    {
        if (fish.object == other.object) continue;
        self[hp] -= 4;
        other[bites] += 1;
    }
    Fish[speed] = 0; // every fish stops to watch
}
