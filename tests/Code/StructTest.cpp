// Struct, method and constructor runtime: new and constructors, literals, typeof, instanceof, accessors, arguments,
// static copies and the text form of structs.
#include "VMTestFixture.h"

namespace
{

// Filled in by SetUp for each test. The constructor is a plain function with no way to receive the
// id, so it reads it from here.
int32_t g_pointId = -1;

// A compiled constructor as the compiler emits it: name, static struct as prototype, then the members.
RValue* PointConstructor(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args)
{
    result->SetUndefined();
    VM_SetClassName(self, "pwl_Script_Point");
    QoObjectBase* statics = VM_GetStaticStruct(g_pointId);
    // The static struct is set as prototype only when it is not there already, so constructing
    // again does not repeat the step.
    if (VM_GetPrototype(self) != statics) VM_SetPrototype(self, statics);
    // VM_Arg yields an undefined value for an argument that was not passed, so a call with one
    // argument still creates y.
    self->SetMemberValue("x", VM_Arg(argc, args, 0), 7);
    self->SetMemberValue("y", VM_Arg(argc, args, 1), 7);
    result->SetReal(99); // discarded by new
    return result;
}

RValue* PlainFunction(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

class StructTest : public VMTest
{
  protected:
    void SetUp() override
    {
        VMTest::SetUp();
        Struct_RegisterBuiltins();
        // The last argument marks the script as a constructor. The plain script is registered
        // without it, and new depends on that difference.
        g_pointId = AddScript("pwl_Script_Point", PointConstructor, true);
        AddScript("pwl_Script_plain", PlainFunction, false);
    }
    std::string Typeof(const RValue& v) { return Text(CallBuiltin("@@typeof@@", {v})); }
};

} // namespace

TEST_F(StructTest, TypeofNamesEveryKind)
{
    RValue method;
    VM_MakeMethod(&method, PlainFunction, nullptr);
    RValue i64, i32, b, unset, null, array, text, ptr;
    i64.SetInt64(5);
    i32.SetInt32(5);
    b.SetBool(true);
    // Unset and null carry no payload that matters here, so setting the kind word is enough.
    unset.kind = KindWord(ValueKind::Unset);
    null.kind = KindWord(ValueKind::Null);
    array.pArray = Array_Create();
    array.kind = KindWord(ValueKind::Array);
    text.SetString("x");
    ptr.SetPtr(nullptr);
    struct Case
    {
        RValue value;
        const char* expected;
    };
    // A method is an object value too, but the callable object behind it makes the answer
    // "function". An object value without an object is still "object", while arrays and raw
    // pointers have no name of their own.
    Case cases[] = {
        {RValue(1.0), "number"},
        {i64, "number"},
        {i32, "number"},
        {text, "string"},
        {RValue(), "undefined"},
        {unset, "undefined"},
        {method, "function"},
        {ObjectValue(Struct_New()), "object"},
        {ObjectValue(nullptr), "object"},
        {null, "object"},
        {b, "boolean"},
        {array, "[[unknown]]"},
        {ptr, "[[unknown]]"},
    };
    for (Case& c : cases)
        EXPECT_EQ(c.expected, Typeof(c.value)) << c.expected;
    text.Free();
}

TEST_F(StructTest, NewThroughAScriptIdDefinesTheGlobalAndConstructs)
{
    // Looks up the id of the bare name and confirms that the global has no such member yet, so
    // finding one later proves that new stored it.
    int32_t bare = Variable_FindOrAddMember(nullptr, "Point");
    EXPECT_EQ(nullptr, g_pGlobalObject->FindMember(bare));
    QoObjectBase* caller = Struct_New();
    // The first argument names the constructor and the rest are handed on, so x is 3 and y is 4.
    RValue result = CallBuiltin("@@NewPWLObject@@", {RValue(double(g_pointId)), RValue(3.0), RValue(4.0)}, caller);
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    ASSERT_TRUE(result.Is(ValueKind::Object) && result.pObj);
    // The constructor returned 99, yet the result is the new object: new ignores what the body
    // returns.
    QoObjectBase* point = result.pObj;
    EXPECT_STREQ("pwl_Script_Point", point->m_className);
    EXPECT_EQ(VM_GetStaticStruct(g_pointId), point->m_prototype) << "the static struct is the prototype";
    EXPECT_EQ(3, point->GetMemberByName("x")->val);
    EXPECT_EQ(4, point->GetMemberByName("y")->val);
    RValue* global = g_pGlobalObject->FindMember(bare);
    ASSERT_NE(nullptr, global) << "the script's method is stored under its bare name";
    ASSERT_TRUE(JS_IsCallable(*global));
    auto* method = static_cast<CScriptRef*>(global->pObj);
    // The call was made with a caller as self, and that caller must not end up bound into the
    // stored method.
    EXPECT_FALSE(method->m_boundSelf.Is(ValueKind::Object)) << "an unbound constructor stays unbound";

    // The stored method is used from now on, and new through the method value works the same.
    RValue second = CallBuiltin("@@NewPWLObject@@", {*global, RValue(5.0)});
    ASSERT_TRUE(second.Is(ValueKind::Object));
    EXPECT_NE(point, second.pObj);
    EXPECT_EQ(5, second.pObj->GetMemberByName("x")->val);
    EXPECT_TRUE(second.pObj->GetMemberByName("y")->Is(ValueKind::Undefined)) << "missing arguments are undefined";
    EXPECT_EQ(point->m_prototype, second.pObj->m_prototype);
    EXPECT_EQ(0, GC_CurrentOwnerDepth()) << "the owner stack is balanced";
}

TEST_F(StructTest, NewRefusesWhatIsNotAConstructor)
{
    RValue plain;
    VM_MakeMethod(&plain, PlainFunction, nullptr);
    RValue unset;
    unset.kind = KindWord(ValueKind::Unset);
    struct Case
    {
        RValue constructor;
        const char* message;
    };
    // The rows cover a method that is not a constructor, two numbers that lead to no function, a
    // struct that cannot be called, and an unset value, which raises a reference error instead of
    // the usual message.
    Case cases[] = {
        {plain, "target function for 'new' must be a constructor"},
        {RValue(3.0), "Trying to construct something that isn't a function"},
        {RValue(100009.0), "Trying to construct something that isn't a function"},
        {ObjectValue(Struct_New()), "Trying to construct something that isn't a function"},
        {unset, "Unable to find a handler for exception"},
    };
    for (Case& c : cases)
    {
        Errors().clear();
        CallBuiltin("@@NewPWLObject@@", {c.constructor});
        ASSERT_FALSE(Errors().empty()) << c.message;
        // Position 0 means the error has to begin with the expected text; anything after it is
        // left open.
        EXPECT_EQ(0u, Errors()[0].find(c.message)) << Errors()[0];
        // The error path has to pop the owners it pushed as well, or later allocations would be
        // credited to the wrong owner.
        EXPECT_EQ(0, GC_CurrentOwnerDepth());
    }
    // Reads the error left by the last pass of the loop, so the unset row has to stay at the end
    // of the table.
    EXPECT_NE(std::string::npos, Errors()[0].find("Trying to find a constructor which does not exist"))
        << "the reference error carries its message";
}

TEST_F(StructTest, LiteralsAndSmallBuiltins)
{
    RValue text;
    text.SetString("b");
    // Arguments are taken as name and value pairs: undefined with 1, then "b" with 2. The final 7
    // has no partner.
    RValue object = CallBuiltin("@@NewObject@@", {RValue(), RValue(1.0), text, RValue(2.0), RValue(7.0)});
    text.Free();
    // Turning the undefined name into text may report one error, so a single entry is accepted.
    ASSERT_TRUE(Errors().size() <= 1);
    ASSERT_TRUE(object.Is(ValueKind::Object));
    // The first name was undefined: its text names the member; what matters is the pairing and the flags.
    RValue* b = object.pObj->GetMemberByName("b");
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(2, b->val);
    EXPECT_EQ(7u, b->flags);
    EXPECT_EQ(2u, object.pObj->MemberCount()) << "a trailing unpaired argument is ignored";

    RValue a;
    a.SetString("a");
    RValue pair = CallBuiltin("@@NewObject@@", {a, RValue(1.0)});
    a.Free();
    EXPECT_EQ(1, pair.pObj->GetMemberByName("a")->val);
    EXPECT_STREQ("Object", pair.pObj->m_className);

    QoObjectBase* self = Struct_New();
    // The owner is set to a known object so that the check below can tell whether the builtin put
    // it back.
    g_CurrentArrayOwner = self;
    RValue array = CallBuiltin("@@NewPWLArray@@", {RValue(1.0), RValue(2.0), RValue(3.0)}, self);
    ASSERT_TRUE(array.Is(ValueKind::Array));
    ASSERT_EQ(3, array.pArray->m_length);
    EXPECT_EQ(3, array.pArray->m_Array[2].val);
    EXPECT_EQ(2, array.pArray->m_refCount) << "an array literal starts with two references";
    EXPECT_EQ(self, g_CurrentArrayOwner) << "the owner is restored";

    // Self and other are different objects, so a builtin that mixed them up would fail here.
    QoObjectBase* other = Struct_New();
    EXPECT_EQ(self, CallBuiltin("@@This@@", {}, self, other).pObj);
    EXPECT_EQ(other, CallBuiltin("@@Other@@", {}, self, other).pObj);
    EXPECT_EQ(g_pGlobalObject, CallBuiltin("@@Global@@", {}).pObj);
    EXPECT_TRUE(CallBuiltin("@@Null@@", {}).Is(ValueKind::Null));
    RValue nullObject = CallBuiltin("@@NullObject@@", {});
    // This is an object value with a null pointer, which is not the same as the separate null kind
    // returned just above.
    EXPECT_TRUE(nullObject.Is(ValueKind::Object) && !nullObject.pObj);
}

TEST_F(StructTest, StructTextShowsUndefinedAndRecursion)
{
    QoObjectBase* s = Struct_New();
    s->SetMemberReal("first", 1, 7);
    RValue undefined;
    s->SetMemberValue("second", &undefined, 7);
    RValue text;
    Struct_ToText(&text, s);
    EXPECT_EQ("{ first : 1, second : undefined }", Text(text));
    text.Free();

    QoObjectBase* loop = Struct_New();
    // The struct is its own member. Printing opens it once and replaces the inner occurrence with
    // the warning, where it would otherwise never end.
    loop->SetMemberObject("me", loop, 7);
    Struct_ToText(&text, loop);
    EXPECT_EQ("{ me : \"Warning: recursive struct found\" }", Text(text));
    text.Free();
}

TEST_F(StructTest, FunctionObjectsAndInstanceof)
{
    // The second argument becomes the "length" member, and the last one gives the function a
    // construct hook, which new needs.
    CScriptRef* function = JS_NewBuiltinFunction([](PW_BUILTIN_ARGS) {}, 2, true);
    EXPECT_STREQ("Function", function->m_className);
    ASSERT_NE(nullptr, function->GetMemberByName("length"));
    EXPECT_EQ(2, function->GetMemberByName("length")->val);
    RValue f = ObjectValue(function);

    // new on a constructible function object makes a plain object through its construct hook.
    RValue made = CallBuiltin("@@new@@", {f});
    ASSERT_TRUE(made.Is(ValueKind::Object) && made.pObj);
    EXPECT_STREQ("Object", made.pObj->m_className);

    // instanceof looks for hidden member 0 on the value's prototype chain.
    QoObjectBase* proto = Struct_New();
    RValue* hidden = function->FindOrCreateMember(0);
    *hidden = ObjectValue(proto);
    QoObjectBase* instance = Struct_New();
    // The instance reaches proto in one step, so the first check is true. A fresh struct does not
    // have proto on its chain and gives false.
    instance->m_prototype = proto;
    EXPECT_TRUE(CallBuiltin("@@instanceof@@", {f, ObjectValue(instance)}).ToBool());
    EXPECT_FALSE(CallBuiltin("@@instanceof@@", {f, ObjectValue(Struct_New())}).ToBool());
    EXPECT_TRUE(Errors().empty());

    // A bare function object without any hook, next to one with a body but no construct support;
    // the two fail with different messages.
    CScriptRef* noHook = new CScriptRef();
    CScriptRef* noConstructor = JS_NewBuiltinFunction([](PW_BUILTIN_ARGS) {}, 0, false);
    RValue unset;
    unset.kind = KindWord(ValueKind::Unset);
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    };
    // Each row pairs a call with the start of the one error it should raise. The message ending in
    // (2) is for an object that is no function at all, the one ending in (1) for a function object
    // without a hook.
    std::vector<Case> cases = {
        {"@@instanceof@@",
         {RValue(1.0), ObjectValue(instance)},
         "Trying to look for instances of something which isn't an object"},
        {"@@instanceof@@",
         {ObjectValue(Struct_New()), ObjectValue(instance)},
         "Trying to find instances of something which isn't a function (2)"},
        {"@@instanceof@@",
         {ObjectValue(noHook), ObjectValue(instance)},
         "Trying to find instances of something which isn't a function (1)"},
        {"@@instanceof@@",
         {ObjectValue(noConstructor), ObjectValue(instance)},
         "Left-hand side of instanceof is not an object"},
        {"@@instanceof@@", {f, unset}, "Unable to find a handler for exception"},
        {"@@new@@", {ObjectValue(noConstructor)}, "Trying to construct something that does not have a constructor"},
        {"@@new@@", {ObjectValue(Struct_New())}, "Trying to construct something that isn't a function"},
        {"@@new@@", {RValue(1.0)}, "Trying to construct something which isn't an object"},
    };
    for (Case& c : cases)
    {
        // Errors pile up across calls, so the list is emptied to make entry 0 belong to this row.
        Errors().clear();
        CallBuiltin(c.builtin, c.args);
        ASSERT_FALSE(Errors().empty()) << c.message;
        EXPECT_EQ(0u, Errors()[0].find(c.message)) << Errors()[0];
    }
}

