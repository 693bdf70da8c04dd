// The particle layer: buffers, groups kept contiguous, regions, and the step (gravity, pressure and damping between
// neighbours on a sorted spatial hash, collision with fixtures that pushes both ways), the behaviours of the particle
// and group flags, and the bonds and triads of elastic, spring and barrier groups. Every walk is in index order and
// the hash is sorted by cell and index, so equal inputs give equal states.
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
    m_local.push_back({});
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

void PhysicsParticleSystem::SetVelocity(int32_t index, PhysicsVec velocity)
{
    if (index >= 0 && index < Count() && Finite(velocity)) m_velocities[size_t(index)] = velocity;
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
    g.angularVelocity = def.angularVelocity;
    g.strength = def.strength;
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
    MakeBonds(g.first, g.last, def.strength);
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
    permute(m_groupOf), permute(m_local);
    std::vector<int32_t> newIndex(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        newIndex[size_t(order[k])] = int32_t(k);
    Renumber(newIndex);
    for (int32_t& g : m_groupOf)
        if (g == from) g = into;
    // The joined group's particles: a's, then b's from the split.
    if (b.last > b.first)
    {
        const int32_t split = newIndex[size_t(b.first)], end = split + (b.last - b.first);
        int32_t firstA = split;
        while (firstA > 0 && m_groupOf[size_t(firstA - 1)] == into)
            --firstA;
        if (firstA < split) MakeBonds(firstA, end, a.strength, split);
    }
    m_groups[size_t(from)] = Group{};
    a.rigidReady = false;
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
    if (!FindGroup(id)) return;
    m_groups[size_t(id)].groupFlags = flags;
    m_groups[size_t(id)].rigidReady = false;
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
    std::vector<int32_t> newIndex(m_flags.size(), -1);
    bool removed = false;
    for (size_t i = 0; i < m_flags.size(); ++i)
    {
        if (remove[i])
        {
            removed = true;
            continue;
        }
        newIndex[i] = int32_t(out);
        m_local[out] = m_local[i];
        m_flags[out] = m_flags[i];
        m_positions[out] = m_positions[i];
        m_velocities[out] = m_velocities[i];
        m_colours[out] = m_colours[i];
        m_categories[out] = m_categories[i];
        m_groupOf[out] = m_groupOf[i];
        ++out;
    }
    m_flags.resize(out), m_positions.resize(out), m_velocities.resize(out), m_colours.resize(out);
    m_categories.resize(out), m_groupOf.resize(out), m_local.resize(out);
    if (removed) Renumber(newIndex);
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
            // A group that may stay empty keeps its slot; its next particles come after all others.
            const bool keep = g.live && (g.groupFlags & PHYSICS_GROUP_CAN_BE_EMPTY);
            g.first = g.last = keep ? int32_t(out) : 0;
            g.live = keep;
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
    uint32_t all = 0;
    for (uint32_t f : m_flags)
        all |= f;
    BuildHash();
    FindPairs();
    if (all & PHYSICS_PARTICLE_REACTIVE) ReactiveBonds();
    FindBodyContacts(dt);
    Pressure(dt);
    PairForces(dt);
    Damping(dt);
    Springs(dt);
    Elastic(dt);
    Barriers(dt);
    CollideWithFixtures(dt);
    if (all & PHYSICS_PARTICLE_COLOUR_MIXING) MixColours();
    Move(dt);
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
    bool anyStatic = false;
    for (uint32_t f : m_flags)
        anyStatic = anyStatic || (f & PHYSICS_PARTICLE_STATIC_PRESSURE);
    if (anyStatic) StaticPressure(criticalPressure);
    for (size_t i = 0; i < n; ++i)
    {
        float& w = m_weights[i]; // now the pressure
        w = pressurePerWeight * std::max(0.0f, w - 1.0f);
        if (anyStatic) w += m_staticPressures[i];
        w = std::min(w, maxPressure);
    }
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

// ---- bonds and the flag behaviours ----

void PhysicsParticleSystem::Renumber(const std::vector<int32_t>& newIndex)
{
    auto at = [&](int32_t i) { return newIndex[size_t(i)]; };
    size_t out = 0;
    for (const Bond& b : m_bonds)
        if (at(b.a) >= 0 && at(b.b) >= 0) m_bonds[out++] = {at(b.a), at(b.b), b.flags, b.rest, b.strength};
    m_bonds.resize(out);
    out = 0;
    for (const Triad& t : m_triads)
        if (at(t.a) >= 0 && at(t.b) >= 0 && at(t.c) >= 0)
            m_triads[out++] = {at(t.a), at(t.b), at(t.c), t.oa, t.ob, t.oc, t.strength};
    m_triads.resize(out);
}

// Bonds between the group's particles within one and a half lattice spacings that are both spring or both barrier
// particles, and triads of elastic particles all that close to each other. The particles of a new group were made
// row by row, so the neighbours of one lie a short run after it. With a split (two joined groups, the first before
// it) only bonds and triads across the split are made.
void PhysicsParticleSystem::MakeBonds(int32_t first, int32_t last, float strength, int32_t split)
{
    const bool across = split >= 0;
    constexpr uint32_t kBonded = PHYSICS_PARTICLE_SPRING | PHYSICS_PARTICLE_BARRIER;
    uint32_t any = 0;
    for (int32_t i = first; i < last; ++i)
        any |= m_flags[size_t(i)];
    if (!(any & (kBonded | PHYSICS_PARTICLE_ELASTIC))) return;
    const float reach = 1.5f * Spacing(), reach2 = reach * reach;
    auto close = [&](int32_t i, int32_t j)
    {
        const float dx = m_positions[size_t(j)].x - m_positions[size_t(i)].x;
        const float dy = m_positions[size_t(j)].y - m_positions[size_t(i)].y;
        return dx * dx + dy * dy <= reach2;
    };
    std::vector<int32_t> near;
    for (int32_t i = first; i < (across ? split : last); ++i)
    {
        near.clear();
        const PhysicsVec p = m_positions[size_t(i)];
        for (int32_t j = i + 1; j < last; ++j)
        {
            if (!across && m_positions[size_t(j)].y - p.y > reach) break;
            if (close(i, j)) near.push_back(j);
        }
        const uint32_t fi = m_flags[size_t(i)];
        for (int32_t j : near)
        {
            if (j < split) continue;
            const uint32_t shared = fi & m_flags[size_t(j)];
            if (!(shared & kBonded)) continue;
            const float dx = m_positions[size_t(j)].x - p.x, dy = m_positions[size_t(j)].y - p.y;
            m_bonds.push_back({i, j, shared, std::sqrt(dx * dx + dy * dy), strength});
        }
        if (!(fi & PHYSICS_PARTICLE_ELASTIC)) continue;
        for (size_t u = 0; u < near.size(); ++u)
            for (size_t w = u + 1; w < near.size(); ++w)
            {
                const int32_t j = near[u], k = near[w];
                if (k < split) continue; // all three on one side
                if (!(m_flags[size_t(j)] & m_flags[size_t(k)] & PHYSICS_PARTICLE_ELASTIC) || !close(j, k)) continue;
                const PhysicsVec a = m_positions[size_t(i)], b = m_positions[size_t(j)], c = m_positions[size_t(k)];
                const float cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
                m_triads.push_back(
                    {i, j, k, {a.x - cx, a.y - cy}, {b.x - cx, b.y - cy}, {c.x - cx, c.y - cy}, strength});
            }
    }
}

// Touching reactive spring particles that are not bonded yet bond at their present distance.
void PhysicsParticleSystem::ReactiveBonds()
{
    constexpr uint32_t kNeeded = PHYSICS_PARTICLE_REACTIVE | PHYSICS_PARTICLE_SPRING;
    std::vector<uint64_t> known;
    known.reserve(m_bonds.size());
    auto key = [](int32_t a, int32_t b) { return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b)); };
    for (const Bond& b : m_bonds)
        known.push_back(key(b.a, b.b));
    std::sort(known.begin(), known.end());
    for (const Pair& p : m_pairs)
    {
        const uint32_t shared = m_flags[size_t(p.a)] & m_flags[size_t(p.b)];
        if ((shared & kNeeded) != kNeeded || std::binary_search(known.begin(), known.end(), key(p.a, p.b))) continue;
        const int32_t ga = m_groupOf[size_t(p.a)];
        const float strength = ga >= 0 && ga == m_groupOf[size_t(p.b)] ? m_groups[size_t(ga)].strength : 1.0f;
        m_bonds.push_back({p.a, p.b, shared, (1 - p.w) * 2 * radius, strength});
    }
}

