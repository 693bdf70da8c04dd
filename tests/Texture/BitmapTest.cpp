// Bitmaps: filled, background removal and softening, parts, resizing, bounds, alpha from another bitmap, the
// TBitmap block; GIF against gif2rgb and JPEG against djpeg.
#include "Texture/TextureTestSupport.h"

#include "Texture/Texture_Bitmap.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

using namespace texture_test;

namespace
{

// Builds small bitmaps in memory and checks their conversion, cropping, resizing and alpha, then
// decodes GIF and JPEG data and compares the pixels with those from command-line decoders. A pixel
// word holds red in its low byte, then green, blue and alpha at the top. Strip passes pixels
// through a TBitmap to reach the background removal. The decoder tests write their input to a
// temporary directory because the tools work on files.
constexpr uint32_t kMagenta = 0xFFFF00FFu, kRed = 0xFF0000FFu;

std::unique_ptr<CBitmap32> Strip(std::vector<uint32_t> px, int32_t w, int32_t h, bool remove, bool soften)
{
    std::unique_ptr<TBitmap> t(TBitmap_Create());
    t->SetFormat(7);
    t->SetWidth(w);
    t->SetHeight(h);
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* row = nullptr;
        // Lock gives the address of one row, so the pixels are copied row by row, four bytes each.
        t->Lock(y, &row, nullptr);
        std::memcpy(row, px.data() + size_t(y) * w, size_t(w) * 4);
    }
    // The TBitmap is destroyed on return, so the result must hold pixels of its own.
    return std::unique_ptr<CBitmap32>(CBitmap32::CreateFromTBitmap(t.get(), remove, soften, true));
}

TEST(BitmapTest, FilledBackgroundRemovalAndSoftening)
{
    // The width of 0 is raised to 1. The colour is given with blue in its low byte, so 0x0000FF
    // lands in bits 16 to 23 of the pixel and alpha is set to 255.
    std::unique_ptr<CBitmap32> f(CBitmap32::CreateFilled(0, -3, 0x0000FF));
    ASSERT_TRUE(f->valid);
    EXPECT_EQ(f->width, 1);
    EXPECT_EQ(f->pixels[0], 0xFFFF0000u);

    auto strip = Strip({kMagenta, kRed, kMagenta, kMagenta}, 4, 1, true, false);
    // Removed pixels get alpha 0. The two beside the red pixel also take its colour, so that
    // blending at the edge brings in no magenta; the last one has no opaque neighbour and keeps
    // its own colour.
    EXPECT_EQ(std::vector<uint32_t>(strip->pixels, strip->pixels + 4),
              (std::vector<uint32_t>{kRed & 0xFFFFFFu, kRed, kRed & 0xFFFFFFu, kMagenta & 0xFFFFFFu}));

    auto soft = Strip({kMagenta, kRed, kMagenta}, 3, 1, true, true);
    // With softening, an opaque pixel between two removed ones drops from alpha 255 to 191.
    EXPECT_EQ(soft->pixels[1] >> 24, 191u);

    // A format-6 bitmap drops to opaque RGB; a format it cannot read gives an invalid bitmap.
    std::unique_ptr<TBitmap> t(TBitmap_Create());
    t->SetFormat(3);
    t->SetWidth(4);
    t->SetHeight(4);
    t->Lock(0, nullptr, nullptr);
    std::unique_ptr<CBitmap32> bad(CBitmap32::CreateFromTBitmap(t.get(), false, false, false));
    EXPECT_FALSE(bad->valid);
    // A null source still gives an object, so the result is judged by its valid flag and not by a
    // null pointer.
    std::unique_ptr<CBitmap32> none(CBitmap32::CreateFromTBitmap(nullptr, false, false, false));
    EXPECT_FALSE(none->valid);
}

