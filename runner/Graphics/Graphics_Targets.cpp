// The special textures, the render-target stack, stage binding and the device viewport.
#include "Graphics/Graphics_Targets.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Texture/Texture_Record.h"

#include <span>
#include <vector>

namespace
{

struct TargetLevel
{
    GRTexture* colour[GR_COLOUR_TARGETS] = {};
    GRTexture* depth = nullptr;
};

GRTexture* g_white = nullptr;
GRTexture* g_screen = nullptr;
TargetLevel g_levels[GR_TARGET_LEVELS];
int32_t g_level = 0;
// The device texture each stage has bound (a record's id changes when it is made again).
Host::GpuId g_stageIds[TEXTURE_STAGES] = {};

// Where the screen's picture is drawn (see GR_ScreenOnWindow).
struct ScreenHome
{
    bool windowCapable = false;  // the back buffer keeps its pixels and has the screen texture's size
    bool windowDraws = false;    // and it draws as the texture does, alpha aside
    bool windowTies = false;     // and the device rasterises every draw there as in the texture
    bool onWindow = false;       // the picture is in the window's back buffer
    bool preferWindow = true;    // the frame may draw on the window (the last one drew only clears and copies)
    bool wholeCopy = false;      // the draws now copy a picture over the whole screen
    bool sameOnWindow = false;   // the draws now give the same pixels in the back buffer as in the texture
    bool otherDraws = false;     // this frame drew on the screen by other means
    bool depthPending = false;   // a depth and stencil clear of the screen the texture has not had yet
    bool alphaRead = false;      // the game read a screen pixel's alpha: the screen stays in the texture
    bool alphaLost = false;      // draws in the back buffer since its last colour clear wrote alpha it has not kept
    bool surfaceRefused = false; // a surface's alpha carried from the back buffer was read: no surface goes there
};
ScreenHome g_home;

// Where the application surface's picture is drawn while it stands in for the window (see GR_PutSurfaceOnWindow).
struct SurfaceHome
{
    GRTexture* surface = nullptr; // the surface whose picture the back buffer may hold, or null
    bool onWindow = false;        // it is drawn as a target in the back buffer now
    bool held = false;            // its drawing has ended there: the back buffer holds its picture until the screen
                                  // is drawn on
    bool repainted = false;       // a clear of its whole colour was made in the back buffer since it went there
    bool drawn = false;           // something was cleared or drawn for it in the back buffer since it went there
    bool depthPending = false;    // a depth and stencil clear it has not had yet
    bool stale = false;           // its texture does not hold its picture (it was drawn in the back buffer)
    bool alphaCarried = false;    // its texture took its picture from the back buffer, which may have no alpha
};
SurfaceHome g_surf;

// The current level draws the stand-in surface in the back buffer.
bool SurfaceIsCurrent()
{
    return g_surf.onWindow && g_levels[g_level].colour[0] == g_surf.surface;
}

// Level 0 holds the screen (texture or window) and is current.
bool ScreenIsCurrent()
{
    if (g_level != 0 || !g_screen) return false;
    const TargetLevel& l = g_levels[0];
    return g_home.onWindow ? !l.colour[0] && !l.depth : l.colour[0] == g_screen;
}

// Moves the screen to the window or to the texture, without flushing (this may run inside a batch's draw). Into
// the texture the picture so far is carried when `carry`, and the depth and stencil clear it missed are made.
void MoveScreen(bool window, bool carry)
{
    Host::GpuDevice* d = g_Graphics.device;
    if (window == g_home.onWindow || !d) return;
    if (window)
    {
        g_levels[0] = TargetLevel{};
        g_home.onWindow = true;
        GR_D3D_ApplyRenderTargets();
        return;
    }
    GR_Texture_Prepare(g_screen, false, -1);
    if (carry && !d->CopyWindowToTexture(g_screen->deviceTexture))
    {
        // The device cannot copy the window: the picture stays there for this frame.
        g_home.preferWindow = false;
        return;
    }
    g_home.onWindow = false;
    g_levels[0] = TargetLevel{};
    g_levels[0].colour[0] = g_levels[0].depth = g_screen;
    GR_D3D_ApplyRenderTargets();
    if (g_home.depthPending)
    {
        const float black[4] = {0, 0, 0, 1};
        d->Clear(6, black, 1.0f, 0);
        g_home.depthPending = false;
    }
}

// Takes the stand-in surface's picture out of the back buffer into its texture, without flushing (this may run
// inside a batch's draw), and draws it there from now on, with the depth and stencil clear it missed. The picture is
// carried when the back buffer holds a newer one than the texture.
void MoveSurfaceOff()
{
    Host::GpuDevice* d = g_Graphics.device;
    GRTexture* s = g_surf.surface;
    if (!d || !s || !(g_surf.onWindow || g_surf.held)) return;
    const bool carry = g_surf.drawn || g_surf.held || g_surf.stale;
    if (carry && d->CopyWindowToTexture(s->deviceTexture))
    {
        g_surf.stale = false;
        g_surf.alphaCarried = true;
    }
    const bool pending = g_surf.depthPending && g_surf.onWindow;
    g_surf.onWindow = g_surf.held = false;
    g_surf.depthPending = false;
    if (pending && g_levels[g_level].colour[0] != s)
    {
        // The clear goes to the surface, under the level that draws now.
        const Host::GpuId colour = s->deviceTexture;
        const float black[4] = {0, 0, 0, 1};
        d->SetRenderTargets(std::span<const Host::GpuId>(&colour, 1), s->depthTexture);
        d->Clear(6, black, 1.0f, 0);
    }
    GR_D3D_ApplyRenderTargets();
    if (pending && g_levels[g_level].colour[0] == s)
    {
        const float black[4] = {0, 0, 0, 1};
        d->Clear(6, black, 1.0f, 0);
    }
}

// The screen is drawn on: a picture of the stand-in surface that the back buffer held is gone. One it draws there
// still (the screen drawn between its drawing) goes to its texture first.
void ScreenDrawnOn()
{
    if (g_surf.onWindow) MoveSurfaceOff();
    g_surf.held = false;
}

// Whether the current draw leaves the same colour in a back buffer that draws as the texture does: its blend reads
// no target alpha, and it neither tests nor writes the depth or the stencil (the window's are not carried into the
// texture's when the picture moves there).
bool ReadsTargetAlpha()
{
    const GR_D3D_StateDesc& d = g_StateDesc;
    auto readsAlpha = [](int32_t code)
    {
        const int32_t factor = GR_D3D_BlendFactor(code);
        return factor == int32_t(Host::GpuBlend::DestAlpha) || factor == int32_t(Host::GpuBlend::InvDestAlpha) ||
               factor == int32_t(Host::GpuBlend::SrcAlphaSat);
    };
    return d.blendEnable && (readsAlpha(d.srcBlend) || readsAlpha(d.destBlend));
}

bool StaysOnWindow()
{
    const GR_D3D_StateDesc& d = g_StateDesc;
    return !ReadsTargetAlpha() && !d.depthEnable && !d.stencilEnable;
}

Host::GpuId WhiteId()
{
    if (!g_white) return 0;
    GR_Texture_Prepare(g_white, true, -1);
    return g_white->deviceTexture;
}

void Bind(int32_t stage, Host::GpuId id)
{
    g_Graphics.device->BindTexture(stage, id);
    g_stageIds[stage] = id;
}

} // namespace

