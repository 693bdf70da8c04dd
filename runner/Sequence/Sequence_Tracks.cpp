// Tracks and tags: construction, the track registry, link chains, child lists, marking and freeing.
#include "Sequence/Sequence_Tracks.h"
#include "Sequence/Sequence_View.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Sequence/Sequence_Curves.h"

#include <algorithm>

// Gives each track an id and registers it under that id, so that link tags, which store only an
// id, can find their target. A link is resolved on first use and from then on the track reads the
// keyframes at the end of its link chain instead of its own. Marking follows the same choice: it
// pushes the store in use, the linked track, the parent, the children and the following siblings.
// A track leaves the registry in PreFree, or in its destructor when everything is torn down.
int32_t NextTrackId = 0;

namespace
{

CHashMap<int, CSequenceBaseTrack*>& TrackMap()
{
    static CHashMap<int, CSequenceBaseTrack*> map;
    // The map is set up on first use, and again if its elements were released.
    if (!map.m_elements) map.Init(128);
    return map;
}

} // namespace

// Returns a copy of the list, so the registry may change while the caller walks it. A hash of 0
// marks an empty slot.
std::vector<CSequenceBaseTrack*> TrackMap_All()
{
    std::vector<CSequenceBaseTrack*> out;
    const auto& map = TrackMap();
    for (int32_t i = 0; i < map.m_curSize; ++i)
        if (map.m_elements[i].hash) out.push_back(map.m_elements[i].value);
    return out;
}

CSequenceBaseTrack* TrackMap_Find(int32_t trackId)
{
    auto* e = TrackMap().Find(trackId);
    return e ? e->value : nullptr;
}

// False for a type without a key class, with out left unset; such tracks get no store in the
// constructor.
bool TrackType_KeyClass(int32_t type, KeyClass& out)
{
    switch (type)
    {
    case TrackType::Graphic:
        out = KeyClass::Graphic;
        return true;
    case TrackType::Audio:
        out = KeyClass::Audio;
        return true;
    case TrackType::Real:
        out = KeyClass::Real;
        return true;
    case TrackType::Colour:
        out = KeyClass::Colour;
        return true;
    case TrackType::Bool:
        out = KeyClass::Bool;
        return true;
    case TrackType::String:
        out = KeyClass::String;
        return true;
    case TrackType::Sequence:
        out = KeyClass::Sequence;
        return true;
    case TrackType::SpriteFrames:
        out = KeyClass::SpriteFrames;
        return true;
    case TrackType::Instance:
        out = KeyClass::Instance;
        return true;
    case TrackType::Text:
        out = KeyClass::Text;
        return true;
    default:
        return false;
    }
}

// Accepts 14 numbers, more than the ten types that have a key class, so a valid type does not
// imply a keyframe store.
bool TrackType_Valid(int32_t type)
{
    return (type >= 1 && type <= 11) || type == 13 || type == 14 || type == 17;
}

CSequenceBaseTrack::CSequenceBaseTrack(int32_t trackType)
    : CSequenceBaseClass(SequenceKind::Track), trackId(NextTrackId++), type(trackType)
{
    SequenceView_Apply(this);
    // A track with the same id (only after the counter wrapped) is replaced.
    TrackMap().Delete(trackId);
    TrackMap().Insert(trackId, this);
    KeyClass keyClass;
    if (TrackType_KeyClass(trackType, keyClass))
    {
        keyframeStore = new CKeyFrameStore(keyClass);
        // The track now refers to a new collected object, which the collector has to be told
        // about.
        GC_WriteBarrier(this, keyframeStore);
    }
}

CSequenceBaseTrack::~CSequenceBaseTrack()
{
    // A release of every object (end of a run) deletes tracks without their PreFree; the registry must not keep them.
    // Only then does a destructor run on the main thread with the registry in reach.
    if (GC_IsTearingDown())
        if (auto* e = TrackMap().Find(trackId); e && e->value == this) TrackMap().Delete(trackId);
    Sequence_FreeText(name);
    if (tags)
    {
        // The track owns its tags, and the map holds only pointers, so the tags are deleted before
        // the map's elements go.
        for (int32_t i = 0; i < tags->m_curSize; ++i)
            if (tags->m_elements[i].hash) delete tags->m_elements[i].value;
        tags->FreeElements();
        delete tags;
    }
}

