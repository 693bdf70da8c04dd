// The drawing layer on the OpenGL device (llvmpipe offscreen): filled rectangles against a tiny CPU rasteriser, the
// normal blend of the draw alpha against a CPU oracle, and a shader uniform that changes the picture. On a mismatch
// the actual and expected images are written as PPM files beside the test for a look by eye.
#include "support/GlPicture.h"
#include "support/GlWorld.h"
#include "Buffer/Buffer_Handles.h"
#include "Function/Function_Buffer.h"
#include "Buffer/IBuffer.h"
#include "Drawing/Draw_Builtins.h"
#include "Drawing/Draw_Install.h"
#include "Drawing/Draw_Shaders.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Function/Function_Family.h"
#include "Function/Function_Gif.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/VertexFormat.h"
#include "Host/Gpu/Gpu.h"
#include "Host/Window/Window.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Base/GamePaths.h"
#include "Sprite/Sprite_Edit.h"
#include "Texture/Texture_Bitmap.h"
#include "VM/VM_FunctionTable.h"
#include "support/Builtins.h"
#include "support/ConsoleLines.h"
#include "support/Golden.h"
#include "support/Values.h"

#include <gif_lib.h>
#include <png.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = GlWorld::kSize;

ScopedValue Call(const char* name, std::vector<ScopedValue> args = {})
{
    return CallBuiltin(name, std::move(args));
}

using Image = std::vector<uint32_t>; // 0xAABBGGRR per pixel, row 0 at the top

class GlDrawTest : public ::testing::Test, public ReportCapture
{
  protected:
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Graphics_RegisterBuiltins();
            Shader_RegisterBuiltins();
        }
        Draw_ResetState();
        Draw_SetColourWord(0xFFFFFFFFu);
        StartCapture();
    }
    void TearDown() override
    {
        if (!device) return;
        StopCapture();
        VertexFormat_Shutdown();
        Shader_ClearAll();
        GR_D3D_EndFrame(false);
        GR_ResetForTests();
    }
    Image Read()
    {
        VertexBuilder_Flush();
        Image pixels(kSize * kSize);
        EXPECT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }
    Host::GpuDevice* device = nullptr;
};

// The CPU reference of a filled rectangle: the spans of the drawing rules (offset on the second corner, 0.01 past a
// whole edge), and a pixel is lit when its centre lies inside [left, right) x [top, bottom).
void FillReference(Image& image, float x1, float y1, float x2, float y2, uint32_t colour)
{
    x2 += 1, y2 += 1;
    float l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    if (r == float(int(r))) r += 0.01f;
    if (b == float(int(b))) b += 0.01f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            if (cx >= l && cx < r && cy >= t && cy < b) image[size_t(y * kSize + x)] = colour;
        }
}

TEST_F(GlDrawTest, FilledRectanglesMatchTheCpuRasteriser)
{
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    Draw_Clear(0xFF000000u);
    Image expected(kSize * kSize, 0xFF000000u);
    struct Case
    {
        float x1, y1, x2, y2;
        int32_t colour;
    };
    // Asymmetric on purpose: a flip in either axis shows.
    const Case kCases[] = {{2, 3, 20, 9, 0x0000FF},
                           {40, 50, 30, 35, 0x00FF00},
                           {5.5f, 30.25f, 12.75f, 60, 0xFF0000},
                           {50, 2, 50, 2, 0xFFFF00}};
    for (const Case& c : kCases)
    {
        Draw_SetColour(c.colour);
        Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, false);
        FillReference(expected, c.x1, c.y1, c.x2, c.y2, 0xFF000000u | uint32_t(c.colour));
    }
    glpicture::Expect(Read(), expected, 0, "rectangles", true);
    EXPECT_EQ(Call("draw_getpixel", {ScopedValue(3.0), ScopedValue(4.0)}).val, double(0x0000FF));
    EXPECT_EQ(Call("draw_getpixel_ext", {ScopedValue(200.0), ScopedValue(4.0)}).val, 0.0); // outside: nothing read
}

// src * a + dst * (1 - a) per channel over a grid of colour pairs and alphas, within one step of rounding.
TEST_F(GlDrawTest, TheDrawAlphaBlendsAsTheOracleSays)
{
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_SRCBLEND, 5);  // source alpha
    RenderStateManager::SetRenderState(RS_DESTBLEND, 6); // one minus source alpha
    Draw_Clear(0xFF000000u);
    const int32_t kColours[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x336699, 0x80C0E0, 0x102030};
    const float kAlphas[8] = {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f};
    Image expected(kSize * kSize, 0);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
        {
            const int32_t dst = kColours[row], src = kColours[(row + col + 3) & 7];
            const float a = kAlphas[col];
            const float x = float(col * 8), y = float(row * 8);
            Draw_SetAlpha(1.0f);
            Draw_SetColour(dst);
            Draw_Rectangle(x, y, x + 6, y + 6, false); // 7 x 7 pixels with the offset
            Draw_SetAlpha(a);
            Draw_SetColour(src);
            Draw_Rectangle(x, y, x + 6, y + 6, false);
            const float ab = float(Colour_UnitToByte(a)) / 255.0f;
            uint32_t blended = 0;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const float s = float(src >> shift & 255), d = float(dst >> shift & 255);
                blended |= uint32_t(s * ab + d * (1 - ab) + 0.5f) << shift;
            }
            for (int py = 0; py < 7; ++py)
                for (int px = 0; px < 7; ++px)
                    expected[size_t((row * 8 + py) * kSize + col * 8 + px)] = blended;
        }
    Image actual = Read();
    for (uint32_t& p : actual)
        p &= 0xFFFFFFu; // the alpha channel of the target is the blend's own matter
    glpicture::Expect(actual, expected, 1, "blend", true);
}

