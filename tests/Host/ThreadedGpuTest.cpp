// The device on a thread of its own: calls reach the device in their order on one thread that is not the caller's,
// with their data as it was when they were made and the device's own ids; the caller goes on with the next frame
// while the device still plays the last; what calls give back is what the device gives.
#include "Host/Gpu/ThreadedGpu.h"
#include "Host/Threads/Threads.h"
#include "Host/Window/sdl/SdlVideo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Host::GpuId;

// A device that writes down every call it gets, with the thread it came on; its ids start at 100 (not ours), its
// frame end can be held shut, and it logs a line when it refuses a texture.
class ScriptedGpu final : public Host::GpuDevice
{
  public:
    struct Seen
    {
        std::string call;
        std::thread::id thread;
        std::vector<uint8_t> data;
        uintptr_t taken = 0; // the address of pixels given up to the device (freed once used), or 0
    };

    explicit ScriptedGpu(std::thread::id* destroyedOn) : m_destroyedOn(destroyedOn) {}
    ~ScriptedGpu() override { *m_destroyedOn = std::this_thread::get_id(); }

    // Everything below is read only while the threaded device is idle (after Finish or a waited call).
    std::vector<Seen> seen;
    std::thread::id heldOn, letGoOn;

    // Called inside every EndFrame (as a swap calls into the display library).
    void (*inEndFrame)() = nullptr;

    // While shut, the device's EndFrame waits for Open.
    void Shut()
    {
        std::lock_guard<std::mutex> lock(m_gate);
        m_open = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_gate);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void WaitUntilInEndFrame()
    {
        std::unique_lock<std::mutex> lock(m_gate);
        m_changed.wait(lock, [&] { return m_inEndFrame; });
    }

    std::string_view Name() const override { return "scripted"; }
    Host::GpuCaps Caps() const override { return {64, 0, "scripted"}; }
    bool BeginFrame() override { return Note("BeginFrame"); }
    bool EndFrame(bool present) override
    {
        std::unique_lock<std::mutex> lock(m_gate);
        m_inEndFrame = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        m_inEndFrame = false;
        lock.unlock();
        if (inEndFrame) inEndFrame();
        return Note("EndFrame " + std::to_string(present));
    }
    bool Resize(int width, int height) override
    {
        m_size = {width, height};
        return Note("Resize");
    }
    Host::Size BackBufferSize() const override { return m_size; }
    // Intervals from `refuseFrom` up are refused (a driver without swap control refuses them all).
    int refuseFrom = 1000;
    bool SetSwapInterval(int interval) override
    {
        Note("SetSwapInterval " + std::to_string(interval));
        if (interval >= refuseFrom) return false;
        m_interval = interval;
        return true;
    }
    int SwapInterval() const override { return m_interval; }
    bool WaitsForVerticalBlank() const override { return false; }
    float RefreshRate() const override { return 75.0f; }
    void SetIdleWork(Host::GpuIdleWork) override { Note("SetIdleWork"); }
    uint64_t Generation() const override { return 1; }
    void HoldOnThisThread(bool hold) override { (hold ? heldOn : letGoOn) = std::this_thread::get_id(); }

