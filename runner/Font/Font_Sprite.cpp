// Sprite fonts: one glyph per frame of a sprite (the frame index kept in the glyph's width field), and the lines of
// such a font drawn frame by frame through the sprite table's draw family.
#include "Font/Font_Class.h"

#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Table.h"
#include "Value/UTF8.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// The frame's horizontal extent: its page entry's trimmed box when proportional, else the whole sprite.
void Extent(CSprite& s, int32_t frame, bool proportional, float& left, float& right)
{
    if (proportional && frame < s.m_frameCount)
        if (const TexturePageEntry* e = s.Entry(frame))
        {
            left = float(e->xOffset);
            right = float(e->xOffset + e->cropWidth);
            return;
        }
    left = 0.0f;
    right = float(s.m_width);
}

} // namespace

bool CFontPW::ConstructFromSprite(int32_t spriteIndex, const char* characters, bool proportional, int32_t separation)
{
    Clear();
    CSprite* s = Sprite_Get(spriteIndex);
    if (s) name = Sprite_GetName(spriteIndex);
    // Only frames on texture pages can be drawn as glyphs (skeleton and vector sprites have none here).
    if (!s || s->m_kind != SPRITE_KIND_BITMAP || s->m_frameCount <= 0 || !s->m_entries)
    {
        valid = 0;
        return false;
    }
    std::vector<uint32_t> codes;
    for (const char* p = characters ? characters : ""; *p;)
        codes.push_back(UTF8_GetChar(&p));
    const size_t n = std::min(codes.size(), size_t(s->m_frameCount));
    codes.resize(n);
    const bool appendSpace = std::find(codes.begin(), codes.end(), 32u) == codes.end();
    if (appendSpace) codes.push_back(32);

    int16_t widest = 0;
    FontGlyph* space = nullptr;
    for (size_t j = 0; j < codes.size(); ++j)
    {
        FontGlyph* g = Font_NewGlyph(*this, 0);
        float left, right;
        Extent(*s, int32_t(j), proportional, left, right);
        // Stored codes are 16 bits; a larger code point keeps a code no text can match.
        g->code = uint16_t(codes[j] > 0xFFFF ? 0xFFFF : codes[j]);
        g->width = int16_t(j);
        g->height = int16_t(s->m_height);
        g->advance = int16_t(int32_t(right - left + float(separation)));
        g->xOffset = int16_t(int32_t(-left));
        if (appendSpace && j + 1 == codes.size())
            space = g;
        else if (codes[j] != 32)
            widest = std::max(widest, g->advance);
        glyphs.push_back(g);
    }
    if (space) space->advance = widest;
    lineHeight = s->m_height;
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->code < b->code; });
    glyphCount = int32_t(glyphs.size());
    first = glyphs.front()->code;
    last = int32_t(first) + glyphCount;
    sprite = spriteIndex;
    return true;
}

CSprite* CFontPW::SpriteForDrawing() const
{
    return IsSprite() ? Sprite_Get(sprite) : nullptr;
}

void CFontPW::DrawSpriteLine(CSprite& s, float x, float y, const uint32_t* text, float A, float B, float X, float Y,
                             float angle, int32_t colour, float alpha)
{
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (!g) continue;
        if (*p != 32)
            s.Draw(float(g->width), x + float(g->xOffset) * A, y - float(g->xOffset) * B, X, Y, angle, colour, alpha);
        x += float(g->advance) * A;
        y -= float(g->advance) * B;
    }
}

void CFontPW::DrawSpriteLineColours(CSprite& s, float x, float y, const uint32_t* text, float X, float Y, float angle,
                                    const int32_t colours[4], int32_t length, float alpha)
{
    const float r = angle * 3.1415927f / 180.0f;
    const float C = std::sin(r) * X, D = std::cos(r) * X;
    float run = 0.0f;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (!g) continue;
        const float advance = float(g->advance) * xScale;
        if (*p != 32)
        {
            int32_t c[4];
            Font_GradientColours(colours, run, advance, length, c);
            s.DrawGeneral(g->width, 0.0f, 0.0f, float(s.m_width), float(s.m_height), x + float(g->xOffset) * D,
                          y - float(g->xOffset) * C, X, Y, angle, c[0], c[1], c[2], c[3], alpha);
        }
        run += advance;
        x += float(g->advance) * D;
        y -= float(g->advance) * C;
    }
}

void CFontPW::DrawSpriteLineSpaced(CSprite& s, float x, float y, const uint32_t* text, int32_t colour, float alpha,
                                   float spacing)
{
    x += float(s.m_xOrigin) * xScale;
    y += float(s.m_yOrigin) * yScale;
    for (const uint32_t* p = text; *p; ++p)
    {
        const FontGlyph* g = GetGlyph(*p);
        if (!g) continue;
        if (*p != 32) s.Draw(float(g->width), x + float(g->xOffset) * xScale, y, xScale, yScale, 0.0f, colour, alpha);
        x += float(g->advance) * xScale + spacing;
    }
}

void CFontPW::DrawSpriteLineTransformed(float x, float y, const uint32_t* text, float X, float Y, float angle,
                                        int32_t colour, float alpha)
{
    CSprite* s = SpriteForDrawing();
    if (!s) return;
    if (std::fabs(angle) < 0.001f)
    {
        DrawSpriteLine(*s, x, y - float(ascenderOffset) * Y, text, X, 0.0f, X, Y, angle, colour, alpha);
        return;
    }
    // Each frame turns about its own origin, which sits on the pen as in the unrotated line: the pen does not move
    // by the origin first (that would shift the line by the rotated origin once the angle passes the threshold, and
    // away from where the four-colour variant draws it).
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r), cs = std::cos(r);
    x -= sn * Y * float(ascenderOffset);
    y -= cs * Y * float(ascenderOffset);
    DrawSpriteLine(*s, x, y, text, cs * X, sn * X, X, Y, angle, colour, alpha);
}
