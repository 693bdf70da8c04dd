// Frame pacing: the frame-rate timer that gives the game speed, the frame loop's timing state, and the arithmetic
// that turns a target rate into a sleep or into whole vertical blanks per present.
#pragma once

#include <cstdint>

// The engine-wide game-speed timer. A rate above 0 ticks in fixed steps of 1,000,000 / rate microseconds whatever
// the real time; a rate of 0 or less is real-time mode: it ticks with the clock and measures the rate.
class FrameRateTimer
{
  public:
    // Stores the rate and restarts the timer.
    void SetFPS(double rate);
    // Last tick = now when the rate is above 0, else 0; last delta = 0.
    void Reset();
    void Tick();
    // The rate when above 0; else 1,000,000 / the last delta when there is one; else 30.
    double GetFPS() const;
    double Rate() const { return m_rate; }
    int64_t LastDelta() const { return m_lastDelta; }

  private:
    double m_rate = 0.0;
    int64_t m_lastTick = 0;
    int64_t m_lastDelta = 0;
};
extern FrameRateTimer g_FrameRateTimer;
// g_FrameRateTimer.GetFPS(), as a plain function (the game speed rooms, built-in variables and the collector read).
double Run_FrameRate();

// The frame loop's timing state (main thread only).
struct FrameLoopState
{
    bool frameWait = true;  // off: frames do not wait at all (the remote debugger's choice)
    int64_t frameClock = 0; // clock at the start of the current frame
    int64_t workStart = 0;  // clock when the previous frame's work began, after its wait
    int32_t targetFps = 60; // the rate the current frame aims at
    int32_t fps = 0;        // frames counted during the last whole second (`fps`)
    int32_t framesThisSecond = 0;
    int64_t secondStart = 0;
    int64_t stepStart = 0; // clock at the previous step
    int64_t deltaTime = 0; // microseconds since it (`delta_time`)
    double fpsReal = 0.0;  // 1,000,000 / the work time of the last frame (`fps_real`)
};
extern FrameLoopState g_FrameLoop;

// The sleep budget of a frame in microseconds: 0 in real-time mode, else 1,000,000 / target - elapsed (single
// precision), clamped to 0..1,000,000 and truncated.
int64_t Pacing_SleepBudget(int32_t targetFps, int64_t elapsed, bool realTimeMode);

// The vertical-blank choice of a frame that counts blanks: the swap interval starts at 1 with vertical sync, else 0.
// At a fixed rate, m = refresh / target rounded to the nearer whole n (a tie keeps the lower); when m lies within 0.1
// of n and n is below 5, the interval becomes max(interval, n) and the sleep is cancelled (budget 0).
struct PacingChoice
{
    int32_t swapInterval = 0;
    int64_t sleepBudget = 0;
};
PacingChoice Pacing_ChooseBlanks(float refreshRate, int32_t targetFps, bool fixedRate, bool vsync, int64_t budget);
