// No save is ever lost, on the game's own data file through its start-up (the save area under the test's
// XDG_DATA_HOME, the real SaveManager): a quit before the slot is read writes nothing, a damaged or blocked slot falls
// back to its backup, "meta.ini" is made again from the slots when it is missing, values and lines no save of the game
// holds are refused, and the catch on the boat is found again by its instance id.
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <thread>
#include <utility>

#include <grp.h>
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace compat_test;

namespace
{

namespace fs = std::filesystem;

#ifndef PW_BRINEMOOR_PATH
#error "PW_BRINEMOOR_PATH names the runner program"
#endif

// How another copy of the game is started beside the test's own (RunOtherCopy).
struct CopyStart
{
    std::string display;                  // the X display it runs on ("": the offscreen window)
    uid_t user = 0;                       // the user it runs as (0: the test's own)
    bool outputGoesAtLoad = false;        // the reader of its output (a pipe) goes away as its slot is read
    std::string dataFile;                 // the game data file it starts from ("": the game's own)
    std::vector<std::string> environment; // "NAME=value" settings over the test's own
    std::string name = "other";           // its log is <folder>/<name>.log (copies running at once differ)
    // Called while the copy starts, until its slot is read: false stops the wait (and the copy).
    std::function<bool(pid_t)> whileStarting;

    static CopyStart On(const std::string& display)
    {
        CopyStart how;
        how.display = display;
        return how;
    }
    static CopyStart As(uid_t user)
    {
        CopyStart how;
        how.user = user;
        return how;
    }
    static CopyStart OutputGoingAtLoad()
    {
        CopyStart how;
        how.outputGoesAtLoad = true;
        return how;
    }
};

// A temporary folder that every user may enter and read, holding copies of the given files; removed when it goes out of
// scope. Another user cannot be counted on to reach the checkout (it may lie in a folder only its owner enters, as a
// home folder does), so a copy of the game started as that user runs from such a folder.
struct FilesForAnyUser
{
    fs::path folder;
    std::string problem; // what went wrong making it ("" when it is made)