TEST_F(StructTest, AccessorsRunTheirGetterAndSetter)
{
    // The lambdas capture nothing, so the value they share is static, and it is reset because it
    // survives from one run to the next.
    static double s_stored;
    s_stored = 0;
    CScriptRef* getter = JS_NewBuiltinFunction([](PW_BUILTIN_ARGS) { result.SetReal(s_stored * 2); }, 0, false);
    CScriptRef* setter = JS_NewBuiltinFunction([](PW_BUILTIN_ARGS) { s_stored = args[0].val; }, 1, false);
    // The setter comes first and the getter second; swapping them would still build an accessor,
    // but with the wrong roles.
    RValue accessor = CallBuiltin("@@NewProperty@@", {ObjectValue(setter), ObjectValue(getter)});
    ASSERT_TRUE(accessor.Is(ValueKind::Object) && accessor.pObj);
    EXPECT_EQ(ObjectKind::Accessor, accessor.pObj->Kind());
    QoObjectBase* self = Struct_New();
    RValue value(21.0);
    Accessor_Set(self, &value, &accessor);
    EXPECT_EQ(21, s_stored);
    RValue read;
    Accessor_Get(self, &read, &accessor);
    // The getter doubles the stored number, so 42 shows that it really ran and that 21 was not
    // simply read back.
    EXPECT_EQ(42, read.val);

    // Without a setter the handed accessor value becomes undefined; without a getter the read is undefined.
    RValue getOnly = CallBuiltin("@@NewProperty@@", {RValue(), ObjectValue(getter)});
    // The third argument is not only read: with no setter to call, Accessor_Set overwrites the
    // accessor value it was given.
    Accessor_Set(self, &value, &getOnly);
    EXPECT_TRUE(getOnly.Is(ValueKind::Undefined));
    RValue setOnly = CallBuiltin("@@NewProperty@@", {ObjectValue(setter), RValue()});
    // Starts at 5 so that an undefined result proves the read wrote to it.
    RValue missing(5.0);
    Accessor_Get(self, &missing, &setOnly);
    EXPECT_TRUE(missing.Is(ValueKind::Undefined));
}

