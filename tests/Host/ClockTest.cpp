// The host clock is monotonic and the fake clock only moves when told or slept on.
#include "Host/Clock/Clock.h"

#include <gtest/gtest.h>

TEST(HostClock, SystemClockNeverGoesBackAndSleepsAtLeastTheTime)
{
    int64_t a = Host::NowMicroseconds();
    Host::SleepMicroseconds(2000);
    int64_t b = Host::NowMicroseconds();
    EXPECT_GE(b - a, 2000);
}

TEST(HostClock, FakeClockIsInstalledAndRemoved)
{
    Host::FakeClock fake(1000);
    Host::SetClock(&fake);
    EXPECT_EQ(Host::NowMicroseconds(), 1000);
    Host::SleepMicroseconds(250);
    fake.Advance(5);
    EXPECT_EQ(Host::NowMicroseconds(), 1255);
    EXPECT_EQ(fake.Slept(), 250);
    Host::SetClock(nullptr);
    EXPECT_NE(Host::NowMicroseconds(), 1255);
}
