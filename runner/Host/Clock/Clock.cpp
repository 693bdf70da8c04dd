// Host clock on Linux: CLOCK_MONOTONIC and clock_nanosleep.
#include "Host/Clock/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace Host
{
namespace
{

class SystemClock final : public Clock
{
  public:
    int64_t NowMicroseconds() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    }
    void SleepMicroseconds(int64_t us) override
    {
        if (us <= 0) return;
        timespec ts{};
        ts.tv_sec = time_t(us / 1000000);
        ts.tv_nsec = long(us % 1000000) * 1000;
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR)
        {
        }
    }
};

SystemClock g_system;
std::atomic<Clock*> g_clock{nullptr};
std::atomic<int64_t (*)()> g_wallClock{nullptr};

} // namespace

Clock& CurrentClock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : g_system;
}

void SetClock(Clock* clock)
{
    g_clock.store(clock, std::memory_order_release);
}

int64_t WallClockSeconds()
{
    if (int64_t(*source)() = g_wallClock.load(std::memory_order_acquire)) return source();
    return int64_t(std::time(nullptr));
}

void SetWallClock(int64_t (*seconds)())
{
    g_wallClock.store(seconds, std::memory_order_release);
}

} // namespace Host
