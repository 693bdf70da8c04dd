// Engine object kinds: weak references, containers, property and accessor objects, plain structs, engine-backed
// classes.
#include "Collector/Object_Kinds.h"
#include "Collector/Object_SharedHolders.h"

#include <algorithm>
#include <vector>

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Collector/GC_Generations.h"
#include "Collector/Object_Method.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_Struct.h"
#include "Collector/MemberNames.h"

// Builds the engine's special script objects on top of the common object base and wires them to
// shared prototypes. A plain struct, a weak reference or an engine-backed class gets the same
// default hooks, and its prototype is made by the first object that needs it and reused by later
// ones. Members are written straight into their slots, so stores of collectable objects are
// followed by a write barrier call. The current container keeps engine-made objects alive, and the
// shared pointers must be forgotten together once the collector has dropped the objects.
int32_t g_GameInstanceVariableCount = 2;
GCObjectContainer* g_GCCurrentContainer = nullptr;
QoObjectBase* g_pObjectPrototype = nullptr;
QoObjectBase* g_pInstancePrototype = nullptr;

namespace
{

void ObjectToText(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    Struct_ToText(&result, self);
}

RValue* WeakRefGetter(QoObjectBase* self, QoObjectBase*, RValue* result, int argc, RValue** args)
{
    // INT32_MIN stands for "no index". A missing argument list or a null first argument gives it
    // too, while an index of 0 counts as a real index and ends in the error below. The index is
    // read before the result is freed.
    int64_t index = argc > 0 && args && args[0] ? args[0]->v64 : INT32_MIN;
    result->Free();
    if (index != INT32_MIN)
    {
        Error_Report("trying to index a property which is not an array");
        result->v64 = 0;
        result->flags = 0;
        result->kind = KindWord(ValueKind::Undefined);
        return result;
    }
    auto* weak = static_cast<CWeakRef*>(self);
    result->flags = 0;
    // The cast above checks nothing, so the kind is tested before m_target is read. A getter that
    // runs on another kind of object, or on a weak reference whose target is gone, answers
    // undefined.
    if (weak && weak->m_kind == ObjectKind::WeakRef && weak->m_target)
    {
        result->pObj = weak->m_target;
        result->kind = KindWord(ValueKind::Object);
    }
    else
    {
        result->v64 = 0;
        result->kind = KindWord(ValueKind::Undefined);
    }
    return result;
}

// Takes five thirds of the count, cut to a whole number, raises it to the minimum and rounds up to
// a power of two. With count 10 and minimum 0, 16.67 becomes 16 and the capacity is 16; with count
// 15 it is 32. A count of 0 gives 1.
int32_t ShrunkCapacity(int32_t count, int32_t minimum)
{
    int32_t c = static_cast<int32_t>(static_cast<float>(count) * 1.6666666f);
    if (c < minimum) c = minimum;
    int32_t capacity = 1;
    while (capacity < c)
        capacity <<= 1;
    return capacity;
}

} // namespace

// ---- Weak references ----

CWeakRef::CWeakRef() : QoObjectBase(0, MEMBER_KIND_UNSET)
{
    Object_Register(this);
    m_kind = ObjectKind::WeakRef;
    RValue self;
    self.pObj = this;
    self.kind = KindWord(ValueKind::Object);
    Struct_InitObject(&self);
    // Has to come after Struct_InitObject, which sets the class name to "Object".
    m_className = "WeakRef";
    // "ref" holds a property object instead of the target itself, so a read runs WeakRefGetter and
    // sees the target of that moment. There is no setter.
    QoObjectBase* property = Struct_CreateProperty(nullptr, &WeakRefGetter, nullptr);
    RValue* ref = FindOrCreateMember(Variable_FindOrAddMember(this, "ref"));
    ref->pObj = property;
    ref->flags = 0;
    ref->kind = KindWord(ValueKind::Object);
    GC_WriteBarrier(this, property);
}

// Setting the same target again keeps its array entry. No write barrier is applied, because this
// link must not keep the target alive.
void CWeakRef::SetTarget(QoObjectBase* target)
{
    if (m_target && m_target != target) m_target->RemoveWeakReference(this);
    m_target = target;
}

void CWeakRef::PreFree()
{
    // Leaving the array first means the target is not left with a pointer to a freed weak
    // reference. Clearing m_target makes a second call skip this step.
    if (m_target)
    {
        m_target->RemoveWeakReference(this);
        m_target = nullptr;
    }
    QoObjectBase::PreFree();
}

// ---- Containers ----

GCObjectContainer::GCObjectContainer() : QoObjectBase(g_GameInstanceVariableCount, MEMBER_KIND_UNSET)
{
    // 8 slots is also the smallest size that Remove shrinks the set to.
    m_set.Init(8);
    Object_Register(this);
    m_kind = ObjectKind::Container;
}

