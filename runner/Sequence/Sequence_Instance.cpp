// Sequence instances: the instance table, the audio and instance state maps keyed by path, the set-up of emitters
// and game instances, override, pause and play, attachment, and the room's sequence lists.
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_View.h"

#include "Sequence/Sequence_Audio.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Value/Value_Conversions.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cstring>

// ---- Paths ----

uint32_t SequencePath_Hash(const SequencePathCopy& path)
{
    // Rotates each pointer right by its position plus 7 before mixing it in, so order counts. A
    // path of 0x80, 0x100 hashes to 0, while 0x100, 0x80 hashes to 2.
    uint32_t h = 0;
    for (int32_t i = 0; i < path.count; ++i)
    {
        // Only the low 32 bits of the pointer take part, so equal hashes do not prove equal paths.
        // Lookups must also call SequencePath_Equal.
        const uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(path.items[i]));
        const uint32_t r = uint32_t(i + 7) % 32;
        // At position 25 the rotation is 32 % 32 = 0. Shifting a 32-bit value left by 32 is
        // undefined, so that case uses the value unrotated.
        h ^= r ? (v >> r) | (v << (32 - r)) : v;
    }
    return h & 0x7fffffffu;
}

bool SequencePath_Equal(const SequencePathCopy& a, const SequencePathCopy& b)
{
    // Paths match by pointer identity, not by what the tracks or keys contain. The count test
    // keeps memcmp away from the item pointers of empty paths.
    return a.count == b.count && (a.count == 0 || std::memcmp(a.items, b.items, sizeof(void*) * size_t(a.count)) == 0);
}

// ---- The instance ----

namespace
{

// count is the number of occupied slots and the vector's size is the capacity; a null entry is a
// free slot. Code that empties a slot must also lower count, because SequenceInstance_Create grows
// the table only when the two are equal.
struct InstanceTable
{
    int32_t count = 0;
    std::vector<CSequenceInstance*> instances;
};
InstanceTable g_Instances;

} // namespace

CSequenceInstance::CSequenceInstance() : CSequenceBaseClass(SequenceKind::Instance)
{
    SequenceView_Apply(this);
}

// Frees the path copies still held by the states. PreFree empties audioStates after freeing its
// paths, so they are not freed a second time here.
CSequenceInstance::~CSequenceInstance()
{
    // A release of every object deletes instances while the table may still name them.
    if (GC_IsTearingDown())
        for (CSequenceInstance*& entry : g_Instances.instances)
            if (entry == this)
            {
                entry = nullptr;
                --g_Instances.count;
            }
    for (SequenceAudioState& a : audioStates)
        SequencePath_FreeCopy(a.path);
    for (SequenceInstanceState& s : instanceStates)
        SequencePath_FreeCopy(s.path);
}

// If the base class returns false, no references are pushed. Otherwise the sequence, the root node
// and the game instances named by the states are kept reachable; those instances are held by id
// and have to be looked up first.
bool CSequenceInstance::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    Sequence_PushGray(Sequence_Get(sequenceIndex));
    Sequence_PushGray(rootNode);
    for (const SequenceInstanceState& s : instanceStates)
        if (s.instanceId >= 0) Sequence_PushGray(Instance_Find(s.instanceId));
    return true;
}

// Silences the voices but keeps the emitters and states. Setting the voice to -1 stops later calls
// from using the old handle.
void CSequenceInstance::StopVoices()
{
    for (SequenceAudioState& a : audioStates)
        if (a.voice >= 0)
        {
            g_SequenceAudio.stop(a.voice);
            a.voice = -1;
        }
}

void CSequenceInstance::PreFree()
{
    for (SequenceAudioState& a : audioStates)
    {
        if (a.voice >= 0) g_SequenceAudio.stop(a.voice);
        if (a.emitter >= 0) g_SequenceAudio.freeEmitter(a.emitter);
        SequencePath_FreeCopy(a.path);
    }
    // The paths were just freed, and the destructor frees those of any state still in the list, so
    // the list must be emptied here.
    audioStates.clear();
    QoObjectBase::PreFree();
}

// The hash rejects most entries cheaply and the full comparison settles the rest. The result
// points into the vector, so adding or erasing states invalidates it.
SequenceAudioState* CSequenceInstance::FindAudio(const SequencePathCopy& path, uint32_t hash)
{
    for (SequenceAudioState& a : audioStates)
        if (a.hash == hash && SequencePath_Equal(a.path, path)) return &a;
    return nullptr;
}

