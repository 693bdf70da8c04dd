// The fish behaviours played back in the real game: the game's own data file in the offscreen window, a recorded
// stretch by the boat (the recorder restores the random generator, so the sea starts as it was recorded). Under the
// boat a school of ten cuddlefish idles about its home; a Cowfish swims up to a Mustardfish beside it. Checked: the
// medium fish takes flight from the large one, the school holds about its home yet gives way to the fleeing fish,
// and the picture of the moment against the stored one.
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

namespace behaviour_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/behaviour.rec";
const std::string kPicture = "behaviour-school.png";
// Frames in the world room: the scene is set, the picture, the end.
constexpr int32_t kSceneFrame = 5, kPictureFrame = 75, kLastFrame = 150;
// The school's home, in the view under the boat, and where the two big fish start.
constexpr double kHomeX = 1900, kHomeY = 1470, kMediumX = 2160, kLargeX = 2250;
constexpr double kFleeing = 9;

using road_game::ReadBytes;
using road_game::WriteBytes;

class BehaviourPlayThrough : public road_game::RealGame
{
  protected:
    static CInstance* Create(const char* object, double x, double y)
    {
        return Instance_Find(Builtin("instance_create_depth", nullptr, {x, y, 0, Object_Find(object)}).int32());
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static double Distance(CInstance* a, CInstance* b)
    {
        return std::hypot(Real(a, "x") - Real(b, "x"), Real(a, "y") - Real(b, "y"));
    }

    // The scene: ten cuddlefish on a ring about their home (each its own home point), the medium fish beside them
    // and the large fish swimming at it.
    void SetScene()
    {
        for (int k = 0; k < 10; ++k)
        {
            const double a = k * 0.6283185307179586;
            CInstance* f = Create("Cuddlefish", kHomeX + 70 * std::cos(a), kHomeY + 40 * std::sin(a));
            Set(f, "start_x", Real(f, "x"));
            Set(f, "start_y", Real(f, "y"));
            m_school.push_back(f);
        }
        m_medium = Create("Mustardfish", kMediumX, kHomeY);
        m_large = Create("Cowfish", kLargeX, kHomeY);
        // Both off their laps (where on the lap each starts is drawn at random): the medium fish waits beside the
        // school and the large one swims straight at it.
        Builtin("path_end", m_medium);
        Set(m_medium, "x", kMediumX);
        Set(m_medium, "y", kHomeY);
        Builtin("path_end", m_large);
        Set(m_large, "x", kLargeX);
        Set(m_large, "y", kHomeY);
        Set(m_large, "hspeed", -1.5);
        Set(m_large, "vspeed", 0);
    }

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        ++m_roadFrames;
        if (m_roadFrames == kSceneFrame) SetScene();
        if (m_roadFrames <= kSceneFrame || !m_medium) return;
        if (Real(m_medium, "state") == kFleeing && m_fledAt < 0) m_fledAt = m_roadFrames;
        for (CInstance* f : m_school)
        {
            m_nearestToMedium = std::min(m_nearestToMedium, Distance(f, m_medium));
            m_furthestFromHome = std::max(m_furthestFromHome, std::hypot(Real(f, "x") - kHomeX, Real(f, "y") - kHomeY));
        }
        if (m_roadFrames == kPictureFrame) Builtin("screen_save", nullptr, {kPicture.c_str()});
    }

    std::vector<CInstance*> m_school;
    CInstance* m_medium = nullptr;
    CInstance* m_large = nullptr;
    int32_t m_roadFrames = 0, m_fledAt = -1;
    double m_nearestToMedium = 1e9, m_furthestFromHome = 0;
};

TEST_F(BehaviourPlayThrough, TheSchoolGivesWayToAMediumFishFleeingALargeOne)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    const std::string area = Run_GetSavePrePend();
    ASSERT_TRUE(RecordOrReplay(
        kRecording, "behaviour.rec", [&] { return m_roadFrames >= kLastFrame; }, kLastFrame + 600));
    ASSERT_TRUE(Driver().Running());
    ASSERT_GE(m_roadFrames, kLastFrame);
    ASSERT_TRUE(m_medium);

    EXPECT_GT(m_fledAt, kSceneFrame) << "the medium fish takes flight from the large one";
    EXPECT_LT(m_furthestFromHome, 400) << "the school holds about its home";
    EXPECT_GT(m_nearestToMedium, 10) << "no cuddlefish is run through by the fleeing fish";

    const int32_t differ = road_game::CompareWithStored(kPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace behaviour_playthrough
