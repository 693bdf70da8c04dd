// ds_grid container: a width x height array of script values, its handle table and the text-cell store of CSV.
#pragma once

#include "Value/RValue.h"

#include <cstdint>

class DS_GCProxy;
class QoObjectBase;

// Cells are stored row by row: cell (x, y) is m_cells[x + y * m_width]. A new or resized cell holds the number 0.
// A width or height of 0 or less means no storage. Grids run on the main thread only (no data-structure lock).
class CDS_Grid
{
  public:
    CDS_Grid(int32_t width, int32_t height);
    // Every cell released and made undefined, the storage released, the sizes 0, the proxy detached.
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Releases every cell; with a positive width and height makes width x height cells of the number 0, else
    // drops the storage (the sizes are stored as given, possibly 0 or negative).
    void SetSize(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    // The cell's record, or null outside the grid.
    RValue* Cell(int32_t x, int32_t y) { return Contains(x, y) ? &m_cells[x + y * m_width] : nullptr; }
    const RValue* Cell(int32_t x, int32_t y) const { return Contains(x, y) ? &m_cells[x + y * m_width] : nullptr; }

    // Replaces a cell with a copy of the value (marks included); a value of a collector kind gives the grid its
    // proxy first. False, with nothing changed, outside the grid.
    bool SetCell(int32_t x, int32_t y, const RValue& value);
    // A copy of the cell into `out` (released first); false, out untouched, outside the grid.
    bool GetCell(int32_t x, int32_t y, RValue* out) const;

    // Makes the proxy when the value is of a collector kind and the grid has none yet.
    void ProxyFor(const RValue& value);
    // The proxy's marking of the grid: every cell, with the proxy as the owner.
    void MarkValues(QoObjectBase* owner) const;

    RValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    DS_GCProxy* m_proxy = nullptr; // kind code 5; null until a collector-kind value is stored

  private:
    void ReleaseCells();
};

// ---- Handles ----

// A new grid in the lowest free slot of the grid table (the table grows 16 slots at a time); never fails.
int32_t DsGrid_Create(int32_t width, int32_t height);
// The whole slot array (null for free handles) and, in `count`, the number of slots handed out.
CDS_Grid** DS_GetGridTable(int32_t* count);
// The grid with this handle, or null for a handle that is out of range or freed.
CDS_Grid* DsGrid_Get(int32_t handle);
// The same, reporting "Data structure with index does not exist." for a handle that names no grid.
CDS_Grid* DsGrid_GetChecked(int32_t handle);
// Runs the grid's destructor and frees its handle; false (nothing done) for a handle that names no grid.
bool DsGrid_Destroy(int32_t handle);
// Destroys every grid (shutdown); the handles stay counted, as every table's count only grows.
void DsGrid_DestroyAll();

// Cell (column, row) of grid `handle` becomes a new string holding a copy of the text, with the grid's proxy as the
// collector's owner during the copy. Nothing for a missing grid or a cell outside it.
void Grid_SetCellText(int32_t handle, int32_t column, int32_t row, const char* text);
