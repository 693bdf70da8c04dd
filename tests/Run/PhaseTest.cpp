// The step-phase handlers: alarms, outside-room and boundary events, view events, the keyboard pass, legacy
// joysticks, async requests and the image advance.
#include "Run/FrameDriver.h"

#include "Instance/Instance_Main.h"
#include "lib/SpriteAssets.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Host/Events/null/NullEventPump.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Window.h"
#include "Support/DS_Map.h"

#include <SDL.h>
#include <cstring>
#include "Run/Run_StepPhases.h"

#include <map>

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

// Fixture for the step-phase tests. A test builds a FixtureGame, registers handlers with game::On,
// calls Start, then compares the complete list of texts from Frame with the expected one, so an
// extra event or a wrong order fails just like a missing event.
class PhaseTest : public FrameRun
{
  protected:
    void TearDown() override { FrameRun::TearDown(); }

    // Sprite 0: 16 x 16, origin at the top left, a box over all of it, four frames; its speed as given.
    static void InstallSprite(FixtureGame& g, float speed = 1.0f, int32_t speedType = 1)
    {
        // Replaces the writer's sprite list, so the index is 0 whatever was there before. Call it
        // before Start. The count of four frames matters to the image tests: an index of 5.5 wraps
        // to 1.5. The box edges are inclusive, so 0 to 15 covers all 16 pixels.
        gamedata::SpriteDesc d;
        d.name = "spr_probe";
        d.width = d.height = 16;
        d.bboxRight = d.bboxBottom = 15;
        d.frames = {-1, -1, -1, -1};
        // Games with layers carry the speed in the extended form; older ones have the short form only.
        d.extended = g.Writer().header.runtimeMajor >= 2;
        d.playbackSpeed = speed;
        // Type 1 counts image frames per game frame and type 0 counts them per second, as the rows
        // of the last test show: speed 30 of type 0 gives 0.5 per frame at 60 frames per second.
        d.speedType = speedType;
        g.Writer().sprites = {d};
    }

    // One frame; the texts of what it logged.
    Texts Frame()
    {
        // Clearing first drops what Start logged, such as Create events, and what earlier frames
        // left, so the result holds this one frame.
        game::ClearLog();
        Frames(1);
        return game::LogTexts();
    }
};

gamedata::RoomDesc OneRoom(std::vector<gamedata::RoomInstanceDesc> instances)
{
    gamedata::RoomDesc room{.name = "rmSea"};
    room.instances = std::move(instances);
    return room;
}

// The room with eight more Probes (ids from 100011) that set no alarm: few of the instances the alarm pass could
// visit have one set.
gamedata::RoomDesc WithIdleProbes(gamedata::RoomDesc room)
{
    // The ids run from 100011 to 100018, so the next instance made gets 100019. Object 0 has to be
    // the Probe, so a test using this helper registers it first.
    for (int32_t k = 0; k < 8; ++k)
        room.instances.push_back(Place(0, 0, 0, 100011 + k));
    return room;
}

// An alarm is lowered by one in each step and fires on reaching 0; the step after that takes it to
// -1, where it rests. Alarm 0 goes 3, 2, 1, 0, -1 over four steps.
TEST_F(PhaseTest, AlarmsCountDownAndFireWhenTheyReachZero)
{
    FixtureGame g;
    g.Object("Probe", {kCreate, Alarm(0), Alarm(1), Alarm(11)});
    g.Room(OneRoom({Place(0, 10, 10, 100001)}));
    // The handler has to be registered before Start, because the Create events run inside Start
    // and the alarms must be set by the first frame.
    game::On("Probe", kCreate,
             [](CInstance* self, const EventRecord&)
             {
                 self->SetAlarm(0, 3);
                 self->SetAlarm(1, 0);
                 self->SetAlarm(11, 1);
             });
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Alarm_11"}));
    // Set to 0, the alarm is lowered straight to -1 in the first step, with no event in the log.
    // That differs from one that has just fired, which still reads 0.
    EXPECT_EQ(probe->GetAlarm(1), -1) << "an alarm set to 0 never fires";
    EXPECT_EQ(probe->GetAlarm(0), 2);
    EXPECT_EQ(Frame(), Texts{});
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Alarm_0"})) << "set to 3, it fires on the third step";
    EXPECT_EQ(Frame(), Texts{});
    EXPECT_EQ(probe->GetAlarm(0), -1);
    EXPECT_EQ(probe->GetAlarm(11), -1);
}

