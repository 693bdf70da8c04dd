// Byte buffers: the typed encoding, alignment, growth and the ring of wrap buffers, ranges, fills, hashes, zlib and
// files, through the buffer object and through the 41 built-ins the real start-up registers.
#include "IOTestFixture.h"
#include "support/ConsoleLines.h"

#include "Buffer/IBuffer.h"
#include "Function/Function_Buffer.h"
#include "Platform/MemoryManager.h"
#include "VM/VM_Exec.h"
#include "Support/DS_Map.h"

#include <zlib.h>

#include <cmath>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{

// Checks byte buffers from two sides: IBuffer objects used directly, and the built-ins called by
// name, whose errors are read back as text with TakeError. Reads and writes share one position, so
// a test seeks back before it reads what it wrote. Buffer_Get turns a built-in's handle into the
// object, to look at its bytes and sizes. Async saves and loads wait as records on g_HttpRequests
// until RunAsyncPhase steps, delivers and deletes them.
ScopedValue WriteItem(IBuffer& b, BufferType t, ScopedValue v)
{
    b.Write(t, &v);
    return v;
}

} // namespace

TEST(BufferObject, AlignmentGrowthAndFixedLimits)
{
    // A grow buffer of capacity 1 and alignment 4: the second byte lands at offset 4 and the capacity is 8.
    IBuffer grow(1, BufferKind::Grow, 4);
    WriteItem(grow, BufferType::U8, 1);
    WriteItem(grow, BufferType::U8, 2);
    EXPECT_EQ(grow.Data()[4], 2);
    EXPECT_EQ(grow.Capacity(), 8);

    IBuffer fixed(8, BufferKind::Fixed, 1);
    fixed.Seek(0, 6);
    ScopedValue v = 7;
    // 6 + 4 = 10 is past the capacity of 8, so nothing is written and the position stays at 6.
    EXPECT_EQ(fixed.Write(BufferType::S32, &v), -2);
    EXPECT_EQ(fixed.Tell(), 6);
    ScopedValue out;
    // A read that does not fit answers -1 but still sets the output, here to -3.
    EXPECT_EQ(fixed.Read(BufferType::S32, &out), -1);
    EXPECT_EQ(out.ToReal(), -3);

    IBuffer aligned(8, BufferKind::Fixed, 8);
    aligned.Seek(0, 6);
    // Alignment comes before the bounds check: 6 is rounded up to 8, the four bytes do not fit
    // there, and the position stays at 8 although the write failed.
    EXPECT_EQ(aligned.Write(BufferType::S32, &v), -2);
    EXPECT_EQ(aligned.Tell(), 8);

    IBuffer hundred(100, BufferKind::Fixed, 1);
    WriteItem(hundred, BufferType::U64, 1);
    WriteItem(hundred, BufferType::U16, 1);
    // 100 - 3 = 97, although only 10 bytes were written.
    EXPECT_EQ(hundred.Seek(2, 3), 97) << "seeking from the end counts from the capacity";
}

TEST(BufferObject, WrapBuffersKeepTheStreamAlignmentAcrossTheEnd)
{
    IBuffer ring(10, BufferKind::Wrap, 4);
    // The values go to stream offsets 0, 4 and 8. The third fills data offsets 8 and 9, then wraps
    // into 0 and 1, which leaves the position at 2.
    for (int i = 1; i <= 3; ++i)
        WriteItem(ring, BufferType::S32, 0x01010101 * i);
    EXPECT_EQ(ring.Tell(), 2);
    // 10 is not a multiple of 4, so a data offset alone does not tell what is aligned. m_phase
    // equals the 2 left over from 10 / 4. Position 2 is stream offset 12, already aligned, so the
    // next write lands there; rounding the bare 2 up would give 4.
    EXPECT_EQ(ring.m_phase, 2);
    EXPECT_EQ(ring.Data()[8], 3);
    EXPECT_EQ(ring.Data()[1], 3);
    WriteItem(ring, BufferType::S32, 0x04040404);
    EXPECT_EQ(ring.Data()[2], 4) << "stream offset 12 is data offset 2";
    // Sixteen bytes were written in all, but the used size stops at the capacity.
    EXPECT_EQ(ring.UsedSize(), 10);

    // Reading back across the end, and peeks that wrap.
    ring.Seek(0, 8);
    ScopedValue out;
    ASSERT_EQ(ring.Read(BufferType::S32, &out), 0);
    EXPECT_EQ(out.ToInt64(), 0x03030303);
    // Takes the byte at 9 and then the one at 0, both from the third value.
    ring.Peek(9, BufferType::U16, &out);
    EXPECT_EQ(out.ToInt64(), 0x0303);

    IBuffer fixed(8, BufferKind::Fixed, 1);
    ScopedValue untouched = 42;
    // 7 + 2 is past the end. Unlike the failed Read on a fixed buffer, a failed Peek leaves the
    // output as it was.
    fixed.Peek(7, BufferType::U16, &untouched);
    EXPECT_EQ(untouched.ToReal(), 42);
}

