// String built-ins and the UTF-8 routines: encoding, positions in characters, searching, editing, case, formatting.
#include "Value/UTF8.h"
#include "FunctionTestSupport.h"
#include "Function/Function_String.h"

#include <clocale>
#include <cstring>
#include <string>
#include <thread>

namespace
{

using StringTest = BuiltinTest;

// Encodings of valid code points, computed once with Python's codecs (chr(c).encode("utf-8")).
const struct
{
    // The values sit on both sides of each change in length, such as 0x7F with one byte and 0x80
    // with two, so a bound that is off by one shows up.
    uint32_t codePoint;
    const char* bytes;
} kEncodings[] = {
    {0x41, "\x41"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0xE9, "\xC3\xA9"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0x20AC, "\xE2\x82\xAC"},
    {0xFFFF, "\xEF\xBF\xBF"},
    {0x10000, "\xF0\x90\x80\x80"},
    {0x1F600, "\xF0\x9F\x98\x80"},
    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
};

// "Grüße, 世界! 😀 ok": 15 characters in 24 bytes (Python: len(s), len(s.encode("utf-8"))).
const char* const kMixed =
    "\x47\x72\xC3\xBC\xC3\x9F\x65\x2C\x20\xE4\xB8\x96\xE7\x95\x8C\x21\x20\xF0\x9F\x98\x80\x20\x6F\x6B";

TEST(UTF8, EncodesAndDecodesLikePythonCodecs)
{
    for (const auto& e : kEncodings)
    {
        char buffer[8] = {};
        char* cursor = buffer;
        // Writing moves the cursor past the last byte, so the span from buffer to cursor is
        // exactly the encoding, with no reliance on a terminator.
        UTF8_PutChar(&cursor, e.codePoint);
        EXPECT_EQ(std::string(e.bytes), std::string(buffer, cursor)) << std::hex << e.codePoint;
        EXPECT_EQ(static_cast<int>(std::strlen(e.bytes)), UTF8_EncodedLength(e.codePoint));
        const char* read = e.bytes;
        // Reading moves its pointer by one whole character, which must end at the terminator of
        // the table's text.
        EXPECT_EQ(e.codePoint, UTF8_GetChar(&read));
        EXPECT_EQ(e.bytes + std::strlen(e.bytes), read);
        EXPECT_EQ(1, UTF8_Length(e.bytes));
    }
    EXPECT_EQ(15, UTF8_Length(kMixed));
}

TEST(UTF8, LengthCountsWordAtATimeAtAnyAlignment)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += kMixed;
    // kMixed is 24 bytes long, a multiple of eight, so the 20 copies all fall the same way on
    // eight-byte words. The prefix shifts them through all eight positions and adds one character
    // per byte to the 20 * 15 = 300.
    for (size_t offset = 0; offset < 8; ++offset)
    {
        std::string shifted = std::string(offset, 'x') + text;
        EXPECT_EQ(static_cast<int>(offset) + 300, UTF8_Length(shifted.c_str())) << offset;
    }
}

TEST(UTF8, TruncatedCharactersNeverReadPastTheTerminator)
{
    // A lead byte announcing four bytes, then the end of the text.
    const char cut[] = {'a', '\xF0', '\x9F', '\0', 'Z', 'Z', '\0'};
    // The lead byte promises four bytes, and a blind step would land on cut + 5, beyond the
    // terminator at cut + 3. Both the step and the read have to stop at the terminator, and the
    // cut character still counts as one.
    const char* p = cut + 1;
    EXPECT_EQ(cut + 3, UTF8_Next(p));
    UTF8_GetChar(&p);
    EXPECT_EQ(cut + 3, p);
    EXPECT_EQ(2, UTF8_Length(cut));
    // A stray continuation byte counts as the lead byte of a two-byte character.
    EXPECT_EQ(2, UTF8_StepBytes(0x80));
    // 0xA0 differs from 0x80 only in the bit 0x20, and the step grows from 2 to 3.
    EXPECT_EQ(3, UTF8_StepBytes(0xA0));
}

