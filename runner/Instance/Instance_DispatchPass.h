// The walk of an event pass, inline for the phases that run one per step: the own instances of every object listed
// for an event that are live and older than the pass.
#pragma once

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"

// Cache hint for a walk two instances ahead: the instance's record and the head of the member block inside its
// storage, asked for by address alone (no load of it waits), so that the next step's PrefetchMembers reads the block's
// address and size from cache instead of stalling on them.
inline void Instance_PrefetchRecord(const CInstance* instance)
{
    const char* p = reinterpret_cast<const char*>(instance);
    for (size_t at = 0; at <= kInstanceMemberBlockOffset; at += 64)
        __builtin_prefetch(p + at);
}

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
        // While this one runs, the members of the next instance are fetched into cache and the record of the one
        // after it, so that neither load waits on memory when their turn comes.
        if (at + 1 < list.Places())
        {
            if (at + 2 < list.Places())
                if (const CInstance* ahead = list.At(at + 2).instance) Instance_PrefetchRecord(ahead);
            if (const CInstance* next = list.At(at + 1).instance; next && next->IsLive()) next->PrefetchMembers();
        }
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
