// ds_grid built-ins (main thread only, no lock), with the unchecked get and set of release mode.
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Function/Function_DS.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"

// Turns script calls on grids into calls on CDS_Grid. A built-in typically wraps its arguments in
// DsArgs, resolves the grid handle to a pointer and passes the other arguments on by position. The
// rectangle, disk and grid-to-grid families share helpers that take an operation code or a member
// pointer. When a handle yields no grid the work is skipped and result keeps what it held, except
// for width and height, which give 0. Single-cell access exists twice: a checked form that logs a
// bad cell, and a quiet form registered by DsGrid_InstallReleaseVariants.
#define DS_GRID_BUILTIN(name) void name(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)

namespace
{

// n is the position of the handle among the arguments; calls on two grids pass 1 for the source.
// The pointer can be null, so callers test it before use.
CDS_Grid* GridArg(const DsArgs& a, int n = 0)
{
    return DsGrid_GetChecked(a.Int(n));
}

// Only logs, so the script runs on. Handle 2 with cell 5,0 on a grid 4 wide and 3 high ends its
// line with "[5,0] - size is [4,3]".
void OutOfBounds(int32_t handle, int32_t x, int32_t y, const CDS_Grid& grid)
{
    g_MainConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y,
                          grid.m_width, grid.m_height);
}

// Selects what SetCell leaves in result: nothing new, the value just written, or the cell's
// content from before the write.
enum class SetResult
{
    None,
    Value,
    Earlier,
};

// The checked single-cell write of ds_grid_set, ds_grid_set_pre and ds_grid_set_post.
void SetCell(RValue& result, const DsArgs& a, SetResult kind)
{
    const int32_t handle = a.Int(0);
    CDS_Grid* grid = DsGrid_GetChecked(handle);
    if (grid == nullptr) return;
    const int32_t x = a.Int(1), y = a.Int(2);
    // This test has to precede the read for Earlier, which dereferences the pointer from Cell
    // without a null test.
    if (!grid->Contains(x, y))
    {
        OutOfBounds(handle, x, y, *grid);
        return;
    }
    // Must come before the write, or the earlier content is lost. With 5 in the cell and 9
    // written, Earlier returns 5 and Value returns 9.
    if (kind == SetResult::Earlier) result = *grid->Cell(x, y);
    grid->SetCell(x, y, a[3]);
    if (kind == SetResult::Value) result = a[3];
}

// Release mode: no handle test, no cell test, no console line; a handle or cell that names nothing is ignored
// without touching memory outside the grid table and the cells.
void SetFast(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    const DsArgs a{args, argc};
    if (CDS_Grid* grid = DsGrid_Get(a.Int(0))) grid->SetCell(a.Int(1), a.Int(2), a[3]);
    (void)result;
}

// The null test on the cell pointer replaces the bounds message of F_DsGridGet; for a bad handle
// or cell, result stays as it came in.
void GetFast(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    const DsArgs a{args, argc};
    if (CDS_Grid* grid = DsGrid_Get(a.Int(0)))
        if (const RValue* cell = grid->Cell(a.Int(1), a.Int(2))) result = *cell;
}

// Arguments 1 to 4 are the rectangle as integers and argument 5 is the operand; op alone separates
// set, add and multiply.
void Region(const DsArgs& a, int32_t op)
{
    if (CDS_Grid* grid = GridArg(a)) grid->ApplyRegion(op, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a[5]);
}

// The three numbers that describe the disk are read as reals, so a radius of 2.5 is not cut to 2
// here. The operand is therefore argument 4, not 5 as for a rectangle.
void Disk(const DsArgs& a, int32_t op)
{
    if (CDS_Grid* grid = GridArg(a)) grid->ApplyDisk(op, a.Real(1), a.Real(2), a.Real(3), a[4]);
}

// Both handles are resolved before anything is written, so a bad source leaves the destination
// unchanged. If the same handle is given twice, grid and source are one object.
void GridRegion(const DsArgs& a, int32_t op)
{
    CDS_Grid* grid = GridArg(a);
    if (grid == nullptr) return;
    CDS_Grid* source = GridArg(a, 1);
    if (source == nullptr) return;
    grid->ApplyGridRegion(op, *source, a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7));
}

// Rectangle statistics and searches: (grid, x1, y1, x2, y2 [, value]).
using RectStat = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskStat = void (CDS_Grid::*)(RValue*, double, double, double) const;
using RectFind = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t, const RValue&) const;
using DiskFind = void (CDS_Grid::*)(RValue*, double, double, double, const RValue&) const;

