// Drawing skeleton sprites: the slots of a posed skeleton as textured triangles through the vertex batch (blend modes,
// the tint-black uniform, clipping), the entries behind sprite drawing and the draw built-ins, the bounds outline.
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Instance/Instance.h"
#include "Base/Pacing.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Record.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>

// The sprite entries choose an existing skeleton instance or build a temporary one, pose it at a
// frame, then hand its skeleton to DrawSkeleton, which walks the draw order and submits each
// slot's triangles at the current draw depth. Posing comes first because the world vertices and
// the bounds are read from the posed state. The vertex buffer and the tint cache are shared by all
// skeletons, so one draw must finish before another begins. While this flag is off, slot blend
// modes are ignored and the render states are left alone.
bool SkeletonBlendModesEnabled = false;

namespace
{

// The shared world-vertex buffer (grows by powers of two, never shrinks).
std::vector<float> g_worldVertices;

// The pointer holds only until the next call, which may reallocate the buffer or hand the same
// memory out again. Sizes double from 8, so a request for 20 floats allocates 32.
float* ReserveWorldVertices(size_t floats)
{
    if (g_worldVertices.size() < floats)
    {
        size_t n = 8;
        while (n < floats)
            n *= 2;
        g_worldVertices.resize(n);
    }
    return g_worldVertices.data();
}

// The tint-black uniform cache: the shader seen last, its uniform index, the tint sent last.
struct TintCache
{
    const ShaderRecord* shader = nullptr;
    // -1 means the shader has no such uniform, or that no shader is set; no tint is sent then.
    int32_t uniform = -1;
    float last[4] = {0, 0, 0, 0};
    // Set on a shader switch, so that the tint is sent even when it equals the last one, which
    // went to a different shader.
    bool changed = false;
} g_tint;

// Two triangles that share the diagonal from corner 0 to corner 2, so a region needs only four
// world vertices.
const uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

// Blend factors of the render-state manager: one, inverse source colour, source alpha, inverse source alpha,
// destination colour; states 6, 7 (colour) and 34, 35 (alpha) take source and destination.
constexpr int32_t kOne = 2, kInvSrcColour = 4, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestColour = 9;

// Both outputs are written for every mode, with plain alpha blending as the fallback, so callers
// may pass uninitialised variables.
void BlendFactors(Kit::BlendMode mode, int32_t& source, int32_t& destination)
{
    switch (mode)
    {
    case Kit::BlendMode::Additive:
        source = kSrcAlpha, destination = kOne;
        break;
    case Kit::BlendMode::Multiply:
        source = kDestColour, destination = kInvSrcAlpha;
        break;
    case Kit::BlendMode::Screen:
        source = kOne, destination = kInvSrcColour;
        break;
    default:
        source = kSrcAlpha, destination = kInvSrcAlpha;
        break;
    }
}

// Triangles into the batch, split at the builder's limit on whole triangles.
void Submit(GRTexture* texture, const float* vertices, const float* uvs, const uint16_t* triangles, size_t count,
            uint32_t colour)
{
    const float z = g_DrawState.depth;
    // Rounded down to a multiple of three so that no triangle is cut between two batches: a
    // maximum of 1000 gives chunks of 999.
    const size_t limit = size_t(VertexBuilder_GetMaxVerts()) / 3 * 3;
    for (size_t start = 0; start < count; start += limit)
    {
        const size_t n = std::min(limit, count - start);
        auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, texture, 24, int32_t(n)));
        // A failed allocation drops the remaining triangles; chunks written before it stay in the
        // batch.
        if (!v) return;
        for (size_t k = 0; k < n; ++k)
        {
            // The batch takes no indices, so each one is expanded into a full vertex. Positions
            // and texture coordinates are both x, y pairs, hence the same doubled offset for the
            // two arrays.
            const size_t i = triangles[start + k];
            v[k] = {uvs[i * 2], uvs[i * 2 + 1], colour, vertices[i * 2], vertices[i * 2 + 1], z};
        }
    }
}

// Uses the first animation in the skeleton data, whatever an instance is playing, and gives 0 when
// there is no data or no animation.
float FirstAnimationDuration(const CSkeletonSprite* skeleton)
{
    const Kit::SkeletonData* data = skeleton->Data();
    return data && !data->animations.empty() ? data->animations[0]->duration : 0;
}

// The frames a temporary state of the sprite has on track 0 at the game speed.
float GameSpeedFrames(const CSkeletonInstance& k)
{
    const Kit::TrackEntry* e = k.State() ? k.State()->Current(0) : nullptr;
    return e && e->animation ? float(e->animation->duration * g_FrameRateTimer.GetFPS()) : 0;
}

} // namespace