TEST(BufferObject, EveryTypeRoundTripsLittleEndian)
{
    // in and out differ where the type cannot hold the value: 300 as U8 keeps its low byte, 300 -
    // 256 = 44; 65520 as F16 rounds past the largest half, 65504, to infinity; Bool turns 5 into
    // 1.
    const struct
    {
        BufferType type;
        double in, out;
        const char* bytes;
    } rows[] = {
        {BufferType::U8, 300, 44, "\x2c"},
        {BufferType::S8, -2, -2, "\xfe"},
        {BufferType::U16, 65535, 65535, "\xff\xff"},
        {BufferType::S16, -300, -300, "\xd4\xfe"},
        {BufferType::U32, 4294967295.0, 4294967295.0, "\xff\xff\xff\xff"},
        {BufferType::S32, -5, -5, "\xfb\xff\xff\xff"},
        {BufferType::F16, 1.5, 1.5, "\x00\x3e"},
        {BufferType::F16, 65520, INFINITY, "\x00\x7c"},
        {BufferType::F32, 0.25, 0.25, "\x00\x00\x80\x3e"},
        {BufferType::F64, -2, -2, "\x00\x00\x00\x00\x00\x00\x00\xc0"},
        {BufferType::Bool, 5, 1, "\x01"},
    };
    for (const auto& r : rows)
    {
        IBuffer b(0, BufferKind::Grow, 1);
        WriteItem(b, r.type, r.in);
        const int32_t width = Buffer_TypeSize(r.type);
        // Both strings get an explicit length because many of the expected bytes are zeros, at
        // which a plain C string would end.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), size_t(width)),
                  std::string(r.bytes, size_t(width)))
            << int(r.type);
        b.Seek(0, 0);
        ScopedValue out;
        ASSERT_EQ(b.Read(r.type, &out), 0);
        EXPECT_EQ(out.ToReal(), r.out) << int(r.type);
    }
    IBuffer b(0, BufferKind::Grow, 1);
    WriteItem(b, BufferType::String, "ab");
    WriteItem(b, BufferType::Text, "cd");
    // String writes its own closing zero but Text does not, so this byte is what ends "cd" when it
    // is read back.
    WriteItem(b, BufferType::U8, 0);
    b.Seek(0, 0);
    ScopedValue s;
    b.Read(BufferType::String, &s);
    EXPECT_EQ(s.Text(), "ab");
    b.Read(BufferType::Text, &s);
    EXPECT_EQ(s.Text(), "cd");
    // NaN becomes a quiet NaN. 6.103515625e-05 is 2^-14, the smallest normal half. -1e-9 is too
    // small even for a subnormal and becomes zero, but keeps its sign bit.
    EXPECT_EQ(Buffer_HalfFromDouble(NAN), 0x7E00);
    EXPECT_EQ(Buffer_HalfFromDouble(6.103515625e-05), 0x0400);
    EXPECT_EQ(Buffer_HalfFromDouble(-1e-9), 0x8000);
}

