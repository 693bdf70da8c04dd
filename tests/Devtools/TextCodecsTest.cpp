// The report's text functions and the store's codecs: tables of cases with their quirks, and python3 as the reference
// for code-point order, Base64 and the shift cipher on random texts.
#include "DevtoolsTest.h"

using namespace compat_test;
using namespace devtools_test;

namespace
{

// Checks the text helpers and codecs by calling each script function through Run1 and comparing
// its result with a fixed table or with python3. The tables pin exact results, including odd ones
// that a tidier implementation would change. The random tests build one input line per case, send
// them all to Python in a single run, and then match the answers to the cases by index, so the
// counts must agree before the loop starts. The codecs are also run backwards to recover the
// original text.
class TextCodecsTest : public DevtoolsRun
{
  protected:
    pwl::Value Run1(CompiledScriptFunction f, std::initializer_list<pwl::Value> args) { return Call(f, nullptr, args); }
};

TEST_F(TextCodecsTest, CommaGroupsPaddingAndComparisonByTable)
{
    const struct
    {
        // The number becomes text first, and commas then go in every three characters from the
        // right, whatever those are. So -123 is "-123" and gives "-,123", and 1234.5 is "1234.50"
        // and gives "1,234,.50".
        pwl::Value in;
        const char* out;
    } commas[] = {{0, "0"},
                  {999, "999"},
                  {1000, "1,000"},
                  {1234567, "1,234,567"},
                  {12500, "12,500"},
                  {-1234, "-1,234"},
                  {-123, "-,123"},
                  {-123456, "-,123,456"},
                  {1234.5, "1,234,.50"},
                  {12.5, "12,.50"},
                  {0.5, "0,.50"},
                  {"abcdef", "abc,def"},
                  {"", ""}};
    for (const auto& c : commas)
        EXPECT_EQ(Text(Run1(pwl_Script_add_commas_to_number, {c.in})), c.out)
            << Text(Builtin("string", nullptr, {c.in}));

    const struct
    {
        const char* text;
        // Spaces are added while the text is shorter than the width, and a text that is already
        // long enough is never cut. Width 2.5 gives three spaces, as two are still too few;
        // 3.000001 also gives three, so an excess that tiny does not count.
        double width;
        const char* out;
    } pads[] = {{"Rank", 5, "Rank "},    {"", 3, "   "},          {"abcdefghij", 15, "abcdefghij     "},
                {"abcdef", 3, "abcdef"}, {"abcdef", 0, "abcdef"}, {"abcdef", -4, "abcdef"},
                {"", 3.000001, "   "},   {"", 2.5, "   "}};
    for (const auto& p : pads)
        EXPECT_EQ(Text(Run1(pwl_Script_string_pad, {p.text, p.width})), p.out) << p.text << " " << p.width;

    const struct
    {
        std::string a, b;
        // The result is the difference of the first two code points that differ: "Z" (90) against
        // "a" (97) gives -7, and U+00E9 (233) against "z" (122) gives 111. When one text is the
        // start of the other, the result is -1 for the shorter one, not a difference.
        double out;
    } compares[] = {{"abc", "abc", 0}, {"", "", 0},           {"", "a", -1},  {"abc", "abd", -1},   {"abd", "abc", 1},
                    {"ab", "abc", -1}, {"Zeta", "alpha", -7}, {"a", "B", 31}, {Utf8(233), "z", 111}};
    for (const auto& c : compares)
        EXPECT_EQ(Run1(pwl_Script_string_compare, {c.a.c_str(), c.b.c_str()}).real(), c.out) << c.a << " " << c.b;
}

TEST_F(TextCodecsTest, CompareAgreesWithCodePointOrderOnRandomTexts)
{
    // The fixed seed gives the same pairs on each run, so a failure can be repeated.
    std::mt19937 rng(79);
    // Mixes characters of one, two and three UTF-8 bytes. Tab and newline are left out because
    // they separate the fields and lines sent to Python.
    const uint32_t pool[] = {' ', '0', '9', 'A', 'Z', 'a', 'b', 'z', '~', 0xE9, 0xFF, 0x100, 0x4E00, 0xFFFD};
    auto word = [&]
    {
        std::string s;
        for (int n = int(rng() % 5); n > 0; --n)
            s += Utf8(pool[rng() % std::size(pool)]);
        return s;
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string input;
    for (int i = 0; i < 300; ++i)
    {
        // About a third of the pairs start alike, which random words would seldom do; an empty
        // tail makes them equal. The swap below puts the longer text on either side.
        std::string a = word(), b = rng() % 3 == 0 ? a + word() : word();
        if (rng() % 2) std::swap(a, b);
        pairs.emplace_back(a, b);
        input += a + "\t" + b + "\n";
    }
    // Python compares strings by code point and prints -1, 0 or 1. The input ends in a newline, so
    // the last piece of the split is empty and is dropped.
    const std::vector<std::string> signs = Lines(Python(R"(import sys
for line in sys.stdin.buffer.read().decode('utf-8').split('\n')[:-1]:
    a, b = line.split('\t')
    print((a > b) - (a < b))
)",
                                                        input));
    ASSERT_EQ(signs.size(), pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const double d = Run1(pwl_Script_string_compare, {pairs[i].first.c_str(), pairs[i].second.c_str()}).real();
        // The script returns a distance rather than a plain sign, so it is reduced to -1, 0 or 1
        // before the comparison.
        EXPECT_EQ((d > 0) - (d < 0), std::stoi(signs[i])) << pairs[i].first << " | " << pairs[i].second;
    }
}

TEST_F(TextCodecsTest, Base64MatchesTheStandardOnRandomByteTexts)
{
    // Lengths 0 to 6 cover endings with no, one and two "=" signs.
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [bytes, b64] : vectors)
    {
        EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_bytes_to_b64, {bytes})), b64);
        EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_b64_to_bytes, {b64})), bytes);
    }

    std::mt19937 rng(105);
    std::vector<std::string> texts;
    std::string input;
    for (int i = 0; i < 200; ++i)
    {
        std::string text, hex;
        for (int n = int(rng() % 20); n > 0; --n)
        {
            // Bytes run from 1 to 255. Zero is left out because it would end the C string passed
            // to the script, and the decoder drops it anyway.
            const uint32_t b = 1 + rng() % 255;
            // The script takes a byte as the character with that code point, so 0xE9 is two bytes
            // of UTF-8 here but one byte to encode. Python gets it as the hex digits "e9", which
            // also keeps newlines out of the input lines.
            text += Utf8(b);
            char h[3];
            std::snprintf(h, sizeof h, "%02x", b);
            hex += h;
        }
        texts.push_back(text);
        input += hex + "\n";
    }
    const std::vector<std::string> expected = Lines(Python(R"(import sys, base64
for line in sys.stdin.buffer.read().decode('utf-8').split('\n')[:-1]:
    print(base64.b64encode(bytes.fromhex(line)).decode())
)",
                                                           input));
    // An empty text is an empty line in both directions and must still be counted, or later
    // answers would shift against their texts.
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const std::string b64 = Text(Run1(pwl_Script_vkt_sini_bytes_to_b64, {texts[i].c_str()}));
        EXPECT_EQ(b64, expected[i]);
        EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_b64_to_bytes, {b64.c_str()})), texts[i]);
    }
}

