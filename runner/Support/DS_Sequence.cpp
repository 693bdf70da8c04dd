// Stack, queue and priority-queue containers: growth, taking items out, the queue's compaction, extreme pairs,
// copies, clears and the three handle tables.
#include "Support/DS_Sequence.h"

#include "Value/Value_Error.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Platform/MemoryManager.h"

namespace
{

// Each table holds pointers to one container type only. The templates below cast the stored
// pointers back without a check, so a table must always be used with the same T. A handle is an
// index into its own table, so the number 0 can name a stack, a queue and a priority queue at
// once.
DsHandleTable g_stackTable;
DsHandleTable g_queueTable;
DsHandleTable g_priorityTable;

// Resizes value storage; new slots are zero-filled (the number 0).
RValue* Resize(RValue* items, int32_t count)
{
    // A count of 0 is how the Clear methods drop their storage. Resize releases no values, so
    // callers release the slots that a smaller size cuts off.
    if (count <= 0)
    {
        MemoryManager_Free(items);
        return nullptr;
    }
    return static_cast<RValue*>(
        MemoryManager_ReAlloc(items, sizeof(RValue) * static_cast<size_t>(count), __FILE__, __LINE__));
}

// Hands a slot's value to `out` (released first); the slot keeps the number 0 and owns nothing.
void TakeOut(RValue* slot, RValue* out)
{
    // `out` must already be a valid RValue, because whatever it holds is freed before the slot is
    // moved in.
    out->Free();
    DS_MoveRaw(out, slot);
}

// The range is half open: `from` is released, `to` is not.
void ReleaseRange(RValue* items, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i)
        DS_ReleaseSlot(&items[i]);
}

// Copies `count` source slots into released destination slots, with the proxy as the owner.
void CopySlots(RValue* destination, const RValue* source, int32_t count, DS_GCProxy* proxy)
{
    // The push and the pop form a pair, so nothing may leave the function between them. The proxy
    // is null when neither the source nor the destination has one.
    GC_PushCurrentOwner(proxy);
    for (int32_t i = 0; i < count; ++i)
        DS_CopyIntoSlot(&destination[i], source[i], proxy);
    GC_PopCurrentOwners(1);
}

// Appends a copy of `value` at slot `at`, growing the storage 16 slots when it is full.
void AppendSlot(RValue*& items, int32_t& capacity, int32_t at, DS_GCProxy*& proxy, DsKind kind, void* structure,
                const RValue& value)
{
    if (at >= capacity)
    {
        // Growth counts from `at`, not from a multiple of 16: a stack read from text with 5 items
        // has capacity 5, and its next push makes 21 slots.
        items = Resize(items, at + 16);
        capacity = at + 16;
    }
    // The proxy comes before the copy because the copy takes it as the owner.
    DS_ProxyFor(&proxy, kind, structure, value);
    DS_CopyIntoSlot(&items[at], value, proxy);
}

// Replaces the storage with copies of the source's slots up to its capacity; a proxy is made when the source has one.
void CopyStorage(RValue*& items, int32_t& capacity, DS_GCProxy*& proxy, DsKind kind, void* structure,
                 const RValue* sourceItems, int32_t sourceCapacity, const DS_GCProxy* sourceProxy)
{
    // The old values are released over the whole capacity before the resize, which may cut their
    // slots off. The source must therefore be another structure.
    ReleaseRange(items, 0, capacity);
    items = Resize(items, sourceCapacity);
    capacity = sourceCapacity;
    if (proxy == nullptr && sourceProxy != nullptr) proxy = new DS_GCProxy(kind, structure);
    CopySlots(items, sourceItems, capacity, proxy);
}

template <class T> T* Lookup(const DsHandleTable& table, int32_t handle)
{
    return static_cast<T*>(table.At(handle));
}

// Reports the missing handle and then still gives null if the report returns, so callers must test
// the result.
template <class T> T* LookupChecked(const DsHandleTable& table, int32_t handle)
{
    T* structure = Lookup<T>(table, handle);
    if (structure == nullptr) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    return structure;
}

template <class T> int32_t Create(DsHandleTable& table)
{
    const int32_t handle = table.NewSlot();
    // The slot array is read only after NewSlot, so the write goes to the right array even if
    // taking a slot moved it.
    table.slots[handle] = new T();
    return handle;
}

