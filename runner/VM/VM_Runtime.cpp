// Runtime interface for compiled code: frame chain, built-in, method and extension calls, makers, static structs.
#include "VM/VM_Runtime.h"

#include "Base/ProfileMarkers.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Script/Script_Main.h"
#include "VM/VM_ExtensionCalls.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Variable/Variable_Access.h"
#include "VM/VM_MethodObjects.h"

#include <alloca.h>
#include <cstring>

// Carries out what compiled code asks of the runtime: it calls built-ins, methods and extensions,
// and makes method values, structs and static structs. The callers differ in how arguments travel:
// built-ins get bitwise copies, extensions and uncompiled methods get counted copies released on
// the way out, and compiled methods get the caller's own pointers. Static structs are looked up
// through the script's view and the code list, so a method value and a lookup by id reach the same
// struct. The frame chain is kept only as a head pointer, from which call stacks are read.
ScriptFrame* g_ScriptFrameHead = nullptr;
const RValue g_VMUndefined;

namespace
{

// Copies of argument values with their references; frees them on every way out, also when the callee throws.
class ArgumentCopies
{
  public:
    // The storage belongs to the caller and must outlive this object; it arrives uninitialised, so
    // it is zeroed before values are constructed in it. A negative count is taken as 0.
    ArgumentCopies(RValue* storage, int argc, RValue** args) : m_values(storage), m_count(argc > 0 ? argc : 0)
    {
        std::memset(static_cast<void*>(m_values), 0, sizeof(RValue) * size_t(m_count));
        for (int i = 0; i < m_count; ++i)
            RValue::CopyConstruct(&m_values[i], *args[i]);
    }
    ~ArgumentCopies()
    {
        for (int i = 0; i < m_count; ++i)
        {
            m_values[i].Free();
            m_values[i].v64 = 0;
            m_values[i].flags = 0;
            m_values[i].kind = KindWord(ValueKind::Undefined);
        }
    }
    // A second object over the same storage would release each value twice.
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;
    RValue* Values() const { return m_values; }

  private:
    RValue* m_values;
    int m_count;
};

void MakeUndefined(RValue* value)
{
    // Freed first, because overwriting the payload and kind would lose the reference the value
    // still holds.
    value->Free();
    value->v64 = 0;
    value->flags = 0;
    value->kind = KindWord(ValueKind::Undefined);
}

} // namespace

// ---- Frame chain ----

void ScriptFrame_SetChainHead(ScriptFrame* frame)
{
    g_ScriptFrameHead = frame;
}

int ScriptFrame_Collect(ScriptFrameInfo* out, int max)
{
    int n = 0;
    // Goes from the head back through the previous links, so a small max keeps the newest frames:
    // with 5 frames and a max of 3, the 2 oldest are left out.
    for (const ScriptFrame* frame = g_ScriptFrameHead; frame && n < max; frame = frame->previous)
    {
        out[n].name = frame->name;
        out[n].line = frame->line;
        ++n;
    }
    return n;
}

// ---- Calls ----

// The argument copy is made of two 8-byte moves per value, never one 16-byte vector move: built-ins read the
// payload and the kind word separately right away, and a narrower load from a wider vector store stalls the CPU.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-slp-vectorize", "no-tree-loop-vectorize")))
#endif
RValue*
VM_CallBuiltin(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, int32_t index, RValue** args)
{
    // Built-ins borrow their arguments, so a bitwise copy on the stack is all they need: no reference counting.
    alignas(RValue) unsigned char local[sizeof(RValue) * 8];
    // Up to 8 arguments use the fixed buffer and more take stack space from alloca. Both last
    // until this function returns, so the built-in must not keep the pointer.
    RValue* array =
        argc <= 8 ? reinterpret_cast<RValue*>(local) : static_cast<RValue*>(alloca(sizeof(RValue) * size_t(argc)));
    for (int i = 0; i < argc; ++i)
    {
        array[i].v64 = args[i]->v64;
        uint64_t tail;
        // The flags and the kind word lie side by side after the payload, so this second 8-byte
        // move takes both.
        std::memcpy(&tail, &args[i]->flags, sizeof tail);
        std::memcpy(&array[i].flags, &tail, sizeof tail);
    }
    MakeUndefined(result);
    return VM_CallBuiltinInPlace(self, other, result, argc, index, array);
}

RValue* VM_CallMethod(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue* callee, RValue** args)
{
    // Declared at function level because callee may be pointed at it below and has to stay valid
    // through the whole call.
    RValue fromIndex;
    FreeOnExit freeFromIndex{fromIndex};
    if (callee->IsPlainNumber())
    {
        int32_t n = callee->ToInt32();
        if (!Method_FromFunctionIndex(&fromIndex, n))
        {
            // Both error exits come before the result is cleared, so after a failed call it still
            // holds what the caller put there.
            Error_Report("attempting to call invalid function with script index %d", n);
            return result;
        }
        callee = &fromIndex;
    }
    if (!callee->Is(ValueKind::Object) || !callee->pObj || callee->pObj->Kind() != ObjectKind::Method)
    {
        Error_Report("argument is not a method, unable to call");
        return result;
    }
    CScriptRef* method = static_cast<CScriptRef*>(callee->pObj);
    MakeUndefined(result);
    if (method->m_compiled)
    {
        // A bound object takes the place of the caller's self; an unbound method runs on the self
        // it is called from.
        QoObjectBase* target =
            method->m_boundSelf.Is(ValueKind::Object) && method->m_boundSelf.pObj ? method->m_boundSelf.pObj : self;
        method->m_compiled(target, other, result, argc, args);
        return result;
    }
    // At least one element is asked for, so a call without arguments still has a valid address to
    // pass. The alloca must stay in this function, as its memory goes when the function returns.
    RValue* storage = static_cast<RValue*>(alloca(sizeof(RValue) * size_t(argc > 0 ? argc : 1)));
    ArgumentCopies copies(storage, argc, args);
    Method_Call(self, other, result, method, argc, copies.Values());
    return result;
}

