// Struct, method and constructor runtime: plain and function objects, accessors, "Arguments" and locals objects,
// instanceof and the text form of structs.
#include "Collector/Object_Struct.h"

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Collector/Object_Protocol.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Collector/MemberNames.h"

#include <cstdlib>
#include <cstring>

// Builds structs, function objects, locals and argument objects from plain allocations by setting
// hook fields, class names and hidden members, and turns structs into text. Both accessor
// directions pick a method object out of the accessor's members and share one routine that runs it
// in whichever form it has. The shared state is g_pFunctionPrototype: function objects copy the
// pointer when they are made, so the prototype has to exist before them and be forgotten before a
// later game builds its own. Storing an object straight into a member takes two steps, the raw
// write and then a GC_WriteBarrier from the owner.
QoObjectBase* g_pFunctionPrototype = nullptr;

namespace
{

// Overwrites the value without freeing what it held and without a write barrier. A caller that
// stores into a member has to call GC_WriteBarrier itself, or the collector is not told of the new
// reference.
void SetObjectValue(RValue* value, QoObjectBase* object, uint32_t flags)
{
    value->v64 = 0;
    value->pObj = object;
    value->flags = flags;
    value->kind = KindWord(ValueKind::Object);
}

void InstallDefaultHooks(QoObjectBase* object)
{
    object->m_getOwnProperty = JS_GetOwnProperty;
    object->m_deleteProperty = JS_DeleteProperty;
    object->m_defineOwnProperty = JS_DefineOwnProperty;
}

// JS_NewObject does not release the destination's old contents, so the result is freed first.
// Constructor arguments are ignored.
void ConstructPlainObject(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    result.Free();
    JS_NewObject(&result);
}

// The cast to CScriptRef holds just for callable objects, so another kind of self is passed on as
// a null method.
void MethodToTextBuiltin(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    CScriptRef* method = self && self->IsCallable() ? static_cast<CScriptRef*>(self) : nullptr;
    Method_ToText(&result, method);
}

// Numbered names read the arguments; anything else is an ordinary own member.
void ArgumentsGetOwn(QoObjectBase* object, RValue* out, const char* name)
{
    if (name && *name >= '0' && *name <= '9')
    {
        char* end = nullptr;
        // The whole name has to be digits: "12" ends at the terminator and reads element 12, while
        // "1a" stops at the a and is looked up as an ordinary member below.
        long index = std::strtol(name, &end, 10);
        RValue* elements = object->FindMember(1);
        if (end && *end == 0 && elements && elements->Is(ValueKind::Object) && elements->pObj)
        {
            // An index with no element leaves the output as the caller set it and does not fall
            // back to the ordinary lookup.
            if (RValue* element = elements->pObj->FindMember(static_cast<int32_t>(index)))
                std::memcpy(static_cast<void*>(out), element, sizeof(RValue));
            return;
        }
    }
    JS_GetOwnProperty(object, out, name);
}

// The method object an accessor slot holds (kind 11 or struct), or null; unset reports through *unset.
CScriptRef* AccessorPart(QoObjectBase* accessor, int32_t id, bool* unset)
{
    RValue* part = accessor->FindMember(id);
    *unset = !part || part->Is(ValueKind::Unset);
    // Null with *unset false means the slot holds something that cannot be called. Accessor_Get
    // and Accessor_Set then do nothing, whereas an unset slot makes them produce undefined.
    if (*unset || !part->pObj) return nullptr;
    if (!part->Is(ValueKind::Accessor) && !part->Is(ValueKind::Object)) return nullptr;
    return part->pObj->IsCallable() ? static_cast<CScriptRef*>(part->pObj) : nullptr;
}

using CppBuiltinRoutine = void (*)(QoObjectBase* self, void* unused, RValue* value);

CppBuiltinRoutine CppRoutineOf(CScriptRef* method)
{
    // When the name is known but this method lacks the member, GetMemberByName adds an empty one.
    // Its pointer is null, so the checks below still reject it.
    RValue* hidden = method->GetMemberByName("[[Call_Cpp_Builtin]]");
    if (!hidden || !hidden->Is(ValueKind::Ptr) || !hidden->ptr) return nullptr;
    return reinterpret_cast<CppBuiltinRoutine>(hidden->ptr);
}

// Runs one side of an accessor: the getter into `value` (argc 0) or the setter with `value` (argc 1).
void RunAccessorPart(QoObjectBase* self, CScriptRef* method, RValue* value, int argc)
{
    // The forms are tried in the order script, native, compiled, built-in routine, and the first
    // one present runs. With none present, `value` stays as it was.
    if (method->m_script)
    {
        // A setter's return value lands in scratch and is released; a getter writes straight into
        // the caller's value.
        RValue scratch;
        RValue* result = argc == 0 ? value : &scratch;
        Method_Call(self, self, result, method, argc, argc == 0 ? nullptr : value);
        scratch.Free();
        return;
    }
    if (method->m_native)
    {
        GC_OwnerScope owner(self);
        RValue scratch;
        if (argc == 0)
            method->m_native(*value, self, self, 0, nullptr);
        else
            method->m_native(scratch, self, self, 1, value);
        scratch.Free();
        return;
    }
    if (method->m_compiled)
    {
        GC_OwnerScope owner(self);
        RValue scratch;
        // Compiled code takes an array of pointers to its arguments where native code takes the
        // values themselves, so the setter passes the address of this pointer.
        RValue* argument = value;
        if (argc == 0)
            method->m_compiled(self, self, value, 0, nullptr);
        else
            method->m_compiled(self, self, &scratch, 1, &argument);
        scratch.Free();
        return;
    }
    // The routine receives no argument count: the same `value` is the output of a getter and the
    // input of a setter.
    if (CppBuiltinRoutine routine = CppRoutineOf(method))
    {
        GC_OwnerScope owner(self);
        routine(self, nullptr, value);
    }
}

} // namespace

