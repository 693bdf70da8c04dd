// The interpreter's stack and control instructions: push and pop of constants and variables of every instance kind,
// dup, branches, calls, returns, with statements and the break sub-operations.
#include "VM/VM_Ops.h"

#include "Base/ProfileMarkers.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_InstanceIds.h"
#include "VM/VM_ExtensionCalls.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_Method.h"
#include "VM/VM_CodeObject.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Runtime.h"
#include "VM/VM_With.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "VM/VM_MethodObjects.h"
#include "VM/VM_Errors.h"
#include "Base/WindowAccess.h"
#include "Script/Script_Main.h"
#include "VM/VM_Debug.h"
#include "VM/VM_Exec.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// BeginWith and PopEnv move the stack by the constant but copy the size of the struct. Were they
// to differ, a copy would run over the neighbouring item or leave a gap in the record.
static_assert(sizeof(WithIterator) == VM_WITH_RECORD_SIZE, "the with record is the with iterator");

namespace
{

// The array the last pushac went into, with a reference of its own. popaf makes it the collector's
// current owner while it stores an element.
RefDynamicArrayOfRValue* g_rememberedArray = nullptr;
// Where savearef puts the remembered array until restorearef brings it back. There is one place
// only: a second save releases what the first one kept.
RefDynamicArrayOfRValue* g_savedArray = nullptr;

// Marks a value that refers to element `flags` of the array in its payload (made by pushac).
constexpr uint32_t kElementRef = KindWord(ValueKind::Ref) | 0x20000000u;

// Gives a printable text for any id, as the result goes straight into %s of the messages.
const char* NameOf(int32_t id)
{
    const char* name = Variable_GetName(0, id);
    return name ? name : "<unknown>";
}

// The argument ids stand right after the instance built-ins. Counted from this one, plus 1 is
// "argument" and plus 2 + n is "argument<n>"; ArgumentNumber undoes that sum.
int32_t FirstArgumentId()
{
    return InstanceBuiltinCount;
}

// Overwrites without releasing, so whatever the value held must already have been freed or handed
// on.
void MakeUnset(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = KindWord(ValueKind::Unset);
}

// The new array is counted before the old one is released, because both may be the same array.
// Releasing first could free it when this was its last reference.
void Remember(RefDynamicArrayOfRValue* array)
{
    if (array) Array_AddRef(array);
    if (g_rememberedArray) Array_Release(g_rememberedArray);
    g_rememberedArray = array;
}

// The element slot an element reference names, or null when it no longer exists.
RValue* ElementOf(const RValue* ref)
{
    // The index is checked against the length at each use, since the array can have changed after
    // the reference was made. The returned pointer holds only until the array is resized.
    if (ref->kind != kElementRef || !ref->pArray) return nullptr;
    int32_t i = int32_t(ref->flags);
    RefDynamicArrayOfRValue* array = ref->pArray;
    return i >= 0 && i < array->m_length ? &array->m_Array[i] : nullptr;
}

// An element reference has its own kind word and holds a count on the array, so it is released
// here and not by Free. Any other value is merely overwritten: callers test the kind first.
void ReleaseElementRef(RValue* ref)
{
    if (ref->kind == kElementRef && ref->pArray) Array_Release(ref->pArray);
    ref->v64 = 0;
    ref->flags = 0;
    ref->kind = KindWord(ValueKind::Undefined);
}

// The object a stacked target value names (-9, -10); null when there is none (reported).
QoObjectBase* TargetObject(VMExec* e, RValue* target, int32_t id, int32_t index, bool forDelete)
{
    switch (target->Kind())
    {
    case ValueKind::Ptr:
    case ValueKind::Object:
        // Taken as it is, so it can be null without a report; callers check the result.
        return target->pObj;
    case ValueKind::Real:
    case ValueKind::String:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
    case ValueKind::Ref:
    {
        // Numbers, strings and refs become an integer that is looked up relative to the running
        // self and other.
        int32_t n = target->ToInt32();
        QoObjectBase* object = VM_GetTargetInstance(e->self, e->other, n);
        if (!object) Error_Report("Unable to find instance for object index %d", n);
        return object;
    }
    case ValueKind::Unset:
        // An unset target raises a script exception, where the other failures are reported.
        // forDelete changes the wording and nothing else.
        VM_ThrowReferenceError(forDelete ? "Cannot find variable to delete" : "Variable cannot be resolved");
        return nullptr;
    case ValueKind::Undefined:
        Error_Report("Variable %s.%s(%d, %d) cannot be resolved.", "undefined", NameOf(id), id, index);
        return nullptr;
    default:
    {
        int32_t n = target->ToInt32();
        QoObjectBase* object = VM_GetTargetInstance(e->self, e->other, n);
        if (!object) Error_Report("Unable to get object for index %d\n", n);
        return object;
    }
    }
}

// The locals struct `levels` outer scopes up (0: the running one).
QoObjectBase* ScopeAt(VMExec* e, int32_t levels)
{
    // Scopes hang together by their prototype: CallValue makes the captured scope the prototype of
    // the new locals. Level 1 is therefore the captured scope, level 2 the one that scope was made
    // in. A chain that ends early gives null.
    QoObjectBase* scope = e->locals;
    for (int32_t i = 0; i < levels && scope; ++i)
        scope = scope->m_prototype;
    return scope;
}

// Argument slot of kind -13 (argument scope): null when the chain is shorter than asked.
RValue* ArgumentScopeSlot(VMExec* e, int32_t field, bool forWrite)
{
    // The field packs two bytes: 0x0203 means argument 3, two scopes up.
    int32_t n = field & 0xFF, levels = (field >> 8) & 0xFF;
    // Arguments of the running call stand on the stack, so no scope object is needed for them.
    if (levels == 0) return n < e->argc ? &e->args[n] : nullptr;
    QoObjectBase* scope = ScopeAt(e, levels);
    if (!scope)
    {
        Error_Report("Unable to find any instance for argument scope '%d / %d'", n, levels);
        return nullptr;
    }
    // An outer call's arguments are reached through member 0 of its scope, then member 1 of that
    // object, then the member numbered n. A break in that path gives null, which ReadVariable
    // turns into undefined and WriteVariable into a dropped write.
    RValue* holder = scope->FindMember(0);
    if (!holder || !holder->Is(ValueKind::Object) || !holder->pObj) return nullptr;
    RValue* elements = holder->pObj->FindMember(1);
    if (!elements || !elements->Is(ValueKind::Object) || !elements->pObj) return nullptr;
    // A write may create the element; a read must leave the object as it was.
    return forWrite ? elements->pObj->FindOrCreateMember(n) : elements->pObj->FindMember(n);
}

// Argument n of kind -15: id "argument" takes the popped index, "argument<n>" its own number.
int32_t ArgumentNumber(int32_t id, int32_t index)
{
    // With F as the first argument id, F + 5 gives argument 3. Ids below F + 2, apart from
    // "argument", give a negative number, which the callers refuse with their range check.
    return id == FirstArgumentId() + 1 ? index : id - FirstArgumentId() - 2;
}

bool ReadSlot(RValue* out, RValue* slot, QoObjectBase* self, int32_t index)
{
    if (!slot) return false;
    return Variable_ReadSlot(out, slot, self, index, false, false);
}

// A read by instance kind; false when it failed (out stays unset).
bool ReadVariable(VMExec* e, int32_t kind, int32_t id, int32_t index, uint32_t ref, RValue* out, RValue* target,
                  RValue* key)
{
    // Out has to come in unset. There are two ways to find nothing: true with out still unset,
    // which PushVariable reports as a variable not set before reading, and false, which goes to
    // ReadFailed. A new case has to choose between them with those messages in mind.
    switch (kind)
    {
    case KIND_SELF:
        return Variable_GetOnObject(e->self, id, index, out, false, false);
    case KIND_OTHER:
        return Variable_GetOnObject(e->other, id, index, out, false, false);
    case KIND_NOONE:
        return false;
    case KIND_GLOBAL:
        return Variable_GetGlobalForVM(id, index, out, false, false);
    case KIND_UNQUALIFIED:
        if (Variable_IsGlobalVar(id)) return Variable_GetGlobalForVM(id, index, out, false, false);
        if (id < FirstArgumentId() || id > VARIABLE_BUILTIN_ID_LIMIT)
            return Variable_GetOnObject(e->self, id, index, out, false, false);
        return Variable_GetBuiltin(e->self, id, index, out);
    case KIND_LOCAL:
    {
        // No locals, or no such local, counts as a read that found nothing; out is left unset for
        // the caller to report.
        if (!e->locals) return true;
        RValue* slot = e->locals->FindMember(id);
        if (!slot) return true;
        // An access marked as an array access needs an array to work on, so a local holding
        // anything else, unset included, becomes a new empty array. Its former value is released
        // first and is lost.
        if ((ref & VARREF_ARRAY_FLAG) && !slot->Is(ValueKind::Array))
        {
            slot->Free();
            slot->v64 = 0;
            slot->pArray = Array_Create();
            slot->flags = 0;
            slot->kind = KindWord(ValueKind::Array);
        }
        return ReadSlot(out, slot, e->self, index);
    }
    case KIND_LOCAL_OR_SELF:
        if (id >= VARIABLE_ID_BASE && e->locals)
        {
            // The local wins only if it is set and can be read; otherwise the same id is looked up
            // on self.
            RValue* slot = e->locals->FindMember(id);
            if (slot && !slot->Is(ValueKind::Unset) && ReadSlot(out, slot, e->self, index)) return true;
        }
        return Variable_GetOnObject(e->self, id, index, out, false, false);
    case KIND_STACK_TARGET:
    {
        // In this mode a bad target reads as undefined instead of raising an error. The test
        // stands before TargetObject, which would report it.
        if (g_VMIgnoreBadRefs && (target->Is(ValueKind::Undefined) || target->Is(ValueKind::Unset)))
        {
            out->SetUndefined();
            return true;
        }
        QoObjectBase* object = TargetObject(e, target, id, index, false);
        return object && Variable_GetOnObject(object, id, index, out, false, false);
    }
    case KIND_STACK_TARGET_KEY:
    {
        if (target->Is(ValueKind::Array))
        {
            // On a real array the key is an index. Null from the lookup means the index lies
            // outside, and the message carries both index and length.
            int32_t i = key->ToInt32();
            RValue* element = Array_GetElementForRead(target, i);
            if (!element)
            {
                Error_Report("Variable Index [%d] out of range [%d]", i, Array_GetLength(target->pArray));
                return false;
            }
            RValue::CopyConstruct(out, *element);
            return true;
        }
        if ((target->Is(ValueKind::Object) || target->Is(ValueKind::Ptr)) && target->pObj)
        {
            QoObjectBase* object = target->pObj;
            // Objects of class "Array" get the key as a value. Other objects are asked by the
            // key's text.
            if (object->m_className && std::strcmp(object->m_className, "Array") == 0)
                return JS_GetMemberByKey(target, key, out);
            RValue text;
            // Text is released on both ways out, as the conversion may have made a new string.
            if (JS_ToString(&text, *key) != 0 || !text.GetString())
            {
                text.Free();
                Error_Report("could not convert array-style access key to a string");
                return false;
            }
            JS_GetValue(object, out, text.GetString());
            text.Free();
            return true;
        }
        QoObjectBase* object = TargetObject(e, target, id, index, false);
        if (!object) return false;
        RValue text;
        JS_ToString(&text, *key);
        if (text.GetString()) JS_GetValue(object, out, text.GetString());
        text.Free();
        return true;
    }
    case KIND_SCOPE:
        return Variable_GetInScope(id, index, out);
    case KIND_SCOPE_CHAIN:
        // The innermost scope that has the variable set wins; unset slots are passed over so that
        // an outer one can answer.
        for (QoObjectBase* scope = e->locals; scope; scope = scope->m_prototype)
        {
            RValue* slot = scope->FindMember(id);
            if (slot && !slot->Is(ValueKind::Unset)) return ReadSlot(out, slot, e->self, index);
        }
        return false;
    case KIND_ARGUMENT_SCOPE:
    {
        RValue* slot = ArgumentScopeSlot(e, int32_t(id), false);
        if (slot) return ReadSlot(out, slot, e->self, index);
        // Only the kind needs writing, because out came in with its payload and flags cleared.
        out->kind = KindWord(ValueKind::Undefined);
        return true;
    }
    case KIND_UNSET:
        return true;
    case KIND_ARGUMENT:
    {
        int32_t n = ArgumentNumber(id, index);
        // An argument the caller did not pass reads as undefined, without an error.
        if (n >= 0 && n < e->argc)
            RValue::CopyConstruct(out, e->args[n]);
        else
            out->kind = KindWord(ValueKind::Undefined);
        return true;
    }
    case KIND_STATIC:
    {
        // The statics of the running code go first. Only when they lack the id is it looked up on
        // self's prototype, and without one the read fails.
        QoObjectBase* statics = e->code ? e->code->GetStaticStruct() : nullptr;
        RValue* slot = statics ? statics->FindMember(id) : nullptr;
        if (slot) return ReadSlot(out, slot, e->self, index);
        QoObjectBase* prototype = e->self ? e->self->m_prototype : nullptr;
        return prototype && Variable_GetOnObject(prototype, id, index, out, false, false);
    }
    default:
        // What is left are kinds that name a target by number, such as an instance number raised
        // by DecodeAccess.
        return Variable_GetOnTargetQuiet(kind, id, index, out, false, false);
    }
}

// A write by instance kind; false when it failed.
bool WriteVariable(VMExec* e, uint32_t word, int32_t kind, int32_t id, int32_t index, RValue* value, RValue* target,
                   RValue* key)
{
    // The value stays the caller's: PopVariable releases it after the call, so a branch that
    // stores it has to take its own hold on any reference.
    switch (kind)
    {
    case KIND_SELF:
        return Variable_SetOnObject(e->self, id, index, value);
    case KIND_OTHER:
        return Variable_SetOnObject(e->other, id, index, value);
    case KIND_GLOBAL:
        Variable_SetGlobal(id, index, value);
        return true;
    case KIND_UNQUALIFIED:
        if (Variable_IsGlobalVar(id))
        {
            Variable_SetGlobal(id, index, value);
            return true;
        }
        if (id < FirstArgumentId() || id > VARIABLE_BUILTIN_ID_LIMIT)
            return Variable_SetOnObject(e->self, id, index, value);
        {
            // Built-in variables are written only when their table entry exists and is settable.
            // The test comes before the setter, so a refused write changes nothing.
            const BuiltinVariable* entry = Variable_GetBuiltinEntry(id);
            if (!entry || !entry->settable)
            {
                Error_Report("unable to set built in variable %s\n", entry && entry->name ? entry->name : "");
                return false;
            }
            return Variable_SetBuiltin(e->self, id, index, value);
        }
    case KIND_LOCAL:
    {
        if (!e->locals) return true;
        RValue* slot = e->locals->FindOrCreateMember(id);
        // While the slot is written, the struct that holds it is the collector's current owner.
        // The push needs its pop before this branch is left, or later writes would run under the
        // wrong owner.
        GC_PushCurrentOwner(e->locals);
        Variable_WriteSlot(slot, value, e->self, index);
        GC_PopCurrentOwner();
        return true;
    }
    case KIND_LOCAL_OR_SELF:
        if (Variable_IsGlobalVar(id))
        {
            Variable_SetGlobal(id, index, value);
            return true;
        }
        return Variable_SetOnObject(e->self, id, index, value);
    case KIND_STACK_TARGET:
    {
        QoObjectBase* object = TargetObject(e, target, id, index, false);
        return object && Variable_SetOnObject(object, id, index, value);
    }
    case KIND_STACK_TARGET_KEY:
    {
        if (target->Is(ValueKind::Array))
        {
            Array_SetElement(target, value, e->self, key->ToInt32());
            return true;
        }
        // An object on the stack is used directly; any other target goes through TargetObject,
        // which looks it up or reports it.
        QoObjectBase* object = (target->Is(ValueKind::Object) || target->Is(ValueKind::Ptr)) && target->pObj
                                   ? target->pObj
                                   : TargetObject(e, target, id, index, false);
        if (!object) return false;
        RValue text;
        if (JS_ToString(&text, *key) != 0 || !text.GetString())
        {
            text.Free();
            Error_Report("could not convert array-style access key to a string");
            return false;
        }
        JS_Put(object, value, text.GetString(), false);
        text.Free();
        return true;
    }
    case KIND_SCOPE:
        Variable_SetInScope(id, index, value);
        return true;
    case KIND_SCOPE_CHAIN:
        // Changes the innermost scope where the variable is already set. When no scope has it,
        // nothing is created in the chain and the write goes to self.
        for (QoObjectBase* scope = e->locals; scope; scope = scope->m_prototype)
        {
            RValue* slot = scope->FindMember(id);
            if (slot && !slot->Is(ValueKind::Unset))
            {
                Variable_WriteSlot(slot, value, e->self, index);
                return true;
            }
        }
        return Variable_SetOnObject(e->self, id, index, value);
    case KIND_ARGUMENT_SCOPE:
    {
        RValue* slot = ArgumentScopeSlot(e, id, true);
        if (slot) Variable_WriteSlot(slot, value, e->self, index);
        return true;
    }
    case KIND_ARGUMENT:
    {
        int32_t n = ArgumentNumber(id, index);
        // Changes the argument in place for the rest of the call. A write past the passed
        // arguments is dropped and still counts as done.
        if (n >= 0 && n < e->argc) e->args[n] = *value;
        return true;
    }
    case KIND_STATIC:
    {
        QoObjectBase* statics = e->code ? e->code->GetStaticStruct() : nullptr;
        if (!statics) return true;
        RValue* slot = statics->FindOrCreateMember(id);
        GC_PushCurrentOwner(statics);
        Variable_WriteSlot(slot, value, e->self, index);
        GC_PopCurrentOwner();
        return true;
    }
    default:
        // Kinds that cannot be written: global handling is above, so what comes here is, for
        // example, noone or -17. The error is raised here, hence true, which keeps the caller from
        // taking it for a failed array write.
        if (kind < -16 || kind == KIND_ALL || kind == KIND_NOONE || kind == KIND_UNSET)
        {
            Error_Fatal(e, "Pop :: Execution Error - Variable references invalid object (%d).%s", kind, NameOf(id));
            return true;
        }
        (void)word;
        return Variable_SetOnTarget(kind, id, index, value);
    }
}

// The operand fields of a variable access, with what it took from the stack.
struct Access
{
    // One of the KIND_ values or the number of a target. After DecodeAccess a kind popped from the
    // stack is no longer one of the two stacked-target kinds, so those two imply that target is
    // set.
    int32_t kind;
    int32_t id;
    int32_t index = ARRAY_INDEX_NONE;
    uint32_t ref;
    // Target and key point into this same struct once filled. An Access must therefore stay where
    // it was decoded: a copy would point into the original.
    RValue* target = nullptr;
    RValue* key = nullptr;
    // The stacked target and key, copied off the stack (where they may stand off their alignment).
    RValue targetItem;
    RValue keyItem;
};

// Takes the operands off the stack in their fixed order and returns the new top. For a pop, the
// value has to be taken first, as it lies above them. The caller releases target and key with
// ReleaseTargets.
uint8_t* DecodeAccess(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e, Access& a)
{
    // Without an operand word all bits read as set, which gives id -1.
    a.ref = (word & VM_OPERAND_FLAG) ? *operand : 0xFFFFFFFFu;
    a.id = (a.ref & VARREF_ID_MASK) == VARREF_ID_MASK ? -1 : int32_t(a.ref & VARREF_ID_MASK);
    if (!(a.ref & VARREF_KIND_IN_FIELD))
    {
        // The index lies above the kind, so it is popped first.
        if (VM_RefPopsIndex(a.ref)) a.index = VM_PopI32(sp);
        a.kind = VM_PopI32(sp);
        // These two kinds promise further items on the stack, which this form does not take.
        // Replacing the kind by noone keeps later code from using a null target.
        if (a.kind == KIND_STACK_TARGET || a.kind == KIND_STACK_TARGET_KEY)
        {
            Error_Fatal(e, "instance kind %d taken from the stack", a.kind);
            a.kind = KIND_NOONE;
        }
    }
    else
    {
        a.kind = VM_Field(word);
        if (a.kind == KIND_STACK_TARGET_KEY)
        {
            // The key is on top and the target 16 bytes further, 32 bytes in all. No separate
            // index is popped in this form, so the index stays at none.
            VM_LoadItem(&a.keyItem, sp);
            VM_LoadItem(&a.targetItem, sp + 16);
            a.key = &a.keyItem;
            a.target = &a.targetItem;
            sp += 32;
            return sp;
        }
        // The index, when there is one, stands above the target.
        if (VM_RefPopsIndex(a.ref)) a.index = VM_PopI32(sp);
        if (a.kind == KIND_STACK_TARGET)
        {
            VM_LoadItem(&a.targetItem, sp);
            a.target = &a.targetItem;
            sp += 16;
        }
    }
    // An instance number from the stack names the instance of id number + 100000; one so large that the sum leaves
    // the 32 bits wraps round, as the machine adds, and names no instance.
    if (a.ref & VARREF_INSTANCE_NUMBER) a.kind = int32_t(uint32_t(a.kind) + uint32_t(VARIABLE_ID_BASE));
    return sp;
}

// Comes after the read or write, since the target value may be what keeps the object alive. The
// pointers stay set, but their values must not be used afterwards.
void ReleaseTargets(Access& a)
{
    if (a.key) a.key->Free();
    if (a.target) a.target->Free();
}

// Why a read failed, as the interpreter reports it (fatal).
void ReadFailed(VMExec* e, const Access& a)
{
    // A read of self names the instance id in the message, which says more than the kind number
    // would.
    const int32_t target = a.kind == KIND_SELF && e->self ? int32_t(VM_InstanceId(e->self)) : a.kind;
    if (a.kind == KIND_NOONE || g_VariableNotFound)
        Error_Fatal(e, "Unable to find any instance for object index '%d' name '%s'", a.kind,
                    Variable_GetTargetName(e->self, e->other, a.kind, a.id));
    else if (g_ArrayOutOfRange.flag)
    {
        // Index and length are copied out before the record is cleared, as the message needs them.
        // The clearing keeps a later failure from being reported as this one.
        int32_t index = g_ArrayOutOfRange.index, length = int32_t(g_ArrayOutOfRange.length);
        Array_ClearOutOfRange();
        Error_Fatal(e, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", index, length,
                    target, NameOf(a.id), a.id, a.index);
    }
    else
        Error_Fatal(e, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", target, NameOf(a.id), a.id, a.index);
}

// ---- push ----

uint8_t* PushDouble(uint32_t, uint8_t* sp, const uint32_t* operand, VMExec*)
{
    // Serves 64-bit integers too, as the bytes are moved without being interpreted. Items can
    // stand on any 4-byte step, so the stack is written by memcpy rather than through a double
    // pointer.
    sp -= 8;
    std::memcpy(sp, operand, 8);
    return sp;
}

// One handler for float, int32 and bool, which each take four bytes on the stack.
uint8_t* Push4(uint32_t, uint8_t* sp, const uint32_t* operand, VMExec*)
{
    sp -= 4;
    std::memcpy(sp, operand, 4);
    return sp;
}

uint8_t* PushShort(uint32_t word, uint8_t* sp, const uint32_t*, VMExec*)
{
    // The 16-bit field is widened to a 4-byte item, so a short constant is popped like an int32.
    VM_PushI32(sp, VM_Field(word));
    return sp;
}

uint8_t* PushString(uint32_t, uint8_t* sp, const uint32_t* operand, VMExec*)
{
    // A string that cannot be found still pushes an item, with a null record, so that the stack
    // keeps its expected depth.
    const char* text = VM_GameString(int32_t(*operand), nullptr);
    RValue v;
    if (text)
        v.InitString(text);
    else
    {
        v.v64 = 0;
        v.kind = KindWord(ValueKind::String);
    }
    sp -= 8;
    // Only the record pointer goes on the stack and the reference goes with it, so v is not freed.
    // The kind is not stored: the instruction that takes the item must name the string type.
    std::memcpy(sp, &v.pRefString, 8);
    return sp;
}

// Where the member that a variable instruction of self or other last reached sat in its object (see
// Variable_GetRemembered), by the instruction's address. Instructions that share an entry only guess wrong more
// often; a wrong guess takes the general road.
int32_t& RememberedEntry(const uint32_t* operand)
{
    return VM_RememberedEntry(operand);
}

// Non-null only for a whole variable of self or other, the one case the remembered entries serve.
// A missing self or other gives null as well and so ends in the general read or write.
QoObjectBase* SelfOrOtherWhole(VMExec* e, const Access& a)
{
    if (a.index != ARRAY_INDEX_NONE) return nullptr;
    return a.kind == KIND_SELF ? e->self : a.kind == KIND_OTHER ? e->other : nullptr;
}

// Reads a variable in three steps: decode the operands, try the entry this instruction remembers,
// then do the general read. One 16-byte value is pushed on the failing ways as well, so the code
// that follows finds the stack depth it expects.
uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    Access a;
    sp = DecodeAccess(word, sp, operand, e, a);
    RValue out;
    MakeUnset(&out);
    // Cleared before the read, because ReadFailed uses it to choose the message and a flag from an
    // earlier read would mislead it.
    g_VariableNotFound = false;
    bool ok;
    if (QoObjectBase* object = SelfOrOtherWhole(e, a))
    {
        int32_t& entry = RememberedEntry(operand);
        ok = Variable_GetRemembered(object, a.id, entry, &out);
        if (!ok)
        {
            ok = ReadVariable(e, a.kind, a.id, a.index, a.ref, &out, a.target, a.key);
            // The entry is renewed after the general read, so the next run of this instruction can
            // hit at once, as long as the object keeps the member in the same place.
            entry = Variable_RememberMember(object, a.id);
        }
    }
    else
        ok = ReadVariable(e, a.kind, a.id, a.index, a.ref, &out, a.target, a.key);
    ReleaseTargets(a);
    if (!ok)
        ReadFailed(e, a);
    else if (out.Is(ValueKind::Unset) && a.kind != KIND_UNSET)
        Error_Fatal(e, "Variable %s.%s(%d, %d) not set before reading it.",
                    Variable_GetTargetName(e->self, e->other, a.kind, a.id), NameOf(a.id), a.id, a.index);
    // The reference held by out passes to the stack, so out is not freed here.
    sp -= 16;
    std::memcpy(sp, &out, 16);
    return sp;
}

// A missing holder, a missing slot and an unset slot are treated alike: an error, then an unset
// value on the stack. The copy takes its own reference, as the slot keeps its value.
uint8_t* PushSlotCopy(uint8_t* sp, VMExec* e, QoObjectBase* holder, int32_t id, bool local)
{
    RValue* slot = holder ? holder->FindMember(id) : nullptr;
    RValue out;
    if (!slot || slot->Is(ValueKind::Unset))
    {
        MakeUnset(&out);
        if (local)
            Error_Fatal(e, "local variable %s(%d) not set before reading it.", NameOf(id), id);
        else
            Error_Fatal(e, "global variable name '%s' index (%d) not set before reading it.", NameOf(id), id);
    }
    else
        RValue::CopyConstruct(&out, *slot);
    sp -= 16;
    std::memcpy(sp, &out, 16);
    return sp;
}

uint8_t* PushLocal(uint32_t, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    return PushSlotCopy(sp, e, e->locals, int32_t(*operand & VARREF_ID_MASK), true);
}

uint8_t* PushGlobal(uint32_t, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    return PushSlotCopy(sp, e, g_pGlobalObject, int32_t(*operand & VARREF_ID_MASK), false);
}

uint8_t* PushBuiltin(uint32_t, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    int32_t id = int32_t(*operand & VARREF_ID_MASK);
    // Starts as undefined, which is what gets pushed when the id lies beyond the table.
    RValue out;
    if (id < Variable_BuiltinCount())
        Variable_GetBuiltin(nullptr, id, ARRAY_INDEX_NONE, &out);
    else
        Error_Fatal(e, "DoPushBuiltin :: variable index is out of range %d max is %d", id, Variable_BuiltinCount());
    sp -= 16;
    std::memcpy(sp, &out, 16);
    return sp;
}

// ---- pop ----

uint8_t* PopReorder(uint32_t word, uint8_t* sp, const uint32_t*, VMExec*)
{
    // Moves the top item down past a number of 4-byte units. With a 16-byte item and a low byte of
    // 5, past is 20: those 20 bytes slide up to sp and the item lands at sp + 20. The stack
    // pointer stays, as nothing is added or removed, but the item may now stand off its 8-byte
    // alignment.
    uint32_t size = VM_StackSize(VM_Type2(word));
    uint32_t past = uint32_t(int8_t(word & 0xFF)) * 4;
    uint8_t item[16];
    std::memcpy(item, sp, size);
    std::memmove(sp, sp + size, past);
    std::memcpy(sp + past, item, size);
    return sp;
}

// Serves three forms, chosen by the second type: delete a variable, set it to undefined, or store
// the popped value. The value lies above the index, target and key, so it is taken before
// DecodeAccess runs.
uint8_t* PopVariable(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    RValue value;
    bool remove = false;
    switch (t2)
    {
    case VM_DELETE:
        remove = true;
        break;
    // Nothing is on the stack for this form; the freshly made value is what gets written.
    case VM_UNDEFINED:
        break;
    default:
        sp = VM_PopAsValue(sp, t2, t1 == VM_INT32, &value);
        break;
    }
    if (VM_Type1(word) == VM_VALUE && (word & VM_OPERAND_FLAG) && (*operand & VARREF_ARRAY_FLAG) &&
        value.HoldsReference())
        value.flags &= ~2u;
    Access a;
    sp = DecodeAccess(word, sp, operand, e, a);
    if (remove)
    {
        if (a.kind == KIND_LOCAL)
        {
            RValue* slot = e->locals ? e->locals->FindMember(a.id) : nullptr;
            // A missing local counts as undefined and pushes 1; one holding 5 pushes 0. This is
            // read before the slot is cleared below.
            bool wasUndefined = !slot || slot->Is(ValueKind::Undefined);
            if (slot)
            {
                // Released and then marked unset, not removed, so a later read finds the slot and
                // treats it as not set.
                slot->Free();
                MakeUnset(slot);
            }
            VM_PushI32(sp, wasUndefined ? 1 : 0);
        }
        else if (a.kind == KIND_SCOPE)
            Variable_DeleteInScope(a.id, a.index);
        else
        {
            // The object comes from the kind or, failing that, from the stacked target. Kinds that
            // give neither leave it null, and then nothing is deleted.
            QoObjectBase* object = a.kind == KIND_SELF    ? e->self
                                   : a.kind == KIND_OTHER ? e->other
                                   : a.target             ? TargetObject(e, a.target, a.id, a.index, true)
                                                          : nullptr;
            if (object)
            {
                RValue result;
                // With a key, its text names the property; without one, the name belonging to the
                // id does.
                if (a.key)
                {
                    RValue text;
                    JS_ToString(&text, *a.key);
                    if (text.GetString()) JS_DeleteProperty(object, &result, text.GetString(), false);
                    text.Free();
                }
                else
                    JS_DeleteProperty(object, &result, NameOf(a.id), false);
                result.Free();
            }
        }
        ReleaseTargets(a);
        return sp;
    }
    bool ok;
    if (QoObjectBase* object = SelfOrOtherWhole(e, a))
    {
        int32_t& entry = RememberedEntry(operand);
        // The same scheme as in PushVariable: the remembered place first, then the general write,
        // after which the place is looked up again. The entry is shared by address with reads, so
        // both sides have to store the same sort of value in it.
        ok = Variable_SetRemembered(object, a.id, entry, &value);
        if (!ok)
        {
            ok = WriteVariable(e, word, a.kind, a.id, a.index, &value, a.target, a.key);
            entry = Variable_RememberMember(object, a.id);
        }
    }
    else
        ok = WriteVariable(e, word, a.kind, a.id, a.index, &value, a.target, a.key);
    // Both come after the write, which still needs the target and only borrows the value.
    ReleaseTargets(a);
    value.Free();
    // Only a failed array index is raised from here. Other failed writes add no message at this
    // point.
    if (!ok && g_ArrayOutOfRange.flag)
    {
        int32_t index = g_ArrayOutOfRange.index, length = int32_t(g_ArrayOutOfRange.length);
        Array_ClearOutOfRange();
        Error_Fatal(e, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", index, length,
                    a.kind, NameOf(a.id), a.id, a.index);
    }
    return sp;
}

// push.v of a local variable without an index: the common read of a local (anything but a number in the slot
// goes the general way, with its messages).
uint8_t* PushLocalFast(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    if (e->locals)
        if (RValue* slot = VM_FindLocal(e->locals, operand); slot && VM_IsPlainNumber(slot))
        {
            // A bitwise copy is enough, as a plain number holds no reference to count.
            sp -= 16;
            std::memcpy(sp, slot, 16);
            return sp;
        }
    return PushVariable(word, sp, operand, e);
}

// push.v of a variable of self without an index: self's own number (its prototype and statics are the general way's).
uint8_t* PushSelfFast(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    const int32_t id = int32_t(*operand & VARREF_ID_MASK);
    if (QoObjectBase* self = e->self)
    {
        // The member-block entry this instruction found last is tried first (one load and a check of the id).
        int32_t& entry = RememberedEntry(operand);
        // An object with m_yyvars finds its slot directly by id, so the remembered block entry is
        // tried only without it.
        RValue* slot = self->m_yyvars ? nullptr : self->BlockMember(id, entry);
        if (!slot)
        {
            // Ids below the fixed capacity index m_yyvars directly; a higher id, or an object
            // without that array, needs the member lookup.
            slot = self->m_yyvars && id < self->m_fixedCapacity ? &self->m_yyvars[id] : self->FindMember(id);
            // The entry describes a place in the member block, so it is renewed only for objects
            // that have no m_yyvars.
            if (slot && !self->m_yyvars) entry = self->BlockEntryOf(slot);
        }
        if (slot && VM_IsPlainNumber(slot))
        {
            // The number is copied with its flags and kind. Anything holding a reference failed
            // the test above and is left to PushVariable, which counts it.
            sp -= 16;
            std::memcpy(sp, slot, 16);
            return sp;
        }
    }
    return PushVariable(word, sp, operand, e);
}

// pop.v.v into a variable of self without an index: a number over self's own number in the member-block entry the
// instruction remembers (what the general handler's remembered write does); anything else goes the general way.
uint8_t* PopSelfFast(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    if (QoObjectBase* self = e->self)
    {
        RValue item;
        // Only looked at here. sp stays where it is until a write succeeds, so PopVariable can
        // still pop the same item if every shortcut fails.
        VM_LoadItem(&item, sp);
        const RValue* value = &item;
        const int32_t id = int32_t(*operand & VARREF_ID_MASK);
        if (VM_IsPlainNumber(value))
        {
            if (Variable_SetRemembered(self, id, RememberedEntry(operand), value)) return sp + 16;
            // An object without a member block (a struct): the general write's plain copy over an own member that
            // holds no reference.
            if (!self->m_memberBlock && !self->m_yyvars && !g_ManagedObjectGuard.active && id >= InstanceBuiltinCount)
                if (RValue* own = self->FindMember(id); own && !own->Is(ValueKind::Unset) && !own->HoldsReference())
                {
                    // Overwriting without a release is right only because the test above ruled out
                    // a reference in the old value, and the new one is a plain number.
                    own->v64 = value->v64;
                    own->flags = value->flags;
                    own->kind = value->kind;
                    return sp + 16;
                }
        }
    }
    return PopVariable(word, sp, operand, e);
}

// push.v of argumentN without an index: the running call's argument when it holds a number.
uint8_t* PushArgumentFast(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    // With F as the first argument id, id F + 3 gives n = 1. An argument that was not passed, or
    // is no plain number, goes to PushVariable, which knows how to answer it.
    const int32_t n = int32_t(*operand & VARREF_ID_MASK) - FirstArgumentId() - 2;
    if (n >= 0 && n < e->argc && VM_IsPlainNumber(&e->args[n]))
    {
        sp -= 16;
        std::memcpy(sp, &e->args[n], 16);
        return sp;
    }
    return PushVariable(word, sp, operand, e);
}

// pop.v.v into a local, with the operand: the common store of a local variable.
uint8_t* PopLocalFast(uint32_t, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    // Read as a copy: a stored element's value stands over its 4-byte index, off its 8-byte alignment.
    RValue popped;
    std::memcpy(static_cast<void*>(&popped), sp, 16);
    RValue* value = &popped;
    sp += 16;
    // A number over a local that holds no reference: the write is a plain copy.
    if (e->locals && !VM_RefPopsIndex(*operand) && VM_IsPlainNumber(value))
        if (RValue* slot = VM_FindLocal(e->locals, operand); slot && !slot->HoldsReference())
        {
            std::memcpy(static_cast<void*>(slot), value, 16);
            return sp;
        }
    int32_t index = ARRAY_INDEX_NONE;
    // The index stands below the value, so it can be popped only after sp has moved past the 16
    // bytes above.
    if (VM_RefPopsIndex(*operand)) index = VM_PopI32(sp);
    // Without locals the store is dropped, yet the operands are off the stack and the value is
    // released below.
    if (e->locals)
    {
        RValue* slot = e->locals->FindOrCreateMember(int32_t(*operand & VARREF_ID_MASK));
        GC_PushCurrentOwner(e->locals);
        Variable_WriteSlot(slot, value, e->self, index);
        GC_PopCurrentOwner();
    }
    value->Free();
    return sp;
}

// ---- dup ----

uint8_t* Dup(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    // Two instructions in one: with bit 15 clear the top items are duplicated, with it set two
    // groups of items change places.
    const uint32_t type = VM_Type1(word);
    const uint32_t field = word & 0xFFFF;
    if (field & 0x8000)
    {
        // The low 11 bits count the items on top, the next 4 bits the items under them. For
        // values, 0x9002 means d = 2 and n = 2: the top 32 bytes are saved, the next 32 move to sp
        // and the saved ones go to sp + 32. Items only move, so no reference count changes.
        uint32_t d = field & 0x7FF, n = (field >> 11) & 0xF;
        uint32_t unit = type == VM_INT32 ? 4 : type == VM_VALUE ? 16 : 0;
        if (!unit)
        {
            Error_Report("Argument type %d currently unhandled by DoDup swap mode", int(type));
            return sp;
        }
        std::vector<uint8_t> top(sp, sp + d * unit);
        std::memmove(sp, sp + d * unit, n * unit);
        if (!top.empty()) std::memcpy(sp + n * unit, top.data(), top.size());
        return sp;
    }
    // The field holds one less than the number of items: 0 duplicates one item, 1 duplicates two.
    uint32_t count = (field & 0x7FFF) + 1;
    uint32_t size = VM_StackSize(type);
    uint32_t bytes = count * size;
    // Room is made before anything is copied, with 64 bytes kept spare. Growing hands back the
    // stack pointer to go on with, so from must be taken after this loop.
    while (sp - bytes < e->stack + 64)
        sp = VM_GrowStackNow(sp, e);
    uint8_t* from = sp;
    sp -= bytes;
    std::memcpy(sp, from, bytes);
    // The bytes are in place by now, but they share their references with the originals. Values
    // and strings therefore get a counted copy each, written over the raw one; numbers need
    // nothing more.
    if (type == VM_VALUE)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            RValue source, copy;
            VM_LoadItem(&source, sp + 16 * i);
            RValue::CopyConstruct(&copy, source);
            VM_StoreItem(sp + 16 * i, copy);
        }
    }
    else if (type == VM_STRING)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            RefString* record;
            std::memcpy(&record, sp + 8 * i, 8);
            RValue copy;
            copy.v64 = 0;
            copy.kind = KindWord(ValueKind::String);
            // String items are bare record pointers, so a value is built around each to take the
            // extra reference, and only the pointer is put back.
            copy.SetFromStringRecord(record);
            std::memcpy(sp + 8 * i, &copy.pRefString, 8);
        }
    }
    return sp;
}

