// Boxed text for sequence text tracks: paragraphs, word wrap at the box width, character, line and paragraph spacing,
// left, centre, right or justified lines and vertical alignment in the box.
#include "Drawing/Draw_State.h"
#include "Font/Font_Class.h"
#include "Font/Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Lays a text out in a box and draws the result later. Text_LayoutLines decodes the text, splits
// it into paragraphs, builds the lines inside the list's buffer and then shifts them for the
// alignment; Text_DrawLines adds its x and y to the stored offsets. Both use the selected font, so
// the selection and the character spacing must be the same for the two calls.
struct Paragraph
{
    int32_t start, length;
};

// Replaces the breaks by zeros, so a paragraph ends in place. 13 10 or 10 13 is one break, two
// equal codes are two: a, 13, 10, 10, b gives a, an empty paragraph and b. A final break adds
// none.
std::vector<Paragraph> SplitParagraphs(uint32_t* b, int32_t n)
{
    std::vector<Paragraph> out;
    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (b[i] != 13 && b[i] != 10) continue;
        out.push_back({start, i - start});
        const uint32_t other = b[i] == 13 ? 10 : 13;
        b[i] = 0;
        if (i + 1 < n && b[i + 1] == other) b[++i] = 0;
        start = i + 1;
    }
    if (start < n) out.push_back({start, n - start});
    return out;
}

} // namespace

void Text_LayoutLines(const char* text, TextLineList& list, int32_t W, int32_t Hb, int32_t alignment, bool wrap,
                      float cs, float ls, float ps, float* widestOut, float* heightOut)
{
    Text_Decode(text, list);
    uint32_t* b = list.buffer.get();
    const std::vector<Paragraph> paragraphs = SplitParagraphs(b, list.length);
    CFontPW& f = *Text_SelectedFont();
    const float h = float(f.lineHeight);
    const float space = float(f.GetCharAdvance(32)) + cs;
    float y = 0.0f, widest = 0.0f;
    for (size_t pi = 0; pi < paragraphs.size(); ++pi)
    {
        const Paragraph& para = paragraphs[pi];
        // Without wrapping a paragraph is one line, and the fraction of cs is dropped for its
        // width. words stays 0, so justifying leaves the line alone.
        if (!wrap)
        {
            TextLineNode* node = list.Append(b + para.start);
            node->width = float(f.TextWidth(node->text, int32_t(cs)));
            node->y = y;
            widest = std::max(widest, node->width);
            y += h + ls;
            if (pi + 1 == paragraphs.size())
            {
                node->paragraphEnd = 1;
                y += ps;
            }
            continue;
        }
        int32_t end = para.start + para.length;
        int32_t pos = para.start;
        while (pos < end && b[pos] == 32)
            ++pos;
        // A blank paragraph takes up its height but gets no node.
        if (pos == end)
        {
            y += h + ls + ps;
            continue;
        }
        TextLineNode* last = nullptr;
        // The open line: u is its width, k its number of words, lineStart its first character and
        // lastWordEnd where it can be cut.
        float u = 0.0f;
        int32_t k = 0, lineStart = pos, lastWordEnd = pos;
        while (pos < end)
        {
            const int32_t ws = pos;
            while (pos < end && b[pos] != 32)
                ++pos;
            const int32_t wl = pos - ws;
            // A run of spaces after the word becomes one space.
            if (pos < end)
            {
                int32_t run = 0;
                while (pos + run < end && b[pos + run] == 32)
                    ++run;
                // Closes the gap inside the paragraph, so the offsets of later ones stay valid.
                // For "a   b" one code point moves from 4 to 2 and end drops from 5 to 3.
                if (run > 1)
                {
                    std::memmove(b + pos + 1, b + pos + run, sizeof(uint32_t) * size_t(end - (pos + run)));
                    end -= run - 1;
                    b[end] = 0;
                }
            }
            const float ww = f.TextWidthRange(b + ws, wl, cs);
            // The word does not fit behind others: the open line is cut at the space before it,
            // and the word starts the next line.
            if (float(W) < u + ww && k > 0)
            {
                b[lastWordEnd] = 0;
                last = list.Append(b + lineStart);
                last->y = y, last->width = u, last->words = k;
                widest = std::max(widest, u);
                y += h + ls;
                lineStart = ws;
                u = ww;
                k = 1;
            }
            else if (float(W) < u + ww)
            {
                // A word wider than the box gets a line of its own, uncut. k returns to 0, so no
                // further line is added if it was the last word.
                b[pos] = 0;
                last = list.Append(b + ws);
                last->y = y, last->width = ww, last->words = 1;
                widest = std::max(widest, ww);
                y += h + ls;
                lineStart = pos + 1;
                u = 0.0f;
                k = 0;
            }
            else
            {
                u += ww + (k > 0 ? space : 0.0f);
                ++k;
            }
            lastWordEnd = ws + wl;
            if (pos < end) ++pos; // the one space between words
        }
        if (k > 0 && lineStart < end)
        {
            last = list.Append(b + lineStart);
            last->y = y;
            last->width = f.TextWidthRange(b + lineStart, end - lineStart, cs);
            last->words = k;
            y += h + ls;
        }
        if (last)
        {
            last->paragraphEnd = 1;
            y += ps;
        }
    }
    // y has moved past the last line by both spacings, which lie outside the text.
    const float height = y - ls - ps;
    if (wrap)
    {
        const int32_t v = alignment >> 8;
        // With a box of 100 and a height of 60 the lines move down by 20 or 40; a text taller than
        // the box moves up instead.
        float offset = float(Hb) - height;
        offset = v == 1 ? offset * 0.5f : v == 2 ? offset : 0.0f;
        if (offset != 0.0f)
            for (TextLineNode* n = list.head; n; n = n->next)
                n->y += offset;
    }
    const int32_t hAlign = alignment & 0xFF;
    if (hAlign)
        for (TextLineNode* n = list.head; n; n = n->next)
        {
            // Justifying shares the slack among the gaps: 20 spare pixels and 5 words give 5 per
            // gap. The last line of a paragraph keeps its normal spaces.
            const float slack = (wrap ? float(W) : widest) - n->width;
            if (hAlign == 2)
                n->x = slack;
            else if (hAlign == 1)
                n->x = slack * 0.5f;
            else if (hAlign == 3 && !n->paragraphEnd && n->words > 1)
                n->extra = slack / float(n->words - 1);
        }
    if (widestOut) *widestOut = widest;
    if (heightOut) *heightOut = height;
}

void Text_DrawLines(float x, float y, const TextLineList& list, float cs)
{
    CFontPW& f = *Text_SelectedFont();
    const int32_t colour = int32_t(Draw_GetColour() & 0xFFFFFFu);
    const float alpha = Draw_GetAlpha();
    for (const TextLineNode* n = list.head; n; n = n->next)
        if (n->text && n->text[0]) f.DrawLineSpaced(x + n->x, y + n->y, n->text, colour, alpha, cs, n->extra);
}
