// Crash reports: when they are written, where, and the script call stack the crash handler prints.
#include "Host/Crash/Crash.h"
#include "Run/Run_Error.h"

namespace
{

// Static, so the writer needs no stack space beyond its frame when it runs on the crash handler's stack.
ScriptStackEntry g_crashEntries[256];

} // namespace

bool Run_CrashReportsWanted(const CrashReportOptions& options)
{
    return options.minidump || options.fullMinidump || options.headless;
}

std::string Run_CrashReportFolder(const CrashReportOptions& options)
{
    std::string folder = options.minidumpDir.empty() ? options.saveArea : options.minidumpDir;
    if (folder.empty()) return "./";
    // A folder given the Windows way ends in "\": the file goes inside it all the same.
    if (folder.back() == '\\') folder.back() = '/';
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool Run_InstallCrashReports(const CrashReportOptions& options, std::string& error)
{
    if (!Run_CrashReportsWanted(options)) return true;
    Host::CrashSettings settings;
    settings.directory = Run_CrashReportFolder(options);
    settings.full = options.fullMinidump;
    Host::SetScriptStackWriter(&Run_WriteScriptStack);
    return Host::InstallCrashHandler(settings, error);
}

void Run_WriteScriptStack(Host::CrashText& out)
{
    constexpr int kMax = int(sizeof g_crashEntries / sizeof g_crashEntries[0]);
    int n = Error_ReadScriptStack(g_crashEntries, kMax);
    if (n > kMax) n = kMax;
    for (int i = 0; i < n; ++i)
    {
        out.Add(g_crashEntries[i].name);
        if (g_crashEntries[i].line >= 0) out.Add(" (line ").AddInt(g_crashEntries[i].line).Add(")");
        out.Add("\n");
    }
    if (n > 0) out.Add("Failing function is\n").Add(g_crashEntries[0].name).Add("\n");
}
