// Placeholder art and fonts: every sprite of the game's manifest draws at its size and frame count with no empty
// frame, animated sprites change from frame to frame, the fish's last frame is its bones, the digits are drawn with
// the font, every font rasterises its characters from fonts-dejavu-core, and all frames pack onto texture pages.
#include "Atlas.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace manifest;

namespace
{

const Manifest& Game()
{
    static const Manifest m = LoadManifest(PW_MANIFEST_DIR);
    return m;
}

const RasterFont& SmallFont()
{
    static const RasterFont f = RasteriseFont(*Game().fonts.at(2));
    return f;
}

} // namespace

TEST(Art, EverySpriteDrawsReadableFramesOfItsSize)
{
    for (const auto& row : Game().sprites)
    {
        if (!row) continue;
        SCOPED_TRACE(row->name);
        std::vector<Image> frames = DrawSprite(*row, &SmallFont());
        ASSERT_EQ(frames.size(), size_t(row->frames));
        for (const Image& f : frames)
        {
            EXPECT_EQ(f.width, row->width);
            EXPECT_EQ(f.height, row->height);
            EXPECT_GT(f.Opaque(), size_t(f.width * f.height / 50)) << "a frame with next to nothing drawn";
        }
        bool animated = row->shape == "fish" || row->shape == "rod" || row->shape == "cat" || row->shape == "icon" ||
                        row->shape == "digits" || row->shape == "backdrop" || row->shape == "hat";
        for (size_t i = 1; animated && i < frames.size(); ++i)
            EXPECT_NE(frames[i].pixels, frames[i - 1].pixels) << "frame " << i << " repeats the one before";
        if (row->shape == "fish" && frames.size() > 1)
        {
            EXPECT_LT(frames.back().Opaque(), frames[0].Opaque()) << "the last frame is the bones";
        }
    }
}

TEST(Art, TheSameRowDrawsTheSamePixels)
{
    const SpriteRow& rod = *Game().sprites[size_t(Game().FindSprite("spr_Rod"))];
    EXPECT_EQ(rod.frames, 6);
    std::vector<Image> a = DrawSprite(rod), b = DrawSprite(rod);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].pixels, b[i].pixels);
    SpriteRow odd = rod;
    odd.shape = "teapot";
    EXPECT_THROW(DrawSprite(odd), ManifestError);
}

TEST(Art, DigitsAreDrawnWithTheFont)
{
    const SpriteRow& digits = Game().sprites.at(362).value();
    std::vector<Image> withFont = DrawSprite(digits, &SmallFont()), without = DrawSprite(digits, nullptr);
    ASSERT_EQ(withFont.size(), 10u);
    EXPECT_NE(withFont[1].pixels, without[1].pixels);
    for (size_t i = 0; i < 10; ++i)
        for (size_t j = i + 1; j < 10; ++j)
            EXPECT_NE(withFont[i].pixels, withFont[j].pixels) << i << " and " << j;
}

TEST(Art, FontsRasteriseEveryCharacter)
{
    for (const auto& row : Game().fonts)
    {
        if (!row) continue;
        SCOPED_TRACE(row->name);
        RasterFont f = RasteriseFont(*row);
        ASSERT_EQ(f.glyphs.size(), size_t(row->last - row->first + 1));
        EXPECT_GT(f.lineHeight, row->size / 2);
        const Glyph* a = f.Find('A');
        ASSERT_NE(a, nullptr);
        EXPECT_GT(a->width * a->height, 0);
        EXPECT_GT(a->advance, 0);
        EXPECT_GT(f.Find(' ')->advance, 0);
        EXPECT_EQ(f.Find(' ')->width, 0);
    }
    FontRow missing = *Game().fonts[0];
    missing.face = "NoSuchFace";
    EXPECT_THROW(RasteriseFont(missing), ManifestError);
}

TEST(Art, EveryFrameOfTheGamePacksOntoTexturePagesWithoutOverlap)
{
    std::vector<std::vector<Image>> sprites;
    for (const auto& row : Game().sprites)
        if (row) sprites.push_back(DrawSprite(*row, &SmallFont()));
    std::vector<const Image*> images;
    for (const auto& frames : sprites)
        for (const Image& f : frames)
            images.push_back(&f);
    Atlas atlas = PackAtlas(images);
    ASSERT_EQ(atlas.placements.size(), images.size());
    EXPECT_LE(atlas.pages.size(), 8u);
    std::vector<std::vector<uint8_t>> taken(atlas.pages.size(), std::vector<uint8_t>(2048 * 2048, 0));
    for (size_t i = 0; i < images.size(); ++i)
    {
        const AtlasPlacement& p = atlas.placements[i];
        const Image& im = *images[i];
        ASSERT_GE(p.page, 0);
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + im.width <= 2048 && p.y + im.height <= 2048) << i;
        for (int32_t y = 0; y < im.height; ++y)
        {
            size_t at = size_t(p.y + y) * 2048 + size_t(p.x);
            uint8_t* row = taken[size_t(p.page)].data() + at;
            ASSERT_TRUE(std::all_of(row, row + im.width, [](uint8_t t) { return t == 0; })) << i << " overlaps";
            std::fill(row, row + im.width, uint8_t(1));
            ASSERT_TRUE(std::equal(im.pixels.begin() + y * im.width, im.pixels.begin() + (y + 1) * im.width,
                                   atlas.pages[size_t(p.page)].pixels.begin() + at));
        }
    }
    Image huge(4096, 8);
    EXPECT_THROW(PackAtlas({&huge}), ManifestError);
}
