// Object-model value conversions: to a primitive, to a number, to text, and the property lookup they use.
#pragma once

#include "Code/RValue.h"

class QoObjectBase;

// Statuses: 0 done, 1 could not convert (the caller reports), 2 a script exception is being unwound.
inline constexpr int JS_STATUS_DONE = 0;
inline constexpr int JS_STATUS_FAILED = 1;
inline constexpr int JS_STATUS_UNWINDING = 2;

// The first answer of the get-own hooks along the prototype chain, or unset.
void JS_GetProperty(QoObjectBase* object, RValue* destination, const char* name);
// Plain values are copied; a struct goes through its valueOf/toString methods (hint 1: toString first).
int JS_ToPrimitive(RValue* destination, const RValue& value, int hint);
// Number of a value (strings in the object model's number grammar). forceInt64 makes hexadecimal texts int64.
int JS_ToNumber(RValue* destination, const RValue& value, bool forceInt64);
// Text of a value (numbers in the shortest round-trip form).
int JS_ToString(RValue* destination, const RValue& value);

// Reads an instance's id for the number conversion of instances; installed by the instance layer
// (until then an instance converts like any other struct).
using InstanceIdReader = bool (*)(QoObjectBase* instance, double* id);
void JS_SetInstanceIdReader(InstanceIdReader reader);
