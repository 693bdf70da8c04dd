// Text: line splitting, alignment, the glyph quads of the drawing variants, measuring and the boxed layout.
#include "Font/FontTestSupport.h"

#include "Drawing/Draw_Overlay.h"
#include "Font/Font_BuiltinData.h"
#include "Run/Run_Main.h"

using namespace font_test;

namespace
{

std::vector<std::u32string> Lines(const TextLineList& list)
{
    std::vector<std::u32string> out;
    for (const TextLineNode* n = list.head; n; n = n->next)
        out.push_back(std::u32string(reinterpret_cast<const char32_t*>(n->text)));
    return out;
}

} // namespace

class TextTest : public FontTest
{
  protected:
    void SetUp() override
    {
        FontTest::SetUp();
        gamedata::GameDataWriter w(17);
        AddPage(w);
        gamedata::FontDesc wide = TestFont("wide");
        wide.xScale = 2.0f;
        w.fonts = {TestFont(), wide};
        ASSERT_TRUE(Load(w));
        Text_SetFont(0);
        Text_SelectFont();
    }
};

TEST_F(TextTest, LinesSplitAtBreakPairsAndWrapAtWords)
{
    struct Case
    {
        const char* text;
        int32_t width;
        std::vector<std::u32string> lines;
    };
    // Advances: A and V 6, space 4, W 30.
    const Case cases[] = {
        {"A\r\nV", -1, {U"A", U"V"}},
        {"A\n\rV", -1, {U"A", U"V"}},
        {"A\nV", -1, {U"A", U"V"}},
        {"A\n\nV", -1, {U"A", U"", U"V"}},
        {"A\r\n\r\nV", -1, {U"A", U"", U"V"}},
        {"A\n", -1, {U"A"}},
        {"", -1, {}},
        {"AAA VVV", 30, {U"AAA", U"VVV"}},       // the space before the break goes
        {"AAAAAAAA V", 20, {U"AAAAAAAA", U"V"}}, // a word wider than the width stays whole
        {"AAA", 18, {U"AAA"}},                   // exactly the width
        {"AAAV", 18, {U"AAAV"}},                 // the width reached inside a word loses no character
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TextLineList list;
        Text_SplitLines(c.text, c.width, list);
        EXPECT_EQ(Lines(list), c.lines);
    }
    console.Take();
    TextLineList list;
    Text_SplitLines("WA", 20, list);
    EXPECT_EQ(list.count, 0);
}

TEST_F(TextTest, VerticalAlignmentOfTheVariantsDiffers)
{
    // Line height 13, two lines: draw_text moves up 13 / 2 + 13 / 2 = 12, draw_text_colour 26 / 2 = 13.
    Text_SetValign(1);
    Call("draw_text", {100, 100, "A\nA"});
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].top, 100 - 12 - 1);
    EXPECT_EQ(q[1].top, 100 - 12 + 13 - 1);
    Call("draw_text_colour", {100, 100, "A\nA", 0, 0, 0, 0, 1});
    q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].top, 100 - 13 - 1);
    // Separation 20, 3 lines, bottom: y - 13 - 40 and y - 60.
    Text_SetValign(2);
    Call("draw_text_ext", {0, 100, "A\nA\nA", 20, -1});
    EXPECT_EQ(Quads()[0].top, 100 - 13 - 40 - 1);
    Call("draw_text_ext_colour", {0, 100, "A\nA\nA", 20, -1, 0, 0, 0, 0, 1});
    EXPECT_EQ(Quads()[0].top, 100 - 60 - 1);
}

TEST_F(TextTest, GlyphQuadsCarryBorderKerningAlignmentAndPageOffsets)
{
    Draw_SetColour(0x123456);
    Call("draw_text", {50, 10, "AV"});
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    // A: x offset 1, width 5, height 7, plus a one-pixel border.
    EXPECT_EQ(q[0].left, 50 + 1 - 1);
    EXPECT_EQ(q[0].right, 50 + 1 - 1 + 7);
    EXPECT_EQ(q[0].bottom, 10 - 1 + 9);
    EXPECT_FLOAT_EQ(q[0].uL, (16 + 10 - 1) / 256.0f);
    EXPECT_FLOAT_EQ(q[0].vT, (8 + 20 - 1) / 128.0f);
    EXPECT_EQ(q[0].colour, 0xFF123456u);
    // V follows A: advance 6, kerning -2.
    EXPECT_EQ(q[1].left, 50 + 6 - 2 - 1);
    // Centred: the line is 12 wide, so it starts 6 to the left.
    Text_SetHalign(1);
    Call("draw_text", {50, 10, "AV"});
    EXPECT_EQ(Quads()[0].left, 50 - 6 + 1 - 1);
    Text_SetHalign(7);
    EXPECT_EQ(Text_GetHalign(), 0);
}

