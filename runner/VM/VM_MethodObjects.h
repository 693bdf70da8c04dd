// Method objects (Collector/Object_Method.h): method values made for scripts and built-ins, and function indices.
#pragma once

#include "Collector/Object_Method.h"

#include <cstdint>

class CScriptRef;
class QoObjectBase;
struct RValue;

// Function index of a method object: script index + 100000, built-in table index, or -1.
int32_t Method_GetFunctionIndex(CScriptRef* method);
// The value `method(undefined, index)` gives, for calls through a function index. False (out untouched) when the
// index names neither a built-in nor an existing script.
bool Method_FromFunctionIndex(RValue* out, int32_t index);
// method(target, function) once the target is resolved (bound null: unbound); leaves the result untouched when there
// is no function.
void Method_Make(RValue& result, QoObjectBase* bound, const RValue& function);
