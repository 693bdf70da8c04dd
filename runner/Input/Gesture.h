// Touch gestures: held pointer devices turned into tap, double tap, drag, flick, pinch and rotate events (event type
// 13) with their event data maps.
#pragma once

#include <cstdint>

enum class GestureKind : int32_t
{
    Tap = 0,
    DoubleTap = 1,
    DragStart = 2,
    Dragging = 3,
    DragEnd = 4,
    Flick = 5,
    PinchStart = 6,
    PinchIn = 7,
    PinchOut = 8,
    PinchEnd = 9,
    RotateStart = 10,
    Rotating = 11,
    RotateEnd = 12,
};
inline constexpr int32_t GESTURE_KIND_COUNT = 13;
// The global event of a kind.
inline constexpr int32_t GESTURE_GLOBAL_OFFSET = 64;

struct GestureSettings
{
    int64_t dragTime = 160000; // microseconds
    float dragDistance = 0.1f; // inches
    float flickSpeed = 2.0f;   // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f; // degrees
    float pinchAngleAway = 45.0f;
    float pinchOppositionAngle = 45.0f;
    float rotateAngle = 5.0f;
    int64_t rotateTime = 160000;
    bool tapCount = true;
};
extern GestureSettings g_GestureSettings;

// Once per step, from the mouse pass: nothing in old-format games or when no object has a gesture event.
void Gesture_Update();
// Every recogniser, tracker and queued event gone (game end, tests); the settings to their defaults when asked.
void Gesture_Shutdown();
void Gesture_Reset();
void Gesture_RegisterBuiltins();
// The number of active recognisers and trackers (tests).
int32_t Gesture_ActiveCount();
int32_t Gesture_TrackerCount();
