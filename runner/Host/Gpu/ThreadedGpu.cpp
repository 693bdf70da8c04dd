// The device's thread: calls kept in a frame's list, played in order on the thread that holds the device.
#include "Host/Gpu/ThreadedGpu.h"

#include "Host/Window/Window.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Host
{
namespace
{

// A list whose data grew past this is sent at once (a start-up that makes many textures in one frame), and its
// bytes are given back after it was played.
constexpr size_t kLargeList = size_t(64) << 20;
// A texture's pixels from this size on are copied into a buffer of their own rather than onto the list's bytes, which
// would otherwise grow (and move what they held) with every texture of a start-up.
constexpr size_t kOwnBuffer = size_t(16) << 10;

// The device whose thread this is: where lines it logs there are kept.
thread_local ThreadedGpu* t_owner = nullptr;

// Bytes of one texel as the caller packs it. Formats other than the two 16-bit ones take 4, so a
// 64 x 64 RGB565 image is 8192 bytes and the same in RGBA8 is 16384.
size_t TexelBytes(GpuTextureFormat format)
{
    switch (format)
    {
    case GpuTextureFormat::RGB565:
    case GpuTextureFormat::R16F:
        return 2;
    default:
        return 4;
    }
}

} // namespace

// The capabilities are read while the constructing thread still holds the device, so later size
// checks need no wait. The device must be let go before the thread starts, because a context is
// current on one thread at a time.
ThreadedGpu::ThreadedGpu(std::unique_ptr<GpuDevice> device) : m_device(std::move(device))
{
    m_caps = m_device->Caps();
    m_device->HoldOnThisThread(false);
    m_thread = std::thread(&ThreadedGpu::ThreadMain, this);
}

ThreadedGpu::~ThreadedGpu()
{
    // Everything still kept is played, and its log lines passed on, before the thread is told to
    // stop.
    Finish();
    {
        // The flag is set under the mutex so that the thread cannot test its wait condition, miss
        // the change and then sleep through the notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

// The thread's loop: it sleeps until there is a list to play, a job to run or a stop. A stop ends
// the loop only when neither of the others is pending.
void ThreadedGpu::ThreadMain()
{
    pthread_setname_np(pthread_self(), "pw-gpu");
    // Set before the log function is installed: LogOnThread has no context argument and finds its
    // device through this pointer.
    t_owner = this;
    m_device->HoldOnThisThread(true);
    m_device->SetLog(&ThreadedGpu::LogOnThread);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [&] { return m_playing || m_job.run || m_stop; });
        if (m_playing)
        {
            CallList* list = m_playing;
            // Played without the mutex, so that the caller goes on recording into the other list
            // and the device's log lines can take the mutex. m_playing stays set meanwhile, which
            // keeps Send from switching back to this list.
            lock.unlock();
            Play(*list);
            list->calls.clear();
            list->pixels.clear();
            list->pixelBytes = 0;
            // clear() keeps the capacity, so an ordinary frame's list reuses its memory from frame
            // to frame. Only the swap with an empty vector gives the bytes of an oversized list
            // back.
            if (list->data.capacity() > kLargeList)
                std::vector<uint8_t>().swap(list->data);
            else
                list->data.clear();
            lock.lock();
            m_playing = nullptr;
            m_idle.notify_all();
        }
        else if (m_job.run)
        {
            // The job runs from a copy, without the mutex. m_job is cleared only afterwards,
            // because its `run` turning null is what RunOnThread waits for.
            Job job = m_job;
            lock.unlock();
            job.run(job.context, *this);
            lock.lock();
            m_job = {};
            m_idle.notify_all();
        }
        else
            break;
    }
    // A device that logs while it is destroyed comes back through LogOnThread, which locks
    // m_mutex. Holding it here would block this thread on itself.
    lock.unlock();
    // The device's objects and its context go on the thread that holds them.
    m_device.reset();
}

// t_owner is thread-local and set only in ThreadMain, so it is null on threads that do not run
// that loop.
bool ThreadedGpu::OnDevicesThread()
{
    return t_owner != nullptr;
}

// Returns at once on other threads. On a device's thread it never returns: it marks the window
// system as lost, wakes a caller waiting in Await, and sleeps until that caller ends the process.
// A caller that is not waiting finds the mark at its next Await.
void ThreadedGpu::StayIfDevicesThread()
{
    ThreadedGpu* self = t_owner;
    if (!self) return;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lost = true;
    }
    self->m_idle.notify_all();
    for (;;)
        ::pause();
}

