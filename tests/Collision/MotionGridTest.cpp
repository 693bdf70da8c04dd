// Tests of motion-planning grids: path lengths against an independent breadth-first search, paths that avoid
// blocked cells and cut no corners, cells left clean, the queue's growth, and the grid table's refusals.
#include "Collision/CollisionTestFixture.h"

#include "Value/Value_Error.h"
#include "Function/Function_Game.h"
#include "Motion/Motion_Grid.h"
#include "Path/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>

namespace
{

// Steps of a shortest route between two cells (-1: none), by a plain search over the cell values.
int32_t ReferenceSteps(const CGrid& g, int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool diagonals)
{
    // Distance for each cell, where -1 means not reached yet; it therefore also serves as the
    // visited mark.
    std::vector<int32_t> dist(size_t(g.cellCount), -1);
    // Cells are stored column by column, at x * v + y: with 9 rows, cell (2, 3) is at 21. The
    // bounds are tested first, so a neighbour off the grid never becomes an index.
    auto free = [&](int32_t x, int32_t y)
    { return x >= 0 && x < g.h && y >= 0 && y < g.v && g.cells[x * g.v + y] == 0; };
    std::deque<std::pair<int32_t, int32_t>> queue{{sx, sy}};
    dist[size_t(sx * g.v + sy)] = 0;
    while (!queue.empty())
    {
        auto [x, y] = queue.front();
        queue.pop_front();
        // Cells leave the queue in order of distance, so the first time the goal comes out its
        // distance is the shortest.
        if (x == gx && y == gy) return dist[size_t(x * g.v + y)];
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
            {
                // Skips only the cell itself: the first half also holds when both steps are
                // nonzero, and the second half lets those diagonals through.
                if ((dx == 0) == (dy == 0) && !(dx != 0 && dy != 0)) continue;
                // A diagonal step needs both cells beside it free, the same rule the corner checks
                // below apply to the real path.
                if (dx != 0 && dy != 0 && (!diagonals || !free(x + dx, y) || !free(x, y + dy))) continue;
                // free() comes first because it also keeps the index into dist within the grid.
                if (!free(x + dx, y + dy) || dist[size_t((x + dx) * g.v + y + dy)] >= 0) continue;
                dist[size_t((x + dx) * g.v + y + dy)] = dist[size_t(x * g.v + y)] + 1;
                queue.push_back({x + dx, y + dy});
            }
    }
    return -1;
}

// Counts the runtime errors reported while it lives.
struct CapturingErrors
{
    // The handler lambda captures nothing, so the count cannot live in the object and has to be
    // static.
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    // Zeroed on construction, so errors counted by an earlier object do not carry over.
    CapturingErrors() : previous(Error_SetHandler([](const char*) { ++Count(); })) { Count() = 0; }
    ~CapturingErrors() { Error_SetHandler(previous); }
    ErrorHandler previous;
};

class GridTest : public CollisionTest
{
  protected:
    // Grids are destroyed here because tests may leave some behind: a round without a path moves
    // on before its MPGrid_Destroy, and a failed ASSERT leaves the test at once.
    void TearDown() override
    {
        MPGrid_DestroyAll();
        CollisionTest::TearDown();
    }
};

} // namespace

