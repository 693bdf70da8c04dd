// Scaffold of the sequence manager: what rooms need of it.
#pragma once

#include "Function/Function_Builtin.h"

#include <cstdint>

class CRoom;
class DataReader;

// The playing copy of a sequence on a layer (CSequenceInstance) as the layer built-ins read and steer it.
struct SequenceInstanceState
{
    int32_t sequenceIndex = -1;
    float headPosition = 0.0f;
    float headPositionPrevious = 0.0f;
    float headDirection = 1.0f;
    float speedScale = 1.0f;
    bool paused = false;
    bool finished = false;
};

// The default: a list that holds sequences is not read, and the debug console says once that sequences are missing.
void SequencesScaffold_SkipRoomSequences(CRoom* room, DataReader& reader, uint32_t listOffset);
// The defaults of the resource lookups and built-ins: no sequence or animation curve is found or named, and a
// sequence or curve built-in raises "<name>: not available".
int32_t SequencesScaffold_NoFind(const char* name);
const char* SequencesScaffold_NoName(int32_t index);
void SequencesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);
// The defaults of the layer built-ins' queries: no instance and no sequence (the first says once that sequences are
// missing).
SequenceInstanceState* SequencesScaffold_NoInstance(int32_t instanceIndex);
bool SequencesScaffold_NoSequence(int32_t sequenceIndex, float& length);
void SequencesScaffold_NoInstanceChange(int32_t instanceIndex);
int32_t SequencesScaffold_NoSequenceFromValue(const RValue& value);
void SequencesScaffold_NoValue(int32_t index, RValue& out);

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
    // CSequenceManager::GetInstance: the instance in a slot (its state written through), null when none.
    SequenceInstanceState* (*getInstance)(int32_t instanceIndex) = &SequencesScaffold_NoInstance;
    // CSequenceManager::GetSequence: false when no sequence has the index, else its length.
    bool (*getSequenceLength)(int32_t sequenceIndex, float& length) = &SequencesScaffold_NoSequence;
    // CSequenceInstance::Pause and Resume.
    void (*pauseInstance)(int32_t instanceIndex) = &SequencesScaffold_NoInstanceChange;
    void (*resumeInstance)(int32_t instanceIndex) = &SequencesScaffold_NoInstanceChange;
    // Sequence_FromValue: a sequence struct, name or index to the sequence's index; -1 when none.
    int32_t (*sequenceFromValue)(const RValue& value) = &SequencesScaffold_NoSequenceFromValue;
    // The sequence or the instance as a struct value (left as it is when there is none).
    void (*sequenceValue)(int32_t sequenceIndex, RValue& out) = &SequencesScaffold_NoValue;
    void (*instanceValue)(int32_t instanceIndex, RValue& out) = &SequencesScaffold_NoValue;
};
extern SequencesScaffold g_SequencesScaffold;

// Puts the default back into every null hook.
void SequencesScaffold_Install();
