// Collision queries: the direct and tree searches for points, rectangles, ellipses, segments and positions, and the
// place tests of an instance moved for the duration of the query.
#include "Collision/Collision_Queries.h"

#include "Value/Value_Error.h"
#include "Collector/Object_Kinds.h"
#include "Collision/Collision_Main.h"
#include "Collision/Collision_Tests.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_RollbackHooks.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* kNotInstance = "current self is not an instance";

CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

bool MatchesTarget(const CInstance* i, int32_t target)
{
    if (target == -3) return true;
    if (target >= INSTANCE_ID_FIRST) return i->m_id == target;
    return i->m_objectIndex == target || (i->m_pObject && i->m_pObject->HasAncestor(target));
}

// Calls visit on each candidate of the target in the direct order (the room's active list, the object's
// descendant-instance list, or the one instance) until it returns false.
template <class F> void ForEachCandidate(int32_t target, F&& visit)
{
    if (!Room_Current) return;
    if (target == -3)
    {
        for (CInstance* i = Room_Current->activeInstances.first; i;)
        {
            CInstance* next = i->m_pNext;
            if (!visit(i)) return;
            i = next;
        }
        return;
    }
    if (target >= INSTANCE_ID_FIRST)
    {
        if (CInstance* i = Instance_Find(target)) visit(i);
        return;
    }
    CObject* o = target >= 0 ? Object_Get(target) : nullptr;
    if (!o) return;
    for (CInstance* i : o->familyInstances.Instances())
        if (!visit(i)) return;
}

// The first hit, or every hit appended to the list; live instances only, the caller skipped with notme.
template <class Test>
CInstance* DirectSearch(CInstance* caller, int32_t target, bool notme, CollisionFoundList* list, Test&& test)
{
    CInstance* found = nullptr;
    ForEachCandidate(target,
                     [&](CInstance* i)
                     {
                         if ((notme && i == caller) || !i->IsLive() || !test(i)) return true;
                         if (!list)
                         {
                             found = i;
                             return false;
                         }
                         list->push_back(i);
                         return true;
                     });
    return found;
}

// The hits a search appended to the list from `from` on, put in the order the searches report (Collision_Before).
void OrderFound(CollisionFoundList* list, size_t from)
{
    if (list && list->size() - from > 1) std::sort(list->begin() + std::ptrdiff_t(from), list->end(), Collision_Before);
}

// The per-hit step of a search that may also go through the tree: the hits are reported in Collision_Before's order
// whatever order the search meets them in, so the first hit is the earliest of them all (a candidate that could come
// no earlier is not tested), and a list is put in that order once the search is over (OrderFound). A yes-or-no
// question (`any`) stops at the first hit met.
template <class Test> struct TreeVisit
{
    CInstance* caller;
    int32_t target;
    bool notme;
    CollisionFoundList* list;
    Test& test;
    bool any = false;
    CInstance* found = nullptr;

    bool operator()(CInstance* i)
    {
        if (!i->IsLive() || !MatchesTarget(i, target) || (notme && i == caller)) return true;
        if (!list && found && !Collision_Before(i, found)) return true;
        if (!test(i)) return true;
        if (list)
        {
            list->push_back(i);
            return true;
        }
        found = i;
        return !any;
    }
};

// A search that goes through the tree when the tree holds the target's instances, tested directly otherwise
// (Collision_PrepareTreeForTarget): its direct road reports in the same order as the tree's, so which road a query
// takes (a matter of how many instances the tree holds) never shows.
template <class Test>
CInstance* OrderedDirectSearch(CInstance* caller, int32_t target, bool notme, CollisionFoundList* list, Test&& test,
                               bool any = false)
{
    const size_t from = list ? list->size() : 0;
    TreeVisit<Test> visit{caller, target, notme, list, test, any};
    ForEachCandidate(target, visit);
    OrderFound(list, from);
    return visit.found;
}
template <class V> bool LineTrampoline(CInstance* data, void* context, const RTreeRect&)
{
    return (*static_cast<V*>(context))(data);
}

template <class Test>
CInstance* TreeRectSearch(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool notme,
                          CollisionFoundList* list, Test&& test)
{
    Collision_UpdateDirtyInstances();
    if (!Collision_Tree) return nullptr;
    const float min[2] = {std::min(x1, x2), std::min(y1, y2)};
    const float max[2] = {std::max(x1, x2), std::max(y1, y2)};
    const size_t from = list ? list->size() : 0;
    TreeVisit<Test> visit{caller, target, notme, list, test};
    Collision_Tree->SearchEach({min[0], min[1], max[0], max[1]}, visit);
    OrderFound(list, from);
    return visit.found;
}

