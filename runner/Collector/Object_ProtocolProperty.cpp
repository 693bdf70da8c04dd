// Object-model properties: get-own, get along the prototype chain, put, define and delete with attributes and
// accessors, the "Arguments" element hooks, and the default class hooks.
#include "Value/Value_Error.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_ProtocolInternal.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RefString.h"
#include "Collector/MemberNames.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Reads, writes, defines and deletes members by name, honouring attribute flags, accessors and
// class hooks. A read goes through GetOwnHookOf for each object on the prototype chain; a write
// passes JS_CanPut first, then either runs a setter or goes through DefineThroughHooks to the
// define hook, which applies the attribute rules and stores with StoreMember. Lookups by name
// mostly hand out raw views that must not be freed, while getter results are owned. "Arguments"
// objects send names made of digits to a separate element object. Apart from deletion, unset and
// undefined both count as a missing member.
bool Missing(const RValue& value)
{
    return value.Is(ValueKind::Unset) || value.Is(ValueKind::Undefined);
}

// The method object a hidden accessor member holds, or null.
CScriptRef* AccessorPart(QoObjectBase* accessor, int32_t part)
{
    // Part 0 is the getter and part 1 the setter, as AccessorGet and AccessorSet ask for them.
    RValue* value = accessor->FindMember(part);
    if (!value || Missing(*value) || !value->pObj) return nullptr;
    // Only these two kinds hold an object in pObj, so this test has to come before the pointer is
    // followed.
    if (!value->Is(ValueKind::Accessor) && !value->Is(ValueKind::Object)) return nullptr;
    return value->pObj->IsCallable() ? static_cast<CScriptRef*>(value->pObj) : nullptr;
}

bool HasPart(QoObjectBase* accessor, int32_t part)
{
    // Tests whether something is stored, not whether it can be called; AccessorPart makes that
    // test when the setter runs.
    RValue* value = accessor->FindMember(part);
    return value && !Missing(*value);
}

// Runs the accessor's getter into an owned destination (undefined without a getter).
void AccessorGet(QoObjectBase* self, QoObjectBase* accessor, RValue* destination)
{
    // The destination is overwritten without being freed, so it must not own anything on entry.
    destination->v64 = 0;
    destination->flags = 0;
    destination->kind = KindWord(ValueKind::Undefined);
    if (CScriptRef* getter = AccessorPart(accessor, 0))
    {
        // The accessor may sit on a prototype, but the call and the owner scope both use the
        // object the read started from.
        GC_OwnerScope owner(self);
        Method_Call(self, self, destination, getter, 0, nullptr);
    }
}

void AccessorSet(QoObjectBase* self, QoObjectBase* accessor, const RValue* value)
{
    CScriptRef* setter = AccessorPart(accessor, 1);
    // Without a callable setter the write is dropped silently.
    if (!setter) return;
    OwnedValue argument;
    // The setter works on a copy with its own reference, so the caller's value stays as it was.
    // The setter's result is discarded and freed at the end of the scope.
    RValue::CopyConstruct(&argument.value, *value);
    OwnedValue result;
    GC_OwnerScope owner(self);
    Method_Call(self, self, &result.value, setter, 1, &argument.value);
}

GetOwnPropertyHook GetOwnHookOf(QoObjectBase* object)
{
    // The nearest hook wins, and an object without one of its own uses that of its prototype.
    for (QoObjectBase* o = object; o; o = o->m_prototype)
        if (o->m_getOwnProperty) return o->m_getOwnProperty;
    return JS_GetOwnProperty;
}

// Defines through the object's define hook (or its nearest prototype's; JS_DefineOwnProperty when none).
int DefineThroughHooks(QoObjectBase* object, const char* name, const RValue* value, uint32_t flags, bool throwFlag)
{
    // The attributes travel in the value's flags word, so they are set on a copy and the caller's
    // constant value is left alone.
    OwnedValue withFlags;
    RValue::CopyConstruct(&withFlags.value, *value);
    withFlags.value.flags = flags;
    for (QoObjectBase* o = object; o; o = o->m_prototype)
        if (o->m_defineOwnProperty) return o->m_defineOwnProperty(object, name, &withFlags.value, throwFlag);
    return JS_DefineOwnProperty(object, name, &withFlags.value, throwFlag);
}