// ---- branches ----

uint8_t* Branch(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    VM_CountBranch();
    // The distance counts from the branch instruction itself, not from the one after it.
    VM_Jump(e, e->current + VM_BranchBytes(word));
    return sp;
}

uint8_t* BranchTrue(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    VM_CountBranch();
    // The condition is popped whether or not the jump is made, so both paths go on with the same
    // stack.
    if (VM_PopI32(sp) != 0) VM_Jump(e, e->current + VM_BranchBytes(word));
    return sp;
}

uint8_t* BranchFalse(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    VM_CountBranch();
    // The mirror of BranchTrue: any non-zero condition falls through.
    if (VM_PopI32(sp) == 0) VM_Jump(e, e->current + VM_BranchBytes(word));
    return sp;
}

// ---- calls ----

// Restores what a built-in call changed, also when the built-in throws.
struct BuiltinCallScope
{
    // The built-in that was running before, put back at the end so that nested calls see their own
    // again.
    BuiltinFunction* saved;
    // Linked into the list of running frames while it lives inside this object, so the scopes have
    // to end in the reverse order of their making. As local variables they do.
    ScriptFrame frame;
    VMExec* e;
    BuiltinCallScope(BuiltinFunction* entry, VMExec* exec, uint8_t* args, int32_t argc)
        : saved(g_pCurrentBuiltin), frame{g_ScriptFrameHead, entry ? entry->name : "", -1}, e(exec)
    {
        g_pCurrentBuiltin = entry;
        g_ScriptFrameHead = &frame;
        GC_PushCurrentOwner(nullptr);
        VM_SetBuiltinArgs(args, argc);
    }
    ~BuiltinCallScope()
    {
        GC_PopCurrentOwner();
        g_ScriptFrameHead = frame.previous;
        g_pCurrentBuiltin = saved;
        // The built-in may have run scripts of its own, which can leave another run as the current
        // one.
        g_pCurrentVMExec = e;
        VM_SetBuiltinArgs(nullptr, 0);
    }
};

