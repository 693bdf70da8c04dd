// Memory manager: size-class routing, heap headers, reallocation rules, statistics, ownership checks, reports.
#include "Platform/Bucket.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#ifndef PW_PLAIN_MALLOC
// The build may set this to 1. Then the PooledManager tests skip themselves and the operator new
// test is not compiled at all.
#define PW_PLAIN_MALLOC 0
#endif

namespace
{

void* Alloc(size_t n, bool clear = false)
{
    return MemoryManager_Alloc(n, __FILE__, __LINE__, clear);
}

class PooledManager : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running. Otherwise Init runs before each
        // test, so it is called many times in one process.
        if (PW_PLAIN_MALLOC) GTEST_SKIP() << "pools are off with plain malloc";
        MemoryManager_Init();
    }
};

// The element size of the pool that owns p, or 0 for a heap block.
int PoolElementOf(const void* p)
{
    // 0 only says that no pool owns p, not that the heap does, so the tests ask
    // MemoryManager_IsHeapBlock as well.
    CBucketBase* pool = MemoryManager_FindPool(p);
    return pool ? pool->GetElementSize() : 0;
}

} // namespace

TEST_F(PooledManager, RequestsGoToTheirSizeClass)
{
    struct Route
    {
        size_t request;
        int element; // 0: heap block
    };
    // Up to 512 bytes a request rounds up to the next power of two, from 8. Above that only
    // exactly 16384 has a pool: 16383 and 16385 both go to the heap.
    const Route routes[] = {{1, 8},     {8, 8},         {9, 16},    {16, 16},    {17, 32}, {64, 64},
                            {65, 128},  {200, 256},     {257, 512}, {512, 512},  {513, 0}, {1000, 0},
                            {16383, 0}, {16384, 16384}, {16385, 0}, {1 << 20, 0}};
    for (const Route& r : routes)
    {
        SCOPED_TRACE(r.request);
        void* p = Alloc(r.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(PoolElementOf(p), r.element);
        EXPECT_EQ(MemoryManager_IsHeapBlock(p), r.element == 0);
        if (r.element)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % r.element, 0u) << "pool blocks align to their size";
        }
        // Writes every requested byte, so a block shorter than its request would be overrun here.
        std::memset(p, 0xab, r.request);
        MemoryManager_Free(p);
    }
    EXPECT_EQ(Alloc(0), nullptr);
}

TEST_F(PooledManager, HeapBlockCarriesTheHeaderAndMarkers)
{
    auto* p = static_cast<unsigned char*>(Alloc(1000, true));
    ASSERT_NE(p, nullptr);
    uint64_t zero;
    uint32_t words[3];
    // The header starts 32 bytes before the block: eight zero bytes, then the requested size and
    // two marker words. The last twelve bytes before p are not checked. Copying with memcpy avoids
    // reading the bytes through a pointer of another type.
    std::memcpy(&zero, p - 32, 8);
    std::memcpy(words, p - 24, 12);
    EXPECT_EQ(zero, 0u);
    EXPECT_EQ(words[0], 1000u);
    EXPECT_EQ(words[1], 0xdeadc0deu);
    EXPECT_EQ(words[2], 0xbaadb00bu);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(p[i], 0);
    MemoryManager_Free(p);
}

TEST_F(PooledManager, BeforeInitSmallRequestsAreHeapBlocks)
{
    MemoryManager_DisablePoolsForTest();
    void* p = Alloc(8);
    // The pools come back before the first assertion, so a failure here can't leave them off for
    // later tests.
    MemoryManager_Init();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(MemoryManager_IsHeapBlock(p));
    EXPECT_EQ(PoolElementOf(p), 0);
    void* q = Alloc(8);
    EXPECT_EQ(PoolElementOf(q), 8);
    MemoryManager_Free(p); // a heap block made before the pools still goes back to the heap
    MemoryManager_Free(q);
}

