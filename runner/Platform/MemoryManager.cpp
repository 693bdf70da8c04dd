// Memory manager: size-class routing, heap blocks with their header and live-block table, statistics, reallocation.
#include "Platform/MemoryManager.h"

#include "Platform/Bucket.h"
#include "Platform/Console.h"
#include "Platform/SpinLock.h"

#include <atomic>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifndef PW_PLAIN_MALLOC
// Serves memory requests from fixed-size pools or from the process heap, and finds the owner of a
// pointer again by its address alone. Small requests go through a per-thread cache to a size-class
// pool; what the pools do not take becomes a heap block entered in a hash table. A release asks
// the chunk map first, then that table, then the foreign ranges, and a pointer known to none of
// them is counted and left alone. g_allocMutex guards the table and chunk registration, and may be
// taken while an address stripe is held. MemoryManager_Init turns the pools on; before that,
// requests go to the heap.
#define PW_PLAIN_MALLOC 0
#endif

namespace
{

// Heap-block header: [0] 8 zero bytes, [8] requested size (low 32 bits), [12] 0xdeadc0de, [16] 0xbaadb00b.
// With plain malloc a heap block is exactly the request, so sanitizers see its bounds.
constexpr size_t kHeader = PW_PLAIN_MALLOC ? 0 : 32;
// The markers are written but not read back here: the live-block table, not the header, decides
// whether an address is a heap block.
constexpr uint32_t kMarkerA = 0xdeadc0de;
constexpr uint32_t kMarkerB = 0xbaadb00b;
constexpr uint32_t kAlignedMarker = 0x1234abcd;

// ---- locks ------------------------------------------------------------------------------------------------

constinit std::mutex g_allocMutex;         // "MemoryManagerMutex": heap blocks, statistics, chunk map, pool set-up
// The lock must allow re-entry, because a thread that holds a block through
// MemoryManager_LockBlock may release or reallocate that same block.
constinit RecursiveSpinLock g_stripes[32]; // "MemoryManagerReallocMutex"
constinit RecursiveSpinLock g_stringMutex; // the string "MemoryManagerMutex"

inline RecursiveSpinLock& StripeOf(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // Folding in the bits from 8 upwards spreads aligned addresses, whose lowest bits are zero.
    // Address 0x1230 gives 0x12 ^ 0x1230 = 0x1222, times 7, and the low five bits select stripe
    // 14. Different addresses can share a stripe.
    return g_stripes[(((a >> 8) ^ a) * 7) & 31];
}

// ---- statistics (changed under the allocator mutex, read from anywhere) -----------------------------------

std::atomic<int64_t> g_liveBytes{0};
std::atomic<int64_t> g_peakBytes{0};
std::atomic<int64_t> g_liveBlocks{0};
std::atomic<int64_t> g_rejected{0};
std::atomic<int64_t> g_frameCount{0};
std::atomic<int64_t> g_allocations{0};
std::atomic<MemoryManager_OOMHandler> g_oomHandler{nullptr};
// Governs new requests only. Releases go by the chunk map, so pool blocks handed out earlier still
// find their pool after the flag is cleared.
std::atomic<bool> g_poolsEnabled{false};
std::atomic<bool> g_poolsSetUp{false};

// ---- live heap blocks: user address -> underlying block and size (open addressing, linear probing) ---------

struct LiveBlock
{
    const void* key; // the address the caller holds; null marks an empty slot
    char* base;      // what the process heap returned
    size_t size;     // the request the block was made for
};

// The table, its mask and its count are used under g_allocMutex. Its memory comes straight from
// calloc, since going through HeapAlloc would take that mutex a second time.
LiveBlock* g_table = nullptr;
size_t g_tableMask = 0; // capacity - 1
size_t g_tableCount = 0;

inline size_t SlotOf(const void* key)
{
    // The mask works as a modulo because the capacity is a power of two. TablePlace repeats this
    // formula with a mask of its own, and the two must stay equal or lookups would start at the
    // wrong slot.
    return size_t((reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & g_tableMask;
}

// The probe ends because TableInsert keeps at least half of the slots empty. A null key would
// match an empty slot, so callers turn null away first.
LiveBlock* TableFind(const void* key)
{
    if (!g_table) return nullptr;
    for (size_t i = SlotOf(key);; i = (i + 1) & g_tableMask)
    {
        if (g_table[i].key == key) return &g_table[i];
        if (!g_table[i].key) return nullptr;
    }
}

// Takes table and mask as arguments so that it can fill the larger table before that one becomes
// g_table.
void TablePlace(LiveBlock* table, size_t mask, const LiveBlock& e)
{
    size_t i = size_t((reinterpret_cast<uintptr_t>(e.key) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (table[i].key)
        i = (i + 1) & mask;
    table[i] = e;
}

bool TableInsert(const void* key, char* base, size_t size)
{
    // Grows before the table would pass half full: 1024 slots hold 512 entries and the 513th
    // doubles them to 2048. If the larger table cannot be had, the old one stays as it was. A key
    // must not be present already, as nothing here looks for a duplicate.
    if (!g_table || (g_tableCount + 1) * 2 > g_tableMask + 1)
    {
        size_t capacity = g_table ? (g_tableMask + 1) * 2 : 1024;
        auto* grown = static_cast<LiveBlock*>(std::calloc(capacity, sizeof(LiveBlock)));
        if (!grown) return false;
        if (g_table)
        {
            for (size_t i = 0; i <= g_tableMask; ++i)
                if (g_table[i].key) TablePlace(grown, capacity - 1, g_table[i]);
            std::free(g_table);
        }
        g_table = grown;
        g_tableMask = capacity - 1;
    }
    TablePlace(g_table, g_tableMask, LiveBlock{key, base, size});
    ++g_tableCount;
    return true;
}

// Other entries may move into the slot, so a caller must copy what it needs from the entry before
// this call.
void TableErase(LiveBlock* slot)
{
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    size_t i = size_t(slot - g_table);
    for (size_t j = (i + 1) & g_tableMask; g_table[j].key; j = (j + 1) & g_tableMask)
    {
        size_t home = SlotOf(g_table[j].key);
        // An entry may stay if its home slot lies after the hole and not after the entry, counted
        // around the end of the table. With the hole at 5, an entry at 6 whose home is 5 moves
        // back, while one whose home is 6 stays. With the hole at 1022 of 1024, an entry at 0
        // whose home is 1023 stays too.
        bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (between) continue;
        g_table[i] = g_table[j];
        i = j;
    }
    g_table[i] = LiveBlock{};
    --g_tableCount;
}

// ---- pool chunk map: 64 KB granules of a 48-bit address space, two chunk ranges per granule ---------------
// Pool chunks are larger than a granule, so at most two of them share one. Chunks are never released, so a
// range, once published, stays valid and lookups need no lock.

struct ChunkRange
{
    const char* first;
    // Inclusive: the address of the chunk's last byte.
    const char* last;
    CBucketBase* pool;      // also in the chunk's second word
    const char* firstBlock; // blocks of `element` bytes follow from here
    // Must be a power of two, because RegisterChunk rounds with element - 1 as a mask.
    size_t element;
    size_t blocks;
    int cacheIndex; // the size class whose thread caches take these blocks, or -1 (a pool of its own)
};
struct Granule
{
    std::atomic<const ChunkRange*> slot[2];
};

// An address splits into 18 bits for the top table, 14 for the granule within 1 GB and 16 within
// the granule. Address 0x40010000 has top index 1 and granule index 1. Second-level tables are
// created when a chunk first needs them.
constexpr int kGranuleShift = 16;
constexpr int kL2Shift = 30;
constexpr size_t kL2Size = size_t(1) << (kL2Shift - kGranuleShift);
constexpr size_t kL1Size = size_t(1) << (48 - kL2Shift);
constinit std::atomic<Granule*> g_chunkMap[kL1Size] = {};

const ChunkRange* FindRange(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // Addresses of 48 bits or more would index past the top table.
    if (a >> 48) return nullptr;
    Granule* l2 = g_chunkMap[a >> kL2Shift].load(std::memory_order_acquire);
    if (!l2) return nullptr;
    Granule& g = l2[(a >> kGranuleShift) & (kL2Size - 1)];
    const char* q = static_cast<const char*>(p);
    for (auto& s : g.slot)
    {
        // The acquire pairs with the release store in MemoryManager_RegisterChunk, so the fields
        // of a range are complete once its pointer is seen.
        const ChunkRange* r = s.load(std::memory_order_acquire);
        if (r && q >= r->first && q <= r->last) return r;
    }
    return nullptr;
}

// ---- foreign ranges ---------------------------------------------------------------------------------------

constexpr int kForeignRanges = 16;
struct ForeignRange
{
    // Zero marks a free slot, so this field is written last when a range is registered. The end
    // address is exclusive.
    std::atomic<uintptr_t> first{0};
    std::atomic<uintptr_t> end{0};
};
ForeignRange g_foreign[kForeignRanges];

bool IsForeign(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    for (auto& r : g_foreign)
    {
        uintptr_t f = r.first.load(std::memory_order_acquire);
        if (f && a >= f && a < r.end.load(std::memory_order_relaxed)) return true;
    }
    return false;
}

// ---- the eight size-class pools ---------------------------------------------------------------------------

constinit CBucket<8, 131072, true> g_pool8;
constinit CBucket<16, 262144, true> g_pool16;
constinit CBucket<32, 262144, true> g_pool32;
constinit CBucket<64, 524288, true> g_pool64;
constinit CBucket<128, 524288, true> g_pool128;
constinit CBucket<256, 1048576, true> g_pool256;
constinit CBucket<512, 2097152, true> g_pool512;
constinit CBucket<16384, 262144, true> g_pool16384;
// The order is fixed by MemoryManager_PoolIndexForSize, and the thread caches also count on entry
// i holding blocks of 8 << i bytes for i from 0 to 6.
CBucketBase* const g_pools[8] = {&g_pool8,   &g_pool16,  &g_pool32,  &g_pool64,
                                 &g_pool128, &g_pool256, &g_pool512, &g_pool16384};

void SetUpPools()
{
    std::lock_guard<std::mutex> g(g_allocMutex);
    // Several threads may see the flag unset and come here; the test under the mutex lets one of
    // them run Init. The flag is set after the loop, so whoever reads it as true finds the pools
    // ready.
    if (g_poolsSetUp.load(std::memory_order_relaxed)) return;
    for (CBucketBase* pool : g_pools)
        pool->Init();
    g_poolsSetUp.store(true, std::memory_order_release);
}

// ---- thread caches ---------------------------------------------------------------------------------------
// Each thread keeps a short list of free blocks per size class in front of the pools, so that most small
// requests and releases take no lock and threads do not contend for one pool. Blocks move between a cache and
// its pool in batches; a thread's cache goes back to the pools when the thread ends. A cached block keeps its
// free marking, so releasing it twice is still recognised.

constexpr int kCachedClasses = 7; // 8 to 512 bytes; 16384-byte blocks are too large to keep idle per thread
constexpr uint32_t kCacheMax = 512;
constexpr uint32_t kCacheBatch = 256;

// Lists are chained through the first word of each free block. The struct has no destructor, so
// its state can still be read after t_cacheOwner has been destroyed on the same thread.
struct ThreadCache
{
    void* head[kCachedClasses];
    uint32_t count[kCachedClasses];
    uint8_t state; // 0 not yet in use, 1 in use, 2 the thread is ending: go straight to the pools
};
constinit thread_local ThreadCache t_cache = {};

void FlushCacheClass(int index, uint32_t keep)
{
    uint32_t n = t_cache.count[index];
    // Also covers an empty list, whose null head must not be followed.
    if (n <= keep) return;
    uint32_t give = n - keep;
    void* head = t_cache.head[index];
    void* tail = head;
    // Walks to the last block to give away. With 512 blocks and keep 256, give is 256 and the loop
    // follows 255 links; the blocks behind the tail stay in the cache.
    for (uint32_t i = 1; i < give; ++i)
        tail = *static_cast<void**>(tail);
    t_cache.head[index] = *static_cast<void**>(tail);
    t_cache.count[index] = keep;
    g_pools[index]->PutBatch(head, tail, give);
}

void FlushCache()
{
    for (int i = 0; i < kCachedClasses; ++i)
        FlushCacheClass(i, 0);
}

struct CacheOwner
{
    // The value is not read. Touching the member makes the thread construct t_cacheOwner, and that
    // is what gets its destructor run at thread exit.
    bool armed = false;
    ~CacheOwner()
    {
        FlushCache();
        // Set after the flush, so that blocks released by later thread-exit code go to the pools
        // and are not stranded in a cache nobody flushes again.
        t_cache.state = 2;
    }
};
thread_local CacheOwner t_cacheOwner;

inline bool CacheUsable()
{
    if (t_cache.state == 1) return true;
    if (t_cache.state == 2) return false;
    t_cacheOwner.armed = true; // registers the flush at thread exit
    t_cache.state = 1;
    return true;
}

void* CacheAlloc(int index, bool clear, size_t element)
{
    void* block = t_cache.head[index];
    if (!block)
    {
        // An empty list is refilled with up to a batch at once, so the pool is visited once for
        // many requests. No block at all means null, and MemoryManager_Alloc then tries the heap.
        t_cache.count[index] = g_pools[index]->TakeBatch(kCacheBatch, &t_cache.head[index]);
        block = t_cache.head[index];
        if (!block) return nullptr;
    }
    t_cache.head[index] = *static_cast<void**>(block);
    --t_cache.count[index];
    // Either branch removes the free tag in the second word; if it stayed, the block's first
    // release would be taken for a second one. Without clear, the rest of the block keeps its old
    // bytes.
    if (clear)
        std::memset(block, 0, element);
    else if (element >= 16)
        static_cast<void**>(block)[1] = nullptr;
    return block;
}

// ---- heap path ---------------------------------------------------------------------------------------------

void WriteHeader(char* base, size_t size)
{
    if constexpr (kHeader != 0)
    {
        std::memset(base, 0, 8);
        // Sizes from 4 GB upwards lose their upper bits in the header; the table entry keeps the
        // full size.
        uint32_t words[3] = {uint32_t(size), kMarkerA, kMarkerB};
        std::memcpy(base + 8, words, sizeof words);
    }
}

void CountIn(size_t size)
{
    // The separate load and store are enough because callers hold g_allocMutex, under which
    // releases also subtract.
    int64_t live = g_liveBytes.load(std::memory_order_relaxed) + int64_t(size);
    g_liveBytes.store(live, std::memory_order_relaxed);
    if (live > g_peakBytes.load(std::memory_order_relaxed)) g_peakBytes.store(live, std::memory_order_relaxed);
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
}

// A heap block of `size` bytes, registered; null on failure (nothing reported).
void* HeapAlloc(size_t size, bool clear)
{
    // Keeps size + kHeader from wrapping round to a small allocation.
    if (size > SIZE_MAX - kHeader) return nullptr;
    char* base = static_cast<char*>(clear ? std::calloc(1, size + kHeader) : std::malloc(size + kHeader));
    if (!base) return nullptr;
    WriteHeader(base, size);
    char* user = base + kHeader;
    {
        std::lock_guard<std::mutex> g(g_allocMutex);
        if (TableInsert(user, base, size))
        {
            CountIn(size);
            return user;
        }
    }
    // A block missing from the table could not be recognised on release, so failed registration
    // counts as failed allocation.
    std::free(base);
    return nullptr;
}

void ReportTotals()
{
    int64_t inUse = 0, peak = 0;
    MemoryManager_GetUsage(&inUse, nullptr, &peak);
    g_MainConsole->Output("Total memory used = %lld(0x%08llx) bytes %.2fMB\n", (long long)inUse,
                          (unsigned long long)inUse, double(float(inUse) / 1024.0f / 1024.0f));
    g_MainConsole->Output("Peak memory used = %lld(0x%08llx) bytes %.2fMB\n", (long long)peak, (unsigned long long)peak,
                          double(float(peak) / 1024.0f / 1024.0f));
}

void ReportOutOfMemory(size_t size)
{
    MemoryManager_OOMHandler handler = g_oomHandler.load(std::memory_order_acquire);
    if (!handler) return;
    // Nothing here may allocate: the heap has just refused a request.
    ReportTotals();
    // On the stack for that reason; the handler gets a pointer that is valid during the call only.
    char text[1024];
    std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  (unsigned long long)size);
    handler(text, true);
}

void Reject(const void* p, const char* what)
{
    g_rejected.fetch_add(1, std::memory_order_relaxed);
    g_MainConsole->Output("MemoryManager_Free: %p %s; left alone\n", p, what);
}

// Release with the pointer's stripe already held.
void FreeLocked(const void* p)
{
    if (const ChunkRange* r = FindRange(p))
    {
        switch (r->pool->Release(r->first, const_cast<void*>(p)))
        {
        case PoolRelease::Taken:
            return;
        case PoolRelease::NotABlock:
            Reject(p, "is inside a pool chunk but is not a block");
            return;
        case PoolRelease::AlreadyFree:
            Reject(p, "is a pool block released twice");
            return;
        }
    }
    char* base = nullptr;
    {
        std::lock_guard<std::mutex> g(g_allocMutex);
        if (LiveBlock* e = TableFind(p))
        {
            base = e->base;
            g_liveBytes.fetch_sub(int64_t(e->size), std::memory_order_relaxed);
            g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
            // The entry goes before the memory does. Were std::free called first, another thread
            // could receive the same address and register it while the old entry was still there.
            TableErase(e);
        }
    }
    // Freed outside the mutex. Pointers in a foreign range are passed over without a message or a
    // count.
    if (base)
        std::free(base);
    else if (!IsForeign(p))
        Reject(p, "was not allocated by the memory manager");
}

// Bytes usable from p when p is a live heap block (aligned ones count from p to the end of their block).
bool HeapUsable(const void* p, size_t* usable)
{
    // The table keeps the size requested from the heap, so for an aligned block the bytes skipped
    // at the front are taken off.
    std::lock_guard<std::mutex> g(g_allocMutex);
    LiveBlock* e = TableFind(p);
    if (!e) return false;
    *usable = size_t(e->base + kHeader + e->size - static_cast<const char*>(p));
    return true;
}

} // namespace

// ---- allocation ----------------------------------------------------------------------------------------------

void* MemoryManager_Alloc(size_t size, const char*, int, bool clear)
{
    // Zero bytes yield null without calling the out-of-memory handler, so null alone does not mean
    // that memory ran out.
    if (size == 0) return nullptr;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = MemoryManager_PoolAlloc(size, clear)) return p;
    if (void* p = HeapAlloc(size, clear)) return p;
    ReportOutOfMemory(size);
    return nullptr;
}

void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char*, int, bool clear)
{
    if (size == 0) return nullptr;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Rejects zero and anything but a power of two, because the rounding below uses alignment - 1
    // as a mask. Failures in this function return null without a call to the out-of-memory
    // handler.
    if (alignment == 0 || (alignment & (alignment - 1))) return nullptr;
    if constexpr (PW_PLAIN_MALLOC)
    {
        size_t a = alignment < sizeof(void*) ? sizeof(void*) : alignment;
        if (size > SIZE_MAX - a) return nullptr;
        // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100
        // bytes at 64 become 128. The table still records 100.
        char* p = static_cast<char*>(std::aligned_alloc(a, (size + a - 1) / a * a));
        if (!p) return nullptr;
        if (clear) std::memset(p, 0, size);
        std::lock_guard<std::mutex> g(g_allocMutex);
        if (!TableInsert(p, p, size))
        {
            std::free(p);
            return nullptr;
        }
        CountIn(size);
        return p;
    }
    if (size > SIZE_MAX - alignment) return nullptr;
    // Enough slack to move the start up to an aligned address. 1000 bytes at 64 ask for 1063; if
    // the block starts at 0x1020 the caller gets 0x1040, with 1031 bytes usable from there. As
    // size is at least 1, the padded size is never below the alignment.
    size_t padded = size + alignment - 1;
    void* raw = MemoryManager_PoolAlloc(padded, clear);
    if (raw) return raw; // a pool block is aligned to its size, which is at least the alignment
    raw = HeapAlloc(padded, clear);
    if (!raw) return nullptr;
    uintptr_t a = (reinterpret_cast<uintptr_t>(raw) + alignment - 1) & ~uintptr_t(alignment - 1);
    char* aligned = reinterpret_cast<char*>(a);
    if (aligned != raw)
    {
        // Stored in the 8 bytes before the aligned address: the marker, then the distance from the
        // raw start with the top bit set, so 32 becomes 0x80000020.
        uint32_t mark[2] = {kAlignedMarker, uint32_t(aligned - static_cast<char*>(raw)) | 0x80000000u};
        std::memcpy(aligned - 8, mark, sizeof mark);
        std::lock_guard<std::mutex> g(g_allocMutex);
        LiveBlock* e = TableFind(raw);
        // Copied because TableErase may overwrite the slot. The entry is filed again under the
        // address the caller will release, with its padded size unchanged, so the release
        // subtracts what CountIn added.
        LiveBlock moved = *e;
        TableErase(e);
        moved.key = aligned;
        TableInsert(aligned, moved.base, moved.size); // cannot fail: the table just lost an entry
    }
    return aligned;
}

void* MemoryManager_PoolAlloc(size_t size, bool clear)
{
    // Null here means that the pools do not serve the request, not that memory is short; callers
    // go on to the heap.
    if (!g_poolsEnabled.load(std::memory_order_relaxed)) return nullptr;
    int index = MemoryManager_PoolIndexForSize(size);
    if (index < 0) return nullptr;
    if (!g_poolsSetUp.load(std::memory_order_acquire)) SetUpPools();
    // The 16384-byte class and threads that are ending go straight to the pool.
    if (index < kCachedClasses && CacheUsable()) return CacheAlloc(index, clear, size_t(8) << index);
    return g_pools[index]->AllocBlock(clear);
}

int MemoryManager_PoolIndexForSize(size_t size)
{
    if (size == 16384) return 7;
    if (size == 0 || size > 512) return -1;
    if (size <= 8) return 0;
    // Rounds up to the next power of two: 100 has bit_width(99) = 7 and gives class 4, the
    // 128-byte blocks; 16 gives class 1 and 17 gives class 2. Sizes from 513 up, except exactly
    // 16384, have no class.
    return int(std::bit_width(size - 1)) - 3;
}

CBucketBase* MemoryManager_GetPool(int index)
{
    return index >= 0 && index < 8 ? g_pools[index] : nullptr;
}

// ---- release and reallocation ------------------------------------------------------------------------------

void MemoryManager_Free(const void* p)
{
    if (!p) return;
    // This path takes no stripe lock, since the list belongs to the calling thread. The block may
    // have been allocated by another thread.
    if (const ChunkRange* r = FindRange(p); r && r->cacheIndex >= 0 && CacheUsable())
    {
        // A size-class block goes to this thread's cache; the checks are those the pool would make.
        const char* b = static_cast<const char*>(p);
        size_t off = size_t(b - r->firstBlock);
        // The first test must come first, because off has wrapped when the pointer lies before the
        // first block. With 64-byte blocks an offset of 130 leaves remainder 2 and is refused.
        if (b < r->firstBlock || off % r->element || off / r->element >= r->blocks)
        {
            Reject(p, "is inside a pool chunk but is not a block");
            return;
        }
        void** block = static_cast<void**>(const_cast<void*>(p));
        // The tag sits in the second word, behind the list link, so a block needs 16 bytes to
        // carry it.
        if (r->element >= 16)
        {
            if (reinterpret_cast<uintptr_t>(block[1]) == Bucket_FreeTag(p))
            {
                Reject(p, "is a pool block released twice");
                return;
            }
            block[1] = reinterpret_cast<void*>(Bucket_FreeTag(p));
        }
        const int i = r->cacheIndex;
        *block = t_cache.head[i];
        t_cache.head[i] = block;
        // At 512 blocks half go back to the pool and 256 stay, so a thread that alternates between
        // allocating and releasing does not visit the pool each time.
        if (++t_cache.count[i] >= kCacheMax) FlushCacheClass(i, kCacheMax - kCacheBatch);
        return;
    }
    SpinGuard<RecursiveSpinLock> g(StripeOf(p));
    FreeLocked(p);
}

void MemoryManager_FlushThreadCache()
{
    FlushCache();
}

void* MemoryManager_ReAlloc(void* p, size_t size, const char* file, int line)
{
    // A null pointer makes this a cleared allocation.
    if (!p) return MemoryManager_Alloc(size, file, line, true);
    SpinGuard<RecursiveSpinLock> g(StripeOf(p));
    size_t oldSize = 0;
    if (const ChunkRange* r = FindRange(p))
    {
        CBucketBase* pool = r->pool;
        if (!pool->IsBlockStart(r->first, p))
        {
            g_rejected.fetch_add(1, std::memory_order_relaxed);
            g_MainConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
            return nullptr;
        }
        // A pool block counts with its full element size: a 50-byte request in a 64-byte block is
        // 64 bytes here, and all 64 are copied when it grows.
        oldSize = size_t(pool->GetElementSize());
    }
    else if (!HeapUsable(p, &oldSize))
    {
        g_rejected.fetch_add(1, std::memory_order_relaxed);
        g_MainConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
        return nullptr;
    }
    // Only an equal size keeps the block where it is; shrinking also moves it, so callers must go
    // on with the returned pointer.
    if (size == oldSize) return p;
    if (size == 0)
    {
        FreeLocked(p);
        return nullptr;
    }
    void* n = MemoryManager_Alloc(size, file, line, true);
    // The old block is still valid after this failure, unlike after a resize to zero, which also
    // returns null.
    if (!n) return nullptr;
    // Copies the smaller of the two sizes. The new block was cleared, so what lies beyond the old
    // size reads as zero.
    std::memcpy(n, p, oldSize < size ? oldSize : size);
    FreeLocked(p);
    return n;
}

void* MemoryManager_Resize(void** holder, size_t size, const char* file, int line)
{
    *holder = MemoryManager_ReAlloc(*holder, size, file, line);
    return *holder;
}

bool MemoryManager_IsHeapBlock(const void* p)
{
    if (!p) return false;
    // Finds just the address the caller was given; pool blocks and pointers into the middle of a
    // heap block yield false.
    std::lock_guard<std::mutex> g(g_allocMutex);
    return TableFind(p) != nullptr;
}

// Defined beside the engine-wide operator new; naming it here makes a program that lacks that object fail to link.
extern "C" const char g_PlatformNewDeleteLinked;

void MemoryManager_Init()
{
    (void)*static_cast<const volatile char*>(&g_PlatformNewDeleteLinked);
    // With plain malloc the pools stay off, so that each request is a block of its own in the
    // process heap.
    if constexpr (!PW_PLAIN_MALLOC) g_poolsEnabled.store(true, std::memory_order_release);
}

void MemoryManager_DisablePoolsForTest()
{
    g_poolsEnabled.store(false, std::memory_order_release);
}

bool MemoryManager_PoolsEnabled()
{
    return g_poolsEnabled.load(std::memory_order_acquire);
}

// ---- chunk map, foreign ranges, stripes ----------------------------------------------------------------------

CBucketBase* MemoryManager_FindPool(const void* p)
{
    // Any address within a chunk will do, not just the start of a block.
    const ChunkRange* r = FindRange(p);
    return r ? r->pool : nullptr;
}

const void* MemoryManager_FindChunk(const void* p)
{
    const ChunkRange* r = FindRange(p);
    return r ? r->first : nullptr;
}

bool MemoryManager_RegisterChunk(const void* first, const void* last)
{
    uintptr_t f = reinterpret_cast<uintptr_t>(first), l = reinterpret_cast<uintptr_t>(last);
    // The span must exceed 64 KB; shorter chunks could put three into one granule, which has two
    // slots.
    if (!first || l < f || (l >> 48) || l - f < (uintptr_t(1) << kGranuleShift)) return false;
    std::lock_guard<std::mutex> g(g_allocMutex);
    // Plain malloc, because g_allocMutex is held and MemoryManager_Alloc could ask for it again.
    auto* range = static_cast<ChunkRange*>(std::malloc(sizeof(ChunkRange)));
    if (!range) return false;
    range->first = static_cast<const char*>(first);
    range->last = static_cast<const char*>(last);
    // The pool writes its own address into the chunk's second word, which must be done before the
    // chunk is registered.
    range->pool = *static_cast<CBucketBase* const*>(static_cast<const void*>(range->first + 8));
    if (!range->pool)
    {
        std::free(range);
        return false;
    }
    range->element = size_t(range->pool->GetElementSize());
    // Leaves the 16 header bytes in front and starts on a multiple of the element size. For
    // 64-byte elements in a 524288-byte chunk that itself starts on such a multiple, the first
    // block is at offset 64 and blocks is 8190 - 1 = 8189.
    range->firstBlock = reinterpret_cast<const char*>((f + 16 + range->element) & ~uintptr_t(range->element - 1));
    range->blocks = (l - f + 1 - 16 - range->element) / range->element - 1;
    range->cacheIndex = -1;
    for (int i = 0; i < kCachedClasses; ++i)
        if (g_pools[i] == range->pool) range->cacheIndex = i;
    // Enters the range in each granule it touches: 0x10018000 to 0x10057fff fills granules 0x1001
    // to 0x1005, and the first and last may be shared with a neighbour.
    for (uintptr_t gi = f >> kGranuleShift; gi <= (l >> kGranuleShift); ++gi)
    {
        std::atomic<Granule*>& top = g_chunkMap[gi >> (kL2Shift - kGranuleShift)];
        Granule* l2 = top.load(std::memory_order_acquire);
        if (!l2)
        {
            l2 = static_cast<Granule*>(std::calloc(kL2Size, sizeof(Granule)));
            if (!l2) return false; // the granules already filled point at a chunk nobody will be handed
            top.store(l2, std::memory_order_release);
        }
        Granule& gr = l2[gi & (kL2Size - 1)];
        auto& s = gr.slot[0].load(std::memory_order_relaxed) ? gr.slot[1] : gr.slot[0];
        if (s.load(std::memory_order_relaxed)) return false;
        s.store(range, std::memory_order_release);
    }
    return true;
}

void MemoryManager_PoolHook(size_t, size_t) {}

bool MemoryManager_RegisterForeignRange(const void* first, size_t size)
{
    if (!first || size == 0) return false;
    std::lock_guard<std::mutex> g(g_allocMutex);
    for (auto& r : g_foreign)
    {
        if (r.first.load(std::memory_order_relaxed)) continue;
        // The end is stored before first is released, so a reader that sees first set also sees
        // its end.
        r.end.store(reinterpret_cast<uintptr_t>(first) + size, std::memory_order_relaxed);
        r.first.store(reinterpret_cast<uintptr_t>(first), std::memory_order_release);
        return true;
    }
    return false;
}

void MemoryManager_UnregisterForeignRange(const void* first)
{
    std::lock_guard<std::mutex> g(g_allocMutex);
    // Clearing first alone frees the slot for a later registration.
    for (auto& r : g_foreign)
        if (r.first.load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(first))
            r.first.store(0, std::memory_order_release);
}

int64_t MemoryManager_GetRejectedFrees()
{
    return g_rejected.load(std::memory_order_relaxed);
}

void MemoryManager_LockBlock(const void* p)
{
    // Must be paired with MemoryManager_UnlockBlock for the same pointer, as the address chooses
    // the stripe.
    StripeOf(p).lock();
}
void MemoryManager_UnlockBlock(const void* p)
{
    StripeOf(p).unlock();
}

void MemoryManager_SetOOMHandler(MemoryManager_OOMHandler handler)
{
    g_oomHandler.store(handler, std::memory_order_release);
}

// ---- statistics and reports ----------------------------------------------------------------------------------

int64_t MemoryManager_GetLiveBytes()
{
    return g_liveBytes.load(std::memory_order_relaxed);
}
int64_t MemoryManager_GetPeakBytes()
{
    return g_peakBytes.load(std::memory_order_relaxed);
}
void MemoryManager_ResetPeakBytes()
{
    g_peakBytes.store(g_liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
int64_t MemoryManager_GetLiveBlocks()
{
    return g_liveBlocks.load(std::memory_order_relaxed);
}

int64_t MemoryManager_GetPoolFreeBytes()
{
    int64_t total = 0;
    // Before set-up the size-class pools are left out of the sum; g_StackBlockPool is counted
    // regardless.
    if (g_poolsSetUp.load(std::memory_order_acquire))
        for (CBucketBase* pool : g_pools)
            total += int64_t(pool->GetFreeCount()) * pool->GetElementSize();
    total += int64_t(g_StackBlockPool.GetFreeCount()) * g_StackBlockPool.GetElementSize();
    return total;
}

void MemoryManager_GetUsage(int64_t* inUse, int64_t* freePool, int64_t* peak)
{
    // Pool counts are read under the pools' own locks, never under the allocator mutex (pool before allocator).
    int64_t free = MemoryManager_GetPoolFreeBytes() + MemberValuePool_GetFreeBytes();
    // Live bytes include blocks lying free in pools, so these are taken off: 1000000 live and
    // 300000 free give 700000 in use. The peak is reported without that deduction. Each output
    // pointer may be null.
    if (inUse) *inUse = MemoryManager_GetLiveBytes() - free;
    if (freePool) *freePool = free;
    if (peak) *peak = MemoryManager_GetPeakBytes();
}

void MemoryManager_ReportUsage(MemoryManager_UsageCallback callback, void* user, bool quiet)
{
    int64_t inUse = 0;
    MemoryManager_GetUsage(&inUse, nullptr, nullptr);
    if (callback) callback(user, "totalUsed", inUse);
    // Quiet silences the console lines only; the callback gets its figure either way.
    if (!quiet) ReportTotals();
}

void MemoryManager_LogEvent(const char*, ...) {}
void MemoryManager_PushTag(const char*) {}
void MemoryManager_PopTag() {}
void MemoryManager_LogStats(int, const char*) {}
void MemoryManager_FrameTick()
{
    g_frameCount.fetch_add(1, std::memory_order_relaxed);
}
int64_t MemoryManager_GetAllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

int64_t MemoryManager_GetFrameCount()
{
    return g_frameCount.load(std::memory_order_relaxed);
}

// ---- entry points for the JSON library, the debugger's text buffer, the string mutex -------------------------

void* qo_calloc(size_t count, size_t size)
{
    // Refuses a product that would wrap. A zero count or size passes and gets null from
    // MemoryManager_Alloc.
    if (size && count > SIZE_MAX / size) return nullptr;
    return MemoryManager_Alloc(count * size, __FILE__, __LINE__, true);
}
void* qo_malloc(size_t size)
{
    return MemoryManager_Alloc(size, __FILE__, __LINE__, false);
}
void* qo_realloc(void* p, size_t size)
{
    return MemoryManager_ReAlloc(p, size, __FILE__, __LINE__);
}
void qo_free(void* p)
{
    MemoryManager_Free(p);
}
char* qo_strdup(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemoryManager_Alloc(n, __FILE__, __LINE__, false));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

bool TextBuffer_Grow(TextBuffer* buffer, uint32_t extra)
{
    // Computed in 64 bits so that the factor cannot overflow. Capacity 100 with 90 used and 20
    // extra grows to 150; with 100 extra the need of 190 exceeds 150 and the result is 285. An
    // empty buffer starts from extra.
    uint64_t capacity = uint64_t(buffer->capacity ? buffer->capacity : extra) * 3 / 2;
    uint64_t need = uint64_t(buffer->used) + extra;
    if (capacity < need) capacity = need * 3 / 2;
    // Both failures return before the buffer is touched, so its text remains usable.
    if (capacity > UINT32_MAX) return false;
    auto* bytes = static_cast<char*>(std::malloc(size_t(capacity)));
    if (!bytes) return false;
    if (buffer->bytes)
    {
        std::memcpy(bytes, buffer->bytes, buffer->capacity);
        // The bytes belong to the process heap and not to the memory manager, so an owner must
        // release them with std::free.
        std::free(buffer->bytes);
    }
    buffer->bytes = bytes;
    buffer->capacity = uint32_t(capacity);
    return true;
}

void RefString_Lock()
{
    // Separate from g_allocMutex, so holding it does not block heap allocation. Each call needs
    // its RefString_Unlock on the same thread.
    g_stringMutex.lock();
}
void RefString_Unlock()
{
    g_stringMutex.unlock();
}