// The arguments give way to the result.
uint8_t* ReplaceArguments(uint8_t* sp, int32_t n, RValue& result)
{
    // While an exception unwinds, the arguments stay on the stack and sp is not moved; only the
    // result is dropped.
    if (g_ExceptionUnwinding)
    {
        result.Free();
        return sp;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        // Callees borrow their arguments, so this is where their references are released.
        RValue arg;
        VM_LoadItem(&arg, sp + 16 * i);
        arg.Free();
    }
    // The result takes the place of the last argument. With two arguments sp goes up by 16; with
    // none it goes down by 16 to make room.
    sp += 16 * n - 16;
    std::memcpy(sp, &result, 16);
    return sp;
}

// The most arguments any built-in declares: what a method over a built-in, which does not know its count, provides.
constexpr int32_t kMostBuiltinArguments = 16;

// Whether value items at `at` stand off an RValue's alignment.
[[gnu::always_inline]] inline bool StandsOff(const uint8_t* at)
{
    return (reinterpret_cast<uintptr_t>(at) & (alignof(RValue) - 1)) != 0;
}

// A call's arguments as the array of values a built-in, an extension or compiled code takes. Over an odd number of
// 4-byte items they stand off an RValue's alignment: the callee then gets an aligned bitwise copy (callees borrow
// their arguments, which stay on the stack and are released there).
class CallArguments
{
  public:
    CallArguments(uint8_t* sp, int32_t n)
    {
        // The usual case costs nothing: the stack itself serves as the array.
        if (!StandsOff(sp)) [[likely]]
        {
            m_args = reinterpret_cast<RValue*>(sp);
            return;
        }
        const size_t bytes = size_t(n > 0 ? n : 0) * sizeof(RValue);
        // Up to 16 values fit the buffer inside the object; a longer list goes to the heap. A
        // negative count is taken as no bytes.
        void* room = bytes <= sizeof(m_local) ? static_cast<void*>(m_local)
                                              : (m_large = std::make_unique<RValue[]>(size_t(n))).get();
        std::memcpy(room, sp, bytes);
        m_args = std::launder(static_cast<RValue*>(room));
    }
    // A copy would keep m_args pointing into the buffer of the object it was copied from.
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;
    RValue* Values() const { return m_args; }