bool IsArguments(const QoObjectBase* object)
{
    return object->m_className && std::strcmp(object->m_className, "Arguments") == 0;
}

// A name made only of decimal digits, as an index; false for any other name.
bool DigitsIndex(const char* name, int64_t* index)
{
    if (!name || !*name) return false;
    int64_t n = 0;
    for (const char* p = name; *p; ++p)
    {
        if (*p < '0' || *p > '9') return false;
        // The number stops growing once it reaches INT32_MAX, so a long name cannot overflow n,
        // while the loop still checks the remaining characters. "99999999999" ends as 9999999999,
        // larger than any 32-bit element count. Leading zeros are accepted: "007" is 7.
        if (n < INT32_MAX) n = n * 10 + (*p - '0');
    }
    *index = n;
    return true;
}

// The element object of an "Arguments" object (hidden member 1), or null.
QoObjectBase* ArgumentElements(QoObjectBase* arguments)
{
    RValue* elements = arguments->FindMember(1);
    return elements && elements->Is(ValueKind::Object) ? elements->pObj : nullptr;
}

int32_t ElementCount(const QoObjectBase* elements)
{
    return elements->m_fixedCount;
}

// Stores a copy of the value and its flags into a member record (the object is the barrier owner).
void StoreMember(QoObjectBase* object, RValue* member, const RValue* value, uint32_t flags)
{
    // The owner scope must be open during the assignment, which may store a reference in the
    // object.
    GC_OwnerScope owner(object);
    *member = *value;
    // Set after the assignment so that the requested flags have the last word.
    member->flags = flags;
}

} // namespace

bool JS_IsAccessorValue(const RValue& value)
{
    return (value.Is(ValueKind::Object) || value.Is(ValueKind::Accessor)) && value.pObj &&
           value.pObj->Kind() == ObjectKind::Accessor;
}

void JS_GetOwnPropertyOf(QoObjectBase* object, RValue* destination, const char* name)
{
    // Cleared first, so a hook that writes nothing reads as unset.
    destination->v64 = 0;
    destination->flags = 0;
    destination->kind = KindWord(ValueKind::Unset);
    GetOwnHookOf(object)(object, destination, name);
}

void JS_GetPropertyOwned(QoObjectBase* object, RValue* destination, const char* name)
{
    // The view holds no reference and is therefore not freed here; CopyConstruct below gives the
    // destination its own.
    RValue view;
    JS_GetProperty(object, &view, name);
    if (JS_IsAccessorValue(view))
    {
        AccessorGet(object, view.pObj, destination);
        return;
    }
    RValue::CopyConstruct(destination, view);
}

void JS_GetOwnProperty(QoObjectBase* object, RValue* destination, const char* name)
{
    destination->v64 = 0;
    destination->flags = 0;
    destination->kind = KindWord(ValueKind::Unset);
    if (!object || !name) return;
    // A raw byte copy takes no reference, so the destination is valid only as long as the member
    // is and must not be freed. The flags come along, which is how JS_CanPut and
    // JS_DefineOwnProperty see the current attributes.
    if (RValue* member = object->FindMember(Variable_FindOrAddMember(object, name)))
        std::memcpy(static_cast<void*>(destination), member, sizeof(RValue));
}

void JS_GetValue(QoObjectBase* object, RValue* destination, const char* name)
{
    JS_GetProperty(object, destination, name);
    if (Missing(*destination) || !JS_IsAccessorValue(*destination)) return;
    // The accessor pointer is taken out first because AccessorGet clears the destination it was
    // read from.
    QoObjectBase* accessor = destination->pObj;
    AccessorGet(object, accessor, destination);
}

