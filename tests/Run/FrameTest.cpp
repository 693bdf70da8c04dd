// The frame loop: a real window on the offscreen display, the runner's loop until the game ends, the window's quit, a
// change of game.
#include "Run/FrameDriver.h"

#include "Run/Run_Frame.h"
#include "Run/Run_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <cstdlib>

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
};

TEST_F(FrameTest, ARealWindowOnTheOffscreenDisplayRunsFramesAtTheGameSpeed)
{
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    FixtureGame g;
    OneProbe(g, {kStep});
    RunTestDriver::Options options;
    options.windowed = true;
    ASSERT_TRUE(Start(g, options));
    ASSERT_NE(Window_Get(), nullptr);
    Driver().Clock().ResetSlept();
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_EQ(Frames(2), 2);
    EXPECT_EQ(game::LogTexts(3), (Texts{"Probe#100001 Step_0", "Probe#100001 Step_0", "Probe#100001 Step_0"}));
    EXPECT_EQ(Driver().Gpu().Count().presents, 3);
    EXPECT_EQ(Driver().Clock().Slept(), 3 * 16666);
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