// Alarms fire in the order of the walk over the alarm's objects (object order, then each object's instances in the
// order they joined it), however the alarms were set: here the Keeper sets them in the opposite order, and a copy
// carries the alarm it copied.
TEST_F(PhaseTest, AlarmsFireInObjectThenInstanceOrderWhateverOrderTheyWereSetIn)
{
    FixtureGame g;
    g.Object("Probe", {Alarm(0)});
    g.Object("Walker", {Alarm(0)});
    g.Object("Keeper", {kBeginStep});
    // The Walker is placed first and has the lowest id, yet its alarm is expected last: Probe is
    // object 0 and Walker object 1, and object order comes before placement order.
    g.Room(WithIdleProbes(
        OneRoom({Place(1, 0, 0, 100001), Place(0, 0, 0, 100002), Place(0, 0, 0, 100003), Place(2, 0, 0, 100004)})));
    // The handler captures nothing, so its flag must be static, and it is reset here because a
    // static outlives one run of the test. Without the flag the Keeper would set the alarms back
    // to 2 in each Begin Step and they would not reach 0.
    static bool once = false;
    once = false;
    game::On("Keeper", kBeginStep,
             [](CInstance*, const EventRecord&)
             {
                 if (once) return;
                 once = true;
                 // Begin Step comes before the alarm pass, so the 2 set here is already 1 at the
                 // end of the first frame and the alarms fire in the second.
                 for (int32_t id : {100003, 100002, 100001})
                     Instance_Find(id)->SetAlarm(0, 2);
                 RValue copy;
                 // The copy is made after 100003 got its alarm, so it carries the value 2 as well.
                 // It becomes 100019, the last Probe to join its object, and so fires after 100003
                 // but before the Walker.
                 Instance_Copy(Instance_Find(100003), false, copy);
                 copy.Free();
             });
    ASSERT_TRUE(Start(g));
    Frames(1);
    game::ClearLog();
    Frames(1);
    // The argument 2 keeps the alarm events alone; the Keeper's Begin Step runs in this frame too
    // and is left out of the list.
    EXPECT_EQ(game::LogTexts(2),
              (Texts{"Probe#100002 Alarm_0", "Probe#100003 Alarm_0", "Probe#100019 Alarm_0", "Walker#100001 Alarm_0"}));
}

// A handler that sets an unset alarm of an instance the pass has yet to reach counts it down in the same pass, as
// the walk over every instance does; one the pass has passed waits for the next step.
TEST_F(PhaseTest, AnAlarmSetByAnAlarmHandlerCountsDownWhenThePassHasYetToReachIt)
{
    struct Row
    {
        const char* name;
        int32_t target, alarm, value;
        Texts firstStep;   // the alarm events of the step the Probe's alarm fires
        int32_t leftAfter; // the target's alarm after that step
    };
    // In the step where 100001 fires, a target still ahead of the pass is lowered at once: 1
    // becomes 0 and fires, 2 becomes 1 and waits. 100001 itself has been passed, so its new 1
    // stays 1 until the next step.
    const Row rows[] = {
        {"a later instance", 100002, 0, 1, {"Probe#100001 Alarm_0", "Probe#100002 Alarm_0"}, 0},
        {"a later object", 100003, 0, 2, {"Probe#100001 Alarm_0"}, 1},
        {"a later alarm", 100002, 1, 1, {"Probe#100001 Alarm_0", "Probe#100002 Alarm_1"}, 0},
        {"itself, passed", 100001, 0, 1, {"Probe#100001 Alarm_0"}, 1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        FixtureGame g;
        g.Object("Probe", {kCreate, Alarm(0), Alarm(1)});
        g.Object("Walker", {Alarm(0)});
        g.Room(WithIdleProbes(OneRoom({Place(0, 0, 0, 100001), Place(0, 0, 0, 100002), Place(1, 0, 0, 100003)})));
        static const Row* row = nullptr;
        // The handlers capture nothing and reach the current row through this static pointer. It
        // must be set before the game runs and point into the array, which outlives the loop body.
        row = &r;
        game::On("Probe", kCreate,
                 [](CInstance* self, const EventRecord&)
                 {
                     if (self->m_id == 100001) self->SetAlarm(0, 1);
                 });
        game::On("Probe", Alarm(0),
                 [](CInstance* self, const EventRecord&)
                 {
                     // The id check keeps 100002 from running this when its own alarm fires; in
                     // the first row it would set its alarm to 1 again and the expected 0 would
                     // not hold.
                     if (self->m_id == 100001) Instance_Find(row->target)->SetAlarm(row->alarm, row->value);
                 });
        ASSERT_TRUE(Start(g));
        game::ClearLog();
        Frames(1);
        EXPECT_EQ(game::LogTexts(2), r.firstStep);
        EXPECT_EQ(Instance_Find(r.target)->GetAlarm(r.alarm), r.leftAfter);
        // Each row starts its own game, so the running one is finished and its handlers are
        // dropped before the next row registers new ones.
        m_driver.Finish();
        game::ClearBehaviours();
    }
}

// The Probe has no sprite, so its position alone is tested. Other_0 is Outside Room, fired on the
// change from inside to outside; Other_1 is Boundary, fired in each step spent outside.
TEST_F(PhaseTest, OutsideRoomFiresOnLeavingAndBoundaryWhileOutside)
{
    FixtureGame g;
    g.Object("Probe", {kOutsideRoom, kBoundary});
    g.Room(OneRoom({Place(0, 10, 10, 100001)}));
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    struct Row
    {
        float x;
        Texts events;
    };
    // The order of the rows matters, since each starts from the state the one before left. The row
    // at 10 brings the Probe back inside, which is what lets the last row fire Outside Room again.
    const Row rows[] = {
        {640.0f, {}}, // on the right edge: inside
        {640.5f, {"Probe#100001 Other_0", "Probe#100001 Other_1"}},
        {-3.0f, {"Probe#100001 Other_1"}}, // still outside: no second Outside Room
        {10.0f, {}},
        {700.0f, {"Probe#100001 Other_0", "Probe#100001 Other_1"}}, // left again
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.x);
        probe->m_x = r.x;
        EXPECT_EQ(Frame(), r.events);
    }
}

