// Ogg layer: whole decoding, the four streaming threads with their per-voice
// channels, and sync groups.
#include "Audio/Audio_Ogg.h"

#include "Audio/Audio_Main.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "Drawing/Draw_Overlay.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Plays Ogg Vorbis sounds decoded whole into one device buffer, streamed per voice, or mixed
// together in a sync group. For a stream, the main thread posts command bits into a channel under
// its thread's lock; the thread's next step takes them, opens the decoder, keeps two buffers
// queued on the voice's source and clears the active flag when the stream is over. Sync groups
// take request flags in the same way, but decode all their sounds into one mix on one source. If a
// stream thread can't be started, Update runs the same step functions on the main thread.
COggAudio g_OggAudio;

namespace
{

// Command bits combine in one pending byte: a looping play from an offset is 0x01 | 0x02 | 0x10 =
// 0x13. StopSound assigns its bit instead of adding it, so it replaces a play that no step has
// taken yet.
constexpr uint8_t CMD_PLAY = 0x01;
constexpr uint8_t CMD_LOOP = 0x02;
constexpr uint8_t CMD_STOP = 0x08;
constexpr uint8_t CMD_SEEK = 0x10;

// The order counts: the debug view treats every state from Open upwards as having a decoder it can
// query. Opening and Open last only within a step. Ending means nothing is left to decode while
// queued buffers still play.
enum StreamState : int32_t
{
    Closed = 0,
    Opening = 1,
    Open = 2,
    Playing = 3,
    Looping = 4,
    Ending = 5,
};

// A thread's error text: messages are kept here and printed by the main thread
// at the next tick.
struct ErrorText
{
    std::string text;
    bool pending = false;
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // Text that would bring the total to 2048 characters or more is dropped, so repeated
        // failures can't grow the string without end.
        if (text.size() + std::strlen(line) < 2048) text += line;
        pending = true;
    }
    void Print(int32_t index)
    {
        if (!pending) return;
        g_MainConsole->Output("ThreadIndex:(%d): %s", index, text.c_str());
        text.clear();
        pending = false;
    }
};

} // namespace

// One stream: a decoder, two device buffers over the halves of its scratch
// block, the source it plays on.
struct SOggChannel
{
    // One block holds both halves and is not initialised. The channel's address is handed to the
    // decoder as the source of the memory callbacks, so an open channel must not move; threads and
    // groups hold theirs by unique_ptr.
    SOggChannel() : scratch(new uint8_t[2 * OGG_HALF_BYTES]) {}
    ~SOggChannel() = default;

    OggVorbis_File vf{};
    int32_t channels = 1;
    int32_t rate = 0;
    std::unique_ptr<uint8_t[]> scratch;
    int32_t half = 0;
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    int32_t voiceSlot = -1;
    // sound and voice belong to the step; pendingSound and pendingVoice are written by the main
    // thread under the lock and copied over when a command is taken.
    cAudio_Sound* sound = nullptr;
    CNoise* voice = nullptr;
    int64_t memPos = 0;
    std::atomic<int32_t> state{Closed};
    bool loop = false;
    std::atomic<int32_t> startOffsetMs{0};
    // Set as soon as a play is posted and cleared when the step is done with it, so the main
    // thread can tell a finished stream from one that has not started yet.
    std::atomic<bool> active{false};
    uint8_t pending = 0;
    cAudio_Sound* pendingSound = nullptr;
    CNoise* pendingVoice = nullptr;
    int32_t playMask = 1;
    // For a stream, the buffers the source has finished since the start or the last seek;
    // ChannelPosition reports it for working out the play position.
    std::atomic<int32_t> buffersPlayed{0};
    int32_t pendingOffsetMs = 0;
    float pendingOffsetSec = 0.0f;
    float previousGain = 1.0f;
    int64_t position = 0;
    int64_t length = INT64_MAX;

    uint8_t* Half(int32_t i) { return scratch.get() + size_t(i) * OGG_HALF_BYTES; }
};

struct OggStreamThread
{
    int64_t lastStep = 0;
    ErrorText error;
    bool started = false;
    std::vector<std::unique_ptr<SOggChannel>> channels;
    int32_t index = 0;
    std::vector<uint8_t> snapshot;
    Mutex lock{"OggMutex"};
    Thread thread;
};

struct OggSyncGroup
{
    ErrorText error;
    // Set when a sound of the group fails to open; Update then releases the whole group and frees
    // its slot.
    bool finished = false;
    bool threadStarted = false;
    bool polled = false; // stepped by the main thread's tick instead of a thread of its own
    std::vector<std::unique_ptr<SOggChannel>> channels;
    int32_t added = 0;
    int32_t index = 0;
    int64_t position = 0;
    int32_t underruns = 0;
    int32_t rate = 44100;
    ALenum format = AL_FORMAT_STEREO16;
    std::vector<uint8_t> snapshot;
    Mutex lock{"OggMutex"};
    Thread thread;
    bool accepting = false;
    bool reqStop = false, reqStart = false, reqPause = false, reqResume = false;
    bool loop = false;
    bool draining = false; // every sound has ended: no more halves, the queued ones play out
    // Set by the main thread when a start is asked for, not when the source begins, so a query
    // right after the request already says yes.
    std::atomic<bool> playing{false};
    std::vector<int16_t> mix; // two halves of 16384 bytes
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    int32_t half = 0;
    int32_t playCount = 0; // channels the group plays (up to the last one holding a sound)
};

