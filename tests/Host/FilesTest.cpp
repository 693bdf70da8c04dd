// The save area stays inside the user's data folder whatever the game name, and the program folder is found.
#include "Host/Files/Files.h"
#include "Host/Files/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Checks which game names may become folders, where the save area is made, how the program finds
// its own folder, and how a folder is locked against a second holder. Each test on this fixture
// gets a fresh temporary folder in m_root and may point XDG_DATA_HOME and HOME into it, so the
// user's real data stays out of reach. SetUp records both variables, and TearDown puts them back
// before it deletes the folder with all that was made in it. The lock test runs a table of things
// standing at ".lock" through the same steps, using a child process when another user has to try.
class HostSaveArea : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp needs the name to end in six X and rewrites them in place, hence the writable
        // copy with its own terminator.
        std::string pattern = (fs::path(::testing::TempDir()) / "pwsaveXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        m_root = buf.data();
        Save("XDG_DATA_HOME", m_xdg);
        Save("HOME", m_home);
    }
    void TearDown() override
    {
        Restore("XDG_DATA_HOME", m_xdg);
        Restore("HOME", m_home);
        fs::remove_all(m_root);
    }

    fs::path m_root;

  private:
    using Saved = std::pair<bool, std::string>;
    static void Save(const char* name, Saved& s)
    {
        const char* v = std::getenv(name);
        s = {v != nullptr, v ? v : ""};
    }
    // A variable that was unset is removed again, not set to an empty string.
    static void Restore(const char* name, const Saved& s)
    {
        if (s.first)
            setenv(name, s.second.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved m_xdg, m_home;
};

} // namespace

