// PNG files in the save area: libpng reads back the pixels written; refused, blocked or failed writes give 0.
#include "SandboxFixture.h"

#include "Support/Support_PNGFile.h"

#include <png.h>

#include <cstdint>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

class PNGFileTest : public SandboxTest
{
  protected:
    static std::vector<uint8_t> Pattern(int w, int h)
    {
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(x * 40);
                p[1] = uint8_t(y * 50);
                p[2] = uint8_t(x ^ y);
                p[3] = uint8_t(255 - x - y); // alpha must survive, not be dropped or premultiplied
            }
        return pixels;
    }
    // The file decoded as RGBA; empty when libpng cannot read it.
    static std::vector<uint8_t> Decode(const std::string& path, int& w, int& h)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
        w = int(image.width);
        h = int(image.height);
        return pixels;
    }
};

} // namespace

TEST_F(PNGFileTest, WrittenPixelsReadBackFromTheSaveArea)
{
    const int w = 5, h = 3; // odd sizes: rows are w x 4 bytes with no padding
    std::vector<uint8_t> pixels = Pattern(w, h);
    ASSERT_EQ(write_png_file("shots\\one.png", pixels.data(), w, h), 1);
    EXPECT_FALSE(fs::exists(program + "shots"));
    int rw = 0, rh = 0;
    EXPECT_EQ(Decode(save + "shots/one.png", rw, rh), pixels);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);

    // A second write replaces the first.
    std::vector<uint8_t> other = Pattern(2, 2);
    ASSERT_EQ(write_png_file("shots/one.png", other.data(), 2, 2), 1);
    EXPECT_EQ(Decode(save + "shots/one.png", rw, rh), other);
}

TEST_F(PNGFileTest, UnwritablePathsGiveZeroAndLeaveNoFile)
{
    std::vector<uint8_t> pixels = Pattern(4, 4);
    // Outside the sandbox.
    EXPECT_EQ(write_png_file((other + "x.png").c_str(), pixels.data(), 4, 4), 0);
    EXPECT_FALSE(fs::exists(other + "x.png"));
    EXPECT_EQ(write_png_file(nullptr, pixels.data(), 4, 4), 0);
    // A file where a folder of the path should be.
    WriteFile(save + "blocker", "x");
    EXPECT_EQ(write_png_file("blocker/x.png", pixels.data(), 4, 4), 0);
    EXPECT_EQ(ReadFile(save + "blocker"), "x");
    // A folder where the file should be.
    fs::create_directories(save + "taken.png/inner");
    EXPECT_EQ(write_png_file("taken.png", pixels.data(), 4, 4), 0);
    EXPECT_TRUE(fs::is_directory(save + "taken.png/inner"));
}

TEST_F(PNGFileTest, AFailedEncodingKeepsTheEarlierFile)
{
    std::vector<uint8_t> pixels = Pattern(3, 3);
    ASSERT_EQ(write_png_file("keep.png", pixels.data(), 3, 3), 1);
    const std::string before = ReadFile(save + "keep.png");
    EXPECT_EQ(write_png_file("keep.png", pixels.data(), 0, 3), 0); // libpng refuses a zero width
    EXPECT_EQ(write_png_file("keep.png", nullptr, 3, 3), 0);
    EXPECT_EQ(ReadFile(save + "keep.png"), before);
    int entries = 0;
    for (const auto& e : fs::directory_iterator(save))
        entries += e.path().filename() == "keep.png" ? 0 : 1;
    EXPECT_EQ(entries, 0); // no temporary file is left behind
}
