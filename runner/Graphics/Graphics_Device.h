// The graphics device and the frame: start-up, frame start and end, the present copy, loss and shutdown.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <cstdint>

// Creation flags of GR_D3D_Init.
inline constexpr int32_t GR_FLAG_FULLSCREEN = 0x1;
inline constexpr int32_t GR_FLAG_VSYNC = 0x2;
inline constexpr int32_t GR_FLAG_INTERPOLATE = 0x8;
inline constexpr int32_t GR_FLAG_KEEP_ASPECT = 0x10;
inline constexpr int32_t GR_FLAG_SHOW_ONCE = 0x4000;

struct GraphicsGlobals
{
    Host::GpuDevice* device = nullptr;
    uint64_t generation = 0; // the device generation our objects were made for
    int32_t flags = 0;
    int32_t windowWidth = 640, windowHeight = 480;
    int32_t swapWidth = 640, swapHeight = 480;
    int32_t screenLimitWidth = 640, screenLimitHeight = 480;
    int32_t displayWidth = 640, displayHeight = 480;
    int32_t graphicsWidth = 640, graphicsHeight = 480;
    bool fullscreenRequested = false, fullscreenAchieved = false;
    bool deviceLost = false;
    bool vsync = true;
    int32_t aaSupported = 0; // bits 2, 4, 8, 16
    int32_t aaRequested = 0;
    bool firstPresent = true;
    bool frameOpen = false;
    uint64_t frames = 0;
    int64_t presentTime = 0; // microseconds spent presenting in the last frame
    int64_t waitTime = 0;
    bool textureInterpolation = false;
    bool keepAspect = false;
    bool newerDataFormat = true; // game data header major version above 1
    int32_t viewport[4] = {0, 0, 640, 480};
};
extern GraphicsGlobals g_Graphics;

// The block every running copy of the program would share on the original platform; per process here.
struct SharedBlock
{
    uint8_t focus = 1;
    uint8_t fullscreenActive = 0;
    uint8_t reserved[6] = {};
    uint64_t value = 0;
};
extern SharedBlock g_SharedBlock;

// Start-up on a device: sizes, special textures, built-in shaders, states, default view. False without a device.
bool GR_D3D_Init(Host::GpuDevice* device, int32_t width, int32_t height, int32_t flags);
bool GR_D3D_CreateDevice(Host::GpuDevice* device, int32_t width, int32_t height, int32_t flags);
void GR_D3D_ResizeSwapChain(int32_t width, int32_t height, int32_t flags);
bool GR_D3D_StartFrame();
bool GR_D3D_EndFrame(bool present);
bool GR_D3D_Present();
void GR_D3D_PresentScreenTexture();
// Reports a failed device call on the debug console (once the device is lost, nothing more is reported).
void GR_D3D_CheckResult(bool ok, const char* call, const char* file, int line);
void GR_D3D_RecoverLostDevice();
void GR_D3D_Shutdown();
void GR_Shutdown();
void GR_D3D_ResetStates();
void GR_GetSize(int32_t& width, int32_t& height);
uint32_t GR_GetPixel(int32_t x, int32_t y);
int32_t GR_D3D_GetScreenWidth();
int32_t GR_D3D_GetScreenHeight();
int32_t GR_D3D_GetDisplayWidth();
int32_t GR_D3D_GetDisplayHeight();
void GR_D3D_BeforeModalDialog();
// The size of the room being drawn (1 x 1 without one).
void GR_CurrentRoomSize(int32_t& width, int32_t& height);
// Everything back to the state before start-up (tests).
void GR_ResetForTests();
