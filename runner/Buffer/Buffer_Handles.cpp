// The buffer handle table. Slots are read without a lock (extension and engine threads look buffers up while the
// main thread runs), so a grown table is published whole and the old ones are kept until teardown.
#include "Buffer/Buffer_Handles.h"

#include "Buffer/IBuffer.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Value/Value_Error.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace
{

using Slot = std::atomic<IBuffer*>;
// Marks a slot as taken before its buffer exists. It is a non-null value that must not be
// dereferenced or deleted, so code that reads a slot directly has to compare with it first.
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(alignof(IBuffer));

std::atomic<Slot*> g_table{nullptr};
std::atomic<int32_t> g_capacity{0};
std::vector<Slot*> g_retired; // earlier tables, freed at teardown

// Guards slot reservation, slot changes, table growth and g_retired. The function-local static is
// built on first use, so it does not depend on static initialisation order.
Mutex& AllocLock()
{
    static Mutex mutex("Buffer_Alloc");
    return mutex;
}

// Expects a kind already passed by KnownKind, since the number is cast straight to BufferKind.
IBuffer* NewBuffer(int32_t capacity, int32_t kind, int32_t alignment)
{
    if (kind == int32_t(BufferKind::Fast)) return new Buffer_Fast(capacity, BufferKind::Fast, alignment);
    return new Buffer_Standard(capacity, BufferKind(kind), alignment);
}

bool KnownKind(int32_t kind)
{
    return kind >= 0 && kind <= 4;
}

} // namespace

// Takes the lowest empty slot, so freed handles are reused. A full table of 32 slots becomes one
// of 64 and the call returns 32, the first new slot.
int32_t Buffer_AllocIndex()
{
    MutexGuard lock(AllocLock());
    Slot* table = g_table.load(std::memory_order_relaxed);
    const int32_t capacity = g_capacity.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < capacity; ++i)
        if (!table[i].load(std::memory_order_relaxed))
        {
            table[i].store(kReserved, std::memory_order_relaxed);
            return i;
        }
    const int32_t grown = capacity ? capacity * 2 : 32;
    Slot* bigger = new Slot[size_t(grown)];
    for (int32_t i = 0; i < grown; ++i)
        bigger[i].store(i < capacity ? table[i].load(std::memory_order_relaxed) : nullptr, std::memory_order_relaxed);
    bigger[capacity].store(kReserved, std::memory_order_relaxed);
    // Lock-free readers may still hold the old table's address, so it is parked here instead of
    // deleted.
    if (table) g_retired.push_back(table);
    // The table goes out before the capacity. A reader that sees the larger capacity then also
    // sees a table at least that large; the reverse order would let it index past the end of the
    // old one.
    g_table.store(bigger, std::memory_order_release);
    g_capacity.store(grown, std::memory_order_release);
    return capacity;
}

// Overwrites the slot without deleting what it held; the release store makes the finished buffer's
// fields visible to Buffer_Get on other threads.
void Buffer_Store(int32_t handle, IBuffer* buffer)
{
    MutexGuard lock(AllocLock());
    if (handle < 0 || handle >= g_capacity.load(std::memory_order_relaxed)) return;
    g_table.load(std::memory_order_relaxed)[handle].store(buffer, std::memory_order_release);
}

