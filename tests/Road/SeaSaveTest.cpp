// The sea as saved, on the game's own data file: the dead, floating and stunned fish, the catch on the boat, the lamps,
// the fish on the lure and the Elder Orwellian's ascent written by the save manager and read back by the next start
// (the wall clock moved on in between), the matching of saved fish to live ones, the timed states against the clock,
// older and hostile files, and the slot's backup.
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "save/Save.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace compat_test;

namespace
{

constexpr double kMinute = 1.0 / 1440;
const char* const kSeaMain = "sdata7n_beta.ini";
const char* const kBackup = "sdata7n_backup.ini";
// A slot with the basic boat, at a level that writes the backup when a room ends.
const char* const kBoatSlot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"1.000000\"\n"
                              "level=\"25.000000\"\ndollars=\"321.000000\"\n";
// Where the test's own Orwellian swims: made at the same moment of every start, so it has the same id in each.
constexpr double kOrwellX = 40000, kOrwellY = 9000;

class SeaSave : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static double Num(CInstance* i, const char* name)
    {
        const pwl::Value v = Get(i, name);
        return v.undefined() ? -12345 : v.real();
    }
    static double Id(CInstance* i) { return Num(i, "id"); }
    static CInstance* ById(double id) { return Instance_Find(int32_t(id)); }
    static std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> out;
        for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, Obj(object), n); ++n)
            out.push_back(i);
        return out;
    }
    static int32_t Count(const char* object) { return Builtin("instance_number", nullptr, {Obj(object)}).int32(); }
    static std::string Name(CInstance* i) { return Object_GetName(Get(i, "object_index").int32()); }
    CInstance* Manager() const { return First("SaveManager"); }
    CInstance* Keeper() const { return First("Keeper"); }
    double Now() const { return Num(Keeper(), "datetime"); }

    std::string Path(const std::string& name) const { return m_area + name; }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(m_area);
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A value of an INI file through the engine's reader; "<none>" when missing.
    std::string Key(const std::string& file, const char* section, const std::string& key)
    {
        Builtin("ini_open", Keeper(), {file.c_str()});
        const std::string text = Builtin("ini_read_string", Keeper(), {section, key.c_str(), "<none>"}).text();
        Builtin("ini_close", Keeper());
        return text;
    }
    // "section/key" of every key of an INI text.
    static std::set<std::string> Keys(const std::string& text)
    {
        std::set<std::string> keys;
        std::istringstream in(text);
        std::string section;
        for (std::string line; std::getline(in, line);)
        {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line.front() == '[')
                section = line.substr(1, line.size() - 2);
            else if (line.find('=') != std::string::npos)
                keys.insert(section + "/" + line.substr(0, line.find('=')));
        }
        return keys;
    }

    // Starts the game (with `slot` as the main file of slot 7 when given, at `clock` seconds of the wall clock) and
    // runs it until the save manager has loaded the slot in the sea.
    bool Begin(const char* slot, int64_t clock)
    {
        SetCalendar(clock);
        if (!StartGame()) return false;
        m_area = Run_GetSavePrePend();
        if (slot) WriteFile(kSeaMain, slot);
        const int32_t sea = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == sea && Manager(); }, 600);
        if (!Manager()) return false;
        if (!Get(Manager(), "loaded")) m_orwellian = Make(Obj("Orwellian"), kOrwellX, kOrwellY);
        RunUntil([&] { return static_cast<bool>(Get(Manager(), "loaded")); }, 10);
        return static_cast<bool>(Get(Manager(), "loaded"));
    }
    bool Restart(const char* slot, int64_t clock)
    {
        Driver().Finish();
        return Begin(slot, clock);
    }
    void Save() { Builtin("event_perform", Manager(), {7, 11}); }

    // Live fish of distinct species on their paths, `n` of them, none of the given species.
    static std::vector<CInstance*> DistinctFish(size_t n, std::set<std::string> avoid)
    {
        std::vector<CInstance*> picked;
        for (CInstance* f : All("Fish"))
        {
            if (picked.size() == n) break;
            const std::string name = Name(f);
            if (Num(f, "state") != 0 || Get(f, "hollow") || avoid.count(name) || name == "Bulbfish") continue;
            if (Num(f, "TRUE_START_X") < 0 || Num(f, "TRUE_START_Y") < 0) continue;
            // A huge fish refills its life every step and the giants draw at scales of their own: the checks read
            // both.
            if (Builtin("object_is_ancestor", nullptr, {Get(f, "object_index"), Object_Find("FishHuge")}).real() > 0 ||
                Num(f, "size") >= 3)
                continue;
            avoid.insert(name);
            picked.push_back(f);
        }
        return picked;
    }
    // The non-hollow fish of a species whose true start is that saved, or null.
    static CInstance* FishAt(const std::string& species, double tsx, double tsy)
    {
        for (CInstance* f : All(species.c_str()))
            if (Name(f) == species && std::abs(Num(f, "TRUE_START_X") - tsx) < 1 &&
                std::abs(Num(f, "TRUE_START_Y") - tsy) < 1)
                return f;
        return nullptr;
    }

    std::string m_area;
    CInstance* m_orwellian = nullptr;
};

