// Three tricksters played back in the real game: the game's own data file in the offscreen window.
// - A recorded player of level 12 whose Basic Rod attracts worms (the slot holds the Attract upgrade set to the Worm)
//   casts from the shore and reels in with the left button. The lure touches the cliff: a worm is dug up on the hook,
//   and a bigger fish of the world (the Blooper that comes for a lure off the shore) takes the worm, eating it, and is
//   hooked in its place; it is reeled in and landed (the worm holds the hook against the schools under the jetty's
//   end).
// - A recorded player of level 40 saved out at sea over the world's Sizzer and its young (the sixth boat, the Master
//   Rod with the Sinker) casts short and holds the lure at their depth, casting again when the bait goes without a
//   young on the hook. One of the young bites: its parent clamps onto the lure, drags it and raises the tension until
//   the line snaps.
// - A recorded player of level 40 saved out at sea over the top of the world's Dezavavo's lap buys the Huge Hook at the
//   lure shop (again whenever a cast whose bait went has worn it out), casts short and holds the lure among the small
//   tropic fish there. The Dezavavo goes for the lure only while a fish hangs on the hook: a small fish is hooked, the
//   Dezavavo comes by, and on the Huge Hook it eats the small fish and is hooked in its place; it is landed.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/RealGame.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"

#include <cmath>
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

class TricksterPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        if (m_landings == 1 && !m_worm && Count("Worm") > 0)
        {
            m_worm = First("Worm");
            m_wormId = Number(m_worm, "id");
        }
        // From its first step the worm holds the hook for itself.
        if (m_worm && !m_takenAt && Number("Lure", "fish") == m_wormId && Number(m_worm, "state") == kHooked)
            m_dugOnTheHook = true;
        const double onHook = Number("Lure", "fish");
        if (m_worm && !m_takenAt && onHook > 0 && onHook != m_wormId)
        {
            m_biter = Instance_Find(int32_t(onHook));
            std::printf("%s takes the worm at road frame %d\n", Object_GetName(Get(m_biter, "object_index").int32()),
                        m_roadFrames);
            m_takenAt = m_roadFrames;
            m_biterSize = Number(m_biter, "size");
            m_wormGone = !Alive(int32_t(m_wormId)) || Number(m_worm, "state") != kHooked;
        }
        if (m_takenAt && m_roadFrames == m_takenAt + 20) Builtin("screen_save", nullptr, {kWormPicture});
    }

    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        CastAt(kSeaX, kSeaY);
        RunUntil([] { return false; }, 1);
        RunUntil([&] { return m_takenAt > 0 && m_roadFrames > m_takenAt + 30; }, 3000);
        std::printf("cast: frame %d\n", m_roadFrames);
        ReelIn(kSeaX, kSeaY, 1500);
    }

    int32_t m_takenAt = 0;
    double m_wormId = -1, m_biterSize = 0;
    CInstance* m_worm = nullptr;
    CInstance* m_biter = nullptr;
    bool m_dugOnTheHook = false, m_wormGone = false;
};