    explicit FilesForAnyUser(const std::vector<fs::path>& files)
    {
        std::string pattern = (fs::temp_directory_path() / "pw-any-user-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
        {
            problem = "no temporary folder: " + std::string(std::strerror(errno));
            return;
        }
        folder = pattern;
        constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;
        std::error_code ec;
        fs::permissions(folder, kOpen, ec);
        for (const fs::path& file : files)
        {
            if (!ec) fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::permissions(folder / file.filename(), kOpen, ec);
        }
        if (ec) problem = "copying into " + folder.string() + ": " + ec.message();
    }
    FilesForAnyUser(const FilesForAnyUser&) = delete;
    FilesForAnyUser& operator=(const FilesForAnyUser&) = delete;
    ~FilesForAnyUser()
    {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// A copy of the game in a process of its own on the same save area (the environment's XDG_DATA_HOME): it plays until
// its slot is read, then `onLoaded` is done to it (by default it is quit as a player quits, with SIGTERM), unless it
// ends first. It starts with every signal at its default and none blocked, whatever the test process set. What it
// writes to its standard output and error (one pipe, read by the test) is kept.
struct OtherCopy
{
    int status = -1;
    bool loaded = false;
    std::string errors;
};
OtherCopy RunOtherCopy(const std::string& folder, const CopyStart& how = {},
                       const std::function<void(pid_t)>& onLoaded = {})
{
    const std::string log = folder + "/" + how.name + ".log";
    std::filesystem::remove(log);
    if (how.user != 0)
    {
        std::ofstream{log};
        EXPECT_EQ(chown(log.c_str(), how.user, how.user), 0);
    }
    std::string program = PW_BRINEMOOR_PATH, dataFile = how.dataFile.empty() ? PW_DATA_WIN : how.dataFile;
    // Another user runs copies of the runner, the data file and what lies beside it (the game's extensions), in a
    // folder it can reach, from which it starts (the test's working folder may be one it cannot enter).
    std::optional<FilesForAnyUser> forUser;
    if (how.user != 0)
    {
        std::vector<fs::path> files{program};
        for (const auto& entry : fs::directory_iterator(fs::path(dataFile).parent_path()))
            if (entry.is_regular_file() && entry.path().filename() != fs::path(program).filename())
                files.push_back(entry.path());
        forUser.emplace(files);
        EXPECT_EQ(forUser->problem, "");
        program = (forUser->folder / fs::path(program).filename()).string();
        dataFile = (forUser->folder / fs::path(dataFile).filename()).string();
    }
    const std::string startFailed = "the copy could not start " + program +
                                    (how.user != 0 ? " as user " + std::to_string(how.user) : std::string()) + "\n";
    std::vector<std::string> args{program, "-game", dataFile, "-debugoutput", log};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{how.display.empty() ? "SDL_VIDEODRIVER=offscreen" : "SDL_VIDEODRIVER=x11",
                                 "SDL_AUDIODRIVER=dummy"};
    if (!how.display.empty()) env.push_back("DISPLAY=" + how.display);
    env.insert(env.end(), how.environment.begin(), how.environment.end());
    const auto set = [&](const char* e)
    {
        for (const std::string& own : env)
            if (std::strncmp(e, own.c_str(), own.find('=') + 1) == 0) return true;
        return std::strncmp(e, "DISPLAY=", 8) == 0;
    };
    for (char** e = environ; *e; ++e)
        if (!set(*e)) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    OtherCopy copy;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return copy;
    const pid_t child = fork();
    if (child == 0)
    {
        // Only calls a child of a threaded process may make before its exec.
        dup2(ends[1], 1);
        dup2(ends[1], 2);
        for (int signal = 1; signal < NSIG; ++signal)
            if (signal != SIGKILL && signal != SIGSTOP) std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (how.user != 0 && (setgroups(0, nullptr) != 0 || setgid(how.user) != 0 || setuid(how.user) != 0 ||
                              chdir(forUser->folder.c_str()) != 0))
        {
            [[maybe_unused]] const ssize_t told = write(2, startFailed.data(), startFailed.size());
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        [[maybe_unused]] const ssize_t told = write(2, startFailed.data(), startFailed.size());
        _exit(127);
    }
    close(ends[1]);
    if (child < 0)
    {
        close(ends[0]);
        return copy;
    }
    // The output is read as it comes (a full pipe would stop the copy), until its end or until its reader goes.
    std::mutex outputMutex;
    std::string output;
    std::atomic<bool> readerGoes{false}, readerGone{false};
    std::thread reader(
        [&]
        {
            pollfd in{ends[0], POLLIN, 0};
            char block[4096];
            while (!readerGoes)
            {
                if (poll(&in, 1, 20) <= 0) continue;
                const ssize_t n = read(ends[0], block, sizeof block);
                if (n <= 0) break;
                std::lock_guard lock(outputMutex);
                output.append(block, size_t(n));
            }
            close(ends[0]);
            readerGone = true;
        });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < until)
    {
        ended = waitpid(child, &copy.status, WNOHANG) == child;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        if (!ended && text.str().find("[SAVEMANAGER USER 3 END]") != std::string::npos)
        {
            copy.loaded = true;
            break;
        }
        if (!ended && how.whileStarting && !how.whileStarting(child)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (copy.loaded && how.outputGoesAtLoad)
    {
        readerGoes = true;
        while (!readerGone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended && copy.loaded)
    {
        if (onLoaded)
            onLoaded(child);
        else
            kill(child, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < end)
        {
            ended = waitpid(child, &copy.status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &copy.status, 0);
    }
    readerGoes = true;
    reader.join();
    copy.errors = output;
    return copy;
}

// A game in slot 7 at a level that writes the backup when a room ends, with the basic boat.
const char* const kSafeGame = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"1.000000\"\n"
                              "level=\"25.000000\"\ndollars=\"4321.000000\"\nRealismPlayed=\"1.000000\"\n";
// The slot's backup, a little older than the main file.
const char* const kSafeBackupGame = "[Main]\nsaveflag=\"7.000000\"\nboat=\"1.000000\"\nlevel=\"24.000000\"\n"
                                    "dollars=\"999.000000\"\nRealismPlayed=\"1.000000\"\n";
const char* const kSafeMain = "sdata7n_beta.ini";
const char* const kSafeBackup = "sdata7n_backup.ini";

// A value of an INI text, its quotes taken off; "<none>" when the key is missing.
std::string SafeIniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream in(text);
    std::string current;
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[')
        {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (current != section || eq == std::string::npos || line.substr(0, eq) != key) continue;
        std::string v = line.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return v;
    }
    return "<none>";
}

// The processes (other than this one) whose arguments name something in `folder`: every copy of the game a test starts
// writes its log there, and whatever that copy started in a fork of its own carries the same arguments.
std::vector<pid_t> ProcessesNaming(const std::string& folder)
{
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec))
    {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (pid == getpid()) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find(folder + "/") != std::string::npos) found.push_back(pid);
    }
    return found;
}

class SlotSafety : public road_game::RealGame
{
  protected:
    // A test leaves no process behind: what its copies of the game started has ended within a few seconds of the
    // test's end (a box a copy shows ends with its display). One that stays fails the test, and is killed.
    void TearDown() override
    {
        std::vector<pid_t> staying = ProcessesNaming(m_folder);
        for (int wait = 0; wait < 250 && !staying.empty(); ++wait)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            staying = ProcessesNaming(m_folder);
        }
        for (const pid_t pid : staying)
        {
            std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string arguments = text.str();
            std::replace(arguments.begin(), arguments.end(), '\0', ' ');
            ADD_FAILURE() << "process " << pid << " outlived the test: " << arguments;
            kill(pid, SIGKILL);
        }
        RealGame::TearDown();
    }

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }

    static CInstance* Manager() { return First("SaveManager"); }
    static CInstance* Keeper() { return First("Keeper"); }
    static double Num(CInstance* i, const char* name)
    {
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return v.undefined() ? -12345 : v.real();
    }

    std::string Path(const std::string& name) const { return m_area + name; }
    // The file's bytes; "" when it is missing or no regular file (a pipe is never opened: it would wait for a writer).
    std::string ReadFile(const std::string& name) const
    {
        std::error_code ec;
        if (!fs::is_regular_file(Path(name), ec)) return {};
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        fs::create_directories(m_area);
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Value(const std::string& file, const char* section, const char* key) const
    {
        return SafeIniValue(ReadFile(file), section, key);
    }

    // Starts the game with these files in the save area (an empty text makes a folder of that name) and runs it
    // until the world is open (the save manager made, its slot not read yet).
    bool Open(const std::map<std::string, std::string>& files)
    {
        if (m_started) Driver().Finish();
        m_started = true;
        if (!StartGame()) return false;
        m_area = Run_GetSavePrePend();
        for (const auto& [name, text] : files)
            if (text.empty())
                fs::create_directories(Path(name));
            else
                WriteFile(name, text);
        const int32_t world = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == world && Manager(); }, 600);
        return Manager() != nullptr;
    }
    // As Open, then until the slot is read.
    bool Begin(const std::map<std::string, std::string>& files)
    {
        if (!Open(files)) return false;
        RunUntil([&] { return static_cast<bool>(Get(Manager(), "loaded")); }, 10);
        return static_cast<bool>(Get(Manager(), "loaded"));
    }
    // Empties the save folder under the running game (the folder itself stays the one the game locked).
    void EmptyArea() const
    {
        for (const auto& entry : fs::directory_iterator(m_area))
            fs::remove_all(entry.path());
    }
    void Save() { Builtin("event_perform", Manager(), {7, 11}); }
    void RoomEnd() { Builtin("event_perform", Manager(), {7, 5}); }

    std::string m_area;
    bool m_started = false;
};

// The player quits while the world opens, before the save manager's first step has read the slot: the quit's room end
// writes nothing, and the next start plays the saved game.
TEST_F(SlotSafety, AQuitBeforeTheSlotIsReadWritesNothing)
{
    ASSERT_TRUE(Open({{kSafeMain, kSafeGame}, {kSafeBackup, kSafeBackupGame}}));
    ASSERT_FALSE(Get(Manager(), "loaded")) << "the world is open, the slot not read yet";
    Driver().Finish();
    m_started = false;
    EXPECT_EQ(ReadFile(kSafeMain), kSafeGame) << "the slot is left as it was";
    EXPECT_EQ(ReadFile(kSafeBackup), kSafeBackupGame);
    EXPECT_EQ(Value("meta.ini", "save7", "Level"), "25.000000") << "no summary of an empty game";

    ASSERT_TRUE(Begin({}));
    EXPECT_EQ(Num(Keeper(), "dollars"), 4321);
    EXPECT_EQ(Num(Keeper(), "level"), 25);
    EXPECT_FALSE(Get(Manager(), "saving_locked")) << "saving resumes once the slot is read";
}

// A main file that cannot be read as a game (cut before its "saveflag", the first key its writer writes and the last
// of the file; a folder or a pipe in its place; missing after it was kept aside) gives way to the slot's backup: no
// new game, no legacy; the damaged file is kept; the next save writes the game from the backup, and its summary.
TEST_F(SlotSafety, ASlotThatCannotBeReadFallsBackToItsBackup)
{
    // A whole save of the game, then the same file cut just before its "saveflag".
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    Save();
    const std::string whole = ReadFile(kSafeMain);
    const size_t cut = whole.rfind("saveflag=");
    ASSERT_NE(cut, std::string::npos);
    ASSERT_GT(cut, whole.rfind("[Main]")) << "the writer's [Main] comes last, its saveflag at its end";
    const std::string truncated = whole.substr(0, cut);

    const struct
    {
        const char* what;
        std::string main; // "": a folder; "|": a pipe; "-": no file
        bool backup;
        double dollars, level;
        bool newGame;
        const char* kept; // the kept copy of the damaged file
    } cases[] = {
        {"cut before saveflag", truncated, true, 999, 24, false, "sdata7n_beta.ini.kept1"},
        {"a folder", "", true, 999, 24, false, nullptr},
        {"a pipe", "|", true, 999, 24, false, nullptr},
        {"missing", "-", true, 999, 24, false, nullptr},
        {"cut before saveflag, no backup", truncated, false, 0, 0, true, "sdata7n_beta.ini.kept1"},
        {"a folder, no backup", "", false, 0, 0, true, nullptr},
    };
    for (const auto& c : cases)
    {
        std::map<std::string, std::string> files;
        if (c.main != "-") files[kSafeMain] = c.main;
        if (c.backup) files[kSafeBackup] = kSafeBackupGame;
        ASSERT_TRUE(Open({})) << c.what;
        EmptyArea();
        for (const auto& [name, text] : files)
            if (text.empty())
                fs::create_directories(Path(name));
            else if (text == "|")
            {
                ASSERT_EQ(mkfifo(Path(name).c_str(), 0600), 0);
            }
            else
                WriteFile(name, text);
        const double legacy = Num(Keeper(), "legacy");
        RunUntil([&] { return static_cast<bool>(Get(Manager(), "loaded")); }, 10);
        EXPECT_EQ(Num(Keeper(), "dollars"), c.dollars) << c.what;
        EXPECT_EQ(Num(Keeper(), "level"), c.level) << c.what;
        EXPECT_EQ(Num(Manager(), "sf") > 0, !c.newGame) << c.what;
        EXPECT_EQ(Num(Keeper(), "legacy"), legacy + (c.newGame ? 1 : 0)) << c.what;
        if (c.kept)
        {
            EXPECT_EQ(ReadFile(c.kept), truncated) << c.what << ": the damaged file is kept whole";
        }

        Set(Keeper(), "dollars", c.dollars + 1);
        RoomEnd();
        if (c.main.empty())
        {
            EXPECT_TRUE(fs::is_directory(Path(kSafeMain))) << c.what << ": nothing takes the folder's place";
            if (c.backup)
            {
                EXPECT_EQ(Value(kSafeBackup, "Main", "dollars"), std::to_string(int(c.dollars) + 1) + ".000000")
                    << c.what << ": the game goes on in the backup";
                EXPECT_EQ(Value("meta.ini", "save7", "Level"), "24.000000") << c.what;
            }
            else
            {
                EXPECT_TRUE(static_cast<bool>(Get(Manager(), "saving_locked"))) << c.what;
                EXPECT_FALSE(fs::exists(Path("meta.ini"))) << c.what << ": no summary of a game never written";
            }
            continue;
        }
        EXPECT_EQ(Value(kSafeMain, "Main", "dollars"), std::to_string(int(c.dollars) + 1) + ".000000") << c.what;
        if (c.backup)
        {
            EXPECT_EQ(Value(kSafeMain, "Main", "level"), "24.000000") << c.what;
            EXPECT_EQ(Value("meta.ini", "save7", "Level"), "24.000000") << c.what;
        }
    }
}

// A main file that is a symbolic link is told as one and stays a link: one to a file inside the save folder is read
// and saved through; one that leads out of the folder (or to nothing) is never followed, nothing is written through or
// over it, and the game goes on in the slot's backup, from the backup's game when there is one.
TEST_F(SlotSafety, ASlotFileThatIsALinkStaysALink)
{
    const std::string outside = m_folder + "/elsewhere.ini";
    const std::string outsideGame = std::string(kSafeGame).replace(std::string(kSafeGame).find("4321"), 4, "5555");
    const struct
    {
        const char* what;
        const char* target; // relative to the save folder, or "<out>": the file outside it
        bool backup;
        double dollars;
        const char* told;
        const char* savedIn; // the file the next room end writes the game into
    } cases[] = {
        {"a link to a file inside", "games/mine.ini", false, 4321,
         "is a symbolic link to a file inside the save folder", "games/mine.ini"},
        {"a link out of the folder, a backup", "<out>", true, 999, "is a symbolic link that leads to no file inside",
         kSafeBackup},
        {"a link out of the folder, no backup", "<out>", false, 0, "is a symbolic link that leads to no file inside",
         kSafeBackup},
        {"a link to nothing", "gone.ini", false, 0, "is a symbolic link that leads to no file inside", kSafeBackup},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Open({})) << c.what;
        EmptyArea();
        std::ofstream(outside, std::ios::binary) << outsideGame;
        const bool out = std::string(c.target) == "<out>";
        if (!out && std::string(c.target) != "gone.ini")
        {
            fs::create_directories(fs::path(Path(c.target)).parent_path());
            WriteFile(c.target, kSafeGame);
        }
        if (c.backup) WriteFile(kSafeBackup, kSafeBackupGame);
        fs::create_symlink(out ? outside : Path(c.target), Path(kSafeMain));
        DebugOutput output;
        RunUntil([&] { return static_cast<bool>(Get(Manager(), "loaded")); }, 10);
        EXPECT_EQ(Num(Keeper(), "dollars"), c.dollars) << c.what;
        EXPECT_NE(output.text.find(std::string("Save file ") + kSafeMain + " " + c.told), std::string::npos)
            << c.what << "\n"
            << output.text.substr(0, 3000);
        EXPECT_EQ(output.text.find("a folder, a pipe or a file this user may not read"), std::string::npos) << c.what;

        Set(Keeper(), "dollars", 4242);
        RoomEnd();
        EXPECT_TRUE(fs::is_symlink(Path(kSafeMain))) << c.what << ": the link stays";
        EXPECT_EQ(fs::read_symlink(Path(kSafeMain)), fs::path(out ? outside : Path(c.target))) << c.what;
        EXPECT_EQ(Value(c.savedIn, "Main", "dollars"), "4242.000000") << c.what;
        EXPECT_EQ(Value(c.savedIn, "Main", "saveflag"), "7.000000") << c.what;
        std::ifstream in(outside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), outsideGame)
            << c.what << ": nothing is written outside the folder";
    }
}

