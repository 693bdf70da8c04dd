// Many threads allocate, fill, reallocate and release across size classes and hand blocks to each other.
#include "Platform/Bucket.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

constexpr int kThreads = 6;
constexpr int kSlots = 256;
constexpr int kRounds = 20000;

struct Slot
{
    unsigned char* p = nullptr;
    size_t size = 0;
    unsigned char fill = 0;
};

// Blocks passed between threads: one exchange cell per thread.
std::atomic<unsigned char*> g_mailbox[kThreads];

size_t PickSize(uint32_t r)
{
    static const size_t sizes[] = {1,   7,   8,   9,   16,  24,   33,   64,    100,  128,
                                   200, 256, 300, 512, 513, 1000, 4096, 16384, 20000};
    return sizes[r % (sizeof sizes / sizeof sizes[0])];
}

bool Intact(const Slot& s)
{
    for (size_t i = 0; i < s.size; ++i)
        if (s.p[i] != s.fill) return false;
    return true;
}

void Worker(int id, std::atomic<int>* failures)
{
    uint32_t r = 0x9e3779b9u * uint32_t(id + 1);
    auto next = [&r]
    {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return r;
    };
    Slot slots[kSlots];
    for (int round = 0; round < kRounds; ++round)
    {
        Slot& s = slots[next() % kSlots];
        if (s.p && !Intact(s)) failures->fetch_add(1);
        switch (next() % 4)
        {
        case 0:
        case 1: // release and take a new one
            MemoryManager_Free(s.p);
            s.size = PickSize(next());
            s.p = static_cast<unsigned char*>(MemoryManager_Alloc(s.size, __FILE__, __LINE__, (next() & 1) != 0));
            break;
        case 2: // reallocate, keeping the common part
        {
            size_t size = PickSize(next());
            auto* q = static_cast<unsigned char*>(MemoryManager_ReAlloc(s.p, size, __FILE__, __LINE__));
            if (!q) failures->fetch_add(1);
            const size_t kept = s.p ? (s.size < size ? s.size : size) : 0;
            for (size_t i = 0; i < kept; ++i)
                if (q[i] != s.fill)
                {
                    failures->fetch_add(1);
                    break;
                }
            s.p = q;
            s.size = size;
            break;
        }
        case 3: // hand the block to a neighbour's mailbox and release whatever was there
        {
            if (!s.p) continue;
            std::memset(s.p, 0xee, s.size);
            unsigned char* old = g_mailbox[(id + 1) % kThreads].exchange(s.p, std::memory_order_acq_rel);
            MemoryManager_Free(old);
            s.p = nullptr;
            s.size = 0;
            continue;
        }
        }
        if (!s.p) failures->fetch_add(1);
        s.fill = static_cast<unsigned char>(next());
        std::memset(s.p, s.fill, s.size);
    }
    for (Slot& s : slots)
    {
        if (s.p && !Intact(s)) failures->fetch_add(1);
        MemoryManager_Free(s.p);
    }
}

} // namespace

TEST(MemoryStress, ThreadsShareThePoolsAndTheHeapWithoutLosingABlock)
{
    MemoryManager_Init();
    const int64_t liveBlocks = MemoryManager_GetLiveBlocks();
    const int64_t rejected = MemoryManager_GetRejectedFrees();
    MemoryManager_FlushThreadCache();
    uint32_t usedBefore[8];
    for (int i = 0; i < 8; ++i)
        usedBefore[i] = MemoryManager_GetPool(i)->GetUsedCount();

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(Worker, i, &failures);
    for (auto& t : threads)
        t.join();
    threads.clear();
    threads.shrink_to_fit();
    for (auto& m : g_mailbox)
        MemoryManager_Free(m.exchange(nullptr));
    MemoryManager_FlushThreadCache(); // the workers' caches went back when they ended; this is the main thread's

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(MemoryManager_GetRejectedFrees(), rejected);
    // Every pool block came back, from the caches of the ended threads too; heap blocks balance except the
    // chunks the pools made meanwhile.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(MemoryManager_GetPool(i)->GetUsedCount(), usedBefore[i]) << "pool " << i;
    EXPECT_GE(MemoryManager_GetLiveBlocks(), liveBlocks);
    for (int i = 0; i < 8; ++i)
        MemoryManager_GetPool(i)->Validate();
}
