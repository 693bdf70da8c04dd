// Runner entry on Linux: one run from the command line through start-up, frames and shutdown; restarts on request.
#include "Run/Run_Main.h"

#include "Host/Dialogs/Dialogs.h"
#include "Host/Files/Files.h"
#include "Host/Process/Process.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Error.h"
#include "Run/Run_Frame.h"
#include "Base/GamePaths.h"
#include "Run/Run_Shutdown.h"
#include "Run/Run_Startup.h"
#include "Graphics/Graphics_Splash.h"
#include "Run/Run_TestClock.h"
#include "Collector/MemberNames.h"
#include "Font/Font_BuiltinData.h"
#include "Texture/Texture_Builtin.h"
#include "Value/Value_Array.h"
#include "Variable/Variable_Access.h"

#include <cstring>
#include <filesystem>
#include <fstream>

int32_t g_RunnerExitCode = 0;

namespace
{

struct GameChange
{
    std::string gamePath;
    std::string exitPath;
};
std::optional<GameChange> g_gameChange;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error)
{
    // A game data file is a regular file of at most 4 GB, or a pipe (the loader then waits for its writer); anything
    // else (a device such as /dev/zero, a folder, a socket) is refused before a byte is read, and so is a regular file
    // too large to be one.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    const std::filesystem::file_type type = status.type();
    if (!ec && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::fifo &&
        type != std::filesystem::file_type::not_found)
    {
        error = path + " is not a game data file (not a regular file)";
        return false;
    }
    if (!ec && type == std::filesystem::file_type::regular)
    {
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec && size > UINT32_MAX)
        {
            error = path + " is not a game data file (larger than 4 GB)";
            return false;
        }
    }
    // Read to the end rather than seeking to it: the file may be a pipe.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    const uintmax_t hint = std::filesystem::file_size(path, ec);
    out.clear();
    if (!ec && hint <= UINT32_MAX) out.reserve(size_t(hint));
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
    {
        if (out.size() + size_t(in.gcount()) > UINT32_MAX)
        {
            error = path + " is not a game data file (larger than 4 GB)";
            return false;
        }
        out.insert(out.end(), block, block + in.gcount());
    }
    if (in.bad())
    {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// A fatal start-up error: said on the error console and to the user, and the run ends with status 1.
int Fatal(const std::string& text)
{
    g_ErrorConsole->Output("%s\n", text.c_str());
    Host::ShowMessage("Error", text);
    return 1;
}

} // namespace

bool Runner_LoadGameFile(const std::string& path, bool windowed, LoadedGame& out, std::string& error, bool* damaged)
{
    if (damaged) *damaged = false;
    g_DebugConsole->Output("Reading File %s\n", path.c_str());
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error))
    {
        g_ErrorConsole->Output("FAILED to load File %s\n", path.c_str());
        return false;
    }
    g_DebugConsole->Output("Loaded File %s(%d)\n", path.c_str(), int(bytes.size()));
    const bool loaded = Runner_LoadGameBytes(path, std::move(bytes), windowed, out, error);
    if (damaged) *damaged = !loaded;
    return loaded;
}

bool Runner_LoadGameBytes(const std::string& path, std::vector<uint8_t> bytes, bool windowed, LoadedGame& out,
                          std::string& error)
{
    out = LoadedGame{};
    out.path = path;
    out.bytes = std::move(bytes);
    out.image = DataImage(out.bytes.data(), out.bytes.size());
    DataError e;
    if (!DataFile_ReadFirstPass(out.image, out.firstPass, e))
    {
        error = path + ": " + e.Text();
        return false;
    }
    if (!out.firstPass.hasHeader)
    {
        error = path + ": the game data file has no header chunk";
        return false;
    }
    if (windowed) out.firstPass.header.windowFlags &= ~HeaderWindowFlags::FullScreen;
    return true;
}

void Runner_RequestGameChange(std::string gamePath, std::string exitPath)
{
    g_gameChange = GameChange{std::move(gamePath), std::move(exitPath)};
}

bool Runner_GameChangePending()
{
    return g_gameChange.has_value();
}

std::optional<std::vector<std::string>> Runner_CheckRestart(const CommandLineOptions& options,
                                                            const std::string& programName)
{
    std::vector<std::string> args{programName};
    if (g_gameChange)
    {
        args.push_back("-game");
        args.push_back(g_gameChange->gamePath);
        if (!g_gameChange->exitPath.empty())
        {
            args.push_back("-exit");
            args.push_back(g_gameChange->exitPath);
        }
        g_gameChange.reset();
        return args;
    }
    if (options.exitPath.empty()) return std::nullopt;
    args.push_back("-game");
    args.push_back(options.exitPath);
    return args;
}

