// The back end on the OpenGL device (llvmpipe offscreen): pixels, orientation, state read back from GL, blend codes,
// alpha test and fog against a CPU oracle, clears, the built-in blocks' layout and a user shader.
#include "support/GlWorld.h"
#include "GraphicsTestSupport.h"

#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"
#include "Host/Window/Window.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Record.h"
#include "support/Golden.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <tuple>
#include <utility>

namespace
{

constexpr int kSize = GlWorld::kSize;

struct Pixel
{
    int r, g, b, a;
};

class OffscreenTest : public ::testing::Test, public ReportCapture
{
  protected:
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
        StartCapture();
    }
    void TearDown() override
    {
        if (!device) return;
        if (alphaTarget)
        {
            GR_PopRenderTargets();
            GR_Texture_Free(alphaTarget);
        }
        StopCapture();
        VertexFormat_Shutdown();
        Shader_ClearAll();
        GR_D3D_EndFrame(false);
        GR_ResetForTests();
    }

    // A rectangle in room units (the default view maps them to pixels), one colour 0xAABBGGRR, at depth z.
    static void Rect(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0)
    {
        struct V
        {
            float x, y, z;
            uint32_t c;
        };
        V* v = static_cast<V*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6));
        const V corners[6] = {{x0, y0, z, colour}, {x1, y0, z, colour}, {x0, y1, z, colour},
                              {x1, y0, z, colour}, {x1, y1, z, colour}, {x0, y1, z, colour}};
        std::memcpy(v, corners, sizeof corners);
    }

    std::vector<uint8_t> Read()
    {
        VertexBuilder_Flush();
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }
    static Pixel At(const std::vector<uint8_t>& p, int x, int y)
    {
        const uint8_t* q = p.data() + (size_t(y) * kSize + size_t(x)) * 4;
        return {q[0], q[1], q[2], q[3]};
    }

    // A new texture target of the window's size with its depth, bound (pushed) for the draws and reads that follow.
    static GRTexture* PushNewTarget()
    {
        GRTexture* t = GR_Texture_Create(kSize, kSize, 0, GRCREATE_TARGET | GRCREATE_DEPTH, GRFMT_RGBA8);
        if (!t) return nullptr;
        GR_Texture_Prepare(t, true, -1);
        GR_PushRenderTargets();
        GR_SetRenderTarget(0, t);
        return t;
    }

    // Draws and reads go to a texture target of the window's size until the test ends: for tests that read alpha
    // back, which the screen keeps only while it is in its texture (the window's back buffer may have none).
    void DrawOnATextureTarget()
    {
        alphaTarget = GR_Texture_Create(kSize, kSize, 0, GRCREATE_TARGET | GRCREATE_DEPTH, GRFMT_RGBA8);
        ASSERT_TRUE(alphaTarget);
        GR_Texture_Prepare(alphaTarget, true, -1);
        GR_PushRenderTargets();
        GR_SetRenderTarget(0, alphaTarget);
    }

    Host::GpuDevice* device = nullptr;
    GRTexture* alphaTarget = nullptr;
};

void ExpectNear(Pixel got, Pixel want, int tolerance, const std::string& what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

TEST_F(OffscreenTest, RowZeroIsTheTopInTheScreenTextureAndOnThePresentedWindow)
{
    GR_D3D_Clear(0xFF000000u, 1, 0, 3);
    Rect(0, 0, 32, 16, 0xFF0000FFu); // top-left: red
    auto pixels = Read();
    ExpectNear(At(pixels, 4, 4), {255, 0, 0, 255}, 0, "inside the rectangle");
    ExpectNear(At(pixels, 4, 40), {0, 0, 0, 255}, 0, "below it");
    ExpectNear(At(pixels, 40, 4), {0, 0, 0, 255}, 0, "right of it");
    EXPECT_EQ(GR_GetPixel(4, 4), 0xFF0000FFu);

    GR_D3D_PresentScreenTexture();
    GR_BindWindowTarget();
    auto window = Read();
    ExpectNear(At(window, 4, 4), {255, 0, 0, 255}, 0, "the present copy keeps the image upright");
    ExpectNear(At(window, 4, 40), {0, 0, 0, 255}, 0, "window below");
    GR_BindScreenTarget();
}

// What a stage or the targets already have is not sent to the driver again; a change still is, and GL holds it.
TEST_F(OffscreenTest, UnchangedTexturesSamplersAndTargetsAreNotSentAgain)
{
    const uint32_t texels[2] = {0xFF0000FFu, 0xFFFF0000u};
    Host::GpuTextureDesc desc;
    desc.width = 2, desc.height = 1;
    const Host::GpuId a = device->CreateTexture(desc, texels), b = device->CreateTexture(desc, texels);
    desc.width = desc.height = 8;
    const Host::GpuId target = device->CreateTexture(desc, nullptr);
    Host::GpuSamplerState point, linear;
    point.minFilter = point.magFilter = point.mipFilter = Host::GpuFilter::Point;
    device->ResetWorkCounts();
    for (Host::GpuId t : {a, a, b, b})
        device->BindTexture(3, t);
    for (const Host::GpuSamplerState* sampler : {&point, &point, &linear, &linear})
        device->SetSampler(3, *sampler);
    for (Host::GpuId t : {target, target, Host::GpuId(0), Host::GpuId(0)})
        device->SetRenderTargets({&t, t ? 1u : 0u}, 0);
    const Host::GpuWorkCounts& sent = device->WorkCounts();
    EXPECT_EQ(sent.textureBinds, 2);
    EXPECT_EQ(sent.samplerSets, 2);
    EXPECT_EQ(sent.targetSwitches, 2);
    glActiveTexture(GL_TEXTURE3);
    GLint sampler = 0, filter = 0, framebuffer = -1;
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glGetSamplerParameteriv(GLuint(sampler), GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR) << "the changed sampler state reached the stage";
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0) << "the window is bound again";
    device->BindTexture(3, 0);
    for (Host::GpuId t : {a, b, target})
        device->DestroyTexture(t);
    glActiveTexture(GL_TEXTURE0);
    GR_BindScreenTarget();
}

// A frame's first unblended draw into the window goes to the driver at once, and only that one: not a blended one
// before it (what the unblended one covers is dropped only while the two go together), nor a draw into a texture.
TEST_F(OffscreenTest, AFramesFirstUnblendedDrawIntoTheWindowGoesToTheDriverAtOnce)
{
    device->ResetWorkCounts();
    auto drawn = [&](bool blended)
    {
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, blended ? 1 : 0);
        Rect(0, 0, 32, 32, blended ? 0x800000FFu : 0xFF0000FFu); // an opaque colour would be drawn unblended
        VertexBuilder_Flush();
        return device->WorkCounts().earlyFlushes;
    };
    GRTexture* target = PushNewTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(drawn(false), 0) << "into a texture";
    GR_PopRenderTargets();
    GR_BindWindowTarget();
    EXPECT_EQ(drawn(true), 0) << "blended";
    EXPECT_EQ(drawn(false), 1) << "the first unblended";
    EXPECT_EQ(drawn(false), 1) << "once a frame";
    GR_D3D_EndFrame(false);
    GR_D3D_StartFrame();
    GR_BindWindowTarget();
    EXPECT_EQ(drawn(false), 2) << "the next frame's first";
    GR_BindScreenTarget();
    GR_Texture_Free(target);
}

