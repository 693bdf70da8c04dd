// Two riders of the surface played back in the real game: the game's own data file in the offscreen window, a slot of
// level 40 on the Boat7 (the boosted radar) with the Good Rod, and a recorded player who sails with the D key, casts
// and reels with the left button.
//
// RidersPlayThrough.ABleaperFollowsTheWakeAndTakesTheBaitInFlight: at night (the wall clock held at 12:52 UTC) the
// world's Bleaper, hunting under the surface, takes up the wake of the sailing boat; at the next cast it leaps at the
// flying lure and takes the bait out of the air.
// RidersPlayThrough.TheGreatCusperComesAtOnceToTheBoat7: by day, wearing the Bait Hat (a medium bait on every cast),
// with the Sinker on the rod, the player sails out past the Seraphs and casts; a medium fish takes the medium bait and
// is reeled in (any other catch, or a bait taken, is reeled in and cast again, for at most fifty casts), and cast out
// again it is a large bait held just under the Great Cusper's riding depth, straight under the rod tip: with the Boat7
// the world's Great Cusper comes for it at the first such step, lunges and takes it.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) each test plays its scripted player itself
// while recording, and writes its recording and pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compat_test;

namespace riders_playthrough
{

const std::string kBleaperRecording = std::string(PW_ROAD_DATA_DIR) + "/riders.rec";
const std::string kCusperRecording = std::string(PW_ROAD_DATA_DIR) + "/riders-cusper.rec";
const char* const kLeapPicture = "riders-leap.png";
const char* const kGreatPicture = "riders-greatcusper.png";
constexpr int32_t kMaxFrames = 4000;
// The Great Cusper rises slowly from the deep, and a large bait is made only by a medium catch (which fish bites first
// is the world's chance), so the player may cast many times before the Great Cusper is the first at the bait.
constexpr int32_t kCusperFrames = 80000;
constexpr int kSeaX = 760, kSeaY = 560;
// The frames the button is held for a long cast with the Good Rod (let go as it swings out at its fastest).
constexpr int32_t kCastHold = 60;
// Where the player stops the boat for the Great Cusper: out at sea, past the Seraphs' water, above its deep water.
constexpr double kOutAtSea = 5500;
// How far the player wants every Seraph from the boat before casting: the Seraphs patrol the middle depths towards the
// shore, and one that passes under the rod takes the deep bait long before the Great Cusper has risen to it.
constexpr double kSeraphGap = 1000;
constexpr double kFlying = 1, kInWater = 2, kHooked = 3;
// The depth a medium bait is held at, and the casts the player makes at most.
constexpr double kMiddleWater = 2000;
// The depth a large bait is held at: just under the Great Cusper's riding depth (1394, where it swims while far from
// the bait), above the large fish of the deeper water, which take a large bait left to sink (to 3520) before the
// Great Cusper, rising from its home at 6000, reaches it.
constexpr double kLargeBaitWater = 1500;
constexpr int32_t kCusperCasts = 50;

// A player of level 40 on the Boat7 who owns the Good Rod and fishes with it, with the shops and the rod upgrades that
// the level has opened.
const std::string kSlot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\n"
                          "nightfall=\"1.000000\"\nboat=\"7.000000\"\nactiverod=\"1.000000\"\n";
const char* const kOpened =
    "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
    "icon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nicon_Tools=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod1=\"1.000000\"\nrod2=\"0.000000\"\nrod3=\"0.000000\"\nrod4=\"0.000000\"\n"
    "rod5=\"0.000000\"\nlure0=\"1.000000\"\nlure1=\"1.000000\"\nlure2=\"1.000000\"\nlure3=\"1.000000\"\n"
    "lure4=\"1.000000\"\nlure5=\"-1.000000\"\nboat0=\"1.000000\"\nboat1=\"0.000000\"\nboat2=\"0.000000\"\n"
    "boat3=\"0.000000\"\nboat4=\"0.000000\"\nboat5=\"0.000000\"\nboat6=\"0.000000\"\nboat7=\"1.000000\"\n"
    "tool0=\"0.000000\"\ntool1=\"0.000000\"\ntool2=\"0.000000\"\n";
// The rod upgrades opened by level 40.
std::string OpenedUpgrades()
{
    std::string section = "[Upgrades]\n";
    for (int32_t opened : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16})
        section += "unlocks" + std::to_string(opened) + "=\"1.000000\"\n";
    return section;
}
// Worn and found: the Bait Hat (hat 8 of the hat table).
const char* const kBaitHat = "gear=\"8.000000\"\n";
const char* const kHatFound = "[Hatalog]\nhat8=\"1.000000\"\n";
// The Sinker (16) in the Good Rod's first slot.
const char* const kSinker = "upg10=\"16.000000\"\n";

