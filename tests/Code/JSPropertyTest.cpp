// The object-model protocol: property attributes, accessors on the prototype chain, delete, "Arguments" elements,
// truth values, 32-bit conversions, SameValue, ==, === and <.
#include "ObjectTestFixture.h"

#include "Collector/Object_Protocol.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Exercises named properties on structs and then the conversions and comparisons that work on
// their values. Values go in as RValues whose flags carry the property attributes, and tests check
// the returned status, the stored value and the flags read back. The native getter and setter
// report to the tests through two globals, which SetUp resets. Raised errors collect in a list
// that TakeError reads and empties, so the place of each TakeError call decides which operations
// it covers.
double g_stored = 0;
// Lets a test tell a write that ran the setter from one that simply stored a member.
int g_setterRuns = 0;

// Returns ten times the stored number, so a value read through the accessor cannot be mistaken for
// the one that was written.
void Getter(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    result.SetReal(g_stored * 10);
}
// The written value arrives as the first argument. The run is counted even when no argument is
// passed.
void Setter(RValue&, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    ++g_setterRuns;
    if (argc > 0) g_stored = args[0].val;
}
void TextMethod(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    result.SetString("a cat on a boat");
}
// Returns the struct itself, which is not a primitive, so a conversion that relies on this method
// gets nowhere.
void SelfValue(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    result.pObj = self;
    result.kind = KindWord(ValueKind::Object);
}

// Sets m_native, the entry for functions with the RValue& signature; the conversion tests fill
// m_compiled instead, which takes a different signature.
CScriptRef* NativeMethod(BuiltinFunctionPtr f)
{
    auto* m = new CScriptRef();
    m->m_native = f;
    return m;
}

// The helpers return plain RValues rather than ScopedValues, so a test that makes a text has to
// call Free on it.
class JSPropertyTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Without this reset a setter run in an earlier test would carry over and break the exact
        // count of 1 expected later.
        g_stored = 0;
        g_setterRuns = 0;
    }
    // A plain struct with the default hooks installed.
    static QoObjectBase* NewObject()
    {
        QoObjectBase* o = Struct_New();
        // With no prototype a lookup ends at the object itself, so it has no inherited toString or
        // valueOf. The failing conversions in later tests depend on this.
        o->m_prototype = nullptr;
        return o;
    }
    // JS_DefineOwnProperty takes the wanted attributes from the flags of the value, so this sets
    // value and attributes in one step.
    static RValue Number(double d, uint32_t flags)
    {
        RValue v(d);
        v.flags = flags;
        return v;
    }
    static RValue Obj(QoObjectBase* o)
    {
        RValue v;
        v.pObj = o;
        v.kind = KindWord(ValueKind::Object);
        return v;
    }
    static RValue Text(const char* t)
    {
        RValue v;
        v.SetString(t);
        return v;
    }
    // Returns the latest error and drops all of them, so an empty result means that nothing was
    // raised since the previous call.
    static std::string TakeError()
    {
        std::string e = Errors().empty() ? std::string() : Errors().back();
        Errors().clear();
        return e;
    }
};

