// Chunk dispatch of the second pass: file order, skips and failures, the old opcode
// remap, and the in-place patches of function and variable references across two loads in one process.
#include "Run/StartupRunFixture.h"
#include "gamedata/GameDataFixture.h"

#include "VM/VM_FunctionTable.h"
#include "Collector/MemberNames.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Options.h"
#include "Script/Script_Main.h"

#include <cstring>
#include <functional>

using namespace startup_test;

namespace
{

using gamedata::MakeTag;

class ChunkDispatchTest : public InProcessRun
{
  protected:
    void SetUp() override
    {
        InProcessRun::SetUp();
        // These games are byte code: the frame tests' handlers, registered when the program starts, stay out.
        CompiledGame_ClearRegistrations();
    }
};

TEST_F(ChunkDispatchTest, ChunksAreReadInFileOrder)
{
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    w.shaders.push_back(gamedata::ShaderDesc{"shTint", 1, "void main() {}", "void main() {}", {"in_Position"}});
    w.Raw().Chunk(MakeTag("QQQQ")); // empty: skipped whatever its tag
    ASSERT_EQ(Run(w.Build()), 0) << Log();
    EXPECT_EQ(FirstOutOfOrder(Log(), {"Process Chunk: SHDR", "Process Chunk: QQQQ   0  (0.00MB)\n"}), "");
}

TEST_F(ChunkDispatchTest, AudioGroupsAreReadOnlyWhileTheAudioOptionIsOn)
{
    // A group table that claims five groups and holds none: refused when read, harmless when skipped.
    for (bool audio : {false, true})
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        w.options->Set(gamedata::GameOption::Audio, audio);
        w.Raw().Chunk(MakeTag("AGRP")).U32(5);
        EXPECT_EQ(Run(w.Build(), {"-noaudio"}), audio ? 1 : 0) << Log();
    }
}