TEST(UTF8, CompareFindAndWhitespace)
{
    EXPECT_EQ(0, UTF8_CompareN("abcX", "abcY", 3));
    EXPECT_LT(UTF8_CompareN("abcX", "abcY", 4), 0);
    EXPECT_EQ(0, UTF8_CompareN("ab", "ab", 10));
    EXPECT_EQ('a' - 'b', UTF8_CompareN("a", "b", 0)) << "at least one character";
    EXPECT_EQ(0, UTF8_CompareNoCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));
    // The first letters match without regard to case. At the second the result is 98 - 67 = 31,
    // taken from the characters as given, not from their folded forms.
    EXPECT_EQ('b' - 'C', UTF8_CompareNoCase("ab", "AC")) << "the raw code points of the first difference";
    const char* path = "dir/sub\\file.txt";
    // The last match of either separator wins: the backslash at index 7, not the slash at index 3.
    // With neither in the text the result is null.
    EXPECT_EQ(path + 7, UTF8_FindLastOf(path, '/', '\\'));
    EXPECT_EQ(nullptr, UTF8_FindLastOf("none", '/', '\\'));
    for (uint32_t c : {0x09u, 0x0Du, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x180Eu, 0x2000u, 0x200Du, 0x2028u, 0x2029u, 0x202Fu,
                       0x205Fu, 0x2060u, 0x3000u, 0xFEFFu})
        EXPECT_TRUE(UTF8_IsWhitespaceCode(c)) << std::hex << c;
    // These lie right beside the accepted codes: 0x08 and 0x0E around 0x09..0x0D, 0x1FFF and
    // 0x200E around 0x2000..0x200D.
    for (uint32_t c : {0x08u, 0x0Eu, 0x21u, 0x200Eu, 0x1FFFu, 0xFEFEu})
        EXPECT_FALSE(UTF8_IsWhitespaceCode(c)) << std::hex << c;
}

TEST_F(StringTest, CharactersAndBytes)
{
    Value euro = Call("chr", {0x20AC});
    EXPECT_EQ("\xE2\x82\xAC", euro.Text());
    // 0x20AC is 8364, so chr and ord undo each other even for a character of three bytes.
    EXPECT_EQ(8364, Number("ord", {euro}));
    EXPECT_EQ(1, Number("string_length", {euro}));
    EXPECT_EQ(3, Number("string_byte_length", {euro}));
    // A zero code ends the text at once, so the result is empty.
    EXPECT_EQ("", Text("chr", {0}));
    EXPECT_EQ("\x7F", Text("chr", {-1})) << "codes up to 0x7F (negative too) keep their low seven bits";
    // ansi_char keeps the low eight bits and writes them as one raw byte, not as UTF-8: 0x1FF
    // becomes 0xFF, and 256 becomes 0 and so an empty text.
    EXPECT_EQ("\xFF", Text("ansi_char", {0x1FF}));
    EXPECT_EQ("", Text("ansi_char", {256}));
    EXPECT_EQ(0, Number("ord", {""}));
    EXPECT_EQ(15, Number("string_length", {kMixed}));
    EXPECT_EQ(24, Number("string_byte_length", {kMixed}));
    EXPECT_EQ(5, Number("string_length", {12345})) << "numbers are read as their text";
}

// Positions start at 1, but those outside the text are treated differently by each built-in:
// string_char_at reads 0 as 1, string_delete then changes nothing, and string_insert moves the
// position to the nearer end.
TEST_F(StringTest, PositionsCountCharacters)
{
    EXPECT_EQ("a", Text("string_char_at", {"abc", 0}));
    EXPECT_EQ("a", Text("string_char_at", {"abc", 1}));
    EXPECT_EQ("", Text("string_char_at", {"abc", 4}));
    EXPECT_EQ("", Text("string_char_at", {"abc", 9}));
    EXPECT_EQ("\xE4\xB8\x96", Text("string_char_at", {kMixed, 8}));
    EXPECT_EQ(97, Number("string_ord_at", {"abc", 0}));
    // Just past the last character the terminator is read as 0; one further on there is nothing to
    // read and the result is -1.
    EXPECT_EQ(0, Number("string_ord_at", {"abc", 4}));
    EXPECT_EQ(-1, Number("string_ord_at", {"abc", 5}));
    EXPECT_EQ(0x1F600, Number("string_ord_at", {kMixed, 12}));
    EXPECT_EQ("ell", Text("string_copy", {"hello", 2, 3}));
    EXPECT_EQ("lo", Text("string_copy", {"hello", 4, 10}));
    EXPECT_EQ("", Text("string_copy", {"hello", 7, 1}));
    EXPECT_EQ("", Text("string_copy", {"hello", 2, -1}));
    EXPECT_EQ("\xE4\xB8\x96\xE7\x95\x8C", Text("string_copy", {kMixed, 8, 2}));
    EXPECT_EQ("hello", Text("string_delete", {"hello", 0, 2}));
    EXPECT_EQ("hello", Text("string_delete", {"hello", 2, 0}));
    EXPECT_EQ("hello", Text("string_delete", {"hello", 7, 1}));
    EXPECT_EQ("ho", Text("string_delete", {"hello", 2, 3}));
    EXPECT_EQ("he", Text("string_delete", {"hello", 3, 100}));
    EXPECT_EQ("Xhello", Text("string_insert", {"X", "hello", -5}));
    EXPECT_EQ("heXllo", Text("string_insert", {"X", "hello", 3}));
    EXPECT_EQ("helloX", Text("string_insert", {"X", "hello", 99}));
    EXPECT_EQ("ababab", Text("string_repeat", {"ab", 3}));
    EXPECT_EQ("", Text("string_repeat", {"ab", 0}));
    EXPECT_EQ("", Text("string_repeat", {"ab", -4}));
}

