// The sprite draw family: frame selection, view culling, dispatch by kind, and the direct entries of compiled code.
#include "Sprite/Sprite_Draw.h"

#include "Sprite/Sprite_NineSlice.h"
#include "Sprite/Sprite_Vector.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"

#include "Base/ProfileMarkers.h"
#include "Graphics/Graphics_Matrix.h"
#include "Instance/Instance.h"
#include "Platform/Console.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Table.h"
#include "Resource/Skeleton.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cmath>

// Draws sprite frames, whole, in part, stretched or tiled, for the CSprite methods and the free
// Draw_ functions. A typical method drops what cannot be drawn, wraps the frame number into range,
// culls by radius, and then hands vector, skeleton and nine-slice sprites to their own routines.
// Bitmap frames go to the texture calls, by page entry when m_entries is set and by frame texture
// otherwise, and a false result is logged. Draw_Self and Draw_SpriteExt keep this pointer set
// while they draw; it is null again afterwards.
CInstance* SpriteOwnerInstance = nullptr;
// Non-zero makes both Visible and QuadVisible pass everything.
uint8_t g_SpriteNoCull = 0;

namespace
{

// CSprite methods take angles in degrees. Vector, skeleton and nine-slice routines get them
// unchanged, while the texture calls get radians.
constexpr float kDegToRad = 3.1415927f / 180.0f;

// Sets the owner instance for the duration of a draw.
struct OwnerScope
{
    explicit OwnerScope(CInstance* i) { SpriteOwnerInstance = i; }
    // Leaves null, not the earlier owner, whichever way the draw function returns.
    ~OwnerScope() { SpriteOwnerInstance = nullptr; }
    // A copy's destructor would clear the owner while the first scope is still drawing.
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;
};

// The square of half-side r around (x, y) touches the view's culling rectangle. One multiply (by the caller) and four
// compares; the rectangle is recomputed only after a matrix change marked it stale.
bool Visible(const CSprite& s, float x, float y, float r)
{
    // Skeleton entries are loaded with a cull radius of 0, which would make the test below judge
    // them by their origin alone.
    if (g_SpriteNoCull || s.m_kind == SPRITE_KIND_SKELETON) return true;
    if (g_CullBounds.stale) GR_UpdateCullRect();
    const CullBounds& c = g_CullBounds;
    // Each compare allows the centre to lie up to r outside one edge. With the left edge at 0 and
    // r = 16, x = -10 passes (16 >= 10) and x = -20 fails (16 < 20).
    if (r >= c.top - y && r >= y - c.bottom && r >= c.left - x && r >= x - c.right) return true;
    // A miss is final without room layers. With them, an active camera that is not 2D overrules
    // it, because the flat rectangle does not describe what such a camera sees.
    if (!g_RoomLayersEnabled) return false;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return camera && !camera->Is2D();
}

// The larger axis decides, so the square holds the sprite at any angle. The absolute values matter
// for mirrored sprites: radius 20 at scales -2 and 1 gives 40, where a signed maximum would give
// 20.
float ScaledRadius(const CSprite& s, float xscale, float yscale)
{
    const float r = float(s.m_cullRadius);
    return std::max(std::fabs(r * xscale), std::fabs(r * yscale));
}

// Callers test this before Sprite_WrapFrame, so the wrap gets a count above zero. A negative frame
// is refused for sequence sprites; for others it goes on to the wrap.
bool SkipFrame(const CSprite& s, double frame)
{
    return s.m_frameCount <= 0 || (s.m_sequenceData && frame < 0);
}

// The number tells which draw method failed and whether it went by page entry or by texture; 0
// leaves it out of the message.
void Failed(const CSprite& s, int number)
{
    if (number)
        g_DebugConsole->Output("Error attempting to draw sprite (%d) %s\n", number, s.m_name ? s.m_name : "");
    else
        g_DebugConsole->Output("Error attempting to draw sprite %s\n", s.m_name ? s.m_name : "");
}

// Kinds other than bitmap, and bitmaps with nine-slice on; true when the draw was handled here.
bool DrawOtherKinds(CSprite& s, int32_t n, float frame, float x, float y, float xscale, float yscale, float angle,
                    int32_t colour, float alpha)
{
    switch (s.m_kind)
    {
    case SPRITE_KIND_VECTOR:
        Vector_DrawFrame(s, n, float(s.m_xOrigin), float(s.m_yOrigin), x, y, xscale, yscale, angle, uint32_t(colour),
                         alpha);
        return true;
    // Takes the frame as asked, fraction included, where the other kinds take the wrapped whole
    // number n.
    case SPRITE_KIND_SKELETON:
        Skeleton_DrawSprite(s, frame, x, y, xscale, yscale, angle, colour, alpha);
        return true;
    default:
        break;
    }
    // Vector and skeleton sprites have returned by now, so their nine-slice data is not consulted
    // here.
    if (s.NineSliceOn())
    {
        // Nine-slice takes the final size instead of a scale: a width of 32 at scale 2 is passed
        // as 64, and a negative scale gives a negative size.
        NineSlice_Draw(*s.m_nineSlice, s, x, y, float(s.m_width) * xscale, float(s.m_height) * yscale, angle, colour,
                       alpha, n, false);
        return true;
    }
    return false;
}

// Whether the quad a page entry's frame makes about (x, y) (as the texture draw lays it: the crop rectangle about
// the origin, scaled, then rotated unless the angle is below a thousandth of a radian) touches the view's culling
// rectangle. The radius test before it keeps a sprite's whole frame; a quad wholly beside the view draws no pixel
// and, left out, does not break the batch around it either.
bool QuadVisible(const CSprite& s, const TexturePageEntry& e, float x, float y, float xscale, float yscale,
                 float radians)
{
    if (g_SpriteNoCull) return true;
    // Corner offsets from (x, y) before rotation: with origin 16, crop offset 4 and scale 2, left
    // is (4 - 16) * 2 = -24.
    const float left = (e.xOffset - float(s.m_xOrigin)) * xscale, top = (e.yOffset - float(s.m_yOrigin)) * yscale;
    // A crop size of zero or less counts as 1, so the quad keeps some extent at any non-zero
    // scale.
    const float w = float(std::max<int16_t>(e.cropWidth, 1)) * xscale,
                h = float(std::max<int16_t>(e.cropHeight, 1)) * yscale;
    const float px[4] = {left, left + w, left + w, left}, py[4] = {top, top, top + h, top + h};
    // Has to agree with the threshold in the texture draw, or the tested quad would differ from
    // the drawn one. An angle of 0.05 degrees is about 0.00087 radians and counts as unrotated.
    const bool rotated = !(std::fabs(radians) < 0.001f);
    const float cs = rotated ? std::cos(radians) : 1.0f, sn = rotated ? std::sin(radians) : 0.0f;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Positive angles turn counter-clockwise with y pointing down: at 90 degrees the corner
        // (10, 0) lands at (x, y - 10).
        const float qx = rotated ? x + cs * px[i] + sn * py[i] : x + px[i];
        const float qy = rotated ? y - sn * px[i] + cs * py[i] : y + py[i];
        // The first corner seeds the bounds. All four are compared because rotation or a negative
        // scale can make any of them the extreme one.
        minX = i ? std::min(minX, qx) : qx, maxX = i ? std::max(maxX, qx) : qx;
        minY = i ? std::min(minY, qy) : qy, maxY = i ? std::max(maxY, qy) : qy;
    }
    if (g_CullBounds.stale) GR_UpdateCullRect();
    const CullBounds& c = g_CullBounds;
    // Edges that only touch count as visible.
    if (maxX >= c.left && minX <= c.right && maxY >= c.top && minY <= c.bottom) return true;
    if (!g_RoomLayersEnabled) return false;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return camera && !camera->Is2D();
}

