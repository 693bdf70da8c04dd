// The sprite draw family on the recording null device: frame selection, culling, transformed and stretched quads,
// nine-slice regions, and the draw built-ins' refusals.
#include "support/SpriteRecords.h"

#include "Debug/Debug_Profiler.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using Op = Host::NullGpu::Op;

namespace
{

class SpriteDrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GR_ResetForTests();
        Texture_ClearGameData();
        Draw_ResetState();
        Sprite_Reset();
        ASSERT_TRUE(GR_D3D_Init(&gpu, 640, 480, GR_FLAG_VSYNC));
        GR_D3D_StartFrame();
        VertexBuilder_Flush();
        gpu.ClearCalls();
        GRTexture* t = GR_Texture_Create(128, 64, 0, 0, GRFMT_RGBA8);
        page = Texture_CreateFromGRTexture(t, 128, 64);
        Texture_SetSlotSizes(*Texture_Slot(page), 128, 64, 128, 64);
        // Four 32 x 16 frames side by side on the page.
        for (int16_t f = 0; f < 4; ++f)
        {
            entries[f] = TexturePageEntry{int16_t(32 * f), 0, 32, 16, 0, 0, 32, 16, 32, 16, int16_t(page)};
            TexturePage_Register(&entries[f]);
        }
        auto* s = new CSprite();
        s->m_width = 32;
        s->m_height = 16;
        s->m_xOrigin = 16;
        s->m_yOrigin = 8;
        s->m_frameCount = 4;
        s->m_entries = new const TexturePageEntry* [4] { &entries[0], &entries[1], &entries[2], &entries[3] };
        s->ComputeCullRadius();
        Sprite_PlaceRecord(0, s, "spr_boat");
        sprite = s;
        GR_SetCullRectFromView(0, 0, 640, 480, 0);
        g_SpriteNoCull = 0;
    }
    void TearDown() override
    {
        Sprite_Reset();
        for (TexturePageEntry& e : entries)
            TexturePage_Unregister(&e);
        Texture_ClearGameData();
        GR_ResetForTests();
    }
    std::vector<TexturedVertex> Drawn()
    {
        VertexBuilder_Flush();
        std::vector<TexturedVertex> out;
        for (const auto& c : gpu.Calls())
            if (c.op == Op::WriteBuffer && gpu.FindBuffer(c.id) &&
                gpu.FindBuffer(c.id)->kind == Host::GpuBufferKind::Vertex &&
                c.data.size() % sizeof(TexturedVertex) == 0)
            {
                size_t n = c.data.size() / sizeof(TexturedVertex);
                const auto* v = reinterpret_cast<const TexturedVertex*>(c.data.data());
                out.insert(out.end(), v, v + n);
            }
        gpu.ClearCalls();
        return out;
    }
    // The page column the first vertex samples, as a frame number.
    static int FrameOf(const std::vector<TexturedVertex>& v) { return int(std::lround(v.at(0).u * 128.0f)) / 32; }

    Host::NullGpu gpu{{640, 480}, 60.0f};
    int32_t page = -1;
    TexturePageEntry entries[4]{};
    CSprite* sprite = nullptr;
};

TEST_F(SpriteDrawTest, FramesAreTruncatedOrFlooredThenWrapped)
{
    const struct
    {
        bool ext;
        float frame;
        int expect;
    } rows[] = {{false, 7.9f, 3}, {false, -0.5f, 0}, {true, -0.5f, 3}, {true, 5.2f, 1}, {false, -6, 2}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.frame);
        if (r.ext)
            sprite->Draw(r.frame, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
        else
            sprite->DrawSimple(r.frame, 100, 100);
        EXPECT_EQ(FrameOf(Drawn()), r.expect);
    }
}

// The radius keeps a sprite whose circle reaches the view; its quad, as the draw lays it, may still lie wholly beside
// the view: then it is left out.
TEST_F(SpriteDrawTest, QuadsWhollyBesideTheViewAreLeftOut)
{
    const struct
    {
        float x, y, xscale, yscale, angle;
        bool drawn;
    } rows[] = {
        {100, -12, 1, 1, 0, false},  // rows -20 to -4: above the view
        {100, -12, 1, -1, 0, false}, // flipped, still above
        {100, -12, 1, 1, 90, true},  // turned upright it reaches row 4
        {100, -6, 1, 1, 0, true},    // rows -14 to 2
        {-17, 100, 1, 1, 0, false},  // columns -33 to -1: left of the view
        {-15, 100, 1, 1, 0, true},   // columns -31 to 1: into column 0
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << " angle " << r.angle);
        sprite->Draw(0, r.x, r.y, r.xscale, r.yscale, r.angle, 0xFFFFFF, 1);
        EXPECT_EQ(Drawn().size(), r.drawn ? 6u : 0u);
    }
}

