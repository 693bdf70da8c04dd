// The shark played back in the real game: the game's own data file in the offscreen window, a recorded player who
// casts from the shore twice and reels in with the left button. Where the first cast settles a medium fish is on the
// hook when a shark comes by: it grabs the catch, carries lure and catch to its drop, eats the catch there, and the
// player is told "Huge Hook unlocked!". The player buys the Huge Hook in the lure shop (a slot of level 5 with the
// money for it), and for the second cast it rides on the line: the shark swallows the hooked medium fish, is hooked
// itself, and the player reels it in and lands it on the first rod.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/PlayerClicks.h"
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compat_test;

namespace huge_shark_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/shark.rec";
const char* const kCarryPicture = "shark-carry.png";
const char* const kUnlockPicture = "shark-unlocked.png";
constexpr int32_t kMaxFrames = 9000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3, kCaught = 4, kSpecial = 7;
constexpr int32_t kSettle = 120;

class HugeSharkPlayThrough : public road_game::RoadPlayBack
{
  protected:
    // A medium fish put on the hook where the lure hangs, and a shark just off it.
    CInstance* Scene(double lx, double ly)
    {
        CInstance* catchFish = Create("Grumper", lx, ly);
        Builtin("path_end", catchFish);
        Set(catchFish, "state", kHooked);
        CInstance* lure = First("Lure");
        Set(lure, "fish", Get(catchFish, "id"));
        Set(lure, "hookedFishSize", 2);
        return Create("Shark", lx + 220, ly + 80);
    }

    void Watch() override
    {
        const double lureState = Number("Lure", "state");
        const bool landed = lureState == kInWater && m_lastLureState != kInWater && m_lastLureState != 3;
        m_lastLureState = lureState;
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        if (landed)
        {
            ++m_casts;
            m_landedAt = m_roadFrames;
        }
        const bool settled = m_landedAt > 0 && m_roadFrames == m_landedAt + kSettle;
        if (settled && m_casts == 1)
        {
            m_unlocksBefore = Count("Message_HugeHookUnlocked");
            m_shark = Scene(lx, ly);
        }
        if (settled && m_casts == 2)
        {
            m_hookOnTheLine = Count("BigHook") > 0;
            m_shark = Scene(lx, ly);
            Set(m_shark, "stamina_recharge_uses", 0);
        }
        if (Count("LureCard") > 0 && m_dollarsInShop < 0) m_dollarsInShop = Number("Keeper", "dollars");
        if (Count("BigHook") > 0 && m_dollarsAfterHook < 0) m_dollarsAfterHook = Number("Keeper", "dollars");
        if (m_casts == 1 && m_shark && !m_carryAt && Number(m_shark, "state") == kSpecial) m_carryAt = m_roadFrames;
        if (m_carryAt && m_roadFrames == m_carryAt + 25) Builtin("screen_save", nullptr, {kCarryPicture});
        if (m_casts == 1 && !m_unlockAt && Count("Message_HugeHookUnlocked") > m_unlocksBefore)
            m_unlockAt = m_roadFrames;
        // Messages queue: the picture is taken once the unlock is the one shown.
        if (m_unlockAt && !m_unlockShownAt)
        {
            CInstance* shown = First("Message");
            if (shown && Number(shown, "object_index") == Object_Find("Message_HugeHookUnlocked"))
                m_unlockShownAt = m_roadFrames;
        }
        if (m_unlockShownAt && m_roadFrames == m_unlockShownAt + 20) Builtin("screen_save", nullptr, {kUnlockPicture});
        if (m_casts == 2 && m_shark && !m_hookedAt && Number("Lure", "fish") == Number(m_shark, "id"))
            m_hookedAt = m_roadFrames;
        if (m_hookedAt && !m_caughtAt && Number(m_shark, "state") == kCaught)
        {
            m_caughtAt = m_roadFrames;
            m_rod = Number("Rod", "rod_id");
        }
    }

