// Deactivation and activation of instances (by object, all, or region), and the searches that count and find live
// instances.
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Walk.h"

#include "Resource/Sprite_Table.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"

#include <cfloat>
#include <vector>

namespace
{

CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

constexpr uint32_t kGoneOrPending = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;

// The region of the region built-ins: [left, right] x [top, bottom], and whether instances inside are meant.
struct Region
{
    float left, top, right, bottom;
    bool inside;
};
Region g_Region;

// Touching the region's edge counts as inside.
bool BoxOutside(const CInstance* i, const Region& r)
{
    return i->m_bboxTop > r.bottom || r.top > i->m_bboxBottom || i->m_bboxLeft > r.right || r.left > i->m_bboxRight;
}

void DeactivateIfInRegion(CInstance* i)
{
    i->RefreshBoundingBox();
    if (BoxOutside(i, g_Region) != g_Region.inside) i->Deactivate();
}

// After the "all" and region forms: self stays active when asked.
void KeepSelf(QoObjectBase* self, bool notMe)
{
    CInstance* me = AsInstance(self);
    if (notMe && me && !(me->m_instanceFlags & kGoneOrPending)) me->Activate();
}

std::vector<CInstance*> Snapshot(const InstancePtrList& list)
{
    return std::vector<CInstance*>(list.begin(), list.end());
}

bool DeactivatedAndLive(const CInstance* i)
{
    return (i->m_instanceFlags & INSTANCE_FLAGS_NOT_LIVE) == INSTANCE_FLAG_DEACTIVATED;
}

} // namespace

// ---- The deactivated bit ----

void CInstance::Deactivate()
{
    if (!(m_instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST)) g_PendingActivation.AddUnique(this);
    const uint32_t before = m_instanceFlags;
    m_instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    if (before != m_instanceFlags) Instance_MarkCachedListsStale();
}

void CInstance::Activate()
{
    if (m_instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST) g_PendingActivation.AddUnique(this);
    if (m_instanceFlags & INSTANCE_FLAG_DEACTIVATED) MarkCollisionDirty();
    const uint32_t before = m_instanceFlags;
    m_instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    if (before != m_instanceFlags) Instance_MarkCachedListsStale();
}

void CInstance::SetDeactivated(bool deactivated)
{
    const uint32_t before = m_instanceFlags;
    if (!deactivated && (before & INSTANCE_FLAG_DEACTIVATED)) MarkCollisionDirty();
    m_instanceFlags = deactivated ? before | INSTANCE_FLAG_DEACTIVATED : before & ~INSTANCE_FLAG_DEACTIVATED;
    if (before != m_instanceFlags) Instance_MarkCachedListsStale();
}

// ---- Deactivation built-ins ----

void Instance_DeactivateObject(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    Instance_ForEachOfTarget(
        target, self, other,
        [](CInstance* i, void*)
        {
            if (i->IsLive()) i->Deactivate();
        },
        nullptr);
}

void Instance_DeactivateAll(QoObjectBase* self, bool notMe)
{
    for (CInstance* i : Snapshot(Instance_GetActiveList(nullptr)))
        if (i->IsLive()) i->Deactivate();
    KeepSelf(self, notMe);
}

void Instance_DeactivateRegion(QoObjectBase* self, float left, float top, float width, float height, bool inside,
                               bool notMe)
{
    g_Region = {left, top, left + width, top + height, inside};
    Instance_GetActiveList(&DeactivateIfInRegion);
    CInstance* me = AsInstance(self);
    if (me && (me->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED)) KeepSelf(self, notMe);
}

// ---- Activation built-ins ----

void Instance_ActivateAll()
{
    for (CInstance* i : Snapshot(Instance_GetDeactivatedList(nullptr)))
        if (DeactivatedAndLive(i))
        {
            g_PendingActivation.AddUnique(i);
            i->SetDeactivated(false);
        }
}

void Instance_ActivateObject(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    if (target == -1 || target == -2)
    {
        CInstance* i = AsInstance(target == -1 ? self : other);
        if (i && !(i->m_instanceFlags & kGoneOrPending)) i->Activate();
        return;
    }
    if (target >= INSTANCE_ID_FIRST)
    {
        CInstance* i = Instance_Find(target);
        if (i && !(i->m_instanceFlags & kGoneOrPending) && (i->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED))
            i->Activate();
        return;
    }
    for (CInstance* i : Snapshot(Instance_GetDeactivatedList(nullptr)))
    {
        if (!DeactivatedAndLive(i)) continue;
        if (target == -3 || Instance_IsOfObject(i, target)) i->Activate();
    }
}

void Instance_ActivateIfInRegion(CInstance* i)
{
    const Region& r = g_Region;
    bool outside;
    if (Sprite_Exists(i->m_spriteIndex) || Sprite_Exists(i->m_maskIndex))
    {
        i->RefreshBoundingBox();
        outside = BoxOutside(i, r);
    }
    else
        outside = i->m_y > r.bottom || r.top > i->m_y || i->m_x > r.right || i->m_x < r.left;
    if (outside != r.inside && (i->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED) &&
        !(i->m_instanceFlags & kGoneOrPending))
        i->Activate();
}