namespace
{

// ---- Memory streams ----

size_t MemRead(void* ptr, size_t size, size_t count, void* source)
{
    auto* c = static_cast<SOggChannel*>(source);
    const int64_t total = int64_t(c->sound->compressedSize);
    const int64_t want = int64_t(size * count);
    // Clamps to the bytes left, so at the end it returns 0, which the decoder reads as end of
    // file. With 1000 bytes in all and memPos 900, a request for 4096 copies 100.
    const int64_t n = std::max<int64_t>(0, std::min(total - c->memPos, want));
    if (n > 0) std::memcpy(ptr, c->sound->compressedData + c->memPos, size_t(n));
    c->memPos += n;
    return size_t(n);
}

int MemSeek(void* source, ogg_int64_t offset, int origin)
{
    auto* c = static_cast<SOggChannel*>(source);
    const int64_t size = int64_t(c->sound->compressedSize);
    int64_t pos;
    switch (origin)
    {
    case SEEK_SET:
        pos = offset;
        break;
    case SEEK_CUR:
        pos = c->memPos + offset;
        break;
    case SEEK_END:
        pos = size + offset;
        break;
    default:
        return -1;
    }
    if (pos < 0) return -1;
    // Past the end the position still moves to the end before the call fails. Exactly at the end
    // is allowed, since the decoder seeks there to measure the stream.
    if (pos > size)
    {
        c->memPos = size;
        return -1;
    }
    c->memPos = pos;
    return 0;
}

int MemClose(void*)
{
    return 0;
}

long MemTell(void* source)
{
    return long(static_cast<SOggChannel*>(source)->memPos);
}

const ov_callbacks kMemCallbacks = {&MemRead, &MemSeek, &MemClose, &MemTell};

// Opens the channel's current sound from memory or from its file; 0 on success,
// else the decoder's code (or -1).
int OpenStream(SOggChannel& c, ErrorText* error)
{
    cAudio_Sound* s = c.sound;
    int r;
    if (s->streamed)
    {
        FILE* f = LoadSave_FOpenUtf8(s->resolvedPath.c_str(), "rb");
        if (!f)
        {
            if (error) error->Add("Could not open Ogg file %s\n", s->resolvedPath.c_str());
            return -1;
        }
        // On success the decoder owns the file and ov_clear closes it; on failure it is still
        // ours, hence the fclose below.
        r = ov_open(f, &c.vf, nullptr, 0);
        if (r < 0)
        {
            std::fclose(f);
            if (error) error->Add("ov_open error %d\n", r);
            return r;
        }
    }
    else
    {
        if (!s->compressedData || s->compressedSize == 0) return -1;
        c.memPos = 0;
        r = ov_open_callbacks(&c, &c.vf, nullptr, 0, kMemCallbacks);
        if (r < 0)
        {
            if (error) error->Add("ov_open_callbacks error %d\n", r);
            return r;
        }
    }
    vorbis_info* info = ov_info(&c.vf, -1);
    c.channels = info ? info->channels : 1;
    c.rate = info ? int32_t(info->rate) : 0;
    c.state = Open;
    return 0;
}

ALenum Format16(int32_t channels)
{
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

// Decodes up to one half; at the end of a looping stream it seeks to the start
// and reads on.
int32_t ReadHalf(SOggChannel& c, uint8_t* out, ErrorText& error)
{
    int32_t got = 0;
    bool seeked = false;
    while (got < OGG_HALF_BYTES)
    {
        int bitstream = 0;
        // One call often returns far less than asked, hence the loop. The arguments ask for
        // little-endian signed 16-bit samples.
        long n = ov_read(&c.vf, reinterpret_cast<char*>(out) + got, OGG_HALF_BYTES - got, 0, 2, 1, &bitstream);
        if (n < 0)
        {
            error.Add("ov_read error: %ld\n", n);
            return -1;
        }
        if (n == 0)
        {
            // A second end with nothing read since the seek means the stream holds no audio;
            // without this test a looping empty stream would spin here forever.
            if (!c.loop || (seeked && got == 0)) break;
            int r = ov_raw_seek(&c.vf, 0);
            if (r != 0)
            {
                error.Add("ov_raw_seek error %d\n", r);
                break;
            }
            // The rest of the same half is filled from the start of the stream, so the loop point
            // falls inside a buffer and leaves no gap.
            seeked = true;
            continue;
        }
        got += int32_t(n);
    }
    return got;
}

// Fills one buffer from the current half; the bytes given to it (0: nothing).
int32_t FillBuffer(SOggChannel& c, ALuint buffer, ErrorText& error)
{
    uint8_t* half = c.Half(c.half);
    int32_t got = ReadHalf(c, half, error);
    if (got <= 0)
    {
        c.half ^= 1;
        return 0;
    }
    // Cuts to whole frames, 2 bytes for mono and 4 for stereo: 1003 stereo bytes become 1000.
    got -= got % (2 * std::max(1, std::min(c.channels, 2)));
    alBufferData(buffer, Format16(c.channels), half, got, c.rate);
    // Halves alternate in step with the buffers. The source gives buffers back in queue order, so
    // the next half is the one that belongs to the buffer returned next.
    c.half ^= 1;
    return got;
}

void UnqueueAll(ALuint source)
{
    ALint queued = 0;
    // Only processed buffers can be unqueued. Callers stop the source first, which makes all of
    // its queued buffers count as processed.
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i)
    {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
    }
}

void ResetChannel(SOggChannel& c)
{
    // A closed channel has no decoder to clear, so only the count is reset. For an open one the
    // source gives up its buffers first, then the decoder is cleared, which also closes a streamed
    // file.
    if (c.state != Closed)
    {
        if (c.source)
        {
            alSourceStop(c.source);
            UnqueueAll(c.source);
        }
        ov_clear(&c.vf);
    }
    c.state = Closed;
    c.buffersPlayed = 0;
}

void StartStream(SOggChannel& c, ErrorText& error)
{
    c.state = c.loop ? Looping : Playing;
    c.buffersPlayed = 0;
    alSourcei(c.source, AL_BUFFER, 0);
    if (ALenum e = alGetError()) error.Add("AL Error %x detaching buffer", e);
    // Looping is done in ReadHalf by seeking the decoder. A source that looped by itself would
    // repeat its queue and not report buffers as processed, so no refill would happen.
    alSourcei(c.source, AL_LOOPING, 0);
    if (ALenum e = alGetError()) error.Add("AL Error %x set looping to false", e);
    if (c.startOffsetMs > 0) ov_time_seek(&c.vf, c.startOffsetMs / 1000.0);
    c.half = 0;
    if (FillBuffer(c, c.buffers[0], error) == 0)
    {
        ResetChannel(c);
        c.active = false;
        return;
    }
    // A short sound may fill only one buffer, which is then queued alone. When it has played, the
    // refill in ThreadStep finds nothing more, the state turns to Ending and the channel is
    // closed.
    const bool second = FillBuffer(c, c.buffers[1], error) > 0;
    alSourceQueueBuffers(c.source, second ? 2 : 1, c.buffers);
    alSetPlayMask(c.playMask);
    alSourcePlay(c.source);
}

void ThreadStep(OggStreamThread& t, bool stop)
{
    {
        MutexGuard guard(t.lock);
        for (size_t i = 0; i < t.channels.size(); ++i)
        {
            SOggChannel& c = *t.channels[i];
            // Takes the commands of all channels in one go under the lock. The decoding below
            // works from this snapshot, so a stream thread doesn't hold the lock while it decodes
            // and the main thread can go on posting.
            t.snapshot[i] = c.pending;
            c.pending = 0;
            if (t.snapshot[i] != 0)
            {
                c.sound = c.pendingSound;
                c.voice = c.pendingVoice;
                c.pendingOffsetMs = int32_t(c.pendingOffsetSec * 1000.0f);
            }
        }
        // On a stop every channel is closed and its source emptied here, because Reset deletes the
        // buffers as soon as the thread is joined.
        if (stop)
        {
            for (auto& c : t.channels)
            {
                ResetChannel(*c);
                c->active = false;
            }
            return;
        }
    }
    for (size_t i = 0; i < t.channels.size(); ++i)
    {
        SOggChannel& c = *t.channels[i];
        const uint8_t d = t.snapshot[i];
        if (c.state == Opening) continue;
        if (c.state == Open)
        {
            StartStream(c, t.error);
            continue;
        }
        // A play on a busy channel closes the old stream first. A plain stop does only that and
        // then clears active, which lets Update release the voice.
        if ((d & CMD_PLAY) || d == CMD_STOP)
        {
            if (c.state != Closed) ResetChannel(c);
            if (d == CMD_STOP)
            {
                MutexGuard guard(t.lock);
                c.active = false;
            }
        }
        if (d & CMD_PLAY)
        {
            c.startOffsetMs = (d & CMD_SEEK) ? c.pendingOffsetMs : 0;
            c.state = Opening;
            c.loop = (d & CMD_LOOP) != 0;
            // A sound that can't be opened still has to clear active, or its voice would go on
            // looking busy.
            if (!c.sound || OpenStream(c, &t.error) != 0)
            {
                c.state = Closed;
                MutexGuard guard(t.lock);
                c.active = false;
                continue;
            }
            StartStream(c, t.error);
        }
        else if ((d & CMD_SEEK) && c.state != Closed)
        {
            // A seek throws away the queued audio and fills the buffers again from the new
            // position. The source is played to take them, so one that was paused before is paused
            // again at the end.
            ALint was = AL_INITIAL;
            alGetSourcei(c.source, AL_SOURCE_STATE, &was);
            alSourceStop(c.source);
            UnqueueAll(c.source);
            c.buffersPlayed = 0;
            ov_time_seek(&c.vf, c.pendingOffsetMs / 1000.0);
            c.startOffsetMs = c.pendingOffsetMs;
            c.half = 0;
            if (FillBuffer(c, c.buffers[0], t.error) == 0)
            {
                ResetChannel(c);
                c.active = false;
                continue;
            }
            const bool second = FillBuffer(c, c.buffers[1], t.error) > 0;
            alSourceQueueBuffers(c.source, second ? 2 : 1, c.buffers);
            alSetPlayMask(c.playMask);
            alSourcePlay(c.source);
            alSourcef(c.source, AL_SAMPLE_OFFSET, 0.0f);
            if (was == AL_PAUSED) alSourcePause(c.source);
        }
        if (c.state == Closed) continue;
        ALint processed = 0;
        alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
        // Refills each finished buffer and queues it again. With nothing left to decode the state
        // turns to Ending and the buffer stays off the queue, while one still queued plays on.
        for (ALint p = 0; p < processed; ++p)
        {
            ALuint b = 0;
            alSourceUnqueueBuffers(c.source, 1, &b);
            ++c.buffersPlayed;
            if (c.state == Ending) continue;
            if (FillBuffer(c, b, t.error) == 0)
                c.state = Ending;
            else
                alSourceQueueBuffers(c.source, 1, &b);
        }
        ALint st = AL_INITIAL;
        alGetSourcei(c.source, AL_SOURCE_STATE, &st);
        // A stopped source in Ending has played its last buffer. In another state it ran dry
        // because this step came late; the buffers refilled above are queued, so it is simply
        // started again.
        if (st == AL_STOPPED)
        {
            if (c.state == Ending)
            {
                ResetChannel(c);
                MutexGuard guard(t.lock);
                c.active = false;
                if (c.voice) c.voice->active = false;
            }
            else
            {
                alSetPlayMask(c.playMask);
                alSourcePlay(c.source);
            }
        }
    }
}

int StreamThreadMain(Thread* thread)
{
    auto* t = static_cast<OggStreamThread*>(thread->Data());
    for (;;)
    {
        const int64_t start = Timing_GetMicroseconds();
        const bool stop = thread->StopRequested();
        ThreadStep(*t, stop);
        t->lastStep = start;
        if (stop) return 0;
        const int64_t spent = (Timing_GetMicroseconds() - start) / 1000;
        // Steps come about every 16 ms. A 16384-byte half of 44100 Hz stereo holds 4096 frames,
        // about 93 ms, so a step can be several periods late before the source runs dry.
        if (spent < 16) Thread_Sleep(uint32_t(16 - spent));
    }
}

// ---- Sync groups ----

// Decodes the channel's next block and adds it into `out` with the sound's gain
// ramped over the block.
int32_t MixNextBlock(OggSyncGroup& g, SOggChannel& c, int16_t* out)
{
    ++c.buffersPlayed;
    // Brings the decoder back to the tracked position when the two differ, so that the block mixed
    // next starts at the frame the group has counted.
    if (ov_pcm_tell(&c.vf) != c.position && c.position <= c.length) ov_pcm_seek(&c.vf, c.position);
    uint8_t* half = c.Half(c.half);
    int32_t got = 0;
    while (got < OGG_HALF_BYTES)
    {
        int bitstream = 0;
        long n = ov_read(&c.vf, reinterpret_cast<char*>(half) + got, OGG_HALF_BYTES - got, 0, 2, 1, &bitstream);
        if (n < 0)
        {
            g.error.Add("ov_read error: %ld\n", n);
            got = 0;
            break;
        }
        if (n == 0)
        {
            if (!g.loop || c.length <= 0) break;
            // Each sound loops over its own length: at the end the decoder's position equals the
            // length, so the remainder is 0 and the seek goes to the start. A short sound repeats
            // while a longer one goes on.
            int r = ov_pcm_seek(&c.vf, ov_pcm_tell(&c.vf) % c.length);
            if (r != 0)
            {
                g.error.Add("ov_pcm_seek error %d\n", r);
                break;
            }
            if (got == 0 && ov_pcm_tell(&c.vf) == 0 && c.length == 0) break;
            continue;
        }
        got += int32_t(n);
    }
    if (got <= 0) return 0;
    const int32_t n = got / 2;
    // The gain ramps over the block so that a change doesn't click: from 0.0 to 1.0 over 8192
    // samples, sample 4096 is scaled by 0.5.
    const float g0 = c.previousGain, g1 = c.sound ? c.sound->gain : 1.0f;
    const auto* in = reinterpret_cast<const int16_t*>(half);
    for (int32_t i = 0; i < n; ++i)
    {
        float v = float(out[i]) + float(in[i]) * (g0 + (g1 - g0) * float(i) / float(n));
        // Adds onto what earlier channels left in out and clamps after each one, so the caller has
        // to zero the half before the first channel.
        out[i] = int16_t(std::min(std::max(v, -32767.0f), 32767.0f));
    }
    c.previousGain = g1;
    // Bytes to frames: 16384 bytes of stereo move the position by 4096. In a loop of 100000
    // frames, 98000 + 4096 wraps to 2096.
    c.position += got / (std::max(1, c.channels) * 2);
    if (g.loop && c.length > 0) c.position %= c.length;
    c.half ^= 1;
    return got;
}

// Mixes the next block of every active channel into the group's current half;
// updates positions and playing.
void MixGroupHalf(OggSyncGroup& g)
{
    int16_t* out = g.mix.data() + size_t(g.half) * (OGG_HALF_BYTES / 2);
    int64_t maxPos = 0, maxLen = 0;
    bool any = false;
    for (int32_t i = 0; i < g.playCount; ++i)
    {
        SOggChannel& c = *g.channels[size_t(i)];
        if (!c.active) continue;
        // A sound that gives nothing more is closed and leaves the mix while the others go on.
        if (MixNextBlock(g, c, out) == 0)
        {
            ov_clear(&c.vf);
            c.state = Closed;
            c.buffersPlayed = 0;
            MutexGuard guard(g.lock);
            c.active = false;
            continue;
        }
        any = true;
        maxPos = std::max(maxPos, c.position);
        maxLen = std::max(maxLen, c.length);
    }
    MutexGuard guard(g.lock);
    g.position = std::min(maxPos, maxLen);
    // With nothing left to decode the halves already queued still play out; the step ends the group once the source
    // has run dry.
    if (!any) g.draining = true;
}

void CloseGroupChannels(OggSyncGroup& g)
{
    MutexGuard guard(g.lock);
    for (auto& c : g.channels)
    {
        if (c->state != Closed) ov_clear(&c->vf);
        c->state = Closed;
        c->active = false;
    }
}

// One pass of a sync group's work: the requests taken, a start decoding both halves, the halves the source has
// played decoded again. False once the group has finished (or a stop is requested): the caller then ends it.
bool SyncStep(OggSyncGroup* g, bool stopRequested)
{
    {
        bool reqStart, reqStop, reqPause, reqResume, finished;
        {
            MutexGuard guard(g->lock);
            reqStart = g->reqStart;
            reqStop = g->reqStop;
            reqPause = g->reqPause;
            reqResume = g->reqResume;
            // Requests are read and cleared under one lock, so one posted while this step works
            // waits for the next step.
            g->reqStart = g->reqStop = g->reqPause = g->reqResume = false;
            finished = g->finished;
            for (size_t i = 0; i < g->channels.size(); ++i)
            {
                SOggChannel& c = *g->channels[i];
                g->snapshot[i] = c.pending;
                c.pending = 0;
                // The sound changes only when a new one was posted; otherwise the channel keeps
                // its sound, so a stopped group can be started again.
                if (g->snapshot[i]) c.sound = c.pendingSound;
            }
        }
        if (finished || stopRequested) return false;
        ALint st = AL_INITIAL;
        alGetSourcei(g->source, AL_SOURCE_STATE, &st);
        if (reqStart)
        {
            if (st == AL_PLAYING || st == AL_PAUSED)
                g->error.Add("OggSyncThread already playing, ignoring new play request\n");
            else
            {
                std::fill(g->mix.begin(), g->mix.end(), int16_t(0));
                g->playCount = 0;
                for (size_t i = 0; i < g->channels.size(); ++i)
                    if (g->channels[i]->sound) g->playCount = int32_t(i) + 1;
                {
                    MutexGuard guard(g->lock);
                    for (auto& c : g->channels)
                        c->position = 0;
                    g->position = 0;
                }
                g->half = 0;
                g->draining = false;
                bool failed = false;
                for (int32_t i = 0; i < g->playCount && !failed; ++i)
                {
                    SOggChannel& c = *g->channels[size_t(i)];
                    if (!c.sound) continue;
                    if (c.state != Closed) ov_clear(&c.vf);
                    c.state = Closed;
                    c.previousGain = c.sound->gain;
                    if (OpenStream(c, nullptr) != 0)
                    {
                        g->error.Add("failed to open stream file!");
                        MutexGuard guard(g->lock);
                        // One sound that can't be opened ends the whole group: finished makes the
                        // next step return false, and Update then releases the group.
                        g->finished = true;
                        failed = true;
                        break;
                    }
                    c.active = true;
                    c.state = g->loop ? Looping : Playing;
                    c.length = ov_pcm_total(&c.vf, -1);
                    if (i == 0)
                    {
                        g->format = Format16(c.channels);
                        g->rate = c.rate;
                    }
                }
                if (!failed)
                {
                    MixGroupHalf(*g);
                    alBufferData(g->buffers[0], g->format, g->mix.data(), OGG_HALF_BYTES, g->rate);
                    g->half = 1;
                    MixGroupHalf(*g);
                    alBufferData(g->buffers[1], g->format, g->mix.data() + OGG_HALF_BYTES / 2, OGG_HALF_BYTES, g->rate);
                    alSourceQueueBuffers(g->source, 2, g->buffers);
                    alSourcePlay(g->source);
                    alSourcef(g->source, AL_GAIN, 1.0f);
                    // Both buffers are queued now; half goes back to 0 because buffer 0 is the
                    // first the source hands back.
                    g->half = 0;
                }
            }
        }
        else if (reqStop)
        {
            alSourceStop(g->source);
            UnqueueAll(g->source);
            // A count of 0 keeps the refill below idle until the next start; otherwise the stopped
            // source would be taken for an underrun and played again.
            g->playCount = 0;
            g->draining = false;
        }
        else
        {
            if (g->playCount > 0 && st == AL_STOPPED && g->draining)
            {
                // The last halves have played: the group has ended.
                UnqueueAll(g->source);
                g->playCount = 0;
                g->draining = false;
                g->playing = false;
            }
            else if (g->playCount > 0 && st == AL_STOPPED)
            {
                ++g->underruns;
                st = AL_PLAYING; // refill below, then play again
            }
            if (st == AL_PLAYING && g->playCount > 0)
            {
                ALint processed = 0;
                alGetSourcei(g->source, AL_BUFFERS_PROCESSED, &processed);
                for (ALint p = 0; p < processed; ++p)
                {
                    ALuint b = 0;
                    alSourceUnqueueBuffers(g->source, 1, &b);
                    // While draining, finished buffers are taken off and not queued again, so the
                    // source runs out and stops.
                    if (g->draining) continue;
                    int16_t* half = g->mix.data() + size_t(g->half) * (OGG_HALF_BYTES / 2);
                    std::fill(half, half + OGG_HALF_BYTES / 2, int16_t(0));
                    MixGroupHalf(*g);
                    // MixGroupHalf may have set draining just now. The half then holds nothing but
                    // silence, so it is not queued.
                    if (g->draining) continue;
                    alBufferData(b, g->format, half, OGG_HALF_BYTES, g->rate);
                    g->half ^= 1;
                    alSourceQueueBuffers(g->source, 1, &b);
                }
                ALint now = AL_INITIAL;
                alGetSourcei(g->source, AL_SOURCE_STATE, &now);
                if (now == AL_STOPPED && !g->draining) alSourcePlay(g->source);
            }
        }
        if (reqPause && st == AL_PLAYING) alSourcePause(g->source);
        if (reqResume && st == AL_PAUSED) alSourcePlay(g->source);
    }
    return true;
}

void SyncEnd(OggSyncGroup* g)
{
    alSourceStop(g->source);
    UnqueueAll(g->source);
    CloseGroupChannels(*g);
    g->playing = false;
}

int SyncThreadMain(Thread* thread)
{
    auto* g = static_cast<OggSyncGroup*>(thread->Data());
    for (;;)
    {
        const int64_t start = Timing_GetMicroseconds();
        if (!SyncStep(g, thread->StopRequested())) break;
        const int64_t spent = (Timing_GetMicroseconds() - start) / 1000;
        if (spent < 16) Thread_Sleep(uint32_t(16 - spent));
    }
    SyncEnd(g);
    return 0;
}

void ReleaseGroup(OggSyncGroup& g)
{
    // The thread has to be gone before anything it uses is deleted. It runs SyncEnd itself on its
    // way out; a polled group has no thread and gets the call here. The names are zeroed at the
    // end, so a second release finds nothing to delete.
    if (g.threadStarted)
    {
        g.thread.RequestStop();
        g.thread.Join();
        g.threadStarted = false;
    }
    else if (g.polled)
        SyncEnd(&g);
    g.polled = false;
    CloseGroupChannels(g);
    for (auto& c : g.channels)
        alDeleteBuffers(2, c->buffers);
    if (g.source) alDeleteSources(1, &g.source);
    if (g.buffers[0]) alDeleteBuffers(2, g.buffers);
    g.channels.clear();
    g.source = 0;
    g.buffers[0] = g.buffers[1] = 0;
    g.accepting = false;
}

} // namespace

