// Room changes: a request in each phase of the update, persistent instances and persistent rooms, a room asked for
// while the first room starts, bad requests, and the end and restart of the game.
#include "Run/FrameDriver.h"

#include "VM/VM_Exception.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Step.h"
#include "Run/Run_Window.h"

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

// Builds small two-room games, starts them through the real start-up and compares the log of
// events, in order, with what a room change should run. Handlers are registered before Start,
// because Create and the room's creation code already run inside it. The log is usually cleared
// just before the frame under study, so that it holds nothing from the start-up. Rooms are asked
// for by index, which follows the order in which TwoRooms adds them.
class RoomChangeTest : public FrameRun
{
  protected:
    // Room 0 holds a Probe (id 100001), room 1 a Walker (id 100002).
    void TwoRooms(FixtureGame& g, std::vector<game::Event> probeEvents, bool firstPersistent = false)
    {
        // The log shows an object's events only where they are declared here, so a test picks the
        // Probe events it wants to see. The Walker's are fixed, and its PreCreate, Create and Room
        // Start mark the arrival in room 1.
        m_probe = g.Object("Probe", std::move(probeEvents));
        m_walker = g.Object("Walker", {kPreCreate, kCreate, kRoomStart, kStep});
        gamedata::RoomDesc first{.name = "rmFirst", .persistent = firstPersistent};
        first.instances.push_back(Place(m_probe, 10, 10, 100001));
        g.Room(first);
        gamedata::RoomDesc second{.name = "rmSecond"};
        second.instances.push_back(Place(m_walker, 20, 20, 100002));
        g.Room(second);
    }

    int32_t m_probe = -1, m_walker = -1;
};

// The update stops right after the phase whose handler asked for another room: no later event of the step runs,
// nothing is drawn or presented, and the room changes at the end of the frame.
TEST_F(RoomChangeTest, ARequestInAnyPhaseStopsTheUpdateAfterThatPhase)
{
    // The phases in the order an update runs them. The names below are their log texts and must
    // stay in step, since both lists are indexed by k.
    const std::vector<game::Event> order = {kAnimationEnd, kBeginStep, Alarm(0),     {5, 0},  {9, 0},
                                            {10, 0},       kStep,      kOutsideRoom, kEndStep};
    const Texts names = {"Other_7",      "Step_1", "Alarm_0", "Keyboard_0", "KeyPress_0",
                         "KeyRelease_0", "Step_0", "Other_0", "Step_2"};
    // Each phase gets a game of its own, as a request ends the update and later phases could not
    // be reached in the same run.
    for (size_t k = 0; k < order.size(); ++k)
    {
        SCOPED_TRACE(names[k]);
        FixtureGame g;
        std::vector<game::Event> events = order;
        events.push_back(kCreate);
        events.push_back(kRoomEnd);
        TwoRooms(g, events);
        game::On("Probe", kCreate,
                 [](CInstance* self, const EventRecord&)
                 {
                     // The alarm is due in the very first update, and the position below makes
                     // Outside Room fire in it too, so one frame reaches every phase in the list.
                     self->SetAlarm(0, 1);
                     self->m_x = -100; // outside the room, without a sprite
                 });
        game::On("Probe", order[k], [](CInstance*, const EventRecord&) { Room_RequestGoto(1); });
        ASSERT_TRUE(Start(g));
        // Read after Start, so that whatever the start-up drew or presented is not counted.
        const int64_t drawn = g_DrawnStepCount;
        const Host::NullGpu::Counters before = Driver().Gpu().Count();
        game::ClearLog();
        ASSERT_EQ(Frames(1), 1);

        // For k = 2 this gives Other_7, Step_1 and Alarm_0, followed by the Probe's Room End and
        // the Walker's three arrival events. The Walker's Step is absent because its room begins
        // only at the end of this frame.
        Texts expected;
        for (size_t i = 0; i <= k; ++i)
            expected.push_back("Probe#100001 " + names[i]);
        expected.insert(expected.end(), {"Probe#100001 Other_5", "Walker#100002 PreCreate_0", "Walker#100002 Create_0",
                                         "Walker#100002 Other_4"});
        EXPECT_EQ(game::LogTexts(), expected);
        EXPECT_EQ(g_DrawnStepCount, drawn) << "no draw phase in a step that changes the room";
        EXPECT_EQ(Driver().Gpu().Count().presents, before.presents);
        // Though nothing is presented, the frame still waits once for the blank.
        EXPECT_EQ(Driver().Gpu().Count().blankWaits, before.blankWaits + 1);
        EXPECT_EQ(Run_CurrentRoomIndex(), 1);
        // The request has been used up, so the next frame does not change rooms again.
        EXPECT_EQ(g_RunState.newRoom, ROOM_CHANGE_NONE);
        // The game is ended and its handlers dropped before the next round. A handler left over
        // from an earlier phase would ask for the room too soon and cut the update short.
        Driver().Finish();
        game::ClearBehaviours();
    }
}