// Unbroken play, cast after cast with no pause the idle autosave would wait for, is saved every few minutes at a
// moment of rest (the lure back on the rod): a kill at any moment loses at most those minutes.
TEST_F(SlotSafety, UnbrokenPlayIsSavedEveryFewMinutes)
{
    constexpr int kSeaX = 700, kSeaY = 560;
    constexpr double kPromisedSeconds = 180;
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    auto lureAtRest = [] { return Num(First("Rod"), "state") == 0 && Num(First("Lure"), "state") == 0; };
    std::vector<double> saves; // the game's seconds of each save
    std::string last = ReadFile(kSafeMain);
    const double start = Builtin("get_timer", nullptr, {}).real() / 1e6;
    double now = start;
    auto play = [&](bool held, int32_t frames, const std::function<bool()>& until)
    {
        road_game::PushButton(held, kSeaX, kSeaY);
        for (int32_t n = 0; n < frames && Driver().Running() && !(until && until()); ++n)
        {
            Frame();
            now = Builtin("get_timer", nullptr, {}).real() / 1e6;
            const std::string text = ReadFile(kSafeMain);
            if (text != last) saves.push_back(now);
            last = text;
        }
    };
    while (now - start < kPromisedSeconds + 20 && Driver().Running())
    {
        play(true, 70, nullptr);      // the cast: the button held through the swing
        play(false, 60, nullptr);     // the lure flies and sinks
        play(true, 1200, lureAtRest); // reeled in
        play(false, 2, nullptr);      // and cast again at once
    }
    ASSERT_FALSE(saves.empty()) << "no save in " << now - start << " s of unbroken play";
    double before = start;
    for (double at : saves)
    {
        EXPECT_LE(at - before, kPromisedSeconds) << "play unsaved for too long";
        before = at;
    }
    EXPECT_LE(now - before, kPromisedSeconds);
}

// A save the system refuses (here a file larger than it lets this process write, the limit's signal left as the game
// has it; a full disk or a read-only folder alike) tells the player once, however many saves fail, and leaves the last
// whole save on the disk; the next save that works writes the latest game and tells the player that saving works
// again.
TEST_F(SlotSafety, APlayerIsToldOnceWhenSavingFailsAndWhenItWorksAgain)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    Save();
    const std::string saved = ReadFile(kSafeMain);
    constexpr rlim_t kMost = 8192;
    ASSERT_GT(saved.size(), kMost) << "a whole save is larger than the limit below";
    testing::internal::CaptureStderr();
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit small{kMost, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    for (double dollars : {5555, 6666})
    {
        Set(Keeper(), "dollars", dollars);
        Save();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::string told = testing::internal::GetCapturedStderr();
    const std::string failed = "The game could not be saved: the save is larger than this system lets a file be.";
    EXPECT_NE(told.find(failed), std::string::npos) << told;
    EXPECT_EQ(told.find(failed), told.rfind(failed)) << "told once: " << told;
    EXPECT_EQ(told.find("saved again"), std::string::npos) << told;
    EXPECT_TRUE(ReadFile(kSafeMain) == saved) << "the last whole save stays";

    testing::internal::CaptureStderr();
    Save();
    told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("The game is saved again."), std::string::npos) << told;
    EXPECT_EQ(Value(kSafeMain, "Main", "dollars"), "6666.000000");
}

// A save the system refuses is told in the player's words with what to do, never in the system's own: here meta.ini
// made a folder, or a link to nothing, where the game saves the slots' summaries.
TEST_F(SlotSafety, ASaveThatFailsIsToldInThePlayersWords)
{
    const struct
    {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* told;
        int error;
    } cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         "The game could not be saved: a folder stands where its save file goes. Move the folder ", EISDIR},
        {"a link to nothing", [](const std::string& path) { fs::create_symlink("nowhere", path); },
         "The game could not be saved: a link or a file stands in the way of its save file. Move what stands at ",
         ELOOP},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}})) << c.what;
        fs::remove_all(Path("meta.ini"));
        c.make(Path("meta.ini"));
        testing::internal::CaptureStderr();
        Set(Keeper(), "dollars", 5555);
        Save();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(c.told), std::string::npos) << c.what << ": " << told;
        EXPECT_EQ(told.find(std::strerror(c.error)), std::string::npos) << c.what << ": " << told;
        EXPECT_EQ(Value(kSafeMain, "Main", "dollars"), "5555.000000") << c.what << ": the slot itself is saved";
        Driver().Finish();
        m_started = false;
        fs::remove_all(Path("meta.ini"));
    }
}

