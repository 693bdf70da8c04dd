// Struct, method and constructor objects: plain and function objects, accessors, "Arguments" and locals objects,
// instanceof, the text and JSON forms of structs (their internal built-ins: VM/VM_StructBuiltins.h).
#pragma once

#include "Collector/Object_Method.h"

#include <cstdint>

struct RValue;
class QoObjectBase;

// A new struct in the destination (old contents not freed): class "Object", the shared Object prototype, accepts
// members, the default class hooks.
void JS_NewObject(RValue* destination);
// The shared Object prototype (made on first use).
QoObjectBase* JS_NewObjectPrototype();
// A function object over an engine function: class "Function", the function prototype, has-instance hook
// Function_HasInstance, a construct hook making plain objects when constructible, member "length".
CScriptRef* JS_NewBuiltinFunction(BuiltinFunctionPtr function, int32_t length, bool constructible);

// The prototype of function objects; null until script preparation makes it with Struct_MakeFunctionPrototype.
extern QoObjectBase* g_pFunctionPrototype;
QoObjectBase* Struct_MakeFunctionPrototype();

// Builds a "[[Method]]" prototype: a struct accepting members, with no prototype of its own, in the current collector
// container. It is stored in `slot` before makeToString runs, so that making the function may already find it; what
// makeToString returns (nothing when null) becomes its toString member.
QoObjectBase* Struct_MakeMethodPrototype(QoObjectBase*& slot, CScriptRef* (*makeToString)());

// 1 when the function's hidden member 0 lies on the value's prototype chain, 0 when not (also for non-structs), 2
// when that member is not a struct.
int Function_HasInstance(CScriptRef* function, const RValue* value);

// A plain object for the local variables of an interpreted call: class "Locals".
QoObjectBase* VM_CreateLocals(int32_t slotCount);
// The "Arguments" object of an interpreted call: member "length" = argc, hidden member 1 = the element object with
// the arguments as members 0 to argc - 1, and member "callee" unless skipCallee.
void Arguments_Create(RValue* destination, CScriptRef* method, int argc, RValue* args, bool skipCallee);

// Runs an accessor's getter into the destination; nothing unless the value is a struct holding an accessor.
void Accessor_Get(QoObjectBase* self, RValue* destination, const RValue* accessor);
// Runs an accessor's setter with the new value. A missing setter marks the accessor value undefined.
void Accessor_Set(QoObjectBase* self, const RValue* value, RValue* accessor);

// "{ name : value, ... }" over the members in map order (unset members left out) as a string value.
void Struct_ToText(RValue* destination, QoObjectBase* object);
// A new JSON object (the caller releases it) with one field per member in map order, each DsValue_ToJson of the
// member's value; unset members and members holding a method are left out.
struct json_object* Struct_ToJson(QoObjectBase* object);

// Member id 99999 of a static struct: 1 once the function's static initialisers have run.
inline constexpr int32_t STATICS_INITIALISED_ID = 99999;

// Drops the pointers to shared objects (the collector owns the objects): end of a game, tests.
void Struct_ForgetShared();
