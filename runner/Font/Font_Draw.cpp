// Glyph quads of one line of 32-bit text: plain, with a four-corner gradient, scaled and rotated, and spaced for boxed
// text. One quad (six vertices) per glyph in the batch of the font's texture.
#include "Font/Font_Class.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/VertexBuilder.h"
#include "Resource/Sprite_Record.h"

#include <cmath>

namespace
{

uint32_t AlphaByte(float alpha)
{
    const float a = alpha * 255.0f;
    if (!(a > 0.0f)) return 0; // negative or NaN
    if (a > 255.0f) return 255;
    return uint32_t(int32_t(a));
}

uint32_t Word(int32_t colour, float alpha)
{
    return Colour_CombineAlpha(uint32_t(colour), AlphaByte(alpha));
}

// The four corners' colour words (top-left, top-right, bottom-right, bottom-left) of a single-colour glyph.
void CornerWords(uint32_t c, uint32_t out[4])
{
    if (g_DrawState.cornerIds)
    {
        out[0] = c & ~0x10001u;
        out[1] = (c & ~0x10000u) | 1u;
        out[2] = (c & ~1u) | 0x10000u;
        out[3] = c | 0x10001u;
    }
    else
        out[0] = out[1] = out[2] = out[3] = c;
}

uint32_t Mix(int32_t a, int32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const float va = float((uint32_t(a) >> shift) & 255), vb = float((uint32_t(b) >> shift) & 255);
        const int32_t v = int32_t(std::lround(va * (1.0f - t) + vb * t));
        out |= uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
    }
    return out;
}

struct Corners
{
    float x[4], y[4]; // top-left, top-right, bottom-right, bottom-left
};

// Moves an unrotated glyph quad by less than half a pixel of the target it is drawn on, so that the middle of the
// glyph's first column and first row of the font image (past its border and margin `m`) lands on the middle of a
// pixel. Drawn at a scale other than one (a view wider than its port), a one-pixel stem that fell between two pixels
// would be drawn as two faint halves; snapped, where a text stands no longer decides how its glyphs look. Only for
// matrices that scale and move (no turn, no perspective); the pen is not moved, so the glyphs keep their spacing.
void SnapToPixels(Corners& p, const FontGlyph& g, float m)
{
    const float* t = GR_MatrixPtr(MATRIX_WORLD_VIEW_PROJECTION);
    const int32_t* port = g_Graphics.viewport;
    const float sx = t[0] * float(port[2]) * 0.5f, sy = -t[5] * float(port[3]) * 0.5f;
    if (std::fabs(sx) < 1e-6f || std::fabs(sy) < 1e-6f || port[2] <= 0 || port[3] <= 0) return;
    if (std::fabs(t[1]) > 1e-6f * std::fabs(t[0]) || std::fabs(t[4]) > 1e-6f * std::fabs(t[5]) || t[3] != 0.0f ||
        t[7] != 0.0f || t[15] != 1.0f)
        return;
    const float ox = float(port[0]) + (t[12] + 1.0f) * float(port[2]) * 0.5f,
                oy = float(port[1]) + (1.0f - t[13]) * float(port[3]) * 0.5f;
    // The middle of the first inked texel, as a share of the quad's width and height.
    const float across = (1.5f + m) / (float(g.width) + 2.0f + 2.0f * m),
                down = (1.5f + m) / (float(g.height) + 2.0f + 2.0f * m);
    const float px = sx * (p.x[0] + (p.x[1] - p.x[0]) * across) + ox,
                py = sy * (p.y[0] + (p.y[3] - p.y[0]) * down) + oy;
    float dx = (std::floor(px) + 0.5f - px) / sx, dy = (std::floor(py) + 0.5f - py) / sy;
    // A glyph already on the grid stays where it is to the last bit.
    if (std::fabs(dx * sx) < 1e-3f) dx = 0.0f;
    if (std::fabs(dy * sy) < 1e-3f) dy = 0.0f;
    for (int k = 0; k < 4; ++k)
        p.x[k] += dx, p.y[k] += dy;
}

