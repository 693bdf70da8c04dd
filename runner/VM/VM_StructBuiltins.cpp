// The internal built-ins of the object runtime: new, literals, this/other/global, try support, typeof, instanceof,
// the unhandled-exception handler and static copies, registered in their fixed order.
#include "VM/VM_StructBuiltins.h"

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "Script/Script_Main.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_With.h"
#include "VM/VM_Exec.h"
#include "VM/VM_Runtime.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Value/Value_Builtin.h"
#include "VM/VM_MethodObjects.h"
#include "Platform/Console.h"

#include <alloca.h>
#include <cstring>

namespace
{

// Frees what the result held before writing an object over it. A null object is allowed: it leaves
// a value of object kind with a null pointer, which F_NullObject hands out on purpose, so readers
// must test pObj before using it.
void SetObjectResult(RValue& result, QoObjectBase* object)
{
    result.Free();
    result.v64 = 0;
    result.pObj = object;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Object);
}

// The pointer is tested before IsCallable because a value of object kind may hold null.
bool IsMethodValue(const RValue& value)
{
    return value.Is(ValueKind::Object) && value.pObj && value.pObj->IsCallable();
}

// The global variable that holds a script's method, made (unbound) on first use: the script name without its
// "pwl_Script_" prefix.
RValue* ScriptConstructorGlobal(int32_t functionId, const char* storedName)
{
    // The prefix is 11 characters long, so a shorter name would put storedName + 11 past its
    // terminator. "pwl_Script_Foo" gives "Foo". The length is tested here, not the prefix text
    // itself.
    if (!g_pGlobalObject || !storedName || std::strlen(storedName) < 11) return nullptr;
    int32_t id = Variable_FindOrAddMember(g_pGlobalObject, storedName + 11);
    RValue* slot = g_pGlobalObject->FindMember(id);
    // A slot that already holds something is returned as it is, so a script's method is made once
    // and later constructions through the same id share it.
    if (slot && !slot->Is(ValueKind::Unset)) return slot;
    RValue method;
    if (!Method_FromFunctionIndex(&method, functionId)) return nullptr;
    slot = g_pGlobalObject->GetOrCreateSlot(id);
    // The owner scope opens before the assignment, so the method is stored while the global object
    // is the current owner.
    GC_OwnerScope owner(g_pGlobalObject);
    *slot = method;
    slot->flags = VALUE_FLAGS_NEW_VARIABLE;
    method.Free();
    return slot;
}

