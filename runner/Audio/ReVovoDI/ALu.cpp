// Mixer: per-source attenuation, cone, doppler and panning, resampling fetchers, gain ramps, and the panning set-up.
#include "Audio/ReVovoDI/ALInternal.h"

#include "Platform/Console.h"
#include "Platform/Timing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Renders sound block by block: aluMixData sums the playing sources as floats and converts the sum
// to the device's format, then aluAdvanceSources moves the play positions over the same block. For
// a source, CalcSourceParams turns place, cone and velocity into a gain per output slot and a
// doppler factor, a Fetch instance resamples its frames, and MixSource ramps them into
// g_mixBuffer. InitPanning must have filled the device's panning table and channel order before
// that. Both block functions hold the context's lock; lateStart and lastDoppler in the source
// carry results from the mix to the advance, so the advance has to follow its own mix.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kTwoPi = kPi * 2.0f;
constexpr float kHalfSqrt = 0.707f; // the constant, not sqrt(1/2)

// Both buffers grow to the largest block seen and keep that size. aluMixData clears the part of
// this one it needs, and the fetchers overwrite the other.
std::vector<float> g_mixBuffer;
std::vector<float> g_fetchBuffer;
// Zero stands for no mix yet and turns the late-start calculation off. Atomic, because the two
// accessors below touch it without the context's lock.
std::atomic<int64_t> g_lastMixTime{0};

// A slot is a place in the interleaved output frame, a channel an identifier such as FRONT_LEFT.
// The order array names the channel in each slot, while the two speaker arrays pair channels with
// angles for panning, in ascending order of angle.
struct Layout
{
    int32_t outputs;
    int32_t order[8];
    int32_t speakers;
    int32_t speakerChannels[7];
    // Degrees clockwise from straight ahead: -90 is left, 90 right, 180 behind. DirectionAngle
    // turns the same way, in radians.
    int32_t speakerDegrees[7];
};

// clang-format off
constexpr Layout kMono   = {1, {FRONT_CENTER}, 1, {FRONT_CENTER}, {0}};
constexpr Layout kStereo = {2, {FRONT_LEFT, FRONT_RIGHT}, 2, {FRONT_LEFT, FRONT_RIGHT}, {-90, 90}};
constexpr Layout kQuad   = {4, {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}, 4,
                            {BACK_LEFT, FRONT_LEFT, FRONT_RIGHT, BACK_RIGHT}, {-135, -45, 45, 135}};
// LFE has an output slot but no angle, hence six outputs and five speakers. It takes no part in
// panning; CalcSourceParams gives it the source's full level.
constexpr Layout k51     = {6, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT}, 5,
                            {BACK_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, BACK_RIGHT}, {-110, -30, 0, 30, 110}};
constexpr Layout k61     = {7, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_CENTER, SIDE_LEFT, SIDE_RIGHT}, 6,
                            {SIDE_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_RIGHT, BACK_CENTER},
                            {-90, -30, 0, 30, 90, 180}};
constexpr Layout k71     = {8, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT, SIDE_LEFT, SIDE_RIGHT},
                            7, {BACK_LEFT, SIDE_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_RIGHT, BACK_RIGHT},
                            {-150, -90, -30, 0, 30, 90, 150}};
// clang-format on

const Layout& LayoutOf(int32_t format)
{
    switch (format)
    {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
        return kMono;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
        return kQuad;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
        return k51;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
        return k61;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
        return k71;
    default:
        return kStereo;
    }
}

// Direction angle (radians) of panning-table position p.
float DirectionAngle(int32_t p)
{
    // Each quarter of the table covers 90 degrees, spaced evenly in |im| / (|re| + |im|) rather
    // than in angle, so DirectionIndex can find a position without trigonometry. Position 64 gives
    // atan(64 / 64), 45 degrees to the right; 256 gives -pi, straight behind; 448 gives 45 degrees
    // to the left.
    if (p < 128) return std::atan(float(p) / float(128 - p));
    if (p < 256) return kHalfPi + std::atan(float(p - 128) / float(256 - p));
    if (p < 384) return std::atan(float(p - 256) / float(384 - p)) - kPi;
    return std::atan(float(p - 384) / float(512 - p)) - kHalfPi;
}

// Panning-table position of the direction (re, im).
int32_t DirectionIndex(float re, float im)
{
    // Places the direction in the first quarter, then mirrors it by the signs. For re = -1, im =
    // -1, q goes from 64 to 256 - 64 = 192 and then to 512 - 192 = 320, which DirectionAngle maps
    // to -135 degrees. A zero vector gives 0, straight ahead.
    float t = std::fabs(re) + std::fabs(im);
    int32_t q = t > 0.0f ? int32_t(128.0f * std::fabs(im) / t + 0.5f) : 0;
    if (re < 0.0f) q = 256 - q;
    if (im < 0.0f) q = 512 - q;
    // A direction just left of straight ahead can round to 512, one past the table; the remainder
    // brings it back to 0.
    return ((q % 512) + 512) % 512;
}

