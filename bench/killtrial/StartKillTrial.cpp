// Kill trials of the game's start: the real runner, started on the game's own data file with a saved game in slot 9
// ("meta.ini" names it, among keys of an older version that the first save tidies away), is quit with SIGTERM at a
// random moment (half of them as the world opens, the others anywhere from the launch to a while after the slot was
// read; the quit's room end is the run's first save) and killed with SIGKILL at a random moment from its launch to
// the end of that save. After each kill the slot's main file itself must be whole (the saved game, its writer's last
// key "saveflag" included) or the file it was before the trial, byte for byte: the slot's backup would hide a torn main
// file from the next start. The next start must read the last complete game: a check run starts, waits until the slot
// is loaded and quits, and its own save must hold the saved game (money and level) in slot 9, written later than the
// last one. Every check run's save is the last complete game of the next trial.
// A third of the trials kill inside the file-system calls themselves: the runner is started with FileStepKill loaded
// (it cuts every write to the save area into small pieces and ends the run with SIGKILL before the chosen one of its
// steps: an open, a piece of a write, a flush, a close, a rename), quit as the slot is read, and killed at a step drawn
// from all the steps a start and its quit take (counted once by a run that logs them). A slot written in place loses
// the game there; one written whole beside it and renamed over it never does.
// A check run that fails says which way: it ended before the slot was read (with its exit status or signal), it timed
// out (before the slot was read, or in its quit), or its save is not newer than the last one; its log and what it
// wrote to its output are kept (in a folder named at the end) with the slot's main file as the check left it.
// Usage: killtrial_start <runner> <data.win> [trials, default 200]. Prints the figures; exits 1 when a game was lost
// or a main file was torn.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kGame = "[Main]\nsaveflag=\"9.000000\"\nlevel=\"25.000000\"\ndollars=\"4321.000000\"\n"
                              "RealismPlayed=\"1.000000\"\nboat=\"1.000000\"\n";
// "meta.ini" as an older version left it: the game's slot and keys the game does not own.
constexpr const char* kMeta = "[header]\ndefaultsave=9\nwindow=\"maximised\"\n[save9]\nLevel=\"25.000000\"\n"
                              "Used=\"1.000000\"\n[recent]\nlast=\"9\"\n";
// The loader's last line on both of its roads (the world's placed Cowfish report their state).
constexpr const char* kLoaded = "[SAVEMANAGER USER 3 END]";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A value of an INI text ("" when missing), its quotes taken off.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[')
        {
            current = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (current != section || eq == std::string::npos || line.substr(0, eq) != key) continue;
        std::string v = line.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return v;
    }
    return "";
}

// A main file of slot 9 as the game's writer leaves it: the seeded game, and "saveflag", the key written last.
bool WholeSave(const std::string& text)
{
    return IniValue(text, "Main", "saveflag") == "9.000000" && IniValue(text, "Main", "dollars") == "4321.000000" &&
           IniValue(text, "Main", "level") == "25.000000";
}

struct Runner
{
    std::string program, data, home, log, output;

