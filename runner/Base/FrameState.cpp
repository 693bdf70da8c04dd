// The frame's display state, its binding to a host GPU device and the run lock.
#include "Base/FrameState.h"

#include "Host/Gpu/Gpu.h"

DisplayState g_DisplayState;
int64_t g_DrawnStepCount = 0;
Mutex g_RunLock;

namespace
{

Host::GpuDevice* g_device = nullptr;
// The display may have changed since it was last read (a display or window event came, or the device is new).
bool g_displayUnread = true;

} // namespace

void Run_SetSwapInterval(int32_t n)
{
    if (g_device && g_device->SwapInterval() != n) g_device->SetSwapInterval(n);
}

// The device's own view of the display: its refresh rate and whether presents really wait for blanks. Asking it is a
// round trip to the window system, so it is asked only when something may have changed the answer.
void Run_ReadDisplay()
{
    if (!g_device || !g_displayUnread) return;
    g_displayUnread = false;
    float hz = g_device->RefreshRate();
    if (hz > 0.0f) g_DisplayState.refreshRate = hz;
    g_DisplayState.fellBackToSleep = !g_device->WaitsForVerticalBlank();
}

void Run_DisplayChanged()
{
    g_displayUnread = true;
}

void Run_UseGpuDevice(Host::GpuDevice* device)
{
    g_device = device;
    g_displayUnread = true;
    Run_ReadDisplay();
}

Host::GpuDevice* Run_GpuDevice()
{
    return g_device;
}
