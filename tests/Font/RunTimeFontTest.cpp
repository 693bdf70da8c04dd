// Run-time fonts over DejaVu Sans (fonts-dejavu-core): lookup, metrics against an independent driver of the same
// face, the glyph cache's cells, flushes and reuse, and hostile input.
#include "Font/FontTestSupport.h"

#include "Drawing/Draw_Overlay.h"
#include "Graphics/GRTexture.h"

using namespace font_test;

namespace
{

// FreeType's pixel modes (FT_PIXEL_MODE_MONO, _GRAY, _GRAY2, _GRAY4).
constexpr int FT_PIXEL_MODE_MONO = 1, FT_PIXEL_MODE_GRAY = 2, FT_PIXEL_MODE_GRAY2 = 3, FT_PIXEL_MODE_GRAY4 = 4;

// DejaVuSans.ttf at 16 pixels (12 points at 96 dpi), measured once with Pillow 9.4 (python3-pil):
//   f = ImageFont.truetype(".../DejaVuSans.ttf", 16)
//   f.getlength(c), f.getbbox(c), f.getmetrics()
// Pillow lays glyphs out unhinted (fractional advances); the runner rounds hinted 26.6 values up, so advances agree
// within one pixel.
struct PillowGlyph
{
    char32_t code;
    double advance;
    int left, top, right, bottom; // bbox from the line's origin at the ascent
};
constexpr PillowGlyph kPillow[] = {
    {U'A', 10.953125, 0, 3, 11, 15}, {U'V', 10.953125, 0, 3, 11, 15}, {U'g', 10.15625, 0, 6, 10, 18},
    {U'W', 15.828125, 0, 3, 16, 15}, {U' ', 5.09375, 0, 15, 5, 15},
};
constexpr int kPillowAscent = 15, kPillowDescent = 4;
constexpr double kPillowHello[] = {12.03125, 9.84375, 4.453125, 4.453125, 9.796875};

} // namespace

class RunTimeFontTest : public FontTest
{
  protected:
    void SetUp() override
    {
        FontTest::SetUp();
        Font_SetSystemFolders({"/usr/share/fonts/truetype"});
    }
    int32_t AddDejaVu(int32_t first = 32, int32_t last = 127)
    {
        return Font_AddFromFile("DejaVuSans", 12.0f, false, false, first, last);
    }
};

TEST_F(RunTimeFontTest, AFontFoundWithTtfAppendedMatchesAnIndependentDriver)
{
    const int32_t index = AddDejaVu(-5, 300);
    ASSERT_EQ(index, 0) << console.Take();
    CFontPW* f = Font_Get(index);
    EXPECT_EQ(f->first, 0u);
    EXPECT_EQ(f->last, 255);
    EXPECT_STREQ(Font_GetName(index), "__newfont0");
    EXPECT_NEAR(f->lineHeight, kPillowAscent + kPillowDescent, 1);
    for (const PillowGlyph& p : kPillow)
    {
        SCOPED_TRACE(uint32_t(p.code));
        const FontGlyph* g = f->GetGlyph(p.code);
        ASSERT_NE(g, nullptr);
        EXPECT_NEAR(g->advance, p.advance, 1.0);
        if (p.code == U' ') continue;
        EXPECT_NEAR(g->width, p.right - p.left, 1);
        EXPECT_NEAR(g->height, p.bottom, 1); // from the line's top to the glyph's bottom
        EXPECT_NEAR(g->xOffset, p.left, 1);
    }
    // "Hello": the sum of per-glyph truncated advances.
    double pillow = 0;
    for (double a : kPillowHello)
        pillow += a;
    Text_SetFont(index);
    EXPECT_NEAR(Text_StringWidth("Hello", -1, -1), pillow, 5.0);
}

TEST_F(RunTimeFontTest, CellsHoldFullCoverageAsOpaqueWhite)
{
    ASSERT_EQ(AddDejaVu(), 0);
    CFontPW* f = Font_Get(0);
    const FontGlyph* l = f->GetGlyph('l');
    ASSERT_NE(l, nullptr);
    ASSERT_GE(l->x, 0);
    const TextureSlot* s = Texture_Slot(f->cacheTexture);
    ASSERT_NE(s, nullptr);
    uint32_t strongest = 0;
    for (int32_t y = 0; y < f->cache.cellHeight; ++y)
        for (int32_t x = 0; x < f->cache.cellWidth; ++x)
            strongest = std::max(strongest, s->texture->cpuPixels[size_t(l->y + y) * s->texture->width + l->x + x]);
    EXPECT_EQ(strongest & 0xFFFFFFu, 0xFFFFFFu); // white, coverage in alpha
    EXPECT_GE(strongest >> 24, 0xE0u);           // the stem of an l is (nearly) fully covered
    struct Mode
    {
        int mode;
        uint8_t row[2];
        uint8_t full;
    };
    // Full coverage of every pixel mode becomes 255.
    const Mode modes[] = {
        {FT_PIXEL_MODE_MONO, {0x80, 0}, 255},
        {FT_PIXEL_MODE_GRAY2, {0xC0, 0}, 255},
        {FT_PIXEL_MODE_GRAY4, {0xF0, 0}, 255},
        {FT_PIXEL_MODE_GRAY, {0xFF, 0}, 255},
    };
    for (const Mode& m : modes)
        EXPECT_EQ(Font_BitmapCoverage(m.mode, m.row, 0), m.full) << m.mode;
    EXPECT_EQ(Font_BitmapCoverage(FT_PIXEL_MODE_GRAY2, modes[1].row, 1), 0);
}

TEST_F(RunTimeFontTest, AnOverfullCacheFlushesBeforeReusingACellOfThisFrame)
{
    Font_SetTexturePageSize(1); // below one cell: still one usable cell
    ASSERT_EQ(AddDejaVu(), 0);
    CFontPW* f = Font_Get(0);
    EXPECT_EQ(f->cache.slotCount, 1);
    Text_SetFont(0);
    const FontGlyph* a = f->GetGlyph('A');
    Call("draw_text", {0, 0, "AB"});
    EXPECT_EQ(DrawKinds().size(), 2u); // A was flushed before its cell took B
    EXPECT_EQ(a->x, -1);
    ++g_DebugOverlay.frameCounter;
    Call("draw_text", {0, 0, "A"});
    EXPECT_EQ(DrawKinds().size(), 1u); // B's cell, last used in another frame, is taken without a flush
    EXPECT_GE(a->x, 0);
}

TEST_F(RunTimeFontTest, HostileNamesAndFilesAreRefusedWithTheTableUnchanged)
{
    for (const char* name : {"../etc/passwd", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "a\nb", "nope"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Font_AddFromFile(name, 12, false, false, 32, 127), -1);
        EXPECT_EQ(Font_Count(), 0);
    }
    CFontPW f;
    const char junk[] = "not a font file at all";
    EXPECT_FALSE(f.ConstructFromMemory("junk", junk, sizeof junk, 12, 32, 127));
    console.Take();
}
