// Vertex batching on the recording device: merges and flush points, fans, the ring, constants and clears.
#include "GraphicsTestSupport.h"

#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace
{

using Op = Host::NullGpu::Op;

struct V24
{
    float u, v;
    uint32_t colour;
    float x, y, z;
};

void Quad(GRTexture* texture, float x, uint32_t colour = 0xFFFFFFFFu)
{
    V24* v = static_cast<V24*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
    for (int i = 0; i < 6; ++i)
        v[i] = {float(i) / 8, 0.5f, colour, x + float(i), 0, 0};
}

class BatcherTest : public GraphicsTest
{
  protected:
    // The staging memory grows on the first batches (a batch that outgrows it is drawn early): grow it first.
    void SetUp() override
    {
        GraphicsTest::SetUp();
        VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 4096);
        VertexBuilder_ReturnVerts(4096);
        VertexBuilder_Flush();
        gpu.ClearCalls();
    }

    // Writes into vertex buffers (not the constant buffers).
    std::vector<Host::NullGpu::Call> RingWrites() const
    {
        std::vector<Host::NullGpu::Call> out;
        for (const auto& c : CallsOf(Op::WriteBuffer))
            if (gpu.FindBuffer(c.id) && gpu.FindBuffer(c.id)->kind == Host::GpuBufferKind::Vertex) out.push_back(c);
        return out;
    }

    GRTexture page{0, 64, 64};
    GRTexture other{0, 64, 64};
};

TEST_F(BatcherTest, SameTextureAndStatesMergeIntoOneDraw)
{
    Quad(&page, 0);
    Quad(&page, 10);
    VertexBuilder_Flush();
    ASSERT_EQ(CallsOf(Op::Draw).size(), 1u);
    EXPECT_EQ(CallsOf(Op::Draw)[0].d, 12) << "both sprites in one draw";

    gpu.ClearCalls();
    Quad(&page, 0);
    GR_SetBlendMode(1); // a state change between the two breaks the batch
    Quad(&page, 10);
    Quad(&other, 20); // so does another texture
    VertexBuilder_Flush();
    EXPECT_EQ(CallsOf(Op::Draw).size(), 3u);
}

TEST_F(BatcherTest, FlushPointsAndStripsAreNeverExtended)
{
    Quad(&page, 0);
    VertexBuilder_Flush();
    Quad(&page, 1); // after a flush the same key starts a new batch
    EXPECT_EQ(VertexBuilder_Stats().batchCount, 6);
    VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, &page, 24, 4);
    VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, &page, 24, 4);
    VertexBuilder_Flush();
    EXPECT_EQ(CallsOf(Op::Draw).size(), 4u) << "the list, then each strip alone";
    float m[16];
    Matrix_Identity(m);
    Quad(&page, 0);
    GR_SetMatrix(MATRIX_WORLD, m); // matrices change the device outside the state manager: flush first
    EXPECT_EQ(CallsOf(Op::Draw).size(), 5u);
}

TEST_F(BatcherTest, FanIsDrawnAsATriangleList)
{
    struct V16
    {
        float x, y, z;
        uint32_t c;
    };
    V16* v = static_cast<V16*>(VertexBuilder_AllocVerts(PR_TRIANGLEFAN, nullptr, 16, 5));
    for (int i = 0; i < 5; ++i)
        v[i] = {float(i), 0, 0, 0xFF000000u};
    VertexBuilder_Flush();
    auto draws = CallsOf(Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, int64_t(Host::GpuPrimitive::Triangles));
    EXPECT_EQ(draws[0].d, 9);
    const auto* ring = gpu.FindBuffer(Host::GpuId(draws[0].id));
    ASSERT_NE(ring, nullptr);
    const int expected[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    for (int i = 0; i < 9; ++i)
    {
        float x;
        std::memcpy(&x, ring->bytes.data() + draws[0].c + i * 16, 4);
        EXPECT_EQ(x, float(expected[i])) << "vertex " << i;
    }
}

TEST_F(BatcherTest, RingWritesWithoutOverwritingAndRestartsNextFrame)
{
    Quad(&page, 0);
    VertexBuilder_Flush();
    Quad(&page, 1);
    VertexBuilder_Flush();
    auto writes = RingWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].b, 144);
    EXPECT_EQ(writes[0].c, int64_t(Host::GpuWrite::Discard));
    EXPECT_EQ(writes[1].a, 144) << "the second batch follows the first";
    EXPECT_EQ(writes[1].c, int64_t(Host::GpuWrite::NoOverwrite));

    // A batch bigger than the smallest ring buffer gets a buffer of its own size, in whole vertices.
    int32_t big = int32_t(VERTEX_RING_BYTES / 36) + 10;
    VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 36, big);
    VertexBuilder_Flush();
    EXPECT_EQ(VertexBuilder_Stats().ringBuffers, 2);
    const GRVertexBuffer* second = VertexBuilder_Ring()->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size, uint32_t(big) * 36);

    GR_D3D_EndFrame(true);
    GR_D3D_StartFrame();
    gpu.ClearCalls();
    VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 36, big - 5);
    VertexBuilder_Flush();
    writes = RingWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().a, 0) << "a buffer not used this frame restarts at 0";
    EXPECT_EQ(VertexBuilder_Stats().ringBuffers, 2) << "and no new buffer is made";
}

