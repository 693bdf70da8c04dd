// Video player: the state machine over the host's decoder, its sound queued on
// a device-layer source, and the video built-ins.
#include "Video/Video_Main.h"

#include "Audio/Audio_Main.h"
#include "Audio/ReVovoDI/AL.h"
#include "Value/Value_Builtin.h"
#include "Host/Video/Video.h"
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Drawing/Draw_Surface.h"
#include "Support/Async.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Mutex.h"
#include "Support/DS_Map.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Array.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Two threads meet in this player: the decoding thread reports start, end and sound, while the
// main thread runs the built-ins and Video_Update. They share the atomic state and startPending,
// so the decoding thread leaves a mark and Video_Update turns it into a script event. A close
// request then moves one state per update, and the decoder and its source go in the last step.
// Pictures are pulled instead: video_draw copies the newest frame through a byte buffer onto a
// surface. A finished player stays in g_player until the next open or shutdown, so callers test
// its playback too.
constexpr int32_t kChunkFrames = 4096; // stereo 16-bit frames per queued buffer
constexpr int32_t kChunks = 8;

// The player: the decoder's notices move the state; its sound fills chunks that
// are queued on one source.
class VideoPlayer final : public Host::VideoSink
{
  public:
    ~VideoPlayer() override { Close(); }

    bool Open(const std::string& path)
    {
        if (Audio_IsEnabled())
        {
            // Source, buffers and free list are ready before the decoder opens, because OnAudio
            // uses them from the other thread. With audio off m_source stays 0 and OnAudio ignores
            // what it is given.
            alGenSources(1, &m_source);
            alGenBuffers(kChunks, m_buffers);
            // Placed relative to the listener and without a distance model, the sound keeps its
            // loudness wherever the listener moves.
            alSourcei(m_source, AL_SOURCE_RELATIVE, 1);
            alSourcei(m_source, AL_DISTANCE_MODEL, AL_NONE);
            alSourcei(m_source, AL_NON_POSITIONAL, 1);
            // The list holds indexes that count for m_buffers and m_chunks alike. It is used from
            // the back, so chunk 7 is filled first.
            for (int32_t i = 0; i < kChunks; ++i)
                m_free.push_back(i);
        }
        // Opening before the decoding thread exists: its first frame may come at once and moves the state on.
        state.store(VideoState::Opening);
        std::string error;
        // The decoder may call back before this assignment is done, so OnStarted, OnEnded and
        // OnAudio work without m_playback.
        m_playback = Host::OpenVideoFile(path, this, error);
        if (!m_playback)
        {
            g_MainConsole->Output("video_open: %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        return true;
    }

    void Close()
    {
        // This comes first because OnAudio could otherwise queue on the source while it is taken
        // down. With that thread gone, the rest needs no lock.
        m_playback.reset(); // joins the decoding thread
        if (m_source)
        {
            // Stopping makes every queued buffer count as processed, which OpenAL requires before
            // it can be unqueued. The source is deleted before its buffers, since a buffer still
            // attached to a source cannot be deleted.
            alSourceStop(m_source);
            ALint queued = 0;
            alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
            for (ALint i = 0; i < queued; ++i)
            {
                ALuint b = 0;
                alSourceUnqueueBuffers(m_source, 1, &b);
            }
            alDeleteSources(1, &m_source);
            alDeleteBuffers(kChunks, m_buffers);
            // Close runs from Video_Update and again from the destructor; the zero makes the
            // second run skip the source.
            m_source = 0;
        }
    }

    // ---- From the decoding thread ----
    void OnStarted() override
    {
        // Only Opening gives way to Playing. If the main thread has already moved the state on,
        // the exchange fails, the newer state stands and no start event is marked.
        VideoState expected = VideoState::Opening;
        if (state.compare_exchange_strong(expected, VideoState::Playing)) startPending.store(true);
    }
    // The decoder's own end takes the same path as video_close, so both lead to one teardown and
    // one "video_end".
    void OnEnded() override { state.store(VideoState::CloseRequested); }
    void OnAudio(const int16_t* samples, int frames) override
    {
        if (!m_source) return;
        MutexGuard guard(m_audioLock);
        while (frames > 0)
        {
            // A chunk may be filled over several calls, and one call may span chunks. With 4000
            // frames already in and 1000 arriving, 96 complete the chunk and 904 begin the next.
            if (m_fill < 0)
            {
                Reclaim();
                // The decoding thread does not wait here. m_fill is still -1, so the next call
                // looks for a finished buffer again.
                if (m_free.empty()) return; // the source is full: this sound is dropped
                m_fill = m_free.back();
                m_free.pop_back();
                m_filled = 0;
            }
            const int32_t n = std::min(frames, kChunkFrames - m_filled);
            // A frame is two samples, hence the 2 in the sample offset, and four bytes, hence the
            // 4 in the byte count.
            std::memcpy(m_chunks[m_fill].data() + size_t(m_filled) * 2, samples, size_t(n) * 4);
            m_filled += n;
            samples += size_t(n) * 2;
            frames -= n;
            if (m_filled == kChunkFrames) Submit();
        }
    }

    // ---- Main thread ----
    void ApplyVolume()
    {
        // Without a source appliedVolume stays at -1, which video_get_volume reads as "not applied
        // yet" and answers with 1.
        if (m_source && appliedVolume != requestedVolume)
        {
            appliedVolume = requestedVolume;
            alSourcef(m_source, AL_GAIN, float(appliedVolume));
        }
    }
    void Pause()
    {
        // After Close there is no playback, and leaving early keeps a Finished player Finished.
        // Resume has the same guard.
        if (!m_playback) return;
        m_playback->Pause();
        if (m_source) alSourcePause(m_source);
        state.store(VideoState::Paused);
    }
    void Resume()
    {
        if (!m_playback) return;
        m_playback->Resume();
        if (m_source)
        {
            ALint st = AL_INITIAL;
            alGetSourcei(m_source, AL_SOURCE_STATE, &st);
            // A source that was not paused, because it had run dry or had not begun, is left
            // alone: the next Submit starts it once there is sound to play.
            if (st == AL_PAUSED) alSourcePlay(m_source);
        }
        state.store(VideoState::Playing);
    }
    Host::VideoPlayback* Playback() { return m_playback.get(); }

    std::atomic<VideoState> state{VideoState::Created};
    std::atomic<bool> startPending{false}; // "video_start" is posted by the next update
    bool loop = false;
    // The -1 differs from the requested 1.0, so the first ApplyVolume with a source does set the
    // gain. Volume and loop belong to the player and start afresh with each opened video.
    double appliedVolume = -1.0;
    double requestedVolume = 1.0;

  private:
    // Buffers the source has finished go back to the free list (under the audio
    // lock).
    void Reclaim()
    {
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i)
        {
            ALuint b = 0;
            alSourceUnqueueBuffers(m_source, 1, &b);
            // The source hands back a buffer name; its position in m_buffers is the index the free
            // list needs.
            for (int32_t k = 0; k < kChunks; ++k)
                if (m_buffers[k] == b) m_free.push_back(k);
        }
    }
    void Submit()
    {
        // The chunk goes out whole: 4096 frames of 4 bytes, 16384 bytes, or about 85 ms at 48000.
        // Chunk and buffer share an index that returns through Reclaim, so the samples are not
        // overwritten while queued.
        alBufferData(m_buffers[m_fill], AL_FORMAT_STEREO16, m_chunks[m_fill].data(), kChunkFrames * 4, 48000);
        alSourceQueueBuffers(m_source, 1, &m_buffers[m_fill]);
        m_fill = -1;
        ALint st = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &st);
        // Queueing alone does not restart a source that ran out, so it is played again here. The
        // player's state is asked as well, because pausing a source that is not playing does not
        // make it AL_PAUSED.
        if (st != AL_PLAYING && st != AL_PAUSED && state.load() != VideoState::Paused) alSourcePlay(m_source);
    }

