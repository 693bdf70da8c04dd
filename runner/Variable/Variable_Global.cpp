// Global variables: the global object, flags table, interpreter reads and writes, scope chain, and globals in saves.
#include "Variable/Variable_Global.h"

#include "Buffer/IBuffer.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Collector/MemberNames.h"
#include "Platform/MemoryManager.h"

#include <cstring>

int32_t g_GameGlobalVariableCount = 0;
ScopeChainLink* g_ScopeChain = nullptr;

namespace
{

constexpr const char* kFile = "Files/Code/Variable_Global";
constexpr int32_t kInitialFlagCount = 10000;
// Bit of a slot's value flags that Variable_DeleteInScope requires. The 7 given to a newly written
// global contains it (7 & 2 = 2).
constexpr uint32_t kFlagMayDelete = 0x2;

// Entry n belongs to variable id VARIABLE_ID_BASE + n. The table is owned here and is replaced
// whole, together with its count, when a save is loaded.
uint8_t* g_globalFlags = nullptr;
int32_t g_globalFlagCount = 0;
// The chain's single link lives in static storage, so g_ScopeChain points here and nothing has to
// be freed when it is dropped.
ScopeChainLink g_scopeHead{nullptr, nullptr};

// Objects made with a variable count of 0 hold no globals.
bool HoldsGlobals(const QoObjectBase* object)
{
    return object && object->m_fixedCount != 0;
}

bool IsAccessor(const RValue& value)
{
    // The value's kind alone does not decide: the object it points to must itself be an accessor,
    // so an ordinary struct stored in a variable is read and written as a plain value.
    return (value.Is(ValueKind::Object) || value.Is(ValueKind::Accessor)) && value.pObj &&
           value.pObj->m_kind == ObjectKind::Accessor;
}

// Runs hidden member `part` (0 getter, 1 setter) of an accessor object; an unset getter leaves the output undefined.
void RunAccessor(QoObjectBase* self, QoObjectBase* accessor, int32_t part, RValue* out, RValue* argument)
{
    RValue* function = accessor->FindMember(part);
    if (!function || function->Is(ValueKind::Unset) || !function->pObj || !function->pObj->IsCallable())
    {
        // Just the getter owes its caller a result. With no callable setter the write is dropped
        // and the output stays as it was.
        if (part == 0) out->SetUndefined();
        return;
    }
    GC_OwnerScope owner(self);
    Method_Call(self, self, out, static_cast<CScriptRef*>(function->pObj), argument ? 1 : 0, argument);
}

// A method value for the built-in a global's name resolves to; false when the name is no built-in.
bool BuiltinMethodForName(int32_t id, RValue* out)
{
    const char* name = Variable_GetName(0, id);
    int32_t functionId = -1;
    if (!name || !Builtin_Resolve(name, &functionId)) return false;
    // Ids from FUNCTION_ID_SCRIPT_BASE up are refused, so what remains is looked up as a native
    // function.
    if (functionId < 0 || functionId >= FUNCTION_ID_SCRIPT_BASE) return false;
    const char* builtinName = nullptr;
    BuiltinFunctionPtr function = nullptr;
    Builtin_GetEntry(functionId, &builtinName, &function, nullptr);
    if (!function) return false;
    // Each successful call makes a new method object. It goes to the caller's output and not into
    // the global's slot, so the variable itself stays unset.
    auto* method = new CScriptRef();
    method->m_native = function;
    method->m_name = builtinName;
    out->Free();
    out->pObj = method;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Object);
    return true;
}

} // namespace

// ---- The global object ----