TEST_F(PhaseTest, AnInstanceWithASpriteIsInsideWhileItsBoxOverlapsTheRoom)
{
    FixtureGame g;
    InstallSprite(g);
    g.Object("Probe", {kCreate, kOutsideRoom, kBoundary});
    g.Room(OneRoom({Place(0, -10, 10, 100001)}));
    game::On("Probe", kCreate, [](CInstance* self, const EventRecord&) { self->SetSpriteIndex(0); });
    ASSERT_TRUE(Start(g));
    // At x = -10 the box covers -10 to 5, partly in the room, so Boundary fires without Outside
    // Room. At -20 it covers -20 to -5, wholly outside, and both fire.
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Other_1"})) << "the box crosses the left edge";
    Instance_Find(100001)->SetPosition(-20, 10);
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Other_0", "Probe#100001 Other_1"}));
}

TEST_F(PhaseTest, ViewEventsFollowTheVisibleViewsOfTheRoom)
{
    FixtureGame g;
    InstallSprite(g);
    g.Object("Probe", {kOutsideView0});
    g.Object("Walker", {kCreate, kOutsideView0, kBoundaryView0});
    // The view covers 0 to 320 across. The Probe at 400 is outside it. The Walker at 310 has a box
    // from 310 to 325, which crosses the right edge, so it gets the boundary event and not the
    // outside one. The two instances at 100 must stay silent.
    gamedata::RoomDesc room = OneRoom({Place(0, 400, 100, 100001), Place(0, 100, 100, 100002),
                                       Place(1, 310, 100, 100003), Place(1, 100, 100, 100004)});
    room.viewsEnabled = true;
    room.views.push_back({.visible = true, .xview = 0, .yview = 0, .wview = 320, .hview = 240});
    g.Room(room);
    game::On("Walker", kCreate, [](CInstance* self, const EventRecord&) { self->SetSpriteIndex(0); });
    ASSERT_TRUE(Start(g));
    const ViewArea area = Run_ViewArea(*Room_Current, 0);
    EXPECT_TRUE(area.rotated) << "camera views are tested as quadrilaterals";
    // The corners come through the inverse of the camera's matrices and are truncated: within a pixel.
    EXPECT_NEAR(area.left, 0, 1);
    EXPECT_NEAR(area.top, 0, 1);
    EXPECT_NEAR(area.right, 320, 1);
    EXPECT_NEAR(area.bottom, 240, 1);
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Other_40", "Walker#100003 Other_50"}));

    // Views stay enabled for the room, so this shows that the flag of the single view is enough to
    // stop its events.
    Room_Current->views[0].visible = false;
    EXPECT_EQ(Frame(), Texts{}) << "an invisible view has no events";
}

