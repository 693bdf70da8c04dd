// The small fish's pairs played back in the real game: the game's own data file in the offscreen window.
// - A recorded player of level 40 saved out at sea over the world's pair of Skrimp (the sixth boat, the Master Rod with
//   the Sinker) casts short and holds the lure where the pair huddles: one takes the hook as live bait, a bigger fish
//   that comes by eats it off the hook and is hooked in its place; reeled in and swung onto the deck, it is landed.
// - A recorded player of level 40 saved out at sea where the lure, cast short past the bow, sinks between the homes of
//   the world's Yin and Yang (the sixth boat; the Master Rod with the Sinker, Crankbait, which keeps the fish on the
//   way down off a small bait that is not reeled, a Repel on the Blooper, which steals a bait hanging above its depth,
//   and an Attract on each of the pair, caught before). The lure held there, each of the pair follows it from the
//   circle about its home; the two meet, pair up and only then bite; while one is on the line the other circles it, and
//   pulled out of the water the pair is split. The hooked one is swung onto the deck and landed.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace compat_test;

namespace school_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/school.rec";
const char* const kEatenPicture = "school-eaten.png";
const char* const kPairPicture = "school-pair.png";
// Where the player presses: the sea below the shore, away from the HUD.
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kHooked = 3, kCaught = 4, kDead = 6, kInWater = 2;

using road_game::ReadBytes;
using road_game::WriteBytes;
using road_game::WritingGoldens;

// The Yin and Yang at sea: a player of level 40 saved where the lure, cast short past the bow, sinks between the
// world's Yin and Yang (the fourth boat, whose deck ends clear of the sell hut there, and the Master Rod with the
// Sinker and Crankbait).
const char* const kYinYangSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\n"
    "nightfall=\"1.000000\"\nxPos=\"3380.000000\"\nboat=\"4.000000\"\nactiverod=\"5.000000\"\n"
    "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nboat4=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod5=\"1.000000\"\ntool2=\"0.000000\"\nlure4=\"1.000000\"\n"
    "[Upgrades]\nupg50=16\nupg51=6\nupg52=5\nobjs52=\"Blooper\"\nupg53=4\nobjs53=\"Yin\"\nupg54=4\nobjs54=\"Yang\"\n";
// The depth the lure is held at: between the pair's homes.
constexpr double kYinYangDepth = 2950;
constexpr int32_t kYinYangCasts = 6, kYinYangFrames = 9000;

class SchoolPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        CInstance* yin = First("Yin");
        CInstance* yang = First("Yang");
        if (!yin || !yang) return;
        const double hooked = Number("Lure", "fish");
        CInstance* onHook = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        if (m_yinYangBite == 0)
        {
            m_pairedBeforeBite = Number(yin, "partner") > 0 && Number(yang, "partner") > 0 &&
                                 int32_t(Number(yin, "partner")) == int32_t(Number(yang, "id"));
            if (onHook == yin || onHook == yang)
            {
                m_yinYangBite = m_roadFrames;
                m_pairedAtBite = m_pairedBeforeBite || (Number(yin, "partner") > 0 && Number(yang, "partner") > 0);
                m_free = onHook == yin ? yang : yin;
                m_onLine = onHook;
                // Each followed the lure from its home: the centre it circles left home for where the pair met.
                const auto followed = [](CInstance* f)
                {
                    return std::hypot(Number(f, "start_x") - Number(f, "origin_x"),
                                      Number(f, "start_y") - Number(f, "origin_y")) > 50 &&
                           std::hypot(Number(f, "start_x") - Number("Lure", "x"),
                                      Number(f, "start_y") - Number("Lure", "y")) < 60;
                };
                m_bothFollowed = followed(yin) && followed(yang);
                std::printf("%s bites at road frame %d\n", onHook == yin ? "the Yin" : "the Yang", m_roadFrames);
            }
            if (Number(yin, "partner") > 0 && Number(yang, "partner") > 0) m_wasPaired = true;
        }
        if (m_yinYangBite && m_roadFrames == m_yinYangBite + 30)
        {
            CInstance* onLine = m_free == yin ? yang : yin;
            m_circlesHooked = Number(onLine, "state") == kHooked &&
                              std::abs(Number(m_free, "start_x") - Number(onLine, "x")) < 40 &&
                              std::abs(Number(m_free, "start_y") - Number(onLine, "y")) < 40;
            Builtin("screen_save", nullptr, {kPairPicture});
        }
        if (m_yinYangBite && Number(yin, "partner") <= 0 && Number(yang, "partner") <= 0 && !m_splitAt)
            m_splitAt = m_roadFrames;
        if (m_onLine && !m_landedAt && Number(m_onLine, "state") == kCaught) m_landedAt = m_roadFrames;
    }

    // The scripted player: a short cast, the lure held between the pair's homes until the pair's bite (cast again when
    // the bait goes first or another fish bites), reeled in and swung onto the deck.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int32_t cast = 1; cast <= kYinYangCasts && !m_splitAt; ++cast)
        {
            CastShortAt(kSeaX, kSeaY);
            bool out = false;
            HoldTheLureAt([] { return kYinYangDepth; },
                          [&]
                          {
                              out = out || Number("Lure", "state") == kInWater;
                              return (m_yinYangBite > 0 && m_roadFrames > m_yinYangBite + 40) ||
                                     Number("Lure", "size") < 0 || (out && Number("Lure", "state") == 0) ||
                                     (Number("Lure", "fish") > 0 && !m_yinYangBite);
                          },
                          kYinYangFrames - m_roadFrames, kSeaX, kSeaY);
            std::printf("cast %d: road frame %d, bait %g, fish %g\n", cast, m_roadFrames, Number("Lure", "size"),
                        Number("Lure", "fish"));
            ReelIn(kSeaX, kSeaY, 2400);
            SwingTheCatchIn(kSeaX, kSeaY);
            RunUntil([] { return false; }, 30);
        }
    }

    int32_t m_yinYangBite = 0, m_splitAt = 0, m_landedAt = 0;
    CInstance* m_free = nullptr;
    CInstance* m_onLine = nullptr;
    bool m_pairedBeforeBite = false, m_pairedAtBite = false, m_wasPaired = false, m_circlesHooked = false;
    bool m_bothFollowed = false;
};

