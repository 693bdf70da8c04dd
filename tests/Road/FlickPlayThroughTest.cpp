// The flick's fish played back in the real game: the game's own data file in the offscreen window, a recorded player
// who casts from the shore twice with the Flick upgrade and reels in with the left button. Where the first cast
// settles, a Bramble swims 480 pixels to the side, out of its reach: the player flicks the lure (Ctrl) and the Bramble
// comes for it. Where the second settles, a Tavfin takes the bait and a Tart rushes the line and snaps it.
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

#include <cmath>
#include <cstdio>
#include <string>

using namespace compat_test;

namespace flick_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/flick.rec";
const char* const kBramblePicture = "flick-bramble.png";
const char* const kSnapPicture = "flick-snap.png";
constexpr int32_t kMaxFrames = 4000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kSpecial = 7, kLost = -2;
constexpr int32_t kSettle = 120, kFlickUpgrade = 21;

class FlickPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        const double lureState = Number("Lure", "state");
        const bool landed = lureState == kInWater && m_lastLureState != kInWater;
        m_lastLureState = lureState;
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        if (landed)
        {
            ++m_casts;
            m_landedAt = m_roadFrames;
            std::printf("landed %d at %d: %g %g\n", m_casts, m_roadFrames, lx, ly);
            // The Bramble's scene ends with the first cast (watched here, so that a replay does the same).
            if (m_casts == 2 && m_bramble) Builtin("instance_destroy", m_bramble);
            if (m_casts == 2) m_bramble = nullptr;
        }
        const bool settled = m_landedAt > 0 && m_roadFrames == m_landedAt + kSettle;
        if (settled && m_casts == 1)
        {
            CInstance* rod = First("Rod");
            Builtin("array_set", rod, {Get(rod, "upgrades"), kFlickUpgrade, 1});
            // A Bramble lingering 480 pixels to the side, its pather held beside it.
            m_bramble = Create("Bramble", lx + 480, ly);
            Set(m_bramble, "lungeCooldown", 0);
            CInstance* pather = Instance_Find(Get(m_bramble, "pather").int32());
            Builtin("path_end", pather);
            Set(pather, "x", lx + 480);
            Set(pather, "y", ly);
            m_settledAt = m_roadFrames;
        }
        if (m_bramble && !m_approachAt)
        {
            if (Number(m_bramble, "state") == 1) m_lungedBefore = true;
            if (static_cast<bool>(Get(m_bramble, "approach"))) m_approachAt = m_roadFrames;
        }
        if (m_approachAt && m_roadFrames == m_approachAt + 30)
        {
            m_nearer = std::hypot(Number(m_bramble, "x") - lx, Number(m_bramble, "y") - ly) < 400;
            Builtin("screen_save", nullptr, {kBramblePicture});
        }
        if (settled && m_casts == 2 && lureState == kInWater)
        {
            // The Tavfin takes the bait: on the hook as a bite leaves it.
            m_tavfin = Create("Tavfin", lx, ly);
            CInstance* lure = First("Lure");
            Set(m_tavfin, "state", 3);
            Set(lure, "fish", Get(m_tavfin, "id"));
            Set(lure, "hookedFishSize", Get(m_tavfin, "size"));
            m_tart = Create("Tart", lx + 260, ly + 40);
        }
        if (m_tart && !m_rushAt && Number(m_tart, "state") == kSpecial) m_rushAt = m_roadFrames;
        if (m_tart && !m_snapAt && Number("Lure", "size") == kLost) m_snapAt = m_roadFrames;
        if (m_snapAt && m_roadFrames == m_snapAt + 3)
        {
            m_tavfinFree = Number(m_tavfin, "state") != 3 && Number("Lure", "fish") != Number(m_tavfin, "id");
            Builtin("screen_save", nullptr, {kSnapPicture});
        }
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int cast = 1; cast <= 2; ++cast)
        {
            CastAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 1);
            if (cast == 1)
            {
                RunUntil([&] { return m_settledAt > 0 && m_roadFrames > m_settledAt + 5; }, 900);
                road_game::PushKey(true, SDLK_LCTRL);
                RunUntil([] { return false; }, 3);
                road_game::PushKey(false, SDLK_LCTRL);
                RunUntil([&] { return m_approachAt > 0 && m_roadFrames > m_approachAt + 40; }, 300);
            }
            else
                RunUntil([&] { return m_snapAt > 0 && m_roadFrames > m_snapAt + 20; }, 900);
            std::printf("cast %d: frame %d, lure %g, fish %g\n", cast, m_roadFrames, Number("Lure", "state"),
                        Number("Lure", "fish"));
            ReelIn(kSeaX, kSeaY, 1500);
        }
    }

    int32_t m_casts = 0, m_landedAt = 0, m_settledAt = 0, m_approachAt = 0, m_rushAt = 0, m_snapAt = 0;
    double m_lastLureState = 0;
    CInstance* m_bramble = nullptr;
    CInstance* m_tavfin = nullptr;
    CInstance* m_tart = nullptr;
    bool m_lungedBefore = false, m_nearer = false, m_tavfinFree = false;
};

TEST_F(FlickPlayThrough, AFlickDrawsABrambleAndATartSnapsAHookedTavfinsLine)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "flick.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_FALSE(m_lungedBefore) << "out of its reach, the Bramble does not go for the lure before the flick";
    ASSERT_GT(m_approachAt, m_settledAt) << "the flick draws the Bramble";
    EXPECT_TRUE(m_nearer) << "and it comes for the lure";
    ASSERT_GT(m_rushAt, 0) << "the Tart goes for the hooked Tavfin's line";
    ASSERT_GT(m_snapAt, m_rushAt) << "and snaps it";
    EXPECT_TRUE(m_tavfinFree) << "the Tavfin goes free";

    for (const char* picture : {kBramblePicture, kSnapPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace flick_playthrough
