// The platform-services scaffold's defaults.
#include "Scaffold/Scaffold_PlatformServices.h"

#include "Scaffold/Scaffold.h"

// Holds the clock hook, whose default reports once and then reads the system clock as local time.
PlatformServicesScaffold g_PlatformServicesScaffold;

std::tm PlatformServicesScaffold_LocalTime()
{
    Scaffold_Missing("Platform services", "dates are the local time");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r returns null on failure; the result is then an all-zero tm, not a partly filled
    // one.
    return localtime_r(&now, &local) ? local : std::tm{};
}

void PlatformServicesScaffold_Install()
{
    if (!g_PlatformServicesScaffold.currentTime)
        g_PlatformServicesScaffold.currentTime = &PlatformServicesScaffold_LocalTime;
}
