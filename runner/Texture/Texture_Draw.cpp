// Textured quads, tiling, read-back, writes and copies.
#include "Texture/Texture_Draw.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/VertexBuilder.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// A rectangle on a texture as left, top, right and bottom in texture coordinates: texel positions
// multiplied by the slot's texelWidth and texelHeight. The four corners of a quad share these
// values, so the rectangle stays upright on the texture however the quad is turned.
struct UV
{
    float l, t, r, b;
};

// Alpha byte of DrawExt, DrawPart and DrawGeneral: truncated, 255 from 256 on, 0 below 0.
uint32_t AlphaTruncated(float alpha)
{
    // The range is tested before the cast because converting a negative or too large float to
    // unsigned is undefined. An alpha of 0.5 gives 127.5, which is cut to 127.
    float v = alpha * 255.0f;
    if (v < 0.0f) return 0;
    if (v >= 256.0f) return 255;
    return std::min(uint32_t(v), 255u);
}

// Alpha byte of DrawGeneralEntry and DrawTiled: clamped, to the nearest integer.
uint32_t AlphaRounded(float alpha)
{
    // An alpha of 0.5 gives 127.5, which rounds away from zero to 128, one more than
    // AlphaTruncated gives for the same input.
    return uint32_t(std::lround(std::clamp(alpha * 255.0f, 0.0f, 255.0f)));
}

uint32_t WithAlpha(int32_t colour, uint32_t alpha)
{
    // The top byte of the colour is dropped, so whatever the caller left there cannot leak into
    // the alpha.
    return (alpha << 24) | (uint32_t(colour) & 0xFFFFFFu);
}

TextureSlot* SlotOf(int32_t id)
{
    // A texture drawn by id is prepared before its slot is fetched, and a failed preparation
    // counts as no slot. The overload for page entries goes straight to the fetch.
    if (!Texture_Prepare(id, false, false, false, true)) return nullptr;
    return Texture_Get(id, false, false, false, true);
}

TextureSlot* SlotOf(const TexturePageEntry* e)
{
    // A null entry becomes a null slot here, so callers can test the slot alone before they read
    // the entry.
    return e ? Texture_Get(e->texture, false, false, false, true) : nullptr;
}

UV EntryUV(const TextureSlot& s, const TexturePageEntry& e)
{
    // Uses the entry's size on the page (width, height), while the drawn size comes from cropWidth
    // and cropHeight. Where the two differ, the texture is stretched over the quad.
    return {e.x * s.texelWidth, e.y * s.texelHeight, (e.x + e.width) * s.texelWidth, (e.y + e.height) * s.texelHeight};
}

// The offsets (left, top)-(right, bottom) about the anchor (x, y), rotated unless the angle is below the threshold.
void RotatedQuad(GRTexture* t, float left, float top, float right, float bottom, float x, float y, float angle,
                 float threshold, const UV& uv, const uint32_t c[4])
{
    // Corners run top-left, top-right, bottom-right, bottom-left. The colours in c and the
    // arguments of Texture_WriteQuad follow the same order, so all three must change together.
    float px[4] = {left, right, right, left}, py[4] = {top, top, bottom, bottom};
    float ox[4], oy[4];
    // An almost zero angle takes plain addition, which keeps unrotated quads exactly on their
    // coordinates, without rounding from sine and cosine.
    if (std::fabs(angle) < threshold)
        for (int i = 0; i < 4; ++i)
            ox[i] = x + px[i], oy[i] = y + py[i];
    else
    {
        // With y growing downwards, a positive angle turns counter-clockwise on screen: at a
        // quarter turn the offset (1, 0) lands at (x, y - 1).
        float cs = std::cos(angle), sn = std::sin(angle);
        for (int i = 0; i < 4; ++i)
            ox[i] = x + cs * px[i] + sn * py[i], oy[i] = y - sn * px[i] + cs * py[i];
    }
    Texture_WriteQuad(t, ox[0], oy[0], ox[1], oy[1], ox[2], oy[2], ox[3], oy[3], uv.l, uv.t, uv.r, uv.b, c[0], c[1],
                      c[2], c[3]);
}