    // A slot of level 5 with the lure shop open, the Huge Hook still locked and the money for it.
    void SaveAtLevelFive()
    {
        const std::string area = Run_GetSavePrePend();
        std::filesystem::create_directories(area);
        std::ofstream(area + "sdata7n_beta.ini", std::ios::binary)
            << "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"5.000000\"\ndollars=\"6000.000000\"\n"
               "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
               "icon_Lures=\"1.000000\"\nrod0=\"1.000000\"\nrod1=\"0.000000\"\nrod2=\"0.000000\"\n"
               "lure0=\"1.000000\"\nlure1=\"1.000000\"\nlure2=\"-1.000000\"\nlure3=\"-1.000000\"\n"
               "lure4=\"-1.000000\"\nlure5=\"-1.000000\"\n[Upgrades]\nunlocks0=\"1.000000\"\nunlocks1=\"1.000000\"\n";
    }

    void Play()
    {
        road_game::PlayerClicks clicks([this](int32_t n) { RunUntil([] { return false; }, n); }, kSeaX, kSeaY);
        ReachTheRoad(kSeaX, kSeaY);
        for (int cast = 1; cast <= 2; ++cast)
        {
            if (cast == 2)
            {
                // The Huge Hook from the lure shop, now that the shark's drop has unlocked it.
                clicks.OpenShop("icon_Lures", "LureMenu");
                clicks.ClickOn(clicks.With("LureCard", "item_id", kHugeHook));
                RunUntil([] { return false; }, 20);
            }
            CastAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 1);
            if (cast == 1)
                RunUntil([&] { return m_unlockShownAt > 0 && m_roadFrames > m_unlockShownAt + 30; }, 2000);
            else
                RunUntil([&] { return m_hookedAt > 0 && m_roadFrames > m_hookedAt + 30; }, 900);
            std::printf("cast %d: frame %d\n", cast, m_roadFrames);
            ReelIn(kSeaX, kSeaY, 4000);
            // A catch landed on the way in is taken off the hook with a click before the rod casts again.
            if (Number("Lure", "hookedFishSize") != 0)
            {
                RunUntil([] { return false; }, 60);
                road_game::PushButton(true, kSeaX, kSeaY);
                RunUntil([] { return false; }, 5);
                road_game::PushButton(false, kSeaX, kSeaY);
                RunUntil([] { return Number("Lure", "hookedFishSize") == 0; }, 300);
                RunUntil([] { return false; }, 30);
            }
        }
    }

    int32_t m_casts = 0, m_landedAt = 0, m_carryAt = 0, m_unlockAt = 0, m_hookedAt = 0, m_caughtAt = 0,
            m_unlocksBefore = 0, m_unlockShownAt = 0;
    static constexpr int32_t kHugeHook = 3;
    double m_lastLureState = 0, m_rod = -1, m_dollarsInShop = -1, m_dollarsAfterHook = -1;
    bool m_hookOnTheLine = false;
    CInstance* m_shark = nullptr;
};

TEST_F(HugeSharkPlayThrough, ASharkCarriesACatchToItsDropAndIsLandedOnTheHugeHook)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    SaveAtLevelFive();
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "shark.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_carryAt, 0) << "the shark grabs the hooked medium fish";
    ASSERT_GT(m_unlockAt, 0) << "at its drop the Huge Hook is unlocked";
    ASSERT_GT(m_unlockShownAt, 0) << "and the player is told";
    EXPECT_EQ(m_dollarsInShop, 6000) << "the slot's money when the lure shop opens";
    EXPECT_EQ(m_dollarsAfterHook, m_dollarsInShop - 5000) << "the Huge Hook's price";
    EXPECT_TRUE(m_hookOnTheLine) << "the bought hook rides on the line for the second cast";
    ASSERT_GT(m_hookedAt, 0) << "on the Huge Hook the shark takes the medium fish and is hooked";
    ASSERT_GT(m_caughtAt, 0) << "and is landed";
    EXPECT_EQ(m_rod, 0) << "on the first rod";

    for (const char* picture : {kCarryPicture, kUnlockPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace huge_shark_playthrough