// Neighbour forces of the flags, as velocity changes along each pair's normal (positive pushes apart): powder
// pushes close particles apart and never pulls; tensile particles pull the surface in (the difference of their
// neighbour normals) and keep a lattice spacing; repulsive particles and solid groups push particles of other
// groups away; viscous particles lose part of their velocity relative to their neighbours.
void PhysicsParticleSystem::PairForces(float dt)
{
    constexpr uint32_t kForces =
        PHYSICS_PARTICLE_POWDER | PHYSICS_PARTICLE_TENSILE | PHYSICS_PARTICLE_REPULSIVE | PHYSICS_PARTICLE_VISCOUS;
    bool solid = false;
    for (const Group& g : m_groups)
        solid = solid || (g.live && (g.groupFlags & PHYSICS_GROUP_SOLID));
    uint32_t any = 0;
    for (uint32_t f : m_flags)
        any |= f;
    if (!(any & kForces) && !solid) return;
    const float criticalVelocity = 2 * radius / dt;
    const float minWeight = 1 - Spacing() / (2 * radius); // the weight of lattice neighbours
    if (any & PHYSICS_PARTICLE_TENSILE)
    {
        // Each tensile particle's sum of weighted normals towards its neighbours: zero inside, inward on a surface.
        m_surfaceNormals.assign(m_flags.size(), PhysicsVec{});
        for (const Pair& p : m_pairs)
        {
            m_surfaceNormals[size_t(p.a)].x += p.w * p.nx, m_surfaceNormals[size_t(p.a)].y += p.w * p.ny;
            m_surfaceNormals[size_t(p.b)].x -= p.w * p.nx, m_surfaceNormals[size_t(p.b)].y -= p.w * p.ny;
        }
    }
    auto solidGroup = [&](int32_t g) { return g >= 0 && (m_groups[size_t(g)].groupFlags & PHYSICS_GROUP_SOLID); };
    for (const Pair& p : m_pairs)
    {
        const uint32_t fa = m_flags[size_t(p.a)], fb = m_flags[size_t(p.b)], either = fa | fb;
        const int32_t ga = m_groupOf[size_t(p.a)], gb = m_groupOf[size_t(p.b)];
        const bool otherGroups = ga != gb;
        float apart = 0;
        PhysicsVec& va = m_velocities[size_t(p.a)];
        PhysicsVec& vb = m_velocities[size_t(p.b)];
        if ((either & PHYSICS_PARTICLE_POWDER) && p.w > minWeight)
        {
            // Up to a separation speed: a pair already parting that fast is not pushed further.
            const float parting = (vb.x - va.x) * p.nx + (vb.y - va.y) * p.ny;
            apart += std::max(0.0f, powderStrength * criticalVelocity * (p.w - minWeight) - parting / 2);
        }
        if ((fa & fb) & PHYSICS_PARTICLE_TENSILE)
        {
            const PhysicsVec sa = m_surfaceNormals[size_t(p.a)], sb = m_surfaceNormals[size_t(p.b)];
            const float normal = (sb.x - sa.x) * p.nx + (sb.y - sa.y) * p.ny;
            apart += criticalVelocity * p.w *
                     (2 * tensilePressureStrength * (p.w - minWeight) + tensileNormalStrength * normal);
        }
        if (otherGroups && (either & PHYSICS_PARTICLE_REPULSIVE))
            apart += repulsiveStrength * criticalVelocity * p.w * 0.25f;
        if (otherGroups && (solidGroup(ga) || solidGroup(gb))) apart += ejectionStrength * criticalVelocity * p.w * p.w;
        PhysicsVec change{-apart * p.nx, -apart * p.ny}; // of a; b takes the opposite
        if (either & PHYSICS_PARTICLE_VISCOUS)
        {
            const float k = viscousStrength * p.w;
            change.x += k * (vb.x - va.x), change.y += k * (vb.y - va.y);
        }
        if (!(fa & PHYSICS_PARTICLE_WALL)) va.x += change.x, va.y += change.y;
        if (!(fb & PHYSICS_PARTICLE_WALL)) vb.x -= change.x, vb.y -= change.y;
    }
}