ALuint DecompressOgg(cAudio_Sound* sound)
{
    if (!sound || !sound->compressedData || sound->compressedSize == 0) return 0;
    g_DebugConsole->Output("Decoding ogg %s ...\n", sound->name.c_str());
    SOggChannel c;
    c.sound = sound;
    int r = ov_open_callbacks(&c, &c.vf, nullptr, 0, kMemCallbacks);
    if (r < 0)
    {
        g_MainConsole->Output("Error %d opening ogg stream for %s\n", r, sound->name.c_str());
        return 0;
    }
    vorbis_info* info = ov_info(&c.vf, -1);
    const int32_t channels = info ? info->channels : 0;
    const int32_t rate = info ? int32_t(info->rate) : 0;
    const int64_t frames = ov_pcm_total(&c.vf, -1);
    // The frame cap keeps the byte size of a stereo sound, at 4 bytes a frame, within a 32-bit
    // int.
    if (channels < 1 || channels > 2 || rate <= 0 || frames <= 0 || frames > INT32_MAX / 4)
    {
        g_MainConsole->Output("Error %d opening ogg stream for %s\n", -1, sound->name.c_str());
        ov_clear(&c.vf);
        return 0;
    }
    const int64_t size = frames * (channels == 1 ? 2 : 4);
    auto* data = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), __FILE__, __LINE__, true));
    if (!data)
    {
        g_MainConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n", int32_t(size),
                              sound->name.c_str());
        ov_clear(&c.vf);
        return 0;
    }
    int64_t got = 0;
    while (got < size)
    {
        int bitstream = 0;
        long n = ov_read(&c.vf, reinterpret_cast<char*>(data) + got, int(std::min<int64_t>(size - got, 65536)), 0, 2, 1,
                         &bitstream);
        if (n < 0)
        {
            g_MainConsole->Output("ov_read error: %ld\n", n);
            break;
        }
        if (n == 0) break;
        got += n;
    }
    ov_clear(&c.vf);
    if (got != size)
        g_MainConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", int32_t(got), int32_t(size));
    // A result shorter than the stream announced is reported, but what was decoded is still used,
    // cut to whole frames.
    got -= got % (channels * 2);
    if (got <= 0)
    {
        MemoryManager_Free(data);
        return 0;
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, Format16(channels), data, ALsizei(got), rate);
    // On failure both the buffer and the block are freed. On success the block stays allocated,
    // and LoadData makes the device buffer its owner.
    if (Audio_CheckError("DecompressOgg: alBufferData") != 0)
    {
        alDeleteBuffers(1, &b);
        MemoryManager_Free(data);
        return 0;
    }
    sound->channels = channels;
    sound->sampleRate = rate;
    return b;
}

