// Stand-in for the credits rolls: the swimming cat creates them when it leaves the room or drowns; their own code comes
// with the front end.
#include "standin/Standin.h"

// The long roll (and, inherited, the short one): it stays, so that a second roll is never started.
PWL_EVENT(Credits, Create, 0)
{
    game::standin::SayOnce("Credits is a stand-in: no credits roll.");
}
