// Options and languages chunks: the bytes of both options layouts and of "LANG", as their readers take them.
#include "GameDataFixture.h"

using gamedata::GameDataWriter;
using gamedata::GameOption;
using gamedata::OptionsDesc;

namespace
{

// Settings shared by both layout tests, so the same values can be looked up at two sets of
// positions. Audio and full-screen switching are left alone on purpose of the checks that expect
// them on by default. The two constants become four text offsets in the file.
OptionsDesc SampleOptions()
{
    OptionsDesc o;
    o.Set(GameOption::FreezeWhenInactive, true);
    o.Set(GameOption::ShowCursor, false);
    o.Set(GameOption::CopyOnWriteArrays, true);
    o.valueA = 101;
    o.windowColour = 0x123456;
    o.valueB = 7;
    o.valueC = 8;
    o.valueD = 9;
    o.constants = {{"@@SleepMargin", "20"}, {"VersionMajor", "1"}};
    return o;
}

TEST(OptionsChunk, NewLayoutPutsFlagsValuesAndConstantsAtTheirBytes)
{
    GameDataWriter w;
    w.options = SampleOptions();
    // The label is handed to the options before it has a position. Placing it at the start of the
    // FEAT chunk is what lets the word at p + 52 be compared with that chunk's payload offset; the
    // placing must come before Build.
    gamedata::Label data = w.Raw().NewLabel();
    w.options->data = data;
    w.Raw().Chunk(gamedata::MakeTag("FEAT")).Place(data);
    w.Raw().Chunk(gamedata::MakeTag("FEAT")).U32(0);
    BuiltFile f(w);
    const uint64_t p = f.Chunk(DataTag("OPTN")).Payload();

    // A negative first word marks this layout; the old one has 0 or more there. Word returns an
    // unsigned value, hence the cast.
    EXPECT_EQ(int32_t(f.Word(p)), -1);
    EXPECT_EQ(f.Word(p + 4), 2u);
    // Single bits are tested, not the whole word, so other options that are on by default do not
    // matter here.
    uint32_t flags = f.Word(p + 8);
    EXPECT_TRUE(flags & (1u << 15)); // freeze when inactive
    EXPECT_FALSE(flags & (1u << 4)); // show cursor cleared
    EXPECT_TRUE(flags & (1u << 29)); // copy-on-write arrays
    EXPECT_TRUE(flags & (1u << 2));  // audio on by default
    EXPECT_TRUE(flags & (1u << 9));  // full-screen switching on by default
    EXPECT_EQ(f.Word(p + 16), 101u);
    EXPECT_EQ(f.Word(p + 20), 0x123456u);
    EXPECT_EQ(f.Word(p + 36), 7u);
    EXPECT_EQ(f.Word(p + 40), 8u);
    EXPECT_EQ(f.Word(p + 52), f.Chunk(DataTag("FEAT")).Payload());
    EXPECT_EQ(f.Word(p + 56), 9u);
    // The constant count, followed by a name and a value offset per constant: 8 bytes each, so the
    // second pair starts at 64 + 8 = 72.
    EXPECT_EQ(f.Word(p + 60), 2u);
    EXPECT_EQ(f.Text(f.Word(p + 64)), "@@SleepMargin");
    EXPECT_EQ(f.Text(f.Word(p + 68)), "20");
    EXPECT_EQ(f.Text(f.Word(p + 72)), "VersionMajor");
    EXPECT_EQ(f.Text(f.Word(p + 76)), "1");
}

TEST(OptionsChunk, OldLayoutGivesEveryOptionItsWord)
{
    GameDataWriter w(15);
    w.options = SampleOptions();
    w.options->newLayout = false;
    w.options->Set(GameOption::AbortOnAllErrors, true);
    w.options->Set(GameOption::InclusiveCollisionEdges, true); // not carried by the old layout
    BuiltFile f(w);
    const uint64_t p = f.Chunk(DataTag("OPTN")).Payload();
    // Turns a word index into a file offset: word 35, the constant count, is byte 140 of the
    // payload.
    auto word = [&](int i) { return f.Word(p + 4 * uint64_t(i)); };

    EXPECT_EQ(word(0), 0u); // not full screen; the first word is 0 or more in this layout
    EXPECT_EQ(word(2), 1u); // audio
    EXPECT_EQ(word(4), 0u); // show cursor
    EXPECT_EQ(word(5), 101u);
    EXPECT_EQ(word(8), 0x123456u);
    EXPECT_EQ(word(14), 7u);
    EXPECT_EQ(word(15), 1u); // full-screen switching
    // SampleOptions sets neither this option nor option 16, so both checks rest on the defaults.
    EXPECT_EQ(word(16), 1u); // option 10
    EXPECT_EQ(word(21), 8u);
    EXPECT_EQ(word(22), 1u); // freeze when inactive
    EXPECT_EQ(word(23), 1u); // option 16
    EXPECT_EQ(word(28), 9u);
    EXPECT_EQ(word(32), 1u); // abort on all errors
    EXPECT_EQ(word(35), 2u);
    EXPECT_EQ(f.Text(word(36)), "@@SleepMargin");
    EXPECT_EQ(f.Text(word(37)), "20");
    // 36 fixed words make 144 bytes, and two constants of two offsets add 16. An extra word for
    // the option the layout does not carry would break this sum.
    EXPECT_EQ(f.Chunk(DataTag("OPTN")).length, 144u + 16u);
}

TEST(OptionsChunk, OldLayoutCarriesOption23OnlyAboveFormatFour)
{
    // The two formats on either side of the limit: the option is set in both, yet word 34 reads 0
    // in format 4 and 1 in format 5.
    for (uint8_t version : {4, 5})
    {
        GameDataWriter w(version);
        w.options = OptionsDesc{};
        w.options->newLayout = false;
        w.options->Set(GameOption::Option23, true);
        BuiltFile f(w);
        EXPECT_EQ(f.Word(f.Chunk(DataTag("OPTN")).Payload() + 34 * 4), version > 4 ? 1u : 0u);
    }
}

TEST(LanguagesChunk, EntriesThenOneRecordPerLanguage)
{
    GameDataWriter w;
    w.languages = gamedata::LanguagesDesc{};
    w.languages->entryNames = {"greeting", "farewell"};
    w.languages->languages = {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", "Tschuess"}}};
    BuiltFile f(w);
    // Three leading words and two entry names take 20 bytes, so the first language starts at p +
    // 20. A language takes name, region and two texts, 16 bytes, which puts the second at p + 36.
    const uint64_t p = f.Chunk(DataTag("LANG")).Payload();
    EXPECT_EQ(f.Word(p + 4), 2u); // languages
    EXPECT_EQ(f.Word(p + 8), 2u); // entries
    EXPECT_EQ(f.Text(f.Word(p + 12)), "greeting");
    EXPECT_EQ(f.Text(f.Word(p + 16)), "farewell");
    // Per language: name, region, then one text per entry.
    EXPECT_EQ(f.Text(f.Word(p + 20)), "English");
    EXPECT_EQ(f.Text(f.Word(p + 24)), "GB");
    EXPECT_EQ(f.Text(f.Word(p + 32)), "Bye");
    EXPECT_EQ(f.Text(f.Word(p + 36)), "Deutsch");
    EXPECT_EQ(f.Text(f.Word(p + 48)), "Tschuess");

    GameDataWriter bad;
    bad.languages = gamedata::LanguagesDesc{};
    bad.languages->entryNames = {"greeting"};
    // One entry name but no text for it. The records carry no text count of their own, so a short
    // one would shift those after it; Build throws instead.
    bad.languages->languages = {{"English", "GB", {}}};
    EXPECT_THROW(bad.Build(), std::invalid_argument);
}

} // namespace
