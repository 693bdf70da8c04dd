// The device layer's rules: property ranges, the error word, buffer data checks, queues, reuse of sources, WAV
// images, and what the mixer makes of positions, loops and 16-bit outputs.
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Drives the AL calls directly on an offline context, with no front end and no output thread, so
// time passes only when a test calls Mix. Tests create sources and buffers through the helpers,
// change them with the public calls, and then read back states, errors or the mixed samples. Some
// look into the context's source records where the public getters give a different value. gtest
// builds a new fixture for each test, so no source, buffer or error carries over.
class DeviceLayer : public testing::Test
{
  protected:
    OfflineContext ctx;

    ALuint NewSource()
    {
        ALuint s = 0;
        alGenSources(1, &s);
        return s;
    }
    ALuint NewBuffer(const std::vector<int16_t>& frames, ALenum format = AL_FORMAT_MONO16, int32_t rate = 48000)
    {
        ALuint b = 0;
        alGenBuffers(1, &b);
        // The samples are kept in m_data, so the pointer given to alBufferData stays valid even if
        // the layer reads from it later. Growing the outer vector moves the inner ones without
        // relocating their samples. The size passed is in bytes, two per 16-bit sample.
        m_data.push_back(frames);
        alBufferData(b, format, m_data.back().data(), ALsizei(frames.size() * 2), rate);
        return b;
    }
    ALint State(ALuint s)
    {
        ALint v = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &v);
        return v;
    }
    // Produces one block as interleaved left and right floats, so frame n lies at 2n and 2n + 1.
    // The sources are advanced by the same count after the block is mixed; both steps are needed
    // for playback to move on to the next block.
    std::vector<float> Mix(int32_t frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        aluMixData(ctx.device.get(), out.data(), frames);
        aluAdvanceSources(ctx.device.get(), frames);
        return out;
    }

  private:
    std::vector<std::vector<int16_t>> m_data;
};