TEST_F(PhaseTest, ViewAreaOfARoomWithoutCamerasRoundsOrTurnsTheRectangle)
{
    // Major version 1 gives a room without cameras, so the area comes from the view's own fields,
    // and the test can change them directly between calls.
    FixtureGame g(1);
    g.Object("Probe", {kOutsideView0});
    gamedata::RoomDesc room = OneRoom({Place(0, 20, 20, 100001)});
    room.viewsEnabled = true;
    room.views.push_back({.visible = true, .xview = 0, .yview = 0, .wview = 200, .hview = 100});
    g.Room(room);
    ASSERT_TRUE(Start(g));
    CRoomView& view = Room_Current->views[0];
    // Both edges land on a half: left is 10.5 and goes to 10, right is 10.5 + 101 = 111.5 and goes
    // to 112. Rounding halves up would give 11 on the left, rounding them down 111 on the right.
    view.xview = 10.5f;
    view.wview = 101.0f;
    ViewArea area = Run_ViewArea(*Room_Current, 0);
    EXPECT_FALSE(area.rotated);
    EXPECT_EQ(area.left, 10.0f) << "halves round to even";
    EXPECT_EQ(area.right, 112.0f);

    view.xview = 0;
    view.wview = 200;
    // The view turns about its centre, (100, 50). At 90 degrees the half sizes 100 and 50 swap,
    // giving 100 - 50 = 50 to 150 across and 50 - 100 = -50 to 150 down.
    view.angle = 90;
    area = Run_ViewArea(*Room_Current, 0);
    EXPECT_TRUE(area.rotated);
    EXPECT_NEAR(area.left, 50, 1);
    EXPECT_NEAR(area.right, 150, 1);
    EXPECT_NEAR(area.top, -50, 1);
    EXPECT_NEAR(area.bottom, 150, 1);

    // Turned by 45 degrees, the corner of the enclosing rectangle lies outside the view itself.
    view.angle = 45;
    // The enclosing rectangle now reaches (100 + 50) x 0.707, about 106, from the centre each way,
    // so its corner is near (-6, -56). The Probe at about (-4, -54) is within that rectangle but
    // not within the turned view, so a test against the rectangle alone would miss the event.
    area = Run_ViewArea(*Room_Current, 0);
    CInstance* probe = Instance_Find(100001);
    probe->m_x = area.left + 2;
    probe->m_y = area.top + 2;
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Other_40"}));
    probe->m_x = 100;
    probe->m_y = 50;
    EXPECT_EQ(Frame(), Texts{}) << "the centre is inside";
    view.angle = -45;
    EXPECT_EQ(Frame(), Texts{}) << "turned the other way, the centre is still inside";
}

TEST_F(PhaseTest, KeyboardEventsCoverEveryKeyCodeThenAnyOrNoKey)
{
    FixtureGame g;
    // Each pair is an event type and a number: 5 is held, 9 pressed and 10 released. Number 0
    // stands for no key and 1 for any key. Releases of 160 and 200 have no event here, so they
    // show up through the any-key release alone.
    g.Object("Probe", {{5, 0},
                       {5, 1},
                       {5, 65},
                       {5, 160},
                       {5, 200},
                       {9, 0},
                       {9, 1},
                       {9, 65},
                       {9, 160},
                       {9, 200},
                       {10, 0},
                       {10, 1},
                       {10, 65}});
    g.Room(OneRoom({Place(0, 10, 10, 100001)}));
    ASSERT_TRUE(Start(g));
    // The keys reach the game as the window sends them, between frames.
    auto* pump = static_cast<Host::NullEventPump*>(Window_Pump());
    auto key = [&](bool down, uint8_t code, uint8_t sided = 0)
    {
        // The whole event is zeroed first, so fields the lambda does not set are 0 and not
        // leftover memory.
        Host::Event e;
        std::memset(&e, 0, sizeof e);
        e.kind = down ? Host::EventKind::KeyDown : Host::EventKind::KeyUp;
        e.key.key = code;
        e.key.sidedKey = sided;
        pump->Push(e);
    };
    key(true, 65);
    // Left shift arrives as the general code 16 together with the sided code 160. The Probe
    // listens for 160.
    key(true, 16, 160);
    key(true, 200);
    // The pushed events wait in the pump until this call takes them, so it has to come before the
    // frame that should see the keys.
    Window_ProcessMessages();
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Keyboard_65", "Probe#100001 KeyPress_65", "Probe#100001 Keyboard_160",
                              "Probe#100001 KeyPress_160", "Probe#100001 Keyboard_200", "Probe#100001 KeyPress_200",
                              "Probe#100001 Keyboard_1", "Probe#100001 KeyPress_1", "Probe#100001 KeyRelease_0"}))
        << "left shift (160) and codes above 128 fire like any key";
    key(false, 65);
    Window_ProcessMessages();
    // Keys 160 and 200 are still held but not newly pressed, so they give Keyboard events while
    // the press side reports no key.
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 KeyRelease_65", "Probe#100001 Keyboard_160", "Probe#100001 Keyboard_200",
                              "Probe#100001 Keyboard_1", "Probe#100001 KeyPress_0", "Probe#100001 KeyRelease_1"}));
    key(false, 16, 160);
    key(false, 200);
    Window_ProcessMessages();
    // This frame still carries the releases of 160 and 200, so its log is dropped; the next one is
    // the first with the keyboard idle.
    Frame();
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Keyboard_0", "Probe#100001 KeyPress_0", "Probe#100001 KeyRelease_0"}))
        << "with no key, the no-key events every step";
}

