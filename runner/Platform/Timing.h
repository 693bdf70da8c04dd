// The runtime's microsecond clock and its sleep, coarse or precise (a timer wait, then a spin).
#pragma once

#include <cstdint>

// Records the clock's origin; called once at start-up, before any other thread reads the clock.
void Timing_Init();
// Microseconds since Timing_Init; never goes back. Any thread may call it.
int64_t Timing_GetMicroseconds();
// Microseconds of the time work takes (for budgets of work within a frame, Host::WorkMicroseconds); arbitrary origin.
int64_t Timing_GetWorkMicroseconds();
// Waits `microseconds` (nothing for 0 or less; at most 3 seconds). Not precise: one timer wait. Precise: a timer
// wait that stops g_SleepMargin milliseconds short, then a spin that keeps the window's messages flowing.
void Timing_Sleep(int64_t microseconds, bool precise);

// Milliseconds at most of each precise sleep spent spinning (initially 1). Set by start-up and frame pacing.
extern int32_t g_SleepMargin;
// The window-message pump the precise sleep calls while it spins; the window layer installs it (null: none).
extern void (*g_pfnProcessMessages)();
