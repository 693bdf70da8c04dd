// Script views of sequences, tracks, keyframe stores, keyframes and the twelve kinds of keyframe data.
#include "Sequence/Sequence_View.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Platform/Console.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Instance.h"
#include "Value/Value_Array.h"
#include "Value/Value_NumberArray.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Collector/MemberNames.h"

#include <algorithm>
#include <iterator>

using namespace seqview;

// ---- shared helpers ----

bool seqview::Whole(int64_t index)
{
    // ARRAY_INDEX_NONE means the script named the property without brackets. The accessors that
    // hold one value call this first and leave on false, so a read or write such as x.length[2]
    // reports the error and changes nothing.
    if (index == ARRAY_INDEX_NONE) return true;
    Error_Report("trying to index a property which is not an array");
    return false;
}

// Scripts see a missing object as the number -1, so a result of this helper has to be compared
// with -1 before it is used as an object.
void seqview::ObjectOrMinusOne(QoObjectBase* object, RValue& out)
{
    if (object)
        Sequence_ObjectValue(object, out);
    else
        out.SetReal(-1);
}

// The result is a fresh array on every read. Adding or removing entries in it does not touch the
// list it came from; a script has to assign the array back to the property to change that.
void seqview::ObjectArray(RValue& out, const std::vector<QoObjectBase*>& items)
{
    // When no array comes back there is nothing to fill, so the function leaves out as
    // Value_SetNewArray left it.
    RefDynamicArrayOfRValue* array = Value_SetNewArray(out, int32_t(items.size()));
    if (!array) return;
    for (size_t i = 0; i < items.size(); ++i)
    {
        ObjectOrMinusOne(items[i], array->m_Array[i]);
        // The new array now refers to the object, so the collector is told of the reference. Null
        // items were stored as the number -1 and have nothing to report.
        if (items[i]) GC_WriteBarrier(GC_GetCurrentOwner(), items[i]);
    }
}

void seqview::NumberArray(RValue& out, const float* values, int32_t count)
{
    RefDynamicArrayOfRValue* array = Value_SetNewArray(out, count);
    if (!array) return;
    for (int32_t i = 0; i < count; ++i)
        array->m_Array[i].SetReal(values[i]);
}

// Shared read path of the list properties. Without an index the whole list goes out as an array;
// with one, only that element. The caller supplies the range message, which must take two
// integers: the index and the element count.
void seqview::ListRead(RValue& out, int64_t index, const std::vector<QoObjectBase*>& items, const char* outOfRange)
{
    if (index == ARRAY_INDEX_NONE) return ObjectArray(out, items);
    // The test runs on the 64-bit index, before any narrowing. With 3 items, 0 to 2 pass, while -1
    // and 3 are reported together with the count 3.
    if (index < 0 || index >= int64_t(items.size()))
        return Error_Report(outOfRange, int32_t(index), int32_t(items.size()));
    ObjectOrMinusOne(items[size_t(index)], out);
}

// Null for anything but an array. An array value may itself carry a null pointer, so callers test
// the result and not the kind.
RefDynamicArrayOfRValue* seqview::ArrayOf(const RValue& value)
{
    return value.Is(ValueKind::Array) ? value.pArray : nullptr;
}

// Gate for the static casts in the setters: the kind index is the only evidence of an object's
// class, so a cast is valid only after this returned non-null for the matching kind. Numbers, null
// objects and objects of other kinds all give null.
QoObjectBase* seqview::ObjectOfKind(const RValue& value, int32_t kind)
{
    if (!value.Is(ValueKind::Object) || !value.pObj || value.pObj->KindIndex() != kind) return nullptr;
    return value.pObj;
}

void seqview::ReplaceText(char*& field, RValue* value)
{
    // A null text is stored as an empty string. The new copy is made before the old text is freed,
    // so the conversion and the copy can still read the old text if the value refers to it.
    const char* text = QoGetString(value, 0);
    char* copy = Sequence_CopyText(text ? text : "");
    Sequence_FreeText(field);
    field = copy;
}

