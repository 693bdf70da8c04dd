// The sequence manager scaffold's defaults.
#include "Scaffold/Scaffold_Sequences.h"

#include "DataFile/DataImage.h"
#include "Scaffold/Scaffold.h"

SequencesScaffold g_SequencesScaffold;

void SequencesScaffold_SkipRoomSequences(CRoom*, DataReader& reader, uint32_t listOffset)
{
    // Only a list that holds sequences is worth a word; the read stays inside the image.
    DataReader probe(reader.Image(), "sequence list");
    if (probe.U32(listOffset) != 0 && probe.Ok())
        Scaffold_Missing("Sequences", "a room's sequences are not read or played");
}

void SequencesScaffold_Install()
{
    if (!g_SequencesScaffold.readRoomSequences)
        g_SequencesScaffold.readRoomSequences = &SequencesScaffold_SkipRoomSequences;
}