TEST_F(OffscreenTest, DescriptionFieldsReachGl)
{
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_SRCBLEND, 9);      // destination colour
    RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, 3); // source colour, for alpha: source alpha
    RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, 8);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 7);
    RenderStateManager::SetRenderState(RS_ZENABLE, 1);
    RenderStateManager::SetRenderState(RS_ZFUNC, 2);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 0);
    RenderStateManager::SetRenderState(RS_CULLMODE, 2);
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, 3);
    RenderStateManager::SetRenderState(RS_STENCILREF, 5);
    RenderStateManager::SetRenderState(RS_STENCILPASS, 3);
    RenderStateManager::SetRenderState(RS_FILLMODE, 2);
    Rect(0, 0, 8, 8, 0xFFFFFFFFu);
    VertexBuilder_Flush();
    GLint v = 0;
    GLboolean mask[4];
    glGetIntegerv(GL_BLEND_SRC_RGB, &v);
    EXPECT_EQ(v, GL_DST_COLOR);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &v);
    EXPECT_EQ(v, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &v);
    EXPECT_EQ(v, GL_ONE_MINUS_DST_ALPHA);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && !mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LESS);
    glGetBooleanv(GL_DEPTH_WRITEMASK, mask);
    EXPECT_FALSE(mask[0]);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &v);
    EXPECT_EQ(v, GL_BACK) << "cull mode 2 drops counter-clockwise faces";
    glGetIntegerv(GL_FRONT_FACE, &v);
    EXPECT_EQ(v, GL_CCW) << "texture targets are drawn with y negated";
    glGetIntegerv(GL_STENCIL_FUNC, &v);
    EXPECT_EQ(v, GL_EQUAL);
    glGetIntegerv(GL_STENCIL_REF, &v);
    EXPECT_EQ(v, 5);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &v);
    EXPECT_EQ(v, GL_REPLACE);
    glGetIntegerv(GL_POLYGON_MODE, &v);
    EXPECT_EQ(v, GL_LINE);
    RenderStateManager::SetRenderState(RS_FILLMODE, 3);
    RenderStateManager::SetRenderState(RS_CULLMODE, 7);
    Rect(0, 0, 8, 8, 0xFFFFFFFFu);
    VertexBuilder_Flush();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "an unknown cull mode culls nothing";
}

// Both winding orders of the same square: which one survives each cull mode.
TEST_F(OffscreenTest, CullModesDropTheFacesTheyName)
{
    struct Case
    {
        int32_t mode;
        bool clockwiseDrawn, counterDrawn;
    };
    for (Case c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}})
    {
        RenderStateManager::SetRenderState(RS_CULLMODE, c.mode);
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        // Clockwise on screen (y grows downward): top-left, top-right, bottom-left.
        struct V
        {
            float x, y, z;
            uint32_t c;
        };
        V* v = static_cast<V*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6));
        const V tris[6] = {{0, 0, 0, 0xFF0000FFu},  {30, 0, 0, 0xFF0000FFu},  {0, 30, 0, 0xFF0000FFu},
                           {34, 0, 0, 0xFF00FF00u}, {34, 30, 0, 0xFF00FF00u}, {64, 0, 0, 0xFF00FF00u}};
        std::memcpy(v, tris, sizeof tris);
        auto p = Read();
        EXPECT_EQ(At(p, 4, 4).r == 255, c.clockwiseDrawn) << "mode " << c.mode;
        EXPECT_EQ(At(p, 40, 4).g == 255, c.counterDrawn) << "mode " << c.mode;
    }
}

TEST_F(OffscreenTest, BlendCodesMatchTheCpuOracle)
{
    const float dst[4] = {0.2f, 0.4f, 0.6f, 1.0f}, src[4] = {0.8f, 0.2f, 0.4f, 0.5f};
    auto factor = [&](int code, int channel) -> float
    {
        float sa = src[3], da = dst[3];
        switch (code)
        {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return src[channel];
        case 4:
            return 1 - src[channel];
        case 5:
            return sa;
        case 6:
            return 1 - sa;
        case 7:
            return da;
        case 8:
            return 1 - da;
        case 9:
            return dst[channel];
        case 10:
            return 1 - dst[channel];
        case 11:
            return channel == 3 ? 1 : std::min(sa, 1 - da);
        default:
            return 0;
        }
    };
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    auto word = [&](const float c[4]) {
        return uint32_t(byte(c[0])) | uint32_t(byte(c[1])) << 8 | uint32_t(byte(c[2])) << 16 |
               uint32_t(byte(c[3])) << 24;
    };
    const float s8[4] = {byte(src[0]) / 255.0f, byte(src[1]) / 255.0f, byte(src[2]) / 255.0f, byte(src[3]) / 255.0f};
    (void)s8;
    struct Case
    {
        int s, d;
    };
    DrawOnATextureTarget();
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    for (Case c : {Case{5, 6}, Case{5, 2}, Case{2, 1}, Case{9, 1}, Case{3, 4}, Case{7, 8}, Case{10, 5}, Case{11, 2}})
    {
        GR_D3D_Clear(word(dst), 1, 0, 3);
        RenderStateManager::SetRenderState(RS_SRCBLEND, c.s);
        RenderStateManager::SetRenderState(RS_DESTBLEND, c.d);
        RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, c.s);
        RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, c.d);
        Rect(0, 0, kSize, kSize, word(src));
        auto p = Read();
        Pixel want;
        int* w[4] = {&want.r, &want.g, &want.b, &want.a};
        for (int ch = 0; ch < 4; ++ch)
        {
            int alphaCode = ch == 3 ? GR_D3D_AlphaBlendFactor(c.s) : c.s;
            int alphaDest = ch == 3 ? GR_D3D_AlphaBlendFactor(c.d) : c.d;
            *w[ch] = byte(src[ch] * factor(alphaCode, ch) + dst[ch] * factor(alphaDest, ch));
        }
        ExpectNear(At(p, 10, 10), want, 2, "blend " + std::to_string(c.s) + "," + std::to_string(c.d));
    }
}