TEST_F(StringTest, BytePositions)
{
    EXPECT_EQ(0x68, Number("string_byte_at", {"hello", -3})) << "positions below 1 read the first byte";
    EXPECT_EQ(0x6F, Number("string_byte_at", {"hello", 99})) << "clamped to the last byte";
    // Byte positions can fall inside a character: the third byte is the first of the two that make
    // up the third character.
    EXPECT_EQ(0xC3, Number("string_byte_at", {kMixed, 3}));
    EXPECT_EQ(0, Number("string_byte_at", {"", 1})) << "an empty text has no byte to read";
    EXPECT_EQ("", TakeError());
    // Only the low eight bits are stored, so 0x158 writes 0x58, which is "X".
    EXPECT_EQ("hXllo", Text("string_set_byte_at", {"hello", 2, 0x158}));
    EXPECT_EQ("he", Text("string_set_byte_at", {"hello", 3, 0})) << "a zero byte ends the text";
    // Unlike string_byte_at, setting does not clamp: position 6 of five bytes, like 0, leaves the
    // text unchanged and raises a report.
    EXPECT_EQ("hello", Text("string_set_byte_at", {"hello", 6, 65}));
    EXPECT_EQ("string_set_byte_at : index beyond end of string", TakeError());
    EXPECT_EQ("hello", Text("string_set_byte_at", {"hello", 0, 65}));
    EXPECT_EQ("string_set_byte_at : index beyond end of string", TakeError());
}

TEST_F(StringTest, Searching)
{
    struct Case
    {
        const char* name;
        const char* sub;
        const char* text;
        // The marker has to lie outside the starts in use, since -2, -1 and 0 are cases
        // themselves.
        int start; // -1000: the built-in takes no start
        double expected;
    } cases[] = {
        {"string_pos", "", "abc", -1000, 1},          {"string_pos", "b", "abcb", -1000, 2},
        {"string_pos", "abcd", "abc", -1000, 0},      {"string_pos", "\xE7\x95\x8C", kMixed, -1000, 9},
        {"string_pos_ext", "b", "abcb", 3, 4},        {"string_pos_ext", "b", "abcb", 0, 2},
        {"string_pos_ext", "b", "abcb", -1, 0},       {"string_last_pos", "b", "abcb", -1000, 4},
        {"string_last_pos", "", "abc", -1000, 3},     {"string_last_pos", "a", "", -1000, 0},
        {"string_last_pos", "ok", kMixed, -1000, 14}, {"string_last_pos_ext", "a", "abca", 3, 1},
        {"string_last_pos_ext", "a", "abca", 10, 4},  {"string_last_pos_ext", "a", "abca", 0, 0},
        {"string_last_pos_ext", "a", "abca", -2, 0},  {"string_last_pos_ext", "bc", "abcabc", 4, 2},
        {"string_count", "aa", "aaaa", -1000, 3},     {"string_count", "", "abc", -1000, 3},
        {"string_count", "x", "abc", -1000, 0},
    };
    // Results are character positions from 1, with 0 for no match. The start of
    // string_last_pos_ext limits where a match may begin: "bc" stands at 2 and 5 in "abcabc", and
    // from 4 the answer is 2. string_count counts overlapping matches, so "aa" is found at 1, 2
    // and 3 of "aaaa".
    for (const Case& c : cases)
    {
        double got = c.start == -1000 ? Number(c.name, {c.sub, c.text}) : Number(c.name, {c.sub, c.text, c.start});
        EXPECT_EQ(c.expected, got) << c.name << "(" << c.sub << ", " << c.text << ", " << c.start << ")";
    }
    // The text comes first here and the part looked for second, the reverse of string_pos. The
    // kind is checked as well, since Number would accept a Real.
    Value yes = Call("string_starts_with", {"hello", "he"});
    EXPECT_TRUE(yes.Is(ValueKind::Bool) && yes.val == 1);
    EXPECT_EQ(1, Number("string_starts_with", {"hello", ""}));
    EXPECT_EQ(0, Number("string_starts_with", {"he", "hello"}));
    EXPECT_EQ(1, Number("string_ends_with", {"hello", "llo"}));
    EXPECT_EQ(0, Number("string_ends_with", {"lo", "hello"}));
}

