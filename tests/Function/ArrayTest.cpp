// Array built-ins: creation, element access with references, two-dimensional forms, growth, copy, sort, equality.
#include "Collector/Object_Method.h"
#include "FunctionTestSupport.h"

#include <string>
#include <vector>

namespace
{

using ArrayTest = BuiltinTest;

std::vector<double> Numbers(const RValue& array)
{
    std::vector<double> out;
    for (int32_t i = 0; i < LengthOf(array); ++i)
        out.push_back(At(array, i).val);
    return out;
}
using Reals = std::vector<double>;

// A ptr value to a variable, as compiled code passes it.
Value RefTo(RValue* variable)
{
    Value v;
    v.SetPtr(variable);
    return v;
}

TEST_F(ArrayTest, CreateAndMeasure)
{
    Value three = Call("array_create", {3});
    EXPECT_EQ((Reals{0, 0, 0}), Numbers(three));
    EXPECT_EQ(0, LengthOf(Call("array_create", {0, 7})));
    EXPECT_EQ(0, LengthOf(Call("array_create", {-1})));
    EXPECT_EQ(0, LengthOf(Call("array_create", {})));
    Value filled = Call("array_create", {2, "x"});
    EXPECT_EQ("x", TextAt(filled, 1));
    EXPECT_TRUE(Call("array_length", {5}).Is(ValueKind::Undefined));
    EXPECT_EQ(3, Number("array_length_1d", {three}));
    EXPECT_EQ(0, Number("array_height_2d", {5}));
    EXPECT_EQ(3, Number("array_height_2d", {three}));
    Value nested = MakeArray({1, MakeArray({1, 2, 3, 4})});
    EXPECT_EQ(4, Number("array_length_2d", {nested, 1}));
    EXPECT_EQ(0, Number("array_length_2d", {nested, 0}));
    EXPECT_EQ(0, Number("array_length_2d", {nested, 5}));
    EXPECT_EQ(0, Number("array_length_2d", {nested, -1}));
}

TEST_F(ArrayTest, GetAndSetThroughValuesAndReferences)
{
    Value a = MakeArray({10, 20});
    EXPECT_EQ(20, Number("array_get", {a, 1}));
    Value variable = MakeArray({1, 2});
    EXPECT_EQ(2, Number("array_get", {RefTo(&variable), 1}));
    Value none = Call("array_get", {a, 5});
    EXPECT_EQ("array_get :: Index [5] out of range [2]", TakeError());
    Value bad = Call("array_get", {7, 0});
    EXPECT_EQ("array_get :: argument 0 is not an array 0(00000000)", TakeError());
    // Prepare: a reference to the slot, which becomes a nested array.
    Value slot = Call("array_get", {a, 0, true});
    ASSERT_TRUE(slot.Is(ValueKind::Ptr));
    EXPECT_TRUE(At(a, 0).Is(ValueKind::Array));

    Value written = Call("array_set", {a, 4, "z"});
    EXPECT_TRUE(written.Is(ValueKind::Undefined));
    EXPECT_EQ(5, LengthOf(a)) << "writing past the end grows the array";
    EXPECT_EQ("z", TextAt(a, 4));
    Value negative = Call("array_set", {a, -1, 1});
    EXPECT_EQ("array_set :: variable Index [-1] out of range [5]", TakeError());
    Value count = Call("array_set", {a, 1});
    EXPECT_EQ("array_set :: takes 3 arguments", TakeError());
    Value kind = Call("array_set", {3, 1});
    EXPECT_EQ("array_set :: argument 0 is not an array", TakeError());
    Value viaRef = Call("array_set", {RefTo(&variable), 0, 9});
    EXPECT_EQ(9, At(variable, 0).val);

    Value pre = Call("array_set_pre", {a, 1, 42});
    EXPECT_EQ(42, pre.val);
    Value post = Call("array_set_post", {a, 1, 43});
    EXPECT_EQ(42, post.val);
    EXPECT_EQ(43, At(a, 1).val);
    Value postPast = Call("array_set_post", {a, 9, 1});
    EXPECT_EQ("array_set_post :: variable Index [9] out of range [5]", TakeError());
    EXPECT_EQ(5, LengthOf(a)) << "nothing written";
}

TEST_F(ArrayTest, TwoDimensionalForms)
{
    Value a = Call("array_create", {0});
    Value none = Call("array_set_2D", {a, 2, 1, "v"});
    ASSERT_EQ(3, LengthOf(a));
    EXPECT_EQ(0, At(a, 0).val);
    EXPECT_EQ(0, At(a, 1).val);
    ASSERT_TRUE(At(a, 2).Is(ValueKind::Array));
    EXPECT_EQ(2, LengthOf(At(a, 2)));
    EXPECT_EQ(0, At(At(a, 2), 0).val);
    EXPECT_EQ("v", TextAt(At(a, 2), 1));
    EXPECT_EQ("v", Text("array_get_2D", {a, 2, 1}));
    Value notInner = Call("array_get_2D", {a, 0, 0});
    EXPECT_EQ("array_get_2D :: first referenced entry is not an array", TakeError());
    Value outer = Call("array_get_2D", {a, 3, 0});
    EXPECT_EQ("array_get_2d :: variable Index [3] out of range [3]", TakeError());
    Value inner = Call("array_get_2D", {a, 2, 2});
    EXPECT_EQ("array_get_2d :: variable Index [2] out of range [2]", TakeError());
    Value count = Call("array_set_2D", {a, 1, 1});
    EXPECT_EQ("array_set_2d :: takes 4 arguments", TakeError());

    Value pre = Call("array_set_2D_pre", {a, 0, 0, 5});
    EXPECT_EQ(5, pre.val);
    EXPECT_TRUE(At(a, 0).Is(ValueKind::Array)) << "a number in the outer element becomes an array";
    Value post = Call("array_set_2D_post", {a, 0, 0, 6});
    EXPECT_EQ(5, post.val);
    Value postNew = Call("array_set_2D_post", {a, 0, 3, 7});
    EXPECT_EQ("array_set_2d_post :: variable Index [3] out of range [1]", TakeError());
    EXPECT_EQ(7, At(At(a, 0), 3).val) << "the write happens before the report";
    Value negative = Call("array_set_2D", {a, -1, 0, 1});
    EXPECT_EQ("array_set_2d :: variable Index [-1] out of range [3]", TakeError());
}

TEST_F(ArrayTest, PushPopInsertDelete)
{
    Value a = MakeArray({"a"});
    Value none = Call("array_push", {a, "x", "y"});
    EXPECT_EQ(3, LengthOf(a));
    EXPECT_EQ("y", TextAt(a, 2));
    EXPECT_EQ("y", Text("array_pop", {a}));
    EXPECT_EQ(2, LengthOf(a));
    EXPECT_TRUE(Call("array_pop", {MakeArray({})}).Is(ValueKind::Undefined));

    Value b = MakeArray({"a", "b"});
    Value i1 = Call("array_insert", {b, 1, "x", "y"});
    ASSERT_EQ(4, LengthOf(b));
    EXPECT_EQ("a", TextAt(b, 0));
    EXPECT_EQ("x", TextAt(b, 1));
    EXPECT_EQ("y", TextAt(b, 2));
    EXPECT_EQ("b", TextAt(b, 3));
    Value c = MakeArray({"a", "b"});
    Value i2 = Call("array_insert", {c, 4, "x"});
    ASSERT_EQ(5, LengthOf(c));
    EXPECT_EQ(0, At(c, 2).val);
    EXPECT_EQ(0, At(c, 3).val);
    EXPECT_EQ("x", TextAt(c, 4));
    Value neg = Call("array_insert", {c, -1, 1});
    EXPECT_EQ("array_insert :: base index cannot be negative", TakeError());

    struct Case
    {
        int index, count;
        int remaining;
        const char* message;
    } cases[] = {
        {2, 10, 2, ""},
        {5, 1, 5, ""},
        {6, 1, 5, "array_delete :: index is not within the array bounds"},
        {-1, 1, 5, "array_delete :: base index cannot be negative"},
        {0, -1, 5, "array_delete :: count delete cannot be negative"},
        {1, 2, 3, ""},
    };
    for (const Case& k : cases)
    {
        Value d = MakeArray({0, 1, 2, 3, 4});
        Value r = Call("array_delete", {d, k.index, k.count});
        EXPECT_EQ(k.remaining, LengthOf(d)) << k.index << " " << k.count;
        EXPECT_EQ(k.message, TakeError());
        if (k.index == 1 && k.count == 2)
        {
            EXPECT_EQ((Reals{0, 3, 4}), Numbers(d));
        }
    }
    Value bad = Call("array_delete", {5, 0, 1});
    EXPECT_EQ("array_delete :: argument 0 is not an array", TakeError());
}

TEST_F(ArrayTest, ImmutableArraysRefuseResizing)
{
    Value a = MakeArray({1, 2});
    a.pArray->m_arrayFlags |= ARRAY_FLAG_IMMUTABLE;
    for (const char* name : {"array_resize", "array_delete", "array_insert"})
    {
        Value r = std::string(name) == "array_resize" ? Call(name, {a, 5}) : Call(name, {a, 0, 1});
        EXPECT_EQ("Unable to resize an immutable array", TakeError()) << name;
        EXPECT_EQ(2, LengthOf(a)) << name;
    }
    Value sorted = Call("array_sort", {a, Bool(true)});
    EXPECT_EQ("Unable to resize an immutable array", TakeError());
}

TEST_F(ArrayTest, Resize)
{
    Value a = MakeArray({"a", "b", "c"});
    Value none = Call("array_resize", {a, 5});
    EXPECT_EQ(5, LengthOf(a));
    EXPECT_EQ(0, At(a, 4).val);
    none = Call("array_resize", {a, 1});
    EXPECT_EQ(1, LengthOf(a));
    EXPECT_EQ("a", TextAt(a, 0));
    // A negative size is refused and leaves the array whole.
    none = Call("array_resize", {a, -3});
    EXPECT_EQ("array_resize :: size cannot be negative", TakeError());
    EXPECT_EQ(1, LengthOf(a));
    none = Call("array_resize", {4, 1});
    EXPECT_EQ("array_resize :: argument 0 is not an array", TakeError());
}

TEST_F(ArrayTest, Copy)
{
    Value dest = MakeArray({});
    Value source = MakeArray({"a", "b", "c"});
    Value none = Call("array_copy", {dest, 0, source, 1, 5});
    ASSERT_EQ(2, LengthOf(dest));
    EXPECT_EQ("b", TextAt(dest, 0));
    EXPECT_EQ("c", TextAt(dest, 1));
    Value skipped = MakeArray({9, 9});
    none = Call("array_copy", {skipped, 0, source, -1, 3});
    EXPECT_EQ(9, At(skipped, 0).val) << "offsets before the source are skipped";
    EXPECT_EQ("a", TextAt(skipped, 1));
    none = Call("array_copy", {dest, 0, source});
    EXPECT_EQ("array_copy :: takes 5 arguments", TakeError());
    none = Call("array_copy", {1, 0, source, 0, 1});
    EXPECT_EQ("array_copy :: argument 0 is not an array", TakeError());
    none = Call("array_copy", {dest, 0, 1, 0, 1});
    EXPECT_EQ("array_copy :: argument 2 is not an array", TakeError());
}

TEST_F(ArrayTest, CopyWithinOneArrayReadsTheOriginalElements)
{
    struct Case
    {
        int destIndex, srcIndex, count;
        Reals expected;
    } cases[] = {
        {0, 2, 4, {2, 3, 4, 5, 4, 5}}, // down, overlapping
        {2, 0, 4, {0, 1, 0, 1, 2, 3}}, // up, overlapping
        {4, 0, 4, {0, 1, 2, 3, 0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        Value a = MakeArray({0, 1, 2, 3, 4, 5});
        Value none = Call("array_copy", {a, c.destIndex, a, c.srcIndex, c.count});
        EXPECT_EQ(c.expected, Numbers(a)) << c.destIndex << " <- " << c.srcIndex;
    }
}

// A comparator with the built-in convention: a - b.
void Difference(PW_BUILTIN_ARGS)
{
    result.SetReal(args[0].val - args[1].val);
}
// A comparator that contradicts itself.
void Contrary(PW_BUILTIN_ARGS)
{
    result.SetReal((static_cast<int64_t>(args[0].val) * 7 + 3) % 3 - 1);
}

TEST_F(ArrayTest, Sort)
{
    Value a = MakeArray({3, 1, 2, 5, 4, 9, 8, 7, 6, 0, 11, 10});
    Value none = Call("array_sort", {a, Bool(true)});
    EXPECT_EQ((Reals{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), Numbers(a));
    none = Call("array_sort", {a, Bool(false)});
    EXPECT_EQ((Reals{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), Numbers(a));
    Value strings = MakeArray({"pear", "apple", "fig"});
    none = Call("array_sort", {strings, Bool(true)});
    EXPECT_EQ("apple", TextAt(strings, 0));
    EXPECT_EQ("pear", TextAt(strings, 2));

    CScriptRef* method = new CScriptRef();
    method->m_native = Difference;
    Value byDifference = ObjectValue(method);
    Value b = MakeArray({5, -1, 3, 3, 10, 0, 2, 8, 1, 7, 4});
    none = Call("array_sort", {b, byDifference});
    EXPECT_EQ((Reals{-1, 0, 1, 2, 3, 3, 4, 5, 7, 8, 10}), Numbers(b));

    // A comparator that contradicts itself still leaves every element in place, once.
    CScriptRef* contrary = new CScriptRef();
    contrary->m_native = Contrary;
    Value c = Call("array_create", {200});
    for (int32_t i = 0; i < 200; ++i)
        c.pArray->m_Array[i].val = i;
    none = Call("array_sort", {c, ObjectValue(contrary)});
    Reals sorted = Numbers(c);
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(i, sorted[static_cast<size_t>(i)]);
}

TEST_F(ArrayTest, Equals)
{
    struct Case
    {
        Value a, b;
        bool equal;
    } cases[] = {
        {MakeArray({1, MakeArray({2, 3})}), MakeArray({1, MakeArray({2, 3})}), true},
        {MakeArray({1}), MakeArray({1, 2}), false},
        {MakeArray({1.0}), MakeArray({1.000001}), true},
        {MakeArray({Undef()}), MakeArray({0}), false},
        {MakeArray({Undef()}), MakeArray({Undef()}), true},
        {MakeArray({"a", 2}), MakeArray({"a", 2}), true},
        {MakeArray({}), MakeArray({}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal ? 1 : 0, Number("array_equals", {c.a, c.b}));
    Value count = Call("array_equals", {MakeArray({})});
    EXPECT_EQ("array_equals :: takes 2 arguments", TakeError());
    Value first = Call("array_equals", {1, MakeArray({})});
    EXPECT_EQ("array_equals :: argument 0 is not an array", TakeError());
    Value second = Call("array_equals", {MakeArray({}), 1});
    EXPECT_EQ("array_equals :: argument 1 is not an array", TakeError());
}

TEST_F(ArrayTest, EqualsEndsOnArraysThatHoldThemselves)
{
    Value a = MakeArray({1, 0});
    Value b = MakeArray({1, 0});
    a.pArray->m_Array[1] = a; // a = [1, a]
    b.pArray->m_Array[1] = b;
    EXPECT_EQ(1, Number("array_equals", {a, b}));
    Value c = MakeArray({2, 0});
    c.pArray->m_Array[1] = c;
    EXPECT_EQ(0, Number("array_equals", {a, c}));
    // Mutual nesting: x = [y], y = [x].
    Value x = MakeArray({0});
    Value y = MakeArray({0});
    x.pArray->m_Array[0] = y;
    y.pArray->m_Array[0] = x;
    EXPECT_EQ(1, Number("array_equals", {x, y}));
    // Deep nesting without a cycle does not exhaust the native stack.
    Value deep = MakeArray({});
    Value deep2 = MakeArray({});
    for (int i = 0; i < 100000; ++i)
    {
        deep = MakeArray({deep});
        deep2 = MakeArray({deep2});
    }
    EXPECT_EQ(1, Number("array_equals", {deep, deep2}));
    // Break the cycles so the arrays can be let go.
    a.pArray->m_Array[1].SetReal(0);
    b.pArray->m_Array[1].SetReal(0);
    c.pArray->m_Array[1].SetReal(0);
    x.pArray->m_Array[0].SetReal(0);
}

TEST_F(ArrayTest, SetOwner)
{
    int dummy = 0;
    Value none = Call("@@array_set_owner@@", {I64(reinterpret_cast<intptr_t>(&dummy))});
    EXPECT_EQ(reinterpret_cast<QoObjectBase*>(&dummy), g_CurrentArrayOwner);
    g_CurrentArrayOwner = nullptr;
}

} // namespace