// The returned pointer has the same short life as the one from FindAudio. Creating or destroying a
// game instance can run events that change the vector.
SequenceInstanceState* CSequenceInstance::FindInstanceState(const SequencePathCopy& path, uint32_t hash)
{
    for (SequenceInstanceState& s : instanceStates)
        if (s.hash == hash && SequencePath_Equal(s.path, path)) return &s;
    return nullptr;
}

namespace
{

// The walk shared by the two set-ups: every track of the list (pushed), nested sequences through sequence keys
// (keyframe, key and sequence pushed), clip masks' mask and subject, then the children. visit runs on each track.
template <class Visit> void WalkTracks(CSequenceBaseTrack* first, Visit& visit)
{
    for (CSequenceBaseTrack* t = first; t; t = t->next)
    {
        // Keeps the track on the current path until this iteration ends, so a copy taken in visit
        // describes the whole nesting down to this track.
        SequencePathScope track(t);
        visit(t);
        if (t->type == TrackType::ClipMask)
        {
            // The set-up visitors look a path up before adding a state, so a track met again under
            // the same path does not end up with two.
            if (CSequenceBaseTrack* m = t->FirstChildOfType(TrackType::ClipMaskMask)) WalkTracks(m, visit);
            if (CSequenceBaseTrack* s = t->FirstChildOfType(TrackType::ClipMaskSubject)) WalkTracks(s, visit);
        }
        if (t->type == TrackType::Sequence)
            if (CKeyFrameStore* store = t->ActiveStore())
                for (Keyframe* k : store->keyframes)
                {
                    auto* key = dynamic_cast<CSequenceTrackKey*>(k->FirstKey());
                    CSequence* nested = key ? Sequence_Get(key->sequenceIndex) : nullptr;
                    // A sequence already on the path would nest itself without end.
                    if (!nested || SequencePath_Contains(nested)) continue;
                    // With the keyframe and key on the path as well, one sequence nested by two
                    // keys gives two different paths, and so separate emitters and game instances.
                    SequencePathScope kf(k), ks(key), sq(nested);
                    WalkTracks(nested->firstTrack, visit);
                }
        // Runs while the parent track is still on the path, so the paths of children include it.
        if (t->firstChild) WalkTracks(t->firstChild, visit);
    }
}

// Each key of a track's store with the keyframe and key pushed.
template <class Key, class Fn> void ForEachKey(CSequenceBaseTrack* t, Fn fn)
{
    CKeyFrameStore* store = t->ActiveStore();
    if (!store) return;
    for (Keyframe* k : store->keyframes)
    {
        SequencePathScope kf(k);
        for (int32_t e = 0; e < k->channels.m_curSize; ++e)
        {
            // The channels are a hash map walked slot by slot, and a zero hash marks an empty
            // slot.
            if (!k->channels.m_elements[e].hash) continue;
            auto* key = dynamic_cast<Key*>(k->channels.m_elements[e].value);
            if (!key) continue;
            // When fn runs, the path ends in track, keyframe, key. That ending is what separates
            // the states of two keys on the same track.
            SequencePathScope ks(key);
            fn(k, key);
        }
    }
}

// A layerId of -1 creates the instance by depth instead of on a layer. A failed creation returns
// -1, which the states also use for "no instance".
int32_t CreateGameInstance(CSequenceInstance* owner, int32_t objectIndex, int32_t layerId)
{
    CInstance* i = layerId == -1 ? Instance_CreateDepth(objectIndex, 0, 0, 0, owner, nullptr)
                                 : Instance_CreateLayer(objectIndex, 0, 0, layerId, owner, nullptr);
    return i ? i->m_id : -1;
}

// Detaches the game instance and destroys it only if this sequence owns it; an instance supplied
// from outside lives on. The id may name an instance that is already gone, in which case it is
// just reset.
void DestroyOwned(SequenceInstanceState& s)
{
    if (s.instanceId < 0) return;
    if (CInstance* i = Instance_Find(s.instanceId))
    {
        i->m_instanceFlags &= ~(INSTANCE_FLAG_SEQUENCE_MADE_2 | INSTANCE_FLAG_IN_SEQUENCE);
        // The link is cleared before the destroy call, so code run by the destruction no longer
        // sees the instance as part of a sequence.
        i->m_pSequenceInstance = nullptr;
        if (s.owned) CInstance::Destroy(i);
    }
    s.instanceId = -1;
}

} // namespace