    GpuId CreateBuffer(Host::GpuBufferKind, size_t bytes, bool, const void* data,
                       std::span<const uint32_t> clip) override
    {
        std::string line = "CreateBuffer " + std::to_string(m_next) + " bytes " + std::to_string(bytes);
        for (uint32_t c : clip)
            line += " clip " + std::to_string(c);
        Note(line, data, data ? bytes : 0);
        return m_next++;
    }
    bool WriteBuffer(GpuId buffer, size_t offset, const void* data, size_t bytes, Host::GpuWrite) override
    {
        return Note("WriteBuffer " + std::to_string(buffer) + " at " + std::to_string(offset), data, bytes);
    }
    void DestroyBuffer(GpuId buffer) override { Note("DestroyBuffer " + std::to_string(buffer)); }
    void BindUniformBuffer(int32_t binding, GpuId buffer) override
    {
        Note("BindUniformBuffer " + std::to_string(binding) + " " + std::to_string(buffer));
    }
    GpuId CreateTexture(const Host::GpuTextureDesc& desc, const void* pixels) override
    {
        if (desc.width > 64 || desc.height > 64)
        {
            Log("texture refused");
            return 0;
        }
        Note("CreateTexture " + std::to_string(m_next), pixels, pixels ? size_t(desc.width * desc.height) * 4 : 0);
        return m_next++;
    }
    bool WriteTexture(GpuId texture, int32_t level, const Host::Rect& area, const void* pixels) override
    {
        return Note("WriteTexture " + std::to_string(texture) + " level " + std::to_string(level), pixels,
                    size_t(area.width * area.height) * 4);
    }
    GpuId CreateTextureTaking(const Host::GpuTextureDesc& desc, std::unique_ptr<uint32_t[]> pixels) override
    {
        const GpuId id = CreateTexture(desc, pixels.get());
        if (id) seen.back().taken = reinterpret_cast<uintptr_t>(pixels.get());
        return id;
    }
    bool WriteTextureTaking(GpuId texture, int32_t level, const Host::Rect& area,
                            std::unique_ptr<uint32_t[]> pixels) override
    {
        WriteTexture(texture, level, area, pixels.get());
        seen.back().taken = reinterpret_cast<uintptr_t>(pixels.get());
        return true;
    }
    void GenerateMipmaps(GpuId texture) override { Note("GenerateMipmaps " + std::to_string(texture)); }
    void DestroyTexture(GpuId texture) override { Note("DestroyTexture " + std::to_string(texture)); }
    void BindTexture(int32_t stage, GpuId texture) override
    {
        Note("BindTexture " + std::to_string(stage) + " " + std::to_string(texture));
    }
    void SetSampler(int32_t stage, const Host::GpuSamplerState& s) override
    {
        Note("SetSampler " + std::to_string(stage) + " wrapU " + std::to_string(s.wrapU));
    }
    void SetRenderTargets(std::span<const GpuId> colour, GpuId depth) override
    {
        std::string line = "SetRenderTargets";
        for (GpuId c : colour)
            line += " " + std::to_string(c);
        Note(line + " depth " + std::to_string(depth));
    }
    bool ReadPixels(const Host::Rect& area, void* out) override
    {
        std::memset(out, 0x5A, size_t(area.width * area.height) * 4);
        return Note("ReadPixels");
    }
    bool CopyWindowToTexture(GpuId texture) override { return Note("CopyWindowToTexture " + std::to_string(texture)); }
    bool CopyTextureToWindow(GpuId texture) override { return Note("CopyTextureToWindow " + std::to_string(texture)); }
    void SetViewport(const Host::Rect& a, float, float maxDepth) override
    {
        Note("SetViewport " + std::to_string(a.width) + " " + std::to_string(maxDepth));
    }
    void SetScissor(const Host::Rect& a) override { Note("SetScissor " + std::to_string(a.x)); }
    void SetPipelineState(const Host::GpuPipelineState& s) override
    {
        Note("SetPipelineState blend " + std::to_string(s.blendEnable));
    }
    void Clear(uint32_t flags, const float colour[4], float depth, int32_t stencil) override
    {
        Note("Clear " + std::to_string(flags) + " " + std::to_string(colour[2]) + " " + std::to_string(depth) + " " +
             std::to_string(stencil));
    }
    void CoverColour() override { Note("CoverColour"); }
    GpuId CreateProgram(const Host::GpuProgramDesc& desc, Host::GpuProgramInfo& info, std::string& error) override
    {
        if (desc.vertexSource == "broken")
        {
            error = "does not compile";
            return 0;
        }
        info.defaultBlockSize = 48;
        Note("CreateProgram " + std::to_string(m_next));
        return m_next++;
    }
    void DestroyProgram(GpuId program) override { Note("DestroyProgram " + std::to_string(program)); }
    void UseProgram(GpuId program) override { Note("UseProgram " + std::to_string(program)); }
    void SetProgramUniforms(GpuId program, const void* data, size_t bytes) override
    {
        Note("SetProgramUniforms " + std::to_string(program), data, bytes);
    }
    GpuId CreateVertexLayout(std::span<const Host::GpuVertexAttrib> attributes, uint32_t stride) override
    {
        Note("CreateVertexLayout " + std::to_string(m_next) + " attributes " + std::to_string(attributes.size()) +
             " location " + std::to_string(attributes.empty() ? -1 : attributes.back().location) + " stride " +
             std::to_string(stride));
        return m_next++;
    }
    void DestroyVertexLayout(GpuId layout) override { Note("DestroyVertexLayout " + std::to_string(layout)); }
    void Draw(Host::GpuPrimitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count) override
    {
        Note("Draw layout " + std::to_string(layout) + " buffer " + std::to_string(buffer) + " from " +
             std::to_string(offset) + " count " + std::to_string(count));
    }