// Gain of source channel j (of `channels`) on an output slot carrying internal channel ch.
float StereoCoefficient(int32_t channels, int32_t j, int32_t outputs, int32_t ch)
{
    // A mono source has weight 1 on all slots, as its placement is already in the panning gains.
    // The two channels of a stereo source stay on their own sides, and where a layout has centre
    // slots both feed them at 0.707.
    if (channels != 2) return 1.0f;
    const bool left = j == 0;
    const int32_t front = left ? FRONT_LEFT : FRONT_RIGHT;
    const int32_t back = left ? BACK_LEFT : BACK_RIGHT;
    const int32_t side = left ? SIDE_LEFT : SIDE_RIGHT;
    switch (outputs)
    {
    case 1:
        return ch == FRONT_CENTER ? kHalfSqrt : 0.0f;
    case 2:
        return ch == front ? 1.0f : 0.0f;
    case 4:
        return ch == front || ch == back ? 1.0f : 0.0f;
    case 6:
        return ch == front || ch == back ? 1.0f : ch == FRONT_CENTER ? kHalfSqrt : 0.0f;
    case 7:
        return ch == front ? 1.0f : ch == FRONT_CENTER || ch == BACK_CENTER ? kHalfSqrt : 0.0f;
    case 8:
        if (ch == front || ch == back) return 1.0f;
        if (ch == FRONT_CENTER) return kHalfSqrt;
        return ch == side ? 0.5f : 0.0f;
    default:
        return 0.0f;
    }
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void Normalise(float* v)
{
    float len = std::sqrt(Dot(v, v));
    // A zero vector stays zero, for instance the direction to a source that sits exactly on the
    // listener.
    if (len > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= len;
}

float Attenuation(int32_t model, float d, float r, float m, float rolloff)
{
    // c is the distance held between r and m. The clamped models take it as d and fall through to
    // the plain formula; they and the scaled ones answer an r beyond m with 1, no attenuation.
    const float c = std::min(std::max(d, r), m);
    switch (model)
    {
    case AL_INVERSE_DISTANCE_CLAMPED:
        if (r > m) return 1.0f;
        d = c;
        [[fallthrough]];
    case AL_INVERSE_DISTANCE:
    {
        // With r = 100, d = 300 and rolloff 1 the gain is 100 / 300, a third. A d below r with a
        // rolloff above 1 can push den to zero or less, and then the gain is 1.
        float den = (d - r) * rolloff + r;
        return r > 0.0f && den > 0.0f ? r / den : 1.0f;
    }
    case AL_LINEAR_DISTANCE_CLAMPED:
        if (r > m) return 1.0f;
        d = c;
        [[fallthrough]];
    case AL_LINEAR_DISTANCE:
        // With r = 100, m = 500, d = 300 and rolloff 1 this is 1 - 200 / 400 = 0.5. Distances past
        // m count as m, so the gain stops falling there.
        return r != m ? 1.0f - (std::min(d, m) - r) * rolloff / (m - r) : 1.0f;
    case AL_EXPONENT_DISTANCE_CLAMPED:
        if (r > m) return 1.0f;
        d = c;
        [[fallthrough]];
    case AL_EXPONENT_DISTANCE:
        return d > 0.0f && r > 0.0f ? std::pow(d / r, -rolloff) : 1.0f;
    case AL_INVERSE_DISTANCE_SCALED:
    {
        // The first factor of the result pulls the inverse curve down to silence at m, where m - c
        // is 0. With r = 100, m = 500, c = 300 and rolloff 1 it is 0.5 to the power 0.6, about
        // 0.66, times a third: 0.22.
        float den = (c - r) * rolloff + r;
        if (r < m && r > 0.0f && den > 0.0f) return std::pow((m - c) / (m - r), c / m) * (r / den);
        return 1.0f;
    }
    case AL_EXPONENT_DISTANCE_SCALED:
        if (r >= m || r <= 0.0f) return 1.0f;
        return std::pow((m - c) / (m - r), c / m) * std::pow(c / r, -rolloff);
    default:
        return 1.0f;
    }
}

// Samples of one format as floats.
struct SampleU8
{
    static constexpr int32_t kBytes = 1;
    // Unsigned bytes have their silence at 128: 0 becomes -1, 128 becomes 0 and 255 becomes about
    // 0.992.
    static float Get(const uint8_t* p, size_t i) { return float(int32_t(p[i]) - 128) / 128.0f; }
};
struct SampleS16
{
    static constexpr int32_t kBytes = 2;
    static float Get(const uint8_t* p, size_t i)
    {
        int16_t v;
        // Copied as bytes, since p need not be aligned for an int16_t.
        std::memcpy(&v, p + 2 * i, 2);
        return float(v) / 32768.0f;
    }
};
struct SampleF32
{
    static constexpr int32_t kBytes = 4;
    static float Get(const uint8_t* p, size_t i)
    {
        float v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    }
};

// Distance between two output frames, in fixed-point buffer frames. A 22050 Hz buffer on a 44100
// Hz device at pitch 1 and doppler 1 gives half of AL_FRACTION_ONE. Fetch and aluAdvanceSources
// both call this with the doppler factor of the same block, so the position moves in step with
// what was read. A product of zero or less gives 0, and the source stands still.
uint32_t StepOf(float doppler, float pitch, int32_t bufferFrequency, int32_t deviceFrequency)
{
    float step = doppler * pitch * float(bufferFrequency) / float(deviceFrequency) * float(AL_FRACTION_ONE);
    return step > 0.0f ? uint32_t(step) : 0u;
}

// Resamples the frames whose two taps both lie inside `d` (the frames before `limit`, in fixed point): output frame
// k reads the frame at `start + k * step`. The taps and weights are the ones the frame-by-frame walk below computes.
template <int C, class S> void FetchRun(const uint8_t* d, uint64_t start, uint32_t step, float* out, int32_t frames)
{
    for (int32_t k = 0; k < frames; ++k)
    {
        const uint64_t p = start + uint64_t(k) * step;
        const float f = float(uint32_t(p & AL_FRACTION_MASK)) / float(AL_FRACTION_ONE);
        const size_t i0 = size_t(p >> AL_FRACTION_BITS) * C;
        for (int c = 0; c < C; ++c)
        {
            float s0 = S::Get(d, i0 + c);
            float s1 = S::Get(d, i0 + C + c);
            out[k * C + c] = s0 * (1.0f - f) + s1 * f;
        }
    }
}

// Whether a buffer of `format` holds frames the fetcher of C channels of S samples reads: play goes on into a buffer
// of another layout only from the next block, with that buffer's own fetcher.
template <int C, class S> bool SameLayout(int32_t format)
{
    return AL_FormatChannels(format) == C && AL_FormatBytes(format) == S::kBytes;
}

// Resamples `count` frames of the source from its play position into `out` (C floats per frame), following loops and
// the queue on local copies; returns the frames produced (fewer when the data ends).
template <int C, class S> int32_t Fetch(const ALsource& src, const ALCdevice& dev, float* out, int32_t count)
{
    // The source is const here: the walk moves copies, and the real position changes in
    // aluAdvanceSources.
    const ALbuffer* buf = src.current;
    int32_t qi = src.queueIndex;
    uint64_t pos = src.positionFrames;
    uint32_t frac = src.positionFraction;
    // Taken once, from the buffer that plays at the start of the block, and kept when the walk
    // moves on to another one; aluAdvanceSources does the same.
    const uint32_t step = StepOf(src.blockDoppler, src.pitch, buf->frequency, dev.frequency);
    auto nextQueued = [&]() -> const ALbuffer*
    { return qi >= 0 && size_t(qi) + 1 < src.queue.size() ? src.queue[size_t(qi) + 1] : nullptr; };
    for (int32_t n = 0; n < count;)
    {
        // Nothing left to read ends the fetch early. aluMixData mixes just the frames returned, so
        // the source adds nothing to the rest of the block.
        if (buf->frameCount <= 0 || pos >= uint64_t(buf->frameCount)) return n;
        // The frames ahead whose start lies before the buffer's last frame read both taps from this buffer: they go
        // in one run. Steps this large would wrap the 32-bit fraction sum of the walk; they take the walk.
        const uint64_t last = uint64_t(buf->frameCount - 1) << AL_FRACTION_BITS;
        const uint64_t at = (pos << AL_FRACTION_BITS) | frac;
        if (at < last && step < (1u << 31))
        {
            uint64_t run = uint64_t(count - n);
            // Rounded up, this is the number of steps that start before the last frame: with 10
            // units to go and a step of 4, (10 + 3) / 4 = 3 frames, at 0, 4 and 8. A zero step
            // would divide by zero, and as it never leaves its place it may fill the whole rest.
            if (step > 0) run = std::min(run, (last - at + step - 1) / step);
            FetchRun<C, S>(buf->data, at, step, out + size_t(n) * C, int32_t(run));
            const uint64_t end = at + run * step;
            pos = end >> AL_FRACTION_BITS;
            frac = uint32_t(end & AL_FRACTION_MASK);
            n += int32_t(run);
        }
        else
        {
            // The last frame: its second tap comes from where play goes on (the loop start, the next queued buffer)
            // or repeats the first.
            const float f = float(frac) / float(AL_FRACTION_ONE);
            const uint8_t* d0 = buf->data;
            size_t i0 = size_t(pos) * C;
            const uint8_t* d1 = d0;
            size_t i1 = i0 + C;
            if (pos + 1 >= uint64_t(buf->frameCount))
            {
                const ALbuffer* nb = src.looping ? buf : nextQueued();
                if (nb && nb->frameCount > 0 && SameLayout<C, S>(nb->format))
                {
                    d1 = nb->data;
                    i1 = size_t(nb->loopStart) * C;
                }
                else
                    i1 = i0;
            }
            for (int c = 0; c < C; ++c)
            {
                float s0 = S::Get(d0, i0 + c);
                float s1 = S::Get(d1, i1 + c);
                out[n * C + c] = s0 * (1.0f - f) + s1 * f;
            }
            frac += step;
            pos += frac >> AL_FRACTION_BITS;
            frac &= AL_FRACTION_MASK;
            ++n;
        }
        // Carries the overshoot past the end: in a looping buffer of 100 frames with loopStart 20,
        // position 103 becomes 23. It is a loop because a large step can pass more than one end.
        while (pos >= uint64_t(buf->frameCount))
        {
            const uint64_t over = pos - uint64_t(buf->frameCount);
            const ALbuffer* nb = src.looping ? buf : nextQueued();
            if (!nb || nb->frameCount <= 0 || !SameLayout<C, S>(nb->format) || nb->data == nullptr) return n;
            if (!src.looping) ++qi;
            buf = nb;
            pos = uint64_t(buf->loopStart) + over;
        }
    }
    return count;
}

using Fetcher = int32_t (*)(const ALsource&, const ALCdevice&, float*, int32_t);

// The template arguments must match the buffer's real format, because Fetch reads raw bytes by
// them. On null, aluMixData prints a message and leaves the source out of the block.
Fetcher FetcherFor(int32_t channels, int32_t bytes)
{
    if (channels == 1 && bytes == 1) return &Fetch<1, SampleU8>;
    if (channels == 1 && bytes == 2) return &Fetch<1, SampleS16>;
    if (channels == 1 && bytes == 4) return &Fetch<1, SampleF32>;
    if (channels == 2 && bytes == 1) return &Fetch<2, SampleU8>;
    if (channels == 2 && bytes == 2) return &Fetch<2, SampleS16>;
    if (channels == 2 && bytes == 4) return &Fetch<2, SampleF32>;
    return nullptr;
}

// Adds `level` times source channel j of the fetched frames [begin, end) into output slot k.
template <int Channels, int Outs>
void MixConstant(float* __restrict mix, const float* __restrict fetched, int32_t channels, int32_t outs, int32_t j,
                 int32_t k, float level, int32_t begin, int32_t end)
{
    // A template argument of 0 means the count comes in at run time; otherwise the stride is a
    // compile-time constant.
    const size_t sc = Channels > 0 ? size_t(Channels) : size_t(channels);
    const size_t so = Outs > 0 ? size_t(Outs) : size_t(outs);
    for (int32_t n = begin; n < end; ++n)
        mix[size_t(n) * so + size_t(k)] += level * fetched[size_t(n) * sc + size_t(j)];
}

// Adds source channel j of the fetched frames [begin, end) into both slots of a stereo output, at `left` and
// `right`: each slot gets what two MixConstant passes would add, in one pass.
template <int Channels>
void MixConstantStereo(float* __restrict mix, const float* __restrict fetched, int32_t j, float left, float right,
                       int32_t begin, int32_t end)
{
    for (int32_t n = begin; n < end; ++n)
    {
        const float v = fetched[size_t(n) * Channels + size_t(j)];
        mix[size_t(n) * 2] += left * v;
        mix[size_t(n) * 2 + 1] += right * v;
    }
}

// Adds `frames` fetched frames (of `channels`) into the mix from output frame `first` on, each slot's level ramping
// from the stored gains to the new ones over `ramp` frames.
template <int Channels, int Outs>
void MixSourceOf(const ALCdevice& dev, const float* fetched, int32_t channels, int32_t frames, int32_t first,
                 const float* from, const float* to, int32_t ramp)
{
    const int32_t outs = Outs > 0 ? Outs : dev.outputChannels;
    channels = Channels > 0 ? Channels : channels;
    float* mix = g_mixBuffer.data() + size_t(first) * size_t(outs);
    for (int32_t j = 0; j < channels; ++j)
    {
        // Per slot: the ramp over the first frames (frame by frame, the level stepping), then the steady level over
        // the rest when it is audible. Slots are independent, so they may be mixed together.
        float level[AL_MAX_CHANNELS], step[AL_MAX_CHANNELS];
        bool ramps[AL_MAX_CHANNELS];
        for (int32_t k = 0; k < outs; ++k)
        {
            const float coef = StereoCoefficient(channels, j, outs, dev.channelTable[k]);
            level[k] = coef * from[k];
            const float target = coef * to[k];
            // From 0.2 to 0.6 over 400 frames the step is 0.001. The divisor is the length asked
            // for, not the frames fetched, so data that ends early cuts the ramp short without
            // making it steeper.
            step[k] = ramp >= 1 ? (target - level[k]) / float(ramp) : 0.0f;
            // Smaller steps are dropped and the slot stays at its old level; over 1000 frames that
            // is a difference of at most about 0.00012.
            ramps[k] = std::fabs(step[k]) > 1.1920929e-7f;
        }
        const int32_t rampEnd = std::max(0, std::min(frames, ramp));
        bool ramped = false;
        // Both slots ramp at once for a mono source. With a stereo source one of the two weights
        // is 0, so that slot has no step and the loop further down does the other.
        if constexpr (Outs == 2)
            if (ramps[0] && ramps[1])
            {
                float l0 = level[0], l1 = level[1];
                const float s0 = step[0], s1 = step[1];
                for (int32_t n = 0; n < rampEnd; ++n)
                {
                    const float v = fetched[size_t(n) * Channels + size_t(j)];
                    mix[size_t(n) * 2] += l0 * v;
                    l0 += s0;
                    mix[size_t(n) * 2 + 1] += l1 * v;
                    l1 += s1;
                }
                level[0] = l0;
                level[1] = l1;
                ramped = true;
            }
        float steady[AL_MAX_CHANNELS];
        int32_t steadyFrom[AL_MAX_CHANNELS];
        for (int32_t k = 0; k < outs; ++k)
        {
            float l = level[k];
            int32_t n = 0;
            if (ramps[k])
            {
                if (ramped)
                    n = rampEnd;
                else
                    for (; n < rampEnd; ++n)
                    {
                        mix[size_t(n) * outs + k] += l * fetched[size_t(n) * channels + j];
                        l += step[k];
                    }
            }
            steady[k] = l;
            // A level of 0.001 or less is left out by letting its steady part start at the end,
            // which gives the loops below no frames.
            steadyFrom[k] = std::fabs(l) > 0.001f ? n : frames;
        }
        if constexpr (Outs == 2)
            if (steadyFrom[0] == steadyFrom[1])
            {
                MixConstantStereo<Channels>(mix, fetched, j, steady[0], steady[1], steadyFrom[0], frames);
                // Both slots are finished, so this goes on with the next source channel.
                continue;
            }
        for (int32_t k = 0; k < outs; ++k)
            MixConstant<Channels, Outs>(mix, fetched, channels, outs, j, k, steady[k], steadyFrom[k], frames);
    }
}

void MixSource(const ALCdevice& dev, const float* fetched, int32_t channels, int32_t frames, int32_t first,
               const float* from, const float* to, int32_t ramp)
{
    // A stereo device with a mono or stereo source gets loops with fixed strides; anything else
    // passes zeros and uses the run-time counts.
    if (dev.outputChannels == 2 && channels == 1)
        MixSourceOf<1, 2>(dev, fetched, channels, frames, first, from, to, ramp);
    else if (dev.outputChannels == 2 && channels == 2)
        MixSourceOf<2, 2>(dev, fetched, channels, frames, first, from, to, ramp);
    else
        MixSourceOf<0, 0>(dev, fetched, channels, frames, first, from, to, ramp);
}

void WriteOutput(const ALCdevice& dev, void* destination, int32_t frames)
{
    const size_t count = size_t(frames) * size_t(dev.outputChannels);
    const int32_t bytes = AL_FormatBytes(dev.format);
    // Floats are copied as they are, without a clamp, so sums beyond 1 reach the destination.
    if (bytes == 4)
        std::memcpy(destination, g_mixBuffer.data(), count * sizeof(float));
    else if (bytes == 2)
    {
        auto* out = static_cast<int16_t*>(destination);
        for (size_t i = 0; i < count; ++i)
        {
            // A sample of 1.0 scales to 32768, one more than int16_t holds, and is cut to 32767.
            // The clamp has to come before the cast, since converting a float out of range is
            // undefined.
            float v = g_mixBuffer[i] * 32768.0f;
            v = std::min(std::max(v, -32768.0f), 32767.0f);
            out[i] = int16_t(v);
        }
    }
    // 1-byte outputs are never opened (the devices refuse them): nothing is written.
}

} // namespace

int64_t ALu_LastMixTime()
{
    return g_lastMixTime.load();
}

void ALu_SetLastMixTime(int64_t microseconds)
{
    g_lastMixTime.store(microseconds);
}

// Replaces the speaker list that InitPanning sorted by angle with the order of the output slots,
// LFE included. The panning table is indexed by channel and not by slot, so it stays valid.
void ALCdevice_struct::SetChannelOrder()
{
    const Layout& l = LayoutOf(format);
    if (l.outputs <= 2) return; // mono and stereo: the set-up already left their order
    for (int32_t i = 0; i < AL_MAX_CHANNELS; ++i)
        channelTable[i] = i < l.outputs ? l.order[i] : 0;
}

// Replaces default angles by those of a text such as "fl=-45, fr=45", then sorts both arrays by
// angle. The text is in degrees, the array in radians. A known speaker that the layout lacks
// matches no entry and changes nothing.
void SetSpeakerArrangement(const char* key, float* angles, int32_t* channels, int32_t count)
{
    char text[256] = {};
    // A private copy, because the parser below writes terminators into the text. The zeroed array
    // and the size less one keep it terminated; what goes beyond 255 characters is cut.
    std::strncpy(text, AL_ConfigText(key, ""), sizeof text - 1);
    if (text[0] != '\0')
    {
        static const struct
        {
            const char* shortName;
            const char* longName;
            int32_t channel;
        } kNames[] = {{"fl", "front-left", FRONT_LEFT},     {"fr", "front-right", FRONT_RIGHT},
                      {"fc", "front-center", FRONT_CENTER}, {"bl", "back-left", BACK_LEFT},
                      {"br", "back-right", BACK_RIGHT},     {"bc", "back-center", BACK_CENTER},
                      {"sl", "side-left", SIDE_LEFT},       {"sr", "side-right", SIDE_RIGHT}};
        char* item = text;
        while (item && *item)
        {
            // Cuts the item off at its comma and finds the start of the next, skipping spaces and
            // empty items. An item without an equals sign is passed over silently.
            char* next = std::strchr(item, ',');
            if (next)
            {
                *next++ = '\0';
                while (*next == ' ' || *next == ',')
                    ++next;
            }
            char* eq = std::strchr(item, '=');
            if (eq)
            {
                *eq = '\0';
                for (char* e = eq - 1; e >= item && *e == ' '; --e)
                    *e = '\0';
                int32_t channel = -1;
                for (const auto& n : kNames)
                    if (std::strcmp(item, n.shortName) == 0 || std::strcmp(item, n.longName) == 0) channel = n.channel;
                // A bad name or angle costs just its own item: a message is printed, the default
                // angle stays and parsing goes on.
                if (channel < 0)
                    g_MainConsole->Output("Unknown speaker for %s: \"%s\"\n", key, item);
                else
                {
                    const char* v = eq + 1;
                    while (*v == ' ')
                        ++v;
                    long degrees = std::strtol(v, nullptr, 10);
                    if (degrees < -180 || degrees > 180)
                        g_MainConsole->Output("Invalid angle for speaker \"%s\": %ld\n", item, degrees);
                    else
                        for (int32_t i = 0; i < count; ++i)
                            if (channels[i] == channel) angles[i] = float(degrees) * kPi / 180.0f;
                }
            }
            item = next;
        }
    }
    // Selection sort that moves angle and channel together, as InitPanning looks for neighbours in
    // ascending order. For 5.1 with "fl=10" the result is back-left -110, front-center 0,
    // front-left 10, front-right 30, back-right 110.
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t least = i;
        for (int32_t j = i + 1; j < count; ++j)
            if (angles[j] < angles[least]) least = j;
        std::swap(angles[i], angles[least]);
        std::swap(channels[i], channels[least]);
    }
}