// A property that is neither configurable nor writable accepts only a definition that changes
// nothing. The call returns 1 when accepted and 0 when refused.
TEST_F(JSPropertyTest, DefineRespectsTheAttributesOfTheCurrentProperty)
{
    QoObjectBase* o = NewObject();
    RValue fixed = Number(1, JS_ATTR_ENUMERABLE); // neither configurable nor writable
    EXPECT_EQ(JS_DefineOwnProperty(o, "rod", &fixed, false), 1);
    RValue view;
    JS_GetOwnProperty(o, &view, "rod");
    EXPECT_EQ(view.val, 1);
    EXPECT_EQ(view.flags, JS_ATTR_ENUMERABLE);

    struct Case
    {
        double value;
        uint32_t flags;
        // Expected status with the last argument false. With it true a refusal becomes 2, and an
        // accepted call still returns 1.
        int result;
    } cases[] = {
        {1, JS_ATTR_ENUMERABLE, 1},                        // the same value and flags: nothing to do
        {2, JS_ATTR_ENUMERABLE, 0},                        // a different value of a read-only property
        {1, JS_ATTR_ENUMERABLE | JS_ATTR_WRITABLE, 0},     // asking for writable
        {1, JS_ATTR_ENUMERABLE | JS_ATTR_CONFIGURABLE, 0}, // asking for configurable
        {1, 0, 0},                                         // changing enumerable
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        RValue v = Number(c.value, c.flags);
        EXPECT_EQ(JS_DefineOwnProperty(o, "rod", &v, false), c.result);
        // A fresh value, so the second call does not depend on what the first one did with its
        // argument.
        RValue refused = Number(c.value, c.flags);
        EXPECT_EQ(JS_DefineOwnProperty(o, "rod", &refused, true), c.result == 0 ? 2 : 1);
    }
    // None of the refused definitions may have leaked through, so the value is still 1.
    JS_GetOwnProperty(o, &view, "rod");
    EXPECT_EQ(view.val, 1);

    // A configurable property may change anything.
    RValue open = Number(5, JS_ATTR_CONFIGURABLE);
    EXPECT_EQ(JS_DefineOwnProperty(o, "hat", &open, false), 1);
    // The new flags replace the old ones rather than adding to them: configurable is gone
    // afterwards, since the redefinition did not ask for it.
    RValue changed = Number(6, JS_ATTR_WRITABLE | JS_ATTR_ENUMERABLE);
    EXPECT_EQ(JS_DefineOwnProperty(o, "hat", &changed, false), 1);
    JS_GetOwnProperty(o, &view, "hat");
    EXPECT_EQ(view.val, 6);
    EXPECT_EQ(view.flags, JS_ATTR_WRITABLE | JS_ATTR_ENUMERABLE);

    // An object that takes no new members refuses a new property.
    o->m_flags &= ~OBJECT_FLAG_ACCEPTS_MEMBERS;
    // The name is new, so no existing property can refuse it; the 0 comes from the cleared object
    // flag alone.
    RValue fresh = Number(1, 7);
    EXPECT_EQ(JS_DefineOwnProperty(o, "boat", &fresh, false), 0);
    EXPECT_FALSE(o->HasMember("boat"));
}

