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

int32_t SequencesScaffold_NoFind(const char*)
{
    Scaffold_Missing("Sequences", "no sequence or animation curve can be found by name");
    return -1;
}

const char* SequencesScaffold_NoName(int32_t)
{
    Scaffold_Missing("Sequences", "sequences and animation curves have no names");
    return nullptr;
}

void SequencesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Sequences", name);
}

SequenceInstanceState* SequencesScaffold_NoInstance(int32_t)
{
    Scaffold_Missing("Sequences", "sequence elements have no sequence instances");
    return nullptr;
}

bool SequencesScaffold_NoSequence(int32_t, float&)
{
    return false;
}

void SequencesScaffold_NoInstanceChange(int32_t) {}

int32_t SequencesScaffold_NoSequenceFromValue(const RValue&)
{
    Scaffold_Missing("Sequences", "no sequence can be placed on a layer");
    return -1;
}

void SequencesScaffold_NoValue(int32_t, RValue&) {}

void SequencesScaffold_Install()
{
    SequencesScaffold d;
    if (!g_SequencesScaffold.readRoomSequences) g_SequencesScaffold.readRoomSequences = d.readRoomSequences;
    if (!g_SequencesScaffold.findSequence) g_SequencesScaffold.findSequence = d.findSequence;
    if (!g_SequencesScaffold.findCurve) g_SequencesScaffold.findCurve = d.findCurve;
    if (!g_SequencesScaffold.sequenceName) g_SequencesScaffold.sequenceName = d.sequenceName;
    if (!g_SequencesScaffold.curveName) g_SequencesScaffold.curveName = d.curveName;
    if (!g_SequencesScaffold.builtin) g_SequencesScaffold.builtin = d.builtin;
    if (!g_SequencesScaffold.getInstance) g_SequencesScaffold.getInstance = d.getInstance;
    if (!g_SequencesScaffold.getSequenceLength) g_SequencesScaffold.getSequenceLength = d.getSequenceLength;
    if (!g_SequencesScaffold.pauseInstance) g_SequencesScaffold.pauseInstance = d.pauseInstance;
    if (!g_SequencesScaffold.resumeInstance) g_SequencesScaffold.resumeInstance = d.resumeInstance;
    if (!g_SequencesScaffold.sequenceFromValue) g_SequencesScaffold.sequenceFromValue = d.sequenceFromValue;
    if (!g_SequencesScaffold.sequenceValue) g_SequencesScaffold.sequenceValue = d.sequenceValue;
    if (!g_SequencesScaffold.instanceValue) g_SequencesScaffold.instanceValue = d.instanceValue;
}