// Keeps the line for the caller's thread, which writes it out in PassOnLog. It locks m_mutex, so
// the device must not be called with that mutex held.
void ThreadedGpu::LogOnThread(std::string_view line)
{
    if (!t_owner) return;
    std::lock_guard<std::mutex> lock(t_owner->m_mutex);
    t_owner->m_logged.emplace_back(line);
}

void ThreadedGpu::PassOnLog()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_logged.empty()) return;
        // The lines are taken out under the mutex but written after it is released, so that a slow
        // log does not hold up the device's thread.
        lines.swap(m_logged);
    }
    for (const std::string& line : lines)
        Log(line);
}

// ---- The caller's side ----

size_t ThreadedGpu::Append(CallList& list, const void* data, size_t bytes)
{
    const size_t at = list.data.size();
    const auto* p = static_cast<const uint8_t*>(data);
    list.data.insert(list.data.end(), p, p + bytes);
    return at;
}

// Records a call with a copy of its data, so the caller may reuse its memory at once. With null or
// empty data the call's `bytes` is left as it came. A Send at the end switches m_recording, so
// `list` must not be used after it.
void ThreadedGpu::Keep(const Call& c, const void* data, size_t bytes)
{
    CallList& list = *m_recording;
    list.calls.push_back(c);
    if (data && bytes)
    {
        list.calls.back().at = Append(list, data, bytes);
        list.calls.back().bytes = bytes;
    }
    if (list.data.size() + list.pixelBytes > kLargeList) Send();
}

void ThreadedGpu::KeepPixels(const Call& c, std::unique_ptr<uint32_t[]> pixels, size_t bytes)
{
    // Without pixels `own` stays unset, and Play takes the call for one without a buffer of its
    // own.
    if (!pixels || !bytes) return Keep(c);
    CallList& list = *m_recording;
    list.calls.push_back(c);
    // The pointer stays good when the unique_ptr moves into the list, since the array itself does
    // not move. `buffer` is the index by which Play finds the owner again to give it up.
    list.calls.back().own = reinterpret_cast<const uint8_t*>(pixels.get());
    list.calls.back().buffer = list.pixels.size();
    list.calls.back().bytes = bytes;
    list.pixels.push_back(std::move(pixels));
    list.pixelBytes += bytes;
    if (list.data.size() + list.pixelBytes > kLargeList) Send();
}

void ThreadedGpu::KeepPixels(const Call& c, const void* pixels, size_t bytes)
{
    // A 64 x 64 RGBA8 image is 16384 bytes and gets its own buffer; 63 x 64 makes 16128 and goes
    // onto the list's bytes.
    if (!pixels || bytes < kOwnBuffer) return Keep(c, pixels, bytes);
    // Made of 32-bit words, as the device's taking calls expect. The count is rounded up, so 16562
    // bytes get 4141 words (16564 bytes).
    std::unique_ptr<uint32_t[]> copy(new uint32_t[(bytes + 3) / 4]);
    std::memcpy(copy.get(), pixels, bytes);
    KeepPixels(c, std::move(copy), bytes);
}

// Waits until `done` holds, with the mutex held on return. If the window system was lost it does
// not return: the handler runs with the mutex released, then the process ends without destructors,
// since the device's thread sleeps for good and could not be joined.
template <typename P> void ThreadedGpu::Await(std::unique_lock<std::mutex>& lock, P done)
{
    m_idle.wait(lock, [&] { return m_lost || done(); });
    if (!m_lost) return;
    lock.unlock();
    if (WindowSystemLostHandler handler = CurrentWindowSystemLostHandler()) handler();
    std::_Exit(EXIT_FAILURE);
}

