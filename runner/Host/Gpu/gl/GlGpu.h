// The OpenGL 3.3 core device: an SDL GL context on the game window, entry points through libepoxy.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <unordered_map>

struct SDL_Window;

namespace Host
{

class GlGpu final : public GpuDevice
{
  public:
    // Makes a 3.3 core context on the window (which must carry a GPU context); null and the reason when it cannot.
    static std::unique_ptr<GlGpu> Open(Window& window, Video& video, std::string& error);
    ~GlGpu() override;

    std::string_view Name() const override { return "gl"; }
    GpuCaps Caps() const override { return m_caps; }
    bool BeginFrame() override;
    bool EndFrame(bool present) override;
    bool Resize(int width, int height) override;
    Size BackBufferSize() const override { return m_size; }
    bool SetSwapInterval(int interval) override;
    int SwapInterval() const override { return m_swapInterval; }
    // A GL swap cannot be timed against the blank from here: frame pacing always sleeps.
    bool WaitsForVerticalBlank() const override { return false; }
    float RefreshRate() const override;
    void SetIdleWork(GpuIdleWork work) override { m_idleWork = work; }
    uint64_t Generation() const override { return 1; }
    void HoldOnThisThread(bool hold) override;

    GpuId CreateBuffer(GpuBufferKind kind, size_t bytes, bool dynamic, const void* data,
                       std::span<const uint32_t> clipMatrixOffsets) override;
    bool WriteBuffer(GpuId buffer, size_t offset, const void* data, size_t bytes, GpuWrite mode) override;
    void DestroyBuffer(GpuId buffer) override;
    void BindUniformBuffer(int32_t binding, GpuId buffer) override;
    GpuId CreateTexture(const GpuTextureDesc& desc, const void* pixels) override;
    bool WriteTexture(GpuId texture, int32_t level, const Rect& area, const void* pixels) override;
    void GenerateMipmaps(GpuId texture) override;
    void DestroyTexture(GpuId texture) override;
    void BindTexture(int32_t stage, GpuId texture) override;
    void SetSampler(int32_t stage, const GpuSamplerState& state) override;
    void SetRenderTargets(std::span<const GpuId> colour, GpuId depth) override;
    bool ReadPixels(const Rect& area, void* out) override;
    bool CopyWindowToTexture(GpuId texture) override;
    bool CopyTextureToWindow(GpuId texture) override;
    void SetViewport(const Rect& area, float minDepth, float maxDepth) override;
    void SetScissor(const Rect& area) override;
    void SetPipelineState(const GpuPipelineState& state) override;
    void Clear(uint32_t flags, const float colour[4], float depth, int32_t stencil) override;
    void CoverColour() override { m_clear.flags &= ~1u; }
    GpuId CreateProgram(const GpuProgramDesc& desc, GpuProgramInfo& info, std::string& error) override;
    void DestroyProgram(GpuId program) override;
    void UseProgram(GpuId program) override;
    void SetProgramUniforms(GpuId program, const void* data, size_t bytes) override;
    GpuId CreateVertexLayout(std::span<const GpuVertexAttrib> attributes, uint32_t stride) override;
    void DestroyVertexLayout(GpuId layout) override;
    void Draw(GpuPrimitive primitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count) override;
    void CountPixels(bool on) override { m_countPixels = on; }

  private:
    struct BufferObj
    {
        uint32_t name = 0;
        GpuBufferKind kind = GpuBufferKind::Vertex;
        size_t size = 0;
        std::vector<uint32_t> clipOffsets;
        std::vector<uint8_t> clipShadow; // the raw matrices at clipOffsets, 64 bytes each
        int uploadedFor = -1;            // target orientation the clip matrices were last written for
    };
    struct TextureObj
    {
        uint32_t name = 0;        // the sampled texture (resolve target of a multisampled one)
        uint32_t multisample = 0; // renderbuffer drawn into when multisampled
        GpuTextureDesc desc;
        bool needsResolve = false;
        // A depth and stencil target whose every texel is known to hold the value of its last clear: no draw
        // since has written that part. Clearing it to the same value again changes nothing.
        bool depthKnown = false, stencilKnown = false;
        float knownDepth = 0.0f;
        int32_t knownStencil = 0;
    };
    // A clear of the bound targets not yet sent: a later clear of the same targets before anything draws, reads,
    // uploads or switches merges into it, so that a buffer cleared twice in a row is filled once.
    struct PendingClear
    {
        uint32_t flags = 0; // 1 colour, 2 depth, 4 stencil
        float colour[4] = {};
        float depth = 1.0f;
        int32_t stencil = 0;
    };
    struct UniformSlot
    {
        int32_t location = -1;
        GpuUniformInfo info;
        uint32_t glType = 0;
    };
    struct ProgramObj
    {
        uint32_t name = 0;
        std::vector<UniformSlot> uniforms; // default-block uniforms
        std::vector<uint8_t> image;
        bool dirty = false;
        int uploadedFor = -1;
        int32_t clipUniform = -1; // index into uniforms
        std::vector<int32_t> clipMatrices;
    };
    struct LayoutObj
    {
        uint32_t vao = 0;
        std::vector<GpuVertexAttrib> attributes;
        uint32_t stride = 0;
        uint32_t buffer = 0; // GL buffer the attribute pointers were last set for
    };

