// The font class: glyph records read in place from the game file, built in, made from a sprite's frames or collected
// from a FreeType face, looked up by code point with kerning and a fallback glyph, measured, and drawn line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSprite;
struct GRTexture;
struct TexturePageEntry;
struct BuiltinFontDescription;

struct FontKerning
{
    int16_t other;  // the character this glyph follows
    int16_t amount; // pen movement (times the x scale) before the glyph
};

// The glyph record as the game file lays it out (16 bytes, then kerningCount pairs sorted by the other character).
struct FontGlyph
{
    uint16_t code;
    int16_t x, y;          // on the font image, relative to the page entry (run-time fonts: the cache cell, -1 when
                           // not cached)
    int16_t width, height; // a sprite font keeps the frame index in width
    int16_t advance;
    int16_t xOffset;
    int16_t kerningCount;

    const FontKerning* Kerning() const { return reinterpret_cast<const FontKerning*>(this + 1); }
    FontKerning* Kerning() { return reinterpret_cast<FontKerning*>(this + 1); }
};
static_assert(sizeof(FontGlyph) == 16 && alignof(FontGlyph) == 2);

struct GlyphCacheSlot
{
    GlyphCacheSlot* next = nullptr;
    GlyphCacheSlot* prev = nullptr;
    FontGlyph* glyph = nullptr;
    int32_t x = 0, y = 0;
    int32_t lastUse = -1;
};

// The cells of a run-time font's cache texture, most recently used first.
struct GlyphCache
{
    GlyphCacheSlot* head = nullptr;
    GlyphCacheSlot* tail = nullptr;
    std::vector<std::unique_ptr<GlyphCacheSlot>> cells;
    void* face = nullptr; // FT_Face
    int32_t texture = -1;
    int32_t slotCount = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t xGap = 2, yGap = 2;

    void Clear();
};

class CFontPW
{
  public:
    CFontPW();
    virtual ~CFontPW();
    CFontPW(const CFontPW&) = delete;
    CFontPW& operator=(const CFontPW&) = delete;

    // Frees everything the font owns and restores the defaults.
    void Clear();

