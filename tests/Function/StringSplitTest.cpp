// Trimming, splitting, concatenating, joining and per-character iteration of texts.
#include "Collector/Object_Method.h"
#include "FunctionTestSupport.h"
#include "Function/Function_StringSplit.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

using StringSplitTest = BuiltinTest;

// A value without an array also gives an empty list, since LengthOf is -1 and the loop does not
// run. Where an empty result is expected, check the kind first, as SplitByOneDelimiter does.
std::vector<std::string> Pieces(const Value& array)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < LengthOf(array); ++i)
        out.push_back(TextAt(array, i));
    return out;
}
using Texts = std::vector<std::string>;

TEST_F(StringSplitTest, SplitByOneDelimiter)
{
    struct Case
    {
        const char* text;
        const char* delimiter;
        int removeEmpty; // -1: not passed
        // Counts splits, not pieces: "a,b,c" with 1 gives "a" and the unsplit rest "b,c", and 0
        // leaves the text whole.
        double max;      // -1: not passed
        Texts expected;
    } cases[] = {
        {"a,,b", ",", -1, -1, {"a", "", "b"}},
        {"a,,b", ",", 1, -1, {"a", "b"}},
        {"a,b,c", ",", 0, 1, {"a", "b,c"}},
        {"a,b", "", -1, -1, {"a,b"}},
        {",", ",", -1, -1, {"", ""}},
        {",", ",", 1, -1, {}},
        {"a::b::", "::", 0, -1, {"a", "b", ""}},
        {"a,b", ",", 0, 0, {"a,b"}},
        {"\xE4\xB8\x96,\xE7\x95\x8C", ",", -1, -1, {"\xE4\xB8\x96", "\xE7\x95\x8C"}},
    };
    for (const Case& c : cases)
    {
        Value r;
        // The limit is the fourth argument, so it can only be passed together with removeEmpty,
        // and a case that sets it sets both.
        if (c.max >= 0)
            r = Call("string_split", {c.text, c.delimiter, Bool(c.removeEmpty == 1), c.max});
        else if (c.removeEmpty >= 0)
            r = Call("string_split", {c.text, c.delimiter, Bool(c.removeEmpty == 1)});
        else
            r = Call("string_split", {c.text, c.delimiter});
        ASSERT_TRUE(r.Is(ValueKind::Array)) << c.text;
        EXPECT_EQ(c.expected, Pieces(r)) << c.text << " by " << c.delimiter;
    }
    // With no split the one element is the first argument itself.
    Value number = Call("string_split", {5, ""});
    EXPECT_TRUE(At(number, 0).Is(ValueKind::Real));
}

TEST_F(StringSplitTest, SplitByAListOfDelimiters)
{
    EXPECT_EQ((Texts{"a", "b", "c"}), Pieces(Call("string_split_ext", {"a;b,c", MakeArray({",", ";"})})));
    EXPECT_EQ((Texts{"a;b,c"}), Pieces(Call("string_split_ext", {"a;b,c", MakeArray({})})));
    // The limit counts splits over the whole list: the one at ";" uses it up, and the comma stays
    // in the last piece.
    EXPECT_EQ((Texts{"a", "b,c"}), Pieces(Call("string_split_ext", {"a;b,c", MakeArray({",", ";"}), false, 1})));
    // Tried in array order at each position: the longer delimiter listed first wins.
    EXPECT_EQ((Texts{"a", "b"}), Pieces(Call("string_split_ext", {"a--b", MakeArray({"--", "-"})})));
    EXPECT_EQ((Texts{"a", "", "b"}), Pieces(Call("string_split_ext", {"a--b", MakeArray({"-", "--"})})));
    // The empty delimiter matches nothing, so both splits come from "-", and the empty piece
    // between them is removed.
    EXPECT_EQ((Texts{"a", "b"}), Pieces(Call("string_split_ext", {"a--b", MakeArray({"-", ""}), true})));
    // A single string is not accepted as a list of one delimiter.
    Value bad = Call("string_split_ext", {"a", "b"});
    EXPECT_EQ("string_split_ext :: argument 1 is not an array", TakeError());
}

