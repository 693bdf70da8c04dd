// The shark played back in the real game: the game's own data file in the offscreen window, a recorded player who
// starts from a slot saved out at sea on the great boat, above the western end of the shark's route, and casts and
// reels with the left button. The first rod carries the Sinker and the player wears the Explorer hat, so the lure
// sinks to the depth where the world's shark hunts. A fish bites, the shark comes by and grabs the catch, carries lure
// and catch to its drop, eats the catch there, and the player is told "Huge Hook unlocked!". The player buys the Huge
// Hook in the lure shop and casts with it on the line and a medium bait (a small catch kept on the hook and cast out
// again), let down as the shark comes by on the sonar: a medium fish takes the bait, the shark swallows it, is hooked
// itself, and the player reels it in and lands it on the first rod. A cast that loses its bait is reeled in and cast
// again; for a new medium bait the player sails in to the jetty, where a fish of the schools takes the lure at once,
// and back out with it on the hook. Which fish comes to the bait first is the world's chance: each cast ends in one of
// these steps, for a bounded number of casts.
//
// With PW_WRITE_GOLDENS=1 in the environment (scripts/record-road sets it) the test plays the scripted player itself
// while recording, and writes the recording and the pictures into tests/Road/data/ (look at them before committing).
#include "Road/PlayerClicks.h"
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

namespace huge_shark_playthrough
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/shark.rec";
const char* const kCarryPicture = "shark-carry.png";
const char* const kUnlockPicture = "shark-unlocked.png";
constexpr int32_t kMaxFrames = 120000;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr double kInWater = 2, kHooked = 3, kCaught = 4, kSpecial = 7;
// Where the slot was saved (the Keeper's x): the shark's route turns here, down where the Sinker and the hat take the
// lure; the lure's speed out to sea at the let-go of the short casts that drop it under the rod tip.
constexpr double kOutAt = 17130, kShortCast = 1.5;
// Where the boat stops at the shore's end of its range: at the jetty, over its schools.
constexpr double kJettyX = 1001;
// Money for sixteen Huge Hooks: the large fish down there steal many a medium bait off a Huge Hook before a medium
// fish or the shark comes, and a shark may be lost off the line.
constexpr double kDollars = 81000;

// The slot: level 40 on the great boat (boat 6) at `x`, the first rod with the Sinker (upgrade 16) in its first slot,
// the Explorer hat worn (hat 25: the Sinker goes deeper), the lure shop open, the Huge Hook (attachment 3) still locked
// and the money for it.
std::string SeaSlot(double x)
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\ndollars=\"" +
           std::to_string(kDollars) + "\"\nxPos=\"" + std::to_string(x) +
           "\"\nboat=\"6.000000\"\ngear=\"25.000000\"\n[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\n"
           "icon_Catalog=\"1.000000\"\nicon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nrod0=\"1.000000\"\n"
           "lure0=\"1.000000\"\nlure1=\"1.000000\"\nlure2=\"-1.000000\"\nlure3=\"-1.000000\"\nlure4=\"-1.000000\"\n"
           "lure5=\"-1.000000\"\nboat6=\"1.000000\"\n[Hatalog]\nhat25=\"1.000000\"\n[Upgrades]\nupg00=16\n";
}

class HugeSharkPlayThrough : public road_game::RoadPlayBack
{
  protected:
    static CInstance* Shark(int32_t n) { return Instance_FindNth(nullptr, nullptr, Object_Find("Shark"), n); }
    // The shark in `state`, or the one the lure holds (state < 0); null when there is none.
    static CInstance* SharkThat(double state)
    {
        for (int32_t n = 0; CInstance* s = Shark(n); ++n)
            if (state < 0 ? Number("Lure", "fish") == Number(s, "id") : Number(s, "state") == state) return s;
        return nullptr;
    }