// Fills a row of channel gains for each of 512 directions. With more than one speaker, a direction
// is shared by its two neighbours, by the cosine and sine of its place between them, so the
// squares of the gains add up to 1. channelTable serves as the sorted speaker list until
// SetChannelOrder runs, which therefore has to come last.
void InitPanning(ALCdevice* device)
{
    const Layout& l = LayoutOf(device->format);
    device->outputChannels = l.outputs;
    float angles[7] = {};
    std::fill(std::begin(device->channelTable), std::end(device->channelTable), 0);
    for (int32_t i = 0; i < l.speakers; ++i)
    {
        device->channelTable[i] = l.speakerChannels[i];
        angles[i] = float(l.speakerDegrees[i]) * kPi / 180.0f;
    }
    SetSpeakerArrangement("layout", angles, device->channelTable, l.speakers);
    const int32_t* spk = device->channelTable;
    const int32_t last = l.speakers - 1;
    for (int32_t p = 0; p < 512; ++p)
    {
        float* g = device->panning[p];
        std::fill(g, g + AL_MAX_CHANNELS, 0.0f);
        if (l.speakers == 1)
        {
            g[spk[0]] = 1.0f;
            continue;
        }
        float t = DirectionAngle(p);
        int32_t s = 0;
        // Finds the pair of speakers that encloses t. Two speakers at the same angle enclose
        // nothing, so that pair never reaches the division below.
        while (s < last && !(angles[s] <= t && t < angles[s + 1]))
            ++s;
        if (s < last)
        {
            // Quad, straight ahead: t = 0 lies halfway between -45 and 45 degrees, a is pi / 4 and
            // both front speakers get 0.707.
            float a = kHalfPi * (t - angles[s]) / (angles[s + 1] - angles[s]);
            g[spk[s]] = std::cos(a);
            g[spk[s + 1]] = std::sin(a);
        }
        else
        {
            // The gap from the last speaker round the back to the first. For stereo and t = -180
            // degrees, t becomes 180, the gap is 360 - 90 - 90 = 180 and a is 90 * 90 / 180 = 45
            // degrees, so both speakers get 0.707.
            if (t < angles[0]) t += kTwoPi;
            float a = kHalfPi * (t - angles[last]) / (kTwoPi + angles[0] - angles[last]);
            g[spk[last]] = std::cos(a);
            g[spk[0]] = std::sin(a);
        }
    }
    device->SetChannelOrder();
}

