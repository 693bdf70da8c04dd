// The graphics back end in the runner: device choice at start-up, frame calls, built-in families, window requests.
#include "Graphics/Graphics_Install.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Gpu.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/VertexFormat.h"
#include "Host/Gpu/Gpu.h"
#include "Platform/Console.h"
#include "Run/Run_Hooks.h"
#include "Run/Run_Main.h"
#include "Run/Run_Startup.h"
#include "Run/Run_Window.h"

#include <memory>

namespace
{

std::unique_ptr<Host::GpuDevice> g_owned;

} // namespace

bool Graphics_Startup()
{
    const GameHeader& header = g_LoadedGame.firstPass.header;
    g_Graphics.newerDataFormat = header.Version2();
    int flags =
        int(header.windowFlags & (GR_FLAG_FULLSCREEN | GR_FLAG_INTERPOLATE | GR_FLAG_KEEP_ASPECT)) | GR_FLAG_VSYNC;
    if (Host::GpuDevice* chosen = Run_GpuDevice())
    {
        Host::Size size = chosen->BackBufferSize();
        return Graphics_UseDevice(chosen, size.width, size.height, flags);
    }
    Host::Video* video = Window_Video();
    if (!video) return false;
    static constexpr std::string_view kOrder[] = {"gl", "null"};
    static constexpr std::string_view kHeadless[] = {"null"};
    std::vector<Host::BackendFailure> failures;
    g_owned = Host::OpenGpu(g_WindowSetup.headless ? std::span<const std::string_view>(kHeadless)
                                                   : std::span<const std::string_view>(kOrder),
                            Window_Get(), *video, failures);
    for (const Host::BackendFailure& f : failures)
        g_DebugConsole->Output("Graphics device \"%s\" not used: %s\n", f.name.c_str(), f.reason.c_str());
    if (!g_owned) return false;
    Run_UseGpuDevice(g_owned.get());
    Host::Size size = g_owned->BackBufferSize();
    return Graphics_UseDevice(g_owned.get(), size.width, size.height, flags);
}

void Graphics_SplashBegin()
{
    GR_D3D_StartFrame();
}

void Graphics_SplashClear(uint32_t argb)
{
    // 0xAARRGGBB to the engine's 0xAABBGGRR.
    uint32_t abgr = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFF) | ((argb & 0xFF) << 16);
    GR_D3D_Clear(abgr, 1.0f, 0, 7);
}

void Graphics_SplashEnd()
{
    GR_D3D_EndFrame(true);
}

void Graphics_InitRenderStates()
{
    RenderStateManager::PushStates();
}

namespace
{

void RegisterFamily()
{
    Matrix_RegisterBuiltins(g_LoadedGame.firstPass.header.Version2());
    VertexFormat_RegisterBuiltins();
    Vertex_RegisterBuiltins();
}

} // namespace

void Graphics_ShutdownDisplay()
{
    VertexFormat_Shutdown();
    VertexBuffer_DeleteAll();
    Shader_ClearAll();
    GR_Shutdown();
    if (g_owned && Run_GpuDevice() == g_owned.get()) Run_UseGpuDevice(nullptr);
    g_owned.reset();
}

bool Graphics_UseDevice(Host::GpuDevice* device, int width, int height, int flags)
{
    if (!device)
    {
        if (g_Graphics.device) GR_Shutdown();
        return true;
    }
    return GR_D3D_Init(device, width, height, flags);
}

Host::GpuDevice* Graphics_Device()
{
    return g_Graphics.device;
}

void Graphics_Install()
{
    g_WindowSetup.gpuContext = true;
    g_BuiltinFamilies[size_t(BuiltinFamilyId::Gpu3D)].registerFamily = &RegisterFamily;
}
