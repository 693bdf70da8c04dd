// The scenery in the real game, on OpenGL in the offscreen window: the reef under the first casts seen from two camera
// places (its decor slides by its depth while the rock stays and the stones rest on it), and the night chasm's walls
// from two more, the developer's free camera steered there with the mouse; and a stone of the reef hooked by a
// lure sunk onto it from a boat above it, reeled in and let go at the rod. The pictures are stored in tests/Road/data/
// (scenery-*.png); scripts/record-road makes them anew.
#include "RealGame.h"

#include "Base/WindowAccess.h"
#include "Input/InputRecorder.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"

#include <SDL.h>

#include <cmath>

using namespace compat_test;
using namespace road_game;

namespace
{

class SceneryPlayThrough : public RealGame
{
  protected:
    // One frame; the first stone the lure carries is the one watched.
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        ++m_frames;
        CInstance* lure = First("Lure");
        if (m_stone || !lure || !static_cast<bool>(Get(lure, "hasRock"))) return;
        m_stone = Instance_Find(Get(lure, "rock").int32());
    }

    static void Button(bool down) { road_game::PushButton(down, 700, 560); }
    // The pointer over the sea (the camera leans towards it), so that recording and replay start alike.
    static void Point() { road_game::PushPointer(700, 560); }
    void Until(const std::function<bool()>& done, int32_t most) { RunUntil(done, most); }

    CInstance* m_stone = nullptr;
    int32_t m_frames = 0;

    bool StartWorld()
    {
        if (!StartGame()) return false;
        const int32_t world = Room_Find("NewWorld");
        for (int32_t i = 0; i < 600 && Run_CurrentRoomIndex() != world; ++i)
            Frames(1);
        Frames(30);
        return Run_CurrentRoomIndex() == world;
    }

    void Run(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
            Frame();
    }
    void Press(SDL_Keycode key)
    {
        PushKey(true, key);
        Run(2);
        PushKey(false, key);
        Run(2);
    }
    // Developer mode (F9 held through J U N I P Y), then the wheel: the free camera, which the mouse moves (twice
    // the pointer's distance from the window's middle a frame; the game puts the pointer back in the middle).
    void FreeCamera()
    {
        PushKey(true, SDLK_F9);
        Run(2);
        for (SDL_Keycode k : {SDLK_j, SDLK_u, SDLK_n, SDLK_i, SDLK_p, SDLK_y})
            Press(k);
        PushKey(false, SDLK_F9);
        Run(2);
        window_input::PushWheel(1);
        Run(2);
    }
    // Steers the free camera with the mouse until it stands within a pixel of (x, y), then leaves the pointer in the
    // window's middle for `frames` frames (the camera holds still).
    void SteerTo(double x, double y, int32_t frames)
    {
        CInstance* camera = First("Camera");
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(static_cast<bool>(Get(camera, "free_cam"))) << "the free camera is on";
        const int32_t cx = int32_t(Builtin("window_get_width", nullptr, {}).real()) / 2;
        const int32_t cy = int32_t(Builtin("window_get_height", nullptr, {}).real()) / 2;
        const auto step = [](double d) { return int32_t(std::clamp(std::lround(d / 2), -40L, 40L)); };
        for (int32_t i = 0; i < 400; ++i)
        {
            const double dx = x - Get(camera, "x").real(), dy = y - Get(camera, "y").real();
            if (std::abs(dx) <= 1 && std::abs(dy) <= 1) break;
            PushPointer(cx + step(dx), cy + step(dy));
            Run(1);
        }
        PushPointer(cx, cy);
        Run(frames);
        EXPECT_NEAR(Get(camera, "x").real(), x, 1);
        EXPECT_NEAR(Get(camera, "y").real(), y, 1);
    }

    void Picture(const char* name)
    {
        SCOPED_TRACE(name);
        Builtin("screen_save", nullptr, {name});
        const int32_t differ = CompareWithStored(name);
        EXPECT_GE(differ, 0) << "no stored picture to compare with";
        EXPECT_LE(differ, kPictureTolerance) << "pixels that differ (written beside it as -actual)";
    }