void CalcSourceParams(const ALsource& src, const ALCcontext& ctx, const ALCdevice& dev, float gain, ALSourceParams& out)
{
    const float D = src.dopplerFactor * ctx.dopplerFactor;
    float pos[3], vel[3], dir[3], lvel[3];
    // A relative source is already given in the listener's frame: nothing is turned, and the
    // listener counts as standing still.
    if (src.relative)
    {
        std::copy(src.position, src.position + 3, pos);
        std::copy(src.velocity, src.velocity + 3, vel);
        std::copy(src.direction, src.direction + 3, dir);
        std::fill(lvel, lvel + 3, 0.0f);
    }
    else
    {
        float at[3] = {ctx.listenerAt[0], ctx.listenerAt[1], ctx.listenerAt[2]};
        float up[3] = {ctx.listenerUp[0], ctx.listenerUp[1], ctx.listenerUp[2]};
        Normalise(at);
        Normalise(up);
        // The cross product of at and up: for at = (0, 0, -1) and up = (0, 1, 0) it gives (1, 0,
        // 0).
        float right[3] = {at[1] * up[2] - at[2] * up[1], at[2] * up[0] - at[0] * up[2], at[0] * up[1] - at[1] * up[0]};
        Normalise(right);
        auto toListener = [&](const float* v, float* o)
        {
            float r = Dot(right, v), u = Dot(up, v), a = Dot(at, v);
            o[0] = r;
            o[1] = u;
            // The listener's frame has x to the right, y up and z backwards, so what lies ahead is
            // negative. That is why DirectionIndex is given -z as its forward part.
            o[2] = -a;
        };
        float rel[3] = {src.position[0] - ctx.listenerPosition[0], src.position[1] - ctx.listenerPosition[1],
                        src.position[2] - ctx.listenerPosition[2]};
        toListener(rel, pos);
        toListener(src.velocity, vel);
        toListener(src.direction, dir);
        toListener(ctx.listenerVelocity, lvel);
    }
    const float d = std::sqrt(Dot(pos, pos));
    float toL[3] = {-pos[0], -pos[1], -pos[2]};
    Normalise(toL);
    Normalise(dir);

    const float A = Attenuation(src.distanceModel, d, src.referenceDistance, src.maxDistance, src.rolloffFactor);
    float cone = 1.0f;
    {
        float angle = std::acos(Dot(toL, dir)) * 180.0f / 3.1415927f;
        const float I = src.coneInnerAngle, O = src.coneOuterAngle, Go = src.coneOuterGain;
        if (angle >= I && angle <= O)
            cone = (angle - I) / (O - I) * (Go - 1.0f) + 1.0f;
        else if (angle > O)
            cone = Go;
    }
    // The listener's gain comes after the clamp, so the two limits bound the source's own level
    // alone. If they contradict each other, minGain wins.
    const float L = std::max(std::min(cone * A * gain, src.maxGain), src.minGain) * ctx.listenerGain;
    const int32_t outs = dev.outputChannels;
    std::fill(out.gains, out.gains + AL_MAX_CHANNELS, 0.0f);
    // Skips panning and doppler, but distance and cone still count, as they are already in L.
    if (src.nonPositional)
    {
        out.doppler = 1.0f;
        for (int32_t i = 0; i < outs; ++i)
            out.gains[i] = L;
        return;
    }
    out.doppler = 1.0f;
    if (D != 0.0f)
    {
        const float S = ctx.speedOfSound * ctx.dopplerVelocity;
        const float V = S / D;
        // Keeps both speeds along the line to the listener short of V, where the divisor below
        // would reach 0. With S = 340 and D = 1, an approach at 500 counts as 339 and leaves a
        // divisor of 1.
        auto limit = [V](float v) { return v >= V ? V - 1.0f : v <= -V ? 1.0f - V : v; };
        const float vs = limit(Dot(toL, vel));
        const float vl = limit(Dot(toL, lvel));
        // With S = 340, D = 1 and a still listener, a source approaching at 34 gives 340 / 306,
        // about 1.11, a higher pitch.
        out.doppler = (S - vl * D) / (S - vs * D);
    }
    // Inside the reference distance the scaled vector is shorter than 1, so w drops towards 0 and
    // the sound spreads over the slots instead of jumping sides as it passes the listener. Height
    // lowers w too: a source straight above has w = 0.
    const float n = std::max(d, src.referenceDistance);
    float x = pos[0], z = pos[2];
    if (n > 0.0f)
    {
        x /= n;
        z /= n;
    }
    const int32_t p = DirectionIndex(-z, x);
    const float w = std::sqrt(x * x + z * z);
    // An equal share whose squares add up to 1: 0.5 on each of four slots.
    const float ambient = 1.0f / std::sqrt(float(outs));
    for (int32_t i = 0; i < outs; ++i)
    {
        const int32_t ch = dev.channelTable[i];
        out.gains[i] = ch == LFE ? L : (w * dev.panning[p][ch] + ambient * (1.0f - w)) * L;
    }
}

