// Consoles: where each console's lines go, line-end folding, and the error-text builder's growth.
#include "Platform/Console.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string ReadFile(const std::string& path)
{
    // Binary mode leaves line ends untranslated, so a "\r\n" in a log is compared byte for byte. A
    // file that can't be opened reads as "".
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ConsoleFiles : public ::testing::Test
{
  protected:
    // Console settings are process-wide, so the fixture brackets each test: files are removed on
    // both sides and every switch the tests touch is reset in TearDown, which runs even after a
    // failed assertion.
    void SetUp() override
    {
        outPath = scratch.File("pw_console_output.txt");
        debugPath = scratch.File("pw_console_debug.txt");
        std::remove(outPath.c_str());
        std::remove(debugPath.c_str());
    }
    void TearDown() override
    {
        // The consoles let go of the paths before the files are removed below.
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        Console_SetVersion2(false);
        Console_SetOutputDebugString(false);
        Console_SetDebuggerSink(nullptr);
        // On is the state the other tests count on; they capture standard output without setting
        // it.
        Console_SetTerminal(true);
        std::remove(outPath.c_str());
        std::remove(debugPath.c_str());
    }
    test_files::ScratchDir scratch;
    std::string outPath, debugPath;
};

std::string g_sunk;
// The sink is a plain function with no user argument, so the text goes to a global. It appends,
// which is why tests clear g_sunk first.
void Sink(const char* text)
{
    g_sunk += text;
}

} // namespace

TEST_F(ConsoleFiles, ErrorConsoleGoesToOutputFileMainAndDebugToDebugFile)
{
    Console_SetOutputFile(outPath.c_str());
    Console_SetDebugOutputFile(debugPath.c_str());
    ::testing::internal::CaptureStdout();
    g_ErrorConsole->Output("error %d\n", 1);
    g_MainConsole->Output("main %s\n", "two");
    g_DebugConsole->Output("debug %c\n", '3');
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(outPath), "error 1\n");
    EXPECT_EQ(ReadFile(debugPath), "main two\ndebug 3\n");
    EXPECT_EQ(out, "error 1\nmain two\ndebug 3\n");
}

TEST_F(ConsoleFiles, DebugConsoleDiscardsUntilDebugOutputIsGiven)
{
    ::testing::internal::CaptureStdout();
    g_DebugConsole->Output("hidden\n");
    // A null format must print nothing; the exact match on the captured text below would show a
    // stray line.
    g_MainConsole->Output(nullptr);
    Console_SetOutputFile(outPath.c_str());
    g_MainConsole->Output("main only on stdout\n"); // the main console carries the debug flag
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "main only on stdout\n");
    // ReadFile gives "" both for an empty file and for one never made, so this holds either way.
    EXPECT_EQ(ReadFile(outPath), "");
    EXPECT_TRUE(g_DebugConsole->IsOpen());
}

TEST_F(ConsoleFiles, Version2FoldsLinePairsAndKeepsALoneCarriageReturn)
{
    Console_SetVersion2(true);
    Console_SetDebuggerSink(&Sink);
    g_sunk.clear();
    ::testing::internal::CaptureStdout();
    // "\r\n" and "\n\r" each fold to one "\n"; the "\r" between c and d has no "\n" beside it and
    // stays.
    g_MainConsole->Output("a\r\nb\n\rc\rd\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a\nb\nc\rd\n");
    EXPECT_EQ(g_sunk, "a\r\nb\n\rc\rd\n"); // the debugger gets the text as formatted

    Console_SetVersion2(false);
    ::testing::internal::CaptureStdout();
    g_MainConsole->Output("x\r\ny");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "x\r\ny");
}

// With the terminal off (a player's run) nothing reaches standard output, folded or not, while the files and the
// debugger still get every line.
TEST_F(ConsoleFiles, WithTheTerminalOffOnlyFilesAndTheDebuggerGetTheLines)
{
    Console_SetOutputFile(outPath.c_str());
    Console_SetDebugOutputFile(debugPath.c_str());
    Console_SetDebuggerSink(&Sink);
    g_sunk.clear();
    Console_SetTerminal(false);
    ::testing::internal::CaptureStdout();
    g_ErrorConsole->Output("error %d\n", 1);
    g_MainConsole->Output("main\n");
    // Folding is switched on before the last line, yet the file and the sink still receive
    // "debug\r\n": only the terminal text is folded.
    Console_SetVersion2(true);
    g_DebugConsole->Output("debug\r\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(outPath), "error 1\n");
    EXPECT_EQ(ReadFile(debugPath), "main\ndebug\r\n");
    EXPECT_EQ(g_sunk, "error 1\nmain\ndebug\r\n");

    Console_SetTerminal(true);
    ::testing::internal::CaptureStdout();
    // Version 2 is still on here, so the pair arrives folded.
    g_MainConsole->Output("back\r\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "back\n");
}

TEST(ErrStreamConsole, AppendsAndGrowsByTheNewLengthPlus1024)
{
    TErrStreamConsole err;
    EXPECT_EQ(err.Capacity(), 102400u);
    EXPECT_STREQ(err.Text(), "");
    const char* first = err.Append("line %d\n", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "line 1\n");

    // Fill close to the capacity with 10,000-byte pieces; the growth rule is exact.
    const std::string piece(9999, 'x');
    uint32_t length = 7;
    uint32_t expected = 102400;
    for (int i = 0; i < 12; ++i)
    {
        const char* at = err.Append("%s\n", piece.c_str());
        ASSERT_NE(at, nullptr);
        // The buffer grows once the new length plus 2 reaches the capacity. The eleventh piece is
        // the first to do so: 100007 + 10002 >= 102400 gives 113424. The twelfth gives 124448.
        if (length + 10000 + 2 >= expected) expected += 10000 + 1024;
        length += 10000;
        EXPECT_EQ(err.Capacity(), expected);
        // Text() is read after the append, so the returned pointer must lie in the buffer as it is
        // after any growth.
        EXPECT_EQ(at, err.Text() + length - 10000);
    }
    EXPECT_EQ(std::string(err.Text()).size(), length);
    // Searching backwards from position 0 is a prefix test: the first line survived both growths.
    EXPECT_EQ(std::string(err.Text()).rfind("line 1\nxxx", 0), 0u);
}