void Variable_CreateGlobalObject(int32_t variableCount)
{
    // The earlier flag value is kept and put back at the end, so a caller that is already loading
    // stays in that state. The flag must be up for both allocations below, the global object and
    // its container, to place them in generation 4.
    bool wasLoading = g_GCLoadingGameData;
    g_GCLoadingGameData = true;
    QoObjectBase* global = QoObjectBase::Alloc(variableCount, MEMBER_KIND_UNSET, 0);
    global->m_className = "Object";
    g_GCGenerations[4].Remember(global);
    g_pGlobalObject = global;
    g_scopeHead = ScopeChainLink{global, nullptr};
    g_ScopeChain = &g_scopeHead;
    auto* container = new GCObjectContainer();
    g_GCCurrentContainer = container;
    global->SetMemberObject("ObjectContainer", container, VALUE_FLAGS_NEW_VARIABLE);
    g_GCLoadingGameData = wasLoading;
}

void Variable_DropGlobalObject()
{
    // With the chain null, the scope functions find no link: reads and writes do nothing and a
    // delete answers true.
    g_pGlobalObject = nullptr;
    g_ScopeChain = nullptr;
    g_scopeHead = ScopeChainLink{nullptr, nullptr};
}

// ---- Global flags ----

void Variable_InitGlobalFlags()
{
    // A repeated call releases the present table, whose size may have come from a save, and goes
    // back to 10000 entries.
    MemoryManager_Free(g_globalFlags);
    g_globalFlags = static_cast<uint8_t*>(MemoryManager_Alloc(kInitialFlagCount, kFile, 90, true));
    g_globalFlagCount = kInitialFlagCount;
}

void Variable_SetGlobalFlag(int32_t id, bool global)
{
    // With the base at 100000, id 100005 is entry 5, and the initial 10000 entries cover ids up to
    // 109999. Ids outside the table are ignored here and read as 0 in Variable_IsGlobalVar.
    int32_t n = id - VARIABLE_ID_BASE;
    if (n >= 0 && n < g_globalFlagCount) g_globalFlags[n] = global ? 1 : 0;
}

int32_t Variable_GlobalFlagCount()
{
    return g_globalFlagCount;
}

int32_t Variable_IsGlobalVar(int32_t id)
{
    int32_t n = id - VARIABLE_ID_BASE;
    return n >= 0 && n < g_globalFlagCount ? g_globalFlags[n] : 0;
}

// ---- Interpreter reads and writes ----

bool Variable_GetGlobalForVM(int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    QoObjectBase* global = g_pGlobalObject;
    if (!HoldsGlobals(global)) return false;
    RValue* slot = global->GetOrCreateSlot(id);
    // An indexed write needs an array to write into. A global holding 5 loses that 5 here and
    // starts again as a new array.
    if (forWrite && !slot->Is(ValueKind::Array))
    {
        slot->Free();
        RefDynamicArrayOfRValue* array = Array_Create();
        slot->pArray = array;
        slot->flags = 0;
        slot->kind = KindWord(ValueKind::Array);
        // The barrier follows the linking of the array: it tells the collector that the long-lived
        // global object now refers to a newly made one.
        GC_WriteBarrier(global, array);
    }
    // The slot's owner is published only for the duration of the read, then the previous one
    // returns, so an enclosing access keeps its own owner.
    QoObjectBase* previousOwner = g_VariableSlotOwner;
    g_VariableSlotOwner = global;
    bool read = Variable_ReadSlot(out, slot, global, index, forWrite, grow);
    g_VariableSlotOwner = previousOwner;
    // The built-in fallback is tried after the read, so a global that holds a value hides a
    // built-in of the same name.
    if (out->Is(ValueKind::Unset) && BuiltinMethodForName(id, out)) return true;
    return read;
}

void Variable_SetGlobal(int32_t id, int32_t index, const RValue* value)
{
    QoObjectBase* global = g_pGlobalObject;
    GC_OwnerScope owner(global);
    if (!HoldsGlobals(global)) return;
    RValue* slot = global->GetOrCreateSlot(id);
    // Flags and the unset test must be taken before the write, since the slot holds the new value
    // afterwards. An existing variable thus keeps its flags, whatever those of the assigned value.
    uint32_t flags = slot->flags;
    bool wasUnset = slot->Is(ValueKind::Unset);
    Variable_WriteSlot(slot, value, global, index);
    slot->flags = wasUnset ? VALUE_FLAGS_NEW_VARIABLE : flags;
}

