// The world's particle operations in script units, the group under construction and particle data written to buffers
// (drawing them is Drawing/Draw_PhysicsParticles.cpp).
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"

#include "Buffer/IBuffer.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{
// Turns script-unit calls on particles into calls on a particle system that is created on first
// use. Positions, velocities and sizes are multiplied by m_scale on the way in and divided by it
// when particle data is written out. A group is put together over several calls in m_groupBuild:
// its definition, then one shape, then points if the shape is a polygon, and EndParticleGroup
// hands the result to the particle system.
constexpr float kPi = 3.1415927f;

// Packs alpha into the top byte above the low 24 bits of colour. Alpha is truncated, then clamped:
// 0.5 gives 127, so colour 0x0000FF becomes 0x7F0000FF.
uint32_t ColourBytes(int32_t colour, float alpha)
{
    const uint32_t a = uint32_t(std::clamp(int32_t(alpha * 255.0f), 0, 255));
    return (uint32_t(colour) & 0xFFFFFFu) | a << 24;
}
} // namespace

// polygon tells a shape that takes points one by one from a box, whose corners also sit in points.
struct CPhysicsWorld::GroupBuild
{
    PhysicsParticleGroupDef def;
    PhysicsParticleShape shape;
    bool hasShape = false, polygon = false;
};

PhysicsParticleSystem& CPhysicsWorld::Particles()
{
    if (!m_particles) m_particles = new PhysicsParticleSystem(m_world);
    return *m_particles;
}

// Also drops a group still under construction. Both pointers are nulled, so a later call starts
// again with a new system or build.
void CPhysicsWorld::DeleteParticles()
{
    delete m_particles;
    m_particles = nullptr;
    delete m_groupBuild;
    m_groupBuild = nullptr;
}

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                                      int32_t category)
{
    return Particles().Create(flags, {x * m_scale, y * m_scale}, {vx * m_scale, vy * m_scale},
                              ColourBytes(colour, alpha), category);
}

void CPhysicsWorld::DeleteParticle(int32_t index)
{
    Particles().Destroy(index);
}

int32_t CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight)
{
    const float hw = halfWidth * m_scale, hh = halfHeight * m_scale;
    PhysicsParticleShape box;
    // The corners lie around the origin; the box's centre goes to DestroyInShape separately.
    box.points = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    return Particles().DestroyInShape(box, x * m_scale, y * m_scale);
}

int32_t CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius)
{
    PhysicsParticleShape circle;
    circle.radius = std::fabs(radius * m_scale);
    // Written as a negated test so that a NaN radius is turned away along with zero. A negative
    // radius has already become positive.
    if (!(circle.radius > 0)) return 0;
    return Particles().DestroyInShape(circle, x * m_scale, y * m_scale);
}

int32_t CPhysicsWorld::DeleteParticlesInPolygon(const std::vector<float>& xy)
{
    if (xy.empty()) return 0;
    PhysicsParticleShape polygon;
    // xy holds x, y pairs. An odd last value is ignored, so 7 values give 3 points, and points
    // after the eighth are dropped.
    for (size_t k = 0; k + 1 < xy.size() && polygon.points.size() < 8; k += 2)
        polygon.points.push_back({xy[k] * m_scale, xy[k + 1] * m_scale});
    if (polygon.points.size() < 3)
    {
        Error_Report("physics_particle_delete_region_poly: a region needs at least 3 points");
        return 0;
    }
    // The points are already world positions, hence the zero offset.
    return Particles().DestroyInShape(polygon, 0, 0);
}

void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags)
{
    Particles().SetFlags(index, flags);
}

