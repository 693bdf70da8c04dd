// The data build names, in a frame's page entry, only the part of the frame that has texels, with a clear texel around
// it, and where that part sits in the frame. Which part is named (a table), and that a frame so cropped draws the
// pixels the whole frame draws on the OpenGL device (llvmpipe offscreen), placed, scaled, turned, mirrored, in parts,
// sampled to the nearest texel and smoothly, even with its crop copied elsewhere on the page.
#include "Sprite/GlSpriteFixture.h"
#include "support/GlWorld.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Sprite/Sprite_Draw.h"
#include "Texture/Texture_Table.h"
#include "gamedata/GameDataFixture.h"
#include "lib/TextureAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cropped_frame_test
{

constexpr int kPicture = GlWorld::kSize;

struct CropCase
{
    const char* what;
    int32_t width, height;
    std::vector<std::pair<int32_t, int32_t>> set; // texels that are not clear
    int32_t border;
    gamedata::FrameCrop want;
};

TEST(CroppedFrame, TheCropKeepsEveryTexelThatIsNotClearWithABorderInsideTheFrame)
{
    const CropCase cases[] = {
        {"texels inside", 10, 8, {{3, 2}, {6, 4}}, 1, {2, 1, 6, 5}},
        {"no border", 10, 8, {{3, 2}, {6, 4}}, 0, {3, 2, 4, 3}},
        {"at the top left corner", 10, 8, {{0, 0}, {2, 1}}, 1, {0, 0, 4, 3}},
        {"at the bottom right corner", 10, 8, {{9, 7}, {8, 5}}, 1, {7, 4, 3, 4}},
        {"one texel", 10, 8, {{5, 5}}, 2, {3, 3, 5, 5}},
        {"spanning the frame", 4, 3, {{0, 1}, {3, 1}, {1, 0}, {2, 2}}, 1, {0, 0, 4, 3}},
        {"nothing in it", 10, 8, {}, 1, {0, 0, 1, 1}},
    };
    for (const CropCase& c : cases)
    {
        std::vector<uint32_t> pixels(size_t(c.width * c.height), 0u);
        for (auto [x, y] : c.set)
            pixels[size_t(y * c.width + x)] = 0x00000100u; // no alpha, but a colour: not clear
        const gamedata::FrameCrop got = gamedata::CropClearMargins(pixels.data(), c.width, c.height, c.border);
        EXPECT_EQ(std::vector<int32_t>({got.x, got.y, got.width, got.height}),
                  std::vector<int32_t>({c.want.x, c.want.y, c.want.width, c.want.height}))
            << c.what;
    }
}

// A frame of 10 x 6 in pieces of 4 x 3: three across (the last two wide), two down.
TEST(CroppedFrame, EachPieceKeepsItsOwnTexelsAndThoseBesideADrawnOneWithoutReachingIntoAnother)
{
    struct PiecesCase
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> set;
        std::vector<gamedata::FrameCrop> want; // rows of pieces from the top
    };
    const PiecesCase cases[] = {
        {"one texel inside a piece",
         {{5, 1}},
         {{0, 0, 1, 1}, {4, 0, 3, 3}, {8, 0, 1, 1}, {0, 3, 1, 1}, {4, 3, 1, 1}, {8, 3, 1, 1}}},
        {"a texel at a corner of four pieces, and one at the frame's corner",
         {{3, 2}, {9, 5}},
         {{2, 1, 2, 2}, {4, 1, 1, 2}, {8, 0, 1, 1}, {2, 3, 2, 1}, {4, 3, 1, 1}, {8, 4, 2, 2}}},
        {"a row across the frame",
         {{0, 4}, {9, 4}},
         {{0, 0, 1, 1}, {4, 0, 1, 1}, {8, 0, 1, 1}, {0, 3, 2, 3}, {4, 3, 1, 1}, {8, 3, 2, 3}}},
    };
    for (const PiecesCase& c : cases)
    {
        std::vector<uint32_t> pixels(60, 0u);
        for (auto [x, y] : c.set)
            pixels[size_t(y * 10 + x)] = 0x00000100u; // no alpha, but a colour: not clear
        const std::vector<gamedata::FrameCrop> got = gamedata::CropPieces(pixels.data(), 10, 6, 4, 3);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(std::vector<int32_t>({got[k].x, got[k].y, got[k].width, got[k].height}),
                      std::vector<int32_t>({c.want[k].x, c.want[k].y, c.want[k].width, c.want[k].height}))
                << c.what << ", piece " << k;
    }
    // One piece as large as the frame is the frame's crop with its border of one texel.
    for (const PiecesCase& c : cases)
    {
        std::vector<uint32_t> pixels(60, 0u);
        for (auto [x, y] : c.set)
            pixels[size_t(y * 10 + x)] = 0xFF000000u;
        const gamedata::FrameCrop whole = gamedata::CropClearMargins(pixels.data(), 10, 6, 1),
                                  one = gamedata::CropPieces(pixels.data(), 10, 6, 10, 6).at(0);
        EXPECT_EQ(std::vector<int32_t>({one.x, one.y, one.width, one.height}),
                  std::vector<int32_t>({whole.x, whole.y, whole.width, whole.height}))
            << c.what;
    }
}