void Fill4(uint32_t out[4], uint32_t c)
{
    out[0] = out[1] = out[2] = out[3] = c;
}

void QuadColours(uint32_t out[4], int32_t colour, float alpha)
{
    // The four colours are copied into the caller's array, so the quad does not depend on the
    // returned buffer staying unchanged.
    const uint32_t* q = Draw_GetQuadColours(colour, alpha);
    std::memcpy(out, q, 16);
}

// Clipping of a frame-pixel part to an entry's crop (steps 1 to 3); false when nothing is left.
struct Clip
{
    // x and y are the anchor after clipping, and width and height are what is left of the part
    // before scaling. column and row give its first pixel counted from the crop's corner, not from
    // the frame's.
    float x, y, width, height, column, row;
};
// An entry stores only the crop of its frame, and the blank border around it has no texels. A part
// given in frame pixels is therefore cut down to the crop, and the anchor moves so that the rest
// stays in place.
bool ClipToCrop(const TexturePageEntry& e, float left, float top, float width, float height, float x, float y,
                float xScale, float yScale, float angle, Clip& out)
{
    float cs = std::cos(angle), sn = std::sin(angle);
    float column, row;
    if (left < e.xOffset)
    {
        // The part begins in the blank border. Unrotated, with xOffset 10, left 4 and width 20, d
        // is 6: x moves right by 6 times xScale, 14 pixels of width remain, and column is 0.
        float d = e.xOffset - left;
        x += d * cs * xScale, y -= d * sn * yScale, width -= d, column = 0;
    }
    else
        column = left - e.xOffset;
    if (top < e.yOffset)
    {
        float d = e.yOffset - top;
        x += d * sn * xScale, y += d * cs * yScale, height -= d, row = 0;
    }
    else
        row = top - e.yOffset;
    // Must follow the steps above, since it needs the shortened width and the final column. With
    // 14 pixels left, column 0 and a crop 12 wide, the width becomes 12. A part starting beyond
    // the crop gives a negative width, which the return value reports as nothing left.
    width = std::min(width, e.cropWidth - column);
    height = std::min(height, e.cropHeight - row);
    out = {x, y, width, height, column, row};
    return width > 0 && height > 0;
}

} // namespace

void Texture_WriteQuad(GRTexture* t, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       float lu, float tv, float ru, float bv, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4)
{
    // Six vertices of 24 bytes: two texture coordinates, a packed colour and three position
    // values. When the builder gives no room the quad is dropped silently, as this function has no
    // result.
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, t, 24, 6));
    if (!v) return;
    const float z = g_DrawState.depth;
    v[0] = {lu, tv, c1, x1, y1, z};
    v[1] = {ru, tv, c2, x2, y2, z};
    v[2] = {ru, bv, c3, x3, y3, z};
    // The second triangle repeats the bottom-right and top-left corners, so both triangles share
    // that diagonal. Corner colours blend across each triangle separately.
    v[3] = v[2];
    v[4] = {lu, bv, c4, x4, y4, z};
    v[5] = v[0];
}

bool Texture_DrawExt(int32_t id, float xo, float yo, float x, float y, float xs, float ys, float angle, int32_t colour,
                     float alpha)
{
    TextureSlot* s = SlotOf(id);
    if (!s) return false;
    // Has to come before the corners and texture coordinates are worked out, because both read the
    // slot's sizes.
    if (s->width == 0 || s->height == 0) Texture_SetSlotSizes(*s, 8, 8, 8, 8);
    // The scaled origin is subtracted so that it falls on (x, y), which is also the centre of
    // rotation. With origin 16, scale 2 and width 32, the offsets run from -32 to 32.
    float left = -xo * xs, top = -yo * ys;
    // The right and bottom edges come from the slot's size, so they are below 1 when the image
    // does not fill its texture.
    UV uv{0, 0, s->width * s->texelWidth, s->height * s->texelHeight};
    uint32_t c[4];
    Fill4(c, WithAlpha(colour, AlphaTruncated(alpha)));
    RotatedQuad(s->texture, left, top, left + s->width * xs, top + s->height * ys, x, y, angle, 0.001f, uv, c);
    return true;
}

