// The draw state and the colour arithmetic of scripts.
#include "Drawing/Draw_State.h"

#include "Base/GameOptions.h"

#include <algorithm>
#include <cmath>

// Holds the one draw state the drawing code shares and converts script colours to and from it. A
// colour word has red in the low byte, then green, blue and alpha on top. The alpha is also kept
// on its own, so a function that changes one of the two has to keep the other in step. Circle
// precision is stored together with sine and cosine tables built for it. Corner colours for quads
// come from buffers inside the state, with a cache for white.
DrawState g_DrawState;

namespace
{

// Fills p + 1 entries, so the last angle is a full turn and closes the circle on the first point.
// p must be from 1 to DRAW_MAX_PRECISION to stay inside the tables.
void BuildTables(int32_t p)
{
    g_DrawState.precision = p;
    for (int32_t i = 0; i <= p; ++i)
    {
        const float angle = float(2 * i) * 3.1415927f / float(p);
        g_DrawState.cosTable[i] = std::cos(angle);
        g_DrawState.sinTable[i] = std::sin(angle);
    }
}

} // namespace

uint32_t Colour_UnitToByte(float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Cuts off instead of rounding: 0.5 gives 127.5 and so 127.
    return uint32_t(alpha * 255.0f);
}

int32_t Colour_MakeRGB(int32_t r, int32_t g, int32_t b)
{
    // The parts are added without masking, so a part above 255 carries into the next: red 300
    // leaves 44 in red and adds 1 to green. Colour_MakeRGBBytes drops the excess instead.
    return int32_t(uint32_t(b) << 16) + g * 256 + r;
}

int32_t Colour_MakeRGBBytes(int32_t r, int32_t g, int32_t b)
{
    return ((b & 255) << 16) | ((g & 255) << 8) | (r & 255);
}

HSVTriple Colour_ToHSV(int32_t colour)
{
    const float r = float(Colour_GetRed(colour)) / 255.0f;
    const float g = float(Colour_GetGreen(colour)) / 255.0f;
    const float b = float(Colour_GetBlue(colour)) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    // Black has mx 0 and gets saturation 0 without the division; grey gets 0 too, and the hue
    // step, which divides by d, is then skipped.
    const float s = mx == 0.0f ? 0.0f : d / mx;
    float h = 0.0f;
    if (s != 0.0f)
    {
        // The largest channel picks the third of the colour circle. Red 1, green 0.5, blue 0 gives
        // 30 degrees, stored as 21.25 on the 0 to 255 scale.
        if (r == mx)
            h = 60.0f * (g - b) / d;
        else if (g == mx)
            h = 60.0f * (b - r) / d + 120.0f;
        else
            h = 60.0f * (r - g) / d + 240.0f;
        // With red largest and blue above green the angle is negative: magenta gives -60, which
        // becomes 300.
        if (h < 0.0f) h += 360.0f;
    }
    return Colour_MakeHSVTriple(h * 255.0f / 360.0f, s * 255.0f, mx * 255.0f);
}

HSVTriple Colour_MakeHSVTriple(float h, float s, float v)
{
    return {std::clamp(h, 0.0f, 255.0f), std::clamp(s, 0.0f, 255.0f), std::clamp(v, 0.0f, 255.0f)};
}

int32_t Colour_FromHSV(const HSVTriple& hsv)
{
    float H = hsv.h * 360.0f / 255.0f;
    // Hue 255 is a full turn and means red again. Left at 360 it would reach sector 6 with f 0 and
    // come out as magenta.
    if (H == 360.0f) H = 0.0f;
    const float S = hsv.s / 255.0f, V = hsv.v / 255.0f;
    float r, g, b;
    if (S == 0.0f)
        r = g = b = V;
    else
    {
        H /= 60.0f;
        // The 60 degree sector, 0 to 5; f is the way through it, along which one channel rises or
        // falls between p and V.
        const int32_t i = int32_t(H);
        const float f = H - float(i);
        const float p = V * (1.0f - S), q = V * (1.0f - S * f), t = V * (1.0f - S * (1.0f - f));
        switch (i)
        {
        case 0:
            r = V, g = t, b = p;
            break;
        case 1:
            r = q, g = V, b = p;
            break;
        case 2:
            r = p, g = V, b = t;
            break;
        case 3:
            r = p, g = q, b = V;
            break;
        case 4:
            r = t, g = p, b = V;
            break;
        default:
            r = V, g = p, b = q;
            break;
        }
    }
    auto channel = [](float x)
    {
        // Rounds to nearest, so 0.5 gives 128 here but 127 in Colour_UnitToByte.
        const float scaled = x * 255.0f + 0.5f;
        if (scaled >= 255.0f) return 255;
        if (scaled < 0.0f) return 0;
        return int32_t(scaled);
    };
    return channel(r) + channel(g) * 256 + channel(b) * 65536;
}

