// Byte code at start-up: every block is checked when the game loads; refused code stops the start with the code's
// name, the offset and the reason, and exit status 1. Checked code starts and runs.
#include "StartupRunFixture.h"

#include "VM/VM_Code.h"
#include "lib/Assembler.h"

namespace
{

using namespace startup_test;

// One program the load-time check must refuse. Offsets count bytes from the start of the code and
// name the instruction at fault, or the place where two paths meet.
struct Refusal
{
    const char* program;
    const char* reason; // "+<offset>: <reason>"
};

// Offsets follow from instruction sizes: push.e takes 4 bytes, push.i 8 and push.d 12. In the
// third row the branch is at 12 and its low 24 bits mean -2 words, so its target is 12 - 8 = 4,
// inside the operand of push.d. Raw .word lines supply encodings such as unknown opcodes or call
// ids out of range. Call ids are told apart by range: 100007 is reported as script 7 and 500077 as
// extension function 77.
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
    {"push.v arg.argument0\npush.v arg.argument0\ncall.i @@try_hook@@ 2\npopz.v\nexit.i",
     "+16: the try hook takes constant code offsets"},
    {"push.i -1\nconv.i.v\npush.i 4\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\nexit.i",
     "+24: try handler 4 is not an instruction start"},
    {".word 0xD9020000 500077\nret.v", "+0: call of extension function 77, which does not exist"},
    {".word 0xD9020000 499999\nret.v", "+0: a call of a script from the stack needs the script on the stack"},
    {".word 0xD9020000 0xFFFFFFFB\nret.v", "+0: call of function id -5"},
    {".word 0xD902FFFF 0\nret.v", "+0: negative argument count"},
    {"pushv.v -9\nret.v", "+0: a variable access without operand needs instance kind -10"},
    {"push.d 1\nconv.d.v\npop.v.v all.x\nexit.i", "+16: a store into instance kind -3"},
    {"push.d 1\npush.e 2\npop.e.i 1\nexit.i", "+16: reorder across part of an item"},
    {"push.d 1\ndup.i 0\nexit.i", "+12: dup with type int32 over an item of another type"},
    {"push.v arg.argument0\ndup.v 3\nexit.i", "+8: dup of more items than the stack holds"},
    {"push.v arg.argument0\nconv.v.v\nret.v", "+8: conversion from value to value"},
    {"push.s \"a\"\npush.d 1\nmul.d.s\nexit.i", "+20: operands string and double"},
    {"push.d 1\npush.d 2\nset.d.d 0\nexit.i", "+24: comparison kind 0"},
    {"push.e 1\nbreak -10\nexit.i", "+4: the nullish test needs a value on top"},
    {"push.d 1\nchkindex\nexit.i", "+12: chkindex needs an int32 on top"},
};

// A stack of 1,025 items is refused where it grows past the limit.
TEST(ByteCodeCheck, TheStackMayNotGrowPastItsLimit)
{
    std::string program;
    // Each push.e is 4 bytes long and adds one item. The first 1024 fill the stack exactly, so the
    // refusal belongs to the instruction at 1024 * 4 = 4096.
    for (int i = 0; i < 1025; ++i)
        program += "push.e 1\n";
    gamedata::GameDataWriter w(15);
    gamedata::Assembler a(w);
    const int32_t code = a.AddCode("gml_deep", program);
    const gamedata::AsmBlock& block = a.Block(code);
    // Starts at a value that is no offset, so the 4096 checked below must have been written by the
    // check itself.
    int32_t offset = -1;
    // Calls the checker directly instead of starting a child process. It takes the length in
    // bytes, hence the word count times 4.
    EXPECT_EQ(VM_CheckBlock(block.words.data(), int32_t(block.words.size() * 4), {0}, &offset),
              "the stack grows past 1024 items");
    EXPECT_EQ(offset, 4096);
}

// Faults only a run shows: each ends the game with its message and exit status 1.
struct Fault
{
    const char* program;
    const char* script; // the text of the script "deep" (none when null)
    const char* message;
};