// What one saved fish was: its species and true start, to find it again after the restart.
struct Saved
{
    std::string species;
    double tsx = 0, tsy = 0;
};
Saved Remember(CInstance* f)
{
    return {Object_GetName(Get(f, "object_index").int32()), Get(f, "TRUE_START_X").real(),
            Get(f, "TRUE_START_Y").real()};
}

// A dead, a floating and a stunned fish, two on the boat, one fighting on the line, two lamps and the Elder Orwellian
// half-way through an ascent are saved; the next start half an hour later puts each back; a start two hours later (the
// timers run out while the game is closed) leaves the fish free and the Elder parked.
TEST_F(SeaSave, TheSeaAsSavedComesBackAfterARestart)
{
    const int64_t noon = Calendar();
    ASSERT_TRUE(Begin(kBoatSlot, noon));
    Frames(30);
    CInstance* boat = First("Boat");
    ASSERT_NE(boat, nullptr) << "the slot's boat";
    ASSERT_NE(m_orwellian, nullptr);
    // The Bombat on the line lets go unless it hangs from a ceiling: a plain fighter is saved on the line instead.
    const std::vector<CInstance*> fish = DistinctFish(6, {"Orwellian", "Elder_Orwellian", "Worm", "Bird", "Bombat"});
    ASSERT_EQ(fish.size(), 6u);
    const double now = Now(), later = now + 60 * kMinute;

    CInstance *dead = fish[0], *floating = fish[1], *stunned = fish[2], *lureFish = fish[5];
    const Saved savedDead = Remember(dead), savedFloat = Remember(floating), savedStun = Remember(stunned),
                savedLure = Remember(lureFish);
    Set(dead, "state", 6);
    Set(dead, "respawn_datetime", later);
    Set(floating, "state", 14);
    Set(floating, "x", 2600);
    Set(floating, "y", 1300);
    Set(floating, "life", 2);
    Set(floating, "image_yscale", -0.5);
    Set(floating, "respawn_datetime", later);
    Set(stunned, "state", 8);
    Set(stunned, "x", 2700);
    Set(stunned, "y", 1900);
    Set(stunned, "bombed_x", 2710);
    Set(stunned, "bombed_y", 1910);
    Set(stunned, "unbombed_datetime", later);
    const struct
    {
        double dist, angle, value, exotic;
    } deck[] = {{20, 10, 123, 1}, {45, -15, 456, 0}};
    std::vector<Saved> onBoat;
    for (size_t k = 0; k < 2; ++k)
    {
        CInstance* f = fish[3 + k];
        onBoat.push_back(Remember(f));
        Set(f, "state", 4);
        Set(f, "onBoat", true);
        Set(f, "stuck", true);
        Set(f, "stick_target", Id(boat));
        Set(f, "stick_dist", deck[k].dist);
        Set(f, "stick_angle", deck[k].angle);
        Set(f, "value", deck[k].value);
        Set(f, "exotic", deck[k].exotic);
        Set(f, "life", 1.5);
    }
    CInstance* lure = First("Lure");
    ASSERT_EQ(Num(lure, "state"), 0) << "the lure rests on the rod";
    Set(lure, "fish", Id(lureFish));
    Set(lureFish, "state", 3);
    Set(lureFish, "life", 2.5);
    Set(lureFish, "value", 77);
    const double lamps[][2] = {{2300, 1400}, {2450, 1500}};
    const int32_t bulbfishBefore = Count("Bulbfish");
    for (const auto& at : lamps)
    {
        CInstance* bulb = Make(Obj("Bulbfish"), at[0], at[1]);
        Set(bulb, "state", 7);
    }
    // The room's Elder (the only one) waits dormant far out; it rises here.
    Builtin("instance_activate_object", nullptr, {Obj("Elder_Orwellian")});
    CInstance* elder = First("Elder_Orwellian");
    ASSERT_TRUE(elder);
    Set(elder, "state", 2);
    Set(elder, "cached_orwell", Id(m_orwellian));
    Set(elder, "descend_time", later);
    Set(elder, "x", 3000);
    Set(elder, "y", 1600);
    Set(elder, "image_yscale", -0.75);
    Save();
    EXPECT_EQ(Key(kSeaMain, "OnBoat", "n_fish"), "2.000000");
    EXPECT_EQ(Key(kSeaMain, "Lamp", "n_lamps"), "2.000000");
    EXPECT_EQ(Key(kSeaMain, "LF", "f0_spec"), savedLure.species);
    EXPECT_EQ(Key(kSeaMain, "EO", "active"), "1.000000");
    for (const char* section : {"Gone", "Floating", "Stunned"})
        EXPECT_EQ(Key(kSeaMain, section, "count"), "1.000000") << section;
    const std::string saved = ReadFile(kSeaMain);

    // Half an hour later: every fish is back in its state, with the saved date-times.
    ASSERT_TRUE(Restart(nullptr, noon + 30 * 60));
    CInstance* d = FishAt(savedDead.species, savedDead.tsx, savedDead.tsy);
    ASSERT_NE(d, nullptr) << savedDead.species;
    EXPECT_EQ(Num(d, "state"), 6);
    EXPECT_NEAR(Num(d, "respawn_datetime"), later, 1e-6);
    CInstance* fl = FishAt(savedFloat.species, savedFloat.tsx, savedFloat.tsy);
    ASSERT_NE(fl, nullptr) << savedFloat.species;
    EXPECT_EQ(Num(fl, "state"), 14);
    EXPECT_NEAR(Num(fl, "x"), 2600, 30) << "floats where it was saved";
    EXPECT_EQ(Num(fl, "life"), 2);
    EXPECT_EQ(Num(fl, "image_yscale"), -0.5);
    CInstance* st = FishAt(savedStun.species, savedStun.tsx, savedStun.tsy);
    ASSERT_NE(st, nullptr) << savedStun.species;
    EXPECT_EQ(Num(st, "state"), 8);
    EXPECT_EQ(Num(st, "bombed_x"), 2710);
    EXPECT_NEAR(Num(st, "unbombed_datetime"), later, 1e-6);
    CInstance* newBoat = First("Boat");
    ASSERT_NE(newBoat, nullptr);
    for (size_t k = 0; k < 2; ++k)
    {
        CInstance* f = FishAt(onBoat[k].species, onBoat[k].tsx, onBoat[k].tsy);
        ASSERT_NE(f, nullptr) << onBoat[k].species;
        EXPECT_EQ(Num(f, "state"), 4) << onBoat[k].species;
        EXPECT_TRUE(Get(f, "onBoat"));
        EXPECT_EQ(Num(f, "stick_target"), Id(newBoat));
        EXPECT_EQ(Num(f, "stick_dist"), deck[k].dist);
        EXPECT_EQ(Num(f, "stick_angle"), deck[k].angle);
        EXPECT_EQ(Num(f, "value"), deck[k].value);
        EXPECT_EQ(Num(f, "exotic"), deck[k].exotic);
    }
    EXPECT_EQ(Num(newBoat, "fish_count"), 2);
    EXPECT_EQ(Num(newBoat, "fish_value"), 123 + 456);
    EXPECT_EQ(Num(newBoat, "fish_uniques"), 1);
    int32_t lampsBack = 0;
    for (CInstance* b : All("Bulbfish"))
        for (const auto& at : lamps)
            if (Num(b, "state") == 7 && std::abs(Num(b, "x") - at[0]) < 5 && std::abs(Num(b, "y") - at[1]) < 5)
            {
                ++lampsBack;
                EXPECT_TRUE(Get(b, "hollow"));
                EXPECT_GT(Num(b, "light2"), 0) << "a lamp glows";
            }
    EXPECT_EQ(lampsBack, 2);
    EXPECT_EQ(Count("Bulbfish"), bulbfishBefore + 2);
    CInstance* hooked = FishAt(savedLure.species, savedLure.tsx, savedLure.tsy);
    ASSERT_NE(hooked, nullptr) << savedLure.species;
    EXPECT_EQ(Num(hooked, "state"), 3) << "the fight goes on";
    EXPECT_EQ(Num(hooked, "value"), 77);
    Frames(2);
    EXPECT_EQ(Num(First("Lure"), "fish"), Id(hooked)) << "the lure takes the hooked fish again";
    CInstance* elderBack = First("Elder_Orwellian");
    ASSERT_NE(elderBack, nullptr) << "the Elder is in play";
    EXPECT_EQ(Num(elderBack, "cached_orwell"), Id(m_orwellian));
    EXPECT_NE(Num(elderBack, "state"), 11) << "the ascent goes on";
    EXPECT_NEAR(Num(elderBack, "descend_time"), later, 1e-6);
    EXPECT_LT(Num(elderBack, "image_yscale"), 0) << "drawn the saved way up";

    // Two hours later: the death, the float, the stun and the ascent have run out while the game was closed.
    WriteFile(kSeaMain, saved);
    ASSERT_TRUE(Restart(nullptr, noon + 120 * 60));
    for (const Saved& s : {savedDead, savedFloat, savedStun})
    {
        CInstance* f = FishAt(s.species, s.tsx, s.tsy);
        ASSERT_NE(f, nullptr) << s.species;
        EXPECT_FALSE(Get(f, "associated")) << s.species << ": released";
        for (double st : {6, 8, 14})
            EXPECT_NE(Num(f, "state"), st) << s.species;
    }
    EXPECT_EQ(Num(First("Elder_Orwellian"), "state") == 2 && Num(First("Elder_Orwellian"), "x") == 3000, false)
        << "the Elder stays where the new run put it";
}

