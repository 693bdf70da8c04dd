// Collision masks: layout, generation from bitmaps or from the bounding box, and the precise tests of a posed frame
// against another posed frame, a point, a rectangle, an ellipse and a segment. One sample per room pixel; nothing is
// allocated during a test.
#include "Resource/Sprite_Record.h"

#include "Base/ProfileMarkers.h"
#include "Base/Rounding.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Operators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Builds collision masks and answers pixel-exact collision questions. A mask holds one bit per
// frame pixel, and a null mask stands for a solid frame. The tests walk the room pixels shared by
// the bounding boxes and map each sample back into frame coordinates, undoing rotation, then
// scale, then adding the origin, until one sample hits. Poses arrive with their boxes already
// computed, and a test without a mask may rely on the caller having found those boxes to overlap.
constexpr float kPi = 3.1415927f;
// In degrees: the shape tests treat smaller angles as unrotated. The sprite-against-sprite tests
// use g_MathEpsilon for the same decision.
constexpr float kShapeAngle = 0.0001f;

// The frame coordinates of room point (dx, dy) relative to the instance, for a rotation with sine and cosine given.
struct Local
{
    float s = 0, c = 1;
    // The angle is negated because Map goes backwards, from room to frame. At 90 degrees s = -1
    // and c = 0, so the room point 10 above the instance (0, -10) maps to 10 columns right of the
    // origin: the frame's right side points up.
    void Set(float angle)
    {
        const float a = -angle * kPi / 180.0f;
        s = std::sin(a);
        c = std::cos(a);
    }
    // Rotation is undone before scale, the reverse of how a frame is placed; swapping them would
    // skew frames with unequal scales. sx and sy are divisors, so a caller must rule out zero or
    // reject the infinities and NaNs that result.
    void Map(float dx, float dy, float sx, float sy, float ox, float oy, float& u, float& v) const
    {
        u = (dy * s + dx * c) / sx + ox;
        v = (dy * c - dx * s) / sy + oy;
    }
};

// The leftmost pixel is the highest bit of its byte: u = 10 reads byte 1, shifted right by 5.
// There is no range check; u and v must already lie inside the frame.
inline bool Bit(const uint8_t* mask, int32_t stride, int32_t u, int32_t v)
{
    return (mask[size_t(v) * size_t(stride) + size_t(u >> 3)] >> (7 - (u & 7))) & 1;
}

// A frame's mask (null: solid), its layout and the sprite's size and origin.
struct MaskFrame
{
    const uint8_t* mask;
    int32_t stride, w, h;
    float ox, oy;

    MaskFrame(const CSprite* s, float frame)
        : mask(s->GetMask(Rounding_FloorToInt(frame))), stride(s->MaskStride()), w(s->m_width), h(s->m_height),
          ox(float(s->m_xOrigin)), oy(float(s->m_yOrigin))
    {
    }
};

// A posed frame for the sprite-against-sprite test.
struct Posed : MaskFrame
{
    float boxL, boxT, boxR, boxB; // frame box, [l, r) x [t, b)
    // Borrowed, not copied: the pose must outlive this object.
    const SpritePose* pose;
    bool rotated;
    Local local;

