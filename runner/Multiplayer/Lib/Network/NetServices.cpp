// The process clock, random source and log of the online protocols.
#include "Multiplayer/Lib/Network/NetServices.h"

#include "Host/Clock/Clock.h"
#include "Multiplayer/Lib/Log.h"

#include <cstdarg>
#include <cstdio>
#include <random>

namespace Rollback
{
namespace
{

// Implements the protocols' clock and random source over the host clock, as one instance built on
// the first SystemNetClock call. NetLog reads its switch separately, once per process.
class SystemClock final : public NetClock
{
  public:
    SystemClock() : m_random(std::random_device{}()) {}
    uint32_t NowMs() override { return uint32_t(Host::NowMicroseconds() / 1000); }
    uint32_t Random() override { return uint32_t(m_random()); }

  private:
    std::mt19937 m_random;
};

} // namespace

NetClock& SystemNetClock()
{
    static SystemClock clock;
    return clock;
}

bool NetLogEnabled()
{
    static const bool on = EnvFlag("rollback_log");
    return on;
}

void NetLog(const char* format, ...)
{
    if (!NetLogEnabled()) return;
    // Set by the first call that gets past the switch, so stamps count from the first printed
    // line, not from program start.
    static const int64_t start = Host::NowMicroseconds();
    const int64_t t = (Host::NowMicroseconds() - start) / 1000;
    std::printf("%d.%03d : ", int(t / 1000), int(t % 1000));
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

} // namespace Rollback
