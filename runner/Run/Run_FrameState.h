// The frame's own state: the display state the graphics back end keeps current, the host GPU device the run draws on,
// the global run lock, and the time bars and profiler markers around the frame's phases.
#pragma once

#include "Base/FrameState.h"
#include "Support/Async.h"
#include "Platform/Mutex.h"

#include <cstddef>
#include <cstdint>

class CRoom;
class CInstance;
struct RValue;

namespace Host
{
class GpuDevice;
}

// A debug-overlay time bar and a profiler marker (group 6) around one phase.
class RunPhaseMarker
{
  public:
    RunPhaseMarker(const char* bar, uint32_t colour, int32_t profilerId);
    explicit RunPhaseMarker(int32_t profilerId) : RunPhaseMarker(nullptr, 0, profilerId) {}
    ~RunPhaseMarker();
    RunPhaseMarker(const RunPhaseMarker&) = delete;
    RunPhaseMarker& operator=(const RunPhaseMarker&) = delete;

  private:
    bool m_bar;
    bool m_marker;
};
inline constexpr int32_t PROFILER_NONE = -1;

// The device forgotten, the display state back to its defaults, the async request list forgotten (tests, end of a
// run).
void Run_ResetFrameState();
