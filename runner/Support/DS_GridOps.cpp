// ds_grid region work: cell operations, rectangles and disks, grid-to-grid regions, statistics, searches, resizing,
// shuffling and sorting rows.
#include "Value/Value_Conversions.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"
#include "Support/Support_Random.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Runs region work by passing a small visitor to a shared walk: ForRect and ForDisk turn their
// arguments into a clipped Box, and ForBox calls the visitor on its cells. Methods that take an op
// change cells through GridCell_Apply, which reads the collector's owner from the current-owner
// stack, so they see to the proxy first, push it, and pop it once after the walk. Extreme and
// Search hold the logic shared by the minimum, maximum and search methods. Resize, Copy, Shuffle
// and Sort work on the cell array without a walk.
double AsReal(const RValue& v)
{
    return v.kind == KindWord(ValueKind::Real) ? v.val : v.ToReal();
}

// The clipped rectangle and disk boxes of a grid; empty when a lower bound passes its upper bound.
struct Box
{
    // Both ends are inclusive, so a single cell has x0 == x1 and y0 == y1.
    int32_t x0, x1, y0, y1;
};

// Orders the corners, then clips them. On a grid 5 wide, x1 = 7 and x2 = -2 give columns 0 to 4,
// while 6 and 9 give 6 to 4, which is empty and visits nothing.
Box RectBox(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return Box{std::max(0, std::min(x1, x2)), std::min(g.m_width - 1, std::max(x1, x2)), std::max(0, std::min(y1, y2)),
               std::min(g.m_height - 1, std::max(y1, y2))};
}

// The box is rounded outwards and may hold cells outside the disk, which ForDisk filters out. With
// xm = 2.5 and r = 1 the columns are 1 to 4, though only 2 and 3 can lie in the disk.
Box DiskBox(const CDS_Grid& g, double xm, double ym, double r)
{
    // max and min with the bound first: a NaN coordinate gives the whole range, which the disk test then excludes.
    const auto lower = [](double v)
    {
        const double f = std::floor(v);
        // Written as a negated test so that NaN lands here along with zero and negative bounds.
        if (!(f > 0)) return 0;
        // Converting a double beyond the int32_t range is undefined, so large bounds are pinned
        // before the cast.
        return f < 2147483647.0 ? static_cast<int32_t>(f) : 2147483647;
    };
    const auto upper = [](double v, int32_t limit)
    {
        const double c = std::ceil(v);
        // The floor of -1 keeps the cast in range and still leaves the box empty, because the
        // lower bound is at least 0. NaN fails the comparison and yields the limit.
        return c < limit ? static_cast<int32_t>(std::max(-1.0, c)) : limit;
    };
    return Box{lower(xm - r), upper(xm + r, g.m_width - 1), lower(ym - r), upper(ym + r, g.m_height - 1)};
}

// Measures from the cell's integer coordinates, edge included: around (2, 2) with r = 1, cell (3,
// 2) gives 1 <= 1 and is in, while (3, 3) gives 2 and is out.
bool InDisk(int32_t x, int32_t y, double xm, double ym, double r)
{
    const double dx = x - xm, dy = y - ym;
    return dx * dx + dy * dy <= r * r;
}

// Visits the cells of a box column by column; the visitor returns true to stop.
template <class Grid, class F> void ForBox(Grid& g, const Box& b, F&& visit)
{
    // Cells are indexed below without a bounds check, so the box must already be clipped to this
    // grid. The order also decides results: with equal cells at (0, 3) and (1, 0), a search finds
    // (0, 3) first, although (1, 0) comes earlier in memory.
    if (g.m_cells == nullptr) return;
    for (int32_t x = b.x0; x <= b.x1; ++x)
        for (int32_t y = b.y0; y <= b.y1; ++y)
            if (visit(x, y, g.m_cells[x + y * g.m_width])) return;
}

template <class Grid, class F> void ForRect(Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& visit)
{
    ForBox(g, RectBox(g, x1, y1, x2, y2), visit);
}

