// The king's cave played back in the real game: the game's own data file in the offscreen window and a recorded
// player. KingCaveRockPlayThrough (below) reaches the cave's rock by play, from a slot saved at sea above the cave.
// KingCavePlayThrough: a player who casts from the shore twice and reels in with the left button. Where the first cast
// settles the cave is brought to the lure: its sealing rock, the king behind it with its court waiting at its start
// point, and a Buffalofish. A bomb goes off by the Buffalofish, which charges left and cracks the rock; the rock gone,
// the court leaves the cave. Where the second cast settles the king is on the hook, and the Bishop that guards it swims
// to the lure and snaps the line.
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
#include <filesystem>
#include <fstream>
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

// The cave's rock broken by play: a slot of a player of level 40 who sailed the Boat7 out above the cave's
// Buffalofish (x 55400) and saved there, with the Master Rod, the Explorer hat (the sinker sinks 3500 deeper) and the
// Sinker and the Detonator in the rod's slots. The player buys a Bomb in the lure shop, casts, and the sinker takes the
// lure with the bomb down past the Buffalofish's lap; holding the lure at its depth with the reel, the player sets the
// bomb off with the right button as the Buffalofish closes on it level with the rock. The bombed Buffalofish charges
// left through the rock that seals the king's cave, and cracks it; the rock breaks away. The player sails over the
// cave with A, the lure in tow, and finds the king back in sight and its court leaving the cave.
const std::string kRockRecording = std::string(PW_ROAD_DATA_DIR) + "/kingcave-rock.rec";
const char* const kChargePicture = "kingcave-charge.png";
// The frames from the court's first step near the boat to the look at it.
constexpr int32_t kCourtLook = 30;
constexpr int32_t kRockMaxFrames = 3500;
// The frames the button is held for a short cast with the Master Rod.
constexpr int32_t kShortCast = 45;
// The Bomb's place in the lure shop.
constexpr int32_t kBombCard = 1;
// Level with the rock: its top and bottom (the Buffalofish keeps its depth as it charges).
constexpr double kRockTop = 11247, kRockBottom = 11356;
// The reach of the bomb's blast, and the nearness at which the player sets it off.
constexpr double kBlastReach = 150, kNear = 120;
constexpr double kCharging = 7;

std::string SavedAboveTheCave()
{
    std::string slot =
        "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\nnightfall=\"1.000000\"\n"
        "boat=\"7.000000\"\nxPos=\"55400.000000\"\nactiverod=\"5.000000\"\ndollars=\"1000.000000\"\n"
        "gear=\"25.000000\"\n[Hatalog]\nhat25=\"1.000000\"\n"
        "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
        "icon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nicon_Tools=\"1.000000\"\n";
    for (int32_t rod = 0; rod < 6; ++rod)
        slot += "rod" + std::to_string(rod) + "=\"1.000000\"\n";
    for (int32_t lure = 0; lure < 5; ++lure)
        slot += "lure" + std::to_string(lure) + "=\"1.000000\"\n";
    slot += "boat0=\"1.000000\"\nboat7=\"1.000000\"\ntool0=\"0.000000\"\ntool1=\"0.000000\"\ntool2=\"0.000000\"\n"
            "[Upgrades]\n";
    for (int32_t opened : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16})
        slot += "unlocks" + std::to_string(opened) + "=\"1.000000\"\n";
    // The Master Rod's first two slots: the Sinker (16) and the Detonator (13).
    return slot + "upg50=\"16.000000\"\nupg51=\"13.000000\"\n";
}

class KingCaveRockPlayThrough : public road_game::RoadPlayBack
{
  protected:
    static CInstance* Active(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }

