// Fixed-size block pools: chunk carving, allocation, checked release, validation, and the pool instances.
#include "Platform/Bucket.h"

#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

// Carves large chunks into equal blocks and keeps the free ones in a list threaded through the
// blocks themselves. Allocation pops the head and makes a chunk when the list is empty; release
// checks the address and the free tag before pushing the block back. A pool's list and counts
// change under its own lock. Chunks are never given back once linked in. The member-value
// functions at the end put an unlocked list of recycled records in front of one pool.
int64_t g_PoolValidatedBlocks = 0;
int32_t g_PoolFault = 0;

namespace
{

// A free block of 16 bytes or more carries a tag (mixed with its address) in its second word, so that a block
// released twice is recognised instead of entering the free list again.
inline uintptr_t FreeTagFor(const void* block)
{
    return Bucket_FreeTag(block);
}

inline void** Link(void* block)
{
    return static_cast<void**>(block);
}

} // namespace

// The chunk list is forgotten, not freed, so calling this on a pool in use would strand its
// blocks.
template <size_t E, size_t CHUNK, bool CHECK> void CBucket<E, CHUNK, CHECK>::Init()
{
    // Runs once, before the pool's first use; its lock needs no creating.
    m_chunks = nullptr;
    m_free = nullptr;
    m_used = 0;
    m_freeCount = 0;
}

// Rounds down to a multiple of E after adding 16 + E, so the result lies past the 16-byte header
// by at most E bytes. With E 32768 and a chunk at 0x10010, the sum 0x18020 rounds to 0x18000. This
// shift is why a chunk holds one block fewer than CHUNK / E.
template <size_t E, size_t CHUNK, bool CHECK> const char* CBucket<E, CHUNK, CHECK>::FirstBlock(const void* chunk)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(chunk) + 16 + E;
    return reinterpret_cast<const char*>(a & ~uintptr_t(E - 1));
}

// A range test only: an address in the middle of a block passes. IsBlockStart is the exact test.
template <size_t E, size_t CHUNK, bool CHECK>
bool CBucket<E, CHUNK, CHECK>::InBlockArea(const void* chunk, const void* p)
{
    const char* area = static_cast<const char*>(chunk) + 16;
    const char* q = static_cast<const char*>(p);
    return q >= area && q < area + CHUNK;
}

template <size_t E, size_t CHUNK, bool CHECK>
bool CBucket<E, CHUNK, CHECK>::IsBlockStart(const void* chunk, const void* block)
{
    const char* first = FirstBlock(chunk);
    const char* b = static_cast<const char*>(block);
    if (b < first) return false;
    size_t off = size_t(b - first);
    return off % E == 0 && off / E < kBlocksPerChunk;
}

template <size_t E, size_t CHUNK, bool CHECK> bool CBucket<E, CHUNK, CHECK>::MakeChunk()
{
    MemoryManager_PoolHook(CHUNK, E);
    auto* chunk = static_cast<char*>(MemoryManager_Alloc(kChunkBytes, __FILE__, __LINE__, false));
    if (!chunk) return false;
    std::memset(chunk, 0, 16);
    std::memset(chunk + 16, 0x78, kChunkBytes - 16);
    if constexpr (CHECK)
    {
        // The owner word goes in before the range is published, so a lookup never sees a chunk without it.
        *reinterpret_cast<CBucketBase**>(chunk + 8) = this;
        if (!MemoryManager_RegisterChunk(chunk, chunk + kChunkBytes - 1))
        {
            // The chunk is not yet in m_chunks and none of its blocks are in the free list, so it
            // can be freed without unlinking anything.
            MemoryManager_Free(chunk);
            return false;
        }
    }
    *reinterpret_cast<char**>(chunk) = m_chunks;
    m_chunks = chunk;
    char* block = const_cast<char*>(FirstBlock(chunk));
    // Each block is pushed on the front, so the blocks of a new chunk are handed out from the
    // highest address down.
    for (size_t i = 0; i < kBlocksPerChunk; ++i, block += E)
    {
        *Link(block) = m_free;
        if constexpr (E >= 16) Link(block)[1] = reinterpret_cast<void*>(FreeTagFor(block));
        m_free = block;
        ++m_freeCount;
    }
    return true;
}