namespace
{

constexpr const char* kIndexRange = "trying to access index %d from an array with %d elements";

// Copies the pointers into a list of base-class pointers, which ObjectArray and ListRead take. The
// order is kept, and later changes to the source list do not show in the copy.
template <class T> std::vector<QoObjectBase*> Objects(const std::vector<T*>& list)
{
    return std::vector<QoObjectBase*>(list.begin(), list.end());
}

// Walks the next pointers from the first sibling until null, so element 0 of the script array is
// the head of the list. The walk ends only if the chain does, which is why the setters clear next
// and prev before they relink a track.
std::vector<QoObjectBase*> TrackList(CSequenceBaseTrack* first)
{
    std::vector<QoObjectBase*> out;
    for (CSequenceBaseTrack* t = first; t; t = t->next)
        out.push_back(t);
    return out;
}

// ---- keyframe lists ----

void ReadKeyframes(RValue& out, int64_t index, CKeyFrameStore* store, bool indexed)
{
    // A missing store reads as -1. Callers that pass indexed as true, the tracks, refuse an index
    // on that -1 because it is not an array.
    if (!store)
    {
        if (indexed && !Whole(index)) return;
        return out.SetReal(-1);
    }
    // With a store present the flag works the other way round: tracks may read one keyframe by
    // index, while the sequence's message and moment lists can only be read whole.
    if (!indexed && !Whole(index)) return;
    ListRead(out, index, Objects(store->keyframes), kIndexRange);
}

// Replaces the whole contents of a store from a script array. Every element is checked into a
// local list first, so a bad entry halfway through leaves the store as it was. A value that is not
// an array is ignored without a message; an empty array empties the store.
void WriteKeyframes(CKeyFrameStore* store, const RValue& value, int64_t index, const char* corrupted)
{
    if (index != ARRAY_INDEX_NONE)
        return Error_Report("Can't currently set an individual element of the keyframes property");
    if (!store) return Error_Report("%s", corrupted);
    RefDynamicArrayOfRValue* array = ArrayOf(value);
    if (!array) return;
    std::vector<Keyframe*> list;
    for (int32_t i = 0; i < array->m_length; ++i)
    {
        // The null result covers both non-objects and objects of other kinds, so keyClass below is
        // read only from a real keyframe.
        auto* k = static_cast<Keyframe*>(ObjectOfKind(array->m_Array[i], SequenceKind::Keyframe));
        if (!k) return Error_Report("Invalid value found in keyframe array passed to keyframes property");
        // A store holds keyframes of its own key class only: the searches and evaluation read its keys as that.
        if (k->keyClass != store->keyClass)
            return Error_Report("Keyframe of another track type found in keyframe array passed to keyframes property");
        list.push_back(k);
    }
    // Kept in time order, which the range searches expect.
    std::stable_sort(list.begin(), list.end(), [](const Keyframe* a, const Keyframe* b) { return a->time < b->time; });
    // The sort above is stable: given frames 5, 0, 5 the store receives 0, 5, 5, with the two
    // keyframes at 5 in the order the script listed them.
    store->SetKeyframes(std::move(list));
}

// The tracks of a track-list write; false when there is nothing to change.
bool TrackArray(const RValue& value, int64_t index, std::vector<CSequenceBaseTrack*>& out)
{
    // Shared by the top-level tracks of a sequence and the children of a track, so both report the
    // same messages. The caller's lists are relinked only after this returned true.
    return ElementsOfKind(value, index, SequenceKind::Track, "tracks",
                          "Entry %d in array passed to tracks property is not a track", out);
}

// ---- Sequence ----

RValue* SeqLoopmodeSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // An indexed write is refused before the value is converted, so nothing is stored.
    if (!Whole(WriteIndex(args))) return r;
    const int32_t v = args[0]->ToInt32();
    // The accepted range is 0 to 2. A value of 3 is written to the console and the old mode stays;
    // the script goes on without an error report. The message prints the value as the script gave
    // it, not the converted integer.
    if (v >= 0 && v <= 2)
        static_cast<CSequence*>(s)->loopmode = v;
    else
        g_MainConsole->Output("Trying to set loopmode property of sequence to out-of-bounds value %f\n",
                              args[0]->ToReal());
    return r;
}

RValue* SeqSpeedTypeSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    const int32_t v = args[0]->ToInt32();
    // Two types exist, 0 and 1. As with loopmode, any other value leaves the field alone and only
    // prints to the console.
    if (v == 0 || v == 1)
        static_cast<CSequence*>(s)->playbackSpeedType = v;
    else
        g_MainConsole->Output("Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n",
                              args[0]->ToReal());
    return r;
}

// A real that may not go below 0 (length) or must be above 0 (volume; 0 otherwise).
template <auto M> RValue* SeqNonNegativeSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    const float v = float(args[0]->ToReal());
    // Written as a test for greater than zero so that everything else becomes 0: -2.5 gives 0, and
    // so does NaN, for which the comparison is false.
    static_cast<CSequence*>(s)->*M = v > 0.0f ? v : 0.0f;
    return r;
}

// The template argument is the store member to use, so the message event list and the moment list
// share one getter and one setter without a lookup at run time.
template <auto M> RValue* SeqStoreGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ReadKeyframes(*r, ReadIndex(argc, args), static_cast<CSequence*>(s)->*M, false);
    return r;
}
template <auto M> RValue* SeqStoreSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    WriteKeyframes(static_cast<CSequence*>(s)->*M, *args[0], WriteIndex(args), "Sequence data is corrupted");
    return r;
}

RValue* SeqTracksGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ListRead(*r, ReadIndex(argc, args), TrackList(static_cast<CSequence*>(s)->firstTrack), kIndexRange);
    return r;
}

RValue* SeqTracksSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // The array is checked in full into this local list before the sequence's own list is touched,
    // so a refused write keeps the old tracks.
    std::vector<CSequenceBaseTrack*> tracks;
    if (!TrackArray(*args[0], WriteIndex(args), tracks)) return r;
    auto* q = static_cast<CSequence*>(s);
    q->firstTrack = q->lastTrack = nullptr;
    for (CSequenceBaseTrack* t : tracks)
    {
        // The track may still point at its neighbours from an earlier list. Cleared first, it
        // enters the new list alone and does not drag old siblings along.
        t->next = t->prev = nullptr;
        q->AddTrackAtHead(t);
    }
    q->MarkChanged();
    return r;
}

