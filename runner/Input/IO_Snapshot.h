// The snapshot file of -record and -playback: the keyboard and mouse part of the input state, one raw record per step.
#pragma once

#include <cstdint>
#include <string>

struct InputState;

// Bytes of one record.
inline constexpr int32_t SNAPSHOT_RECORD_SIZE = 5146;

// Opens the file for playback (wins) or recording; a file that cannot be opened turns both off.
void Snapshot_Open(const std::string& file, bool record, bool playback);
void Snapshot_Close();
bool Snapshot_Playing();
bool Snapshot_Recording();
// Replaces the keyboard and mouse fields with the next whole record; at the end of the file (or before a cut record)
// nothing changes.
void Snapshot_Read(InputState& state);
// Appends the record of the state and flushes the file.
void Snapshot_Write(const InputState& state);

// The record of a state, and a record applied to a state (the layout of the file).
void Snapshot_Encode(const InputState& state, uint8_t (&record)[SNAPSHOT_RECORD_SIZE]);
void Snapshot_Decode(const uint8_t (&record)[SNAPSHOT_RECORD_SIZE], InputState& state);