TEST_F(GridTest, PathsAreShortestAvoidBlockedCellsAndCutNoCorners)
{
    // A fixed seed gives the same grids on every run.
    std::mt19937 rng(21);
    for (bool diagonals : {false, true})
        for (int round = 0; round < 60; ++round)
        {
            // Origin (8, 4), 12 columns by 9 rows, cells 10 wide and 6 high. Unequal numbers on
            // the two axes expose any mix-up of x and y.
            const int32_t handle = MPGrid_Create(8, 4, 12, 9, 10, 6);
            CGrid* g = MPGrid_Get(handle);
            // About three cells in ten are blocked, which yields both rounds with a route and
            // rounds without.
            for (int32_t k = 0; k < g->cellCount; ++k)
                g->cells[k] = (rng() % 100) < 30 ? MPGRID_BLOCKED : MPGRID_FREE;
            const int32_t sx = int32_t(rng() % 12), sy = int32_t(rng() % 9), gx = int32_t(rng() % 12),
                          gy = int32_t(rng() % 9);
            // Both ends are cleared after the random fill; the reference search does not test its
            // start cell, so a blocked one would go unnoticed there.
            g->cells[sx * 9 + sy] = g->cells[gx * 9 + gy] = MPGRID_FREE;
            // Worked out before FindPath runs, from cells that the search has not touched.
            const int32_t expected = ReferenceSteps(*g, sx, sy, gx, gy, diagonals);
            CPath path;
            // A marker point: a successful search must replace it, a failed one must leave it as
            // the only point.
            path.AddPoint(-1, -1, 0);
            // Places inside the end cells but off their centres. For sx = 2, xs is 8 + 20 + 3 =
            // 31, while the centre of that column is 33, so ends snapped to centres would be
            // caught.
            const int32_t xs = 8 + sx * 10 + 3, ys = 4 + sy * 6 + 2, xg = 8 + gx * 10 + 7, yg = 4 + gy * 6 + 1;
            const bool found = g->FindPath(&path, xs, ys, xg, yg, diagonals);
            ASSERT_EQ(found, expected >= 0);
            for (int32_t k = 0; k < g->cellCount; ++k)
                ASSERT_TRUE(g->cells[k] == 0 || g->cells[k] == -1) << "cell " << k << " left at " << g->cells[k];
            if (!found)
            {
                ASSERT_EQ(path.GetPointCount(), 1) << "the path is left as it was";
                continue;
            }
            // Four steps make five points: the start, three centres and the goal. Zero steps would
            // make one, hence the minimum of 2.
            ASSERT_EQ(path.GetPointCount(), std::max(expected + 1, 2)); // start and goal even in one cell
            EXPECT_EQ(path.GetPoint(0).x, float(xs));
            EXPECT_EQ(path.GetPoint(path.GetPointCount() - 1).x, float(xg));
            // Every point between the ends is the centre of a free cell next to the one before it.
            int32_t cx = sx, cy = sy;
            for (int32_t p = 1; p < path.GetPointCount() - 1; ++p)
            {
                // Turns a place back into its cell: a centre at x = 33 gives (33 - 8) / 10 = 2.5,
                // so column 2.
                const int32_t nx = int32_t(std::floor((path.GetPoint(p).x - 8) / 10));
                const int32_t ny = int32_t(std::floor((path.GetPoint(p).y - 4) / 6));
                ASSERT_EQ(g->cells[nx * 9 + ny], 0);
                ASSERT_LE(std::abs(nx - cx) + std::abs(ny - cy), diagonals ? 2 : 1);
                // With diagonals on, the sum above would also accept a jump of two cells along one
                // axis; this rules it out.
                ASSERT_TRUE(std::abs(nx - cx) <= 1 && std::abs(ny - cy) <= 1);
                if (nx != cx && ny != cy)
                {
                    ASSERT_EQ(g->cells[nx * 9 + cy], 0) << "corner cut";
                    ASSERT_EQ(g->cells[cx * 9 + ny], 0) << "corner cut";
                }
                cx = nx;
                cy = ny;
            }
            MPGrid_Destroy(handle);
        }
}

TEST_F(GridTest, SameCellGivesStartAndGoalAndAWideSearchGrowsTheQueue)
{
    const int32_t handle = MPGrid_Create(0, 0, 300, 300, 1, 1);
    CGrid* g = MPGrid_Get(handle);
    CPath path;
    ASSERT_TRUE(g->FindPath(&path, 5, 5, 5, 5, true));
    ASSERT_EQ(path.GetPointCount(), 2);
    // From the middle of a wide open grid the frontier holds far more than 4095 cells.
    ASSERT_TRUE(g->FindPath(&path, 150, 150, 299, 0, false));
    // 149 steps across and 150 up, plus the starting point: 300 points.
    EXPECT_EQ(path.GetPointCount(), 149 + 150 + 1);
    ASSERT_TRUE(g->FindPath(&path, 150, 150, 0, 299, true));
    // Diagonal steps cover both axes at once, so the longer side, 150, sets the number of steps.
    EXPECT_EQ(path.GetPointCount(), 150 + 1);
}

