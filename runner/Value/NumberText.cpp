// Number text: decimal digits of reals by exact big-integer arithmetic, their layout, and character tests.
#include "Value/NumberText.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace
{

// Unsigned big integer in little-endian 32-bit words. Every quantity the digit generation scales stays
// below about 2^1090 (a double's value times a power of ten, times ten once more), so 40 words suffice.
struct BigInt
{
    static constexpr int kWords = 40;
    uint32_t w[kWords];
    int n = 0; // words in use; w[n - 1] != 0 unless n == 0

    void Set(uint64_t v)
    {
        n = 0;
        while (v != 0)
        {
            w[n++] = static_cast<uint32_t>(v);
            v >>= 32;
        }
    }

    bool IsZero() const { return n == 0; }

    void ShiftLeft(int bits)
    {
        if (n == 0 || bits == 0) return;
        const int words = bits / 32;
        const int rest = bits % 32;
        if (rest == 0)
        {
            for (int i = n - 1; i >= 0; --i)
                w[i + words] = w[i];
        }
        else
        {
            w[n + words] = 0;
            for (int i = n - 1; i >= 0; --i)
            {
                w[i + words + 1] |= w[i] >> (32 - rest);
                w[i + words] = w[i] << rest;
            }
            ++n;
        }
        for (int i = 0; i < words; ++i)
            w[i] = 0;
        n += words;
        while (n > 0 && w[n - 1] == 0)
            --n;
    }

    void MulSmall(uint32_t m)
    {
        uint64_t carry = 0;
        for (int i = 0; i < n; ++i)
        {
            const uint64_t p = static_cast<uint64_t>(w[i]) * m + carry;
            w[i] = static_cast<uint32_t>(p);
            carry = p >> 32;
        }
        if (carry != 0) w[n++] = static_cast<uint32_t>(carry);
    }

    void MulPow10(int p)
    {
        static constexpr uint32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
        for (; p >= 9; p -= 9)
            MulSmall(kPow10[9]);
        if (p > 0) MulSmall(kPow10[p]);
    }

    // this -= b; requires this >= b.
    void Sub(const BigInt& b)
    {
        int64_t borrow = 0;
        for (int i = 0; i < n; ++i)
        {
            int64_t d = static_cast<int64_t>(w[i]) - (i < b.n ? b.w[i] : 0) - borrow;
            borrow = d < 0 ? 1 : 0;
            w[i] = static_cast<uint32_t>(d + (borrow << 32));
        }
        while (n > 0 && w[n - 1] == 0)
            --n;
    }

    static int Compare(const BigInt& a, const BigInt& b)
    {
        if (a.n != b.n) return a.n < b.n ? -1 : 1;
        for (int i = a.n - 1; i >= 0; --i)
            if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
        return 0;
    }

    // Compares a + b with c.
    static int CompareSum(const BigInt& a, const BigInt& b, const BigInt& c)
    {
        BigInt sum;
        const int len = a.n > b.n ? a.n : b.n;
        uint64_t carry = 0;
        for (int i = 0; i < len; ++i)
        {
            const uint64_t s = static_cast<uint64_t>(i < a.n ? a.w[i] : 0) + (i < b.n ? b.w[i] : 0) + carry;
            sum.w[i] = static_cast<uint32_t>(s);
            carry = s >> 32;
        }
        sum.n = len;
        if (carry != 0) sum.w[sum.n++] = static_cast<uint32_t>(carry);
        return Compare(sum, c);
    }

    // Replaces this with this mod s and returns the quotient; the caller keeps the quotient below 10.
    uint32_t DivMod(const BigInt& s)
    {
        uint32_t q = 0;
        while (Compare(*this, s) >= 0)
        {
            Sub(s);
            ++q;
        }
        return q;
    }
};

struct Decomposed
{
    uint64_t f;     // significand
    int e;          // binary exponent: value = f * 2^e
    bool closerLow; // the gap to the next smaller real is half the gap to the next larger one
};

Decomposed Decompose(double v)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0) return {frac, -1074, false};
    return {frac | (uint64_t(1) << 52), biased - 1075, frac == 0 && biased > 1};
}

// First guess of k with 10^(k-1) <= v < 10^k; never too large, at most one too small.
int EstimateK(const Decomposed& d)
{
    const int topBit = 63 - std::countl_zero(d.f);
    const double log10v = (d.e + topBit) * 0.30102999566398114;
    int k = static_cast<int>(log10v);
    if (k < log10v - 1e-10) ++k; // ceiling, biased low
    return k;
}