// Takes the constructor in args[0] and its arguments after it. The new struct goes into the result
// before anything is checked, so a return after an error leaves that struct there. The constructor
// is resolved to a method value, its static struct becomes the prototype, and the body then runs
// on the struct.
void F_NewPWLObject(PW_BUILTIN_ARGS)
{
    result.Free();
    JS_NewObject(&result);
    QoObjectBase* object = result.pObj;
    RValue constructor;
    // Starts undefined, so a call without arguments, or a script whose global cannot be made, ends
    // at the "isn't a function" report below.
    constructor.kind = KindWord(ValueKind::Undefined);
    if (argc >= 1)
    {
        if (args[0].Is(ValueKind::Unset))
        {
            VM_ThrowReferenceError("Trying to find a constructor which does not exist");
            return;
        }
        if (args[0].Is(ValueKind::Object))
            constructor = args[0];
        else
        {
            // A number at or above the script base is a script id: with a base of 100000, id
            // 100003 asks for script 3. A number that resolves to no script stays a number and is
            // refused by the method test.
            int32_t n = QoGetInt32(args, 0);
            CScript* script = n >= FUNCTION_ID_SCRIPT_BASE ? Script_Get(n - FUNCTION_ID_SCRIPT_BASE) : nullptr;
            ScriptMethodView view;
            if (script && Script_GetMethodView(script, &view))
            {
                if (RValue* global = ScriptConstructorGlobal(n, view.name)) constructor = *global;
            }
            else
                constructor = args[0];
        }
    }
    // From here the returns below also release the constructor value.
    FreeOnExit freeConstructor{constructor};
    if (!IsMethodValue(constructor))
    {
        Error_Report("Trying to construct something that isn't a function");
        return;
    }
    CScriptRef* method = static_cast<CScriptRef*>(constructor.pObj);
    // Must be set before the body runs: F_CopyStatic, called with the new struct as self, finds
    // the statics to fill through this prototype.
    VM_SetPrototype(object, method->m_staticStruct);
    GC_OwnerScope owner(object);
    // Only the payload: an unbound constructor stays unbound, a bound one is rebound to the new struct.
    method->m_boundSelf.pObj = object;
    // The bound self was written straight into the method's field, so the collector has to be told
    // that the method now refers to the new struct.
    GC_WriteBarrier(method, object);
    if (method->m_script)
    {
        ScriptMethodView view;
        if (Script_GetMethodView(method->m_script, &view) && view.name) object->m_className = view.name;
    }
    // Being callable is not enough: ordinary methods pass the test above, and this flag tells
    // constructors from them.
    if (!(method->m_flags & OBJECT_FLAG_CONSTRUCTOR))
    {
        Error_Report("target function for 'new' must be a constructor");
        return;
    }
    // The constructor is not one of its own arguments. With argc 3, count is 2 and the pointers
    // are &args[1] and &args[2]. At least one pointer is allocated, so the size is never zero.
    int count = argc > 1 ? argc - 1 : 0;
    RValue** pointers = static_cast<RValue**>(alloca(sizeof(RValue*) * size_t(count > 0 ? count : 1)));
    for (int i = 0; i < count; ++i)
        pointers[i] = &args[i + 1];
    // The body's return value lands here and is dropped, so the result stays the new struct
    // whatever the constructor returns.
    RValue scratch;
    FreeOnExit freeScratch{scratch};
    // The new struct runs as self, and the self of the code that said "new" becomes its other.
    VM_CallMethod(object, self, &scratch, count, &constructor, pointers);
}

void F_NewPWLArray(PW_BUILTIN_ARGS)
{
    result.Free();
    result.v64 = 0;
    result.pArray = Array_Create();
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
    Array_AddRef(result.pArray);
    // The current array owner is cleared while the elements are stored. The Restore destructor
    // puts it back on every way out of the function, including an unwinding exception.
    QoObjectBase* savedOwner = g_CurrentArrayOwner;
    g_CurrentArrayOwner = nullptr;
    struct Restore
    {
        QoObjectBase* owner;
        ~Restore() { g_CurrentArrayOwner = owner; }
    } restore{savedOwner};
    GC_OwnerScope owner(self);
    // Runs from the last element to the first: the first store uses the highest index, argc - 1,
    // so no later store reaches beyond it.
    for (int i = argc - 1; i >= 0; --i)
        Array_SetElement(&result, &args[i], self, i);
}

void F_This(PW_BUILTIN_ARGS)
{
    SetObjectResult(result, self);
}

void F_Global(PW_BUILTIN_ARGS)
{
    SetObjectResult(result, g_pGlobalObject);
}

void F_TryHook(PW_BUILTIN_ARGS)
{
    int32_t catchOffset = QoGetInt32(Builtin_ArgArray(args, argc, 0), 0);
    int32_t finallyOffset = QoGetInt32(Builtin_ArgArray(args, argc, 1), 1);
    VM_TryHook(catchOffset, finallyOffset);
}

void F_TryUnhook(PW_BUILTIN_ARGS)
{
    VM_TryUnhook();
}

void F_Throw(PW_BUILTIN_ARGS)
{
    VM_ThrowValue(*Builtin_ArgArray(args, argc, 0));
}

// Lowers the pending flag before closing the catch. The exception then counts as handled, and a
// finish_finally that follows returns at once instead of unwinding further.
void F_FinishCatch(PW_BUILTIN_ARGS)
{
    g_ExceptionPending = false;
    VM_FinishCatch();
}

