// Variable names to ids and back: the global-name list, the instance-variable name table, the older name list, the
// name map, and the code-locals table.
#pragma once

#include <cstdint>

class QoObjectBase;

// Instance, struct and global variable names get ids from this base (100000 + position in the name table).
inline constexpr int32_t VARIABLE_ID_BASE = 100000;
// Ids up to this one name built-in variables (only those below the registered count exist).
inline constexpr int32_t VARIABLE_BUILTIN_ID_LIMIT = 9999;

// Empties and sizes the global-name list (globalCount empty entries) and the instance-variable name table
// (instanceCapacity empty entries), and makes a new, empty name map. The third value is not used.
void Variable_Init(int32_t globalCount, int32_t instanceCapacity, int32_t maxLocals);

// The id of a name as the variable chunk and the compiled globals bind it: its position in the global-name list when
// it is there, else the name map's id, else a built-in's index, else a new instance variable (100000 + n).
int32_t Variable_FindOrAdd(const char* name);
// The id of a name under the older formats: a built-in's index, else 100000 + its position in the older name list
// (added there when new).
int32_t Variable_FindOrAddOld(const char* name);
// The id of a member name: the name map's id, else a built-in's index, else a new instance variable in the first
// empty entry of the name table (the table grows by 8 entries when full). The object is not used.
int32_t Variable_FindOrAddMember(QoObjectBase* object, const char* name);
// The name map's id for a name, or -1.
int32_t Variable_Find(const char* name);
// The same as Variable_Find (the object is not used).
int32_t Variable_FindMember(QoObjectBase* object, const char* name);
// Registers a copy of the name with the id in the name map (an equal name already there takes the new id).
void Variable_AddName(const char* name, int32_t id);
// The name of an id: a built-in's name below 100000 ("<unknown built-in variable>" when none), else the name table's
// entry ("<unknown variable>" past its used length; null for an empty entry).
const char* Variable_GetName(int32_t unused, int32_t id);
// The id for a name the debugger names with a variable kind: a built-in's index; else for kinds 0, 1, 2 and 4 the
// name map's id (-1 when none); -1 for any other kind.
int32_t Variable_FindByKind(const char* name, int32_t kind);

// Which name table Variable_GetName reads above 100000: the instance-variable name table (format 15 or later, the
// default) or the older name list. Set from the game data file's header.
void Variable_SetFormat15(bool format15);

// The global-name list, as the binding of the compiled globals fills it: a copy of the name goes into the first
// empty entry, or at the end (the list grows by 8 entries when full). Returns the position.
int32_t Variable_AddGlobalName(const char* name);
int32_t Variable_GlobalNameCount();
// Entry n of the global-name list (null for an empty entry or a position outside the list).
const char* Variable_GetGlobalName(int32_t n);

// Places a copy of the name at position n of the instance-variable name table and of the older name list (both grow
// to cover it; their used lengths become at least n + 1) and registers the name with id 100000 + n. The binding of
// compiled references whose id was fixed ahead of time uses it.
void Variable_PlaceName(int32_t n, const char* name);
int32_t Variable_InstanceNameCount();
int32_t Variable_InstanceNameCapacity();

// Builds the code-locals table from the function chunk's local-name section at sectionOffset of the game data image
// (offsets of texts are byte offsets into the image; 0 means no text). False, with the table left empty, when the
// section or a text it names does not lie inside the image.
bool Variable_LoadCodeLocals(const uint8_t* image, uint32_t imageSize, uint32_t sectionOffset);
struct CodeLocals
{
    char* codeName;
    int32_t count;
    char** names;
};
int32_t Variable_CodeLocalsCount();
// Record i of the code-locals table, or null.
const CodeLocals* Variable_GetCodeLocals(int32_t i);

// ---- Built-in variable names ----
// The built-in variable table (Variable/Variable_Builtin.h) enters the name of each entry it registers with the
// entry's index; the name stays the table's and must live until the table clears them. An equal name entered again
// answers with the new index.
void Variable_EnterBuiltinName(const char* name, int32_t index);
// Forgets every built-in name (the table is emptied).
void Variable_ClearBuiltinNames();
// Index of a built-in name, or -1. Names are compared, not only their hashes: a name that merely shares a built-in's
// hash is no built-in.
int32_t Variable_FindBuiltin(const char* name);
// The name, or "<unknown built-in variable>" for an index outside 0 to count - 1.
const char* Variable_GetBuiltinName(int32_t index);

// Forgets every name and the code-locals table (a new game is loading; shutdown; tests). The built-in variable table
// is kept.
void Variable_ResetNames();
// The shutdown hook of the name tables: it has nothing to do (Variable_ResetNames releases them).
void Variable_Shutdown();
