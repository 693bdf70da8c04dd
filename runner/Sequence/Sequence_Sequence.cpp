// The sequence asset: construction, marking, head wrapping, and the manager's sequence table.
#include "Sequence/Sequence_Sequence.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Sequence/Sequence_View.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Instance.h"

#include <cmath>
#include <cstring>
#include <vector>

// Builds sequences, wraps their head positions and keeps them in a table of slots. Creating one
// fills the lowest empty slot and adds the sequence to the collector's current container.
// Destroying one only empties the slot and takes it out of that container; the deletion itself is
// left to the collector. The slot count and the slots must change together, because the count
// decides when the table grows.
const char* const g_SequenceEventNames[SEQUENCE_EVENT_KIND_COUNT] = {
    "event_create",     "event_destroy",  "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end", "event_async_system",
};

// Values already in range come back unchanged, and so does any value when n is zero or below.
// Otherwise -3 with n = 10 gives fmod -3, then 7.
float Math_FModPositive(float value, float n)
{
    if (n <= 0.0f || (value >= 0.0f && value < n)) return value;
    const float r = std::fmod(value, n);
    return r < 0.0f ? r + n : r;
}

namespace
{

struct SequenceTable
{
    // Filled slots, not the size of the vector; empty slots stay in place so that indices remain
    // stable.
    int32_t count = 0;
    std::vector<CSequence*> sequences;
};
SequenceTable g_Sequences;

} // namespace

// The event members start at -1. Each store is followed by a write barrier, since the sequence now
// refers to a new collected object.
CSequence::CSequence() : CSequenceBaseClass(SequenceKind::Sequence)
{
    SequenceView_Apply(this);
    eventFunctions.Init(128);
    for (const char* name : g_SequenceEventNames)
        SetMemberReal(name, -1.0, 1);
    SetMemberReal("event_broadcast_message", -1.0, 1);
    messageEventKeyframes = new CKeyFrameStore(KeyClass::MessageEvent);
    GC_WriteBarrier(this, messageEventKeyframes);
    momentKeyframes = new CKeyFrameStore(KeyClass::Moment);
    GC_WriteBarrier(this, momentKeyframes);
}

CSequence::~CSequence()
{
    // A release of every object deletes sequences while the table may still name them.
    if (GC_IsTearingDown())
        for (CSequence*& entry : g_Sequences.sequences)
            if (entry == this)
            {
                entry = nullptr;
                --g_Sequences.count;
            }
    // The name is this sequence's own copy.
    Sequence_FreeText(name);
    eventFunctions.FreeElements();
}

// When the base class returns false nothing below is pushed. Only top-level tracks are pushed
// here; each track pushes its own children when it is marked.
bool CSequence::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    Sequence_PushGray(messageEventKeyframes);
    Sequence_PushGray(momentKeyframes);
    for (CSequenceBaseTrack* t = firstTrack; t; t = t->next)
        Sequence_PushGray(t);
    return true;
}

// The caller must initialise changed, as it is not cleared here. Any other loop mode leaves head
// and direction alone.
void CSequence::WrapHeadPosition(float& head, float& direction, bool& finished, bool& changed) const
{
    finished = false;
    const float L = length;
    switch (loopmode)
    {
    case LoopMode::Once:
        if (head <= 0.0f)
        {
            head = 0.0f;
            // Clamping at an end finishes the sequence only when it plays towards that end, so a
            // head at 0 that moves forward goes on.
            if (direction < 0.0f) finished = changed = true;
        }
        else if (head >= L)
        {
            head = L;
            if (direction > 0.0f) finished = changed = true;
        }
        break;
    case LoopMode::Loop:
        if (head < 0.0f || head >= L)
        {
            // With length 10, a head of 12 becomes 2 and a head of -3 becomes 7.
            head = Math_FModPositive(head, L);
            changed = true;
        }
        break;
    case LoopMode::PingPong:
        if (head < 0.0f || head >= L)
        {
            const float a = std::fabs(head);
            const float n = L > 0.0f ? std::trunc(a / L) : 0.0f;
            head = Math_FModPositive(a, L);
            // An odd number of whole lengths means the way back. With length 10, head 13 becomes 7
            // with direction -1, head 23 becomes 3 with direction 1, and head -3 becomes 3 with
            // direction 1.
            if (std::fmod(n, 2.0f) == 1.0f)
            {
                head = L - head;
                direction = -1.0f;
            }
            else
                direction = 1.0f;
            changed = true;
        }
        break;
    default:
        break;
    }
}