void CPhysicsWorld::SetParticleFlagsByCategory(int32_t category, uint32_t flags)
{
    Particles().SetFlagsByCategory(category, flags);
}

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                       float vy, float angularVelocity, int32_t colour, float alpha, float strength,
                                       int32_t category)
{
    // An existing build is reused and only its definition is overwritten, so a shape set earlier
    // stays until a shape call replaces it.
    if (!m_groupBuild) m_groupBuild = new GroupBuild;
    PhysicsParticleGroupDef& d = m_groupBuild->def;
    d.flags = flags;
    d.groupFlags = groupFlags;
    d.position = {x * m_scale, y * m_scale};
    // Degrees become radians with the sign turned: 90 gives about -1.5708.
    d.angle = -angle * kPi / 180.0f;
    d.velocity = {vx * m_scale, vy * m_scale};
    d.angularVelocity = angularVelocity * kPi / 180.0f;
    d.colour = ColourBytes(colour, alpha);
    d.strength = strength;
    d.category = category;
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight)
{
    if (!m_groupBuild) m_groupBuild = new GroupBuild;
    // A half size of exactly 0 stands for 1 script unit, which is then scaled like any other
    // value.
    const float hw = (halfWidth == 0 ? 1.0f : halfWidth) * m_scale;
    const float hh = (halfHeight == 0 ? 1.0f : halfHeight) * m_scale;
    // Starting from an empty shape clears a radius or points left by an earlier shape call.
    m_groupBuild->shape = PhysicsParticleShape{};
    m_groupBuild->shape.points = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    m_groupBuild->hasShape = true;
    m_groupBuild->polygon = false;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius)
{
    if (!m_groupBuild) m_groupBuild = new GroupBuild;
    m_groupBuild->shape = PhysicsParticleShape{};
    m_groupBuild->shape.radius = std::fabs(radius * m_scale);
    m_groupBuild->hasShape = true;
    m_groupBuild->polygon = false;
}

void CPhysicsWorld::SetParticleGroupPolygon()
{
    if (!m_groupBuild) m_groupBuild = new GroupBuild;
    m_groupBuild->shape = PhysicsParticleShape{};
    m_groupBuild->hasShape = true;
    m_groupBuild->polygon = true;
}

void CPhysicsWorld::AddParticleGroupPoint(float x, float y)
{
    // Points count only after SetParticleGroupPolygon; a box or circle must not gain corners. A
    // ninth point is ignored without an error.
    if (!m_groupBuild || !m_groupBuild->polygon || m_groupBuild->shape.points.size() >= 8) return;
    m_groupBuild->shape.points.push_back({x * m_scale, y * m_scale});
}

int32_t CPhysicsWorld::EndParticleGroup()
{
    // No shape yet, or a circle of radius 0: nothing to fill, no group.
    if (!m_groupBuild || !m_groupBuild->hasShape) return -1;
    const PhysicsParticleShape& shape = m_groupBuild->shape;
    if (m_groupBuild->polygon && shape.points.size() < 3)
    {
        Error_Report("physics_particle_group_end: a group shape needs at least 3 points");
        return -1;
    }
    if (!m_groupBuild->polygon && !shape.IsCircle() && shape.points.empty()) return -1;
    // The build is not cleared here, so its definition and shape remain for the calls that follow.
    return Particles().CreateGroup(m_groupBuild->def, shape);
}

// Writes the particles from first up to, but not including, end. The mask bits choose the fields,
// which follow one another per particle in the order of the tests below; mask 3 gives flags, x, y
// for each.
void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t mask, int32_t first, int32_t end)
{
    const PhysicsParticleSystem& p = Particles();
    // A bad range writes nothing and leaves the buffer untouched. With no particles, even first 0
    // is refused.
    if (first < 0 || first >= p.Count() || end < first || end > p.Count()) return;
    const int32_t start = buffer->Tell();
    auto write = [&](BufferType type, double value)
    {
        RValue v(value);
        buffer->Write(type, &v);
    };
    for (int32_t i = first; i < end; ++i)
    {
        const size_t k = size_t(i);
        if (mask & 1) write(BufferType::U32, p.Flags()[k]);
        if (mask & 2)
        {
            write(BufferType::F32, p.Positions()[k].x / m_scale);
            write(BufferType::F32, p.Positions()[k].y / m_scale);
        }
        if (mask & 4)
        {
            write(BufferType::F32, p.Velocities()[k].x / m_scale);
            write(BufferType::F32, p.Velocities()[k].y / m_scale);
        }
        if (mask & 8)
        {
            const uint32_t c = p.Colours()[k];
            const uint32_t r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255, a = c >> 24;
            // Red and blue change places: a stored 0x80112233 is written as 0x80332211. A double
            // holds any 32-bit integer exactly, so passing through RValue loses no bits.
            write(BufferType::U32, double(a << 24 | r << 16 | g << 8 | b));
        }
        if (mask & 16) write(BufferType::S32, p.Categories()[k]);
    }
    // Seek gets the position taken before the first write, so the buffer is not left at the end of
    // the new data.
    buffer->Seek(0, start);
}