TEST_F(StructTest, ArgumentsObjectIsSizedForTheDeclaredLength)
{
    // Declares four arguments while the call below passes two, so the reported length (2) and the
    // room reserved (4) can be told apart.
    CScriptRef* method = JS_NewBuiltinFunction([](PW_BUILTIN_ARGS) {}, 4, false);
    RValue args[2] = {RValue(10.0), RValue(20.0)};
    RValue arguments;
    Arguments_Create(&arguments, method, 2, args, false);
    QoObjectBase* object = arguments.pObj;
    EXPECT_STREQ("Arguments", object->m_className);
    EXPECT_EQ(2, object->GetMemberByName("length")->val);
    // Member id 1 of the arguments object holds a second object with the values; inside that one,
    // the ids are the argument positions.
    RValue* elements = object->FindMember(1);
    ASSERT_TRUE(elements && elements->Is(ValueKind::Object));
    EXPECT_EQ(4, elements->pObj->m_fixedCount) << "room for the declared length";
    EXPECT_EQ(20, elements->pObj->FindMember(1)->val);
    EXPECT_EQ(7u, elements->pObj->FindMember(1)->flags);
    RValue element;
    // Goes through the object's own property hook with the name as text, which has to turn "1"
    // into position 1.
    object->m_getOwnProperty(object, &element, "1");
    EXPECT_EQ(20, element.val) << "numbered names read the arguments";
    RValue* callee = object->GetMemberByName("callee");
    ASSERT_NE(nullptr, callee);
    EXPECT_EQ(method, callee->pObj);

    RValue noCallee;
    // The last argument is true this time, which leaves out the callee member.
    Arguments_Create(&noCallee, method, 2, args, true);
    EXPECT_FALSE(noCallee.pObj->HasMember("callee"));
}