int32_t Colour_Merge(int32_t c1, int32_t c2, float t)
{
    int32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const float a = float((c1 >> shift) & 255), b = float((c2 >> shift) & 255);
        // Each channel is mixed on its own; t 0 gives c1 and t 1 gives c2. Bits 24 to 31 of both
        // colours are ignored and come out 0.
        const float mixed = a * (1.0f - t) + b * t;
        out |= int32_t(uint32_t(std::lrintf(mixed)) & 255u) << shift;
    }
    return out;
}

uint32_t Draw_SetColour(int32_t colour)
{
    g_DrawState.colour = (g_DrawState.alpha << 24) | (uint32_t(colour) & 0xFFFFFFu);
    return g_DrawState.colour;
}

uint32_t Draw_SetAlpha(float alpha)
{
    g_DrawState.alpha = Colour_UnitToByte(alpha);
    g_DrawState.colour = Colour_CombineAlpha(g_DrawState.colour, g_DrawState.alpha);
    return g_DrawState.colour;
}

float Draw_GetAlpha()
{
    return float(g_DrawState.alpha) / 255.0f;
}

void Draw_SetColourWord(uint32_t word)
{
    g_DrawState.colour = word;
    // Keeps the separate alpha equal to the word's top byte, as the next Draw_SetColour builds its
    // word from it.
    g_DrawState.alpha = word >> 24;
}

void Draw_SetCirclePrecision(int32_t n)
{
    int32_t p = std::max(n, 4);
    // Rounds down to a multiple of 4 in the range 4 to 64: 30 becomes 28, 100 becomes 64.
    p = p > DRAW_MAX_PRECISION ? DRAW_MAX_PRECISION : p & ~3;
    BuildTables(p);
}

int32_t Draw_GetCirclePrecision()
{
    return g_DrawState.precision;
}

void Draw_ResetCirclePrecision()
{
    BuildTables(24);
}

const uint32_t* Draw_GetQuadColours(int32_t colour, float alpha)
{
    DrawState& s = g_DrawState;
    int32_t scaled = int32_t(alpha * 255.0f);
    const uint32_t a = uint32_t(std::clamp(scaled, 0, 255));
    if ((uint32_t(colour) & 0xFFFFFFu) == 0xFFFFFFu)
    {
        // The white words are rebuilt when alpha has moved noticeably. The starting value -1 lies
        // outside the normal range, so the first ordinary request builds them.
        if (std::fabs(alpha - s.cachedAlpha) > 0.0001f)
        {
            s.cachedAlpha = alpha;
            // Bits 0 and 16, the lowest of red and blue, are cleared to carry the corner number:
            // corners 0 to 3 get neither, bit 0, bit 16 and both.
            const uint32_t w = (a << 24) | 0xFFFFFFu, c = w & ~0x10001u;
            s.whitePlain[0] = s.whitePlain[1] = s.whitePlain[2] = s.whitePlain[3] = w;
            s.whiteIds[0] = c;
            s.whiteIds[1] = c | 1u;
            s.whiteIds[2] = c | 0x10000u;
            s.whiteIds[3] = w;
        }
        return s.cornerIds ? s.whiteIds : s.whitePlain;
    }
    const uint32_t w = (a << 24) | (uint32_t(colour) & 0xFFFFFFu);
    if (s.cornerIds)
    {
        const uint32_t c = w & ~0x10001u;
        s.shared[0] = c;
        s.shared[1] = c | 1u;
        s.shared[2] = c | 0x10000u;
        s.shared[3] = c | 0x10001u;
    }
    else
        s.shared[0] = s.shared[1] = s.shared[2] = s.shared[3] = w;
    return s.shared;
}

void Draw_ResetState()
{
    // The fresh state has empty circle tables and an empty white cache, so the two calls below
    // must follow.
    g_DrawState = DrawState{};
    Draw_ResetCirclePrecision();
    Draw_GetQuadColours(0xFFFFFF, 1.0f);
}

void Draw_ResetToDefaultColour()
{
    g_DrawState.alpha = 255;
    g_DrawState.colour = uint32_t(g_DrawState.defaultColour);
}

void Draw_UseOptionsColour(int32_t colour)
{
    // Leaves the separate alpha alone; Draw_PrepareGameColour brings it into line afterwards.
    g_DrawState.defaultColour = colour;
    g_DrawState.colour = uint32_t(colour);
}

void Draw_PrepareGameColour()
{
    if (g_GameOptions.drawColourSet)
        Draw_UseOptionsColour(int32_t(g_GameOptions.drawColour));
    else
        g_DrawState.colour = uint32_t(g_DrawState.defaultColour);
    g_DrawState.alpha = g_DrawState.colour >> 24;
}