TEST_F(PhaseTest, LegacyJoystickDirectionsAndButtonsBecomeMouseEvents)
{
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // A plain joystick pushed left with buttons 1 and 3 held.
    SDL_VirtualJoystickDesc d;
    // SDL refuses a description whose version does not match, and zeroing the rest leaves the
    // optional callbacks null.
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = 2;
    d.nbuttons = 4;
    d.vendor_id = 0x1209;
    d.product_id = 0x0001;
    d.name = "Stick";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    // The stick's state is set once and held through both games below, so the command-line option
    // is the one thing that differs between them.
    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    SDL_JoystickSetVirtualButton(stick, 2, 1);
    for (bool noDirectInput : {false, true})
    {
        SCOPED_TRACE(noDirectInput);
        FixtureGame g;
        // Direction left gives 16, and buttons with SDL index 0 and 2 give 21 and 23. The listener
        // for 34 must stay silent in both games.
        g.Object("Probe", {{6, 16}, {6, 21}, {6, 23}, {6, 34}});
        g.Room(OneRoom({Place(0, 10, 10, 100001)}));
        RunTestDriver::Options options;
        options.windowed = true;
        if (noDirectInput) options.args = {"-nodirectinput"};
        ASSERT_TRUE(Start(g, options));
        // Focus is set by hand so that the result does not hang on the window system granting it.
        g_WindowState.focus = true;
        const Texts fired = {"Probe#100001 Mouse_16", "Probe#100001 Mouse_21", "Probe#100001 Mouse_23"};
        EXPECT_EQ(Frame(), noDirectInput ? Texts{} : fired);
        Driver().Finish();
    }
    // The order matters: the joystick is closed before its device is detached, and the subsystem
    // call balances the SDL_InitSubSystem above.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// A request that is in progress for two steps and then finishes.
struct TestRequest : HTTP_REQ_CONTEXT
{
    // Counts over all requests, so a test must set it to 0 before making one.
    static inline int32_t cleanups = 0;
    TestRequest()
        : HTTP_REQ_CONTEXT(
              "http://test/", 0,
              [](HTTP_REQ_CONTEXT* r, void*, int32_t* map)
              {
                  // Returning 0 says there is no result yet. Once finished, it hands over a new
                  // map through the pointer and returns 62, the number of the event that delivers
                  // it.
                  if (r->status != HTTP_STATUS_FINISHED) return 0;
                  const DsMapTriple result[] = {{"status", 0, nullptr}};
                  *map = DsMap_Create(1, result);
                  return 62;
              },
              [](HTTP_REQ_CONTEXT*) { ++cleanups; }, nullptr, false)
    {
        status = HTTP_STATUS_IN_PROGRESS;
        step = [](HTTP_REQ_CONTEXT* r)
        {
            // The third poll finishes the request, so the first two frames deliver progress and
            // the third the result.
            if (++static_cast<TestRequest*>(r)->polls == 3) r->status = HTTP_STATUS_FINISHED;
        };
    }
    int32_t polls = 0;
};

TEST_F(PhaseTest, AsyncRequestsDeliverProgressThenTheirResultOnce)
{
    FixtureGame g;
    g.Object("Probe", {kAsyncHttp});
    g.Object("Walker", {kAsyncHttp});
    g.Room(OneRoom({Place(0, 10, 10, 100001)}));
    // Static because the handler captures nothing; cleared below for the same reason as the
    // cleanup count.
    static std::vector<double> s_maps; // the "status" of each delivered map: 1 in progress, 0 the result
    s_maps.clear();
    TestRequest::cleanups = 0;
    game::On("Probe", kAsyncHttp,
             [](CInstance*, const EventRecord&)
             {
                 RValue key;
                 key.SetString("status");
                 // The map can be read only while the event runs, since the index is back at -1
                 // afterwards. A missing key is recorded as -1, which cannot be taken for the
                 // result's 0.
                 const DsMapEntry* status = DsMap_Get(g_AsyncMapIndex)->Find(key);
                 key.Free();
                 s_maps.push_back(status ? status->value.val : -1);
                 if (s_maps.size() == 1) Instance_CreateDepth(1, 0, 0, 0, nullptr, nullptr);
             });
    ASSERT_TRUE(Start(g));
    // No pointer is kept: the request puts itself in the g_HttpRequests list, and the check for
    // null at the end shows it was taken out after its result.
    new TestRequest();

    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Other_62"})) << "a Walker made during the delivery does not get it";
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Other_62", "Walker#100002 Other_62"}));
    EXPECT_EQ(Frame(), (Texts{"Probe#100001 Other_62", "Walker#100002 Other_62"}));
    EXPECT_EQ(Frame(), Texts{});
    EXPECT_EQ(s_maps, (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(DS_CountMaps(nullptr, nullptr), 0) << "every delivered map is destroyed after its event";
    EXPECT_EQ(TestRequest::cleanups, 1);
    EXPECT_EQ(g_HttpRequests, nullptr);
    EXPECT_EQ(g_AsyncMapIndex, -1);
}

TEST_F(PhaseTest, ImageIndexWrapsOnceByTheFrameCountWithAnimationEnd)
{
    FixtureGame g(1);
    InstallSprite(g);
    g.Object("Probe", {kCreate, kAnimationEnd});
    g.Room(OneRoom({Place(0, 10, 10, 100001)}));
    game::On("Probe", kCreate, [](CInstance* self, const EventRecord&) { self->SetSpriteIndex(0); });
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    struct Row
    {
        float from, speed, to;
        bool animationEnd;
    };
    // With four frames: 4.5 + 1 = 5.5 wraps to 1.5; -1.5 + 1 = -0.5 wraps up to 3.5; 1 + 1 = 2
    // stays in range and gives no event; 0.5 - 1 = -0.5 wraps to 3.5, so playing backwards ends
    // the animation too.
    const Row rows[] = {{4.5f, 1, 1.5f, true}, {-1.5f, 1, 3.5f, true}, {1, 1, 2, false}, {0.5f, -1, 3.5f, true}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.from);
        probe->m_imageIndex = r.from;
        probe->m_imageSpeed = r.speed;
        EXPECT_EQ(Frame(), r.animationEnd ? Texts{"Probe#100001 Other_7"} : Texts{});
        EXPECT_FLOAT_EQ(probe->m_imageIndex, r.to);
    }
}

TEST_F(PhaseTest, WithLayersTheImageMovesAtTheSpritesOwnSpeed)
{
    struct Row
    {
        float spriteSpeed;
        int32_t speedType;
        float step; // per frame with image_speed 1 at 60 frames per second
    };
    // Type 1 adds the speed as it is, 2 per frame. Type 0 divides by the frame rate: 30 / 60 =
    // 0.5. Both stay below the four frames, so no wrap blurs the result.
    for (const Row& r : {Row{2, 1, 2}, Row{30, 0, 0.5f}})
    {
        SCOPED_TRACE(r.speedType);
        FixtureGame g;
        InstallSprite(g, r.spriteSpeed, r.speedType);
        g.Object("Probe", {kCreate});
        g.Room(OneRoom({Place(0, 10, 10, 100001)}));
        game::On("Probe", kCreate, [](CInstance* self, const EventRecord&) { self->SetSpriteIndex(0); });
        ASSERT_TRUE(Start(g));
        Frames(1);
        EXPECT_FLOAT_EQ(Instance_Find(100001)->m_imageIndex, r.step);
        // The sprite is part of the game data, so each row needs a game of its own; the instance
        // is read before this ends it.
        Driver().Finish();
    }
}

} // namespace
