// The stack and control instructions, per family: variables of each instance kind, duplication and reordering,
// branches, calls, returns and the break sub-operations, each an assembled program leaving a number.
#include "VMProgram.h"

#include "VM/VM_Runtime.h"

namespace
{

struct OpCase
{
    const char* program; // code with one declared argument; self and other are a struct
    double expected;
};

class StackOpsTest : public ProgramTest
{
  protected:
    double RunCase(const OpCase& c)
    {
        // "twice" doubles its argument; "quit" exits without a value.
        Script("twice", "push.v arg.argument0\npush.d 2\nconv.d.v\nmul.v.v\nret.v", 1);
        Script("quit", "exit.i");
        const int32_t code = Code("test", c.program, 1);
        const std::string error = Load();
        EXPECT_EQ(error, "");
        if (!error.empty()) return -1e300;
        RValue self;
        VM_InitStruct(&self);
        RValue result = Run(code, self.pObj);
        const double n = result.Is(ValueKind::Int32) ? result.v32 : result.val;
        result.Free();
        self.Free();
        return n;
    }
    // Each case of a table on a fresh runtime, as its own program.
    template <size_t N> void ExpectEvery(const OpCase (&cases)[N])
    {
        for (const OpCase& c : cases)
        {
            SCOPED_TRACE(c.program);
            TearDown();
            SetUp();
            EXPECT_EQ(RunCase(c), c.expected);
        }
    }
};

// Variables by instance kind: what one instruction writes the matching read finds.
const OpCase kVariables[] = {
    {"push.d 4\nconv.d.v\npop.v.v self.a\npush.v self.a\nret.v", 4},
    {"push.d 4\nconv.d.v\npop.v.v other.a\npush.v self.a\nret.v", 4}, // self and other are one struct here
    {"push.d 5\nconv.d.v\npop.v.v global.g\npush.g.v global.g\nret.v", 5},
    {"push.d 6\nconv.d.v\npop.v.v local.l\npush.l.v local.l\nret.v", 6},
    {"push.d 7\nconv.d.v\npop.v.v builtin.u\npush.v self.u\nret.v", 7}, // unqualified: on self
    {"push.d 8\nconv.d.v\npop.v.v static.s\npush.v static.s\nret.v", 8},
    {"push.d 9\nconv.d.v\npop.i.v arg.argument0\npush.v arg.argument0\nret.v", 9},
    // A stacked target: the value to store on top, the target under it.
    {"call.i @@This@@ 0\npush.d 3\nconv.d.v\npop.v.v stacktop.m\npush.v self.m\nret.v", 3},
    // A stacked target and key: an array element by its index (the array's argument 0, 12, was on top).
    {"push.d 11\nconv.d.v\npush.d 12\nconv.d.v\ncall.i @@NewPWLArray@@ 2\npush.i 1\nconv.i.v\npushv.v -10\nret.v", 11},
    // An array element through its index on the stack.
    {"push.i 0\npush.d 13\nconv.d.v\npop.v.v local.b[]\npush.i 0\npush.v local.b[]\nret.v", 13},
};

// A value computed over an element's index stands 4 bytes off its alignment (`a[1] = f(x)` pushes the index first):
// each case stores what it computes there into an element, and reads it back by the index that stood under it.
#define OVER_INDEX(code) "push.i 1\n" code "pop.v.v local.b[]\npush.i 1\npush.v local.b[]\nret.v"
const OpCase kOverAnIndex[] = {
    {OVER_INDEX("push.d -13\nconv.d.v\ncall.i abs 1\n"), 13}, // a built-in's arguments
    {OVER_INDEX("push.d 5\nconv.d.v\ncall.i twice 1\n"), 10}, // a script's arguments, frame record and return
    {OVER_INDEX("push.d 7\nconv.d.v\npush.i -1\nconv.i.v\npush.i 100000\nconv.i.v\ncall.v 1\n"), 14},
    {OVER_INDEX("push.d 9\nconv.d.v\ndup.v 0\nadd.v.v\n"), 18},
    {OVER_INDEX("push.d 5\nconv.d.v\nneg.v\n"), -5},
    {OVER_INDEX("push.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\nadd.v.v\ncall.i string_length 1\n"), 4},
    {OVER_INDEX("push.d 0\nconv.d.v\nbreak -10\nconv.b.i\nconv.i.v\nadd.v.v\n"), 0}, // nullish test: 0 + false
    // The fused forms: a variable with a constant, a comparison with a constant and its branch.
    {"push.d 1\nconv.d.v\npop.v.v local.x\n" OVER_INDEX("push.v local.x\npush.e 2\nconv.i.v\nadd.v.v\n"), 3},
    {"push.i 1\npush.d 5\nconv.d.v\npush.e 2\nconv.i.v\nset.v.v 6\nbf no\npush.d 1\nconv.d.v\nret.v\nno:\npush.d "
     "2\nconv.d.v\nret.v",
     1},
    // A stacked target, and a stacked target and key (an element through the array value on the stack).
    {"push.i 1\ncall.i @@This@@ 0\npush.d 3\nconv.d.v\npop.v.v stacktop.m\npopz.i\npush.v self.m\nret.v", 3},
    {"push.i 1\npush.d 11\nconv.d.v\npush.d 12\nconv.d.v\ncall.i @@NewPWLArray@@ 2\npush.i 1\nconv.i.v\npushv.v "
     "-10\nret.v",
     11},
    // A with statement's record over a 4-byte item (as over a repeat's count).
    {"push.i 1\ncall.i @@This@@ 0\npushenv struct done\nbody:\npush.d 4\nconv.d.v\npop.v.v self.w\ndone:\npopenv "
     "body\npopz.i\npush.v self.w\nret.v",
     4},
};
#undef OVER_INDEX

// Duplication, swapping, reordering and discarding.
const OpCase kStack[] = {
    {"push.i 3\ndup.i 0\nadd.i.i\nconv.i.v\nret.v", 6},
    // [10 3] duplicated as a pair: 10 * (3 + (10 - 3))
    {"push.d 10\nconv.d.v\npush.d 3\nconv.d.v\ndup.v 1\nsub.v.v\nadd.v.v\nmul.v.v\nret.v", 100},
    {"push.i 1\npush.i 2\ndup.i 0x8801\nsub.i.i\nconv.i.v\nret.v", 1},          // swapped: 2 - 1
    {"push.d 10\nconv.d.v\npush.d 3\nconv.d.v\npop.e.v 4\nsub.v.v\nret.v", -7}, // reordered: 3 - 10
    {"push.d 1\npush.d 2\npopz.d\nconv.d.v\nret.v", 1},
    {"push.i 1\npush.s \"x\"\npopz.s\nconv.i.v\nret.v", 1},
    {"push.f 1.5\nconv.f.v\nret.v", 1.5},
    {"push.l 4294967296\nconv.l.d\nconv.d.v\nret.v", 4294967296.0},
    {"push.i.e -300\nconv.i.v\nret.v", -300},
};

// Branches, calls and returns.
const OpCase kControl[] = {
    {"push.b false\nbf yes\npush.d 1\nconv.d.v\nret.v\nyes:\npush.d 2\nconv.d.v\nret.v", 2},
    {"push.b true\nbt yes\npush.d 1\nconv.d.v\nret.v\nyes:\npush.d 2\nconv.d.v\nret.v", 2},
    {"b over\npush.d 1\nconv.d.v\nret.v\nover:\npush.d 3\nconv.d.v\nret.v", 3},
    {"push.d 5\nconv.d.v\ncall.i twice 1\nret.v", 10},
    // The script id on top of its arguments, counted with them.
    {"push.d 6\nconv.d.v\npush.i 100000\nconv.i.v\n.word 0xD9020002 499999\nret.v", 12},
    // A number naming a script called as a value: callee on top, then self, then the arguments.
    {"push.d 7\nconv.d.v\npush.i -1\nconv.i.v\npush.i 100000\nconv.i.v\ncall.v 1\nret.v", 14},
    // exit inside a called script gives undefined; the nullish test says so.
    {"call.i quit 0\nbreak -10\nconv.b.i\nconv.i.v\nret.v", 1},
};

// The break sub-operations.
const OpCase kBreaks[] = {
    {"push.i 31999\nchkindex\nconv.i.v\nret.v", 31999},
    // 10 x (static struct initialised before) + (initialised after setstatic)
    {"isstaticok\nconv.b.i\npush.i 10\nmul.i.i\nsetstatic\nisstaticok\nconv.b.i\nadd.i.i\nconv.i.v\nret.v", 1},
    {"push.v arg.argument0\nbreak -10\nconv.b.i\nconv.i.v\nret.v", 1}, // an argument not passed is undefined
    {"push.d 0\nconv.d.v\nbreak -10\nconv.b.i\nconv.i.v\nret.v", 0},
    // A two-dimensional element made through pushac: the outer array grows, the inner one is made.
    {"push.d 5\nconv.d.v\ncall.i @@NewPWLArray@@ 0\npop.v.v local.a\npush.v local.a\npush.e 3\npushac\npush.e "
     "2\npopaf\npush.v local.a\npush.e 3\npushaf\npush.e 2\npushaf\nret.v",
     5},
};

TEST_F(StackOpsTest, VariablesOfEveryInstanceKind)
{
    ExpectEvery(kVariables);
}

TEST_F(StackOpsTest, ValuesStandingOverAnIndex)
{
    ExpectEvery(kOverAnIndex);
}

TEST_F(StackOpsTest, DuplicateSwapReorderAndDiscard)
{
    ExpectEvery(kStack);
}

TEST_F(StackOpsTest, BranchesCallsAndReturns)
{
    ExpectEvery(kControl);
}

TEST_F(StackOpsTest, BreakSubOperations)
{
    ExpectEvery(kBreaks);
}

} // namespace
