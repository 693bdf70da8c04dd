// The special textures (white, screen), the render-target stack of 9 levels (four colour targets and one depth
// target each), binding records to the eight pixel-shader stages, and the device viewport.
#pragma once

#include "Graphics/GRTexture.h"

#include <cstdint>

inline constexpr int32_t GR_TARGET_LEVELS = 9;
inline constexpr int32_t GR_COLOUR_TARGETS = 4;

// The RenderStateManager records the stage's record, then the record is bound (its device texture made on demand).
void GR_SetTexture(int32_t stage, GRTexture* texture);
// Binds a record's device texture to a stage (the white texture for null or a record that cannot be made). Refused
// with a console line while the record is a target of a pushed level.
void GR_D3D_SetTextureStage(int32_t stage, GRTexture* texture, bool force);
void GR_D3D_ResetTextureStages();
void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);

GRTexture* GR_WhiteTexture();
GRTexture* GR_ScreenTexture();
void GR_RecreateSpecialTextures();
void GR_RecreateScreenTexture();
void GR_FreeSpecialTextures();

// Colour target index (0 to 3) of the current level; index 0 is also the level's depth target. False above 3.
bool GR_SetRenderTarget(int32_t index, GRTexture* texture);
// The next level becomes current as a copy of this one; false at level 8.
bool GR_PushRenderTargets();
// One level back (never below 0), targets applied; true.
bool GR_PopRenderTargets();
void GR_D3D_ApplyRenderTargets();
int32_t GR_RenderTargetLevel();
GRTexture* GR_RenderTarget(int32_t level, int32_t index);
// Whether the record is a colour target of any level up to the current one.
bool GR_IsColourTarget(const GRTexture* texture);
// Removes the record from every colour and depth entry of the levels up to the current one.
void GR_ForgetTarget(const GRTexture* texture);
// Unbinds the record from every stage that holds it.
void GR_ForgetStageTexture(const GRTexture* texture);

// Level 0 draws into the screen texture (with its depth buffer), or into the window's back buffer.
void GR_BindScreenTarget();
// Where the screen's picture is drawn. When the window's back buffer keeps its pixels through a present and has the
// screen texture's size, a frame whose screen gets only clears and whole-screen copies (the application surface,
// one for one) draws them straight into the back buffer, which is then presented as it is, without a copy; the
// screen texture stands for it and reads of it read the window. When the back buffer also draws as the texture does
// (its colour, depth and stencil bits), the draws that give the same pixels there (GR_SetScreenDrawSameOnWindow)
// stay there too, but for a blend whose colour factors read the target's alpha, which the back buffer may not have,
// and for depth and stencil, which are not carried into the texture: otherwise the first other draw moves the
// picture into the texture (the back buffer copied in) and the frame goes on there, as do the frames after one that
// did. A read of one screen pixel with its alpha (GR_GetPixel) keeps every later frame in the texture.
bool GR_ScreenOnWindow();
void GR_ScreenAlphaRead();
// The screen's pixels are read: when the back buffer holds draws whose alpha it could not keep, the read gets their
// colour with an alpha of 1, and every later frame stays in the texture.
void GR_ScreenRead();
// Between true and false the draws copy a picture pixel for pixel over the whole screen, without blending.
void GR_SetWholeScreenCopy(bool on);
// Copies `texture` (of the screen's size) pixel for pixel over the whole screen, as a draw with plain states would:
// when the screen is in the window's back buffer the device copies it there without a draw. False when it did not
// (nothing was copied: the caller draws it).
bool GR_CopyWholeScreen(GRTexture* texture);
// Copies `texture` (of the window's size) pixel for pixel over the whole screen, or over the surface standing in for
// it, in place of a draw among the frame's others that would leave each of its texels on one pixel as it is (no
// blend, test, fog, light or shader, every channel written), while that target is drawn in the window's back buffer
// and the draw would stay there: the device copies it without a draw, and leaves out a colour clear of the back
// buffer it covers at once. False when it did not (nothing was copied: the caller draws it).
bool GR_CopyOverScreen(GRTexture* texture);
// Between true and false the draws give the same pixels in the window's back buffer as in the screen texture (their
// triangles have no level edge on a row of pixel centres): they may stay in a back buffer that draws as the texture
// does.
void GR_SetScreenDrawSameOnWindow(bool on);
// Whether a draw now could stay in the back buffer, if it gives the same pixels there: the screen is the current
// target and the back buffer draws as the texture does.
bool GR_ScreenDrawMayStayOnWindow();
// The device rasterises every draw in the back buffer as in the screen's texture (GpuCaps::backBufferTiesLikeTarget).
bool GR_WindowRasterisesAsTexture();
// The screen is about to be cleared (full-target clear flags: 1 colour, 2 depth and stencil) or drawn on: it goes
// where the frame's picture is drawn. Calls with another target current do nothing.
void GR_BeforeScreenClear(uint32_t flags);
void GR_BeforeScreenDraw();
// The frame's picture has been presented: the next frame starts where this one's screen could stay.
void GR_ScreenPresented();
// A surface of the screen's size that is drawn as the screen's whole picture (the application surface, when it is
// copied one for one over the window) may stand in for the window while the screen is in the back buffer: its
// drawing goes straight into the back buffer, which then holds its picture, and the copy into the window is left
// out. `GR_PutSurfaceOnWindow` (with the surface the current level's only target) puts it there: its draws that give
// the same pixels in the back buffer as in the texture stay there once a clear of its whole colour has covered what
// the back buffer held; any other draw (and one before such a clear) carries the picture into the texture, which is
// drawn from then on, with the depth and stencil clear it missed. False when the screen is not in the back buffer or
// cannot go there. `GR_SurfaceEndsOnWindow` ends its drawing: true when the back buffer holds its whole picture,
// which it then holds until the screen is drawn on. A read of its pixels, a use of it as a texture or as a new target
// while the back buffer holds its picture carries the picture into the texture first (`GR_SurfacePictureNeeded`,
// which the readers call). Once the screen was drawn on its texture does not hold its last picture: the caller draws
// it anew before anything reads it.
bool GR_PutSurfaceOnWindow(GRTexture* surface);
bool GR_SurfaceEndsOnWindow(GRTexture* surface);
bool GR_SurfaceHeldOnWindow(GRTexture* surface);
void GR_SurfacePictureNeeded(const GRTexture* texture);
// The current level draws the stand-in surface in the back buffer.
bool GR_SurfaceDrawsOnWindow();
void GR_BindWindowTarget();
bool GR_TargetIsWindow();
// Width and height of the current colour target.
void GR_CurrentTargetSize(int32_t& width, int32_t& height);