// The additive and premultiplied blend equations over a grid of colour pairs and alphas against a CPU oracle (±1).
TEST_F(GlDrawTest, AdditiveAndPremultipliedBlendsMatchTheCpuOracle)
{
    struct Mode
    {
        const char* name;
        int32_t source, destination; // blend codes: 2 one, 5 source alpha, 6 one minus source alpha
    };
    const Mode kModes[] = {{"additive", 5, 2}, {"premultiplied", 2, 6}};
    const int32_t kColours[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x336699, 0x80C0E0, 0x102030};
    const float kAlphas[8] = {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f};
    for (const Mode& mode : kModes)
    {
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
        Draw_Clear(0xFF000000u);
        Image expected(kSize * kSize, 0);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
            {
                const int32_t dst = kColours[row], src = kColours[(row + col + 5) & 7];
                const float a = kAlphas[col], x = float(col * 8), y = float(row * 8);
                RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
                Draw_SetAlpha(1.0f);
                Draw_SetColour(dst);
                Draw_Rectangle(x, y, x + 6, y + 6, false);
                RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
                RenderStateManager::SetRenderState(RS_SRCBLEND, mode.source);
                RenderStateManager::SetRenderState(RS_DESTBLEND, mode.destination);
                Draw_SetAlpha(a);
                Draw_SetColour(src);
                Draw_Rectangle(x, y, x + 6, y + 6, false);
                const float ab = float(Colour_UnitToByte(a)) / 255.0f;
                const float fs = mode.source == 2 ? 1.0f : ab, fd = mode.destination == 2 ? 1.0f : 1.0f - ab;
                uint32_t blended = 0;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const float v = float(src >> shift & 255) * fs + float(dst >> shift & 255) * fd;
                    blended |= uint32_t(std::min(v, 255.0f) + 0.5f) << shift;
                }
                for (int py = 0; py < 7; ++py)
                    for (int px = 0; px < 7; ++px)
                        expected[size_t((row * 8 + py) * kSize + col * 8 + px)] = blended;
            }
        Image actual = Read();
        for (uint32_t& p : actual)
            p &= 0xFFFFFFu;
        glpicture::Expect(actual, expected, 1, mode.name, true);
    }
    RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
    RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
}

// The primitives (circles, ellipse, rounded rectangle, gradient triangle, wide and thin lines, points, arrow, health
// bar) against stored pictures checked by eye once. The tolerance table says why each picture may differ: edges of
// curved and slanted shapes fall on pixel centres that other rasterisers may round the other way.
TEST_F(GlDrawTest, PrimitivesMatchTheirStoredPictures)
{
    struct Picture
    {
        const char* name;
        int tolerance; // levels per channel
        int allowed;   // pixels past the tolerance
        const char* reason;
        void (*draw)();
    };
    const Picture kPictures[] = {
        {"shapes", 8, 24, "curved and slanted edges round either way on their pixel centres",
         []
         {
             Draw_CircleColour(14, 14, 10, 0x0000FF, 0xFFFF00, false); // red centre, cyan rim
             Draw_SetColour(0xFFFFFF);
             Draw_Circle(14, 14, 12, true);
             Draw_SetColour(0x00FF00);
             Draw_Ellipse(34, 4, 60, 20, false);
             Draw_SetColour(0xFF8000);
             Draw_RoundRect(34, 26, 60, 40, 6, 6, true);
             Draw_TriangleColour(4, 60, 28, 60, 16, 32, 0x0000FF, 0x00FF00, 0xFF0000, false);
         }},
        {"lines", 8, 16, "slanted line ends and the arrow head round either way on their pixel centres",
         []
         {
             Draw_LineWidthColour(2, 2, 60, 20, 4, 0x0000FF, 0xFF0000);
             Draw_SetColour(0xFFFFFF);
             Draw_Line(2, 30, 61, 30);
             for (int i = 0; i < 8; ++i)
                 Draw_PointColour(float(4 + i * 7), 36, 0x00FFFF);
             Draw_SetColour(0x00FF00);
             Draw_Arrow(4, 44, 40, 44, 8);
             Draw_Healthbar(4, 52, 60, 60, 60, 0x404040, 0x0000FF, 0x00FFFF, 0x00FF00, 0, true, true);
         }},
    };
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    for (const Picture& p : kPictures)
    {
        SCOPED_TRACE(p.reason);
        Draw_Clear(0xFF000000u);
        Draw_SetAlpha(1.0f);
        p.draw();
        golden::Expect(PW_DRAWING_GOLDEN_DIR, p.name, kSize, kSize, Read(), p.tolerance, p.allowed, 100);
    }
}