    Posed(const CSprite* s, const SpritePose& p) : MaskFrame(s, p.frame), pose(&p)
    {
        boxL = s->m_bboxLeft;
        boxT = s->m_bboxTop;
        // m_bboxRight and m_bboxBottom name the last pixel inside, so adding 1 gives an open end:
        // a box of 0 to 15 covers [0, 16).
        boxR = s->m_bboxRight + 1.0f;
        boxB = s->m_bboxBottom + 1.0f;
        // A mask covers just the frame: a box reaching past it (a sprite not marked precise that still carries
        // masks) is cut to the frame.
        if (s->m_precise || mask)
        {
            // Keeps Solid from indexing outside the mask, since it does no range check of its own.
            boxL = std::max(boxL, 0.0f);
            boxT = std::max(boxT, 0.0f);
            boxR = std::min(boxR, float(w));
            boxB = std::min(boxB, float(h));
        }
        rotated = std::fabs(p.angle) > g_MathEpsilon;
        if (rotated) local.Set(p.angle);
    }
    bool InColumns(float u) const { return u >= boxL && u < boxR; }
    bool InRows(float v) const { return v >= boxT && v < boxB; }
    // Solid at frame coordinates already inside the box.
    bool Solid(float u, float v) const { return !mask || Bit(mask, stride, int32_t(u), int32_t(v)); }
    void Map(float X, float Y, float& u, float& v) const
    {
        // Kept relative to the instance position, the point the frame turns and scales around.
        const float dx = X - pose->x, dy = Y - pose->y;
        if (rotated)
            local.Map(dx, dy, pose->xscale, pose->yscale, ox, oy, u, v);
        else
        {
            u = dx / pose->xscale + ox;
            v = dy / pose->yscale + oy;
        }
    }
};

// A posed frame for the shape tests: whole-frame range, a null mask (solid) checked by the callers.
struct Shape : MaskFrame
{
    // The pose is copied into plain fields, so unlike Posed this object does not depend on the
    // pose afterwards.
    float x, y, sx, sy;
    bool plain; // unrotated
    Local local;

    Shape(const CSprite* s, const SpritePose& p) : MaskFrame(s, p.frame)
    {
        x = p.x;
        y = p.y;
        sx = p.xscale;
        sy = p.yscale;
        plain = std::fabs(p.angle) < kShapeAngle;
        if (!plain) local.Set(p.angle);
    }
    // The sample (i, j) against the frame placed half a pixel up and left; a null mask is solid.
    bool Hit(float i, float j) const
    {
        // Amounts to sampling the pixel's centre: with x = 10, sample 10 gives dx = 0.5, which
        // floors to column 0 when the scale is 1 and the origin 0.
        const float dx = i - (x - 0.5f), dy = j - (y - 0.5f);
        float u, v;
        if (plain)
        {
            u = dx / sx + ox;
            v = dy / sy + oy;
        }
        else
            local.Map(dx, dy, sx, sy, ox, oy, u, v);
        const float U = std::floor(u), V = std::floor(v);
        // Written as a negated "inside" test so that NaN fails too. A zero scale yields infinity
        // or NaN here and counts as a miss, without a separate check.
        if (!(U >= 0 && U < float(w) && V >= 0 && V < float(h))) return false;
        return !mask || Bit(mask, stride, int32_t(U), int32_t(V));
    }
};

// Converting NaN or an out-of-range float to int is undefined in C++, so NaN becomes 0 and large
// values are clamped. 2147483520 is the largest float below 2^31; being under the int32 maximum,
// it also lets a loop up to and including it increment without overflow.
int32_t Trunc(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return int32_t(v);
}

} // namespace

// ---- Generation ----

bool CSprite::TestMaskBit(int32_t x, int32_t y, const uint8_t* mask) const
{
    // With a mask, x and y must lie inside the frame; nothing here checks them.
    return !mask || Bit(mask, MaskStride(), x, y);
}