// Mixes one block into the destination, which must hold frames times outputChannels samples.
// Without a current context or with no frames it returns and leaves the destination untouched.
void aluMixData(ALCdevice* device, void* destination, int32_t frames)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx || frames <= 0) return;
    MutexGuard guard(ctx->lock);
    const ALCdevice& dev = *device;
    const int32_t outs = dev.outputChannels;

    static std::vector<ALsource*> playing;
    playing.clear();
    int32_t widest = 1;
    for (ALsource* s : ctx->sources)
        if (s->state == AL_PLAYING && s->current && (s->playMask & dev.mixMask) != 0)
        {
            playing.push_back(s);
            widest = std::max(widest, AL_FormatChannels(s->current->format));
        }
    const size_t mixCount = size_t(frames) * size_t(outs);
    if (g_mixBuffer.size() < mixCount) g_mixBuffer.resize(mixCount);
    if (g_fetchBuffer.size() < size_t(frames) * size_t(widest)) g_fetchBuffer.resize(size_t(frames) * widest);
    std::fill(g_mixBuffer.begin(), g_mixBuffer.begin() + ptrdiff_t(mixCount), 0.0f);

    const int64_t lastMix = g_lastMixTime.load();
    for (ALsource* s : playing)
    {
        const ALbuffer* buf = s->current;
        int32_t first = 0;
        s->lateStart = 0;
        // A source at its very beginning may have been started since the last mix, and the delay
        // is kept as a gap at the head of the block. A play time 5000 microseconds after that mix
        // with a 44100 Hz buffer gives 220, so in a block of 1024 the source fills the last 804
        // frames. A delay outside the block starts it at frame 0.
        if (s->positionFrames == 0 && lastMix != 0)
        {
            int64_t h = (s->playTime - lastMix) * int64_t(buf->frequency) / 1000000;
            if (h >= 1 && h < frames)
            {
                first = int32_t(h);
                s->lateStart = frames - first;
            }
        }
        const int32_t count = frames - first;
        int32_t ramp = count;
        // A new source has no earlier gains to ramp from. The stored ones are set to this block's
        // values and the ramp is switched off; otherwise the level would slide in from whatever
        // channelGains held.
        if (s->firstMix)
        {
            s->currentGain = s->targetGain;
            ALSourceParams now;
            CalcSourceParams(*s, *ctx, dev, s->targetGain, now);
            std::copy(now.gains, now.gains + AL_MAX_CHANNELS, s->channelGains);
            s->lastDoppler = now.doppler;
            s->firstMix = false;
            ramp = 0;
        }
        ALSourceParams block;
        CalcSourceParams(*s, *ctx, dev, s->targetGain, block);
        const int32_t channels = AL_FormatChannels(buf->format);
        const int32_t bytes = AL_FormatBytes(buf->format);
        Fetcher fetch = FetcherFor(channels, bytes);
        if (!fetch || !buf->data)
        {
            g_MainConsole->Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
            continue;
        }
        // Must be set before the fetch, which takes its step from this field.
        s->blockDoppler = block.doppler;
        const int32_t produced = fetch(*s, dev, g_fetchBuffer.data(), count);
        MixSource(dev, g_fetchBuffer.data(), channels, produced, first, s->channelGains, block.gains, ramp);
        // The next block ramps from these gains, which keeps the level continuous from block to
        // block.
        std::copy(block.gains, block.gains + AL_MAX_CHANNELS, s->channelGains);
        s->lastDoppler = block.doppler;
        s->currentGain = s->targetGain;
    }
    WriteOutput(dev, destination, frames);
    g_lastMixTime.store(Timing_GetMicroseconds());
}

