// Touch gestures from mouse and finger streams on the fake clock (one frame = 1/60 s): taps and double taps, drags and
// flicks, pinches, and no work at all for a game without gesture events.
#include "Input/PlayerFixture.h"

#include "Input/Gesture.h"
#include "PostedEvents.h"
#include "Run/Run_GameVars.h"

#include <cmath>
#include <map>
#include <string>

namespace
{

using namespace frame_test;
using Texts = std::vector<std::string>;
using input_test::Player;

// What the handlers saw of their events' maps.
std::vector<std::string> g_seen;

class Gestures : public input_test::Player
{
  protected:
    void SetUp() override
    {
        Player::SetUp();
        g_seen.clear();
        Gesture_Reset();
    }
    void TearDown() override
    {
        Player::TearDown();
        Gesture_Reset();
    }

    // A probe at (x, y) handling the gestures; each handler notes one key of its event's map.
    void StartWithProbe(int32_t x, int32_t y, const char* key)
    {
        FixtureGame g;
        const int32_t probe = g.Object("Probe", {{13, 0},
                                                 {13, 1},
                                                 {13, 2},
                                                 {13, 3},
                                                 {13, 4},
                                                 {13, 5},
                                                 {13, 6},
                                                 {13, 8},
                                                 {13, 64},
                                                 {13, 74},
                                                 {13, 75},
                                                 {13, 76}});
        g.Room(OneRoom({Place(probe, x, y, 100001)}));
        ASSERT_TRUE(StartWindowed(g));
        for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 8, 64, 74, 75, 76})
            game::On("Probe", {13, kind},
                     [key](CInstance*, const EventRecord&)
                     { g_seen.push_back(input_test::MapValue(g_EventData, key).value_or("-")); });
    }

    Texts Step(std::vector<SDL_Event> events)
    {
        for (SDL_Event e : events)
            Push(e);
        g_seen.clear();
        return FrameOf(13);
    }
};

TEST_F(Gestures, AClickIsATapAndAQuickSecondClickADoubleTap)
{
    StartWithProbe(100, 100, "tapcount");
    EXPECT_EQ(Step({Motion(100, 100), Button(true, 1, 100, 100)}), Texts{});
    EXPECT_EQ(Step({Button(false, 1, 100, 100)}), (Texts{"Gesture_0", "Gesture_64"}));
    EXPECT_EQ(g_seen, (Texts{"1", "1"}));
    EXPECT_EQ(Step({Button(true, 1, 101, 100)}), Texts{});
    EXPECT_EQ(Step({Button(false, 1, 101, 100)}), (Texts{"Gesture_0", "Gesture_64", "Gesture_1"}));
    EXPECT_EQ(g_seen, (Texts{"2", "2", "-"}));
}

TEST_F(Gestures, HoldingAndMovingDragsAndAFastReleaseFlicks)
{
    StartWithProbe(100, 100, "isflick");
    Step({Motion(100, 100), Button(true, 1, 100, 100)});
    EXPECT_EQ(Step({Motion(110, 100)}), (Texts{"Gesture_2"})) << "moved 0.104 inch: a drag, from the press";
    EXPECT_EQ(Step({Motion(130, 100)}), (Texts{"Gesture_3"}));
    EXPECT_EQ(Step({}), Texts{}) << "dragging only in steps that moved";
    EXPECT_EQ(Step({Motion(150, 100)}), (Texts{"Gesture_3"}));
    EXPECT_EQ(Step({Button(false, 1, 150, 100)}), (Texts{"Gesture_4", "Gesture_5"}));
    EXPECT_EQ(g_seen, (Texts{"1", "-"})) << "20 pixels in 1/60 s at 96 dpi is 12.5 inches per second";
    EXPECT_EQ(Gesture_ActiveCount(), 0);
}

TEST_F(Gestures, TwoTouchesMovingApartPinchOut)
{
    StartWithProbe(200, 100, "relativescale");
    Step({Motion(100, 100), Button(true, 1, 100, 100), Finger(SDL_FINGERDOWN, 7, 200, 100)});
    EXPECT_EQ(Gesture_TrackerCount(), 2);
    Step({Finger(SDL_FINGERMOTION, 7, 260, 100)});
    Texts started = Step({Finger(SDL_FINGERMOTION, 7, 300, 100)});
    EXPECT_NE(std::find(started.begin(), started.end(), "Gesture_6"), started.end());
    Texts out = Step({Finger(SDL_FINGERMOTION, 7, 340, 100)});
    EXPECT_NE(std::find(out.begin(), out.end(), "Gesture_8"), out.end()) << "pinch out";
}

// A touch circling a held one rotates once it has turned more than 5 degrees within the detection time; the global
// rotate events carry the angle turned so far (the moving touch also drags: only the rotate events are looked at).
TEST_F(Gestures, ATouchCirclingAHeldOneRotates)
{
    StartWithProbe(100, 100, "absoluteangle");
    Step({Motion(100, 100), Button(true, 1, 100, 100), Finger(SDL_FINGERDOWN, 7, 200, 100)});
    Texts seen;
    for (int i = 1; i <= 20; ++i)
    {
        const double a = i * 2.0 * 3.14159265358979 / 180.0; // 2 degrees a frame, radius 100
        for (const std::string& event :
             Step({Finger(SDL_FINGERMOTION, 7, float(100 + 100 * std::cos(a)), float(100 + 100 * std::sin(a)))}))
            if (event.starts_with("Gesture_7") && (seen.empty() || seen.back() != event)) seen.push_back(event);
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Gesture_74") << "rotate start";
    EXPECT_EQ(seen[1], "Gesture_75") << "rotating";
    ASSERT_FALSE(g_seen.empty());
    EXPECT_GT(std::fabs(std::stod(g_seen.back())), 2.0) << "degrees turned since the start";
    const Texts end = Step({Finger(SDL_FINGERUP, 7, 100, 200), Button(false, 1, 100, 100)});
    EXPECT_NE(std::find(end.begin(), end.end(), "Gesture_76"), end.end()) << "rotate end";
}

TEST_F(Player, AGameWithoutGestureEventsTracksNothing)
{
    Gesture_Reset();
    FixtureGame g;
    g.Object("Probe", {{6, 4}});
    g.Room(OneRoom({}));
    ASSERT_TRUE(StartWindowed(g));
    Push(Button(true, 1, 5, 5));
    Frames(2);
    EXPECT_EQ(Gesture_TrackerCount(), 0);
    EXPECT_EQ(Gesture_ActiveCount(), 0);
    Gesture_Reset();
}

} // namespace
