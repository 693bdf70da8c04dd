// Job queues of the worker threads: the ring buffer that doubles, the worker body, the choice of worker.
#include "Platform/Jobs.h"

#include "Host/Threads/Threads.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Queues function pointers on worker threads and runs them there, each worker emptying its own
// ring buffer in order of arrival. Submit picks a worker by its pending count, Push stores the job
// and wakes the thread, and that thread's Body loop takes it out through RunOne. m_mutex guards
// the ring and m_wakeMutex the sleeping flag; Push holds the first while it takes the second, so
// code under m_wakeMutex must not ask for m_mutex. Init comes before StartWorkers, and jobs queued
// between the two wait for the threads.
std::atomic<int64_t> g_nextJobId{0};

} // namespace

JobWorker::JobWorker(int32_t index)
    : m_queue(static_cast<Job**>(MemoryManager_Alloc(8 * sizeof(Job*), __FILE__, __LINE__, true))), m_index(index)
{
}

JobWorker::~JobWorker()
{
    MutexGuard g(m_mutex);
    while (m_pending.load(std::memory_order_relaxed) > 0)
    {
        MemoryManager_Free(m_queue[m_read]);
        m_read = (m_read + 1) % m_capacity;
        m_pending.fetch_sub(1, std::memory_order_acq_rel);
    }
    MemoryManager_Free(m_queue);
}

int64_t JobWorker::Push(JobFunction function, void* reserved, void* data)
{
    if (!function) return -1;
    auto* job = static_cast<Job*>(MemoryManager_Alloc(sizeof(Job), __FILE__, __LINE__, true));
    if (!job) return -1;
    // One counter serves all workers, so ids are unique across queues and -1 stays free to mean
    // failure.
    job->id = g_nextJobId.fetch_add(1, std::memory_order_relaxed);
    job->function = function;
    job->reserved = reserved;
    job->data = data;

    MutexGuard g(m_mutex);
    uint32_t pending = uint32_t(m_pending.load(std::memory_order_relaxed));
    // One slot stays empty: with capacity 8, the eighth job finds 7 pending and doubles the ring
    // first. Equal read and write indexes therefore mean an empty queue.
    if (pending >= m_capacity - 1)
    {
        uint32_t old = m_capacity;
        uint32_t grown = old ? old * 2 : 2;
        auto* queue = static_cast<Job**>(MemoryManager_ReAlloc(m_queue, grown * sizeof(Job*), __FILE__, __LINE__));
        if (!queue)
        {
            // A failed reallocation leaves the old ring in place, so just the new job is dropped.
            MemoryManager_Free(job);
            return -1;
        }
        m_queue = queue;
        m_capacity = grown;
        // With capacity 8, read 5 and write 4, the jobs sit in slots 5 to 7 and 0 to 3. Slots 0 to
        // 3 are copied to 8 to 11 and write becomes 12.
        if (m_write < m_read)
        {
            // The wrapped part moves behind the old entries, so the jobs keep their order.
            std::memcpy(m_queue + old, m_queue, m_write * sizeof(Job*));
            m_write += old;
        }
    }
    m_queue[m_write] = job;
    m_write = (m_write + 1) % m_capacity;
    int32_t now = m_pending.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (uint32_t(now) > m_highWater) m_highWater = uint32_t(now);
    const int64_t id = job->id;
    Wake();
    return id;
}

void JobWorker::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        // A worker that is not asleep tests its pending count and stop flag again under
        // m_wakeMutex before it waits, so it needs no signal.
        if (!m_sleeping) return;
    }
    m_wakeUp.notify_one();
}

bool JobWorker::RunOne()
{
    Job* job = nullptr;
    {
        MutexGuard g(m_mutex);
        if (m_pending.load(std::memory_order_relaxed) == 0) return false;
        job = m_queue[m_read];
        m_read = (m_read + 1) % m_capacity;
        m_pending.fetch_sub(1, std::memory_order_acq_rel);
    }
    m_currentJob.store(job->id, std::memory_order_release);
    // The job has already left the pending count, which covers waiting jobs and not the one
    // running. Its data stays the business of the function; just the Job itself is freed below.
    job->function(job->data);
    m_currentJob.store(-1, std::memory_order_release);
    MemoryManager_Free(job);
    return true;
}

