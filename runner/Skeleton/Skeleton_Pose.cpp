// Posed skeletons: skins, attachments and their world vertices, bones' world transforms, bounds and clipping.
#include "Skeleton/Skeleton_Kit.h"

#include <algorithm>
#include <cmath>

namespace Kit
{

namespace
{

constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979323846f;
// One flag for all skeletons. UpdateWorldTransform reads it, so it has to be set before posing.
bool g_yDown = false;

} // namespace

void Kit_SetYDown(bool down)
{
    // Skeletons already posed keep their old orientation until their next UpdateWorldTransform.
    g_yDown = down;
}

bool Kit_YDown()
{
    return g_yDown;
}

// ---- Attachments and skins ----

void Attachment::UpdateOffset()
{
    // Works out the four corners in the bone's space and their UVs, so that per-frame work is just
    // one matrix per corner. It has to be called again whenever size, scale, rotation, position or
    // region changes.
    if (!region) return;
    // A missing original size counts as 1 to keep the divisions below defined.
    const float ow = region->originalWidth > 0 ? float(region->originalWidth) : 1.0f;
    const float oh = region->originalHeight > 0 ? float(region->originalHeight) : 1.0f;
    // Attachment units per region pixel, including the attachment's own scale.
    const float rsx = width / ow * scaleX;
    const float rsy = height / oh * scaleY;
    // The full untrimmed image is centred on the origin and the packed part placed within it. With
    // width and original width 100, scale 1, offsetX 20 and a packed width of 60, lx is -50 + 20 =
    // -30 and lx2 is 30.
    const float lx = -width / 2 * scaleX + region->offsetX * rsx;
    const float ly = -height / 2 * scaleY + region->offsetY * rsy;
    const float lx2 = lx + float(region->width) * rsx;
    const float ly2 = ly + float(region->height) * rsy;
    const float c = std::cos(rotation * kDegRad), s = std::sin(rotation * kDegRad);
    // Corners: bottom left, top left, top right, bottom right (Y up).
    const float corners[8] = {lx, ly, lx, ly2, lx2, ly2, lx2, ly};
    for (int i = 0; i < 4; ++i)
    {
        // Rotation comes before the shift by x and y, so the attachment turns about its own
        // centre.
        const float px = corners[i * 2], py = corners[i * 2 + 1];
        offset[i * 2] = px * c - py * s + x;
        offset[i * 2 + 1] = px * s + py * c + y;
    }
    // In the corner order used above; V grows downwards, so the bottom left corner takes (0, 1).
    static const float st[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        region->Uv(st[i * 2], st[i * 2 + 1], uvs[i * 2], uvs[i * 2 + 1]);
}

void Attachment::UpdateMeshUvs()
{
    // Sized even without a region, so meshUvs always has as many entries as regionUvs.
    meshUvs.resize(regionUvs.size());
    if (!region) return;
    for (size_t i = 0; i + 1 < regionUvs.size(); i += 2)
        region->Uv(regionUvs[i], regionUvs[i + 1], meshUvs[i], meshUvs[i + 1]);
}

void Attachment_Retain(Attachment* attachment)
{
    // Attachments are shared between skins and the instances' created lists, so each holder counts
    // its own reference. The pointer in a slot is not counted.
    if (attachment) ++attachment->refs;
}

void Attachment_Release(Attachment* attachment)
{
    // The last release deletes the object, so a holder must not touch its pointer afterwards.
    if (attachment && --attachment->refs <= 0) delete attachment;
}

Skin::~Skin()
{
    for (Entry& e : entries)
        Attachment_Release(e.attachment);
}

void Skin::Set(int32_t slot, const std::string& attachmentName, Attachment* attachment)
{
    // Retained before the old entry is released: setting the same attachment again with a single
    // reference goes 1, 2, 1 instead of reaching 0 and being deleted.
    Attachment_Retain(attachment);
    for (Entry& e : entries)
        if (e.slot == slot && e.name == attachmentName)
        {
            Attachment_Release(e.attachment);
            e.attachment = attachment;
            return;
        }
    entries.push_back(Entry{slot, attachmentName, attachment});
}

Attachment* Skin::Get(int32_t slot, const std::string& attachmentName) const
{
    // Slot and name must both match, so one name may stand for different attachments on different
    // slots. A stored null looks the same as a missing entry.
    for (const Entry& e : entries)
        if (e.slot == slot && e.name == attachmentName) return e.attachment;
    return nullptr;
}

void Skin::AddSkin(const Skin& other)
{
    // Attachments are shared, not copied, each gaining a reference. Where both skins have the same
    // slot and name, the other skin's entry replaces this one's.
    for (const Entry& e : other.entries)
        Set(e.slot, e.name, e.attachment);
}

// ---- Setup data lookups ----

int32_t SkeletonData::FindBone(const std::string& name) const
{
    // Returns the stored index, which callers use to address the bones vector, so each bone's
    // index must equal its position there. Slots follow the same rule.
    for (const BoneData& b : bones)
        if (b.name == name) return b.index;
    return -1;
}

int32_t SkeletonData::FindSlot(const std::string& name) const
{
    for (const SlotData& s : slots)
        if (s.name == name) return s.index;
    return -1;
}

Skin* SkeletonData::FindSkin(const std::string& name) const
{
    // The data keeps ownership of the result, which is null for an unknown name.
    for (const auto& s : skins)
        if (s->name == name) return s.get();
    return nullptr;
}

Animation* SkeletonData::FindAnimation(const std::string& name) const
{
    for (const auto& a : animations)
        if (a->name == name) return a.get();
    return nullptr;
}

bool Animation::HasProperty(uint32_t id) const
{
    // Binary search, so properties must be kept in ascending order or ids that are present will be
    // missed.
    return std::binary_search(properties.begin(), properties.end(), id);
}

// ---- Bones ----

void Bone::SetToSetupPose()
{
    // Resets the local values only; the world matrix stays as it was until UpdateWorldTransform.
    x = data->x, y = data->y, rotation = data->rotation;
    scaleX = data->scaleX, scaleY = data->scaleY, shearX = data->shearX, shearY = data->shearY;
}

void Bone::WorldToLocal(float wx, float wy, float& lx, float& ly) const
{
    const float det = a * d - b * c;
    // A bone scaled to zero on an axis has no inverse, and the result is then (0, 0) instead of
    // infinities.
    if (det == 0 || !std::isfinite(det))
    {
        lx = ly = 0;
        return;
    }
    const float dx = wx - worldX, dy = wy - worldY;
    // Inverse of the 2x2 matrix applied to the distance from the bone's origin. With a = d = 2, b
    // = c = 0, origin (10, 10) and point (14, 10), det is 4 and the local point is (2, 0).
    lx = (dx * d - dy * b) / det;
    ly = (dy * a - dx * c) / det;
}

float Bone::WorldRotationX() const
{
    // The column (a, c) is where the bone's X axis points in the world, so its direction is the
    // angle.
    return std::atan2(c, a) * kRadDeg;
}

float Bone::WorldRotationY() const
{
    // Uses the Y axis column (b, d), so an unrotated bone gives 90, or -90 when the skeleton is
    // flipped.
    return std::atan2(d, b) * kRadDeg;
}

float Bone::WorldScaleX() const
{
    // A column's length is never negative, so mirroring does not show in this value or in
    // WorldScaleY.
    return std::sqrt(a * a + c * c);
}

float Bone::WorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

// Bones and slots keep pointers into the data, which must therefore outlive the skeleton and not
// have its vectors resized. World matrices are not computed here.
Skeleton::Skeleton(const SkeletonData& skeletonData) : data(&skeletonData)
{
    bones.resize(data->bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
    {
        bones[i].data = &data->bones[i];
        bones[i].parent = data->bones[i].parent;
        bones[i].SetToSetupPose();
    }
    slots.resize(data->slots.size());
    drawOrder.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
    {
        slots[i].data = &data->slots[i];
        drawOrder[i] = int32_t(i);
    }
    // Comes last because it follows each slot's data pointer and writes into the already sized
    // drawOrder.
    SetSlotsToSetupPose();
}

void Skeleton::UpdateWorldTransform()
{
    // Flipping Y is done by negating the skeleton's Y scale, which reaches every bone through its
    // parent.
    const float sx = scaleX, sy = g_yDown ? -scaleY : scaleY;
    // A single pass is enough only because parents stand before their children in bones; a child
    // placed earlier would use its parent's matrix from the previous update.
    for (Bone& bone : bones)
    {
        const float rx = (bone.rotation + bone.shearX) * kDegRad;
        const float ry = (bone.rotation + 90 + bone.shearY) * kDegRad;
        // The local matrix: (la, lc) is the X axis and (lb, ld) the Y axis, 90 degrees further on.
        // Without rotation, shear or scale it is the identity.
        const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        // The skeleton's own scale and position enter at the roots and are inherited from there.
        if (bone.parent < 0)
        {
            bone.a = la * sx, bone.b = lb * sx, bone.c = lc * sy, bone.d = ld * sy;
            bone.worldX = bone.x * sx + x;
            bone.worldY = bone.y * sy + y;
            continue;
        }
        const Bone& p = bones[size_t(bone.parent)];
        // The position uses the parent's whole matrix in every transform mode; the modes below
        // affect only rotation and scale.
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        // The parent's matrix the local one is put under.
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        const TransformMode mode = bone.data->transform;
        if (mode == TransformMode::OnlyTranslation)
        {
            // Ignores the parent's rotation and scale, but keeps the skeleton's scale and flip.
            pa = sx, pb = 0, pc = 0, pd = sy;
        }
        else if (mode != TransformMode::Normal && sx != 0 && sy != 0)
        {
            // The parent's own part, less the skeleton's scale and flip.
            const float qa = pa / sx, qb = pb / sx, qc = pc / sy, qd = pd / sy;
            // Dividing the skeleton's scale out first keeps a flipped skeleton from being taken
            // for a mirrored parent, since a negative det then means that the bones themselves
            // mirror. With a zero skeleton scale the division is impossible and the full parent
            // matrix is used.
            const float len = std::sqrt(qa * qa + qc * qc);
            const float det = qa * qd - qb * qc;
            float ra, rb, rc, rd;
            if (mode == TransformMode::NoRotationOrReflection)
            {
                // Leaves just the two scales. A parent turned by 90 degrees with scales 2 and 3
                // has len 2 and det 6, giving 2 and 6 / 2 = 3 on the diagonal.
                ra = len, rb = 0, rc = 0, rd = len > 1e-6f ? std::fabs(det) / len : 0;
            }
            else
            {
                // Leaves the rotation only: the parent's X axis at unit length and its
                // perpendicular. A parent with practically no length counts as unrotated.
                const float ux = len > 1e-6f ? qa / len : 1, uy = len > 1e-6f ? qc / len : 0;
                ra = ux, rc = uy, rb = -uy, rd = ux;
                // NoScale keeps the parent's mirroring by turning the Y axis round; the remaining
                // mode drops it.
                if (mode == TransformMode::NoScale && det < 0) rb = uy, rd = -ux;
            }
            // Puts back the skeleton's scale and flip that were divided out.
            pa = ra * sx, pb = rb * sx, pc = rc * sy, pd = rd * sy;
        }
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

void Skeleton::SetBonesToSetupPose()
{
    for (Bone& b : bones)
        b.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose()
{
    for (size_t i = 0; i < slots.size(); ++i)
    {
        Slot& s = slots[i];
        // The draw order is part of the setup pose, so changes made to it by animation are undone
        // here too.
        drawOrder[i] = int32_t(i);
        std::copy(s.data->color, s.data->color + 4, s.color);
        std::copy(s.data->dark, s.data->dark + 4, s.dark);
        // Resolved through the current skin, so the skin should be set before this call for its
        // attachments to appear.
        s.attachment = s.data->attachment.empty() ? nullptr : GetAttachment(int32_t(i), s.data->attachment);
    }
}

void Skeleton::SetSkin(Skin* newSkin)
{
    if (newSkin == skin) return;
    if (newSkin)
    {
        if (skin)
        {
            // On a change of skin each slot keeps wearing the same-named attachment in the new
            // skin's version. Slots without a counterpart keep the old skin's attachment, which
            // must stay alive.
            for (Slot& s : slots)
                if (s.attachment)
                    if (Attachment* a = newSkin->Get(s.data->index, s.attachment->name)) s.attachment = a;
        }
        else
        {
            // With no skin before, the slots are filled with their setup attachments as far as the
            // new skin has them.
            for (Slot& s : slots)
                if (!s.data->attachment.empty())
                    if (Attachment* a = newSkin->Get(s.data->index, s.data->attachment)) s.attachment = a;
        }
    }
    // Assigned last, as the branches above depend on the old skin. Passing null only drops the
    // skin and leaves the slots' attachments alone.
    skin = newSkin;
}

bool Skeleton::SetSkin(const std::string& name)
{
    Skin* found = data->FindSkin(name);
    // An unknown name keeps the current skin.
    if (!found) return false;
    SetSkin(found);
    return true;
}

Attachment* Skeleton::GetAttachment(int32_t slot, const std::string& name) const
{
    // The skin in use takes precedence and the default skin fills its gaps.
    if (skin)
        if (Attachment* a = skin->Get(slot, name)) return a;
    return data->defaultSkin ? data->defaultSkin->Get(slot, name) : nullptr;
}

void Attachment_WorldVertices(const Attachment& attachment, const Skeleton& skeleton, const Slot& slot, float* out)
{
    // The bones' world matrices must be up to date. The caller provides out: 8 floats for a
    // region, otherwise worldVerticesLength floats.
    const Bone& bone = skeleton.bones[size_t(slot.data->bone)];
    if (attachment.kind == AttachmentKind::Region)
    {
        for (int i = 0; i < 4; ++i)
        {
            const float px = attachment.offset[i * 2], py = attachment.offset[i * 2 + 1];
            out[i * 2] = bone.a * px + bone.b * py + bone.worldX;
            out[i * 2 + 1] = bone.c * px + bone.d * py + bone.worldY;
        }
        return;
    }
    const std::vector<float>& v = attachment.vertices;
    // Without a bone list the vertices are plain x, y pairs in the space of the slot's bone.
    if (attachment.bones.empty())
    {
        for (size_t i = 0; i + 1 < v.size() && i + 1 < size_t(attachment.worldVerticesLength); i += 2)
        {
            out[i] = bone.a * v[i] + bone.b * v[i + 1] + bone.worldX;
            out[i + 1] = bone.c * v[i] + bone.d * v[i + 1] + bone.worldY;
        }
        return;
    }
    // For weighted vertices, bones holds a count followed by that many bone indexes, and vertices
    // holds x, y, weight for each of them. A vertex on bones 2 and 5 reads 2, 2, 5 and six floats.
    // The two cursors advance separately, so both arrays must match exactly.
    size_t b = 0, f = 0;
    for (int32_t w = 0; w < attachment.worldVerticesLength; w += 2)
    {
        float wx = 0, wy = 0;
        const int32_t count = attachment.bones[b++];
        for (int32_t k = 0; k < count; ++k, f += 3)
        {
            const Bone& on = skeleton.bones[size_t(attachment.bones[b++])];
            const float vx = v[f], vy = v[f + 1], weight = v[f + 2];
            // The vertex is placed by each bone in turn and the results blended. Weights are not
            // normalised here, so they need to add up to 1.
            wx += (on.a * vx + on.b * vy + on.worldX) * weight;
            wy += (on.c * vx + on.d * vy + on.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

// ---- Bounds ----

void Bounds::Update(const Skeleton& skeleton, bool updateBox)
{
    // Boxes are reused between updates to save allocations. Entries from count onwards are
    // leftovers, so readers must stop at count and not at boxes.size().
    count = 0;
    for (const Slot& slot : skeleton.slots)
    {
        const Attachment* a = slot.attachment;
        if (!a || a->kind != AttachmentKind::BoundingBox) continue;
        if (count == boxes.size()) boxes.push_back(Box{nullptr, {}});
        Box& box = boxes[count++];
        box.attachment = a;
        box.polygon.resize(size_t(a->worldVerticesLength));
        Attachment_WorldVertices(*a, skeleton, slot, box.polygon.data());
    }
    // Without updateBox, the minimum and maximum keep their earlier values and may not fit the new
    // polygons.
    if (!updateBox) return;
    minX = minY = 1e30f;
    maxX = maxY = -1e30f;
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k + 1 < boxes[i].polygon.size(); k += 2)
        {
            minX = std::min(minX, boxes[i].polygon[k]);
            maxX = std::max(maxX, boxes[i].polygon[k]);
            minY = std::min(minY, boxes[i].polygon[k + 1]);
            maxY = std::max(maxY, boxes[i].polygon[k + 1]);
        }
    // The start values are still crossed when there were no vertices, and the box then becomes all
    // zeros.
    if (minX > maxX) minX = minY = maxX = maxY = 0;
}

bool Bounds::PolygonContains(const float* p, size_t floats, float px, float py)
{
    bool inside = false;
    if (floats < 6) return false;
    size_t prev = floats - 2;
    // Counts the edges crossed to the left of the point; an odd number means inside. For the
    // square from (0, 0) to (10, 10) and point (5, 5), only the edge at x = 0 counts, so the
    // result is true.
    for (size_t i = 0; i + 1 < floats; prev = i, i += 2)
    {
        const float xi = p[i], yi = p[i + 1], xj = p[prev], yj = p[prev + 1];
        // One end is tested strictly and the other not, so a corner at the point's height is not
        // counted twice. It also guarantees yi != yj for the division below.
        if ((yi < py && yj >= py) || (yj < py && yi >= py))
            if (xi + (py - yi) / (yj - yi) * (xj - xi) < px) inside = !inside;
    }
    return inside;
}

bool Bounds::PolygonIntersectsSegment(const float* p, size_t floats, float x1, float y1, float x2, float y2)
{
    if (floats < 4) return false;
    // Each edge q1-q2 against the segment p1-p2: both parameters of the crossing within [0, 1].
    const double rx = double(x2) - x1, ry = double(y2) - y1;
    // Starts from the last corner so that the closing edge is tested as well.
    double qx1 = p[floats - 2], qy1 = p[floats - 1];
    for (size_t i = 0; i + 1 < floats; i += 2)
    {
        const double qx2 = p[i], qy2 = p[i + 1];
        const double sx = qx2 - qx1, sy = qy2 - qy1;
        const double denominator = rx * sy - ry * sx;
        // Zero means parallel, or an edge or segment without length; such pairs are skipped.
        if (denominator != 0)
        {
            const double wx = qx1 - x1, wy = qy1 - y1;
            const double t = (wx * sy - wy * sx) / denominator;
            const double u = (wx * ry - wy * rx) / denominator;
            // Touching ends count as crossing. Only edges are tested, so a segment lying wholly
            // inside the polygon gives no hit.
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1) return true;
        }
        qx1 = qx2, qy1 = qy2;
    }
    return false;
}

const Attachment* Bounds::ContainsPoint(float px, float py) const
{
    // Slot order decides which box is returned when several overlap, not draw order.
    for (size_t i = 0; i < count; ++i)
        if (PolygonContains(boxes[i].polygon.data(), boxes[i].polygon.size(), px, py)) return boxes[i].attachment;
    return nullptr;
}

const Attachment* Bounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (size_t i = 0; i < count; ++i)
        if (PolygonIntersectsSegment(boxes[i].polygon.data(), boxes[i].polygon.size(), x1, y1, x2, y2))
            return boxes[i].attachment;
    return nullptr;
}

// ---- Clipping ----

void Clipper::ClipStart(const Skeleton& skeleton, const Slot& slot, const Attachment& clipping)
{
    // Clipping areas do not nest: while one is active, starting another has no effect.
    if (attachment) return;
    const size_t n = size_t(clipping.worldVerticesLength);
    // Fewer than three corners enclose nothing, so no clipping begins.
    if (n < 6) return;
    clip.resize(n);
    Attachment_WorldVertices(clipping, skeleton, slot, clip.data());
    // Counter-clockwise, so "inside" is to the left of every edge.
    float area = 0;
    // Twice the signed area; the sign gives the winding.
    for (size_t i = 0, j = n - 2; i < n; j = i, i += 2)
        area += clip[j] * clip[i + 1] - clip[i] * clip[j + 1];
    if (area < 0)
        for (size_t i = 0, j = n - 2; i < j; i += 2, j -= 2)
        {
            std::swap(clip[i], clip[j]);
            std::swap(clip[i + 1], clip[j + 1]);
        }
    // This pointer also serves as the flag that clipping is active. It is borrowed, so the
    // attachment must live until ClipEnd.
    attachment = &clipping;
    endSlot = clipping.endSlot;
}

void Clipper::ClipEnd(const Slot& slot)
{
    // Meant to be called with each slot as it is passed; clipping stops at the one the clipping
    // attachment names as its end.
    if (attachment && endSlot == slot.data->index) ClipEnd();
}

void Clipper::ClipEnd()
{
    attachment = nullptr;
    endSlot = -1;
}

void Clipper::ClipTriangles(const float* inVertices, const uint16_t* inTriangles, size_t triangleCount,
                            const float* inUvs)
{
    // The output replaces that of the previous call, so it has to be consumed before the next one.
    vertices.clear();
    uvs.clear();
    triangles.clear();
    // Each triangle is clipped against every edge of the convex polygon (points carry x, y, u, v).
    std::vector<float> a, b;
    const size_t n = clip.size();
    for (size_t t = 0; t < triangleCount; ++t)
    {
        a.clear();
        for (int k = 0; k < 3; ++k)
        {
            const size_t i = inTriangles[t * 3 + size_t(k)];
            a.insert(a.end(), {inVertices[i * 2], inVertices[i * 2 + 1], inUvs[i * 2], inUvs[i * 2 + 1]});
        }
        for (size_t e = 0; e < n && !a.empty(); e += 2)
        {
            const float ex1 = clip[e], ey1 = clip[e + 1];
            // The remainder closes the polygon: with n = 8 the last edge starts at 6 and ends at
            // indexes 0 and 1.
            const float ex2 = clip[(e + 2) % n], ey2 = clip[(e + 3) % n];
            // Positive to the left of the edge, which is inside thanks to the winding fixed in
            // ClipStart; points on the edge count as inside.
            auto side = [&](const float* p) { return (ex2 - ex1) * (p[1] - ey1) - (ey2 - ey1) * (p[0] - ex1); };
            b.clear();
            const size_t points = a.size() / 4;
            for (size_t p = 0; p < points; ++p)
            {
                const float* cur = &a[p * 4];
                const float* next = &a[((p + 1) % points) * 4];
                const float sc = side(cur), sn = side(next);
                if (sc >= 0) b.insert(b.end(), cur, cur + 4);
                if ((sc >= 0) != (sn >= 0))
                {
                    // How far along from cur the edge is met: distances 3 and -1 give 3 / 4 =
                    // 0.75. The signs differ here, so the divisor cannot be 0. UVs are
                    // interpolated by the same share, which keeps the texture in place.
                    const float f = sc / (sc - sn);
                    for (int k = 0; k < 4; ++k)
                        b.push_back(cur[k] + (next[k] - cur[k]) * f);
                }
            }
            a.swap(b);
        }
        const size_t points = a.size() / 4;
        if (points < 3) continue;
        const size_t base = vertices.size() / 2;
        // Indexes are 16 bits wide, so once the vertices run out of range the remaining triangles
        // are dropped.
        if (base + points > 65535) break;
        for (size_t p = 0; p < points; ++p)
        {
            vertices.push_back(a[p * 4]);
            vertices.push_back(a[p * 4 + 1]);
            uvs.push_back(a[p * 4 + 2]);
            uvs.push_back(a[p * 4 + 3]);
        }
        // A convex piece is cut into a fan around its first point: 5 points give 3 triangles.
        for (size_t p = 1; p + 1 < points; ++p)
            triangles.insert(triangles.end(), {uint16_t(base), uint16_t(base + p), uint16_t(base + p + 1)});
    }
}

} // namespace Kit