bool Texture_DrawExtEntry(const TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys,
                          float angle, int32_t colour, float alpha)
{
    TextureSlot* s = SlotOf(e);
    if (!s) return false;
    // The entry itself is changed despite the const pointer: a crop side of 0 becomes 1 and stays
    // so for later draws with this entry.
    auto* w = const_cast<TexturePageEntry*>(e);
    if (w->cropWidth == 0) w->cropWidth = 1;
    if (w->cropHeight == 0) w->cropHeight = 1;
    // The origin is counted in frame pixels, but the quad covers just the crop, which starts
    // xOffset into the frame. With xOffset 4, origin 16 and scale 2, the left edge is -24.
    float left = (e->xOffset - xo) * xs, top = (e->yOffset - yo) * ys;
    uint32_t c[4];
    QuadColours(c, colour, alpha);
    RotatedQuad(s->texture, left, top, left + e->cropWidth * xs, top + e->cropHeight * ys, x, y, angle, 0.001f,
                EntryUV(*s, *e), c);
    return true;
}

bool Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xs,
                      float ys, float angle, int32_t colour, float alpha)
{
    TextureSlot* s = SlotOf(id);
    if (!s) return false;
    // The part is not clipped to the slot, so one that reaches past the image gives coordinates
    // outside it.
    UV uv{left * s->texelWidth, top * s->texelHeight, (left + width) * s->texelWidth, (top + height) * s->texelHeight};
    uint32_t c[4];
    Fill4(c, WithAlpha(colour, AlphaTruncated(alpha)));
    // The quad starts at offset 0, so the part's top-left corner lies on (x, y) and is the point
    // it turns about.
    RotatedQuad(s->texture, 0, 0, width * xs, height * ys, x, y, angle, 0.001f, uv, c);
    return true;
}

bool Texture_DrawPartEntry(const TexturePageEntry* e, float left, float top, float width, float height, float x,
                           float y, float xs, float ys, float angle, int32_t colour, float alpha)
{
    TextureSlot* s = SlotOf(e);
    if (!s) return false;
    Clip k;
    // A part that lies wholly in the blank border is a successful draw of nothing, so the result
    // is true. False is kept for a missing slot.
    if (!ClipToCrop(*e, left, top, width, height, x, y, xs, ys, angle, k)) return true;
    // Page texels for one crop pixel. A crop 64 wide stored 32 wide on the page gives 0.5, so
    // column 10 starts 5 texels into the entry.
    float sx = e->cropWidth ? float(e->width) / e->cropWidth : 1.0f;
    float sy = e->cropHeight ? float(e->height) / e->cropHeight : 1.0f;
    float lu = (e->x + k.column * sx) * s->texelWidth, tv = (e->y + k.row * sy) * s->texelHeight;
    UV uv{lu, tv, lu + k.width * sx * s->texelWidth, tv + k.height * sy * s->texelHeight};
    uint32_t c[4];
    QuadColours(c, colour, alpha);
    RotatedQuad(s->texture, 0, 0, k.width * xs, k.height * ys, k.x, k.y, angle, 0.001f, uv, c);
    return true;
}

bool Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xs,
                         float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha)
{
    TextureSlot* s = SlotOf(id);
    if (!s) return false;
    UV uv{left * s->texelWidth, top * s->texelHeight, (left + width) * s->texelWidth, (top + height) * s->texelHeight};
    // The four corners may differ in colour but share one alpha.
    uint32_t a = AlphaTruncated(alpha);
    uint32_t c[4] = {WithAlpha(c1, a), WithAlpha(c2, a), WithAlpha(c3, a), WithAlpha(c4, a)};
    // The threshold is ten times smaller than in Texture_DrawPart, so an angle of 0.0005 is
    // rotated here and ignored there.
    RotatedQuad(s->texture, 0, 0, width * xs, height * ys, x, y, angle, 0.0001f, uv, c);
    return true;
}

