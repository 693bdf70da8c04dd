// The byte-code assembler: every instruction form against words encoded by hand, labels and references, and the
// texts it refuses.
#include "lib/Assembler.h"
#include "lib/GameDataWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using gamedata::AsmBlock;
using gamedata::Assemble;

namespace
{

// Gives each text the same index, 7, so the expected words can be written down without a string
// table. The push.s "hi" row therefore ends in the operand word 7.
uint32_t InternNothing(const std::string&)
{
    return 7;
}

// One row of the table: a source text and the words it must assemble to. For example, push.i.e 300
// is 0x840F012C: opcode 0x84, second type 0, first type 0xF, and 300 as 0x012C in the field.
struct Form
{
    const char* text;
    // Operand words follow the instruction word, and a 64-bit operand puts its low word first:
    // 4294967296 is 2^32, so it appears as 0x00000000, 0x00000001.
    std::vector<uint32_t> words;
};

// Word layout: opcode << 24 | second type << 20 | first type << 16 | field.
const Form kForms[] = {
    {"push.d 1.5", {0xC0000000, 0x00000000, 0x3FF80000}},
    {"push.f 1.5", {0xC0010000, 0x3FC00000}},
    {"push.i -2", {0xC0020000, 0xFFFFFFFE}},
    {"push.l 4294967296", {0xC0030000, 0x00000000, 0x00000001}},
    {"push.b true", {0xC0040000, 1}},
    {"push.s \"hi\"", {0xC0060000, 7}},
    {"push.e -3", {0xC00FFFFD}},
    {"push.i.e 300", {0x840F012C}},
    {"push.v self.hp", {0xC005FFFF, 0xA0000000}},
    {"push.v global.score[]", {0xC005FFFB, 0x20000000}},
    {"push.v stack.x", {0xC0050000, 0x80000000}},
    {"push.v #3.x", {0xC0050003, 0xE0000000}},
    {"push.v 5.x[&]", {0xC0050005, 0x30000000}},
    {"push.l.v local.i", {0xC105FFF9, 0xA0000000}},
    {"push.g.v global.x", {0xC205FFFB, 0xA0000000}},
    {"push.b.v builtin.room_speed", {0xC305FFFA, 0xA0000000}},
    {"pushv.v -10", {0x8005FFF6}},
    {"pop.v.d self.x", {0x4505FFFF, 0xA0000000}},
    {"pop.i.v arg.argument0", {0x4552FFF1, 0xA0000000}},
    {"pop.e.b 4", {0x454F0004}},
    {"popv.v.v -10", {0x0555FFF6}},
    {"dup.v 1", {0x86050001}},
    {"conv.i.v", {0x07520000}},
    {"add.v.v 1", {0x0C550100}},
    {"mul.d.i", {0x08200000}},
    {"shr.d.d 0x8000", {0x14008000}},
    {"set.d.d le", {0x15000200}},
    {"neg.d", {0x11000000}},
    {"not.b.b", {0x12440000}},
    {"call.v 2", {0x99050002}},
    {"ret.v", {0x9C050000}},
    {"exit.i", {0x9D020000}},
    {"popz.v", {0x9E050000}},
    {"chkindex", {0xFF0FFFFF}},
    {"pushac", {0xFF0FFFFC}},
    {"restorearef", {0xFF0FFFF7}},
    {"break -10", {0xFF0FFFF6}},
    {".word 0x12345678 7", {0x12345678, 7}},
    {"popenv exit", {0xBBF00000}},
};

TEST(AssemblerTest, EveryFormMatchesItsHandEncodedWords)
{
    for (const Form& f : kForms)
    {
        // All rows run in one test, so the trace is what tells which text failed.
        SCOPED_TRACE(f.text);
        AsmBlock block = Assemble(f.text, &InternNothing);
        EXPECT_EQ(block.words, f.words);
    }
}

TEST(AssemblerTest, BranchesCountWordsFromTheInstruction)
{
    // push.d takes three words (the instruction and a 64-bit operand), so b sits at word 3
    // although it is the second instruction. Neither labels nor line breaks add words, which makes
    // eight in total.
    AsmBlock block =
        Assemble("top:\npush.d 1\nb top\nbt end\nbf top\npushenv struct end\nend:\npopenv top\n", &InternNothing);
    ASSERT_EQ(block.words.size(), 8u);
    // The distance is a signed count of words cut to 23 bits: -3 becomes 0x7FFFFD and the whole
    // word 0xB67FFFFD. Bit 23 stays free for the struct form of pushenv, seen as 0xBA800001 below.
    EXPECT_EQ(block.words[3], 0xB6000000u | (uint32_t(-3) & 0x7FFFFF)); // b at word 3 to word 0
    EXPECT_EQ(block.words[4], 0xB7000003u);                             // bt at 4 to 7
    EXPECT_EQ(block.words[5], 0xB8000000u | (uint32_t(-5) & 0x7FFFFF)); // bf at 5 to 0
    EXPECT_EQ(block.words[6], 0xBA800001u);                             // pushenv struct at 6 to 7
    EXPECT_EQ(block.words[7], 0xBB000000u | (uint32_t(-7) & 0x7FFFFF)); // popenv at 7 to 0
    // Labels are kept in bytes while branches count words: word 7 is byte 28.
    EXPECT_EQ(block.labels.at("end"), 28u);
}

TEST(AssemblerTest, ReferencesAndLinesAreRecordedAtTheirInstructions)
{
    // The first push fills bytes 0 to 7, .line emits nothing, call.i starts at byte 8 and push.i
    // at byte 16, so the label falls at byte 24. Changing any instruction's size here moves all
    // the offsets checked after it.
    AsmBlock block = Assemble("push.v self.hp\n.line 12\ncall.i show 1\npush.i @here\nhere:\nexit.i", &InternNothing);
    ASSERT_EQ(block.variables.size(), 1u);
    EXPECT_EQ(block.variables[0].name, "hp");
    EXPECT_EQ(block.variables[0].kind, -1);
    EXPECT_EQ(block.variables[0].offset, 0u);
    ASSERT_EQ(block.functions.size(), 1u);
    EXPECT_EQ(block.functions[0].name, "show");
    EXPECT_EQ(block.functions[0].offset, 8u);
    EXPECT_EQ(block.words[2], 0xD9020001u);
    EXPECT_EQ(block.words[5], 24u); // the label's byte offset
    ASSERT_EQ(block.lines.size(), 1u);
    EXPECT_EQ(block.lines[0], (std::pair<uint32_t, uint32_t>{8, 12}));
}

TEST(AssemblerTest, RefusesWhatItCannotRead)
{
    // In order: an unknown mnemonic, an unknown type letter, a label that is never defined, a
    // number that does not parse, a variable without a scope, an unclosed string, a missing
    // operand and a label defined twice.
    const char* bad[] = {"frobnicate", "push.q 1",      "b nowhere", "push.d x",
                         "push.v hp",  "push.s \"open", "push.i",    "x:\nx:\nexit.i"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        EXPECT_THROW(Assemble(text, &InternNothing), std::invalid_argument);
    }
}

TEST(AssemblerTest, WriterEntriesShareStringsAndChainReferences)
{
    gamedata::GameDataWriter w(15);
    gamedata::Assembler a(w);
    // Each push takes two words, so label f lands at word 6, byte 24, which is the start offset
    // expected of the inner entry. Words 1 and 3 are the operands of the two string pushes.
    int32_t main = a.AddCode("main", "push.s \"one\"\npush.s \"one\"\npush.v self.hp\nf:\npush.v self.hp\nexit.i");
    int32_t inner = a.AddShared("inner", main, "f");
    a.Finish();
    EXPECT_EQ(a.Block(main).words[1], a.Block(main).words[3]); // one string-table entry
    ASSERT_TRUE(w.variables);
    ASSERT_EQ(w.variables->entries.size(), 1u);
    // Both pushes of self.hp join one variable entry with two references; a second entry would
    // split the chain that the loader follows.
    EXPECT_EQ(w.variables->entries[0].refs.size(), 2u);
    EXPECT_EQ(w.code[size_t(inner)]->sharedBlockOf, main);
    EXPECT_EQ(w.code[size_t(inner)]->startOffset, 24u);
    EXPECT_NO_THROW(w.Build());
}

} // namespace
