// The graphics device and the frame: start-up, frame brackets, the present copy, failure reports, loss, shutdown.
#include "Texture/Texture_Table.h"
#include "Graphics/Graphics_Device.h"

#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Matrix.h"
#include "Base/ProfileMarkers.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <cstring>

// Starts the graphics device, brackets each frame and brings the finished picture to the window,
// with the state shared by these steps held in g_Graphics. GR_D3D_Init has to run first; after
// that GR_D3D_StartFrame and GR_D3D_EndFrame alternate, and the latter flushes the queued vertices
// before it presents. The device carries a generation number, and a change in it at frame start
// makes GR_D3D_RecoverLostDevice drop and rebuild the objects made on the device. Shutdown
// releases those objects before the device pointer is cleared.
GraphicsGlobals g_Graphics;
SharedBlock g_SharedBlock;

namespace
{

void LogDeviceLine(std::string_view line)
{
    g_DebugConsole->Output("%.*s\n", int(line.size()), line.data());
}

void MarkAllStateObjectsDirty()
{
    g_StateObjects.flags = 0x7FFF;
}

// The device's objects for the current generation: special textures, built-in shaders, programs.
void CreateDeviceObjects()
{
    GR_RecreateSpecialTextures();
    VertexBuilder_CreateDeviceObjects();
    ShaderProgram_RecreateAll();
    // The new objects know nothing of the states set before, so the whole set is marked for
    // sending again.
    MarkAllStateObjectsDirty();
}

} // namespace

void GR_D3D_CheckResult(bool ok, const char* call, const char* file, int line)
{
    if (ok || g_Graphics.deviceLost) return;
    const char* name = file ? file : "";
    // Moves name to each separator in turn and so ends at the last one, which stays in the text:
    // "src/gfx/a.cpp" is reported as "/a.cpp".
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') name = p;
    g_DebugConsole->Output("Graphics call failed: %s at line %d in file %s\n", call ? call : "", line, name);
}

bool GR_D3D_CreateDevice(Host::GpuDevice* device, int32_t width, int32_t height, int32_t flags)
{
    GraphicsGlobals& g = g_Graphics;
    // Stored even when null, so that the functions testing g.device do nothing after a failed
    // start.
    g.device = device;
    if (!device) return false;
    device->SetLog(&LogDeviceLine);
    if (flags & GR_FLAG_FULLSCREEN)
    {
        // The order matters: Display_MonitorSize overwrites width and height, so the windowed size
        // has to be remembered before it.
        Display_RememberWindowedSize(width, height);
        Display_MonitorSize(width, height);
        g.screenLimitWidth = width, g.screenLimitHeight = height;
    }
    g.fullscreenRequested = g.fullscreenAchieved = (flags & GR_FLAG_FULLSCREEN) != 0;
    g_SharedBlock.fullscreenActive = g.fullscreenRequested;
    g.aaRequested = 0;
    g.vsync = (flags & GR_FLAG_VSYNC) != 0;
    g.deviceLost = false;
    // Objects made from here on belong to this generation; GR_D3D_StartFrame compares against it.
    g.generation = device->Generation();
    GR_D3D_ResizeSwapChain(width, height, flags);
    CreateDeviceObjects();
    g.textureInterpolation = (flags & GR_FLAG_INTERPOLATE) != 0;
    g.keepAspect = (flags & GR_FLAG_KEEP_ASPECT) != 0;
    g.aaSupported = 0;
    // Each sample count is a power of two and serves as its own bit: a device with a maximum of 8
    // gives 2 + 4 + 8 = 14.
    for (int32_t samples : {2, 4, 8, 16})
        if (device->Caps().maxSamples >= samples) g.aaSupported |= samples;
    return true;
}

void GR_D3D_ResizeSwapChain(int32_t width, int32_t height, int32_t flags)
{
    GraphicsGlobals& g = g_Graphics;
    // Flags and sizes are recorded before the device test, so they hold even when there is no
    // device to resize.
    g.flags = flags;
    g.windowWidth = g.swapWidth = width;
    g.windowHeight = g.swapHeight = height;
    if (!g.device) return;
    g.device->Resize(width, height);
    Host::Size drawable = g.device->BackBufferSize();
    // The back buffer may differ from the window size, for example 1280 x 960 behind a 640 x 480
    // window. An empty back buffer leaves the requested size in place.
    if (drawable.width > 0 && drawable.height > 0) g.swapWidth = drawable.width, g.swapHeight = drawable.height;
    Display_ClearPendingSize();
}

