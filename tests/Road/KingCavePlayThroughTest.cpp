// The king's cave played back in the real game: the game's own data file in the offscreen window and a recorded
// player, each from a slot that a player could have saved at sea above the cave. KingCaveRockPlayThrough breaks the
// cave's rock with a bombed Buffalofish and finds the court leaving the cave; KingCaveHookPlayThrough hooks the king
// on a Mega Hook bought in the shop and meets the Bishop that escorts it, which snaps the line.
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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compat_test;

namespace king_cave_playthrough
{

const char* const kOutPicture = "kingcave-out.png";
const char* const kSnapPicture = "kingcave-snap.png";
constexpr double kOnPath = 0, kReturning = 2, kHooked = 3, kCaught = 4;

// The cave's rock broken by play: a slot of a player of level 40 who sailed the Boat7 out above the cave's
// Buffalofish (x 55400) and saved there, with the Master Rod, the Explorer hat (the sinker sinks 3500 deeper) and the
// Sinker and the Detonator in the rod's slots. The player buys a Bomb in the lure shop, casts, and the sinker takes the
// lure with the bomb down past the Buffalofish's lap; holding the lure at its depth with the reel, the player sets the
// bomb off with the right button as the Buffalofish closes on it level with the rock. The bombed Buffalofish charges
// left through the rock that seals the king's cave, and cracks it; the rock breaks away. The player sails over the
// cave with A, the lure in tow, and finds the king back in sight and its court leaving the cave; reeling the lure up to
// the depth of the route out, the player sees a piece that was told to leave swim past.
const std::string kRockRecording = std::string(PW_ROAD_DATA_DIR) + "/kingcave-rock.rec";
const char* const kChargePicture = "kingcave-charge.png";
// The frames from the court's first step near the boat to the look at it.
constexpr int32_t kCourtLook = 30;
constexpr int32_t kRockMaxFrames = 10000;
// The frames the button is held for a short cast with the Master Rod.
constexpr int32_t kShortCast = 45;
// The Bomb's place in the lure shop.
constexpr int32_t kBombCard = 1;
// Level with the rock: its top and bottom (the Buffalofish keeps its depth as it charges).
constexpr double kRockTop = 11247, kRockBottom = 11356;
// The reach of the bomb's blast, and the nearness at which the player sets it off.
constexpr double kBlastReach = 150, kNear = 120;
constexpr double kCharging = 7;
// The depth of the court's route out of the cave, where the player looks for it.
constexpr double kRouteDepth = 11100;

// The slot of a player of level 40 in the Boat7 saved at `x` with `dollars`, the Master Rod, the Explorer hat worn,
// every rod and lure tool bought or open, the Master Rod's first slots holding the Sinker and the Detonator; `more`
// adds sections of the player's own.
std::string SavedAt(const char* x, const char* dollars, const std::string& more = "")
{
    std::string slot =
        "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\nnightfall=\"1.000000\"\n"
        "boat=\"7.000000\"\nxPos=\"" +
        std::string(x) + "\"\nactiverod=\"5.000000\"\ndollars=\"" + dollars +
        "\"\n"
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
    return slot + "upg50=\"16.000000\"\nupg51=\"13.000000\"\n" + more;
}

std::string SavedAboveTheCave()
{
    return SavedAt("55400.000000", "1000.000000");
}

// The king's cave played back: the scripted players' common start.
class KingCavePlayBack : public road_game::RoadPlayBack
{
  protected:
    // Out on the road, the lure shop's card `card` bought with a click, and a short cast with the Master Rod.
    void BuyAndCastShort(int32_t card, int x, int y)
    {
        ReachTheRoad(x, y);
        OpenShop("icon_Lures", "LureMenu", x, y);
        ClickOn(CardOf("LureCard", card), x, y);
        RunUntil([] { return Count("Handler") == 0; }, 120);
        road_game::PushButton(true, x, y);
        RunUntil([] { return false; }, kShortCast);
        road_game::PushButton(false, x, y);
    }
};

class KingCaveRockPlayThrough : public KingCavePlayBack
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
        // The picture: the first piece told to leave that comes well into the view.
        if (m_courtAt && !m_outShotAt && m_roadFrames >= m_courtAt + kCourtLook)
        {
            const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
            const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real(),
                         vy = Builtin("camera_get_view_y", nullptr, {camera}).real(),
                         vw = Builtin("camera_get_view_width", nullptr, {camera}).real(),
                         vh = Builtin("camera_get_view_height", nullptr, {camera}).real();
            for (const char* piece : {"Regina", "Bishop", "Caval", "Chook", "Fumer"})
                for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, Object_Find(piece), n); ++n)
                    if (!m_outShotAt && Number(i, "should_leave") > 0 && Number(i, "x") > vx + vw / 8 &&
                        Number(i, "x") < vx + vw * 7 / 8 && Number(i, "y") > vy + vh / 8 &&
                        Number(i, "y") < vy + vh * 7 / 8)
                    {
                        m_outShotAt = m_roadFrames;
                        Builtin("screen_save", nullptr, {kOutPicture});
                    }
        }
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
        BuyAndCastShort(kBombCard, kX, kY);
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
            8000);
        if (reeling) road_game::PushButton(false, kX, kY);
        road_game::PushRightButton(true, kX, kY);
        RunUntil([] { return false; }, 2);
        road_game::PushRightButton(false, kX, kY);
        RunUntil([&] { return m_goneAt > 0; }, 400);
        // Over to the cave with A, the lure in tow.
        road_game::PushKey(true, SDLK_a);
        RunUntil([&] { return m_courtAt > 0; }, 700);
        road_game::PushKey(false, SDLK_a);
        RunUntil([&] { return m_roadFrames > m_courtAt + kCourtLook; }, 100);
        // Up with the reel to the depth of the route out, watching for the pieces that swim it.
        bool up = false;
        RunUntil(
            [&]
            {
                const bool reel = Number("Lure", "y") > kRouteDepth;
                if (reel != up) road_game::PushButton(reel, kX, kY);
                up = reel;
                return m_outShotAt > 0 && m_roadFrames > m_courtAt + kCourtLook + 10;
            },
            700);
        if (up) road_game::PushButton(false, kX, kY);
        std::printf("bought %d, blast %d, cracked %d, gone %d, court %d, out %d\n", m_boughtAt, m_blastAt, m_crackedAt,
                    m_goneAt, m_courtAt, m_outShotAt);
    }

    int32_t m_boughtAt = 0, m_blastAt = 0, m_crackedAt = 0, m_goneAt = 0, m_courtAt = 0, m_outShotAt = 0,
            m_bishopsLeaving = 0, m_othersLeaving = 0;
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
    ASSERT_GT(m_outShotAt, 0) << "past the lure";

    for (const char* picture : {kChargePicture, kOutPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

// The king hooked by play: a slot of a player who broke the cave's rock on an earlier day (the save's "Breakables"
// keep it broken) and saved in the Boat7 above the king's lap, with the Master Rod's slots holding the Sinker, the
// Detonator and three Repels naming the Bishop, the Caval and the Fumer (the king's court would otherwise take the
// lure before the king). The player buys the Mega Hook in the lure shop (a large fish takes it whatever the bait),
// casts, and the sinker takes the lure down by the king. The king lunges and is hooked; the Bishop that escorts it
// swims to the lure and snaps the line, the king swims off free, and the player reels the broken line in.
const std::string kHookRecording = std::string(PW_ROAD_DATA_DIR) + "/kingcave.rec";
constexpr int32_t kHookMaxFrames = 5000;
// The Mega Hook's place in the lure shop.
constexpr int32_t kMegaHookCard = 4;
// The depth at which the reel holds the lure until the king is in sight.
constexpr double kHoldDepth = 11250;
// How near the Bishop comes to the lure to snap the line.
constexpr double kSnapReach = 30;
// Where the player holds the lure by the king: above it and to its west (a rook level with a hooked king would
// charge it off the hook).
constexpr double kAbove = 60, kWest = 180;
// The rook lunges at a lure within 400 of it: the lure is held further above it.
constexpr double kRookClear = 450;

class KingCaveHookPlayThrough : public KingCavePlayBack
{
  protected:
    static CInstance* Active(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }
    static double Distance(CInstance* a, CInstance* b)
    {
        return std::hypot(Number(a, "x") - Number(b, "x"), Number(a, "y") - Number(b, "y"));
    }
    // The Bishop that escorts the king.
    static CInstance* Guard()
    {
        for (int32_t n = 0; CInstance* b = Instance_FindNth(nullptr, nullptr, Object_Find("Bishop"), n); ++n)
            if (Number(b, "escort_target") == Object_Find("Ancient_Kingfish")) return b;
        return nullptr;
    }

    void Watch() override
    {
        if (m_shopDollars < 0 && Count("LureMenu") > 0) m_shopDollars = Number("Keeper", "dollars");
        if (!m_boughtAt && Count("BigHook2") > 0)
        {
            m_boughtAt = m_roadFrames;
            m_boughtDollars = Number("Keeper", "dollars");
        }
        CInstance* lure = First("Lure");
        CInstance* king = Active("Ancient_Kingfish");
        CInstance* guard = Guard();
        if (!m_hookedAt && king && Number(lure, "fish") == Number(king, "id"))
        {
            m_hookedAt = m_roadFrames;
            m_kingHooked = Number(king, "state") == kHooked && Number(lure, "hookedFishSize") == Number(king, "size");
            m_baitSmaller = Number(lure, "size") < Number(king, "size") && Count("BigHook2") > 0;
            m_courtOut = guard && Number(guard, "in_king_cave") == 0;
            m_toSell = Number("Keeper", "nFishToSell");
        }
        if (m_snappedAt && !m_backAt && Number(lure, "state") == 0 && Number("Rod", "state") == 0)
        {
            m_backAt = m_roadFrames;
            m_backEmpty = Number(lure, "fish") <= 0 && Number(lure, "hookedFishSize") == 0 &&
                          Number(king, "state") != kCaught && Number("Keeper", "nFishToSell") == m_toSell;
        }
        if (!m_hookedAt || m_snappedAt) return;
        if (!m_closingAt && guard && Distance(guard, lure) < 45)
        {
            m_closingAt = m_roadFrames;
            Builtin("screen_save", nullptr, {kSnapPicture});
        }
        if (Number(lure, "fish") != Number(king, "id"))
        {
            m_snappedAt = m_roadFrames;
            m_lineBroken = Number(lure, "size") == -2;
            m_kingFree = Number(king, "state") == kReturning;
            m_guardAtLure = guard && Distance(guard, lure) < kSnapReach;
        }
    }

    // The scripted player (recording only).
    void Play()
    {
        constexpr int kX = 700, kY = 560;
        BuyAndCastShort(kMegaHookCard, kX, kY);
        // Down with the sinker, the reel holding the lure a little above the king once it is in sight (and well above
        // the rook); the boat keys tow the lure to the king's west side. The fumers swim up to the lure and the Bishops
        // and the knight pass it by, none of them lunging (the rod repels them), until the king goes for the lure:
        // from then on the lure is held where it is until the king has taken the hook.
        bool reeling = false;
        double depth = kHoldDepth;
        SDL_Keycode held = 0;
        RunUntil(
            [&]
            {
                CInstance* king = Active("Ancient_Kingfish");
                const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
                // The depth to hold, kept from the moment the king goes for the lure.
                if (king && Number(king, "state") == kOnPath)
                {
                    depth = Number(king, "y") - kAbove;
                    if (CInstance* rook = Active("Chook")) depth = std::min(depth, Number(rook, "y") - kRookClear);
                }
                const bool reel = ly > depth;
                if (reel != reeling) road_game::PushButton(reel, kX, kY);
                reeling = reel;
                SDL_Keycode key = 0;
                if (king && ly > depth - 300 && Number(king, "state") == kOnPath)
                {
                    const double tx = Number(king, "x") - kWest;
                    key = lx < tx - 30 ? SDLK_d : lx > tx + 30 ? SDLK_a : 0;
                }
                if (key != held)
                {
                    if (held) road_game::PushKey(false, held);
                    if (key) road_game::PushKey(true, key);
                    held = key;
                }
                return m_hookedAt > 0;
            },
            3000);
        if (held) road_game::PushKey(false, held);
        if (reeling) road_game::PushButton(false, kX, kY);
        // The Bishop comes to the lure; the broken line is reeled in.
        RunUntil([&] { return m_snappedAt > 0; }, 300);
        ReelIn(kX, kY, 2500);
        std::printf("bought %d, hooked %d, closing %d, snapped %d, back %d\n", m_boughtAt, m_hookedAt, m_closingAt,
                    m_snappedAt, m_backAt);
    }

    int32_t m_boughtAt = 0, m_hookedAt = 0, m_closingAt = 0, m_snappedAt = 0, m_backAt = 0;
    double m_shopDollars = -1, m_boughtDollars = -1, m_toSell = -1;
    bool m_kingHooked = false, m_baitSmaller = false, m_courtOut = false, m_lineBroken = false, m_kingFree = false,
         m_guardAtLure = false, m_backEmpty = false;
};

TEST_F(KingCaveHookPlayThrough, TheKingTakesTheMegaHookAndTheBishopThatEscortsItSnapsTheLine)
{
    if (!HasRecording(kHookRecording))
        GTEST_SKIP() << "no recording in " << kHookRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(SavedAt("51900.000000", "60000.000000",
                                   "upg52=\"5.000000\"\nobjs52=\"Bishop\"\nupg53=\"5.000000\"\nobjs53=\"Caval\"\n"
                                   "upg54=\"5.000000\"\nobjs54=\"Fumer\"\n[Breakables]\nA=\"1.000000\"\n"));
    ASSERT_TRUE(PlayOrReplay(
        kHookRecording, "kingcave.rec", [&] { Play(); }, kHookMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_boughtAt, 0) << "the Mega Hook bought in the lure shop";
    EXPECT_EQ(m_boughtDollars, m_shopDollars - 50000) << "at its price";
    ASSERT_GT(m_hookedAt, m_boughtAt) << "the king bites";
    EXPECT_TRUE(m_kingHooked) << "and is hooked by the lure";
    EXPECT_TRUE(m_baitSmaller) << "on the Mega Hook, its bait smaller than the king";
    EXPECT_TRUE(m_courtOut) << "the rock broken, its Bishop is out of the cave";
    ASSERT_GT(m_snappedAt, m_hookedAt) << "the king comes off the hook";
    EXPECT_TRUE(m_lineBroken) << "the line snapped";
    EXPECT_TRUE(m_guardAtLure) << "by the Bishop that escorts the king, at the lure";
    EXPECT_TRUE(m_kingFree) << "and the king swims off free";
    ASSERT_GT(m_backAt, m_snappedAt) << "the broken line reeled in";
    EXPECT_TRUE(m_backEmpty) << "comes back without the king: nothing caught, nothing to sell";

    const int32_t differ = road_game::CompareWithStored(kSnapPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace king_cave_playthrough
