// A steady source sounds the same however the device cuts its output into blocks: the resampler's position walk
// inside a block and the advance between blocks meet frame for frame, through loop ends, loop starts and queues, for
// every sample format and for pitches that leave a fraction behind.
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Each case is rendered by Pull several times, once as a single block and then in differently cut
// blocks, and the results are compared float by float. Pull starts from a fresh offline context
// and repeatable noise, so the cutting is the one thing that differs between two renderings.
// Mixing and advancing are separate calls that must follow each other with the same frame count.
struct SplitCase
{
    const char* name;
    ALenum format;
    int32_t channels;
    int32_t bytes;
    int32_t frequency;
    float pitch;
    bool looping;
    int32_t queued;    // 0: one buffer set directly; else that many buffers queued
    int32_t frames;    // per buffer
    int32_t loopStart; // of every buffer
};

// The same seed gives the same bytes, which lets separate renderings be compared.
std::vector<uint8_t> Noise(int32_t frames, int32_t channels, int32_t bytes, uint32_t seed)
{
    std::vector<uint8_t> data(size_t(frames) * size_t(channels) * size_t(bytes));
    uint32_t x = seed;
    for (size_t i = 0; i < data.size(); i += size_t(bytes))
    {
        // Unsigned arithmetic wraps by definition. The low byte of x, the least random part of
        // such a generator, is not used below.
        x = x * 1664525u + 1013904223u;
        if (bytes == 4)
        {
            // Floats are built from a number, as raw random bits could form a NaN or a huge value.
            // The remainder 0 gives -1.0 and 2000 gives 1.0.
            const float v = float(int32_t(x >> 16) % 2001 - 1000) / 1000.0f;
            std::memcpy(&data[i], &v, 4);
        }
        else
            for (int32_t b = 0; b < bytes; ++b)
                data[i + size_t(b)] = uint8_t(x >> (8 * (b + 1)));
    }
    return data;
}

// The device's output over `total` frames, pulled in blocks of the given sizes (cycled).
std::vector<float> Pull(const SplitCase& c, const std::vector<int32_t>& sizes, int32_t total)
{
    OfflineContext ctx(AL_FORMAT_STEREO_FLOAT32, 48000);
    // Keeps the sample bytes alive until Pull returns. Growing the outer vector moves the inner
    // ones, but their data() pointers stay valid.
    std::vector<std::vector<uint8_t>> data;
    const int32_t count = std::max(1, c.queued);
    std::vector<ALuint> buffers(static_cast<size_t>(count), 0);
    alGenBuffers(count, buffers.data());
    for (int32_t i = 0; i < count; ++i)
    {
        // Each buffer has its own seed, so playing the wrong one of a queue changes the output.
        data.push_back(Noise(c.frames, c.channels, c.bytes, 17u + uint32_t(i)));
        alBufferData(buffers[size_t(i)], c.format, data.back().data(), ALsizei(data.back().size()), c.frequency);
        ctx.context->Buffer(buffers[size_t(i)])->loopStart = c.loopStart;
    }
    ALuint src = 0;
    alGenSources(1, &src);
    if (c.queued > 0)
        alSourceQueueBuffers(src, count, buffers.data());
    else
        alSourcei(src, AL_BUFFER, ALint(buffers[0]));
    alSourcei(src, AL_LOOPING, c.looping ? 1 : 0);
    alSourcei(src, AL_SOURCE_RELATIVE, 1);
    alSourcef(src, AL_PITCH, c.pitch);
    alSource3f(src, AL_POSITION, 0.3f, 0.0f, -0.5f);
    alSourcePlay(src);
    std::vector<float> out;
    // Two floats make a frame. Blocks of 7, 1 and 13 reach 3003 frames, and the resize below trims
    // the last 3.
    for (size_t b = 0; int32_t(out.size() / 2) < total; ++b)
    {
        const int32_t n = sizes[b % sizes.size()];
        std::vector<float> block(size_t(n) * 2);
        // Mixing renders from the present position and the advance then moves the source by the
        // same n. A different count would leave a gap or a repeat at the block edge.
        aluMixData(ctx.device.get(), block.data(), n);
        aluAdvanceSources(ctx.device.get(), n);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.resize(size_t(total) * 2);
    return out;
}

class BlockSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(BlockSplit, OutputDoesNotDependOnTheBlockSizes)
{
    const SplitCase& c = GetParam();
    // Long enough for the sounds that end to do so inside the rendering: 2000 frames at 44100 Hz
    // and pitch 1.1 last about 1979 output frames.
    const int32_t total = 3000;
    const std::vector<float> whole = Pull(c, {total}, total);
    float loudest = 0.0f;
    for (float v : whole)
        loudest = std::max(loudest, std::fabs(v));
    // Silence would match itself for every cut, so the comparison means something only if there is
    // sound.
    EXPECT_GT(loudest, 0.01f) << "the case plays nothing";
    for (const std::vector<int32_t>& sizes : {std::vector<int32_t>{1}, {7, 1, 13}, {480}, {1021, 2}})
    {
        const std::vector<float> split = Pull(c, sizes, total);
        // Compared exactly, without a tolerance. The first difference ends the loop, so one fault
        // does not print thousands of lines.
        for (size_t i = 0; i < whole.size(); ++i)
            if (split[i] != whole[i])
            {
                ADD_FAILURE() << "blocks of " << sizes[0] << ".. differ at frame " << i / 2 << " slot " << i % 2 << ": "
                              << split[i] << " != " << whole[i];
                break;
            }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BlockSplit, testing::Values(
    SplitCase{"mono_u8_looping",       AL_FORMAT_MONO8,          1, 1, 44100, 1.0f,  true,  0, 700, 0},
    SplitCase{"mono_s16_loop_start",   AL_FORMAT_MONO16,         1, 2, 44100, 1.3f,  true,  0, 500, 123},
    SplitCase{"mono_f32_slow",         AL_FORMAT_MONO_FLOAT32,   1, 4, 22050, 0.37f, true,  0, 300, 0},
    SplitCase{"stereo_u8_fast",        AL_FORMAT_STEREO8,        2, 1, 96000, 2.9f,  true,  0, 900, 40},
    SplitCase{"stereo_s16_queue",      AL_FORMAT_STEREO16,       2, 2, 44100, 1.0f,  false, 3, 800, 0},
    SplitCase{"stereo_f32_queue_loop", AL_FORMAT_STEREO_FLOAT32, 2, 4, 32000, 1.7f,  true,  2, 333, 5},
    SplitCase{"mono_s16_tiny_looping", AL_FORMAT_MONO16,         1, 2, 48000, 1.0f,  true,  0, 2,   0},
    SplitCase{"mono_s16_ends",         AL_FORMAT_MONO16,         1, 2, 44100, 1.1f,  false, 0, 2000, 0}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
