// The scripted newcomer: a new player's first minutes of the game (ten in the test, twenty with
// PW_NEWCOMER_MINUTES=20), played from an empty save area through the title screen and Classic (chosen by mouse), on
// the null device at the room speed with the game's own thinning and activation (no instance is kept active by the
// test). The player casts as a person does (press, let go in the forward swing), waits for a bite, reels, sells the
// catch with S (or keeps a cheap one on the hook as bait for a cast or two when the quest asks for a bigger fish),
// takes the quest the New Quest button offers and buys the first rod once the rod shop opens and the wallet holds its
// price. The wall clock runs with the game's clock, so fish that were caught come back on their timers; each frame's
// work takes half its budget and every sleep wakes late, as on a busy machine that keeps up. It prints what a newcomer
// meets (casts, bites and catches a minute, the longest stretch without a bite, the species caught, the level and money
// at minutes 1, 5, 10 and 20, the thinnings, the lowest `fps`) and checks that the casts land, fish bite and are sold
// as often as the first casts' water promises (a catch every two minutes, no five minutes without a bite, four species,
// the rod shop within ten minutes), and that the steady 60 reads 60 and thins nothing. Two starts: the random numbers
// are seeded from the clock.
#include "Road/RealGame.h"

#include "Base/Pacing.h"
#include "Host/Clock/Clock.h"
#include "Input/IO_Input.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace compat_test;

namespace newcomer_test
{

constexpr int32_t kSecond = 60, kMinute = 60 * kSecond;
// Ten minutes a start in the test; PW_NEWCOMER_MINUTES=20 plays the newcomer's first twenty.
const int32_t kPlayed =
    (std::getenv("PW_NEWCOMER_MINUTES") ? std::max(1, std::atoi(std::getenv("PW_NEWCOMER_MINUTES"))) : 10) * kMinute;

// A start: the calendar's instant and how far the game's clock has run before the game starts (the seed of the random
// numbers the game draws from the clock).
struct Opening
{
    const char* name;
    int64_t utc;
    int64_t clockAhead;
};
// A calm spring Tuesday at ten in the morning, and a calm Thursday afternoon in May (no storm, no night below level
// 16, no calendar fish of their own).
constexpr Opening kTuesdayMorning{"TuesdayMorning", 1773136800, 0};
constexpr Opening kThursdayAfternoon{"ThursdayAfternoon", 1779975600, 7654321};

// The wall clock of the run: the calendar's instant, run on by the game's own clock from the start.
int64_t g_wallStart = 0, g_clockAtStart = 0;
int64_t RunningWallClock()
{
    return g_wallStart + (Host::NowMicroseconds() - g_clockAtStart) / 1000000;
}

// What the newcomer met.
struct Bite
{
    int32_t frame;
    std::string species;
};
struct Moment
{
    double level = -1, dollars = -1;
};

class Newcomer : public Run
{
  protected:
    void TearDown() override
    {
        Run::TearDown();
        Host::SetWallClock(nullptr);
    }

    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Number(CInstance* i, const char* name)
    {
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return v.undefined() ? -1 : v.real();
    }
    static double Number(const char* object, const char* name) { return Number(First(object), name); }
    static std::string NameOf(CInstance* fish)
    {
        const pwl::Value toName = Builtin("asset_get_index", nullptr, {"fish_object_to_name"});
        return Builtin("script_execute", fish, {toName, Get(fish, "object_index")}).text();
    }
    // Fish landed over the whole game (the Keeper's statistics).
    static double Landed()
    {
        CInstance* keeper = First("Keeper");
        return keeper ? Builtin("array_get", keeper, {Get(keeper, "counter"), 2}).real() : 0;
    }

