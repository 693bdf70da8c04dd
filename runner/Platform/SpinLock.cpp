// The waiting side of the spin lock: spin with a pause, then give the processor away.
#include "Platform/SpinLock.h"

#include "Host/Threads/Threads.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PW_CPU_PAUSE() _mm_pause()
#else
#define PW_CPU_PAUSE() ((void)0)
#endif

void SpinLock::LockSlow()
{
    for (unsigned spins = 0;; ++spins)
    {
        if (!m_locked.load(std::memory_order_relaxed) && !m_locked.exchange(true, std::memory_order_acquire)) return;
        if (spins < 64)
            PW_CPU_PAUSE();
        else
            Host::YieldThread();
    }
}
