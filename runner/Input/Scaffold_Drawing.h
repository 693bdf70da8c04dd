// Scaffolding for the drawing subsystems that are not built yet (window-to-room and GUI mapping, drawing): what
// the input layer asks of them. Until their owners install real functions (Input_InstallDrawing), every default says
// once on the debug console which subsystem is missing and answers the neutral value noted.
#pragma once

#include <cstdint>

struct InputDrawingServices
{
    // View mapping: a window point in room coordinates through the views drawn last frame (default: unchanged).
    void (*windowToRoom)(float x, float y, float* roomX, float* roomY);
    // Through one view (default: as windowToRoom).
    void (*windowToRoomForView)(int32_t view, float x, float y, float* roomX, float* roomY);
    // The view under a window point, -1 when none (default: -1).
    int32_t (*findViewAt)(float x, float y);
    // Display: a window point on the GUI layer (default: unchanged).
    void (*windowToGui)(float x, float y, float* guiX, float* guiY);
    // Drawing: one white rectangle in window pixels over the frame (virtual keys; default: nothing drawn).
    void (*fillWindowRect)(float left, float top, float right, float bottom);
    // The window's drawing area with the application surface's offset.
    void (*drawArea)(int32_t* width, int32_t* height, int32_t* offsetX, int32_t* offsetY);
};

// The services in force (the defaults until an owner installs its own).
extern InputDrawingServices g_InputDrawing;
// Installs the given members; null members keep the defaults.
void Input_InstallDrawing(const InputDrawingServices& services);
// The defaults back (tests).
void Input_ResetDrawing();

// Device 0-9's position in room coordinates (0 outside 0-9).
float Mouse_GetRoomX(int32_t device);
float Mouse_GetRoomY(int32_t device);
