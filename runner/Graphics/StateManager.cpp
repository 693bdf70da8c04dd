// Render-state manager: dirty-mask bookkeeping, application to the device layer, and the state stack.
#include "Graphics/StateManager.h"

#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"

#include <cstring>

namespace
{

// Keeps two copies of the pipeline state, the wanted one (`current`) and the one last handed to
// the device layer (`applied`), and sends on just the differences. Setters write `current` and
// flip a dirty bit, and ApplyDirty walks the bits, calls the device layer and copies the values
// into `applied`. Textures skip this path: their pointers are recorded straight in `applied`.
// PushStates and PopStates save and restore whole blocks, with pops going back through the setters
// so that the masks stay right. `s_anyDirty` sums up the masks and must be refreshed after each
// mask change.
struct Manager
{
    uint64_t renderDirty = 0;
    // Two words because 8 stages of 10 states need 80 bits: state k is bit k % 64 of word k / 64,
    // so stage 6, id 4 (k = 64) is bit 0 of word 1.
    uint64_t samplerDirty[2] = {};
    RenderStateBlock applied;
    RenderStateBlock current;
    RenderStateBlock stack[STATE_STACK_SIZE];
    // Index of the next free stack slot; the newest saved entry is at depth - 1.
    int32_t depth = 0;
};
Manager g_manager;

constexpr int32_t kSamplerCount = TEXTURE_STAGES * SAMPLER_STATE_COUNT;

void RecomputeAnyDirty(uint64_t& any)
{
    // Sampler dirtiness is folded into bit 0, so the result is good for a zero test but does not
    // tell which state is dirty.
    any = g_manager.renderDirty | ((g_manager.samplerDirty[0] | g_manager.samplerDirty[1]) ? 1u : 0u);
}

void Defaults(RenderStateBlock& b)
{
    static constexpr int32_t kRender[RENDER_STATE_COUNT] = {0, 0, 3, 2, 1, 0, 5,  6, 0, 4, 0, 5, 1, 0,  0,  0, 1, 0,
                                                            0, 0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, -1, -1, 0, 5, 6};
    // Starts at 1, so slot 0 keeps the value it had.
    for (int32_t i = 1; i < RENDER_STATE_COUNT; ++i)
        b.render[i] = kRender[i];
    // The fog distances are float states, so these lines replace the table's integers with float
    // bit patterns.
    b.render[RS_FOGSTART] = FloatBits(0.0f);
    b.render[RS_FOGEND] = FloatBits(1.0f);
    for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
    {
        int32_t* v = b.sampler + s * SAMPLER_STATE_COUNT;
        v[SS_MAGFILTER] = 1;
        v[SS_MINFILTER] = 1;
        v[SS_ADDRESSU] = 1;
        v[SS_ADDRESSV] = 1;
        v[SS_MIPFILTER] = 1;
        v[SS_MINMIP] = FloatBits(0.0f);
        v[SS_MAXMIP] = FloatBits(16.0f);
        v[SS_MIPBIAS] = FloatBits(0.0f);
        v[SS_MAXANISO] = 16;
        v[SS_MIPENABLE] = 2;
    }
    for (GRTexture*& t : b.textures)
        t = nullptr;
}

} // namespace

uint64_t RenderStateManager::s_anyDirty = 0;

int32_t FloatBits(float value)
{
    int32_t bits;
    // Copying the bytes keeps the exact bit pattern; a cast would convert the number, turning 0.5
    // into 0.
    std::memcpy(&bits, &value, 4);
    return bits;
}

