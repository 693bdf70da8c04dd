// Two tricksters played back in the real game: the game's own data file in the offscreen window, a recorded player
// of level 12 whose Basic Rod attracts worms (the slot holds the Attract upgrade set to the Worm) and who casts from
// the shore twice and reels in with the left button. At the first cast the lure touches the cliff: a worm is dug up
// on the hook, and a Dezavavo (made there by the test: the world keeps its Dezavavo far out, where no worm is dug),
// which goes only for a lure with something on it, takes the worm and is hooked in its place; it is reeled in and
// landed (the worm holds the hook against the schools under the jetty's end). The second cast is a short one that
// drops the lure just below the rod's tip, above those schools, whose fish would take a bait cast out among them
// first; there a Sizzer's young is put on the hook by the test: its parent clamps onto the lure, drags it and raises
// the tension until the line snaps.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <cstdio>
#include <string>

using namespace compat_test;

namespace tricks_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/tricks.rec";
const char* const kWormPicture = "tricks-worm-taken.png";
const char* const kClampPicture = "tricks-sizzer-clamp.png";
constexpr int32_t kMaxFrames = 4000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3, kSpecial = 7;
constexpr int32_t kSettle = 120;

class TricksterPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        const bool settled = LandedFramesAgo(kSettle);
        if (m_landings == 1 && !m_worm && Count("Worm") > 0)
        {
            m_sceneX = lx;
            m_sceneY = ly;
            m_worm = First("Worm");
            m_wormId = Number(m_worm, "id");
            m_biter = Create("Dezavavo", m_sceneX + 70, m_sceneY + 10);
            Builtin("path_end", m_biter);
        }
        // From its first step the worm holds the hook for itself.
        if (m_worm && !m_takenAt && Number("Lure", "fish") == m_wormId && Number(m_worm, "state") == kHooked)
            m_dugOnTheHook = true;
        if (m_biter && !m_takenAt && Number("Lure", "fish") == Number(m_biter, "id"))
        {
            m_takenAt = m_roadFrames;
            m_wormGone = !Alive(int32_t(m_wormId)) || Number(m_worm, "state") != kHooked;
        }
        if (m_takenAt && m_roadFrames == m_takenAt + 20) Builtin("screen_save", nullptr, {kWormPicture});

        if (settled && m_landings == 2)
        {
            // A Sizzer comes by with its young; one of them is on the hook.
            m_sizzer = Create("Sizzer", lx - 300, ly + 40);
            Builtin("path_end", m_sizzer);
            const pwl::Value last =
                Builtin("instance_find", nullptr, {Object_Find("Baby_Sizzer"), Count("Baby_Sizzer") - 1});
            CInstance* young = Instance_Find(last.int32());
            Set(young, "x", lx);
            Set(young, "y", ly + 16);
            Set(young, "state", kHooked);
            Set(First("Lure"), "fish", Get(young, "id"));
            Set(First("Lure"), "hookedFishSize", 1);
        }
        if (m_sizzer && !m_clampedAt && Number(m_sizzer, "state") == kSpecial && Get(m_sizzer, "locked"))
            m_clampedAt = m_roadFrames;
        if (m_clampedAt && m_roadFrames == m_clampedAt + 6) Builtin("screen_save", nullptr, {kClampPicture});
        if (m_clampedAt && !m_snappedAt && Number("Lure", "size") == -2) m_snappedAt = m_roadFrames;
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int cast = 1; cast <= 2; ++cast)
        {
            if (cast == 1)
                CastAt(kSeaX, kSeaY);
            else
                CastShortAt(kSeaX, kSeaY);
            RunUntil([] { return false; }, 1);
            if (cast == 1)
                RunUntil([&] { return m_takenAt > 0 && m_roadFrames > m_takenAt + 30; }, 900);
            else
                RunUntil([&] { return m_snappedAt > 0 && m_roadFrames > m_snappedAt + 20; }, 900);
            std::printf("cast %d: frame %d\n", cast, m_roadFrames);
            ReelIn(kSeaX, kSeaY, 1500);
        }
    }

    int32_t m_takenAt = 0, m_clampedAt = 0, m_snappedAt = 0;
    double m_sceneX = 0, m_sceneY = 0, m_wormId = -1;
    CInstance* m_worm = nullptr;
    CInstance* m_biter = nullptr;
    CInstance* m_sizzer = nullptr;
    bool m_dugOnTheHook = false, m_wormGone = false;
};

TEST_F(TricksterPlayThrough, ABiggerFishTakesTheDugWormAndASizzerSnapsTheLineForItsYoung)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    // The Attract upgrade in the Basic Rod's first slot, set to the Worm (from level 11).
    road_game::SaveTheSlot("[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"12.000000\"\n"
                           "[Upgrades]\nupg00=4\nobjs00=\"Worm\"\n");
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "tricks.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_TRUE(m_dugOnTheHook) << "the worm is dug up on the hook";
    ASSERT_GT(m_takenAt, 0) << "the Dezavavo takes the worm";
    EXPECT_TRUE(m_wormGone) << "the worm is eaten";
    EXPECT_EQ(m_book.LandedCount(), 1) << "the Dezavavo is landed (the catch book checks its booking)";
    ASSERT_GT(m_clampedAt, 0) << "the Sizzer clamps onto the lure";
    EXPECT_GT(m_snappedAt, m_clampedAt) << "and the line snaps";

    for (const char* picture : {kWormPicture, kClampPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace tricks_playthrough