bool Texture_DrawGeneralEntry(const TexturePageEntry* e, float left, float top, float width, float height, float x,
                              float y, float xs, float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                              float alpha)
{
    TextureSlot* s = SlotOf(e);
    if (!s) return false;
    Clip k;
    if (!ClipToCrop(*e, left, top, width, height, x, y, xs, ys, angle, k)) return true;
    float lu = (e->x + k.column) * s->texelWidth, tv = (e->y + k.row) * s->texelHeight;
    UV uv{lu, tv, lu + k.width * s->texelWidth, tv + k.height * s->texelHeight};
    uint32_t a = AlphaRounded(alpha);
    uint32_t c[4] = {WithAlpha(c1, a), WithAlpha(c2, a), WithAlpha(c3, a), WithAlpha(c4, a)};
    // Writes the corner's number into the colour, its low bit in bit 0 and its high bit in bit 16,
    // after clearing both. Corner 2, bottom-right, turns 0xFF808080 into 0xFF818080. Two colour
    // bytes change by at most one level.
    if (g_DrawState.cornerIds)
    {
        static const uint32_t kIds[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i)
            c[i] = (c[i] & ~0x10001u) | kIds[i][0] | kIds[i][1] << 16;
    }
    RotatedQuad(s->texture, 0, 0, k.width * xs, k.height * ys, k.x, k.y, angle, 0.0001f, uv, c);
    return true;
}

bool Texture_DrawPosEntry(const TexturePageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3,
                          float x4, float y4, int32_t colour, float alpha)
{
    TextureSlot* s = SlotOf(e);
    if (!s) return false;
    // The entry's whole page rectangle is stretched over the four given corners. The frame's blank
    // border and offsets play no part.
    UV uv = EntryUV(*s, *e);
    uint32_t c[4];
    QuadColours(c, colour, alpha);
    Texture_WriteQuad(s->texture, x1, y1, x2, y2, x3, y3, x4, y4, uv.l, uv.t, uv.r, uv.b, c[0], c[1], c[2], c[3]);
    return true;
}

bool Texture_DrawSimple(int32_t id, float x, float y)
{
    TextureSlot* s = SlotOf(id);
    if (!s) return false;
    uint32_t c[4];
    // White at the current draw alpha, so the texture keeps its own colours.
    QuadColours(c, 0xFFFFFF, Draw_GetAlpha());
    float ru = s->width * s->texelWidth, bv = s->height * s->texelHeight;
    Texture_WriteQuad(s->texture, x, y, x + s->width, y, x + s->width, y + s->height, x, y + s->height, 0, 0, ru, bv,
                      c[0], c[1], c[2], c[3]);
    return true;
}

bool Texture_DrawSimpleEntry(const TexturePageEntry* e, float x, float y)
{
    TextureSlot* s = SlotOf(e);
    if (!s) return false;
    auto* w = const_cast<TexturePageEntry*>(e);
    if (w->cropWidth == 0) w->cropWidth = 1;
    if (w->cropHeight == 0) w->cropHeight = 1;
    uint32_t c[4];
    QuadColours(c, 0xFFFFFF, Draw_GetAlpha());
    // The quad is moved by the border so that the full frame, not the crop, has its top-left
    // corner at (x, y).
    float l = x + e->xOffset, t = y + e->yOffset, r = l + e->cropWidth, b = t + e->cropHeight;
    UV uv = EntryUV(*s, *e);
    Texture_WriteQuad(s->texture, l, t, r, t, r, b, l, b, uv.l, uv.t, uv.r, uv.b, c[0], c[1], c[2], c[3]);
    return true;
}

