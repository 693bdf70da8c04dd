// The event being run, which the error report and the event built-in variables read.
#pragma once

#include "Collector/MemberLayout.h"

#include <cstdint>

// Context kinds of the running code besides the event types 0 to 14.
inline constexpr int32_t EVENT_TYPE_TIMELINE = 100000; // a timeline moment: number is the moment's time step
inline constexpr int32_t ERROR_CONTEXT_SHADER = -1;    // a shader compilation
inline constexpr int32_t ERROR_CONTEXT_ROOM_CODE = -2; // a room's creation code

// The event being run. The event dispatch, the timeline phase and the interpreter set it (RunEventScope); the error
// report and the built-in variables event_type, event_number and event_object read it.
struct RunEventContext
{
    int32_t type = 0;    // event type, EVENT_TYPE_TIMELINE, or an ERROR_CONTEXT_* kind
    int32_t number = 0;  // event subtype, or the moment's time step
    int32_t object = -1; // object index, or timeline index
    int32_t action = 0;  // action index; the report shows it + 1
    int32_t room = -1;   // the room whose creation code runs
    const char* shaderName = nullptr;
    bool fragmentShader = false;
};
extern RunEventContext g_CurrentEvent;

// Sets type, number and object for its lifetime (and holds the placement of the members a Create event makes) and
// puts the whole context back afterwards, also when a script exception passes through.
class RunEventScope
{
  public:
    RunEventScope(int32_t type, int32_t number, int32_t object);
    ~RunEventScope()
    {
        g_CurrentEvent = m_saved;
        g_MemberPlacementHeld = m_savedHeld;
    }
    RunEventScope(const RunEventScope&) = delete;
    RunEventScope& operator=(const RunEventScope&) = delete;

  private:
    RunEventContext m_saved;
    bool m_savedHeld;
};

// event_data: the map of the event being delivered (gestures, animation events), -1 outside them.
extern int32_t g_EventData;