TEST_F(StringSplitTest, TrimWhitespaceAndLists)
{
    EXPECT_EQ("", Text("string_trim", {" \t\r\n "}));
    // The ends hold U+3000, U+00A0 and U+200B in two or three bytes each, so whitespace has to be
    // recognised by character, not by byte.
    EXPECT_EQ("a b", Text("string_trim", {"\xE3\x80\x80 a b\xC2\xA0\xE2\x80\x8B"}));
    EXPECT_EQ("a b ", Text("string_trim_start", {"  a b "}));
    EXPECT_EQ("  a b", Text("string_trim_end", {"  a b "}));
    EXPECT_EQ("hi", Text("string_trim", {"xxhixx", MakeArray({"x"})}));
    // The list is tried again after each match, so the mixed run "xyx" goes completely, whatever
    // the order of the elements.
    EXPECT_EQ("hixx", Text("string_trim_start", {"xyxhixx", MakeArray({"y", "x"})}));
    EXPECT_EQ("xxhi", Text("string_trim_end", {"xxhixx", MakeArray({"x"})}));
    EXPECT_EQ("xxhixx", Text("string_trim", {"xxhixx", MakeArray({""})})) << "empty elements never match";
    // Elements are matched as whole strings: "ab" is taken off twice and nothing is left.
    EXPECT_EQ("", Text("string_trim", {"abab", MakeArray({"ab"})}));

    struct Case
    {
        const char* name;
        const char* countMessage;
        const char* listMessage;
    } cases[] = {
        {"string_trim", "string_trim :: function expects either 1 or 2 arguments",
         "string_trim :: argument1 should be an array of strings"},
        {"string_trim_start", "string_trim_start:: function expects either 1 or 2 arguments",
         "string_trim_start :: argument1 should be an array of strings"},
        {"string_trim_end", "string_trim_end :: function expects either 1 or 2 arguments",
         "string_trim_end :: argument1 should be an array of strings"},
    };
    for (const Case& c : cases)
    {
        // Zero and three arguments lie just outside the accepted 1 or 2. In the last call one
        // number among the strings is enough for the whole list to be refused.
        Value none = Call(c.name, {});
        EXPECT_EQ(c.countMessage, TakeError());
        Value three = Call(c.name, {"a", MakeArray({}), 1});
        EXPECT_EQ(c.countMessage, TakeError());
        Value list = Call(c.name, {"a", MakeArray({"x", 3})});
        EXPECT_EQ(c.listMessage, TakeError());
    }
}

// A negative offset counts from the end, so -1 of 3 elements is index 2. The sign of the length
// gives the direction, and the count is cut to what exists: offset 1 with length 10 leaves 2
// elements, and offset 0 with length -5 leaves just the first. An offset before the start, such as
// -9, moves to 0.
TEST_F(StringSplitTest, RangesOverElements)
{
    struct Case
    {
        int64_t n, offset, length;
        int64_t first;
        int step;
        int64_t count;
    } cases[] = {
        {3, 0, 3, 0, 1, 3},
        {3, 1, 10, 1, 1, 2},
        {3, -1, -2, 2, -1, 2},
        {3, -1, 1, 2, 1, 1},
        {3, 5, 2, 3, 1, 0},
        {3, -9, 2, 0, 1, 2},
        {3, 0, -5, 0, -1, 1},
        {0, 0, -1, -1, -1, 0},
        // A backward range from beyond the end begins at the last element.
        {3, 3, -2, 2, -1, 2},
        {3, 7, -9, 2, -1, 3},
    };
    for (const Case& c : cases)
    {
        ElementRange r = String_RangeOf(c.n, c.offset, c.length);
        EXPECT_EQ(c.count, r.count) << c.n << " " << c.offset << " " << c.length;
        // An empty range visits nothing, so its start and step are not held to the table.
        if (c.count > 0)
        {
            EXPECT_EQ(c.first, r.first) << c.n << " " << c.offset << " " << c.length;
            EXPECT_EQ(c.step, r.step);
        }
    }
}

