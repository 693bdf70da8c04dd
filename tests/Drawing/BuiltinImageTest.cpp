// The runner's built-in image table (layout, the images it holds, records over them) and the start-up splash drawn
// from it or from "splash.png", on the recording null device.
#include "DrawingTestSupport.h"

#include "Graphics/Graphics_Install.h"
#include "Graphics/Graphics_Splash.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Builtin.h"
#include "Texture/Texture_Record.h"
#include "lib/TextureAssets.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

// Checks the built-in image table as raw bytes and through the functions that serve it, then the
// splash that uses one of its pictures. The table is one block: a count, a size and offset pair
// for each image, then the image data, and texture records point into it instead of copying. One
// test puts a small table of its own in place, so the fixture sets the real one again after each
// test. The splash test changes the global setup and a temporary folder step by step and reads the
// drawn vertices back from the null device.
extern const uint8_t g_BuiltinImageTable[];
extern const uint32_t g_BuiltinImageTableSize;

namespace
{

uint32_t Word(const uint8_t* p)
{
    // Copying the bytes reads the word without needing the pointer to be aligned.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

class BuiltinImageTest : public DrawingTest
{
  protected:
    void TearDown() override
    {
        // The replacement table lives in a vector local to its test, so the pointer must be set
        // back before another test uses it. TearDown also runs when an ASSERT ends the test early.
        BuiltinImages_SetTable(g_BuiltinImageTable, g_BuiltinImageTableSize);
        DrawingTest::TearDown();
    }
};

TEST_F(BuiltinImageTest, TheTableHoldsEighteenImagesAtTheirOffsets)
{
    const uint8_t* t = g_BuiltinImageTable;
    ASSERT_EQ(Word(t), 18u);
    struct Expected
    {
        BlobKind kind;
        int32_t width, height;
    };
    for (int32_t i = 0; i < 18; ++i)
    {
        // The count takes the first four bytes, then each image has eight: image 2 has its size at
        // byte 20 and its offset at byte 24.
        const uint32_t size = Word(t + 4 + 8 * i), offset = Word(t + 8 + 8 * i);
        SCOPED_TRACE(i);
        // Eighteen pairs end at byte 148, so data from 256 on cannot overlap them.
        EXPECT_GE(offset, 256u);
        EXPECT_EQ(offset % 128, 0u);
        // Added in 64 bits so that a huge offset cannot wrap round and pass. It must hold before
        // the blob is read below.
        ASSERT_LE(uint64_t(offset) + size, g_BuiltinImageTableSize);
        const Expected e = i < 15    ? Expected{BlobKind::Raw, 64, 64}
                           : i == 15 ? Expected{BlobKind::Raw, 256, 128}
                           : i == 16 ? Expected{BlobKind::Png, 64, 64}
                                     : Expected{BlobKind::Png, 256, 256};
        EXPECT_EQ(Blob_Kind(t + offset, size), e.kind);
        const uint8_t* blob = nullptr;
        uint32_t bytes = 0;
        ASSERT_TRUE(BuiltinImages_Get(i, blob, bytes));
        EXPECT_EQ(blob, t + offset);
        EXPECT_TRUE(BuiltinImages_Contains(blob));
        GRTexture* record = Texture_CreateFromEmbedded(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->width, e.width);
        EXPECT_EQ(record->height, e.height);
        EXPECT_EQ(record->blob, blob) << "read in place";
        EXPECT_TRUE(GR_Texture_Free(record));
    }
    // An address outside the table must not be taken for one of its images.
    int local = 0;
    EXPECT_FALSE(BuiltinImages_Contains(&local));
    EXPECT_EQ(Texture_CreateFromEmbedded(18), nullptr);
    EXPECT_EQ(Texture_CreateFromEmbedded(-1), nullptr);

    // The particle shapes are white with the shape in alpha: the disk (image 2) covers its centre, not its corner.
    const uint8_t* disk = nullptr;
    uint32_t diskSize = 0;
    ASSERT_TRUE(BuiltinImages_Get(2, disk, diskSize));
    // A 16-byte header and four bytes for each pixel, 16400 in all; the pixel offsets below rely
    // on this.
    ASSERT_EQ(diskSize, 16u + 64 * 64 * 4);
    // Pixel (32, 32) is number 32 * 64 + 32 = 2080, so it starts 8320 bytes after the header.
    const uint8_t* centre = disk + 16 + (32 * 64 + 32) * 4;
    const uint8_t* corner = disk + 16;
    EXPECT_EQ(Word(centre), 0xFFFFFFFFu);
    EXPECT_EQ(corner[3], 0);
    // The AND gives 255 only if all three channels are 255, so the corner is white even though its
    // alpha is 0.
    EXPECT_EQ(corner[0] & corner[1] & corner[2], 255);
}

// A table whose entry reaches past its end holds no such image; the count is limited by the header's room.
TEST_F(BuiltinImageTest, EntriesOutsideASetTableGiveNoImage)
{
    std::vector<uint8_t> table(256, 0);
    const std::vector<uint8_t> raw = gamedata::EncodeRaw(gamedata::Image{2, 2, std::vector<uint32_t>(4, 0xFF0000FFu)});
    // Asks the vector for its data on each call, so it still writes to the right place after the
    // insert below has moved the storage.
    auto put = [&table](size_t at, uint32_t v) { std::memcpy(table.data() + at, &v, 4); };
    put(0, 2);
    put(4, uint32_t(raw.size()));
    put(8, 256);
    // Entry 1 starts at a valid offset, but 256 + 4096 = 4352 lies beyond the table, so both ends
    // of an entry have to be checked.
    put(12, 4096); // past the end
    put(16, 256);
    table.insert(table.end(), raw.begin(), raw.end());
    // Set after the insert, because growing the vector can move its data.
    BuiltinImages_SetTable(table.data(), uint32_t(table.size()));
    GRTexture* first = Texture_CreateFromEmbedded(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 2);
    EXPECT_TRUE(GR_Texture_Free(first));
    EXPECT_EQ(Texture_CreateFromEmbedded(1), nullptr);
    // Entry 0 is unchanged and was accepted a moment ago, so the impossible count alone makes the
    // table give no image.
    put(0, 0x7FFFFFFF);
    BuiltinImages_SetTable(table.data(), uint32_t(table.size()));
    EXPECT_EQ(Texture_CreateFromEmbedded(0), nullptr);
}

// The box around a set of vertices, with the largest texture coordinates in u and v.
struct Quad
{
    float left, top, right, bottom, u, v;
};

Quad Bounds(const std::vector<TexturedVertex>& vs)
{
    // The limits start inside out, so the first vertex replaces them all.
    Quad q{1e9f, 1e9f, -1e9f, -1e9f, 0, 0};
    for (const TexturedVertex& v : vs)
    {
        q.left = std::min(q.left, v.x), q.top = std::min(q.top, v.y);
        q.right = std::max(q.right, v.x), q.bottom = std::max(q.bottom, v.y);
        q.u = std::max(q.u, v.u), q.v = std::max(q.v, v.v);
    }
    return q;
}

// The built-in splash keeps its 4:3 picture (the top three quarters of its image); a file keeps its own aspect.
TEST_F(BuiltinImageTest, TheSplashDrawsTheBuiltinPictureOrTheFileFittedToTheWindow)
{
    Graphics_Install();
    const SplashSetup saved = g_SplashSetup;
    std::string pattern = (std::filesystem::temp_directory_path() / "pw-splash-XXXXXX").string();
    // mkdtemp writes the final name over the X's in the string itself, so the path is taken from
    // the pattern only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    g_SplashSetup = SplashSetup{};
    g_SplashSetup.programDirectory = dir.string() + "/";
    g_SplashSetup.windowWidth = 400;
    g_SplashSetup.windowHeight = 200;
    // The folder is still empty and no flag is set, so neither source of a splash exists.
    EXPECT_FALSE(Splash_IsAvailable()) << "no file, no built-in mode";

    g_SplashSetup.windowFlags = WINDOW_FLAG_BUILTIN_SPLASH;
    ASSERT_TRUE(Splash_IsAvailable());
    gpu.ClearCalls();
    ASSERT_TRUE(Splash_Draw(0));
    std::vector<TexturedVertex> drawn = Drawn<TexturedVertex>();
    ASSERT_FALSE(drawn.empty());
    Quad q = Bounds(drawn);
    // At the full height of 200 a 4:3 picture is 266.67 wide; centred on x = 200 it runs from
    // 66.67 to 333.33.
    EXPECT_NEAR(q.left, 200 - 200 * 4.0f / 3.0f / 2, 0.01f);
    EXPECT_NEAR(q.right, 200 + 200 * 4.0f / 3.0f / 2, 0.01f);
    EXPECT_EQ(q.top, 0.0f);
    EXPECT_EQ(q.bottom, 200.0f);
    EXPECT_EQ(q.u, 1.0f);
    // The image is 256 x 256 and the picture fills its top 192 rows: 192 / 256 = 0.75, and 256 x
    // 192 is 4:3.
    EXPECT_EQ(q.v, 0.75f);
    for (const TexturedVertex& v : drawn)
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);

    // "splash.png" of 100 x 200: the full height, centred.
    const std::vector<uint8_t> png =
        gamedata::EncodePng(gamedata::Image{100, 200, std::vector<uint32_t>(100 * 200, 0xFF0000FFu)});
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the splash is drawn.
    std::ofstream(dir / "splash.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Without the flag, the splash can come only from the file.
    g_SplashSetup.windowFlags = 0;
    ASSERT_TRUE(Splash_IsAvailable());
    ASSERT_TRUE(Splash_Draw(0));
    q = Bounds(Drawn<TexturedVertex>());
    // The picture is as tall as the window, so it keeps its width of 100 and leaves 150 on either
    // side. The whole image is used, hence v reaches 1.
    EXPECT_EQ(q.left, 150.0f);
    EXPECT_EQ(q.right, 250.0f);
    EXPECT_EQ(q.v, 1.0f);
    Splash_Draw(-1);

    // A file that is no PNG draws nothing.
    std::ofstream(dir / "splash.png", std::ios::binary) << "not a picture";
    EXPECT_FALSE(Splash_Draw(0));
    Splash_Draw(-1);
    std::filesystem::remove_all(dir);
    g_SplashSetup = saved;
}

} // namespace
