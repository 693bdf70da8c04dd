// Script exceptions: the exception struct, reports thrown through compiled frames, suppression, throw without a
// handler, the unhandled-exception handler built-in and the unhandled-exception exit (in a child process).
#include "VMTestFixture.h"

#include "Run/Run_Error.h"

#include <gtest/gtest.h>

namespace
{

// Adds the struct built-ins and the interpreter's error hooks to the VM fixture. The report
// thrower is not installed here: tests that need reports to throw install it themselves, while
// ThrowWithoutAHandler reads its report from Errors().
class ExceptionTest : public VMTest
{
  protected:
    void SetUp() override
    {
        VMTest::SetUp();
        Struct_RegisterBuiltins();
        Error_RegisterInterpreterHooks();
    }
    // An exception struct as the report thrower makes it, caught.
    RValue Catch(void (*body)())
    {
        // Stays undefined if the body throws nothing, which the callers' checks for an object then
        // catch. The value is copied out because e ends with its handler.
        RValue caught;
        try
        {
            body();
        }
        catch (const QoPWLException& e)
        {
            caught = e.Value();
        }
        return caught;
    }
};

// Entry and exit bookkeeping of a compiled function, written out by hand (the game's façade has its own guard).
struct Frame
{
    ScriptFrame frame;
    QoObjectBase* savedOwner;
    // Links the frame in as the new chain head and makes self the array owner. The old owner is
    // saved in the initializer list, before the body overwrites it. The chain holds the address of
    // frame, so a Frame has to stay where it was built.
    Frame(const char* name, int32_t line, QoObjectBase* self)
        : frame{g_ScriptFrameHead, name, line}, savedOwner(g_CurrentArrayOwner)
    {
        g_ScriptFrameHead = &frame;
        g_CurrentArrayOwner = self;
    }
    // Runs on a normal return and during unwinding alike, which is how the chain and the owner are
    // right again after a thrown report.
    ~Frame()
    {
        ScriptFrame_SetChainHead(frame.previous);
        Array_SetCurrentOwner(savedOwner);
    }
};

// Catch takes a plain function pointer, which cannot carry captures, so the owners of the two
// frames travel through globals.
QoObjectBase* g_inner = nullptr;
QoObjectBase* g_outer = nullptr;

void Failing()
{
    Frame f("pwl_Script_weigh_fish", 7, g_inner);
    Error_Report("index out of bounds request %d maximum size is %d", 5, 3);
    // Reached if the report returns, which it must not do once the thrower is installed.
    ADD_FAILURE() << "the report does not return";
}

void Handler()
{
    Frame f("pwl_Object_Fish_Step_0", -1, g_outer);
    Failing();
}

std::string Element(const RValue& array, int i)
{
    const char* t = array.pArray->m_Array[i].GetString();
    return t ? t : "<not a string>";
}

} // namespace

TEST_F(ExceptionTest, ReportsUnwindThroughCompiledFramesAsTheExceptionStruct)
{
    Exception_InstallReportThrower();
    g_inner = Struct_New();
    g_outer = Struct_New();
    QoObjectBase* caller = Struct_New();
    // A known owner other than null makes the restored value distinguishable from a cleared one.
    g_CurrentArrayOwner = caller;
    RValue e = Catch(Handler);
    EXPECT_EQ(nullptr, g_ScriptFrameHead) << "the clean-ups restored the chain head";
    EXPECT_EQ(caller, g_CurrentArrayOwner) << "and the array owner";
    ASSERT_TRUE(e.Is(ValueKind::Object) && e.pObj);
    QoObjectBase* s = e.pObj;
    EXPECT_STREQ("QoPWLException", s->m_className);
    ASSERT_NE(nullptr, s->m_prototype);
    EXPECT_STREQ("[[QoPWLException]]", s->m_prototype->m_className);
    EXPECT_TRUE(s->m_prototype->HasMember("toString"));
    EXPECT_EQ("index out of bounds request 5 maximum size is 3", MemberText(s, "message"));
    EXPECT_EQ("pwl_Script_weigh_fish", MemberText(s, "script"));
    // The line member is 0 although the frame stood at 7; the frame's line appears in the stack
    // trace, which lists the innermost frame first.
    EXPECT_EQ(0, s->GetMemberByName("line")->val);
    RValue* stack = s->GetMemberByName("stacktrace");
    ASSERT_TRUE(stack && stack->Is(ValueKind::Array));
    ASSERT_EQ(2, stack->pArray->m_length);
    EXPECT_EQ("pwl_Script_weigh_fish (line 7)", Element(*stack, 0));
    EXPECT_EQ("pwl_Object_Fish_Step_0", Element(*stack, 1)) << "a negative line shows the name alone";
    for (const char* member : {"message", "longMessage", "script", "line", "stacktrace"})
        EXPECT_EQ(0u, s->GetMemberByName(member)->flags) << member;
}

TEST_F(ExceptionTest, LongReportsAreCut)
{
    Exception_InstallReportThrower();
    static std::string s_long;
    s_long.assign(2000, 'x');
    RValue e = Catch([] { Error_Report("%s", s_long.c_str()); });
    ASSERT_TRUE(e.Is(ValueKind::Object));
    EXPECT_EQ(std::string(1023, 'x'), MemberText(e.pObj, "message"));
}

TEST_F(ExceptionTest, SuppressedReportsOnlySetTheErrorFlag)
{
    Exception_InstallReportThrower();
    g_ErrorFlag = false;
    {
        ErrorSuppressScope quiet;
        // No script has this id, so the call would report; the 7 placed in result shows that it is
        // left untouched.
        RValue notAFunction(100050.0);
        RValue result(7.0);
        VM_CallMethod(nullptr, nullptr, &result, 0, &notAFunction, nullptr);
        EXPECT_EQ(7, result.val) << "the operation finished with its fallback";
        EXPECT_TRUE(g_ErrorFlag);
    }
    EXPECT_FALSE(g_ErrorFlag) << "the scope puts the error flag back";
}

