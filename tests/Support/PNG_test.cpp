// Tests of the PNG writer: libpng reads back the same pixels; failing output is reported per stage.
#include "Support/Support_PNG.h"

#include "Platform/Console.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Drives the PNG writer through callbacks: one gathers the bytes in a vector, the other refuses
// them once a budget is spent. Good output is decoded by libpng and compared with the source
// pixels. The fixture replaces the global console with a capturing one for the length of a test
// and then restores it, so that messages can be compared exactly.
bool AppendTo(void* user, const void* bytes, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    out->insert(out->end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    return true;
}

struct FailAfter
{
    size_t budget;
};

bool FailingWrite(void* user, const void*, size_t size)
{
    auto* f = static_cast<FailAfter*>(user);
    // A block that does not fit is refused whole and leaves the budget as it was.
    if (size > f->budget) return false;
    f->budget -= size;
    return true;
}

class CaptureConsole : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        // vsnprintf cuts a message at 511 characters and still ends it with a zero.
        char buf[512];
        std::vsnprintf(buf, sizeof buf, format, args);
        // Messages are appended, so an extra one would spoil the exact comparison; the failure
        // test clears the text between its cases.
        text += buf;
    }
    std::string text;
};

struct PNGFixture : ::testing::Test
{
    void SetUp() override
    {
        previous = g_DebugConsole;
        g_DebugConsole = &console;
    }
    void TearDown() override { g_DebugConsole = previous; }
    CaptureConsole console;
    tagIConsole* previous = nullptr;
};

std::vector<uint8_t> Gradient(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // The cast wraps at 256, so x = 37 gives 259 and is stored as 3. Each channel has its
            // own formula, which makes swapped channels or rows visible.
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>(255 - x - y);
        }
    return px;
}

TEST_F(PNGFixture, LibpngReadsBackTheSamePixels)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{17, 5}, std::pair{64, 48}})
    {
        const std::vector<uint8_t> pixels = Gradient(w, h);
        std::vector<uint8_t> file;
        ASSERT_EQ(PNG_WriteRGBA(AppendTo, &file, pixels.data(), w, h), 1);

        png_image image{};
        // libpng's simplified reader expects a zeroed structure with the version set before the
        // first call.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
        EXPECT_EQ(static_cast<int>(image.width), w);
        EXPECT_EQ(static_cast<int>(image.height), h);
        // This must come before the format is overwritten below, while it still describes the file
        // itself.
        EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, static_cast<png_uint_32>(PNG_FORMAT_FLAG_ALPHA));
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means tightly packed rows, which matches the layout of the source
        // pixels.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;
        EXPECT_EQ(decoded, pixels);
    }
    EXPECT_EQ(console.text, "");
}

TEST_F(PNGFixture, FailuresNameTheirStage)
{
    const std::vector<uint8_t> pixels = Gradient(64, 64);
    FailAfter none{0};
    EXPECT_EQ(PNG_WriteRGBA(FailingWrite, &none, pixels.data(), 64, 64), 0);
    EXPECT_EQ(console.text, "[write_png_file] Error during writing header\n");

    console.text.clear();
    // The signature takes 8 bytes and the IHDR chunk 25, so 33 of the 100 are used before the
    // image data begins.
    FailAfter headerOnly{100}; // signature and IHDR fit, the image data does not
    EXPECT_EQ(PNG_WriteRGBA(FailingWrite, &headerOnly, pixels.data(), 64, 64), 0);
    EXPECT_EQ(console.text, "[write_png_file] Error during writing bytes");

    console.text.clear();
    std::vector<uint8_t> file;
    // The sink accepts everything here, so the failure comes from the zero width.
    EXPECT_EQ(PNG_WriteRGBA(AppendTo, &file, pixels.data(), 0, 10), 0);
    EXPECT_EQ(console.text, "[write_png_file] Error during writing header\n");
    EXPECT_EQ(PNG_WriteRGBA(AppendTo, &file, nullptr, 4, 4), 0);
}

} // namespace
