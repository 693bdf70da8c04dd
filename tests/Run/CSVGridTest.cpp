// CSV files into grids: quoting, line ends, widths from the first row, and where the file is looked for.
#include "SandboxFixture.h"

#include "IO/IO_CSVGrid.h"
#include "Support/DS_Grid.h"

namespace
{

class CSVGridTest : public SandboxTest
{
  protected:
    void TearDown() override
    {
        // Grids sit in a table that outlives a single test. Some tests leave theirs behind, and
        // the last test expects every slot to be empty.
        DsGrid_DestroyAll();
        SandboxTest::TearDown();
    }
    // The grid's cells row by row, strings as their text and numbers as "#<value>".
    static std::vector<std::vector<std::string>> Cells(int32_t handle)
    {
        std::vector<std::vector<std::string>> rows;
        CDS_Grid* grid = DsGrid_Get(handle);
        // A handle without a grid, such as -1, gives an empty table, so a comparison fails without
        // a crash.
        if (grid == nullptr) return rows;
        for (int y = 0; y < grid->Height(); ++y)
        {
            rows.emplace_back();
            for (int x = 0; x < grid->Width(); ++x)
            {
                // The "#" keeps an untouched cell, which holds the number 0, apart from a field
                // whose text is "0".
                const RValue* cell = grid->Cell(x, y);
                rows.back().push_back(cell->Is(ValueKind::String) ? cell->GetString()
                                                                  : "#" + std::to_string(int(cell->val)));
            }
        }
        return rows;
    }
    using Table = std::vector<std::vector<std::string>>;
};

} // namespace

TEST_F(CSVGridTest, FilesBecomeGridsOfText)
{
    // In the short-row case "d" fills one of three columns and the others keep their number 0,
    // shown as "#0". The zero-byte case passes its length of 5 explicitly, because a string built
    // from the bare literal would end at the zero byte and leave the "b" out of the file.
    const struct
    {
        const char* what;
        std::string text;
        Table cells;
    } cases[] = {
        {"quotes, commas and doubled quotes", "1,\"a,b\"\r\n\"x\"\"y\",z\r\n", {{"1", "a,b"}, {"x\"y", "z"}}},
        {"blank lines are skipped", "1,\"a,b\"\r\n\r\n\n\"x\"\"y\",z", {{"1", "a,b"}, {"x\"y", "z"}}},
        {"the first row sets the width", "a,b\nc,d,e\n", {{"a", "b"}, {"c", "d"}}},
        {"short rows keep 0", "a,b,c\nd\n", {{"a", "b", "c"}, {"d", "#0", "#0"}}},
        {"line ends inside quotes stay", "\"two\nlines\",x\ry", {{"two\nlines", "x"}, {"y", "#0"}}},
        {"numbers stay text, empty fields are empty", "3.5,,-1", {{"3.5", "", "-1"}}},
        {"text after a zero byte is ignored", std::string("a\n\0b\n", 5), {{"a"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(save + "table.csv", c.text);
        const int32_t g = CSV_LoadGrid("table.csv");
        // Stops here on a failed load, before the handle is read and destroyed.
        ASSERT_GE(g, 0);
        EXPECT_EQ(Cells(g), c.cells);
        DsGrid_Destroy(g);
    }
}

TEST_F(CSVGridTest, TheSaveAreaHidesTheProgramFile)
{
    WriteFile(program + "fish.csv", "program,copy\n");
    int32_t g = CSV_LoadGrid("fish.csv");
    EXPECT_EQ(Cells(g), (Table{{"program", "copy"}}));
    // The program's copy is still there, so the second load shows that the save area is searched
    // first.
    WriteFile(save + "fish.csv", "saved\n");
    g = CSV_LoadGrid("fish.csv");
    EXPECT_EQ(Cells(g), (Table{{"saved"}}));
}

TEST_F(CSVGridTest, MissingEmptyAndRefusedFilesGiveMinusOne)
{
    EXPECT_EQ(CSV_LoadGrid("nothing.csv"), -1);
    WriteFile(save + "empty.csv", "");
    EXPECT_EQ(CSV_LoadGrid("empty.csv"), -1);
    // Nothing but line ends: blank lines are skipped, so no row is left to give the grid a width.
    WriteFile(save + "blank.csv", "\r\n\n\r");
    EXPECT_EQ(CSV_LoadGrid("blank.csv"), -1);
    WriteFile(other + "outside.csv", "a,b\n");
    // This file exists and is well formed; it is refused because its full path lies outside the
    // save and program directories.
    EXPECT_EQ(CSV_LoadGrid((other + "outside.csv").c_str()), -1);
    EXPECT_EQ(CSV_LoadGrid(nullptr), -1);
    // No grid was made by any of them.
    int32_t count = 0;
    // The slots are checked one by one instead of expecting a count of 0, since the table may keep
    // empty slots from grids already destroyed.
    CDS_Grid** table = DS_GetGridTable(&count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(table[i], nullptr) << i;
}
