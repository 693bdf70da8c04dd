// The small fish's pairs played back in the real game: the game's own data file in the offscreen window.
// - A recorded player of level 40 saved out at sea over the world's pair of Skrimp (the sixth boat, the Master Rod with
//   the Sinker) casts short and holds the lure where the pair huddles: one takes the hook as live bait, a bigger fish
//   that comes by eats it off the hook and is hooked in its place; reeled in and swung onto the deck, it is landed.
// - A recorded player who casts from the shore and reels in with the left button (the recorder restores the random
//   generator, so the sea and the scene come back as they were recorded). The casts are short ones that drop the lure
//   just below the rod's tip, above the schools under the jetty's end; a small fish of theirs that takes the bait
//   before the scene comes is landed and the player casts again. Where a cast with its bait free settles, a Yin and a
//   Yang (made there by the test) circle their homes apart: both follow the baited lure, pair up, and only then bite;
//   while one is on the line the other circles it, and pulled out of the water the pair is split. The world's Yin and
//   Yang lie at 2830 and 3070 under the schools of the open sea, whose fish take a bait sinking to them on the way
//   down on every cast tried.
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
constexpr int32_t kMaxFrames = 6000;
// Where the player presses: the sea below the shore, away from the HUD.
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kHooked = 3, kCaught = 4, kDead = 6, kInWater = 2;
// Frames from the lure's landing until it hangs still on its line.
constexpr int32_t kSettle = 120;
// Casts the player makes at most (a small fish that bites before a scene comes is landed, and the next cast tries).
constexpr int kMostCasts = 8;

using road_game::ReadBytes;
using road_game::WriteBytes;
using road_game::WritingGoldens;

class SchoolPlayThrough : public road_game::RoadPlayBack
{
  protected:
    // A fish the scene brings.
    static CInstance* Create(const char* object, double x, double y)
    {
        const pwl::Value id = Builtin("instance_create_depth", nullptr, {x, y, 0, Object_Find(object)});
        return Instance_Find(id.int32());
    }

    // The scenes, set where each cast lands, and what the test watches (the same frames on replay).
    void Watch() override
    {
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        // The scene comes where the lure has settled on its line with its bait free (a fish of the jetty's schools
        // that took it first is landed, and the player casts again).
        const bool settled = LandedFramesAgo(kSettle) && !(Number("Lure", "fish") > 0) && m_scene < 1;
        if (settled) ++m_scene;
        if (settled && m_scene == 1)
        {
            // A Yin and a Yang, each within reach of the lure on either side of it.
            m_yin = Create("Yin", lx - 40, ly + 20);
            m_yang = Create("Yang", lx + 40, ly + 30);
        }
        const double hooked = Number("Lure", "fish");
        CInstance* onHook = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        if (m_yin && m_yang && m_yinYangBite == 0)
        {
            m_pairedBeforeBite = Number(m_yin, "partner") > 0 && Number(m_yang, "partner") > 0 &&
                                 int32_t(Number(m_yin, "partner")) == int32_t(Number(m_yang, "id"));
            if (onHook == m_yin || onHook == m_yang)
            {
                m_yinYangBite = m_roadFrames;
                m_pairedAtBite = m_pairedBeforeBite || (Number(m_yin, "partner") > 0 && Number(m_yang, "partner") > 0);
                m_free = onHook == m_yin ? m_yang : m_yin;
            }
            if (Number(m_yin, "partner") > 0 && Number(m_yang, "partner") > 0) m_wasPaired = true;
        }
        if (m_yinYangBite && m_roadFrames == m_yinYangBite + 30)
        {
            CInstance* onLine = m_free == m_yin ? m_yang : m_yin;
            m_circlesHooked = Number(onLine, "state") == kHooked &&
                              std::abs(Number(m_free, "start_x") - Number(onLine, "x")) < 40 &&
                              std::abs(Number(m_free, "start_y") - Number(onLine, "y")) < 40;
            Builtin("screen_save", nullptr, {kPairPicture});
        }
        if (m_yinYangBite && Number(m_yin, "partner") <= 0 && Number(m_yang, "partner") <= 0 && !m_splitAt)
            m_splitAt = m_roadFrames;
    }

    // The scripted player (recording only): short casts from the shore until the pair's bite; each waits for a bite,
    // reels in, and swings the catch into the bank.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int cast = 1; cast <= kMostCasts; ++cast)
        {
            const bool before = m_scene < 1;
            CastShortAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 1);
            // Waits for the pair's bite or, before the scene has come, for a small fish of the schools that took the
            // bait first.
            RunUntil(
                [&]
                {
                    return (before && m_scene < 1 && Number("Lure", "fish") > 0) ||
                           (m_yinYangBite > 0 && m_roadFrames > m_yinYangBite + 40);
                },
                900);
            std::printf("cast %d (scene %d): frame %d, lure %g %g, fish %g\n", cast, int(m_scene), m_roadFrames,
                        Number("Lure", "x"), Number("Lure", "y"), Number("Lure", "fish"));
            ReelIn(kSeaX, kSeaY, 1500);
            SwingTheCatchIn(kSeaX, kSeaY);
            RunUntil([] { return false; }, 30);
            if (m_yinYangBite > 0) break;
        }
    }

    int32_t m_scene = 0, m_yinYangBite = 0, m_splitAt = 0;
    CInstance* m_yin = nullptr;
    CInstance* m_yang = nullptr;
    CInstance* m_free = nullptr;
    bool m_pairedBeforeBite = false, m_pairedAtBite = false, m_wasPaired = false, m_circlesHooked = false;
};

TEST_F(SchoolPlayThrough, YinAndYangBiteAsAPair)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    // A player past the first level, whom no new quest keeps from swinging a catch back to the bank.
    road_game::SaveTheSlot("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"2.000000\"\n");
    if (WritingGoldens())
    {
        Input_Recorder().StartRecording(RECORD_DEVICE0 | RECORD_KEYBOARD);
        Play();
        Input_Recorder().Save("school.rec");
        WriteBytes(kRecording, ReadBytes(Run_GetSavePrePend() + "school.rec"));
    }
    else
    {
        const std::vector<uint8_t> packed = ReadBytes(kRecording);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Recorder_Inflate(packed.data(), packed.size(), RECORDER_MAX_INFLATED, bytes));
        ASSERT_TRUE(Input_Recorder().LoadBytes(std::move(bytes)));
        Input_Recorder().StartPlayback();
        RunUntil([] { return !Input_Recorder().Playing(); }, kMaxFrames);
    }
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_yinYangBite, 0) << "the Yin or the Yang bites";
    EXPECT_TRUE(m_pairedAtBite) << "only as a pair";
    EXPECT_TRUE(m_circlesHooked) << "the free one circles the hooked one";
    EXPECT_GT(m_splitAt, m_yinYangBite) << "pulled out of the water, the pair is split";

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