TEST(BitmapTest, PartsResizeBoundsAndAlpha)
{
    std::vector<uint32_t> px(16);
    for (uint32_t i = 0; i < 16; ++i)
        px[i] = 0xFF000000u | i;
    // The bitmap takes over the array passed to Adopt, so the test does not delete it.
    std::unique_ptr<CBitmap32> b(CBitmap32::Adopt(new uint32_t[16], 4, 4));
    std::memcpy(b->pixels, px.data(), 64);
    // The arguments are x, y, width and height. The first pixel is at row 2, column 1, which is 2
    // * 4 + 1 = 9, and the last is at row 3, column 3, which is 15.
    std::unique_ptr<CBitmap32> part(CBitmap32::CreatePart(b.get(), 1, 2, 3, 2));
    ASSERT_TRUE(part->valid);
    EXPECT_EQ(part->pixels[0], px[9]);
    EXPECT_EQ(part->pixels[5], px[15]);
    // Columns 2 to 4 would be needed and the last column is 3; such a part is refused, not
    // clipped.
    std::unique_ptr<CBitmap32> outside(CBitmap32::CreatePart(b.get(), 2, 2, 3, 2));
    EXPECT_FALSE(outside->valid);

    std::unique_ptr<CBitmap32> small(CBitmap32::CreateCopy(b.get()));
    small->Resize(2, 2);
    // Halving takes every second pixel in both directions without blending, hence source indices
    // 0, 2, 8 and 10.
    EXPECT_EQ(std::vector<uint32_t>(small->pixels, small->pixels + 4),
              (std::vector<uint32_t>{px[0], px[2], px[8], px[10]}));
    EXPECT_EQ(small->dataSize, 16);

    std::unique_ptr<CBitmap32> clear(CBitmap32::Adopt(new uint32_t[64](), 8, 8));
    // With no opaque pixel, left and top stay at the last index, 7, and right and bottom at 0.
    // Left greater than right thus marks an empty box.
    OpaqueBounds e = clear->GetOpaqueBounds();
    EXPECT_EQ(e.left, 7);
    EXPECT_EQ(e.top, 7);
    EXPECT_EQ(e.right, 0);
    EXPECT_EQ(e.bottom, 0);
    // The pixels lie at (5, 3) and (2, 6). An alpha of 1 already counts, and right and bottom name
    // the last column and row inside the box.
    clear->pixels[3 * 8 + 5] = 0x01000000u;
    clear->pixels[6 * 8 + 2] = 0x80000000u;
    OpaqueBounds o = clear->GetOpaqueBounds();
    EXPECT_EQ(o.left, 2);
    EXPECT_EQ(o.top, 3);
    EXPECT_EQ(o.right, 5);
    EXPECT_EQ(o.bottom, 6);

    std::unique_ptr<CBitmap32> grey(CBitmap32::CreateFilled(2, 2, 0x102030));
    std::unique_ptr<CBitmap32> target(CBitmap32::CreateFilled(3, 3, 0xFFFFFF));
    target->ApplyAlphaFrom(grey.get());
    // The new alpha is the mean of the source's three colours: (16 + 32 + 48) / 3 = 32. Pixel 8 is
    // at (2, 2), outside the 2 by 2 source, and keeps its 255.
    EXPECT_EQ(target->pixels[0] >> 24, uint32_t((0x10 + 0x20 + 0x30) / 3));
    EXPECT_EQ(target->pixels[8] >> 24, 255u);

    std::unique_ptr<TBitmap> back(b->ToTBitmap());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFormat(), 7);
    uint8_t* row = nullptr;
    // Row 3 starts at pixel 12 and holds 16 bytes, so the rows keep their order from top to
    // bottom.
    back->Lock(3, &row, nullptr);
    EXPECT_EQ(std::memcmp(row, px.data() + 12, 16), 0);
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(px.data(), 4, 4));
    EXPECT_EQ(loader->GetCount(), 1);
    // The loader holds one bitmap, so index 1 is past the end and gives null.
    EXPECT_EQ(loader->CreateBitmap(1), nullptr);
    std::unique_ptr<TBitmap> copy(loader->CreateBitmap(0));
    EXPECT_EQ(copy->GetWidth(), 4);
    std::unique_ptr<CBitmap32> round(CBitmap32::CreateFromTBitmap(copy.get(), false, false, true));
    EXPECT_EQ(std::vector<uint32_t>(round->pixels, round->pixels + 16), px);
}

// ---- GIF ----

int WriteToVector(GifFileType* gif, const GifByteType* data, int length)
{
    // giflib hands back the pointer given to EGifOpen as UserData, and takes a returned count
    // below length as a failed write.
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF of a screen with one frame at (left, top), a 16-colour global table and index 0 transparent.
std::vector<uint8_t> MakeGif(int sw, int sh, int left, int top, int w, int h, bool interlaced,
                             const std::vector<uint8_t>& indices)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &WriteToVector, &error);
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = {GifByteType(i * 16), GifByteType(255 - i * 16), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(16, colours);
    // This selects GIF89a, the version that has the extension block written below.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, sw, sh, 4, 3, map);
    // The first byte has the transparency flag set, the next two are a delay of 0, and the last is
    // the transparent index, 0.
    const GifByteType control[4] = {1, 0, 0, 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, left, top, w, h, interlaced, nullptr);
    std::vector<int> order;
    if (interlaced)
    {
        // giflib stores lines in the order they are handed over, so the interlaced order is made
        // here. For 11 rows it is 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < h; y += step)
                order.push_back(y);
    }
    else
        for (int y = 0; y < h; ++y)
            order.push_back(y);
    for (int y : order)
        EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + size_t(y) * w), w);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

