// Game options, languages and backgrounds: writer-built chunks read back, refused layouts, reset rules.
#include "gamedata/GameDataFixture.h"

#include "Value/Value_Array.h"
#include "Platform/Timing.h"
#include "Run/Run_Array.h"
#include "Resource/Texture_Backgrounds.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Options.h"
#include "Drawing/Draw_Window.h"

using gamedata::GameDataWriter;
using gamedata::GameOption;
using gamedata::OptionsDesc;

namespace
{

// The parameter picks the layout of the OPTN chunk, true for the new one, so each test here runs
// once per layout with the same expectations unless it asks GetParam.
class OptionsTest : public ::testing::TestWithParam<bool>
{
  protected:
    void SetUp() override
    {
        // Options_Reset reads the no-errors choice from the command line, so that has to be put
        // back first.
        g_CommandLine = CommandLineOptions{};
        // The process start-up state: audio and copy-on-write on, everything else at its default.
        g_GameOptions = GameOptions{};
        g_GameOptions.Set(GameOptionBit::Audio, true);
        g_GameOptions.Set(GameOptionBit::CopyOnWriteArrays, true);
        // Comes after the two Set calls, because the reset leaves audio and copy-on-write as it
        // finds them.
        Options_Reset();
        // Reading a file with the sleep margin constant writes this global, so its value is saved
        // here and restored in TearDown.
        m_savedMargin = g_SleepMargin;
    }
    void TearDown() override
    {
        g_SleepMargin = m_savedMargin;
        // A file in the new layout can switch this off, and the test of the old layout counts on
        // finding it on.
        g_ArrayCopyOnWrite = true;
    }

    // Reads the options of a file whose OPTN chunk is `o` (in the layout of the test's parameter).
    bool Read(OptionsDesc o, bool windowed = false, uint8_t version = 15)
    {
        // Overwrites the layout in the by-value copy, so a test cannot pick one by accident and
        // its own description stays unchanged.
        o.newLayout = GetParam();
        GameDataWriter w(version);
        w.options = o;
        m_file = std::make_unique<BuiltFile>(w);
        return ReadOptionsChunk(m_file->image, m_file->Chunk(DataTag("OPTN")), version, windowed, m_error);
    }