// Bonded spring particles close a share of the gap to their rest distance each step; a particle with several
// bonds takes the mean of their pulls, so that a lattice settles instead of overshooting.
void PhysicsParticleSystem::Springs(float dt)
{
    if (m_bonds.empty()) return;
    m_shares.assign(m_flags.size(), 0.0f);
    for (const Bond& b : m_bonds)
        if (b.flags & PHYSICS_PARTICLE_SPRING) m_shares[size_t(b.a)] += 1, m_shares[size_t(b.b)] += 1;
    for (float& share : m_shares)
        share = share > 0 ? 1 / share : 0;
    for (const Bond& b : m_bonds)
    {
        if (!(b.flags & PHYSICS_PARTICLE_SPRING)) continue;
        const PhysicsVec pa = m_positions[size_t(b.a)], pb = m_positions[size_t(b.b)];
        const float dx = pb.x - pa.x, dy = pb.y - pa.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (!(d > 0)) continue;
        const float k = springStrength * b.strength * (d - b.rest) / (d * dt); // towards each other when stretched
        const float ka = k * m_shares[size_t(b.a)], kb = k * m_shares[size_t(b.b)];
        if (!(m_flags[size_t(b.a)] & PHYSICS_PARTICLE_WALL))
            m_velocities[size_t(b.a)].x += ka * dx, m_velocities[size_t(b.a)].y += ka * dy;
        if (!(m_flags[size_t(b.b)] & PHYSICS_PARTICLE_WALL))
            m_velocities[size_t(b.b)].x -= kb * dx, m_velocities[size_t(b.b)].y -= kb * dy;
    }
}