TEST_F(GridTest, CellAndRectangleEditsAndRefusedGrids)
{
    const int32_t handle = MPGrid_Create(100, 50, 10, 5, 16, 16);
    EXPECT_EQ(handle, 0);
    // The corner (0, 0) lies before the grid's origin and is clamped to cell (0, 0). The far
    // corner gives (131 - 100) / 16 = 1.9, column 1, and (66 - 50) / 16 = 1, the very first line
    // of row 1.
    MPGrid_SetRectangle(handle, 0, 0, 131, 66, MPGRID_BLOCKED); // clamped to the grid, columns 0..1, rows 0..1
    EXPECT_EQ(MPGrid_GetCell(handle, 1, 1), -1);
    EXPECT_EQ(MPGrid_GetCell(handle, 2, 1), 0);
    EXPECT_EQ(MPGrid_GetCell(handle, 1, 2), 0);
    // A cell outside reads the same as a blocked one, and so does one of a missing grid.
    EXPECT_EQ(MPGrid_GetCell(handle, 10, 0), -1); // outside
    MPGrid_SetCell(handle, 1, 1, MPGRID_FREE);
    EXPECT_EQ(MPGrid_GetCell(handle, 1, 1), 0);
    EXPECT_EQ(MPGrid_GetCell(7, 0, 0), -1); // no such grid

    // Refused sizes: no grid, and an error.
    CapturingErrors errors;
    // The three refusals are a zero cell width, a negative column count, and 70000 x 70000 =
    // 4900000000 cells, more than an int32_t can hold.
    EXPECT_EQ(MPGrid_Create(0, 0, 10, 10, 0, 4), -1);
    EXPECT_EQ(MPGrid_Create(0, 0, -1, 10, 4, 4), -1);
    EXPECT_EQ(MPGrid_Create(0, 0, 70000, 70000, 4, 4), -1);
    EXPECT_EQ(CapturingErrors::Count(), 3);
    // A plain cast of either value would be undefined behaviour; NaN becomes 0 and large values
    // stop at the limit.
    EXPECT_EQ(MPGrid_ToInt(std::nan("")), 0);
    EXPECT_EQ(MPGrid_ToInt(1e30), INT32_MAX);
    // A free slot is reused, lowest first.
    EXPECT_EQ(MPGrid_Create(0, 0, 1, 1, 1, 1), 1);
    MPGrid_Destroy(0);
    EXPECT_EQ(MPGrid_Create(0, 0, 1, 1, 1, 1), 0);
}

TEST_F(GridTest, InstancesBlockTheCellsUnderTheirBox)
{
    const int32_t handle = MPGrid_Create(0, 0, 10, 10, 10, 10);
    const int32_t object = BoxObject(15, 15);
    CInstance* i = Make(object, 12, 12); // box 12..27
    // The box from 12 to 27 touches columns and rows 1 and 2. The loop also covers the ring of
    // cells around them, which must stay free.
    MPGrid_Get(handle)->AddInstance(i, false);
    for (int32_t cx = 0; cx < 4; ++cx)
        for (int32_t cy = 0; cy < 4; ++cy)
            EXPECT_EQ(MPGrid_GetCell(handle, cx, cy), (cx >= 1 && cx <= 2 && cy >= 1 && cy <= 2) ? -1 : 0)
                << cx << "," << cy;
}

// Precise adding blocks only the cells that hold a solid pixel of the instance's mask; the plain form blocks every cell
// under its box.
TEST_F(GridTest, PreciseAddingBlocksOnlyCellsUnderTheMask)
{
    // A disc of radius 6 around pixel (10, 10), used both to build the mask and to work out the
    // expected cells. Cell (0, 1) stays free, as its nearest pixel (4, 9) gives 36 + 1 = 37; cell
    // (0, 2) is blocked by pixel (4, 10), which gives exactly 36.
    auto disc = [](int32_t, int32_t x, int32_t y) { return (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 36; };
    const int32_t sprite = m_nextSprite++;
    AddSprite(sprite, 0, 0, 19, 19, 0, 0);
    TestSprite_Masks(TestSprite(sprite), disc);
    const int32_t object = AddObject(sprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL);
    Make(object, 0, 0);
    for (const bool precise : {true, false})
    {
        // A new grid for each form, so cells blocked by the precise pass cannot hide a gap in the
        // plain one.
        const int32_t handle = MPGrid_Create(0, 0, 5, 5, 5, 5);
        RValue args[3] = {RValue(double(handle)), RValue(double(object)), RValue(precise ? 1.0 : 0.0)};
        RValue result;
        F_MpGridAddInstances(result, nullptr, nullptr, 3, args);
        for (int32_t cx = 0; cx < 5; ++cx)
            for (int32_t cy = 0; cy < 5; ++cy)
            {
                bool solid = false;
                for (int32_t x = cx * 5; x < cx * 5 + 5; ++x)
                    for (int32_t y = cy * 5; y < cy * 5 + 5; ++y)
                        solid = solid || (x < 20 && y < 20 && disc(0, x, y));
                // The sprite is 20 pixels wide and high, which fills four cells of 5 on each axis;
                // the fifth row and column must stay free in both forms.
                const bool underBox = cx < 4 && cy < 4;
                EXPECT_EQ(MPGrid_GetCell(handle, cx, cy), (precise ? solid : underBox) ? -1 : 0)
                    << (precise ? "precise " : "plain ") << cx << "," << cy;
            }
        MPGrid_Destroy(handle);
    }
}
