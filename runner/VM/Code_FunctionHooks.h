// Lookups the function registry and the method built-ins make of later subsystems, with stand-ins until then.
#pragma once

#include "VM/Code_Method.h"

#include <cstdint>

class QoObjectBase;
struct CScript;

// Each of these belongs to another subsystem: the script table (Script/) and the instance id map (Instance/) define
// theirs; Code_FunctionHooks.cpp holds stand-ins for those not built yet, and the owning subsystem removes its
// stand-in from that file when it provides the real one.

// ---- Script table ----
// Index of the script whose stored name equals `name` exactly (last script first); -1 when none.
int32_t Script_Find(const char* name);
// Script record `index`, or null when out of range or empty.
CScript* Script_Get(int32_t index);
int32_t Script_Count();
// The script whose compiled entry holds this function, or null.
CScript* Script_FindByFunction(CompiledScriptFunction function);
// The script whose code object has this code index, or null.
CScript* Script_FindByCodeIndex(int32_t codeIndex);

// What a method object takes from a script record.
struct ScriptMethodView
{
    const char* name = nullptr;                // the stored name
    CompiledScriptFunction compiled = nullptr; // the compiled entry's function (compiled games)
    bool hasCode = false;                      // runs as byte code (the method keeps the script itself)
    bool constructor = false;                  // bit 31 of the code index
    QoObjectBase** staticStruct = nullptr;     // the record's static struct slot
    QoObjectBase** codeStaticStruct = nullptr; // the code object's static struct slot, or null
};
// Fills the view of a script record; false for null.
bool Script_GetMethodView(CScript* script, ScriptMethodView* view);

// ---- Instances ----
// The first instance the instance iterator gives for a target id (-1 self, -2 other, object index, instance id),
// or null.
QoObjectBase* Instance_FindFirstForTarget(int32_t id, QoObjectBase* self, QoObjectBase* other);
// The id of an instance (its instance record's id field).
double Instance_GetId(QoObjectBase* instance);

// ---- Rollback play ----
// While set, scripts may not seed the random generator.
extern bool Rollback_SeedLocked;