TEST_F(PooledManager, ReallocationRules)
{
    // A 16-byte pool block asked for with 9 bytes stays put at its element size and moves for any other size.
    auto* p = static_cast<char*>(Alloc(9));
    // Writes 16 bytes although 9 were requested: the whole pool element is usable.
    std::memcpy(p, "0123456789abcdef", 16);
    EXPECT_EQ(MemoryManager_ReAlloc(p, 16, __FILE__, __LINE__), p);
    auto* q = static_cast<char*>(MemoryManager_ReAlloc(p, 12, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    // The move is not a change of class: 12 bytes still belong in a 16-byte element, yet the block
    // differs. Only the first 12 bytes are compared, as the new size bounds what must be kept.
    EXPECT_EQ(PoolElementOf(q), 16);
    EXPECT_EQ(std::memcmp(q, "0123456789ab", 12), 0);

    // Growing into the heap keeps the bytes and zeroes the tail.
    auto* r = static_cast<unsigned char*>(MemoryManager_ReAlloc(q, 3000, __FILE__, __LINE__));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(MemoryManager_IsHeapBlock(r));
    EXPECT_EQ(std::memcmp(r, "0123456789ab", 12), 0);
    // The check starts at 16, not 12: bytes 12 to 15 lay inside the old 16-byte element, so they
    // are not promised to be zero.
    for (int i = 16; i < 3000; ++i)
        ASSERT_EQ(r[i], 0) << i;
    // Same size as a heap block's request: the same pointer.
    EXPECT_EQ(MemoryManager_ReAlloc(r, 3000, __FILE__, __LINE__), r);
    // Shrinking a heap block into a pool.
    auto* s = static_cast<unsigned char*>(MemoryManager_ReAlloc(r, 100, __FILE__, __LINE__));
    // 100 bytes fall in the 128-byte class, so the content has to be copied out of the heap block
    // before that is released.
    EXPECT_EQ(PoolElementOf(s), 128);
    EXPECT_EQ(std::memcmp(s, "0123456789ab", 12), 0);
    // Size 0 releases and yields null.
    const int64_t blocks = MemoryManager_GetLiveBlocks();
    // Reallocating null acts as an allocation. 5000 bytes is a heap size, so the live block count,
    // which follows heap blocks, goes up by one.
    auto* h = MemoryManager_ReAlloc(nullptr, 5000, __FILE__, __LINE__);
    EXPECT_EQ(MemoryManager_GetLiveBlocks(), blocks + 1);
    EXPECT_EQ(MemoryManager_ReAlloc(h, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager_GetLiveBlocks(), blocks);
    EXPECT_EQ(MemoryManager_ReAlloc(s, 0, __FILE__, __LINE__), nullptr);
}

TEST(MemoryManager, ReallocOfNullGivesZeroBytes)
{
    auto* p = static_cast<unsigned char*>(MemoryManager_ReAlloc(nullptr, 700, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    // No clear flag was passed: reallocating null zeroes the new block by itself.
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(p[i], 0);
    void* holder = p;
    // Resize takes the address of the caller's pointer; at size 0 it releases the block and also
    // sets that pointer to null.
    EXPECT_EQ(MemoryManager_Resize(&holder, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(holder, nullptr);
}

TEST(MemoryManager, StatisticsFollowHeapBlocksAndThePeakNeverFalls)
{
    // The checks are relative to these starting values, because other code in the process may hold
    // heap blocks already.
    const int64_t live = MemoryManager_GetLiveBytes();
    const int64_t blocks = MemoryManager_GetLiveBlocks();
    void* a = Alloc(100000);
    void* b = Alloc(50000);
    // Exactly 100000 + 50000: the count follows the requested sizes and leaves the headers out.
    EXPECT_EQ(MemoryManager_GetLiveBytes(), live + 150000);
    EXPECT_EQ(MemoryManager_GetLiveBlocks(), blocks + 2);
    const int64_t peak = MemoryManager_GetPeakBytes();
    // At least, not equal: an earlier test may have pushed the peak higher than this one does.
    EXPECT_GE(peak, live + 150000);
    MemoryManager_Free(a);
    EXPECT_EQ(MemoryManager_GetLiveBytes(), live + 50000);
    EXPECT_EQ(MemoryManager_GetPeakBytes(), peak);
    MemoryManager_Free(b);
    EXPECT_EQ(MemoryManager_GetLiveBytes(), live);
    EXPECT_EQ(MemoryManager_GetLiveBlocks(), blocks);

    // freePool starts at -1 so that a call which never wrote it would fail the check for >= 0.
    int64_t inUse = 0, freePool = -1, reportedPeak = 0;
    MemoryManager_GetUsage(&inUse, &freePool, &reportedPeak);
    EXPECT_EQ(reportedPeak, peak);
    EXPECT_GE(freePool, 0);
    // Free pool bytes are part of the live bytes, so they are taken off to get what is really in
    // use.
    EXPECT_EQ(inUse, MemoryManager_GetLiveBytes() - freePool);
}

TEST(MemoryManager, AlignedBlocksAreAlignedHeapBlocksAndRelease)
{
    for (size_t alignment : {8u, 16u, 64u, 256u, 4096u})
    {
        for (size_t size : {1u, 100u, 600u, 20000u})
        {
            SCOPED_TRACE(::testing::Message() << "size " << size << " alignment " << alignment);
            auto* p =
                static_cast<unsigned char*>(MemoryManager_AllocAligned(size, alignment, __FILE__, __LINE__, true));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(p[i], 0);
            std::memset(p, 0x5a, size);
            // Either source is accepted: a pool element can satisfy the alignment as well, and
            // only a block without a pool has to be a heap block.
            if (!MemoryManager_FindPool(p))
            {
                EXPECT_TRUE(MemoryManager_IsHeapBlock(p));
            }
            // Free gets just the pointer, without size or alignment. An unchanged count of
            // rejected frees shows that the block was recognised, however far its start was
            // shifted to align it.
            const int64_t rejected = MemoryManager_GetRejectedFrees();
            MemoryManager_Free(p);
            EXPECT_EQ(MemoryManager_GetRejectedFrees(), rejected);
        }
    }
    EXPECT_EQ(MemoryManager_AllocAligned(0, 16, __FILE__, __LINE__, false), nullptr);
    // 24 is not a power of two, so the request is refused with null.
    EXPECT_EQ(MemoryManager_AllocAligned(10, 24, __FILE__, __LINE__, false), nullptr);
}

TEST(MemoryManager, ForeignAndUnknownPointersAreLeftAlone)
{
    static char image[4096];
    // Registering the range makes frees inside it be ignored without being counted, unlike the
    // stack address further down.
    ASSERT_TRUE(MemoryManager_RegisterForeignRange(image, sizeof image));
    EXPECT_FALSE(MemoryManager_IsHeapBlock(image + 100));
    EXPECT_FALSE(MemoryManager_IsHeapBlock(nullptr));

    const int64_t rejected = MemoryManager_GetRejectedFrees();
    ::testing::internal::CaptureStdout();
    MemoryManager_Free(image + 100); // inside the image: silently nothing
    EXPECT_EQ(MemoryManager_GetRejectedFrees(), rejected);

    char onStack[64];
    MemoryManager_Free(onStack + 8); // memory the manager never gave out
    EXPECT_EQ(MemoryManager_GetRejectedFrees(), rejected + 1);

    auto* heap = static_cast<char*>(Alloc(2000));
    MemoryManager_Free(heap + 16); // inside a heap block, not its start
    EXPECT_EQ(MemoryManager_GetRejectedFrees(), rejected + 2);
    // The refused reallocation returns null and leaves the real block alone; heap is still live
    // and is released properly below.
    EXPECT_EQ(MemoryManager_ReAlloc(heap + 16, 10, __FILE__, __LINE__), nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Why are we reallocing a block that we didn't alloc?!\n"), std::string::npos);
    EXPECT_NE(out.find("was not allocated by the memory manager"), std::string::npos);
    EXPECT_TRUE(MemoryManager_IsHeapBlock(heap));
    MemoryManager_Free(heap);
    // The released address is only looked up here, never read.
    EXPECT_FALSE(MemoryManager_IsHeapBlock(heap));
    // The range is taken out again so that the registration doesn't outlast this test.
    MemoryManager_UnregisterForeignRange(image);
}

TEST_F(PooledManager, PoolBlocksReleasedTwiceOrMisalignedAreRefused)
{
    ::testing::internal::CaptureStdout();
    const int64_t rejected = MemoryManager_GetRejectedFrees();
    // 48 bytes land in the 64-byte class, so a + 8 is inside the element and not at its start.
    auto* a = static_cast<char*>(Alloc(48));
    MemoryManager_Free(a + 8); // inside a 64-byte block
    EXPECT_EQ(MemoryManager_GetRejectedFrees(), rejected + 1);
    MemoryManager_Free(a);
    MemoryManager_Free(a); // twice: must not enter the free list again
    // Two refusals out of three releases: the misaligned one and the repeated one. The proper
    // release in between is not counted.
    EXPECT_EQ(MemoryManager_GetRejectedFrees(), rejected + 2);
    ::testing::internal::GetCapturedStdout();
    // The free list is sound: two allocations never share a block.
    void* x = Alloc(48);
    // A block linked into the free list twice would be handed out twice in a row, so x and y would
    // be equal.
    void* y = Alloc(48);
    EXPECT_NE(x, y);
    MemoryManager_Free(x);
    MemoryManager_Free(y);
}

TEST(MemoryManager, OutOfMemoryIsReportedWithoutAllocating)
{
    // The handler is a plain function pointer, so the lambda can't capture; its results go to
    // statics instead.
    static std::string s_message;
    static bool s_fatal = false;
    MemoryManager_SetOOMHandler(
        [](const char* message, bool fatal)
        {
            s_message = message;
            s_fatal = fatal;
        });
    ::testing::internal::CaptureStdout();
    // 2^62 bytes is more than the address space can supply, so the failure doesn't depend on the
    // machine's memory.
    const size_t huge = size_t(1) << 62;
    EXPECT_EQ(Alloc(huge), nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s_message, "Memory allocation failed: Attempting to allocate " + std::to_string(huge) + " bytes\n");
    EXPECT_TRUE(s_fatal);
    EXPECT_NE(out.find("Total memory used = "), std::string::npos);
    EXPECT_NE(out.find("Peak memory used = "), std::string::npos);

    s_message.clear();
    // Adding the 32-byte header to SIZE_MAX - 4 would wrap round to 27, and a tiny block would be
    // returned for a huge request.
    EXPECT_EQ(Alloc(SIZE_MAX - 4), nullptr); // the header would overflow the size
    EXPECT_NE(s_message.find("Attempting to allocate"), std::string::npos);

    // Removing the handler sets up the silent case and also restores the state for later tests.
    MemoryManager_SetOOMHandler(nullptr);
    s_message.clear();
    EXPECT_EQ(Alloc(huge), nullptr); // silent without a handler
    EXPECT_TRUE(s_message.empty());
}

TEST(MemoryManager, UsageReportCallsBackAndPrintsUnlessQuiet)
{
    struct Got
    {
        std::string key;
        int64_t value = -1;
    } got;
    ::testing::internal::CaptureStdout();
    // The callback receives a user pointer, so the result can live in a local. The final true is
    // the quiet flag: the callback still runs but nothing is printed.
    MemoryManager_ReportUsage(
        [](void* user, const char* key, int64_t value)
        {
            static_cast<Got*>(user)->key = key;
            static_cast<Got*>(user)->value = value;
        },
        &got, true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(got.key, "totalUsed");
    ::testing::internal::CaptureStdout();
    // A null callback is accepted; the report is then only printed.
    MemoryManager_ReportUsage(nullptr, nullptr, false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Total memory used = ", 0), 0u);
}

TEST(MemoryManager, JsonEntryPoints)
{
    auto* c = static_cast<unsigned char*>(qo_calloc(10, 30));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(c[i], 0);
    // The product of the two arguments doesn't fit in size_t, so the call must fail instead of
    // allocating a wrapped size.
    EXPECT_EQ(qo_calloc(SIZE_MAX / 2, 4), nullptr);
    char* d = qo_strdup("brine");
    EXPECT_STREQ(d, "brine");
    // The text and its terminator take 6 bytes; growing to 1000 must carry both over.
    d = static_cast<char*>(qo_realloc(d, 1000));
    EXPECT_STREQ(d, "brine");
    qo_free(d);
    qo_free(c);
    qo_free(qo_malloc(3));
}

TEST(MemoryManager, TextBufferGrowsByHalf)
{
    TextBuffer b{nullptr, 0, 0};
    ASSERT_TRUE(TextBuffer_Grow(&b, 100));
    // Nothing is used yet, so the need is 0 + 100, and half as much again gives 150.
    EXPECT_EQ(b.capacity, 150u);
    std::memcpy(b.bytes, "kept", 5);
    // Set by hand to stand for 140 bytes in use; the need in the next call is then 140 + 300 =
    // 440.
    b.used = 140;
    ASSERT_TRUE(TextBuffer_Grow(&b, 300)); // 225 < 440, so 1.5 x 440
    EXPECT_EQ(b.capacity, 660u);
    EXPECT_STREQ(b.bytes, "kept");
    // The buffer belongs to the C heap, so it is released with std::free and not through the
    // manager.
    std::free(b.bytes);
}

#if !PW_PLAIN_MALLOC
TEST_F(PooledManager, OperatorNewIsTheManagersAndZeroFills)
{
    // The operators are called by name because a compiler may leave out a matching new and delete
    // expression, but not these direct calls.
    void* big = ::operator new(4000);
    EXPECT_TRUE(MemoryManager_IsHeapBlock(big));
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(big)[i], 0);
    ::operator delete(big);
    void* small = ::operator new(24);
    EXPECT_EQ(PoolElementOf(small), 32);
    ::operator delete(small, size_t(24));
    void* aligned = ::operator new(100, std::align_val_t(128));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
    ::operator delete(aligned, std::align_val_t(128));
    void* none = ::operator new(0); // a unique pointer even for nothing
    EXPECT_NE(none, nullptr);
    ::operator delete(none);
    // Unlike MemoryManager_Alloc, which returns null, operator new has to throw when memory can't
    // be had.
    EXPECT_THROW((void)::operator new(size_t(1) << 62), std::bad_alloc);
}
#endif

TEST(MemoryManager, StringMutexReenters)
{
    RefString_Lock();
    // The same thread locks a second time; a mutex that doesn't re-enter would hang here. Each
    // lock needs its own unlock.
    RefString_Lock();
    RefString_Unlock();
    RefString_Unlock();
    MemoryManager_FrameTick();
    // At least one, because ticks made elsewhere in the process count too.
    EXPECT_GE(MemoryManager_GetFrameCount(), 1);
}