    // One frame, watched: a new fish on the hook is a bite, a rise of the landed count a catch. The frame's work takes
    // half its budget, and every sleep between frames wakes a little late, as on a busy machine that keeps up.
    void Frame()
    {
        Driver().Clock().Advance(kWork);
        Frames(1);
        if (m_played < 0) return;
        ++m_played;
        if (m_played > 3 * kSecond) m_slowest = std::min(m_slowest, g_FrameLoop.fps);
        const double hooked = Number("Lure", "fish");
        if (hooked > 0 && hooked != m_lastHooked)
            if (CInstance* fish = Instance_Find(int32_t(hooked)); fish && Number(fish, "state") == 3)
            {
                m_lastHooked = hooked;
                m_hookedName = NameOf(fish);
                m_bites.push_back({m_played, m_hookedName});
            }
        const double landed = Landed();
        if (landed > m_landed)
        {
            m_catches.push_back({m_played, m_hookedName});
            m_landed = landed;
        }
        for (int32_t minute : {1, 5, 10, 20})
            if (m_played == minute * kMinute) m_at[minute] = {Number("Keeper", "level"), Number("Keeper", "dollars")};
    }
    void RunUntil(const std::function<bool()>& done, int32_t most)
    {
        for (int32_t n = 0; n < most && Driver().Running() && !done(); ++n)
            Frame();
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }
    bool Playing() { return Driver().Running() && m_played < kPlayed; }

    // The pointer rests over the sea, away from the HUD (the null device's window is 640 x 480).
    static constexpr int32_t kSeaX = 320, kSeaY = 240;
    void Press() { IO_OnMouseDown(1, kSeaX, kSeaY); }
    void Release() { IO_OnMouseUp(1, kSeaX, kSeaY); }
    void Key(int32_t key)
    {
        IO_OnKeyDown(key, false);
        Wait(2);
        IO_OnKeyUp(key);
        Wait(1);
    }
    // Points at an instance and clicks it, then points back at the sea.
    bool ClickOn(CInstance* i)
    {
        int32_t x = 0, y = 0;
        if (!i || !road_game::PointAtInstance(
                      i, x, y, [this](int32_t n) { Wait(n); }, [](int32_t px, int32_t py) { IO_OnMouseMove(px, py); }))
            return false;
        Wait(1);
        IO_OnMouseDown(1, x, y);
        Wait(2);
        IO_OnMouseUp(1, x, y);
        Wait(2);
        IO_OnMouseMove(kSeaX, kSeaY);
        Wait(1);
        return true;
    }