COggAudio::COggAudio() = default;

COggAudio::~COggAudio()
{
    Reset();
}

void COggAudio::Init(int32_t threads, int32_t channels)
{
    // Only sets up the records; channels, device buffers and threads come in StartThread. Running
    // threads have to be ended by Reset first, since the list is cleared here.
    m_threadCount = threads;
    m_channelCount = channels;
    m_threads.clear();
    for (int32_t i = 0; i < threads; ++i)
    {
        m_threads.push_back(std::make_unique<OggStreamThread>());
        m_threads.back()->index = i;
    }
}

void COggAudio::Reset()
{
    for (auto& t : m_threads)
    {
        if (!t->started) continue;
        // A polled record has no running thread, so its closing step runs right here. Either way
        // the sources are emptied before the buffers are deleted.
        if (t->thread.IsRunning())
        {
            t->thread.RequestStop();
            t->thread.Join();
        }
        else
            ThreadStep(*t, true);
        for (auto& c : t->channels)
            alDeleteBuffers(2, c->buffers);
        t->channels.clear();
        t->started = false;
    }
    m_threads.clear();
    m_threadCount = 0;
    for (auto& g : m_groups)
        if (g) ReleaseGroup(*g);
    m_groups.clear();
}

bool COggAudio::StartThread(int32_t index)
{
    OggStreamThread& t = *m_threads[size_t(index)];
    if (t.started) return true;
    const int32_t T = m_threadCount;
    // Every voice gets a channel: thread a holds the voices a, a + T, a + 2T, ...
    // below the channel count.
    const int32_t slots = std::max(0, (m_channelCount - index + T - 1) / T);
    if (slots == 0 || index + T * (slots - 1) >= int32_t(g_Audio.sources.size())) return false;
    for (int32_t k = 0; k < slots; ++k)
    {
        auto c = std::make_unique<SOggChannel>();
        c->source = g_Audio.sources[size_t(index + k * T)];
        c->voiceSlot = index + k * T;
        Audio_CheckError("SOggChannel before alGenBuffers");
        alGenBuffers(2, c->buffers);
        Audio_CheckError("SOggChannel alGenBuffers");
        t.channels.push_back(std::move(c));
    }
    t.snapshot.assign(t.channels.size(), 0);
    // A failed start switches to polling, and no more threads are tried while that is set. The
    // record is marked started all the same, because Update then steps it.
    if (!m_polling && !t.thread.Start(&StreamThreadMain, &t, "OggThread", 2))
    {
        g_MainConsole->Output("Error %d creating ogg thread, swapping to main thread polling\n", t.thread.LastError());
        m_polling = true;
    }
    t.started = true;
    return true;
}

