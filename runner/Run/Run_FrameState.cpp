// The frame's display state, its binding to a host GPU device, the run lock and the phase markers.
#include "Run/Run_FrameState.h"

#include "Drawing/Draw_Overlay.h"
#include "Host/Gpu/Gpu.h"
#include "Debug/Debug_Profiler.h"

DisplayState g_DisplayState;
Mutex g_RunLock;

namespace
{

Host::GpuDevice* g_device = nullptr;

} // namespace

void Run_SetSwapInterval(int32_t n)
{
    if (g_device && g_device->SwapInterval() != n) g_device->SetSwapInterval(n);
}

// The device's own view of the display: its refresh rate and whether presents really wait for blanks.
void Run_ReadDisplay()
{
    if (!g_device) return;
    float hz = g_device->RefreshRate();
    if (hz > 0.0f) g_DisplayState.refreshRate = hz;
    g_DisplayState.fellBackToSleep = !g_device->WaitsForVerticalBlank();
}

void Run_UseGpuDevice(Host::GpuDevice* device)
{
    g_device = device;
    Run_ReadDisplay();
}

Host::GpuDevice* Run_GpuDevice()
{
    return g_device;
}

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
    g_device = nullptr;
    g_DisplayState = DisplayState{};
    Async_DropPending();
}
