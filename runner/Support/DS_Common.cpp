// Data-structure containers: precision, the value store with the owner protocol, handle tables, the proxy, and the
// destruction of nested maps and lists.
#include "Support/DS_Common.h"

#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Value/RValue.h"
#include "Value/Value_Error.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"

#include <cmath>
#include <vector>

// Holds what the containers share: copying values in and out of slots, handle tables, the proxy
// through which the collector marks a structure's contents, and nested destruction. A clear opens
// a DsNestedScope and passes its stored values to DsNested_ReleaseValue, which queues the maps and
// lists named by marked values. The outermost scope then deletes the queued structures as it
// closes. The queue, the stamps and the nesting depth are shared by all maps and lists and rely on
// the data structure lock that the scope holds.
double DS_Precision = 1e-8;
bool g_BuiltinChecks = true;

namespace
{

Mutex g_DsMutex; // created by the first Lock, safely when threads race to it

// The destruction stamps: the counter and the current stamps of maps and lists all start at 1.
uint32_t g_stampCounter = 1;
// A new structure has stamp 0, below this starting 1, so it can be chosen from the start.
uint32_t g_currentMapStamp = 1;
uint32_t g_currentListStamp = 1;

// Structures chosen by nested destruction and not destroyed yet (guarded by DsMutex).
struct PendingDestruction
{
    DsKind kind;
    void* structure;
};
std::vector<PendingDestruction> g_pending;
int g_nestedDepth = 0;

void DrainPending()
{
    while (!g_pending.empty())
    {
        // The entry is copied and popped before the delete, because the delete may push further
        // entries and reallocate the vector. If A marks B and B marks C, deleting B queues C, and
        // the loop picks it up on its next turn.
        const PendingDestruction next = g_pending.back();
        g_pending.pop_back();
        if (next.kind == DsKind::Map)
            delete static_cast<CDS_Map*>(next.structure);
        else
            delete static_cast<CDS_List*>(next.structure);
    }
}

} // namespace

void DsMutex_Lock()
{
    if (!g_DsMutex.IsInitialised()) g_DsMutex.Init("DsMutex");
    g_DsMutex.Lock();
}

void DsMutex_Unlock()
{
    g_DsMutex.Unlock();
}

void DS_SetPrecision(double precision)
{
    DS_Precision = std::fabs(precision);
}

int DS_Compare(const RValue& a, const RValue& b)
{
    return RValue::Compare(a, b, DS_Precision, false);
}

void DS_CopyIntoSlot(RValue* slot, const RValue& source, QoObjectBase* owner)
{
    // The owner is set before the reference is taken, because the write barrier reads the current
    // owner; the pop at the end restores the previous one.
    GC_PushCurrentOwner(owner);
    slot->flags = source.flags;
    slot->kind = source.kind;
    slot->v64 = 0;
    if (RValue::KindHoldsReference(source.kind))
    {
        slot->CopyReference(source);
    }
    else
    {
        slot->v64 = source.v64;
        // An accessor holds an object without a reference count: only the barrier keeps the generations right.
        if ((source.kind & 0x00FFFFFFu) == KindWord(ValueKind::Accessor)) GC_WriteBarrier(owner, source.pObj);
    }
    GC_PopCurrentOwners(1);
}

void DS_ReleaseSlot(RValue* slot)
{
    slot->Free();
    slot->v64 = 0;
    slot->flags = 0;
    slot->kind = KindWord(ValueKind::Undefined);
}

void DS_CopyOut(RValue* out, const RValue& stored)
{
    // The marks come off a temporary, so the stored value keeps its own and still owns the nested
    // structure.
    RValue plain = stored;
    plain.kind &= ~DS_MARKS;
    *out = plain;
    plain.Free();
}

void DS_ProxyFor(DS_GCProxy** proxy, DsKind kind, void* structure, const RValue& a, const RValue* b)
{
    // One proxy serves the structure until it is detached; after that, the next collector value
    // stored gets a new one.
    if (*proxy != nullptr) return;
    if (DS_IsCollectorKind(a.kind) || (b != nullptr && DS_IsCollectorKind(b->kind)))
        *proxy = new DS_GCProxy(kind, structure);
}

void DS_DetachProxy(DS_GCProxy** proxy)
{
    if (*proxy) (*proxy)->Detach();
    *proxy = nullptr;
}

// ---- DS_GCProxy ----

DS_GCProxy::DS_GCProxy(DsKind kind, void* structure)
    : QoObjectBase(0, MEMBER_KIND_UNSET), m_dsKind(static_cast<int32_t>(kind)), m_structure(structure)
{
    Object_Register(this);
    m_kind = ObjectKind::Container;
    GC_AddToCurrentContainer(this);
}

bool DS_GCProxy::Mark(uint32_t* bitmap, uint32_t bits)
{
    // A false result means the proxy was not newly marked, so the contents are not walked again;
    // this also ends cycles in which a structure holds a value that leads back to itself.
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    if (m_structure == nullptr) return true;
    switch (static_cast<DsKind>(m_dsKind))
    {
    case DsKind::Map:
        static_cast<const CDS_Map*>(m_structure)->MarkValues(this);
        break;
    case DsKind::List:
        static_cast<const CDS_List*>(m_structure)->MarkValues(this);
        break;
    case DsKind::Stack:
        static_cast<const CDS_Stack*>(m_structure)->MarkValues(this);
        break;
    case DsKind::Queue:
        static_cast<const CDS_Queue*>(m_structure)->MarkValues(this);
        break;
    case DsKind::Grid:
        static_cast<const CDS_Grid*>(m_structure)->MarkValues(this);
        break;
    case DsKind::Priority:
        static_cast<const CDS_Priority*>(m_structure)->MarkValues(this);
        break;
    default: // detached (-1)
        break;
    }
    return true;
}