// Each row is the script name, the getter and the setter. The generic accessors serve plain
// fields; fields with a range, a keyframe store or a track list have setters of their own.
const BuiltinClassProperty kSequence[] = {
    {"name", &GetText<CSequence, &CSequence::name>, &SetText<CSequence, &CSequence::name>},
    {"loopmode", &GetNumber<CSequence, &CSequence::loopmode>, &SeqLoopmodeSet},
    {"playbackSpeed", &GetNumber<CSequence, &CSequence::playbackSpeed>, &SetReal<CSequence, &CSequence::playbackSpeed>},
    {"playbackSpeedType", &GetNumber<CSequence, &CSequence::playbackSpeedType>, &SeqSpeedTypeSet},
    {"length", &GetNumber<CSequence, &CSequence::length>, &SeqNonNegativeSet<&CSequence::length>},
    {"xorigin", &GetNumber<CSequence, &CSequence::xorigin>, &SetReal<CSequence, &CSequence::xorigin>},
    {"yorigin", &GetNumber<CSequence, &CSequence::yorigin>, &SetReal<CSequence, &CSequence::yorigin>},
    {"volume", &GetNumber<CSequence, &CSequence::volume>, &SeqNonNegativeSet<&CSequence::volume>},
    {"messageEventKeyframes", &SeqStoreGet<&CSequence::messageEventKeyframes>,
     &SeqStoreSet<&CSequence::messageEventKeyframes>},
    {"momentKeyframes", &SeqStoreGet<&CSequence::momentKeyframes>, &SeqStoreSet<&CSequence::momentKeyframes>},
    {"tracks", &SeqTracksGet, &SeqTracksSet},
};

// ---- Tracks ----

CSequenceBaseTrack* Track(QoObjectBase* s)
{
    // Unchecked cast: valid only because the accessors that use it are installed on track objects
    // alone, through the tables chosen in SequenceView_Apply.
    return static_cast<CSequenceBaseTrack*>(s);
}

RValue* TrackNameSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    ReplaceText(Track(s)->name, args[0]);
    // The parameter id is derived from the name and is what subType reads, so it is recomputed on
    // every rename. It must come after ReplaceText, since the lookup uses the new text.
    Track(s)->builtinName = Sequence_ParameterIdFromName(Track(s)->name);
    return r;
}

RValue* TrackChildrenGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ListRead(*r, ReadIndex(argc, args), TrackList(Track(s)->firstChild), kIndexRange);
    return r;
}

RValue* TrackChildrenSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // Checked before the child list is cleared, so an array with a wrong entry leaves the children
    // in place.
    std::vector<CSequenceBaseTrack*> tracks;
    if (!TrackArray(*args[0], WriteIndex(args), tracks)) return r;
    CSequenceBaseTrack* t = Track(s);
    t->firstChild = t->lastChild = nullptr;
    // Each child goes in at the head, so the array is walked backwards to keep its order: for A,
    // B, C the inserts are C, B, A and the list reads A, B, C.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
    {
        (*it)->next = (*it)->prev = nullptr;
        // The child's own links were cleared just before, because insertion at the head sets them
        // anew. The parent pointer is set here by the caller.
        t->AddChildAtHead(*it);
        (*it)->parent = t;
    }
    t->MarkChanged();
    return r;
}

// The tags are negative and the properties positive: visible reads 1 when there is no Invisible
// tag, and enabled reads 1 when there is no Disable tag.
template <int32_t Tag> RValue* TrackTagGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) r->SetReal(Track(s)->HasTag(Tag) ? 0 : 1);
    return r;
}

template <int32_t Tag> RValue* TrackTagSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    CSequenceBaseTrack* t = Track(s);
    const bool on = args[0]->ToBool();
    // Setting the state the track already has ends here, without touching the map or marking a
    // change. For example visible = true on a track without the Invisible tag does nothing.
    if (on == !t->HasTag(Tag)) return r;
    if (!t->tags)
    {
        // The map is made on first use, since a track starts without one. It has to be initialised
        // before the lookup or insertion below.
        t->tags = new TrackTagMap();
        t->tags->Init(8);
    }
    if (on)
    {
        if (auto* e = t->tags->Find(Tag))
        {
            // The map holds pointers, so the tag is freed while the entry still gives access to
            // it; after the entry is deleted, e must not be used.
            delete e->value;
            t->tags->Delete(Tag);
        }
    }
    else
        t->SetTag(new TrackTag(Tag));
    t->MarkChanged();
    return r;
}

RValue* TrackLinkedGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    // This tells whether the link resolves, not whether a link tag exists: a link to an id that no
    // live track has reads as 0. The lookup may also fill in the tag's track pointer, so a read
    // can change the tag.
    if (Whole(ReadIndex(argc, args))) r->SetReal(Track(s)->GetLinkedTrack() ? 1 : 0);
    return r;
}

RValue* TrackLinkedTrackGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) ObjectOrMinusOne(Track(s)->GetLinkedTrack(), *r);
    return r;
}

// The store the track's keyframes are read from and written to: the link end's when linked, else its own.
CKeyFrameStore* TrackStore(CSequenceBaseTrack* t)
{
    // Follows the chain to its end: if A links to B and B to C, reads and writes of A's keyframes
    // use C's store, and the store of B is passed over.
    return t->GetLinkedTrack() ? t->GetLinkEnd()->keyframeStore : t->keyframeStore;
}

RValue* TrackKeyframesGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ReadKeyframes(*r, ReadIndex(argc, args), TrackStore(Track(s)), true);
    return r;
}

RValue* TrackKeyframesSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // On a linked track this replaces the keyframes of the track at the end of the chain, so every
    // other track linked to it sees the new ones. The keyframes must match the key class of that
    // store, not that of this track.
    WriteKeyframes(TrackStore(Track(s)), *args[0], WriteIndex(args), "Track data is corrupted");
    return r;
}

