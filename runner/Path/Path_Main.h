// Path table: the runner's paths by index with their names, and the "PATH" chunk reader that fills it.
#pragma once

#include "Path/Path_Class.h"

#include <cstdint>

class DataImage;
struct DataChunk;
struct DataError;

// Appends a slot holding a new empty path named "__newpath<index>"; returns the index.
int32_t Path_Add();
// Appends a slot named "__newpath<index>" holding a copy of the source; -1 when the source is missing.
int32_t Path_Duplicate(int32_t index);
// Copies the source path into the destination slot (making a path in an empty slot). False when the source is out of
// range or empty or the destination out of range; a path assigned to itself is the runtime error
// "ERROR: Can not assign a path to itself!" and false.
bool Path_Assign(int32_t destination, int32_t source);
// Frees the path and its name and empties the slot (the table keeps its length). False when there is no path.
bool Path_Delete(int32_t index);

// The path at the index, or null (out of range or empty slot).
CPath* Path_Get(int32_t index);
bool Path_Exists(int32_t index);
// The slot's name, or "<undefined>" when it holds no path.
const char* Path_GetName(int32_t index);
// Lowest index whose slot holds a path with exactly this name, or -1.
int32_t Path_FindByName(const char* name);
// Number of slots, used or not.
int32_t Path_TableSize();
// Number of slots holding a path.
int32_t Path_Count();

// Frees every path and name and empties the table (before the data file's chunks are read, and at teardown).
void Path_FreeAll();
// The same, under the name the chunk dispatch uses at the start of the second pass.
void Path_Clear();
// The empty table of start-up.
void Path_ResetTable();

// Reads "PATH": a count, then one offset per path (0: an empty slot). Each entry is its name (text offset), kind,
// closed, precision, point count and the points {x, y, speed}. The table is replaced; names are copied. Kinds other
// than 0 and 1 read as 0 and precisions are clamped to [0, 8] as the setters do. False, with the table left empty
// and the error naming the chunk, when anything lies outside the file.
bool Path_LoadChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