// The type of the member pointer picks the overload: GetSum matches RectStat and GetDiskSum
// matches DiskStat. A new statistic needs one of these two exact signatures.
void Stat(RValue& result, const DsArgs& a, RectStat op)
{
    if (CDS_Grid* grid = GridArg(a)) (grid->*op)(&result, a.Int(1), a.Int(2), a.Int(3), a.Int(4));
}

void Stat(RValue& result, const DsArgs& a, DiskStat op)
{
    if (CDS_Grid* grid = GridArg(a)) (grid->*op)(&result, a.Real(1), a.Real(2), a.Real(3));
}

// Works as the rectangle Stat does, with the value to look for as argument 5. The grid method
// writes the answer straight into result.
void Search(RValue& result, const DsArgs& a, RectFind op)
{
    if (CDS_Grid* grid = GridArg(a)) (grid->*op)(&result, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a[5]);
}

// A disk takes three numbers instead of four, which moves the sought value to argument 4.
void Search(RValue& result, const DsArgs& a, DiskFind op)
{
    if (CDS_Grid* grid = GridArg(a)) (grid->*op)(&result, a.Real(1), a.Real(2), a.Real(3), a[4]);
}

} // namespace

// Gives each script name its checked function first and its quiet one second. Only plain set and
// get have such a pair; the set_pre and set_post forms stay checked.
void DsGrid_InstallReleaseVariants()
{
    Builtin_SetReleaseVariants("ds_grid_set", F_DsGridSet, SetFast);
    Builtin_SetReleaseVariants("ds_grid_get", F_DsGridGet, GetFast);
}

DS_GRID_BUILTIN(F_DsGridCreate)
{
    const DsArgs a{args, argc};
    const int32_t width = a.Int(0), height = a.Int(1);
    result.SetReal(DsGrid_Create(width, height));
}

DS_GRID_BUILTIN(F_DsGridDestroy)
{
    // DsGrid_Destroy itself tells whether there was a grid to remove, so no lookup comes first.
    if (!DsGrid_Destroy(DsArgs{args, argc}.Int(0))) Error_ReportText(DS_MISSING_HANDLE_ERROR);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridCopy)
{
    const DsArgs a{args, argc};
    // Argument 0 is overwritten and argument 1 is the source.
    CDS_Grid* destination = GridArg(a);
    if (destination == nullptr) return;
    if (CDS_Grid* source = GridArg(a, 1)) destination->Copy(*source);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridResize)
{
    const DsArgs a{args, argc};
    if (CDS_Grid* grid = GridArg(a)) grid->Resize(a.Int(1), a.Int(2));
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridWidth)
{
    // Set before the lookup so that a bad handle still returns a number.
    result.SetReal(0);
    if (CDS_Grid* grid = GridArg({args, argc})) result.SetReal(grid->m_width);
}

DS_GRID_BUILTIN(F_DsGridHeight)
{
    result.SetReal(0);
    if (CDS_Grid* grid = GridArg({args, argc})) result.SetReal(grid->m_height);
}

DS_GRID_BUILTIN(F_DsGridClear)
{
    const DsArgs a{args, argc};
    if (CDS_Grid* grid = GridArg(a)) grid->Clear(a[1]);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridSet)
{
    SetCell(result, {args, argc}, SetResult::None);
}

// Returns the new value, as a prefix increment on a cell would, while F_DsGridSetPost returns the
// old one, as a postfix increment would.
DS_GRID_BUILTIN(F_DsGridSetPre)
{
    SetCell(result, {args, argc}, SetResult::Value);
}

DS_GRID_BUILTIN(F_DsGridSetPost)
{
    SetCell(result, {args, argc}, SetResult::Earlier);
}

DS_GRID_BUILTIN(F_DsGridGet)
{
    const DsArgs a{args, argc};
    const int32_t handle = a.Int(0);
    CDS_Grid* grid = DsGrid_GetChecked(handle);
    if (grid == nullptr) return;
    const int32_t x = a.Int(1), y = a.Int(2);
    // One call to Cell gives both the bounds test and the address. Out of bounds, the cell is
    // logged and result is not assigned.
    if (const RValue* cell = grid->Cell(x, y))
        result = *cell;
    else
        OutOfBounds(handle, x, y, *grid);
}