TEST_F(TextTest, TransformedTextSwitchesToRotationAboveTheThreshold)
{
    Call("draw_text_transformed", {0, 0, "A", 1, 1, 0.0005});
    std::vector<Quad> flat = Quads();
    Call("draw_text_transformed", {0, 0, "A", 1, 1, 0.002});
    std::vector<TexturedVertex> v = Drawn<TexturedVertex>();
    ASSERT_EQ(flat.size(), 1u);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(flat[0].top, flat[0].bottom - 9); // axis-aligned
    EXPECT_NE(v[0].y, v[1].y);                  // the rotated top edge slopes
}

TEST_F(TextTest, MeasuringFollowsTheScaleButWrappingDoesNot)
{
    EXPECT_EQ(Text_StringWidth("AV\nW", -1, -1), 30);
    EXPECT_EQ(Text_StringHeight("AV\nW", -1, -1), 26);
    EXPECT_EQ(Text_StringHeight("", -1, -1), 0);
    Text_SetFont(1); // x scale 2
    EXPECT_EQ(Text_StringWidth("AAA", -1, -1), 36);
    TextLineList list;
    Text_SplitLines("AAA AAA", 18, list); // unscaled advances reach 18 after three A
    EXPECT_EQ(list.count, 2);
    Font_Delete(1);
    Text_SetFont(1);
    EXPECT_EQ(Text_GetFont(), -1);
}

TEST_F(TextTest, GradientsMixAcrossTheLineAndAZeroWidthLineIsDefined)
{
    Call("draw_text_colour", {0, 0, "AA", 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1});
    std::vector<TexturedVertex> v = Drawn<TexturedVertex>();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);           // first glyph's left: c1
    EXPECT_EQ(v[1].colour & 0xFFFFFFu, 0x800080u); // its right: halfway
    EXPECT_EQ(v[7].colour & 0xFFFFFFu, 0xFF0000u); // second glyph's right: c2
    gamedata::GameDataWriter w(17);
    AddPage(w);
    gamedata::FontDesc zero = TestFont("zero");
    zero.glyphs = {Glyph('A', 1, 1, 3, 3, 0)};
    w.fonts = {zero};
    ASSERT_TRUE(Load(w));
    Text_SetFont(0);
    Call("draw_text_colour", {0, 0, "AA", 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1});
    v = Drawn<TexturedVertex>();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);
}

TEST_F(TextTest, TheLegacyDefaultFontWidensItsQuadsByHalfATexel)
{
    g_LoadedGame.firstPass.header.runtimeMajor = 1;
    Text_Shutdown();
    Text_SetFont(-1);
    Call("draw_text", {0, 0, "A"});
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    const uint8_t* e = g_DebugFontTable['A' - DEBUG_FONT_FIRST];
    EXPECT_EQ(q[0].left, -1.5f);
    EXPECT_EQ(q[0].right, -1 + 0.5f + (e[2] + 2));
    EXPECT_FLOAT_EQ(q[0].uL, (e[0] - 1.5f) / 256.0f);
    g_LoadedGame.firstPass.header.runtimeMajor = 2;
    Text_Shutdown();
    Text_SetFont(-1);
    Call("draw_text", {0, 0, "A"});
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(Text_SelectFont()->GetGlyph('A')->advance, 9);
    EXPECT_EQ(Text_SelectFont()->glyphCount, 96);
    g_LoadedGame.firstPass.header.runtimeMajor = 0;
}

TEST_F(TextTest, BoxedLayoutPlacesLinesAndJustifies)
{
    TextLineList list;
    float widest = 0, height = 0;
    // Without wrapping: two nodes at 0 and h + ls; height 2h + ls.
    Text_LayoutLines("A\r\nV", list, -1, -1, 0, false, 0, 3, 5, &widest, &height);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.head->y, 0);
    EXPECT_EQ(list.tail->y, 16);
    EXPECT_EQ(height, 29);
    // Three 6-wide words, box 20: "A A" (16) then "A"; justify: extra (20 - 16) / 1 on the first line only.
    Text_LayoutLines("A  A A", list, 20, 100, 3 | 2 << 8, true, 0, 0, 0, &widest, &height);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(Lines(list)[0], U"A A");
    EXPECT_EQ(list.head->extra, 4);
    EXPECT_EQ(list.tail->extra, 0);
    EXPECT_EQ(list.head->y, 100 - 26); // bottom of the box
    // A paragraph of spaces adds a line and a paragraph step and no node.
    Text_LayoutLines("   ", list, 30, -1, 0, true, 0, 1, 2, &widest, &height);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(height, 13);
}

TEST_F(TextTest, DebugTextTabsAndWidths)
{
    EXPECT_EQ(DebugOverlay_DrawText(0, 0, 1, 1, 0xFFFFFFFFu, "\tA", 10), g_DebugFontTable['A' - 32][2]);
    EXPECT_EQ(DebugOverlay_DrawText(1, 0, 1, 1, 0xFFFFFFFFu, "\tA", 10), 63 + g_DebugFontTable['A' - 32][2]);
    EXPECT_EQ(DebugOverlay_TextWidth("AB", 1), g_DebugFontTable['A' - 32][2]);
    EXPECT_EQ(Drawn<TexturedVertex>().size(), 12u);
}
