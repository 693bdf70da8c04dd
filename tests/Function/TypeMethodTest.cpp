// Kind tests and conversions, method values made from built-ins and scripts, weak references.
#include "Script/Script_Main.h"
#include "Instance/Instance.h"
#include "support/TestScripts.h"
#include "Collector/Object_Method.h"
#include "Collector/Object_Kinds.h"
#include "FunctionTestSupport.h"

#include <cmath>
#include <limits>

namespace
{

using TypeTest = BuiltinTest;

// The class name pointer is stored as given, so it has to outlive the object; the tests pass
// string literals. Without a name m_className is null, the case that instanceof answers with
// "<unknown>".
QoObjectBase* NewStruct(const char* className = nullptr)
{
    QoObjectBase* object = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Struct));
    object->m_className = className;
    return object;
}

// A plain QoObjectBase that merely carries the Instance kind, not a CInstance, so it suits code
// that looks at the kind alone. Casting it to CInstance would reach fields that were never
// allocated.
QoObjectBase* NewInstance()
{
    return QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Instance));
}

// A reference value (kind ref) to the handle.
Value Reference(int32_t handle)
{
    Value v;
    // The whole 64-bit payload is cleared first because the handle then fills its 32-bit part
    // alone; otherwise the rest would hold leftover bits.
    v.v64 = 0;
    v.v32 = handle;
    v.kind = KindWord(ValueKind::Ref);
    return v;
}

// Builds an array value of count reals 0, 1, 2 and so on, then puts odd in place of element 3.
// Matrix(16, "2") holds 0, 1, 2, "2", 4 up to 15, so a single element of another kind decides the
// is_matrix answer. With three elements or fewer there is no element 3 and odd is left out.
Value Matrix(int count, Value odd)
{
    Value m = Value(0.0);
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(count);
    for (int i = 0; i < count; ++i)
        array->m_Array[i].SetReal(i);
    if (count > 3) array->m_Array[3] = odd;
    m.kind = KindWord(ValueKind::Array);
    m.pArray = array;
    return m;
}

