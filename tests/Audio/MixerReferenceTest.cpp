// The mixer against reference output computed with numpy from its formulas (data/mixer/make_reference.py): every
// sample format, pitch, resampling, distance models, cones, doppler, ramps, late start, loops, queues, layouts.
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// One scenario file in memory. The values come from its text header, a single number being stored
// as a list of one; expected and states are what the mixer must reproduce, so the file decides
// both the input and the outcome.
struct Scenario
{
    std::map<std::string, std::vector<double>> values;
    std::vector<float> expected;                     // every block's output, in order
    std::vector<std::pair<int32_t, int32_t>> states; // per block: source state and play position

    // at() throws on a missing key or an empty list, so a scenario that lacks a setting stops the
    // test instead of running with 0.
    double Get(const std::string& key) const { return values.at(key).at(0); }
    int32_t Int(const std::string& key) const { return int32_t(Get(key)); }
    const std::vector<double>& List(const std::string& key) const { return values.at(key); }
};

// The file is one text line of key=value words followed by binary data: the floats of all blocks,
// then two 32-bit integers per block. The size of the binary part comes from the header, so the
// line has to be parsed first.
Scenario Load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    Scenario s;
    std::istringstream words(line);
    std::string word;
    while (words >> word)
    {
        size_t eq = word.find('=');
        std::vector<double> list;
        std::istringstream items(word.substr(eq + 1));
        std::string item;
        while (std::getline(items, item, ','))
            list.push_back(std::strtod(item.c_str(), nullptr));
        s.values[word.substr(0, eq)] = list;
    }
    const size_t perBlock = size_t(s.Int("block")) * size_t(s.Int("dev_channels"));
    s.expected.resize(perBlock * size_t(s.Int("blocks")));
    in.read(reinterpret_cast<char*>(s.expected.data()), std::streamsize(s.expected.size() * sizeof(float)));
    for (int32_t b = 0; b < s.Int("blocks"); ++b)
    {
        int32_t st[2] = {};
        in.read(reinterpret_cast<char*>(st), sizeof st);
        s.states.emplace_back(st[0], st[1]);
    }
    // A short read sets the stream's fail bit, which then stays set, so this one check covers both
    // the samples and the states.
    EXPECT_TRUE(in.good()) << path;
    return s;
}

// The sample data the reference made: a 31-bit LCG per buffer, in the scenario's sample format.
std::vector<uint8_t> MakeSamples(const Scenario& s, int32_t index)
{
    const int32_t bytes = s.Int("bytes");
    const size_t count = size_t(s.Int("frames")) * size_t(s.Int("channels"));
    std::vector<uint8_t> data(count * size_t(bytes));
    // Each buffer of a queue gets its own seed, 7919 apart, so buffers played in the wrong order
    // give different samples.
    uint64_t x = uint64_t(s.Int("seed") + 7919 * index) & 0x7FFFFFFF;
    for (size_t i = 0; i < count; ++i)
    {
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFF;
        // The low bits of a generator with a power-of-two modulus repeat after few steps, so the
        // upper 15 are used: r runs from 0 to 32767.
        const uint32_t r = uint32_t(x >> 16);
        if (bytes == 1)
            data[i] = uint8_t(r & 255);
        else if (bytes == 2)
        {
            // As r ends at 32767, v runs from -20000 to 12767; r = 20000 gives 0. The reference
            // output was computed from these same samples, so a change here breaks the comparison.
            int16_t v = int16_t(int32_t(r % 40001) - 20000);
            std::memcpy(&data[2 * i], &v, 2);
        }
        else
        {
            float v = float(int32_t(r % 2001) - 1000) / 1000.0f;
            std::memcpy(&data[4 * i], &v, 4);
        }
    }
    return data;
}