// A name must be a single plain folder name. Both kinds of slash are refused, as are control
// characters, the empty name and two dots in a row anywhere, even in "a..b"; single dots, spaces
// and UTF-8 letters pass.
TEST(HostFiles, GameNamesThatCouldLeaveTheSaveAreaAreRefused)
{
    struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"Brinemoor", true},
        {"My Fishing Game", true},
        {"Spiel \xC3\xBC", true},
        {".hidden", true},
        {"v1.2", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {"..\\up", false},
        {"a..b", false},
        {"tab\there", false},
        {"line\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Host::IsSafeFolderName(c.name), c.safe) << '"' << c.name << '"';
    // Kept out of the table because its names are plain C strings: "a\0b" would be read there as
    // "a" and pass. The explicit length of 3 keeps the NUL and what follows it.
    EXPECT_FALSE(Host::IsSafeFolderName(std::string_view("a\0b", 3))) << "embedded NUL";
}

TEST_F(HostSaveArea, IsMadeUnderXdgDataHome)
{
    fs::path xdg = m_root / "data" / "deeper";
    // The variable ends in a slash here, yet the folder returned must have single slashes and one
    // at its end, so callers can append a file name directly.
    setenv("XDG_DATA_HOME", (xdg.string() + "/").c_str(), 1);
    std::string error;
    auto folder = Host::SaveAreaFolder("Brinemoor", error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(*folder, (xdg / "Brinemoor").string() + "/");
    EXPECT_TRUE(fs::is_directory(xdg / "Brinemoor")) << "missing parents are created too";
    EXPECT_EQ(Host::SaveAreaFolder("Brinemoor", error), folder) << "an existing folder is fine";
}

TEST_F(HostSaveArea, FallsBackToHomeWhenXdgDataHomeIsUnsetOrRelative)
{
    // HOME points into the temporary folder before the fallback is used; otherwise the test would
    // write to the real home.
    setenv("HOME", m_root.c_str(), 1);
    // The cast gives both entries the same type, without which the braced list would not compile.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/path"})
    {
        if (xdg)
            setenv("XDG_DATA_HOME", xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::string error;
        auto folder = Host::SaveAreaFolder("Brinemoor", error);
        ASSERT_TRUE(folder) << error;
        EXPECT_EQ(*folder, (m_root / ".local/share/Brinemoor").string() + "/");
    }
}

TEST_F(HostSaveArea, RefusedNamesCreateNothing)
{
    // The root itself is the data folder here, so a folder made for any of these names inside it
    // would show in the final emptiness check.
    setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    for (const char* name : {"..", "../../tmp", "a/b", ""})
    {
        std::string error;
        EXPECT_FALSE(Host::SaveAreaFolder(name, error)) << name;
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_empty(m_root));
}

TEST_F(HostSaveArea, AFileInTheWayIsReported)
{
    setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the folder is asked for.
    std::ofstream(m_root / "Brinemoor") << "not a folder";
    std::string error;
    EXPECT_FALSE(Host::SaveAreaFolder("Brinemoor", error));
    EXPECT_NE(error.find("Brinemoor"), std::string::npos) << error;
}

TEST(HostFiles, ProgramDirectoryHoldsTheRunningExecutable)
{
    std::string exe = Host::ExecutablePath();
    std::string dir = Host::ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // With a start position of 0, rfind can match only at the beginning, so this tests that the
    // path starts with the folder.
    EXPECT_EQ(exe.rfind(dir, 0), 0u);
    EXPECT_TRUE(fs::exists(exe));
    // Ties the test to the name of its executable: renaming the test program means changing this
    // too.
    EXPECT_EQ(fs::path(exe).filename(), "test_host");
}

// One holder of a folder's lock at a time, whatever stands at ".lock" inside it: the lock is the folder's own. Where
// the file system takes no folder lock it is taken on ".lock", opened only when that is a regular file this user may
// open (never through a link, never a pipe), and otherwise refused, naming what stands in the way.
TEST_F(HostSaveArea, AFolderLockIsHeldOnceWhateverStandsAtItsName)
{
    using R = Host::FolderLock::Result;
    const std::string folder = m_root.string();
    const fs::path lock = m_root / ".lock";
    // Root passes permission checks, so a file it may not open cannot be made for it. As root the
    // last case therefore needs a real change of user.
    const bool root = geteuid() == 0;
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool fileLock;  // the lock through ".lock" is taken
        bool otherUser; // tried by another user (as root; else the file is one this user may not open)
    } cases[] = {
        {"nothing", [] {}, true, false},
        {"a lock file left by a run", [&] { std::ofstream{lock}; }, true, false},
        {"a folder", [&] { fs::create_directory(lock); }, false, false},
        {"a link to nothing", [&] { fs::create_symlink("nowhere", lock); }, false, false},
        {"a link to a file",
         [&]
         {
             std::ofstream{m_root / "f"};
             fs::create_symlink("f", lock);
         },
         false, false},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, false, false},
        {"another user's lock file",
         [&]
         {
             std::ofstream{lock};
             // As root the file is readable by its owner alone and the child runs as someone else;
             // otherwise all permissions are removed, which shuts out even the owner.
             fs::permissions(lock, root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
             // mkdtemp makes the folder private to its owner. It is opened up so that the other
             // user reaches ".lock" and fails there, not at the folder. It stays open for any case
             // placed after this one.
             fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
         },
         false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.make();
        Host::FolderLock::Error error;
        Host::FolderLock first;
        // Taken in every case of the table, since what stands at ".lock" has no say in the
        // folder's own lock.
        ASSERT_EQ(first.Take(folder, error), R::Taken);
        // The other taker, in a process of its own as another user: its folder lock is refused while the first is held,
        // and its lock through the file is taken only when the file lets it.
        const auto other = [&](bool throughFile)
        {
            // Within one process a second object must still be refused, so the lock has to belong
            // to its holder and not to the process. The local lock ends with this call.
            if (!c.otherUser || !root)
            {
                Host::FolderLock second;
                return throughFile ? second.TakeThroughFile(folder, error) : second.Take(folder, error);
            }
            const pid_t child = fork();
            if (child == 0)
            {
                // The groups go first, because after setuid the process no longer has the right to
                // change them. Status 100 stands for a failed switch.
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
                Host::FolderLock second;
                Host::FolderLock::Error e;
                const R r = throughFile ? second.TakeThroughFile(folder, e) : second.Take(folder, e);
                // Packs both values into the exit status, the one thing the parent gets back:
                // result 2 with problem 1 becomes 21, split again by / 10 and % 10. Problem must
                // stay below 10 and the sum below 256. _exit keeps the child from running the
                // parent's cleanup.
                _exit(int(r) * 10 + int(e.problem));
            }
            int status = 0;
            waitpid(child, &status, 0);
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
            EXPECT_NE(code, 100);
            // The child filled in its own copy of the error, so the problem is carried over by
            // hand.
            error.problem = Host::FolderLock::Problem(code % 10);
            return R(code / 10);
        };
        EXPECT_EQ(other(false), R::HeldElsewhere);
        // The folder lock is given up and the error cleared first, so what the next attempt
        // reports comes from ".lock" alone.
        first.Release();
        error = {};
        const R throughFile = other(true);
        if (c.fileLock)
        {
            EXPECT_EQ(throughFile, R::Taken);
            Host::FolderLock again;
            EXPECT_EQ(again.TakeThroughFile(folder, error), R::Taken) << "released with its holder";
            Host::FolderLock third;
            EXPECT_EQ(third.TakeThroughFile(folder, error), R::HeldElsewhere);
        }
        else
        {
            EXPECT_EQ(throughFile, R::Unavailable);
            EXPECT_EQ(error.problem, Host::FolderLock::Problem::InTheWay);
        }
        // Frees the name for the next case, since making a link or a pipe fails where something
        // already stands. A link is removed without its target.
        std::error_code ec;
        fs::remove_all(lock, ec);
    }
}