TEST_F(RoomChangeTest, PersistentInstanceMovesOnWithoutBeingCreatedAgain)
{
    FixtureGame g;
    TwoRooms(g, {kStep});
    const int32_t keeper = g.Object("Keeper", {kPreCreate, kCreate, kRoomStart, kRoomEnd, kStep}, -1, true);
    // Placed after the Probe, so its Step would come second and is cut off by the Probe's request.
    g.Writer().rooms[0]->instances.push_back(Place(keeper, 30, 30, 100003));
    game::On("Probe", kStep, [](CInstance*, const EventRecord&) { Room_RequestGoto(1); });
    ASSERT_TRUE(Start(g));
    // The pointer is kept to tell the same instance from a new one that merely has the same id.
    CInstance* kept = Instance_Find(100003);
    ASSERT_NE(kept, nullptr);
    game::ClearLog();
    Frames(1);
    // The Keeper gets Room End and Room Start like the others but no PreCreate or Create, and its
    // Room Start follows that of the new room's own instance.
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Step_0", "Keeper#100003 Other_5", "Walker#100002 PreCreate_0",
                                       "Walker#100002 Create_0", "Walker#100002 Other_4", "Keeper#100003 Other_4"}))
        << "the Keeper's Step comes after the Probe's request: it does not run";
    EXPECT_EQ(Instance_Find(100003), kept) << "the same instance carries on";
    EXPECT_EQ(Instance_Find(100001), nullptr);

    game::ClearLog();
    Frames(1);
    EXPECT_EQ(game::LogTexts(1 + 2), (Texts{"Walker#100002 Step_0", "Keeper#100003 Step_0"}));
    for (const EventRecord& r : game::Log())
        EXPECT_EQ(r.room, 1);
}

TEST_F(RoomChangeTest, PersistentRoomWakesWithItsInstancesAndWithoutItsCreationCode)
{
    FixtureGame g;
    TwoRooms(g, {kCreate, kRoomStart, kRoomEnd, kStep}, true);
    g.Writer().rooms[0]->creationCode = g.RoomCode(0);
    g.Writer().rooms[1]->creationCode = g.RoomCode(1);
    // Static because the handlers below are lambdas without captures. They are set to zero
    // separately, as a static keeps its value if the test is repeated.
    static int32_t s_codes[2];
    s_codes[0] = s_codes[1] = 0;
    game::OnRoomCode(0, [] { ++s_codes[0]; });
    game::OnRoomCode(1, [] { ++s_codes[1]; });
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    ASSERT_NE(probe, nullptr);
    // The room file places the Probe at 10, so finding 55 later shows that its state was kept
    // rather than built anew.
    probe->m_x = 55;

    // Asked for between frames, outside any event. The change is still carried out by the next
    // frame.
    Room_RequestGoto(1);
    Frames(1);
    EXPECT_EQ(Run_CurrentRoomIndex(), 1);
    EXPECT_EQ(Instance_Find(100001), nullptr) << "asleep with its room";
    game::ClearLog();
    Room_RequestGoto(0);
    Frames(1);
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Other_4"})) << "Room Start again, no Create";
    EXPECT_EQ(Instance_Find(100001), probe);
    EXPECT_EQ(probe->m_x, 55);
    // Room 0 was entered twice but ran its code once, during Start.
    EXPECT_EQ(s_codes[0], 1);
    EXPECT_EQ(s_codes[1], 1);
    game::ClearLog();
    Frames(1);
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Step_0"}));
}

