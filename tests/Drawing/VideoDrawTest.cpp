// The engine's video player over a clip the ffmpeg tool makes: the start and end events (70), video_draw's frame
// surface made once at the clip's size and filled from the decoded frame, and its answers before and after playback.
#include "DrawingTestSupport.h"

#include "Buffer/Buffer_Handles.h"
#include "Drawing/Draw_Surface.h"
#include "Support/Async.h"
#include "Support/DS_Map.h"
#include "Video/Video_Main.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

namespace fs = std::filesystem;

class VideoDrawTest : public DrawingTest
{
  protected:
    static void SetUpTestSuite()
    {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return;
        s_dir = fs::temp_directory_path() / ("pw-videodraw-" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                                "testsrc=size=64x48:rate=25:duration=2 -c:v mpeg4 '" +
                                (s_dir / "clip.mp4").string() + "'";
        if (std::system(cmd.c_str()) != 0) s_dir.clear();
    }
    static void TearDownTestSuite()
    {
        if (!s_dir.empty()) fs::remove_all(s_dir);
    }
    void SetUp() override
    {
        if (s_dir.empty()) GTEST_SKIP() << "the ffmpeg tool is not installed";
        DrawingTest::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Surface_RegisterBuiltins();
            Video_RegisterBuiltins();
        }
    }
    void TearDown() override
    {
        Video_Shutdown();
        Async_DropPending();
        Surface_FreeAll();
        Buffer_FreeAll();
        DrawingTest::TearDown();
    }

    // The "type" of every event 70 posted since the last call (the pending records are dropped).
    static std::vector<std::string> VideoEvents()
    {
        std::vector<std::string> out;
        for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
        {
            int32_t map = -1;
            if (r->process(r, r->userData, &map) != ASYNC_EVENT_SOCIAL || map < 0) continue;
            RValue key;
            key.SetString("type");
            const DsMapEntry* e = DsMap_Get(map)->Find(key);
            key.Free();
            out.push_back(e && e->value.Is(ValueKind::String) ? e->value.GetString() : "?");
        }
        Async_DropPending();
        return out;
    }
    // Steps the player (as the step does) until `done` holds or a minute passes; the events seen on the way.
    template <class F> std::vector<std::string> UpdateUntil(F done)
    {
        std::vector<std::string> events;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            Video_Update();
            for (auto& e : VideoEvents())
                events.push_back(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return events;
    }
    static fs::path s_dir;
};
fs::path VideoDrawTest::s_dir;

TEST_F(VideoDrawTest, AFrameFillsOneSurfaceOfTheClipsSizeAndTheEndIsPostedOnce)
{
    EXPECT_EQ(Numbers(Call("video_draw")), (std::vector<double>{-1, -1, -1})) << "no player";
    Call("video_open", {ScopedValue((s_dir / "clip.mp4").c_str())});
    auto events = UpdateUntil([] { return Video_State() == VideoState::Playing; });
    Video_Update();
    for (auto& e : VideoEvents())
        events.push_back(e);
    EXPECT_EQ(events, std::vector<std::string>{"video_start"});

    // The first call may come before a frame: it makes the 1 x 1 placeholder; once the clip's size is known the
    // surface is remade at that size and then kept.
    std::vector<double> drawn;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end)
    {
        drawn = Numbers(Call("video_draw"));
        if (!drawn.empty() && drawn[0] == 0 && Surface_GetWidth(int32_t(drawn[1])) == 64) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(drawn.size(), 3u);
    ASSERT_EQ(drawn[0], 0);
    const int32_t surface = int32_t(drawn[1]);
    EXPECT_EQ(Surface_GetHeight(surface), 48);
    EXPECT_EQ(drawn[2], -1);
    gpu.ClearCalls();
    EXPECT_EQ(Numbers(Call("video_draw"))[1], surface) << "the surface is reused";
    const auto writes = CallsOf(Host::NullGpu::Op::WriteTexture);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].id, Surface_GetRecord(surface)->deviceTexture);
    EXPECT_EQ(writes[0].b, 64);
    EXPECT_EQ(writes[0].c, 48);

    // The clip ends on its own: "video_end" once, then the player answers as finished.
    events = UpdateUntil([] { return Video_State() == VideoState::Finished; });
    for (int i = 0; i < 3; ++i)
        Video_Update();
    for (auto& e : VideoEvents())
        events.push_back(e);
    EXPECT_EQ(events, std::vector<std::string>{"video_end"});
    EXPECT_EQ(Call("video_get_status").ToReal(), 0.0);
    EXPECT_EQ(Numbers(Call("video_draw")), (std::vector<double>{-1, -1, -1}));
    EXPECT_FALSE(Surface_Exists(surface)) << "the frame surface goes with the player";
}

} // namespace
