// JSON conversion: the printed text (checked with Python's json as the oracle), decoding into marked maps and lists,
// json_parse into structs and arrays, and texts that are not JSON.
#include "Code/ObjectTestFixture.h"

#include "Function/Function_Json.h"
#include "Support/DS_Common.h"
#include "Support/DS_Json.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "support/Values.h"
#include "support/ScratchDir.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

// Clearing the structures after each test restarts the list and map handles, and the decode test
// depends on that when it names list 0 and map 1.
class DSJsonTest : public ObjectTest
{
  protected:
    void TearDown() override
    {
        DS_DestroyAll();
        ObjectTest::TearDown();
    }
    static std::string Stringify(const RValue& v)
    {
        json_object* tree = DsValue_ToJson(v);
        std::string text = Json_PrintText(tree);
        // The tree is owned here and released only after its text has been copied into the string.
        json_object_put(tree);
        return text;
    }
    static std::string Encode(int32_t map)
    {
        std::string text;
        DsMap_ToJsonText(map, &text);
        return text;
    }
    static ScopedValue Call(BuiltinFunctionPtr f, std::vector<ScopedValue> args)
    {
        ScopedValue result;
        // The argument count comes from the vector, so an empty vector calls the function with
        // none. The vector is held by value and outlives the call.
        f(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }
};

} // namespace