// Cells of the box outside the disk answer false, so the walk goes on past them; for the others
// the visitor's own stop request is passed through.
template <class Grid, class F> void ForDisk(Grid& g, double xm, double ym, double r, F&& visit)
{
    ForBox(g, DiskBox(g, xm, ym, r),
           [&](int32_t x, int32_t y, auto& cell) { return InDisk(x, y, xm, ym, r) ? visit(x, y, cell) : false; });
}

// Minimum or maximum of the visited cells (sign 1: maximum), with the mixed-kinds warning while checks are on.
template <class Walk> void Extreme(RValue* out, int sign, const char* warning, Walk&& walk)
{
    // Points into the grid instead of copying each new best cell, so the grid must not change
    // during the walk. It stays null when no cell is visited, and `out` is then left as it was.
    const RValue* candidate = nullptr;
    bool mixed = false;
    walk(
        [&](int32_t, int32_t, const RValue& cell)
        {
            if (candidate == nullptr)
            {
                candidate = &cell;
                return false;
            }
            // Compares each cell with the best one so far, not with its neighbour; one side being
            // a plain string and the other not is enough to set the flag.
            if (g_BuiltinChecks && ((candidate->kind == 1) != (cell.kind == 1))) mixed = true;
            // The sign turns one test into both searches. For the maximum of 3, 7, 5, the 7
            // replaces the 3 and the 5 changes nothing. The comparison is strict, so the first of
            // several equal cells wins.
            if (DS_Compare(*candidate, cell) * sign < 0) candidate = &cell;
            return false;
        });
    if (candidate == nullptr) return;
    if (mixed) g_MainConsole->Output("%s", warning);
    *out = *candidate;
}

constexpr const char* kMaxWarning =
    "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n";
constexpr const char* kMinWarning =
    "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n";
constexpr const char* kDiskMinWarning =
    "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n";

// Search result: 0/-1 first, then 1, x or y of the first equal cell.
enum class Find
{
    Exists,
    X,
    Y,
};

template <class Walk> void Search(RValue* out, Find what, const RValue& value, Walk&& walk)
{
    // The not-found answer is stored before the walk, so a walk that visits no cell or matches
    // none needs no further handling.
    out->Free();
    *out = RValue(what == Find::Exists ? 0.0 : -1.0);
    walk(
        [&](int32_t x, int32_t y, const RValue& cell)
        {
            if (DS_Compare(cell, value) != 0) return false;
            // Only the payload changes, as `out` already holds a number. Returning true next ends
            // the walk at the first match.
            out->val = what == Find::Exists ? 1.0 : what == Find::X ? x : y;
            return true;
        });
}

} // namespace

// Callers push the grid's proxy as current owner beforehand, since the final copy takes its owner
// from that stack. The result is built apart from the cell, and an unknown op returns with the
// cell untouched.
void GridCell_Apply(int32_t op, RValue* cell, const RValue& value)
{
    RValue result;
    switch (op)
    {
    case GRID_OP_SET:
        result = value;
        break;
    case GRID_OP_ADD:
        // The order of these tests matters: two plain strings are joined first, then a string or
        // struct on either side replaces the cell, and only the remaining kinds are added as
        // reals. So "a" plus "b" gives "ab", while 5 plus "b" gives "b".
        if (cell->kind == 1 && value.kind == 1)
        {
            // The whole join is kept, however long.
            std::string joined = cell->GetString() ? cell->GetString() : "";
            joined += value.GetString() ? value.GetString() : "";
            result.SetString(joined.c_str());
        }
        else if (cell->Is(ValueKind::Object) || value.Is(ValueKind::Object) || cell->kind == 1 || value.kind == 1)
            result = value;
        else
            result = RValue(AsReal(*cell) + AsReal(value));
        break;
    case GRID_OP_MULTIPLY:
        // Returns before the release below, so the cell keeps its old value.
        if (cell->kind == 1 || value.kind == 1) return;
        result = RValue(AsReal(*cell) * AsReal(value));
        break;
    default:
        return;
    }
    // The value may be this very cell or live in it: the result was made before the cell lets go.
    DS_ReleaseSlot(cell);
    DS_CopyIntoSlot(cell, result, GC_GetCurrentOwner());
    result.Free();
}

