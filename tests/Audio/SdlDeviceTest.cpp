// The SDL output and capture devices on SDL's disk driver: what the mixer pulls
// lands in a file, and a file feeds the capture ring buffer.
#include "FrontEndFixture.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Support/Async.h"
#include "Platform/RingBuffer.h"
#include "Support/DS_Map.h"
#include "support/Files.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

namespace fs = std::filesystem;

// A missing key gives -999, a number none of the tests expects, so the comparison fails with a
// value that is easy to recognise. The map itself has to exist.
double MapNumber(int32_t map, const char* key)
{
    RValue k;
    k.SetString(key);
    const DsMapEntry* e = DsMap_Get(map)->Find(k);
    k.Free();
    return e ? e->value.ToReal() : -999.0;
}

// Points SDL's disk driver at a directory of the test's own. The environment has to be set before
// a test calls Load, because SDL reads the driver name and file paths when it opens audio; a test
// that captures also writes in.raw before that.
class DiskDriver : public AudioFrontEnd
{
  protected:
    void SetUp() override
    {
        AudioFrontEnd::SetUp();
        // The process id keeps test runs going on side by side from sharing files.
        m_dir = fs::temp_directory_path() / ("pw-disk-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (m_dir / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", (m_dir / "in.raw").c_str(), 1);
        // With sdl as the only entry, no other output can be chosen in its place. The array is
        // static, so it outlives SetUp.
        static const char* const kSdl[] = {"sdl"};
        AL_SetOutputOrder(kSdl, 1);
    }
    void TearDown() override
    {
        AudioFrontEnd::TearDown();
        // The environment belongs to the whole process, so the driver is set to dummy for the
        // tests that follow. The directory goes last, after the base class has finished.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::remove_all(m_dir);
    }
    // Waits (polling, bounded) until the output file holds at least `bytes`.
    bool WaitForOutput(uintmax_t bytes)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        while (std::chrono::steady_clock::now() < end)
        {
            if (fs::file_size(m_dir / "out.raw", ec) >= bytes) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    fs::path m_dir;
};

// Magnitude of one frequency in a run of samples (Goertzel).
double Magnitude(const std::vector<float>& x, double frequency, double rate)
{
    // One pass with two state values gives the strength of a single frequency. Dividing by the
    // count makes it independent of the length: a sine of amplitude A at that frequency comes out
    // near A / 2.
    const double w = 2.0 * M_PI * frequency / rate, c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x)
    {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / double(x.size());
}

TEST_F(DiskDriver, AToneToTheRightComesOutAtItsPitchLouderOnTheRight)
{
    gamedata::GameDataWriter w;
    w.audio.push_back(gamedata::MakeWav(gamedata::SynthTone(1000, 2.0, 1, 48000, 0.5), 1, 48000));
    gamedata::SoundDesc s;
    s.name = "snd_tone";
    s.audioIndex = 0;
    w.sounds.push_back(s);
    Load(w);
    ASSERT_NE(g_Audio.device, nullptr);
    ASSERT_STREQ(g_Audio.device->OutputName(), "sdl");
    const int32_t rate = g_Audio.device->frequency;
    const int32_t channels = g_Audio.device->outputChannels;
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(g_Audio.device->format, AL_FORMAT_STEREO_FLOAT32);
    Tick();
    AudioPlayRequest r;
    r.InitAt(0, 60, 0, 0, 100, 1000, 1, 1, true);
    ASSERT_GT(r.Play(), 0);
    ASSERT_TRUE(WaitForOutput(uintmax_t(rate) * 8)); // one second of float stereo
    // Shutting down first ends the writing, so the file read next no longer grows.
    Audio_Shutdown();

    const std::string bytes = test_files::ReadText(m_dir / "out.raw");
    std::vector<float> all(bytes.size() / 4);
    std::memcpy(all.data(), bytes.data(), all.size() * 4);
    // Skip to where the tone has started, then take a quarter second of each
    // side.
    size_t start = 0;
    // Steps by whole frames, so start stays even and all[start] is a left sample.
    while (start + 1 < all.size() && std::fabs(all[start]) < 1e-4f && std::fabs(all[start + 1]) < 1e-4f)
        start += 2;
    // A quarter second holds whole cycles of the frequencies measured below, 250 at 1000 Hz and
    // 125 at 500 Hz, so a pure tone leaks almost nothing into the others.
    const size_t frames = size_t(rate) / 4;
    ASSERT_GE(all.size(), start + 2 * (frames + size_t(rate) / 50));
    std::vector<float> left, right;
    for (size_t f = 0; f < frames; ++f)
    {
        // rate / 50 is 20 ms, 960 frames at 48000 Hz; the factor 2 turns frames into interleaved
        // floats.
        const size_t at = start + 2 * (size_t(rate) / 50 + f); // past the 5 ms fade-in
        left.push_back(all[at]);
        right.push_back(all[at + 1]);
    }
    const double peak = Magnitude(right, 1000, rate);
    for (double f : {500.0, 800.0, 1200.0, 2000.0})
        EXPECT_LT(Magnitude(right, f, rate), peak / 20) << f;
    double rmsL = 0, rmsR = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        rmsL += double(left[i]) * left[i];
        rmsR += double(right[i]) * right[i];
    }
    rmsL = std::sqrt(rmsL / frames);
    rmsR = std::sqrt(rmsR / frames);
    // Distance 60 inside the reference distance 100: attenuation 1; the direction
    // weight 0.6 pans right.
    EXPECT_GT(rmsR, 1.5 * rmsL);
    // A sine of amplitude 0.5 has a mean square of 0.125. Panning is expected to divide that power
    // between the sides and keep its sum, so the squares are added, not the levels.
    EXPECT_NEAR(rmsR * rmsR + rmsL * rmsL, 0.5 * 0.5 / 2.0, 0.05);
}