    std::unique_ptr<Host::VideoPlayback> m_playback;
    ALuint m_source = 0;
    ALuint m_buffers[kChunks] = {};
    // One entry per chunk, 8192 samples each. If kChunks grows, this list must grow with it: an
    // entry left out would be an empty vector that OnAudio copies into.
    std::vector<int16_t> m_chunks[kChunks] = {
        std::vector<int16_t>(kChunkFrames * 2), std::vector<int16_t>(kChunkFrames * 2),
        std::vector<int16_t>(kChunkFrames * 2), std::vector<int16_t>(kChunkFrames * 2),
        std::vector<int16_t>(kChunkFrames * 2), std::vector<int16_t>(kChunkFrames * 2),
        std::vector<int16_t>(kChunkFrames * 2), std::vector<int16_t>(kChunkFrames * 2)};
    std::vector<int32_t> m_free;
    // Index of the chunk being filled, or -1 for none; m_filled counts its frames and means
    // something only while this is 0 or more.
    int32_t m_fill = -1;
    int32_t m_filled = 0;
    Mutex m_audioLock{"VIDEOMutex"};
};

std::unique_ptr<VideoPlayer> g_player;

// Event 70 with its one key: "video_start" or "video_end".
void PostVideoEvent(const char* type)
{
    const int32_t map = DsMap_CreateMap();
    DsMap_AddString(map, "type", type);
    Async_PostEvent(map, ASYNC_EVENT_SOCIAL);
}

