// The engine mutex: recursive for its owning thread; the name given at creation is for readers only.
#pragma once

#include <atomic>

namespace Host
{
class RecursiveMutex;
}

class Mutex
{
  public:
    // A mutex made with no name stays empty until Init (global mutexes made on first use).
    constexpr Mutex() = default;
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Creates the underlying lock unless it exists; safe when several threads race to do it.
    void Init(const char* name);
    bool IsInitialised() const { return m_section.load(std::memory_order_acquire) != nullptr; }

    // Enters the mutex (creating it when still empty); always true.
    bool Lock();
    void Unlock();

  private:
    std::atomic<Host::RecursiveMutex*> m_section{nullptr};
};

// Holds a mutex for a scope.
class MutexGuard
{
  public:
    explicit MutexGuard(Mutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~MutexGuard() { m_mutex.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

  private:
    Mutex& m_mutex;
};