template <class T> bool Destroy(DsHandleTable& table, int32_t handle)
{
    T* structure = Lookup<T>(table, handle);
    if (structure == nullptr) return false;
    // The handle is given up before the destructor runs; `structure` keeps the pointer for the
    // delete.
    table.Free(handle);
    delete structure;
    return true;
}

template <class T> void DestroyAll(DsHandleTable& table)
{
    // Destroy skips the slots where the lookup finds nothing, so gaps in the table do no harm.
    for (int32_t i = 0; i < table.count; ++i)
        Destroy<T>(table, i);
}

// Gives the table's own array, not a copy. `count` may be null and receives the number of slots,
// not of live structures.
template <class T> T** Table(const DsHandleTable& table, int32_t* count)
{
    if (count) *count = table.count;
    return reinterpret_cast<T**>(table.slots);
}

int32_t CountUsedSlots(const DsHandleTable& table, int32_t* highest, int32_t* tableCount)
{
    if (tableCount) *tableCount = table.count;
    return table.CountUsed(highest);
}

} // namespace

// ---- CDS_Stack ----

CDS_Stack::~CDS_Stack()
{
    Clear();
}

void CDS_Stack::Push(const RValue& value)
{
    AppendSlot(m_items, m_capacity, m_count, m_proxy, DsKind::Stack, this, value);
    ++m_count;
}

bool CDS_Stack::Pop(RValue* out)
{
    if (m_count == 0) return false;
    --m_count;
    // With 3 items the count drops to 2 and slot 2 is emptied. Storage never shrinks here, and the
    // emptied slot owns nothing, which is why Clear need only release the slots below the count.
    TakeOut(&m_items[m_count], out);
    return true;
}

void CDS_Stack::Copy(const CDS_Stack* source)
{
    // Copying a stack onto itself would release its items before they were read. A null source
    // empties the stack.
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    m_count = source->m_count;
    CopyStorage(m_items, m_capacity, m_proxy, DsKind::Stack, this, source->m_items, source->m_capacity,
                source->m_proxy);
}

void CDS_Stack::Clear()
{
    ReleaseRange(m_items, 0, m_count);
    m_count = 0;
    m_capacity = 0;
    m_items = Resize(m_items, 0);
    DS_DetachProxy(&m_proxy);
}

void CDS_Stack::MarkValues(QoObjectBase* owner) const
{
    for (int32_t i = 0; i < m_count; ++i)
        GC_MarkValue(&m_items[i], owner);
}

// ---- CDS_Queue ----

CDS_Queue::~CDS_Queue()
{
    Clear();
    // Clear keeps the queue's storage, so it is freed here; the stack and the priority queue free
    // theirs inside Clear.
    MemoryManager_Free(m_items);
    m_items = nullptr;
}

void CDS_Queue::Enqueue(const RValue& value)
{
    // Items go in at the end index, which also counts slots already dequeued, so storage can grow
    // while few items are live until Dequeue compacts.
    AppendSlot(m_items, m_capacity, m_end, m_proxy, DsKind::Queue, this, value);
    ++m_end;
}

bool CDS_Queue::Dequeue(RValue* out)
{
    if (m_head >= m_end) return false;
    TakeOut(&m_items[m_head], out);
    ++m_head;
    // With end 33 and head 17, 17 exceeds both 16 and 33 / 2 = 16, so the 16 live items in slots
    // 17 to 32 move to slots 0 to 15, leaving end 16 and head 0. Waiting for half keeps the moves
    // rare compared with the dequeues.
    if (m_head > 16 && m_head > m_end / 2)
    {
        // The live part is shorter than the head, so sources and destinations never overlap.
        for (int32_t i = m_head; i < m_end; ++i)
        {
            RValue* destination = &m_items[i - m_head];
            DS_ReleaseSlot(destination);
            DS_MoveRaw(destination, &m_items[i]);
        }
        m_end -= m_head;
        m_head = 0;
    }
    return true;
}

void CDS_Queue::Copy(const CDS_Queue* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    // Head and end are taken over unchanged because the slots are copied at the same positions,
    // emptied ones included.
    m_end = source->m_end;
    m_head = source->m_head;
    CopyStorage(m_items, m_capacity, m_proxy, DsKind::Queue, this, source->m_items, source->m_capacity,
                source->m_proxy);
}