// video_draw's frame surface and the buffer the frame passes through, with the size they were made for.
struct FrameTarget
{
    int32_t surface = -1;
    int32_t buffer = -1;
    int32_t width = -1;
    int32_t height = -1;

    void Release()
    {
        // The id may outlive its surface, so existence is checked before freeing.
        if (surface >= 0 && Surface_Exists(surface)) Surface_Free(surface);
        if (buffer >= 0) Buffer_Free(buffer);
        *this = FrameTarget{};
    }
    // The frame's own surface is made without a depth buffer whatever the game's setting.
    void Make(int32_t w, int32_t h, bool noDepth)
    {
        if (surface >= 0 && Surface_Exists(surface)) Surface_Free(surface);
        if (buffer >= 0) Buffer_Free(buffer);
        // The setter returns the former setting, which is put back right after the surface is made
        // so that the game's own surfaces are unaffected.
        const bool old = noDepth ? Surface_SetDepthOption(false) : true;
        surface = Surface_Create(w, h);
        if (noDepth) Surface_SetDepthOption(old);
        // Four bytes per pixel: a 1920 x 1080 frame takes 8,294,400 bytes.
        buffer = Buffer_Create(w * h * 4, 0, 1);
        width = w;
        height = h;
    }
};
FrameTarget g_frame;

#define VIDEO_FN(name)                                                                                                 \
    void name([[maybe_unused]] RValue& result, QoObjectBase*, QoObjectBase*, [[maybe_unused]] int argc,                \
              [[maybe_unused]] RValue* args)

VIDEO_FN(F_VideoOpen)
{
    result.SetReal(0);
    Video_Open(QoGetString(Builtin_ArgArray(args, argc, 0), 0));
}
VIDEO_FN(F_VideoClose)
{
    result.SetReal(0);
    // Nothing is torn down here. Video_Update needs three calls from this request to reach
    // Finished.
    if (g_player && g_player->state.load() == VideoState::Playing) g_player->state.store(VideoState::CloseRequested);
}
VIDEO_FN(F_VideoDraw)
{
    // The script gets three numbers: 0 and the surface id when a frame was copied, -1 in each
    // place otherwise. The third stays -1 in both cases.
    double answer[3] = {-1, -1, -1};
    if (!g_player || g_player->state.load() == VideoState::Finished)
        g_frame.Release();
    else
    {
        if (g_frame.surface < 0 || !Surface_Exists(g_frame.surface))
        {
            g_frame.Make(1, 1, false);
            g_MainConsole->Output("CreateBuffer!!! %d\n", g_frame.buffer);
        }
        const int32_t w = Video_Width(), h = Video_Height();
        if (w > 0 && h > 0 && (w != g_frame.width || h != g_frame.height)) g_frame.Make(w, h, true);
        // Looked up after Make, which replaces the buffer. The copy is given g_frame's size, the
        // one this buffer was made for.
        IBuffer* buffer = Buffer_Get(g_frame.buffer);
        if (buffer && Video_CopyFrame(buffer->m_data, g_frame.width, g_frame.height) &&
            Buffer_CopyToSurface(buffer, g_frame.surface, 0))
        {
            answer[0] = 0;
            answer[1] = g_frame.surface;
        }
    }
    RefDynamicArrayOfRValue* a = Array_Create();
    a->Resize(3);
    for (int i = 0; i < 3; ++i)
        a->m_Array[i].SetReal(answer[i]);
    result.Free();
    result.pArray = a;
    result.kind = KindWord(ValueKind::Array);
}
VIDEO_FN(F_VideoSetVolume)
{
    result.SetReal(0);
    if (!g_player) return;
    const double v = ArgReal(args, argc, 0);
    if (v != g_player->appliedVolume)
    {
        g_player->requestedVolume = v;
        g_player->ApplyVolume();
    }
}
VIDEO_FN(F_VideoGetVolume)
{
    result.SetReal(g_player && g_player->appliedVolume >= 0 ? g_player->appliedVolume : 1.0);
}
VIDEO_FN(F_VideoPause)
{
    result.SetReal(0);
    if (g_player) g_player->Pause();
}
VIDEO_FN(F_VideoResume)
{
    result.SetReal(0);
    if (g_player) g_player->Resume();
}
VIDEO_FN(F_VideoEnableLoop)
{
    result.SetReal(0);
    if (!g_player) return;
    g_player->loop = ArgReal(args, argc, 0) > 0.5;
    if (g_player->Playback()) g_player->Playback()->SetLoop(g_player->loop);
}
VIDEO_FN(F_VideoIsLooping)
{
    result.SetReal(g_player && g_player->loop ? 1 : 0);
}
VIDEO_FN(F_VideoSeekTo)
{
    result.SetReal(0);
    // The fraction is cut off: 1500.9 seeks to 1500.
    if (g_player && g_player->Playback()) g_player->Playback()->Seek(int64_t(ArgReal(args, argc, 0)));
}
VIDEO_FN(F_VideoGetDuration)
{
    result.SetReal(g_player && g_player->Playback() ? double(g_player->Playback()->DurationMs()) : 0.0);
}
VIDEO_FN(F_VideoGetPosition)
{
    result.SetReal(g_player && g_player->Playback() ? double(g_player->Playback()->PositionMs()) : 0.0);
}
VIDEO_FN(F_VideoGetStatus)
{
    result.SetReal(0);
    if (!g_player) return;
    // These numbers are not those of VideoState: Paused is 5 there and 3 here. The closing states
    // answer 0, the same as no player.
    switch (g_player->state.load())
    {
    case VideoState::Opening:
        result.SetReal(1);
        break;
    case VideoState::Playing:
        result.SetReal(2);
        break;
    case VideoState::Paused:
        result.SetReal(3);
        break;
    default:
        break;
    }
}
VIDEO_FN(F_VideoGetFormat)
{
    result.SetReal(0);
}

} // namespace

