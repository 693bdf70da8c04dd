// Variable names to ids and back, as the object layer uses them (member names met at run time).
#pragma once

#include <cstdint>

class QoObjectBase;

// Instance, struct and global variable names get ids from this base (100000 + position in the name table).
inline constexpr int32_t VARIABLE_ID_BASE = 100000;

// These belong to the variable-name tables. Variable_NameStandIn.cpp holds a small working stand-in (a name map
// and a name table, no built-in variables); the owner of the name tables removes that file when it provides them.

// The id of a member name, adding it as an instance variable when new (the object is not used).
int32_t Variable_FindOrAddMember(QoObjectBase* object, const char* name);
// The id of a name, or -1 (the object is not used).
int32_t Variable_FindMember(QoObjectBase* object, const char* name);
// The name of an id ("<unknown variable>" for an id no table knows).
const char* Variable_GetName(int32_t unused, int32_t id);
// Forgets every name (a new game is loading; tests).
void Variable_ResetNames();
