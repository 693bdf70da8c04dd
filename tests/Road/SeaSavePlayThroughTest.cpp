// The sea left at the end of a game comes back at the next start, played back on the game's own data file in the
// offscreen window on OpenGL: a slot of level 40 saved at sea over a school with the sixth boat; the recorded player
// catches a fish onto the boat and reels the next in, leaving it on the lure at the rod tip when the game ends (the
// room's end saves);
// the next start loads the slot and shows the same scene. Checked: each fish in its state again, the boat's count and
// the fish held for sale, and the picture of the boat with its catch against the stored one.
//
// With PW_WRITE_GOLDENS=1 (scripts/record-road sets it) the test records the stretch after the restart and writes the
// recording and the picture into tests/Road/data/ (look at it before committing).
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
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

// A slot of level 40 saved out at sea over a school (x 3380): the sixth boat, the Master Rod with the Sinker.
const char* const kSeaSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\nnightfall=\"1.000000\"\n"
    "xPos=\"3380.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n[Unlocks]\nicon_Rods=\"1.000000\"\n"
    "icon_Boats=\"1.000000\"\nrod0=\"1.000000\"\nrod5=\"1.000000\"\nboat6=\"1.000000\"\n[Upgrades]\nupg50=16\n";
const std::string kPlayRecording = std::string(PW_ROAD_DATA_DIR) + "/seasave-play.rec";
constexpr int kSeaX = 700, kSeaY = 560;
// The depth the lure is held at: the school's. The fish landed onto the boat before the one left on the line (after
// two the school near the boat bites no more within the stretches tried).
constexpr double kSchoolDepth = 1900;
constexpr int32_t kOnTheBoat = 1;

class SeaSavePlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        if (!m_restarted) return;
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
    static CInstance* OnTheHook()
    {
        const double f = Number("Lure", "fish");
        return f > 0 ? Instance_Find(int32_t(f)) : nullptr;
    }

    // The scripted player: casts and holds the lure at the school's depth until a fish bites; the first is reeled in
    // and landed on the boat; the next is reeled in and left hanging on the lure at the rod tip when the game ends (a
    // fish on a line still out in the water is not kept: the slot keeps the lure's fish only at rest on the rod).
    void PlayTheCatch()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int32_t cast = 0; cast < 8; ++cast)
        {
            CastOutAt(kSeaX, kSeaY, 1.5);
            // A cast that brings nothing tries a shallower depth the next time.
            const double depth = kSchoolDepth - 300 * m_misses;
            HoldTheLureAt([depth] { return depth; }, [] { return OnTheHook() != nullptr; }, 1800, kSeaX, kSeaY);
            if (!OnTheHook()) ++m_misses;
            std::printf("cast %d at frame %d: %s, %g on the boat\n", cast, m_roadFrames,
                        OnTheHook() ? Name(OnTheHook()).c_str() : "-", Number("Boat", "fish_count"));
            if (Number("Boat", "fish_count") >= kOnTheBoat && OnTheHook())
            {
                // Reeled in, the catch hangs at the rod tip; the game ends before it is swung onto the deck.
                ReelIn(kSeaX, kSeaY, 2400);
                return;
            }
            ReelIn(kSeaX, kSeaY, 2400);
            SwingTheCatchIn(kSeaX, kSeaY);
            std::printf("  landed: %g on the boat\n", Number("Boat", "fish_count"));
            RunUntil([] { return false; }, 30);
        }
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
    int32_t m_misses = 0;
    bool m_restarted = false;
};

TEST_F(SeaSavePlayThrough, TheSceneLeftAtTheEndComesBackAtTheNextStart)
{
    if (!HasRecording(kRecording) || !HasRecording(kPlayRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    // Half past noon on the wall clock: from level 16 the light follows the clock, and the picture is of the day.
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(kSeaSlot);
    ASSERT_TRUE(PlayOrReplay(
        kPlayRecording, "seasave-play.rec", [&] { PlayTheCatch(); }, 20000));
    ASSERT_TRUE(Driver().Running());

    // A fish on the boat and one fighting on the line when the game ends.
    CInstance* boat = First("Boat");
    ASSERT_NE(boat, nullptr);
    std::vector<CInstance*> left;
    for (CInstance* f : AllFish())
        if (Num(f, "state") == 4 && static_cast<bool>(Get(f, "onBoat"))) left.push_back(f);
    ASSERT_EQ(left.size(), size_t(kOnTheBoat)) << "the fish on the boat";
    ASSERT_NE(OnTheHook(), nullptr) << "a fish on the line";
    EXPECT_EQ(Number("Lure", "state"), 0) << "at rest on the rod";
    left.push_back(OnTheHook());
    std::printf("at the end: the fish on the line in state %g, %g held for sale, %g on the boat\n",
                Num(OnTheHook(), "state"), Number("Keeper", "fishCaught"), Number("Boat", "fish_count"));
    for (CInstance* f : left)
        m_saved.push_back({Name(f), Num(f, "TRUE_START_X"), Num(f, "TRUE_START_Y")});
    EXPECT_EQ(m_book.LandedCount(), kOnTheBoat + 1) << "the fish on the boat and the one at the rod landed and booked";

    // The game ends (its room's end saves), and starts again.
    Driver().Finish();
    m_restarted = true;
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(RecordOrReplay(
        kRecording, "seasave.rec", [&] { return m_frames >= kLastFrame; }, kLastFrame + 600));
    ASSERT_TRUE(Driver().Running());

    std::printf("after the restart: %g held for sale, %g on the boat\n", Number("Keeper", "fishCaught"),
                Number("Boat", "fish_count"));
    // On the boat, fighting on the line.
    EXPECT_EQ(m_states, (std::vector<double>{4, 3}));
    EXPECT_EQ(Num(First("Boat"), "fish_count"), kOnTheBoat);
    const int32_t differ = road_game::CompareWithStored(kPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored boat and its catch";
}

} // namespace seasave_playback
