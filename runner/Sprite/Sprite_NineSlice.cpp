// Nine-slice sprites: the scaled box and the direct drawing of the nine regions.
#include "Sprite/Sprite_NineSlice.h"

#include "Sprite/Sprite_Record.h"

#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>

namespace
{

// One axis of the bbox mapping: edge q of a frame of size `size` with borders lo and hi at target size `target`.
struct AxisSplit
{
    float lo, hi, size, centre, stretched, first;

    AxisSplit(float borderLo, float borderHi, float frameSize, float target)
        : lo(borderLo), hi(borderHi), size(frameSize), centre(frameSize - borderHi - borderLo)
    {
        if (lo > target)
        {
            first = target;
            stretched = 0;
        }
        else
        {
            first = lo;
            stretched = std::max(target - (hi + lo), 0.0f);
        }
    }

    float Map(float q) const
    {
        if (q <= lo) return q;
        if (q >= size - hi) return q - (size - hi) + (stretched + first);
        return centre > 0 ? (q - lo) / centre * stretched + first : first;
    }
};

} // namespace

void NineSlice_BBox(const CSprite& s, float sx, float sy, bool integerMode, float box[4])
{
    const float ax = std::fabs(sx), ay = std::fabs(sy), e = integerMode ? 1.0f : 0.0f;
    const float l = s.m_bboxLeft, t = s.m_bboxTop, r = s.m_bboxRight + 1, b = s.m_bboxBottom + 1;
    const float ox = float(s.m_xOrigin), oy = float(s.m_yOrigin);
    if (!s.NineSliceOn())
    {
        box[0] = (l - ox) * ax;
        box[1] = (t - oy) * ay;
        box[2] = (r - ox) * ax;
        box[3] = (b - oy) * ay;
    }
    else
    {
        const SpriteNineSlice& n = *s.m_nineSlice;
        const float w = float(s.m_width), h = float(s.m_height), tw = w * ax, th = h * ay;
        const AxisSplit across(float(n.left), float(n.right), w, tw), down(float(n.top), float(n.bottom), h, th);
        box[0] = std::min(across.Map(l), tw) - ox * ax;
        box[2] = std::min(across.Map(r), tw) - ox * ax;
        box[1] = std::min(down.Map(t), th) - oy * ay;
        box[3] = std::min(down.Map(b), th) - oy * ay;
    }
    if (sx < 0)
    {
        box[0] = -box[0];
        box[2] = -box[2];
    }
    if (sy < 0)
    {
        box[1] = -box[1];
        box[3] = -box[3];
    }
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    box[2] -= e;
    box[3] -= e;
}

namespace
{

// The frame's source on its page: page corner, source size and content rectangle (offsets and crop).
struct FrameSource
{
    TextureSlot* slot = nullptr;
    float pageX = 0, pageY = 0, sourceW = 0, sourceH = 0;
    float xOffset = 0, yOffset = 0, cropW = 0, cropH = 0;

    float U(float px) const { return cropW > 0 ? (pageX + (px - xOffset) * sourceW / cropW) * slot->texelWidth : 0; }
    float V(float py) const { return cropH > 0 ? (pageY + (py - yOffset) * sourceH / cropH) * slot->texelHeight : 0; }
};

bool Source(CSprite& s, int32_t frame, FrameSource& out)
{
    if (s.m_entries)
    {
        const TexturePageEntry* e = s.Entry(frame);
        if (!e) return false;
        out.slot = Texture_GetForDraw(e->texture);
        out.pageX = e->x;
        out.pageY = e->y;
        out.sourceW = e->width;
        out.sourceH = e->height;
        out.xOffset = e->xOffset;
        out.yOffset = e->yOffset;
        out.cropW = e->cropWidth;
        out.cropH = e->cropHeight;
    }
    else
    {
        out.slot = Texture_GetForDraw(s.FrameTexture(frame));
        out.sourceW = out.cropW = float(s.m_width);
        out.sourceH = out.cropH = float(s.m_height);
    }
    return out.slot && out.slot->texture;
}

// Borders of one axis fitted to the target size: the first border, the last border and the centre's stretch.
void FitAxis(float lo, float hi, float centre, float target, float& first, float& last, float& k)
{
    if (lo > target)
    {
        first = target;
        last = 0;
        k = 0;
    }
    else if (lo + hi > target)
    {
        first = lo;
        last = target - lo;
        k = 0;
    }
    else
    {
        first = lo;
        last = hi;
        // A centre of no pixels has nothing to stretch.
        k = centre > 0 ? (target - lo - hi) / centre : 0;
    }
}

uint32_t ColourWord(int32_t colour, float alpha)
{
    float a = alpha * 255.0f;
    const uint32_t a8 = a < 0 ? 0u : a > 255.0f ? 255u : uint32_t(a);
    return (uint32_t(colour) & 0xFFFFFFu) | (a8 << 24);
}

} // namespace

