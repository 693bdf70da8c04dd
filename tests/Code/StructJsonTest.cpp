// JSON form of values and structs: the exact text of every kind, nesting, cycles, and members left out.
#include "ObjectTestFixture.h"

#include "Collector/Object_Struct.h"
#include "VM/VM_Runtime.h"
#include "Support/DS_Json.h"

#include <json-c/json.h>

#include <cmath>
#include <limits>

namespace
{

class StructJsonTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MakeWorld();
    }
    static std::string Json(const RValue& value)
    {
        // The tree belongs to the caller. Its text is copied into a std::string before
        // json_object_put drops the reference, because the printed characters may live inside the
        // tree.
        json_object* tree = DsValue_ToJson(value);
        std::string text = Json_PrintText(tree);
        json_object_put(tree);
        return text;
    }
    static std::string StructJson(QoObjectBase* object)
    {
        // Unlike Json, this starts at the struct itself and not at a value holding it, which
        // changes where a cycle is cut.
        json_object* tree = Struct_ToJson(object);
        std::string text = Json_PrintText(tree);
        json_object_put(tree);
        return text;
    }
    static RValue Int64(int64_t v)
    {
        RValue r;
        r.SetInt64(v);
        return r;
    }
    static RValue Text(const char* text)
    {
        RValue r;
        r.SetString(text);
        return r;
    }
    // Takes over the value: the member gets its own copy and the passed reference is freed, so a
    // caller has to build the value again before using it a second time.
    static void Set(QoObjectBase* object, const char* name, RValue value)
    {
        object->SetMemberValue(name, &value, 7);
        value.Free();
    }
    // A new array holding copies of the values.
    static RValue ArrayOf(std::vector<RValue> values)
    {
        RValue array;
        array.pArray = Array_Create();
        array.kind = KindWord(ValueKind::Array);
        // Counts down from the last index to 0. The test runs before the decrement, so the
        // unsigned index never wraps and an empty list stores nothing.
        for (size_t i = values.size(); i-- > 0;)
        {
            Array_SetElement(&array, &values[i], nullptr, int32_t(i));
            // The array holds its own copy now, so the reference handed in is dropped.
            values[i].Free();
        }
        return array;
    }
};

RValue* NoOp(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

} // namespace

