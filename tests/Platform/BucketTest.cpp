// Size-class block pools: chunk carving, block order, counts, checked release, and the member-value pool.
#include "Platform/Bucket.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#ifndef PW_PLAIN_MALLOC
#define PW_PLAIN_MALLOC 0
#endif

TEST(Bucket, FirstChunkCarvesPayloadOverElementMinusOneAndGivesTheHighestFirst)
{
    static CBucket<16, 1048576, false> pool;
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    auto* first = static_cast<char*>(pool.Alloc(false));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 65535u - 1);
    EXPECT_EQ(pool.GetUsedCount(), 1u);
    auto* second = static_cast<char*>(pool.Alloc(true));
    EXPECT_EQ(second, first - 16); // carved in address order, taken from the top
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(second[i], 0);

    auto* third = static_cast<unsigned char*>(pool.Alloc(false));

    // Release: any carved block is taken; an address just below the block area, or inside a block, is not.
    EXPECT_TRUE(pool.Free(first));
    EXPECT_TRUE(pool.Free(second));
    EXPECT_FALSE(pool.Free(second)); // already free
    const char* lowest = first - 16 * (65535 - 1);
    EXPECT_FALSE(pool.Free(const_cast<char*>(lowest) - 16 * 2));
    EXPECT_FALSE(pool.Free(third + 4));
    static char elsewhere[32];
    EXPECT_FALSE(pool.Free(elsewhere));
    EXPECT_TRUE(pool.Free(third));
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 65535u);
    pool.Validate();
}

TEST(Bucket, NAllocationsAndNReleasesRestoreTheCounts)
{
    static CBucket<16, 1048576, false> pool;
    pool.Free(pool.Alloc(false)); // make the first chunk
    const uint32_t freeBefore = pool.GetFreeCount();
    std::vector<void*> blocks;
    std::set<void*> distinct;
    for (int i = 0; i < 70000; ++i) // more than one chunk
    {
        blocks.push_back(pool.Alloc(false));
        distinct.insert(blocks.back());
    }
    EXPECT_EQ(distinct.size(), blocks.size());
    EXPECT_EQ(pool.GetUsedCount() + pool.GetFreeCount(), 2u * 65535u);
    for (void* b : blocks)
        ASSERT_TRUE(pool.Free(b));
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), freeBefore + 65535u);
}

TEST(Bucket, StackBlocksAreAlignedToTheirSize)
{
    auto* a = static_cast<unsigned char*>(g_StackBlockPool.Alloc(false));
    auto* b = static_cast<unsigned char*>(g_StackBlockPool.Alloc(true));
    EXPECT_EQ(a[1000], 0x78); // a fresh chunk is filled; only cleared blocks are zero
    EXPECT_EQ(b[1000], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 32768, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32768, 0u);
    EXPECT_EQ(g_StackBlockPool.GetElementSize(), 32768);
    // A block that grew into a heap block is refused, so it can go to the memory manager instead.
    void* heap = MemoryManager_Alloc(40000, __FILE__, __LINE__, false);
    EXPECT_FALSE(g_StackBlockPool.Free(heap));
    MemoryManager_Free(heap);
    EXPECT_TRUE(g_StackBlockPool.Free(a));
    EXPECT_TRUE(g_StackBlockPool.Free(b));
}

TEST(Bucket, SixteenKilobytePoolMakesASecondChunkForTheSixteenthBlock)
{
    if (PW_PLAIN_MALLOC) GTEST_SKIP() << "pools are off with plain malloc";
    static CBucket<16384, 262144, true> pool; // registers its chunks like the manager's own pools
    std::set<const void*> chunks;
    std::vector<void*> blocks;
    for (int i = 0; i < 15; ++i)
    {
        blocks.push_back(pool.Alloc(false));
        chunks.insert(MemoryManager_FindChunk(blocks.back()));
        EXPECT_EQ(MemoryManager_FindPool(blocks.back()), &pool);
    }
    EXPECT_EQ(chunks.size(), 1u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    blocks.push_back(pool.Alloc(false));
    chunks.insert(MemoryManager_FindChunk(blocks.back()));
    EXPECT_EQ(chunks.size(), 2u);
    EXPECT_EQ(pool.GetFreeCount(), 14u);
    for (void* b : blocks)
        EXPECT_TRUE(pool.Free(b));
    EXPECT_EQ(pool.GetFreeCount(), 30u);
}

TEST(MemberValuePool, RecycledRecordsAreReusedAndCountedAsFree)
{
    void* a = MemberValuePool_Alloc();
    void* b = MemberValuePool_Alloc();
    ASSERT_NE(a, nullptr);
    const int64_t freeBytes = MemberValuePool_GetFreeBytes();
    const int64_t recycled = MemberValuePool_GetRecycledCount();
    MemberValuePool_Release(a, nullptr);
    EXPECT_EQ(MemberValuePool_GetFreeBytes(), freeBytes + 16);
    EXPECT_EQ(MemberValuePool_Alloc(), a); // the recycled list comes first
    EXPECT_EQ(MemberValuePool_GetRecycledCount(), recycled);

    // Records released by the collector wait on a deferred list, then join the recycled list in one piece.
    MemberValueDeferredList deferred{nullptr, nullptr};
    MemberValuePool_Release(a, &deferred);
    MemberValuePool_Release(b, &deferred);
    EXPECT_EQ(deferred.head, b);
    EXPECT_EQ(deferred.tail, a);
    EXPECT_EQ(MemberValuePool_GetRecycledCount(), recycled + 2);
    MemberValuePool_AdoptDeferred(&deferred);
    EXPECT_EQ(deferred.head, nullptr);
    EXPECT_EQ(MemberValuePool_Alloc(), b);
    EXPECT_EQ(MemberValuePool_Alloc(), a);
}