TEST_F(StringSplitTest, ConcatenatingAndJoining)
{
    EXPECT_EQ("1-2-3", Text("string_join", {"-", 1, 2, 3}));
    EXPECT_EQ("", Text("string_join", {"-"}));
    EXPECT_EQ("a", Text("string_join", {", ", "a"}));
    EXPECT_EQ("ab1", Text("string_concat", {"a", "b", 1}));
    Value none = Call("string_concat", {});
    EXPECT_EQ("string_contact :: needs at least 1 argument to operate on", TakeError());
    Value list = MakeArray({1, 2, 3});
    // Offset -1 is the last element and length -2 takes two going backward, hence "32". Without a
    // length the range runs on to the end, as in "23" below.
    EXPECT_EQ("32", Text("string_concat_ext", {list, -1, -2}));
    EXPECT_EQ("123", Text("string_concat_ext", {list}));
    EXPECT_EQ("23", Text("string_concat_ext", {list, 1}));
    EXPECT_EQ("3+2+1", Text("string_join_ext", {"+", list, 2, -3}));
    EXPECT_EQ("3+2", Text("string_join_ext", {"+", list, 3, -2})) << "backward from beyond the end";
    EXPECT_EQ("", Text("string_join_ext", {"+", MakeArray({})}));
    Value bad = Call("string_concat_ext", {5});
    EXPECT_EQ("string_build_ext :: argument 0 is not an array", TakeError());
    // The separator comes first in string_join_ext, so its array is argument 1, where
    // string_concat_ext has argument 0. Both report under the same string_build_ext prefix.
    Value bad2 = Call("string_join_ext", {",", 5});
    EXPECT_EQ("string_build_ext :: argument 1 is not an array", TakeError());
}

// Records the calls a native function object receives.
std::vector<std::pair<std::string, double>>& Visits()
{
    // One list serves the whole process and keeps its entries between calls, so the test clears it
    // before each string_foreach.
    static std::vector<std::pair<std::string, double>> visits;
    return visits;
}

// Takes the arguments string_foreach passes: the character as text, then its position. A null text
// is recorded as an empty one.
void Visitor(PW_BUILTIN_ARGS)
{
    Visits().emplace_back(args[0].GetString() ? args[0].GetString() : "", args[1].val);
    result.SetReal(0);
}

TEST_F(StringSplitTest, ForeachVisitsCharactersOfARange)
{
    CScriptRef* method = new CScriptRef();
    // Pointing m_native at Visitor gives a callable function without any compiled script.
    method->m_native = Visitor;
    Value function = ObjectValue(method);
    using Visit = std::pair<std::string, double>;
    Visits().clear();
    // Begins at the last character and goes back three. The positions handed over still count from
    // the front, so they run 3, 2, 1.
    Value none = Call("string_foreach", {"abc", function, -1, -3});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
    EXPECT_EQ((std::vector<Visit>{{"c", 3}, {"b", 2}, {"a", 1}}), Visits());
    Visits().clear();
    // Positions count characters: the middle one takes three bytes but one position, so "z" is 3.
    Value all = Call("string_foreach", {"a\xE4\xB8\x96z", function});
    EXPECT_EQ((std::vector<Visit>{{"a", 1}, {"\xE4\xB8\x96", 2}, {"z", 3}}), Visits());
    Visits().clear();
    // Offsets count from 1 here, so 2 begins at "b"; String_RangeOf counts from 0.
    Value part = Call("string_foreach", {"abcd", function, 2, 2});
    EXPECT_EQ((std::vector<Visit>{{"b", 2}, {"c", 3}}), Visits());
    Visits().clear();
    Value empty = Call("string_foreach", {"", function});
    EXPECT_TRUE(Visits().empty());
}

} // namespace
