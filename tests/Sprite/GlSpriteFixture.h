// A fixture for sprite pictures on the OpenGL device: the drawing state a game starts with, a cull rectangle of the
// picture's size, blending by the source's alpha, and no game data, sprite or texture left from another test.
#pragma once

#include "support/GlWorld.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/StateManager.h"
#include "Resource/Sprite_Table.h"
#include "Sprite/Sprite_Draw.h"
#include "Texture/Texture_Table.h"

#include <gtest/gtest.h>

class GlSpriteFixture : public ::testing::Test
{
  protected:
    explicit GlSpriteFixture(int size) : m_size(size) {}

    // Skips the test (fails it when OpenGL is required) without a device.
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        Draw_ResetState();
        Draw_SetColourWord(0xFFFFFFFFu);
        Texture_ClearGameData();
        Sprite_Reset();
        GR_SetCullRectFromView(0, 0, m_size, m_size, 0);
        g_SpriteNoCull = 0;
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
        RenderStateManager::SetRenderState(RS_SRCBLEND, 5);  // source alpha
        RenderStateManager::SetRenderState(RS_DESTBLEND, 6); // one minus source alpha
    }
    void TearDown() override
    {
        if (!device) return;
        GR_SetTextureInterpolation(true);
        Sprite_Reset();
        Texture_ClearGameData();
        GR_D3D_EndFrame(false);
        GR_ResetForTests();
    }

    Host::GpuDevice* device = nullptr;

  private:
    int m_size;
};
