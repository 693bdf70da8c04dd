// Particle drawing and the shape images.
#include "Particle/Particle_Draw.h"

#include "Particle/Particle_Internal.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Drawing/Draw_State.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "RoomRender/RoomRender_State.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Builtin.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace
{

constexpr int32_t kShapes = int32_t(ParticleShape::Count);
constexpr const char* kShapeImageNames[kShapes] = {
    "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow"};
static_assert(BUILTIN_IMAGE_SHAPE_COUNT == kShapes, "one built-in image per shape");

GRTexture* g_shapeTextures[kShapes] = {};
const TexturePageEntry* g_shapeImages[kShapes] = {};

constexpr float kPi = 3.1415927f;

float Wiggle(int32_t k)
{
    return Particle_Triangle(float(((k % 16) + 16) % 16) * 0.25f);
}

bool AdditiveNow()
{
    return RenderStateManager::GetRenderState(RS_SRCBLEND) == 5 &&
           RenderStateManager::GetRenderState(RS_DESTBLEND) == 2;
}

bool NormalNow()
{
    return RenderStateManager::GetRenderState(RS_SRCBLEND) == 5 &&
           RenderStateManager::GetRenderState(RS_DESTBLEND) == 6;
}

// One 64 x 64 quad of a built-in shape texture, centred on the position truncated to whole pixels.
void DrawShapeQuad(GRTexture* texture, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                   float alpha)
{
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
    if (!v) return;
    const float cx = std::trunc(x), cy = std::trunc(y);
    const float hw = 32.0f * xscale, hh = 32.0f * yscale;
    const float z = Draw_GetDepth();
    const int32_t a = std::clamp(int32_t(alpha * 255.0f), 0, 255);
    const uint32_t word = uint32_t(a) << 24 | (uint32_t(colour) & 0xFFFFFFu);
    // The four corners: top-left, top-right, bottom-right, bottom-left.
    const float dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
    float px[4], py[4];
    if (std::fabs(angle) >= 0.0001f)
    {
        const float r = angle * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
        for (int k = 0; k < 4; ++k)
        {
            px[k] = cx + c * dx[k] + s * dy[k];
            py[k] = cy - s * dx[k] + c * dy[k];
        }
    }
    else
        for (int k = 0; k < 4; ++k)
        {
            px[k] = cx + dx[k];
            py[k] = cy + dy[k];
        }
    // Two triangles: top-left, top-right, bottom-right; bottom-right, bottom-left, top-left.
    constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
    {
        const int k = kCorner[i];
        v[i] = TexturedVertex{kU[k], kV[k], word, px[k], py[k], z};
    }
}

// What drawing one range keeps from the particle before: its type and the type's sprite (neither table changes while
// particles draw), and the additive flag whose blend check found the mode right when nothing but shape quads, which
// leave the blend mode alone, drew since.
struct DrawRun
{
    int32_t handle = -1;
    const ParticleType* type = nullptr;
    CSprite* sprite = nullptr;
    int32_t blendCheckedFor = -1;

    const ParticleType* Type(int32_t h)
    {
        if (h != handle)
        {
            handle = h;
            type = ParticleType_Get(h);
            sprite = type && Sprite_Exists(type->sprite) ? Sprite_Get(type->sprite) : nullptr;
        }
        return type;
    }
};

// Draws one particle; false when the drawing of the rest stops.
bool DrawParticle(const ParticleSystem& s, size_t i, const ParticleType& t, DrawRun& run)
{
    const ParticleStore& p = s.particles;
    CSprite* sprite = run.sprite;
    int32_t frame = 0;
    if (sprite)
    {
        if (sprite->m_frameCount <= 0) return false;
        frame = p.imageSeed[i];
        if (t.animate && t.stretch)
            frame = (p.lifetime[i] > 0 ? int32_t(int64_t(sprite->m_frameCount) * p.age[i] / p.lifetime[i]) : 0) +
                    p.imageSeed[i];
        else if (t.animate)
            frame = p.imageSeed[i] + p.age[i];
    }
    else if (t.shape < 0 || t.shape >= kShapes)
        return false;

    const float angle =
        p.angle[i] + (t.angleRelative ? p.direction[i] : 0.0f) + Wiggle(p.age[i] + 2 * p.randomSeed[i]) * t.angleWiggle;
    const float size = p.size[i] + Wiggle(p.age[i] + p.randomSeed[i]) * t.sizeWiggle;
    if (run.blendCheckedFor != int32_t(t.additive))
    {
        if (t.additive && NormalNow())
            GR_SetBlendMode(1);
        else if (!t.additive && AdditiveNow())
            GR_SetBlendMode(0);
        run.blendCheckedFor = int32_t(t.additive);
    }

    const float x = p.x[i] + s.xoffset, y = p.y[i] + s.yoffset;
    const float xscale = t.xscale * size, yscale = t.yscale * size;
    if (sprite)
    {
        sprite->Draw(float(frame), x, y, xscale, yscale, angle, p.colour[i], p.alpha[i]);
        run.blendCheckedFor = -1;
    }
    else if (const TexturePageEntry* image = g_shapeImages[t.shape])
    {
        Texture_DrawExtEntry(image, 32, 32, x, y, xscale, yscale, angle * kPi / 180.0f, p.colour[i], p.alpha[i]);
        run.blendCheckedFor = -1;
    }
    else if (GRTexture* texture = g_shapeTextures[t.shape])
        DrawShapeQuad(texture, x, y, xscale, yscale, angle, p.colour[i], p.alpha[i]);
    return true;
}

bool AutoDrawn(const ParticleSystem* s)
{
    return s && s->automaticDraw;
}

} // namespace

