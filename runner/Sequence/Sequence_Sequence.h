// The sequence asset and the sequence table of the manager.
#pragma once

#include "Collector/MemberMap.h"
#include "Sequence/Sequence_Tracks.h"

#include <cstdint>
#include <vector>

namespace LoopMode
{
inline constexpr int32_t Once = 0;
inline constexpr int32_t Loop = 1;
inline constexpr int32_t PingPong = 2;
} // namespace LoopMode

// The event kinds of a sequence's event map and their member names.
inline constexpr int32_t SEQUENCE_EVENT_KIND_COUNT = 7;
extern const char* const g_SequenceEventNames[SEQUENCE_EVENT_KIND_COUNT];

class CSequence : public CSequenceBaseClass
{
  public:
    // The eight event members set to -1, two empty event stores, no tracks.
    CSequence();
    ~CSequence() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;

    // Wraps a head position by the loop mode and length: finished (play once reaching an end in its direction) is
    // set first to false; changed is only ever set to true.
    void WrapHeadPosition(float& head, float& direction, bool& finished, bool& changed) const;
    // Adds a top-level track at the head of the list (as the readers do) or at the tail, with the barrier.
    void AddTrackAtHead(CSequenceBaseTrack* track);
    void AddTrackAtTail(CSequenceBaseTrack* track);

    int32_t index = 0;
    char* name = nullptr;
    int32_t loopmode = LoopMode::Once;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, else frames per game frame
    float length = 0.0f;
    float xorigin = 0.0f;
    float yorigin = 0.0f;
    float volume = 1.0f;
    bool fromGameData = false;
    CKeyFrameStore* messageEventKeyframes;
    CKeyFrameStore* momentKeyframes;
    CSequenceBaseTrack* firstTrack = nullptr;
    CSequenceBaseTrack* lastTrack = nullptr;
    int32_t eventFunctionCount = 0;
    CHashMap<int, int32_t> eventFunctions; // event kind -> function id
};

// Wraps into [0, length) keeping the sign positive (length 0 gives 0).
float Math_FModPositive(float value, float length);

// The sequence table: slot index = asset index, empty slots reused.
CSequence* Sequence_Create();
CSequence* Sequence_Get(int32_t index);
bool Sequence_Exists(int32_t index);
bool Sequence_PointerExists(const CSequence* sequence);
int32_t Sequence_FindIndex(const char* name);
const char* Sequence_GetName(int32_t index);
// Empties the slot and hands the sequence to the collector.
void Sequence_Destroy(CSequence* sequence);
// Capacity of the table (markers look up by index within it).
int32_t Sequence_TableCapacity();
// Hands every sequence to the collector and empties the table.
void Sequence_FreeSequenceTable();
// The sequences and instances are handed to the collector and both tables emptied; then every curve.
void Sequence_FreeAll();
