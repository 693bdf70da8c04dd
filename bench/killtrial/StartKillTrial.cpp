// Kill trials of the game's start: the real runner, started on the game's own data file with a saved game in slot 9
// ("meta.ini" names it, among keys of an older version that the first save tidies away), is quit with SIGTERM at a
// random moment (half of them as the world opens, the others anywhere from the launch to a while after the slot was
// read; the quit's room end is the run's first save) and killed with SIGKILL at a random moment from its launch to
// the end of that save. The next start must read the last complete game: a check run starts, waits until the slot is
// loaded and quits, and its own save must hold the saved game (money and level) in slot 9, written later than the
// last one. Every check run's save is the last complete game of the next trial.
// Usage: killtrial_start <runner> <data.win> [trials, default 200]. Prints the figures; exits 1 when a game was lost.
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

struct Runner
{
    std::string program, data, home, log;

    pid_t Launch() const
    {
        std::error_code ec;
        fs::remove(log, ec);
        const pid_t child = ::fork();
        if (child != 0) return child;
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
        if (std::FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
        ::execl(program.c_str(), program.c_str(), "-game", data.c_str(), "-debugoutput", log.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool Loaded() const { return ReadAll(log).find(kLoaded) != std::string::npos; }
};

// Waits for the child to end (at most `seconds`); false when it is still running.
bool WaitEnd(pid_t child, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Exited(pid_t child)
{
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) == child;
}

// A start that loads the slot and quits: its quit saves what it read. False when it never loaded.
bool CheckRun(const Runner& r, double* loadSeconds = nullptr, double* quitSeconds = nullptr)
{
    const auto t0 = Clock::now();
    const pid_t child = r.Launch();
    while (!r.Loaded())
    {
        if (Exited(child) || Clock::now() - t0 > std::chrono::seconds(120))
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto t1 = Clock::now();
    ::kill(child, SIGTERM);
    if (!WaitEnd(child, 60))
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return false;
    }
    if (loadSeconds) *loadSeconds = std::chrono::duration<double>(t1 - t0).count();
    if (quitSeconds) *quitSeconds = std::chrono::duration<double>(Clock::now() - t1).count();
    return true;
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
    Runner r{fs::absolute(argv[1]).string(), fs::absolute(argv[2]).string(), root, root + "/log"};
    const std::string area = root + "/Brinemoor/", slot = area + "sdata9n_beta.ini", meta = area + "meta.ini";
    fs::create_directories(area);
    WriteAll(slot, kGame);
    WriteAll(meta, kMeta);

    // The first start loads the seeded game and saves it whole: the last complete game from then on.
    double load = 0, quit = 0;
    if (!CheckRun(r, &load, &quit) || IniValue(ReadAll(slot), "Main", "dollars") != "4321.000000")
    {
        std::fprintf(stderr, "the first start did not load and save the seeded game\n");
        return 2;
    }
    std::string lastTime = IniValue(ReadAll(slot), "Main", "datetime");
    std::mt19937 random(20261228);
    const double window = load * 1.2;
    int lost = 0, notRead = 0, beforeQuit = 0, duringQuit = 0, ended = 0;
    for (int t = 0; t < trials; ++t)
    {
        WriteAll(meta, ReadAll(meta) + "[recent]\nlast=\"9\"\n"); // a key the game does not own, every time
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
        if (!gone)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ++(termSent ? duringQuit : beforeQuit);
        }
        else
            ++ended;

        // The next start reads the slot and saves what it read.
        const bool read = CheckRun(r);
        const std::string text = ReadAll(slot);
        const std::string time = IniValue(text, "Main", "datetime");
        if (!read || time.empty() || std::strtod(time.c_str(), nullptr) <= std::strtod(lastTime.c_str(), nullptr))
        {
            ++notRead;
            std::fprintf(stderr, "trial %d (quit at %.3f s, kill at %.3f s): the next start did not read slot 9\n", t,
                         q, k);
        }
        if (IniValue(text, "Main", "dollars") != "4321.000000" || IniValue(text, "Main", "level") != "25.000000")
        {
            ++lost;
            std::fprintf(stderr, "trial %d (quit at %.3f s, kill at %.3f s): the game read holds $%s at level %s\n", t,
                         q, k, IniValue(text, "Main", "dollars").c_str(), IniValue(text, "Main", "level").c_str());
        }
        if (!read || IniValue(text, "Main", "dollars") != "4321.000000")
        {
            WriteAll(slot, kGame); // the next trial starts from the game again
            WriteAll(meta, kMeta);
        }
        if (!time.empty()) lastTime = time;
    }
    std::printf(
        "start: %d kills from the launch to the end of the first save (the world loaded after %.2f s, the quit's "
        "save took %.2f s; quit at a random moment up to %.2f s): %d before the quit, %d during the quit, %d "
        "runs ended first; the next start read another slot %d times and lost the game %d times\n",
        trials, load, quit, window, beforeQuit, duringQuit, ended, notRead, lost);
    std::error_code ec;
    fs::remove_all(root, ec);
    return lost == 0 && notRead == 0 ? 0 : 1;
}