// Properties common to all track types. An object gets one table, so the clip mask and parameter
// tables repeat this list in full and add their own rows. Rows with a null setter (type, subType,
// linked, linkedTrack) offer no way to write them.
#define PW_TRACK_PROPERTIES                                                                                            \
    {"type", &GetNumber<CSequenceBaseTrack, &CSequenceBaseTrack::type>, nullptr},                                      \
        {"name", &GetText<CSequenceBaseTrack, &CSequenceBaseTrack::name>, &TrackNameSet},                              \
        {"subType", &GetNumber<CSequenceBaseTrack, &CSequenceBaseTrack::builtinName>, nullptr},                        \
        {"traits", &GetNumber<CSequenceBaseTrack, &CSequenceBaseTrack::traits>,                                        \
         &SetInt<CSequenceBaseTrack, &CSequenceBaseTrack::traits>},                                                    \
        {"tracks", &TrackChildrenGet, &TrackChildrenSet},                                                              \
        {"visible", &TrackTagGet<TagType::Invisible>, &TrackTagSet<TagType::Invisible>},                               \
        {"enabled", &TrackTagGet<TagType::Disable>, &TrackTagSet<TagType::Disable>},                                   \
        {"linked", &TrackLinkedGet, nullptr}, {"linkedTrack", &TrackLinkedTrackGet, nullptr},                          \
    {                                                                                                                  \
        "keyframes", &TrackKeyframesGet, &TrackKeyframesSet                                                            \
    }

template <int32_t Type> RValue* ClipChildGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    // A clip mask keeps its mask and its subject as ordinary children told apart by type, so they
    // also appear in the tracks array. A child that is absent reads as -1.
    if (Whole(ReadIndex(argc, args))) ObjectOrMinusOne(Track(s)->FirstChildOfType(Type), *r);
    return r;
}

template <int32_t Type> RValue* ClipChildSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    auto* child = static_cast<CSequenceBaseTrack*>(ObjectOfKind(*args[0], SequenceKind::Track));
    // Both the kind and the track type must match, so a subject track cannot be put in as the
    // mask. As null is refused here, a child cannot be removed by assigning -1.
    if (!child || child->type != Type)
    {
        Error_Report(Type == TrackType::ClipMaskMask ? "Attempting to set mask track to an invalid value"
                                                     : "Attempting to set subject track to an invalid value");
        return r;
    }
    Track(s)->SetChildOfType(child, Type);
    child->parent = Track(s);
    Track(s)->MarkChanged();
    return r;
}

RValue* InterpolationSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    const int32_t v = args[0]->ToInt32();
    // 0 is step and 1 is linear. Only an accepted value marks the track as changed; anything else
    // prints to the console and keeps the old setting.
    if (v == 0 || v == 1)
    {
        Track(s)->interpolation = v;
        Track(s)->MarkChanged();
    }
    else
        g_MainConsole->Output("Trying to set interpolation property of track to out-of-bounds value %f\n",
                              args[0]->ToReal());
    return r;
}

const BuiltinClassProperty kTrack[] = {PW_TRACK_PROPERTIES};
const BuiltinClassProperty kClipMaskTrack[] = {
    PW_TRACK_PROPERTIES,
    {"mask", &ClipChildGet<TrackType::ClipMaskMask>, &ClipChildSet<TrackType::ClipMaskMask>},
    {"subject", &ClipChildGet<TrackType::ClipMaskSubject>, &ClipChildSet<TrackType::ClipMaskSubject>},
};
const BuiltinClassProperty kParameterTrack[] = {
    PW_TRACK_PROPERTIES,
    {"interpolation", &GetNumber<CSequenceBaseTrack, &CSequenceBaseTrack::interpolation>, &InterpolationSet},
};
#undef PW_TRACK_PROPERTIES

// ---- Keyframe stores ----

RValue* StoreKeyframesGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    ListRead(*r, ReadIndex(argc, args), Objects(static_cast<CKeyFrameStore*>(s)->keyframes), kIndexRange);
    return r;
}

RValue* StoreKeyframesSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // Writes straight into this store with the same checks and sorting as a write through a track,
    // but without following any link.
    WriteKeyframes(static_cast<CKeyFrameStore*>(s), *args[0], WriteIndex(args), "Track data is corrupted");
    return r;
}

// ---- Keyframes ----

Keyframe* Frame(QoObjectBase* s)
{
    return static_cast<Keyframe*>(s);
}

// The stores that hold the keyframe are put back in time order after its time changed.
void ResortStoresHolding(Keyframe* k)
{
    // A store that does not hold the keyframe is neither sorted nor marked as changed. The search
    // is linear, so one time change costs a pass over the keyframes of every live track and
    // sequence.
    auto resort = [k](CKeyFrameStore* store)
    {
        if (!store || std::find(store->keyframes.begin(), store->keyframes.end(), k) == store->keyframes.end()) return;
        std::stable_sort(store->keyframes.begin(), store->keyframes.end(),
                         [](const Keyframe* a, const Keyframe* b) { return a->time < b->time; });
        store->MarkChanged();
    };
    // A keyframe has no pointer back to its stores and a script may have put it in several, so all
    // of them are searched and the loop does not stop at the first match. Going through the
    // registry also reaches tracks that belong to no sequence.
    for (CSequenceBaseTrack* t : TrackMap_All())
        resort(t->keyframeStore);
    // Slots of the sequence table can be empty, hence the null test. Either store of a sequence
    // may be missing too, which resort allows for.
    for (int32_t i = 0; i < Sequence_TableCapacity(); ++i)
        if (CSequence* q = Sequence_Get(i))
        {
            resort(q->messageEventKeyframes);
            resort(q->momentKeyframes);
        }
}