void DS_GCProxy::Detach()
{
    // Both fields are cleared because the collector may free the proxy later than the structure is
    // deleted; a Mark in between must not follow the old pointer.
    m_dsKind = -1;
    m_structure = nullptr;
    GC_RemoveFromCurrentContainer(this);
}

// ---- DsHandleTable ----

int32_t DsHandleTable::NewSlot()
{
    // With slots 0, 1 and 3 used, count 4 and firstFree 2, this returns 2 and sets firstFree to 3.
    // The next call finds nothing free, returns 4 and leaves both count and firstFree at 5.
    for (int32_t i = firstFree; i < count; ++i)
        if (slots[i] == nullptr)
        {
            firstFree = i + 1;
            return i;
        }
    firstFree = count + 1;
    if (count >= capacity)
    {
        const int32_t grown = count + 16;
        slots = static_cast<void**>(
            MemoryManager_ReAlloc(slots, sizeof(void*) * static_cast<size_t>(grown), __FILE__, __LINE__));
        // Reallocation leaves the added entries undefined, and a null entry is what marks a slot
        // as free.
        for (int32_t i = capacity; i < grown; ++i)
            slots[i] = nullptr;
        capacity = grown;
    }
    return count++;
}

int32_t DsHandleTable::CountUsed(int32_t* highest) const
{
    int32_t used = 0, top = -1;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] != nullptr)
        {
            ++used;
            top = i;
        }
    if (highest) *highest = top;
    return used;
}

// ---- Nested destruction ----

DsNestedScope::DsNestedScope(DsNestState& state) : m_state(state), m_wasInProgress(state.inProgress)
{
    DsMutex_Lock();
    m_state.inProgress = true;
    // Only the scope that finds the depth at 0 drains the queue; scopes opened inside it just add
    // to it.
    m_outermost = g_nestedDepth++ == 0;
}

DsNestedScope::~DsNestedScope()
{
    // Destroying a chosen structure clears it, which may choose more: the loop takes them all, one level deep. The
    // structure being cleared stays marked meanwhile, so a chosen structure that marks it leaves it alone.
    if (m_outermost) DrainPending();
    // Restores the earlier value instead of false: a structure queued for destruction is already
    // marked in progress, and must stay so after its own clear ends.
    m_state.inProgress = m_wasInProgress;
    // Lowered only after the drain, so scopes opened by the deletes see a depth above 0 and leave
    // their finds to the loop already running.
    --g_nestedDepth;
    DsMutex_Unlock();
}

void DsNested_ReleaseValue(RValue* value)
{
    const uint32_t marks = value->kind & DS_MARKS;
    if (marks != 0)
    {
        int32_t handle;
        {
            // The number is read from a copy without marks, so the conversion sees an ordinary
            // kind; the original is released at the end.
            RValue plain = *value;
            plain.kind &= ~DS_MARKS;
            ErrorSuppressScope quiet; // a marked text that reads as no number names nothing
            handle = plain.ToInt32();
            plain.Free();
        }
        if (marks & DS_MAP_MARK)
        {
            CDS_Map* map = DsMap_Get(handle);
            // A fresh map passes, as stamp 0 is below the current 1. Choosing it raises the
            // counter to 2 and gives both the map and the current stamp that value, so the
            // comparison now fails for it.
            if (map != nullptr && !map->m_nest.inProgress && map->m_nest.stamp < g_currentMapStamp)
            {
                g_currentMapStamp = ++g_stampCounter;
                map->m_nest.stamp = g_currentMapStamp;
                map->m_nest.inProgress = true;
                // Forgetting the handle at once means another value naming the same handle finds
                // no map, so the map is queued a single time.
                DsMap_ForgetSlot(handle);
                g_pending.push_back({DsKind::Map, map});
            }
        }
        else
        {
            CDS_List* list = DsList_Get(handle);
            if (list != nullptr && !list->m_nest.inProgress && list->m_nest.stamp < g_currentListStamp)
            {
                // Lists draw from the same counter as maps but compare against their own current
                // stamp: a list chosen right after a map stamped 2 gets 3.
                g_currentListStamp = ++g_stampCounter;
                list->m_nest.stamp = g_currentListStamp;
                list->m_nest.inProgress = true;
                DsList_ForgetSlot(handle);
                g_pending.push_back({DsKind::List, list});
            }
        }
    }
    value->kind &= ~DS_MARKS;
    DS_ReleaseSlot(value);
}

void DS_DestroyAll()
{
    {
        DsMutexGuard lock;
        int32_t count = 0;
        DsMap_Table(&count);
        // Passes every index up to the count read beforehand, including slots already emptied
        // because an earlier map owned the one stored there.
        for (int32_t i = 0; i < count; ++i)
            DsMap_Destroy(i);
        DsList_Table(&count);
        for (int32_t i = 0; i < count; ++i)
            DsList_Destroy(i);
        DsStack_DestroyAll();
        DsQueue_DestroyAll();
    }
    DsGrid_DestroyAll();
    DsPriority_DestroyAll();
}
