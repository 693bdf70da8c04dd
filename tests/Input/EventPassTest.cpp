// The keyboard and mouse event passes, driven as the player drives them: SDL events pushed into the offscreen window's
// queue, then real frames of a fixture game.
#include "Input/PlayerFixture.h"

#include "Input/IO_Input.h"

namespace
{

using namespace frame_test;
using Texts = std::vector<std::string>;
using input_test::Player;

// Pushes SDL events at a windowed fixture game, runs real frames and compares what the handlers
// received with written-out lists, so the order counts as much as the content. The first test is
// driven by a table in which a case is a game format with a run of frames, and a frame is its
// input with the mouse events expected from it. Pointer position and held buttons carry over
// between the frames of a game, so frames can't be reordered. The later tests add instances that
// change during a pass, key edges, and the state that text and mouse input leave behind.
struct FrameCase
{
    std::vector<SDL_Event> before; // pushed before the frame
    Texts mouse;                   // the mouse events the frame delivers
};

// The frames run in order in one game, and each case starts a game of its own. The name labels the
// failures.
struct PassCase
{
    const char* name;
    int32_t major; // 1: an old-format game, 2: a new one
    std::vector<FrameCase> frames;
};

// One Probe stands at (100, 100), so "over" hits it and "away" misses it. Mouse events without a
// pointer condition reach it in both places, as the presses at (300, 300) show.
TEST_F(Player, MouseEventsAtThePointerAndEverywhereInTheirOrder)
{
    const SDL_Event over = Motion(100, 100), away = Motion(300, 300);
    // In the first case motion, press and release all arrive before one frame, so that frame
    // reports the press (Mouse_4), the button held (Mouse_0), the release (Mouse_7) and the
    // pointer entering (Mouse_10). The next frame has no input and gives only Mouse_3, as the
    // pointer rests on the Probe with no button down. In the old format a press that is still held
    // puts Mouse_0 and Mouse_50 before Mouse_4.
    const PassCase cases[] = {
        {"a click between two frames, new format",
         2,
         {{{over, Button(true, 1, 100, 100), Button(false, 1, 100, 100)},
           {"Mouse_4", "Mouse_12", "Mouse_53", "Mouse_0", "Mouse_50", "Mouse_7", "Mouse_13", "Mouse_56", "Mouse_10"}},
          {{}, {"Mouse_3"}}}},
        {"held in an old-format game: the held event comes first",
         1,
         {{{over, Button(true, 1, 100, 100)}, {"Mouse_0", "Mouse_50", "Mouse_4", "Mouse_12", "Mouse_53", "Mouse_10"}},
          {{}, {"Mouse_0", "Mouse_50"}},
          {{Button(false, 1, 100, 100)}, {"Mouse_3", "Mouse_7", "Mouse_13", "Mouse_56"}}}},
        {"left and right together: two global presses",
         2,
         {{{Button(true, 1, 300, 300), Button(true, 2, 300, 300)}, {"Mouse_12", "Mouse_53", "Mouse_12", "Mouse_50"}}}},
        {"enter and leave once each; the wheel",
         2,
         {{{over}, {"Mouse_3", "Mouse_10"}},
          {{}, {"Mouse_3"}},
          {{away, Wheel(1)}, {"Mouse_11", "Mouse_60"}},
          {{Wheel(-1)}, {"Mouse_61"}}}},
    };
    for (const PassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixtureGame g(c.major);
        // An event without a handler leaves no trace in the lists above. Adding a number here can
        // therefore make the expected lists longer.
        const int32_t probe = g.Object("Probe", {{6, 0},
                                                 {6, 3},
                                                 {6, 4},
                                                 {6, 7},
                                                 {6, 10},
                                                 {6, 11},
                                                 {6, 12},
                                                 {6, 13},
                                                 {6, 50},
                                                 {6, 53},
                                                 {6, 56},
                                                 {6, 60},
                                                 {6, 61}});
        g.Room(OneRoom({Place(probe, 100, 100, 100001)}));
        ASSERT_TRUE(StartWindowed(g));
        for (size_t f = 0; f < c.frames.size(); ++f)
        {
            for (SDL_Event e : c.frames[f].before)
                Push(e);
            // Runs the frame and returns its events of type 6, the mouse. They are compared as a
            // whole list, so a missing, extra or swapped event fails.
            EXPECT_EQ(FrameOf(6), c.frames[f].mouse) << "frame " << f;
        }
        Driver().Finish();
    }
}

// Several objects (one inheriting its parent's handlers, one with a leave event and no enter event) and instances, some
// under the pointer, with handlers that move, make and destroy instances while the pass runs: every handler run of a
// frame, in order, with the object that defined the handler.
TEST_F(Player, MouseEventsReachInstancesOfSeveralObjectsInOneOrder)
{
    const SDL_Event over = Motion(100, 100), away = Motion(300, 300);
    // The same room and input run in both formats. They share the object order within an event and
    // differ in the order of the events.
    for (int32_t major : {2, 1})
    {
        SCOPED_TRACE(major);
        FixtureGame g(major);
        const int32_t keeper =
            g.Object("Keeper", {{6, 0}, {6, 3}, {6, 4}, {6, 7}, {6, 10}, {6, 11}, {6, 50}, {6, 53}, {6, 56}});
        // Probe has its own press and leave handlers and takes the others from Keeper, so a record
        // such as "Probe#100001 Mouse_53 Keeper" names the instance first and the object that
        // defined the handler last.
        const int32_t probe = g.Object("Probe", {{6, 4}, {6, 11}}, keeper);
        // Walker handles leaving (Mouse_11) but not entering (Mouse_10), so its leave events show
        // that leaving does not depend on an enter handler.
        const int32_t walker = g.Object("Walker", {{6, 0}, {6, 7}, {6, 11}, {6, 53}});
        // The ids are mixed across objects on purpose. The expected lists go by object first and
        // by id second: Keeper 100003 and 100006, then the Probes, then the Walkers. Instances at
        // (104, 96) and (96, 104) still lie under a pointer at (100, 100); those at (300, 300) do
        // not.
        g.Room(OneRoom({Place(probe, 100, 100, 100001), Place(walker, 100, 100, 100002),
                        Place(keeper, 100, 100, 100003), Place(probe, 300, 300, 100004), Place(walker, 104, 96, 100005),
                        Place(keeper, 300, 300, 100006), Place(probe, 96, 104, 100007)}));
        ASSERT_TRUE(StartWindowed(g));
        // A Keeper press under the pointer brings Probe 100004 under it; a Walker global press takes Probe 100007
        // away and makes a Probe under the pointer; a Walker release destroys Keeper 100003.
        game::On("Keeper", {6, 4},
                 [](CInstance*, const EventRecord&)
                 {
                     if (CInstance* i = Instance_Find(100004)) i->SetPosition(100, 100);
                 });
        // Both Walkers run this handler, and the id check keeps the second from making another
        // Probe. The new one gets id 100008. In the new format the held events come after the
        // press, so it receives Mouse_0, Mouse_50 and Mouse_10 in this same frame; in the old
        // format they came before, and its first events appear in the next frame.
        game::On("Walker", {6, 53},
                 [probe](CInstance* self, const EventRecord&)
                 {
                     if (CInstance* i = Instance_Find(100007)) i->SetPosition(300, 300);
                     if (self->m_id == 100002)
                         if (CInstance* made = Instance_CreateDepth(probe, 100, 100, 0, nullptr, nullptr))
                             made->SetSpriteIndex(0);
                 });
        // The id check makes the destruction happen once. Keeper 100003 has already had its
        // Mouse_3 and Mouse_7 by then, but gets neither the Mouse_56 that follows nor a later
        // Mouse_11.
        game::On("Walker", {6, 7},
                 [](CInstance* self, const EventRecord&)
                 {
                     if (self->m_id == 100005) Instance_DestroyTarget(self, self, 100003, true, false);
                 });
        // Does the work of FrameOf, but keeps the instance and the defining object in each text.
        // The log is cleared just before the frame, so it holds that frame alone.
        const auto frame = [&](std::vector<SDL_Event> before)
        {
            for (SDL_Event e : before)
                Push(e);
            Window_ProcessMessages();
            game::ClearLog();
            Frames(1);
            Texts out;
            // Handlers of other event types are logged too and are dropped here.
            for (const EventRecord& r : game::Log())
                if (r.type == 6) out.push_back(r.Text() + " " + r.eventObject);
            return out;
        };
        // Per format: the frame that moves the pointer over and presses the left button, one that holds it, one
        // that releases it, one that moves the pointer away (enter and leave), and one that leaves only.
        const Texts expected[2][5] = {
            {Texts{"Keeper#100003 Mouse_4 Keeper",  "Probe#100001 Mouse_4 Probe",    "Probe#100004 Mouse_4 Probe",
                   "Probe#100007 Mouse_4 Probe",    "Keeper#100003 Mouse_53 Keeper", "Keeper#100006 Mouse_53 Keeper",
                   "Probe#100001 Mouse_53 Keeper",  "Probe#100004 Mouse_53 Keeper",  "Probe#100007 Mouse_53 Keeper",
                   "Walker#100002 Mouse_53 Walker", "Walker#100005 Mouse_53 Walker", "Keeper#100003 Mouse_0 Keeper",
                   "Probe#100001 Mouse_0 Keeper",   "Probe#100004 Mouse_0 Keeper",   "Probe#100008 Mouse_0 Keeper",
                   "Walker#100002 Mouse_0 Walker",  "Walker#100005 Mouse_0 Walker",  "Keeper#100003 Mouse_50 Keeper",
                   "Keeper#100006 Mouse_50 Keeper", "Probe#100001 Mouse_50 Keeper",  "Probe#100004 Mouse_50 Keeper",
                   "Probe#100007 Mouse_50 Keeper",  "Probe#100008 Mouse_50 Keeper",  "Keeper#100003 Mouse_10 Keeper",
                   "Probe#100001 Mouse_10 Keeper",  "Probe#100004 Mouse_10 Keeper",  "Probe#100008 Mouse_10 Keeper"},
             Texts{"Keeper#100003 Mouse_0 Keeper", "Probe#100001 Mouse_0 Keeper", "Probe#100004 Mouse_0 Keeper",
                   "Probe#100008 Mouse_0 Keeper", "Walker#100002 Mouse_0 Walker", "Walker#100005 Mouse_0 Walker",
                   "Keeper#100003 Mouse_50 Keeper", "Keeper#100006 Mouse_50 Keeper", "Probe#100001 Mouse_50 Keeper",
                   "Probe#100004 Mouse_50 Keeper", "Probe#100007 Mouse_50 Keeper", "Probe#100008 Mouse_50 Keeper"},
             Texts{"Keeper#100003 Mouse_3 Keeper", "Probe#100001 Mouse_3 Keeper", "Probe#100004 Mouse_3 Keeper",
                   "Probe#100008 Mouse_3 Keeper", "Keeper#100003 Mouse_7 Keeper", "Probe#100001 Mouse_7 Keeper",
                   "Probe#100004 Mouse_7 Keeper", "Probe#100008 Mouse_7 Keeper", "Walker#100002 Mouse_7 Walker",
                   "Walker#100005 Mouse_7 Walker", "Keeper#100006 Mouse_56 Keeper", "Probe#100001 Mouse_56 Keeper",
                   "Probe#100004 Mouse_56 Keeper", "Probe#100007 Mouse_56 Keeper", "Probe#100008 Mouse_56 Keeper"},
             Texts{"Keeper#100006 Mouse_3 Keeper", "Probe#100007 Mouse_3 Keeper", "Keeper#100006 Mouse_10 Keeper",
                   "Probe#100007 Mouse_10 Keeper", "Probe#100001 Mouse_11 Probe", "Probe#100004 Mouse_11 Probe",
                   "Probe#100008 Mouse_11 Probe", "Walker#100002 Mouse_11 Walker", "Walker#100005 Mouse_11 Walker"},
             Texts{"Keeper#100006 Mouse_11 Keeper", "Probe#100007 Mouse_11 Probe"}},
            {Texts{"Keeper#100003 Mouse_0 Keeper",  "Probe#100001 Mouse_0 Keeper",   "Probe#100007 Mouse_0 Keeper",
                   "Walker#100002 Mouse_0 Walker",  "Walker#100005 Mouse_0 Walker",  "Keeper#100003 Mouse_50 Keeper",
                   "Keeper#100006 Mouse_50 Keeper", "Probe#100001 Mouse_50 Keeper",  "Probe#100004 Mouse_50 Keeper",
                   "Probe#100007 Mouse_50 Keeper",  "Keeper#100003 Mouse_4 Keeper",  "Probe#100001 Mouse_4 Probe",
                   "Probe#100004 Mouse_4 Probe",    "Probe#100007 Mouse_4 Probe",    "Keeper#100003 Mouse_53 Keeper",
                   "Keeper#100006 Mouse_53 Keeper", "Probe#100001 Mouse_53 Keeper",  "Probe#100004 Mouse_53 Keeper",
                   "Probe#100007 Mouse_53 Keeper",  "Walker#100002 Mouse_53 Walker", "Walker#100005 Mouse_53 Walker",
                   "Keeper#100003 Mouse_10 Keeper", "Probe#100001 Mouse_10 Keeper",  "Probe#100004 Mouse_10 Keeper"},
             Texts{"Keeper#100003 Mouse_0 Keeper", "Probe#100001 Mouse_0 Keeper", "Probe#100004 Mouse_0 Keeper",
                   "Probe#100008 Mouse_0 Keeper", "Walker#100002 Mouse_0 Walker", "Walker#100005 Mouse_0 Walker",
                   "Keeper#100003 Mouse_50 Keeper", "Keeper#100006 Mouse_50 Keeper", "Probe#100001 Mouse_50 Keeper",
                   "Probe#100004 Mouse_50 Keeper", "Probe#100007 Mouse_50 Keeper", "Probe#100008 Mouse_50 Keeper",
                   "Probe#100008 Mouse_10 Keeper"},
             Texts{"Keeper#100003 Mouse_3 Keeper", "Probe#100001 Mouse_3 Keeper", "Probe#100004 Mouse_3 Keeper",
                   "Probe#100008 Mouse_3 Keeper", "Keeper#100003 Mouse_7 Keeper", "Probe#100001 Mouse_7 Keeper",
                   "Probe#100004 Mouse_7 Keeper", "Probe#100008 Mouse_7 Keeper", "Walker#100002 Mouse_7 Walker",
                   "Walker#100005 Mouse_7 Walker", "Keeper#100006 Mouse_56 Keeper", "Probe#100001 Mouse_56 Keeper",
                   "Probe#100004 Mouse_56 Keeper", "Probe#100007 Mouse_56 Keeper", "Probe#100008 Mouse_56 Keeper"},
             Texts{"Keeper#100006 Mouse_3 Keeper", "Probe#100007 Mouse_3 Keeper", "Keeper#100006 Mouse_10 Keeper",
                   "Probe#100007 Mouse_10 Keeper", "Probe#100001 Mouse_11 Probe", "Probe#100004 Mouse_11 Probe",
                   "Probe#100008 Mouse_11 Probe", "Walker#100002 Mouse_11 Walker", "Walker#100005 Mouse_11 Walker"},
             Texts{"Keeper#100006 Mouse_11 Keeper", "Probe#100007 Mouse_11 Probe"}}};
        // The fourth input moves the pointer from the group at (100, 100) to (300, 300), where
        // Keeper 100006 and the displaced Probe 100007 are entered while the five instances left
        // behind get Mouse_11. The last input leaves those two and reaches no one else.
        const std::vector<SDL_Event> inputs[5] = {
            {over, Button(true, 1, 100, 100)}, {}, {Button(false, 1, 100, 100)}, {away}, {Motion(500, 500)}};
        // Each frame builds on what the handlers moved, made or destroyed in the one before, so
        // the first failure is the one to look at.
        for (int32_t f = 0; f < 5; ++f)
            EXPECT_EQ(frame(inputs[f]), expected[major == 2 ? 0 : 1][f]) << "frame " << f;
        Driver().Finish();
    }
}

// One game runs through all the frames, and the key's state passes from each to the next: the key
// pressed in the third frame is still down for the fourth and goes up in the fifth.
TEST_F(Player, KeyEdgesAsTheKeyboardPassDeliversThem)
{
    FixtureGame g;
    // The handlers are for key code 65, the capital A, while the pushed key is SDLK_a, so the test
    // also covers the mapping from one to the other.
    const int32_t probe = g.Object("Probe", {{5, 65}, {9, 65}, {10, 65}});
    g.Room(OneRoom({Place(probe, 10, 10, 100001)}));
    ASSERT_TRUE(StartWindowed(g));
    struct Case
    {
        const char* name;
        std::vector<SDL_Event> before;
        // Grouped by type as the loop below collects them, so the order between different types is
        // not what the player delivered.
        Texts events;
    };
    // In the first frame the key goes down and up again before the game looks, and still all three
    // events come. In the fourth, two repeats of a held key give one Keyboard_65 and no
    // KeyPress_65.
    const Case frames[] = {
        {"a quick tap: pressed and released, not down",
         {Key(true, SDLK_a), Key(false, SDLK_a)},
         {"Keyboard_65", "KeyPress_65", "KeyRelease_65"}},
        {"nothing held", {}, {}},
        {"pressed and held", {Key(true, SDLK_a)}, {"Keyboard_65", "KeyPress_65"}},
        {"auto-repeat gives no second press", {Key(true, SDLK_a, true), Key(true, SDLK_a, true)}, {"Keyboard_65"}},
        {"released", {Key(false, SDLK_a)}, {"KeyRelease_65"}},
    };
    for (const Case& c : frames)
    {
        for (SDL_Event e : c.before)
            Push(e);
        // This call runs the frame. The calls below pass false and read other types from that same
        // frame; running another one would lose the press and release, which last a single frame.
        Texts all = FrameOf(5);
        for (int32_t type : {9, 10})
            for (const std::string& t : FrameOf(type, false))
                all.push_back(t);
        EXPECT_EQ(all, c.events) << c.name;
    }
}

// The room is empty, so the results are read from the input state itself and not from events. One
// frame takes in all three pushed events.
TEST_F(Player, TypedTextAndTheMouseReachTheBuiltInVariables)
{
    FixtureGame g;
    g.Room(OneRoom({}));
    ASSERT_TRUE(StartWindowed(g));
    // The second character is two bytes in UTF-8, so the keyboard string must come back as the
    // same three bytes, neither cut nor converted.
    Push(Text("h\xC3\xA9"));
    Push(Motion(12, 34));
    Push(Button(true, 2, 12, 34));
    Frames(1);
    EXPECT_EQ(IO_GetKeyboardString(), "h\xC3\xA9");
    // The button is reported by the number it was pushed with.
    EXPECT_EQ(IO_GetMouseButton(0), 2u);
    // The two coordinates differ, so a swap of x and y would be noticed.
    EXPECT_EQ(Device_GetRawX(0), 12);
    EXPECT_EQ(Device_GetRawY(0), 34);
}

} // namespace
