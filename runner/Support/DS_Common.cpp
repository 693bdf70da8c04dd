// Data-structure containers: precision, the value store with the owner protocol, handle tables, the proxy.
#include "Support/DS_Common.h"

#include "Collector/GC_Generations.h"
#include "Collector/GC_Hooks.h"
#include "Collector/Object_Kinds.h"
#include "Value/RValue.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Support/DS_Grid.h"

#include <cmath>

double DS_Precision = 1e-8;

namespace
{

Mutex g_DsMutex; // created by the first Lock, safely when threads race to it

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

void DS_CopyIntoSlot(RValue* slot, const RValue& source, QoObjectBase* owner)
{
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
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    if (m_structure == nullptr) return true;
    switch (static_cast<DsKind>(m_dsKind))
    {
    case DsKind::Grid:
        static_cast<const CDS_Grid*>(m_structure)->MarkValues(this);
        break;
    default: // detached (-1), or a kind whose container marks nothing yet
        break;
    }
    return true;
}

void DS_GCProxy::Detach()
{
    m_dsKind = -1;
    m_structure = nullptr;
    GC_RemoveFromCurrentContainer(this);
}

// ---- DsHandleTable ----

int32_t DsHandleTable::NewSlot()
{
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] == nullptr) return i;
    if (count >= capacity)
    {
        const int32_t grown = count + 16;
        slots = static_cast<void**>(
            MemoryManager_ReAlloc(slots, sizeof(void*) * static_cast<size_t>(grown), __FILE__, __LINE__));
        for (int32_t i = capacity; i < grown; ++i)
            slots[i] = nullptr;
        capacity = grown;
    }
    return count++;
}
