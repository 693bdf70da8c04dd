// ds_list container: growth, insertion, set past the end, search, sort, shuffle, copy, clear and the list handles.
#include "Support/DS_List.h"

#include "Value/Value_Error.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Random.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace
{

// A handle is the index of the list's slot in this table. Freed slots are handed out again, so an
// old handle may later name a different list.
DsHandleTable g_listTable;

// A 16-byte value record moved as raw bytes (sorting and shuffling change no reference counts).
struct RawValue
{
    uint64_t payload;
    uint64_t flagsAndKind;
};
// Sort and Shuffle view m_items as an array of RawValue, which only works while both records have
// the same size.
static_assert(sizeof(RawValue) == sizeof(RValue));

} // namespace

CDS_List::~CDS_List()
{
    // Clear walks m_items, so it has to come before the storage is freed.
    Clear();
    MemoryManager_Free(m_items);
    m_items = nullptr;
    m_capacity = 0;
    DS_DetachProxy(&m_proxy);
}

bool CDS_List::GrowTo(int64_t capacity)
{
    // Callers add in 64 bits, so a sum past INT32_MAX arrives intact and is refused here.
    if (capacity > INT32_MAX) return false;
    // New slots come zero-filled: the number 0.
    void* grown = MemoryManager_ReAlloc(m_items, sizeof(RValue) * static_cast<size_t>(capacity), __FILE__, __LINE__);
    // Null is accepted for capacity 0, which Copy asks for when its source has no storage.
    if (grown == nullptr && capacity > 0) return false;
    m_items = static_cast<RValue*>(grown);
    m_capacity = static_cast<int32_t>(capacity);
    return true;
}

void CDS_List::Add(const RValue& value)
{
    // A full list of 16 grows to 32, one of 800 to 900. When the storage cannot be had, the value
    // is dropped without a report.
    if (m_count >= m_capacity && !GrowTo(int64_t(m_count) + std::max(m_capacity / 8, 16))) return;
    // This call may set m_proxy, so it comes before the copy that passes it on.
    DS_ProxyFor(&m_proxy, DsKind::List, this, value);
    DS_CopyIntoSlot(&m_items[m_count], value, m_proxy);
    ++m_count;
}

void CDS_List::Insert(int32_t index, const RValue& value)
{
    if (index < 0 || index > m_count) return;
    if (m_count >= m_capacity && !GrowTo(int64_t(m_count) + 16)) return;
    std::memmove(static_cast<void*>(&m_items[index + 1]), &m_items[index],
                 sizeof(RValue) * static_cast<size_t>(m_count - index));
    DS_ProxyFor(&m_proxy, DsKind::List, this, value);
    // The slot still holds the bytes of the item just moved up, whose reference now belongs to
    // index + 1. Releasing it here would take that reference from the moved item.
    DS_CopyIntoSlot(&m_items[index], value, m_proxy);
    ++m_count;
}

void CDS_List::Replace(int32_t index, const RValue& value)
{
    if (index < 0 || index >= m_count)
    {
        Error_Report("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", index);
        return;
    }
    // A copy is held because `value` may be the very item released on the next line.
    RValue keep = value;
    DS_ReleaseSlot(&m_items[index]);
    DS_ProxyFor(&m_proxy, DsKind::List, this, keep);
    DS_CopyIntoSlot(&m_items[index], keep, m_proxy);
    keep.Free();
}

RValue* CDS_List::Set(int32_t index, const RValue& value, RValue* out)
{
    if (index < 0)
    {
        Error_Report("DS_LIST index is negative (%d)\n", index);
        return nullptr;
    }
    // An index the storage cannot reach changes nothing.
    const int64_t count = std::max<int64_t>(m_count, int64_t(index) + 1);
    // The 64-bit sum lets index INT32_MAX reach GrowTo, which refuses it. Using the last slot
    // already grows the storage: with capacity 16, index 15 leads to 32.
    if (count >= m_capacity && !GrowTo(count + 16)) return nullptr;
    // Slots skipped over become items with what they hold: setting index 5 in a list of 3 makes
    // items 3 and 4 the number 0 if those slots are fresh.
    m_count = static_cast<int32_t>(count);
    if (out) *out = m_items[index];
    RValue keep = value;
    DS_ProxyFor(&m_proxy, DsKind::List, this, keep);
    DS_ReleaseSlot(&m_items[index]);
    DS_CopyIntoSlot(&m_items[index], keep, m_proxy);
    keep.Free();
    // This is null after a success too when no `out` was given, so null alone does not tell of a
    // failure.
    return out;
}

void CDS_List::Delete(int32_t index)
{
    if (index < 0 || index >= m_count) return;
    DS_ReleaseSlot(&m_items[index]);
    std::memmove(static_cast<void*>(&m_items[index]), &m_items[index + 1],
                 sizeof(RValue) * static_cast<size_t>(m_count - index - 1));
    // The last slot is now a byte copy of the item one below it, so it is overwritten without a
    // release.
    RValue& vacated = m_items[m_count - 1];
    vacated.v64 = 0;
    vacated.flags = 0;
    vacated.kind = KindWord(ValueKind::Real);
    --m_count;
}

int32_t CDS_List::FindIndex(const RValue& value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (DS_Compare(m_items[i], value) == 0) return i;
    return -1;
}