// A picture drawn over another at the same corners from another texture under the normal blend is one draw (the
// cross-fade), and it leaves the colours and alpha the two draws one after the other leave, to within their rounding.
TEST_F(OffscreenTest, APictureOverAnotherAtTheSameCornersBlendsAsTheTwoDrawsWould)
{
    // Two pictures of every pixel's own colour and alpha, over a target of another colour and alpha.
    std::vector<uint32_t> first(kSize * kSize), second(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i)
    {
        first[i] = uint32_t(i * 2654435761u) >> 8 | uint32_t(i * 7 % 256) << 24;
        second[i] = (uint32_t(i * 40503u) >> 8 & 0xFFFFFFu) | uint32_t(255 - i * 11 % 256) << 24;
    }
    GRTexture* textures[2] = {GR_Texture_Create(kSize, kSize, 1, 0, GRFMT_RGBA8),
                              GR_Texture_Create(kSize, kSize, 1, 0, GRFMT_RGBA8)};
    ASSERT_TRUE(textures[0] && textures[1]);
    GR_Texture_Upload(textures[0], kSize, kSize, first.data());
    GR_Texture_Upload(textures[1], kSize, kSize, second.data());
    DrawOnATextureTarget();
    const uint32_t target = 0x9033AA66u;
    GR_D3D_Clear(target, 1, 0, 3);
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    GR_SetBlendMode(0);
    const uint32_t tint[2] = {0xB0FFE0C0u, 0x99C0FFFFu};
    auto picture = [&](int k)
    {
        struct V
        {
            float u, v;
            uint32_t c;
            float x, y, z;
        };
        V* v = static_cast<V*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, textures[k], 24, 6));
        const float n = float(kSize);
        const V corners[6] = {{0, 0, tint[k], 0, 0, 0}, {1, 0, tint[k], n, 0, 0}, {0, 1, tint[k], 0, n, 0},
                              {1, 0, tint[k], n, 0, 0}, {1, 1, tint[k], n, n, 0}, {0, 1, tint[k], 0, n, 0}};
        std::memcpy(v, corners, sizeof corners);
    };
    // The two drawn apart (a flush between them), then together.
    VertexBuilder_Flush();
    picture(0);
    VertexBuilder_Flush();
    picture(1);
    const std::vector<uint8_t> apart = Read();
    GR_D3D_Clear(target, 1, 0, 3);
    VertexBuilder_Flush();
    device->ResetWorkCounts();
    picture(0);
    picture(1);
    const std::vector<uint8_t> p = Read();
    EXPECT_EQ(device->WorkCounts().draws, 1) << "the two pictures in one draw";
    // The oracle: each picture blended in turn, its source (texel times tint) and the result in whole bytes.
    auto channel = [](uint32_t word, int c) { return int((word >> (8 * c)) & 0xFF); };
    int worst = 0, worstOneClear = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            bool oneClear = false;
            int dst[4];
            for (int c = 0; c < 4; ++c)
                dst[c] = channel(target, c);
            for (int k = 0; k < 2; ++k)
            {
                const uint32_t texel = (k == 0 ? first : second)[size_t(y) * kSize + size_t(x)];
                int src[4];
                for (int c = 0; c < 4; ++c)
                    src[c] = int(std::lround(channel(texel, c) * channel(tint[k], c) / 255.0));
                const double a = src[3] / 255.0;
                oneClear = oneClear || src[3] == 0;
                for (int c = 0; c < 4; ++c)
                    dst[c] = int(std::lround((c == 3 ? src[3] * a : src[c] * a) + dst[c] * (1 - a)));
            }
            const Pixel got = At(p, x, y), twoDraws = At(apart, x, y);
            const int seen[4] = {got.r, got.g, got.b, got.a},
                      drawnApart[4] = {twoDraws.r, twoDraws.g, twoDraws.b, twoDraws.a};
            for (int c = 0; c < 4; ++c)
            {
                worst = std::max(worst, std::abs(seen[c] - dst[c]));
                if (oneClear) worstOneClear = std::max(worstOneClear, std::abs(seen[c] - drawnApart[c]));
            }
        }
    EXPECT_LE(worst, 2) << "the most a channel differs from the two draws' colours";
    EXPECT_EQ(worstOneClear, 0) << "the most a channel differs from the two draws where one of the pictures is clear";
    for (GRTexture* t : textures)
        GR_Texture_Free(t);
}

// A picture drawn at a colour of 1 (white, opaque in every vertex) is drawn without the colour's product: it leaves
// the same pixels to the bit as the same picture drawn in a batch whose colour is multiplied in (one more quad, off the
// target, a step short of opaque), over a target of another colour and alpha under the normal blend.
TEST_F(OffscreenTest, APictureAtColourOneLeavesThePixelsTheColoursProductLeaves)
{
    ASSERT_NE(VertexBuilder_BuiltinProgram(BUILTIN_TEXTURED_PLAIN_WHITE), 0u) << "the program for colour 1 is made";
    std::vector<uint32_t> texels(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i)
        texels[i] = uint32_t(i * 2654435761u) >> 8 | uint32_t(i * 7 % 256) << 24;
    GRTexture* picture = GR_Texture_Create(kSize, kSize, 1, 0, GRFMT_RGBA8);
    ASSERT_TRUE(picture);
    GR_Texture_Upload(picture, kSize, kSize, texels.data());
    DrawOnATextureTarget();
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    GR_SetBlendMode(0);
    struct V
    {
        float u, v;
        uint32_t c;
        float x, y, z;
    };
    // The picture over the whole target, and with `offTarget` a second quad beside it in the same reservation (one
    // batch) at a colour a step short of opaque.
    auto draw = [&](bool offTarget)
    {
        V* v = static_cast<V*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, picture, 24, offTarget ? 12 : 6));
        const float n = float(kSize);
        for (int k = 0; k < (offTarget ? 2 : 1); ++k)
        {
            const float x0 = k ? n + 8 : 0, x1 = k ? n + 16 : n;
            const uint32_t c = k ? 0xFEFFFFFFu : 0xFFFFFFFFu;
            const V corners[6] = {{0, 0, c, x0, 0, 0}, {1, 0, c, x1, 0, 0}, {0, 1, c, x0, n, 0},
                                  {1, 0, c, x1, 0, 0}, {1, 1, c, x1, n, 0}, {0, 1, c, x0, n, 0}};
            std::memcpy(v + k * 6, corners, sizeof corners);
        }
    };
    const uint32_t target = 0x9033AA66u;
    GR_D3D_Clear(target, 1, 0, 3);
    device->ResetWorkCounts();
    draw(false);
    const std::vector<uint8_t> white = Read();
    GR_D3D_Clear(target, 1, 0, 3);
    draw(true);
    const std::vector<uint8_t> multiplied = Read();
    EXPECT_EQ(device->WorkCounts().draws, 2) << "each picture in one draw";
    int differing = 0, covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Pixel a = At(white, x, y), b = At(multiplied, x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            covered += a.r != 0x66 || a.g != 0xAA || a.b != 0x33 || a.a != 0x90;
        }
    EXPECT_EQ(differing, 0) << "pixels that differ";
    EXPECT_GT(covered, kSize * kSize / 2) << "the picture changed the target";
    GR_Texture_Free(picture);
}

TEST_F(OffscreenTest, AlphaTestAndFogFollowTheirFormulas)
{
    DrawOnATextureTarget();
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 128);
    GR_D3D_Clear(0xFF000000u, 1, 0, 3);
    Rect(0, 0, 32, 64, 0x66FFFFFFu);  // alpha 102 <= 128: discarded
    Rect(32, 0, 64, 64, 0x99FFFFFFu); // alpha 153: drawn
    auto p = Read();
    ExpectNear(At(p, 10, 10), {0, 0, 0, 255}, 0, "alpha at or below the reference is discarded");
    ExpectNear(At(p, 40, 10), {255, 255, 255, 153}, 0, "above it is drawn");
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 0);

    // The default view's eye sits at z = -16000: a vertex at z 0 is 16000 deep, halfway into fog 0..32000.
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, int32_t(0xFF0000FFu)); // red
    RenderStateManager::SetRenderStateFloat(RS_FOGSTART, 0);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 32000);
    Rect(0, 0, kSize, kSize, 0x80FF0000u); // blue, alpha 128
    p = Read();
    ExpectNear(At(p, 10, 10), {128, 0, 128, 128}, 2, "rgb moves halfway to the fog colour; alpha keeps");
}

TEST_F(OffscreenTest, FullClearCoversTheTargetAndPartialClearOnlyTheViewport)
{
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 1); // masks do not limit a full clear
    VertexBuilder_Flush();
    GR_D3D_Clear(0xFF00FF00u, 1, 0, 3);
    auto p = Read();
    ExpectNear(At(p, 63, 63), {0, 255, 0, 255}, 0, "full clear");
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 15);
    GR_D3D_SetViewport(16, 8, 16, 16);
    GR_D3D_Clear(0xFFFF0000u, 1, 0, 1);
    GR_D3D_SetViewport(0, 0, kSize, kSize);
    p = Read();
    ExpectNear(At(p, 20, 12), {0, 0, 255, 255}, 0, "inside the viewport");
    ExpectNear(At(p, 20, 30), {0, 255, 0, 255}, 0, "below it: untouched");
    ExpectNear(At(p, 4, 12), {0, 255, 0, 255}, 0, "left of it: untouched");
}

