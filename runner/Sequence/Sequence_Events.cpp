// Sequence events and broadcast messages: the event methods of sequences, the queues of crossed message and moment
// keys, and their delivery to sequences and to instances with a Broadcast Message event.
#include "Sequence/Sequence_Instance.h"

#include "Instance/Instance_Events.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_DispatchPass.h"
#include "VM/VM_EventContext.h"
#include "Support/DS_Map.h"
#include "Collector/Object_Method.h"
#include "Value/RValue.h"
#include "VM/VM_MethodObjects.h"
#include "Room/Room_Main.h"
#include "VM/VM_FunctionTable.h"

#include <string>

namespace
{

// EventMemberName accepts these two subtypes under type 7. Deliver raises the broadcast one under
// EVENT_OTHER, first for sequences and then for instances.
constexpr int32_t kBroadcastMessage = 76;
constexpr int32_t kAsyncSystem = 75;

// The id is a layer element id in the sequence list and the owner id passed in for sprites;
// handlers read either one as "element_id". QueueRange fills entries by position, so the keyframe
// must stay the first field.
struct PendingMessage
{
    Keyframe* keyframe;
    int32_t id;
};
// Holds plain pointers. The instance becomes the self of the moment's method, so it has to outlive
// the entry.
struct PendingMoment
{
    Keyframe* keyframe;
    CSequenceInstance* instance;
};
// Delivering does not empty these lists. Until the matching clear function runs, another delivery
// would send the same entries again.
std::vector<PendingMessage> g_PendingMessages;
std::vector<PendingMoment> g_PendingMoments;
std::vector<PendingMessage> g_PendingSpriteMessages;

// The member name of an event kind; null for kinds that send nothing.
const char* EventMemberName(int32_t type, int32_t subtype)
{
    switch (type)
    {
    case 0:
        return "event_create";
    case 1:
        return "event_destroy";
    case 12:
        return "event_clean_up";
    case 3:
        // For example, type 3 with subtype 1 gives "event_step_begin", while subtype 3 gives null
        // and nothing is called.
        return subtype == 0   ? "event_step"
               : subtype == 1 ? "event_step_begin"
               : subtype == 2 ? "event_step_end"
                              : nullptr;
    case 7:
        return subtype == kAsyncSystem        ? "event_async_system"
               : subtype == kBroadcastMessage ? "event_broadcast_message"
                                              : nullptr;
    default:
        return nullptr;
    }
}

// The member holds a method (a struct value whose object is a method).
RValue* MethodMember(QoObjectBase* holder, const char* name)
{
    // The name is null for event kinds without a member, and the holder is null when the sequence
    // lookup fails. Both end here as "no method".
    if (!holder || !name) return nullptr;
    RValue* v = holder->GetMemberByName(name);
    if (!v || !v->Is(ValueKind::Object) || !v->pObj || v->pObj->Kind() != ObjectKind::Method) return nullptr;
    return v;
}

// The method must have come through MethodMember, because the cast to CScriptRef is unchecked.
void CallWithSelf(RValue* method, QoObjectBase* self)
{
    auto* m = static_cast<CScriptRef*>(method->pObj);
    // Replaces the self stored in the method object with 0 before passing the caller's self. The
    // method object itself is changed, and the old binding is not put back after the call.
    m->m_boundSelf.Free();
    m->m_boundSelf.SetReal(0);
    RValue result;
    Method_CallValue(self, &result, *method, 0, nullptr);
    result.Free();
}

// The method is a member of the sequence while self is the instance, so all instances of one
// sequence share its handlers.
void CallEvent(CSequenceInstance* instance, const char* name)
{
    CSequence* s = Sequence_Get(instance->sequenceIndex);
    if (RValue* method = MethodMember(s, name)) CallWithSelf(method, instance);
}

// Appends an entry for each keyframe crossed between from and to. The store answers with up to two
// index ranges, and a negative first index marks a range that is not used.
template <class Entry, class Owner>
void QueueRange(CKeyFrameStore* store, int32_t loopMode, float step, float length, float from, float to, float dir,
                bool wrapped, std::vector<Entry>& list, Owner owner)
{
    int32_t first[2], last[2];
    if (!store->FindKeyframesInRange(loopMode, step, length, from, to, dir, first, last, true, wrapped)) return;
    for (int k = 0; k < 2; ++k)
    {
        if (first[k] < 0) continue;
        // A range may run backwards: first 4 and last 2 push keyframes 4, 3 and 2, in the order
        // they were crossed.
        const int32_t delta = last[k] >= first[k] ? 1 : -1;
        for (int32_t i = first[k];; i += delta)
        {
            list.push_back(Entry{store->At(i), owner});
            // Tested after the push, so the last keyframe is included and a range with equal ends
            // yields one entry.
            if (i == last[k]) break;
        }
    }
}

// rate and direction of a played sequence, both negated when the rate is negative.
void Rate(const CSequence* s, double divisor, float multiplier, float& rate, float& dir)
{
    // The caller must set dir beforehand, as it is only flipped here. With speed 30, type 0,
    // divisor 60 and multiplier -1 the rate becomes -0.5, which leaves as rate 0.5 and dir -1 when
    // dir was 1.
    double r = s->playbackSpeed;
    if (s->playbackSpeedType == 0 && divisor != 0.0) r /= divisor;
    // A multiplier of 0 is skipped, so it leaves the rate unscaled.
    if (multiplier != 0.0f) r *= multiplier;
    rate = float(r);
    if (rate < 0.0f)
    {
        rate = -rate;
        dir = -dir;
    }
}

// Raises one broadcast event for each text of each queued message key. eventType lets handlers
// tell sequence messages from sprite messages.
void Deliver(std::vector<PendingMessage>& list, const char* eventType)
{
    // Entries appended by handlers during delivery wait for the next delivery.
    const size_t count = list.size();
    for (size_t e = 0; e < count; ++e)
    {
        // Taken by value, since a handler that queues more messages can make the vector
        // reallocate.
        const PendingMessage entry = list[e];
        auto* key = entry.keyframe ? dynamic_cast<CMessageEventKey*>(entry.keyframe->FirstKey()) : nullptr;
        if (!key) continue;
        // The key's texts are copied first: a handler may change the key.
        std::vector<std::string> messages;
        // A null text is kept as an empty string and still raises its own event.
        for (int32_t m = 0; m < key->eventCount; ++m)
            messages.emplace_back(key->events[m] ? key->events[m] : "");
        for (const std::string& message : messages)
        {
            const DsMapTriple triples[] = {{"event_type", 0, eventType},
                                           {"element_id", double(entry.id), nullptr},
                                           {"message", 0, message.c_str()}};
            // Handlers read the message through g_EventData. The map lives only for the two
            // dispatches below, and the index goes back to -1 before the next message.
            g_EventData = DsMap_Create(3, triples);
            CSequenceManager_PerformEvent(Room_Current, EVENT_OTHER, kBroadcastMessage);
            Event_ForEachListed(EVENT_OTHER, kBroadcastMessage,
                                [](CInstance* i, const CObject* listed, const CEvent* handler)
                                { PerformListedEvent(i, listed, handler, EVENT_OTHER, kBroadcastMessage); });
            if (g_EventData >= 0) DsMap_DestroyByIndex(g_EventData);
            g_EventData = -1;
        }
    }
}

} // namespace

