// Host threads run their entry once and join; markers and slots are per thread; the mutex re-enters.
#include "Host/Threads/Threads.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// Runs one host thread that fills a shared record from its own side, so the test can compare what
// the worker saw with what the starting thread still sees. The defaults are the opposite of the
// expected results, so a Record that never ran fails the checks. The slot index has to be in the
// record before Start, because the worker reads it.
struct Seen
{
    std::atomic<int> runs{0};
    bool wasMain = true;
    void* slotValue = reinterpret_cast<void*>(1);
    int slot = -1;
};

void Record(void* arg)
{
    auto* s = static_cast<Seen*>(arg);
    s->wasMain = Host::IsMainThread();
    s->slotValue = Host::TlsGetValue(s->slot);
    s->runs.fetch_add(1);
}

} // namespace

TEST(HostThreads, EntryRunsOnceOnAThreadWithItsOwnMarkerAndSlots)
{
    Host::SetMainThreadMarker(true);
    Seen seen;
    seen.slot = Host::TlsAlloc();
    ASSERT_GE(seen.slot, 0);
    ASSERT_TRUE(Host::TlsSetValue(seen.slot, &seen));

    Host::Thread t;
    int error = 0;
    // Linux keeps at most 15 bytes of a thread name, so this also checks that a long name does not
    // fail the start.
    ASSERT_TRUE(
        t.Start(&Record, &seen, "A name longer than fifteen characters", Host::ThreadPriority::BelowNormal, &error));
    t.Join();
    EXPECT_FALSE(t.Joinable());
    t.Join(); // a second join does nothing

    EXPECT_EQ(seen.runs.load(), 1);
    EXPECT_FALSE(seen.wasMain);
    EXPECT_EQ(seen.slotValue, nullptr);
    EXPECT_TRUE(Host::IsMainThread());
    EXPECT_EQ(Host::TlsGetValue(seen.slot), &seen);
    Host::SetMainThreadMarker(false);
}

TEST(HostThreads, BadSlotsAreRefusedAndTheMutexReenters)
{
    EXPECT_FALSE(Host::TlsSetValue(-1, nullptr));
    EXPECT_FALSE(Host::TlsSetValue(1 << 20, nullptr));
    EXPECT_EQ(Host::TlsGetValue(-1), nullptr);

    Host::RecursiveMutex m;
    m.Lock();
    // Taken while this thread already holds it, so two Unlock calls must follow.
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
    m.Unlock();
    EXPECT_GE(Host::HardwareConcurrency(), 1u);
}
