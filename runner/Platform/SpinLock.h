// Small locks that need no construction at run time: the memory manager takes them before any static constructor.
#pragma once

#include <atomic>
#include <cstdint>

// A test-and-test-and-set lock. Uncontended it costs one atomic exchange; a waiter spins briefly, then yields.
class SpinLock
{
  public:
    constexpr SpinLock() = default;
    void lock()
    {
        if (!m_locked.exchange(true, std::memory_order_acquire)) return;
        LockSlow();
    }
    bool try_lock()
    {
        return !m_locked.load(std::memory_order_relaxed) && !m_locked.exchange(true, std::memory_order_acquire);
    }
    void unlock() { m_locked.store(false, std::memory_order_release); }

  private:
    void LockSlow();
    std::atomic<bool> m_locked{false};
};

// Identifies the calling thread without asking the system (the address of a thread-local byte).
inline const void* SpinLock_ThreadToken()
{
    static thread_local char token;
    return &token;
}

// A lock its owning thread may take again; it counts the depth.
class RecursiveSpinLock
{
  public:
    constexpr RecursiveSpinLock() = default;
    void lock()
    {
        const void* self = SpinLock_ThreadToken();
        if (m_owner.load(std::memory_order_relaxed) == self)
        {
            ++m_depth;
            return;
        }
        m_lock.lock();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    void unlock()
    {
        if (--m_depth != 0) return;
        m_owner.store(nullptr, std::memory_order_relaxed);
        m_lock.unlock();
    }

  private:
    SpinLock m_lock;
    std::atomic<const void*> m_owner{nullptr};
    uint32_t m_depth = 0;
};

// Scoped holder for either lock.
template <class L> class SpinGuard
{
  public:
    explicit SpinGuard(L& lock) : m_lock(lock) { m_lock.lock(); }
    ~SpinGuard() { m_lock.unlock(); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

  private:
    L& m_lock;
};