// The instance's place for the duration of a query: its position set to (x, y) in place and, at the end of the scope,
// its position, box and box flags put back as they were. Nothing else hears of the move: the instance joins no list
// (neither the dirty list nor the event list, whose order is the order the collision pass examines in) and its tree
// entry stays where it was.
struct MovedInstance
{
    static constexpr uint32_t kBoxFlags = INSTANCE_FLAG_BBOX_STALE | INSTANCE_FLAG_PRECISE;
    CInstance* instance;
    float x, y;
    float box[4];
    uint32_t boxFlags;
    bool moved = false;

    MovedInstance(CInstance* i, float toX, float toY)
        : instance(i), x(i->m_x), y(i->m_y), box{i->m_bboxLeft, i->m_bboxTop, i->m_bboxRight, i->m_bboxBottom},
          boxFlags(i->m_instanceFlags & kBoxFlags)
    {
        // A skeleton's bounds are posed from its position even where it stands (as a move there marks it).
        if (toX == x && toY == y && !i->GetSkeletonInstance()) return;
        i->m_x = toX;
        i->m_y = toY;
        i->m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
        moved = true;
    }
    // The box at the place, worked out when stale, without telling the tree.
    void Box() const
    {
        if (instance->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE) instance->ComputeBoundingBox(false);
    }
    ~MovedInstance()
    {
        // A skeleton's collision test poses its bounds and refreshes its tree entry there: the entry follows it back.
        const bool posed =
            moved && instance->GetSkeletonInstance() && (instance->m_instanceFlags & INSTANCE_FLAG_IN_TREE);
        const float there[4] = {instance->m_bboxLeft, instance->m_bboxTop, instance->m_bboxRight,
                                instance->m_bboxBottom};
        instance->m_x = x;
        instance->m_y = y;
        instance->m_bboxLeft = box[0];
        instance->m_bboxTop = box[1];
        instance->m_bboxRight = box[2];
        instance->m_bboxBottom = box[3];
        instance->m_instanceFlags = (instance->m_instanceFlags & ~kBoxFlags) | boxFlags;
        if (posed) Collision_UpdateTreeEntry(instance, there);
    }
    MovedInstance(const MovedInstance&) = delete;
    MovedInstance& operator=(const MovedInstance&) = delete;
};

// Searches the tree with the instance's box at (x, y), testing each live candidate of the target (the caller and,
// with skipId, its id skipped) against it without refreshing boxes; `any` for a yes-or-no question.
CInstance* PlaceTreeSearch(CInstance* caller, float x, float y, int32_t target, bool skipId, CollisionFoundList* list,
                           bool any)
{
    Collision_UpdateDirtyInstances();
    caller->RefreshBoundingBox();
    if (!Collision_Tree) return nullptr;
    MovedInstance moved(caller, x, y);
    moved.Box();
    const float min[2] = {std::min(caller->m_bboxLeft, caller->m_bboxRight),
                          std::min(caller->m_bboxTop, caller->m_bboxBottom)};
    const float max[2] = {std::max(caller->m_bboxLeft, caller->m_bboxRight),
                          std::max(caller->m_bboxTop, caller->m_bboxBottom)};
    auto test = [&](CInstance* i)
    { return !(skipId && i->m_id == caller->m_id) && CInstance::Collision(i, caller, false); };
    const size_t from = list ? list->size() : 0;
    TreeVisit<decltype(test)> visit{caller, target, true, list, test, any};
    Collision_Tree->SearchEach({min[0], min[1], max[0], max[1]}, visit);
    OrderFound(list, from);
    return visit.found;
}

// Objects whose instances never enter the tree (flag 0x10 clear): their solid instances are scanned directly by
// place_free. Object flags of that kind come from the game data, so the list follows the object count.
const std::vector<CObject*>& ObjectsOutsideTree()
{
    static std::vector<CObject*> objects;
    // Keyed on the table's generation: a new table can reuse the old objects' addresses.
    static uint32_t seenGeneration = 0;
    static bool seen = false;
    const int32_t count = Object_Count();
    if (!seen || Object_TableGeneration() != seenGeneration)
    {
        objects.clear();
        for (int32_t k = 0; k < count; ++k)
            if (CObject* o = Object_Get(k); o && !(o->flags & OBJECT_FLAG_SPATIAL)) objects.push_back(o);
        seenGeneration = Object_TableGeneration();
        seen = true;
    }
    return objects;
}

} // namespace

// ---- Point, ellipse, line, rectangle ----

