// Matrices (16 floats row by row, row vectors on the left, left-handed, depth 0..1), the view and culling
// rectangles, and the lights' device side.
#pragma once

#include "Room/Room_Matrix.h"

#include <cstdint>

enum MatrixType : int32_t
{
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
};

// The matrix table: view, projection, world and the two products.
void GR_GetMatrix(int32_t type, float* out);
const float* GR_MatrixPtr(int32_t type);
void GR_SetMatrix(int32_t type, const float* m);
void GR_SetMatrixAndCull(int32_t type, const float* m);
void GR_SetMatrices(const float* world, const float* view, const float* projection);
void GR_SetDefaultView(float x, float y, float w, float h, float angle);
void GR_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
// Whether the current matrices and viewport put the corners of the w x h rectangle at (x, y), at depth z, onto the
// corners of a viewport of w x h pixels at the target's origin, upright (to well within the rasteriser's 1/256 of a
// pixel): each unit square of the rectangle on one pixel.
bool GR_MapsOntoViewport(float x, float y, float w, float h, float z);

struct ViewRect
{
    float x = 0, y = 0, w = 0, h = 0, angle = 0;
};
extern ViewRect g_ViewRect;

struct CullBounds
{
    float left = 0, top = 0, right = 0, bottom = 0; // the view's culling rectangle
    bool stale = true;
    float minX = 0, minY = 0, maxX = 0, maxY = 0; // in world-matrix space
};
extern CullBounds g_CullBounds;

void GR_SetCullRectFromView(float x, float y, float w, float h, float angle);
void GR_MarkCullRectDirty();
void GR_UpdateCullRect();
// inverseView and inverseViewProjection may be null (computed here). roomWidth/Height name the current room's size.
void GR_SetCullRectFromMatrices(const float* view, const float* projection, const float* inverseView,
                                const float* inverseViewProjection);

// ---- Lights, device side ----
struct DeviceLight
{
    bool enabled = false;
    int32_t type = 0; // 0 directional, 1 point
    float position[3] = {};
    float range = 0.0f;
    float colour[4] = {};
};
extern DeviceLight g_DeviceLights[8];
extern float g_DeviceAmbient[4];

void GR_D3D_SetDirectionalLight(int32_t index, float dx, float dy, float dz, uint32_t colour);
void GR_D3D_SetPointLight(int32_t index, float x, float y, float z, float range, uint32_t colour);
void GR_D3D_EnableLight(int32_t index, bool on);
void GR_D3D_SetAmbient(uint32_t colour);
// The light constants' 528 bytes.
void GR_D3D_BuildLightConstants(uint8_t* out);
// ---- Lights, script side ----
struct LightSlot
{
    float enabled = 0.0f;
    int32_t type = 0; // 0 directional, 1 point
    float direction[4] = {};
    float posRange[4] = {};
    float colour[4] = {};
};
extern LightSlot g_LightSlots[8];
extern int32_t g_AmbientWord;
extern bool g_LightingOn;

// Matrices and lights back to their start (tests, restart).
void GR_ResetMatrices();
