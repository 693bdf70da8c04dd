// UTF-8 walking, decoding, encoding, counting, comparing and searching of zero-terminated text (no validation).
#include "Value/UTF8.h"

#include <cstring>
#include <locale>

namespace
{

// The Unicode case tables of the C.UTF-8 locale, held in a locale object of our own so that neither the process
// locale nor other threads are touched. Without that locale only ASCII letters change case.
const std::ctype<wchar_t>* CaseFacet()
{
    // The lambda runs once, on the first call, and the language makes that initialization
    // thread-safe. The result is kept even when it is null, so a failed lookup is not tried again.
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>*
    {
        try
        {
            // The facet belongs to the locale, so the locale is static too; with a local one the
            // returned pointer would dangle. The constructor throws when the system lacks the
            // name, which the handler turns into null.
            static const std::locale locale("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(locale);
        }
        catch (...)
        {
            return nullptr;
        }
    }();
    return facet;
}

} // namespace

const char* UTF8_Next(const char* p)
{
    // The lead byte alone gives the step. For the bytes E2 82 00 the step is 3, but the loop meets
    // the zero at index 2 and returns p + 2.
    int n = UTF8_StepBytes(static_cast<uint8_t>(*p));
    for (int i = 1; i < n; ++i)
        if (p[i] == '\0') return p + i;
    return p + n;
}

const char* UTF8_Prev(const char* start, const char* p)
{
    while (p > start)
    {
        --p;
        if (!UTF8_IsContinuation(static_cast<uint8_t>(*p))) break;
    }
    return p;
}

uint32_t UTF8_GetChar(const char** cursor)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*cursor);
    uint32_t b0 = p[0];
    int n = UTF8_StepBytes(static_cast<uint8_t>(b0));
    // A character cut short by the terminator decodes with zero bytes in place of the missing ones.
    uint32_t b[4] = {b0, 0, 0, 0};
    int taken = 1;
    for (; taken < n && p[taken] != 0; ++taken)
        b[taken] = p[taken];
    *cursor += taken;
    switch (n)
    {
    case 1:
        return b0;
    case 2:
        // The lead byte gives the high bits and each later byte adds six. C3 A9 becomes (3 << 6) +
        // 0x29 = 0xE9.
        return ((b[0] & 0x1F) << 6) + (b[1] & 0x3F);
    case 3:
        // E2 82 AC becomes (2 << 12) + (2 << 6) + 0x2C = 0x20AC.
        return ((b[0] & 0x0F) << 12) + ((b[1] & 0x3F) << 6) + (b[2] & 0x3F);
    default:
        return ((b[0] & 0x07) << 18) + ((b[1] & 0x3F) << 12) + ((b[2] & 0x3F) << 6) + (b[3] & 0x3F);
    }
}

uint32_t UTF8_CharAt(const char* p)
{
    return UTF8_GetChar(&p);
}

int UTF8_EncodedLength(uint32_t c)
{
    // These limits must match the branches of UTF8_PutChar, or a buffer sized from this result
    // would not fit what is written.
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

void UTF8_PutChar(char** cursor, uint32_t c)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(*cursor);
    if (c < 0x80)
    {
        p[0] = static_cast<uint8_t>(c);
        *cursor += 1;
    }
    else if (c < 0x800)
    {
        p[0] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
        p[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        *cursor += 2;
    }
    else if (c < 0x10000)
    {
        p[0] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
        p[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        p[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        *cursor += 3;
    }
    else
    {
        // U+1F600 gives F0 9F 98 80. The mask on the lead byte drops bits above the 21 that four
        // bytes can hold.
        p[0] = static_cast<uint8_t>(0xF0 | ((c >> 18) & 0x07));
        p[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        p[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        p[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        *cursor += 4;
    }
}

int UTF8_LengthBytes(const char* text, size_t n)
{
    if (!text) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + n;
    size_t continuation = 0;
    while (p < end && (reinterpret_cast<uintptr_t>(p) & 7))
        continuation += UTF8_IsContinuation(*p++);
    // Eight bytes at a time: a continuation byte has bit 7 set and bit 6 clear.
    while (end - p >= 8)
    {
        // The word is loaded by memcpy, which avoids reading the text through a pointer of another
        // type.
        uint64_t w;
        std::memcpy(&w, p, 8);
        // The shift moves bit 6 of each byte onto its bit 7, so a mark survives where bit 7 is set
        // and bit 6 is clear. For 0x82 the mark stays, for 0xC3 it goes. Bits that cross into a
        // neighbouring byte land in bit 0 and are masked away.
        uint64_t marks = (w & ~(w << 1)) & 0x8080808080808080ull;
        continuation += static_cast<size_t>(__builtin_popcountll(marks));
        p += 8;
    }
    while (p < end)
        continuation += UTF8_IsContinuation(*p++);
    return static_cast<int>(n - continuation);
}

int UTF8_Length(const char* text)
{
    if (!text) return 0;
    return UTF8_LengthBytes(text, std::strlen(text));
}

const char* UTF8_Skip(const char* text, int64_t index)
{
    // The loop tests *p before each step because UTF8_Next called on the terminator itself would
    // move past it. A zero or negative index gives the start of the text.
    const char* p = text;
    while (index-- > 0 && *p)
        p = UTF8_Next(p);
    return p;
}

int UTF8_CompareN(const char* a, const char* b, int n)
{
    if (n < 1) n = 1;
    int difference = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        // Decoded values have at most 21 bits, so the subtraction cannot overflow an int.
        difference = static_cast<int>(ca) - static_cast<int>(cb);
        if (difference != 0 || ca == 0) break;
    }
    return difference;
}

int UTF8_CompareNoCase(const char* a, const char* b)
{
    for (;;)
    {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        if (UTF8_ToLower(ca & 0xFFFF) != UTF8_ToLower(cb & 0xFFFF) || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2)
{
    if (!text) return nullptr;
    const char* p = text + std::strlen(text);
    while (p > text)
    {
        // Stepping by whole characters keeps a continuation byte from being taken for a match.
        p = UTF8_Prev(text, p);
        uint32_t c = UTF8_CharAt(p);
        if (c == c1 || c == c2) return p;
    }
    return nullptr;
}

bool UTF8_IsWhitespaceCode(uint32_t c)
{
    if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
    switch (c)
    {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x2060:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200D;
    }
}

bool UTF8_IsWhitespace(const char* p)
{
    return UTF8_IsWhitespaceCode(UTF8_CharAt(p));
}

uint32_t UTF8_ToLower(uint32_t c)
{
    if (c > 0xFFFF) return c;
    const std::ctype<wchar_t>* facet = CaseFacet();
    if (!facet) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    wchar_t w = static_cast<wchar_t>(c);
    // Only characters the table classes as upper case are mapped; the rest keep their code.
    return facet->is(std::ctype_base::upper, w) ? static_cast<uint32_t>(facet->tolower(w)) : c;
}

uint32_t UTF8_ToUpper(uint32_t c)
{
    if (c > 0xFFFF) return c;
    const std::ctype<wchar_t>* facet = CaseFacet();
    if (!facet) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    wchar_t w = static_cast<wchar_t>(c);
    return facet->is(std::ctype_base::lower, w) ? static_cast<uint32_t>(facet->toupper(w)) : c;
}