// Clears of the same target in a row are sent as one: each part keeps the value of the last clear that set it.
// Depth at z 0 is about 0.5, at -12000 about 0.125; the default depth test lets the nearer or equal through.
TEST_F(OffscreenTest, ClearsInARowKeepWhatEachSet)
{
    GRTexture* surface = PushNewTarget();
    ASSERT_TRUE(surface);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    device->Clear(7, red, 0.25f, 0);
    device->Clear(1, blue, 1.0f, 0); // colour only: the depth of 0.25 stays
    RenderStateManager::SetRenderState(RS_ZENABLE, 1);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 1);
    Rect(0, 0, 32, kSize, 0xFF00FF00u, 0);
    Rect(32, 0, kSize, kSize, 0xFF00FF00u, -12000);
    RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    auto p = Read();
    ExpectNear(At(p, 10, 10), {0, 0, 255, 255}, 0, "behind the first clear's depth: the second clear's colour");
    ExpectNear(At(p, 50, 10), {0, 255, 0, 255}, 0, "in front of it: drawn");
    GR_PopRenderTargets();
    GR_Texture_Free(surface);
}

// A depth clear is left out only while the buffer still holds that value: after a draw that wrote depth it clears.
TEST_F(OffscreenTest, DepthClearAfterADepthWriteStillClears)
{
    for (bool writeBetween : {false, true})
    {
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        RenderStateManager::SetRenderState(RS_ZENABLE, writeBetween);
        RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 1);
        Rect(0, 0, kSize, kSize, 0xFFFFFFFFu, -12000);
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        RenderStateManager::SetRenderState(RS_ZENABLE, 1);
        Rect(0, 0, kSize, kSize, 0xFF00FF00u, 0);
        RenderStateManager::SetRenderState(RS_ZENABLE, 0);
        auto p = Read();
        ExpectNear(At(p, 10, 10), {0, 255, 0, 255}, 0,
                   writeBetween ? "the depth written before the clear is gone" : "an untouched depth clear");
    }
}

