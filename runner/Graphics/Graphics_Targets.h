// The screen and white textures, stage binding, the device viewport and the two targets of a frame (the screen
// texture and the window). Render-target stacks and texture records build on these.
#pragma once

#include "Graphics/GRTexture.h"

#include <cstdint>

void GR_SetTexture(int32_t stage, GRTexture* texture);
void GR_D3D_ResetTextureStages();
void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);

GRTexture* GR_WhiteTexture();
GRTexture* GR_ScreenTexture();
void GR_RecreateSpecialTextures();
void GR_RecreateScreenTexture();
void GR_FreeSpecialTextures();

// Draws go into the screen texture (with its depth buffer), or into the window's back buffer.
void GR_BindScreenTarget();
void GR_BindWindowTarget();
bool GR_TargetIsWindow();
// Width and height of the current colour target.
void GR_CurrentTargetSize(int32_t& width, int32_t& height);