// The bitmap frame drawn transformed about the origin.
void DrawFrameExt(CSprite& s, int32_t n, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                  float alpha, int entryFailure, int textureFailure)
{
    const float radians = angle * kDegToRad;
    bool ok;
    int number;
    if (s.m_entries)
    {
        // A quad out of view returns without a message, as nothing failed. A null entry skips this
        // test and goes on to the texture call, whose result decides whether a failure is logged.
        if (const TexturePageEntry* e = s.Entry(n); e && !QuadVisible(s, *e, x, y, xscale, yscale, radians)) return;
        ok = Texture_DrawExtEntry(s.Entry(n), float(s.m_xOrigin), float(s.m_yOrigin), x, y, xscale, yscale, radians,
                                  colour, alpha);
        number = entryFailure;
    }
    else
    {
        ok = Texture_DrawExt(s.FrameTexture(n), float(s.m_xOrigin), float(s.m_yOrigin), x, y, xscale, yscale, radians,
                             colour, alpha);
        number = textureFailure;
    }
    if (!ok) Failed(s, number);
}

// The bitmap frame drawn untransformed with its top-left at (x - origin, y - origin), white, draw alpha.
void DrawFrameSimple(CSprite& s, int32_t n, float x, float y, int entryFailure, int textureFailure)
{
    const float l = x - float(s.m_xOrigin), t = y - float(s.m_yOrigin);
    if (s.m_entries)
    {
        if (!Texture_DrawSimpleEntry(s.Entry(n), l, t)) Failed(s, entryFailure);
    }
    else if (!Texture_DrawSimple(s.FrameTexture(n), l, t))
        Failed(s, textureFailure);
}