  private:
    bool Note(std::string call, const void* data = nullptr, size_t bytes = 0)
    {
        Seen s{std::move(call), std::this_thread::get_id(), {}};
        if (data) s.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
        seen.push_back(std::move(s));
        return true;
    }

    std::thread::id* m_destroyedOn;
    GpuId m_next = 100;
    Host::Size m_size{320, 200};
    int m_interval = 1;
    std::mutex m_gate;
    std::condition_variable m_changed;
    bool m_open = true, m_inEndFrame = false;
};

struct Threaded
{
    std::thread::id destroyedOn;
    ScriptedGpu* device = nullptr;
    std::unique_ptr<Host::ThreadedGpu> gpu;

    Threaded()
    {
        auto owned = std::make_unique<ScriptedGpu>(&destroyedOn);
        device = owned.get();
        gpu = std::make_unique<Host::ThreadedGpu>(std::move(owned));
    }
    std::vector<std::string> Calls()
    {
        gpu->Finish();
        std::vector<std::string> calls;
        for (const ScriptedGpu::Seen& s : device->seen)
            calls.push_back(s.call);
        return calls;
    }
};

std::vector<std::string> g_logged;
std::thread::id g_loggedOn;
void KeepLine(std::string_view line)
{
    g_logged.emplace_back(line);
    g_loggedOn = std::this_thread::get_id();
}

} // namespace

