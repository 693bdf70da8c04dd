// Nine-slice sprites: the scaled box, the direct drawing of the nine regions and the tiled layouts (built once per
// settings, size, frame and sprite, then only placed).
#include "Sprite/Sprite_NineSlice.h"

#include "Resource/Sprite_Record.h"

#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// One axis of the bbox mapping: edge q of a frame of size `size` with borders lo and hi at target size `target`.
struct AxisSplit
{
    // The borders keep their source size while the middle absorbs the change. With lo 10, hi 20,
    // size 100 and target 200, centre is 70, first is 10 and stretched is 170.
    float lo, hi, size, centre, stretched, first;

    AxisSplit(float borderLo, float borderHi, float frameSize, float target)
        : lo(borderLo), hi(borderHi), size(frameSize), centre(frameSize - borderHi - borderLo)
    {
        if (lo > target)
        {
            // The first border alone overfills the target, so it takes all of it and the middle
            // gets nothing.
            first = target;
            stretched = 0;
        }
        else
        {
            first = lo;
            // The clamp to zero stops the middle from turning negative when both borders together
            // exceed the target.
            stretched = std::max(target - (hi + lo), 0.0f);
        }
    }

    float Map(float q) const
    {
        // Continuing the example for target 200, Map(45) gives 35 / 70 * 170 + 10 = 95 and
        // Map(100) gives 20 + 180 = 200. The result is not capped here: at target 25, Map(100) is
        // still 20 + 10 = 30, so the caller has to limit it.
        if (q <= lo) return q;
        if (q >= size - hi) return q - (size - hi) + (stretched + first);
        return centre > 0 ? (q - lo) / centre * stretched + first : first;
    }
};

} // namespace

// Computes the box relative to the sprite's origin, unrotated and without the instance position,
// as left, top, right, bottom. The work is done with absolute scales and the sign is applied at
// the end, because the border mapping only makes sense for a positive target size.
void NineSlice_BBox(const CSprite& s, float sx, float sy, bool integerMode, float box[4])
{
    const float ax = std::fabs(sx), ay = std::fabs(sy), e = integerMode ? 1.0f : 0.0f;
    // The stored right and bottom are inclusive pixels, so adding 1 turns them into exclusive
    // edges that scale correctly.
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
        const CNineSliceData& n = *s.m_nineSlice;
        const float w = float(s.m_width), h = float(s.m_height), tw = w * ax, th = h * ay;
        const AxisSplit across(float(n.left), float(n.right), w, tw), down(float(n.top), float(n.bottom), h, th);
        // The cap at the target size covers targets smaller than the two borders, where Map can
        // run past the end. The origin is scaled by the plain factor and does not go through the
        // border mapping.
        box[0] = std::min(across.Map(l), tw) - ox * ax;
        box[2] = std::min(across.Map(r), tw) - ox * ax;
        box[1] = std::min(down.Map(t), th) - oy * ay;
        box[3] = std::min(down.Map(b), th) - oy * ay;
    }
    // A negative scale mirrors around the origin, which is already at 0 here, so negating both
    // edges is enough. Edges 2 and 10 become -2 and -10, and the swap below restores the order to
    // -10 and -2.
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
    // This has to follow the swaps, so that integer mode takes the pixel off the larger edge even
    // for a mirrored box. An unscaled bbox of 0 to 31 with origin 0 gives 0 to 32, then 31 in
    // integer mode.
    box[2] -= e;
    box[3] -= e;
}

namespace
{

// The frame's source on its page: page corner, source size and content rectangle (offsets and crop).
struct FrameSource
{
    // The slot has to be set before U or V is called, since both read the texel size through it.
    TextureSlot* slot = nullptr;
    float pageX = 0, pageY = 0, sourceW = 0, sourceH = 0;
    float xOffset = 0, yOffset = 0, cropW = 0, cropH = 0;

