// The engine thread record over the host thread.
#include "Platform/Thread.h"

#include "Host/Clock/Clock.h"
#include "Host/Threads/Threads.h"
#include "Platform/Mutex.h"

// Runs a routine on a host thread and keeps its state in this record. Start fills in the data and
// flags before launching; Entry then runs on the new thread, stores the result and clears the
// running flag. Stopping is cooperative: RequestStop only sets a flag, which the routine has to
// poll.
Thread::Thread() : m_handle(new Host::Thread), m_stopMutex(new Mutex("TermMutex")) {}

Thread::~Thread()
{
    delete m_handle; // joins
    // Goes after the join, since the routine may poll StopRequested until it ends.
    delete m_stopMutex;
}

bool Thread::Start(Routine routine, void* data, const char* name, int priority)
{
    m_data = data;
    m_routine = routine;
    m_lastError = 0;
    {
        MutexGuard g(*m_stopMutex);
        m_stop = false;
    }
    // Set before the launch: a short routine can finish before Start returns, and a later store
    // would overwrite the false from Entry.
    m_running.store(true, std::memory_order_release);
    Host::ThreadPriority p = priority == 0   ? Host::ThreadPriority::BelowNormal
                             : priority == 1 ? Host::ThreadPriority::Normal
                             : priority == 2 ? Host::ThreadPriority::TimeCritical
                                             : Host::ThreadPriority::Unchanged;
    int error = 0;
    if (!m_handle->Start(&Thread::Entry, this, name, p, &error))
    {
        m_lastError = error;
        m_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void Thread::Entry(void* self)
{
    auto* t = static_cast<Thread*>(self);
    Host::SetMainThreadMarker(false);
    t->m_result = t->m_routine ? t->m_routine(t) : 0;
    // Stored after the result with release order, so a thread that sees IsRunning turn false also
    // sees m_result.
    t->m_running.store(false, std::memory_order_release);
}

void Thread::Join()
{
    m_handle->Join();
}

void Thread::RequestStop()
{
    MutexGuard g(*m_stopMutex);
    m_stop = true;
}

bool Thread::StopRequested()
{
    MutexGuard g(*m_stopMutex);
    return m_stop;
}

void Thread_Sleep(uint32_t milliseconds)
{
    // Widened first, as 5,000,000 ms times 1000 would not fit in 32 bits.
    Host::SleepMicroseconds(int64_t(milliseconds) * 1000);
}
int Thread_TlsAlloc()
{
    return Host::TlsAlloc();
}
bool Thread_TlsSetValue(int slot, void* value)
{
    return Host::TlsSetValue(slot, value);
}
void* Thread_TlsGetValue(int slot)
{
    return Host::TlsGetValue(slot);
}
void Thread_SetMainThread()
{
    Host::SetMainThreadMarker(true);
}
bool Thread_IsMainThread()
{
    return Host::IsMainThread();
}