// Each elastic triad turns its rest triangle to best fit the present one (about the present centre) and pulls every
// corner a share of the way to its place on it; a particle of several triads takes the mean of their pulls.
void PhysicsParticleSystem::Elastic(float dt)
{
    if (m_triads.empty()) return;
    m_shares.assign(m_flags.size(), 0.0f);
    for (const Triad& t : m_triads)
        m_shares[size_t(t.a)] += 1, m_shares[size_t(t.b)] += 1, m_shares[size_t(t.c)] += 1;
    for (float& share : m_shares)
        share = share > 0 ? 1 / share : 0;
    for (const Triad& t : m_triads)
    {
        const int32_t idx[3] = {t.a, t.b, t.c};
        const PhysicsVec rest[3] = {t.oa, t.ob, t.oc};
        PhysicsVec p[3];
        float cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k)
        {
            p[k] = m_positions[size_t(idx[k])];
            cx += p[k].x, cy += p[k].y;
        }
        cx /= 3, cy /= 3;
        float cosSum = 0, sinSum = 0;
        for (int k = 0; k < 3; ++k)
        {
            const float rx = p[k].x - cx, ry = p[k].y - cy;
            cosSum += rest[k].x * rx + rest[k].y * ry;
            sinSum += rest[k].x * ry - rest[k].y * rx;
        }
        const float length = std::sqrt(cosSum * cosSum + sinSum * sinSum);
        const float c = length > 0 ? cosSum / length : 1, s = length > 0 ? sinSum / length : 0;
        const float k = elasticStrength * t.strength / dt;
        for (int j = 0; j < 3; ++j)
        {
            if (m_flags[size_t(idx[j])] & PHYSICS_PARTICLE_WALL) continue;
            const float tx = cx + c * rest[j].x - s * rest[j].y, ty = cy + s * rest[j].x + c * rest[j].y;
            const float kj = k * m_shares[size_t(idx[j])];
            m_velocities[size_t(idx[j])].x += kj * (tx - p[j].x);
            m_velocities[size_t(idx[j])].y += kj * (ty - p[j].y);
        }
    }
}