GRTexture* GR_WhiteTexture()
{
    return g_white;
}

GRTexture* GR_ScreenTexture()
{
    return g_screen;
}

void GR_SetTexture(int32_t stage, GRTexture* texture)
{
    if (stage < 0 || stage >= TEXTURE_STAGES || !g_Graphics.device) return;
    GRTexture* held = RenderStateManager::StageTexture(stage);
    // Unchanged unless the record's device texture was made again since it was bound.
    if (held == texture && (!texture || (GR_Texture_IsCurrent(texture) && g_stageIds[stage] == texture->deviceTexture)))
        return;
    VertexBuilder_Flush();
    RenderStateManager::SetStageTexture(stage, texture);
    GR_D3D_SetTextureStage(stage, texture, true);
}

void GR_D3D_SetTextureStage(int32_t stage, GRTexture* texture, bool force)
{
    if (stage < 0 || stage >= TEXTURE_STAGES) return;
    static GRTexture* bound[TEXTURE_STAGES] = {};
    if (!force && bound[stage] == texture) return;
    if (texture && g_level > 0)
    {
        const TargetLevel& l = g_levels[g_level];
        if (l.depth == texture)
        {
            g_DebugConsole->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
            return;
        }
        for (GRTexture* c : l.colour)
            if (c == texture)
            {
                g_DebugConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
                return;
            }
    }
    if (!g_Graphics.device) return;
    GR_SurfacePictureNeeded(texture);
    if (texture) GR_Texture_Prepare(texture, true, RenderStateManager::GetSamplerState(stage, SS_MIPENABLE));
    if (texture && !GR_Texture_IsCurrent(texture))
    {
        RenderStateManager::SetStageTexture(stage, nullptr);
        texture = nullptr;
    }
    bound[stage] = texture;
    Bind(stage, texture ? texture->deviceTexture : WhiteId());
    GR_D3D_MarkStageBound(stage, texture != nullptr);
}