TEST_F(ChunkDispatchTest, ChunkThatCannotBeReadStopsTheGameWithStatusOne)
{
    static bool started;
    started = false;
    struct Case
    {
        const char* what;
        std::function<void(gamedata::GameDataWriter&)> change;
    };
    const Case cases[] = {
        {"shader table without its entries",
         [](gamedata::GameDataWriter& w) { w.Raw().Chunk(MakeTag("SHDR")).U32(5); }},
        {"font table runs past its chunk", [](gamedata::GameDataWriter& w) { w.Raw().Chunk(MakeTag("FONT")).U32(9); }},
        {"tag no reader knows", [](gamedata::GameDataWriter& w) { w.Raw().Chunk(MakeTag("QQQQ")).U32(1); }},
        {"function list runs past its chunk",
         [](gamedata::GameDataWriter& w) { w.Raw().Chunk(MakeTag("FUNC")).U32(1000); }},
        {"sprite table without its entries",
         [](gamedata::GameDataWriter& w) { w.Raw().Chunk(MakeTag("SPRT")).U32(9); }},
        {"texture pages without their table",
         [](gamedata::GameDataWriter& w) { w.Raw().Chunk(MakeTag("TPAG")).U32(9); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        c.change(w);
        EXPECT_EQ(Run(w.Build(), {}, [] { started = true; }), 1);
        EXPECT_FALSE(started);
    }
    EXPECT_NE(Log().find("LoadGameData()"), std::string::npos);
}

// ---- In-place patches ----

// The instruction words of code entry `index` in a loaded image (format 15: the entry points at its block).
std::vector<uint32_t> CodeWords(const std::vector<uint8_t>& bytes, uint32_t index, size_t count, bool format15)
{
    auto word = [&](uint64_t at)
    {
        uint32_t v = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    DataImage image(bytes.data(), bytes.size());
    DataContainer container;
    DataError error;
    EXPECT_TRUE(DataFile_ReadContainer(image, container, error));
    const DataChunk* code = container.Find(DataTags::CODE);
    if (!code) return {};
    uint64_t entry = word(code->Payload() + 4 + 4 * index);
    uint64_t start = format15 ? entry + 12 + int32_t(word(entry + 12)) + word(entry + 16) : entry + 8;
    std::vector<uint32_t> words;
    for (size_t i = 0; i < count; ++i)
        words.push_back(word(start + 4 * i));
    return words;
}

// A byte-code game whose script calls a function twice and reads a variable twice.
std::vector<uint8_t> PatchedGame(const std::string& function)
{
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    int32_t code = w.AddCode("pwl_Script_reel");
    // call.i abs, call.i abs, push.v self.line_tension twice: code the check at load accepts.
    w.code[code]->words = {0xD9020000, 0, 0xD9020000, 0, 0xC005FFFF, 0xA0000000, 0xC005FFFF, 0xA0000000};
    w.AddScript("pwl_Script_reel", code);
    w.functions = gamedata::FunctionsDesc{{{function, {{0, 0}, {0, 8}}}}, {{"pwl_Script_reel", {"depth"}}}};
    w.variables = gamedata::VariablesDesc{0, 1, 1, {{"line_tension", 0, 0, {{0, 16}, {0, 24}}}}};
    return w.Build();
}

TEST_F(ChunkDispatchTest, ReferencesArePatchedOnAFreshImageInEveryLoad)
{
    static std::vector<uint32_t> words;
    static int32_t functionId, variableId;
    auto atStart = []
    {
        words = CodeWords(g_LoadedGame.bytes, 0, 8, true);
        Builtin_Resolve("abs", &functionId);
        variableId = Variable_FindOrAdd("line_tension");
    };
    const std::vector<uint8_t> bytes = PatchedGame("abs");
    std::vector<std::vector<uint32_t>> seen;
    for (int load = 0; load < 2; ++load)
    {
        words.clear();
        functionId = variableId = -1;
        ASSERT_EQ(Run(bytes, {}, atStart), 0) << "load " << load << "\n" << Log();
        ASSERT_GE(functionId, 0);
        ASSERT_GE(variableId, VARIABLE_ID_BASE);
        ASSERT_EQ(words.size(), 8u);
        EXPECT_EQ(words[1], uint32_t(functionId));
        EXPECT_EQ(words[3], uint32_t(functionId));
        // The top 5 bits of a variable operand stay; the low 27 take the variable's id.
        EXPECT_EQ(words[5], 0xA0000000u | uint32_t(variableId));
        EXPECT_EQ(words[7], 0xA0000000u | uint32_t(variableId));
        seen.push_back(words);
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(ChunkDispatchTest, FunctionNameThatResolvesToNothingStopsTheLoadNamingIt)
{
    static bool started;
    started = false;
    testing::internal::CaptureStderr();
    int status = Run(PatchedGame("no_such_function"), {}, [] { started = true; });
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(started);
    EXPECT_NE(errors.find("Error on load\nUnable to find function no_such_function\n"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("chunk FUNC"), std::string::npos) << "the report has one prefix: " << errors;
}

TEST(CodeRemap, OldOpcodesTakeTheirNewNumbersAndComparisonsTheirKind)
{
    struct Case
    {
        uint32_t word, expected;
    };
    const Case cases[] = {
        {0x13000000, 0x15000300}, // comparison 0x13: opcode 21, kind 3
        {0x11000000, 0x15000100}, {0x16000000, 0x15000600}, {0x01000000, 0x05000000}, {0x17000000, 0x16000000},
        {0x1F000000, 0x1F000000}, {0x00000000, 0x00000000}, {0x9E00ABCD, 0x9D00ABCD}, // flag bits 5-7 of the top byte
                                                                                      // stay
    };
    gamedata::GameDataWriter w(14);
    int32_t code = w.AddCode("old");
    for (const Case& c : cases)
        w.code[code]->words.push_back(c.word);
    // An instruction with an operand (bit 0x40, data type 2: four bytes): the operand is not an instruction.
    w.code[code]->words.push_back(0x41020000);
    w.code[code]->words.push_back(0x13000000);
    w.code[code]->words.push_back(0x01000000);
    BuiltFile f(w);
    DataError error;
    ASSERT_TRUE(Code_RemapOldOpcodes(f.bytes.data(), f.bytes.size(), f.Chunk(DataTags::CODE), 14, error))
        << error.Text();
    std::vector<uint32_t> words = CodeWords(f.bytes, 0, std::size(cases) + 3, false);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(words[i], cases[i].expected) << std::hex << cases[i].word;
    EXPECT_EQ(words[std::size(cases)], 0x45020000u);
    EXPECT_EQ(words[std::size(cases) + 1], 0x13000000u);
    EXPECT_EQ(words[std::size(cases) + 2], 0x05000000u);

    // Format 15 code is left as it is.
    gamedata::GameDataWriter n(15);
    n.code.push_back(gamedata::CodeDesc{"new", {0x13000000}});
    BuiltFile g(n);
    ASSERT_TRUE(Code_RemapOldOpcodes(g.bytes.data(), g.bytes.size(), g.Chunk(DataTags::CODE), 15, error));
    EXPECT_EQ(CodeWords(g.bytes, 0, 1, true)[0], 0x13000000u);
}

// ---- Reference chunks with counts the file cannot back ----

// A format-15 file whose script reads one variable and calls itself, read by the reference chunks alone.
class ReferenceCounts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gamedata::GameDataWriter w(15);
        int32_t code = w.AddCode("pwl_Script_reel");
        w.code[code]->words = {0x99020000, 0, 0xC0000000, 0x40000000};
        w.AddScript("pwl_Script_reel", code);
        w.functions = gamedata::FunctionsDesc{{{"pwl_Script_reel", {{0, 0}}}}, {}};
        w.variables = gamedata::VariablesDesc{0, 1, 1, {{"line_tension", 0, 0, {{0, 8}}}}};
        bytes = w.Build();
        image = DataImage(bytes.data(), bytes.size());
        DataError error;
        ASSERT_TRUE(DataFile_ReadContainer(image, container, error)) << error.Text();
        // The function chunk resolves the script's name through the script table.
        ASSERT_TRUE(ReadScriptChunk(image, Chunk(DataTag("SCPT")), true, error)) << error.Text();
    }
    void TearDown() override
    {
        Script_Init();
        Variable_ResetNames();
    }
    const DataChunk& Chunk(uint32_t tag) const { return *container.Find(tag); }
    void Put(uint64_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    std::vector<uint32_t> Code() const { return CodeWords(bytes, 0, 4, true); }

    std::vector<uint8_t> bytes;
    DataImage image;
    DataContainer container;
};

TEST_F(ReferenceCounts, MoreReferencesThanTheFileHoldsAreRefusedBeforeAnyIsPatched)
{
    struct Case
    {
        uint32_t tag;
        uint64_t countWord; // payload position of the first entry's reference count
        const char* message;
    };
    const Case cases[] = {
        {DataTags::VARI, 12 + 12, "variable line_tension claims 4294967295 references, more than the file holds"},
        {DataTags::FUNC, 4 + 4, "function pwl_Script_reel claims 4294967295 references, more than the file holds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(DataTag_Text(c.tag));
        const DataChunk& chunk = Chunk(c.tag);
        const uint32_t was = [&]
        {
            uint32_t v;
            std::memcpy(&v, bytes.data() + chunk.Payload() + c.countWord, 4);
            return v;
        }();
        ASSERT_EQ(was, 1u);
        Put(chunk.Payload() + c.countWord, 0xFFFFFFFFu);
        const std::vector<uint32_t> before = Code();
        DataError error;
        bool ok = c.tag == DataTags::VARI ? VARI_Load(bytes.data(), bytes.size(), chunk, 15, error)
                                          : FUNC_Load(bytes.data(), bytes.size(), chunk, 15, error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.chunk, DataTag_Text(c.tag));
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(Code(), before) << "nothing patched";
        Put(chunk.Payload() + c.countWord, was);
    }
}

TEST_F(ReferenceCounts, GlobalCountOnlyReservesWhatTheChunkCanName)
{
    // Fifty million globals would reserve 400 MB of name slots for a chunk that names one variable.
    Put(Chunk(DataTags::VARI).Payload(), 50000000u);
    int64_t before = 0, after = 0;
    MemoryManager_GetUsage(&before, nullptr, nullptr);
    DataError error;
    ASSERT_TRUE(VARI_Load(bytes.data(), bytes.size(), Chunk(DataTags::VARI), 15, error)) << error.Text();
    MemoryManager_GetUsage(&after, nullptr, nullptr);
    EXPECT_LT(after - before, int64_t(1) << 20);
    // The variable is still bound and its reference patched.
    int32_t id = Variable_Find("line_tension");
    ASSERT_GE(id, VARIABLE_ID_BASE);
    EXPECT_EQ(Code()[3], 0x40000000u | uint32_t(id));
}

} // namespace