// ini_associate_fish on records of a file: the nearest live fish of the species, taken when its true start lies
// within 500 of the saved one and no other record has it; otherwise a hollow fish (or -1).
TEST_F(SeaSave, SavedFishAreMatchedByTheirSpeciesAndTrueStart)
{
    ASSERT_TRUE(Begin(kBoatSlot, Calendar()));
    CInstance* keeper = Keeper();
    const std::vector<CInstance*> some = DistinctFish(2, {});
    ASSERT_EQ(some.size(), 2u);
    const std::string species = Name(some[0]);
    // A species with no live fish at all.
    std::string absent;
    for (const char* s : {"Kingfish", "Tangfin", "Gallina", "Roundfin", "Swooper", "Cowfish", "Newk", "Skrimp"})
        if (Count(s) == 0 && s != species)
        {
            absent = s;
            break;
        }
    ASSERT_FALSE(absent.empty());
    // Lone fish of the species far out, each alone around its point.
    auto lone = [&](double x) { return Make(Obj(species.c_str()), x, 60000); };
    CInstance *perfect = lone(100000), *sloppy = lone(110000), *far = lone(120000), *unmarked = lone(130000);
    Builtin("ini_open", keeper, {"match.ini"});
    const struct
    {
        const char* what;
        std::string spec;
        double tsx, tsy;
        pwl::Value mark, hollow;
        CInstance* expect; // the live fish expected
        bool madeHollow;   // a hollow fish expected instead
    } cases[] = {
        {"perfect", species, 100000.5, 60000, {}, {}, perfect, false},
        {"sloppy at 500", species, 110500, 60000, {}, {}, sloppy, false},
        {"refused at 500.1", species, 120500.1, 60000, {}, {}, nullptr, true},
        {"refused at 500.1, no hollow", species, 120500.1, 60000, {}, false, nullptr, false},
        {"already taken", species, 100000, 60000, {}, {}, nullptr, true},
        {"not marked", species, 130000, 60000, false, {}, unmarked, false},
        {"not marked, found again", species, 130000, 60000, {}, {}, unmarked, false},
        {"none alive", absent, 5000, 2000, {}, {}, nullptr, true},
        {"none alive, no hollow", absent, 5000, 2000, {}, false, nullptr, false},
        {"(-1, -1) start", species, -1, -1, {}, {}, nullptr, true},
        {"worm: none alive", "Worm", 100, 100, {}, {}, nullptr, true}, // a worm is of the Fish family
        {"no species", "", 100000, 60000, {}, {}, nullptr, false},
        {"the Keeper", "Keeper", 100000, 60000, {}, {}, nullptr, false},
        {"a sprite's name", "spr_Bulbfish", 100000, 60000, {}, {}, nullptr, false},
    };
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        const auto& c = cases[n];
        const std::string k = "f" + std::to_string(n);
        if (!c.spec.empty()) Builtin("ini_write_string", keeper, {"T", (k + "_spec").c_str(), c.spec.c_str()});
        Builtin("ini_write_real", keeper, {"T", (k + "_tsx").c_str(), c.tsx});
        Builtin("ini_write_real", keeper, {"T", (k + "_tsy").c_str(), c.tsy});
    }
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        const auto& c = cases[n];
        const int32_t instances = Builtin("instance_number", nullptr, {-3}).int32();
        const double got = Call(pwl_Script_ini_associate_fish, keeper, {"T", double(n), c.mark, c.hollow}).real();
        if (c.expect)
        {
            EXPECT_EQ(got, Id(c.expect)) << c.what;
            EXPECT_EQ(static_cast<bool>(Get(c.expect, "associated")), c.mark.undefined()) << c.what;
            continue;
        }
        if (!c.madeHollow)
        {
            EXPECT_LT(got, 0) << c.what;
            EXPECT_EQ(Builtin("instance_number", nullptr, {-3}).int32(), instances) << c.what << ": nothing made";
            continue;
        }
        CInstance* made = got >= 0 ? ById(got) : nullptr;
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(Name(made), c.spec) << c.what;
        EXPECT_TRUE(Get(made, "hollow")) << c.what;
        EXPECT_TRUE(Get(made, "netherFish")) << c.what;
        EXPECT_TRUE(Get(made, "associated")) << c.what;
        // A worm has no home: its own Create leaves its true start at (-1, -1).
        const bool homeless = std::string(c.spec) == "Worm";
        EXPECT_NEAR(Num(made, "TRUE_START_X"), homeless ? -1 : c.tsx, 0.01) << c.what << ": made at the saved start";
        EXPECT_NEAR(Num(made, "TRUE_START_Y"), homeless ? -1 : c.tsy, 0.01) << c.what;
    }
    EXPECT_FALSE(Get(far, "associated")) << "the refused fish stays free";
    Builtin("ini_close", keeper);
}

