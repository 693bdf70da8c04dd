// Global variables: the global object, the global flags table, the interpreter's global reads and writes, the scope
// chain, and the block of globals in game saves.
#pragma once

#include <cstdint>

struct RValue;
class QoObjectBase;
class IBuffer;

// The global object itself is g_pGlobalObject (Value_Array.h). Number of global variables of the loaded game (the
// count a game save holds); set by the loader.
extern int32_t g_GameGlobalVariableCount;

// The scope chain the interpreter's scope-chain target walks; it holds the global object alone.
struct ScopeChainLink
{
    QoObjectBase* object;
    ScopeChainLink* next;
};
extern ScopeChainLink* g_ScopeChain;

// Made while the game data file is read (the collector's roots): the global object (a plain struct in generation 4,
// remembered in generation 4's set) with the given variable count, the scope chain, and the current container in the
// global object's member "ObjectContainer". New objects go to generation 4 while this runs.
void Variable_CreateGlobalObject(int32_t variableCount);
// Drops the global object and the scope chain (the objects belong to the collector).
void Variable_DropGlobalObject();

// Global flags table: one byte per variable id from 100000 on; 1 means an unqualified access is the global.
void Variable_InitGlobalFlags();
void Variable_SetGlobalFlag(int32_t id, bool global);
int32_t Variable_GlobalFlagCount();
// The table entry of the id (0 outside the table).
int32_t Variable_IsGlobalVar(int32_t id);

// The interpreter's read of a global (forWrite: the slot becomes an array when it is not one). An unset result whose
// name is a built-in function becomes a method value for that built-in. True when read.
bool Variable_GetGlobalForVM(int32_t id, int32_t index, RValue* out, bool forWrite, bool grow);
// Writes a global keeping its value flags (7 for a global written the first time).
void Variable_SetGlobal(int32_t id, int32_t index, const RValue* value);

// The scope chain: the first object whose slot holds a value answers; accessors run their getter or setter.
bool Variable_GetInScope(int32_t id, int32_t index, RValue* out);
void Variable_SetInScope(int32_t id, int32_t index, const RValue* value);
// False when the variable exists and may not be deleted (its flags lack 0x2); else true.
bool Variable_DeleteInScope(int32_t id, int32_t index);

// Globals in a game save: count, the values of the game's globals 0 to count - 1 (in the order of the global-name
// list, each under its variable id; a global without a name there is the variable with id n), the flag count, the
// flags. False when a value could not be written whole (no room, or arrays nested too deep, reported): the block must
// not be saved.
bool Variable_SaveGlobals(IBuffer* buffer);
// False ("Save game format has changed", nothing changed) when the saved count differs from the game's, or when the
// block is truncated or names more flags than the buffer holds.
bool Variable_LoadGlobals(IBuffer* buffer);
