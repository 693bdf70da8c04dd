// Runtime interface for compiled code: frame chain, built-in, method and extension calls, makers, static structs, text.
#include "VM/VM_CodeObject.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Global.h"
#include "VMTestFixture.h"
#include "support/InstanceWorld.h"

namespace
{

// What the last recording built-in saw.
struct BuiltinCall
{
    // Minus one means no call has been recorded, which a call with zero arguments could not show
    // if the default were 0.
    int argc = -1;
    QoObjectBase* self = nullptr;
    QoObjectBase* other = nullptr;
    const BuiltinFunction* entry = nullptr;
    bool resultWasUndefined = false;
    std::vector<uint64_t> payloads;
    std::vector<int32_t> refCounts;
};
BuiltinCall g_seen;

void Recorder(PW_BUILTIN_ARGS)
{
    // Starting from a fresh record empties both vectors, so entry i of each belongs to argument i
    // of this call and not to an earlier one.
    g_seen = BuiltinCall();
    g_seen.argc = argc;
    g_seen.self = self;
    g_seen.other = other;
    g_seen.entry = g_pCurrentBuiltin;
    // Sampled before SetReal below overwrites the result. Payload and flags are checked besides
    // the kind, so a half-cleared old value would show up too.
    g_seen.resultWasUndefined = result.Is(ValueKind::Undefined) && result.v64 == 0 && result.flags == 0;
    for (int i = 0; i < argc; ++i)
    {
        g_seen.payloads.push_back(uint64_t(args[i].v64));
        // Minus one marks an argument that is no string; pRefString is only followed when the kind
        // says String.
        g_seen.refCounts.push_back(args[i].Is(ValueKind::String) ? args[i].pRefString->m_refCount : -1);
    }
    // The result encodes the argument count: one argument gives 10, four give 40. A test can tell
    // from it that the body ran and how many arguments it got.
    result.SetReal(argc * 10);
}

QoObjectBase* g_compiledSelf = nullptr;
QoObjectBase* g_compiledOther = nullptr;
RValue** g_compiledArgs = nullptr;
int g_compiledArgc = -1;

// Keeps the argument pointer array itself, not its values, so that a test can compare it by
// address. The 42 is no multiple of ten, so it cannot be mistaken for a result of Recorder.
RValue* CompiledBody(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args)
{
    g_compiledSelf = self;
    g_compiledOther = other;
    g_compiledArgs = args;
    g_compiledArgc = argc;
    result->SetReal(42);
    return result;
}

// No test registers this function as a script, which makes it the case of a compiled function with
// no script behind it. It leaves the result as it finds it.
RValue* OtherBody(QoObjectBase*, QoObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

} // namespace

TEST_F(VMTest, FrameChainIsCollectedInnermostFirstAndBounded)
{
    // Each frame takes the current head as its link before it becomes the head itself. Linking
    // inner after outer was set is what makes the chain run from inner to outer.
    ScriptFrame outer{g_ScriptFrameHead, "pwl_Object_Boat_Step_0", 12};
    ScriptFrame_SetChainHead(&outer);
    ScriptFrame inner{g_ScriptFrameHead, "pwl_Script_cast", -1};
    ScriptFrame_SetChainHead(&inner);
    ScriptFrameInfo frames[4];
    ASSERT_EQ(2, ScriptFrame_Collect(frames, 4));
    EXPECT_STREQ("pwl_Script_cast", frames[0].name);
    EXPECT_EQ(-1, frames[0].line);
    EXPECT_STREQ("pwl_Object_Boat_Step_0", frames[1].name);
    EXPECT_EQ(12, frames[1].line);
    // Two frames are linked but there is room for one: the return value is the number written, not
    // the length of the chain.
    EXPECT_EQ(1, ScriptFrame_Collect(frames, 1)) << "never more than asked for";
    // The frames are locals of this test, so the head has to let go of them before they leave
    // scope.
    ScriptFrame_SetChainHead(nullptr);
    EXPECT_EQ(0, ScriptFrame_Collect(frames, 4));
}

TEST_F(VMTest, CallBuiltinPassesBorrowedCopiesForEveryArgumentCount)
{
    int32_t index = AddBuiltin("test_record", Recorder);
    QoObjectBase* self = Struct_New();
    QoObjectBase* other = Struct_New();
    // The string goes in slot 1, so it takes part from two arguments on; SetString below leaves it
    // with one reference, held by this test.
    RValue values[4] = {RValue(1.5), RValue(), RValue(-2.0), RValue(7.0)};
    values[1].SetString("bait");
    RValue* pointers[4] = {&values[0], &values[1], &values[2], &values[3]};
    for (int argc = 0; argc <= 4; ++argc)
    {
        SCOPED_TRACE(argc);
        RValue result;
        // The string put in beforehand gives the resultWasUndefined check its force: had it not
        // been released before the call, Recorder would see a String.
        result.SetString("old result");
        RValue* returned = VM_CallBuiltin(self, other, &result, argc, index, pointers);
        EXPECT_EQ(&result, returned);
        EXPECT_EQ(argc, g_seen.argc);
        EXPECT_EQ(self, g_seen.self);
        EXPECT_EQ(other, g_seen.other);
        EXPECT_EQ(Builtin_Entry(index), g_seen.entry) << "the running entry names the built-in";
        EXPECT_TRUE(g_seen.resultWasUndefined) << "the old result is released first";
        for (int i = 0; i < argc; ++i)
            EXPECT_EQ(uint64_t(values[i].v64), g_seen.payloads[size_t(i)]);
        if (argc >= 2)
        {
            // Slot 1 is the string. A count of 1 while the built-in runs means its copy borrows
            // the reference held by values[1].
            EXPECT_EQ(1, g_seen.refCounts[1]) << "no reference is taken for a built-in";
        }
        EXPECT_EQ(argc * 10, result.val);
        EXPECT_EQ(nullptr, g_pCurrentBuiltin) << "restored after the call";
    }
    // Still one after the calls with two, three and four arguments, so no call dropped a reference
    // it had not taken.
    EXPECT_EQ(1, values[1].pRefString->m_refCount);
    values[1].Free();
}

TEST_F(VMTest, CallMethodResolvesItsCallee)
{
    int32_t recorder = AddBuiltin("b0", Recorder);
    for (int i = 1; i < 4; ++i)
        AddBuiltin("filler", Recorder);
    // The cases below name built-ins by number, so the table must have started empty. Recorder is
    // entry 0 and the fillers are 1 to 3, all running the same function.
    ASSERT_EQ(0, recorder);
    int32_t script = AddScript("pwl_Script_compiled", CompiledBody);
    QoObjectBase* self = Struct_New();

    struct Case
    {
        const char* what;
        RValue callee;
        double expected;
    };
    RValue int32Index, int64Index, boolIndex;
    int32Index.SetInt32(3);
    // AddScript returns 100000 plus the script's index, so this number lies far above the four
    // built-in indices and selects the script.
    int64Index.SetInt64(script);
    boolIndex.SetBool(true);
    Case cases[] = {
        {"a real index is truncated to built-in 3", RValue(3.7), 0},
        {"an int32 index", int32Index, 0},
        {"a bool index names built-in 1", boolIndex, 0},
        {"a script id", int64Index, 42},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Forgets the previous case, so that the record never describes an earlier call.
        g_seen = BuiltinCall();
        RValue argument(5.0);
        RValue* arguments[1] = {&argument};
        RValue result;
        VM_CallMethod(self, nullptr, &result, 1, &c.callee, arguments);
        EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
        // An expected 0 stands for a built-in, which answers 10 for the one argument passed;
        // otherwise the compiled body's 42 is due.
        EXPECT_EQ(c.expected == 0 ? 10.0 : 42.0, result.val);
        result.Free();
    }
    EXPECT_EQ(self, g_compiledSelf) << "an unbound method runs with the caller's self";
}

TEST_F(VMTest, CallMethodReportsUncallableValues)
{
    // With a single script, id 100000 is taken and 100001 is the first one past the end, which the
    // first case uses.
    AddScript("pwl_Script_only", CompiledBody);
    QoObjectBase* plain = Struct_New();
    struct Case
    {
        RValue callee;
        const char* message;
    };
    RValue text;
    text.SetString("not callable");
    Case cases[] = {
        {RValue(100001.0), "attempting to call invalid function with script index 100001"},
        {RValue(-1.0), "attempting to call invalid function with script index -1"},
        {ObjectValue(plain), "argument is not a method, unable to call"},
        {text, "argument is not a method, unable to call"},
    };
    for (Case& c : cases)
    {
        Errors().clear();
        // The 9 is a marker: a failed call must neither clear the result nor write to it.
        RValue result(9.0);
        VM_CallMethod(nullptr, nullptr, &result, 0, &c.callee, nullptr);
        ASSERT_EQ(1u, Errors().size());
        EXPECT_EQ(c.message, Errors()[0]);
        EXPECT_EQ(9.0, result.val) << "the result is untouched";
    }
    text.Free();
}

TEST_F(VMTest, BoundAndUnboundCompiledMethods)
{
    QoObjectBase* caller = Struct_New();
    QoObjectBase* bound = Struct_New();
    QoObjectBase* other = Struct_New();
    RValue argument(1.0);
    RValue* arguments[1] = {&argument};
    // A bound self replaces the caller's; a null one lets the caller's through. The other object
    // is passed on unchanged in both cases.
    struct Case
    {
        QoObjectBase* boundSelf;
        QoObjectBase* expectedSelf;
    };
    for (Case c : {Case{bound, bound}, Case{nullptr, caller}})
    {
        RValue method;
        VM_MakeMethod(&method, CompiledBody, c.boundSelf);
        RValue result;
        VM_CallMethod(caller, other, &result, 1, &method, arguments);
        EXPECT_EQ(c.expectedSelf, g_compiledSelf);
        EXPECT_EQ(other, g_compiledOther);
        // Compares the address of the array, so even an equal copy of the pointers would fail
        // here.
        EXPECT_EQ(arguments, g_compiledArgs) << "compiled bodies get the caller's argument pointers";
        EXPECT_EQ(1, g_compiledArgc);
        EXPECT_EQ(42, result.val);
    }
}

TEST_F(VMTest, NativeMethodsGetCopiesThatAreReleasedAfterwards)
{
    RValue text;
    text.SetString("line");
    RValue* arguments[1] = {&text};
    RValue method;
    // VM_MakeMethod takes a compiled function, while Recorder has the built-in signature, so this
    // method is wrapped and its value assembled by hand.
    method.pObj = JS_NewBuiltinFunction(Recorder, 1, false);
    method.kind = KindWord(ValueKind::Object);
    RValue result;
    VM_CallMethod(nullptr, nullptr, &result, 1, &method, arguments);
    ASSERT_EQ(1, g_seen.argc);
    // The local text holds one reference and the copy passed in the second. The count of 1 after
    // the call shows that the copy's reference was given back, whereas VM_CallBuiltin shows 1 even
    // during the call.
    EXPECT_EQ(2, g_seen.refCounts[0]) << "interpreted and native bodies get copies with their references";
    EXPECT_EQ(1, text.pRefString->m_refCount);
    EXPECT_EQ(10, result.val);
    text.Free();
}

TEST_F(VMTest, MakeMethodTakesTheScriptsStaticStructAndConstructorFlag)
{
    int32_t id = AddScript("pwl_Script_Point", CompiledBody, true);
    RValue method;
    // Only the function pointer is passed, so the script's name, static struct and constructor
    // flag have to be found through it.
    VM_MakeMethod(&method, CompiledBody, nullptr);
    ASSERT_TRUE(method.Is(ValueKind::Object));
    // The cast is unchecked, which is why the kind is asserted first.
    auto* ref = static_cast<CScriptRef*>(method.pObj);
    EXPECT_EQ(CompiledBody, ref->m_compiled);
    EXPECT_TRUE(ref->m_flags & OBJECT_FLAG_CONSTRUCTOR);
    EXPECT_FALSE(ref->m_boundSelf.Is(ValueKind::Object));
    ASSERT_NE(nullptr, ref->m_staticStruct);
    EXPECT_STREQ("pwl_Script_Point", ref->m_staticStruct->m_className);
    EXPECT_EQ(ref->m_staticStruct, VM_GetStaticStruct(id)) << "one static struct per script";

    // A function that is no script's: no static struct, no constructor.
    RValue plain;
    // OtherBody belongs to no script, so the lookup by function pointer comes up empty, yet the
    // method is still made and keeps its bound struct.
    VM_MakeMethod(&plain, OtherBody, Struct_New());
    auto* other = static_cast<CScriptRef*>(plain.pObj);
    EXPECT_EQ(nullptr, other->m_staticStruct);
    EXPECT_FALSE(other->m_flags & OBJECT_FLAG_CONSTRUCTOR);
    EXPECT_TRUE(other->m_boundSelf.Is(ValueKind::Object));
}

TEST_F(VMTest, StaticStructsByFunctionId)
{
    // The script gets a code object as well, so that the static struct can be looked for there
    // too.
    int32_t id = Scripts().Add("pwl_Script_counter", CompiledBody, false, /*withCode=*/true);
    // 99999 is one below the first script id of 100000; like a negative id it yields null.
    EXPECT_EQ(nullptr, VM_GetStaticStruct(99999));
    EXPECT_EQ(nullptr, VM_GetStaticStruct(-1));
    QoObjectBase* first = VM_GetStaticStruct(id);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, VM_GetStaticStruct(id));
    // This script is no constructor and its struct carries a generic name, where the constructor
    // script in the test above gives its own name to the struct.
    EXPECT_STREQ("[[Method]]", first->m_className);
    EXPECT_EQ(first, Scripts()[0].code->m_staticStruct) << "stored in the code object too";
    // The `method` built-in's method for the script shares it.
    RValue method;
    ASSERT_TRUE(Method_FromFunctionIndex(&method, id));
    EXPECT_EQ(first, static_cast<CScriptRef*>(method.pObj)->m_staticStruct);

