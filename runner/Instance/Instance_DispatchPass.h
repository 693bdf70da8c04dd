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

// Visits, for every object of the event list of (type, subtype) from the k-th on, its own instances that are live and
// were made no later than `pass`: visit(instance, object, the object's handler for the event); the k-th object's walk
// starts at node `from` (null: that object is done), with its handler as given. The next instance is taken before the
// visit, and the list is read again for each object, since a handler may rebuild the event lists.
template <class Visit>
void Event_ForEachListedFrom(uint64_t pass, int32_t type, int32_t subtype, int32_t k, const CObject* object,
                             const CEvent* handler, CInstanceNode* from, Visit&& visit)
{
    for (CInstanceNode* n = from;;)
    {
        while (n)
        {
            CInstanceNode* next = n->next;
            CInstance* instance = n->instance;
            if (instance->IsLive() && instance->m_creationPass <= pass)
            {
                // While this one runs, the members of the next instance are fetched into cache, the record of the
                // one after it, and the node after that: each is read from what the step before fetched, so that
                // none of these loads waits on memory.
                if (next)
                {
                    if (const CInstanceNode* after = next->next)
                    {
                        if (after->next) __builtin_prefetch(after->next);
                        Instance_PrefetchRecord(after->instance);
                    }
                    if (next->instance->IsLive()) next->instance->PrefetchMembers();
                }
                visit(instance, object, handler);
            }
            n = next;
        }
        if (++k >= EventList_Count(uint32_t(type), subtype)) return;
        object = Object_Get(EventList_Items(uint32_t(type), subtype)[k]);
        if (!object) continue;
        // A listed object without an instance in the room needs no handler.
        n = object->ownInstances.Head();
        if (n) handler = object->GetEvent(uint32_t(type), subtype);
    }
}

// The whole walk, from the first object of the list.
template <class Visit> void Event_ForEachListedIn(uint64_t pass, int32_t type, int32_t subtype, Visit&& visit)
{
    Event_ForEachListedFrom(pass, type, subtype, -1, nullptr, nullptr, nullptr, visit);
}

// The same with a pass counter of its own (none is taken when no object handles the event).
template <class Visit> void Event_ForEachListed(int32_t type, int32_t subtype, Visit&& visit)
{
    if (EventList_Count(uint32_t(type), subtype) == 0) return;
    Event_ForEachListedIn(Instance_TakeEventPass(), type, subtype, visit);
}
