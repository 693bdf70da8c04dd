// ds_grid container: a width x height array of script values, its region operations, its handle table and the
// text-cell store of CSV.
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

    // Resizes keeping the cells inside both sizes; the rest are released, new cells hold the number 0.
    void Resize(int32_t width, int32_t height);
    // The source's size and copies of its cells.
    void Copy(const CDS_Grid& source);
    // Every cell becomes a copy of the value.
    void Clear(const RValue& value);
    // One cell operation (GridOp) at (x, y); outside the grid the console line
    // "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n" with the handle, and nothing else.
    void ApplyAt(int32_t handle, int32_t op, int32_t x, int32_t y, const RValue& value);
    // The operation on every cell of the rectangle (corners in any order, clipped) or of the disk.
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value);
    void ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& value);
    // The operation from each cell of the source's rectangle onto this grid at (xpos, ypos); the source may be this
    // grid (cells are visited so that none is overwritten before it is read).
    void ApplyGridRegion(int32_t op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t xpos, int32_t ypos);

    // Statistics over the rectangle or the disk (out is left alone for min and max over no cell).
    void GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue* out, double xm, double ym, double r) const;
    void GetDiskMin(RValue* out, double xm, double ym, double r) const;
    // Mean of the plain numbers (kind word exactly 0); 0 when there is none.
    void GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMean(RValue* out, double xm, double ym, double r) const;
    // Sum of every cell read as a real argument (conversion errors reported) / of the plain numbers of the disk.
    void GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskSum(RValue* out, double xm, double ym, double r) const;
    // Searches for the first cell equal to the value in scan order: 1 or 0, its x or -1, its y or -1.
    void ValueExists(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueX(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueY(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueDiskExists(RValue* out, double xm, double ym, double r, const RValue& value) const;
    void ValueDiskX(RValue* out, double xm, double ym, double r, const RValue& value) const;
    void ValueDiskY(RValue* out, double xm, double ym, double r, const RValue& value) const;

    // width x height x 8 exchanges of two cells drawn from the engine's random generator.
    void Shuffle();
    // Sorts the rows by one column; nothing for a column outside the grid.
    void Sort(int32_t column, bool ascending);

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    // The proxy's marking of the grid: every cell, with the proxy as the owner.
    void MarkValues(QoObjectBase* owner) const;

    RValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    DS_GCProxy* m_proxy = nullptr; // kind code 5; null until a collector-kind value is stored

  private:
    void ReleaseCells();
};

// Cell operations of the region built-ins.
enum GridOp : int32_t
{
    GRID_OP_SET = 1,
    GRID_OP_ADD = 2,
    GRID_OP_MULTIPLY = 3,
};
// Applies one operation to a cell: set copies the value; add joins two plain strings, sets for a string or struct
// on either side, else adds the two as reals; multiply leaves strings alone, else multiplies as reals.
void GridCell_Apply(int32_t op, RValue* cell, const RValue& value);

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
