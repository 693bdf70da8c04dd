// Frame pacing: the sleep budget, whole vertical blanks per present, the frame-rate timer, and frames on the fake
// clock and the null device at the room speed, the game speed and in real-time mode.
#include "Run/FrameDriver.h"

#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_FrameState.h"
#include "Base/Pacing.h"

#include <algorithm>

using namespace frame_test;

namespace
{

TEST(Pacing, WholeBlanksReplaceTheSleepOnlyNearASmallWholeRatio)
{
    struct Row
    {
        float refresh;
        int32_t target;
        bool fixedRate, vsync;
        int32_t swapInterval;
        int64_t budget; // of 5000 given
    };
    const Row rows[] = {
        {60, 30, true, true, 2, 0},     // every second blank
        {60, 30, true, false, 2, 0},    // the same without vertical sync
        {60, 60, true, false, 1, 0},    // one blank per frame
        {144, 60, true, true, 1, 5000}, // m = 2.4: sleeps
        {60, 50, true, true, 1, 5000},  // m = 1.2: sleeps
        {90, 60, true, true, 1, 5000},  // m = 1.5: a tie keeps 1, still 0.5 away
        {60, 240, true, true, 1, 5000}, // m = 0.25: sleeps
        {60, 1000, true, true, 1, 0},   // m = 0.06: no sleep, the vertical-sync interval
        {60, 1000, true, false, 0, 0},  // the same without vertical sync
        {300, 60, true, true, 1, 5000}, // m = 5: not below 5
        {59.95f, 30, true, true, 2, 0}, // within 0.1 of 2
        {60, 30, false, true, 1, 5000}, // real-time mode: no blank pacing
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << r.refresh << " Hz, " << r.target << " fps, fixed " << r.fixedRate << ", vsync " << r.vsync);
        const PacingChoice c = Pacing_ChooseBlanks(r.refresh, r.target, r.fixedRate, r.vsync, 5000);
        EXPECT_EQ(c.swapInterval, r.swapInterval);
        EXPECT_EQ(c.sleepBudget, r.budget);
    }
}

TEST(Pacing, SleepBudgetIsTheRestOfTheFrameWithinOneSecond)
{
    EXPECT_EQ(Pacing_SleepBudget(60, 0, false), 16666);
    EXPECT_EQ(Pacing_SleepBudget(60, 6666, false), 10000);
    EXPECT_EQ(Pacing_SleepBudget(60, 20000, false), 0) << "a late frame does not sleep";
    EXPECT_EQ(Pacing_SleepBudget(1, 0, false), 1000000);
    EXPECT_EQ(Pacing_SleepBudget(1, -5000000, false), 1000000) << "never more than a second";
    EXPECT_EQ(Pacing_SleepBudget(60, 0, true), 0) << "real-time mode never sleeps";
}

TEST(Pacing, FrameRateTimerTicksInFixedStepsOrMeasuresTheRealRate)
{
    Host::FakeClock clock(500);
    Host::SetClock(&clock);
    Timing_Init();
    FrameRateTimer t;
    t.SetFPS(50);
    clock.Advance(7);
    t.Tick();
    EXPECT_EQ(t.LastDelta(), 20000) << "a fixed step whatever the clock says";
    EXPECT_EQ(t.GetFPS(), 50.0);

    t.SetFPS(0);
    EXPECT_EQ(t.GetFPS(), 30.0);
    t.Tick();
    clock.Advance(25000);
    t.Tick();
    EXPECT_EQ(t.GetFPS(), 40.0);
    Host::SetClock(nullptr);
    Timing_Init();
}

class FramePacing : public FrameRun
{
  protected:
    bool StartOneRoom(int32_t runtimeMajor, uint32_t gameSpeed, int32_t roomSpeed, RunTestDriver::Options options = {})
    {
        FixtureGame g(runtimeMajor);
        g.Writer().header.gameSpeed = gameSpeed;
        g.Object("Probe", {kStep});
        gamedata::RoomDesc room{.name = "rmPace", .speed = roomSpeed};
        room.instances.push_back(Place(0, 10, 10, 100001));
        g.Room(room);
        return Start(g, options);
    }
};

TEST_F(FramePacing, FramesSleepTheRestOfEachFrameAtTheGameSpeed)
{
    ASSERT_TRUE(StartOneRoom(2, 50, 30));
    Driver().Clock().ResetSlept();
    EXPECT_EQ(Run_Frame(), 50);
    Run_Frame();
    Run_Frame();
    EXPECT_EQ(Driver().Clock().Slept(), 3 * 20000) << "the game speed, not the room speed";
    EXPECT_EQ(Driver().Gpu().Count().presents, 3);
}