// The kind is tested before a slot is taken, so a refused call leaves no reserved slot behind.
int32_t Buffer_Create(int32_t capacity, int32_t kind, int32_t alignment)
{
    if (!KnownKind(kind))
    {
        Error_Report("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                     "buffer_vbuffer");
        return -1;
    }
    const int32_t handle = Buffer_AllocIndex();
    Buffer_Store(handle, NewBuffer(capacity, kind, alignment));
    return handle;
}

int32_t Buffer_CreateFromData(void* data, int32_t size, bool owns, int32_t kind, int32_t alignment)
{
    if (!KnownKind(kind))
    {
        Error_Report("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                     "buffer_vbuffer");
        return -1;
    }
    IBuffer* buffer = nullptr;
    if (kind == int32_t(BufferKind::Fast))
    {
        buffer = new Buffer_Fast(size, BufferKind::Fast, alignment);
        if (data && size > 0) std::memcpy(buffer->m_data, data, size_t(size));
        // Position and used size both come from the clamped capacity, so they stay within the
        // block even for a negative size.
        buffer->m_position = buffer->m_usedSize = buffer->Capacity();
        // The fast buffer has its own copy by now, so adopted memory is released here; it must
        // have come from the memory manager.
        if (owns && data) MemoryManager_Free(data);
    }
    else
    {
        buffer = new Buffer_Standard(data, size, BufferKind(kind), alignment, owns);
        buffer->m_usedSize = buffer->Capacity();
    }
    const int32_t handle = Buffer_AllocIndex();
    Buffer_Store(handle, buffer);
    return handle;
}

IBuffer* Buffer_Get(int32_t handle)
{
    // Capacity is read before the table, matching the publishing order in Buffer_AllocIndex.
    if (handle < 0 || handle >= g_capacity.load(std::memory_order_acquire)) return nullptr;
    IBuffer* b = g_table.load(std::memory_order_acquire)[handle].load(std::memory_order_acquire);
    return b == kReserved ? nullptr : b;
}

void Buffer_Free(int32_t handle)
{
    IBuffer* b = nullptr;
    {
        MutexGuard lock(AllocLock());
        if (handle < 0 || handle >= g_capacity.load(std::memory_order_relaxed)) return;
        // The slot is emptied under the lock and the buffer deleted after it is released. A
        // reserved slot becomes empty again with nothing to delete.
        b = g_table.load(std::memory_order_relaxed)[handle].exchange(nullptr);
    }
    if (b != kReserved) delete b;
}

// The current table stays in place with empty slots, so handles can be allocated again afterwards.
// Lookups on other threads must have ended, because the retired tables are deleted too.
void Buffer_FreeAll()
{
    MutexGuard lock(AllocLock());
    Slot* table = g_table.load(std::memory_order_relaxed);
    const int32_t capacity = g_capacity.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < capacity; ++i)
    {
        IBuffer* b = table[i].exchange(nullptr);
        if (b && b != kReserved) delete b;
    }
    for (Slot* old : g_retired)
        delete[] old;
    g_retired.clear();
}

int32_t Buffer_WriteDataByIndex(int32_t handle, const void* data, int32_t size)
{
    IBuffer* b = Buffer_Get(handle);
    if (!b)
    {
        Error_Report("Illegal Buffer Index %d", handle);
        return -1;
    }
    return b->WriteData(BufferType::U8, data, size);
}

int32_t Buffer_WriteByIndex(int32_t handle, int32_t type, RValue* value)
{
    IBuffer* b = Buffer_Get(handle);
    if (!b)
    {
        Error_Report("Illegal Buffer Index %d", handle);
        return -1;
    }
    return b->Write(BufferType(type), value);
}

int32_t Buffer_CountLive(int32_t* lastHandle, int32_t* capacity)
{
    const int32_t n = g_capacity.load(std::memory_order_acquire);
    int32_t live = 0, last = -1;
    // Buffer_Get hides reserved slots, so they are not counted. No lock is held, so the result is
    // a snapshot.
    for (int32_t i = 0; i < n; ++i)
        if (Buffer_Get(i))
        {
            ++live;
            last = i;
        }
    if (lastHandle) *lastHandle = last;
    if (capacity) *capacity = n;
    return live;
}

void Buffer_DecRef(int32_t handle)
{
    if (handle < 0 || handle >= g_capacity.load(std::memory_order_acquire))
    {
        g_DebugConsole->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", handle);
        return;
    }
    IBuffer* b = Buffer_Get(handle);
    if (!b)
    {
        g_DebugConsole->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", handle);
        return;
    }
    // Reaching zero does not delete the buffer; that is left to Buffer_Free. A count below zero is
    // reported and set back to 0.
    if (--b->m_refCount < 0)
    {
        g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
        b->m_refCount = 0;
    }
}