class RidersPlayThrough : public road_game::RoadPlayBack
{
  protected:
    bool StartOnTheBoat(const std::string& slot)
    {
        if (!StartGame()) return false;
        road_game::SaveTheSlot(slot);
        return true;
    }
    static void Button(bool down) { road_game::PushButton(down, kSeaX, kSeaY); }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }
    void Cast()
    {
        Button(true);
        Wait(kCastHold);
        Button(false);
    }

    // Whether a Seraph swims within reach of the water under the boat.
    bool SeraphNear()
    {
        const double tip = Number("Keeper", "x");
        for (int32_t n = 0; CInstance* s = Instance_FindNth(nullptr, nullptr, Object_Find("NodeSeraph"), n); ++n)
            if (std::abs(Number(s, "x") - tip) < kSeraphGap) return true;
        return false;
    }

    void Watch() override
    {
        if (!m_bleaper)
        {
            m_bleaper = First("Bleaper");
            m_great = First("Great_Cusper");
            m_greatId = Number(m_great, "id");
        }

        CInstance* lure = First("Lure");
        const double lureState = Number(lure, "state");

        // The Bleaper in the boat's wake, its leap at the flying lure and the bait it takes.
        if (!m_followedAt && Number(m_bleaper, "followingLure") > 0) m_followedAt = m_roadFrames;
        if (m_followedAt && !m_leaptAt && Number(m_bleaper, "jumpingForLure") > 0)
        {
            m_leaptAt = m_roadFrames;
            m_leapFromPlayer = std::abs(Number(lure, "x") - Number("Keeper", "x"));
            m_leapLureFlying = lureState == kFlying;
        }
        if (m_leaptAt && m_roadFrames == m_leaptAt + 4) Builtin("screen_save", nullptr, {kLeapPicture});
        if (m_leaptAt && !m_takenAt && Number(lure, "size") == -1) m_takenAt = m_roadFrames;

        // The bait on landing; the Great Cusper's curiosity, its coming and its bite.
        if (LureLanded() && !m_hookedAt)
        {
            m_landedAt = m_roadFrames;
            m_bait = Number(lure, "size");
            m_curiousAt = m_comingAt = 0;
        }
        if (m_landedAt && !m_hookedAt)
        {
            const bool curious = lureState == kInWater && std::abs(Number(lure, "x") - Number(lure, "tether_x")) < 5 &&
                                 Number(lure, "size") >= 2 && Number(lure, "y") >= 1394;
            if (curious && !m_curiousAt) m_curiousAt = m_roadFrames;
            if (!m_comingAt && Number(m_great, "approach") > 0) m_comingAt = m_roadFrames;
            if (Number(m_great, "state") == kHooked)
            {
                m_hookedAt = m_roadFrames;
                m_onTheHook = Number(lure, "fish") == m_greatId;
            }
        }
        if (m_hookedAt && m_roadFrames == m_hookedAt + 20) Builtin("screen_save", nullptr, {kGreatPicture});
    }

    int32_t m_followedAt = 0, m_leaptAt = 0, m_takenAt = 0, m_landedAt = 0, m_curiousAt = 0, m_comingAt = 0,
            m_hookedAt = 0;
    double m_leapFromPlayer = 0, m_bait = 0, m_greatId = -1;
    bool m_leapLureFlying = false, m_onTheHook = false;
    CInstance* m_bleaper = nullptr;
    CInstance* m_great = nullptr;
};