TEST_F(DeviceLayer, ErrorWordIsReadAndClearedOnce)
{
    // The refused value sets the error word, the first read returns and clears it, and the second
    // read finds nothing. An accepted call then leaves it clear.
    alDistanceModel(0xD009);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alDistanceModel(AL_NONE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(DeviceLayer, PropertyRangesAreChecked)
{
    ALuint s = NewSource();
    struct Case
    {
        ALenum property;
        float value;
        ALenum error;
    };
    // NAN needs its own case because it fails every ordered comparison and could slip past a plain
    // range test. AL_CHANNELS belongs to buffers, so on a source it is a wrong name, not a wrong
    // value. A rolloff of 0 is the accepted lower edge.
    const Case cases[] = {
        {AL_PITCH, -1.0f, AL_INVALID_VALUE},
        {AL_GAIN, -0.1f, AL_INVALID_VALUE},
        {AL_MAX_GAIN, 1.5f, AL_INVALID_VALUE},
        {AL_CONE_INNER_ANGLE, 361.0f, AL_INVALID_VALUE},
        {AL_REFERENCE_DISTANCE, NAN, AL_INVALID_VALUE},
        {AL_DOPPLER_FACTOR, 2.0f, AL_INVALID_VALUE},
        {AL_CHANNELS, 1.0f, AL_INVALID_ENUM},
        {AL_ROLLOFF_FACTOR, 0.0f, AL_NO_ERROR},
    };
    for (const Case& c : cases)
    {
        alSourcef(s, c.property, c.value);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.property;
    }
    float pitch = 0.0f;
    alGetSourcef(s, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.0f); // the refused -1 left it
    // Zero is treated differently from a negative pitch: it is raised to 0.001 instead of leaving
    // the old value in place.
    alSourcef(s, AL_PITCH, 0.0f);
    alGetSourcef(s, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.001f);
    alSourcei(s, AL_LOOPING, 2);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    ALint v = 0;
    alGetSourcei(12345, AL_SOURCE_STATE, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetSourcei(s, AL_SOURCE_STATE, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

TEST_F(DeviceLayer, GainReadsBackOnlyAfterABlockIsMixed)
{
    ALuint s = NewSource();
    alSourcei(s, AL_BUFFER, ALint(NewBuffer(std::vector<int16_t>(4800, 1000))));
    alSourcef(s, AL_GAIN, 0.5f);
    float g = 0.0f;
    alGetSourcef(s, AL_GAIN, &g);
    // The setter stores a target gain, and the getter reports the gain in use, which is still the
    // initial 1 until a block has been mixed.
    EXPECT_FLOAT_EQ(g, 1.0f);
    alSourcePlay(s);
    Mix(64);
    alGetSourcef(s, AL_GAIN, &g);
    EXPECT_FLOAT_EQ(g, 0.5f);
}

TEST_F(DeviceLayer, BufferPropertyOnlyWhileStoppedAndReadsAsAFlag)
{
    ALuint s = NewSource();
    ALuint b = NewBuffer({1, 2, 3, 4});
    alSourcei(s, AL_BUFFER, ALint(b));
    ALint v = 0;
    alGetSourcei(s, AL_BUFFER, &v);
    // The getter answers 1 for "has a buffer" and 0 for none, so its result must not be used as a
    // buffer name.
    EXPECT_EQ(v, 1);
    alSourcePlay(s);
    // Detaching is refused while the source plays, and the buffer stays attached; the same call
    // succeeds after the stop.
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcei(s, AL_BUFFER, &v);
    EXPECT_EQ(v, 1);
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alGetSourcei(s, AL_BUFFER, &v);
    EXPECT_EQ(v, 0);
}

TEST_F(DeviceLayer, BufferDataChecksSizeAndFormat)
{
    std::vector<uint8_t> bytes(1001);
    ALuint b = 0;
    alGenBuffers(1, &b);
    // A 16-bit stereo frame takes 4 bytes, so 1001 bytes leave a partial frame, while the 1000
    // accepted below make 250 whole ones. The refused calls leave the buffer usable.
    alBufferData(b, AL_FORMAT_STEREO16, bytes.data(), 1001, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alBufferData(b, AL_FORMAT_QUAD16, bytes.data(), 1000, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alBufferData(b, AL_FORMAT_MONO16, bytes.data(), 0, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alBufferData(b, AL_FORMAT_STEREO16, bytes.data(), 1000, 22050);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    ALint v = 0;
    alGetBufferi(b, AL_BITS, &v);
    EXPECT_EQ(v, 16);
    alGetBufferi(b, AL_CHANNELS, &v);
    EXPECT_EQ(v, 2);
    alGetBufferi(b, AL_SIZE, &v);
    EXPECT_EQ(v, 1000);
}

TEST_F(DeviceLayer, UnqueueNeedsEnoughProcessedBuffers)
{
    ALuint s = NewSource();
    ALuint b[2] = {NewBuffer(std::vector<int16_t>(10, 0)), NewBuffer(std::vector<int16_t>(10, 0))};
    alSourceQueueBuffers(s, 2, b);
    alSourcePlay(s);
    // The 12 frames take all 10 of the first buffer and 2 of the second, so one buffer counts as
    // processed.
    Mix(12); // the first buffer is used up
    ALint processed = 0;
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 1);
    ALuint out[2] = {};
    // Asking for more than the processed count fails as a whole: not even the finished buffer is
    // removed, so the queue still holds 2.
    alSourceUnqueueBuffers(s, 2, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    ALint queued = 0;
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 2);
    alSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(out[0], b[0]);
    // 8 frames remain in the second buffer, so a block of 20 runs past the end and stops the
    // source.
    Mix(20);
    EXPECT_EQ(State(s), AL_STOPPED);
}

TEST_F(DeviceLayer, QueuedBufferOfAnotherSampleSizeIsReadInItsOwnFormat)
{
    // A float buffer queued before an 8-bit one of the same channel count: the block that reaches the float
    // buffer's end stops there (neither the end's second tap nor the frames after it read the 8-bit bytes as floats);
    // the next block plays the 8-bit buffer as 8-bit samples.
    ALuint s = NewSource();
    // A relative source without a distance model keeps its level independent of the listener, so
    // the samples of both blocks can be compared.
    alSourcei(s, AL_SOURCE_RELATIVE, 1);
    alSourcei(s, AL_DISTANCE_MODEL, AL_NONE);
    std::vector<float> half(10, 0.5f);
    std::vector<uint8_t> loud(64, 0xFF);
    ALuint b[2] = {};
    alGenBuffers(2, b);
    alBufferData(b[0], AL_FORMAT_MONO_FLOAT32, half.data(), ALsizei(half.size() * 4), 48000);
    alBufferData(b[1], AL_FORMAT_MONO8, loud.data(), ALsizei(loud.size()), 48000);
    alSourceQueueBuffers(s, 2, b);
    alSourcePlay(s);
    const std::vector<float> first = Mix(32);
    const std::vector<float> second = Mix(16);
    // The 10 float frames fill 20 interleaved output values; the remaining 22 frames of the block
    // must be silent.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], i < 20 ? first[0] : 0.0f) << "frame " << i / 2;
    EXPECT_GT(first[0], 0.1f);
    // An 8-bit sample of 0xFF stands for (255 - 128) / 128 = 127/128. The first block shows what
    // 0.5 becomes at the output, so dividing by 0.5 gives the expected level without repeating the
    // panning gain.
    for (float v : second)
        EXPECT_FLOAT_EQ(v, first[0] * (127.0f / 128.0f) / 0.5f);
}

TEST_F(DeviceLayer, StopKeepsThePositionAndOffsetsReadZeroWhileStopped)
{
    ALuint s = NewSource();
    alSourcei(s, AL_BUFFER, ALint(NewBuffer(std::vector<int16_t>(4800, 0))));
    alSourcePlay(s);
    Mix(100);
    alSourceStop(s);
    // Starting from -1 proves that the getter really wrote the 0.
    ALint off = -1;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &off);
    EXPECT_EQ(off, 0);
    // Playing again continues at frame 100 instead of the start, so code that wants a restart
    // cannot rely on stop followed by play.
    alSourcePlay(s);
    alGetSourcei(s, AL_SAMPLE_OFFSET, &off);
    EXPECT_EQ(off, 100);
}

TEST_F(DeviceLayer, DeletedSourcesComeBackWithTheirNameAndProperties)
{
    ALuint s = NewSource();
    alSourcef(s, AL_GAIN, 0.25f);
    alSource3f(s, AL_POSITION, 1, 2, 3);
    alSourcePause(s);
    alDeleteSources(1, &s);
    // A deleted source is handed out again with its old name, state and properties. Whoever takes
    // a new source must therefore set everything it depends on. The gain is read from the record
    // because the getter would show the gain in use, not the stored target.
    ALuint again = NewSource();
    EXPECT_EQ(again, s);
    EXPECT_EQ(State(again), AL_PAUSED);
    EXPECT_FLOAT_EQ(ctx.context->Source(again)->targetGain, 0.25f);
    EXPECT_FLOAT_EQ(ctx.context->Source(again)->position[2], 3.0f);
}

TEST_F(DeviceLayer, DeletingAPlayingBufferLeavesNoSourcePointingAtIt)
{
    ALuint s = NewSource();
    ALuint b = NewBuffer(std::vector<int16_t>(4800, 1000));
    alSourcei(s, AL_BUFFER, ALint(b));
    alSourcePlay(s);
    alDeleteBuffers(1, &b);
    // Deletion also clears the source's current buffer, so the next block has no freed samples to
    // read; mixing that block is what brings the source to stopped.
    EXPECT_EQ(ctx.context->Source(s)->current, nullptr);
    Mix(64); // nothing to read
    EXPECT_EQ(State(s), AL_STOPPED);
}

TEST_F(DeviceLayer, SixteenBitOutputClampsAndTruncates)
{
    // This second context takes over the AL calls that follow, so the source and buffer below
    // belong to its 16-bit device and not to the fixture's.
    OfflineContext s16(AL_FORMAT_STEREO16);
    ALuint src = 0;
    alGenSources(1, &src);
    std::vector<float> loud = {1.5f, -2.0f, 0.5f, -0.00002f};
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_STEREO_FLOAT32, loud.data(), ALsizei(loud.size() * 4), 48000);
    alSourcei(src, AL_BUFFER, ALint(b));
    alSourcei(src, AL_SOURCE_RELATIVE, 1);
    alSourcei(src, AL_DISTANCE_MODEL, AL_NONE);
    alSourcePlay(src);
    int16_t out[4] = {};
    aluMixData(s16.device.get(), out, 2);
    // A centred stereo source: each side at (w x 0 + ambient) = 1/sqrt(2) of its samples.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], int16_t(0.5f * (1.0f / std::sqrt(2.0f)) * 32768.0f));
    EXPECT_EQ(out[3], 0); // -0.46 truncates toward zero
}

TEST_F(DeviceLayer, NullDeviceStopsAOneSecondSoundAfterAboutOneSecondOfMixing)
{
    // The null device pulls 1600-frame blocks: 30 of them are one second at 48 kHz.
    ALuint s = NewSource();
    alSourcei(s, AL_BUFFER, ALint(NewBuffer(std::vector<int16_t>(48000, 100))));
    alSourcePlay(s);
    // 29 blocks cover 46400 of the 48000 frames, so the sound still plays; the thirtieth uses up
    // the last 1600 exactly and must already stop it.
    for (int i = 0; i < 29; ++i)
        Mix(1600);
    EXPECT_EQ(State(s), AL_PLAYING);
    Mix(1600);
    EXPECT_EQ(State(s), AL_STOPPED);
}

struct WavCase
{
    const char* name;
    std::vector<uint8_t> image;
    bool accepted;
};

// Builds a 16-bit mono image whose stated data length may differ from the bytes really appended,
// which lets a case lie about its size. The RIFF size is left at 0 even in the accepted image, so
// acceptance does not depend on it.
std::vector<uint8_t> Wav(bool dataFirst, uint16_t formatTag, uint32_t dataLength, uint32_t actualData)
{
    std::vector<uint8_t> w;
    auto put = [&w](const void* p, size_t n) { w.insert(w.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    u32(0);
    put("WAVE", 4);
    auto fmt = [&]
    {
        put("fmt ", 4);
        u32(16);
        u16(formatTag);
        u16(1);
        u32(22050);
        u32(44100);
        u16(2);
        u16(16);
    };
    auto data = [&]
    {
        put("data", 4);
        u32(dataLength);
        w.resize(w.size() + actualData, 0);
    };
    if (dataFirst)
    {
        data();
        fmt();
    }
    else
    {
        fmt();
        data();
    }
    return w;
}

TEST_F(DeviceLayer, WavImagesAreCheckedBeforeAnyByteIsUsed)
{
    // In the normal order the samples start at byte 44 and the image ends at 52. A length of 800
    // plainly overruns that, but 0xFFFFFFF0 added to 44 in 32 bits would wrap to 28 and look as if
    // it fitted. Seven bytes do not make whole 16-bit samples.
    const WavCase cases[] = {
        {"plain", Wav(false, 1, 8, 8), true},
        {"data before fmt", Wav(true, 1, 8, 8), false},
        {"float tag", Wav(false, 3, 8, 8), false},
        {"data past the end", Wav(false, 1, 800, 8), false},
        {"huge length", Wav(false, 1, 0xFFFFFFF0u, 8), false},
        {"odd sample bytes", Wav(false, 1, 7, 7), false},
        {"too short", {'R', 'I', 'F', 'F'}, false},
    };
    for (const WavCase& c : cases)
    {
        ALuint b = alCreateBufferFromWav(c.image.data(), c.image.size());
        EXPECT_EQ(b != 0, c.accepted) << c.name;
        // Reading the error word empties it, so a refused image leaves nothing behind for the next
        // case.
        alGetError();
    }
}

TEST_F(DeviceLayer, SpeakerAnglesAreSortedWithTheirChannels)
{
    float angles[3] = {0.5f, -1.0f, 0.2f};
    int32_t channels[3] = {FRONT_RIGHT, FRONT_LEFT, FRONT_CENTER};
    // Both arrays are reordered in place by rising angle: -1.0, 0.2, 0.5 puts left first, then
    // centre, then right. Each channel must move along with its angle, or speakers would be paired
    // with the wrong directions.
    SetSpeakerArrangement("layout", angles, channels, 3);
    EXPECT_EQ(channels[0], FRONT_LEFT);
    EXPECT_EQ(channels[1], FRONT_CENTER);
    EXPECT_EQ(channels[2], FRONT_RIGHT);
}

} // namespace
