// Host GPU device: frames and presents, buffers, textures and targets, pipeline state, programs and draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Host/Window/Window.h"

namespace Host
{

// Spends up to `budgetUs` microseconds on useful work while the device waits for a vertical blank and
// returns the microseconds left (never below 0).
using GpuIdleWork = int64_t (*)(int64_t budgetUs);

// A device object (buffer, texture, program, vertex layout); 0 is none. Ids of a lost device are dead: every call
// that takes one ignores it.
using GpuId = uint32_t;

// Where the device reports failed calls (one line each, no trailing newline needed).
using GpuLog = void (*)(std::string_view line);

enum class GpuTextureFormat : uint8_t
{
    RGBA8,  // 4 bytes R, G, B, A
    RGB565, // 16-bit words, red in the high bits
    R16F,   // one half float
    R32F,   // one float
    D24S8,  // depth and stencil (targets only)
};

// Engine codes shared by the pipeline description (the numbers are the engine's own).
namespace GpuBlend
{
inline constexpr uint8_t Zero = 1, One = 2, SrcColour = 3, InvSrcColour = 4, SrcAlpha = 5, InvSrcAlpha = 6,
                         DestAlpha = 7, InvDestAlpha = 8, DestColour = 9, InvDestColour = 10, SrcAlphaSat = 11,
                         Factor = 14, InvFactor = 15;
// The alpha of a program's second output (a device with GpuCaps::dualSourceBlend): the device's own, not the engine's.
inline constexpr uint8_t Src1Alpha = 16, InvSrc1Alpha = 17;
} // namespace GpuBlend
namespace GpuCompare
{
inline constexpr uint8_t Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7,
                         Always = 8;
}
namespace GpuStencilOp
{
inline constexpr uint8_t Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8;
}

enum class GpuCull : uint8_t
{
    None,
    Clockwise,        // faces clockwise on screen are dropped
    CounterClockwise, // faces counter-clockwise on screen are dropped
};

// Everything fixed-function about a draw. Codes outside their ranges are the caller's fault; the engine maps its
// render states into these before a draw.
struct GpuPipelineState
{
    bool blendEnable = false;
    uint8_t srcColour = GpuBlend::One, destColour = GpuBlend::Zero;
    uint8_t srcAlpha = GpuBlend::One, destAlpha = GpuBlend::Zero;
    uint8_t colourWriteMask = 15; // bit 0 red, 1 green, 2 blue, 3 alpha
    bool depthTest = false;
    bool depthWrite = true;
    uint8_t depthFunc = GpuCompare::LessEqual;
    bool stencilEnable = false;
    uint8_t stencilFunc = GpuCompare::Always;
    uint8_t stencilFail = GpuStencilOp::Keep, stencilDepthFail = GpuStencilOp::Keep, stencilPass = GpuStencilOp::Keep;
    uint8_t stencilReadMask = 0xFF, stencilWriteMask = 0xFF;
    int32_t stencilRef = 0;
    GpuCull cull = GpuCull::None;
    bool wireframe = false;
    bool scissor = true; // the scissor rectangle applies to draws

    bool operator==(const GpuPipelineState&) const = default;
};

enum class GpuFilter : uint8_t
{
    Point,
    Linear,
};

struct GpuSamplerState
{
    GpuFilter minFilter = GpuFilter::Linear;
    GpuFilter magFilter = GpuFilter::Linear;
    GpuFilter mipFilter = GpuFilter::Linear;
    bool anisotropic = false;
    bool wrapU = false; // repeat; clamp when false
    bool wrapV = false;
    float minLod = 0.0f;
    float maxLod = 16.0f;
    float lodBias = 0.0f;
    int32_t maxAnisotropy = 16;

