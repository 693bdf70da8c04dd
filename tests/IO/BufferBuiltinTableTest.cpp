// The byte-buffer built-ins not called elsewhere, called by name as the start-up registers them: pokes read back by
// peeks, digests and the CRC of a range, kinds, type widths, the data address, Base64 into a buffer, ranges saved and
// loaded through the save area, and decompression.
#include "IOTestFixture.h"

#include <string>

namespace
{

using BufferByName = IOTest;

constexpr double kFixed = 0, kGrow = 1, kU8 = 1, kS16 = 4, kU32 = 5;

TEST_F(BufferByName, PokesDigestsKindsAndWidths)
{
    const double b = Num("buffer_create", {16, kFixed, 1});
    // Pokes: no alignment, the position stays; out of range, negative offsets and unknown types write nothing.
    const struct
    {
        double offset, type, value;
    } pokes[] = {
        {0, kU8, 'a'}, {1, kU8, 'b'}, {2, kU8, 'c'}, {16, kU8, 1},
        {15, kS16, 7}, {-1, kU8, 1},  {8, 99, 1},    {12, kU32, 0xDEADBEEF},
    };
    for (const auto& p : pokes)
    {
        EXPECT_TRUE(CallBuiltin("buffer_poke", {b, p.offset, p.type, p.value}).Is(ValueKind::Undefined));
        EXPECT_EQ(Num("buffer_tell", {b}), 0);
    }
    const double peeks[][3] = {{0, kU8, 'a'}, {2, kU8, 'c'}, {8, kU8, 0}, {15, kU8, 0xDE}, {3, kU8, 0}};
    for (const auto& p : peeks)
        EXPECT_EQ(Num("buffer_peek", {b, p[0], p[1]}), p[2]) << p[0];
    EXPECT_EQ(Num("buffer_peek", {b, 12, kU32}), double(0xDEADBEEFu));

    // "abc" at 0: the published digests; the CRC register without its final inversion.
    EXPECT_EQ(CallBuiltin("buffer_md5", {b, 0, 3}).Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallBuiltin("buffer_sha1", {b, 0, 3}).Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Num("buffer_crc32", {b, 0, 3}), double(~0x352441C2u));

    // Kinds, also of what is no buffer (without a message).
    const double g = Num("buffer_create", {4, kGrow, 1});
    TakeError();
    const struct
    {
        ScopedValue buffer;
        double kind;
    } kinds[] = {{b, kFixed}, {g, kGrow}, {b + 50, -1}, {Undef(), -1}};
    for (const auto& k : kinds)
        EXPECT_EQ(Num("buffer_get_type", {k.buffer}), k.kind);
    EXPECT_EQ(TakeError(), "");

    // Widths of the types: fixed ones, 0 for strings, text and anything else.
    const double widths[][2] = {{1, 1}, {2, 1}, {3, 2},  {4, 2},  {5, 4},  {6, 4},  {7, 2},
                                {8, 4}, {9, 8}, {10, 1}, {11, 0}, {12, 8}, {13, 0}, {99, 0}};
    for (const auto& w : widths)
        EXPECT_EQ(Num("buffer_sizeof", {w[0]}), w[1]) << w[0];

    // The data address: a value that is not nothing; a bad handle is a runtime error.
    EXPECT_FALSE(CallBuiltin("buffer_get_address", {b}).Is(ValueKind::Undefined));
    CallBuiltin("buffer_get_address", {b + 50});
    EXPECT_EQ(TakeError(), "Illegal Buffer Index " + std::to_string(int(b) + 50));
}

TEST_F(BufferByName, Base64RangesThroughTheSaveAreaAndDecompression)
{
    const double b = Num("buffer_create", {8, kFixed, 1});
    CallBuiltin("buffer_poke", {b, 0, kU8, 'a'});
    // "xyz" decoded in at offset 4.
    EXPECT_TRUE(CallBuiltin("buffer_base64_decode_ext", {b, "eHl6", 4}).Is(ValueKind::Undefined));
    EXPECT_EQ(Num("buffer_peek", {b, 4, kU8}), 'x');
    EXPECT_EQ(Num("buffer_peek", {b, 6, kU8}), 'z');

    // Bytes 4..5 saved as a file; loaded at offset 3 of a grow buffer, which grows to exactly 5 bytes.
    EXPECT_TRUE(CallBuiltin("buffer_save_ext", {b, "part.bin", 4, 2}).Is(ValueKind::Undefined));
    const double g = Num("buffer_create", {1, kGrow, 1});
    EXPECT_TRUE(CallBuiltin("buffer_load_ext", {g, "part.bin", 3}).Is(ValueKind::Undefined));
    EXPECT_EQ(Num("buffer_get_size", {g}), 5);
    EXPECT_EQ(Num("buffer_peek", {g, 3, kU8}), 'x');
    EXPECT_EQ(Num("buffer_peek", {g, 4, kU8}), 'y');
    // A file that is not there leaves the buffer alone.
    CallBuiltin("buffer_load_ext", {g, "nowhere.bin", 0});
    EXPECT_EQ(Num("buffer_get_size", {g}), 5);

    // Compressed and back: the same bytes in a new buffer of the source's kind.
    const double packed = Num("buffer_compress", {b, 0, -1});
    ASSERT_GE(packed, 0);
    const double unpacked = Num("buffer_decompress", {packed});
    ASSERT_GE(unpacked, 0);
    EXPECT_EQ(Num("buffer_get_type", {unpacked}), kFixed);
    // The used part of the source (up to "z" at 6) came back.
    EXPECT_EQ(Num("buffer_get_size", {unpacked}), 7);
    EXPECT_EQ(CallBuiltin("buffer_md5", {unpacked, 0, 7}).Text(), CallBuiltin("buffer_md5", {b, 0, 7}).Text());
    // Bytes that are not a compressed stream give no buffer; nor does a bad handle, with its own message.
    EXPECT_EQ(Num("buffer_decompress", {b}), -1);
    EXPECT_EQ(Num("buffer_decompress", {b + 50}), -1);
    EXPECT_EQ(TakeError(), "Error in buffer_decompress(): Illegal Buffer Index");
}

} // namespace