TEST(BufferObject, CopiesClipAndWrap)
{
    const uint8_t source[] = {1, 2, 3, 4, 5, 6};
    IBuffer fixed(4, BufferKind::Fixed, 1);
    // -1 takes all six source bytes, but only two fit from offset 2. The result is the offset
    // where the copy ended, 2 + 2 = 4, not the number of bytes.
    EXPECT_EQ(Buffer_CopyMemoryIn(&fixed, source, 6, 0, -1, 2, true, false, false), 4);
    EXPECT_EQ(fixed.Data()[3], 2);
    // Offset 4 is already the end of the fixed buffer, so not one byte fits and the answer is -1.
    EXPECT_EQ(Buffer_CopyMemoryIn(&fixed, source, 6, 0, 2, 4, true, false, false), -1);

    IBuffer ring(4, BufferKind::Wrap, 1);
    // Six bytes from offset 3 end at 9, which is 1 in a ring of 4. The last two, 5 and 6,
    // overwrite the 1 and 2 written first at offsets 3 and 0.
    EXPECT_EQ(Buffer_CopyMemoryIn(&ring, source, 6, 0, 6, 3, true, true, false), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring.Data()), 4), std::string("\x06\x03\x04\x05", 4));

    IBuffer grow(0, BufferKind::Grow, 1);
    // From source offset 4 only two bytes are left, so the copy to offset 10 ends at 12 and the
    // buffer grows to just that.
    EXPECT_EQ(Buffer_CopyMemoryIn(&grow, source, 6, 4, -1, 10, true, false, false), 12);
    EXPECT_EQ(grow.Capacity(), 12);
    EXPECT_EQ(grow.UsedSize(), 12);
}

TEST(BufferObject, FillLaysAlignedValuesAndZeroGaps)
{
    IBuffer b(10, BufferKind::Fixed, 4);
    // The pattern tells bytes that Fill leaves alone from bytes it sets to zero.
    std::memset(b.m_data, 0xAA, 10);
    ScopedValue v = 0x11;
    // Offset 1 is rounded up to 4 and the skipped bytes 1 to 3 are zeroed. The two-byte value goes
    // to 4 and 8, with a zeroed gap at 6 and 7. Byte 0 lies before the start and keeps 0xAA.
    b.Fill(1, -1, BufferType::U16, &v, 0, true);
    const uint8_t expect[] = {0xAA, 0, 0, 0, 0x11, 0, 0, 0, 0x11, 0};
    EXPECT_EQ(0, std::memcmp(b.Data(), expect, 10));
    EXPECT_EQ(b.UsedSize(), 10);
}

