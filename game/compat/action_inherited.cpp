// action_inherited: the inherited handler, as game code writes event_inherited.
#include "compat/Compat.h"

// The running event's handler of the nearest ancestor of the object whose handler is running (not of self's own
// object, so a chain of handlers that each call it climbs one level per call), on the same self and other. Nothing
// runs when no ancestor has a handler for the event.
PWL_SCRIPT(action_inherited)
{
    pwl::inherited();
    return {};
}

PWL_GLOBAL_SCRIPT(action_inherited)
{
    return {};
}