    void Watch() override
    {
        if (m_roadFrames == 1) m_unlocksBefore = Count("Message_HugeHookUnlocked");
        if (Count("BigHook") > 0) m_bought = true;
        // The first landing after the purchase: the hook rides on the line.
        if (LureLanded() && m_bought && !m_landedSinceBought)
        {
            m_landedSinceBought = true;
            m_hookOnTheLine = Count("BigHook") > 0;
        }
        if (Count("LureCard") > 0 && m_dollarsInShop < 0) m_dollarsInShop = Number("Keeper", "dollars");
        if (Count("BigHook") > 0 && m_dollarsAfterHook < 0) m_dollarsAfterHook = Number("Keeper", "dollars");
        if (!m_bought && !m_carryAt && Number("Lure", "hookedFishSize") > 0)
            if (CInstance* carrier = SharkThat(kSpecial))
            {
                m_carryAt = m_roadFrames;
                m_carried = Number("Lure", "hookedFishSize");
                m_shark = carrier;
            }
        if (m_carryAt && m_roadFrames == m_carryAt + 25) Builtin("screen_save", nullptr, {kCarryPicture});
        if (m_carryAt && !m_unlockAt && Count("Message_HugeHookUnlocked") > m_unlocksBefore) m_unlockAt = m_roadFrames;
        // Messages queue: the picture is taken once the unlock is the one shown.
        if (m_unlockAt && !m_unlockShownAt)
        {
            CInstance* shown = First("Message");
            if (shown && Number(shown, "object_index") == Object_Find("Message_HugeHookUnlocked"))
                m_unlockShownAt = m_roadFrames;
        }
        if (m_unlockShownAt && m_roadFrames == m_unlockShownAt + 20) Builtin("screen_save", nullptr, {kUnlockPicture});
        // On the Huge Hook: the live bait on the line the moment before a shark takes it.
        if (m_bought && !m_hookedAt)
        {
            if (CInstance* shark = SharkThat(-1))
            {
                m_hookedAt = m_roadFrames;
                m_shark = shark;
                m_baitTaken = m_liveBait;
            }
            else
                m_liveBait = Number("Lure", "hookedFishSize");
        }
        if (m_hookedAt && !m_caughtAt && Number(m_shark, "state") == kCaught)
        {
            m_caughtAt = m_roadFrames;
            m_rod = Number("Rod", "rod_id");
        }
        // Off the hook before it was landed (the line broke): the next shark taken on a Huge Hook counts afresh.
        if (m_hookedAt && !m_caughtAt && Number(m_shark, "state") != kHooked)
        {
            m_hookedAt = 0;
            ++m_lost;
        }
    }

    // Reels the line in and takes a catch off the hook with a click before the rod casts again. A cast that never
    // reached the water (the lure taken back in flight) leaves nothing to reel in: a press now would cast again.
    void ReelInAndUnhook(int32_t most)
    {
        if (AtRest()) return;
        ReelIn(kSeaX, kSeaY, most);
        if (Number("Lure", "hookedFishSize") == 0) return;
        RunUntil([] { return false; }, 60);
        road_game::PushButton(true, kSeaX, kSeaY);
        RunUntil([] { return false; }, 5);
        road_game::PushButton(false, kSeaX, kSeaY);
        RunUntil([] { return Number("Lure", "hookedFishSize") == 0; }, 300);
        RunUntil([] { return false; }, 30);
    }
    // True when the cast can't bring what the player waits for: the line back at the rod, the bait gone with nothing
    // on the hook, a catch too big for a shark to take, or (on the Huge Hook) a shark carrying the catch away.
    static bool Spoilt()
    {
        const double hooked = Number("Lure", "hookedFishSize");
        if (Number("Lure", "state") == 0) return true;
        if (hooked == 0 && Number("Lure", "size") <= 0) return true;
        if (hooked > 2 && !SharkThat(-1)) return true;
        return Count("BigHook") > 0 && SharkThat(kSpecial) != nullptr;
    }
    static bool AtRest() { return Number("Rod", "state") == 0 && Number("Lure", "state") == 0; }
    // What the next landing puts on a bare hook: a medium bait, or a small catch kept on the hook that turns into one.
    static bool MediumBaitReady()
    {
        const double hooked = Number("Lure", "hookedFishSize");
        return hooked == 1 || (hooked == 0 && Number("Lure", "size") == 2);
    }
    // A short cast that drops the lure under the rod tip, and the wait with the line out until `done` or the cast is
    // spoilt.
    void CastAndWait(const std::function<bool()>& done)
    {
        RunUntil([] { return AtRest(); }, 300);
        CastOutAt(kSeaX, kSeaY, kShortCast);
        RunUntil([] { return Number("Lure", "state") != 0; }, 60);
        RunUntil([&] { return done() || Spoilt(); }, kWait);
    }

