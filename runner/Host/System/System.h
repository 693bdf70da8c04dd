// Host system queries: the user's language and region, the network state, the process's private memory, the
// screen's dots per inch, and a deliberate crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Host
{

// The language and region of the user's locale (LC_ALL, else LC_MESSAGES, else LANG, as "ll_RR.codeset@modifier"):
// two lower-case letters of ISO 639 ("en" for the "C" and "POSIX" locales and for none), and the ISO 3166 country
// in upper case (empty when the locale names none).
std::string LocaleLanguage();
std::string LocaleRegion();
// The same for one locale name.
std::string LocaleLanguageOf(std::string_view locale);
std::string LocaleRegionOf(std::string_view locale);

// True when an interface other than loopback is up with an address and the routing table has a default route.
bool NetworkConnected();
// Whether a routing table in the text forms of /proc/net/route (IPv4) or /proc/net/ipv6_route holds a default route.
bool RouteTableHasDefault(std::string_view ipv4Table, std::string_view ipv6Table);

// The private bytes of this process (clean and dirty private pages of /proc/self/smaps_rollup); -1 when the system
// does not say.
int64_t PrivateBytes();
// The same from the text of an smaps_rollup file.
int64_t PrivateBytesOf(std::string_view smapsRollup);

// The graphics adapter's PCI identity and memory, as the kernel's display driver publishes them; 0 for what it does
// not say.
struct GraphicsAdapter
{
    uint32_t vendorId = 0, deviceId = 0, subsystemId = 0, revision = 0;
    uint64_t dedicatedVideoMemory = 0, dedicatedSystemMemory = 0, sharedSystemMemory = 0;
};
// The first display card's (/sys/class/drm/card0/device).
GraphicsAdapter GraphicsAdapterInfo();
// The same from a device folder of that layout ("vendor", "device", "subsystem_vendor", "subsystem_device",
// "revision" as hexadecimal texts, "mem_info_vram_total" and "mem_info_gtt_total" in bytes).
GraphicsAdapter GraphicsAdapterOf(const std::string& deviceFolder);

// The main screen's dots per inch, horizontally and vertically; 96 when the display system does not say.
float DisplayDpiX();
float DisplayDpiY();

// Ends the process on purpose: through the crash report when the crash handler is installed (exit status 1), else
// with a line on standard error and exit status 1. No exit handler runs, so nothing is saved on the way out.
[[noreturn]] void CrashNow();

} // namespace Host
