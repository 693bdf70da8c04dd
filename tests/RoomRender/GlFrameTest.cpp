// Whole frames of a fixture room on OpenGL (llvmpipe offscreen) through the draw phase: a background-colour layer
// behind a tilemap layer whose cells carry the eight mirror/flip/rotate combinations, drawn into the application
// surface and from there into the window, against a CPU picture of the same room. On a mismatch the actual and
// expected images are written as PPM files beside the test. A fuller fixture room (colour, tilemap and instances'
// sprites on layers before and behind it) is kept as a stored picture under golden/ (PW_WRITE_GOLDENS=1 in the
// environment writes it from what the test draws; check it by eye before committing).
#include "support/GlPicture.h"
#include "support/GlWorld.h"
#include "support/Golden.h"

#include "DataFile/DataFile.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Views.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Gui.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Instance/Instance.h"
#include "Room/Room_Builtins.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_Draw.h"
#include "RoomRender/Room_DrawLayers.h"
#include "RoomRender/Room_DrawSequence.h"
#include "RoomRender/SequenceScene.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_Keys.h"
#include "Sequence/Sequence_Tracks.h"
#include "Graphics/Graphics_Matrix.h"
#include "Font/Text.h"
#include "Drawing/Draw_Overlay.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Record.h"
#include "RoomRender/Room_Tilemap.h"
#include "Resource/Texture_Backgrounds.h"
#include "Run/Run_Window.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Table.h"
#include "lib/GameDataWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef PW_ROOMRENDER_GOLDEN_DIR
#error "PW_ROOMRENDER_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace
{

constexpr int kSize = GlWorld::kSize;
constexpr int kTile = 8;
using Image = std::vector<uint32_t>; // 0xAABBGGRR, row 0 at the top

// Tile k's pixel (x, y): every pixel of every tile tells where it came from.
uint32_t TilePixel(uint32_t k, int x, int y)
{
    return 0xFF000000u | uint32_t(x * 32 + 8) | uint32_t(y * 32 + 8) << 8 | (k * 80 + 20) << 16;
}

// The fish sprite's frame f (16 x 16, origin at its centre): a body facing right, yellow in frame 0 and green in
// frame 1, a dark eye near its head and a red tail fin on the left; clear elsewhere.
uint32_t FishPixel(int f, int x, int y)
{
    const int dx = x - 9, dy = y - 8;
    if (dx * dx + 4 * dy * dy <= 36)
        return (x == 12 && y == 6) ? 0xFF202020u : (f ? 0xFF40D040u : 0xFF30D0C0u) + uint32_t(x) * 4;
    if (x <= 4 && std::abs(y - 8) <= 5 - x) return 0xFF2020E0u;
    return 0;
}

class GlFrameTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        Draw_ResetState();
        Texture_ClearGameData();
        Background_Clear();
        Layer_InitPools();
        g_RunState.applicationSurface = 0xfeeedeadu;
        g_RunState.applicationSurfaceWidth = g_RunState.applicationSurfaceHeight = -1;
        g_AppSurfaceSwitches = AppSurfaceSwitches{};
        g_RoomLayersEnabled = true;
        LoadTileset();
    }
    void TearDown() override
    {
        if (!device) return;
        Room_Current = nullptr;
        if (room) room->ClearLayers();
        delete room;
        for (CInstance* i : instances)
            delete i;
        Sprite_Reset();
        Surface_FreeAll();
        g_RunState.applicationSurface = 0xfeeedeadu;
        g_RunState.applicationSurfaceWidth = g_RunState.applicationSurfaceHeight = -1;
        g_CameraManager.Clear();
        g_RoomLayersEnabled = false;
        Background_Clear();
        Texture_ClearGameData();
        GR_D3D_EndFrame(false);
        GR_ResetForTests();
    }

    // A 16 x 16 tile set of four 8 x 8 tiles (2 columns), placed at (8, 4) on a 32 x 32 page; the fish sprite's two
    // frames side by side on a second page.
    void LoadTileset()
    {
        gamedata::GameDataWriter w(15);
        gamedata::Image page{32, 32, std::vector<uint32_t>(32 * 32, 0xFFFF00FFu)};
        for (uint32_t k = 0; k < 4; ++k)
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    page.pixels[size_t((4 + int(k / 2) * kTile + y) * 32 + 8 + int(k % 2) * kTile + x)] =
                        TilePixel(k, x, y);
        gamedata::Image fish{32, 16, std::vector<uint32_t>(32 * 16, 0u)};
        for (int f = 0; f < 2; ++f)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    fish.pixels[size_t(y * 32 + f * 16 + x)] = FishPixel(f, x, y);
        w.texturePages = {{.blob = gamedata::EncodeRaw(page)}, {.blob = gamedata::EncodeRaw(fish)}};
        gamedata::TexturePageEntryDesc e{.x = 8,
                                         .y = 4,
                                         .width = 16,
                                         .height = 16,
                                         .cropWidth = 16,
                                         .cropHeight = 16,
                                         .frameWidth = 16,
                                         .frameHeight = 16,
                                         .page = 0};
        e.label = w.Raw().NewLabel();
        w.pageEntries = {e};
        for (int16_t f = 0; f < 2; ++f)
            w.pageEntries.push_back({.x = int16_t(16 * f),
                                     .width = 16,
                                     .height = 16,
                                     .cropWidth = 16,
                                     .cropHeight = 16,
                                     .frameWidth = 16,
                                     .frameHeight = 16,
                                     .page = 1});
        gamedata::SpriteDesc sprite{.name = "spr_fish", .width = 16, .height = 16, .xOrigin = 8, .yOrigin = 8};
        sprite.frames = {1, 2};
        w.sprites = {sprite};
        gamedata::BackgroundDesc b{.name = "tiles"};
        b.texturePage = e.label;
        b.tileValues = {kTile, kTile, 0, 0, 2, 1, 4};
        b.tileFrames = {0, 1, 2, 3};
        w.AddBackground(b);
        bytes = w.Build();
        DataImage image(bytes.data(), bytes.size());
        DataContainer container;
        DataError error;
        ASSERT_TRUE(DataFile_ReadContainer(image, container, error));
        ASSERT_TRUE(TexturePage_ReadChunk(image, *container.Find(DataTag("TPAG")), error));
        ASSERT_TRUE(Texture_ReadChunk(image, *container.Find(DataTag("TXTR")), error));
        ASSERT_TRUE(ReadBackgroundChunk(image, *container.Find(DataTag("BGND")), true, error));
        ASSERT_TRUE(Sprite_ReadChunk(image, *container.Find(DataTag("SPRT")), true, error)) << error.Text();
    }

    Image Read()
    {
        VertexBuilder_Flush();
        Image pixels(kSize * kSize);
        EXPECT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }

    Host::GpuDevice* device = nullptr;
    std::vector<uint8_t> bytes;
    CRoom* room = nullptr;
    std::vector<uint32_t> cells;
    std::vector<CInstance*> instances;
};