// A second copy of the game started on the same save (a second window, a second launch from a menu) says that the game
// is already running with this save and ends before it reads or writes a thing: the first copy's newer game is never
// written over. Once the first copy has ended, a copy starts as usual.
TEST_F(SlotSafety, ASecondCopyOnTheSameSaveNeverWritesOverIt)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}, {kSafeBackup, kSafeBackupGame}}));
    Set(Keeper(), "dollars", 999999);
    RoomEnd();
    const std::string main = ReadFile(kSafeMain), backup = ReadFile(kSafeBackup), meta = ReadFile("meta.ini");
    ASSERT_EQ(SafeIniValue(main, "Main", "dollars"), "999999.000000");

    const OtherCopy second = RunOtherCopy(m_folder);
    EXPECT_FALSE(second.loaded) << "the second copy never reads the slot";
    EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) != 0) << second.status << "\n" << second.errors;
    EXPECT_NE(second.errors.find("The game is already running with this save"), std::string::npos) << second.errors;
    EXPECT_TRUE(ReadFile(kSafeMain) == main) << "the main file written over";
    EXPECT_TRUE(ReadFile(kSafeBackup) == backup) << "the backup written over";
    EXPECT_TRUE(ReadFile("meta.ini") == meta) << "meta.ini written over";

    Set(Keeper(), "dollars", 1000000);
    Save();
    EXPECT_EQ(Value(kSafeMain, "Main", "dollars"), "1000000.000000") << "the first copy saves on";
    Driver().Finish();
    m_started = false;
    const OtherCopy later = RunOtherCopy(m_folder);
    EXPECT_TRUE(later.loaded) << later.errors;
    EXPECT_EQ(Value(kSafeMain, "Main", "dollars"), "1000000.000000") << "the later copy read and saved the game";
}

// Whatever stands at the name ".lock" in the save folder (a folder, a link to nothing, another user's lock file as a
// run of the game under sudo leaves it, or nothing, the file deleted under the running copy), a second copy on the same
// save is refused before it reads or writes a thing, and the first copy's newer game stays.
TEST_F(SlotSafety, NothingAtTheLockFileLetsASecondCopyIn)
{
    // As root the second copy is the player's own user and the lock file root's (a run under sudo); as any other user
    // the lock file is one this user may not open.
    const bool root = geteuid() == 0;
    constexpr uid_t kPlayer = 65534;
    ASSERT_TRUE(Begin({}));
    Driver().Finish();
    m_started = false;
    const std::string lock = Path(".lock");
    const struct
    {
        const char* what;
        std::function<void()> before, during;
        uid_t second;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(lock); }, {}, 0},
        {"a link to nothing", [&] { fs::create_symlink("nowhere", lock); }, {}, 0},
        {"another user's lock file",
         [&]
         {
             std::ofstream{lock};
             fs::permissions(lock, root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
             if (!root) return;
             // The player's own save folder, which the player's copy must be able to open.
             fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
             EXPECT_EQ(chown(m_area.c_str(), kPlayer, kPlayer), 0);
         },
         {},
         root ? kPlayer : 0},
        {"the lock file deleted under the first copy", {}, [&] { fs::remove(lock); }, 0},
    };
    for (const auto& c : cases)
    {
        for (const auto& entry : fs::directory_iterator(m_area))
            fs::remove_all(entry.path());
        if (c.before) c.before();
        ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}, {kSafeBackup, kSafeBackupGame}})) << c.what;
        if (c.during) c.during();
        Set(Keeper(), "dollars", 999999);
        RoomEnd();
        const std::string main = ReadFile(kSafeMain), backup = ReadFile(kSafeBackup), meta = ReadFile("meta.ini");
        ASSERT_EQ(SafeIniValue(main, "Main", "dollars"), "999999.000000") << c.what;

        const OtherCopy second = RunOtherCopy(m_folder, CopyStart::As(c.second));
        EXPECT_FALSE(second.loaded) << c.what << ": the second copy read the slot";
        EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) != 0)
            << c.what << ": " << second.status << "\n"
            << second.errors;
        EXPECT_NE(second.errors.find("The game is already running with this save"), std::string::npos)
            << c.what << ": " << second.errors;
        EXPECT_TRUE(ReadFile(kSafeMain) == main) << c.what << ": the main file written over";
        EXPECT_TRUE(ReadFile(kSafeBackup) == backup) << c.what << ": the backup written over";
        EXPECT_TRUE(ReadFile("meta.ini") == meta) << c.what << ": meta.ini written over";
        Driver().Finish();
        m_started = false;
        std::error_code ec;
        fs::remove_all(lock, ec);
    }
}

// A real X server of its own (Xvfb, which picks a free display number and writes it to a pipe), 1280 x 720; pid -1 when
// none starts. It is stopped when it goes out of scope (a failed assertion returns early), and it writes nothing to
// the test's output: a server left running would hold the output open and keep ctest waiting for it to close.
struct XServer
{
    pid_t pid = -1;
    std::string display;

    XServer() = default;
    XServer(XServer&& other) noexcept : pid(std::exchange(other.pid, -1)), display(std::move(other.display)) {}
    XServer& operator=(XServer&&) = delete;
    ~XServer() { Stop(); }
    void Stop()
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};
XServer StartXServer()
{
    XServer server;
    int ends[2];
    if (pipe(ends) != 0) return server;
    const std::string fd = std::to_string(ends[1]);
    // Never reset when its last client leaves (a reset turns away whoever connects during it).
    std::vector<std::string> args{"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                  "1280x720x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&server.pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0)
    {
        close(ends[0]);
        server.pid = -1;
        return server;
    }
    char number[32] = {};
    ssize_t got = 0;
    for (ssize_t n; got < ssize_t(sizeof number - 1) && (n = read(ends[0], number + got, sizeof number - 1 - got)) > 0;)
    {
        got += n;
        if (number[got - 1] == '\n') break;
    }
    close(ends[0]);
    if (got <= 1)
    {
        server.Stop();
        return server;
    }
    server.display = ":" + std::string(number, size_t(got - 1));
    return server;
}

// The X server the game's window is on goes away in the middle of play (killed): the game ends as a quit ends it, its
// room end saving the game into the main file and the backup, and the process exits with status 0, never stopped by
// a call into the graphics context that went with the display.
TEST_F(SlotSafety, TheWindowSystemGoingAwayEndsTheGameWithASave)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    Driver().Finish();
    m_started = false;
    fs::remove(Path(kSafeBackup));
    WriteFile(kSafeMain, kSafeGame);

    XServer server = StartXServer();
    ASSERT_GT(server.pid, 0) << "no Xvfb to run the game on";
    std::string atLoss;
    bool backupAtLoss = true;
    const OtherCopy game = RunOtherCopy(m_folder, CopyStart::On(server.display),
                                        [&](pid_t)
                                        {
                                            std::this_thread::sleep_for(std::chrono::seconds(2));
                                            atLoss = ReadFile(kSafeMain);
                                            backupAtLoss = fs::exists(Path(kSafeBackup));
                                            server.Stop();
                                        });
    ASSERT_TRUE(game.loaded) << game.errors;
    EXPECT_EQ(SafeIniValue(atLoss, "Main", "datetime"), "<none>") << "no save before the display went: " << atLoss;
    EXPECT_FALSE(backupAtLoss);
    EXPECT_TRUE(WIFEXITED(game.status) && WEXITSTATUS(game.status) == 0) << game.status << "\n" << game.errors;
    EXPECT_NE(game.errors.find("The window system went away: the game is saved and ends (on the game's thread)."),
              std::string::npos)
        << game.errors;
    EXPECT_EQ(game.errors.find("GLX or EGL context"), std::string::npos) << game.errors;
    for (const char* file : {kSafeMain, kSafeBackup})
    {
        EXPECT_NE(Value(file, "Main", "datetime"), "<none>")
            << file << ": the room end wrote a whole save; the copy's output:\n"
            << game.errors;
        EXPECT_EQ(Value(file, "Main", "dollars"), "4321.000000") << file;
        EXPECT_EQ(Value(file, "Main", "level"), "25.000000") << file;
    }
}

