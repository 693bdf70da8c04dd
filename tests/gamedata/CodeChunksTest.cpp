// Script and code chunks: "SCPT", "GLOB"/"GMEN", "CODE" entries and blocks, and the reference chains of VARI and FUNC.
#include "GameDataFixture.h"

using gamedata::CodeDesc;
using gamedata::CodeRef;
using gamedata::GameDataWriter;

namespace
{

// An unused script slot stays in the list with offset 0, so the scripts after it keep their
// indices.
TEST(ScriptChunk, EntriesHoldNameAndCodeIndexWithEmptySlotsAsZero)
{
    GameDataWriter w;
    w.AddScript("pwl_Script_fish_steer", 12);
    w.scripts.push_back(std::nullopt);
    w.scripts.push_back(gamedata::ScriptDesc{"pwl_Script_Vec2", 40, true});
    w.globalInit = std::vector<int32_t>{3, 5};
    // A list that is set but empty is a different case from one that is not set: it must still
    // produce a chunk, checked at the end of this test.
    w.gameEnd = std::vector<int32_t>{};
    BuiltFile f(w);

    DataReader r = f.Reader(DataTag("SCPT"));
    OffsetList t = r.PayloadList();
    ASSERT_EQ(t.Count(), 3u);
    EXPECT_EQ(t[1], 0u);
    EXPECT_STREQ(r.Text(r.U32(t[0])), "pwl_Script_fish_steer");
    EXPECT_EQ(r.U32(t[0] + 4), 12u);
    // The top bit of the code index word marks a constructor and the rest is the index: 40 is
    // 0x28, so the word is 0x80000028.
    EXPECT_EQ(r.U32(t[2] + 4), 0x80000000u | 40u); // constructor bit
    EXPECT_TRUE(r.Ok());

    const uint64_t glob = f.Chunk(DataTag("GLOB")).Payload();
    EXPECT_EQ(f.Word(glob), 2u);
    EXPECT_EQ(f.Word(glob + 4), 3u);
    EXPECT_EQ(f.Word(glob + 8), 5u);
    // An empty list is still written (a count of 0), so its chunk is there but empty-listed.
    const DataChunk* gmen = nullptr;
    for (const DataChunk& c : f.container.chunks)
        if (c.tag == DataTag("GMEN")) gmen = &c;
    // The pointer stays null when no chunk has the tag, so this must stop the test before the
    // lines below use it.
    ASSERT_NE(gmen, nullptr);
    EXPECT_EQ(gmen->length, 4u);
    EXPECT_EQ(f.Word(gmen->Payload()), 0u);
}

// The fields of a format-15 code entry, read as the code objects read them.
struct Entry
{
    std::string name;
    uint32_t length;
    // Both come from one word, locals in the low half and arguments in the high half: 3 and 0x2002
    // are stored as 0x20020003.
    uint16_t locals, arguments;
    uint64_t block; // file offset of the instruction block
    // Byte offset inside the block where this entry begins; it is not zero only when the entry
    // runs from the middle of a shared block.
    uint32_t start;
};
// Decodes the five words of an entry at a file offset. It fits format 15 only: in older formats
// the instructions begin at the third word, so they would be taken for counts and offsets.
Entry ReadEntry(const BuiltFile& f, uint32_t offset)
{
    Entry e;
    e.name = f.Text(f.Word(offset));
    e.length = f.Word(offset + 4);
    uint32_t w2 = f.Word(offset + 8);
    e.locals = uint16_t(w2);
    e.arguments = uint16_t(w2 >> 16);
    // The stored value is signed and counts from its own position, offset + 12, so a block may lie
    // before its entry. With an entry at 200 and a stored -100, the block is at 212 - 100 = 112.
    e.block = uint64_t(int64_t(offset + 12) + int32_t(f.Word(offset + 12)));
    e.start = f.Word(offset + 16);
    return e;
}

TEST(CodeChunk, CompiledGameListsItsCodeNamesWithEmptyCode)
{
    GameDataWriter w;
    w.AddCode("pwl_Object_Fish_Create_0");
    w.AddCode("pwl_Script_fish_steer");
    BuiltFile f(w);
    DataReader r = f.Reader(DataTag("CODE"));
    OffsetList t = r.PayloadList();
    ASSERT_EQ(t.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        Entry e = ReadEntry(f, t[i]);
        EXPECT_EQ(e.length, 0u);
        // Even with no instructions the block position must lie within the file, so a zero-length
        // range is tested.
        EXPECT_TRUE(f.image.Contains(e.block, 0));
    }
    EXPECT_EQ(ReadEntry(f, t[1]).name, "pwl_Script_fish_steer");
    EXPECT_EQ(w.FindCode("pwl_Script_fish_steer"), 1);
    EXPECT_EQ(w.FindCode("missing"), -1);
}

TEST(CodeChunk, FormatFifteenEntriesPointAtTheirBlocksAndMayShareOne)
{
    GameDataWriter w(15);
    // Four instructions make a block of 16 bytes. The arguments value 0x2002 has bits set in both
    // of its bytes, so the check below shows that the full 16 bits survive.
    w.code.push_back(CodeDesc{"pwl_Script_outer", {0xA0000001, 0xA0000002, 0xA0000003, 0xA0000004}, 3, 0x2002});
    w.code.push_back(std::nullopt);
    CodeDesc inner{"pwl_Script_inner", {}, 1, 1};
    // An index into w.code. The inner entry has no instructions of its own and borrows the block
    // of entry 0.
    inner.sharedBlockOf = 0;
    inner.startOffset = 8;
    w.code.push_back(inner);
    BuiltFile f(w);

    OffsetList t = f.Reader(DataTag("CODE")).PayloadList();
    ASSERT_EQ(t.Count(), 3u);
    EXPECT_EQ(t[1], 0u);
    Entry outer = ReadEntry(f, t[0]);
    Entry in = ReadEntry(f, t[2]);
    EXPECT_EQ(outer.name, "pwl_Script_outer");
    EXPECT_EQ(outer.length, 16u);
    EXPECT_EQ(outer.locals, 3);
    EXPECT_EQ(outer.arguments, 0x2002);
    EXPECT_EQ(outer.start, 0u);
    EXPECT_EQ(f.Word(outer.block), 0xA0000001u);
    EXPECT_EQ(in.block, outer.block); // one block, two entries
    EXPECT_EQ(in.start, 8u);
    // The writer derives this length as the rest of the shared block: 16 bytes less the start
    // offset 8. Byte 8 is the third word, hence 0xA0000003 on the next line.
    EXPECT_EQ(in.length, 8u);
    EXPECT_EQ(f.Word(in.block + in.start), 0xA0000003u);
}

// Before format 15 an entry is name, length, then the instructions themselves. With no word to
// point at a block elsewhere, sharing cannot be expressed and Build must throw.
TEST(CodeChunk, OlderFormatsFollowTheTwoWordsWithTheInstructions)
{
    GameDataWriter w(14);
    w.code.push_back(CodeDesc{"old", {0x11, 0x22}});
    BuiltFile f(w);
    uint32_t e = f.Reader(DataTag("CODE")).PayloadList()[0];
    EXPECT_EQ(f.Text(f.Word(e)), "old");
    EXPECT_EQ(f.Word(e + 4), 8u);
    EXPECT_EQ(f.Word(e + 8), 0x11u);
    EXPECT_EQ(f.Word(e + 12), 0x22u);

    GameDataWriter shared(14);
    shared.code.push_back(CodeDesc{"a", {1, 2}});
    CodeDesc b{"b"};
    b.sharedBlockOf = 0;
    shared.code.push_back(b);
    EXPECT_THROW(shared.Build(), std::invalid_argument);
}

// Reference chains: each operand holds the distance to the next reference of the same name, and the chunk entry
// points at the first one.
struct ChainCase
{
    uint8_t version;
    // The operand bits that hold the distance; those outside it belong to the instruction and must
    // survive. It has to agree with the bit count used in the chain walk: 28 for format 15, 29 for
    // format 14.
    uint32_t variableMask;
};

class ReferenceChains : public ::testing::TestWithParam<ChainCase>
{
};

// Builds the same code and references in both formats, then follows the variable chain through the
// file. The instruction offsets are found first, because the chunk entries are checked against
// them.
TEST_P(ReferenceChains, VariableAndFunctionReferencesAreChainedThroughTheirOperands)
{
    const ChainCase c = GetParam();
    GameDataWriter w(c.version);
    // Two code entries; operands carry type bits in their top bits that loading must keep.
    w.code.push_back(CodeDesc{"first", {0xC0000000, 0xE8000000, 0xC0000000, 0xE8000000, 0x99000000, 0x0}});
    w.code.push_back(CodeDesc{"second", {0xC0000000, 0xE8000000}});
    w.variables = gamedata::VariablesDesc{2, 5, 4, {}};
    // A reference is a code index and the byte offset of an instruction; its operand is the
    // following word. This chain runs from byte 0 to byte 8 of the first block and then crosses
    // into the second.
    w.variables->entries.push_back({"spd", 0, 100003, {CodeRef{0, 0}, CodeRef{0, 8}, CodeRef{1, 0}}});
    w.variables->entries.push_back({"unused", 1, 7, {}});
    w.functions = gamedata::FunctionsDesc{};
    w.functions->entries.push_back({"instance_create_depth", {CodeRef{0, 16}}});
    if (c.version >= 15) w.functions->codeLocals.push_back({"first", {"i", "tmp"}});
    BuiltFile f(w);

    OffsetList code = f.Reader(DataTag("CODE")).PayloadList();
    // Format 14 has no block offset to read: the instructions start right after the name and
    // length words, 8 bytes in.
    uint64_t first = c.version >= 15 ? ReadEntry(f, code[0]).block : code[0] + 8;
    uint64_t second = c.version >= 15 ? ReadEntry(f, code[1]).block : code[1] + 8;

    const uint64_t v = f.Chunk(DataTag("VARI")).Payload();
    uint64_t entry = v;
    // Format 15 opens the chunk with three words and uses 20 bytes per entry. Older formats have
    // no such words and use 12 bytes per entry, so two entries make the length of 24 checked
    // below.
    if (c.version >= 15)
    {
        EXPECT_EQ(f.Word(v), 2u);
        EXPECT_EQ(f.Word(v + 4), 5u);
        EXPECT_EQ(f.Word(v + 8), 4u);
        entry = v + 12;
        EXPECT_EQ(f.Text(f.Word(entry)), "spd");
        EXPECT_EQ(f.Word(entry + 8), 100003u);
        EXPECT_EQ(f.Word(entry + 12), 3u);
        EXPECT_EQ(f.Word(entry + 16), first);
        // The second entry starts 20 bytes after the first. With no references both its count and
        // its first offset are 0, so a loader must look at the count before following the offset.
        EXPECT_EQ(f.Word(entry + 20 + 12), 0u); // "unused": no references
        EXPECT_EQ(f.Word(entry + 20 + 16), 0u);
    }
    else
    {
        EXPECT_EQ(f.Text(f.Word(entry)), "spd");
        EXPECT_EQ(f.Word(entry + 4), 3u);
        EXPECT_EQ(f.Word(entry + 8), first);
        EXPECT_EQ(f.Chunk(DataTag("VARI")).length, 24u);
    }
    // Walk the chain as the loader does: the distance from the low bits, sign-extended.
    const int bits = c.version >= 15 ? 28 : 29;
    uint64_t at = first;
    std::vector<uint64_t> visited;
    // Three references, three steps. The distance read at the last one is added to the position
    // too, but that position is never visited.
    for (int i = 0; i < 3; ++i)
    {
        visited.push_back(at);
        uint32_t operand = f.Word(at + 4);
        EXPECT_EQ(operand & ~c.variableMask, 0xE8000000u & ~c.variableMask) << "top bits kept";
        // Shifting left drops the kept top bits, and the signed shift right copies the distance's
        // own top bit down. In format 15 the first operand is 0xE0000008; left by 4 gives
        // 0x00000080, right by 4 gives 8.
        int32_t distance = int32_t(operand << (32 - bits)) >> (32 - bits);
        at = uint64_t(int64_t(at) + distance);
    }
    // Comparing the whole path checks the order as well as the targets, including the jump from
    // the first block to the second.
    EXPECT_EQ(visited, (std::vector<uint64_t>{first, first + 8, second}));

    // The function reference: format 15 points at the operand itself, older formats at the instruction.
    const uint64_t fn = f.Chunk(DataTag("FUNC")).Payload();
    uint64_t fe = c.version >= 15 ? fn + 4 : fn;
    if (c.version >= 15)
    {
        EXPECT_EQ(f.Word(fn), 1u);
    }
    EXPECT_EQ(f.Text(f.Word(fe)), "instance_create_depth");
    EXPECT_EQ(f.Word(fe + 4), 1u);
    // The instruction is at byte 16 and its operand at 20, which gives the two expected values.
    EXPECT_EQ(f.Word(fe + 8), c.version >= 15 ? first + 20 : first + 16);
    EXPECT_EQ(f.Word(first + 20), 0u); // the last (only) reference: distance 0
    if (c.version >= 15)
    {
        // Code-local names: count, then {local count, code name, {index, name}...}.
        uint64_t l = fe + 12;
        // The locals list follows the single 12-byte function entry directly. Each local is an
        // index and a name, so i is at 12 and 16 and tmp at 20 and 24.
        EXPECT_EQ(f.Word(l), 1u);
        EXPECT_EQ(f.Word(l + 4), 2u);
        EXPECT_EQ(f.Text(f.Word(l + 8)), "first");
        EXPECT_EQ(f.Word(l + 12), 0u);
        EXPECT_EQ(f.Text(f.Word(l + 16)), "i");
        EXPECT_EQ(f.Word(l + 20), 1u);
        EXPECT_EQ(f.Text(f.Word(l + 24)), "tmp");
    }
}

// Runs the test once per layout, under names ending in Format15 and Format14.
INSTANTIATE_TEST_SUITE_P(Formats, ReferenceChains,
                         ::testing::Values(ChainCase{15, 0x0FFFFFFF}, ChainCase{14, 0x1FFFFFFF}),
                         [](const auto& info) { return "Format" + std::to_string(info.param.version); });

TEST(CodeChunk, ReferencesOutsideTheCodeAreRefused)
{
    struct Case
    {
        const char* what;
        CodeRef ref;
    };
    // The only code entry holds two words, 8 bytes. Entry 5 does not exist; an instruction at byte
    // 4 would have its operand at byte 8, just past the end; byte 2 is not on a word boundary.
    for (Case c : {Case{"missing entry", CodeRef{5, 0}}, Case{"operand past the block", CodeRef{0, 4}},
                   Case{"unaligned", CodeRef{0, 2}}})
    {
        // A fresh writer for each case keeps a refused build from affecting the next one.
        GameDataWriter w;
        w.code.push_back(CodeDesc{"only", {1, 2}});
        w.variables = gamedata::VariablesDesc{};
        w.variables->entries.push_back({"x", 0, 0, {c.ref}});
        EXPECT_THROW(w.Build(), std::invalid_argument) << c.what;
    }
}

} // namespace
