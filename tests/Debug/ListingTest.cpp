// The byte-code listing: assembled programs listed and assembled again give the same words, operands print by their
// type, and the listing switch lists every code object the interpreter starts.
#include "VMProgram.h"

#include "Debug/Debug_Lines.h"
#include "Debug/Debug_Link.h"
#include "support/ConsoleLines.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace
{

std::vector<uint32_t> Words(const std::string& text)
{
    // The resolver answers 0 for whatever name it is asked, which is enough because the programs
    // assembled through here use no variables, strings or built-ins.
    return gamedata::Assemble(text, [](const std::string&) { return 0u; }).words;
}

// The listing of a block, one entry per instruction: offset, mnemonic and operand (the address and bytes dropped).
struct Listed
{
    // In bytes from the start of the block, the same unit as the branch targets in the listing, so
    // Reassemble can match the two directly.
    uint32_t offset;
    std::string mnemonic, operand;
};

// Walks the block by the offset each call hands back in `next`, since instructions differ in
// length. The expectations inside also check the layout of each line for the tests that use this.
std::vector<Listed> List(const std::vector<uint32_t>& words)
{
    std::vector<Listed> out;
    const int32_t size = int32_t(words.size() * 4);
    int32_t next = 0;
    for (int32_t at = 0; at < size; at = next)
    {
        const std::string line = Code_DisassembleInstruction(words.data(), size, at, &next);
        EXPECT_EQ(line.back(), '\n');
        EXPECT_GT(next, at);
        // "[address] offset : bytes   mnemonic  operand"
        std::istringstream in(line.substr(line.find(" : ") + 3));
        std::string bytes;
        Listed l{uint32_t(at), "", ""};
        in >> bytes >> l.mnemonic;
        // Takes the rest of the line, so an operand may contain spaces. It stays empty when only
        // the line end follows the mnemonic.
        std::getline(in >> std::ws, l.operand);
        // Two characters are printed per byte, so an instruction of 12 bytes shows 24.
        EXPECT_EQ(bytes.size(), size_t(next - at) * 2) << line;
        out.push_back(l);
    }
    return out;
}

// Assembler text from a listing: branch targets become labels; the named sub-operations take no operand.
std::string Reassemble(const std::vector<Listed>& listing)
{
    // Keyed by target offset, so several branches to one place share a label. All targets are
    // gathered before any text is written, because a backward branch needs its label placed ahead
    // of instructions already passed.
    std::map<uint32_t, std::string> labels;
    for (const Listed& l : listing)
        if (l.operand.rfind("0x", 0) == 0) labels[uint32_t(std::stoul(l.operand, nullptr, 16))] = "";
    // A target of 0x00000004 gets the label L4.
    for (auto& [offset, name] : labels)
        name = "L" + std::to_string(offset);
    std::string text;
    for (const Listed& l : listing)
    {
        if (labels.count(l.offset)) text += labels[l.offset] + ":\n";
        std::string operand = l.operand;
        if (operand.rfind("0x", 0) == 0) operand = labels[uint32_t(std::stoul(operand, nullptr, 16))];
        // Mnemonics without a dot are the branches, `break` and the named sub-operations. The last
        // are listed with their number, such as `chkindex` with -1, which has to go before the
        // text is assembled again.
        if (l.mnemonic != "break" && l.mnemonic.find('.') == std::string::npos && l.mnemonic != "b" &&
            l.mnemonic != "bt" && l.mnemonic != "bf")
            operand.clear();
        text += l.mnemonic + (operand.empty() ? "" : " " + operand) + "\n";
    }
    // Labels past the last instruction.
    for (const auto& [offset, name] : labels)
        if (offset > listing.back().offset) text += name + ":\n";
    return text;
}

// Words are compared rather than text, because a listing may spell an instruction differently from
// its source: `neg.d` is listed as `neg.d.d`.
TEST(Listing, AssembleListAndAssembleAgainGivesTheSameWords)
{
    const char* programs[] = {
        // Constants of every width.
        ("push.d 2.5\npush.f -1.5\npush.i 70000\npush.l -9000000000\npush.b true\npush.b false\npush.e -3\n"
         "push.i.e -1\npush.i.e 32767\nexit.i"),
        // Two-type operations and conversions.
        "conv.i.v\nmul.i.d\nsub.v.v\nadd.d.d\nneg.d\nnot.b\nand.i.i\nshl.l.i\npopz.v\nret.v",
        // Branches forwards and backwards, and past the end.
        "top:\npush.i.e 1\nbt top\nbf end\nb top\nend:\npush.i.e 0\nbf past\nexit.i\npast:",
        // The sub-operations, a named one and one by number.
        "chkindex\npushaf\npopaf\nsetowner\nrestorearef\nbreak -20\nbreak 4",
    };
    for (const char* program : programs)
    {
        SCOPED_TRACE(program);
        const std::vector<uint32_t> words = Words(program);
        const std::string again = Reassemble(List(words));
        // Printed together with the source program on failure, so both sides of the round trip can
        // be seen.
        SCOPED_TRACE(again);
        EXPECT_EQ(Words(again), words);
    }
}

TEST(Listing, OperandsPrintByTheirType)
{
    struct Case
    {
        const char* program;
        const char* mnemonic;
        const char* operand;
    };
    // Only the first instruction of each program is compared. A branch prints its target as a byte
    // offset in the block, not as a distance: `b next` fills bytes 0 to 3, so its target is 4. A
    // word that is no known instruction is listed as `unknown` without an operand.
    const Case cases[] = {
        {"push.i.e -1", "push.i.e", "-1"},
        {"push.b true", "push.b", "true"},
        {"push.b false", "push.b", "false"},
        {"push.d 0.25", "push.d", "0.250000"},
        {"push.l 123456789012", "push.l", "123456789012"},
        {"push.e 9", "push.e", "9"},
        {"neg.d", "neg.d.d", ""},
        {"b next\nnext:", "b", "0x00000004"},
        {"chkindex", "chkindex", "-1"},
        {".word 0x7F000000", "unknown", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.program);
        const std::vector<Listed> l = List(Words(c.program));
        // Must stop the test here, since the next lines read the first entry.
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0].mnemonic, c.mnemonic);
        EXPECT_EQ(l[0].operand, c.operand);
    }
    // An operand cut by the end of the block is not read.
    const std::vector<uint32_t> cut = {0xC0000000u, 0};
    int32_t next = 0;
    // The instruction word promises an 8-byte operand, 12 bytes in all, but the block has 8. The
    // mnemonic is still printed and `next` stops at the end of the block, so a loop like the one
    // in List ends there.
    const std::string line = Code_DisassembleInstruction(cut.data(), 8, 0, &next);
    EXPECT_EQ(next, 8);
    EXPECT_NE(line.find("push.d"), std::string::npos);
}

