// Texture blob decoders: hand-assembled "fioq" streams, the writer's encoders round trip, "2zoq" made by the bzip2
// tool, PNG against pngtopam, halving, CPU mip levels against numpy, and the decode jobs.
#include "Texture/TextureTestSupport.h"

#include "Platform/Jobs.h"
#include "Run/Run_Startup.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Record.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using namespace texture_test;

namespace
{

// Owns one decoder buffer and frees it when the scope ends, also after a failed decode, so
// Image_FreePixels is called with null then. Pass it by reference, as Decode does: a copy would
// free the same buffer twice.
struct Pixels
{
    uint32_t* p = nullptr;
    // Sizes no image can have, so a successful decode has to overwrite them before a size check
    // can pass.
    int32_t w = -1, h = -1;
    ~Pixels() { Image_FreePixels(p); }
    // Copies the pixels out for comparison. A null buffer gives an empty vector, so a failed
    // decode shows up as a mismatch and not as a read through null.
    std::vector<uint32_t> Vec() const
    {
        return p ? std::vector<uint32_t>(p, p + size_t(w) * h) : std::vector<uint32_t>{};
    }
};

// Puts the 12-byte header in front of a stream: tag, width and height as 16-bit little-endian
// numbers, then four zero bytes. Width 8224 is 0x2020 and gives 0x20, 0x20; a side above 65535
// would lose its upper bits.
std::vector<uint8_t> Fioq(int w, int h, std::vector<uint8_t> stream)
{
    std::vector<uint8_t> b = {'f', 'i', 'o', 'q', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 0, 0, 0};
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

// Needs a fresh Pixels, since the old pointer is overwritten without being freed.
void Decode(const std::vector<uint8_t>& blob, Pixels& out)
{
    out.p = FioqImage_Decode(blob.data(), blob.size(), out.w, out.h);
}

// Red is the lowest byte and alpha the highest: Rgba(1, 255, 254, 255) is 0xFFFEFF01. Nothing is
// masked, so each argument must lie in 0 to 255.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

TEST(FioqTest, WorkedExamplesDecodeAsTheFormatSays)
{
    struct Case
    {
        const char* what;
        int w;
        std::vector<uint8_t> stream;
        std::vector<uint32_t> last; // the expected trailing pixels
    };
    // Four signed 5-bit steps for red, green, blue and alpha below the three tag bits, giving the
    // bytes EF 8A 0F. Applied to opaque black they wrap modulo 256: 0 - 1 is 255, 0 + 2 is 2, 0 -
    // 16 is 240 and 255 + 15 is 14.
    uint32_t wide = 0xE00000u | 31u << 15 | 2u << 10 | 16u << 5 | 15u; // -1, +2, -16, +15
    // Decoding starts from opaque black. The long run holds 13 bits, 0x1FFF = 8191, plus 33, which
    // is 8224 pixels. 0x9E carries the 2-bit steps 01, 11, 10, so +1, -1, -2. 0xF5 has the flags
    // for green and alpha, so just two bytes follow. 0xD0 0x78 splits into 10000, 0111, 1000, so
    // -16, +7, -8. 0x5F asks for 32 pixels where two are left.
    const Case cases[] = {
        {"long run", 8224, {0x7F, 0xFF}, {0xFF000000u}},
        {"small diff", 1, {0x9E}, {Rgba(1, 255, 254, 255)}},
        {"colour flags", 1, {0xF5, 0x40, 0x80}, {Rgba(0, 0x40, 0, 0x80)}},
        {"index 63", 2, {0xFE, 10, 20, 30, 0x3F}, {Rgba(10, 20, 30, 255), Rgba(10, 20, 30, 255)}},
        {"luma-like diff", 1, {0xD0, 0x78}, {Rgba(240, 7, 248, 255)}},
        {"three-byte diff", 1, {uint8_t(wide >> 16), uint8_t(wide >> 8), uint8_t(wide)}, {Rgba(255, 2, 240, 14)}},
        {"index before any colour is zero", 2, {0x9E, 0x00}, {Rgba(1, 255, 254, 255), 0u}},
        {"run cut at the last pixel", 2, {0x5F, 0x7F, 0xFF}, {0xFF000000u, 0xFF000000u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pixels px;
        Decode(Fioq(c.w, 1, c.stream), px);
        ASSERT_NE(px.p, nullptr);
        EXPECT_EQ(px.w, c.w);
        EXPECT_EQ(px.h, 1);
        std::vector<uint32_t> all = px.Vec();
        // Just the trailing pixels are compared, so a case can list one colour for a wide image.
        std::vector<uint32_t> tail(all.end() - std::ptrdiff_t(c.last.size()), all.end());
        EXPECT_EQ(tail, c.last);
        // The tail covers one pixel of this run, so the count proves that the whole row was
        // filled.
        if (c.w == 8224)
        {
            EXPECT_EQ(std::count(all.begin(), all.end(), 0xFF000000u), 8224);
        }
    }
}

TEST(FioqTest, BadStreamsAndHeadersFailWithoutOutput)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
    };
    // One stream byte makes 13 bytes in all; cutting to 11 leaves the header itself one byte
    // short.
    std::vector<uint8_t> shortHeader = Fioq(1, 1, {0x40});
    shortHeader.resize(11);
    std::vector<uint8_t> otherTag = Fioq(1, 1, {0x40});
    otherTag[0] = 'x';
    // The stream cases each stop inside or before something still needed: 0x40 is a run of one
    // pixel where three are due, 0x60 opens a two-byte run, 0xFF announces four colour bytes and
    // 0xE0 opens a three-byte code. The side 20000 fits the 16-bit field, so it reaches the
    // decoder uncut.
    const Case cases[] = {
        {"stream ends early", Fioq(3, 1, {0x40})},
        {"run's second byte missing", Fioq(40, 1, {0x60})},
        {"colour bytes missing", Fioq(1, 1, {0xFF, 1, 2})},
        {"three-byte diff cut", Fioq(1, 1, {0xE0, 0})},
        {"zero width", Fioq(0, 4, {0x40})},
        {"side above the largest texture", Fioq(20000, 1, {0x7F, 0xFF})},
        {"header cut", shortHeader},
        {"other tag", otherTag},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pixels px;
        Decode(c.blob, px);
        EXPECT_EQ(px.p, nullptr);
        EXPECT_EQ(px.w, -1);
    }
}

TEST(FioqTest, EncoderOutputDecodesToTheSameImage)
{
    for (int kind = 0; kind < 3; ++kind)
        for (auto [w, h] : {std::pair{1, 1}, {17, 5}, {64, 64}, {300, 90}})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " " << w << "x" << h);
            // The seed differs for each pair of kind and width, for example 2300 for kind 2 at
            // width 300, so no two rounds share one.
            gamedata::Image im = RandomImage(w, h, uint32_t(kind * 1000 + w), kind);
            for (bool compressed : {false, true})
            {
                std::vector<uint8_t> blob = compressed ? gamedata::Encode2zoq(im) : gamedata::EncodeFioq(im);
                Pixels px;
                Decode(blob, px);
                ASSERT_NE(px.p, nullptr);
                EXPECT_EQ(px.w, w);
                EXPECT_EQ(px.h, h);
                EXPECT_EQ(px.Vec(), im.pixels);
                int32_t sw = 0, sh = 0;
                EXPECT_TRUE(FioqImage_GetSize(blob.data(), blob.size(), sw, sh));
                EXPECT_EQ(sw, w);
            }
        }
}