// Does nothing when no exception is pending, the normal way out of a finally block. Otherwise
// unwinding resumes, and if the exception is still pending after that, a copy of it becomes the
// result.
void F_FinishFinally(PW_BUILTIN_ARGS)
{
    if (!g_ExceptionPending) return;
    VM_UnwindException();
    if (g_ExceptionPending) Builtin_SetCopy(result, g_PendingException);
}

void F_Print(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(Builtin_ArgArray(args, argc, 0), 0);
    g_MainConsole->Output("%s", text ? text : "");
}

void F_Fail(PW_BUILTIN_ARGS)
{
    const char* text = QoGetString(Builtin_ArgArray(args, argc, 0), 0);
    Error_Report("%s", text ? text : "");
}

// Follows the names JavaScript uses: null is "object", a method is "function" and an unset
// variable is "undefined" without an error. An object value with a null pointer is "object", as
// IsMethodValue refuses it. Kinds without a case, arrays among them, keep "[[unknown]]".
void F_Typeof(PW_BUILTIN_ARGS)
{
    const RValue& v = *Builtin_ArgArray(args, argc, 0);
    const char* name = "[[unknown]]";
    switch (v.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Ref:
        name = "number";
        break;
    case ValueKind::String:
        name = "string";
        break;
    case ValueKind::Undefined:
    case ValueKind::Unset:
        name = "undefined";
        break;
    case ValueKind::Object:
        name = IsMethodValue(v) ? "function" : "object";
        break;
    case ValueKind::Null:
        name = "object";
        break;
    case ValueKind::Bool:
        name = "boolean";
        break;
    default:
        break;
    }
    result.SetString(name);
}

