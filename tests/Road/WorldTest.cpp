// The world a new player meets: the game's own data file started through the title screen and the mode menu (Classic
// chosen by mouse) into NewWorld. Every catalogue species swims there, and every fish stays in its water: no higher
// than a leap above the water line and not up there longer than a leap takes, its body never in the bank, the rock
// below it or any rock, not under the floor, not outside the room. The world's checks keep every instance active; the
// long watches run the game as the runner runs it for a player (the draw events on, the game's own activation) and
// look at every fish and every species once a second with the calendar running, from a slot's game half a minute
// before dusk through the night and the dawn into the day, one of them through a night storm, a calm and a storm
// again, at two seeds of the game's random numbers.
#include "Road/DrawnQuads.h"
#include "Road/RealGame.h"

#include "Base/LoadSave.h"
#include "Drawing/Draw_State.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Table.h"
#include "Sprite/Sprite_Draw.h"
#include "catalog/CatalogData.h"
#include "support/Files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

using namespace compat_test;

namespace world_test
{

// NewWorld's size and water line.
constexpr double kRoomWidth = 66000, kRoomHeight = 16000, kWaterLine = 1294;
// The highest a fish's leap at the lure carries it above the water line.
constexpr double kLeap = 500;
constexpr int32_t kMinute = 60 * 60;

// The sea floor and the pocket under the night chasm: the floor's top, the crevice over the pocket, the pocket's
// sides (their outer faces) and its bottom.
constexpr double kFloor = 15500, kCreviceLeft = 15260, kCreviceRight = 16000, kPocketLeft = 14060, kPocketRight = 16560,
                 kPocketBottom = 17500;
// A fish's point may reach this far into a wall within a step before its wall avoidance puts it back.
constexpr double kIntoTheWall = 40;
// A fish that went down the pocket (to hide, or a storm fish to wait) is out of it and up through the crevice within
// this once it leaves: out of its hide (1 in 300 a step by day) and on its way home. Only as long, a fish whose way
// home goes straight at its home through walls (a deep fish stuck far from home, in front of the play; a trail's
// return) passes through the pocket's walls and the floor's underside, and a fish out of its hide through the night
// chasm's walls, which are rock but no walls to the way home. The time counts from the second it left its hide, or
// its place in the pocket, and holds for that one way home: a fish that comes back to the walls later, or drifts
// through them at night still hiding in a way of its own, is in the rock.
constexpr int32_t kHomeFromThePocket = 60;
const char* const kOnItsWayHome =
    "the return to its start: out of its hide it goes straight home, up through the crevice, rising from the deep in "
    "front of the walls, through the chasm's walls";
struct Instant
{
    const char* name;
    int64_t clock;
};
void PrintTo(const Instant& i, std::ostream* out)
{
    *out << i.name;
}
// Tuesday 10 March 2026, noon UTC: no storm, no night, no Halloween.
constexpr Instant kSpringNoon{"SpringNoon", 1773144000};
// Saturday 31 October 2026, 23:00 UTC: Halloween of a weekend, day for a new player.
constexpr Instant kHalloweenAtEleven{"Halloween", 1793487600};

class NewGame : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    // The n-th instance of the object as instance_find gives it (by `find`, when found once for many calls), or null.
    static CInstance* Nth(int32_t object, int32_t n, const ResolvedBuiltin& find = ResolvedBuiltin("instance_find"))
    {
        const pwl::Value id = find(nullptr, {object, n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static double ViewX()
    {
        return Builtin("camera_get_view_x", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }
    static double ViewY()
    {
        return Builtin("camera_get_view_y", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }

    void SetUp() override
    {
        RealGame::SetUp();
        m_storeLog = std::filesystem::path(m_folder) / "store-calls.log";
        setenv("PW_STORE_CALL_LOG", m_storeLog.c_str(), 1);
        // The store's extension lies beside the game data file.
        LoadSave_SetProgramDirectory(std::filesystem::path(PW_DATA_WIN).parent_path().string());
    }
    void TearDown() override
    {
        unsetenv("PW_STORE_CALL_LOG");
        RealGame::TearDown();
    }
    std::filesystem::path m_storeLog;

    // A player's start: the title screen, then a click on Classic in the mode menu of a new game.
    // A slot (`ini`) is the save of the player's earlier game, which the world reads when it starts.
    bool StartAsAPlayer(int64_t clock, const char* slot = nullptr)
    {
        m_chooseClassic = false;
        SetCalendar(clock);
        RunTestDriver::Options options;
        options.folder = m_folder;
        options.windowed = true; // the player's input through the window; nothing needs the pictures
        std::string error;
        if (!Driver().Start(road_game::ReadBytes(PW_DATA_WIN), options, error)) return false;
        if (slot) road_game::SaveTheSlot(slot);
        const int32_t sea = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == sea && Count("GM_Classic") > 0; }, 900);
        // A player with a saved game goes on with it: no mode menu.
        if (slot && Run_CurrentRoomIndex() == sea && Count("GM_Classic") == 0)
            return Count("GameModeMenu") == 0 && Real(Nth(Object_Find("Keeper"), 0), "RealismMode") == 0;
        if (Count("GM_Classic") == 0) return false;
        RunUntil([] { return false; }, 40);
        // The window shows view 0 scaled to its size: measured by pointing at a known place.
        road_game::PushPointer(100, 100);
        RunUntil([] { return false; }, 2);
        const double sx = (Builtin("device_mouse_x", nullptr, {0}).real() - ViewX()) / 100;
        const double sy = (Builtin("device_mouse_y", nullptr, {0}).real() - ViewY()) / 100;
        CInstance* classic = Nth(Object_Find("GM_Classic"), 0);
        const int32_t wx =
            int32_t(std::lround(((Real(classic, "bbox_left") + Real(classic, "bbox_right")) / 2 - ViewX()) / sx));
        const int32_t wy =
            int32_t(std::lround(((Real(classic, "bbox_top") + Real(classic, "bbox_bottom")) / 2 - ViewY()) / sy));
        road_game::PushPointer(wx, wy);
        RunUntil([] { return false; }, 2);
        road_game::PushButton(true, wx, wy);
        RunUntil([] { return false; }, 3);
        road_game::PushButton(false, wx, wy);
        RunUntil([] { return Count("GameModeMenu") == 0; }, 10);
        return Count("GameModeMenu") == 0 && Real(Nth(Object_Find("Keeper"), 0), "RealismMode") == 0;
    }
    // A simulated minute with every instance active in every step.
    void AMinuteAllActive()
    {
        for (int32_t n = 0; n < kMinute && Driver().Running(); ++n)
        {
            Instance_ActivateAll();
            Frame();
        }
        Instance_ActivateAll();
    }

    // Every fish: its object's name and where it is.
    struct Fish
    {
        CInstance* self;
        std::string object;
        double x, y;
    };
    static std::vector<Fish> EveryFish()
    {
        std::vector<CInstance*> live;
        Instance_ForEachOfTarget(
            Object_Find("Fish"), nullptr, nullptr,
            [](CInstance* i, void* list)
            {
                if (i->IsLive()) static_cast<std::vector<CInstance*>*>(list)->push_back(i);
            },
            &live);
        const NamedVariable objectIndex("object_index"), x("x"), y("y");
        std::vector<Fish> all;
        all.reserve(live.size());
        for (CInstance* i : live)
            all.push_back({i, Object_GetName(objectIndex.Of(i).int32()), x.Of(i).real(), y.Of(i).real()});
        return all;
    }
    // A swimming fish of `object` (of the jetty's first school for a Cuddlefish) put at x, y with the given speeds;
    // nullptr when none swims.
    static CInstance* PutASwimmingFish(const std::string& object, double x, double y, double hspeed, double vspeed)
    {
        CInstance* fish = nullptr;
        for (const Fish& f : EveryFish())
            if (f.object == object && Real(f.self, "state") == 0 &&
                (f.object != "Cuddlefish" || std::abs(Real(f.self, "TRUE_START_X") - 1180) < 20))
                fish = f.self;
        if (!fish) return nullptr;
        Set(fish, "x", x);
        Set(fish, "y", y);
        Set(fish, "hspeed", hspeed);
        Set(fish, "vspeed", vspeed);
        return fish;
    }

    // The built-ins and variables the checks of a fish's body call, found once for a look at many fish (a watch looks
    // at every fish every second).
    struct Reads
    {
        ResolvedBuiltin instancePlace{"instance_place"}, placeMeeting{"place_meeting"},
            collisionPoint{"collision_point"}, instanceFind{"instance_find"};
        NamedVariable bboxLeft{"bbox_left"}, bboxRight{"bbox_right"};
    };
    // A fish's box as the checks of its body read it: whether it has a mask, and whether it lies wholly outside the
    // room.
    struct Box
    {
        double left, right;
        Box(const Fish& f, const Reads& reads)
            : left(reads.bboxLeft.Of(f.self).real()), right(reads.bboxRight.Of(f.self).real())
        {
        }
        bool Masked() const { return right > left; }
        bool OutsideTheRoom() const { return right < 0 || left > kRoomWidth; }
    };
    // Whether a fish's body lies in an instance of `object`: its mask (or box) against the instance's (precise masks),
    // or, for a fish without a mask, its point. An instance `skip` turns down (an unseen bound) is no rock.
    template <class Skip> static bool BodyIn(const Fish& f, int32_t object, const Skip& skip)
    {
        const Reads reads;
        return BodyIn(f, Box(f, reads), object, reads, skip);
    }
    template <class Skip>
    static bool BodyIn(const Fish& f, const Box& box, int32_t object, const Reads& reads, const Skip& skip)
    {
        const bool masked = box.Masked();
        const pwl::Value hit = masked ? reads.instancePlace(f.self, {f.x, f.y, object})
                                      : reads.collisionPoint(nullptr, {f.x, f.y, object, true, false});
        if (hit.real() < 0) return false;
        if (!skip(hit.int32())) return true;
        // An unseen bound met first: any other of the rock's instances there.
        for (int32_t n = 0; CInstance* i = Nth(object, n, reads.instanceFind); ++n)
        {
            if (skip(i->m_id)) continue;
            const pwl::Value in = masked ? reads.placeMeeting(f.self, {f.x, f.y, i->m_id})
                                         : reads.collisionPoint(nullptr, {f.x, f.y, i->m_id, true, false});
            if (in.real() > 0 || (!masked && in.real() >= 0)) return true;
        }
        return false;
    }
    // The bank and the rock slope under it, each by its precise mask.
    struct Shore
    {
        int32_t rock[2];
        Shore() : rock{Object_Find("Cliff"), Object_Find("CliffBottom")} {}
        bool Holds(const Fish& f, const Box& box, const Reads& reads) const
        {
            for (const int32_t shore : rock)
                if (BodyIn(f, box, shore, reads, [](int32_t) { return false; })) return true;
            return false;
        }
    };
    // Where a fish is out of its water: its body wholly outside the room, its point in or under the floor (the pocket
    // under the night chasm and its walls apart, and the crevice over it is water), above the water, or its body in the
    // shore.
    static const char* OutOfItsWater(const Fish& f, const Box& box, const Shore& shore, const Reads& reads)
    {
        if (box.OutsideTheRoom()) return "outside the room";
        if (f.y > kFloor + kIntoTheWall)
        {
            const bool inTheCrevice = f.x > kCreviceLeft && f.x < kCreviceRight && f.y < kRoomHeight;
            if (f.x < kPocketLeft || f.x > kPocketRight) return "under the floor";
            if (f.y > kPocketBottom) return "below the pocket";
            if (!inTheCrevice) return "in the pocket";
        }
        if (f.y < kWaterLine - kLeap) return "above the water";
        if (shore.Holds(f, box, reads)) return "in the shore";
        return "";
    }
};

// The fish whose own rule takes them out of the water: each is excused only where and when that rule puts it (a
// parking place off the map, give or take a step's drift, the sky over the room for the fliers, the surface in a
// storm for the storm fish, the pocket under the night chasm for the fish that sleep or wait there, the rock a roosting
// or resting fish lies against), and the rules that park any fish in a state of theirs (a dead fish waiting to respawn,
// a sleeper under the chasm). Each rule is named beside it as the fish's own behaviour gives it.
struct Parked
{
    const char* object; // null: any fish in `state`
    int32_t state;      // -1: in any state
    const char* rule;
    enum Kind
    {
        At,                // its parking place (x, y), give or take a step's drift
        OverTheRoom,       // a flier: anywhere above the water over the room
        AboveTheWater,     // a flier whose turns know no room: anywhere above the water, past the room's ends too
        OnTheSurface,      // a rider of the surface, its body in the bank's foot too
        Anywhere,          // parked far outside the room
        InThePocket,       // down the pocket under the night chasm, below the room
        UnderItsCeiling,   // hanging from the underside of a rock: its point clear, the top of its body in the rock
        OnTheRocksSurface, // lying on a rock: its point sunk just into the rock's top, no deeper than a few pixels
        InTheChasmsWalls,  // in the night chasm's walls, which are rock but no walls: the night hide's way crosses them
        OnItsRestStretch,  // a deep Cowfish asleep, drifting to its rest point over a rest stretch or lying under it
        OnItsWayThere      // on the straight way between its home (its true start) and its parking place (x, y)
    } kind;
    double x = 0, y = 0;
    enum When
    {
        AnyTime,
        AtNight,     // only while it is night
        ByDay,       // only while it is day
        InAStorm,    // only while the storm blows
        OutOfAStorm, // only while no storm blows
    } when = AnyTime;
    bool present = true; // a fish parked so still counts as its species' presence in the room
};
constexpr int32_t kReturning = 2, kDead = 6, kSpecial = 7, kBombed = 8, kNightHide = 10, kNullState = 11,
                  kDeadFloat = 14;
const Parked kParked[] = {
    {"Cuddlecanth", -1, "parked after its release date (19 January 2015) unless one has been caught", Parked::At,
     -10000, 1000000},
    {"Shaku", -1, "away on the days it does not sleep off the shore", Parked::At, 100000, 100000},
    {"Shaku", -1,
     "as the day it sleeps off the shore begins or ends, it goes home or away half its way at once every step, "
     "straight between its home and its place far away",
     Parked::OnItsWayThere, 100000, 100000},
    {"Ghost", -1, "parked while no light shows it", Parked::At, -10000, -10000},
    {"Elder_Orwellian", -1, "dormant until it ascends", Parked::At, -100000000, -100000000},
    {"Orwellian", -1, "it lies on the rocks of the plateau: its start point sinks until it lies inside the rock",
     Parked::OnTheRocksSurface},
    {"Stormy", -1, "in a storm it swims just under the surface near the player, over the bank's foot too",
     Parked::OnTheSurface, 0, 0, Parked::InAStorm},
    {"Stormy", kSpecial, "out of a storm it goes down the night-hide route to wait in the deep, in the pocket",
     Parked::InThePocket, 0, 0, Parked::OutOfAStorm},
    {"Bombat", kSpecial, "it flies up until it strikes a ceiling of solid rock and hangs there like a bat",
     Parked::UnderItsCeiling},
    {"Airy", -1, "the flying fish takes off for the sky", Parked::OverTheRoom},
    {"Bird", -1, "the sea bird flies back and forth high over the sea, turning by the clock, past the room's ends too",
     Parked::AboveTheWater},
    {"Bulbfish", kNullState, "carried as a Mizifin's night light, it goes where its Mizifin sleeps",
     Parked::InThePocket, 0, 0, Parked::AtNight},
    {"Bulbfish", kNullState,
     "carried as a Mizifin's night light, it goes where its Mizifin hides, through the chasm's walls",
     Parked::InTheChasmsWalls, 0, 0, Parked::AtNight},
    {"Noctis", -1, "by day it dives down its chasm channel (x 15300 to 16000 below y 10000) to the room's bottom",
     Parked::InThePocket, 0, 0, Parked::ByDay},
    {nullptr, kDead, "a dead fish waits far outside the room until it respawns", Parked::Anywhere, 0, 0,
     Parked::AnyTime, false},
    {nullptr, kDeadFloat, "a dead fish floats up from where it died (a Mizifin's light eaten at dawn in the pocket)",
     Parked::Anywhere, 0, 0, Parked::AnyTime, false},
    {nullptr, kNightHide, "hiding at night, a fish that sleeps under the chasm sinks down its pocket below the room",
     Parked::InThePocket, 0, 0, Parked::AtNight},
    {nullptr, kNightHide, "hiding, a fish swims to the chasm's shaft from either side at any depth, through its walls",
     Parked::InTheChasmsWalls},
    {"Stormy", kSpecial,
     "out of a storm it goes down the night-hide route to wait in the deep, through the chasm's walls",
     Parked::InTheChasmsWalls, 0, 0, Parked::OutOfAStorm},
    {"Cowfish", kBombed,
     "deep in the chasm at night it falls asleep, drifts to a rest point over a rest stretch (x 13300 to 14800 or "
     "16300 to 17800) and rests on the ground under it until the full hour, or where its sinking meets the ground "
     "short of it (its rest point becomes where it lies)",
     Parked::OnItsRestStretch},
};

// A respawned fish other than a deep one comes back at x -500, left of the room's left end, on its start's depth, and
// swims home (its state returning) into the room: it is inside it within this.
constexpr int32_t kInFromTheRespawn = 10;
const char* const kRespawnRule = "a respawned fish comes back at x -500 left of the room and swims home into it";
const Parked kRespawned{nullptr, -1, kRespawnRule, Parked::Anywhere, 0, 0, Parked::AnyTime, false};

// A long watch of the sea as a player's game runs it: the runner's own frames with the draw events on (a fish's pose is
// set in its Draw and its mask turns with it), drawn to the test driver's own device, which keeps no picture, and the
// game's own activation (the fish the game has thinned out wait where it left them). Every fish, the thinned ones too,
// is looked at once a second while the calendar runs with the frames, from a slot's game at dusk through the night,
// the dawn at minute 0 and on into the day: its body (its mask as drawn) against every terrain instance, and every
// catalogue species' presence that second. The start's microsecond seeds the game's random numbers (the layout reseeds
// them from the clock when it is done), so each seed is another game a player could meet.
struct Watch
{
    int64_t clock;    // the calendar at the start; it runs on a second every 60 frames
    const char* slot; // the player's earlier game, or none for a new one
    int32_t minutes;
    int64_t startMicroseconds; // moves the clock on before the start: the seed of the game's random numbers
};
// Saturday 31 October 2026, 23:00 UTC: Halloween, and minute 0 of the hour (day).
constexpr int64_t kHalloween = 1793487600;
// Tuesday 10 March 2026, 23:50:30 UTC, half a minute before dusk for a player of level 16; dawn at Wednesday 00:00 (an
// odd hour before it: no storm at night).
constexpr int64_t kSpringDusk = 1773186630;
// Halloween at 22:50:30, half a minute before dusk: an even hour, so the night storms for a player above level 20; dawn
// at 23:00 in the Halloween window's storm (minutes 0 to 19 and 30 to 49), calm from 23:20, a storm again from 23:30.
constexpr int64_t kHalloweenDusk = kHalloween - 9 * 60 - 30;
// A player of level 16 (night comes with the clock) and one of level 25 (a night at an even hour storms).
const char* const kLevelSixteen =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"16.000000\"\nnightfall=\"1.000000\"\n";
const char* const kLevelTwentyFive =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"25.000000\"\nnightfall=\"1.000000\"\n";
// A leap above the water line lasts a second or two; a fish up there longer than this is out of its water.
constexpr int32_t kLeapSeconds = 5;
// The waves rise and fall up to 20 around the water line: above this a fish is clear of them.
constexpr double kAboveTheWaves = kWaterLine - 30;
// In a storm a storm fish comes up from its wait in the deep to the surface within this; up there it is this near the
// water line.
constexpr int32_t kStormRise = 120;
constexpr double kUnderTheSurface = kWaterLine + 500;
// A fish may brush a rock as its pose turns its body onto it, or as it turns off the rock's face: it is off the rock
// by the next look, a second later. One seen in the rock twice running is in it.
constexpr int32_t kBrushSeconds = 1;
// A fish that brushes a rock again and again lies in it all the same: a few brushes a watch, three seconds in all.
constexpr int32_t kBrushesInAll = 3;
// A resting Orwellian's point lies this far into the rock's top at most.
constexpr double kRestingDepth = 8;
// A body in the night chasm's walls.
const char* const kInTheChasmsWalls = "in the rock (ChasmRock)";
// The deep Cowfish's rest stretches: asleep, it drifts to a rest point over one of them and sinks to the ground.
constexpr double kLeftRestFrom = 13300, kLeftRestTo = 14800, kRightRestFrom = 16300, kRightRestTo = 17800;
bool OnARestStretch(double x)
{
    return (x >= kLeftRestFrom && x <= kLeftRestTo) || (x >= kRightRestFrom && x <= kRightRestTo);
}

class SeaWatch : public NewGame
{
  protected:
    // The calendar runs with the frames.
    void Frame() override
    {
        ++m_frames;
        SetCalendar(m_clock + m_frames / 60);
        NewGame::Frame();
    }
    void Watch(const Watch& watch);
    // The rock a fish's body may never lie in, besides the bank and the rock under it: the terrain (the walls, the
    // cave rocks, the seabed's rocks, the breakable rocks, the reef's rock the stones rest on, the night chasm's
    // walls). The unseen bounds of the sea (`SeaEdge` at its sides, its floor and the pocket's sides and bottom,
    // `DeepFloor` over the floor) are no rock: deep fish swim down into the deep floor, the hiders pass through it into
    // the pocket, and the room, the floor and the pocket are checked for themselves. Nor are the deep rock's pictures
    // drawn behind the play (the chasm's floor over the sea's floor, the seabed's bed under its rocks), nor the cave's
    // spikes drawn in front of it.
    static constexpr const char* kTerrain[] = {"Wall",        "CaveRock",      "CaveRockBig", "SeabedRock",
                                               "TerrainRock", "BreakableRock", "Rock",        "ChasmRock"};
    struct Rocks
    {
        const Reads& reads;
        int32_t object[std::size(kTerrain)];
        int32_t unseen[4] = {Object_Find("SeaEdge"), Object_Find("DeepFloor"), Object_Find("ChasmFloor"),
                             Object_Find("SeabedBed")};
        explicit Rocks(const Reads& r) : reads(r)
        {
            for (size_t k = 0; k < std::size(kTerrain); ++k)
                object[k] = Object_Find(kTerrain[k]);
        }
        bool Unseen(int32_t id) const
        {
            const CInstance* i = Instance_Find(id);
            return i && std::find(std::begin(unseen), std::end(unseen), i->m_objectIndex) != std::end(unseen);
        }
        const char* Holding(const Fish& f, const Box& box) const
        {
            for (size_t k = 0; k < std::size(kTerrain); ++k)
                if (BodyIn(f, box, object[k], reads, [this](int32_t id) { return Unseen(id); })) return kTerrain[k];
            return nullptr;
        }
        // Whether a point lies in the terrain (by the rocks' precise masks).
        bool PointIn(double px, double py) const
        {
            for (const int32_t rock : object)
            {
                const pwl::Value hit = reads.collisionPoint(nullptr, {px, py, rock, true, false});
                if (hit.real() >= 0 && !Unseen(hit.int32())) return true;
            }
            return false;
        }
    };
    // The conditions a rule may hang on this second.
    struct Moment
    {
        bool night, storm, stormRising;
    };
    // A deep Cowfish asleep that its drift to its rest point has left lying on the ground short of it, between the
    // stretches' outer ends: falling asleep (x 14000 to 16500) it drifts towards its rest point as it sinks, and
    // settles where it meets the ground.
    static bool SettledShortOfIt(const Fish& f)
    {
        return static_cast<bool>(Get(f.self, "bombed_settled")) && f.x >= kLeftRestFrom && f.x <= kRightRestTo;
    }
    // Whether the fish lies on the straight way from its home (its true start) to (x, y), give or take a step's drift.
    static bool OnTheWayFromHome(const Fish& f, double x, double y)
    {
        const double homeX = Real(f.self, "TRUE_START_X"), homeY = Real(f.self, "TRUE_START_Y");
        const double dx = x - homeX, dy = y - homeY, length = dx * dx + dy * dy;
        const double along =
            length > 0 ? std::clamp(((f.x - homeX) * dx + (f.y - homeY) * dy) / length, 0.0, 1.0) : 0.0;
        return std::hypot(f.x - homeX - along * dx, f.y - homeY - along * dy) < 100;
    }
    const Parked* Excused(const Fish& f, int32_t state, const std::string& where, const Moment& now,
                          const Rocks& rocks) const
    {
        const bool inRock = where.rfind("in the rock", 0) == 0;
        for (const Parked& p : kParked)
        {
            if ((p.object && f.object != p.object) || (p.state >= 0 && state != p.state)) continue;
            if ((p.when == Parked::AtNight && !now.night) || (p.when == Parked::ByDay && now.night) ||
                (p.when == Parked::InAStorm && !now.storm) ||
                (p.when == Parked::OutOfAStorm && now.storm && !now.stormRising))
                continue;
            bool there = false;
            switch (p.kind)
            {
            case Parked::At:
                there = std::abs(f.x - p.x) < 100 && std::abs(f.y - p.y) < 100;
                break;
            case Parked::OverTheRoom:
                there = where == "above the water" && f.x >= 0 && f.x <= kRoomWidth;
                break;
            case Parked::AboveTheWater:
                there = (where == "above the water" || where == "outside the room") && f.y < kWaterLine;
                break;
            case Parked::OnTheSurface:
                there = where == "in the shore" && std::abs(f.y - kWaterLine) < 100;
                break;
            case Parked::Anywhere:
                there = true;
                break;
            case Parked::InThePocket:
                there = where == "in the pocket";
                break;
            case Parked::UnderItsCeiling:
                there = inRock && !rocks.PointIn(f.x, f.y) && rocks.PointIn(f.x, Real(f.self, "bbox_top"));
                break;
            case Parked::OnTheRocksSurface:
                there = inRock && rocks.PointIn(f.x, f.y) && !rocks.PointIn(f.x, f.y - kRestingDepth);
                break;
            case Parked::InTheChasmsWalls:
                there = where == kInTheChasmsWalls;
                break;
            case Parked::OnItsRestStretch:
                there = where == kInTheChasmsWalls &&
                        (OnARestStretch(f.x) || OnARestStretch(Real(f.self, "bombed_x")) || SettledShortOfIt(f));
                break;
            case Parked::OnItsWayThere:
                there = OnTheWayFromHome(f, p.x, p.y);
                break;
            }
            if (there) return &p;
        }
        return nullptr;
    }
    // Every fish of the room: the live ones (the first `live`) and those the game has thinned out, waiting where it
    // left them.
    static std::vector<Fish> EveryFishLiveOrWaiting(size_t* live = nullptr)
    {
        std::vector<Fish> all = EveryFish();
        if (live) *live = all.size();
        const int32_t fish = Object_Find("Fish");
        const NamedVariable x("x"), y("y");
        for (CInstance* i : Instance_GetDeactivatedList(nullptr))
            if (Instance_IsOfObject(i, fish) && !(i->m_instanceFlags & INSTANCE_FLAG_DESTROYED))
                all.push_back({i, Object_GetName(i->m_objectIndex), x.Of(i).real(), y.Of(i).real()});
        return all;
    }
    // One fish out of its water in one way: how many seconds, the longest stretch, where first and last, and the rule
    // that put it there (none: a leap, a brush with a rock, the way home from the pocket, or a fault).
    struct Out
    {
        int32_t seconds = 0, stretch = 0, longest = 0, last = -2, first = -1;
        double x = 0, y = 0;
        int32_t state = 0;
        const char* rule = nullptr;
    };
    // What one fish has done: its first fault, how long it has been above the water, in the rock and in the pocket by
    // day, whether a storm fish has come up in this storm, and each way it was out of its water.
    struct Record
    {
        std::string object;
        int32_t aboveSince = -1, wayHomeFrom = -1, rockSince = -1, brushed = 0;
        bool rose = false, hidden = false;
        std::string fault;
        std::map<std::pair<std::string, const char*>, Out> outs; // by where and the rule that put it there
        // Its pose when first seen, and whether it has turned since: a fish's pose is set in its Draw.
        double firstAngle = 0;
        bool seen = false, turned = false;
        // The second it last came back from the dead (-1: not yet), and its state a second before.
        int32_t respawned = -1, lastState = -1;
    };
    // The storm as the ambiance found it in its last step.
    static bool Storming()
    {
        CInstance* ambiance = Nth(Object_Find("AmbianceController"), 0);
        return ambiance && static_cast<bool>(Get(ambiance, "isStorming"));
    }
    // The catalogue's species: each entry's name and object, and whether the object is a fish.
    struct Species
    {
        std::string name, objectName;
        int32_t object;
        bool fish;
        int32_t absent = 0, firstAbsent = -1, byRuleOnly = 0;
        const char* rule = nullptr;
    };
    std::vector<Species> m_species;
    void ListTheSpecies()
    {
        m_species.clear();
        const int32_t fishObject = Object_Find("Fish");
        for (const game::catalog::RosterClass& size : game::catalog::kRoster)
            for (int32_t k = 0; k < size.count; ++k)
            {
                const game::catalog::RosterEntry& e = size.entries[k];
                m_species.push_back({e.name, Object_GetName(e.object), e.object,
                                     Builtin("object_is_ancestor", nullptr, {e.object, fishObject}).real() > 0});
            }
    }
    void Sample(int32_t second, bool night);
    // A place in the sea where a save's stunned fish lies.
    struct StunnedPlace
    {
        const char* where;
        double x, y;
    };
    // A level-16 player's game saved while Koin lay stunned at these places, their home at (homeX, homeY), each
    // waking `wakeIn` seconds into the game (as the save keeps a stunned fish), goes on at a spring noon: the Koin
    // lying stunned at each place, or null where none does.
    std::vector<CInstance*> StartWithStunnedKoin(const std::vector<StunnedPlace>& places, double homeX, double homeY,
                                                 int64_t wakeIn)
    {
        m_clock = kSpringNoon.clock;
        m_frames = 0;
        const double wakesAt = 25569 + double(m_clock + wakeIn) / 86400;
        std::ostringstream slot;
        slot << kLevelSixteen << "[Stunned]\ncount=\"" << places.size() << "\"\n";
        for (size_t n = 0; n < places.size(); ++n)
        {
            const std::string f = "f" + std::to_string(n);
            slot << f << "_spec=\"Koin\"\n" << f << "_tsx=\"" << homeX << "\"\n" << f << "_tsy=\"" << homeY << "\"\n";
            for (const char* key : {"_x", "_bx", "_sx"})
                slot << f << key << "=\"" << places[n].x << "\"\n";
            for (const char* key : {"_y", "_by", "_sy"})
                slot << f << key << "=\"" << places[n].y << "\"\n";
            slot << f << "_dt=\"" << std::setprecision(17) << wakesAt << "\"\n" << std::setprecision(6);
        }
        std::vector<CInstance*> koin(places.size(), nullptr);
        if (!StartAsAPlayer(m_clock, slot.str().c_str())) return koin;
        for (const Fish& f : EveryFish())
            for (size_t n = 0; n < places.size(); ++n)
                if (f.object == "Koin" && std::abs(Real(f.self, "x") - places[n].x) < 50 &&
                    Real(f.self, "state") == kBombed)
                    koin[n] = f.self;
        return koin;
    }
    std::map<double, Record> m_records;
    std::map<int32_t, std::string> m_names; // each fish object's species name, as the game's script gives it
    int32_t m_waiting = 0;                  // the most fish seen waiting thinned out at once
    int64_t m_clock = 0;
    int64_t m_frames = 0;
    int32_t m_stormSince = -1;
};

void SeaWatch::Sample(int32_t second, bool night)
{
    const Reads reads;
    const NamedVariable id("id"), imageAngle("image_angle"), stateOf("state"), objectIndex("object_index");
    const Shore shore;
    const Rocks rocks(reads);
    const bool storm = Storming();
    if (storm && m_stormSince < 0) m_stormSince = second;
    if (!storm) m_stormSince = -1;
    const Moment now{night, storm, storm && second - m_stormSince <= kStormRise};
    // The species seen this second in their water, and those seen only where their own rule parks them.
    std::set<std::string> inWater;
    std::map<std::string, const char*> byRule;
    const pwl::Value toName = Builtin("asset_get_index", nullptr, {"fish_object_to_name"});
    const ResolvedBuiltin scriptExecute("script_execute");
    size_t live = 0;
    const std::vector<Fish> every = EveryFishLiveOrWaiting(&live);
    m_waiting = std::max(m_waiting, int32_t(every.size() - live));
    for (const Fish& f : every)
    {
        Record& r = m_records[id.Of(f.self).real()];
        r.object = f.object;
        const double angle = imageAngle.Of(f.self).real();
        if (!r.seen) r.firstAngle = angle;
        r.turned |= r.seen && angle != r.firstAngle;
        r.seen = true;
        const int32_t state = int32_t(stateOf.Of(f.self).real());
        if ((r.lastState == kDead || r.lastState == kDeadFloat) && state != kDead && state != kDeadFloat)
            r.respawned = second;
        const int32_t stateBefore = r.lastState;
        r.lastState = state;
        const bool above = f.y < kAboveTheWaves;
        if (!above)
            r.aboveSince = -1;
        else if (r.aboveSince < 0)
            r.aboveSince = second;
        if (m_stormSince == second) r.rose = false;
        if (f.y < kUnderTheSurface) r.rose = true;
        if (r.fault.empty() && f.object == "Stormy" && m_stormSince >= 0 && second - m_stormSince > kStormRise &&
            !r.rose)
        {
            std::ostringstream out;
            out << "no higher than " << f.y << " " << second - m_stormSince << " s into the storm, after " << second
                << " s (state " << state << ")";
            r.fault = out.str();
        }
        const Box box(f, reads);
        std::string where = OutOfItsWater(f, box, shore, reads);
        const bool leaping = where.empty() && above;
        if (leaping && second - r.aboveSince > kLeapSeconds) where = "above the water";
        const char* rock = where.empty() ? rocks.Holding(f, box) : nullptr;
        if (rock) where = std::string("in the rock (") + rock + ")";
        const Parked* parked = where.empty() ? nullptr : Excused(f, state, where, now, rocks);
        if (!parked && where == "outside the room" && f.x < 0 && r.respawned >= 0 &&
            second - r.respawned <= kInFromTheRespawn)
            parked = &kRespawned;
        // Its way home starts as its hide ends at dawn (it leaves it within seconds), as it leaves its place in the
        // pocket or as a deep Cowfish wakes from its sleep over a rest stretch (its night hide); a hider that leaves
        // its hide at night is on no way home.
        const bool hidden =
            (state == kNightHide && night) ||
            (parked && (parked->kind == Parked::InThePocket || parked->kind == Parked::OnItsRestStretch));
        if (hidden)
            r.wayHomeFrom = -1;
        else if (r.hidden && (!night || stateBefore != kNightHide))
            r.wayHomeFrom = second;
        r.hidden = hidden;
        const bool homeward = !parked && r.wayHomeFrom >= 0 &&
                              (where == "in the pocket" || where == "under the floor" || where == kInTheChasmsWalls);
        // The bank and the rock under it are rock too.
        const bool onRock = rock || where == "in the shore";
        if (!onRock || parked)
            r.rockSince = -1;
        else if (r.rockSince < 0)
            r.rockSince = second;
        const bool brush = onRock && !parked && second - r.rockSince < kBrushSeconds;
        const bool onItsWayHome = homeward && second - r.wayHomeFrom <= kHomeFromThePocket;
        if (state != kDead && state != kDeadFloat &&
            (where.empty() || brush || (parked && parked->present) || onItsWayHome))
        {
            // The species' name the game gives the fish's object (its own script, the same for every fish of it).
            const pwl::Value object = objectIndex.Of(f.self);
            auto name = m_names.find(object.int32());
            if (name == m_names.end())
                name = m_names.emplace(object.int32(), scriptExecute(f.self, {toName, object}).text()).first;
            for (const std::string* n : {&f.object, &std::as_const(name->second)})
                if (where.empty() || brush)
                    inWater.insert(*n);
                else
                    byRule.try_emplace(*n, parked ? parked->rule : kOnItsWayHome);
        }
        if (leaping) where = "leaping above the water";
        if (where.empty()) continue;
        Out& o = r.outs[{where, parked ? parked->rule : nullptr}];
        o.stretch = o.last == second - 1 ? o.stretch + 1 : 1;
        o.longest = std::max(o.longest, o.stretch);
        o.last = second;
        ++o.seconds;
        if (o.first < 0)
        {
            o.first = second;
            o.x = f.x;
            o.y = f.y;
            o.state = state;
            o.rule = parked ? parked->rule : nullptr;
        }
        if (brush && !onItsWayHome) ++r.brushed;
        if (r.fault.empty() && brush && r.brushed > kBrushesInAll)
        {
            std::ostringstream out;
            out << where << " at " << f.x << " " << f.y << " after " << second << " s (state " << state << "), "
                << r.brushed << " s in all in brushes of a second";
            r.fault = out.str();
        }
        if (!r.fault.empty() || leaping || parked || brush || onItsWayHome) continue;
        std::ostringstream out;
        out << where << " at " << f.x << " " << f.y << " after " << second << " s (state " << state << ")";
        if (homeward) out << ", " << second - r.wayHomeFrom << " s on its way home";
        if (onRock) out << ", " << second - r.rockSince + 1 << " s running";
        r.fault = out.str();
    }
    const ResolvedBuiltin instanceNumber("instance_number");
    for (Species& s : m_species)
    {
        const bool water = s.fish ? inWater.count(s.name) || inWater.count(s.objectName)
                                  : instanceNumber(nullptr, {s.object}).int32() > 0;
        if (water) continue;
        auto rule = byRule.find(s.name);
        if (rule == byRule.end()) rule = byRule.find(s.objectName);
        if (rule != byRule.end())
        {
            ++s.byRuleOnly;
            s.rule = rule->second;
            continue;
        }
        if (s.firstAbsent < 0) s.firstAbsent = second;
        ++s.absent;
    }
}

// Every fish watched once a second, and every catalogue species present in every second: a live fish of it in its
// water, or (counted apart) one where its own rule parks it. At the end the census lists every fish that was out of its
// water and how (printed for the record), and each fault fails.
void SeaWatch::Watch(const ::world_test::Watch& watch)
{
    // PW_SEA_SEED starts the watch at another microsecond: another seed, another game a player could meet;
    // PW_SEA_START at another instant of the calendar (seconds since 1970, UTC) for a look of one's own.
    const char* seed = std::getenv("PW_SEA_SEED");
    const char* start = std::getenv("PW_SEA_START");
    Driver().Clock().Advance(seed ? std::atoll(seed) : watch.startMicroseconds);
    m_clock = start ? std::atoll(start) : watch.clock;
    m_frames = 0;
    ASSERT_TRUE(StartAsAPlayer(m_clock, watch.slot));
    ASSERT_EQ(Run_CurrentRoomIndex(), Room_Find("NewWorld"));
    ListTheSpecies();
    m_names.clear();
    EXPECT_EQ(m_species.size(), 204u);
    CInstance* keeper = Nth(Object_Find("Keeper"), 0);
    // The turns of the day the watch has seen: dusk, dawn, a storm, a storm after a calm.
    bool dusk = false, dawn = false, storm = false, stormAfterACalm = false, calm = false;
    bool wasNight = static_cast<bool>(Get(keeper, "night"));
    // PW_SEA_WATCH_MINUTES shortens or lengthens a watch for a look of one's own.
    const char* minutes = std::getenv("PW_SEA_WATCH_MINUTES");
    const int32_t length = minutes ? std::atoi(minutes) : watch.minutes;
    int32_t seconds = 0;
    for (; seconds < length * 60 && Driver().Running(); ++seconds)
    {
        for (int32_t n = 0; n < 60 && Driver().Running(); ++n)
            Frame();
        const bool night = static_cast<bool>(Get(keeper, "night"));
        dusk |= night && !wasNight;
        dawn |= wasNight && !night;
        wasNight = night;
        Sample(seconds, night);
        storm |= m_stormSince >= 0;
        calm |= storm && m_stormSince < 0;
        stormAfterACalm |= calm && m_stormSince >= 0 && seconds - m_stormSince > kStormRise;
    }
    ASSERT_EQ(Run_CurrentRoomIndex(), Room_Find("NewWorld"));
    if (watch.slot && length > 10)
    {
        EXPECT_TRUE(dusk && dawn) << "the watch sees dusk and dawn";
    }
    if (watch.slot == kLevelTwentyFive && length > 10)
    {
        EXPECT_TRUE(stormAfterACalm) << "the watch sees a storm come after a calm, the storm fish waiting in the deep";
    }
    EXPECT_GE(Builtin("collision_point", nullptr, {33000, 15900, Object_Find("Wall"), true, false}).real(), 0)
        << "the sea floor spans the room";
    // The game a player runs: its fish are drawn (their poses, set in their Draw, turn), and the game's own activation
    // leaves the fish it has thinned out waiting far from the camera.
    size_t turned = 0;
    for (const auto& [id, r] : m_records)
        turned += r.turned;
    EXPECT_GT(turned, m_records.size() / 4) << "of " << m_records.size() << " fish";
    EXPECT_GT(m_waiting, 0) << "fish thinned out by the game";

    // The census, for the record: every fish that was out of its water, how long and how.
    std::printf("The census of %d s: every fish out of its water (seconds, longest stretch, first seen at, why)\n",
                seconds);
    for (const auto& [id, r] : m_records)
        for (const auto& [how, o] : r.outs)
            std::printf("  %s %.0f %s: %d s, %d s running at most, first after %d s at %.0f %.0f (state %d)%s%s\n",
                        r.object.c_str(), id, how.first.c_str(), o.seconds, o.longest, o.first, o.x, o.y, o.state,
                        o.rule ? ": " : "", o.rule ? o.rule : "");
    for (const Species& s : m_species)
        if (s.byRuleOnly > 0)
            std::printf("  %s counted %d s only where its rule parks it: %s\n", s.name.c_str(), s.byRuleOnly, s.rule);

    std::ostringstream gone;
    for (const Species& s : m_species)
        if (s.absent > 0) gone << s.name << " for " << s.absent << " s from " << s.firstAbsent << " s; ";
    EXPECT_TRUE(gone.str().empty()) << "no live fish in its water: " << gone.str();
    std::ostringstream out;
    for (const auto& [id, r] : m_records)
        if (!r.fault.empty()) out << r.object << " " << r.fault << ";\n";
    EXPECT_TRUE(out.str().empty()) << out.str();
}

// The first minute of a new game at a calm spring noon and on a Halloween of a weekend (at 23:00, day for a new
// player).
TEST_F(SeaWatch, AMinuteAtASpringNoon)
{
    Watch({kSpringNoon.clock, nullptr, 1, 0});
}
TEST_F(SeaWatch, AMinuteOnHalloween)
{
    Watch({kHalloween, nullptr, 1, 0});
}

// In the last days of December the Shaku sleeps off the shore every fourth hour and waits far outside the room in the
// others. As its day begins at midnight it comes home, and as it ends at one it goes away, half its way at once every
// step: for a few steps it lies under the floor and outside the room, on the straight way between its home and its
// place far away. A level-16 player's last minute before Thursday 24 December 2026, and the last before one.
constexpr int64_t kBeforeTheShakusMidnight = 1798070370, kBeforeTheShakusOne = kBeforeTheShakusMidnight + 3600;
TEST_F(SeaWatch, TheShakuComesHomeAsItsDayBegins)
{
    Watch({kBeforeTheShakusMidnight, kLevelSixteen, 1, 0});
}
TEST_F(SeaWatch, TheShakuGoesAwayAsItsDayEnds)
{
    Watch({kBeforeTheShakusOne, kLevelSixteen, 1, 0});
}

// Eight minutes of a new game at that noon: after about seven the jetty's first school, swimming its lap by the bank,
// brings two of its fish onto the face of the rock under the bank, their bodies (their masks as drawn) on the rock and
// their points clear; they head off it. Let be while their points were clear, they lay in the rock for two and three
// seconds.
TEST_F(SeaWatch, EightMinutesAtASpringNoon)
{
    Watch({kSpringNoon.clock, nullptr, 8, 0});
}

// Two seeds and dates, each a test command entry of its own (they run side by side): a level-16 player's dusk, night
// and dawn at an odd hour and 28 minutes of the day after, and a level-25 player's night storm at an even hour into a
// Halloween day that storms on, calms at 23:20 (its Stormy goes down to wait in the deep) and storms again from 23:30
// (the Stormy comes back up from its wait).
TEST_F(SeaWatch, SpringDuskToDay)
{
    Watch({kSpringDusk, kLevelSixteen, 38, 0});
}
TEST_F(SeaWatch, HalloweenStormNightToDay)
{
    Watch({kHalloweenDusk, kLevelTwentyFive, 43, 7777777});
}

// A Cowfish woken from its sleep on a rest stretch under the night chasm's walls rises out of them. A player's game
// saved while two Cowfish slept there (each one's place, rest point and the hour it wakes at, as the save keeps a
// stunned fish) goes on by day shortly before they wake: the one against the left wall's face and the one inside that
// wall are out of the rock within two seconds of waking and keep out of it as they rise, up to where a fish that sank
// too deep turns for home. Woken against the face, one rose along it with its body in the rock for sixteen seconds.
TEST_F(SeaWatch, ACowfishWokenUnderTheChasmsWallsRisesOutOfThem)
{
    const struct
    {
        const char* where;
        double homeX, homeY, x, y;
    } rests[] = {{"against the left wall's face", 2000, 2280, 14569, 15220},
                 {"inside the left wall", 2100, 2200, 14330, 15220}};
    m_clock = kSpringNoon.clock;
    m_frames = 0;
    // The game's own date-time: days since 30 December 1899.
    const double wakes = 25569 + double(m_clock + 90) / 86400;
    std::ostringstream slot;
    slot << kLevelSixteen << "[Stunned]\ncount=\"" << std::size(rests) << "\"\n";
    for (size_t n = 0; n < std::size(rests); ++n)
    {
        const auto& r = rests[n];
        const std::string f = "f" + std::to_string(n);
        slot << f << "_spec=\"Cowfish\"\n"
             << f << "_tsx=\"" << r.homeX << "\"\n"
             << f << "_tsy=\"" << r.homeY << "\"\n";
        for (const char* key : {"_x", "_bx", "_sx"})
            slot << f << key << "=\"" << r.x << "\"\n";
        for (const char* key : {"_y", "_by", "_sy"})
            slot << f << key << "=\"" << r.y << "\"\n";
        slot << f << "_dt=\"" << std::setprecision(17) << wakes << "\"\n" << std::setprecision(6);
    }
    const std::string saved = slot.str();
    ASSERT_TRUE(StartAsAPlayer(m_clock, saved.c_str()));
    std::vector<CInstance*> cowfish(std::size(rests), nullptr);
    for (const Fish& f : EveryFish())
        for (size_t n = 0; n < std::size(rests); ++n)
            if (f.object == "Cowfish" && Real(f.self, "TRUE_START_X") == rests[n].homeX &&
                Real(f.self, "TRUE_START_Y") == rests[n].homeY)
                cowfish[n] = f.self;
    const int32_t wall = Object_Find("ChasmRock");
    for (size_t n = 0; n < std::size(rests); ++n)
    {
        SCOPED_TRACE(rests[n].where);
        ASSERT_NE(cowfish[n], nullptr);
        EXPECT_EQ(Real(cowfish[n], "state"), kBombed) << "asleep where the save left it";
        EXPECT_LT(std::abs(Real(cowfish[n], "x") - rests[n].x), 50);
    }
    std::vector<int64_t> woke(std::size(rests), -1), inTheWall(std::size(rests), 0), risen(std::size(rests), -1);
    for (int64_t frame = 0; frame < 150 * 60 && Driver().Running(); ++frame)
    {
        Instance_ActivateAll();
        Frame();
        bool all = true;
        for (size_t n = 0; n < std::size(rests); ++n)
        {
            CInstance* c = cowfish[n];
            if (risen[n] >= 0) continue;
            all = false;
            if (woke[n] < 0 && Real(c, "state") != kBombed) woke[n] = frame;
            if (woke[n] < 0) continue;
            const bool in = Builtin("place_meeting", c, {Real(c, "x"), Real(c, "y"), wall}).real() > 0;
            if (in && frame - woke[n] > 2 * 60) ++inTheWall[n];
            if (Real(c, "y") < 4500) risen[n] = frame;
        }
        if (all) break;
    }
    for (size_t n = 0; n < std::size(rests); ++n)
    {
        SCOPED_TRACE(rests[n].where);
        ASSERT_GE(woke[n], 0) << "it woke";
        EXPECT_GE(risen[n], 0) << "it rose, at " << Real(cowfish[n], "x") << " " << Real(cowfish[n], "y");
        EXPECT_EQ(inTheWall[n], 0) << "frames in the rock after the first two seconds";
    }
}

// The Luifin and its two Mizifins rise home from the pocket under the night chasm beside its walls. A level-16
// player's game started at night, two minutes before dawn, finds the three hiding there; out of their hide
// at dawn each rises to its home over the shaft with its body (its mask as drawn) never in the walls. Risen straight
// up from the pocket beside the shaft's right wall, the Luifin and a Mizifin steered home across the wall's top, in its
// rock for one and a half seconds each.
TEST_F(SeaWatch, TheLuifinAndItsMizifinsRiseFromTheirHideBesideTheChasmsWalls)
{
    Driver().Clock().Advance(6666666);
    m_clock = kSpringDusk + 7 * 60;
    m_frames = 0;
    ASSERT_TRUE(StartAsAPlayer(m_clock, kLevelSixteen));
    std::vector<CInstance*> pair;
    for (const Fish& f : EveryFishLiveOrWaiting())
        if (f.object == "Luifin" || f.object == "Mizifin") pair.push_back(f.self);
    ASSERT_EQ(pair.size(), 3u);
    const int32_t wall = Object_Find("ChasmRock");
    std::vector<int64_t> hid(pair.size(), -1), out(pair.size(), -1), inTheWall(pair.size(), 0), risen(pair.size(), -1);
    for (int64_t frame = 0; frame < 4 * kMinute && Driver().Running(); ++frame)
    {
        Frame();
        bool all = true;
        for (size_t n = 0; n < pair.size(); ++n)
        {
            CInstance* f = pair[n];
            if (risen[n] >= 0) continue;
            all = false;
            const double state = Real(f, "state");
            if (state == kNightHide && Real(f, "y") > kFloor) hid[n] = frame;
            if (hid[n] >= 0 && out[n] < 0 && state == kReturning) out[n] = frame;
            if (out[n] < 0) continue;
            inTheWall[n] += Builtin("place_meeting", f, {Real(f, "x"), Real(f, "y"), wall}).real() > 0;
            if (Real(f, "y") < 3000) risen[n] = frame;
        }
        if (all) break;
    }
    for (size_t n = 0; n < pair.size(); ++n)
    {
        SCOPED_TRACE(Object_GetName(pair[n]->m_objectIndex) + std::string(" ") + std::to_string(n));
        ASSERT_GE(out[n], 0) << "it hid in the pocket and came out at dawn";
        EXPECT_GE(risen[n], 0) << "it rose over the walls' tops, at " << Real(pair[n], "x") << " "
                               << Real(pair[n], "y");
        EXPECT_EQ(inTheWall[n], 0) << "frames in the walls";
    }
}

// A jetty school's Cuddlefish comes to the water line under the bank's overhang, its body on the bank's rock and its
// point just clear of it, and swims off. A player's game saved while one lay stunned there (its place and the hour it
// wakes at, as the save keeps a stunned fish) goes on at a spring noon, the draw events on: once awake it never stands
// still with its body on the shore, and it is off the shore within a second. Put back every step by the bank's rule
// and sent up into the overhang again by its school's step, one stood dead there for minutes.
TEST_F(SeaWatch, ACuddlefishUnderTheBanksOverhangSwimsOffIt)
{
    // The school fish of the jetty's first school homed nearest the school's own home, and where it lay.
    constexpr double kHomeX = 1178.369019, kHomeY = 1341.981079, kX = 1007.43, kY = 1288.5;
    m_clock = kSpringNoon.clock;
    m_frames = 0;
    // It wakes as the game has loaded.
    const double wakes = 25569 + double(m_clock + 3) / 86400;
    std::ostringstream slot;
    slot << kLevelSixteen << "[Stunned]\ncount=\"1\"\nf0_spec=\"Cuddlefish\"\n"
         << std::setprecision(10) << "f0_tsx=\"" << kHomeX << "\"\nf0_tsy=\"" << kHomeY << "\"\n";
    for (const char* key : {"_x", "_bx", "_sx"})
        slot << "f0" << key << "=\"" << kX << "\"\n";
    for (const char* key : {"_y", "_by", "_sy"})
        slot << "f0" << key << "=\"" << kY << "\"\n";
    slot << "f0_dt=\"" << std::setprecision(17) << wakes << "\"\n" << std::setprecision(6);
    const std::string saved = slot.str();
    ASSERT_TRUE(StartAsAPlayer(m_clock, saved.c_str()));
    CInstance* fish = nullptr;
    for (const Fish& f : EveryFish())
        if (f.object == "Cuddlefish" && std::abs(Real(f.self, "TRUE_START_X") - kHomeX) < 0.01 &&
            std::abs(Real(f.self, "TRUE_START_Y") - kHomeY) < 0.01)
            fish = f.self;
    ASSERT_NE(fish, nullptr);
    const int32_t shore[] = {Object_Find("Cliff"), Object_Find("CliffBottom")};
    int64_t still = 0, onTheShore = 0;
    double lastX = 0, lastY = 0;
    for (int64_t frame = 0; frame < 20 * 60 && Driver().Running(); ++frame)
    {
        Frame();
        const double fx = Real(fish, "x"), fy = Real(fish, "y");
        bool on = false;
        for (const int32_t rock : shore)
            on |= Builtin("place_meeting", fish, {fx, fy, rock}).real() > 0;
        still += on && fx == lastX && fy == lastY;
        onTheShore += on && frame > 60;
        lastX = fx;
        lastY = fy;
    }
    EXPECT_EQ(still, 0) << "frames standing still on the shore; at " << Real(fish, "x") << " " << Real(fish, "y");
    EXPECT_EQ(onTheShore, 0) << "frames on the shore after the first second";
}

// A fish stunned over the night chasm's walls sinks into them (they are rock, but not solid), and once awake it rises
// out of them beside them. A player's game saved while two Koin lay stunned in the walls' rock, one in the left wall
// and one in the shaft's right wall, below where a returning fish steers for home (each one's place and the hour it
// wakes at, as the save keeps a stunned fish), goes on at a spring noon, the draw events on: stunned, each sinks on
// through the rock; once awake each is out of it within two seconds and keeps out of it as it rises to y 4500, where
// it steers for home. Rising straight up, a fish woken in a wall went up through its rock for ten seconds and more.
TEST_F(SeaWatch, AFishWokenInsideTheChasmsWallsRisesBesideThem)
{
    const std::vector<StunnedPlace> wakes{{"in the left wall", 14330, 4600},
                                          {"in the shaft's right wall", 15420, 4600}};
    const std::vector<CInstance*> koin = StartWithStunnedKoin(wakes, 11000, 2400, 20);
    const int32_t wall = Object_Find("ChasmRock");
    for (size_t n = 0; n < std::size(wakes); ++n)
    {
        SCOPED_TRACE(wakes[n].where);
        ASSERT_NE(koin[n], nullptr) << "stunned where the save left it";
    }
    std::vector<int64_t> woke(std::size(wakes), -1), inTheWall(std::size(wakes), 0), risen(std::size(wakes), -1);
    std::vector<double> wokeX(std::size(wakes)), wokeY(std::size(wakes));
    std::vector<bool> wokeIn(std::size(wakes), false);
    for (int64_t frame = 0; frame < 150 * 60 && Driver().Running(); ++frame)
    {
        Frame();
        bool all = true;
        for (size_t n = 0; n < std::size(wakes); ++n)
        {
            CInstance* k = koin[n];
            if (risen[n] >= 0) continue;
            all = false;
            const bool in = Builtin("place_meeting", k, {Real(k, "x"), Real(k, "y"), wall}).real() > 0;
            if (woke[n] < 0 && Real(k, "state") == kReturning)
            {
                woke[n] = frame;
                wokeX[n] = Real(k, "x");
                wokeY[n] = Real(k, "y");
                wokeIn[n] = in;
            }
            if (woke[n] < 0) continue;
            if (in && frame - woke[n] > 2 * 60) ++inTheWall[n];
            if (Real(k, "y") < 4500) risen[n] = frame;
        }
        if (all) break;
    }
    for (size_t n = 0; n < std::size(wakes); ++n)
    {
        SCOPED_TRACE(wakes[n].where);
        ASSERT_GE(woke[n], 0) << "it woke";
        EXPECT_TRUE(wokeIn[n]) << "it woke in the rock, at " << wokeX[n] << " " << wokeY[n];
        EXPECT_GE(risen[n], 0) << "it rose, at " << Real(koin[n], "x") << " " << Real(koin[n], "y");
        EXPECT_EQ(inTheWall[n], 0) << "frames in the rock after the first two seconds; woke at " << wokeX[n] << " "
                                   << wokeY[n];
    }
}

// A late fish returning home across the night chasm goes round its walls over their tops. A player's game saved while
// two Koin lay stunned under the walls' lips, one east of the shaft's right wall and one in the shaft, their home far
// to the west over the walls (each one's place and the hour it wakes at, as the save keeps a stunned fish), goes on at
// a spring noon, the draw events on: stunned, each sinks a little way; once awake each rises and swims home with its
// body (its mask as drawn) never in the walls. Pulled straight home, a Koin and a Conga crossed the chasm under the
// lips through both walls, two seconds in the rock.
TEST_F(SeaWatch, ALateFishReturningAcrossTheChasmGoesRoundItsWalls)
{
    // The Koin's home, as the room places it; the save's second Koin finds none to match and comes in as a hollow one
    // of the same home, as the game keeps a stunned fish with no match. They wake half a minute into the game.
    const std::vector<StunnedPlace> wakes{{"east of the shaft's right wall", 15800, 3950},
                                          {"in the shaft", 14900, 3950}};
    const std::vector<CInstance*> koin = StartWithStunnedKoin(wakes, 11000, 2400, 30);
    for (size_t n = 0; n < std::size(wakes); ++n)
    {
        SCOPED_TRACE(wakes[n].where);
        ASSERT_NE(koin[n], nullptr) << "stunned where the save left it";
    }
    const int32_t wall = Object_Find("ChasmRock");
    std::vector<int64_t> woke(std::size(wakes), -1), inTheWall(std::size(wakes), 0), home(std::size(wakes), -1);
    for (int64_t frame = 0; frame < 60 * 60 && Driver().Running(); ++frame)
    {
        Frame();
        bool all = true;
        for (size_t n = 0; n < std::size(wakes); ++n)
        {
            CInstance* k = koin[n];
            if (home[n] >= 0) continue;
            all = false;
            const double state = Real(k, "state");
            if (woke[n] < 0 && state == kReturning) woke[n] = frame;
            if (woke[n] < 0) continue;
            const bool in = Builtin("place_meeting", k, {Real(k, "x"), Real(k, "y"), wall}).real() > 0;
            inTheWall[n] += in;
            if (state != kReturning) home[n] = frame;
        }
        if (all) break;
    }
    for (size_t n = 0; n < std::size(wakes); ++n)
    {
        SCOPED_TRACE(wakes[n].where);
        ASSERT_GE(woke[n], 0) << "it woke";
        EXPECT_GE(home[n], 0) << "it got home, at " << Real(koin[n], "x") << " " << Real(koin[n], "y");
        EXPECT_EQ(inTheWall[n], 0) << "frames in the walls";
    }
}

// The Stormy goes down to wait in the deep out of the land by the jetty, where its storm swim takes it (just under the
// surface near the player, across the bank's foot). Two players' games, the draw events on: a level-25 player's
// started on Christmas Day at 06:57, three minutes before the even hour's night storm ends with the dawn at 07:00,
// the storm's end finding the Stormy over the bank's foot; and one saved while a bomb had stunned the Stormy in the
// land left of the jetty (its place and the hour it wakes at, as the save keeps a stunned fish), going on at a calm
// spring noon. From the moment it sets off down the night hide's way its body (its mask as drawn) is off the bank and
// the rock under it within a second, for good, and it is on its way out to sea. Going the way without turning off the
// rocks, it drifted on into the bank for two seconds; turned off the land's faces from inside the land, it was held
// in the bank for an hour.
TEST_F(SeaWatch, TheStormyGoesDownToWaitOutOfTheLandByTheJetty)
{
    const struct
    {
        const char* start;
        int64_t clock;
        double stunnedX, stunnedY; // where the save's Stormy lies stunned, or nowhere
    } starts[] = {{"as the storm ends by the jetty", 1798181820, 0, 0},
                  {"woken in the land by the jetty", kSpringNoon.clock, 654, 1291}};
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.start);
        m_clock = start.clock;
        m_frames = 0;
        std::ostringstream slot;
        if (start.stunnedX > 0)
        {
            const double wakes = 25569 + double(m_clock + 20) / 86400;
            slot << kLevelSixteen << "[Stunned]\ncount=\"1\"\nf0_spec=\"Stormy\"\nf0_tsx=\"1600\"\nf0_tsy=\"1400\"\n";
            for (const char* key : {"_x", "_bx", "_sx"})
                slot << "f0" << key << "=\"" << start.stunnedX << "\"\n";
            for (const char* key : {"_y", "_by", "_sy"})
                slot << "f0" << key << "=\"" << start.stunnedY << "\"\n";
            slot << "f0_dt=\"" << std::setprecision(17) << wakes << "\"\n" << std::setprecision(6);
        }
        else
            slot << kLevelTwentyFive;
        const std::string saved = slot.str();
        Driver().Clock().Advance(9999999);
        ASSERT_TRUE(StartAsAPlayer(m_clock, saved.c_str()));
        CInstance* stormy = Nth(Object_Find("Stormy"), 0);
        ASSERT_NE(stormy, nullptr);
        if (start.stunnedX > 0)
        {
            ASSERT_EQ(Real(stormy, "state"), kBombed) << "stunned where the save left it";
            EXPECT_LT(std::abs(Real(stormy, "x") - start.stunnedX), 50);
        }
        const int32_t shore[] = {Object_Find("Cliff"), Object_Find("CliffBottom")};
        int64_t setOff = -1, onTheShore = 0;
        double fromX = 0, fromY = 0, farthest = 0;
        for (int64_t frame = 0; frame < 5 * kMinute && Driver().Running(); ++frame)
        {
            Frame();
            if (setOff < 0 && !Storming() && Real(stormy, "state") == kSpecial)
            {
                setOff = frame;
                fromX = Real(stormy, "x");
                fromY = Real(stormy, "y");
            }
            if (setOff < 0) continue;
            const double fx = Real(stormy, "x"), fy = Real(stormy, "y");
            bool on = false;
            for (const int32_t rock : shore)
                on |= Builtin("place_meeting", stormy, {fx, fy, rock}).real() > 0;
            onTheShore += on && frame - setOff >= 60;
            farthest = std::max(farthest, fx);
            if (frame - setOff > 20 * 60) break;
        }
        ASSERT_GE(setOff, 0) << "it set off down the way to wait";
        EXPECT_LT(fromX, 1100) << "from the land by the jetty, at " << fromX << " " << fromY;
        EXPECT_EQ(onTheShore, 0) << "frames on the shore after the first second; from " << fromX << " " << fromY;
        EXPECT_GT(farthest, fromX + 1000) << "on its way out to sea within 20 s";
        if (Driver().Running()) Driver().Finish();
    }
}

class World : public NewGame, public ::testing::WithParamInterface<Instant>
{
};

// The rocks of the shore and the seabed, each as the game's own collision sees it (their precise masks): the bank, the
// rock slope under it and the seabed's rocks.
const char* const kRocks[] = {"Cliff", "CliffBottom", "SeabedRock"};

// The first screen's columns of water, as the camera shows them at the start (x 640 to 1920).
constexpr double kFirstScreenLeft = 640, kFirstScreenRight = 1920;
// Half a small fish's height: a fish whose middle rises further above the water line shows most of its body over the
// waves.
constexpr double kHalfASmallFish = 10;

// The fish whose water the room's placements decide keep out of the rocks and under the waves, in one simulation of
// two minutes of a new game, every instance kept active:
// - a fish that swims a lap (laid out from where the room places it) and the bulbfish of the field (hovering about
//   homes laid out from the field's place) keep out of the rocks: so the fish of the first screen keep their laps clear
//   of the rock under the bank, and the field hovers clear of the seabed's rocks, by day and as it rises at dusk. Every
//   such fish is sampled twice a second; a fish whose body meets a rock in any sample fails, with where it was placed.
// - the lap swimmers of the first screen keep their laps under the waves. A lap is its species' path laid out from
//   where the room places its fish, and a swimmer keeps to it above the water as below, so a lap whose top the room
//   lays out too near the surface shows the fish swimming through the air in front of a player's first casts (the
//   first quest's Mustardfish skimmed 25 above the water line) and drives the jetty's schools, which shy away from it,
//   out over the surface (a Roundfin placed 35 higher showed its whole body over the waves at the top of its lap).
//   Every lap swimmer in the first screen's columns, swimming, is sampled every frame; the highest of each is reported.
TEST_P(World, TheLapsAndTheFieldKeepOutOfTheRocksAndUnderTheWaves)
{
    ASSERT_TRUE(StartAsAPlayer(GetParam().clock));
    struct Seen
    {
        int32_t samples = 0, inRock = 0;
        std::string rock;
        double x = 0, y = 0, homeX = 0, homeY = 0;
    };
    std::map<std::string, Seen> seen;                         // by object and instance id
    std::map<std::string, std::pair<double, double>> highest; // by object and id: the highest middle and its x
    const auto swimsALap = [](const Fish& f)
    {
        const pwl::Value lap = Get(f.self, "hasPath");
        return !lap.undefined() && static_cast<bool>(lap);
    };
    for (int32_t n = 0; n < 2 * kMinute && Driver().Running(); ++n)
    {
        Instance_ActivateAll();
        Frame();
        for (const Fish& f : EveryFish())
        {
            if (f.x < kFirstScreenLeft || f.x > kFirstScreenRight || Real(f.self, "state") != 0) continue;
            if (!swimsALap(f)) continue;
            auto [at, fresh] =
                highest.try_emplace(f.object + " " + std::to_string(Get(f.self, "id").int32()), f.y, f.x);
            if (!fresh && f.y < at->second.first) at->second = {f.y, f.x};
        }
        if (n % 30 != 0) continue;
        Instance_ActivateAll();
        for (const Fish& f : EveryFish())
        {
            if (f.object != "Bulbfish" && !swimsALap(f)) continue;
            Seen& s = seen[f.object + " " + std::to_string(Get(f.self, "id").int32())];
            ++s.samples;
            s.homeX = Real(f.self, "TRUE_START_X");
            s.homeY = Real(f.self, "TRUE_START_Y");
            for (const char* rock : kRocks)
                if (Builtin("place_meeting", f.self, {f.x, f.y, Object_Find(rock)}).real() > 0)
                {
                    ++s.inRock;
                    s.rock = rock;
                    s.x = f.x;
                    s.y = f.y;
                    break;
                }
        }
    }
    EXPECT_GT(seen.size(), 150u) << "the field's 99 bulbfish and the lap swimmers";
    std::ostringstream out;
    for (const auto& [fish, s] : seen)
        if (s.inRock > 0)
            out << fish << " placed at " << s.homeX << " " << s.homeY << ": in the " << s.rock << " in " << s.inRock
                << " of " << s.samples << " samples (last at " << s.x << " " << s.y << "); ";
    EXPECT_TRUE(out.str().empty()) << out.str();

    std::set<std::string> swimmers;
    for (const auto& [fish, h] : highest)
        swimmers.insert(fish.substr(0, fish.find(' ')));
    EXPECT_TRUE(swimmers.count("Mustardfish") && swimmers.count("Swooper") && swimmers.count("Roundfin"))
        << "the laps of the first screen swum";
    std::ostringstream above;
    for (const auto& [fish, h] : highest)
        if (h.first < kWaterLine - kHalfASmallFish)
            above << fish << " rose to " << h.first << " at x " << h.second << "; ";
    EXPECT_TRUE(above.str().empty()) << above.str();
}

// The night chasm's walls are rock where a player sees them. Each piece is drawn at its own place, wherever the camera
// is (the game starts at the shore, far from the shaft), and what meets it is its rock from the face back: a point just
// behind the face is in it, the open water before the face and the faint edge where the rock mass fades out are not.
// And no fish placed in the sea lies in a wall by day: every fish is sampled twice a second for two simulated minutes
// of a new game, the draw events on (its pose turns its mask), every instance kept active. Apart are only the fish that
// a rule of their own takes across the sea, past the chasm: a hider on the night-hide route, the Stormy going down it
// to wait in the deep, and a late large fish, which roams from its stretch's left end to x 23000 after the fish it
// hunts.
TEST_F(NewGame, TheChasmsWallsAreRockWhereTheyAreDrawnAndHoldNoPlacedFish)
{
    Host::NullGpu& gpu = Driver().Gpu();
    gpu.SetRecording(true); // the layouts of textured vertices are made at the start
    ASSERT_TRUE(StartAsAPlayer(kSpringNoon.clock));
    std::set<Host::GpuId> textured;
    road_game::DrawnTexturedQuads(gpu, textured);

    // One frame as the runner draws it, every sprite laid also out of view: the quads drawn, by their place and size.
    const int32_t wall = Object_Find("ChasmRock");
    const int32_t wallSprite = Builtin("asset_get_index", nullptr, {"spr_ChasmWall"}).int32();
    const double width = Builtin("sprite_get_width", nullptr, {wallSprite}).real();
    const uint8_t culling = g_SpriteNoCull;
    g_SpriteNoCull = 1;
    Frame();
    VertexBuilder_Flush();
    g_SpriteNoCull = culling;
    const std::vector<road_game::DrawnQuad> quads = road_game::DrawnTexturedQuads(gpu, textured);
    gpu.SetRecording(false);
    std::set<std::array<int32_t, 4>> drawn; // the left, top, width and height of each quad
    for (const road_game::DrawnQuad& q : quads)
        drawn.insert({int32_t(std::lround(q.left)), int32_t(std::lround(q.top)), int32_t(std::lround(q.right - q.left)),
                      int32_t(std::lround(q.bottom - q.top))});
    // Across each piece at three heights: 40 behind the face, 40 before it, and 60 from the far end of the picture
    // (where it fades out). A left wall's face is its right side (its x scale 1), a right wall's its left.
    int32_t pieces = 0;
    for (int32_t n = 0; CInstance* piece = Nth(wall, n); ++n)
    {
        if (Get(piece, "object_index").int32() != wall) continue; // the floor and the seabed's bed
        ++pieces;
        const double px = Real(piece, "x"), py = Real(piece, "y"), side = Real(piece, "image_xscale");
        const double left = side > 0 ? px - 440 : px - (width - 440);
        SCOPED_TRACE(testing::Message() << "the piece at " << px << " " << py);
        // Its frame's quad covers the part of the frame that has texels, mirrored with the piece.
        const TexturePageEntry* entry = Sprite_Get(wallSprite)->Entry(Get(piece, "image_index").int32());
        ASSERT_NE(entry, nullptr);
        const double at = side > 0 ? left + entry->xOffset : left + (width - entry->xOffset - entry->cropWidth);
        EXPECT_TRUE(drawn.count({int32_t(std::lround(at)), int32_t(std::lround(py + entry->yOffset)),
                                 int32_t(entry->cropWidth), int32_t(entry->cropHeight)}))
            << "drawn at its place, from " << left;
        // Under the lip's shelf, and over the foot's curve.
        const double down = Real(piece, "image_index") == 1 ? 500 : 100;
        for (const double y : {py + down, py + down + 150, py + down + 300})
        {
            const auto in = [&](double dx) {
                return Builtin("collision_point", nullptr, {px + side * dx, y, piece->m_id, true, false}).real() >= 0;
            };
            EXPECT_TRUE(in(-40)) << "rock just behind the face at " << y;
            EXPECT_FALSE(in(40)) << "water before the face at " << y;
            EXPECT_FALSE(in(60 - 440)) << "the faint edge of the rock at " << y;
        }
    }
    EXPECT_EQ(pieces, 24) << "the pieces of the three walls";

    // The placed fish by day.
    struct Seen
    {
        int32_t samples = 0, inRock = 0, state = 0;
        double x = 0, y = 0, homeX = 0, homeY = 0, left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    };
    std::map<std::string, Seen> seen; // by object and instance id
    const int32_t lateLarge = Object_Find("FishLargeLate");
    const auto isWall = [wall](int32_t id)
    {
        const CInstance* i = Instance_Find(id);
        return i && i->m_objectIndex == wall;
    };
    for (int32_t n = 0; n < 2 * kMinute && Driver().Running(); ++n)
    {
        Instance_ActivateAll();
        Frame();
        if (n % 30 != 0) continue;
        Instance_ActivateAll();
        for (const Fish& f : EveryFish())
        {
            const int32_t state = int32_t(Real(f.self, "state"));
            if (state == kNightHide || (f.object == "Stormy" && state == kSpecial)) continue;
            if (Builtin("object_is_ancestor", nullptr, {Get(f.self, "object_index"), lateLarge}).real() > 0) continue;
            Seen& s = seen[f.object + " " + std::to_string(Get(f.self, "id").int32())];
            ++s.samples;
            s.left = std::min(s.left, f.x), s.right = std::max(s.right, f.x), s.top = std::min(s.top, f.y),
            s.bottom = std::max(s.bottom, f.y);
            s.homeX = Real(f.self, "TRUE_START_X");
            s.homeY = Real(f.self, "TRUE_START_Y");
            if (!BodyIn(f, wall, [&](int32_t id) { return !isWall(id); })) continue;
            ++s.inRock;
            s.x = f.x;
            s.y = f.y;
            s.state = int32_t(Real(f.self, "state"));
        }
    }
    std::ostringstream out;
    for (const auto& [fish, s] : seen)
        if (s.inRock > 0)
            out << fish << " placed at " << s.homeX << " " << s.homeY << ": in a wall in " << s.inRock << " of "
                << s.samples << " samples (last at " << s.x << " " << s.y << ", state " << s.state << "; swam x "
                << s.left << " to " << s.right << ", y " << s.top << " to " << s.bottom << ");\n";
    EXPECT_TRUE(out.str().empty()) << out.str();
}

// A school fish thrown over the water onto the jetty's planks or the bank's top comes off them into the sea: a fish
// of the jetty's first school, put where a shy fish thrown out of the water lands over the planks and the bank's end
// (falling, rising, heading in towards the bank), is back in the water in front of the bank within three seconds and
// never inside the bank or its rock. A fish that kept its fall there fell back onto the planks every step and lay on
// them for good.
TEST_F(NewGame, ASchoolFishThrownOntoTheJettyComesOffIntoTheSea)
{
    ASSERT_TRUE(StartAsAPlayer(kSpringNoon.clock));
    const struct
    {
        double x, y, hspeed, vspeed;
    } throws[] = {{1030, 1243, 0, 0}, {1000, 1238, -2, 4}, {1044, 1230, 0.2, 8}, {960, 1200, -1, -3}};
    const int32_t bank[] = {Object_Find("Cliff"), Object_Find("CliffBottom")};
    for (const auto& t : throws)
    {
        SCOPED_TRACE(testing::Message() << "thrown to " << t.x << " " << t.y);
        Instance_ActivateAll();
        Frame();
        CInstance* fish = PutASwimmingFish("Cuddlefish", t.x, t.y, t.hspeed, t.vspeed);
        ASSERT_NE(fish, nullptr) << "a fish of the first school swims";
        int32_t inBank = 0, back = -1;
        for (int32_t n = 0; n < 3 * 60 && back < 0; ++n)
        {
            Instance_ActivateAll();
            Frame();
            const double fx = Real(fish, "x"), fy = Real(fish, "y");
            for (const int32_t rock : bank)
                inBank += Builtin("collision_point", nullptr, {fx, fy, rock, true, false}).real() >= 0;
            if (fy > kWaterLine && fx > 1048) back = n;
        }
        EXPECT_GE(back, 0) << "still at " << Real(fish, "x") << " " << Real(fish, "y");
        EXPECT_EQ(inBank, 0);
    }
}

// A school fish whose body lies on the bank's rock swims off it: a fish of the jetty's first school, put where the
// watches found one standing dead (behind a post of the jetty, its box over the post, swimming out to sea into it), on
// the mooring ledge, and with its point inside the rock under the bank, is clear of the bank and its rock (its body by
// its mask as drawn) within two seconds and never stands still for a sixth of a second on the way. Each move of the
// one behind the post was undone by the post every step, and it stood there for minutes.
TEST_F(NewGame, ASchoolFishOnTheBanksRockSwimsOffIt)
{
    ASSERT_TRUE(StartAsAPlayer(kSpringNoon.clock));
    const std::vector<int32_t> bank = {Object_Find("Cliff"), Object_Find("CliffBottom")};
    const struct
    {
        const char* object;
        const char* where;
        double x, y, hspeed, vspeed;
        const std::vector<int32_t>& rocks;
    } placed[] = {{"Cuddlefish", "behind a post of the jetty", 1022.8, 1298.9, 5, 1.5, bank},
                  {"Cuddlefish", "on the mooring ledge", 1030, 1369, -2, 1, bank},
                  {"Cuddlefish", "inside the rock under the bank", 1000, 1450, -2, 1, bank},
                  {"Cuddlefish", "deep inside the rock under the bank", 960, 1560, 0, 0, bank}};
    for (const auto& p : placed)
    {
        SCOPED_TRACE(std::string(p.object) + " " + p.where);
        Instance_ActivateAll();
        Frame();
        CInstance* fish = PutASwimmingFish(p.object, p.x, p.y, p.hspeed, p.vspeed);
        ASSERT_NE(fish, nullptr) << "one swims";
        int32_t clear = -1, still = 0, longestStill = 0;
        for (int32_t n = 0; n < 2 * 60 && clear < 0; ++n)
        {
            Instance_ActivateAll();
            Frame();
            const double fx = Real(fish, "x"), fy = Real(fish, "y");
            still = fx == Real(fish, "xprevious") && fy == Real(fish, "yprevious") ? still + 1 : 0;
            longestStill = std::max(longestStill, still);
            bool inRock = false;
            for (const int32_t rock : p.rocks)
                inRock |= Builtin("instance_place", fish, {fx, fy, rock}).real() >= 0;
            if (!inRock) clear = n;
        }
        EXPECT_GE(clear, 0) << "still in the rock at " << Real(fish, "x") << " " << Real(fish, "y");
        EXPECT_LT(longestStill, 10) << "it stood still";
    }
}

// The placed pair of Torby die out in the world: the extinction is told once, and the store hears of it once.
TEST_F(NewGame, TheTorbyDieOutOnceInTheWorld)
{
    ASSERT_TRUE(StartAsAPlayer(kSpringNoon.clock));
    RunUntil([] { return false; }, 60);
    EXPECT_EQ(Count("Message_TorbyExtinct"), 0);
    const int32_t torby = Object_Find("Torby");
    ASSERT_EQ(Count("Torby"), 2);
    const pwl::Value die = Builtin("asset_get_index", nullptr, {"fish_die"});
    std::vector<CInstance*> pair = {Nth(torby, 0), Nth(torby, 1)};
    Builtin("script_execute", pair[0], {die});
    RunUntil([] { return false; }, 30);
    EXPECT_EQ(Count("Message_TorbyExtinct"), 0) << "its mate lives";
    Builtin("script_execute", pair[1], {die});
    int32_t told = 0;
    for (int32_t n = 0; n < 600; ++n)
    {
        Instance_ActivateAll();
        Frame();
        for (int32_t k = 0; CInstance* m = Nth(Object_Find("Message_TorbyExtinct"), k); ++k)
            if (Get(m, "told_by_test").undefined())
            {
                Set(m, "told_by_test", 1);
                EXPECT_EQ(std::string(Get(m, "text").text()), "Torby are extinct.");
                ++told;
            }
    }
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(static_cast<bool>(Get(Nth(Object_Find("Keeper"), 0), "torby_are_extinct")));
    const std::string log = test_files::ReadText(m_storeLog);
    size_t calls = 0;
    for (size_t at = log.find("steam_set_achievement(\"extinction\")"); at != std::string::npos;
         at = log.find("steam_set_achievement(\"extinction\")", at + 1))
        ++calls;
    EXPECT_EQ(calls, 1u);
}

// A new game opens with the cat docked at the sea end of its bank: ashore by the boat hint's rule (out at sea is beyond
// x 1000), sitting on the grass above the water line, so the hint about being out at sea does not show over the mode
// menu or the first casts. It shows once, when the first boat sails out past x 1000, and not again after.
TEST_F(NewGame, ANewGameStartsDockedOnTheBank)
{
    ASSERT_TRUE(StartAsAPlayer(kSpringNoon.clock));
    const int32_t hint = Object_Find("Message_HowToBoat");
    int32_t hints = 0;
    auto run = [&](int32_t frames)
    {
        for (int32_t n = 0; n < frames; ++n)
        {
            Frame();
            for (int32_t k = 0; CInstance* m = Nth(hint, k); ++k)
                if (Get(m, "seen_by_test").undefined())
                {
                    Set(m, "seen_by_test", 1);
                    ++hints;
                }
        }
    };
    run(120);
    CInstance* keeper = Nth(Object_Find("Keeper"), 0);
    EXPECT_EQ(Real(keeper, "boatMessageShown"), 0) << "no boat hint at the start";
    EXPECT_EQ(hints, 0);
    EXPECT_TRUE(static_cast<bool>(Get(keeper, "atOrigin")));
    const double kx = Real(keeper, "x"), ky = Real(keeper, "y");
    EXPECT_LE(kx, 1000);
    EXPECT_LT(ky, kWaterLine) << "the cat sits above the water";
    const int32_t cliff = Object_Find("Cliff");
    // The cat's picture reaches 4 below its seat, onto the grass: clear of the bank just under the seat, the grass
    // right under it.
    EXPECT_LT(Builtin("collision_point", nullptr, {kx, ky + 2, cliff, true, false}).real(), 0)
        << "the cat is not inside its bank (at " << kx << " " << ky << ")";
    EXPECT_GE(Builtin("collision_point", nullptr, {kx, ky + 10, cliff, true, false}).real(), 0)
        << "the cat sits on its bank (at " << kx << " " << ky << ")";

    // The first boat, and out to sea with D held; back with A, and out again.
    Builtin("instance_create_depth", nullptr, {kx, ky, 0, Object_Find("Boat1")});
    run(2);
    const auto sail = [&](SDL_Keycode key, int32_t frames)
    {
        road_game::PushKey(true, key);
        run(frames);
        road_game::PushKey(false, key);
        run(30);
    };
    sail(SDLK_d, 240);
    EXPECT_GT(Real(keeper, "x"), 1000);
    EXPECT_EQ(Real(keeper, "boatMessageShown"), 1);
    EXPECT_EQ(hints, 1) << "the hint shows as the boat goes out to sea";
    sail(SDLK_a, 480);
    EXPECT_TRUE(static_cast<bool>(Get(keeper, "atOrigin")));
    sail(SDLK_d, 240);
    EXPECT_EQ(hints, 1) << "and only once";
}

// A player who clicks over the sea while the world opens, before the mode menu has come up, casts the rod at once:
// the lure flies before it has hung a step at the rod tip, and its first steps in flight read what a step at the
// tip would have armed. The game goes on, and the cast lands.
TEST_F(NewGame, AClickAsTheWorldOpensCastsAndTheGameGoesOn)
{
    SetCalendar(kSpringNoon.clock);
    RunTestDriver::Options options;
    options.folder = m_folder;
    options.windowed = true;
    std::string error;
    ASSERT_TRUE(Driver().Start(road_game::ReadBytes(PW_DATA_WIN), options, error)) << error;
    const int32_t sea = Room_Find("NewWorld");
    RunUntil([&] { return Run_CurrentRoomIndex() == sea; }, 900);
    ASSERT_EQ(Run_CurrentRoomIndex(), sea);
    // A quick click: pressed and let go between two frames.
    road_game::PushPointer(640, 400);
    road_game::PushButton(true, 640, 400);
    road_game::PushButton(false, 640, 400);
    RunUntil([] { return false; }, 240);
    ASSERT_TRUE(Driver().Running()) << "the game stopped";
    EXPECT_EQ(Run_CurrentRoomIndex(), sea);
}

// A Tik_Tik on a boost that reaches the surface heading up leaps and falls back: above the water the boost gives it no
// more speed, so it is no higher than a leap above the water line and is back in the water soon after.
TEST_F(NewGame, ABoostingTikTikFallsBackIntoTheWater)
{
    ASSERT_TRUE(StartAsAPlayer(kSpringNoon.clock));
    Instance_ActivateAll();
    Frame();
    Instance_ActivateAll();
    CInstance* tik = nullptr;
    for (const Fish& f : EveryFish())
        if (f.object == "Tik_Tik") tik = f.self;
    ASSERT_NE(tik, nullptr);
    for (const double heading : {90.0, 60.0, 120.0})
    {
        SCOPED_TRACE(heading);
        Set(tik, "x", 18000);
        Set(tik, "y", 1230);
        Set(tik, "target", -1);
        Set(tik, "state", 0);
        Set(tik, "spd", 10);
        Set(tik, "speed", 5);
        Set(tik, "direction", heading);
        Set(tik, "boost", true);
        Builtin("alarm_set", tik, {2, 120});
        double highest = kRoomHeight, last = 0;
        for (int32_t n = 0; n < 300; ++n)
        {
            Instance_ActivateAll();
            Frame();
            last = Real(tik, "y");
            highest = std::min(highest, last);
        }
        EXPECT_LT(highest, 1204) << "it leapt";
        EXPECT_GE(highest, kWaterLine - kLeap);
        EXPECT_GT(last, 1204) << "and is back in the water";
    }
}

// A game opens by day below level 16 at any minute of the hour: the real clock's night (minutes 51 to 59) comes only
// from level 16 on. A new game or a level 8 player's game started at minute 58 opens as at minute 0, the jetty's
// schools at home under the rod and the Wait icon hidden; a level 16 player's opens at night. The day lock below level
// 16 came only in the first frame's Step, after its Begin Step had judged the night with the ambiance's lock still
// off: that one frame's night sent every hider of a new game down to the pocket under the chasm, and the first screen
// stood empty for a minute or two.
struct Opening
{
    const char* name;
    const char* utc;
    const char* slot; // the player's earlier game, or none for a new one
    bool night;
};
void PrintTo(const Opening& o, std::ostream* out)
{
    *out << o.name;
}
const char* const kLevelEight =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"8.000000\"\nnightfall=\"0.000000\"\n";
const Opening kOpenings[] = {
    {"NewGameAtMinute0", "2026-03-10T12:00:00Z", nullptr, false},
    {"NewGameAtMinute58", "2026-03-10T12:58:00Z", nullptr, false},
    {"LevelEightAtMinute51", "2026-03-10T12:51:00Z", kLevelEight, false},
    {"LevelSixteenAtMinute58", "2026-03-10T12:58:00Z", kLevelSixteen, true},
};
class OpeningMinute : public NewGame, public ::testing::WithParamInterface<Opening>
{
};
TEST_P(OpeningMinute, AGameBelowLevelSixteenOpensByDay)
{
    const Opening& o = GetParam();
    ASSERT_TRUE(StartAsAPlayer(Run_ParseUtcInstant(o.utc).value_or(0), o.slot));
    RunUntil([] { return false; }, 3 * 60);
    CInstance* keeper = Nth(Object_Find("Keeper"), 0);
    EXPECT_EQ(static_cast<bool>(Get(keeper, "night")), o.night);
    // The jetty's four schools of ten Cuddlefish, at home in the water under the rod (x 1000 to 1700, y 1294 to
    // 2100), and no fish gone to hide.
    int32_t atTheJetty = 0, hiding = 0;
    for (const Fish& f : EveryFish())
    {
        hiding += Real(f.self, "state") == kNightHide;
        atTheJetty += f.object == "Cuddlefish" && f.x > 1000 && f.x < 1700 && f.y > kWaterLine && f.y < 2100;
    }
    CInstance* wait = Nth(Object_Find("icon_Wait"), 0);
    ASSERT_NE(wait, nullptr);
    if (o.night)
    {
        EXPECT_GT(hiding, 0) << "the hiders hide at night";
        EXPECT_FALSE(static_cast<bool>(Get(wait, "hidden"))) << "the Wait icon shows at night";
        return;
    }
    EXPECT_EQ(hiding, 0) << "no fish hides by day";
    EXPECT_GE(atTheJetty, 36) << "the jetty's schools at home";
    EXPECT_TRUE(static_cast<bool>(Get(wait, "hidden"))) << "no Wait icon by day";
}
INSTANTIATE_TEST_SUITE_P(Minutes, OpeningMinute, ::testing::ValuesIn(kOpenings),
                         [](const ::testing::TestParamInfo<Opening>& i) { return i.param.name; });

INSTANTIATE_TEST_SUITE_P(Instants, World, ::testing::Values(kSpringNoon, kHalloweenAtEleven),
                         [](const ::testing::TestParamInfo<Instant>& i) { return i.param.name; });

} // namespace world_test
