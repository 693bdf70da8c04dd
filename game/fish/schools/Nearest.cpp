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

void NearestGrid::Clear()
{
    m_x.clear();
    m_y.clear();
    m_order.clear();
    m_cells.clear();
}

void NearestGrid::Add(float x, float y)
{
    m_x.push_back(x);
    m_y.push_back(y);
}

int32_t NearestGrid::CellOf(float v)
{
    // Far-off places (fish parked far outside the room) share the outermost cells.
    const double c = std::floor(double(v) / kCell);
    return int32_t(std::clamp(c, -1.0e6, 1.0e6));
}

void NearestGrid::Seal()
{
    const int32_t n = Size();
    m_order.resize(size_t(n));
    std::vector<int64_t> keys(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
    {
        m_order[size_t(k)] = k;
        keys[size_t(k)] = Key(CellOf(m_x[size_t(k)]), CellOf(m_y[size_t(k)]));
    }
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
    m_cells.clear();
    for (int32_t begin = 0; begin < n;)
    {
        const int64_t key = keys[size_t(m_order[size_t(begin)])];
        int32_t end = begin + 1;
        while (end < n && keys[size_t(m_order[size_t(end)])] == key)
            ++end;
        m_cells[key] = {begin, end};
        begin = end;
    }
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
    // Rings of cells around the point's cell, until nothing outside the rings searched can be as near as the best
    // found; past a few rings the whole table is scanned instead.
    constexpr int32_t kRings = 3;
    if (!(std::abs(x) < 1.0e8f && std::abs(y) < 1.0e8f)) return Scan(x, y, skip);
    const int32_t cx = CellOf(x), cy = CellOf(y);
    float best = FLT_MAX;
    int32_t bestK = -1;
    for (int32_t r = 0; r <= kRings; ++r)
    {
        for (int32_t gy = cy - r; gy <= cy + r; ++gy)
            for (int32_t gx = cx - r; gx <= cx + r; gx += (gy == cy - r || gy == cy + r) ? 1 : 2 * r)
            {
                const auto found = m_cells.find(Key(gx, gy));
                if (found != m_cells.end())
                    for (int32_t o = found->second.first; o < found->second.second; ++o)
                        Consider(m_order[size_t(o)], x, y, skip, best, bestK);
                if (r == 0) break;
            }
        if (bestK < 0) continue;
        // The nearest any entry outside the searched block can be; a margin covers the single-precision rounding
        // of the distances compared.
        const double left = double(x) - double(cx - r) * kCell, right = double(cx + r + 1) * kCell - double(x);
        const double top = double(y) - double(cy - r) * kCell, bottom = double(cy + r + 1) * kCell - double(y);
        const double reach = std::min(std::min(left, right), std::min(top, bottom));
        if (reach * reach * (1 - 1e-5) > double(best)) return bestK;
    }
    return Scan(x, y, skip);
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
    for (CInstanceNode* n = o->familyInstances.Head(); n; n = n->next)
        if (n->instance->IsLive())
        {
            c->grid.Add(n->instance->m_x, n->instance->m_y);
            c->ids.push_back(n->instance->m_id);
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
    for (CInstanceNode* n = o->familyInstances.Head(); n; n = n->next)
    {
        const CInstance* i = n->instance;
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

pwl::Value NearestOf(int32_t object, const pwl::Value& x, const pwl::Value& y, const pwl::Value& aside)
{
    CObject* o = object >= 0 ? Object_Get(object) : nullptr;
    if (!o) return pwl::noone;
    const float fx = float(x.real()), fy = float(y.real());
    const int32_t asideId = aside > 0 ? aside.int32() : -1;
    const ClassGrid& c = *GridOf(object, o);
    int32_t skip = -1;
    if (asideId >= 0)
        for (size_t k = 0; k < c.ids.size(); ++k)
            if (c.ids[k] == asideId) skip = int32_t(k);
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