// A timed state saved to end before, at (within 0.00001 of a day) or after the moment of loading: the fish is put
// back in it until the saved date-time, or released when the time has passed.
TEST_F(SeaSave, TimedStatesRunOnTheWallClock)
{
    ASSERT_TRUE(Begin(kBoatSlot, Calendar()));
    CInstance *keeper = Keeper(), *manager = Manager();
    const double now = Now();
    const struct
    {
        const char* section;
        const char* counter;
        CompiledScriptFunction load;
        double state;
    } kinds[] = {{"Gone", "n_fish_dead", pwl_Script_ini_load_fish_last_dead, 6},
                 {"Floating", "n_fish_deadfloat", pwl_Script_ini_load_fish_last_deadfloat, 14},
                 {"Stunned", "n_fish_bombed", pwl_Script_ini_load_fish_last_bombed, 8}};
    const struct
    {
        const char* when;
        double offset;
        bool restored;
    } times[] = {{"an hour before", -60 * kMinute, false},
                 {"a second before", -1.0 / 86400 * 1.5, false},
                 {"within the tolerance before", -0.000009, true},
                 {"within the tolerance after", 0.000009, true},
                 {"equal", 0, true},
                 {"half an hour after", 30 * kMinute, true}};
    const std::vector<CInstance*> some = DistinctFish(1, {});
    ASSERT_EQ(some.size(), 1u);
    // Lone fish far out, each alone around its true start.
    std::vector<CInstance*> fish;
    for (size_t n = 0; n < std::size(kinds) * std::size(times); ++n)
        fish.push_back(Make(Obj(Name(some[0]).c_str()), 100000 + 10000.0 * n, 60000));
    Builtin("ini_open", keeper, {"timed.ini"});
    size_t k = 0;
    for (const auto& kind : kinds)
        for (const auto& t : times)
        {
            CInstance* f = fish[k++];
            Builtin("ini_write_string", keeper, {kind.section, "f0_spec", Name(f).c_str()});
            Builtin("ini_write_real", keeper, {kind.section, "f0_tsx", Num(f, "TRUE_START_X")});
            Builtin("ini_write_real", keeper, {kind.section, "f0_tsy", Num(f, "TRUE_START_Y")});
            Builtin("ini_write_real", keeper, {kind.section, "f0_dt", now + t.offset});
            Set(keeper, "datetime", now);
            Set(manager, kind.counter, 1);
            Call(kind.load, manager);
            EXPECT_EQ(Num(manager, kind.counter), 0);
            EXPECT_EQ(Num(f, "state") == kind.state, t.restored) << kind.section << ", " << t.when;
            EXPECT_EQ(static_cast<bool>(Get(f, "associated")), t.restored) << kind.section << ", " << t.when;
        }
    Builtin("ini_close", keeper);
}

} // namespace

