// Clock and sleep over the host clock.
#include "Platform/Timing.h"

#include "Host/Clock/Clock.h"

#include <atomic>

// The monotonic timer wakes well within a millisecond of its time here, so one millisecond of spin is enough.
int32_t g_SleepMargin = 1;
void (*g_pfnProcessMessages)() = nullptr;

namespace
{

constexpr int64_t kMaxSleepMicroseconds = 3000000;

std::atomic<int64_t> g_startCount{0};

} // namespace

void Timing_Init()
{
    g_startCount.store(Host::NowMicroseconds(), std::memory_order_relaxed);
}

int64_t Timing_GetMicroseconds()
{
    return Host::NowMicroseconds() - g_startCount.load(std::memory_order_relaxed);
}

int64_t Timing_GetWorkMicroseconds()
{
    return Host::WorkMicroseconds();
}

void Timing_Sleep(int64_t microseconds, bool precise)
{
    if (microseconds <= 0) return;
    if (microseconds > kMaxSleepMicroseconds) microseconds = kMaxSleepMicroseconds;
    if (!precise)
    {
        Host::SleepMicroseconds(microseconds);
        return;
    }
    const int64_t start = Timing_GetMicroseconds();
    const int64_t end = start + microseconds;
    // The timer wait stops the margin short of the end, to the microsecond, so the spin never runs longer than the
    // margin (a wait cut to whole milliseconds would add up to one more millisecond of spinning).
    const int64_t coarse = microseconds - int64_t(g_SleepMargin) * 1000;
    if (coarse > 0) Host::SleepMicroseconds(coarse);
    for (;;)
    {
        if (g_pfnProcessMessages) g_pfnProcessMessages();
        const int64_t now = Timing_GetMicroseconds();
        if (now < start || now >= end) break;
    }
}