    // A code index that no script has falls back to the code list.
    CCode code(7, 0);
    // The code object is handed to nobody, so its construction alone makes it findable. Its index
    // 7 matches the base plus 7, while index 8 has neither script nor code.
    QoObjectBase* statics = VM_GetStaticStruct(FUNCTION_ID_SCRIPT_BASE + 7);
    ASSERT_NE(nullptr, statics);
    EXPECT_EQ(code.m_staticStruct, statics);
    EXPECT_EQ(nullptr, VM_GetStaticStruct(FUNCTION_ID_SCRIPT_BASE + 8));
}

TEST_F(VMTest, ClassNameIsSetOnce)
{
    QoObjectBase* s = Struct_New();
    VM_SetClassName(s, "pwl_Script_Point");
    // The second name is dropped: the first one stays and the flag records that a name was given.
    VM_SetClassName(s, "pwl_Script_Other");
    EXPECT_STREQ("pwl_Script_Point", s->m_className);
    EXPECT_TRUE(s->m_flags & OBJECT_FLAG_CLASS_NAME_SET);
    // A null object is accepted here, as it is by VM_GetPrototype below, which answers null for
    // it.
    VM_SetClassName(nullptr, "ignored");
    QoObjectBase* p = Struct_New();
    VM_SetPrototype(s, p);
    EXPECT_EQ(p, VM_GetPrototype(s));
    EXPECT_EQ(nullptr, VM_GetPrototype(nullptr));
}