TEST(BufferObject, HashesAndCompressionAgreeWithTheLibraries)
{
    IBuffer b(0, BufferKind::Grow, 1);
    for (char c : std::string("abc"))
        WriteItem(b, BufferType::U8, c);
    ScopedValue crc, md5, sha1;
    b.Crc32(&crc, 0, 3);
    // The usual CRC-32 of "abc" is 0x352441C2; this is its complement, because the final inversion
    // is left out.
    EXPECT_EQ(uint32_t(crc.ToReal()), 0xCADBBE3Du);
    b.Md5(&md5, 0, 3);
    EXPECT_EQ(md5.Text(), "900150983cd24fb0d6963f7d28e17f72");
    b.Sha1(&sha1, 0, 3);
    EXPECT_EQ(sha1.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");

    int32_t packed = 0, unpacked = 0;
    uint8_t* z = b.Compress(0, -1, &packed);
    ASSERT_NE(z, nullptr);
    IBuffer zb(z, packed, BufferKind::Grow, 1, true);
    // Decompress reads as far as the used size, so it is set by hand here, and lowering it further
    // down cuts the stream short.
    zb.m_usedSize = packed;
    uint8_t* plain = zb.Decompress(&unpacked);
    ASSERT_EQ(unpacked, 3);
    EXPECT_EQ(0, std::memcmp(plain, "abc", 3));
    MemoryManager_Free(plain);

    // A truncated stream and garbage give nothing.
    zb.m_usedSize = packed - 3;
    EXPECT_EQ(zb.Decompress(&unpacked), nullptr);
    IBuffer empty(4, BufferKind::Fixed, 1);
    // Nothing was written, so the used size is 0 and there is nothing to compress despite the
    // capacity of 4.
    EXPECT_EQ(empty.Compress(0, -1, &packed), nullptr);
}

// ---- Built-ins ----

TEST_F(IOTest, BufferBuiltinsAreRegisteredInTheirOrder)
{
    int count = 0;
    const char* const* names = Buffer_BuiltinNames(&count);
    ASSERT_EQ(count, 41);
    int32_t first = -1;
    ASSERT_TRUE(Builtin_Resolve("buffer_create", &first));
    for (int i = 0; i < count; ++i)
    {
        int32_t id = -1;
        ASSERT_TRUE(Builtin_Resolve(names[i], &id)) << names[i];
        // Each id has to be the first one plus the place in the list, so a built-in registered out
        // of turn or in between fails here.
        EXPECT_EQ(id, first + i) << names[i];
    }
}

TEST_F(IOTest, HandlesAreReusedAndMisuseIsReported)
{
    const double a = Num("buffer_create", {4, 0, 1});
    Num("buffer_create", {4, 0, 1});
    Num("buffer_create", {4, 0, 1});
    Call("buffer_delete", {a});
    // The freed handle is given out again before a new one, even for a buffer of another kind.
    EXPECT_EQ(Num("buffer_create", {4, 1, 1}), a);
    EXPECT_TRUE(Errors().empty());

    EXPECT_EQ(Num("buffer_create", {-1, 0, 1}), -1);
    EXPECT_EQ(TakeError(), "buffer_create: Illegal size -1");
    EXPECT_EQ(Num("buffer_create", {4, 9, 1}), -1);
    EXPECT_NE(TakeError().find("Unknown buffer type"), std::string::npos);
    EXPECT_EQ(Num("buffer_read", {77, 1}), 0);
    EXPECT_EQ(TakeError(), "Illegal Buffer Index 77");
    // Deleting an unknown handle is silent, while reading from one is an error.
    Call("buffer_delete", {77});
    EXPECT_EQ(TakeError(), "");

    Num("buffer_seek", {a, 0, 6});
    Call("buffer_resize", {a, 8});
    // Type 9 is eight bytes wide, so in a buffer of 8 it fits only at position 0.
    EXPECT_EQ(Num("buffer_read", {a, 9}), 0);
    EXPECT_EQ(TakeError(), "Attempting to read from outside the buffer, returning 0");
    EXPECT_EQ(Num("buffer_copy", {a, 0, 1, a, 0}), 0);
    EXPECT_EQ(TakeError(), "Source and Destination buffers can't be the same");

    // The handle is passed as text here and is taken like the number.
    EXPECT_TRUE(Call("buffer_exists", {ScopedValue(std::to_string(int(a)).c_str())}).ToBool());
    EXPECT_FALSE(Call("buffer_exists", {99}).ToBool());
    const double c = Num("buffer_create", {8, 0, 1});
    Call("buffer_set_used_size", {c, 2});
    Call("buffer_set_used_size", {c, 1});
    EXPECT_EQ(Buffer_Get(int32_t(c))->UsedSize(), 2) << "the used size is never lowered";
    EXPECT_EQ(Num("buffer_compress", {Num("buffer_create", {4, 1, 1}), 0, -1}), -1);
}

// The cap a fuzz run sets on what one built-in call may ask for: a text or a buffer past it is refused as one past the
// engine's own limits is, one up to it is made; without a cap the same calls go through.
TEST_F(IOTest, ARequestCapRefusesTextsAndBuffersPastIt)
{
    // The cap outlives the test, so a destructor sets it back to 0, which means no cap, even when
    // an ASSERT leaves early.
    struct CapReset
    {
        ~CapReset() { VM_SetRequestCap(0); }
    } reset;
    constexpr int32_t kCap = 1 << 20;
    // The same calls run both ways, so the second pass shows that the refusals come from the cap
    // alone.
    for (const bool capped : {true, false})
    {
        SCOPED_TRACE(capped ? "capped" : "no cap");
        VM_SetRequestCap(capped ? kCap : 0);
        std::string fourfold;
        // 262144 times four characters is exactly the cap of 1048576, so one more repeat goes four
        // over.
        for (int32_t i = 0; i < kCap / 4; ++i)
            fourfold += "abcd";
        EXPECT_TRUE(Call("string_repeat", {"abcd", kCap / 4}).Text() == fourfold) << "up to the cap";
        EXPECT_EQ(TakeError(), "");
        EXPECT_EQ(Call("string_repeat", {"abcd", kCap / 4 + 1}).Text().size(), capped ? 0u : size_t(kCap) + 4);
        EXPECT_EQ(TakeError(), capped ? "string_repeat :: result is too long" : "");

        const double b = Num("buffer_create", {kCap, 0, 1});
        ASSERT_GE(b, 0);
        EXPECT_EQ(TakeError(), "");
        EXPECT_EQ(Num("buffer_create", {kCap + 1, 0, 1}) < 0, capped);
        EXPECT_EQ(TakeError(), capped ? "buffer_create: Illegal size 1048577" : "");
        Call("buffer_resize", {b, 4 * kCap});
        // A refused resize keeps the old size.
        EXPECT_EQ(Num("buffer_get_size", {b}), capped ? kCap : 4 * kCap);
        EXPECT_EQ(TakeError(), capped ? "buffer_resize: Illegal size 4194304" : "");
    }
}

TEST_F(IOTest, SaveLoadAndBase64GoThroughTheSaveArea)
{
    const double b = Num("buffer_create", {0, 1, 1});
    for (int i = 0; i < 5; ++i)
        Num("buffer_write", {b, 1, 'a' + i});
    Call("buffer_save", {b, "dir/five.bin"});
    EXPECT_EQ(ReadFile(save + "dir/five.bin"), "abcde");
    const double loaded = Num("buffer_load", {"dir/five.bin"});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Buffer_Get(int32_t(loaded))->UsedSize(), 5);
    EXPECT_EQ(Num("buffer_load", {"missing.bin"}), -1);
    EXPECT_EQ(Num("buffer_load", {"http://example.invalid/x"}), -1);
    // Nine bytes are asked for from file offset 3, but only "de" is left there. It lands at offset
    // 1 and turns "abcde" into "adede".
    Call("buffer_load_partial", {loaded, "dir/five.bin", 3, 9, 1});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_Get(int32_t(loaded))->Data()), 5), "adede");

    EXPECT_EQ(Call("buffer_base64_encode", {b, 0, -1}).Text(), "YWJjZGU=");
    const double decoded = Num("buffer_base64_decode", {"YWJjZGU="});
    ASSERT_GE(decoded, 0);
    // Eight characters stand for six bytes, less one for the padding sign.
    EXPECT_EQ(Buffer_Get(int32_t(decoded))->Capacity(), 5);
    EXPECT_EQ(Num("buffer_base64_decode", {"!!"}), -1);
}