void Video_Open(const char* name)
{
    if (!name) return;
    if (g_player && g_player->state.load() != VideoState::Finished)
    {
        g_MainConsole->Output("Please close video player before attempting to play a new one\n");
        return;
    }
    char path[1024];
    std::string full = name;
    // The resolved path is used if it names an existing file; otherwise the name goes to the
    // decoder as it was given.
    if (LoadSave_ResolveBundlePath(path, sizeof path, name) == 0 && path[0] && LoadSave_FileExists(path)) full = path;
    g_player = std::make_unique<VideoPlayer>();
    if (!g_player->Open(full))
    {
        g_MainConsole->Output("Video player being freed\n");
        // Destroying the player frees the source and buffers Open had made. Kept, it would still
        // be in Opening and block every later video_open.
        g_player.reset();
    }
}

void Video_Update()
{
    if (!g_player) return;
    g_player->ApplyVolume();
    // Reading and clearing in one step makes one start notice one event, raised from the main
    // thread.
    if (g_player->startPending.exchange(false)) PostVideoEvent("video_start");
    switch (g_player->state.load())
    {
    case VideoState::CloseRequested:
        g_player->state.store(VideoState::Closing);
        break;
    case VideoState::Closing:
        g_player->state.store(VideoState::Closed);
        break;
    case VideoState::Closed:
        // Close joins the decoder before Finished is stored, so a late OnEnded cannot overwrite
        // the final state.
        g_player->Close();
        g_player->state.store(VideoState::Finished);
        PostVideoEvent("video_end");
        break;
    default:
        break;
    }
}

void Video_Shutdown()
{
    // The decoding thread is joined here too, but no "video_end" is posted.
    g_player.reset();
    g_frame = FrameTarget{};
}

VideoState Video_State()
{
    return g_player ? g_player->state.load() : VideoState::Finished;
}

bool Video_CopyFrame(void* destination, int32_t width, int32_t height)
{
    if (!g_player || !g_player->Playback() || width <= 0 || height <= 0) return false;
    // Each factor is widened before multiplying, so a large frame does not overflow 32 bits.
    return g_player->Playback()->CopyFrame(destination, size_t(width) * size_t(height) * 4);
}

int32_t Video_Width()
{
    // Zero also covers a player without a playback; video_draw takes it as "size not known" and
    // keeps its present surface.
    return g_player && g_player->Playback() ? g_player->Playback()->Width() : 0;
}

int32_t Video_Height()
{
    return g_player && g_player->Playback() ? g_player->Playback()->Height() : 0;
}

void Video_RegisterBuiltins()
{
    // The last number is 1 for the functions that read an argument and 0 for the rest.
    Builtin_Register("video_open", &F_VideoOpen, 1);
    Builtin_Register("video_close", &F_VideoClose, 0);
    Builtin_Register("video_draw", &F_VideoDraw, 0);
    Builtin_Register("video_set_volume", &F_VideoSetVolume, 1);
    Builtin_Register("video_pause", &F_VideoPause, 0);
    Builtin_Register("video_resume", &F_VideoResume, 0);
    Builtin_Register("video_enable_loop", &F_VideoEnableLoop, 1);
    Builtin_Register("video_seek_to", &F_VideoSeekTo, 1);
    Builtin_Register("video_get_duration", &F_VideoGetDuration, 0);
    Builtin_Register("video_get_position", &F_VideoGetPosition, 0);
    Builtin_Register("video_get_status", &F_VideoGetStatus, 0);
    Builtin_Register("video_get_format", &F_VideoGetFormat, 0);
    Builtin_Register("video_is_looping", &F_VideoIsLooping, 0);
    Builtin_Register("video_get_volume", &F_VideoGetVolume, 0);
}