// Hands the recorded list to the device's thread and goes on in the other one. It first waits for
// the previous list, so the caller is at most one list ahead and the list it switches to has been
// emptied.
void ThreadedGpu::Send()
{
    if (m_recording->calls.empty()) return;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Await(lock, [&] { return !m_playing && !m_job.run; });
        m_playing = m_recording;
        m_recording = m_recording == &m_lists[0] ? &m_lists[1] : &m_lists[0];
        // The results of what has been played so far are copied here, under the mutex, so that
        // BeginFrame and EndFrame can answer without waiting for their own call.
        m_begun = m_lastBegun;
        m_ended = m_lastEnded;
    }
    m_wake.notify_one();
}

void ThreadedGpu::Finish()
{
    Send();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Await(lock, [&] { return !m_playing && !m_job.run; });
        // Copied again, since the list sent just above has now been played and its results are
        // newer than those Send saw.
        m_begun = m_lastBegun;
        m_ended = m_lastEnded;
    }
    PassOnLog();
}

// Runs a job on the device's thread and waits for it to end. The recorded calls are sent first, so
// the job finds the device as if they had been made directly.
void ThreadedGpu::RunOnThread(Job job)
{
    Send();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Await(lock, [&] { return !m_playing && !m_job.run; });
        m_job = job;
    }
    m_wake.notify_one();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Await(lock, [&] { return !m_job.run; });
    }
    PassOnLog();
}

// Passes any callable through the plain function pointer of a Job, with its address as the
// context. That address may lie on the caller's stack, because RunOnThread returns only after the
// job has run.
template <typename F> void ThreadedGpu::RunWaiting(F&& f)
{
    RunOnThread({[](void* context, ThreadedGpu& self) { (*static_cast<F*>(context))(*self.m_device, self); }, &f});
}

// Ties an id handed to the caller to the device's own id. It is called from Play and from jobs, so
// on the device's thread. Gaps left by growing hold 0, which is no object.
void ThreadedGpu::Map(GpuId ours, GpuId own)
{
    if (ours >= m_own.size()) m_own.resize(size_t(ours) + 1, 0);
    m_own[ours] = own;
}

// Answers from an earlier frame. With one list per frame, frame 10 gets what frame 8 gave: list 9
// was sent when only list 8 had been played.
bool ThreadedGpu::BeginFrame()
{
    Keep({Op::BeginFrame});
    return m_begun;
}

// Sends the frame's list. The answer is the previous frame's, since this one's present has yet to
// be played when the results are copied.
bool ThreadedGpu::EndFrame(bool present)
{
    Call c{Op::EndFrame};
    c.a = present;
    Keep(c);
    Send();
    PassOnLog();
    return m_ended;
}

bool ThreadedGpu::Resize(int width, int height)
{
    bool ok = false;
    RunWaiting([&](GpuDevice& d, ThreadedGpu&) { ok = d.Resize(width, height); });
    return ok;
}

bool ThreadedGpu::SetSwapInterval(int interval)
{
    // One bit per interval, so interval 2 is bit value 4. Intervals outside 0 to 63 give 0 and are
    // never remembered. A refused interval is turned down from then on without stopping for the
    // device.
    const uint64_t bit = interval >= 0 && interval < 64 ? uint64_t(1) << interval : 0;
    if (m_refusedIntervals & bit) return false;
    bool ok = false;
    RunWaiting([&](GpuDevice& d, ThreadedGpu&) { ok = d.SetSwapInterval(interval); });
    if (!ok) m_refusedIntervals |= bit;
    return ok;
}

void ThreadedGpu::SetIdleWork(GpuIdleWork work)
{
    Call c{Op::SetIdleWork};
    c.idleWork = work;
    Keep(c);
}

// The result refers to this object's own copy, which the next call overwrites.
const GpuWorkCounts& ThreadedGpu::WorkCounts() const
{
    // Counting asks the device: what was kept is played first.
    auto& self = const_cast<ThreadedGpu&>(*this);
    self.RunWaiting([&](GpuDevice& d, ThreadedGpu&) { m_counts = d.WorkCounts(); });
    return m_counts;
}

