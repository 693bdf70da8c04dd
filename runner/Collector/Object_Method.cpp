// Method objects and the calls of method values that the value layer makes.
#include "Collector/Object_Method.h"

#include "Value/Value_Error.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Struct.h"
#include "Value/Value_Builtin.h"

#include <cstring>
#include <unordered_map>

// Lets a function of any of three forms, interpreted, built-in or compiled, be called as one kind
// of object. Value-level calls check that they hold a method and pass it to Method_Call, which
// picks self, adapts the arguments and runs the body. Interpreted bodies go through a replaceable
// runner. The method prototype and the cache of unbound methods are shared state and must be
// forgotten when the collector drops its objects.
bool g_ExceptionUnwinding = false;
int32_t g_VariableId_toString = -1;

namespace
{

int NoInterpreter(QoObjectBase*, QoObjectBase*, RValue*, CScriptRef*, int, RValue*)
{
    return 0;
}

InterpretedMethodRunner g_runInterpreted = NoInterpreter;
QoObjectBase* g_methodPrototype = nullptr;
// One unbound method object per function index.
std::unordered_map<int32_t, CScriptRef*> g_methodCache;

void MethodToString(PW_BUILTIN_ARGS)
{
    // "toString" can be reached with a self that is no method; the kind test then gives null and
    // the text is plain "function".
    CScriptRef* method = self && self->Kind() == ObjectKind::Method ? static_cast<CScriptRef*>(self) : nullptr;
    Method_ToText(&result, method);
}

} // namespace

CScriptRef::CScriptRef()
{
    m_kind = ObjectKind::Method;
    // Method_Call takes m_boundSelf as bound when it is an object value, so a new method starts
    // unbound.
    m_captured.kind = KindWord(ValueKind::Unset);
    m_boundSelf.kind = KindWord(ValueKind::Unset);
    GC_RegisterObject(this);
    // Every method inherits "toString" and its text from the shared "[[Method]]" prototype, however it was made (the
    // prototype's own toString method is made while the prototype is, and finds it already in place).
    m_prototype = Method_GetPrototype();
    GC_WriteBarrier(this, m_prototype);
}

CScriptRef::~CScriptRef()
{
    GC_UnregisterObject(this);
    // During a teardown the two values are left as they are, without releasing what they refer to.
    if (!GC_IsTearingDown())
    {
        m_captured.Free();
        m_boundSelf.Free();
    }
}

bool JS_IsCallable(const RValue& value)
{
    switch (value.Kind())
    {
    case ValueKind::Object:
        return value.pObj && value.pObj->IsCallable();
    case ValueKind::Real:
    case ValueKind::String:
    case ValueKind::Undefined:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Null:
    case ValueKind::Bool:
    case ValueKind::Ref:
    case ValueKind::Unset:
        return false;
    // Pointer and accessor values, for example, end here: they are reported and count as not
    // callable.
    default:
        Error_Report("unhandled type for JS_IsCallable %d", static_cast<int>(value.Kind()));
        return false;
    }
}

int Method_Call(QoObjectBase* self, QoObjectBase* other, RValue* result, CScriptRef* method, int argc, RValue* args)
{
    if (!method) return 0;
    // Replaces self but not other. It comes before the owner scopes below, so the bound object
    // becomes the owner.
    if (method->m_boundSelf.Is(ValueKind::Object) && method->m_boundSelf.pObj) self = method->m_boundSelf.pObj;
    if (method->m_script)
    {
        g_runInterpreted(self, other, result, method, argc, args);
    }
    else if (method->m_native)
    {
        GC_OwnerScope owner(self);
        method->m_native(*result, self, other, argc, args);
    }
    else if (method->m_compiled)
    {
        GC_OwnerScope owner(self);
        RValue* local[16];
        RValue** pointers = local;
        // Compiled functions take an array of pointers, while the arguments arrive as one
        // contiguous block. Up to 16 pointers fit on the stack; a call with 17 allocates. The
        // pointers lead to the caller's own values, not to copies.
        if (argc > 16) pointers = new RValue*[static_cast<size_t>(argc)];
        for (int i = 0; i < argc; ++i)
            pointers[i] = &args[i];
        // A destructor frees the heap array, so it is also released when the compiled function
        // leaves by a C++ exception.
        struct Cleanup
        {
            RValue** p;
            RValue** local;
            ~Cleanup()
            {
                if (p != local) delete[] p;
            }
        } cleanup{pointers, local};
        method->m_compiled(self, other, result, argc, pointers);
    }
    // The runner's return value is not used; the flag reports an exception for all three forms.
    return g_ExceptionUnwinding ? 2 : 0;
}

int Method_CallValueFor(QoObjectBase* self, QoObjectBase* other, RValue* result, const RValue& value, int argc,
                        RValue* args)
{
    // Answers 1 with the result untouched. The cast below relies on this test.
    if (!value.Is(ValueKind::Object) || !value.pObj || !value.pObj->IsCallable()) return 1;
    return Method_Call(self, other, result, static_cast<CScriptRef*>(value.pObj), argc, args);
}

int Method_CallValue(QoObjectBase* self, RValue* result, const RValue& value, int argc, RValue* args)
{
    return Method_CallValueFor(self, self, result, value, argc, args);
}

void Method_ToText(RValue* result, CScriptRef* method)
{
    if (method && method->m_name)
    {
        size_t n = std::strlen(method->m_name);
        // Nine characters for "function " plus the terminator: the name "foo" needs 13 bytes.
        char* text = new char[n + 10];
        std::memcpy(text, "function ", 9);
        std::memcpy(text + 9, method->m_name, n + 1);
        result->SetString(text);
        delete[] text;
        return;
    }
    result->SetString("function");
}

void Method_SetInterpretedRunner(InterpretedMethodRunner runner)
{
    g_runInterpreted = runner ? runner : NoInterpreter;
}

InterpretedMethodRunner Method_GetInterpretedRunner()
{
    return g_runInterpreted;
}

QoObjectBase* Method_GetPrototype()
{
    if (g_methodPrototype) return g_methodPrototype;
    // Making "toString" constructs a method, whose constructor calls back here. The holder
    // therefore has to be filled before the maker runs, or the calls would not end.
    return Struct_MakeMethodPrototype(g_methodPrototype,
                                      [] { return JS_NewBuiltinFunction(MethodToString, 0, false); });
}

CScriptRef* Method_CachedUnbound(int32_t index)
{
    // Uses find because the index operator would add a null entry for an unknown index.
    auto cached = g_methodCache.find(index);
    return cached != g_methodCache.end() ? cached->second : nullptr;
}

void Method_CacheUnbound(int32_t index, CScriptRef* method)
{
    // Replaces an earlier entry for the same index. The map itself keeps no method alive.
    g_methodCache[index] = method;
}

// The interpreter's runner stays installed; just the pointers to collected objects go.
void Method_ForgetShared()
{
    g_methodPrototype = nullptr;
    g_methodCache.clear();
}
