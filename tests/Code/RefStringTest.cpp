// Reference-counted strings, text buffers, scratch memory and the small text services.
#include "ValueTestSupport.h"

#include <cstring>

namespace
{

using RefStringTest = ValueTest;

TEST_F(RefStringTest, RecordsFromTextNullAndLiterals)
{
    RefString* copy = new RefString("héllo");
    // Length counts bytes, not characters: the accented letter takes two bytes in UTF-8, which
    // makes five letters six bytes.
    EXPECT_EQ(copy->Length(), 6);
    EXPECT_FALSE(copy->IsLiteral());
    EXPECT_EQ(copy->m_refCount, 1);
    copy->Release();

    RefString* none = new RefString(static_cast<const char*>(nullptr));
    EXPECT_EQ(none->Get(), nullptr);
    EXPECT_EQ(none->Length(), 0);
    none->Release();

    // A literal record keeps only the address, so the text has to outlive it; static storage
    // ensures that.
    static const char literalText[] = "literal";
    RValue literal;
    literal.SetConstString(literalText);
    EXPECT_EQ(literal.GetString(), literalText); // not copied
    EXPECT_TRUE(literal.pRefString->IsLiteral());
    EXPECT_EQ(literal.pRefString->Length(), 7);
    literal.Free(); // deletes the record, leaves the text
    EXPECT_STREQ(literalText, "literal");

    RValue nullLiteral;
    nullLiteral.SetConstString(nullptr);
    // Null text gives an ordinary empty record, not a literal one.
    EXPECT_FALSE(nullLiteral.pRefString->IsLiteral());
    EXPECT_EQ(nullLiteral.pRefString->Length(), 0);
    nullLiteral.Free();
}

TEST_F(RefStringTest, SetFromStringRecordMakesANewRecordEvenFromItsOwn)
{
    ScopedValue v = Str("same");
    RefString* old = v.pRefString;
    // The extra reference raises the count to 2. When v moves to its new record the old one drops
    // to 1 and can still be inspected.
    old->AddRef(); // keep it observable
    v.SetFromStringRecord(old);
    EXPECT_NE(v.pRefString, old);
    EXPECT_STREQ(v.GetString(), "same");
    EXPECT_EQ(old->m_refCount, 1);
    old->Release();
}

TEST_F(RefStringTest, TextBuilderGrowsAndStaysTerminated)
{
    TextBuilder text;
    EXPECT_STREQ(text.Text(), "");
    std::string expected;
    for (int i = 0; i < 200; ++i)
    {
        TextBuilder_Append(&text, "ab");
        expected += "ab";
    }
    TextBuilder_Printf(&text, "%d", 42);
    expected += "42";
    EXPECT_EQ(text.Text(), expected);
    // The text is 402 bytes long by now, and the capacity must also cover the terminator, which
    // m_used does not count.
    EXPECT_GE(text.m_capacity, text.m_used + 1);
}

TEST_F(RefStringTest, ScratchMemoryServesTheFirstFrameFromChunksThenGrowsTheMainBlock)
{
    // Starts from a fresh frame, whatever earlier tests have allocated.
    ScratchMemory_Reset();
    size_t before = ScratchMemory_MainBlockSize();
    char* a = static_cast<char*>(ScratchMemory_Alloc(100));
    std::memset(a, 'x', 100);
    char* b = static_cast<char*>(ScratchMemory_Alloc(1000));
    std::memset(b, 'y', 1000);
    EXPECT_EQ(a[99], 'x'); // the second chunk did not disturb the first
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
    ScratchMemory_Reset();
    size_t after = ScratchMemory_MainBlockSize();
    // The reset enlarges the main block to hold what the last frame asked for, here at least the
    // 1000-byte request.
    EXPECT_GE(after, 1000u);
    EXPECT_GE(after, before);
    // A request that fits is served from the main block without a new chunk.
    char* c = static_cast<char*>(ScratchMemory_Alloc(500));
    char* d = static_cast<char*>(ScratchMemory_Alloc(8));
    // Sizes are rounded up to a multiple of 8, so 500 bytes occupy 504 and the next request starts
    // right behind them.
    EXPECT_EQ(d, c + 504);
    ScratchMemory_Reset();
    EXPECT_EQ(ScratchMemory_MainBlockSize(), after);
}

TEST_F(RefStringTest, SmallTextServices)
{
    // With no terminator inside the bound the bound itself is returned; in the next case the zero
    // byte at index 2 ends the count early.
    EXPECT_EQ(String_BoundedLength("abcd", 4), 4u);
    EXPECT_EQ(String_BoundedLength("ab\0cd", 5), 2u);
    EXPECT_STREQ(String_Empty(), "");

    char buffer[40];
    EXPECT_STREQ(String_IntToText(-255, buffer, 10), "-255");
    EXPECT_STREQ(String_IntToText(255, buffer, 16), "ff");
    // Base 16 prints the 32-bit pattern as unsigned, so -1 becomes eight f digits; base 10 keeps
    // the sign.
    EXPECT_STREQ(String_IntToText(-1, buffer, 16), "ffffffff");
    EXPECT_STREQ(String_IntToText(INT32_MIN, buffer, 10), "-2147483648");

    const char16_t wide[] = {u'\u00e9', u'a', u'\u4e00', 0};
    char* narrow = String_WideToNarrow(wide);
    // Each wide character keeps only its low byte, so 0x4e00 turns into a zero. That would end the
    // text early for a string comparison, hence the check byte by byte.
    EXPECT_EQ(static_cast<unsigned char>(narrow[0]), 0xE9);
    EXPECT_EQ(narrow[1], 'a');
    EXPECT_EQ(static_cast<unsigned char>(narrow[2]), 0x00);
    VM_Free(narrow);

    // Joining two nulls allocates nothing; one null counts as empty text and still yields a new
    // string to free.
    EXPECT_EQ(VM_StrConcat(nullptr, nullptr), nullptr);
    char* one = VM_StrConcat("a", nullptr);
    EXPECT_STREQ(one, "a");
    char* both = VM_StrConcat("a", "bc");
    EXPECT_STREQ(both, "abc");
    VM_Free(one);
    VM_Free(both);
}

TEST_F(RefStringTest, DebugPrintCutsAt1023)
{
    static std::string printed;
    Debug_SetOutput([](const char* text) { printed = text; });
    std::string longText(2000, 'q');
    Debug_Printf("%s", longText.c_str());
    // The hook is removed before the check so that later output no longer goes to this test's
    // string.
    Debug_SetOutput(nullptr);
    EXPECT_EQ(printed.size(), 1023u);
}

} // namespace