// The low three bytes of the colour become channels 0 to 2 and its top byte is ignored, since
// alpha comes separately: 0x0000FF gives 1, 0, 0. The skeleton must already be posed.
void CSkeletonSprite::DrawSkeleton(Kit::Skeleton& skeleton, int32_t colour, float alpha)
{
    int32_t saved[4] = {};
    static const int32_t kStates[4] = {6, 7, 34, 35};
    if (SkeletonBlendModesEnabled)
        for (int i = 0; i < 4; ++i)
            saved[i] = RenderStateManager::GetRenderState(kStates[i]);
    const float call[4] = {float(colour & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                           float((colour >> 16) & 0xFF) / 255, alpha};
    const ShaderRecord* shader = Shader_Current();
    // The uniform is looked up again only when the current shader differs from the one seen last,
    // not on each draw.
    if (shader != g_tint.shader)
    {
        g_tint.shader = shader;
        g_tint.changed = true;
        g_tint.uniform = shader ? Shader_GetUniform(shader, "pw_SpineTintBlackColour") : -1;
    }
    // This form may give null, so each use below is checked; the form with true is used where a
    // clip starts and its result is used directly.
    Kit::Clipper* clipper = Clipper(false);
    for (int32_t index : skeleton.drawOrder)
    {
        Kit::Slot& slot = skeleton.slots[size_t(index)];
        const Kit::Attachment* a = slot.attachment;
        if (!a)
        {
            // Skipped slots are still reported to the clipper, because a clip range may end on a
            // slot that draws nothing; otherwise it would go on cutting later slots.
            if (clipper) clipper->ClipEnd(slot);
            continue;
        }
        if (a->kind == Kit::AttachmentKind::Clipping)
        {
            Clipper(true)->ClipStart(skeleton, slot, *a);
            // Fetched again because the pointer may have been null until this clip began.
            clipper = Clipper(false);
            continue;
        }
        if (a->kind == Kit::AttachmentKind::BoundingBox)
        {
            if (clipper) clipper->ClipEnd(slot);
            continue;
        }
        if (SkeletonBlendModesEnabled)
        {
            int32_t source, destination;
            BlendFactors(slot.data->blend, source, destination);
            RenderStateManager::SetRenderState(6, source);
            RenderStateManager::SetRenderState(34, source);
            RenderStateManager::SetRenderState(7, destination);
            RenderStateManager::SetRenderState(35, destination);
        }
        float c[4];
        // Skeleton, slot, attachment and call colours multiply per channel. The factors should
        // stay within 0 to 1, as the packing below keeps only the low byte of each result.
        // Fractions are cut off: 0.5 * 255 = 127.5 is stored as 127.
        for (int i = 0; i < 4; ++i)
            c[i] = skeleton.color[i] * slot.color[i] * a->color[i] * call[i];
        const uint32_t word = (uint32_t(c[0] * 255) & 0xFF) | (uint32_t(c[1] * 255) & 0xFF) << 8 |
                              (uint32_t(c[2] * 255) & 0xFF) << 16 | (uint32_t(c[3] * 255) & 0xFF) << 24;
        if (g_tint.shader && g_tint.uniform != -1)
        {
            // A slot without a dark colour sends zero for the three colour channels but still
            // passes the call's alpha.
            const float* dark = slot.data->hasDark ? slot.dark : nullptr;
            const float tint[4] = {dark ? call[0] * dark[0] : 0, dark ? call[1] * dark[1] : 0,
                                   dark ? call[2] * dark[2] : 0, call[3]};
            if (g_tint.changed || !std::equal(tint, tint + 4, g_tint.last))
            {
                // Vertices already batched belong to the previous tint, so they must be drawn
                // before the uniform changes. Slots with an equal tint skip this and stay in one
                // batch.
                VertexBuilder_Flush();
                std::copy(tint, tint + 4, g_tint.last);
                Shader_SetUniformFArray(g_tint.uniform, 4, tint);
                g_tint.changed = false;
            }
        }
        const float* vertices;
        const float* uvs;
        const uint16_t* triangles;
        size_t count;
        if (a->kind == Kit::AttachmentKind::Region)
        {
            // Four corners of two floats each; the six indices reuse two of them.
            float* out = ReserveWorldVertices(8);
            Kit::Attachment_WorldVertices(*a, skeleton, slot, out);
            vertices = out, uvs = a->uvs, triangles = kQuadTriangles, count = 6;
        }
        else
        {
            float* out = ReserveWorldVertices(size_t(a->worldVerticesLength));
            Kit::Attachment_WorldVertices(*a, skeleton, slot, out);
            vertices = out, uvs = a->meshUvs.data(), triangles = a->triangles.data(), count = a->triangles.size();
        }
        if (clipper && clipper->IsClipping())
        {
            // All four values are replaced together, since clipping can cut triangles into new
            // ones with their own vertices and indices. A slot that is clipped away entirely
            // leaves a count of 0 and is not submitted.
            clipper->ClipTriangles(vertices, triangles, count / 3, uvs);
            vertices = clipper->vertices.data(), uvs = clipper->uvs.data();
            triangles = clipper->triangles.data(), count = clipper->triangles.size();
        }
        const Kit::AtlasRegion* region = a->region;
        // A missing region or atlas gives -1, which skips the drawing but still reaches the
        // ClipEnd below.
        const int32_t textureId = region && a->atlas ? a->atlas->pages[size_t(region->page)].texture : -1;
        const TextureSlot* texture = textureId >= 0 ? Texture_GetForDraw(textureId) : nullptr;
        if (count && texture && texture->texture) Submit(texture->texture, vertices, uvs, triangles, count, word);
        if (clipper) clipper->ClipEnd(slot);
    }
    // Closes a clip whose end slot was never reached, so it cannot carry over into a later draw.
    if (clipper) clipper->ClipEnd();
    if (SkeletonBlendModesEnabled)
        for (int i = 0; i < 4; ++i)
            RenderStateManager::SetRenderState(kStates[i], saved[i]);
}

// With a shader set, the line goes through the batch as two vertices on a white texture, so the
// shader receives textured vertices and the current draw colour shows unchanged. Without one, the
// ordinary line drawing is used.
void Skeleton_DrawLine(float x1, float y1, float x2, float y2)
{
    if (!Shader_Current())
    {
        Draw_Line(x1, y1, x2, y2);
        return;
    }
    GRTexture* white = GR_WhiteTexture();
    if (!white) return;
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_LINELIST, white, 24, 2));
    if (!v) return;
    const float z = g_DrawState.depth;
    v[0] = {0, 0, g_DrawState.colour, x1, y1, z};
    v[1] = {0, 0, g_DrawState.colour, x2, y2, z};
}