TEST_F(DiskDriver, CaptureDeliversTheFileSixteenBitMonoIntoTheRingBuffer)
{
    // 16 kHz s16 mono input: a ramp the capture must hand over unchanged.
    std::vector<int16_t> ramp(16000);
    // Values climb by 16 from -16000 to 15984 and start over after 2000 samples, so a sample's
    // value tells its place in the period.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(int32_t(i % 2000) * 16 - 16000);
    std::ofstream(m_dir / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(ramp.data()), std::streamsize(ramp.size() * 2));
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 0.01);
    Load(w);
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], '\0') << "the disk driver offers a capture device";
    ALCdevice* cap = alcCaptureOpenDevice(list, 16000, AL_FORMAT_MONO16, 32000);
    ASSERT_NE(cap, nullptr);
    alcCaptureStart(cap);
    std::vector<int16_t> got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < 8000 && std::chrono::steady_clock::now() < end)
    {
        ALint n = 0;
        // The count is asked for first, because requesting more samples than are waiting is an
        // error.
        alcGetIntegerv(cap, ALC_CAPTURE_SAMPLES, 1, &n);
        if (n > 0)
        {
            std::vector<int16_t> part(static_cast<size_t>(n));
            alcCaptureSamples(cap, part.data(), n);
            got.insert(got.end(), part.begin(), part.end());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    alcCaptureCloseDevice(cap);
    ASSERT_GE(got.size(), 8000u);
    // Zeros may lead (before the capture started); from the first sample of the
    // ramp on, it matches.
    auto first = std::find_if(got.begin(), got.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, got.end());
    const size_t offset = size_t(first - got.begin());
    // Inverts the ramp: -15984 gives phase 1. The ramp's own 0 at index 1000 may be skipped along
    // with the leading zeros; the next value, 16, then gives 1001 and the comparison still lines
    // up.
    const size_t phase = size_t((int32_t(*first) + 16000) / 16);
    for (size_t i = 0; i + offset < got.size() && i < 4000; ++i)
        ASSERT_EQ(got[offset + i], ramp[(phase + i) % ramp.size()]) << i;
}

TEST_F(DiskDriver, RecordingPostsWhatTheDeviceCapturedAsAudioRecordingEvents)
{
    std::vector<int16_t> ramp(16000);
    // Adding -15999 instead of -16000 keeps 0 out of the ramp, as 15999 is no multiple of 16. The
    // first non-zero sample found later is then the first one of the ramp.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(int32_t(i % 2000) * 16 - 15999);
    std::ofstream(m_dir / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(ramp.data()), std::streamsize(ramp.size() * 2));
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 0.01);
    Load(w);

    const int32_t count = Audio_GetRecorderCount();
    ASSERT_GE(count, 1);
    // Past the end: one index past the list is "no longer attached"/"not available", beyond it out of range.
    EXPECT_EQ(Audio_GetRecorderInfo(count), -1);
    EXPECT_EQ(Audio_GetRecorderInfo(-1), -1);
    EXPECT_EQ(Audio_StartRecording(count), -1);
    EXPECT_EQ(Audio_StartRecording(count + 1), -1);
    const int32_t info = Audio_GetRecorderInfo(0);
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapNumber(info, "sample_rate"), 16000);
    EXPECT_EQ(MapNumber(info, "data_format"), 4);
    EXPECT_EQ(MapNumber(info, "channels"), 0);
    EXPECT_EQ(MapNumber(info, "index"), 0);

    const int32_t recorder = Audio_StartRecording(0);
    ASSERT_EQ(recorder, 0);
    EXPECT_EQ(Audio_StartRecording(0), -1) << "already recording";

    // Ticks deliver everything captured since the last delivery once more than a tenth of a second has gathered.
    std::vector<int16_t> got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < 8000 && std::chrono::steady_clock::now() < end)
    {
        Tick();
        // The walk leaves the requests in the list. Async_DropPending clears them afterwards, so
        // the next round does not append the same audio twice.
        for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
        {
            int32_t map = -1;
            ASSERT_EQ(r->process(r, r->userData, &map), ASYNC_EVENT_AUDIO_RECORDING);
            const int32_t length = int32_t(MapNumber(map, "data_len"));
            // 16000 samples of 2 bytes make 32000 bytes a second, so 3200 is exactly a tenth.
            // Delivery waits for more than that, hence the strict comparison.
            EXPECT_GT(length, 3200) << "more than 0.1 s";
            EXPECT_EQ(MapNumber(map, "channel_index"), recorder);
            IBuffer* buffer = Buffer_Get(int32_t(MapNumber(map, "buffer_id")));
            ASSERT_NE(buffer, nullptr);
            ASSERT_EQ(buffer->UsedSize(), length);
            const auto* samples = reinterpret_cast<const int16_t*>(buffer->Data());
            // data_len counts bytes, so length / 2 is the number of samples.
            got.insert(got.end(), samples, samples + length / 2);
        }
        Async_DropPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(Audio_StopRecording(recorder), 0);
    EXPECT_EQ(Audio_StopRecording(recorder), -1) << "stopped recorders are gone";
    ASSERT_GE(got.size(), 8000u);
    auto first = std::find_if(got.begin(), got.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, got.end());
    const size_t offset = size_t(first - got.begin());
    const size_t phase = size_t((int32_t(*first) + 15999) / 16);
    for (size_t i = 0; i + offset < got.size() && i < 4000; ++i)
        ASSERT_EQ(got[offset + i], ramp[(phase + i) % ramp.size()]) << i;

    // The freed slot is the next start's.
    EXPECT_EQ(Audio_StartRecording(0), recorder);
    EXPECT_EQ(Audio_StopRecording(recorder), 0);
}

// The 64000-byte ring holds 63999 bytes, so after 63950 the second write finds room for 49 and
// stores just those. A write is cut short rather than refused, and its result is the count stored.
TEST(RingBufferTest, HoldsOneByteLessThanItsSizeAndDropsWhatDoesNotFit)
{
    RingBuffer ring(64000);
    std::vector<uint8_t> big(63950, 7);
    EXPECT_EQ(ring.Write(big.data(), int64_t(big.size())), 63950);
    std::vector<uint8_t> more(100, 9);
    EXPECT_EQ(ring.Write(more.data(), 100), 49);
    EXPECT_EQ(ring.Available(), 63999);
    std::vector<uint8_t> out(64000);
    EXPECT_EQ(ring.Read(out.data(), 64000), 63999);
    // The last of the 63999 bytes is also the last of the 49 accepted from the second write.
    EXPECT_EQ(out[63998], 9);
    EXPECT_EQ(ring.Write(more.data(), 100), 100); // wraps
    EXPECT_EQ(ring.Read(out.data(), 10), 10);
    // A read removes only what it returns: 100 - 10 leaves 90.
    EXPECT_EQ(ring.Available(), 90);
}

} // namespace
