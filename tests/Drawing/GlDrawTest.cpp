// The drawing layer on the OpenGL device (llvmpipe offscreen): filled rectangles against a tiny CPU rasteriser, the
// normal blend of the draw alpha against a CPU oracle, and a shader uniform that changes the picture. On a mismatch
// the actual and expected images are written as PPM files beside the test for a look by eye.
#include "support/GlWorld.h"
#include "Drawing/Draw_Builtins.h"
#include "Drawing/Draw_Install.h"
#include "Drawing/Draw_Shaders.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/VertexFormat.h"
#include "Host/Gpu/Gpu.h"
#include "Host/Window/Window.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "VM/Code_Function.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

void WritePpm(const Image& image, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", kSize, kSize);
    for (uint32_t p : image)
    {
        const unsigned char rgb[3] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// Channel by channel within the tolerance; on failure both images and their difference are written.
void ExpectImage(const Image& actual, const Image& expected, int tolerance, const std::string& name)
{
    int bad = 0;
    Image diff(actual.size(), 0xFF000000u);
    for (size_t i = 0; i < actual.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int a = int(actual[i] >> shift & 255), e = int(expected[i] >> shift & 255);
            if (std::abs(a - e) > tolerance)
            {
                ++bad;
                diff[i] = 0xFFFFFFFFu;
            }
        }
    EXPECT_EQ(bad, 0) << name << ": see " << name << "-actual.ppm, -expected.ppm, -diff.ppm";
    if (!bad) return;
    WritePpm(actual, name + "-actual.ppm");
    WritePpm(expected, name + "-expected.ppm");
    WritePpm(diff, name + "-diff.ppm");
}

class GlDrawTest : public ::testing::Test, public ReportCapture
{
  protected:
    void SetUp() override
    {
        GlWorld& w = GlWorld::Get();
        if (!w.device) GTEST_SKIP() << "no OpenGL device: " << w.why;
        device = w.device.get();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Graphics_RegisterBuiltins();
            Shader_RegisterBuiltins();
        }
        GR_ResetForTests();
        ASSERT_TRUE(GR_D3D_Init(device, kSize, kSize, 0));
        GR_D3D_StartFrame();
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
    ExpectImage(Read(), expected, 0, "rectangles");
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
    ExpectImage(actual, expected, 1, "blend");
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
    ExpectImage(Read(), expected, 0, "surfaces");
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

} // namespace