void CDS_Queue::Clear()
{
    ReleaseRange(m_items, 0, m_capacity);
    m_end = 0;
    m_head = 0;
    // Capacity 0 beside kept storage makes the next enqueue pass through Resize, which reuses the
    // old block.
    m_capacity = 0;
    DS_DetachProxy(&m_proxy);
}

void CDS_Queue::MarkValues(QoObjectBase* owner) const
{
    // Slots before the head were emptied by Dequeue and hold nothing to mark.
    for (int32_t i = m_head; i < m_end; ++i)
        GC_MarkValue(&m_items[i], owner);
}

// ---- CDS_Priority ----

CDS_Priority::~CDS_Priority()
{
    Clear();
}

void CDS_Priority::Add(const RValue& value, const RValue& priority)
{
    if (m_count >= m_valueCapacity)
    {
        m_values = Resize(m_values, m_count + 16);
        m_priorities = Resize(m_priorities, m_count + 16);
        // One test serves both arrays, so their capacities must stay equal; Copy, Clear and
        // ReadFromString keep them so.
        m_valueCapacity = m_priorityCapacity = m_count + 16;
    }
    // Both arrays share one proxy, so the value and the priority are both shown to it.
    DS_ProxyFor(&m_proxy, DsKind::Priority, this, value, &priority);
    DS_CopyIntoSlot(&m_values[m_count], value, m_proxy);
    DS_CopyIntoSlot(&m_priorities[m_count], priority, m_proxy);
    ++m_count;
}

// Changes the first pair whose value compares equal; later duplicates keep their priority, and no
// match changes nothing.
void CDS_Priority::ChangePriority(const RValue& value, const RValue& priority)
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        if (DS_Compare(m_values[i], value) != 0) continue;
        // `priority` may refer to the slot released next, for instance through the pointer from
        // FindPriority, so a copy is held until the new one is stored.
        RValue keep = priority;
        DS_ReleaseSlot(&m_priorities[i]);
        DS_ProxyFor(&m_proxy, DsKind::Priority, this, value, &keep);
        DS_CopyIntoSlot(&m_priorities[i], keep, m_proxy);
        keep.Free();
        return;
    }
}

// The pointer leads into the storage: an Add that grows it or a removal can make it stale.
const RValue* CDS_Priority::FindPriority(const RValue& value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (DS_Compare(m_values[i], value) == 0) return &m_priorities[i];
    return nullptr;
}

// Removal does not keep the order: taking slot 0 from A, B, C, D leaves D, B, C.
void CDS_Priority::RemoveAt(int32_t i)
{
    DS_ReleaseSlot(&m_values[i]);
    DS_ReleaseSlot(&m_priorities[i]);
    const int32_t last = m_count - 1;
    // The last pair moves into the hole; its old slots are left holding the number 0.
    DS_MoveRaw(&m_values[i], &m_values[last]);
    DS_MoveRaw(&m_priorities[i], &m_priorities[last]);
    --m_count;
}

void CDS_Priority::DeleteValue(const RValue& value)
{
    for (int32_t i = 0; i < m_count; ++i)
        if (DS_Compare(m_values[i], value) == 0)
        {
            RemoveAt(i);
            return;
        }
}

int32_t CDS_Priority::Extreme(int sign) const
{
    if (m_count == 0) return -1;
    int32_t a = 0;
    // A sign of 1 seeks the highest and -1 the lowest. The strict test keeps the lowest slot of a
    // tie: priorities 5, 9, 9 give slot 1 for the highest. As RemoveAt reorders pairs, that need
    // not be the pair added first.
    for (int32_t i = 1; i < m_count; ++i)
        if (DS_Compare(m_priorities[i], m_priorities[a]) * sign > 0) a = i;
    return a;
}

const RValue* CDS_Priority::FindMax() const
{
    const int32_t a = Extreme(1);
    return a < 0 ? nullptr : &m_values[a];
}

const RValue* CDS_Priority::FindMin() const
{
    const int32_t a = Extreme(-1);
    return a < 0 ? nullptr : &m_values[a];
}

void CDS_Priority::DeleteExtreme(int sign, RValue* out)
{
    const int32_t a = Extreme(sign);
    if (a < 0)
    {
        out->Free();
        *out = RValue(0.0);
        return;
    }
    *out = m_values[a];
    // The value is copied out first, since RemoveAt releases its slot.
    RemoveAt(a);
}

void CDS_Priority::DeleteMax(RValue* out)
{
    DeleteExtreme(1, out);
}

