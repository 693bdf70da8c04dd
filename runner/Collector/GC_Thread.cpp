// The collector thread ("GC Thread"): releases the objects each sweep queued, paced to about once a frame.
#include "Collector/GC_Collect.h"
#include "Collector/GC_Generations.h"
#include "Collector/QoObjectBase.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Base/Pacing.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// In microseconds. It caps the pace at slow frame rates: at 10 frames per second a frame lasts
// 100000, but the deadline lies at most 40000 ahead.
constexpr int64_t kMaxWakeInterval = 40000;

Thread* g_thread = nullptr;
std::atomic<bool> g_stop{false};
std::mutex g_wakeMutex;
std::condition_variable g_wakeSignal;
// Guarded by g_wakeMutex. A request made while the thread is busy stays set, so its next sleep
// ends at once.
bool g_wakeRequested = false;

// The release of one posted batch. The arrays the previous batch queued go first: the main thread has released
// their queued elements since.
void ProcessBatch()
{
    GC_DeleteDeferredArrays(&g_GCDeferred);
    int32_t size = g_GCBatchSize.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < size; ++i)
        GC_FreeQueued(g_GCFreeQueue.objects[i], false, &g_GCDeferred);
    // Counted only after the last object is released; the release order lets a thread that reads
    // the new count with acquire see those releases as done.
    g_GCAcknowledged.fetch_add(1, std::memory_order_release);
}

void SleepMicroseconds(int64_t us)
{
    std::unique_lock<std::mutex> lock(g_wakeMutex);
    // The condition is tested before the first wait and after every wake-up, so an earlier request
    // is not lost and a spurious wake-up goes back to waiting.
    g_wakeSignal.wait_for(lock, std::chrono::microseconds(us),
                          [] { return g_wakeRequested || g_stop.load(std::memory_order_relaxed); });
    g_wakeRequested = false;
}

int GC_ThreadMain(Thread*)
{
    bool first = true;
    int64_t previous = 0;
    double estimate = 0.0;
    bool estimated = false;
    while (!g_stop.load(std::memory_order_acquire))
    {
        int64_t t = Timing_GetMicroseconds();
        bool pending = GC_BatchPending();
        bool hasDeadline = !first;
        int64_t deadline = 0;
        if (hasDeadline)
        {
            // Paced by the frames per second of the game-speed timer.
            double speed = Run_FrameRate();
            // Rates below 2 count as 1, which keeps zero and negative rates out of the division: a
            // frame then lasts 1000000 microseconds, against 16666 at 60.
            if (speed < 2.0) speed = 1.0;
            int64_t frameTime = static_cast<int64_t>(1000000.0 / speed);
            // With a batch pending the interval is the time since the previous pass began. At 60
            // frames per second, a pass that began 5000 microseconds ago puts the deadline at t +
            // 5000 instead of t + 16666.
            int64_t wait = pending ? t - previous : frameTime;
            deadline = t + std::min({wait, frameTime, kMaxWakeInterval});
        }
        if (pending)
        {
            ProcessBatch();
            g_GCCollectionTime.store(static_cast<int32_t>(Timing_GetMicroseconds() - t), std::memory_order_relaxed);
        }
        if (hasDeadline)
        {
            int64_t now = Timing_GetMicroseconds();
            double left = static_cast<double>(deadline - now);
            // The sleep approaches the time left slowly, by 2% of the difference per pass, and is
            // cut to 70% of it when above that. With 10000 left each time it runs 0, 200, 396 and
            // so on.
            if (!estimated)
                estimate = 0.0;
            else if (estimate > left * 0.7)
                estimate = left * 0.7;
            else
                estimate += (left - estimate) * 0.02;
            // The time left is negative when the batch ran past the deadline; the pass then goes
            // on without sleeping.
            if (estimate < 0.0) estimate = 0.0;
            estimated = true;
            if (estimate > 0.0) SleepMicroseconds(static_cast<int64_t>(estimate));
        }
        previous = t;
        first = false;
    }
    return 0;
}

} // namespace

void GC_StartThread()
{
    if (!g_GCEnabled || g_thread) return;
    g_stop.store(false, std::memory_order_release);
    g_thread = new Thread();
    // A failed start leaves g_thread null, so GC_WaitForBatch releases batches on the calling
    // thread.
    if (!g_thread->Start(&GC_ThreadMain, nullptr, "GC Thread", 1))
    {
        delete g_thread;
        g_thread = nullptr;
    }
}

bool GC_ThreadRunning()
{
    return g_thread && g_thread->IsRunning();
}

void GC_WakeThread()
{
    {
        // Setting the flag under the mutex keeps it from falling between the sleeper's test and
        // its wait, where the signal would be missed.
        std::lock_guard<std::mutex> lock(g_wakeMutex);
        g_wakeRequested = true;
    }
    g_wakeSignal.notify_one();
}

void GC_WaitForBatch()
{
    while (GC_BatchPending())
    {
        if (!GC_ThreadRunning())
        {
            // No thread to hand the batch to: release it here.
            ProcessBatch();
            continue;
        }
        // Repeated on every turn, because the thread may start another paced sleep before it has
        // seen the batch.
        GC_WakeThread();
        std::this_thread::yield();
    }
}

void GC_Shutdown()
{
    GC_WaitForBatch();
    GC_FlushDeferred();
    if (g_thread)
    {
        // Set before the wake-up, so that the woken thread finds it and leaves its loop.
        g_stop.store(true, std::memory_order_release);
        g_thread->RequestStop();
        GC_WakeThread();
        g_thread->Join();
        delete g_thread;
        g_thread = nullptr;
    }
    // Only after the join, when the collector thread can no longer be using this list.
    GC_DeleteDeferredArrays(&g_GCDeferred);
}

// Returns what is left of the budget in microseconds, or 0 once it is spent. A pending batch
// returns the budget untouched.
int64_t Run_FreeDeferredWhileWaiting(int64_t budget)
{
    // The collector thread appends to these lists while its batch is pending.
    if (GC_BatchPending()) return budget;
    int64_t start = Timing_GetMicroseconds();
    int32_t deleted = 0;
    for (GCThreadFreeList& list : g_GCThreadFreeLists)
    {
        while (list.head)
        {
            QoObjectBase* object = list.head;
            // Unlinked before the delete, so the list is whole whenever the function returns
            // early.
            list.head = object->m_nextFree;
            if (list.head)
                list.head->m_prevFree = nullptr;
            else
                list.tail = nullptr;
            delete object;
            // The clock is read on every eighth deletion only, so the budget can be overrun by the
            // deletions in between.
            if (++deleted % 8 == 0 && Timing_GetMicroseconds() - start > budget) return 0;
        }
    }
    int64_t left = budget - (Timing_GetMicroseconds() - start);
    return left > 0 ? left : 0;
}
