// The hooks through which instances reach rollback play and event dispatch.
#include "Instance/Instance_EventHooks.h"
#include "Instance/Instance_RollbackHooks.h"

#include "Instance/Instance.h"

InstanceEventHooks g_InstanceEventHooks;

int64_t Rollback_CurrentFrame = 0;
int64_t Rollback_SyncFrame = 0;

std::vector<RecordedInstanceEvent>& Instance_RecordedEvents()
{
    static std::vector<RecordedInstanceEvent> events;
    return events;
}

void Instance_PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (g_InstanceEventHooks.perform)
    {
        g_InstanceEventHooks.perform(self, other, type, subtype);
        return;
    }
    auto& events = Instance_RecordedEvents();
    if (events.size() < 65536)
        events.push_back({self, other, self ? self->m_id : -1, self ? self->m_objectIndex : -1, type, subtype});
}

double Instance_GameSpeed()
{
    return g_InstanceEventHooks.gameSpeed ? g_InstanceEventHooks.gameSpeed() : 30.0;
}
