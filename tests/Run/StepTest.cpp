// The step: the fixed order of its phases in one frame, instances made during a pass, and what a pending room change
// stops.
#include "Run/FrameDriver.h"

#include "Instance/Instance_Main.h"
#include "Run/Run_Hooks.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Step.h"
#include "Run/Run_Window.h"

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

class StepTest : public FrameRun
{
};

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
    g.Writer().AddPath({.name = "pathShort", .points = {{-50, 10, 100}, {-46, 10, 100}}});
    g.Writer().timelines.push_back(
        gamedata::TimelineDesc{"tlTick", {{0, g.Writer().FindCode(game::HandlerName("Probe", kUser0))}}});
    gamedata::RoomDesc room{.name = "rmFirst"};
    room.instances.push_back(Place(probe, -20, 10, 100001));
    g.Room(room);
    game::On("Probe", kCreate,
             [](CInstance* self, const EventRecord&)
             {
                 self->SetAlarm(0, 1);
                 self->SetTimelineIndex(0);
                 self->m_instanceFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
                 self->StartPath(0, 100, 1, 0, false, 0);
             });
    ASSERT_TRUE(Start(g));
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 PreCreate_0", "Probe#100001 Create_0", "Probe#100001 Other_2",
                                       "Probe#100001 Other_4"}));

    game::ClearLog();
    ASSERT_EQ(Frames(1), 1);
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Other_7", "Probe#100001 Step_1", "Probe#100001 Other_10",
                                       "Probe#100001 Alarm_0", "Probe#100001 Keyboard_0", "Probe#100001 KeyPress_0",
                                       "Probe#100001 KeyRelease_0", "Probe#100001 Step_0", "Probe#100001 Other_8",
                                       "Probe#100001 Other_0", "Probe#100001 Other_1", "Probe#100001 Step_2"}));
}

} // namespace