void ThreadedGpu::ResetWorkCounts()
{
    RunWaiting([](GpuDevice& d, ThreadedGpu&) { d.ResetWorkCounts(); });
}

void ThreadedGpu::CountPixels(bool on)
{
    Call c{Op::CountPixels};
    c.a = on;
    Keep(c);
}

GpuId ThreadedGpu::CreateBuffer(GpuBufferKind kind, size_t bytes, bool dynamic, const void* data,
                                std::span<const uint32_t> clipMatrixOffsets)
{
    // The id is given out before the device has made anything. If the device then fails, the
    // caller is not told here.
    const GpuId id = m_nextId++;
    m_bufferSizes[id] = bytes;
    Call c{Op::CreateBuffer, id};
    c.a = int64_t(kind);
    c.b = int64_t(bytes);
    c.c = dynamic;
    c.d = int64_t(clipMatrixOffsets.size());
    // The data: the clip matrix offsets, then the initial contents.
    CallList& list = *m_recording;
    list.calls.push_back(c);
    Call& kept = list.calls.back();
    kept.at = Append(list, clipMatrixOffsets.data(), clipMatrixOffsets.size_bytes());
    if (data) Append(list, data, bytes);
    // With two offsets and 256 bytes of contents this is 8 + 256 = 264; without contents it is 8.
    // Play tells the two cases apart by comparing it with the size of the offsets.
    kept.bytes = list.data.size() - kept.at;
    if (list.data.size() + list.pixelBytes > kLargeList) Send();
    return id;
}

bool ThreadedGpu::WriteBuffer(GpuId buffer, size_t offset, const void* data, size_t bytes, GpuWrite mode)
{
    const auto it = m_bufferSizes.find(buffer);
    // Compared by subtraction, so that a huge offset plus length cannot wrap around. In a buffer
    // of 256 bytes, 10 bytes at 250 are refused because only 6 remain. True means that the write
    // was kept, not that the device has done it.
    if (it == m_bufferSizes.end() || offset > it->second || bytes > it->second - offset) return false;
    Call c{Op::WriteBuffer, buffer};
    c.a = int64_t(offset);
    c.b = int64_t(mode);
    c.c = int64_t(bytes);
    Keep(c, data, bytes);
    return true;
}

void ThreadedGpu::DestroyBuffer(GpuId buffer)
{
    // The size is forgotten at once, so later writes are refused here, while the object itself
    // lives until the calls recorded before this one have been played.
    m_bufferSizes.erase(buffer);
    Keep({Op::DestroyBuffer, buffer});
}

void ThreadedGpu::BindUniformBuffer(int32_t binding, GpuId buffer)
{
    Call c{Op::BindUniformBuffer, buffer};
    c.a = binding;
    Keep(c);
}

GpuId ThreadedGpu::CreateTexture(const GpuTextureDesc& desc, const void* pixels)
{
    return CreateTextureKept(desc, pixels, nullptr);
}

GpuId ThreadedGpu::CreateTextureTaking(const GpuTextureDesc& desc, std::unique_ptr<uint32_t[]> pixels)
{
    // Read before the move: function arguments have no fixed order of evaluation, and get() after
    // the move would give null.
    const void* p = pixels.get();
    return CreateTextureKept(desc, p, std::move(pixels));
}

GpuId ThreadedGpu::CreateTextureKept(const GpuTextureDesc& desc, const void* pixels, std::unique_ptr<uint32_t[]> taken)
{
    // A size the device is expected to refuse goes to it while the caller waits, so that 0 can be
    // returned. An id is used up only if the device makes the texture after all.
    if (desc.width <= 0 || desc.height <= 0 || desc.width > m_caps.maxTextureSize ||
        desc.height > m_caps.maxTextureSize)
    {
        // Refused: the device says why, and nothing is made.
        const GpuId id = m_nextId;
        GpuId own = 0;
        RunWaiting(
            [&](GpuDevice& d, ThreadedGpu& self)
            {
                own = d.CreateTexture(desc, pixels);
                if (own) self.Map(id, own);
            });
        if (!own) return 0;
        m_textures[m_nextId++] = desc;
        return id;
    }
    const GpuId id = m_nextId++;
    m_textures[id] = desc;
    Call c{Op::CreateTexture, id};
    c.texture = desc;
    // Says whether there were pixels at all, since Play's data pointer alone cannot tell none from
    // data at offset 0.
    c.a = pixels != nullptr;
    const size_t bytes = pixels ? size_t(desc.width) * size_t(desc.height) * TexelBytes(desc.format) : 0;
    if (taken)
        KeepPixels(c, std::move(taken), bytes);
    else
        KeepPixels(c, pixels, bytes);
    return id;
}

