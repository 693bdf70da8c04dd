// UTF-8 walking, decoding, encoding, counting, comparing and searching of zero-terminated text (no validation).
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of the character whose first byte is b: 1 below 0x80, 4 when (b & 0xF8) == 0xF0, else 3 when bit 0x20 is
// set, else 2. Stray continuation bytes count as lead bytes of 2 or 3 bytes.
inline int UTF8_StepBytes(uint8_t b)
{
    if (b < 0x80) return 1;
    if ((b & 0xF8) == 0xF0) return 4;
    return (b & 0x20) ? 3 : 2;
}
inline bool UTF8_IsContinuation(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

// The next character of zero-terminated text. Never steps over the terminator: a character whose step runs into it
// ends there.
const char* UTF8_Next(const char* p);
// The previous character start before p (the first byte that is not a continuation byte), never before start.
const char* UTF8_Prev(const char* start, const char* p);
// Decodes the character at *cursor by the step rule and moves the cursor past it.
uint32_t UTF8_GetChar(const char** cursor);
// Code point of the character at p (p unchanged).
uint32_t UTF8_CharAt(const char* p);
// Encodes a code point at *cursor (1 to 4 bytes, values above U+10FFFF by the same formula) and moves the cursor
// past it; no terminator is written.
void UTF8_PutChar(char** cursor, uint32_t codePoint);
// Bytes UTF8_PutChar writes for a code point.
int UTF8_EncodedLength(uint32_t codePoint);
// Characters of the text: bytes that are not continuation bytes (0 for null).
int UTF8_Length(const char* text);
// Same over the first n bytes.
int UTF8_LengthBytes(const char* text, size_t n);
// Start of character `index` (0-based) of the text, or its terminator when the text is shorter.
const char* UTF8_Skip(const char* text, int64_t index);
// Compares code point by code point, at most max(n, 1) characters, stopping after a terminator; the difference of
// the last compared pair (0 when equal).
int UTF8_CompareN(const char* a, const char* b, int n);
// Compares lower-cased code points; at the first difference (or the end of a) returns a's raw code point minus b's.
int UTF8_CompareNoCase(const char* a, const char* b);
// The last position (scanning back from the terminator) holding c1 or c2, or null.
const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2);
// Whether the character at p is white space for trimming: U+0009-000D, U+0020, U+0085, U+00A0, U+1680, U+180E,
// U+2000-200D, U+2028, U+2029, U+202F, U+205F, U+2060, U+3000, U+FEFF.
bool UTF8_IsWhitespace(const char* p);
bool UTF8_IsWhitespaceCode(uint32_t codePoint);

// Simple one-to-one case mapping of a code point up to U+FFFF by the Unicode tables, the same on every thread and
// whatever locale the process has; others come back unchanged.
uint32_t UTF8_ToLower(uint32_t codePoint);
uint32_t UTF8_ToUpper(uint32_t codePoint);
