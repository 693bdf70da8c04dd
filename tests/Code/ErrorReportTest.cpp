// Error reports: cutting, suppression, and values left whole when the handler throws the script exception.
#include "ValueTestSupport.h"

#include <stdexcept>

namespace
{

using ErrorReportTest = ValueTest;

struct ScriptException : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

TEST_F(ErrorReportTest, LongMessagesAreCutAt1023Characters)
{
    std::string message(2000, 'm');
    Error_Report("%s", message.c_str());
    EXPECT_EQ(TakeError().size(), 1023u);
    Error_ReportText(message.c_str());
    EXPECT_EQ(TakeError().size(), 1023u);
}

TEST_F(ErrorReportTest, SuppressedReportsOnlySetTheFlag)
{
    {
        ErrorSuppressScope suppress;
        ScopedValue s = Str("abc");
        EXPECT_EQ(s.ToReal(), 0); // the fallback result
        EXPECT_TRUE(g_ErrorFlag);
        EXPECT_TRUE(Errors().empty());
    }
    EXPECT_FALSE(g_ErrorFlag); // the scope restores what it found
    Error_Report("x");
    EXPECT_TRUE(g_ErrorFlag);
    TakeError();
}

TEST_F(ErrorReportTest, AThrowingHandlerLeavesValuesWhole)
{
    Error_SetHandler([](const char* text) { throw ScriptException(text); });

    ScopedValue s = Str("ab");
    EXPECT_THROW(s += 1, ScriptException);
    EXPECT_STREQ(s.GetString(), "ab");

    ScopedValue n = Num(3);
    EXPECT_THROW(n -= Str("x"), ScriptException);
    EXPECT_EQ(n.val, 3);

    ScopedValue i = I32(7);
    EXPECT_THROW(i /= I32(0), ScriptException);
    EXPECT_TRUE(i.Is(ValueKind::Int32));
    EXPECT_EQ(i.v32, 7);

    ScopedValue text = Str("5");
    EXPECT_THROW(text %= Str("zero?"), ScriptException);
    EXPECT_STREQ(text.GetString(), "5");

    // The owner stack is balanced again after a throwing setter or a throwing conversion inside a copy.
    int depth = GC_CurrentOwnerDepth();
    ScopedValue array = MakeArray({Num(0)});
    array.pArray->m_arrayFlags |= ARRAY_FLAG_IMMUTABLE;
    EXPECT_THROW(Array_SetElement(&array, &n, nullptr, 0), ScriptException);
    EXPECT_EQ(GC_CurrentOwnerDepth(), depth);
}

} // namespace
