// The step: the fixed order of its phases in one frame, instances made during a pass, and what a pending room change
// stops.
#include "Run/FrameDriver.h"

#include "Input/IO_Input.h"

#include "Instance/Instance_Main.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Options.h"
#include "Base/Pacing.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Step.h"
#include "Run/Run_Window.h"

#include <cstdlib>

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

// Adds nothing of its own to FrameRun; it only gives these tests their own suite name.
class StepTest : public FrameRun
{
};

// Compares the log twice: after Start, which runs creation, game start and room start, and after a
// single frame. The state set up in Create makes each optional phase come due in that frame, so
// the second log shows the whole order.
TEST_F(StepTest, OneStepRunsEveryPhaseInItsFixedOrder)
{
    FixtureGame g;
    const int32_t probe = g.Object("Probe", {kPreCreate,
                                             kCreate,
                                             kGameStart,
                                             kRoomStart,
                                             kAnimationEnd,
                                             kBeginStep,
                                             kUser0,
                                             Alarm(0),
                                             {5, 0},
                                             {9, 0},
                                             {10, 0},
                                             kStep,
                                             kPathEnd,
                                             kOutsideRoom,
                                             kBoundary,
                                             kEndStep});
    // The path is only 4 units long and is started with a speed of 100, so its end is reached in
    // the first step. Both x values are negative, which keeps the instance left of the room for
    // the outside and boundary events.
    g.Writer().AddPath({.name = "pathShort", .points = {{-50, 10, 100}, {-46, 10, 100}}});
    // Moment 0 borrows the code of Probe's user event, so the timeline phase shows up in the log
    // as Other_10 although no user event is raised.
    g.Writer().timelines.push_back(
        gamedata::TimelineDesc{"tlTick", {{0, g.Writer().FindCode(game::HandlerName("Probe", kUser0))}}});
    gamedata::RoomDesc room{.name = "rmFirst"};
    room.instances.push_back(Place(probe, -20, 10, 100001));
    g.Room(room);
    game::On("Probe", kCreate,
             [](CInstance* self, const EventRecord&)
             {
                 // An alarm of 1 runs out in the very next step, which puts Alarm_0 into the one
                 // frame that is compared.
                 self->SetAlarm(0, 1);
                 self->SetTimelineIndex(0);
                 // The index only chooses the timeline; this flag makes it advance.
                 self->m_instanceFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
                 self->StartPath(0, 100, 1, 0, false, 0);
             });
    ASSERT_TRUE(Start(g));
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 PreCreate_0", "Probe#100001 Create_0", "Probe#100001 Other_2",
                                       "Probe#100001 Other_4"}));

    // Drops the start-up events, so that the next comparison holds one frame and nothing else.
    game::ClearLog();
    ASSERT_EQ(Frames(1), 1);
    // The test presses no key, yet the keyboard, press and release events with number 0 all fire,
    // between the alarm and the normal step.
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Other_7", "Probe#100001 Step_1", "Probe#100001 Other_10",
                                       "Probe#100001 Alarm_0", "Probe#100001 Keyboard_0", "Probe#100001 KeyPress_0",
                                       "Probe#100001 KeyRelease_0", "Probe#100001 Step_0", "Probe#100001 Other_8",
                                       "Probe#100001 Other_0", "Probe#100001 Other_1", "Probe#100001 Step_2"}));
}

TEST_F(StepTest, AnInstanceMadeDuringAPassMissesItButJoinsTheLaterPasses)
{
    FixtureGame g;
    const int32_t probe = g.Object("Probe", {kBeginStep, kStep, kEndStep});
    g.Object("Walker", {kCreate, kBeginStep, kStep, kEndStep});
    gamedata::RoomDesc room{.name = "rmFirst"};
    room.instances.push_back(Place(probe, 10, 10, 100001));
    g.Room(room);
    // Static because a lambda without captures can reach it; set again here because a static keeps
    // its value when the test is repeated in one process.
    static int32_t s_made;
    s_made = 0;
    game::On("Probe", kBeginStep,
             [](CInstance*, const EventRecord&)
             {
                 // The first call sees 0 and goes on, later calls return. Without this, a new
                 // Probe that did get its Begin Step would make further ones without end.
                 if (s_made++ > 0) return;
                 Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr); // another Probe, later in the same list
                 // Object 1 is Walker, the second object added to the fixture.
                 Instance_CreateDepth(1, 0, 0, 0, nullptr, nullptr);
             });
    ASSERT_TRUE(Start(g));
    Frames(1);
    // Walker's Create stands between the two passes because creation runs it at once, inside the
    // Begin Step handler. Neither new instance has a Step_1 line, and both take part in Step_0 and
    // Step_2.
    EXPECT_EQ(game::LogTexts(),
              (Texts{"Probe#100001 Step_1", "Walker#100003 Create_0", "Probe#100001 Step_0", "Probe#100002 Step_0",
                     "Walker#100003 Step_0", "Probe#100001 Step_2", "Probe#100002 Step_2", "Walker#100003 Step_2"}));
}

