// The scenery in the real game, on OpenGL in the offscreen window: the reef under the first casts seen from two camera
// places (its decor slides by its depth while the rock stays and the stones rest on it). The pictures are stored in
// tests/Road/data/ (scenery-*.png); scripts/record-road makes them anew.
#include "RealGame.h"

#include "Base/WindowAccess.h"
#include "Input/InputRecorder.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

using namespace compat_test;
using namespace road_game;

namespace
{

class SceneryPlayThrough : public RealGame
{
  protected:
    // One frame; while `m_dropStone` a stone is put where the lure sinks (its first frame under water, deep enough),
    // as a stone would lie in its way.
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        ++m_frames;
        if (!m_dropStone || m_stone) return;
        CInstance* lure = First("Lure");
        if (lure && Get(lure, "state").real() == 2 && Get(lure, "y").real() > 1350)
        {
            m_stone = Make(Object_Find("Hookable"), Get(lure, "x").real(), Get(lure, "y").real());
            Set(m_stone, "image_angle", 0);
        }
    }

    static void Button(bool down) { road_game::PushButton(down, 700, 560); }
    // The pointer over the sea (the camera leans towards it), so that recording and replay start alike.
    static void Point() { road_game::PushPointer(700, 560); }
    void Until(const std::function<bool()>& done, int32_t most) { RunUntil(done, most); }

    CInstance* m_stone = nullptr;
    bool m_dropStone = false;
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

    // The camera held at a room position (the free camera; its drift from the window's mouse taken off).
    void Hold(double x, double y, int32_t frames)
    {
        CInstance* camera = First("Camera");
        ASSERT_NE(camera, nullptr);
        auto frame = [&](double fx, double fy)
        {
            Set(camera, "free_cam", true);
            Set(camera, "free_x", fx);
            Set(camera, "free_y", fy);
            Frame();
        };
        frame(x, y);
        const double driftX = Get(camera, "x").real() - x, driftY = Get(camera, "y").real() - y;
        for (int32_t i = 0; i < frames; ++i)
            frame(x - driftX, y - driftY);
        EXPECT_NEAR(Get(camera, "x").real(), x, 0.5);
        EXPECT_NEAR(Get(camera, "y").real(), y, 0.5);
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
    CInstance* rock = Nearest("Rock", 2600, 2950);
    ASSERT_TRUE(coral && rock);
    Hold(2600, 2800, 150);
    const double coralX = Get(coral, "x").real();
    // The stones have come down onto the rock by now and rest there.
    for (int32_t k = 0; k < 2; ++k)
    {
        CInstance* stone = Instance_FindNth(nullptr, nullptr, Object_Find("Hookable"), k);
        ASSERT_NE(stone, nullptr);
        EXPECT_TRUE(static_cast<bool>(Get(stone, "settled"))) << k;
    }
    Picture("scenery-reef.png");
    Hold(3000, 2800, 5);
    // A coral in front of the play trails the camera by a tenth of its depth of the move; the rock stays.
    const double f = Get(coral, "scene_depth").real();
    EXPECT_NEAR(f, 0.1 * Get(coral, "depth").real(), 1e-6);
    EXPECT_GT(f, 0);
    EXPECT_NEAR(Get(coral, "x").real() - coralX, 400 * f, 0.5);
    EXPECT_EQ(Get(rock, "x").real(), 2600);
    Picture("scenery-reef-moved.png");
}

// Casts, finds a stone in the water where the lure sinks, reels it in on the line and lets it go at the rod.
TEST_F(SceneryPlayThrough, LureHooksAStoneReelsItInAndLetsItGoAtTheRod)
{
    const std::string recording = std::string(PW_ROAD_DATA_DIR) + "/scenery.rec";
    if (!HasRecording(recording)) GTEST_SKIP() << "no recording: scripts/record-road makes one";
    ASSERT_TRUE(StartGame());
    m_dropStone = true;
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
        Button(true);
        wait([] { return false; }, 70);
        Button(false);
        wait([&] { return m_stone != nullptr; }, 400);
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
            3000);
    }
    ASSERT_NE(m_stone, nullptr) << "the lure never sank";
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
