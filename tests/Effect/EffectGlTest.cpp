// Filters drawn on OpenGL (llvmpipe offscreen) into a 64 x 64 stand-in for the application surface: a single-layer
// filter captures its layer into a pooled transparent surface and composites it back premultiplied, which must equal
// drawing the layer straight over the picture (the CPU blend of the normal blend mode says what that is); a full
// filter replaces the whole target with its shader's picture of it. Both are also kept as stored pictures.
#include "Effect/Effect_Filter.h"
#include "Effect/Effect_Instance.h"
#include "Effect/Effect_TempSurface.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/VertexFormat.h"
#include "Run/Run_Error.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "support/GlWorld.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#ifndef PW_EFFECT_GOLDEN_DIR
#error "PW_EFFECT_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace
{

// Renders through real GL shaders, then checks the result pixel by pixel on the CPU. The fixture
// makes a kSize square surface the render target; a test adds a shader under the name its effect
// looks for, creates the instance, and calls LayerBegin, draws, then LayerEnd on the FilterHost.
// ReadTarget hands the pixels back as words, which are compared with values worked out from
// Background and the layer's rectangles. Shaders, infos, surfaces and render state are global to
// the process, so SetUp and TearDown reset them around each test.
constexpr int kSize = GlWorld::kSize;

// AddShader pairs this one vertex text with both fragment texts, so v_Colour and v_Uv must keep
// the names and types the fragments read.
constexpr const char* kVertex = "#version 330 core\n"
                                "in vec3 POSITION0;\n"
                                "in vec4 COLOR0;\n"
                                "in vec2 TEXCOORD0;\n"
                                "uniform mat4 pw_Matrices[5];\n"
                                "out vec4 v_Colour;\n"
                                "out vec2 v_Uv;\n"
                                "void main() {\n"
                                "    gl_Position = pw_Matrices[4] * vec4(POSITION0, 1.0);\n"
                                "    v_Colour = COLOR0;\n"
                                "    v_Uv = TEXCOORD0;\n"
                                "}\n";

// Hands the captured picture through unchanged.
constexpr const char* kPassFragment = "#version 330 core\n"
                                      "uniform sampler2D pw_BaseTexture;\n"
                                      "in vec4 v_Colour;\n"
                                      "in vec2 v_Uv;\n"
                                      "out vec4 o_Colour;\n"
                                      "void main() { o_Colour = texture(pw_BaseTexture, v_Uv) * v_Colour; }\n";

// Swaps red and blue, scales green by the parameter, and scales the new blue by the surface width over 64.
constexpr const char* kSwapFragment =
    "#version 330 core\n"
    "uniform sampler2D pw_BaseTexture;\n"
    "uniform float g_Gain;\n"
    "uniform vec2 pw_pSurfaceDimensions;\n"
    "in vec2 v_Uv;\n"
    "out vec4 o_Colour;\n"
    "void main() {\n"
    "    vec4 c = texture(pw_BaseTexture, v_Uv);\n"
    "    o_Colour = vec4(c.b, c.g * g_Gain, c.r * pw_pSurfaceDimensions.x / 64.0, 1.0);\n"
    "}\n";

struct Rgb
{
    double r, g, b;
};

// Unpacks a word whose lowest byte is red: 0xFF2040C0 gives r = 0xC0 / 255, about 0.753, g = 0x40
// / 255 and b = 0x20 / 255. The top byte is dropped, as the tests compare colour only.
Rgb Channels(uint32_t word)
{
    return {double(word & 255) / 255.0, double(word >> 8 & 255) / 255.0, double(word >> 16 & 255) / 255.0};
}

class EffectGl : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        Draw_ResetState();
        EffectsManager_ClearInfos();
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
        RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
        RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
        // Saved before the event is overwritten, so that TearDown can put it back.
        m_event = g_CurrentEvent;
        g_CurrentEvent.type = 8;
        g_CurrentEvent.number = 0;
        target = Surface_Create(kSize, kSize);
        ASSERT_GE(target, 0);
        ASSERT_TRUE(Surface_SetTarget(0, target));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too. Without a device m_event was not
        // saved, and going on would write it over the real g_CurrentEvent.
        if (!device) return;
        g_CurrentEvent = m_event;
        TempSurface_FreeAll();
        Surface_FreeAll();
        EffectsManager_ClearInfos();
        VertexFormat_Shutdown();
        Shader_ClearAll();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        GR_D3D_EndFrame(false);
        GR_ResetForTests();
    }

    static void AddShader(const char* name, const char* fragment)
    {
        auto record = std::make_unique<ShaderRecord>();
        record->name = name;
        record->vertexText = kVertex;
        record->fragmentText = fragment;
        // A failure returns from this helper only, with the compile error printed and no shader
        // added; the calling test carries on to its own assertions.
        ASSERT_TRUE(ShaderRecord_CreateProgram(*record)) << record->errorText;
        Shader_Add(std::move(record));
    }

    // The known picture: four opaque quadrants.
    static constexpr uint32_t kQuadrants[4] = {0xFF2040C0u, 0xFF30A060u, 0xFFC08020u, 0xFF606060u};
    // The CPU's copy of what DrawBackground draws, and the two must stay in step: with a kSize of
    // 64, pixel (40, 10) gives index 1 and (10, 40) gives index 2.
    static uint32_t Background(int x, int y) { return kQuadrants[(y >= kSize / 2 ? 2 : 0) + (x >= kSize / 2 ? 1 : 0)]; }
    void DrawBackground()
    {
        // With blending off the quadrants land opaque, whatever drawing alpha is in force.
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
        for (int q = 0; q < 4; ++q)
        {
            const float x = float((q & 1) * kSize / 2), y = float((q >> 1) * kSize / 2);
            Draw_SetColour(int32_t(kQuadrants[q] & 0xFFFFFFu));
            // The far corner is part of the rectangle, hence the - 1: quadrant 1 covers x = 32 to
            // 63.
            Draw_Rectangle(x, y, x + kSize / 2 - 1, y + kSize / 2 - 1, false);
        }
        // Sends the batched rectangles out while blending is still off.
        VertexBuilder_Flush();
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    }

    std::vector<uint32_t> ReadTarget()
    {
        // Drawing is batched, so anything still waiting has to reach the surface before its pixels
        // are read.
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(size_t(kSize * kSize));
        EXPECT_TRUE(Surface_ReadRect(target, 0, 0, kSize, kSize, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    Host::GpuDevice* device = nullptr;
    int32_t target = -1;

  private:
    RunEventContext m_event;
};

// Two overlapping translucent rectangles on the layer, where the overlap is what premultiplication gets right.
struct LayerRect
{
    float x1, y1, x2, y2;
    uint32_t colour;
    float alpha;
};
// Both edges count as inside, so the rectangles overlap from 24 to 39 in x and y, and together
// they touch all four quadrants.
constexpr LayerRect kLayer[2] = {{8, 8, 39, 39, 0x0000FF, 0.5f}, {24, 24, 55, 55, 0xFF8000, 0.75f}};

TEST_F(EffectGl, ASingleLayerFilterCompositesItsLayerPremultiplied)
{
    // No info is added for "_filter_pass", so the naming rule applies: the effect counts as a
    // filter and takes the shader called after it with "_shader" added.
    AddShader("_filter_pass_shader", kPassFragment);
    EffectInstance* fx = EffectsManager_CreateInstance("_filter_pass");
    ASSERT_NE(fx, nullptr);
    const uint8_t on = 1;
    // Without this flag the filter would take the full path of the other test, where LayerBegin
    // captures nothing.
    EffectInstance_SetParameterFromData(fx, "pwAffectsSingleLayerOnly", 3, 1, &on);
    auto* host = static_cast<FilterHost*>(fx->host);

    // Drawn before LayerBegin so that it lands on the target and stays out of the captured layer.
    DrawBackground();
    host->LayerBegin();
    ASSERT_GE(host->tempSurface, 0);
    ASSERT_EQ(Surface_GetTarget(0), host->tempSurface) << "the layer draws into the temporary surface";
    for (const LayerRect& r : kLayer)
    {
        Draw_SetColour(int32_t(r.colour));
        Draw_SetAlpha(r.alpha);
        Draw_Rectangle(r.x1, r.y1, r.x2, r.y2, false);
    }
    host->LayerEnd();
    EXPECT_EQ(host->tempSurface, -1);
    EXPECT_EQ(Surface_GetTarget(0), target);
    EXPECT_EQ(TempSurface_Count(), 1) << "the surface went back to the pool";

    // The normal blend straight onto the picture, on the CPU.
    const std::vector<uint32_t> actual = ReadTarget();
    // Mismatches are counted, so a wrong picture gives one failure with a total and not up to 4096
    // of them.
    int bad = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            Rgb c = Channels(Background(x, y));
            for (const LayerRect& r : kLayer)
            {
                if (x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2) continue;
                // Uses the alpha as a byte over 255, the precision a colour word can hold, so the
                // expected blend does not drift from the drawn one.
                const double a = Colour_UnitToByte(r.alpha) / 255.0;
                const Rgb s = Channels(r.colour);
                // Applied in drawing order, because the second rectangle blends over the result of
                // the first. At (30, 30) red goes from 0.753 to about 0.88 and then to about 0.22.
                c = {s.r * a + c.r * (1 - a), s.g * a + c.g * (1 - a), s.b * a + c.b * (1 - a)};
            }
            const Rgb got = Channels(actual[size_t(y * kSize + x)]);
            // The margin of three byte steps leaves room for rounding along the capture and the
            // composite.
            if (std::fabs(got.r - c.r) > 3 / 255.0 || std::fabs(got.g - c.g) > 3 / 255.0 ||
                std::fabs(got.b - c.b) > 3 / 255.0)
                ++bad;
        }
    EXPECT_EQ(bad, 0) << "pixels off the CPU blend";
    golden::Expect(PW_EFFECT_GOLDEN_DIR, "single-layer", kSize, kSize, actual);
}

TEST_F(EffectGl, AFullFilterReplacesEverythingDrawnSoFar)
{
    AddShader("_filter_swap_shader", kSwapFragment);
    EffectInfo info;
    EffectInfo_Parse(info, R"({"name":"_filter_swap","type":"filter","parameters":[
        {"name":"g_Gain","type":"float","elements":1,"default":0.5}]})");
    // Stored before the instance is created, so that the instance finds this info with its g_Gain
    // default of 0.5 and not one made by the naming rule.
    EffectsManager_AddInfo("_filter_swap", info);
    EffectInstance* fx = EffectsManager_CreateInstance("_filter_swap");
    ASSERT_NE(fx, nullptr);
    auto* host = static_cast<FilterHost*>(fx->host);

    DrawBackground();
    host->LayerBegin();
    EXPECT_EQ(host->tempSurface, -1) << "nothing captured for a full filter";
    Draw_SetColour(0xFFFFFF);
    // With nothing captured, the bar goes straight onto the target. It crosses the upper and lower
    // halves, x 20 to 27 and y 4 to 59, both ends included.
    Draw_Rectangle(20, 4, 27, 59, false); // the layer's own drawing, filtered with the rest
    host->LayerEnd();
    EXPECT_EQ(Surface_GetTarget(0), target);

    const std::vector<uint32_t> actual = ReadTarget();
    int bad = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool bar = x >= 20 && x <= 27 && y >= 4 && y <= 59;
            const Rgb c = Channels(bar ? 0xFFFFFFFFu : Background(x, y));
            // The shader's arithmetic with its gain at 0.5 and the width factor at 64 / 64. The
            // top left quadrant's bytes (192, 64, 32) become (32, 32, 192), and the white bar
            // becomes full red and blue with half green. A missing gain or width would turn green
            // or blue to zero.
            const Rgb want{c.b, c.g * 0.5, c.r};
            const Rgb got = Channels(actual[size_t(y * kSize + x)]);
            if (std::fabs(got.r - want.r) > 2 / 255.0 || std::fabs(got.g - want.g) > 2 / 255.0 ||
                std::fabs(got.b - want.b) > 2 / 255.0)
                ++bad;
        }
    EXPECT_EQ(bad, 0) << "pixels off the filter's picture (upright, the gain and the surface size applied)";
    golden::Expect(PW_EFFECT_GOLDEN_DIR, "full", kSize, kSize, actual);
}

} // namespace
