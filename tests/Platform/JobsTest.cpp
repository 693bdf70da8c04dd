// Job manager: worker counts, the choice of worker, queue growth and order, ids, and running on threads.
#include "Platform/Jobs.h"
#include "support/WorkerSwitches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::vector<intptr_t> g_ran;
// The job's number travels in the pointer value itself and is never dereferenced. The vector has
// no lock, so this job suits only queues drained on the test's own thread with RunOne.
void Record(void* data)
{
    g_ran.push_back(reinterpret_cast<intptr_t>(data));
}
void Nothing(void*) {}

using pw_test::WorkerSwitches;

} // namespace

TEST(Jobs, WorkerCountIsLogicalProcessorsLessTwoAtLeastOne)
{
    // Three processors give 3 - 2 = 1 and four give 2; one and two would fall below 1 and are
    // raised to it.
    const std::pair<unsigned, int32_t> table[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {16, 14}};
    for (auto [logical, workers] : table)
        EXPECT_EQ(JobManager_WorkerCountFor(logical), workers) << logical;
}

TEST(Jobs, PoolIsSizedToTheProcessorsTheThreadMayRunOn)
{
    // The starting mask is kept for two uses: it limits which processors may be picked, and it is
    // put back after each Init.
    cpu_set_t given;
    ASSERT_EQ(sched_getaffinity(0, sizeof given, &given), 0);
    const int available = CPU_COUNT(&given);
    for (int allowed : {1, 4, 6})
    {
        // A thread can't be given more processors than it started with, so on a small machine the
        // larger sizes are skipped.
        if (allowed > available) continue;
        SCOPED_TRACE(allowed);
        cpu_set_t mask;
        CPU_ZERO(&mask);
        // Takes the first processors that are set in the starting mask instead of numbers 0
        // upwards, because that mask may have gaps.
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < allowed; ++cpu)
            if (CPU_ISSET(cpu, &given))
            {
                CPU_SET(cpu, &mask);
                ++kept;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        JobManager m;
        JobManager_Init(&m);
        // The full mask returns straight after Init, before the check, so the narrow one is in
        // force only while the pool is sized.
        sched_setaffinity(0, sizeof given, &given);
        EXPECT_EQ(m.m_workerCount, JobManager_WorkerCountFor(unsigned(allowed)));
        JobManager_Shutdown(&m);
    }
}

TEST(Jobs, IdleWorkersSleepUntilAJobArrives)
{
    std::atomic<int> ran{0};
    JobManager m;
    JobManager_Init(&m, 3);
    JobManager_StartWorkers(&m);
    // Seeing the state doesn't prove that the thread has already gone to sleep, hence the pause
    // that follows.
    for (int i = 0; i < 3; ++i)
        while (m.m_workers[i]->State() != 2)
            std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // every worker is inside its wait
    const long before = WorkerSwitches();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The allowance is one switch per worker over the 300 ms.
    EXPECT_LE(WorkerSwitches() - before, 3); // a poll would have woken each worker over a thousand times

    for (int round = 0; round < 50; ++round) // each job lands on a sleeping worker, which must wake for it
    {
        ASSERT_GE(m.Submit([](void* d) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, nullptr, &ran), 0);
        // Waiting for each job before submitting the next keeps jobs from piling up, so every
        // round has to wake a worker again.
        while (ran.load() <= round)
            std::this_thread::yield();
    }
    JobManager_Shutdown(&m); // the sleeping workers wake to stop; this returns
    EXPECT_EQ(ran.load(), 50);
}

