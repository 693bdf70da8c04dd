// Stand-ins for the extension and rollback lookups until their subsystems provide them.
#include "VM/Code_FunctionHooks.h"

bool Rollback_SeedLocked = false;
