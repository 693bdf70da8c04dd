// Method objects: method values made for scripts and built-ins (bound or not), and function
// indices of methods.
#include "VM/VM_MethodObjects.h"

#include "Value/Value_Array.h"
#include "Value/Value_Builtin.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Script/Script_Main.h"
#include "Collector/Object_Method.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Runtime.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Collector/MemberNames.h"

namespace
{

// Bit 24 of a function index marks something that is not a function.
constexpr int32_t kNotAFunctionBit = 0x1000000;

// The old content is released before the fields are overwritten, so the result has to hold a valid
// value on entry. The pointer is stored as it is.
void SetObject(RValue& result, QoObjectBase* object, uint32_t flags)
{
    result.Free();
    result.v64 = 0;
    result.pObj = object;
    result.flags = flags;
    result.kind = KindWord(ValueKind::Object);
}

// The static struct of a script: the record's, else its code object's, else a new one named after the script,
// stored back into both (the runtime interface shares it with VM_GetStaticStruct and compiled constructors).
QoObjectBase* StaticStructOf(const ScriptMethodView& view)
{
    return VM_StaticStructOfScript(view, true);
}

// A method object for a script, bound to `bound` (null: unbound).
CScriptRef* MakeScriptMethod(CScript* script, const ScriptMethodView& view, QoObjectBase* bound)
{
    CScriptRef* method = new CScriptRef();
    method->m_className = "method";
    method->m_staticStruct = StaticStructOf(view);
    // Each object stored into the new method is reported to the collector right after its store.
    GC_WriteBarrier(method, method->m_staticStruct);
    method->m_prototype = Method_GetPrototype();
    GC_WriteBarrier(method, method->m_prototype);
    method->m_name = view.name;
    if (view.constructor) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    if (bound)
    {
        // Written only when there is a bound object. CallValue tests this field for an object and
        // otherwise picks the self from the call.
        method->m_boundSelf.v64 = 0;
        method->m_boundSelf.pObj = bound;
        method->m_boundSelf.flags = 0;
        method->m_boundSelf.kind = KindWord(ValueKind::Object);
        GC_WriteBarrier(method, bound);
    }
    // Just one of the two fields is set, and Method_GetFunctionIndex relies on it to match the
    // method with its script again.
    if (view.hasCode)
        method->m_script = script;
    else
        method->m_compiled = view.compiled;
    return method;
}

// The script and view for a function index, or false.
bool ScriptForIndex(int32_t index, CScript** script, ScriptMethodView* view)
{
    *script =
        index >= FUNCTION_ID_SCRIPT_BASE ? Script_Get(index - FUNCTION_ID_SCRIPT_BASE) : Script_FindByCodeIndex(index);
    // The view is filled only once a script was found, so callers must not read it after false.
    return *script && Script_GetMethodView(*script, view);
}

} // namespace

void Method_Make(RValue& result, QoObjectBase* bound, const RValue& function)
{
    if (function.Is(ValueKind::Object))
    {
        if (!function.pObj || function.pObj->Kind() != ObjectKind::Method) return;
        CScriptRef* source = static_cast<CScriptRef*>(function.pObj);
        CScript* script = source->m_script;
        // A method over a compiled function holds no script, so the script is looked up from the
        // function.
        if (!script && source->m_compiled) script = Script_FindByFunction(source->m_compiled);
        ScriptMethodView view;
        if (!script || !Script_GetMethodView(script, &view)) return;
        SetObject(result, MakeScriptMethod(script, view, bound), 0);
        return;
    }
    // The number is read from a counted copy, which is released before any of the exits below.
    RValue copy;
    RValue::CopyConstruct(&copy, function);
    int32_t index = QoGetInt32(&copy, 0);
    copy.Free();
    // Only unbound methods are shared by index; a bound one carries its own self and is made anew.
    if (!bound)
    {
        if (CScriptRef* cached = Method_CachedUnbound(index))
        {
            SetObject(result, cached, 0);
            return;
        }
    }
    if (index == -1) return;
    // Built-ins go first: a number below their count is not tried as a script's code index.
    if ((index & 0xFFFFFF) < Builtin_Count())
    {
        const BuiltinFunction* entry = Builtin_Entry(index & 0xFFFFFF);
        CScriptRef* native = JS_NewBuiltinFunction(entry->function, entry->argumentCount, false);
        if (native) SetObject(result, native, 1);
        return;
    }
    if (index & kNotAFunctionBit) return;
    CScript* script;
    ScriptMethodView view;
    if (!ScriptForIndex(index, &script, &view)) return;
    CScriptRef* method = MakeScriptMethod(script, view, bound);
    if (!bound)
    {
        // Later unbound requests for this index get this same object from the cache above.
        Method_CacheUnbound(index, method);
        GC_AddToCurrentContainer(method);
    }
    SetObject(result, method, 0);
}

// Scripts are searched from the last to the first, so of several matches the highest index wins.
// Script 7 gives 100007.
int32_t Method_GetFunctionIndex(CScriptRef* method)
{
    if (!method) return -1;
    if (method->m_compiled || method->m_script)
    {
        for (int32_t i = Script_Count() - 1; i >= 0; --i)
        {
            CScript* script = Script_Get(i);
            ScriptMethodView view;
            if (!script || !Script_GetMethodView(script, &view)) continue;
            // A script with code matches by its record, one without by its compiled function. The
            // null test keeps a method without a compiled function from matching on two null
            // pointers.
            bool same =
                view.hasCode ? script == method->m_script : (method->m_compiled && view.compiled == method->m_compiled);
            if (same) return FUNCTION_ID_SCRIPT_BASE + i;
        }
        return -1;
    }
    if (!method->m_native) return -1;
    return Builtin_FindByFunction(method->m_native, true);
}

bool Method_FromFunctionIndex(RValue* out, int32_t index)
{
    // Stricter than Method_Make: a number between the built-ins and 100000 is refused here, not
    // tried as a code index.
    bool known = (index >= 0 && index < Builtin_Count()) ||
                 (index >= FUNCTION_ID_SCRIPT_BASE && Script_Get(index - FUNCTION_ID_SCRIPT_BASE));
    if (!known) return false;
    RValue function(static_cast<double>(index));
    Method_Make(*out, nullptr, function);
    // Method_Make reports failure only by leaving the value alone, so out has to come in holding
    // something other than an object.
    return out->Is(ValueKind::Object);
}
