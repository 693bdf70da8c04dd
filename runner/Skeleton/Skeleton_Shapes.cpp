// A posed skeleton's bounds and its collision tests against points, segments, rectangles, ellipses, other skeletons
// and sprite masks.
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"

#include "Instance/Instance.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// A pixel coordinate of a scan, kept where an int32 holds it.
int32_t Pixel(double v)
{
    // Converting a double outside int32's range is undefined, hence the clamp to plus or minus
    // 2^30. That also leaves the scan loops room to step past their last value. Fractions are cut
    // towards zero.
    return int32_t(std::clamp(v, -1073741824.0, 1073741824.0));
}

} // namespace

void CSkeletonInstance::PoseBounds(const SpritePose& pose)
{
    // Overwrites the instance's current pose, so the polygons in m_bounds stand at the tested
    // position afterwards, not where the instance was before.
    Pose(pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle, nullptr, nullptr);
}

bool CSkeletonInstance::GetBoundingBox(float rect[4], float frame, float x, float y, float xscale, float yscale,
                                       float angle)
{
    // Looks at the count from the last update, before this call poses anything.
    if (!m_bounds || !m_bounds->count) return false;
    const CSprite* sprite = SpriteOwnerInstance ? Sprite_Get(SpriteOwnerInstance->m_spriteIndex) : nullptr;
    Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    // Adding a half before truncating rounds positive coordinates to the nearest: 10.6 becomes 11.
    rect[0] = float(std::trunc(m_bounds->minX + 0.5f));
    rect[1] = float(std::trunc(m_bounds->minY + 0.5f));
    rect[2] = float(std::trunc(m_bounds->maxX + 0.5f));
    rect[3] = float(std::trunc(m_bounds->maxY + 0.5f));
    return true;
}

