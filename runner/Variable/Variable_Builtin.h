// Built-in variable table: names bound to native getters and setters, instance built-ins first, and the family
// provision through which each subsystem hands in the getters and setters of its built-ins.
#pragma once

#include "Collector/MemberNames.h"

#include <cstdint>

struct RValue;
class QoObjectBase;

// Getter and setter of a built-in variable. `self` is the object through which the variable was reached (always an
// instance on the paths of Variable_GetOnObject and Variable_SetOnObject; global built-ins ignore it; an instance
// built-in reached with some other object decides for itself, see Builtin_AsInstance in Instance/Instance.h).
// `arrayIndex` is the element index of the access, or ARRAY_INDEX_NONE. A getter writes the output (usually a real) and
// returns true; a getter that rejects its index reports and returns false. A setter borrows the value, converts and
// stores it, and returns true, or reports and returns false.
using BuiltinVariableGetter = bool (*)(QoObjectBase* self, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(QoObjectBase* self, int32_t arrayIndex, const RValue* value);

// What an instance built-in's getter reads when all it does for an instance is to read one field of it as a real:
// a float or an int32 at a byte offset from the object, or one bit of a flag word there read as 0 or 1. The reads of
// instance built-ins take such a field in place, without calling the getter (which every other object still takes).
enum class BuiltinFieldKind : uint8_t
{
    None, // the getter is called
    Float,
    Int32,
    Flag,               // the uint32 at the offset, tested against the mask
    FloatUnlessPending, // the float at the offset while the byte at offset `mask` is 0; else the getter works it out
};
struct BuiltinField
{
    BuiltinFieldKind kind = BuiltinFieldKind::None;
    uint16_t offset = 0;
    uint32_t mask = 0;
};

// One table entry. `settable` (setter present) is the only test the write paths make.
struct BuiltinVariable
{
    char* name; // a copy owned by the table
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
    bool settable;
    BuiltinFieldKind fieldKind; // the field the getter reads for an instance (see BuiltinField)
    uint16_t fieldOffset;
    uint32_t fieldMask;
};
static_assert(sizeof(BuiltinVariable) == 32, "built-in variable entries are 32 bytes");

inline constexpr int32_t BUILTIN_VARIABLE_CAPACITY = 500;

// Number of instance built-ins: indices 0 to InstanceBuiltinCount - 1; every later index is a global built-in.
extern int32_t InstanceBuiltinCount;
// The table, entries 0 to Variable_BuiltinCount() - 1 in use; written only by registration and shutdown.
extern BuiltinVariable g_BuiltinVariables[BUILTIN_VARIABLE_CAPACITY];

// Start-up: makes the name map (128 slots), clears the 500 entries, registers the instance built-ins, sets
// InstanceBuiltinCount, registers the global built-ins, then the platform-service and rollback built-ins, each in
// its fixed order. A name is registered only when some family has provided its getter (Variable_ProvideBuiltins).
// Returns the first name of the fixed lists that no family provided (every later index is then shifted, so the
// runner's start-up treats it as fatal), or null when every name has its provider. The value-layer constants
// (pointer_invalid, pointer_null, undefined, NaN, infinity, webgl_enabled, error_occurred) are provided here.
const char* Variable_InitBuiltins();

// Appends an entry and maps the name to its index (an equal name already mapped then answers with the new index).
// At 500 entries: the message box "INTERNAL ERROR: Adding too many variables" and nothing registered.
// The fourth argument has no effect.
void Variable_RegisterBuiltin(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                              int32_t unused = 0);
// The lookups of built-in names by name and index sit with the other names (Collector/MemberNames.h:
// Variable_FindBuiltin, Variable_GetBuiltinName).
// The getter's result (the output is made unset first); false for an index above 9999 or without an entry.
bool Variable_GetBuiltin(QoObjectBase* self, int32_t index, int32_t arrayIndex, RValue* out);
// The setter's result; false for an index above 9999, without an entry, or without a setter. It does not test the
// settable flag: its callers do (Variable_SetOnObject reports read-only built-ins).
bool Variable_SetBuiltin(QoObjectBase* self, int32_t index, int32_t arrayIndex, const RValue* value);
// Shutdown: releases every entry's name, clears the table, the count and the name map.
void BuiltinVariable_Free();

int32_t Variable_BuiltinCount();
// Entry `index`, or null outside 0 to count - 1.
const BuiltinVariable* Variable_GetBuiltinEntry(int32_t index);

// Shows the message box of an over-full table; tests replace it. Returns the previous one (null restores the
// default, a host message box).
using BuiltinVariableMessageFn = void (*)(const char* text);
BuiltinVariableMessageFn Variable_SetBuiltinMessageBox(BuiltinVariableMessageFn show);

// ---- Family provision ----
// Each subsystem that owns built-in variables (instances 2.116, rooms and views 2.120, game, system and input 2.121,
// physics 2.122, platform services, rollback) hands in one table of its getters and setters from its own start-up
// registration, before Variable_InitBuiltins runs. The registration order, and so every index, stays the fixed order
// of the full name lists, whatever order the families provide in.
struct BuiltinVariableDef
{
    const char* name; // must live as long as the program
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null for read-only
    BuiltinField field = {};      // an instance built-in's field, when its getter reads only that for an instance
};
// Records the definitions; a later provision of the same name replaces the earlier one. False (nothing recorded for
// that entry) for a name that is not in the fixed lists, or without a getter; the other entries are still recorded.
bool Variable_ProvideBuiltins(const BuiltinVariableDef* defs, int32_t count);
// Forgets every provision except the value-layer constants (tests).
void Variable_ClearProvidedBuiltins();
// Whether the name is one of the fixed built-in names; `instance` tells whether it is an instance built-in.
bool Variable_IsBuiltinName(const char* name, bool* instance = nullptr);

// ---- Helpers for getters and setters: the shared conversion rules ----
// The value as a real: a real as it is, any other kind through RValue::ToReal (whose reports apply).
double BuiltinValue_Real(const RValue* value);
// Rounded to the nearest integer, ties to even; NaN and values outside int32 give the lowest int32.
int32_t BuiltinValue_Rounded(const RValue* value);
// The real converted to a 32-bit float first, then rounded (the same out-of-range rule).
int32_t BuiltinValue_RoundedFloat(const RValue* value);
// Flag tests: "rounded, nonzero" (through a 32-bit float) and "rounded, at least 1".
bool BuiltinValue_FlagNonzero(const RValue* value);
bool BuiltinValue_FlagAtLeastOne(const RValue* value);
// Array-like built-ins with a fixed element count: an index outside 0 to count - 1 (and ARRAY_INDEX_NONE) means 0.
int32_t BuiltinIndex_Element(int32_t arrayIndex, int32_t count);
// Output helpers: the real, and the value made unset.
void BuiltinOut_Real(RValue* out, double value);
