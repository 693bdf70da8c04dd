// Tests of CSV parsing: rows, line ends, quoted sections, width from the first row.
#include "Support/Support_CSV.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Checks the parser's promises while it runs: each field lies inside the announced size and no
// cell comes twice. The text is copied into the map, so it outlives the buffer that was parsed.
struct TableSink : CSVSink
{
    int width = 0, rows = 0;
    bool refuse = false;
    std::map<std::pair<int, int>, std::string> cells; // (column, row) -> text
    bool Begin(int w, int r) override
    {
        width = w;
        rows = r;
        // A false result makes CSV_Parse fail before any field is delivered.
        return !refuse;
    }
    void Field(int column, int row, const char* text) override
    {
        EXPECT_LT(column, width);
        EXPECT_LT(row, rows);
        EXPECT_EQ(cells.count(std::pair{column, row}), 0u) << "cell given twice";
        cells[{column, row}] = text;
    }
};

std::string Cell(const TableSink& t, int column, int row)
{
    auto it = t.cells.find({column, row});
    // The marker tells a cell that was never delivered from one delivered empty.
    return it == t.cells.end() ? "<none>" : it->second;
}

TableSink Parse(std::string text, bool expectOk = true)
{
    TableSink sink;
    // CSV_Parse takes a writable buffer, so it gets a terminated copy. The original text stays
    // intact for CSV_CountRows and the failure message.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    EXPECT_EQ(CSV_Parse(buffer.data(), sink), expectOk) << text;
    EXPECT_EQ(CSV_CountRows(text.c_str()), expectOk ? sink.rows : CSV_CountRows(text.c_str()));
    return sink;
}

TEST(CSV, QuotedFieldsAndCrLf)
{
    // The same table with CR LF, with blank lines between the rows and with a lone CR at the end:
    // blank lines add no rows.
    for (const char* text :
         {"1,\"a,b\"\r\n\"x\"\"y\",z\r\n", "1,\"a,b\"\r\n\r\n\"x\"\"y\",z", "1,\"a,b\"\n\n\n\"x\"\"y\",z\r"})
    {
        TableSink t = Parse(text);
        EXPECT_EQ(t.width, 2);
        EXPECT_EQ(t.rows, 2);
        EXPECT_EQ(Cell(t, 0, 0), "1");
        EXPECT_EQ(Cell(t, 1, 0), "a,b");
        EXPECT_EQ(Cell(t, 0, 1), "x\"y");
        EXPECT_EQ(Cell(t, 1, 1), "z");
    }
}

TEST(CSV, WidthComesFromTheFirstRow)
{
    TableSink t = Parse("a,b\nc,d,e\nf");
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(Cell(t, 1, 1), "d");
    EXPECT_EQ(t.cells.count(std::pair{2, 1}), 0u); // the third field is dropped
    EXPECT_EQ(Cell(t, 0, 2), "f");
    EXPECT_EQ(t.cells.count(std::pair{1, 2}), 0u); // a missing field leaves the cell alone
}

TEST(CSV, LineEndsInsideQuotesStayInTheField)
{
    // In the last field the outer quotes delimit and the doubled pair inside stands for one quote
    // character.
    TableSink t = Parse("\"line1\r\nline2\",x\n\"\",\"\"\"\"\n");
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(Cell(t, 0, 0), "line1\r\nline2");
    EXPECT_EQ(Cell(t, 0, 1), "");
    EXPECT_EQ(Cell(t, 1, 1), "\"");
}

TEST(CSV, QuotesMidFieldAndEmptyFields)
{
    // A quoted section may start in the middle of a field: its comma does not split, and the text
    // around it is joined on. The second row has two commas, hence three fields, and its blank is
    // not trimmed.
    TableSink t = Parse("ab\"c,d\"e,,\"\"\n, ,");
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(Cell(t, 0, 0), "abc,de");
    EXPECT_EQ(Cell(t, 1, 0), "");
    EXPECT_EQ(Cell(t, 2, 0), "");
    EXPECT_EQ(Cell(t, 0, 1), "");
    EXPECT_EQ(Cell(t, 1, 1), " ");
    EXPECT_EQ(Cell(t, 2, 1), "");
}

TEST(CSV, EmptyInputsAndRefusal)
{
    // Input without a single row, be it empty or only line ends, makes the parse fail.
    Parse("", false);
    Parse("\r\n\n\r", false);
    // A quote that is never closed takes the rest of the input, comma and line end included, into
    // one cell.
    TableSink unterminated = Parse("\"never closed,\nstill, inside");
    EXPECT_EQ(unterminated.rows, 1);
    EXPECT_EQ(unterminated.width, 1);
    EXPECT_EQ(Cell(unterminated, 0, 0), "never closed,\nstill, inside");

    TableSink refusing;
    refusing.refuse = true;
    char text[] = "a,b\nc";
    EXPECT_FALSE(CSV_Parse(text, refusing));
    EXPECT_TRUE(refusing.cells.empty());
    EXPECT_FALSE(CSV_Parse(nullptr, refusing));
}

} // namespace
