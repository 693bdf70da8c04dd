// A medium fish of the first run hooked and landed in the real game, played back: the game's own data file in the
// offscreen window, a slot of a player on the Basic Boat who wears the Bait Hat (a medium bait on every cast) and
// fishes with the Sinker and a Repel against the Kingfish on the rod, and a recorded player who sails with the D key,
// casts and reels with the left button (the recorder restores the random generator, so the sea comes back as it was
// recorded). The world's Queenfish swims her lap off the shore with the twelve Kingfish of her escort about her; the
// lure sinks below her lap, the player reels it up to her as she swims by, she bites, and the player reels her in to
// the rod while her escort keeps its home on her; the catch is counted and booked in the catalogue.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

RValue* pwl_Script_get_index_for_name(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);

using namespace compat_test;

namespace medium_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/medium.rec";
const char* const kHookedPicture = "medium-hooked.png";
const char* const kLandedPicture = "medium-landed.png";
constexpr int32_t kMaxFrames = 6000;
// Where the player presses: the sea below the shore, away from the HUD.
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3;
// Frames from the bite to the picture of the hooked pose.
constexpr int32_t kPose = 40;
// Where the player stops the boat: over the queen's lap, a few boat lengths right of its middle (350 to the right of
// the layout's spawner), where fewer of the other fish that take a medium bait (the Cowfish of the lap's middle, the
// Mustardfish passing below the surface) meet the sinking lure before she comes by.
constexpr double kLapFromTheSpawner = 500;
// The catalogue's medium row.
constexpr int32_t kMediumRow = 1;

// A player of level 25 on the Basic Boat who found the Bait Hat and wears it (hat 8 of the hat table), with the rod
// upgrades that level has opened, two of them in the Basic Rod's slots: the Sinker (16, opened at level 25) and a
// Repel (5) aimed at the Kingfish, as the quest hint "Avoid the swarm of Kingfish around her" asks.
std::string Slot()
{
    std::string slot =
        "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"25.000000\"\n"
        "nightfall=\"1.000000\"\nboat=\"1.000000\"\ngear=\"8.000000\"\n[Hatalog]\nhat8=\"1.000000\"\n[Upgrades]\n";
    for (int32_t opened : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 14, 15, 16})
        slot += "unlocks" + std::to_string(opened) + "=\"1.000000\"\n";
    return slot + "upg00=\"16.000000\"\nupg01=\"5.000000\"\nobjs01=\"Kingfish\"\n";
}

class MediumPlayThrough : public road_game::RoadPlayBack
{
  protected:
    bool StartWearingTheBaitHat()
    {
        if (!StartGame()) return false;
        road_game::SaveTheSlot(Slot());
        return true;
    }
    static void Button(bool down) { road_game::PushButton(down, kSeaX, kSeaY); }

    // The Kingfish of the queen's escort, and those whose home rides on her (within 30 of her).
    void Escort(int32_t& escort, int32_t& home) const
    {
        escort = home = 0;
        const int32_t kingfish = Object_Find("Kingfish");
        for (int32_t k = 0; CInstance* king = Instance_FindNth(nullptr, nullptr, kingfish, k); ++k)
        {
            if (Number(king, "parent") != m_queenId) continue;
            ++escort;
            if (std::hypot(Number(king, "start_x") - Number(m_queen, "x"),
                           Number(king, "start_y") - Number(m_queen, "y")) < 30)
                ++home;
        }
    }
    double QueenfishBooked() const
    {
        CInstance* catalogue = First("CatalogData");
        const double column = Call(pwl_Script_get_index_for_name, catalogue, {"Queenfish"}).real();
        return column < 0 ? -1 : Get(catalogue, "count")[kMediumRow][int32_t(column)].real();
    }

    void Watch() override
    {
        if (!m_queen)
        {
            m_queen = First("Queenfish");
            m_queenId = Number(m_queen, "id");
            int32_t home = 0;
            Escort(m_ring, home);
        }
        if (LureLanded())
        {
            m_baitOnLanding = Number("Lure", "size");
            int32_t escort = 0;
            Escort(escort, m_ringHome);
        }

        const double state = Number(m_queen, "state");
        if (state == kHooked && m_hookedAt == 0)
        {
            m_hookedAt = m_roadFrames;
            m_hookedOnLure = Number("Lure", "fish") == m_queenId;
            m_baitWhenHooked = m_baitOnLanding;
            m_caughtBefore = Number("Keeper", "fishCaught");
            m_bookedBefore = QueenfishBooked();
        }
        if (m_hookedAt && state == kHooked && Number(m_queen, "isDragging") > 0) m_pulled = true;
        if (m_hookedAt > 0 && m_roadFrames == m_hookedAt + kPose)
        {
            int32_t escort = 0;
            Escort(escort, m_escortWhileHooked);
            Builtin("screen_save", nullptr, {kHookedPicture});
        }
        // Landed: reeled in to the rod and booked.
        if (m_hookedAt && !m_caughtAt && Number("Keeper", "fishCaught") > m_caughtBefore)
        {
            m_caughtAt = m_roadFrames;
            m_booked = QueenfishBooked();
        }
        if (m_caughtAt > 0 && m_roadFrames == m_caughtAt + 30) Builtin("screen_save", nullptr, {kLandedPicture});
    }