    // Watches the sonar until the shark swims within kSharkNear of where the short cast drops the lure (kDropAhead
    // right of the boat), at most kSharkWait frames. Every large fish down there takes a medium bait or a medium fish
    // hooked on the Huge Hook as the shark does, and they swim under the boat all the time: a medium bait let down
    // while the shark was away at the far end of its route was taken by a Geiger, a Santu, a Brimble or a Conga cast
    // after cast, while one let down as the shark comes by is hooked by a medium fish that the shark reaches first.
    // The bait sinks to the shark's depth in some 900 frames: let down only once the shark was within 1500, it met
    // the shark at the bottom bare (the shark eats a bare bait) or a Tik_Tik, a Tiger_Shark, a Trumble or a Brimble
    // on the way down, Huge Hook after Huge Hook; let down from 3500, it lies at the bottom long enough before the
    // shark comes for a medium fish there (a Lumos) to take it.
    void WaitForTheShark()
    {
        const auto far = []
        {
            CInstance* shark = Shark(0);
            return !shark || std::abs(Number(shark, "x") - Number("Keeper", "x") - kDropAhead) > kSharkNear;
        };
        for (int32_t waited = 0; far() && waited < kSharkWait && Driver().Running(); waited += 10)
            RunUntil([] { return false; }, 10);
        std::printf("the shark near: frame %d\n", m_roadFrames);
    }

    // Sails with `key` held until `there` (at most `most` frames), and lets the boat come to rest.
    void Sail(SDL_Keycode key, const std::function<bool()>& there, int32_t most)
    {
        road_game::PushKey(true, key);
        RunUntil(there, most);
        road_game::PushKey(false, key);
        RunUntil([] { return std::abs(Number("Keeper", "hspeed")) < 0.05; }, 300);
        RunUntil([] { return false; }, 10);
    }
    // Sails in to the jetty with A held, casts among the schools under the jetty's end (their fish are small, and
    // one of them takes the lure at once) until a small fish is on the hook, reels it in on the hook (for at most
    // kJettyCasts casts) and sails back out to the shark's water with D held.
    void FetchASmallCatch()
    {
        Sail(
            SDLK_a, [] { return Number("Keeper", "x") <= kJettyX; }, kSailFrames);
        for (int32_t cast = 0; cast < kJettyCasts && Number("Lure", "hookedFishSize") != 1 && Driver().Running();
             ++cast)
        {
            RunUntil([] { return AtRest(); }, 300);
            CastOutAt(kSeaX, kSeaY);
            RunUntil([] { return Number("Lure", "state") != 0; }, 60);
            RunUntil([] { return Number("Lure", "hookedFishSize") > 0 || Spoilt(); }, kWait);
            if (Number("Lure", "hookedFishSize") == 1 && Number("Lure", "state") == kInWater)
                ReelIn(kSeaX, kSeaY, 2000);
            else
                ReelInAndUnhook(2000);
        }
        std::printf("at the jetty: frame %d, x %g, hooked %g\n", m_roadFrames, Number("Keeper", "x"),
                    Number("Lure", "hookedFishSize"));
        Sail(
            SDLK_d, [] { return Number("Keeper", "x") >= kOutAt; }, kSailFrames);
        std::printf("back out: frame %d, x %g\n", m_roadFrames, Number("Keeper", "x"));
    }