// Does not test paused or finished, unlike the room-wide CSequenceManager_PerformEvent.
void CSequenceManager_PerformInstanceEvent(CSequenceInstance* instance, int32_t type, int32_t subtype)
{
    if (instance) CallEvent(instance, EventMemberName(type, subtype));
}

// The subtype is fixed at 0, so type 3 reaches "event_step" and type 7 calls nothing.
void SequenceInstance_PerformEventIndex(int32_t index, int32_t type)
{
    CSequenceManager_PerformInstanceEvent(SequenceInstance_Get(index), type, 0);
}

void CSequenceManager_PerformEvent(CRoom* room, int32_t type, int32_t subtype)
{
    const char* name = EventMemberName(type, subtype);
    if (!room || !name) return;
    // Handlers may add or remove elements: the ids are taken first.
    const std::vector<int32_t> ids = room->sequenceElementIds;
    for (int32_t id : ids)
    {
        // Each id is looked up again because an earlier handler may have removed the element. The
        // kind must be checked before instanceIndex is read, as the cast itself proves nothing.
        auto* e = static_cast<CLayerSequenceElement*>(Layer_FindElement(room, id, nullptr));
        if (!e || e->kind != LayerElementKind::Sequence) continue;
        CSequenceInstance* instance = SequenceInstance_Get(e->instanceIndex);
        if (!instance || instance->paused || instance->finished) continue;
        CallEvent(instance, name);
    }
}

