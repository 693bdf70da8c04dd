// Running code objects, code-object construction in native mode, the room-instance code table, static structs.
#include "Collector/Object_Protocol.h"
#include "VM/VM_RunCode.h"

#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "VM/VM_CodeObject.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Platform/MemoryManager.h"
#include "Base/ProfileMarkers.h"
#include "VM/VM_Code.h"
#include "VM/VM_Exec.h"

#include <cstring>

// Turns code indices into runnable CCode objects and runs them. A new object binds to a row of
// g_CodeTable or, without one, to the loaded code image, and joins the list headed by
// g_pFirstCode, which its destructor takes it off again. Code_Execute then goes by the object's
// kind and binding to the compiled function, the interpreter or the stored constant. Codes of
// placed instances belong to a growing table that deletes them together, and a code's static
// struct is made when it is first asked for.
bool g_CodeExecutionEnabled = true;
int g_CurrentArgc = 0;
RValue** g_CurrentArgv = nullptr;
int32_t g_GameCodeEntryCount = 0;
CodeTableEntry* g_CodeTable = nullptr;
int32_t g_CodeTableCount = 0;
bool g_GameHasCode = false;
CCode* g_pFirstCode = nullptr;
int32_t g_TotalCodeBlocks = 0;

namespace
{

CCode** g_roomCodes = nullptr;
int32_t g_roomCodeCount = 0;
int32_t g_roomCodeCapacity = 0;

} // namespace

// ---- Code objects ----

CCode::CCode(int32_t index, int32_t kind)
{
    m_value.kind = KindWord(ValueKind::Unset);
    // The kind is stored one higher than it is passed: 0 and 1 become the runnable kinds 1 and 2,
    // and 2 becomes the constant kind 3 of Code_Execute.
    m_kind = 1 + kind;
    m_index = index & 0x7fffffff;
    // The top bit of the index lives on in the flags, so m_index is never negative and the table
    // lookup needs only the upper bound. An index of -1 becomes 2147483647 with the flag set.
    if (index & static_cast<int32_t>(0x80000000u)) m_flags |= static_cast<int32_t>(0x80000000u);
    if (g_CodeTable && m_index < g_CodeTableCount)
    {
        m_pEntry = &g_CodeTable[m_index];
        m_name = m_pEntry->name;
        m_source = "";
        // Functions with these name prefixes take a result and arguments. Code_Execute casts to
        // that signature when the field is 1, so a wrong mark would call through the wrong
        // function type.
        if (m_name &&
            (std::strncmp(m_name, "pwl_Script", 10) == 0 || std::strncmp(m_name, "pwl_GlobalScript", 16) == 0))
            m_startOffsetOrIsScript = 1;
    }
    else if (VM_HasCodeImage())
        VM_AttachCode(this);
    else
        m_source = "";
    m_pNext = g_pFirstCode;
    g_pFirstCode = this;
    ++g_TotalCodeBlocks;
}

CCode::~CCode()
{
    if (!m_notListed)
    {
        // The walk holds the address of the link, not the object, so taking off the head needs no
        // case of its own.
        for (CCode** link = &g_pFirstCode; *link; link = &(*link)->m_pNext)
        {
            if (*link != this) continue;
            *link = m_pNext;
            --g_TotalCodeBlocks;
            break;
        }
    }
    m_value.Free();
    delete m_pVM;
}

QoObjectBase* CCode::GetStaticStruct()
{
    if (!m_staticStruct) m_staticStruct = VM_CreateStaticStruct();
    return m_staticStruct;
}

// ---- Execution ----