// ---- Objects and function objects ----

void JS_NewObject(RValue* destination)
{
    QoObjectBase* object = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Struct));
    // Struct_InitObject works through the destination, so the object has to be stored there first.
    SetObjectValue(destination, object, 0);
    Struct_InitObject(destination);
}

QoObjectBase* JS_NewObjectPrototype()
{
    return Object_GetObjectPrototype();
}

QoObjectBase* Struct_MakeMethodPrototype(QoObjectBase*& slot, CScriptRef* (*makeToString)())
{
    QoObjectBase* prototype = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Struct));
    prototype->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    prototype->m_prototype = nullptr;
    prototype->m_className = "[[Method]]";
    prototype->m_getOwnProperty = JS_GetOwnProperty;
    slot = prototype;
    GC_AddToCurrentContainer(prototype);
    if (CScriptRef* toString = makeToString())
    {
        RValue* member = prototype->FindOrCreateMember(Variable_FindOrAddMember(prototype, "toString"));
        SetObjectValue(member, toString, 6);
        GC_WriteBarrier(prototype, toString);
    }
    return prototype;
}

QoObjectBase* Struct_MakeFunctionPrototype()
{
    // Makes repeated calls return the same prototype until Struct_ForgetShared clears the pointer.
    if (g_pFunctionPrototype) return g_pFunctionPrototype;
    return Struct_MakeMethodPrototype(g_pFunctionPrototype,
                                      []
                                      {
                                          // Set up by hand with a routine and a class name; the
                                          // prototype, hooks and length member that
                                          // JS_NewBuiltinFunction gives are not added here.
                                          CScriptRef* toString = new CScriptRef();
                                          toString->m_native = MethodToTextBuiltin;
                                          toString->m_className = "Function";
                                          return toString;
                                      });
}

