// The font built-ins of the "Resource.." family and the text family over a game started by the real start-up: the
// game file's fonts, a run-time font from the system font folders, sprite fonts, deletion.
#include "Resource/ResourceFixture.h"

#include "Font/Text.h"

namespace
{

gamedata::FontGlyphDesc Glyph(uint16_t code, int16_t x, int16_t advance)
{
    gamedata::FontGlyphDesc g;
    g.code = code, g.x = x, g.y = 1, g.width = 5, g.height = 9, g.advance = advance;
    return g;
}

} // namespace

class FontBuiltins : public ResourceRun
{
  protected:
    bool StartGame()
    {
        gamedata::GameDataWriter w(17);
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc room;
        room.name = "rm_start";
        w.AddRoom(room);
        w.header.roomOrder = {0};
        gamedata::TexturePageDesc page;
        page.blob = gamedata::EncodeRaw(gamedata::Image{64, 32, std::vector<uint32_t>(64 * 32, 0xFFFFFFFFu)});
        w.texturePages.push_back(page);
        gamedata::TexturePageEntryDesc e;
        e.width = e.cropWidth = e.frameWidth = 64;
        e.height = e.cropHeight = e.frameHeight = 32;
        w.pageEntries.push_back(e);
        // Three 8 x 10 frames, the second trimmed to 3 pixels from x 2.
        for (int16_t i = 0; i < 3; ++i)
        {
            gamedata::TexturePageEntryDesc fe;
            fe.x = int16_t(8 * i), fe.y = 16;
            fe.width = fe.cropWidth = i == 1 ? 3 : 8;
            fe.xOffset = i == 1 ? 2 : 0;
            fe.height = fe.cropHeight = 10;
            fe.frameWidth = 8, fe.frameHeight = 10;
            w.pageEntries.push_back(fe);
        }
        gamedata::SpriteDesc glyphs;
        glyphs.name = "spr_glyphs";
        glyphs.width = 8, glyphs.height = 10;
        glyphs.frames = {1, 2, 3};
        w.sprites = {glyphs};
        gamedata::FontDesc f;
        f.name = "fnt_hud";
        f.faceName = "Hud Face";
        f.size = 14;
        f.bold = true;
        f.italic = true;
        f.first = 65;
        f.last = 90;
        f.pageEntry = 0;
        f.glyphs = {Glyph('A', 1, 7), Glyph('B', 8, 8)};
        w.fonts = {f};
        return Start(w);
    }
};

TEST_F(FontBuiltins, GameFontsAndRunTimeFontsThroughTheRealStartUp)
{
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(Real("font_exists", {0}), 1.0);
    EXPECT_EQ(Text("font_get_name", {0}), "fnt_hud");
    EXPECT_EQ(Text("font_get_fontname", {0}), "Hud Face");
    EXPECT_EQ(Real("font_get_size", {0}), 14.0);
    EXPECT_EQ(Real("font_get_bold", {0}), 1.0);
    // The header fields of the game's font, and the defaults of a missing one.
    struct Case
    {
        const char* builtin;
        double font0, missing;
    };
    const Case header[] = {{"font_get_italic", 1, 0},
                           {"font_get_first", 65, -1},
                           {"font_get_last", 90, -1},
                           {"font_get_size", 14, 0},
                           {"font_get_bold", 1, 0}};
    for (const Case& c : header)
    {
        EXPECT_EQ(Real(c.builtin, {0}), c.font0) << c.builtin;
        EXPECT_EQ(Real(c.builtin, {7}), c.missing) << c.builtin;
    }
    EXPECT_EQ(Real("font_set_cache_size", {0, 9}), 0.0);
    // The anti-alias switch of added fonts starts on.
    EXPECT_EQ(Real("font_add_get_enable_aa"), 1.0);
    EXPECT_TRUE(Call("font_add_enable_aa", {false}).Is(ValueKind::Undefined));
    EXPECT_EQ(Real("font_add_get_enable_aa"), 0.0);
    Call("font_add_enable_aa", {true});
    EXPECT_EQ(Real("font_add_get_enable_aa"), 1.0);
    EXPECT_EQ(Real("asset_get_index", {"fnt_hud"}), 0.0);
    Call("draw_set_font", {0});
    EXPECT_EQ(Real("draw_get_font"), 0.0);
    EXPECT_EQ(Real("string_width", {"ABA"}), 22.0);
    EXPECT_EQ(Real("string_height", {"A\nB"}), 18.0);

    const double added = Real("font_add", {"DejaVuSans", 12, 0, 0, 32, 127});
    EXPECT_EQ(added, 1.0);
    EXPECT_EQ(Text("font_get_name", {1}), "__newfont1");
    Call("draw_set_font", {1});
    EXPECT_GT(Real("string_width", {"Hello"}), 30.0);

    EXPECT_EQ(Real("font_add", {"../DejaVuSans", 12, 0, 0, 32, 127}), -1.0);
    Call("font_delete", {0});
    EXPECT_EQ(Real("font_exists", {0}), 0.0);
    Call("font_delete", {0});
    EXPECT_EQ(TakeError(), "Trying to delete non-existing font.");
    Call("draw_set_font", {0});
    EXPECT_EQ(Real("draw_get_font"), -1.0);
}