TEST_F(BatcherTest, UnknownUserFormatReservesNothing)
{
    EXPECT_EQ(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, VERTEX_FORMAT_USER_BIT | 77, 3), nullptr);
    EXPECT_EQ(console.Take(), "Invalid vertex format: 0x100004d\n");
    EXPECT_EQ(VertexBuilder_Stats().batchCount, 0);
}

TEST_F(BatcherTest, BuiltinConstantBytesSitAtTheirOffsets)
{
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, int32_t(0xFF336699u));
    RenderStateManager::SetRenderStateFloat(RS_FOGSTART, 10.0f);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 10.0f); // no range: the scale is 1
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 51);
    Quad(&page, 0);
    VertexBuilder_Flush();
    const auto* vs = gpu.BoundUniformBuffer(CB_BINDING_FOGLIGHTING);
    const auto* ps = gpu.BoundUniformBuffer(CB_BINDING_PIXEL);
    const auto* mvp = gpu.BoundUniformBuffer(CB_BINDING_MATRICES);
    ASSERT_TRUE(vs && ps && mvp);
    auto f = [](const auto* b, size_t at)
    {
        float v;
        std::memcpy(&v, b->bytes.data() + at, 4);
        return v;
    };
    auto u = [](const auto* b, size_t at)
    {
        uint32_t v;
        std::memcpy(&v, b->bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(u(vs, 4), 1u);
    EXPECT_EQ(f(vs, 8), 10.0f);
    EXPECT_EQ(f(vs, 12), 1.0f);
    EXPECT_EQ(u(ps, 0), 1u);
    EXPECT_FLOAT_EQ(f(ps, 4), 0x99 / 255.0f) << "byte 0 is red";
    EXPECT_FLOAT_EQ(f(ps, 8), 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(f(ps, 12), 0x33 / 255.0f);
    EXPECT_EQ(u(ps, 16), 1u);
    EXPECT_FLOAT_EQ(f(ps, 20), 0.2f);
    float wvp[16];
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    EXPECT_EQ(std::memcmp(mvp->bytes.data() + 128, wvp, 64), 0) << "matrices go up as stored";
}

TEST_F(BatcherTest, UserShaderDrawLeavesBuiltinConstantsDirty)
{
    Quad(&page, 0);
    VertexBuilder_Flush();
    EXPECT_EQ(g_StateObjects.flags & STATEOBJ_BUILTIN_CONSTANTS, 0u);
    auto record = std::make_unique<ShaderRecord>();
    record->vertexText = "v";
    record->fragmentText = "f";
    Host::GpuProgramInfo info;
    info.attributes = {{"in_Position", 0, 3}, {"in_Colour", 1, 4}, {"in_TexCoord", 2, 2}};
    gpu.SetNextProgram(info);
    ASSERT_TRUE(ShaderRecord_CreateProgram(*record));
    ShaderRecord* shader = Shader_Get(Shader_Add(std::move(record)));
    Shader_SetPending(shader);
    Shader_Commit();
    Quad(&page, 0);
    VertexBuilder_Flush();
    EXPECT_EQ(g_StateObjects.flags & STATEOBJ_BUILTIN_CONSTANTS, STATEOBJ_BUILTIN_CONSTANTS);
    Shader_SetPending(nullptr);
    Shader_Commit();
    Quad(&page, 0);
    VertexBuilder_Flush();
    EXPECT_EQ(g_StateObjects.flags & STATEOBJ_BUILTIN_CONSTANTS, 0u) << "the next built-in draw uploads them";
}

TEST_F(BatcherTest, FullClearUsesTheDeviceAndPartialClearDrawsAQuad)
{
    int64_t before = gpu.Count().clears;
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 0);
    EXPECT_EQ(gpu.Count().clears, before) << "flags 0 clear nothing";
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 3);
    auto clears = CallsOf(Op::Clear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].a, 7) << "colour, depth and stencil together";
    float rgba[4];
    std::memcpy(rgba, clears[0].data.data(), 16);
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[2], 0.0f);

    gpu.ClearCalls();
    GR_D3D_SetViewport(10, 10, 100, 100);
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 0, 1);
    EXPECT_TRUE(CallsOf(Op::Clear).empty());
    auto draws = CallsOf(Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, int64_t(Host::GpuPrimitive::TriangleStrip));
    EXPECT_EQ(draws[0].d, 4);
    EXPECT_EQ(gpu.Pipeline().colourWriteMask, 15);
    EXPECT_FALSE(gpu.Pipeline().blendEnable);
    EXPECT_FALSE(gpu.Pipeline().depthTest) << "colour only: no depth test";
    EXPECT_EQ(g_StateDesc.colourWriteMask, 15) << "the description is restored";
}