TEST_F(SchoolPlayThrough, YinAndYangBiteAsAPair)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(kYinYangSlot);
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "school.rec", [&] { Play(); }, kYinYangFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_EQ(Number("Keeper", "level"), 40) << "the slot's level";
    ASSERT_GT(m_yinYangBite, 0) << "the Yin or the Yang bites";
    EXPECT_TRUE(m_bothFollowed) << "both followed the baited lure from their homes";
    EXPECT_TRUE(m_pairedAtBite) << "only as a pair";
    EXPECT_TRUE(m_circlesHooked) << "the free one circles the hooked one";
    EXPECT_GT(m_splitAt, m_yinYangBite) << "pulled out of the water, the pair is split";
    EXPECT_GT(m_landedAt, m_splitAt) << "the hooked one is landed";
    EXPECT_EQ(m_book.LandedCount(), 1) << "and booked once (the catch book checks its booking)";

    const int32_t differ = road_game::CompareWithStored(kPairPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

// The Skrimp at sea: a player of level 40 saved 70 px short of where the world's pair huddles (the sixth boat, the
// Master Rod with the Sinker).
const std::string kSkrimpRecording = std::string(PW_ROAD_DATA_DIR) + "/school-skrimp.rec";
const char* const kSkrimpSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\n"
    "nightfall=\"1.000000\"\nxPos=\"5228.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
    "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nboat6=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod5=\"1.000000\"\ntool2=\"0.000000\"\nlure4=\"1.000000\"\n"
    "[Upgrades]\nupg50=16\n";
// The depth the lure is held at: the pair's.
constexpr double kSkrimpDepth = 3445;
constexpr int32_t kSkrimpCasts = 4, kSkrimpFrames = 6000;

class SkrimpPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        const double hooked = Number("Lure", "fish");
        CInstance* onHook = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        const bool skrimp = onHook && Number(onHook, "object_index") == Object_Find("Skrimp");
        if (skrimp && !m_skrimp)
        {
            m_skrimp = onHook;
            m_skrimpAt = m_roadFrames;
            m_worldsPair = Number(onHook, "TRUE_START_Y") > 3000;
            std::printf("a Skrimp on the hook at road frame %d\n", m_roadFrames);
        }
        if (m_skrimp && onHook && !skrimp && !m_eater)
        {
            m_eater = onHook;
            m_eaterHookedAt = m_roadFrames;
            m_skrimpDiedByThen = Number(m_skrimp, "state") == kDead;
            m_eaterBigger = Number(onHook, "size") > Number(m_skrimp, "size");
            std::printf("%s hooked in its place at road frame %d\n",
                        Object_GetName(Get(onHook, "object_index").int32()), m_roadFrames);
        }
        if (m_eaterHookedAt && m_roadFrames == m_eaterHookedAt + 20) Builtin("screen_save", nullptr, {kEatenPicture});
        if (m_eater && !m_eaterLandedAt && Number(m_eater, "state") == kCaught)
        {
            m_eaterLandedAt = m_roadFrames;
            m_onTheBoat = Number("Boat", "fish_count");
        }
    }

    // The scripted player: a short cast, the lure held at the pair's depth until the bigger fish is hooked (cast again
    // when the bait goes first), reeled in and swung onto the deck.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int32_t cast = 1; cast <= kSkrimpCasts && !m_eaterLandedAt; ++cast)
        {
            CastOutAt(kSeaX, kSeaY, 1.5);
            bool out = false;
            HoldTheLureAt([] { return kSkrimpDepth; },
                          [&]
                          {
                              out = out || Number("Lure", "state") == kInWater;
                              return (m_eaterHookedAt > 0 && m_roadFrames > m_eaterHookedAt + 30) ||
                                     Number("Lure", "size") < 0 || (out && Number("Lure", "state") == 0) ||
                                     (Number("Lure", "fish") > 0 && !m_skrimp);
                          },
                          kSkrimpFrames - m_roadFrames, kSeaX, kSeaY);
            std::printf("cast %d: road frame %d, bait %g, fish %g\n", cast, m_roadFrames, Number("Lure", "size"),
                        Number("Lure", "fish"));
            ReelIn(kSeaX, kSeaY, 2400);
            SwingTheCatchIn(kSeaX, kSeaY);
            RunUntil([] { return false; }, 30);
        }
    }

    CInstance* m_skrimp = nullptr;
    CInstance* m_eater = nullptr;
    int32_t m_skrimpAt = 0, m_eaterHookedAt = 0, m_eaterLandedAt = 0;
    double m_onTheBoat = 0;
    bool m_worldsPair = false, m_skrimpDiedByThen = false, m_eaterBigger = false;
};

TEST_F(SkrimpPlayThrough, ABiggerFishEatsTheSkrimpOffTheHook)
{
    if (!HasRecording(kSkrimpRecording))
        GTEST_SKIP() << "no recording in " << kSkrimpRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(kSkrimpSlot);
    ASSERT_TRUE(PlayOrReplay(
        kSkrimpRecording, "school-skrimp.rec", [&] { Play(); }, kSkrimpFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_EQ(Number("Keeper", "level"), 40) << "the slot's level";
    ASSERT_TRUE(m_skrimp) << "a Skrimp takes the hook";
    EXPECT_TRUE(m_worldsPair) << "one of the world's pair";
    ASSERT_GT(m_eaterHookedAt, m_skrimpAt) << "a fish is hooked in its place";
    EXPECT_TRUE(m_eaterBigger) << "a bigger one";
    EXPECT_TRUE(m_skrimpDiedByThen) << "it ate the Skrimp off the hook";
    ASSERT_GT(m_eaterLandedAt, m_eaterHookedAt) << "it is landed";
    EXPECT_EQ(m_onTheBoat, 1) << "onto the boat";
    EXPECT_EQ(m_book.LandedCount(), 1) << "and booked once (the catch book checks its booking)";

    const int32_t differ = road_game::CompareWithStored(kEatenPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace school_playthrough
