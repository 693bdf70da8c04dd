// The fixture definition table and the point checks of polygon definitions.
#include "Physics/Physics_Fixture.h"

#include "Value/Value_Error.h"

#include <map>
#include <memory>

namespace
{

// By id: ordered, so a walk over the table is the same in every run.
std::map<int32_t, std::unique_ptr<CPhysicsFixture>>& Table()
{
    static std::map<int32_t, std::unique_ptr<CPhysicsFixture>> table;
    return table;
}

// Keeps counting when definitions are deleted or the table is cleared, so an old id finds nothing
// instead of a newer definition.
int32_t g_nextId = 1;

} // namespace

CPhysicsFixture* CPhysicsFixture::Create()
{
    const int32_t id = g_nextId++;
    CPhysicsFixture* f = new CPhysicsFixture(id);
    // The table owns the definition: the returned pointer holds until Delete or ClearTable removes
    // its entry.
    Table()[id].reset(f);
    return f;
}

CPhysicsFixture* CPhysicsFixture::Find(int32_t id)
{
    auto it = Table().find(id);
    return it == Table().end() ? nullptr : it->second.get();
}

bool CPhysicsFixture::Delete(int32_t id)
{
    return Table().erase(id) != 0;
}

void CPhysicsFixture::ClearTable()
{
    Table().clear();
}

// Resets the numbers of every shape, not just the new one, so it has to run before a setter stores
// its own values.
void CPhysicsFixture::ClearShape(PhysicsShapeKind kind)
{
    m_kind = kind;
    m_radius = m_halfWidth = m_halfHeight = 0;
    m_loop = false;
    m_points.clear();
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    ClearShape(PhysicsShapeKind::Circle);
    m_radius = radius;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    ClearShape(PhysicsShapeKind::Box);
    m_halfWidth = halfWidth;
    m_halfHeight = halfHeight;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ClearShape(PhysicsShapeKind::Edge);
    m_points = {{x1, y1}, {x2, y2}};
}

void CPhysicsFixture::SetPolygonShape()
{
    ClearShape(PhysicsShapeKind::Polygon);
    m_points.reserve(kMaxPolygonPoints);
}

void CPhysicsFixture::SetChainShape(bool loop)
{
    ClearShape(PhysicsShapeKind::Chain);
    m_loop = loop;
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    switch (m_kind)
    {
    case PhysicsShapeKind::None:
        Error_Report("physics_fixture_add_point called without shape having been set");
        return false;
    case PhysicsShapeKind::Chain:
        m_points.push_back({x, y});
        return true;
    case PhysicsShapeKind::Polygon:
        break;
    // Circles, boxes and edges are complete once set and take no further points.
    default:
        return false;
    }
    if (int32_t(m_points.size()) >= kMaxPolygonPoints) return false;
    m_points.push_back({x, y});
    const size_t n = m_points.size();
    // With fewer than three points there is no point off an edge to test.
    if (n < 3) return true;
    // Every other point must lie on the inner side of every edge (clockwise on screen, y down).
    for (size_t i = 0; i < n; ++i)
    {
        const Point& a = m_points[i];
        const Point& b = m_points[(i + 1) % n];
        for (size_t j = 0; j < n; ++j)
        {
            if (j == i || j == (i + 1) % n) continue;
            const Point& p = m_points[j];
            // The cross product is positive when p lies on the inner side of edge a to b. For
            // (0,0), (1,0), (1,1) the first edge gives 1*1 - 1*0 = 1, which passes; for (0,0),
            // (1,1), (1,0) it gives 0*1 - 1*1 = -1, which is refused. The small negative bound
            // lets points in line with the edge pass despite rounding.
            if ((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y) <= -1e-5f)
            {
                Error_Report("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_id);
                return false;
            }
        }
    }
    return true;
}
