// The armed-alarm list: every instance that may have an alarm set (some alarm at 0 or more), so that the alarm pass
// visits those alone instead of every instance of every object with an alarm event.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

// Joining an object's lists stamps the instance with the next number: an object's own list holds its instances in
// the order of their stamps.
extern uint64_t g_InstanceListSequence;

struct ArmedAlarmList
{
    std::vector<CInstance*> instances; // in no particular order; each instance once (its m_armedSlot)
    // Per alarm, the times one went from unset to set: a pass under way over that alarm learns of instances it did
    // not gather.
    uint64_t armings[12] = {};
};
// Never destroyed: instances still alive at exit leave it from their destructors.
extern ArmedAlarmList& g_ArmedAlarms;

// Alarm n of the instance was set to 0 or more (it was unset before when `fresh`).
void ArmedAlarms_Armed(CInstance* instance, int32_t n, bool fresh);
// After the alarms were written wholesale (a copy, a loaded record): the instance joins the list when one is set.
void ArmedAlarms_Note(CInstance* instance);
// An alarm of the instance was unset: it leaves the list when none is left set.
void ArmedAlarms_Disarmed(CInstance* instance);
// The instance leaves the list (it is going away).
void ArmedAlarms_Remove(CInstance* instance);