// ---- Scope chain ----

bool Variable_GetInScope(int32_t id, int32_t index, RValue* out)
{
    // The output is unset before the walk, so a false return leaves no stale value in it.
    out->Free();
    out->v64 = 0;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Unset);
    for (ScopeChainLink* link = g_ScopeChain; link; link = link->next)
    {
        QoObjectBase* object = link->object;
        if (!HoldsGlobals(object)) continue;
        RValue* slot = object->GetOrCreateSlot(id);
        RValue value;
        // Marked unset explicitly, so a read that delivers nothing counts as not found and the
        // walk goes on to the next link.
        value.kind = KindWord(ValueKind::Unset);
        Variable_ReadSlot(&value, slot, object, index, false, false);
        if (value.Is(ValueKind::Unset)) continue;
        if (IsAccessor(value))
            RunAccessor(object, value.pObj, 0, out, nullptr);
        else
            *out = value;
        value.Free();
        return true;
    }
    return false;
}

void Variable_SetInScope(int32_t id, int32_t index, const RValue* value)
{
    QoObjectBase* target = nullptr;
    RValue* slot = nullptr;
    // The first object that can hold globals is the fallback target, and a later one that already
    // holds the variable replaces it. With a chain A, B and the variable set only in B, B is
    // written; set in neither, it is created in A.
    for (ScopeChainLink* link = g_ScopeChain; link; link = link->next)
    {
        if (!HoldsGlobals(link->object)) continue;
        RValue* candidate = link->object->GetOrCreateSlot(id);
        if (!target)
        {
            target = link->object;
            slot = candidate;
        }
        if (!candidate->Is(ValueKind::Unset))
        {
            target = link->object;
            slot = candidate;
            break;
        }
    }
    if (!target) return;
    // The raw slot is tested here, so a write to an accessor runs its setter with the value alone.
    // The index is not passed on, and the slot keeps the accessor.
    if (IsAccessor(*slot))
    {
        RValue argument(*value);
        RValue result;
        RunAccessor(target, slot->pObj, 1, &result, &argument);
        argument.Free();
        result.Free();
        return;
    }
    GC_OwnerScope owner(target);
    uint32_t flags = slot->flags;
    bool wasUnset = slot->Is(ValueKind::Unset);
    Variable_WriteSlot(slot, value, target, index);
    slot->flags = wasUnset ? VALUE_FLAGS_NEW_VARIABLE : flags;
}

bool Variable_DeleteInScope(int32_t id, int32_t)
{
    // The first object holding a value decides the answer, and later links are not looked at. A
    // variable found nowhere counts as deleted.
    for (ScopeChainLink* link = g_ScopeChain; link; link = link->next)
    {
        if (!HoldsGlobals(link->object)) continue;
        RValue* slot = link->object->GetOrCreateSlot(id);
        if (slot->Is(ValueKind::Unset)) continue;
        if (!(slot->flags & kFlagMayDelete)) return false;
        // The slot stays in the object and merely becomes unset, so the next write treats the
        // variable as new and gives it the new-variable flags again.
        slot->Free();
        slot->v64 = 0;
        slot->kind = KindWord(ValueKind::Unset);
        return true;
    }
    return true;
}

// ---- Globals in game saves ----

namespace
{

// The variable id of the game's global n: a compiled game's globals are named variables with ids from 100000 (their
// names fill the global-name list); a global without such a name is the variable numbered n.
int32_t GlobalVariableId(int32_t n)
{
    const char* name = Variable_GetGlobalName(n);
    int32_t id = name ? Variable_Find(name) : -1;
    return id >= 0 ? id : n;
}

} // namespace