bool ThreadedGpu::WriteTexture(GpuId texture, int32_t level, const Rect& area, const void* pixels)
{
    return WriteTextureKept(texture, level, area, pixels, nullptr);
}

bool ThreadedGpu::WriteTextureTaking(GpuId texture, int32_t level, const Rect& area, std::unique_ptr<uint32_t[]> pixels)
{
    const void* p = pixels.get();
    return WriteTextureKept(texture, level, area, p, std::move(pixels));
}

bool ThreadedGpu::WriteTextureKept(GpuId texture, int32_t level, const Rect& area, const void* pixels,
                                   std::unique_ptr<uint32_t[]> taken)
{
    const auto it = m_textures.find(texture);
    // A mipLevels of 0 counts as one level, so level 0 can be written in any known texture.
    if (it == m_textures.end() || level < 0 || level >= std::max(it->second.mipLevels, 1)) return false;
    Call c{Op::WriteTexture, texture};
    c.a = level;
    c.b = pixels != nullptr;
    c.rect = area;
    // An empty or negative area gives no bytes; converted to size_t, a negative side would become
    // a huge size.
    const size_t bytes = area.width > 0 && area.height > 0 && pixels
                             ? size_t(area.width) * size_t(area.height) * TexelBytes(it->second.format)
                             : 0;
    if (taken)
        KeepPixels(c, std::move(taken), bytes);
    else
        KeepPixels(c, pixels, bytes);
    return true;
}

void ThreadedGpu::GenerateMipmaps(GpuId texture)
{
    Keep({Op::GenerateMipmaps, texture});
}

void ThreadedGpu::DestroyTexture(GpuId texture)
{
    m_textures.erase(texture);
    Keep({Op::DestroyTexture, texture});
}

void ThreadedGpu::BindTexture(int32_t stage, GpuId texture)
{
    Call c{Op::BindTexture, texture};
    c.a = stage;
    Keep(c);
}

void ThreadedGpu::SetSampler(int32_t stage, const GpuSamplerState& state)
{
    Call c{Op::SetSampler};
    c.a = stage;
    c.sampler = state;
    Keep(c);
}

void ThreadedGpu::SetRenderTargets(std::span<const GpuId> colour, GpuId depth)
{
    Call c{Op::SetRenderTargets, depth};
    // Colour targets past the fourth are dropped, as a call has room for four. The depth texture
    // travels in the call's id.
    c.a = int64_t(std::min<size_t>(colour.size(), 4));
    for (size_t k = 0; k < size_t(c.a); ++k)
        c.targets[k] = colour[k];
    Keep(c);
}

bool ThreadedGpu::ReadPixels(const Rect& area, void* out)
{
    bool ok = false;
    // `out` is filled on the device's thread while the caller waits, so the pixels are there on
    // return.
    RunWaiting([&](GpuDevice& d, ThreadedGpu&) { ok = d.ReadPixels(area, out); });
    return ok;
}

bool ThreadedGpu::CopyWindowToTexture(GpuId texture)
{
    bool ok = false;
    RunWaiting([&](GpuDevice& d, ThreadedGpu& self) { ok = d.CopyWindowToTexture(self.Own(texture)); });
    return ok;
}

bool ThreadedGpu::CopyTextureToWindow(GpuId texture)
{
    // Answered here as the device answers: a single-sampled RGBA8 texture of the back buffer's size.
    const auto it = m_textures.find(texture);
    const Size window = BackBufferSize();
    if (it == m_textures.end() || it->second.samples > 1 || it->second.format != GpuTextureFormat::RGBA8 ||
        it->second.width != window.width || it->second.height != window.height)
        return false;
    Keep({Op::CopyTextureToWindow, texture});
    return true;
}