    static CInstance* Nearest(const char* object, double x, double y)
    {
        const pwl::Value id = Builtin("instance_nearest", nullptr, {x, y, Object_Find(object)});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
};

TEST_F(SceneryPlayThrough, ReefSlidesWithTheCameraWhileItsRockStays)
{
    ASSERT_TRUE(StartWorld());
    CInstance* coral = Nearest("CoralFG", 1900, 3100);
    CInstance* rock = Nearest("Rock", 3170, 4700);
    ASSERT_TRUE(coral && rock);
    FreeCamera();
    SteerTo(3170, 4550, 150);
    CInstance* camera = First("Camera");
    const double coralX = Get(coral, "x").real(), cameraX = Get(camera, "x").real();
    // The stones have come down onto the rock by now and rest there.
    for (int32_t k = 0; k < 2; ++k)
    {
        CInstance* stone = Instance_FindNth(nullptr, nullptr, Object_Find("Hookable"), k);
        ASSERT_NE(stone, nullptr);
        EXPECT_TRUE(static_cast<bool>(Get(stone, "settled"))) << k;
    }
    Picture("scenery-reef.png");
    SteerTo(3570, 4550, 5);
    // A coral in front of the play trails the camera by a tenth of its depth of the move; the rock stays.
    const double f = Get(coral, "scene_depth").real();
    EXPECT_NEAR(f, 0.1 * Get(coral, "depth").real(), 1e-6);
    EXPECT_GT(f, 0);
    EXPECT_NEAR(Get(coral, "x").real() - coralX, (Get(camera, "x").real() - cameraX) * f, 0.5);
    EXPECT_EQ(Get(rock, "x").real(), 3170);
    Picture("scenery-reef-moved.png");
}

// The night chasm's walls are rock in the play, in the deep's haze: seen from two camera places at its shaft's right
// wall, they stand where they stood, as the fish keep their places in the world, and no fish shows inside them.
TEST_F(SceneryPlayThrough, TheChasmsWallsStayAtTheirPlacesAsTheCameraMoves)
{
    ASSERT_TRUE(StartWorld());
    FreeCamera();
    SteerTo(15580, 5560, 30);
    Picture("scenery-chasm.png");
    SteerTo(15180, 5560, 5);
    Picture("scenery-chasm-moved.png");
}

// From a boat saved above the reef's first stone (level 40, the fourth boat, whose deck ends clear of the sell hut
// there, and the Master Rod with the Sinker): a short cast, the lure sinks onto the stone resting on the rock and hooks
// it; reeled in, the stone rides the line and is let go at the rod.
TEST_F(SceneryPlayThrough, LureHooksAStoneReelsItInAndLetsItGoAtTheRod)
{
    const std::string recording = std::string(PW_ROAD_DATA_DIR) + "/scenery.rec";
    if (!HasRecording(recording)) GTEST_SKIP() << "no recording: scripts/record-road makes one";
    // Half past noon on the wall clock: from level 16 the light follows the clock, and the picture is of the day.
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    double stoneX = 0, stoneY = 0;
    ASSERT_TRUE(WorldPlacement("Hookable", stoneX, stoneY)) << "the world places the reef's stones";
    // The boat stops 70 short of the stone: a short cast drops the lure at the rod's tip, above it.
    SaveTheSlot("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\nnightfall=\"1.000000\"\n"
                "xPos=\"" +
                std::to_string(stoneX - 70) +
                "\"\nboat=\"4.000000\"\nactiverod=\"5.000000\"\n[Unlocks]\nicon_Rods=\"1.000000\"\n"
                "icon_Boats=\"1.000000\"\nrod0=\"1.000000\"\nrod5=\"1.000000\"\nboat4=\"1.000000\"\n"
                "[Upgrades]\nupg50=16\n");
    const int32_t world = Room_Find("NewWorld");
    bool riding = false, shot = false;
    double stoneId = -1;
    // Watches every frame: the stone on the hook (and its picture halfway up), then let go at the rod.
    auto watch = [&]
    {
        CInstance* lure = First("Lure");
        if (!m_stone || !lure) return false;
        stoneId = Get(m_stone, "id").real();
        if (Get(m_stone, "state").real() == 1)
        {
            riding = true;
            EXPECT_TRUE(static_cast<bool>(Get(lure, "hasRock")));
            EXPECT_EQ(Get(lure, "rock").real(), stoneId);
            if (!shot && Get(lure, "y").real() < 1500)
            {
                Builtin("screen_save", nullptr, {"scenery-stone.png"});
                shot = true;
            }
        }
        return riding && Get(First("Rod"), "state").real() == 0;
    };
    if (WritingGoldens())
    {
        Input_Recorder().StartRecording(RECORD_DEVICE0 | RECORD_KEYBOARD);
        // The watch runs on every frame, as in the replay.
        auto wait = [&](const std::function<bool()>& done, int32_t most)
        {
            Until(
                [&]
                {
                    const bool back = watch();
                    return done ? done() : back;
                },
                most);
        };
        Until([&] { return Run_CurrentRoomIndex() == world; }, 600);
        Point();
        wait([] { return false; }, 40);
        // A quick rod throws the lure out on its swing forward: let go as it starts, the cast is short. A fish that
        // goes for the lure on its way down sends it back up without the stone: the player casts again.
        for (int32_t cast = 0; cast < 3 && !m_stone; ++cast)
        {
            Button(true);
            wait(
                [&]
                {
                    CInstance* rod = First("Rod");
                    CInstance* lure = First("Lure");
                    return rod && lure && Get(rod, "state").real() == 2 && Get(lure, "hspeed").real() > 1.5;
                },
                200);
            Button(false);
            bool inWater = false;
            wait(
                [&]
                {
                    CInstance* lure = First("Lure");
                    inWater = inWater || (lure && Get(lure, "state").real() == 2);
                    return m_stone != nullptr || (inWater && lure && Get(lure, "state").real() == 0);
                },
                1500);
            if (!m_stone) wait([] { return false; }, 30);
        }
        wait([] { return false; }, 10);
        Button(true);
        wait(nullptr, 900);
        Button(false);
        wait([] { return false; }, 5);
        Input_Recorder().Save("scenery.rec");
        WriteBytes(recording, ReadBytes(Run_GetSavePrePend() + "scenery.rec"));
    }
    else
    {
        const std::vector<uint8_t> packed = ReadBytes(recording);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Recorder_Inflate(packed.data(), packed.size(), RECORDER_MAX_INFLATED, bytes));
        ASSERT_TRUE(Input_Recorder().LoadBytes(std::move(bytes)));
        Input_Recorder().StartPlayback();
        RunUntil(
            [&]
            {
                watch();
                return !Input_Recorder().Playing();
            },
            6000);
    }
    ASSERT_NE(m_stone, nullptr) << "the lure never hooked a stone";
    EXPECT_EQ(Get(m_stone, "object_index").int32(), Object_Find("Hookable")) << "one of the reef's stones";
    EXPECT_TRUE(riding) << "the stone never rode the line";
    EXPECT_TRUE(shot);
    // Back at the rod the lure carries nothing and the stone falls back towards the sea.
    CInstance* lure = First("Lure");
    EXPECT_FALSE(static_cast<bool>(Get(lure, "hasRock")));
    EXPECT_EQ(Get(lure, "rock").real(), -1);
    EXPECT_EQ(Get(m_stone, "state").real(), 0);
    const int32_t differ = CompareWithStored("scenery-stone.png");
    EXPECT_GE(differ, 0);
    EXPECT_LE(differ, kPictureTolerance);
}

} // namespace
