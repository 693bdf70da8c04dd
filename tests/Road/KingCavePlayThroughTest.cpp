// The king's cave played back in the real game: the game's own data file in the offscreen window, a recorded player
// who casts from the shore twice and reels in with the left button. Where the first cast settles the cave is
// brought to the lure: its sealing rock, the king behind it with its court waiting at its start point, and a
// Buffalofish. A bomb goes off by the Buffalofish, which charges left and cracks the rock; the rock gone, the court
// leaves the cave. Where the second cast settles the king is on the hook, and the Bishop that guards it swims to the
// lure and snaps the line.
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
#include <vector>

using namespace compat_test;

namespace king_cave_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/kingcave.rec";
const char* const kOutPicture = "kingcave-out.png";
const char* const kSnapPicture = "kingcave-snap.png";
constexpr int32_t kMaxFrames = 3000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kOnPath = 0, kReturning = 2, kHooked = 3, kSpecial = 7;
constexpr int32_t kSettle = 30;

class KingCavePlayThrough : public road_game::RoadPlayBack
{
  protected:
    static std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> out;
        for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, Object_Find(object), n); ++n)
            out.push_back(i);
        return out;
    }
    static void Place(CInstance* i, double x, double y)
    {
        Set(i, "x", x);
        Set(i, "y", y);
    }

    // The cave's instances, made anew beside the lure (the placed ones lie far out at sea, set aside by the culling):
    // the king a little below the lure with its court about it, the rock to its right (its right edge more than 500
    // from the king, so that the charge reaches it before it turns from the king), the Buffalofish further right. No
    // fish bites the lure in the play-back (the king is put on the hook).
    void BringTheCave(double lx, double ly)
    {
        for (const char* placed :
             {"BreakableRockA", "Ancient_Kingfish", "Regina", "Bishop", "Caval", "Chook", "Fumer", "Buffalofish"})
            Builtin("instance_destroy", nullptr, {Object_Find(placed)});
        const double kx = lx - 60, ky = ly + 120;
        m_rock = Instance_Find(
            Builtin("instance_create_depth", nullptr, {kx + 410, ky, 0, Object_Find("BreakableRockA")}).int32());
        m_king = Create("Ancient_Kingfish", kx, ky);
        Builtin("path_end", m_king);
        Set(First("Keeper"), "obj_king", Get(m_king, "id"));
        m_court = {Create("Regina", kx + 20, ky + 20), Create("Bishop", kx - 20, ky - 10),
                   Create("Caval", kx + 40, ky - 20), Create("Chook", kx - 40, ky + 20), Create("Fumer", kx, ky - 40)};
        m_bishop = m_court[1];
        m_buffalo = Create("Buffalofish", kx + 950, ky);
        Builtin("path_end", m_buffalo);
        for (CInstance* f : {m_king, m_court[0], m_court[1], m_court[2], m_court[3], m_court[4], m_buffalo})
            Set(f, "lungeCooldown", 100000);
        Set(First("Lure"), "canBite", false);
        m_sceneX = lx;
        m_sceneY = ly;
    }

    void Watch() override
    {
        const double lureState = Number("Lure", "state");
        if (lureState == kInWater && m_lastLureState != kInWater)
        {
            m_landedAt = m_roadFrames;
            ++m_casts;
        }
        m_lastLureState = lureState;

        if (m_casts == 1 && m_landedAt > 0 && m_roadFrames == m_landedAt + kSettle)
        {
            BringTheCave(Number("Lure", "x"), Number("Lure", "y"));
            m_cavedAt = m_roadFrames;
        }
        if (!m_cavedAt) return;

        // The king stays put at its start point; the court waits with it while the rock stands.
        if (m_roadFrames == m_cavedAt + 10)
        {
            m_waited = Get(m_king, "hidden_by_rock").real() != 0;
            for (CInstance* piece : m_court)
                m_waited = m_waited && Number(piece, "state") == kSpecial && Get(piece, "in_king_cave").real() != 0;
            // The bomb, by the Buffalofish.
            const pwl::Value bomb =
                Builtin("instance_create_depth", nullptr,
                        {Number(m_buffalo, "x"), Number(m_buffalo, "y"), 0, Object_Find("BombNoPal")});
            Builtin("event_perform", Instance_Find(bomb.int32()), {7, 10});
        }
        if (!m_crackedAt && m_rock && Get(m_rock, "cracked").real() != 0) m_crackedAt = m_roadFrames;
        // Its work done, the Buffalofish leaves the scene.
        if (m_crackedAt && m_roadFrames == m_crackedAt + 5) Builtin("instance_destroy", m_buffalo, {});
        if (m_crackedAt && !m_outAt && Count("BreakableRockA") == 0)
        {
            bool leaving = true;
            for (CInstance* piece : m_court)
                leaving = leaving && Get(piece, "should_leave").real() != 0;
            if (leaving) m_outAt = m_roadFrames;
        }
        if (m_outAt && m_roadFrames == m_outAt + 30)
        {
            m_bishopOut = Number(m_bishop, "state") == kOnPath && Get(m_bishop, "in_king_cave").real() == 0;
            m_othersOut = true;
            for (CInstance* piece : m_court)
                if (piece != m_bishop) m_othersOut = m_othersOut && Number(piece, "state") == kReturning;
            Builtin("screen_save", nullptr, {kOutPicture});
        }
        // The second cast: the king on the hook, the Bishop that guards it nearest the lure.
        if (m_outAt && m_casts == 2 && m_roadFrames == m_landedAt + kSettle)
        {
            CInstance* lure = First("Lure");
            Set(m_king, "state", kHooked);
            Set(lure, "fish", Get(m_king, "id"));
            Set(lure, "hookedFishSize", Get(m_king, "size"));
            Place(m_bishop, m_sceneX - 200, m_sceneY + 80);
            for (CInstance* piece : m_court)
                if (piece != m_bishop) Place(piece, m_sceneX - 3000, m_sceneY + 2000);
            m_hookedAt = m_roadFrames;
        }
        // The Bishop closing on the line of the hooked king: the picture before the snap.
        if (m_hookedAt && !m_closingAt && !m_snappedAt &&
            std::hypot(Number(m_bishop, "x") - Number("Lure", "x"), Number(m_bishop, "y") - Number("Lure", "y")) < 45)
        {
            m_closingAt = m_roadFrames;
            Builtin("screen_save", nullptr, {kSnapPicture});
        }
        if (m_hookedAt && !m_snappedAt && Number("Lure", "fish") == -1)
        {
            m_snappedAt = m_roadFrames;
            m_kingFree = Number(m_king, "state") == kReturning;
            m_bishopAtLure = std::hypot(Number(m_bishop, "x") - Number("Lure", "x"),
                                        Number(m_bishop, "y") - Number("Lure", "y")) < 60;
        }
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        CastAt(kSeaX, kSeaY);
        RunUntil([&] { return m_outAt > 0 && m_roadFrames > m_outAt + 40; }, 1500);
        ReelIn(kSeaX, kSeaY, 1500);
        CastAt(kSeaX, kSeaY);
        RunUntil([&] { return m_snappedAt > 0 && m_roadFrames > m_snappedAt + 20; }, 1500);
        std::printf("cave: landed %d, caved %d, cracked %d, out %d, hooked %d, snapped %d\n", m_landedAt, m_cavedAt,
                    m_crackedAt, m_outAt, m_hookedAt, m_snappedAt);
        ReelIn(kSeaX, kSeaY, 1500);
    }

    int32_t m_casts = 0, m_closingAt = 0, m_landedAt = 0, m_cavedAt = 0, m_crackedAt = 0, m_outAt = 0, m_hookedAt = 0,
            m_snappedAt = 0;
    double m_lastLureState = 0, m_sceneX = 0, m_sceneY = 0;
    CInstance *m_rock = nullptr, *m_king = nullptr, *m_bishop = nullptr, *m_buffalo = nullptr;
    std::vector<CInstance*> m_court;
    bool m_waited = false, m_bishopOut = false, m_othersOut = false, m_kingFree = false, m_bishopAtLure = false;
};

TEST_F(KingCavePlayThrough, ABombCracksTheCaveRockAndABishopSnapsTheLineOfTheHookedKing)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "kingcave.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_cavedAt, 0) << "the cast settles and the cave is brought to it";
    EXPECT_TRUE(m_waited) << "the court waits in the cave while the rock stands";
    ASSERT_GT(m_crackedAt, 0) << "the bombed Buffalofish cracks the rock";
    ASSERT_GT(m_outAt, 0) << "the rock gone, the court is told to leave";
    EXPECT_TRUE(m_bishopOut) << "the Bishop steps out at once";
    EXPECT_TRUE(m_othersOut) << "the others swim the route out";
    ASSERT_GT(m_snappedAt, 0) << "the Bishop snaps the line of the hooked king";
    EXPECT_TRUE(m_kingFree) << "and the king is free";
    EXPECT_TRUE(m_bishopAtLure) << "at the lure";

    for (const char* picture : {kOutPicture, kSnapPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace king_cave_playthrough
