// The font class: defaults and clearing, the built-in default fonts, glyph lookup, kerning and measuring.
#include "Font/Font_Class.h"

#include "Drawing/Draw_Overlay.h"
#include "Font/Font_BuiltinData.h"
#include "Graphics/GRTexture.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kFallbackCode = 9647; // U+25AF, a hollow rectangle
}

// The block is 8 words of record plus 2 per kerning pair, so 3 pairs take 14 words, or 28 bytes.
// make_unique zeroes it, which leaves unset fields such as xOffset at 0. Each block is its own
// allocation, so the pointer survives growth of ownedGlyphs and dies in Clear. The caller still
// has to add the record to glyphs.
FontGlyph* Font_NewGlyph(CFontPW& font, int32_t kerningCount)
{
    const size_t words = 8 + 2 * size_t(std::max(kerningCount, 0));
    font.ownedGlyphs.push_back(std::make_unique<uint16_t[]>(words));
    auto* g = reinterpret_cast<FontGlyph*>(font.ownedGlyphs.back().get());
    g->kerningCount = int16_t(std::max(kerningCount, 0));
    return g;
}

CFontPW::CFontPW() = default;

CFontPW::~CFontPW()
{
    Clear();
}

// Runs at the start of both constructions below and in the destructor. The texture ids are freed
// before they are reset to -1, so a second call frees nothing twice. directTexture is only
// forgotten, because the font does not own it.
void CFontPW::Clear()
{
    cache.Clear();
    if (cacheTexture >= 0) Texture_Free(cacheTexture);
    if (ownedTexture >= 0) Texture_Free(ownedTexture);
    name.clear();
    pageEntry = nullptr;
    glyphs.clear();
    fileData.clear();
    slots.clear();
    ownedGlyphs.clear();
    ownedEntry.reset();
    ownedTexture = -1;
    directTexture = nullptr;
    size = 12.0f;
    ascenderOffset = ascender = 0;
    charset = antiAlias = 0;
    first = 32;
    last = 128;
    sprite = -1;
    textureWidth = textureHeight = 0;
    lineHeight = 0;
    cacheTexture = -1;
    glyphCount = 0;
    xScale = yScale = 1.0f;
    quadMargin = 0.0f;
    bold = italic = 0;
    valid = 1;
}

bool CFontPW::ConstructBuiltin(const BuiltinFontDescription& d)
{
    Clear();
    // The PNG is static data of the program: the texture reads it in place.
    ownedTexture = Texture_CreateFromBlob(d.png, d.pngSize);
    const TextureSlot* slot = Texture_Slot(ownedTexture);
    ownedEntry = std::make_unique<TexturePageEntry>();
    TexturePageEntry& e = *ownedEntry;
    e = TexturePageEntry{};
    // Without a texture slot the entry keeps a size of 0 and the font is still built.
    const int16_t w = slot ? slot->width : 0;
    const int16_t h = slot ? slot->height : 0;
    e.width = e.cropWidth = e.frameWidth = w;
    e.height = e.cropHeight = e.frameHeight = h;
    e.texture = int16_t(ownedTexture);
    pageEntry = &e;
    textureWidth = w;
    textureHeight = h;
    name = d.faceName ? d.faceName : "";
    size = float(d.size);
    bold = d.bold != 0;
    italic = d.italic != 0;
    first = d.packedFirst & 0xFFFF;
    // A zero byte leaves the default from Clear in place. Anti-aliasing is stored plus one so that
    // 0 can mean unset: 0x02000020 gives first 32, charset 0 and antiAlias 1.
    if ((d.packedFirst >> 16) & 0xFF) charset = int32_t((d.packedFirst >> 16) & 0xFF);
    if (d.packedFirst >> 24) antiAlias = int32_t(d.packedFirst >> 24) - 1;
    last = d.last;
    xScale = d.xScale;
    yScale = d.yScale;
    for (int32_t i = 0; i < d.glyphCount; ++i)
    {
        const BuiltinGlyph& b = d.glyphs[i];
        // A null pair list forces the count to 0, so the copy loop below never reads through it.
        FontGlyph* g = Font_NewGlyph(*this, b.kerning ? b.kerningCount : 0);
        g->code = uint16_t(b.code);
        g->x = b.x, g->y = b.y, g->width = b.width, g->height = b.height;
        g->advance = b.advance, g->xOffset = b.xOffset;
        for (int32_t k = 0; k < g->kerningCount; ++k)
            g->Kerning()[k] = {b.kerning[2 * k], b.kerning[2 * k + 1]};
        glyphs.push_back(g);
        lineHeight = std::max<int32_t>(lineHeight, g->height);
    }
    // FindIndex searches by halves and needs ascending codes.
    std::sort(glyphs.begin(), glyphs.end(), [](const FontGlyph* a, const FontGlyph* b) { return a->code < b->code; });
    glyphCount = int32_t(glyphs.size());
    return true;
}