TEST_F(GlFrameTest, AFixtureRoomOfAColourLayerAndATilemapMatchesItsPicture)
{
    room = new CRoom();
    room->width = room->height = kSize;
    room->colour = 0x000000;
    // Behind: a background element without a sprite fills the target with its colour.
    CLayer* back = Layer_Create(room, 100, "Back");
    auto* fill = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
    fill->settings = std::make_unique<LayerBackgroundSettings>();
    fill->settings->visible = 1;
    fill->settings->blend = 0x336699;
    Layer_AddElement(room, back, fill, false);
    // In front: 8 x 8 cells; column c carries the flag combination c (mirror 1, flip 2, rotate 4); row 7 is empty.
    CLayer* front = Layer_Create(room, 0, "Tiles");
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    cells.assign(64, 0);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 8; ++c)
            cells[size_t(r * 8 + c)] = uint32_t(1 + (r + c) % 3) | uint32_t(c) << 28;
    map->tileset = 0;
    map->width = map->height = 8;
    map->cells = cells.data();
    Layer_AddElement(room, front, map, false);
    Room_Current = room;

    Run_Draw();
    const Image actual = Read();
    map->cells = nullptr;

    Image expected(kSize * kSize, 0xFF336699u);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px)
        {
            const uint32_t word = cells[size_t(py / kTile * 8 + px / kTile)];
            const uint32_t k = word & TILE_INDEX_MASK;
            if (!k) continue;
            int x = px % kTile, y = py % kTile;
            // Shown: the tile mirrored, then flipped, then turned a quarter clockwise.
            if (word & TILE_ROTATE)
            {
                const int sx = y, sy = kTile - 1 - x;
                x = sx, y = sy;
            }
            if (word & TILE_FLIP) y = kTile - 1 - y;
            if (word & TILE_MIRROR) x = kTile - 1 - x;
            expected[size_t(py * kSize + px)] = TilePixel(k, x, y);
        }
    Image opaque = actual;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    glpicture::Expect(opaque, expected, 1, "room-frame");
}