// What the async phase does with each record: its step callback, then delivery once it is finished. The "status" of
// each delivered map.
std::vector<double> RunAsyncPhase()
{
    std::vector<double> delivered;
    for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r;)
    {
        if (r->step) r->step(r);
        EXPECT_EQ(r->status.load(), HTTP_STATUS_FINISHED);
        int32_t map = -1;
        EXPECT_EQ(r->process(r, r->userData, &map), ASYNC_EVENT_SAVE_LOAD);
        // Covers the lookup and the destruction of the map, and is released at the end of each
        // pass, before the next record's step and process run.
        DsMutexGuard lock;
        RValue key;
        key.SetString("status");
        delivered.push_back(DsMap_Get(map)->Find(key)->value.ToReal());
        key.Free();
        DsMap_DestroyByIndex(map);
        // Read before the record is unlinked and deleted, since the loop header does not advance
        // r.
        HTTP_REQ_CONTEXT* next = r->next;
        Async_Unlink(r);
        delete r;
        r = next;
    }
    return delivered;
}

TEST_F(IOTest, AsyncSavesAndLoadsCompleteAsEvent72)
{
    const double b = Num("buffer_create", {0, 1, 1});
    Num("buffer_write", {b, 11, "kept"});
    const double id = Num("buffer_save_async", {b, "slot.dat", 0, 5});
    Call("buffer_delete", {b});
    ASSERT_GE(id, 0);
    EXPECT_EQ(Buffer_Get(int32_t(b)), nullptr) << "a save copies its bytes, so the buffer may go at once";
    EXPECT_EQ(RunAsyncPhase(), (std::vector<double>{1}));
    EXPECT_EQ(ReadFile(save + "default/slot.dat"), std::string("kept\0", 5)) << "outside a group: group \"default\"";

    Call("buffer_async_group_begin", {"a/b"});
    EXPECT_EQ(TakeError(), "Group name should not contain whitespace or slash characters.");
    // The same group name that the save above fell back to, so the load finds slot.dat in its
    // folder.
    Call("buffer_async_group_begin", {"default"});
    const double target = Num("buffer_create", {0, 1, 1});
    Num("buffer_load_async", {target, "slot.dat", 0, -1});
    Num("buffer_load_async", {target, "missing.dat", 0, -1});
    // The save is refused and not added to the group; the "2 others" in the next message are the
    // two loads, each of which holds a reference to the buffer.
    Num("buffer_save_async", {target, "x", 0, 1});
    EXPECT_EQ(TakeError(), "mixing async save and loads in the same group");
    Call("buffer_delete", {target});
    EXPECT_EQ(TakeError(), "Cannot delete buffer, it's in use by 2 others");
    // The group gets one id and finishes as one record, so the phase delivers a single status for
    // both loads.
    EXPECT_GT(Num("buffer_async_group_end"), id);
    EXPECT_EQ(RunAsyncPhase(), (std::vector<double>{0})) << "one missing file fails the group";
    // The load that worked still put its bytes in the buffer, although the group as a whole
    // failed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_Get(int32_t(target))->Data()), 4), "kept");
    Call("buffer_delete", {target});
    EXPECT_EQ(Buffer_Get(int32_t(target)), nullptr) << "the loads' references are dropped after the event";
}