void GR_D3D_ResetTextureStages()
{
    if (!g_Graphics.device) return;
    for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
    {
        RenderStateManager::SetStageTexture(s, nullptr);
        GR_D3D_SetTextureStage(s, nullptr, true);
    }
}

void GR_ForgetStageTexture(const GRTexture* texture)
{
    for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
        if (RenderStateManager::StageTexture(s) == texture)
        {
            RenderStateManager::SetStageTexture(s, nullptr);
            GR_D3D_SetTextureStage(s, nullptr, true);
        }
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
    GRTexture* white = g_white;
    GRTexture* screen = g_screen;
    g_white = g_screen = nullptr;
    g_home = ScreenHome{};
    g_surf = SurfaceHome{};
    // The screen texture may be level 0's target: it leaves the stack first.
    GR_ForgetTarget(screen);
    GR_Texture_Free(white);
    GR_Texture_Free(screen);
    for (Host::GpuId& id : g_stageIds)
        id = 0;
}

bool GR_ScreenOnWindow()
{
    return g_home.onWindow;
}

void GR_ScreenAlphaRead()
{
    if (!g_home.onWindow) return;
    g_home.alphaRead = true;
    g_home.windowCapable = false;
}

void GR_SetScreenDrawSameOnWindow(bool on)
{
    g_home.sameOnWindow = on;
}

bool GR_ScreenDrawMayStayOnWindow()
{
    return g_home.windowDraws && (ScreenIsCurrent() || SurfaceIsCurrent());
}

bool GR_WindowRasterisesAsTexture()
{
    return g_home.windowTies;
}

bool GR_SurfaceDrawsOnWindow()
{
    return SurfaceIsCurrent();
}

void GR_ScreenRead()
{
    if (g_home.onWindow && g_home.alphaLost) GR_ScreenAlphaRead();
}

void GR_SetWholeScreenCopy(bool on)
{
    g_home.wholeCopy = on;
}

bool GR_CopyWholeScreen(GRTexture* texture)
{
    Host::GpuDevice* d = g_Graphics.device;
    if (!d || !texture) return false;
    VertexBuilder_Flush();
    if (!ScreenIsCurrent()) return false;
    ScreenDrawnOn();
    // Where a whole copy's draw would take the screen (GR_BeforeScreenDraw).
    if (g_home.windowCapable && g_home.preferWindow) MoveScreen(true, false);
    if (!g_home.onWindow) return false;
    GR_Texture_Prepare(texture, true, -1);
    return GR_Texture_IsCurrent(texture) && d->CopyTextureToWindow(texture->deviceTexture);
}

bool GR_CopyOverScreen(GRTexture* texture)
{
    Host::GpuDevice* d = g_Graphics.device;
    if (!d || !texture) return false;
    VertexBuilder_Flush();
    // Where the draw would stay in the back buffer: the screen is there and the back buffer draws as its texture
    // does, or the surface standing in for the window is drawn there.
    const bool surface = SurfaceIsCurrent();
    if (!surface && !(ScreenIsCurrent() && g_home.onWindow && g_home.windowDraws)) return false;
    GR_Texture_Prepare(texture, true, -1);
    if (!GR_Texture_IsCurrent(texture)) return false;
    if (!surface) ScreenDrawnOn();
    if (!d->CopyTextureToWindow(texture->deviceTexture)) return false;
    // The copy wrote the texture's alpha, which the back buffer may not keep (as the draw would have); over the
    // surface it covered every pixel of its colour, as a clear would.
    g_home.alphaLost = true;
    if (surface) g_surf.repainted = g_surf.drawn = true;
    return true;
}