TEST_F(TextCodecsTest, TheDecoderTakesShortGroupsJoinedGroupsAndStrayCharacters)
{
    // The expected text comes from the runtime's own chr, so the case does not depend on how it
    // renders the code -1.
    const std::string lone = Text(Builtin("chr", nullptr, {-1}));
    const struct
    {
        const char* b64;
        std::string bytes;
    } cases[] = {
        {"Zg", "f"},                       // two characters: one byte
        {"Zm8", "fo"},                     // three: two bytes
        {"Z", lone},                       // one: -1 in the second place
        {"Zg==Zm8=", "ffo"},               // decoding goes on past "="
        {"AA==", ""},                      // a zero byte adds nothing
        {"gP8=", Utf8(0x80) + Utf8(0xFF)}, // bytes above 127 are the characters of those code points
    };
    // Short groups give what they hold, and a "=" does not end the text: "Zg==Zm8=" yields "f" and
    // then "fo".
    for (const auto& c : cases)
        EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_b64_to_bytes, {c.b64})), c.bytes) << c.b64;
}

TEST_F(TextCodecsTest, TheCipherMatchesItsDefinitionAndRoundTrips)
{
    std::mt19937 rng(40);
    std::vector<std::pair<std::string, std::string>> cases;
    std::string input;
    for (int i = 0; i < 60; ++i)
    {
        std::string text, key;
        // Characters 32 to 126 only, the range the cipher can restore; tab lies outside it and can
        // separate text and key.
        for (int n = int(rng() % 60); n > 0; --n)
            text += char(32 + rng() % 95);
        // Texts reach 59 characters and the key has 40, so the longer ones make the key start
        // over.
        for (int n = 0; n < 40; ++n)
            key += "0123456789abcdef"[rng() % 16];
        cases.emplace_back(text, key);
        input += text + "\t" + key + "\n";
    }
    // Written from the definition: shifts over 32..126 (95 places), the key repeating from its first character.
    const std::vector<std::string> expected = Lines(Python(R"(import sys
def shift(ch): return min(max(ord(ch), 32), 126) - 32
for line in sys.stdin.buffer.read().decode('utf-8').split('\n')[:-1]:
    text, key = line.split('\t')
    print(''.join(chr((shift(c) + shift(key[i % len(key)])) % 95 + 32) for i, c in enumerate(text)) + '|')
)",
                                                           input));
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& [text, key] = cases[i];
        const std::string forward = Text(Run1(pwl_Script_vkt_sini_vigenere_ascii, {text.c_str(), key.c_str(), 1}));
        EXPECT_EQ(forward + "|", expected[i]);
        // Flag 0 subtracts the shifts that flag 1 added, so the same key must bring the text back.
        EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_vigenere_ascii, {forward.c_str(), key.c_str(), 0})), text);
    }
    // The flag goes through the truth test; characters outside the range scramble as its ends.
    EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_vigenere_ascii, {"a", "!", 0.5})), "`");
    EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_vigenere_ascii, {"a", "!", 0.6})), "b");
    // Tab is clamped to a space, so it cannot come back when unscrambled.
    EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_vigenere_ascii, {"\t~", " ", 1})), " ~");
    EXPECT_EQ(Text(Run1(pwl_Script_vkt_sini_vigenere_ascii, {"", "", 1})), "");
}

} // namespace
