// Installs what the instance subsystem provides to the object layer, rooms, layers, timelines and cameras.
#include "Instance/Instance_Main.h"

#include "VM/Code_VMWith.h"
#include "Variable/Variable_Access.h"
#include "Collision/Collision_Main.h"
#include "Sprite/Sprite_Table.h"
#include "Object/Object_Main.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

#include <type_traits>
#include <vector>

namespace
{

// ---- What `with` and the variable access walk ----
// `with` visits every instance; the variable access stops when its visit returns false. Each walk takes the next
// link first, so a visit that moves or destroys its instance does not break it.

template <class Visit> bool Keep(Visit visit, CInstance* i, void* context)
{
    // The visitor's return type picks the branch at compile time, so one set of walks serves both
    // hook types. A visitor that returns nothing counts as one that asks to go on.
    if constexpr (std::is_same_v<decltype(visit(i, context)), bool>)
        return visit(i, context);
    else
    {
        visit(i, context);
        return true;
    }
}

template <class Visit> void WalkRoom(Visit visit, void* context)
{
    // Without a current room the walk visits nothing and reports nothing.
    if (!Room_Current) return;
    for (CInstance* i = Room_Current->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (!Keep(visit, i, context)) return;
        i = next;
    }
}

// The result says whether the object exists, not whether something was visited: an object without
// instances gives true, and so does a walk that its visitor ended early. That is why the loop
// breaks instead of returning false.
template <class Visit> bool WalkObject(int32_t objectIndex, Visit visit, void* context)
{
    CObject* object = Object_Get(objectIndex);
    if (!object) return false;
    for (CInstanceNode* n = object->familyInstances.Head(); n;)
    {
        CInstanceNode* next = n->next;
        if (!Keep(visit, n->instance, context)) break;
        n = next;
    }
    return true;
}

template <class Visit> void WalkList(const InstancePtrList& list, Visit visit, void* context)
{
    // A visit may add to this pending list or empty it, which would invalidate iterators into it.
    // The copy keeps the walk valid; instances queued during the walk are not visited by it.
    const std::vector<CInstance*> snapshot(list.begin(), list.end());
    for (CInstance* i : snapshot)
        if (!Keep(visit, i, context)) return;
}

void WithRoom(WithInstanceVisitor visit, void* context)
{
    WalkRoom(visit, context);
}
void WithObject(int32_t objectIndex, WithInstanceVisitor visit, void* context)
{
    // This hook returns nothing, so the result is dropped; whether the object exists has its own
    // hook, ObjectExists.
    WalkObject(objectIndex, visit, context);
}
void WithActivated(WithInstanceVisitor visit, void* context)
{
    WalkList(g_PendingActivation, visit, context);
}
// Instances made anew since the last pending pass: those whose object changes there (they still sit in the old
// object's lists, but already are the new object's).
void WithPendingCreation(WithInstanceVisitor visit, void* context)
{
    WalkList(g_PendingObjectChange, visit, context);
}
void AccessRoom(InstanceVisitor visit, void* context)
{
    WalkRoom(visit, context);
}
bool AccessObject(int32_t objectIndex, InstanceVisitor visit, void* context)
{
    return WalkObject(objectIndex, visit, context);
}
void AccessChanged(InstanceVisitor visit, void* context)
{
    // Walks the same list as WithPendingCreation, but here a visit that returns false ends the
    // walk.
    WalkList(g_PendingObjectChange, visit, context);
}
void AccessActivated(InstanceVisitor visit, void* context)
{
    WalkList(g_PendingActivation, visit, context);
}

bool ObjectExists(int32_t objectIndex)
{
    return Object_Exists(objectIndex);
}

bool ObjectIsA(int32_t objectIndex, int32_t ancestorIndex)
{
    // Equal indexes match before any lookup, so 5 against 5 is true even when no object 5 exists.
    // With different indexes, an unknown objectIndex gives false.
    if (objectIndex == ancestorIndex) return true;
    const CObject* object = Object_Get(objectIndex);
    return object && object->HasAncestor(ancestorIndex);
}

bool InstanceMatchesObject(CInstance* instance, int32_t objectIndex)
{
    return Instance_IsOfObject(instance, objectIndex);
}

bool HasRoom()
{
    return Room_Current != nullptr;
}

const char* ObjectName(int32_t objectIndex)
{
    return Object_Exists(objectIndex) ? Object_GetName(objectIndex) : nullptr;
}

bool ObjectIsManaged(CInstance* instance)
{
    return instance && instance->m_pObject && (instance->m_pObject->flags & OBJECT_FLAG_MANAGED);
}

} // namespace

bool Instance_FindFollowTarget(int32_t target, float& x, float& y)
{
    CInstance* found = nullptr;
    // Targets from INSTANCE_ID_FIRST up are instance ids; the rest go to Object_Get as object
    // indexes, so -1 and -2 do not mean self and other here as they do in
    // Instance_ForEachOfTarget.
    if (target >= INSTANCE_ID_FIRST)
    {
        CInstance* i = Instance_Find(target);
        if (i && i->IsLive()) found = i;
    }
    else if (CObject* object = Object_Get(target))
    {
        for (CInstanceNode* n = object->familyInstances.Head(); n && !found; n = n->next)
            if (n->instance->IsLive()) found = n->instance;
    }
    // On failure x and y keep the values the caller put in them.
    if (!found) return false;
    found->RefreshBoundingBox();
    x = found->m_x;
    y = found->m_y;
    return true;
}

// Only function pointers are stored here. The functions read Room_Current and the object table
// when they are called, so installing needs no room, and the hooks need no renewal when the room
// changes.
void Instance_InstallHooks()
{
    g_WithInstanceSource.forEachRoomInstance = &WithRoom;
    g_WithInstanceSource.findById = &Instance_Find;
    g_WithInstanceSource.objectExists = &ObjectExists;
    g_WithInstanceSource.forEachObjectInstance = &WithObject;
    g_WithInstanceSource.forEachPendingCreation = &WithPendingCreation;
    g_WithInstanceSource.forEachPendingActivation = &WithActivated;
    g_WithInstanceSource.objectIsA = &ObjectIsA;

    g_VariableAccessHooks.findInstance = &Instance_Find;
    g_VariableAccessHooks.hasRoom = &HasRoom;
    g_VariableAccessHooks.forEachRoomInstance = &AccessRoom;
    g_VariableAccessHooks.forEachObjectInstance = &AccessObject;
    g_VariableAccessHooks.forEachChangedInstance = &AccessChanged;
    g_VariableAccessHooks.forEachActivatedInstance = &AccessActivated;
    g_VariableAccessHooks.instanceMatchesObject = &InstanceMatchesObject;
    g_VariableAccessHooks.objectName = &ObjectName;
    g_VariableAccessHooks.objectIsManaged = &ObjectIsManaged;
}