// A fill whose every vertex is opaque writes its colour whatever the target held: it is drawn without blending
// under the normal blend. A texture's texels, a vertex short of opaque or another blend keep the blend.
TEST_F(BatcherTest, OpaqueFillsUnderTheNormalBlendAreDrawnUnblended)
{
    struct Case
    {
        const char* what;
        GRTexture* texture;
        int32_t format;
        uint32_t lastAlpha;
        int32_t blendMode;
        bool blended;
    } cases[] = {
        {"an untextured fill", nullptr, 16, 0xFF, 0, false},
        {"a fill with the white texture", GR_WhiteTexture(), 24, 0xFF, 0, false},
        {"one vertex short of opaque", nullptr, 16, 0xFE, 0, true},
        {"a texture page", &page, 24, 0xFF, 0, true},
        {"the additive blend", nullptr, 16, 0xFF, 1, true},
        {"the subtractive blend", nullptr, 16, 0xFF, 3, true},
    };
    for (const Case& c : cases)
    {
        GR_SetBlendMode(c.blendMode);
        uint8_t* v = static_cast<uint8_t*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, c.texture, c.format, 6));
        std::memset(v, 0, size_t(c.format) * 6);
        const size_t colourAt = c.format == 16 ? 12 : 8;
        for (int i = 0; i < 6; ++i)
        {
            const uint32_t colour = 0x00336699u | ((i == 5 ? c.lastAlpha : 0xFFu) << 24);
            std::memcpy(v + size_t(i) * size_t(c.format) + colourAt, &colour, 4);
        }
        VertexBuilder_Flush();
        EXPECT_EQ(gpu.Pipeline().blendEnable, c.blended) << c.what;
        GR_SetBlendMode(0);
        // The draw after it has its own blend again.
        Quad(&page, 0);
        VertexBuilder_Flush();
        EXPECT_TRUE(gpu.Pipeline().blendEnable) << "after " << c.what;
    }
}

