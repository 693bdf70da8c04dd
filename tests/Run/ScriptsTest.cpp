// Script table: SCPT read back, lookups by name, id and code, binding to compiled code, calls with arguments.
#include "gamedata/GameDataFixture.h"

#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "Value/RValue.h"
#include "Script/Script_Main.h"

using gamedata::GameDataWriter;
using gamedata::ScriptDesc;

namespace
{

// What the compiled test functions saw.
struct Seen
{
    int calls = 0;
    int argc = -1;
    std::vector<double> args;
    int globalInitRuns = 0;
};
// The compiled functions get no pointer to the test, so they report through this global. SetUp
// replaces it before each test, and argc = -1 then means "not called yet", distinct from a call
// with 0 arguments.
Seen g_seen;

// Keeps the arguments of the latest call while the call counter goes on growing. The result is the
// argument count, so a caller can see that the returned value arrived: three arguments give 3.0.
RValue* RecordArgs(QoObjectBase*, QoObjectBase*, RValue* result, int argc, RValue** args)
{
    ++g_seen.calls;
    g_seen.argc = argc;
    g_seen.args.clear();
    for (int i = 0; i < argc; ++i)
        g_seen.args.push_back(args[i]->val);
    *result = RValue(double(argc));
    return result;
}

void GlobalInit(QoObjectBase*, QoObjectBase*)
{
    ++g_seen.globalInitRuns;
}

// A compiled-code table of three entries: two scripts and one global-init body (run as an event: no script name).
CodeTableEntry g_table[] = {
    {"pwl_Script_alpha", reinterpret_cast<void*>(&RecordArgs), nullptr},
    {"pwl_Script_beta", reinterpret_cast<void*>(&RecordArgs), nullptr},
    {"global_init_0", reinterpret_cast<void*>(&GlobalInit), nullptr},
};

class ScriptsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_seen = Seen{};
        g_CodeTable = g_table;
        g_CodeTableCount = 3;
        g_GameHasCode = true;
    }
    void TearDown() override
    {
        Script_Free();
        g_CodeTable = nullptr;
        g_CodeTableCount = 0;
        g_GameHasCode = false;
    }

    // The built file is kept in a member so that its image outlives this call. The global-init
    // chunk is read when the scripts loaded and the test asked for one.
    bool Load(GameDataWriter& w, bool codeIndexed = true)
    {
        m_file = std::make_unique<BuiltFile>(w);
        DataError error;
        bool ok = ReadScriptChunk(m_file->image, m_file->Chunk(DataTag("SCPT")), codeIndexed, error);
        m_error = error;
        if (ok && w.globalInit) ok = ReadGlobalInitChunk(m_file->image, m_file->Chunk(DataTag("GLOB")), m_error);
        return ok;
    }

    std::unique_ptr<BuiltFile> m_file;
    DataError m_error;
};

TEST_F(ScriptsTest, EntriesReadBackWithEmptySlotsAndConstructorBit)
{
    GameDataWriter w(15);
    w.scripts.push_back(ScriptDesc{"pwl_Script_alpha", 0});
    w.scripts.push_back(std::nullopt);
    w.scripts.push_back(ScriptDesc{"pwl_Script_beta", 1, true});
    ASSERT_TRUE(Load(w)) << m_error.Text();

    EXPECT_EQ(Script_Count(), 3);
    EXPECT_EQ(Script_Get(1), nullptr);
    CScript* beta = Script_Get(2);
    ASSERT_NE(beta, nullptr);
    EXPECT_STREQ(beta->name, "pwl_Script_beta");
    EXPECT_TRUE(beta->IsConstructor());
    // Slot and code index are separate numbers: beta sits in slot 2 because the empty slot 1 still
    // counts, but its code index is 1.
    EXPECT_EQ(beta->CodeIndex(), 1);
    EXPECT_FALSE(Script_Get(0)->IsConstructor());
    EXPECT_EQ(Script_Get(3), nullptr);
    EXPECT_EQ(Script_Get(-1), nullptr);

    // Scripts appended one by one (the table's storage moving as it grows) are found at their indices, and none
    // is found once the table is freed.
    std::vector<CScript*> added;
    for (int i = 0; i < 20; ++i)
    {
        auto script = std::make_unique<CScript>();
        added.push_back(script.get());
        // The empty slot is not reused: the table already holds three slots, so the new scripts
        // get 3 to 22.
        EXPECT_EQ(Script_Append(std::move(script)), 3 + i);
    }
    EXPECT_EQ(Script_Get(2), beta);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Script_Get(3 + i), added[size_t(i)]) << i;
    Script_Free();
    EXPECT_EQ(Script_Count(), 0);
    EXPECT_EQ(Script_Get(0), nullptr);
    EXPECT_EQ(Script_Get(2), nullptr);
}