TEST_F(SpriteDrawTest, ExtRotatesScalesAndTintsAboutTheOrigin)
{
    sprite->Draw(0, 200, 100, 2, 1, 90, 0x336699, 0.5f);
    std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // The top-left corner lies (-32, -8) from the origin; a quarter turn counter-clockwise (y down) takes it to
    // (-8, 32).
    EXPECT_NEAR(v[0].x, 192, 1e-3);
    EXPECT_NEAR(v[0].y, 132, 1e-3);
    EXPECT_EQ(v[0].colour, 0x7F336699u);
}

TEST_F(SpriteDrawTest, CullingUsesTheRadiusScaledByTheLargerScale)
{
    // Radius sqrt(16^2 + 8^2) -> 18. The origin 20 pixels left of the view is out at scale 1, in at scale 2 and at
    // scale -2 on both axes.
    EXPECT_EQ(sprite->m_cullRadius, 18);
    sprite->DrawSimple(0, -20, 100);
    EXPECT_TRUE(Drawn().empty());
    sprite->Draw(0, -20, 100, 2, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 6u);
    sprite->Draw(0, -20, 100, -2, -2, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 6u);
    g_SpriteNoCull = 1;
    sprite->DrawSimple(0, -200, 100);
    EXPECT_EQ(Drawn().size(), 6u);
    g_SpriteNoCull = 0;
    // The general draw culls about the rotated part's centre with a positive margin for two negative scales: the
    // part reaches from -22 to 10 (its centre 6 pixels left of the view).
    sprite->DrawGeneral(0, 0, 0, 32, 16, 10, 100, -1, -1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 6u);
    sprite->DrawGeneral(0, 0, 0, 32, 16, -100, 100, -1, -1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty());

    g_SpriteNoCull = 1;
    // Each surface target keeps the switch as it was at its push.
    const int32_t surface = Surface_Create(16, 16);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    g_SpriteNoCull = 0;
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    g_SpriteNoCull = 1;
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(g_SpriteNoCull, 0);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(g_SpriteNoCull, 1);
    Surface_Free(surface);
    g_SpriteNoCull = 0;
}

TEST_F(SpriteDrawTest, StretchedIgnoresTheOriginAndNineSliceKeepsBorders)
{
    sprite->DrawStretched(1, 10, 20, 64, 64, 0xFFFFFF, 1);
    std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[2].x, 74);
    EXPECT_FLOAT_EQ(v[2].y, 84);

    TestSprite_NineSlice(*sprite, 8, 4, 8, 4);
    sprite->DrawStretched(0, 0, 0, 64, 32, 0xFFFFFF, 1);
    v = Drawn();
    ASSERT_EQ(v.size(), 54u) << "nine regions of two triangles";
    // Region 0 (top-left corner) keeps 8 x 4; region 1 (top edge) runs from 8 to 64 - 8.
    EXPECT_FLOAT_EQ(v[1].x, 8);
    EXPECT_FLOAT_EQ(v[2].y, 4);
    EXPECT_FLOAT_EQ(v[6 + 1].x, 56);
    EXPECT_FLOAT_EQ(v[6 + 1].u, 24.0f / 128.0f) << "the edge samples the frame's source between the borders";
    // Left 25 on a target 20 wide: the left border alone fills it.
    sprite->m_nineSlice->left = 25;
    sprite->DrawStretched(0, 0, 0, 20, 32, 0xFFFFFF, 1);
    v = Drawn();
    ASSERT_EQ(v.size(), 54u);
    EXPECT_FLOAT_EQ(v[1].x, 20);
    EXPECT_FLOAT_EQ(v[6 + 1].x, 20);
}

