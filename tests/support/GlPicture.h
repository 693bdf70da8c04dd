// Pictures read back from the OpenGL test window (0xAABBGGRR per pixel, row 0 at the top) against pictures the test
// computed: compared channel by channel, and on a mismatch written beside the test as PPM files to look at.
#pragma once

#include "support/GlWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace glpicture
{

using Image = std::vector<uint32_t>;

// A square picture of the test window's size (alpha left out).
inline void WritePpm(const Image& image, const std::string& path, int size = GlWorld::kSize)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", size, size);
    for (uint32_t p : image)
    {
        const unsigned char rgb[3] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// Every pixel's red, green and blue (and alpha with `withAlpha`) within `tolerance` levels. On failure
// <name>-actual.ppm, <name>-expected.ppm and <name>-diff.ppm (white where a pixel differs) are written.
inline void Expect(const Image& actual, const Image& expected, int tolerance, const std::string& name,
                   bool withAlpha = false)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    const int channels = withAlpha ? 32 : 24;
    int bad = 0;
    Image diff(actual.size(), 0xFF000000u);
    for (size_t i = 0; i < actual.size(); ++i)
        for (int shift = 0; shift < channels; shift += 8)
            if (std::abs(int(actual[i] >> shift & 255) - int(expected[i] >> shift & 255)) > tolerance)
            {
                ++bad;
                diff[i] = 0xFFFFFFFFu;
                break;
            }
    EXPECT_EQ(bad, 0) << name << ": see " << name << "-actual.ppm, -expected.ppm and -diff.ppm";
    if (!bad) return;
    WritePpm(actual, name + "-actual.ppm");
    WritePpm(expected, name + "-expected.ppm");
    WritePpm(diff, name + "-diff.ppm");
}

} // namespace glpicture
