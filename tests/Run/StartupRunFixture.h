// Test helper: whole headless runs of the runner in this process or in a child process, over writer-built files.
#pragma once

#include "Platform/Console.h"
#include "Run/Run_Binding.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Load.h"
#include "Run/Run_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_Shutdown.h"
#include "Run/Run_Startup.h"
#include "lib/GameDataWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace startup_test
{

namespace fs = std::filesystem;

// A temporary folder, removed when it goes out of scope. A death test's child runs the test's fixture again in a
// process of its own and ends at once, as the game ends on an error, with nothing removed: its folders are made inside
// the folder of the process that started it, which goes with that one.
class TempDir
{
  public:
    TempDir()
    {
        const std::string mine = std::to_string(getpid()) + ":";
        const char* outer = std::getenv(kOuterVariable);
        std::string base = fs::temp_directory_path().string();
        if (outer && std::string_view(outer).substr(0, mine.size()) != mine && std::strchr(outer, ':'))
            base = std::strchr(outer, ':') + 1;
        std::string pattern = (fs::path(base) / "pw-startup-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        if (!outer || std::string_view(outer).substr(0, mine.size()) != mine)
        {
            setenv(kOuterVariable, (mine + m_path.string()).c_str(), 1);
            m_outer = true;
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
        if (m_outer) unsetenv(kOuterVariable);
    }
    const fs::path& Path() const { return m_path; }
    std::string Dir() const { return m_path.string() + "/"; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

  private:
    static constexpr const char* kOuterVariable = "PW_STARTUP_TEST_FOLDER"; // "<pid>:<folder>"
    fs::path m_path;
    bool m_outer = false;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each label must appear after the previous one; the first missing or misplaced label is returned ("" when all are
// there in order).
inline std::string FirstOutOfOrder(const std::string& log, const std::vector<std::string>& labels)
{
    size_t at = 0;
    for (const std::string& label : labels)
    {
        size_t found = log.find(label, at);
        if (found == std::string::npos) return label;
        at = found + label.size();
    }
    return "";
}

// A small game every run test starts from: a header, options and two objects.
inline void SmallGame(gamedata::GameDataWriter& w)
{
    w.header.gameName = "Startup Test";
    w.header.gameSpeed = 45;
    w.options = gamedata::OptionsDesc{};
    w.AddObject({.name = "Fish"});
    w.AddObject({.name = "Cod", .parent = 0});
}

// Whole headless runs in this process, with the save area, the game file and the debug log in a temporary folder.
// Options are put back afterwards.
class InProcessRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_oldHome = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_DATA_HOME", m_dir.Path().c_str(), 1);
        Reset();
    }
    void TearDown() override
    {
        Reset();
        Console_SetDebugOutputFile(nullptr);
        if (m_oldHome)
            setenv("XDG_DATA_HOME", m_oldHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    static void Reset()
    {
        g_CommandLine = CommandLineOptions{};
        Run_ResetSaveArea();
    }

    std::string GamePath() const { return m_dir.File("game.win"); }
    std::string LogPath() const { return m_dir.File("debug.log"); }

    // Writes the file and runs "-headless -game <file> -debugoutput <log>" and any extra tokens as the runner's
    // entry does; `atStart` looks at the run once its game has started, before the run ends.
    int Run(const std::vector<uint8_t>& bytes, std::vector<std::string> extra = {},
            const std::function<void()>& atStart = {})
    {
        WriteBytes(GamePath(), bytes);
        std::vector<std::string> tokens{"brinemoor", "-headless", "-game", GamePath(), "-debugoutput", LogPath()};
        tokens.insert(tokens.end(), extra.begin(), extra.end());
        g_CommandLine = CommandLineOptions{};
        Run_ResetSaveArea();
        if (!Runner_Begin(tokens, m_dir.Dir())) return g_RunnerExitCode;
        if (g_GameStarted && atStart) atStart();
        return Runner_End(tokens);
    }
    std::string Log() const { return ReadText(LogPath()); }

    TempDir m_dir;
    std::optional<std::string> m_oldHome;
};

// The built runner in a child process: exit status and everything it wrote.
struct ChildRun
{
    int status = -1;
    std::string output; // standard output and error together
};

// Starts the built runner with its output in `outputPath`; the child's id (-1 when it could not be made). `drop` names
// environment variables the child does not get; with `errorPath` its standard error goes there alone.
inline pid_t SpawnRunner(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                         const std::string& outputPath, const std::vector<std::string>& drop = {},
                         const std::string& errorPath = "")
{
    // Everything the child needs is made before the fork: it only redirects its output and executes.
    std::vector<std::string> env{"XDG_DATA_HOME=" + home};
    auto dropped = [&](std::string_view e)
    {
        if (e.substr(0, 14) == "XDG_DATA_HOME=") return true;
        for (const std::string& d : drop)
            if (e.size() > d.size() && e.substr(0, d.size()) == d && e[d.size()] == '=') return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!dropped(*e)) env.push_back(*e);
    std::vector<char*> envp, argv;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0)
    {
        int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        if (!errorPath.empty())
            if (int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); err >= 0)
            {
                dup2(err, 2);
                close(err);
            }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

inline ChildRun RunRunner(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                          const std::string& outputPath, const std::vector<std::string>& drop = {},
                          const std::string& errorPath = "")
{
    ChildRun result;
    const pid_t pid = SpawnRunner(program, args, home, outputPath, drop, errorPath);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.output = ReadText(outputPath);
    return result;
}

// The built runner running beside the test: its output looked at while it runs, signals, and its end awaited with a
// limit. A runner that ends (or never starts) while the test waits for a line is noticed at once; one still running
// when the object goes is killed.
class RunnerChild
{
  public:
    RunnerChild(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                const std::string& outputPath)
        : m_output(outputPath), m_pid(SpawnRunner(program, args, home, outputPath))
    {
    }
    ~RunnerChild()
    {
        if (m_pid > 0 && !m_ended)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    RunnerChild(const RunnerChild&) = delete;
    RunnerChild& operator=(const RunnerChild&) = delete;

    // Waits until the output holds `text`: false when the runner ended first (or never started) or the limit passed.
    bool WaitForOutput(const std::string& text, int limitMs)
    {
        for (int waited = 0; waited <= limitMs; waited += 10)
        {
            if (Output().find(text) != std::string::npos) return true;
            if (Ended()) return Output().find(text) != std::string::npos;
            usleep(10000);
        }
        return false;
    }
    // Waits for the end: true with its status (as waitpid gives it) when it ended within the limit.
    bool WaitForEnd(int limitMs, int& status)
    {
        for (int waited = 0; waited <= limitMs; waited += 10)
        {
            if (Ended())
            {
                status = m_status;
                return true;
            }
            usleep(10000);
        }
        return false;
    }
    void Signal(int sig) const
    {
        if (m_pid > 0 && !m_ended) kill(m_pid, sig);
    }
    std::string Output() const { return ReadText(m_output); }

  private:
    bool Ended()
    {
        if (m_pid <= 0) return true;
        if (!m_ended && waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
        return m_ended;
    }

    std::string m_output;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = -1;
};

} // namespace startup_test