bool Texture_DrawTiled(int32_t id, float xo, float yo, float x, float y, float xs, float ys, bool across, bool down,
                       float viewLeft, float viewTop, float viewWidth, float viewHeight, int32_t colour, float alpha)
{
    TextureSlot* s = SlotOf(id);
    if (!s) return false;
    // The step between tiles is cut to whole pixels while the quad keeps its exact size. A 10
    // pixel image at scale 1.25 steps by 12 and is drawn 12.5 wide, so neighbours overlap
    // slightly. A step of 0 or less is refused, as the remainder in start and the loops below need
    // a positive one.
    const int32_t tw = int32_t(s->width * xs), th = int32_t(s->height * ys);
    if (tw <= 0 || th <= 0) return false;
    uint32_t rgb = uint32_t(colour);
    // Swaps the lowest and third bytes of the colour, so 0x0000FF becomes 0xFF0000.
    rgb = (rgb & 0xFF00u) | (rgb & 0xFFu) << 16 | ((rgb >> 16) & 0xFFu);
    const uint32_t c = WithAlpha(int32_t(rgb), AlphaRounded(alpha));
    auto start = [](bool tile, float at, int32_t size, float edge)
    {
        int32_t v = int32_t(std::lround(at));
        if (!tile) return v;
        // Reduces the position to a tile start at or below 0, then steps right until the tile
        // reaches the edge. For position 70 and size 32, 70 % 32 is 6 and becomes -26. With the
        // edge at 0 it stays there, and with the edge at 100 it advances to 70.
        v %= size;
        if (v > 0) v -= size;
        while (v + size < edge)
            v += size;
        return v;
    };
    const int32_t x0 = start(across, x, tw, viewLeft), y0 = start(down, y, th, viewTop);
    const float ru = s->width * s->texelWidth, bv = s->height * s->texelHeight;
    const float qw = s->width * xs, qh = s->height * ys;
    const float z = g_DrawState.depth;
    // On an axis that does not tile, the condition holds for the first pass and fails after one
    // step, so that axis gets a single column or row.
    for (int32_t cx = x0; across ? cx < viewLeft + viewWidth : cx == x0; cx += tw)
        for (int32_t cy = y0; down ? cy < viewTop + viewHeight : cy == y0; cy += th)
        {
            auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLEFAN, s->texture, 24, 4));
            if (!v) return true;
            float l = cx - xs * xo, t = cy - ys * yo;
            v[0] = {0, 0, c, l, t, z};
            v[1] = {ru, 0, c, l + qw, t, z};
            v[2] = {ru, bv, c, l + qw, t + qh, z};
            v[3] = {0, bv, c, l, t + qh, z};
            if (!across && !down) return true;
        }
    return true;
}

bool Texture_DrawTiledEntry(const TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys,
                            bool across, bool down, int32_t colour, float alpha)
{
    // Scales close to zero are refused first, because the frame size times the scale is a divisor
    // further down.
    if (!e || std::fabs(xs) < 0.0001f || std::fabs(ys) < 0.0001f) return false;
    TextureSlot* s = SlotOf(e);
    if (!s) return false;
    CCamera* camera = g_CameraManager.GetActiveCamera();
    // The tiling below fills a flat cull rectangle, so a camera that is not 2D gets one plain
    // quad, as does a call that tiles in neither direction.
    if ((g_RoomLayersEnabled && camera && !camera->Is2D()) || (!across && !down))
        return Texture_DrawExtEntry(e, xo, yo, x, y, xs, ys, 0, colour, alpha);
    // Refreshes g_CullBounds, which is read straight after and sets how many tiles are needed.
    GR_UpdateCullRect();
    const float left = g_CullBounds.left, top = g_CullBounds.top, right = g_CullBounds.right,
                bottom = g_CullBounds.bottom;
    // Tiles repeat at the size of the whole frame, blank border included, so the gaps around a
    // crop are kept. The absolute scale keeps the step positive for mirrored tiles.
    const float tw = e->frameWidth * std::fabs(xs), th = e->frameHeight * std::fabs(ys);
    if (tw <= 0 || th <= 0) return true;
    float sx = x, sy = y;
    int32_t cols = 1, rows = 1;
    // The remainder takes the sign of x - left, so the start lies up to two tiles before the edge,
    // and the two extra columns make up for it. With x 70, left 0, right 100 and tw 32, sx is 6 -
    // 32 = -26 and cols is 6, reaching to 166.
    if (across) sx = std::fmod(x - left, tw) + left - tw, cols = int32_t((right - left + tw - 1) / tw + 2);
    if (down) sy = std::fmod(y - top, th) + top - th, rows = int32_t((bottom - top + th - 1) / th + 2);
    if (cols <= 0 || rows <= 0) return true;
    uint32_t c[4];
    QuadColours(c, colour, alpha);
    const UV uv = EntryUV(*s, *e);
    const float ox = e->xOffset * std::fabs(xs), oy = e->yOffset * std::fabs(ys);
    const float qw = e->cropWidth * xs, qh = e->cropHeight * ys;
    const float z = g_DrawState.depth;
    // Counted in 64 bits, since small tiles over a large area can need more vertices than 32 bits
    // hold.
    int64_t remaining = int64_t(rows) * cols * 6;
    int32_t tile = 0;
    while (remaining > 0)
    {
        // Takes as many vertices as the builder allows, rounded down to a multiple of 6 so that no
        // tile is split between batches. A limit of 1000 gives 996, or 166 tiles.
        int32_t batch = int32_t(std::min<int64_t>(remaining, VertexBuilder_GetMaxVerts())) / 6 * 6;
        auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, s->texture, 24, batch));
        if (!v) return true;
        for (int32_t k = 0; k < batch / 6; ++k, ++tile, v += 6)
        {
            // tile keeps counting across batches, so the next batch goes on at the column and row
            // where the last one ended.
            float l = sx + float(tile % cols) * tw + ox, t = sy + float(tile / cols) * th + oy;
            float r = l + qw, b = t + qh;
            // bottom-left, top-left, top-right, top-right, bottom-right, bottom-left
            v[0] = {uv.l, uv.b, c[0], l, b, z};
            v[1] = {uv.l, uv.t, c[1], l, t, z};
            v[2] = {uv.r, uv.t, c[2], r, t, z};
            v[3] = v[2];
            v[4] = {uv.r, uv.b, c[3], r, b, z};
            v[5] = v[0];
        }
        remaining -= batch;
    }
    return true;
}

