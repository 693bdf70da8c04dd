// Host video playback over clips the ffmpeg tool makes: a frame against the
// tool's own RGBA picture, the end and loop notices, and names that are not
// local files.
#include "Host/Video/Video.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Makes small clips with the ffmpeg tool once per suite, plays them through Host::OpenVideoFile,
// and judges playback by the counted notices and the copied pixels. The tests only sleep and poll
// in WaitFor, so the notices come in from another thread and the counters are atomic. Where a test
// keeps a video, its sink is declared first and so outlives it. Without the tool every test is
// skipped.
struct Notices : Host::VideoSink
{
    std::atomic<int> started{0}, ended{0}, looped{0};
    std::atomic<long> audioFrames{0};
    void OnAudio(const int16_t*, int frames) override { audioFrames += frames; }
    void OnStarted() override { ++started; }
    void OnEnded() override { ++ended; }
    void OnLooped() override { ++looped; }
};

// Polls every 5 ms for up to 10 seconds, so a stalled player fails the test instead of hanging it.
// The condition is tried before the clock, so one that already holds returns at once.
template <class F> bool WaitFor(F condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class VideoClips : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Returning here leaves s_dir empty, which is the mark SetUp reads to skip and
        // TearDownTestSuite reads to remove nothing.
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return;
        // The process id keeps test runs that overlap in time out of each other's folder.
        s_dir = fs::temp_directory_path() / ("pw-video-" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        const std::string q = " -hide_banner -loglevel error -y ";
        // A still-ish clip (one picture per second) with a tone, and a short one
        // for the end and loop notices.
        Tool(q +
             "-f lavfi -i testsrc=size=320x240:rate=1:duration=2 -f lavfi -i "
             "sine=frequency=1000:duration=2 "
             "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
             (s_dir / "still.mp4").string() + "'");
        // Only the first picture, as raw RGBA with no header: 320 x 240 x 4 = 307200 bytes, the
        // same layout and size as the buffer CopyFrame fills.
        Tool(q + "-i '" + (s_dir / "still.mp4").string() + "' -frames:v 1 -pix_fmt rgba -f rawvideo '" +
             (s_dir / "still.rgba").string() + "'");
        // No audio input is given, so HasAudio must be false for this clip.
        Tool(q + "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.3 -c:v mpeg4 '" + (s_dir / "short.mp4").string() +
             "'");
    }
    static void TearDownTestSuite()
    {
        if (!s_dir.empty()) fs::remove_all(s_dir);
    }
    static void Tool(const std::string& args) { ASSERT_EQ(std::system(("ffmpeg" + args).c_str()), 0) << args; }
    void SetUp() override
    {
        if (s_dir.empty()) GTEST_SKIP() << "the ffmpeg tool is not installed";
    }
    static fs::path s_dir;
};
fs::path VideoClips::s_dir;

TEST_F(VideoClips, TheFirstPictureMatchesTheToolsOwnConversion)
{
    Notices n;
    std::string error;
    auto v = Host::OpenVideoFile((s_dir / "still.mp4").string(), &n, error);
    ASSERT_TRUE(v) << error;
    EXPECT_TRUE(v->HasAudio());
    EXPECT_NEAR(double(v->DurationMs()), 2000.0, 100.0);
    ASSERT_TRUE(WaitFor([&] { return n.started.load() > 0; }));
    // Paused right after the start so that the copied frame is still the first picture, which
    // lasts a full second at one picture per second.
    v->Pause();
    ASSERT_EQ(v->Width(), 320);
    ASSERT_EQ(v->Height(), 240);
    std::vector<uint8_t> got(320 * 240 * 4);
    ASSERT_TRUE(v->CopyFrame(got.data(), got.size()));
    std::vector<uint8_t> want = test_files::ReadBytes(s_dir / "still.rgba");
    ASSERT_EQ(want.size(), got.size());
    double se = 0;
    for (size_t i = 0; i < got.size(); ++i)
    {
        const double d = double(got[i]) - double(want[i]);
        se += d * d;
    }
    const double mse = se / double(got.size());
    // Signal-to-noise ratio over all four channels. The limit of 40 dB allows a mean squared error
    // of about 6.5 (65025 / 10000), so small rounding differences in the colour conversion pass.
    // Equal pictures would divide by zero and get a fixed 99.
    const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GE(psnr, 40.0);
    v->Resume();
    EXPECT_TRUE(WaitFor([&] { return n.audioFrames.load() >= 48000; })) << n.audioFrames.load();
}

TEST_F(VideoClips, AShortClipEndsOnceOrLoopsWithoutEnding)
{
    {
        Notices n;
        std::string error;
        auto v = Host::OpenVideoFile((s_dir / "short.mp4").string(), &n, error);
        ASSERT_TRUE(v) << error;
        EXPECT_FALSE(v->HasAudio());
        ASSERT_TRUE(WaitFor([&] { return n.ended.load() > 0; }));
        // Gives a wrongly repeated end notice time to arrive before the count is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(n.ended.load(), 1);
    }
    Notices n;
    std::string error;
    auto v = Host::OpenVideoFile((s_dir / "short.mp4").string(), &n, error);
    ASSERT_TRUE(v) << error;
    v->SetLoop(true);
    // Waiting for two loops shows that playback goes on past the first restart.
    ASSERT_TRUE(WaitFor([&] { return n.looped.load() >= 2; }));
    EXPECT_EQ(n.ended.load(), 0);
}

TEST_F(VideoClips, OnlyLocalFilesOpen)
{
    Notices n;
    std::string error;
    EXPECT_FALSE(Host::OpenVideoFile("http://127.0.0.1:9/clip.mp4", &n, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Host::OpenVideoFile((s_dir / "missing.mp4").string(), &n, error));
}

} // namespace
