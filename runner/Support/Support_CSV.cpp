// CSV text parsing behind the CSV-to-grid loader: row counting, in-place row split, quoted fields.
#include "Support/Support_CSV.h"

#include "Platform/MemoryManager.h"

#include <cstddef>

namespace
{

// Walks the text once, line by line. Calls onLine(start) for every non-empty line and, when split is set,
// overwrites each line end outside quotes with a zero byte. Returns the number of non-empty lines.
template <typename OnLine> int ScanLines(char* text, bool split, OnLine onLine)
{
    int rows = 0;
    bool inQuotes = false;
    char* lineStart = text;
    bool lineHasBytes = false;
    char* p = text;
    for (; *p != '\0'; ++p)
    {
        const char c = *p;
        if (inQuotes)
        {
            lineHasBytes = true;
            if (c == '"')
            {
                if (p[1] == '"')
                    ++p; // an escaped pair stays inside the section
                else
                    inQuotes = false;
            }
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            if (lineHasBytes)
            {
                onLine(lineStart);
                ++rows;
            }
            if (split) *p = '\0';
            lineStart = p + 1;
            lineHasBytes = false;
            continue;
        }
        lineHasBytes = true;
        if (c == '"') inQuotes = true;
    }
    if (lineHasBytes)
    {
        onLine(lineStart);
        ++rows;
    }
    return rows;
}

int CountWidth(const char* row)
{
    int width = 1;
    bool inQuotes = false;
    for (const char* p = row; *p != '\0'; ++p)
    {
        if (*p == '"')
        {
            if (inQuotes && p[1] == '"')
                ++p;
            else
                inQuotes = !inQuotes;
        }
        else if (*p == ',' && !inQuotes)
        {
            ++width;
        }
    }
    return width;
}

// Splits one zero-terminated row into fields in place (a field never grows when unquoted).
void SplitRow(char* row, int rowIndex, int width, CSVSink& sink)
{
    int column = 0;
    bool inQuotes = false;
    char* read = row;
    char* fieldStart = row;
    char* write = row;
    for (;;)
    {
        const char c = *read;
        if (c == '\0') break;
        if (inQuotes)
        {
            if (c == '"')
            {
                if (read[1] == '"')
                {
                    *write++ = '"';
                    read += 2;
                    continue;
                }
                inQuotes = false;
            }
            else
            {
                *write++ = c;
            }
            ++read;
            continue;
        }
        if (c == '"')
        {
            inQuotes = true;
        }
        else if (c == ',')
        {
            *write = '\0';
            if (column < width) sink.Field(column, rowIndex, fieldStart);
            ++column;
            fieldStart = read + 1;
            write = fieldStart;
        }
        else
        {
            *write++ = c;
        }
        ++read;
    }
    *write = '\0';
    if (column < width) sink.Field(column, rowIndex, fieldStart);
}

} // namespace

int CSV_CountRows(const char* text)
{
    if (text == nullptr) return 0;
    return ScanLines(const_cast<char*>(text), false, [](char*) {});
}

bool CSV_Parse(char* text, CSVSink& sink)
{
    if (text == nullptr || text[0] == '\0') return false;
    const int rows = CSV_CountRows(text);
    if (rows <= 0) return false;
    char** starts =
        static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * static_cast<size_t>(rows), __FILE__, __LINE__, true));
    if (starts == nullptr) return false;
    int index = 0;
    ScanLines(text, true, [&](char* start) { starts[index++] = start; });
    const int width = CountWidth(starts[0]);
    const bool accepted = sink.Begin(width, rows);
    if (accepted)
        for (int r = 0; r < rows; ++r)
            SplitRow(starts[r], r, width, sink);
    MemoryManager_Free(starts);
    return accepted;
}
