// Surfaces: the surface table (render-target textures of the texture table, with a depth24/stencil8 buffer), the
// 17-entry surface target stack over the back end's render-target levels, drawing surfaces, reading them back and
// saving them as PNG files.
#pragma once

#include "Graphics/GRTexture.h"

#include <cstdint>

// The application surface's size (the window's drawing area while there is none).
void AppSurface_GetSize(int32_t& width, int32_t& height);

struct SurfaceRecord
{
    int32_t id = -1;
    int32_t textureId = -1; // texture-table id of its render-target texture, -1 while it has none
    int32_t width = 0, height = 0;
};
inline constexpr int32_t SURFACE_STACK_LIMIT = 17;

// A new surface id (ids are never given out twice), or the given existing id with a new texture; -1 when the size
// is refused, the given id is not in the table or no target can be made (a failed creation leaves no record).
int32_t Surface_Create(int32_t width, int32_t height, int32_t id = -1);
// Whether surfaces made from now on carry a depth and stencil buffer (surface_depth_disable); returns the old setting.
bool Surface_SetDepthOption(bool withDepth);
SurfaceRecord* Surface_Get(int32_t id);
// The texture-table id of the surface's texture, -1 for an id not in the table.
int32_t Surface_GetTexture(int32_t id);
// The surface's texture record with its device texture made; null when there is none.
GRTexture* Surface_GetRecord(int32_t id);
bool Surface_Exists(int32_t id);
// Writes the surface's width x height x 4 bytes from the buffer's block at offset into the surface's pixels
// (buffer_set_surface); false when the surface is missing or the bytes are not all there.
class IBuffer;
bool Buffer_CopyToSurface(IBuffer* buffer, int32_t surface, int32_t offset);
// Surfaces in the table (the application surface among them once it exists).
int32_t Surface_Count();
int32_t Surface_GetWidth(int32_t id);  // -1 for an id not in the table
int32_t Surface_GetHeight(int32_t id); // -1 for an id not in the table
// Frees the surface and its texture (a current target is reset once first); the application surface only with force.
void Surface_Free(int32_t id, bool force = true);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
// True when the surface is a current target or saved in the stack.
bool Surface_IsTarget(int32_t id);
inline bool Surface_InUse(int32_t id)
{
    return Surface_IsTarget(id);
}
bool Surface_SetTarget(int32_t index, int32_t id);
inline bool Surface_SetTargetSimple(int32_t id)
{
    return Surface_SetTarget(0, id);
}
bool Surface_ResetTarget();
// Target index 0..3 (-1 for any other index).
int32_t Surface_GetTarget(int32_t index);
inline int32_t Surface_GetTargetExt(int32_t index)
{
    return Surface_GetTarget(index);
}
int32_t Surface_StackDepth();
// The view of a surface target in games with cameras: the default camera pointed at the rectangle and made active.
void Camera_SetSurfaceView(float x, float y, float width, float height, float angle);
// A camera is destroyed: stack entries that saved it as the active camera forget it, so a later pop does not make it
// active again.
void Surface_ForgetCamera(int32_t cameraId);
// Every surface and its texture freed (device reset, shutdown, tests), the application surface id none: ids are not
// reused.
void Surface_FreeAll();
inline void Surface_FreeAllTextures()
{
    Surface_FreeAll();
}
// The last game's surfaces freed as Surface_FreeAll does, and the id counter back at 0: the next game loaded in this
// process numbers its surfaces as a game starting a process does.
void Surface_ForgetGame();
// A new 32-bit bitmap (the caller owns it) of the rectangle read back from the surface; a rectangle reaching outside
// logs a line and reads zeros there. Null without a device, an id not in the table or its texture.
class TBitmap;
TBitmap* Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// One pixel of the surface (red in the low byte), 0 when nothing is read.
uint32_t Surface_GetPixel(int32_t id, int32_t x, int32_t y);
// The rectangle as RGBA rows (parts outside the surface transparent black); false when nothing could be read.
bool Surface_ReadRect(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out);
// Draws part of the surface as a quad (scale, rotation in degrees about (x, y), four corner colours).
void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, const uint32_t corners[4]);
void Surface_RegisterBuiltins();