namespace
{

const std::string kOldSaves = std::string(PW_ROAD_DATA_DIR) + "/oldsaves/";

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The states the world's fish are in, counted: which fish a file put where.
std::map<double, int32_t> States(const std::vector<CInstance*>& fish)
{
    std::map<double, int32_t> n;
    for (CInstance* f : fish)
    {
        const pwl::Value s = Get(f, "state");
        if (!s.undefined()) ++n[s.real()];
    }
    return n;
}

// Files of older versions and files with hostile values (tests/Road/data/oldsaves): each loads, restores what it can
// and leaves the rest of the sea as a new game's; no count runs away and no name makes anything but a fish.
TEST_F(SeaSave, OldAndHostileFilesLoad)
{
    const struct
    {
        const char* file;
        double dollars;
        int32_t onBoat, onLure, dead;
        const char* lureSpecies; // the species of the fish on the lure, when there is one
        bool lureHollow;
        int32_t stunnedOrFloating = 0;
    } cases[] = {
        {"boat-old-index.ini", 40, 1, 0, 0, nullptr, false},
        {"lure-old-index.ini", 41, 0, 1, 0, "Swooper", true},
        {"unknown-old-index.ini", 42, 0, 0, 0, nullptr, false},
        {"stale-records.ini", 43, 0, 0, 1, nullptr, false},
        {"main-road.ini", 44, 0, 0, 0, nullptr, false},
        {"hostile-counts.ini", 45, 0, 0, 0, nullptr, false},
        {"hostile-species.ini", 46, 0, 0, 0, nullptr, false},
        // The species of the late runs (the Crayfin, the Garm) in every record: all of them come back.
        {"late-species.ini", 47, 3, 1, 2, "Crayfin", true, 2},
    };
    bool first = true;
    for (const auto& c : cases)
    {
        const std::string text = Slurp(kOldSaves + c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        ASSERT_TRUE(first ? Begin(text.c_str(), Calendar()) : Restart(text.c_str(), Calendar())) << c.file;
        first = false;
        EXPECT_EQ(Num(Keeper(), "dollars"), c.dollars) << c.file << ": [Main] loads";
        const std::vector<CInstance*> fish = All("Fish");
        auto states = States(fish);
        EXPECT_EQ(states[4], c.onBoat) << c.file << ": fish on the boat";
        EXPECT_EQ(states[3], c.onLure) << c.file << ": fish on the lure";
        EXPECT_EQ(states[6], c.dead) << c.file << ": dead fish";
        EXPECT_EQ(states[8] + states[14], c.stunnedOrFloating) << c.file << ": stunned or floating fish";
        if (c.onBoat)
        {
            EXPECT_EQ(Num(First("Boat"), "fish_count"), c.onBoat) << c.file;
        }
        for (CInstance* f : fish)
            if (c.lureSpecies && Num(f, "state") == 3)
            {
                EXPECT_EQ(Name(f), c.lureSpecies) << c.file;
                EXPECT_EQ(static_cast<bool>(Get(f, "hollow")), c.lureHollow) << c.file;
            }
        for (const char* single : {"Keeper", "SaveManager"})
            EXPECT_EQ(Count(single), 1) << c.file << ": no " << single << " made from a file";
        EXPECT_EQ(Key(kSeaMain, "Lamp", "n_lamps"), "0.000000") << c.file << ": the lamp count written back";
    }
    // The stale file: record 0 (the Swooper under the boat) is dead; record 1 beyond the count is not read.
    Restart(Slurp(kOldSaves + "stale-records.ini").c_str(), Calendar());
    CInstance *under = FishAt("Swooper", 2900, 1700), *deeper = FishAt("Swooper", 2300, 1900);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(Num(under, "state"), 6);
    EXPECT_NE(Num(deeper, "state"), 6);
}

// The backup: written when a room ends above level 10, with the main file's keys but [Fac] and [Main] "orank" and
// "obm"; not at level 10 or below, nor while saving is locked. A main file that turns out unreadable is kept aside and
// the backup is loaded in its place, without a legacy.
TEST_F(SeaSave, TheBackupFollowsTheMainFileAndRescuesIt)
{
    ASSERT_TRUE(Begin(kBoatSlot, Calendar()));
    std::filesystem::remove(Path(kSeaMain));
    auto roomEnd = [&] { Builtin("event_perform", Manager(), {7, 5}); };
    Set(Keeper(), "level", 10);
    roomEnd();
    EXPECT_TRUE(std::filesystem::exists(Path(kSeaMain)));
    EXPECT_FALSE(std::filesystem::exists(Path(kBackup))) << "level 10 writes no backup";
    Set(Manager(), "saving_locked", true);
    Set(Keeper(), "level", 11);
    roomEnd();
    EXPECT_FALSE(std::filesystem::exists(Path(kBackup))) << "nothing while saving is locked";
    Set(Manager(), "saving_locked", false);
    Set(Keeper(), "dollars", 999);
    std::filesystem::remove(Path(kSeaMain));
    roomEnd();
    const std::set<std::string> main = Keys(ReadFile(kSeaMain)), backup = Keys(ReadFile(kBackup));
    ASSERT_FALSE(backup.empty());
    std::set<std::string> onlyMain;
    for (const std::string& k : main)
        if (!backup.count(k)) onlyMain.insert(k);
    EXPECT_EQ(onlyMain, (std::set<std::string>{"Main/obm", "Main/orank"}));
    for (const std::string& k : backup)
        EXPECT_TRUE(main.count(k)) << k << " only in the backup";
    EXPECT_EQ(Key(kBackup, "Main", "dollars"), "999.000000");

    // The main file is damaged: the next start loads the backup.
    const double legacy = Num(Keeper(), "legacy");
    ASSERT_TRUE(Restart("\x01\x02 not a save", Calendar()));
    EXPECT_EQ(Num(Keeper(), "dollars"), 999) << "from the backup";
    EXPECT_EQ(Num(Keeper(), "legacy"), legacy) << "no legacy for a rescued slot";
    EXPECT_EQ(ReadFile(std::string(kSeaMain) + ".kept1"), "\x01\x02 not a save");
    EXPECT_EQ(Count("Message_NewSave"), 0);
}

} // namespace
