// ds_grid container: storage, cell access, the proxy rule and the grid handle table.
#include "Support/DS_Grid.h"

#include "Value/Value_Error.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Common.h"

#include <cstring>

namespace
{

// Keeps the cell array of a grid and maps integer handles to live grids. Callers resolve a handle
// through DsGrid_Get and then work on the object; cells are reached through Cell, which gives null
// outside the grid. The destructor and SetSize both run ReleaseCells before freeing the array,
// because the records may hold references of their own. ProxyFor makes the collector proxy on
// demand, and SetCell calls it before the copy that needs it.
DsHandleTable g_gridTable;

} // namespace

CDS_Grid::CDS_Grid(int32_t width, int32_t height)
{
    SetSize(width, height);
}

CDS_Grid::~CDS_Grid()
{
    ReleaseCells();
    MemoryManager_Free(m_cells);
    m_cells = nullptr;
    m_width = 0;
    m_height = 0;
    // The proxy is detached here, not deleted, once the cells it would mark are gone.
    if (m_proxy) m_proxy->Detach();
    m_proxy = nullptr;
}

void CDS_Grid::ReleaseCells()
{
    if (m_cells == nullptr || m_width <= 0 || m_height <= 0) return;
    // Multiplied in 64 bits: 50000 x 50000 is 2500000000, too large for an int32_t.
    const int64_t n = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < n; ++i)
    {
        m_cells[i].Free();
        m_cells[i].v64 = 0;
        m_cells[i].flags = 0;
        m_cells[i].kind = KindWord(ValueKind::Undefined);
    }
}

void CDS_Grid::SetSize(int32_t width, int32_t height)
{
    // Must come before the sizes change, as ReleaseCells takes its cell count from the old width
    // and height.
    ReleaseCells();
    if (width <= 0 || height <= 0)
    {
        MemoryManager_Free(m_cells);
        m_cells = nullptr;
        m_width = width;
        m_height = height;
        return;
    }
    const size_t bytes = sizeof(RValue) * size_t(width) * size_t(height);
    // Zero-filled records are the number 0 (kind 0, payload 0).
    MemoryManager_Free(m_cells);
    m_cells = static_cast<RValue*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    m_width = width;
    m_height = height;
}

void CDS_Grid::ProxyFor(const RValue& value)
{
    if (m_proxy == nullptr && DS_IsCollectorKind(value.kind)) m_proxy = new DS_GCProxy(DsKind::Grid, this);
}

bool CDS_Grid::SetCell(int32_t x, int32_t y, const RValue& value)
{
    RValue* cell = Cell(x, y);
    if (cell == nullptr) return false;
    ProxyFor(value);
    // Storing a cell into itself changes nothing, so release and copy are skipped.
    if (cell == &value) return true;
    // The value may live in the cell's own array: hold it while the cell lets go.
    RValue keep(value);
    cell->Free();
    DS_CopyIntoSlot(cell, keep, m_proxy);
    keep.Free();
    return true;
}

bool CDS_Grid::GetCell(int32_t x, int32_t y, RValue* out) const
{
    const RValue* cell = Cell(x, y);
    if (cell == nullptr || out == nullptr) return false;
    *out = *cell;
    return true;
}

void CDS_Grid::MarkValues(QoObjectBase* owner) const
{
    if (m_cells == nullptr || m_width <= 0 || m_height <= 0) return;
    const int64_t n = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < n; ++i)
        GC_MarkValue(&m_cells[i], owner);
}

// ---- Handles ----

int32_t DsGrid_Create(int32_t width, int32_t height)
{
    const int32_t handle = g_gridTable.NewSlot();
    g_gridTable.slots[handle] = new CDS_Grid(width, height);
    return handle;
}

// The result is the table's own array, indexed by handle, not a snapshot.
CDS_Grid** DS_GetGridTable(int32_t* count)
{
    if (count) *count = g_gridTable.count;
    return reinterpret_cast<CDS_Grid**>(g_gridTable.slots);
}

CDS_Grid* DsGrid_Get(int32_t handle)
{
    return static_cast<CDS_Grid*>(g_gridTable.At(handle));
}

// The report does not replace the result: a caller that gets control back still has to handle
// null.
CDS_Grid* DsGrid_GetChecked(int32_t handle)
{
    CDS_Grid* grid = DsGrid_Get(handle);
    if (grid == nullptr) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    return grid;
}

bool DsGrid_Destroy(int32_t handle)
{
    CDS_Grid* grid = DsGrid_Get(handle);
    if (grid == nullptr) return false;
    // The handle goes first, so it no longer names the grid while the destructor runs.
    g_gridTable.Free(handle);
    delete grid;
    return true;
}

void DsGrid_DestroyAll()
{
    for (int32_t i = 0; i < g_gridTable.count; ++i)
        DsGrid_Destroy(i);
}

void Grid_SetCellText(int32_t handle, int32_t column, int32_t row, const char* text)
{
    CDS_Grid* grid = DsGrid_Get(handle);
    if (grid == nullptr) return;
    RValue* cell = grid->Cell(column, row);
    if (cell == nullptr) return;
    cell->Free();
    GC_PushCurrentOwner(grid->m_proxy);
    cell->InitString(text);
    GC_PopCurrentOwners(1);
}