    // The title screen, then Classic by mouse in the mode menu of a new game.
    bool StartAsANewcomer(const Opening& start)
    {
        m_chooseClassic = false;
        SetCalendar(start.utc);
        Driver().Clock().Advance(start.clockAhead);
        g_wallStart = start.utc;
        g_clockAtStart = Host::NowMicroseconds();
        Host::SetWallClock(&RunningWallClock);
        if (!Run::Start(road_game::ReadBytes(PW_DATA_WIN))) return false;
        Driver().Clock().SetLateWake(kLateWake);
        const int32_t sea = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == sea && Count("GM_Classic") > 0; }, 1200);
        Wait(40);
        if (!ClickOn(First("GM_Classic"))) return false;
        RunUntil([] { return Count("GameModeMenu") == 0; }, 30);
        if (Count("GameModeMenu") > 0 || Number("Keeper", "RealismMode") != 0) return false;
        m_played = 0;
        return true;
    }

    // The New Quest button, once it has slid in and settled, with no quest running.
    void TakeAQuestOffered()
    {
        CInstance* icon = First("icon_NewQuest");
        if (!icon || Number("Keeper", "level") < 1 || Count("Quest") > 0) return;
        if (Number(icon, "visible") < 0.5 || Number(icon, "hidden") > 0.5) return;
        RunUntil([&] { return std::abs(Number(icon, "x") - Number(icon, "ORIGIN_X")) < 0.5; }, 120);
        if (ClickOn(icon)) m_quests.push_back(m_played);
        Wait(30);
    }
    // The first rod the shop sells, once the shop is open and the wallet holds its price.
    void BuyTheFirstRod()
    {
        CInstance* rods = First("RodData");
        if (m_boughtRod >= 0 || !rods || Number(First("icon_Rods"), "unlocked") < 0.5) return;
        const double price = Builtin("array_get", rods, {Get(rods, "cost"), 1}).real();
        if (Number("Keeper", "dollars") < price || Number("Rod", "state") != 0) return;
        if (!ClickOn(First("icon_Rods"))) return;
        RunUntil([] { return Count("RodMenu") > 0 && Number("RodMenu", "done_spawning") > 0.5; }, 200);
        Wait(30);
        for (int32_t n = 0; CInstance* card = Instance_FindNth(nullptr, nullptr, Object_Find("RodCard"), n); ++n)
            if (Number(card, "item_id") == 1)
            {
                ClickOn(card);
                break;
            }
        RunUntil([] { return Count("Handler") == 0; }, 120);
        if (Count("Handler") > 0) Key(8); // Backspace closes a shop that did not sell
        Wait(30);
        if (Number("Rod", "rod_id") == 1) m_boughtRod = m_played;
    }

    // A quest for a fish bigger than the one on the hook: a cheap catch stays on the hook as bait for the next cast.
    // The bait is lost whether or not the quest's fish takes it, so a player gambles only a catch worth less than half
    // the fish it is bait for, and sells a dearer one (a Roundfin is worth nearly a Mustardfish).
    bool KeepAsBait()
    {
        CInstance* quest = First("Quest");
        if (!quest || Number(quest, "complete") > 0.5) return false;
        const pwl::Value wanted = Get(quest, "fish");
        if (!wanted.text() || Object_Find(wanted.text()) < 0) return false;
        CInstance* kind = First(wanted.text());
        CInstance* hooked = Number("Lure", "fish") > 0 ? Instance_Find(int32_t(Number("Lure", "fish"))) : nullptr;
        return kind && hooked && Number(kind, "size") > Number("Lure", "hookedFishSize") &&
               Number("Lure", "hookedFishSize") > 0 && 2 * Number(hooked, "BASE_VALUE") < Number(kind, "BASE_VALUE");
    }

    // One cast: the button held through the backswing and let go as the rod comes forward (the further forward, the
    // faster the lure is moving out to sea); a wait for a bite, at most `patience` frames; the reel; the sale.
    void Cast(double release, int32_t patience)
    {
        RunUntil([] { return Number("Rod", "state") == 0 && Number("Lure", "state") == 0; }, 10 * kSecond);
        Press();
        RunUntil([&] { return Number("Rod", "state") == 2 && Number("Lure", "hspeed") > release; }, 200);
        Release();
        RunUntil([] { return Number("Rod", "state") != 1 && Number("Rod", "state") != 2; }, 200);
        RunUntil([] { return Number("Lure", "state") != 1; }, 10 * kSecond);
        if (Number("Lure", "state") == 0) return; // nothing flew
        ++m_casts;
        const double bites = double(m_bites.size());
        RunUntil([&] { return double(m_bites.size()) > bites || Number("Lure", "state") == 0; }, patience);
        if (Number("Lure", "state") != 0)
        {
            Press();
            RunUntil([] { return Number("Lure", "state") == 0; }, 90 * kSecond);
        }
        Release();
        RunUntil([] { return Number("Rod", "state") == 0; }, 5 * kSecond);
        Wait(10);
        SellWhatHangsAtTheRod(true);
    }
    // A fish on the hook at the rod is sold with S (a fish can take the lure as it dips under the jetty on the
    // backswing, too), unless it is bait for the quest's fish: a small catch goes out as bait, but once a few casts
    // in a row have brought back only small fish (each taking the bait and losing it) the newcomer sells the catch.
    void SellWhatHangsAtTheRod(bool afterACast = false)
    {
        if (Number("Lure", "fish") <= 0 || Number("Lure", "state") != 0) return;
        if (KeepAsBait() && m_baitCasts < kBaitCasts)
        {
            m_baitCasts += afterACast;
            return;
        }
        m_baitCasts = 0;
        Key('S');
        RunUntil([] { return Number("Wallet", "dollars") == Number("Keeper", "dollars"); }, 300);
    }

    void Play()
    {
        IO_OnMouseMove(kSeaX, kSeaY);
        // Where a newcomer lets go varies from cast to cast.
        const double releases[] = {3, 6, 2, 4.5, 8};
        for (int32_t k = 0; Playing(); ++k)
        {
            SellWhatHangsAtTheRod();
            TakeAQuestOffered();
            BuyTheFirstRod();
            Cast(releases[k % 5], 25 * kSecond);
        }
    }

    // The longest stretch of the played frames without a bite.
    int32_t LongestWithoutABite() const
    {
        int32_t longest = 0, last = 0;
        for (const Bite& b : m_bites)
        {
            longest = std::max(longest, b.frame - last);
            last = b.frame;
        }
        return std::max(longest, m_played - last);
    }
    void Report(const Opening& start) const
    {
        std::map<std::string, int32_t> species;
        for (const Bite& c : m_catches)
            ++species[c.species];
        std::printf("newcomer %s: %d casts, %zu bites, %zu catches in %.1f minutes (%.2f a minute); longest without a "
                    "bite %.1f s; %d thinnings, fps at least %d\n",
                    start.name, m_casts, m_bites.size(), m_catches.size(), m_played / double(kMinute),
                    m_catches.size() / (m_played / double(kMinute)), LongestWithoutABite() / double(kSecond),
                    m_thinnings, m_slowest);
        for (const auto& [name, n] : species)
            std::printf("  %s x%d\n", name.c_str(), n);
        for (const auto& [minute, m] : m_at)
            std::printf("  minute %d: level %g, $%g\n", minute, m.level, m.dollars);
        std::printf("  first quest at %.1f min, first rod at %.1f min\n",
                    m_quests.empty() ? -1.0 : m_quests[0] / double(kMinute),
                    m_boughtRod < 0 ? -1.0 : m_boughtRod / double(kMinute));
        for (const Bite& c : m_catches)
            std::printf("  %.2f %s\n", c.frame / double(kMinute), c.species.c_str());
    }

    static constexpr int64_t kWork = 8000, kLateWake = 900;
    // The casts in a row a newcomer sends a small catch out as bait before selling the next.
    static constexpr int32_t kBaitCasts = 2;
    int32_t m_baitCasts = 0;
    int32_t m_played = -1, m_casts = 0, m_boughtRod = -1, m_thinnings = 0, m_slowest = 1000;
    double m_lastHooked = -1, m_landed = 0;
    std::string m_hookedName;
    std::vector<Bite> m_bites, m_catches;
    std::vector<int32_t> m_quests;
    void PlayFrom(const Opening& opening)
    {
        ASSERT_TRUE(StartAsANewcomer(opening));
        DebugOutput debug; // the loader's own thinning of the slot is behind
        Play();
        ASSERT_TRUE(Driver().Running());
        for (size_t at = debug.text.find("Thinning."); at != std::string::npos;
             at = debug.text.find("Thinning.", at + 1))
            ++m_thinnings;
        Report(opening);
        // The newcomer casts, the fish bite and the catch is landed and sold.
        EXPECT_GT(m_casts, 10);
        EXPECT_GE(m_bites.size(), 1u);
        EXPECT_GE(m_catches.size(), 1u);
        EXPECT_GT(Number("Keeper", "dollars"), 0) << "the catch sold";
        // What the first casts' water promises a newcomer: a catch every two minutes or sooner, never five minutes
        // without a bite, four species, the rod shop (level 2) within ten minutes and the catalogue (level 3)
        // within twenty.
        const double minutes = m_played / double(kMinute);
        EXPECT_GE(double(m_catches.size()), minutes / 2) << "a catch every two minutes";
        EXPECT_LT(LongestWithoutABite(), 5 * kMinute) << "a bite within five minutes, all along";
        std::set<std::string> species;
        for (const Bite& c : m_catches)
            species.insert(c.species);
        EXPECT_GE(species.size(), 4u) << "four species caught";
        if (m_at.count(10))
        {
            EXPECT_GE(m_at[10].level, 2) << "the rod shop within ten minutes";
        }
        if (m_at.count(20))
        {
            EXPECT_GE(m_at[20].level, 3) << "the catalogue within twenty";
        }
        // A steady 60 on a machine that keeps up (each frame's work half its budget, every sleep waking late).
        EXPECT_GE(m_slowest, 60) << "frames that fit their budget read the room speed";
        EXPECT_EQ(m_thinnings, 0) << "a steady 60 thins nothing";
    }

    std::map<int32_t, Moment> m_at;
};

TEST_F(Newcomer, CatchesAndSellsAtASteadySixtyOnATuesdayMorning)
{
    PlayFrom(kTuesdayMorning);
}

TEST_F(Newcomer, CatchesAndSellsAtASteadySixtyOnAThursdayAfternoon)
{
    PlayFrom(kThursdayAfternoon);
}

} // namespace newcomer_test