TEST_F(StructJsonTest, EveryKindHasItsExactText)
{
    RValue truth, falsehood, nanBool, i32, ref, ptr, nullPtr, undefined, marked(3.0), nullKind, noText;
    truth.SetBool(true);
    falsehood.SetBool(false);
    // A bool whose number is NaN still has to print as a truth value, not as the "nan" text a real
    // gives.
    nanBool.SetBool(true);
    nanBool.val = std::nan("");
    i32.SetInt32(-7);
    ref.SetInt32(12);
    // A ref shares the 32-bit payload, so it is made by setting an int32 and then changing the
    // kind word.
    ref.kind = KindWord(ValueKind::Ref);
    ptr.SetPtr(reinterpret_cast<void*>(0x1234));
    nullPtr.SetPtr(nullptr);
    marked.kind |= KIND_FLAG_NESTED_LIST;
    nullKind.kind = KindWord(ValueKind::Null);
    noText.SetString(nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    // Whole reals keep a ".0" and fractions print up to 32 significant digits. 64-bit integers
    // strictly between the 32-bit extremes print as integers and larger ones as doubles. Past 2^53
    // they become tagged hex text in two's complement, so -(2^53 + 1) gives ffdfffffffffffff. The
    // smallest int64 is the exception: it is a power of two, which a double holds exactly.
    const struct
    {
        RValue value;
        const char* text;
    } cases[] = {
        {RValue(3.0), "3.0"},
        {RValue(2.5), "2.5"},
        {RValue(0.1), "0.10000000000000000555111512312578"},
        {RValue(1e20), "100000000000000000000.0"},
        {RValue(-0.0), "-0.0"},
        {RValue(std::nan("")), "\"nan\""},
        {RValue(inf), "\"infinity\""},
        {RValue(-inf), "\"-infinity\""},
        {Int64(5), "5"},
        {Int64(-2147483647), "-2147483647"},
        {Int64(2147483647), "2147483647.0"}, // the 32-bit extremes travel as doubles
        {Int64(-2147483647 - 1), "-2147483648.0"},
        {Int64(int64_t(1) << 40), "1099511627776.0"},
        {Int64((int64_t(1) << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {Int64(-((int64_t(1) << 53) + 1)), "\"@i64@ffdfffffffffffff$i64$\""},
        {Int64(std::numeric_limits<int64_t>::max()), "\"@i64@7fffffffffffffff$i64$\""},
        {Int64(std::numeric_limits<int64_t>::min()), "-9223372036854775808.0"},
        {i32, "-7"},
        {ref, "12"},
        {truth, "true"},
        {falsehood, "false"},
        {nanBool, "true"},
        {Text("plain é"), "\"plain é\""},
        {Text("q\"b\\s/\b\f\n\r\t\x01\x1f"), "\"q\\\"b\\\\s\\/\\b\\u000c\\n\\r\\t\\u0001\\u001f\""},
        {noText, "\"\""},
        {nullPtr, "null"},
        {undefined, "null"},
        {marked, "null"}, // names a list that does not exist
        {nullKind, "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Json(c.value), c.text) << c.text;
    // Kept out of the table because the result is compared as a quoted hex address, whereas a null
    // pointer prints as plain null.
    const std::string pointer = Json(ptr);
    EXPECT_EQ(pointer, "\"0x1234\"");
    // The text rows own string records. Free modifies the value, so the const of the table has to
    // be cast away.
    for (const auto& c : cases)
        const_cast<RValue&>(c.value).Free();
}

TEST_F(StructJsonTest, NestedStructsAndArraysPrintWithTheirSpacing)
{
    QoObjectBase* deep = Struct_New();
    Set(deep, "path", Text("a/b"));
    QoObjectBase* outer = Struct_New();
    Set(outer, "inner", RefValue(deep));
    // A slash inside a text is escaped, so "a/b" prints with a backslash before it.
    EXPECT_EQ(StructJson(outer), "{ \"inner\": { \"path\": \"a\\/b\" } }");

    QoObjectBase* holder = Struct_New();
    // Covers each element form at once: an undefined element prints null, while an empty array and
    // an empty struct keep a single space between their brackets.
    Set(holder, "list", ArrayOf({RValue(1.0), Text("q"), RValue(), ArrayOf({}), RefValue(Struct_New())}));
    EXPECT_EQ(StructJson(holder), "{ \"list\": [ 1.0, \"q\", null, [ ], { } ] }");
    EXPECT_EQ(Json(ArrayOf({})), "[ ]");
    EXPECT_EQ(StructJson(Struct_New()), "{ }");
    EXPECT_EQ(StructJson(nullptr), "{ }");
}

TEST_F(StructJsonTest, MethodsAndUnsetMembersAreLeftOutAndUndefinedIsNull)
{
    QoObjectBase* s = Struct_New();
    RValue method;
    VM_MakeMethod(&method, NoOp, nullptr);
    Set(s, "act", method);
    // The member exists in the struct but is marked unset, which leaves it out entirely; an
    // undefined member stays and prints null.
    s->GetMemberForWrite(Id("gone"))->kind = KindWord(ValueKind::Unset);
    Set(s, "none", RValue());
    EXPECT_EQ(StructJson(s), "{ \"none\": null }");
    // A method converted by itself is an object of its own members.
    VM_MakeMethod(&method, NoOp, nullptr);
    EXPECT_EQ(Json(method), "{ }");
}

TEST_F(StructJsonTest, ARepeatedContainerOnThePathIsNull)
{
    QoObjectBase* s = Struct_New();
    Set(s, "me", RefValue(s));
    EXPECT_EQ(StructJson(s), "{ \"me\": { \"me\": null } }"); // Struct_ToJson itself does not enter the path
    // Converting the value puts s on the path at once, so its first repetition is already null,
    // one level earlier than above.
    EXPECT_EQ(Json(RefValue(s)), "{ \"me\": null }");

    RValue array = ArrayOf({RValue(1.0)});
    // Element 1 becomes the array itself, which is still open when the element is reached and so
    // prints null.
    Array_SetElement(&array, &array, nullptr, 1);
    EXPECT_EQ(Json(array), "[ 1.0, null ]");

    // The same struct twice side by side is not a cycle: both print.
    QoObjectBase* leaf = Struct_New();
    Set(leaf, "v", RValue(1.0));
    // The path holds only containers that are still being printed. The leaf has left it again
    // before the second element is converted.
    RValue pair = ArrayOf({RefValue(leaf), RefValue(leaf)});
    EXPECT_EQ(Json(pair), "[ { \"v\": 1.0 }, { \"v\": 1.0 } ]");
}

TEST_F(StructJsonTest, MembersFollowTheOrderScriptsSee)
{
    QoObjectBase* s = Struct_New();
    const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota"};
    for (const char* name : names)
        Set(s, name, Text(name));
    std::vector<std::string> expected;
    MemberMap* map = s->Members();
    // The expected order is read straight from the slots of the member map, skipping those with
    // hash 0, which are empty. It is the order of the table, not the order in which the names were
    // set.
    for (int32_t i = 0; i < map->m_curSize; ++i)
        if (map->m_elements[i].hash) expected.push_back(Variable_GetName(0, map->m_elements[i].key));

    json_object* tree = Struct_ToJson(s);
    std::vector<std::string> printed;
    // The macro declares key and value itself and walks the members in the order they were added.
    // Since each member's text equals its name, a value filed under the wrong key would show too.
    json_object_object_foreach(tree, key, value)
    {
        EXPECT_STREQ(json_object_get_string(value), key);
        printed.push_back(key);
    }
    json_object_put(tree);
    EXPECT_EQ(printed, expected);
}