TEST(Jobs, SubmitTakesAnIdleWorkerElseTheFirstLeastLoaded)
{
    JobManager m;
    JobManager_Init(&m, 3); // threads not started: the queues only fill
    EXPECT_NE(m.Submit(&Nothing, nullptr, nullptr), -1);
    EXPECT_EQ(m.m_workers[0]->Pending(), 1);
    // Pushing directly bypasses the manager's choice and makes worker 0 two deep while the others
    // are empty.
    m.m_workers[0]->Push(&Nothing, nullptr, nullptr);
    m.Submit(&Nothing, nullptr, nullptr); // worker 1 is idle
    m.Submit(&Nothing, nullptr, nullptr); // worker 2 is idle
    ASSERT_EQ(m.m_workers[0]->Pending(), 2);
    ASSERT_EQ(m.m_workers[1]->Pending(), 1);
    ASSERT_EQ(m.m_workers[2]->Pending(), 1);
    // Workers 1 and 2 tie with one job each; the earlier one wins, leaving 2, 2, 1.
    m.Submit(&Nothing, nullptr, nullptr); // pending 2, 1, 1: the second worker
    EXPECT_EQ(m.m_workers[1]->Pending(), 2);
    EXPECT_EQ(m.m_workers[2]->Pending(), 1);

    // A null function is refused and queues nothing, so the total stays at the five jobs pushed so
    // far.
    EXPECT_EQ(m.Submit(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(m.m_workers[0]->Pending() + m.m_workers[1]->Pending() + m.m_workers[2]->Pending(), 5);
    JobManager_Shutdown(&m); // the jobs never run are released
    EXPECT_EQ(m.m_workerCount, 0);
    EXPECT_EQ(m.Submit(&Nothing, nullptr, nullptr), -1);
}

TEST(Jobs, QueueDoublesBeforeItFillsAndKeepsOrderAcrossTheWrap)
{
    // Running five jobs first moves the queue's positions on, so the seven that follow run past
    // the end of its 8 slots.
    for (int taken : {0, 5}) // without and with a wrapped queue
    {
        SCOPED_TRACE(taken);
        JobWorker w(0);
        g_ran.clear();
        intptr_t n = 0;
        for (int i = 0; i < taken; ++i)
            w.Push(&Record, nullptr, reinterpret_cast<void*>(n++));
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE(w.RunOne());
        for (int i = 0; i < 7; ++i)
            w.Push(&Record, nullptr, reinterpret_cast<void*>(n++));
        EXPECT_EQ(w.Capacity(), 8u);
        w.Push(&Record, nullptr, reinterpret_cast<void*>(n++)); // the 8th: 7 >= 8 - 1
        EXPECT_EQ(w.Capacity(), 16u);
        for (int i = 0; i < 10; ++i)
            w.Push(&Record, nullptr, reinterpret_cast<void*>(n++));
        // Eight jobs are waiting before these ten. The push that finds 15 waiting meets 15 >= 16 -
        // 1 and doubles the queue again; 18 is well short of the next limit of 31.
        EXPECT_EQ(w.Capacity(), 32u);
        // 8 + 10 waiting at once. The jobs already taken don't count, so the figure is the same in
        // both rounds.
        EXPECT_EQ(w.HighWater(), 18u);
        // RunOne runs one job on the calling thread and returns false when the queue is empty, so
        // this drains it without starting a thread.
        while (w.RunOne())
        {
        }
        ASSERT_EQ(g_ran.size(), size_t(n));
        for (intptr_t i = 0; i < n; ++i)
            EXPECT_EQ(g_ran[size_t(i)], i);
        EXPECT_FALSE(w.RunOne());
        EXPECT_EQ(w.CurrentJob(), -1);
    }
}

TEST(Jobs, IdsRiseByOneWhicheverWorkerTakesThem)
{
    JobManager m;
    JobManager_Init(&m, 4);
    int64_t last = m.Submit(&Nothing, nullptr, nullptr);
    for (int i = 0; i < 20; ++i)
    {
        int64_t id = m.Submit(&Nothing, nullptr, nullptr);
        EXPECT_EQ(id, last + 1);
        last = id;
    }
    // A refused push must not use up an id: the next accepted job still gets last + 1.
    EXPECT_EQ(m.m_workers[0]->Push(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(m.Submit(&Nothing, nullptr, nullptr), last + 1);
    JobManager_Shutdown(&m);
}

TEST(Jobs, WorkersRunEveryJobAndStopAtShutdown)
{
    struct Tally
    {
        std::atomic<int> done{0};
        std::atomic<int64_t> sum{0};
    } tally;
    struct Item
    {
        Tally* tally;
        int value;
    };
    static std::vector<Item> items;
    // The list is filled completely before the first Submit, because jobs hold pointers to its
    // elements and a growing vector would move them.
    items.clear();
    for (int i = 1; i <= 2000; ++i)
        items.push_back({&tally, i});

    JobManager m;
    JobManager_Init(&m, 3);
    JobManager_StartWorkers(&m);
    for (Item& it : items)
        ASSERT_GE(m.Submit(
                      [](void* d)
                      {
                          auto* item = static_cast<Item*>(d);
                          // The sum is added before the count, so once the main thread sees 2000
                          // done, every value is already in the sum.
                          item->tally->sum.fetch_add(item->value);
                          item->tally->done.fetch_add(1);
                      },
                      nullptr, &it),
                  0);
    while (tally.done.load() < 2000)
        Thread_Sleep(0);
    EXPECT_EQ(tally.sum.load(), 2000 * 2001 / 2);
    EXPECT_EQ(JobManager_ServiceWhileWaiting(&m, 5000), 5000); // no pending work: nothing taken off
    // A negative wait comes back as 0.
    EXPECT_EQ(JobManager_ServiceWhileWaiting(&m, -3), 0);
    JobManager_Shutdown(&m);
    EXPECT_EQ(m.m_workers, nullptr);
}
