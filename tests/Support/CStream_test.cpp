// Tests of the in-memory byte stream: layout of numbers and texts, growth, hex text, bounds, zlib inflate.
#include "Base/CStream.h"

#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// ToHexText hands over a text that the caller must release with MemoryManager_Free. A stream
// without a buffer gives null, shown here as "<null>".
std::string Hex(const CStream& s)
{
    char* text = nullptr;
    s.ToHexText(&text);
    std::string result = text != nullptr ? text : "<null>";
    MemoryManager_Free(text);
    return result;
}

// Keeps a null text apart from an empty one, since ReadString can give either. The text belongs to
// the caller.
std::string ReadText(CStream& s)
{
    char* text = nullptr;
    s.ReadString(&text);
    std::string result = text != nullptr ? text : "<null>";
    MemoryManager_Free(text);
    return result;
}

TEST(CStream, WriteGrowsAndLaysOutLittleEndian)
{
    CStream s(0);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    s.WriteInt32(1);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(Hex(s), "01000000");

    CStream t(8);
    // The skipped bytes 0 to 5 read as zeros, which are the first twelve digits of the expected
    // text.
    t.Seek(6, 0);
    t.WriteInt32(0x11223344);
    // The write ends at byte 10, past the 8 available. GetSize gives the grown buffer, 16, not the
    // number of bytes written.
    EXPECT_EQ(t.GetSize(), 16);
    t.WriteInt64(-2);
    t.WriteReal(1.5);
    t.WriteString(nullptr);
    t.WriteString("hi");
    // The 36 bytes are the gap of 6, then 4, 8 and 8 for the numbers, 4 for the null text's zero
    // length, and 4 + 2 for "hi". No terminator is stored.
    EXPECT_EQ(Hex(t), "000000000000"
                      "44332211"
                      "FEFFFFFFFFFFFFFF"
                      "000000000000F83F"
                      "00000000"
                      "02000000"
                      "6869");
    EXPECT_EQ(t.WriteBytes("x", 0), 0);
    EXPECT_EQ(t.WriteBytes(nullptr, 3), 0);

    t.Seek(0, 0);
    EXPECT_EQ(t.ReadInt32(), 0);
    // The read before this one ended at 4, inside the gap, so the position must be set to 6 for
    // the values to line up.
    t.Seek(6, 0);
    EXPECT_EQ(t.ReadInt32(), 0x11223344);
    EXPECT_EQ(t.ReadInt64(), -2);
    EXPECT_EQ(t.ReadReal(), 1.5);
    EXPECT_EQ(ReadText(t), "<null>"); // length 0 gives a null text
    EXPECT_EQ(ReadText(t), "hi");
}

TEST(CStream, ReadsPastTheEndGiveZeroAndStayInside)
{
    CStream s(0);
    // The first four bytes are the number 7; the remaining 01 02 give 0x0201 because the low byte
    // comes first.
    s.ReadHexText("070000000102");
    ASSERT_EQ(s.GetSize(), 6);
    EXPECT_EQ(s.ReadInt32(), 7);
    // Two bytes left: the 64-bit read takes them into a zeroed word and moves to the end.
    EXPECT_EQ(s.ReadInt64(), 0x0201);
    EXPECT_EQ(s.GetPosition(), 6);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.GetPosition(), 6);
    char dest[8];
    EXPECT_EQ(s.ReadBytes(dest, 8), 0);
    EXPECT_EQ(s.ReadBytes(nullptr, 8), 0);

    // Seek does not check bounds; reads and writes at a negative position are refused.
    EXPECT_EQ(s.Seek(-10, 2), -4);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.GetPosition(), -4);
    s.WriteInt32(5);
    EXPECT_EQ(s.WriteBytes("abc", 3), 0);
    // The refused writes neither grew the buffer nor moved the position.
    EXPECT_EQ(s.GetSize(), 6);
    s.Seek(2, 1);
    EXPECT_EQ(s.Seek(0, 1), -2);
    EXPECT_EQ(s.Seek(3, 7), -2); // unknown origin leaves the position
}

TEST(CStream, ReadStringWithHostileLengths)
{
    CStream s(0);
    // The first word is 0x7FFFFFFF, followed by just 3 + 4 = 7 bytes.
    s.ReadHexText("FFFFFF7F"
                  "616263"
                  "FBFFFFFF");
    // The length says 2 GB; only the bytes that are there are taken (the -5 word included).
    char* text = nullptr;
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    // Comparing 8 bytes takes in the literal's own terminator, so this also checks that the 7
    // bytes taken are followed by a zero.
    EXPECT_EQ(std::memcmp(text, "abc\xFB\xFF\xFF\xFF", 8), 0);
    MemoryManager_Free(text);
    EXPECT_EQ(s.GetPosition(), s.GetSize());

    CStream neg(0);
    // The length word is -5. Such a text reads as null and only the word itself is consumed, so
    // the position stops at 4 with six bytes unread.
    neg.ReadHexText("FBFFFFFF"
                    "616263646566");
    EXPECT_EQ(ReadText(neg), "<null>");
    EXPECT_EQ(neg.GetPosition(), 4);

    CStream shortLength(0);
    shortLength.ReadHexText("0200");
    EXPECT_EQ(ReadText(shortLength), ""); // length word cut short: 2, with no bytes after it
    EXPECT_EQ(shortLength.GetPosition(), 2);
}

