// Buffer sounds and play queues over real byte buffers, mixed offline: the
// samples that come out, the buffer held in place, the refusals, and the
// queue's events and reserved voice.
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "FrontEndFixture.h"
#include "Support/Async.h"
#include "Support/DS_Map.h"
#include "Value/Value_Error.h"

#include <cmath>
#include <cstring>

namespace
{

// Known samples are written into byte buffers, played as buffer sounds or through a play queue,
// and looked for in blocks the tests pull from the device themselves. The fixture supplies the
// steps: MakeBuffer and Pattern prepare the input, MixOut renders and moves on, and FitError finds
// where the output lies in the input. The reference count of each byte buffer shows who still
// holds it, and PendingEvents shows what a queue has reported. Since nothing plays by itself, the
// number of frames mixed decides how far a sound has got.
struct PlaybackEvent
{
    int32_t event;
    int32_t queueId;
    int32_t bufferId;
    int32_t shutdown;
};

// A missing key gives -999, which cannot pass for a real id or for a shutdown flag of 0.
double MapNumber(int32_t map, const char* key)
{
    RValue k;
    k.SetString(key);
    const DsMapEntry* e = DsMap_Get(map)->Find(k);
    k.Free();
    return e ? e->value.ToReal() : -999.0;
}

class BufferSounds : public AudioFrontEnd
{
  protected:
    void SetUp() override
    {
        AudioFrontEnd::SetUp();
        gamedata::GameDataWriter w;
        // The one sound in the game data, index 0; the voice test plays it to compete with a
        // queue.
        AddWavSound(w, "snd", 1.0);
        Load(w);
        Tick();
    }
    void TearDown() override
    {
        // Audio goes down first because its buffer sounds hold references to the byte buffers
        // freed at the end.
        AudioFrontEnd::TearDown();
        Async_DropPending();
        Buffer_FreeAll();
    }

