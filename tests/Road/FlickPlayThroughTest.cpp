// The flick's fish played back in the real game: the game's own data file in the offscreen window and a recorded
// player. Out at sea by the Bramble the world keeps (a slot of level 40 saved there, with the sixth boat, the Master
// Rod with the Sinker and the Flick found), the player buys the Flick into the rod's second slot through the rod shop's
// cards, casts short and holds the lure high above the Bramble's depth, out of its reach; as the Bramble swims by under
// it the player flicks the lure (Ctrl) and the Bramble comes for it. Out at sea by the Fennec hat the world lets sink
// (a slot of level 40 with the Mega Hook earned), the player buys the Mega Hook at the lure shop, casts short and
// holds the lure beside the sinking hat: the world's Tavfin, which goes for a lure only with the hat by it, is hooked
// (the Mega Hook holds any bait against a bigger fish), and the world's Tart rushes its line and snaps it.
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

#include <cmath>
#include <cstdio>
#include <string>

using namespace compat_test;

namespace flick_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/flick.rec";
const std::string kBrambleRecording = std::string(PW_ROAD_DATA_DIR) + "/flick-bramble.rec";
const char* const kBramblePicture = "flick-bramble.png";
const char* const kSnapPicture = "flick-snap.png";
constexpr int32_t kMaxFrames = 4000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kSpecial = 7, kLost = -2;
constexpr int32_t kSettle = 120, kFlickUpgrade = 21, kFlickCard = 17, kMasterRod = 5;

// A slot of level 40 out at sea with the Keeper at `x`: the sixth boat, the Master Rod with the Sinker in its first
// slot and its second free, the Flick upgrade found (a snagged line once touched the rock), the money for it.
std::string SeaSlot(double x)
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\ndollars=\"500000.000000\"\n"
           "nightfall=\"1.000000\"\nxPos=\"" +
           std::to_string(x) +
           "\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
           "[Unlocks]\nicon_Rods=\"1.000000\"\nicon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nrod0=\"1.000000\"\n"
           "rod5=\"1.000000\"\nlure0=\"1.000000\"\nboat6=\"1.000000\"\n"
           "[Upgrades]\nupg50=16\nupg51=-1\nunlocks" +
           std::to_string(kFlickCard) + "=1\n";
}
// A slot of level 40 out at sea with the Keeper at `x`: the sixth boat, the Master Rod with the Sinker, the lure shop
// open with the Mega Hook earned (level 40 brings it), the money for it.
constexpr double kTartDollars = 60000, kMegaHookPrice = 50000;
constexpr int32_t kMegaHook = 4;
std::string TartSlot(double x)
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\ndollars=\"" +
           std::to_string(kTartDollars) + "\"\nnightfall=\"1.000000\"\nxPos=\"" + std::to_string(x) +
           "\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
           "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Lures=\"1.000000\"\nboat6=\"1.000000\"\n"
           "rod0=\"1.000000\"\nrod5=\"1.000000\"\ntool2=\"0.000000\"\nlure0=\"1.000000\"\nlure1=\"1.000000\"\n"
           "lure4=\"1.000000\"\n[Upgrades]\nupg50=16\n";
}
// The lure sinks this far to the side of the Fennec hat's place: within the 100 pixels that make the Tavfin bite.
constexpr double kHatAside = 60;
// The boat stops this far short of where the lure is to sink: a short cast drops it at the rod's tip.
constexpr double kTipAhead = 70;
// The lure sinks this far to the side of the Bramble's place and is held this far above its depth, out of its reach.
constexpr double kBrambleAside = 480, kBrambleAbove = 700;
// Casts the player makes at most for the Bramble: a fish may take the bait while the lure waits for it.
constexpr int32_t kBrambleCasts = 3;