TEST_F(GlDrawTest, AShaderUniformChangesThePicture)
{
    auto record = std::make_unique<ShaderRecord>();
    record->name = "shTint";
    record->vertexText = "#version 330 core\n"
                         "in vec3 POSITION0;\n"
                         "in vec4 COLOR0;\n"
                         "uniform mat4 pw_Matrices[5];\n"
                         "out vec4 v_Colour;\n"
                         "void main() { gl_Position = pw_Matrices[4] * vec4(POSITION0, 1.0); v_Colour = COLOR0; }\n";
    record->fragmentText = "#version 330 core\n"
                           "uniform vec4 u_Tint;\n"
                           "in vec4 v_Colour;\n"
                           "out vec4 o_Colour;\n"
                           "void main() { o_Colour = v_Colour * u_Tint; }\n";
    ASSERT_TRUE(ShaderRecord_CreateProgram(*record)) << record->errorText;
    Shader_Add(std::move(record));
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    Draw_Clear(0xFF000000u);
    Call("shader_set", {ScopedValue(0.0)});
    const double handle = Call("shader_get_uniform", {ScopedValue(0.0), ScopedValue("u_Tint")}).val;
    ASSERT_GE(handle, 0.0);
    Call("shader_set_uniform_f",
         {ScopedValue(handle), ScopedValue(1.0), ScopedValue(0.0), ScopedValue(0.0), ScopedValue(1.0)});
    Draw_Rectangle(0, 0, 30, 62, false);
    Call("shader_set_uniform_f",
         {ScopedValue(handle), ScopedValue(0.0), ScopedValue(0.0), ScopedValue(1.0), ScopedValue(1.0)});
    Draw_Rectangle(32, 0, 62, 62, false);
    Call("shader_reset");
    const Image image = Read();
    EXPECT_EQ(image[size_t(10 * kSize + 10)], 0xFF0000FFu); // red from the first value
    EXPECT_EQ(image[size_t(10 * kSize + 50)], 0xFFFF0000u); // blue from the second
    EXPECT_EQ(TakeError(), "");
}