    // Takes a position in sprite pixels and returns a texture coordinate. With pageX 64, xOffset
    // 4, sourceW 10 and cropW 20, px 14 lands on texel 64 + 10 * 10 / 20 = 69. An empty crop
    // returns 0 instead of dividing by zero.
    float U(float px) const { return cropW > 0 ? (pageX + (px - xOffset) * sourceW / cropW) * slot->texelWidth : 0; }
    float V(float py) const { return cropH > 0 ? (pageY + (py - yOffset) * sourceH / cropH) * slot->texelHeight : 0; }
};

// Fills the source from the sprite's page entry, or from the frame's own texture when the sprite
// has no entries. Returns false when there is no entry, slot or texture, and callers then draw
// nothing.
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
        // The page corner and offsets keep their zero defaults, so the whole texture counts as
        // content.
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
        // The first border has priority and the last one gets the remainder: lo 10, hi 20 and
        // target 25 give 10 and 15, with the centre collapsed.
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
    // The clamp comes before the conversion because converting an out-of-range float to an
    // unsigned integer is undefined. The fraction is dropped, so alpha 0.5 gives 127.
    float a = alpha * 255.0f;
    const uint32_t a8 = a < 0 ? 0u : a > 255.0f ? 255u : uint32_t(a);
    return (uint32_t(colour) & 0xFFFFFFu) | (a8 << 24);
}

// The nine regions' layout for a target size (negative mirrors): signs, borders fitted to the target, the centre's
// stretch and the source column and row boundaries.
struct Layout
{
    // Members are initialised in declaration order, and cw and ch are computed from sw and sh, so
    // those two must stay declared first.
    float sX, sY, W, H, sw, sh, cw, ch;
    float left, right, kx, top, bottom, ky;
    float sc[4], tr[4];

    Layout(const CNineSliceData& n, const CSprite& s, float width, float height)
        : sX(width < 0 ? -1.0f : 1.0f), sY(height < 0 ? -1.0f : 1.0f), W(std::fabs(width)), H(std::fabs(height)),
          sw(float(s.m_width)), sh(float(s.m_height)), cw(sw - float(n.left) - float(n.right)),
          ch(sh - float(n.top) - float(n.bottom))
    {
        FitAxis(float(n.left), float(n.right), cw, W, left, right, kx);
        FitAxis(float(n.top), float(n.bottom), ch, H, top, bottom, ky);
        // The boundaries use the fitted borders, so a shortened border is cut and not squeezed.
        // For a 100 pixel sprite with borders 10 and 20 at width 25, the columns are 0, 10, 80 and
        // 95: the last region reads only 15 source pixels.
        const float columns[4] = {0, left, left + cw, left + cw + right};
        const float rows[4] = {0, top, top + ch, top + ch + bottom};
        for (int i = 0; i < 4; ++i)
        {
            sc[i] = columns[i];
            tr[i] = rows[i];
        }
    }
};

} // namespace

