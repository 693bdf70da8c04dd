// The save manager on a small world with the game's object table and its own handlers: a save and the next start's
// load, the slot cases the loader tells apart (new, deleted, legacy, damaged), stale record lists, the autosave timer
// and the locked and rate-limited requests. The files are the engine's INI files in the run's save area.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "Base/GamePaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace compat_test;

namespace
{

class SaveTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"SaveManager", "Message", "Message_NewSave", "GameModeMenu", "Analytics", "CatalogData"});
        m_bytes = m_world.Build();
    }

    // Starts a run and the world the save manager reads and writes: the Keeper as its Create leaves it, the camera,
    // the rod and the lure at rest; the save manager itself comes last, so its Create and first step see them.
    void StartGame(bool withManager = true)
    {
        ASSERT_TRUE(Start(m_bytes));
        m_area = Run_GetSavePrePend();
        Make(Obj("Camera"));
        m_keeper = Make(Obj("Keeper"), 2000, 1244);
        const struct
        {
            const char* name;
            double v;
        } keeper[] = {{"nightfallUnlocked", 0},
                      {"sold_shaku", 0},
                      {"torby_are_extinct", 0},
                      {"n_screenshots", 0},
                      {"RealismMode", 0},
                      {"dollars", 0},
                      {"level", 0},
                      {"experience", 0},
                      {"legacy", 0},
                      {"gear_id", -1},
                      {"gear", -1},
                      {"orwell_rank", 0},
                      {"o_boom", 0},
                      {"obj_king", -4},
                      {"night", 0}};
        for (const auto& field : keeper)
            Set(m_keeper, field.name, field.v);
        Set(m_keeper, "counter", Builtin("array_create", m_keeper, {9, 0}));
        m_rod = Make(Obj("Rod"));
        Set(m_rod, "rod_id", 2);
        Set(m_rod, "state", 0);
        m_lure = Make(Obj("Lure"));
        Set(m_lure, "state", 0);
        if (withManager) m_manager = Make(Obj("SaveManager"));
    }
    void Restart(bool withManager = true)
    {
        Driver().Finish();
        StartGame(withManager);
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static double Num(CInstance* i, const char* name) { return Get(i, name).real(); }
    void Request(int32_t n) { Builtin("event_perform", m_manager, {7, 10 + n}); }

    std::string Path(const std::string& name) const { return m_area + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(m_area);
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A value of an INI file, through the engine's reader.
    std::string Key(const std::string& file, const char* section, const char* key)
    {
        Builtin("ini_open", m_keeper, {file.c_str()});
        const pwl::Value v = Builtin("ini_read_string", m_keeper, {section, key, "<none>"});
        const std::string text = v.text();
        Builtin("ini_close", m_keeper);
        return text;
    }

    World m_world;
    std::vector<uint8_t> m_bytes;
    std::string m_area;
    CInstance *m_keeper = nullptr, *m_rod = nullptr, *m_lure = nullptr, *m_manager = nullptr;
};

const char* const kMain = "sdata7n_beta.ini";
const char* const kLegacy = "sdata7n.ini";

// A save writes [Main] in place and the slot's summary; the next start loads it back.
TEST_F(SaveTest, ASaveIsLoadedByTheNextStart)
{
    StartGame();
    EXPECT_EQ(Num(m_manager, "loadflag"), 7) << "no meta.ini: slot 7";
    EXPECT_EQ(Num(m_manager, "saveflag"), 7);
    Frames(1);
    EXPECT_TRUE(Get(m_manager, "loaded"));
    EXPECT_EQ(Num(m_keeper, "legacy"), 1) << "a never-used slot grants a legacy";
    EXPECT_FALSE(Get(m_manager, "saving_locked"));
    EXPECT_FALSE(Exists(kMain)) << "the new-game road writes nothing";
    EXPECT_FALSE(Exists("meta.ini"));

    Set(m_keeper, "dollars", 1234.5);
    Set(m_keeper, "level", 12);
    Set(m_keeper, "experience", 77);
    Set(m_keeper, "x", 2500);
    Set(m_keeper, "orwell_rank", 1500);
    {
        // The array belongs to this run and is deleted with it: no handle to it may outlive the Restart below.
        const pwl::Value counter = Builtin("array_create", m_keeper, {9, 0});
        Builtin("array_set", m_keeper, {counter, 3, 4});
        Set(m_keeper, "counter", counter);
    }
    Request(1);

    const std::string text = Read(kMain);
    EXPECT_NE(text.find("[Main]\r\n"), std::string::npos) << text;
    const struct
    {
        const char* section;
        const char* key;
        const char* value;
    } keys[] = {
        {"Main", "saveflag", "7.000000"},   {"Main", "dollars", "1234.500000"},    {"Main", "level", "12.000000"},
        {"Main", "RoomSpeed", "30.000000"}, {"Main", "RealismPlayed", "1.000000"}, {"Main", "xPos", "2500.000000"},
        {"Main", "leg", "1.000000"},        {"Main", "activerod", "2.000000"},     {"Main", "gear", "-1.000000"},
        {"Main", "counter8", "0.000000"},   {"Main", "boat", "-1.000000"},         {"Main", "orank", "1000.000000"},
        {"Main", "loadflag", "<none>"},     {"Gone", "count", "0.000000"},         {"Floating", "count", "0.000000"},
        {"Stunned", "count", "0.000000"},   {"Fac", "password", "<none>"}};
    for (const auto& k : keys)
        EXPECT_EQ(Key(kMain, k.section, k.key), k.value) << k.section << " " << k.key;
    const struct
    {
        const char* key;
        const char* value;
    } summary[] = {{"nss", "1.000000"},        {"Used", "1.000000"}, {"Level", "12.000000"},
                   {"Dollars", "1234.500000"}, {"Mode", "Classic"},  {"Hat", "No hat."}};
    for (const auto& k : summary)
        EXPECT_EQ(Key("meta.ini", "save7", k.key), k.value) << k.key;

    Restart();
    Frames(1);
    EXPECT_EQ(Num(m_keeper, "dollars"), 1234.5);
    EXPECT_EQ(Num(m_keeper, "level"), 12);
    EXPECT_EQ(Num(m_keeper, "experience"), 77);
    EXPECT_EQ(Get(m_keeper, "counter")[3].real(), 4);
    EXPECT_EQ(Num(m_keeper, "x"), 2500);
    EXPECT_EQ(Num(m_keeper, "legacy"), 1) << "the saved legacy, no new one";
    EXPECT_EQ(Num(m_keeper, "orwell_rank"), 1000);
    EXPECT_TRUE(Get(m_keeper, "wasRealismPlayed"));
    EXPECT_FALSE(Get(m_manager, "saving_locked"));
}

// The Torby's extinction is kept in [Main] and read back by the next start.
TEST_F(SaveTest, TheTorbyStayExtinctThroughASave)
{
    StartGame();
    Frames(1);
    EXPECT_EQ(Key(kMain, "Main", "torbyextinct"), "<none>") << "nothing written yet";
    Set(m_keeper, "torby_are_extinct", true);
    Request(1);
    EXPECT_EQ(Key(kMain, "Main", "torbyextinct"), "1.000000");
    Restart();
    Frames(1);
    EXPECT_TRUE(bool(Get(m_keeper, "torby_are_extinct")));
}

// The loader's slot cases: which file it reads, the legacies it grants and whether a new game starts.
TEST_F(SaveTest, TheLoaderTellsNewDeletedLegacyAndDamagedSlotsApart)
{
    const std::string deleted = "[Main]\r\nsaveflag=\"-56\"\r\nloadflag=\"-56\"\r\ndollars=\"5\"\r\n";
    const struct
    {
        const char* what;
        const char* main;   // null: no file
        const char* legacy; // null: no file
        double legacies, dollars;
        bool newGame, keptAside;
    } cases[] = {
        {"never used", nullptr, nullptr, 1, 0, true, false},
        {"deleted", deleted.c_str(), deleted.c_str(), 1, 0, true, false},
        {"no [Main], deleted legacy", "[Fac]\r\nx=\"1\"\r\n", deleted.c_str(), 2, 0, true, true},
        {"legacy only", nullptr, "[Main]\r\nsaveflag=\"7\"\r\ndollars=\"80\"\r\n", 1, 80, false, false},
        {"deleted, then played again", "[Main]\r\nsaveflag=\"7\"\r\nloadflag=\"-56\"\r\ndollars=\"90\"\r\n", nullptr, 0,
         90, false, false},
        {"saveflag 0", "[Main]\r\nsaveflag=\"0\"\r\ndollars=\"70\"\r\n", nullptr, 0, 0, true, false},
    };
    for (const auto& c : cases)
    {
        if (m_area.empty())
            StartGame(false);
        else
            Restart(false);
        // The folder is emptied, not replaced: the running game saves only into the folder it locked.
        for (const auto& entry : std::filesystem::directory_iterator(m_area))
            std::filesystem::remove_all(entry.path());
        if (c.main) Write(kMain, c.main);
        if (c.legacy) Write(kLegacy, c.legacy);
        m_manager = Make(Obj("SaveManager"));
        Frames(1);
        EXPECT_EQ(Num(m_keeper, "legacy"), c.legacies) << c.what;
        EXPECT_EQ(Num(m_keeper, "dollars"), c.dollars) << c.what;
        EXPECT_EQ(Num(m_manager, "sf") > 0, !c.newGame) << c.what;
        EXPECT_FALSE(Get(m_manager, "saving_locked")) << c.what;
        EXPECT_EQ(Exists(std::string(kMain) + ".kept1"), c.keptAside) << c.what;
        // A load that reads a file writes its lamp count back into it; the other files stay as they were.
        const char* read = c.newGame ? nullptr : c.main ? kMain : kLegacy;
        for (const auto& [file, text] : {std::pair{kMain, c.main}, std::pair{kLegacy, c.legacy}})
        {
            if (!text || (file == kMain && c.keptAside)) continue;
            if (file != read)
            {
                EXPECT_EQ(Read(file), text) << c.what << ": " << file << " is not rewritten";
                continue;
            }
            EXPECT_EQ(Key(file, "Lamp", "n_lamps"), "0.000000") << c.what;
            EXPECT_EQ(Key(file, "Main", "dollars"), std::to_string(int(c.dollars))) << c.what;
        }
    }
}

// Record lists go by their count: a shorter save leaves the stale records of a longer one in the file. The loader
// drops [Fishes]; a save outside debugging drops [Fac]; a deleted slot saved again keeps its "loadflag" mark.
TEST_F(SaveTest, StaleRecordsStayAndCountsDecide)
{
    StartGame(false);
    Write(kMain, "[Main]\r\nsaveflag=\"-56\"\r\nloadflag=\"-56\"\r\n[Gone]\r\ncount=\"5\"\r\nf0_spec=\"Cowfish\"\r\n"
                 "f4_spec=\"Cowfish\"\r\n[Fishes]\r\nf0=\"1\"\r\n[Fac]\r\nf0_spec=\"Cowfish\"\r\n");
    Write(kLegacy, "[Main]\r\nsaveflag=\"7\"\r\ndollars=\"10\"\r\n[Fishes]\r\nf0=\"1\"\r\n");
    m_manager = Make(Obj("SaveManager"));
    Frames(1);
    EXPECT_EQ(Num(m_keeper, "dollars"), 10) << "the deleted main file sends the loader to the legacy file";
    EXPECT_EQ(Key(kLegacy, "Fishes", "f0"), "<none>") << "the legacy file is written back without [Fishes]";
    Request(1);
    EXPECT_EQ(Key(kMain, "Main", "saveflag"), "7.000000");
    EXPECT_EQ(Key(kMain, "Main", "loadflag"), "-56");
    EXPECT_EQ(Key(kMain, "Gone", "count"), "0.000000");
    EXPECT_EQ(Key(kMain, "Gone", "f4_spec"), "Cowfish") << "stale records stay, unread";
    EXPECT_EQ(Key(kMain, "Fac", "f0_spec"), "<none>") << "no [Fac] outside debugging";

    Restart();
    Frames(1);
    EXPECT_EQ(Num(m_keeper, "dollars"), 10) << "a positive saveflag beside the deletion mark loads";
    EXPECT_EQ(Num(m_keeper, "legacy"), 1);
    EXPECT_EQ(Key(kMain, "Fishes", "f0"), "<none>");
}

// A main file that holds no game is moved aside whole, never overwritten; each such file gets its own name.
TEST_F(SaveTest, ADamagedSlotIsKeptAside)
{
    const std::string damaged[] = {std::string("\x01\x02garbage with no section\0tail", 30), "truncated [Ma"};
    for (size_t n = 0; n < 2; ++n)
    {
        if (n == 0)
            StartGame(false);
        else
            Restart(false);
        Write(kMain, damaged[n]);
        m_manager = Make(Obj("SaveManager"));
        Frames(1);
        const std::string kept = std::string(kMain) + ".kept" + std::to_string(n + 1);
        EXPECT_EQ(Read(kept), damaged[n]);
        EXPECT_FALSE(Exists(kMain));
        Set(m_keeper, "dollars", 42);
        Request(1);
        EXPECT_EQ(Key(kMain, "Main", "dollars"), "42.000000");
        EXPECT_EQ(Read(kept), damaged[n]) << "the kept file is left alone";
    }
    EXPECT_EQ(Read(std::string(kMain) + ".kept1"), damaged[0]);
}

// The followed fish of [Fac] (read under the debug code) is matched to the live fish of its species and true start,
// without marking it taken; the analytics object hears the load (its build constants, no stored group).
TEST_F(SaveTest, TheFollowedFishIsMatchedAndAnalyticsHearsTheLoad)
{
    StartGame(false);
    const char* code = std::getenv("BRINEMOOR_DEBUG_CODE");
    Write(kMain, std::string("[Main]\r\nsaveflag=\"7\"\r\nloadflag=\"7\"\r\n[Fac]\r\npassword=\"") +
                     (code && *code ? code : "QUILLBERG") +
                     "\"\r\nf0_spec=\"Cowfish\"\r\nf0_tsx=\"3000\"\r\nf0_tsy=\"2000\"\r\n");
    CInstance* analytics = Make(Obj("Analytics"));
    Make(Obj("CatalogData"));
    CInstance* cow = Make(Obj("Cowfish"), 3010, 2000);
    Set(cow, "TRUE_START_X", 3010);
    Set(cow, "TRUE_START_Y", 2000);
    Set(cow, "associated", false);
    Set(cow, "hollow", false);
    Set(cow, "state", 0);
    Set(cow, "hasPath", false);
    CInstance* fac = Make(Obj("FishActivationController"));
    Set(fac, "follow_fish", 5);
    DebugOutput output;
    m_manager = Make(Obj("SaveManager"));
    Frames(1);
    EXPECT_EQ(Num(fac, "follow_species"), Obj("Cowfish"));
    EXPECT_EQ(Num(fac, "follow_fish"), Num(cow, "id"));
    EXPECT_FALSE(Get(cow, "associated")) << "the followed fish is not taken";
    const char* said = "Sloppy match. True start distance for Cowfish was: 10";
    EXPECT_NE(output.text.find(said), std::string::npos) << said << " in:\n" << output.text;
    EXPECT_EQ(std::string(Get(analytics, "BUILD_NAME").text()), "EXTBETA_DISTRIBUTION_001");
    EXPECT_EQ(std::string(Get(analytics, "ABGroupName").text()), "DEFAULT_ERROR");
}

// A "meta.ini" holding more than the game's keys is kept aside; the rewritten file holds the game's keys alone, the
// ones it had included, and a clean file is left in place.
TEST_F(SaveTest, AMetaFileWithJunkIsKeptAsideAndOnlyTheGamesKeysAreWritten)
{
    StartGame(false);
    const std::string junk = "[header]\r\ndefaultsave=7\r\njunk=" + std::string(5000, 'x') +
                             "\r\n[save3]\r\nLevel=4.000000\r\nMode=Realism\r\nnote=x\r\n[noise]\r\na=1\r\n";
    Write("meta.ini", junk);
    m_manager = Make(Obj("SaveManager"));
    Frames(1);
    Request(1);
    EXPECT_EQ(Read("meta.ini.kept1"), junk);
    const std::string text = Read("meta.ini");
    EXPECT_EQ(text.find("junk"), std::string::npos) << text;
    EXPECT_EQ(text.find("noise"), std::string::npos) << text;
    EXPECT_LT(text.size(), 400u) << text;
    const struct
    {
        const char *section, *key, *value;
    } kept[] = {{"header", "defaultsave", "7"},
                {"save3", "Level", "4.000000"},
                {"save3", "Mode", "Realism"},
                {"save7", "Used", "1.000000"},
                {"save7", "Mode", "Classic"}};
    for (const auto& k : kept)
        EXPECT_EQ(Key("meta.ini", k.section, k.key), k.value) << k.section << " " << k.key;
    Request(1);
    EXPECT_FALSE(Exists("meta.ini.kept2")) << "the game's own file is left in place";
}

// The autosave waits 300 steps after the lure was last out and then comes every 1800 steps; a locked save writes
// nothing; the rate-limited request saves at most once in five minutes; a second manager destroys itself.
TEST_F(SaveTest, TheSaveTriggers)
{
    StartGame();
    Frames(1);
    Set(m_lure, "state", 1);
    Frames(5);
    Set(m_lure, "state", 0);
    int32_t steps = 0;
    while (!Exists(kMain) && steps < 2000)
    {
        Frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, 300);
    std::filesystem::remove(Path(kMain));
    steps = 0;
    while (!Exists(kMain) && steps < 4000)
    {
        Frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, 1800);

    std::filesystem::remove(Path(kMain));
    Set(m_manager, "saving_locked", true);
    Request(1);
    EXPECT_FALSE(Exists(kMain));
    Set(m_manager, "saving_locked", false);

    Request(2);
    EXPECT_FALSE(Exists(kMain)) << "the first request came within five minutes of the start";
    Driver().Clock().Advance(300001000);
    Frames(1);
    Request(2);
    EXPECT_TRUE(Exists(kMain));
    std::filesystem::remove(Path(kMain));
    Request(2);
    EXPECT_FALSE(Exists(kMain));

    const int32_t first = Get(m_manager, "id").int32();
    CInstance* second = Make(Obj("SaveManager"));
    const int32_t secondId = Get(second, "id").int32();
    Frames(1);
    EXPECT_TRUE(Alive(first));
    EXPECT_FALSE(Alive(secondId));
}

} // namespace
