// The scripted newcomer: a new player's first minutes of the game (ten in the test, the first hour with
// PW_NEWCOMER_MINUTES=60), played from an empty save area through the title screen and Classic (chosen by mouse), on
// the null device at the room speed with the game's own thinning and activation (no instance is kept active by the
// test), its input given as the mouse and the keys give it. It plays as a person does, calibrated on a person's first
// hour: it looks a while between two casts; it lets go of the button about the moment it learnt for the rod and the
// water (the first cast of each at the moment, later ones a little early or late, so that some land short or cast
// nothing); it reacts to a bite after a person's delay; it fishes mostly where its casts have paid best; it reads
// each shop, the catalogue and a quest taken; it buys the dearest rod it can afford on its first visit of the rod
// shop; and now and then its click on an icon lands beside it, on the sea, which casts. It sells the catch with S (or
// keeps a cheap one on the hook as bait when the quest asks for a bigger fish), takes every quest the New Quest
// button offers and follows it (the water where the README says its fish lives, the rod or lure it asks to buy, the
// cast it asks for, with rockets once the lure shop sells them where the rod's own casts fall short), and buys each rod
// and each rod upgrade once the wallet holds its price, but saves for the Basic Boat before the Quick Rod, which costs
// the same (the README says so). With a new rod it fishes that rod's water: it lets go later in the swing and so lands
// further out, and the lure comes to rest deeper under the rod tip. Once the boat shop is open and the wallet holds the
// Basic Boat's price it buys the boat and sails it with the keys as far out as it goes, lands each catch on the deck
// and sails to the sell hut to sell a full boat; a quest for a fish of the jetty's water brings it home to fish there.
// The wall clock runs with the game's clock, so fish that were caught come back on their timers; each frame's work
// takes `kWork` of its budget and every sleep wakes late, as on a busy machine that keeps up (PW_NEWCOMER_FPS=55: a
// machine a few frames short of the room speed).
//
// It prints what a newcomer meets: per ten minutes the presses, the catches, the species new and in all, the level
// and the money, each level's minute, the purchases, the clicks that missed, the quests and when each was met, the
// longest stretch without a bite and without anything new, the thinnings and the lowest `fps`, and a closing line
// "person: level 8 at minute M, Basic Boat at minute B, longest without anything new S s, quests met within Q min".
// It checks what the first minutes give a player with a margin a fault would break (catches, level and money at
// minute 10, a catch every two minutes, no five minutes without a bite, three species, the rod shop), and over the
// hour (60 minutes) the hour's goals: a catch a minute in every ten minutes, something new in every ten minutes,
// level 8 (the boat shop) by minute 45, the Basic Boat bought within the hour, every quest met within fifteen minutes
// of its offer. Two starts: the game's random numbers are seeded from the clock, the person's from the start
// (PW_NEWCOMER_DAYS_LATER=N plays both N days later, with other numbers: two more starts).
#include "Road/RealGame.h"

#include "Base/Pacing.h"
#include "Host/Clock/Clock.h"
#include "Input/IO_Input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace compat_test;

