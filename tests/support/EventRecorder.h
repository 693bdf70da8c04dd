// Events that ran on instances, seen through the real dispatcher: a test gives its objects recording handlers (one
// compiled event function that notes the instance, the other instance and the running event), and only events
// that find such a handler are recorded.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Run/Run_Error.h"
#include "VM/VM_CodeObject.h"

#include <cstdint>
#include <functional>
#include <vector>

struct RecordedInstanceEvent
{
    CInstance* self;
    CInstance* other;
    int32_t id;
    int32_t objectIndex; // self's object index when the event ran
    int32_t type;
    int32_t subtype;
};

// Every event a recording handler ran for, in order.
inline std::vector<RecordedInstanceEvent>& Instance_RecordedEvents()
{
    static std::vector<RecordedInstanceEvent> events;
    return events;
}

// What a recording handler does after noting its event (a test that acts from inside an event sets it).
using RecordedEventAction = std::function<void(CInstance* self, CInstance* other, int32_t type, int32_t subtype)>;
inline RecordedEventAction& Instance_RecordedEventAction()
{
    static RecordedEventAction action;
    return action;
}

namespace event_recorder
{

inline CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

inline void Record(QoObjectBase* self, QoObjectBase* other)
{
    CInstance* s = AsInstance(self);
    CInstance* o = AsInstance(other);
    const int32_t type = g_CurrentEvent.type, subtype = g_CurrentEvent.number;
    Instance_RecordedEvents().push_back({s, o, s ? s->m_id : -1, s ? s->m_objectIndex : -1, type, subtype});
    if (const RecordedEventAction& action = Instance_RecordedEventAction()) action(s, o, type, subtype);
}

inline CodeTableEntry g_entry{"event_recorder", reinterpret_cast<void*>(static_cast<CompiledEventFunction>(&Record)),
                              nullptr};

} // namespace event_recorder

// Gives the object a recording handler of its own for (type, subtype), in place of any it had.
inline void RecordEvent(int32_t object, int32_t type, int32_t subtype)
{
    CObject* o = Object_Get(object);
    if (!o) return;
    CEvent* e = o->AddOwnEvent(uint32_t(type), subtype, 0);
    delete e->code;
    e->code = new CCode(0, 0);
    e->code->m_pEntry = &event_recorder::g_entry;
    e->code->m_name = event_recorder::g_entry.name;
    e->code->m_startOffsetOrIsScript = 0;
}