DS_GRID_BUILTIN(F_DsGridAdd)
{
    const DsArgs a{args, argc};
    const int32_t handle = a.Int(0);
    // No bounds test is made here; ApplyAt receives the handle along with the coordinates.
    if (CDS_Grid* grid = DsGrid_GetChecked(handle)) grid->ApplyAt(handle, GRID_OP_ADD, a.Int(1), a.Int(2), a[3]);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridMultiply)
{
    const DsArgs a{args, argc};
    const int32_t handle = a.Int(0);
    if (CDS_Grid* grid = DsGrid_GetChecked(handle)) grid->ApplyAt(handle, GRID_OP_MULTIPLY, a.Int(1), a.Int(2), a[3]);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridSetRegion)
{
    Region({args, argc}, GRID_OP_SET);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridAddRegion)
{
    Region({args, argc}, GRID_OP_ADD);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridMultiplyRegion)
{
    Region({args, argc}, GRID_OP_MULTIPLY);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridSetDisk)
{
    Disk({args, argc}, GRID_OP_SET);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridAddDisk)
{
    Disk({args, argc}, GRID_OP_ADD);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridMultiplyDisk)
{
    Disk({args, argc}, GRID_OP_MULTIPLY);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridSetGridRegion)
{
    GridRegion({args, argc}, GRID_OP_SET);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridAddGridRegion)
{
    GridRegion({args, argc}, GRID_OP_ADD);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridMultiplyGridRegion)
{
    GridRegion({args, argc}, GRID_OP_MULTIPLY);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridGetSum)
{
    Stat(result, {args, argc}, &CDS_Grid::GetSum);
}

DS_GRID_BUILTIN(F_DsGridGetMax)
{
    Stat(result, {args, argc}, &CDS_Grid::GetMax);
}

DS_GRID_BUILTIN(F_DsGridGetMin)
{
    Stat(result, {args, argc}, &CDS_Grid::GetMin);
}

DS_GRID_BUILTIN(F_DsGridGetMean)
{
    Stat(result, {args, argc}, &CDS_Grid::GetMean);
}

DS_GRID_BUILTIN(F_DsGridGetDiskSum)
{
    Stat(result, {args, argc}, &CDS_Grid::GetDiskSum);
}

DS_GRID_BUILTIN(F_DsGridGetDiskMax)
{
    Stat(result, {args, argc}, &CDS_Grid::GetDiskMax);
}

DS_GRID_BUILTIN(F_DsGridGetDiskMin)
{
    Stat(result, {args, argc}, &CDS_Grid::GetDiskMin);
}

DS_GRID_BUILTIN(F_DsGridGetDiskMean)
{
    Stat(result, {args, argc}, &CDS_Grid::GetDiskMean);
}

DS_GRID_BUILTIN(F_DsGridValueExists)
{
    Search(result, {args, argc}, &CDS_Grid::ValueExists);
}

// X and Y come from two separate searches, so a script that needs both must not change the grid
// between the two calls.
DS_GRID_BUILTIN(F_DsGridValueX)
{
    Search(result, {args, argc}, &CDS_Grid::ValueX);
}

DS_GRID_BUILTIN(F_DsGridValueY)
{
    Search(result, {args, argc}, &CDS_Grid::ValueY);
}

DS_GRID_BUILTIN(F_DsGridValueDiskExists)
{
    Search(result, {args, argc}, &CDS_Grid::ValueDiskExists);
}

DS_GRID_BUILTIN(F_DsGridValueDiskX)
{
    Search(result, {args, argc}, &CDS_Grid::ValueDiskX);
}

DS_GRID_BUILTIN(F_DsGridValueDiskY)
{
    Search(result, {args, argc}, &CDS_Grid::ValueDiskY);
}

DS_GRID_BUILTIN(F_DsGridShuffle)
{
    if (CDS_Grid* grid = GridArg({args, argc})) grid->Shuffle();
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridWrite)
{
    if (CDS_Grid* grid = GridArg({args, argc}))
    {
        // The text belongs to this function and is freed only after SetString has read it. A null
        // text gives an empty string.
        char* text = grid->WriteToString();
        result.SetString(text ? text : "");
        MemoryManager_Free(text);
    }
}

DS_GRID_BUILTIN(F_DsGridRead)
{
    const DsArgs a{args, argc};
    // The count is tested first, so argument 2 is read only when it was passed. A third argument
    // of 1 selects the legacy form; 0, or a call with two arguments, does not.
    const bool legacy = argc == 3 && a.Int(2) > 0;
    if (CDS_Grid* grid = GridArg(a)) grid->ReadFromString(a.Text(1), legacy);
    (void)result;
}

DS_GRID_BUILTIN(F_DsGridSort)
{
    const DsArgs a{args, argc};
    // Argument 1 is the column to sort by and argument 2 the direction flag.
    if (CDS_Grid* grid = GridArg(a)) grid->Sort(a.Int(1), a.Bool(2));
    (void)result;
}
