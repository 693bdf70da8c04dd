// Host threads: named system threads, a recursive mutex, thread-local slots and the main-thread marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Host
{

// A mutex that its owning thread may enter again; the engine's locks rely on that.
class RecursiveMutex
{
  public:
    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }

  private:
    std::recursive_mutex m_mutex;
};

enum class ThreadPriority
{
    BelowNormal,
    Normal,
    TimeCritical,
    Unchanged,
};

// A system thread with a name. Whoever starts one stops and joins it; the destructor joins as a last resort.
class Thread
{
  public:
    using Entry = void (*)(void* arg);

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(arg) on a new thread named `name` (cut to what the system keeps). On failure returns false
    // and stores the system's error number in *error when given.
    bool Start(Entry entry, void* arg, const char* name, ThreadPriority priority, int* error);
    // Waits without a time limit for the thread to end; nothing when it was never started or already joined.
    void Join();
    bool Joinable() const { return m_thread.joinable(); }

  private:
    std::thread m_thread;
};

// Bytes of the calling thread's stack still free below the caller; SIZE_MAX when the system does not tell.
size_t StackHeadroom();

// The per-thread marker that tells the main thread from the others.
void SetMainThreadMarker(bool isMain);
bool IsMainThread();
// The calling thread's name as the system knows it ("" when it has none it tells).
std::string CurrentThreadName();

// Thread-local slots: a process-wide slot number, one value per thread. Slot numbers run out after 64 (-1).
int TlsAlloc();
bool TlsSetValue(int slot, void* value);
void* TlsGetValue(int slot);

// Logical processors the system reports (at least 1).
unsigned HardwareConcurrency();
// Logical processors the calling thread may run on (its affinity mask, at least 1); the machine's count when the
// system does not tell.
unsigned UsableProcessors();

// Lets another thread run (used by spinning locks while they wait).
void YieldThread();

} // namespace Host