CScriptRef* JS_NewBuiltinFunction(BuiltinFunctionPtr function, int32_t length, bool constructible)
{
    CScriptRef* method = new CScriptRef();
    method->m_className = "Function";
    // Read once, now: a function made while g_pFunctionPrototype is still null does not pick up
    // the prototype when it is made later.
    method->m_prototype = g_pFunctionPrototype;
    GC_WriteBarrier(method, g_pFunctionPrototype);
    method->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    InstallDefaultHooks(method);
    method->m_native = function;
    method->m_hasInstance = Function_HasInstance;
    if (constructible) method->m_construct = ConstructPlainObject;
    RValue* member = method->FindOrCreateMember(Variable_FindOrAddMember(method, "length"));
    member->v64 = 0;
    // Stored as a Real because Arguments_Create uses a method's length as its declared argument
    // count just when it has that kind.
    member->val = static_cast<double>(length);
    member->flags = 0;
    member->kind = KindWord(ValueKind::Real);
    return method;
}

int Function_HasInstance(CScriptRef* function, const RValue* value)
{
    // Non-structs are answered before the function is examined, so the result 2 can come up for
    // struct values alone.
    if (!value->Is(ValueKind::Object) || !value->pObj) return 0;
    RValue* hidden = function->FindMember(0);
    if (!hidden || !hidden->Is(ValueKind::Object) || !hidden->pObj) return 2;
    // The walk starts at the value's prototype, not at the value, so the object in member 0 is not
    // an instance of its own function. With a chain value, A, B and B in member 0, the second step
    // returns 1.
    for (QoObjectBase* o = value->pObj->m_prototype; o; o = o->m_prototype)
        if (o == hidden->pObj) return 1;
    return 0;
}

// ---- Locals and "Arguments" ----

QoObjectBase* VM_CreateLocals(int32_t slotCount)
{
    // Struct_InitObject is not run, so locals do not get the shared Object prototype. Members
    // default to Unset, so a local that exists but was not assigned reads as unset.
    QoObjectBase* locals = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Struct));
    (void)slotCount; // the member map grows on demand
    locals->m_className = "Locals";
    return locals;
}

void Arguments_Create(RValue* destination, CScriptRef* method, int argc, RValue* args, bool skipCallee)
{
    JS_NewObject(destination);
    QoObjectBase* arguments = destination->pObj;
    arguments->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    // Replaces the hook JS_NewObject installed, so that names such as "0" reach the element object
    // instead of this object's own members.
    arguments->m_getOwnProperty = ArgumentsGetOwn;
    arguments->m_className = "Arguments";
    RValue* length = arguments->FindOrCreateMember(Variable_FindOrAddMember(arguments, "length"));
    length->v64 = 0;
    length->val = static_cast<double>(argc);
    length->flags = 6;
    length->kind = KindWord(ValueKind::Real);

    int32_t declared = 0;
    if (method)
    {
        RValue lengthValue;
        JS_GetProperty(method, &lengthValue, "length");
        if (lengthValue.Is(ValueKind::Real)) declared = Real_TruncateToInt32(lengthValue.val);
    }
    // With 3 declared and 1 passed, the size is 3, but the loop below creates just element 0, and
    // "length" stays 1.
    int32_t size = declared > argc ? declared : argc;
    QoObjectBase* elements =
        QoObjectBase::Alloc(size, KindWord(ValueKind::Undefined), static_cast<int32_t>(ObjectKind::Struct));
    SetObjectValue(arguments->FindOrCreateMember(1), elements, 0);
    GC_WriteBarrier(arguments, elements);
    // The copies belong to the element object, so it is the current owner while they are made, not
    // the arguments object.
    GC_OwnerScope owner(elements);
    for (int i = argc - 1; i >= 0; --i)
    {
        RValue* element = elements->FindOrCreateMember(i);
        element->Free();
        RValue::CopyConstruct(element, args[i]);
        // Set after the copy so that the caller's flags on the argument do not carry over.
        element->flags = VALUE_FLAGS_NEW_VARIABLE;
    }
    if (skipCallee || !method) return;
    RValue callee;
    SetObjectValue(&callee, method, 6);
    if (arguments->m_defineOwnProperty)
        arguments->m_defineOwnProperty(arguments, "callee", &callee, false);
    else
    {
        SetObjectValue(arguments->FindOrCreateMember(Variable_FindOrAddMember(arguments, "callee")), method, 6);
        GC_WriteBarrier(arguments, method);
    }
}