// An asymmetric picture drawn into a surface, nested inside another surface, and drawn back: a flip of either
// target shows as a moved block.
TEST_F(GlDrawTest, DrawingIntoSurfacesAndBackKeepsThePictureUpright)
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        Surface_RegisterBuiltins();
    }
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    Draw_Clear(0xFF000000u);
    const int32_t outer = Surface_Create(32, 16), inner = Surface_Create(8, 8);
    ASSERT_GE(inner, 0);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    Draw_ClearAlpha(0x00FF00, 1.0f); // green
    ASSERT_TRUE(Surface_SetTarget(0, inner));
    Draw_ClearAlpha(0x000000, 1.0f);
    Draw_SetColour(0xFFFFFF);
    Draw_Rectangle(0, 0, 3, 1, false); // a white bar at the inner surface's top-left
    ASSERT_TRUE(Surface_ResetTarget());
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(0, 0, 7, 3, false); // red block at the outer surface's top-left
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Surface_DrawGeneral(inner, 0, 0, 8, 8, 20, 8, 1, 1, 0, white);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetPixel(outer, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(Surface_GetPixel(outer, 1, 12), 0xFF00FF00u);
    EXPECT_EQ(Surface_GetPixel(outer, 21, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Surface_GetPixel(outer, 21, 14), 0xFF000000u);
    Surface_DrawGeneral(outer, 0, 0, 32, 16, 10, 20, 1, 1, 0, white);
    Image expected(kSize * kSize, 0xFF000000u);
    FillReference(expected, 10, 20, 41, 35, 0xFF00FF00u); // the surface: 32 x 16 at (10, 20)
    FillReference(expected, 10, 20, 17, 23, 0xFF0000FFu);
    FillReference(expected, 30, 28, 37, 35, 0xFF000000u);
    FillReference(expected, 30, 28, 33, 29, 0xFFFFFFFFu);
    glpicture::Expect(Read(), expected, 0, "surfaces", true);
    // A copy replaces the destination's pixels, alpha included.
    const int32_t copy = Surface_Create(32, 16);
    ASSERT_TRUE(Surface_SetTarget(0, copy));
    Draw_ClearAlpha(0xFFFFFF, 0.0f);
    ASSERT_TRUE(Surface_ResetTarget());
    Call("surface_copy_part",
         {ScopedValue(double(copy)), ScopedValue(4.0), ScopedValue(2.0), ScopedValue(double(outer)), ScopedValue(0.0),
          ScopedValue(0.0), ScopedValue(8.0), ScopedValue(4.0)});
    EXPECT_EQ(Surface_GetPixel(copy, 4, 2), 0xFF0000FFu);
    EXPECT_EQ(Surface_GetPixel(copy, 3, 2), 0x00FFFFFFu);
    EXPECT_EQ(Surface_GetPixel(copy, 12, 2), 0x00FFFFFFu);
    EXPECT_EQ(Surface_StackDepth(), 0);
    Surface_FreeAll();
}

// A draw of a whole surface of the window's size that leaves each texel on one pixel as it is (upright on the view,
// untinted, unblended, nothing tested, every channel written) is a copy: the window shows what the surface drawn as a
// quad shows, and the clear of the screen under it is never sent. Otherwise (the clear showing where the alpha test
// drops a texel, a blend over the clear, a tint, a channel not written, the picture moved, stretched or cut) it is
// drawn as the quad, the clear under it.
TEST_F(GlDrawTest, AWholeWindowSurfaceDrawnTexelForTexelIsCopiedOverTheClearUnderIt)
{
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    const int32_t surface = Surface_Create(kSize, kSize);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Draw_ClearAlpha(0x604020, 0.25f); // a faint dark blue
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(4, 4, 27, 19, false); // an opaque red block
    ASSERT_TRUE(Surface_ResetTarget());
    GRTexture* texture = Surface_GetRecord(surface);
    ASSERT_TRUE(texture);

    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const uint32_t tinted[4] = {0xFF8080FFu, 0xFF8080FFu, 0xFF8080FFu, 0xFF8080FFu};
    struct Case
    {
        const char* name;
        float left, x, xscale;
        const uint32_t* corners;
        std::vector<std::pair<int32_t, int32_t>> states;
        bool copied;
    };
    const Case cases[] = {
        {"texel for texel", 0, 0, 1, white, {}, true},
        {"alpha tested", 0, 0, 1, white, {{RS_ALPHATESTENABLE, 1}, {RS_ALPHAREF, 128}}, false},
        {"blended", 0, 0, 1, white, {{RS_ALPHABLENDENABLE, 1}}, false},
        {"red and green written only", 0, 0, 1, white, {{RS_COLORWRITEENABLE, 3}}, false},
        {"tinted", 0, 0, 1, tinted, {}, false},
        {"a pixel to the right", 0, 1, 1, white, {}, false},
        {"stretched", 0, 0, 2, white, {}, false},
        {"from its second column", 1, 0, 1, white, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> before;
        for (const auto& [state, value] : c.states)
        {
            before.push_back(RenderStateManager::GetRenderState(state));
            RenderStateManager::SetRenderState(state, value);
        }
        // The quad the draw would give, by the same corners.
        Draw_Clear(0xFF00FF00u);
        const float w = (kSize - c.left) * c.xscale, u0 = c.left / kSize;
        auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
        ASSERT_TRUE(v);
        const TexturedVertex quad[6] = {{u0, 0, c.corners[0], c.x, 0, 0},        {1, 0, c.corners[1], c.x + w, 0, 0},
                                        {1, 1, c.corners[2], c.x + w, kSize, 0}, {u0, 0, c.corners[0], c.x, 0, 0},
                                        {1, 1, c.corners[2], c.x + w, kSize, 0}, {u0, 1, c.corners[3], c.x, kSize, 0}};
        std::copy(std::begin(quad), std::end(quad), v);
        const Image quadDrawn = Read(); // its colours (the window may keep no alpha)

        Draw_Clear(0xFF00FF00u);
        device->ResetWorkCounts();
        Surface_DrawGeneral(surface, c.left, 0, kSize - c.left, kSize, c.x, 0, c.xscale, 1, 0, c.corners);
        glpicture::Expect(Read(), quadDrawn, 0, "whole-surface");
        EXPECT_EQ(device->WorkCounts().clears, c.copied ? 0 : 1) << "the clear under it sent";
        for (size_t i = 0; i < before.size(); ++i)
            RenderStateManager::SetRenderState(c.states[i].first, before[i]);
    }
    Surface_FreeAll();
}

// With a multisample level asked for, surfaces are multisampled: a triangle's slanted edge comes back with
// in-between coverage, where a single-sampled surface has only the two colours; the surface reads and draws back
// resolved.
TEST_F(GlDrawTest, MultisampledSurfacesSmoothEdgesAndResolveWhenRead)
{
    if (!(g_Graphics.aaSupported & 4)) GTEST_SKIP() << "no 4x multisampling";
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    auto edgeLevels = [](int32_t surface)
    {
        EXPECT_TRUE(Surface_SetTarget(0, surface));
        Draw_ClearAlpha(0x000000, 1.0f);
        Draw_SetColour(0xFFFFFF);
        Draw_Triangle(0, 0, 16, 0, 0, 16, false);
        EXPECT_TRUE(Surface_ResetTarget());
        int between = 0, white = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
            {
                const uint32_t red = Surface_GetPixel(surface, x, y) & 0xFF;
                between += red > 8 && red < 247;
                white += red >= 247;
            }
        EXPECT_GT(white, 90) << "the triangle's inside";
        return between;
    };
    const int32_t single = Surface_Create(16, 16);
    EXPECT_EQ(edgeLevels(single), 0);
    GR_D3D_SetAntialias(4);
    const int32_t multi = Surface_Create(16, 16);
    GR_D3D_SetAntialias(0);
    ASSERT_GE(multi, 0);
    EXPECT_GE(edgeLevels(multi), 8) << "the edge's pixels are partly covered";
    // Drawn back into the frame, the resolved pixels show.
    Draw_Clear(0xFF000000u);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Surface_DrawGeneral(multi, 0, 0, 16, 16, 0, 0, 1, 1, 0, white);
    const Image frame = Read();
    EXPECT_EQ(frame[size_t(1 * kSize + 1)] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(frame[size_t(15 * kSize + 15)] & 0xFFFFFF, 0u);
    Surface_FreeAll();
}

// A PNG file read with libpng's simplified reader: RGBA rows from the top (empty when it cannot be read).
std::vector<uint32_t> ReadPngFile(const std::string& path, int32_t& width, int32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    width = height = 0;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = int32_t(image.width), height = int32_t(image.height);
    return pixels;
}

// Surface and screen saves land in the save area as PNG files that libpng reads back: alpha as stored for surfaces,
// transparent black outside a surface, opaque screens, and a screen rectangle cut at the window's left edge.
TEST_F(GlDrawTest, SavedSurfacesAndScreensReadBackWithLibpng)
{
    namespace fs = std::filesystem;
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        Surface_RegisterBuiltins();
    }
    std::string root = (fs::temp_directory_path() / "pw-draw-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    Run_ResetSaveArea();
    std::string error;
    ASSERT_TRUE(Run_SetupSaveArea("DrawSaves", error)) << error;
    const std::string save = Run_GetSavePrePend();

    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    const int32_t s = Surface_Create(8, 4);
    ASSERT_TRUE(Surface_SetTarget(0, s));
    Draw_ClearAlpha(0x000000, 0.0f);
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(0, 0, 3, 1, false); // opaque red, top-left 4 x 2
    Draw_SetAlpha(0.5f);
    Draw_SetColour(0x00FF00);
    Draw_Rectangle(6, 3, 6, 3, false); // half-transparent green pixel at (6, 3)
    Draw_SetAlpha(1.0f);
    ASSERT_TRUE(Surface_ResetTarget());
    std::vector<uint32_t> stored(8 * 4);
    ASSERT_TRUE(Surface_ReadRect(s, 0, 0, 8, 4, reinterpret_cast<uint8_t*>(stored.data())));
    ASSERT_EQ(stored[0], 0xFF0000FFu);

    Call("surface_save", {ScopedValue(double(s)), ScopedValue("shots/whole.png")});
    int32_t w = 0, h = 0;
    EXPECT_EQ(ReadPngFile(save + "shots/whole.png", w, h), stored);
    EXPECT_EQ(w, 8);
    EXPECT_EQ((stored[size_t(3 * 8 + 6)] >> 24) & 0xFF, 127u) << "alpha as stored (0.5 of 255, truncated)";

    // Half outside: the requested size, the outside transparent black.
    Call("surface_save_part", {ScopedValue(double(s)), ScopedValue("part.png"), ScopedValue(4.0), ScopedValue(2.0),
                               ScopedValue(8.0), ScopedValue(4.0)});
    const std::vector<uint32_t> part = ReadPngFile(save + "part.png", w, h);
    ASSERT_EQ(part.size(), 32u);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(part[size_t(y * 8 + x)], x < 4 && y < 2 ? stored[size_t((y + 2) * 8 + x + 4)] : 0u)
                << x << "," << y;
    // Wholly outside: no file.
    Call("surface_save_part", {ScopedValue(double(s)), ScopedValue("none.png"), ScopedValue(40.0), ScopedValue(0.0),
                               ScopedValue(4.0), ScopedValue(4.0)});
    EXPECT_FALSE(fs::exists(save + "none.png"));

    // The screen: x = -10 with width 20 keeps the 10 columns from the left edge, every alpha 255.
    Draw_Clear(0x00000000u);
    Draw_SetColour(0xFF0000);
    Draw_Rectangle(0, 0, 4, 2, false); // blue, top-left
    VertexBuilder_Flush();
    Call("screen_save_part",
         {ScopedValue("screen.png"), ScopedValue(-10.0), ScopedValue(0.0), ScopedValue(20.0), ScopedValue(5.0)});
    const std::vector<uint32_t> screen = ReadPngFile(save + "screen.png", w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 5);
    ASSERT_EQ(screen.size(), 50u);
    EXPECT_EQ(screen[0], 0xFFFF0000u);
    EXPECT_EQ(screen[size_t(4 * 10 + 9)], 0xFF000000u) << "opaque black";
    EXPECT_EQ(TakeError(), "");

    Surface_FreeAll();
    Run_ResetSaveArea();
    if (xdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    fs::remove_all(root);
}

// A grabbed bitmap holds the surface's rectangle; a rectangle reaching outside logs its line and holds zeros there.
TEST_F(GlDrawTest, GrabbedBitmapsHoldTheRectangleAndZerosOutside)
{
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    const int32_t s = Surface_Create(8, 4);
    ASSERT_TRUE(Surface_SetTarget(0, s));
    Draw_ClearAlpha(0x00FF00, 1.0f);
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(0, 0, 1, 1, false); // red 2 x 2 at the top-left
    ASSERT_TRUE(Surface_ResetTarget());
    ConsoleLines console;
    DebugConsoleScope scope(console);
    std::unique_ptr<TBitmap> inside(Surface_GrabBitmap(s, 0, 0, 4, 2));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetFormat(), 7);
    EXPECT_EQ(console.text, "");
    auto pixel = [](TBitmap& b, int32_t x, int32_t y)
    {
        uint32_t p;
        std::memcpy(&p, b.Lock(y, nullptr, nullptr) + size_t(x) * 4, 4);
        return p;
    };
    EXPECT_EQ(pixel(*inside, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(*inside, 3, 1), 0xFF00FF00u);
    std::unique_ptr<TBitmap> outside(Surface_GrabBitmap(s, -1, 2, 4, 4));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(console.text, "Trying to grab data from outside surface bounds: x = -1, y = 2, w = 4, h = 4\n");
    EXPECT_EQ(pixel(*outside, 0, 0), 0u) << "left of the surface";
    EXPECT_EQ(pixel(*outside, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(*outside, 1, 2), 0u) << "below the surface";
    EXPECT_EQ(Surface_GrabBitmap(s + 99, 0, 0, 1, 1), nullptr);
    // A sprite frame made from the surface takes the same rectangle, alpha and all.
    console.text.clear();
    std::unique_ptr<CBitmap32> frame(Sprite_GrabSurface(s, -1, 2, 4, 4));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(console.text, "Trying to grab data from outside surface bounds: x = -1, y = 2, w = 4, h = 4\n");
    ASSERT_EQ(frame->width * frame->height, 16);
    EXPECT_EQ(frame->pixels[0], 0u);
    EXPECT_EQ(frame->pixels[1], 0xFF00FF00u);
    EXPECT_EQ(frame->pixels[2 * 4 + 1], 0u);
    EXPECT_EQ(Sprite_GrabSurface(s + 99, 0, 0, 1, 1), nullptr);
    Surface_FreeAll();
}

// A buffer's bytes become the surface's pixels and come back unchanged: rows from the top, four bytes per pixel in
// their order, from and to the offsets given. A buffer without the whole picture past its offset changes nothing.
TEST_F(GlDrawTest, BuffersAndSurfacesExchangeTheirPixels)
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        Buffer_RegisterBuiltins();
    }
    const int32_t surface = Surface_Create(4, 3);
    ASSERT_GE(surface, 0);
    std::vector<uint8_t> picture;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.insert(picture.end(), {uint8_t(x * 40 + 1), uint8_t(y * 60 + 2), uint8_t(7 + x + y), 255});
    const double in = Call("buffer_create", {ScopedValue(8.0 + 48.0), ScopedValue(0.0), ScopedValue(1.0)}).val;
    std::memcpy(Buffer_Get(int32_t(in))->m_data + 8, picture.data(), picture.size());
    Call("buffer_set_surface", {ScopedValue(in), ScopedValue(double(surface)), ScopedValue(8.0)});
    auto pixel = [&](int x, int y)
    {
        const uint8_t* p = picture.data() + (y * 4 + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{1, 2}, std::pair{3, 2}})
        EXPECT_EQ(Surface_GetPixel(surface, x, y), pixel(x, y)) << x << "," << y;

    const double out = Call("buffer_create", {ScopedValue(4.0 + 48.0), ScopedValue(0.0), ScopedValue(1.0)}).val;
    Call("buffer_get_surface", {ScopedValue(out), ScopedValue(double(surface)), ScopedValue(4.0)});
    EXPECT_EQ(std::vector<uint8_t>(Buffer_Get(int32_t(out))->Data() + 4, Buffer_Get(int32_t(out))->Data() + 52),
              picture);

    const double shortOne = Call("buffer_create", {ScopedValue(47.0), ScopedValue(0.0), ScopedValue(1.0)}).val;
    Call("buffer_set_surface", {ScopedValue(shortOne), ScopedValue(double(surface)), ScopedValue(0.0)});
    EXPECT_EQ(Surface_GetPixel(surface, 3, 2), pixel(3, 2)) << "a short buffer leaves the surface";
    Call("buffer_set_surface", {ScopedValue(in), ScopedValue(double(surface + 9)), ScopedValue(0.0)});
    EXPECT_EQ(TakeError(), "surface does not exist " + std::to_string(surface + 9));
    Buffer_FreeAll();
    Surface_FreeAll();
}

// With layers, a pop makes the camera active at its push active again, unless that camera was destroyed meanwhile
// (a new camera in its slot is not revived either).
TEST_F(GlDrawTest, APopRestoresTheSavedCameraUnlessItWasDestroyed)
{
    g_RoomLayersEnabled = true;
    CCameraManager& m = g_CameraManager;
    m.GetDefaultCamera();
    const int32_t a = m.CreateCamera()->GetId(), b = m.CreateCamera()->GetId();
    const int32_t surface = Surface_Create(8, 8);
    m.SetActive(a);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    m.SetActive(b);
    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_NE(m.GetActiveCamera(), nullptr);
    EXPECT_EQ(m.GetActiveCamera()->GetId(), a);

    ASSERT_TRUE(Surface_SetTarget(0, surface));
    m.DestroyCamera(a);
    const int32_t reused = m.CreateCamera()->GetId();
    EXPECT_EQ(reused, a);
    m.SetActive(b);
    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_NE(m.GetActiveCamera(), nullptr);
    EXPECT_EQ(m.GetActiveCamera()->GetId(), b);
    EXPECT_EQ(Surface_StackDepth(), 0);
    Surface_FreeAll();
    m.Clear();
    g_RoomLayersEnabled = false;
}

// ---- GIF recording from surfaces ----

// A GIF file decoded from memory by the library, for checking what gif_save_buffer handed over.
struct DecodedGif
{
    GifFileType* gif = nullptr;
    std::vector<uint8_t> bytes;
    size_t read = 0;
    explicit DecodedGif(std::vector<uint8_t> data) : bytes(std::move(data))
    {
        int error = 0;
        gif = DGifOpen(this, &Read, &error);
        if (gif && DGifSlurp(gif) != GIF_OK) Close();
    }
    ~DecodedGif() { Close(); }
    void Close()
    {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
        gif = nullptr;
    }
    static int Read(GifFileType* g, GifByteType* out, int n)
    {
        auto* self = static_cast<DecodedGif*>(g->UserData);
        const size_t take = std::min(size_t(n), self->bytes.size() - self->read);
        std::memcpy(out, self->bytes.data() + self->read, take);
        self->read += take;
        return int(take);
    }
    // The extension block of a frame with the function code, or null.
    const ExtensionBlock* Extension(int frame, int code) const
    {
        const SavedImage& image = gif->SavedImages[frame];
        for (int i = 0; i < image.ExtensionBlockCount; ++i)
            if (image.ExtensionBlocks[i].Function == code) return &image.ExtensionBlocks[i];
        return nullptr;
    }
};

std::vector<uint8_t> BufferBytes(int32_t handle)
{
    IBuffer* b = Buffer_Get(handle);
    if (!b) return {};
    return std::vector<uint8_t>(b->m_data, b->m_data + b->m_usedSize);
}

class GifTest : public GlDrawTest
{
  protected:
    void SetUp() override
    {
        GlDrawTest::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Family_Register(Gif_Builtins());
        }
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    }
    void TearDown() override
    {
        Surface_FreeAll();
        Buffer_FreeAll();
        GlDrawTest::TearDown();
    }
    // A surface of the size filled with the colour, with a block of a second colour at its top-left.
    int32_t Fill(int32_t w, int32_t h, int32_t colour, int32_t blockColour, float blockW, float blockH)
    {
        const int32_t s = Surface_Create(w, h);
        EXPECT_TRUE(Surface_SetTarget(0, s));
        Draw_ClearAlpha(colour, 1.0f);
        Draw_SetColour(blockColour);
        Draw_Rectangle(0, 0, blockW - 1, blockH - 1, false);
        EXPECT_TRUE(Surface_ResetTarget());
        return s;
    }
};

TEST_F(GifTest, OpenNeedsDimensionsAndBadHandlesAnswerMinusOne)
{
    EXPECT_EQ(Call("gif_open", {ScopedValue(8.0)}).val, -1);
    EXPECT_EQ(TakeError(), "gif_open: must specify dimensions for gif");
    EXPECT_EQ(Call("gif_add_surface", {ScopedValue(3.0), ScopedValue(0.0), ScopedValue(5.0)}).val, -1);
    EXPECT_EQ(Call("gif_save_buffer", {ScopedValue(3.0)}).val, -1);
    EXPECT_EQ(Call("gif_save", {ScopedValue(-1.0), ScopedValue("x.gif")}).val, -1);
    const double g = Call("gif_open", {ScopedValue(8.0), ScopedValue(8.0)}).val;
    EXPECT_EQ(Call("gif_add_surface", {ScopedValue(g), ScopedValue(99.0), ScopedValue(5.0)}).val, -1)
        << "a missing surface";
    EXPECT_EQ(TakeError(), "");
    Buffer_Free(int32_t(Call("gif_save_buffer", {ScopedValue(g)}).val));
}

// Fixed palette: the window at (4, 0) reaches past the surface's right edge, which keeps the background index;
// two frames carry the loop block and their delay; the slot is free again after the save.
TEST_F(GifTest, FixedPaletteFramesKeepTheBackgroundOutsideTheSurface)
{
    const int32_t surface = Fill(16, 8, 0xFFFFFF, 0x0000FF, 8, 4); // white, red block 8 x 4 at the top-left
    const double g = Call("gif_open", {ScopedValue(16.0), ScopedValue(8.0), ScopedValue(double(0xFF0000))}).val;
    ASSERT_GE(g, 0);
    // The first frame's window starts 4 pixels in and reaches past the surface; the second covers it exactly.
    for (const double x : {4.0, 0.0})
        EXPECT_EQ(Call("gif_add_surface", {ScopedValue(g), ScopedValue(double(surface)), ScopedValue(5.0),
                                           ScopedValue(x), ScopedValue(0.0), ScopedValue(0.0)})
                      .val,
                  0);
    const double buffer = Call("gif_save_buffer", {ScopedValue(g)}).val;
    ASSERT_GE(buffer, 0);
    EXPECT_EQ(Call("gif_open", {ScopedValue(4.0), ScopedValue(4.0)}).val, g) << "the slot is reused";

    const std::vector<uint8_t> bytes = BufferBytes(int32_t(buffer));
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    DecodedGif decoded(bytes);
    ASSERT_NE(decoded.gif, nullptr);
    EXPECT_EQ(decoded.gif->SWidth, 16);
    EXPECT_EQ(decoded.gif->SBackGroundColor, 3) << "pure blue: 0 x 32 + 0 x 4 + 3";
    ASSERT_EQ(decoded.gif->ImageCount, 2);
    const GifColorType& level = decoded.gif->SColorMap->Colors[7 * 32 + 7 * 4 + 3];
    EXPECT_EQ((std::array<int, 3>{level.Red, level.Green, level.Blue}), (std::array<int, 3>{239, 239, 223}));
    for (int frame = 0; frame < 2; ++frame)
    {
        const SavedImage& image = decoded.gif->SavedImages[frame];
        EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << "the global palette";
        const ExtensionBlock* app = decoded.Extension(frame, APPLICATION_EXT_FUNC_CODE);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(app->Bytes), size_t(app->ByteCount)), "NETSCAPE2.0");
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, frame, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 5);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        const GifByteType* raster = image.RasterBits;
        if (frame == 0)
        {
            EXPECT_EQ(raster[0 * 16 + 0], 224) << "red block (surface x 4)";
            EXPECT_EQ(raster[0 * 16 + 4], 255) << "white (surface x 8)";
            EXPECT_EQ(raster[5 * 16 + 0], 255);
            EXPECT_EQ(raster[0 * 16 + 12], 3) << "past the surface's edge: the background";
            EXPECT_EQ(raster[7 * 16 + 15], 3);
        }
        else
        {
            EXPECT_EQ(raster[0 * 16 + 0], 224);
            EXPECT_EQ(raster[3 * 16 + 7], 224) << "the red block's last pixel";
            EXPECT_EQ(raster[3 * 16 + 8], 255);
            EXPECT_EQ(raster[7 * 16 + 15], 255) << "inside the surface: no background";
        }
    }
}