  private:
    RValue* m_args = nullptr;
    alignas(RValue) unsigned char m_local[kMostBuiltinArguments * sizeof(RValue)];
    std::unique_ptr<RValue[]> m_large;
};

// A built-in's call whose arguments stand off their alignment: on an aligned copy (see CallArguments).
[[gnu::noinline]] void CallWithAlignedArguments(BuiltinFunctionPtr function, RValue& result, QoObjectBase* self,
                                                QoObjectBase* other, int32_t n, uint8_t* sp)
{
    CallArguments args(sp, n);
    function(result, self, other, n, args.Values());
}

// Built-ins read the arguments they declare without looking at the count, and no compiler emits a call that passes
// fewer. A block that does (damaged or made by hand) hands the built-in a copy of its arguments in which the missing
// ones are undefined, as a script's are, never the stack below the arguments (other values, or a frame record that is
// no value at all). The copy is bitwise: the arguments stay borrowed from the stack and are released there.
[[gnu::noinline]] void CallWithMissingArguments(BuiltinFunctionPtr function, RValue& result, QoObjectBase* self,
                                                QoObjectBase* other, int32_t n, uint8_t* sp, int32_t declared)
{
    // The array starts out as undefined values, and the copy below overwrites the first n. A call
    // with 1 argument to a built-in declaring 3 so finds undefined in places 1 and 2.
    RValue local[kMostBuiltinArguments];
    std::vector<RValue> large;
    RValue* args = local;
    if (declared > kMostBuiltinArguments) args = (large = std::vector<RValue>(size_t(declared))).data();
    std::memcpy(static_cast<void*>(args), sp, sizeof(RValue) * size_t(n));
    // The count passed on is the real one, not the declared one, so a built-in that does look at
    // it sees what was given.
    function(result, self, other, n, args);
}