class FlickPlayThrough : public road_game::RoadPlayBack
{
  protected:
    // The Bramble the world keeps, watched from the first frame: its lunges before the flick, its approach after it.
    void WatchTheBramble()
    {
        if (!m_bramble) m_bramble = First("Bramble");
        if (m_roadFrames == 3) m_dollarsBefore = Number("Keeper", "dollars");
        if (CInstance* card = CardOf("UpgradeCard", kFlickCard, "card_id")) m_flickPrice = Number(card, "cost");
        const bool ctrl = Builtin("keyboard_check", nullptr, {17}).real() > 0.5;
        if (ctrl && !m_flickedAt) m_flickedAt = m_roadFrames;
        if (!m_bramble) return;
        if (!m_flickedAt && Number(m_bramble, "state") == 1) m_lungedBefore = true;
        if (m_flickedAt && !m_approachAt && static_cast<bool>(Get(m_bramble, "approach"))) m_approachAt = m_roadFrames;
        if (m_approachAt && m_roadFrames == m_approachAt + 30)
        {
            m_nearer = std::hypot(Number(m_bramble, "x") - Number("Lure", "x"),
                                  Number(m_bramble, "y") - Number("Lure", "y")) < 400;
            Builtin("screen_save", nullptr, {kBramblePicture});
        }
    }
    // The scripted player: the Flick bought into the Master Rod's second slot through the rod shop's cards, a short
    // cast, the lure left to sink to the Bramble's depth and held there, then a flick (Ctrl) with the pointer over the
    // sea towards the Bramble.
    void PlayTheBramble(double depth)
    {
        ReachTheRoad(kSeaX, kSeaY);
        OpenShop("icon_Rods", "RodMenu", kSeaX, kSeaY);
        ClickOn(CardOf("RodCard", kMasterRod), kSeaX, kSeaY);
        RunUntil([] { return Count("UpgradeSlot") > 0 && Number("UpgradeSlotMenu", "done_spawning") > 0.5; }, 200);
        RunUntil([] { return false; }, 30);
        ClickOn(CardOf("UpgradeSlot", 1, "slot_id"), kSeaX, kSeaY);
        RunUntil([] { return Count("UpgradeCard") > 0 && Number("UpgradeMenu", "done_spawning") > 0.5; }, 200);
        RunUntil([] { return false; }, 30);
        ClickOn(CardOf("UpgradeCard", kFlickCard, "card_id"), kSeaX, kSeaY);
        RunUntil([] { return false; }, 40);
        PressKey(SDLK_BACKSPACE);
        RunUntil([] { return Count("Handler") == 0; }, 120);
        RunUntil([] { return false; }, 30);
        // Held well above the Bramble's depth, out of its reach, until it swims by under the lure; a bait taken
        // on the way (the lure holds no bait to draw it with) is reeled in and cast again.
        for (int32_t cast = 0; cast < kBrambleCasts; ++cast)
        {
            CastOutAt(kSeaX, kSeaY, 1.5);
            HoldTheLureAt([depth] { return depth - kBrambleAbove; },
                          [&]
                          {
                              return Number("Lure", "size") <= 0 ||
                                     (Number("Lure", "y") > depth - kBrambleAbove - 20 && m_bramble &&
                                      std::abs(Number(m_bramble, "x") - Number("Lure", "x")) < 300);
                          },
                          1200, kSeaX, kSeaY);
            RunUntil([] { return false; }, 10);
            if (Number("Lure", "size") > 0) break;
            ReelIn(kSeaX, kSeaY, 900);
            SwingTheCatchIn(kSeaX, kSeaY);
        }
        road_game::PushKey(true, SDLK_LCTRL);
        RunUntil([] { return false; }, 3);
        road_game::PushKey(false, SDLK_LCTRL);
        RunUntil([&] { return m_approachAt > 0 && m_roadFrames > m_approachAt + 40; }, 600);
        ReelIn(kSeaX, kSeaY, 2400);
    }

    bool m_brambleScene = false;
    int32_t m_flickedAt = 0;
    double m_dollarsBefore = -1, m_flickPrice = -1;

    void Watch() override
    {
        if (m_brambleScene)
        {
            WatchTheBramble();
            return;
        }
        const double hooked = Number("Lure", "fish");
        CInstance* onHook = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        if (onHook && !m_tavfin && Number(onHook, "object_index") == Object_Find("Tavfin"))
        {
            m_tavfin = onHook;
            m_hookedAt = m_roadFrames;
            m_hatBy =
                std::hypot(Number("Fennec", "x") - Number("Lure", "x"), Number("Fennec", "y") - Number("Lure", "y"));
            m_tart = First("Tart");
            std::printf("Tavfin hooked at road frame %d, the hat %g from the lure\n", m_roadFrames, m_hatBy);
        }
        if (m_tart && m_tavfin && !m_rushAt && Number(m_tart, "state") == kSpecial) m_rushAt = m_roadFrames;
        if (m_rushAt && !m_snapAt && Number("Lure", "size") == kLost)
        {
            m_snapAt = m_roadFrames;
            m_tartAtSnap =
                std::hypot(Number(m_tart, "x") - Number("Lure", "x"), Number(m_tart, "y") - Number("Lure", "y"));
        }
        if (m_snapAt && m_roadFrames == m_snapAt + 3)
        {
            m_tavfinFree = Number(m_tavfin, "state") != 3 && Number("Lure", "fish") != Number(m_tavfin, "id");
            Builtin("screen_save", nullptr, {kSnapPicture});
        }
    }

