// The particle layer: buffers, groups kept contiguous, regions, and the step (gravity, pressure and damping between
// neighbours on a sorted spatial hash, collision with fixtures that pushes both ways). Every walk is in index order
// and the hash is sorted by cell and index, so equal inputs give equal states.
#include "Physics/Physics_Particles.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{

bool Finite(PhysicsVec v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Inside a convex polygon of either winding, or a circle, placed at the offset.
bool InShape(const PhysicsParticleShape& shape, float x, float y)
{
    if (shape.IsCircle()) return x * x + y * y <= shape.radius * shape.radius;
    const size_t n = shape.points.size();
    if (n < 3) return false;
    int sign = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const PhysicsVec a = shape.points[i], b = shape.points[(i + 1) % n];
        const float c = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
        if (s == 0) continue;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

// A cell or lattice number for a coordinate in cells, kept within what the keys hold (positions are finite, but may
// drift far).
int32_t CellIndex(float cells)
{
    return int32_t(std::clamp(std::floor(cells), -1.0e9f, 1.0e9f));
}
int64_t LatticeIndex(float steps)
{
    return int64_t(std::clamp(std::floor(steps), -1.0e15f, 1.0e15f));
}

// Cells ordered by column, then row (the row biased so that negative rows sort first).
int64_t CellKey(int32_t ix, int32_t iy)
{
    return int64_t(uint64_t(int64_t(ix)) << 32 | uint64_t(uint32_t(iy) ^ 0x80000000u));
}
int32_t CellRow(int64_t key)
{
    return int32_t(uint32_t(key) ^ 0x80000000u);
}

} // namespace

int32_t PhysicsParticleSystem::Create(uint32_t flags, PhysicsVec position, PhysicsVec velocity, uint32_t colour,
                                      int32_t category)
{
    if ((maxCount > 0 && Count() >= maxCount) || !Finite(position) || !Finite(velocity)) return -1;
    m_flags.push_back(flags);
    m_positions.push_back(position);
    m_velocities.push_back(velocity);
    m_colours.push_back(colour);
    m_categories.push_back(category);
    m_groupOf.push_back(-1);
    return Count() - 1;
}

void PhysicsParticleSystem::Destroy(int32_t index)
{
    if (index >= 0 && index < Count()) m_flags[size_t(index)] |= PHYSICS_PARTICLE_ZOMBIE;
}

int32_t PhysicsParticleSystem::DestroyInShape(const PhysicsParticleShape& shape, float x, float y)
{
    int32_t marked = 0;
    for (int32_t i = 0; i < Count(); ++i)
    {
        const PhysicsVec p = m_positions[size_t(i)];
        if (!(m_flags[size_t(i)] & PHYSICS_PARTICLE_ZOMBIE) && InShape(shape, p.x - x, p.y - y))
        {
            m_flags[size_t(i)] |= PHYSICS_PARTICLE_ZOMBIE;
            ++marked;
        }
    }
    return marked;
}

void PhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags)
{
    if (index >= 0 && index < Count()) m_flags[size_t(index)] = flags;
}

void PhysicsParticleSystem::SetFlagsByCategory(int32_t category, uint32_t flags)
{
    for (int32_t i = 0; i < Count(); ++i)
        if (category == 0 || m_categories[size_t(i)] == category) m_flags[size_t(i)] = flags;
}