TEST(CStream, HexText)
{
    CStream s(0);
    // Digits of either case are accepted, while ToHexText writes capitals. Loading sets the
    // position to 0, so the bytes can be read at once.
    s.ReadHexText("0aFF");
    EXPECT_EQ(s.GetSize(), 2);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.ReadInt32(), 0xFF0A); // partial read at the end takes the two bytes
    EXPECT_EQ(Hex(s), "0AFF");

    // The odd last digit has no partner and is dropped: "0a1" gives the single byte 0x0A.
    s.ReadHexText("0a1");
    EXPECT_EQ(s.GetSize(), 1);
    EXPECT_EQ(s.GetBuffer()[0], 0x0A);
    // An empty or null text leaves the earlier contents in place, unlike "xyz" below, which has no
    // valid pair and leaves the stream without a buffer.
    s.ReadHexText("");
    EXPECT_EQ(s.GetSize(), 1);
    s.ReadHexText(nullptr);
    EXPECT_EQ(s.GetSize(), 1);
    s.ReadHexText("xyz");
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(Hex(s), "<null>");

    // A position moved past the end by Seek writes out only the buffer.
    CStream t(2);
    t.Seek(100, 0);
    EXPECT_EQ(Hex(t), "0000");

    uint8_t borrowed[3] = {1, 2, 3};
    CStream view(borrowed, 3);
    view.ReadHexText("ABCD");
    // Loading new contents gives the view a buffer of its own, so it no longer depends on the
    // caller's array.
    EXPECT_FALSE(view.IsBorrowed());
    EXPECT_EQ(borrowed[0], 1); // the owner's bytes are never rewritten
    EXPECT_EQ(view.GetSize(), 2);
}

TEST(CStream, BorrowedViewCopiesBeforeGrowing)
{
    uint8_t bytes[4] = {9, 8, 7, 6};
    CStream view(bytes, 4);
    // At the end of the borrowed array the next write needs 4 more bytes, which the array cannot
    // supply. The stream moves to its own copy, 4 + 4 = 8 bytes.
    view.Seek(0, 2);
    view.WriteInt32(1);
    EXPECT_FALSE(view.IsBorrowed());
    EXPECT_EQ(view.GetSize(), 8);
    EXPECT_EQ(Hex(view), "0908070601000000");
    EXPECT_EQ(bytes[3], 6);
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data)
{
    // compressBound gives the worst case; compress then stores the real length in size, and the
    // resize cuts off the unused tail.
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), data.size()), Z_OK);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Sample(size_t n)
{
    std::mt19937 rng(11);
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>((rng() % 7) + 'a'); // compressible, not trivial
    return data;
}

TEST(CStream, ZDecompressRoundTripsZlibCompress)
{
    for (size_t n : {size_t(1), size_t(1000), size_t(200000)})
    {
        const std::vector<uint8_t> data = Sample(n);
        const std::vector<uint8_t> packed = Compress(data);
        CStream s(0);
        // The block sits between two known numbers. ZDecompress reads the length at the current
        // position and then that many bytes, so reading 456 afterwards proves it stopped exactly
        // at the block's end.
        s.WriteInt32(123);
        s.WriteInt32(static_cast<int32_t>(packed.size()));
        s.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
        s.WriteInt32(456);
        s.Seek(0, 0);
        EXPECT_EQ(s.ReadInt32(), 123);
        // The caller owns the returned stream, hence the unique_ptr.
        std::unique_ptr<CStream> out(s.ZDecompress());
        ASSERT_NE(out, nullptr) << n;
        EXPECT_EQ(out->GetPosition(), 0);
        // The output buffer may be larger than the data, so only the first n bytes are compared.
        ASSERT_GE(out->GetSize(), static_cast<int32_t>(n));
        EXPECT_EQ(std::memcmp(out->GetBuffer(), data.data(), n), 0);
        EXPECT_EQ(s.ReadInt32(), 456); // the position moved past the block
    }
}

TEST(CStream, ZDecompressWithLengthZeroTakesTheWholeBuffer)
{
    const std::vector<uint8_t> data = Sample(5000);
    const std::vector<uint8_t> packed = Compress(data);
    CStream s(0);
    s.WriteBytes(packed.data(), static_cast<int64_t>(packed.size())); // position at the end: the length reads 0
    std::unique_ptr<CStream> out(s.ZDecompress());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out->GetBuffer(), data.data(), data.size()), 0);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST(CStream, BrokenCompressedDataIsRefused)
{
    const std::vector<uint8_t> packed = Compress(Sample(50000));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t length;
        int inflateResult;
    };
    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> garbage = packed;
    // Flipping the first header byte turns zlib's usual 0x78 into 0x87, whose low four bits no
    // longer name the deflate method.
    garbage[0] ^= 0xFF;
    const Case cases[] = {
        {"truncated", truncated, static_cast<int32_t>(truncated.size()), Z_DATA_ERROR},
        {"bad header", garbage, static_cast<int32_t>(garbage.size()), Z_DATA_ERROR},
        {"length past the end", truncated, 0x7FFFFFF0, Z_DATA_ERROR},
        {"negative length", packed, -100, Z_OK}, // the bytes are fine; the length is not
    };
    for (const Case& c : cases)
    {
        // Each case runs twice: here with a length word in front, and below as bare bytes through
        // Inflate, which reads no length and returns a zlib code. For the negative length,
        // Inflate's Z_OK shows that the length alone causes the refusal.
        CStream s(0);
        s.WriteInt32(c.length);
        s.WriteBytes(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        s.Seek(0, 0);
        EXPECT_EQ(s.ZDecompress(), nullptr) << c.name;

        CStream raw(0);
        raw.WriteBytes(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        raw.Seek(0, 0);
        CStream out(0);
        EXPECT_EQ(raw.Inflate(&out), c.inflateResult) << c.name;
    }
}

} // namespace