namespace newcomer_test
{

constexpr int32_t kSecond = 60, kMinute = 60 * kSecond, kTenMinutes = 10 * kMinute;
// Ten minutes a start in the test; PW_NEWCOMER_MINUTES=60 plays the newcomer's first hour.
const int32_t kPlayed =
    (std::getenv("PW_NEWCOMER_MINUTES") ? std::max(1, std::atoi(std::getenv("PW_NEWCOMER_MINUTES"))) : 10) * kMinute;
const bool kTrace = std::getenv("PW_NEWCOMER_TRACE") != nullptr;
// A machine a few frames short of the room speed (PW_NEWCOMER_FPS=55: each frame's work takes longer than its budget,
// so the frame loop runs at that rate).
const int32_t kSlowRate = std::getenv("PW_NEWCOMER_FPS") ? std::atoi(std::getenv("PW_NEWCOMER_FPS")) : 0;
const bool kSlowMachine = kSlowRate > 0 && kSlowRate < 60;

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
// PW_NEWCOMER_DAYS_LATER=N plays each start N days later at the same hour, its game's clock run on N times 1,000,003
// further (other random numbers, another person's hand): more starts for judging a change to the sea, where one
// start's hour is a draw of its numbers. Days that keep the start a weekday of spring keep it calm (1 or 7).
Opening Later(const Opening& start)
{
    const int64_t days = std::getenv("PW_NEWCOMER_DAYS_LATER") ? std::atoi(std::getenv("PW_NEWCOMER_DAYS_LATER")) : 0;
    return {start.name, start.utc + days * 86400, start.clockAhead + days * 1000003};
}

// The wall clock of the run: the calendar's instant, run on by the game's own clock from the start.
int64_t g_wallStart = 0, g_clockAtStart = 0;
int64_t RunningWallClock()
{
    return g_wallStart + (Host::NowMicroseconds() - g_clockAtStart) / 1000000;
}

// The shop's rods and the upgrades a newcomer meets in the first hour.
constexpr int32_t kBasicRod = 0, kGoodRod = 1, kPowerRod = 2, kQuickRod = 3, kRodsInReach = 4;
constexpr int32_t kScouting = 0, kDivingLure = 1, kRisingLure = 2;
constexpr int32_t kRocket = 0, kBomb = 1;
constexpr int32_t kBasicBoat = 1;
const char* const kRodNames[] = {"Basic Rod", "Good Rod", "Power Rod", "Quick Rod", "Great Rod", "Master Rod"};
const char* const kUpgradeNames[] = {"Scouting", "Diving Lure", "Rising Lure"};

// The water under the jetty's end by depth: the shallow water that a basic rod's cast reaches (its lure rests 1260 to
// 1390 under the rod tip), the middle water of the Good Rod's longer casts (to about 1690) and the deep water of the
// Power Rod's (to about 2000).
enum Water
{
    kShallow,
    kMiddle,
    kDeep,
    kWaters
};
// How a newcomer casts each rod: the moment of letting go (the lure's speed along the swing for the basic rod, as a
// first cast goes; the rod's angle in the forward swing, in degrees, for the rods bought), in the order it varies them
// when nothing asks for one water, and the releases that reach each water. A later release lands further out, and the
// lure swings back under the rod tip as it sinks, as deep as the line is long. Measured: the Good Rod's releases rest
// the lure at 1269 (68) to 1693 (36), the Power Rod's at 1350 (64), 1550 (56), 1770 (48) and 1920 to 2005 (44 to
// 36), the Quick Rod's (the fastest swing, 18 degrees a frame, so few moments to choose from) at 1400 (72), 1730 (60)
// and 2190 (52) and further out and deeper still below 44.
struct RodHand
{
    bool byAngle;
    std::vector<double> rotation;
    std::vector<double> water[kWaters];
};
const RodHand kHands[] = {
    {false, {3, 6, 2, 4.5, 8}, {{3, 6, 2, 4.5, 8}, {}, {}}},
    {true, {64, 48, 56, 40, 52, 36}, {{64, 60}, {52, 48, 40, 36}, {}}},
    {true, {64, 44, 56, 40, 48, 36}, {{64}, {56, 48}, {44, 40, 36}}},
    {true, {72, 60, 68, 52, 64, 48}, {{72, 68}, {64, 60}, {56, 52, 48}}},
};

// Where the README sends a player for each fish a quest of the first hour asks for, and a second water with the Quick
// Rod where that rod reaches more of them: its long cast sinks past a second Mustardfish lingering far out (about 1970
// 1700), which no other rod's cast reaches.
struct Haunt
{
    const char* species;
    Water water;
    Water alsoWithTheQuickRod = kWaters; // kWaters: none
};
const Haunt kHaunts[] = {
    {"Cuddlefish", kShallow},
    {"Roundfin", kMiddle},
    {"Swooper", kMiddle},
    {"Gallina", kMiddle},
    {"Mustardfish", kMiddle, kDeep},
    {"Grumper", kDeep},
    {"Kingfish", kDeep},
    {"Queenfish", kDeep},
    {"Tangfin", kDeep},
    {"Cowfish", kDeep},
};

// What the newcomer met.
struct Bite
{
    int32_t frame;
    std::string species;
};
struct Moment
{
    double level = -1, dollars = -1, earned = -1; // earned: the money made from sales since the start
};
struct News
{
    int32_t frame;
    std::string what;
};
struct QuestSeen
{
    int32_t id, offered, met = -1;
    std::string what;
    bool gone = false;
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
    static std::string Text(CInstance* i, const char* name)
    {
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return v.text() ? v.text() : "";
    }
    static double Entry(const char* object, const char* table, int32_t n)
    {
        CInstance* i = First(object);
        return i ? Builtin("array_get", i, {Get(i, table), n}).real() : -1;
    }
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
    static int32_t Rod() { return int32_t(Number("Rod", "rod_id")); }
    static bool Owns(int32_t rod) { return Entry("RodData", "unlocked", rod) > 0.5; }
    static int32_t BestRod()
    {
        int32_t best = 0;
        for (int32_t r = 0; r < 6; ++r)
            if (Owns(r)) best = r;
        return best;
    }
    static double UpgradeIn(int32_t rod, int32_t slot)
    {
        CInstance* data = First("UpgradeData");
        if (!data) return -3;
        return Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {Get(data, "upg"), rod}), slot}).real();
    }
    static bool Fitted(int32_t rod, int32_t kind)
    {
        for (int32_t s = 0; s < 8; ++s)
            if (UpgradeIn(rod, s) == kind) return true;
        return false;
    }
    static int32_t FreeSlot(int32_t rod)
    {
        for (int32_t s = 0; s < 8; ++s)
            if (UpgradeIn(rod, s) == -1) return s;
        return -1;
    }

    // One frame, watched: a new fish on the hook is a bite, a rise of the landed count a catch; a new level, a shop
    // that opens, a new species and the quests' offers and completions are noted.
    void Frame()
    {
        Driver().Clock().Advance(kSlowMachine ? 1000000 / kSlowRate : kWork);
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
                m_hookedValue = Number(fish, "BASE_VALUE");
                m_bites.push_back({m_played, m_hookedName});
            }
        const double landed = Landed();
        if (landed > m_landed)
        {
            m_catches.push_back({m_played, m_hookedName});
            if (kTrace)
            {
                CInstance* quest = Running();
                std::printf("  %.2f landed a %s, life %g; quest progress %g of %g\n", m_played / double(kMinute),
                            m_hookedName.c_str(), Number(Instance_Find(int32_t(m_lastHooked)), "life"),
                            Number(quest, "progress"), Number(quest, "goal"));
            }
            if (m_species.insert(m_hookedName).second) Note("caught the first " + m_hookedName);
            m_landed = landed;
        }
        const double level = Number("Keeper", "level");
        if (level > m_level)
        {
            if (m_level >= 0) Note("level " + std::to_string(int32_t(level)));
            m_level = level;
        }
        for (const char* icon : {"icon_Rods", "icon_Catalog", "icon_Lures", "icon_Boats", "icon_Tools"})
            if (Number(icon, "unlocked") > 0.5 && m_shops.insert(icon).second) Note(std::string(icon + 5) + " opened");
        WatchQuests();
        WatchTheThinning();
        if (kTrace && m_played % kSecond == 0) WatchTheCatalogue();
        if (m_played % kMinute == 0)
            m_at[m_played / kMinute] = {Number("Keeper", "level"), Number("Keeper", "dollars"),
                                        Number("Keeper", "dollarsLifetime")};
    }
    void Note(const std::string& what)
    {
        m_news.push_back({m_played, what});
        if (kTrace) std::printf("  %.2f %s\n", m_played / double(kMinute), what.c_str());
    }
    // A thinning in this frame: how many fish it set aside, how many of them swim in the view and in the square
    // around the camera that the activation brings back in the same frame, and how many fish in the view are still
    // set aside when the frame is drawn.
    void WatchTheThinning()
    {
        if (!m_debug || m_debug->text.size() == m_debugSeen) return;
        const bool thinned = m_debug->text.find("Thinning.", m_debugSeen) != std::string::npos;
        m_debugSeen = m_debug->text.size();
        if (!thinned) return;
        ++m_thinnings;
        const pwl::Value list = Builtin("variable_global_get", nullptr, {"deactivated_fish"});
        const int32_t n = Builtin("ds_list_size", nullptr, {list}).int32();
        const pwl::Value view = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {view}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {view}).real();
        const double cx = Number("Camera", "x"), cy = Number("Camera", "y");
        for (int32_t k = 0; k < n; ++k)
        {
            CInstance* fish = Instance_Find(Builtin("ds_list_find_value", nullptr, {list, k}).int32());
            if (!fish || Number(fish, "deactivated") < 0.5) continue;
            const double x = Number(fish, "x"), y = Number(fish, "y");
            const bool inView = x > vx && x < vx + 1280 && y > vy && y < vy + 720;
            ++m_thin.fish;
            m_thin.inView += inView;
            m_thin.inSquare += std::abs(x - cx) < 2000 && std::abs(y - cy) < 2000;
            m_thin.leftOutOfView += inView && !fish->IsLive();
        }
    }
    // With the trace, once a second: each catalogue entry that became seen without a catch (a fish of it came near
    // the lure lying in the water, or a quest named it), with where the lure lay and where each fish of that species
    // swims; and once a minute, where the fish of the running catch quest swim and what each follows.
    void WatchTheCatalogue()
    {
        CInstance* catalogue = First("CatalogData");
        if (!catalogue) return;
        const pwl::Value counts = Get(catalogue, "count"), names = Get(catalogue, "name");
        const pwl::Value objects = Get(catalogue, "object");
        const auto cell = [](const pwl::Value& table, int32_t c, int32_t k) {
            return Builtin("array_get", nullptr, {Builtin("array_get", nullptr, {table, c}), k});
        };
        const double lx = Number("Lure", "x"), ly = Number("Lure", "y");
        const std::string quested = Running() ? Text(Running(), "fish") : "";
        const int32_t classes = Builtin("array_length", nullptr, {counts}).int32();
        for (int32_t c = 0; c < classes; ++c)
        {
            const int32_t n = Builtin("array_length", nullptr, {Builtin("array_get", nullptr, {counts, c})}).int32();
            for (int32_t k = 0; k < n; ++k)
            {
                const double count = cell(counts, c, k).real();
                const pwl::Value name = cell(names, c, k);
                const std::string species = name.text() ? name.text() : "";
                const bool seenNow = count == 0 && !m_seenEntries.count({c, k}) && m_played > 0;
                if (count >= 0) m_seenEntries.insert({c, k});
                const bool wanted = !quested.empty() && species == quested && m_played % kMinute == 0;
                if (!seenNow && !wanted) continue;
                std::printf("  %.2f %s %s; lure at %.0f %.0f (state %g):", m_played / double(kMinute),
                            seenNow ? "seen a" : "quest fish", species.c_str(), lx, ly, Number("Lure", "state"));
                const int32_t object = cell(objects, c, k).int32();
                for (int32_t m = 0; CInstance* f = Instance_FindNth(nullptr, nullptr, object, m); ++m)
                {
                    const double target = Number(f, "target");
                    CInstance* followed = target >= 0 ? Instance_Find(int32_t(target)) : nullptr;
                    std::printf(" at %.0f %.0f (state %g%s%s)", Number(f, "x"), Number(f, "y"), Number(f, "state"),
                                followed ? ", following a " : "",
                                followed ? Object_GetName(Get(followed, "object_index").int32()) : "");
                }
                std::printf("\n");
            }
        }
    }
    // Every quest running: its offer when first seen, its completion when it reads complete.
    void WatchQuests()
    {
        std::set<int32_t> live;
        for (int32_t n = 0; CInstance* q = Instance_FindNth(nullptr, nullptr, Object_Find("Quest"), n); ++n)
        {
            const int32_t id = Get(q, "id").int32();
            live.insert(id);
            auto seen =
                std::find_if(m_questLog.begin(), m_questLog.end(), [&](const QuestSeen& s) { return s.id == id; });
            if (seen == m_questLog.end())
            {
                m_questLog.push_back({id, m_played, -1, Describe(q)});
                seen = m_questLog.end() - 1;
            }
            // A catch quest learns its fish in the step after it is made.
            if (seen->what.rfind("Catch", 0) == 0) seen->what = Describe(q);
            if (kTrace && seen->offered == m_played - 1)
                std::printf("  %.2f quest: %s\n", m_played / double(kMinute), seen->what.c_str());
            if (seen->met < 0 && Number(q, "complete") > 0.5)
            {
                seen->met = m_played;
                if (kTrace) std::printf("  %.2f quest met: %s\n", m_played / double(kMinute), seen->what.c_str());
            }
        }
        for (QuestSeen& s : m_questLog)
            if (!live.count(s.id)) s.gone = true;
    }
    static std::string Describe(CInstance* q)
    {
        const std::string kind = Object_GetName(Get(q, "object_index").int32());
        const std::string fish = Text(q, "fish");
        if (!fish.empty()) return "catch " + std::to_string(int32_t(Number(q, "goal"))) + " " + fish;
        if (kind == "LureQuest")
            return std::string("buy ") + std::to_string(int32_t(Number(q, "goal"))) + " " +
                   (Number(q, "index") == 1 ? "Rocket" : "Bomb");
        if (kind == "DistQuest" || kind == "DepthQuest")
            return (kind == "DistQuest" ? "cast over " : "sink over ") + std::to_string(Number(q, "goal")) + " m";
        if (kind == "RodQuest") return "unlock the next rod";
        if (kind == "UpgradeQuest") return "buy a rod upgrade";
        return kind;
    }
    // The quest running, if any, and what it asks.
    static CInstance* Running(const char* kind = nullptr)
    {
        for (int32_t n = 0; CInstance* q = Instance_FindNth(nullptr, nullptr, Object_Find("Quest"), n); ++n)
            if (Number(q, "complete") < 0.5 && Number(q, "failed") < 0.5 &&
                (!kind || Object_GetName(Get(q, "object_index").int32()) == std::string(kind)))
                return q;
        return nullptr;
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
    // Points at an instance and clicks it, then points back at the sea. A HUD icon's click misses now and then, as a
    // person's does: it lands beside the icon, on the sea, and that press casts; the person sees the rod swing, reels
    // in what went out and clicks again.
    bool ClickOn(CInstance* i, bool icon = false)
    {
        int32_t x = 0, y = 0;
        if (!i || !road_game::PointAtInstance(
                      i, x, y, [this](int32_t n) { Wait(n); }, [](int32_t px, int32_t py) { IO_OnMouseMove(px, py); }))
            return false;
        if (icon && Chance(kMissedClick) && ClickBeside(x, y)) return ClickOn(i);
        Wait(1);
        IO_OnMouseDown(1, x, y);
        Wait(2);
        IO_OnMouseUp(1, x, y);
        Wait(2);
        IO_OnMouseMove(kSeaX, kSeaY);
        Wait(1);
        return true;
    }
    // A click beside the icon at (x, y) of the screen, on the sea towards the screen's middle, where the game sees no
    // button under the pointer: false (nothing clicked) when every point tried lies on one.
    bool ClickBeside(int32_t x, int32_t y)
    {
        const double away = Uniform(kMissLo, kMissHi);
        for (const double turn : {0.0, 0.6, -0.6, 1.2, -1.2})
        {
            const double heading = std::atan2(360.0 - y, 640.0 - x) + turn;
            const int32_t mx = x + int32_t(std::lround(away * std::cos(heading)));
            const int32_t my = y + int32_t(std::lround(away * std::sin(heading)));
            IO_OnMouseMove(mx, my);
            Wait(1);
            const pwl::Value under =
                Builtin("collision_point", nullptr,
                        {Builtin("device_mouse_x", nullptr, {0}), Builtin("device_mouse_y", nullptr, {0}),
                         Object_Find("Buttons"), false, false});
            CInstance* button = under.real() >= 100000 ? Instance_Find(under.int32()) : nullptr;
            if (button && Number(button, "visible") > 0.5) continue;
            m_pressFrames.push_back(m_played);
            IO_OnMouseDown(1, mx, my);
            Wait(2);
            IO_OnMouseUp(1, mx, my);
            IO_OnMouseMove(kSeaX, kSeaY);
            m_missedClicks.push_back(m_played);
            if (kTrace)
                std::printf("  %.2f a click beside an icon at %d %d cast\n", m_played / double(kMinute), mx, my);
            // The person sees the rod swing and what it let go, and reels it in before clicking again.
            RunUntil([] { return Number("Rod", "state") != 1 && Number("Rod", "state") != 2; }, 200);
            RunUntil([] { return Number("Lure", "state") != 1; }, 10 * kSecond);
            if (Number("Lure", "state") != 0) React();
            if (Number("Lure", "state") != 0)
            {
                Press();
                RunUntil([] { return Number("Lure", "state") == 0; }, 90 * kSecond);
                Release();
            }
            RunUntil([] { return Number("Rod", "state") == 0 && Number("Lure", "state") == 0; }, 10 * kSecond);
            SellWhatHangsAtTheRod();
            Wait(kSecond); // the icons slide back once the rod is at rest
            return true;
        }
        return false;
    }
    static CInstance* CardOf(const char* card, int32_t item, const char* field = "item_id")
    {
        for (int32_t n = 0; CInstance* c = Instance_FindNth(nullptr, nullptr, Object_Find(card), n); ++n)
            if (Number(c, field) == item) return c;
        return nullptr;
    }
    // Runs until a menu has dealt all its cards and they have slid in.
    void WaitForDeal(const char* menu)
    {
        RunUntil([&] { return Count(menu) > 0 && Number(menu, "done_spawning") > 0.5; }, 200);
        Wait(30);
    }
    // Backspace closes whatever shop is still open.
    void CloseTheShop()
    {
        RunUntil([] { return Count("Handler") == 0; }, 60);
        for (int32_t n = 0; n < 3 && Count("Handler") > 0; ++n)
        {
            Key(8);
            Wait(20);
        }
        Wait(20);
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
        m_level = Number("Keeper", "level");
        return true;
    }

    // The New Quest button, once it has slid in and settled, with no quest running.
    void TakeAQuestOffered()
    {
        CInstance* icon = First("icon_NewQuest");
        if (!icon || Number("Keeper", "level") < 1 || Count("Quest") > 0) return;
        if (Number(icon, "visible") < 0.5 || Number(icon, "hidden") > 0.5) return;
        RunUntil([&] { return std::abs(Number(icon, "x") - Number(icon, "ORIGIN_X")) < 0.5; }, 120);
        ClickOn(icon, true);
        Pause(kReadQuestLo, kReadQuestHi); // the quest's row
    }

    // The rod shop, once it is open: the next rod once the wallet holds its price, else an upgrade for the rod in
    // hand (the first one offered that it lacks), once the wallet holds that.
    void Shop()
    {
        if (Number(First("icon_Rods"), "unlocked") < 0.5 || Number("Rod", "state") != 0 || Number("Lure", "state") != 0)
            return;
        LookIntoWhatOpened();
        // The rod shop's first visit, once it opens: the newcomer reads it and buys the dearest rod it can afford.
        if (!m_read.count("RodMenu"))
        {
            FirstLookAtTheRods();
            return;
        }
        // The Quick Rod costs what the Basic Boat costs: told so by the README, the newcomer saves for the boat first.
        const int32_t next = BestRod() + 1;
        if (next < kRodsInReach && (next != kQuickRod || Afloat()) &&
            Number("Keeper", "dollars") >= Entry("RodData", "cost", next))
        {
            BuyRod(next);
            return;
        }
        if (BuyTheBoat()) return;
        // Upgrades belong to the rod they are bought for: none for the basic rod, which the first rod bought replaces.
        if (Rod() == kBasicRod || Rod() != BestRod() || FreeSlot(Rod()) < 0) return;
        for (int32_t kind : {kDivingLure, kScouting, kRisingLure})
        {
            if (Entry("UpgradeData", "unlocks", kind) < 0.5 || Fitted(Rod(), kind)) continue;
            const auto price = m_upgradePrices.find({Rod(), kind});
            if (Number("Keeper", "dollars") < (price == m_upgradePrices.end() ? 300 : price->second)) return;
            BuyUpgrade(kind);
            return;
        }
    }
    void FirstLookAtTheRods()
    {
        if (!OpenShop("icon_Rods", "RodMenu")) return;
        int32_t dearest = -1;
        for (int32_t r = kGoodRod; r < 6; ++r)
            if (Entry("RodData", "unlocked", r) == 0 && Entry("RodData", "cost", r) <= Number("Keeper", "dollars") &&
                (dearest < 0 || Entry("RodData", "cost", r) > Entry("RodData", "cost", dearest)))
                dearest = r;
        if (dearest > 0) ClickOn(CardOf("RodCard", dearest));
        CloseTheShop();
        if (dearest > 0 && Rod() == dearest && Owns(dearest)) Note(std::string("bought the ") + kRodNames[dearest]);
    }
    // The catalogue and the lure shop, once each opens: the newcomer opens it to read what it holds.
    void LookIntoWhatOpened()
    {
        for (const auto& [icon, menu] : {std::pair{"icon_Catalog", "Fishalog"}, std::pair{"icon_Lures", "LureMenu"}})
            if (Number(First(icon), "unlocked") > 0.5 && !m_read.count(menu))
            {
                if (OpenShop(icon, menu)) CloseTheShop();
                m_read.insert(menu); // a menu that never opened is not tried again
            }
    }
    // Opens a shop from its HUD icon, waits until every card is dealt and reads it.
    bool OpenShop(const char* icon, const char* menu)
    {
        if (!ClickOn(First(icon), true)) return false;
        WaitForDeal(menu);
        if (Count(menu) == 0) return false;
        Read(menu);
        return true;
    }
    // Time to read a menu: longer the first time it opens.
    void Read(const char* menu)
    {
        if (m_read.insert(menu).second)
            Pause(kReadFirstLo, kReadFirstHi);
        else
            Pause(kReadLo, kReadHi);
    }
    void BuyRod(int32_t rod)
    {
        if (!OpenShop("icon_Rods", "RodMenu")) return;
        ClickOn(CardOf("RodCard", rod));
        CloseTheShop();
        if (Rod() == rod && Owns(rod)) Note(std::string("bought the ") + kRodNames[rod]);
    }
    // The boat shop, once it is open and the wallet holds the Basic Boat's price: the boat is bought and the newcomer
    // fishes from it from then on.
    bool BuyTheBoat()
    {
        if (Count("Boat") > 0 || Number(First("icon_Boats"), "unlocked") < 0.5 ||
            Number("Keeper", "dollars") < Entry("BoatData", "cost", kBasicBoat))
            return false;
        if (!OpenShop("icon_Boats", "BoatMenu")) return false;
        ClickOn(CardOf("BoatCard", kBasicBoat));
        Wait(30);
        CloseTheShop();
        if (Count("Boat") > 0) Note("bought the Basic Boat");
        return true;
    }
    // The rod shop, the rod in hand (its card opens its upgrade slots), an empty slot, the upgrade's card.
    void BuyUpgrade(int32_t kind)
    {
        const int32_t rod = Rod(), slot = FreeSlot(rod);
        if (!OpenShop("icon_Rods", "RodMenu")) return;
        ClickOn(CardOf("RodCard", rod));
        WaitForDeal("UpgradeSlotMenu");
        ClickOn(CardOf("UpgradeSlot", slot, "slot_id"));
        WaitForDeal("UpgradeMenu");
        // Each row shows only a name and a price: the person rests the pointer on the rows to read what they do.
        m_read.insert("UpgradeMenu");
        Pause(kReadRowsLo, kReadRowsHi);
        if (CInstance* card = CardOf("UpgradeCard", kind, "card_id"))
        {
            const double cost = Number(card, "cost");
            if (cost > 0) m_upgradePrices[{rod, kind}] = cost;
            if (cost > 0 && Number("Keeper", "dollars") >= cost) ClickOn(card);
        }
        Wait(20);
        CloseTheShop();
        if (UpgradeIn(rod, slot) == kind)
            Note(std::string("bought ") + kUpgradeNames[kind] + " for the " + kRodNames[rod]);
    }
    // A hat reeled in on the lure opens the hat menu, which waits for a choice: the newcomer puts the new hat on.
    void WearAHatReeledIn()
    {
        if (Count("GearMenu") == 0) return;
        RunUntil([] { return CardOf("GearCard", 0, "equipped") != nullptr; }, 60);
        Wait(20);
        CInstance* card = CardOf("GearCard", 0, "equipped");
        const std::string hat =
            card ? Object_GetName(Get(Instance_Find(Get(card, "gear").int32()), "object_index").int32())
                 : std::string();
        if (card) ClickOn(card);
        Wait(20);
        if (Count("GearMenu") > 0) Key(8);
        Wait(20);
        if (!hat.empty()) m_hats.push_back({m_played, hat});
        if (kTrace) std::printf("  %.2f put on the %s\n", m_played / double(kMinute), hat.c_str());
    }
    // A lure quest: the lure shop's Rocket or Bomb, once the wallet holds its price. A distance or depth quest that
    // the rod's longest cast falls short of: a Rocket carries the cast out ("cast your bait further").
    void FollowALureQuest()
    {
        CInstance* quest = Running("LureQuest");
        CInstance* far = Running("DistQuest") ? Running("DistQuest") : Running("DepthQuest");
        if ((!quest && !far) || Number(First("icon_Lures"), "unlocked") < 0.5 || Number("Rod", "state") != 0 ||
            Number("Lure", "state") != 0 || Count("Rocket") + Count("Bomb") > 0)
            return;
        // Two longest casts with the rod first, then rockets (a person's longest cast falls short now and then); then
        // the quest waits for a longer rod. A quest taken before the lure shop opens has had its casts with the rod
        // by then: the person who reads the shop as it opens (the Rocket "casts your bait further") buys rockets.
        if (far && (FarTries() < 2 || RocketTries() >= kRocketTries)) return;
        const int32_t item = !quest || Number(quest, "index") == 1 ? kRocket : kBomb;
        if (Number("Keeper", "dollars") < Entry("LureData", "cost", item)) return;
        if (!OpenShop("icon_Lures", "LureMenu")) return;
        ClickOn(CardOf("LureCard", item));
        Wait(20);
        CloseTheShop();
        if (far) ++m_rocketTries[{FarQuest(), Rod()}];
        Note(item == kRocket ? "bought a Rocket" : "bought a Bomb");
    }

    // A quest for a fish bigger than the one on the hook: a cheap catch stays on the hook as bait for the next cast.
    // The bait is lost whether or not the quest's fish takes it, so a player gambles a catch worth less than what the
    // quest's fish brings, its price and the quest's reward, and sells a dearer one (a Cuddlefish, a Swooper or a
    // Roundfin goes out for the first quest's Mustardfish, a Gallina only for a quest that pays $1,000 or more).
    bool KeepAsBait()
    {
        CInstance* quest = Running();
        const Haunt* haunt = QuestWater();
        if (!quest || !haunt || Releases(*haunt).empty()) return false; // bait this rod cannot take there
        if (Afloat() && !AtHome()) return false;                        // the quest's fish lives under the jetty
        const pwl::Value wanted = Get(quest, "fish");
        if (!wanted.text() || Object_Find(wanted.text()) < 0) return false;
        CInstance* kind = First(wanted.text());
        CInstance* hooked = Number("Lure", "fish") > 0 ? Instance_Find(int32_t(Number("Lure", "fish"))) : nullptr;
        return kind && hooked && Number(kind, "size") > Number("Lure", "hookedFishSize") &&
               Number("Lure", "hookedFishSize") > 0 &&
               Number(hooked, "BASE_VALUE") < Number(kind, "BASE_VALUE") + std::max(0.0, Number(quest, "value"));
    }
    static const RodHand& Hand() { return kHands[std::min(Rod(), kRodsInReach - 1)]; }
    // The releases of the rod in hand that reach a fish's waters.
    static std::vector<double> Releases(const Haunt& haunt)
    {
        std::vector<double> releases = Hand().water[haunt.water];
        if (haunt.alsoWithTheQuickRod != kWaters && Rod() >= kQuickRod)
        {
            const std::vector<double>& also = Hand().water[haunt.alsoWithTheQuickRod];
            releases.insert(releases.end(), also.begin(), also.end());
        }
        return releases;
    }
    // The size of the bait a bare hook is: the small fish take it.
    static constexpr double kBareHook = 1;
    // The size of the running quest's fish (0 without one).
    static double QuestFishSize()
    {
        CInstance* quest = Running();
        const std::string fish = quest ? Text(quest, "fish") : "";
        CInstance* kind = fish.empty() || Object_Find(fish.c_str()) < 0 ? nullptr : First(fish.c_str());
        return kind ? Number(kind, "size") : 0;
    }
    // The water the running quest sends the newcomer to, if any.
    static const Haunt* QuestWater()
    {
        CInstance* quest = Running();
        const std::string fish = quest ? Text(quest, "fish") : "";
        for (const Haunt& h : kHaunts)
            if (fish == h.species) return &h;
        return nullptr;
    }

    // The moment to let go this cast: the rod's own cycle, or what the running quest asks for (its fish's water, the
    // longest cast for a distance or a depth).
    double ChooseRelease(int32_t k)
    {
        const RodHand& hand = Hand();
        if (std::getenv("PW_NEWCOMER_SWEEP") && Rod() >= std::atoi(std::getenv("PW_NEWCOMER_SWEEP")))
            return 80 - 4 * (k % 16);
        // The longest cast of the rod: the last of its deepest water.
        if ((Running("DistQuest") || Running("DepthQuest")) && (FarTries() < kFarTries || Count("Rocket") > 0))
            for (int32_t w = kWaters - 1; w >= 0; --w)
                if (!hand.water[w].empty()) return hand.water[w].back();
        // A quest's fish beyond the rod's reach waits for the next rod: until then the newcomer fishes as before.
        if (const Haunt* h = QuestWater(); h && !Releases(*h).empty())
        {
            // A small fish of a catch quest takes a bare hook: the person fishes the water where the README says it
            // lives (its releases in turn), not where its casts paid best. A bigger one steals a bare hook, so the
            // newcomer first fishes for bait (a cheap small catch stays on the hook), then casts it out there.
            if (Number("Lure", "hookedFishSize") > 0 || QuestFishSize() <= kBareHook)
            {
                const std::vector<double> releases = Releases(*h);
                return releases[size_t(k) % releases.size()];
            }
        }
        // The person fishes where its casts have paid best so far, and now and then tries another moment of the
        // rod's cycle.
        const double next = hand.rotation[size_t(k) % hand.rotation.size()];
        if (Chance(kTryAnother)) return next;
        double best = next, bestPaid = -1;
        for (const double release : hand.rotation)
            if (const auto paid = m_paid.find({Rod(), release}); paid != m_paid.end() && paid->second.second > 0)
                if (const double mean = paid->second.first / paid->second.second; mean > bestPaid)
                {
                    best = release;
                    bestPaid = mean;
                }
        return best;
    }
    bool LetGo(double release) const
    {
        if (Number("Rod", "state") != 2) return false;
        return Hand().byAngle ? Number("Rod", "angle") < release : Number("Lure", "hspeed") > release;
    }

    // One cast: the button held through the backswing and let go at the release; a wait for a bite, at most
    // `patience` frames (a lure whose bait was taken is reeled in at once, as a player sees the bare hook); the reel;
    // the sale.
    void Cast(double release, int32_t patience)
    {
        RunUntil([] { return Number("Rod", "state") == 0 && Number("Lure", "state") == 0; }, 10 * kSecond);
        m_pressFrames.push_back(m_played);
        const size_t caught = m_catches.size();
        const auto paid = [&, kind = std::pair<int32_t, double>{Rod(), release}]
        {
            auto& p = m_paid[kind];
            p.first += m_catches.size() > caught ? m_hookedValue : 0;
            ++p.second;
        };
        const std::string bait = Number("Lure", "hookedFishSize") > 0 ? m_hookedName : std::string("-");
        Press();
        // The first cast of a kind the person watches the rod and lets go at the moment; after that the hand holds
        // about as long as it learnt, a little early or late each time (held past the forward swing, nothing is
        // cast; let go in the backswing, the lure only drops short).
        const std::pair<int32_t, double> kind{Rod(), release};
        const auto learnt = m_holds.find(kind);
        if (learnt == m_holds.end())
        {
            int32_t held = 0;
            for (; held < 200 && Driver().Running() && !LetGo(release); ++held)
                Frame();
            if (LetGo(release)) m_holds[kind] = held;
        }
        else
            Wait(std::max(1, learnt->second + int32_t(std::lround(m_normal(m_rng) * kReleaseSpread))));
        Release();
        const double rod = Rod(), angle = Number("Rod", "angle"), hspeed = Number("Lure", "hspeed");
        RunUntil([] { return Number("Rod", "state") != 1 && Number("Rod", "state") != 2; }, 200);
        RunUntil([] { return Number("Lure", "state") != 1; }, 10 * kSecond);
        if (Number("Lure", "state") == 0)
        {
            if (kTrace)
                std::printf(
                    "    cast rod %g release %g (angle %.0f, speed %.1f): nothing flew (rod state %g, lure state %g "
                    "at %.0f %.0f, hooked %g, size %g)\n",
                    rod, release, angle, hspeed, Number("Rod", "state"), Number("Lure", "state"), Number("Lure", "x"),
                    Number("Lure", "y"), Number("Lure", "hookedFishSize"), Number("Lure", "size"));
            if (kTrace)
            {
                for (const char* family : {"Buttons", "Message", "Handler", "Gear"})
                    for (int32_t n = 0; CInstance* b = Instance_FindNth(nullptr, nullptr, Object_Find(family), n); ++n)
                        std::printf("      %s %s at %g %g visible %g\n", family,
                                    Object_GetName(Get(b, "object_index").int32()), Number(b, "x"), Number(b, "y"),
                                    Number(b, "visible"));
                std::printf("      mouse %g %g\n", Builtin("device_mouse_x", nullptr, {0}).real(),
                            Builtin("device_mouse_y", nullptr, {0}).real());
            }
            paid();
            return; // nothing flew
        }
        ++m_casts;
        const double landX = Number("Lure", "x");
        const double bites = double(m_bites.size());
        RunUntil(
            [&]
            {
                return double(m_bites.size()) > bites || Number("Lure", "state") == 0 ||
                       (Number("Lure", "size") <= 0 && Number("Lure", "hookedFishSize") <= 0);
            },
            patience);
        const double restX = Number("Lure", "x"), restY = Number("Lure", "y");
        if (Number("Lure", "state") != 0) React(); // the bite (or the bare hook) seen, the hand follows
        if (Number("Lure", "state") != 0)
        {
            Press();
            RunUntil([] { return Number("Lure", "state") == 0; }, 90 * kSecond);
        }
        Release();
        RunUntil([] { return Number("Rod", "state") == 0; }, 5 * kSecond);
        Wait(10);
        // The longest casts made for a distance or a depth quest.
        if (Running("DistQuest") || Running("DepthQuest")) ++m_farTries[{FarQuest(), Rod()}];
        if (kTrace)
            std::printf(
                "    %.2f cast rod %g release %g (angle %.0f, speed %.1f), bait %s: landed x %.0f, at %.0f %.0f: %s\n",
                m_played / double(kMinute), rod, release, angle, hspeed, bait.c_str(), landX, restX, restY,
                double(m_bites.size()) > bites ? m_bites.back().species.c_str() : "-");
        paid();
        SellWhatHangsAtTheRod(true);
    }
    // A fish on the hook at the rod is sold with S (a fish can take the lure as it dips under the jetty on the
    // backswing, too), unless it is bait for the quest's fish: a small catch goes out as bait, but once a few casts
    // in a row have brought back only small fish (each taking the bait and losing it) the newcomer sells the catch.
    void SellWhatHangsAtTheRod(bool afterACast = false)
    {
        if (Number("Lure", "fish") <= 0 || Number("Lure", "state") != 0) return;
        // A bigger fish than the last bait is a step up the chain (a small catch cast out brought a medium one, bait
        // for a large fish): its casts as bait are counted afresh.
        const double size = Number("Lure", "hookedFishSize");
        if (afterACast && size > m_baitSize) m_baitCasts = 0;
        if (m_baitRest == 0 && KeepAsBait() && m_baitCasts < kBaitCasts)
        {
            m_baitCasts += afterACast;
            m_baitSize = size;
            return;
        }
        // After a run of bait casts the person sells a few catches before it gambles one again.
        if (m_baitCasts > 0)
            m_baitRest = kBaitRest;
        else if (afterACast && m_baitRest > 0)
            --m_baitRest;
        m_baitCasts = 0;
        m_baitSize = 0;
        if (Afloat() && !AtHome())
        {
            if (LandOnTheDeck()) return;
            SellAtTheHut();
            if (Number("Lure", "hookedFishSize") > 0) Key('S');
            return;
        }
        Key('S');
        RunUntil([] { return Number("Wallet", "dollars") == Number("Keeper", "dollars"); }, 300);
    }

    // The boat: a key held sails it (to either end of its range, or until the place is near, then its drift dies
    // down). From the boat the catch is landed on the deck (the rod let go in the backswing, the hanging lure swinging
    // back into the boat); a full boat is sailed to the sell hut, where S sells what it holds. The boat at home lies
    // alongside the jetty: the jetty's water, where S sells the catch on the hook.
    bool Afloat() const { return Count("Boat") > 0; }
    bool AtHome() const { return Number("Keeper", "atOrigin") > 0.5; }
    void SailTo(double x)
    {
        const double home = Number("Keeper", "ORIGIN_X"), end = Number("Boat", "MAX_X");
        const auto there = [&]
        {
            const double at = Number("Keeper", "x");
            if (x <= home) return at <= home;
            if (x >= end) return at >= end - 1;
            return std::abs(x - at) < kBrake + std::abs(Number("Keeper", "hspeed")) * 20;
        };
        for (int32_t tries = 0; tries < 3 && Playing() && !there(); ++tries)
        {
            const int32_t key = x > Number("Keeper", "x") ? 'D' : 'A';
            IO_OnKeyDown(key, false);
            RunUntil(there, kMinute);
            IO_OnKeyUp(key);
            RunUntil([] { return std::abs(Number("Keeper", "hspeed")) < 0.05; }, 20 * kSecond);
        }
    }
    // Where the newcomer fishes from the boat: at home while the quest running sends it to a fish of the jetty's water
    // (for the quest's first fifteen minutes: a quest unmet by then no longer keeps it there), else as far out as the
    // boat sails.
    double BoatWater() const
    {
        CInstance* quest = Running();
        const Haunt* haunt = QuestWater();
        if (quest && haunt && !Releases(*haunt).empty())
            for (const QuestSeen& q : m_questLog)
                if (q.id == Get(quest, "id").int32() && m_played - q.offered < 15 * kMinute)
                    return Number("Keeper", "ORIGIN_X");
        return Number("Boat", "MAX_X");
    }
    // Lands the catch hanging at the rod on the boat's deck: false when the boat is full.
    bool LandOnTheDeck()
    {
        CInstance* boat = First("Boat");
        if (!boat || Number(boat, "fish_count") >= Number(boat, "fish_limit")) return false;
        Press();
        RunUntil([] { return Number("Lure", "hspeed") < -0.5 || Number("Rod", "state") == 2; }, kSecond);
        Release();
        RunUntil([] { return Number("Rod", "state") == 0 && Number("Lure", "state") == 0; }, 10 * kSecond);
        Wait(10);
        return Number("Lure", "hookedFishSize") <= 0;
    }
    // The hold is sold beside the hut: the wallet takes the catch's worth and the hold is empty again.
    void SellAtTheHut()
    {
        SailTo(Number("SellHut", "x"));
        if (!Playing()) return; // the time played ran out on the way
        RunUntil([] { return Number("SellHut", "canSell") > 0.5; }, 5 * kSecond);
        Wait(30);
        const double before = Number("Keeper", "dollars");
        Key('S');
        RunUntil([] { return Number("Wallet", "dollars") == Number("Keeper", "dollars"); }, 300);
        Wait(30);
        EXPECT_GT(Number("Keeper", "dollars"), before)
            << "a full hold sold at the sell hut at minute " << m_played / kMinute;
        EXPECT_EQ(Number("Boat", "fish_count"), 0) << "the hold empty after the sale at minute " << m_played / kMinute;
        if (kTrace)
            std::printf("  %.2f sold at the hut: $%g\n", m_played / double(kMinute), Number("Keeper", "dollars"));
    }

    void Play()
    {
        IO_OnMouseMove(kSeaX, kSeaY);
        for (int32_t k = 0; Playing(); ++k)
        {
            WearAHatReeledIn();
            SellWhatHangsAtTheRod();
            TakeAQuestOffered();
            Shop();
            FollowALureQuest();
            if (Afloat()) SailTo(BoatWater());
            Pause(kLookLo, kLookHi); // a look at the catch sold, the sea, the wallet before the next cast
            // Both draw on the person's hand: the patience first, then the moment to let go.
            const int32_t patience = Seconds(kPatienceLo, kPatienceHi);
            const double release = ChooseRelease(k);
            Cast(release, patience);
        }
    }

    // The longest stretch of the played frames between two of the moments (and from the start, and to the end).
    int32_t LongestBetween(std::vector<int32_t> moments) const
    {
        std::sort(moments.begin(), moments.end());
        int32_t longest = 0, last = 0;
        for (int32_t at : moments)
        {
            longest = std::max(longest, at - last);
            last = at;
        }
        return std::max(longest, m_played - last);
    }
    int32_t LongestWithoutABite() const
    {
        std::vector<int32_t> at;
        for (const Bite& b : m_bites)
            at.push_back(b.frame);
        return LongestBetween(at);
    }
    int32_t LongestWithoutNews() const
    {
        std::vector<int32_t> at;
        for (const News& n : m_news)
            at.push_back(n.frame);
        return LongestBetween(at);
    }
    // Per ten minutes: the catches, and whether anything new came.
    int32_t CatchesIn(int32_t span) const
    {
        return int32_t(std::count_if(m_catches.begin(), m_catches.end(),
                                     [&](const Bite& c)
                                     { return c.frame > span * kTenMinutes && c.frame <= (span + 1) * kTenMinutes; }));
    }
    int32_t PressesIn(int32_t span) const
    {
        return int32_t(std::count_if(m_pressFrames.begin(), m_pressFrames.end(),
                                     [&](int32_t at)
                                     { return at > span * kTenMinutes && at <= (span + 1) * kTenMinutes; }));
    }
    int32_t NewsIn(int32_t span) const
    {
        return int32_t(std::count_if(m_news.begin(), m_news.end(),
                                     [&](const News& n)
                                     { return n.frame > span * kTenMinutes && n.frame <= (span + 1) * kTenMinutes; }));
    }
    int32_t Spans() const { return m_played / kTenMinutes; }

    void Report(const Opening& start) const
    {
        std::printf("newcomer %s: %zu presses, %d casts, %zu bites, %zu catches in %.1f minutes (%.2f a minute); "
                    "longest without a "
                    "bite %.1f s, without anything new %.1f s; %d thinnings, fps at least %d\n",
                    start.name, m_pressFrames.size(), m_casts, m_bites.size(), m_catches.size(),
                    m_played / double(kMinute), m_catches.size() / (m_played / double(kMinute)),
                    LongestWithoutABite() / double(kSecond), LongestWithoutNews() / double(kSecond), m_thinnings,
                    m_slowest);
        std::map<std::string, int32_t> species;
        for (const Bite& c : m_catches)
            ++species[c.species];
        for (const auto& [name, n] : species)
            std::printf("  %s x%d\n", name.c_str(), n);
        if (m_thinnings > 0)
            std::printf(
                "  thinnings: %.1f a minute, %d fish set aside (%.1f a thinning), %d of them in the view and %d in "
                "the square around the camera; %d fish of the view left out of a drawn frame\n",
                m_thinnings / (m_played / double(kMinute)), m_thin.fish, m_thin.fish / double(m_thinnings),
                m_thin.inView, m_thin.inSquare, m_thin.leftOutOfView);
        for (int32_t minute : {1, 5})
            if (m_at.count(minute))
                std::printf("  minute %d: level %g, $%g\n", minute, m_at.at(minute).level, m_at.at(minute).dollars);
        std::set<std::string> seen;
        for (int32_t span = 0; span < Spans(); ++span)
        {
            std::set<std::string> fresh;
            for (const Bite& c : m_catches)
                if (c.frame > span * kTenMinutes && c.frame <= (span + 1) * kTenMinutes && !seen.count(c.species))
                    fresh.insert(c.species);
            seen.insert(fresh.begin(), fresh.end());
            std::string list;
            for (const std::string& f : fresh)
                list += (list.empty() ? " (" : ", ") + f;
            if (!list.empty()) list += ")";
            const Moment& m = m_at.at((span + 1) * 10);
            std::printf("  minute %d: level %g, $%g (earned $%g); %d presses, %d catches, %zu species new%s, %zu in "
                        "all; %d things new\n",
                        (span + 1) * 10, m.level, m.dollars, m.earned, PressesIn(span), CatchesIn(span), fresh.size(),
                        list.c_str(), seen.size(), NewsIn(span));
        }
        std::string levels;
        for (const News& n : m_news)
            if (n.what.rfind("level ", 0) == 0)
                levels += (levels.empty() ? "" : ", ") + n.what.substr(6) + " at " + Minutes(n.frame);
        std::printf("  levels: %s\n", levels.c_str());
        std::string misses;
        for (int32_t at : m_missedClicks)
            misses += (misses.empty() ? " (at minute " : ", ") + Minutes(at);
        std::printf("  %zu clicks beside an icon that cast%s%s\n", m_missedClicks.size(), misses.c_str(),
                    misses.empty() ? "" : ")");
        for (const News& n : m_news)
            if (n.what.rfind("bought", 0) == 0 || n.what.find("opened") != std::string::npos)
                std::printf("  %.1f min: %s\n", n.frame / double(kMinute), n.what.c_str());
        for (const News& h : m_hats)
            std::printf("  %.1f min: put on the %s reeled in\n", h.frame / double(kMinute), h.what.c_str());
        for (const QuestSeen& q : m_questLog)
            std::printf("  quest at %.1f min: %s: %s\n", q.offered / double(kMinute), q.what.c_str(),
                        q.met < 0 ? (q.gone ? "gone unmet" : "not met")
                                  : ("met " + std::to_string((q.met - q.offered) / kSecond) + " s later").c_str());
        if (kTrace)
            for (const Bite& c : m_catches)
                std::printf("  %.2f %s\n", c.frame / double(kMinute), c.species.c_str());
        const int32_t quests = LongestToMeetAQuest();
        std::printf(
            "person: level 8 at minute %s, Basic Boat at minute %s, longest without anything new %.0f s, quests "
            "met within %s min\n",
            When("level 8").c_str(), When("bought the Basic Boat").c_str(), LongestWithoutNews() / double(kSecond),
            quests < 0 ? "never" : Minutes(quests).c_str());
    }
    static std::string Minutes(int32_t frames)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", frames / double(kMinute));
        return text;
    }
    // The minute of the first news of `what`, or "never".
    std::string When(const std::string& what) const
    {
        const int32_t at = FrameOf(what);
        return at < 0 ? "never" : Minutes(at);
    }
    int32_t FrameOf(const std::string& what) const
    {
        for (const News& n : m_news)
            if (n.what == what) return n.frame;
        return -1;
    }
    // The longest wait from a quest's offer to its completion, of the quests met and those whose fifteen minutes ran
    // out unmet: -1 (never) when one of them was not met.
    int32_t LongestToMeetAQuest() const
    {
        int32_t longest = 0;
        for (const QuestSeen& q : m_questLog)
        {
            if (q.met >= 0)
                longest = std::max(longest, q.met - q.offered);
            else if (q.offered + kQuestDue <= m_played)
                return -1;
        }
        return longest;
    }

    // The person's hand and eye, calibrated on a person's first hour from an empty save (in seconds but where said):
    // the reaction to a bite, the spread of the moment a cast is let go about the one learnt (frames, one standard
    // deviation), the look between two casts, the wait for a bite before the line is wound in, the reading of a shop
    // (the first time it opens, and later; the upgrade rows, whose texts show only under the pointer) and of a quest
    // taken, how often an icon's click lands beside it and how far
    // (pixels).
    static constexpr double kReactLo = 0.5, kReactHi = 1.5;
    static constexpr double kReleaseSpread = 2;
    static constexpr double kLookLo = 7, kLookHi = 16;
    static constexpr double kPatienceLo = 15, kPatienceHi = 30;
    static constexpr double kReadFirstLo = 20, kReadFirstHi = 35, kReadLo = 3, kReadHi = 7, kReadRowsLo = 15,
                            kReadRowsHi = 30;
    static constexpr double kReadQuestLo = 2, kReadQuestHi = 4;
    static constexpr double kMissedClick = 0.08, kMissLo = 50, kMissHi = 80;
    std::mt19937 m_rng;
    std::normal_distribution<double> m_normal{0, 1};
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_rng); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    int32_t Seconds(double lo, double hi) { return int32_t(std::lround(Uniform(lo, hi) * kSecond)); }
    void Pause(double lo, double hi) { Wait(Seconds(lo, hi)); }
    void React() { Pause(kReactLo, kReactHi); }
    static constexpr double kTryAnother = 0.3; // the share of casts that try another moment than the best paid
    std::map<std::pair<int32_t, double>, int32_t> m_holds; // the frames held for each rod's release, once learnt
    // What each rod's release has paid: the worth of its catches, and its casts.
    std::map<std::pair<int32_t, double>, std::pair<double, int32_t>> m_paid;
    double m_hookedValue = 0;
    std::set<std::string> m_read;        // the menus read once
    std::vector<int32_t> m_missedClicks; // the frames of the clicks beside an icon that cast
    std::vector<int32_t> m_pressFrames;  // the presses that swing the rod (a cast or a miss)

    // How near the sell hut the boat's drift stops (it draws a boat within 50 of the hut in).
    static constexpr double kBrake = 30;
    // Each frame's work takes half its budget, and every sleep between frames wakes a little late, as on a busy
    // machine that keeps up.
    static constexpr int64_t kWork = 8000, kLateWake = 900;
    // The first ten minutes' floor: the catches, the level and the money made from sales.
    static constexpr int32_t kTenMinuteCatches = 14, kTenMinuteLevel = 3;
    static constexpr double kTenMinuteSales = 3000;
    // The casts in a row a newcomer sends a small catch out as bait before selling the next: the quest's hint says to
    // throw a small fish back, and a person keeps at it. A person's first hour met its first two catch quests (a
    // Mustardfish, three Cuddlefish) before minute 30 and came to level 5 at minute 14.1 and 6 at 23.6; a newcomer
    // that gave up after two bait casts and sold four catches before the next met the first at minute 46 or not within
    // the hour, and came to level 5 at 19 and 6 at 30.
    static constexpr int32_t kBaitCasts = 6;
    int32_t m_baitCasts = 0;
    // The catches sold after a run of bait casts before the next is kept as bait.
    static constexpr int32_t kBaitRest = 1;
    int32_t m_baitRest = 0;
    std::set<std::pair<int32_t, int32_t>> m_seenEntries; // the catalogue entries seen so far (the trace)
    double m_baitSize = 0;
    // The casts made for each distance or depth quest with each rod: two longest, then with a rocket (the longest up
    // to kFarTries, or with a rocket at the lure).
    static constexpr int32_t kFarTries = 8;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_farTries;
    static int32_t FarQuest()
    {
        CInstance* far = Running("DistQuest") ? Running("DistQuest") : Running("DepthQuest");
        return far ? Get(far, "id").int32() : -1;
    }
    int32_t FarTries() const
    {
        const auto t = m_farTries.find({FarQuest(), Rod()});
        return t == m_farTries.end() ? 0 : t->second;
    }
    // The rockets bought for each distance or depth quest with each rod.
    static constexpr int32_t kRocketTries = 6;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_rocketTries;
    int32_t RocketTries() const
    {
        const auto t = m_rocketTries.find({FarQuest(), Rod()});
        return t == m_rocketTries.end() ? 0 : t->second;
    }
    int32_t m_played = -1, m_casts = 0, m_thinnings = 0, m_slowest = 1000;
    double m_lastHooked = -1, m_landed = 0, m_level = -1;
    std::string m_hookedName;
    std::vector<Bite> m_bites, m_catches;
    std::vector<News> m_news, m_hats;
    std::vector<QuestSeen> m_questLog;
    std::set<std::string> m_species, m_shops;
    std::map<std::pair<int32_t, int32_t>, double> m_upgradePrices;
    std::map<int32_t, Moment> m_at;
    DebugOutput* m_debug = nullptr;
    size_t m_debugSeen = 0;
    struct
    {
        int32_t fish = 0, inView = 0, inSquare = 0, leftOutOfView = 0;
    } m_thin;

    void PlayFrom(const Opening& start)
    {
        const Opening opening = Later(start);
        m_rng.seed(uint32_t(opening.utc)); // each start's person has a hand of its own
        ASSERT_TRUE(StartAsANewcomer(opening));
        DebugOutput debug; // the loader's own thinning of the slot is behind
        m_debug = &debug;
        Play();
        m_debug = nullptr;
        ASSERT_TRUE(Driver().Running());
        Report(opening);
        // The newcomer casts, the fish bite and the catch is landed and sold.
        EXPECT_GT(m_casts, 10);
        EXPECT_GE(m_bites.size(), 1u);
        EXPECT_GT(Number("Keeper", "dollars"), 0) << "the catch sold";
        // What the first casts' water promises a newcomer, all along: a catch every two minutes or sooner, never five
        // minutes without a bite, three species.
        const double minutes = m_played / double(kMinute);
        EXPECT_GE(double(m_catches.size()), minutes / 2) << "a catch every two minutes";
        EXPECT_LT(LongestWithoutABite(), 5 * kMinute) << "a bite within five minutes, all along";
        EXPECT_GE(m_species.size(), 3u) << "three species caught";
        // What the first ten minutes give a player, with a margin that a fault a player would notice breaks (the
        // clean starts land 19 to 22 fish in 24 presses, reach level 4 and sell for $5,450 to $7,500, as the
        // person's first ten minutes did; a basic rod whose casts land short, or water that holds fewer fish, gives a
        // fraction of that).
        if (m_at.count(10))
        {
            EXPECT_GE(CatchesIn(0), kTenMinuteCatches) << "the first ten minutes' catches";
            EXPECT_GE(m_at[10].level, kTenMinuteLevel) << "the level at minute 10";
            EXPECT_GE(m_at[10].earned, kTenMinuteSales) << "the first ten minutes' sales";
        }
        if (!kSlowMachine)
        {
            // A steady 60 on a machine that keeps up (each frame's work half its budget, every sleep waking late).
            EXPECT_GE(m_slowest, 60) << "frames that fit their budget read the room speed";
            EXPECT_EQ(m_thinnings, 0) << "a steady 60 thins nothing";
        }
        if (m_played >= 60 * kMinute) CheckTheHour();
    }
    // The hour's goals: a catch a minute in every ten minutes, something new in every ten minutes (each span, and
    // any ten minutes across the spans' edges), the boat shop (level 8) within the hour, every quest met within
    // fifteen minutes of its offer (those offered in the last quarter of an hour count once met or once their
    // fifteen minutes have passed).
    static constexpr int32_t kQuestDue = 15 * kMinute;
    void CheckTheHour()
    {
        for (int32_t span = 0; span < Spans(); ++span)
        {
            EXPECT_GE(CatchesIn(span), 10) << "a catch a minute in minutes " << span * 10 << " to " << span * 10 + 10;
            EXPECT_GT(NewsIn(span), 0) << "something new in minutes " << span * 10 << " to " << span * 10 + 10;
        }
        // Nor ten minutes without something new anywhere in the hour, across the spans' edges too.
        EXPECT_LE(LongestWithoutNews(), kTenMinutes)
            << "the longest stretch without anything new: " << LongestWithoutNews() / double(kSecond) << " s";
        EXPECT_TRUE(FrameOf("level 8") >= 0 && FrameOf("level 8") <= 45 * kMinute)
            << "level 8 (the boat shop) by minute 45: " << When("level 8");
        EXPECT_TRUE(FrameOf("bought the Basic Boat") >= 0) << "the Basic Boat bought within the hour";
        for (const QuestSeen& q : m_questLog)
        {
            const int32_t due = q.offered + kQuestDue;
            if (q.met < 0 && due > m_played) continue;
            EXPECT_TRUE(q.met >= 0 && q.met <= due) << "the quest \"" << q.what << "\" offered at minute "
                                                    << q.offered / kMinute << " met within fifteen minutes";
        }
    }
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
