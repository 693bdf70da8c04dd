// CSV files loaded into a new grid, read through the file sandbox.
#pragma once

#include <cstdint>

// Reads the file from the save area when it is there, else from the program side, and makes a grid of it: one row
// per non-empty line, the width from the first row's fields, every field stored as text at (column, row), fields
// beyond the width dropped and missing ones left at 0. The grid's handle, or -1 when the file is in neither place,
// is empty or holds no row.
int32_t CSV_LoadGrid(const char* name);
