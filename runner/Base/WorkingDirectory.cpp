/*
 * Derives the game's folder from the path of its data file and holds it until it is reset. A
 * separate flag records that the choice was made, so an empty result also stands against later
 * calls.
 */
#include "Base/WorkingDirectory.h"

#include "Base/CommandLine.h"
#include "DataFile/LoadedGame.h"
#include "Platform/Console.h"

namespace
{

std::string g_workingDirectory;
bool g_workingDirectorySet = false;

} // namespace

void Variable_InitWorkingDirectory(std::string_view gamePath)
{
    if (g_workingDirectorySet) return;
    g_workingDirectorySet = true;
    size_t at = gamePath.rfind('/');
    // The backslash counts only when there is no slash at all: "C:\games/a.dat" gives "C:\games/".
    if (at == std::string_view::npos) at = gamePath.rfind('\\');
    // A bare file name, or a file directly under the root such as "/a.dat", ends up here with the
    // empty text.
    if (at == std::string_view::npos || at == 0)
    {
        g_workingDirectory.clear();
        return;
    }
    g_workingDirectory.assign(gamePath.substr(0, at + 1));
    const std::string rule(73, '#');
    g_DebugConsole->Output("%s\n", rule.c_str());
    g_DebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", g_workingDirectory.c_str());
    g_DebugConsole->Output("%s\n", rule.c_str());
}

void Variable_InitWorkingDirectory()
{
    Variable_InitWorkingDirectory(g_LoadedGame.path.empty() ? g_CommandLine.gamePath : g_LoadedGame.path);
}

const std::string& Variable_WorkingDirectory()
{
    return g_workingDirectory;
}

void Variable_ResetWorkingDirectory()
{
    // Both go together: clearing the text alone would leave the flag blocking the next
    // initialisation.
    g_workingDirectory.clear();
    g_workingDirectorySet = false;
}
