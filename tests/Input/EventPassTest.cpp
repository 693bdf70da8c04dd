// The keyboard and mouse event passes, driven as the player drives them: SDL events pushed into the offscreen window's
// queue, then real frames of a fixture game.
#include "Input/PlayerFixture.h"

#include "Input/IO_Input.h"

namespace
{

using namespace frame_test;
using Texts = std::vector<std::string>;
using input_test::Player;

struct FrameCase
{
    std::vector<SDL_Event> before; // pushed before the frame
    Texts mouse;                   // the mouse events the frame delivers
};

struct PassCase
{
    const char* name;
    int32_t major; // 1: an old-format game, 2: a new one
    std::vector<FrameCase> frames;
};

TEST_F(Player, MouseEventsAtThePointerAndEverywhereInTheirOrder)
{
    const SDL_Event over = Motion(100, 100), away = Motion(300, 300);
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
            EXPECT_EQ(FrameOf(6), c.frames[f].mouse) << "frame " << f;
        }
        Driver().Finish();
    }
}

TEST_F(Player, KeyEdgesAsTheKeyboardPassDeliversThem)
{
    FixtureGame g;
    const int32_t probe = g.Object("Probe", {{5, 65}, {9, 65}, {10, 65}});
    g.Room(OneRoom({Place(probe, 10, 10, 100001)}));
    ASSERT_TRUE(StartWindowed(g));
    struct Case
    {
        const char* name;
        std::vector<SDL_Event> before;
        Texts events;
    };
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
        Texts all = FrameOf(5);
        for (int32_t type : {9, 10})
            for (const std::string& t : FrameOf(type, false))
                all.push_back(t);
        EXPECT_EQ(all, c.events) << c.name;
    }
}

TEST_F(Player, TypedTextAndTheMouseReachTheBuiltInVariables)
{
    FixtureGame g;
    g.Room(OneRoom({}));
    ASSERT_TRUE(StartWindowed(g));
    Push(Text("h\xC3\xA9"));
    Push(Motion(12, 34));
    Push(Button(true, 2, 12, 34));
    Frames(1);
    EXPECT_EQ(IO_GetKeyboardString(), "h\xC3\xA9");
    EXPECT_EQ(IO_GetMouseButton(0), 2u);
    EXPECT_EQ(Device_GetRawX(0), 12);
    EXPECT_EQ(Device_GetRawY(0), 34);
}

} // namespace