RValue* FrameTimeSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    // The new time must be stored before the stores are sorted, because the sort reads it from the
    // keyframe. Moving a keyframe from 10 to 2 in a store with frames 0, 5, 10 puts it between 0
    // and 5.
    Frame(s)->time = float(args[0]->ToReal());
    Frame(s)->MarkChanged();
    ResortStoresHolding(Frame(s));
    return r;
}

// Lists the keys as they lie in the hash map: a slot with hash 0 is empty and skipped. The order
// depends on the map's layout and not on the channel numbers.
std::vector<QoObjectBase*> KeysInSlotOrder(const Keyframe* k)
{
    std::vector<QoObjectBase*> out;
    for (int32_t i = 0; i < k->channels.m_curSize; ++i)
        if (k->channels.m_elements[i].hash) out.push_back(k->channels.m_elements[i].value);
    return out;
}

RValue* FrameChannelsGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    const int64_t index = ReadIndex(argc, args);
    std::vector<QoObjectBase*> keys = KeysInSlotOrder(Frame(s));
    // An index counts the occupied slots of the map and is not a channel number: with keys for
    // channels 0 and 3 only, the valid indexes are 0 and 1. The sort by channel below applies to
    // the whole array.
    if (index != ARRAY_INDEX_NONE)
    {
        ListRead(*r, index, keys, kIndexRange);
        return r;
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](QoObjectBase* a, QoObjectBase* b)
                     { return static_cast<CTrackKeyBase*>(a)->channel < static_cast<CTrackKeyBase*>(b)->channel; });
    ObjectArray(*r, keys);
    return r;
}

RValue* FrameChannelsSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    Keyframe* k = Frame(s);
    std::vector<CTrackKeyBase*> keys;
    // The kind of every element is checked here and the key class in the loop after it. The
    // keyframe is changed only when both passes succeed.
    if (!ElementsOfKind(*args[0], WriteIndex(args), SequenceKind::Key, "channels",
                        "Entry %d in array passed to channels property is not an keyframe channel", keys))
        return r;
    // A keyframe holds keys of its own class only: evaluation reads them as that class.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]->keyClass != k->keyClass)
        {
            Error_Report("Entry %d in array passed to channels property is a keyframe channel of another type",
                         int32_t(i));
            return r;
        }
    KeyChannelMap map;
    map.Init(8);
    for (CTrackKeyBase* key : keys)
    {
        // When two keys in the array name the same channel, the later one replaces the earlier. An
        // array of three keys with channels 0, 1, 0 therefore leaves two, the third key and the
        // second.
        if (map.Find(key->channel)) map.Delete(key->channel);
        map.Insert(key->channel, key);
    }
    // The map is complete before it is handed over, so the keyframe never holds a half-filled set
    // of channels.
    k->TakeChannels(map);
    k->MarkChanged();
    return r;
}

// Writing frame goes through its own setter because the time decides the keyframe's place in its
// stores; length, stretch and disabled do not affect the order and use the generic setters.
const BuiltinClassProperty kKeyframe[] = {
    {"frame", &GetNumber<Keyframe, &Keyframe::time>, &FrameTimeSet},
    {"length", &GetNumber<Keyframe, &Keyframe::length>, &SetReal<Keyframe, &Keyframe::length>},
    {"stretch", &GetNumber<Keyframe, &Keyframe::stretch>, &SetBool<Keyframe, &Keyframe::stretch>},
    {"disabled", &GetNumber<Keyframe, &Keyframe::disabled>, &SetBool<Keyframe, &Keyframe::disabled>},
    {"channels", &FrameChannelsGet, &FrameChannelsSet},
};

// ---- Keyframe data ----

#define PW_CHANNEL                                                                                                     \
    {                                                                                                                  \
        "channel", &GetNumber<CTrackKeyBase, &CTrackKeyBase::channel>, &SetInt<CTrackKeyBase, &CTrackKeyBase::channel> \
    }

// Table for keys that carry no data beyond their channel. The other key tables start with the same
// row and add theirs.
const BuiltinClassProperty kKeyData[] = {PW_CHANNEL};

const BuiltinClassProperty kAudioKey[] = {
    PW_CHANNEL,
    {"soundIndex", &GetNumber<CAudioTrackKey, &CAudioTrackKey::soundIndex>,
     &SetInt<CAudioTrackKey, &CAudioTrackKey::soundIndex>},
    {"emitterIndex", &GetNumber<CAudioTrackKey, &CAudioTrackKey::emitterIndex>,
     &SetInt<CAudioTrackKey, &CAudioTrackKey::emitterIndex>},
    {"playbackMode", &GetNumber<CAudioTrackKey, &CAudioTrackKey::playbackMode>,
     &SetInt<CAudioTrackKey, &CAudioTrackKey::playbackMode>},
};

const BuiltinClassProperty kBoolKey[] = {
    PW_CHANNEL,
    {"value", &GetNumber<CBoolTrackKey, &CBoolTrackKey::value>, &SetBool<CBoolTrackKey, &CBoolTrackKey::value>},
};