    std::unique_ptr<BuiltFile> m_file;
    DataError m_error;
    int32_t m_savedMargin = 10;
};

TEST_P(OptionsTest, EveryOptionAndValueReadsBackInBothLayouts)
{
    OptionsDesc o;
    // Names the options that are on; the others are written as off. That is how the checks below
    // can tell an option cleared by the file from one left at its default.
    o.flags = OptionsDesc::Bits({GameOption::FullScreen, GameOption::Option3, GameOption::FreezeWhenInactive,
                                 GameOption::AbortOnAllErrors, GameOption::Option20, GameOption::Option23});
    o.valueA = 7;
    o.windowColour = 0x123456;
    o.valueB = -4;
    o.valueC = 9;
    o.valueD = 17;
    o.constants = {{"VersionMajor", "3"}, {"VersionMinor", "14"}, {"Colour", "blue"}};
    ASSERT_TRUE(Read(o)) << m_error.Text();

    const GameOptions& g = g_GameOptions;
    EXPECT_TRUE(g.Has(GameOptionBit::FullScreen));
    EXPECT_TRUE(g.Has(GameOptionBit::Option3));
    EXPECT_TRUE(g.Has(GameOptionBit::FreezeWhenInactive));
    EXPECT_TRUE(g.Has(GameOptionBit::AbortOnAllErrors));
    EXPECT_TRUE(g.Has(GameOptionBit::Option20));
    EXPECT_TRUE(g.Has(GameOptionBit::Option23));
    EXPECT_FALSE(g.Has(GameOptionBit::ShowCursor)); // on by default, off in this file
    EXPECT_FALSE(g.Has(GameOptionBit::Audio));
    EXPECT_EQ(g.valueA, 7);
    // The file's 0x123456 is stored with its top byte filled to 0xFF, while the window colour
    // keeps the plain 24-bit value.
    EXPECT_EQ(g.windowColour, 0xFF123456u);
    EXPECT_EQ(Window_GetColour(), 0x123456) << "the window colour the frame clears to";
    EXPECT_EQ(g.valueB, -4);
    EXPECT_EQ(g.valueC, 9);
    EXPECT_EQ(g.valueD, 17);
    // The two version constants are turned into numbers and also stay in the list, which is why
    // three constants are expected below.
    EXPECT_EQ(g.versionMajor, 3);
    EXPECT_EQ(g.versionMinor, 14);
    ASSERT_EQ(g.constants.size(), 3u);
    EXPECT_EQ(g.constants[2], std::make_pair(std::string("Colour"), std::string("blue")));
    ASSERT_NE(Options_FindConstant("Colour"), nullptr);
}

TEST_P(OptionsTest, RunnerConstantsAreAppliedNotStored)
{
    g_SleepMargin = 3; // as "-sleepmargin 3" would have set it: the constant is read later and wins
    OptionsDesc o;
    // The first two names are settings for the runner: one value is decimal and one hexadecimal,
    // and both must be understood. They are left out of the stored list, so Other moves to index
    // 0.
    o.constants = {{"@@SleepMargin", "20"}, {"@@DrawColour", "0xFF8040"}, {"Other", "x"}};
    ASSERT_TRUE(Read(o)) << m_error.Text();
    EXPECT_EQ(g_SleepMargin, 20);
    EXPECT_TRUE(g_GameOptions.drawColourSet);
    EXPECT_EQ(g_GameOptions.drawColour, 0xFF8040u);
    ASSERT_EQ(g_GameOptions.constants.size(), 1u);
    EXPECT_EQ(g_GameOptions.constants[0].first, "Other");
}

TEST_P(OptionsTest, InAWindowForcesFullScreenOff)
{
    OptionsDesc o;
    o.Set(GameOption::FullScreen, true);
    // The file asks for full screen, but the caller's windowed argument wins.
    ASSERT_TRUE(Read(o, /*windowed=*/true)) << m_error.Text();
    EXPECT_FALSE(g_GameOptions.Has(GameOptionBit::FullScreen));
}

TEST_P(OptionsTest, CopyOnWriteFollowsTheOptionsOfTheNewLayoutOnly)
{
    OptionsDesc o;
    // The file says off in both runs. With the new layout the expected value is !true, so off;
    // with the old one it is !false, so still on.
    o.Set(GameOption::CopyOnWriteArrays, false);
    ASSERT_TRUE(Read(o)) << m_error.Text();
    // The old layout has no word for it, so the switch keeps its start-up value (on).
    EXPECT_EQ(g_ArrayCopyOnWrite, !GetParam());
}

TEST_P(OptionsTest, ConstantsPastTheChunkAreRefusedWithTheChunkNamed)
{
    OptionsDesc o;
    o.constants = {{"A", "1"}};
    GameDataWriter w(15);
    o.newLayout = GetParam();
    w.options = o;
    BuiltFile f(w);
    // Claim a thousand constants.
    std::vector<uint8_t> bytes = f.bytes;
    const DataChunk& c = f.Chunk(DataTag("OPTN"));
    // The constant count sits 60 bytes into the new layout and after 35 words, 140 bytes, in the
    // old one. A change to either layout has to be carried over here, or the patch hits another
    // field.
    uint64_t countAt = c.Payload() + (GetParam() ? 60 : 35 * 4);
    uint32_t many = 1000;
    std::memcpy(bytes.data() + countAt, &many, 4);
    DataImage image(bytes.data(), bytes.size());
    g_GameOptions.valueA = 100;
    // The chunk comes from the unpatched file, so its size is right and just the count of 1000 is
    // false.
    EXPECT_FALSE(ReadOptionsChunk(image, c, 15, false, m_error));
    EXPECT_EQ(m_error.chunk, "OPTN");
    EXPECT_EQ(g_GameOptions.valueA, 100); // nothing applied
}

// The generator adds a readable layout name to each test's name, so a failure tells which of the
// two broke.
INSTANTIATE_TEST_SUITE_P(Layouts, OptionsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "NewLayout" : "OldLayout"; });

TEST(OptionsChunk, UnknownLayoutVersionFailsTheLoadAndKeepsDefaults)
{
    g_GameOptions = GameOptions{};
    Options_Reset();
    OptionsDesc o;
    o.layoutVersion = 3;
    // Differs from the 100 that Options_Reset leaves, so a value applied before the version check
    // would show.
    o.valueA = 5;
    GameDataWriter w(15);
    w.options = o;
    BuiltFile f(w);
    DataError error;
    EXPECT_FALSE(ReadOptionsChunk(f.image, f.Chunk(DataTag("OPTN")), 15, false, error));
    EXPECT_EQ(error.chunk, "OPTN");
    EXPECT_NE(error.message.find("version 3"), std::string::npos) << error.message;
    EXPECT_EQ(g_GameOptions.valueA, 100);
    EXPECT_TRUE(g_GameOptions.Has(GameOptionBit::ShowCursor));
}

