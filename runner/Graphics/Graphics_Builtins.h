// Helpers shared by the graphics built-in families: the signature and result makers (the argument readers are
// those of Value/Value_Builtin.h).
#pragma once

#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Builtin.h"

#include <cstdint>

#define PW_BUILTIN(name) void F_##name(PW_BUILTIN_ARGS)

void SetBool(RValue& result, bool value);
// A new array of `count` numbers.
void SetRealArray(RValue& result, const double* values, int32_t count);
void SetFloatArray(RValue& result, const float* values, int32_t count);
// The numbers of an array argument (false when the argument is not an array); at most `max` are read.
bool ReadRealArray(const RValue& value, double* out, int32_t max, int32_t& count);
