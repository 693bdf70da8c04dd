// action_if: the older conditional action.
#include "compat/Compat.h"

// (value): its argument as given, 0 without one.
PWL_SCRIPT(action_if)
{
    if (args.count() < 1) return 0;
    return args[0];
}

PWL_GLOBAL_SCRIPT(action_if)
{
    return {};
}