bool JS_GetMemberByKey(const RValue* object, const RValue* key, RValue* destination)
{
    if (!object->Is(ValueKind::Object) || !object->pObj) return false;
    const char* text = key->GetString();
    if (!text) return false;
    // Looks in the struct's own members only: no hooks, no prototypes, and an accessor is handed
    // back without running its getter. The lookup does not create an id for an unknown name.
    int32_t id = Variable_FindMember(object->pObj, text);
    RValue* member = id >= 0 ? object->pObj->FindMember(id) : nullptr;
    if (!member || member->Is(ValueKind::Unset)) return false;
    *destination = *member;
    return true;
}

bool JS_CanPut(QoObjectBase* object, const char* name)
{
    RValue own;
    JS_GetOwnPropertyOf(object, &own, name);
    if (JS_IsAccessorValue(own)) return HasPart(own.pObj, 1);
    if (!Missing(own)) return (own.flags & JS_ATTR_WRITABLE) != 0;
    if (object->m_prototype)
    {
        RValue inherited;
        JS_GetProperty(object->m_prototype, &inherited, name);
        // A read-only data member on a prototype also blocks the write: flags 0x3 lack the
        // writable bit and refuse it, flags 0x7 allow it. An inherited accessor goes on to the
        // last test.
        if (!Missing(inherited) && !JS_IsAccessorValue(inherited)) return (inherited.flags & JS_ATTR_WRITABLE) != 0;
    }
    return (object->m_flags & OBJECT_FLAG_ACCEPTS_MEMBERS) != 0;
}

void JS_Put(QoObjectBase* object, const RValue* value, const char* name, bool throwFlag)
{
    if (!JS_CanPut(object, name))
    {
        if (throwFlag) Error_Report("NoMessage");
        return;
    }
    RValue own;
    JS_GetOwnPropertyOf(object, &own, name);
    // The chain is searched again because a setter may be inherited. When the own member is an
    // accessor, this search finds that same one, so the define below is reached only for a missing
    // member.
    if (Missing(own) || JS_IsAccessorValue(own))
    {
        RValue found;
        JS_GetProperty(object, &found, name);
        if (JS_IsAccessorValue(found))
        {
            AccessorSet(object, found.pObj, value);
            return;
        }
        DefineThroughHooks(object, name, value, VALUE_FLAGS_NEW_VARIABLE, throwFlag);
        return;
    }
    if (IsArguments(object))
        Arguments_PutProperty(object, value, name, throwFlag);
    else
        DefineThroughHooks(object, name, value, own.flags, throwFlag);
}

int JS_DefineOwnProperty(QoObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    // The result is not a JS_STATUS code: 1 means defined and 0 refused.
    const int refused = throwFlag ? JS_STATUS_UNWINDING : 0;
    RValue current;
    JS_GetOwnPropertyOf(object, &current, name);
    if (Missing(current))
    {
        if (!(object->m_flags & OBJECT_FLAG_ACCEPTS_MEMBERS)) return refused;
        RValue* member = object->FindOrCreateMember(Variable_FindOrAddMember(object, name));
        StoreMember(object, member, value, value->flags);
        return 1;
    }
    // Nothing to do when value and attributes already match, so repeating a definition succeeds
    // even on a locked member.
    if (value->Is(ValueKind::Unset) || (JS_SameValue(current, *value) && current.flags == value->flags)) return 1;

    uint32_t flags = value->flags;
    const bool configurable = (current.flags & JS_ATTR_CONFIGURABLE) != 0;
    // A non-configurable member cannot become configurable or change its enumerable bit. With
    // current flags 0x4, a request for 0x6 or 0x5 is refused, while 0x0 passes and only takes the
    // writable bit away.
    if (!configurable && ((flags & JS_ATTR_CONFIGURABLE) || ((flags ^ current.flags) & JS_ATTR_ENUMERABLE)))
        return refused;
    const bool currentAccessor = JS_IsAccessorValue(current);
    const bool newAccessor = JS_IsAccessorValue(*value);
    if (currentAccessor != newAccessor)
    {
        if (!configurable) return refused;
        // When a data member and an accessor replace each other, the enumerable and configurable
        // bits survive only if the old member had them. Current 0x2 and new 0x7 mask out 0x1,
        // leaving 0x6.
        flags &= ~((JS_ATTR_ENUMERABLE | JS_ATTR_CONFIGURABLE) & ~current.flags);
    }
    else if (currentAccessor)
    {
        Error_Report("these are both accessors i guess??");
    }
    else if (!configurable && !(current.flags & JS_ATTR_WRITABLE) &&
             ((flags & JS_ATTR_WRITABLE) || !JS_SameValue(current, *value)))
    {
        return refused;
    }
    RValue* member = object->FindOrCreateMember(Variable_FindOrAddMember(object, name));
    StoreMember(object, member, value, flags);
    return 1;
}

