// What every built-in family shares: the built-in signature, the argument readers and small result makers.
#pragma once

#include "Value/Value_Conversions.h"
#include "Value/RValue.h"

#include <cstddef>

class QoObjectBase;

// The built-in signature: the result, self, other, the argument count and the contiguous borrowed arguments.
#define PW_BUILTIN_ARGS RValue &result, QoObjectBase *self, QoObjectBase *other, int argc, RValue *args

// Arguments the caller did not pass read as undefined, as in compiled code: the array to index for argument n
// (n below 16). Getters then report the missing argument like any other wrong kind.
extern RValue g_BuiltinMissingArgs[16];
inline RValue* Builtin_ArgArray(RValue* args, int argc, int n)
{
    return n < argc ? args : g_BuiltinMissingArgs;
}

// The argument readers of every built-in family: argument n read with the value getters (a missing one reads as
// undefined and is reported like any other wrong kind).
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
inline const char* ArgText(RValue* args, int argc, int n)
{
    return QoGetString(Builtin_ArgArray(args, argc, n), n);
}

// Frees the result and makes it the number, without flags.
inline void SetReal(RValue& result, double value)
{
    result.Free();
    result.val = value;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Real);
}
// Frees the result and makes it a new string holding n bytes of text (which need not be terminated).
void Builtin_SetStringBytes(RValue& result, const char* bytes, size_t n);
// Frees the result and makes it a copy of the value with the value's own kind and flags (references shared).
void Builtin_SetCopy(RValue& result, const RValue& value);