// A fill samples the white texture (bound in place of none), whose texels are exactly 1: it is drawn by the untextured
// program, which gives every pixel the same colour without reading a texel. A texture page keeps the textured one,
// with fog as without; at a colour of 1 in every vertex (white, opaque) the plain one that gives the texel as it is,
// and the one that multiplies by the colour as soon as a single vertex is otherwise.
TEST_F(BatcherTest, FillsOfTheWhiteTextureAreDrawnWithoutSamplingAndWhitePagesWithoutTheirColour)
{
    const struct
    {
        const char* what;
        GRTexture* texture;
        int32_t format;
        bool fog;
        uint32_t colour, lastColour; // 0xAABBGGRR of the first five vertices and of the sixth
        int32_t program;
    } cases[] = {
        {"an untextured fill", nullptr, 16, false, 0, 0, BUILTIN_UNTEXTURED_PLAIN},
        {"a textured vertex with no texture", nullptr, 24, false, 0, 0, BUILTIN_UNTEXTURED_PLAIN},
        {"a fill with the white texture", GR_WhiteTexture(), 24, false, 0, 0, BUILTIN_UNTEXTURED_PLAIN},
        {"a white fill with the white texture", GR_WhiteTexture(), 24, false, ~0u, ~0u, BUILTIN_UNTEXTURED_PLAIN},
        {"a texture page", &page, 24, false, 0, 0, BUILTIN_TEXTURED_PLAIN},
        {"a texture page at colour 1", &page, 24, false, ~0u, ~0u, BUILTIN_TEXTURED_PLAIN_WHITE},
        {"a texture page, one vertex a step short of opaque", &page, 24, false, ~0u, 0xFEFFFFFFu,
         BUILTIN_TEXTURED_PLAIN},
        {"a texture page, one vertex a step short of white", &page, 24, false, ~0u, 0xFFFFFEFFu,
         BUILTIN_TEXTURED_PLAIN},
        {"a fill with the white texture in fog", GR_WhiteTexture(), 24, true, 0, 0, BUILTIN_UNTEXTURED},
        {"a texture page in fog", &page, 24, true, 0, 0, BUILTIN_TEXTURED},
        {"a texture page at colour 1 in fog", &page, 24, true, ~0u, ~0u, BUILTIN_TEXTURED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderStateManager::SetRenderState(RS_FOGENABLE, c.fog ? 1 : 0);
        uint8_t* v = static_cast<uint8_t*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, c.texture, c.format, 6));
        std::memset(v, 0, size_t(c.format) * 6);
        const size_t colourAt = c.format == 16 ? 12 : 8;
        for (int i = 0; i < 6; ++i)
            std::memcpy(v + size_t(i) * size_t(c.format) + colourAt, i == 5 ? &c.lastColour : &c.colour, 4);
        VertexBuilder_Flush();
        RenderStateManager::SetRenderState(RS_FOGENABLE, 0);
        const auto programs = CallsOf(Op::UseProgram);
        ASSERT_FALSE(programs.empty());
        EXPECT_EQ(programs.back().id, VertexBuilder_BuiltinProgram(c.program));
        gpu.ClearCalls();
    }
}

// What the device held at each draw: the program, the textures of stages 0 and 1, the pipeline, and the draw.
struct Drawn
{
    Host::GpuId program = 0, stage0 = 0, stage1 = 0;
    Host::GpuPipelineState pipeline;
    Host::NullGpu::Call draw;
};
std::vector<Drawn> DrawsOf(const Host::NullGpu& gpu)
{
    std::vector<Drawn> out;
    Drawn now;
    for (const Host::NullGpu::Call& c : gpu.Calls())
        if (c.op == Op::UseProgram)
            now.program = c.id;
        else if (c.op == Op::BindTexture && c.a <= 1)
            (c.a == 0 ? now.stage0 : now.stage1) = c.id;
        else if (c.op == Op::SetPipelineState && c.data.size() == sizeof now.pipeline)
            std::memcpy(&now.pipeline, c.data.data(), sizeof now.pipeline);
        else if (c.op == Op::Draw)
        {
            now.draw = c;
            out.push_back(now);
        }
    return out;
}