SOggChannel* COggAudio::FindChannel(int32_t slot, int32_t group)
{
    if (group == -1)
    {
        if (slot < 0 || m_threadCount <= 0 || slot >= m_channelCount) return nullptr;
        OggStreamThread& t = *m_threads[size_t(slot % m_threadCount)];
        // Inverse of the layout in StartThread: slot 9 with 4 threads is channel 2 of thread 1,
        // whose slots run 1, 5, 9.
        const size_t k = size_t(slot / m_threadCount);
        return t.started && k < t.channels.size() ? t.channels[k].get() : nullptr;
    }
    OggSyncGroup* g = Group(group);
    if (!g) return nullptr;
    for (auto& c : g->channels)
        if (c->voiceSlot == slot) return c.get();
    return nullptr;
}

int32_t COggAudio::PlaySound(cAudio_Sound* sound, CNoise* voice, int32_t group)
{
    if (sound->streamed && sound->resolvedPath.empty())
    {
        g_MainConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->name.c_str());
        return -1;
    }
    if (group == -1)
    {
        if (!voice || m_threadCount <= 0) return -1;
        // The number returned is the channel's index inside its thread, while FindChannel takes
        // the global slot: source 9 with 4 threads uses thread 1 and returns 2.
        const int32_t a = voice->sourceIndex % m_threadCount;
        const int32_t slot = voice->sourceIndex / m_threadCount;
        if (!StartThread(a)) return slot;
        OggStreamThread& t = *m_threads[size_t(a)];
        if (size_t(slot) >= t.channels.size()) return -1;
        SOggChannel& c = *t.channels[size_t(slot)];
        {
            MutexGuard guard(t.lock);
            c.pending = CMD_PLAY;
            const float offset = voice->StartOffset();
            if (offset > 0.0f)
            {
                c.pending |= CMD_SEEK;
                c.pendingOffsetSec = offset;
            }
            if (voice->loop) c.pending |= CMD_LOOP;
            c.playMask = int32_t(voice->listenerMask);
            c.pendingSound = sound;
            c.pendingVoice = voice;
            // Set here and not in the step, so that Update doesn't release the voice before the
            // thread has taken the play.
            c.active = true;
            c.buffersPlayed = 0;
            alBufferName(c.buffers[0], sound->name.c_str());
            alBufferName(c.buffers[1], sound->name.c_str());
        }
        return slot;
    }
    OggSyncGroup* g = Group(group);
    if (!g) return 0;
    if (!g->accepting) return -1;
    const int32_t index = g->added;
    if (index >= int32_t(g->channels.size()))
    {
        g_MainConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return index;
    }
    ++g->added;
    MutexGuard guard(g->lock);
    SOggChannel& c = *g->channels[size_t(index)];
    c.active = true;
    c.pending = CMD_PLAY;
    c.pendingOffsetSec = 0.0f;
    c.playMask = 1;
    c.pendingSound = sound;
    return index;
}

