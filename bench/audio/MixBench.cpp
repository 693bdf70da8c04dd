// Mixer cost: voices resampled from 44.1 kHz with distance falloff, mixed into 48 kHz stereo float blocks of 10 ms.
// Reports CPU per block, ns per voice per frame, and the p99 block time of the 64-voice case. The moving case moves
// every voice a little before each block, so that every block ramps every voice's gains.
#include "Audio/ReVovoDI/ALInternal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

struct Scene
{
    explicit Scene(int voices)
    {
        device = std::make_unique<ALCdevice_struct>();
        device->format = AL_FORMAT_STEREO_FLOAT32;
        device->frequency = 48000;
        InitPanning(device.get());
        context = alcCreateContext(device.get());
        alcMakeContextCurrent(context);
        // One second of a 16-bit mono tone at 44.1 kHz, shared by every voice.
        samples.resize(44100);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / 44100.0));
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * 2), 44100);
        sources.resize(size_t(voices));
        alGenSources(voices, sources.data());
        for (int v = 0; v < voices; ++v)
        {
            const ALuint s = sources[size_t(v)];
            alSourcei(s, AL_BUFFER, ALint(buffer));
            alSourcei(s, AL_LOOPING, 1);
            alSourcei(s, AL_DISTANCE_MODEL, AL_INVERSE_DISTANCE_CLAMPED);
            alSourcef(s, AL_REFERENCE_DISTANCE, 50);
            alSourcef(s, AL_MAX_DISTANCE, 2000);
            alSource3f(s, AL_POSITION, float(40 * v - 1280), 0, float(10 + 15 * v));
            alSourcef(s, AL_GAIN, 0.2f + 0.01f * float(v % 50));
            alSourcePlay(s);
        }
        out.resize(480 * 2);
    }
    ~Scene()
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    void Block()
    {
        if (moving)
        {
            ++tick;
            for (size_t v = 0; v < sources.size(); ++v)
                alSource3f(sources[v], AL_POSITION, float(40 * int(v) - 1280) + 4.0f * float(tick % 200),
                           float(tick % 7), float(10 + 15 * int(v)) - 3.0f * float(tick % 150));
        }
        aluMixData(device.get(), out.data(), 480);
        aluAdvanceSources(device.get(), 480);
    }

    std::unique_ptr<ALCdevice_struct> device;
    ALCcontext* context;
    std::vector<int16_t> samples;
    std::vector<ALuint> sources;
    std::vector<float> out;
    bool moving = false;
    int tick = 0;
};

// One 10 ms block (480 frames) per iteration.
void MixBlocks(benchmark::State& state, bool moving)
{
    const int voices = int(state.range(0));
    Scene scene(voices);
    scene.moving = moving;
    std::vector<double> blockNs;
    blockNs.reserve(1 << 16);
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        scene.Block();
        blockNs.push_back(double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count()));
        benchmark::ClobberMemory();
    }
    std::sort(blockNs.begin(), blockNs.end());
    const double mean = state.iterations() ? [&] {
        double sum = 0;
        for (double v : blockNs)
            sum += v;
        return sum / double(blockNs.size());
    }()
                                           : 0.0;
    state.counters["ns_per_voice_frame"] = mean / (voices * 480.0);
    state.counters["p99_block_us"] = blockNs.empty() ? 0 : blockNs[blockNs.size() * 99 / 100] / 1000.0;
    state.counters["core_pct_at_realtime"] = mean / 10e6 * 100.0; // a block is 10 ms of sound
}
void BM_MixBlock(benchmark::State& state)
{
    MixBlocks(state, false);
}
void BM_MixBlockMoving(benchmark::State& state)
{
    MixBlocks(state, true);
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixBlockMoving)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
