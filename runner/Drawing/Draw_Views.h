// Port transforms of the views drawn this frame, and the mapping of window points to room points and back through
// them, the letterbox of the application surface and the view under a window point.
#pragma once

#include <cstdint>

struct PortTransform
{
    bool inUse = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t surface = -1;
    int32_t camera = -1;
};
inline constexpr int32_t PORT_TRANSFORM_COUNT = 32;

// What the mapping reads of the application surface and the frame's drawing.
struct ViewMapping
{
    PortTransform ports[PORT_TRANSFORM_COUNT];
    bool appSurfaceEnabled = true;      // application_surface_enable
    bool surfaceInUse = true;           // copied from appSurfaceEnabled when a frame's drawing starts
    float scaleX = 1.0f, scaleY = 1.0f; // port space to application surface
    int32_t currentView = 0;            // view_current: the view being drawn
};
extern ViewMapping g_ViewMapping;

void View_SetPortTransform(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                           float viewY, float viewWidth, float viewHeight, float angle, int32_t surface,
                           int32_t camera);
void View_ClearPortTransform(int32_t index);
void View_ResetPortTransforms();
int32_t View_Current();

// The letterbox offsets of the application surface inside the window.
void View_LetterboxOffsets(int32_t& ox, int32_t& oy);
void AppSurface_GetPosition(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
// Always writes the outputs: the window point less the letterbox offsets when the view has no usable record.
void View_WindowToRoomForView(int32_t view, int32_t wx, int32_t wy, int32_t& roomX, int32_t& roomY);
void View_WindowToRoom(int32_t wx, int32_t wy, int32_t& roomX, int32_t& roomY);
int32_t View_FindAtWindowPoint(int32_t wx, int32_t wy);
void View_RoomToWindowForView(int32_t view, float x, float y, int32_t& wx, int32_t& wy);
int32_t View_GetMouseXInView(int32_t view);
int32_t View_GetMouseYInView(int32_t view);
// View_WindowToRoom and View_WindowToRoomForView on a float window point (truncated), with float results: the input
// layer's mapping (mouse_x, mouse_y, device_mouse_*, gestures).
void View_WindowPointToRoom(float x, float y, float* roomX, float* roomY);
void View_WindowPointToRoomForView(int32_t view, float x, float y, float* roomX, float* roomY);
