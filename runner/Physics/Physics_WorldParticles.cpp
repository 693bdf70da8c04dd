// The world's particle operations in script units, the group under construction, particle data written to buffers,
// and particle drawing.
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"

#include "Buffer/IBuffer.h"
#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "RoomRender/RoomRender_State.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;

uint32_t ColourBytes(int32_t colour, float alpha)
{
    const uint32_t a = uint32_t(std::clamp(int32_t(alpha * 255.0f), 0, 255));
    return (uint32_t(colour) & 0xFFFFFFu) | a << 24;
}
} // namespace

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
    box.points = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    return Particles().DestroyInShape(box, x * m_scale, y * m_scale);
}

int32_t CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius)
{
    PhysicsParticleShape circle;
    circle.radius = std::fabs(radius * m_scale);
    if (!(circle.radius > 0)) return 0;
    return Particles().DestroyInShape(circle, x * m_scale, y * m_scale);
}

int32_t CPhysicsWorld::DeleteParticlesInPolygon(const std::vector<float>& xy)
{
    if (xy.empty()) return 0;
    PhysicsParticleShape polygon;
    for (size_t k = 0; k + 1 < xy.size() && polygon.points.size() < 8; k += 2)
        polygon.points.push_back({xy[k] * m_scale, xy[k + 1] * m_scale});
    if (polygon.points.size() < 3)
    {
        Error_Report("physics_particle_delete_region_poly: a region needs at least 3 points");
        return 0;
    }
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
    if (!m_groupBuild) m_groupBuild = new GroupBuild;
    PhysicsParticleGroupDef& d = m_groupBuild->def;
    d.flags = flags;
    d.groupFlags = groupFlags;
    d.position = {x * m_scale, y * m_scale};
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
    const float hw = (halfWidth == 0 ? 1.0f : halfWidth) * m_scale;
    const float hh = (halfHeight == 0 ? 1.0f : halfHeight) * m_scale;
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
    return Particles().CreateGroup(m_groupBuild->def, shape);
}

void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t mask, int32_t first, int32_t end)
{
    const PhysicsParticleSystem& p = Particles();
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
            write(BufferType::U32, double(a << 24 | r << 16 | g << 8 | b));
        }
        if (mask & 16) write(BufferType::S32, p.Categories()[k]);
    }
    buffer->Seek(0, start);
}