// The fixture room: a colour layer at the back, an instance layer behind the tilemap (its fish show only through the
// empty bottom row and right column), the tilemap, and an instance layer in front whose fish are drawn as
// they are, turned and scaled, tinted, faded, and in their second frame.
TEST_F(GlFrameTest, AFixtureRoomOfColourTilesAndInstanceSpritesMatchesItsGoldenImage)
{
    room = new CRoom();
    room->width = room->height = kSize;
    room->colour = 0x000000;
    CLayer* back = Layer_Create(room, 100, "Back");
    auto* fill = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
    fill->settings = std::make_unique<LayerBackgroundSettings>();
    fill->settings->visible = 1;
    fill->settings->blend = 0x604020;
    Layer_AddElement(room, back, fill, false);
    CLayer* under = Layer_Create(room, 50, "Under");
    CLayer* tiles = Layer_Create(room, 0, "Tiles");
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    cells.assign(64, 0);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            cells[size_t(r * 8 + c)] = uint32_t(1 + (r * 3 + c) % 3) | uint32_t((r + c) % 8) << 28;
    map->tileset = 0;
    map->width = map->height = 8;
    map->cells = cells.data();
    Layer_AddElement(room, tiles, map, false);
    CLayer* over = Layer_Create(room, -50, "Over");
    struct Placed
    {
        CLayer* layer;
        float x, y, xscale, yscale, angle, frame;
        uint32_t blend;
        float alpha;
    };
    for (const Placed& p :
         {Placed{under, 24, 58, 2, 1, 0, 0, 0xFFFFFF, 1}, Placed{under, 58, 30, 1, 2, 0, 1, 0xFFFFFF, 1},
          Placed{over, 12, 12, 1, 1, 0, 0, 0xFFFFFF, 1}, Placed{over, 40, 14, 1.5f, 1.5f, 90, 0, 0xFFFFFF, 1},
          Placed{over, 16, 38, -1, 1, 0, 1, 0xFFFFFF, 1}, Placed{over, 40, 40, 1, 1, -30, 0, 0xFF8080, 1},
          Placed{over, 28, 26, 1, 1, 0, 1, 0xFFFFFF, 0.5f}})
    {
        auto* i = new CInstance(p.x, p.y, 100001 + int32_t(instances.size()), -1, false);
        instances.push_back(i);
        i->m_instanceFlags |= INSTANCE_FLAG_VISIBLE; // no object to make it visible
        i->SetSpriteIndex(0);
        i->SetImageXScale(p.xscale);
        i->SetImageYScale(p.yscale);
        i->SetImageAngle(p.angle);
        i->m_imageIndex = p.frame;
        i->m_imageBlend = p.blend;
        i->m_imageAlpha = p.alpha;
        Layer_AddInstance(room, p.layer, i);
    }
    Room_Current = room;

    Run_Draw();
    std::vector<uint32_t> actual = Read();
    map->cells = nullptr;
    golden::Expect(PW_ROOMRENDER_GOLDEN_DIR, "fixture_room", kSize, kSize, std::move(actual), 8, 8, 1000);
}

// Stencil clipping on the device: a subject filling the whole target shows only inside its mask; a clip mask nested
// in that subject shows its own subject only where both masks cover; outside every mask the target keeps its colour.
TEST_F(GlFrameTest, NestedClipMasksShowTheirSubjectsOnlyWhereTheirMasksCover)
{
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    auto rect = [](float x1, float y1, float x2, float y2, int32_t colour)
    {
        Draw_SetColour(colour);
        Draw_Rectangle(x1, y1, x2, y2, false);
    };
    Sequence_DrawClipMask([&] { rect(8, 8, 39, 39, 0xFFFFFF); },
                          [&]
                          {
                              rect(0, 0, 63, 63, 0x0000FF); // red inside the outer mask
                              Sequence_DrawClipMask([&] { rect(24, 24, 55, 55, 0xFFFFFF); },
                                                    [&] { rect(0, 0, 63, 63, 0x00FF00); }); // green in both
                              rect(0, 60, 63, 63, 0xFF0000); // outside the outer mask: not drawn
                          });
    // Nothing of the masks themselves, and the stencil is back to 0: a subject drawn now is clipped by nothing.
    Image expected(kSize * kSize, 0xFF000000u);
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 40; ++x)
            expected[size_t(y * kSize + x)] = (x >= 24 && y >= 24) ? 0xFF00FF00u : 0xFF0000FFu;
    Image actual = Read();
    for (uint32_t& p : actual)
        p |= 0xFF000000u;
    glpicture::Expect(actual, expected, 0, "clip-masks");
    Draw_SetColour(0xFFFFFF);
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, 3);
    RenderStateManager::SetRenderState(RS_STENCILREF, 0);
    Draw_Rectangle(0, 0, 0, 0, false);
    EXPECT_EQ(Read()[0] & 0xFFFFFFu, 0xFFFFFFu) << "the stencil holds 0 everywhere again";
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
}