TEST_F(TypeTest, KindTests)
{
    CScriptRef* method = new CScriptRef();
    QoObjectBase* instance = NewInstance();
    // Each row is one call with one argument. The kinds overlap on purpose: a script reference
    // counts as a struct and as a method, a plain struct only as a struct, and an object of the
    // Instance kind is no struct. For is_matrix the length must be 16 (15 fails) and a 64-bit
    // integer among the reals is accepted, while a text is not.
    struct Case
    {
        const char* name;
        Value value;
        double expected;
    } cases[] = {
        {"is_real", I32(3), 0},
        {"is_real", 3.0, 1},
        {"is_numeric", I32(3), 1},
        {"is_numeric", I64(3), 1},
        {"is_numeric", 3.0, 1},
        {"is_numeric", Bool(true), 1},
        {"is_numeric", Reference(3), 1},
        {"is_numeric", "3", 0},
        {"is_numeric", Undef(), 0},
        {"is_bool", Bool(false), 1},
        {"is_string", "", 1},
        {"is_array", MakeArray({}), 1},
        {"is_undefined", Undef(), 1},
        {"is_int32", I32(1), 1},
        {"is_int64", I64(1), 1},
        {"is_int64", 1.0, 0},
        {"is_ptr", 1.0, 0},
        {"is_struct", ObjectValue(method), 1},
        {"is_struct", ObjectValue(NewStruct()), 1},
        {"is_struct", ObjectValue(instance), 0},
        {"is_method", ObjectValue(method), 1},
        {"is_method", ObjectValue(NewStruct()), 0},
        {"is_method", 3.0, 0},
        {"is_matrix", Matrix(16, 2.0), 1},
        {"is_matrix", Matrix(15, 2.0), 0},
        {"is_matrix", Matrix(16, "2"), 0},
        {"is_matrix", Matrix(16, I64(2)), 1},
        {"is_infinity", std::numeric_limits<double>::infinity(), 1},
        {"is_infinity", 1e308, 0},
        {"is_infinity", "abc", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Number(c.name, {c.value})) << c.name << " of " << c.value.KindName();
    // Checked once after the whole table, so a report from one of the rows fails here without
    // naming the row.
    EXPECT_EQ("", TakeError()) << "the quiet reads report nothing";
}

TEST_F(TypeTest, IsNan)
{
    // A text is judged by the number it starts with: "12abc" is a number, "abc" is not. Undefined,
    // an array and a struct count as not a number and raise no error.
    struct Case
    {
        Value value;
        bool nan;
    } cases[] = {
        {"abc", true},         {"12", false},        {"12abc", false}, {Undef(), true},
        {MakeArray({}), true}, {std::nan(""), true}, {5.0, false},     {ObjectValue(NewStruct()), true},
        {I64(4), false},
    };
    for (const Case& c : cases)
    {
        Value r = Call("is_nan", {c.value});
        EXPECT_TRUE(r.Is(ValueKind::Bool));
        EXPECT_EQ(c.nan ? 1 : 0, r.val) << c.value.KindName();
    }
    // The flag is cleared before the call so that a value left set by the pointer argument would
    // show in the check below.
    g_ErrorFlag = false;
    Value ptr;
    ptr.SetPtr(nullptr);
    Value r = Call("is_nan", {ptr});
    EXPECT_FALSE(g_ErrorFlag) << "the error flag comes back as it was";
    EXPECT_EQ("", TakeError());
}

TEST_F(TypeTest, TypeofAndInstanceof)
{
    CScriptRef* method = new CScriptRef();
    EXPECT_EQ("method", Text("typeof", {ObjectValue(method)}));
    EXPECT_EQ("number", Text("typeof", {1}));
    EXPECT_EQ("struct", Text("typeof", {ObjectValue(NewStruct())}));
    // The kind is written by hand to get an argument that is unset, which typeof reports, unlike a
    // value that is undefined.
    Value unset;
    unset.kind = KindWord(ValueKind::Unset);
    Value none = Call("typeof", {unset});
    EXPECT_EQ("typeof : argument is unset", TakeError());

    QoObjectBase* global = NewStruct();
    QoObjectBase* savedGlobal = g_pGlobalObject;
    // The struct has no class name, so by itself it would answer "<unknown>" as the other nameless
    // one does. Being the object g_pGlobalObject points to is what turns the answer into "global".
    g_pGlobalObject = global;
    CWeakRef* weak = new CWeakRef();
    // A class name loses its "pwl_Script_" prefix, so "pwl_Script_Foo" gives "Foo".
    // "pwl_Script____struct___12" leaves "___struct___12", the form of an anonymous struct, which
    // reads as plain "struct" without its number. A value that is no object gives undefined rather
    // than a text.
    struct Case
    {
        Value value;
        const char* expected; // null: undefined
    } cases[] = {
        {ObjectValue(NewStruct("pwl_Script_Foo")), "Foo"},
        {ObjectValue(NewStruct("Bar")), "Bar"},
        {ObjectValue(NewStruct("pwl_Script____struct___12")), "struct"},
        {ObjectValue(NewStruct("___struct___3")), "struct"},
        {ObjectValue(NewStruct()), "<unknown>"},
        {ObjectValue(global), "global"},
        {ObjectValue(NewInstance()), "instance"},
        {ObjectValue(method), "function"},
        {ObjectValue(weak), "weakref"},
        {3.0, nullptr},
    };
    for (const Case& c : cases)
    {
        Value r = Call("instanceof", {c.value});
        if (c.expected)
            EXPECT_EQ(c.expected, r.Text());
        else
            EXPECT_TRUE(r.Is(ValueKind::Undefined));
    }
    // The saved global object must come back before the test ends, as later tests share the
    // pointer. The loop above uses EXPECT and not ASSERT, so a failed row still reaches this line.
    g_pGlobalObject = savedGlobal;
    Value two = Call("instanceof", {1, 2});
    EXPECT_EQ("too many arguments to instanceof", TakeError());
}

TEST_F(TypeTest, Conversions)
{
    EXPECT_EQ(12.5, Number("real", {"12.5"}));
    Value b = Call("bool", {"true"});
    EXPECT_TRUE(b.Is(ValueKind::Bool));
    EXPECT_EQ(1, b.val);
    // The fraction is cut off, not rounded: 7.9 becomes 7. The kind is asserted before v64 is
    // read, since the payload means something only for its own kind.
    Value i = Call("int64", {7.9});
    ASSERT_TRUE(i.Is(ValueKind::Int64));
    EXPECT_EQ(7, i.v64);
    // The text is read as hexadecimal without a prefix, so "ff" is address 255.
    Value p = Call("ptr", {"ff"});
    ASSERT_TRUE(p.Is(ValueKind::Ptr));
    EXPECT_EQ(reinterpret_cast<void*>(0xff), p.ptr);
    Value u = Call("ptr", {Undef()});
    EXPECT_EQ("PTR argument is undefined", TakeError());
    EXPECT_TRUE(Call("qoAsm", {"nop"}).Is(ValueKind::Undefined));
}

// ---- Methods ----

// Stand-in script records: two compiled scripts, the second a constructor.
RValue* ScriptBody(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    // The body leaves the result as it is. What the tests use is the function's address, which
    // they compare with m_compiled.
    return result;
}
// Kept apart from ScriptBody so that the address tells which of the two scripts a method holds.
RValue* ConstructorBody(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

// Gives each test two script records on top of the built-in fixture. The base is set up first and
// torn down last, so the scripts exist only while the base fixture does.
class MethodTest : public BuiltinTest
{
  protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // The order of the two Add calls fixes the indices the tests write out: this script
        // answers to 100000, the constructor after it to 100001, which is also m_scripts[1].
        m_scripts.Add("pwl_Script_first", ScriptBody);
        m_scripts.Add("pwl_Script_Point", ConstructorBody, true);
    }
    void TearDown() override
    {
        m_scripts.Clear();
        BuiltinTest::TearDown();
    }
    TestScripts m_scripts;
};

// Reads both arguments as reals without looking at their count or kind, so it relies on being
// registered with two arguments and called with numbers.
void Add(PW_BUILTIN_ARGS)
{
    result.SetReal(args[0].val + args[1].val);
}

// With no self to hold, a method depends on its script alone, so two requests for one index give
// the same object. A change made to that object would therefore be seen by every holder of it.
TEST_F(MethodTest, UnboundScriptMethodsAreCached)
{
    Value a = Call("method", {Undef(), 100000});
    Value b = Call("method", {Undef(), 100000});
    ASSERT_TRUE(a.Is(ValueKind::Object));
    EXPECT_EQ(a.pObj, b.pObj);
    auto* method = static_cast<CScriptRef*>(a.pObj);
    EXPECT_EQ(ScriptBody, method->m_compiled);
    EXPECT_STREQ("method", method->m_className);
    EXPECT_STREQ("pwl_Script_first", method->m_name);
    EXPECT_EQ(Method_GetPrototype(), method->m_prototype);
    EXPECT_EQ(100000, Number("method_get_index", {a}));
    EXPECT_TRUE(Call("method_get_self", {a}).Is(ValueKind::Undefined));
    EXPECT_EQ("method", Text("typeof", {a}));
}

// A bound method carries its own self, so each request makes a new object, while the static struct
// belongs to the script record and is shared by all methods of that script.
TEST_F(MethodTest, BoundMethodsAreNewEachTime)
{
    QoObjectBase* target = NewStruct();
    Value a = Call("method", {ObjectValue(target), 100001});
    Value b = Call("method", {ObjectValue(target), 100001});
    ASSERT_TRUE(a.Is(ValueKind::Object) && b.Is(ValueKind::Object));
    EXPECT_NE(a.pObj, b.pObj);
    auto* method = static_cast<CScriptRef*>(a.pObj);
    EXPECT_TRUE(method->m_flags & OBJECT_FLAG_CONSTRUCTOR);
    EXPECT_EQ(method->m_staticStruct, static_cast<CScriptRef*>(b.pObj)->m_staticStruct) << "one static struct";
    EXPECT_EQ(m_scripts[1].staticStruct, method->m_staticStruct);
    Value self = Call("method_get_self", {a});
    ASSERT_TRUE(self.Is(ValueKind::Object));
    EXPECT_EQ(target, self.pObj);
    EXPECT_EQ(100001, Number("method_get_index", {a}));
    // Rebinding a method value keeps its script.
    QoObjectBase* other = NewStruct();
    // The second argument may be a method instead of an index; its script is taken over and its
    // old self is replaced. Here a was made from 100001, hence ConstructorBody.
    Value c = Call("method", {ObjectValue(other), a});
    EXPECT_EQ(ConstructorBody, static_cast<CScriptRef*>(c.pObj)->m_compiled);
    // An instance as the bound self reads back as its id.
    Value d = Call("method", {ObjectValue(new CInstance(0, 0, 100123, -1, false)), 100000});
    EXPECT_EQ(100123, Number("method_get_self", {d}));
}

TEST_F(MethodTest, BuiltinIndicesGiveNativeFunctionObjects)
{
    Builtin_Register("test_add", Add, 2);
    int32_t id = -1;
    // The index is looked up by name because it depends on what was registered before; the ASSERT
    // keeps the rest from running with -1.
    ASSERT_TRUE(Builtin_Resolve("test_add", &id));
    QoObjectBase* target = NewStruct();
    Value f = Call("method", {ObjectValue(target), id});
    ASSERT_TRUE(f.Is(ValueKind::Object));
    auto* native = static_cast<CScriptRef*>(f.pObj);
    EXPECT_EQ(Add, native->m_native);
    EXPECT_FALSE(native->m_boundSelf.Is(ValueKind::Object)) << "the target is ignored";
    EXPECT_EQ(1u, f.flags);
    EXPECT_EQ(id, Number("method_get_index", {f}));
    // Native function objects have neither script nor compiled function: they cannot be rebound.
    EXPECT_TRUE(Call("method", {ObjectValue(target), f}).Is(ValueKind::Undefined));
    // A function index is callable wherever a method is: array_sort with the index of a comparator.
    Builtin_Register(
        "test_diff", [](PW_BUILTIN_ARGS) { result.SetReal(args[0].val - args[1].val); }, 2);
    int32_t diff = -1;
    ASSERT_TRUE(Builtin_Resolve("test_diff", &diff));
    Value list = MakeArray({3, 1, 2});
    // The list is read back after the call, so the sort has to work on the caller's array. The
    // comparator returns the difference: for 3 and 1 it gives 2, a positive number, which puts 3
    // after 1, and the list ends as 1, 2, 3.
    Value none = Call("array_sort", {list, diff});
    EXPECT_EQ(1, At(list, 0).val);
    EXPECT_EQ(3, At(list, 2).val);
}

TEST_F(MethodTest, UnknownFunctionsAndTargets)
{
    EXPECT_TRUE(Call("method", {Undef(), -1}).Is(ValueKind::Undefined));
    // Only 100000 and 100001 are registered, so 100007 lies past the last script. Unknown indices
    // and a struct that is no method give undefined quietly.
    EXPECT_TRUE(Call("method", {Undef(), 100007}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Call("method", {Undef(), 0x1000000 + 5000}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Call("method", {Undef(), ObjectValue(NewStruct())}).Is(ValueKind::Undefined));
    Value quiet = Call("method", {-16, 100000});
    ASSERT_TRUE(quiet.Is(ValueKind::Object)) << "-16 without an instance gives an unbound method";
    EXPECT_FALSE(static_cast<CScriptRef*>(quiet.pObj)->m_boundSelf.Is(ValueKind::Object));
    // Placed before the call with id 55, so it covers all the quiet cases above. An id without an
    // instance, unlike -16, is reported and makes no method.
    EXPECT_EQ("", TakeError());
    Value missing = Call("method", {55, 100000});
    EXPECT_EQ("Unable to find instance for id 55", TakeError());
    EXPECT_TRUE(missing.Is(ValueKind::Undefined));
    EXPECT_TRUE(Call("method_get_index", {5}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Call("method_get_self", {"x"}).Is(ValueKind::Undefined));
}

TEST_F(MethodTest, PrototypeNamesTheMethod)
{
    QoObjectBase* prototype = Method_GetPrototype();
    EXPECT_EQ(prototype, Method_GetPrototype());
    EXPECT_STREQ("[[Method]]", prototype->m_className);
    // A null prototype ends the chain here: a lookup that fails on a method and then on this
    // object stops.
    EXPECT_EQ(nullptr, prototype->m_prototype);
    RValue* toString = prototype->GetMemberByName("toString");
    ASSERT_NE(nullptr, toString);
    ASSERT_TRUE(JS_IsCallable(*toString));
    Value method = Call("method", {Undef(), 100000});
    Value text;
    // The method is passed as self, with no arguments, because toString takes the name from the
    // object it is called on.
    Method_CallValue(method.pObj, &text, *toString, 0, nullptr);
    EXPECT_EQ("function pwl_Script_first", text.Text());
}

// ---- Weak references ----

TEST_F(TypeTest, WeakReferences)
{
    QoObjectBase* target = NewStruct();
    Value weak = Call("weak_ref_create", {ObjectValue(target)});
    ASSERT_TRUE(weak.Is(ValueKind::Object));
    EXPECT_EQ(ObjectKind::WeakRef, weak.pObj->Kind());
    // The target counts the weak references to it.
    EXPECT_EQ(1u, target->m_weakRefCount);
    Value alive = Call("weak_ref_alive", {weak});
    EXPECT_TRUE(alive.Is(ValueKind::Bool) && alive.val == 1);
    EXPECT_EQ(1, Number("is_struct", {weak}));

    QoObjectBase* other = NewStruct();
    Value live = Call("weak_ref_create", {ObjectValue(other)});
    // PreFree ends the target's life for its weak references without giving the memory back, so
    // weak is dead from here on, while live still points to an untouched struct.
    target->PreFree(); // what the collector does before freeing the target
    EXPECT_EQ(0, Number("weak_ref_alive", {weak}));
    EXPECT_TRUE(Call("weak_ref_alive", {5}).Is(ValueKind::Undefined));

    // The optional numbers are a start and a length. With {weak, live}, start 1 sees live and
    // gives 1; start 0 with length 1 sees only weak and gives 0; -1 with length 2 gives 0, as live
    // at index 1 is not reached. An empty array or a start at its end gives undefined. An element
    // that is no weak reference also gives undefined, even after a live one: {live, 3} is -1.
    struct Case
    {
        std::vector<Value> args;
        int expected; // -1: undefined
    } cases[] = {
        {{MakeArray({weak, live})}, 1},        {{MakeArray({weak, weak})}, 0},     {{MakeArray({weak, 3})}, -1},
        {{MakeArray({live, 3})}, -1},          {{MakeArray({weak, live}), 1}, 1},  {{MakeArray({weak, live}), 0, 1}, 0},
        {{MakeArray({weak, live}), -1, 2}, 0}, {{MakeArray({weak, live}), 2}, -1}, {{MakeArray({})}, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args(c.args.size());
        // The values are copied as raw bytes, which takes no reference to the arrays they hold.
        // The case's own list must stay alive until the call is over.
        for (size_t i = 0; i < args.size(); ++i)
            std::memcpy(static_cast<void*>(&args[i]), &c.args[i], sizeof(RValue));
        Value r;
        F_WeakRefAnyAlive(r, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        if (c.expected < 0)
            EXPECT_TRUE(r.Is(ValueKind::Undefined)) << "case with " << args.size() << " arguments";
        else
            EXPECT_EQ(c.expected, r.val);
    }
    Value none = Call("weak_ref_create", {});
    EXPECT_EQ("incorrect number of arguments to weak_ref_create", TakeError());
    none = Call("weak_ref_create", {3});
    EXPECT_EQ("invalid argument passed to weak_ref_create", TakeError());
    // The count is checked strictly: a second argument is refused although both are valid weak
    // references.
    none = Call("weak_ref_alive", {weak, weak});
    EXPECT_EQ("incorrect number of arguments to weak_ref_alive", TakeError());
    none = Call("weak_ref_any_alive", {});
    EXPECT_EQ("incorrect number of arguments to weak_ref_any_alive", TakeError());
    none = Call("weak_ref_any_alive", {4});
    EXPECT_EQ("first argument to weak_ref_any_alive is not an array", TakeError());
}

} // namespace
