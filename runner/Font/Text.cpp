// The text state, line splitting with word wrap, the four drawing variants and measuring.
#include "Font/Text.h"

#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_State.h"
#include "Font/Font_BuiltinData.h"
#include "Font/Font_Class.h"
#include "Font/Font_Table.h"
#include "Platform/Console.h"
#include "DataFile/LoadedGame.h"
#include "Value/UTF8.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{

// Splits a UTF-8 text into lines of code points and draws or measures them with the current font
// and alignments. A drawing or measuring call first takes up the font with Text_SelectFont;
// Text_SplitLines then decodes the text into a list and cuts it there with zeros, and the call
// walks the nodes. That order matters, since wrapping measures with the font selected last. The
// setters change g_text, which these calls read. Lines point into their list's buffer and end with
// it; cleared lists leave buffer and nodes in g_spare.
struct TextState
{
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    std::unique_ptr<CFontPW> defaultFont;
    // Not owned: points into the font table or at defaultFont, so it is cleared wherever
    // defaultFont is destroyed.
    CFontPW* selected = nullptr;
};
TextState g_text;

constexpr uint32_t kTextMarker = 0x00FFFF00u;

TextDrawWatcher g_watcher = nullptr;

// The watcher told of one drawing, before and after it.
struct Watched
{
    Watched(const char* text, float x, float y) : m_text(text), m_x(x), m_y(y)
    {
        if (g_watcher) g_watcher(m_text, m_x, m_y, false);
    }
    ~Watched()
    {
        if (g_watcher) g_watcher(m_text, m_x, m_y, true);
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    const char* m_text;
    float m_x, m_y;
};

// Time-bar marker "Text" for the length of one drawing.
struct TextMarker
{
    TextMarker() { DebugOverlay_PushTimeBar(kTextMarker, "Text"); }
    ~TextMarker() { DebugOverlay_PopTimeBar(); }
    TextMarker(const TextMarker&) = delete;
    TextMarker& operator=(const TextMarker&) = delete;
};

bool IsBreak(uint32_t c)
{
    return c == 13 || c == 10;
}

// A negative separation means the font's line height; 0 is a real distance and puts all lines at
// the same y.
int32_t Spacing(CFontPW& f, int32_t separation)
{
    return separation >= 0 ? separation : f.GetLineHeight();
}

int32_t AlignOffset(int32_t width)
{
    return g_text.halign == 1 ? -(width / 2) : g_text.halign == 2 ? -width : 0;
}

// The decoding buffer and the line nodes of finished lists, kept for the next text: the texts a frame draws again
// every frame ask the memory manager for nothing. The largest buffer is kept, and up to kSpareNodes nodes.
constexpr int32_t kSpareNodes = 64;
struct Spare
{
    // Null while a list has borrowed it; capacity is 0 for that time, so a second list allocates
    // its own.
    std::unique_ptr<uint32_t[]> buffer;
    int32_t capacity = 0;
    TextLineNode* nodes = nullptr;
    int32_t nodeCount = 0;
};
Spare g_spare;

} // namespace

void TextLineList::Clear()
{
    for (TextLineNode* n = head; n;)
    {
        TextLineNode* next = n->next;
        if (g_spare.nodeCount < kSpareNodes)
        {
            n->next = g_spare.nodes;
            g_spare.nodes = n;
            ++g_spare.nodeCount;
        }
        else
            delete n;
        n = next;
    }
    head = tail = nullptr;
    count = 0;
    if (buffer && capacity > g_spare.capacity)
    {
        g_spare.buffer = std::move(buffer);
        g_spare.capacity = capacity;
    }
    buffer.reset();
    capacity = 0;
    length = 0;
}

// Adds at the tail, so the list stays in text order. The text is not copied: it must lie in the
// list's buffer and end with a zero.
TextLineNode* TextLineList::Append(uint32_t* text)
{
    TextLineNode* n;
    if (g_spare.nodes)
    {
        // The spare chain moves on before the node is reset, as the reset clears next along with
        // the old line's values.
        n = g_spare.nodes;
        g_spare.nodes = n->next;
        --g_spare.nodeCount;
        *n = TextLineNode{};
    }
    else
        n = new TextLineNode();
    n->text = text;
    if (tail)
        tail->next = n;
    else
        head = n;
    tail = n;
    ++count;
    return n;
}

