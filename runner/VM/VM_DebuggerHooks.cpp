/*
 * Keeps the table of debugger hooks filled with harmless answers, so the interpreter can call each
 * one without a null check before a debugger sets its own and after a reset.
 */
#include "VM/VM_DebuggerHooks.h"

namespace
{

constexpr VMDebuggerHooks kNoDebugger = {
    [] { return false; },
    [] {},
    [] { return 0; },
    [](const void*, int32_t, RValue*) { return false; },
    [](const VMBuffer*, int32_t, const char*) { return int32_t(-1); },
    [](CCode*) {},
    [](const char*, const uint32_t*, int32_t) {},
};

} // namespace

VMDebuggerHooks g_VMDebugger = kNoDebugger;
bool g_CodeListing = false;

void VM_ResetDebuggerHooks()
{
    g_VMDebugger = kNoDebugger;
}
