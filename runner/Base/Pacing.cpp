// The frame-rate timer and the pacing arithmetic of the frame.
#include "Base/Pacing.h"

#include "Platform/Timing.h"

#include <cmath>

FrameRateTimer g_FrameRateTimer;
FrameLoopState g_FrameLoop;

void FrameRateTimer::SetFPS(double rate)
{
    m_rate = rate;
    Reset();
}

void FrameRateTimer::Reset()
{
    m_lastTick = m_rate > 0.0 ? Timing_GetMicroseconds() : 0;
    m_lastDelta = 0;
}

void FrameRateTimer::Tick()
{
    // A fixed step ignores the clock and drops the fraction: at a rate of 60 it is 16,666
    // microseconds. In real-time mode the step is whatever the clock has advanced.
    const int64_t next = m_rate > 0.0 ? m_lastTick + int64_t(1000000.0 / m_rate) : Timing_GetMicroseconds();
    m_lastDelta = next - m_lastTick;
    m_lastTick = next;
}

double FrameRateTimer::GetFPS() const
{
    if (m_rate > 0.0) return m_rate;
    // Needs a positive delta: right after a reset it is 0, and the division is skipped for the
    // default.
    if (m_lastDelta > 0) return 1000000.0 / double(m_lastDelta);
    return 30.0;
}

double Run_FrameRate()
{
    return g_FrameRateTimer.GetFPS();
}

int64_t Pacing_SleepBudget(int32_t targetFps, int64_t elapsed, bool realTimeMode)
{
    if (realTimeMode || targetFps <= 0) return 0;
    // At a target of 60 with 10,000 microseconds elapsed, 16,666.67 - 10,000 leaves 6,666 after
    // truncation; a frame that overran goes negative and gets no sleep.
    float budget = 1000000.0f / float(targetFps) - float(elapsed);
    if (!(budget > 0.0f)) return 0;
    if (budget > 1000000.0f) budget = 1000000.0f;
    return int64_t(budget);
}

PacingChoice Pacing_ChooseBlanks(float refreshRate, int32_t targetFps, bool fixedRate, bool vsync, int64_t budget)
{
    PacingChoice choice{vsync ? 1 : 0, budget};
    if (!fixedRate || targetFps <= 0) return choice;
    const float m = refreshRate / float(targetFps);
    float n = std::floor(m);
    float d = m - n;
    // With 143.9 Hz and a target of 48, m is about 2.998: n moves from 2 to 3 and d from 0.998 to
    // 0.002, so three blanks replace the sleep. With 144 Hz and 60, d is 0.4 and the sleep stays.
    if (d > 1.0f - d)
    {
        n = std::ceil(m);
        d = 1.0f - d;
    }
    if (d < 0.1f && n < 5.0f)
    {
        if (int32_t(n) > choice.swapInterval) choice.swapInterval = int32_t(n);
        choice.sleepBudget = 0;
    }
    return choice;
}
