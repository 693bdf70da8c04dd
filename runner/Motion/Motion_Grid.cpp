// Motion-planning grids: the grid table, cell and rectangle edits, instance blocking, the breadth-first path search
// over one shared ring buffer and the copy into a ds_grid.
#include "Motion/Motion_Grid.h"

#include "Value/Value_Error.h"
#include "Collision/Collision_Main.h"
#include "Collision/Collision_Tests.h"
#include "Instance/Instance.h"
#include "Resource/Sprite_Table.h"
#include "Path/Path_Class.h"
#include "Platform/MemoryManager.h"
#include "Platform/Console.h"
#include "Base/FrameState.h"
#include "Support/DS_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// A handle is an index into this array, and a null entry is a destroyed grid whose slot may be
// taken again. g_GridCount counts slots, not live grids, and goes down only in MPGrid_DestroyAll.
CGrid** g_Grids = nullptr;
int32_t g_GridCount = 0;

// One ring buffer of cell indices for every search; capacity a power of two, one slot always empty.
struct SearchQueue
{
    int32_t* items = nullptr;
    int32_t head = 0, tail = 0, count = 0;
    int32_t capacity = -1;

    // Doubles the capacity (4096 at first) and copies the queued cells to the front in pop order,
    // so head becomes 0. With capacity 4096, head 4000 and tail 3999, the loop copies 96 items up
    // to the end and 3999 from the front, and tail becomes 4095. The capacity must stay a power of
    // two, because the masks stand in for a modulo.
    void Grow()
    {
        const int32_t grown = capacity < 0 ? 4096 : capacity * 2;
        auto* fresh = static_cast<int32_t*>(MemoryManager_Alloc_Here(sizeof(int32_t) * size_t(grown), false));
        int32_t n = 0;
        if (capacity > 0)
            for (int32_t k = head; k != tail; k = (k + 1) & (capacity - 1))
                fresh[n++] = items[k];
        MemoryManager_Free(items);
        items = fresh;
        capacity = grown;
        head = 0;
        tail = n;
    }
    void Push(int32_t cell)
    {
        // The test for a missing buffer comes first, as the mask means nothing at capacity -1.
        // Growth happens while one slot is still empty: in a completely full ring head would equal
        // tail, and the copy loop in Grow would see no items.
        if (capacity < 0 || ((tail + 1) & (capacity - 1)) == head) Grow();
        items[tail] = cell;
        tail = (tail + 1) & (capacity - 1);
        ++count;
    }
    // Does not test for an empty queue; FindPath checks count before each call.
    int32_t Pop()
    {
        const int32_t cell = items[head];
        head = (head + 1) & (capacity - 1);
        --count;
        return cell;
    }
    void Reset() { head = tail = count = 0; }
} g_Queue;

float CellTrunc(float v)
{
    return std::trunc(v);
}

} // namespace

