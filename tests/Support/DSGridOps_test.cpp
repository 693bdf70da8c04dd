// ds_grid region work: cell operations, disks, grid-to-grid regions onto themselves, statistics, resize and sort.
#include "Code/ObjectTestFixture.h"

#include "VM/VM_FunctionTable.h"
#include "Platform/Console.h"
#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"
#include "support/Values.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

// Joins what is printed through VOutput into one string with nothing added between calls, so a
// test can compare console text to the last newline.
class TextConsole : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        lines += text;
    }
    std::string lines;
};

class DSGridOpsTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last; the console swap and the grids sit
        // between.
        ObjectTest::SetUp();
        m_previous = g_MainConsole;
        g_MainConsole = &console;
    }
    void TearDown() override
    {
        // The console is a member of the fixture, so the global pointer must be put back before
        // the fixture dies or it would dangle.
        g_MainConsole = m_previous;
        DsGrid_DestroyAll();
        ObjectTest::TearDown();
    }
    TextConsole console;

  private:
    tagIConsole* m_previous = nullptr;
};

} // namespace

TEST_F(DSGridOpsTest, CellOperations)
{
    ScopedValue cell("a");
    // Text plus text joins, text times a number stays as it was, and adding the number 5 to text
    // replaces the text with 5. The int32 3 then multiplies that to 15.
    GridCell_Apply(GRID_OP_ADD, &cell, ScopedValue("b"));
    EXPECT_EQ(cell.Text(), "ab");
    GridCell_Apply(GRID_OP_MULTIPLY, &cell, ScopedValue(5));
    EXPECT_EQ(cell.Text(), "ab");
    GridCell_Apply(GRID_OP_ADD, &cell, ScopedValue(5));
    EXPECT_EQ(cell.val, 5.0);
    GridCell_Apply(GRID_OP_MULTIPLY, &cell, I32(3));
    EXPECT_EQ(cell.val, 15.0);

    // Long joins are kept whole.
    ScopedValue longText(std::string(1500, 'x').c_str());
    GridCell_Apply(GRID_OP_ADD, &longText, ScopedValue(std::string(1500, 'y').c_str()));
    EXPECT_EQ(longText.Text().size(), 3000u);

    CDS_Grid grid(3, 2);
    // Column 3 is the first one past a width of 3. The leading 4 only shows up as the grid number
    // in the message.
    grid.ApplyAt(4, GRID_OP_ADD, 3, 0, ScopedValue(1));
    EXPECT_EQ(console.lines, "Grid 4, index out of bounds writing [3,0] - size is [3,2]\n");
}

TEST_F(DSGridOpsTest, DisksAndSelfCopiedRegions)
{
    CDS_Grid grid(4, 4);
    // Cell (1,1) lies 0.71 from the centre and is inside radius 1, while (0,1) lies 1.58 away and
    // is outside.
    grid.ApplyDisk(GRID_OP_SET, 1.5, 1.5, 1, ScopedValue(1));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(grid.Cell(x, y)->val, (x == 1 || x == 2) && (y == 1 || y == 2) ? 1.0 : 0.0) << x << "," << y;
    grid.ApplyDisk(GRID_OP_SET, std::nan(""), 1e300, -1e300, ScopedValue(7)); // nothing, and nothing outside

    CDS_Grid row(4, 1);
    for (int x = 0; x < 4; ++x)
        row.SetCell(x, 0, ScopedValue(x));
    // Columns 0 to 2 of 0,1,2,3 land one to the right, giving 0,0,1,2. A plain left-to-right copy
    // in place would smear the first cell into 0,0,0,0.
    row.ApplyGridRegion(GRID_OP_SET, row, 0, 0, 2, 0, 1, 0);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(row.Cell(x, 0)->val, x == 0 ? 0.0 : x - 1.0);
    // Column 1 would land at -1 and is dropped; column 2, holding 1, lands at 0.
    row.ApplyGridRegion(GRID_OP_SET, row, 1, 0, 3, 0, -1, 0); // clipped on the left
    EXPECT_EQ(row.Cell(0, 0)->val, 1.0);
}

TEST_F(DSGridOpsTest, StatisticsAndSearches)
{
    CDS_Grid grid(3, 1);
    grid.SetCell(0, 0, ScopedValue(1));
    grid.SetCell(1, 0, ScopedValue("x"));
    grid.SetCell(2, 0, ScopedValue(3));
    ScopedValue out;
    grid.GetMax(&out, 0, 0, 2, 0);
    EXPECT_EQ(out.val, 3.0);
    EXPECT_NE(console.lines.find("ds_grid_get_max called on grid with mix"), std::string::npos);

    CDS_Grid mean(3, 1);
    mean.SetCell(0, 0, ScopedValue(2));
    mean.SetCell(1, 0, ScopedValue("a"));
    mean.SetCell(2, 0, ScopedValue(4));
    // The text cell is left out of the divisor too: (2 + 4) / 2 is 3, where dividing by three
    // cells would give 2.
    mean.GetMean(&out, 0, 0, 2, 0);
    EXPECT_EQ(out.val, 3.0);
    mean.SetCell(1, 0, I32(10));
    mean.GetDiskSum(&out, 1, 0, 5);
    EXPECT_EQ(out.val, 6.0); // the int32 is skipped
    mean.GetSum(&out, 0, 0, 2, 0);
    EXPECT_EQ(out.val, 16.0);
    mean.ValueX(&out, 0, 0, 2, 0, ScopedValue(4));
    EXPECT_EQ(out.val, 2.0);
    // The region ends at column 1, so the 4 in column 2 is not seen.
    mean.ValueExists(&out, 0, 0, 1, 0, ScopedValue(4));
    EXPECT_EQ(out.val, 0.0);
}

TEST_F(DSGridOpsTest, ResizeAndSortKeepTheRightCells)
{
    CDS_Grid grid(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            grid.SetCell(x, y, ScopedValue(x * 10 + y));
    // Cells are kept by coordinates, not by index: with the width going from 3 to 2, cell (1,2)
    // moves from index 7 to 5.
    grid.Resize(2, 4);
    EXPECT_EQ(grid.Cell(1, 2)->val, 12.0);
    EXPECT_EQ(grid.Cell(1, 3)->val, 0.0);

    grid.Sort(0, false);
    EXPECT_EQ(grid.Cell(0, 0)->val, 2.0);
    EXPECT_EQ(grid.Cell(1, 0)->val, 12.0); // rows move whole
    // Columns -1 and 2 are outside a grid two wide, so both sorts must leave the rows as they are.
    grid.Sort(-1, true);
    grid.Sort(2, true);
    EXPECT_EQ(grid.Cell(0, 0)->val, 2.0);
}