    // A fixed buffer holding the bytes (used size = their count).
    static int32_t MakeBuffer(const std::vector<uint8_t>& bytes, int32_t kind = 0)
    {
        const int32_t h = Buffer_Create(int32_t(bytes.size()), kind, 1);
        // The write is what gives the buffer its used size. An empty vector is skipped, as its
        // data() may be null.
        if (!bytes.empty()) Buffer_WriteDataByIndex(h, bytes.data(), int32_t(bytes.size()));
        return h;
    }
    static std::vector<uint8_t> S16(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> out(samples.size() * 2);
        std::memcpy(out.data(), samples.data(), out.size());
        return out;
    }
    // A sequence no shifted copy of itself matches (so the offset is found once).
    static std::vector<int16_t> Pattern(size_t n, double freq, double seed)
    {
        // The two sines add up to at most 20000, so the cast to 16 bits does not overflow.
        std::vector<int16_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = int16_t(12000 * std::sin(freq * double(i) + seed) + 8000 * std::sin(0.0137 * double(i * i % 977)));
        return v;
    }
    // One mixed block as floats, whatever sample format the output device takes.
    std::vector<float> MixOut(int32_t frames)
    {
        const size_t count = size_t(frames) * size_t(g_Audio.device->outputChannels);
        std::vector<float> out(count);
        // A 16-bit device is mixed into integers and scaled by 32768, so the tests compare in the
        // range -1 to 1 either way.
        if (AL_FormatBytes(g_Audio.device->format) == 2)
        {
            std::vector<int16_t> wide(count);
            aluMixData(g_Audio.device, wide.data(), frames);
            for (size_t i = 0; i < count; ++i)
                out[i] = float(wide[i]) / 32768.0f;
        }
        else
            aluMixData(g_Audio.device, out.data(), frames);
        // Moves the sources past the block just mixed, so that calls in a row give consecutive
        // pieces of sound.
        aluAdvanceSources(g_Audio.device, frames);
        return out;
    }
    // Finds where channel c of the mixed block lines up with the expected
    // samples (scaled by one gain) and returns the largest error after that
    // fit, so a sample that is lost, repeated or altered shows.
    static double FitError(const std::vector<float>& mixed, int c, const std::vector<double>& expected, size_t from,
                           size_t count, size_t* offset)
    {
        // If no offset fits, this large value is returned and fails the caller's bound; *offset is
        // then left as it was.
        double best = 1e9;
        // Each possible start is tried: 4096 expected samples and a block of 1024 give offsets 0
        // to 3072.
        for (size_t o = 0; o + count <= expected.size(); ++o)
        {
            double xy = 0, xx = 0;
            for (size_t j = 0; j < count; ++j)
            {
                xy += expected[o + j] * mixed[(from + j) * 2 + size_t(c)];
                xx += expected[o + j] * expected[o + j];
            }
            // The least-squares gain for this offset. If the mix is the input at half volume, k is
            // 0.5 at the right offset and the differences below come out near zero.
            const double k = xx > 0 ? xy / xx : 0;
            // Silence would fit anything with a gain near 0 and almost no error, so weak gains are
            // rejected.
            if (k < 0.3) continue;
            double err = 0;
            for (size_t j = 0; j < count; ++j)
            {
                const double d = std::fabs(mixed[(from + j) * 2 + size_t(c)] - k * expected[o + j]);
                err = d <= err ? err : d; // a NaN sample counts as the largest error
            }
            // A NaN in the block makes k and err NaN as well; the comparison is then false and
            // best keeps its failing value.
            if (err < best)
            {
                best = err;
                *offset = o;
            }
        }
        return best;
    }
    static std::vector<PlaybackEvent> PendingEvents()
    {
        std::vector<PlaybackEvent> out;
        // The requests are read without being taken off the list, so a second call sees the
        // earlier events again with newer ones behind them.
        for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
        {
            int32_t map = -1;
            const int32_t ev = r->process(r, r->userData, &map);
            // A request that hands over no map carries nothing to record.
            if (map < 0) continue;
            out.push_back({ev, int32_t(MapNumber(map, "queue_id")), int32_t(MapNumber(map, "buffer_id")),
                           int32_t(MapNumber(map, "queue_shutdown"))});
        }
        return out;
    }
    static bool NoBufferSounds()
    {
        for (auto& s : g_Audio.bufferSounds)
            if (s) return false;
        return true;
    }
};

TEST_F(BufferSounds, APlayedBufferSoundMixesTheBuffersOwnSamples)
{
    // Stereo s16 at the device's rate: each output side carries its own input
    // side, in order, with one gain.
    const size_t frames = 4096;
    // The sides differ in frequency and phase, so swapped or blended channels would not fit.
    const auto left = Pattern(frames, 0.031, 0.0), right = Pattern(frames, 0.047, 1.3);
    std::vector<int16_t> interleaved;
    for (size_t i = 0; i < frames; ++i)
    {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    const int32_t h = MakeBuffer(S16(interleaved));
    // Type 4 is s16 and channel kind 1 is stereo; offset 0 with length 0 takes the whole buffer.
    const int32_t id = Audio_CreateBufferSound(h, 4, 48000, 0, 0, 1);
    ASSERT_EQ(id, AUDIO_BUFFER_SOUND_BASE);

    EXPECT_NEAR(Audio_SoundLength(id), double(frames) / 48000.0, 1e-6);
    AudioPlayRequest r;
    r.InitPlain(id, 1, false);
    ASSERT_GT(r.Play(), 0);
    MixOut(512); // past any start ramp
    // 512 and 1024 frames stay well inside the 4096, so the end of the sound is not in this block.
    const auto mixed = MixOut(1024);
    std::vector<double> l(frames), rr(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        l[i] = left[i] / 32768.0;
        rr[i] = right[i] / 32768.0;
    }
    size_t ol = 0, orr = 0;
    // The bound is about six and a half 16-bit steps of 1/32768: room for rounding, not for a
    // wrong sample.
    EXPECT_LT(FitError(mixed, 0, l, 0, 1024, &ol), 2e-4);
    EXPECT_LT(FitError(mixed, 1, rr, 0, 1024, &orr), 2e-4);
    // Equal offsets show that left and right come from the same frame.
    EXPECT_EQ(ol, orr);
}

TEST_F(BufferSounds, AMonoBufferSoundMixesToBothSides)
{
    const size_t frames = 4096;
    const auto samples = Pattern(frames, 0.031, 0.0);
    // Channel kind 0 is mono: the 4096 samples are as many frames, and both outputs are fitted
    // against the same list.
    const int32_t id = Audio_CreateBufferSound(MakeBuffer(S16(samples)), 4, 48000, 0, 0, 0);
    ASSERT_GE(id, AUDIO_BUFFER_SOUND_BASE);
    AudioPlayRequest r;
    r.InitPlain(id, 1, false);
    ASSERT_GT(r.Play(), 0);
    MixOut(512);
    const auto mixed = MixOut(1024);
    std::vector<double> m(frames);
    for (size_t i = 0; i < frames; ++i)
        m[i] = samples[i] / 32768.0;
    size_t o0 = 0, o1 = 0;
    EXPECT_LT(FitError(mixed, 0, m, 0, 1024, &o0), 2e-4);
    EXPECT_LT(FitError(mixed, 1, m, 0, 1024, &o1), 2e-4);
    EXPECT_EQ(o0, o1);
}

TEST_F(BufferSounds, EightBitBufferSoundsMixTheirUnsignedSamples)
{
    // buffer_u8 data: 128 is silence, each side keeps its own samples.
    const size_t frames = 4096;
    for (const int32_t channelKind : {0, 1})
    {
        const int32_t channels = channelKind == 1 ? 2 : 1;
        const auto left = Pattern(frames, 0.031, 0.0), right = Pattern(frames, 0.047, 1.3);
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < frames; ++i)
        {
            // The shift keeps the high byte and 128 moves it into the unsigned range: -12000
            // becomes -47 and is stored as 81.
            bytes.push_back(uint8_t((left[i] >> 8) + 128));
            if (channels == 2) bytes.push_back(uint8_t((right[i] >> 8) + 128));
        }
        const int32_t id = Audio_CreateBufferSound(MakeBuffer(bytes), 1, 48000, 0, 0, channelKind);
        ASSERT_GE(id, AUDIO_BUFFER_SOUND_BASE);
        // The length is the same for both kinds, because stereo has twice the bytes and twice the
        // bytes per frame.
        EXPECT_NEAR(Audio_SoundLength(id), double(frames) / 48000.0, 1e-6);
        AudioPlayRequest r;
        r.InitPlain(id, 1, false);
        ASSERT_GT(r.Play(), 0);
        MixOut(512);
        const auto mixed = MixOut(1024);
        std::vector<double> l(frames), rr(frames);
        for (size_t i = 0; i < frames; ++i)
        {
            // The expected value is the signed high byte over 128, so a stored 81 should mix as
            // -47/128, about -0.367, times the gain.
            l[i] = double((left[i] >> 8)) / 128.0;
            rr[i] = channels == 2 ? double((right[i] >> 8)) / 128.0 : l[i];
        }
        size_t ol = 0, orr = 0;
        EXPECT_LT(FitError(mixed, 0, l, 0, 1024, &ol), 2e-4) << "channels " << channels;
        EXPECT_LT(FitError(mixed, 1, rr, 0, 1024, &orr), 2e-4) << "channels " << channels;
        EXPECT_EQ(ol, orr);
        // Playback is stopped before the sound is freed, so the stereo round starts with nothing
        // left over from the mono one.
        Audio_StopAll(true);
        EXPECT_EQ(Audio_FreeBufferSound(id), 1);
    }
}

TEST_F(BufferSounds, AReferencedBufferNeverMovesAndIsReleasedWithItsSound)
{
    const int32_t h = MakeBuffer(S16(Pattern(96000, 0.01, 0)));
    IBuffer* b = Buffer_Get(h);
    const uint8_t* data = b->Data();
    const int32_t id = Audio_CreateBufferSound(h, 4, 96000, 0, 0, 1);
    ASSERT_GE(id, 0);
    EXPECT_NEAR(Audio_SoundLength(id), 1.0, 1e-6); // 192,000 bytes of s16 stereo at the clamped 48 kHz
    EXPECT_EQ(b->m_refCount, 1);
    // While a sound refers to the buffer, neither growing nor shrinking takes effect; the sound
    // reads these bytes in place.
    b->Resize(400000);
    b->Resize(16);
    EXPECT_EQ(b->Data(), data);
    EXPECT_EQ(b->Capacity(), 192000);

    EXPECT_EQ(Audio_FreeBufferSound(id), 1);
    // The second call finds no such sound and answers 0, without lowering the reference count
    // again.
    EXPECT_EQ(Audio_FreeBufferSound(id), 0);
    EXPECT_EQ(b->m_refCount, 0);
    // With the last reference gone the same request is carried out.
    b->Resize(16);
    EXPECT_EQ(b->Capacity(), 16);
}

TEST_F(BufferSounds, UnsuitableRequestsAreRefusedAndLeaveNothingBehind)
{
    // 1001 is odd on purpose: it cannot be divided into 16-bit samples, which the "odd s16 length"
    // case relies on.
    const int32_t fixed = MakeBuffer(std::vector<uint8_t>(1001, 128));
    const int32_t grow = MakeBuffer(std::vector<uint8_t>(100, 128), 1);
    // Has room for 100 bytes but none written, so its used size is 0.
    const int32_t empty = Buffer_Create(100, 0, 1);
    struct Case
    {
        // The flag at the end separates requests that raise a script error from those that just
        // answer -1. "Past the used size" asks for 100 + 902 = 1002 of 1001 bytes, and the huge
        // offset plus its length exceeds 32 bits signed.
        const char* what;
        int32_t buffer, type, offset, length, kind;
        bool runtimeError;
    } cases[] = {
        {"s32 samples", fixed, 6, 0, 0, 0, true},     {"no such buffer", 999, 1, 0, 0, 0, false},
        {"grow buffer", grow, 1, 0, 0, 0, false},     {"empty buffer", empty, 1, 0, 0, 0, false},
        {"channel kind 3", fixed, 1, 0, 0, 3, true},  {"past the used size", fixed, 1, 100, 902, 0, false},
        {"odd s16 length", fixed, 4, 0, 0, 0, false}, {"huge offset", fixed, 1, 0x7FFFFFF0, 100, 0, false},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so an error raised by one does not count for the next.
        g_ErrorFlag = false;
        {
            ErrorSuppressScope quiet;
            EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.type, 44100, c.offset, c.length, c.kind), -1) << c.what;
            EXPECT_EQ(g_ErrorFlag, c.runtimeError) << c.what;
        }
        EXPECT_TRUE(NoBufferSounds()) << c.what;
        // A refused request must not keep a reference, or the buffer would stay locked in size.
        EXPECT_EQ(Buffer_Get(fixed)->m_refCount, 0) << c.what;
    }
    // Offset below 0 counts as 0; offset 100 with length 0 takes the rest.
    const int32_t a = Audio_CreateBufferSound(fixed, 1, 4000, -10, 1001, 0);
    const int32_t b = Audio_CreateBufferSound(fixed, 1, 8000, 100, 0, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The requested 4000 Hz is raised to 8000, so 1001 bytes last about 0.125 s. The second sound
    // has 1001 - 100 = 901 left.
    EXPECT_NEAR(Audio_SoundLength(a), 1001.0 / 8000.0, 1e-6);
    EXPECT_NEAR(Audio_SoundLength(b), 901.0 / 8000.0, 1e-6);
    // Two sounds may share one buffer, and each holds its own reference.
    EXPECT_EQ(Buffer_Get(fixed)->m_refCount, 2);

    ErrorSuppressScope quiet;
    EXPECT_EQ(Audio_CreatePlayQueue(4, 44100, 5), -1);
    EXPECT_EQ(Audio_CreatePlayQueue(8, 44100, 0), -1);
    EXPECT_EQ(Audio_QueueSound(150000, fixed, 0, 0), -1);
    const int32_t q = Audio_CreatePlayQueue(1, 500, 0);
    // A queue has a lower limit of its own: 500 becomes 1000, not the 8000 seen above.
    EXPECT_EQ(Audio_FindSound(q)->sampleRate, 1000);
    EXPECT_EQ(Audio_QueueSound(q, grow, 0, 0), -1);
    EXPECT_EQ(Audio_QueueVoice(q), nullptr); // no partial entry
}