TEST_F(SpriteDrawTest, TiledNineSliceAreasRepeatMirrorCopyOrHide)
{
    // Borders 8 across and 4 down: a centre of 16 x 8 source pixels (u 8..24 of frame 0, v 4..12).
    TestSprite_NineSlice(*sprite, 8, 4, 8, 4).tileModes[4] = 1;
    const int32_t builds = NineSlice_TiledBuilds();
    // Repeat: the centre target is 24 wide, two tiles, the second cut to 8 pixels and half the source.
    sprite->DrawStretched(0, 0, 0, 40, 16, 0xFFFFFF, 1);
    std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 60u) << "eight stretched regions and two centre tiles";
    const TexturedVertex* centre = &v[24];
    EXPECT_FLOAT_EQ(centre[0].x, 8);
    EXPECT_FLOAT_EQ(centre[1].x, 24);
    EXPECT_FLOAT_EQ(centre[0].u, 8.0f / 128);
    EXPECT_FLOAT_EQ(centre[1].u, 24.0f / 128);
    EXPECT_FLOAT_EQ(centre[6 + 1].x, 32);
    EXPECT_FLOAT_EQ(centre[6 + 1].u, 16.0f / 128) << "cut to half the tile";
    EXPECT_FLOAT_EQ(v[36 + 1].x, 40) << "the right edge follows the centre";
    // The same draw again uses the built layout.
    sprite->DrawStretched(0, 0, 0, 40, 16, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 60u);
    EXPECT_EQ(NineSlice_TiledBuilds(), builds + 1);

    // Mirror: two rows in a target 24 high, the second upside down.
    sprite->m_nineSlice->tileModes[4] = 2;
    sprite->DrawStretched(0, 0, 0, 32, 24, 0xFFFFFF, 1);
    v = Drawn();
    ASSERT_EQ(v.size(), 60u);
    EXPECT_EQ(NineSlice_TiledBuilds(), builds + 2) << "a changed mode builds again";
    EXPECT_FLOAT_EQ(v[24].y, 4);
    EXPECT_FLOAT_EQ(v[24].v, 4.0f / 64);
    EXPECT_FLOAT_EQ(v[30].y, 12);
    EXPECT_FLOAT_EQ(v[30].v, 12.0f / 64) << "the second row starts at the tile's bottom";

    // One copy at the region's corner, and a hidden centre.
    sprite->m_nineSlice->tileModes[4] = 3;
    sprite->DrawStretched(0, 0, 0, 64, 32, 0xFFFFFF, 1);
    v = Drawn();
    ASSERT_EQ(v.size(), 54u);
    EXPECT_FLOAT_EQ(v[24 + 2].y, 12) << "unscaled: 8 rows from the top border";
    EXPECT_FLOAT_EQ(v[24 + 1].x, 24);
    sprite->m_nineSlice->tileModes[4] = 4;
    sprite->DrawStretched(0, 0, 0, 64, 32, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 48u);

    // Edges tile along their length; a mirrored target keeps the geometry mirrored about the placement.
    sprite->m_nineSlice->tileModes[4] = 0;
    sprite->m_nineSlice->tileModes[1] = 1;
    sprite->Draw(0, 100, 100, -1, 1, 0, 0xFFFFFF, 1);
    v = Drawn();
    ASSERT_EQ(v.size(), 54u);
    for (const TexturedVertex& t : v)
    {
        EXPECT_LE(t.x, 100 + 16) << "origin 16 mirrored";
        EXPECT_GE(t.x, 100 - 16);
    }
}

TEST_F(SpriteDrawTest, NoFramesOrANegativeFrameWithASequenceDrawNothing)
{
    static const uint8_t sequence[8] = {};
    sprite->m_sequenceData = sequence;
    sprite->Draw(-1, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty());
    sprite->m_sequenceData = nullptr;
    sprite->m_frameCount = 0;
    sprite->DrawSimple(0, 100, 100);
    sprite->DrawStretched(0, 0, 0, 10, 10, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty());
    sprite->m_frameCount = 4;
}

// While the profiler is on, transformed draws are timed under SpriteDraw and untransformed ones under
// SpriteDrawSimple, one call each, and the device frame's end and start under theirs; off, nothing is recorded.
TEST_F(SpriteDrawTest, DrawsAreTimedUnderTheSpriteMarkersWhileProfiling)
{
    g_Profiler.Init(nullptr, 0);
    sprite->Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    sprite->Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    sprite->Draw(1, 120, 100, 2, 2, 45, 0xFFFFFF, 1);
    sprite->DrawSimple(2, 100, 100);
    // The device frame's start and end have their own markers.
    GR_D3D_EndFrame(false);
    GR_D3D_StartFrame();
    g_Profiler.EndFrame();
    std::map<uint32_t, uint64_t> calls;
    for (const ProfileNode& n : g_Profiler.Nodes())
        calls[n.key] += n.calls;
    g_Profiler.Free();
    EXPECT_EQ(calls[PROFILE_ENGINE << 28 | 15], 2u);
    EXPECT_EQ(calls[PROFILE_ENGINE << 28 | 16], 1u);
    EXPECT_EQ(calls[PROFILE_ENGINE << 28 | 25], 1u);
    EXPECT_EQ(calls[PROFILE_ENGINE << 28 | 26], 1u);
    EXPECT_EQ(g_Profiler.Nodes().size(), 0u);
}

} // namespace
