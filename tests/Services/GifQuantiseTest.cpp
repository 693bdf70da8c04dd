// The learnt GIF palette and each pixel's index into it, pinned by a digest for fixed pictures: the recorder writes
// these bytes into the file as they are, so a change in either changes the saved GIF.
#include "Function/Function_Gif.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// FNV-1a over the palette and then the indices.
uint64_t QuantiseDigest(const std::vector<uint8_t>& rgba)
{
    const int32_t count = int32_t(rgba.size() / 4);
    std::vector<uint8_t> indices(static_cast<size_t>(count));
    uint8_t palette[768];
    Gif_Quantise(rgba.data(), count, palette, indices.data());
    uint64_t hash = 0xCBF29CE484222325ull;
    auto add = [&hash](uint8_t byte) { hash = (hash ^ byte) * 0x100000001B3ull; };
    for (uint8_t byte : palette)
        add(byte);
    for (uint8_t byte : indices)
        add(byte);
    return hash;
}

// A smooth picture: red across, green down, blue in waves along the diagonal.
std::vector<uint8_t> GradientPicture(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = uint8_t(128 + 127 * std::sin(double(x + y) / 40.0));
            p[3] = 255;
        }
    return rgba;
}

// Noise over the whole cube from a fixed generator, in runs of a few equal pixels.
std::vector<uint8_t> NoisePicture(int count)
{
    std::vector<uint8_t> rgba(size_t(count) * 4);
    uint32_t state = 12345;
    uint32_t colour = 0;
    for (int i = 0; i < count; ++i)
    {
        if (i % 3 == 0)
        {
            state = state * 1664525u + 1013904223u;
            colour = state >> 8;
        }
        rgba[size_t(i) * 4] = uint8_t(colour);
        rgba[size_t(i) * 4 + 1] = uint8_t(colour >> 8);
        rgba[size_t(i) * 4 + 2] = uint8_t(colour >> 16);
        rgba[size_t(i) * 4 + 3] = 255;
    }
    return rgba;
}

// Flat blocks of a few colours, black and white among them.
std::vector<uint8_t> BlocksPicture(int width, int height)
{
    static const uint8_t kColours[][3] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 10}, {20, 160, 40}, {90, 90, 220}};
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* c = kColours[(x / 7 + y / 5) % 5];
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    return rgba;
}

TEST(GifQuantiseTest, PalettesAndIndicesOfFixedPicturesAreUnchanged)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> rgba;
        uint64_t digest;
    } cases[] = {
        {"gradient 640 x 360", GradientPicture(640, 360), 0x6E6B56DB0112F058ull},
        {"gradient 97 x 61", GradientPicture(97, 61), 0xED40DD9BC6CDA483ull},
        {"noise of 50,000 pixels", NoisePicture(50000), 0x34C5727DB1EFF8A3ull},
        {"noise of 503 pixels", NoisePicture(503), 0xACB1095BB58BC6EBull},
        {"flat blocks 120 x 80", BlocksPicture(120, 80), 0x8D3306F1AF187473ull},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(QuantiseDigest(c.rgba), c.digest) << c.name;
    }
}

} // namespace