TEST_F(BufferSounds, AQueuePlaysItsBuffersInOrderAndHandsEachBack)
{
    const auto a = Pattern(600, 0.05, 0.2), b = Pattern(600, 0.021, 2.0);
    const int32_t ha = MakeBuffer(S16(a)), hb = MakeBuffer(S16(b));
    const int32_t q = Audio_CreatePlayQueue(4, 48000, 0);
    ASSERT_EQ(q, AUDIO_QUEUE_BASE);
    const int32_t v1 = Audio_QueueSound(q, ha, 0, 0);
    const int32_t v2 = Audio_QueueSound(q, hb, 0, 0);
    ASSERT_GT(v1, 0);
    // Both buffers wait on the one voice that the first call reserved for the queue.
    EXPECT_EQ(v1, v2);
    // The reference is taken when the buffer is queued, before anything plays.
    EXPECT_EQ(Buffer_Get(ha)->m_refCount, 1);

    AudioPlayRequest r;
    r.InitPlain(q, 1, false);
    ASSERT_GT(r.Play(), 0);
    MixOut(64);
    // The first 64 frames are skipped, and this block ends at frame 1088 of 1200, so the change of
    // buffer at frame 600 falls within it.
    const auto mixed = MixOut(1024);
    std::vector<double> both;
    for (int16_t s : a)
        both.push_back(s / 32768.0);
    for (int16_t s : b)
        both.push_back(s / 32768.0);
    size_t o = 0;
    // Across the join of the two buffers: nothing lost or doubled.
    EXPECT_LT(FitError(mixed, 0, both, 0, 1024, &o), 2e-4);
    // Runs past frame 1200, so both buffers are finished when Tick collects them.
    MixOut(1024);
    Tick();
    const auto events = PendingEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, ASYNC_EVENT_AUDIO_PLAYBACK);
    EXPECT_EQ(events[0].queueId, q);
    EXPECT_EQ(events[0].bufferId, ha);
    EXPECT_EQ(events[1].bufferId, hb);
    // Zero marks a buffer handed back because it was played, in contrast to the one returned below
    // when the queue is freed.
    EXPECT_EQ(events[0].shutdown, 0);
    EXPECT_EQ(events[1].shutdown, 0);
    EXPECT_TRUE(NoBufferSounds());
    EXPECT_EQ(Buffer_Get(ha)->m_refCount, 0);
    EXPECT_EQ(Buffer_Get(hb)->m_refCount, 0);

    // Buffers queued later play on the same voice; freeing the queue hands the
    // unplayed ones back with the shutdown flag.
    EXPECT_EQ(Audio_QueueSound(q, ha, 0, 0), Audio_QueueVoice(q)->voiceId);
    r.InitPlain(q, 1, false);
    ASSERT_GT(r.Play(), 0);
    EXPECT_EQ(Audio_FreePlayQueue(q), 1);
    EXPECT_EQ(Audio_FreePlayQueue(q), 0);
    const auto after = PendingEvents();
    // The two earlier events are still on the list, so the new one is at index 2.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].bufferId, ha);
    EXPECT_EQ(after[2].shutdown, 1);
    EXPECT_TRUE(NoBufferSounds());
}

