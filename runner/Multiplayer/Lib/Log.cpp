// The rollback library's log, environment settings and assertion report.
#include "Multiplayer/Lib/Log.h"

#include "Host/Clock/Clock.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Rollback
{

// Environment variables decide once, at the first Log or LogEnabled call, whether lines are
// written and where, and that moment also becomes time zero for their stamps. Log opens its file
// at the first line it writes, so SetLogFolder has to run before that line to have an effect.
// AssertionReport goes through Log and, since the log may be off, repeats its text on standard
// error before ending the process.
bool EnvFlag(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    if (std::atoi(text) != 0) return true;
    const char* t = "true";
    for (; *text && *t; ++text, ++t)
        if (std::tolower(uint8_t(*text)) != *t) return false;
    // Both strings must end together: "TRUE" passes, while "tru" and "truer" do not.
    return !*text && !*t;
}

int32_t EnvInt(const char* name)
{
    const char* text = std::getenv(name);
    return text ? int32_t(std::atoi(text)) : 0;
}

uint32_t NowMs()
{
    return uint32_t(uint64_t(Host::NowMicroseconds() / 1000));
}

namespace
{

struct LogSettings
{
    bool on = EnvFlag("rollback_log");
    bool toFile = EnvFlag("rollback_log_file");
    uint32_t start = NowMs();
};

LogSettings& Settings()
{
    static LogSettings settings;
    return settings;
}

std::string& Folder()
{
    static std::string folder;
    return folder;
}

} // namespace

void SetLogFolder(const char* folder)
{
    Folder() = folder ? folder : "";
}

bool LogEnabled()
{
    return Settings().on;
}

void Log(const char* format, ...)
{
    LogSettings& s = Settings();
    if (!s.on) return;
    static FILE* file = nullptr;
    if (s.toFile && !file)
    {
        char name[64];
        std::snprintf(name, sizeof name, "log-%d.log", int(getpid()));
        file = std::fopen((Folder() + name).c_str(), "w");
    }
    // If the file could not be opened, this line goes to standard output and the next call tries
    // to open it again.
    FILE* out = file ? file : stdout;
    const uint32_t t = NowMs() - s.start;
    // 1234 ms prints as "1.234".
    std::fprintf(out, "%d.%03d : ", int(t / 1000), int(t % 1000));
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    if (file) std::fflush(file);
}

void AssertionReport(const char* expression, const char* file, int line)
{
    char text[1024];
    std::snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%d)", expression, file, line, int(getpid()));
    Log("%s\n\n\n\n", text);
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    std::exit(1);
}

} // namespace Rollback