// Six vertices of a triangle list; false when the batch gives none.
bool WriteQuad(const CFontPW::QuadSource& q, const Corners& p, float uL, float vT, float uR, float vB,
               const uint32_t c[4])
{
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, q.texture, 24, 6));
    if (!v) return false;
    const float z = g_DrawState.depth;
    v[0] = {uL, vT, c[0], p.x[0], p.y[0], z};
    v[1] = {uR, vT, c[1], p.x[1], p.y[1], z};
    v[2] = {uR, vB, c[2], p.x[2], p.y[2], z};
    v[3] = v[2];
    v[4] = {uL, vB, c[3], p.x[3], p.y[3], z};
    v[5] = v[0];
    return true;
}

// The glyph's texture rectangle with its one-pixel border, widened by the margin.
void GlyphUV(const CFontPW::QuadSource& q, const FontGlyph& g, float m, float& uL, float& vT, float& uR, float& vB)
{
    uL = (q.originX + float(g.x) - 1.0f - m) * q.texelWidth;
    vT = (q.originY + float(g.y) - 1.0f - m) * q.texelHeight;
    uR = (q.originX + float(g.x) - 1.0f + float(g.width) + 2.0f + m) * q.texelWidth;
    vB = (q.originY + float(g.y) - 1.0f + float(g.height) + 2.0f + m) * q.texelHeight;
}

// An unrotated glyph quad with the pen at (x, y): the glyph's offset, its one-pixel border and the margin around it,
// scaled by (xs, ys).
bool AxisQuad(const CFontPW::QuadSource& q, const FontGlyph& g, float x, float y, float m, float xs, float ys,
              const uint32_t c[4])
{
    Corners r;
    const float left = x + float(g.xOffset) * xs - 1.0f - m;
    const float right = x + float(g.xOffset) * xs - 1.0f + m + float(g.width + 2) * xs;
    const float top = y - 1.0f - m, bottom = y - 1.0f + m + float(g.height + 2) * ys;
    r.x[0] = left, r.y[0] = top;
    r.x[1] = right, r.y[1] = top;
    r.x[2] = right, r.y[2] = bottom;
    r.x[3] = left, r.y[3] = bottom;
    SnapToPixels(r, g, m);
    float uL, vT, uR, vB;
    GlyphUV(q, g, m, uL, vT, uR, vB);
    return WriteQuad(q, r, uL, vT, uR, vB, c);
}

// A part of the font image (the glyph with its border) at (x, y), scaled and rotated by angle (radians) about that
// corner, with four colours: the general textured quad.
bool GeneralQuad(const CFontPW::QuadSource& q, const FontGlyph& g, float x, float y, float xs, float ys, float angle,
                 const uint32_t c[4])
{
    const float w = float(g.width + 2) * xs, h = float(g.height + 2) * ys;
    const float cs = std::cos(angle), sn = std::sin(angle);
    Corners p;
    p.x[0] = x, p.y[0] = y;
    p.x[1] = x + w * cs, p.y[1] = y - w * sn;
    p.x[3] = x + h * sn, p.y[3] = y + h * cs;
    p.x[2] = p.x[1] + h * sn, p.y[2] = p.y[1] + h * cs;
    if (angle == 0.0f) SnapToPixels(p, g, 0.0f);
    float uL, vT, uR, vB;
    GlyphUV(q, g, 0.0f, uL, vT, uR, vB);
    return WriteQuad(q, p, uL, vT, uR, vB, c);
}

// The run-length of a line for gradients: advances times the x scale, truncated at every step.
int32_t GradientLength(CFontPW& f, const uint32_t* text)
{
    int32_t L = 0;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = f.GetGlyph(*p);
        L = int32_t(float(g ? g->advance : 0) * f.xScale + float(L));
    }
    return L;
}

void GradientWords(int32_t c1, int32_t c2, int32_t c3, int32_t c4, float run, float advance, int32_t L, float alpha,
                   uint32_t out[4])
{
    const int32_t corners[4] = {c1, c2, c3, c4};
    int32_t c[4];
    Font_GradientColours(corners, run, advance, L, c);
    const uint32_t a = AlphaByte(alpha) << 24;
    for (int i = 0; i < 4; ++i)
        out[i] = uint32_t(c[i]) | a;
}

} // namespace

void Font_GradientColours(const int32_t c[4], float run, float advance, int32_t L, int32_t out[4])
{
    // A line of width 0 takes the start colours.
    const float f0 = L != 0 ? run / float(L) : 0.0f, f1 = L != 0 ? (advance + run) / float(L) : 0.0f;
    out[0] = int32_t(Mix(c[0], c[1], f0));
    out[1] = int32_t(Mix(c[0], c[1], f1));
    out[2] = int32_t(Mix(c[3], c[2], f1));
    out[3] = int32_t(Mix(c[3], c[2], f0));
}

