// Extensions at run time: preparing the packages' libraries, the call tables by function id, calls by id, and the
// packages' initialisation and finalisation functions.
#pragma once

#include <cstdint>

struct RValue;
class QoObjectBase;

// Builds the call tables (one entry per id up to the highest id of the packages that are not the engine maker's),
// defines every library function of those packages and hands each library the runner interface through its
// QoExtensionInitialise. Run by the first pass right after the "EXTN" chunk is read.
void Extension_PrepareLibraries();
// The packages' initialisation (game start) and finalisation (game end) functions, in package and file order: a
// script "pwl_Script_<name>" runs first, else the package's own function of that name. False, after a runtime
// error, when a script fails or the name is found nowhere.
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();
// Calls extension function `id` when it belongs to a library; false (nothing called, result untouched) for an id
// outside the tables or of another kind.
bool Extension_CallById(QoObjectBase* self, QoObjectBase* other, int32_t id, int argc, RValue* args, RValue& result);
// The highest id of the call tables, -1 before they are built.
int32_t Extension_HighestId();
// The call kind of an id (0: a library function) and its external function index; -1 outside the tables.
int32_t Extension_CallKind(int32_t id);
int32_t Extension_ExternalIndex(int32_t id);
// Forgets the call tables and the package table (each start-up builds them anew); defined external functions stay.
void Extension_ResetTables();
// The same, and every library unloaded and every external function forgotten (tests).
void Extension_Reset();

// Fills what the interpreter asks of the extensions (VM/VM_ExtensionCalls.h): name lookup, highest id, the call.
void Extension_RegisterInterpreterCalls();