// Shortest digits that read back to v (v finite, > 0), nearest to v among those, ties to an even digit.
// Writes the digits without terminator, returns their count, and sets k (v = 0.d1d2... x 10^k).
int ShortestDigits(double v, char* out, int* kOut)
{
    const Decomposed d = Decompose(v);
    const bool even = (d.f & 1) == 0; // round-half-even reading accepts the interval's ends
    BigInt r, s, mPlus, mMinus;
    if (d.e >= 0)
    {
        r.Set(d.f);
        s.Set(d.closerLow ? 4 : 2);
        mMinus.Set(1);
        mMinus.ShiftLeft(d.e);
        mPlus = mMinus;
        if (d.closerLow) mPlus.ShiftLeft(1);
        r.ShiftLeft(d.e + (d.closerLow ? 2 : 1));
    }
    else
    {
        r.Set(d.f);
        r.ShiftLeft(d.closerLow ? 2 : 1);
        s.Set(1);
        s.ShiftLeft((d.closerLow ? 2 : 1) - d.e);
        mMinus.Set(1);
        mPlus.Set(d.closerLow ? 2 : 1);
    }
    int k = EstimateK(d);
    if (k >= 0)
    {
        s.MulPow10(k);
    }
    else
    {
        r.MulPow10(-k);
        mPlus.MulPow10(-k);
        mMinus.MulPow10(-k);
    }
    // When the upper end of the interval reaches 10^k the first digit belongs one place higher.
    const int high = BigInt::CompareSum(r, mPlus, s);
    if (even ? high >= 0 : high > 0)
    {
        s.MulSmall(10);
        ++k;
    }
    // Before each digit r < s, so the digit is below ten (and stays so when rounded up, since r + m+ < s).
    int count = 0;
    for (;;)
    {
        r.MulSmall(10);
        mPlus.MulSmall(10);
        mMinus.MulSmall(10);
        uint32_t digit = r.DivMod(s);
        const int lowCmp = BigInt::Compare(r, mMinus);
        const int highCmp = BigInt::CompareSum(r, mPlus, s);
        const bool lowOk = even ? lowCmp <= 0 : lowCmp < 0;
        const bool highOk = even ? highCmp >= 0 : highCmp > 0;
        if (!lowOk && !highOk)
        {
            out[count++] = static_cast<char>('0' + digit);
            continue;
        }
        if (lowOk && highOk)
        {
            BigInt twice = r;
            twice.ShiftLeft(1);
            const int c = BigInt::Compare(twice, s);
            if (c > 0 || (c == 0 && (digit & 1) != 0)) ++digit;
        }
        else if (highOk)
        {
            ++digit;
        }
        out[count++] = static_cast<char>('0' + digit);
        break;
    }
    *kOut = k;
    return count;
}

// At most maxDigits significant digits of v (v finite, > 0), correctly rounded (ties to even), without
// trailing zeros. Returns their count and sets k as ShortestDigits does. out holds at least 800 bytes.
constexpr int kExactDigitsMax = 800; // an exact double never has more than 767 significant digits

int FixedDigits(double v, int maxDigits, char* out, int* kOut)
{
    const Decomposed d = Decompose(v);
    BigInt r, s;
    r.Set(d.f);
    s.Set(1);
    if (d.e >= 0)
        r.ShiftLeft(d.e);
    else
        s.ShiftLeft(-d.e);
    int k = EstimateK(d);
    if (k >= 0)
        s.MulPow10(k);
    else
        r.MulPow10(-k);
    if (BigInt::Compare(r, s) >= 0)
    {
        s.MulSmall(10);
        ++k;
    }
    if (maxDigits > kExactDigitsMax) maxDigits = kExactDigitsMax;
    int count = 0;
    while (count < maxDigits && !r.IsZero())
    {
        r.MulSmall(10);
        out[count++] = static_cast<char>('0' + r.DivMod(s));
    }
    if (!r.IsZero())
    {
        r.ShiftLeft(1);
        const int c = BigInt::Compare(r, s);
        if (c > 0 || (c == 0 && ((out[count - 1] - '0') & 1) != 0))
        {
            int i = count - 1;
            while (i >= 0 && out[i] == '9')
                --i;
            if (i < 0)
            {
                out[0] = '1';
                count = 1;
                ++k;
            }
            else
            {
                ++out[i];
                count = i + 1;
            }
        }
    }
    while (count > 1 && out[count - 1] == '0')
        --count;
    *kOut = k;
    return count;
}