// ---- state ----

void Text_SetFont(int32_t font)
{
    // An unused index falls back to -1, with the default font made at once. The selected font
    // stays as it was until the next Text_SelectFont.
    if (Font_Exists(font))
        g_text.font = font;
    else
    {
        Text_CreateDefaultFont();
        g_text.font = -1;
    }
}

void Text_SetHalign(int32_t align)
{
    g_text.halign = align == 1 || align == 2 ? align : 0;
}

void Text_SetValign(int32_t align)
{
    g_text.valign = align == 1 || align == 2 ? align : 0;
}

int32_t Text_GetFont()
{
    return g_text.font;
}

int32_t Text_GetHalign()
{
    return g_text.halign;
}

int32_t Text_GetValign()
{
    return g_text.valign;
}

void Text_Reset()
{
    g_text.font = -1;
    g_text.halign = g_text.valign = 0;
    g_text.selected = nullptr;
    Draw_ResetToDefaultColour();
}

void Text_ForgetDefaultFont()
{
    g_text.defaultFont.reset();
    g_text.selected = nullptr;
}

void Text_Shutdown()
{
    g_text.defaultFont.reset();
    Text_Reset();
}

// Made once and kept. The game's version picks the built-in or the legacy glyphs at that moment,
// so another game needs Text_ForgetDefaultFont first.
CFontPW* Text_CreateDefaultFont()
{
    if (g_text.defaultFont) return g_text.defaultFont.get();
    auto font = std::make_unique<CFontPW>();
    if (g_LoadedGame.firstPass.header.Version2())
        font->ConstructBuiltin(g_BuiltinFontDescription);
    else
    {
        font->ConstructLegacyDefault(g_DebugFontTable, DEBUG_FONT_FIRST, DEBUG_FONT_LAST, -1);
        font->directTexture = DebugOverlay_FontTexture();
    }
    g_text.defaultFont = std::move(font);
    return g_text.defaultFont.get();
}

// Looks the index up afresh for each operation, so a font replaced since the last one is taken up.
// When the table gives null the default font steps in, while g_text.font keeps its index.
CFontPW* Text_SelectFont()
{
    CFontPW* f = Font_Get(g_text.font);
    g_text.selected = f ? f : Text_CreateDefaultFont();
    return g_text.selected;
}

// Returns the last selection even if Text_SetFont has changed the index since; a caller that needs
// the current font calls Text_SelectFont first.
CFontPW* Text_SelectedFont()
{
    return g_text.selected ? g_text.selected : Text_SelectFont();
}

// The no-break spaces 160, 8199 and 8239 are left out, so wrapping does not cut a line at them.
// Zero counts as white space.
bool Text_IsWhitespace(uint32_t c)
{
    switch (c)
    {
    case 0:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 32:
    case 133:
    case 5760:
    case 6158:
    case 8232:
    case 8233:
    case 8287:
    case 12288:
        return true;
    default:
        return (c >= 8192 && c <= 8198) || (c >= 8200 && c <= 8205);
    }
}

// ---- lines ----

void Text_Decode(const char* text, TextLineList& list)
{
    // Comes first so that the list's own old buffer can become the spare taken below.
    list.Clear();
    const int32_t n = text ? UTF8_Length(text) : 0;
    // The final zero needs a place too, hence the strict test: 5 code points need a capacity of 6.
    if (g_spare.capacity > n)
    {
        list.buffer = std::move(g_spare.buffer);
        list.capacity = g_spare.capacity;
        g_spare.capacity = 0;
    }
    else
    {
        list.buffer = std::make_unique<uint32_t[]>(size_t(n) + 1);
        list.capacity = n + 1;
    }
    const char* p = text;
    int32_t k = 0;
    while (p && *p && k < n)
        list.buffer[size_t(k++)] = UTF8_GetChar(&p);
    list.buffer[size_t(k)] = 0;
    list.length = k;
}