// The frame: 30 x 24, a shape of opaque, translucent and colour-without-alpha texels in x 7..21, y 5..17, clear
// around it; its origin off centre.
uint32_t FramePixel(int x, int y)
{
    if (x < 7 || x > 21 || y < 5 || y > 17) return 0;
    if ((x - 14) * (x - 14) + (y - 11) * (y - 11) > 40) return (x + y) % 5 == 0 ? 0x00FF00FFu : 0;
    const uint32_t a = (x + y) % 3 == 0 ? 0x80u : 0xFFu;
    return a << 24 | uint32_t(40 + 9 * y) << 16 | uint32_t(230 - 10 * x) << 8 | uint32_t(60 + 12 * ((x * y) % 16));
}
constexpr int kFrameW = 30, kFrameH = 24;

class CroppedFrameDraw : public GlSpriteFixture
{
  protected:
    CroppedFrameDraw() : GlSpriteFixture(kPicture) {}
    void SetUp() override
    {
        GlSpriteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Load();
    }

    // Sprite 0 the whole frame at the page's left; sprite 1 the same frame with only its crop on the page, to the
    // right, both with one clear texel between them and anything else.
    void Load()
    {
        std::vector<uint32_t> frame(size_t(kFrameW * kFrameH));
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x)
                frame[size_t(y * kFrameW + x)] = FramePixel(x, y);
        const gamedata::FrameCrop crop = gamedata::CropClearMargins(frame.data(), kFrameW, kFrameH);
        constexpr int kPageW = 64, kAt = kFrameW + 1;
        gamedata::Image page{kPageW, 32, std::vector<uint32_t>(size_t(kPageW * 32), 0u)};
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x)
                page.pixels[size_t(y * kPageW + x)] = frame[size_t(y * kFrameW + x)];
        for (int y = 0; y < crop.height; ++y)
            for (int x = 0; x < crop.width; ++x)
                page.pixels[size_t(y * kPageW + kAt + x)] = frame[size_t((crop.y + y) * kFrameW + crop.x + x)];
        gamedata::GameDataWriter w;
        w.texturePages = {{.blob = gamedata::EncodeRaw(page)}};
        for (int i = 0; i < 2; ++i)
        {
            gamedata::SpriteDesc s{.name = i ? "spr_cropped" : "spr_whole", .width = kFrameW, .height = kFrameH};
            s.xOrigin = 12, s.yOrigin = 9;
            s.frames = {i};
            w.sprites.push_back(s);
        }
        gamedata::TexturePageEntryDesc whole;
        whole.width = whole.cropWidth = whole.frameWidth = kFrameW;
        whole.height = whole.cropHeight = whole.frameHeight = kFrameH;
        gamedata::TexturePageEntryDesc cropped;
        cropped.x = kAt;
        cropped.width = cropped.cropWidth = int16_t(crop.width);
        cropped.height = cropped.cropHeight = int16_t(crop.height);
        cropped.xOffset = int16_t(crop.x), cropped.yOffset = int16_t(crop.y);
        cropped.frameWidth = kFrameW, cropped.frameHeight = kFrameH;
        w.pageEntries = {whole, cropped};
        // Sprite 2: the whole frame in pieces, each naming its piece of sprite 0's texels where they lie.
        gamedata::SpriteDesc pieces{.name = "spr_pieces", .width = kFrameW, .height = kFrameH};
        pieces.xOrigin = 12, pieces.yOrigin = 9;
        for (const gamedata::FrameCrop& c : gamedata::CropPieces(frame.data(), kFrameW, kFrameH, 8, 5))
        {
            gamedata::TexturePageEntryDesc e;
            e.x = int16_t(c.x), e.y = int16_t(c.y);
            e.width = e.cropWidth = int16_t(c.width);
            e.height = e.cropHeight = int16_t(c.height);
            e.xOffset = int16_t(c.x), e.yOffset = int16_t(c.y);
            e.frameWidth = kFrameW, e.frameHeight = kFrameH;
            pieces.frames.push_back(int32_t(w.pageEntries.size()));
            w.pageEntries.push_back(e);
        }
        w.sprites.push_back(pieces);
        file = std::make_unique<BuiltFile>(w);
        DataError e;
        ASSERT_TRUE(TexturePage_ReadChunk(file->image, file->Chunk(DataTag("TPAG")), e)) << e.Text();
        ASSERT_TRUE(Texture_ReadChunk(file->image, file->Chunk(DataTag("TXTR")), e)) << e.Text();
        ASSERT_TRUE(Sprite_ReadChunk(file->image, file->Chunk(DataTag("SPRT")), true, e)) << e.Text();
    }

    std::vector<uint32_t> Read()
    {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(size_t(kPicture * kPicture));
        EXPECT_TRUE(device->ReadPixels({0, 0, kPicture, kPicture}, pixels.data()));
        return pixels;
    }

    // Every way the game draws a frame, over a patterned ground, read back; index -1 only clears. Each draw draws
    // every frame of the sprite in turn (a sprite in pieces: the whole frame piece by piece).
    std::vector<uint32_t> Drawn(int32_t index, bool smooth)
    {
        GR_SetTextureInterpolation(smooth);
        Draw_Clear(0xFF305070u);
        if (index < 0) return Read();
        CSprite* s = Sprite_Get(index);
        const int32_t frames = s->m_frameCount;
        // A ground that is not one colour, so that a pixel blended where it should not be shows.
        for (int k = 0; k < 8; ++k)
            for (int32_t f = 0; f < frames; ++f)
                Draw_SpriteExt(nullptr, index, f, 4.0f + 8 * k, 60, 1, -3, 90, 0x3070F0, 1);
        for (int32_t f = 0; f < frames; ++f)
        {
            Draw_SpriteExt(nullptr, index, f, 14, 12, 1, 1, 0, 0xFFFFFF, 1);
            Draw_SpriteExt(nullptr, index, f, 40.3f, 16.7f, 1.5f, 0.8f, 30, 0xC0FFE0, 0.7f);
            Draw_SpriteExt(nullptr, index, f, 30, 40, -2, 2, 0, 0xFFFFFF, 1);
            Draw_SpriteExt(nullptr, index, f, 50.5f, 48.25f, 0.6f, 1.3f, -75, 0xFFFFFF, 0.9f);
        }
        // Parts that begin in the clear margin and end in it, and one inside the texels; the general draw in one colour
        // and turned at one scale, as the game draws it (four colours spread over the quad drawn, which the crop makes
        // smaller, and the shift past a turned part's margin takes each scale along the other's axis).
        for (int32_t f = 0; f < frames; ++f)
            s->DrawPart(f, 3, 2, 24, 19, 2.6f, 30.4f, 1.25f, 1.25f, 0xFFFFFF, 1);
        for (int32_t f = 0; f < frames; ++f)
            s->DrawPart(f, 10.5f, 7.25f, 6, 30, 44, 2, 2, 1.5f, 0xFFFFFF, 1);
        for (int32_t f = 0; f < frames; ++f)
            s->DrawGeneral(f, 4, 3.5f, 26, 12, 8, 50, 0.9f, 0.9f, 20, 0x80FFC0, 0x80FFC0, 0x80FFC0, 0x80FFC0, 0.8f);
        return Read();
    }

    std::unique_ptr<BuiltFile> file;
};