void NineSlice_Draw(const SpriteNineSlice& n, CSprite& s, float x, float y, float width, float height, float angle,
                    int32_t colour, float alpha, int32_t frame, bool stretched)
{
    if (s.m_kind != SPRITE_KIND_BITMAP || s.m_frameCount < 1) return;
    frame = Sprite_WrapFrame(frame, s.m_frameCount);
    for (int32_t mode : n.tileModes)
        if (mode != 0)
        {
            static bool told = false;
            if (!told) g_DebugConsole->Output("Tiled nine-slice areas are drawn stretched\n");
            told = true;
            break;
        }
    const float sX = width < 0 ? -1.0f : 1.0f, sY = height < 0 ? -1.0f : 1.0f;
    const float W = std::fabs(width), H = std::fabs(height);
    const float sw = float(s.m_width), sh = float(s.m_height);
    const float cw = sw - float(n.left) - float(n.right), ch = sh - float(n.top) - float(n.bottom);
    float left, right, kx, top, bottom, ky;
    FitAxis(float(n.left), float(n.right), cw, W, left, right, kx);
    FitAxis(float(n.top), float(n.bottom), ch, H, top, bottom, ky);
    float sc[4] = {0, left, left + cw, left + cw + right};
    float tr[4] = {0, top, top + ch, top + ch + bottom};
    const float ox = stretched || sw == 0 ? 0 : W / sw * float(s.m_xOrigin) * sX;
    const float oy = stretched || sh == 0 ? 0 : H / sh * float(s.m_yOrigin) * sY;

    FrameSource src;
    if (!Source(s, frame, src)) return;
    // Clamp the source boundaries to the stored content.
    for (int i = 0; i < 4; ++i)
    {
        if (src.xOffset > 0) sc[i] = i == 0 ? src.xOffset : std::max(sc[i], src.xOffset);
        if (src.xOffset + src.cropW < sw) sc[i] = std::min(sc[i], src.xOffset + src.cropW);
        if (src.yOffset > 0) tr[i] = i == 0 ? src.yOffset : std::max(tr[i], src.yOffset);
        if (src.yOffset + src.cropH < sh) tr[i] = std::min(tr[i], src.yOffset + src.cropH);
    }
    const float X[4] = {sc[0] * sX, sc[1] * sX, (sc[1] + (sc[2] - sc[1]) * kx) * sX,
                        (sc[1] + (sc[2] - sc[1]) * kx + (sc[3] - sc[2])) * sX};
    const float Y[4] = {tr[0] * sY, tr[1] * sY, (tr[1] + (tr[2] - tr[1]) * ky) * sY,
                        (tr[1] + (tr[2] - tr[1]) * ky + (tr[3] - tr[2])) * sY};
    // The sixteen grid points placed.
    const float a = -angle * 3.1415927f / 180.0f, ca = std::cos(a), sa = std::sin(a);
    float px[4][4], py[4][4], u[4], v[4];
    for (int i = 0; i < 4; ++i)
    {
        u[i] = src.U(sc[i]);
        v[i] = src.V(tr[i]);
        for (int j = 0; j < 4; ++j)
        {
            const float rx = X[i] - ox, ry = Y[j] - oy;
            if (angle == 0)
            {
                px[i][j] = rx + x;
                py[i][j] = ry + y;
            }
            else
            {
                px[i][j] = rx * ca - ry * sa + x;
                py[i][j] = rx * sa + ry * ca + y;
            }
        }
    }
    auto* out = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, src.slot->texture, 24, 54));
    if (!out) return;
    const uint32_t c = ColourWord(colour, alpha);
    const float z = g_DrawState.depth;
    auto put = [&](int i, int j) { *out++ = TexturedVertex{u[i], v[j], c, px[i][j], py[i][j], z}; };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (sX == sY)
            {
                put(i, j), put(i + 1, j), put(i, j + 1);
                put(i, j + 1), put(i + 1, j), put(i + 1, j + 1);
            }
            else
            {
                put(i, j + 1), put(i + 1, j), put(i, j);
                put(i + 1, j + 1), put(i + 1, j), put(i, j + 1);
            }
}