void GR_BeforeScreenClear(uint32_t flags)
{
    if (SurfaceIsCurrent())
    {
        g_surf.repainted = g_surf.repainted || (flags & 1);
        g_surf.drawn = true;
        if (flags & 2) g_surf.depthPending = true;
        return;
    }
    if (!ScreenIsCurrent()) return;
    if (flags & 1) ScreenDrawnOn();
    // A clear of the colour covers the picture: nothing needs carrying, wherever it goes.
    if (flags & 1)
    {
        MoveScreen(g_home.windowCapable && g_home.preferWindow, false);
        g_home.alphaLost = false;
    }
    if (g_home.onWindow && (flags & 2)) g_home.depthPending = true;
}

void GR_BeforeScreenDraw()
{
    // The alpha the surface's texture took from the back buffer is read: the frame goes on, the next ones keep the
    // surface in its texture.
    if (g_surf.alphaCarried && g_levels[g_level].colour[0] == g_surf.surface && ReadsTargetAlpha())
        g_home.surfaceRefused = true;
    if (SurfaceIsCurrent())
    {
        // Over the surface's earlier picture, or in a way the back buffer would not draw as the texture does: the
        // frame goes on in the texture.
        if (g_surf.repainted && g_home.sameOnWindow && StaysOnWindow())
        {
            g_surf.drawn = true;
            g_home.alphaLost = true;
            return;
        }
        MoveSurfaceOff();
        return;
    }
    if (!ScreenIsCurrent()) return;
    ScreenDrawnOn();
    if (g_home.wholeCopy)
    {
        if (g_home.windowCapable && g_home.preferWindow) MoveScreen(true, false);
        return;
    }
    if (g_home.windowDraws && g_home.sameOnWindow && StaysOnWindow())
    {
        g_home.alphaLost = g_home.alphaLost || g_home.onWindow;
        return;
    }
    g_home.otherDraws = true;
    MoveScreen(false, true);
}

void GR_ScreenPresented()
{
    g_home.preferWindow = !g_home.otherDraws;
    g_home.otherDraws = false;
}

namespace
{
// Whether `surface`, the current level's only target, may stand in for the window now (see GR_PutSurfaceOnWindow).
bool MayStandIn(GRTexture* surface)
{
    if (!g_Graphics.device || !surface || !g_screen || g_level == 0) return false;
    const TargetLevel& l = g_levels[g_level];
    if (l.colour[0] != surface || l.depth != surface || l.colour[1] || l.colour[2] || l.colour[3]) return false;
    if (surface->width != g_screen->width || surface->height != g_screen->height || surface->format != GRFMT_RGBA8 ||
        !GR_Texture_IsCurrent(surface) || !surface->depthTexture)
        return false;
    // The screen under it must be in the back buffer, or free to go there: what it holds is covered by the surface's
    // picture before it is shown.
    const TargetLevel& screen = g_levels[0];
    if (!g_home.windowDraws || g_home.surfaceRefused) return false;
    return g_home.onWindow ? !screen.colour[0] && !screen.depth : screen.colour[0] == g_screen && g_home.preferWindow;
}

void StandIn(GRTexture* surface)
{
    if (!g_home.onWindow)
    {
        g_levels[0] = TargetLevel{};
        g_home.onWindow = true;
    }
    // A picture of another surface the back buffer held goes to its own texture first.
    if (g_surf.surface != surface) MoveSurfaceOff();
    const bool stale = g_surf.surface == surface && g_surf.stale;
    g_surf = SurfaceHome{};
    g_surf.surface = surface;
    g_surf.onWindow = true;
    g_surf.stale = stale;
    GR_D3D_ApplyRenderTargets();
}
} // namespace

bool GR_PutSurfaceOnWindow(GRTexture* surface)
{
    // Already there: set as the target again while the back buffer held its picture.
    if (g_surf.onWindow) return surface && g_surf.surface == surface && SurfaceIsCurrent();
    if (!MayStandIn(surface)) return false;
    StandIn(surface);
    return true;
}

bool GR_SurfaceEndsOnWindow(GRTexture* surface)
{
    if (!surface || g_surf.surface != surface || !g_surf.onWindow) return false;
    // Only a whole picture, and no more while a level still draws it.
    bool drawing = false;
    for (int32_t l = 1; l <= g_level; ++l)
        drawing = drawing || g_levels[l].colour[0] == surface;
    if (!g_surf.repainted || drawing)
    {
        MoveSurfaceOff();
        return false;
    }
    g_surf.onWindow = false;
    g_surf.held = true;
    g_surf.stale = true;
    g_surf.depthPending = false;
    return true;
}

