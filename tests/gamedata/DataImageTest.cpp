// The reader base refuses every read outside the image with an error naming the chunk, and reads good data in place.
#include "DataFile/DataImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// A little image built by hand: words appended at known offsets.
struct Image
{
    std::vector<uint8_t> bytes;
    uint32_t Put(uint32_t v)
    {
        uint32_t at = uint32_t(bytes.size());
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &v, 4);
        return at;
    }
    // A text as the file stores it; returns the offset of its first character.
    uint32_t PutText(const char* s, bool terminate = true)
    {
        uint32_t n = uint32_t(std::strlen(s));
        Put(n);
        uint32_t at = uint32_t(bytes.size());
        bytes.insert(bytes.end(), s, s + n);
        if (terminate) bytes.push_back(0);
        while (bytes.size() % 4)
            bytes.push_back(terminate ? 0 : 'x');
        return at;
    }
    DataImage View() const { return DataImage(bytes.data(), bytes.size()); }
};

constexpr uint32_t kOBJT = DataTag("OBJT");

TEST(DataReader, ReadsValuesInPlaceAndRefusesReadsPastTheEnd)
{
    Image img;
    img.Put(0x11223344);
    img.Put(0xAABBCCDD);
    DataReader r(img.View(), kOBJT, 0, 8);
    EXPECT_EQ(r.U32(0), 0x11223344u);
    EXPECT_EQ(r.U16(4), 0xCCDDu);
    EXPECT_EQ(r.U8(7), 0xAAu);
    EXPECT_EQ(r.U64(0), 0xAABBCCDD11223344ull);
    EXPECT_TRUE(r.Ok());

    EXPECT_EQ(r.U32(5), 0u); // straddles the end
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().chunk, "OBJT");
    EXPECT_NE(r.Error().Text().find("chunk OBJT:"), std::string::npos) << r.Error().Text();
    // The first error sticks; later good reads yield 0.
    std::string first = r.Error().message;
    EXPECT_EQ(r.U32(0), 0u);
    EXPECT_EQ(r.U8(1000000), 0u);
    EXPECT_EQ(r.Error().message, first);
}

TEST(DataReader, OffsetsNearTheTopOfTheRangeDoNotWrapAround)
{
    Image img;
    img.Put(1);
    for (uint64_t offset : {uint64_t(UINT32_MAX), uint64_t(UINT32_MAX) - 2, UINT64_MAX - 3, UINT64_MAX})
    {
        DataReader r(img.View(), kOBJT, 0, 4);
        EXPECT_EQ(r.U32(offset), 0u);
        EXPECT_FALSE(r.Ok()) << offset;
    }
    DataReader r(img.View(), kOBJT, 0, 4);
    EXPECT_EQ(r.Pointer(2, UINT64_MAX), nullptr);
    EXPECT_FALSE(r.Ok());
}

TEST(DataReader, PayloadWordsStayInsideThePayload)
{
    Image img;
    for (uint32_t i = 0; i < 4; ++i)
        img.Put(i + 10);
    DataReader r(img.View(), DataTag("GEN8"), 4, 8); // words 1 and 2 of the image
    EXPECT_EQ(r.PayloadWord(0), 11u);
    EXPECT_EQ(r.PayloadWord(1), 12u);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.PayloadWord(2), 0u); // exists in the image, but not in this payload
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().chunk, "GEN8");
}

TEST(DataReader, PayloadOutsideTheImageIsRefusedAtOnce)
{
    Image img;
    img.Put(0);
    DataReader r(img.View(), kOBJT, 2, 8);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.PayloadWord(0), 0u);
}

TEST(DataReader, TextsAreCheckedForTheirLengthWordAndTerminator)
{
    Image img;
    img.Put(0); // so that no text starts at offset 0
    uint32_t good = img.PutText("Fish");
    uint32_t empty = img.PutText("");
    uint32_t unterminated = img.PutText("Boat", false);
    uint32_t tooLong = img.Put(1000) + 4;
    img.Put(0x61616161);

    DataReader r(img.View(), kOBJT, 0, img.bytes.size());
    EXPECT_STREQ(r.Text(good), "Fish");
    EXPECT_EQ(r.TextView(good), "Fish");
    EXPECT_EQ(r.TextView(empty), "");
    EXPECT_NE(r.Text(empty), nullptr);
    EXPECT_EQ(r.Text(0), nullptr); // "none" is not an error
    EXPECT_TRUE(r.Ok());

    struct Bad
    {
        uint32_t offset;
        const char* why;
    };
    for (Bad b : {Bad{unterminated, "NUL"}, Bad{tooLong, "past the end"}, Bad{2, "length word"},
                  Bad{uint32_t(img.bytes.size()) + 4, "length word"}, Bad{UINT32_MAX, "length word"}})
    {
        DataReader bad(img.View(), kOBJT, 0, img.bytes.size());
        EXPECT_EQ(bad.Text(b.offset), nullptr) << b.offset;
        ASSERT_FALSE(bad.Ok()) << b.offset;
        EXPECT_NE(bad.Error().message.find(b.why), std::string::npos) << bad.Error().message;
    }
}

TEST(DataReader, CountedTablesMustFitWhole)
{
    Image img;
    img.Put(2);
    img.Put(40);
    img.Put(44);
    img.Put(0xFFFFFFFF); // a count far past anything
    DataReader r(img.View(), kOBJT, 0, 12);
    OffsetList list = r.PayloadList();
    ASSERT_TRUE(r.Ok());
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], 40u);
    EXPECT_EQ(list[1], 44u);
    EXPECT_EQ(list[2], 0u); // past the count: nothing read

    OffsetList huge = r.List(12);
    EXPECT_EQ(huge.Count(), 0u);
    EXPECT_FALSE(r.Ok());

    // The chunk's own table may not run into the next chunk even when the image goes on.
    Image two;
    two.Put(3);
    two.Put(1);
    two.Put(2);
    two.Put(3);
    DataReader shortChunk(two.View(), kOBJT, 0, 12);
    EXPECT_EQ(shortChunk.PayloadList().Count(), 0u);
    EXPECT_FALSE(shortChunk.Ok());
}

TEST(DataCursor, ReadsInOrderAndStopsAtItsEnd)
{
    Image img;
    img.Put(7);
    img.Put(0x3F800000); // 1.0f
    img.Put(1);
    img.Put(99);
    img.Put(5);
    DataReader r(img.View(), kOBJT, 0, img.bytes.size());
    DataCursor c = r.PayloadCursor();
    EXPECT_EQ(c.U32(), 7u);
    EXPECT_EQ(c.F32(), 1.0f);
    OffsetList l = c.List();
    ASSERT_EQ(l.Count(), 1u);
    EXPECT_EQ(l[0], 99u);
    EXPECT_EQ(c.Position(), 16u);
    EXPECT_EQ(c.U32(), 5u);
    EXPECT_EQ(c.Remaining(), 0u);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(c.U32(), 0u);
    EXPECT_FALSE(r.Ok());

    // A cursor with a nearer end refuses what the image would still allow.
    DataReader r2(img.View(), kOBJT, 0, img.bytes.size());
    DataCursor near = r2.Cursor(0, 6);
    near.U32();
    near.U32();
    EXPECT_FALSE(r2.Ok());
}

TEST(DataTag, NamesPrintableTagsAndHexForOthers)
{
    EXPECT_EQ(DataTag("GEN8"), 0x384E4547u);
    EXPECT_EQ(DataTag_Text(DataTag("TAGS")), "TAGS");
    EXPECT_EQ(DataTag_Text(0x00414141), "0x00414141");
}

} // namespace