int32_t MPGrid_ToInt(double value)
{
    // Converting a NaN or an out-of-range double to int32_t is undefined, so these tests must stay
    // ahead of the cast.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

CGrid::CGrid(int32_t left, int32_t top, int32_t h, int32_t v, int32_t cellWidth, int32_t cellHeight)
    : left(left), top(top), cellWidth(cellWidth), cellHeight(cellHeight), h(h), v(v)
{
    cellCount = h * v;
    cells = static_cast<int32_t*>(MemoryManager_Alloc_Here(sizeof(int32_t) * size_t(std::max(cellCount, 1)), true));
}

CGrid::~CGrid()
{
    MemoryManager_Free(cells);
}

void CGrid::Clear()
{
    // A byte fill works because MPGRID_FREE is 0; blocked cells are freed too.
    std::memset(cells, 0, sizeof(int32_t) * size_t(cellCount));
}

void CGrid::AddInstance(CInstance* instance, bool precise)
{
    // Outside whole-pixel mode the box is shrunk slightly on each side, so that one ending exactly
    // on a cell border does not block the next cell. With left 0, cell width 32 and a right edge
    // of 64, 63.9999 / 32 truncates to column 1 instead of 2.
    const float e = Collision_WholePixel() ? 0.0f : 0.0001f;
    instance->RefreshBoundingBox();
    const int32_t c0 =
        std::max(0, MPGrid_ToInt(CellTrunc((instance->m_bboxLeft + e - float(left)) / float(cellWidth))));
    const int32_t c1 =
        std::min(MPGrid_ToInt(CellTrunc((instance->m_bboxRight - e - float(left)) / float(cellWidth))), h - 1);
    const int32_t r0 = std::max(0, MPGrid_ToInt(CellTrunc((instance->m_bboxTop + e - float(top)) / float(cellHeight))));
    const int32_t r1 =
        std::min(MPGrid_ToInt(CellTrunc((instance->m_bboxBottom - e - float(top)) / float(cellHeight))), v - 1);
    SpriteInfo sprite;
    const bool hasSprite = Sprite_GetInfo(instance->m_spriteIndex, sprite);
    // Without precise, cells are still tested one by one when the instance has no mask of its own
    // and its sprite is a rotated rectangle, as the upright box would then cover cells the shape
    // does not reach.
    const bool wholeCells = !precise && (instance->m_maskIndex >= 0 || !hasSprite || !sprite.rotatedRect);
    for (int32_t cx = c0; cx <= c1; ++cx)
        for (int32_t cy = r0; cy <= r1; ++cy)
        {
            int32_t& cell = cells[cx * v + cy];
            if (wholeCells)
            {
                cell = MPGRID_BLOCKED;
                continue;
            }
            // An already blocked cell cannot change, so the collision test is spared.
            if (cell == MPGRID_BLOCKED) continue;
            const float x1 = float(cx * cellWidth + left), y1 = float(cy * cellHeight + top);
            // The far corner is the last unit inside the cell: with left 0 and width 32, column 1
            // spans 32 to 63 and does not share 64 with column 2.
            const float x2 = float((cx + 1) * cellWidth + left - 1), y2 = float((cy + 1) * cellHeight + top - 1);
            if (instance->CollisionRectangle(x1, y1, x2, y2, true)) cell = MPGRID_BLOCKED;
        }
}

// Uses the cells themselves as the distance field: the start gets 1 and each newly reached cell
// its predecessor's number plus 1. The route is then read backwards from the goal along falling
// numbers and reversed. These positive numbers are temporary and must be wiped before returning.
bool CGrid::FindPath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool diagonals)
{
    if (!path) return false;
    const int32_t sx = (xstart - left) / cellWidth, sy = (ystart - top) / cellHeight;
    const int32_t gx = (xgoal - left) / cellWidth, gy = (ygoal - top) / cellHeight;
    auto inside = [this](int32_t cx, int32_t cy) { return cx >= 0 && cx < h && cy >= 0 && cy < v; };
    if (!inside(sx, sy) || !inside(gx, gy)) return false;
    const int32_t start = sx * v + sy, goal = gx * v + gy;
    if (cells[start] == MPGRID_BLOCKED || cells[goal] == MPGRID_BLOCKED) return false;

    cells[start] = 1;
    g_Queue.Reset();
    g_Queue.Push(start);
    bool found = false;
    while (g_Queue.count > 0)
    {
        const int32_t L = g_Queue.Pop();
        if (L == goal)
        {
            found = true;
            break;
        }
        // Undoes cx * v + cy. With v = 3, L = 7 is cell (2, 1); L - v = 4 is (1, 1) to its left
        // and L + 1 = 8 is (2, 2) below it.
        const int32_t cx = L / v, cy = L % v;
        auto open = [&](int32_t nx, int32_t ny) { return inside(nx, ny) && cells[nx * v + ny] == 0; };
        // All neighbours are examined before any is marked, because marking makes a cell non-zero
        // and would spoil the diagonal tests that rely on these flags.
        const bool left = open(cx - 1, cy), right = open(cx + 1, cy), up = open(cx, cy - 1), down = open(cx, cy + 1);
        bool downLeft = false, upLeft = false, downRight = false, upRight = false;
        if (diagonals)
        {
            // A diagonal step needs both adjoining straight cells open, so the route never cuts
            // the corner of a blocked cell.
            downLeft = left && down && open(cx - 1, cy + 1);
            upLeft = left && up && open(cx - 1, cy - 1);
            downRight = right && down && open(cx + 1, cy + 1);
            upRight = right && up && open(cx + 1, cy - 1);
        }
        const int32_t next = cells[L] + 1;
        auto mark = [&](bool isOpen, int32_t index)
        {
            if (!isOpen) return;
            cells[index] = next;
            g_Queue.Push(index);
        };
        mark(left, L - v);
        mark(right, L + v);
        mark(up, L - 1);
        mark(down, L + 1);
        mark(downLeft, L - v + 1);
        mark(upLeft, L - v - 1);
        mark(downRight, L + v + 1);
        mark(upRight, L + v - 1);
    }

    if (found)
    {
        path->Clear();
        path->SetKind(0);
        path->SetClosed(false);
        // The walk runs from goal to start, so the goal goes in first. Both ends use the exact
        // positions passed in; the points between are cell centres, for example x = 80 for column
        // 2 with left 0 and width 32.
        path->AddPoint(float(xgoal), float(ygoal), 100.0f);
        int32_t cx = gx, cy = gy;
        auto value = [&](int32_t nx, int32_t ny) { return inside(nx, ny) ? cells[nx * v + ny] : MPGRID_BLOCKED; };
        auto notBlocked = [&](int32_t nx, int32_t ny) { return value(nx, ny) != MPGRID_BLOCKED; };
        while (cx * v + cy != start)
        {
            // A predecessor on a shortest route holds exactly one less than the current cell.
            const int32_t want = cells[cx * v + cy] - 1;
            const int32_t moves[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            bool moved = false;
            for (const auto& m : moves)
                if (value(cx + m[0], cy + m[1]) == want)
                {
                    cx += m[0];
                    cy += m[1];
                    moved = true;
                    break;
                }
            // Straight steps win over diagonal ones of equal number. The side cells need only be
            // unblocked here, not zero as in the search, since they have been numbered by now.
            if (!moved && diagonals)
            {
                // below-left, below-right, above-left, above-right, each beside two cells that are not blocked
                const int32_t diag[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
                for (const auto& d : diag)
                    if (notBlocked(cx, cy + d[1]) && notBlocked(cx + d[0], cy) && value(cx + d[0], cy + d[1]) == want)
                    {
                        cx += d[0];
                        cy += d[1];
                        moved = true;
                        break;
                    }
            }
            if (!moved) break; // cannot happen on a consistent distance field
            // The start cell's centre is left out because the exact start position is added after
            // the loop.
            if (cx * v + cy != start)
                path->AddPoint(float(cx * cellWidth + left) + float(cellWidth) * 0.5f,
                               float(cy * cellHeight + top) + float(cellHeight) * 0.5f, 100.0f);
        }
        path->AddPoint(float(xstart), float(ystart), 100.0f);
        path->Reverse();
    }
    // Runs whether or not a route was found; numbers left behind would make free cells look
    // visited to the next search. Blocked cells are negative and survive.
    for (int32_t k = 0; k < cellCount; ++k)
        if (cells[k] > 0) cells[k] = 0;
    return found;
}

// ---- Table ----

int32_t MPGrid_Create(int32_t left, int32_t top, int32_t h, int32_t v, int32_t cellWidth, int32_t cellHeight)
{
    // The product is taken in 64 bits so that an oversized grid is caught before the constructor
    // multiplies in 32 bits.
    if (cellWidth <= 0 || cellHeight <= 0 || h < 0 || v < 0 || int64_t(h) * int64_t(v) > INT32_MAX)
    {
        Error_Report("mp_grid_create: invalid grid size (%d x %d cells of %d x %d)", h, v, cellWidth, cellHeight);
        return -1;
    }
    int32_t slot = 0;
    // The lowest empty slot is reused, so a destroyed grid's handle can later name a different
    // grid.
    while (slot < g_GridCount && g_Grids[slot])
        ++slot;
    if (slot == g_GridCount)
    {
        MemoryManager_Resize(reinterpret_cast<void**>(&g_Grids), sizeof(CGrid*) * size_t(g_GridCount + 1), __FILE__,
                             __LINE__);
        ++g_GridCount;
    }
    g_Grids[slot] = new CGrid(left, top, h, v, cellWidth, cellHeight);
    return slot;
}

CGrid* MPGrid_Get(int32_t handle)
{
    return handle >= 0 && handle < g_GridCount ? g_Grids[handle] : nullptr;
}

void MPGrid_Destroy(int32_t handle)
{
    if (CGrid* g = MPGrid_Get(handle))
    {
        // The entry must be nulled after the delete: MPGrid_Get then returns null for this handle,
        // and MPGrid_Create sees the slot as empty.
        delete g;
        g_Grids[handle] = nullptr;
    }
}

void MPGrid_DestroyAll()
{
    for (int32_t k = 0; k < g_GridCount; ++k)
        delete g_Grids[k];
    MemoryManager_Free(g_Grids);
    g_Grids = nullptr;
    g_GridCount = 0;
}

void MPGrid_SetCell(int32_t handle, int32_t cx, int32_t cy, int32_t value)
{
    CGrid* g = MPGrid_Get(handle);
    if (g && cx >= 0 && cx < g->h && cy >= 0 && cy < g->v) g->cells[cx * g->v + cy] = value;
}

int32_t MPGrid_GetCell(int32_t handle, int32_t cx, int32_t cy)
{
    CGrid* g = MPGrid_Get(handle);
    // An unknown handle or a position outside the grid reads as blocked, while MPGrid_SetCell
    // ignores both.
    if (!g || cx < 0 || cx >= g->h || cy < 0 || cy >= g->v) return MPGRID_BLOCKED;
    return g->cells[cx * g->v + cy];
}

void MPGrid_SetRectangle(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    CGrid* g = MPGrid_Get(handle);
    if (!g) return;
    // The corners may come in either order, and the cells holding them are included: x from 100 to
    // 40 with left 0 and width 32 covers columns 1 to 3. The subtraction is 64-bit because extreme
    // coordinates would overflow int32_t.
    const int32_t c0 = std::max(0, int32_t((int64_t(std::min(x1, x2)) - g->left) / g->cellWidth));
    const int32_t c1 = std::min(int32_t((int64_t(std::max(x1, x2)) - g->left) / g->cellWidth), g->h - 1);
    const int32_t r0 = std::max(0, int32_t((int64_t(std::min(y1, y2)) - g->top) / g->cellHeight));
    const int32_t r1 = std::min(int32_t((int64_t(std::max(y1, y2)) - g->top) / g->cellHeight), g->v - 1);
    for (int32_t cx = c0; cx <= c1; ++cx)
        for (int32_t cy = r0; cy <= r1; ++cy)
            g->cells[cx * g->v + cy] = value;
}

void MPGrid_ToDsGrid(int32_t handle, int32_t dsGrid)
{
    CGrid* g = MPGrid_Get(handle);
    CDS_Grid* d = DsGrid_Get(dsGrid);
    if (!g || !d)
    {
        Error_Report("Invalid source or destination grid");
        return;
    }
    // Grid width corresponds to h and height to v; they must match exactly, and nothing is copied
    // otherwise.
    if (d->Width() != g->h || d->Height() != g->v)
    {
        Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t cy = 0; cy < g->v; ++cy)
        for (int32_t cx = 0; cx < g->h; ++cx)
        {
            d->SetCell(cx, cy, RValue(double(g->cells[cx * g->v + cy])));
        }
}

int32_t MPGrid_GetCounts(int32_t* highest, int32_t* tableSize)
{
    // Slots are visited in ascending order, so the last live one seen is the highest. With slots 0
    // and 2 live in a table of 4, the result is 2, highest 2 and size 4.
    int32_t count = 0;
    *highest = -1;
    for (int32_t k = 0; k < g_GridCount; ++k)
        if (g_Grids[k])
        {
            ++count;
            *highest = k;
        }
    *tableSize = g_GridCount;
    return count;
}
