// The instance R-tree's leaf entries laid flat in the tree's search order and bucketed in a uniform grid, for a run
// of rectangle searches while the tree stands still (the collision-event pass searches once per examined instance).
// A search reports exactly the entries that RTree::SearchEach reports on the tree the grid was taken from, in the
// same order.
#pragma once

#include "Collision/RTree.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class RTreeLeafGrid
{
  public:
    // Lays out the tree's leaves. False when the grid cannot stand in for the tree: it has an entry with a NaN side
    // (the tree's covers may drop a NaN, so which searches reach that entry depends on the tree's shape).
    bool Take(const RTree& tree);
    // The leaf entries overlapping the query, in the tree's search order, each handed to the visitor (a callable
    // taking the entry's rank and data and returning false to stop). The query must not have a NaN side.
    template <class Visit> void SearchEach(const RTreeRect& query, Visit&& visit);

    int32_t Size() const { return int32_t(m_rects.size()); }
    // The data of the entry at that rank (its position in the tree's search order).
    CInstance* Data(int32_t rank) const { return m_data[size_t(rank)]; }

  private:
    int32_t CellX(float x) const { return Cell(x, m_originX, m_columns); }
    int32_t CellY(float y) const { return Cell(y, m_originY, m_rows); }
    // Monotonic in the coordinate and clamped to the grid, so a point between two others falls in a cell between
    // theirs, and an entry or query reaching past the grid keeps to its edge cells.
    int32_t Cell(float v, float origin, int32_t cells) const
    {
        const float f = (v - origin) * m_inverseSide;
        if (!(f > 0.0f)) return 0;
        if (f >= float(cells)) return cells - 1;
        return std::min(int32_t(f), cells - 1);
    }
    void Collect(const RTreeNode* node);

    std::vector<RTreeRect> m_rects; // by rank, the position in the tree's search order
    std::vector<CInstance*> m_data;
    // An entry as its cells hold it, so that a cell's scan reads one array in order.
    struct Placed
    {
        RTreeRect rect;
        int32_t rank;
    };
    std::vector<int32_t> m_cellStart; // m_columns * m_rows + 1 offsets into m_cellEntries
    std::vector<Placed> m_cellEntries;
    std::vector<int32_t> m_wide; // entries spanning too many cells or with an infinite side, searched one by one
    std::vector<int32_t> m_hits;
    float m_originX = 0.0f, m_originY = 0.0f, m_inverseSide = 1.0f;
    int32_t m_columns = 1, m_rows = 1;
    bool m_hasNaN = false;
};

template <class Visit> void RTreeLeafGrid::SearchEach(const RTreeRect& query, Visit&& visit)
{
    const int32_t x0 = CellX(query.minX), x1 = CellX(query.maxX);
    const int32_t y0 = CellY(query.minY), y1 = CellY(query.maxY);
    m_hits.clear();
    if (int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1) > 64)
    {
        // A query over much of the grid: one scan in rank order.
        for (int32_t r = 0, n = Size(); r < n; ++r)
            if (RTree_Overlap(m_rects[size_t(r)], query) && !visit(r, m_data[size_t(r)])) return;
        return;
    }
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            const int32_t cell = y * m_columns + x;
            for (int32_t k = m_cellStart[size_t(cell)], end = m_cellStart[size_t(cell) + 1]; k < end; ++k)
            {
                const RTreeRect& e = m_cellEntries[size_t(k)].rect;
                if (!RTree_Overlap(e, query)) continue;
                // An entry over several cells is reported from one of them only: the cell of the top-left corner of
                // its overlap with the query, which both cover.
                if (CellX(std::max(e.minX, query.minX)) != x || CellY(std::max(e.minY, query.minY)) != y) continue;
                m_hits.push_back(m_cellEntries[size_t(k)].rank);
            }
        }
    for (const int32_t r : m_wide)
        if (RTree_Overlap(m_rects[size_t(r)], query)) m_hits.push_back(r);
    if (m_hits.size() > 1) std::sort(m_hits.begin(), m_hits.end());
    for (const int32_t r : m_hits)
        if (!visit(r, m_data[size_t(r)])) return;
}
