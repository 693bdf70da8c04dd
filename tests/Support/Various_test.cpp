// Tests of power-of-two rounding, the directory part of a path and the environment read.
#include "Support/Support_Env.h"
#include "Support/Support_Various.h"

#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// Checks rounding up to a power of two, splitting a path and reading the environment, the first
// two by tables of input and result. Strings returned by the path and environment calls belong to
// the caller and go back through the memory manager.
TEST(NextPowerOfTwo, Table)
{
    const struct
    {
        // Zero stays 0 and powers of two stay as they are. Above 0x80000000 the next power is
        // 2^32, which does not fit, so the result is 0.
        uint32_t n, expected;
    } cases[] = {
        {0, 0},           {1, 1},          {2, 2}, {3, 4}, {1000, 1024}, {1024, 1024}, {0x80000000u, 0x80000000u},
        {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

std::string Directory(const char* path, bool keep)
{
    char* dir = Path_GetDirectory(path, keep);
    std::string result = dir;
    MemoryManager_Free(dir);
    return result;
}

TEST(PathGetDirectory, Table)
{
    // The last separator of either kind ends the directory, so the backslash stays part of the
    // result.
    EXPECT_EQ(Directory("a\\b/c.txt", false), "a\\b");
    EXPECT_EQ(Directory("a\\b/c.txt", true), "a\\b/");
    EXPECT_EQ(Directory("c.txt", false), "");
    EXPECT_EQ(Directory("c.txt", true), "");
    // Without the separator, a file in the root looks the same as a bare file name.
    EXPECT_EQ(Directory("/c.txt", false), "");
    EXPECT_EQ(Directory("/c.txt", true), "/");
    EXPECT_EQ(Directory("d\xc3\xa9j\xc3\xa0/\xe6\x97\xa5.txt", false), "d\xc3\xa9j\xc3\xa0");
    EXPECT_EQ(Directory("", false), "");
    EXPECT_EQ(Directory(nullptr, true), "");
}

TEST(EnvironmentVariable, ReadsUtf8AndMissing)
{
    ASSERT_EQ(setenv("PW_SUPPORT_TEST_VAR", "caf\xc3\xa9", 1), 0);
    char* value = Platform_GetEnvironmentVariable("PW_SUPPORT_TEST_VAR");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "caf\xc3\xa9");
    MemoryManager_Free(value);
    unsetenv("PW_SUPPORT_TEST_VAR");
    // A missing variable gives null, which sets it apart from one that is empty.
    EXPECT_EQ(Platform_GetEnvironmentVariable("PW_SUPPORT_TEST_VAR"), nullptr);
    EXPECT_EQ(Platform_GetEnvironmentVariable(nullptr), nullptr);
}

} // namespace