namespace
{

// Set by the process entry: only a real process installs the crash handler and keeps the consoles off a player's
// terminal (tests run the runner in-process).
bool g_processEntry = false;
// The command line asks for a developer's output.
bool g_developerRun = false;

bool DeveloperRun(const CommandLineOptions& o)
{
    return !o.debugOutputFile.empty() || o.debugMode || o.remoteDebugPort >= 0 || !o.profileDumpFile.empty();
}

// The game's developer mode: its global `debug` holds a true number or boolean (anything else, and no such global,
// is off; the check never reports an error of its own).
bool DeveloperMode()
{
    if (!g_pGlobalObject) return false;
    static int32_t id = -1;
    if (id < 0) id = Variable_FindMember(nullptr, "debug");
    if (id < 0) return false;
    RValue value;
    value.kind = KindWord(ValueKind::Unset);
    Variable_GetOnObject(g_pGlobalObject, id, ARRAY_INDEX_NONE, &value, false, false);
    const bool number = value.Is(ValueKind::Real) || value.Is(ValueKind::Bool) || value.Is(ValueKind::Int32) ||
                        value.Is(ValueKind::Int64);
    const bool on = number && value.ToBool();
    value.Free();
    return on;
}

void InstallCrashReports(const CommandLineOptions& options)
{
    if (!g_processEntry) return;
    CrashReportOptions crash{options.minidump, options.fullMinidump, options.headless, options.minidumpDir,
                             Run_GetSavePrePend()};
    std::string why;
    if (!Run_InstallCrashReports(crash, why)) g_ErrorConsole->Output("No crash reports: %s\n", why.c_str());
}

} // namespace

void Runner_InstallBoxFont()
{
    const uint8_t* blob = nullptr;
    uint32_t size = 0;
    // The debug font's "RAW " image: a 16-byte head (tag, width, height, format), then its 32-bit pixels.
    if (!BuiltinImages_Get(BUILTIN_IMAGE_DEBUG_FONT, blob, size) || size < 16) return;
    uint32_t width = 0, height = 0;
    std::memcpy(&width, blob + 4, 4);
    std::memcpy(&height, blob + 8, 4);
    if (width != uint32_t(DEBUG_FONT_WIDTH) || height != uint32_t(DEBUG_FONT_HEIGHT) ||
        size - 16 < uint64_t(width) * height * 4)
        return;
    Host::BoxFont font;
    font.rgba = reinterpret_cast<const uint32_t*>(blob + 16);
    font.width = int(width);
    font.height = int(height);
    font.cells = g_DebugFontTable;
    font.first = DEBUG_FONT_FIRST;
    font.last = DEBUG_FONT_LAST;
    font.cellWidth = g_DebugFontTable[0][2];
    font.cellHeight = g_DebugFontTable[0][3];
    Host::SetBoxFont(font);
}

int Runner_ShowNotice(const char* title, const char* text)
{
    Runner_InstallBoxFont();
    return Host::RunNoticeBox(title, text);
}

int Runner_Main(int argc, char** argv)
{
    Thread_SetMainThread();
    Timing_Init();
    MemoryManager_Init();
    g_processEntry = true;
    // A closed terminal or output pipe ends the game with its save, as a quit does; a save's notice never waits.
    Host::InstallEndingSignals();
    // A box shown in a fork of the game ends with its display, never waiting on the game's threads.
    Host::EndForksAtOnce();
    Host::SetNoticeProgram("/proc/self/exe");
    Runner_InstallBoxFont();
    return Runner_Run(std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0)), Host::ProgramDirectory());
}

void Runner_TerminalFollowsDeveloperMode()
{
    if (g_processEntry) Console_SetTerminal(g_developerRun || DeveloperMode());
}

int Runner_Run(const std::vector<std::string>& tokens, const std::string& programDir)
{
    if (!Runner_Begin(tokens, programDir)) return g_RunnerExitCode;
    // A headless run starts the game and ends at once: the frame loop is never entered.
    if (g_GameStarted && !g_CommandLine.headless) g_RunnerExitCode = Run_RunGame(g_LoadedGame);
    return Runner_End(tokens);
}

bool Runner_Begin(const std::vector<std::string>& tokens, const std::string& programDir)
{
    g_RunnerExitCode = 0;
    Run_UnpackAtFiles(programDir);

    CommandLineOptions& options = g_CommandLine;
    options.gamePath = Run_FindDataFile(programDir);
    Parse_CommandLine(tokens, options);
    if (options.remoteDebugRefused)
    {
        g_ErrorConsole->Output("-remotedebug %s: the debugger's port must be a number from 0 to 65535\n",
                               options.remoteDebugRefused->empty() ? "\"\"" : options.remoteDebugRefused->c_str());
        g_RunnerExitCode = 1;
        return false;
    }
    CommandLine_Apply(options);
    if (options.headless) Host::SetDialogsHeadless(true);
    if (g_processEntry)
    {
        g_developerRun = DeveloperRun(options);
        Console_SetTerminal(g_developerRun);
    }

    g_SplashSetup.programDirectory = programDir;
    // Before the game data file is read, so that a crash of the loader leaves a report too (in the "-minidumpdir"
    // folder, else the current one until the save area is known); once the game has started the reports go to the
    // save area.
    InstallCrashReports(options);
    Run_InstallTestWallClock();
    if (!Runner_Init()) return false;
    Runner_Startup();
    if (g_GameStarted) InstallCrashReports(options);
    return true;
}

int Runner_End(const std::vector<std::string>& tokens)
{
    const CommandLineOptions& options = g_CommandLine;
    Runner_FinishRun();
    Runner_Shutdown();
    std::optional<std::vector<std::string>> restart =
        Runner_CheckRestart(options, tokens.empty() ? std::string("brinemoor") : tokens[0]);
    Runner_ResetGlobals();

    if (restart)
    {
        for (const std::string& a : *restart)
            g_MainConsole->Output("%s ", a.c_str());
        g_MainConsole->Output("\n");
        std::string why = Host::RestartProcess(*restart);
        return Fatal("Cannot restart the runner: " + why);
    }
    return g_RunnerExitCode;
}
