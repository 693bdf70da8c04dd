// Byte code at start-up: every block is checked when the game loads; refused code stops the start with the code's
// name, the offset and the reason, and exit status 1. Checked code starts and runs.
#include "StartupRunFixture.h"

#include "lib/Assembler.h"

namespace
{

using namespace startup_test;

struct Refusal
{
    const char* program;
    const char* reason; // "+<offset>: <reason>"
};

const Refusal kRefusals[] = {
    {".word 0x01000000", "+0: unknown opcode 0x01"},
    {"push.e 1\npopz.i\n.word 0xC0000000", "+8: the operand runs past the end of the code"},
    {"push.d 1\n.word 0xB6FFFFFE", "+12: branch target 4 is not an instruction start"},
    {"popz.v", "+0: the stack is empty where popz is popped"},
    {"push.b true\nbt skip\npush.e 1\nskip:\nexit.i", "+16: paths meet with stacks of 0 and 1 items"},
    {"push.b true\nbt other\npush.e 1\nb join\nother:\npush.d 1\njoin:\nexit.i",
     "+32: paths meet with different item types on the stack"},
    {"push.d 1\nconv.i.v\nret.v", "+12: wrong item type on the stack for conv"},
    {".word 0xD9020000 99999\nret.v", "+0: call of built-in 99999, which does not exist"},
    {".word 0xD9020000 100007\nret.v", "+0: call of script 7, which does not exist"},
    {".word 0xC0060000 100000\npopz.s", "+0: string index 100000 is outside the string table"},
    {"x:\npopenv x\nexit.i", "+0: popenv without a with record on the stack"},
    {".word 0xC0080000\nexit.i", "+0: push with type delete"},
    {"push.e 1", "+0: the code ends with a raw item on top of the stack"},
    {"break -77", "+0: unknown break code -77"},
    {"push.v stack.x\nret.v", "+0: the stack is empty where an instance kind is popped"},
    {"push.i -9\npush.v stack.x\nret.v", "+8: instance kind -9 taken from the stack"},
    {"push.i 0\npush.i @h\ncall.i @@try_hook@@ 2\nh:\nexit.i", "+16: wrong item type on the stack for an argument"},
};

class ByteCodeStart : public ::testing::Test
{
  protected:
    ChildRun Start(const std::string& program)
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        gamedata::Assembler a(w);
        int32_t code = a.AddCode("gml_test", program);
        w.globalInit = std::vector<int32_t>{code};
        a.Finish();
        WriteBytes(m_dir.File("game.win"), w.Build());
        return RunRunner(PW_BRINEMOOR_PATH, {"-headless", "-game", m_dir.File("game.win")}, m_dir.Dir(),
                         m_dir.File("out.txt"));
    }
    TempDir m_dir;
};

TEST_F(ByteCodeStart, EveryRefusalStopsTheStart)
{
    for (const Refusal& r : kRefusals)
    {
        SCOPED_TRACE(r.program);
        ChildRun run = Start(r.program);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(std::string("code gml_test ") + r.reason), std::string::npos) << run.output;
    }
}

TEST_F(ByteCodeStart, CheckedCodeStartsAndRuns)
{
    ChildRun run = Start(R"(
        push.s "started"
        conv.s.v
        call.i string 1
        popz.v
        exit.i
    )");
    EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