    bool operator==(const GpuSamplerState&) const = default;
};

struct GpuTextureDesc
{
    int32_t width = 0;
    int32_t height = 0;
    GpuTextureFormat format = GpuTextureFormat::RGBA8;
    int32_t mipLevels = 1; // levels made and sampled (1: the image alone)
    int32_t samples = 0;   // 0 or 1: single-sampled; 2 to 16: multisampled, resolved when sampled or read
};

enum class GpuBufferKind : uint8_t
{
    Vertex,
    Uniform,
};

enum class GpuWrite : uint8_t
{
    Update,      // ordinary write
    Discard,     // the rest of the buffer is no longer needed (start of a ring pass)
    NoOverwrite, // the caller promises not to touch bytes a queued draw still reads
};

enum class GpuPrimitive : uint8_t
{
    Points = 1,
    Lines = 2,
    LineStrip = 3,
    Triangles = 4,
    TriangleStrip = 5,
};

enum class GpuAttribType : uint8_t
{
    Float,     // `components` 32-bit floats
    UByteNorm, // 4 bytes read as 0..1
    UByte,     // 4 bytes read as integers
};

// One vertex input: the program's attribute location it feeds, and where it sits in the vertex.
struct GpuVertexAttrib
{
    int32_t location = 0;
    GpuAttribType type = GpuAttribType::Float;
    int32_t components = 4;
    uint32_t offset = 0;
};

// What a linked program declares, in declaration order where the language keeps one.
enum class GpuUniformType : uint8_t
{
    Float,
    Int,
    Bool,
    Matrix, // columns x rows floats
    Sampler,
    Other,
};

struct GpuUniformInfo
{
    std::string name; // without any "[0]" suffix
    GpuUniformType type = GpuUniformType::Float;
    int32_t columns = 1; // components of a vector, columns of a matrix
    int32_t rows = 1;
    int32_t arraySize = 0; // 0: not an array
    int32_t block = -1;    // uniform block index, -1 for the default block
    uint32_t offset = 0;   // bytes: inside the block, or inside the default block's image (16-byte slots)
    uint32_t size = 0;     // bytes the uniform takes in that image
};

struct GpuBlockInfo
{
    std::string name;
    uint32_t size = 0;
    int32_t binding = 0; // the buffer slot it reads (BindUniformBuffer)
};

struct GpuAttribInfo
{
    std::string name;
    int32_t location = 0;
    int32_t components = 4;
};

struct GpuSamplerInfo
{
    std::string name;
    int32_t unit = 0; // texture stage it samples
};

struct GpuProgramInfo
{
    std::vector<GpuAttribInfo> attributes;
    std::vector<GpuUniformInfo> uniforms;
    std::vector<GpuBlockInfo> blocks;
    std::vector<GpuSamplerInfo> samplers;
    uint32_t defaultBlockSize = 0; // bytes of the default block's image (uniforms outside blocks)
};

// A program to link. Names not listed are placed by the device: attributes by declaration order, blocks after the
// fixed bindings, samplers on units in declaration order.
struct GpuProgramDesc
{
    std::string_view vertexSource;
    std::string_view fragmentSource;
    std::span<const std::pair<std::string_view, int32_t>> attributeLocations;
    std::span<const std::pair<std::string_view, int32_t>> blockBindings;
    std::span<const std::pair<std::string_view, int32_t>> samplerUnits;
    // Default-block uniform holding matrices whose entries `clipMatrices` end in a projection: the device turns
    // them into its own clip space (see CreateBuffer).
    std::string_view clipMatrixUniform;
    std::span<const int32_t> clipMatrices;
};

// How many of each draw-facing limit the device has.
struct GpuCaps
{
    int32_t maxTextureSize = 0;
    int32_t maxSamples = 0; // 0 or 1: no multisampling
    std::string renderer;   // what the driver calls itself
    // The window's back buffer keeps its pixels through a present: a picture drawn there can be read back after it
    // was shown, and drawn on where it stopped.
    bool keepsBackBuffer = false;
    // The back buffer draws as a colour texture with its depth and stencil texture does: 8 bits of red, green and
    // blue, a 24-bit depth and an 8-bit stencil. Its alpha it may not have (reads give 1, blends see 1).
    bool backBufferDrawsLikeTarget = false;
    // And the device draws it as it draws a texture target, so that every draw covers the same pixels in both: level
    // edges on rows of pixel centres, lines, points and culled faces alike (a texture target is drawn upside down,
    // which on its own gives such an edge's row to the other side).
    bool backBufferTiesLikeTarget = false;
    // Blends may weigh the target by the alpha of a program's second output (GpuBlend::Src1Alpha, InvSrc1Alpha).
    bool dualSourceBlend = false;
};

// What the device did since its counts were last reset: the frame benchmark reads them.
struct GpuWorkCounts
{
    int64_t draws = 0;
    int64_t textureBinds = 0;   // textures bound to a stage in the driver
    int64_t samplerSets = 0;    // stage sampler states sent to the driver
    int64_t targetSwitches = 0; // render targets bound in the driver
    int64_t pixels = 0;         // fragments drawn and pixels copied (counted only while CountPixels is on)
    int64_t earlyFlushes = 0;   // frames whose first unblended draw into the window went to the driver at once
    int64_t clears = 0;         // clears sent to the driver
};

// The device that draws into the game window. All calls belong on the main thread.
//
// Conventions: texture rows run from the top (row 0 is the top of an image, v = 0 samples it), and so do viewport,
// scissor and read-back rectangles, whether the target is a texture or the window. Matrices handed over in buffers
// are 16 floats row by row, applied to row vectors, with depth 0..1; the device adapts the clip matrices it is
// told about to its own clip space and to the orientation of the current target.
class GpuDevice
{
  public:
    virtual ~GpuDevice() = default;