// Gives each distinct path to an audio key its own emitter. It can be run again, since paths that
// already have a state are skipped.
void CSequenceInstance::SetUpAudio(CSequenceBaseTrack* first)
{
    auto visit = [this](CSequenceBaseTrack* t)
    {
        if (t->type != TrackType::Audio) return;
        ForEachKey<CAudioTrackKey>(t,
                                   [this](Keyframe*, CAudioTrackKey* key)
                                   {
                                       if (key->soundIndex == -1) return;
                                       // The copy belongs to this function until a state takes it,
                                       // so each exit that stores nothing has to free it.
                                       SequencePathCopy path = SequencePath_Copy();
                                       const uint32_t hash = SequencePath_Hash(path);
                                       if (FindAudio(path, hash))
                                       {
                                           SequencePath_FreeCopy(path);
                                           return;
                                       }
                                       const int32_t emitter = g_SequenceAudio.createEmitter();
                                       if (emitter == -1)
                                       {
                                           SequencePath_FreeCopy(path);
                                           return;
                                       }
                                       // From here the state owns the path copy, which PreFree or
                                       // the destructor frees.
                                       audioStates.push_back({hash, path, -1, 1, emitter});
                                   });
    };
    WalkTracks(first, visit);
}

// Handles each instance key in one of three ways: an override replaces its state, a path without a
// state gets a new game instance, and a path with a state keeps it.
void CSequenceInstance::SetUpInstances(CSequenceBaseTrack* first, int32_t overrideObject, int32_t overrideValue,
                                       int32_t layerId)
{
    auto visit = [&](CSequenceBaseTrack* t)
    {
        if (t->type != TrackType::Instance) return;
        ForEachKey<CInstanceTrackKey>(
            t,
            [&](Keyframe*, CInstanceTrackKey* key)
            {
                if (key->objectIndex == -1) return;
                SequencePathCopy path = SequencePath_Copy();
                const uint32_t hash = SequencePath_Hash(path);
                SequenceInstanceState* s = FindInstanceState(path, hash);
                // An overrideObject of -3 matches every key and -1 matches none. Any other value
                // matches the keys that use that object.
                const bool overriding =
                    overrideObject == -3 || (overrideObject != -1 && overrideObject == key->objectIndex);
                if (overriding)
                {
                    if (s)
                    {
                        DestroyOwned(*s);
                        SequencePath_FreeCopy(s->path);
                        // The erase shifts later entries down, so s must not be used after it.
                        instanceStates.erase(instanceStates.begin() + (s - instanceStates.data()));
                    }
                    SequenceInstanceState n{hash, path, key, -1, -1, false};
                    // Values below 100000 are taken as an object index, the rest as the id of an
                    // existing instance. With 12 the state records object 12, owned and with no
                    // instance yet; with 100005 it refers to that instance and leaves owned false,
                    // so DestroyOwned will not destroy it.
                    if (overrideValue < 100000)
                    {
                        n.objectIndex = overrideValue;
                        n.owned = true;
                    }
                    else
                        n.instanceId = overrideValue;
                    instanceStates.push_back(n);
                    // The state now refers to the key, and the collector has to be told about the
                    // new reference.
                    GC_WriteBarrier(this, key);
                    return;
                }
                if (!s)
                {
                    const int32_t id = CreateGameInstance(this, key->objectIndex, layerId);
                    if (id < 0)
                    {
                        SequencePath_FreeCopy(path);
                        return;
                    }
                    // objectIndex stays -1 because the key's own object was used; only overrides
                    // set it. The instance is owned, so releasing the state's instance destroys
                    // it.
                    instanceStates.push_back({hash, path, key, -1, id, true});
                    GC_WriteBarrier(this, Instance_Find(id));
                    return;
                }
                SequencePath_FreeCopy(path);
                if (s->objectIndex >= 0 && s->instanceId < 0)
                {
                    const int32_t object = s->objectIndex;
                    const int32_t id = CreateGameInstance(this, object, layerId);
                    // The vector may have moved while the instance's events ran.
                    if (SequenceInstanceState* again = FindInstanceState(path, hash); again && id >= 0)
                        again->instanceId = id;
                }
            });
    };
    WalkTracks(first, visit);
}

void CSequenceInstance::ReleaseInstances()
{
    // Destroy events may reach back into this instance: work on a copy of the ids.
    std::vector<SequenceInstanceState> states = instanceStates;
    // Only the ids matter in the copies. Their path pointers are shared with the real states and
    // must not be freed here.
    for (SequenceInstanceState& s : states)
        DestroyOwned(s);
    // DestroyOwned reset the ids in the copies only, so the real states are reset here. The states
    // and their paths remain.
    for (SequenceInstanceState& s : instanceStates)
        s.instanceId = -1;
}