// Clears the target, then fills it by kind: 0 takes the bitmap's pixels with non-zero alpha, 2 an
// ellipse and 3 a diamond inside the bounding box. Another kind sets no bits of its own. The
// target's buffer must already be allocated with its size set.
void CSprite::BuildMask(const CollisionMask* previous, CollisionMask& target, const CBitmap32* bitmap, int32_t kind)
{
    const int32_t stride = MaskStride();
    std::memset(target.bits, 0, size_t(target.size));
    if (kind == 0)
    {
        if (bitmap && bitmap->pixels)
        {
            // The smaller of bitmap and sprite size, so that neither the pixels nor the mask are
            // overrun when the two differ.
            const int32_t w = std::min(bitmap->width, m_width), h = std::min(bitmap->height, m_height);
            for (int32_t py = 0; py < h; ++py)
                for (int32_t px = 0; px < w; ++px)
                    if (bitmap->pixels[size_t(py) * size_t(bitmap->width) + size_t(px)] >> 24)
                        target.bits[size_t(py) * size_t(stride) + size_t(px >> 3)] |= uint8_t(0x80u >> (px & 7));
        }
    }
    else if (kind == 2 || kind == 3)
    {
        const double l = m_bboxLeft, t = m_bboxTop, r = m_bboxRight, b = m_bboxBottom;
        // The extra 0.5 makes the radii reach the outer edges of the border pixels. For a box of 0
        // to 15 the centre is 7.5 and the radius 8: pixel (0, 7) gives about 0.88 + 0.004, inside
        // the ellipse, while the corner (0, 0) gives about 1.76 and stays out.
        const double cx = (l + r) / 2, rx = cx - l + 0.5, cy = (t + b) / 2, ry = cy - t + 0.5;
        if (rx > 0 && ry > 0)
            for (int32_t py = int32_t(t); py <= int32_t(b); ++py)
                for (int32_t px = int32_t(l); px <= int32_t(r); ++px)
                {
                    // The box may reach past the frame. Columns are cut here because they would
                    // spill into a neighbouring row; rows below the frame are caught by the size
                    // test on the byte index.
                    if (px < 0 || py < 0 || px >= m_width) continue;
                    const double ex = (px - cx) / rx, ey = (py - cy) / ry;
                    const bool in = kind == 2 ? ex * ex + ey * ey < 1 : std::fabs(ex) + std::fabs(ey) < 1;
                    const size_t at = size_t(py) * size_t(stride) + size_t(px >> 3);
                    if (in && at < size_t(target.size)) target.bits[at] |= uint8_t(0x80u >> (px & 7));
                }
    }
    // Adds the bits of the other mask, limited to the shorter buffer.
    if (previous && previous->bits)
        for (int32_t k = 0; k < std::min(target.size, previous->size); ++k)
            target.bits[k] |= previous->bits[k];
}

// Replaces any generated masks with zeroed ones. m_generatedMasksPresent is left to the caller,
// who sets it once the masks are filled.
void CSprite::AllocateMasks(int32_t count)
{
    FreeMasks();
    const int32_t size = MaskStride() * m_height;
    m_generatedMasks = new CollisionMask[size_t(count)];
    m_generatedMaskCount = count;
    for (int32_t i = 0; i < count; ++i)
    {
        m_generatedMasks[i].size = size;
        m_generatedMasks[i].bits = new uint8_t[size_t(std::max(size, 1))]();
    }
}

void CSprite::CreatePreciseMasks()
{
    // Freed before the conditions are tested, so a sprite that no longer qualifies does not keep
    // masks of its former frames.
    if (m_generatedMasksPresent) FreeMasks();
    if (!m_precise || !m_transparent || m_frameCount <= 0 || m_kind != SPRITE_KIND_BITMAP || DrawsFromGamePages() ||
        m_bitmapCount <= 0)
        return;
    // A mask needs a bitmap to read, so frames beyond the bitmaps get none here.
    const int32_t count = std::min(m_frameCount, m_bitmapCount);
    AllocateMasks(count);
    for (int32_t i = 0; i < count; ++i)
        BuildMask(nullptr, m_generatedMasks[i], m_bitmaps[i], 0);
    m_generatedMasksPresent = true;
}