    virtual std::string_view Name() const = 0; // "gl" or "null"
    virtual GpuCaps Caps() const = 0;

    // Starts a frame on the window's back buffer. False when nothing can be drawn (the device was lost);
    // the caller then skips drawing but still ends the frame.
    virtual bool BeginFrame() = 0;
    // Ends the frame: with `present`, shows it using the current swap interval; without, only waits for
    // the vertical blank(s) a present would have waited for. False when the present failed.
    virtual bool EndFrame(bool present) = 0;

    // The window's drawable size changed (or should change, in full screen).
    virtual bool Resize(int width, int height) = 0;
    virtual Size BackBufferSize() const = 0;

    // Vertical blanks per present: 0 off, 1 vertical sync, n every n-th blank. False when the device cannot
    // do it; the interval in force is then unchanged.
    virtual bool SetSwapInterval(int interval) = 0;
    virtual int SwapInterval() const = 0;
    // Whether presents really wait for vertical blanks (frame pacing falls back to sleeping when not).
    virtual bool WaitsForVerticalBlank() const = 0;
    // Refresh rate of the display the window is on, in Hz; 0 when unknown.
    virtual float RefreshRate() const = 0;

    // Work to run while waiting for a vertical blank (null: none).
    virtual void SetIdleWork(GpuIdleWork work) = 0;

    // Failed device calls are written here (null: to stderr).
    void SetLog(GpuLog log) { m_log = log; }

    virtual const GpuWorkCounts& WorkCounts() const { return m_work; }
    virtual void ResetWorkCounts() { m_work = GpuWorkCounts{}; }
    // Counts the fragments each frame draws and the pixels it copies into GpuWorkCounts::pixels (read back at the
    // frame's end, which waits for the frame to be drawn); devices that cannot count leave it at 0.
    virtual void CountPixels(bool on) { (void)on; }

    // Counts device losses: when it moves, every id made before is dead and the caller makes its objects again.
    virtual uint64_t Generation() const = 0;

    // Binds the device to the calling thread (a GL context is current on one thread at a time), or with false lets the
    // calling thread go, so that another thread can take it. A device bound to no thread does nothing.
    virtual void HoldOnThisThread(bool hold) { (void)hold; }

    // ---- Buffers ----
    // A buffer of `bytes` (initial contents or zero). `clipMatrixOffsets` name the 64-byte matrices of a uniform
    // buffer that end in a projection: the device keeps them in its own clip space whatever the target.
    virtual GpuId CreateBuffer(GpuBufferKind kind, size_t bytes, bool dynamic, const void* data,
                               std::span<const uint32_t> clipMatrixOffsets = {}) = 0;
    // Copies into the buffer at `offset`; false (nothing written) when the range does not fit or the id is dead.
    virtual bool WriteBuffer(GpuId buffer, size_t offset, const void* data, size_t bytes, GpuWrite mode) = 0;
    virtual void DestroyBuffer(GpuId buffer) = 0;
    // The uniform buffer a block binding reads (0 unbinds).
    virtual void BindUniformBuffer(int32_t binding, GpuId buffer) = 0;

