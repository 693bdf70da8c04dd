// What instances and rooms use of event dispatch and the main loop; the main loop installs the hooks.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

// Event types and subtypes run here.
inline constexpr int32_t EVENT_CREATE = 0;
inline constexpr int32_t EVENT_DESTROY = 1;
inline constexpr int32_t EVENT_OTHER = 7;
inline constexpr int32_t EVENT_OTHER_PATH_END = 8;
inline constexpr int32_t EVENT_CLEAN_UP = 12;
inline constexpr int32_t EVENT_PRE_CREATE = 14;

struct InstanceEventHooks
{
    // PerformEventForInstance: runs the handler of self's object for the event on self, with other; nothing when
    // there is none; a script exception escaping the handler is reported and does not propagate. Null: the event
    // is only recorded (Instance_RecordedEvents).
    void (*perform)(CInstance* self, CInstance* other, int32_t type, int32_t subtype) = nullptr;
    // FrameRateTimer::GetFPS: the game speed in frames per second (null: 30).
    double (*gameSpeed)() = nullptr;
    // The built-in variable event_object (the creation of a room's instances sets it).
    void (*setEventObject)(int32_t objectIndex) = nullptr;
};
extern InstanceEventHooks g_InstanceEventHooks;

// Runs an event through the hook.
void Instance_PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
double Instance_GameSpeed();

// What Instance_PerformEvent saw while no dispatcher is installed (at most 65,536 entries).
struct RecordedInstanceEvent
{
    CInstance* self;
    CInstance* other;
    int32_t id;
    int32_t objectIndex; // self's object index when the event ran
    int32_t type;
    int32_t subtype;
};
std::vector<RecordedInstanceEvent>& Instance_RecordedEvents();