TEST_F(ExceptionTest, ThrowWithoutAHandler)
{
    // A plain value is reported; the exception struct leaves as the native exception.
    CallBuiltin("@@throw@@", {RValue(5.0)});
    ASSERT_EQ(1u, Errors().size());
    EXPECT_EQ("Unable to find a handler for exception 5\n", Errors()[0]);
    EXPECT_FALSE(g_ExceptionPending);

    RValue exception;
    const char* lines[] = {"pwl_Script_a (line 1)"};
    try
    {
        QoPWLException_Throw("boom", "long boom", "pwl_Script_a", 1, lines, 1);
    }
    catch (const QoPWLException& e)
    {
        exception = e.Value();
    }
    bool thrown = false;
    try
    {
        CallBuiltin("@@throw@@", {exception});
    }
    catch (const QoPWLException& e)
    {
        // Comparing the pointers tells the original struct from a copy with equal members.
        thrown = e.Value().pObj == exception.pObj;
    }
    EXPECT_TRUE(thrown) << "the same struct travels on";
}

TEST_F(ExceptionTest, UnhandledExceptionHandlerBuiltin)
{
    // A successful call installs its argument and returns what was installed before. first is
    // followed through two calls here: set by one, handed back by the next.
    CScriptRef* first = JS_NewBuiltinFunction([](PW_BUILTIN_ARGS) {}, 1, false);
    RValue previous = CallBuiltin("exception_unhandled_handler", {ObjectValue(first)});
    EXPECT_TRUE(previous.Is(ValueKind::Undefined)) << "none was installed";
    EXPECT_EQ(first, g_UnhandledExceptionFunction.pObj);

    int32_t script =
        AddScript("pwl_Script_on_crash", [](QoObjectBase*, QoObjectBase*, RValue* r, int, RValue**) { return r; });
    previous = CallBuiltin("exception_unhandled_handler", {RValue(double(script))});
    EXPECT_EQ(first, previous.pObj) << "the previous function comes back";
    ASSERT_TRUE(JS_IsCallable(g_UnhandledExceptionFunction)) << "a script id becomes its method";

    previous = CallBuiltin("exception_unhandled_handler", {RValue()});
    EXPECT_TRUE(JS_IsCallable(previous));
    EXPECT_TRUE(g_UnhandledExceptionFunction.Is(ValueKind::Undefined)) << "undefined removes the function";

    RValue text;
    text.SetString("not callable");
    // A text is refused because it cannot be called, and a number because no script has that id;
    // each leaves one report.
    CallBuiltin("exception_unhandled_handler", {text});
    CallBuiltin("exception_unhandled_handler", {RValue(100050.0)});
    ASSERT_EQ(2u, Errors().size());
    EXPECT_EQ("argument needs to be callable", Errors()[0]);
    EXPECT_EQ("attempting to call invalid function with script index 100050", Errors()[1]);
    text.Free();
}

using ExceptionDeathTest = ExceptionTest;

TEST_F(ExceptionDeathTest, UnhandledExceptionEndsTheProcess)
{
    // In this style the child runs the test from its start again up to the statement under test,
    // so everything above it has to be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* lines[] = {"pwl_Script_weigh_fish (line 7)", "pwl_Object_Fish_Step_0"};
    RValue exception;
    try
    {
        QoPWLException_Throw("bad index", "ERROR in action number 1\nbad index\n", "pwl_Script_weigh_fish", 0, lines,
                             2);
    }
    catch (const QoPWLException& e)
    {
        exception = e.Value();
    }
    std::string rule(92, '#');
    // The report is the runner's error dialog (its lines end in "\r\n"), which reaches standard error.
    EXPECT_EXIT(VM_UnhandledException(exception), testing::ExitedWithCode(1),
                "_\r\n" + rule + "\r\nERROR in action number 1\r\nbad index\r\n" + rule +
                    "\r\npwl_Script_weigh_fish \\(line 7\\)\r\npwl_Object_Fish_Step_0\r\n");
    // A plain value has no stack to show, so the report is just its text, without the ruled block.
    EXPECT_EXIT(VM_UnhandledException(RValue(12.0)), testing::ExitedWithCode(1), "_\r\n12\r\n");

    // The handler's result becomes the exit code, 3 in the first case; one that sets no result
    // gives 0. The pattern ^$ stands for an empty standard error.
    struct Case
    {
        BuiltinFunctionPtr handler;
        int code;
    };
    Case cases[] = {
        {[](PW_BUILTIN_ARGS) { result.SetReal(3); }, 3},
        {[](PW_BUILTIN_ARGS) {}, 0},
    };
    for (Case& c : cases)
    {
        RValue function = ObjectValue(JS_NewBuiltinFunction(c.handler, 1, false));
        CallBuiltin("exception_unhandled_handler", {function});
        EXPECT_EXIT(VM_UnhandledException(exception), testing::ExitedWithCode(c.code), "^$")
            << "the game's handler decides the exit code and nothing is reported";
    }
    // A handler that fails in turn leaves the report of the original exception.
    RValue failing =
        ObjectValue(JS_NewBuiltinFunction([](PW_BUILTIN_ARGS) { Error_Report("handler broke"); }, 1, false));
    CallBuiltin("exception_unhandled_handler", {failing});
    // Installed only now, so that Error_Report inside the handler throws out of it. The exit code
    // is then 1 and the text is that of the first exception, not "handler broke".
    Exception_InstallReportThrower();
    EXPECT_EXIT(VM_UnhandledException(exception), testing::ExitedWithCode(1), "bad index");
}
