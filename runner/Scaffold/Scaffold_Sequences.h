// Scaffold of the sequence manager: what rooms need of it.
#pragma once

#include "Function/Function_Builtin.h"

#include <cstdint>

class CRoom;
class DataReader;

// The default: a list that holds sequences is not read, and the debug console says once that sequences are missing.
void SequencesScaffold_SkipRoomSequences(CRoom* room, DataReader& reader, uint32_t listOffset);
// The defaults of the resource lookups and built-ins: no sequence or animation curve is found or named, and a
// sequence or curve built-in raises "<name>: not available".
int32_t SequencesScaffold_NoFind(const char* name);
const char* SequencesScaffold_NoName(int32_t index);
void SequencesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);

struct SequencesScaffold
{
    // A room's entry names a sequence list (file offset listOffset, a count and that many entry offsets): the
    // sequence manager reads it for the room.
    void (*readRoomSequences)(CRoom* room, DataReader& reader,
                              uint32_t listOffset) = &SequencesScaffold_SkipRoomSequences;
    // Sequence_FindIndex and AnimCurve_FindByName: the first asset with exactly this name; -1 when none.
    int32_t (*findSequence)(const char* name) = &SequencesScaffold_NoFind;
    int32_t (*findCurve)(const char* name) = &SequencesScaffold_NoFind;
    // Sequence_GetName and AnimCurve_GetName: the name of an existing asset; null when there is none.
    const char* (*sequenceName)(int32_t index) = &SequencesScaffold_NoName;
    const char* (*curveName)(int32_t index) = &SequencesScaffold_NoName;
    // The sequence and animation-curve built-ins (sequence_length ... sequence_instance_override_object), called
    // with the built-in's name and its arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &SequencesScaffold_NotAvailable;
};
extern SequencesScaffold g_SequencesScaffold;

// Puts the default back into every null hook.
void SequencesScaffold_Install();