namespace
{

bool Drawn(uint32_t flags, int32_t particleCategory, uint32_t typeMask, int32_t category)
{
    return (flags == 0 || (flags & typeMask) != 0) && (category == 0 || particleCategory == category);
}

// One sprite frame as particles draw it: the texture, the quad's corners about the particle and the texture
// rectangle.
struct ParticleImage
{
    GRTexture* texture = nullptr;
    float left = 0, top = 0, right = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// The sub-image (wrapped into range) of the sprite; false without frames or a texture.
bool FindImage(int32_t sprite, int32_t subimage, ParticleImage* out)
{
    if (!Sprite_Exists(sprite)) return false;
    CSprite* s = Sprite_Get(sprite);
    if (!s || s->m_frameCount <= 0) return false;
    const int32_t frame = ((subimage % s->m_frameCount) + s->m_frameCount) % s->m_frameCount;
    const TexturePageEntry* e = s->Entry(frame);
    const TextureSlot* slot = e ? Texture_Get(e->texture, false, false, false, true) : nullptr;
    if (!slot || !slot->texture) return false;
    const float cropWidth = e->cropWidth == 0 ? 1.0f : float(e->cropWidth);
    const float cropHeight = e->cropHeight == 0 ? 1.0f : float(e->cropHeight);
    out->texture = slot->texture;
    out->left = float(e->xOffset - s->m_xOrigin);
    out->top = float(e->yOffset - s->m_yOrigin);
    out->right = out->left + cropWidth;
    out->bottom = out->top + cropHeight;
    out->u0 = float(e->x) * slot->texelWidth;
    out->v0 = float(e->y) * slot->texelHeight;
    out->u1 = float(e->x + e->width) * slot->texelWidth;
    out->v1 = float(e->y + e->height) * slot->texelHeight;
    return true;
}

// Writes two triangles a particle for every particle drawn, in batches within the vertex builder's limit. The quad
// function gives a particle's four corners (top-left, top-right, bottom-right, bottom-left) and its colour.
template <class Quad> void EmitQuads(const ParticleImage& image, const std::vector<int32_t>& drawn, const Quad& quad)
{
    const int32_t perBatch = std::max(1, VertexBuilder_GetMaxVerts() / 6);
    const float z = Draw_GetDepth();
    size_t next = 0;
    while (next < drawn.size())
    {
        const int32_t quads = int32_t(std::min(drawn.size() - next, size_t(perBatch)));
        auto* v = static_cast<TexturedVertex*>(
            VertexBuilder_AllocVerts(PR_TRIANGLELIST, image.texture, int32_t(sizeof(TexturedVertex)), quads * 6));
        if (!v) return;
        for (int32_t q = 0; q < quads; ++q, ++next)
        {
            float x[4], y[4];
            uint32_t colour = 0;
            quad(drawn[next], x, y, &colour);
            const int corner[6] = {0, 1, 2, 2, 3, 0};
            const float u[4] = {image.u0, image.u1, image.u1, image.u0};
            const float w[4] = {image.v0, image.v0, image.v1, image.v1};
            for (int k = 0; k < 6; ++k, ++v)
            {
                const int c = corner[k];
                *v = TexturedVertex{u[c], w[c], colour, x[c], y[c], z};
            }
        }
    }
}

} // namespace

std::vector<int32_t> CPhysicsWorld::DrawnParticles(uint32_t typeMask, int32_t category) const
{
    std::vector<int32_t> drawn;
    if (!m_particles) return drawn;
    const PhysicsParticleSystem& p = *m_particles;
    for (int32_t i = 0; i < p.Count(); ++i)
        if (Drawn(p.Flags()[size_t(i)], p.Categories()[size_t(i)], typeMask, category)) drawn.push_back(i);
    return drawn;
}

void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage)
{
    ParticleImage image;
    if (!m_particles || !FindImage(sprite, subimage, &image)) return;
    const std::vector<int32_t> drawn = DrawnParticles(typeMask, category);
    if (drawn.empty()) return;
    const PhysicsParticleSystem& p = *m_particles;
    const float k = 1.0f / m_scale;
    EmitQuads(image, drawn,
              [&](int32_t i, float* x, float* y, uint32_t* colour)
              {
                  const float px = p.Positions()[size_t(i)].x * k, py = p.Positions()[size_t(i)].y * k;
                  x[0] = x[3] = px + image.left;
                  x[1] = x[2] = px + image.right;
                  y[0] = y[1] = py + image.top;
                  y[2] = y[3] = py + image.bottom;
                  *colour = p.Colours()[size_t(i)]; // 0xAABBGGRR already
              });
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage,
                                     float xscale, float yscale, float angle, int32_t colour, float alpha)
{
    ParticleImage image;
    if (!m_particles || !FindImage(sprite, subimage, &image)) return;
    const std::vector<int32_t> drawn = DrawnParticles(typeMask, category);
    if (drawn.empty()) return;
    const PhysicsParticleSystem& p = *m_particles;
    const float k = 1.0f / m_scale;
    const uint32_t word = uint32_t(std::clamp(int32_t(alpha * 255.0f), 0, 255)) << 24 | (uint32_t(colour) & 0xFFFFFFu);
    const float dx[4] = {image.left * xscale, image.right * xscale, image.right * xscale, image.left * xscale};
    const float dy[4] = {image.top * yscale, image.top * yscale, image.bottom * yscale, image.bottom * yscale};
    const bool turn = std::fabs(angle) >= 0.001f;
    const float c = std::cos(angle), s = std::sin(angle);
    EmitQuads(image, drawn,
              [&](int32_t i, float* x, float* y, uint32_t* out)
              {
                  const float px = p.Positions()[size_t(i)].x * k, py = p.Positions()[size_t(i)].y * k;
                  for (int n = 0; n < 4; ++n)
                  {
                      // Counter-clockwise on screen.
                      x[n] = turn ? px + dx[n] * c + dy[n] * s : px + dx[n];
                      y[n] = turn ? py - dx[n] * s + dy[n] * c : py + dy[n];
                  }
                  *out = word;
              });
}

void CPhysicsWorld::DrawParticlesDebug(uint32_t flags)
{
    if (!(flags & 1) || !m_particles) return;
    const uint32_t saved = Draw_GetColour();
    const float k = 1.0f / m_scale, r = m_particles->radius * k;
    const PhysicsParticleSystem& p = *m_particles;
    for (int32_t i = 0; i < p.Count(); ++i)
    {
        const uint32_t c = p.Colours()[size_t(i)];
        Draw_SetColour(int32_t(c & 0xFFFFFF));
        const float x = p.Positions()[size_t(i)].x * k, y = p.Positions()[size_t(i)].y * k;
        Draw_Ellipse(x - r, y - r, x + r, y + r, true);
    }
    Draw_SetColourWord(saved);
}