TEST_F(VMTest, StructAndMethodMakers)
{
    RValue s, m;
    VM_InitStruct(&s);
    VM_InitMethodObject(&m);
    ASSERT_TRUE(s.Is(ValueKind::Object) && s.pObj);
    EXPECT_EQ(ObjectKind::Struct, s.pObj->Kind());
    ASSERT_TRUE(m.Is(ValueKind::Object) && m.pObj);
    // Callability is asked in two ways, of the object itself and of the value that holds it, and
    // both must agree.
    EXPECT_TRUE(m.pObj->IsCallable());
    EXPECT_TRUE(JS_IsCallable(m));
}

TEST_F(VMTest, TextServices)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* expected;
    };
    // Null means absent and differs from empty: two nulls give null, one null gives a copy of the
    // other text, and two empty texts give an empty block.
    for (Case c : {Case{nullptr, nullptr, nullptr}, Case{"rod", nullptr, "rod"}, Case{nullptr, "reel", "reel"},
                   Case{"rod", "reel", "rodreel"}, Case{"", "", ""}})
    {
        char* joined = VM_StrConcat(c.a, c.b);
        if (!c.expected)
            EXPECT_EQ(nullptr, joined);
        else
        {
            ASSERT_NE(nullptr, joined);
            EXPECT_STREQ(c.expected, joined);
            // When b is null the result reads the same as a, but it must still be a block of its
            // own, because it is passed to VM_Free below.
            EXPECT_NE(c.a, joined) << "always a new block";
        }
        // The first case passes null here, so freeing null has to be harmless.
        VM_Free(joined);
    }
    EXPECT_EQ(nullptr, VM_StrDup(nullptr));
    RValue none, literal;
    // A null text still makes a String value with a text object of length 0, so readers find a
    // pointer to follow.
    none.SetConstString(nullptr);
    literal.SetConstString("lure");
    ASSERT_TRUE(none.Is(ValueKind::String) && none.pRefString);
    EXPECT_EQ(0, none.pRefString->Length());
    EXPECT_FALSE(none.pRefString->IsLiteral()) << "a null text is no literal";
    EXPECT_TRUE(literal.pRefString->IsLiteral());
    EXPECT_EQ(4, literal.pRefString->Length());
    none.Free();
    literal.Free();
    char* copy = VM_StrDup("hook");
    EXPECT_STREQ("hook", copy);
    VM_Free(copy);
}

TEST_F(VMTest, ReportGetFailureReportsOnlyFailedReads)
{
    RValue out(0.0);
    Variable_ReportGetFailure(5, Id("hp"), ARRAY_INDEX_NONE, &out);
    ASSERT_EQ(1u, Errors().size());
    // A find position of 0 means the report starts with this text. The name that follows is left
    // open.
    EXPECT_EQ(0u, Errors()[0].find("Unable to find any instance for object index '5' name '")) << Errors()[0];

    // An instance that has the variable is read without a report.
    Errors().clear();
    InstanceWorld world;
    world.AddObject(0, "Fish");
    CInstance* instance = world.Spawn(0, 100001);
    RValue seven(7.0);
    Variable_SetOnObject(instance, Id("hp"), ARRAY_INDEX_NONE, &seven);
    // Here the number is the id of a live instance that has the variable, so the call turns into a
    // plain read: out becomes 7.
    Variable_ReportGetFailure(100001, Id("hp"), ARRAY_INDEX_NONE, &out);
    // The streamed operand is evaluated only when the expectation fails, and then the list has a
    // first entry.
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    EXPECT_EQ(7, out.val);
}