TEST_F(DSJsonTest, PrintedText)
{
    struct Case
    {
        ScopedValue value;
        const char* text;
    };
    // Whole reals keep a ".0" and -0 keeps its sign. NaN and infinity have no JSON number form, so
    // they become texts. An int64 takes one of three forms: 5 prints as an integer, 2^40 as a
    // real, and 2^53 + 1, which a double cannot hold exactly, as hexadecimal text between markers.
    const Case cases[] = {
        {3.0, "3.0"},
        {0.1, "0.10000000000000000555111512312578"},
        {1e20, "100000000000000000000.0"},
        {-0.0, "-0.0"},
        {2.5, "2.5"},
        {std::nan(""), "\"nan\""},
        {INFINITY, "\"infinity\""},
        {I64(int64_t(1) << 40), "1099511627776.0"},
        {I64((int64_t(1) << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {I64(5), "5"},
        {"\t\f/", "\"\\t\\u000c\\/\""},
        {MakeArray({}), "[ ]"},
        {MakeArray({1, "a"}), "[ 1.0, \"a\" ]"},
        {Undef(), "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stringify(c.value), c.text);

    const int32_t map = DsMap_CreateMap();
    DsMap_Get(map)->Add(ScopedValue("a"), ScopedValue(1));
    DsMap_Get(map)->Add(ScopedValue("b"), ScopedValue("x/y"));
    // "a" was added first but "b" prints first, because members follow the map's bucket order and
    // not the order of adding.
    EXPECT_EQ(Encode(map), "{ \"b\": \"x\\/y\", \"a\": 1.0 }");

    // The number 1 and the string "1" print one member, the later one.
    const int32_t clash = DsMap_CreateMap();
    DsMap_Get(clash)->Add(ScopedValue(1), ScopedValue("number"));
    DsMap_Get(clash)->Add(ScopedValue("1"), ScopedValue("text"));
    const std::string text = Encode(clash);
    // No name or value here contains a colon, so counting colons counts members.
    EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 1) << text;
}

TEST_F(DSJsonTest, PythonReadsOurTextAsTheSameValue)
{
    // Random nested maps and lists of numbers, texts (every byte below 128) and booleans, printed by us and read
    // back by Python's json; Python prints each number with "%.32g" and each text as its code points.
    std::mt19937 random(5);
    std::vector<std::string> texts, expected;
    for (int run = 0; run < 40; ++run)
    {
        const int32_t map = DsMap_CreateMap();
        std::string want = "{";
        for (int i = 0; i < 5; ++i)
        {
            const std::string key = "k" + std::to_string(i);
            const double mantissa = static_cast<double>(random());
            // Scaling by a power of two from -40 to 39 is exact, so the values cover very small to
            // very large numbers without rounding.
            const double d = std::ldexp(mantissa, static_cast<int>(random() % 80) - 40);
            std::string s;
            // Codes run from 1 to 127. Zero is left out because the text is passed on as a C
            // string and would end there.
            for (int j = 0; j < 6; ++j)
                s += static_cast<char>(1 + random() % 127);
            const int32_t list = DsList_Create();
            DsList_Get(list)->Add(ScopedValue(d));
            DsList_Get(list)->Add(ScopedValue(s.c_str()));
            ScopedValue nested(list);
            // The list is stored as its handle, a plain number. The mark in the kind is what makes
            // the encoder follow it; without it the handle itself would be a number like any
            // other.
            nested.kind |= DS_LIST_MARK;
            DsMap_Get(map)->Add(ScopedValue(key.c_str()), nested);
            char number[64];
            // Python uses the same format, and 32 digits are more than the 17 needed to tell two
            // doubles apart, so equal digits mean an equal value.
            std::snprintf(number, sizeof number, "%.32g", d);
            want += key + ":[" + number + ",";
            // The text is written as character codes, so "AB" becomes "65.66." and no bracket from
            // the text can get into the expectation. The search for the closing bracket further
            // down needs this.
            for (unsigned char c : s)
                want += std::to_string(c) + ".";
            want += "]";
        }
        texts.push_back(Encode(map));
        // Python lists the members in our order, so the expectation follows the map's iteration.
        std::string ordered = "{";
        for (DsMapEntry* e = DsMap_Get(map)->FindFirst(); e; e = DsMap_Get(map)->Next(e))
        {
            const std::string key = e->key.GetString();
            // Cuts out one member, such as k3:[2.5,65.66.], from its key up to the next closing
            // bracket.
            const size_t at = want.find(key + ":[");
            ordered += want.substr(at, want.find(']', at) - at + 1);
        }
        expected.push_back(ordered);
    }
    test_files::ScratchDir scratch;
    const std::string input = scratch.File("ds_json_oracle.txt");
    {
        // The inner block closes the file, so that everything is written out before Python opens
        // it. Newlines inside texts are escaped, which keeps one map on one line.
        std::ofstream out(input);
        for (const std::string& t : texts)
            out << t << "\n";
    }
    const std::string script =
        "import json,sys\n"
        "for line in open(sys.argv[1]):\n"
        "    d = json.loads(line)\n"
        "    print('{' + ''.join(k + ':[' + ('%.32g' % v[0]) + ',' + ''.join(str(ord(c)) + '.' for c in v[1]) + ']'"
        " for k, v in d.items()))\n";
    const std::string scriptPath = scratch.File("ds_json_oracle.py");
    // The temporary stream is destroyed at the end of this statement, so the script is complete on
    // disk before the next line starts Python.
    std::ofstream(scriptPath) << script;
    FILE* pipe = popen(("python3 " + scriptPath + " " + input).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // The pipe has been read to its end by now. A nonzero status means that Python did not finish
    // properly, and comparing its lines would be pointless.
    ASSERT_EQ(pclose(pipe), 0) << output;
    size_t line = 0, start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1, ++line)
    {
        ASSERT_LT(line, expected.size());
        EXPECT_EQ(output.substr(start, end - start), expected[line]) << texts[line];
    }
    // Output that stops early would pass the loop above, so the number of lines is checked as
    // well.
    EXPECT_EQ(line, expected.size());
}

TEST_F(DSJsonTest, DecodeMakesMarkedMapsAndLists)
{
    const std::string text =
        "{ \"a\": { \"b\": [ 1 ] }, \"n\": null, \"big\": 12345678901234, \"i\": \"@i64@ff$i64$\" }";
    const int32_t handle = Json_DecodeToMap(text.c_str(), text.size());
    CDS_Map* map = DsMap_Get(handle);
    ASSERT_NE(map, nullptr);
    // Nested structures are made before the map holding them: list 0, map 0, then the result map 1.
    EXPECT_EQ(handle, 1);
    const DsMapEntry* a = map->Find(ScopedValue("a"));
    ASSERT_NE(a, nullptr);
    // The kind is exactly the mark, since the handle under it is a real and real is kind 0.
    EXPECT_EQ(a->value.kind, DS_MAP_MARK);
    // A null member of a map becomes a Ptr value, whereas a null element of a list, further down,
    // becomes undefined.
    EXPECT_TRUE(map->Find(ScopedValue("n"))->value.Is(ValueKind::Ptr));
    EXPECT_EQ(map->Find(ScopedValue("big"))->value.val, 12345678901234.0);
    EXPECT_TRUE(map->Find(ScopedValue("i"))->value.Is(ValueKind::Int64));
    // The marked text is read back as hexadecimal: ff is 255. This is the form the encoder uses
    // for int64 values too large for a double.
    EXPECT_EQ(map->Find(ScopedValue("i"))->value.v64, 255);
    ASSERT_NE(DsList_Get(0), nullptr);
    EXPECT_EQ(DsList_Get(0)->Get(0)->val, 1.0);

    // An array gives a map whose "default" list holds the elements (null as undefined).
    const int32_t arrayMap = Json_DecodeToMap("[1,null]", 8);
    const DsMapEntry* d = DsMap_Get(arrayMap)->Find(ScopedValue("default"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->value.kind & DS_LIST_MARK, DS_LIST_MARK);
    EXPECT_TRUE(DsList_Get(int32_t(d->value.val))->Get(1)->Is(ValueKind::Undefined));

    // Encoding follows the marks back; a destroyed nested list prints null.
    EXPECT_EQ(Encode(arrayMap), "{ \"default\": [ 1.0, null ] }");
    // Only the list goes. The map's member keeps its handle and mark, and the encoder finds no
    // list behind them.
    DsList_Destroy(int32_t(d->value.val));
    EXPECT_EQ(Encode(arrayMap), "{ \"default\": null }");
}

TEST_F(DSJsonTest, TextThatIsNotJsonBecomesTheDefaultMemberOrMinusOne)
{
    struct Case
    {
        const char* text;
        const char* member; // null: no map (-1)
    };
    // Text other than an object or array is put between quotes as it stands; when that is not JSON either (a quote
    // in it, garbage after an object), the text tried is quoted once more, and failing that the answer is -1.
    const Case cases[] = {
        {"", ""},
        {"hello", "hello"},
        {"\xEF\xBB\xBFplain", "plain"},
        {"{ not json }", "{ not json }"},
        {"say \"hi\"", nullptr},
        {"{ \"a\": 1 } and more", nullptr},
        {"{ \"a\": \"x\\", nullptr},
        {"[1, \"a]", nullptr},
    };
    for (const Case& c : cases)
    {
        const int32_t handle = Json_DecodeToMap(c.text, std::strlen(c.text));
        if (!c.member)
        {
            EXPECT_EQ(handle, -1) << c.text;
            continue;
        }
        ASSERT_NE(DsMap_Get(handle), nullptr) << c.text;
        const DsMapEntry* d = DsMap_Get(handle)->Find(ScopedValue("default"));
        ASSERT_NE(d, nullptr) << c.text;
        EXPECT_STREQ(d->value.GetString(), c.member);
    }
    EXPECT_EQ(Call(F_JsonDecode, {"it's \"quoted\""}).ToReal(), -1);
    // A number is turned into text with two decimals before decoding, so 5 arrives as "5.00".
    ScopedValue five = Call(F_JsonDecode, {5});
    EXPECT_STREQ(DsMap_Get(int32_t(five.val))->Find(ScopedValue("default"))->value.GetString(), "5.00");
    ScopedValue huge = Call(F_JsonDecode, {1e300});
    // 1e300 written out has 301 digits, and the point and two decimals make 304 characters. The
    // conversion must have room for all of them.
    EXPECT_EQ(std::strlen(DsMap_Get(int32_t(huge.val))->Find(ScopedValue("default"))->value.GetString()), 304u);
}

TEST_F(DSJsonTest, ParseGivesStructsArraysAndErrors)
{
    ScopedValue v = Call(F_JsonParse, {"{ \"a\": [1, null], \"s\": \"@i64@$i64$\" }"});
    ASSERT_TRUE(v.Is(ValueKind::Object));
    EXPECT_STREQ(v.pObj->m_className, "___struct___");
    const RValue* a = v.pObj->GetMemberByName("a");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->Is(ValueKind::Array));
    EXPECT_TRUE(a->pArray->m_Array[1].Is(ValueKind::Ptr));
    // There are no hexadecimal digits between the markers, so the text stays a string and does not
    // become an int64.
    EXPECT_STREQ(v.pObj->GetMemberByName("s")->GetString(), "@i64@$i64$");

    // The encoder writes NaN as this text, but parsing does not turn it back into a number.
    EXPECT_TRUE(Call(F_JsonParse, {"\"nan\""}).Is(ValueKind::String));
    struct Bad
    {
        ScopedValue arg;
        const char* error;
    };
    // The text null is valid JSON, yet it gives the same error as broken text: json-c represents
    // null by a null pointer, just like a failed parse. The number 5 is refused, not converted to
    // text as json_decode does.
    const Bad bad[] = {
        {"{ \"a\": ", "JSON parse error"},
        {"[1, 2", "JSON parse error"},
        {"null", "JSON parse error"},
        {"tru", "JSON parse error"},
        {5, "json_parse : expects a string argument"},
    };
    for (const Bad& b : bad)
    {
        // Clearing before the call ties the single error to this case.
        Errors().clear();
        Call(F_JsonParse, {b.arg});
        ASSERT_EQ(Errors().size(), 1u) << b.arg.Text();
        EXPECT_EQ(Errors()[0], b.error);
    }
    Errors().clear();
    // With no arguments there is nothing to read, so the function has to look at the count before
    // the first argument.
    Call(F_JsonStringify, {});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "json_stringify expects a parameter");
}
