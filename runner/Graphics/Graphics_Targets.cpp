// The screen and white textures, stage binding, the device viewport and the frame's two targets.
#include "Graphics/Graphics_Targets.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"

namespace
{

GRTexture g_white;
GRTexture g_screen;
Host::GpuId g_screenDepth = 0;
bool g_onWindow = true;

} // namespace

GRTexture* GR_WhiteTexture()
{
    return &g_white;
}

GRTexture* GR_ScreenTexture()
{
    return &g_screen;
}

void GR_SetTexture(int32_t stage, GRTexture* texture)
{
    if (stage < 0 || stage >= TEXTURE_STAGES || !g_Graphics.device) return;
    if (RenderStateManager::StageTexture(stage) == texture) return;
    VertexBuilder_Flush();
    // A texture whose device object is absent draws white.
    Host::GpuId id = texture ? (texture->deviceTexture ? texture->deviceTexture : g_white.deviceTexture) : 0;
    g_Graphics.device->BindTexture(stage, id);
    RenderStateManager::SetStageTexture(stage, texture);
    GR_D3D_MarkStageBound(stage, texture != nullptr);
}

void GR_D3D_ResetTextureStages()
{
    for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
        GR_SetTexture(s, &g_white);
}

void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    g_Graphics.viewport[0] = x, g_Graphics.viewport[1] = y, g_Graphics.viewport[2] = w, g_Graphics.viewport[3] = h;
    if (!g_Graphics.device) return;
    g_Graphics.device->SetViewport({x, y, w, h}, 0.0f, 1.0f);
    g_Graphics.device->SetScissor({x, y, w, h});
}

void GR_FreeSpecialTextures()
{
    Host::GpuDevice* d = g_Graphics.device;
    if (d)
    {
        d->DestroyTexture(g_white.deviceTexture);
        d->DestroyTexture(g_screen.deviceTexture);
        d->DestroyTexture(g_screenDepth);
    }
    RenderStateManager::ForgetTexture(&g_white);
    RenderStateManager::ForgetTexture(&g_screen);
    g_white = {};
    g_screen = {};
    g_screenDepth = 0;
}

void GR_RecreateScreenTexture()
{
    Host::GpuDevice* d = g_Graphics.device;
    if (!d) return;
    VertexBuilder_Flush();
    d->DestroyTexture(g_screen.deviceTexture);
    d->DestroyTexture(g_screenDepth);
    int32_t w = g_Graphics.swapWidth, h = g_Graphics.swapHeight;
    g_screen.deviceTexture = d->CreateTexture({w, h, Host::GpuTextureFormat::RGBA8, 1, 0}, nullptr);
    g_screen.width = w, g_screen.height = h;
    g_screenDepth = d->CreateTexture({w, h, Host::GpuTextureFormat::D24S8, 1, 0}, nullptr);
    if (!g_screen.deviceTexture) GR_D3D_CheckResult(false, "CreateTexture (screen)", __FILE__, __LINE__);
    if (!g_onWindow) GR_BindScreenTarget();
}

void GR_RecreateSpecialTextures()
{
    Host::GpuDevice* d = g_Graphics.device;
    if (!d) return;
    static const uint32_t kWhite = 0xFFFFFFFFu;
    d->DestroyTexture(g_white.deviceTexture);
    g_white.deviceTexture = d->CreateTexture({1, 1, Host::GpuTextureFormat::RGBA8, 1, 0}, &kWhite);
    g_white.width = g_white.height = 1;
    GR_RecreateScreenTexture();
}

void GR_BindScreenTarget()
{
    if (!g_Graphics.device) return;
    VertexBuilder_Flush();
    Host::GpuId colour[1] = {g_screen.deviceTexture};
    g_Graphics.device->SetRenderTargets(colour, g_screenDepth);
    g_onWindow = false;
    GR_D3D_SetViewport(g_Graphics.viewport[0], g_Graphics.viewport[1], g_Graphics.viewport[2], g_Graphics.viewport[3]);
}

void GR_BindWindowTarget()
{
    if (!g_Graphics.device) return;
    VertexBuilder_Flush();
    g_Graphics.device->SetRenderTargets({}, 0);
    g_onWindow = true;
}

bool GR_TargetIsWindow()
{
    return g_onWindow;
}

void GR_CurrentTargetSize(int32_t& width, int32_t& height)
{
    if (g_onWindow)
        width = g_Graphics.windowWidth, height = g_Graphics.windowHeight;
    else
        width = g_screen.width, height = g_screen.height;
}
