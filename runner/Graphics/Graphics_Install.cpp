// The graphics back end in the runner: device choice at start-up, frame calls, built-in families, window requests.
#include "Graphics/Graphics_Install.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Gpu.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/VertexFormat.h"
#include "Host/Gpu/Gpu.h"
#include "Host/Gpu/ThreadedGpu.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Platform/Console.h"
#include "Base/FrameState.h"
#include "DataFile/LoadedGame.h"
#include "Base/WindowAccess.h"
#include "Base/WindowState.h"
#include "Graphics/Graphics_Splash.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Builtin.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

std::unique_ptr<Host::GpuDevice> g_owned;
GraphicsDeviceWrap g_wrap = nullptr;

// The window set-up records the screen size limit: the client size of the window the device draws to (a later
// window change raises it). The application surface and the graphics size are clamped to it; left at its initial
// 640 x 480 a larger window would show the room drawn at 640 x 480 and stretched.
void RecordScreenLimit(Host::Size backBuffer)
{
    if (backBuffer.width <= 0 || backBuffer.height <= 0) return;
    g_Graphics.screenLimitWidth = backBuffer.width;
    g_Graphics.screenLimitHeight = backBuffer.height;
}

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
        RecordScreenLimit(size);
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
    // The GL device draws on a thread of its own, so that the driver's work on a frame runs beside the next step
    // (PW_GPU_THREAD=0 keeps it on the main thread).
    const char* thread = std::getenv("PW_GPU_THREAD");
    if (g_owned->Name() == "gl" && !(thread && std::strcmp(thread, "0") == 0))
        g_owned = std::make_unique<Host::ThreadedGpu>(std::move(g_owned));
    if (g_wrap) g_owned = g_wrap(std::move(g_owned));
    Run_UseGpuDevice(g_owned.get());
    Host::Size size = g_owned->BackBufferSize();
    RecordScreenLimit(size);
    return Graphics_UseDevice(g_owned.get(), size.width, size.height, flags);
}

void Graphics_SetDeviceWrap(GraphicsDeviceWrap wrap)
{
    g_wrap = wrap;
}

namespace
{

// The splash textures: the built-in image (kept for the run once made) and the one made from "splash.png".
GRTexture* g_splashBuiltin = nullptr;
GRTexture* g_splashFile = nullptr;
const std::vector<uint8_t>* g_splashFileBytes = nullptr;
// The built-in splash's picture fills the top 256 x 192 of its 256 x 256 image.
constexpr int kBuiltinSplashWidth = 256, kBuiltinSplashHeight = 192;
constexpr float kBuiltinSplashV = 0.75f;

GRTexture* SplashTexture(const SplashImage& image)
{
    if (image.source != SplashImage::Source::File)
    {
        if (!g_splashBuiltin) g_splashBuiltin = Texture_CreateFromEmbedded(BUILTIN_IMAGE_SPLASH);
        return g_splashBuiltin;
    }
    if (!image.bytes || image.bytes->empty()) return nullptr;
    if (g_splashFile && g_splashFileBytes != image.bytes)
    {
        GR_Texture_Free(g_splashFile);
        g_splashFile = nullptr;
    }
    if (!g_splashFile)
    {
        TextureDesc desc;
        // The bytes stay with the start-up until the splash is released, which frees this record first.
        g_splashFile =
            GR_Texture_CreateFromBlob(image.bytes->data(), uint32_t(image.bytes->size()), &desc, false, false);
        g_splashFileBytes = image.bytes;
    }
    return g_splashFile;
}

bool SplashImageSize(const SplashImage& image, int* width, int* height)
{
    *width = *height = 0;
    if (image.source != SplashImage::Source::File)
    {
        *width = kBuiltinSplashWidth;
        *height = kBuiltinSplashHeight;
        return true;
    }
    int32_t w = 0, h = 0;
    if (!image.bytes || !Image_GetPNGSize(image.bytes->data(), image.bytes->size(), w, h)) return false;
    *width = w;
    *height = h;
    return true;
}

void SplashDraw(const SplashImage& image, const SplashQuad& quad)
{
    GRTexture* texture = SplashTexture(image);
    if (!texture || !g_Graphics.device) return;
    const float v = image.source == SplashImage::Source::File ? quad.v : kBuiltinSplashV;
    GR_SetViewport(0, 0, g_Graphics.swapWidth, g_Graphics.swapHeight);
    GR_SetDefaultView(0, 0, float(std::max(g_SplashSetup.windowWidth, 1)),
                      float(std::max(g_SplashSetup.windowHeight, 1)), 0);
    Texture_WriteQuad(texture, quad.left, quad.top, quad.right, quad.top, quad.right, quad.bottom, quad.left,
                      quad.bottom, 0, 0, quad.u, v, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    VertexBuilder_Flush();
}

void SplashRelease(bool keepBuiltin)
{
    VertexBuilder_Flush();
    if (g_splashFile) GR_Texture_Free(g_splashFile);
    g_splashFile = nullptr;
    g_splashFileBytes = nullptr;
    if (!keepBuiltin && g_splashBuiltin)
    {
        GR_Texture_Free(g_splashBuiltin);
        g_splashBuiltin = nullptr;
    }
}

} // namespace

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

void Graphics_ShutdownDisplay()
{
    VertexFormat_Shutdown();
    VertexBuffer_DeleteAll();
    Shader_ClearAll();
    SplashRelease(false);
    GR_Shutdown();
    if (g_owned && Run_GpuDevice() == g_owned.get()) Run_UseGpuDevice(nullptr);
    g_owned.reset();
}

void Graphics_AbandonDevice()
{
    Host::GpuDevice* lost = g_Graphics.device;
    if (!lost) return;
    const Host::Size size = lost->BackBufferSize();
    static Host::NullGpu* standIn = nullptr;
    if (!standIn)
    {
        standIn = new Host::NullGpu(size, 60.0f);
        standIn->SetRecording(false); // the rest of the run draws into it, and nobody reads its calls
    }
    if (g_owned.get() == lost) (void)g_owned.release();
    if (Run_GpuDevice() == lost) Run_UseGpuDevice(standIn);
    g_Graphics.device = standIn;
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
    g_SplashDrawer = {&SplashImageSize, &SplashDraw, &SplashRelease};
}

void Graphics_Register3DBuiltins()
{
    Matrix_RegisterBuiltins(g_LoadedGame.firstPass.header.Version2());
    VertexFormat_RegisterBuiltins();
    Vertex_RegisterBuiltins();
}
