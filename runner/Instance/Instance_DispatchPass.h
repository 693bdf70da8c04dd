// The walk of an event pass, inline for the phases that run one per step: the own instances of every object listed
// for an event that are live and older than the pass.
#pragma once

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"

// Visits the own instances of `object` after the one stamped `after` (0: from the first) that are live and were made
// no later than `pass`: visit(instance, object, handler). The list's walk is open throughout, so that its places stay
// where they are under the handlers.
template <class Visit>
void Event_ForEachOwnAfter(uint64_t pass, const CObject* object, const CEvent* handler, uint64_t after, Visit&& visit)
{
    const CInstanceList& list = object->ownInstances;
    const CInstanceList::Walk walk(list);
    for (int32_t at = walk.After(after).Place(); at < list.Places(); at = list.NextPlace(at + 1))
    {
        CInstance* instance = list.At(at).instance;
        if (!instance->IsLive() || instance->m_creationPass > pass) continue;
        visit(instance, object, handler);
    }
}

// Visits, for every object of the event list of (type, subtype) from the k-th on, its own instances that are live and
// were made no later than `pass`: visit(instance, object, the object's handler for the event); the k-th object's walk
// starts after its instance stamped `after` (with its handler as given; null object: none). Only the listed objects
// that have instances are met, each with the handler the list keeps for it. Instances that join the list during the
// walk are met at its end. A handler may give an object its first instance, take its last, or rebuild the event
// lists: the walk then goes on from the first object listed after the k-th in the lists as they are now.
template <class Visit>
void Event_ForEachListedFrom(uint64_t pass, int32_t type, int32_t subtype, int32_t k, const CObject* object,
                             const CEvent* handler, uint64_t after, Visit&& visit)
{
    if (object) Event_ForEachOwnAfter(pass, object, handler, after, visit);
    EventListPeopledSpan peopled = EventList_Peopled(uint32_t(type), subtype);
    uint64_t generation = g_ObjectPeopledGeneration;
    for (int32_t at = peopled.After(k); at < peopled.count;)
    {
        const EventListPeopled entry = peopled.entries[at];
        Event_ForEachOwnAfter(pass, entry.object, entry.handler, 0, visit);
        if (generation == g_ObjectPeopledGeneration)
        {
            ++at;
            continue;
        }
        peopled = EventList_Peopled(uint32_t(type), subtype);
        generation = g_ObjectPeopledGeneration;
        at = peopled.After(entry.place);
    }
}

// The whole walk, from the first object of the list.
template <class Visit> void Event_ForEachListedIn(uint64_t pass, int32_t type, int32_t subtype, Visit&& visit)
{
    Event_ForEachListedFrom(pass, type, subtype, -1, nullptr, nullptr, 0, visit);
}

// The same with a pass counter of its own (none is taken when no object handles the event).
template <class Visit> void Event_ForEachListed(int32_t type, int32_t subtype, Visit&& visit)
{
    if (EventList_Count(uint32_t(type), subtype) == 0) return;
    Event_ForEachListedIn(Instance_TakeEventPass(), type, subtype, visit);
}