int32_t PhysicsParticleSystem::CreateGroup(const PhysicsParticleGroupDef& def, const PhysicsParticleShape& shape)
{
    if ((!shape.IsCircle() && shape.points.size() < 3) || !Finite(def.position) || !std::isfinite(def.angle)) return -1;
    size_t slot = 0;
    while (slot < m_groups.size() && m_groups[slot].live)
        ++slot;
    if (slot == m_groups.size()) m_groups.resize((m_groups.size() * 3 + 3) / 2);
    Group& g = m_groups[slot];
    g = Group{};
    g.live = true;
    g.groupFlags = def.groupFlags;
    g.position = def.position;
    g.angle = def.angle;
    g.first = g.last = Count();

    // The shape's box in the world, then every lattice point inside the shape.
    const float c = std::cos(def.angle), s = std::sin(def.angle);
    std::vector<PhysicsVec> corners;
    if (shape.IsCircle())
        corners = {{-shape.radius, -shape.radius}, {shape.radius, shape.radius}};
    else
        corners = shape.points;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (PhysicsVec p : corners)
    {
        const float wx = def.position.x + c * p.x - s * p.y, wy = def.position.y + s * p.x + c * p.y;
        minX = std::min(minX, wx), maxX = std::max(maxX, wx), minY = std::min(minY, wy), maxY = std::max(maxY, wy);
    }
    if (shape.IsCircle())
    {
        minX = def.position.x - shape.radius, maxX = def.position.x + shape.radius;
        minY = def.position.y - shape.radius, maxY = def.position.y + shape.radius;
    }
    // Lattice rows and columns by number, so that a far-off shape (where adding a spacing may not change a float)
    // still ends.
    const float step = Spacing();
    const int64_t row0 = LatticeIndex(minY / step), column0 = LatticeIndex(minX / step);
    bool full = false;
    for (int64_t row = row0; !full && float(row) * step < maxY; ++row)
        for (int64_t column = column0; float(column) * step < maxX; ++column)
        {
            const float x = float(column) * step, y = float(row) * step;
            // Back into the shape's own frame.
            const float dx = x - def.position.x, dy = y - def.position.y;
            if (!InShape(shape, c * dx + s * dy, -s * dx + c * dy)) continue;
            const PhysicsVec v{def.velocity.x - def.angularVelocity * dy, def.velocity.y + def.angularVelocity * dx};
            const int32_t index = Create(def.flags, {x, y}, v, def.colour, def.category);
            if (index < 0)
            {
                full = true;
                break;
            }
            m_groupOf[size_t(index)] = int32_t(slot);
            g.last = index + 1;
        }
    return int32_t(slot);
}

const PhysicsParticleSystem::Group* PhysicsParticleSystem::FindGroup(int32_t id) const
{
    if (id < 0 || id >= int32_t(m_groups.size()) || !m_groups[size_t(id)].live) return nullptr;
    return &m_groups[size_t(id)];
}

void PhysicsParticleSystem::JoinGroups(int32_t into, int32_t from)
{
    if (into == from || !FindGroup(into) || !FindGroup(from)) return;
    Group& a = m_groups[size_t(into)];
    const Group& b = m_groups[size_t(from)];
    // The new order: everything but b's particles, with b's placed right after a's.
    std::vector<int32_t> order;
    order.reserve(m_flags.size());
    auto appendB = [&]
    {
        for (int32_t k = b.first; k < b.last; ++k)
            order.push_back(k);
    };
    if (a.first == a.last) appendB();
    for (int32_t i = 0; i < Count(); ++i)
    {
        if (i >= b.first && i < b.last) continue;
        order.push_back(i);
        if (i == a.last - 1) appendB();
    }
    auto permute = [&](auto& buffer)
    {
        auto copy = buffer;
        for (size_t k = 0; k < order.size(); ++k)
            buffer[k] = copy[size_t(order[k])];
    };
    permute(m_flags), permute(m_positions), permute(m_velocities), permute(m_colours), permute(m_categories);
    permute(m_groupOf);
    for (int32_t& g : m_groupOf)
        if (g == from) g = into;
    m_groups[size_t(from)] = Group{};
    Erase(std::vector<uint8_t>(m_flags.size(), 0)); // ranges only
}

void PhysicsParticleSystem::DestroyGroup(int32_t id)
{
    if (!FindGroup(id)) return;
    const Group& g = m_groups[size_t(id)];
    for (int32_t k = g.first; k < g.last; ++k)
    {
        m_flags[size_t(k)] |= PHYSICS_PARTICLE_ZOMBIE;
        m_groupOf[size_t(k)] = -1;
    }
    m_groups[size_t(id)] = Group{};
}

void PhysicsParticleSystem::SetGroupFlags(int32_t id, uint32_t flags)
{
    if (FindGroup(id)) m_groups[size_t(id)].groupFlags = flags;
}

float PhysicsParticleSystem::GroupMass(int32_t id) const
{
    const Group* g = FindGroup(id);
    return g ? float(g->last - g->first) * ParticleMass() : 0.0f;
}