    // The scripted player: the Mega Hook bought at the lure shop, a short cast, and the lure held beside the sinking
    // hat at its depth until the line snaps.
    void PlayTheTart()
    {
        ReachTheRoad(kSeaX, kSeaY);
        OpenShop("icon_Lures", "LureMenu", kSeaX, kSeaY);
        ClickOn(CardOf("LureCard", kMegaHook), kSeaX, kSeaY);
        RunUntil([] { return false; }, 20);
        PressKey(SDLK_BACKSPACE);
        RunUntil([] { return Count("Handler") == 0; }, 120);
        RunUntil([] { return false; }, 30);
        CastOutAt(kSeaX, kSeaY, 1.5);
        bool out = false;
        HoldTheLureAt([] { return Number("Fennec", "y"); },
                      [&]
                      {
                          out = out || Number("Lure", "state") == kInWater;
                          return (m_snapAt > 0 && m_roadFrames > m_snapAt + 20) ||
                                 (out && Number("Lure", "state") == 0);
                      },
                      kMaxFrames - 400, kSeaX, kSeaY);
        std::printf("played to road frame %d, lure %g, fish %g\n", m_roadFrames, Number("Lure", "state"),
                    Number("Lure", "fish"));
        ReelIn(kSeaX, kSeaY, 1500);
    }

    int32_t m_approachAt = 0, m_rushAt = 0, m_snapAt = 0, m_hookedAt = 0;
    double m_hatBy = -1, m_tartAtSnap = -1;
    CInstance* m_bramble = nullptr;
    CInstance* m_tavfin = nullptr;
    CInstance* m_tart = nullptr;
    bool m_lungedBefore = false, m_nearer = false, m_tavfinFree = false;
};

TEST_F(FlickPlayThrough, TheFlickBoughtAtTheShopDrawsTheBrambleTheWorldKeeps)
{
    if (!HasRecording(kBrambleRecording))
        GTEST_SKIP() << "no recording in " << kBrambleRecording << " (scripts/record-road records one)";
    // Half past noon on the wall clock: from level 16 the light follows the clock, and the picture is of the day.
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    double homeX = 0, homeY = 0;
    ASSERT_TRUE(road_game::WorldPlacement("Bramble", homeX, homeY)) << "the world keeps a Bramble";
    road_game::SaveTheSlot(SeaSlot(homeX - kBrambleAside - kTipAhead));
    m_brambleScene = true;
    ASSERT_TRUE(PlayOrReplay(
        kBrambleRecording, "flick-bramble.rec", [&] { PlayTheBramble(homeY); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());
    std::printf("flicked at %d, approach at %d\n", m_flickedAt, m_approachAt);

    const double slot = Builtin("array_get", nullptr,
                                {Builtin("array_get", nullptr, {Get(First("UpgradeData"), "upg"), kMasterRod}), 1})
                            .real();
    EXPECT_EQ(slot, kFlickCard) << "the Flick in the Master Rod's second slot";
    EXPECT_GT(m_flickPrice, 0);
    EXPECT_EQ(Number("Keeper", "dollars"), m_dollarsBefore - m_flickPrice) << "the Flick's price, and nothing else";
    EXPECT_FALSE(m_lungedBefore) << "out of its reach, the Bramble does not go for the lure before the flick";
    ASSERT_GT(m_flickedAt, 0) << "the player flicked";
    ASSERT_GE(m_approachAt, m_flickedAt) << "the flick draws the Bramble";
    EXPECT_TRUE(m_nearer) << "and it comes for the lure";
    const int32_t differ = road_game::CompareWithStored(kBramblePicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

TEST_F(FlickPlayThrough, ATartSnapsAHookedTavfinsLine)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    double hatX = 0, hatY = 0;
    ASSERT_TRUE(road_game::WorldPlacement("Fennec", hatX, hatY)) << "the world keeps a Fennec hat";
    road_game::SaveTheSlot(TartSlot(hatX + kHatAside - kTipAhead));
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "flick.rec", [&] { PlayTheTart(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_EQ(Number("Keeper", "dollars"), kTartDollars - kMegaHookPrice) << "the Mega Hook's price";
    ASSERT_TRUE(m_tavfin) << "the world's Tavfin is hooked";
    EXPECT_LT(m_hatBy, 100) << "with the Fennec hat by the lure";
    ASSERT_GE(m_rushAt, m_hookedAt) << "the Tart goes for the hooked Tavfin's line";
    ASSERT_GT(m_snapAt, m_rushAt) << "and snaps it";
    EXPECT_LT(m_tartAtSnap, 30) << "at the lure";
    EXPECT_TRUE(m_tavfinFree) << "the Tavfin goes free";
    EXPECT_EQ(m_book.LandedCount(), 0) << "nothing landed";

    const int32_t differ = road_game::CompareWithStored(kSnapPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace flick_playthrough
