// CSV text parsing behind the CSV-to-grid loader: row counting, in-place row split, quoted fields.
#pragma once

// Receives the shape of the table and then its fields.
class CSVSink
{
  public:
    virtual ~CSVSink() = default;
    // The table has width columns and rows rows (both >= 1); false stops the parse (it then fails).
    virtual bool Begin(int width, int rows) = 0;
    // Field column of row, unquoted; only columns below the width are passed. The text lives until the
    // parse returns.
    virtual void Field(int column, int row, const char* text) = 0;
};

// Parses the zero-terminated text in place (it is rewritten) and feeds the sink. Rows are the non-empty
// lines (CR, LF or CR LF outside quoted sections end a line); the width is 1 plus the commas outside
// quotes in the first row; a double quote outside quotes opens a quoted section and is dropped, inside one
// a doubled quote gives one quote and any other quote closes it. Every field is text. Returns false for a
// null or empty text, for no rows, or when the sink refuses the shape.
bool CSV_Parse(char* text, CSVSink& sink);

// Number of rows CSV_Parse finds in the text (the text is not changed).
int CSV_CountRows(const char* text);