void ParticleSystem_DrawRange(int32_t system, int32_t from, int32_t to, int32_t step)
{
    const ParticleSystem* s = ParticleSystem_Get(system);
    if (s && step != 0)
    {
        DrawRun run;
        for (int32_t i = from; i != to && i >= 0 && i < s->liveCount; i += step)
        {
            if (s->particles.lifetime[i] <= 0) break;
            const ParticleType* t = run.Type(s->particles.type[i]);
            if (!t) continue;
            if (!DrawParticle(*s, size_t(i), *t, run)) break;
        }
    }
    GR_SetBlendMode(0);
}

void ParticleSystem_Draw(int32_t system)
{
    const ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    if (s->oldToNew)
        ParticleSystem_DrawRange(system, 0, s->liveCount, 1);
    else
        ParticleSystem_DrawRange(system, s->liveCount - 1, -1, -1);
}

void ParticleSystem_DrawIfAuto(int32_t system)
{
    if (AutoDrawn(ParticleSystem_Get(system))) ParticleSystem_Draw(system);
}

void ParticleSystem_DrawAtDepth(float depth)
{
    for (int32_t i = 0; i < ParticleSystem_TableSize(); ++i)
    {
        const ParticleSystem* s = ParticleSystem_Get(i);
        if (AutoDrawn(s) && std::fabs(s->depth - depth) < 0.01f) ParticleSystem_Draw(i);
    }
}

float ParticleSystem_GetNextDepthBelow(float depth)
{
    float best = PARTICLE_DEPTH_NONE;
    for (int32_t i = 0; i < ParticleSystem_TableSize(); ++i)
    {
        const ParticleSystem* s = ParticleSystem_Get(i);
        if (AutoDrawn(s) && s->depth < depth && s->depth > best) best = s->depth;
    }
    return best;
}

float ParticleSystem_GetMaxDepth()
{
    return ParticleSystem_GetNextDepthBelow(INFINITY);
}

void Particle_CreateTextures()
{
    for (int32_t n = 0; n < kShapes; ++n)
        if (!g_shapeTextures[n]) g_shapeTextures[n] = Texture_CreateFromEmbedded(BUILTIN_IMAGE_FIRST_SHAPE + n);
}

void Particle_FreeTextures()
{
    for (GRTexture*& t : g_shapeTextures)
    {
        if (t) GR_Texture_Free(t);
        t = nullptr;
    }
    for (const TexturePageEntry*& image : g_shapeImages)
        image = nullptr;
}

void Particle_FindShapeImages()
{
    for (int32_t n = 0; n < kShapes; ++n)
    {
        const EmbeddedImage* image = EmbeddedImage_Find(kShapeImageNames[n], true);
        g_shapeImages[n] = image ? image->entry : nullptr;
    }
}
