// The "Misc.." built-in family: events, debug output and commands, the collector, game speed, clipboard, dates and the
// variable built-ins, with the direct entries compiled game code calls.
#pragma once

#include "Function/Function_Family.h"

#include <cstdint>
#include <span>

class QoObjectBase;

// Registers the family in its fixed order. The GIF and collector built-ins need a game data file of the second
// generation (header version above 1).
void FunctionMisc_Register();

// show_debug_message for compiled code: the value's text on the output console.
void Debug_ShowMessage(const RValue& value);
// event_perform / event_user for compiled code: the instance's own handler of (type, subtype).
void Event_Perform(QoObjectBase* self, QoObjectBase* other, int32_t type, int32_t subtype);
// The built-in index event_user was registered at (-1 before): compiled code that calls the built-in of that index
// with one argument calls Event_User.
extern int32_t g_EventUserBuiltin;
// event_user(n) for compiled code, as the built-in of that index runs it (the running built-in and the profiler's
// marker set around it, the argument converted and reported as the built-in does), without its argument array and
// generic call. False, with nothing run, when the entry at the index is no longer event_user's (the table was made
// again without it): the caller then calls the entry as any other built-in.
bool Event_User(QoObjectBase* self, QoObjectBase* other, int32_t index, const RValue& n);
// The same with the number as an integer (compiled code's literal), which needs no conversion.
bool Event_UserNumber(QoObjectBase* self, QoObjectBase* other, int32_t index, int32_t n);
// The built-in index instance_exists was registered at (-1 before): compiled code that calls the built-in of that
// index with one integer (an object's index, an instance id) calls Instance_ExistsNumber.
extern int32_t g_InstanceExistsBuiltin;
// instance_exists(n) for compiled code, as the built-in of that index answers it (the running built-in and the
// profiler's marker set around the question), without its argument array and generic call: true, with `exists` set.
// False, with nothing asked, when the entry at the index is no longer instance_exists' (the table was made again
// without it): the caller then calls the entry as any other built-in.
bool Instance_ExistsNumber(QoObjectBase* self, QoObjectBase* other, int32_t index, int32_t n, bool& exists);

// The variable built-ins (Function_Variable.cpp), in their registration order.
std::span<const FamilyRow> Variable_Builtins();
inline constexpr int VARIABLE_BUILTIN_COUNT = 16;
