// Points, lines, rectangles, round rectangles, ellipses, triangles, arrows, buttons, health bars, clearing,
// read-back and the primitive builder. Vertices go straight into the batch on the white texture.
#include "Drawing/Draw_State.h"

#include "Drawing/Draw_Views.h"
#include "Texture/Texture_Table.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/VertexBuilder.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cmath>

PrimitiveBuilder g_PrimitiveBuilder;

namespace
{

ColouredVertex* Coloured(int32_t kind, int32_t count)
{
    return static_cast<ColouredVertex*>(VertexBuilder_AllocVerts(kind, GR_WhiteTexture(), 16, count));
}

TexturedVertex* Textured(int32_t kind, int32_t count)
{
    return static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(kind, GR_WhiteTexture(), 24, count));
}

inline void Put(ColouredVertex& v, float x, float y, uint32_t c)
{
    v = {x, y, g_DrawState.depth, c};
}

inline void Put(TexturedVertex& v, float x, float y, uint32_t c)
{
    v = {0.0f, 0.0f, c, x, y, g_DrawState.depth};
}

inline uint32_t WithAlpha(int32_t colour)
{
    return Colour_CombineAlpha(uint32_t(colour), g_DrawState.alpha);
}

inline float WholeBump(float v)
{
    return v == std::trunc(v) ? v + 0.01f : v;
}

} // namespace

void Draw_Point(float x, float y)
{
    if (ColouredVertex* v = Coloured(PR_POINTLIST, 1))
        Put(v[0], x + g_DrawState.offsetX, y + g_DrawState.offsetY, g_DrawState.colour);
}

void Draw_PointColour(float x, float y, int32_t colour)
{
    if (ColouredVertex* v = Coloured(PR_POINTLIST, 1))
        Put(v[0], x + g_DrawState.offsetX, y + g_DrawState.offsetY, WithAlpha(colour));
}

namespace
{

void Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2)
{
    const float ox = g_DrawState.offsetX, oy = g_DrawState.offsetY;
    if (ColouredVertex* v = Coloured(PR_LINELIST, 2))
    {
        Put(v[0], x1 + ox, y1 + oy, c1);
        Put(v[1], x2 + ox, y2 + oy, c2);
    }
}

void WideLine(float x1, float y1, float x2, float y2, float w, uint32_t c1, uint32_t c2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return;
    const float h = w * 0.5f, px = dy * h / len, py = dx * h / len;
    const float ox = g_DrawState.offsetX, oy = g_DrawState.offsetY;
    x1 += ox, y1 += oy, x2 += ox, y2 += oy;
    // The quad as two triangles of a list, so that wide lines join one batch.
    const float qx[4] = {x1 - px, x2 - px, x2 + px, x1 + px}, qy[4] = {y1 + py, y2 + py, y2 - py, y1 - py};
    const uint32_t qc[4] = {c1, c2, c2, c1};
    if (ColouredVertex* v = Coloured(PR_TRIANGLELIST, 6))
    {
        static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            Put(v[i], qx[kOrder[i]], qy[kOrder[i]], qc[kOrder[i]]);
    }
}

} // namespace

void Draw_Line(float x1, float y1, float x2, float y2)
{
    Line(x1, y1, x2, y2, g_DrawState.colour, g_DrawState.colour);
}

