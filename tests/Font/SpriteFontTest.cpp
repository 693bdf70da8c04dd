// Sprite fonts: glyphs made from a sprite's frames (the frame in the width field, advances from the trimmed boxes),
// and the frames each drawing variant places, read back as quads from the recording device.
#include "Font/FontTestSupport.h"

#include "Resource/Sprite_Record.h"

#include <algorithm>
#include <cmath>

namespace
{

struct GlyphRow
{
    uint32_t code;
    int frame, advance, xOffset;
    bool operator==(const GlyphRow&) const = default;
};

std::vector<GlyphRow> Rows(const CFontPW& f)
{
    std::vector<GlyphRow> out;
    for (const FontGlyph* g : f.glyphs)
        out.push_back({g->code, g->width, g->advance, g->xOffset});
    return out;
}

struct Box
{
    float left, top, right, bottom;
};

} // namespace

class SpriteFontTest : public FontTest
{
  protected:
    // Sprite 0 "spr_digits": 16 x 12, origin (4, 5), three frames, the second trimmed to 6 pixels from x 3.
    // Sprite 1: its first two frames. Sprite 2: no frames.
    void SetUp() override
    {
        FontTest::SetUp();
        gamedata::GameDataWriter w(17);
        AddPage(w);
        for (int16_t i = 0; i < 3; ++i)
        {
            gamedata::TexturePageEntryDesc e;
            e.x = int16_t(20 * i), e.y = 100;
            e.xOffset = i == 1 ? 3 : 0;
            e.width = e.cropWidth = i == 1 ? 6 : 16;
            e.height = e.cropHeight = 12;
            e.frameWidth = 16, e.frameHeight = 12;
            w.pageEntries.push_back(e);
        }
        gamedata::SpriteDesc s;
        s.name = "spr_digits";
        s.width = 16, s.height = 12;
        s.xOrigin = 4, s.yOrigin = 5;
        s.frames = {1, 2, 3};
        gamedata::SpriteDesc two = s;
        two.name = "spr_two";
        two.frames = {1, 2};
        gamedata::SpriteDesc none;
        none.name = "spr_none";
        w.sprites = {s, two, none};
        ASSERT_TRUE(Load(w));
    }

    // The bounding box of each glyph's six vertices.
    std::vector<Box> Boxes()
    {
        std::vector<Box> out;
        const std::vector<TexturedVertex> v = Drawn<TexturedVertex>();
        for (size_t i = 0; i + 5 < v.size(); i += 6)
        {
            Box b{v[i].x, v[i].y, v[i].x, v[i].y};
            for (size_t k = i; k < i + 6; ++k)
            {
                b.left = std::min(b.left, v[k].x), b.right = std::max(b.right, v[k].x);
                b.top = std::min(b.top, v[k].y), b.bottom = std::max(b.bottom, v[k].y);
            }
            out.push_back(b);
        }
        return out;
    }

    static void ExpectBoxes(const std::vector<Box>& actual, const std::vector<Box>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(actual[i].left, expected[i].left, 1e-3);
            EXPECT_NEAR(actual[i].top, expected[i].top, 1e-3);
            EXPECT_NEAR(actual[i].right, expected[i].right, 1e-3);
            EXPECT_NEAR(actual[i].bottom, expected[i].bottom, 1e-3);
        }
    }
};

