// The game window: a real SDL window on the offscreen driver, the null display system, and backend choice.
#include "Host/Events/Events.h"
#include "Host/Window/Window.h"
#include "Host/Window/null/NullVideo.h"
#include "support/RequireGl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// Checks windows on two display systems: SDL on its offscreen driver, and a null one that only
// remembers what it is told. Host::OpenVideo tries a list of backend names in order and notes why
// each one that failed was passed over. Windows and event pumps come from the video object, and in
// the fixture's tests they are gone before TearDown resets it. The driver is picked through an
// environment variable shared by the whole process, so each change to it is undone.
constexpr std::string_view kSdlOnly[] = {"sdl"};

// Runs each test on SDL's offscreen driver so nothing shows and no display server is needed.
class HostSdlWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char* old = std::getenv("SDL_VIDEODRIVER");
        // Copied because setenv may invalidate the pointer getenv returned. The flag tells an
        // unset variable from an empty one, so TearDown can bring back either.
        m_oldDriver = old ? old : "";
        m_hadDriver = old != nullptr;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::vector<Host::BackendFailure> failures;
        // The variable is set before this call because SDL picks its driver when video starts.
        // With "sdl" as the only name there is no fallback to null, so a missing driver shows as a
        // null m_video.
        m_video = Host::OpenVideo(kSdlOnly, failures);
        if (!m_video)
            PW_SKIP_WITHOUT_GL(
                "SDL offscreen video driver unavailable: " << (failures.empty() ? "" : failures[0].reason));
    }
    void TearDown() override
    {
        // Reset first, so the video system spends its whole life under the offscreen setting.
        m_video.reset();
        if (m_hadDriver)
            setenv("SDL_VIDEODRIVER", m_oldDriver.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    std::unique_ptr<Host::Video> m_video;

  private:
    std::string m_oldDriver;
    bool m_hadDriver = false;
};

} // namespace

TEST_F(HostSdlWindow, OpensWithTheRequestedSizeAndFlagsPumpsAndCloses)
{
    EXPECT_EQ(m_video->Name(), "sdl");
    EXPECT_FALSE(m_video->HasScreen()) << "the offscreen driver shows nothing";
    Host::DisplayInfo display = m_video->Display(0);
    ASSERT_GT(display.bounds.width, 0);
    ASSERT_GT(display.bounds.height, 0);

    Host::WindowDesc desc;
    desc.title = "Brinemoor \xE2\x9C\x93";
    desc.width = 320;
    desc.height = 200;
    desc.resizable = true;
    desc.hidden = true;
    std::string error;
    auto window = m_video->OpenWindow(desc, error);
    ASSERT_NE(window, nullptr) << error;

    EXPECT_EQ(window->Title(), desc.title);
    EXPECT_EQ(window->ClientSize().width, 320);
    EXPECT_EQ(window->ClientSize().height, 200);
    EXPECT_TRUE(window->IsResizable());
    EXPECT_FALSE(window->IsBorderless());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->IsFullscreen());
    Host::Point pos = window->Position();
    // The desc gave no position, so the window is centred. On a display 1024 wide starting at x 0,
    // a 320 wide window would sit at x 352.
    EXPECT_EQ(pos.x, display.bounds.x + (display.bounds.width - 320) / 2) << "centred";
    EXPECT_EQ(pos.y, display.bounds.y + (display.bounds.height - 200) / 2);

    window->Show();
    EXPECT_TRUE(window->IsVisible());
    window->SetClientSize(640, 480);
    EXPECT_EQ(window->ClientSize().width, 640);

    // Full screen covers the display; leaving it returns to the size the window had.
    ASSERT_TRUE(window->SetFullscreen(true));
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_EQ(window->ClientSize().width, display.bounds.width);
    EXPECT_EQ(window->ClientSize().height, display.bounds.height);
    ASSERT_TRUE(window->SetFullscreen(false));
    EXPECT_FALSE(window->IsFullscreen());
    // The size that comes back is the 640 x 480 from SetClientSize, not the 320 x 200 the window
    // was opened with.
    EXPECT_EQ(window->ClientSize().width, 640);
    EXPECT_EQ(window->ClientSize().height, 480);

    // Opened after Show and the size changes, so the pump has to deliver events that were queued
    // before it existed.
    auto pump = Host::OpenEventPump(*m_video);
    bool sawShown = false, sawResize = false;
    Host::Event e;
    // The limit of 1000 ends the loop even if the queue never empties; the Poll after it shows
    // that the loop stopped because nothing was left.
    for (int i = 0; i < 1000 && pump->Poll(e); ++i)
    {
        if (e.window != window->Id()) continue;
        sawShown |= e.kind == Host::EventKind::Shown;
        sawResize |= e.kind == Host::EventKind::Resized;
    }
    EXPECT_TRUE(sawShown);
    EXPECT_TRUE(sawResize);
    EXPECT_FALSE(pump->Poll(e)) << "the pump drains";

    pump.reset();
    window.reset();
}