void COggAudio::PauseSound(int32_t slot)
{
    SOggChannel* c = FindChannel(slot, -1);
    if (!c || c->state == Closed) return;
    ALint st = AL_INITIAL;
    alGetSourcei(c->source, AL_SOURCE_STATE, &st);
    // Acts on the source directly, without a command. The stream step restarts only a stopped
    // source, so a paused one stays paused.
    if (st == AL_PLAYING) alSourcePause(c->source);
}

void COggAudio::ResumeSound(int32_t slot, CNoise* voice)
{
    SOggChannel* c = FindChannel(slot, -1);
    if (!c || c->state == Closed) return;
    ALint st = AL_INITIAL;
    alGetSourcei(c->source, AL_SOURCE_STATE, &st);
    if (st != AL_PAUSED) return;
    alSetPlayMask(voice ? ALint(voice->listenerMask) : 1);
    alSourcePlay(c->source);
}

template <class Command> void COggAudio::Post(int32_t slot, Command command)
{
    if (m_threadCount <= 0 || slot < 0) return;
    OggStreamThread& t = *m_threads[size_t(slot % m_threadCount)];
    if (!StartThread(slot % m_threadCount)) return;
    SOggChannel* c = FindChannel(slot, -1);
    if (!c) return;
    MutexGuard guard(t.lock);
    command(*c);
}

