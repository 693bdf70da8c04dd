// Method and weak-reference built-ins: making and inspecting method values, weak references to structs.
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>

class CScriptRef;

void F_Method(PW_BUILTIN_ARGS);
void F_MethodGetIndex(PW_BUILTIN_ARGS);
void F_MethodGetSelf(PW_BUILTIN_ARGS);
void F_WeakRefCreate(PW_BUILTIN_ARGS);
void F_WeakRefAlive(PW_BUILTIN_ARGS);
void F_WeakRefAnyAlive(PW_BUILTIN_ARGS);

// The shared prototype of method objects ("[[Method]]", with "toString"), made on first call.
QoObjectBase* Method_GetPrototype();
// Function index of a method object: script index + 100000, built-in table index, or -1.
int32_t Method_GetFunctionIndex(CScriptRef* method);
// The value `method(undefined, index)` gives, for calls through a function index. False (out untouched) when the
// index names neither a built-in nor an existing script.
bool Method_FromFunctionIndex(RValue* out, int32_t index);
// Forgets the prototype and the cache of unbound methods (the collector has dropped every object: end of a game,
// tests).
void Method_ForgetShared();