void Draw_LineColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2)
{
    Line(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2));
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    WideLine(x1, y1, x2, y2, width, g_DrawState.colour, g_DrawState.colour);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t c1, int32_t c2)
{
    WideLine(x1, y1, x2, y2, width, WithAlpha(c1), WithAlpha(c2));
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    const int32_t c = int32_t(g_DrawState.colour & 0xFFFFFFu);
    Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, outline);
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                          bool outline)
{
    x2 += g_DrawState.offsetX;
    y2 += g_DrawState.offsetY;
    const float left = std::min(x1, x2), right = WholeBump(std::max(x1, x2));
    const float top = std::min(y1, y2), bottom = WholeBump(std::max(y1, y2));
    const float cx[4] = {left, right, right, left}, cy[4] = {top, top, bottom, bottom};
    const uint32_t cc[4] = {WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), WithAlpha(c4)};
    if (!outline)
    {
        // The fan top-left, top-right, bottom-right, bottom-left as two triangles of a list: the same pixels, and
        // consecutive rectangles join one batch.
        if (TexturedVertex* v = Textured(PR_TRIANGLELIST, 6))
        {
            static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i)
                Put(v[i], cx[kOrder[i]], cy[kOrder[i]], cc[kOrder[i]]);
        }
        return;
    }
    if (TexturedVertex* v = Textured(PR_LINESTRIP, 5))
        for (int i = 0; i < 5; ++i)
            Put(v[i], cx[i & 3], cy[i & 3], cc[i & 3]);
    if (TexturedVertex* v = Textured(PR_POINTLIST, 4))
        for (int i = 0; i < 4; ++i)
            Put(v[i], cx[i], cy[i], cc[i]);
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float xr, float yr, bool outline)
{
    Draw_RoundRectGradient(std::min(x1, x2), std::min(y1, y2), WholeBump(std::max(x1, x2)), WholeBump(std::max(y1, y2)),
                           xr, yr, g_DrawState.colour, g_DrawState.colour, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xr, float yr, int32_t c1, int32_t c2,
                          bool outline)
{
    Draw_RoundRectGradient(std::min(x1, x2), std::min(y1, y2), WholeBump(std::max(x1, x2)), WholeBump(std::max(y1, y2)),
                           xr, yr, WithAlpha(c1), WithAlpha(c2), outline);
}

void Draw_RoundRectGradient(float x1, float y1, float x2, float y2, float xr, float yr, uint32_t centre, uint32_t edge,
                            bool outline)
{
    const DrawState& s = g_DrawState;
    x1 += s.offsetX, x2 += s.offsetX, y1 += s.offsetY, y2 += s.offsetY;
    const float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    const float rx = std::min(w, xr), ry = std::min(h, yr);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const float ox = w / 2 - rx / 2, oy = h / 2 - ry / 2;
    const int32_t n = s.precision;
    const int32_t count = n + 6;
    TexturedVertex* v = Textured(outline ? PR_LINESTRIP : PR_TRIANGLEFAN, count);
    if (!v) return;
    Put(v[0], cx, cy, centre);
    int32_t k = 1;
    const float centresX[4] = {cx + ox, cx - ox, cx - ox, cx + ox}, centresY[4] = {cy + oy, cy + oy, cy - oy, cy - oy};
    for (int32_t arc = 0; arc < 4; ++arc)
        for (int32_t i = arc * n / 4; i <= (arc + 1) * n / 4; ++i)
            Put(v[k++], centresX[arc] + rx / 2 * s.cosTable[i], centresY[arc] + ry / 2 * s.sinTable[i], edge);
    v[k] = v[1];
    if (outline) v[0] = v[1];
}

void Draw_EllipseGradient(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline)
{
    const DrawState& s = g_DrawState;
    const float cx = ((x1 + s.offsetX) + (x2 + s.offsetX)) / 2, cy = ((y1 + s.offsetY) + (y2 + s.offsetY)) / 2;
    const float rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
    const int32_t n = s.precision;
    if (outline)
    {
        if (ColouredVertex* v = Coloured(PR_LINESTRIP, n + 1))
            for (int32_t i = 0; i <= n; ++i)
                Put(v[i], cx + rx * s.cosTable[i], cy + ry * s.sinTable[i], edge);
        return;
    }
    ColouredVertex* v = Coloured(PR_TRIANGLELIST, 3 * n);
    if (!v) return;
    for (int32_t i = 0; i < n; ++i, v += 3)
    {
        Put(v[0], cx, cy, centre);
        Put(v[1], cx + rx * s.cosTable[i], cy + ry * s.sinTable[i], edge);
        Put(v[2], cx + rx * s.cosTable[i + 1], cy + ry * s.sinTable[i + 1], edge);
    }
}

void Draw_Circle(float x, float y, float r, bool outline)
{
    Draw_EllipseGradient(x - r, y - r, x + r, y + r, g_DrawState.colour, g_DrawState.colour, outline);
}

void Draw_CircleColour(float x, float y, float r, int32_t c1, int32_t c2, bool outline)
{
    Draw_EllipseGradient(x - r, y - r, x + r, y + r, WithAlpha(c1), WithAlpha(c2), outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    Draw_EllipseGradient(x1, y1, x2, y2, g_DrawState.colour, g_DrawState.colour, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, bool outline)
{
    Draw_EllipseGradient(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

namespace
{

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline)
{
    const float ox = g_DrawState.offsetX, oy = g_DrawState.offsetY;
    const float px[4] = {x1 + ox, x2 + ox, x3 + ox, x1 + ox}, py[4] = {y1 + oy, y2 + oy, y3 + oy, y1 + oy};
    const uint32_t pc[4] = {c1, c2, c3, c1};
    const int32_t n = outline ? 4 : 3;
    if (TexturedVertex* v = Textured(outline ? PR_LINESTRIP : PR_TRIANGLELIST, n))
        for (int32_t i = 0; i < n; ++i)
            Put(v[i], px[i], py[i], pc[i]);
}

} // namespace

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    const uint32_t c = g_DrawState.colour;
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t c1, int32_t c2, int32_t c3,
                         bool outline)
{
    Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), outline);
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return;
    const float s = std::min(len, size), ax = dx * s / len, ay = dy * s / len;
    const uint32_t c = g_DrawState.colour;
    Line(x1, y1, x2, y2, c, c);
    if (TexturedVertex* v = Textured(PR_TRIANGLELIST, 3))
    {
        Put(v[0], x2 - ax - ay / 3 + 1, y2 - ay + ax / 3 + 1, c);
        Put(v[1], x2 + 1, y2 + 1, c);
        Put(v[2], x2 - ax + ay / 3 + 1, y2 - ay - ax / 3 + 1, c);
    }
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    const int32_t light = 0xFFFFFF, dark = 0x808080;
    const int32_t first = up ? light : dark, second = up ? dark : light;
    Draw_TriangleColour(x1, y1, x2, y1, x1, y2, first, first, first, false);
    Draw_TriangleColour(x1, y2, x2, y1, x2, y2, second, second, second, false);
    Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minColour,
                    int32_t midColour, int32_t maxColour, int32_t direction, bool showBack, bool showBorder)
{
    if (showBack)
    {
        Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    const float r = std::min(100.0f, std::max(0.0f, amount));
    if (r == 0.0f) return;
    const float f = r / 100.0f;
    switch (direction)
    {
    case 1:
        x1 = x2 - (x2 - x1) * f;
        break;
    case 2:
        y2 = y1 + (y2 - y1) * f;
        break;
    case 3:
        y1 = y2 - (y2 - y1) * f;
        break;
    default:
        x2 = x1 + (x2 - x1) * f;
        break;
    }
    const int32_t colour = r > 50.0f ? Colour_Merge(midColour, maxColour, (r - 50.0f) / 50.0f)
                                     : Colour_Merge(minColour, midColour, r / 50.0f);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

void Draw_Clear(uint32_t colourWord)
{
    VertexBuilder_Flush();
    GR_D3D_Clear(colourWord, 1.0f, 0, 7);
}

void Draw_ClearAlpha(int32_t colour, float alpha)
{
    Draw_Clear((uint32_t(colour) & 0xFFFFFFu) | (Colour_UnitToByte(alpha) << 24));
}

uint32_t Draw_GetPixel(float x, float y)
{
    int32_t wx = 0, wy = 0;
    View_RoomToWindowForView(View_Current(), x, y, wx, wy);
    int32_t w = 0, h = 0;
    GR_GetSize(w, h);
    if (wx < 0 || wy < 0 || wx >= w || wy >= h) return 0;
    return GR_GetPixel(wx, wy);
}

// ---- The primitive builder ----

bool Draw_PrimitiveBegin(int32_t kind, const RValue* texture)
{
    PrimitiveBuilder& b = g_PrimitiveBuilder;
    b.kind = kind;
    b.count = 0;
    b.texture = nullptr;
    b.hasEntry = false;
    if (!texture) return true;
    bool ok = false;
    b.texture = Texture_ResolveValue(*texture, ok);
    if (!ok)
    {
        b.texture = nullptr;
        Error_Report("Illegal texture supplied.");
        return false;
    }
    return true;
}

namespace
{

void AddVertex(float x, float y, float u, float v, uint32_t colour)
{
    PrimitiveBuilder& b = g_PrimitiveBuilder;
    if (b.count >= PRIMITIVE_MAX_VERTICES) return;
    if (b.hasEntry)
    {
        u = (b.entryCropW * u + b.entryX) / b.textureW;
        v = (b.entryCropH * v + b.entryY) / b.textureH;
    }
    b.vertices[b.count++] = {u, v, colour, x, y, g_DrawState.depth};
}

} // namespace

void Draw_Vertex(float x, float y)
{
    PrimitiveBuilder& b = g_PrimitiveBuilder;
    if (b.count >= PRIMITIVE_MAX_VERTICES) return;
    b.vertices[b.count++] = {0.0f, 0.0f, g_DrawState.colour, x, y, g_DrawState.depth};
}

void Draw_VertexColour(float x, float y, int32_t colour, float alpha)
{
    PrimitiveBuilder& b = g_PrimitiveBuilder;
    if (b.count >= PRIMITIVE_MAX_VERTICES) return;
    b.vertices[b.count++] = {0.0f, 0.0f, Colour_CombineAlpha(uint32_t(colour), Colour_UnitToByte(alpha)),
                             x,    y,    g_DrawState.depth};
}

void Draw_VertexTexture(float x, float y, float u, float v)
{
    AddVertex(x, y, u, v, g_DrawState.colour);
}

void Draw_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha)
{
    AddVertex(x, y, u, v, Colour_CombineAlpha(uint32_t(colour), Colour_UnitToByte(alpha)));
}

void Draw_PrimitiveEnd()
{
    const PrimitiveBuilder& b = g_PrimitiveBuilder;
    const int32_t n = b.count;
    // Whole primitives only: a list's leftover vertices are not sent, so they cannot run into the next batch.
    int32_t used = 0;
    switch (b.kind)
    {
    case PR_POINTLIST:
        used = n;
        break;
    case PR_LINELIST:
        used = n / 2 * 2;
        break;
    case PR_LINESTRIP:
        used = n >= 2 ? n : 0;
        break;
    case PR_TRIANGLELIST:
        used = n / 3 * 3;
        break;
    case PR_TRIANGLESTRIP:
    case PR_TRIANGLEFAN:
        used = n >= 3 ? n : 0;
        break;
    default:
        return;
    }
    if (used <= 0) return;
    GRTexture* texture = b.texture ? b.texture : GR_WhiteTexture();
    if (auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(b.kind, texture, 24, used)))
        std::copy(b.vertices, b.vertices + used, v);
}