// Cuts the decoded text in place. s is the start of the current line, p the scan position and ch a
// character an earlier scan stopped at, kept to recognise break pairs. An empty text gives no
// lines, and a break at the very end adds no empty one. A negative width turns wrapping off.
void Text_SplitLines(const char* text, int32_t wrapWidth, TextLineList& list)
{
    Text_Decode(text, list);
    const int32_t n = list.length;
    if (n == 0) return;
    uint32_t* b = list.buffer.get();
    const bool wrap = wrapWidth >= 0;
    const int32_t W = wrap ? wrapWidth : 10000000;
    CFontPW* font = wrap ? Text_SelectedFont() : nullptr;
    int32_t s = 0, p = 0;
    uint32_t ch = b[0];
    while (s < n)
    {
        int32_t sum = 0;
        if (!wrap)
        {
            while (p < n && !IsBreak(b[p]))
                ++p;
            const uint32_t at = b[p];
            // Passes over the second half of a break pair. With a, 13, 10, b the line a leaves 13
            // in ch, the 10 is skipped here, and b follows with no empty line between.
            if ((ch == 10 && at == 13) || (ch == 13 && at == 10))
            {
                s = p = p + 1;
                continue;
            }
            ch = at;
        }
        else
        {
            while (p < n && sum < W && b[p] == 32)
            {
                sum += font->GetCharAdvance(32);
                ++p;
            }
            const int32_t words = p;
            while (p < n && sum < W && !IsBreak(b[p]))
            {
                sum += font->GetCharAdvance(b[p]);
                ++p;
            }
            const uint32_t at = b[p];
            if ((ch == 10 && at == 13) || (ch == 13 && at == 10))
            {
                s = p = p + 1;
                continue;
            }
            if (p > words) ch = at;
            // The break lies inside the text when the last character overflowed the width, or when the width was
            // reached exactly before a character that is not a line break (that character must not be lost).
            if (sum > W) --p;
            // The line is full inside the text. With advances of 10 and W 35, "ab cd" stops at a
            // sum of 40, steps back to c, finds the space before it and gives "ab", then "cd".
            if (p < n && !IsBreak(b[p]))
            {
                // Not even the first character fits; going on would overwrite it with a zero.
                // Lines already found stay in the list.
                if (p == s)
                {
                    const std::string whole(text ? text : "");
                    g_MainConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n",
                                          whole.c_str(), W, "");
                    return;
                }
                if (!Text_IsWhitespace(b[p]) && p > s)
                {
                    // Back to the last space (32 only). A word with none before it stays whole and
                    // runs past the width: "hello" at W 45 with advances of 10 is one line of 50.
                    int32_t q = p - 1;
                    while (q > s && b[q] != 32)
                        --q;
                    if (q > s)
                        p = q;
                    else
                        while (p < n && !Text_IsWhitespace(b[p]))
                            ++p;
                }
            }
        }
        // Wrapped lines lose their trailing white space, so it does not shift centred or
        // right-aligned ones. p still marks the separator, and the next line starts after it.
        int32_t end = p;
        if (wrap)
            while (end > s && Text_IsWhitespace(b[end - 1]))
                --end;
        b[end] = 0;
        if (p < n) b[p] = 0;
        list.Append(b + s);
        s = p = p + 1;
    }
}

// ---- drawing ----

void Text_SetDrawWatcher(TextDrawWatcher watcher)
{
    g_watcher = watcher;
}

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width)
{
    TextMarker marker;
    Watched watched(text, x, y);
    CFontPW* f = Text_SelectFont();
    TextLineList lines;
    Text_SplitLines(text, width, lines);
    const int32_t h = f->GetLineHeight(), s = Spacing(*f, separation), n = lines.count;
    // The block is one line height plus n - 1 separations. With h 20, s 30 and n 3 it is 80 high,
    // so y moves up by 10 + 30 = 40 here and by 80 for the bottom.
    if (g_text.valign == 1)
    {
        y -= float(h / 2);
        y -= float(((n - 1) * s) / 2);
    }
    else if (g_text.valign == 2)
    {
        y -= float(h);
        y -= float((n - 1) * s);
    }
    const int32_t colour = int32_t(Draw_GetColour() & 0xFFFFFFu);
    const float alpha = Draw_GetAlpha();
    for (TextLineNode* l = lines.head; l; l = l->next, y += float(s))
        if (l->text[0]) f->DrawLine(x + float(AlignOffset(f->TextWidth(l->text, 0))), y, l->text, colour, alpha);
}

