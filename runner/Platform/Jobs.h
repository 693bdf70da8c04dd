// Jobs and worker threads: work queued from the frame and run in order by the least loaded worker.
#pragma once

#include "Platform/Mutex.h"
#include "Platform/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

using JobFunction = void (*)(void* data);

// One queued piece of work (from MemoryManager_Alloc, released once its function has run).
struct Job
{
    int64_t id;
    JobFunction function;
    void* reserved; // callers pass 0; never read
    void* data;
};

class JobWorker
{
  public:
    explicit JobWorker(int32_t index);
    ~JobWorker(); // releases the jobs never run; the thread must have been stopped and joined

    // Queues a job; its id, or -1 for a null function.
    int64_t Push(JobFunction function, void* reserved, void* data);
    // Takes the job at the read index and runs it outside every lock; false when none was pending.
    bool RunOne();

    int32_t Pending() const { return m_pending.load(std::memory_order_acquire); }
    int32_t State() const { return m_state.load(std::memory_order_acquire); }
    int64_t CurrentJob() const { return m_currentJob.load(std::memory_order_acquire); }
    uint32_t Capacity();
    uint32_t HighWater();
    int32_t Index() const { return m_index; }

    // Wakes the worker's thread when it sleeps idle, so that it looks at its queue and its stop flag again.
    void Wake();

    // The worker thread's routine: runs jobs until the stop flag is set, sleeping on the wake condition while idle.
    static int Body(Thread* thread);

    Thread m_thread; // user data: this worker

  private:
    Job** m_queue;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    std::atomic<int32_t> m_pending{0};
    uint32_t m_capacity = 8;
    uint32_t m_highWater = 0;
    int32_t m_index;
    std::atomic<int32_t> m_state{1}; // 1 taking work, 2 idle
    std::atomic<int64_t> m_currentJob{-1};
    Mutex m_mutex{"JobWorker"};
    // An idle worker waits here until a job is pushed or it is asked to stop; a frame without jobs costs no wake-up.
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeUp;
    bool m_sleeping = false; // under m_wakeMutex
};

class JobManager
{
  public:
    JobManager() = default;
    ~JobManager(); // stops the workers when still running
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Queues a job on the least loaded of at most 8 workers looked at; its id, or -1 when no worker took it.
    int64_t Submit(JobFunction function, void* reserved, void* data);

    JobWorker** m_workers = nullptr;
    int32_t m_workerCount = 0;
};

// Workers for this many usable logical processors: two fewer, at least one.
int32_t JobManager_WorkerCountFor(unsigned logicalProcessors);
// Creates the workers (when workerCount < 1, the count for the processors the calling thread may run on, its
// affinity); threads are not started yet.
void JobManager_Init(JobManager* manager, int32_t workerCount = 0);
// Starts every worker's thread ("Job Worker Thread", normal priority).
void JobManager_StartWorkers(JobManager* manager);
// Called by the frame before it sleeps `remaining` microseconds; returns what is left (never below 0).
int64_t JobManager_ServiceWhileWaiting(JobManager* manager, int64_t remaining);
// Asks every worker to stop, joins them, releases the jobs never run and the workers. Start-up calls it at
// shutdown, before static destructors run. The manager may be initialised again afterwards.
void JobManager_Shutdown(JobManager* manager);