    // ---- construction ----
    // The built-in description (texture made from its PNG).
    bool ConstructBuiltin(const BuiltinFontDescription& description);
    // The legacy default font over the debug font's table and a texture id holding its 256 x 128 image.
    bool ConstructLegacyDefault(const uint8_t (*table)[4], int32_t first, int32_t last, int32_t textureId);
    // A run-time font from a font file (valid false when it cannot be made).
    bool ConstructFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
    // A sprite font: glyph j draws frame j for character j of the UTF-8 text (as many as the sprite has frames), a
    // space appended when the text has none; advances from the frames' trimmed boxes when proportional, else the
    // sprite's width, plus the separation. Not valid for a missing sprite or one without frames on texture pages.
    bool ConstructFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation);
    // The same from the bytes of a font file (anti-aliased).
    bool ConstructFromMemory(const char* fileName, const void* data, size_t bytes, float size, int32_t first,
                             int32_t last);

    // ---- glyphs ----
    // The glyph of the code, else of U+25AF, else null; a run-time glyph is rendered into the cache when needed.
    FontGlyph* GetGlyph(uint32_t code);
    int32_t GetCharAdvance(uint32_t code);
    int32_t TextWidth(const uint32_t* text, int32_t separation);
    float TextWidthRange(const uint32_t* text, int32_t count, float spacing);
    int32_t GetLineHeight() const
    {
        // A hostile scale gives 0 rather than a height no int can hold.
        const float h = float(lineHeight) * yScale;
        return h > -2.0e9f && h < 2.0e9f ? int32_t(h) : 0;
    }
    bool IsRunTime() const { return !slots.empty(); }
    bool IsSprite() const { return sprite >= 0; }
    // The page entry pointer, or the cache texture id when there is none.
    int64_t GetTexture() const;
    void ReleaseTexture();

    // ---- drawing one line of 32-bit text ----
    void DrawLine(float x, float y, const uint32_t* text, int32_t colour, float alpha);
    void DrawLineColours(float x, float y, const uint32_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                         float alpha);
    void DrawLineTransformed(float x, float y, const uint32_t* text, float xScale, float yScale, float angle,
                             int32_t colour, float alpha);
    void DrawLineTransformedColours(float x, float y, const uint32_t* text, float xScale, float yScale, float angle,
                                    int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
    // From the line's top, with extra spacing after every character and extra width per space.
    void DrawLineSpaced(float x, float y, const uint32_t* text, int32_t colour, float alpha, float spacing,
                        float spaceExtra);

    // ---- run-time fonts (Font_RunTime.cpp) ----
    bool OpenFreeTypeFace();
    bool InitGlyphCache(int32_t width, int32_t height, int32_t maxSlots);
    GlyphCacheSlot* RenderGlyphToCache(FontGlyph* glyph, int32_t frame, bool antiAliased);

    // ---- fields ----
    std::string name;
    const TexturePageEntry* pageEntry = nullptr;
    std::vector<FontGlyph*> glyphs; // sorted by code
    std::vector<uint8_t> fileData;
    GlyphCache cache;
    std::vector<GlyphCacheSlot*> slots; // run-time fonts: per glyph, its cell or null
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t charset = 0;
    int32_t antiAlias = 0;
    uint32_t first = 32;
    int32_t last = 128;
    int32_t sprite = -1;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t lineHeight = 0;
    int32_t cacheTexture = -1;
    int32_t glyphCount = 0;
    float xScale = 1.0f, yScale = 1.0f;
    float quadMargin = 0.0f;
    uint8_t bold = 0, italic = 0;
    uint8_t valid = 1;

    // Blocks the font owns: glyph records (built-in, sprite and run-time fonts) and its own page entry.
    std::vector<std::unique_ptr<uint16_t[]>> ownedGlyphs;
    std::unique_ptr<TexturePageEntry> ownedEntry;
    int32_t ownedTexture = -1; // a texture id the font made for its page entry
    // A texture record the font draws from without a texture id (the legacy default font: the debug font's image,
    // which the debug overlay owns).
    GRTexture* directTexture = nullptr;

    // The texture the glyph quads sample and its texel size.
    struct QuadSource
    {
        GRTexture* texture = nullptr;
        float texelWidth = 0.0f, texelHeight = 0.0f;
        float originX = 0.0f, originY = 0.0f; // the page entry's position (0 for the glyph cache)
    };
    bool GetQuadSource(QuadSource& out) const;

  private:
    int32_t FindIndex(uint32_t code) const;

    // ---- sprite fonts (Font_Sprite.cpp) ----
    // The font's sprite, null when it is not a sprite font or the sprite is gone (nothing is drawn then).
    CSprite* SpriteForDrawing() const;
    // Frames drawn about their origin at the pen, which moves by the advance along (A, -B).
    void DrawSpriteLine(CSprite& s, float x, float y, const uint32_t* text, float A, float B, float X, float Y,
                        float angle, int32_t colour, float alpha);
    // Whole frames drawn by their top-left corner with the gradient of a line of the given length.
    void DrawSpriteLineColours(CSprite& s, float x, float y, const uint32_t* text, float X, float Y, float angle,
                               const int32_t colours[4], int32_t length, float alpha);
    void DrawSpriteLineTransformed(float x, float y, const uint32_t* text, float X, float Y, float angle,
                                   int32_t colour, float alpha);
    void DrawSpriteLineSpaced(CSprite& s, float x, float y, const uint32_t* text, int32_t colour, float alpha,
                              float spacing);
};

// The kerning pair of the glyph for the preceding code, or null.
const FontKerning* CFontPW_FindKerning(const CFontPW* font, uint32_t other, const FontGlyph* glyph);

// The corner colours (top-left, top-right, bottom-right, bottom-left) of a glyph covering [run, run + advance) of a
// line of the given length under the gradient c1..c4 (same order).
void Font_GradientColours(const int32_t c[4], float run, float advance, int32_t length, int32_t out[4]);

// A glyph record block owned by a font: 16 bytes plus 4 per kerning pair, zeroed.
FontGlyph* Font_NewGlyph(CFontPW& font, int32_t kerningCount);
