// Helpers shared by the graphics built-in families: the signature, argument readers and result makers.
#pragma once

#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Function/Function_Builtin.h"

#include <cstdint>

#define PW_BUILTIN(name) void F_##name(PW_BUILTIN_ARGS)

inline int32_t ArgInt(RValue* args, int argc, int n)
{
    return QoGetInt32(Builtin_ArgArray(args, argc, n), n);
}
inline uint32_t ArgUint(RValue* args, int argc, int n)
{
    return QoGetUint32(Builtin_ArgArray(args, argc, n), n);
}
inline float ArgFloat(RValue* args, int argc, int n)
{
    return QoGetFloat(Builtin_ArgArray(args, argc, n), n);
}
inline double ArgReal(RValue* args, int argc, int n)
{
    return QoGetReal(Builtin_ArgArray(args, argc, n), n);
}
inline bool ArgBool(RValue* args, int argc, int n)
{
    return QoGetBool(Builtin_ArgArray(args, argc, n), n);
}

void SetReal(RValue& result, double value);
void SetBool(RValue& result, bool value);
// A new array of `count` numbers.
void SetRealArray(RValue& result, const double* values, int32_t count);
void SetFloatArray(RValue& result, const float* values, int32_t count);
// The numbers of an array argument (false when the argument is not an array); at most `max` are read.
bool ReadRealArray(const RValue& value, double* out, int32_t max, int32_t& count);