TEST_F(FontBuiltins, SpriteFontsAreAddedAndReplacedFromTheSpriteTable)
{
    ASSERT_TRUE(StartGame());
    // Frames 0..2 draw A, B, C; proportional: B's advance is its trimmed width plus the separation.
    const double abc = Real("font_add_sprite", {0, 65, 1, 1});
    ASSERT_EQ(abc, 1.0);
    EXPECT_EQ(Text("font_get_name", {1}), "__newfont1");
    EXPECT_EQ(Text("font_get_fontname", {1}), "spr_glyphs");
    EXPECT_EQ(Real("font_get_first", {1}), 32.0); // the appended space sorts first
    Call("draw_set_font", {1});
    EXPECT_EQ(Real("string_width", {"AB"}), 9.0 + 4.0);
    EXPECT_EQ(Real("string_width", {"A C"}), 27.0); // the space takes the widest advance
    EXPECT_EQ(Real("string_height", {"A"}), 10.0);

    // A text map; not proportional: every advance is the sprite's width plus the separation.
    const double map = Real("font_add_sprite_ext", {0, "x\u00e9z", 0, 2});
    ASSERT_EQ(map, 2.0);
    Call("draw_set_font", {2});
    EXPECT_EQ(Real("string_width", {"x\u00e9"}), 20.0);

    struct Case
    {
        const char* builtin;
        std::vector<ScopedValue> args;
        double result;
        const char* error;
    };
    const Case cases[] = {
        {"font_add_sprite", {7, 65, 1, 0}, -1, "Trying to create font from non-existing sprite."},
        {"font_add_sprite_ext", {7, "ab", 1, 0}, -1, "Trying to create font from non-existing sprite."},
        {"font_replace_sprite", {1, 7, 65, 1, 0}, 0, "Trying to replace font from non-existing sprite."},
        // A missing font is reported and the replacement still tried: index 9 lies outside the table.
        {"font_replace_sprite", {9, 0, 65, 1, 0}, 0, "Trying to replace non-existing font."},
        {"font_replace_sprite_ext", {0, 0, "Q", 0, 0}, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.builtin);
        EXPECT_EQ(Real(c.builtin, c.args), c.result);
        EXPECT_EQ(TakeError(), c.error);
    }
    // The replaced slot keeps its name and now measures as a sprite font; the failed calls changed nothing.
    EXPECT_EQ(Text("font_get_name", {0}), "fnt_hud");
    EXPECT_EQ(Text("font_get_fontname", {0}), "spr_glyphs");
    EXPECT_EQ(Text("font_get_fontname", {1}), "spr_glyphs");
    EXPECT_EQ(Real("font_exists", {3}), 0.0);
    Call("draw_set_font", {0});
    EXPECT_EQ(Real("string_width", {"QQ"}), 16.0);
}