// A value and a curve exclude each other. Setting a value directly comes through here, which
// clears both ways of naming a curve, embedded and by index, and marks the key as changed, so
// callers need not do that.
void DropCurve(CCurveKeyBase* k)
{
    k->hasEmbeddedCurve = 0;
    k->embeddedCurve = nullptr;
    k->curveIndex = -1;
    k->MarkChanged();
}

RValue* KeyCurveGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (!Whole(ReadIndex(argc, args))) return r;
    auto* k = static_cast<CCurveKeyBase*>(s);
    // An embedded curve takes precedence over the index. Without one the curve is looked up in the
    // table at each read, and a lookup that finds nothing reads as -1.
    CAnimCurve* curve = k->hasEmbeddedCurve && k->embeddedCurve ? k->embeddedCurve : AnimCurve_Get(k->curveIndex);
    ObjectOrMinusOne(curve, *r);
    return r;
}

RValue* KeyCurveSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    auto* k = static_cast<CCurveKeyBase*>(s);
    if (auto* curve = static_cast<CAnimCurve*>(ObjectOfKind(*args[0], SequenceKind::AnimCurve)))
    {
        // A curve whose index is -1 is not in the curve table and can only be kept by pointer, so
        // it is embedded. A curve with index 3 is stored as curveIndex 3 with no embedded pointer.
        const bool own = curve->index == -1;
        k->hasEmbeddedCurve = own;
        k->embeddedCurve = own ? curve : nullptr;
        k->curveIndex = own ? -1 : curve->index;
        // The key may now hold the only pointer to an embedded curve, so the collector is told of
        // the reference once the fields are set.
        GC_WriteBarrier(k, curve);
        k->MarkChanged();
        return r;
    }
    // Everything that is not a curve object is taken as a curve index. If the table has no such
    // curve, the error is reported and the key keeps its present curve.
    CAnimCurve* curve = AnimCurve_Get(args[0]->ToInt32());
    if (!curve)
    {
        Error_Report("Invalid curve passed to curve property of keyframe channel");
        return r;
    }
    k->curveIndex = curve->index;
    if (k->keyClass == KeyClass::Real)
    {
        k->hasEmbeddedCurve = 0;
        k->embeddedCurve = nullptr;
    }
    GC_WriteBarrier(k, curve);
    k->MarkChanged();
    return r;
}

RValue* RealValueSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    // The value is stored first; DropCurve then removes the curve and marks the key, so one change
    // mark covers both.
    static_cast<CRealTrackKey*>(s)->value = float(args[0]->ToReal());
    DropCurve(static_cast<CCurveKeyBase*>(s));
    return r;
}

// alpha, red, green, blue of a packed colour (red in the low byte), each over 255.
void ColourComponents(int32_t colour, float out[4])
{
    // Converted to unsigned so that shifting down the alpha byte brings in zeros and not the sign.
    // For 0xFF0000FF, which is negative as int32_t, the result is alpha 1, red 1, green 0, blue 0.
    const uint32_t c = uint32_t(colour);
    out[0] = float(c >> 24 & 255) / 255.0f;
    out[1] = float(c & 255) / 255.0f;
    out[2] = float(c >> 8 & 255) / 255.0f;
    out[3] = float(c >> 16 & 255) / 255.0f;
}

RValue* ColourGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    float argb[4];
    ColourComponents(static_cast<CColorTrackKey*>(s)->colour, argb);
    const int64_t index = ReadIndex(argc, args);
    // Without an index the script gets four numbers in the order alpha, red, green, blue; index 0
    // is alpha and index 3 is blue. The array is a copy, so changing an element of it does not
    // change the key.
    if (index == ARRAY_INDEX_NONE)
        NumberArray(*r, argb, 4);
    else if (index >= 0 && index < 4)
        r->SetReal(argb[index]);
    else
        Error_Report("trying to access index %d from an array with 4 elements", int32_t(index));
    return r;
}

RValue* ColourSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // Components can be read one by one, but a write replaces the whole colour.
    if (!Whole(WriteIndex(args))) return r;
    auto* k = static_cast<CColorTrackKey*>(s);
    if (args[0]->Is(ValueKind::Array))
    {
        RefDynamicArrayOfRValue* a = args[0]->pArray;
        // An array must hold exactly four components. A value that is not an array is taken as a
        // colour already packed into an integer.
        if (!a || a->m_length != 4 || !a->m_Array)
        {
            Error_Report("Invalid array passed to color property");
            return r;
        }
        uint32_t c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = uint32_t(int32_t(a->m_Array[i].ToReal() * 255.0)) & 255;
        // Puts the components back where ColourComponents takes them from. The array [1, 0.5, 0,
        // 0] gives the bytes 255, 127, 0, 0, since the product is cut and not rounded, and the
        // packed value 0xFF00007F. Unsigned shifts keep an alpha of 128 or more from overflowing.
        k->colour = int32_t(c[0] << 24 | c[1] | c[2] << 8 | c[3] << 16);
    }
    else
        k->colour = args[0]->ToInt32();
    DropCurve(k);
    return r;
}

// Both spellings of the colour property use the same pair of functions, so they cannot differ.
const BuiltinClassProperty kColourKey[] = {
    PW_CHANNEL,
    {"color", &ColourGet, &ColourSet},
    {"colour", &ColourGet, &ColourSet},
    {"curve", &KeyCurveGet, &KeyCurveSet},
};