// Builds a new array and copies the overlap, because a cell's index depends on the width: going
// from 3 x 2 to 2 x 4, cell (1, 1) moves from index 4 to index 3.
void CDS_Grid::Resize(int32_t width, int32_t height)
{
    RValue* oldCells = m_cells;
    const int32_t oldWidth = m_width, oldHeight = m_height;
    // Detaching the old array first keeps SetSize from releasing and freeing cells that are still
    // to be copied.
    m_cells = nullptr;
    m_width = m_height = 0;
    SetSize(width, height);
    if (oldCells != nullptr)
    {
        GC_PushCurrentOwner(m_proxy);
        for (int32_t y = 0; y < height && y < oldHeight; ++y)
            for (int32_t x = 0; x < width && x < oldWidth; ++x)
            {
                RValue* cell = &m_cells[x + y * width];
                ProxyFor(oldCells[x + y * oldWidth]);
                DS_ReleaseSlot(cell);
                DS_CopyIntoSlot(cell, oldCells[x + y * oldWidth], m_proxy);
            }
        GC_PopCurrentOwners(1);
        // Every old cell is released, those inside the new size too, since the new array holds its
        // own copies.
        for (int64_t i = 0, n = int64_t(oldWidth) * oldHeight; i < n; ++i)
            oldCells[i].Free();
        MemoryManager_Free(oldCells);
    }
}

void CDS_Grid::Copy(const CDS_Grid& source)
{
    // SetSize would release the source's cells before they could be read if both were the same
    // grid.
    if (&source == this) return;
    SetSize(source.m_width, source.m_height);
    // A source with a proxy may hold collector-kind values, so this grid gets one up front instead
    // of testing each cell.
    if (m_proxy == nullptr && source.m_proxy != nullptr) m_proxy = new DS_GCProxy(DsKind::Grid, this);
    if (m_cells == nullptr) return;
    GC_PushCurrentOwner(m_proxy);
    for (int64_t i = 0, n = int64_t(m_width) * m_height; i < n; ++i)
    {
        DS_ReleaseSlot(&m_cells[i]);
        DS_CopyIntoSlot(&m_cells[i], source.m_cells[i], m_proxy);
    }
    GC_PopCurrentOwners(1);
}

void CDS_Grid::Clear(const RValue& value)
{
    ProxyFor(value);
    // The value may be one of the cells about to be released, so the walk copies from `keep`.
    RValue keep = value;
    GC_PushCurrentOwner(m_proxy);
    ForRect(*this, 0, 0, m_width - 1, m_height - 1,
            [&](int32_t, int32_t, RValue& cell)
            {
                DS_ReleaseSlot(&cell);
                DS_CopyIntoSlot(&cell, keep, m_proxy);
                return false;
            });
    GC_PopCurrentOwners(1);
    keep.Free();
}

void CDS_Grid::ApplyAt(int32_t handle, int32_t op, int32_t x, int32_t y, const RValue& value)
{
    if (!Contains(x, y))
    {
        g_MainConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y, m_width,
                              m_height);
        return;
    }
    ProxyFor(value);
    GC_PushCurrentOwner(m_proxy);
    GridCell_Apply(op, Cell(x, y), value);
    GC_PopCurrentOwners(1);
}

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value)
{
    ProxyFor(value);
    // Adding a cell's own value over a region needs this copy. If `value` is the first cell of a
    // row 2, 5, the row becomes 4, 7; reading the cell again after its change would give 9 for the
    // second.
    RValue keep = value;
    GC_PushCurrentOwner(m_proxy);
    ForRect(*this, x1, y1, x2, y2,
            [&](int32_t, int32_t, RValue& cell)
            {
                GridCell_Apply(op, &cell, keep);
                return false;
            });
    GC_PopCurrentOwners(1);
    keep.Free();
}

void CDS_Grid::ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& value)
{
    ProxyFor(value);
    RValue keep = value;
    GC_PushCurrentOwner(m_proxy);
    ForDisk(*this, xm, ym, r,
            [&](int32_t, int32_t, RValue& cell)
            {
                GridCell_Apply(op, &cell, keep);
                return false;
            });
    GC_PopCurrentOwners(1);
    keep.Free();
}