void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, int32_t c1, int32_t c2,
                     int32_t c3, int32_t c4, float alpha)
{
    Watched watched(text, x, y);
    CFontPW* f = Text_SelectFont();
    TextLineList lines;
    Text_SplitLines(text, width, lines);
    const int32_t s = Spacing(*f, separation), n = lines.count;
    // Here the block counts as n * s, unlike in Text_Draw: s 30 and n 3 give 45 for the middle and
    // 90 for the bottom, whatever the line height.
    if (g_text.valign == 1)
        y -= float((n * s) / 2);
    else if (g_text.valign == 2)
        y -= float(n * s);
    for (TextLineNode* l = lines.head; l; l = l->next, y += float(s))
        if (l->text[0])
            f->DrawLineColours(x + float(AlignOffset(f->TextWidth(l->text, 0))), y, l->text, c1, c2, c3, c4, alpha);
}

namespace
{

// Places the lines of a rotated and scaled text and leaves the glyphs to draw, which gets the
// font, the line's start and the glyph scale. The angle is in degrees, and since y grows downwards
// a positive one turns anticlockwise.
template <class DrawOne>
void DrawTransformedLines(float x, float y, const char* text, int32_t separation, int32_t width, float sx, float sy,
                          float angle, DrawOne draw)
{
    CFontPW* f = Text_SelectFont();
    TextLineList lines;
    Text_SplitLines(text, width, lines);
    const float r = angle * 3.1415927f / 180.0f;
    const float sn = std::sin(r), cs = std::cos(r);
    const float s = float(Spacing(*f, separation));
    // The step from line to line, turned with the text: at 90 degrees dy is about 0 and dx is sy *
    // s, so lines follow each other to the right.
    const float dy = cs * sy * s, dx = sn * sy * s, n = float(lines.count);
    if (g_text.valign == 1)
    {
        y -= n * dy * 0.5f;
        x -= n * dx * 0.5f;
    }
    else if (g_text.valign == 2)
    {
        y -= n * dy;
        x -= n * dx;
    }
    // The font's own scale goes to the glyphs alone; line steps and alignment use the caller's
    // scale.
    const float X = sx * f->xScale, Y = sy * f->yScale;
    for (TextLineNode* l = lines.head; l; l = l->next, y += dy, x += dx)
    {
        if (!l->text[0]) continue;
        const float w = float(f->TextWidth(l->text, 0));
        const float d = g_text.halign == 1 ? -(w * sx * 0.5f) : g_text.halign == 2 ? -(w * sx) : 0.0f;
        draw(*f, x + d * cs, y - d * sn, l->text, X, Y);
    }
}

} // namespace

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                          float yScale, float angle)
{
    TextMarker marker;
    Watched watched(text, x, y);
    const int32_t colour = int32_t(Draw_GetColour() & 0xFFFFFFu);
    const float alpha = Draw_GetAlpha();
    DrawTransformedLines(x, y, text, separation, width, xScale, yScale, angle,
                         [&](CFontPW& f, float lx, float ly, const uint32_t* line, float X, float Y)
                         { f.DrawLineTransformed(lx, ly, line, X, Y, angle, colour, alpha); });
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                                float yScale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha)
{
    Watched watched(text, x, y);
    DrawTransformedLines(x, y, text, separation, width, xScale, yScale, angle,
                         [&](CFontPW& f, float lx, float ly, const uint32_t* line, float X, float Y)
                         { f.DrawLineTransformedColours(lx, ly, line, X, Y, angle, c1, c2, c3, c4, alpha); });
}

// The separation has no influence on the width and is ignored. When wrapping, trailing white space
// is not counted.
int32_t Text_StringWidth(const char* text, int32_t, int32_t width)
{
    CFontPW* f = Text_SelectFont();
    TextLineList lines;
    Text_SplitLines(text, width, lines);
    int32_t widest = 0;
    for (TextLineNode* l = lines.head; l; l = l->next)
        widest = std::max(widest, f->TextWidth(l->text, 0));
    return widest;
}

int32_t Text_StringHeight(const char* text, int32_t separation, int32_t width)
{
    CFontPW* f = Text_SelectFont();
    TextLineList lines;
    Text_SplitLines(text, width, lines);
    if (lines.count == 0) return 0;
    // The same block height that Text_Draw aligns by: line height 20, separation 30 and 3 lines
    // give 20 + 60 = 80.
    return f->GetLineHeight() + Spacing(*f, separation) * (lines.count - 1);
}