// Reports the error itself; on true the caller has only to return.
bool RefuseNineSlice(const CSprite& s)
{
    if (!s.NineSliceOn()) return false;
    Error_Report("This function can't be used to draw sprites that have nine-slice drawing enabled");
    return true;
}

// A vector frame repeated across and down the region as asked, from the tile at (x, y).
void DrawTiledVector(CSprite& s, int32_t n, float x, float y, float xscale, float yscale, bool across, bool down,
                     float left, float top, float width, float height, int32_t colour, float alpha)
{
    // The step between tiles must be positive even when mirrored, so it uses absolute scales,
    // while the signed ones still go to the draw call.
    const float tw = float(s.m_width) * std::fabs(xscale), th = float(s.m_height) * std::fabs(yscale);
    // Written as negated compares so that NaN is refused along with zero; both sizes are divisors
    // below.
    if (!(tw > 0) || !(th > 0)) return;
    float sx = x, sy = y;
    int64_t columns = 1, rows = 1;
    if (across)
    {
        // Moves the start back by whole tiles to before the region's left edge. fmod keeps the
        // sign of x - left, so the remainder lies between -tw and tw, and taking off one more tw
        // puts it below left in either case. With left 0 and tw 32, x = 10 starts at -22 and x =
        // -10 at -42.
        sx = std::fmod(x - left, tw) + left - tw;
        // Rounds the width up to whole tiles and adds two for the early start: width 100 with tw
        // 32 gives 4 + 2 = 6 columns.
        columns = int64_t((width + tw - 1) / tw) + 2;
    }
    if (down)
    {
        sy = std::fmod(y - top, th) + top - th;
        rows = int64_t((height + th - 1) / th) + 2;
    }
    // Positions are worked out from the index, not by repeated adding, so rounding errors do not
    // build up along a row. A direction not asked for keeps its single tile at x or y.
    for (int64_t j = 0; j < rows; ++j)
        for (int64_t i = 0; i < columns; ++i)
            Vector_DrawFrame(s, n, float(s.m_xOrigin), float(s.m_yOrigin), sx + float(i) * tw, sy + float(j) * th,
                             xscale, yscale, 0, uint32_t(colour), alpha);
}

