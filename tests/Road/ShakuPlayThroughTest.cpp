// The Shaku woken in the real game: the game's own data file in the offscreen window, the wall clock on a Shaku day
// (Saturday 14 March 2026, noon UTC), a slot saved at the swimming level with the basic boat. The recorded player
// sails out with D, casts with the left button so that the lure sinks some 500 pixels from the sleeping Shaku (again if
// a passing fish takes the bait off it while the player watches it rest), jumps in with Q and swims to it with the
// arrows: to rest a little way short of its tail, then up to the spot by its tail with two strokes to the right and,
// as it gets there, two strokes back, which stop it there facing the fish. Holding
// Ctrl, the cat takes hold of the Shaku's tail with its paw on the Shaku's eye; the paw on the eye past a third of a
// second wakes the Shaku (a hold that has not woken it is let go and the cat swims up to the spot again). The cat lets
// go and the player reels with the left button: the awake Shaku lunges at the reeled lure.
//
// The paw reaches 55 pixels ahead of the cat, 22 degrees up, and is tried only while the cat's outline touches the
// fish: the cat must come to rest by the tail (within some 10 pixels across and 15 up and down of the spot below,
// facing within 20 degrees below to 30 above the fish's line), which the arrows do when the player strokes against
// the cat's glide as it arrives.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Platform/Timing.h"
#include "fish/Fish.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace compat_test;

namespace shaku_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/shaku.rec";
const char* const kPawPicture = "shaku-paw.png";
const char* const kLungePicture = "shaku-lunge.png";
// Saturday 14 March 2026, 12:00 UTC: a weekend day of March, the Shaku is home.
constexpr int64_t kShakuDay = 1773489600;
constexpr int32_t kMaxFrames = 4000;
constexpr int kSeaX = 700, kSeaY = 560;
// Where the boat stops: the cast from there sinks within the Shaku's reach, past the water by the shore where the
// Mustardfish's slow lap runs along just below the surface and takes the bait off a lure resting in its way.
constexpr double kSailTo = 2150;
// How long the player watches the lure rest before going in (a fish that takes the bait off it does so soon), and the
// swim back from a hold that did not wake the Shaku, for another go: the lure stays in the water all the while.
constexpr int32_t kBaitWatch = 300, kBackAgain = 200;
// The spot the cat swims up to, from the Shaku's origin: facing right from there its outline touches the tail and its
// paw of frame 0 lies on the eye; the middle of the places that do so.
constexpr double kCatDx = -34.6, kCatDy = 14;
// How far short of the spot the cat comes to rest before it swims up to it.
constexpr double kRunUp = 120;
// How far below the spot it rests there: the water lifts it on its way up to the spot.
constexpr double kRise = 16;
constexpr int32_t kMostHolds = 3;
// The Shaku's reach at the lure and a third of a second of the paw lined up, in milliseconds.
constexpr double kLungeSpeed = 100, kWakeDelay = 333;
// The pictures: 2 frames into the first hold (the lid shut, the paw on the eye), 4 frames into the lunge.
constexpr int32_t kPawShot = 2, kLungeShot = 4;
// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

class ShakuPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void SetUp() override
    {
        RoadPlayBack::SetUp();
        SetCalendar(kShakuDay);
    }

    bool StartGame()
    {
        const bool ok = RoadPlayBack::StartGame();
        // A slot at the swimming level with the basic boat (night unlocked before, so that no notice covers the sea),
        // read when the world starts.
        road_game::SaveTheSlot(
            "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"1.000000\"\nlevel=\"25.000000\"\n"
            "nightfall=\"1.000000\"\n");
        return ok;
    }

    // The spot of the paw on the eye, in the world.
    double SpotX() const { return m_homeX + kCatDx; }
    double SpotY() const { return m_homeY + kCatDy; }
    double ToSpot(CInstance* cat) const { return std::hypot(Number(cat, "x") - SpotX(), Number(cat, "y") - SpotY()); }

    void Watch() override
    {
        CInstance* shaku = First("Shaku");
        CInstance* cat = First("CatSwim");
        if (!shaku) return;
        if (m_homeX < 0)
        {
            m_homeX = Number(shaku, "x");
            m_homeY = Number(shaku, "y");
            m_home = Number(shaku, "start_x") == m_homeX && Number(shaku, "start_y") == m_homeY;
        }
        const bool holdingShaku = cat && Number(cat, "holding") == Number(shaku, "id");
        // Where the cat took hold: by the spot.
        if (holdingShaku && !m_hadHold) m_placed = ToSpot(cat) < 20;
        if (holdingShaku) m_hadHold = true;
        const bool held = cat && Number(cat, "holding") == Number(shaku, "id");
        const bool awake = Number(shaku, "awake") > 0.5;
        const double clock = double(Timing_GetMicroseconds() / 1000); // the game's current_time
        if (held && !awake && Number(shaku, "lined_up") > 0.5 && Number(shaku, "wake_time") >= 0)
        {
            if (m_linedAt < 0)
            {
                m_linedAt = clock;
                m_linedFrame = m_roadFrames;
                m_lureInAtHold = Number("Lure", "state") == 2;
                m_wakeTimeSet = Number(shaku, "wake_time");
            }
            if (m_roadFrames == m_linedFrame + kPawShot && !m_pawShot)
            {
                m_pawShot = true;
                m_lidAtShot = Number(shaku, "eye_opening");
                Builtin("screen_save", nullptr, {kPawPicture});
            }
        }
        if (awake && m_wokeAt < 0)
        {
            m_wokeAt = clock;
            m_heldAtWaking = held;
            m_lureInAtWaking = Number("Lure", "state") == 2;
            std::printf("woke at road frame %d, %g ms after the paw lined up\n", m_roadFrames, m_wokeAt - m_linedAt);
        }
        if (m_wokeAt >= 0 && m_lungedFrame < 0 && Number(shaku, "state") == double(game::fish::fs_lunging))
        {
            m_lungedFrame = m_roadFrames;
            m_awakeAtLunge = awake;
            m_reelingAtLunge = Number("Lure", "wasJustReeling") > 0.5;
            m_lungeFromX = Number(shaku, "x");
            m_lungeFromY = Number(shaku, "y");
            m_lureDistance = std::hypot(Number("Lure", "x") - m_lungeFromX, Number("Lure", "y") - m_lungeFromY);
            std::printf("lunged at road frame %d from %g %g, the lure %g away\n", m_roadFrames, m_lungeFromX,
                        m_lungeFromY, m_lureDistance);
        }
        if (m_lungedFrame >= 0 && m_roadFrames == m_lungedFrame + kLungeShot)
        {
            m_lungeSpeed = Number(shaku, "LUNGE_SPEED");
            m_lungeState = Number(shaku, "state");
            const double lx = Number("Lure", "x") - Number(shaku, "x"), ly = Number("Lure", "y") - Number(shaku, "y");
            m_closedIn = m_lureDistance - std::hypot(lx, ly);
            m_eyeAtLunge = Number(shaku, "eye_opening");
            Builtin("screen_save", nullptr, {kLungePicture});
        }
    }

    // Presses or lets go of a key only when its wanted state changes.
    void Want(SDL_Keycode key, bool down)
    {
        bool& held = m_down[key];
        if (held == down) return;
        held = down;
        road_game::PushKey(down, key);
    }
    void Steer(double dx, double dy, double slack)
    {
        Want(SDLK_RIGHT, dx > slack);
        Want(SDLK_LEFT, dx < -slack);
        Want(SDLK_DOWN, dy > slack);
        Want(SDLK_UP, dy < -slack);
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }

    // Swims to (tx, ty) with the arrows and comes to rest there: on each axis a stroke whenever the cat is slower than
    // the speed that brings it in (its place moves by 1.5 its swim a step; a stroke adds 1.5 to the swim).
    void SwimTo(double tx, double ty, int32_t most)
    {
        RunUntil(
            [&]
            {
                CInstance* cat = First("CatSwim");
                if (!cat) return true;
                const double dx = tx - Number(cat, "x"), dy = ty - Number(cat, "y");
                const double sx = Number(cat, "swim_x"), sy = Number(cat, "swim_y");
                if (std::hypot(dx, dy) < 6 && std::hypot(sx, sy) < 0.8)
                {
                    Steer(0, 0, 1);
                    return true;
                }
                const double wantX = std::clamp(dx * 0.04, -4.0, 4.0), wantY = std::clamp(dy * 0.04, -4.0, 4.0);
                Want(SDLK_RIGHT, sx < wantX - 0.8);
                Want(SDLK_LEFT, sx > wantX + 0.8);
                Want(SDLK_DOWN, sy < wantY - 0.8);
                Want(SDLK_UP, sy > wantY + 0.8);
                return false;
            },
            most);
        Steer(0, 0, 1);
    }
    // From rest short of the spot: two strokes to the right (the cat turns to face right), a glide, and two strokes
    // back as it reaches the spot, which stop it there still facing right.
    void UpToTheSpot()
    {
        CInstance* cat = First("CatSwim");
        if (!cat) return;
        Want(SDLK_RIGHT, true);
        RunUntil([&] { return Number(cat, "swim_x") > 2.5; }, 4);
        Want(SDLK_RIGHT, false);
        RunUntil([&] { return Number(cat, "x") >= SpotX() - 2 * Number(cat, "swim_x"); }, 200);
        Want(SDLK_LEFT, true);
        RunUntil([&] { return Number(cat, "swim_x") < 0.3; }, 4);
        Want(SDLK_LEFT, false);
        Wait(3);
        std::printf("the cat at %g %g from the spot, heading %g, at road frame %d\n", Number(cat, "x") - SpotX(),
                    Number(cat, "y") - SpotY(), Number(cat, "direction_pointing"), m_roadFrames);
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        // Out to sea with the boat, then a cast that sinks near the Shaku.
        Want(SDLK_d, true);
        RunUntil([] { return Number("Keeper", "x") > kSailTo; }, 600);
        Want(SDLK_d, false);
        Wait(40);
        // A fish too big for the small bait swimming by takes it off the lure, and the lure comes back to the rod: the
        // player casts again, and goes in once the lure has rested a while with its bait.
        for (int32_t cast = 0; cast < 4; ++cast)
        {
            CastAt(kSeaX, kSeaY);
            RunUntil([] { return Number("Lure", "state") == 2; }, 200);
            RunUntil([] { return Number("Lure", "state") != 2 || Number("Lure", "size") < 0; }, kBaitWatch);
            if (Number("Lure", "state") == 2 && Number("Lure", "size") > 0) break;
            RunUntil([] { return Number("Lure", "state") == 0; }, 300);
        }
        std::printf("cast: keeper at %g, lure at %g %g, shaku at %g %g\n", Number("Keeper", "x"), Number("Lure", "x"),
                    Number("Lure", "y"), Number("Shaku", "x"), Number("Shaku", "y"));
        // In with Q, and a swim to the Shaku's tail.
        Want(SDLK_q, true);
        Wait(2);
        Want(SDLK_q, false);
        RunUntil([] { return First("CatSwim") != nullptr; }, 10);
        // The hint to grab fades before the cat swims up, so that no notice covers it.
        RunUntil([] { return Count("Message") == 0; }, 400);
        // Over to the Shaku's tail, then up to the spot from a little way short of it, swimming to the right and
        // stopping there with a stroke back; Ctrl takes hold, the paw on the eye as it grabs, and holds on while the
        // paw stays there. A hold that has not woken the Shaku within two thirds of a second is let go, and the cat
        // swims back and up to the spot again (three holds at most).
        for (int32_t hold = 1; hold <= kMostHolds && m_wokeAt < 0; ++hold)
        {
            SwimTo(SpotX() - kRunUp, SpotY() + kRise, hold == 1 ? 900 : kBackAgain);
            UpToTheSpot();
            Want(SDLK_LCTRL, true);
            RunUntil([&] { return m_wokeAt >= 0; }, 40);
            if (m_wokeAt >= 0) Wait(10);
            Want(SDLK_LCTRL, false);
            Wait(10);
        }
        // The reel, with the left button held.
        road_game::PushButton(true, kSeaX, kSeaY);
        RunUntil([&] { return m_lungedFrame >= 0 && m_roadFrames > m_lungedFrame + 40; }, 300);
        road_game::PushButton(false, kSeaX, kSeaY);
        Wait(2);
        std::printf("played to road frame %d, lure %g %g state %g, shaku %g %g state %g\n", m_roadFrames,
                    Number("Lure", "x"), Number("Lure", "y"), Number("Lure", "state"), Number("Shaku", "x"),
                    Number("Shaku", "y"), Number("Shaku", "state"));
    }

    std::map<SDL_Keycode, bool> m_down;
    double m_homeX = -1, m_homeY = -1;
    bool m_home = false, m_placed = false, m_hadHold = false;
    double m_linedAt = -1, m_wokeAt = -1, m_wakeTimeSet = -1;
    int32_t m_linedFrame = -1, m_lungedFrame = -1;
    bool m_pawShot = false, m_lureInAtHold = false, m_heldAtWaking = false, m_lureInAtWaking = false;
    bool m_awakeAtLunge = false, m_reelingAtLunge = false;
    double m_lidAtShot = -1, m_lungeFromX = 0, m_lungeFromY = 0, m_lureDistance = 0, m_lungeSpeed = -1,
           m_lungeState = -1, m_closedIn = 0, m_eyeAtLunge = -1;
};

