// The frame's display state, the host GPU device the run draws on, the global run lock, and the count of drawn steps.
#pragma once

#include "Platform/Mutex.h"

#include <cstdint>

namespace Host
{
class GpuDevice;
}

// Display state the frame reads and writes; the graphics back end keeps it current.
struct DisplayState
{
    float refreshRate = 60.0f;    // of the display the window is on
    bool vsync = false;           // vertical sync requested
    int32_t timingMethod = 1;     // display_set_timing_method: 0 sleep, 1 count vertical blanks
    bool fellBackToSleep = false; // the back end cannot count blanks here: frames are paced by sleeping
    int32_t swapInterval = 0;     // blanks per present chosen by the last frame
    int32_t changeCountdown = 0;  // frames until a scheduled window or display change applies (1: next frame)
};
extern DisplayState g_DisplayState;

// Steps drawn since the game started (the main loop counts them; reset with the game state; the splash animates by it).
extern int64_t g_DrawnStepCount;

// The host device the run draws on when the caller chooses it (tests): the graphics start-up takes it instead of
// opening one, the swap interval goes to it, and its refresh rate and blank waiting are read now and again after each
// display or window event. Null forgets it (the graphics start-up then opens its own).
void Run_UseGpuDevice(Host::GpuDevice* device);
Host::GpuDevice* Run_GpuDevice();
// Reads the device's refresh rate and blank waiting into the display state at a frame's start, when the device is new
// or Run_DisplayChanged was called since the last read.
void Run_ReadDisplay();
// A display or window event came (monitors changed, the window moved, resized, shown or restored): the next frame
// reads the display again.
void Run_DisplayChanged();
// Vertical blanks per present for the next end of frame, on the run's device (nothing without one).
void Run_SetSwapInterval(int32_t n);

// The global run lock: each frame holds it from after its wait to its end; threads that touch buffers take it too.
extern Mutex g_RunLock;
