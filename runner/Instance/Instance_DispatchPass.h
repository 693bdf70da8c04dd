// The walk of an event pass, inline for the phases that run one per step: the own instances of every object listed
// for an event that are live and older than the pass.
#pragma once

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"

// Visits, for every object of the event list of (type, subtype), its own instances that are live and were made no
// later than `pass`: visit(instance, object, the object's handler for the event). The next instance is taken before
// the visit, and the list is read again for each object, since a handler may rebuild the event lists.
template <class Visit> void Event_ForEachListedIn(uint64_t pass, int32_t type, int32_t subtype, Visit&& visit)
{
    for (int32_t k = 0; k < EventList_Count(uint32_t(type), subtype); ++k)
    {
        const CObject* object = Object_Get(EventList_Items(uint32_t(type), subtype)[k]);
        if (!object) continue;
        const CEvent* handler = object->GetEvent(uint32_t(type), subtype);
        for (CInstanceNode* n = object->ownInstances.Head(); n;)
        {
            CInstanceNode* next = n->next;
            CInstance* instance = n->instance;
            if (instance->IsLive() && instance->m_creationPass <= pass)
            {
                // Members of the next instance are fetched into cache while this one runs.
                if (next && next->instance->IsLive()) next->instance->PrefetchMembers();
                visit(instance, object, handler);
            }
            n = next;
        }
    }
}

// The same with a pass counter of its own (none is taken when no object handles the event).
template <class Visit> void Event_ForEachListed(int32_t type, int32_t subtype, Visit&& visit)
{
    if (EventList_Count(uint32_t(type), subtype) == 0) return;
    Event_ForEachListedIn(Instance_TakeEventPass(), type, subtype, visit);
}