TEST(GifTest, FirstFrameAtItsOffsetAsGif2rgbDrawsIt)
{
    TempDir dir;
    for (bool interlaced : {false, true})
    {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        // The frame covers columns 3 to 15 and rows 2 to 12, which leaves a margin on all four
        // sides of the screen.
        const int sw = 20, sh = 18, left = 3, top = 2, w = 13, h = 11;
        std::vector<uint8_t> indices(size_t(w) * h);
        // The row number is added in, so that neighbouring rows differ and a misplaced line shows.
        // Index 0 occurs too, which tests transparency.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint8_t((i * 7 + i / w) % 16);
        std::vector<uint8_t> gif = MakeGif(sw, sh, left, top, w, h, interlaced, indices);
        WriteBytes(dir.File("a.gif"), gif);
        // The -1 option puts the picture into a single file of three bytes a pixel, 20 * 18 * 3 =
        // 1080 in total.
        ASSERT_EQ(Shell("gif2rgb -1 -o " + dir.File("a.rgb") + " " + dir.File("a.gif")), 0);
        std::vector<uint8_t> rgb = ReadBytes(dir.File("a.rgb"));
        ASSERT_EQ(rgb.size(), size_t(sw) * sh * 3);
        int32_t gw = 0, gh = 0;
        std::unique_ptr<uint32_t[]> px(ReadGIF(gif.data(), gif.size(), gw, gh));
        ASSERT_NE(px, nullptr);
        ASSERT_EQ(gw, sw);
        ASSERT_EQ(gh, sh);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
            {
                uint32_t p = px[size_t(y) * sw + x];
                bool inside = x >= left && x < left + w && y >= top && y < top + h;
                int index = inside ? indices[size_t(y - top) * w + (x - left)] : -1;
                // The tool's output has no alpha, so pixels outside the frame (-1) or with the
                // transparent index (0) are checked against zero instead.
                if (index <= 0)
                {
                    ASSERT_EQ(p, 0u) << x << "," << y; // outside the frame, or the transparent index
                    continue;
                }
                const uint8_t* o = rgb.data() + (size_t(y) * sw + x) * 3;
                ASSERT_EQ(p, o[0] | o[1] << 8 | o[2] << 16 | 0xFF000000u) << x << "," << y;
            }
    }
    std::vector<uint8_t> cut = MakeGif(4, 4, 0, 0, 4, 4, false, std::vector<uint8_t>(16, 1));
    cut.resize(cut.size() / 2);
    int32_t w = 0, h = 0;
    // A file cut in half gives null and no partly filled picture.
    EXPECT_EQ(ReadGIF(cut.data(), cut.size(), w, h), nullptr);
}

// ---- JPEG ----

TEST(JpegTest, GreyAndColourAsDjpegDecodesThem)
{
    TempDir dir;
    for (bool grey : {true, false})
    {
        SCOPED_TRACE(grey ? "grey" : "colour");
        gamedata::Image im = RandomImage(37, 23, 11, 2);
        // P5 is the grey form, with one byte a pixel, and P6 the colour form, with three. The grey
        // case takes the low byte of each random pixel.
        std::string header = std::string(grey ? "P5\n" : "P6\n") + "37 23\n255\n";
        std::vector<uint8_t> pnm(header.begin(), header.end());
        for (uint32_t p : im.pixels)
            for (int c = 0; c < (grey ? 1 : 3); ++c)
                pnm.push_back(uint8_t(p >> (8 * c)));
        WriteBytes(dir.File("a.pnm"), pnm);
        ASSERT_EQ(Shell("cjpeg -quality 80 " + dir.File("a.pnm") + " > " + dir.File("a.jpg")), 0);
        // JPEG loses detail, so the expected pixels come from decoding the same file with djpeg
        // and not from the source image.
        ASSERT_EQ(Shell("djpeg -pnm " + dir.File("a.jpg") + " > " + dir.File("b.pnm")), 0);
        std::vector<uint8_t> jpg = ReadBytes(dir.File("a.jpg")), oracle = ReadBytes(dir.File("b.pnm"));
        size_t channels = grey ? 1 : 3;
        ASSERT_GE(oracle.size(), 37u * 23 * channels);
        // Counting back from the end skips the header whatever its length: 851 bytes of pixels for
        // grey, 2553 for colour.
        const uint8_t* o = oracle.data() + oracle.size() - 37 * 23 * channels;
        int32_t w = 0, h = 0;
        std::unique_ptr<uint32_t[]> px(ReadJPEG(jpg.data(), jpg.size(), w, h));
        ASSERT_NE(px, nullptr);
        ASSERT_EQ(w, 37);
        ASSERT_EQ(h, 23);
        for (size_t i = 0; i < size_t(w) * h; ++i)
        {
            // For grey the three offsets are 0, so one sample serves as red, green and blue.
            uint32_t r = o[i * channels], g = o[i * channels + (grey ? 0 : 1)], b = o[i * channels + (grey ? 0 : 2)];
            ASSERT_EQ(px[i], r | g << 8 | b << 16 | 0xFF000000u) << i;
        }
        jpg.resize(jpg.size() / 3);
        EXPECT_EQ(ReadJPEG(jpg.data(), 0, w, h), nullptr);
    }
}

} // namespace