RValue* VM_CallExtension(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, int32_t id, RValue** args)
{
    // Extension functions are numbered from 0 past the base: the id base + 3 calls function 3.
    int32_t n = id - FUNCTION_ID_EXTENSION_BASE;
    RValue* storage = static_cast<RValue*>(alloca(sizeof(RValue) * size_t(argc > 0 ? argc : 1)));
    ArgumentCopies copies(storage, argc, args);
    g_VMExtensions.callById(self, other, n, argc, copies.Values(), *result);
    return result;
}

// ---- Makers ----

QoObjectBase* VM_StaticStructOfScript(const ScriptMethodView& view, bool nameAfterScript)
{
    // The struct may be recorded with the script, with its code, or with neither. The script's
    // wins, then the code's, and a new one is made last; writing the choice back to both places
    // keeps later lookups on one struct. The script's name is given only to a new struct, so one
    // first made through VM_GetStaticStruct keeps its class name "[[Method]]" even when
    // VM_MakeMethod asks later.
    QoObjectBase* statics = view.staticStruct ? *view.staticStruct : nullptr;
    if (!statics && view.codeStaticStruct) statics = *view.codeStaticStruct;
    if (!statics)
    {
        statics = VM_CreateStaticStruct();
        if (nameAfterScript && view.name) statics->m_className = view.name;
    }
    if (view.staticStruct) *view.staticStruct = statics;
    if (view.codeStaticStruct) *view.codeStaticStruct = statics;
    return statics;
}

void VM_MakeMethod(RValue* destination, CompiledScriptFunction function, QoObjectBase* boundSelf)
{
    CScriptRef* method = new CScriptRef();
    // The destination is overwritten without a release, so it must not hold a reference. Zeroing
    // v64 first defines all 8 payload bytes even where a pointer fills only 4.
    destination->v64 = 0;
    destination->pObj = method;
    destination->flags = 0;
    destination->kind = KindWord(ValueKind::Object);
    if (boundSelf)
    {
        method->m_boundSelf.v64 = 0;
        method->m_boundSelf.pObj = boundSelf;
        method->m_boundSelf.flags = 0;
        method->m_boundSelf.kind = KindWord(ValueKind::Object);
        GC_WriteBarrier(method, boundSelf);
    }
    method->m_compiled = function;
    int32_t count = Script_Count();
    // Finds the script by its function pointer, one by one, and the first match ends the search.
    // Without a match the method can still be called, but gets no name, static struct or
    // constructor flag here.
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptMethodView view;
        CScript* script = Script_Get(i);
        if (!script || !Script_GetMethodView(script, &view) || view.compiled != function) continue;
        if (view.constructor) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
        method->m_name = view.name;
        method->m_staticStruct = VM_StaticStructOfScript(view, true);
        GC_WriteBarrier(method, method->m_staticStruct);
        return;
    }
}

QoObjectBase* VM_GetStaticStruct(int32_t id)
{
    if (id < FUNCTION_ID_SCRIPT_BASE) return nullptr;
    ScriptMethodView view;
    CScript* script = Script_Get(id - FUNCTION_ID_SCRIPT_BASE);
    if (script && Script_GetMethodView(script, &view)) return VM_StaticStructOfScript(view, false);
    // Falls back to the code list when no script answers: the code with index 12 has the id base +
    // 12. New codes join at the front, so the newest of equal indices is found.
    for (CCode* code = g_pFirstCode; code; code = code->m_pNext)
        if (code->m_index + FUNCTION_ID_SCRIPT_BASE == id) return code->GetStaticStruct();
    return nullptr;
}

void VM_SetClassName(QoObjectBase* object, const char* name)
{
    // The first name set here stays, and later calls change nothing. Names that the static struct
    // makers write do not set the flag, so they can still be replaced once.
    if (!object || (object->m_flags & OBJECT_FLAG_CLASS_NAME_SET)) return;
    object->m_className = name;
    object->m_flags |= OBJECT_FLAG_CLASS_NAME_SET;
}

QoObjectBase* VM_GetPrototype(QoObjectBase* object)
{
    return object ? object->m_prototype : nullptr;
}

void VM_SetPrototype(QoObjectBase* object, QoObjectBase* prototype)
{
    if (!object) return;
    object->m_prototype = prototype;
    // Comes after the store, to tell the collector of the new reference; a direct write to
    // m_prototype would need the same call.
    GC_WriteBarrier(object, prototype);
}

void VM_InitStruct(RValue* destination)
{
    destination->v64 = 0;
    destination->pObj = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Struct));
    destination->flags = 0;
    destination->kind = KindWord(ValueKind::Object);
}

void VM_InitMethodObject(RValue* destination)
{
    destination->v64 = 0;
    destination->pObj = new CScriptRef();
    destination->flags = 0;
    destination->kind = KindWord(ValueKind::Object);
}

void Variable_ReportGetFailure(int32_t target, int32_t id, int32_t arrayIndex, RValue* out)
{
    // Tries the read once more, quietly, and reports only if that fails too; when it succeeds, out
    // holds the value and nothing is reported.
    if (!Variable_GetOnTargetQuiet(target, id, arrayIndex, out, false, false))
        Variable_ReportReadFailure(target, id, arrayIndex);
}
