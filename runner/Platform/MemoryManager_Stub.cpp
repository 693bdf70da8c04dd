// Temporary plain-malloc memory manager; replaced by the pooled manager.
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
// Serves allocation calls straight from the C heap and keeps no record of blocks, so the byte and
// block counts read 0. Aligned and ordinary blocks alike go back through free. The one shared
// state is this recursive mutex: a thread may take it again while holding it, and owes one unlock
// for each lock.
std::recursive_mutex g_stringMutex;
}

void* MemoryManager_Alloc(size_t size, const char*, int, bool clear)
{
    if (size == 0) return nullptr;
    return clear ? std::calloc(1, size) : std::malloc(size);
}
void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char*, int, bool clear)
{
    if (size == 0) return nullptr;
    // aligned_alloc expects a size that is a multiple of the alignment, hence the rounding up: 20
    // bytes at alignment 16 give 35 / 16 * 16 = 32.
    void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p && clear) std::memset(p, 0, size);
    return p;
}
void MemoryManager_Free(const void* p) { std::free(const_cast<void*>(p)); }
void* MemoryManager_ReAlloc(void* p, size_t size, const char* f, int l)
{
    if (!p) return MemoryManager_Alloc(size, f, l, true);
    if (size == 0)
    {
        std::free(p);
        return nullptr;
    }
    return std::realloc(p, size);
}
void* MemoryManager_Resize(void** holder, size_t size, const char* f, int l)
{
    *holder = MemoryManager_ReAlloc(*holder, size, f, l);
    return *holder;
}
bool MemoryManager_IsHeapBlock(const void*) { return false; }
void MemoryManager_Init() {}
void MemoryManager_SetOOMHandler(MemoryManager_OOMHandler) {}
int64_t MemoryManager_GetLiveBytes() { return 0; }
int64_t MemoryManager_GetPeakBytes() { return 0; }
int64_t MemoryManager_GetLiveBlocks() { return 0; }
void RefString_Lock() { g_stringMutex.lock(); }
void RefString_Unlock() { g_stringMutex.unlock(); }
