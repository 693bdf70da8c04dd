// The container built by the writer walks cleanly; malformed containers are refused with the chunk named.
#include "GameDataFixture.h"
#include "support/ScratchDir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using gamedata::GameDataWriter;
using gamedata::MakeTag;

namespace
{

// Overwrites a word in place in the machine's own byte order. It does not grow the buffer, so the
// caller must pick a position with four bytes left after it.
void PutWord(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

TEST(DataContainer, WriterOrdersChunksForTheFirstPassAndAlignsThem)
{
    GameDataWriter w;
    // Asked for out of order on purpose: the layout must still put the header first and TPAG before TXTR.
    w.Raw().Chunk(MakeTag("TXTR")).U32(0);
    w.Raw().Chunk(MakeTag("VARI")).U32(0);
    w.Raw().Chunk(MakeTag("EXTN")).U32(0);
    w.Raw().Chunk(MakeTag("TPAG")).U8(7); // odd length: padded
    w.Raw().Chunk(MakeTag("ZZZZ"));       // unknown tag, empty
    w.AddObject({.name = "Fish"});
    BuiltFile f(w);

    std::vector<std::string> tags;
    for (const DataChunk& c : f.container.chunks)
    {
        tags.push_back(DataTag_Text(c.tag));
        EXPECT_EQ(c.offset % 4, 0u) << tags.back();
        EXPECT_EQ(c.length % 4, 0u) << tags.back();
    }
    // Gives a tag's position in file order, or the number of tags when it is absent. That is why
    // comparing STRG with tags.size() is a test that the chunk exists.
    auto at = [&](const char* t) { return std::find(tags.begin(), tags.end(), t) - tags.begin(); };
    EXPECT_EQ(tags.front(), "GEN8");
    EXPECT_LT(at("GEN8"), at("VARI"));
    EXPECT_LT(at("GEN8"), at("EXTN"));
    EXPECT_LT(at("TPAG"), at("TXTR"));
    EXPECT_LT(at("STRG"), int(tags.size()));
    EXPECT_EQ(tags.back(), "ZZZZ");

    // An empty chunk is listed but does not count as present.
    EXPECT_EQ(f.container.chunks.back().length, 0u);
    EXPECT_EQ(f.container.Find(DataTag("ZZZZ")), nullptr);
    // The word at byte 4 is the container length without its own 8-byte header, so adding 8 must
    // give the size of the file.
    EXPECT_EQ(f.Word(4) + 8, f.bytes.size());
}

// Checks that equal texts share one copy and that each is laid out as a length word, characters on
// a 4-byte boundary and a closing zero. The empty text follows the same rules.
TEST(DataContainer, TextsAreStoredOnceWithTheirLengthBeforeThem)
{
    GameDataWriter w;
    w.header.gameName = "Brine";
    w.header.configName = "Brine"; // the same text from two fields
    w.AddObject({.name = "Brine"});
    w.AddObject({.name = ""});
    BuiltFile f(w);

    DataFirstPass pass;
    DataError error;
    ASSERT_TRUE(DataFile_ReadFirstPass(f.image, pass, error)) << error.Text();
    EXPECT_EQ(std::count(pass.strings.begin(), pass.strings.end(), "Brine"), 1);
    EXPECT_EQ(std::count(pass.strings.begin(), pass.strings.end(), ""), 1);
    // These are character pointers, so this compares addresses and not contents; two equal copies
    // would fail.
    EXPECT_EQ(pass.header.gameName, pass.header.configName); // one copy, so the same pointer
    for (std::string_view s : pass.strings)
    {
        // The views point into the file's own bytes, so the distance from the buffer start is the
        // text's file offset. The length word sits in the four bytes before it.
        uint64_t at = uint64_t(s.data() - reinterpret_cast<const char*>(f.bytes.data()));
        EXPECT_EQ(at % 4, 0u) << s;
        EXPECT_EQ(f.Word(at - 4), s.size());
        EXPECT_EQ(f.bytes[at + s.size()], 0);
    }
    // The object's name word points at the same characters as the header's.
    DataReader objt = f.Reader(DataTag("OBJT"));
    uint32_t entry = objt.PayloadList()[0];
    EXPECT_EQ(f.Word(entry), f.Word(f.Chunk(DataTag("GEN8")).Payload() + 40));
}

// Tries one byte too many and one too few. The length word inside the file is left alone, so only
// the real size disagrees with it.
TEST(DataContainer, SizeThatDisagreesWithTheContainerLengthIsRefused)
{
    GameDataWriter w;
    BuiltFile f(w);
    for (int delta : {1, -1})
    {
        std::vector<uint8_t> b = f.bytes;
        if (delta > 0)
            b.push_back(0);
        else
            b.pop_back();
        DataImage img(b.data(), b.size());
        DataContainer c;
        DataError e;
        EXPECT_FALSE(DataFile_ReadContainer(img, c, e));
        EXPECT_EQ(e.chunk, "FORM");
        char expected[128];
        // The message must match exactly: first the real size, then the length the container
        // claims, which is 8 less than the size of the unaltered file.
        snprintf(expected, sizeof expected, "Error attempting to load wad file with unexpected size %zu szFORM %u",
                 b.size(), f.Word(4));
        EXPECT_EQ(e.message, expected);
    }
}

TEST(DataContainer, MalformedContainersAreRefusedWithTheChunkNamed)
{
    GameDataWriter w;
    w.AddObject({.name = "Fish"});
    BuiltFile f(w);
    // Each case below starts as a copy of the whole file, so offsets taken from the intact
    // container fit the copies too.
    const DataChunk& objt = f.Chunk(DataTag("OBJT"));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* chunk;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}, "FORM"});
    cases.push_back({"not FORM", f.bytes, "FORM"});
    cases.back().bytes[0] = 'X';
    // A chunk whose length runs past the end of the file.
    cases.push_back({"chunk too long", f.bytes, "OBJT"});
    // The length word comes 4 bytes after the chunk's start. A length equal to the whole file
    // cannot fit, since the chunk does not begin at byte 0.
    PutWord(cases.back().bytes, objt.offset + 4, uint32_t(f.bytes.size()));
    // Trailing bytes too few for a chunk header (container length adjusted so the size check passes).
    cases.push_back({"cut chunk header", f.bytes, "FORM"});
    // A chunk header needs 8 bytes, a tag and a length, and these are 4. No chunk can be named
    // yet, so the error is laid on FORM.
    cases.back().bytes.insert(cases.back().bytes.end(), {'A', 'B', 'C', 'D'});
    PutWord(cases.back().bytes, 4, uint32_t(cases.back().bytes.size() - 8));
    // A length word of 0xFFFFFFFF must not wrap the walk around.
    cases.push_back({"huge length", f.bytes, "GEN8"});
    // Byte 12 is the length word of the first chunk: 8 bytes of container header, then 4 of tag.
    // GEN8 comes first, so it is the name expected.
    PutWord(cases.back().bytes, 12, 0xFFFFFFFF);

    for (const Case& c : cases)
    {
        DataImage img(c.bytes.data(), c.bytes.size());
        DataFirstPass pass;
        DataError e;
        EXPECT_FALSE(DataFile_ReadFirstPass(img, pass, e)) << c.what;
        EXPECT_EQ(e.chunk, c.chunk) << c.what << ": " << e.Text();
        EXPECT_FALSE(e.message.empty()) << c.what;
    }
}