TEST_F(ScriptsTest, LookupsByNameIdAndCode)
{
    GameDataWriter w(15);
    w.scripts.push_back(ScriptDesc{"pwl_Script_alpha", 0});
    w.scripts.push_back(ScriptDesc{"plain", 1});
    w.scripts.push_back(ScriptDesc{"pwl_Script_alpha", 1}); // the later of two equal names wins
    ASSERT_TRUE(Load(w)) << m_error.Text();

    EXPECT_EQ(Script_Find("pwl_Script_alpha"), 2);
    // Script_Find compares the full stored name, prefix included; the lookup below also takes the
    // short one.
    EXPECT_EQ(Script_Find("alpha"), -1);
    // An id is 100000 plus the slot. Slots 0 and 2 share this name and the later one wins, giving
    // 100002.
    EXPECT_EQ(Script_FindIdByName("alpha"), 100002);
    EXPECT_EQ(Script_FindIdByName("plain"), 100001);
    EXPECT_EQ(Script_FindIdByName("missing"), -1);
    EXPECT_STREQ(Script_GetName(100002), "alpha");
    // A bare slot number is accepted as well as an id, so 2 and 100002 give the same name.
    EXPECT_STREQ(Script_GetName(2), "alpha");
    EXPECT_STREQ(Script_GetName(1), "plain");
    EXPECT_STREQ(Script_GetName(7), "<undefined>");
    EXPECT_FALSE(Script_Exists(-1));
    EXPECT_TRUE(Script_Exists(100000));
    // Three slots make 100002 the last id; 100003 is the first one past the end.
    EXPECT_FALSE(Script_Exists(100003));
    EXPECT_EQ(Script_FindByCodeIndex(0), Script_Get(0));
    // The function registry resolves a script name to its id through this table, ahead of the built-ins.
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Resolve("pwl_Script_alpha", &id));
    EXPECT_EQ(id, 100002);
}

