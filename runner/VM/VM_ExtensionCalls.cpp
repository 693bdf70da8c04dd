/*
 * Holds the active extension callbacks and restores stubs that find and call nothing.
 */
#include "VM/VM_ExtensionCalls.h"

namespace
{

// Stubs instead of null pointers, because Builtin_Resolve calls findFunctionId without checking
// it.
constexpr VMExtensionCalls kNoExtensions = {
    [](const char*) { return int32_t(-1); },
    [] { return int32_t(-1); },
    [](QoObjectBase*, QoObjectBase*, int32_t, int, RValue*, RValue&) { return false; },
};

} // namespace

VMExtensionCalls g_VMExtensions = kNoExtensions;

void VM_ResetExtensionCalls()
{
    g_VMExtensions = kNoExtensions;
}