// A clear kept back reaches the target before what comes after it: an upload into the target, drawing the target
// into another one, reading it.
TEST_F(OffscreenTest, AClearLandsBeforeWhatFollows)
{
    GRTexture* surface = PushNewTarget();
    ASSERT_TRUE(surface);
    GR_D3D_Clear(0xFF0000FFu, 1, 0, 3); // red
    const uint32_t green[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    GR_Texture_WritePixels(green, surface, 0, 0, 2, 2);
    GR_PopRenderTargets();
    GR_D3D_Clear(0xFF000000u, 1, 0, 3);
    GR_Texture_CopyRect(GR_ScreenTexture(), 0, 0, surface, 0, 0, kSize, kSize);
    auto p = Read();
    ExpectNear(At(p, 1, 1), {0, 255, 0, 255}, 0, "the upload after the clear");
    ExpectNear(At(p, 20, 20), {255, 0, 0, 255}, 0, "the cleared surface drawn on the screen");
    std::unique_ptr<uint8_t[]> back(GR_Texture_ReadPixels(surface, 20, 20, 1, 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[1], 0);
    GR_Texture_Free(surface);
}

// A clear kept back whose colour is covered at once is left out, and only its colour: a gradient over the whole
// target (whatever the target held, every pixel gets the gradient's colour) leaves the clear's depth in place, and the
// copy of a picture into the window leaves the clear of the texture target bound meanwhile in place.
TEST_F(OffscreenTest, AClearCoveredAtOnceIsLeftOutAndNothingElse)
{
    GRTexture* surface = PushNewTarget();
    ASSERT_TRUE(surface);
    const float black[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1};
    device->Clear(7, black, 1.0f, 0);
    Read();
    device->Clear(7, red, 0.25f, 0); // kept back
    struct V
    {
        float x, y, z;
        uint32_t c;
    };
    const uint32_t top = 0xFF102030u, bottom = 0xFF405060u;
    const V gradient[6] = {{0, 0, 0, top}, {kSize, 0, 0, top},        {kSize, kSize, 0, bottom},
                           {0, 0, 0, top}, {kSize, kSize, 0, bottom}, {0, kSize, 0, bottom}};
    std::memcpy(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6), gradient, sizeof gradient);
    VertexBuilder_Flush();
    const Pixel atTop = At(Read(), 10, 0);
    ExpectNear(atTop, {0x30, 0x20, 0x10, 255}, 1, "the gradient's top row");
    // Behind the clear's depth of 0.25 (z 0 is about 0.5): hidden while that depth is there.
    RenderStateManager::SetRenderState(RS_ZENABLE, 1);
    Rect(0, 0, kSize, kSize, 0xFF00FF00u, 0);
    RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    auto p = Read();
    ExpectNear(At(p, 10, 0), atTop, 0, "the clear's depth stayed under the gradient");

    // The window copy while the surface is bound: the surface's clear kept back is the surface's, not the window's.
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(1, blue, 1.0f, 0);
    ASSERT_TRUE(device->CopyTextureToWindow(GR_ScreenTexture()->deviceTexture));
    p = Read();
    ExpectNear(At(p, 10, 10), {0, 0, 255, 255}, 0, "the surface's clear landed");
    GR_PopRenderTargets();
    GR_Texture_Free(surface);
}

// A frame whose screen gets only a clear and a whole copy of a surface is drawn in the window's back buffer and
// presented without a copy; its picture reads the same before and after the present. A draw whose blend reads the
// target's alpha (which the back buffer has not) carries the picture into the screen texture, and the next frame
// stays there; a read of a screen pixel with its alpha keeps every later frame there.
TEST_F(OffscreenTest, TheScreenStaysInTheBackBufferUntilADrawReadsTheTargetsAlpha)
{
    ASSERT_TRUE(device->Caps().keepsBackBuffer) << "the offscreen window keeps its back buffer through a swap";
    GRTexture* surface = PushNewTarget();
    ASSERT_TRUE(surface);
    GR_D3D_Clear(0xFF0000FFu, 1, 0, 3);
    Rect(8, 8, 24, 24, 0xFF00FF00u);
    GR_PopRenderTargets();
    auto frame = [&](bool drawMore)
    {
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        GR_SetWholeScreenCopy(true);
        GR_Texture_CopyRect(GR_ScreenTexture(), 0, 0, surface, 0, 0, kSize, kSize);
        GR_SetWholeScreenCopy(false);
        if (drawMore)
        {
            // The source times the target's alpha: blue over the opaque clear.
            RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
            RenderStateManager::SetRenderState(RS_SRCBLEND, 7);
            RenderStateManager::SetRenderState(RS_DESTBLEND, 1);
            Rect(40, 40, 56, 56, 0xFFFF0000u);
            VertexBuilder_Flush();
            RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
            RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
            RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
        }
        VertexBuilder_Flush();
    };
    auto screen = [&]
    {
        std::unique_ptr<uint8_t[]> p(GR_ReadScreenPixels(0, 0, kSize, kSize));
        return p ? std::vector<uint8_t>(p.get(), p.get() + kSize * kSize * 4) : std::vector<uint8_t>{};
    };
    auto expectPicture = [&](const std::vector<uint8_t>& p, bool withMore, const std::string& what)
    {
        ASSERT_EQ(p.size(), size_t(kSize * kSize * 4)) << what;
        ExpectNear(At(p, 4, 4), {255, 0, 0, 255}, 0, what + ": the surface");
        ExpectNear(At(p, 16, 16), {0, 255, 0, 255}, 0, what + ": what the surface holds");
        ExpectNear(At(p, 48, 48), withMore ? Pixel{0, 0, 255, 255} : Pixel{255, 0, 0, 255}, 0,
                   what + (withMore ? ": the draw after the copy" : ": no draw after the copy"));
    };

    frame(false);
    EXPECT_TRUE(GR_ScreenOnWindow());
    expectPicture(screen(), false, "in the back buffer");
    device->ResetWorkCounts();
    GR_D3D_PresentScreenTexture();
    EXPECT_EQ(device->WorkCounts().draws, 0) << "presented as it is";
    device->EndFrame(true);
    expectPicture(screen(), false, "after the present");

    frame(true);
    EXPECT_FALSE(GR_ScreenOnWindow()) << "the draw by the target's alpha moved the picture into the texture";
    expectPicture(screen(), true, "carried into the texture");
    GR_D3D_PresentScreenTexture();
    GR_BindWindowTarget();
    expectPicture(Read(), true, "the window after the present copy");
    GR_BindScreenTarget();
    device->EndFrame(true);

    frame(false);
    EXPECT_FALSE(GR_ScreenOnWindow()) << "the frame after one that carried its picture stays in the texture";
    expectPicture(screen(), false, "in the texture");
    GR_D3D_PresentScreenTexture();
    frame(false);
    EXPECT_TRUE(GR_ScreenOnWindow()) << "back in the back buffer";
    EXPECT_EQ(GR_GetPixel(16, 16) & 0xFFFFFFu, 0x00FF00u);
    GR_D3D_PresentScreenTexture();
    frame(false);
    EXPECT_FALSE(GR_ScreenOnWindow()) << "after a read of a pixel with its alpha";
    GR_Texture_Free(surface);
}

// Draws that read no target alpha and use no depth or stencil stay in a back buffer that draws as the texture does,
// and leave there the colour they leave in a texture target of its size: turned, scaled quads at fractional corners
// (the edges' tie rules), a textured one (its rows' orientation), each under the blends a game uses most. The frame is
// presented without a copy. A read of the screen after such draws gets alpha 1 and keeps the later frames in the
// texture.
TEST_F(OffscreenTest, DrawsStayInTheBackBufferAndLeaveTheColourATextureTargetGets)
{
    ASSERT_TRUE(device->Caps().keepsBackBuffer && device->Caps().backBufferDrawsLikeTarget)
        << "the offscreen window keeps its back buffer and has 8-bit colour, 24-bit depth and 8-bit stencil";
    std::vector<uint32_t> checks(8 * 8);
    for (int i = 0; i < 64; ++i)
        checks[size_t(i)] = (i + i / 8) % 2 ? 0xFF20C0F0u : 0x80402010u;
    GRTexture* page = GR_Texture_Create(8, 8, 1, GRCREATE_EXEMPT, GRFMT_RGBA8);
    GRTexture* target = GR_Texture_Create(kSize, kSize, 0, GRCREATE_TARGET | GRCREATE_DEPTH, GRFMT_RGBA8);
    ASSERT_TRUE(page && target);
    GR_Texture_Upload(page, 8, 8, checks.data());
    GR_Texture_Prepare(page, true, -1);
    GR_Texture_Prepare(target, true, -1);
    struct V
    {
        float u, v;
        uint32_t colour;
        float x, y, z;
    };
    // A quad about (cx, cy) of half sides (hw, hh), turned by `turn` radians, shaded from `colour` at its top corners
    // to another colour of the same alpha at its bottom ones (the colours' interpolation).
    auto quad = [](GRTexture* texture, float cx, float cy, float hw, float hh, float turn, uint32_t colour)
    {
        const float c = std::cos(turn), s = std::sin(turn);
        const uint32_t other = colour ^ 0x00FF7F3Fu;
        auto at = [&](float px, float py, float u, float t, uint32_t k)
        { return V{u, t, k, cx + px * c - py * s, cy + px * s + py * c, 0}; };
        const V a = at(-hw, -hh, 0, 0, colour), b = at(hw, -hh, 1, 0, colour), d = at(-hw, hh, 0, 1, other),
                e = at(hw, hh, 1, 1, other);
        const V corners[6] = {a, b, d, b, e, d};
        std::memcpy(VertexBuilder_AllocVerts(PR_TRIANGLELIST, texture, 24, 6), corners, sizeof corners);
    };
    struct Blend
    {
        int s, d;
    };
    auto scene = [&]
    {
        GR_D3D_Clear(0xFF302010u, 1, 0, 3);
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
        int n = 0;
        for (Blend b : {Blend{5, 6}, Blend{5, 2}, Blend{9, 1}, Blend{2, 4}, Blend{2, 1}})
        {
            RenderStateManager::SetRenderState(RS_SRCBLEND, b.s);
            RenderStateManager::SetRenderState(RS_DESTBLEND, b.d);
            for (int i = 0; i < 6; ++i, ++n)
                quad(n % 3 ? nullptr : page, 6.5f + float(n * 37 % 53), 5.25f + float(n * 23 % 55),
                     3.5f + float(n % 5) * 1.75f, 2.5f + float(n % 4) * 2.125f, float(n) * 0.37f,
                     0x80000000u | (uint32_t(n) * 2654435761u >> 8 & 0xFFFFFFu) | (n % 2 ? 0x7F000000u : 0));
            VertexBuilder_Flush();
        }
        RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
        RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    };

    scene();
    EXPECT_TRUE(GR_ScreenOnWindow()) << "the draws stayed in the back buffer";
    const std::vector<uint8_t> window = Read();
    GR_PushRenderTargets();
    GR_SetRenderTarget(0, target);
    scene();
    const std::vector<uint8_t> texture = Read();
    GR_PopRenderTargets();
    ASSERT_EQ(window.size(), texture.size());
    int differ = 0, first = -1;
    for (size_t i = 0; i < window.size(); i += 4)
        if (std::memcmp(&window[i], &texture[i], 3) != 0 && differ++ == 0) first = int(i / 4);
    EXPECT_EQ(differ, 0) << "pixels whose colour differs; the first at (" << first % kSize << ", " << first / kSize
                         << ")";
    int drawn = 0;
    for (size_t i = 0; i < texture.size(); i += 4)
        drawn += std::memcmp(&texture[i], "\x10\x20\x30", 3) != 0;
    EXPECT_GT(drawn, kSize * kSize / 4) << "the scene covers a good part of the picture";

    device->ResetWorkCounts();
    GR_D3D_PresentScreenTexture();
    EXPECT_EQ(device->WorkCounts().draws, 0) << "presented as it is";
    device->EndFrame(true);
    scene();
    EXPECT_TRUE(GR_ScreenOnWindow()) << "the next frame draws in the back buffer too";
    std::unique_ptr<uint8_t[]> read(GR_ReadScreenPixels(0, 0, kSize, kSize));
    ASSERT_TRUE(read);
    EXPECT_EQ(read[3], 255) << "the back buffer has no alpha";
    GR_D3D_PresentScreenTexture();
    device->EndFrame(true);
    scene();
    EXPECT_FALSE(GR_ScreenOnWindow()) << "after a read of draws whose alpha the back buffer lost";
    GR_Texture_Free(target);
    GR_Texture_Free(page);
}

// A draw that would rasterise otherwise in the back buffer moves the picture into the texture: a line, and a level edge
// on a row of pixel centres (a texture target, drawn upside down, gives its row to the triangle on the other side),
// unless the device draws the back buffer as it draws a texture target; then they stay there and cover the pixels
// they cover in a texture.
TEST_F(OffscreenTest, DrawsThatRasteriseOtherwiseInTheBackBufferMoveThePictureIntoTheTexture)
{
    ASSERT_TRUE(device->Caps().keepsBackBuffer && device->Caps().backBufferDrawsLikeTarget);
    const bool ties = device->Caps().backBufferTiesLikeTarget;
    struct Seen
    {
        bool before, after;
        std::vector<uint8_t> picture;
    };
    auto frame = [&](auto draw)
    {
        Seen seen;
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        Rect(3.25f, 2.75f, 9.25f, 8.75f, 0xFF00FF00u); // no edge on pixel centres: stays
        VertexBuilder_Flush();
        seen.before = GR_ScreenOnWindow();
        draw();
        VertexBuilder_Flush();
        seen.after = GR_ScreenOnWindow();
        seen.picture = Read();
        GR_D3D_PresentScreenTexture();
        device->EndFrame(true);
        GR_D3D_Clear(0xFF000000u, 1, 0, 3); // a frame with only a clear brings the screen back
        GR_D3D_PresentScreenTexture();
        device->EndFrame(true);
        return seen;
    };
    // The same draws in a texture target.
    auto inTexture = [&](auto draw)
    {
        GRTexture* t = PushNewTarget();
        EXPECT_TRUE(t);
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        Rect(3.25f, 2.75f, 9.25f, 8.75f, 0xFF00FF00u);
        draw();
        std::vector<uint8_t> picture = Read();
        GR_PopRenderTargets();
        GR_Texture_Free(t);
        return picture;
    };
    auto sameColours = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        for (size_t i = 0; i < a.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 3) != 0) return false;
        return a.size() == b.size();
    };
    const struct
    {
        const char* what;
        float x0, y0, x1, y1;
        bool levelEdge;
    } rects[] = {
        {"a top edge on the row of centres 10.5", 10, 10.5f, 30, 20.25f, true},
        {"a bottom edge on the row of centres 20.5", 10.25f, 10, 30.75f, 20.5f, true},
        {"edges on columns of centres", 10.5f, 10, 30.5f, 20, false},
    };
    for (const auto& r : rects)
    {
        auto draw = [&] { Rect(r.x0, r.y0, r.x1, r.y1, 0xFF0000FFu); };
        const Seen seen = frame(draw);
        EXPECT_TRUE(seen.before) << r.what;
        EXPECT_EQ(seen.after, ties || !r.levelEdge) << r.what;
        EXPECT_TRUE(sameColours(seen.picture, inTexture(draw))) << r.what << ": the pixels a texture target gets";
    }
    auto line = []
    {
        struct V
        {
            float x, y, z;
            uint32_t c;
        };
        const V ends[2] = {{2, 40, 0, 0xFFFFFFFFu}, {60, 47, 0, 0xFFFFFFFFu}};
        std::memcpy(VertexBuilder_AllocVerts(PR_LINELIST, nullptr, 16, 2), ends, sizeof ends);
    };
    const Seen lined = frame(line);
    EXPECT_TRUE(lined.before);
    EXPECT_EQ(lined.after, ties) << "a line";
    EXPECT_TRUE(sameColours(lined.picture, inTexture(line))) << "a line: the pixels a texture target gets";
}

