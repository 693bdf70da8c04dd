// Engine object kinds on the script object base: weak references, containers, property and accessor objects, plain
// structs with the shared "[[Object]]" prototype, engine-backed classes, and the collector's current container.
#pragma once

#include "Collector/Object_Method.h"
#include "Collector/QoObjectBase.h"

#include <cstdint>

struct RValue;

// A reference that never keeps its target alive (object kind 6). The target keeps its weak references alive and
// clears them when it is pre-freed. Scripts read the target through the property member "ref".
class CWeakRef : public QoObjectBase
{
  public:
    CWeakRef();
    // Leaves the target's weak-reference array (the last entry takes its place), then the base PreFree.
    void PreFree() override;
    // Points at another target (null allowed), leaving the old target's array first.
    void SetTarget(QoObjectBase* target);

    QoObjectBase* m_target = nullptr;
};

// A keep-alive set of objects (object kind 7): everything in it is marked with it.
class GCObjectContainer : public QoObjectBase
{
  public:
    GCObjectContainer();
    ~GCObjectContainer() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;

    // Inserts the object and applies the write barrier (container, object).
    void Add(QoObjectBase* object);
    // Removes the object; the set shrinks when its count drops below a quarter of its capacity.
    void Remove(QoObjectBase* object);
    bool Contains(QoObjectBase* object) const { return m_set.Find(object) != nullptr; }

    ObjectPointerSet m_set;
};

// Number of instance variables of the loaded game (the count collectable instances and containers are made with).
extern int32_t g_GameInstanceVariableCount;

// The container that keeps engine-added objects alive (held by the global object's member "ObjectContainer").
extern GCObjectContainer* g_GCCurrentContainer;
// Inserts into the current container with the barrier; nothing when there is none.
void GC_AddToCurrentContainer(QoObjectBase* object);
// Removes from the current container (an instance first loses its physics body).
void GC_RemoveFromCurrentContainer(QoObjectBase* object);
// What an instance leaving the current container goes through first (its physics body is destroyed). The instance
// area fills it when the runner starts (Runner_RegisterInterfaces); until then an instance leaves as any object does.
using ContainerInstanceRelease = void (*)(QoObjectBase* instance);
void GC_SetContainerInstanceRelease(ContainerInstanceRelease release); // null puts back the default
ContainerInstanceRelease GC_GetContainerInstanceRelease();

// The shared "[[Object]]" and "[[Instance]]" prototypes (made on first use, dropped at teardown).
extern QoObjectBase* g_pObjectPrototype;
extern QoObjectBase* g_pInstancePrototype;
QoObjectBase* Object_GetObjectPrototype();
QoObjectBase* Object_GetInstancePrototype();

// Makes the object of a struct value a plain struct: flag bit 0, class "Object", the default hooks, the shared
// "[[Object]]" prototype (with the write barrier).
void Struct_InitObject(RValue* value);
// A new plain struct (a recycled one when the free list has one) set up by Struct_InitObject.
QoObjectBase* Struct_New();
// A property object (kind 4): members 0, 1, 2 hold the owner, the getter and the setter as ptr values.
QoObjectBase* Struct_CreateProperty(QoObjectBase* owner, CompiledScriptFunction getter, CompiledScriptFunction setter);
// An accessor object (kind 2): members 0 and 1 hold the getter and setter method objects as accessor values.
QoObjectBase* Accessor_Create(QoObjectBase* getter, QoObjectBase* setter);

// Drops the pointers to shared objects (the objects themselves belong to the collector).
void Object_ForgetSharedObjects();