PhysicsVec PhysicsParticleSystem::GroupCentre(int32_t id) const
{
    const Group* g = FindGroup(id);
    if (!g || g->last == g->first) return {};
    double x = 0, y = 0;
    for (int32_t k = g->first; k < g->last; ++k)
        x += m_positions[size_t(k)].x, y += m_positions[size_t(k)].y;
    const double n = g->last - g->first;
    return {float(x / n), float(y / n)};
}

PhysicsVec PhysicsParticleSystem::GroupVelocity(int32_t id) const
{
    const Group* g = FindGroup(id);
    if (!g || g->last == g->first) return {};
    double x = 0, y = 0;
    for (int32_t k = g->first; k < g->last; ++k)
        x += m_velocities[size_t(k)].x, y += m_velocities[size_t(k)].y;
    const double n = g->last - g->first;
    return {float(x / n), float(y / n)};
}

float PhysicsParticleSystem::GroupInertia(int32_t id) const
{
    const Group* g = FindGroup(id);
    if (!g) return 0;
    const PhysicsVec c = GroupCentre(id);
    double sum = 0;
    for (int32_t k = g->first; k < g->last; ++k)
    {
        const float dx = m_positions[size_t(k)].x - c.x, dy = m_positions[size_t(k)].y - c.y;
        sum += dx * dx + dy * dy;
    }
    return float(sum * ParticleMass());
}

float PhysicsParticleSystem::GroupAngularVelocity(int32_t id) const
{
    const Group* g = FindGroup(id);
    const float inertia = GroupInertia(id);
    if (!g || !(inertia > 0)) return 0;
    const PhysicsVec c = GroupCentre(id), v = GroupVelocity(id);
    double sum = 0;
    for (int32_t k = g->first; k < g->last; ++k)
    {
        const PhysicsVec p = m_positions[size_t(k)], u = m_velocities[size_t(k)];
        sum += (p.x - c.x) * (u.y - v.y) - (p.y - c.y) * (u.x - v.x);
    }
    return float(sum * ParticleMass() / inertia);
}

void PhysicsParticleSystem::Erase(const std::vector<uint8_t>& remove)
{
    size_t out = 0;
    for (size_t i = 0; i < m_flags.size(); ++i)
    {
        if (remove[i]) continue;
        m_flags[out] = m_flags[i];
        m_positions[out] = m_positions[i];
        m_velocities[out] = m_velocities[i];
        m_colours[out] = m_colours[i];
        m_categories[out] = m_categories[i];
        m_groupOf[out] = m_groupOf[i];
        ++out;
    }
    m_flags.resize(out), m_positions.resize(out), m_velocities.resize(out), m_colours.resize(out);
    m_categories.resize(out), m_groupOf.resize(out);
    // Ranges again from the (contiguous) members; a group whose particles all went is emptied.
    for (Group& g : m_groups)
        g.first = g.last = -1;
    for (int32_t i = 0; i < int32_t(out); ++i)
        if (int32_t s = m_groupOf[size_t(i)]; s >= 0)
        {
            Group& g = m_groups[size_t(s)];
            if (g.first < 0) g.first = i;
            g.last = i + 1;
        }
    for (Group& g : m_groups)
        if (g.first < 0)
        {
            g.first = g.last = 0;
            g.live = false;
        }
}

void PhysicsParticleSystem::RemoveZombies()
{
    std::vector<uint8_t> remove(m_flags.size(), 0);
    bool any = false;
    for (size_t i = 0; i < m_flags.size(); ++i)
        if (m_flags[i] & PHYSICS_PARTICLE_ZOMBIE) remove[i] = 1, any = true;
    if (any) Erase(remove);
}

namespace
{

// Fixtures (not sensors) whose boxes touch a query box, in the order the tree reports them (fixed for a given world
// history).
class FixtureQuery final : public b2QueryCallback
{
  public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!fixture->IsSensor()) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};

