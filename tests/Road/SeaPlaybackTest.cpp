// The living sea played back: the game's own data file in the offscreen window on OpenGL, a slot of level 16 (night is
// unlocked from it), the wall clock set at start to ten seconds before minute 51 and running on by a sixtieth of a
// second a frame, a recorded stretch of standing still by the boat (the recorder restores the random generator, so the
// sea starts as it was recorded), and the nightfall the clock brings. Checked: the start area's picture against the
// stored one, the culled fish in the sonar's view woken by the stillness, and at night the fish leaving their places
// for the chasm.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test records the stretch itself and
// writes the recording and the picture into tests/Road/data/ (look at the picture before committing it).
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace compat_test;

namespace sea_playback
{

const std::string kSeaRecording = std::string(PW_ROAD_DATA_DIR) + "/sea.rec";
const std::string kStartPicture = "sea-start.png";
// Frames in the world room: the start area's picture, the stillness check; frames of the night before the night check.
constexpr int32_t kPictureFrame = 20, kStillFrame = 90, kNightFrames = 200;

using road_game::ReadBytes;
using road_game::WriteBytes;

class SeaPlayback : public road_game::RealGame
{
  protected:
    void SetUp() override
    {
        RealGame::SetUp();
        m_start = Run_ParseUtcInstant("2026-03-10T23:50:50Z").value_or(0);
        m_clock = double(m_start);
        SetCalendar(m_start);
    }
    // A player of level 16 who has seen the first nightfall, read when the world starts.
    bool StartGame()
    {
        const bool ok = RealGame::StartGame();
        road_game::SaveTheSlot(
            "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\nnightfall=\"1.000000\"\n");
        return ok;
    }
    static bool Night()
    {
        CInstance* keeper = First("Keeper");
        const pwl::Value v = keeper ? Get(keeper, "night") : pwl::Value();
        return !v.undefined() && v.real() != 0;
    }
    // Every fish, active or culled (the list of all fish holds both).
    static std::vector<CInstance*> AllFish()
    {
        std::vector<CInstance*> fish;
        const pwl::Value list = Builtin("variable_global_get", nullptr, {"all_fish"});
        const int32_t n = Builtin("ds_list_size", nullptr, {list}).int32();
        for (int32_t k = 0; k < n; ++k)
            if (CInstance* f = Instance_Find(Builtin("ds_list_find_value", nullptr, {list, k}).int32()))
                fish.push_back(f);
        return fish;
    }
    static bool Active(CInstance* i) { return static_cast<bool>(Builtin("instance_exists", nullptr, {Get(i, "id")})); }
    // Culled fish well inside the sonar's view and outside the square the camera keeps live.
    static int32_t CulledInSonarOnly()
    {
        const double cx = Get(First("Camera"), "x").real(), cy = Get(First("Camera"), "y").real();
        // The sonar's view is camera 3's, which the sonar panel moves with the player and the lure.
        const pwl::Value cam = Builtin("view_get_camera", nullptr, {3});
        const double vx = Builtin("camera_get_view_x", nullptr, {cam}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {cam}).real();
        const double vw = Builtin("camera_get_view_width", nullptr, {cam}).real();
        const double vh = Builtin("camera_get_view_height", nullptr, {cam}).real();
        int32_t n = 0;
        for (CInstance* f : AllFish())
        {
            const double x = Get(f, "x").real(), y = Get(f, "y").real();
            const bool inSonar = x > vx + 100 && x < vx + vw - 100 && y > vy + 100 && y < vy + vh - 100;
            const bool inSquare = std::abs(x - cx) < 2100 && std::abs(y - cy) < 2100;
            n += inSonar && !inSquare && !Active(f);
        }
        return n;
    }

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        // The wall clock runs on with the game, the same on replay.
        m_clock += 1.0 / 60;
        SetCalendar(int64_t(m_clock));
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        ++m_roadFrames;
        if (m_nightFrame < 0 && Night()) m_nightFrame = m_roadFrames;
        if (m_roadFrames == 2) m_culledAtStart = CulledInSonarOnly();
        if (m_roadFrames == kPictureFrame) Builtin("screen_save", nullptr, {kStartPicture.c_str()});
        if (m_roadFrames == kStillFrame)
        {
            m_idleFrames = Get(First("FishActivationController"), "idle_frames").real();
            m_culledWhenStill = CulledInSonarOnly();
            m_nightWhenStill = Night();
        }
    }

    int64_t m_start = 0;
    double m_clock = 0;
    bool m_nightWhenStill = true;
    int32_t m_roadFrames = 0, m_nightFrame = -1, m_culledAtStart = -1, m_culledWhenStill = -1;
    double m_idleFrames = -1;
};

TEST_F(SeaPlayback, StandingStillWakesTheSonarViewAndNightSendsTheFishToTheChasm)
{
    if (!HasRecording(kSeaRecording))
        GTEST_SKIP() << "no recording in " << kSeaRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    const std::string area = Run_GetSavePrePend();
    ASSERT_TRUE(RecordOrReplay(
        kSeaRecording, "sea.rec", [&] { return m_nightFrame > 0 && m_roadFrames >= m_nightFrame + kNightFrames; },
        2400));
    ASSERT_TRUE(Driver().Running());
    EXPECT_EQ(Get(First("Keeper"), "level").real(), 16) << "the slot's level";
    ASSERT_GT(m_nightFrame, kStillFrame) << "the night fell with the clock, after the stillness check";
    ASSERT_GE(m_roadFrames, m_nightFrame + kNightFrames);
    EXPECT_FALSE(m_nightWhenStill) << "the stillness check ran by day";

    // Culled at the start (the load thins every eligible fish); standing still wakes the sonar's whole view.
    EXPECT_GT(m_culledAtStart, 0);
    EXPECT_GE(m_idleFrames, 60);
    EXPECT_EQ(m_culledWhenStill, 0);

    // At night the fish of the schools have left their places for the chasm, hiding.
    int32_t hiding = 0, heading = 0;
    for (CInstance* f : AllFish())
    {
        if (!Active(f) || Get(f, "object_index").real() != Object_Find("Cuddlefish")) continue;
        hiding += Get(f, "state").real() == 10;
        heading += Get(f, "x").real() > Get(f, "TRUE_START_X").real() + 50;
    }
    EXPECT_EQ(hiding, 60) << "every cuddlefish of the six schools (the layout's two, the jetty's four) hides";
    EXPECT_EQ(heading, 60) << "and swims east towards the chasm";
    EXPECT_FALSE(Get(First("FishActivationController"), "nighthide_fish_list").undefined());

    // The start area at the layout's seed, against the stored picture.
    const int32_t differ = road_game::CompareWithStored(kStartPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored start area have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored start area";
}

} // namespace sea_playback
