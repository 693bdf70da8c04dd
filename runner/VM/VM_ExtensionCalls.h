// What the interpreter asks of the extensions: the id of an extension function by name when code is bound, the
// highest id when a call is checked, and the call itself. The extension area fills these when the runner starts
// (Runner_RegisterInterfaces); until then there is no extension function.
#pragma once

#include <cstdint>

class QoObjectBase;
struct RValue;

struct VMExtensionCalls
{
    // The extension function's id (the interpreter adds FUNCTION_ID_EXTENSION_BASE), or -1.
    int32_t (*findFunctionId)(const char* name);
    // The highest id of the call tables, -1 when there are none.
    int32_t (*highestId)();
    // Calls function `id` when it belongs to a library; false (nothing called, result untouched) otherwise.
    bool (*callById)(QoObjectBase* self, QoObjectBase* other, int32_t id, int argc, RValue* args, RValue& result);
};
extern VMExtensionCalls g_VMExtensions;
// The defaults: no extension function.
void VM_ResetExtensionCalls();
