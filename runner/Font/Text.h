// Text: the text state (current font, alignments), splitting into lines with word wrap, the four drawing variants,
// measuring, and the boxed layout of sequence text tracks. Text is UTF-8 decoded by the engine's step rule. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>

class CFontPW;

struct TextLineNode
{
    TextLineNode* next = nullptr;
    uint32_t* text = nullptr; // zero-terminated, inside the list's buffer
    float x = 0.0f, y = 0.0f; // offsets of the boxed layout
    float extra = 0.0f;       // extra width per space (justified lines)
    float width = 0.0f;
    uint8_t paragraphEnd = 0;
    int32_t words = 0;
};

struct TextLineList
{
    TextLineNode* head = nullptr;
    TextLineNode* tail = nullptr;
    int32_t count = 0;
    std::unique_ptr<uint32_t[]> buffer;
    int32_t capacity = 0; // code points the buffer holds
    int32_t length = 0;   // code points in the buffer before its final zero

    TextLineList() = default;
    TextLineList(const TextLineList&) = delete;
    TextLineList& operator=(const TextLineList&) = delete;
    ~TextLineList() { Clear(); }
    void Clear();
    TextLineNode* Append(uint32_t* text);
};

// ---- state ----
void Text_SetFont(int32_t font);
void Text_SetHalign(int32_t align);
void Text_SetValign(int32_t align);
int32_t Text_GetFont();
int32_t Text_GetHalign();
int32_t Text_GetValign();
// Font -1, both alignments 0, the draw colour and alpha back to their defaults.
void Text_Reset();
// The default font goes (and the overlay's reference to it), then Text_Reset.
void Text_Shutdown();
// The default font goes (its texture belongs to the game that is ending); made again on next use.
void Text_ForgetDefaultFont();
// The font the next operation uses: the current one, else the default font (made on first use).
CFontPW* Text_SelectFont();
CFontPW* Text_SelectedFont();
CFontPW* Text_CreateDefaultFont();
bool Text_IsWhitespace(uint32_t code);

// ---- lines ----
// The text decoded into the list's buffer (code points, one zero after them), nothing else.
void Text_Decode(const char* text, TextLineList& list);
void Text_SplitLines(const char* text, int32_t wrapWidth, TextLineList& list);

// ---- drawing and measuring (separation and width negative: the line height, no wrapping) ----
void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, int32_t c1, int32_t c2,
                     int32_t c3, int32_t c4, float alpha);
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                          float yScale, float angle);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                                float yScale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
int32_t Text_StringWidth(const char* text, int32_t separation, int32_t width);
// A watcher of the drawing variants above (tests read the frame around each text): called with the text and where it
// is drawn before it is drawn (drawn false) and after (drawn true). Null, the default, watches nothing.
using TextDrawWatcher = void (*)(const char* text, float x, float y, bool drawn);
void Text_SetDrawWatcher(TextDrawWatcher watcher);
int32_t Text_StringHeight(const char* text, int32_t separation, int32_t width);

// ---- boxed text ----
// Lays the text out with the selected font in a box (width and height -1 when none): alignment low byte 0 left,
// 1 centre, 2 right, 3 justify; bits 8 and up 0 top, 1 middle, 2 bottom.
void Text_LayoutLines(const char* text, TextLineList& list, int32_t boxWidth, int32_t boxHeight, int32_t alignment,
                      bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing, float* widest,
                      float* height);
void Text_DrawLines(float x, float y, const TextLineList& list, float charSpacing);

// The "Text" family of drawing built-ins (draw_set_font ... string_height_ext) and the font built-ins
// (font_get_texture, font_get_uvs, font_cache_glyph, font_get_info), in table order.
void Text_RegisterBuiltins();