// Signed distance from a point to one child of a shape placed at xf, with the unit normal pointing from the shape
// to the point. Polygons answer their largest face separation (exact inside and beside faces, a little short near
// corners), which is what pressure needs.
void ShapeDistance(const b2Shape* shape, const b2Transform& xf, int32 child, b2Vec2 p, float* distance, b2Vec2* normal)
{
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
    {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        b2Vec2 d = p - b2Mul(xf, c->m_p);
        const float length = d.Normalize();
        *distance = length - c->m_radius;
        *normal = length > b2_epsilon ? d : b2Vec2(0, -1);
        return;
    }
    case b2Shape::e_polygon:
    {
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        const b2Vec2 local = b2MulT(xf, p);
        float best = -b2_maxFloat;
        b2Vec2 bestNormal(0, -1);
        for (int32 k = 0; k < poly->m_count; ++k)
        {
            const float sep = b2Dot(poly->m_normals[k], local - poly->m_vertices[k]);
            if (sep > best) best = sep, bestNormal = poly->m_normals[k];
        }
        *distance = best - poly->m_radius;
        *normal = b2Mul(xf.q, bestNormal);
        return;
    }
    case b2Shape::e_edge:
    case b2Shape::e_chain:
    {
        b2EdgeShape edge;
        if (shape->GetType() == b2Shape::e_chain)
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        else
            edge = *static_cast<const b2EdgeShape*>(shape);
        const b2Vec2 v1 = b2Mul(xf, edge.m_vertex1), v2 = b2Mul(xf, edge.m_vertex2);
        const b2Vec2 e = v2 - v1;
        const float ee = b2Dot(e, e);
        const float t = ee > 0 ? b2Clamp(b2Dot(p - v1, e) / ee, 0.0f, 1.0f) : 0.0f;
        b2Vec2 d = p - (v1 + t * e);
        const float length = d.Normalize();
        *distance = length - edge.m_radius;
        if (length > b2_epsilon)
            *normal = d;
        else
        {
            // On the segment: its left-hand side.
            b2Vec2 n(e.y, -e.x);
            n.Normalize();
            *normal = n;
        }
        return;
    }
    default:
        *distance = b2_maxFloat, *normal = b2Vec2(0, -1);
    }
}

} // namespace

// Visits every particle whose cell lies in the box (metres), in hash order.
template <typename Visit>
void PhysicsParticleSystem::ForCellsIn(float minX, float minY, float maxX, float maxY, Visit&& visit) const
{
    if (m_cells.empty()) return;
    // The box, cut to the cells the particles occupy.
    const float inverse = 1 / (2 * radius);
    const int32_t x0 = std::max(CellIndex(minX * inverse), int32_t(m_cells.front().first >> 32));
    const int32_t x1 = std::min(CellIndex(maxX * inverse), int32_t(m_cells.back().first >> 32));
    const int32_t y0 = std::max(CellIndex(minY * inverse), m_rowMin);
    const int32_t y1 = std::min(CellIndex(maxY * inverse), m_rowMax);
    if (y0 > y1) return;
    for (int32_t ix = x0; ix <= x1; ++ix)
    {
        // Cells of one column are consecutive in the sorted hash.
        auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair<int64_t, int32_t>{CellKey(ix, y0), -1});
        const int64_t last = CellKey(ix, y1);
        for (; it != m_cells.end() && it->first <= last; ++it)
            visit(it->second);
    }
}

void PhysicsParticleSystem::Step(float dt, PhysicsVec gravity)
{
    RemoveZombies();
    if (m_flags.empty() || !(dt > 0)) return;
    const size_t n = m_flags.size();
    const float diameter = 2 * radius;
    const float criticalVelocity = diameter / dt;
    const float gx = gravity.x * gravityScale * dt, gy = gravity.y * gravityScale * dt;
    const float maxSpeed2 = criticalVelocity * criticalVelocity;
    for (size_t i = 0; i < n; ++i)
    {
        if (m_flags[i] & PHYSICS_PARTICLE_WALL) continue;
        PhysicsVec& v = m_velocities[i];
        v.x += gx, v.y += gy;
        // Nothing crosses more than a diameter in one step.
        const float v2 = v.x * v.x + v.y * v.y;
        if (v2 > maxSpeed2)
        {
            const float k = std::sqrt(maxSpeed2 / v2);
            v.x *= k, v.y *= k;
        }
    }
    BuildHash();
    FindPairs();
    FindBodyContacts(dt);
    Pressure(dt);
    Damping(dt);
    CollideWithFixtures(dt);
    for (size_t i = 0; i < n; ++i)
    {
        if (m_flags[i] & PHYSICS_PARTICLE_WALL)
        {
            m_velocities[i] = {};
            continue;
        }
        m_positions[i].x += dt * m_velocities[i].x;
        m_positions[i].y += dt * m_velocities[i].y;
    }
}