TEST_F(BufferSounds, AQueueKeepsItsVoiceAndFreeingAQueuedSoundUnqueuesIt)
{
    const int32_t ha = MakeBuffer(S16(Pattern(600, 0.05, 0.2))), hb = MakeBuffer(S16(Pattern(600, 0.02, 1)));
    // Leaves room for at most one voice more than the pool has now, so that the plays below must
    // compete for voices.
    g_Audio.voiceLimit = int32_t(g_Audio.voices.size()) + 1;
    const int32_t q = Audio_CreatePlayQueue(4, 48000, 0);
    ASSERT_GT(Audio_QueueSound(q, ha, 0, 0), 0);
    ASSERT_GT(Audio_QueueSound(q, hb, 0, 0), 0);
    CNoise* reserved = Audio_QueueVoice(q);
    ASSERT_NE(reserved, nullptr);
    // Every other voice busy: a play of another sound, even of a higher
    // priority, does not take the queue's unstarted voice.
    for (auto& v : g_Audio.voices)
        if (v.get() != reserved)
        {
            AudioPlayRequest busy;
            // Looping and of high priority, so these voices stay taken while the last play looks
            // for one.
            busy.InitPlain(0, 1000, true);
            busy.Play();
        }
    AudioPlayRequest other;
    other.InitPlain(0, 1000, false);
    other.Play();
    EXPECT_EQ(Audio_QueueVoice(q), reserved);
    // The voice is reserved but has not started, the state in which it could be mistaken for a
    // free one.
    EXPECT_FALSE(reserved->active);
    ALsource* src = g_Audio.context->Source(Audio_VoiceSource(reserved));
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->queue.size(), 2u);

    // The first buffer's sound freed: off the source queue, its buffer free.
    EXPECT_EQ(Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE), 1);
    EXPECT_EQ(src->queue.size(), 1u);
    EXPECT_EQ(Buffer_Get(ha)->m_refCount, 0);
    // A queue never played hands its buffers back without events.
    EXPECT_EQ(Audio_FreePlayQueue(q), 1);
    EXPECT_TRUE(PendingEvents().empty());
    // Freeing the queue released hb although no event told of it.
    EXPECT_EQ(Buffer_Get(hb)->m_refCount, 0);
    EXPECT_TRUE(NoBufferSounds());
}

} // namespace
