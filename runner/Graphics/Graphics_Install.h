// Puts the graphics back end into the runner: its start-up steps, frame calls, built-in families, window requests.
#pragma once

namespace Host
{
class GpuDevice;
}

#include <cstdint>
#include <memory>

// The graphics device's flag for the window and the splash drawer.
void Graphics_Install();
// The "Gpu3D.." family: the matrix, vertex format and vertex built-ins.
void Graphics_Register3DBuiltins();
// "Init Graphics": the run's device (Run_UseGpuDevice) or else the first that opens on the game window ("null" for a
// headless run). False when none opens.
bool Graphics_Startup();
// Tests: what the start-up puts between the game and the device it opens on the game window (nullptr: nothing).
using GraphicsDeviceWrap = std::unique_ptr<Host::GpuDevice> (*)(std::unique_ptr<Host::GpuDevice> opened);
void Graphics_SetDeviceWrap(GraphicsDeviceWrap wrap);
// A frame of the start-up splash: started, cleared to a colour (0xAARRGGBB), then ended and presented.
void Graphics_SplashBegin();
void Graphics_SplashClear(uint32_t argb);
void Graphics_SplashEnd();
// The render states the game starts from (the end of PrepareGame).
void Graphics_InitRenderStates();
// Vertex formats and buffers, shaders and the device (the run's shutdown).
void Graphics_ShutdownDisplay();
// The window system went away with the device's context: the device is left as it is (releasing anything of it would
// call into the lost context) and every later graphics call goes to a null device of the same size.
void Graphics_AbandonDevice();
// Start-up on a device the caller keeps (tests run the real frame loop on the null device this way); null closes.
bool Graphics_UseDevice(Host::GpuDevice* device, int width, int height, int flags);
Host::GpuDevice* Graphics_Device();