// Kept decodes: a blob decoded again hands out a copy of the first decode's pixels, in a buffer of its own; a blob of
// the same length but other bytes is decoded for itself, and a broken one still fails. Off again, nothing is kept.
TEST(FioqTest, KeptDecodesHandOutTheSamePicturesForTheSameBytesOnly)
{
    const gamedata::Image image = RandomImage(40, 30, 7, 1);
    const std::vector<uint8_t> packed = gamedata::Encode2zoq(image);
    // Two one-pixel streams of one length: green and alpha set from the colour flags' bytes.
    const std::vector<uint8_t> one = Fioq(1, 1, {0xF5, 0x40, 0x80}), other = Fioq(1, 1, {0xF5, 0x41, 0x81});
    const std::vector<uint8_t> broken = Fioq(3, 1, {0x40});
    FioqImage_KeepDecoded(true);
    // The second round asks for the same blobs after others have been decoded in between, so
    // pictures mixed up or changed by those decodes would show.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Pixels first, again, a, b, bad;
        Decode(packed, first);
        Decode(packed, again);
        ASSERT_NE(first.p, nullptr);
        ASSERT_NE(again.p, nullptr);
        // Both buffers are still held here, so different addresses prove that they are separate;
        // each is also freed on its own.
        EXPECT_NE(first.p, again.p);
        EXPECT_EQ(again.w, 40);
        EXPECT_EQ(again.h, 30);
        EXPECT_EQ(first.Vec(), image.pixels);
        EXPECT_EQ(again.Vec(), image.pixels);
        Decode(one, a);
        Decode(other, b);
        EXPECT_EQ(a.Vec(), std::vector<uint32_t>{Rgba(0, 0x40, 0, 0x80)});
        EXPECT_EQ(b.Vec(), std::vector<uint32_t>{Rgba(0, 0x41, 0, 0x81)});
        Decode(broken, bad);
        EXPECT_EQ(bad.p, nullptr);
        EXPECT_EQ(bad.w, -1);
    }
    // The switch outlives this test, so it has to be off again before other tests decode.
    FioqImage_KeepDecoded(false);
    Pixels after;
    Decode(packed, after);
    EXPECT_EQ(after.Vec(), image.pixels);
}

