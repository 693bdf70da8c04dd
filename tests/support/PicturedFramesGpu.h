// A GPU device for long play-backs that draws only the frames whose picture is read. It sits between the game and
// the device the window opened (OpenGL): every object is made on that device at once (buffers, textures, programs,
// layouts), but the other calls of a frame are kept back. When the next frame begins they are sent without their
// draws, clears and present: uploads, bindings and states still go, so the device holds what it would have held, and
// the frame still ends there (a device that keeps a frame's calls until its end, as the threaded one does, would keep
// every unread frame's uploads for the rest of the run). A read-back first sends what was kept back with its draws
// and clears, so a picture taken after a frame is the one that frame showed; a copy of the window into a texture
// reads it as a read-back does, and a copy of a texture into the window is kept back as a draw. What an unread frame
// draws into a surface that the frame before did not draw into is sent all the same, since such a surface may keep it
// for the frames after (a picture drawn once and copied on every frame); a surface drawn anew on every frame (the
// lighting's maps, the application surface) is left out as the window is. The game itself runs exactly as on the device
// alone: its draw events still run every frame.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace road_gpu
{

class PicturedFramesGpu final : public Host::GpuDevice
{
  public:
    // Without `copies` it copies no texture into the window or the window into a texture (as a device that cannot),
    // so that every picture reaches the window through a draw.
    explicit PicturedFramesGpu(std::unique_ptr<Host::GpuDevice> device, bool copies = true)
        : m_device(std::move(device)), m_copies(copies)
    {
    }

    // Frames begun, and those sent with their draws.
    int64_t FramesBegun() const { return m_framesBegun; }
    int64_t FramesDrawn() const { return m_framesDrawn; }
    // From the next frame on, every call goes to the device as it comes, draws and all, as on the device alone (for a
    // check of what the drawing frames themselves do, after frames nobody looks at). Called between frames: the frame
    // before is over and nobody read it.
    void DrawEveryFrame()
    {
        Send(false);
        m_live = true;
        m_always = true;
    }

    std::string_view Name() const override { return m_device->Name(); }
    Host::GpuCaps Caps() const override { return m_device->Caps(); }
    bool BeginFrame() override
    {
        // The frame before is over and nobody read it: its draws are dropped.
        if (!m_always)
        {
            Send(false);
            m_live = false;
        }
        ++m_framesBegun;
        Keep({Op::BeginFrame});
        return true;
    }
    bool EndFrame(bool present) override
    {
        Call c{Op::EndFrame};
        c.a = present;
        Keep(c);
        return true;
    }
    bool Resize(int width, int height) override
    {
        Send(true);
        return m_device->Resize(width, height);
    }
    Host::Size BackBufferSize() const override { return m_device->BackBufferSize(); }
    bool SetSwapInterval(int interval) override { return m_device->SetSwapInterval(interval); }
    int SwapInterval() const override { return m_device->SwapInterval(); }
    bool WaitsForVerticalBlank() const override { return m_device->WaitsForVerticalBlank(); }
    float RefreshRate() const override { return m_device->RefreshRate(); }
    void SetIdleWork(Host::GpuIdleWork work) override { m_device->SetIdleWork(work); }
    uint64_t Generation() const override { return m_device->Generation(); }
    // The device's counts, of what was kept back drawn first (as a read-back draws it).
    const Host::GpuWorkCounts& WorkCounts() const override
    {
        auto& self = const_cast<PicturedFramesGpu&>(*this);
        self.Send(true);
        self.m_live = true;
        return m_device->WorkCounts();
    }
    void ResetWorkCounts() override { m_device->ResetWorkCounts(); }
    void CountPixels(bool on) override { m_device->CountPixels(on); }

    Host::GpuId CreateBuffer(Host::GpuBufferKind kind, size_t bytes, bool dynamic, const void* data,
                             std::span<const uint32_t> clipMatrixOffsets) override
    {
        const Host::GpuId id = m_device->CreateBuffer(kind, bytes, dynamic, data, clipMatrixOffsets);
        if (id) m_bufferSizes[id] = bytes;
        return id;
    }
    bool WriteBuffer(Host::GpuId buffer, size_t offset, const void* data, size_t bytes, Host::GpuWrite mode) override
    {
        const auto it = m_bufferSizes.find(buffer);
        if (it == m_bufferSizes.end() || offset > it->second || bytes > it->second - offset) return false;
        if (m_live) return m_device->WriteBuffer(buffer, offset, data, bytes, mode);
        Call c{Op::WriteBuffer, buffer};
        c.a = int64_t(offset);
        c.b = int64_t(mode);
        Keep(c, data, bytes);
        return true;
    }
    void DestroyBuffer(Host::GpuId buffer) override
    {
        m_bufferSizes.erase(buffer);
        Keep({Op::DestroyBuffer, buffer});
    }
    void BindUniformBuffer(int32_t binding, Host::GpuId buffer) override
    {
        Call c{Op::BindUniformBuffer, buffer};
        c.a = binding;
        Keep(c);
    }

    Host::GpuId CreateTexture(const Host::GpuTextureDesc& desc, const void* pixels) override
    {
        const Host::GpuId id = m_device->CreateTexture(desc, pixels);
        if (id) m_descs[id] = desc;
        return id;
    }
    Host::GpuId CreateTextureTaking(const Host::GpuTextureDesc& desc, std::unique_ptr<uint32_t[]> pixels) override
    {
        const Host::GpuId id = m_device->CreateTextureTaking(desc, std::move(pixels));
        if (id) m_descs[id] = desc;
        return id;
    }
    bool WriteTextureTaking(Host::GpuId texture, int32_t level, const Host::Rect& area,
                            std::unique_ptr<uint32_t[]> pixels) override
    {
        if (m_live && m_descs.count(texture) && area.width > 0 && area.height > 0 && pixels)
            return m_device->WriteTextureTaking(texture, level, area, std::move(pixels));
        return WriteTexture(texture, level, area, pixels.get());
    }
    bool WriteTexture(Host::GpuId texture, int32_t level, const Host::Rect& area, const void* pixels) override
    {
        const auto it = m_descs.find(texture);
        if (it == m_descs.end() || area.width <= 0 || area.height <= 0 || !pixels) return false;
        if (m_live) return m_device->WriteTexture(texture, level, area, pixels);
        Call c{Op::WriteTexture, texture};
        c.a = level;
        c.rect = area;
        Keep(c, pixels, size_t(area.width) * size_t(area.height) * TexelBytes(it->second.format));
        return true;
    }
    void GenerateMipmaps(Host::GpuId texture) override { Keep({Op::GenerateMipmaps, texture}); }
    void DestroyTexture(Host::GpuId texture) override
    {
        m_descs.erase(texture);
        Keep({Op::DestroyTexture, texture});
    }
    void BindTexture(int32_t stage, Host::GpuId texture) override
    {
        Call c{Op::BindTexture, texture};
        c.a = stage;
        Keep(c);
    }
    void SetSampler(int32_t stage, const Host::GpuSamplerState& state) override
    {
        Call c{Op::SetSampler};
        c.a = stage;
        c.sampler = state;
        Keep(c);
    }
    void SetRenderTargets(std::span<const Host::GpuId> colour, Host::GpuId depth) override
    {
        Call c{Op::SetRenderTargets, depth};
        c.a = int64_t(std::min<size_t>(colour.size(), 4));
        for (size_t k = 0; k < size_t(c.a); ++k)
            c.targets[k] = colour[k];
        Keep(c);
    }
    bool ReadPixels(const Host::Rect& area, void* out) override
    {
        // Someone looks: what was kept back is drawn, and the rest of this frame draws as it comes.
        Send(true);
        m_live = true;
        return m_device->ReadPixels(area, out);
    }

    void SetViewport(const Host::Rect& area, float minDepth, float maxDepth) override
    {
        Call c{Op::SetViewport};
        c.rect = area;
        c.f[0] = minDepth;
        c.f[1] = maxDepth;
        Keep(c);
    }
    void SetScissor(const Host::Rect& area) override
    {
        Call c{Op::SetScissor};
        c.rect = area;
        Keep(c);
    }
    void SetPipelineState(const Host::GpuPipelineState& state) override
    {
        Call c{Op::SetPipelineState};
        c.pipeline = state;
        Keep(c);
    }
    void Clear(uint32_t flags, const float colour[4], float depth, int32_t stencil) override
    {
        Call c{Op::Clear};
        c.a = flags;
        c.b = stencil;
        std::memcpy(c.f, colour, sizeof c.f);
        c.depth = depth;
        Keep(c);
    }
    void CoverColour() override { Keep({Op::CoverColour}); }
    // A copy of the window into a texture reads the window: what was kept back is drawn first, as for a read-back.
    bool CopyWindowToTexture(Host::GpuId texture) override
    {
        if (!m_copies) return false;
        Send(true);
        m_live = true;
        return m_device->CopyWindowToTexture(texture);
    }
    // Answered as the device answers (a single-sampled RGBA8 texture of the back buffer's size), and kept back as a
    // draw into the window.
    bool CopyTextureToWindow(Host::GpuId texture) override
    {
        const auto it = m_descs.find(texture);
        const Host::Size window = m_device->BackBufferSize();
        if (!m_copies || it == m_descs.end() || it->second.samples > 1 ||
            it->second.format != Host::GpuTextureFormat::RGBA8 || it->second.width != window.width ||
            it->second.height != window.height)
            return false;
        Keep({Op::CopyTextureToWindow, texture});
        return true;
    }

    Host::GpuId CreateProgram(const Host::GpuProgramDesc& desc, Host::GpuProgramInfo& info, std::string& error) override
    {
        return m_device->CreateProgram(desc, info, error);
    }
    void DestroyProgram(Host::GpuId program) override { Keep({Op::DestroyProgram, program}); }
    void UseProgram(Host::GpuId program) override { Keep({Op::UseProgram, program}); }
    void SetProgramUniforms(Host::GpuId program, const void* data, size_t bytes) override
    {
        if (m_live) return m_device->SetProgramUniforms(program, data, bytes);
        Keep({Op::SetProgramUniforms, program}, data, bytes);
    }
    Host::GpuId CreateVertexLayout(std::span<const Host::GpuVertexAttrib> attributes, uint32_t stride) override
    {
        return m_device->CreateVertexLayout(attributes, stride);
    }
    void DestroyVertexLayout(Host::GpuId layout) override { Keep({Op::DestroyVertexLayout, layout}); }
    void Draw(Host::GpuPrimitive primitive, Host::GpuId layout, Host::GpuId buffer, uint32_t offset,
              uint32_t count) override
    {
        Call c{Op::Draw, buffer};
        c.a = int64_t(primitive);
        c.b = layout;
        c.c = offset;
        c.d = count;
        Keep(c);
    }

  private:
    enum class Op : uint8_t
    {
        BeginFrame,
        EndFrame,
        WriteBuffer,
        DestroyBuffer,
        BindUniformBuffer,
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
        DestroyVertexLayout,
        Draw,
    };
    struct Call
    {
        Op op;
        Host::GpuId id = 0;
        int64_t a = 0, b = 0, c = 0, d = 0;
        Host::Rect rect{};
        float f[4] = {};
        float depth = 0;
        Host::GpuId targets[4] = {};
        Host::GpuPipelineState pipeline{};
        Host::GpuSamplerState sampler{};
        size_t at = 0, bytes = 0; // the call's data in m_data
    };

    static size_t TexelBytes(Host::GpuTextureFormat format)
    {
        switch (format)
        {
        case Host::GpuTextureFormat::RGB565:
        case Host::GpuTextureFormat::R16F:
            return 2;
        default:
            return 4;
        }
    }

    // Sends the call at once while someone looks at this frame, else keeps it (with a copy of its data).
    void Keep(Call c, const void* data = nullptr, size_t bytes = 0)
    {
        if (m_always)
        {
            // Straight through, with no copy kept.
            if (c.op == Op::BeginFrame) ++m_framesDrawn;
            Issue(c, data, bytes, true);
            return;
        }
        if (bytes)
        {
            c.at = m_data.size();
            c.bytes = bytes;
            const auto* p = static_cast<const uint8_t*>(data);
            m_data.insert(m_data.end(), p, p + bytes);
        }
        m_calls.push_back(c);
        if (m_live) Send(true);
    }

    // Sends the calls kept back in their order; without `draw` the draws, clears and presents are left out (the frame
    // still ends, without its present).
    void Send(bool draw)
    {
        bool drewFrame = false;
        for (const Call& c : m_calls)
        {
            drewFrame |= draw && c.op == Op::BeginFrame;
            Issue(c, m_data.data() + c.at, c.bytes, draw);
        }
        if (drewFrame) ++m_framesDrawn;
        m_calls.clear();
        m_data.clear();
    }

    // One call to the device, its data at `data`; without `draw` a draw, clear or present is left out.
    void Issue(const Call& c, const void* data, size_t bytes, bool draw)
    {
        Host::GpuDevice& d = *m_device;
        switch (c.op)
        {
        case Op::BeginFrame:
            d.BeginFrame();
            ++m_framesIssued;
            m_inSurface = false;
            break;
        case Op::EndFrame:
            d.EndFrame(draw && c.a != 0);
            break;
        case Op::WriteBuffer:
            d.WriteBuffer(c.id, size_t(c.a), data, bytes, Host::GpuWrite(c.b));
            break;
        case Op::DestroyBuffer:
            d.DestroyBuffer(c.id);
            break;
        case Op::BindUniformBuffer:
            d.BindUniformBuffer(int32_t(c.a), c.id);
            break;
        case Op::WriteTexture:
            d.WriteTexture(c.id, int32_t(c.a), c.rect, data);
            break;
        case Op::GenerateMipmaps:
            d.GenerateMipmaps(c.id);
            break;
        case Op::DestroyTexture:
            d.DestroyTexture(c.id);
            break;
        case Op::BindTexture:
            d.BindTexture(int32_t(c.a), c.id);
            break;
        case Op::SetSampler:
            d.SetSampler(int32_t(c.a), c.sampler);
            break;
        case Op::SetRenderTargets:
            d.SetRenderTargets({c.targets, size_t(c.a)}, c.id);
            m_inSurface = c.a > 0 && c.targets[0] != 0 && KeepsBetweenFrames(c.targets[0]);
            break;
        case Op::SetViewport:
            d.SetViewport(c.rect, c.f[0], c.f[1]);
            break;
        case Op::SetScissor:
            d.SetScissor(c.rect);
            break;
        case Op::SetPipelineState:
            d.SetPipelineState(c.pipeline);
            break;
        case Op::Clear:
            if (draw || m_inSurface) d.Clear(uint32_t(c.a), c.f, c.depth, int32_t(c.b));
            break;
        case Op::CoverColour:
            if (draw) d.CoverColour();
            break;
        case Op::CopyTextureToWindow:
            if (draw) d.CopyTextureToWindow(c.id);
            break;
        case Op::DestroyProgram:
            d.DestroyProgram(c.id);
            break;
        case Op::UseProgram:
            d.UseProgram(c.id);
            break;
        case Op::SetProgramUniforms:
            d.SetProgramUniforms(c.id, data, bytes);
            break;
        case Op::DestroyVertexLayout:
            d.DestroyVertexLayout(c.id);
            break;
        case Op::Draw:
            if (draw || m_inSurface)
                d.Draw(Host::GpuPrimitive(c.a), Host::GpuId(c.b), c.id, uint32_t(c.c), uint32_t(c.d));
            break;
        }
    }

    std::unique_ptr<Host::GpuDevice> m_device;
    bool m_copies = true;
    std::vector<Call> m_calls;
    std::vector<uint8_t> m_data;
    // Calls go to the device as they come: before the first frame (the start-up), and after a read-back until the next
    // frame begins.
    bool m_live = true;
    // Every call sent as it comes from now on (DrawEveryFrame).
    bool m_always = false;
    // Whether what this frame draws into the surface `target` is sent without a read-back: when the frame before did
    // not draw into it.
    bool KeepsBetweenFrames(Host::GpuId target)
    {
        SurfaceFrames& f = m_surfaceFrames[target];
        if (f.last != m_framesIssued)
        {
            f.sent = f.last + 1 != m_framesIssued;
            f.last = m_framesIssued;
        }
        return f.sent;
    }
    struct SurfaceFrames
    {
        int64_t last = -2; // the last frame that drew into the surface
        bool sent = false; // whether that frame's draws into it go without a read-back
    };

    // The calls sent go into a surface whose draws go without a read-back.
    bool m_inSurface = false;
    int64_t m_framesIssued = 0;
    std::unordered_map<Host::GpuId, SurfaceFrames> m_surfaceFrames;
    std::unordered_map<Host::GpuId, size_t> m_bufferSizes;
    std::unordered_map<Host::GpuId, Host::GpuTextureDesc> m_descs; // the textures made, by what they were made as
    int64_t m_framesBegun = 0, m_framesDrawn = 0;
};

} // namespace road_gpu
