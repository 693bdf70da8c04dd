// Scaffold of the profiler: what the main loop, the start-up and the interpreter use of it.
#pragma once

#include <cstdint>

struct ProfilerScaffold
{
    // The start of the main loop: a profile is asked for when a dump file or a frame count is given.
    void (*setup)(const char* dumpFile, int32_t frames) = nullptr;
    // Whether markers are being recorded now.
    bool (*profiling)() = nullptr;
    // A marker of a group around a piece of work, and its end.
    void (*push)(int32_t group, int32_t id) = nullptr;
    void (*pop)() = nullptr;
    // A breakpoint holds the game: its time is not counted.
    void (*setSuspended)(bool suspended) = nullptr;
    // The frame and its step.
    void (*beginFrame)() = nullptr;
    void (*endFrame)() = nullptr;
    void (*beginStep)() = nullptr;
    void (*endStep)() = nullptr;
    // Microseconds the profiler spent in the previous frame (the frame's wait does not count them).
    int64_t (*ownTime)() = nullptr;
    // The end of the run: the asked-for dump is written.
    void (*finish)() = nullptr;
};
extern ProfilerScaffold g_ProfilerScaffold;

// Puts the default back into every null hook: nothing is ever profiled; a profile asked for at the start of the main
// loop says once in the debug console that the profiler is missing.
void ProfilerScaffold_Install();