// A picture drawn over another at the same corners from another texture under the normal blend (a day and a night
// picture at dusk) is one draw of the cross-fade program: the first texture on stage 0, the second on stage 1, each
// vertex carrying the first's coordinate, colour and position and the second's coordinate and colour; the first
// output is blended over the target by the second output's alpha. The draw after it has its own program, blend and
// stage 1 back.
TEST_F(BatcherTest, APictureOverAnotherAtTheSameCornersIsOneDraw)
{
    GR_SetBlendMode(0);
    Quad(&page, 0, 0x80FFFFFFu);
    Quad(&other, 0, 0x40FFFFFFu);
    Quad(&page, 50);
    VertexBuilder_Flush();
    const std::vector<Drawn> draws = DrawsOf(gpu);
    ASSERT_EQ(draws.size(), 2u);
    const Drawn& fade = draws[0];
    EXPECT_EQ(fade.program, VertexBuilder_BuiltinProgram(BUILTIN_CROSSFADE));
    EXPECT_EQ(fade.stage0, page.deviceTexture);
    EXPECT_EQ(fade.stage1, other.deviceTexture);
    EXPECT_EQ(fade.pipeline.srcColour, Host::GpuBlend::Src1Alpha);
    EXPECT_EQ(fade.pipeline.destColour, Host::GpuBlend::InvSrc1Alpha);
    EXPECT_EQ(fade.pipeline.srcAlpha, Host::GpuBlend::Src1Alpha);
    EXPECT_EQ(fade.pipeline.destAlpha, Host::GpuBlend::InvSrc1Alpha);
    ASSERT_EQ(fade.draw.d, 6);
    const Host::NullGpu::Buffer* ring = gpu.FindBuffer(fade.draw.id);
    ASSERT_NE(ring, nullptr);
    ASSERT_GE(ring->bytes.size(), size_t(fade.draw.c) + 6 * 36);
    for (int i = 0; i < 6; ++i)
    {
        const uint8_t* v = ring->bytes.data() + fade.draw.c + size_t(i) * 36;
        float u = 0, x = 0, u2 = 0;
        uint32_t colour = 0, colour2 = 0;
        std::memcpy(&u, v, 4);
        std::memcpy(&colour, v + 8, 4);
        std::memcpy(&x, v + 12, 4);
        std::memcpy(&u2, v + 24, 4);
        std::memcpy(&colour2, v + 32, 4);
        EXPECT_EQ(x, float(i)) << "corner " << i;
        EXPECT_EQ(u, float(i) / 8);
        EXPECT_EQ(u2, float(i) / 8);
        EXPECT_EQ(colour, 0x80FFFFFFu);
        EXPECT_EQ(colour2, 0x40FFFFFFu);
    }
    const Drawn& after = draws[1];
    EXPECT_EQ(after.program, VertexBuilder_BuiltinProgram(BUILTIN_TEXTURED_PLAIN_WHITE)) << "a white quad's own";
    EXPECT_EQ(after.pipeline.destColour, Host::GpuBlend::InvSrcAlpha);
    EXPECT_EQ(after.stage1, GR_WhiteTexture()->deviceTexture) << "stage 1 holds no texture again";
}

// Two frames of one page fall into one batch: each run of its quads followed by one at their corners, one of the two
// translucent, is one draw of the pairs, the page on both stages.
TEST_F(BatcherTest, FramesOfOnePageAtTheSameCornersInOneBatchAreOneDrawOfPairs)
{
    GR_SetBlendMode(0);
    for (const float x : {0.0f, 10.0f})
    {
        Quad(&page, x, 0x80FFFFFFu);
        Quad(&page, x, 0x40FFFFFFu);
    }
    VertexBuilder_Flush();
    std::vector<Drawn> draws = DrawsOf(gpu);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].program, VertexBuilder_BuiltinProgram(BUILTIN_CROSSFADE));
    EXPECT_EQ(draws[0].stage0, page.deviceTexture);
    EXPECT_EQ(draws[0].stage1, page.deviceTexture);
    EXPECT_EQ(draws[0].draw.d, 12) << "two pairs of six corners";
    const Host::NullGpu::Buffer* ring = gpu.FindBuffer(draws[0].draw.id);
    ASSERT_NE(ring, nullptr);
    for (int i = 0; i < 12; ++i)
    {
        const uint8_t* v = ring->bytes.data() + draws[0].draw.c + size_t(i) * 36;
        float x = 0;
        uint32_t colour = 0, colour2 = 0;
        std::memcpy(&colour, v + 8, 4);
        std::memcpy(&x, v + 12, 4);
        std::memcpy(&colour2, v + 32, 4);
        EXPECT_EQ(x, (i < 6 ? 0.0f : 10.0f) + float(i % 6)) << "corner " << i;
        EXPECT_EQ(colour, 0x80FFFFFFu) << "corner " << i;
        EXPECT_EQ(colour2, 0x40FFFFFFu) << "corner " << i;
    }

    // Quads without a pair are drawn as they are (white, by the program for colour 1), in their place among the pairs;
    // a pair opaque at every corner is an overlay, not a fade, and is drawn as it is.
    const Host::GpuId fade = VertexBuilder_BuiltinProgram(BUILTIN_CROSSFADE),
                      plain = VertexBuilder_BuiltinProgram(BUILTIN_TEXTURED_PLAIN_WHITE);
    const struct
    {
        const char* what;
        std::vector<std::pair<float, uint32_t>> quads;      // x and tint
        std::vector<std::pair<Host::GpuId, int64_t>> drawn; // program and vertices
    } runs[] = {
        {"a pair, then a quad alone", {{0, 0x80FFFFFFu}, {0, 0x40FFFFFFu}, {20, ~0u}}, {{fade, 6}, {plain, 6}}},
        {"a quad alone, then two pairs",
         {{20, ~0u}, {0, 0x80FFFFFFu}, {0, 0x40FFFFFFu}, {10, ~0u}, {10, 0x40FFFFFFu}},
         {{plain, 6}, {fade, 12}}},
        {"an opaque pair", {{0, ~0u}, {0, ~0u}}, {{plain, 12}}},
    };
    for (const auto& c : runs)
    {
        SCOPED_TRACE(c.what);
        gpu.ClearCalls();
        for (const auto& [x, tint] : c.quads)
            Quad(&page, x, tint);
        VertexBuilder_Flush();
        draws = DrawsOf(gpu);
        ASSERT_EQ(draws.size(), c.drawn.size());
        for (size_t k = 0; k < draws.size(); ++k)
        {
            EXPECT_EQ(draws[k].program, c.drawn[k].first) << "draw " << k;
            EXPECT_EQ(draws[k].draw.d, c.drawn[k].second) << "draw " << k;
        }
    }
}

