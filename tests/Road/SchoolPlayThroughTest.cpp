// The small fish's pairs played back in the real game: the game's own data file in the offscreen window, a recorded
// player who casts from the shore and reels in with the left button (the recorder restores the random generator, so
// the sea and the scenes come back as they were recorded). The casts are short ones that drop the lure just below the
// rod's tip, above the schools under the jetty's end; a small fish of theirs that takes the bait before a scene comes
// is landed and the player casts again. Where the first cast with its bait free settles, a pair of Skrimp huddles:
// one takes the hook as live bait, a bigger fish that comes by eats it off the hook and is hooked in its place; reeled
// in and swung back into the bank, it is landed. Where the next one settles, a Yin and a Yang circle their homes
// apart: both follow the baited lure, pair up, and only then bite; while one is on the line the other circles it, and
// pulled out of the water the pair is split.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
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
    static void Button(bool down) { road_game::PushButton(down, kSeaX, kSeaY); }

    // The scenes, set where each cast lands, and what the test watches (the same frames on replay).
    void Watch() override
    {
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        if (LureLanded())
        {
            // The first scene's fish are gone by the next cast: the Skrimp that was not eaten swims off.
            if (m_scene == 1)
                for (const double skrimp : m_skrimpIds)
                    if (skrimp > 0 && Builtin("instance_exists", nullptr, {skrimp}) &&
                        Number(Instance_Find(int32_t(skrimp)), "state") != kDead)
                        Builtin("instance_destroy", nullptr, {skrimp});
        }
        // The scenes come where the lure has settled on its line with its bait free (a fish of the jetty's schools
        // that took it first is landed, and the player casts again).
        const bool settled = LandedFramesAgo(kSettle) && !(Number("Lure", "fish") > 0) && m_scene < 2;
        if (settled) ++m_scene;
        if (settled && m_scene == 1)
        {
            // A Skrimp pair, huddling by the lure.
            m_skrimp[0] = Create("Skrimp", lx - 15, ly + 30);
            m_skrimp[1] = Create("Skrimp", lx + 5, ly + 40);
            for (int k = 0; k < 2; ++k)
                m_skrimpIds[k] = Number(m_skrimp[k], "id");
        }
        if (settled && m_scene == 2)
        {
            // A Yin and a Yang, each within reach of the lure on either side of it.
            m_yin = Create("Yin", lx - 40, ly + 20);
            m_yang = Create("Yang", lx + 40, ly + 30);
        }
        const double hooked = Number("Lure", "fish");
        CInstance* onHook = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        const int32_t onHookObject = onHook ? int32_t(Number(onHook, "object_index")) : -1;
        if (m_scene == 1 && onHook && onHookObject == Object_Find("Skrimp") && !m_skrimpHooked)
        {
            m_skrimpHooked = onHook;
            // A bigger fish comes by the struggling bait, within its reach.
            m_eater = Create("Curby", lx + 30, ly + 10);
        }
        if (m_eater && onHook == m_eater && !m_eaterHookedAt)
        {
            m_eaterHookedAt = m_roadFrames;
            m_skrimpDiedByThen = Number(m_skrimpHooked, "state") == kDead;
        }
        if (m_eater && !m_eaterLandedAt && Number(m_eater, "state") == kCaught) m_eaterLandedAt = m_roadFrames;
        if (m_eaterHookedAt && m_roadFrames == m_eaterHookedAt + 20) Builtin("screen_save", nullptr, {kEatenPicture});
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

    // The scripted player (recording only): two casts from the shore; each waits for a bite, reels in, and lets go.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int cast = 1; cast <= kMostCasts; ++cast)
        {
            const int32_t scene = m_scene + 1;
            CastShortAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 1);
            // Waits for the catch that counts: the bigger fish that ate the bait, or the pair's bite; or, before the
            // scene has come, for a small fish of the schools that took the bait first.
            const auto bitFirst = [&] { return m_scene < scene && Number("Lure", "fish") > 0; };
            if (scene == 1)
                RunUntil([&] { return bitFirst() || (m_eaterHookedAt > 0 && m_roadFrames > m_eaterHookedAt + 30); },
                         900);
            else
                RunUntil([&] { return bitFirst() || (m_yinYangBite > 0 && m_roadFrames > m_yinYangBite + 40); }, 900);
            std::printf("cast %d (scene %d): frame %d, lure %g %g, fish %g\n", cast, int(m_scene), m_roadFrames,
                        Number("Lure", "x"), Number("Lure", "y"), Number("Lure", "fish"));
            Reel();
            // The catch hangs at the rod tip: short presses swing the lure back into the bank, which lands it (a
            // press let go on the swing out casts it again, and it is reeled in once more).
            for (int32_t hold : {6, 8, 10, 12})
            {
                if (!(Number("Lure", "fish") > 0)) break;
                Button(true);
                RunUntil([] { return false; }, hold);
                Button(false);
                RunUntil([] { return !(Number("Lure", "fish") > 0) || Number("Lure", "state") == kInWater; }, 300);
                if (Number("Lure", "state") == kInWater) Reel();
            }
            RunUntil([] { return false; }, 30);
            if (scene == 2 && m_scene == 2) break;
        }
    }

    // Reels the line in with the button held until the rod and the lure are at rest, and lets go.
    void Reel() { ReelIn(kSeaX, kSeaY, 1500); }

    int32_t m_scene = 0, m_eaterHookedAt = 0, m_eaterLandedAt = 0, m_yinYangBite = 0, m_splitAt = 0;
    CInstance* m_skrimp[2] = {};
    double m_skrimpIds[2] = {};
    CInstance* m_skrimpHooked = nullptr;
    CInstance* m_eater = nullptr;
    CInstance* m_yin = nullptr;
    CInstance* m_yang = nullptr;
    CInstance* m_free = nullptr;
    bool m_skrimpDiedByThen = false, m_pairedBeforeBite = false, m_pairedAtBite = false, m_wasPaired = false,
         m_circlesHooked = false;
};

TEST_F(SchoolPlayThrough, ABiggerFishEatsTheSkrimpOffTheHookAndYinAndYangBiteAsAPair)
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

    ASSERT_TRUE(m_skrimpHooked) << "a Skrimp of the pair takes the hook";
    ASSERT_GT(m_eaterHookedAt, 0) << "the bigger fish is hooked";
    EXPECT_TRUE(m_skrimpDiedByThen) << "it ate the Skrimp off the hook";
    EXPECT_GT(m_eaterLandedAt, m_eaterHookedAt) << "it is landed";

    ASSERT_GT(m_yinYangBite, 0) << "the Yin or the Yang bites";
    EXPECT_TRUE(m_pairedAtBite) << "only as a pair";
    EXPECT_TRUE(m_circlesHooked) << "the free one circles the hooked one";
    EXPECT_GT(m_splitAt, m_yinYangBite) << "pulled out of the water, the pair is split";

    for (const char* picture : {kEatenPicture, kPairPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace school_playthrough
