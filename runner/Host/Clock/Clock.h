// Host clock: monotonic microseconds and sleeping, with an injectable fake for tests.
#pragma once

#include <cstdint>

namespace Host
{

// A source of time. The process uses the monotonic system clock unless a test installs another.
class Clock
{
  public:
    virtual ~Clock() = default;
    virtual int64_t NowMicroseconds() = 0;          // monotonic, arbitrary origin
    virtual void SleepMicroseconds(int64_t us) = 0; // coarse: may wake late, never early
    // The time work takes, for a budget of work within a frame: the same clock, unless the clock stands still while
    // the frame runs (a test's), where it is the system clock's.
    virtual int64_t WorkMicroseconds() { return NowMicroseconds(); }
};

// The clock in force (the system clock by default).
Clock& CurrentClock();
// Installs a clock for the whole process (tests); null restores the system clock.
void SetClock(Clock* clock);

// The calendar clock: whole seconds since 1 January 1970 00:00 UTC (the system's real time unless a test installs a
// source; null restores it).
int64_t WallClockSeconds();
void SetWallClock(int64_t (*seconds)());

inline int64_t NowMicroseconds()
{
    return CurrentClock().NowMicroseconds();
}
inline int64_t WorkMicroseconds()
{
    return CurrentClock().WorkMicroseconds();
}
inline void SleepMicroseconds(int64_t us)
{
    CurrentClock().SleepMicroseconds(us);
}

// A clock that only moves when told to, or by the time slept on it.
class FakeClock final : public Clock
{
  public:
    explicit FakeClock(int64_t start = 0) : m_now(start) {}
    int64_t NowMicroseconds() override { return m_now += m_stepPerRead; }
    void SleepMicroseconds(int64_t us) override
    {
        if (us > 0) m_now += us;
        m_slept += us > 0 ? us : 0;
    }
    void Advance(int64_t us) { m_now += us; }
    void SetStepPerRead(int64_t us) { m_stepPerRead = us; } // lets spin loops make progress
    int64_t Slept() const { return m_slept; }

  private:
    int64_t m_now;
    int64_t m_stepPerRead = 0;
    int64_t m_slept = 0;
};

} // namespace Host
