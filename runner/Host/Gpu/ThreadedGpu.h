// A GPU device played on a thread of its own: the caller's calls are recorded into a frame's list and the device's
// thread sends them to the real device while the caller goes on with the next frame.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Host
{

// Sits between the game and a device that can be moved to another thread (OpenGL: its context). Calls that give
// nothing back are kept in the order they come, with copies of their data, and a frame's end hands them to the
// device's thread, which plays them while the caller records the next frame: the caller waits only when it ends a
// frame before the device's thread has finished the one before (one frame in flight). Calls that give something
// back (a read of pixels, a program linked, the window copied into a texture, a resize, the swap interval, the work
// counts) send what was kept and wait for it, then run on the device's thread while the caller waits.
//
// Ids are given out here, at once, and stand for the device's own ids once its thread has made them. Writes, creates
// and copies into the window are checked here as the device checks them (sizes, levels, formats, the largest
// texture), so that what they return is what the device would have returned; a create the device itself fails later
// (out of memory) leaves an id whose calls do nothing. Begin and end of a frame give back what the device's last ones
// gave (a device that is never lost always begins). Lines the device logs on its thread are passed on at the caller's
// next frame end or waited call.
//
// The questions that do not reach the driver (name, caps, back-buffer size, swap interval, vertical blanks, refresh
// rate, generation) are asked of the device from the caller's thread; what changes their answers runs while the
// caller waits. A swap interval the device refused is refused again without asking it: a driver without swap control
// (the software renderer on X) refuses every time, and asking every frame would hold the caller until the device
// had drawn the frame before.
class ThreadedGpu final : public GpuDevice
{
  public:
    // Takes a device opened on the calling thread, lets it go there and holds it on a thread of its own, named
    // "pw-gpu".
    explicit ThreadedGpu(std::unique_ptr<GpuDevice> device);
    ~ThreadedGpu() override;

    std::string_view Name() const override { return m_device->Name(); }
    GpuCaps Caps() const override { return m_caps; }
    bool BeginFrame() override;
    bool EndFrame(bool present) override;
    bool Resize(int width, int height) override;
    Size BackBufferSize() const override { return m_device->BackBufferSize(); }
    bool SetSwapInterval(int interval) override;
    int SwapInterval() const override { return m_device->SwapInterval(); }
    bool WaitsForVerticalBlank() const override { return m_device->WaitsForVerticalBlank(); }
    float RefreshRate() const override { return m_device->RefreshRate(); }
    void SetIdleWork(GpuIdleWork work) override;
    const GpuWorkCounts& WorkCounts() const override;
    void ResetWorkCounts() override;
    void CountPixels(bool on) override;
    uint64_t Generation() const override { return m_device->Generation(); }

    GpuId CreateBuffer(GpuBufferKind kind, size_t bytes, bool dynamic, const void* data,
                       std::span<const uint32_t> clipMatrixOffsets) override;
    bool WriteBuffer(GpuId buffer, size_t offset, const void* data, size_t bytes, GpuWrite mode) override;
    void DestroyBuffer(GpuId buffer) override;
    void BindUniformBuffer(int32_t binding, GpuId buffer) override;
    GpuId CreateTexture(const GpuTextureDesc& desc, const void* pixels) override;
    bool WriteTexture(GpuId texture, int32_t level, const Rect& area, const void* pixels) override;
    GpuId CreateTextureTaking(const GpuTextureDesc& desc, std::unique_ptr<uint32_t[]> pixels) override;
    bool WriteTextureTaking(GpuId texture, int32_t level, const Rect& area,
                            std::unique_ptr<uint32_t[]> pixels) override;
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
    void CoverColour() override { Keep({Op::CoverColour}); }
    GpuId CreateProgram(const GpuProgramDesc& desc, GpuProgramInfo& info, std::string& error) override;
    void DestroyProgram(GpuId program) override;
    void UseProgram(GpuId program) override;
    void SetProgramUniforms(GpuId program, const void* data, size_t bytes) override;
    GpuId CreateVertexLayout(std::span<const GpuVertexAttrib> attributes, uint32_t stride) override;
    void DestroyVertexLayout(GpuId layout) override;
    void Draw(GpuPrimitive primitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count) override;

    // Sends what was kept and waits until the device's thread has played it.
    void Finish();

    // Whether the calling thread is a device's thread.
    static bool OnDevicesThread();
    // The window system went away while the calling thread was inside the display library (a device's thread, in
    // its swap). On a device's thread the device is marked lost and the thread stays here for good (the library would
    // end the process once its handler returned): the caller's waits for the device end there and run the window
    // system's lost handler on the caller's thread, the one that runs the game. On any other thread it returns.
    static void StayIfDevicesThread();

  private:
    enum class Op : uint8_t
    {
        BeginFrame,
        EndFrame,
        SetIdleWork,
        CountPixels,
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
        CopyTextureToWindow,
        SetViewport,
        SetScissor,
        SetPipelineState,
        Clear,
        CoverColour,
        DestroyProgram,
        UseProgram,
        SetProgramUniforms,
        CreateVertexLayout,
        DestroyVertexLayout,
        Draw,
    };
    // One call kept: the id it names (ours), numbers whose meaning is the call's, and its data: in the list's bytes,
    // or (a texture's pixels) in a buffer of their own that the list holds (its place among the list's buffers).
    struct Call
    {
        Op op;
        GpuId id = 0;
        int64_t a = 0, b = 0, c = 0, d = 0;
        Rect rect{};
        float f[4] = {};
        float depth = 0;
        GpuId targets[4] = {};
        GpuTextureDesc texture{};
        GpuPipelineState pipeline{};
        GpuSamplerState sampler{};
        GpuIdleWork idleWork = nullptr;
        size_t at = 0, bytes = 0;
        const uint8_t* own = nullptr;
        size_t buffer = 0;
    };
    struct CallList
    {
        std::vector<Call> calls;
        std::vector<uint8_t> data;
        // Pixels kept in buffers of their own (a texture's are never copied into the growing bytes), each given up
        // to the device as its call is played, and their size.
        std::vector<std::unique_ptr<uint32_t[]>> pixels;
        size_t pixelBytes = 0;
    };
    // A call that gives something back, run on the device's thread while the caller waits.
    struct Job
    {
        void (*run)(void* context, ThreadedGpu& self) = nullptr;
        void* context = nullptr;
    };

    void Keep(const Call& c, const void* data = nullptr, size_t bytes = 0);
    // Keeps a call whose data are a texture's pixels: given up by the caller, or copied once when they are large.
    void KeepPixels(const Call& c, std::unique_ptr<uint32_t[]> pixels, size_t bytes);
    void KeepPixels(const Call& c, const void* pixels, size_t bytes);
    GpuId CreateTextureKept(const GpuTextureDesc& desc, const void* pixels, std::unique_ptr<uint32_t[]> taken);
    bool WriteTextureKept(GpuId texture, int32_t level, const Rect& area, const void* pixels,
                          std::unique_ptr<uint32_t[]> taken);
    size_t Append(CallList& list, const void* data, size_t bytes);
    // Hands the kept calls to the device's thread, once it has played the list before.
    void Send();
    template <typename F> void RunWaiting(F&& f);
    void RunOnThread(Job job);
    // Waits until `done` holds; once the device is lost, ends the game here instead.
    template <typename P> void Await(std::unique_lock<std::mutex>& lock, P done);
    void PassOnLog();

    void ThreadMain();
    void Play(CallList& list);
    GpuId Own(GpuId ours) const { return ours < m_own.size() ? m_own[ours] : 0; }
    void Map(GpuId ours, GpuId own);
    static void LogOnThread(std::string_view line);

    std::unique_ptr<GpuDevice> m_device;
    GpuCaps m_caps;

    // The caller's side.
    GpuId m_nextId = 1;
    std::unordered_map<GpuId, size_t> m_bufferSizes;
    std::unordered_map<GpuId, GpuTextureDesc> m_textures;
    CallList m_lists[2];
    CallList* m_recording = &m_lists[0];
    bool m_begun = true, m_ended = true; // what the device's last BeginFrame and EndFrame gave
    uint64_t m_refusedIntervals = 0;     // bit n: the device refused swap interval n
    mutable GpuWorkCounts m_counts;

    // The device's side: our ids to the device's.
    std::vector<GpuId> m_own;

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    CallList* m_playing = nullptr; // handed over, not yet played
    Job m_job;
    bool m_stop = false;
    bool m_lost = false; // the window system went away under the device's thread, which never comes back
    bool m_lastBegun = true, m_lastEnded = true;
    std::vector<std::string> m_logged; // lines the device logged on its thread
    std::thread m_thread;
};

} // namespace Host
