// Scaffold of the platform services (dates): what the built areas need of them.
#pragma once

#include <ctime>

// The default: the local calendar time (the date built-ins' UTC setting does not exist yet); the debug console says
// once that the platform services are missing.
std::tm PlatformServicesScaffold_LocalTime();

struct PlatformServicesScaffold
{
    // The current date and time, local or UTC as the date built-ins are set.
    std::tm (*currentTime)() = &PlatformServicesScaffold_LocalTime;
};
extern PlatformServicesScaffold g_PlatformServicesScaffold;

// Puts the default back into every null hook.
void PlatformServicesScaffold_Install();