void CSequenceInstance::SetInstancesAttached(bool attach)
{
    for (const SequenceInstanceState& s : instanceStates)
    {
        if (s.instanceId < 0) continue;
        CInstance* i = Instance_Find(s.instanceId);
        if (!i) continue;
        if (attach)
        {
            i->m_instanceFlags |= INSTANCE_FLAG_IN_SEQUENCE;
            i->m_pSequenceInstance = this;
            // The game instance now refers to this object, so the collector must learn of the new
            // reference.
            GC_WriteBarrier(i, this);
        }
        else
        {
            // Clears only the in-sequence flag, whereas DestroyOwned also removes
            // INSTANCE_FLAG_SEQUENCE_MADE_2. The states keep the ids, so the same instances can be
            // attached again.
            i->m_instanceFlags &= ~INSTANCE_FLAG_IN_SEQUENCE;
            i->m_pSequenceInstance = nullptr;
        }
    }
}

void CSequenceInstance::Pause()
{
    if (paused) return;
    paused = true;
    for (SequenceAudioState& a : audioStates)
        if (a.voice >= 0 && !g_SequenceAudio.isPaused(a.voice)) g_SequenceAudio.pause(a.voice);
    // Play does not undo this. Attaching the instances again takes a separate call to
    // SetInstancesAttached.
    SetInstancesAttached(false);
}

void CSequenceInstance::Play()
{
    if (!paused) return;
    paused = false;
    for (SequenceAudioState& a : audioStates)
        if (a.voice >= 0 && g_SequenceAudio.isPaused(a.voice)) g_SequenceAudio.resume(a.voice);
}

// ---- Instance table ----

CSequenceInstance* SequenceInstance_Create()
{
    // Takes the lowest free slot and doubles a full table: 4 used slots out of 4 grow it to 8, and
    // the new instance gets index 4. Freed slots are reused, so an old index may later name a
    // different instance.
    InstanceTable& t = g_Instances;
    if (t.count == int32_t(t.instances.size()))
        t.instances.resize(t.instances.empty() ? 1 : t.instances.size() * 2, nullptr);
    for (size_t i = 0; i < t.instances.size(); ++i)
        if (!t.instances[i])
        {
            auto* s = new CSequenceInstance();
            t.instances[i] = s;
            ++t.count;
            // Must equal the position in the table, because SequenceInstance_CreateForElement
            // hands it out as the index for SequenceInstance_Get.
            s->slotIndex = int32_t(i);
            GC_AddToCurrentContainer(s);
            return s;
        }
    return nullptr;
}

// Returns null for a free slot as well as for an index out of range, so -1 can be passed to mean
// no instance.
CSequenceInstance* SequenceInstance_Get(int32_t index)
{
    return index >= 0 && index < int32_t(g_Instances.instances.size()) ? g_Instances.instances[size_t(index)] : nullptr;
}

void SequenceInstance_Destroy(CSequenceInstance* instance)
{
    if (!instance) return;
    // Done first, while the table still lists this instance, so events run by the destruction can
    // still find it by index.
    instance->ReleaseInstances();
    for (SequenceAudioState& a : instance->audioStates)
        if (a.emitter >= 0)
        {
            if (a.voice >= 0) g_SequenceAudio.stop(a.voice);
            g_SequenceAudio.freeEmitter(a.emitter);
            // Both handles are reset because PreFree stops and frees whatever is not -1.
            a.voice = a.emitter = -1;
        }
    for (CSequenceInstance*& entry : g_Instances.instances)
        if (entry == instance)
        {
            entry = nullptr;
            --g_Instances.count;
            break;
        }
    // The object is not deleted here; it only leaves the collector's current container. Its states
    // and path copies remain until PreFree and the destructor.
    GC_RemoveFromCurrentContainer(instance);
}

void SequenceInstance_DestroyIndex(int32_t index)
{
    SequenceInstance_Destroy(SequenceInstance_Get(index));
}

void SequenceInstance_FreeTable()
{
    // Empties the whole table without destroying game instances or freeing emitters, unlike
    // SequenceInstance_Destroy.
    for (CSequenceInstance* s : g_Instances.instances)
        if (s) GC_RemoveFromCurrentContainer(s);
    g_Instances.instances.clear();
    g_Instances.instances.shrink_to_fit();
    g_Instances.count = 0;
}