// The learnt palette reproduces a picture of four flat colours closely; frames under 503 pixels are refused.
TEST_F(GifTest, QuantisedFramesLearnTheirColours)
{
    const int32_t surface = Surface_Create(32, 32);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Draw_ClearAlpha(0x00FFFF, 1.0f); // yellow
    Draw_SetColour(0x0000C0);
    Draw_Rectangle(0, 0, 15, 15, false);
    Draw_SetColour(0x00A000);
    Draw_Rectangle(16, 0, 31, 15, false);
    Draw_SetColour(0xE02010);
    Draw_Rectangle(0, 16, 15, 31, false);
    ASSERT_TRUE(Surface_ResetTarget());
    std::vector<uint8_t> source(32 * 32 * 4);
    ASSERT_TRUE(Surface_ReadRect(surface, 0, 0, 32, 32, source.data()));

    const double g = Call("gif_open", {ScopedValue(32.0), ScopedValue(32.0)}).val;
    EXPECT_EQ(Call("gif_add_surface", {ScopedValue(g), ScopedValue(double(surface)), ScopedValue(2.0)}).val, 0);
    const double small = Call("gif_open", {ScopedValue(20.0), ScopedValue(20.0)}).val;
    EXPECT_EQ(Call("gif_add_surface", {ScopedValue(small), ScopedValue(double(surface)), ScopedValue(2.0)}).val, -1);
    EXPECT_EQ(TakeError(), "Gif too small");
    Buffer_Free(int32_t(Call("gif_save_buffer", {ScopedValue(small)}).val));

    DecodedGif decoded(BufferBytes(int32_t(Call("gif_save_buffer", {ScopedValue(g)}).val)));
    ASSERT_NE(decoded.gif, nullptr);
    ASSERT_EQ(decoded.gif->ImageCount, 1);
    const SavedImage& image = decoded.gif->SavedImages[0];
    ASSERT_NE(image.ImageDesc.ColorMap, nullptr) << "a palette of its own";
    int worst = 0;
    for (int i = 0; i < 32 * 32; ++i)
    {
        const GifColorType& c = image.ImageDesc.ColorMap->Colors[image.RasterBits[i]];
        const int d = std::abs(c.Red - source[size_t(i) * 4]) + std::abs(c.Green - source[size_t(i) * 4 + 1]) +
                      std::abs(c.Blue - source[size_t(i) * 4 + 2]);
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, 12) << "every pixel near its own colour";
}

} // namespace