// Sets the box first, then the masks. Mode 1 takes the whole frame, 2 the given box and 0 the
// pixels; another mode keeps the present box. Sprites that draw from the game's pages keep their
// box as well.
void CSprite::SetCollisionMask(bool separate, int32_t mode, float left, float top, float right, float bottom,
                               int32_t kind, uint32_t tolerance)
{
    if (m_kind != SPRITE_KIND_BITMAP) return;
    if (m_generatedMasksPresent) FreeMasks();
    if (DrawsFromGamePages()) return;
    m_bboxMode = mode;
    const float maxX = float(m_width - 1), maxY = float(m_height - 1);
    if (mode == 1)
    {
        m_bboxLeft = m_bboxTop = 0;
        m_bboxRight = maxX;
        m_bboxBottom = maxY;
    }
    else if (mode == 2)
    {
        // The upper limit is raised to at least 0 because std::clamp requires low <= high, and a
        // sprite of width 0 would give -1.
        m_bboxLeft = std::clamp(left, 0.0f, std::max(maxX, 0.0f));
        m_bboxRight = std::clamp(right, 0.0f, std::max(maxX, 0.0f));
        m_bboxTop = std::clamp(top, 0.0f, std::max(maxY, 0.0f));
        m_bboxBottom = std::clamp(bottom, 0.0f, std::max(maxY, 0.0f));
    }
    else if (mode == 0)
    {
        constexpr float big = std::numeric_limits<float>::max();
        // Starts inverted, so the first pixel that counts sets all four sides.
        float l = big, t = big, r = -big, b = -big;
        const int32_t frames = std::min(m_frameCount, m_bitmapCount);
        for (int32_t i = 0; i < frames; ++i)
        {
            const CBitmap32* bm = m_bitmaps[i];
            if (!bm || !bm->pixels) continue;
            // A second extent for this frame alone, counting every pixel with non-zero alpha
            // whatever the tolerance: it trims the drawn entry, which must not lose faintly
            // visible pixels.
            int32_t minX = bm->width, minY = bm->height, maxPX = -1, maxPY = -1;
            for (int32_t py = 0; py < bm->height; ++py)
                for (int32_t px = 0; px < bm->width; ++px)
                {
                    const uint32_t p = bm->pixels[size_t(py) * size_t(bm->width) + size_t(px)];
                    if ((p & 0xFF000000u) > tolerance)
                    {
                        l = std::min(l, float(px));
                        t = std::min(t, float(py));
                        r = std::max(r, float(px));
                        b = std::max(b, float(py));
                    }
                    if (p >> 24)
                    {
                        minX = std::min(minX, px);
                        minY = std::min(minY, py);
                        maxPX = std::max(maxPX, px);
                        maxPY = std::max(maxPY, py);
                    }
                }
            if (m_ownsEntries && m_entries && i < m_ownedEntryCount && m_entries[i])
            {
                // Owned entries are whole-bitmap entries: trim them to the opaque pixels.
                auto* e = const_cast<TexturePageEntry*>(m_entries[i]);
                // maxPX is still -1 when the frame has no visible pixel.
                if (maxPX >= 0)
                {
                    // Position and offset move together, so the picture stays in place: visible
                    // columns 5 to 20 give x = 5, xOffset = 5 and width 16.
                    e->x = int16_t(minX);
                    e->xOffset = int16_t(minX);
                    e->width = e->cropWidth = int16_t(maxPX - minX + 1);
                    e->y = int16_t(minY);
                    e->yOffset = int16_t(minY);
                    e->height = e->cropHeight = int16_t(maxPY - minY + 1);
                }
                else
                {
                    e->xOffset = e->yOffset = 0;
                    e->cropWidth = e->cropHeight = 1;
                }
            }
        }
        // Still inverted: no pixel counted in any frame, so the box collapses to pixel (0, 0).
        if (r < l) l = t = r = b = 0;
        m_bboxLeft = l;
        m_bboxTop = t;
        m_bboxRight = r;
        m_bboxBottom = b;
    }
    // Kind 1 is the plain box and needs no masks.
    if (kind == 1) return;
    if (m_frameCount <= 0) return;
    // Comes after the box is settled, because kinds 2 and 3 are drawn inside it.
    AllocateMasks(m_frameCount);
    // A frame without a bitmap passes null, which for kind 0 sets no bits of its own.
    auto bitmap = [&](int32_t i) { return i < m_bitmapCount ? m_bitmaps[i] : nullptr; };
    for (int32_t i = 0; i < m_frameCount; ++i)
        BuildMask(separate || i == 0 ? nullptr : &m_generatedMasks[0], m_generatedMasks[i], bitmap(i), kind);
    m_generatedMasksPresent = true;
}

