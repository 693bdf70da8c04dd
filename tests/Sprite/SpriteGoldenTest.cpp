// Sprites on the OpenGL device (llvmpipe offscreen) against stored pictures, each a 64 x 64 frame over black:
// draw_sprite_ext turned, scaled, tinted and faded (the picture under golden/ is written from what the test draws
// with PW_WRITE_GOLDENS=1 in the environment; check it by eye before committing), and a nine-slice panel drawn
// stretched, repeated, mirrored and as single copies, compared with the picture golden/nineslice.py composes from
// the frame's sub-images with numpy (the test never writes that one). On a mismatch the drawn picture is written
// beside the test as <name>-actual.png.
#include "Sprite/GlSpriteFixture.h"
#include "support/GlWorld.h"

#include "Drawing/Draw_State.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/Graphics_Matrix.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_Edit.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Sprite/Sprite_Vector.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Table.h"
#include "gamedata/GameDataFixture.h"
#include "lib/VectorAssets.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef PW_SPRITE_GOLDEN_DIR
#error "PW_SPRITE_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace
{

constexpr int kSize = GlWorld::kSize;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    return test_files::ReadBytes(path);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The arrow: a 16 x 16 frame, a red shaft with a yellow head pointing right and a blue tail mark, clear elsewhere.
uint32_t ArrowPixel(int x, int y)
{
    if (x >= 10 && x <= 14 && y >= 3 + (x - 10) && y <= 12 - (x - 10)) return 0xFF00FFFFu;
    if (x >= 2 && x < 10 && y >= 6 && y <= 9) return 0xFF2020FFu;
    if (x < 2 && y >= 3 && y <= 12) return 0xFFFF4020u;
    return 0;
}

// The half-size frame: 16 x 16 in the game, stored as 8 x 8 texels on the page; opaque everywhere.
uint32_t HalfPixel(int x, int y)
{
    return 0xFF000000u | uint32_t(40 + 25 * y) << 16 | uint32_t(200 - 20 * x) << 8 | uint32_t(30 + 20 * (x ^ y));
}

// The panel: a 12 x 12 frame of nine 4 x 4 areas; area r = row * 3 + column, pixel (lx, ly) inside it of red
// 40 + 24 r, green 30 + 50 lx, blue 30 + 50 ly (golden/nineslice.py makes the same frame).
uint32_t PanelPixel(int x, int y)
{
    const uint32_t r = uint32_t(y / 4 * 3 + x / 4), lx = uint32_t(x % 4), ly = uint32_t(y % 4);
    return 0xFF000000u | (30 + 50 * ly) << 16 | (30 + 50 * lx) << 8 | (40 + 24 * r);
}

} // namespace

class SpriteGolden : public GlSpriteFixture
{
  protected:
    SpriteGolden() : GlSpriteFixture(kSize) {}
    void SetUp() override
    {
        GlSpriteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Draw_Clear(0xFF000000u);
        Load();
    }

    // Sprite 0 the arrow (origin at its centre), sprite 1 the panel, side by side on one page.
    void Load()
    {
        gamedata::Image page{64, 16, std::vector<uint32_t>(64 * 16, 0u)};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                page.pixels[size_t(y * 64 + x)] = ArrowPixel(x, y);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                page.pixels[size_t(y * 64 + 32 + x)] = PanelPixel(x, y);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                page.pixels[size_t(y * 64 + 52 + x)] = HalfPixel(x, y);
        gamedata::GameDataWriter w;
        w.texturePages = {{.blob = gamedata::EncodeRaw(page)}};
        gamedata::SpriteDesc arrow{.name = "spr_arrow", .width = 16, .height = 16};
        arrow.xOrigin = arrow.yOrigin = 8;
        arrow.frames = {0};
        gamedata::SpriteDesc panel{.name = "spr_panel", .width = 12, .height = 12};
        panel.frames = {1};
        gamedata::SpriteDesc half{.name = "spr_half", .width = 16, .height = 16};
        half.frames = {2};
        w.sprites = {arrow, panel, half};
        for (int16_t i = 0; i < 2; ++i)
        {
            gamedata::TexturePageEntryDesc e;
            e.x = int16_t(32 * i);
            e.width = e.cropWidth = e.frameWidth = i ? 12 : 16;
            e.height = e.cropHeight = e.frameHeight = i ? 12 : 16;
            w.pageEntries.push_back(e);
        }
        gamedata::TexturePageEntryDesc halfEntry;
        halfEntry.x = 52;
        halfEntry.width = halfEntry.cropWidth = halfEntry.frameWidth = 8;
        halfEntry.height = halfEntry.cropHeight = halfEntry.frameHeight = 8;
        w.pageEntries.push_back(halfEntry);
        file = std::make_unique<BuiltFile>(w);
        DataError e;
        ASSERT_TRUE(TexturePage_ReadChunk(file->image, file->Chunk(DataTag("TPAG")), e)) << e.Text();
        ASSERT_TRUE(Texture_ReadChunk(file->image, file->Chunk(DataTag("TXTR")), e)) << e.Text();
        ASSERT_TRUE(Sprite_ReadChunk(file->image, file->Chunk(DataTag("SPRT")), true, e)) << e.Text();
    }