// Call this once the head has moved: it covers the stretch from headPositionPrevious to
// headPosition.
void Sequence_QueueMessages(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double gameSpeed)
{
    CKeyFrameStore* store = sequence ? sequence->messageEventKeyframes : nullptr;
    if (!store || store->GetKeyframeCount() == 0) return;
    float rate, dir = instance->headDirection;
    Rate(sequence, gameSpeed, instance->speedScale, rate, dir);
    // The step is the inverse of the rate, so a rate of 0.5 gives a step of 2.
    QueueRange(store, sequence->loopmode, 1.0f / rate, sequence->length, instance->headPositionPrevious,
               instance->headPosition, dir, instance->wrapped, g_PendingMessages, elementId);
}

// Works like Sequence_QueueMessages but ignores the element id and stores the instance pointer,
// which the moment's method needs as self.
void Sequence_QueueMoments(CSequenceInstance* instance, CSequence* sequence, int32_t, double gameSpeed)
{
    CKeyFrameStore* store = sequence ? sequence->momentKeyframes : nullptr;
    if (!store || store->GetKeyframeCount() == 0) return;
    float rate, dir = instance->headDirection;
    Rate(sequence, gameSpeed, instance->speedScale, rate, dir);
    QueueRange(store, sequence->loopmode, 1.0f / rate, sequence->length, instance->headPositionPrevious,
               instance->headPosition, dir, instance->wrapped, g_PendingMoments, instance);
}

// The caller supplies the range and direction because no sequence instance is involved, and the
// range is always treated as not wrapped.
void CSequence_QueueSpriteMessages(CSequence* frames, int32_t ownerId, double divisor, float multiplier,
                                   float direction, float from, float to)
{
    CKeyFrameStore* store = frames ? frames->messageEventKeyframes : nullptr;
    if (!store || store->GetKeyframeCount() == 0) return;
    float rate, dir = direction;
    Rate(frames, divisor, multiplier, rate, dir);
    QueueRange(store, frames->loopmode, 1.0f / rate, frames->length, from, to, dir, false, g_PendingSpriteMessages,
               ownerId);
}

// Leaves the sprite messages alone; they have their own clear function.
void Sequence_ClearPending()
{
    g_PendingMessages.clear();
    g_PendingMoments.clear();
}

void Sequence_DeliverMessages()
{
    Deliver(g_PendingMessages, "sequence event");
}

void Sequence_PerformMoments()
{
    // Works on a copy, so moments queued by a handler are not run in this pass.
    const std::vector<PendingMoment> moments = g_PendingMoments;
    for (const PendingMoment& m : moments)
    {
        if (!m.keyframe || !m.instance) continue;
        // The "event" member is the one Sequence_BindEventFunctions stores on the key. Keys
        // without it are passed over.
        if (RValue* method = MethodMember(m.keyframe->FirstKey(), "event")) CallWithSelf(method, m.instance);
    }
}

void Sequence_DeliverSpriteMessages()
{
    Deliver(g_PendingSpriteMessages, "sprite event");
}

// Entries already delivered still count until Sequence_ClearSpriteMessages runs.
int32_t Sequence_PendingSpriteMessageCount()
{
    return int32_t(g_PendingSpriteMessages.size());
}

void Sequence_ClearSpriteMessages()
{
    g_PendingSpriteMessages.clear();
}

// Turns function indices and script names into method members, which is where MethodMember finds
// them later. Events and moments bound this way stay silent until it has run.
void Sequence_BindEventFunctions()
{
    // Goes by capacity because the table can have empty slots between sequences.
    for (int32_t i = 0; i < Sequence_TableCapacity(); ++i)
    {
        CSequence* s = Sequence_Get(i);
        if (!s) continue;
        for (int32_t e = 0; e < s->eventFunctions.m_curSize; ++e)
        {
            const auto& slot = s->eventFunctions.m_elements[e];
            // A zero hash marks an empty map slot. The range test protects the index into
            // g_SequenceEventNames.
            if (!slot.hash || slot.key < 0 || slot.key >= SEQUENCE_EVENT_KIND_COUNT) continue;
            RValue method;
            if (Method_FromFunctionIndex(&method, slot.value) && method.Is(ValueKind::Object))
                s->SetMemberValue(g_SequenceEventNames[slot.key], &method, 1);
            method.Free();
        }
        for (Keyframe* k : s->momentKeyframes->keyframes)
        {
            auto* key = dynamic_cast<CMomentEventKey*>(k->FirstKey());
            if (!key || !key->scriptName) continue;
            int32_t id = -1;
            RValue method;
            if (Builtin_Resolve(key->scriptName, &id) && Method_FromFunctionIndex(&method, id) &&
                method.Is(ValueKind::Object))
                key->SetMemberValue("event", &method, 1);
            method.Free();
            // The name text is released whether or not it resolved to a function.
            Sequence_FreeText(key->scriptName);
        }
    }
}