    // The scripted player (recording only): sails out with D over the queen's lap and casts; the sinker takes the lure
    // deep under the rod tip, below her lap. While she swims by above it the player reels it up to her (and lets it
    // sink again once she is past) until she bites; a cast that loses its bait or hooks another fish is reeled in and
    // cast again. Then the reel with the button held until she hangs at the rod.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        double spawnerX = 0, spawnerY = 0;
        road_game::WorldPlacement("ProceduralSpawner", spawnerX, spawnerY);
        road_game::PushKey(true, SDLK_d);
        RunUntil([&] { return Number("Keeper", "x") > spawnerX + kLapFromTheSpawner; }, 600);
        road_game::PushKey(false, SDLK_d);
        RunUntil([] { return false; }, 60);
        std::printf("sailed to %g: the queen at %g %g\n", Number("Keeper", "x"), Number(m_queen, "x"),
                    Number(m_queen, "y"));
        for (int32_t cast = 0; cast < 6 && !m_hookedAt && Driver().Running(); ++cast)
        {
            CastAt(kSeaX, kSeaY);
            bool reeling = false;
            RunUntil(
                [&]
                {
                    const double dx = std::abs(Number(m_queen, "x") - Number("Lure", "x"));
                    const double dy = Number("Lure", "y") - Number(m_queen, "y");
                    const bool reel = Number("Lure", "state") == kInWater && dx < 250 && dy > 60;
                    if (reel != reeling) Button(reel);
                    reeling = reel;
                    return m_hookedAt > 0 || Number("Lure", "size") <= 0 || Number("Lure", "fish") > 0;
                },
                2000);
            if (reeling) Button(false);
            if (m_hookedAt) break;
            // Another fish on the hook is swung onto the deck: left hanging at the rod tip, the next cast would
            // carry it out as bait in place of the hat's.
            ReelIn(kSeaX, kSeaY, 1500);
            SwingTheCatchIn(kSeaX, kSeaY);
        }
        std::printf("bite: frame %d\n", m_roadFrames);
        RunUntil([&] { return m_roadFrames > m_hookedAt + kPose + 20; }, 200);
        Button(true);
        RunUntil([&] { return m_caughtAt > 0; }, 2400);
        Button(false);
        RunUntil([&] { return m_roadFrames > m_caughtAt + 40; }, 100);
        std::printf("landed: frame %d\n", m_roadFrames);
    }

    int32_t m_hookedAt = 0, m_caughtAt = 0, m_ring = 0, m_ringHome = 0, m_escortWhileHooked = 0;
    double m_queenId = -1, m_caughtBefore = 0, m_bookedBefore = 0, m_booked = 0;
    double m_baitOnLanding = 0, m_baitWhenHooked = 0;
    bool m_hookedOnLure = false, m_pulled = false;
    CInstance* m_queen = nullptr;
};

TEST_F(MediumPlayThrough, TheWorldsQueenfishIsHookedAmongHerEscortAndReeledIn)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartWearingTheBaitHat());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "medium.rec", [this] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_NE(m_queen, nullptr) << "the world holds a Queenfish";
    EXPECT_EQ(m_ring, 12) << "her escort swims with her";
    EXPECT_EQ(m_ringHome, 12) << "each Kingfish of it keeps its home on her as she swims";
    ASSERT_GT(m_hookedAt, 0) << "she bites";
    EXPECT_EQ(m_baitWhenHooked, 2) << "on the medium bait the hat gives";
    EXPECT_TRUE(m_hookedOnLure) << "she, not one of her escort, is on the hook";
    EXPECT_EQ(m_escortWhileHooked, 12) << "on the line her escort keeps its home on her";
    EXPECT_TRUE(m_pulled) << "she pulls on the line";
    ASSERT_GT(m_caughtAt, m_hookedAt) << "reeled in to the rod";
    EXPECT_EQ(Number(m_queen, "state"), kHooked) << "she hangs on the line at the rod";
    EXPECT_EQ(Number("Lure", "fish"), m_queenId);
    EXPECT_EQ(Number("Keeper", "fishCaught"), m_caughtBefore + 1) << "the catch counted";
    EXPECT_EQ(m_booked, std::max(m_bookedBefore, 0.0) + 1) << "and booked in the catalogue";

    for (const char* picture : {kHookedPicture, kLandedPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace medium_playthrough