// Draws the outer rectangle first, then each bounding box polygon, all in the current draw colour.
void CSkeletonSprite::DrawBounds(const Kit::Bounds& bounds)
{
    Skeleton_DrawLine(bounds.minX, bounds.minY, bounds.minX, bounds.maxY);
    Skeleton_DrawLine(bounds.minX, bounds.maxY, bounds.maxX, bounds.maxY);
    Skeleton_DrawLine(bounds.maxX, bounds.maxY, bounds.maxX, bounds.minY);
    Skeleton_DrawLine(bounds.maxX, bounds.minY, bounds.minX, bounds.minY);
    for (size_t b = 0; b < bounds.count; ++b)
    {
        const std::vector<float>& p = bounds.boxes[b].polygon;
        for (size_t i = 0; i + 1 < p.size(); i += 2)
        {
            // Wraps from the last point to the first to close the outline: with four points (8
            // floats), i = 6 gives next = 0.
            const size_t next = (i + 2) % p.size();
            Skeleton_DrawLine(p[i], p[i + 1], p[next], p[next + 1]);
        }
    }
}

void CSkeletonSprite::DrawFrame(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                                float alpha)
{
    CInstance* owner = SpriteOwnerInstance;
    CSkeletonInstance* k = owner ? owner->GetSkeletonInstance() : nullptr;
    // The owner's instance is used only if it was made for this sprite; its current animation and
    // skin are then drawn. Any other case goes to Draw with no names.
    if (k && k->Sprite() == this)
    {
        Kit::Kit_SetYDown(true);
        if (!k->Skeleton()) return;
        k->Pose(frame, x, y, xscale, yscale, angle, owner, nullptr);
        DrawSkeleton(*k->Skeleton(), colour, alpha);
        if (k->m_drawCollision) DrawBounds(*k->Bounds());
        return;
    }
    Draw(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
}

void CSkeletonSprite::Draw(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                           float yscale, float angle, int32_t colour, float alpha, CInstance* instance)
{
    Kit::Kit_SetYDown(true);
    CSkeletonInstance* own = instance ? instance->GetSkeletonInstance() : nullptr;
    // An instance that shows another skeleton cannot be posed for this sprite, so a temporary one
    // takes its place and lives until the function returns.
    if (own && own->Sprite() != this) own = nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (!own) temporary = std::make_unique<CSkeletonInstance>(this);
    CSkeletonInstance& k = own ? *own : *temporary;
    if (!k.Skeleton()) return;
    // Kept as a copy, because the name is compared again after the animation may have changed.
    const std::string before = k.GetAnimationName(0);
    // A null name always sets the animation anew, while a name that is already playing is left
    // alone so the track is not restarted.
    if (!animation)
        k.SetAnimation(nullptr, true, nullptr);
    else if (before != animation)
        k.SetAnimation(animation, true, nullptr);
    if (!skin || k.GetSkinName() != skin) k.SetSkin(skin);
    if (k.GetAnimationName(0) != before) k.MarkPoseDirty();
    k.Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    DrawSkeleton(*k.Skeleton(), colour, alpha);
}

// Turns a time in seconds into the nearest frame at the game speed. At 60 frames per second, 0.5 s
// of a 2 s animation is floor(0.25 * 120 + 0.5) = 30.
void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                               float yscale, float angle, int32_t colour, float alpha)
{
    CSkeletonInstance k(this);
    Kit::Kit_SetYDown(true);
    if (!k.Skeleton()) return;
    k.SetAnimation(animation, true, nullptr);
    if (skin) k.SetSkin(skin);
    const Kit::TrackEntry* e = k.State()->Current(0);
    const float duration = e && e->animation ? e->animation->duration : 0;
    // Without a duration (no animation, or one without keys) the time stands for the first frame.
    const float frame = duration > 0 ? std::floor(time / duration * GameSpeedFrames(k) + 0.5f) : 0;
    k.Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    DrawSkeleton(*k.Skeleton(), colour, alpha);
}

