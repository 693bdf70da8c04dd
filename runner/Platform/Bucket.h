// Fixed-size block pools: chunks carved into blocks aligned to their size, handed out from a free list.
#pragma once

#include "Platform/SpinLock.h"

#include <cstddef>
#include <cstdint>

// What a release of a pool block found.
enum class PoolRelease
{
    Taken,       // the block went back on the free list
    NotABlock,   // the address is not the start of a block of this chunk
    AlreadyFree, // the block is on the free list already (released twice)
};

class CBucketBase
{
  public:
    virtual void Init() = 0;
    // Checks every free block against the chunks; a free block in no chunk stops the process.
    virtual void Validate() = 0;
    virtual int GetElementSize() = 0;
    // Returns a block to the pool; true when the pool took it.
    virtual bool Free(void* block) = 0;

    // Takes a block (zeroed when asked); null when no chunk could be had.
    virtual void* AllocBlock(bool clear) = 0;
    // Release of a block whose chunk the caller has already found.
    virtual PoolRelease Release(const void* chunk, void* block) = 0;
    // True when block is the start of a block of this chunk (allocated or free).
    virtual bool IsBlockStart(const void* chunk, const void* block) = 0;
    virtual uint32_t GetUsedCount() = 0;
    virtual uint32_t GetFreeCount() = 0;
    // Moves up to n free blocks (making a chunk when none is free) into a null-terminated chain, in the order
    // single allocations would take them; returns how many. They count as used until put back.
    virtual uint32_t TakeBatch(uint32_t n, void** head) = 0;
    // Puts back a chain of n blocks (head to tail) that already carry their free marking.
    virtual void PutBatch(void* head, void* tail, uint32_t n) = 0;

  protected:
    constexpr CBucketBase() = default;
    ~CBucketBase() = default;
};

// The free marking a free block of 16 bytes or more carries in its second word (see Bucket.cpp).
inline uintptr_t Bucket_FreeTag(const void* block)
{
    return uintptr_t(0x6672656542cc4b21ull) ^ reinterpret_cast<uintptr_t>(block);
}

// Counters shared by every pool's Validate.
extern int64_t g_PoolValidatedBlocks;
extern int32_t g_PoolFault;

// E: block size (a power of two); CHUNK: payload bytes per chunk; CHECK: the memory manager registers the chunks
// and finds the owner of a block before releasing it (otherwise Free walks the pool's own chunks).
template <size_t E, size_t CHUNK, bool CHECK> class CBucket final : public CBucketBase
{
    static_assert((E & (E - 1)) == 0 && E >= 8, "block size must be a power of two, at least 8");

  public:
    static constexpr size_t kBlocksPerChunk = CHUNK / E - 1;
    static constexpr size_t kChunkBytes = 16 + E + CHUNK;

    constexpr CBucket() = default;

    void Init() override;
    void Validate() override;
    int GetElementSize() override { return int(E); }
    bool Free(void* block) override;
    void* AllocBlock(bool clear) override { return Alloc(clear); }
    PoolRelease Release(const void* chunk, void* block) override;
    bool IsBlockStart(const void* chunk, const void* block) override;
    uint32_t GetUsedCount() override;
    uint32_t GetFreeCount() override;
    uint32_t TakeBatch(uint32_t n, void** head) override;
    void PutBatch(void* head, void* tail, uint32_t n) override;

    void* Alloc(bool clear);
    // The block area of a chunk and its first block.
    static const char* FirstBlock(const void* chunk);
    static bool InBlockArea(const void* chunk, const void* p);

  private:
    bool MakeChunk();
    PoolRelease PushLocked(void* block);

    char* m_chunks = nullptr; // most recent chunk; each chunk's first word links the previous one
    void* m_free = nullptr;   // each free block's first word links the next
    uint32_t m_used = 0;
    uint32_t m_freeCount = 0;
    RecursiveSpinLock m_mutex; // "BucketMutex": the out-of-memory report reads the counts while a chunk is made
};

// The interpreter's 32768-byte stack blocks.
using StackBlockPool = CBucket<32768, 1048576, false>;
extern StackBlockPool g_StackBlockPool;

// The 16-byte value records of script-object members, with a recycled list in front of the pool. The recycled list
// has no lock: the main thread uses it, and the collector's release path only while the main thread waits for it.
using MemberValuePoolType = CBucket<16, 1048576, false>;
extern MemberValuePoolType MemberValuePool;

// Records released by the collector thread, handed back to the main thread in one piece.
struct MemberValueDeferredList
{
    void* head;
    void* tail; // the first record pushed
};

void* MemberValuePool_Alloc();
void MemberValuePool_Release(void* record, MemberValueDeferredList* deferred);
// Moves a deferred chain in front of the recycled list and empties it.
void MemberValuePool_AdoptDeferred(MemberValueDeferredList* deferred);
int64_t MemberValuePool_GetFreeBytes();
int64_t MemberValuePool_GetRecycledCount();

extern template class CBucket<8, 131072, true>;
extern template class CBucket<16, 262144, true>;
extern template class CBucket<32, 262144, true>;
extern template class CBucket<64, 524288, true>;
extern template class CBucket<128, 524288, true>;
extern template class CBucket<256, 1048576, true>;
extern template class CBucket<512, 2097152, true>;
extern template class CBucket<16384, 262144, true>;
extern template class CBucket<32768, 1048576, false>;
extern template class CBucket<16, 1048576, false>;
