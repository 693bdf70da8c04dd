// Device state description: render and sampler states into the description, the description into the device's
// pipeline state, samplers and built-in constant buffers right before each draw.
#include "Graphics/Graphics_StateDesc.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/StateManager.h"

#include <cstring>

// Keeps the wanted device state in g_StateDesc and a set of dirty bits in g_StateObjects.flags.
// The setters only store a value and raise the bit of the object it belongs to;
// GR_D3D_ApplyStateObjects later turns the raised bits into device calls and clears them. Two draw
// helpers override the blend directly on the device and raise bits so that the next apply undoes
// the override. Saving and restoring copy the whole description, then raise bits to have it sent
// again.
GR_D3D_StateDesc g_StateDesc;
GR_D3D_StateObjects g_StateObjects;

namespace
{

// One slot, not a stack: a second save replaces the first. Before any save it holds the default
// description.
GR_D3D_StateDesc g_saved;
// Kept by GR_D3D_MarkStageBound; tells whether a sampler change on the stage is worth sending now.
bool g_stageBound[8] = {};

void Put32(uint8_t* at, uint32_t v)
{
    std::memcpy(at, &v, 4);
}

void PutF(uint8_t* at, float v)
{
    std::memcpy(at, &v, 4);
}

// The default case serves STATEOBJ_FOGLIGHTING, so a new buffer flag needs its own case or it
// would share that buffer.
Host::GpuId& BufferFor(uint32_t flag)
{
    GR_D3D_StateObjects& o = g_StateObjects;
    switch (flag)
    {
    case STATEOBJ_MATRICES:
        return o.matrixBuffer;
    case STATEOBJ_LIGHTS:
        return o.lightBuffer;
    case STATEOBJ_PIXELCONSTANTS:
        return o.pixelBuffer;
    default:
        return o.fogLightingBuffer;
    }
}

// Creates the constant buffer on first use, writes it and binds it to its block.
void Upload(uint32_t flag, int32_t binding, const uint8_t* data, uint32_t size)
{
    Host::GpuDevice* device = g_Graphics.device;
    Host::GpuId& buffer = BufferFor(flag);
    if (!buffer)
    {
        static constexpr uint32_t kClipMatrix[] = {128}; // worldviewprojmat ends in the projection
        std::span<const uint32_t> clip;
        // Only the matrix block holds a clip matrix; for the other buffers the span stays empty.
        if (flag == STATEOBJ_MATRICES) clip = kClipMatrix;
        buffer = device->CreateBuffer(Host::GpuBufferKind::Uniform, size, true, nullptr, clip);
        if (!buffer) GR_D3D_CheckResult(false, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    }
    if (!buffer) return;
    device->WriteBuffer(buffer, 0, data, size, Host::GpuWrite::Update);
    device->BindUniformBuffer(binding, buffer);
}

Host::GpuSamplerState SamplerFor(int32_t s)
{
    const GR_D3D_StateDesc& d = g_StateDesc;
    Host::GpuSamplerState out;
    // Mip filter code 2 asks for anisotropic filtering. The mipFilter field below then becomes
    // Point, as only code 1 gives Linear.
    out.anisotropic = d.mipFilter[s] == 2;
    out.minFilter = d.minFilter[s] == 1 ? Host::GpuFilter::Linear : Host::GpuFilter::Point;
    out.magFilter = d.magFilter[s] == 1 ? Host::GpuFilter::Linear : Host::GpuFilter::Point;
    out.mipFilter = d.mipFilter[s] == 1 ? Host::GpuFilter::Linear : Host::GpuFilter::Point;
    out.wrapU = d.addressU[s] == 0;
    out.wrapV = d.addressV[s] == 0;
    // The description keeps these as int32 values, so callers must pass the encoding BitsFloat
    // reads. maxAniso is a plain integer.
    out.lodBias = BitsFloat(d.mipBias[s]);
    out.maxAnisotropy = d.maxAniso[s];
    out.minLod = BitsFloat(d.minMip[s]);
    out.maxLod = BitsFloat(d.maxMip[s]);
    return out;
}

// Builds the whole pipeline state from g_StateDesc without touching the device or the flags, so
// the blend helpers below can call it just to inspect the blend. Codes go through the mapping
// functions, which replace unknown ones with a valid default.
Host::GpuPipelineState PipelineFor()
{
    const GR_D3D_StateDesc& d = g_StateDesc;
    Host::GpuPipelineState p;
    p.blendEnable = d.blendEnable;
    p.srcColour = uint8_t(GR_D3D_BlendFactor(d.srcBlend));
    p.destColour = uint8_t(GR_D3D_BlendFactor(d.destBlend));
    p.srcAlpha = uint8_t(GR_D3D_AlphaBlendFactor(d.srcBlendAlpha));
    p.destAlpha = uint8_t(GR_D3D_AlphaBlendFactor(d.destBlendAlpha));
    p.colourWriteMask = uint8_t(d.colourWriteMask & 15);
    p.depthTest = d.depthEnable;
    p.depthWrite = d.depthWrite;
    p.depthFunc = uint8_t(GR_D3D_CompareFunc(d.depthFunc));
    p.stencilEnable = d.stencilEnable;
    p.stencilRef = d.stencilRef;
    p.stencilReadMask = uint8_t(d.stencilReadMask);
    p.stencilWriteMask = uint8_t(d.stencilWriteMask);
    p.stencilFunc = uint8_t(GR_D3D_CompareFunc(d.stencilFunc));
    p.stencilFail = uint8_t(GR_D3D_StencilOp(d.stencilFail));
    p.stencilDepthFail = uint8_t(GR_D3D_StencilOp(d.stencilDepthFail));
    p.stencilPass = uint8_t(GR_D3D_StencilOp(d.stencilPass));
    p.cull = d.cullMode == 1   ? Host::GpuCull::Clockwise
             : d.cullMode == 2 ? Host::GpuCull::CounterClockwise
                               : Host::GpuCull::None;
    p.wireframe = d.fillMode == 1 || d.fillMode == 2;
    // The scissor stays on; GR_D3D_SetViewport sets its rectangle to the viewport's, which clips
    // draws and clears of that area alike.
    p.scissor = true;
    return p;
}

} // namespace

// Passes known codes through and turns the rest into 1: 5 stays 5, while 0, 12 and 13 become 1.
int32_t GR_D3D_BlendFactor(int32_t code)
{
    return (code >= 2 && code <= 11) || code == 14 || code == 15 ? code : 1;
}

// Accepts the same codes as GR_D3D_BlendFactor but swaps 3, 4, 9 and 10 for 5, 6, 7 and 8. So code
// 9 stays 9 as a colour factor and becomes 7 as an alpha factor.
int32_t GR_D3D_AlphaBlendFactor(int32_t code)
{
    switch (code)
    {
    case 3:
        return 5;
    case 4:
        return 6;
    case 9:
        return 7;
    case 10:
        return 8;
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 14:
    case 15:
        return code;
    default:
        return 1;
    }
}

// Codes outside 1 to 7 become 8, so both 0 and 9 give 8.
int32_t GR_D3D_CompareFunc(int32_t code)
{
    return code >= 1 && code <= 7 ? code : 8;
}

// Codes outside 2 to 8 become 1, so 0 gives 1.
int32_t GR_D3D_StencilOp(int32_t code)
{
    return code >= 2 && code <= 8 ? code : 1;
}

// Records the state and raises its dirty bit even when the value is unchanged. Nothing reaches the
// device before the next apply, and an id without a case is ignored.
void GR_D3D_SetRenderState(int32_t id, int32_t value)
{
    GR_D3D_StateDesc& d = g_StateDesc;
    uint32_t& f = g_StateObjects.flags;
    bool on = value != 0;
    switch (id)
    {
    case 1:
        d.depthEnable = on;
        // With the older data format, switching the depth test also switches depth writes, so a
        // separate choice through id 4 must come after this one. With the newer format only id 4
        // changes them here.
        if (!g_Graphics.newerDataFormat) d.depthWrite = on;
        f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 2:
        d.fillMode = value, f |= STATEOBJ_RASTERIZER;
        break;
    case 4:
        d.depthWrite = on, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 5:
        d.alphaTest = on, f |= STATEOBJ_PIXELCONSTANTS;
        break;
    case 6:
        d.srcBlend = value, f |= STATEOBJ_BLEND;
        break;
    case 7:
        d.destBlend = value, f |= STATEOBJ_BLEND;
        break;
    case 8:
        d.cullMode = value, f |= STATEOBJ_RASTERIZER;
        break;
    case 9:
        d.depthFunc = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 10:
        d.alphaRef = value, f |= STATEOBJ_PIXELCONSTANTS;
        break;
    case 12:
        d.blendEnable = on, f |= STATEOBJ_BLEND;
        break;
    case 13:
        // Both the pixel block and the fog and lighting block carry the fog switch, so both must
        // be rebuilt.
        d.fogEnable = on, f |= STATEOBJ_PIXELCONSTANTS | STATEOBJ_FOGLIGHTING;
        break;
    case 15:
        d.fogColour = uint32_t(value), f |= STATEOBJ_PIXELCONSTANTS;
        break;
    case 17:
        d.fogStart = BitsFloat(value), f |= STATEOBJ_FOGLIGHTING;
        break;
    case 18:
        d.fogEnd = BitsFloat(value), f |= STATEOBJ_FOGLIGHTING;
        break;
    case 21:
        d.lighting = on, f |= STATEOBJ_FOGLIGHTING;
        break;
    case 24:
        d.colourWriteMask = value, f |= STATEOBJ_BLEND;
        break;
    case 25:
        d.stencilEnable = on, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 26:
        d.stencilFail = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 27:
        d.stencilDepthFail = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 28:
        d.stencilPass = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 29:
        d.stencilFunc = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 30:
        d.stencilRef = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 31:
        d.stencilReadMask = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 32:
        d.stencilWriteMask = value, f |= STATEOBJ_DEPTHSTENCIL;
        break;
    case 34:
        d.srcBlendAlpha = value, f |= STATEOBJ_BLEND;
        break;
    case 35:
        d.destBlendAlpha = value, f |= STATEOBJ_BLEND;
        break;
    default:
        break;
    }
}

void GR_D3D_SetSamplerState(int32_t stage, int32_t id, int32_t value)
{
    if (stage < 0 || stage > 7) return;
    GR_D3D_StateDesc& d = g_StateDesc;
    // The id is the index into this table, so the order is part of the interface: id 0 is
    // magFilter, id 4 mipFilter and id 8 maxAniso.
    int32_t* arrays[] = {d.magFilter, d.minFilter, d.addressU, d.addressV, d.mipFilter,
                         d.minMip,    d.maxMip,    d.mipBias,  d.maxAniso};
    if (id < 0 || id > 8) return;
    arrays[id][stage] = value;
    // On an unbound stage the value is only stored; GR_D3D_MarkStageBound raises the bit once a
    // texture arrives. Stage 3 uses bit 0x10 << 3 = 0x80.
    if (g_stageBound[stage]) g_StateObjects.flags |= STATEOBJ_SAMPLER0 << stage;
}

void GR_D3D_MarkStageBound(int32_t stage, bool bound)
{
    if (stage < 0 || stage > 7) return;
    // Only the change from unbound to bound matters: swapping one texture for another leaves the
    // sampler as it is.
    if (bound && !g_stageBound[stage]) g_StateObjects.flags |= STATEOBJ_SAMPLER0 << stage;
    g_stageBound[stage] = bound;
}

void GR_D3D_BuildFogLightingConstants(uint8_t out[CB_FOGLIGHTING_SIZE])
{
    const GR_D3D_StateDesc& d = g_StateDesc;
    Put32(out, d.lighting ? 1 : 0);
    Put32(out + 4, d.fogEnable ? 1 : 0);
    PutF(out + 8, d.fogStart);
    float range = d.fogEnd - d.fogStart;
    // Stores the reciprocal of the range: start 100 and end 300 give 1/200 = 0.005. An empty or
    // reversed range gives 1, which avoids dividing by zero.
    PutF(out + 12, range > 0.0f ? 1.0f / range : 1.0f);
}

void GR_D3D_BuildPixelConstants(uint8_t out[CB_PIXEL_SIZE])
{
    const GR_D3D_StateDesc& d = g_StateDesc;
    // Clears the bytes after offset 24 too, which no field below writes.
    std::memset(out, 0, CB_PIXEL_SIZE);
    Put32(out, d.fogEnable ? 1 : 0);
    // Takes the lowest byte first: 0x00FF8000 gives 0, about 0.502 and 1. The top byte is not
    // used.
    for (int c = 0; c < 3; ++c)
        PutF(out + 4 + 4 * c, float((d.fogColour >> (8 * c)) & 0xFF) / 255.0f);
    Put32(out + 16, d.alphaTest ? 1 : 0);
    PutF(out + 20, float(d.alphaRef) / 255.0f);
}

void GR_D3D_ApplyStateObjects(bool builtinConstants)
{
    uint32_t& flags = g_StateObjects.flags;
    Host::GpuDevice* device = g_Graphics.device;
    if (!flags || !device) return;
    // When the draw uses another shader these four blocks are skipped, and their bits stay raised
    // for the next built-in draw.
    if (builtinConstants)
    {
        if (flags & STATEOBJ_MATRICES)
        {
            uint8_t m[CB_MATRICES_SIZE];
            // The three copies must follow the block's fixed layout at offsets 0, 64 and 128.
            std::memcpy(m, GR_MatrixPtr(MATRIX_WORLD), 64);
            std::memcpy(m + 64, GR_MatrixPtr(MATRIX_WORLD_VIEW), 64);
            std::memcpy(m + 128, GR_MatrixPtr(MATRIX_WORLD_VIEW_PROJECTION), 64);
            Upload(STATEOBJ_MATRICES, CB_BINDING_MATRICES, m, sizeof m);
        }
        if (flags & STATEOBJ_FOGLIGHTING)
        {
            uint8_t c[CB_FOGLIGHTING_SIZE];
            GR_D3D_BuildFogLightingConstants(c);
            Upload(STATEOBJ_FOGLIGHTING, CB_BINDING_FOGLIGHTING, c, sizeof c);
        }
        if (flags & STATEOBJ_LIGHTS)
        {
            uint8_t c[CB_LIGHTS_SIZE];
            GR_D3D_BuildLightConstants(c);
            Upload(STATEOBJ_LIGHTS, CB_BINDING_LIGHTS, c, sizeof c);
        }
        if (flags & STATEOBJ_PIXELCONSTANTS)
        {
            uint8_t c[CB_PIXEL_SIZE];
            GR_D3D_BuildPixelConstants(c);
            Upload(STATEOBJ_PIXELCONSTANTS, CB_BINDING_PIXEL, c, sizeof c);
        }
    }
    // The device takes blend, depth, stencil and rasterizer settings as one state, so any of the
    // three bits sends them all.
    if (flags & (STATEOBJ_BLEND | STATEOBJ_DEPTHSTENCIL | STATEOBJ_RASTERIZER)) device->SetPipelineState(PipelineFor());
    if (flags & STATEOBJ_SAMPLERS)
        for (int32_t s = 0; s < 8; ++s)
            if (flags & (STATEOBJ_SAMPLER0 << s))
            {
                device->SetSampler(s, SamplerFor(s));
                flags &= ~(STATEOBJ_SAMPLER0 << s);
            }
    // After a built-in draw nothing stays dirty. Otherwise only the constant bits survive: 0x3002
    // becomes 0x3000.
    flags &= builtinConstants ? 0u : STATEOBJ_BUILTIN_CONSTANTS;
}

namespace
{
// With source alpha 1 these factors give source * 1 + target * 0, whether the source alpha factor
// is SrcAlpha or One.
bool NormalBlend(const Host::GpuPipelineState& p)
{
    namespace B = Host::GpuBlend;
    return p.srcColour == B::SrcAlpha && p.destColour == B::InvSrcAlpha && p.destAlpha == B::InvSrcAlpha &&
           (p.srcAlpha == B::SrcAlpha || p.srcAlpha == B::One);
}
} // namespace

bool GR_D3D_BlendKeepsOpaqueSource()
{
    return !g_StateDesc.blendEnable || NormalBlend(PipelineFor());
}

bool GR_D3D_DrawOpaqueUnblended()
{
    Host::GpuDevice* device = g_Graphics.device;
    if (!device || !g_StateDesc.blendEnable) return false;
    Host::GpuPipelineState p = PipelineFor();
    if (!NormalBlend(p)) return false;
    // Changes the local copy only; g_StateDesc still has blending on, and the raised blend bit
    // makes the next apply send it again.
    p.blendEnable = false;
    device->SetPipelineState(p);
    g_StateObjects.flags |= STATEOBJ_BLEND;
    return true;
}

bool GR_D3D_CrossFadeBlend(bool apply)
{
    namespace B = Host::GpuBlend;
    Host::GpuDevice* device = g_Graphics.device;
    if (!device || !g_StateDesc.blendEnable) return false;
    Host::GpuPipelineState p = PipelineFor();
    // Stricter than NormalBlend: a source alpha factor of One is refused here, because the alpha
    // must blend just as the colour does.
    if (p.srcColour != B::SrcAlpha || p.destColour != B::InvSrcAlpha || p.srcAlpha != B::SrcAlpha ||
        p.destAlpha != B::InvSrcAlpha)
        return false;
    // Without apply this is a pure query that leaves the device and the flags alone.
    if (!apply) return true;
    p.srcColour = p.srcAlpha = B::Src1Alpha;
    p.destColour = p.destAlpha = B::InvSrc1Alpha;
    device->SetPipelineState(p);
    device->SetSampler(1, SamplerFor(0));
    // Raised whether or not stage 1 is marked bound, since the apply loop looks at the bits alone.
    g_StateObjects.flags |= STATEOBJ_BLEND | (STATEOBJ_SAMPLER0 << 1);
    return true;
}

void GR_D3D_ReleaseStateObjects()
{
    GR_D3D_StateObjects& o = g_StateObjects;
    // Without a device there is nothing to destroy, and the ids are simply forgotten. Zero ids
    // make Upload create the buffers again on next use.
    if (g_Graphics.device)
        for (Host::GpuId b : {o.matrixBuffer, o.lightBuffer, o.pixelBuffer, o.fogLightingBuffer})
            if (b) g_Graphics.device->DestroyBuffer(b);
    o.matrixBuffer = o.lightBuffer = o.pixelBuffer = o.fogLightingBuffer = 0;
    // Lets the next bind on each stage count as new and raise its sampler bit.
    for (bool& b : g_stageBound)
        b = false;
}

void GR_D3D_ResetDeviceStates()
{
    GR_D3D_StateDesc& d = g_StateDesc;
    // Raises every bit except STATEOBJ_MATRICES (0x1) and STATEOBJ_LIGHTS (0x4000), whose data is
    // not part of this description.
    g_StateObjects.flags |= 0x3FFE;
    // Only the fields assigned here are reset; stencil, fog, alpha test and sampler values keep
    // what they had.
    d.srcBlend = d.srcBlendAlpha = 2;
    d.destBlend = d.destBlendAlpha = 1;
    d.cullMode = 0;
    d.lighting = true;
    d.blendEnable = false;
    d.depthEnable = true;
    d.fillMode = 3;
}

void GR_D3D_SaveDeviceStates()
{
    g_saved = g_StateDesc;
}

void GR_D3D_RestoreDeviceStates()
{
    g_StateDesc = g_saved;
    // The device may hold any state by now, so everything built from the description is sent
    // again.
    g_StateObjects.flags |= 0x3FFE;
}
