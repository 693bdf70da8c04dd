// Kill trials of unbroken play: a child process starts the game's own data file (the real start-up and save manager,
// in an offscreen window, on the test driver's clock, which runs the frames as fast as they go), reads slot 7 and
// casts from the shore cast after cast without a pause; the parent kills it with SIGKILL at a random moment of its
// play, up to a few minutes in. The child notes in shared memory the play time of every save it sees land on the disk
// (a new slot file, told by its text). What the next start reads is the slot file on the disk: the play lost is the
// time from the save that file holds to the kill. Every trial plays on from the previous trial's save.
// Usage: killtrial_play [trials, default 100] [most minutes of play before the kill, default 6] [seed]. Prints the
// figures; exits 1 when a trial lost more than the promised minutes or left a slot file no save wrote.
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestDriver.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "support/WindowInput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef PW_DATA_WIN
#error "PW_DATA_WIN names the game's data file"
#endif

namespace
{

namespace fs = std::filesystem;

// The save of every few minutes the game promises for unbroken play, with the length of one cast to spare.
constexpr double kPromisedSeconds = 180;
constexpr double kFramesPerSecond = 60; // the world room's speed
constexpr int kMostSaves = 4096;
constexpr int kSeaX = 700, kSeaY = 560;
constexpr const char* kGame = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nboat=\"1.000000\"\n"
                              "level=\"25.000000\"\ndollars=\"4321.000000\"\nRealismPlayed=\"1.000000\"\n";

// What the child tells the parent, in memory both share.
struct Shared
{
    std::atomic<int> ready{0};      // the slot has been read: play begins
    std::atomic<double> seconds{0}; // play so far
    std::atomic<int> saves{0};      // entries of `saved`
    struct
    {
        size_t text;
        double seconds;
    } saved[kMostSaves];
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t TextOf(const std::string& text)
{
    return std::hash<std::string>{}(text);
}

void Note(Shared& shared, const std::string& text, double seconds)
{
    const int n = shared.saves.load();
    if (n >= kMostSaves) return;
    shared.saved[n].text = TextOf(text);
    shared.saved[n].seconds = seconds;
    shared.saves.store(n + 1);
}

// The child: the game, played without a pause until it is killed.
[[noreturn]] void Play(Shared& shared, const std::string& root, const std::string& slot)
{
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
    std::ifstream in(PW_DATA_WIN, std::ios::binary);
    const std::vector<uint8_t> game{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    RunTestDriver driver;
    RunTestDriver::Options options;
    options.folder = root;
    options.windowed = true;
    std::string error;
    if (game.empty() || !driver.Start(game, options, error)) _exit(3);
    const int32_t world = Room_Find("NewWorld");
    const int32_t manager = Object_Find("SaveManager");
    for (int n = 0; n < 900 && !(Run_CurrentRoomIndex() == world && Instance_FindNth(nullptr, nullptr, manager, 0));
         ++n)
        driver.RunFrames(1);
    driver.RunFrames(10); // the save manager's first step reads the slot
    std::string last = ReadAll(slot);
    Note(shared, last, 0);
    shared.ready.store(1);
    int64_t frames = 0;
    auto play = [&](bool held, int n)
    {
        window_input::PushButton(held, kSeaX, kSeaY);
        for (int i = 0; i < n; ++i)
        {
            if (driver.RunFrames(1) == 0) _exit(4);
            shared.seconds.store(double(++frames) / kFramesPerSecond);
            std::string text = ReadAll(slot);
            if (text != last && !text.empty()) Note(shared, text, double(frames) / kFramesPerSecond);
            last = std::move(text);
        }
    };
    for (;;)
    {
        play(true, 70);  // the cast: the button held through the swing
        play(false, 60); // the lure flies and sinks
        play(true, 900); // reeled in
        play(false, 3);  // and cast again at once
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::atoi(argv[1]) : 100;
    const double mostMinutes = argc > 2 ? std::atof(argv[2]) : 6;
    const unsigned seed = argc > 3 ? unsigned(std::atoi(argv[3])) : 20261228u;
    std::string pattern = (fs::temp_directory_path() / "pwplaytrialXXXXXX").string();
    const std::string root = ::mkdtemp(pattern.data());
    const std::string area = root + "/Brinemoor/", slot = area + "sdata7n_beta.ini";
    fs::create_directories(area);
    std::ofstream(slot, std::ios::binary) << kGame;
    auto* shared = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) return 2;
    std::mt19937 random(seed);
    std::vector<double> losses;
    int unknown = 0, over = 0, failed = 0;
    double played = 0;
    for (int t = 0; t < trials; ++t)
    {
        new (shared) Shared();
        const double killAt = std::uniform_real_distribution<double>(0, mostMinutes * 60)(random);
        const pid_t child = ::fork();
        if (child == 0) Play(*shared, root, slot);
        const auto t0 = std::chrono::steady_clock::now();
        bool gone = false;
        while (!gone && (shared->ready.load() == 0 || shared->seconds.load() < killAt))
        {
            int status = 0;
            gone = ::waitpid(child, &status, WNOHANG) == child;
            if (std::chrono::steady_clock::now() - t0 > std::chrono::minutes(30)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds = shared->seconds.load();
        if (!gone)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (gone || shared->ready.load() == 0)
        {
            ++failed;
            std::fprintf(stderr, "trial %d: the game ended or never read its slot\n", t);
            continue;
        }
        played += seconds;
        const size_t text = TextOf(ReadAll(slot));
        double savedAt = -1;
        for (int n = 0; n < shared->saves.load(); ++n)
            if (shared->saved[n].text == text) savedAt = shared->saved[n].seconds;
        if (savedAt < 0)
        {
            ++unknown;
            std::fprintf(stderr, "trial %d (killed after %.1f s of play): the slot file is no save's\n", t, seconds);
            std::ofstream(slot, std::ios::binary) << kGame;
            continue;
        }
        const double lost = seconds - savedAt;
        losses.push_back(lost);
        if (lost > kPromisedSeconds)
        {
            ++over;
            std::fprintf(stderr, "trial %d: killed after %.1f s of play, the last save at %.1f s: %.1f s lost\n", t,
                         seconds, savedAt, lost);
        }
    }
    std::sort(losses.begin(), losses.end());
    const double most = losses.empty() ? 0 : losses.back();
    double sum = 0;
    for (double l : losses)
        sum += l;
    std::printf("unbroken play: %d kills at a random moment of up to %.1f minutes of play (%.1f minutes played in "
                "all): play lost at the next start %.1f s on average, %.1f s at the median, %.1f s at most (promised: "
                "%.0f s); %d lost more, %d slot files no save wrote, %d runs that did not play\n",
                trials, mostMinutes, played / 60, losses.empty() ? 0 : sum / double(losses.size()),
                losses.empty() ? 0 : losses[losses.size() / 2], most, kPromisedSeconds, over, unknown, failed);
    std::error_code ec;
    fs::remove_all(root, ec);
    return over == 0 && unknown == 0 && failed == 0 ? 0 : 1;
}