// ---- Precise tests ----

bool CSprite::CollisionSprite(const SpritePose& p1, const CSprite* sprite2, const SpritePose& p2) const
{
    ProfileMarker marker(PROFILE_ENGINE, 3);
    // The scales are divisors in the mapping below.
    if (!sprite2 || p1.xscale == 0 || p1.yscale == 0 || p2.xscale == 0 || p2.yscale == 0) return false;
    const Posed a(this, p1), b(sprite2, p2);
    // Samples are pixel centres within the overlap of both boxes. Left edges 10.3 and 15.2 with
    // right edges 20 and 30 give 15.5 to 19.5, five columns. Boxes that do not overlap leave the
    // loops empty, and the result is false.
    const float x0 = Rounding_Floor(std::max(p1.bbox[0], p2.bbox[0])) + 0.5f;
    const float xEnd = Rounding_Ceil(std::min(p1.bbox[2], p2.bbox[2]));
    const float y0 = Rounding_Floor(std::max(p1.bbox[1], p2.bbox[1])) + 0.5f;
    const float yEnd = Rounding_Ceil(std::min(p1.bbox[3], p2.bbox[3]));
    // Without rotation a column depends on X alone, so a column outside either box is skipped
    // before its rows are walked.
    if (!a.rotated && !b.rotated)
    {
        for (float X = x0; X < xEnd; X += 1.0f)
        {
            const float u1 = (X - p1.x) / p1.xscale + a.ox, u2 = (X - p2.x) / p2.xscale + b.ox;
            if (!a.InColumns(u1) || !b.InColumns(u2)) continue;
            // A sprite without a mask is solid over its frame box, rows included.
            for (float Y = y0; Y < yEnd; Y += 1.0f)
            {
                const float v1 = (Y - p1.y) / p1.yscale + a.oy;
                if (!a.InRows(v1) || !a.Solid(u1, v1)) continue;
                const float v2 = (Y - p2.y) / p2.yscale + b.oy;
                if (b.InRows(v2) && b.Solid(u2, v2)) return true;
            }
        }
        return false;
    }
    for (float X = x0; X < xEnd; X += 1.0f)
    {
        // An unrotated sprite's column depends on X alone.
        float u1 = 0, u2 = 0, v;
        // The assignment inside the condition is intended: u1 is kept for the whole column, as the
        // row loop recomputes it just for a rotated sprite.
        if (!a.rotated && !a.InColumns(u1 = (X - p1.x) / p1.xscale + a.ox)) continue;
        if (!b.rotated && !b.InColumns(u2 = (X - p2.x) / p2.xscale + b.ox)) continue;
        for (float Y = y0; Y < yEnd; Y += 1.0f)
        {
            if (a.rotated)
                a.Map(X, Y, u1, v);
            else
                v = (Y - p1.y) / p1.yscale + a.oy;
            // The box tests come before Solid, which needs coordinates inside the frame. v is
            // reused for the second sprite once the first has hit.
            if (!a.InColumns(u1) || !a.InRows(v) || !a.Solid(u1, v)) continue;
            if (b.rotated)
                b.Map(X, Y, u2, v);
            else
                v = (Y - p2.y) / p2.yscale + b.oy;
            if (b.InColumns(u2) && b.InRows(v) && b.Solid(u2, v)) return true;
        }
    }
    return false;
}