void CFontPW::DrawLine(float x, float y, const uint32_t* text, int32_t colour, float alpha)
{
    if (!text) return;
    const float m = quadMargin, xs = xScale, ys = yScale;
    const float y0 = y - float(ascenderOffset) * ys;
    if (IsSprite())
    {
        if (CSprite* s = SpriteForDrawing()) DrawSpriteLine(*s, x, y0, text, xs, 0.0f, xs, ys, 0.0f, colour, alpha);
        return;
    }
    QuadSource q;
    if (!GetQuadSource(q)) return;
    uint32_t c[4];
    CornerWords(Word(colour, alpha), c);
    const FontGlyph* prev = nullptr;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (!g)
        {
            prev = nullptr;
            continue;
        }
        if (prev && g->kerningCount > 0)
            if (const FontKerning* k = CFontPW_FindKerning(this, prev->code, g)) x += float(k->amount) * xs;
        if (!AxisQuad(q, *g, x, y0, m, xs, ys, c)) return;
        x += float(g->advance) * xs;
        prev = g;
    }
}

void CFontPW::DrawLineColours(float x, float y, const uint32_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                              float alpha)
{
    if (!text) return;
    const float xs = xScale, ys = yScale;
    const int32_t L = GradientLength(*this, text);
    const float y0 = y - float(ascenderOffset) * ys;
    if (IsSprite())
    {
        // The parts are placed by their top-left corner: the pen starts at the origin's offset.
        const int32_t corners[4] = {c1, c2, c3, c4};
        if (CSprite* s = SpriteForDrawing())
            DrawSpriteLineColours(*s, x - float(s->m_xOrigin) * xs, y0 - float(s->m_yOrigin) * ys, text, xs, ys, 0.0f,
                                  corners, L, alpha);
        return;
    }
    QuadSource q;
    if (!GetQuadSource(q)) return;
    float run = 0.0f;
    const FontGlyph* prev = nullptr;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (!g) continue;
        if (prev && g->kerningCount > 0)
            if (const FontKerning* k = CFontPW_FindKerning(this, prev->code, g)) x += float(k->amount) * xs;
        const float advance = float(g->advance) * xs;
        uint32_t c[4];
        GradientWords(c1, c2, c3, c4, run, advance, L, alpha, c);
        if (!GeneralQuad(q, *g, x + float(g->xOffset) - 1.0f, y0 - 1.0f, xs, ys, 0.0f, c)) return;
        x += advance;
        run += advance;
        prev = g;
    }
}

void CFontPW::DrawLineTransformed(float x, float y, const uint32_t* text, float X, float Y, float angle, int32_t colour,
                                  float alpha)
{
    if (!text) return;
    if (IsSprite())
    {
        DrawSpriteLineTransformed(x, y, text, X, Y, angle, colour, alpha);
        return;
    }
    const float m = quadMargin;
    QuadSource q;
    if (!GetQuadSource(q)) return;
    uint32_t c[4];
    CornerWords(Word(colour, alpha), c);
    const FontGlyph* prev = nullptr;
    if (std::fabs(angle) < 0.001f)
    {
        y -= float(ascenderOffset) * Y;
        for (const uint32_t* p = text; *p; ++p)
        {
            const FontGlyph* g = GetGlyph(*p);
            if (!g) continue;
            if (prev && g->kerningCount > 0)
                if (const FontKerning* k = CFontPW_FindKerning(this, prev->code, g)) x += float(k->amount) * X;
            Corners r;
            const float left = x + float(g->xOffset - 1) * X - m;
            const float right = x + float(g->xOffset - 1) * X + float(g->width + 2) * X + m;
            const float top = y - Y - m, bottom = y - Y + float(g->height + 2) * Y + m;
            r.x[0] = left, r.y[0] = top;
            r.x[1] = right, r.y[1] = top;
            r.x[2] = right, r.y[2] = bottom;
            r.x[3] = left, r.y[3] = bottom;
            SnapToPixels(r, *g, m);
            float uL, vT, uR, vB;
            GlyphUV(q, *g, m, uL, vT, uR, vB);
            if (!WriteQuad(q, r, uL, vT, uR, vB, c)) return;
            x += float(g->advance) * X;
            prev = g;
        }
        return;
    }
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r), cs = std::cos(r);
    x -= sn * Y * float(ascenderOffset);
    y -= cs * Y * float(ascenderOffset);
    const float A = cs * X, B = sn * X;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (!g) continue;
        if (prev && g->kerningCount > 0)
            if (const FontKerning* k = CFontPW_FindKerning(this, prev->code, g))
            {
                x += float(k->amount) * A;
                y -= float(k->amount) * B;
            }
        const float Px = x + float(g->xOffset) * A - 1.0f, Py = y - float(g->xOffset) * B + 1.0f;
        const float E = float(g->width + 2), H = float(g->height + 2);
        Corners k;
        k.x[0] = Px - m, k.y[0] = Py - m;
        k.x[1] = Px + E * X * cs - m, k.y[1] = Py - E * X * sn - m;
        k.x[2] = Px + E * X * cs + H * Y * sn + m, k.y[2] = Py - E * X * sn + H * Y * cs + m;
        k.x[3] = Px + H * Y * sn + m, k.y[3] = Py + H * Y * cs + m;
        float uL, vT, uR, vB;
        GlyphUV(q, *g, m, uL, vT, uR, vB);
        if (!WriteQuad(q, k, uL, vT, uR, vB, c)) return;
        x += float(g->advance) * A;
        y -= float(g->advance) * B;
        prev = g;
    }
}