// ---- read-back ----

namespace
{

// The clipped rectangle: first column and row on the texture and the clipped size.
struct ClipRect
{
    int32_t x, y, w, h;
};
bool ClipTo(const GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h, ClipRect& out)
{
    int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sum is made in 64 bits so that a large x + w cannot overflow. For x -5, w 20 and a
    // texture 10 wide, the end is the smaller of 15 and 10 and the start is 0, which leaves 10. A
    // rectangle beside the texture gives 0 or less.
    int32_t cw = int32_t(std::min<int64_t>(int64_t(x) + w, t->width) - x0);
    int32_t ch = int32_t(std::min<int64_t>(int64_t(y) + h, t->height) - y0);
    out = {x0, y0, cw, ch};
    return cw > 0 && ch > 0;
}

} // namespace

uint8_t* GR_Texture_ReadPixels(GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Host::GpuDevice* d = g_Graphics.device;
    if (!t || !d || w <= 0 || h <= 0) return nullptr;
    // Quads still waiting in the batch must reach their target first, or the read would miss them.
    VertexBuilder_Flush();
    GR_SurfacePictureNeeded(t);
    ClipRect k;
    if (!ClipTo(t, x, y, w, h, k)) return nullptr;
    GR_Texture_Prepare(t, true, -1);
    if (!GR_Texture_IsCurrent(t)) return nullptr;
    std::vector<uint8_t> box(size_t(k.w) * size_t(k.h) * 4);
    // Reads come from the current colour target: the record is made one for the read.
    if (!GR_PushRenderTargets()) return nullptr;
    // The screen's picture may be in the window's back buffer.
    if (t == GR_ScreenTexture()) GR_ScreenRead();
    // A null target selects the window's back buffer when the screen's picture is there. The other
    // colour targets are cleared for the read, and the pop brings back the caller's set.
    GR_SetRenderTarget(0, t == GR_ScreenTexture() && GR_ScreenOnWindow() ? nullptr : t);
    for (int32_t i = 1; i < GR_COLOUR_TARGETS; ++i)
        GR_SetRenderTarget(i, nullptr);
    bool ok = d->ReadPixels({k.x, k.y, k.w, k.h}, box.data());
    // Restored before the result is checked, so a failed read does not leave the target stack
    // changed.
    GR_PopRenderTargets();
    if (!ok) GR_D3D_CheckResult(false, "GR_D3D_Context->Map", __FILE__, __LINE__);
    // The empty parentheses zero the buffer, which is what fills the area outside the texture.
    auto* out = new uint8_t[size_t(w) * size_t(h) * 4]();
    // Columns and rows cut off on the left and top. With x -3 and w 10 on a wide enough texture, 7
    // pixels are read and go 3 pixels into each output row.
    const int32_t ox = x < 0 ? -x : 0, oy = y < 0 ? -y : 0;
    for (int32_t r = 0; r < k.h; ++r)
        std::memcpy(out + (size_t(r + oy) * size_t(w) + size_t(ox)) * 4, box.data() + size_t(r) * size_t(k.w) * 4,
                    size_t(k.w) * 4);
    return out;
}