TEST(ThreadedGpu, CallsReachTheDeviceInOrderOnItsThreadWithTheirDataAsMadeAndItsOwnIds)
{
    Threaded t;
    Host::GpuDevice& gpu = *t.gpu;
    uint8_t vertices[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t clip[] = {0};
    const GpuId buffer = gpu.CreateBuffer(Host::GpuBufferKind::Vertex, 8, true, vertices, clip);
    uint32_t texels[4] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};
    Host::GpuTextureDesc desc;
    desc.width = desc.height = 2;
    const GpuId texture = gpu.CreateTexture(desc, texels);
    const Host::GpuVertexAttrib attributes[2] = {{0, Host::GpuAttribType::Float, 3, 0},
                                                 {3, Host::GpuAttribType::UByteNorm, 4, 12}};
    const GpuId layout = gpu.CreateVertexLayout(attributes, 16);
    EXPECT_NE(buffer, 100u) << "ids are given out before the device has made anything";

    ASSERT_TRUE(gpu.BeginFrame());
    gpu.SetRenderTargets({&texture, 1}, 0);
    const float blue[4] = {0, 0, 1, 1};
    gpu.Clear(3, blue, 0.5f, 7);
    Host::GpuPipelineState blend;
    blend.blendEnable = true;
    gpu.SetPipelineState(blend);
    Host::GpuSamplerState wrap;
    wrap.wrapU = true;
    gpu.SetSampler(2, wrap);
    gpu.BindTexture(2, texture);
    gpu.SetViewport({0, 0, 40, 30}, 0, 0.25f);
    gpu.SetScissor({9, 0, 1, 1});
    ASSERT_TRUE(gpu.WriteBuffer(buffer, 4, vertices, 4, Host::GpuWrite::NoOverwrite));
    std::memset(vertices, 0xEE, sizeof vertices); // the caller's memory is its own again at once
    texels[0] = 0;
    gpu.CoverColour();
    gpu.Draw(Host::GpuPrimitive::Triangles, layout, buffer, 0, 3);
    gpu.SetRenderTargets({}, 0);
    ASSERT_TRUE(gpu.EndFrame(true));
    gpu.DestroyTexture(texture);
    gpu.BindTexture(0, texture);

    const std::vector<std::string> want = {
        "CreateBuffer 100 bytes 8 clip 0",
        "CreateTexture 101",
        "CreateVertexLayout 102 attributes 2 location 3 stride 16",
        "BeginFrame",
        "SetRenderTargets 101 depth 0",
        "Clear 3 1.000000 0.500000 7",
        "SetPipelineState blend 1",
        "SetSampler 2 wrapU 1",
        "BindTexture 2 101",
        "SetViewport 40 0.250000",
        "SetScissor 9",
        "WriteBuffer 100 at 4",
        "CoverColour",
        "Draw layout 102 buffer 100 from 0 count 3",
        "SetRenderTargets depth 0",
        "EndFrame 1",
        "DestroyTexture 101",
        "BindTexture 0 0", // a destroyed id reaches the device as none
    };
    EXPECT_EQ(t.Calls(), want);
    const auto& seen = t.device->seen;
    ASSERT_EQ(seen.size(), want.size());
    EXPECT_EQ(seen[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(seen[1].data.size(), 16u);
    uint32_t first = 0;
    std::memcpy(&first, seen[1].data.data(), 4);
    EXPECT_EQ(first, 0x11223344u);
    EXPECT_EQ(seen[11].data, (std::vector<uint8_t>{1, 2, 3, 4}));

    // One thread, not the caller's, holds the device from the first call to its destruction.
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_EQ(t.device->letGoOn, caller);
    EXPECT_NE(t.device->heldOn, caller);
    for (const ScriptedGpu::Seen& s : seen)
        EXPECT_EQ(s.thread, t.device->heldOn) << s.call;
    const std::thread::id held = t.device->heldOn;
    t.gpu.reset();
    EXPECT_EQ(t.destroyedOn, held);
}

// A texture's pixels are kept apart from the other calls' bytes: copied once when large, or kept as they are when
// the caller gives them up. Each call still reaches the device in its place with exactly its own pixels, and those
// kept apart are given up to the device as their call is played (not held until the whole list was).
TEST(ThreadedGpu, TexturePixelsCopiedOrGivenUpReachTheDeviceInTheirPlaceAsMade)
{
    Threaded t;
    Host::GpuDevice& gpu = *t.gpu;
    auto pattern = [](uint32_t seed, size_t count)
    {
        std::unique_ptr<uint32_t[]> p(new uint32_t[count]);
        for (size_t k = 0; k < count; ++k)
            p[k] = seed * 0x9E3779B1u + uint32_t(k) * 2654435761u;
        return p;
    };
    auto bytes = [](const uint32_t* p, size_t count)
    { return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p + count)); };
    constexpr size_t kLarge = 64 * 64, kSmall = 2 * 2;
    Host::GpuTextureDesc large, small;
    large.width = large.height = 64;
    large.mipLevels = 2;
    small.width = small.height = 2;

    // Expected: what each call's pixels were when it was made.
    std::vector<std::vector<uint8_t>> want;
    auto copied = pattern(1, kLarge);
    want.push_back(bytes(copied.get(), kLarge));
    const GpuId first = gpu.CreateTexture(large, copied.get());
    copied[0] = copied[kLarge - 1] = 0; // the caller's memory is its own again at once
    auto given = pattern(2, kLarge);
    want.push_back(bytes(given.get(), kLarge));
    const auto givenAt = reinterpret_cast<uintptr_t>(given.get());
    const GpuId second = gpu.CreateTextureTaking(large, std::move(given));
    auto tiny = pattern(3, kSmall);
    want.push_back(bytes(tiny.get(), kSmall));
    gpu.CreateTexture(small, tiny.get());
    auto level = pattern(4, kLarge / 4);
    want.push_back(bytes(level.get(), kLarge / 4));
    const auto levelAt = reinterpret_cast<uintptr_t>(level.get());
    EXPECT_TRUE(gpu.WriteTextureTaking(second, 1, {0, 0, 32, 32}, std::move(level)));
    auto written = pattern(5, kLarge);
    want.push_back(bytes(written.get(), kLarge));
    EXPECT_TRUE(gpu.WriteTexture(first, 0, {0, 0, 64, 64}, written.get()));
    written.reset();
    large.width = 65;
    EXPECT_EQ(gpu.CreateTextureTaking(large, pattern(6, 65 * 64)), 0u) << "wider than the device's largest texture";
    EXPECT_FALSE(gpu.WriteTextureTaking(second + 50, 0, {0, 0, 2, 2}, pattern(7, kSmall))) << "no such texture";

    ASSERT_TRUE(gpu.BeginFrame());
    ASSERT_TRUE(gpu.EndFrame(true));
    // The next frame's pixels go into the other list, whose earlier buffers were freed once played.
    auto later = pattern(8, kLarge);
    want.push_back(bytes(later.get(), kLarge));
    const auto laterAt = reinterpret_cast<uintptr_t>(later.get());
    large.width = 64;
    gpu.CreateTextureTaking(large, std::move(later));
    const std::vector<std::string> calls = {
        "CreateTexture 100",        "CreateTexture 101", "CreateTexture 102", "WriteTexture 101 level 1",
        "WriteTexture 100 level 0", "BeginFrame",        "EndFrame 1",        "CreateTexture 103"};
    EXPECT_EQ(t.Calls(), calls);
    const auto& seen = t.device->seen;
    ASSERT_EQ(seen.size(), calls.size());
    const size_t withPixels[] = {0, 1, 2, 3, 4, 7};
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_EQ(seen[withPixels[k]].data, want[k]) << seen[withPixels[k]].call;
    // Copied pixels are given up as the copy; given-up ones as the caller's own buffer; small ones stay in the bytes.
    EXPECT_NE(seen[0].taken, 0u);
    EXPECT_NE(seen[0].taken, reinterpret_cast<uintptr_t>(copied.get()));
    EXPECT_EQ(seen[1].taken, givenAt);
    EXPECT_EQ(seen[2].taken, 0u);
    EXPECT_EQ(seen[3].taken, levelAt);
    EXPECT_NE(seen[4].taken, 0u);
    EXPECT_EQ(seen[7].taken, laterAt);
}