const BuiltinClassProperty kGraphicKey[] = {
    PW_CHANNEL,
    {"spriteIndex", &GetNumber<CGraphicTrackKey, &CGraphicTrackKey::spriteIndex>,
     &SetInt<CGraphicTrackKey, &CGraphicTrackKey::spriteIndex>},
};

const BuiltinClassProperty kInstanceKey[] = {
    PW_CHANNEL,
    {"objectIndex", &GetNumber<CInstanceTrackKey, &CInstanceTrackKey::objectIndex>,
     &SetInt<CInstanceTrackKey, &CInstanceTrackKey::objectIndex>},
};

RValue* EventsGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    auto* k = static_cast<CMessageEventKey*>(s);
    const int64_t index = ReadIndex(argc, args);
    if (index != ARRAY_INDEX_NONE)
    {
        // The range is checked before events is indexed. An event whose pointer is null reads as
        // an empty string, here and in the array below.
        if (index < 0 || index >= k->eventCount)
            Error_Report("Trying to access entry %d in an array with %d elements", int32_t(index), k->eventCount);
        else
            r->SetString(k->events[index] ? k->events[index] : "");
        return r;
    }
    RefDynamicArrayOfRValue* array = Value_SetNewArray(*r, k->eventCount);
    // The array test is part of the loop condition, so a failed allocation skips the filling.
    for (int32_t i = 0; array && i < k->eventCount; ++i)
        array->m_Array[i].SetString(k->events[i] ? k->events[i] : "");
    return r;
}

RValue* EventsSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // Only pointers are gathered here, not copies, so the list must be used while the argument
    // array is still alive, which holds for the call to SetEvents below.
    std::vector<const char*> texts;
    const bool ok =
        ArrayElements(*args[0], WriteIndex(args), "events",
                      [&](const RValue& element, int32_t i)
                      {
                          if (!element.Is(ValueKind::String))
                              Error_Report("Entry %d in array passed to events property is not a string", i);
                          else
                              texts.push_back(element.GetString());
                          return element.Is(ValueKind::String);
                      });
    // The old events are replaced only when every element was a string; a single number in the
    // array leaves them untouched.
    if (ok) static_cast<CMessageEventKey*>(s)->SetEvents(texts.data(), int32_t(texts.size()));
    return r;
}

const BuiltinClassProperty kMessageKey[] = {PW_CHANNEL, {"events", &EventsGet, &EventsSet}};

const BuiltinClassProperty kRealKey[] = {
    PW_CHANNEL,
    {"value", &GetNumber<CRealTrackKey, &CRealTrackKey::value>, &RealValueSet},
    {"curve", &KeyCurveGet, &KeyCurveSet},
};

RValue* KeySequenceGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    // The key stores an index, so the sequence is looked up at each read, and an index without a
    // sequence reads as -1.
    if (Whole(ReadIndex(argc, args)))
        ObjectOrMinusOne(Sequence_Get(static_cast<CSequenceTrackKey*>(s)->sequenceIndex), *r);
    return r;
}

RValue* KeySequenceSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    auto* k = static_cast<CSequenceTrackKey*>(s);
    auto* q = static_cast<CSequence*>(ObjectOfKind(*args[0], SequenceKind::Sequence));
    // Accepts a sequence object or a sequence index. Whatever is not a sequence object is
    // converted to an integer and looked up in the table.
    if (!q) q = Sequence_Get(args[0]->ToInt32());
    if (!q)
    {
        Error_Report("Invalid sequence passed to sequence property of keyframe channel");
        return r;
    }
    k->sequenceIndex = q->index;
    GC_WriteBarrier(k, q);
    k->MarkChanged();
    return r;
}

const BuiltinClassProperty kSequenceKey[] = {PW_CHANNEL, {"sequence", &KeySequenceGet, &KeySequenceSet}};

const BuiltinClassProperty kSpriteFramesKey[] = {
    PW_CHANNEL,
    {"imageIndex", &GetNumber<CSpriteFramesTrackKey, &CSpriteFramesTrackKey::imageIndex>,
     &SetInt<CSpriteFramesTrackKey, &CSpriteFramesTrackKey::imageIndex>},
};

const BuiltinClassProperty kStringKey[] = {
    PW_CHANNEL,
    {"value", &GetText<CStringTrackKey, &CStringTrackKey::value>, &SetText<CStringTrackKey, &CStringTrackKey::value>},
};

// Both alignments share one integer: the low byte is horizontal and the bits above it vertical.
// For alignment 0x0102, alignmentV reads 1 and alignmentH reads 2.
RValue* AlignVGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) r->SetInt32(static_cast<CTextTrackKey*>(s)->alignment >> 8);
    return r;
}
RValue* AlignVSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    auto* k = static_cast<CTextTrackKey*>(s);
    // The low byte is kept and the new value, cut to 8 bits, goes into the second byte. Setting
    // alignmentV to 2 on 0x0102 gives 0x0202.
    k->alignment = (k->alignment & 0xFF) | (args[0]->ToInt32() & 0xFF) << 8;
    return r;
}
RValue* AlignHGet(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) r->SetInt32(static_cast<CTextTrackKey*>(s)->alignment & 0xFF);
    return r;
}
RValue* AlignHSet(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    auto* k = static_cast<CTextTrackKey*>(s);
    // The reverse of the vertical setter: only the low byte is replaced. Setting alignmentH to 0
    // on 0x0102 gives 0x0100.
    k->alignment = int32_t((uint32_t(k->alignment) & ~0xFFu) | (uint32_t(args[0]->ToInt32()) & 0xFF));
    return r;
}