uint8_t* GR_ReadScreenPixels(int32_t x, int32_t y, int32_t w, int32_t h)
{
    VertexBuilder_Flush();
    return GR_Texture_ReadPixels(GR_ScreenTexture(), x, y, w, h);
}

void GR_Texture_WritePixels(const uint32_t* pixels, GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!t || !pixels || w <= 0 || h <= 0) return;
    // Quads already queued may use this texture, so they are drawn before its pixels change.
    VertexBuilder_Flush();
    ClipRect k;
    if (!ClipTo(t, x, y, w, h, k)) return;
    const int32_t ox = x < 0 ? -x : 0, oy = y < 0 ? -y : 0;
    // The clipped rows are packed without gaps, since the source is w pixels wide and the written
    // box only k.w.
    std::vector<uint32_t> box(size_t(k.w) * size_t(k.h));
    for (int32_t r = 0; r < k.h; ++r)
        std::memcpy(box.data() + size_t(r) * size_t(k.w), pixels + size_t(r + oy) * size_t(w) + size_t(ox),
                    size_t(k.w) * 4);
    // The CPU copy follows, so the texture shows the same pixels when its device texture is made again.
    if (t->cpuPixels && t->format == GRFMT_RGBA8)
        for (int32_t r = 0; r < k.h; ++r)
            std::memcpy(t->cpuPixels + size_t(k.y + r) * size_t(t->width) + size_t(k.x),
                        box.data() + size_t(r) * size_t(k.w), size_t(k.w) * 4);
    // Without a device the CPU copy above has still been updated where there is one.
    if (!g_Graphics.device) return;
    GR_Texture_Prepare(t, true, -1);
    if (GR_Texture_IsCurrent(t)) g_Graphics.device->WriteTexture(t->deviceTexture, 0, {k.x, k.y, k.w, k.h}, box.data());
}

void GR_Texture_CopyRect(GRTexture* dest, int32_t x, int32_t y, GRTexture* src, int32_t sx, int32_t sy, int32_t w,
                         int32_t h)
{
    if (!dest || !src || src->width <= 0 || src->height <= 0) return;
    // Quads queued earlier must be drawn with the matrices they were meant for, before the view
    // changes.
    VertexBuilder_Flush();
    float view[16], projection[16], world[16];
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    GR_GetMatrix(MATRIX_WORLD, world);
    int32_t viewport[4];
    std::memcpy(viewport, g_Graphics.viewport, sizeof viewport);
    // Makes one unit equal one pixel of the destination, so the corners below can be plain pixel
    // positions. The destination is used for its size alone and is not bound here.
    GR_SetDefaultView(0, 0, float(dest->width), float(dest->height), 0);
    float lu = float(sx) / src->width, tv = float(sy) / src->height;
    float ru = float(sx + w) / src->width, bv = float(sy + h) / src->height;
    float l = float(x), t = float(y), r = float(x + w), b = float(y + h);
    // Opaque white leaves the source's colours untinted.
    Texture_WriteQuad(src, l, t, r, t, r, b, l, b, lu, tv, ru, bv, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // The quad has to be drawn while the destination's view is set. Without this flush it would
    // wait in the batch and be drawn with the restored matrices and viewport.
    VertexBuilder_Flush();
    GR_SetMatrix(MATRIX_VIEW, view);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_D3D_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
