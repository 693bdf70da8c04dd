// Clock and sleep on a fake clock: caps, the timer part of a precise sleep and its spin budget.
#include "Host/Clock/Clock.h"
#include "Platform/Timing.h"

#include <gtest/gtest.h>

namespace
{

int g_pumps = 0;
void CountPump()
{
    ++g_pumps;
}
Host::FakeClock* g_backwardsClock = nullptr;

class TimingFake : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Host::SetClock(&clock);
        Timing_Init();
        savedMargin = g_SleepMargin;
        g_pumps = 0;
        g_pfnProcessMessages = &CountPump;
    }
    void TearDown() override
    {
        g_pfnProcessMessages = nullptr;
        g_SleepMargin = savedMargin;
        Host::SetClock(nullptr);
    }
    Host::FakeClock clock{5000000};
    int32_t savedMargin = 10;
};

struct SleepCase
{
    int64_t request;
    bool precise;
    int32_t marginMs;
    int64_t timerWait; // time spent in the host's sleep
    int64_t elapsed;   // total time the sleep took
};

} // namespace

TEST_F(TimingFake, ClockCountsFromInit)
{
    EXPECT_EQ(Timing_GetMicroseconds(), 0);
    clock.Advance(1234);
    EXPECT_EQ(Timing_GetMicroseconds(), 1234);
}

TEST_F(TimingFake, SleepBudgets)
{
    const SleepCase cases[] = {
        {0, false, 10, 0, 0},
        {-5, true, 10, 0, 0},
        {1500, false, 10, 1500, 1500},
        {5000000, false, 10, 3000000, 3000000}, // capped at 3 s
        {5000000, true, 10, 2990000, 3000000},  // capped, then all but the margin on the timer
        {8000, true, 10, 0, 8000},              // margin longer than the wait: all spin
        {8000, true, 2, 6000, 8000},            // 6 ms on the timer, then spin to 8 ms
        {8500, true, 2, 6500, 8500},            // the timer stops the margin short, to the microsecond
        {8000, true, 0, 8000, 8000},
    };
    clock.SetStepPerRead(7);
    for (const SleepCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "request " << c.request << " precise " << c.precise << " margin " << c.marginMs);
        g_SleepMargin = c.marginMs;
        const int64_t sleptBefore = clock.Slept();
        const int64_t before = Timing_GetMicroseconds();
        Timing_Sleep(c.request, c.precise);
        const int64_t after = Timing_GetMicroseconds();
        EXPECT_EQ(clock.Slept() - sleptBefore, c.timerWait);
        // The spin stops at the first read at or past the end; each read moves the fake clock by 7.
        EXPECT_GE(after - before, c.elapsed);
        EXPECT_LT(after - before, c.elapsed + 30);
    }
}

TEST_F(TimingFake, PreciseSpinPumpsMessagesAndStopsWhenTheClockGoesBack)
{
    g_SleepMargin = 10;
    clock.SetStepPerRead(1000);
    Timing_Sleep(4000, true);
    EXPECT_GE(g_pumps, 3);
    EXPECT_LE(g_pumps, 5);

    // A clock that jumps back ends the spin at once.
    g_backwardsClock = &clock;
    clock.SetStepPerRead(0);
    g_pfnProcessMessages = [] { g_backwardsClock->Advance(-1000000); };
    Timing_Sleep(9000, true); // would spin forever on a stopped clock if the backwards check were missing
    SUCCEED();
}

TEST(TimingSystem, RealClockAdvancesAndNeverGoesBack)
{
    Timing_Init();
    int64_t last = Timing_GetMicroseconds();
    EXPECT_GE(last, 0);
    for (int i = 0; i < 1000; ++i)
    {
        int64_t now = Timing_GetMicroseconds();
        ASSERT_GE(now, last);
        last = now;
    }
}