TEST_F(StringTest, Replacing)
{
    // Replacing resumes after the matched text, so "aaaa" holds two matches of "aa" here, not the
    // three string_count finds.
    EXPECT_EQ("bb", Text("string_replace_all", {"aaaa", "aa", "b"}));
    EXPECT_EQ("baa", Text("string_replace", {"aaaa", "aa", "b"}));
    // An empty search text replaces nothing and gives the text back.
    EXPECT_EQ("aaaa", Text("string_replace_all", {"aaaa", "", "b"}));
    EXPECT_EQ("x-y-z", Text("string_replace_all", {"x, y, z", ", ", "-"}));
    EXPECT_EQ("\xE4\xB8\x96!", Text("string_replace_all", {"\xE4\xB8\x96\xE7\x95\x8C", "\xE7\x95\x8C", "!"}));
    std::string big(1000, 'a');
    // The result is twice as long as the input, so it cannot fit in room measured from the input
    // alone.
    EXPECT_EQ(std::string(2000, 'b'), Text("string_replace_all", {big.c_str(), "a", "bb"}));
}

TEST_F(StringTest, FiltersAndNewlines)
{
    // Letters means A to Z in either case: the accented character at the end is dropped along with
    // the digits and the dash.
    EXPECT_EQ("abXY", Text("string_letters", {"a1b2-XY\xC3\xA9"}));
    EXPECT_EQ("12", Text("string_digits", {"a1b2-XY\xC3\xA9"}));
    EXPECT_EQ("a1b2XY", Text("string_lettersdigits", {"a1b2-XY\xC3\xA9"}));
    // A bare # becomes a carriage return and line feed, while a backslash before it keeps the #
    // and is itself removed.
    EXPECT_EQ("a\r\nb#c", Text("string_hash_to_newline", {"a#b\\#c"}));
    // Without a # the text comes back as it is (shared, not copied); a number as its text.
    EXPECT_EQ("a\\b\r\n", Text("string_hash_to_newline", {"a\\b\r\n"}));
    EXPECT_EQ("", Text("string_hash_to_newline", {""}));
    EXPECT_EQ("12", Text("string_hash_to_newline", {12}));
}

TEST_F(StringTest, CaseMappingUsesTheUnicodeTables)
{
    // Simple mappings, computed once with Python (ch.lower() / ch.upper() where the result is one character).
    EXPECT_EQ("\xC3\xA0\xC3\xA9\xC3\xB6\xC4\x81\xD0\xB4\xCF\x89 abc 123",
              Text("string_lower", {"\xC3\x80\xC3\x89\xC3\x96\xC4\x80\xD0\x94\xCE\xA9 ABC 123"}));
    // The last letter before the space, U+017F, takes two bytes but maps to the one-byte S, so the
    // mapped text can be shorter than the original.
    EXPECT_EQ("\xC3\x80\xC3\x89\xC3\x96\xC4\x80\xD0\x94\xCE\xA9S ABC 123",
              Text("string_upper", {"\xC3\xA0\xC3\xA9\xC3\xB6\xC4\x81\xD0\xB4\xCF\x89\xC5\xBF abc 123"}));
    EXPECT_EQ("\xF0\x9F\x98\x80", Text("string_upper", {"\xF0\x9F\x98\x80"})) << "beyond U+FFFF unchanged";
}