// A batch kept back for the picture that may fade over it is drawn before its texture is let go of (a surface freed
// between the two would leave the kept batch naming a texture that is gone).
TEST_F(BatcherTest, AKeptBatchIsDrawnBeforeItsTextureIsLetGoOf)
{
    GR_SetBlendMode(0);
    Quad(&page, 0);
    Quad(&other, 50);
    EXPECT_TRUE(DrawsOf(gpu).empty()) << "the first picture is kept back";
    VertexBuilder_ForgetTexture(&page);
    const std::vector<Drawn> draws = DrawsOf(gpu);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].stage0, page.deviceTexture);
}

// Anything that makes the two pictures differ from one fading over the other keeps them two draws, in their order.
TEST_F(BatcherTest, PicturesThatDoNotLieOverEachOtherStayTwoDraws)
{
    GRTexture third{0, 64, 64};
    const struct
    {
        const char* what;
        std::function<void()> between; // after the first picture
        float secondX;
        int32_t blendMode;
        uint32_t secondTint = 0x80FFFFFFu;
    } cases[] = {
        {"other corners", [] {}, 1, 0},
        {"the additive blend", [] {}, 0, 1},
        {"a picture from a third texture between", [&] { Quad(&third, 30); }, 0, 0},
        {"a blend changed between", [] { GR_SetBlendMode(1); }, 0, 0},
        {"a flush between", [] { VertexBuilder_Flush(); }, 0, 0},
        {"both opaque (an overlay)", [] {}, 0, 0, ~0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GR_SetBlendMode(c.blendMode);
        gpu.ClearCalls();
        Quad(&page, 0);
        c.between();
        Quad(&other, c.secondX, c.secondTint);
        VertexBuilder_Flush();
        const std::vector<Drawn> draws = DrawsOf(gpu);
        ASSERT_GE(draws.size(), 2u);
        for (const Drawn& d : draws)
            EXPECT_NE(d.program, VertexBuilder_BuiltinProgram(BUILTIN_CROSSFADE));
        EXPECT_EQ(draws.front().stage0, page.deviceTexture) << "the first picture first";
        EXPECT_EQ(draws.back().stage0, other.deviceTexture);
    }
    GR_SetBlendMode(0);
}

// One opaque rectangle over the whole target sets every pixel. Of one colour it becomes a clear of that colour; of
// several (a gradient) it is drawn, and the device is told just before that the draw covers the target (a clear kept
// back is covered at once). Any pixel it might leave as it was, or colour it might change, keeps it a plain draw.
TEST_F(BatcherTest, AnOpaqueFillOfTheWholeTargetIsAClearOrCoversIt)
{
    float identity[16];
    Matrix_Identity(identity);
    GR_SetMatrices(identity, identity, identity);
    enum Result
    {
        Drawn,
        Cleared,
        Covered,
    };
    struct Case
    {
        const char* what;
        float right;
        uint32_t corner; // the colour of the bottom-right corner
        int32_t blendMode;
        bool halfViewport;
        int32_t cull, fill; // render states (0: as they are)
        Result result;
    } cases[] = {
        {"the whole target", 1, 0xFF336699u, 0, false, 0, 0, Cleared},
        {"past the target", 2, 0xFF336699u, 0, false, 0, 0, Cleared},
        {"a gradient", 1, 0xFF336698u, 0, false, 0, 0, Covered},
        {"short of the right edge", 0.99f, 0xFF336699u, 0, false, 0, 0, Drawn},
        {"a gradient short of the right edge", 0.99f, 0xFF336698u, 0, false, 0, 0, Drawn},
        {"a corner short of opaque", 1, 0xFE336699u, 0, false, 0, 0, Drawn},
        {"the additive blend", 1, 0xFF336699u, 1, false, 0, 0, Drawn},
        {"a gradient in the additive blend", 1, 0xFF336698u, 1, false, 0, 0, Drawn},
        {"a viewport of part of the target", 1, 0xFF336699u, 0, true, 0, 0, Drawn},
        {"culled clockwise", 1, 0xFF336699u, 0, false, 1, 0, Drawn},
        {"a gradient culled counter-clockwise", 1, 0xFF336698u, 0, false, 2, 0, Drawn},
        {"a gradient in wireframe", 1, 0xFF336698u, 0, false, 0, 2, Drawn},
    };
    for (const Case& c : cases)
    {
        GR_SetBlendMode(c.blendMode);
        if (c.halfViewport) GR_D3D_SetViewport(0, 0, 320, 240);
        if (c.cull) RenderStateManager::SetRenderState(RS_CULLMODE, c.cull);
        if (c.fill) RenderStateManager::SetRenderState(RS_FILLMODE, c.fill);
        struct V16
        {
            float x, y, z;
            uint32_t colour;
        };
        const float l = -1, t = -1, r = c.right, b = 1;
        const V16 quad[6] = {{l, t, 0, 0xFF336699u}, {r, t, 0, 0xFF336699u}, {r, b, 0, c.corner},
                             {l, t, 0, 0xFF336699u}, {r, b, 0, c.corner},    {l, b, 0, 0xFF336699u}};
        gpu.ClearCalls();
        std::memcpy(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6), quad, sizeof quad);
        VertexBuilder_Flush();
        const auto clears = CallsOf(Op::Clear);
        EXPECT_EQ(clears.size(), c.result == Cleared ? 1u : 0u) << c.what;
        EXPECT_EQ(CallsOf(Op::Draw).size(), c.result == Cleared ? 0u : 1u) << c.what;
        EXPECT_EQ(CallsOf(Op::CoverColour).size(), c.result == Covered ? 1u : 0u) << c.what;
        if (c.result == Covered)
        {
            const auto& calls = gpu.Calls();
            const auto cover =
                std::find_if(calls.begin(), calls.end(), [](const auto& k) { return k.op == Op::CoverColour; });
            ASSERT_NE(cover, calls.end());
            ASSERT_NE(cover + 1, calls.end());
            EXPECT_EQ((cover + 1)->op, Op::Draw) << c.what << ": told just before the draw";
        }
        if (c.result == Cleared && clears.size() == 1)
        {
            float rgba[4];
            std::memcpy(rgba, clears[0].data.data(), 16);
            EXPECT_EQ(rgba[0], float(0x99) / 255.0f) << c.what;
            EXPECT_EQ(rgba[2], float(0x33) / 255.0f) << c.what;
            EXPECT_EQ(rgba[3], 1.0f) << c.what;
        }
        GR_SetBlendMode(0);
        GR_D3D_SetViewport(0, 0, 640, 480);
        if (c.cull) RenderStateManager::SetRenderState(RS_CULLMODE, 0);
        if (c.fill) RenderStateManager::SetRenderState(RS_FILLMODE, 3);
    }
}

