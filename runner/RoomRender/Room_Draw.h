// The draw phase of a frame: the application surface kept in step, Pre-Draw, every visible view drawn through its
// camera or default view, Post-Draw, the application surface into the window, the GUI events and the cursor; the
// per-view drawing, the views' following and port transforms, and the room camera with its view cache.
#pragma once

#include "RoomRender/RoomRender_State.h"

#include <cstdint>

class CCamera;

// The whole draw phase (the step calls it when draw events are on).
void Run_Draw();
// Draws the current room for one view whose room rectangle is given; the camera or default view must be set.
void Room_DrawView(const RoomViewRect& rect);
// Old-style views follow their targets and cameras update; the port transforms are recorded and the port scale set.
void Room_UpdateViews();
// Room start: the render size the room's views (or the room) want, limited to the swap chain.
void Room_ResizeApplicationSurface();
// Forgets the application surface size the draw phase last made (the end of a run).
void Room_ResetDrawState();
// The game was given the application surface's id: its texture holds its picture from now on.
void AppSurface_Named();
// Draws a surface into a window rectangle (keeping its aspect when asked), with culling, depth, lighting, fog,
// blending, alpha test and stencil off when `resetStates`; the managed render state is left as it was.
void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates);

// ---- The room camera (Room_ViewCamera.cpp) ----

// Creates the camera that shows the whole room when views are off (once, when the game data is loaded).
void Camera_CreateRoomCamera();
// Points the room camera (or the default camera) at the rectangle and makes it active; returns the camera that was
// active before.
CCamera* Camera_ActivateRoomCamera(float x, float y, float width, float height, float angle);
// Points a camera at a rectangle; 2D cameras take their matrices from the view cache when it holds the rectangle.
void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera);
// Empties the camera view cache (tests); the number of 2D matrix builds since (cache misses).
void CameraViewCache_Reset();
int32_t CameraViewCache_Misses();
// A plain 2D view and projection for a rectangle, without touching the viewport or the culling rectangle.
void View_SetOrtho2D(float x, float y, float width, float height, float angle);

// ---- The GUI projection (Room_ViewCamera.cpp) ----

struct GuiMatrices
{
    float view[16];
    float inverse[16];
    float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
};
// The GUI view matrix and its inverse from the GUI settings, for a window of W x H.
void Display_BuildGuiMatrices(GuiMatrices& out, int32_t windowWidth, int32_t windowHeight);
// The room rectangle the GUI shows.
RoomViewRect Display_GuiRect(const GuiMatrices& m, int32_t windowWidth, int32_t windowHeight);
// Rebuilds the GUI view matrix and rectangle (the GUI built-ins, while the GUI events run).
void Display_UpdateGuiProjection();
// Viewport, projection, view and rectangle of the GUI (a surface target reset during the GUI events).
void Display_SetGuiProjection();
// The inverse of the GUI view matrix, for mapping window positions to GUI positions.
extern float GuiInverseMatrix[16];
// A window point in GUI-layer coordinates through the inverse of the GUI view matrix the last GUI pass set (no change
// before the first one).
void Display_WindowToGui(float x, float y, float* guiX, float* guiY);
// True while the three GUI events run.
extern bool InGui;
