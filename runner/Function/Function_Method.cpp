// Method and weak-reference built-ins: making and inspecting method values, weak references to structs.
#include "Function/Function_Method.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Instance/Instance_Main.h"
#include "Script/Script_Main.h"
#include "Collector/Object_Method.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Runtime.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Collector/MemberNames.h"

#include <algorithm>
#include <unordered_map>

namespace
{

// Frees what the result held before overwriting it, so an owned string or array is not leaked. All
// 64 bits are cleared before the pointer goes in, which leaves no old bits beside a narrower
// pointer.
void SetObject(RValue& result, QoObjectBase* object, uint32_t flags)
{
    result.Free();
    result.v64 = 0;
    result.pObj = object;
    result.flags = flags;
    result.kind = KindWord(ValueKind::Object);
}

// The pointer is tested before Kind() is called, so an object value holding null simply counts as
// no weak reference.
bool IsWeakRef(const RValue& value)
{
    return value.Is(ValueKind::Object) && value.pObj && value.pObj->Kind() == ObjectKind::WeakRef;
}

} // namespace

void F_Method(PW_BUILTIN_ARGS)
{
    const RValue& target = *Builtin_ArgArray(args, argc, 0);
    const RValue& function = Builtin_ArgArray(args, argc, 1)[1];
    // Stays null for an undefined target, which makes a method with nothing bound to it.
    QoObjectBase* bound = nullptr;
    if (target.Is(ValueKind::Object))
    {
        bound = target.pObj;
    }
    else if (!target.Is(ValueKind::Undefined))
    {
        // The conversion works on a copy because the target is const here; the copy is freed
        // before the lookup, which needs only the number.
        RValue copy;
        RValue::CopyConstruct(&copy, target);
        int32_t id = QoGetInt32(&copy, 0);
        copy.Free();
        bound = Instance_FindFirstForTarget(id, self, other);
        // Id -16 may find nothing and still makes an unbound method. For other ids a failed lookup
        // is reported and the result is left untouched.
        if (!bound && id != -16)
        {
            Error_Report("Unable to find instance for id %d", id);
            return;
        }
    }
    Method_Make(result, bound, function);
}

void F_MethodGetIndex(PW_BUILTIN_ARGS)
{
    const RValue& v = *Builtin_ArgArray(args, argc, 0);
    if (!v.Is(ValueKind::Object) || !JS_IsCallable(v)) return;
    result.SetReal(Method_GetFunctionIndex(static_cast<CScriptRef*>(v.pObj)));
}

void F_MethodGetSelf(PW_BUILTIN_ARGS)
{
    const RValue& v = *Builtin_ArgArray(args, argc, 0);
    if (!v.Is(ValueKind::Object) || !JS_IsCallable(v)) return;
    const RValue& bound = static_cast<CScriptRef*>(v.pObj)->m_boundSelf;
    if (!bound.Is(ValueKind::Object) || !bound.pObj) return;
    // An instance is handed back as its numeric id, while another kind of object, such as a
    // struct, comes back as a reference.
    if (bound.pObj->Kind() == ObjectKind::Instance)
    {
        result.SetReal(Instance_GetId(bound.pObj));
        return;
    }
    SetObject(result, bound.pObj, 0);
}

// ---- Weak references ----

void F_WeakRefCreate(PW_BUILTIN_ARGS)
{
    if (argc != 1)
    {
        Error_Report("incorrect number of arguments to weak_ref_create");
        return;
    }
    if (!args[0].Is(ValueKind::Object) || !args[0].pObj)
    {
        Error_Report("invalid argument passed to weak_ref_create");
        return;
    }
    QoObjectBase* target = args[0].pObj;
    CWeakRef* weak = new CWeakRef();
    weak->SetTarget(target);
    // The link runs both ways: the weak reference holds its target and the target records the weak
    // reference. The liveness tests below read m_target alone.
    target->AddWeakReference(weak);
    SetObject(result, weak, 0);
}

void F_WeakRefAlive(PW_BUILTIN_ARGS)
{
    if (argc != 1)
    {
        Error_Report("incorrect number of arguments to weak_ref_alive");
        return;
    }
    if (!IsWeakRef(args[0])) return;
    result.SetBool(static_cast<CWeakRef*>(args[0].pObj)->m_target != nullptr);
}

void F_WeakRefAnyAlive(PW_BUILTIN_ARGS)
{
    if (argc < 1 || argc > 3)
    {
        Error_Report("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (!args[0].Is(ValueKind::Array))
    {
        Error_Report("first argument to weak_ref_any_alive is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[0].pArray;
    if (!array || (array->m_length > 0 && !array->m_Array))
    {
        Error_Report("array passed to weak_ref_any_alive is invalid");
        return;
    }
    int64_t length = array->m_length;
    int64_t index = argc > 1 ? QoGetInt32(args, 1) : 0;
    int64_t wanted = argc > 2 ? QoGetInt32(args, 2) : length;
    int64_t start = std::max<int64_t>(index, 0);
    // A negative index eats into the count: index -2 with 4 wanted gives start 0 and count 2. The
    // count is also cut at the array's end: length 5, index 3 and 10 wanted leave 2. The 64-bit
    // sums keep extreme arguments from overflowing.
    int64_t count = std::min(wanted + std::min<int64_t>(index, 0), length - start);
    if (count <= 0) return;
    bool alive = false;
    // The loop has no early exit on a live target, since one element that is not a weak reference
    // leaves the result unset whatever the others hold.
    bool allWeak = true;
    for (int64_t i = start; i < start + count; ++i)
    {
        const RValue& element = array->m_Array[i];
        if (!IsWeakRef(element))
        {
            allWeak = false;
            continue;
        }
        if (static_cast<CWeakRef*>(element.pObj)->m_target) alive = true;
    }
    if (!allWeak) return;
    result.SetBool(alive);
}