bool CSkeletonInstance::GetMinMax(float out[4])
{
    if (!m_bounds || !m_skeleton) return false;
    // Measures the bones as they currently stand, without applying a frame or a new position. The
    // matrices have to be refreshed before the polygons are built from them. Unlike
    // GetBoundingBox, the result is not rounded.
    m_skeleton->UpdateWorldTransform();
    m_bounds->Update(*m_skeleton, true);
    if (!m_bounds->count) return false;
    out[0] = m_bounds->minX, out[1] = m_bounds->minY, out[2] = m_bounds->maxX, out[3] = m_bounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetBoundsCount()
{
    if (!m_bounds || !m_skeleton) return 0;
    // The world transform is not refreshed, as the number of boxes depends only on what the slots
    // wear.
    m_bounds->Update(*m_skeleton, true);
    return int32_t(m_bounds->count);
}

bool CSkeletonInstance::GetBoundsPolygon(int32_t index, std::string* name, int32_t* count, std::vector<float>* vertices)
{
    if (!m_bounds || !m_skeleton || index < 0) return false;
    m_skeleton->UpdateWorldTransform();
    m_bounds->Update(*m_skeleton, true);
    // Compared with count because boxes may hold leftovers of an earlier update. The index counts
    // bounding boxes in slot order, not slots.
    if (size_t(index) >= m_bounds->count) return false;
    const Kit::Bounds::Box& box = m_bounds->boxes[size_t(index)];
    if (name) *name = box.attachment->name;
    // Corners, not floats: a polygon of 8 floats reports 4. Each output is optional.
    if (count) *count = int32_t(box.polygon.size() / 2);
    if (vertices) *vertices = box.polygon;
    return true;
}

bool CSkeletonInstance::CollisionPoint(const SpritePose& pose, float px, float py)
{
    if (!m_bounds) return false;
    PoseBounds(pose);
    return m_bounds->ContainsPoint(px, py) != nullptr;
}

bool CSkeletonInstance::CollisionLine(const SpritePose& pose, float x1, float y1, float x2, float y2)
{
    if (!m_bounds) return false;
    PoseBounds(pose);
    return m_bounds->IntersectsSegment(x1, y1, x2, y2) != nullptr;
}

bool CSkeletonInstance::CollisionRectangle(const SpritePose& pose, float x1, float y1, float x2, float y2)
{
    if (!m_bounds) return false;
    PoseBounds(pose);
    const Kit::Bounds& b = *m_bounds;
    // Tests one diagonal and then the four sides against the polygons' edges. The diagonal can
    // meet a polygon lying wholly inside the rectangle, which none of the sides would touch.
    return b.IntersectsSegment(x1, y1, x2, y2) || b.IntersectsSegment(x1, y1, x2, y1) ||
           b.IntersectsSegment(x2, y1, x2, y2) || b.IntersectsSegment(x2, y2, x1, y2) ||
           b.IntersectsSegment(x1, y2, x1, y1);
}

bool CSkeletonInstance::CollisionSkeleton(const SpritePose& pose, CSkeletonInstance& other, const SpritePose& otherPose)
{
    if (!m_bounds || !other.m_bounds) return false;
    // Both skeletons must be posed before any comparison, since the edges of one are tested
    // against the polygons of the other in the same coordinates.
    PoseBounds(pose);
    other.PoseBounds(otherPose);
    const Kit::Bounds& o = *other.m_bounds;
    for (size_t i = 0; i < o.count; ++i)
    {
        const std::vector<float>& p = o.boxes[i].polygon;
        const size_t n = p.size();
        for (size_t k = 0; k + 1 < n; k += 2)
        {
            // Wraps to the first corner, so the closing edge is tested too.
            const size_t next = (k + 2) % n;
            if (m_bounds->IntersectsSegment(p[k], p[k + 1], p[next], p[next + 1])) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollisionEllipse(const SpritePose& pose, float left, float top, float right, float bottom)
{
    if (!m_bounds) return false;
    PoseBounds(pose);
    const Kit::Bounds& b = *m_bounds;
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float rx = (right - left) / 2, ry = (bottom - top) / 2;
    // Pixels of the ellipse within the bounds box (room coordinates) that the polygons contain.
    const int32_t i0 = Pixel(std::max(b.minX, left)), i1 = Pixel(std::min(b.maxX, right));
    const int32_t j0 = Pixel(std::max(b.minY, top)), j1 = Pixel(std::min(b.maxY, bottom));
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
        {
            const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
            // Written as a negation so that the NaN from 0 / 0 on an ellipse without width or
            // height is rejected. For an ellipse from 0 to 10 on both axes, pixel (1, 1) gives
            // 0.64 + 0.64 = 1.28 and is skipped.
            if (!(ex * ex + ey * ey <= 1)) continue;
            if (b.ContainsPoint(float(i), float(j))) return true;
        }
    return false;
}

bool CSkeletonInstance::CollisionSprite(const SpritePose& pose, const CSprite* sprite, const SpritePose& otherPose)
{
    if (!sprite || sprite->m_frameCount <= 0 || !m_bounds) return false;
    PoseBounds(pose);
    const Kit::Bounds& b = *m_bounds;
    const uint8_t* mask = sprite->GetMask(int32_t(otherPose.frame));
    // Relies on the caller having filled otherPose.bbox with the sprite's box in room coordinates;
    // pixels outside it are not tested.
    const int32_t i0 = Pixel(std::max(b.minX, otherPose.bbox[0])), i1 = Pixel(std::min(b.maxX, otherPose.bbox[2]));
    const int32_t j0 = Pixel(std::max(b.minY, otherPose.bbox[1])), j1 = Pixel(std::min(b.maxY, otherPose.bbox[3]));
    // Negated because the scan goes backwards, from a room pixel to the sprite's unrotated image.
    const double a = -double(otherPose.angle) * kPi / 180.0;
    const double sa = std::sin(a), ca = std::cos(a);
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
        {
            const double dx = i - otherPose.x, dy = j - otherPose.y;
            // Undoes position, rotation and scale in that order, then adds the origin. At angle 0
            // with xscale 2, x 100 and origin 8, room column 110 gives 10 / 2 + 8 = 13.
            const double uf = (dy * sa + dx * ca) / otherPose.xscale + sprite->m_xOrigin;
            const double vf = (dy * ca - dx * sa) / otherPose.yscale + sprite->m_yOrigin;
            // Checked before the conversion to int, and negated so that the NaN or infinity from a
            // zero scale is rejected as well.
            if (!(uf > -1 && vf > -1 && uf < sprite->m_width && vf < sprite->m_height)) continue;
            const int32_t u = int32_t(uf), v = int32_t(vf);
            if (u < 0 || v < 0 || u >= sprite->m_width || v >= sprite->m_height) continue;
            // Without a mask the sprite's whole rectangle counts as solid.
            if (mask && !sprite->TestMaskBit(u, v, mask)) continue;
            if (b.ContainsPoint(float(i), float(j))) return true;
        }
    return false;
}

void CSkeletonSprite::FindSlotsAtPoint(CInstance* instance, float frame, float px, float py, int32_t list)
{
    if (!DsList_Get(list)) return;
    // Cleared before the instance is looked at, so a missing skeleton leaves an empty list instead
    // of old results.
    DsList_Clear(list);
    // Has to precede Pose, which places the skeleton in room coordinates. The flag is global and
    // stays set after this call.
    Kit::Kit_SetYDown(true);
    CSkeletonInstance* k = instance ? instance->GetSkeletonInstance() : nullptr;
    if (!k || !k->Skeleton()) return;
    k->Pose(frame, instance->m_x, instance->m_y, instance->m_imageXScale, instance->m_imageYScale,
            instance->m_imageAngle, instance, nullptr);
    const Kit::Skeleton& s = *k->Skeleton();
    // The sign tells on which side of the line from a to b the point lies; 0 means exactly on it.
    auto E = [&](const float* a, const float* b) { return (b[1] - a[1]) * (px - a[0]) - (b[0] - a[0]) * (py - a[1]); };
    std::vector<const std::string*> hits;
    std::vector<float> world;
    for (int32_t index : s.drawOrder)
    {
        const Kit::Slot& slot = s.slots[size_t(index)];
        const Kit::Attachment* a = slot.attachment;
        if (!a) continue;
        bool hit = false;
        if (a->kind == Kit::AttachmentKind::Region)
        {
            float p[8];
            Kit::Attachment_WorldVertices(*a, s, slot, p);
            // The corners are taken in order round the quad, and the point has to be on the same
            // side of all four edges. The comparisons are strict, so a point on the border is no
            // hit.
            hit = E(p, p + 2) < 0 && E(p + 4, p + 6) < 0 && E(p + 2, p + 4) < 0 && E(p + 6, p) < 0;
        }
        else if (a->kind == Kit::AttachmentKind::Mesh || a->kind == Kit::AttachmentKind::BoundingBox)
        {
            world.resize(size_t(a->worldVerticesLength));
            Kit::Attachment_WorldVertices(*a, s, slot, world.data());
            const float* w = world.data();
            if (a->kind == Kit::AttachmentKind::Mesh)
            {
                // Stops at the first triangle that contains the point, so a slot is listed at most
                // once.
                for (size_t t = 0; !hit && t + 2 < a->triangles.size(); t += 3)
                {
                    // Triangle entries count vertices while w holds x, y pairs, hence the
                    // doubling.
                    const float* t0 = w + a->triangles[t] * 2u;
                    const float* t1 = w + a->triangles[t + 1] * 2u;
                    const float* t2 = w + a->triangles[t + 2] * 2u;
                    hit = E(t0, t1) < 0 && E(t1, t2) < 0 && E(t2, t0) < 0;
                }
            }
            else if (world.size() >= 6)
            {
                // Assumed inside until an edge says otherwise, which works for convex polygons.
                // The size check above matters here, as a polygon without edges would otherwise
                // count as hit.
                hit = true;
                for (size_t i = 0; hit && i + 1 < world.size(); i += 2)
                    hit = E(w + i, w + (i + 2) % world.size()) > 0;
            }
        }
        if (hit) hits.push_back(&slot.data->name);
    }
    // The list is looked up again under the lock, because the first lookup was made without it and
    // the list may have gone since.
    DsMutexGuard lock;
    CDS_List* l = DsList_Get(list);
    if (!l) return;
    // Walked backwards so that the slot drawn last, which lies on top, comes first in the list.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    {
        RValue v;
        v.SetString((*it)->c_str());
        l->Add(v);
        v.Free();
    }
}
