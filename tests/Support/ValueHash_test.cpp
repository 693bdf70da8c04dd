// Tests of the value hash by kind.
#include "Support/Support_ValueHash.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "Support/Support_Hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Builds values of several kinds, hashes them and checks the 32-bit results. For the unset kind,
// Capture is installed as the error handler and leaves the message here, where the test reads it
// after the hash returns.
std::string g_report;
void Capture(const char* text)
{
    g_report = text;
}

TEST(ValueHash, ByKind)
{
    // Reals lose their fraction toward zero: -7.9 becomes -7, which is 0xFFFFFFF9. Infinity, NaN
    // and numbers too large for 32 bits give 0x80000000.
    const struct
    {
        double real;
        uint32_t hash;
    } reals[] = {{0.0, 0},
                 {7.9, 7},
                 {-7.9, 0xFFFFFFF9u},
                 {2147483647.5, 0x7FFFFFFFu},
                 {-2147483648.9, 0x80000000u},
                 {1e12, 0x80000000u},
                 {NAN, 0x80000000u},
                 {INFINITY, 0x80000000u}};
    for (const auto& c : reals)
        EXPECT_EQ(RValue_Hash(RValue(c.real)), c.hash) << c.real;

    RValue text;
    text.SetString("abc");
    EXPECT_EQ(RValue_Hash(text), 0xCADBBE3Du);
    text.Free();
    RValue noRecord;
    noRecord.kind = KindWord(ValueKind::String);
    noRecord.pRefString = nullptr;
    EXPECT_EQ(RValue_Hash(noRecord), 0u);

    RValue undefined;
    EXPECT_EQ(RValue_Hash(undefined), 1u);

    RValue flag;
    flag.SetBool(true);
    EXPECT_EQ(RValue_Hash(flag), static_cast<uint32_t>(flag.v64));

    RValue big;
    big.SetInt64(0x123456789ABCDEF0LL);
    // Just the low 32 bits count; the upper half, 0x12345678, is dropped.
    EXPECT_EQ(RValue_Hash(big), 0x9ABCDEF0u);

    RValue arrayValue;
    arrayValue.kind = KindWord(ValueKind::Array);
    arrayValue.pArray = nullptr;
    EXPECT_EQ(RValue_Hash(arrayValue), 0u);
    RefDynamicArrayOfRValue* array = Array_Create();
    ASSERT_TRUE(array->Resize(3));
    arrayValue.pArray = array;
    // The hash comes from the address of the element block and not from the elements, so it
    // changes if the block moves.
    EXPECT_EQ(RValue_Hash(arrayValue), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array->m_Array)));
    delete array; // no value holds it; the collector is not running in this test
}

TEST(ValueHash, UnsetReports)
{
    ErrorHandler previous = Error_SetHandler(Capture);
    RValue unset;
    unset.kind = KindWord(ValueKind::Unset);
    // The low half is 7 and the 5 above it is dropped. A hash is still returned after the report.
    unset.v64 = 0x500000007LL;
    EXPECT_EQ(RValue_Hash(unset), 7u);
    EXPECT_EQ(g_report, "HASH argument is unset");
    Error_SetHandler(previous);
}

} // namespace