// Unlike F_NewPWLObject, this makes no struct itself: the method's m_construct hook builds the
// object and writes the result.
void F_New(PW_BUILTIN_ARGS)
{
    const RValue& v = *Builtin_ArgArray(args, argc, 0);
    if (v.Is(ValueKind::Unset))
    {
        VM_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    if (!v.Is(ValueKind::Object))
    {
        Error_Report("Trying to construct something which isn't an object");
        return;
    }
    if (!IsMethodValue(v))
    {
        Error_Report("Trying to construct something that isn't a function");
        return;
    }
    CScriptRef* method = static_cast<CScriptRef*>(v.pObj);
    if (!method->m_construct)
    {
        Error_Report("Trying to construct something that does not have a constructor");
        return;
    }
    GC_OwnerScope owner(method);
    // The constructor is taken off the front of the arguments: with argc 3 the hook gets two,
    // args[1] and args[2].
    method->m_construct(result, method, other, argc - 1, args + 1);
}

// Releases the value in the argument slot itself and leaves the slot undefined, so a later
// clean-up of the arguments finds nothing to free there.
void F_Delete(PW_BUILTIN_ARGS)
{
    if (argc >= 1)
    {
        args[0].Free();
        args[0].v64 = 0;
        args[0].flags = 0;
        args[0].kind = KindWord(ValueKind::Undefined);
    }
    result.Free();
    result.v64 = 0;
    result.kind = KindWord(ValueKind::Undefined);
}

// Installs a new handler and returns the previous one. A plain number is turned into a method
// first, undefined removes the handler, and anything else must be callable. A refused argument
// returns before the stored handler is touched.
void F_ExceptionUnhandledHandler(PW_BUILTIN_ARGS)
{
    RValue handler(*Builtin_ArgArray(args, argc, 0));
    FreeOnExit freeHandler{handler};
    if (handler.IsPlainNumber())
    {
        int32_t n = handler.ToInt32();
        RValue method;
        if (!Method_FromFunctionIndex(&method, n))
        {
            Error_Report("attempting to call invalid function with script index %d", n);
            return;
        }
        handler = method;
        method.Free();
    }
    else if (!handler.Is(ValueKind::Undefined) && !JS_IsCallable(handler))
    {
        Error_Report("argument needs to be callable");
        return;
    }
    RValue& stored = g_UnhandledExceptionFunction;
    // The old handler is removed before the new one is added. If both are the same object, the
    // other order would end with it taken out of the container while still in use.
    if (stored.Is(ValueKind::Object)) GC_RemoveFromCurrentContainer(stored.pObj);
    if (handler.Is(ValueKind::Object) && handler.pObj) GC_AddToCurrentContainer(handler.pObj);
    // The previous handler has to be copied out before the assignment below replaces it. One that
    // was never set is returned as undefined.
    Builtin_SetCopy(result, stored);
    if (result.Is(ValueKind::Unset)) result.kind = KindWord(ValueKind::Undefined);
    stored = handler;
}

// The right-hand side of instanceof comes first in the arguments and the left-hand side second.
void F_InstanceOf(PW_BUILTIN_ARGS)
{
    const RValue& rhs = *Builtin_ArgArray(args, argc, 0);
    const RValue& lhs = Builtin_ArgArray(args, argc, 1)[1];
    if (lhs.Is(ValueKind::Unset))
    {
        VM_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (rhs.Is(ValueKind::Unset))
    {
        VM_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    result.Free();
    result.SetBool(false);
    if (!rhs.Is(ValueKind::Object))
    {
        Error_Report("Trying to look for instances of something which isn't an object");
        return;
    }
    // A null object on the right answers false without an error.
    if (!rhs.pObj) return;
    if (!rhs.pObj->IsCallable())
    {
        Error_Report("Trying to find instances of something which isn't a function (2)");
        return;
    }
    CScriptRef* method = static_cast<CScriptRef*>(rhs.pObj);
    if (!method->m_hasInstance)
    {
        Error_Report("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The hook answers 1 for an instance and 2 when the left side is not an object. With 2, or any
    // other answer, the result stays false.
    int answer = method->m_hasInstance(method, &lhs);
    if (answer == 2)
        Error_Report("Left-hand side of instanceof is not an object");
    else if (answer == 1)
        result.SetBool(true);
}

void F_Null(PW_BUILTIN_ARGS)
{
    result.Free();
    result.v64 = 0;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Null);
}

// Gives an object value with a null pointer, while F_Null gives the separate null kind. F_Typeof
// calls both "object".
void F_NullObject(PW_BUILTIN_ARGS)
{
    SetObjectResult(result, nullptr);
}

void F_Other(PW_BUILTIN_ARGS)
{
    SetObjectResult(result, other);
}

void F_GetInstance(PW_BUILTIN_ARGS)
{
    int32_t target = QoGetInt32(Builtin_ArgArray(args, argc, 0), 0);
    SetObjectResult(result, VM_GetTargetInstance(self, other, target));
}

// Takes the object of the current scope and falls back to the global object when there is no scope
// or the scope has no object.
void F_GlobalScope(PW_BUILTIN_ARGS)
{
    SetObjectResult(result, g_ScopeChain && g_ScopeChain->object ? g_ScopeChain->object : g_pGlobalObject);
}

// The arguments are name and value pairs. With argc 5 the pairs are (0, 1) and (2, 3), and the
// lone args[4] is ignored. A repeated name finds its member again, so the last value stays.
void F_NewObject(PW_BUILTIN_ARGS)
{
    result.Free();
    JS_NewObject(&result);
    QoObjectBase* object = result.pObj;
    GC_OwnerScope owner(object);
    for (int i = 0; i + 1 < argc; i += 2)
    {
        const char* name = QoGetString(args, i);
        RValue* member = object->FindOrCreateMember(Variable_FindOrAddMember(object, name ? name : ""));
        *member = args[i + 1];
        member->flags = VALUE_FLAGS_NEW_VARIABLE;
    }
}

// The setter comes first and the getter second. Whatever is not an object counts as absent and is
// passed on as null.
void F_NewProperty(PW_BUILTIN_ARGS)
{
    const RValue& setter = *Builtin_ArgArray(args, argc, 0);
    const RValue& getter = Builtin_ArgArray(args, argc, 1)[1];
    QoObjectBase* accessor = Accessor_Create(getter.Is(ValueKind::Object) ? getter.pObj : nullptr,
                                             setter.Is(ValueKind::Object) ? setter.pObj : nullptr);
    SetObjectResult(result, accessor);
}

// Copies the static variables of the given script into the static struct behind self, its
// prototype. This gives a child constructor its parent's statics.
void F_CopyStatic(PW_BUILTIN_ARGS)
{
    int32_t id = QoGetInt32(Builtin_ArgArray(args, argc, 0), 0);
    // Accepts a script number with or without the base: with a base of 100000, 5 and 100005 name
    // the same script.
    CScript* script = Script_Get(id < FUNCTION_ID_SCRIPT_BASE ? id : id - FUNCTION_ID_SCRIPT_BASE);
    ScriptMethodView view;
    if (!script || !Script_GetMethodView(script, &view) || !view.codeStaticStruct) return;
    QoObjectBase* source = *view.codeStaticStruct;
    QoObjectBase* target = self ? self->m_prototype : nullptr;
    if (!source || !target) return;
    // Once the target carries this marker its statics have been set up, and copying again would
    // overwrite what they hold by now.
    RValue* marker = target->FindMember(STATICS_INITIALISED_ID);
    if (marker && !marker->Is(ValueKind::Unset)) return;
    MemberMap* map = source->m_yyvarsMap;
    if (!map) return;
    GC_OwnerScope owner(target);
    for (int32_t i = 0; i < map->m_curSize; ++i)
    {
        MemberMap::Element& e = map->m_elements[i];
        // A zero hash marks an empty place in the map. The marker is left out because copying it
        // would make the target look initialised before its own statics are.
        if (!e.hash || e.key == STATICS_INITIALISED_ID) continue;
        RValue* slot = target->FindOrCreateMember(e.key);
        // The source map may grow while the target is written only when they are the same object.
        *slot = *e.value;
        map = source->m_yyvarsMap;
    }
}

struct InternalBuiltin
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};

// The order fixes each one's table index.
const InternalBuiltin kInternalBuiltins[] = {
    {"@@NewPWLObject@@", F_NewPWLObject, 0},
    {"@@NewPWLArray@@", F_NewPWLArray, 0},
    {"@@This@@", F_This, 0},
    {"@@Global@@", F_Global, 0},
    {"@@try_hook@@", F_TryHook, 2},
    {"@@try_unhook@@", F_TryUnhook, 0},
    {"@@throw@@", F_Throw, 1},
    {"@@finish_catch@@", F_FinishCatch, 0},
    {"@@finish_finally@@", F_FinishFinally, 0},
    {"$PRINT", F_Print, 1},
    {"$FAIL", F_Fail, 1},
    {"$ERROR", F_Fail, 1},
    {"ERROR", F_Fail, 1},
    {"testFailed", F_Fail, 1},
    {"@@typeof@@", F_Typeof, 1},
    {"@@new@@", F_New, 1},
    {"@@delete@@", F_Delete, 1},
    {"exception_unhandled_handler", F_ExceptionUnhandledHandler, 1},
    {"@@instanceof@@", F_InstanceOf, 2},
    {"@@Null@@", F_Null, 0},
    {"@@NullObject@@", F_NullObject, 0},
    {"@@Other@@", F_Other, 0},
    {"@@GetInstance@@", F_GetInstance, 1},
    {"@@GlobalScope@@", F_GlobalScope, 0},
    {"@@NewObject@@", F_NewObject, 0},
    {"@@NewProperty@@", F_NewProperty, 0},
    {"@@CopyStatic@@", F_CopyStatic, 1},
};
// Catches an entry added or dropped by accident, but not a swap of two entries, which would change
// their indices just the same. Names that share F_Fail still take one index each.
static_assert(sizeof kInternalBuiltins / sizeof kInternalBuiltins[0] == 27, "one entry per internal built-in");

} // namespace

void Struct_RegisterBuiltins()
{
    for (const InternalBuiltin& b : kInternalBuiltins)
        Builtin_Register(b.name, b.function, b.argumentCount, 1);
}
