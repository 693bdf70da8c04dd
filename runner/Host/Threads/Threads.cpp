// Host threads on Linux: std::thread with pthread names and nice levels, thread_local markers and slots.
#include "Host/Threads/Threads.h"

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace Host
{
namespace
{

// Wraps std::thread so that a new thread sets its own priority before it runs its entry, while the
// starter gives it its name. Alongside stand per-thread facts (main-thread marker, slot values,
// stack limit) held in thread_local storage, so they need no lock. The one thing the threads share
// here is the atomic counter that hands out slot numbers. Processor counts come from the system,
// with fallbacks that keep them at 1 or more.
constexpr int kTlsSlots = 64;

// False on every thread until that thread itself calls SetMainThreadMarker.
thread_local bool t_isMainThread = false;
// Plain pointers: nothing is freed when a thread ends, so what they point to stays the business of
// whoever set them.
thread_local void* t_slots[kTlsSlots] = {};
std::atomic<int> g_nextSlot{0};

// Runs on the new thread, since Linux keeps a nice level per thread and the thread id selects it.
// From an inherited level of 0, BelowNormal gives 1 and TimeCritical asks for -5; Normal and
// Unchanged keep what was inherited.
void ApplyPriority(ThreadPriority priority)
{
    // Only lowering needs no privilege on Linux; raising is attempted and its refusal ignored.
    pid_t tid = pid_t(syscall(SYS_gettid));
    // -1 is a valid nice level as well as the error result, so only errno, cleared beforehand,
    // tells them apart.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(tid));
    if (errno != 0) return;
    switch (priority)
    {
    case ThreadPriority::BelowNormal:
        setpriority(PRIO_PROCESS, id_t(tid), nice + 1);
        break;
    case ThreadPriority::TimeCritical:
        setpriority(PRIO_PROCESS, id_t(tid), nice - 5);
        break;
    default:
        break;
    }
}

} // namespace

Thread::~Thread()
{
    Join();
}

bool Thread::Start(Entry entry, void* arg, const char* name, ThreadPriority priority, int* error)
{
    // Assigning over a joinable std::thread would terminate the process, so an earlier run is
    // waited for first; Start can block here for as long as that entry runs.
    if (m_thread.joinable()) Join();
    try
    {
        m_thread = std::thread(
            [entry, arg, priority]
            {
                ApplyPriority(priority);
                entry(arg);
            });
    }
    catch (const std::system_error& e)
    {
        if (error) *error = e.code().value();
        return false;
    }
    if (name && *name)
    {
        // Linux keeps 15 characters and a closing zero, and refuses a longer name outright instead
        // of cutting it. strncpy adds no zero when it fills the buffer, hence the explicit one.
        // The entry may already be running before its name is set.
        char shortName[16];
        std::strncpy(shortName, name, sizeof shortName - 1);
        shortName[sizeof shortName - 1] = '\0';
        pthread_setname_np(m_thread.native_handle(), shortName);
    }
    return true;
}

void Thread::Join()
{
    // A thread that waited for itself would deadlock, so a call from the thread itself returns
    // without joining.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void SetMainThreadMarker(bool isMain)
{
    t_isMainThread = isMain;
}
bool IsMainThread()
{
    return t_isMainThread;
}

std::string CurrentThreadName()
{
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return "";
    return name;
}

size_t StackHeadroom()
{
    // The lowest address of this thread's stack, asked once per thread (1: the system did not tell).
    thread_local uintptr_t low = 0;
    if (!low)
    {
        // Set before asking, so that a failure is remembered and not tried again on each call.
        low = 1;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0)
        {
            void* start = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &start, &size) == 0 && start) low = reinterpret_cast<uintptr_t>(start);
            pthread_attr_destroy(&attr);
        }
    }
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // The stack grows downwards, so the distance to its lowest address is what is left: a frame
    // 0x10000 above `low` gives 65536 bytes. The comparison keeps the unsigned subtraction from
    // wrapping.
    return low > 1 && here > low ? here - low : SIZE_MAX;
}

int TlsAlloc()
{
    // Slots are not given back, so the counter only climbs: the 64th call gets 63 and later ones
    // -1. Relaxed order is enough because only the uniqueness of the number matters.
    int slot = g_nextSlot.fetch_add(1, std::memory_order_relaxed);
    return slot < kTlsSlots ? slot : -1;
}

bool TlsSetValue(int slot, void* value)
{
    if (slot < 0 || slot >= kTlsSlots) return false;
    t_slots[slot] = value;
    return true;
}

void* TlsGetValue(int slot)
{
    return slot >= 0 && slot < kTlsSlots ? t_slots[slot] : nullptr;
}

unsigned HardwareConcurrency()
{
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

unsigned UsableProcessors()
{
    // The mask is sized for the machine's processors; a larger one is tried when the system asks for more.
    for (int count = int(HardwareConcurrency()) < 1024 ? 1024 : int(HardwareConcurrency()); count <= (1 << 16);
         count *= 2)
    {
        cpu_set_t* set = CPU_ALLOC(count);
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(count);
        CPU_ZERO_S(bytes, set);
        // Process id 0 means the calling thread. EINVAL reports a mask too small for the kernel,
        // and the loop then doubles it, from 1024 to 2048 and so on up to 65536; any other error
        // ends the search.
        const int rc = sched_getaffinity(0, bytes, set);
        const int usable = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
        // Saved at once, because freeing the set may change errno.
        const int error = errno;
        CPU_FREE(set);
        if (rc == 0) return usable > 0 ? unsigned(usable) : 1;
        if (error != EINVAL) break;
    }
    return HardwareConcurrency();
}

void YieldThread()
{
    std::this_thread::yield();
}

} // namespace Host
