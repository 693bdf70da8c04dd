// The font table and the FONT chunk: both entry layouts through the writer, refused entries, lookup with fallback.
#include "Font/FontTestSupport.h"

using namespace font_test;

// Each test here describes fonts to a GameDataWriter, builds the file in memory and reads it back
// with the runner's own chunk readers. The checks then go through the font table by index, by name
// or through the script builtins. This first test covers slot numbering as well as the fields.
TEST_F(FontTest, FontEntriesRoundTripInBothLayouts)
{
    for (uint8_t version : {uint8_t(15), uint8_t(17)})
    {
        SCOPED_TRACE(int(version));
        gamedata::GameDataWriter w(version);
        AddPage(w);
        gamedata::FontDesc f = TestFont();
        f.charset = 1;
        f.antiAliasByte = 3;
        f.ascenderOffset = 2;
        f.lineHeight = 5; // lower than the tallest glyph (the space, 13): kept from version 17 on
        // The empty middle entry still takes index 1, so the count is 3 and the second "fnt_test"
        // sits at index 2.
        w.fonts = {f, std::nullopt, TestFont("fnt_test")};
        std::string error;
        ASSERT_TRUE(Load(w, &error)) << error;
        ASSERT_EQ(Font_Count(), 3);
        EXPECT_FALSE(Font_Exists(1));
        EXPECT_STREQ(Font_GetName(1), "<undefined>");
        EXPECT_EQ(Font_Find("fnt_test"), 0);
        CFontPW* font = Font_Get(0);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->name, "Test Face");
        // TestFont writes the size as -11; the reader gives it back positive.
        EXPECT_EQ(font->size, 11.0f);
        EXPECT_EQ(font->first, 32u);
        EXPECT_EQ(font->charset, 1);
        EXPECT_EQ(font->antiAlias, 2);
        EXPECT_EQ(font->glyphCount, 5);
        EXPECT_EQ(font->lineHeight, version >= 17 ? 5 : 13);
        EXPECT_EQ(font->ascenderOffset, version >= 17 ? 2 : 0);
        // This is the page entry's width, not the 256 of the whole page.
        EXPECT_EQ(font->textureWidth, 200);
        const FontGlyph* v = font->GetGlyph('V');
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->kerningCount, 1);
        // The pair is stored on the right-hand glyph and keyed by the character before it, so "AV"
        // is looked up in V's list.
        EXPECT_EQ(CFontPW_FindKerning(font, 'A', v)->amount, -2);
        EXPECT_EQ(CFontPW_FindKerning(font, 'W', v), nullptr);
        EXPECT_TRUE(Font_Delete(0));
        EXPECT_EQ(Font_Find("fnt_test"), 2); // the first used slot with that name
    }
}

TEST_F(FontTest, MalformedEntriesAreRefusedNamingTheChunk)
{
    struct Case
    {
        const char* what;
        uint32_t patch; // byte offset in the first glyph record, relative to its start
        uint16_t value;
    };
    // The kerning count of the first glyph (at +14) claims more pairs than the file holds, or is negative.
    for (uint16_t count : {uint16_t(0x7FFF), uint16_t(0x8000)})
    {
        gamedata::GameDataWriter w(17);
        gamedata::FontDesc f = TestFont();
        // With no page entry the font needs no texture, so the kerning count is the only thing
        // that can be refused.
        f.pageEntry = -1;
        f.glyphs = {Glyph(0x4242, 1, 1, 1, 1, 1)};
        w.fonts = {f};
        std::vector<uint8_t> bytes = w.Build();
        // Find the record by its code and advance (4242 0100 0100 0100 0100 0100).
        const uint8_t sig[] = {0x42, 0x42, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
        auto at = std::search(bytes.begin(), bytes.end(), std::begin(sig), std::end(sig));
        ASSERT_NE(at, bytes.end());
        // Low byte first: 0x8000 is stored as 00 80 and is -32768 as a signed 16-bit value.
        // Overwriting in place leaves all chunk sizes intact, so the container still parses and
        // the refusal has to come from ReadFontChunk.
        at[14] = uint8_t(count), at[15] = uint8_t(count >> 8);
        DataImage image(bytes.data(), bytes.size());
        DataContainer container;
        DataError e;
        ASSERT_TRUE(DataFile_ReadContainer(image, container, e));
        const DataChunk* font = container.Find(DataTag("FONT"));
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(ReadFontChunk(image, *font, 17, e));
        EXPECT_EQ(e.chunk, "FONT") << e.Text();
        EXPECT_EQ(Font_Count(), 0);
    }
}

TEST_F(FontTest, MissingCharactersTakeTheFallbackGlyphAndWideCodesNeverTruncate)
{
    gamedata::GameDataWriter w(17);
    AddPage(w);
    gamedata::FontDesc plain = TestFont("plain");
    // The fallback is the last glyph in TestFont's list, so the order there matters.
    plain.glyphs.pop_back(); // no 9647
    w.fonts = {TestFont(), plain};
    ASSERT_TRUE(Load(w));
    CFontPW* f = Font_Get(0);
    EXPECT_EQ(f->GetGlyph('A')->code, 'A');
    EXPECT_EQ(f->GetGlyph('Z')->code, 9647);
    // Cut to 16 bits, 0x10041 would be 0x0041, the code of 'A'.
    EXPECT_EQ(f->GetGlyph(0x10041)->code, 9647); // U+10041 is not 'A'
    // Without a fallback glyph the lookup gives null, which callers have to handle.
    EXPECT_EQ(Font_Get(1)->GetGlyph('Z'), nullptr);
    EXPECT_EQ(Font_Get(1)->GetGlyph(0x10041), nullptr);
}

TEST_F(FontTest, FontBuiltinsReadTheTableAndTheGlyphs)
{
    gamedata::GameDataWriter w(17);
    AddPage(w);
    w.fonts = {TestFont()};
    ASSERT_TRUE(Load(w));
    ScopedValue uvs = Call("font_get_uvs", {0, 0});
    // The entry starts at (16, 8) and is 200 x 100, so it ends at (216, 108); each edge is divided
    // by the 256 x 128 page.
    EXPECT_EQ(Numbers(uvs), (std::vector<double>{16.0 / 256, 8.0 / 128, 216.0 / 256, 108.0 / 128}));
    ScopedValue cached = Call("font_cache_glyph", {0, 'A'});
    ASSERT_TRUE(cached.Is(ValueKind::Object));
    // Glyph positions are reported on the page: the entry's 16 plus the glyph's own 10.
    EXPECT_EQ(cached.pObj->GetMemberByName("x")->val, 26.0);
    ScopedValue info = Call("font_get_info", {0});
    ASSERT_TRUE(info.Is(ValueKind::Object));
    const RValue* glyphs = info.pObj->GetMemberByName("glyphs");
    ASSERT_NE(glyphs, nullptr);
    const RValue* v = glyphs->pObj->GetMemberByName("V");
    ASSERT_NE(v, nullptr);
    // Kerning comes as a flat array, the preceding character's code followed by the amount.
    EXPECT_EQ(Numbers(*v->pObj->GetMemberByName("kerning")), (std::vector<double>{'A', -2}));
    Call("font_get_texture", {7});
    EXPECT_EQ(TakeError(), "trying to get texture from non-existing font");
}