CSequenceBaseTrack* Track_Create(int32_t trackType)
{
    return new CSequenceBaseTrack(trackType);
}

bool CSequenceBaseTrack::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    for (CAnimCurve* c : ownedCurves)
        Sequence_PushGray(c);
    // Marking a child keeps its parent alive too.
    Sequence_PushGray(parent);
    for (CSequenceBaseTrack* c = firstChild; c; c = c->next)
        Sequence_PushGray(c);
    for (CSequenceBaseTrack* s = next; s; s = s->next)
        Sequence_PushGray(s);
    // Once a link is resolved this is the linked store, and the track's own is not pushed.
    Sequence_PushGray(ActiveStore());
    Sequence_PushGray(GetLinkedTrack());
    return true;
}

// Takes the track and its curves out of their registries before it is freed, so lookups by id no
// longer reach it.
void CSequenceBaseTrack::PreFree()
{
    for (CAnimCurve* c : ownedCurves)
        AnimCurve_Unregister(c);
    auto* e = TrackMap().Find(trackId);
    // A newer track may have taken over this id; its entry must stay.
    if (e && e->value == this) TrackMap().Delete(trackId);
    QoObjectBase::PreFree();
}

bool CSequenceBaseTrack::HasTag(int32_t tagType) const
{
    return tags && tags->Find(tagType) != nullptr;
}

// Takes ownership of the tag. There is one tag per type, and an earlier one of the same type is
// deleted.
void CSequenceBaseTrack::SetTag(TrackTag* tag)
{
    if (!tags)
    {
        tags = new TrackTagMap();
        tags->Init(8);
    }
    if (auto* e = tags->Find(tag->type))
    {
        delete e->value;
        e->value = tag;
        return;
    }
    tags->Insert(tag->type, tag);
}

// Null without a link tag or while the target id is not registered. A failed lookup is not
// remembered, so a link may be set before its target exists.
CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrack()
{
    if (!tags) return nullptr;
    auto* e = tags->Find(TagType::Link);
    if (!e) return nullptr;
    TagLink* link = static_cast<TagLink*>(e->value);
    if (!link->linkedTrack)
    {
        link->linkedTrack = TrackMap_Find(link->linkedTrackId);
        // The tag is not marked itself, so the barrier names the track, whose Mark pushes the
        // linked track.
        if (link->linkedTrack) GC_WriteBarrier(this, link->linkedTrack);
    }
    return link->linkedTrack;
}

CSequenceBaseTrack* CSequenceBaseTrack::GetLinkEnd()
{
    // A chain that comes back to a track on it ends at that track: the walk stops before a track seen already.
    std::vector<CSequenceBaseTrack*> seen{this};
    CSequenceBaseTrack* t = this;
    for (;;)
    {
        CSequenceBaseTrack* n = t->GetLinkedTrack();
        // For links A to B, B to C and C back to B, a walk from A stops at C. An unlinked track is
        // its own end.
        if (!n || std::find(seen.begin(), seen.end(), n) != seen.end()) return t;
        seen.push_back(n);
        t = n;
    }
}

CKeyFrameStore* CSequenceBaseTrack::GetLinkedKeyframeStore()
{
    return GetLinkEnd()->keyframeStore;
}

CKeyFrameStore* CSequenceBaseTrack::ActiveStore()
{
    // A link whose target cannot be found yet counts as no link, so the track's own keys are used
    // until it resolves.
    if (!GetLinkedTrack()) return keyframeStore;
    // A chain that ends at keys of another class gives no store (they would be read as the wrong class). The own
    // store is not used either: once the link resolved nothing keeps it alive.
    // The own store is not read for its key class: nothing keeps it alive once the link resolved.
    CKeyFrameStore* linked = GetLinkedKeyframeStore();
    KeyClass own;
    // A track type without a key class skips this check and takes the linked store as it is.
    if (TrackType_KeyClass(type, own) && linked && linked->keyClass != own) return nullptr;
    return linked;
}