TEST_F(JSPropertyTest, PutWritesWritablePropertiesAndRunsSettersOnTheChain)
{
    QoObjectBase* proto = NewObject();
    QoObjectBase* o = NewObject();
    o->m_prototype = proto;
    QoObjectBase* accessor = Accessor_Create(NativeMethod(Getter), NativeMethod(Setter));
    // Number is used here for its flags. The two lines after it turn the value into a reference to
    // the accessor, which is how an accessor is stored as a property.
    RValue accessorValue = Number(0, JS_ATTR_CONFIGURABLE);
    accessorValue.pObj = accessor;
    accessorValue.kind = KindWord(ValueKind::Object);
    ASSERT_EQ(JS_DefineOwnProperty(proto, "depth", &accessorValue, false), 1);

    // The write goes to o, but the setter found on proto receives it and stores 4; reading through
    // the getter then gives 4 * 10 = 40.
    RValue four(4.0);
    EXPECT_TRUE(JS_CanPut(o, "depth"));
    JS_Put(o, &four, "depth", true);
    EXPECT_EQ(g_setterRuns, 1);
    EXPECT_EQ(g_stored, 4);
    EXPECT_FALSE(o->HasMember("depth")); // the setter ran; nothing was defined on the object
    RValue got;
    JS_GetValue(o, &got, "depth");
    EXPECT_EQ(got.val, 40);
    got.Free();

    // A new property is defined with flags 7; a read-only inherited one blocks the write.
    JS_Put(o, &four, "weight", false);
    RValue view;
    JS_GetOwnProperty(o, &view, "weight");
    EXPECT_EQ(view.val, 4);
    EXPECT_EQ(view.flags, 7u);
    // Leaving out JS_ATTR_WRITABLE is what makes the property read-only.
    RValue readOnly = Number(1, JS_ATTR_CONFIGURABLE);
    JS_DefineOwnProperty(proto, "species", &readOnly, false);
    EXPECT_FALSE(JS_CanPut(o, "species"));
    // The last argument decides whether a refused write is silent or raises an error; either way
    // nothing is defined on o.
    JS_Put(o, &four, "species", false);
    EXPECT_EQ(TakeError(), "");
    JS_Put(o, &four, "species", true);
    EXPECT_EQ(TakeError(), "NoMessage");
    EXPECT_FALSE(o->HasMember("species"));

    // An existing writable property keeps its flags when written.
    RValue writable = Number(1, JS_ATTR_WRITABLE);
    JS_DefineOwnProperty(o, "line", &writable, false);
    RValue nine(9.0);
    JS_Put(o, &nine, "line", true);
    JS_GetOwnProperty(o, &view, "line");
    EXPECT_EQ(view.val, 9);
    EXPECT_EQ(view.flags, JS_ATTR_WRITABLE);

    // An accessor without setter cannot be written.
    QoObjectBase* getterOnly = Accessor_Create(NativeMethod(Getter), nullptr);
    RValue getterOnlyValue = Number(0, JS_ATTR_CONFIGURABLE);
    getterOnlyValue.pObj = getterOnly;
    getterOnlyValue.kind = KindWord(ValueKind::Object);
    JS_DefineOwnProperty(o, "length", &getterOnlyValue, false);
    // Being configurable does not help: with a null setter there is nothing to take the value.
    EXPECT_FALSE(JS_CanPut(o, "length"));
}

TEST_F(JSPropertyTest, DeleteKeepsNonConfigurablePropertiesAndArgumentsAddressElements)
{
    QoObjectBase* o = NewObject();
    RValue keep = Number(1, JS_ATTR_WRITABLE), drop = Number(2, JS_ATTR_CONFIGURABLE);
    JS_DefineOwnProperty(o, "keep", &keep, false);
    JS_DefineOwnProperty(o, "drop", &drop, false);
    RValue result;
    // The outcome arrives as a Bool in result, with 0 or 1 in val. The last argument adds an error
    // to a refusal but does not change the outcome.
    JS_DeleteProperty(o, &result, "keep", false);
    EXPECT_TRUE(result.Is(ValueKind::Bool));
    EXPECT_EQ(result.val, 0);
    EXPECT_EQ(TakeError(), "");
    JS_DeleteProperty(o, &result, "keep", true);
    EXPECT_EQ(result.val, 0);
    EXPECT_EQ(TakeError(), "Trying to delete a non-configurable variable in a strict mode script.");
    EXPECT_TRUE(o->HasMember("keep"));
    JS_DeleteProperty(o, &result, "drop", true);
    EXPECT_EQ(result.val, 1);
    EXPECT_FALSE(o->HasMember("drop"));
    // Deleting a name that does not exist counts as success, even in strict mode.
    JS_DeleteProperty(o, &result, "never_there", true);
    EXPECT_EQ(result.val, 1);

    // An "Arguments" object: hidden member 1 holds two element slots.
    QoObjectBase* args = NewObject();
    args->m_className = "Arguments";
    // The elements live in an object of their own, where the member id is the index, so "1" leads
    // to member 1 of elements, which holds 12.
    QoObjectBase* elements = QoObjectBase::Alloc(2, KindWord(ValueKind::Undefined), 0);
    RValue* hidden = args->FindOrCreateMember(1);
    hidden->pObj = elements;
    hidden->kind = KindWord(ValueKind::Object);
    elements->FindOrCreateMember(0)->SetReal(11);
    elements->FindOrCreateMember(1)->SetReal(12);

    RValue element;
    Arguments_GetProperty(args, &element, "1");
    EXPECT_EQ(element.val, 12);
    // Index 2 is past the two slots, and the read gives Unset rather than undefined.
    Arguments_GetProperty(args, &element, "2");
    EXPECT_TRUE(element.Is(ValueKind::Unset));
    RValue twenty(20.0);
    Arguments_PutProperty(args, &twenty, "0", false);
    EXPECT_EQ(elements->FindMember(0)->val, 20);
    // A name that is not an index becomes an ordinary member of args instead of going to the
    // elements.
    Arguments_PutProperty(args, &twenty, "callee_name", false);
    EXPECT_TRUE(args->HasMember("callee_name"));
    // An index past the slots cannot be deleted and gives 0, unlike a missing name on a plain
    // struct. Deleting a valid index sets its slot to undefined but keeps the slot.
    JS_DeleteProperty(args, &result, "5", false);
    EXPECT_EQ(result.val, 0);
    JS_DeleteProperty(args, &result, "1", false);
    EXPECT_EQ(result.val, 1);
    EXPECT_TRUE(elements->FindMember(1)->Is(ValueKind::Undefined));
}

