// Window size and full-screen changes (a countdown of frames, then one change between two frames), the graphics
// size, and the display queries and settings behind the display built-ins.
#pragma once

#include <cstdint>

struct DisplayChange
{
    int32_t pendingWidth = -1, pendingHeight = -1; // the client size the next change gives
    int32_t returnWidth = -1, returnHeight = -1;   // the windowed size to go back to from full screen
    int32_t windowedWidth = 640, windowedHeight = 480;
    bool resizedByWindow = false;
    bool sleepTiming = false; // display_set_timing_method 0
};
extern DisplayChange g_DisplayChange;

// Starters of a change.
void Display_RequestFullscreen(bool on);
void Display_RequestWindowSize(int32_t width, int32_t height);
// The window itself changed size (its size messages): the client size it now has, or -1 x -1 when empty.
void Display_ScheduleReset(int32_t frames);
void Display_Reset(int32_t antialias, bool vsync); // display_reset
// The window came back while full screen is wanted but not had: try the change again.
void Display_RetryFullscreen(int32_t frames);

// Run by the frame loop before each frame: one countdown step, or the change itself when it reaches 1.
void Display_FrameTick();
int32_t g_DisplayCountdown();
void GR_D3D_KeepWindowSize();
bool GR_D3D_ResetDisplay();
void GR_D3D_ApplyWindowChange();
void GR_SetSize(int32_t width, int32_t height);
void GR_D3D_SetAntialias(int32_t level);
void GR_D3D_SetVsync(bool on);
int32_t GR_D3D_GetCursorX();
int32_t GR_D3D_GetCursorY();
void GR_D3D_SetCursorPos(int32_t x, int32_t y);
void Display_SetTimingMethod(int32_t method);
int32_t Display_GetTimingMethod();

// Used by device creation.
void Display_RememberWindowedSize(int32_t width, int32_t height);
void Display_MonitorSize(int32_t& width, int32_t& height);
void Display_ClearPendingSize();
void Display_ShowWindow();
