// The frame loop: a real window on the offscreen display, the runner's loop until the game ends, the window's quit, a
// change of game, the display read only when an event may have changed it.
#include "Run/FrameDriver.h"

#include "Base/FrameState.h"

#include "Run/Run_Frame.h"
#include "Run/Run_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

class FrameTest : public FrameRun
{
  protected:
    // A Probe with these events, alone in the only room.
    static void OneProbe(FixtureGame& g, std::vector<game::Event> events)
    {
        g.Object("Probe", std::move(events));
        gamedata::RoomDesc room{.name = "rmFrame"};
        room.instances.push_back(Place(0, 10, 10, 100001));
        g.Room(room);
    }
    // The game of one stepping Probe started in a real window on the offscreen display.
    bool StartInAWindow(FixtureGame& g, RunTestDriver::Options options = {})
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        OneProbe(g, {kStep});
        options.windowed = true;
        return Start(g, options) && Window_Get() != nullptr;
    }
};

TEST_F(FrameTest, ARealWindowOnTheOffscreenDisplayRunsFramesAtTheGameSpeed)
{
    FixtureGame g;
    ASSERT_TRUE(StartInAWindow(g));
    Driver().Clock().ResetSlept();
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_EQ(Frames(2), 2);
    EXPECT_EQ(game::LogTexts(3), (Texts{"Probe#100001 Step_0", "Probe#100001 Step_0", "Probe#100001 Step_0"}));
    EXPECT_EQ(Driver().Gpu().Count().presents, 3);
    EXPECT_EQ(Driver().Clock().Slept(), 3 * 16666);
}

// Asking the device for the display is a round trip to the window system: a frame asks only when the device is new or
// a display or window event came since (the monitors changed, the window moved, resized, shown, restored or maximised).
TEST_F(FrameTest, TheDisplayIsAskedAgainOnlyAfterADisplayOrWindowEvent)
{
    FixtureGame g;
    RunTestDriver::Options options;
    options.refreshRate = 50;
    ASSERT_TRUE(StartInAWindow(g, options));
    Frames(2);
    EXPECT_EQ(g_DisplayState.refreshRate, 50);
    const struct
    {
        const char* what;
        uint32_t type;
        uint8_t windowEvent;
        bool asks;
    } events[] = {
        {"a key", SDL_KEYDOWN, 0, false},
        {"the pointer moved", SDL_MOUSEMOTION, 0, false},
        {"the focus", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {"the window moved", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, true},
        {"the window moved onto another display", SDL_WINDOWEVENT, SDL_WINDOWEVENT_DISPLAY_CHANGED, true},
        {"the window resized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, true},
        {"the window shown", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, true},
        {"the window restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, true},
        {"the window maximised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED, true},
        {"the monitors changed", SDL_DISPLAYEVENT, 0, true},
    };
    float read = 50;
    for (const auto& e : events)
    {
        SCOPED_TRACE(e.what);
        Driver().Gpu().SetRefreshRate(read + 1);
        Frames(2);
        EXPECT_EQ(g_DisplayState.refreshRate, read) << "asked with no event";
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = e.type;
        event.window.windowID = Window_Get()->Id();
        event.window.event = e.windowEvent;
        if (e.windowEvent == SDL_WINDOWEVENT_SIZE_CHANGED)
        {
            event.window.data1 = Window_Get()->ClientSize().width;
            event.window.data2 = Window_Get()->ClientSize().height;
        }
        SDL_PushEvent(&event);
        Frames(2);
        if (e.asks) read += 1;
        EXPECT_EQ(g_DisplayState.refreshRate, read);
    }
}

TEST_F(FrameTest, TheRunnersLoopRunsFramesUntilTheGameEnds)
{
    FixtureGame g;
    OneProbe(g, {kStep, kGameEnd});
    static int32_t s_steps;
    s_steps = 0;
    game::On("Probe", kStep,
             [](CInstance*, const EventRecord&)
             {
                 if (++s_steps < 5) return;
                 Game_SetEndExitCode(4);
                 Game_RequestEnd();
             });
    ASSERT_TRUE(Start(g));
    EXPECT_EQ(Driver().RunToEnd(), 4);
    EXPECT_EQ(s_steps, 5);
    EXPECT_EQ(game::LogTexts().back(), "Probe#100001 Other_3");
    EXPECT_FALSE(g_RunState.running);
}

TEST_F(FrameTest, ClosingTheWindowEndsTheLoopAfterTheFrame)
{
    FixtureGame g;
    OneProbe(g, {kStep, kGameEnd});
    ASSERT_TRUE(Start(g));
    Window_PostQuit();
    EXPECT_EQ(Driver().RunToEnd(), 0);
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Step_0", "Probe#100001 Other_3"}));
    EXPECT_TRUE(g_RunState.quit);
}

TEST_F(FrameTest, AChangeOfGameEndsTheGameAtTheEndOfTheFrame)
{
    FixtureGame g;
    OneProbe(g, {kStep});
    ASSERT_TRUE(Start(g));
    Runner_RequestGameChange("other.win", "");
    EXPECT_EQ(Frames(5), 1);
    EXPECT_FALSE(Driver().Running());
    EXPECT_TRUE(Runner_CheckRestart(g_CommandLine, "brinemoor").has_value());
}

} // namespace