// Writes the block in exactly the order Variable_LoadGlobals reads it. The write call stands
// before "&& written" in the loops, so a failure is remembered without skipping the values that
// follow.
bool Variable_SaveGlobals(IBuffer* buffer)
{
    RValue& temp = buffer->m_Temp;
    int32_t count = g_GameGlobalVariableCount;
    temp.SetReal(count);
    bool written = buffer->Write(BufferType::S32, &temp) == 0;
    QoObjectBase* global = g_pGlobalObject;
    for (int32_t id = 0; id < count; ++id)
    {
        if (global)
            written = global->FindOrCreateMember(GlobalVariableId(id))->WriteToBuffer(buffer) && written;
        else
        {
            RValue unset;
            unset.kind = KindWord(ValueKind::Unset);
            written = unset.WriteToBuffer(buffer) && written;
        }
    }
    // Each one-byte flag is written as a 32-bit integer, so 10000 flags take 40000 bytes. The
    // loader's bound on the flag count relies on these four bytes per flag.
    temp.SetReal(g_globalFlagCount);
    buffer->Write(BufferType::S32, &temp);
    for (int32_t i = 0; i < g_globalFlagCount; ++i)
    {
        temp.SetReal(g_globalFlags[i]);
        written = buffer->Write(BufferType::S32, &temp) == 0 && written;
    }
    return written;
}

bool Variable_LoadGlobals(IBuffer* buffer)
{
    RValue& temp = buffer->m_Temp;
    auto refuse = []
    {
        Error_Report("Save game format has changed");
        return false;
    };
    if (buffer->Read(BufferType::S32, &temp) != 0) return refuse();
    int32_t count = QoGetInt32(&temp, 0);
    // Checked before the allocation, so its size follows the loaded game's own count and not a
    // number from the buffer.
    if (count != g_GameGlobalVariableCount) return refuse();

    // Everything is read and checked before anything changes: a truncated or hostile block changes nothing.
    RValue* values = count > 0
                         ? static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), kFile, 300, true))
                         : nullptr;
    // Counts the values that releaseValues has to free, so each refusal below can clean up
    // whatever was read so far.
    int32_t readValues = 0;
    auto releaseValues = [&]
    {
        for (int32_t i = 0; i < readValues; ++i)
            values[i].Free();
        MemoryManager_Free(values);
    };
    for (; readValues < count; ++readValues)
    {
        if (!values[readValues].ReadFromBuffer(buffer))
        {
            // The value that failed may be partly filled, so it is counted in and freed with the
            // others.
            ++readValues;
            releaseValues();
            return refuse();
        }
    }
    // Staying at -1 after a failed read sends that case through the same refusal as a negative
    // count.
    int32_t flagCount = -1;
    if (buffer->Read(BufferType::S32, &temp) == 0) flagCount = QoGetInt32(&temp, 0);
    // Bounds the count before it sizes an allocation: with 400 bytes left, 100 flags pass and 101
    // are refused.
    int64_t left = static_cast<int64_t>(buffer->Capacity()) - buffer->Tell();
    if (flagCount < 0 || flagCount > left / 4)
    {
        releaseValues();
        return refuse();
    }
    // The extra byte keeps the requested size above zero when the block has no flags.
    uint8_t* flags = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(flagCount) + 1, kFile, 320, true));
    for (int32_t i = 0; i < flagCount; ++i)
    {
        if (buffer->Read(BufferType::S32, &temp) != 0)
        {
            MemoryManager_Free(flags);
            releaseValues();
            return refuse();
        }
        flags[i] = QoGetBool(&temp, 0) ? 1 : 0;
    }

    // No refusal is possible from here on, so the game's globals change only after the whole block
    // has been read.
    QoObjectBase* global = g_pGlobalObject;
    for (int32_t id = 0; id < count; ++id)
    {
        if (global)
        {
            GC_OwnerScope owner(global);
            RValue* slot = global->FindOrCreateMember(GlobalVariableId(id));
            *slot = values[id];
        }
    }
    releaseValues();
    // The new table passes to g_globalFlags, and its length is now the saved count, which may
    // differ from the initial 10000.
    MemoryManager_Free(g_globalFlags);
    g_globalFlags = flags;
    g_globalFlagCount = flagCount;
    return true;
}