    GlGpu() = default;
    GpuId NextId() { return m_nextId++; }
    void CheckError(const char* call);
    void ApplyPipeline(const GpuPipelineState& s, bool force);
    void ApplyViewportAndScissor();
    void UploadClipMatrices(BufferObj& b);
    void UploadUniforms(ProgramObj& p);
    void Resolve(TextureObj& t);
    // Unit 0 bound again to the texture the stage holds (after an upload used it); the unit stays active.
    void RestoreUnit0();
    void MarkTargetsDrawn();
    // Hands what the frame has drawn so far to the driver: its first unblended draw into the window is in it.
    void FlushBase();
    // Sends the clear kept back, leaving out a depth or stencil clear to the value the buffer already holds.
    void FlushClear();
    // One blit of a window-sized RGBA8 texture to or from the back buffer, rows turned over; false when the
    // texture is not one.
    bool BlitWindowAndTexture(GpuId texture, bool intoWindow);
    // Whether `texture` is one of the bound targets.
    bool IsBoundTarget(GpuId texture) const;
    uint32_t FramebufferFor(std::span<const GpuId> colour, GpuId depth);
    // Whether the clip y is negated for the bound target: for a texture target, and for the back buffer when it is
    // drawn as they are.
    bool ClipFlipped() const { return m_targetIsTexture || m_windowLikeTarget; }
    int Orientation() const { return ClipFlipped() ? 1 : 0; }
    // The clip origin and the front faces of the bound target.
    void ApplyOrientation();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    GpuCaps m_caps;
    Size m_size;
    int m_swapInterval = 1;
    Video* m_video = nullptr;
    GpuIdleWork m_idleWork = nullptr;
    GpuId m_nextId = 1;

    std::unordered_map<GpuId, BufferObj> m_buffers;
    std::unordered_map<GpuId, TextureObj> m_textures;
    std::unordered_map<GpuId, ProgramObj> m_programs;
    std::unordered_map<GpuId, LayoutObj> m_layouts;
    std::vector<GpuId> m_clipBuffers;
    std::unordered_map<std::string, uint32_t> m_framebuffers;

    GpuPipelineState m_pipeline;
    GpuPipelineState m_applied;
    uint32_t m_samplers[8] = {};
    GpuSamplerState m_samplerStates[8]; // what each sampler object was last set to
    bool m_samplerSet[8] = {};          // whether it was set at all
    bool m_anisotropy = false;          // the driver filters anisotropically
    GpuId m_stageTextures[8] = {};
    GpuId m_uniformBindings[16] = {};
    GpuId m_targets[4] = {};
    int m_targetCount = 0;
    GpuId m_depthTarget = 0;
    bool m_targetIsTexture = false;
    bool m_windowLikeTarget = false; // the back buffer is drawn as a texture target (see BackBufferTiesLikeTarget)
    Size m_targetSize;
    Rect m_viewport;
    float m_depthRange[2] = {0.0f, 1.0f};
    Rect m_scissor;
    GpuId m_program = 0;
    uint32_t m_boundVao = 0;
    uint32_t m_readFramebuffer = 0; // for read-back and resolves
    bool m_countPixels = false;
    bool m_flushedBase = false; // this frame's first unblended draw into the window went to the driver at once
    uint32_t m_pixelQuery = 0;  // the frame's samples-passed query while counting
    PendingClear m_clear;
};

} // namespace Host
