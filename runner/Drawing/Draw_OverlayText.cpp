// The debug overlay's text in its own bitmap font (the built-in debug font), and its banner.
#include "Drawing/Draw_Overlay.h"

#include "Drawing/Draw_State.h"
#include "Font/Font_BuiltinData.h"
#include "Graphics/VertexBuilder.h"
#include "Object/Object_Main.h"
#include "DataFile/LoadedGame.h"
#include "Base/GameOptions.h"
#include "Texture/Texture_Builtin.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

GRTexture* g_debugFont = nullptr;

const uint8_t* Entry(uint8_t c)
{
    return c >= DEBUG_FONT_FIRST && c <= DEBUG_FONT_LAST ? g_DebugFontTable[c - DEBUG_FONT_FIRST] : nullptr;
}

int32_t Truncate(float v)
{
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

} // namespace

GRTexture* DebugOverlay_FontTexture()
{
    // Made once for the whole process: the record lives as long as the program's image it reads.
    if (!g_debugFont) g_debugFont = Texture_CreateFromEmbedded(BUILTIN_IMAGE_DEBUG_FONT);
    return g_debugFont;
}

int32_t DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text,
                              int32_t maxLength)
{
    if (!text || maxLength <= 0) return 0;
    const int32_t n = int32_t(strnlen(text, size_t(maxLength)));
    if (n == 0) return 0;
    auto* v =
        static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, DebugOverlay_FontTexture(), 24, 6 * n));
    if (!v) return 0;
    const float x0 = float(Truncate(x)), y0 = float(Truncate(y));
    float pen = x0;
    int32_t used = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint8_t c = uint8_t(text[i]);
        if (c == '\t')
        {
            pen = float(int32_t((pen + 63.0f) / 64.0f) * 64);
            continue;
        }
        const uint8_t* e = Entry(c);
        if (!e) continue;
        if (c == ' ')
        {
            pen += float(e[2]) * sx;
            continue;
        }
        const float l = pen, t = y0, r = pen + float(e[2]) * sx, b = y0 + float(e[3]) * sy;
        const float uL = float(e[0]) / 256.0f, vT = float(e[1]) / 128.0f;
        const float uR = uL + float(e[2]) / 256.0f, vB = vT + float(e[3]) / 128.0f;
        TexturedVertex* q = v + 6 * used++;
        q[0] = {uL, vT, colour, l, t, 0.7f};
        q[1] = {uR, vT, colour, r, t, 0.7f};
        q[2] = {uR, vB, colour, r, b, 0.7f};
        q[3] = q[2];
        q[4] = {uL, vB, colour, l, b, 0.7f};
        q[5] = q[0];
        pen = r;
    }
    if (used < n) VertexBuilder_ReturnVerts(6 * (n - used));
    return Truncate(pen - x);
}

int32_t DebugOverlay_TextWidth(const char* text, int32_t maxLength)
{
    int32_t w = 0;
    for (int32_t i = 0; text && text[i] && i < maxLength; ++i)
        if (const uint8_t* e = Entry(uint8_t(text[i]))) w += e[2];
    return w;
}

int32_t DebugOverlay_LineHeight()
{
    return Entry('@')[3] + 2;
}

int32_t DebugOverlay_DrawTextFormatted(float x, float y, uint32_t colour, const char* format, ...)
{
    char buffer[2048];
    va_list a;
    va_start(a, format);
    std::vsnprintf(buffer, sizeof buffer, format, a);
    va_end(a);
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, buffer, int32_t(sizeof buffer));
}

int32_t DebugOverlay_DrawTextCentred(float y, int32_t width, uint32_t colour, const char* format, ...)
{
    char buffer[2048];
    va_list a;
    va_start(a, format);
    std::vsnprintf(buffer, sizeof buffer, format, a);
    va_end(a);
    const float x = float(width + 1 - DebugOverlay_TextWidth(buffer, int32_t(sizeof buffer))) * 0.5f;
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, buffer, int32_t(sizeof buffer));
}

int32_t DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    char buffer[2048];
    va_list a;
    va_start(a, format);
    std::vsnprintf(buffer, sizeof buffer, format, a);
    va_end(a);
    const int32_t n = int32_t(sizeof buffer);
    DebugOverlay_DrawText(x - 1, y - 1, 1.0f, 1.0f, outline, buffer, n);
    DebugOverlay_DrawText(x + 1, y - 1, 1.0f, 1.0f, outline, buffer, n);
    DebugOverlay_DrawText(x - 1, y + 1, 1.0f, 1.0f, outline, buffer, n);
    DebugOverlay_DrawText(x + 1, y + 1, 1.0f, 1.0f, outline, buffer, n);
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, buffer, n) + 2;
}

void DebugOverlay_DrawBanner(int32_t W)
{
    const DebugOverlayState& s = g_DebugOverlay;
    DebugOverlay_DrawRect(0, 0, float(W), 100, 0xC0000000u);
    const char mark = g_ObjectSpriteNote ? '*' : ' ';
    DebugOverlay_DrawTextCentred(40, W, 0xFFFFFFFFu, "Quorvant Runner v%d.%d(%d)[%s]%c", 2022, 0, 2, "r49", mark);
    if (g_LoadedGame.firstPass.hasHeader)
    {
        DataReader r(g_LoadedGame.image, "GEN8");
        const char* game = r.Text(g_LoadedGame.firstPass.header.word1);
        DebugOverlay_DrawTextCentred(54, W, 0xFFFFFFFFu, "Game : %s v%d.%d", game ? game : "",
                                     g_GameOptions.versionMajor, g_GameOptions.versionMinor);
    }
    DebugOverlay_DrawTextFormatted(float(W - 80), 80, 0xFFFFFFFFu, "CLOSE");
    if (s.flags & OVERLAY_MENU)
    {
        DebugOverlay_DrawTextFormatted(10, 10, 0xFFFFFFFFu, (s.flags & OVERLAY_TIMEBARS) ? "FPS : ON" : "FPS : OFF");
        DebugOverlay_DrawTextFormatted(10, 30, 0xFFFFFFFFu, (s.flags & OVERLAY_AUDIO) ? "AUDIO : ON" : "AUDIO : OFF");
    }
}