void ThreadedGpu::SetViewport(const Rect& area, float minDepth, float maxDepth)
{
    Call c{Op::SetViewport};
    c.rect = area;
    c.f[0] = minDepth;
    c.f[1] = maxDepth;
    Keep(c);
}

void ThreadedGpu::SetScissor(const Rect& area)
{
    Call c{Op::SetScissor};
    c.rect = area;
    Keep(c);
}

void ThreadedGpu::SetPipelineState(const GpuPipelineState& state)
{
    Call c{Op::SetPipelineState};
    c.pipeline = state;
    Keep(c);
}

void ThreadedGpu::Clear(uint32_t flags, const float colour[4], float depth, int32_t stencil)
{
    Call c{Op::Clear};
    c.a = flags;
    c.b = stencil;
    // The colour is copied whatever the flags say, so it must point to readable floats even when
    // only depth or stencil is cleared.
    std::memcpy(c.f, colour, sizeof c.f);
    c.depth = depth;
    Keep(c);
}

// Waits for the device, because the caller needs `info` and `error` at once. It also means that
// the views in `desc` need not be copied. After a failure the id was neither mapped nor used up,
// and the next object gets it.
GpuId ThreadedGpu::CreateProgram(const GpuProgramDesc& desc, GpuProgramInfo& info, std::string& error)
{
    const GpuId id = m_nextId;
    GpuId own = 0;
    RunWaiting(
        [&](GpuDevice& d, ThreadedGpu& self)
        {
            own = d.CreateProgram(desc, info, error);
            if (own) self.Map(id, own);
        });
    if (!own) return 0;
    ++m_nextId;
    return id;
}

void ThreadedGpu::DestroyProgram(GpuId program)
{
    Keep({Op::DestroyProgram, program});
}

void ThreadedGpu::UseProgram(GpuId program)
{
    Keep({Op::UseProgram, program});
}

void ThreadedGpu::SetProgramUniforms(GpuId program, const void* data, size_t bytes)
{
    Call c{Op::SetProgramUniforms, program};
    // The length asked for is kept apart from the call's `bytes`, which counts the data actually
    // copied and stays as it was when there is none.
    c.c = int64_t(bytes);
    Keep(c, data, bytes);
}

GpuId ThreadedGpu::CreateVertexLayout(std::span<const GpuVertexAttrib> attributes, uint32_t stride)
{
    const GpuId id = m_nextId++;
    Call c{Op::CreateVertexLayout, id};
    c.a = int64_t(attributes.size());
    c.b = stride;
    Keep(c, attributes.data(), attributes.size_bytes());
    return id;
}

void ThreadedGpu::DestroyVertexLayout(GpuId layout)
{
    Keep({Op::DestroyVertexLayout, layout});
}

void ThreadedGpu::Draw(GpuPrimitive primitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count)
{
    // The buffer goes in the call's id and the layout in `b`; Play turns both into the device's
    // own ids.
    Call c{Op::Draw, buffer};
    c.a = int64_t(primitive);
    c.b = layout;
    c.c = offset;
    c.d = count;
    Keep(c);
}

// ---- The device's side ----