template <size_t E, size_t CHUNK, bool CHECK> void* CBucket<E, CHUNK, CHECK>::Alloc(bool clear)
{
    void* block;
    {
        SpinGuard<RecursiveSpinLock> g(m_mutex);
        if (!m_free && !MakeChunk()) return nullptr;
        block = m_free;
        m_free = *Link(block);
        --m_freeCount;
        ++m_used;
    }
    // The block already belongs to the caller, so this runs outside the lock. Either branch wipes
    // the free tag; if it stayed, a caller that never wrote the second word would have its release
    // refused as AlreadyFree.
    if (clear)
        std::memset(block, 0, E);
    else if constexpr (E >= 16)
        Link(block)[1] = nullptr;
    return block;
}

// The caller must hold m_mutex and have checked that block is a block start, since its first two
// words are read and overwritten here. Blocks of 8 bytes have no room for a tag, so a double
// release of one is not noticed.
template <size_t E, size_t CHUNK, bool CHECK> PoolRelease CBucket<E, CHUNK, CHECK>::PushLocked(void* block)
{
    if constexpr (E >= 16)
    {
        if (reinterpret_cast<uintptr_t>(Link(block)[1]) == FreeTagFor(block)) return PoolRelease::AlreadyFree;
        Link(block)[1] = reinterpret_cast<void*>(FreeTagFor(block));
    }
    *Link(block) = m_free;
    m_free = block;
    ++m_freeCount;
    --m_used;
    return PoolRelease::Taken;
}

template <size_t E, size_t CHUNK, bool CHECK>
PoolRelease CBucket<E, CHUNK, CHECK>::Release(const void* chunk, void* block)
{
    // This is pure address arithmetic on the chunk and reads no pool state, so it needs no lock.
    if (!IsBlockStart(chunk, block)) return PoolRelease::NotABlock;
    SpinGuard<RecursiveSpinLock> g(m_mutex);
    return PushLocked(block);
}

template <size_t E, size_t CHUNK, bool CHECK> bool CBucket<E, CHUNK, CHECK>::Free(void* block)
{
    if constexpr (CHECK)
    {
        const void* chunk = MemoryManager_FindChunk(block);
        return chunk && MemoryManager_FindPool(block) == this && Release(chunk, block) == PoolRelease::Taken;
    }
    else
    {
        // The lock covers the walk as well as the push, because MakeChunk may change m_chunks.
        SpinGuard<RecursiveSpinLock> g(m_mutex);
        for (char* chunk = m_chunks; chunk; chunk = *reinterpret_cast<char**>(chunk))
        {
            if (!InBlockArea(chunk, block)) continue;
            return IsBlockStart(chunk, block) && PushLocked(block) == PoolRelease::Taken;
        }
        return false;
    }
}

template <size_t E, size_t CHUNK, bool CHECK> void CBucket<E, CHUNK, CHECK>::Validate()
{
    SpinGuard<RecursiveSpinLock> g(m_mutex);
    // Each block is looked up before its link is followed, so a stray pointer stops the process
    // before it is read through. The cost grows with free blocks times chunks, all under the lock.
    for (void* block = m_free; block; block = *Link(block))
    {
        bool found = false;
        for (char* chunk = m_chunks; chunk && !found; chunk = *reinterpret_cast<char**>(chunk))
            found = InBlockArea(chunk, block);
        ++g_PoolValidatedBlocks;
        if (!found)
        {
            if (g_PoolFault == 0) g_PoolFault = 1;
            std::abort();
        }
    }
}

template <size_t E, size_t CHUNK, bool CHECK> uint32_t CBucket<E, CHUNK, CHECK>::GetUsedCount()
{
    SpinGuard<RecursiveSpinLock> g(m_mutex);
    return m_used;
}