uint32_t JobWorker::Capacity()
{
    MutexGuard g(m_mutex);
    return m_capacity;
}

uint32_t JobWorker::HighWater()
{
    MutexGuard g(m_mutex);
    return m_highWater;
}

int JobWorker::Body(Thread* thread)
{
    auto* worker = static_cast<JobWorker*>(thread->Data());
    while (!thread->StopRequested())
    {
        if (worker->Pending() == 0)
        {
            worker->m_state.store(2, std::memory_order_release);
            std::unique_lock<std::mutex> lock(worker->m_wakeMutex);
            // Push raises the pending count before it looks for a sleeper under this mutex, and the stop request
            // comes before Wake, so neither is missed between the test and the wait.
            worker->m_sleeping = true;
            worker->m_wakeUp.wait(lock, [&] { return worker->Pending() > 0 || thread->StopRequested(); });
            worker->m_sleeping = false;
            continue;
        }
        worker->m_state.store(1, std::memory_order_release);
        worker->RunOne();
    }
    return 0;
}

int64_t JobManager::Submit(JobFunction function, void* reserved, void* data)
{
    const int32_t n = m_workerCount;
    if (n <= 0 || !function) return -1;
    const int32_t tries = n < 8 ? n : 8;
    JobWorker* chosen = nullptr;
    int32_t fewest = 0;
    for (int32_t i = 0; i < tries; ++i)
    {
        // Up to 8 workers are looked at in index order; with more, 8 random picks are made, which
        // may repeat.
        JobWorker* candidate = n <= 8 ? m_workers[i] : m_workers[std::rand() % n];
        int32_t pending = candidate->Pending();
        if (pending == 0)
        {
            chosen = candidate;
            break;
        }
        // A tie keeps the earlier candidate: pending counts 3, 1, 1 choose the second worker.
        if (!chosen || pending < fewest)
        {
            chosen = candidate;
            fewest = pending;
        }
    }
    return chosen ? chosen->Push(function, reserved, data) : -1;
}

JobManager::~JobManager()
{
    JobManager_Shutdown(this);
}

int32_t JobManager_WorkerCountFor(unsigned logicalProcessors)
{
    // The test also keeps the unsigned subtraction from wrapping: 3 processors give 1 worker, 4
    // give 2, 16 give 14.
    return logicalProcessors > 3 ? int32_t(logicalProcessors - 2) : 1;
}

void JobManager_Init(JobManager* manager, int32_t workerCount)
{
    if (manager->m_workers) JobManager_Shutdown(manager);
    int32_t n = workerCount > 0 ? workerCount : JobManager_WorkerCountFor(Host::UsableProcessors());
    manager->m_workers =
        static_cast<JobWorker**>(MemoryManager_Alloc(n * sizeof(JobWorker*), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < n; ++i)
        manager->m_workers[i] = new JobWorker(i);
    manager->m_workerCount = n;
}

void JobManager_StartWorkers(JobManager* manager)
{
    for (int32_t i = 0; i < manager->m_workerCount; ++i)
    {
        JobWorker* w = manager->m_workers[i];
        w->m_thread.Start(&JobWorker::Body, w, "Job Worker Thread", 1);
    }
}

int64_t JobManager_ServiceWhileWaiting(JobManager* manager, int64_t remaining)
{
    const int64_t start = Timing_GetMicroseconds();
    if (manager && manager->m_workerCount > 0 && manager->m_workers[0]->Pending() > 0)
        remaining -= Timing_GetMicroseconds() - start;
    return remaining > 0 ? remaining : 0;
}

void JobManager_Shutdown(JobManager* manager)
{
    if (!manager || !manager->m_workers) return;
    // All workers are asked to stop before the first join, so they finish their current jobs side
    // by side.
    for (int32_t i = 0; i < manager->m_workerCount; ++i)
    {
        manager->m_workers[i]->m_thread.RequestStop();
        manager->m_workers[i]->Wake();
    }
    for (int32_t i = 0; i < manager->m_workerCount; ++i)
    {
        manager->m_workers[i]->m_thread.Join();
        // The thread has ended by now, so the destructor can empty the queue without a rival.
        delete manager->m_workers[i];
    }
    MemoryManager_Free(manager->m_workers);
    manager->m_workers = nullptr;
    manager->m_workerCount = 0;
}