class ListingSwitch : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Comes after the base set-up, so each test of this fixture starts with the program
        // environment ready and the hooks registered.
        Debug_RegisterInterpreterHooks();
    }
};

TEST_F(ListingSwitch, ListsEveryCodeObjectTheInterpreterStartsWithNamesOfVariablesStringsAndBuiltins)
{
    // Uses a global variable, a string and a built-in, so the listing has one operand of each kind
    // to show by name.
    const int32_t code = Code("catch", "push.d 1\nconv.d.v\npop.v.v global.hp\npush.v global.hp\npopz.v\npush.s "
                                       "\"perch\"\npopz.s\npush.i 4\nconv.i.v\n"
                                       "call.i abs 1\npopz.v\nexit.i");
    ASSERT_EQ(Load(), "");
    ConsoleLines lines;
    // Declared after `lines`, so it is destroyed first and the collector outlives the scope that
    // refers to it.
    DebugConsoleScope scope(lines);
    // Run once with the switch off, to show that nothing is listed unless asked for.
    Run(code).Free();
    EXPECT_EQ(lines.text, "");
    g_CodeListing = true;
    Run(code).Free();
    // The switch is global, so it is reset before the checks: a failing ASSERT leaves the test at
    // once and would otherwise leave listing on for later tests.
    g_CodeListing = false;
    ASSERT_EQ(lines.text.rfind("<catch>\n", 0), 0u) << lines.text;
    std::vector<std::pair<std::string, std::string>> listed;
    // Skips the heading `<catch>` and its line break, 8 characters, leaving one instruction per
    // line.
    std::istringstream all(lines.text.substr(8));
    for (std::string line; std::getline(all, line);)
    {
        std::istringstream in(line.substr(line.find(" : ") + 3));
        std::string bytes, mnemonic, operand;
        in >> bytes >> mnemonic;
        std::getline(in >> std::ws, operand);
        listed.emplace_back(mnemonic, operand);
    }
    using P = std::pair<std::string, std::string>;
    // Each wanted pair may stand anywhere in the listing, so neither the order nor the other
    // instructions are fixed here. The variable is expected between dollar signs and the string in
    // quotes.
    for (const P& want : {P{"push.v", "$hp$"}, P{"push.s", "\"perch\""}, P{"call.i", "abs"}, P{"exit.i", ""}})
        EXPECT_NE(std::find(listed.begin(), listed.end(), want), listed.end())
            << want.first << " " << want.second << "\n"
            << lines.text;
}

} // namespace