// Particles sorted by cell (two radii square) and index.
void PhysicsParticleSystem::BuildHash()
{
    const size_t n = m_flags.size();
    const float inverse = 1 / (2 * radius);
    m_cells.resize(n);
    m_rowMin = INT32_MAX, m_rowMax = INT32_MIN;
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t row = CellIndex(m_positions[i].y * inverse);
        m_rowMin = std::min(m_rowMin, row), m_rowMax = std::max(m_rowMax, row);
        m_cells[i] = {CellKey(CellIndex(m_positions[i].x * inverse), row), int32_t(i)};
    }
    std::sort(m_cells.begin(), m_cells.end());
    m_cellPositions.resize(n);
    for (size_t k = 0; k < n; ++k)
        m_cellPositions[k] = m_positions[size_t(m_cells[k].second)];
}

// Pairs closer than a diameter, each once, in hash order.
void PhysicsParticleSystem::FindPairs()
{
    const float diameter = 2 * radius, inverseDiameter = 1 / diameter;
    m_pairs.clear();
    const size_t n = m_cells.size();
    // Hash entry k against entries j of the range: positions read in hash order, kept beside the hash.
    auto consider = [&](size_t k, size_t first, size_t end)
    {
        const PhysicsVec pa = m_cellPositions[k];
        const int32_t a = m_cells[k].second;
        for (size_t j = first; j < end; ++j)
        {
            const float dx = m_cellPositions[j].x - pa.x, dy = m_cellPositions[j].y - pa.y;
            const float d2 = dx * dx + dy * dy;
            if (d2 >= diameter * diameter) continue;
            const float d = std::sqrt(d2);
            m_pairs.push_back(
                {a, m_cells[j].second, 1 - d * inverseDiameter, d > 0 ? dx / d : 0.0f, d > 0 ? dy / d : 1.0f});
        }
    };
    size_t cellEnd = 0;
    for (size_t start = 0; start < n; start = cellEnd)
    {
        // One cell's run, then the cells after it: (x, y + 1) right behind, and the next column's y - 1 .. y + 1.
        const int64_t key = m_cells[start].first;
        cellEnd = start + 1;
        while (cellEnd < n && m_cells[cellEnd].first == key)
            ++cellEnd;
        const int32_t cx = int32_t(key >> 32), cy = CellRow(key);
        size_t belowEnd = cellEnd;
        while (belowEnd < n && m_cells[belowEnd].first == CellKey(cx, cy + 1))
            ++belowEnd;
        const auto next = std::lower_bound(m_cells.begin() + ptrdiff_t(belowEnd), m_cells.end(),
                                           std::pair<int64_t, int32_t>{CellKey(cx + 1, cy - 1), -1});
        const size_t nextFirst = size_t(next - m_cells.begin());
        size_t nextEnd = nextFirst;
        const int64_t last = CellKey(cx + 1, cy + 1);
        while (nextEnd < n && m_cells[nextEnd].first <= last)
            ++nextEnd;
        for (size_t k = start; k < cellEnd; ++k)
        {
            consider(k, k + 1, belowEnd);
            consider(k, nextFirst, nextEnd);
        }
    }
}

