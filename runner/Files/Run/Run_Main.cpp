// Runner entry on Linux: loads the game data file and the start-up chunks, runs the game, restarts on request.
#include "Run/Run_Main.h"

#include "Code/Code_Object.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/Files/Files.h"
#include "Host/Process/Process.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Run/Run_Backgrounds.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Options.h"
#include "Run/Run_Paths.h"
#include "Script/Script_Main.h"
#include "Tags/Tags_Manager.h"

#include <filesystem>
#include <fstream>

LoadedGame g_LoadedGame;
int32_t g_RunnerExitCode = 0;
// While this is null, Runner_Run loads the game but plays no frames.
int32_t (*g_pfnRunnerRunGame)(LoadedGame& game) = nullptr;

namespace
{

struct GameChange
{
    std::string gamePath;
    std::string exitPath;
};
// Empty means that no change of game is waiting. Runner_CheckRestart uses the request and clears
// it.
std::optional<GameChange> g_gameChange;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error)
{
    // Opening at the end makes tellg give the file size, which is why the position is set back to
    // 0 before the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    std::streamoff size = in.tellg();
    // Checked before the resize, so a failed size query (-1) or a file over 4294967295 bytes never
    // becomes an allocation.
    if (size < 0 || uint64_t(size) > UINT32_MAX)
    {
        error = path + " is not a game data file (size " + std::to_string(size) + ")";
        return false;
    }
    out.resize(size_t(size));
    in.seekg(0);
    // An empty file skips the read and succeeds with no bytes; whether that is a game is left to
    // the caller.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size))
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

bool Runner_LoadGameFile(const std::string& path, bool windowed, LoadedGame& out, std::string& error)
{
    // Nothing from an earlier load survives in out, even when this load fails. On failure, error
    // holds the text for the user.
    out = LoadedGame{};
    out.path = path;
    g_DebugConsole->Output("Reading File %s\n", path.c_str());
    if (!ReadWholeFile(path, out.bytes, error))
    {
        g_ErrorConsole->Output("FAILED to load File %s\n", path.c_str());
        return false;
    }
    g_DebugConsole->Output("Loaded File %s(%d)\n", path.c_str(), int(out.bytes.size()));
    // The image is built from the address of out.bytes, so it must come after the read has sized
    // the vector; a later resize could move that storage.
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
    // Clears only the full-screen bit of the header in memory; the other window flags and the file
    // keep their values.
    if (windowed) out.firstPass.header.windowFlags &= ~HeaderWindowFlags::FullScreen;
    return true;
}

// Empties the tables first, then hands each chunk to its reader in the order of the file, not of
// the switch. The first reader that fails ends the loop, so after a false return the tables may be
// partly filled.
bool Run_ReadStartupChunks(const LoadedGame& game, const CommandLineOptions& options, DataError& error)
{
    Background_Clear();
    Script_Init();
    Object_Init();
    Options_Reset();
    Language_Clear();
    TagManager_Clear();

    const GameHeader& header = game.firstPass.header;
    const uint8_t version = header.formatVersion;
    // Script entries carry code indices when the file has code or the game is compiled.
    const bool codeIndexed = game.firstPass.hasCode || g_CodeTable != nullptr;
    for (const DataChunk& chunk : game.firstPass.container.chunks)
    {
        // An empty chunk counts as absent: its reader is not called and its table stays as the
        // reset left it.
        if (chunk.length == 0) continue;
        const DataImage& image = game.image;
        bool ok = true;
        switch (chunk.tag)
        {
        case DataTag("OPTN"):
            ok = ReadOptionsChunk(image, chunk, version, options.windowed, error);
            break;
        case DataTag("LANG"):
            ok = ReadLanguageChunk(image, chunk, error);
            break;
        case DataTag("BGND"):
            ok = ReadBackgroundChunk(image, chunk, header.Version2(), error);
            break;
        case DataTag("SCPT"):
            ok = ReadScriptChunk(image, chunk, codeIndexed, error);
            break;
        case DataTag("GLOB"):
            ok = ReadGlobalInitChunk(image, chunk, error);
            break;
        case DataTag("GMEN"):
            ok = ReadGameEndChunk(image, chunk, error);
            break;
        case DataTag("OBJT"):
            ok = ReadObjectChunk(image, chunk, version, error);
            break;
        case DataTag("TAGS"):
            ok = ReadTagsChunk(image, chunk, error);
            break;
        // Chunks without a start-up reader are passed over and are no error.
        default:
            break;
        }
        if (!ok)
        {
            // A chunk name already set by the reader is kept; otherwise the tag being read is
            // filled in, so the message can say where loading stopped.
            if (error.chunk.empty()) error.chunk = DataTag_Text(chunk.tag);
            return false;
        }
    }
    EventLists_SetOptionFlags(header.optionFlags);
    return true;
}

void Runner_RequestGameChange(std::string gamePath, std::string exitPath)
{
    // A second request before the restart replaces the first one whole, including its exit path.
    g_gameChange = GameChange{std::move(gamePath), std::move(exitPath)};
}

// Builds the arguments for the next process, or returns nothing when the run should simply end. A
// requested game change comes before the exit path of the command line. A request for b.win with
// exit path a.win gives: program name, -game, b.win, -exit, a.win.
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
        // The paths are already copied into args, so the request can be dropped; a second call
        // will not repeat it.
        g_gameChange.reset();
        return args;
    }
    if (options.exitPath.empty()) return std::nullopt;
    // No -exit is passed on here, so the list names the exit game alone.
    args.push_back("-game");
    args.push_back(options.exitPath);
    return args;
}