int DecimalLength(int v)
{
    int len = 1;
    for (; v >= 10; v /= 10)
        ++len;
    return len;
}

char* CopyText(char* buffer, const char* text)
{
    const size_t len = std::strlen(text);
    std::memcpy(buffer, text, len + 1);
    return buffer + len;
}

} // namespace

char* Real_LayoutDigits(char* buffer, const char* digitString, int k, bool negative, int bufferSize)
{
    if (buffer == nullptr || digitString == nullptr) return nullptr;
    const int n = static_cast<int>(std::strlen(digitString));
    if (bufferSize < n + 6) return nullptr;

    const bool exponential = k <= -6 || k > n + 20;
    const int expValue = k - 1 < 0 ? 1 - k : k - 1;
    int64_t length = negative ? 1 : 0;
    if (exponential)
        length += 1 + (n > 1 ? n : 0) + 2 + DecimalLength(expValue);
    else if (k <= 0)
        length += 2 - k + n;
    else
        length += k < n ? n + 1 : k;
    if (length > bufferSize - 1) return nullptr;

    char* p = buffer;
    if (negative) *p++ = '-';
    if (exponential)
    {
        *p++ = digitString[0];
        if (n > 1)
        {
            *p++ = '.';
            std::memcpy(p, digitString + 1, n - 1);
            p += n - 1;
        }
        *p++ = 'e';
        *p++ = k - 1 >= 0 ? '+' : '-';
        const int len = DecimalLength(expValue);
        for (int i = len - 1, x = expValue; i >= 0; --i, x /= 10)
            p[i] = static_cast<char>('0' + x % 10);
        p += len;
    }
    else if (k <= 0)
    {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -k; ++i)
            *p++ = '0';
        std::memcpy(p, digitString, n);
        p += n;
    }
    else if (k < n)
    {
        std::memcpy(p, digitString, k);
        p += k;
        *p++ = '.';
        std::memcpy(p, digitString + k, n - k);
        p += n - k;
    }
    else
    {
        std::memcpy(p, digitString, n);
        p += n;
        for (int i = n; i < k; ++i)
            *p++ = '0';
    }
    *p = '\0';
    return p;
}

char* Real_FormatShortest(char* buffer, double value, int digits, int bufferSize)
{
    if (buffer == nullptr) return nullptr;
    if (digits < 0) digits = 0;
    if (static_cast<int64_t>(bufferSize) < static_cast<int64_t>(digits) + 10) return nullptr;

    const bool negative = std::signbit(value);
    if (value != value) return CopyText(buffer, "NaN");
    if (Real_IsNonFinite(value)) return CopyText(buffer, negative ? "-Infinity" : "Infinity");
    if (value == 0) return CopyText(buffer, negative ? "-0" : "0");

    char digitString[kExactDigitsMax + 1];
    int k = 0;
    const double magnitude = negative ? -value : value;
    const int n =
        digits == 0 ? ShortestDigits(magnitude, digitString, &k) : FixedDigits(magnitude, digits, digitString, &k);
    digitString[n] = '\0';
    return Real_LayoutDigits(buffer, digitString, k, negative, bufferSize);
}

bool Char_IsRadixDigit(int ch, int radix)
{
    if (radix <= 0) return false;
    if (radix > 36) radix = 36;
    int value;
    if (ch >= '0' && ch <= '9')
        value = ch - '0';
    else if (ch >= 'a' && ch <= 'z')
        value = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'Z')
        value = ch - 'A' + 10;
    else
        return false;
    return value < radix;
}

bool Unicode_IsWhiteSpace(uint32_t codePoint)
{
    if (codePoint == 32 || (codePoint >= 9 && codePoint <= 13) || codePoint == 160 || codePoint == 0x2028) return true;
    if (codePoint <= 160 || codePoint > 0x10FFFF) return false;
    switch (Unicode_GetCategory(codePoint))
    {
    case UnicodeCategory::Mc:
    case UnicodeCategory::Zs:
    case UnicodeCategory::Zl:
    case UnicodeCategory::Zp:
    case UnicodeCategory::Cc:
    case UnicodeCategory::Cf:
    case UnicodeCategory::Cs:
    case UnicodeCategory::Co:
        return true;
    default:
        return false;
    }
}

bool Real_IsNonFinite(double value)
{
    return (std::bit_cast<uint64_t>(value) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}
