// The font built-ins of the "Resource.." family and the text family over a game started by the real start-up: the
// game file's fonts, a run-time font from the system font folders, deletion.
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
        gamedata::FontDesc f;
        f.name = "fnt_hud";
        f.faceName = "Hud Face";
        f.size = 14;
        f.bold = true;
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
