// Number text: shortest round-trip digits of reals and their layout, radix-digit and white-space tests.
#pragma once

#include <cstdint>

// Writes the text of value into buffer and returns a pointer to its terminator, or null when it does not fit.
// digits <= 0: the fewest significant digits that read back to exactly the same real (nearest of those when
// several qualify); digits > 0: at most that many significant digits, correctly rounded.
// Needs bufferSize >= digits + 10. NaN gives "NaN", infinities "Infinity"/"-Infinity", zero "0" or "-0".
char* Real_FormatShortest(char* buffer, double value, int digits, int bufferSize);

// Lays out the decimal digits d1...dn (a zero-terminated string of '0'-'9', no leading or trailing zeros)
// with decimal exponent k (value = 0.d1...dn x 10^k): exponential when k <= -6 or k > n + 20, else fixed.
// Returns a pointer to the terminator, or null (nothing usable written) when bufferSize is too small.
char* Real_LayoutDigits(char* buffer, const char* digitString, int k, bool negative, int bufferSize);

// True when ch is one of the first radix characters of 0-9a-z (or 0-9A-Z); radix 2 to 36.
bool Char_IsRadixDigit(int ch, int radix);

// Unicode general categories; the table behind Unicode_GetCategory is generated at build time from
// Python's unicodedata (tools/unicode/gen_unicode_category.py keeps the same order).
enum class UnicodeCategory : uint8_t
{
    Cn,
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co
};

// General category of a code point through the two-stage table; Cn (unassigned) above 0x10FFFF.
UnicodeCategory Unicode_GetCategory(uint32_t codePoint);

// White space for number parsing: 32, 9-13, 160, 0x2028, and above 160 the general categories
// Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co. False above 0x10FFFF.
bool Unicode_IsWhiteSpace(uint32_t codePoint);

// True for an infinity or a NaN (all eleven exponent bits set).
bool Real_IsNonFinite(double value);