float BitsFloat(int32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void RenderStateManager::Reset()
{
    Manager& m = g_manager;
    // Both blocks are about to become equal, so comparing them would show nothing to send; setting
    // all bits makes the next ApplyDirty send every state. The stack and its depth are left alone.
    m.renderDirty = ~0ull;
    m.samplerDirty[0] = m.samplerDirty[1] = ~0ull;
    Defaults(m.applied);
    Defaults(m.current);
    RecomputeAnyDirty(s_anyDirty);
}

void RenderStateManager::SetRenderState(int32_t id, int32_t value)
{
    Manager& m = g_manager;
    if (id < 0 || id >= RENDER_STATE_COUNT || m.current.render[id] == value) return;
    uint64_t bit = 1ull << id;
    // Going back to the applied value cancels the pending change. With 5 applied, setting 6 raises
    // the bit and setting 5 again before ApplyDirty clears it, so no device call is made.
    if (m.applied.render[id] == value)
        m.renderDirty &= ~bit;
    else
        m.renderDirty |= bit;
    m.current.render[id] = value;
    RecomputeAnyDirty(s_anyDirty);
}

void RenderStateManager::SetRenderStateFloat(int32_t id, float value)
{
    SetRenderState(id, FloatBits(value));
}

void RenderStateManager::SetSamplerState(int32_t stage, int32_t id, int32_t value)
{
    Manager& m = g_manager;
    if (stage < 0 || stage >= TEXTURE_STAGES || id < 0 || id >= SAMPLER_STATE_COUNT) return;
    int32_t k = stage * SAMPLER_STATE_COUNT + id;
    if (m.current.sampler[k] == value) return;
    uint64_t bit = 1ull << (k % 64);
    if (m.applied.sampler[k] == value)
        m.samplerDirty[k / 64] &= ~bit;
    else
        m.samplerDirty[k / 64] |= bit;
    m.current.sampler[k] = value;
    RecomputeAnyDirty(s_anyDirty);
}

void RenderStateManager::SetSamplerStateFloat(int32_t stage, int32_t id, float value)
{
    SetSamplerState(stage, id, FloatBits(value));
}

int32_t RenderStateManager::GetRenderState(int32_t id)
{
    return id < 0 || id >= RENDER_STATE_COUNT ? 0 : g_manager.current.render[id];
}

float RenderStateManager::GetRenderStateFloat(int32_t id)
{
    return BitsFloat(GetRenderState(id));
}

int32_t RenderStateManager::GetSamplerState(int32_t stage, int32_t id)
{
    if (stage < 0 || stage >= TEXTURE_STAGES || id < 0 || id >= SAMPLER_STATE_COUNT) return 0;
    return g_manager.current.sampler[stage * SAMPLER_STATE_COUNT + id];
}

float RenderStateManager::GetSamplerStateFloat(int32_t stage, int32_t id)
{
    return BitsFloat(GetSamplerState(stage, id));
}

int32_t RenderStateManager::GetAppliedSamplerState(int32_t stage, int32_t id)
{
    if (stage < 0 || stage >= TEXTURE_STAGES || id < 0 || id >= SAMPLER_STATE_COUNT) return 0;
    // Differs from GetSamplerState while a change to that state is still waiting for ApplyDirty.
    return g_manager.applied.sampler[stage * SAMPLER_STATE_COUNT + id];
}

int32_t RenderStateManager::PeekPrevState(int32_t id)
{
    if (g_manager.depth < 1)
    {
        g_DebugConsole->Output("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    if (id < 0 || id >= RENDER_STATE_COUNT) return 0;
    // The entry the next PopStates would restore; float states come back as their bits.
    return g_manager.stack[g_manager.depth - 1].render[id];
}

void RenderStateManager::PushStates()
{
    Manager& m = g_manager;
    RenderStateBlock& entry = m.stack[m.depth];
    std::memcpy(entry.render, m.current.render, sizeof entry.render);
    std::memcpy(entry.sampler, m.current.sampler, sizeof entry.sampler);
    // Textures come from `applied` because SetStageTexture records them there and does not touch
    // `current`.
    std::memcpy(entry.textures, m.applied.textures, sizeof entry.textures);
    // Depth stops at 31, which keeps it a valid index into the 32 slots for the next push.
    if (m.depth < STATE_STACK_SIZE - 1)
        ++m.depth;
    else
        g_DebugConsole->Output("GPU state stack has run out of space\n");
}

void RenderStateManager::PopStates(bool restoreTextures)
{
    Manager& m = g_manager;
    if (m.depth >= 1)
        --m.depth;
    else
        g_DebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    const RenderStateBlock& entry = m.stack[m.depth];
    // Restoring through the setters marks just what differs from the device. If 5 was saved and 6
    // has since been applied, the bit is raised; if 6 was never applied, the bit is cleared.
    for (int32_t i = 0; i < RENDER_STATE_COUNT; ++i)
        SetRenderState(i, entry.render[i]);
    for (int32_t k = 0; k < kSamplerCount; ++k)
        SetSamplerState(k / SAMPLER_STATE_COUNT, k % SAMPLER_STATE_COUNT, entry.sampler[k]);
    if (restoreTextures)
    {
        // Vertices already queued must be drawn with the textures they were added under, so the
        // batch is flushed before the stages change.
        VertexBuilder_Flush();
        for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
            GR_SetTexture(s, entry.textures[s]);
    }
}

void RenderStateManager::ApplyDirty()
{
    Manager& m = g_manager;
    if (m.renderDirty)
    {
        // The loop is bounded by the state count, so the surplus bits of an all-ones mask are
        // ignored and then cleared with the rest.
        for (int32_t i = 0; i < RENDER_STATE_COUNT; ++i)
            if (m.renderDirty & (1ull << i))
            {
                GR_D3D_SetRenderState(i, m.current.render[i]);
                // Must follow the send, since the setters judge later changes against this copy.
                m.applied.render[i] = m.current.render[i];
            }
        m.renderDirty = 0;
    }
    if (m.samplerDirty[0] | m.samplerDirty[1])
    {
        for (int32_t k = 0; k < kSamplerCount; ++k)
            if (m.samplerDirty[k / 64] & (1ull << (k % 64)))
            {
                GR_D3D_SetSamplerState(k / SAMPLER_STATE_COUNT, k % SAMPLER_STATE_COUNT, m.current.sampler[k]);
                m.applied.sampler[k] = m.current.sampler[k];
            }
        m.samplerDirty[0] = m.samplerDirty[1] = 0;
    }
    s_anyDirty = 0;
}

void RenderStateManager::ApplyAllStates()
{
    // Forces a full resend even where both copies agree, for when the device's own state can no
    // longer be assumed to match `applied`.
    g_manager.renderDirty = ~0ull;
    g_manager.samplerDirty[0] = g_manager.samplerDirty[1] = ~0ull;
    ApplyDirty();
}

void RenderStateManager::SetStageTexture(int32_t stage, GRTexture* texture)
{
    // Bookkeeping alone: no device call and no dirty bit. An out-of-range stage is ignored.
    if (stage >= 0 && stage < TEXTURE_STAGES) g_manager.applied.textures[stage] = texture;
}

GRTexture* RenderStateManager::StageTexture(int32_t stage)
{
    return stage >= 0 && stage < TEXTURE_STAGES ? g_manager.applied.textures[stage] : nullptr;
}

void RenderStateManager::ForgetTexture(GRTexture* texture)
{
    Manager& m = g_manager;
    for (GRTexture*& t : m.applied.textures)
        if (t == texture) t = nullptr;
    // Saved entries hold raw pointers too, and a later PopStates would pass them to GR_SetTexture.
    // Slots from `depth` up are not searched.
    for (int32_t d = 0; d < m.depth; ++d)
        for (GRTexture*& t : m.stack[d].textures)
            if (t == texture) t = nullptr;
}

int32_t RenderStateManager::WriteDebugStates(uint8_t* out)
{
    for (int32_t i = 1; i < RENDER_STATE_COUNT; ++i)
    {
        uint32_t v = uint32_t(g_manager.current.render[i]);
        // Low byte first, whatever the host's byte order. State 6 lands in bytes 20 to 23, and
        // `out` needs room for 140 bytes.
        for (int b = 0; b < 4; ++b)
            out[(i - 1) * 4 + b] = uint8_t(v >> (8 * b));
    }
    // Counts 32-bit words, not bytes.
    return RENDER_STATE_COUNT - 1;
}

int32_t RenderStateManager::StackDepth()
{
    return g_manager.depth;
}

uint64_t RenderStateManager::RenderDirtyMask()
{
    return g_manager.renderDirty;
}

uint64_t RenderStateManager::SamplerDirtyMask(int32_t word)
{
    // The mask keeps the index at 0 or 1 for any argument, so word 2 reads word 0.
    return g_manager.samplerDirty[word & 1];
}

void GR_BlendModeFactors(int32_t mode, int32_t& source, int32_t& destination)
{
    switch (mode)
    {
    case 1:
        source = 5, destination = 2;
        break;
    case 2:
        source = 5, destination = 4;
        break;
    case 3:
        source = 1, destination = 4;
        break;
    // Mode 0 and unknown modes share these factors, which are also the blend values that Defaults
    // sets.
    default:
        source = 5, destination = 6;
        break;
    }
}

void GR_SetBlendMode(int32_t mode)
{
    int32_t source, destination;
    GR_BlendModeFactors(mode, source, destination);
    // Colour and alpha get the same factors, so earlier separate alpha factors are overwritten.
    RenderStateManager::SetRenderState(RS_SRCBLEND, source);
    RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, source);
    RenderStateManager::SetRenderState(RS_DESTBLEND, destination);
    RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, destination);
}

void GR_SetTextureInterpolation(bool on)
{
    for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
    {
        RenderStateManager::SetSamplerState(s, SS_MAGFILTER, on ? 1 : 0);
        RenderStateManager::SetSamplerState(s, SS_MINFILTER, on ? 1 : 0);
    }
}

bool GR_IsTextureInterpolation()
{
    // Stage 0's magnification filter stands for all stages, which holds as long as filters are
    // changed together through GR_SetTextureInterpolation; a direct SetSamplerState on another
    // stage goes unnoticed.
    return RenderStateManager::GetSamplerState(0, SS_MAGFILTER) == 1;
}