TEST_F(HostSdlWindow, BorderlessAndFixedSizeWindowsAndBadSizes)
{
    Host::WindowDesc desc;
    desc.width = 100;
    desc.height = 80;
    desc.borderless = true;
    desc.hidden = true;
    desc.x = 10;
    desc.y = 20;
    std::string error;
    auto window = m_video->OpenWindow(desc, error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_TRUE(window->IsBorderless());
    EXPECT_FALSE(window->IsResizable());
    EXPECT_EQ(window->Position().x, 10);
    EXPECT_EQ(window->Position().y, 20);
    Host::FrameBorders b = window->Borders();
    EXPECT_EQ(b.top + b.left + b.bottom + b.right, 0);

    // Only the width differs from the desc that opened above, so the zero is what gets refused.
    desc.width = 0;
    EXPECT_EQ(m_video->OpenWindow(desc, error), nullptr);
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

TEST_F(HostSdlWindow, ClipboardRoundTripsUtf8)
{
    const std::string text = "cast \xC3\xA9 line \xE2\x9C\x93";
    if (!m_video->SetClipboardText(text)) GTEST_SKIP() << "the video driver has no clipboard";
    EXPECT_TRUE(m_video->HasClipboardText());
    EXPECT_EQ(m_video->ClipboardText(), text);
}

TEST(HostVideoChoice, FailuresAreReportedAndNullIsTheLastResort)
{
    const char* old = std::getenv("SDL_VIDEODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    // An unknown name, then SDL with a driver that does not exist, then null. The two failures are
    // listed in the order tried, and null adds none because it opens.
    constexpr std::string_view order[] = {"vulcanised", "sdl", "null"};
    std::vector<Host::BackendFailure> failures;
    auto video = Host::OpenVideo(order, failures);
    // Put back before the first ASSERT, which could leave the test early and pass the bad driver
    // name on to later tests.
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");

    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Name(), "null");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].name, "vulcanised");
    EXPECT_EQ(failures[1].name, "sdl");
    EXPECT_FALSE(failures[1].reason.empty());

    failures.clear();
    // The null system is used only when it is named, so a list without it gives no video at all.
    constexpr std::string_view none[] = {"vulcanised"};
    EXPECT_EQ(Host::OpenVideo(none, failures), nullptr);
}

TEST(HostNullWindow, RemembersWhatItIsToldAndRestoresAfterFullScreen)
{
    Host::NullVideo video;
    video.SetDisplay({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 144});
    EXPECT_FALSE(video.HasScreen());
    EXPECT_EQ(video.Display(3).refreshHz, 144) << "any index reads the one display";

    Host::WindowDesc desc;
    desc.title = "t";
    desc.width = 800;
    desc.height = 600;
    std::string error;
    auto w = video.OpenWindow(desc, error);
    ASSERT_NE(w, nullptr);
    // Centred in the full 1920 x 1080: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. The
    // rectangle 1040 high would give 220.
    EXPECT_EQ(w->Position().x, 560);
    EXPECT_EQ(w->Position().y, 240);

    w->SetMinimumSize(400, 300);
    w->SetMaximumSize(1000, 0);
    w->SetClientSize(200, 2000);
    EXPECT_EQ(w->ClientSize().width, 400) << "minimum applies";
    EXPECT_EQ(w->ClientSize().height, 2000) << "0 means no maximum";
    // 500 is above the minimum height of 300 and stays, so 1000 x 500 is the size to return to
    // after full screen.
    w->SetClientSize(1200, 500);
    EXPECT_EQ(w->ClientSize().width, 1000) << "maximum applies";

    w->SetFullscreen(true);
    // Full screen goes past the maximum width of 1000, so the size limits do not hold there.
    EXPECT_EQ(w->ClientSize().width, 1920);
    w->SetFullscreen(false);
    EXPECT_EQ(w->ClientSize().width, 1000);
    EXPECT_EQ(w->ClientSize().height, 500);

    w->SetTitle("renamed");
    EXPECT_EQ(w->Title(), "renamed");
    EXPECT_TRUE(video.SetClipboardText("x"));
    EXPECT_EQ(video.ClipboardText(), "x");
}