// Group options answer 1 for the three that a save dialog would show and 0 otherwise; "temprloc" grants its folder
// for writing; an unknown option is named on the console.
TEST_F(IOTest, GroupOptionsAnswerAndTemprlocGrantsItsFolder)
{
    const std::vector<std::pair<const char*, double>> options = {
        {"subtitle", 1},
        {"slottitle", 1},
        {"showdialog", 1},
        {"savepadindex", 0},
        {"saveslotsize", 0},
        {"vita_outofspace_msg", 0},
        {"accountindex", 0},
        {"ps_create_backup", 0},
        {"ps5_nospace_dialog", 0},
        {"ps5_retrysavewhennospace", 0},
        {"bogus", 0},
    };
    // Declared before the scope that uses it, so it is destroyed after it.
    ConsoleLines lines;
    DebugConsoleScope scope(lines);
    for (const auto& [option, answer] : options)
        EXPECT_EQ(Num("buffer_async_group_option", {option, 1}), answer) << option;
    // The whole console text is compared, which also shows that the ten known options print
    // nothing.
    EXPECT_EQ(lines.text, "unknown option bogus passed to F_BUFFER_Async_Group_Option\n");
    EXPECT_EQ(Num("buffer_async_group_option", {3, 1}), 0) << "no option text";

    const double b = Num("buffer_create", {4, 0, 1});
    Num("buffer_write", {b, 6, 7});
    const std::string outside = other + "granted/x.bin";
    // The folder is made first, so the missing file below means a refused save and not a missing
    // folder.
    std::filesystem::create_directories(other + "granted");
    Call("buffer_save", {b, outside.c_str()});
    EXPECT_FALSE(std::filesystem::exists(outside)) << "outside the save area without a grant";
    // The answer is 0 even though the grant takes effect; the same save to the same path now goes
    // through.
    EXPECT_EQ(Num("buffer_async_group_option", {"temprloc", (other + "granted").c_str()}), 0);
    Call("buffer_save", {b, outside.c_str()});
    EXPECT_EQ(ReadFile(outside), std::string("\x07\0\0\0", 4));
}