TEST(ThreadedGpu, TheCallerRecordsTheNextFrameWhileTheDeviceStillPlaysTheLast)
{
    Threaded t;
    Host::GpuDevice& gpu = *t.gpu;
    t.device->Shut();
    ASSERT_TRUE(gpu.BeginFrame());
    ASSERT_TRUE(gpu.EndFrame(true));
    t.device->WaitUntilInEndFrame();
    // The device is held in the first frame's end: the second frame's calls are kept, not waited on.
    ASSERT_TRUE(gpu.BeginFrame());
    const float black[4] = {};
    gpu.Clear(1, black, 1, 0);
    uint8_t pixel[4] = {};
    std::thread opener(
        [&]
        {
            // The read below waits for the device: only once it is let go can the read be answered.
            t.device->Open();
        });
    EXPECT_TRUE(gpu.ReadPixels({0, 0, 1, 1}, pixel));
    opener.join();
    EXPECT_EQ(pixel[0], 0x5A);
    const std::vector<std::string> want = {"BeginFrame", "EndFrame 1", "BeginFrame", "Clear 1 0.000000 1.000000 0",
                                           "ReadPixels"};
    EXPECT_EQ(t.Calls(), want);
}

TEST(ThreadedGpu, WhatCallsGiveBackIsWhatTheDeviceGives)
{
    g_logged.clear();
    Threaded t;
    Host::GpuDevice& gpu = *t.gpu;
    gpu.SetLog(&KeepLine);
    const GpuId buffer = gpu.CreateBuffer(Host::GpuBufferKind::Uniform, 16, true, nullptr, {});
    const uint8_t bytes[16] = {};
    EXPECT_TRUE(gpu.WriteBuffer(buffer, 0, bytes, 16, Host::GpuWrite::Update));
    EXPECT_FALSE(gpu.WriteBuffer(buffer, 8, bytes, 16, Host::GpuWrite::Update)) << "past the buffer's end";
    EXPECT_FALSE(gpu.WriteBuffer(buffer + 50, 0, bytes, 4, Host::GpuWrite::Update)) << "no such buffer";

    Host::GpuTextureDesc desc;
    desc.width = desc.height = 4;
    desc.mipLevels = 2;
    const GpuId texture = gpu.CreateTexture(desc, nullptr);
    const uint32_t texels[4] = {};
    EXPECT_TRUE(gpu.WriteTexture(texture, 1, {0, 0, 2, 2}, texels));
    EXPECT_FALSE(gpu.WriteTexture(texture, 2, {0, 0, 1, 1}, texels)) << "a level the texture does not have";
    desc.width = 65;
    EXPECT_EQ(gpu.CreateTexture(desc, nullptr), 0u) << "wider than the device's largest texture";
    ASSERT_EQ(g_logged, std::vector<std::string>{"texture refused"});
    EXPECT_EQ(g_loggedOn, std::this_thread::get_id()) << "the device's line is passed on on the caller's thread";

    Host::GpuProgramInfo info;
    std::string error;
    Host::GpuProgramDesc program;
    program.vertexSource = "broken";
    EXPECT_EQ(gpu.CreateProgram(program, info, error), 0u);
    EXPECT_EQ(error, "does not compile");
    program.vertexSource = "fine";
    const GpuId linked = gpu.CreateProgram(program, info, error);
    EXPECT_NE(linked, 0u);
    EXPECT_EQ(info.defaultBlockSize, 48u);
    gpu.UseProgram(linked);

    EXPECT_TRUE(gpu.Resize(640, 480));
    EXPECT_EQ(gpu.BackBufferSize().width, 640);
    EXPECT_TRUE(gpu.SetSwapInterval(0));
    EXPECT_EQ(gpu.SwapInterval(), 0);
    EXPECT_TRUE(gpu.CopyWindowToTexture(texture));
    EXPECT_FALSE(gpu.CopyTextureToWindow(texture)) << "a texture not of the window's size";
    EXPECT_TRUE(gpu.Resize(4, 4));
    EXPECT_TRUE(gpu.CopyTextureToWindow(texture));
    EXPECT_FALSE(gpu.CopyTextureToWindow(buffer)) << "no such texture";
    const std::vector<std::string> want = {"CreateBuffer 100 bytes 16",
                                           "WriteBuffer 100 at 0",
                                           "CreateTexture 101",
                                           "WriteTexture 101 level 1",
                                           "CreateProgram 102",
                                           "UseProgram 102",
                                           "Resize",
                                           "SetSwapInterval 0",
                                           "CopyWindowToTexture 101",
                                           "Resize",
                                           "CopyTextureToWindow 101"};
    EXPECT_EQ(t.Calls(), want);
}