TEST_F(CroppedFrameDraw, ACroppedFrameDrawsThePixelsOfTheWholeFrameToTheBit)
{
    const std::vector<uint32_t> ground = Drawn(-1, false);
    for (const bool smooth : {false, true})
    {
        const std::vector<uint32_t> whole = Drawn(0, smooth), cropped = Drawn(1, smooth);
        size_t differ = 0, lit = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differ += whole[i] != cropped[i], lit += whole[i] != ground[i];
        EXPECT_GT(lit, size_t(kPicture * kPicture / 4)) << "the frame was drawn";
        EXPECT_EQ(differ, 0u) << (smooth ? "sampled smoothly" : "nearest texel");
    }
}

// Drawn piece by piece, a frame draws the whole frame's pixels where its pieces meet inside it too, placed at whole
// and half pixels, scaled and turned; only where a pixel's centre falls on the edge two pieces share may the
// rasteriser give it to the one or the other, which samples the same texels.
TEST_F(CroppedFrameDraw, AFrameDrawnPieceByPieceDrawsThePixelsOfTheWholeFrame)
{
    const std::vector<uint32_t> ground = Drawn(-1, false);
    for (const bool smooth : {false, true})
    {
        const std::vector<uint32_t> whole = Drawn(0, smooth), pieces = Drawn(2, smooth);
        size_t differ = 0, lit = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differ += whole[i] != pieces[i], lit += whole[i] != ground[i];
        EXPECT_GT(lit, size_t(kPicture * kPicture / 4)) << "the frame was drawn";
        EXPECT_EQ(differ, 0u) << (smooth ? "sampled smoothly" : "nearest texel");
    }
}

} // namespace cropped_frame_test