GCObjectContainer::~GCObjectContainer()
{
    m_set.FreeElements();
}

bool GCObjectContainer::Mark(uint32_t* bitmap, uint32_t bits)
{
    // When the base answers false, the contents are not queued.
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    // Walks the whole capacity, not the used count, since entries lie scattered by hash; a hash of
    // 0 marks an empty slot. Objects are queued as gray instead of being marked here, so nested
    // containers do not deepen the call stack.
    for (int32_t i = 0; i < m_set.m_curSize; ++i)
        if (m_set.m_elements[i].hash) GC_PushGray(m_set.m_elements[i].value, false);
    return true;
}

void GCObjectContainer::Add(QoObjectBase* object)
{
    if (!object) return;
    // The object's address is both key and value: Find and Delete go by the key, Mark reads the
    // value.
    m_set.Insert(object, object);
    GC_WriteBarrier(this, object);
}

void GCObjectContainer::Remove(QoObjectBase* object)
{
    if (!object || !m_set.Delete(object)) return;
    // With 64 slots, 16 objects keep the size (64 < 64 is false), while 15 shrink it to 32. The
    // new size leaves free room, so that the next few additions do not have to grow the set again.
    if (m_set.m_numUsed * 4 < m_set.m_curSize)
    {
        int32_t c = static_cast<int32_t>(static_cast<float>(m_set.m_numUsed) * 1.6666666f);
        int32_t capacity = c < 9 ? 8 : ShrunkCapacity(m_set.m_numUsed, 0);
        if (capacity <= m_set.m_curSize) m_set.Rebuild(capacity);
    }
}

void GC_AddToCurrentContainer(QoObjectBase* object)
{
    if (g_GCCurrentContainer) g_GCCurrentContainer->Add(object);
}

namespace
{

// Stands in while no release function is set, so the caller can call through the pointer without a
// null test.
void NoInstanceRelease(QoObjectBase*) {}

ContainerInstanceRelease g_instanceRelease = NoInstanceRelease;

} // namespace

void GC_SetContainerInstanceRelease(ContainerInstanceRelease release)
{
    g_instanceRelease = release ? release : NoInstanceRelease;
}

ContainerInstanceRelease GC_GetContainerInstanceRelease()
{
    return g_instanceRelease;
}

void GC_RemoveFromCurrentContainer(QoObjectBase* object)
{
    if (!object) return;
    // Runs before the removal, while the container still holds the instance, and also when there
    // is no current container.
    if (object->m_kind == ObjectKind::Instance) g_instanceRelease(object);
    if (g_GCCurrentContainer) g_GCCurrentContainer->Remove(object);
}

// ---- Shared prototypes and plain structs ----

QoObjectBase* Object_GetObjectPrototype()
{
    if (g_pObjectPrototype) return g_pObjectPrototype;
    QoObjectBase* proto = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    proto->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    proto->m_className = "[[Object]]";
    proto->m_getOwnProperty = JS_GetOwnProperty;
    // Published before "toString" is made: a request for this prototype during that work gets this
    // object instead of starting a second one.
    g_pObjectPrototype = proto;
    CScriptRef* toString = JS_NewBuiltinFunction(&ObjectToText, 0, false);
    int32_t id = Variable_FindOrAddMember(proto, "toString");
    // The id is recorded once; a prototype made again for a later game leaves an id that is
    // already set.
    if (g_VariableId_toString < 0) g_VariableId_toString = id;
    RValue* member = proto->FindOrCreateMember(id);
    member->pObj = toString;
    member->flags = 6;
    member->kind = KindWord(ValueKind::Object);
    GC_WriteBarrier(proto, toString);
    GC_AddToCurrentContainer(proto);
    return proto;
}

QoObjectBase* Object_GetInstancePrototype()
{
    if (g_pInstancePrototype) return g_pInstancePrototype;
    QoObjectBase* proto = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    proto->m_className = "[[Instance]]";
    proto->m_getOwnProperty = JS_GetOwnProperty;
    g_pInstancePrototype = proto;
    return proto;
}

// Overwrites the class name, hooks and prototype, so a caller that wants its own values sets them
// afterwards. A null object is left alone. The first call also creates the shared prototype, which
// is set up by hand and does not come through here, so there is no endless recursion.
void Struct_InitObject(RValue* value)
{
    QoObjectBase* object = value->pObj;
    if (!object) return;
    object->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    object->m_className = "Object";
    object->m_getOwnProperty = JS_GetOwnProperty;
    object->m_deleteProperty = JS_DeleteProperty;
    object->m_defineOwnProperty = JS_DefineOwnProperty;
    object->m_prototype = Object_GetObjectPrototype();
    GC_WriteBarrier(object, object->m_prototype);
}