TEST_F(JSPropertyTest, MemberByKeyAndStructConversions)
{
    QoObjectBase* o = NewObject();
    RValue five = Number(5, 7);
    JS_DefineOwnProperty(o, "size", &five, false);
    RValue object = Obj(o), key = Text("size"), missingKey = Text("colour"), number(1.0);
    RValue out;
    EXPECT_TRUE(JS_GetMemberByKey(&object, &key, &out));
    EXPECT_EQ(out.val, 5);
    EXPECT_FALSE(JS_GetMemberByKey(&object, &missingKey, &out));
    // The lookup needs a struct as container and a text as key; any other pairing returns false,
    // just as a missing member does.
    EXPECT_FALSE(JS_GetMemberByKey(&number, &key, &out));
    EXPECT_FALSE(JS_GetMemberByKey(&object, &number, &out));
    key.Free();
    missingKey.Free();

    // toString gives the text; a struct whose methods give no primitive cannot be converted.
    RValue method = Number(0, 7);
    method.pObj = NativeMethod(TextMethod);
    method.kind = KindWord(ValueKind::Object);
    JS_DefineOwnProperty(o, "toString", &method, false);
    RValue text;
    EXPECT_EQ(JS_ToString(&text, object), JS_STATUS_DONE);
    EXPECT_STREQ(text.GetString(), "a cat on a boat");
    text.Free();

    // Both methods are defined and both return the struct, so trying one after the other still
    // gives no primitive and the conversion fails.
    QoObjectBase* stubborn = NewObject();
    RValue self = Number(0, 7);
    self.pObj = NativeMethod(SelfValue);
    self.kind = KindWord(ValueKind::Object);
    JS_DefineOwnProperty(stubborn, "toString", &self, false);
    JS_DefineOwnProperty(stubborn, "valueOf", &self, false);
    EXPECT_EQ(JS_ToString(&text, Obj(stubborn)), JS_STATUS_FAILED);
    // A struct is true without being converted, so the failing methods do not matter here.
    EXPECT_TRUE(JS_ToBoolean(Obj(stubborn)));
}