int Runner_Main(int argc, char** argv)
{
    Thread_SetMainThread();
    Timing_Init();
    MemoryManager_Init();
    // The services above are started before any other runner work. An argc of 0 gives an empty
    // token list, which Runner_Run accepts.
    return Runner_Run(std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0)), Host::ProgramDirectory());
}

int Runner_Run(const std::vector<std::string>& tokens, const std::string& programDir)
{
    g_RunnerExitCode = 0;
    Run_UnpackAtFiles(programDir);

    CommandLineOptions& options = g_CommandLine;
    // The data file found beside the program is the default. It is set before parsing so that a
    // path taken from the command line can replace it.
    options.gamePath = Run_FindDataFile(programDir);
    Parse_CommandLine(tokens, options);
    CommandLine_Apply(options);
    // Done before the first Fatal below, which shows a dialog.
    if (options.headless) Host::SetDialogsHeadless(true);

    if (options.gamePath.empty()) return Fatal("Unable to find game!!: no game data file (data.win) given or found");
    std::error_code ec;
    // The error_code form does not throw; if the path cannot be made absolute, the given one is
    // kept.
    std::filesystem::path absolute = std::filesystem::absolute(options.gamePath, ec);
    if (!ec) options.gamePath = absolute.string();
    g_DebugConsole->Output("RunnerLoadGame: %s\n", options.gamePath.c_str());

    std::string problem;
    if (!Runner_LoadGameFile(options.gamePath, options.windowed, g_LoadedGame, problem))
        return Fatal("Unable to find game!!: " + problem);

    const GameHeader& header = g_LoadedGame.firstPass.header;
    // The header's name may be null, and a std::string must not be built from a null pointer.
    std::string gameName = header.gameName ? header.gameName : "";
    if (!Run_SetupSaveArea(gameName, problem)) return Fatal("No save area for the game: " + problem);

    DataError error;
    if (!Run_ReadStartupChunks(g_LoadedGame, options, error))
    {
        g_MainConsole->Output("Failed to load the game\n");
        return Fatal("Error on load\n" + error.Text());
    }

    // Three outcomes: with a run function its result becomes the exit code; without one a headless
    // run goes on with code 0, as a pure load check; any other run ends with an error.
    if (g_pfnRunnerRunGame)
        g_RunnerExitCode = g_pfnRunnerRunGame(g_LoadedGame);
    else if (!options.headless)
        return Fatal("The game data loaded, but this runner cannot run frames yet");

    // Checked after the game has ended, and a restart takes precedence over the game's exit code.
    // With no tokens a fixed program name is used, since the list must start with one.
    if (auto restart = Runner_CheckRestart(options, tokens.empty() ? std::string("brinemoor") : tokens[0]))
    {
        for (const std::string& a : *restart)
            g_MainConsole->Output("%s ", a.c_str());
        g_MainConsole->Output("\n");
        std::string why = Host::RestartProcess(*restart);
        // Coming back from RestartProcess is itself the failure, and the returned text says why.
        return Fatal("Cannot restart the runner: " + why);
    }
    return g_RunnerExitCode;
}
