// Host system queries on Linux: locale variables, getifaddrs and the kernel's routing tables, smaps_rollup, SDL's
// display DPI.
#include "Host/System/System.h"

#include "Host/Crash/Crash.h"

#include <SDL.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

namespace Host
{
namespace
{

// Answers questions about the machine and the user by fetching raw text or a system value and
// passing it to a parser. Most of the parsing functions take their text or folder as an argument,
// and thin wrappers feed them the live source: the environment, /proc or /sys. A source that is
// missing or says nothing turns into a fallback, such as "en", 0, -1 or 96. No state is kept
// between calls, so each one reads its source afresh. CrashNow stands apart: it ends the process.
std::string_view UserLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// The "ll_RR" part of a locale name, without codeset and modifier.
std::string_view LanguageAndRegion(std::string_view locale)
{
    // Without a dot or an at sign `end` is npos and the whole name is kept: "de_DE.UTF-8@euro" and
    // "de_DE" both give "de_DE". The result is a view into the caller's text.
    const size_t end = locale.find_first_of(".@");
    return locale.substr(0, end);
}

// Reads to the end of the stream without asking for a size, because /proc files report a size of
// 0. A file that cannot be opened gives an empty text, which the parsers take as "not told".
std::string ReadFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Ipv4Default(std::string_view table)
{
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCnt, use, metric, mask;
        // A line with fewer than eight fields is skipped, not treated as an error.
        if (!(fields >> iface >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask)) continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        // Destination and mask of zero match every address, which makes the route a default one;
        // bit 0x1 of the hexadecimal flags marks a route that is up.
        if (destination == "00000000" && mask == "00000000" && (f & 0x1) && iface != "lo") return true;
    }
    return false;
}

// Unlike the IPv4 table this one has no heading, so the first line counts too. The interface name
// is the last field, and the prefix length is hexadecimal text, "00" for a default route.
bool Ipv6Default(std::string_view table)
{
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCnt, use, flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCnt >> use >>
              flags >> iface))
            continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        if (destination == std::string(32, '0') && prefix == "00" && (f & 0x1) && iface != "lo") return true;
    }
    return false;
}

float DisplayDpi(bool horizontal)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 96.0f;
    float diagonal = 0, h = 0, v = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, &h, &v) != 0) return 96.0f;
    const float dpi = horizontal ? h : v;
    return dpi > 0 ? dpi : 96.0f;
}

} // namespace

std::string LocaleLanguageOf(std::string_view locale)
{
    const std::string_view part = LanguageAndRegion(locale);
    // "C.UTF-8" has already been cut to "C" here, so it gives "en" as well.
    if (part.empty() || part == "C" || part == "POSIX") return "en";
    std::string language;
    // Without an underscore, find gives npos and the whole part is the language. The cast keeps
    // negative char values out of tolower, for which they are undefined.
    for (char c : part.substr(0, part.find('_')))
        language += char(std::tolower(static_cast<unsigned char>(c)));
    return language;
}

std::string LocaleRegionOf(std::string_view locale)
{
    const std::string_view part = LanguageAndRegion(locale);
    const size_t underscore = part.find('_');
    if (underscore == std::string_view::npos) return {};
    std::string region;
    for (char c : part.substr(underscore + 1))
        region += char(std::toupper(static_cast<unsigned char>(c)));
    return region;
}

std::string LocaleLanguage()
{
    return LocaleLanguageOf(UserLocale());
}

std::string LocaleRegion()
{
    return LocaleRegionOf(UserLocale());
}

bool RouteTableHasDefault(std::string_view ipv4Table, std::string_view ipv6Table)
{
    return Ipv4Default(ipv4Table) || Ipv6Default(ipv6Table);
}

bool NetworkConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next)
    {
        // An entry may have no address at all, so the null test has to come before the family is
        // read below.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
            continue;
        // Other families, such as the link-layer entries of a cable without an IP address, do not
        // count. The first match ends the loop.
        up = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up && RouteTableHasDefault(ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"));
}

// Adds up the two private counters, given in kB: 120 clean and 880 dirty make 1000 * 1024 =
// 1024000 bytes. `found` tells a true total of 0 from a text that has neither line, which gives
// -1.
int64_t PrivateBytesOf(std::string_view smapsRollup)
{
    std::istringstream lines{std::string(smapsRollup)};
    std::string line;
    int64_t kilobytes = 0;
    bool found = false;
    while (std::getline(lines, line))
    {
        long long value = 0;
        if (std::sscanf(line.c_str(), "Private_Clean: %lld kB", &value) == 1 ||
            std::sscanf(line.c_str(), "Private_Dirty: %lld kB", &value) == 1)
        {
            kilobytes += value;
            found = true;
        }
    }
    return found ? kilobytes * 1024 : -1;
}

GraphicsAdapter GraphicsAdapterOf(const std::string& deviceFolder)
{
    auto number = [&](const char* name) -> uint64_t
    {
        const std::string text = ReadFile((deviceFolder + "/" + name).c_str());
        // Base 0 lets the prefix choose: "0x1234" is read as hexadecimal, the plain memory sizes
        // as decimal. The line end stops the number.
        return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 0);
    };
    GraphicsAdapter a;
    a.vendorId = uint32_t(number("vendor"));
    a.deviceId = uint32_t(number("device"));
    // The subsystem id as the adapter reports it: the subsystem's device in the high half, its vendor in the low.
    a.subsystemId = uint32_t(number("subsystem_device") << 16 | (number("subsystem_vendor") & 0xFFFF));
    a.revision = uint32_t(number("revision"));
    a.dedicatedVideoMemory = number("mem_info_vram_total");
    a.sharedSystemMemory = number("mem_info_gtt_total");
    return a;
}

GraphicsAdapter GraphicsAdapterInfo()
{
    return GraphicsAdapterOf("/sys/class/drm/card0/device");
}

int64_t PrivateBytes()
{
    return PrivateBytesOf(ReadFile("/proc/self/smaps_rollup"));
}

float DisplayDpiX()
{
    return DisplayDpi(true);
}

float DisplayDpiY()
{
    return DisplayDpi(false);
}

void CrashNow()
{
    // If raise returns, control falls through to the plain exit below, so the function still does
    // not return.
    if (!CrashReportPath().empty()) std::raise(SIGABRT); // the crash handler writes its report and exits with 1
    static const char kLine[] = "CrashNow: the game asked to crash\n";
    // Writes straight to the descriptor because _exit flushes no stdio buffers; the length leaves
    // out the closing zero byte. A failed write changes nothing, as the process ends either way.
    if (write(STDERR_FILENO, kLine, sizeof kLine - 1) < 0)
    {
    }
    _exit(1);
}

} // namespace Host
