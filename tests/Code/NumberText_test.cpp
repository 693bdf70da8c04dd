// Tests of number text: shortest and fixed digits against the standard library, layout thresholds, character tests.
#include "Value/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{

// Checks number text against the standard library, then layout limits and character tests. Format
// runs Real_FormatShortest in a buffer prefilled with non-zero bytes, so a missing terminator
// shows, and returns "<null>" on refusal. ParseDigits reduces a text to its digits and exponent,
// Reference does the same for std::to_chars, and CheckShortest compares the two. Reducing both
// sides lets plain and exponent notation be compared, while ExpectedExponential checks the choice
// of notation separately. The random tests use fixed seeds, so a failure repeats.
std::string Format(double v, int digits = 0, int size = 256)
{
    char buf[1024];
    std::memset(buf, 0x7E, sizeof buf);
    char* end = Real_FormatShortest(buf, v, digits, size);
    if (end == nullptr) return "<null>";
    EXPECT_EQ(*end, '\0');
    return std::string(buf, end);
}

// Significant digits (no leading/trailing zeros) and k with value = 0.d1d2... x 10^k, from a text in either notation.
struct Digits
{
    std::string d;
    // For 123.456 d is "123456" and k is 3; for 0.001 d is "1" and k is -2. Zero has no digits and
    // keeps k at 0.
    int k = 0;
    bool operator==(const Digits&) const = default;
};

Digits ParseDigits(std::string text)
{
    Digits out;
    // The sign is dropped here; in CheckShortest the strtod comparison covers it.
    if (!text.empty() && text[0] == '-') text.erase(0, 1);
    int exp = 0;
    if (size_t e = text.find_first_of("eE"); e != std::string::npos)
    {
        // The exponent is cut off before the digits are collected, or its own digits would be
        // counted as part of the number.
        exp = std::stoi(text.substr(e + 1));
        text.resize(e);
    }
    size_t dot = text.find('.');
    int intDigits = static_cast<int>(dot == std::string::npos ? text.size() : dot);
    std::string all = text;
    if (dot != std::string::npos) all.erase(dot, 1);
    size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos) return out;
    out.d = all.substr(lead);
    // Without this "1500000000000000000000" and "1.5e+21" would differ in d, although both have k
    // = 22.
    out.d.erase(out.d.find_last_not_of('0') + 1);
    out.k = intDigits - static_cast<int>(lead) + exp;
    return out;
}

// A negative precision selects the shortest form. Otherwise precision counts the digits after the
// point, one less than the significant digits.
Digits Reference(double v, int precision = -1)
{
    char buf[1024];
    auto res = precision < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                             : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    // std::to_chars writes no terminator, so the text ends at res.ptr.
    return ParseDigits(std::string(buf, res.ptr));
}

bool ExpectedExponential(const Digits& d)
{
    // The upper limit grows with the number of digits: 1e21 has one digit and k = 22, above 21, so
    // it gets an exponent, while 1.5e21 has two digits and the same k and stays plain.
    return d.k <= -6 || d.k > static_cast<int>(d.d.size()) + 20;
}

// Needs a finite value: ParseDigits expects digits, and NaN would fail the final comparison.
void CheckShortest(double v)
{
    const std::string text = Format(v);
    ASSERT_NE(text, "<null>") << std::bit_cast<uint64_t>(v);
    const Digits ref = Reference(v);
    EXPECT_EQ(ParseDigits(text), ref) << text << " for bits " << std::hex << std::bit_cast<uint64_t>(v);
    EXPECT_EQ(text.find('e') != std::string::npos, ExpectedExponential(ref)) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
}

struct LayoutCase
{
    double value;
    const char* text;
};