TEST_F(ScriptsTest, PrepareBindsCompiledCodeRunsGlobalInitAndExecutePassesArgumentsInOrder)
{
    GameDataWriter w(15);
    w.scripts.push_back(ScriptDesc{"pwl_Script_alpha", 0});
    w.scripts.push_back(ScriptDesc{"pwl_Script_beta", 1});
    // Code index 2 is the global-init body. It is listed twice and runs twice, so repeats are not
    // merged.
    w.globalInit = std::vector<int32_t>{2, 2};
    ASSERT_TRUE(Load(w)) << m_error.Text();
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(g_seen.globalInitRuns, 2);
    // Both scripts are bound to the same function; the search returns the lower slot.
    EXPECT_EQ(Script_FindByFunction(&RecordArgs), Script_Get(0));
    ScriptMethodView view;
    ASSERT_TRUE(Script_GetMethodView(Script_Get(1), &view));
    EXPECT_EQ(view.compiled, &RecordArgs);
    EXPECT_FALSE(view.hasCode);

    RValue args[3] = {RValue(1.0), RValue(2.0), RValue(3.0)};
    RValue result;
    ASSERT_TRUE(Script_Execute(100001, nullptr, nullptr, 3, &result, args));
    EXPECT_EQ(g_seen.argc, 3);
    EXPECT_EQ(g_seen.args, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(result.val, 3.0);
    EXPECT_FALSE(Script_Execute(5, nullptr, nullptr, 0, &result, nullptr));
    // Id 5 matches no script, so the call above fails without reaching compiled code and the
    // counter stays at 1.
    EXPECT_EQ(g_seen.calls, 1);
}

TEST_F(ScriptsTest, PrepareFailsWhenACodeIndexIsOutsideTheCompiledCode)
{
    GameDataWriter w(15);
    w.scripts.push_back(ScriptDesc{"pwl_Script_alpha", 0});
    // The code table has entries 0 to 2. Loading accepts the 9, since the range is checked when
    // code is bound in Script_Prepare.
    w.scripts.push_back(ScriptDesc{"pwl_Script_lost", 9});
    ASSERT_TRUE(Load(w)) << m_error.Text();
    ErrorSuppressScope quiet;
    EXPECT_FALSE(Script_Prepare());
    EXPECT_NE(Script_LastError().find("code index 9"), std::string::npos) << Script_LastError();
}

TEST_F(ScriptsTest, WithoutCodeTheEntryPointsAtTheSourceText)
{
    GameDataWriter w(15);
    w.scripts.push_back(ScriptDesc{"pwl_Script_alpha", 0});
    // Word 1 as the offset of a text: point it at the script's own name to have a text that exists.
    BuiltFile f(w);
    // Works on a copy of equal length, so the chunk's offsets still fit after the patch.
    std::vector<uint8_t> bytes = f.bytes;
    const DataChunk& c = f.Chunk(DataTag("SCPT"));
    uint32_t entry = f.Reader(DataTag("SCPT")).PayloadList()[0];
    uint32_t nameOffset = f.Word(entry);
    // Word 0 of an entry is the name's offset and word 1 starts 4 bytes later. memcpy avoids an
    // unaligned write into the byte buffer.
    std::memcpy(bytes.data() + entry + 4, &nameOffset, 4);
    DataImage image(bytes.data(), bytes.size());
    DataError error;
    ASSERT_TRUE(ReadScriptChunk(image, c, /*codeIndexed=*/false, error)) << error.Text();
    EXPECT_EQ(Script_Get(0)->source, "pwl_Script_alpha");
    EXPECT_EQ(Script_Get(0)->codeIndex, -1);
}

TEST_F(ScriptsTest, EntryOutsideTheFileIsRefusedWithTheChunkNamed)
{
    GameDataWriter w(15);
    w.scripts.push_back(ScriptDesc{"pwl_Script_alpha", 0});
    BuiltFile f(w);
    std::vector<uint8_t> bytes = f.bytes;
    const DataChunk& c = f.Chunk(DataTag("SCPT"));
    // Two bytes before the end there is no room for even one 4-byte word of an entry, although the
    // offset itself lies inside the file.
    uint32_t far = uint32_t(bytes.size() - 2);
    std::memcpy(bytes.data() + c.Payload() + 4, &far, 4);
    DataImage image(bytes.data(), bytes.size());
    DataError error;
    EXPECT_FALSE(ReadScriptChunk(image, c, true, error));
    EXPECT_EQ(error.chunk, "SCPT");
    // A refused chunk leaves no half-filled table behind.
    EXPECT_EQ(Script_Count(), 0);
}

TEST(ScriptNames, CompiledNamesCarryTheirPrefixes)
{
    // The same script name yields two compiled names, one for the script and one for its body,
    // told apart by the prefix.
    EXPECT_EQ(Script_CompiledName("fish_swim"), "pwl_Script_fish_swim");
    EXPECT_EQ(Script_BodyName("fish_swim"), "pwl_GlobalScript_fish_swim");
}

} // namespace