template <size_t E, size_t CHUNK, bool CHECK> uint32_t CBucket<E, CHUNK, CHECK>::GetFreeCount()
{
    SpinGuard<RecursiveSpinLock> g(m_mutex);
    return m_freeCount;
}

// At most one chunk is made, and only when the list is empty, so fewer than n blocks may come
// back: asking an empty 32768-byte pool for 40 yields 31. Blocks in the chain keep their free
// tags.
template <size_t E, size_t CHUNK, bool CHECK> uint32_t CBucket<E, CHUNK, CHECK>::TakeBatch(uint32_t n, void** head)
{
    SpinGuard<RecursiveSpinLock> g(m_mutex);
    *head = nullptr;
    if (n == 0 || (!m_free && !MakeChunk())) return 0;
    void* first = m_free;
    void* last = first;
    uint32_t k = 1;
    while (k < n && *Link(last))
    {
        last = *Link(last);
        ++k;
    }
    m_free = *Link(last);
    *Link(last) = nullptr;
    m_freeCount -= k;
    m_used += k;
    *head = first;
    return k;
}

// Nothing in the chain is checked. n must be its true length and tail its last block, or the
// counts go wrong or blocks drop out of the list.
template <size_t E, size_t CHUNK, bool CHECK>
void CBucket<E, CHUNK, CHECK>::PutBatch(void* head, void* tail, uint32_t n)
{
    if (!head) return;
    SpinGuard<RecursiveSpinLock> g(m_mutex);
    *Link(tail) = m_free;
    m_free = head;
    m_freeCount += n;
    m_used -= n;
}

template class CBucket<8, 131072, true>;
template class CBucket<16, 262144, true>;
template class CBucket<32, 262144, true>;
template class CBucket<64, 524288, true>;
template class CBucket<128, 524288, true>;
template class CBucket<256, 1048576, true>;
template class CBucket<512, 2097152, true>;
template class CBucket<16384, 262144, true>;
template class CBucket<32768, 1048576, false>;
template class CBucket<16, 1048576, false>;

// constinit gives both pools their empty state before any dynamic initialiser runs.
constinit StackBlockPool g_StackBlockPool;
constinit MemberValuePoolType MemberValuePool;

namespace
{
void* g_recycled = nullptr;
// Counts records on the recycled list plus those still waiting in deferred lists.
int64_t g_recycledCount = 0;
} // namespace

// Recycled records go first and come back as they were released, with the old link in the first
// word; the caller must fill them in. To the pool they still count as used.
void* MemberValuePool_Alloc()
{
    if (void* r = g_recycled)
    {
        g_recycled = *Link(r);
        --g_recycledCount;
        return r;
    }
    return MemberValuePool.Alloc(false);
}

void MemberValuePool_Release(void* record, MemberValueDeferredList* deferred)
{
    if (!record) return;
    if (deferred)
    {
        *Link(record) = deferred->head;
        // The first record pushed stays at the end of the chain. Remembering it lets
        // MemberValuePool_AdoptDeferred join the lists without walking them.
        if (!deferred->head) deferred->tail = record;
        deferred->head = record;
    }
    else
    {
        *Link(record) = g_recycled;
        g_recycled = record;
    }
    ++g_recycledCount;
}

// The count is left alone, since MemberValuePool_Release already added these records.
void MemberValuePool_AdoptDeferred(MemberValueDeferredList* deferred)
{
    if (!deferred || !deferred->head) return;
    *Link(deferred->tail) = g_recycled;
    g_recycled = deferred->head;
    deferred->head = deferred->tail = nullptr;
}

int64_t MemberValuePool_GetFreeBytes()
{
    // 16 is the block size. One record taken from a fresh chunk of 65535 and then recycled gives
    // (65534 + 1) * 16 = 1048560 bytes.
    return (int64_t(MemberValuePool.GetFreeCount()) + g_recycledCount) * 16;
}
int64_t MemberValuePool_GetRecycledCount()
{
    return g_recycledCount;
}