const LayoutCase kLayoutCases[] = {
    {123.456, "123.456"},
    {0.001, "0.001"},
    {0.000001, "0.000001"},
    {0.0000001, "1e-7"},
    {1e21, "1e+21"},
    {1.5e21, "1500000000000000000000"},
    {1e23, "1e+23"},
    {0.1 + 0.2, "0.30000000000000004"},
    {-2.5, "-2.5"},
    {9007199254740992.0, "9007199254740992"},
    {1.0, "1"},
    {100.0, "100"},
    {-0.5, "-0.5"},
    {1.2345e-7, "1.2345e-7"},
    {5e-324, "5e-324"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {2.2250738585072014e-308, "2.2250738585072014e-308"},
    {0.0, "0"},
    {-0.0, "-0"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};

TEST(NumberTextFormat, LayoutTable)
{
    for (const LayoutCase& c : kLayoutCases)
        EXPECT_EQ(Format(c.value), c.text) << c.text;
}

TEST(NumberTextFormat, ShortestDigitsMatchStandardLibraryOverRandomReals)
{
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 60000; ++i)
    {
        // Random bits rather than random values spread the samples over the whole exponent range.
        double v = std::bit_cast<double>(rng());
        if (!std::isfinite(v) || v == 0) continue;
        CheckShortest(v);
        // Stops at the first bad value instead of reporting up to 60000 of them.
        if (HasFailure()) return;
    }
}

TEST(NumberTextFormat, ShortestDigitsOfStructuredReals)
{
    std::mt19937_64 rng(777);
    // Integers, powers of two and ten, subnormals and boundary neighbours: the places where the
    // interval is asymmetric or the estimate of the decimal exponent is off by one.
    for (int e = -1074; e <= 1023; ++e)
    {
        const double p = std::ldexp(1.0, e);
        CheckShortest(p);
        // For the smallest subnormal this neighbour is 0, which passes because ParseDigits gives
        // the same empty result for both texts.
        CheckShortest(std::nextafter(p, 0.0));
        CheckShortest(std::nextafter(p, HUGE_VAL));
    }
    for (int e = -323; e <= 308; ++e)
    {
        // Reading the power from text avoids the rounding errors that repeated multiplication
        // would collect.
        const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        CheckShortest(p);
        CheckShortest(std::nextafter(p, 0.0));
        CheckShortest(std::nextafter(p, HUGE_VAL));
    }
    for (int i = 0; i < 5000; ++i)
    {
        // The random shift gives integers of widely varying length, not just ones near 2^64.
        CheckShortest(static_cast<double>(rng() >> (rng() % 64)));
        // The mask keeps the 52 fraction bits and clears sign and exponent.
        CheckShortest(std::bit_cast<double>(rng() & 0x000FFFFFFFFFFFFFull) + 0.0); // subnormals
        CheckShortest(static_cast<double>(rng() % 100000) / 1000.0);
    }
}

TEST(NumberTextFormat, FixedDigitsAreCorrectlyRounded)
{
    std::mt19937_64 rng(99);
    for (int i = 0; i < 20000; ++i)
    {
        double v = std::bit_cast<double>(rng());
        if (!std::isfinite(v) || v == 0) continue;
        // Up to 25 digits, beyond the 17 that identify a double, so the exact decimal expansion
        // matters.
        const int digits = 1 + static_cast<int>(rng() % 25);
        const Digits ref = Reference(v, digits - 1);
        const std::string text = Format(v, digits);
        ASSERT_EQ(ParseDigits(text), ref) << text << " with " << digits << " digits";
        EXPECT_EQ(text.find('e') != std::string::npos, ExpectedExponential(ref)) << text;
    }
    EXPECT_EQ(Format(0.5, 1), "0.5");
    EXPECT_EQ(Format(2.5, 1), "2");   // exact tie goes to the even digit
    EXPECT_EQ(Format(9.96, 2), "10"); // carry through all nines
    // The extra digits are those of the stored double, which lies slightly above 0.1.
    EXPECT_EQ(Format(0.1, 20), "0.10000000000000000555");
    EXPECT_EQ(Format(5e-324, 800, 900).size(), 751u + 6); // all 751 exact digits, "." and "e-324"
}

TEST(NumberTextFormat, BufferTooSmallGivesNullAndStaysInside)
{
    char buf[32];
    // The text "1" would fit, but the size is checked against a fixed minimum: 9 is refused, and
    // 10 is enough when no digit count is given.
    EXPECT_EQ(Real_FormatShortest(buf, 1.0, 0, 9), nullptr);
    EXPECT_EQ(Real_FormatShortest(buf, 1.0, 5, 14), nullptr);
    EXPECT_EQ(Real_FormatShortest(buf, 1.0, -3, 10), buf + 1); // negative digits count as 0

    // "1500000000000000000000" needs 23 bytes; each smaller size refuses without writing past it.
    for (int size = 10; size <= 23; ++size)
    {
        std::memset(buf, 0x7E, sizeof buf);
        char* end = Real_FormatShortest(buf, 1.5e21, 0, size);
        if (size < 23)
        {
            EXPECT_EQ(end, nullptr) << size;
        }
        else
        {
            ASSERT_NE(end, nullptr);
            EXPECT_STREQ(buf, "1500000000000000000000");
        }
        // Bytes from size onwards must still hold the fill value, after a refusal as well as after
        // a success.
        for (int i = size; i < static_cast<int>(sizeof buf); ++i)
            ASSERT_EQ(buf[i], 0x7E) << size;
    }
}

TEST(NumberTextLayout, ThresholdsAndBufferRule)
{
    struct Case
    {
        const char* digits;
        // Same meaning as k in Digits, so a printed exponent is k - 1: "12" with k = 23 gives
        // "1.2e+22".
        int k;
        bool negative;
        const char* text;
    };
    const Case cases[] = {
        {"1", -5, false, "0.000001"}, {"1", -6, false, "1e-7"},  {"12", 22, false, "1200000000000000000000"},
        {"12", 23, false, "1.2e+22"}, {"123", 1, true, "-1.23"}, {"5", 0, false, "0.5"},
        {"5", 1, false, "5"},         {"25", 2, false, "25"},    {"1", 309, false, "1e+308"},
    };
    for (const Case& c : cases)
    {
        char buf[64];
        char* end = Real_LayoutDigits(buf, c.digits, c.k, c.negative, sizeof buf);
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(end, buf + std::strlen(c.text));
    }
    char small[16];
    // Two limits apply and the stricter wins: "123" needs 3 + 6 = 9 bytes although "1.23" takes 5,
    // while "0.000001" needs 9 for itself although 1 + 6 is only 7.
    EXPECT_EQ(Real_LayoutDigits(small, "123", 1, false, 9), small + 4);
    EXPECT_EQ(Real_LayoutDigits(small, "123", 1, false, 8), nullptr); // needs n + 6
    EXPECT_EQ(Real_LayoutDigits(small, "1", -5, false, 9), small + 8);
    EXPECT_EQ(Real_LayoutDigits(small, "1", -5, false, 8), nullptr); // text and terminator need 9
}

TEST(NumberTextChars, RadixDigits)
{
    EXPECT_TRUE(Char_IsRadixDigit('F', 16));
    EXPECT_TRUE(Char_IsRadixDigit('f', 16));
    EXPECT_FALSE(Char_IsRadixDigit('g', 16));
    EXPECT_TRUE(Char_IsRadixDigit('7', 8));
    EXPECT_FALSE(Char_IsRadixDigit('8', 8));
    EXPECT_TRUE(Char_IsRadixDigit('z', 36));
    EXPECT_TRUE(Char_IsRadixDigit('Z', 36));
    EXPECT_FALSE(Char_IsRadixDigit('0', 0));
    EXPECT_FALSE(Char_IsRadixDigit('0', -2));
    // The characters '/', ':' and '@' sit right next to '0', '9' and 'A' in ASCII, so they catch a
    // range test that is off by one.
    EXPECT_FALSE(Char_IsRadixDigit('/', 10));
    EXPECT_FALSE(Char_IsRadixDigit(':', 16));
    EXPECT_FALSE(Char_IsRadixDigit('@', 16));
}

TEST(NumberTextChars, WhiteSpace)
{
    const uint32_t spaces[] = {32,     9,      10,     11,     12,     13,     160,      0x2028, 0x2029, 0x3000,
                               0xFEFF, 0x00AD, 0x0903, 0xD800, 0xDFFF, 0xE000, 0x10FFFD, 0x2000, 0x180E, 0x200B};
    // Includes the neighbours of the accepted 9 to 13 and 32, and values past the last code point,
    // 0x10FFFF, which must be refused too.
    const uint32_t others[] = {0, 8, 14, 31, 33, 'a', 0x85, 0x9F, 0xA1, 0x4E00, 0x0300, 0x110000, 0xFFFFFFFF};
    for (uint32_t cp : spaces)
        EXPECT_TRUE(Unicode_IsWhiteSpace(cp)) << std::hex << cp;
    for (uint32_t cp : others)
        EXPECT_FALSE(Unicode_IsWhiteSpace(cp)) << std::hex << cp;
}

TEST(NumberTextChars, GeneralCategoryTable)
{
    EXPECT_EQ(Unicode_GetCategory('A'), UnicodeCategory::Lu);
    EXPECT_EQ(Unicode_GetCategory('a'), UnicodeCategory::Ll);
    EXPECT_EQ(Unicode_GetCategory('7'), UnicodeCategory::Nd);
    EXPECT_EQ(Unicode_GetCategory(0x4E00), UnicodeCategory::Lo);
    EXPECT_EQ(Unicode_GetCategory(0x0300), UnicodeCategory::Mn);
    EXPECT_EQ(Unicode_GetCategory(0x20AC), UnicodeCategory::Sc);
    EXPECT_EQ(Unicode_GetCategory(0x0378), UnicodeCategory::Cn);
    EXPECT_EQ(Unicode_GetCategory(0x10FFFF), UnicodeCategory::Cn);
    // A value past the last code point counts as unassigned, so callers need no range check of
    // their own.
    EXPECT_EQ(Unicode_GetCategory(0x110000), UnicodeCategory::Cn);
}

TEST(NumberTextChars, NonFinite)
{
    EXPECT_TRUE(Real_IsNonFinite(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(Real_IsNonFinite(-std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(Real_IsNonFinite(std::numeric_limits<double>::quiet_NaN()));
    // A negative NaN with only the lowest fraction bit set; without that bit the pattern would be
    // minus infinity.
    EXPECT_TRUE(Real_IsNonFinite(std::bit_cast<double>(0xFFF0000000000001ull)));
    EXPECT_FALSE(Real_IsNonFinite(std::numeric_limits<double>::max()));
    EXPECT_FALSE(Real_IsNonFinite(0.0));
    EXPECT_FALSE(Real_IsNonFinite(5e-324));
}

} // namespace