// Poses a temporary instance only to obtain its bounds; the skeleton itself is not drawn.
void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale,
                                    float angle, const CSprite* sprite)
{
    CSkeletonInstance k(this);
    Kit::Kit_SetYDown(true);
    if (!k.Skeleton()) return;
    k.SetAnimation(animation, true, nullptr);
    k.Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    DrawBounds(*k.Bounds());
}

// Works on a copy, so the source keeps its own animation, skin and pose. A null animation keeps
// the copied one, whereas the skin is set even when null.
void CSkeletonSprite::DrawInstance(const CSkeletonInstance& source, const char* animation, const char* skin,
                                   float frame, float x, float y, float xscale, float yscale, float angle,
                                   int32_t colour, float alpha)
{
    Kit::Kit_SetYDown(true);
    CSkeletonInstance k(this);
    k.CopyFrom(source);
    if (!k.Skeleton()) return;
    if (animation) k.SetAnimation(animation, true, nullptr);
    k.SetSkin(skin);
    k.Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // The source's slots: emptied where the source shows nothing, else given a made attachment of that name.
    if (const Kit::Skeleton* from = source.Skeleton())
        for (const Kit::Slot& slot : from->slots)
            k.SetAttachment(slot.data->name.c_str(), slot.attachment ? slot.attachment->name.c_str() : nullptr, true);
    DrawSkeleton(*k.Skeleton(), colour, alpha);
}

void Skeleton_DrawSprite(CSprite& sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                         int32_t colour, float alpha)
{
    CSkeletonSprite* skeleton = Skeleton_OfSprite(&sprite);
    if (!skeleton || !skeleton->IsValid()) return;
    CInstance* owner = SpriteOwnerInstance;
    CSkeletonInstance* k = owner ? owner->GetSkeletonInstance() : nullptr;
    if (k && k->Sprite() == skeleton)
    {
        // The owner's instance counts its own frames, so the frame is only wrapped here and not
        // converted between rates.
        frame = Math_FModPositive(frame, k->GetAnimationFrames(&sprite, 0));
    }
    else
    {
        // Frames at the sprite's rate become frames at the game speed, the rate the draw poses with.
        const double spriteRate = sprite.m_speedType == 1 ? g_FrameRateTimer.GetFPS() : sprite.m_playbackSpeed;
        const float length = float(spriteRate) * FirstAnimationDuration(skeleton);
        // With a sprite rate of 30 and a 2 s animation the length is 60, so frame 70 wraps to 10,
        // and at a game speed of 60 the next line makes it 20. A zero length skips the wrap, which
        // would otherwise divide by zero.
        if (length > 0 && (frame < 0 || frame >= length)) frame = Math_FModPositive(frame, length);
        if (spriteRate > 0) frame = float(frame * g_FrameRateTimer.GetFPS() / spriteRate);
    }
    skeleton->DrawFrame(frame, x, y, xscale, yscale, angle, colour, alpha);
}