// The non-sensor fixtures near the particles, and every particle closer than a diameter to one of them.
void PhysicsParticleSystem::FindBodyContacts(float dt)
{
    m_fixtures.clear();
    m_bodyContacts.clear();
    if (!m_world || m_world->GetBodyCount() == 0 || m_flags.empty()) return;
    const float diameter = 2 * radius;
    float minX = b2_maxFloat, minY = b2_maxFloat, maxX = -b2_maxFloat, maxY = -b2_maxFloat;
    for (const PhysicsVec& p : m_positions)
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    // Reach: a diameter for pressure and a step's travel for collision.
    float speed2 = 0;
    for (const PhysicsVec& v : m_velocities)
        speed2 = std::max(speed2, v.x * v.x + v.y * v.y);
    const float reach = diameter + std::sqrt(speed2) * dt;
    FixtureQuery query;
    b2AABB box;
    box.lowerBound.Set(minX - reach, minY - reach);
    box.upperBound.Set(maxX + reach, maxY + reach);
    m_world->QueryAABB(&query, box);
    m_fixtures.swap(query.found);
    for (int32_t f = 0; f < int32_t(m_fixtures.size()); ++f)
    {
        const b2Fixture* fixture = m_fixtures[size_t(f)];
        const b2Shape* shape = fixture->GetShape();
        const b2Body* body = fixture->GetBody();
        const b2Transform& xf = body->GetTransform();
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB a;
            shape->ComputeAABB(&a, xf, child);
            ForCellsIn(a.lowerBound.x - diameter, a.lowerBound.y - diameter, a.upperBound.x + diameter,
                       a.upperBound.y + diameter,
                       [&](int32_t i)
                       {
                           const PhysicsVec p = m_positions[size_t(i)];
                           float d;
                           b2Vec2 normal;
                           ShapeDistance(shape, xf, child, b2Vec2(p.x, p.y), &d, &normal);
                           if (d >= diameter) return;
                           // The normal points from the particle into the fixture.
                           m_bodyContacts.push_back({i, f, 1 - d / diameter, -normal.x, -normal.y});
                       });
        }
    }
}

// Every particle's pressure grows with how crowded it is (its pair and body weights); pairs push apart by the sum
// of their pressures, and a particle pushes a body (and the body it) by its own.
void PhysicsParticleSystem::Pressure(float dt)
{
    const size_t n = m_flags.size();
    const float diameter = 2 * radius;
    const float criticalVelocity = diameter / dt;
    const float criticalPressure = density * criticalVelocity * criticalVelocity;
    const float pressurePerWeight = pressureStrength * criticalPressure;
    const float maxPressure = 0.25f * criticalPressure;
    const float velocityPerPressure = dt / (density * diameter);
    const float mass = ParticleMass();
    m_weights.assign(n, 0.0f);
    for (const Pair& p : m_pairs)
        m_weights[size_t(p.a)] += p.w, m_weights[size_t(p.b)] += p.w;
    for (const BodyContact& c : m_bodyContacts)
        m_weights[size_t(c.particle)] += c.w;
    for (float& w : m_weights)
        w = std::min(pressurePerWeight * std::max(0.0f, w - 1.0f), maxPressure); // now the pressure
    for (const BodyContact& c : m_bodyContacts)
    {
        if (m_flags[size_t(c.particle)] & PHYSICS_PARTICLE_WALL) continue;
        const float h = m_weights[size_t(c.particle)] + pressurePerWeight * c.w;
        const float f = velocityPerPressure * c.w * h; // a velocity change of the particle
        PhysicsVec& v = m_velocities[size_t(c.particle)];
        v.x -= f * c.nx, v.y -= f * c.ny;
        b2Body* body = m_fixtures[size_t(c.fixture)]->GetBody();
        if (body->GetType() == b2_dynamicBody)
        {
            const PhysicsVec p = m_positions[size_t(c.particle)];
            body->ApplyLinearImpulse(b2Vec2(mass * f * c.nx, mass * f * c.ny), b2Vec2(p.x, p.y), true);
        }
    }
    for (const Pair& p : m_pairs)
    {
        const float f = velocityPerPressure * p.w * (m_weights[size_t(p.a)] + m_weights[size_t(p.b)]);
        if (!(m_flags[size_t(p.a)] & PHYSICS_PARTICLE_WALL))
            m_velocities[size_t(p.a)].x -= f * p.nx, m_velocities[size_t(p.a)].y -= f * p.ny;
        if (!(m_flags[size_t(p.b)] & PHYSICS_PARTICLE_WALL))
            m_velocities[size_t(p.b)].x += f * p.nx, m_velocities[size_t(p.b)].y += f * p.ny;
    }
}

