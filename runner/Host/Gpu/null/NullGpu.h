// The null GPU device: draws nothing, waits for nothing, and records what it was asked to do.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <map>

namespace Host
{

// A recording device for tests and for runs with no display. Its counters show how the frame loop drove it; its call
// list and object tables show what the engine's graphics layer handed to the device.
class NullGpu final : public GpuDevice
{
  public:
    struct Counters
    {
        int64_t framesBegun = 0;
        int64_t framesEnded = 0;
        int64_t presents = 0;   // EndFrame(true)
        int64_t blankWaits = 0; // EndFrame(false)
        int64_t resizes = 0;
        int64_t swapIntervalSets = 0;
        int64_t draws = 0;
        int64_t clears = 0;
        int64_t bufferWrites = 0;
    };

    enum class Op : uint8_t
    {
        CreateBuffer,
        WriteBuffer,
        DestroyBuffer,
        BindUniformBuffer,
        CreateTexture,
        WriteTexture,
        GenerateMipmaps,
        DestroyTexture,
        BindTexture,
        SetSampler,
        SetRenderTargets,
        ReadPixels,
        SetViewport,
        SetScissor,
        SetPipelineState,
        Clear,
        CoverColour,
        CreateProgram,
        DestroyProgram,
        UseProgram,
        SetProgramUniforms,
        CreateVertexLayout,
        DestroyVertexLayout,
        Draw,
    };

    // One call: the object it names, up to four numbers (documented per call below) and, for writes, the bytes.
    //   WriteBuffer: a offset, b bytes, c mode     Draw: a primitive, b layout, c offset, d count (id: buffer)
    //   BindTexture / SetSampler / BindUniformBuffer: a stage or binding     Clear: a flags
    //   SetViewport / SetScissor: a x, b y, c width, d height     SetRenderTargets: id colour 0, a depth, b count
    //   SetPipelineState, SetSampler: the state's bytes (a GpuPipelineState, a GpuSamplerState) as data
    struct Call
    {
        Op op;
        GpuId id = 0;
        int64_t a = 0, b = 0, c = 0, d = 0;
        std::vector<uint8_t> data;
    };

    struct Buffer
    {
        GpuBufferKind kind;
        bool dynamic;
        std::vector<uint8_t> bytes;
    };

    NullGpu(Size backBuffer, float refreshRate);

    std::string_view Name() const override { return "null"; }
    GpuCaps Caps() const override
    {
        GpuCaps caps{16384, 8, "null"};
        caps.dualSourceBlend = true;
        return caps;
    }
    bool BeginFrame() override;
    bool EndFrame(bool present) override;
    bool Resize(int width, int height) override;
    Size BackBufferSize() const override { return m_size; }
    bool SetSwapInterval(int interval) override;
    int SwapInterval() const override { return m_swapInterval; }
    bool WaitsForVerticalBlank() const override { return m_waitsForBlank; }
    float RefreshRate() const override { return m_refreshRate; }
    void SetIdleWork(GpuIdleWork work) override { m_idleWork = work; }
    uint64_t Generation() const override { return m_generation; }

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
    void SetViewport(const Rect& area, float minDepth, float maxDepth) override;
    void SetScissor(const Rect& area) override;
    void SetPipelineState(const GpuPipelineState& state) override;
    void Clear(uint32_t flags, const float colour[4], float depth, int32_t stencil) override;
    void CoverColour() override { Record(Op::CoverColour, 0); }
    GpuId CreateProgram(const GpuProgramDesc& desc, GpuProgramInfo& info, std::string& error) override;
    void DestroyProgram(GpuId program) override;
    void UseProgram(GpuId program) override;
    void SetProgramUniforms(GpuId program, const void* data, size_t bytes) override;
    GpuId CreateVertexLayout(std::span<const GpuVertexAttrib> attributes, uint32_t stride) override;
    void DestroyVertexLayout(GpuId layout) override;
    void Draw(GpuPrimitive primitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count) override;

    const Counters& Count() const { return m_count; }
    bool InFrame() const { return m_inFrame; }
    GpuIdleWork IdleWork() const { return m_idleWork; }
    const std::vector<Call>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // Calls are kept only while recording (on at first); counters and object tables are always kept.
    void SetRecording(bool on) { m_recording = on; }
    const Buffer* FindBuffer(GpuId id) const;
    // The stride a live vertex layout was made with (0 for none).
    uint32_t LayoutStride(GpuId layout) const;
    // The contents a uniform binding would read now (null when nothing is bound there).
    const Buffer* BoundUniformBuffer(int32_t binding) const;
    const GpuPipelineState& Pipeline() const { return m_pipeline; }
    const GpuSamplerState& Sampler(int32_t stage) const { return m_samplers[size_t(stage) & 7]; }
    GpuId BoundTexture(int32_t stage) const { return m_textures[size_t(stage) & 7]; }
    GpuId CurrentProgram() const { return m_program; }
    size_t LiveObjects() const { return m_objects.size(); }

    // Test knobs: a lost device refuses to begin frames; the reported refresh rate and vertical-blank waiting; a
    // device loss that kills every object (the generation moves); what the next program links with, or why it fails.
    void SetLost(bool lost) { m_lost = lost; }
    void SetRefreshRate(float hz) { m_refreshRate = hz; }
    void SetWaitsForVerticalBlank(bool on) { m_waitsForBlank = on; }
    void LoseDevice();
    void SetNextProgram(GpuProgramInfo info, std::string error = {});

  private:
    enum class Kind : uint8_t
    {
        Buffer,
        Texture,
        Program,
        Layout,
    };
    GpuId Make(Kind kind);
    bool Alive(GpuId id, Kind kind) const;
    Call& Record(Op op, GpuId id, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0);

    Counters m_count;
    Size m_size;
    float m_refreshRate;
    int m_swapInterval = 1;
    bool m_waitsForBlank = false;
    bool m_inFrame = false;
    bool m_lost = false;
    bool m_recording = true;
    GpuIdleWork m_idleWork = nullptr;
    uint64_t m_generation = 1;
    GpuId m_nextId = 1;
    std::map<GpuId, Kind> m_objects;
    std::map<GpuId, Buffer> m_buffers;
    std::map<GpuId, uint32_t> m_layoutStrides;
    std::map<int32_t, GpuId> m_uniformBindings;
    std::vector<Call> m_calls;
    GpuPipelineState m_pipeline;
    GpuSamplerState m_samplers[8];
    GpuId m_textures[8] = {};
    GpuId m_program = 0;
    GpuProgramInfo m_nextInfo;
    std::string m_nextError;
};

} // namespace Host
