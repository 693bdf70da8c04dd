// Pictures read back from the OpenGL device against stored PNG files. With PW_WRITE_GOLDENS=1 in the environment the
// picture is written as the stored one instead (check it by eye before committing); on a mismatch the drawn picture
// is written beside the test as <name>-actual.png.
#pragma once

#include "Texture/Texture_Blob.h"
#include "lib/GameDataWriter.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace golden
{

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    return test_files::ReadBytes(path);
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Compares a width x height picture (red in the low byte; alpha ignored) with `<folder>/<name>.png`: channels may
// differ by `tolerance` levels (rasteriser rounding), at most `allowed` pixels by more. With `minLit` above 0, more
// than that many pixels must be other than black (a picture of nothing drawn against a stored picture of nothing
// would pass).
inline void Expect(const std::string& folder, const std::string& name, int32_t width, int32_t height,
                   std::vector<uint32_t> pixels, int tolerance = 8, int allowed = 8, int minLit = 0)
{
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    const gamedata::Image actual{width, height, pixels};
    const std::string path = folder + "/" + name + ".png";
    if (const char* write = std::getenv("PW_WRITE_GOLDENS"); write && *write == '1')
    {
        WriteFile(path, gamedata::EncodePng(actual, 2));
        return;
    }
    const std::vector<uint8_t> stored = ReadFile(path);
    ASSERT_FALSE(stored.empty()) << path << " is missing (PW_WRITE_GOLDENS=1 writes it)";
    int32_t w = 0, h = 0;
    uint32_t* expected = Image_DecodePNG(stored.data(), stored.size(), w, h, false);
    ASSERT_TRUE(expected && w == width && h == height) << path;
    int bad = 0, lit = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        lit += (pixels[i] & 0xFFFFFF) != 0;
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(pixels[i] >> shift & 255) - int(expected[i] >> shift & 255)) > tolerance)
            {
                ++bad;
                break;
            }
    }
    Image_FreePixels(expected);
    if (minLit > 0)
    {
        EXPECT_GT(lit, minLit) << name << ": nothing drawn";
    }
    EXPECT_LE(bad, allowed) << name << ": " << bad << " pixels differ; see " << name << "-actual.png";
    if (bad > allowed) WriteFile(name + "-actual.png", gamedata::EncodePng(actual, 2));
}

} // namespace golden