// A "2zoq" blob around a bzip2 stream made by the bzip2 tool; length and width as given.
std::vector<uint8_t> Bzip2Tool(const std::vector<uint8_t>& inner, int w, int h, uint32_t length)
{
    // A new folder for each call: bzip2 replaces "inner" with "inner.bz2", and a leftover output
    // file would make it refuse.
    TempDir dir;
    WriteBytes(dir.File("inner"), inner);
    // EXPECT and not ASSERT, because the fatal form returns without a value and works just in void
    // functions.
    EXPECT_EQ(Shell("bzip2 -9 " + dir.File("inner")), 0);
    std::vector<uint8_t> packed = ReadBytes(dir.File("inner.bz2"));
    std::vector<uint8_t> b = {'2', 'z', 'o', 'q', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    // The length goes in as four little-endian bytes, 300 as 2C 01 00 00. It comes from the caller
    // so that a test can state a wrong one.
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(length >> (8 * i)));
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

TEST(FioqTest, CompressedBlobsFromTheBzip2ToolAndTheirFaults)
{
    gamedata::Image im = RandomImage(40, 30, 7, 1);
    std::vector<uint8_t> inner = gamedata::EncodeFioq(im);
    const uint32_t n = uint32_t(inner.size());
    std::vector<uint8_t> otherInner = inner;
    // Byte 4 is the low byte of the width, so the inner header now says 41 x 30 while the outer
    // one says 40 x 30.
    otherInner[4] = 41; // inner width differs from the outer one
    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
        bool ok;
    };
    // A fioq pixel takes at most five bytes, a flag byte and four colour bytes, so 40 x 30 can
    // reach 12 + 5 * 1200 = 6012 bytes; the case asks for 6013.
    const Case cases[] = {
        {"as made", Bzip2Tool(inner, 40, 30, n), true},
        {"length too small", Bzip2Tool(inner, 40, 30, n - 1), false},
        {"length too large", Bzip2Tool(inner, 40, 30, n + 1), false},
        {"length above any fioq of the size", Bzip2Tool(inner, 40, 30, 12 + 5 * 40 * 30 + 1), false},
        {"inner header differs", Bzip2Tool(otherInner, 40, 30, n), false},
        {"outer size differs", Bzip2Tool(inner, 40, 31, n), false},
        {"not bzip2", Fioq(40, 30, std::vector<uint8_t>(64, 0x55)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> blob = c.blob;
        // The last case is built with the "fioq" tag and length 0. Here it gets the other tag and
        // the plausible length 100, so that the payload of 0x55 bytes is what has to be refused.
        // The match is on the case's text, so rename both together.
        if (std::string(c.what) == "not bzip2") std::memcpy(blob.data(), "2zoq", 4), blob[8] = 100;
        Pixels px;
        Decode(blob, px);
        EXPECT_EQ(px.p != nullptr, c.ok);
        if (c.ok)
        {
            EXPECT_EQ(px.Vec(), im.pixels);
        }
    }
}

// The expected pixels come from pngtopam and not from the source image, because grey, for one,
// cannot hold the colours that went in.
TEST(PngTest, DecodesEveryColourTypeAsPngtopamDoes)
{
    struct Case
    {
        const char* what;
        int colourType, depth;
    };
    const Case cases[] = {
        {"grey", 0, 8},
        {"grey 16-bit", 0, 16},
        {"grey and alpha", 4, 8},
        {"rgb 16-bit", 2, 16},
        {"palette with transparency", 3, 8},
        {"rgba", 6, 8},
        {"rgba 16-bit", 6, 16},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 23 x 11 is 253 pixels, so even if all differed they would fit a palette of 256 entries.
        gamedata::Image im = RandomImage(23, 11, 3, c.colourType == 3 ? 1 : 0);
        // Colour channels keep their top four bits. An even pixel value keeps its full alpha, an
        // odd one just the top two bits: 0xFF345678 becomes 0xFF305070, and 0xFF345679 becomes
        // 0xC0305070.
        if (c.colourType == 3)
            for (uint32_t& p : im.pixels)
                p &= 0xC0F0F0F0u | 0x3F000000u * ((p & 1u) ^ 1u); // a few colours, some translucent
        std::vector<uint8_t> png = gamedata::EncodePng(im, c.colourType, c.depth);
        WriteBytes(dir.File("a.png"), png);
        ASSERT_EQ(Shell("pngtopam -alphapam " + dir.File("a.png") + " > " + dir.File("a.pam") + " 2>/dev/null"), 0);
        gamedata::Image oracle;
        ASSERT_TRUE(ReadPam(dir.File("a.pam"), oracle));
        Pixels px;
        px.p = Image_DecodePNG(png.data(), png.size(), px.w, px.h, false);
        ASSERT_NE(px.p, nullptr);
        EXPECT_EQ(px.w, oracle.width);
        EXPECT_EQ(px.h, oracle.height);
        EXPECT_EQ(px.Vec(), oracle.pixels);
        if (c.colourType == 0 || c.colourType == 4)
        {
            for (uint32_t p : px.Vec())
                ASSERT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF));
        }
    }
}