uint8_t* CallBuiltinFast(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    const int32_t n = VM_Field(word);
    BuiltinFunction* entry = Builtin_Entry(int32_t(*operand));
    RValue result;
    {
        // This inner block ends the scope before the arguments are released, so the globals are
        // back in their old state by then.
        BuiltinCallScope scope(entry, e, sp, n);
        ProfileMarker marker(PROFILE_BUILTIN, *operand);
        // Missing arguments are tested first: that road makes its own aligned copy and so covers a
        // misaligned stack as well.
        if (n < entry->argumentCount)
            CallWithMissingArguments(entry->function, result, e->self, e->other, n, sp, entry->argumentCount);
        else if (StandsOff(sp)) [[unlikely]]
            CallWithAlignedArguments(entry->function, result, e->self, e->other, n, sp);
        else
            entry->function(result, e->self, e->other, n, reinterpret_cast<RValue*>(sp));
    }
    return ReplaceArguments(sp, n, result);
}

CCode* ScriptCode(int32_t index)
{
    CScript* script = Script_Get(index);
    return script ? script->GetCode() : nullptr;
}

// Sorts a call by its function id: below 100000 a built-in, then the mark for a script named on
// the stack, then scripts by number, and above those the extensions. The mark is tested before the
// ranges, which would otherwise take it for an ordinary id.
uint8_t* CallGeneral(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    int32_t n = VM_Field(word);
    const int32_t m = int32_t(*operand);
    if (m < FUNCTION_ID_SCRIPT_BASE) return CallBuiltinFast(word, sp, operand, e);
    if (m == VM_CALL_SCRIPT_FROM_STACK)
    {
        // The script's number is the top argument and is included in the count, so it is popped
        // and n drops by one before the call.
        RValue top;
        VM_LoadItem(&top, sp);
        int32_t id = top.ToInt32();
        top.Free();
        sp += 16;
        --n;
        // Both ways of naming a script are accepted: 100003 and 3 each give script 3.
        int32_t index = id >= FUNCTION_ID_SCRIPT_BASE ? id - FUNCTION_ID_SCRIPT_BASE : id;
        return VM_CallScript(ScriptCode(index), n, sp, e, nullptr);
    }
    if (m <= FUNCTION_ID_EXTENSION_BASE)
        return VM_CallScript(ScriptCode(m - FUNCTION_ID_SCRIPT_BASE), n, sp, e, nullptr);
    RValue result;
    {
        CallArguments args(sp, n);
        // Extensions take an array of pointers to the arguments. Both it and args must outlive the
        // call, hence the shared block.
        std::vector<RValue*> pointers(size_t(n > 0 ? n : 0));
        for (int32_t i = 0; i < n; ++i)
            pointers[size_t(i)] = args.Values() + i;
        VM_CallExtension(e->self, e->other, &result, n, m, pointers.data());
    }
    return ReplaceArguments(sp, n, result);
}

// A call that cannot be made: the callee, its self and the arguments give way to an undefined result.
uint8_t* FailedCall(uint8_t* sp, int32_t n)
{
    // The layout is that of CallValue: the callee on top, its self 16 bytes further, the arguments
    // from 32 on. With two arguments the result ends at sp + 48.
    RValue callee, selfValue;
    VM_LoadItem(&callee, sp);
    VM_LoadItem(&selfValue, sp + 16);
    callee.Free();
    selfValue.Free();
    RValue undefined;
    return ReplaceArguments(sp + 32, n, undefined);
}