// Approaching neighbours and bodies lose part of their closing speed.
void PhysicsParticleSystem::Damping(float dt)
{
    const float linear = std::max(0.0f, damping);
    const float quadratic = std::min(linear, dt / (2 * radius));
    const float mass = ParticleMass();
    for (const BodyContact& c : m_bodyContacts)
    {
        if (m_flags[size_t(c.particle)] & PHYSICS_PARTICLE_WALL) continue;
        b2Body* body = m_fixtures[size_t(c.fixture)]->GetBody();
        const PhysicsVec p = m_positions[size_t(c.particle)];
        PhysicsVec& v = m_velocities[size_t(c.particle)];
        const b2Vec2 vb = body->GetLinearVelocityFromWorldPoint(b2Vec2(p.x, p.y));
        const float vn = (vb.x - v.x) * c.nx + (vb.y - v.y) * c.ny;
        if (vn >= 0) continue;
        const float bodyMass = body->GetType() == b2_dynamicBody ? body->GetMass() : 0.0f;
        const float reduced = bodyMass > 0 ? mass * bodyMass / (mass + bodyMass) : mass;
        const float k = std::max(linear * c.w, std::min(-quadratic * vn, 0.5f)) * reduced * vn; // an impulse
        v.x += k / mass * c.nx, v.y += k / mass * c.ny;
        if (bodyMass > 0) body->ApplyLinearImpulse(b2Vec2(-k * c.nx, -k * c.ny), b2Vec2(p.x, p.y), true);
    }
    for (const Pair& p : m_pairs)
    {
        PhysicsVec& va = m_velocities[size_t(p.a)];
        PhysicsVec& vb = m_velocities[size_t(p.b)];
        const float vn = (vb.x - va.x) * p.nx + (vb.y - va.y) * p.ny;
        if (vn >= 0) continue;
        const float k = std::max(linear * p.w, std::min(-quadratic * vn, 0.5f)) * vn;
        if (!(m_flags[size_t(p.a)] & PHYSICS_PARTICLE_WALL)) va.x += k * p.nx, va.y += k * p.ny;
        if (!(m_flags[size_t(p.b)] & PHYSICS_PARTICLE_WALL)) vb.x -= k * p.nx, vb.y -= k * p.ny;
    }
}

// A particle whose step would cross a fixture's surface stops just outside it; a dynamic body takes the momentum
// the particle loses.
void PhysicsParticleSystem::CollideWithFixtures(float dt)
{
    const float mass = ParticleMass();
    float speed2 = 0;
    for (const PhysicsVec& v : m_velocities)
        speed2 = std::max(speed2, v.x * v.x + v.y * v.y);
    const float reach = std::sqrt(speed2) * dt + b2_linearSlop;
    for (b2Fixture* fixture : m_fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        b2Body* body = fixture->GetBody();
        const b2Transform& xf = body->GetTransform();
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB a;
            shape->ComputeAABB(&a, xf, child);
            ForCellsIn(a.lowerBound.x - reach, a.lowerBound.y - reach, a.upperBound.x + reach, a.upperBound.y + reach,
                       [&](int32_t i)
                       {
                           if (m_flags[size_t(i)] & PHYSICS_PARTICLE_WALL) return;
                           const PhysicsVec p = m_positions[size_t(i)];
                           PhysicsVec& v = m_velocities[size_t(i)];
                           b2RayCastInput input;
                           input.p1.Set(p.x, p.y);
                           input.p2.Set(p.x + dt * v.x, p.y + dt * v.y);
                           input.maxFraction = 1;
                           b2RayCastOutput out;
                           if (!shape->RayCast(&out, input, xf, child)) return;
                           const b2Vec2 hit =
                               (1 - out.fraction) * input.p1 + out.fraction * input.p2 + b2_linearSlop * out.normal;
                           const PhysicsVec nv{(hit.x - p.x) / dt, (hit.y - p.y) / dt};
                           if (body->GetType() == b2_dynamicBody)
                               body->ApplyLinearImpulse(b2Vec2(mass * (v.x - nv.x), mass * (v.y - nv.y)), hit, true);
                           v = nv;
                       });
        }
    }
}