TEST_F(TricksterPlayThrough, ABiggerFishTakesTheDugWorm)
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
    ASSERT_GT(m_takenAt, 0) << "a fish takes the worm";
    EXPECT_GT(m_biterSize, 1) << "a bigger one";
    EXPECT_TRUE(m_wormGone) << "the worm is eaten";
    EXPECT_EQ(m_book.LandedCount(), 1) << "it is landed (the catch book checks its booking)";

    const int32_t differ = road_game::CompareWithStored(kWormPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

// The Sizzer at sea: a player of level 40 saved over the world's Sizzer and its young, 70 px short of where they
// school (the sixth boat, the Master Rod with the Sinker).
const std::string kSizzerRecording = std::string(PW_ROAD_DATA_DIR) + "/tricks-sizzer.rec";
const char* const kSizzerSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\n"
    "nightfall=\"1.000000\"\nxPos=\"15930.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
    "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nboat6=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod5=\"1.000000\"\ntool2=\"0.000000\"\nlure4=\"1.000000\"\n"
    "[Upgrades]\nupg50=16\n";
// The depth the lure is held at: the young's, about their parent.
constexpr double kSizzerDepth = 3000;
// Casts at most: the Sizzer or another fish may take the bait before a young is hooked, cast after cast.
constexpr int32_t kSizzerCasts = 8, kSizzerFrames = 12000;
constexpr double kSnapped = -2;

class SizzerPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        CInstance* sizzer = First("Sizzer");
        const double hooked = Number("Lure", "fish");
        CInstance* onHook = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        if (onHook && Number(onHook, "object_index") == Object_Find("Baby_Sizzer") && !m_young)
        {
            m_young = onHook;
            m_youngAt = m_roadFrames;
            m_youngsParent = Number(onHook, "parent") == Number(sizzer, "id");
            std::printf("a young on the hook at road frame %d\n", m_roadFrames);
        }
        if (m_young && !m_clampedAt && Number(sizzer, "state") == kSpecial && Get(sizzer, "locked").real() > 0)
        {
            m_clampedAt = m_roadFrames;
            m_youngOnTheHookAtClamp = Number("Lure", "fish") == Number(m_young, "id");
        }
        if (m_clampedAt && m_roadFrames == m_clampedAt + 6) Builtin("screen_save", nullptr, {kClampPicture});
        if (m_clampedAt && !m_snappedAt && Number("Lure", "size") == kSnapped)
        {
            m_snappedAt = m_roadFrames;
            m_tensionBeforeSnap = m_tension;
        }
        m_tension = Number("Lure", "tether_tension");
        if (m_snappedAt && m_roadFrames == m_snappedAt + 3)
            m_youngFreed = Number("Lure", "fish") != Number(m_young, "id") && Number(m_young, "state") != kHooked;
    }

    // The scripted player: a short cast, the lure held at the young's depth until the line snaps; when the bait goes
    // first (the lure comes back without a catch), the lure is reeled in and cast again.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        const auto done = [&] { return m_snappedAt > 0 && m_roadFrames > m_snappedAt + 20; };
        for (int32_t cast = 1; cast <= kSizzerCasts && !done(); ++cast)
        {
            CastOutAt(kSeaX, kSeaY, 1.5);
            bool out = false;
            HoldTheLureAt([] { return kSizzerDepth; },
                          [&]
                          {
                              out = out || Number("Lure", "state") == kInWater;
                              return done() || (!m_young && Number("Lure", "size") < 0) ||
                                     (out && Number("Lure", "state") == 0);
                          },
                          kSizzerFrames - m_roadFrames, kSeaX, kSeaY);
            std::printf("cast %d: road frame %d, bait %g\n", cast, m_roadFrames, Number("Lure", "size"));
            ReelIn(kSeaX, kSeaY, 1200);
        }
    }

    CInstance* m_young = nullptr;
    int32_t m_youngAt = 0, m_clampedAt = 0, m_snappedAt = 0;
    double m_tension = 0, m_tensionBeforeSnap = 0;
    bool m_youngsParent = false, m_youngOnTheHookAtClamp = false, m_youngFreed = false;
};

