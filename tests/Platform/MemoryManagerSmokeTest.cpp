// The memory manager hands out usable, zero-filled blocks when asked.
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

TEST(MemoryManager, ClearedBlockIsZero)
{
    auto* p = static_cast<unsigned char*>(MemoryManager_Alloc(100, __FILE__, __LINE__, true));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
    MemoryManager_Free(p);
    EXPECT_EQ(MemoryManager_Alloc(0, __FILE__, __LINE__, false), nullptr);
}