bool GR_SurfaceHeldOnWindow(GRTexture* surface)
{
    return surface && g_surf.surface == surface && g_surf.held;
}

void GR_SurfacePictureNeeded(const GRTexture* texture)
{
    if (!texture || texture != g_surf.surface) return;
    // Its pixels are read with an alpha the back buffer may not have kept.
    if (g_surf.alphaCarried || g_surf.held || g_surf.stale || (g_surf.onWindow && g_surf.drawn))
        g_home.surfaceRefused = true;
    if (g_surf.onWindow || g_surf.held) MoveSurfaceOff();
}

void GR_RecreateScreenTexture()
{
    if (!g_Graphics.device) return;
    VertexBuilder_Flush();
    bool onScreen = g_screen && (g_levels[0].colour[0] == g_screen || (g_home.onWindow && !g_levels[0].colour[0]));
    g_home.onWindow = g_home.depthPending = false;
    // A surface drawn in the back buffer goes back to its texture with what it holds.
    MoveSurfaceOff();
    g_surf = SurfaceHome{};
    if (g_screen)
    {
        GRTexture* old = g_screen;
        g_screen = nullptr;
        GR_ForgetTarget(old);
        GR_Texture_Free(old);
    }
    int32_t w = std::max(g_Graphics.swapWidth, 1), h = std::max(g_Graphics.swapHeight, 1);
    g_screen = GR_Texture_Create(w, h, 0, GRCREATE_TARGET | GRCREATE_DEPTH | GRCREATE_EXEMPT, GRFMT_RGBA8);
    GR_Texture_Prepare(g_screen, true, -1);
    if (!g_screen->deviceTexture) GR_D3D_CheckResult(false, "CreateTexture (screen)", __FILE__, __LINE__);
    const Host::Size back = g_Graphics.device->BackBufferSize();
    g_home.windowCapable = !g_home.alphaRead && g_Graphics.device->Caps().keepsBackBuffer && back.width == w &&
                           back.height == h && g_Graphics.windowWidth == w && g_Graphics.windowHeight == h;
    const Host::GpuCaps caps = g_Graphics.device->Caps();
    g_home.windowDraws = g_home.windowCapable && caps.backBufferDrawsLikeTarget;
    g_home.windowTies = g_home.windowDraws && caps.backBufferTiesLikeTarget;
    if (onScreen) GR_BindScreenTarget();
}

void GR_RecreateSpecialTextures()
{
    if (!g_Graphics.device) return;
    GR_UpdateMaxTextureSize();
    if (g_white) GR_Texture_Free(g_white);
    g_white = nullptr;
    static std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
    g_white = GR_Texture_Create(16, 16, 1, GRCREATE_EXEMPT, GRFMT_RGBA8);
    GR_Texture_Upload(g_white, 16, 16, white.data());
    GR_Texture_Prepare(g_white, true, -1);
    GR_RecreateScreenTexture();
}

bool GR_SetRenderTarget(int32_t index, GRTexture* texture)
{
    VertexBuilder_Flush();
    if (index < 0 || index >= GR_COLOUR_TARGETS) return false;
    // The stand-in surface drawn on again after its drawing there ended goes on in the back buffer, which holds its
    // picture or where its texture's is stale (the screen drawn over it since): its draws carry that picture into the
    // texture unless a clear of its whole colour comes first. Drawn beside a picture it draws there, or where it
    // cannot stand in, it goes to its texture.
    const bool resumes =
        index == 0 && texture && texture == g_surf.surface && !g_surf.onWindow && (g_surf.held || g_surf.stale);
    if (texture && texture == g_surf.surface && !resumes && g_surf.onWindow && index > 0) MoveSurfaceOff();
    g_levels[g_level].colour[index] = texture;
    if (index == 0) g_levels[g_level].depth = texture;
    if (resumes && MayStandIn(texture))
    {
        StandIn(texture);
        return true;
    }
    if (resumes && g_surf.held) MoveSurfaceOff();
    GR_D3D_ApplyRenderTargets();
    return true;
}

bool GR_PushRenderTargets()
{
    if (g_level >= GR_TARGET_LEVELS - 1) return false;
    g_levels[g_level + 1] = g_levels[g_level];
    ++g_level;
    return true;
}

