// Object-model protocol: properties with attributes, accessors and prototype chains, and the value conversions and
// comparisons of the interpreter's operators (to a primitive, number, text, truth value, 32-bit integer; ==, ===, <).
#pragma once

#include "Value/RValue.h"

#include <cstdint>

class QoObjectBase;

// Statuses: 0 done, 1 could not convert (the caller reports), 2 a script exception is being unwound.
inline constexpr int JS_STATUS_DONE = 0;
inline constexpr int JS_STATUS_FAILED = 1;
inline constexpr int JS_STATUS_UNWINDING = 2;

// Property attributes in the flags word of a member's value.
inline constexpr uint32_t JS_ATTR_ENUMERABLE = 0x1;
inline constexpr uint32_t JS_ATTR_CONFIGURABLE = 0x2;
inline constexpr uint32_t JS_ATTR_WRITABLE = 0x4;

// ---- Properties ----
// Lookups hand out borrowed views: the 16-byte value of the member, without a reference of its own. Objects use
// their own class hooks or those of their nearest prototype that has them; with no hook anywhere the default
// operations below serve.

// The get-own hook: the member named `name` (its variable id is made when new), or unset.
void JS_GetOwnProperty(QoObjectBase* object, RValue* destination, const char* name);
// The first answer of the get-own hooks along the prototype chain, or unset.
void JS_GetProperty(QoObjectBase* object, RValue* destination, const char* name);
// JS_GetProperty with an accessor's getter run (self = the object); an accessor without getter gives undefined. An
// accessor's result is owned by the destination, a data property is a borrowed view.
void JS_GetValue(QoObjectBase* object, RValue* destination, const char* name);
// A copy (with its reference) of the member of a struct value named by the key's text; false when the value is no
// struct, the key no string, or the struct has no such member.
bool JS_GetMemberByKey(const RValue* object, const RValue* key, RValue* destination);
// Whether a write of `name` may proceed (own accessor with a setter, own or inherited writable data property, or a
// new member on an object that accepts members).
bool JS_CanPut(QoObjectBase* object, const char* name);
// Writes a property: refused writes report "NoMessage" with the throw flag; accessors on the chain run their setter;
// otherwise the value is defined with the existing property's flags, or 7 for a new one.
void JS_Put(QoObjectBase* object, const RValue* value, const char* name, bool throwFlag);
// The define hook: the value carries the new attributes in its flags. 1 when defined; a refusal gives 0, or 2 with
// the throw flag.
int JS_DefineOwnProperty(QoObjectBase* object, const char* name, RValue* value, bool throwFlag);
// The delete hook: the destination becomes a bool. Non-configurable members are kept (false; in strict mode the
// runtime error "Trying to delete a non-configurable variable in a strict mode script.").
void JS_DeleteProperty(QoObjectBase* object, RValue* destination, const char* name, bool strict);
// Hooks of "Arguments" objects: names made of decimal digits address the elements (hidden member 1, whose slot
// count is the element count); other names are ordinary properties.
void Arguments_GetProperty(QoObjectBase* object, RValue* destination, const char* name);
void Arguments_PutProperty(QoObjectBase* object, const RValue* value, const char* name, bool throwFlag);

// ---- Conversions ----
// Plain values are copied; a struct goes through its valueOf/toString methods (hint 1: toString first).
int JS_ToPrimitive(RValue* destination, const RValue& value, int hint);
// Number of a value (strings in the object model's number grammar). forceInt64 makes hexadecimal texts int64.
int JS_ToNumber(RValue* destination, const RValue& value, bool forceInt64);
// Text of a value (numbers in the shortest round-trip form).
int JS_ToString(RValue* destination, const RValue& value);
// Truth value; kinds without one report "unhandled type (%d) for JS_ToBoolean" and give false.
bool JS_ToBoolean(const RValue& value);
// The number truncated and wrapped to 32 bits: signed (2^31 itself stays 2147483648) and unsigned.
int JS_ToInt32(RValue* destination, const RValue& value);
int JS_ToUint32(RValue* destination, const RValue& value);

// ---- Comparisons ----
// Equal in kind and value (numbers by payload, strings by bytes, structs by identity, undefined and null).
bool JS_SameValue(const RValue& a, const RValue& b);
// ==: the destination becomes the number 1 or 0; conversion failures report and return their status.
int JS_LooseEquals(RValue* destination, const RValue& left, const RValue& right);
// ===.
bool JS_StrictEquals(const RValue& left, const RValue& right);
// <: the destination becomes 1, 0, or undefined when a side is NaN. leftFirst: the left side is made primitive first.
int JS_LessThan(RValue* destination, const RValue& left, const RValue& right, bool leftFirst);
// The next code point of UTF-8 text (continuation bytes are not validated); the cursor moves past it, never past
// the terminating zero.
uint32_t Utf8_DecodeNext(const char** cursor);