TEST_F(SizzerPlayThrough, ASizzerSnapsTheLineForItsYoungOnTheHook)
{
    if (!HasRecording(kSizzerRecording))
        GTEST_SKIP() << "no recording in " << kSizzerRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(kSizzerSlot);
    ASSERT_TRUE(PlayOrReplay(
        kSizzerRecording, "tricks-sizzer.rec", [&] { Play(); }, kSizzerFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_EQ(Number("Keeper", "level"), 40) << "the slot's level";
    ASSERT_TRUE(m_young) << "one of the Sizzer's young bites";
    EXPECT_TRUE(m_youngsParent) << "the world's Sizzer is its parent";
    ASSERT_GT(m_clampedAt, m_youngAt) << "the Sizzer clamps onto the lure";
    EXPECT_TRUE(m_youngOnTheHookAtClamp) << "while its young hangs on it";
    ASSERT_GT(m_snappedAt, m_clampedAt) << "and the line snaps";
    EXPECT_GT(m_tensionBeforeSnap, 0) << "its tension raised";
    EXPECT_TRUE(m_youngFreed) << "the young is free";
    EXPECT_EQ(m_book.LandedCount(), 0) << "nothing landed";

    const int32_t differ = road_game::CompareWithStored(kClampPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

// The Dezavavo at sea: a player of level 40 saved where the lure, cast short past the bow, sinks onto the top of the
// world's Dezavavo's lap (the sixth boat, the Master Rod with the Sinker), with the Huge Hook found (a shark's theft
// brings it) and the money for it.
const std::string kDezavavoRecording = std::string(PW_ROAD_DATA_DIR) + "/tricks-dezavavo.rec";
const char* const kDezavavoPicture = "tricks-dezavavo.png";
constexpr int32_t kHugeHook = 3;
const char* const kDezavavoSlot =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\ndollars=\"40000.000000\"\n"
    "nightfall=\"1.000000\"\nxPos=\"14330.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
    "[Unlocks]\nicon_Boats=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Lures=\"1.000000\"\nboat6=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod5=\"1.000000\"\ntool2=\"0.000000\"\nlure0=\"1.000000\"\nlure1=\"1.000000\"\n"
    "lure3=\"1.000000\"\nlure4=\"1.000000\"\n[Upgrades]\nupg50=16\n";
// The depth the lure is held at: just under the top of the Dezavavo's lap, among the small tropic fish.
constexpr double kDezavavoDepth = 2830;
constexpr int32_t kDezavavoCasts = 6, kDezavavoFrames = 12000;
// How long the player holds the key that sails the boat back after a cast whose bait was taken.
constexpr int32_t kSailBack = 20;
constexpr double kCaught = 4, kDead = 6;
// The player stops reeling the Dezavavo while a fish that could take it swims this near the lure, and reels on once
// it is past the second distance.
constexpr double kWary = 300, kWaryBack = 450;

class DezavavoPlayThrough : public road_game::RoadPlayBack
{
  protected:
    void Watch() override
    {
        CInstance* dezavavo = First("Dezavavo");
        const double hooked = Number("Lure", "fish");
        CInstance* onHook = hooked > 0 ? Instance_Find(int32_t(hooked)) : nullptr;
        // Each Huge Hook bought, and what it cost.
        const bool hook = Count("BigHook") > 0;
        if (hook && !m_hadHook)
        {
            ++m_hooksBought;
            if (!m_hookBoughtAt) m_hookBoughtAt = m_roadFrames;
        }
        m_hadHook = hook;
        // The small fish on the hook while it is the catch: the one the Dezavavo comes for.
        if (onHook && onHook != dezavavo && Number(onHook, "size") == 1) m_small = onHook;
        if (dezavavo && onHook == dezavavo && !m_dezavavoAt)
        {
            m_dezavavoAt = m_roadFrames;
            m_ateTheSmallFish = m_small && Number(m_small, "state") == kDead;
            m_hookOnAtBite = Count("BigHook") > 0;
            m_smallWasName = m_small ? Object_GetName(Get(m_small, "object_index").int32()) : "";
            std::printf("the Dezavavo hooked in the %s's place at road frame %d\n", m_smallWasName.c_str(),
                        m_roadFrames);
        }
        if (m_dezavavoAt && m_roadFrames == m_dezavavoAt + 20) Builtin("screen_save", nullptr, {kDezavavoPicture});
        if (m_dezavavoAt && !m_landedAt && Number(dezavavo, "state") == kCaught)
        {
            m_landedAt = m_roadFrames;
            m_onTheBoat = Number("Boat", "fish_count");
        }
    }

    // The scripted player: the Huge Hook bought at the lure shop; a short cast, the lure held at the top of the
    // Dezavavo's lap while a small fish is hooked and until the Dezavavo takes its place; cast again when the bait
    // goes or a fish other than the Dezavavo takes the small one; the Dezavavo reeled in and swung onto the deck.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        CInstance* dezavavo = First("Dezavavo");
        for (int32_t cast = 1; cast <= kDezavavoCasts && !m_landedAt; ++cast)
        {
            // The hook wears out with the cast: a cast whose bait went brings it back worn, and another is bought.
            if (Count("BigHook") == 0)
            {
                OpenShop("icon_Lures", "LureMenu", kSeaX, kSeaY);
                ClickOn(CardOf("LureCard", kHugeHook), kSeaX, kSeaY);
                RunUntil([] { return false; }, 20);
                PressKey(SDLK_BACKSPACE);
                RunUntil([] { return Count("Handler") == 0; }, 120);
                RunUntil([] { return false; }, 30);
            }
            CastShortAt(kSeaX, kSeaY);
            bool out = false;
            HoldTheLureAt([] { return kDezavavoDepth; },
                          [&]
                          {
                              out = out || Number("Lure", "state") == kInWater;
                              const double f = Number("Lure", "fish");
                              CInstance* on = f > 0 ? Instance_Find(int32_t(f)) : nullptr;
                              return (m_dezavavoAt > 0 && m_roadFrames > m_dezavavoAt + 30) ||
                                     Number("Lure", "size") < 0 || (out && Number("Lure", "state") == 0) ||
                                     (on && on != dezavavo && Number(on, "size") > 1);
                          },
                          kDezavavoFrames - m_roadFrames, kSeaX, kSeaY);
            std::printf("cast %d: road frame %d, bait %g, fish %g\n", cast, m_roadFrames, Number("Lure", "size"),
                        Number("Lure", "fish"));
            const bool stolen = Number("Lure", "size") < 0;
            if (m_dezavavoAt && !m_landedAt) ReelWarily(dezavavo);
            ReelIn(kSeaX, kSeaY, 2400);
            SwingTheCatchIn(kSeaX, kSeaY);
            RunUntil([] { return false; }, 30);
            // Bait taken where the lure hangs: before the next cast the player sails back a little along the
            // Dezavavo's lap (the boat lies towards its right end), away from the fish that took it.
            if (stolen && !m_landedAt)
            {
                PushKey(true, SDLK_a);
                RunUntil([] { return false; }, kSailBack);
                PushKey(false, SDLK_a);
                RunUntil([] { return std::abs(Number("Keeper", "hspeed")) < 0.05; }, 600);
            }
        }
    }

    // The nearest fish of the class above the one on the hook (the one that could take it off the Huge Hook), its
    // distance from the lure.
    static double NearestLarger(CInstance* hooked)
    {
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y"), size = Number(hooked, "size");
        const pwl::Value fish = Object_Find("Fish");
        const int32_t n = Builtin("instance_number", nullptr, {fish}).int32();
        double nearest = 1e9;
        for (int32_t i = 0; i < n; ++i)
        {
            CInstance* f = Instance_Find(Builtin("instance_find", nullptr, {fish, i}).int32());
            if (f && Number(f, "size") == size + 1)
                nearest = std::min(nearest, std::hypot(Number(f, "x") - lx, Number(f, "y") - ly));
        }
        return nearest;
    }

    // The Dezavavo reeled up as a player watching the water does: on the Huge Hook a fish a class larger takes the
    // catch as the Dezavavo took the small fish (a Tik_Tik swimming its home water, which the line crosses), so the
    // reel waits while one swims near.
    void ReelWarily(CInstance* dezavavo)
    {
        bool reeling = false;
        for (int32_t n = 0; n < kDezavavoFrames && Driver().Running(); ++n)
        {
            const double f = Number("Lure", "fish");
            if (Number("Lure", "state") != kInWater || !(f > 0) || Instance_Find(int32_t(f)) != dezavavo) break;
            const double near = NearestLarger(dezavavo);
            const bool reel = reeling ? near > kWary : near > kWaryBack;
            if (reel != reeling) road_game::PushButton(reel, kSeaX, kSeaY);
            reeling = reel;
            RunUntil([] { return false; }, 1);
        }
        if (reeling) road_game::PushButton(false, kSeaX, kSeaY);
    }

    CInstance* m_small = nullptr;
    std::string m_smallWasName;
    int32_t m_hookBoughtAt = 0, m_hooksBought = 0, m_dezavavoAt = 0, m_landedAt = 0;
    double m_onTheBoat = 0;
    bool m_ateTheSmallFish = false, m_hadHook = false, m_hookOnAtBite = false;
};

TEST_F(DezavavoPlayThrough, TheDezavavoEatsASmallFishOnTheHugeHookAndIsHookedInItsPlace)
{
    if (!HasRecording(kDezavavoRecording))
        GTEST_SKIP() << "no recording in " << kDezavavoRecording << " (scripts/record-road records one)";
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:30:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(kDezavavoSlot);
    ASSERT_TRUE(PlayOrReplay(
        kDezavavoRecording, "tricks-dezavavo.rec", [&] { Play(); }, kDezavavoFrames));
    ASSERT_TRUE(Driver().Running());

    EXPECT_EQ(Number("Keeper", "level"), 40) << "the slot's level";
    ASSERT_GT(m_hookBoughtAt, 0) << "the Huge Hook is bought";
    ASSERT_GT(m_dezavavoAt, m_hookBoughtAt) << "the world's Dezavavo is hooked";
    EXPECT_TRUE(m_hookOnAtBite) << "on the Huge Hook";
    EXPECT_TRUE(m_ateTheSmallFish) << "in the place of the small fish it ate off the hook";
    ASSERT_GT(m_landedAt, m_dezavavoAt) << "it is landed";
    EXPECT_GE(m_onTheBoat, 1) << "onto the boat";
    EXPECT_EQ(Number("Keeper", "dollars"), 40000 - 5000 * m_hooksBought) << "each Huge Hook paid at its price";

    const int32_t differ = road_game::CompareWithStored(kDezavavoPicture);
    EXPECT_GE(differ, 0) << "the shot and the stored picture have one size";
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace tricks_playthrough
