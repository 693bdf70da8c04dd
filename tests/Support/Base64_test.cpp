// Tests of Base64 against the RFC 4648 vectors and the decoder's stopping and bounds rules.
#include "Support/Support_Base64.h"

#include "Value/Value_Error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// The handler type is a plain function pointer with no context argument, so the captured text has
// to go through a global. SetUp empties it, which keeps a report from one test out of the next.
std::string g_lastReport;
void CaptureReport(const char* text)
{
    g_lastReport = text;
}

struct Base64Fixture : ::testing::Test
{
    void SetUp() override
    {
        g_lastReport.clear();
        // The old handler is kept and put back in TearDown; without that, later tests in the same
        // process would still report into this string.
        previous = Error_SetHandler(CaptureReport);
    }
    void TearDown() override { Error_SetHandler(previous); }
    ErrorHandler previous = nullptr;
};

struct Vector
{
    const char* plain;
    const char* encoded;
};

// The entries cover each remainder of the length by 3: one byte over gives "==", two give "=",
// none gives no padding.
const Vector kRfc4648[] = {{"", ""},
                           {"f", "Zg=="},
                           {"fo", "Zm8="},
                           {"foo", "Zm9v"},
                           {"foob", "Zm9vYg=="},
                           {"fooba", "Zm9vYmE="},
                           {"foobar", "Zm9vYmFy"},
                           {"Man", "TWFu"},
                           {"Ma", "TWE="},
                           {"M", "TQ=="}};

TEST_F(Base64Fixture, EncodeDecodeRfcVectors)
{
    for (const Vector& v : kRfc4648)
    {
        const int n = static_cast<int>(std::strlen(v.plain));
        char out[32];
        EXPECT_EQ(Base64_Encode(v.plain, n, out, sizeof out), static_cast<int>(std::strlen(v.encoded)));
        EXPECT_STREQ(out, v.encoded);
        EXPECT_EQ(Base64_DecodedLength(v.encoded), n) << v.encoded;
        uint8_t back[32];
        // The 0xAA fill proves that the zero found at back[n] was written by the decoder and was
        // not there already.
        std::memset(back, 0xAA, sizeof back);
        EXPECT_EQ(Base64_Decode(v.encoded, sizeof back, back, true), n);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), n), v.plain);
        EXPECT_EQ(back[n], 0);
    }
    EXPECT_TRUE(g_lastReport.empty());
}

TEST_F(Base64Fixture, RandomRoundTrip)
{
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 rng(3);
    for (int len = 0; len < 200; ++len)
    {
        std::vector<uint8_t> bytes(len);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rng());
        // The output is exactly as large as needed: 4 bytes encode to 8 characters, so the buffer
        // has 9 with the terminator.
        std::vector<char> text(Base64_EncodedLength(len) + 1);
        ASSERT_EQ(Base64_Encode(bytes.data(), len, text.data(), static_cast<int>(text.size())),
                  Base64_EncodedLength(len));
        ASSERT_EQ(Base64_DecodedLength(text.data()), len);
        std::vector<uint8_t> back(len + 1);
        ASSERT_EQ(Base64_Decode(text.data(), len + 1, back.data(), false), len);
        back.resize(len);
        EXPECT_EQ(back, bytes);
    }
}

TEST_F(Base64Fixture, EncodeIntoTooSmallOutputReportsAndStaysInside)
{
    char out[8];
    std::memset(out, 'x', sizeof out);
    // "foobar" needs 8 characters and a terminator: 8 bytes are not enough.
    EXPECT_EQ(Base64_Encode("foobar", 6, out, 8), -1);
    EXPECT_EQ(g_lastReport,
              "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 8, buffer size 8\n");
    // A refused call leaves an empty string: the first byte becomes the terminator and the other
    // seven keep their fill.
    EXPECT_EQ(out[0], '\0');
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(out[i], 'x');
}

TEST_F(Base64Fixture, DecodeStopsAndBoundsRules)
{
    uint8_t out[16];
    std::memset(out, 0xAA, sizeof out);
    // Two characters carry 12 bits: T is 19 and W is 22, so the first 8 bits are 0x4D, 'M', and
    // the other 4 are dropped.
    EXPECT_EQ(Base64_Decode("TW Fu", sizeof out, out, true), 1); // stops at the blank: "TW" gives one byte
    EXPECT_EQ(out[0], 'M');
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(Base64_Decode("T Fu", sizeof out, out, false), 0); // a lone character gives nothing
    EXPECT_EQ(Base64_Decode("TWFu TWFu", sizeof out, out, false), 3);
    EXPECT_EQ(std::memcmp(out, "Man", 3), 0);
    EXPECT_EQ(Base64_Decode("TWE=TWFu", sizeof out, out, false), 2); // stops at the first "="

    // Bytes are written only while they fit; the terminator needs a byte before the last one.
    std::memset(out, 0xAA, sizeof out);
    // The text holds 6 bytes but only 4 fit, so the result counts the bytes written and out[4]
    // keeps its fill.
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 4, out, true), 4);
    EXPECT_EQ(std::memcmp(out, "foob", 4), 0);
    EXPECT_EQ(out[4], 0xAA);
    std::memset(out, 0xAA, sizeof out);
    // With size 3 the terminator would land on index 2, the last byte, so it is left out. With
    // size 4 the same index lies before the last byte and is written.
    EXPECT_EQ(Base64_Decode("TWE=", 3, out, true), 2);
    EXPECT_EQ(out[2], 0xAA);
    EXPECT_EQ(Base64_Decode("TWE=", 4, out, true), 2);
    EXPECT_EQ(out[2], 0);

    // Three characters without padding carry 18 bits, which makes two whole bytes.
    EXPECT_EQ(Base64_DecodedLength("TWF"), 2);
    EXPECT_EQ(Base64_DecodedLength(""), 0);
    EXPECT_EQ(Base64_DecodedLength(nullptr), 0);
}

} // namespace