// The device draws the back buffer as it draws a texture target where the two then give the same pixels: triangles
// whose level edges lie on rows of pixel centres (stacked quads, a triangle), culled faces, drawn straight through
// the device into the window and into a texture.
TEST_F(OffscreenTest, TheBackBufferDrawnAsATextureTargetCoversTheSamePixels)
{
    if (!device->Caps().backBufferTiesLikeTarget) GTEST_SKIP() << "the device draws the back buffer otherwise";
    auto scene = [&]
    {
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        Rect(2, 10.5f, 20, 20.5f, 0xFF0000FFu);
        Rect(2, 20.5f, 20, 30.5f, 0xFF00FF00u);
        Rect(24.25f, 33.5f, 40.75f, 40.5f, 0xFFFF0000u);
        struct V
        {
            float x, y, z;
            uint32_t c;
        };
        const V triangle[3] = {{30, 4.5f, 0, 0xFFFFFFFFu}, {60, 4.5f, 0, 0xFFFFFFFFu}, {44, 29.75f, 0, 0xFFFFFFFFu}};
        std::memcpy(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 3), triangle, sizeof triangle);
        // Wound the other way, with the faces counter-clockwise on screen dropped: culled in both.
        VertexBuilder_Flush();
        RenderStateManager::SetRenderState(RS_CULLMODE, 2);
        Rect(60.5f, 40.5f, 44.5f, 50.5f, 0xFFFF00FFu);
        VertexBuilder_Flush();
        RenderStateManager::SetRenderState(RS_CULLMODE, 0);
        return Read();
    };
    GR_BindWindowTarget();
    const std::vector<uint8_t> window = scene();
    ASSERT_TRUE(GR_TargetIsWindow()) << "drawn in the back buffer";
    GRTexture* t = PushNewTarget();
    ASSERT_TRUE(t);
    const std::vector<uint8_t> texture = scene();
    GR_PopRenderTargets();
    GR_Texture_Free(t);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Pixel w = At(window, x, y), k = At(texture, x, y);
            ASSERT_TRUE(w.r == k.r && w.g == k.g && w.b == k.b) << "at " << x << ", " << y;
        }
    ExpectNear(At(texture, 10, 15), {255, 0, 0, 255}, 0, "the quads were drawn");
    ExpectNear(At(texture, 52, 45), {0, 0, 0, 255}, 0, "the back face culled");
    GR_BindScreenTarget();
}