// The signals that tell a game to end though their default would kill it end it as a quit does, its room end saving
// the game whole into the main file and the backup, status 0: its terminal closing (SIGHUP), and the reader of its
// output going away (a closed pipe: the next line it writes, at the latest the quit's first, raises SIGPIPE).
TEST_F(SlotSafety, ATerminalOrAnOutputThatGoesAwayEndsTheGameWithASave)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    Driver().Finish();
    m_started = false;
    const struct
    {
        const char* what;
        CopyStart how;
        int signal; // sent once the slot is read
    } cases[] = {
        {"the terminal closed", {}, SIGHUP},
        {"the output's reader gone, then a quit", CopyStart::OutputGoingAtLoad(), SIGTERM},
    };
    for (const auto& c : cases)
    {
        fs::remove(Path(kSafeBackup));
        WriteFile(kSafeMain, kSafeGame);
        const OtherCopy game = RunOtherCopy(m_folder, c.how, [&](pid_t pid) { kill(pid, c.signal); });
        ASSERT_TRUE(game.loaded) << c.what << "\n" << game.errors;
        EXPECT_TRUE(WIFEXITED(game.status) && WEXITSTATUS(game.status) == 0)
            << c.what << ": " << (WIFSIGNALED(game.status) ? "killed by signal " : "status ")
            << (WIFSIGNALED(game.status) ? WTERMSIG(game.status) : WEXITSTATUS(game.status)) << "\n"
            << game.errors;
        for (const char* file : {kSafeMain, kSafeBackup})
        {
            EXPECT_NE(Value(file, "Main", "datetime"), "<none>") << c.what << ", " << file << ": no whole save";
            EXPECT_EQ(Value(file, "Main", "dollars"), "4321.000000") << c.what << ", " << file;
        }
    }
}

// A file-size limit set on the running game (as a shell's "ulimit -f" sets it) fails its saves as a full disk does:
// the player is told once, the last whole save stays, and the game is never killed for it (SIGXFSZ, whose default
// would, is the game's own to handle): it ends as asked, with status 0.
TEST_F(SlotSafety, AFileSizeLimitFailsTheSaveAndNeverEndsTheGame)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    Driver().Finish();
    m_started = false;
    constexpr rlim_t kMost = 8192;
    ASSERT_GT(ReadFile(kSafeMain).size(), kMost) << "a whole save is larger than the limit below";
    std::string saved;
    const OtherCopy game = RunOtherCopy(m_folder, {},
                                        [&](pid_t pid)
                                        {
                                            saved = ReadFile(kSafeMain);
                                            const rlimit small{kMost, kMost};
                                            EXPECT_EQ(prlimit(pid, RLIMIT_FSIZE, &small, nullptr), 0);
                                            kill(pid, SIGTERM);
                                        });
    ASSERT_TRUE(game.loaded) << game.errors;
    EXPECT_TRUE(WIFEXITED(game.status) && WEXITSTATUS(game.status) == 0)
        << (WIFSIGNALED(game.status) ? "killed by signal " : "status ")
        << (WIFSIGNALED(game.status) ? WTERMSIG(game.status) : WEXITSTATUS(game.status)) << "\n"
        << game.errors;
    const std::string failed = "The game could not be saved: the save is larger than this system lets a file be.";
    EXPECT_NE(game.errors.find(failed), std::string::npos) << game.errors;
    EXPECT_EQ(game.errors.find(failed), game.errors.rfind(failed)) << "told once: " << game.errors;
    EXPECT_TRUE(ReadFile(kSafeMain) == saved) << "the last whole save stays";
}

// The file's bytes at an absolute path; "" when it is missing or no regular file.
std::string BytesAt(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line of a text that holds `what`; "" when none does.
std::string LineWith(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    if (at == std::string::npos) return {};
    const size_t start = text.rfind('\n', at), end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1, end == std::string::npos ? end : end - start - 1);
}

// The save folder replaced or deleted under a running copy of the game (a restore from a backup, a sync tool, a player
// tidying up, the folder behind a link removed), a second copy started on what then stands at its name: the lock
// follows the folder the running copy saves into, so that its quit never writes over the second copy's game, and its
// own game is saved where it can be found (the folder it locked, wherever that was moved to; else the folder made again
// at its name when nothing stands there; else a folder of its own beside it), the player told where. Neither game is
// lost.
TEST_F(SlotSafety, ASaveFolderReplacedOrDeletedUnderTheGameLosesNeitherCopysGame)
{
    ASSERT_TRUE(Begin({}));
    Driver().Finish();
    m_started = false;
    const std::string area = m_area.substr(0, m_area.size() - 1);
    const std::string aside = area + ".aside", kept = area + ".kept1", behind = m_folder + "/behind";
    std::string restored = kSafeGame;
    restored.replace(restored.find("4321"), 4, "7777");
    const struct
    {
        const char* what;
        bool linked;                 // the save folder is a link to `behind`
        std::function<void()> under; // done to it while the first copy plays
        bool second;                 // a second copy then starts, plays its game and quits
        std::string savedIn;         // where the first copy's quit saves its game
        std::string told;
    } cases[] = {
        {"moved aside, a restored copy put at its name", false,
         [&]
         {
             fs::rename(area, aside);
             fs::create_directories(area);
             std::ofstream(area + "/" + kSafeMain, std::ios::binary) << restored;
         },
         true, aside, "was replaced while the game was running: the folder this game started with is now "},
        {"moved aside", false, [&] { fs::rename(area, aside); }, false, aside,
         " while the game was running. This "
         "game goes on saving there."},
        {"deleted, a second copy started", false, [&] { fs::remove_all(area); }, true, kept,
         "was deleted while the game was running, and another folder now stands at its name"},
        {"deleted", false, [&] { fs::remove_all(area); }, false, area, "The game made it again"},
        {"the folder behind its link deleted", true, [&] { fs::remove_all(behind); }, false, kept,
         "is a link to " + behind + ", and the folder " + behind + " is gone"},
    };
    for (const auto& c : cases)
    {
        for (const std::string& folder : {area, aside, kept, behind})
            fs::remove_all(folder);
        fs::create_directories(c.linked ? behind : area);
        if (c.linked) fs::create_symlink(behind, area);
        std::ofstream(area + "/" + kSafeMain, std::ios::binary) << kSafeGame;
        OtherCopy second;
        std::string secondLeft;
        CopyStart firstStart;
        firstStart.name = "first";
        const OtherCopy first = RunOtherCopy(m_folder, firstStart,
                                             [&](pid_t pid)
                                             {
                                                 c.under();
                                                 if (c.second)
                                                 {
                                                     CopyStart secondStart;
                                                     secondStart.name = "second";
                                                     second = RunOtherCopy(m_folder, secondStart);
                                                     secondLeft = BytesAt(area + "/" + kSafeMain);
                                                 }
                                                 kill(pid, SIGTERM);
                                             });
        ASSERT_TRUE(first.loaded) << c.what << "\n" << first.errors;
        EXPECT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << c.what << ": " << first.status;
        const std::string firstGame = BytesAt(c.savedIn + "/" + kSafeMain);
        EXPECT_EQ(SafeIniValue(firstGame, "Main", "dollars"), "4321.000000") << c.what << ": the first copy's game";
        EXPECT_NE(SafeIniValue(firstGame, "Main", "datetime"), "<none>") << c.what << ": saved by its quit";
        EXPECT_NE(LineWith(first.errors, c.told).find(c.savedIn), std::string::npos)
            << c.what << ": the player is told where the game is saved\n"
            << first.errors;
        if (c.second)
        {
            EXPECT_TRUE(second.loaded) << c.what << "\n" << second.errors;
            EXPECT_TRUE(BytesAt(area + "/" + kSafeMain) == secondLeft) << c.what << ": the second copy's game stays";
            EXPECT_NE(SafeIniValue(secondLeft, "Main", "dollars"), "4321.000000") << c.what;
        }
        if (c.savedIn == aside && !c.second)
        {
            EXPECT_FALSE(fs::exists(area)) << c.what << ": nothing made at the name";
        }
    }
    for (const std::string& folder : {area, aside, kept, behind})
        fs::remove_all(folder);
}