// The texture id is borrowed: it goes into the page entry but not into ownedTexture, so Clear
// leaves that texture alone. The loop adds codes in ascending order, so no sort is needed.
bool CFontPW::ConstructLegacyDefault(const uint8_t (*table)[4], int32_t firstCode, int32_t lastCode, int32_t textureId)
{
    Clear();
    name = "debug";
    size = 10.0f;
    antiAlias = 3;
    quadMargin = 0.5f;
    first = uint32_t(firstCode);
    last = lastCode;
    ownedEntry = std::make_unique<TexturePageEntry>();
    TexturePageEntry& e = *ownedEntry;
    e = TexturePageEntry{};
    e.width = e.cropWidth = e.frameWidth = DEBUG_FONT_WIDTH;
    e.height = e.cropHeight = e.frameHeight = DEBUG_FONT_HEIGHT;
    e.texture = int16_t(textureId);
    pageEntry = &e;
    textureWidth = DEBUG_FONT_WIDTH;
    textureHeight = DEBUG_FONT_HEIGHT;
    for (int32_t code = firstCode; code <= lastCode; ++code)
    {
        // Rows count from firstCode: with a first code of 32, code 65 reads row 33.
        const uint8_t* t = table[code - firstCode];
        FontGlyph* g = Font_NewGlyph(*this, 0);
        g->code = uint16_t(code);
        g->x = t[0], g->y = t[1], g->width = t[2], g->height = t[3];
        g->advance = t[2];
        glyphs.push_back(g);
        lineHeight = std::max<int32_t>(lineHeight, g->height);
    }
    glyphCount = int32_t(glyphs.size());
    return true;
}

