// The engine thread record: starts a routine on a worker thread, lets its owner ask it to stop, and joins it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Host
{
class Thread;
}
class Mutex;

class Thread
{
  public:
    // The routine receives the record; its result is the thread's result.
    using Routine = int (*)(Thread* thread);

    Thread();
    ~Thread(); // joins a thread still running: stop it first
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Priority 0 below normal, 1 normal, 2 time critical, other values leave it. False when the system refused:
    // LastError() then holds its reason and the record is not running.
    bool Start(Routine routine, void* data, const char* name, int priority);
    void Join();

    // The owner sets the stop flag; the routine polls it. Both go through the stop mutex ("TermMutex").
    void RequestStop();
    bool StopRequested();

    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    int32_t LastError() const { return m_lastError; }
    void* Data() const { return m_data; }
    int Result() const { return m_result; }

  private:
    static void Entry(void* self);

    Host::Thread* m_handle;
    int32_t m_lastError = 0;
    bool m_stop = false;
    std::atomic<bool> m_running{false};
    void* m_data = nullptr;
    Routine m_routine = nullptr;
    Mutex* m_stopMutex;
    int m_result = 0;
};

// Thin calls: sleep the calling thread (on the host clock), and process-wide thread-local slots.
void Thread_Sleep(uint32_t milliseconds);
int Thread_TlsAlloc();
bool Thread_TlsSetValue(int slot, void* value);
void* Thread_TlsGetValue(int slot);
// The main-thread marker: set by start-up on the main thread, clear on every thread a Thread record starts.
void Thread_SetMainThread();
bool Thread_IsMainThread();