TEST(DataContainer, BadTextOffsetInTheStringTableIsRefused)
{
    GameDataWriter w;
    BuiltFile f(w);
    std::vector<uint8_t> b = f.bytes;
    const DataChunk& strg = f.Chunk(DataTag("STRG"));
    // The word after the table's count is the offset of the first text. Two bytes before the end
    // there is no room for a 4-byte length, so the reader must check the range before reading it.
    PutWord(b, strg.Payload() + 4, uint32_t(b.size() - 2)); // first entry's length word near the end
    DataImage img(b.data(), b.size());
    DataFirstPass pass;
    DataError e;
    EXPECT_FALSE(DataFile_ReadFirstPass(img, pass, e));
    EXPECT_EQ(e.chunk, "STRG");
}

TEST(DataContainer, FirstPassNotesCodeAndLabelsResolveToFileOffsets)
{
    GameDataWriter w;
    gamedata::Label mark = w.Raw().NewLabel();
    auto& feat = w.Raw().Chunk(MakeTag("FEAT"));
    feat.U32(1);
    // The label is used before it is placed, so its value can be filled in only once the layout is
    // known. The mark falls at payload byte 8 and the added 4 makes 12, where 0xFEEDF00D is
    // written.
    feat.Offset(mark, 4);
    feat.Place(mark);
    feat.U32(0xDEADBEEF);
    feat.U32(0xFEEDF00D);
    BuiltFile f(w);
    EXPECT_EQ(f.Word(f.Chunk(DataTag("FEAT")).Payload() + 4), f.Chunk(DataTag("FEAT")).Payload() + 12);
    EXPECT_EQ(f.Word(f.Word(f.Chunk(DataTag("FEAT")).Payload() + 4)), 0xFEEDF00Du);

    DataFirstPass pass;
    DataError e;
    ASSERT_TRUE(DataFile_ReadFirstPass(f.image, pass, e));
    EXPECT_FALSE(pass.hasCode);

    GameDataWriter withCode;
    withCode.AddCode("pwl_Object_Fish_Create_0");
    BuiltFile g(withCode);
    // The same pass object is read into again, so hasCode has to go from false to true for the
    // second file.
    ASSERT_TRUE(DataFile_ReadFirstPass(g.image, pass, e));
    EXPECT_TRUE(pass.hasCode);
}