// A particle whose step would take it across a barrier bond takes the barrier's velocity at the crossing point.
void PhysicsParticleSystem::Barriers(float dt)
{
    if (m_bonds.empty()) return;
    auto cross = [](float ax, float ay, float bx, float by) { return ax * by - ay * bx; };
    float speed2 = 0;
    for (const PhysicsVec& v : m_velocities)
        speed2 = std::max(speed2, v.x * v.x + v.y * v.y);
    const float reach = 2 * std::sqrt(speed2) * dt;
    for (const Bond& b : m_bonds)
    {
        if (!(b.flags & PHYSICS_PARTICLE_BARRIER)) continue;
        const PhysicsVec a0 = m_positions[size_t(b.a)], b0 = m_positions[size_t(b.b)];
        const PhysicsVec va = m_velocities[size_t(b.a)], vb = m_velocities[size_t(b.b)];
        const PhysicsVec a1{a0.x + dt * va.x, a0.y + dt * va.y}, b1{b0.x + dt * vb.x, b0.y + dt * vb.y};
        ForCellsIn(std::min(a0.x, b0.x) - reach, std::min(a0.y, b0.y) - reach, std::max(a0.x, b0.x) + reach,
                   std::max(a0.y, b0.y) + reach,
                   [&](int32_t i)
                   {
                       if (i == b.a || i == b.b || (m_flags[size_t(i)] & PHYSICS_PARTICLE_WALL)) return;
                       const PhysicsVec p0 = m_positions[size_t(i)];
                       PhysicsVec& v = m_velocities[size_t(i)];
                       const PhysicsVec p1{p0.x + dt * v.x, p0.y + dt * v.y};
                       // The side of the bond's line before and after the step.
                       const float before = cross(b0.x - a0.x, b0.y - a0.y, p0.x - a0.x, p0.y - a0.y);
                       const float after = cross(b1.x - a1.x, b1.y - a1.y, p1.x - a1.x, p1.y - a1.y);
                       if ((before > 0) == (after > 0) && (before < 0) == (after < 0)) return;
                       if (before == 0) return;
                       // Where along the bond it crosses (taken at the end of the step), within the segment only.
                       const float ex = b1.x - a1.x, ey = b1.y - a1.y, ee = ex * ex + ey * ey;
                       if (!(ee > 0)) return;
                       const float t = ((p1.x - a1.x) * ex + (p1.y - a1.y) * ey) / ee;
                       if (t < 0 || t > 1) return;
                       v = {va.x + t * (vb.x - va.x), va.y + t * (vb.y - va.y)};
                   });
    }
}

// Touching colour-mixing particles move their colours towards each other, a share of the difference per channel.
void PhysicsParticleSystem::MixColours()
{
    const int32_t share = int32_t(std::clamp(colourMixingStrength, 0.0f, 2.0f) * 128); // of 256
    for (const Pair& p : m_pairs)
    {
        if (!(m_flags[size_t(p.a)] & m_flags[size_t(p.b)] & PHYSICS_PARTICLE_COLOUR_MIXING)) continue;
        uint32_t& ca = m_colours[size_t(p.a)];
        uint32_t& cb = m_colours[size_t(p.b)];
        uint32_t na = 0, nb = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int32_t x = int32_t(ca >> shift & 255), y = int32_t(cb >> shift & 255);
            const int32_t d = (y - x) * share / 256;
            na |= uint32_t(x + d) << shift;
            nb |= uint32_t(y - d) << shift;
        }
        ca = na, cb = nb;
    }
}