void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t xpos, int32_t ypos)
{
    int32_t xs = std::max(0, std::min(x1, x2)), xe = std::min(source.m_width - 1, std::max(x1, x2));
    int32_t ys = std::max(0, std::min(y1, y2)), ye = std::min(source.m_height - 1, std::max(y1, y2));
    const int32_t dx = std::max(0, xpos), dy = std::max(0, ypos);
    // A negative target position skips that many source columns or rows: with xs = 0 and xpos =
    // -2, source column 2 lands in column 0.
    if (xpos < 0) xs -= xpos;
    if (ypos < 0) ys -= ypos;
    // Cuts the part that would run past this grid. On a width of 5 with dx = 3, source columns 0
    // to 4 shrink to 0 and 1, which land in columns 3 and 4.
    if (dx + (xe - xs) > m_width - 1) xe = m_width - 1 - dx + xs;
    if (dy + (ye - ys) > m_height - 1) ye = m_height - 1 - dy + ys;
    if (xs > xe || ys > ye || m_cells == nullptr || source.m_cells == nullptr) return;
    if (m_proxy == nullptr && source.m_proxy != nullptr) m_proxy = new DS_GCProxy(DsKind::Grid, this);
    GC_PushCurrentOwner(m_proxy);
    // When the target lies to the right of or below the source, the walk runs backwards on that
    // axis. Shifting columns 0 to 2 one to the right within the same grid copies 2, then 1, then
    // 0, so each is read before it is replaced.
    const bool xDown = xs < dx, yDown = ys < dy;
    for (int32_t i = 0; i <= xe - xs; ++i)
    {
        const int32_t sx = xDown ? xe - i : xs + i;
        for (int32_t j = 0; j <= ye - ys; ++j)
        {
            const int32_t sy = yDown ? ye - j : ys + j;
            const RValue* from = source.Cell(sx, sy);
            RValue* to = Cell(sx - xs + dx, sy - ys + dy);
            if (from && to) GridCell_Apply(op, to, *from);
        }
    }
    GC_PopCurrentOwners(1);
}

void CDS_Grid::GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme(out, 1, kMaxWarning, [&](auto&& visit) { ForRect(*this, x1, y1, x2, y2, visit); });
}

void CDS_Grid::GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme(out, -1, kMinWarning, [&](auto&& visit) { ForRect(*this, x1, y1, x2, y2, visit); });
}