void COggAudio::SetSoundPosition(int32_t slot, float seconds)
{
    Post(slot,
         [seconds](SOggChannel& c)
         {
             c.pendingOffsetSec = seconds;
             // Added, not assigned: a play still waiting keeps its bits and begins at this offset.
             c.pending |= CMD_SEEK;
         });
}

void COggAudio::StopSound(int32_t slot)
{
    Post(slot, [](SOggChannel& c) { c.pending = CMD_STOP; });
}

bool COggAudio::ChannelPosition(int32_t slot, int32_t& buffersDone, float& startOffset)
{
    SOggChannel* c = FindChannel(slot, -1);
    if (!c || c->rate == 0) return false;
    ALint processed = 0;
    alGetSourcei(c->source, AL_BUFFERS_PROCESSED, &processed);
    // Counts the buffers the source has finished but no step has taken off yet, so the position
    // doesn't lag until the next step.
    buffersDone = c->buffersPlayed + processed;
    startOffset = float(c->startOffsetMs) / 1000.0f;
    return true;
}

bool COggAudio::SoundInUse(const cAudio_Sound* sound)
{
    // Checks the pending sound too, because a play already posted will open it in the next step.
    for (auto& t : m_threads)
        for (auto& c : t->channels)
            if (c->active && (c->sound == sound || c->pendingSound == sound)) return true;
    return false;
}

void COggAudio::Update(std::vector<std::unique_ptr<CNoise>>& voices)
{
    const int64_t now = Timing_GetMicroseconds();
    for (auto& t : m_threads)
    {
        if (!t->started) continue;
        {
            MutexGuard guard(t->lock);
            t->error.Print(t->index);
            // Spaces polled steps more than 15 ms apart, close to the threads' own pace, although
            // Update may be called several times a frame.
            if (m_polling && now - t->lastStep > 15000)
            {
                ThreadStep(*t, false);
                t->lastStep = now;
            }
        }
        for (auto& c : t->channels)
        {
            if (c->voiceSlot < 0 || size_t(c->voiceSlot) >= voices.size()) continue;
            CNoise* v = voices[size_t(c->voiceSlot)].get();
            // The stream is over while the voice still counts as active, as after a stop or a
            // failed open, so the main thread releases the voice.
            if (v->active && v->oggVoice && !c->active) Audio_ReleaseVoice(v);
        }
    }
    // A destroyed stream's record is freed only once no channel holds it, since a thread may still
    // be decoding from it. The slot stays as null so that other stream ids don't move.
    for (size_t i = g_Audio.streams.size(); i-- > 0;)
    {
        cAudio_Sound* s = g_Audio.streams[i].get();
        if (s && s->destroyed && !SoundInUse(s)) g_Audio.streams[i].reset();
    }
    for (auto& g : m_groups)
    {
        if (!g) continue;
        if (g->polled && !SyncStep(g.get(), false))
        {
            SyncEnd(g.get());
            g->polled = false;
        }
        g->error.Print(g->index);
        bool finished;
        {
            MutexGuard guard(g->lock);
            finished = g->finished;
        }
        if (finished)
        {
            ReleaseGroup(*g);
            g.reset();
        }
    }
}

void COggAudio::GetSoundInfo(cAudio_Sound* sound)
{
    if (!sound) return;
    if (sound->streamed && sound->resolvedPath.empty())
    {
        char path[1024];
        if (LoadSave_ResolveBundlePath(path, sizeof path, sound->name.c_str()) == 0 && LoadSave_FileExists(path))
            sound->resolvedPath = path;
        else
        {
            g_MainConsole->Output("can't find file for %s at %s\n", sound->name.c_str(), path);
            return;
        }
    }
    // A temporary channel opens the sound just to read its format and length: 441000 frames at
    // 44100 Hz give 10.0 seconds. If the open fails, the record keeps its old values.
    SOggChannel c;
    c.sound = sound;
    if (OpenStream(c, nullptr) != 0) return;
    const int64_t total = ov_pcm_total(&c.vf, -1);
    sound->length = total == OV_EINVAL || c.rate <= 0 ? 0.0f : float(double(total) / double(c.rate));
    sound->sampleRate = c.rate;
    sound->channels = c.channels;
    sound->frameCount = total;
    ov_clear(&c.vf);
}

OggSyncGroup* COggAudio::Group(int32_t index)
{
    return index >= 0 && size_t(index) < m_groups.size() ? m_groups[size_t(index)].get() : nullptr;
}