TEST_F(RoomChangeTest, ARoomAskedForWhileTheFirstRoomStartsFollowsAtOnce)
{
    FixtureGame g;
    TwoRooms(g, {kCreate, kGameStart, kRoomStart, kRoomEnd});
    g.Writer().rooms[0]->creationCode = g.RoomCode(0);
    game::OnRoomCode(0, [] { Room_RequestGoto(1); });
    ASSERT_TRUE(Start(g));
    // No frame has been run: both rooms were started inside Start. The first room still gets its
    // Game Start and Room Start before its Room End, so the request waits for the start to finish.
    EXPECT_EQ(game::LogTexts(),
              (Texts{"Probe#100001 Create_0", "Probe#100001 Other_2", "Probe#100001 Other_4", "Probe#100001 Other_5",
                     "Walker#100002 PreCreate_0", "Walker#100002 Create_0", "Walker#100002 Other_4"}));
    EXPECT_EQ(Run_CurrentRoomIndex(), 1);
}

TEST_F(RoomChangeTest, AMissingRoomEndsTheGameAndLaterRequestsAreRefused)
{
    FixtureGame g;
    TwoRooms(g, {kRoomEnd, kGameEnd});
    ASSERT_TRUE(Start(g));
    // Only rooms 0 and 1 exist. The call both throws and marks the game as ending, and that mark
    // is what makes the valid request below have no effect.
    EXPECT_THROW(Room_RequestGoto(7), QoPWLException) << "the runtime error \"Unexisting room number: 7\"";
    EXPECT_EQ(g_RunState.newRoom, ROOM_CHANGE_END_NOW);
    Room_RequestGoto(1);
    EXPECT_EQ(g_RunState.newRoom, ROOM_CHANGE_END_NOW) << "the game is ending";
    // Three frames are asked for, but the run stops after the first.
    EXPECT_EQ(Frames(3), 1);
    EXPECT_FALSE(Driver().Running());

    // Cleared after the last frame, so the two events below are known to come from Finish.
    game::ClearLog();
    Driver().Finish();
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Other_5", "Probe#100001 Other_3"}))
        << "Room End and Game End run although the game is ending";
}

TEST_F(RoomChangeTest, RestartEndsTheGameAndStartsTheFirstRoomAgain)
{
    FixtureGame g;
    TwoRooms(g, {kCreate, kGameStart, kRoomEnd, kGameEnd, kStep});
    // Makes the request happen once: without it, a Step after the restart would restart the game
    // again.
    static bool s_restart;
    s_restart = true;
    game::On("Probe", kStep,
             [](CInstance*, const EventRecord&)
             {
                 if (s_restart) Game_RequestRestart();
                 s_restart = false;
             });
    ASSERT_TRUE(Start(g));
    game::ClearLog();
    Frames(1);
    // The whole restart fits in the frame that asked for it: Room End and Game End of the old run,
    // then Create and Game Start of the new one.
    EXPECT_EQ(game::LogTexts(), (Texts{"Probe#100001 Step_0", "Probe#100001 Other_5", "Probe#100001 Other_3",
                                       "Probe#100001 Create_0", "Probe#100001 Other_2"}));
    EXPECT_TRUE(Driver().Running());
    EXPECT_NE(Instance_Find(100001), nullptr);
}

TEST_F(RoomChangeTest, GameEndRunsTheEndingEventsAndKeepsTheExitCode)
{
    FixtureGame g;
    TwoRooms(g, {kStep, kRoomEnd, kGameEnd, kCleanUp});
    game::On("Probe", kStep,
             [](CInstance*, const EventRecord&)
             {
                 // The code is set before the end is requested. The second request changes
                 // nothing: the ending events appear once and the exit code stays 3.
                 Game_SetEndExitCode(3);
                 Game_RequestEnd();
                 Game_RequestEnd();
             });
    ASSERT_TRUE(Start(g));
    game::ClearLog();
    EXPECT_EQ(Driver().RunToEnd(), 3);
    EXPECT_EQ(game::LogTexts(),
              (Texts{"Probe#100001 Step_0", "Probe#100001 Other_5", "Probe#100001 Other_3", "Probe#100001 CleanUp_0"}));
    // RunToEnd has already taken the game down, so no room is current and Finish is not called
    // here.
    EXPECT_EQ(Run_CurrentRoomIndex(), -1);
    EXPECT_EQ(Room_Current, nullptr);
}

} // namespace
