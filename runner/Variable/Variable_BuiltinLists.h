// The fixed name lists of the built-in variable table and the value-layer built-ins (used by the table only).
#pragma once

#include "Variable/Variable_Builtin.h"

#include <cstdint>

struct BuiltinNameList
{
    const char* const* names;
    int32_t count;
};
// Instance built-ins in registration order.
BuiltinNameList Variable_InstanceBuiltinNames();
// Global built-ins in registration order, the platform-service and rollback built-ins last.
BuiltinNameList Variable_GlobalBuiltinNames();

struct BuiltinDefList
{
    const BuiltinVariableDef* defs;
    int32_t count;
};
// The built-ins the value layer serves itself: constants and the error flag.
BuiltinDefList Variable_ValueBuiltinDefs();