TEST(OptionsChunk, ResetKeepsTheOptionsItDoesNotOwnAndTheNoErrorsChoice)
{
    // With every bit set beforehand, the bits still on are those the reset leaves alone or turns
    // on, and the bits now off are those it clears.
    g_GameOptions.flags = 0xFFFFFFFFu;
    g_GameOptions.valueA = 1;
    g_CommandLine = CommandLineOptions{};
    g_CommandLine.noErrors = true;
    Options_Reset();
    const GameOptions& g = g_GameOptions;
    for (GameOptionBit kept : {GameOptionBit::Audio, GameOptionBit::Option23, GameOptionBit::InclusiveCollisionEdges,
                               GameOptionBit::NoFileSandbox, GameOptionBit::CopyOnWriteArrays})
        EXPECT_TRUE(g.Has(kept)) << int(kept);
    EXPECT_FALSE(g.Has(GameOptionBit::FullScreen));
    EXPECT_FALSE(g.Has(GameOptionBit::FreezeWhenInactive));
    EXPECT_TRUE(g.Has(GameOptionBit::ShowCursor));
    EXPECT_EQ(g.valueA, 100);
    EXPECT_FALSE(g.showErrorDialog);
    g_CommandLine = CommandLineOptions{};
    // The error dialog setting is worked out during the reset, so changing the command line takes
    // effect just at the next reset. The first reset gave false with noErrors set; this one gives
    // true.
    Options_Reset();
    EXPECT_TRUE(g_GameOptions.showErrorDialog);
}

// ---- Languages ----