// The first fixture point that the group's particles reach moving rigidly for dt (fraction above 1: none).
PhysicsParticleSystem::RigidHit PhysicsParticleSystem::FirstRigidHit(const Group& g, double cx, double cy, double vx,
                                                                     double vy, double omega, float dt) const
{
    RigidHit best;
    float minX = b2_maxFloat, minY = b2_maxFloat, maxX = -b2_maxFloat, maxY = -b2_maxFloat;
    for (int32_t k = g.first; k < g.last; ++k)
    {
        const PhysicsVec p = m_positions[size_t(k)];
        const double rx = p.x - cx, ry = p.y - cy;
        const float ex = float(p.x + dt * (vx - omega * ry)), ey = float(p.y + dt * (vy + omega * rx));
        minX = std::min({minX, p.x, ex}), maxX = std::max({maxX, p.x, ex});
        minY = std::min({minY, p.y, ey}), maxY = std::max({maxY, p.y, ey});
    }
    for (b2Fixture* fixture : m_fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            shape->ComputeAABB(&box, xf, child);
            if (box.lowerBound.x > maxX || box.upperBound.x < minX || box.lowerBound.y > maxY ||
                box.upperBound.y < minY)
                continue;
            for (int32_t k = g.first; k < g.last; ++k)
            {
                const PhysicsVec p = m_positions[size_t(k)];
                const double rx = p.x - cx, ry = p.y - cy;
                b2RayCastInput input;
                input.p1.Set(p.x, p.y);
                input.p2.Set(float(p.x + dt * (vx - omega * ry)), float(p.y + dt * (vy + omega * rx)));
                input.maxFraction = 1;
                b2RayCastOutput out;
                if (!shape->RayCast(&out, input, xf, child) || !(out.fraction < best.fraction)) continue;
                best = {out.fraction, out.normal.x, out.normal.y, float(rx), float(ry), fixture->GetBody()};
            }
        }
    }
    return best;
}

// Rigid groups take one linear and one angular velocity (keeping their momentum) and move as a body: their
// particles keep their places in the group's frame.
void PhysicsParticleSystem::RigidGroups(float dt)
{
    m_moved.assign(m_flags.size(), 0);
    for (Group& g : m_groups)
    {
        if (!g.live || !(g.groupFlags & PHYSICS_GROUP_RIGID) || g.last <= g.first) continue;
        const float c0 = std::cos(g.angle), s0 = std::sin(g.angle);
        if (!g.rigidReady)
        {
            for (int32_t k = g.first; k < g.last; ++k)
            {
                const float dx = m_positions[size_t(k)].x - g.position.x, dy = m_positions[size_t(k)].y - g.position.y;
                m_local[size_t(k)] = {c0 * dx + s0 * dy, -s0 * dx + c0 * dy};
            }
            g.rigidReady = true;
        }
        const double n = g.last - g.first;
        double cx = 0, cy = 0, vx = 0, vy = 0;
        for (int32_t k = g.first; k < g.last; ++k)
        {
            cx += m_positions[size_t(k)].x, cy += m_positions[size_t(k)].y;
            vx += m_velocities[size_t(k)].x, vy += m_velocities[size_t(k)].y;
        }
        cx /= n, cy /= n, vx /= n, vy /= n;
        double momentum = 0, inertia = 0;
        for (int32_t k = g.first; k < g.last; ++k)
        {
            const double rx = m_positions[size_t(k)].x - cx, ry = m_positions[size_t(k)].y - cy;
            momentum += rx * (m_velocities[size_t(k)].y - vy) - ry * (m_velocities[size_t(k)].x - vx);
            inertia += rx * rx + ry * ry;
        }
        double omega = inertia > 0 ? momentum / inertia : 0;
        // Against the fixtures the group is one body: the first point of it that its motion would take into a fixture
        // gets an impulse that stops its approach (turning the group about that point), and the group moves no
        // further than the first contact that remains.
        double travel = 1;
        if (!m_fixtures.empty())
        {
            const float mass = ParticleMass() * float(n);
            constexpr int kRounds = 8;
            for (int round = 0; round < kRounds; ++round)
            {
                const RigidHit hit = FirstRigidHit(g, cx, cy, vx, vy, omega, dt);
                if (!(hit.fraction <= 1)) break;
                const double rx = hit.rx, ry = hit.ry;
                const double px = vx - omega * ry, py = vy + omega * rx;
                const double approach = px * hit.nx + py * hit.ny;
                const double rn = rx * hit.ny - ry * hit.nx;
                if (round == kRounds - 1 || approach >= 0)
                {
                    // Stop a slop short of the surface, so that the next step's rays start outside it; a group still
                    // pressing on it keeps no velocity into it.
                    const double reach = std::sqrt(px * px + py * py) * dt;
                    travel = reach > 0 ? std::max(0.0, hit.fraction - b2_linearSlop / reach) : 0.0;
                    const double into = vx * hit.nx + vy * hit.ny;
                    if (approach < 0 && into < 0) vx -= into * hit.nx, vy -= into * hit.ny, omega = 0;
                    break;
                }
                const double j = -approach / (1 / n + (inertia > 0 ? rn * rn / inertia : 0)); // per particle mass
                vx += j * hit.nx / n, vy += j * hit.ny / n;
                if (inertia > 0) omega += rn * j / inertia;
                if (hit.body->GetType() == b2_dynamicBody)
                    hit.body->ApplyLinearImpulse(b2Vec2(float(-j * hit.nx * mass / n), float(-j * hit.ny * mass / n)),
                                                 b2Vec2(float(cx + rx), float(cy + ry)), true);
            }
        }
        // The frame turns about the centre of mass, which moves with the linear velocity.
        const double turn = omega * dt * travel, ct = std::cos(turn), st = std::sin(turn);
        const double ox = g.position.x - cx, oy = g.position.y - cy;
        const double ncx = cx + vx * dt * travel, ncy = cy + vy * dt * travel;
        g.position = {float(ncx + ct * ox - st * oy), float(ncy + st * ox + ct * oy)};
        g.angle = float(g.angle + turn);
        g.angularVelocity = float(omega);
        const float c = std::cos(g.angle), s = std::sin(g.angle);
        for (int32_t k = g.first; k < g.last; ++k)
        {
            const PhysicsVec l = m_local[size_t(k)];
            const float px = g.position.x + c * l.x - s * l.y, py = g.position.y + s * l.x + c * l.y;
            m_positions[size_t(k)] = {px, py};
            m_velocities[size_t(k)] = {float(vx - omega * (py - ncy)), float(vy + omega * (px - ncx))};
            m_moved[size_t(k)] = 1;
        }
    }
}

