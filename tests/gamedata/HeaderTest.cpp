// The header chunk: word positions per format version, written by the writer and read back by the first pass.
#include "GameDataFixture.h"

using gamedata::GameDataWriter;

namespace
{

// Runs the first pass over the whole image and hands back a copy of the header. The checks are
// EXPECT, not ASSERT, because ASSERT returns without a value and does not compile in a function
// that returns one; after a failure the caller still gets whatever the pass left in the header.
GameHeader ReadBack(const BuiltFile& f)
{
    DataFirstPass pass;
    DataError e;
    EXPECT_TRUE(DataFile_ReadFirstPass(f.image, pass, e)) << e.Text();
    EXPECT_TRUE(pass.hasHeader);
    return pass.header;
}

// Gives the fields values that can be told apart, so a word at the wrong place shows up as a
// mismatch. The 64-bit values have different halves, which also catches a swapped word order. The
// tests repeat these numbers as literals, so a change here has to be carried through them.
void Fill(gamedata::HeaderDesc& h)
{
    h.quiet = 1;
    h.configName = "Release";
    h.lastInstanceId = 100123;
    h.lastLayerElementId = 77;
    h.gameId = 0xC0FFEE;
    h.gameIdWords = {1, 2, 3, 4};
    h.gameName = "Brinemoor";
    h.runtimeMajor = 2;
    h.windowWidth = 1280;
    h.windowHeight = 720;
    // Gives 0x840. The 0x800 bit makes the presentation mode 3, one of the modes in which the
    // display name is read back; with 0x200 here the displayName checks would find null.
    h.windowFlags = 0x800 | 0x40;
    h.gameSpeed = 60;
    h.words19to22 = {5, 6, 7, 8};
    h.rollbackGameId = 0x1122334455667788ull;
    h.displayName = "Brinemoor Deluxe";
    h.words26to27 = 0xAABBCCDDEEFF0011ull;
    h.optionFlags = 0x0200000000000004ull;
    h.word30 = 30;
    h.word31 = 31;
    // Three entries, the first of them 3, so the count word and the first room both read as 3 in
    // the checks.
    h.roomOrder = {3, 1, 2};
}

TEST(GameHeader, FormatFifteenWordsSitWhereTheReadersLookForThem)
{
    GameDataWriter w(15);
    Fill(w.header);
    BuiltFile f(w);
    // Word n of the header lies at p + 4 * n, so the window width at p + 60 is word 15.
    const uint64_t p = f.Chunk(DataTag("GEN8")).Payload();

    EXPECT_EQ(f.Word(p + 0), 0x0F01u);             // quiet in byte 0, version in byte 1
    EXPECT_EQ(f.Text(f.Word(p + 4)), "Brinemoor"); // word 1: the overlay's name, the game name by default
    EXPECT_EQ(f.Text(f.Word(p + 8)), "Release");
    EXPECT_EQ(f.Word(p + 12), 100123u);
    EXPECT_EQ(f.Word(p + 16), 77u);
    EXPECT_EQ(f.Word(p + 20), 0xC0FFEEu);
    // The last of the four id words, which begin at p + 24: 24 + 3 * 4 = 36.
    EXPECT_EQ(f.Word(p + 36), 4u);
    EXPECT_EQ(f.Text(f.Word(p + 40)), "Brinemoor");
    EXPECT_EQ(f.Word(p + 44), 2u);
    EXPECT_EQ(f.Word(p + 60), 1280u);
    EXPECT_EQ(f.Word(p + 64), 720u);
    EXPECT_EQ(f.Word(p + 68), 0x840u);
    EXPECT_EQ(f.Word(p + 72), 60u); // the game speed lives in word 18
    // The low half of a 64-bit value comes first: 0x1122334455667788 gives 0x55667788 here and
    // 0x11223344 in the next word.
    EXPECT_EQ(f.Word(p + 92), 0x55667788u);
    EXPECT_EQ(f.Word(p + 96), 0x11223344u);
    EXPECT_EQ(f.Text(f.Word(p + 100)), "Brinemoor Deluxe");
    EXPECT_EQ(f.Word(p + 112), 4u);
    EXPECT_EQ(f.Word(p + 116), 0x02000000u);
    EXPECT_EQ(f.Word(p + 124), 31u);
    EXPECT_EQ(f.Word(p + 128), 3u);
    EXPECT_EQ(f.Word(p + 132), 3u);
    EXPECT_EQ(f.Word(p + 140), 2u);
    // The room order closes the chunk: the count at byte 128, then three rooms of 4 bytes, so 128
    // + 4 + 12 = 144.
    EXPECT_EQ(f.Chunk(DataTag("GEN8")).length, 144u);

    GameHeader h = ReadBack(f);
    EXPECT_EQ(h.quiet, 1);
    EXPECT_EQ(h.formatVersion, 15);
    EXPECT_TRUE(h.Format15());
    EXPECT_TRUE(h.Version2());
    EXPECT_STREQ(h.configName, "Release");
    EXPECT_STREQ(h.gameName, "Brinemoor");
    EXPECT_EQ(h.lastInstanceId, 100123);
    EXPECT_EQ(h.lastLayerElementId, 77);
    EXPECT_EQ(h.gameId, 0xC0FFEEu);
    EXPECT_EQ(h.gameIdWords[3], 4u);
    EXPECT_TRUE(h.hasWindow);
    EXPECT_EQ(h.windowWidth, 1280u);
    EXPECT_EQ(h.windowHeight, 720u);
    EXPECT_EQ(h.windowFlags, 0x840u);
    EXPECT_EQ(h.gameSpeed, 60u);
    EXPECT_EQ(h.words19to22[0], 5u);
    EXPECT_EQ(h.rollbackGameId, 0x1122334455667788ull);
    EXPECT_STREQ(h.displayName, "Brinemoor Deluxe");
    EXPECT_EQ(h.words26to27, 0xAABBCCDDEEFF0011ull);
    EXPECT_EQ(h.optionFlags, 0x0200000000000004ull);
    EXPECT_EQ(h.word30, 30u);
    EXPECT_EQ(h.word31, 31u);
    EXPECT_EQ(h.roomOrder, (std::vector<int32_t>{3, 1, 2}));
}

// Each format version keeps its room order at its own word and carries only the words it knows.
TEST(GameHeader, EveryFormatVersionRoundTrips)
{
    struct Case
    {
        uint8_t version;
        uint32_t orderByte;
        bool hasDisplay;
        bool hasFlags;
    };
    // The count moves as words are added ahead of it: format 10 puts the display name at byte 100
    // and the count at 104, format 11 adds two words (112), format 12 the 64-bit option flags
    // (120), formats 13 and 14 one word each (124, 128). Format 15 has its own test above.
    const Case cases[] = {
        {7, 44, false, false},  {8, 100, false, false}, {9, 100, false, false},
        {10, 104, true, false}, {11, 112, true, false}, {12, 120, true, true},
        {13, 124, true, true},  {14, 128, true, true},  {16, 128, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.version));
        GameDataWriter w(c.version);
        Fill(w.header);
        BuiltFile f(w);
        const DataChunk& gen8 = f.Chunk(DataTag("GEN8"));
        EXPECT_EQ(GameHeader::RoomOrderByte(c.version), c.orderByte);
        EXPECT_EQ(f.Word(gen8.Payload() + c.orderByte), 3u);
        EXPECT_EQ(f.Word(gen8.Payload() + c.orderByte + 4), 3u);
        EXPECT_EQ(gen8.length, c.orderByte + 16);

        GameHeader h = ReadBack(f);
        EXPECT_EQ(h.formatVersion, c.version);
        EXPECT_EQ(h.roomOrder, (std::vector<int32_t>{3, 1, 2}));
        EXPECT_EQ(h.displayName != nullptr, c.hasDisplay);
        // A format without the flags reads back as all bits set, so absent flags differ from flags
        // stored as 0.
        EXPECT_EQ(h.optionFlags, c.hasFlags ? 0x0200000000000004ull : ~uint64_t(0));
        EXPECT_EQ(h.hasWindow, c.version >= 8);
        EXPECT_EQ(h.Format15(), c.version >= 15);
        if (c.version < 8)
        {
            // Byte 44 is the runtime major version in format 15, but the room-order count in
            // format 7. The reader reports that count, 3, not the 2 set by Fill, so this value
            // follows the length of roomOrder.
            EXPECT_EQ(h.runtimeMajor, 3); // word 11 holds the room-order count
        }
        else
        {
            EXPECT_EQ(h.gameSpeed, 60u);
        }
    }
}