// A slot whose cat stands out at sea without a boat (a damaged or hand-edited one: "xPos" 2000, "boat" -1) would leave
// the player no way on, since only a boat moves the cat: the game loads it with the cat at the jetty, says so, and its
// quit saves it there. With a boat the cat stays where the slot has it.
TEST_F(SlotSafety, ACatAtSeaWithoutABoatIsLoadedAtTheJetty)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    const double jetty = Num(Keeper(), "ORIGIN_X");
    Driver().Finish();
    m_started = false;
    const struct
    {
        const char* boat;
        double x;
        bool told;
    } cases[] = {{"-1.000000", jetty, true}, {"1.000000", 2000, false}};
    for (const auto& c : cases)
    {
        std::string game = kSafeGame;
        game.replace(game.find("boat=\"1.000000\""), 15, std::string("boat=\"") + c.boat + "\"");
        game += "xPos=\"2000.000000\"\n";
        fs::remove(Path(kSafeBackup));
        WriteFile(kSafeMain, game);
        const OtherCopy copy = RunOtherCopy(m_folder);
        ASSERT_TRUE(copy.loaded) << c.boat << "\n" << copy.errors;
        EXPECT_NEAR(std::atof(Value(kSafeMain, "Main", "xPos").c_str()), c.x, 1) << "boat " << c.boat;
        EXPECT_EQ(BytesAt(m_folder + "/other.log")
                          .find("without a boat, where it could never move: the game is loaded "
                                "with the cat at the jetty.") != std::string::npos,
                  c.told)
            << "boat " << c.boat;
    }
}

// Every refusal of the game data file and of the save area is said in the player's words with what to do: a data file
// from a newer build (a chunk this runner does not know) as newer, naming the chunk, and not as damaged; one damaged
// byte in its first kilobytes (inside the extension chunk) as damaged; a home folder where no save area can be made, a
// link to a folder that is gone or a file where the save folder goes as what stands in the way and what to do, never
// in the system's words. No copy plays.
TEST_F(SlotSafety, TheDataFileAndTheSaveAreaAreRefusedInThePlayersWords)
{
    const std::string own = BytesAt(PW_DATA_WIN);
    ASSERT_GT(own.size(), 4096u);
    // A chunk this runner does not know at the end, the container's length grown with it.
    std::string newer = own + "NEWC" + std::string("\x08\x00\x00\x00", 4) + "abcdefgh";
    const uint32_t length = uint32_t(newer.size() - 8);
    std::memcpy(newer.data() + 4, &length, 4);
    // One byte of the file's first kilobytes damaged: byte 251, the top byte of an offset in the extension chunk.
    std::string damaged = own;
    size_t extension = 0, extensionEnd = 0;
    for (size_t at = 8; at + 8 <= own.size() && !extension;)
    {
        uint32_t n = 0;
        std::memcpy(&n, own.data() + at + 4, 4);
        if (own.compare(at, 4, "EXTN") == 0)
        {
            extension = at;
            extensionEnd = at + 8 + n;
        }
        at += 8 + size_t(n);
    }
    ASSERT_TRUE(extension + 8 < 251 && 251 < extensionEnd) << "byte 251 lies inside the extension chunk";
    damaged[251] = char(damaged[251] ^ 0x01);
    const std::string newerFile = m_folder + "/newer.win", damagedFile = m_folder + "/damaged.win";
    std::ofstream(newerFile, std::ios::binary) << newer;
    std::ofstream(damagedFile, std::ios::binary) << damaged;
    // A home folder no save area can be made in: another user's, as a player's after a run under sudo. As root the copy
    // runs as another user; as any other user the folder is read-only.
    const bool root = geteuid() == 0;
    constexpr uid_t kPlayer = 65534;
    const std::string home = m_folder + "/home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    if (root) fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Where the save folder goes, a link whose folder is gone (the next start after a removed disk) or a file.
    const std::string linked = m_folder + "/linked", filed = m_folder + "/filed";
    fs::create_directories(linked);
    fs::create_symlink(m_folder + "/gone", linked + "/Brinemoor");
    fs::create_directories(filed);
    std::ofstream(filed + "/Brinemoor") << "not a folder";
    const struct
    {
        const char* what;
        std::string dataFile;
        std::vector<std::string> environment;
        uid_t user;
        std::string told, system; // the player's sentence; the system's words, which it never holds
    } cases[] = {
        {"a data file from a newer build",
         newerFile,
         {},
         0,
         "The game's data file " + newerFile +
             " was made for a newer version of the game's runner, so the game "
             "cannot start: it holds a part this runner does not know (chunk "
             "\"NEWC\"). Install the whole game again",
         "is damaged"},
        {"one damaged byte in the extension chunk",
         damagedFile,
         {},
         0,
         "The game's data file is damaged, so the game cannot start: " + damagedFile +
             ". Install the game again to get a whole copy of it",
         "Unable to find game"},
        {"a read-only home",
         "",
         {"XDG_DATA_HOME=", "HOME=" + home},
         root ? kPlayer : 0,
         "The game cannot start: it has no folder to keep its saves in. This user may not make the folder " + home +
             "/.local in " + home + ". Make this user the owner of " + home + " again",
         std::strerror(EACCES)},
        {"a link to nothing where the save folder goes",
         "",
         {"XDG_DATA_HOME=" + linked},
         0,
         "The game cannot start: it has no folder to keep its saves in. The folder " + linked +
             "/Brinemoor is a link to " + m_folder + "/gone, and that folder is gone",
         "not a folder"},
        {"a file where the save folder goes",
         "",
         {"XDG_DATA_HOME=" + filed},
         0,
         "The game cannot start: it has no folder to keep its saves in. Where the folder " + filed +
             "/Brinemoor goes stands a file. Move that file out of the way",
         "not a folder:"},
    };
    for (const auto& c : cases)
    {
        CopyStart how = CopyStart::As(c.user);
        how.dataFile = c.dataFile;
        how.environment = c.environment;
        const OtherCopy copy = RunOtherCopy(m_folder, how);
        EXPECT_FALSE(copy.loaded) << c.what;
        EXPECT_TRUE(WIFEXITED(copy.status) && WEXITSTATUS(copy.status) == 1) << c.what << ": " << copy.status << "\n"
                                                                             << copy.errors;
        const std::string told = LineWith(copy.errors, c.told);
        EXPECT_NE(told, "") << c.what << "\n" << copy.errors;
        EXPECT_EQ(told.find(c.system), std::string::npos) << c.what << ": " << told;
    }
}

// A window's title as its program set it. A program running in a UTF-8 locale sets the title as UTF-8 text, in the
// window manager's own property and in WM_NAME with that encoding, which XFetchName does not read (it returns Latin-1
// text only); the titles looked for here are plain ASCII, so the bytes of either encoding compare as they are.
std::string WindowName(Display* x, Window window)
{
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    for (const Atom property : {XInternAtom(x, "_NET_WM_NAME", False), static_cast<Atom>(XA_WM_NAME)})
    {
        Atom type = 0;
        int format = 0;
        unsigned long length = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &length, &after,
                               &data) != Success)
            continue;
        std::string name;
        const bool text = data && format == 8 && (type == utf8 || type == XA_STRING);
        if (text) name.assign(reinterpret_cast<const char*>(data), length);
        if (data) XFree(data);
        if (text) return name;
    }
    return "";
}