// Wall particles stay; rigid groups move as bodies; the rest move by their velocities.
void PhysicsParticleSystem::Move(float dt)
{
    RigidGroups(dt);
    for (size_t i = 0; i < m_flags.size(); ++i)
    {
        if (m_moved[i]) continue;
        if (m_flags[i] & PHYSICS_PARTICLE_WALL)
        {
            m_velocities[i] = {};
            continue;
        }
        m_positions[i].x += dt * m_velocities[i].x;
        m_positions[i].y += dt * m_velocities[i].y;
    }
}

// Static-pressure particles relax a pressure of their own over their static neighbours, each the weighted mean of
// theirs plus a source from its crowding: a resting pile carries its load instead of sinking into itself.
void PhysicsParticleSystem::StaticPressure(float criticalPressure)
{
    const size_t n = m_flags.size();
    m_staticPressures.assign(n, 0.0f);
    m_relaxed.resize(n);
    const float source = staticPressureStrength * criticalPressure;
    for (int32_t iteration = 0; iteration < staticPressureIterations; ++iteration)
    {
        std::fill(m_relaxed.begin(), m_relaxed.end(), 0.0f);
        for (const Pair& p : m_pairs)
            if (m_flags[size_t(p.a)] & m_flags[size_t(p.b)] & PHYSICS_PARTICLE_STATIC_PRESSURE)
            {
                m_relaxed[size_t(p.a)] += p.w * m_staticPressures[size_t(p.b)];
                m_relaxed[size_t(p.b)] += p.w * m_staticPressures[size_t(p.a)];
            }
        for (size_t i = 0; i < n; ++i)
        {
            if (!(m_flags[i] & PHYSICS_PARTICLE_STATIC_PRESSURE)) continue;
            const float weight = m_weights[i];
            m_relaxed[i] = std::max(0.0f, (m_relaxed[i] + source * (weight - 1)) / (weight + staticPressureRelaxation));
        }
        m_staticPressures.swap(m_relaxed);
    }
}