// A surface of the window's size that stands in for it is drawn straight into the back buffer once a clear of its
// whole colour covers what the back buffer held: the same pixels, no target switch, its texture left as it was. After
// its drawing the back buffer holds its picture, which a read of the surface carries into the texture first, and which
// a draw on the screen ends; set as the target again meanwhile it goes on there. A draw before that clear goes to the
// texture; one that would not give the same pixels there carries what was drawn into the texture and goes on there.
TEST_F(OffscreenTest, ASurfaceStandingInForTheWindowIsDrawnInTheBackBuffer)
{
    ASSERT_TRUE(device->Caps().keepsBackBuffer && device->Caps().backBufferDrawsLikeTarget);
    GRTexture* surface = GR_Texture_Create(kSize, kSize, 0, GRCREATE_TARGET | GRCREATE_DEPTH, GRFMT_RGBA8);
    ASSERT_TRUE(surface);
    GR_Texture_Prepare(surface, true, -1);
    // One pixel of a texture or of the back buffer, read past the stand-in's bookkeeping.
    auto texel = [&](GRTexture* t, int x, int y)
    {
        VertexBuilder_Flush();
        const Host::GpuId id = t ? t->deviceTexture : 0;
        device->SetRenderTargets(std::span<const Host::GpuId>(&id, t ? 1 : 0), 0);
        uint8_t p[4] = {};
        EXPECT_TRUE(device->ReadPixels({x, y, 1, 1}, p));
        GR_D3D_ApplyRenderTargets();
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    // The screen in the back buffer (a frame of only a clear), then the surface the pushed level's target.
    auto begin = [&]
    {
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        VertexBuilder_Flush();
        EXPECT_TRUE(GR_ScreenOnWindow());
        GR_PushRenderTargets();
        GR_SetRenderTarget(0, surface);
        return GR_PutSurfaceOnWindow(surface);
    };
    // A draw that tests the depth, which the back buffer does not keep for the surface.
    auto depthTested = []
    {
        VertexBuilder_Flush();
        RenderStateManager::SetRenderState(RS_ZENABLE, 1);
        Rect(2, 40, 60, 47, 0xFFFFFFFFu);
        VertexBuilder_Flush();
        RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    };
    GR_PushRenderTargets();
    GR_SetRenderTarget(0, surface);
    GR_D3D_Clear(0xFFFF0000u, 1, 0, 3); // the texture holds blue
    GR_PopRenderTargets();

    ASSERT_TRUE(begin());
    Rect(3.25f, 2.75f, 9.25f, 8.75f, 0xFF00FF00u);
    VertexBuilder_Flush();
    EXPECT_FALSE(GR_SurfaceDrawsOnWindow()) << "a draw over the picture the texture holds";
    ExpectNear(texel(surface, 20, 20), {0, 0, 255, 255}, 0, "the texture's picture");
    ExpectNear(texel(surface, 6, 6), {0, 255, 0, 255}, 0, "drawn over it");
    GR_PopRenderTargets();
    EXPECT_FALSE(GR_SurfaceEndsOnWindow(surface));

    ASSERT_TRUE(begin());
    GR_D3D_Clear(0xFF0000FFu, 1, 0, 3);
    Rect(3.25f, 2.75f, 9.25f, 8.75f, 0xFF00FF00u);
    VertexBuilder_Flush();
    EXPECT_TRUE(GR_SurfaceDrawsOnWindow());
    depthTested();
    EXPECT_FALSE(GR_SurfaceDrawsOnWindow()) << "a draw that tests the depth";
    ExpectNear(texel(surface, 20, 20), {255, 0, 0, 255}, 0, "the clear carried");
    ExpectNear(texel(surface, 6, 6), {0, 255, 0, 255}, 0, "the draw carried");
    GR_PopRenderTargets();
    EXPECT_FALSE(GR_SurfaceEndsOnWindow(surface));

    // Held in the back buffer until the screen is drawn on.
    ASSERT_TRUE(begin());
    GR_D3D_Clear(0xFF00FFFFu, 1, 0, 3);
    VertexBuilder_Flush();
    GR_PopRenderTargets();
    EXPECT_TRUE(GR_SurfaceEndsOnWindow(surface));
    EXPECT_TRUE(GR_SurfaceHeldOnWindow(surface));
    Rect(40, 40, 50, 50, 0xFFFF0000u);
    VertexBuilder_Flush();
    EXPECT_FALSE(GR_SurfaceHeldOnWindow(surface)) << "the screen was drawn on";

    // Set as the target again while the back buffer holds its picture: it goes on there without a target switch, and
    // a draw over that picture before a clear carries it into the texture.
    ASSERT_TRUE(begin());
    GR_D3D_Clear(0xFF00FFFFu, 1, 0, 3);
    VertexBuilder_Flush();
    GR_PopRenderTargets();
    ASSERT_TRUE(GR_SurfaceEndsOnWindow(surface));
    device->ResetWorkCounts();
    GR_PushRenderTargets();
    GR_SetRenderTarget(0, surface);
    EXPECT_EQ(device->WorkCounts().targetSwitches, 0) << "set again where its picture is";
    EXPECT_TRUE(GR_PutSurfaceOnWindow(surface));
    EXPECT_TRUE(GR_SurfaceDrawsOnWindow());
    Rect(3.25f, 2.75f, 9.25f, 8.75f, 0xFF00FF00u);
    VertexBuilder_Flush();
    EXPECT_FALSE(GR_SurfaceDrawsOnWindow()) << "a draw over its last picture";
    ExpectNear(texel(surface, 20, 20), {255, 255, 0, 255}, 0, "the held picture carried");
    ExpectNear(texel(surface, 6, 6), {0, 255, 0, 255}, 0, "drawn over it");
    GR_PopRenderTargets();
    EXPECT_FALSE(GR_SurfaceEndsOnWindow(surface));

    ASSERT_TRUE(begin());
    device->ResetWorkCounts();
    GR_D3D_Clear(0xFFFF00FFu, 1, 0, 3);
    Rect(3.25f, 2.75f, 9.25f, 8.75f, 0xFF00FF00u);
    VertexBuilder_Flush();
    EXPECT_EQ(device->WorkCounts().targetSwitches, 0) << "drawn where the screen is";
    GR_PopRenderTargets();
    EXPECT_TRUE(GR_SurfaceEndsOnWindow(surface));
    ExpectNear(texel(nullptr, 20, 20), {255, 0, 255, 255}, 0, "the back buffer: the clear");
    ExpectNear(texel(nullptr, 6, 6), {0, 255, 0, 255}, 0, "the back buffer: the draw");
    ExpectNear(texel(surface, 20, 20), {255, 255, 0, 255}, 0, "the texture as it was");
    std::unique_ptr<uint8_t[]> p(GR_Texture_ReadPixels(surface, 0, 0, kSize, kSize));
    ASSERT_TRUE(p);
    ExpectNear({p[(20 * kSize + 20) * 4], p[(20 * kSize + 20) * 4 + 1], p[(20 * kSize + 20) * 4 + 2], 255},
               {255, 0, 255, 255}, 0, "a read of the surface: the clear");
    ExpectNear({p[(6 * kSize + 6) * 4], p[(6 * kSize + 6) * 4 + 1], p[(6 * kSize + 6) * 4 + 2], 255}, {0, 255, 0, 255},
               0, "a read of the surface: the draw");
    EXPECT_FALSE(GR_SurfaceHeldOnWindow(surface));
    EXPECT_FALSE(begin()) << "not after a read of alpha the back buffer did not keep";
    GR_PopRenderTargets();
    GR_Texture_Free(surface);
}

TEST_F(OffscreenTest, BuiltinBlocksKeepTheirByteOffsets)
{
    RenderStateManager::SetRenderState(RS_LIGHTING, 1);
    VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 36, 3);
    VertexBuilder_Flush();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    ASSERT_NE(program, 0);
    struct Case
    {
        const char* name;
        GLint offset;
    };
    for (Case c :
         {Case{"worldmat", 0}, Case{"worldviewmat", 64}, Case{"worldviewprojmat", 128},
          Case{"VertexMaterialConstantBuffer.lightingenable", 0}, Case{"VertexMaterialConstantBuffer.fogenable", 4},
          Case{"VertexMaterialConstantBuffer.fogstart", 8}, Case{"VertexMaterialConstantBuffer.rcpfogrange", 12},
          Case{"ambientcol", 0}, Case{"m_dirlights[0].pos", 16}, Case{"m_dirlights[0].range", 28},
          Case{"m_dirlights[0].colour", 32}, Case{"m_dirlights[1].pos", 48}, Case{"m_pointlights[0].pos", 272},
          Case{"PixelMaterialConstantBuffer.fogenable", 0}, Case{"PixelMaterialConstantBuffer.fogcolr", 4},
          Case{"PixelMaterialConstantBuffer.fogcolb", 12}, Case{"PixelMaterialConstantBuffer.alphatestenable", 16},
          Case{"PixelMaterialConstantBuffer.alpharef", 20}})
    {
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(GLuint(program), 1, &c.name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX) << c.name;
        GLint offset = -1;
        glGetActiveUniformsiv(GLuint(program), 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(offset, c.offset) << c.name;
    }
    struct Block
    {
        const char* name;
        GLint size;
    };
    for (Block b : {Block{"ModelViewProjectionConstantBuffer", 192}, Block{"VertexMaterialConstantBuffer", 16},
                    Block{"LightingConstantBuffer", 528}, Block{"PixelMaterialConstantBuffer", 32}})
    {
        GLuint index = glGetUniformBlockIndex(GLuint(program), b.name);
        ASSERT_NE(index, GL_INVALID_INDEX) << b.name;
        GLint size = 0;
        glGetActiveUniformBlockiv(GLuint(program), index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        EXPECT_EQ(size, b.size) << b.name;
    }
}

TEST_F(OffscreenTest, UserShaderTablesComeFromIntrospectionAndItsUniformsDraw)
{
    auto record = std::make_unique<ShaderRecord>();
    record->name = "shd_tint";
    record->vertexText = "#version 330 core\n"
                         "in vec3 POSITION0;\n"
                         "in vec4 COLOR0;\n"
                         "uniform mat4 pw_Matrices[5];\n"
                         "out vec4 v_Colour;\n"
                         "void main() { gl_Position = pw_Matrices[4] * vec4(POSITION0, 1.0); v_Colour = COLOR0; }\n";
    record->fragmentText =
        "#version 330 core\n"
        "uniform sampler2D sampler__pw_BaseTexture;\n"
        "uniform sampler2D u_Other;\n"
        "uniform vec4 _u_Tint;\n"
        "uniform vec2 u_Offsets[3];\n"
        "in vec4 v_Colour;\n"
        "out vec4 o_Colour;\n"
        "void main() {\n"
        "    float one = texture(sampler__pw_BaseTexture, vec2(0.5)).a * texture(u_Other, vec2(0.5)).a;\n"
        "    o_Colour = v_Colour * _u_Tint * one + vec4(u_Offsets[2].x - 5.0, 0.0, 0.0, 0.0);\n"
        "}\n";
    ASSERT_TRUE(ShaderRecord_CreateProgram(*record)) << record->errorText;
    ShaderRecord* shader = Shader_Get(Shader_Add(std::move(record)));
    EXPECT_EQ(shader->baseTextureRegister, 0) << "the first sampler in declaration order";
    EXPECT_EQ(Shader_GetSamplerIndex(shader, "u_Other"), 1);
    EXPECT_GE(shader->uniformMatrices, 0);
    int32_t tint = Shader_GetUniform(shader, "u_Tint");
    ASSERT_GE(tint, 0) << "found without its leading underscore";
    int32_t offsets = Shader_GetUniform(shader, "u_Offsets");
    ASSERT_GE(offsets, 0);
    ShaderProgram* program = ShaderProgram_Get(shader->programIndex);
    ASSERT_EQ(program->attributes.size(), 2u);

    Shader_SetPending(shader);
    Shader_Commit();
    const float six[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(Shader_SetUniformFArray(offsets, 6, six));
    const ShaderUniform& u = program->uniforms[size_t(offsets)];
    const uint8_t* place = program->buffers[size_t(u.buffer)].cpu.data() + u.offset;
    float got[10];
    std::memcpy(got, place, sizeof got);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got[4], 3) << "each element in its own 16-byte slot";
    EXPECT_EQ(got[9], 6);
    const float green[4] = {0, 1, 0, 1};
    ASSERT_TRUE(Shader_SetUniformF(tint, 4, green));

    GR_D3D_Clear(0xFF000000u, 1, 0, 3);
    Rect(0, 0, 32, 16, 0xFFFFFFFFu);
    auto p = Read();
    ExpectNear(At(p, 4, 4), {0, 255, 0, 255}, 0, "white tinted green, in the top-left");
    ExpectNear(At(p, 4, 40), {0, 0, 0, 255}, 0, "pw_Matrices carries the same clip space as the built-ins");
    Shader_SetPending(nullptr);
    Shader_Commit();
}

TEST_F(OffscreenTest, FailedCompileKeepsTheTextAndReportsItWhenMadeCurrent)
{
    auto record = std::make_unique<ShaderRecord>();
    record->name = "shd_broken";
    record->vertexText = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    record->fragmentText = "#version 330 core\nout vec4 o; void main() { o = undefined_thing; }\n";
    EXPECT_FALSE(ShaderRecord_CreateProgram(*record));
    EXPECT_EQ(record->errorStage, 1);
    EXPECT_EQ(record->programIndex, -1);
    ShaderRecord* shader = Shader_Get(Shader_Add(std::move(record)));
    Shader_SetPending(shader);
    Shader_Commit();
    std::string error = TakeError();
    EXPECT_EQ(error.rfind("FATAL ERROR in Fragment Shader compilation\n\nShaderName: shd_broken", 0), 0u) << error;
    Shader_SetPending(nullptr);
    Shader_Commit();
}

// One frame through the four built-in shader pairs: untextured, textured (a checker point-sampled and filtered),
// unlit 3D and lit 3D (a directional light and the ambient colour), then fog. The lit quad's flat colour is checked
// against the lighting formula; the whole frame against its stored picture, checked by eye once. Tolerance: 8
// levels, 16 pixels (filtered texels and slanted edges may round either way on another rasteriser).
TEST_F(OffscreenTest, TheFourBuiltinShaderPairsDrawTheirStoredFrame)
{
    GR_D3D_Clear(0xFF202020u, 1, 0, 3);
    // Untextured: a vertical gradient band across the top.
    struct V16
    {
        float x, y, z;
        uint32_t c;
    };
    auto* band = static_cast<V16*>(VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, nullptr, 16, 4));
    band[0] = {0, 0, 0, 0xFF0000FFu};
    band[1] = {64, 0, 0, 0xFF0000FFu};
    band[2] = {0, 8, 0, 0xFFFF0000u};
    band[3] = {64, 8, 0, 0xFFFF0000u};

    // Textured: a 4 x 4 checker, point-sampled at the left, filtered at the right.
    std::vector<uint32_t> checker(16);
    for (int i = 0; i < 16; ++i)
        checker[size_t(i)] = ((i / 4 + i % 4) & 1) ? 0xFFFFFFFFu : 0xFF00A000u;
    TextureDesc desc;
    GRTexture* texture = GR_Texture_CreateFromPixels(checker.data(), 4, 4, &desc);
    const uint32_t w = 0xFFFFFFFFu;
    GR_SetTextureInterpolation(false);
    Texture_WriteQuad(texture, 2, 10, 22, 10, 22, 30, 2, 30, 0, 0, 1, 1, w, w, w, w);
    VertexBuilder_Flush();
    GR_SetTextureInterpolation(true);
    Texture_WriteQuad(texture, 26, 10, 46, 10, 46, 30, 26, 30, 0, 0, 1, 1, w, w, w, w);
    VertexBuilder_Flush();
    GR_SetTextureInterpolation(false);

    // 3D format: position, normal, colour, texture coordinates (no texture: the white one).
    struct V36
    {
        float x, y, z, nx, ny, nz;
        uint32_t c;
        float u, v;
    };
    auto quad36 = [](float x0, float y0, float x1, float y1, const float(*normals)[3], uint32_t colour)
    {
        auto* v = static_cast<V36*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 36, 6));
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k)
        {
            const int c = order[k];
            v[k] = {xs[c], ys[c], 0, normals[c][0], normals[c][1], normals[c][2], colour, 0, 0};
        }
        VertexBuilder_Flush();
    };
    const float facing[4][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float turning[4][3] = {{0, 0, -1}, {-1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
    quad36(48, 10, 62, 30, facing, 0xFF00FFFFu); // unlit: the vertex colour
    RenderStateManager::SetRenderState(RS_LIGHTING, 1);
    GR_D3D_SetAmbient(0xFF200000u);                            // a little blue
    GR_D3D_SetDirectionalLight(0, 0, 0.6f, 0.8f, 0xFFFFFFFFu); // from behind the viewer, tilted
    GR_D3D_EnableLight(0, true);
    quad36(2, 34, 30, 48, facing, 0xFF8080FFu);
    quad36(34, 34, 62, 48, turning, 0xFFFFFFFFu);
    RenderStateManager::SetRenderState(RS_LIGHTING, 0);
    GR_D3D_EnableLight(0, false);

    // Fog halfway (the default view's eye is 16000 in front of z 0) over a white bar.
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, int32_t(0xFF00FF00u));
    RenderStateManager::SetRenderStateFloat(RS_FOGSTART, 0);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 32000);
    Rect(2, 52, 62, 62, 0xFFFFFFFFu);
    std::vector<uint8_t> frame = Read();
    RenderStateManager::SetRenderState(RS_FOGENABLE, 0);
    GR_Texture_Free(texture);

    // Lit, facing the viewer: 0.8 x the light x (255, 128, 128) + the ambient (0, 0, 32).
    ExpectNear(At(frame, 10, 40), {204, 102, 134, 255}, 2, "directional light and ambient");
    ExpectNear(At(frame, 55, 20), {255, 255, 0, 255}, 0, "unlit: the vertex colour");
    ExpectNear(At(frame, 30, 57), {128, 255, 128, 255}, 2, "fog halfway to green");
    std::vector<uint32_t> pixels(kSize * kSize);
    std::memcpy(pixels.data(), frame.data(), frame.size());
    golden::Expect(PW_GRAPHICS_GOLDEN_DIR, "builtin_shaders", kSize, kSize, std::move(pixels), 8, 16, 1000);
}

} // namespace