TEST_F(RidersPlayThrough, ABleaperFollowsTheWakeAndTakesTheBaitInFlight)
{
    if (!HasRecording(kBleaperRecording))
        GTEST_SKIP() << "no recording in " << kBleaperRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:52:00Z").value_or(0));
    ASSERT_TRUE(StartOnTheBoat(kSlot + kOpened + OpenedUpgrades()));
    // The scripted player: sails out with D held until the Bleaper takes up the wake, then casts past it.
    ASSERT_TRUE(PlayOrReplay(
        kBleaperRecording, "riders.rec",
        [&]
        {
            ReachTheRoad(kSeaX, kSeaY);
            road_game::PushKey(true, SDLK_d);
            RunUntil([&] { return m_followedAt > 0; }, 900);
            road_game::PushKey(false, SDLK_d);
            Wait(40);
            Cast();
            RunUntil([&] { return m_takenAt > 0 && m_roadFrames > m_takenAt + 20; }, 300);
            std::printf("followed %d leapt %d taken %d\n", m_followedAt, m_leaptAt, m_takenAt);
        },
        kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_NE(m_bleaper, nullptr) << "the world holds a Bleaper";
    ASSERT_GT(m_followedAt, 0) << "it takes up the wake of the sailing boat";
    ASSERT_GT(m_leaptAt, 0) << "the Bleaper leaps at the lure";
    EXPECT_TRUE(m_leapLureFlying) << "as it flies";
    EXPECT_GT(m_leapFromPlayer, 300) << "past 300 px from the player";
    EXPECT_GT(m_takenAt, 0) << "and takes the bait out of the air";
    EXPECT_EQ(Number("Bleaper", "followingLure"), 0) << "the bait taken, it follows no more";

    const int32_t differ = road_game::CompareWithStored(kLeapPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

TEST_F(RidersPlayThrough, TheGreatCusperComesAtOnceToTheBoat7)
{
    if (!HasRecording(kCusperRecording))
        GTEST_SKIP() << "no recording in " << kCusperRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartOnTheBoat(kSlot + kBaitHat + kOpened + OpenedUpgrades() + kSinker + kHatFound));
    // The scripted player: sails out with D past the Seraphs' water and casts once no Seraph swims near the boat; a
    // cast on which another fish bites first (or takes the bait) is reeled in and cast out again, the catch as bait,
    // until the Great Cusper takes it.
    ASSERT_TRUE(PlayOrReplay(
        kCusperRecording, "riders-cusper.rec",
        [&]
        {
            ReachTheRoad(kSeaX, kSeaY);
            road_game::PushKey(true, SDLK_d);
            RunUntil([&] { return Number("Keeper", "x") > kOutAtSea; }, 1500);
            road_game::PushKey(false, SDLK_d);
            Wait(60);
            for (int32_t cast = 0; cast < kCusperCasts && !m_hookedAt && Driver().Running(); ++cast)
            {
                RunUntil([&] { return !SeraphNear(); }, 1500);
                // The bait this landing hangs on the hook: a catch on it turns into bait one size larger.
                const double hooked = Number("Lure", "hookedFishSize");
                const double bait = hooked > 0 ? hooked + 1 : Number("Lure", "size");
                Cast();
                const auto bitten = [&]
                {
                    const bool inWater = Number("Lure", "state") == kInWater;
                    return m_hookedAt > 0 || (inWater && (Number("Lure", "fish") > 0 || Number("Lure", "size") <= 0));
                };
                // A medium bait is held in the middle water for a medium fish (large fish steal many of them, and
                // the player casts again); a large bait is held high for the Great Cusper.
                RunUntil([&] { return Number("Lure", "state") == kInWater; }, 200);
                HoldTheLureAt([&] { return bait < 3 ? kMiddleWater : kLargeBaitWater; }, bitten, 2000, kSeaX, kSeaY);
                std::printf("cast %d: frame %d, bait %g, caught %g\n", cast, m_roadFrames, bait,
                            Number("Lure", "hookedFishSize"));
                if (!m_hookedAt) ReelIn(kSeaX, kSeaY, 1500);
            }
            RunUntil([&] { return m_roadFrames > m_hookedAt + 30; }, 100);
            std::printf("landed %d curious %d coming %d hooked %d\n", m_landedAt, m_curiousAt, m_comingAt, m_hookedAt);
        },
        kCusperFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_NE(m_great, nullptr) << "the world holds the Great Cusper";
    ASSERT_GT(m_landedAt, 0) << "the cast lands";
    EXPECT_EQ(m_bait, 3) << "a medium catch cast out again: a large bait";
    ASSERT_GT(m_curiousAt, 0) << "the bait hangs deep, straight under the rod tip";
    ASSERT_GT(m_comingAt, 0) << "the Great Cusper comes for it";
    EXPECT_LE(m_comingAt, m_curiousAt + 1) << "with the Boat7 at the first curious step";
    ASSERT_GT(m_hookedAt, 0) << "and is hooked";
    EXPECT_TRUE(m_onTheHook) << "on the lure";

    const int32_t differ = road_game::CompareWithStored(kGreatPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace riders_playthrough