// A wrapped text track overflowing its frame on the device: glyphs show only inside the frame (0, 0)-(w + 1, h + 1)
// under the node's matrix, nothing of the frame itself is drawn, and the stencil is 0 everywhere afterwards.
TEST_F(GlFrameTest, AnOverflowingTextTrackShowsOnlyInsideItsFrame)
{
    // The default font and its glyph page may have been made for another device earlier in this process.
    Text_ForgetDefaultFont();
    GR_Texture_Flush(DebugOverlay_FontTexture());
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    room = new CRoom();
    room->width = room->height = kSize;
    seqscene::TextScene scene;
    ASSERT_TRUE(seqscene::MakeWrappedTextScene("MMMM MMMM MMMM MMMM", scene));
    CSequence* sequence = scene.sequence;
    CSequenceInstance* instance = scene.instance;
    TrackEvalNode* node = scene.node;
    node->matrix[12] = 8, node->matrix[13] = 10;
    node->paramFlags = 1u << ParamId::FrameSize;
    node->frameSize[0] = 40, node->frameSize[1] = 40; // one line of the default font, not four
    seqscene::ShowOnNewLayer(room, instance);
    Room_Current = room;
    Room_DrawLayers({0, 0, float(kSize), float(kSize)});
    const Image actual = Read();
    int inside = 0, outside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool lit = (actual[size_t(y * kSize + x)] & 0xFFFFFFu) != 0;
            const bool inFrame = x >= 8 && x < 8 + 41 && y >= 10 && y < 10 + 41;
            (inFrame ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 20) << "the first line's glyphs";
    EXPECT_EQ(outside, 0) << "the lines below the frame and the overhang on the right are cut";
    EXPECT_LT(inside, 41 * 41) << "the frame itself is not drawn";
    Draw_SetColour(0xFFFFFF);
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, 3);
    RenderStateManager::SetRenderState(RS_STENCILREF, 0);
    Draw_Rectangle(0, 0, 63, 63, false);
    const Image after = Read();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != 0xFFFFFFu; }), 0)
        << "the stencil holds 0 everywhere again";
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
    SequenceInstance_Destroy(instance);
    Sequence_Destroy(sequence);
    Text_ForgetDefaultFont();
}

} // namespace

// The application surface copied one for one over a window whose back buffer holds the screen is copied there by the
// device without a draw, and leaves there every texel's colour, as the draw does; where the draw would not leave
// every texel as it is (a colour not written, a view half a pixel off) it is drawn as before.
TEST_F(GlFrameTest, TheApplicationSurfaceIsCopiedIntoTheBackBufferWithoutADrawWhereTheDrawLeavesEveryTexel)
{
    ASSERT_TRUE(device->Caps().keepsBackBuffer) << "the offscreen window keeps its back buffer through a swap";
    const int32_t surface = Surface_Create(kSize, kSize);
    ASSERT_GE(surface, 0);
    Image pattern(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pattern[size_t(y * kSize + x)] = uint32_t(x * 4 + 1) | uint32_t(y * 4 + 2) << 8 |
                                             uint32_t((x * 7 + y * 3) & 255) << 16 | uint32_t(x * y & 255) << 24;
    GR_Texture_WritePixels(pattern.data(), Surface_GetRecord(surface), 0, 0, kSize, kSize);

    struct Case
    {
        const char* what;
        int32_t mask;
        float viewShift;
        bool copied;
    };
    for (const Case& c : {Case{"one for one", 15, 0, true}, Case{"blue not written", 11, 0, false},
                          Case{"a view half a pixel off", 15, 0.5f, false}, Case{"one for one again", 15, 0, true}})
    {
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        GR_SetViewport(0, 0, kSize, kSize);
        GR_SetDefaultView(c.viewShift, 0, float(kSize), float(kSize), 0);
        RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, c.mask);
        const int64_t batches = VertexBuilder_Stats().batches;
        AppSurface_DrawToWindow(surface, 0, 0, float(kSize), float(kSize), false, true);
        VertexBuilder_Flush();
        RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 15);
        EXPECT_EQ(VertexBuilder_Stats().batches - batches, c.copied ? 0 : 1) << c.what;
        if (!c.copied) continue;
        EXPECT_TRUE(GR_ScreenOnWindow()) << c.what;
        std::unique_ptr<uint8_t[]> window(GR_ReadScreenPixels(0, 0, kSize, kSize));
        ASSERT_TRUE(window) << c.what;
        int wrong = 0;
        for (size_t i = 0; i < pattern.size(); ++i)
        {
            uint32_t got = 0;
            std::memcpy(&got, window.get() + i * 4, 4);
            wrong += (got & 0xFFFFFFu) != (pattern[i] & 0xFFFFFFu);
        }
        EXPECT_EQ(wrong, 0) << c.what << ": pixels whose colour is not the surface's";
        GR_D3D_PresentScreenTexture();
        device->EndFrame(true);
        GR_D3D_StartFrame();
    }
}