TEST_F(FramePacing, WithoutLayersTheRoomSpeedPacesAndZeroBecomesOne)
{
    ASSERT_TRUE(StartOneRoom(1, 50, 0));
    Driver().Clock().ResetSlept();
    EXPECT_EQ(Run_Frame(), 1);
    EXPECT_EQ(Room_Current->speed, 1);
    EXPECT_EQ(Driver().Clock().Slept(), 1000000);
}

TEST_F(FramePacing, CountingBlanksPresentsEverySecondBlankForHalfTheRefreshRate)
{
    RunTestDriver::Options options;
    options.countBlanks = true;
    options.refreshRate = 60;
    ASSERT_TRUE(StartOneRoom(2, 30, 30, options));
    Driver().Clock().ResetSlept();
    Frames(3);
    EXPECT_EQ(Driver().Gpu().SwapInterval(), 2);
    EXPECT_EQ(Driver().Clock().Slept(), 0);

    g_DisplayState.refreshRate = 144;
    Driver().Gpu().SetRefreshRate(144);
    g_FrameRateTimer.SetFPS(60);
    Frames(1);
    EXPECT_EQ(Driver().Gpu().SwapInterval(), 0);
    EXPECT_EQ(Driver().Clock().Slept(), 16666);
}

TEST_F(FramePacing, RealTimeModeNeverSleepsAndReportsTheMeasuredRate)
{
    ASSERT_TRUE(StartOneRoom(2, 60, 30));
    g_FrameRateTimer.SetFPS(0);
    Driver().Clock().ResetSlept();
    EXPECT_EQ(Run_Frame(), 30) << "before a second tick";
    Driver().Clock().Advance(25000);
    EXPECT_EQ(Run_Frame(), 40);
    EXPECT_EQ(Driver().Clock().Slept(), 0);
}

TEST_F(FramePacing, FpsChangesOnlyWhenTheClockCrossesASecond)
{
    ASSERT_TRUE(StartOneRoom(2, 60, 30));
    Frames(59);
    EXPECT_EQ(g_FrameLoop.fps, 0);
    EXPECT_EQ(g_FrameLoop.framesThisSecond, 59);
    Frames(2);
    EXPECT_EQ(g_FrameLoop.fps, 60);
    EXPECT_EQ(g_FrameLoop.framesThisSecond, 1) << "the first frame of the next second counts as 1";
    EXPECT_EQ(g_FrameLoop.deltaTime, 16666);
}

// Frames whose work fits their budget read the room speed although every sleep wakes late, as on a busy machine whose
// timer wakes a little after the time asked: the next sleep is that much shorter, and a frame's count goes to the
// second it was due in. Work longer than the budget reads the rate the frames really come at.
TEST_F(FramePacing, FramesThatFitTheirBudgetReadTheRoomSpeedThoughSleepsWakeLate)
{
    struct Row
    {
        int64_t work, lateWake;
        int32_t lowest, highest; // of every second's count after the first three
    };
    const Row rows[] = {
        {0, 0, 60, 61},
        {5000, 700, 60, 61},
        {12000, 1500, 60, 61},
        {16000, 600, 60, 61},
        {16000, 4000, 60, 61}, // later than the budget left: the frames after it do not sleep
                               // until back on time
        {16500, 1000, 60, 61},
        {25000, 0, 40, 40},    // every frame takes 25 ms: 40 a second
        {19000, 3000, 52, 54}, // 19 ms of work, never sleeping: 52.6 a second, counted as the frames were due
    };
    ASSERT_TRUE(StartOneRoom(2, 60, 60));
    for (const Row& r : rows)
    {
        SCOPED_TRACE(::testing::Message() << r.work << " us of work, sleeps " << r.lateWake << " us late");
        Driver().Clock().SetLateWake(r.lateWake);
        int32_t lowest = 1000, highest = 0;
        for (int32_t n = 0; n < 60 * 20; ++n)
        {
            Driver().Clock().Advance(r.work);
            Run_Frame();
            if (n >= 3 * 60)
            {
                lowest = std::min(lowest, g_FrameLoop.fps);
                highest = std::max(highest, g_FrameLoop.fps);
            }
        }
        EXPECT_GE(lowest, r.lowest);
        EXPECT_LE(highest, r.highest);
    }
    Driver().Clock().SetLateWake(0);
}

} // namespace
