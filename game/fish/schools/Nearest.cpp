// The schools' nearest-fish searches over per-step grids of positions.
#include "fish/schools/Nearest.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace game::fish::schools
{

namespace
{
// Places farther out than this are fish parked outside the sea: kept aside, not in cells.
constexpr float kReach = 1.0e7f;
// Tables this small are scanned whole; the cells would cost more.
constexpr int32_t kSmallTable = 24;
// At most this many cells to a grid (the cells grow for a wide sea), and at most this many for each entry: every
// step's first search of a class lays out and sums every cell, and a few hundred fish over the whole sea would
// otherwise take tens of thousands of cells, nearly all empty.
constexpr double kMostCells = 65536;
constexpr double kCellsPerEntry = 4;
constexpr double kFewestCells = 64;

// Room for n entries, doubling the capacity when it grows: a grid that widens a little every few steps (two fish
// drifting apart) does not go to the memory manager each time.
void Reserve(std::vector<int32_t>& list, size_t n)
{
    if (n > list.capacity()) list.reserve(std::max(n, 2 * list.capacity()));
}
} // namespace

void NearestGrid::Clear()
{
    m_x.clear();
    m_y.clear();
    m_start.clear();
    m_order.clear();
    m_far.clear();
    m_columns = m_rows = 0;
}

void NearestGrid::Add(float x, float y)
{
    m_x.push_back(x);
    m_y.push_back(y);
}

void NearestGrid::Seal()
{
    const int32_t n = Size();
    m_far.clear();
    m_order.clear();
    m_start.clear();
    m_columns = m_rows = 0;
    double left = 0, top = 0, right = -1, bottom = -1;
    for (int32_t k = 0; k < n; ++k)
    {
        const float x = m_x[size_t(k)], y = m_y[size_t(k)];
        if (!(std::abs(x) < kReach && std::abs(y) < kReach)) continue;
        if (right < left)
        {
            left = right = x;
            top = bottom = y;
        }
        left = std::min(left, double(x));
        right = std::max(right, double(x));
        top = std::min(top, double(y));
        bottom = std::max(bottom, double(y));
    }
    if (right < left)
    {
        for (int32_t k = 0; k < n; ++k)
            m_far.push_back(k);
        return;
    }
    m_cell = kCell;
    const double most = std::min(kMostCells, std::max(kFewestCells, kCellsPerEntry * n));
    while ((std::floor((right - left) / m_cell) + 1) * (std::floor((bottom - top) / m_cell) + 1) > most)
        m_cell *= 2;
    m_left = left;
    m_top = top;
    m_columns = int32_t(std::floor((right - left) / m_cell)) + 1;
    m_rows = int32_t(std::floor((bottom - top) / m_cell)) + 1;
    const size_t cells = size_t(m_columns) * size_t(m_rows);
    Reserve(m_start, cells + 1);
    Reserve(m_fill, cells);
    m_start.assign(cells + 1, 0);
    std::vector<int32_t>& cellOf = m_cellOf;
    cellOf.assign(size_t(n), -1);
    for (int32_t k = 0; k < n; ++k)
    {
        const float x = m_x[size_t(k)], y = m_y[size_t(k)];
        if (!(std::abs(x) < kReach && std::abs(y) < kReach))
        {
            m_far.push_back(k);
            continue;
        }
        const int32_t cx = std::min(m_columns - 1, int32_t((x - m_left) / m_cell));
        const int32_t cy = std::min(m_rows - 1, int32_t((y - m_top) / m_cell));
        cellOf[size_t(k)] = cy * m_columns + cx;
        ++m_start[size_t(cellOf[size_t(k)]) + 1];
    }
    for (size_t c = 1; c < m_start.size(); ++c)
        m_start[c] += m_start[c - 1];
    m_order.resize(size_t(m_start.back()));
    std::vector<int32_t>& fill = m_fill;
    fill.assign(m_start.begin(), m_start.end() - 1);
    for (int32_t k = 0; k < n; ++k)
        if (cellOf[size_t(k)] >= 0) m_order[size_t(fill[size_t(cellOf[size_t(k)])]++)] = k;
}

void NearestGrid::Consider(int32_t k, float x, float y, int32_t skip, float& best, int32_t& bestK) const
{
    if (k == skip) return;
    const float dx = m_x[size_t(k)] - x, dy = m_y[size_t(k)] - y;
    const float d = dx * dx + dy * dy;
    if (d < best || (d == best && bestK >= 0 && k < bestK))
    {
        best = d;
        bestK = k;
    }
}

int32_t NearestGrid::Scan(float x, float y, int32_t skip) const
{
    float best = FLT_MAX;
    int32_t bestK = -1;
    for (int32_t k = 0; k < Size(); ++k)
        Consider(k, x, y, skip, best, bestK);
    return bestK;
}

int32_t NearestGrid::Nearest(float x, float y, int32_t skip) const
{
    if (Size() <= kSmallTable || m_columns == 0 || !(std::abs(x) < kReach && std::abs(y) < kReach))
        return Scan(x, y, skip);
    // Rings of cells around the point's cell, until nothing outside the rings searched can be as near as the best
    // found; past a few rings the whole table is scanned instead.
    constexpr int32_t kRings = 4;
    float best = FLT_MAX;
    int32_t bestK = -1;
    for (int32_t k : m_far)
        Consider(k, x, y, skip, best, bestK);
    const double fx = (double(x) - m_left) / m_cell, fy = (double(y) - m_top) / m_cell;
    const int32_t cx = int32_t(std::floor(fx)), cy = int32_t(std::floor(fy));
    for (int32_t r = 0; r <= kRings; ++r)
    {
        for (int32_t gy = cy - r; gy <= cy + r; ++gy)
        {
            const bool edge = gy == cy - r || gy == cy + r;
            for (int32_t gx = cx - r; gx <= cx + r; gx += (edge || r == 0) ? 1 : 2 * r)
            {
                if (gx < 0 || gy < 0 || gx >= m_columns || gy >= m_rows) continue;
                const size_t c = size_t(gy) * size_t(m_columns) + size_t(gx);
                for (int32_t o = m_start[c]; o < m_start[c + 1]; ++o)
                    Consider(m_order[size_t(o)], x, y, skip, best, bestK);
            }
        }
        // Every cell searched: the answer stands.
        if (cx - r <= 0 && cy - r <= 0 && cx + r >= m_columns - 1 && cy + r >= m_rows - 1) return bestK;
        if (bestK < 0) continue;
        // The nearest any entry outside the searched block can be; a margin covers the single-precision rounding
        // of the distances compared.
        const double left = fx - (cx - r), right = (cx + r + 1) - fx, top = fy - (cy - r), bottom = (cy + r + 1) - fy;
        const double reach = std::min(std::min(left, right), std::min(top, bottom)) * m_cell;
        if (reach * reach * (1 - 1e-5) > double(best)) return bestK;
    }
    return Scan(x, y, skip);
}

void NearestGrid::Within(float x, float y, float radius, std::vector<int32_t>& out) const
{
    out.clear();
    const float reach = radius * radius;
    const auto consider = [&](int32_t k)
    {
        const float dx = m_x[size_t(k)] - x, dy = m_y[size_t(k)] - y;
        if (dx * dx + dy * dy < reach) out.push_back(k);
    };
    if (m_columns == 0 || !(std::abs(x) < kReach && std::abs(y) < kReach))
    {
        for (int32_t k = 0; k < Size(); ++k)
            consider(k);
        return;
    }
    for (int32_t k : m_far)
        consider(k);
    const int32_t c0 = std::max(0, int32_t(std::floor((x - radius - m_left) / m_cell)));
    const int32_t c1 = std::min(m_columns - 1, int32_t(std::floor((x + radius - m_left) / m_cell)));
    const int32_t r0 = std::max(0, int32_t(std::floor((y - radius - m_top) / m_cell)));
    const int32_t r1 = std::min(m_rows - 1, int32_t(std::floor((y + radius - m_top) / m_cell)));
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
        {
            const size_t cell = size_t(r) * size_t(m_columns) + size_t(c);
            for (int32_t at = m_start[cell]; at < m_start[cell + 1]; ++at)
                consider(m_order[size_t(at)]);
        }
    // Back into table order: a few found are sorted, a large share of the table is marked and read off in order.
    if (out.size() * 8 < size_t(Size()))
    {
        std::sort(out.begin(), out.end());
        return;
    }
    thread_local std::vector<uint8_t> marked;
    marked.assign(size_t(Size()), 0);
    for (int32_t k : out)
        marked[size_t(k)] = 1;
    out.clear();
    for (int32_t k = 0; k < Size(); ++k)
        if (marked[size_t(k)]) out.push_back(k);
}

namespace
{
// The grid of one object's live instances, with their ids in the same order.
struct ClassGrid
{
    int32_t object = -1;
    uint64_t step = 0;
    int32_t listed = -1; // the object's instance count when the grid was made
    NearestGrid grid;
    std::vector<int32_t> ids;
};

uint64_t g_step = 1;
std::vector<ClassGrid> g_grids;

ClassGrid* GridOf(int32_t object, CObject* o)
{
    ClassGrid* c = nullptr;
    for (ClassGrid& g : g_grids)
        if (g.object == object) c = &g;
    if (!c)
    {
        g_grids.emplace_back();
        c = &g_grids.back();
        c->object = object;
    }
    if (c->step == g_step && c->listed == o->familyInstances.Count()) return c;
    c->grid.Clear();
    c->ids.clear();
    for (const CInstance* i : o->familyInstances.Instances())
        if (i->IsLive())
        {
            c->grid.Add(i->m_x, i->m_y);
            c->ids.push_back(i->m_id);
        }
    c->grid.Seal();
    c->step = g_step;
    c->listed = o->familyInstances.Count();
    return c;
}

pwl::Value Found(const CInstance* i)
{
    pwl::Value v;
    if (i)
        Instance_MakeReference(v.raw(), i->m_id);
    else
        v = pwl::noone;
    return v;
}

// The engine's own search over the live instances, `aside` set aside unless alone.
pwl::Value Search(CObject* o, float x, float y, int32_t aside)
{
    const CInstance* best = nullptr;
    const CInstance* self = nullptr;
    float bestDistance = FLT_MAX;
    for (const CInstance* i : o->familyInstances.Instances())
    {
        if (!i->IsLive()) continue;
        if (i->m_id == aside)
        {
            self = i;
            continue;
        }
        const float dx = i->m_x - x, dy = i->m_y - y;
        const float d = dx * dx + dy * dy;
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return Found(best ? best : self);
}
} // namespace

void NewSearchStep()
{
    ++g_step;
}

bool WithinOf(int32_t object, float x, float y, float radius, int32_t aside, std::vector<int32_t>& ids, int32_t& last)
{
    CObject* o = object >= 0 ? Object_Get(object) : nullptr;
    if (!o || o->familyInstances.Count() <= kSmallTable) return false;
    const ClassGrid& c = *GridOf(object, o);
    thread_local std::vector<int32_t> found;
    c.grid.Within(x, y, radius, found);
    ids.clear();
    for (int32_t k : found)
        ids.push_back(c.ids[size_t(k)]);
    last = -1;
    for (size_t k = c.ids.size(); k-- > 0;)
        if (c.ids[k] != aside)
        {
            last = c.ids[k];
            break;
        }
    return true;
}

bool RankNearest(int32_t object, float x, float y, int32_t most, std::vector<Ranked>& out, bool& counted)
{
    out.clear();
    counted = false;
    CObject* o = object >= 0 && object < INSTANCE_ID_FIRST ? Object_Get(object) : nullptr;
    if (!o) return false;
    if (most <= 0) return true;
    // A sorted run of the best so far: a newcomer goes after every entry not farther than it, and only ahead of the
    // last one when strictly nearer, as an earlier instance wins a tie.
    for (const CInstance* i : o->familyInstances.Instances())
    {
        if (!i->IsLive()) continue;
        counted = counted || !(i->m_instanceFlags & INSTANCE_FLAG_OBJECT_CHANGE_PENDING);
        const float dx = i->m_x - x, dy = i->m_y - y;
        const float d = dx * dx + dy * dy;
        if (!(d < FLT_MAX)) continue; // never the nearest
        if (int32_t(out.size()) == most)
        {
            if (!(d < out.back().distance)) continue;
            out.pop_back();
        }
        auto at = out.end();
        while (at != out.begin() && d < (at - 1)->distance)
            --at;
        out.insert(at, Ranked{i->m_id, d});
    }
    return true;
}

pwl::Value NearestOf(int32_t object, const pwl::Value& x, const pwl::Value& y, const pwl::Value& aside)
{
    CObject* o = object >= 0 ? Object_Get(object) : nullptr;
    if (!o) return pwl::noone;
    const float fx = float(x.real()), fy = float(y.real());
    const int32_t asideId = aside > 0 ? aside.int32() : -1;
    const ClassGrid& c = *GridOf(object, o);
    int32_t skip = -1;
    // An id is in the table once.
    if (asideId >= 0)
        for (size_t k = 0; k < c.ids.size(); ++k)
            if (c.ids[k] == asideId)
            {
                skip = int32_t(k);
                break;
            }
    const int32_t k = c.grid.Nearest(fx, fy, skip);
    if (k < 0)
    {
        if (skip < 0) return pwl::noone;
        const CInstance* self = Instance_Find(asideId);
        return Found(self && self->IsLive() ? self : nullptr);
    }
    const CInstance* found = Instance_Find(c.ids[size_t(k)]);
    if (found && found->IsLive() && found->m_x == c.grid.X(k) && found->m_y == c.grid.Y(k)) return Found(found);
    return Search(o, fx, fy, asideId);
}

} // namespace game::fish::schools