TEST_F(ShakuPlayThrough, TheCatsPawOnItsEyeWakesTheShakuWhichLungesAtTheReeledLure)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "shaku.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_TRUE(m_home) << "on its day the Shaku keeps its home where the world put it";
    ASSERT_TRUE(m_hadHold) << "the swimming cat took hold of the Shaku";
    EXPECT_TRUE(m_placed) << "by its tail";
    ASSERT_GE(m_linedAt, 0) << "the cat clung to the Shaku with its paw on the eye";
    EXPECT_TRUE(m_lureInAtHold) << "with the lure in the water";
    EXPECT_TRUE(m_pawShot) << "asleep for the picture of the paw on its eye";
    EXPECT_LT(m_lidAtShot, 0.05) << "its lid shut";
    ASSERT_GE(m_wokeAt, 0) << "the Shaku woke";
    EXPECT_NEAR(m_wakeTimeSet - m_linedAt, kWakeDelay, 17)
        << "the first paw on the eye sets the waking a third of a second on";
    EXPECT_GT(m_wokeAt, m_wakeTimeSet) << "the paw on the eye past that moment wakes it";
    EXPECT_TRUE(m_heldAtWaking && m_lureInAtWaking) << "still held, the lure still in the water";
    ASSERT_GE(m_lungedFrame, 0) << "the awake Shaku lunged";
    EXPECT_TRUE(m_awakeAtLunge && m_reelingAtLunge) << "at the reeled lure";
    EXPECT_LT(m_lureDistance, 800) << "within its reach";
    EXPECT_EQ(m_lungeSpeed, kLungeSpeed) << "at 100, with no bomb in the sea";
    EXPECT_GT(m_closedIn, 30) << "and closes in on the lure";
    EXPECT_GT(m_eyeAtLunge, 0.5) << "its eye open";

    for (const char* picture : {kPawPicture, kLungePicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        std::printf("%s: %d pixels differ from the stored picture\n", picture, differ);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, kTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace shaku_playthrough
