// Render-state manager: the wanted and applied render and sampler states, their dirty masks and the state stack.
#pragma once

#include <cstdint>

struct GRTexture;

inline constexpr int32_t RENDER_STATE_COUNT = 36;
inline constexpr int32_t SAMPLER_STATE_COUNT = 10;
inline constexpr int32_t TEXTURE_STAGES = 8;
inline constexpr int32_t STATE_STACK_SIZE = 32;

// Render-state ids.
enum RenderStateId : int32_t
{
    RS_ZENABLE = 1,
    RS_FILLMODE = 2,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,
    RS_ZFUNC = 9,
    RS_ALPHAREF = 10,
    RS_ALPHAFUNC = 11,
    RS_ALPHABLENDENABLE = 12,
    RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15,
    RS_FOGSTART = 17,
    RS_FOGEND = 18,
    RS_LIGHTING = 21,
    RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILMASK = 31,
    RS_STENCILWRITEMASK = 32,
    RS_SEPARATEALPHABLENDENABLE = 33,
    RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
};

// Sampler-state ids (per stage).
enum SamplerStateId : int32_t
{
    SS_MAGFILTER = 0,
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2,
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4,
    SS_MINMIP = 5,
    SS_MAXMIP = 6,
    SS_MIPBIAS = 7,
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9,
};

// One complete pipeline state; float-valued states hold the bits of a 32-bit float.
struct RenderStateBlock
{
    int32_t render[RENDER_STATE_COUNT] = {};
    int32_t sampler[TEXTURE_STAGES * SAMPLER_STATE_COUNT] = {};
    GRTexture* textures[TEXTURE_STAGES] = {};
};

// The one process-wide manager. Setters record and mark dirty; nothing reaches the device layer before ApplyDirty,
// which the vertex batch runs at the end of every flush.
class RenderStateManager
{
  public:
    static void Reset();
    static void SetRenderState(int32_t id, int32_t value);
    static void SetRenderStateFloat(int32_t id, float value);
    static void SetSamplerState(int32_t stage, int32_t id, int32_t value);
    static void SetSamplerStateFloat(int32_t stage, int32_t id, float value);
    // Current values; 0 out of range.
    static int32_t GetRenderState(int32_t id);
    static float GetRenderStateFloat(int32_t id);
    static int32_t GetSamplerState(int32_t stage, int32_t id);
    static float GetSamplerStateFloat(int32_t stage, int32_t id);
    static int32_t GetAppliedSamplerState(int32_t stage, int32_t id);
    static int32_t PeekPrevState(int32_t id);
    static void PushStates();
    static void PopStates(bool restoreTextures);
    static void ApplyDirty();
    static void ApplyAllStates();
    static void SetStageTexture(int32_t stage, GRTexture* texture);
    static GRTexture* StageTexture(int32_t stage);
    static void ForgetTexture(GRTexture* texture);
    // The current render states 1 to 35 as 35 little-endian 32-bit words; returns 35.
    static int32_t WriteDebugStates(uint8_t* out);

    // Read by the vertex batch before it adds vertices: non-zero when any state waits to be applied.
    static uint64_t AnyDirty() { return s_anyDirty; }
    static int32_t StackDepth();
    static uint64_t RenderDirtyMask();
    static uint64_t SamplerDirtyMask(int32_t word);

  private:
    static uint64_t s_anyDirty;
};

// Legacy blend modes: 0 normal, 1 additive, 2 maximum, 3 subtractive (anything else normal).
void GR_SetBlendMode(int32_t mode);
void GR_SetTextureInterpolation(bool on);
bool GR_IsTextureInterpolation();
// The source and destination factors of a legacy blend mode.
void GR_BlendModeFactors(int32_t mode, int32_t& source, int32_t& destination);

// Float state values travel as their bits.
int32_t FloatBits(float value);
float BitsFloat(int32_t bits);
