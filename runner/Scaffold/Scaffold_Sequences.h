// Scaffold of the sequence manager: what rooms need of it.
#pragma once

#include <cstdint>

class CRoom;
class DataReader;

// The default: a list that holds sequences is not read, and the debug console says once that sequences are missing.
void SequencesScaffold_SkipRoomSequences(CRoom* room, DataReader& reader, uint32_t listOffset);

struct SequencesScaffold
{
    // A room's entry names a sequence list (file offset listOffset, a count and that many entry offsets): the
    // sequence manager reads it for the room.
    void (*readRoomSequences)(CRoom* room, DataReader& reader,
                              uint32_t listOffset) = &SequencesScaffold_SkipRoomSequences;
};
extern SequencesScaffold g_SequencesScaffold;

// Puts the default back into every null hook.
void SequencesScaffold_Install();
