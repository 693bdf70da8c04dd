// Device state description: the applied render and sampler states in the device's shape, the dirty flags of the
// objects built from them, and the engine's four built-in constant buffers.
#pragma once

#include <cstdint>

inline constexpr uint32_t STATEOBJ_MATRICES = 0x1;
inline constexpr uint32_t STATEOBJ_BLEND = 0x2;
inline constexpr uint32_t STATEOBJ_DEPTHSTENCIL = 0x4;
inline constexpr uint32_t STATEOBJ_RASTERIZER = 0x8;
inline constexpr uint32_t STATEOBJ_SAMPLER0 = 0x10; // << stage
inline constexpr uint32_t STATEOBJ_SAMPLERS = 0xFF0;
inline constexpr uint32_t STATEOBJ_PIXELCONSTANTS = 0x1000;
inline constexpr uint32_t STATEOBJ_FOGLIGHTING = 0x2000;
inline constexpr uint32_t STATEOBJ_LIGHTS = 0x4000;
inline constexpr uint32_t STATEOBJ_BUILTIN_CONSTANTS =
    STATEOBJ_MATRICES | STATEOBJ_PIXELCONSTANTS | STATEOBJ_FOGLIGHTING | STATEOBJ_LIGHTS;

struct GR_D3D_StateDesc
{
    int32_t srcBlend = 2, destBlend = 1, srcBlendAlpha = 2, destBlendAlpha = 1;
    int32_t colourWriteMask = 15;
    bool blendEnable = false;
    bool depthEnable = true;
    int32_t depthFunc = 4;
    bool depthWrite = true;
    bool lighting = true;
    int32_t cullMode = 0;
    int32_t fillMode = 3;
    int32_t magFilter[8] = {}, minFilter[8] = {}, mipFilter[8] = {}, addressU[8] = {}, addressV[8] = {};
    int32_t minMip[8] = {}, maxMip[8] = {}, mipBias[8] = {}, maxAniso[8] = {};
    bool alphaTest = false;
    int32_t alphaRef = 0;
    bool fogEnable = false;
    uint32_t fogColour = 0;
    float fogStart = 0.0f, fogEnd = 1.0f;
    bool stencilEnable = false;
    int32_t stencilRef = 0, stencilReadMask = -1, stencilWriteMask = -1, stencilFunc = 8;
    int32_t stencilFail = 1, stencilDepthFail = 1, stencilPass = 1;
};

struct GR_D3D_StateObjects
{
    uint32_t flags = 0;
    uint32_t matrixBuffer = 0, lightBuffer = 0, pixelBuffer = 0, fogLightingBuffer = 0; // device buffers
};

extern GR_D3D_StateDesc g_StateDesc;
extern GR_D3D_StateObjects g_StateObjects;

// Byte layouts of the built-in constant buffers (the built-in shaders' uniform blocks; offsets are fixed).
inline constexpr uint32_t CB_MATRICES_SIZE = 192;   // worldmat 0, worldviewmat 64, worldviewprojmat 128
inline constexpr uint32_t CB_FOGLIGHTING_SIZE = 16; // lightingenable 0, fogenable 4, fogstart 8, rcpfogrange 12
inline constexpr uint32_t CB_LIGHTS_SIZE = 528;     // ambientcol 0, m_dirlights 16, m_pointlights 272 (32 each)
inline constexpr uint32_t CB_PIXEL_SIZE = 32;       // fogenable 0, fogcol 4, alphatestenable 16, alpharef 20
// Uniform-block bindings of the four buffers.
inline constexpr int32_t CB_BINDING_MATRICES = 0, CB_BINDING_FOGLIGHTING = 1, CB_BINDING_LIGHTS = 2,
                         CB_BINDING_PIXEL = 3;

void GR_D3D_SetRenderState(int32_t id, int32_t value);
void GR_D3D_SetSamplerState(int32_t stage, int32_t id, int32_t value);
// Rebuilds and binds what is dirty; called right before each draw. `builtinConstants`: the draw uses a built-in
// shader, which reads the four buffers.
void GR_D3D_ApplyStateObjects(bool builtinConstants);
// For a draw whose every fragment leaves the shader with alpha 1: when the current blend then writes the source
// unchanged (source alpha over its inverse, the alpha likewise or added in), the device draws it with blending off,
// which gives the same pixels without reading the target; the next draw gets the blend back. False, with nothing
// changed, for any other blend. Called after GR_D3D_ApplyStateObjects.
bool GR_D3D_DrawOpaqueUnblended();
// Whether the current blend writes a fully opaque source unchanged: off, or the normal blend above.
bool GR_D3D_BlendKeepsOpaqueSource();
// For the cross-fade program (two textured quads of the same corners in one draw, VertexBuilder.cpp): whether the
// current blend is the normal one, its alpha likewise. With `apply` the device then blends the program's first output
// over the target by its second output's alpha, and samples stage 1 as it samples stage 0; the next draw gets the
// blend and stage 1's sampler back. False, with nothing changed, for any other blend. Called after
// GR_D3D_ApplyStateObjects.
bool GR_D3D_CrossFadeBlend(bool apply);
void GR_D3D_ReleaseStateObjects();
void GR_D3D_ResetDeviceStates();
void GR_D3D_SaveDeviceStates();
void GR_D3D_RestoreDeviceStates();
// True while a texture is bound on the stage (its sampler is rebuilt only then).
void GR_D3D_MarkStageBound(int32_t stage, bool bound);

int32_t GR_D3D_BlendFactor(int32_t code);
int32_t GR_D3D_AlphaBlendFactor(int32_t code);
int32_t GR_D3D_CompareFunc(int32_t code);
int32_t GR_D3D_StencilOp(int32_t code);

// The built-in constant buffers' bytes as they would be uploaded now (tests and the light back end).
void GR_D3D_BuildFogLightingConstants(uint8_t out[CB_FOGLIGHTING_SIZE]);
void GR_D3D_BuildPixelConstants(uint8_t out[CB_PIXEL_SIZE]);
