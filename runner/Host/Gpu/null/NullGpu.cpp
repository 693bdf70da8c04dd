// The null GPU device: counters, a call list and the contents of its buffers.
#include "Host/Gpu/null/NullGpu.h"

#include <cstring>

namespace Host
{

NullGpu::NullGpu(Size backBuffer, float refreshRate) : m_size(backBuffer), m_refreshRate(refreshRate) {}

bool NullGpu::BeginFrame()
{
    if (m_lost) return false;
    ++m_count.framesBegun;
    m_inFrame = true;
    return true;
}

bool NullGpu::EndFrame(bool present)
{
    ++m_count.framesEnded;
    ++(present ? m_count.presents : m_count.blankWaits);
    m_inFrame = false;
    return !(present && m_lost);
}

bool NullGpu::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    ++m_count.resizes;
    m_size = {width, height};
    return true;
}

bool NullGpu::SetSwapInterval(int interval)
{
    if (interval < 0) return false;
    ++m_count.swapIntervalSets;
    m_swapInterval = interval;
    return true;
}

GpuId NullGpu::Make(Kind kind)
{
    GpuId id = m_nextId++;
    m_objects[id] = kind;
    return id;
}

bool NullGpu::Alive(GpuId id, Kind kind) const
{
    auto it = m_objects.find(id);
    return it != m_objects.end() && it->second == kind;
}

NullGpu::Call& NullGpu::Record(Op op, GpuId id, int64_t a, int64_t b, int64_t c, int64_t d)
{
    static Call discarded{Op::Draw, 0, 0, 0, 0, 0, {}};
    if (!m_recording)
    {
        discarded.data.clear();
        return discarded;
    }
    m_calls.push_back(Call{op, id, a, b, c, d, {}});
    return m_calls.back();
}

void NullGpu::LoseDevice()
{
    ++m_generation;
    m_objects.clear();
    m_buffers.clear();
    m_uniformBindings.clear();
    for (GpuId& t : m_textures)
        t = 0;
    m_program = 0;
}

void NullGpu::SetNextProgram(GpuProgramInfo info, std::string error)
{
    m_nextInfo = std::move(info);
    m_nextError = std::move(error);
}

GpuId NullGpu::CreateBuffer(GpuBufferKind kind, size_t bytes, bool dynamic, const void* data, std::span<const uint32_t>)
{
    GpuId id = Make(Kind::Buffer);
    Buffer& b = m_buffers[id];
    b.kind = kind;
    b.dynamic = dynamic;
    b.bytes.assign(bytes, 0);
    if (data && bytes) std::memcpy(b.bytes.data(), data, bytes);
    Record(Op::CreateBuffer, id, int64_t(bytes), dynamic, int64_t(kind));
    return id;
}

bool NullGpu::WriteBuffer(GpuId buffer, size_t offset, const void* data, size_t bytes, GpuWrite mode)
{
    auto it = m_buffers.find(buffer);
    if (it == m_buffers.end() || offset > it->second.bytes.size() || bytes > it->second.bytes.size() - offset)
        return false;
    ++m_count.bufferWrites;
    if (bytes) std::memcpy(it->second.bytes.data() + offset, data, bytes);
    Call& c = Record(Op::WriteBuffer, buffer, int64_t(offset), int64_t(bytes), int64_t(mode));
    if (m_recording) c.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    return true;
}

void NullGpu::DestroyBuffer(GpuId buffer)
{
    if (!Alive(buffer, Kind::Buffer)) return;
    m_objects.erase(buffer);
    m_buffers.erase(buffer);
    Record(Op::DestroyBuffer, buffer);
}

void NullGpu::BindUniformBuffer(int32_t binding, GpuId buffer)
{
    m_uniformBindings[binding] = buffer;
    Record(Op::BindUniformBuffer, buffer, binding);
}

const NullGpu::Buffer* NullGpu::FindBuffer(GpuId id) const
{
    auto it = m_buffers.find(id);
    return it == m_buffers.end() ? nullptr : &it->second;
}

const NullGpu::Buffer* NullGpu::BoundUniformBuffer(int32_t binding) const
{
    auto it = m_uniformBindings.find(binding);
    return it == m_uniformBindings.end() ? nullptr : FindBuffer(it->second);
}

GpuId NullGpu::CreateTexture(const GpuTextureDesc& desc, const void*)
{
    if (desc.width <= 0 || desc.height <= 0) return 0;
    GpuId id = Make(Kind::Texture);
    Record(Op::CreateTexture, id, desc.width, desc.height, int64_t(desc.format), desc.samples);
    return id;
}

bool NullGpu::WriteTexture(GpuId texture, int32_t level, const Rect& area, const void*)
{
    if (!Alive(texture, Kind::Texture)) return false;
    Record(Op::WriteTexture, texture, level, area.width, area.height);
    return true;
}