// A frame number from a float, truncated toward zero and kept in range.
double Truncated(float f)
{
    // 2.9 gives 2, and -0.5 gives zero, where floor would give -1.
    return std::trunc(double(f));
}

} // namespace

void CSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha)
{
    if (SkipFrame(*this, frame)) return;
    ProfileMarker marker(PROFILE_ENGINE, 15);
    // Rounds down, where DrawSimple and the instance draws truncate, so a frame of -0.5 goes to
    // the wrap as -1 here and as zero there.
    const int32_t n = Sprite_WrapFrame(std::floor(double(frame)), m_frameCount);
    // Tested before the dispatch by kind, so vector and nine-slice sprites out of view cost no
    // draw either.
    if (!Visible(*this, x, y, ScaledRadius(*this, xscale, yscale))) return;
    if (DrawOtherKinds(*this, n, frame, x, y, xscale, yscale, angle, colour, alpha)) return;
    DrawFrameExt(*this, n, x, y, xscale, yscale, angle, colour, alpha, 0, 0);
}

void CSprite::DrawInstance(CInstance* i)
{
    // Tests the frame count alone, so a negative image index does not stop a sequence sprite here
    // as it does in Draw.
    if (!i || m_frameCount <= 0) return;
    ProfileMarker marker(PROFILE_ENGINE, 15);
    if (!Visible(*this, i->m_x, i->m_y, ScaledRadius(*this, i->m_imageXScale, i->m_imageYScale))) return;
    const int32_t n = Sprite_WrapFrame(Truncated(i->GetImageIndex()), m_frameCount);
    const int32_t colour = int32_t(i->m_imageBlend);
    if (DrawOtherKinds(*this, n, i->GetImageIndex(), i->m_x, i->m_y, i->m_imageXScale, i->m_imageYScale,
                       i->m_imageAngle, colour, i->m_imageAlpha))
        return;
    DrawFrameExt(*this, n, i->m_x, i->m_y, i->m_imageXScale, i->m_imageYScale, i->m_imageAngle, colour, i->m_imageAlpha,
                 3, 4);
}

// Ignores the instance's scale, angle, blend and alpha. The unscaled radius in the cull test
// matches that, as do the fixed values given to the other kinds.
void CSprite::DrawInstanceUntransformed(CInstance* i)
{
    if (!i || m_frameCount <= 0) return;
    ProfileMarker marker(PROFILE_ENGINE, 16);
    if (!Visible(*this, i->m_x, i->m_y, float(m_cullRadius))) return;
    const int32_t n = Sprite_WrapFrame(Truncated(i->GetImageIndex()), m_frameCount);
    if (DrawOtherKinds(*this, n, i->GetImageIndex(), i->m_x, i->m_y, 1.0f, 1.0f, 0.0f, int32_t(0xFFFFFFFF), 1.0f))
        return;
    DrawFrameSimple(*this, n, i->m_x, i->m_y, 9, 8);
}