void CDS_Grid::GetDiskMax(RValue* out, double xm, double ym, double r) const
{
    Extreme(out, 1, kMaxWarning, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::GetDiskMin(RValue* out, double xm, double ym, double r) const
{
    Extreme(out, -1, kDiskMinWarning, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0;
    int64_t count = 0;
    ForRect(*this, x1, y1, x2, y2,
            [&](int32_t, int32_t, const RValue& cell)
            {
                // Other kinds stay out of both the sum and the count, so 2, "a", 4 gives 6 / 2 =
                // 3. A cell still holding its initial number 0 does count and pulls the mean down.
                if (cell.kind == 0)
                {
                    sum += cell.val;
                    ++count;
                }
                return false;
            });
    out->Free();
    *out = RValue(count > 0 ? sum / static_cast<double>(count) : 0.0);
}

void CDS_Grid::GetDiskMean(RValue* out, double xm, double ym, double r) const
{
    double sum = 0;
    int64_t count = 0;
    ForDisk(*this, xm, ym, r,
            [&](int32_t, int32_t, const RValue& cell)
            {
                if (cell.kind == 0)
                {
                    sum += cell.val;
                    ++count;
                }
                return false;
            });
    out->Free();
    *out = RValue(count > 0 ? sum / static_cast<double>(count) : 0.0);
}

void CDS_Grid::GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0;
    ForRect(*this, x1, y1, x2, y2,
            [&](int32_t, int32_t, const RValue& cell)
            {
                // The marks are stripped from a copy because the grid is const here and its cells
                // must keep theirs.
                RValue copy = cell;
                copy.kind &= ~DS_MARKS;
                sum += QoGetReal(&copy, 0);
                copy.Free();
                return false;
            });
    out->Free();
    *out = RValue(sum);
}

void CDS_Grid::GetDiskSum(RValue* out, double xm, double ym, double r) const
{
    double sum = 0;
    ForDisk(*this, xm, ym, r,
            [&](int32_t, int32_t, const RValue& cell)
            {
                // Skips all but plain numbers without a report, whereas GetSum passes every cell
                // to QoGetReal.
                if (cell.kind == 0) sum += cell.val;
                return false;
            });
    out->Free();
    *out = RValue(sum);
}

void CDS_Grid::ValueExists(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const
{
    Search(out, Find::Exists, value, [&](auto&& visit) { ForRect(*this, x1, y1, x2, y2, visit); });
}

void CDS_Grid::ValueX(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const
{
    Search(out, Find::X, value, [&](auto&& visit) { ForRect(*this, x1, y1, x2, y2, visit); });
}

void CDS_Grid::ValueY(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const
{
    Search(out, Find::Y, value, [&](auto&& visit) { ForRect(*this, x1, y1, x2, y2, visit); });
}

void CDS_Grid::ValueDiskExists(RValue* out, double xm, double ym, double r, const RValue& value) const
{
    Search(out, Find::Exists, value, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::ValueDiskX(RValue* out, double xm, double ym, double r, const RValue& value) const
{
    Search(out, Find::X, value, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::ValueDiskY(RValue* out, double xm, double ym, double r, const RValue& value) const
{
    Search(out, Find::Y, value, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::Shuffle()
{
    if (m_cells == nullptr) return;
    // The count is 64-bit because of the factor 8: a 20000 x 20000 grid needs 3200000000 rounds.
    for (int64_t i = 0, n = int64_t(m_width) * m_height * 8; i < n; ++i)
    {
        const int32_t x1 = static_cast<int32_t>(Random_Int(m_width));
        const int32_t x2 = static_cast<int32_t>(Random_Int(m_width));
        const int32_t y1 = static_cast<int32_t>(Random_Int(m_height));
        const int32_t y2 = static_cast<int32_t>(Random_Int(m_height));
        // Checked after all four draws, so a skipped round consumes as many random numbers as any
        // other.
        if (x1 == x2 && y1 == y2) continue;
        RValue held;
        DS_MoveRaw(&held, Cell(x1, y1));
        DS_MoveRaw(Cell(x1, y1), Cell(x2, y2));
        DS_MoveRaw(Cell(x2, y2), &held);
    }
}

// Sorts row numbers first and moves the rows afterwards, so the cells stay in place while they are
// being compared.
void CDS_Grid::Sort(int32_t column, bool ascending)
{
    if (column < 0 || column >= m_width || m_cells == nullptr) return;
    const int direction = ascending ? 1 : -1;
    std::vector<int32_t> rows(static_cast<size_t>(m_height));
    for (int32_t j = 0; j < m_height; ++j)
        rows[static_cast<size_t>(j)] = j;
    // A merge sort: a comparison that is no strict order (NaN, mixed kinds) can never make it read outside.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int32_t a, int32_t b)
                     { return DS_Compare(*Cell(column, a), *Cell(column, b)) * direction < 0; });
    // Rows are moved as raw bytes, with no copy or release of values. That keeps references
    // balanced because `rows` is a permutation: each old row is written back exactly once.
    const size_t bytes = sizeof(RValue) * size_t(m_width) * size_t(m_height);
    std::vector<unsigned char> old(bytes);
    std::memcpy(old.data(), static_cast<const void*>(m_cells), bytes);
    const size_t rowBytes = sizeof(RValue) * size_t(m_width);
    // rows[j] names the old row that ends up at j: keys 5, 1, 3 ascending give rows 1, 2, 0, so
    // row 0 receives old row 1. Reading from the `old` snapshot matters, as row 0 has been
    // overwritten by the time row 2 needs it.
    for (int32_t j = 0; j < m_height; ++j)
        std::memcpy(static_cast<void*>(&m_cells[size_t(j) * size_t(m_width)]),
                    old.data() + size_t(rows[static_cast<size_t>(j)]) * rowBytes, rowBytes);
}