TEST(LanguagesChunk, NamesRegionsAndTextsReadBack)
{
    GameDataWriter w(15);
    // Each language's texts run parallel to entryNames: index 1 is "bye" there and "Tschuess" in
    // the second language.
    w.languages = gamedata::LanguagesDesc{
        .entryNames = {"hello", "bye"},
        .languages = {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", "Tschuess"}}}};
    BuiltFile f(w);
    DataError error;
    ASSERT_TRUE(ReadLanguageChunk(f.image, f.Chunk(DataTag("LANG")), error)) << error.Text();
    // 0 after a successful read with entries; -1 when there are none or the chunk is refused.
    EXPECT_EQ(g_LanguageState, 0);
    ASSERT_EQ(g_LanguageEntryNames.size(), 2u);
    EXPECT_STREQ(g_LanguageEntryNames[1], "bye");
    ASSERT_EQ(g_Languages.size(), 2u);
    EXPECT_STREQ(g_Languages[1].name, "Deutsch");
    EXPECT_STREQ(g_Languages[1].region, "DE");
    EXPECT_STREQ(g_Languages[1].texts[1], "Tschuess");
}

TEST(LanguagesChunk, NoEntriesMeansNoLanguages)
{
    GameDataWriter w(15);
    // A language is listed but there is nothing to translate. The read succeeds, yet the language
    // is dropped.
    w.languages = gamedata::LanguagesDesc{.entryNames = {}, .languages = {{"English", "GB", {}}}};
    BuiltFile f(w);
    DataError error;
    ASSERT_TRUE(ReadLanguageChunk(f.image, f.Chunk(DataTag("LANG")), error));
    EXPECT_EQ(g_LanguageState, -1);
    EXPECT_TRUE(g_Languages.empty());
}

TEST(LanguagesChunk, CountsBeyondTheChunkAreRefused)
{
    GameDataWriter w(15);
    w.languages = gamedata::LanguagesDesc{.entryNames = {"a"}, .languages = {{"English", "GB", {"A"}}}};
    BuiltFile f(w);
    std::vector<uint8_t> bytes = f.bytes;
    const DataChunk& c = f.Chunk(DataTag("LANG"));
    uint32_t huge = 0x10000000;
    // Replaces the second word of the payload with 268,435,456, where the file has one entry and
    // one language.
    std::memcpy(bytes.data() + c.Payload() + 4, &huge, 4);
    DataImage image(bytes.data(), bytes.size());
    DataError error;
    EXPECT_FALSE(ReadLanguageChunk(image, c, error));
    EXPECT_EQ(error.chunk, "LANG");
    // The state is global and an earlier successful read may have left it at 0, so a refusal has
    // to set it back.
    EXPECT_EQ(g_LanguageState, -1);
}

// ---- Backgrounds ----

// A file with one texture-page entry of 32 x 48 and the given backgrounds pointing at it.
std::vector<uint8_t> BackgroundFile(std::vector<gamedata::BackgroundDesc> backgrounds)
{
    GameDataWriter w(15);
    // The label lets the entry's offset be written before its position is known; the backgrounds
    // then point at the same place.
    gamedata::Label page = w.Raw().NewLabel();
    auto& tpag = w.Raw().Chunk(gamedata::MakeTag("TPAG"));
    tpag.U32(1);
    tpag.Offset(page);
    tpag.Place(page);
    // Sixteen bytes of zeros come first, so the width lands at byte 16 of the entry and the height
    // at byte 18.
    tpag.Zeros(16);
    tpag.U16(32);
    tpag.U16(48);
    tpag.Zeros(4);
    for (auto& b : backgrounds)
    {
        b.texturePage = page;
        w.AddBackground(b);
    }
    return w.Build();
}

TEST(BackgroundsChunk, EntriesSizesTileTablesAndLookups)
{
    gamedata::BackgroundDesc tiles{.name = "tiles"};
    tiles.transparent = true;
    tiles.tileValues = {16, 8, 1, 2, 3, 2, 3}; // 3 tiles of 2 frames each
    tiles.tileTiming = 250000;
    // 3 tiles of 2 frames need 6 values; the last is at index 5, and asking for index 6 gives -1.
    tiles.tileFrames = {0, 1, 2, 3, 4, 5};
    gamedata::BackgroundDesc again{.name = "tiles"};
    again.version = 1;
    std::vector<uint8_t> bytes = BackgroundFile({tiles, again});
    DataImage image(bytes.data(), bytes.size());
    DataContainer container;
    DataError error;
    // The file arrives as plain bytes here, so its chunks have to be located before BGND can be
    // looked up.
    ASSERT_TRUE(DataFile_ReadContainer(image, container, error));
    ASSERT_TRUE(ReadBackgroundChunk(image, *container.Find(DataTag("BGND")), true, error)) << error.Text();

    ASSERT_EQ(Background_Count(), 2);
    CBackground* b = Background_Get(0);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->transparent);
    // The size is taken from the texture-page entry, as the background's description gives none.
    EXPECT_EQ(b->width, 32);
    EXPECT_EQ(b->height, 48);
    EXPECT_EQ(b->tileWidth, 16);
    EXPECT_EQ(b->tileCount, 3);
    EXPECT_EQ(b->frameTime, 250000);
    ASSERT_EQ(b->FrameCount(), 6u);
    EXPECT_EQ(b->Frame(5), 5);
    EXPECT_EQ(b->Frame(6), -1);
    EXPECT_EQ(Background_Get(1)->FrameCount(), 0u);
    EXPECT_EQ(Background_Find("tiles"), 0); // two share the name: the lower index
    EXPECT_EQ(Background_Find("none"), -1);
    EXPECT_STREQ(Background_GetName(-1), "<undefined>");
    EXPECT_STREQ(Background_GetName(2), "<undefined>");
    EXPECT_FALSE(Background_Exists(2));
}

TEST(BackgroundsChunk, TileTableOutsideTheFileIsRefused)
{
    gamedata::BackgroundDesc tiles{.name = "tiles"};
    // The last two numbers claim 1000 by 1000, a million table values, and no frames are supplied.
    tiles.tileValues = {16, 16, 0, 0, 1, 1000, 1000};
    std::vector<uint8_t> bytes = BackgroundFile({tiles});
    DataImage image(bytes.data(), bytes.size());
    DataContainer container;
    DataError error;
    ASSERT_TRUE(DataFile_ReadContainer(image, container, error));
    EXPECT_FALSE(ReadBackgroundChunk(image, *container.Find(DataTag("BGND")), true, error));
    EXPECT_EQ(error.chunk, "BGND");
    // The table is global and the test above may have filled it, so a refused chunk must leave it
    // empty.
    EXPECT_EQ(Background_Count(), 0);
}

// ---- The room array ----

struct Counted
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    // Counts through a pointer, so the counter must outlive each object that refers to it.
    ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(RoomArray, OwningFormDeletesWhatItReleasesThePlainFormOnlyForgets)
{
    int deaths = 0;
    // Both live on the stack and outlast the array below, which must not delete them. They add to
    // the count themselves when the test ends, after the last check.
    Counted a(&deaths), b(&deaths);
    {
        cArray<Counted> plain;
        plain.Add(&a);
        plain.Add(&b);
        plain.Remove(0);
        EXPECT_EQ(plain.Length(), 1);
        EXPECT_EQ(plain.Get(0), &b);
        // Growing from 1 to 3 fills the new places with null.
        plain.SetLength(3);
        EXPECT_EQ(plain.Get(2), nullptr);
    }
    EXPECT_EQ(deaths, 0);

    {
        cOwningArrayDelete<Counted> owning;
        for (int i = 0; i < 4; ++i)
            owning.Add(new Counted(&deaths));
        // Remembered so that the check after the removal can show it moved from index 3 to 2
        // without being copied or deleted.
        Counted* last = owning.Get(3);
        owning.Remove(1); // deleted, the later ones move down
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(owning.Get(2), last);
        // The length goes from 3 to 1, so two more are deleted and the count rises from 1 to 3.
        owning.SetLength(1); // releases the two beyond the new length
        EXPECT_EQ(deaths, 3);
        // An index past the length gives null.
        EXPECT_EQ(owning.Get(1), nullptr);
    }
    EXPECT_EQ(deaths, 4); // the destructor releases the rest
}

} // namespace