// Calls whatever value stands on the stack. The callee is first turned into a method object, then
// the self for the call is chosen, and last the method is run as a script, as a native function or
// as compiled code, whichever it holds.
uint8_t* CallValue(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    const int32_t n = VM_Field(word);
    RValue calleeItem, selfItem;
    VM_LoadItem(&calleeItem, sp);
    VM_LoadItem(&selfItem, sp + 16);
    RValue* callee = &calleeItem;
    RValue* selfValue = &selfItem;
    RValue method;
    switch (callee->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
    {
        // A number is a function index and needs a method object first. It comes from the same
        // maker as the script function method(), so both give the same object for an unbound
        // script.
        int32_t index = callee->ToInt32();
        if (!Method_FromFunctionIndex(&method, index))
        {
            Error_Report("attempting to call invalid function with script index %d", index);
            return FailedCall(sp, n);
        }
        break;
    }
    case ValueKind::Object:
        // A counted copy, as the callee itself is released before the method has done its work.
        RValue::CopyConstruct(&method, *callee);
        break;
    default:
        break;
    }
    // Kinds not handled above arrive here with the method still undefined and are refused together
    // with objects that cannot be called.
    if (!method.Is(ValueKind::Object) || !method.pObj || !method.pObj->IsCallable())
    {
        const bool unset = callee->Is(ValueKind::Unset);
        method.Free();
        if (unset)
            VM_ThrowReferenceError("Invalid callv target");
        else if (!g_VMIgnoreBadRefs)
            Error_Report("Invalid callv target #2");
        // After a throw the operands stay on the stack; otherwise an undefined result replaces
        // them and the script goes on.
        return g_ExceptionUnwinding ? sp : FailedCall(sp, n);
    }
    CScriptRef* ref = static_cast<CScriptRef*>(method.pObj);
    // The self of the call, by falling rank: the object the method is bound to, the object stacked
    // with the call, the instance the stacked number names, and last the caller's own self.
    QoObjectBase* target = e->self;
    if (ref->m_boundSelf.Is(ValueKind::Object) && ref->m_boundSelf.pObj)
        target = ref->m_boundSelf.pObj;
    else if ((selfValue->Is(ValueKind::Object) || selfValue->Is(ValueKind::Ptr)) && selfValue->pObj)
        target = selfValue->pObj;
    else if (selfValue->Is(ValueKind::Real) || selfValue->Is(ValueKind::Int32) || selfValue->Is(ValueKind::Int64))
    {
        QoObjectBase* found = VM_GetTargetInstance(e->self, e->other, selfValue->ToInt32());
        // A number that names no instance leaves the caller's self in place, without an error.
        if (found) target = found;
    }
    callee->Free();
    selfValue->Free();
    sp += 32;
    CCode* code = ref->m_script ? ref->m_script->GetCode() : nullptr;
    if (code && code->m_pVM)
    {
        QoObjectBase* locals = nullptr;
        // Code with this bit set gets no locals from here, and null is handed to VM_CallScript
        // instead.
        if (!(code->m_flags & 4))
        {
            locals = VM_CreateLocals(VM_GameLocalsCount());
            // The captured scope becomes the prototype of the new locals, which is the link that
            // the scope-chain kinds and ScopeAt walk along.
            if (ref->m_captured.Is(ValueKind::Object) && ref->m_captured.pObj)
                locals->m_prototype = ref->m_captured.pObj;
        }
        // The last use of ref lies above. Code and locals are held in their own pointers from here
        // on.
        method.Free();
        // The callee runs on the target; the frame record keeps the caller's own self.
        QoObjectBase* caller = e->self;
        e->self = target;
        sp = VM_CallScript(code, n, sp, e, locals);
        e->frame->self = caller;
        if (locals) e->localsGiven = (code->m_flags & 2) ? 1 : 0;
        return sp;
    }
    RValue result;
    if (ref->m_native)
    {
        BuiltinCallScope scope(nullptr, e, sp, n);
        // A method does not say how many arguments its built-in declares, so any shorter call is
        // filled up to 16. With 3 arguments, places 3 to 15 are undefined.
        if (n < kMostBuiltinArguments)
            CallWithMissingArguments(ref->m_native, result, target, e->other, n, sp, kMostBuiltinArguments);
        else if (StandsOff(sp)) [[unlikely]]
            CallWithAlignedArguments(ref->m_native, result, target, e->other, n, sp);
        else
            ref->m_native(result, target, e->other, n, reinterpret_cast<RValue*>(sp));
    }
    else if (ref->m_compiled)
    {
        {
            CallArguments args(sp, n);
            std::vector<RValue*> pointers(size_t(n > 0 ? n : 0));
            for (int32_t i = 0; i < n; ++i)
                pointers[size_t(i)] = args.Values() + i;
            ref->m_compiled(target, e->other, &result, n, pointers.data());
        }
        g_pCurrentVMExec = e;
    }
    else
        Error_Report("Invalid callv target #1");
    // Released only now, as the native or compiled function was taken from the object the method
    // holds.
    method.Free();
    return ReplaceArguments(sp, n, result);
}

// ---- returns ----

uint8_t* Return(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    // A type of short stands for a return without a value: nothing is popped and undefined is
    // returned.
    const uint32_t type = VM_Type1(word);
    RValue value;
    if (type == VM_VALUE)
    {
        std::memcpy(static_cast<void*>(&value), sp, 16);
        sp += 16;
    }
    else if (type != VM_SHORT)
        sp = VM_PopAsValue(sp, type, false, &value);
    // The stack grows downwards, so an sp below the frame record means that items are still lying
    // above it. They must go before the frame can be popped.
    if (sp < reinterpret_cast<uint8_t*>(e->frame))
    {
        // Items left under the returned one (a return from inside a with body) go with the call.
        VM_ReleaseLeftItems(e, e->current, type != VM_SHORT ? 1 : 0, sp);
        sp = reinterpret_cast<uint8_t*>(e->frame);
    }
    // The outermost call has no caller frame to go back to. Its result stays on the stack, and the
    // position at the end of the code stops the run.
    if (e->depth == 0)
    {
        sp -= 16;
        std::memcpy(sp, &value, 16);
        e->position = e->size;
        return sp;
    }
    // First the caller's state comes back, then the result is pushed on the caller's stack.
    sp = VM_PopFrame(sp, e);
    sp -= 16;
    std::memcpy(sp, &value, 16);
    return sp;
}

uint8_t* Exit(uint32_t, uint8_t* sp, const uint32_t*, VMExec* e)
{
    if (sp < reinterpret_cast<uint8_t*>(e->frame))
    {
        VM_ReleaseLeftItems(e, e->current, 0, sp);
        sp = reinterpret_cast<uint8_t*>(e->frame);
    }
    if (e->depth == 0)
    {
        // The run ends without a result.
        e->position = e->size;
        e->stopped = true;
        return sp;
    }
    sp = VM_PopFrame(sp, e);
    sp -= 16;
    // A call has to leave one value for its caller, so leaving without one gives undefined.
    RValue undefined;
    std::memcpy(sp, &undefined, 16);
    return sp;
}

// ---- with ----

uint8_t* BeginWith(uint32_t word, uint8_t* sp, VMExec* e, RValue* target)
{
    // Room for the record is taken also when there is nothing to run over, since PopEnv takes a
    // whole record off again.
    sp -= VM_WITH_RECORD_SIZE;
    // The record is made as a copy and stored whole: over a 4-byte item (a repeat's count) it stands off its
    // alignment, as value items do.
    WithIterator w{};
    // Can change self and other to those of the first pass; the record holds what PopEnv later
    // needs to go on or to end.
    int count = VM_WithBegin(&w, &e->self, &e->other, target);
    if (count <= 0)
    {
        // With no instance to visit, the record is emptied and the body is jumped over. Bit
        // 0x800000 is cleared from the word for the distance, as PushEnv uses it to mark an object
        // target.
        w.list = nullptr;
        w.cursor = nullptr;
        VM_Jump(e, e->current + VM_BranchBytes(word & ~0x800000u));
    }
    std::memcpy(sp, &w, sizeof w);
    // Arrays made from here on belong to the new self.
    Array_SetCurrentOwner(e->self);
    return sp;
}

uint8_t* PushEnv(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    // In this form the target itself is the top value. The other form has an integer kind there.
    if (word & 0x800000u)
    {
        RValue item;
        VM_LoadItem(&item, sp);
        RValue target = item;
        sp += 16;
        if (!target.Is(ValueKind::Object) || !target.pObj)
        {
            target.Free();
            Error_Fatal(e, "FOo");
            // The run can go on after the error, so the target becomes undefined rather than
            // staying an unusable value.
            target.kind = KindWord(ValueKind::Undefined);
        }
        sp = BeginWith(word, sp, e, &target);
        target.Free();
        return sp;
    }
    int32_t kind = VM_PopI32(sp);
    if (kind == KIND_STACK_TARGET)
    {
        // A kind that promises a target on the stack cannot be served here, as nothing more is
        // popped. It goes on as noone.
        Error_Fatal(e, "with target kind %d needs its target on the stack", kind);
        kind = KIND_NOONE;
    }
    if (kind == KIND_GLOBAL) Error_Fatal(e, "Cannot use global in with statement");
    if (kind == KIND_LOCAL) Error_Fatal(e, "Cannot use local in with statement");
    RValue target(static_cast<double>(kind));
    // Global, local and the negative kinds outside self, other, all and unqualified are handed on
    // as undefined. Noone, for instance, is changed so, while an object number such as 12 stays a
    // number.
    if (kind == KIND_GLOBAL || kind == KIND_LOCAL ||
        (kind < 0 && kind != KIND_SELF && kind != KIND_OTHER && kind != KIND_ALL && kind != KIND_UNQUALIFIED))
        target.kind = KindWord(ValueKind::Undefined);
    return BeginWith(word, sp, e, &target);
}

uint8_t* PushEnvValue(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    // The integer on top is dropped unread; the target is the value under it.
    VM_PopI32(sp);
    RValue item;
    VM_LoadItem(&item, sp);
    RValue target = item;
    sp += 16;
    switch (target.Kind())
    {
    case ValueKind::Real:
    case ValueKind::String:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
    case ValueKind::Ref:
    case ValueKind::Undefined:
    case ValueKind::Object:
        break;
    // Kinds not listed above, unset and arrays among them, are reported and then treated as
    // undefined, so a record is still made for PopEnv.
    default:
        Error_Report("invalid with reference");
        target.Free();
        target.kind = KindWord(ValueKind::Undefined);
        break;
    }
    sp = BeginWith(word, sp, e, &target);
    target.Free();
    return sp;
}