// Counts the keyframes in use, so a linked track reports those of its link end; 0 without a store.
int32_t CSequenceBaseTrack::GetKeyframeCount()
{
    CKeyFrameStore* s = ActiveStore();
    return s ? s->GetKeyframeCount() : 0;
}

// Repeated calls reverse the order of adding. Parent and child refer to each other, hence a
// barrier for each direction.
void CSequenceBaseTrack::AddChildAtHead(CSequenceBaseTrack* child)
{
    child->parent = this;
    child->prev = nullptr;
    child->next = firstChild;
    if (firstChild)
        firstChild->prev = child;
    else
        lastChild = child;
    firstChild = child;
    GC_WriteBarrier(this, child);
    GC_WriteBarrier(child, this);
}

void CSequenceBaseTrack::AddChildAtTail(CSequenceBaseTrack* child)
{
    child->parent = this;
    child->next = nullptr;
    child->prev = lastChild;
    if (lastChild)
        lastChild->next = child;
    else
        firstChild = child;
    lastChild = child;
    GC_WriteBarrier(this, child);
    GC_WriteBarrier(child, this);
    // The former last child now refers to the new one through next, a third reference to report.
    if (child->prev) GC_WriteBarrier(child->prev, child);
}

// Looks at direct children only; with several of the type the first in the list wins.
CSequenceBaseTrack* CSequenceBaseTrack::FirstChildOfType(int32_t childType) const
{
    for (CSequenceBaseTrack* c = firstChild; c; c = c->next)
        if (c->type == childType) return c;
    return nullptr;
}

// Puts child in the place of the first child of the type, or removes that one when child is null.
// With none to replace, child goes to the head. The type of child itself is not checked.
void CSequenceBaseTrack::SetChildOfType(CSequenceBaseTrack* child, int32_t childType)
{
    CSequenceBaseTrack* old = FirstChildOfType(childType);
    if (!old)
    {
        if (child) AddChildAtHead(child);
        return;
    }
    // Must come before the relinking: the final lines clear the links of old, which would cut the
    // same child out of the list.
    if (old == child) return;
    if (child)
    {
        child->parent = this;
        // Taking over both neighbours keeps the position in the list; a missing neighbour means
        // the parent's first or last pointer has to move instead.
        child->prev = old->prev;
        child->next = old->next;
        if (old->prev)
            old->prev->next = child;
        else
            firstChild = child;
        if (old->next)
            old->next->prev = child;
        else
            lastChild = child;
        GC_WriteBarrier(this, child);
        if (child->prev) GC_WriteBarrier(child->prev, child);
    }
    else
    {
        if (old->prev)
            old->prev->next = old->next;
        else
            firstChild = old->next;
        if (old->next)
            old->next->prev = old->prev;
        else
            lastChild = old->prev;
    }
    // Marking follows next and parent, so a detached track that kept them would hold its former
    // siblings and parent alive.
    old->next = old->prev = nullptr;
    old->parent = nullptr;
}

// Owned curves are kept alive by this track's Mark and unregistered in its PreFree. Null is
// ignored, and adding a curve twice lists it twice.
void CSequenceBaseTrack::AddOwnedCurve(CAnimCurve* curve)
{
    if (!curve) return;
    ownedCurves.push_back(curve);
    GC_WriteBarrier(this, curve);
}

// Matches the curve's own index, not its position in the list; the first match wins.
CAnimCurve* CSequenceBaseTrack::FindOwnedCurve(int32_t curveIndex) const
{
    for (CAnimCurve* c : ownedCurves)
        if (c && c->index == curveIndex) return c;
    return nullptr;
}