void Instance_ActivateRegion(float left, float top, float width, float height, bool inside)
{
    g_Region = {left, top, left + width, top + height, inside};
    Instance_GetDeactivatedList(&Instance_ActivateIfInRegion);
}

// ---- Counting and finding ----

int32_t Instance_CountLive(int32_t target)
{
    CRoom* room = Room_Current;
    if (!room) return 0;
    int32_t n = 0;
    if (target == -3)
    {
        for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
            n += i->IsLive();
        return n;
    }
    if (target >= INSTANCE_ID_FIRST)
    {
        CInstance* i = Instance_Find(target);
        return i && i->IsLive() ? 1 : 0;
    }
    CObject* object = Object_Get(target);
    if (!object) return 0;
    constexpr uint32_t kNotCounted = INSTANCE_FLAGS_NOT_LIVE | INSTANCE_FLAG_OBJECT_CHANGE_PENDING;
    for (const CInstance* i : object->familyInstances.Instances())
        n += !(i->m_instanceFlags & kNotCounted);
    for (CInstance* i : g_PendingObjectChange)
        n += i->IsLive() && Instance_IsOfObject(i, target);
    for (CInstance* i : g_PendingActivation)
        n += i->IsLive() && (i->m_instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST) && Instance_IsOfObject(i, target);
    return n;
}

int32_t Instance_Number(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    if (target == -1 || target == -2)
    {
        CInstance* i = AsInstance(target == -1 ? self : other);
        return i && i->IsLive() ? 1 : 0;
    }
    return Instance_CountLive(target);
}

namespace
{

// The first live instance a target names (as Instance_ForEachOfTarget names them) for which `take(instance)` says so,
// or null. The searches below run no game code on what they meet, so the target's instances are read in place, no
// snapshot taken, and the walk stops at the one taken: asking whether an object with thousands of instances has one
// costs its first live instance, not a copy of its list.
template <class Take> CInstance* FirstLiveOfTarget(int32_t target, QoObjectBase* self, QoObjectBase* other, Take&& take)
{
    if (target == -1 || target == -2)
    {
        CInstance* i = AsInstance(target == -1 ? self : other);
        return i && i->IsLive() && take(i) ? i : nullptr;
    }
    if (target == -3)
    {
        if (Room_Current)
            for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
                if (i->IsLive() && take(i)) return i;
        return nullptr;
    }
    if (target >= INSTANCE_ID_FIRST)
    {
        CInstance* i = Instance_Find(target);
        return i && i->IsLive() && take(i) ? i : nullptr;
    }
    // No walk of the list is opened: nothing changes it meanwhile, and its holes are passed over in place.
    if (target >= 0)
        if (CObject* o = Object_Get(target))
        {
            const CInstanceList& list = o->familyInstances;
            for (int32_t at = list.NextPlace(0); at < list.Places(); at = list.NextPlace(at + 1))
                if (CInstance* i = list.At(at).instance; i->IsLive() && take(i)) return i;
        }
    return nullptr;
}

} // namespace

bool Instance_Exists(QoObjectBase* self, QoObjectBase* other, int32_t target)
{
    // An object's answer as its remembered family head tells it, without the object's record, unless the head is not
    // live.
    if (target >= 0 && target < INSTANCE_ID_FIRST)
        if (const int known = Instance_KnownExistsOfObject(target); known >= 0) return known != 0;
    return FirstLiveOfTarget(target, self, other, [](CInstance*) { return true; }) != nullptr;
}

CInstance* Instance_FindNth(QoObjectBase* self, QoObjectBase* other, int32_t target, int32_t n)
{
    if (n < 0) return nullptr;
    int32_t counter = -1;
    return FirstLiveOfTarget(target, self, other, [&](CInstance*) { return ++counter == n; });
}

namespace
{

// Visits the live candidates of the nearest and furthest searches: -3 the room's active list, an object index its
// own and descendant instances; nothing for other targets.
template <class F> void ForEachCandidate(int32_t target, F&& f)
{
    if (target == -3)
    {
        if (Room_Current)
            for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
                if (i->IsLive()) f(i);
        return;
    }
    if (target < 0 || target >= INSTANCE_ID_FIRST) return;
    if (CObject* object = Object_Get(target))
        for (CInstance* i : object->familyInstances.Instances())
            if (i->IsLive()) f(i);
}

} // namespace

CInstance* Instance_FindNearest(float x, float y, int32_t target)
{
    CInstance* best = nullptr;
    float bestDistance = FLT_MAX;
    ForEachCandidate(target,
                     [&](CInstance* i)
                     {
                         const float dx = i->m_x - x, dy = i->m_y - y;
                         const float d = dx * dx + dy * dy;
                         if (d < bestDistance)
                         {
                             bestDistance = d;
                             best = i;
                         }
                     });
    return best;
}

CInstance* Instance_FindFurthest(float x, float y, int32_t target)
{
    CInstance* best = nullptr;
    float bestDistance = -1.0f;
    ForEachCandidate(target,
                     [&](CInstance* i)
                     {
                         const float dx = i->m_x - x, dy = i->m_y - y;
                         const float d = dx * dx + dy * dy;
                         if (d > bestDistance)
                         {
                             bestDistance = d;
                             best = i;
                         }
                     });
    return best;
}