namespace
{

// The key of a tiled layout: settings, target size, frame, sprite geometry and the frame's source.
void MakeKey(float key[NineSliceCache::kKeySize], const CNineSliceData& n, const CSprite& s, float w, float h,
             int32_t frame, const FrameSource& src)
{
    // Anything that BuildTiled reads must appear here, or a stale layout would be drawn after it
    // changes. Position, angle, colour and alpha are left out because DrawCached applies them on
    // each draw. Width and height keep their sign, so mirroring also selects a new layout.
    const float values[NineSliceCache::kKeySize] = {float(n.left),
                                                    float(n.top),
                                                    float(n.right),
                                                    float(n.bottom),
                                                    float(n.tileModes[0]),
                                                    float(n.tileModes[1]),
                                                    float(n.tileModes[2]),
                                                    float(n.tileModes[3]),
                                                    float(n.tileModes[4]),
                                                    w,
                                                    h,
                                                    float(frame),
                                                    float(s.m_width),
                                                    float(s.m_height),
                                                    float(s.m_xOrigin),
                                                    float(s.m_yOrigin),
                                                    src.pageX,
                                                    src.pageY,
                                                    src.sourceW,
                                                    src.sourceH,
                                                    src.xOffset,
                                                    src.yOffset,
                                                    src.cropW,
                                                    src.cropH};
    std::copy(values, values + NineSliceCache::kKeySize, key);
}

// Raised once per BuildTiled call and not reset, so a repeated draw that reuses its layout leaves
// it unchanged.
int32_t g_tiledBuilds = 0;

// One quad: target [x0, x1] x [y0, y1] with texture coordinates [u0, u1] x [v0, v1], mirrored by the signs, as two
// triangles that keep their winding.
void AddQuad(NineSliceCache& c, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
             float sX, float sY)
{
    const float px[2] = {x0 * sX, x1 * sX}, py[2] = {y0 * sY, y1 * sY}, u[2] = {u0, u1}, v[2] = {v0, v1};
    auto put = [&](int i, int j)
    {
        // Both arrays grow together, so pair k in xy always belongs to pair k in uv.
        c.xy.push_back(px[i]);
        c.xy.push_back(py[j]);
        c.uv.push_back(u[i]);
        c.uv.push_back(v[j]);
    };
    // Mirroring one axis reverses the winding, so the vertices are then emitted in the opposite
    // order. Mirroring both axes is a half turn and keeps it.
    if (sX == sY)
    {
        put(0, 0), put(1, 0), put(0, 1);
        put(0, 1), put(1, 0), put(1, 1);
    }
    else
    {
        put(0, 1), put(1, 0), put(0, 0);
        put(1, 1), put(1, 0), put(0, 1);
    }
}

// A quad cut at the region's right and bottom edges, its texture coordinates cut in proportion.
void AddCutQuad(NineSliceCache& c, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                float right, float bottom, float sX, float sY)
{
    // Dropping empty quads here also guarantees non-zero divisors in the two cuts below.
    if (x0 >= right || y0 >= bottom || x1 <= x0 || y1 <= y0) return;
    if (x1 > right)
    {
        // The coordinate must be cut before x1 is overwritten. For x 90 to 110, right 100 and u
        // 0.2 to 0.4, u1 becomes 0.3. A flipped tile with u1 below u0 works the same way.
        u1 = u0 + (u1 - u0) * (right - x0) / (x1 - x0);
        x1 = right;
    }
    if (y1 > bottom)
    {
        v1 = v0 + (v1 - v0) * (bottom - y0) / (y1 - y0);
        y1 = bottom;
    }
    AddQuad(c, x0, y0, x1, y1, u0, v0, u1, v1, sX, sY);
}

// Fills the cache with a plain triangle list whose unmirrored top left corner is at 0, 0. Regions
// are laid out and cut in positive coordinates, and the signs are applied only in AddQuad.
void BuildTiled(NineSliceCache& c, const CNineSliceData& n, const CSprite& s, float width, float height,
                const FrameSource& src)
{
    ++g_tiledBuilds;
    c.xy.clear();
    c.uv.clear();
    const Layout l(n, s, width, height);
    const float sX = l.sX, sY = l.sY, W = l.W, H = l.H, sw = l.sw, sh = l.sh, cw = l.cw, ch = l.ch;
    const float left = l.left, right = l.right, kx = l.kx, top = l.top, bottom = l.bottom, ky = l.ky;
    const float sc[4] = {l.sc[0], l.sc[1], l.sc[2], l.sc[3]};
    const float tr[4] = {l.tr[0], l.tr[1], l.tr[2], l.tr[3]};
    // Target edges of the columns: borders 10 and 20 around a centre of 70 at width 200 give 0,
    // 10, 180 and 200.
    const float X[4] = {0, left, left + cw * kx, left + cw * kx + right};
    const float Y[4] = {0, top, top + ch * ky, top + ch * ky + bottom};
    // The origin scales with the whole sprite and carries the mirror sign, matching the mirrored
    // vertices it is subtracted from. Origin 50 on a 100 pixel sprite drawn at -200 becomes -100.
    c.ox = sw == 0 ? 0 : W / sw * float(s.m_xOrigin) * sX;
    c.oy = sh == 0 ? 0 : H / sh * float(s.m_yOrigin) * sY;
    const float xo = src.xOffset, yo = src.yOffset, xEnd = xo + src.cropW, yEnd = yo + src.cropH;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
        {
            // Corners match none of the tests and keep mode 0, so they take the stretched path,
            // where their source and target sizes are equal.
            int32_t mode = 0;
            if (k == 0 && r == 1) mode = n.tileModes[0];
            if (k == 1 && r == 0) mode = n.tileModes[1];
            if (k == 2 && r == 1) mode = n.tileModes[2];
            if (k == 1 && r == 2) mode = n.tileModes[3];
            if (k == 1 && r == 1) mode = n.tileModes[4];
            float s0 = sc[k], s1 = sc[k + 1], t0 = tr[r], t1 = tr[r + 1];
            float x0 = X[k], x1 = X[k + 1], y0 = Y[r], y1 = Y[r + 1];
            // Mode 4 leaves the region undrawn. Rejecting empty source spans here also protects
            // the divisions by s1 - s0 and t1 - t0 further down.
            if (mode == 4 || s1 - s0 <= 0 || t1 - t0 <= 0 || s1 < xo || t1 < yo) continue;
            if (mode < 1 || mode > 3)
            {
                // Stretched: the source cut to the content moves the target's edges in proportion.
                if (s0 < xo)
                {
                    // The target edge moves before s0 is overwritten, since the proportion needs
                    // the old value. Source 0 to 10 on target 0 to 20 with content from 4 moves x0
                    // to 8.
                    x0 += (xo - s0) / (s1 - s0) * (x1 - x0);
                    s0 = xo;
                }
                if (t0 < yo)
                {
                    y0 += (yo - t0) / (t1 - t0) * (y1 - y0);
                    t0 = yo;
                }
                if (s0 - xo > src.cropW || t0 - yo > src.cropH || x1 <= x0 || y1 <= y0) continue;
                if (s1 > xEnd)
                {
                    // This uses the already trimmed s0 and x0, which is consistent because the
                    // mapping is linear. Continuing with source 4 to 10 on 8 to 20 and content
                    // ending at 7, x1 drops by 3 / 6 * 12 to 14.
                    x1 -= (s1 - xEnd) / (s1 - s0) * (x1 - x0);
                    s1 = xEnd;
                }
                if (t1 > yEnd)
                {
                    y1 -= (t1 - yEnd) / (t1 - t0) * (y1 - y0);
                    t1 = yEnd;
                }
                if (x1 <= x0 || y1 <= y0) continue;
                AddQuad(c, x0, y0, x1, y1, src.U(s0), src.V(t0), src.U(s1), src.V(t1), sX, sY);
                continue;
            }
            // Tiles at the source's own size; the part of a tile inside the content runs from d to f and e to g.
            const float tw = s1 - s0, th = t1 - t0;
            // When the content starts 4 pixels into a 16 pixel tile, d is 4 and f is at most 16.
            // The uncovered margin stays empty in each repeat, so the tile pitch is still 16.
            const float d = std::max(0.0f, xo - s0), f = std::min(tw, xEnd - s0);
            const float e = std::max(0.0f, yo - t0), g = std::min(th, yEnd - t0);
            if (f <= d || g <= e) continue;
            // Mode 3 places a single tile at the region's top left corner. Otherwise the count is
            // rounded up and AddCutQuad trims the excess: a 70 pixel tile across 170 needs 3
            // columns, the last one cut to 30. A collapsed region gives a count of 0.
            const int32_t columns = mode == 3 ? 1 : int32_t(std::ceil((x1 - x0) / tw));
            const int32_t rows = mode == 3 ? 1 : int32_t(std::ceil((y1 - y0) / th));
            for (int32_t j = 0; j < rows; ++j)
                for (int32_t i = 0; i < columns; ++i)
                {
                    // Mode 2 mirrors every second tile, so neighbouring tiles meet at the same
                    // source edge.
                    const bool flipX = mode == 2 && (i & 1), flipY = mode == 2 && (j & 1);
                    // Mirroring also moves the empty margin to the other side: with tw 16, d 4 and
                    // f 16 the quad spans 0 to 12 in place of 4 to 16. The texture coordinates are
                    // swapped to match in the call below.
                    const float dx0 = flipX ? tw - f : d, dx1 = flipX ? tw - d : f;
                    const float dy0 = flipY ? th - g : e, dy1 = flipY ? th - e : g;
                    const float ua = src.U(s0 + d), ub = src.U(s0 + f), va = src.V(t0 + e), vb = src.V(t0 + g);
                    AddCutQuad(c, x0 + float(i) * tw + dx0, y0 + float(j) * th + dy0, x0 + float(i) * tw + dx1,
                               y0 + float(j) * th + dy1, flipX ? ub : ua, flipY ? vb : va, flipX ? ua : ub,
                               flipY ? va : vb, x1, y1, sX, sY);
                }
        }
}

void DrawCached(const NineSliceCache& c, const FrameSource& src, float x, float y, float angle, int32_t colour,
                float alpha, bool stretched)
{
    // With stretched set, x, y is where the layout's 0, 0 corner goes; otherwise it is where the
    // scaled origin goes.
    const float ox = stretched ? 0 : c.ox, oy = stretched ? 0 : c.oy;
    // The negated angle turns counter-clockwise on a screen whose y axis points down: 90 degrees
    // takes (1, 0) to (0, -1).
    const float a = -angle * 3.1415927f / 180.0f, ca = std::cos(a), sa = std::sin(a);
    const uint32_t word = ColourWord(colour, alpha);
    const float z = g_DrawState.depth;
    const size_t total = c.xy.size() / 2;
    // Rounded down to a multiple of three so that no triangle is split between two allocations; a
    // limit of 1000 gives batches of 999.
    const size_t batch = size_t(VertexBuilder_GetMaxVerts()) / 3 * 3;
    for (size_t first = 0; first < total; first += batch)
    {
        const size_t count = std::min(batch, total - first);
        auto* out = static_cast<TexturedVertex*>(
            VertexBuilder_AllocVerts(PR_TRIANGLELIST, src.slot->texture, 24, int32_t(count)));
        if (!out) return;
        for (size_t k = first; k < first + count; ++k)
        {
            const float rx = c.xy[2 * k] - ox, ry = c.xy[2 * k + 1] - oy;
            const float px = angle == 0 ? rx + x : rx * ca - ry * sa + x;
            const float py = angle == 0 ? ry + y : rx * sa + ry * ca + y;
            *out++ = TexturedVertex{c.uv[2 * k], c.uv[2 * k + 1], word, px, py, z};
        }
    }
}

} // namespace