// The size of the first mapped top-level window titled `title` on the X display; {-1, -1} when there is none.
std::pair<int, int> WindowSize(const std::string& display, const char* title)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return {-1, -1};
    // A window may go away between the listing and the look at it (a box closing): Xlib's own handler would end the
    // test program there; such a window is only left out.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::pair<int, int> size{-1, -1};
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
    {
        for (unsigned i = 0; i < count && size.first < 0; ++i)
        {
            XWindowAttributes attributes{};
            if (WindowName(x, children[i]) == title && XGetWindowAttributes(x, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                size = {attributes.width, attributes.height};
        }
        if (children) XFree(children);
    }
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return size;
}

// The boxes a player meets on a 1280 x 720 screen fit it (their long texts laid out in lines), and none holds the game:
// the second copy's refusal and a damaged data file's, each before the game starts; and a save that fails at the quit,
// told in a box of its own while the game ends at once, as a session's end asks, the box left for the player to read.
TEST_F(SlotSafety, TheBoxesAPlayerMeetsFitTheScreenAndNeverHoldTheGame)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    Save();
    Driver().Finish();
    m_started = false;
    const std::string damaged = m_folder + "/damaged.win";
    {
        std::ifstream in(PW_DATA_WIN, std::ios::binary);
        std::vector<char> bytes(1 << 20);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        std::ofstream(damaged, std::ios::binary).write(bytes.data(), in.gcount()); // the first megabyte only
    }
    XServer server = StartXServer();
    ASSERT_GT(server.pid, 0) << "no Xvfb to run the game on";
    const struct
    {
        const char* what;
        const char* title;
        bool firstCopy;   // the test's own copy plays the save meanwhile
        bool limitAtLoad; // a file-size limit fails the quit's save
        std::string dataFile;
    } cases[] = {
        {"the second copy's refusal", "Error", true, false, ""},
        {"a damaged data file", "Error", false, false, damaged},
        {"a save failed at the quit", "Saving", false, true, ""},
    };
    for (const auto& c : cases)
    {
        if (c.firstCopy)
        {
            ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}})) << c.what;
        }
        std::pair<int, int> box{-1, -1};
        CopyStart how = CopyStart::On(server.display);
        how.dataFile = c.dataFile;
        // A box before the game starts holds that copy until OK: it is measured, and the copy ends there.
        how.whileStarting = [&](pid_t)
        {
            box = WindowSize(server.display, c.title);
            return box.first < 0;
        };
        const OtherCopy game = RunOtherCopy(m_folder, how,
                                            [&](pid_t pid)
                                            {
                                                const rlimit small{8192, 8192};
                                                if (c.limitAtLoad) prlimit(pid, RLIMIT_FSIZE, &small, nullptr);
                                                kill(pid, SIGTERM);
                                            });
        if (c.limitAtLoad)
        {
            EXPECT_TRUE(WIFEXITED(game.status) && WEXITSTATUS(game.status) == 0)
                << c.what << ": the quit was held (" << game.status << ")\n"
                << game.errors;
            for (int wait = 0; wait < 500 && box.first < 0; ++wait)
            {
                box = WindowSize(server.display, c.title);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        EXPECT_GT(box.first, 0) << c.what << ": no box\n" << game.errors;
        EXPECT_LE(box.first, 1280) << c.what;
        EXPECT_LE(box.second, 720) << c.what;
        if (c.firstCopy)
        {
            Driver().Finish();
            m_started = false;
        }
    }
    server.Stop(); // and with it the box left for the player
}

// "meta.ini" lost (or never written) while slots hold games: the start makes it again from the slot files, the slot
// saved last (by its [Main] "datetime") is loaded, and every slot's summary is back; a deleted slot stays deleted. A
// "meta.ini" with keys the game does not own is kept aside as a copy and tidied in place.
TEST_F(SlotSafety, AMissingMetaFileIsMadeAgainFromTheSlots)
{
    const std::string older = "[Main]\nsaveflag=\"8.000000\"\nlevel=\"3.000000\"\ndollars=\"30.000000\"\n"
                              "datetime=\"46000.000000\"\n";
    const std::string later = "[Main]\nsaveflag=\"9.000000\"\nlevel=\"12.000000\"\ndollars=\"1200.000000\"\n"
                              "realism=\"1.000000\"\ndatetime=\"46001.500000\"\nRealismPlayed=\"1.000000\"\n";
    // Slot 10 was deleted (both marks) after its backup was written: it stays deleted.
    const std::string deleted = "[Main]\nsaveflag=\"-56\"\nloadflag=\"-56\"\n";
    const std::string deletedBackup = "[Main]\nsaveflag=\"10.000000\"\nlevel=\"40.000000\"\n"
                                      "datetime=\"46002.000000\"\n";
    ASSERT_TRUE(Begin({{"sdata8n_beta.ini", older},
                       {"sdata9n_beta.ini", later},
                       {"sdata10n_beta.ini", deleted},
                       {"sdata10n_backup.ini", deletedBackup}}));
    EXPECT_EQ(Num(Manager(), "loadflag"), 9);
    EXPECT_EQ(Num(Keeper(), "dollars"), 1200);
    EXPECT_GT(Num(Manager(), "sf"), 0) << "no new game";
    const struct
    {
        const char *section, *key, *value;
    } meta[] = {{"header", "defaultsave", "9.000000"}, {"save9", "Level", "12.000000"},   {"save9", "Mode", "Realism"},
                {"save9", "Used", "1.000000"},         {"save8", "Dollars", "30.000000"}, {"save8", "Mode", "Classic"},
                {"save8", "Hat", "No hat."},           {"save7", "Used", "<none>"},       {"save10", "Used", "<none>"}};
    for (const auto& m : meta)
        EXPECT_EQ(Value("meta.ini", m.section, m.key), m.value) << m.section << " " << m.key;

    const std::string junk = "[header]\ndefaultsave=9\nwindow=big\n[save9]\nLevel=\"12.000000\"\n[recent]\nlast=9\n";
    WriteFile("meta.ini", junk);
    Save();
    EXPECT_EQ(ReadFile("meta.ini.kept1"), junk);
    const std::string tidy = ReadFile("meta.ini");
    EXPECT_EQ(tidy.find("recent"), std::string::npos) << tidy;
    EXPECT_EQ(tidy.find("window"), std::string::npos) << tidy;
    EXPECT_EQ(SafeIniValue(tidy, "header", "defaultsave"), "9") << tidy;
    EXPECT_EQ(SafeIniValue(tidy, "save9", "Dollars"), "1200.000000") << tidy;
}

// "meta.ini" naming a default slot that is none of the game's (beyond the six, below them, a fraction, text) opens the
// slot saved last, says so in the log, and no file of another slot is ever made; a slot of the game is opened as named.
TEST_F(SlotSafety, ADefaultSlotThatIsNoSlotOfTheGameOpensTheLatestGame)
{
    const std::string older = "[Main]\nsaveflag=\"8.000000\"\nlevel=\"3.000000\"\ndollars=\"30.000000\"\n"
                              "datetime=\"46000.000000\"\n";
    const std::string later = "[Main]\nsaveflag=\"9.000000\"\nlevel=\"12.000000\"\ndollars=\"1200.000000\"\n"
                              "datetime=\"46001.500000\"\n";
    const struct
    {
        const char* defaultsave;
        double slot, dollars;
        bool said;
    } cases[] = {{"99", 9, 1200, true},  {"-1", 9, 1200, true}, {"0", 9, 1200, true}, {"abc", 9, 1200, true},
                 {"7.5", 9, 1200, true}, {"13", 9, 1200, true}, {"8", 8, 30, false},  {"12", 12, 0, false}};
    for (const auto& c : cases)
    {
        if (m_started) Driver().Finish();
        m_started = false;
        if (!m_area.empty()) fs::remove_all(m_area);
        DebugOutput output;
        ASSERT_TRUE(Begin({{"sdata8n_beta.ini", older},
                           {"sdata9n_beta.ini", later},
                           {"meta.ini", std::string("[header]\ndefaultsave=\"") + c.defaultsave + "\"\n"}}));
        EXPECT_EQ(Num(Manager(), "loadflag"), c.slot) << c.defaultsave;
        EXPECT_EQ(Num(Keeper(), "dollars"), c.dollars) << c.defaultsave;
        EXPECT_EQ(output.text.find(std::string("meta.ini names \"") + c.defaultsave +
                                   "\" as the slot to open, which is no slot of the game; slot 9, saved last, is "
                                   "opened.") != std::string::npos,
                  c.said)
            << c.defaultsave;
        Save();
        for (const auto& entry : fs::directory_iterator(m_area))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sdata", 0) != 0) continue;
            EXPECT_TRUE(name == "sdata8n_beta.ini" || name == "sdata9n_beta.ini" ||
                        name == "sdata" + std::to_string(int(c.slot)) + "n_beta.ini")
                << c.defaultsave << ": " << name;
        }
    }
}