TEST(GameHeader, PresentationModeFollowsTheWindowFlags)
{
    struct Case
    {
        uint32_t flags;
        int mode;
    };
    // 0x200 and 0x400 together give mode 4, whether or not 0x800 is set, so the pair must be
    // tested before the single bits.
    for (Case c :
         {Case{0x600, 4}, Case{0xE00, 4}, Case{0x200, 1}, Case{0x400, 2}, Case{0x800, 3}, Case{0x0, 3}, Case{0x1, 3}})
    {
        GameHeader h;
        h.windowFlags = c.flags;
        EXPECT_EQ(h.PresentationMode(), c.mode) << std::hex << c.flags;
    }
    GameHeader none;
    EXPECT_EQ(none.PresentationMode(1), 1); // none of the bits keeps the mode as it was
}

TEST(GameHeader, DisplayNameIsReadOnlyInModesWithACaption)
{
    // One flag value for each of the modes 1, 2, 3 and 4, in that order. The name is set in all
    // four files, so a null comes from the mode and not from an empty field.
    for (uint32_t flags : {0x200u, 0x400u, 0x800u, 0x600u})
    {
        GameDataWriter w(15);
        w.header.windowFlags = flags;
        w.header.displayName = "Caption";
        BuiltFile f(w);
        GameHeader h = ReadBack(f);
        int mode = h.PresentationMode();
        EXPECT_EQ(h.displayName != nullptr, mode == 2 || mode == 3) << std::hex << flags;
    }
}