bool GR_D3D_Init(Host::GpuDevice* device, int32_t width, int32_t height, int32_t flags)
{
    GraphicsGlobals& g = g_Graphics;
    g.graphicsWidth = std::min(width, g.screenLimitWidth);
    g.graphicsHeight = std::min(height, g.screenLimitHeight);
    if (!GR_D3D_CreateDevice(device, width, height, flags)) return false;
    float identity[16];
    Matrix_Identity(identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    RenderStateManager::Reset();
    GR_D3D_ResetStates();
    GR_BindScreenTarget();
    GR_D3D_SetViewport(0, 0, g.windowWidth, g.windowHeight);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    VertexBuilder_Flush();
    GR_D3D_SetViewport(0, 0, g.windowWidth, g.windowHeight);
    GR_SetDefaultView(0, 0, float(g.windowWidth), float(g.windowHeight), 0);
    return true;
}

void GR_D3D_ResetStates()
{
    if (!g_Graphics.device) return;
    Shader_SetBaseTextureStage(0);
    GR_D3D_ResetDeviceStates();
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    GR_SetTexture(0, nullptr);
    GR_SetTextureInterpolation(g_Graphics.textureInterpolation);
    // Sends the queued vertices out before the new states are applied.
    VertexBuilder_Flush();
    RenderStateManager::ApplyAllStates();
}

bool GR_D3D_StartFrame()
{
    GraphicsGlobals& g = g_Graphics;
    if (!g.device) return false;
    ProfileMarker marker(PROFILE_ENGINE, 25);
    if (g.device->Generation() != g.generation) GR_D3D_RecoverLostDevice();
    if (!g.device->BeginFrame()) return true; // nothing can be drawn this frame; it is still ended
    // A second start before the frame has ended does not count the frame again or rebind the
    // target. When BeginFrame fails, frameOpen stays as it was.
    if (!g.frameOpen)
    {
        ++g.frames;
        GR_D3D_ResetTextureStages();
        GR_BindScreenTarget();
        g.frameOpen = true;
    }
    return true;
}

bool GR_D3D_EndFrame(bool present)
{
    GraphicsGlobals& g = g_Graphics;
    if (!g.device) return false;
    ProfileMarker marker(PROFILE_ENGINE, 26);
    // Skipped when the frame never opened, but the device's own frame is still ended below.
    if (g.frameOpen)
    {
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        g.frameOpen = false;
    }
    if (present)
    {
        int64_t t0 = Timing_GetMicroseconds();
        g.waitTime = 0;
        GR_D3D_Present();
        // Time added to waitTime during the present is not counted as presenting: 5000
        // microseconds elapsed with 3000 waited gives 2000. That is why waitTime is zeroed just
        // before.
        g.presentTime = Timing_GetMicroseconds() - t0 - g.waitTime;
    }
    else
    {
        g.device->EndFrame(false);
        g.presentTime = 0;
    }
    return true;
}

bool GR_D3D_Present()
{
    GraphicsGlobals& g = g_Graphics;
    if (g.firstPresent)
    {
        Display_ShowWindow();
        g.firstPresent = false;
    }
    GR_D3D_PresentScreenTexture();
    // At a countdown of 1 the next Display_FrameTick carries out the display change, so this frame
    // is ended without being shown.
    if (g_DisplayCountdown() != 1)
    {
        // Presents cannot be timed against vertical blanks here: pacing sleeps, and vertical sync is interval 1.
        // A device that counts blanks gets its interval from the frame's pacing instead.
        int32_t interval = g.vsync ? 1 : 0;
        if (!g.device->WaitsForVerticalBlank() && g.device->SwapInterval() != interval)
            g.device->SetSwapInterval(interval);
        if (!g.device->EndFrame(true)) GR_D3D_CheckResult(false, "Present", __FILE__, __LINE__);
    }
    else
        g.device->EndFrame(false);
    return true;
}

void GR_D3D_PresentScreenTexture()
{
    GraphicsGlobals& g = g_Graphics;
    // A picture drawn in the window's back buffer is presented as it is.
    const bool inPlace = GR_ScreenOnWindow();
    GR_ScreenPresented();
    if (inPlace) return;
    GR_BindWindowTarget();
    float saved[3][16], identity[16];
    GR_GetMatrix(MATRIX_WORLD, saved[0]);
    GR_GetMatrix(MATRIX_VIEW, saved[1]);
    GR_GetMatrix(MATRIX_PROJECTION, saved[2]);
    Matrix_Identity(identity);
    GR_SetMatrices(identity, identity, identity);
    GR_MarkCullRectDirty();
    GR_D3D_StateDesc& d = g_StateDesc;
    // Switched off before the states are saved, so the saved set has blending off too. That is why
    // it is switched on by hand after the restore: blending is on after this copy, whatever it was
    // before.
    d.blendEnable = false;
    GR_D3D_SaveDeviceStates();
    d.colourWriteMask = 15;
    d.alphaTest = false;
    d.cullMode = 0;
    d.depthEnable = false;
    // The fields above were written directly and not through the state manager, so the objects
    // built from them have to be marked dirty here.
    g_StateObjects.flags |= STATEOBJ_BLEND | STATEOBJ_DEPTHSTENCIL | STATEOBJ_RASTERIZER | STATEOBJ_PIXELCONSTANTS;
    int32_t viewport[4];
    std::memcpy(viewport, g.viewport, sizeof viewport);
    // The copy covers the back buffer in its own pixels, which need not match the window size.
    GR_D3D_SetViewport(0, 0, g.swapWidth, g.swapHeight);
    struct Vertex
    {
        float u, v;
        uint32_t colour;
        float x, y, z;
    };
    // With identity matrices the corners are clip coordinates, so -1 to 1 fills the viewport. The
    // bottom corners (y -1) take v 1 and the top ones v 0, which keeps the picture upright.
    static const Vertex kQuad[4] = {{0, 1, 0xFFFFFFFFu, -1, -1, 0},
                                    {0, 0, 0xFFFFFFFFu, -1, 1, 0},
                                    {1, 1, 0xFFFFFFFFu, 1, -1, 0},
                                    {1, 0, 0xFFFFFFFFu, 1, 1, 0}};
    // The 24 is the size of one Vertex: 8 bytes of texture coordinates, 4 of colour and 12 of
    // position. It has to change along with the struct.
    void* at = VertexBuilder_AllocVerts(5, GR_ScreenTexture(), 24, 4);
    std::memcpy(at, kQuad, sizeof kQuad);
    // The quad has to be drawn before the saved matrices and states return, or it would be drawn
    // with those.
    VertexBuilder_Flush();
    GR_SetMatrices(saved[0], saved[1], saved[2]);
    GR_MarkCullRectDirty();
    GR_D3D_RestoreDeviceStates();
    d.blendEnable = true;
    g_StateObjects.flags |= STATEOBJ_BLEND;
    GR_D3D_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    GR_BindScreenTarget();
}

void GR_D3D_RecoverLostDevice()
{
    GraphicsGlobals& g = g_Graphics;
    if (!g.device) return;
    // Every id of the old generation is dead: forget them, then make everything again.
    Surface_FreeAll();
    GR_FreeSpecialTextures();
    VertexBuilder_ReleaseDeviceObjects();
    ShaderProgram_ReleaseAll();
    Texture_FlushAll(true);
    GR_D3D_ReleaseStateObjects();
    // No stage may keep pointing at a texture that was just released.
    for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
        RenderStateManager::SetStageTexture(s, nullptr);
    VertexBuffer_RecreateDeviceBuffers();
    g.deviceLost = false;
    // From here the generations match again, so the next frame start does not repeat the recovery.
    g.generation = g.device->Generation();
    GR_D3D_ResizeSwapChain(g.swapWidth, g.swapHeight, g.flags);
    CreateDeviceObjects();
    g_DebugConsole->Output("Graphics device re-created after a loss\n");
}

void GR_D3D_Shutdown()
{
    GraphicsGlobals& g = g_Graphics;
    GR_FreeSpecialTextures();
    VertexBuilder_ReleaseDeviceObjects();
    GR_D3D_ReleaseStateObjects();
    ShaderProgram_ReleaseAll();
    // Cleared only after the releases above, which may still need the device.
    g.device = nullptr;
    g.frameOpen = false;
}

void GR_Shutdown()
{
    // Surfaces and vertex buffers go first, while g.device is still set.
    Surface_FreeAll();
    VertexBuffer_ReleaseDeviceBuffers();
    GR_D3D_Shutdown();
}

void GR_GetSize(int32_t& width, int32_t& height)
{
    width = g_Graphics.graphicsWidth;
    height = g_Graphics.graphicsHeight;
}

uint32_t GR_GetPixel(int32_t x, int32_t y)
{
    if (!g_Graphics.device) return 0;
    // Drawing still queued has to reach the target first, or the pixel read would be out of date.
    VertexBuilder_Flush();
    uint32_t pixel = 0;
    GR_SurfacePictureNeeded(GR_RenderTarget(GR_RenderTargetLevel(), 0));
    bool window = GR_TargetIsWindow();
    if (window) GR_ScreenAlphaRead();
    // While the window is the target, the pixel comes from the screen target instead, and the
    // window is bound again after the read.
    if (window) GR_BindScreenTarget();
    bool ok = g_Graphics.device->ReadPixels({x, y, 1, 1}, &pixel);
    if (window) GR_BindWindowTarget();
    // A failed read gives 0, which callers cannot tell from a pixel whose value is 0.
    return ok ? pixel : 0;
}

int32_t GR_D3D_GetScreenWidth()
{
    return g_Graphics.screenLimitWidth;
}

int32_t GR_D3D_GetScreenHeight()
{
    return g_Graphics.screenLimitHeight;
}

int32_t GR_D3D_GetDisplayWidth()
{
    return g_Graphics.displayWidth;
}

int32_t GR_D3D_GetDisplayHeight()
{
    return g_Graphics.displayHeight;
}

void GR_D3D_BeforeModalDialog() {}

void GR_CurrentRoomSize(int32_t& width, int32_t& height)
{
    width = Room_Current ? Room_Current->width : 1;
    height = Room_Current ? Room_Current->height : 1;
}

void GR_ResetForTests()
{
    // Shut down before the globals are overwritten, since the shutdown finds the device through
    // them.
    if (g_Graphics.device) GR_Shutdown();
    g_Graphics = GraphicsGlobals{};
    g_SharedBlock = SharedBlock{};
    g_StateDesc = GR_D3D_StateDesc{};
    g_StateObjects = GR_D3D_StateObjects{};
    GR_ResetMatrices();
    VertexBuilder_ResetForTests();
}