// The variant on whole room coordinates: it samples integer positions with both ends included,
// where CollisionSprite samples pixel centres, and it tests against the whole frame instead of the
// frame box.
bool CSprite::CollisionSpriteInteger(const SpritePose& p1, const CSprite* sprite2, const SpritePose& p2) const
{
    ProfileMarker marker(PROFILE_ENGINE, 3);
    if (!sprite2 || m_frameCount <= 0 || sprite2->m_frameCount <= 0 || p1.xscale == 0 || p1.yscale == 0 ||
        p2.xscale == 0 || p2.yscale == 0)
        return false;
    const CSprite* s[2] = {this, sprite2};
    const SpritePose* p[2] = {&p1, &p2};
    const uint8_t* mask[2] = {GetMask(Rounding_FloorToInt(p1.frame)), sprite2->GetMask(Rounding_FloorToInt(p2.frame))};
    const int32_t i0 = Trunc(std::max(p1.bbox[0], p2.bbox[0])), i1 = Trunc(std::min(p1.bbox[2], p2.bbox[2]));
    const int32_t j0 = Trunc(std::max(p1.bbox[1], p2.bbox[1])), j1 = Trunc(std::min(p1.bbox[3], p2.bbox[3]));
    const double eps = g_MathEpsilon;
    // Scales within epsilon of 1 count as 1, which allows the integer path below.
    auto unit = [eps](float v) { return v >= 1 - eps && v <= 1 + eps; };
    const bool rotated = std::fabs(p1.angle) > eps || std::fabs(p2.angle) > eps;
    // Positions and origins come from the data file: widen before subtracting, so that no extreme value overflows.
    auto inside = [&](int k, int64_t u, int64_t v)
    {
        return u >= 0 && u < s[k]->m_width && v >= 0 && v < s[k]->m_height &&
               (!mask[k] || Bit(mask[k], s[k]->MaskStride(), int32_t(u), int32_t(v)));
    };
    if (!rotated && unit(p1.xscale) && unit(p1.yscale) && unit(p2.xscale) && unit(p2.yscale))
    {
        int64_t X[2], Y[2];
        for (int k = 0; k < 2; ++k)
        {
            // The frame's top-left corner in the room: x = 100.4 with origin 16 gives 100 - 16 =
            // 84, so sample 90 reads column 6.
            X[k] = int64_t(Trunc(std::nearbyintf(p[k]->x))) - s[k]->m_xOrigin;
            Y[k] = int64_t(Trunc(std::nearbyintf(p[k]->y))) - s[k]->m_yOrigin;
        }
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j)
                if (inside(0, i - X[0], j - Y[0]) && inside(1, i - X[1], j - Y[1])) return true;
        return false;
    }
    float px[2], py[2];
    Local local[2];
    for (int k = 0; k < 2; ++k)
    {
        // A mirrored frame is shifted by one pixel so that it ends just before its position: with
        // x = 10, scale -1 and origin 0, sample 9 reads column 0 and sample 8 column 1.
        px[k] = p[k]->x - (p[k]->xscale < 0 ? 1.0f : 0.0f);
        py[k] = p[k]->y - (p[k]->yscale < 0 ? 1.0f : 0.0f);
        if (rotated) local[k].Set(p[k]->angle);
    }
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
        {
            bool hit = true;
            // The second sprite is looked at just when the first is solid at this sample.
            for (int k = 0; k < 2 && hit; ++k)
            {
                const float ox = float(s[k]->m_xOrigin), oy = float(s[k]->m_yOrigin);
                float u, v;
                if (rotated)
                    local[k].Map(float(i) - px[k], float(j) - py[k], p[k]->xscale, p[k]->yscale, ox, oy, u, v);
                else
                {
                    u = (float(i) - px[k]) / p[k]->xscale + ox;
                    v = (float(j) - py[k]) / p[k]->yscale + oy;
                }
                // The range is tested on the floats before the cast: -0.4 would truncate to column
                // 0 and count as inside, and a huge value would not fit an int.
                hit = u >= 0 && u < float(s[k]->m_width) && v >= 0 && v < float(s[k]->m_height) &&
                      inside(k, int32_t(u), int32_t(v));
            }
            if (hit) return true;
        }
    return false;
}