// A batch that begins with a whole-target fill (a room's fill, batched with the untextured drawing after it) clears
// the target to the fill's colour and draws only what follows, in its order; a fill later in the batch stays drawn.
TEST_F(BatcherTest, AWholeTargetFillThatBeginsABatchIsAClearUnderTheRest)
{
    float identity[16];
    Matrix_Identity(identity);
    GR_SetMatrices(identity, identity, identity);
    struct V16
    {
        float x, y, z;
        uint32_t colour;
    };
    const uint32_t fill = 0xFF336699u, band = 0x80112233u;
    const V16 whole[6] = {{-1, -1, 0, fill}, {1, -1, 0, fill}, {1, 1, 0, fill},
                          {-1, -1, 0, fill}, {1, 1, 0, fill},  {-1, 1, 0, fill}};
    const V16 part[6] = {{-1, -1, 0, band}, {0, -1, 0, band}, {0, 0, 0, band},
                         {-1, -1, 0, band}, {0, 0, 0, band},  {-1, 0, 0, band}};
    static std::vector<std::pair<int32_t, int32_t>> seen; // (count, first) of each batch watched
    seen.clear();
    VertexBuilder_SetBatchWatcher([](GRTexture*, int32_t, int32_t, const void*, int32_t count, int32_t first)
                                  { seen.emplace_back(count, first); });
    for (const bool fillFirst : {true, false})
    {
        gpu.ClearCalls();
        uint8_t* at = static_cast<uint8_t*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6));
        std::memcpy(at, fillFirst ? whole : part, sizeof whole);
        at = static_cast<uint8_t*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6));
        std::memcpy(at, fillFirst ? part : whole, sizeof whole);
        VertexBuilder_Flush();
        const auto draws = CallsOf(Op::Draw);
        EXPECT_EQ(CallsOf(Op::Clear).size(), fillFirst ? 1u : 0u) << fillFirst;
        ASSERT_EQ(draws.size(), 1u) << fillFirst;
        EXPECT_EQ(draws[0].d, fillFirst ? 6 : 12) << "the band alone after the clear, else the fill and the band";
    }
    VertexBuilder_SetBatchWatcher(nullptr);
    // The watcher is told which of the reserved vertices it is given: the band from the batch's seventh vertex on.
    const std::vector<std::pair<int32_t, int32_t>> told{{6, 6}, {12, 0}};
    EXPECT_EQ(seen, told);
}