void aluAdvanceSources(ALCdevice* device, int32_t frames)
{
    ALCcontext* ctx = AL_CurrentContext();
    if (!ctx) return;
    MutexGuard guard(ctx->lock);
    for (ALsource* s : ctx->sources)
    {
        if (s->state != AL_PLAYING || !s->current) continue;
        // A source that started late moves by the frames it really filled, 804 in the example in
        // aluMixData.
        const uint64_t count = uint64_t(s->lateStart > 0 ? s->lateStart : frames);
        const uint64_t step = StepOf(s->lastDoppler, s->pitch, s->current->frequency, device->frequency);
        uint64_t frac = uint64_t(s->positionFraction) + count * step;
        uint64_t pos = uint64_t(s->positionFrames) + (frac >> AL_FRACTION_BITS);
        s->positionFraction = uint32_t(frac & AL_FRACTION_MASK);
        while (s->current && pos >= uint64_t(s->current->frameCount))
        {
            // An empty buffer would take nothing off pos and keep this loop running for ever, so
            // it stops the source.
            if (s->current->frameCount <= 0)
            {
                s->state = AL_STOPPED;
                s->positionFraction = 0;
                pos = 0;
                break;
            }
            pos -= uint64_t(s->current->frameCount);
            if (s->looping)
            {
                // With 1000 frames and loopStart 200, a position of 1010 becomes 10 and then 210.
                pos += uint64_t(s->current->loopStart);
                continue;
            }
            if (s->queueIndex >= 0)
            {
                // Counts a finished buffer of the queue, the last one included, before play moves
                // on or stops.
                ++s->processed;
                if (size_t(s->queueIndex) + 1 < s->queue.size())
                {
                    s->current = s->queue[size_t(++s->queueIndex)];
                    continue;
                }
            }
            s->state = AL_STOPPED;
            s->positionFraction = 0;
            pos = 0;
            break;
        }
        s->positionFrames = uint32_t(pos);
    }
}