// Repeated calls leave the tracks in reverse order of adding. The track must not be in another
// list, because its old neighbours are not unlinked.
void CSequence::AddTrackAtHead(CSequenceBaseTrack* track)
{
    track->prev = nullptr;
    track->next = firstTrack;
    if (firstTrack)
        firstTrack->prev = track;
    else
        lastTrack = track;
    firstTrack = track;
    GC_WriteBarrier(this, track);
}

void CSequence::AddTrackAtTail(CSequenceBaseTrack* track)
{
    track->next = nullptr;
    track->prev = lastTrack;
    if (lastTrack)
        lastTrack->next = track;
    else
        firstTrack = track;
    lastTrack = track;
    GC_WriteBarrier(this, track);
    // The previous track now refers to the new one through next, and marking a track follows next,
    // so this reference needs its own barrier.
    if (track->prev) GC_WriteBarrier(track->prev, track);
}

// ---- Sequence table ----

CSequence* Sequence_Create()
{
    SequenceTable& t = g_Sequences;
    // Doubles a full table (1, 2, 4, 8 slots), so the search below has an empty slot to find.
    if (t.count == int32_t(t.sequences.size()))
        t.sequences.resize(t.sequences.empty() ? 1 : t.sequences.size() * 2, nullptr);
    // The lowest free slot is taken, so the index of a destroyed sequence can later name a
    // different one.
    for (size_t i = 0; i < t.sequences.size(); ++i)
        if (!t.sequences[i])
        {
            CSequence* s = new CSequence();
            t.sequences[i] = s;
            ++t.count;
            s->index = int32_t(i);
            GC_AddToCurrentContainer(s);
            return s;
        }
    return nullptr;
}

// Null for an index outside the table as well as for an empty slot.
CSequence* Sequence_Get(int32_t index)
{
    return index >= 0 && index < int32_t(g_Sequences.sequences.size()) ? g_Sequences.sequences[size_t(index)] : nullptr;
}

bool Sequence_Exists(int32_t index)
{
    return Sequence_Get(index) != nullptr;
}

// Compares addresses without reading through the pointer.
bool Sequence_PointerExists(const CSequence* sequence)
{
    if (!sequence) return false;
    for (CSequence* s : g_Sequences.sequences)
        if (s == sequence) return true;
    return false;
}

// Exact, case-sensitive match; the lowest index wins and unnamed sequences are passed over. -1
// when none fits.
int32_t Sequence_FindIndex(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_Sequences.sequences.size(); ++i)
    {
        const CSequence* s = g_Sequences.sequences[i];
        if (s && s->name && std::strcmp(s->name, name) == 0) return int32_t(i);
    }
    return -1;
}

// The text belongs to the sequence; null for an empty slot or an unnamed sequence.
const char* Sequence_GetName(int32_t index)
{
    const CSequence* s = Sequence_Get(index);
    return s ? s->name : nullptr;
}

// A sequence that is not in the table, such as one embedded in a sprite, is left untouched.
void Sequence_Destroy(CSequence* sequence)
{
    if (!sequence) return;
    for (CSequence*& s : g_Sequences.sequences)
        if (s == sequence)
        {
            s = nullptr;
            --g_Sequences.count;
            GC_RemoveFromCurrentContainer(sequence);
            return;
        }
}

int32_t Sequence_TableCapacity()
{
    return int32_t(g_Sequences.sequences.size());
}

void Sequence_FreeSequenceTable()
{
    for (CSequence* s : g_Sequences.sequences)
        if (s) GC_RemoveFromCurrentContainer(s);
    g_Sequences.sequences.clear();
    g_Sequences.sequences.shrink_to_fit();
    g_Sequences.count = 0;
}

// Sequences embedded in sprites are not in the sequence table, so they need their own call.
void Sequence_FreeAll()
{
    SequenceInstance_FreeTable();
    Sequence_ClearPending();
    Sequence_ClearSpriteMessages();
    Sequence_FreeSequenceTable();
    Sequence_FreeSpriteSequences();
    AnimCurve_FreeAll();
}