int32_t CFontPW::FindIndex(uint32_t code) const
{
    // Stored codes are 16 bits: a larger code point never matches one by truncation.
    if (code > 0xFFFF || glyphs.empty()) return -1;
    int32_t lo = 0, hi = int32_t(glyphs.size()) - 1;
    while (lo <= hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        const FontGlyph* g = glyphs[size_t(mid)];
        // A null entry counts as code 0, which sends the search for a nonzero code to its right.
        const uint32_t c = g ? g->code : 0;
        if (c == code && g) return mid;
        if (c < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// More than a lookup for run-time fonts: it can render into the cache and marks the cell as used
// this frame. The measuring methods come through here too, so measuring text also fills the cache.
FontGlyph* CFontPW::GetGlyph(uint32_t code)
{
    int32_t i = FindIndex(code);
    if (i < 0)
    {
        // The fallback itself was just searched for, so a second search would fail the same way.
        if (code == kFallbackCode) return nullptr;
        i = FindIndex(kFallbackCode);
        if (i < 0) return nullptr;
    }
    FontGlyph* g = glyphs[size_t(i)];
    if (IsRunTime())
    {
        const int32_t frame = g_DebugOverlay.frameCounter;
        // slots runs parallel to glyphs, so the glyph's index also finds its cell. Rendering may
        // give null; the glyph is returned all the same and only the time stamp is skipped.
        if (g->x == -1 && g->y == -1) slots[size_t(i)] = RenderGlyphToCache(g, frame, antiAlias != 0);
        if (GlyphCacheSlot* s = slots[size_t(i)]) s->lastUse = frame;
    }
    return g;
}

// Codes compare as signed 16-bit values, so 40000 is searched as -25536 and the pairs must be
// sorted in signed order.
const FontKerning* CFontPW_FindKerning(const CFontPW*, uint32_t other, const FontGlyph* glyph)
{
    if (!glyph || glyph->kerningCount <= 0) return nullptr;
    const int16_t o = int16_t(other);
    const FontKerning* k = glyph->Kerning();
    int32_t lo = 0, hi = glyph->kerningCount - 1;
    while (lo <= hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        if (k[mid].other == o) return &k[mid];
        if (k[mid].other < o)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int32_t CFontPW::GetCharAdvance(uint32_t code)
{
    const FontGlyph* g = GetGlyph(code);
    return g ? g->advance : 0;
}

// The sum is cut to an integer at every step, and kerning is not counted. Two glyphs of advance 7
// at scale 1.5 with separation 2 go 10, 12, 22, where TextWidthRange gives 23.
int32_t CFontPW::TextWidth(const uint32_t* text, int32_t separation)
{
    if (!text) return 0;
    int32_t w = 0;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        w = int32_t(float(g ? g->advance : 0) * xScale + float(w));
        if (p[1]) w = int32_t(float(w) + float(separation));
    }
    return w;
}

float CFontPW::TextWidthRange(const uint32_t* text, int32_t count, float spacing)
{
    if (!text) return 0.0f;
    float w = 0.0f;
    for (int32_t i = 0; i < count && text[i]; ++i)
    {
        const FontGlyph* g = GetGlyph(text[i]);
        w += float(g ? g->advance : 0) * xScale;
        // Looks at the text, not at count: 2 characters of a longer text get two spacings, the
        // whole of a 2-character text gets one. Reading one ahead stays within the text, since
        // text[i] is not the terminator.
        if (text[i + 1]) w += spacing;
    }
    return w;
}

int64_t CFontPW::GetTexture() const
{
    if (pageEntry) return int64_t(reinterpret_cast<uintptr_t>(pageEntry));
    return cacheTexture;
}

// The id is held in two places and both are reset, so a later Clear does not free it again.
// ownedTexture is untouched.
void CFontPW::ReleaseTexture()
{
    if (cacheTexture >= 0) Texture_Free(cacheTexture);
    cacheTexture = -1;
    cache.texture = -1;
}

// Sources are tried in the order direct texture, page entry, glyph cache. On false the line
// drawing methods return without drawing.
bool CFontPW::GetQuadSource(QuadSource& out) const
{
    if (directTexture)
    {
        out.texture = directTexture;
        // The lower bound of 1 avoids a division by zero for an empty texture.
        out.texelWidth = 1.0f / float(std::max(directTexture->width, 1));
        out.texelHeight = 1.0f / float(std::max(directTexture->height, 1));
        out.originX = out.originY = 0.0f;
        return true;
    }
    const int32_t id = pageEntry ? pageEntry->texture : cacheTexture;
    const TextureSlot* s = Texture_GetForDraw(id);
    if (!s || !s->texture) return false;
    out.texture = s->texture;
    out.texelWidth = s->texelWidth;
    out.texelHeight = s->texelHeight;
    // Glyph positions are relative to the page entry, so its corner is added when texture
    // coordinates are made; cache cells already count from the texture's corner.
    out.originX = pageEntry ? float(pageEntry->x) : 0.0f;
    out.originY = pageEntry ? float(pageEntry->y) : 0.0f;
    return true;
}