void CDS_Priority::DeleteMin(RValue* out)
{
    DeleteExtreme(-1, out);
}

void CDS_Priority::Copy(const CDS_Priority* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    m_count = source->m_count;
    CopyStorage(m_values, m_valueCapacity, m_proxy, DsKind::Priority, this, source->m_values, source->m_valueCapacity,
                source->m_proxy);
    // The first call may have made m_proxy; this one finds it set and makes no second.
    CopyStorage(m_priorities, m_priorityCapacity, m_proxy, DsKind::Priority, this, source->m_priorities,
                source->m_priorityCapacity, source->m_proxy);
}

void CDS_Priority::Clear()
{
    m_count = 0;
    ReleaseRange(m_values, 0, m_valueCapacity);
    m_values = Resize(m_values, 0);
    m_valueCapacity = 0;
    ReleaseRange(m_priorities, 0, m_priorityCapacity);
    m_priorities = Resize(m_priorities, 0);
    m_priorityCapacity = 0;
    DS_DetachProxy(&m_proxy);
}

void CDS_Priority::MarkValues(QoObjectBase* owner) const
{
    for (int32_t i = 0; i < m_count; ++i)
        GC_MarkValue(&m_values[i], owner);
    // Priorities are values too and may hold collected objects, so they are marked like the
    // values.
    for (int32_t i = 0; i < m_count; ++i)
        GC_MarkValue(&m_priorities[i], owner);
}

// ---- Handles ----

int32_t DsStack_Create()
{
    return Create<CDS_Stack>(g_stackTable);
}
CDS_Stack* DsStack_Get(int32_t handle)
{
    return Lookup<CDS_Stack>(g_stackTable, handle);
}
CDS_Stack* DsStack_GetChecked(int32_t handle)
{
    return LookupChecked<CDS_Stack>(g_stackTable, handle);
}
bool DsStack_Destroy(int32_t handle)
{
    return Destroy<CDS_Stack>(g_stackTable, handle);
}
void DsStack_DestroyAll()
{
    DestroyAll<CDS_Stack>(g_stackTable);
}
CDS_Stack** DS_GetStackTable(int32_t* count)
{
    return Table<CDS_Stack>(g_stackTable, count);
}
int32_t DS_CountStacks(int32_t* highest, int32_t* tableCount)
{
    return CountUsedSlots(g_stackTable, highest, tableCount);
}

int32_t DsQueue_Create()
{
    return Create<CDS_Queue>(g_queueTable);
}
CDS_Queue* DsQueue_Get(int32_t handle)
{
    return Lookup<CDS_Queue>(g_queueTable, handle);
}
CDS_Queue* DsQueue_GetChecked(int32_t handle)
{
    return LookupChecked<CDS_Queue>(g_queueTable, handle);
}
bool DsQueue_Destroy(int32_t handle)
{
    return Destroy<CDS_Queue>(g_queueTable, handle);
}
void DsQueue_DestroyAll()
{
    DestroyAll<CDS_Queue>(g_queueTable);
}
CDS_Queue** DS_GetQueueTable(int32_t* count)
{
    return Table<CDS_Queue>(g_queueTable, count);
}
int32_t DS_CountQueues(int32_t* highest, int32_t* tableCount)
{
    return CountUsedSlots(g_queueTable, highest, tableCount);
}

int32_t DsPriority_Create()
{
    return Create<CDS_Priority>(g_priorityTable);
}
CDS_Priority* DsPriority_Get(int32_t handle)
{
    return Lookup<CDS_Priority>(g_priorityTable, handle);
}
CDS_Priority* DsPriority_GetChecked(int32_t handle)
{
    return LookupChecked<CDS_Priority>(g_priorityTable, handle);
}
bool DsPriority_Destroy(int32_t handle)
{
    return Destroy<CDS_Priority>(g_priorityTable, handle);
}
// Clears this table only; stacks and queues have their own calls.
void DsPriority_DestroyAll()
{
    DestroyAll<CDS_Priority>(g_priorityTable);
}
CDS_Priority** DS_GetPriorityTable(int32_t* count)
{
    return Table<CDS_Priority>(g_priorityTable, count);
}
int32_t DS_CountPriorities(int32_t* highest, int32_t* tableCount)
{
    return CountUsedSlots(g_priorityTable, highest, tableCount);
}