TEST(GameHeader, AlternateHeaderTagsPassTheFirstPass)
{
    for (gamedata::Tag tag : {gamedata::MakeTag("GEN7"), gamedata::MakeTag("GENL")})
    {
        GameDataWriter w(15);
        w.header.tag = tag;
        BuiltFile f(w);
        EXPECT_EQ(f.container.chunks.front().tag, tag);
        GameHeader h = ReadBack(f);
        EXPECT_EQ(h.tag, tag);
        EXPECT_STREQ(h.gameName, "Game");
    }
}

TEST(GameHeader, TruncatedOrCorruptHeaderIsRefusedNamingTheChunk)
{
    GameDataWriter w(15);
    Fill(w.header);
    BuiltFile f(w);
    const DataChunk& gen8 = f.Chunk(DataTag("GEN8"));

    struct Case
    {
        const char* what;
        uint64_t at;
        uint32_t value;
    };
    // The last case points the config name at word 1. The word before it, 0x0F01, then stands
    // where a text keeps its length and would claim 3841 characters.
    const Case cases[] = {
        {"room order count past the payload", gen8.Payload() + 128, 1000},
        {"game name offset past the file", gen8.Payload() + 40, uint32_t(f.bytes.size() + 100)},
        {"config name offset onto a non-text", gen8.Payload() + 8, uint32_t(gen8.Payload() + 4)},
    };
    for (const Case& c : cases)
    {
        // A fresh copy per case keeps one damaged word from hiding the next. The copy has the same
        // layout, so gen8, found in the intact file, still fits it.
        std::vector<uint8_t> b = f.bytes;
        std::memcpy(b.data() + c.at, &c.value, 4);
        DataImage img(b.data(), b.size());
        GameHeader h;
        DataError e;
        EXPECT_FALSE(DataFile_ReadHeader(img, gen8, h, e)) << c.what;
        EXPECT_EQ(e.chunk, "GEN8") << c.what;
    }

    // A header cut short: the chunk claims fewer bytes than format 15 needs.
    DataChunk shortChunk = gen8;
    // 100 bytes hold words 0 to 24, while the room-order count is word 32. The image itself is
    // whole, so the refusal has to come from the chunk's length.
    shortChunk.length = 100;
    GameHeader h;
    DataError e;
    EXPECT_FALSE(DataFile_ReadHeader(f.image, shortChunk, h, e));
    EXPECT_EQ(e.chunk, "GEN8");
}

} // namespace
