// Stand-ins for the extension and rollback lookups until their subsystems provide them.
#include "VM/Code_FunctionHooks.h"

bool Rollback_SeedLocked = false;
FunctionHookDoubles g_FunctionHookDoubles;

namespace
{

FunctionHookDoubles& D()
{
    return g_FunctionHookDoubles;
}

} // namespace

int32_t Extension_FindFunction(const char* name)
{
    return D().extensionFindFunction ? D().extensionFindFunction(name) : -1;
}