TEST_F(StringTest, CaseMappingLeavesTheProcessLocaleAlone)
{
    // A null locale only asks for the current one. The answer is copied into a std::string because
    // a later setlocale call may overwrite the returned text.
    std::string before = std::setlocale(LC_ALL, nullptr);
    // Another thread maps case at the same time; neither disturbs the other nor the process locale.
    std::thread worker(
        []
        {
            for (int i = 0; i < 2000; ++i)
                EXPECT_EQ(0xE9u, UTF8_ToLower(0xC9));
        });
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ("\xC3\x89", Text("string_upper", {"\xC3\xA9"}));
    // Joining first means the locale is read after both threads have finished, and a thread that
    // is still joinable when destroyed would end the process.
    worker.join();
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
}

TEST_F(StringTest, FormatBoundsWidthAndPrecision)
{
    // The width covers the digits before the point: 5 + 1 + 2 makes a field of 8. With no decimals
    // the point is left out as well, so the next case is 3 wide.
    EXPECT_EQ("    3.14", Text("string_format", {3.14159, 5, 2}));
    EXPECT_EQ("  5", Text("string_format", {5, 3, 0}));
    EXPECT_EQ("-1.5", Text("string_format", {-1.5, 1, 1})) << "the width is a minimum";
    // Negative width and precision act as 0.
    EXPECT_EQ("7", Text("string_format", {7, -4, -2}));
    EXPECT_EQ("abc", Text("string_format", {"abc", 10, 2})) << "a string comes back as it is";
    // A wide field and many decimals make a long text, never an overflow.
    std::string wide = Text("string_format", {1.0, 400, 300});
    // 400 for the whole part, 1 for the point and 300 decimals. The value has one digit in front,
    // which leaves 399 spaces.
    EXPECT_EQ(701u, wide.size());
    EXPECT_EQ(std::string(399, ' ') + "1.", wide.substr(0, 401));
    std::string huge = Text("string_format", {1e308, 0, 2});
    // 1e308 has 309 digits before the point, and the point and two decimals bring it to 312,
    // although the width asked for is 0.
    EXPECT_EQ(312u, huge.size());
    std::string capped = Text("string_format", {1.0, 2147483647, 2147483647});
    // The 2 stands for the digit and the point in front of the capped number of decimals.
    EXPECT_EQ(static_cast<size_t>(STRING_FORMAT_MAX_FIELD) + 2, capped.size());
}

TEST_F(StringTest, PlaceholdersAndTextForms)
{
    // Numbering starts at 0 with the argument after the template. A number without an argument
    // leaves its placeholder as it is.
    EXPECT_EQ("ba", Text("string", {"{1}{0}", "a", "b"}));
    EXPECT_EQ("{2}", Text("string", {"{2}", "a"}));
    EXPECT_EQ("x=1, y=2.50", Text("string", {"x={0}, y={1}", 1, 2.5})) << "numbers in their text form";
    EXPECT_EQ("{0}", Text("string", {"{0}", "{0}"})) << "replaced text is not scanned again";
    EXPECT_EQ("12", Text("string", {12}));
    EXPECT_EQ("[ 1,\"a\" ]", Text("string", {MakeArray({1, "a"})}));
    Value values = MakeArray({"x", 3});
    EXPECT_EQ("3x{2}", Text("string_ext", {"{1}{0}{2}", values}));
    // string accepts a number as its first argument, as with 12 above, but string_ext insists on a
    // string.
    Value bad = Call("string_ext", {5, values});
    EXPECT_EQ("string_ext :: argument 0 is not a string", TakeError());
    Value bad2 = Call("string_ext", {"{0}", 5});
    EXPECT_EQ("string_ext :: argument 1 is not an array", TakeError());
    // Placeholders from 1000 on lose their closing brace.
    std::vector<RValue> many(1002);
    // The template has no closing brace at all, yet the placeholder is still replaced. Value i - 1
    // goes into slot i because slot 0 is the template, so placeholder 1000 reads slot 1001 and
    // finds 1000.
    many[0].SetString("{1000");
    for (size_t i = 1; i < many.size(); ++i)
        many[i].SetReal(static_cast<double>(i - 1));
    Value r;
    BuiltinFunctionPtr function = nullptr;
    int32_t id = -1;
    // Call needs its arguments written out in the source, so 1002 of them go straight to the
    // registered function. An assertion stops the test here, before an unresolved id is used.
    ASSERT_TRUE(Builtin_Resolve("string", &id));
    Builtin_GetEntry(id, nullptr, &function, nullptr);
    function(r, nullptr, nullptr, static_cast<int>(many.size()), many.data());
    EXPECT_EQ("1000", r.Text());
    // These are plain records that nothing releases for them, and the first holds a string.
    for (RValue& v : many)
        v.Free();
}

} // namespace