    // ---- Textures and targets ----
    // A texture; `pixels` (may be null) fill level 0, rows from the top, tightly packed in the format.
    virtual GpuId CreateTexture(const GpuTextureDesc& desc, const void* pixels) = 0;
    virtual bool WriteTexture(GpuId texture, int32_t level, const Rect& area, const void* pixels) = 0;
    // The same with RGBA8 pixels the caller gives up (made with new[]): a device that would keep a copy of them until
    // it can use them keeps these instead, and frees them once used.
    virtual GpuId CreateTextureTaking(const GpuTextureDesc& desc, std::unique_ptr<uint32_t[]> pixels)
    {
        return CreateTexture(desc, pixels.get());
    }
    virtual bool WriteTextureTaking(GpuId texture, int32_t level, const Rect& area, std::unique_ptr<uint32_t[]> pixels)
    {
        return WriteTexture(texture, level, area, pixels.get());
    }
    virtual void GenerateMipmaps(GpuId texture) = 0;
    virtual void DestroyTexture(GpuId texture) = 0;
    virtual void BindTexture(int32_t stage, GpuId texture) = 0; // 0 unbinds
    virtual void SetSampler(int32_t stage, const GpuSamplerState& state) = 0;
    // Draws go into these colour textures (up to 4) and this depth texture; no colour and no depth: the window.
    virtual void SetRenderTargets(std::span<const GpuId> colour, GpuId depth) = 0;
    // Reads RGBA8 pixels of the current colour target 0 (rows from the top) into `out` (width x height x 4 bytes).
    virtual bool ReadPixels(const Rect& area, void* out) = 0;
    // Copies the window's back buffer, pixel for pixel, into a colour texture of its size; false when the device
    // cannot (the texture is left as it was).
    virtual bool CopyWindowToTexture(GpuId texture)
    {
        (void)texture;
        return false;
    }
    // Copies a colour texture of the window's size, pixel for pixel, over the whole back buffer (scissor, masks and
    // blending do not apply); false when the device cannot (nothing is drawn).
    virtual bool CopyTextureToWindow(GpuId texture)
    {
        (void)texture;
        return false;
    }

    // ---- Pipeline ----
    virtual void SetViewport(const Rect& area, float minDepth, float maxDepth) = 0;
    virtual void SetScissor(const Rect& area) = 0;
    virtual void SetPipelineState(const GpuPipelineState& state) = 0;
    // Clears the current targets: bit 1 colour (r, g, b, a 0..1), bit 2 depth, bit 4 stencil. A clear always
    // covers the whole target: scissor and write masks do not apply to it.
    virtual void Clear(uint32_t flags, const float colour[4], float depth, int32_t stencil) = 0;
    // The next draw writes every pixel of the current colour targets whatever they hold (one opaque rectangle over
    // the whole target that blends nothing in): a device that keeps a clear back may leave out its colour part,
    // which that draw would cover at once.
    virtual void CoverColour() {}

    // ---- Programs and draws ----
    // Compiles and links; 0 with the compiler's or linker's text in `error`. `info` receives what it declares.
    virtual GpuId CreateProgram(const GpuProgramDesc& desc, GpuProgramInfo& info, std::string& error) = 0;
    virtual void DestroyProgram(GpuId program) = 0;
    virtual void UseProgram(GpuId program) = 0;
    // The default block's image (GpuProgramInfo::defaultBlockSize bytes) for the program; sent before its next draw.
    virtual void SetProgramUniforms(GpuId program, const void* data, size_t bytes) = 0;
    // A vertex layout of `stride` bytes per vertex.
    virtual GpuId CreateVertexLayout(std::span<const GpuVertexAttrib> attributes, uint32_t stride) = 0;
    virtual void DestroyVertexLayout(GpuId layout) = 0;
    // Draws `count` vertices of `buffer` from byte `offset` (a whole number of strides) with the current program.
    virtual void Draw(GpuPrimitive primitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count) = 0;

  protected:
    void Log(std::string_view line) const;

    GpuWorkCounts m_work;

  private:
    GpuLog m_log = nullptr;
};

// Opens the first device of `order` that works for `window` ("gl", "null"); each one that fails is added
// to `failures` with its reason. "null" always works. `window` may be null for "null" (no window at all).
std::unique_ptr<GpuDevice> OpenGpu(std::span<const std::string_view> order, Window* window, Video& video,
                                   std::vector<BackendFailure>& failures);

// The clip matrix the device multiplies into projections (row vectors): depth 0..1 becomes -1..1, and for texture
// targets y is negated so that row 0 stays the top. 16 floats row by row.
void GpuClipAdjust(bool textureTarget, float out[16]);

} // namespace Host