void JS_DeleteProperty(QoObjectBase* object, RValue* destination, const char* name, bool strict)
{
    int64_t index = 0;
    if (IsArguments(object) && DigitsIndex(name, &index))
    {
        // Elements are not removed but set to undefined, so the element count and the other
        // indices stay as they are. An index at or beyond the count gives false.
        QoObjectBase* elements = ArgumentElements(object);
        if (!elements || index >= ElementCount(elements))
        {
            destination->SetBool(false);
            return;
        }
        RValue* element = elements->FindOrCreateMember(static_cast<int32_t>(index));
        element->SetUndefined();
        element->flags = 0;
        destination->SetBool(true);
        return;
    }
    int32_t id = Variable_FindMember(object, name);
    RValue* member = id >= 0 ? object->FindMember(id) : nullptr;
    // Deleting a member that does not exist succeeds. Only the object's own members are
    // considered, so an inherited one of the same name stays visible.
    if (!member || member->Is(ValueKind::Unset))
    {
        destination->SetBool(true);
        return;
    }
    if (!(member->flags & JS_ATTR_CONFIGURABLE))
    {
        destination->SetBool(false);
        if (strict) Error_Report("Trying to delete a non-configurable variable in a strict mode script.");
        return;
    }
    // The old content is released before the slot is cleared. The record stays in the table, and
    // its unset kind is what makes lookups treat it as gone.
    member->Free();
    member->v64 = 0;
    member->kind = KindWord(ValueKind::Unset);
    destination->SetBool(true);
}

void Arguments_GetProperty(QoObjectBase* object, RValue* destination, const char* name)
{
    int64_t index = 0;
    if (DigitsIndex(name, &index))
    {
        destination->v64 = 0;
        destination->flags = 0;
        destination->kind = KindWord(ValueKind::Unset);
        // Digit names never fall back to ordinary members: with three elements "2" reads the last
        // one and "3" stays unset, so a chain search moves on to the prototype.
        QoObjectBase* elements = ArgumentElements(object);
        if (elements && index < ElementCount(elements))
            if (RValue* element = elements->FindMember(static_cast<int32_t>(index)))
                RValue::CopyConstruct(destination, *element);
        return;
    }
    JS_GetOwnProperty(object, destination, name);
}

void Arguments_PutProperty(QoObjectBase* object, const RValue* value, const char* name, bool throwFlag)
{
    int64_t index = 0;
    if (DigitsIndex(name, &index))
    {
        QoObjectBase* elements = ArgumentElements(object);
        // An index above INT32_MAX is ignored, since the cast below could not hold it.
        if (!elements || index > INT32_MAX) return;
        RValue* element = elements->FindOrCreateMember(static_cast<int32_t>(index));
        // The element object is passed as owner because the slot belongs to it, not to the
        // "Arguments" object. The element's existing flags are kept.
        StoreMember(elements, element, value, element->flags);
        return;
    }
    DefineThroughHooks(object, name, value, 0, throwFlag);
}
