// Running code objects, the room-instance code table and the structs of static variables.
#pragma once

#include <cstdint>

struct RValue;
class QoObjectBase;
class CCode;

// Code runs only while this is set (cleared by "-oldexec").
extern bool g_CodeExecutionEnabled;

// Argument count and vector of the call now running, passed on to byte code.
extern int g_CurrentArgc;
extern RValue** g_CurrentArgv;

// Runs a code object on self and other: the compiled function in native mode, the interpreter in byte-code mode, or
// the stored constant for kind 3. Always true; script exceptions pass through.
bool Code_Execute(QoObjectBase* self, QoObjectBase* other, CCode* code, RValue* result, RValue* argument);
bool Code_ExecuteReported(QoObjectBase* self, QoObjectBase* other, CCode* code, RValue* result, RValue* argument);
bool Code_ExecuteToValue(QoObjectBase* self, QoObjectBase* other, CCode* code, RValue* result, RValue* argument);

// The room-instance code table: creation and pre-create codes of placed instances. Returns the new entry's index (a
// null entry for index -1 or a game without code); 0 when the table cannot grow.
int32_t Code_AddRoomInstanceCode(int32_t codeIndex, int32_t kind);
// Entry i, or null when i is outside the table.
CCode* Code_GetRoomInstanceCode(int32_t i);
int32_t Code_RoomInstanceCodeCount();
int32_t Code_RoomInstanceCodeCapacity();
// Empties the table (a new game; tests).
void Code_FreeRoomInstanceCodes();
// Number of code entries of the game (the capacity of the first growth).
extern int32_t g_GameCodeEntryCount;

// A new struct for a function's static variables: members may be added, class "[[Method]]", the Object prototype,
// kept alive by the current container.
QoObjectBase* VM_CreateStaticStruct();