int32_t SequenceInstance_CreateForElement(int32_t sequenceIndex, float headPosition, float speedScale)
{
    CSequenceInstance* s = SequenceInstance_Create();
    if (!s) return -1;
    s->sequenceIndex = sequenceIndex;
    s->headPosition = headPosition;
    // The speed scale is taken only when the sequence exists; otherwise the instance keeps its
    // default. The index and head position are stored either way.
    if (Sequence_Get(sequenceIndex)) s->speedScale = speedScale;
    return s->slotIndex;
}

// ---- Room lists, objects, binding ----

void Sequence_AddRoomSequences(CRoom* room, const std::vector<int32_t>& sequences)
{
    if (!room || sequences.empty()) return;
    CLayer* layer = Layer_Create(room, 0, "Sequence");
    if (!layer) return;
    // Keeps the recorded highest layer id from falling below that of the layer just made.
    if (Layer_MaxRoomLayerId < layer->id) Layer_SetMaxRoomLayerId(layer->id);
    for (int32_t index : sequences)
    {
        if (!Sequence_Get(index)) continue;
        CLayerSequenceElement* e = Layer_AllocSequenceElement();
        e->sequenceIndex = index;
        // No instance exists yet. SequenceInstance_Get returns null for -1, so
        // CSequenceManager_PerformEvent passes over the element.
        e->instanceIndex = -1;
        Layer_AddElement(room, layer, e, false);
    }
}

namespace
{

// Gathers object indices depth first, following nested sequences and child tracks. Keys with
// objects 4, 9 and 4 give 4, 9: order of first meeting, without repeats.
void CollectObjects(CSequenceBaseTrack* first, std::vector<int32_t>& out)
{
    for (CSequenceBaseTrack* t = first; t; t = t->next)
    {
        if (CKeyFrameStore* store = t->ActiveStore())
            for (Keyframe* k : store->keyframes)
                for (int32_t e = 0; e < k->channels.m_curSize; ++e)
                {
                    if (!k->channels.m_elements[e].hash) continue;
                    CTrackKeyBase* key = k->channels.m_elements[e].value;
                    if (auto* ik = dynamic_cast<CInstanceTrackKey*>(key))
                    {
                        if (ik->objectIndex != -1 && std::find(out.begin(), out.end(), ik->objectIndex) == out.end())
                            out.push_back(ik->objectIndex);
                    }
                    else if (auto* sk = dynamic_cast<CSequenceTrackKey*>(key))
                    {
                        CSequence* nested = Sequence_Get(sk->sequenceIndex);
                        // Stops loops: if A nests B and B nests A, the second A is already on the
                        // path and is skipped.
                        if (!nested || SequencePath_Contains(nested)) continue;
                        SequencePathScope scope(nested);
                        CollectObjects(nested->firstTrack, out);
                    }
                }
        // A null first child needs no test, as the loop then ends at once.
        CollectObjects(t->firstChild, out);
    }
}

} // namespace

std::vector<int32_t> Sequence_GetObjects(CSequence* sequence)
{
    std::vector<int32_t> out;
    if (!sequence) return out;
    // Puts the starting sequence on the path, so a nested key that points back to it is not
    // followed.
    SequencePathScope scope(sequence);
    CollectObjects(sequence->firstTrack, out);
    return out;
}

// ---- Values ----

int32_t Sequence_FromValue(const RValue& value)
{
    // Accepts a sequence object, a name or a number. Objects and numbers are checked against the
    // existing sequences and give -1 if they fail; a name returns whatever the lookup finds.
    if (value.Is(ValueKind::Object))
    {
        auto* s = dynamic_cast<CSequence*>(value.pObj);
        return Sequence_PointerExists(s) ? s->index : -1;
    }
    if (value.Is(ValueKind::String)) return Sequence_FindIndex(value.GetString());
    RValue copy;
    // The conversion takes a non-const pointer, so it works on a copy and leaves the caller's
    // value untouched.
    RValue::CopyConstruct(&copy, value);
    const int32_t index = QoGetInt32(&copy, 0);
    copy.Free();
    return Sequence_Exists(index) ? index : -1;
}

void Sequence_ObjectValue(QoObjectBase* object, RValue& out)
{
    // Releases what out held, so out must already be a valid value on entry. A null object then
    // gives undefined.
    out.Free();
    if (!object)
    {
        out.SetUndefined();
        return;
    }
    // Clears all 64 bits before the pointer is stored, so nothing of the old value is left where
    // pointers are narrower.
    out.v64 = 0;
    out.pObj = object;
    out.flags = 0;
    out.kind = KindWord(ValueKind::Object);
}
