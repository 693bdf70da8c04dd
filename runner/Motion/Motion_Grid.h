// Motion-planning grids: rectangles of equal cells over the room, blocked by cell, rectangle or instance, searched
// breadth-first for a shortest path of cells that is written into a path resource.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

inline constexpr int32_t MPGRID_FREE = 0;
inline constexpr int32_t MPGRID_BLOCKED = -1;

class CGrid
{
  public:
    CGrid(int32_t left, int32_t top, int32_t h, int32_t v, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void Clear();
    // Blocks the cells under the instance's box (precise: only those whose rectangle the instance touches).
    void AddInstance(CInstance* instance, bool precise);
    // A shortest path of cells from the start to the goal into the path; false (the path untouched) when either
    // end lies outside the grid or in a blocked cell, or no route exists.
    bool FindPath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool diagonals);

    // Cells column by column: (cx, cy) is element cx * v + cy.
    int32_t left, top, cellWidth, cellHeight, h, v;
    int32_t* cells = nullptr;
    int32_t cellCount = 0;
};

// The grid table; handles are indices. Creation refuses (-1 with a runtime error) a cell size of 0 or less, a
// negative cell count, or a cell count beyond int32.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t h, int32_t v, int32_t cellWidth, int32_t cellHeight);
void MPGrid_Destroy(int32_t handle);
CGrid* MPGrid_Get(int32_t handle);
void MPGrid_SetCell(int32_t handle, int32_t cx, int32_t cy, int32_t value);
int32_t MPGrid_GetCell(int32_t handle, int32_t cx, int32_t cy);
void MPGrid_SetRectangle(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
// Drawn by the drawing area (Drawing/Draw_Builtins.cpp).
void MPGrid_Draw(int32_t handle);
void MPGrid_ToDsGrid(int32_t handle, int32_t dsGrid);
// Number of grids; the highest handle in use (-1: none) and the table size.
int32_t MPGrid_GetCounts(int32_t* highest, int32_t* tableSize);
void MPGrid_DestroyAll();

// A float argument as a whole number of grid units: NaN gives 0, values beyond int32 are clamped.
int32_t MPGrid_ToInt(double value);