TEST(PngTest, BrokenFilesFailWithSizesMinusOne)
{
    gamedata::Image im = RandomImage(16, 16, 1, 0);
    std::vector<uint8_t> png = gamedata::EncodePng(im);
    // Half of the file still has the full PNG signature, so this one has to fail later than
    // notPng, whose signature is wrong in its second byte.
    std::vector<uint8_t> cut(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    std::vector<uint8_t> notPng = png;
    notPng[1] = 'Q';
    for (const auto& blob : {cut, notPng})
    {
        Pixels px;
        px.p = Image_DecodePNG(blob.data(), blob.size(), px.w, px.h, false);
        EXPECT_EQ(px.p, nullptr);
        EXPECT_EQ(px.w, -1);
        EXPECT_EQ(px.h, -1);
    }
    int32_t w = 0, h = 0;
    EXPECT_TRUE(Image_GetPNGSize(png.data(), png.size(), w, h));
    EXPECT_EQ(w, 16);
    EXPECT_FALSE(Image_GetPNGSize(notPng.data(), notPng.size(), w, h));
    // The successful call above left 16 here, so -1 shows that a failing call resets the size.
    EXPECT_EQ(w, -1);
}

TEST(DownscaleTest, HalvingFollowsTheTextureScale)
{
    struct Case
    {
        int w, h, scale, ew, eh;
    };
    // Odd sides round down, 9 to 4. With scale 4, 3 x 100 is halved once to 1 x 50 and stays
    // there, since a side has reached 1, while 100 x 60 is halved twice.
    for (Case c : {Case{100, 60, 4, 25, 15}, Case{3, 100, 4, 1, 50}, Case{64, 64, 1, 64, 64}, Case{9, 9, 2, 4, 4}})
    {
        gamedata::Image im = RandomImage(c.w, c.h, 9, 2);
        std::vector<uint8_t> png = gamedata::EncodePng(im);
        Pixels px;
        px.p = Image_DecodePNGScaled(png.data(), png.size(), px.w, px.h, c.scale);
        ASSERT_NE(px.p, nullptr);
        EXPECT_EQ(px.w, c.ew);
        EXPECT_EQ(px.h, c.eh);
    }
    // Each texel is the truncated average of a 2 x 2 block.
    std::vector<uint32_t> src = {Rgba(0, 10, 255, 255), Rgba(3, 10, 255, 255), Rgba(8, 0, 0, 0), Rgba(8, 0, 0, 0),
                                 Rgba(1, 20, 255, 254), Rgba(1, 21, 255, 255), Rgba(8, 0, 0, 0), Rgba(8, 0, 0, 1)};
    std::vector<uint32_t> out(2);
    // For the left block red is (0 + 3 + 1 + 1) / 4 = 1, green 61 / 4 = 15 and alpha 1019 / 4 =
    // 254. On the right the alpha sum of 1 gives 0.
    Image_Downscale(2, 1, out.data(), 4, 2, src.data());
    EXPECT_EQ(out[0], Rgba(1, 15, 255, 254));
    EXPECT_EQ(out[1], Rgba(8, 0, 0, 0));
}

TEST(MipTest, LevelsMatchANumpyBoxFilter)
{
    TempDir dir;
    for (auto [w, h] : {std::pair{8, 6}, {5, 3}, {7, 1}, {1, 4}})
    {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        gamedata::Image im = RandomImage(w, h, uint32_t(w * 7 + h), 0);
        // Written as plain bytes, four to a pixel. The filter treats each channel alike and the
        // result is compared in the same byte order, so channel order does not matter.
        WriteBytes(dir.File("in.raw"),
                   std::vector<uint8_t>(reinterpret_cast<uint8_t*>(im.pixels.data()),
                                        reinterpret_cast<uint8_t*>(im.pixels.data() + im.pixels.size())));
        // The sums are made in 32 bits, since two bytes can already exceed 255. An image one pixel
        // high or wide is averaged in pairs along its long side; others in 2 x 2 blocks. An odd
        // last row, column or pixel is dropped: 5 x 3 gives 2 x 1, and 7 x 1 gives 3 x 1.
        std::string script =
            "import numpy as n;a=n.fromfile('" + dir.File("in.raw") + "',dtype=n.uint8).reshape(" + std::to_string(h) +
            "," + std::to_string(w) +
            ",4).astype(n.uint32);h,w=a.shape[:2]\n"
            "if h==1 or w==1:\n"
            " v=a.reshape(-1,4);m=len(v)//2;o=((v[:2*m:2]+v[1:2*m:2])//2).reshape((1,m,4) if h==1 else (m,1,4))\n"
            "else:\n"
            " o=a[:h//2*2,:w//2*2].reshape(h//2,2,w//2,2,4).sum(axis=(1,3))//4\n"
            "o.astype(n.uint8).tofile('" +
            dir.File("out.raw") + "')";
        WriteBytes(dir.File("mip.py"), std::vector<uint8_t>(script.begin(), script.end()));
        // The system interpreter, where scripts/setup installs numpy.
        ASSERT_EQ(Shell("/usr/bin/python3 " + dir.File("mip.py")), 0);
        std::vector<uint8_t> expected = ReadBytes(dir.File("out.raw"));
        std::vector<uint32_t> got(size_t(std::max(w / 2, 1)) * size_t(std::max(h / 2, 1)));
        Image_MipLevel(im.pixels.data(), w, h, got.data());
        ASSERT_EQ(expected.size(), got.size() * 4);
        EXPECT_EQ(std::memcmp(expected.data(), got.data(), expected.size()), 0);
    }
    EXPECT_EQ(Image_MipCount(256, 256, 0), 9);
    EXPECT_EQ(Image_MipCount(256, 256, 3), 4);
    // The longer side decides the count: 4 x 1, 2 x 1, 1 x 1.
    EXPECT_EQ(Image_MipCount(4, 1, 0), 3);
}

// Each test gets running workers on the shared g_JobManager and shuts them down afterwards, so no
// job carries over into the next test.
class DecodeJobTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        JobManager_Init(&g_JobManager, 2);
        JobManager_StartWorkers(&g_JobManager);
    }
    void TearDown() override { JobManager_Shutdown(&g_JobManager); }

    // Filled by the callback and read by the test thread. It must stay alive until its job has
    // called back.
    struct Result
    {
        std::atomic<bool> done{false};
        uint32_t* pixels = nullptr;
        int32_t w = 0, h = 0;
    };
    static void Done(uint32_t* pixels, int32_t w, int32_t h, void* user)
    {
        auto* r = static_cast<Result*>(user);
        r->pixels = pixels, r->w = w, r->h = h;
        // Set last: once Wait sees true, the pixels and sizes written before it are visible to the
        // waiting thread.
        r->done.store(true);
    }
    static void Wait(Result& r)
    {
        // No time limit, so wait just for jobs that were accepted.
        while (!r.done.load())
            std::this_thread::yield();
    }
};