void NullGpu::GenerateMipmaps(GpuId texture)
{
    Record(Op::GenerateMipmaps, texture);
}

void NullGpu::DestroyTexture(GpuId texture)
{
    if (!Alive(texture, Kind::Texture)) return;
    m_objects.erase(texture);
    for (GpuId& t : m_textures)
        if (t == texture) t = 0;
    Record(Op::DestroyTexture, texture);
}

void NullGpu::BindTexture(int32_t stage, GpuId texture)
{
    if (stage < 0 || stage > 7) return;
    m_textures[stage] = Alive(texture, Kind::Texture) ? texture : 0;
    Record(Op::BindTexture, texture, stage);
}

void NullGpu::SetSampler(int32_t stage, const GpuSamplerState& state)
{
    if (stage < 0 || stage > 7) return;
    m_samplers[stage] = state;
    Call& c = Record(Op::SetSampler, 0, stage);
    if (m_recording)
        c.data.assign(reinterpret_cast<const uint8_t*>(&state),
                      reinterpret_cast<const uint8_t*>(&state) + sizeof state);
}

void NullGpu::SetRenderTargets(std::span<const GpuId> colour, GpuId depth)
{
    Record(Op::SetRenderTargets, colour.empty() ? 0 : colour[0], depth, int64_t(colour.size()));
}

bool NullGpu::ReadPixels(const Rect& area, void* out)
{
    Record(Op::ReadPixels, 0, area.x, area.y, area.width, area.height);
    if (area.width <= 0 || area.height <= 0) return false;
    std::memset(out, 0, size_t(area.width) * size_t(area.height) * 4);
    return true;
}

void NullGpu::SetViewport(const Rect& area, float, float)
{
    Record(Op::SetViewport, 0, area.x, area.y, area.width, area.height);
}

void NullGpu::SetScissor(const Rect& area)
{
    Record(Op::SetScissor, 0, area.x, area.y, area.width, area.height);
}

void NullGpu::SetPipelineState(const GpuPipelineState& state)
{
    m_pipeline = state;
    Call& c = Record(Op::SetPipelineState, 0);
    if (m_recording)
        c.data.assign(reinterpret_cast<const uint8_t*>(&state),
                      reinterpret_cast<const uint8_t*>(&state) + sizeof state);
}

void NullGpu::Clear(uint32_t flags, const float colour[4], float, int32_t)
{
    ++m_count.clears;
    Call& c = Record(Op::Clear, 0, flags);
    if (m_recording)
        c.data.assign(reinterpret_cast<const uint8_t*>(colour), reinterpret_cast<const uint8_t*>(colour) + 16);
}

GpuId NullGpu::CreateProgram(const GpuProgramDesc&, GpuProgramInfo& info, std::string& error)
{
    info = m_nextInfo;
    error = m_nextError;
    m_nextInfo = {};
    m_nextError.clear();
    if (!error.empty()) return 0;
    GpuId id = Make(Kind::Program);
    Record(Op::CreateProgram, id);
    return id;
}

void NullGpu::DestroyProgram(GpuId program)
{
    if (!Alive(program, Kind::Program)) return;
    m_objects.erase(program);
    if (m_program == program) m_program = 0;
    Record(Op::DestroyProgram, program);
}

void NullGpu::UseProgram(GpuId program)
{
    m_program = Alive(program, Kind::Program) ? program : 0;
    Record(Op::UseProgram, program);
}

void NullGpu::SetProgramUniforms(GpuId program, const void* data, size_t bytes)
{
    Call& c = Record(Op::SetProgramUniforms, program, int64_t(bytes));
    if (m_recording) c.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
}

GpuId NullGpu::CreateVertexLayout(std::span<const GpuVertexAttrib> attributes, uint32_t stride)
{
    GpuId id = Make(Kind::Layout);
    m_layoutStrides[id] = stride;
    Record(Op::CreateVertexLayout, id, int64_t(attributes.size()), stride);
    return id;
}

uint32_t NullGpu::LayoutStride(GpuId layout) const
{
    const auto it = m_layoutStrides.find(layout);
    return it != m_layoutStrides.end() && Alive(layout, Kind::Layout) ? it->second : 0;
}

void NullGpu::DestroyVertexLayout(GpuId layout)
{
    if (!Alive(layout, Kind::Layout)) return;
    m_objects.erase(layout);
    m_layoutStrides.erase(layout);
    Record(Op::DestroyVertexLayout, layout);
}

void NullGpu::Draw(GpuPrimitive primitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count)
{
    ++m_count.draws;
    Record(Op::Draw, buffer, int64_t(primitive), layout, offset, count);
}

} // namespace Host