TEST_F(JSPropertyTest, TruthValuesAndThirtyTwoBitConversions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RValue t = Text("x"), empty = Text("");
    // A default-constructed RValue is already undefined, so that one needs no setup.
    RValue boolTrue, undefined, null;
    boolTrue.SetBool(true);
    null.kind = KindWord(ValueKind::Null);
    EXPECT_TRUE(JS_ToBoolean(t));
    EXPECT_FALSE(JS_ToBoolean(empty));
    EXPECT_TRUE(JS_ToBoolean(boolTrue));
    EXPECT_FALSE(JS_ToBoolean(undefined));
    EXPECT_FALSE(JS_ToBoolean(null));
    EXPECT_FALSE(JS_ToBoolean(RValue(0.0)));
    EXPECT_FALSE(JS_ToBoolean(RValue(nan)));
    EXPECT_TRUE(JS_ToBoolean(RValue(-0.5)));
    RValue array;
    // This kind has no truth value: the result is false, and an error names the kind by its
    // number.
    array.kind = KindWord(ValueKind::Vec3);
    EXPECT_FALSE(JS_ToBoolean(array));
    EXPECT_EQ(TakeError(), "unhandled type (4) for JS_ToBoolean");

    struct Case
    {
        // Fractions are cut off first, then the value wraps modulo 2^32. For example, 4294967295
        // becomes -1 as int32, and -1.5 becomes -1, which is 4294967295 as uint32. NaN and the
        // infinities give 0.
        double in;
        double int32;
        double uint32;
    } cases[] = {
        {4294967295.0, -1, 4294967295.0},
        {2147483648.0, 2147483648.0, 2147483648.0},
        {2147483649.0, -2147483647.0, 2147483649.0},
        {-1.5, -1, 4294967295.0},
        {nan, 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {4294967296.0 + 7, 7, 7},
        {-0.0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        RValue out;
        EXPECT_EQ(JS_ToInt32(&out, RValue(c.in)), JS_STATUS_DONE);
        EXPECT_EQ(out.val, c.int32);
        EXPECT_EQ(JS_ToUint32(&out, RValue(c.in)), JS_STATUS_DONE);
        EXPECT_EQ(out.val, c.uint32);
    }
    // A text is first read as a number, so the padded hex text becomes 4294967295 and wraps to -1.
    RValue out, hex = Text(" 0xFFFFFFFF ");
    JS_ToInt32(&out, hex);
    EXPECT_EQ(out.val, -1);
    hex.Free();
    t.Free();
    empty.Free();
}

TEST_F(JSPropertyTest, Equality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QoObjectBase* o = NewObject();
    QoObjectBase* other = NewObject();
    // The two "1" texts are built separately, so their equality has to come from their contents.
    RValue undefined, null, one(1.0), two(2.0), nanValue(nan), yes,
        textOne = Text("1"), textOneAgain = Text("1"), textA = Text("a"), obj = Obj(o), obj2 = Obj(other), int32One;
    null.kind = KindWord(ValueKind::Null);
    yes.SetBool(true);
    int32One.SetInt32(1);

    struct Case
    {
        const char* what;
        // The rows refer to the locals above instead of copying them, so the texts may be freed
        // only after the loop.
        const RValue& a;
        const RValue& b;
        // A double because JS_LooseEquals delivers its answer in out.val; the return value says
        // only whether the comparison could be made.
        double loose;
        bool strict;
        bool same;
    } cases[] = {
        {"undefined == null", undefined, null, 1, false, false},
        {"'1' == 1", textOne, one, 1, false, false},
        {"1 == '1'", one, textOne, 1, false, false},
        {"true == 1", yes, one, 1, true, false},
        {"true == '1'", yes, textOne, 1, false, false},
        {"NaN == NaN", nanValue, nanValue, 0, false, false},
        {"1 == 2", one, two, 0, false, false},
        {"'1' == '1'", textOne, textOneAgain, 1, true, true},
        {"'a' == 1", textA, one, 0, false, false},
        {"struct == itself", obj, obj, 1, true, true},
        {"struct == another", obj, obj2, 0, false, false},
        {"int32 1 == 1", int32One, one, 0, false, false},
        {"1 === int32 1", one, int32One, 0, true, false},
        {"null == null", null, null, 1, true, true},
        {"1 == 1", one, one, 1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RValue out;
        EXPECT_EQ(JS_LooseEquals(&out, c.a, c.b), JS_STATUS_DONE);
        EXPECT_EQ(out.val, c.loose);
        EXPECT_EQ(JS_StrictEquals(c.a, c.b), c.strict);
        EXPECT_EQ(JS_SameValue(c.a, c.b), c.same);
    }
    // A struct compared with a number is made primitive first; one without methods cannot be.
    RValue out;
    // Each message names the side that failed, so the struct is tried once on the right and once
    // on the left.
    EXPECT_EQ(JS_LooseEquals(&out, one, obj), JS_STATUS_FAILED);
    EXPECT_EQ(TakeError(), "Failed to convert right-hand-side of == to a primitive.");
    EXPECT_EQ(JS_LooseEquals(&out, obj, textA), JS_STATUS_FAILED);
    EXPECT_EQ(TakeError(), "Failed to convert left-hand-side of == to a primitive.");
    for (RValue* v : {&textOne, &textOneAgain, &textA})
        v->Free();
}

TEST_F(JSPropertyTest, LessThan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        // Texts compare character by character, and a text that is a prefix of the other is the
        // smaller: "ab" < "abc", yet "b" is not less than "abc". Each row has either two texts or
        // two nulls.
        const char* left;
        const char* right; // texts, or null for the numbers below
        double l, r;
        double expected; // -1 for undefined
    } cases[] = {
        {"ab", "abc", 0, 0, 1},
        {"abc", "ab", 0, 0, 0},
        {"ab", "ab", 0, 0, 0},
        {"b", "abc", 0, 0, 0},
        {"abc", "b", 0, 0, 1},
        {"\xC3\xA9", "z", 0, 0, 0}, // é (233) after z
        {nullptr, nullptr, 1, nan, -1},
        {nullptr, nullptr, nan, 1, -1},
        {nullptr, nullptr, 1, 2, 1},
        {nullptr, nullptr, 2, 1, 0},
        {nullptr, nullptr, 0.0, -0.0, 0},
        {nullptr, nullptr, inf, inf, 0},
        {nullptr, nullptr, -inf, 5, 1},
        {nullptr, nullptr, 5, inf, 1},
        {nullptr, nullptr, 5, -inf, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left ? c.left : std::to_string(c.l));
        RValue left = c.left ? Text(c.left) : RValue(c.l);
        RValue right = c.right ? Text(c.right) : RValue(c.r);
        RValue out;
        EXPECT_EQ(JS_LessThan(&out, left, right, true), JS_STATUS_DONE);
        // A NaN on either side makes the answer undefined rather than false, which the table marks
        // with -1.
        if (c.expected < 0)
            EXPECT_TRUE(out.Is(ValueKind::Undefined));
        else
            EXPECT_EQ(out.val, c.expected);
        left.Free();
        right.Free();
    }
    // A string against a number compares numbers.
    RValue ten = Text("10"), nine(9.0), out;
    EXPECT_EQ(JS_LessThan(&out, nine, ten, false), JS_STATUS_DONE);
    EXPECT_EQ(out.val, 1);
    ten.Free();
    RValue noPrimitive = Obj(NewObject());
    EXPECT_EQ(JS_LessThan(&out, noPrimitive, nine, true), JS_STATUS_FAILED);
    EXPECT_EQ(TakeError(), "Comparison failed to convert left argument to primitive value.");

    const char* fish = "\xF0\x9F\x90\x9F";
    const char* cursor = fish;
    // The payload bits of the four bytes are 0, 0x1F, 0x10 and 0x1F, which join to 0x1F000 + 0x400
    // + 0x1F = 0x1F41F.
    EXPECT_EQ(Utf8_DecodeNext(&cursor), 0x1F41Fu);
    EXPECT_EQ(cursor, fish + 4);
    EXPECT_EQ(Utf8_DecodeNext(&cursor), 0u); // the terminator: the cursor stays
    EXPECT_EQ(cursor, fish + 4);
    const char* cut = "\xE2\x82"; // a sequence cut short by the terminator
    cursor = cut;
    Utf8_DecodeNext(&cursor);
    // The lead byte announces three bytes but only two are there. The cursor has to stop on the
    // terminator, or the next call would read past the text.
    EXPECT_EQ(cursor, cut + 2);
}

} // namespace
