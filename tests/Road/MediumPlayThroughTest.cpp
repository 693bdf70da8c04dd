// A medium fish of the first run hooked and landed in the real game, played back: the game's own data file in the
// offscreen window and a recorded player who casts from the shore and reels in with the left button (the recorder
// restores the random generator, so the sea and the scene come back as they were recorded). Where the lure settles a
// Queenfish comes by with the twelve Kingfish of her escort about her; she bites and pulls while her escort keeps its
// home on her, and the player reels her in to the rod.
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

#include <cmath>
#include <cstdio>
#include <string>

using namespace compat_test;

namespace medium_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/medium.rec";
const char* const kHookedPicture = "medium-hooked.png";
const char* const kLandedPicture = "medium-landed.png";
constexpr int32_t kMaxFrames = 5000;
// Where the player presses: the sea below the shore, away from the HUD.
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3;
// Frames from the lure's landing until it hangs still on its line; from the bite to the picture of the hooked pose.
constexpr int32_t kSettle = 120, kPose = 40;

class MediumPlayThrough : public road_game::RoadPlayBack
{
  protected:
    static void Button(bool down) { road_game::PushButton(down, kSeaX, kSeaY); }

    // The Kingfish whose home rides on the queen (within 30 of her).
    int32_t Escort() const
    {
        int32_t escort = 0;
        const int32_t kingfish = Object_Find("Kingfish");
        const int32_t n = Builtin("instance_number", nullptr, {kingfish}).int32();
        for (int32_t k = 0; k < n; ++k)
        {
            CInstance* king = Instance_FindNth(nullptr, nullptr, kingfish, k);
            if (Number(king, "parent") != m_queenId) continue;
            if (std::hypot(Number(king, "start_x") - Number(m_queen, "x"),
                           Number(king, "start_y") - Number(m_queen, "y")) < 30)
                ++escort;
        }
        return escort;
    }

    // The scene, set where the cast lands, and what the test watches (the same frames on replay).
    void Watch() override
    {
        const double lureState = Number("Lure", "state");
        if (lureState == kInWater && m_lastLureState != kInWater && m_landedAt == 0) m_landedAt = m_roadFrames;
        m_lastLureState = lureState;
        if (m_landedAt > 0 && m_roadFrames == m_landedAt + kSettle)
        {
            // The lure carries medium bait (as the bait hat gives), and a Queenfish comes by, within her reach of
            // it, her escort made about her.
            Set(First("Lure"), "size", 2);
            const int32_t kingsBefore = Builtin("instance_number", nullptr, {Object_Find("Kingfish")}).int32();
            const pwl::Value id =
                Builtin("instance_create_depth", nullptr,
                        {Number("Lure", "x") + 20, Number("Lure", "y") + 10, 0, Object_Find("Queenfish")});
            m_queen = Instance_Find(id.int32());
            // Off her lap for the scene: she stays by the lure, where she was made.
            Builtin("path_end", m_queen);
            Set(m_queen, "x", Number("Lure", "x") + 20);
            Set(m_queen, "y", Number("Lure", "y") + 10);
            Call(pwl_Script_update_fish_lunge_range, First("Rod"), {id});
            m_queenId = id.real();
            m_caughtBefore = Number("Keeper", "fishCaught");
            m_ring = Builtin("instance_number", nullptr, {Object_Find("Kingfish")}).int32() - kingsBefore;
        }
        if (!m_queen) return;
        if (m_roadFrames == m_landedAt + kSettle + 1)
        {
            // Her escort has fed: once each has taken its reach in its first step, none goes for the bait.
            const int32_t kingfish = Object_Find("Kingfish");
            const int32_t n = Builtin("instance_number", nullptr, {kingfish}).int32();
            for (int32_t k = 0; k < n; ++k)
            {
                CInstance* king = Instance_FindNth(nullptr, nullptr, kingfish, k);
                if (Number(king, "parent") != m_queenId) continue;
                Set(king, "base_lunge_mod", 0);
                Set(king, "base_lunge_offset", 0);
            }
        }
        const double state = Number(m_queen, "state");
        if (state == kHooked && m_hookedAt == 0)
        {
            m_hookedAt = m_roadFrames;
            m_hookedFirst = Number("Lure", "fish") == m_queenId;
        }
        if (state == kHooked && Number(m_queen, "isDragging") > 0) m_pulled = true;
        if (m_hookedAt > 0 && m_roadFrames == m_hookedAt + kPose)
        {
            m_escortWhileHooked = Escort();
            Builtin("screen_save", nullptr, {kHookedPicture});
        }
        // Landed: reeled in to the rod and appraised.
        if (Number("Keeper", "fishCaught") > m_caughtBefore && m_caughtAt == 0) m_caughtAt = m_roadFrames;
        if (m_caughtAt > 0 && m_roadFrames == m_caughtAt + 30) Builtin("screen_save", nullptr, {kLandedPicture});
    }

    // The scripted player (recording only): a cast from the shore, a wait for the queen's bite and her first pulls,
    // then the reel with the button held until she hangs at the rod.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        CastAt(kSeaX, kSeaY);
        RunUntil([&] { return m_hookedAt > 0 && m_roadFrames > m_hookedAt + kPose + 20; }, 1200);
        std::printf("bite: frame %d, lure %g %g, fish %g\n", m_roadFrames, Number("Lure", "x"), Number("Lure", "y"),
                    Number("Lure", "fish"));
        Button(true);
        RunUntil([&] { return m_caughtAt > 0; }, 2400);
        Button(false);
        RunUntil([&] { return m_roadFrames > m_caughtAt + 40; }, 100);
        std::printf("landed: frame %d\n", m_roadFrames);
    }

    int32_t m_landedAt = 0, m_hookedAt = 0, m_caughtAt = 0, m_ring = 0, m_escortWhileHooked = 0;
    double m_lastLureState = 0, m_queenId = -1, m_caughtBefore = 0;
    bool m_hookedFirst = false, m_pulled = false;
    CInstance* m_queen = nullptr;
};

TEST_F(MediumPlayThrough, AQueenfishIsHookedAmongHerEscortAndReeledIn)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "medium.rec", [this] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_NE(m_queen, nullptr) << "the lure settled and the queen came by";
    EXPECT_EQ(m_ring, 12) << "her escort came with her";
    ASSERT_GT(m_hookedAt, 0) << "she bites";
    EXPECT_TRUE(m_hookedFirst) << "she, not one of her escort, is on the hook";
    EXPECT_EQ(m_escortWhileHooked, 12) << "on the line her escort keeps its home on her";
    EXPECT_TRUE(m_pulled) << "she pulls on the line";
    ASSERT_GT(m_caughtAt, m_hookedAt) << "reeled in to the rod";
    EXPECT_EQ(Number(m_queen, "state"), kHooked) << "she hangs on the line at the rod";
    EXPECT_EQ(Number("Lure", "fish"), m_queenId);

    for (const char* picture : {kHookedPicture, kLandedPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace medium_playthrough