int32_t COggAudio::CreateSyncGroup(bool loop)
{
    auto g = std::make_unique<OggSyncGroup>();
    g->accepting = true;
    g->loop = loop;
    size_t slot = m_groups.size();
    // The first free slot is used again and a full table grows by 8, so an index stays valid as
    // long as its group exists.
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (!m_groups[i])
        {
            slot = i;
            break;
        }
    if (slot == m_groups.size()) m_groups.resize(m_groups.size() + 8);
    g->index = int32_t(slot);
    const int32_t capacity = m_threadCount > 0 ? std::max(1, m_channelCount / m_threadCount) : 32;
    for (int32_t i = 0; i < capacity; ++i)
    {
        auto c = std::make_unique<SOggChannel>();
        alGenBuffers(2, c->buffers);
        g->channels.push_back(std::move(c));
    }
    g->mix.assign(OGG_HALF_BYTES, 0); // two halves of 8192 samples
    alGenSources(1, &g->source);
    // Silent until SyncStep starts the group. The two settings below take the mix out of the room,
    // so neither distance nor position changes it.
    alSourcef(g->source, AL_GAIN, 0.0f);
    alSourcei(g->source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(g->source, AL_NON_POSITIONAL, 1);
    alGenBuffers(2, g->buffers);
    g->snapshot.assign(g->channels.size(), 0);
    // The thread gets a plain pointer, taken before ownership moves to the table. It stays valid
    // when the table grows, as only the unique_ptrs move.
    OggSyncGroup* raw = g.get();
    m_groups[slot] = std::move(g);
    if (m_polling)
        raw->polled = true;
    else if (!raw->thread.Start(&SyncThreadMain, raw, "Ogg Sync Thread", 0))
    {
        g_MainConsole->Output("Error %d creating ogg thread\n", raw->thread.LastError());
        // Without a thread the group is emptied but keeps its slot and index; accepting is now
        // false, so PlaySound refuses sounds for it.
        ReleaseGroup(*raw);
    }
    else
        raw->threadStarted = true;
    return int32_t(slot);
}

void COggAudio::DestroySyncGroup(int32_t index)
{
    OggSyncGroup* g = Group(index);
    if (!g) return;
    ReleaseGroup(*g);
    m_groups[size_t(index)].reset();
}

void COggAudio::StartSyncGroup(int32_t index)
{
    OggSyncGroup* g = Group(index);
    // A group without sounds is ignored. Otherwise this only leaves a request: the next step opens
    // the sounds and starts the source.
    if (!g || g->added == 0) return;
    MutexGuard guard(g->lock);
    g->reqStart = true;
    g->playing = true;
}

void COggAudio::StopSyncGroup(int32_t index)
{
    OggSyncGroup* g = Group(index);
    if (!g) return;
    MutexGuard guard(g->lock);
    g->reqStop = true;
    g->playing = false;
}

void COggAudio::PauseSyncGroup(int32_t index)
{
    if (OggSyncGroup* g = Group(index))
    {
        MutexGuard guard(g->lock);
        g->reqPause = true;
    }
}

void COggAudio::ResumeSyncGroup(int32_t index)
{
    if (OggSyncGroup* g = Group(index))
    {
        MutexGuard guard(g->lock);
        g->reqResume = true;
    }
}

bool COggAudio::SyncGroupIsPlaying(int32_t index)
{
    OggSyncGroup* g = Group(index);
    return g && g->playing;
}

double COggAudio::SyncGroupGetPosition(int32_t index)
{
    OggSyncGroup* g = Group(index);
    if (!g) return -1.0;
    int32_t rate = 44100;
    if (!g->channels.empty() && g->channels[0]->pendingSound)
    {
        cAudio_Sound* s = g->channels[0]->pendingSound;
        // The first sound's rate turns frames into seconds. It may be unknown until the sound has
        // been opened once, so GetSoundInfo reads it; 44100 is used when that fails.
        if (s->sampleRate <= 0) GetSoundInfo(s);
        if (s->sampleRate > 0) rate = s->sampleRate;
    }
    float offset = 0.0f;
    alGetSourcef(g->source, AL_SAMPLE_OFFSET, &offset);
    int64_t pos;
    {
        MutexGuard guard(g->lock);
        pos = g->position;
    }
    return (double(pos) + offset) / rate;
}

void COggAudio::DrawDebug()
{
    if (m_debugGroup == -1) return;
    const int32_t inUse =
        int32_t(std::count_if(m_groups.begin(), m_groups.end(), [](const auto& g) { return g != nullptr; }));
    const float line = float(DebugOverlay_LineHeight());
    float y = 100.0f;
    OggSyncGroup* g = Group(m_debugGroup);
    if (!g)
    {
        DebugOverlay_DrawTextOutlined(10, y, 0xFF000000u, 0xFFFFFFFFu, "Audio Sync Count %d", inUse);
        return;
    }
    MutexGuard guard(g->lock);
    DebugOverlay_DrawTextOutlined(10, y, 0xFF000000u, 0xFFFFFFFFu,
                                  "Audio Sync Count %d Debug %d, %d channels, %d fails", inUse, m_debugGroup, g->added,
                                  g->underruns);
    y += line;
    // The group's two buffers, the one playing marked at the source's sample offset.
    ALint queued = 0, offset = 0;
    if (g->source)
    {
        alGetSourcei(g->source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(g->source, AL_SAMPLE_OFFSET, &offset);
    }
    const int32_t frameBytes = g->format == AL_FORMAT_STEREO16 ? 4 : 2;
    const int32_t framesPerHalf = OGG_HALF_BYTES / frameBytes;
    for (int32_t b = 0; b < 2; ++b)
    {
        const float x = 10.0f + 105.0f * float(b);
        DebugOverlay_DrawRect(x, y, 100.0f, line - 2.0f, b == g->half ? 0xFF404040u : 0xFF202020u);
        DebugOverlay_DrawTextFormatted(x + 2.0f, y, 0xFF0000FFu, "%u", g->buffers[b]);
    }
    // The offset is folded into one half and scaled to the 100-wide box: with 4096 frames a half,
    // 5120 % 4096 = 1024 lands 25 from its left edge.
    if (queued > 0 && framesPerHalf > 0)
        DebugOverlay_DrawRect(10.0f + float(offset % framesPerHalf) * 100.0f / float(framesPerHalf), y, 2.0f,
                              line - 2.0f, 0xFFFFFFFFu);
    y += line;
    DebugOverlay_DrawTextOutlined(10, y, 0xFF000000u, 0xFFFFFFFFu, "%d buffers queued", int32_t(queued));
    y += line;
    for (size_t c = 0; c < g->channels.size() && int32_t(c) < g->added; ++c)
    {
        SOggChannel& ch = *g->channels[c];
        ALint state = AL_INITIAL;
        if (g->source) alGetSourcei(g->source, AL_SOURCE_STATE, &state);
        // The decoder may be queried only while it is open, which a state of Open or above tells.
        const bool open = ch.sound && ch.state.load() >= Open;
        const long long total = open && (state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED)
                                    ? (long long)ov_pcm_total(&ch.vf, -1)
                                    : 0;
        const long long length = open ? (long long)ov_pcm_total(&ch.vf, -1) : 0;
        const bool audible = ch.sound && ch.sound->gain > 0.01f;
        // The colour follows the source's state, which all sounds of the group share; while it
        // plays, a sound with a gain of 0.01 or less gets a colour of its own.
        uint32_t colour = 0xFF808080u;
        if (state == AL_PLAYING)
            colour = audible ? 0xFFFFFFFFu : 0xFF80FFFFu;
        else if (state == AL_PAUSED)
            colour = 0xFF00FFFFu;
        else if (state == AL_STOPPED)
            colour = 0xFF0000FFu;
        DebugOverlay_DrawTextOutlined(10, y, 0xFF000000u, colour,
                                      "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", int32_t(c),
                                      ch.sound ? ch.sound->name.c_str() : "NULL", total, ch.channels, ch.rate, length,
                                      length > 0 ? (long long)(g->position % length) : 0LL);
        y += line;
    }
}
