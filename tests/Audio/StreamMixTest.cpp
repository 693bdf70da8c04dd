// Streamed Ogg sounds mixed offline: the streams and sync groups are stepped by the audio tick on the test's clock (no
// thread of their own), so every block the test mixes is the same on every run. A looping stream repeats its sound
// seamlessly, and a sync group plays the sum of its sounds.
#include "Audio/Audio_Ogg.h"
#include "FrontEndFixture.h"

#include <cmath>
#include <cstring>

namespace
{

class StreamMix : public AudioFrontEnd
{
  protected:
    void SetUp() override
    {
        AudioFrontEnd::SetUp();
        g_OggAudio.SetPollingMode(true);
    }
    void TearDown() override
    {
        AudioFrontEnd::TearDown();
        g_OggAudio.SetPollingMode(false);
    }

    // A compressed sound (decoded while it plays) of mono 16-bit samples at 48 kHz.
    static void AddStream(gamedata::GameDataWriter& w, const std::string& name, const std::vector<int16_t>& pcm)
    {
        w.audio.push_back(gamedata::EncodeOggVorbis(pcm, 1, 48000));
        gamedata::SoundDesc s;
        s.name = name;
        s.kind = gamedata::SOUND_COMPRESSED;
        s.audioIndex = int32_t(w.audio.size() - 1);
        w.sounds.push_back(s);
    }
    // The samples the decoder gives for a sound's bytes, as floats of full scale 1.
    std::vector<double> Decoded(int32_t audioIndex, const gamedata::GameDataWriter& w)
    {
        cAudio_Sound s;
        s.name = "reference";
        s.compressedData = w.audio[size_t(audioIndex)]->data();
        s.compressedSize = uint32_t(w.audio[size_t(audioIndex)]->size());
        const ALuint b = DecompressOgg(&s);
        EXPECT_NE(b, 0u);
        if (b == 0) return {};
        const ALbuffer* buf = g_Audio.context->Buffer(b);
        std::vector<double> out(size_t(buf->size) / 2);
        for (size_t i = 0; i < out.size(); ++i)
        {
            int16_t v;
            std::memcpy(&v, buf->data + 2 * i, 2);
            out[i] = v / 32768.0;
        }
        alBufferOwnData(b);
        alDeleteBuffers(1, &b);
        return out;
    }
    // The left channel of `frames` frames, mixed in blocks with an audio tick (one frame's time) before each.
    std::vector<double> MixLeft(int32_t frames)
    {
        constexpr int32_t kBlock = 1024;
        const int32_t channels = g_Audio.device->outputChannels;
        std::vector<double> left;
        std::vector<int16_t> block(size_t(kBlock) * size_t(channels));
        for (int32_t done = 0; done < frames; done += kBlock)
        {
            Tick(kBlock * 1000000 / 48000);
            aluMixData(g_Audio.device, block.data(), kBlock);
            aluAdvanceSources(g_Audio.device, kBlock);
            for (int32_t f = 0; f < kBlock; ++f)
                left.push_back(block[size_t(f * channels)] / 32768.0);
        }
        left.resize(size_t(frames));
        return left;
    }
    // The largest difference between mixed[from, from + count) and k x expected at the same places, with one gain k
    // fitted over the range (the output's panning scales the sound). NaN counts as the largest.
    static double FitError(const std::vector<double>& mixed, const std::vector<double>& expected, size_t from,
                           size_t count, double* gain)
    {
        double xy = 0, xx = 0;
        for (size_t j = from; j < from + count; ++j)
        {
            xy += expected[j] * mixed[j];
            xx += expected[j] * expected[j];
        }
        const double k = xx > 0 ? xy / xx : 0;
        *gain = k;
        double err = 0;
        for (size_t j = from; j < from + count; ++j)
        {
            const double d = std::fabs(mixed[j] - k * expected[j]);
            err = d <= err ? err : d;
        }
        return err;
    }
};

// Three loops of a looping stream are three copies of the decoded sound back to back: no sample is lost, doubled or
// altered at the seams (0.3 s of sweep, so each seam falls inside a streaming half).
TEST_F(StreamMix, NLoopsOfAStreamAreNCopies)
{
    gamedata::GameDataWriter w;
    AddStream(w, "snd_sweep", gamedata::SynthSweep(200, 3000, 0.3, 48000));
    Load(w);
    ASSERT_EQ(g_Audio.device->frequency, 48000);
    ASSERT_EQ(AL_FormatBytes(g_Audio.device->format), 2);
    const std::vector<double> once = Decoded(0, w);
    ASSERT_GT(once.size(), 10000u);

    AudioPlayRequest r;
    r.InitPlain(0, 1, true);
    ASSERT_GT(r.Play(), 0);
    constexpr int kLoops = 3;
    std::vector<double> expected;
    for (int n = 0; n < kLoops; ++n)
        expected.insert(expected.end(), once.begin(), once.end());
    const std::vector<double> mixed = MixLeft(int32_t(expected.size()));

    const size_t ramp = 512; // past the start ramp
    double gain = 0;
    const double err = FitError(mixed, expected, ramp, expected.size() - ramp, &gain);
    EXPECT_GT(gain, 0.3);
    EXPECT_LT(err, 2.0 / 32768) << "gain " << gain;
    // The same fit on a copy shifted by one sample fails: the comparison sees a slip.
    std::vector<double> slipped(expected.begin() + 1, expected.end());
    slipped.push_back(0);
    EXPECT_GT(FitError(mixed, slipped, ramp, expected.size() - ramp - 1, &gain), 100.0 / 32768);
}

// A sync group decodes its sounds in lockstep and plays their sum on one source; it stops when the longest ends.
TEST_F(StreamMix, ASyncGroupPlaysTheSumOfItsSounds)
{
    gamedata::GameDataWriter w;
    AddStream(w, "snd_sweep", gamedata::SynthSweep(300, 1200, 0.4, 48000, 0.45));
    AddStream(w, "snd_tone", gamedata::SynthTone(660, 0.25, 1, 48000, 0.3));
    Load(w);
    ASSERT_EQ(g_Audio.device->frequency, 48000);
    const std::vector<double> a = Decoded(0, w), b = Decoded(1, w);
    ASSERT_GT(a.size(), b.size());
    std::vector<double> sum = a;
    for (size_t i = 0; i < b.size(); ++i)
        sum[i] += b[i];

    const int32_t group = Audio_CreateSyncGroup(false);
    ASSERT_GE(group, 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 1), 1);
    Audio_StartSyncGroup(group);
    const std::vector<double> mixed = MixLeft(int32_t(sum.size()));

    const size_t ramp = 512;
    double gain = 0;
    const double err = FitError(mixed, sum, ramp, sum.size() - ramp, &gain);
    EXPECT_GT(gain, 0.3);
    EXPECT_LT(err, 3.0 / 32768) << "gain " << gain;
    // Either sound alone does not explain the output.
    EXPECT_GT(FitError(mixed, a, ramp, sum.size() - ramp, &gain), 100.0 / 32768);

    MixLeft(48000);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group)) << "the group ends with its longest sound";
}

} // namespace