// Comparing this count before and after a draw shows whether the draw rebuilt a tiled layout.
int32_t NineSlice_TiledBuilds()
{
    return g_tiledBuilds;
}

// Draws one frame by one of two paths: any non-zero tile mode goes through the cached layout,
// otherwise the nine regions are computed afresh and written directly. A sprite of another kind,
// one without frames or a frame without a usable source draws nothing.
void NineSlice_Draw(CNineSliceData& n, CSprite& s, float x, float y, float width, float height, float angle,
                    int32_t colour, float alpha, int32_t frame, bool stretched)
{
    if (s.m_kind != SPRITE_KIND_BITMAP || s.m_frameCount < 1) return;
    frame = Sprite_WrapFrame(frame, s.m_frameCount);
    bool tiled = false;
    for (int32_t mode : n.tileModes)
        tiled = tiled || mode != 0;
    if (tiled)
    {
        FrameSource src;
        if (!Source(s, frame, src)) return;
        NineSliceCache& c = n.cache;
        float key[NineSliceCache::kKeySize];
        MakeKey(key, n, s, width, height, frame, src);
        // The cache holds a single layout, so drawing the same settings alternately at two sizes
        // rebuilds each time. The sprite and slot are compared as pointers outside the float key,
        // and dirty forces a rebuild even when everything matches.
        if (c.dirty || c.sprite != &s || c.slot != src.slot || !std::equal(key, key + NineSliceCache::kKeySize, c.key))
        {
            std::copy(key, key + NineSliceCache::kKeySize, c.key);
            c.sprite = &s;
            c.slot = src.slot;
            c.dirty = false;
            BuildTiled(c, n, s, width, height, src);
        }
        DrawCached(c, src, x, y, angle, colour, alpha, stretched);
        return;
    }
    // The layout is computed before the source is known, so its boundaries still describe the full
    // sprite and are trimmed to the content below.
    const Layout l(n, s, width, height);
    const float sX = l.sX, sY = l.sY, W = l.W, H = l.H, sw = l.sw, sh = l.sh, kx = l.kx, ky = l.ky;
    float sc[4] = {l.sc[0], l.sc[1], l.sc[2], l.sc[3]};
    float tr[4] = {l.tr[0], l.tr[1], l.tr[2], l.tr[3]};
    const float ox = stretched || sw == 0 ? 0 : W / sw * float(s.m_xOrigin) * sX;
    const float oy = stretched || sh == 0 ? 0 : H / sh * float(s.m_yOrigin) * sY;

    FrameSource src;
    if (!Source(s, frame, src)) return;
    // Clamp the source boundaries to the stored content.
    for (int i = 0; i < 4; ++i)
    {
        // Regions outside the content collapse to zero width: an offset of 12 with a left border
        // of 10 puts both sc[0] and sc[1] at 12.
        if (src.xOffset > 0) sc[i] = i == 0 ? src.xOffset : std::max(sc[i], src.xOffset);
        if (src.xOffset + src.cropW < sw) sc[i] = std::min(sc[i], src.xOffset + src.cropW);
        if (src.yOffset > 0) tr[i] = i == 0 ? src.yOffset : std::max(tr[i], src.yOffset);
        if (src.yOffset + src.cropH < sh) tr[i] = std::min(tr[i], src.yOffset + src.cropH);
    }
    // Positions follow from the clamped boundaries: borders keep their source size and only the
    // centre span is multiplied by kx. With borders 10 and 20, a 100 pixel sprite and width 200,
    // the edges are 0, 10, 180 and 200.
    const float X[4] = {sc[0] * sX, sc[1] * sX, (sc[1] + (sc[2] - sc[1]) * kx) * sX,
                        (sc[1] + (sc[2] - sc[1]) * kx + (sc[3] - sc[2])) * sX};
    const float Y[4] = {tr[0] * sY, tr[1] * sY, (tr[1] + (tr[2] - tr[1]) * ky) * sY,
                        (tr[1] + (tr[2] - tr[1]) * ky + (tr[3] - tr[2])) * sY};
    // The sixteen grid points placed.
    const float a = -angle * 3.1415927f / 180.0f, ca = std::cos(a), sa = std::sin(a);
    // Positions are indexed by column, then row. Texture coordinates need only four values per
    // axis, because u depends on the column alone and v on the row alone, even when the grid is
    // rotated.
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
    // Nine regions of two triangles take 54 vertices, and the loops below write exactly that many.
    // Collapsed regions are still written, as triangles without area, so the count stays fixed.
    auto* out = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, src.slot->texture, 24, 54));
    if (!out) return;
    const uint32_t c = ColourWord(colour, alpha);
    const float z = g_DrawState.depth;
    auto put = [&](int i, int j) { *out++ = TexturedVertex{u[i], v[j], c, px[i][j], py[i][j], z}; };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (sX == sY)
            {
                // Neighbouring regions reuse the same grid points, so their shared edges coincide
                // exactly after rotation. The vertex order follows the same mirroring rule as
                // AddQuad.
                put(i, j), put(i + 1, j), put(i, j + 1);
                put(i, j + 1), put(i + 1, j), put(i + 1, j + 1);
            }
            else
            {
                put(i, j + 1), put(i + 1, j), put(i, j);
                put(i + 1, j + 1), put(i + 1, j), put(i, j + 1);
            }
}