void ThreadedGpu::Play(CallList& list)
{
    GpuDevice& d = *m_device;
    for (const Call& c : list.calls)
    {
        // For a call without data this points at some place in the list that means nothing; such
        // cases pass null or do not use it.
        const uint8_t* data = c.own ? c.own : list.data.data() + c.at;
        switch (c.op)
        {
        case Op::BeginFrame:
        {
            // Called before the mutex is taken, because the device may log and LogOnThread takes
            // the same mutex.
            const bool begun = d.BeginFrame();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastBegun = begun;
            break;
        }
        case Op::EndFrame:
        {
            const bool ended = d.EndFrame(c.a != 0);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastEnded = ended;
            break;
        }
        case Op::SetIdleWork:
            d.SetIdleWork(c.idleWork);
            break;
        case Op::CountPixels:
            d.CountPixels(c.a != 0);
            break;
        case Op::CreateBuffer:
        {
            const size_t offsets = size_t(c.d) * sizeof(uint32_t);
            const void* contents = c.bytes > offsets ? data + offsets : nullptr;
            std::vector<uint32_t> clip(size_t(c.d));
            // Copied out rather than read in place, because the list's bytes carry no alignment
            // for 32-bit values.
            if (offsets) std::memcpy(clip.data(), data, offsets);
            Map(c.id, d.CreateBuffer(GpuBufferKind(c.a), size_t(c.b), c.c != 0, contents, clip));
            break;
        }
        case Op::WriteBuffer:
            d.WriteBuffer(Own(c.id), size_t(c.a), c.bytes ? data : nullptr, size_t(c.c), GpuWrite(c.b));
            break;
        case Op::DestroyBuffer:
            d.DestroyBuffer(Own(c.id));
            // The entry goes back to 0 so that the caller's dead id no longer leads to a device
            // id, which the device might give to another object.
            Map(c.id, 0);
            break;
        case Op::BindUniformBuffer:
            d.BindUniformBuffer(int32_t(c.a), Own(c.id));
            break;
        // Pixels in a buffer of their own are given up to the device, which frees them once used: a start-up's
        // prefetch holds one texture's at a time, not a whole list's until the list was played.
        case Op::CreateTexture:
            // The move empties the list's owner, so `own` must not be read after this call.
            if (c.own)
                Map(c.id, d.CreateTextureTaking(c.texture, std::move(list.pixels[c.buffer])));
            else
                Map(c.id, d.CreateTexture(c.texture, c.a ? data : nullptr));
            break;
        case Op::WriteTexture:
            if (c.own)
                d.WriteTextureTaking(Own(c.id), int32_t(c.a), c.rect, std::move(list.pixels[c.buffer]));
            else
                d.WriteTexture(Own(c.id), int32_t(c.a), c.rect, c.b ? data : nullptr);
            break;
        case Op::GenerateMipmaps:
            d.GenerateMipmaps(Own(c.id));
            break;
        case Op::DestroyTexture:
            d.DestroyTexture(Own(c.id));
            Map(c.id, 0);
            break;
        case Op::BindTexture:
            d.BindTexture(int32_t(c.a), Own(c.id));
            break;
        case Op::SetSampler:
            d.SetSampler(int32_t(c.a), c.sampler);
            break;
        case Op::SetRenderTargets:
        {
            GpuId own[4] = {};
            for (size_t k = 0; k < size_t(c.a); ++k)
                own[k] = Own(c.targets[k]);
            // With no colour targets the span is empty, and together with a depth of 0 that
            // selects the window.
            d.SetRenderTargets({own, size_t(c.a)}, Own(c.id));
            break;
        }
        case Op::CopyTextureToWindow:
            d.CopyTextureToWindow(Own(c.id));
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
            d.Clear(uint32_t(c.a), c.f, c.depth, int32_t(c.b));
            break;
        case Op::CoverColour:
            d.CoverColour();
            break;
        case Op::DestroyProgram:
            d.DestroyProgram(Own(c.id));
            Map(c.id, 0);
            break;
        case Op::UseProgram:
            d.UseProgram(Own(c.id));
            break;
        case Op::SetProgramUniforms:
            d.SetProgramUniforms(Own(c.id), c.bytes ? data : nullptr, size_t(c.c));
            break;
        case Op::CreateVertexLayout:
        {
            std::vector<GpuVertexAttrib> attributes(size_t(c.a));
            // Copied for alignment, like the clip matrix offsets of a buffer.
            if (c.bytes) std::memcpy(attributes.data(), data, c.bytes);
            Map(c.id, d.CreateVertexLayout(attributes, uint32_t(c.b)));
            break;
        }
        case Op::DestroyVertexLayout:
            d.DestroyVertexLayout(Own(c.id));
            Map(c.id, 0);
            break;
        case Op::Draw:
            d.Draw(GpuPrimitive(c.a), Own(GpuId(c.b)), Own(c.id), uint32_t(c.c), uint32_t(c.d));
            break;
        }
    }
}

} // namespace Host