// Each reservation is told where it stands in the batch it goes into: after the reservations before it in that batch,
// from 0 again once a batch is drawn (another texture, a flush), so that a watcher can tie each part of a drawn batch
// to whoever reserved it.
TEST_F(BatcherTest, EachReservationIsToldWhereItStandsInItsBatch)
{
    static std::vector<std::pair<int32_t, int32_t>> reserved, drawn;
    reserved.clear(), drawn.clear();
    VertexBuilder_SetReserveWatcher([](int32_t first, int32_t count) { reserved.emplace_back(first, count); });
    VertexBuilder_SetBatchWatcher([](GRTexture*, int32_t, int32_t, const void*, int32_t count, int32_t first)
                                  { drawn.emplace_back(first, count); });
    Quad(&page, 0);
    Quad(&page, 10);
    VertexBuilder_AllocVerts(PR_TRIANGLELIST, &page, 24, 12);
    Quad(&other, 20); // another texture: the batch of three is drawn first
    VertexBuilder_Flush();
    Quad(&page, 30);
    VertexBuilder_Flush();
    VertexBuilder_SetReserveWatcher(nullptr);
    VertexBuilder_SetBatchWatcher(nullptr);
    const std::vector<std::pair<int32_t, int32_t>> wantReserved{{0, 6}, {6, 6}, {12, 12}, {0, 6}, {0, 6}},
        wantDrawn{{0, 24}, {0, 6}, {0, 6}};
    EXPECT_EQ(reserved, wantReserved);
    EXPECT_EQ(drawn, wantDrawn);
}

TEST_F(BatcherTest, DeviceLossMakesEveryObjectAgain)
{
    Quad(&page, 0);
    GR_D3D_EndFrame(true);
    gpu.LoseDevice();
    EXPECT_EQ(gpu.LiveObjects(), 0u);
    GR_D3D_StartFrame();
    EXPECT_GT(gpu.LiveObjects(), 0u) << "special textures, built-in programs and layouts again";
    EXPECT_NE(GR_WhiteTexture()->deviceTexture, 0u);
    Quad(&page, 0);
    GR_D3D_EndFrame(true);
    EXPECT_GT(gpu.Count().draws, 0);
}

} // namespace