void CDS_List::Sort(bool ascending)
{
    if (m_count < 2) return;
    // Equal items keep their order in both directions, so a descending sort is not always the
    // ascending one reversed.
    const int direction = ascending ? 1 : -1;
    RawValue* raw = reinterpret_cast<RawValue*>(m_items);
    // A merge sort: comparisons that are not a strict order (NaN, mixed kinds) can never make it read outside.
    std::stable_sort(
        raw, raw + m_count,
        [direction](const RawValue& a, const RawValue& b)
        { return DS_Compare(reinterpret_cast<const RValue&>(a), reinterpret_cast<const RValue&>(b)) * direction < 0; });
}

void CDS_List::Shuffle()
{
    RawValue* raw = reinterpret_cast<RawValue*>(m_items);
    // Counted in 64 bits since count x 8 can pass INT32_MAX. An empty list draws nothing; a list
    // of 3 takes 48 draws, which moves the shared generator on for later callers.
    for (int64_t i = 0, n = int64_t(m_count) * 8; i < n; ++i)
    {
        const uint32_t a = Random_Int(m_count);
        const uint32_t b = Random_Int(m_count);
        std::swap(raw[a], raw[b]);
    }
}

void CDS_List::Copy(const CDS_List* source)
{
    if (source == this) return; // a list copied onto itself keeps its items
    if (source == nullptr)
    {
        Clear();
        return;
    }
    // Covers the whole capacity: the slots are either overwritten below or cut off when GrowTo
    // shrinks the storage.
    for (int32_t i = 0; i < m_capacity; ++i)
        DS_ReleaseSlot(&m_items[i]);
    // Makes both capacities equal, which keeps the copying loop inside the source's storage.
    if (source->m_capacity != m_capacity && !GrowTo(source->m_capacity)) return;
    m_count = source->m_count;
    if (m_proxy == nullptr && source->m_proxy != nullptr) m_proxy = new DS_GCProxy(DsKind::List, this);
    // Must stay paired with the pop below, so no return may come between them.
    GC_PushCurrentOwner(m_proxy);
    // Nested maps and lists are not duplicated; a marked slot names the same structure in both
    // lists.
    for (int32_t i = 0; i < m_capacity; ++i)
        DS_CopyIntoSlot(&m_items[i], source->m_items[i], m_proxy);
    GC_PopCurrentOwners(1);
}

void CDS_List::Clear()
{
    DsNestedScope scope(m_nest);
    // Unlike DS_ReleaseSlot in the other methods, this release also destroys marked structures. A
    // second Clear, as from the destructor, finds no items left.
    for (int32_t i = 0; i < m_count; ++i)
        DsNested_ReleaseValue(&m_items[i]);
    m_count = 0;
    DS_DetachProxy(&m_proxy);
}

void CDS_List::MarkValues(QoObjectBase* owner) const
{
    for (int32_t i = 0; i < m_count; ++i)
        GC_MarkValue(&m_items[i], owner);
}

// ---- Handles ----

int32_t DsList_Create()
{
    DsMutexGuard lock;
    // The lock covers finding and filling the slot; otherwise two threads could be given the same
    // one.
    const int32_t handle = g_listTable.NewSlot();
    g_listTable.slots[handle] = new CDS_List();
    return handle;
}

int32_t DsList_NewSlot()
{
    return g_listTable.NewSlot();
}

void DsList_Store(int32_t handle, CDS_List* list)
{
    g_listTable.slots[handle] = list;
}

CDS_List* DsList_Get(int32_t handle)
{
    return static_cast<CDS_List*>(g_listTable.At(handle));
}

CDS_List* DsList_GetChecked(int32_t handle)
{
    CDS_List* list = DsList_Get(handle);
    if (list == nullptr) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    return list;
}

bool DsList_Destroy(int32_t handle)
{
    DsMutexGuard lock;
    CDS_List* list = DsList_Get(handle);
    if (list == nullptr) return false;
    list->m_nest.inProgress = true;
    // The handle goes before the list, so nested destruction started by the delete no longer finds
    // this list through DsList_Get.
    g_listTable.Free(handle);
    delete list;
    return true;
}

void DsList_ForgetSlot(int32_t handle)
{
    g_listTable.Free(handle);
}

// The count is the table's length with free slots included; DS_CountLists tells how many are used.
CDS_List** DsList_Table(int32_t* count)
{
    if (count) *count = g_listTable.count;
    return reinterpret_cast<CDS_List**>(g_listTable.slots);
}

int32_t DS_CountLists(int32_t* highest, int32_t* tableCount)
{
    if (tableCount) *tableCount = g_listTable.count;
    return g_listTable.CountUsed(highest);
}

void DsList_AddMap(int32_t handle, int32_t map)
{
    DsMutexGuard lock;
    CDS_List* list = DsList_GetChecked(handle);
    if (list == nullptr) return;
    RValue v(static_cast<double>(map));
    // The mark hands the map over to the list, whose Clear will destroy it.
    v.kind |= DS_MAP_MARK;
    list->Add(v);
}

void DsList_AddInt64(int32_t handle, int64_t value)
{
    CDS_List* list = DsList_GetChecked(handle);
    if (list == nullptr) return;
    RValue v;
    // Stored as an int64 because a double would round a value such as 9007199254740993.
    v.SetInt64(value);
    list->Add(v);
}

void DsList_Clear(int32_t handle)
{
    DsMutexGuard lock;
    if (CDS_List* list = DsList_GetChecked(handle)) list->Clear();
}