void CFontPW::DrawLineTransformedColours(float x, float y, const uint32_t* text, float X, float Y, float angle,
                                         int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha)
{
    if (!text) return;
    const int32_t L = GradientLength(*this, text);
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r), cs = std::cos(r);
    x -= sn * Y * float(ascenderOffset);
    y -= cs * Y * float(ascenderOffset);
    const float C = sn * X, D = cs * X;
    if (IsSprite())
    {
        // The parts are placed by their top-left corner: the pen starts at the rotated origin's offset.
        const int32_t corners[4] = {c1, c2, c3, c4};
        if (CSprite* s = SpriteForDrawing())
        {
            const float xo = float(s->m_xOrigin), yo = float(s->m_yOrigin);
            DrawSpriteLineColours(*s, x - X * (xo * cs + yo * sn), y - X * (yo * cs - xo * sn), text, X, Y, angle,
                                  corners, L, alpha);
        }
        return;
    }
    QuadSource q;
    if (!GetQuadSource(q)) return;
    float run = 0.0f;
    const FontGlyph* prev = nullptr;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (!g) continue;
        if (prev && g->kerningCount > 0)
            if (const FontKerning* k = CFontPW_FindKerning(this, prev->code, g))
            {
                y -= float(k->amount) * C;
                x += float(k->amount) * D;
            }
        uint32_t c[4];
        GradientWords(c1, c2, c3, c4, run, float(g->advance) * xScale, L, alpha, c);
        const float M = float(g->xOffset - 1);
        if (!GeneralQuad(q, *g, x + M * D - C, y - D - M * C, X, Y, r, c)) return;
        y -= float(g->advance) * C;
        x += float(g->advance) * D;
        run += float(g->advance) * xScale;
        prev = g;
    }
}

void CFontPW::DrawLineSpaced(float x, float y, const uint32_t* text, int32_t colour, float alpha, float spacing,
                             float spaceExtra)
{
    if (!text) return;
    y += float(lineHeight - ascender - ascenderOffset) * yScale;
    if (IsSprite())
    {
        if (CSprite* s = SpriteForDrawing()) DrawSpriteLineSpaced(*s, x, y, text, colour, alpha, spacing);
        return;
    }
    const float m = quadMargin, xs = xScale, ys = yScale;
    QuadSource q;
    if (!GetQuadSource(q)) return;
    uint32_t c[4];
    CornerWords(Word(colour, alpha), c);
    const FontGlyph* prev = nullptr;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (g)
        {
            if (prev && g->kerningCount > 0)
                if (const FontKerning* k = CFontPW_FindKerning(this, prev->code, g)) x += float(k->amount) * xs;
            if (!AxisQuad(q, *g, x, y, m, xs, ys, c)) return;
            x += float(g->advance) * xs;
        }
        x += spacing;
        prev = g;
        if (*p == 32) x += spaceExtra;
    }
}