CInstance* Collision_FindPoint(CInstance* caller, float x, float y, int32_t target, bool precise, bool notme,
                               CollisionFoundList* list)
{
    if (notme && caller && target == caller->m_id) return nullptr;
    return DirectSearch(caller, target, notme, list, [&](CInstance* i) { return i->CollisionPoint(x, y, precise); });
}

CInstance* Collision_FindEllipse(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notme, CollisionFoundList* list)
{
    if (notme && caller && target == caller->m_id) return nullptr;
    return DirectSearch(caller, target, notme, list,
                        [&](CInstance* i) { return i->CollisionEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Collision_FindRectangle(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                   bool precise, bool notme, CollisionFoundList* list)
{
    if (notme && caller && target == caller->m_id) return nullptr;
    auto test = [&](CInstance* i) { return i->CollisionRectangle(x1, y1, x2, y2, precise); };
    CObject* object;
    switch (Collision_PrepareTreeForTarget(target, &object))
    {
    case 1:
        return TreeRectSearch(caller, x1, y1, x2, y2, target, notme, list, test);
    case 2:
        return OrderedDirectSearch(caller, target, notme, list, test);
    default:
        return nullptr;
    }
}

int32_t Collision_FirstTargetBoxMeeting(float x1, float y1, float x2, float y2, const int32_t* targets, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
    {
        CObject* object;
        const int32_t road = Collision_PrepareTreeForTarget(targets[k], &object);
        if (road < 0 || !object) continue;
        // A search through the tree refreshes the moved instances' entries first, as this does for it; the candidates
        // it meets there are some of the target's own instances (its object's and its descendants'), which its list
        // gives.
        if (road == 1) Collision_UpdateDirtyInstances();
        for (CInstance* i : object->familyInstances.Instances())
            if (i->IsLive() && i->BoxMeetsRectangle(x1, y1, x2, y2)) return k;
    }
    return -1;
}

CInstance* Collision_FindLine(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                              bool notme, CollisionFoundList* list)
{
    if (notme && caller && target == caller->m_id) return nullptr;
    auto test = [&](CInstance* i) { return i->CollisionLine(x1, y1, x2, y2, precise); };
    CObject* object;
    switch (Collision_PrepareTreeForTarget(target, &object))
    {
    case 1:
    {
        Collision_UpdateDirtyInstances();
        if (!Collision_Tree) return nullptr;
        const size_t from = list ? list->size() : 0;
        TreeVisit<decltype(test)> visit{caller, target, notme, list, test};
        const bool forward = x1 < x2;
        const float sx = forward ? x1 : x2, sy = forward ? y1 : y2;
        const float ex = forward ? x2 : x1, ey = forward ? y2 : y1;
        Collision_Tree->SearchLine(sx, sy, ex - sx, ey - sy, &LineTrampoline<TreeVisit<decltype(test)>>, &visit);
        OrderFound(list, from);
        return visit.found;
    }
    case 2:
        return OrderedDirectSearch(caller, target, notme, list, test);
    default:
        return nullptr;
    }
}

// ---- Positions ----

CInstance* Instance_FindAtPosition(float x, float y, int32_t target, CollisionFoundList* list)
{
    return DirectSearch(nullptr, target, false, list, [&](CInstance* i) { return i->CollisionPoint(x, y, true); });
}

bool Instance_PositionMeeting(float x, float y, int32_t target)
{
    return Instance_FindAtPosition(x, y, target, nullptr) != nullptr;
}

bool Instance_PositionMeetingQuery(QoObjectBase* self, QoObjectBase* other, float x, float y, int32_t target)
{
    if (target == -1 || target == -2)
    {
        CInstance* named = AsInstance(target == -1 ? self : other);
        if (!named) return false;
        target = named->m_id;
    }
    CObject* object;
    switch (Collision_PrepareTreeForTarget(target, &object))
    {
    case 1:
    {
        Collision_UpdateDirtyInstances();
        if (!Collision_Tree) return false;
        const bool whole = Collision_WholePixel();
        const float px = whole ? std::trunc(x) : x, py = whole ? std::trunc(y) : y;
        auto test = [&](CInstance* i) { return i->CollisionPoint(x, y, true); };
        TreeVisit<decltype(test)> visit{nullptr, target, false, nullptr, test, true};
        Collision_Tree->SearchEach({px, py, px, py}, visit);
        return visit.found != nullptr;
    }
    case 2:
        return Instance_PositionMeeting(x, y, target);
    default:
        return false;
    }
}

bool position_meeting_direct(QoObjectBase* self, QoObjectBase* other, float x, float y, int32_t target)
{
    return Instance_PositionMeetingQuery(self, other, x, y, target);
}

// ---- Place tests ----

namespace
{

// InstancePlace's search; `any` for a yes-or-no question.
CInstance* Place(QoObjectBase* self, float x, float y, int32_t target, CollisionFoundList* list, bool any)
{
    if (!Room_Current) return nullptr;
    CInstance* caller = AsInstance(self);
    if (!caller)
    {
        Error_Report("%s", kNotInstance);
        return nullptr;
    }
    CObject* object;
    switch (Collision_PrepareTreeForTarget(target, &object))
    {
    case 1:
        return PlaceTreeSearch(caller, x, y, target, false, list, any);
    case 2:
    {
        MovedInstance moved(caller, x, y);
        moved.Box();
        return OrderedDirectSearch(
            caller, target, true, list, [&](CInstance* i) { return CInstance::Collision(i, caller, true); }, any);
    }
    default:
        return nullptr;
    }
}

} // namespace

CInstance* CInstance::InstancePlace(QoObjectBase* self, float x, float y, int32_t target, CollisionFoundList* list)
{
    return Place(self, x, y, target, list, false);
}

bool CInstance::PlaceMeeting(QoObjectBase* self, int32_t target, float x, float y)
{
    if (!AsInstance(self))
    {
        Error_Report("%s", kNotInstance);
        return false;
    }
    return Place(self, x, y, target, nullptr, true) != nullptr;
}

bool CInstance::PlaceEmpty(QoObjectBase* self, float x, float y, int32_t target)
{
    if (!Room_Current) return true;
    CInstance* caller = AsInstance(self);
    if (!caller)
    {
        Error_Report("%s", kNotInstance);
        return true;
    }
    CObject* object;
    if (Collision_PrepareTreeForTarget(target, &object) == 1)
        return PlaceTreeSearch(caller, x, y, target, true, nullptr, true) == nullptr;
    MovedInstance moved(caller, x, y);
    moved.Box();
    bool hit = false;
    ForEachCandidate(target,
                     [&](CInstance* i)
                     {
                         hit = CInstance::Collision(i, caller, true);
                         return !hit;
                     });
    return !hit;
}

bool CInstance::PlaceFree(QoObjectBase* self, float x, float y)
{
    CInstance* caller = AsInstance(self);
    if (Rollback_Mode() && caller && Room_Current)
    {
        MovedInstance moved(caller, x, y);
        moved.Box();
        for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
            if ((i->m_instanceFlags & INSTANCE_FLAG_SOLID) && CInstance::Collision(i, caller, true)) return false;
        return true;
    }
    if (!caller)
    {
        Error_Report("%s", kNotInstance);
        return true;
    }
    Collision_UpdateDirtyInstances();
    caller->RefreshBoundingBox();
    MovedInstance moved(caller, x, y);
    moved.Box();
    auto solidHit = [caller](CInstance* i)
    {
        return i->IsLive() && i->m_id != caller->m_id && (i->m_instanceFlags & INSTANCE_FLAG_SOLID) &&
               CInstance::Collision(i, caller, false);
    };
    if (Collision_Tree)
    {
        const float min[2] = {std::min(caller->m_bboxLeft, caller->m_bboxRight),
                              std::min(caller->m_bboxTop, caller->m_bboxBottom)};
        const float max[2] = {std::max(caller->m_bboxLeft, caller->m_bboxRight),
                              std::max(caller->m_bboxTop, caller->m_bboxBottom)};
        struct Visit
        {
            decltype(solidHit)& test;
            bool hit = false;
            bool operator()(CInstance* i)
            {
                hit = test(i);
                return !hit;
            }
        } visit{solidHit};
        Collision_Tree->SearchEach({min[0], min[1], max[0], max[1]}, visit);
        if (visit.hit) return false;
    }
    // Solid instances of objects kept out of the tree are met directly.
    for (CObject* o : ObjectsOutsideTree())
        for (CInstance* i : o->ownInstances.Instances())
        {
            if (i->IsLive() && i->m_id != caller->m_id && (i->m_instanceFlags & INSTANCE_FLAG_SOLID) &&
                CInstance::Collision(i, caller, true))
                return false;
        }
    return true;
}

void Collision_OrderByDistance(CollisionFoundList& found, float x, float y)
{
    std::stable_sort(found.begin(), found.end(),
                     [x, y](const CInstance* a, const CInstance* b)
                     {
                         const float ax = a->m_x - x, ay = a->m_y - y, bx = b->m_x - x, by = b->m_y - y;
                         return ax * ax + ay * ay < bx * bx + by * by;
                     });
}
