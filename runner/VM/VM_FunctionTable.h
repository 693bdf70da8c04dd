// The built-in function table: registration in a fixed order, resolution of function names to ids, swaps by name.
#pragma once

#include "Value/Value_Conversions.h"

#include <cstdint>

// Function ids share one space: built-ins by table index, scripts from 100000, extension functions from 500000.
inline constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
inline constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;
// Entries are added in steps of this many slots.
inline constexpr int32_t BUILTIN_TABLE_GROWTH = 500;

// Appends an entry {name, function, argument count}. The name pointer is stored, not copied: it must live as long as
// the program. argumentCount is the declared count (-1 for any); calls never check it. The fourth argument has no
// effect. A duplicate name makes a second entry, which name lookups never find.
void Builtin_Register(const char* name, BuiltinFunctionPtr function, int32_t argumentCount, int32_t unused = 1);

// Function id of a name: scripts first (100000 + n), then extension functions (500000 + n), then the first
// built-in entry with exactly this name. False with -1 for an unknown, empty or null name.
bool Builtin_Resolve(const char* name, int32_t* id);

// Fills the three outputs from entry `index`; leaves them untouched for an index outside the table. Any output may
// be null.
void Builtin_GetEntry(int32_t index, const char** name, BuiltinFunctionPtr* function, int32_t* argumentCount);

// Replaces the function of the first entry with this name and returns its index; -1 (nothing changed) for an
// unknown name. Ids never change.
int32_t Builtin_Replace(const char* name, BuiltinFunctionPtr function);

// Releases the table (shutdown, tests): no entries, no capacity.
void Builtin_Clear();

int32_t Builtin_Count();
int32_t Builtin_Capacity();
// The table's storage; read only through Builtin_Entry.
extern BuiltinFunction* g_BuiltinTable;
// Entry `index` for the call path (no range check: ids come from resolution at load time). Inline: every built-in
// call of compiled code goes through it.
inline BuiltinFunction* Builtin_Entry(int32_t index)
{
    return &g_BuiltinTable[index];
}
// First entry (lowest index) whose function is `function`, -1 when none; searched from the last entry down when
// fromEnd is set (method objects name their built-in this way).
int32_t Builtin_FindByFunction(BuiltinFunctionPtr function, bool fromEnd);

// The checks flag it sets is g_BuiltinChecks (Support/DS_Common.h).

// Records the checks flag and gives every release-mode switchable built-in its validating implementation (checks
// on) or its fast one (checks off), through Builtin_Replace.
void Builtin_SetReleaseMode(bool checks);

// The owners of the switchable built-ins (grid reads and writes, vertex building) give both implementations here
// once they have registered the name. False for a name that is not switchable.
bool Builtin_SetReleaseVariants(const char* name, BuiltinFunctionPtr validating, BuiltinFunctionPtr fast);
