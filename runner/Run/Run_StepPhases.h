// The handlers of the update's event phases: step events, alarms, keyboard and legacy joystick events, the
// outside-room, boundary and view events, and the async queue with its delivery.
#pragma once

#include "Support/Async.h"

#include <cstdint>

class CRoom;

// The Step event of a subtype (EVENT_STEP_NORMAL, _BEGIN, _END) on every instance that handles it.
void Run_PerformStepEvent(int32_t subtype);
// One pass for the twelve alarms: every counter at 0 or more goes down by 1, and one that reaches 0 fires its Alarm
// event. An alarm set to 0 by game code therefore becomes -1 without firing.
void Run_PerformAlarms();
// Keyboard, Key Press and Key Release events for key codes 8 to 255 from the input layer's key state, then the
// any-key (subtype 1) or no-key (subtype 0) event of each of the three types.
void Run_PerformKeyboardEvents();
// The legacy joystick events (Mouse subtypes 16-19 and 21-28 for joystick 1, 31-34 and 36-43 for joystick 2), when
// some object handles one of them and "-nodirectinput" was not given.
void Run_PerformJoystickEvents();
// Asks again which legacy joysticks are connected (devices came or went), when joystick events are in use.
void Joystick_RefreshPresence();
// Forgets what the joystick pass learned in this run (a new run; tests).
void Joystick_Reset();

// Outside Room, Intersect Boundary, and for each visible view Outside View and Boundary View.
void Run_PerformOutsideEvents();

// The area of a room view in room coordinates: the enclosing rectangle and, for a rotated or camera view, its four
// corners (in the order the rotated tests walk them).
struct ViewArea
{
    float left = 0, top = 0, right = 0, bottom = 0;
    bool rotated = false;
    float cornerX[4] = {}, cornerY[4] = {};
};
ViewArea Run_ViewArea(const CRoom& room, int32_t view);

// The async map index of the event being delivered is g_AsyncMapIndex (Support/Async.h).
// Services the request layer and delivers the events of progressing and finished requests.
void Async_ProcessQueue();
// Delivers async event n (60-75, not 65) to the sequences and then to every instance that handles it.
void Async_DispatchEvent(int32_t n);
