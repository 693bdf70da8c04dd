// Source lines of byte code: the line table lookup, line numbers with "#line" regions, the line's text in the
// caller's area, and the debug-information file's tables attached to code objects.
#include "Debug/Debug_Lines.h"

#include "VM/VM_Code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct LineCase
{
    const char* text;
    int32_t position; // character index
    int32_t line;
    const char* file;
};

TEST(SourceLines, NumbersFollowLineBreaksAndLineDirectives)
{
    static const char* plain = "a = 1;\nb = 2;\n\nc = 3;";
    // The directive's own line already carries the number it names, and the line below it is one
    // higher: position 3 lies in the first directive and gives 100, while 25 lies in `cast();` and
    // gives 101.
    static const char* directed = "x;\n#line scr_cast 100\ncast();\nreel();\n#line other 7\nend;";
    static const char* wide = "é = 1;\nb;"; // a two-byte character counts once
    const LineCase cases[] = {
        {plain, 0, 1, ""},
        {plain, 5, 1, ""},
        {plain, 6, 2, ""},
        {plain, 12, 2, ""},
        {plain, 14, 4, ""},
        {plain, 20, 4, ""},
        {plain, 21, -1, ""},
        {plain, -1, -1, ""},
        {directed, 1, 1, ""},
        {directed, 3, 100, "scr_cast"},
        {directed, 25, 101, "scr_cast"},
        {directed, 32, 102, "scr_cast"},
        {directed, 40, 7, "other"},
        {directed, 46, 7, "other"},
        {directed, 53, 8, "other"},
        {wide, 6, 2, ""},
        {wide, 5, 1, ""},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.position));
        CodeLineEntry entry{0, c.position};
        // The old value proves that the lookup overwrites the name in each case, with an empty
        // string when no directive applies or the position is out of range.
        std::string file = "stale";
        EXPECT_EQ(Code_GetSourceLine(&entry, c.text, &file), c.line);
        EXPECT_EQ(file, c.file);
    }
    EXPECT_EQ(Code_GetSourceLine(nullptr, plain), -1);
    Code_ForgetLineIndexes();
}

TEST(SourceLines, TableLookupTakesTheLastEntryNotAfterThePosition)
{
    // Pairs of byte code offset and text position, in rising order of offset. Offset 11 still
    // belongs to the pair at 0, and 12 starts the next one.
    std::vector<int32_t> pairs = {0, 0, 12, 7, 40, 15};
    VMBuffer table;
    table.m_code = reinterpret_cast<uint32_t*>(pairs.data());
    // The size is in bytes: 6 values make 24.
    table.m_size = int32_t(pairs.size() * 4);
    EXPECT_EQ(Code_FindLineEntry(&table, 0)->position, 0);
    EXPECT_EQ(Code_FindLineEntry(&table, 11)->position, 0);
    EXPECT_EQ(Code_FindLineEntry(&table, 12)->position, 7);
    EXPECT_EQ(Code_FindLineEntry(&table, 1000)->position, 15);
    EXPECT_EQ(Code_FindLineEntry(nullptr, 4), nullptr);
    // The table points into this vector, so the change shows at once: offset 4 now lies before the
    // first entry and finds nothing.
    pairs[0] = 8;
    EXPECT_EQ(Code_FindLineEntry(&table, 4), nullptr);
    // The vector owns the memory, so the table gives up the pointer before it is destroyed.
    table.m_code = nullptr;
}

TEST(SourceLines, LineTextGoesIntoTheCallersAreaCutWhole)
{
    static const char* text = "first\nsecond line\né\xC3\xA9x";
    char out[64];
    // Position 8 is inside the word "second", yet the whole line is wanted, from its first
    // character.
    CodeLineEntry second{0, 8};
    Code_GetSourceLineText(&second, text, out, sizeof out);
    EXPECT_STREQ(out, "second line");
    char small[5];
    Code_GetSourceLineText(&second, text, small, sizeof small);
    EXPECT_STREQ(small, "seco");
    // A two-byte character that would be cut in half is left out.
    CodeLineEntry third{0, 19};
    // The third line takes 5 bytes, so with the closing zero only both two-byte characters fit and
    // the x is dropped.
    char three[5];
    Code_GetSourceLineText(&third, text, three, sizeof three);
    EXPECT_STREQ(three, "\xC3\xA9\xC3\xA9");
    // Three bytes are free for text, and the second character would need a fourth.
    char two[4];
    Code_GetSourceLineText(&third, text, two, sizeof two);
    EXPECT_STREQ(two, "\xC3\xA9");
    Code_GetSourceLineText(nullptr, text, out, sizeof out);
    EXPECT_STREQ(out, "<unknown source line>");
    Code_ForgetLineIndexes();
}

TEST(SourceLines, OperandSizesByType)
{
    // The index is the type number. Types 7 to 15 have no operand bytes after the instruction
    // word.
    const int32_t sizes[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t type = 0; type < 16; ++type)
        EXPECT_EQ(Code_GetOperandSize(type), sizes[type]) << type;
}

} // namespace
