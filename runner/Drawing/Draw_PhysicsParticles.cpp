// Drawing the particles of a physics world: with a sprite frame, coloured, or as debug shapes.
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"

#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "RoomRender/RoomRender_State.h"
#include "Texture/Texture_Table.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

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