bool GR_PopRenderTargets()
{
    VertexBuilder_Flush();
    if (g_level > 0) --g_level;
    GR_D3D_ApplyRenderTargets();
    return true;
}

void GR_D3D_ApplyRenderTargets()
{
    Host::GpuDevice* d = g_Graphics.device;
    if (!d) return;
    const TargetLevel& l = g_levels[g_level];
    if (g_surf.onWindow && l.colour[0] == g_surf.surface)
    {
        // The stand-in surface is drawn in the back buffer, alone: with other colour targets it goes to its texture.
        bool alone = l.depth == g_surf.surface;
        for (int32_t i = 1; i < GR_COLOUR_TARGETS; ++i)
            alone = alone && !l.colour[i];
        if (!alone)
        {
            MoveSurfaceOff();
            return;
        }
        // Not bound for reading while it is drawn: a later bind finds it wherever its picture is.
        for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
            if (RenderStateManager::StageTexture(s) == g_surf.surface)
            {
                RenderStateManager::SetStageTexture(s, nullptr);
                GR_D3D_SetTextureStage(s, nullptr, true);
            }
        d->SetRenderTargets({}, 0);
        return;
    }
    Host::GpuId colour[GR_COLOUR_TARGETS] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < GR_COLOUR_TARGETS; ++i)
    {
        GRTexture* t = l.colour[i];
        if (!t) continue;
        GR_Texture_Prepare(t, false, -1);
        if (!GR_Texture_IsCurrent(t)) continue;
        colour[i] = t->deviceTexture;
        count = i + 1;
        for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
            if (RenderStateManager::StageTexture(s) == t)
            {
                RenderStateManager::SetStageTexture(s, nullptr);
                GR_D3D_SetTextureStage(s, nullptr, true);
            }
    }
    Host::GpuId depth = 0;
    if (l.depth)
    {
        GR_Texture_Prepare(l.depth, false, -1);
        if (GR_Texture_IsCurrent(l.depth)) depth = l.depth->depthTexture;
    }
    d->SetRenderTargets(std::span<const Host::GpuId>(colour, size_t(count)), depth);
}

int32_t GR_RenderTargetLevel()
{
    return g_level;
}

GRTexture* GR_RenderTarget(int32_t level, int32_t index)
{
    if (level < 0 || level >= GR_TARGET_LEVELS || index < 0 || index >= GR_COLOUR_TARGETS) return nullptr;
    return g_levels[level].colour[index];
}

bool GR_IsColourTarget(const GRTexture* texture)
{
    if (!texture) return false;
    for (int32_t l = 0; l <= g_level; ++l)
        for (GRTexture* c : g_levels[l].colour)
            if (c == texture) return true;
    return false;
}

void GR_ForgetTarget(const GRTexture* texture)
{
    if (!texture) return;
    if (texture == g_surf.surface) g_surf = SurfaceHome{};
    for (int32_t l = 0; l <= g_level; ++l)
    {
        for (GRTexture*& c : g_levels[l].colour)
            if (c == texture) c = nullptr;
        if (g_levels[l].depth == texture) g_levels[l].depth = nullptr;
    }
}

void GR_BindScreenTarget()
{
    if (!g_Graphics.device) return;
    VertexBuilder_Flush();
    g_level = 0;
    g_levels[0] = TargetLevel{};
    if (!g_home.onWindow) g_levels[0].colour[0] = g_levels[0].depth = g_screen;
    GR_D3D_ApplyRenderTargets();
    GR_D3D_SetViewport(g_Graphics.viewport[0], g_Graphics.viewport[1], g_Graphics.viewport[2], g_Graphics.viewport[3]);
}

void GR_BindWindowTarget()
{
    if (!g_Graphics.device) return;
    VertexBuilder_Flush();
    g_level = 0;
    g_levels[0] = TargetLevel{};
    GR_D3D_ApplyRenderTargets();
}

bool GR_TargetIsWindow()
{
    const TargetLevel& l = g_levels[g_level];
    for (GRTexture* c : l.colour)
        if (c) return false;
    return l.depth == nullptr;
}

void GR_CurrentTargetSize(int32_t& width, int32_t& height)
{
    const TargetLevel& l = g_levels[g_level];
    if (GRTexture* t = l.colour[0])
        width = t->width, height = t->height;
    else
        width = g_Graphics.windowWidth, height = g_Graphics.windowHeight;
}