TEST_F(SpriteFontTest, GlyphsComeFromTheFramesWithAnAppendedSpace)
{
    struct Case
    {
        int32_t sprite;
        const char* characters;
        bool proportional;
        int32_t separation;
        std::vector<GlyphRow> glyphs; // sorted by code
    };
    const Case cases[] = {
        // More characters than frames: C is dropped; the appended space takes the widest advance.
        {1, "ABC", true, 0, {{32, 2, 16, 0}, {'A', 0, 16, 0}, {'B', 1, 6, -3}}},
        // The text's own space: nothing appended (its frame is the second, trimmed one).
        {0, "A B", true, 1, {{32, 1, 7, -3}, {'A', 0, 17, 0}, {'B', 2, 17, 0}}},
        // Not proportional: the sprite's width plus the separation, no offset.
        {0, "xyz", false, 2, {{32, 3, 18, 0}, {'x', 0, 18, 0}, {'y', 1, 18, 0}, {'z', 2, 18, 0}}},
        // Characters decoded from UTF-8; fewer characters than frames: the appended space keeps the offset of the
        // frame it names.
        {0, "\u00e9", true, 0, {{32, 1, 16, -3}, {0xE9, 0, 16, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.characters);
        CFontPW f;
        ASSERT_TRUE(f.ConstructFromSprite(c.sprite, c.characters, c.proportional, c.separation));
        EXPECT_TRUE(f.valid);
        EXPECT_EQ(Rows(f), c.glyphs);
        EXPECT_EQ(f.name, Sprite_GetName(c.sprite));
        EXPECT_EQ(f.sprite, c.sprite);
        EXPECT_EQ(f.lineHeight, 12);
        EXPECT_EQ(f.first, 32u);
        EXPECT_EQ(f.last, 32 + int32_t(c.glyphs.size()));
    }
    // A missing sprite and one without frames give no font; the table is unchanged.
    for (int32_t sprite : {2, 9, -1})
    {
        CFontPW f;
        EXPECT_FALSE(f.ConstructFromSprite(sprite, "AB", true, 0));
        EXPECT_FALSE(f.valid);
        EXPECT_EQ(Font_AddSpriteExt(sprite, "AB", true, 0), -1);
    }
    EXPECT_EQ(Font_Count(), 0);
}

TEST_F(SpriteFontTest, EveryVariantPlacesTheFramesWhereThePlainLineDoes)
{
    const int32_t index = Font_AddSpriteExt(0, "AB", true, 1);
    ASSERT_EQ(index, 0);
    CFontPW& f = *Font_Get(index);
    const uint32_t text[] = {'A', ' ', 'B', 0};
    // A at the pen (its origin there): 16 x 12 from (96, 45); space 17; B's trimmed part 6 wide from 34 pixels on.
    const std::vector<Box> flat = {{96, 45, 112, 57}, {130, 45, 136, 57}};
    f.DrawLine(100, 50, text, 0xFFFFFF, 1);
    ExpectBoxes(Boxes(), flat);
    f.DrawLineColours(100, 50, text, 0xFF, 0xFF00, 0xFF0000, 0, 1);
    ExpectBoxes(Boxes(), flat);
    f.DrawLineTransformed(100, 50, text, 1, 1, 0, 0xFFFFFF, 1);
    ExpectBoxes(Boxes(), flat);
    f.DrawLineTransformedColours(100, 50, text, 1, 1, 0, 0xFF, 0xFF00, 0xFF0000, 0, 1);
    ExpectBoxes(Boxes(), flat);

    // A quarter turn (y down, counter-clockwise on screen): the line runs up from the pen, each frame turned about
    // its origin; both rotated variants agree.
    const std::vector<Box> turned = {{95, 38, 107, 54}, {95, 14, 107, 20}};
    f.DrawLineTransformed(100, 50, text, 1, 1, 90, 0xFFFFFF, 1);
    ExpectBoxes(Boxes(), turned);
    f.DrawLineTransformedColours(100, 50, text, 1, 1, 90, 0xFF, 0xFF00, 0xFF0000, 0, 1);
    ExpectBoxes(Boxes(), turned);

    // Doubled scales double every distance from the pen.
    f.DrawLineTransformed(100, 50, text, 2, 2, 0, 0xFFFFFF, 1);
    ExpectBoxes(Boxes(), {{92, 40, 124, 64}, {160, 40, 172, 64}});

    // Boxed text: from the line's top, the frame's top-left at the pen plus the line height, spacing after every
    // character, no extra width per space.
    f.DrawLineSpaced(100, 50, text, 0xFFFFFF, 1, 2, 50);
    ExpectBoxes(Boxes(), {{100, 62, 116, 74}, {138, 62, 144, 74}});

    // The gradient runs over the whole line's advances (17 + 17 + 7).
    f.DrawLineColours(100, 50, text, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1);
    const std::vector<TexturedVertex> v = Drawn<TexturedVertex>();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    const double t = 34.0 / 41.0; // B's left edge
    EXPECT_EQ(v[6].colour,
              0xFF000000u | uint32_t(std::lround(255.0 * t)) << 16 | uint32_t(std::lround(255.0 * (1 - t))));

    // Nothing is drawn once the sprite is gone.
    ASSERT_TRUE(Sprite_Delete(0));
    f.DrawLine(100, 50, text, 0xFFFFFF, 1);
    f.DrawLineTransformed(100, 50, text, 1, 1, 30, 0xFFFFFF, 1);
    EXPECT_TRUE(Boxes().empty());
}