// Some misuse can be seen only at the end and some at once: a label that is used but never placed
// fails in Build, while placing one twice or asking for STRG throws at the call itself.
TEST(DataContainer, WriterRefusesMisuse)
{
    {
        GameDataWriter w;
        gamedata::Label never = w.Raw().NewLabel();
        w.Raw().Chunk(MakeTag("FEAT")).Offset(never);
        EXPECT_THROW(w.Build(), std::logic_error);
    }
    {
        GameDataWriter w;
        w.Build();
        // A writer can be built only once; another file needs a new writer.
        EXPECT_THROW(w.Build(), std::logic_error);
    }
    {
        GameDataWriter w;
        EXPECT_THROW(w.Raw().Chunk(MakeTag("STRG")), std::logic_error);
        // Here returns a label that is already placed, so placing it again must be refused.
        gamedata::Label l = w.Raw().Chunk(MakeTag("FEAT")).Here();
        EXPECT_THROW(w.Raw().Chunk(MakeTag("FEAT")).Place(l), std::logic_error);
    }
}

} // namespace

namespace
{

TEST(DataContainer, WriteFileReplacesTheTargetWhole)
{
    test_files::ScratchDir scratch;
    std::string dir = scratch.File("gamedata_write_file");
    std::filesystem::create_directories(dir);
    std::string path = dir + "/data.win";
    {
        // An older file is put at the target first, so the test covers replacing a file and not
        // just creating one.
        std::FILE* old = std::fopen(path.c_str(), "wb");
        std::fputs("an older file", old);
        std::fclose(old);
    }
    GameDataWriter w;
    w.header.gameName = "Written";
    w.WriteFile(path);

    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Sized from the file on disk, so any bytes left over from the older file would be read too
    // and make the container length disagree.
    std::vector<uint8_t> bytes(size_t(std::filesystem::file_size(path)));
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    DataImage image(bytes.data(), bytes.size());
    DataFirstPass pass;
    DataError e;
    ASSERT_TRUE(DataFile_ReadFirstPass(image, pass, e)) << e.Text();
    EXPECT_STREQ(pass.header.gameName, "Written");
    // No temporary file may stay beside the target after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    GameDataWriter nowhere;
    // WriteFile does not create missing directories; it reports the failure by throwing.
    EXPECT_THROW(nowhere.WriteFile(dir + "/missing/data.win"), std::runtime_error);
    std::filesystem::remove_all(dir);
}

} // namespace
