// The armed-alarm list.
#include "Instance/Instance_Alarms.h"

#include "Instance/Instance.h"

// A dense vector holds the armed instances and each instance keeps its own position in it, so
// joining, leaving and the membership test take constant time; the full alarm scan is needed only
// when one alarm is unset and others may remain.
static_assert(INSTANCE_ALARM_COUNT == 12);

uint64_t g_InstanceListSequence = 0;
ArmedAlarmList& g_ArmedAlarms = *new ArmedAlarmList();

namespace
{

void Add(CInstance* instance)
{
    if (instance->m_armedSlot >= 0) return;
    // Room for a game's usual alarms from the start, so that a steady step does not grow the list.
    if (g_ArmedAlarms.instances.capacity() == 0) g_ArmedAlarms.instances.reserve(1024);
    instance->m_armedSlot = int32_t(g_ArmedAlarms.instances.size());
    g_ArmedAlarms.instances.push_back(instance);
}

bool AnySet(const CInstance* instance)
{
    for (const int32_t alarm : instance->m_alarms)
        if (alarm >= 0) return true;
    return false;
}

} // namespace

void ArmedAlarms_Armed(CInstance* instance, int32_t n, bool fresh)
{
    if (fresh) ++g_ArmedAlarms.armings[n];
    Add(instance);
}

void ArmedAlarms_Note(CInstance* instance)
{
    for (int32_t n = 0; n < INSTANCE_ALARM_COUNT; ++n)
        if (instance->m_alarms[n] >= 0) ArmedAlarms_Armed(instance, n, true);
}

void ArmedAlarms_Remove(CInstance* instance)
{
    const int32_t slot = instance->m_armedSlot;
    if (slot < 0) return;
    std::vector<CInstance*>& list = g_ArmedAlarms.instances;
    // The last entry fills the gap and takes over its slot: removing slot 1 of 4 moves entry 3 to
    // 1. An instance that is itself last is written onto itself, so its -1 must come last.
    list[size_t(slot)] = list.back();
    list[size_t(slot)]->m_armedSlot = slot;
    list.pop_back();
    instance->m_armedSlot = -1;
}

void ArmedAlarms_Disarmed(CInstance* instance)
{
    if (!AnySet(instance)) ArmedAlarms_Remove(instance);
}