void CSprite::DrawSimple(float frame, float x, float y)
{
    ProfileMarker marker(PROFILE_ENGINE, 16);
    if (SkipFrame(*this, frame)) return;
    const int32_t n = Sprite_WrapFrame(Truncated(frame), m_frameCount);
    if (!Visible(*this, x, y, float(m_cullRadius))) return;
    // Vector, skeleton and nine-slice routines take full parameters, so the plain draw is spelled
    // out for them as scale 1, angle 0, white and alpha 1.
    if (DrawOtherKinds(*this, n, frame, x, y, 1.0f, 1.0f, 0.0f, int32_t(0xFFFFFFFF), 1.0f)) return;
    DrawFrameSimple(*this, n, x, y, 7, 6);
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float w, float h, float x, float y, float xscale,
                          float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha)
{
    if (SkipFrame(*this, frame) || m_kind != SPRITE_KIND_BITMAP) return;
    const int32_t n = Sprite_WrapFrame(frame, m_frameCount);
    // Culled about the centre of the part after rotation; the margin is half the part's diagonal at the larger scale
    // (its size, so two negative scales do not make it negative).
    const float a = angle * kDegToRad, s = std::max(xscale, yscale);
    // (x, y) is the part's top-left corner and the point it turns about. A part 40 by 20 at scale
    // 1 has its centre at (x + 20, y + 10) unrotated and at (x + 10, y - 20) at 90 degrees.
    const float cx = (std::cos(a) * w / 2 + std::sin(a) * h / 2) * s + x;
    const float cy = y - (std::sin(a) * w / 2 - std::cos(a) * h / 2) * s;
    // For that 40 by 20 part the margin is about 22.4, enough at any angle.
    const float r = std::fabs(std::sqrt(w * w + h * h) * s / 2);
    if (!Visible(*this, cx, cy, r)) return;
    // Comes after the cull, so a nine-slice sprite reports the error only when the part may be in
    // view.
    if (RefuseNineSlice(*this)) return;
    bool ok;
    int number;
    if (m_entries)
    {
        ok = Texture_DrawGeneralEntry(Entry(n), left, top, w, h, x, y, xscale, yscale, angle * kDegToRad, c1, c2, c3,
                                      c4, alpha);
        number = 14;
    }
    else
    {
        ok = Texture_DrawGeneral(FrameTexture(n), left, top, w, h, x, y, xscale, yscale, angle * kDegToRad, c1, c2, c3,
                                 c4, alpha);
        number = 15;
    }
    if (!ok) Failed(*this, number);
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                       float yscale, int32_t colour, float alpha)
{
    if (SkipFrame(*this, frame) || m_kind != SPRITE_KIND_BITMAP) return;
    const int32_t n = Sprite_WrapFrame(frame, m_frameCount);
    // There is no cull test in this method, so a nine-slice sprite reports the error wherever the
    // part lies.
    if (RefuseNineSlice(*this)) return;
    if (m_entries)
    {
        if (!Texture_DrawPartEntry(Entry(n), left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha))
            Failed(*this, 12);
    }
    else if (!Texture_DrawPart(FrameTexture(n), left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha))
        Failed(*this, 13);
}

