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

// The variable built-ins (Function_Variable.cpp), in their registration order.
std::span<const FamilyRow> Variable_Builtins();
inline constexpr int VARIABLE_BUILTIN_COUNT = 16;
