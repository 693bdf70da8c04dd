// Instance record operations: object binding, the two velocity forms, drawing state, alarms, the bounding box and the
// path and timeline state.
#include "Instance/Instance.h"
#include "Instance/Instance_Alarms.h"

#include "Collision/Collision_Main.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Resource/Skeleton.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Object/Object_Main.h"
#include "Base/Atan2.h"
#include "Base/GameOptions.h"

#include <algorithm>
#include <cmath>

namespace
{

// Truncation toward zero that is defined for every float (NaN gives 0, out-of-range values saturate).
int32_t TruncToInt(float v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Round to nearest, ties to even (the processor's default rounding).
float RoundEven(float v)
{
    return std::nearbyintf(v);
}

bool WholePixelBoxes()
{
    return g_GameOptions.Has(GameOptionBit::InclusiveCollisionEdges);
}

} // namespace

float Instance_Snap(float value)
{
    // The whole number nearest the value as RoundEven gives it, without the library call: adding 2^23 of the value's
    // sign leaves no fraction to a float below 2^23 in size, the addition rounding to nearest. Where r can differ from
    // RoundEven's it is never taken: a zero's sign (-0.3 gives +0; a zero taken is made +0 and value - r is the
    // same), a float of 2^23 or more in size (whole already: an r other than the value lies 1 or more away from it),
    // an infinity or a NaN (value - r is a NaN).
    const float shift = std::copysign(8388608.0f, value);
    const float r = (value + shift) - shift;
    // + 0 turns a snapped -0 into 0.
    return std::fabs(value - r) < 0.0001f ? r + 0.0f : value;
}

int32_t Instance_GetInstanceDepth(const QoObjectBase* object, float currentDrawDepth)
{
    if (object && object->m_kind == ObjectKind::Instance)
        return TruncToInt(static_cast<const CInstance*>(object)->m_depth);
    return TruncToInt(currentDrawDepth);
}

// ---- Object binding ----

void CInstance::SetObject(int32_t objectIndex, bool registerWithObject)
{
    LeaveObjectLists();
    m_objectIndex = objectIndex == -1 ? 0 : objectIndex;
    m_pObject = Object_Get(m_objectIndex);
    CObject* object = m_pObject;
    if (!object) return;
    if (registerWithObject) JoinObjectLists(object);
    m_maskIndex = object->mask;
    m_depth = static_cast<float>(object->depth);
    SetSolid(object->IsSolid());
    m_instanceFlags =
        object->IsVisible() ? m_instanceFlags | INSTANCE_FLAG_VISIBLE : m_instanceFlags & ~INSTANCE_FLAG_VISIBLE;
    m_instanceFlags = object->IsPersistent() ? m_instanceFlags | INSTANCE_FLAG_PERSISTENT
                                             : m_instanceFlags & ~INSTANCE_FLAG_PERSISTENT;
    SetSpriteIndex(object->sprite);
    m_instanceFlags = (object->flags & OBJECT_FLAG_MANAGED) ? m_instanceFlags | INSTANCE_FLAG_MANAGED
                                                            : m_instanceFlags & ~INSTANCE_FLAG_MANAGED;
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

void CInstance::SetSolid(bool solid)
{
    if (solid)
    {
        m_instanceFlags |= INSTANCE_FLAG_SOLID | INSTANCE_FLAG_BBOX_STALE;
        MarkCollisionDirty();
        return;
    }
    m_instanceFlags &= ~INSTANCE_FLAG_SOLID;
    const bool objectCollides = m_pObject && (m_pObject->flags & (OBJECT_FLAG_COLLISION | OBJECT_FLAG_KEPT_IN_TREE));
    if (!Collision_AllInTree && !objectCollides) Collision_RemoveInstance(this);
}

void CInstance::JoinObjectLists(CObject* object)
{
    if (m_pListedObject == object) return;
    LeaveObjectLists();
    if (!object) return;
    m_listSequence = ++g_InstanceListSequence;
    object->AddInstance(this, m_listSequence);
    m_pListedObject = object;
}

void CInstance::LeaveObjectLists()
{
    if (!m_pListedObject) return;
    m_pListedObject->RemoveInstance(this, m_listSequence);
    m_pListedObject = nullptr;
}

// ---- Position and velocity ----

void CInstance::SetPosition(float x, float y)
{
    if (x == m_x && y == m_y && !GetSkeletonInstance()) return;
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    m_x = x;
    m_y = y;
    MarkCollisionDirty();
}

void CInstance::SetHSpeed(float value)
{
    if (value == m_hspeed) return;
    m_hspeed = value;
    UpdateDirectionSpeed();
}

void CInstance::SetVSpeed(float value)
{
    if (value == m_vspeed) return;
    m_vspeed = value;
    UpdateDirectionSpeed();
}

void CInstance::SetHVSpeed(float hspeed, float vspeed)
{
    const bool h = hspeed != m_hspeed, v = vspeed != m_vspeed;
    if (h) m_hspeed = hspeed;
    if (v) m_vspeed = vspeed;
    if (h || v) UpdateDirectionSpeed();
}

void CInstance::SetSpeed(float value)
{
    if (value == m_speed) return;
    m_speed = value;
    UpdateHVSpeed();
}

void CInstance::SetDirection(float value)
{
    float d = std::fmod(value, 360.0f);
    if (d < 0.0f) d += 360.0f;
    StoreDirection(d + 0.0f);
    UpdateHVSpeed();
}

void CInstance::UpdateDirectionSpeed()
{
    m_directionFromH = m_hspeed;
    m_directionFromV = m_vspeed;
    m_directionPending = true;
    m_speed = Instance_Snap(std::sqrt(m_hspeed * m_hspeed + m_vspeed * m_vspeed));
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

void CInstance::WorkOutDirection() const
{
    const float h = m_directionFromH, v = m_directionFromV;
    float d;
    if (h != 0.0f)
    {
        d = Atan2_Remembered(v, h) * 180.0f / INSTANCE_PI;
        d = d <= 0.0f ? -d : 360.0f - d;
    }
    else
        d = v > 0.0f ? 270.0f : (v < 0.0f ? 90.0f : 0.0f);
    d = Instance_Snap(d);
    m_direction = std::fmod(d, 360.0f) + 0.0f;
    m_directionPending = false;
}

void CInstance::UpdateHVSpeed()
{
    // The direction the components give is a number within 0 to 360 unless one of them is a NaN (a zero hspeed
    // gives 0, 90 or 270 whatever the vspeed): known without working it out.
    const bool directionInRange = m_directionPending ? !(std::isnan(m_directionFromH) ||
                                                         (m_directionFromH != 0.0f && std::isnan(m_directionFromV)))
                                                     : std::fabs(m_direction) <= 360.0f;
    if (m_speed == 0.0f && directionInRange)
    {
        // No speed at a direction whose cosine and sine are numbers: both products are a zero, snapped to 0.
        m_hspeed = 0.0f;
        m_vspeed = 0.0f;
    }
    else
    {
        const float d = Direction();
        // The same bits as last time (a NaN never matches): the cosine and sine are those worked out then.
        if (!(d == m_trigDirection && std::signbit(d) == std::signbit(m_trigDirection)))
        {
            const float r = d * INSTANCE_PI / 180.0f;
            m_directionCos = std::cos(r);
            m_directionSin = std::sin(r);
            m_trigDirection = d;
        }
        m_hspeed = Instance_Snap(m_speed * m_directionCos);
        m_vspeed = Instance_Snap(-m_speed * m_directionSin);
    }
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

// ---- Drawing state ----

void CInstance::SetImageXScale(float value)
{
    if (value == m_imageXScale) return;
    m_imageXScale = value;
    UpdateUntransformedFlag();
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

void CInstance::SetImageYScale(float value)
{
    if (value == m_imageYScale) return;
    m_imageYScale = value;
    UpdateUntransformedFlag();
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

void CInstance::SetImageAngle(float value)
{
    if (value == m_imageAngle) return;
    m_imageAngle = value;
    UpdateUntransformedFlag();
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

void CInstance::UpdateUntransformedFlag()
{
    const bool plain = m_imageXScale == 1.0f && m_imageYScale == 1.0f && m_imageAngle == 0.0f &&
                       m_imageBlend == 0xFFFFFF && m_imageAlpha == 1.0f;
    m_instanceFlags =
        plain ? m_instanceFlags | INSTANCE_FLAG_UNTRANSFORMED : m_instanceFlags & ~INSTANCE_FLAG_UNTRANSFORMED;
}

void CInstance::SetMaskIndex(int32_t index)
{
    if (index == m_maskIndex) return;
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    m_maskIndex = index;
    MarkCollisionDirty();
}

void CInstance::SetSpriteIndex(int32_t index)
{
    if (index == m_spriteIndex) return;
    m_rememberedFrameCount = -1.0f;
    m_spriteIndex = index;
    int32_t frames = 0;
    SpriteInfo info;
    const bool exists = Sprite_GetInfo(index, info);
    if (exists)
    {
        frames = info.frameCount;
        delete m_pSkeleton;
        m_pSkeleton = nullptr;
        if (info.skeleton) m_pSkeleton = Skeleton_NewInstance(index);
    }
    if (TruncToInt(m_imageIndex) >= frames)
    {
        SpriteFrameTrackView track;
        if (exists && info.embedsSequence && Sequence_SpriteFrameTrack(index, track) && track.count > 0 && track.keys)
            m_sequencePosition = track.keys[0].key;
        m_imageIndex = 0.0f;
    }
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

float CInstance::GetImageIndex(QoObjectBase* object)
{
    if (!object || object->m_kind != ObjectKind::Instance) return 0.0f;
    auto* self = static_cast<CInstance*>(object);
    SpriteInfo info;
    if (self->m_pSkeleton && Sprite_GetInfo(self->m_spriteIndex, info))
    {
        float n = static_cast<float>(info.frameCount);
        if (info.skeleton) n = self->m_pSkeleton->GetAnimationFrames(Sprite_Get(self->m_spriteIndex), 0);
        if (n > 0.0f)
        {
            const float m = self->m_rememberedFrameCount;
            if (m > 0.0f && m != n)
            {
                self->m_imageIndex *= n / m;
                self->m_pSkeleton->ScaleLastFrame(n / m);
            }
            self->m_rememberedFrameCount = n;
        }
    }
    return self->m_imageIndex;
}

int32_t CInstance::GetImageNumber()
{
    SpriteInfo info;
    if (!Sprite_GetInfo(m_spriteIndex, info)) return 0;
    if (!info.skeleton) return info.frameCount;
    CSkeletonInstance* skeleton = GetSkeletonInstance();
    if (!skeleton) return 0;
    return TruncToInt(skeleton->GetAnimationFrames(Sprite_Get(m_spriteIndex), 0));
}

CSkeletonInstance* CInstance::GetSkeletonInstance()
{
    if (m_pSkeleton) return m_pSkeleton;
    if (m_spriteIndex < 0) return nullptr;
    // Asked by every collision and pointer test: the record is read in place.
    const CSprite* sprite = Sprite_Get(m_spriteIndex);
    if (sprite && sprite->m_kind == SPRITE_KIND_SKELETON) m_pSkeleton = Skeleton_NewInstance(m_spriteIndex);
    return m_pSkeleton;
}

// ---- Alarms ----

void CInstance::SetAlarm(int32_t n, int32_t value)
{
    if (n < 0 || n >= INSTANCE_ALARM_COUNT) return;
    const int32_t previous = m_alarms[n];
    m_alarms[n] = value;
    if (value >= 0)
    {
        if (previous < 0 || m_armedSlot < 0) ArmedAlarms_Armed(this, n, previous < 0);
    }
    else if (previous >= 0)
        ArmedAlarms_Disarmed(this);
}

int32_t CInstance::GetAlarm(int32_t n) const
{
    return n >= 0 && n < INSTANCE_ALARM_COUNT ? m_alarms[n] : -1;
}

// ---- Bounding box ----

void CInstance::ComputeBoundingBox(bool updateIndex)
{
    const int32_t source = m_maskIndex >= 0 ? m_maskIndex : m_spriteIndex;
    // The sprite record is read in place: this runs for every moved instance in every step.
    const CSprite* sprite = Sprite_Get(source);
    if (!sprite)
    {
        m_bboxLeft = m_bboxRight = m_x;
        m_bboxTop = m_bboxBottom = m_y;
        m_instanceFlags &= ~(INSTANCE_FLAG_BBOX_STALE | INSTANCE_FLAG_PRECISE);
        return;
    }
    const float old[4] = {m_bboxLeft, m_bboxTop, m_bboxRight, m_bboxBottom};
    const bool whole = WholePixelBoxes();
    const bool nineSlice = sprite->NineSliceOn();
    float nine[4] = {0, 0, 0, 0};
    if (nineSlice) Sprite_NineSliceBBox(source, m_imageXScale, m_imageYScale, nine);
    const float ox = static_cast<float>(sprite->m_xOrigin), oy = static_cast<float>(sprite->m_yOrigin);
    const float sl = sprite->m_bboxLeft, st = sprite->m_bboxTop, sr = sprite->m_bboxRight, sb = sprite->m_bboxBottom;

    float left, top, right, bottom;
    if (m_imageAngle == 0.0f && nineSlice)
    {
        left = m_x + nine[0];
        top = m_y + nine[1];
        right = m_x + nine[2];
        bottom = m_y + nine[3];
    }
    else if (m_imageAngle == 0.0f)
    {
        left = (sl - ox) * m_imageXScale + m_x;
        right = m_imageXScale * (sr - sl + 1.0f) + left;
        top = (st - oy) * m_imageYScale + m_y;
        bottom = m_imageYScale * (sb - st + 1.0f) + top;
        if (whole)
        {
            left = RoundEven(left);
            right = RoundEven(right);
            top = RoundEven(top);
            bottom = RoundEven(bottom);
        }
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        if (whole)
        {
            right -= 1.0f;
            bottom -= 1.0f;
        }
    }
    else
    {
        float x1, y1, x2, y2;
        if (nineSlice)
        {
            x1 = nine[0];
            y1 = nine[1];
            x2 = nine[2] + (whole ? 1.0f : 0.0f);
            y2 = nine[3] + (whole ? 1.0f : 0.0f);
        }
        else
        {
            x1 = m_imageXScale * (std::min(sl, sr) - ox);
            x2 = m_imageXScale * (std::max(sl, sr) - ox + 1.0f);
            y1 = m_imageYScale * (std::min(st, sb) - oy);
            y2 = m_imageYScale * (std::max(st, sb) - oy + 1.0f);
        }
        const float a = m_imageAngle * INSTANCE_PI / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        left = m_x + std::min(c * x1, c * x2) + std::min(s * y1, s * y2);
        right = m_x + std::max(c * x1, c * x2) + std::max(s * y1, s * y2);
        top = m_y + std::min(c * y1, c * y2) - std::max(s * x1, s * x2);
        bottom = m_y + std::max(c * y1, c * y2) - std::min(s * x1, s * x2);
        if (whole)
        {
            left = RoundEven(left);
            top = RoundEven(top);
            right = RoundEven(right) - 1.0f;
            bottom = RoundEven(bottom) - 1.0f;
        }
    }
    m_bboxLeft = left;
    m_bboxTop = top;
    m_bboxRight = right;
    m_bboxBottom = bottom;
    m_instanceFlags =
        sprite->m_precise ? m_instanceFlags | INSTANCE_FLAG_PRECISE : m_instanceFlags & ~INSTANCE_FLAG_PRECISE;
    m_instanceFlags &= ~INSTANCE_FLAG_BBOX_STALE;
    if (updateIndex) Collision_UpdateTreeEntry(this, old);
}

void CInstance::MarkCollisionDirty()
{
    // A change after a change to the same instance (a step that sets its speed, then its angle; a move along a path,
    // then by its speed) finds it on the dirty list and at the front of the event list already, where marking it
    // again leaves it: nothing to do, and no call.
    if (m_collisionDirtyLink.list == &Collision_DirtyList && m_collisionEventLink.list == &Collision_EventList &&
        size_t(m_collisionEventLink.at) + 1 == Collision_EventList.items.size())
        return;
    Collision_MarkDirty(this);
}

// ---- Path and timeline state ----

InstancePathTimelineState& CInstance::EnsurePathState()
{
    if (!m_pPathState) m_pPathState = std::make_unique<InstancePathTimelineState>();
    return *m_pPathState;
}

void CInstance::SetPathPosition(float value)
{
    EnsurePathState().pathPosition = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void CInstance::SetPathPositionPrevious(float value)
{
    EnsurePathState().pathPositionPrevious = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

CInstance* Builtin_AsInstance(QoObjectBase* self)
{
    return self && self->Kind() == ObjectKind::Instance ? static_cast<CInstance*>(self) : nullptr;
}