// An unlisted channel count falls back to stereo, and the channel check in RunScenario then fails
// unless the count was 2. Only a sample size of 4 bytes chooses float.
ALenum DeviceFormat(int32_t channels, int32_t bytes)
{
    const bool f = bytes == 4;
    switch (channels)
    {
    case 1:
        return f ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_MONO16;
    case 4:
        return f ? AL_FORMAT_QUAD32 : AL_FORMAT_QUAD16;
    case 6:
        return f ? AL_FORMAT_51CHN32 : AL_FORMAT_51CHN16;
    case 7:
        return f ? AL_FORMAT_61CHN32 : AL_FORMAT_61CHN16;
    case 8:
        return f ? AL_FORMAT_71CHN32 : AL_FORMAT_71CHN16;
    default:
        return f ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_STEREO16;
    }
}

ALenum SourceFormat(int32_t channels, int32_t bytes)
{
    if (bytes == 1) return channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    if (bytes == 2) return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    return channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
}

// Sets up the source and listener from the scenario, then mixes block by block and compares
// samples, source state and play position after each. The clocks are set by hand, so the result
// does not depend on real time.
void RunScenario(const std::string& name)
{
    const Scenario s = Load(std::filesystem::path(PW_AUDIO_TEST_DATA) / "mixer" / (name + ".mix"));
    const int32_t devChannels = s.Int("dev_channels"), devBytes = s.Int("dev_bytes");
    OfflineContext ctx(DeviceFormat(devChannels, devBytes), s.Int("dev_freq"));
    ASSERT_EQ(ctx.device->outputChannels, devChannels);

    // A queue of 0 means one buffer attached directly with AL_BUFFER; 1 or more goes through the
    // queue call.
    const int32_t nbuf = std::max(1, s.Int("queue"));
    std::vector<std::vector<uint8_t>> data;
    std::vector<ALuint> buffers(size_t(nbuf), 0);
    alGenBuffers(nbuf, buffers.data());
    for (int32_t i = 0; i < nbuf; ++i)
    {
        data.push_back(MakeSamples(s, i));
        alBufferData(buffers[size_t(i)], SourceFormat(s.Int("channels"), s.Int("bytes")), data.back().data(),
                     ALsizei(data.back().size()), s.Int("freq"));
    }
    ALuint src = 0;
    alGenSources(1, &src);
    if (s.Int("queue") > 0)
        alSourceQueueBuffers(src, nbuf, buffers.data());
    else
        alSourcei(src, AL_BUFFER, ALint(buffers[0]));
    auto vec = [&](const char* key, int i) { return float(s.List(key).at(size_t(i))); };
    alSourcei(src, AL_SOURCE_RELATIVE, s.Int("relative"));
    alSourcei(src, AL_LOOPING, s.Int("looping"));
    alSource3f(src, AL_POSITION, vec("pos", 0), vec("pos", 1), vec("pos", 2));
    alSource3f(src, AL_VELOCITY, vec("vel", 0), vec("vel", 1), vec("vel", 2));
    alSource3f(src, AL_DIRECTION, vec("dir", 0), vec("dir", 1), vec("dir", 2));
    alSourcei(src, AL_DISTANCE_MODEL, s.Int("model"));
    alSourcef(src, AL_REFERENCE_DISTANCE, float(s.Get("ref")));
    alSourcef(src, AL_MAX_DISTANCE, float(s.Get("max")));
    alSourcef(src, AL_ROLLOFF_FACTOR, float(s.Get("rolloff")));
    alSourcef(src, AL_CONE_INNER_ANGLE, vec("cone", 0));
    alSourcef(src, AL_CONE_OUTER_ANGLE, vec("cone", 1));
    alSourcef(src, AL_CONE_OUTER_GAIN, vec("cone", 2));
    alSourcef(src, AL_DOPPLER_FACTOR, float(s.Get("doppler")));
    alSourcef(src, AL_PITCH, float(s.Get("pitch")));
    const float orientation[6] = {vec("at", 0), vec("at", 1), vec("at", 2), vec("up", 0), vec("up", 1), vec("up", 2)};
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_POSITION, vec("lpos", 0), vec("lpos", 1), vec("lpos", 2));
    alListener3f(AL_VELOCITY, vec("lvel", 0), vec("lvel", 1), vec("lvel", 2));
    // OpenAL keeps the first error until it is read, so this single check covers the calls above
    // it.
    ASSERT_EQ(alGetError(), AL_NO_ERROR);

    ALu_SetLastMixTime(1000000);
    // A late start comes from the distance between these two clocks, so both are set before
    // alSourcePlay. A late_us of 5000 is 5 ms, or 240 frames at 48000 Hz.
    AL_SetTickTime(1000000 + int64_t(s.Get("late_us")));
    const auto& gains = s.List("gains");
    alSourcef(src, AL_GAIN, float(gains[0]));
    alSourcePlay(src);

    const int32_t N = s.Int("block");
    const size_t perBlock = size_t(N) * size_t(devChannels);
    std::vector<uint8_t> out(perBlock * size_t(devBytes));
    for (int32_t b = 0; b < s.Int("blocks"); ++b)
    {
        // A gain list shorter than the run keeps its last value: gains of 1,0 over four blocks
        // give 1, 0, 0, 0.
        alSourcef(src, AL_GAIN, float(gains[std::min(size_t(b), gains.size() - 1)]));
        aluMixData(ctx.device.get(), out.data(), N);
        // The reference states are those at the end of a block, so the sources have to be advanced
        // before state and position are compared.
        aluAdvanceSources(ctx.device.get(), N);
        // The last mix time moves past the tick time, which stays where it was, so the lead that
        // makes a late start is gone after the first block.
        ALu_SetLastMixTime(2000000 + b);
        int worst = 0;
        for (size_t i = 0; i < perBlock; ++i)
        {
            const float want = s.expected[size_t(b) * perBlock + i];
            float got;
            if (devBytes == 2)
            {
                int16_t v;
                std::memcpy(&v, &out[2 * i], 2);
                got = float(v);
                // The 16-bit reference values are on the integer scale, so a difference of one
                // step is allowed. As && stops early, worst counts mismatches alone, and a block
                // reports no more than five.
                if (std::fabs(got - want) > 1.0f && worst++ < 5)
                    ADD_FAILURE() << name << " block " << b << " sample " << i << ": " << got << " != " << want;
            }
            else
            {
                std::memcpy(&got, &out[4 * i], 4);
                if (std::fabs(got - want) > 1e-6f && worst++ < 5)
                    ADD_FAILURE() << name << " block " << b << " sample " << i << ": " << got << " != " << want;
            }
        }
        ALint state = 0;
        ALint position = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, s.states[size_t(b)].first) << name << " block " << b;
        const ALsource* rec = ctx.context->Source(src);
        EXPECT_EQ(int32_t(rec->positionFrames), s.states[size_t(b)].second) << name << " block " << b;
        (void)position;
    }
}

class MixerReference : public testing::TestWithParam<const char*>
{
};

TEST_P(MixerReference, MatchesTheReferenceBlockByBlock)
{
    RunScenario(GetParam());
}

// Each name is both the .mix file to load and the suffix of the test's name, so it has to be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, MixerReference,
                         testing::Values("mono_u8", "mono_s16", "mono_f32", "stereo_u8", "stereo_s16", "stereo_f32",
                                         "pitch_1_3", "resample_44100", "device_s16", "looping", "queue_of_three",
                                         "ramp_down_up", "late_start_5ms", "right_of_listener", "front_lookat_plus_z",
                                         "inverse", "inverse_clamped", "linear", "linear_clamped", "exponent",
                                         "exponent_clamped", "inverse_scaled", "exponent_scaled", "cone", "doppler",
                                         "surround_51_stereo_source", "surround_71_mono", "mono_device_stereo_source"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