    // The scripted player (recording only), for a bounded number of casts: casts left out until a shark has carried a
    // catch to its drop; then the Huge Hook from the lure shop (again when it has worn out on a cast that came to
    // nothing or lost its shark, while the money lasts), cast only with a medium bait (the catch the shark dropped, or
    // a small catch fetched from the jetty) and only as the shark comes by, until a shark is hooked; then the reel,
    // again and again while the shark is on the line, until it is landed.
    void Play()
    {
        ReachTheRoad(kSeaX, kSeaY);
        for (int32_t cast = 0; cast < kCasts && !m_unlockShownAt && Driver().Running(); ++cast)
        {
            CastAndWait([&] { return m_unlockShownAt && m_roadFrames > m_unlockShownAt + 30; });
            std::printf("cast %d: frame %d, carried at %d, unlock shown at %d\n", cast, m_roadFrames, m_carryAt,
                        m_unlockShownAt);
            ReelInAndUnhook(2000);
        }
        road_game::PlayerClicks clicks([this](int32_t n) { RunUntil([] { return false; }, n); }, kSeaX, kSeaY);
        for (int32_t turn = 0; turn < kTurns && !m_caughtAt && Driver().Running(); ++turn)
        {
            if (m_hookedAt)
            {
                ReelInAndUnhook(5000);
                std::printf("reeled the hooked shark: frame %d, landed at %d, lost %d\n", m_roadFrames, m_caughtAt,
                            m_lost);
                continue;
            }
            // A bare hook carries a small bait that every larger fish out here steals (and the small fish about
            // the shark's water are soon eaten): without a medium bait the player sails in to the jetty for a small
            // catch, to be medium bait at the next landing (a medium bait kept from a cast is as good).
            if (!MediumBaitReady())
            {
                FetchASmallCatch();
                continue;
            }
            if (Count("BigHook") == 0)
            {
                clicks.OpenShop("icon_Lures", "LureMenu");
                clicks.ClickOn(clicks.With("LureCard", "item_id", kHugeHook));
                RunUntil([] { return false; }, 20);
            }
            if (Count("BigHook") == 0) break;
            WaitForTheShark();
            CastAndWait([&] { return m_hookedAt && m_roadFrames > m_hookedAt + 30; });
            std::printf("cast %d on the Huge Hook: frame %d, hooked at %d\n", turn, m_roadFrames, m_hookedAt);
            if (!m_hookedAt) ReelInAndUnhook(2000);
        }
        std::printf("landed at %d: frame %d, %d frames recorded\n", m_caughtAt, m_roadFrames,
                    Input_Recorder().FrameCount());
        EXPECT_LE(Input_Recorder().FrameCount(), kMaxFrames) << "the replay would stop before the recording's end";
    }

    int32_t m_carryAt = 0, m_unlockAt = 0, m_hookedAt = 0, m_caughtAt = 0, m_unlocksBefore = 0, m_unlockShownAt = 0,
            m_lost = 0;
    static constexpr int32_t kHugeHook = 3, kCasts = 40, kTurns = 60, kWait = 1500, kJettyCasts = 5,
                             kSailFrames = 12000, kSharkWait = 8000;
    static constexpr double kDropAhead = 200, kSharkNear = 3500;
    double m_rod = -1, m_dollarsInShop = -1, m_dollarsAfterHook = -1, m_carried = 0, m_liveBait = 0, m_baitTaken = 0;
    bool m_hookOnTheLine = false, m_bought = false, m_landedSinceBought = false;
    CInstance* m_shark = nullptr;
};

TEST_F(HugeSharkPlayThrough, ASharkCarriesACatchToItsDropAndIsLandedOnTheHugeHook)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    // Noon: the light of the day, whatever the wall clock says, and day for the longest play (at minute 51 night
    // falls for a player of level 16 and more).
    SetCalendar(Run_ParseUtcInstant("2026-03-10T12:00:00Z").value_or(0));
    ASSERT_TRUE(StartGame());
    road_game::SaveTheSlot(SeaSlot(kOutAt));
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "shark.rec", [&] { Play(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    ASSERT_GT(m_carryAt, 0) << "a shark grabs the hooked fish";
    EXPECT_TRUE(m_carried == 1 || m_carried == 2) << "a small or medium catch, without the Huge Hook on the line";
    ASSERT_GT(m_unlockAt, 0) << "at its drop the Huge Hook is unlocked";
    ASSERT_GT(m_unlockShownAt, 0) << "and the player is told";
    EXPECT_EQ(m_dollarsInShop, kDollars) << "the slot's money when the lure shop opens";
    EXPECT_EQ(m_dollarsAfterHook, m_dollarsInShop - 5000) << "the Huge Hook's price";
    EXPECT_TRUE(m_hookOnTheLine) << "the bought hook rides on the line for the next cast";
    ASSERT_GT(m_hookedAt, 0) << "on the Huge Hook the shark takes the medium fish and is hooked";
    EXPECT_EQ(m_baitTaken, 2) << "a medium fish was on the hook the moment before";
    ASSERT_GT(m_caughtAt, 0) << "and is landed";
    EXPECT_EQ(m_rod, 0) << "on the first rod";

    for (const char* picture : {kCarryPicture, kUnlockPicture})
    {
        const int32_t differ = road_game::CompareWithStored(picture);
        EXPECT_GE(differ, 0) << picture << ": the shot and the stored picture have one size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << picture << ": pixels that differ from the stored picture";
    }
}

} // namespace huge_shark_playthrough
