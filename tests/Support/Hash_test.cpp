// Tests of the CRC-32 and MurmurHash3 routines against zlib and the published MurmurHash3 vectors.
#include "Support/Support_Hash.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// Compares the CRC-32 routine with zlib over random bytes and MurmurHash3 with a table of known
// results. Further cases cover empty, null and negative-length input and the string helpers built
// on the same hashes.
TEST(Crc32, IsTheComplementOfZlibCrc)
{
    CRC32_InitTable();
    std::mt19937 rng(5);
    // The lengths include ones below four bytes, exact multiples of four and one just past 4096.
    for (int len : {1, 2, 3, 7, 64, 1000, 4097})
    {
        std::vector<unsigned char> bytes(len);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
        const uint32_t reference = static_cast<uint32_t>(crc32(0, bytes.data(), len));
        // zlib inverts the register at the end and this routine does not, so the results are
        // complements: zlib gives 0x352441C2 for "abc", and its complement is 0xCADBBE3D.
        EXPECT_EQ(CRC32_Compute(bytes.data(), len), ~reference) << len;
    }
    EXPECT_EQ(CRC32_Compute("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_ComputeString("abc"), 0xCADBBE3Du);
}

TEST(Crc32, EmptyAndNullGiveTheStartRegister)
{
    // With no bytes fed in, the register keeps its starting value of all ones, where zlib would
    // return 0.
    EXPECT_EQ(CRC32_ComputeString(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_ComputeString(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Compute("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Compute("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Compute(nullptr, 10), 0xFFFFFFFFu);
}

struct MurmurVector
{
    // A std::string carries its own length, so inputs made of zero bytes keep their size; from a
    // bare literal they would be empty.
    std::string data;
    uint32_t seed;
    uint32_t hash;
};

TEST(Murmur3, PublishedVectors)
{
    // The inputs cover whole blocks of four bytes and tails of one, two and three. The
    // 43-character sentence, for one, is ten blocks and a tail of three.
    const MurmurVector vectors[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7u},
        {"", 0xFFFFFFFFu, 0x81F16F39u},
        {std::string("\0\0\0\0", 4), 0, 0x2362F9DEu},
        {std::string("\0\0\0", 3), 0, 0x85F0B427u},
        {std::string("\0\0", 2), 0, 0x30F4C306u},
        {std::string("\0", 1), 0, 0x514E28B7u},
        {"\xff\xff\xff\xff", 0, 0x76293B50u},
        {"\x21\x43\x65\x87", 0, 0xF55B516Bu},
        {"\x21\x43\x65\x87", 0x5082EDEEu, 0x2362F9DEu},
        {"\x21\x43\x65", 0, 0x7E4A8634u},
        {"\x21\x43", 0, 0xA0F7B07Au},
        {"\x21", 0, 0x72661CF4u},
        {"aaaa", 0x9747B28Cu, 0x5A97808Au},
        {"aaa", 0x9747B28Cu, 0x283E0130u},
        {"aa", 0x9747B28Cu, 0x5D211726u},
        {"a", 0x9747B28Cu, 0x7FA09EA6u},
        {"abcd", 0x9747B28Cu, 0xF0478627u},
        {"abc", 0x9747B28Cu, 0xC84A62DDu},
        {"ab", 0x9747B28Cu, 0x74875592u},
        {"Hello, world!", 0x9747B28Cu, 0x24884CBAu},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x2FA826CDu},
        {"abc", 0, 0xB3DD93FAu},
    };
    for (const MurmurVector& v : vectors)
        EXPECT_EQ(MurmurHash3_x86_32(v.data.data(), static_cast<int>(v.data.size()), v.seed), v.hash)
            << "'" << v.data << "' seed " << v.seed;
}

TEST(Murmur3, HashStringAndEquality)
{
    EXPECT_EQ(Hash_String(""), 0u);
    // Null hashes like the empty text, yet the equality test below treats null as equal to null
    // alone.
    EXPECT_EQ(Hash_String(nullptr), 0u);
    EXPECT_EQ(Hash_String("abc"), 0xB3DD93FAu);
    EXPECT_TRUE(Hash_EqualString("spd", "spd"));
    EXPECT_FALSE(Hash_EqualString("spd", "spd2"));
    EXPECT_FALSE(Hash_EqualString("spd", nullptr));
    EXPECT_TRUE(Hash_EqualString(nullptr, nullptr));
}

} // namespace