    // The frame drawn so far against the stored picture of that name (written from it when asked to and allowed).
    void ExpectPicture(const std::string& name, bool writable, int tolerance, int allowed)
    {
        VertexBuilder_Flush();
        gamedata::Image actual{kSize, kSize, std::vector<uint32_t>(size_t(kSize * kSize))};
        ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, actual.pixels.data()));
        for (uint32_t& p : actual.pixels)
            p |= 0xFF000000u;
        const std::string path = std::string(PW_SPRITE_GOLDEN_DIR) + "/" + name + ".png";
        if (const char* write = std::getenv("PW_WRITE_GOLDENS"); writable && write && *write == '1')
        {
            WriteFile(path, gamedata::EncodePng(actual, 2));
            return;
        }
        const std::vector<uint8_t> stored = ReadFile(path);
        ASSERT_FALSE(stored.empty()) << path << " is missing";
        int32_t w = 0, h = 0;
        uint32_t* expected = Image_DecodePNG(stored.data(), stored.size(), w, h, false);
        ASSERT_TRUE(expected && w == kSize && h == kSize) << path;
        int bad = 0, lit = 0;
        for (size_t i = 0; i < actual.pixels.size(); ++i)
        {
            const uint32_t a = actual.pixels[i], e = expected[i] | 0xFF000000u;
            lit += (a & 0xFFFFFF) != 0;
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int(a >> shift & 255) - int(e >> shift & 255)) > tolerance)
                {
                    ++bad;
                    break;
                }
        }
        Image_FreePixels(expected);
        EXPECT_GT(lit, 200) << name << ": nothing drawn";
        EXPECT_LE(bad, allowed) << name << ": " << bad << " pixels differ; see " << name << "-actual.png";
        if (bad > allowed) WriteFile(name + "-actual.png", gamedata::EncodePng(actual, 2));
    }

    std::unique_ptr<BuiltFile> file;
};

TEST_F(SpriteGolden, DrawSpriteExtTurnedScaledTintedAndFaded)
{
    Draw_SpriteExt(nullptr, 0, 0, 16, 14, 1, 1, 0, 0xFFFFFF, 1);
    Draw_SpriteExt(nullptr, 0, 0, 44, 20, 2, 1, 30, 0xFFFFFF, 1);
    Draw_SpriteExt(nullptr, 0, 0, 20, 46, -1.5f, 1.5f, -60, 0x80FF80, 1);
    Draw_SpriteExt(nullptr, 0, 0, 48, 48, 1, 2, 90, 0xFFFFFF, 0.5f);
    ExpectPicture("sprite_ext", true, 8, 8);
}

TEST_F(SpriteGolden, NineSliceModesMatchTheComposedPicture)
{
    // Sampled without interpolation, so that every drawn pixel is one of the frame's.
    GR_SetTextureInterpolation(false);
    CSprite* panel = Sprite_Get(1);
    ASSERT_NE(panel, nullptr);
    auto* n = new CNineSliceData();
    n->left = n->top = n->right = n->bottom = 4;
    n->enabled = true;
    panel->SetNineSlice(n);
    struct Draw
    {
        int32_t modes[5];
        float x, y, w, h;
    } draws[] = {
        {{0, 0, 0, 0, 0}, 2, 2, 24, 20},   // stretched: the centre 4 x and 3 x
        {{1, 1, 1, 1, 1}, 34, 2, 26, 18},  // repeated, the last tiles cut
        {{2, 2, 2, 2, 2}, 2, 34, 26, 18},  // mirrored on odd columns and rows
        {{3, 4, 3, 4, 3}, 34, 34, 24, 24}, // one copy at each area's corner; top and bottom hidden
    };
    for (const Draw& d : draws)
    {
        std::copy(d.modes, d.modes + 5, n->tileModes);
        panel->DrawStretched(0, d.x, d.y, d.w, d.h, 0xFFFFFF, 1);
    }
    ExpectPicture("nineslice", false, 0, 0);
}