// A handler that changes the object lists in the middle of a pass (an instance made, one destroyed) leaves the rest of
// the pass in order: the later instances each once, the destroyed one and the new one not at all; the next step
// sees the lists as they are then.
TEST_F(StepTest, APassGoesOnInOrderAfterAHandlerChangesTheLists)
{
    FixtureGame g;
    g.Object("Probe", {kStep});
    g.Object("Walker", {kStep});
    gamedata::RoomDesc room{.name = "rmFirst"};
    // Gives three Probes, 100001 to 100003; the Walker below takes 100004, so the one made during
    // the pass becomes 100005.
    for (int32_t k = 0; k < 3; ++k)
        room.instances.push_back(Place(0, 10, 10, 100001 + k));
    room.instances.push_back(Place(1, 10, 10, 100004));
    g.Room(room);
    static int32_t s_steps;
    s_steps = 0;
    game::On("Probe", kStep,
             [](CInstance* self, const EventRecord&)
             {
                 // The id is tested first, so s_steps counts only the calls of 100001. The lists
                 // therefore change once, in the first step, while that instance is the first in
                 // the pass.
                 if (self->m_id != 100001 || s_steps++ > 0) return;
                 // The new Walker joins a list the pass has yet to reach, and the destroyed Probe
                 // is the next one in the list being walked, so both the later and the current
                 // list change under the pass.
                 Instance_CreateDepth(1, 0, 0, 0, nullptr, nullptr);
                 CInstance::Destroy(Instance_Find(100002));
             });
    ASSERT_TRUE(Start(g));
    game::ClearLog();
    Frames(1);
    EXPECT_EQ(game::LogTexts(3), (Texts{"Probe#100001 Step_0", "Probe#100003 Step_0", "Walker#100004 Step_0"}));
    game::ClearLog();
    Frames(1);
    EXPECT_EQ(game::LogTexts(3),
              (Texts{"Probe#100001 Step_0", "Probe#100003 Step_0", "Walker#100004 Step_0", "Walker#100005 Step_0"}));
}

TEST_F(StepTest, AGameThatFreezesWithoutFocusOnlyReadsInputWhileItsWindowIsInactive)
{
    // Keeps a driver that the environment already names, and otherwise lets SDL run without a
    // display. It has to come before Start, which brings up the window.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    FixtureGame g;
    const int32_t probe = g.Object("Probe", {kStep});
    gamedata::RoomDesc room{.name = "rmFirst"};
    room.instances.push_back(Place(probe, 10, 10, 100001));
    g.Room(room);
    RunTestDriver::Options options;
    options.windowed = true;
    ASSERT_TRUE(Start(g, options));
    IO_OnKeyDown('A', false);
    g_GameOptions.Set(GameOptionBit::FreezeWhenInactive, true);
    // Freezing takes both the option and the lost focus. Further down only the focus is given
    // back, and steps resume with the option still on.
    g_WindowState.focus = false;
    Frames(2);
    EXPECT_EQ(game::LogTexts(), Texts{});
    EXPECT_EQ(IO_KeyDown('A'), 1) << "the input phase still runs";
    EXPECT_EQ(g_FrameLoop.deltaTime, 16666) << "delta_time still advances";
    g_WindowState.focus = true;
    Frames(1);
    // Three frames have run but there is one Step_0: the two frozen frames are not made up for
    // afterwards.
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Step_0"}));
}

} // namespace
