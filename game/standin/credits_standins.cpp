// Stand-ins for the credits rolls and the ascent of the Orwellian: the swimming cat creates the rolls when it leaves
// the room or drowns, and its release calls the ascent; their own code comes with the front end and the special
// creatures.
#include "standin/Standin.h"

// The long roll (and, inherited, the short one): it stays, so that a second roll is never started.
PWL_EVENT(Credits, Create, 0)
{
    game::standin::SayOnce("Credits is a stand-in: no credits roll.");
}

// (fish, lightning, darken) -> the creature's ascent: nothing happens to it yet.
PWL_SCRIPT(orwellian_ascend)
{
    game::standin::SayOnce("orwellian_ascend is a stand-in: the Orwellian does not ascend.");
    return {};
}

PWL_GLOBAL_SCRIPT(orwellian_ascend)
{
    return {};
}
