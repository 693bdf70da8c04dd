// The sea left at the end of a game comes back at the next start, played back on the game's own data file in the
// offscreen window on OpenGL: a slot with the basic boat; a dead fish, a floating corpse near the boat, two fish on the
// boat and a fish fighting on the line when the game ends (the room's end saves); the next start loads the slot and
// shows the same scene. Checked: each fish in its state again, and the picture of the boat with its catch against
// the stored one.
//
// With PW_WRITE_GOLDENS=1 (scripts/record-road sets it) the test records the stretch after the restart and writes the
// recording and the picture into tests/Road/data/ (look at it before committing).
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace compat_test;

namespace seasave_playback
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/seasave.rec";
const char* const kPicture = "seasave-boat.png";
// Frames in the sea after the restart: the picture, the end of the recording.
constexpr int32_t kStatesFrame = 3, kPictureFrame = 400, kLastFrame = 420;
constexpr double kMinute = 1.0 / 1440;

class SeaSavePlayThrough : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        ++m_frames;
        if (m_frames == kStatesFrame)
            for (const Saved& s : m_saved)
            {
                CInstance* f = FishAt(s.species, s.tsx, s.tsy);
                m_states.push_back(f ? Num(f, "state") : -1);
            }
        if (m_frames == kPictureFrame) Builtin("screen_save", nullptr, {kPicture});
    }

    static double Num(CInstance* i, const char* name)
    {
        const pwl::Value v = Get(i, name);
        return v.undefined() ? -12345 : v.real();
    }
    static std::string Name(CInstance* i) { return Object_GetName(Get(i, "object_index").int32()); }
    static std::vector<CInstance*> AllFish()
    {
        std::vector<CInstance*> out;
        for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, Object_Find("Fish"), n); ++n)
            out.push_back(i);
        return out;
    }
    // The fish whose species and true start are those given.
    static CInstance* FishAt(const std::string& species, double tsx, double tsy)
    {
        for (CInstance* f : AllFish())
            if (Name(f) == species && std::abs(Num(f, "TRUE_START_X") - tsx) < 1 &&
                std::abs(Num(f, "TRUE_START_Y") - tsy) < 1)
                return f;
        return nullptr;
    }
    bool InTheSea()
    {
        CInstance* manager = First("SaveManager");
        return Run_CurrentRoomIndex() == Room_Find("NewWorld") && manager && Get(manager, "loaded");
    }

    struct Saved
    {
        std::string species;
        double tsx, tsy;
    };
    std::vector<Saved> m_saved;
    // The states of the saved fish just after the restart's load.
    std::vector<double> m_states;
    int32_t m_frames = 0;
};

TEST_F(SeaSavePlayThrough, TheSceneLeftAtTheEndComesBackAtTheNextStart)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(
        "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"1.000000\"\nlevel=\"12.000000\"\n");
    RunUntil([&] { return InTheSea(); }, 600);
    ASSERT_TRUE(InTheSea());
    Frames(30);
    CInstance* boat = First("Boat");
    ASSERT_NE(boat, nullptr);

    // Five fish of five species, free on their paths.
    std::vector<CInstance*> fish;
    std::set<std::string> species;
    for (CInstance* f : AllFish())
        if (fish.size() < 5 && Num(f, "state") == 0 && !Get(f, "hollow") && Name(f) != "Bulbfish" &&
            species.insert(Name(f)).second)
            fish.push_back(f);
    ASSERT_EQ(fish.size(), 5u);
    for (CInstance* f : fish)
        m_saved.push_back({Name(f), Num(f, "TRUE_START_X"), Num(f, "TRUE_START_Y")});
    const double later = Num(First("Keeper"), "datetime") + 60 * kMinute;
    Set(fish[0], "state", 6);
    Set(fish[0], "respawn_datetime", later);
    Set(fish[1], "state", 14);
    Set(fish[1], "x", Num(boat, "x") + 260);
    Set(fish[1], "y", 1300);
    Set(fish[1], "image_yscale", -0.5);
    Set(fish[1], "respawn_datetime", later);
    for (int32_t k = 0; k < 2; ++k)
    {
        CInstance* f = fish[2 + k];
        Set(f, "state", 4);
        Set(f, "onBoat", true);
        Set(f, "stuck", true);
        Set(f, "stick_target", Num(boat, "id"));
        Set(f, "stick_dist", 30 + 50 * k);
        Set(f, "stick_angle", k ? -10 : 10);
        Set(f, "image_angle", 180);
        Set(f, "image_yscale", -0.5);
    }
    Set(First("Lure"), "fish", Num(fish[4], "id"));
    Set(fish[4], "state", 3);

    // The game ends (its room's end saves), and starts again.
    Driver().Finish();
    m_frames = 0;
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(RecordOrReplay(
        kRecording, "seasave.rec", [&] { return m_frames >= kLastFrame; }, kLastFrame + 600));
    ASSERT_TRUE(Driver().Running());

    // Dead, floating, two on the boat, fighting on the line.
    EXPECT_EQ(m_states, (std::vector<double>{6, 14, 4, 4, 3}));
    EXPECT_EQ(Num(First("Boat"), "fish_count"), 2);
    const int32_t differ = road_game::CompareWithStored(kPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored boat and its catch";
}

} // namespace seasave_playback
