// The reports of missing subsystems, and the one start-up place that installs every scaffold's defaults.
#include "Scaffold/Scaffold.h"

#include "Platform/Console.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

std::vector<std::string>& Reported()
{
    static std::vector<std::string> names;
    return names;
}

} // namespace

void Scaffold_Missing(const char* subsystem, const char* what)
{
    if (Scaffold_Reported(subsystem)) return;
    Reported().emplace_back(subsystem);
    g_DebugConsole->Output("%s is not available: %s\n", subsystem, what);
}

bool Scaffold_Reported(const char* subsystem)
{
    for (const std::string& name : Reported())
        if (name == subsystem) return true;
    return false;
}

void Scaffold_ResetReports()
{
    Reported().clear();
}

void Scaffold_Install() {}
