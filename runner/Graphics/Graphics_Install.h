// Puts the graphics back end into the runner: its start-up steps, frame calls, built-in families, window requests.
#pragma once

namespace Host
{
class GpuDevice;
}

void Graphics_Install();
// Start-up on a device the caller keeps (tests run the real frame loop on the null device this way); null closes.
bool Graphics_UseDevice(Host::GpuDevice* device, int width, int height, int flags);
Host::GpuDevice* Graphics_Device();