// The caller gives all four corners, so origin, scale and angle play no part. The only route is by
// page entry: a sprite without m_entries draws nothing and logs nothing.
void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      int32_t colour, float alpha)
{
    if (SkipFrame(*this, frame)) return;
    const int32_t n = Sprite_WrapFrame(frame, m_frameCount);
    if (RefuseNineSlice(*this)) return;
    if (!m_entries) return;
    if (!Texture_DrawPosEntry(Entry(n), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) Failed(*this, 5);
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float width, float height, int32_t colour, float alpha)
{
    // The sprite's own size is tested too because it divides the target size below.
    if (SkipFrame(*this, frame) || width <= 0 || height <= 0 || m_width <= 0 || m_height <= 0) return;
    const int32_t n = Sprite_WrapFrame(frame, m_frameCount);
    // Turns the target size into a scale: a sprite 64 wide stretched to 160 gets 2.5. The origin
    // is passed as 0 in the scaled draws below, so (x, y) is the top-left corner whatever the
    // sprite's origin.
    const float sx = width / float(m_width), sy = height / float(m_height);
    if (m_kind == SPRITE_KIND_VECTOR)
    {
        Vector_DrawFrame(*this, n, 0, 0, x, y, sx, sy, 0, uint32_t(colour), alpha);
        return;
    }
    if (m_kind == SPRITE_KIND_SKELETON) return;
    // The target size is passed directly, so the scales worked out above are not used on this
    // path.
    if (NineSliceOn())
    {
        NineSlice_Draw(*m_nineSlice, *this, x, y, width, height, 0.0f, colour, alpha, n, true);
        return;
    }
    if (m_entries)
    {
        if (!Texture_DrawExtEntry(Entry(n), 0, 0, x, y, sx, sy, 0, colour, alpha)) Failed(*this, 10);
    }
    else if (!Texture_DrawExt(FrameTexture(n), 0, 0, x, y, sx, sy, 0, colour, alpha))
        Failed(*this, 11);
}

// The region limits reach the vector and frame-texture routes; the page-entry call is not given
// them. Skeleton sprites are left out without a message.
void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool across, bool down,
                        float regionLeft, float regionTop, float regionWidth, float regionHeight, int32_t colour,
                        float alpha)
{
    if (SkipFrame(*this, frame)) return;
    const int32_t n = Sprite_WrapFrame(frame, m_frameCount);
    if (m_kind == SPRITE_KIND_VECTOR)
    {
        DrawTiledVector(*this, n, x, y, xscale, yscale, across, down, regionLeft, regionTop, regionWidth, regionHeight,
                        colour, alpha);
        return;
    }
    if (m_kind == SPRITE_KIND_SKELETON) return;
    if (RefuseNineSlice(*this)) return;
    if (m_entries)
    {
        if (!Texture_DrawTiledEntry(Entry(n), float(m_xOrigin), float(m_yOrigin), x, y, xscale, yscale, across, down,
                                    colour, alpha))
            Failed(*this, 16);
    }
    else if (!Texture_DrawTiled(FrameTexture(n), float(m_xOrigin), float(m_yOrigin), x, y, xscale, yscale, across, down,
                                regionLeft, regionTop, regionWidth, regionHeight, colour, alpha))
        Failed(*this, 17);
}

// ---- direct entries ----

void Draw_Self(CInstance* instance)
{
    if (!instance) return;
    CSprite* s = Sprite_Get(instance->m_spriteIndex);
    if (!s)
    {
        Error_Report("Trying to draw non-existing sprite.");
        return;
    }
    // Created after the lookup, so the owner is not touched when the sprite does not exist, and
    // lasts until the function returns.
    OwnerScope owner(instance);
    s->Draw(instance->GetImageIndex(), instance->m_x, instance->m_y, instance->m_imageXScale, instance->m_imageYScale,
            instance->m_imageAngle, int32_t(instance->m_imageBlend), instance->m_imageAlpha);
}

namespace
{

// A negative subimage stands for the instance's current frame: -1 with an image index of 2.7 gives
// 2. Without an instance the negative value goes through, and SkipFrame then refuses it for
// sequence sprites.
float Subimage(CInstance* instance, float subimage)
{
    if (subimage < 0 && instance) return float(Truncated(instance->GetImageIndex()));
    return subimage;
}

} // namespace

void Draw_Sprite(CInstance* instance, int32_t sprite, float subimage, float x, float y)
{
    subimage = Subimage(instance, subimage);
    CSprite* s = Sprite_Get(sprite);
    if (!s)
    {
        Error_Report("Unable to render sprite %d\n", sprite);
        return;
    }
    // No owner is set on this path, unlike in Draw_SpriteExt.
    s->DrawSimple(subimage, x, y);
}

void Draw_SpriteExt(CInstance* instance, int32_t sprite, float subimage, float x, float y, float xscale, float yscale,
                    float angle, int32_t colour, float alpha)
{
    subimage = Subimage(instance, subimage);
    CSprite* s = Sprite_Get(sprite);
    if (!s)
    {
        Error_Report("Unable to render sprite %d\n", sprite);
        return;
    }
    OwnerScope owner(instance);
    // Keeps the low 24 bits of the colour, so 0xFF112233 becomes 0x112233; opacity comes from
    // alpha alone. Draw_Self passes the instance's blend unmasked.
    s->Draw(subimage, x, y, xscale, yscale, angle, colour & 0xFFFFFF, alpha);
}