bool CSprite::CollisionPoint(const SpritePose& pose, float px, float py) const
{
    // The point is used unrounded. Without a mask this still checks that it falls inside the posed
    // frame, unlike the area tests below.
    if (m_frameCount <= 0) return false;
    return Shape(this, pose).Hit(px, py);
}

bool CSprite::CollisionRectangle(const SpritePose& pose, float left, float top, float right, float bottom) const
{
    const Shape s(this, pose);
    // Without a mask the frame is solid and no sample is taken, so the caller must already have
    // found the box and the rectangle to overlap.
    if (!s.mask) return true;
    if (m_frameCount <= 0) return false;
    // The overlap of box and rectangle, cut to whole coordinates; both ends are sampled.
    const int32_t i0 = Trunc(std::max(pose.bbox[0], left)), i1 = Trunc(std::min(pose.bbox[2], right));
    const int32_t j0 = Trunc(std::max(pose.bbox[1], top)), j1 = Trunc(std::min(pose.bbox[3], bottom));
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
            if (s.Hit(float(i), float(j))) return true;
    return false;
}

bool CSprite::CollisionEllipse(const SpritePose& pose, float l, float t, float r, float b) const
{
    const Shape s(this, pose);
    if (!s.mask) return true;
    if (m_frameCount <= 0) return false;
    // Centre and radii of the ellipse that fills the rectangle.
    const float cx = (r + l) / 2, rx = (r - l) / 2, cy = (b + t) / 2, ry = (b - t) / 2;
    if (rx == 0 || ry == 0) return false; // a degenerate ellipse holds no sample
    const int32_t i0 = Trunc(std::max(pose.bbox[0], l)), i1 = Trunc(std::min(pose.bbox[2], r));
    const int32_t j0 = Trunc(std::max(pose.bbox[1], t)), j1 = Trunc(std::min(pose.bbox[3], b));
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
        {
            const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
            // The rim counts: for 0 to 10 on both axes, (0, 5) gives exactly 1 and is inside,
            // while (1, 1) gives 0.64 + 0.64 and is not. The cheap ellipse test runs before the
            // mask lookup.
            if (ex * ex + ey * ey <= 1 && s.Hit(float(i), float(j))) return true;
        }
    return false;
}

bool CSprite::CollisionLine(const SpritePose& pose, float x1, float y1, float x2, float y2) const
{
    const Shape s(this, pose);
    if (!s.mask) return true;
    if (m_frameCount < 1) return false;
    // A horizontal or vertical segment is a rectangle one sample thick. Handling it here also
    // keeps the slopes below from dividing by zero.
    if (x1 == x2 || y1 == y2)
        return CollisionRectangle(pose, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    // Steps along the longer axis, so neighbouring samples are at most one pixel apart on the
    // other. A steep segment from (0, 0) to (4, 10) is sampled once per row, with row 5 at x = 2.
    if (std::fabs(x2 - x1) < std::fabs(y2 - y1))
    {
        if (y1 > y2)
        {
            // Both coordinates are swapped, so it is the same segment walked in ascending order.
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // Just the rows are clipped to the box; Hit rejects samples whose column lies outside the
        // frame.
        const int32_t j0 = Trunc(std::max(pose.bbox[1], y1)), j1 = Trunc(std::min(pose.bbox[3], y2));
        for (int32_t j = j0; j <= j1; ++j)
            if (s.Hit(x1 + (float(j) - y1) * (x2 - x1) / (y2 - y1), float(j))) return true;
        return false;
    }
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The same walk by columns: from (0, 0) to (10, 4), column 5 is sampled at y = 2.
    const int32_t i0 = Trunc(std::max(pose.bbox[0], x1)), i1 = Trunc(std::min(pose.bbox[2], x2));
    for (int32_t i = i0; i <= i1; ++i)
        if (s.Hit(float(i), y1 + (float(i) - x1) * (y2 - y1) / (x2 - x1))) return true;
    return false;
}