// A sprite whose frame sits on a half-size game page: the page scale (crop width over the sprite's width) is 1/2,
// whose whole part 0 would divide the read-back by zero; the copy reads the frame at scale 1 instead, keeps the
// texels as they are on the page and draws the same picture as the original.
TEST_F(SpriteGolden, DuplicateOfAHalfSizePageFrameKeepsItsTexelsAndItsPicture)
{
    const int32_t copy = Sprite_Duplicate(2);
    ASSERT_GE(copy, 3);
    CSprite* c = Sprite_Get(copy);
    ASSERT_EQ(c->m_bitmapCount, 1);
    ASSERT_TRUE(c->m_ownsEntries);
    std::unique_ptr<CBitmap32> b(c->GetFrameBitmap(0));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->width, 8);
    ASSERT_EQ(b->height, 8);
    int differing = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            differing += b->pixels[size_t(y * 8 + x)] != HalfPixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(c->m_entries[0]->cropWidth, 8);
    EXPECT_EQ(c->m_entries[0]->cropHeight, 8);

    GR_SetTextureInterpolation(false);
    auto picture = [&](CSprite* s)
    {
        Draw_Clear(0xFF000000u);
        s->Draw(0, 6, 10, 3, 3, 0, 0xFFFFFF, 1);
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(size_t(kSize * kSize));
        EXPECT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    };
    const std::vector<uint32_t> original = picture(Sprite_Get(2));
    EXPECT_GT(std::count_if(original.begin(), original.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 400);
    EXPECT_TRUE(picture(c) == original);
}

// Clip layers of a vector frame drawn straight to the window: an object shows only where every clip layer still open
// at its depth covers it, each layer closing after its clip depth, and nothing of the layers themselves is drawn.
TEST_F(SpriteGolden, NestedVectorClipLayersMaskTheObjectsUnderThem)
{
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    struct Box
    {
        int x0, y0, x1, y1; // pixels, end exclusive
    };
    // An object per box: one rectangle shape each, placed at its corner; 20 vector units to the pixel.
    const Box outer{8, 8, 40, 40}, inner{24, 24, 56, 56}, red{0, 0, 64, 64}, green{0, 0, 32, 64}, blue{0, 56, 8, 64};
    const Box boxes[] = {outer, inner, red, green, blue};
    gamedata::VectorDesc d;
    const uint32_t colours[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    gamedata::VectorFrameDesc frame;
    // Depths 1..5: the outer layer clips depths 2..3, the inner one (opened under it) depths 3..4.
    const int32_t clipDepths[] = {3, 4, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        const Box& b = boxes[i];
        const float w = float(b.x1 - b.x0) * 20, h = float(b.y1 - b.y0) * 20;
        gamedata::VectorMeshDesc m;
        m.fillStyle = 0;
        m.fillVertices = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        m.fillTriangles = {{0, 1, 2}, {0, 2, 3}};
        gamedata::VectorEntryDesc shape;
        shape.subshapes = {gamedata::VectorSubshapeDesc{.fills = {{.colour = colours[i]}}, .meshes = {m}}};
        d.entries.push_back(shape);
        frame.objects.push_back(gamedata::VectorObjectDesc{.shape = i,
                                                           .depth = i + 1,
                                                           .clipDepth = clipDepths[i],
                                                           .matrix = {1, 0, float(b.x0) * 20, 0, 1, float(b.y0) * 20}});
    }
    d.xMax = d.yMax = 64 * 20;
    d.frames = {frame};
    const std::vector<uint8_t> payload = gamedata::EncodeVector(d);
    CSprite sprite;
    ASSERT_TRUE(Vector_Load(sprite, payload.data(), payload.size(), 0, 0, false, {}));
    Vector_DrawFrame(sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    VertexBuilder_Flush();

    auto in = [](const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; };
    std::vector<uint32_t> expected(kSize * kSize, 0xFF000000u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint32_t& p = expected[size_t(y * kSize + x)];
            if (in(outer, x, y) && in(inner, x, y)) p = 0xFF0000FEu; // red under both layers
            if (in(inner, x, y) && in(green, x, y)) p = 0xFF00FE00u; // green under the inner layer only
            if (in(blue, x, y)) p = 0xFFFE0000u;                     // blue after both closed
        }
    std::vector<uint32_t> actual(kSize * kSize);
    ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, actual.data()));
    int bad = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(actual[i] >> shift & 255) - int(expected[i] >> shift & 255)) > 1)
            {
                ++bad;
                break;
            }
    EXPECT_EQ(bad, 0);
    if (bad)
        WriteFile("vector_clip-actual.png", gamedata::EncodePng(gamedata::Image{kSize, kSize,
                                                                                [&]
                                                                                {
                                                                                    for (uint32_t& p : actual)
                                                                                        p |= 0xFF000000u;
                                                                                    return actual;
                                                                                }()},
                                                                2));
    // The stencil is back to 0 everywhere: the frame leaves no clip behind.
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, 3);
    RenderStateManager::SetRenderState(RS_STENCILREF, 0);
    Draw_SetColourWord(0xFFFFFFFFu);
    Draw_Rectangle(60, 0, 63, 3, false);
    VertexBuilder_Flush();
    uint32_t corner = 0;
    ASSERT_TRUE(device->ReadPixels({61, 1, 1, 1}, &corner));
    EXPECT_EQ(corner & 0xFFFFFFu, 0xFFFFFFu);
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
}