// These programs have to pass the load-time check, because their faults depend on values and not
// on item types. A divisor of 0.5 counts as zero for rem, and 1e-11 does for mod; 32000 is the
// first array index refused as too large. The id 499999 calls the script whose id lies on the
// stack, so the missing script 100077 is noticed only when the call runs.
const Fault kFaults[] = {
    {"push.d 7\npush.d 0.5\nrem.d.d\npopz.d\nexit.i", nullptr, "DoRem :: Divide by zero"},
    {"push.d 7\npush.d 1e-11\nmod.d.d\npopz.d\nexit.i", nullptr, "DoMod :: Divide by zero"},
    {"push.i 7\npush.i 0\ndiv.i.i\npopz.i\nexit.i", nullptr, "DoDiv :: Divide by zero"},
    {"push.s \"ab\"\nconv.s.v\npush.d 3\nconv.d.v\nmul.v.v\npopz.v\nexit.i", nullptr, "DoMul :: Execution Error"},
    {"push.s \"2\"\nconv.s.v\npush.d 1\nconv.d.v\nadd.v.v\npopz.v\nexit.i", nullptr, "DoAdd :: Execution Error"},
    {"push.i 32000\nchkindex\npopz.i\nexit.i", nullptr, "Array index must be < 32000"},
    {"push.i -1\nchkindex\npopz.i\nexit.i", nullptr, "Array index must be positive"},
    {"push.e -5\npushenv done\nbody:\ndone:\npopenv body\nexit.i", nullptr, "Cannot use global in with statement"},
    {"push.l.v local.nothing\npopz.v\nexit.i", nullptr, "local variable nothing("},
    {"push.v unset.x\nconv.v.d\npopz.d\nexit.i", nullptr, "DoConv :1: Could not find variable"},
    {"push.v unset.x\npopz.v\nexit.i", nullptr, "DoPopNull : Could not find variable"},
    {"push.v unset.x\npush.v unset.x\ncall.v 0\npopz.v\nexit.i", nullptr, "Invalid callv target"},
    {"push.i 100077\nconv.i.v\n.word 0xD9020001 499999\npopz.v\nexit.i", nullptr, "call to non-existent script"},
    // The interpreter's stack is capped: endless recursion stops there.
    {"call.i deep 0\npopz.v\nexit.i", "call.i deep 0\nret.v", "Stack overflow detected - pwl_Script_deep"},
    // Runs nested through a built-in are bounded by the native stack's headroom.
    {"call.i deep 0\npopz.v\nexit.i", "push.i 100000\nconv.i.v\ncall.i script_execute 1\nret.v",
     "Stack overflow detected - pwl_Script_deep"},
};

// Each program is written into a small game file and run by the real runner as a child process. A
// refusal or fault ends the process, so the tests judge it from outside by exit status and output.
class ByteCodeStart : public ::testing::Test
{
  protected:
    ChildRun Start(const std::string& program, const char* script = nullptr)
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        gamedata::Assembler a(w);
        // Added only for the rows that need a script to call; the others pass null.
        if (script)
        {
            // Without a locals struct per call (flag bit 2), as the compiler marks code that declares none.
            const int32_t deep = a.AddCode("pwl_Script_deep", script, 0, uint16_t(4u << 13));
            w.AddScript("deep", deep);
        }
        int32_t code = a.AddCode("gml_test", program);
        // As global init code the program runs during start-up, without an object or room having
        // to trigger it.
        w.globalInit = std::vector<int32_t>{code};
        // The assembler has to finish before Build() turns the writer's contents into the file's
        // bytes.
        a.Finish();
        WriteBytes(m_dir.File("game.win"), w.Build());
        return RunRunner(PW_BRINEMOOR_PATH, {"-headless", "-game", m_dir.File("game.win")}, m_dir.Dir(),
                         m_dir.File("out.txt"));
    }
    // Shared by all starts of one test: each start writes game.win again under the same name, so
    // the runs must follow one another.
    TempDir m_dir;
};

TEST_F(ByteCodeStart, EveryRefusalStopsTheStart)
{
    // The checks in this loop don't abort, so one wrong row still lets the remaining programs run,
    // and the trace names the program that failed.
    for (const Refusal& r : kRefusals)
    {
        SCOPED_TRACE(r.program);
        ChildRun run = Start(r.program);
        EXPECT_EQ(run.status, 1);
        // The first row, for example, looks for "code gml_test +0: unknown opcode 0x01" anywhere
        // in the output, which ties code name, offset and reason together.
        EXPECT_NE(run.output.find(std::string("code gml_test ") + r.reason), std::string::npos) << run.output;
    }
}

TEST_F(ByteCodeStart, RuntimeFaultsEndTheGameWithTheirMessage)
{
    for (const Fault& f : kFaults)
    {
        SCOPED_TRACE(f.program);
        // The message alone would not prove that the game ended, so the status is checked as well.
        ChildRun run = Start(f.program, f.script);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(f.message), std::string::npos) << run.output;
    }
}

TEST_F(ByteCodeStart, CheckedCodeStartsAndRuns)
{
    // The string is converted because call arguments must be values, and popz.v drops the call's
    // result so that the stack is empty at the exit. This is the counterpart to the refusals:
    // without it, a runner that failed on every program could not be told from a working check.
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