TEST_F(StructTest, CopyStaticCopiesOnceTheMarkerIsSet)
{
    QoObjectBase* parentStatics = Struct_New();
    parentStatics->SetMemberReal("count", 3, 7);
    // Marks the parent's statics as initialised, the state a copy expects to find.
    parentStatics->FindOrCreateMember(STATICS_INITIALISED_ID)->SetReal(1);
    Scripts()[1].code = new CCode(0, 0); // the parent is script 1, with a code object
    Scripts()[1].code->m_staticStruct = parentStatics;
    QoObjectBase* childStatics = Struct_New();
    QoObjectBase* self = Struct_New();
    // The destination is found through the prototype of self, so the child's static struct has to
    // be installed there before the call.
    self->m_prototype = childStatics;

    // The parent is given as a full function id here and as the bare index 1 further down; both
    // name the same script.
    CallBuiltin("@@CopyStatic@@", {RValue(double(FUNCTION_ID_SCRIPT_BASE + 1))}, self);
    ASSERT_NE(nullptr, childStatics->GetMemberByName("count"));
    EXPECT_EQ(3, childStatics->GetMemberByName("count")->val);
    EXPECT_EQ(nullptr, childStatics->FindMember(STATICS_INITIALISED_ID)) << "the marker is not copied";

    // The child's initialisers set its marker; a second run copies nothing.
    childStatics->FindOrCreateMember(STATICS_INITIALISED_ID)->SetReal(1);
    // The parent's number is changed so that an unwanted second copy would show up as 8 instead of
    // 3.
    parentStatics->SetMemberReal("count", 8, 7);
    CallBuiltin("@@CopyStatic@@", {RValue(1.0)}, self);
    EXPECT_EQ(3, childStatics->GetMemberByName("count")->val);
}
