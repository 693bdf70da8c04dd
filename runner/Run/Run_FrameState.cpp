// The frame's display state, its binding to a host GPU device, the run lock and the phase markers.
#include "Run/Run_FrameState.h"

#include "Drawing/Draw_Overlay.h"
#include "Debug/Debug_Profiler.h"

RunPhaseMarker::RunPhaseMarker(const char* bar, uint32_t colour, int32_t profilerId)
    : m_bar(bar != nullptr), m_marker(profilerId >= 0 && g_ProfilerOn)
{
    if (m_bar) DebugOverlay_PushTimeBar(colour, bar);
    if (m_marker) g_Profiler.PushMarker(PROFILE_ENGINE, uint32_t(profilerId));
}

RunPhaseMarker::~RunPhaseMarker()
{
    if (m_marker) g_Profiler.PopMarkerIfEnabled();
    if (m_bar) DebugOverlay_PopTimeBar();
}

void Run_ResetFrameState()
{
    Run_UseGpuDevice(nullptr);
    g_DisplayState = DisplayState{};
    Async_DropPending();
}
