// The process clock, random source and log of the online protocols.
#include "Multiplayer/Lib/Network/NetServices.h"

#include "Host/Clock/Clock.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace Rollback
{
namespace
{

class SystemClock final : public NetClock
{
  public:
    SystemClock() : m_random(std::random_device{}()) {}
    uint32_t NowMs() override { return uint32_t(Host::NowMicroseconds() / 1000); }
    uint32_t Random() override { return uint32_t(m_random()); }

  private:
    std::mt19937 m_random;
};

bool FlagOn(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    if (std::atoi(text) != 0) return true;
    const char* t = "true";
    for (; *text && *t; ++text, ++t)
        if (std::tolower(uint8_t(*text)) != *t) return false;
    return !*text && !*t;
}

} // namespace

NetClock& SystemNetClock()
{
    static SystemClock clock;
    return clock;
}

bool NetLogEnabled()
{
    static const bool on = FlagOn("rollback_log");
    return on;
}

void NetLog(const char* format, ...)
{
    if (!NetLogEnabled()) return;
    static const int64_t start = Host::NowMicroseconds();
    const int64_t t = (Host::NowMicroseconds() - start) / 1000;
    std::printf("%d.%03d : ", int(t / 1000), int(t % 1000));
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

} // namespace Rollback