// ---- Accessors ----

void Accessor_Get(QoObjectBase* self, RValue* destination, const RValue* accessor)
{
    if (!accessor->Is(ValueKind::Object) || !accessor->pObj || accessor->pObj->Kind() != ObjectKind::Accessor) return;
    bool unset = false;
    CScriptRef* getter = AccessorPart(accessor->pObj, 0, &unset);
    // A missing getter reads as undefined. A getter slot that holds something uncallable leaves
    // the destination untouched.
    if (unset)
    {
        destination->kind = KindWord(ValueKind::Undefined);
        return;
    }
    if (getter) RunAccessorPart(self, getter, destination, 0);
}

void Accessor_Set(QoObjectBase* self, const RValue* value, RValue* accessor)
{
    if (!accessor->Is(ValueKind::Object) || !accessor->pObj || accessor->pObj->Kind() != ObjectKind::Accessor) return;
    bool unset = false;
    CScriptRef* setter = AccessorPart(accessor->pObj, 1, &unset);
    if (unset)
    {
        // This changes the accessor value itself: it is no longer of kind Object, so later gets
        // and sets through it return at their first check.
        accessor->kind = KindWord(ValueKind::Undefined);
        return;
    }
    if (!setter) return;
    RValue argument;
    RValue::CopyConstruct(&argument, *value);
    // The setter works on a private copy, which is released on every way out, including an
    // exception.
    FreeOnExit freeArgument{argument};
    RunAccessorPart(self, setter, &argument, 1);
}

// ---- Text form ----

void Struct_ToText(RValue* destination, QoObjectBase* object)
{
    TextBuilder text;
    TextBuilder_Append(&text, "{ ");
    bool first = true;
    // Called directly (not from the value-to-text routine), the struct itself marks the recursion too.
    int visit = -1;
    // When the caller has already marked the struct, visit stays -1 and the mark is left for the
    // caller to remove.
    if (object && !VisitedSet_Contains(object)) visit = VisitedSet_Add(object);
    struct Unvisit
    {
        // Removes the mark in a destructor because a getter may leave this function early; a mark
        // left behind would make later texts call the struct recursive.
        int position;
        QoObjectBase* object;
        ~Unvisit()
        {
            if (position >= 0) VisitedSet_Remove(position, object);
        }
    } unvisit{visit, object};
    MemberMap* map = object ? object->m_yyvarsMap : nullptr;
    for (int32_t i = 0; map && i < map->m_curSize; ++i)
    {
        MemberMap::Element& e = map->m_elements[i];
        if (!e.hash || e.value->Is(ValueKind::Unset)) continue;
        if (!first) TextBuilder_Append(&text, ", ");
        first = false;
        TextBuilder_Append(&text, Variable_GetName(0, e.key));
        TextBuilder_Append(&text, " : ");
        if (e.value->Is(ValueKind::Undefined))
            TextBuilder_Append(&text, "undefined");
        else if (e.value->Is(ValueKind::Object) && e.value->pObj && VisitedSet_Contains(e.value->pObj))
            TextBuilder_Append(&text, "\"Warning: recursive struct found\"");
        else
        {
            RValue value;
            // This read can run script, after which `e` may point into freed map storage. It is
            // not used again before the map is reloaded.
            Variable_ReadSlot(&value, e.value, object, ARRAY_INDEX_NONE, false, false);
            String_AppendValue(&text, value);
            value.Free();
        }
        // A getter may have grown the map.
        map = object->m_yyvarsMap;
    }
    // A null or empty struct comes out as braces with two spaces between them.
    TextBuilder_Append(&text, " }");
    destination->SetString(text.Text());
}

// ---- Installation ----

void Struct_ForgetShared()
{
    // Without this, Struct_MakeFunctionPrototype would return the previous game's object from its
    // early exit after the collector had released it.
    g_pFunctionPrototype = nullptr;
}