    // Starts the runner; `steps` loads FileStepKill into it with these settings ("NAME=value" each).
    pid_t Launch(const std::vector<std::string>& steps = {}) const
    {
        std::error_code ec;
        fs::remove(log, ec);
        const pid_t child = ::fork();
        if (child != 0) return child;
        if (!steps.empty()) ::setenv("LD_PRELOAD", PW_FILE_STEP_KILL, 1);
        for (const std::string& s : steps)
            ::setenv(s.substr(0, s.find('=')).c_str(), s.substr(s.find('=') + 1).c_str(), 1);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // What the run writes to its output is kept for the trial's report (the file is made anew by each run).
        if (std::FILE* kept = std::freopen(output.c_str(), "w", stdout)) (void)kept;
        ::dup2(::fileno(stdout), ::fileno(stderr));
        ::execl(program.c_str(), program.c_str(), "-game", data.c_str(), "-debugoutput", log.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool Loaded() const { return ReadAll(log).find(kLoaded) != std::string::npos; }
};

bool Exited(pid_t child)
{
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) == child;
}

// Waits for the child to end (at most `seconds`) and tells whether a signal ended it; false when it is still running.
bool WaitEnd(pid_t child, double seconds, bool& signalled)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
        {
            signalled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            return true;
        }
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// How a check run went.
enum class Check
{
    Read,         // it read the slot and ended after its quit
    EndedFirst,   // it ended before the slot was read
    LoadTimedOut, // the slot was not read within two minutes
    QuitTimedOut, // it did not end within a minute of its quit
};

// "exit status N" or "signal N" of a wait status.
std::string Ending(int status)
{
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// A start that loads the slot and quits: its quit saves what it read. With `steps` (FileStepKill's settings) the run
// may kill itself on the way: `killed` tells whether it did (a run killed so counts as read). `ending` gets the wait
// status of a run that ended before the slot was read.
Check CheckRun(const Runner& r, double* loadSeconds = nullptr, double* quitSeconds = nullptr,
               const std::vector<std::string>& steps = {}, bool* killed = nullptr, std::string* ending = nullptr)
{
    const auto t0 = Clock::now();
    const pid_t child = r.Launch(steps);
    while (!r.Loaded())
    {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
        {
            // The log may have taken the load's line just before the end.
            if (r.Loaded()) break;
            const bool stepKill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (killed) *killed = stepKill;
            if (killed && stepKill) return Check::Read;
            if (ending) *ending = Ending(status);
            return Check::EndedFirst;
        }
        if (Clock::now() - t0 > std::chrono::seconds(120))
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return Check::LoadTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto t1 = Clock::now();
    ::kill(child, SIGTERM);
    bool signalled = false;
    if (!WaitEnd(child, 60, signalled))
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return Check::QuitTimedOut;
    }
    if (killed) *killed = signalled;
    if (loadSeconds) *loadSeconds = std::chrono::duration<double>(t1 - t0).count();
    if (quitSeconds) *quitSeconds = std::chrono::duration<double>(Clock::now() - t1).count();
    return Check::Read;
}

// The folder where the failed checks' output is kept (made at the first failure, left after the trial).
const std::string& KeptFolder()
{
    static const std::string folder = []
    {
        std::string pattern = (fs::temp_directory_path() / "pwstarttrial-failedXXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        return std::string(made ? made : ".");
    }();
    return folder;
}

// Keeps the check run's log, its output and the slot's main file of a failed trial; the files' common start.
std::string KeepCheck(const Runner& r, int trial, const std::string& slot)
{
    const std::string base = KeptFolder() + "/trial-" + std::to_string(trial);
    WriteAll(base + "-check.log", ReadAll(r.log));
    WriteAll(base + "-check.out", ReadAll(r.output));
    WriteAll(base + "-slot.ini", ReadAll(slot));
    return base;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <runner> <data.win> [trials]\n", argv[0]);
        return 2;
    }
    const int trials = argc > 3 ? std::atoi(argv[3]) : 200;
    std::string pattern = (fs::temp_directory_path() / "pwstarttrialXXXXXX").string();
    const std::string root = ::mkdtemp(pattern.data());
    Runner r{fs::absolute(argv[1]).string(), fs::absolute(argv[2]).string(), root, root + "/log", root + "/output"};
    const std::string area = root + "/Brinemoor/", slot = area + "sdata9n_beta.ini", meta = area + "meta.ini";
    fs::create_directories(area);
    WriteAll(slot, kGame);
    WriteAll(meta, kMeta);

    // The first start loads the seeded game and saves it whole: the last complete game from then on.
    double load = 0, quit = 0;
    if (CheckRun(r, &load, &quit) != Check::Read || IniValue(ReadAll(slot), "Main", "dollars") != "4321.000000")
    {
        std::fprintf(stderr, "the first start did not load and save the seeded game\n");
        return 2;
    }
    std::string lastTime = IniValue(ReadAll(slot), "Main", "datetime");
    // The file-system steps of a start and its quit, counted by a run that logs them.
    const std::string stepLog = root + "/steps";
    const std::vector<std::string> watch = {"PW_STEP_FOLDER=" + area};
    std::vector<std::string> counting = watch;
    counting.push_back("PW_STEP_LOG=" + stepLog);
    if (CheckRun(r, nullptr, nullptr, counting) != Check::Read)
    {
        std::fprintf(stderr, "the run that counts the file-system steps did not load and quit\n");
        return 2;
    }
    const std::string logged = ReadAll(stepLog);
    const long steps = long(std::count(logged.begin(), logged.end(), '\n'));
    if (steps == 0)
    {
        std::fprintf(stderr, "no file-system steps in the save area were seen (is %s loaded?)\n", PW_FILE_STEP_KILL);
        return 2;
    }
    lastTime = IniValue(ReadAll(slot), "Main", "datetime");
    int stepTrials = 0, stepKills = 0;
    std::mt19937 random(20261228);
    const double window = load * 1.2;
    int lost = 0, notRead = 0, torn = 0, beforeQuit = 0, duringQuit = 0, ended = 0;
    int endedFirst = 0, timedOut = 0, notNewer = 0; // the kinds of the next start's failures
    for (int t = 0; t < trials; ++t)
    {
        WriteAll(meta, ReadAll(meta) + "[recent]\nlast=\"9\"\n"); // a key the game does not own, every time
        const std::string before = ReadAll(slot);
        char what[96];
        if (t % 3 == 2)
        {
            // Killed just before one of the file-system steps of the start and its quit.
            const long at = std::uniform_int_distribution<long>(1, steps)(random);
            std::vector<std::string> kill = watch;
            kill.push_back("PW_STEP_KILL=" + std::to_string(at));
            bool killed = false;
            CheckRun(r, nullptr, nullptr, kill, &killed);
            ++stepTrials;
            stepKills += killed;
            std::snprintf(what, sizeof what, "killed before file-system step %ld of %ld", at, steps);
        }
        else
        {
            // Every other quit falls as the world opens, just before the slot is read; the others anywhere up to a
            // while after.
            const double q = t % 4 < 2 ? std::uniform_real_distribution<double>(load - 0.3, load + 0.05)(random)
                                       : std::uniform_real_distribution<double>(0, window)(random);
            // Half the kills fall anywhere from the launch to the end of the quit's save, half inside the quit.
            const double k = t % 2 ? std::uniform_real_distribution<double>(0, q + quit)(random)
                                   : std::uniform_real_distribution<double>(q, q + quit)(random);
            const auto t0 = Clock::now();
            const pid_t child = r.Launch();
            bool termSent = false, gone = false;
            for (;;)
            {
                const double now = std::chrono::duration<double>(Clock::now() - t0).count();
                if (Exited(child))
                {
                    gone = true;
                    break;
                }
                if (!termSent && now >= q && q < k)
                {
                    ::kill(child, SIGTERM);
                    termSent = true;
                }
                if (now >= k) break;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            std::snprintf(what, sizeof what, "quit at %.3f s, kill at %.3f s", q, k);
            if (!gone)
            {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
                ++(termSent ? duringQuit : beforeQuit);
            }
            else
                ++ended;
        }

        // The main file as the kill left it: whole, or untouched.
        const std::string left = ReadAll(slot);
        if (left != before && !WholeSave(left))
        {
            ++torn;
            std::fprintf(stderr,
                         "trial %d (%s): the kill left a main file that is neither whole nor the old one (%zu "
                         "bytes, the old one %zu)\n",
                         t, what, left.size(), before.size());
        }

        // The next start reads the slot and saves what it read.
        std::string ending;
        const Check check = CheckRun(r, nullptr, nullptr, {}, nullptr, &ending);
        const bool read = check == Check::Read;
        const std::string text = ReadAll(slot);
        const std::string time = IniValue(text, "Main", "datetime");
        const bool newer = !time.empty() && std::strtod(time.c_str(), nullptr) > std::strtod(lastTime.c_str(), nullptr);
        if (!read || !newer)
        {
            ++notRead;
            std::string why;
            switch (check)
            {
            case Check::EndedFirst:
                ++endedFirst;
                why = "it ended before the slot was read (" + ending + ")";
                break;
            case Check::LoadTimedOut:
                ++timedOut;
                why = "it timed out: the slot was not read within 120 s";
                break;
            case Check::QuitTimedOut:
                ++timedOut;
                why = "it timed out: it read the slot but did not end within 60 s of its quit";
                break;
            case Check::Read:
                ++notNewer;
                why = "its save is not newer: [Main] \"datetime\" " + (time.empty() ? "missing" : time) +
                      ", the last save's " + lastTime;
                break;
            }
            const std::string kept = KeepCheck(r, t, slot);
            std::fprintf(stderr,
                         "trial %d (%s): the next start did not read slot 9: %s; its log, its output and the slot "
                         "are kept as %s-check.log, -check.out and -slot.ini\n",
                         t, what, why.c_str(), kept.c_str());
        }
        if (IniValue(text, "Main", "dollars") != "4321.000000" || IniValue(text, "Main", "level") != "25.000000")
        {
            ++lost;
            std::fprintf(stderr, "trial %d (%s): the game read holds $%s at level %s\n", t, what,
                         IniValue(text, "Main", "dollars").c_str(), IniValue(text, "Main", "level").c_str());
        }
        if (!read || time.empty() || IniValue(text, "Main", "dollars") != "4321.000000" ||
            std::strtod(time.c_str(), nullptr) <= std::strtod(lastTime.c_str(), nullptr))
        {
            WriteAll(slot, kGame); // the next trial starts from the game again
            WriteAll(meta, kMeta);
        }
        if (!time.empty()) lastTime = time;
    }
    std::printf(
        "start: %d kills from the launch to the end of the first save (the world loaded after %.2f s, the quit's "
        "save took %.2f s; quit at a random moment up to %.2f s): %d before the quit, %d during the quit, %d "
        "runs ended first; %d of them killed at one of the %ld file-system steps of a start and its quit (%d inside "
        "them, the others ran past their step); %d kills left a torn main file; the next start read another slot %d "
        "times (%d ended before the slot was read, %d timed out, %d saves not newer) and lost the game %d times\n",
        trials, load, quit, window, beforeQuit, duringQuit, ended, stepTrials, steps, stepKills, torn, notRead,
        endedFirst, timedOut, notNewer, lost);
    if (notRead > 0) std::printf("the failed checks' output is kept in %s\n", KeptFolder().c_str());
    std::error_code ec;
    fs::remove_all(root, ec);
    return lost == 0 && notRead == 0 && torn == 0 ? 0 : 1;
}