// A driver without swap control refuses every interval, and the pacing asks for one at every frame's end: asked again,
// the refused interval is refused at once, so that the caller does not wait for the frame before to be drawn.
TEST(ThreadedGpu, AnIntervalTheDeviceRefusedIsRefusedAgainWithoutWaitingForIt)
{
    Threaded t;
    Host::GpuDevice& gpu = *t.gpu;
    t.device->refuseFrom = 1;
    EXPECT_FALSE(gpu.SetSwapInterval(1));
    t.device->Shut();
    ASSERT_TRUE(gpu.BeginFrame());
    ASSERT_TRUE(gpu.EndFrame(true));
    t.device->WaitUntilInEndFrame();
    // The device is held in the frame's end and cannot answer: the refusal comes all the same.
    auto asked = std::async(std::launch::async, [&] { return gpu.SetSwapInterval(1) || gpu.SetSwapInterval(1); });
    const bool answered = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    t.device->Open();
    EXPECT_TRUE(answered) << "the caller waited for the device";
    EXPECT_FALSE(asked.get());
    EXPECT_TRUE(gpu.SetSwapInterval(0)) << "an interval not refused yet is asked for";
    const std::vector<std::string> want = {"SetSwapInterval 1", "BeginFrame", "EndFrame 1", "SetSwapInterval 0"};
    EXPECT_EQ(t.Calls(), want);
}

namespace
{

// How a game whose window system went away ended.
enum LostExit
{
    OnCallersThread = 0,
    OnDevicesThread,
    LibraryEnded, // the handler returned into the library
    NeverEnded,
};

[[noreturn]] void DrawUntilTheWindowSystemGoes(bool inDevicesFrameEnd)
{
    Host::SetMainThreadMarker(true);
    Host::SetWindowSystemLostHandler([] { std::_Exit(Host::IsMainThread() ? OnCallersThread : OnDevicesThread); });
    std::thread::id destroyedOn;
    auto owned = std::make_unique<ScriptedGpu>(&destroyedOn);
    if (inDevicesFrameEnd)
        owned->inEndFrame = []
        {
            Host::WindowSystemLostOnThisThread();
            std::_Exit(LibraryEnded);
        };
    // Left open for good: the device's thread may never come back.
    auto* gpu = new Host::ThreadedGpu(std::move(owned));
    const float black[4] = {0, 0, 0, 1};
    for (int frame = 0; frame < 3; ++frame)
    {
        gpu->BeginFrame();
        gpu->Clear(1, black, 1, 0);
        gpu->EndFrame(true);
    }
    gpu->Finish();
    if (!inDevicesFrameEnd)
    {
        Host::WindowSystemLostOnThisThread();
        std::_Exit(LibraryEnded);
    }
    std::_Exit(NeverEnded);
}

} // namespace

// The window system goes away while frames are drawn: the display library calls its handler of the lost connection
// on whichever thread first meets the dead connection (mostly the device's, in its swap) and ends the process as
// soon as that handler returns. Wherever the loss is met, the game's end (which saves) runs on the caller's thread,
// the one that runs the game, and never on the device's while the caller goes on with its frame.
TEST(ThreadedGpuDeathTest, TheWindowSystemLostOnEitherThreadEndsTheGameOnTheCallersThread)
{
    const struct
    {
        const char* where;
        bool inDevicesFrameEnd;
    } cases[] = {{"in the device's frame end", true}, {"by the caller", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        EXPECT_EXIT(DrawUntilTheWindowSystemGoes(c.inDevicesFrameEnd), testing::ExitedWithCode(OnCallersThread), "");
    }
}