const BuiltinClassProperty kTextKey[] = {
    PW_CHANNEL,
    {"text", &GetText<CTextTrackKey, &CTextTrackKey::text>, &SetText<CTextTrackKey, &CTextTrackKey::text>},
    {"wrap", &GetNumber<CTextTrackKey, &CTextTrackKey::wrap>, &SetBool<CTextTrackKey, &CTextTrackKey::wrap>},
    {"alignmentV", &AlignVGet, &AlignVSet},
    {"alignmentH", &AlignHGet, &AlignHSet},
    {"fontIndex", &GetNumber<CTextTrackKey, &CTextTrackKey::fontIndex>,
     &SetInt<CTextTrackKey, &CTextTrackKey::fontIndex>},
};
#undef PW_CHANNEL

// One shared table per script class, each with its class name, prototype name and property rows.
// Real and colour tracks use the same rows but have separate tables because their names differ.
ClassTable g_sequence = Table("Sequence", "SequencePrototype", kSequence);
ClassTable g_track = Table("SequenceTrack", "SequenceTrackPrototype", kTrack);
ClassTable g_clipMask = Table("SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", kClipMaskTrack);
ClassTable g_realTrack = Table("SequenceRealTrack", "SequenceRealTrackPrototype", kParameterTrack);
ClassTable g_colourTrack = Table("SequenceColourTrack", "SequenceColourPrototype", kParameterTrack);
ClassTable g_keyframe = Table("SequenceKeyframe", "SequenceKeyframePrototype", kKeyframe);
// By key class (in KeyClass order).
ClassTable g_keys[KEY_CLASS_COUNT] = {
    Table("SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype", kAudioKey),
    Table("SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype", kBoolKey),
    Table("SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype", kColourKey),
    Table("SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype", kGraphicKey),
    Table("SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype", kInstanceKey),
    Table("SequenceMessageEventKeyframeData", "SequenceMessageEventKeyframeDataPrototype", kMessageKey),
    Table("SequenceKeyframeData", "SequenceKeyframeDataPrototype", kKeyData),
    Table("SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype", kRealKey),
    Table("SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype", kSequenceKey),
    Table("SequenceSpriteFramesKeyframeData", "SequenceSpriteFramesKeyframeDataPrototype", kSpriteFramesKey),
    Table("SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype", kStringKey),
    Table("SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype", kTextKey),
};

void Apply(QoObjectBase* object, ClassTable& c)
{
    c.ApplyTo(object);
}

// The store's own "keyframes" member (its prototype is the plain object prototype).
void ApplyStore(CKeyFrameStore* store)
{
    // The store is set up without a prototype name or properties, then given the plain object
    // prototype. Its single property is therefore attached to the object itself below.
    store->SetupBuiltinClass(nullptr, "SequenceKeyframeStore", nullptr, nullptr, 0);
    store->m_prototype = g_pObjectPrototype;
    if (store->m_prototype) GC_WriteBarrier(store, store->m_prototype);
    // A property object with a getter and a setter is placed in the member slot, so access to
    // keyframes goes through the two functions and not to a stored copy of the list.
    QoObjectBase* property = Struct_CreateProperty(nullptr, &StoreKeyframesGet, &StoreKeyframesSet);
    RValue* member = store->FindOrCreateMember(Variable_FindOrAddMember(store, "keyframes"));
    member->pObj = property;
    member->flags = 0;
    // The slot is written field by field, so the kind must be set along with the pointer for it to
    // count as an object. The barrier follows because the store now refers to the property object.
    member->kind = KindWord(ValueKind::Object);
    GC_WriteBarrier(store, property);
}

} // namespace

// Gives a sequence object its script class, chosen by kind and then, for tracks and keys, by track
// type or key class. Those fields must be set before the call, since they select the table.
void SequenceView_Apply(CSequenceBaseClass* object)
{
    switch (object->KindIndex())
    {
    case SequenceKind::Sequence:
        return Apply(object, g_sequence);
    case SequenceKind::Track:
        switch (static_cast<CSequenceBaseTrack*>(object)->type)
        {
        case TrackType::ClipMask:
            return Apply(object, g_clipMask);
        case TrackType::Real:
            return Apply(object, g_realTrack);
        case TrackType::Colour:
            return Apply(object, g_colourTrack);
        // All other track types, including the mask and subject children of a clip mask, have only
        // the common track properties.
        default:
            return Apply(object, g_track);
        }
    case SequenceKind::KeyframeStore:
        return ApplyStore(static_cast<CKeyFrameStore*>(object));
    case SequenceKind::Keyframe:
        return Apply(object, g_keyframe);
    case SequenceKind::Key:
        // The key class is used directly as an index, so the rows of g_keys must stay in the order
        // of KeyClass, and a new class needs its row at the matching place.
        return Apply(object, g_keys[int32_t(static_cast<CTrackKeyBase*>(object)->keyClass)]);
    default:
        // Kinds not listed above are passed on to the function that handles the playing side.
        SequenceView_ApplyPlaying(object);
        return;
    }
}
