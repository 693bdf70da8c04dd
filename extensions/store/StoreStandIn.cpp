// The store platform's stand-in extension: achievements and integer statistics kept in "store.dat" in the game's
// save area, screenshots requested only when PW_STORE_SCREENSHOT asks, every call logged to PW_STORE_CALL_LOG when
// set. No network and no store client: the game's store calls land here and nowhere else.
#include "Extension/QoRunnerInterface.h"
#include "StoreFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#define PW_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

constexpr int64_t kWriteInterval = 1000000; // microseconds between two writes at most

QoRunnerInterface g_runner{};
bool g_haveRunner = false;
std::mutex g_lock;
store::State g_state;
std::string g_path;
bool g_dirty = false;
bool g_damaged = false; // the file on disk could not be read whole: kept aside before it is first replaced
store::Damage g_damage;
int64_t g_lastWrite = INT64_MIN / 2;
long g_screenshotCalls = 0;
// Read from the environment at each run's start.
std::string g_callLog;
long g_screenshotStep = 0;

void Log(const char* format, const std::string& text)
{
    if (g_haveRunner && g_runner.ReleaseConsoleOutput) g_runner.ReleaseConsoleOutput(format, text.c_str());
}

int64_t Now()
{
    return g_haveRunner && g_runner.GetMicroseconds ? g_runner.GetMicroseconds() : 0;
}

// One line per call in the file PW_STORE_CALL_LOG names; the text is made only when there is a log.
template <class Text> void CallLog(Text&& call, double result)
{
    if (g_callLog.empty()) return;
    if (FILE* f = std::fopen(g_callLog.c_str(), "a"))
    {
        std::fprintf(f, "%s -> %g\n", std::string(call()).c_str(), result);
        std::fclose(f);
    }
}

std::string Quoted(const char* text)
{
    return text ? "\"" + std::string(text) + "\"" : "null";
}

void Write()
{
    // The save area the runner saves into now: a folder replaced under the running game moves it.
    if (!g_path.empty() && g_haveRunner && g_runner.SaveArea)
        if (const char* area = g_runner.SaveArea(); area && *area) g_path = std::string(area) + "store.dat";
    if (g_path.empty()) return;
    std::string reason;
    if (g_damaged)
    {
        std::string kept;
        if (!store::KeepAside(g_path, g_damage, kept, reason))
        {
            Log("%s", "store stand-in: " + reason + "; " + g_path + " is left as it is\n");
            g_lastWrite = Now();
            return;
        }
        Log("%s", "store stand-in: the damaged " + g_path + " is kept as " + kept + "\n");
        g_damaged = false;
        g_damage = store::Damage();
    }
    if (store::Save(g_path, g_state, reason))
        g_dirty = false;
    else
        Log("%s", "store stand-in: " + reason + "\n");
    g_lastWrite = Now();
}

// After a change: written now unless the last write was less than a second ago (then at a later change or at the end).
void Changed()
{
    g_dirty = true;
    if (Now() - g_lastWrite >= kWriteInterval) Write();
}

} // namespace

// Keeps the runner interface (the table itself lives only during this call).
__attribute__((visibility("default"))) void QoExtensionInitialise(const QoRunnerInterface* runner, size_t size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!runner || size < sizeof(QoRunnerInterface)) return;
    g_runner = *runner;
    g_haveRunner = true;
}

// The package's initialisation function: the save area is known now (it is not yet when the interface arrives).
PW_EXPORT double store_init()
{
    std::lock_guard<std::mutex> lock(g_lock);
    const char* area = g_haveRunner && g_runner.SaveArea ? g_runner.SaveArea() : "";
    g_path = area && *area ? std::string(area) + "store.dat" : "";
    g_dirty = false;
    g_lastWrite = INT64_MIN / 2;
    g_screenshotCalls = 0;
    const char* log = std::getenv("PW_STORE_CALL_LOG");
    g_callLog = log ? log : "";
    const char* asked = std::getenv("PW_STORE_SCREENSHOT");
    g_screenshotStep = asked ? std::strtol(asked, nullptr, 10) : 0;
    std::string reason;
    g_damaged = !g_path.empty() && !store::Load(g_path, g_state, reason, g_damage);
    if (g_damaged)
        Log("%s", "store stand-in: " + g_path + " is damaged (" + reason +
                      "); what could be read is kept, and the file is kept aside before it is next written\n");
    return 1;
}

// The package's finalisation function: what is still unwritten goes to the file.
PW_EXPORT double store_final()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_dirty) Write();
    return 1;
}

PW_EXPORT double steam_set_achievement(const char* name)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (name && g_state.achievements.insert(name).second) Changed();
    CallLog([&] { return "steam_set_achievement(" + Quoted(name) + ")"; }, 1);
    return 1;
}

PW_EXPORT double steam_get_stat_int(const char* name)
{
    std::lock_guard<std::mutex> lock(g_lock);
    double value = 0;
    if (name)
        if (auto it = g_state.stats.find(name); it != g_state.stats.end()) value = double(it->second);
    CallLog([&] { return "steam_get_stat_int(" + Quoted(name) + ")"; }, value);
    return value;
}

PW_EXPORT double steam_set_stat_int(const char* name, double value)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (name && std::isfinite(value))
    {
        const double clamped = std::fmax(-9.2e18, std::fmin(9.2e18, std::trunc(value)));
        auto [it, added] = g_state.stats.emplace(name, int64_t(clamped));
        if (added || it->second != int64_t(clamped))
        {
            it->second = int64_t(clamped);
            Changed();
        }
    }
    CallLog([&] { return "steam_set_stat_int(" + Quoted(name) + ", " + std::to_string(value) + ")"; }, 1);
    return 1;
}

// True on the call PW_STORE_SCREENSHOT names (1 the first call of a run, 2 the second, ...), else false.
PW_EXPORT double steam_is_screenshot_requested()
{
    std::lock_guard<std::mutex> lock(g_lock);
    const double result = g_screenshotStep > 0 && ++g_screenshotCalls == g_screenshotStep ? 1 : 0;
    CallLog([] { return "steam_is_screenshot_requested()"; }, result);
    return result;
}

PW_EXPORT double steam_send_screenshot(const char* file, double width, double height)
{
    std::lock_guard<std::mutex> lock(g_lock);
    CallLog(
        [&]
        {
            return "steam_send_screenshot(" + Quoted(file) + ", " + std::to_string(int64_t(width)) + ", " +
                   std::to_string(int64_t(height)) + ")";
        },
        1);
    return 1;
}
