// Font tests: game files with fonts built by the writer, their TPAG, TXTR and FONT chunks read by the runner's own
// readers, and the text drawn on the recording null device.
#pragma once

#include "Drawing/DrawingTestSupport.h"
#include "Font/Font_Class.h"
#include "Font/Font_RunTime.h"
#include "Font/Font_Table.h"
#include "Font/Text.h"
#include "Graphics/Graphics_Matrix.h"
#include "lib/GameDataWriter.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Table.h"

#include <string>
#include <vector>

namespace font_test
{

inline gamedata::FontGlyphDesc Glyph(uint16_t code, int16_t x, int16_t y, int16_t w, int16_t h, int16_t advance,
                                     int16_t offset = 0, std::vector<std::pair<int16_t, int16_t>> kerning = {})
{
    gamedata::FontGlyphDesc g;
    g.code = code, g.x = x, g.y = y, g.width = w, g.height = h, g.advance = advance, g.xOffset = offset;
    g.kerning = std::move(kerning);
    return g;
}

// A font on page entry 0 (at 16, 8 of a 256 x 128 page): A, V (kerned after A by -2), W (30 wide), space (advance
// 4), a 9647 fallback glyph; line height 13.
inline gamedata::FontDesc TestFont(const std::string& name = "fnt_test")
{
    gamedata::FontDesc f;
    f.name = name;
    f.faceName = "Test Face";
    f.size = -11.0f;
    f.first = 32;
    f.last = 127;
    f.pageEntry = 0;
    f.lineHeight = 13;
    f.glyphs = {Glyph(32, 1, 1, 0, 13, 4), Glyph('A', 10, 20, 5, 7, 6, 1), Glyph('V', 20, 20, 5, 7, 6, 0, {{'A', -2}}),
                Glyph('W', 30, 20, 28, 7, 30, 0), Glyph(9647, 40, 40, 6, 9, 8)};
    return f;
}

// A built game file whose chunks were read; it must outlive the fonts and sprites read from it.
struct LoadedFile
{
    std::vector<uint8_t> bytes;
    DataImage image;
};

// Reads the file's TPAG, TXTR, SPRT and FONT chunks as the start-up does; false with the error's text.
inline bool Load(gamedata::GameDataWriter& w, LoadedFile& file, std::string* error = nullptr)
{
    file.bytes = w.Build();
    file.image = DataImage(file.bytes.data(), file.bytes.size());
    DataContainer container;
    DataError e;
    bool ok = DataFile_ReadContainer(file.image, container, e);
    for (const DataChunk& c : container.chunks)
    {
        if (!ok) break;
        if (c.tag == DataTag("TPAG"))
            ok = TexturePage_ReadChunk(file.image, c, e);
        else if (c.tag == DataTag("TXTR"))
            ok = Texture_ReadChunk(file.image, c, e);
        else if (c.tag == DataTag("SPRT"))
            ok = Sprite_ReadChunk(file.image, c, false, e);
        else if (c.tag == DataTag("FONT"))
            ok = ReadFontChunk(file.image, c, w.FormatVersion(), e);
    }
    if (error) *error = e.Text();
    return ok;
}

} // namespace font_test

class FontTest : public DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Text_RegisterBuiltins();
        }
        Texture_ClearGameData();
        Sprite_Reset();
        Font_Init();
        Font_ResetSettings();
        Text_Shutdown();
        GR_SetCullRectFromView(0, 0, 640, 480, 0);
        g_SpriteNoCull = 0;
    }
    void TearDown() override
    {
        Text_Shutdown();
        Font_Shutdown();
        Sprite_Reset();
        Texture_ClearGameData();
        DrawingTest::TearDown();
    }

    // One 256 x 128 page and its page entry at (16, 8).
    static void AddPage(gamedata::GameDataWriter& w)
    {
        gamedata::Image page{256, 128, std::vector<uint32_t>(256 * 128, 0xFFFFFFFFu)};
        gamedata::TexturePageDesc d;
        d.blob = gamedata::EncodeRaw(page);
        w.texturePages.push_back(d);
        gamedata::TexturePageEntryDesc e;
        e.x = 16, e.y = 8, e.width = e.cropWidth = e.frameWidth = 200, e.height = e.cropHeight = e.frameHeight = 100;
        w.pageEntries.push_back(e);
    }

    // Reads the file's TPAG, TXTR, SPRT and FONT chunks as the start-up does; false with the error's text.
    bool Load(gamedata::GameDataWriter& w, std::string* error = nullptr) { return font_test::Load(w, m_file, error); }

    // The quads of the textured vertices drawn since the last call: left, top, right, bottom of each.
    struct Quad
    {
        float left, top, right, bottom;
        float uL, vT, uR, vB;
        uint32_t colour;
    };
    std::vector<Quad> Quads()
    {
        std::vector<Quad> out;
        const std::vector<TexturedVertex> v = Drawn<TexturedVertex>();
        for (size_t i = 0; i + 5 < v.size(); i += 6)
            out.push_back(
                {v[i].x, v[i].y, v[i + 2].x, v[i + 2].y, v[i].u, v[i].v, v[i + 2].u, v[i + 2].v, v[i].colour});
        return out;
    }

  private:
    font_test::LoadedFile m_file;
};
