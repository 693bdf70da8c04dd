// Event dispatch: the one routine that runs a game handler for an event, its entry points for one instance, for every
// instance and for async delivery, and the event passes that walk the event lists.
#pragma once

#include <cstdint>

struct CEvent;
class CCode;
class CObject;
class CInstance;
class QoObjectBase;

// Other-event subtypes the main loop sends.
inline constexpr int32_t EVENT_OTHER_OUTSIDE_ROOM = 0;
inline constexpr int32_t EVENT_OTHER_BOUNDARY = 1;
inline constexpr int32_t EVENT_OTHER_GAME_START = 2;
inline constexpr int32_t EVENT_OTHER_GAME_END = 3;
inline constexpr int32_t EVENT_OTHER_ROOM_START = 4;
inline constexpr int32_t EVENT_OTHER_ROOM_END = 5;
inline constexpr int32_t EVENT_OTHER_ANIMATION_END = 7;
inline constexpr int32_t EVENT_OTHER_OUTSIDE_VIEW = 40;  // + view
inline constexpr int32_t EVENT_OTHER_BOUNDARY_VIEW = 50; // + view
inline constexpr int32_t EVENT_STEP_NORMAL = 0;
inline constexpr int32_t EVENT_STEP_BEGIN = 1;
inline constexpr int32_t EVENT_STEP_END = 2;

// Handlers may nest this deep; the next nested dispatch is refused with a runtime error.
inline constexpr int32_t EVENT_DISPATCH_MAX_DEPTH = 32;

// The dispatch routine: the handler of the object for (type, subtype), own or inherited, runs on self with other,
// with event_object, event_type and event_number set to (the defining object, type, subtype) and put back
// afterwards. "Attempt to dispatch event on non-instance object" when self is no instance. Nothing without a current
// room or a handler. While a room change is pending only Create, Destroy, Alarm, Other and Pre-Create events of
// persistent instances (or of any instance in a persistent room) run; Clean Up runs unless a runtime error is being
// reported. A script exception passes through.
void PerformEvent(QoObjectBase* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// PerformEvent with self's own object; the boundary of script exceptions: one escaping the handler ends the game
// through the unhandled-exception path. Nothing for a null self.
void PerformEventForInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// The event on every live instance of the current room's active list (self and other the instance), each with its
// own object; nothing while a room change is pending. The next instance is taken before the event runs.
void PerformEventForAll(int32_t type, int32_t subtype);
// PerformEventForInstance within a pass over an object's instances, with the handler that object has for the event
// (looked up once for all of them): the same rules and exception boundary.
void PerformListedEvent(CInstance* self, const CObject* listed, const CEvent* handler, int32_t type, int32_t subtype);
// The lookup, depth guard and execution of PerformEvent without its instance and room-change rules (async delivery,
// event_perform_object).
void PerformEventAsObject(QoObjectBase* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// Runs an event record's code on (self, other) with argument_relative off, reporting errors; false on failure.
bool Event_Execute(const CEvent* event, QoObjectBase* self, QoObjectBase* other);
bool Event_ExecuteCode(CCode* code, QoObjectBase* self, QoObjectBase* other);

// The built-in variable argument_relative (on only while a relative action runs).
extern bool g_ArgumentRelative;
// Nested dispatches now running.
int32_t Event_DispatchDepth();

// Event passes over the event lists: Run_EventsPass.h.
// One pass that performs the event on every instance it visits (PerformEventForInstance, self and other the
// instance): the step events, the keyboard events, the legacy joystick events.
void Event_PerformToAll(int32_t type, int32_t subtype);

// The direct entry compiled game code calls for event_inherited: the handler of the running event of the parent of the
// object that defined the running handler, on (self, other); climbs one level per call. Nothing when the parent has
// none; "Attempt to dispatch event on non-instance object" when no object event runs.
void Event_Inherited(QoObjectBase* self, QoObjectBase* other);