// Each tidy of a "meta.ini" that holds more than the game's keys keeps a copy; however often that comes (an older
// version writing its keys again, tidies cut short), the copies stay few, the newest with the highest number.
TEST_F(SlotSafety, KeptCopiesOfMetaIniStayFew)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    std::string junk;
    for (int round = 1; round <= 8; ++round)
    {
        junk = "[header]\ndefaultsave=7\n[recent]\nround=" + std::to_string(round) + "\n";
        WriteFile("meta.ini", junk);
        Save();
    }
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(m_area))
        kept += entry.path().filename().string().rfind("meta.ini.kept", 0) == 0 ? 1 : 0;
    EXPECT_EQ(kept, 5);
    EXPECT_EQ(ReadFile("meta.ini.kept5"), junk) << "the newest copy";
    EXPECT_EQ(ReadFile("meta.ini.kept1"), "[header]\ndefaultsave=7\n[recent]\nround=4\n") << "the oldest kept";
}

// Numbers no save of the game holds (not finite, 1e308) are read as their key's default and never written back; a
// count goes only as far as its records exist; a line of megabytes is left out (the file kept whole aside) while the
// unknown keys of ordinary length stay.
TEST_F(SlotSafety, ValuesAndLinesNoSaveHoldsAreRefused)
{
    const std::string hostile = std::string(kSafeGame) +
                                "experience=\"nan\"\nxPos=\"-inf\"\nnscreens=\"1e308\"\n"
                                "[Main2]\nnote=\"kept\"\njunk=\"" +
                                std::string(10 << 20, 'x') + "\"\n[Lamp]\nn_lamps=\"99999999\"\n" +
                                "f0x=\"2300.000000\"\nf0y=\"1400.000000\"\nf1x=\"2450.000000\"\nf1y=\"1500.000000\"\n";
    std::string text = hostile;
    text.replace(text.find("dollars=\"4321.000000\""), 21, "dollars=\"inf\"");
    DebugOutput output;
    ASSERT_TRUE(Begin({{kSafeMain, text}}));
    const double start = 1000; // the Keeper's place in the world room
    EXPECT_EQ(Num(Keeper(), "dollars"), 0);
    EXPECT_EQ(Num(Keeper(), "experience"), 0);
    EXPECT_EQ(Num(Keeper(), "n_screenshots"), 0);
    EXPECT_NEAR(Num(Keeper(), "x"), start, 600) << "xPos read as the Keeper's own place";
    EXPECT_EQ(Num(Keeper(), "level"), 25) << "the numbers a save holds are read";
    EXPECT_NE(output.text.find("[Main] \"dollars\" holds inf, which no save of this game holds; 0 is read"),
              std::string::npos)
        << output.text.substr(0, 4000);
    int32_t lamps = 0;
    for (int32_t n = 0; CInstance* b = Instance_FindNth(nullptr, nullptr, Object_Find("Bulbfish"), n); ++n)
        lamps += Num(b, "state") == 7 ? 1 : 0;
    EXPECT_EQ(lamps, 2) << "two lamp records exist";

    const std::string loaded = ReadFile(kSafeMain);
    EXPECT_LT(loaded.size(), 200000u) << "the line of megabytes is left out";
    EXPECT_EQ(SafeIniValue(loaded, "Main2", "note"), "kept");
    EXPECT_EQ(SafeIniValue(loaded, "Lamp", "n_lamps"), "2.000000");
    EXPECT_EQ(ReadFile(std::string(kSafeMain) + ".kept1"), text) << "the file is kept whole";
    Save();
    const std::string saved = ReadFile(kSafeMain);
    for (const char* key : {"dollars", "experience", "nscreens"})
        EXPECT_EQ(SafeIniValue(saved, "Main", key), "0.000000") << key;
    EXPECT_EQ(saved.find("nan"), std::string::npos);
    EXPECT_EQ(saved.find("inf"), std::string::npos);
    EXPECT_LT(saved.size(), 200000u);
}

// A main file whose numbers are damaged takes the good values its backup holds under the same keys, and says so: the
// next room end then writes them, not the keys' defaults, into both files. A damaged number the backup does not hold
// reads as its default.
TEST_F(SlotSafety, DamagedNumbersAreTakenFromTheBackup)
{
    std::string main = std::string(kSafeGame) + "experience=\"nan\"\nnscreens=\"1e308\"\n";
    main.replace(main.find("dollars=\"4321.000000\""), 21, "dollars=\"inf\"");
    const std::string backup = std::string(kSafeBackupGame) + "experience=\"77.000000\"\n";
    std::string good = backup;
    good.replace(good.find("dollars=\"999.000000\""), 20, "dollars=\"424242.000000\"");
    DebugOutput output;
    ASSERT_TRUE(Begin({{kSafeMain, main}, {kSafeBackup, good}}));
    EXPECT_EQ(Num(Keeper(), "dollars"), 424242);
    EXPECT_EQ(Num(Keeper(), "experience"), 77);
    EXPECT_EQ(Num(Keeper(), "n_screenshots"), 0) << "no good value to take";
    EXPECT_EQ(Num(Keeper(), "level"), 25) << "the main file's good numbers stay";
    EXPECT_NE(output.text.find("[Main] \"dollars\" of sdata7n_beta.ini holds inf, which no save of this game holds; "
                               "the backup's 424242.000000 is read in its place."),
              std::string::npos)
        << output.text.substr(0, 4000);
    RoomEnd();
    for (const char* file : {kSafeMain, kSafeBackup})
    {
        EXPECT_EQ(Value(file, "Main", "dollars"), "424242.000000") << file;
        EXPECT_EQ(Value(file, "Main", "experience"), "77.000000") << file;
    }
}

// A fish lying on the boat is saved with its instance id; the next start finds it by that id (the world makes its fish
// at the same moments of every start), without the association by species and true start.
TEST_F(SlotSafety, TheCatchOnTheBoatIsFoundAgainByItsId)
{
    ASSERT_TRUE(Begin({{kSafeMain, kSafeGame}}));
    Frames(30);
    CInstance* boat = First("Boat");
    ASSERT_NE(boat, nullptr);
    CInstance* fish = nullptr;
    for (int32_t n = 0; CInstance* f = Instance_FindNth(nullptr, nullptr, Object_Find("Swooper"), n); ++n)
        if (Num(f, "state") == 0 && !Get(f, "hollow"))
        {
            fish = f;
            break;
        }
    ASSERT_NE(fish, nullptr);
    const double id = Num(fish, "id");
    Set(fish, "state", 4);
    Set(fish, "onBoat", true);
    Set(fish, "stuck", true);
    Set(fish, "stick_target", Num(boat, "id"));
    Set(fish, "stick_dist", 20);
    Save();
    EXPECT_EQ(Value(kSafeMain, "OnBoat", "f0id"), std::to_string(int64_t(id)) + ".000000");

    DebugOutput output;
    ASSERT_TRUE(Begin({}));
    CInstance* back = Instance_Find(int32_t(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(Object_GetName(Get(back, "object_index").int32())), "Swooper");
    EXPECT_EQ(Num(back, "state"), 4);
    EXPECT_NE(output.text.find("We found a match in the sea! (Correct index and object.)"), std::string::npos);
    EXPECT_EQ(output.text.find("Fish association failed"), std::string::npos);
}

} // namespace