uint8_t* PopEnv(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    WithIterator w;
    // Worked on as a copy because the record can stand off its alignment; it is written back only
    // if the loop goes on.
    std::memcpy(&w, sp, sizeof w);
    // The exit form, for leaving the body early, skips the step to the next instance and goes
    // straight to the end.
    if (((word >> 16) & 0xFF) != VM_POPENV_EXIT_TYPES && VM_WithNext(&w, &e->self))
    {
        std::memcpy(sp, &w, sizeof w);
        Array_SetCurrentOwner(e->self);
        // Back for another pass with the new self, the record still on the stack.
        VM_Jump(e, e->current + VM_BranchBytes(word));
        return sp;
    }
    // The loop is over: self and other are put back through the record, and only then is it
    // dropped from the stack.
    VM_WithEnd(&w, &e->self, &e->other);
    Array_SetCurrentOwner(e->self);
    return sp + VM_WITH_RECORD_SIZE;
}

// ---- popz and break ----

uint8_t* Break(uint32_t word, uint8_t* sp, const uint32_t*, VMExec* e)
{
    switch (VM_Field(word))
    {
    case BREAK_DEBUG:
        return Debug_BreakInstruction(word, sp, e);
    case BREAK_CHKINDEX:
    {
        // Looked at without being popped, as the next instruction needs it. Allowed are 0 to
        // 31999.
        int32_t i;
        std::memcpy(&i, sp, 4);
        if (i < 0) Error_Fatal(e, "Array index must be positive");
        if (i >= 32000) Error_Fatal(e, "Array index must be < %d", 32000);
        return sp;
    }
    case BREAK_PUSHAF:
    {
        int32_t i = VM_PopI32(sp);
        RValue item;
        VM_LoadItem(&item, sp);
        RValue* v = &item;
        // The container is either an array value or an element reference left by pushac, which
        // leads to the inner array.
        RValue* slot = v->kind == kElementRef ? ElementOf(v) : v;
        RValue out;
        if (slot && slot->Is(ValueKind::Array) && i >= 0 && i < Array_GetLength(slot->pArray))
            RValue::CopyConstruct(&out, slot->pArray->m_Array[i]);
        else
            Error_Report("Variable Index [%d] out of range [%d]", i,
                         slot && slot->Is(ValueKind::Array) ? Array_GetLength(slot->pArray) : 0);
        if (v->kind == kElementRef)
            ReleaseElementRef(v);
        else
            v->Free();
        // The element takes the place of the container, so only the 4-byte index is gone from the
        // stack in the end.
        std::memcpy(sp, &out, 16);
        return sp;
    }
    case BREAK_POPAF:
    {
        // From the top: the index, the element reference, the value. All three are taken off at
        // once, and each way out below has to release the last two.
        int32_t i = VM_PopI32(sp);
        RValue refItem, valueItem;
        VM_LoadItem(&refItem, sp);
        VM_LoadItem(&valueItem, sp + 16);
        RValue* ref = &refItem;
        RValue* value = &valueItem;
        sp += 32;
        RValue* slot = ElementOf(ref);
        if (ref->kind != kElementRef)
            Error_Report("Array setup incorrect");
        else if (slot && slot->Is(ValueKind::Array))
        {
            // Runs under the array that pushac remembered, the collector's owner for what is
            // stored.
            GC_PushCurrentOwner(g_rememberedArray);
            Array_SetElement(slot, value, e->self, i);
            GC_PopCurrentOwner();
        }
        if (ref->kind == kElementRef)
            ReleaseElementRef(ref);
        else
            ref->Free();
        value->Free();
        return sp;
    }
    case BREAK_PUSHAC:
    {
        // Steps one level into a nested array for a store. For a[2][3] = v, pushac with 2 leaves a
        // reference to element 2 of a, and popaf with 3 then writes element 3 of the array found
        // there.
        int32_t i = VM_PopI32(sp);
        // Worked on as a copy, written back whole: the top value is left in place as an element reference.
        RValue item;
        VM_LoadItem(&item, sp);
        RValue* v = &item;
        RValue* slot = v->kind == kElementRef ? ElementOf(v) : v;
        if (!slot || !slot->Is(ValueKind::Array))
        {
            Error_Report("variable is not an array");
            return sp;
        }
        if (i < 0)
        {
            Error_Report("Variable Index [%d] out of range [%d]", i, Array_GetLength(slot->pArray));
            return sp;
        }
        RefDynamicArrayOfRValue* array = slot->pArray;
        // An array without an owner takes the current one; an owner already set is kept.
        if (!array->m_Owner) array->m_Owner = g_CurrentArrayOwner;
        // The array grows to take the index: at length 2, index 5 resizes it to 6.
        if (i >= array->m_length && !array->Resize(i + 1))
        {
            Error_Report("Variable Index [%d] out of range [%d]", i, array->m_length);
            return sp;
        }
        RValue* element = &array->m_Array[i];
        // The step needs an array to go into, so any other element is released and replaced by an
        // empty one.
        if (!element->Is(ValueKind::Array))
        {
            element->Free();
            element->v64 = 0;
            element->pArray = Array_Create();
            element->flags = 0;
            element->kind = KindWord(ValueKind::Array);
            GC_WriteBarrier(array, element->pArray);
        }
        // This count belongs to the reference put on the stack below; Remember takes another. Both
        // come before the release of v, which may hold the last reference to the array.
        Array_AddRef(array);
        Remember(array);
        if (v->kind == kElementRef)
            ReleaseElementRef(v);
        else
            v->Free();
        v->v64 = 0;
        // The payload holds the outer array and the flags hold the index, which is what ElementOf
        // reads back. No pointer to the element is kept, as a resize would spoil it.
        v->pArray = array;
        v->flags = uint32_t(i);
        v->kind = kElementRef;
        VM_StoreItem(sp, item);
        return sp;
    }
    case BREAK_SETOWNER:
        // The owner stays the running self: an integer never stands in for an object.
        VM_PopI32(sp);
        Array_SetCurrentOwner(e->self);
        return sp;
    case BREAK_ISSTATICOK:
    {
        // Code without statics, or without the mark in them, gives 0. Only a mark that is set
        // counts.
        QoObjectBase* statics = e->code ? e->code->GetStaticStruct() : nullptr;
        RValue* flag = statics ? statics->FindMember(STATICS_INITIALISED_ID) : nullptr;
        VM_PushI32(sp, flag && !flag->Is(ValueKind::Unset) ? 1 : 0);
        return sp;
    }
    case BREAK_SETSTATIC:
        if (QoObjectBase* statics = e->code ? e->code->GetStaticStruct() : nullptr)
        {
            // Creates the mark that isstaticok looks for. Any value other than unset would do for
            // that test.
            RValue* flag = statics->FindOrCreateMember(STATICS_INITIALISED_ID);
            flag->Free();
            flag->v64 = 0;
            flag->val = 1.0;
            flag->flags = 0;
            flag->kind = KindWord(ValueKind::Real);
        }
        return sp;
    case BREAK_SAVEAREF:
        // The older saved array is released first, then the remembered one gets a second count, so
        // both variables hold their own reference.
        if (g_savedArray) Array_Release(g_savedArray);
        g_savedArray = g_rememberedArray;
        if (g_savedArray) Array_AddRef(g_savedArray);
        return sp;
    case BREAK_RESTOREAREF:
        // Remember counts the array for itself, so the saved reference can go afterwards. With
        // nothing saved, the remembered array is cleared as well.
        Remember(g_savedArray);
        if (g_savedArray) Array_Release(g_savedArray);
        g_savedArray = nullptr;
        return sp;
    case BREAK_ISNULLISH:
    {
        RValue v;
        VM_LoadItem(&v, sp);
        // The tested value stays on the stack and the answer goes above it as an int32, so the
        // code can still use the value. A pointer is nullish only when null, other kinds only when
        // undefined.
        bool nullish = v.Is(ValueKind::Ptr) ? v.ptr == nullptr : v.Is(ValueKind::Undefined);
        VM_PushI32(sp, nullish ? 1 : 0);
        return sp;
    }
    default:
        Error_Fatal(e, "Unhandled break instruction %08x", word);
        return sp;
    }
}

uint8_t* PopDiscard(uint32_t word, uint8_t* sp, const uint32_t* operand, VMExec* e)
{
    if (VM_Opcode(word) == OP_BREAK) return Break(word, sp, operand, e);
    switch (VM_Type1(word))
    {
    // Numbers hold no reference, so stepping over them is all that is needed.
    case VM_DOUBLE:
    case VM_INT64:
        return sp + 8;
    case VM_FLOAT:
    case VM_INT32:
    case VM_BOOL:
        return sp + 4;
    case VM_VALUE:
    {
        // A copy: the reorder form can leave a value 4 bytes off its alignment.
        RValue popped;
        std::memcpy(static_cast<void*>(&popped), sp, 16);
        RValue* v = &popped;
        if (v->kind == kElementRef)
            ReleaseElementRef(v);
        else if (v->Is(ValueKind::Unset))
        {
            // Dropping a value that was never set raises a script exception; such a value has
            // nothing to release.
            VM_ThrowReferenceError("DoPopNull : Could not find variable");
            return sp + 16;
        }
        else
            v->Free();
        return sp + 16;
    }
    case VM_STRING:
    case VM_DEBUG_STRING:
        VM_ReleaseString(sp);
        return sp + 8;
    default:
        return sp;
    }
}

} // namespace

// ---- Shared with the value handlers ----

int32_t g_VMRememberedEntries[4096];
// For each of 4096 shared places, the position in a locals map where a variable was last found. It
// is a hint that has to be checked before use, as different instructions can land on the same
// place.
int32_t g_VMRememberedLocalSlots[4096];

RValue* VM_FindLocalAndRemember(QoObjectBase* locals, int32_t id, int32_t& remembered)
{
    RValue* found = locals->FindMember(id);
    // Only a slot of the map that holds the very record found is remembered (an object that finds its members
    // elsewhere never is).
    if (const MemberMap* map = locals->m_yyvarsMap; found && map)
        if (const MemberMap::Element* slot = map->Find(id); slot && slot->value == found)
            remembered = int32_t(slot - map->m_elements);
    // Returned also when no position could be remembered; the old hint then simply stays.
    return found;
}

uint32_t g_VMBranchCount = 0;

void VM_LetMessagesThrough()
{
    Window_ProcessMessages();
}

// Hands the stack pointer back unchanged, so that a caller can return the result of this call as
// its own.
uint8_t* VM_LetMessagesThroughThen(uint8_t* sp)
{
    Window_ProcessMessages();
    return sp;
}

