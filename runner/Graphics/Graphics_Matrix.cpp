// Matrix arithmetic, the matrix table with its products, default view, culling bounds and the lights' device side.
#include "Graphics/Graphics_Matrix.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/VertexBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Keeps the view, projection and world matrices with their two products, and holds the view
// rectangle, the culling bounds and the light data for the device. A matrix setter flushes the
// pending vertices, copies the new values in and calls MatricesChanged, which rebuilds the
// products, has the shader's copy written and raises a state flag. Culling is lazy: the rectangle
// is stored and marked stale, and GR_UpdateCullRect works out the world-space bounds when asked.
// The light setters fill g_DeviceLights, which GR_D3D_BuildLightConstants packs into bytes.
ViewRect g_ViewRect;
CullBounds g_CullBounds;
DeviceLight g_DeviceLights[8];
float g_DeviceAmbient[4] = {};
LightSlot g_LightSlots[8];
int32_t g_AmbientWord = 0;
bool g_LightingOn = false;

namespace
{

constexpr float kPi = 3.14159265358979323846f;
// All five start as identity, so the two products already agree with their factors before the
// first set.
float g_matrices[5][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                           {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                           {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                           {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                           {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// After any matrix change: products, the current user shader's copy and the built-in constants.
void MatricesChanged(bool viewOrWorldChanged)
{
    // Projection is no factor of world-view, so a change of projection alone keeps that product.
    // When it is rebuilt, it must come first, as the next product reads it. World stands on the
    // left because vectors are rows: a point passes through world, then view, then projection.
    if (viewOrWorldChanged)
        Matrix_Multiply(g_matrices[MATRIX_WORLD_VIEW], g_matrices[MATRIX_WORLD], g_matrices[MATRIX_VIEW]);
    Matrix_Multiply(g_matrices[MATRIX_WORLD_VIEW_PROJECTION], g_matrices[MATRIX_WORLD_VIEW],
                    g_matrices[MATRIX_PROJECTION]);
    Shader_WriteBuiltinMatrices();
    g_StateObjects.flags |= STATEOBJ_MATRICES;
}

void ColourBytes(uint32_t colour, float out[4])
{
    // The lowest byte goes to out[0], so 0x0000FF gives (1, 0, 0, 1). The colour's top byte is
    // ignored.
    for (int c = 0; c < 3; ++c)
        out[c] = float((colour >> (8 * c)) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

} // namespace

void GR_GetMatrix(int32_t type, float* out)
{
    // The products may be read as well; for a type outside 0 to 4, out keeps what it held.
    if (type >= 0 && type <= 4) std::memcpy(out, g_matrices[type], 64);
}

bool GR_MapsOntoViewport(float x, float y, float w, float h, float z)
{
    const int32_t* port = g_Graphics.viewport;
    if (port[0] != 0 || port[1] != 0 || float(port[2]) != w || float(port[3]) != h) return false;
    float m[16];
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, m);
    for (const auto& [cx, cy] : {std::pair{0.0f, 0.0f}, std::pair{w, 0.0f}, std::pair{0.0f, h}, std::pair{w, h}})
    {
        const float rx = x + cx, ry = y + cy;
        const float clipX = rx * m[0] + ry * m[4] + z * m[8] + m[12], clipY = rx * m[1] + ry * m[5] + z * m[9] + m[13];
        const float clipW = rx * m[3] + ry * m[7] + z * m[11] + m[15];
        // With w at or below zero the corner is not in front of the eye, and the division below
        // would have no usable result.
        if (clipW <= 0) return false;
        // Clip space runs from -1 to 1 with y up, while pixel rows count downwards, hence the
        // reversed y. For a 640 wide rectangle, clip x of 1 gives (1 + 1) * 0.5 * 640 = 640, the
        // right edge.
        const float px = (clipX / clipW + 1) * 0.5f * w, py = (1 - clipY / clipW) * 0.5f * h;
        if (std::fabs(px - cx) > 1.0f / 512 || std::fabs(py - cy) > 1.0f / 512) return false;
    }
    return true;
}

// Points into the live table, so the values seen through it change with the next set. A type out
// of range is clamped and never yields null.
const float* GR_MatrixPtr(int32_t type)
{
    return g_matrices[std::clamp(type, 0, 4)];
}

void GR_SetMatrix(int32_t type, const float* m)
{
    // Types 3 and 4 are refused because MatricesChanged computes them from the other three.
    if (!g_Graphics.device || type < 0 || type > 2) return;
    // Vertices gathered so far belong to the old matrices, so they have to go out before the table
    // is overwritten.
    VertexBuilder_Flush();
    std::memcpy(g_matrices[type], m, 64);
    MatricesChanged(type != MATRIX_PROJECTION);
}

void GR_SetMatrixAndCull(int32_t type, const float* m)
{
    GR_SetMatrix(type, m);
    GR_MarkCullRectDirty();
}

void GR_SetMatrices(const float* world, const float* view, const float* projection)
{
    if (!g_Graphics.device) return;
    VertexBuilder_Flush();
    // A null argument keeps that matrix as it is. One flush and one rebuild of the products serve
    // all three copies.
    if (view) std::memcpy(g_matrices[MATRIX_VIEW], view, 64);
    if (projection) std::memcpy(g_matrices[MATRIX_PROJECTION], projection, 64);
    if (world) std::memcpy(g_matrices[MATRIX_WORLD], world, 64);
    MatricesChanged(view || world);
}

void GR_SetDefaultView(float x, float y, float w, float h, float angle)
{
    g_ViewRect = {x, y, w, h, angle};
    GR_SetCullRectFromView(x, y, w, h, angle);
    float radians = -angle * kPi / 180.0f;
    // The eye sits 16000 before the z = 0 plane, so the near and far distances of 1 and 32000
    // below cover depths from -15999 to 16000.
    float eye[3] = {x + w / 2, y + h / 2, -16000.0f};
    float target[3] = {x + w / 2, y + h / 2, 0.0f};
    float up[3] = {std::sin(radians), std::cos(radians), 0.0f};
    float view[16], projection[16];
    Matrix_BuildLookAt(view, eye, target, up);
    // The negative height turns the y axis over, so that y grows down the screen.
    Matrix_BuildOrtho(projection, w, -h, 1.0f, 32000.0f);
    GR_SetMatrices(nullptr, view, projection);
    GR_MarkCullRectDirty();
}

void GR_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!g_Graphics.device) return;
    VertexBuilder_Flush();
    GR_D3D_SetViewport(x, y, w, h);
}

void GR_SetCullRectFromView(float x, float y, float w, float h, float angle)
{
    CullBounds& c = g_CullBounds;
    if (std::fabs(angle) < 0.001f)
    {
        // An unrotated view gets a margin of just under one unit on each side.
        c.left = x - 0.999f, c.top = y - 0.999f, c.right = x + w + 0.999f, c.bottom = y + h + 0.999f;
    }
    else
    {
        float a = angle * kPi / 180.0f;
        float cs = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
        // Size of the upright box around the turned rectangle, which keeps the same centre. A 640
        // x 480 view at (0, 0) turned by 90 degrees gives W 480 and H 640, so left 80, top -80,
        // right 560 and bottom 560.
        float W = cs * w + sn * h, H = sn * w + cs * h;
        c.left = x + (w - W) / 2, c.top = y + (h - H) / 2, c.right = x + (w + W) / 2, c.bottom = y + (h + H) / 2;
    }
    c.stale = true;
}

void GR_MarkCullRectDirty()
{
    g_CullBounds.stale = true;
}

void GR_UpdateCullRect()
{
    CullBounds& c = g_CullBounds;
    if (!c.stale) return;
    float m[16];
    std::memcpy(m, g_matrices[MATRIX_WORLD], 64);
    // A world matrix without an inverse is used as it stands, so m holds defined values either
    // way.
    if (!Matrix_Invert(m)) std::memcpy(m, g_matrices[MATRIX_WORLD], 64);
    const float corners[4][2] = {{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}};
    for (int i = 0; i < 4; ++i)
    {
        // Truncation goes towards zero: with an identity world matrix, -0.999 becomes 0 and
        // 640.999 becomes 640.
        float x = std::trunc(corners[i][0] * m[0] + corners[i][1] * m[4] + m[12]);
        float y = std::trunc(corners[i][0] * m[1] + corners[i][1] * m[5] + m[13]);
        // The first corner seeds all four bounds, so nothing of the previous result survives.
        if (i == 0 || x < c.minX) c.minX = x;
        if (i == 0 || x > c.maxX) c.maxX = x;
        if (i == 0 || y < c.minY) c.minY = y;
        if (i == 0 || y > c.maxY) c.maxY = y;
    }
    c.stale = false;
}

void GR_SetCullRectFromMatrices(const float* view, const float* projection, const float* inverseView,
                                const float* inverseViewProjection)
{
    // A non-zero element here makes w depend on depth, which means a perspective projection. That
    // has no fixed rectangle, so the whole room is taken instead.
    if (projection[11] != 0.0f)
    {
        int32_t w = 1, h = 1;
        GR_CurrentRoomSize(w, h);
        g_ViewRect = {0, 0, float(w), float(h), 0};
    }
    else
    {
        float vi[16], q[16];
        if (inverseView)
            std::memcpy(vi, inverseView, 64);
        else
        {
            std::memcpy(vi, view, 64);
            Matrix_Invert(vi);
        }
        if (inverseViewProjection)
            std::memcpy(q, inverseViewProjection, 64);
        else
        {
            Matrix_Multiply(q, view, projection);
            Matrix_Invert(q);
        }
        // Clip space is 2 units across, so twice the first two rows of the inverse are the view's
        // full width and height as world vectors; their lengths are W and H.
        float h[3] = {2 * q[0], 2 * q[1], 2 * q[2]}, v[3] = {2 * q[4], 2 * q[5], 2 * q[6]};
        float W = std::sqrt(Dot(h, h)), H = std::sqrt(Dot(v, v));
        float angle = std::acos(std::clamp(v[1] / H, -1.0f, 1.0f)) * 180.0f / kPi;
        // acos only covers 0 to 180 degrees; the sign of the height vector's x picks the other
        // half of the circle.
        if (v[0] < 0) angle = 360.0f - angle;
        g_ViewRect = {vi[12] - W / 2, vi[13] - H / 2, W, H, angle};
    }
    GR_SetCullRectFromView(g_ViewRect.x, g_ViewRect.y, g_ViewRect.w, g_ViewRect.h, g_ViewRect.angle);
}

void GR_D3D_SetDirectionalLight(int32_t index, float dx, float dy, float dz, uint32_t colour)
{
    if (index < 0 || index > 7) return;
    DeviceLight& l = g_DeviceLights[index];
    // The enabled flag is left alone, so a light may be defined before or after it is switched on.
    l.type = 0;
    l.position[0] = dx, l.position[1] = dy, l.position[2] = dz;
    ColourBytes(colour, l.colour);
    g_StateObjects.flags |= STATEOBJ_LIGHTS;
}

void GR_D3D_SetPointLight(int32_t index, float x, float y, float z, float range, uint32_t colour)
{
    if (index < 0 || index > 7) return;
    DeviceLight& l = g_DeviceLights[index];
    l.type = 1;
    l.position[0] = x, l.position[1] = y, l.position[2] = z;
    l.range = range;
    ColourBytes(colour, l.colour);
    g_StateObjects.flags |= STATEOBJ_LIGHTS;
}

void GR_D3D_EnableLight(int32_t index, bool on)
{
    if (index < 0 || index > 7) return;
    g_DeviceLights[index].enabled = on;
    g_StateObjects.flags |= STATEOBJ_LIGHTS;
}

void GR_D3D_SetAmbient(uint32_t colour)
{
    ColourBytes(colour, g_DeviceAmbient);
    g_StateObjects.flags |= STATEOBJ_LIGHTS;
}

void GR_D3D_BuildLightConstants(uint8_t* out)
{
    std::memcpy(out, g_DeviceAmbient, 16);
    static constexpr float kUnused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
    {
        // The layout is 16 bytes of ambient, eight directional entries from 16 and eight point
        // entries from 272, each 32 bytes. A light keeps its index in both arrays and fills at
        // most one of them: point light 2 lands at 272 + 64 = 336, while its directional entry at
        // 80 gets the filler with zero colour.
        const DeviceLight& l = g_DeviceLights[i];
        float entry[8] = {l.position[0], l.position[1], l.position[2], l.range,
                          l.colour[0],   l.colour[1],   l.colour[2],   l.colour[3]};
        bool directional = l.enabled && l.type == 0, point = l.enabled && l.type == 1;
        std::memcpy(out + 16 + 32 * i, directional ? entry : kUnused, 32);
        std::memcpy(out + 272 + 32 * i, point ? entry : kUnused, 32);
    }
}

void GR_ResetMatrices()
{
    for (float* m : g_matrices)
        Matrix_Identity(m);
    for (DeviceLight& l : g_DeviceLights)
        l = DeviceLight{};
    std::memset(g_DeviceAmbient, 0, sizeof g_DeviceAmbient);
    for (LightSlot& l : g_LightSlots)
        l = LightSlot{};
    g_AmbientWord = 0;
    g_LightingOn = false;
    g_ViewRect = {};
    // The default value has stale set, so the next GR_UpdateCullRect computes the bounds afresh.
    g_CullBounds = {};
}