bool Code_Execute(QoObjectBase* self, QoObjectBase* other, CCode* code, RValue* result, RValue* argument)
{
    if (!g_CodeExecutionEnabled || !code) return true;
    // A call turned away above leaves the flag as earlier code set it.
    g_ErrorFlag = false;
    switch (code->m_kind)
    {
    case 1:
    case 2:
        if (code->m_pEntry)
        {
            void* function = code->m_pEntry->function;
            if (!function) break;
            // Only the script signature is handed the result; an event function leaves it as the
            // caller passed it.
            if (code->m_startOffsetOrIsScript == 1)
                reinterpret_cast<CompiledScriptFunction>(function)(self, other, result, 0, nullptr);
            else
                reinterpret_cast<CompiledEventFunction>(function)(self, other);
        }
        else if (VM_CodeSize(code) > 0)
        {
            ProfileMarker marker(PROFILE_CODE, uint32_t(code->m_index));
            VM_ExecCode(code, self, other, result, nullptr, g_CurrentArgc, g_CurrentArgv, argument, nullptr);
        }
        break;
    case 3:
        // The old reference has to go before the kind is overwritten, since the kind tells whether
        // there is one to release. For this kind the result must not be null.
        if (result->HoldsReference()) result->Free();
        result->kind = code->m_value.kind;
        result->flags = code->m_value.flags;
        if (RValue::KindHoldsReference(code->m_value.kind))
            result->CopyReference(code->m_value);
        else
            result->v64 = code->m_value.v64;
        break;
    default:
        break;
    }
    return true;
}

bool Code_ExecuteReported(QoObjectBase* self, QoObjectBase* other, CCode* code, RValue* result, RValue* argument)
{
    return Code_Execute(self, other, code, result, argument);
}

bool Code_ExecuteToValue(QoObjectBase* self, QoObjectBase* other, CCode* code, RValue* result, RValue* argument)
{
    return Code_Execute(self, other, code, result, argument);
}

// ---- Room-instance codes ----

int32_t Code_AddRoomInstanceCode(int32_t codeIndex, int32_t kind)
{
    if (g_roomCodeCount == g_roomCodeCapacity)
    {
        // The first allocation fits the game's entry count, later ones grow by half, rounded up: 5
        // becomes 8, 10 becomes 15. The check below turns an entry count of 0 into a capacity of
        // 1.
        int32_t capacity = g_roomCodeCapacity == 0 ? g_GameCodeEntryCount : (3 * g_roomCodeCapacity + 1) / 2;
        if (capacity <= g_roomCodeCount) capacity = g_roomCodeCount + 1;
        void* grown =
            MemoryManager_ReAlloc(g_roomCodes, sizeof(CCode*) * size_t(capacity), "Platform/MemoryManager", 76);
        if (!grown) return 0;
        g_roomCodes = static_cast<CCode**>(grown);
        g_roomCodeCapacity = capacity;
    }
    CCode* code = nullptr;
    if (g_GameHasCode && codeIndex != -1) code = new CCode(codeIndex, kind);
    g_roomCodes[g_roomCodeCount] = code;
    return g_roomCodeCount++;
}

CCode* Code_GetRoomInstanceCode(int32_t i)
{
    if (i < 0 || i >= g_roomCodeCount) return nullptr;
    return g_roomCodes[i];
}

int32_t Code_RoomInstanceCodeCount()
{
    return g_roomCodeCount;
}

int32_t Code_RoomInstanceCodeCapacity()
{
    return g_roomCodeCapacity;
}

void Code_FreeRoomInstanceCodes()
{
    // Deleting a code also unlinks it from the g_pFirstCode list, and pointers got from
    // Code_GetRoomInstanceCode end here.
    for (int32_t i = 0; i < g_roomCodeCount; ++i)
        delete g_roomCodes[i];
    MemoryManager_Free(g_roomCodes);
    g_roomCodes = nullptr;
    g_roomCodeCount = g_roomCodeCapacity = 0;
}

// ---- Static structs ----

QoObjectBase* VM_CreateStaticStruct()
{
    QoObjectBase* statics = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    statics->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    statics->m_className = "[[Method]]";
    statics->m_prototype = Object_GetObjectPrototype();
    GC_WriteBarrier(statics, statics->m_prototype);
    statics->m_getOwnProperty = JS_GetOwnProperty;
    GC_AddToCurrentContainer(statics);
    return statics;
}