TEST_F(DecodeJobTest, WorkersDecodeIntoBuffersTheReceiverOwns)
{
    gamedata::Image im = RandomImage(33, 21, 5, 1);
    std::vector<uint8_t> png = gamedata::EncodePng(im), fioq = gamedata::Encode2zoq(im);
    std::vector<uint8_t> bad = Fioq(9, 9, {0x40});
    Result a, b, c;
    ASSERT_TRUE(Image_DecodePNGAsync(png.data(), png.size(), &Done, &a, false));
    ASSERT_TRUE(FioqImage_DecodeAsync(fioq.data(), fioq.size(), &Done, &b, false));
    ASSERT_TRUE(FioqImage_DecodeAsync(bad.data(), bad.size(), &Done, &c, false));
    // Refused calls return false at once. They name the Result of the bad job that may still be
    // running, so they must not call back.
    EXPECT_FALSE(FioqImage_DecodeAsync(nullptr, 4, &Done, &c, false));
    EXPECT_FALSE(FioqImage_DecodeAsync(bad.data(), 0, &Done, &c, false));
    // All three jobs end before any result is read and before the blobs and Results go out of
    // scope.
    Wait(a), Wait(b), Wait(c);
    for (Result* r : {&a, &b})
    {
        ASSERT_NE(r->pixels, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(r->pixels, r->pixels + im.pixels.size()), im.pixels);
        // The callback handed the buffer over, so the test has to free it.
        Image_FreePixels(r->pixels);
    }
    EXPECT_EQ(c.pixels, nullptr);
    // Result starts with width 0, so -1 proves that a failed decode calls back too and reports its
    // sizes.
    EXPECT_EQ(c.w, -1);
}

} // namespace
