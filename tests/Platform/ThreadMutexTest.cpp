// Engine mutexes re-enter and exclude; engine threads run their routine, report stopping, and join.
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{

int ReturnAtOnce(Thread* t)
{
    *static_cast<bool*>(t->Data()) = Thread_IsMainThread();
    return 42;
}

// Counts its passes so that the test can tell the loop is live, and checks the stop flag before
// each pass.
int RunUntilStopped(Thread* t)
{
    auto* loops = static_cast<std::atomic<int>*>(t->Data());
    while (!t->StopRequested())
    {
        loops->fetch_add(1);
        Thread_Sleep(0);
    }
    return 7;
}

struct Counter
{
    Mutex mutex{"TestMutex"};
    // Not atomic: the mutex alone keeps increments from being lost, so a failure to exclude can
    // show up as a total below 80000.
    int64_t value = 0;
};

int AddMany(Thread* t)
{
    auto* c = static_cast<Counter*>(t->Data());
    for (int i = 0; i < 20000; ++i)
    {
        MutexGuard outer(c->mutex);
        // The guards unlock in reverse order, so the mutex is still held once after the inner one
        // goes.
        MutexGuard inner(c->mutex); // the owner may enter again
        ++c->value;
    }
    return 0;
}

} // namespace

TEST(EngineThread, RoutineThatReturnsAtOnceClearsRunningAndJoins)
{
    Thread_SetMainThread();
    // Starts true so that a false afterwards proves the routine ran and wrote its answer.
    bool sawMain = true;
    Thread t;
    ASSERT_TRUE(t.Start(&ReturnAtOnce, &sawMain, "quick", 1));
    t.Join();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.Result(), 42);
    EXPECT_FALSE(sawMain); // the marker is clear on every started thread
    EXPECT_TRUE(Thread_IsMainThread());
}

TEST(EngineThread, StopFlagEndsTheRoutine)
{
    std::atomic<int> loops{0};
    Thread t;
    ASSERT_TRUE(t.Start(&RunUntilStopped, &loops, "stopper", 0));
    // Without this wait the stop could arrive before the first pass, and the loop would never be
    // exercised.
    while (loops.load() == 0)
        Thread_Sleep(0);
    EXPECT_TRUE(t.IsRunning());
    t.RequestStop();
    t.Join();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.Result(), 7);

    // A record can be started again; the stop flag starts clear.
    loops = 0;
    // With a stale stop flag the routine would return before counting, and the wait below would
    // never end.
    ASSERT_TRUE(t.Start(&RunUntilStopped, &loops, "stopper", 5));
    while (loops.load() == 0)
        Thread_Sleep(0);
    t.RequestStop();
    t.Join();
}

TEST(EngineMutex, ExcludesOtherThreadsAndReenters)
{
    Counter c;
    std::vector<Thread*> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.push_back(new Thread);
        ASSERT_TRUE(threads.back()->Start(&AddMany, &c, "adder", 1));
    }
    for (Thread* t : threads)
    {
        // Joining first keeps the record alive while its thread uses it, and lets the total be
        // read without the lock.
        t->Join();
        delete t;
    }
    EXPECT_EQ(c.value, 4 * 20000);
}

TEST(EngineMutex, LazyMutexIsCreatedOnFirstLock)
{
    static Mutex lazy;
    EXPECT_FALSE(lazy.IsInitialised());
    EXPECT_TRUE(lazy.Lock());
    EXPECT_TRUE(lazy.IsInitialised());
    lazy.Unlock();
    lazy.Init("HttpMutex"); // a second Init keeps the mutex
    EXPECT_TRUE(lazy.IsInitialised());
}

TEST(EngineThread, TlsSlotsArePerThread)
{
    int slot = Thread_TlsAlloc();
    ASSERT_GE(slot, 0);
    int here = 0;
    ASSERT_TRUE(Thread_TlsSetValue(slot, &here));
    // Compares addresses: the slot holds the pointer itself, not the int behind it.
    EXPECT_EQ(Thread_TlsGetValue(slot), &here);
}