void VM_ReleaseString(uint8_t* at)
{
    // A string item on the stack is the record pointer alone. A value with the string kind is
    // built around it, as Free needs the kind to know what to release.
    RValue v;
    v.v64 = 0;
    std::memcpy(&v.pRefString, at, 8);
    v.kind = KindWord(ValueKind::String);
    v.Free();
}

// Turns a typed stack item into a value and returns the new top. Any reference moves along with
// the bytes and is not counted again, so the caller has to free or pass on the result. The old
// content of out is overwritten unreleased.
uint8_t* VM_PopAsValue(uint8_t* sp, uint32_t type, bool int64AsNumber, RValue* out)
{
    out->flags = 0;
    switch (type)
    {
    case VM_DOUBLE:
    {
        double d;
        std::memcpy(&d, sp, 8);
        out->val = d;
        out->kind = KindWord(ValueKind::Real);
        return sp + 8;
    }
    case VM_FLOAT:
    {
        float f;
        std::memcpy(&f, sp, 4);
        out->val = double(f);
        out->kind = KindWord(ValueKind::Real);
        return sp + 4;
    }
    case VM_INT32:
    case VM_SHORT:
    {
        int32_t i;
        std::memcpy(&i, sp, 4);
        // Small integers become reals; a double holds each 32-bit integer exactly.
        out->val = double(i);
        out->kind = KindWord(ValueKind::Real);
        return sp + 4;
    }
    case VM_INT64:
    {
        int64_t l;
        std::memcpy(&l, sp, 8);
        if (int64AsNumber)
        {
            // Above 2 to the 53rd a double cannot hold each integer: 9007199254740993 becomes
            // 9007199254740992. The other branch keeps all 64 bits.
            out->val = double(l);
            out->kind = KindWord(ValueKind::Real);
        }
        else
        {
            out->v64 = l;
            out->kind = KindWord(ValueKind::Int64);
        }
        return sp + 8;
    }
    case VM_BOOL:
    {
        int32_t b;
        std::memcpy(&b, sp, 4);
        // Brought to exactly 1 or 0: an item of 7 gives 1.0.
        out->val = b ? 1.0 : 0.0;
        out->kind = KindWord(ValueKind::Bool);
        return sp + 4;
    }
    case VM_VALUE:
        std::memcpy(static_cast<void*>(out), sp, 16);
        return sp + 16;
    case VM_STRING:
    case VM_DEBUG_STRING:
        out->v64 = 0;
        std::memcpy(&out->pRefString, sp, 8);
        out->kind = KindWord(ValueKind::String);
        return sp + 8;
    default:
        // A type without a stack item gives undefined and leaves sp alone.
        out->v64 = 0;
        out->kind = KindWord(ValueKind::Undefined);
        return sp;
    }
}

// Picks the handler from what is fixed in the instruction: opcode, types, kind and operand. What
// changes from run to run, such as the kind of value in a slot, has to be tested by the fast
// handlers themselves, which then fall back on the general ones.
VMHandler VM_SelectHandler(const uint32_t* at, bool withValue)
{
    const uint32_t word = *at;
    const uint8_t op = VM_Opcode(word);
    const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    switch (op)
    {
    case OP_PUSH:
        switch (t1)
        {
        case VM_VALUE:
        {
            // Variables named in the instruction, without an index: locals, and self's own variables.
            const uint32_t ref = at[1];
            if (!(ref & VARREF_KIND_IN_FIELD) || (ref & VARREF_INSTANCE_NUMBER) || VM_RefPopsIndex(ref))
                return &PushVariable;
            if (VM_Field(word) == KIND_LOCAL) return &PushLocalFast;
            // "argument" with a number in its name only. The plain "argument" id, one lower, takes
            // its number from the index and stays with the general handler.
            if (VM_Field(word) == KIND_ARGUMENT && int32_t(ref & VARREF_ID_MASK) >= FirstArgumentId() + 2)
                return &PushArgumentFast;
            // Ids below the base are not ordinary variables and need the general read.
            if (VM_Field(word) == KIND_SELF && int32_t(ref & VARREF_ID_MASK) >= VARIABLE_ID_BASE) return &PushSelfFast;
            return &PushVariable;
        }
        case VM_DOUBLE:
        case VM_INT64:
            return &PushDouble;
        case VM_FLOAT:
        case VM_INT32:
        case VM_BOOL:
            return &Push4;
        case VM_SHORT:
            return &PushShort;
        case VM_STRING:
        case VM_DEBUG_STRING:
            return &PushString;
        default:
            return &PushVariable;
        }
    case OP_PUSHV:
        return &PushVariable;
    case OP_PUSHL:
        return &PushLocal;
    case OP_PUSHG:
        return &PushGlobal;
    case OP_PUSHB:
        return &PushBuiltin;
    case OP_PUSHI:
        return &PushShort;
    case OP_POP:
        if (t1 == VM_SHORT) return &PopReorder;
        // An index is allowed here, since PopLocalFast pops it itself. The handler for self below
        // does not, so its condition rules an index out.
        if (t1 == VM_VALUE && t2 == VM_VALUE && VM_Field(word) == KIND_LOCAL && (at[1] & VARREF_KIND_IN_FIELD) &&
            !(at[1] & VARREF_INSTANCE_NUMBER))
            return &PopLocalFast;
        if (t1 == VM_VALUE && t2 == VM_VALUE && (word & VM_OPERAND_FLAG) && VM_Field(word) == KIND_SELF &&
            (at[1] & VARREF_KIND_IN_FIELD) && !(at[1] & VARREF_INSTANCE_NUMBER) && !VM_RefPopsIndex(at[1]) &&
            int32_t(at[1] & VARREF_ID_MASK) >= VARIABLE_ID_BASE)
            return &PopSelfFast;
        return &PopVariable;
    case OP_POPV:
        return &PopVariable;
    case OP_DUP:
        return &Dup;
    case OP_B:
        return &Branch;
    case OP_BT:
        return &BranchTrue;
    case OP_BF:
        return &BranchFalse;
    case OP_CALL:
    {
        // Only an int32 operand is a function id (the check refuses the other forms; they never run).
        if (t1 != VM_INT32) return &CallGeneral;
        const int32_t m = int32_t(at[1]);
        if (VM_IsScriptCallOperand(m)) return &VM_CallScriptOperand;
        // Negative ids are kept from the fast handler, which uses the id directly to fetch the
        // table entry.
        if (m >= 0 && m < FUNCTION_ID_SCRIPT_BASE) return &CallBuiltinFast;
        return &CallGeneral;
    }
    case OP_CALLV:
        return &CallValue;
    case OP_RET:
        return &Return;
    case OP_EXIT:
        return &Exit;
    case OP_PUSHENV:
        return withValue ? &PushEnvValue : &PushEnv;
    case OP_POPENV:
        return &PopEnv;
    case OP_POPZ:
    case OP_BREAK:
        return &PopDiscard;
    default:
        // Arithmetic, conversions and comparisons live with the value handlers.
        return VM_SelectValueHandler(word);
    }
}

// Gives the handler that makes no assumption beyond the opcode and types, where VM_SelectHandler
// may choose a shortcut. Forms that have just one handler leave the switch and get it from
// VM_SelectHandler.
VMHandler VM_GeneralHandler(const uint32_t* at)
{
    const uint32_t word = *at;
    switch (VM_Opcode(word))
    {
    case OP_PUSH:
        if (VM_Type1(word) == VM_VALUE) return &PushVariable;
        break;
    case OP_POP:
        if (VM_Type1(word) != VM_SHORT) return &PopVariable;
        break;
    case OP_CALL:
        if (VM_Type1(word) == VM_INT32) return &CallGeneral;
        break;
    case OP_CONV:
    case OP_MUL:
    case OP_DIV:
    case OP_REM:
    case OP_MOD:
    case OP_ADD:
    case OP_SUB:
    case OP_AND:
    case OP_OR:
    case OP_XOR:
    case OP_NEG:
    case OP_NOT:
    case OP_SHL:
    case OP_SHR:
    case OP_SET:
        return VM_GeneralValueHandler(word);
    default:
        break;
    }
    return VM_SelectHandler(at, false);
}

// Tells whether a call's function id can be served: an empty text means yes, anything else is the
// reason it cannot. The ranges are tested in rising order, as CallGeneral splits them.
std::string VM_CheckFunctionId(int32_t id, int32_t argc)
{
    if (id < 0) return "call of function id " + std::to_string(id);
    if (id < FUNCTION_ID_SCRIPT_BASE)
    {
        if (id >= Builtin_Count()) return "call of built-in " + std::to_string(id) + ", which does not exist";
        return "";
    }
    // The script's number is itself one of the counted arguments, so at least one is needed.
    if (id == VM_CALL_SCRIPT_FROM_STACK)
        return argc >= 1 ? "" : "a call of a script from the stack needs the script on the stack";
    if (id <= FUNCTION_ID_EXTENSION_BASE)
    {
        if (!Script_Get(id - FUNCTION_ID_SCRIPT_BASE))
            return "call of script " + std::to_string(id - FUNCTION_ID_SCRIPT_BASE) + ", which does not exist";
        return "";
    }
    // Extension ids count from the base, and the highest one is still valid: if it is 4, base + 4
    // passes and base + 5 is refused.
    if (id - FUNCTION_ID_EXTENSION_BASE > g_VMExtensions.highestId())
        return "call of extension function " + std::to_string(id - FUNCTION_ID_EXTENSION_BASE) +
               ", which does not exist";
    return "";
}

// For value items on the stack, which may be element references: Free alone would not give back
// the array those hold.
void VM_ReleaseValueItem(uint8_t* at)
{
    RValue v;
    VM_LoadItem(&v, at);
    if (v.kind == kElementRef)
        ReleaseElementRef(&v);
    else
        v.Free();
}

void VM_ForgetArrays()
{
    if (g_rememberedArray) Array_Release(g_rememberedArray);
    if (g_savedArray) Array_Release(g_savedArray);
    // Cleared together, so that a second call, or the next pushac, does not release the same
    // arrays again.
    g_rememberedArray = g_savedArray = nullptr;
}