    void Watch() override
    {
        if (m_shopDollars < 0 && Count("LureMenu") > 0) m_shopDollars = Number("Keeper", "dollars");
        if (!m_boughtAt && Count("Bomb") > 0)
        {
            m_boughtAt = m_roadFrames;
            m_boughtDollars = Number("Keeper", "dollars");
        }
        CInstance* buffalo = Active("Buffalofish");
        if (m_boughtAt && !m_blastAt && Count("Bomb") == 0)
        {
            m_blastAt = m_roadFrames;
            m_blastInWater = Number("Lure", "state") == 2;
            m_blastNear = buffalo && std::hypot(Number(buffalo, "x") - Number("Lure", "x"),
                                                Number(buffalo, "y") - Number("Lure", "y")) < kBlastReach;
            m_blastX = Number(buffalo, "x");
        }
        if (m_blastAt && m_roadFrames == m_blastAt + 12)
        {
            m_charging = Number(buffalo, "state") == kCharging && Number(buffalo, "x") < m_blastX - 100;
            Builtin("screen_save", nullptr, {kChargePicture});
        }
        CInstance* rock = Active("BreakableRockA");
        if (m_blastAt && !m_crackedAt && rock && Number(rock, "cracked") > 0)
        {
            m_crackedAt = m_roadFrames;
            m_crackedInCharge =
                Number(buffalo, "state") == kCharging && Number(buffalo, "bbox_right") >= Number(rock, "bbox_left");
        }
        if (m_crackedAt && !m_goneAt && Count("BreakableRockA") == 0) m_goneAt = m_roadFrames;
        // The court, met as the boat comes over the cave: told to leave now that the king is back.
        if (m_goneAt && !m_courtAt && Active("Ancient_Kingfish")) m_courtAt = m_roadFrames;
        if (m_courtAt && m_roadFrames == m_courtAt + kCourtLook)
        {
            CInstance* king = Active("Ancient_Kingfish");
            m_kingBack = king && Number(king, "hidden_by_rock") == 0;
            // The pieces that waited in the cave are told to leave: the Bishops step out at once, the others swim
            // the route out.
            m_bishopsOut = m_othersOut = true;
            for (const char* piece : {"Regina", "Bishop", "Caval", "Chook", "Fumer"})
                for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, Object_Find(piece), n); ++n)
                {
                    if (Number(i, "should_leave") <= 0) continue;
                    if (std::string(piece) == "Bishop")
                    {
                        ++m_bishopsLeaving;
                        m_bishopsOut = m_bishopsOut && Number(i, "state") == kOnPath && Number(i, "in_king_cave") == 0;
                    }
                    else
                    {
                        ++m_othersLeaving;
                        m_othersOut = m_othersOut && Number(i, "state") == kReturning;
                    }
                }
        }
    }

    // The scripted player (recording only).
    void Play()
    {
        constexpr int kX = 700, kY = 560;
        ReachTheRoad(kX, kY);
        OpenShop("icon_Lures", "LureMenu", kX, kY);
        ClickOn(CardOf("LureCard", kBombCard), kX, kY);
        RunUntil([] { return Count("Handler") == 0; }, 120);
        road_game::PushButton(true, kX, kY);
        RunUntil([] { return false; }, kShortCast);
        road_game::PushButton(false, kX, kY);
        // Down with the sinker; at the rock's depth the reel holds the lure there until the Buffalofish is near it and
        // level with the rock.
        bool reeling = false;
        RunUntil(
            [&]
            {
                const bool reel = Number("Lure", "y") > (kRockTop + kRockBottom) / 2;
                if (reel != reeling) road_game::PushButton(reel, kX, kY);
                reeling = reel;
                CInstance* buffalo = Active("Buffalofish");
                return buffalo &&
                       std::hypot(Number(buffalo, "x") - Number("Lure", "x"),
                                  Number(buffalo, "y") - Number("Lure", "y")) < kNear &&
                       Number(buffalo, "y") > kRockTop + 10 && Number(buffalo, "y") < kRockBottom - 10;
            },
            3000);
        if (reeling) road_game::PushButton(false, kX, kY);
        road_game::PushRightButton(true, kX, kY);
        RunUntil([] { return false; }, 2);
        road_game::PushRightButton(false, kX, kY);
        RunUntil([&] { return m_goneAt > 0; }, 400);
        // Over to the cave with A, the lure in tow.
        road_game::PushKey(true, SDLK_a);
        RunUntil([&] { return m_courtAt > 0; }, 700);
        road_game::PushKey(false, SDLK_a);
        RunUntil([&] { return m_roadFrames > m_courtAt + kCourtLook + 10; }, 100);
        std::printf("bought %d, blast %d, cracked %d, gone %d, court %d\n", m_boughtAt, m_blastAt, m_crackedAt,
                    m_goneAt, m_courtAt);
    }

    int32_t m_boughtAt = 0, m_blastAt = 0, m_crackedAt = 0, m_goneAt = 0, m_courtAt = 0, m_bishopsLeaving = 0,
            m_othersLeaving = 0;
    double m_shopDollars = -1, m_boughtDollars = -1, m_blastX = 0;
    bool m_blastInWater = false, m_blastNear = false, m_charging = false, m_crackedInCharge = false, m_kingBack = false,
         m_bishopsOut = false, m_othersOut = false;
};

TEST_F(KingCaveRockPlayThrough, ABombedBuffalofishBreaksTheCaveRockAndTheCourtLeaves)
{
    if (!HasRecording(kRockRecording))
        GTEST_SKIP() << "no recording in " << kRockRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    const std::string area = Run_GetSavePrePend();
    std::filesystem::create_directories(area);
    std::ofstream(area + "sdata7n_beta.ini", std::ios::binary) << SavedAboveTheCave();
    ASSERT_TRUE(PlayOrReplay(
        kRockRecording, "kingcave-rock.rec", [&] { Play(); }, kRockMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_boughtAt, 0) << "a Bomb bought in the lure shop";
    EXPECT_EQ(m_boughtDollars, m_shopDollars - 200) << "at its price";
    ASSERT_GT(m_blastAt, 0) << "the Detonator sets it off";
    EXPECT_TRUE(m_blastInWater) << "deep in the water";
    EXPECT_TRUE(m_blastNear) << "with the Buffalofish in its reach";
    EXPECT_TRUE(m_charging) << "the Buffalofish, not stunned, charges left";
    ASSERT_GT(m_crackedAt, 0) << "into the rock that seals the cave, and cracks it";
    EXPECT_TRUE(m_crackedInCharge) << "in its charge";
    ASSERT_GT(m_goneAt, m_crackedAt) << "the cracked rock breaks away";
    ASSERT_GT(m_courtAt, m_goneAt) << "the boat comes over the cave";
    EXPECT_TRUE(m_kingBack) << "the king no longer hidden by the rock";
    EXPECT_GT(m_bishopsLeaving, 0) << "a Bishop that waited in the cave is told to leave";
    EXPECT_TRUE(m_bishopsOut) << "and steps out at once";
    EXPECT_GT(m_othersLeaving, 0) << "so are the other pieces that waited there";
    EXPECT_TRUE(m_othersOut) << "and they swim the route out";

    const int32_t differ = road_game::CompareWithStored(kChargePicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace king_cave_playthrough