QoObjectBase* Struct_New()
{
    QoObjectBase* object = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    RValue value;
    value.pObj = object;
    value.kind = KindWord(ValueKind::Object);
    Struct_InitObject(&value);
    return object;
}

QoObjectBase* Struct_CreateProperty(QoObjectBase* owner, CompiledScriptFunction getter, CompiledScriptFunction setter)
{
    QoObjectBase* property = QoObjectBase::Alloc(3, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Property));
    property->m_prototype = nullptr;
    property->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    property->m_className = "Property";
    property->m_getOwnProperty = JS_GetOwnProperty;
    property->m_deleteProperty = JS_DeleteProperty;
    property->m_defineOwnProperty = JS_DefineOwnProperty;
    // The position is the member id: 0 owner, 1 getter, 2 setter. A null part is stored as a null
    // pointer value, so the three members exist in any case.
    void* parts[3] = {owner, reinterpret_cast<void*>(getter), reinterpret_cast<void*>(setter)};
    for (int32_t id = 0; id < 3; ++id)
    {
        RValue* member = property->FindOrCreateMember(id);
        member->ptr = parts[id];
        member->flags = 0;
        member->kind = KindWord(ValueKind::Ptr);
    }
    return property;
}

QoObjectBase* Accessor_Create(QoObjectBase* getter, QoObjectBase* setter)
{
    QoObjectBase* accessor = QoObjectBase::Alloc(2, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Accessor));
    QoObjectBase* parts[2] = {getter, setter};
    for (int32_t id = 0; id < 2; ++id)
    {
        RValue* member = accessor->FindOrCreateMember(id);
        // A missing getter or setter still gets its member, which stays as FindOrCreateMember left
        // it.
        if (parts[id])
        {
            member->pObj = parts[id];
            member->flags = 0;
            member->kind = KindWord(ValueKind::Accessor);
            GC_WriteBarrier(accessor, parts[id]);
        }
    }
    return accessor;
}

namespace
{
// Every holder a built-in class's prototype was made into: emptied with the other shared objects (the prototypes go
// with every other object when a game ends).
std::vector<QoObjectBase**>& PrototypeHolders()
{
    static std::vector<QoObjectBase**> holders;
    return holders;
}
} // namespace

// Called on an object under construction. The first object of a class builds the prototype from
// the table; later ones find the holder filled and just link to it, so their table is not read.
// Without a holder the object gets hooks and a class name, and its prototype stays as it was.
void QoObjectBase::SetupBuiltinClass(QoObjectBase** holder, const char* className, const char* prototypeClassName,
                                     const BuiltinClassProperty* table, int count)
{
    m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    m_getOwnProperty = JS_GetOwnProperty;
    m_deleteProperty = JS_DeleteProperty;
    m_defineOwnProperty = JS_DefineOwnProperty;
    m_className = className;
    if (!holder) return;
    if (!*holder)
    {
        QoObjectBase* proto = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
        proto->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
        proto->m_prototype = nullptr;
        proto->m_className = prototypeClassName;
        proto->m_getOwnProperty = JS_GetOwnProperty;
        for (int i = 0; i < count; ++i)
        {
            int32_t id = Variable_FindOrAddMember(proto, table[i].name);
            QoObjectBase* property = Struct_CreateProperty(nullptr, table[i].getter, table[i].setter);
            RValue* member = proto->FindOrCreateMember(id);
            member->pObj = property;
            member->flags = 0;
            member->kind = KindWord(ValueKind::Object);
            GC_WriteBarrier(proto, property);
        }
        GC_AddToCurrentContainer(proto);
        *holder = proto;
        // Listed so that Object_ForgetSharedObjects can null the holder; otherwise it would still
        // point at a dropped prototype in the next game.
        PrototypeHolders().push_back(holder);
    }
    m_prototype = *holder;
    GC_WriteBarrier(this, m_prototype);
}

// For a holder that is filled elsewhere. Repeated calls add it once, but the list is emptied at
// each forgetting, so the holder must be entered again afterwards.
void Object_ForgetWithSharedObjects(QoObjectBase** holder)
{
    std::vector<QoObjectBase**>& holders = PrototypeHolders();
    if (std::find(holders.begin(), holders.end(), holder) == holders.end()) holders.push_back(holder);
}

// Deletes no object. Calling it while objects are still in use would make the next request build
// second prototypes beside the old ones. The listed holders are written through, so their storage
// must still exist.
void Object_ForgetSharedObjects()
{
    for (QoObjectBase** holder : PrototypeHolders())
        *holder = nullptr;
    PrototypeHolders().clear();
    g_pObjectPrototype = nullptr;
    g_pInstancePrototype = nullptr;
    g_GCCurrentContainer = nullptr;
    // Every object is gone: so are the method and function prototypes that every new method object refers to, and
    // the cached methods.
    Method_ForgetShared();
    Struct_ForgetShared();
}
