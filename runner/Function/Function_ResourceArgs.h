// Argument readers shared by the resource built-ins: a missing argument reads as undefined and is reported by the
// getter like any other wrong kind.
#pragma once

#include "Function/Function_Builtin.h"

namespace resource_args
{

inline int32_t Int(RValue* args, int argc, int n)
{
    return QoGetInt32(Builtin_ArgArray(args, argc, n), n);
}
inline float Float(RValue* args, int argc, int n)
{
    return QoGetFloat(Builtin_ArgArray(args, argc, n), n);
}
inline bool Bool(RValue* args, int argc, int n)
{
    return QoGetBool(Builtin_ArgArray(args, argc, n), n);
}
inline const char* Text(RValue* args, int argc, int n)
{
    return QoGetString(Builtin_ArgArray(args, argc, n), n);
}
// A new array value in the result holding the numbers in order.
void SetNumberArray(RValue& result, const int32_t* values, int32_t count);

} // namespace resource_args
