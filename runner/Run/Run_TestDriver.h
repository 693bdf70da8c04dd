// A whole run of the runner inside a test or a benchmark: the start-up over a game data file, frames on a fake clock
// and a null GPU device, and the end of the run, with every global put back for the next one.
#pragma once

#include "Host/Clock/Clock.h"
#include "Host/Gpu/null/NullGpu.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A fake clock for the main thread: it moves only when told to or by what the main thread sleeps on it. Other
// threads (job workers) read it too, but their sleeps are real, so their polling neither spins nor moves the time.
class RunTestClock final : public Host::Clock
{
  public:
    explicit RunTestClock(int64_t start) : m_now(start) {}
    int64_t NowMicroseconds() override { return m_now.load(std::memory_order_relaxed); }
    // The frame's time stands still while it runs; its work takes real time, as in a player's runner.
    int64_t WorkMicroseconds() override { return m_real ? m_real->NowMicroseconds() : NowMicroseconds(); }
    void SleepMicroseconds(int64_t us) override;
    void Advance(int64_t us) { m_now.fetch_add(us, std::memory_order_relaxed); }
    // Microseconds the main thread slept since the last reset.
    int64_t Slept() const { return m_slept; }
    void ResetSlept() { m_slept = 0; }
    void SetRealClock(Host::Clock* real) { m_real = real; }
    // Every sleep of the main thread wakes this many microseconds after its end, as a busy machine's timer does.
    void SetLateWake(int64_t us) { m_lateWake = us; }

  private:
    std::atomic<int64_t> m_now;
    int64_t m_lateWake = 0;
    int64_t m_slept = 0;
    Host::Clock* m_real = nullptr;
};

class RunTestDriver
{
  public:
    struct Options
    {
        std::string folder;            // the game file goes here (must exist); the caller chooses the save area
        bool windowed = false;         // a real window (the offscreen display in tests) instead of a headless run
        float refreshRate = 60.0f;     // of the null device's display
        bool countBlanks = false;      // the device waits for vertical blanks (frames may pace by blanks)
        std::vector<std::string> args; // more command-line tokens
        bool ownDevice = false; // with a window: the runner opens its own device (OpenGL) instead of the null one
    };

    RunTestDriver();
    // Finishes a run still going and puts the system clock back.
    ~RunTestDriver();
    RunTestDriver(const RunTestDriver&) = delete;
    RunTestDriver& operator=(const RunTestDriver&) = delete;

    // Writes the file, parses the command line, and runs the initialisation and the start-up (the first room starts
    // there). The compiled game must be registered before. False with the reason when the game does not start.
    bool Start(const std::vector<uint8_t>& bytes, const Options& options, std::string& error);
    // Runs up to n frames, pumping window messages between them; stops when the game ends. Returns the frames run.
    int32_t RunFrames(int32_t n);
    // The runner's own frame loop (Run_RunGame) until the game ends; its exit code.
    int32_t RunToEnd();
    // The frame loop's end (Room End and Game End while the game still runs), then the end of the run: finish,
    // shutdown and the reset of every global.
    void Finish();

    bool Running() const;
    RunTestClock& Clock() { return m_clock; }
    // The null device of a run without a device of its own; it keeps no calls until a test that reads them switches
    // its recording on.
    Host::NullGpu& Gpu() { return m_gpu; }

  private:
    RunTestClock m_clock{1000000};
    Host::NullGpu m_gpu{{640, 480}, 60.0f};
    bool m_started = false;
    bool m_loopEnded = false; // Run_RunGame ran the game end already
    int32_t m_savedMargin = 0;
};
