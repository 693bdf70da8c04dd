// Runner entry on Linux: command line, game data file, first pass, save area, start-up chunks, run, restart.
#pragma once

#include "Run/DataFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLineOptions;

// The game data file of this run, read whole; every pointer the readers keep points into `bytes`.
struct LoadedGame
{
    std::string path; // absolute
    std::vector<uint8_t> bytes;
    DataImage image;
    DataFirstPass firstPass;
};
extern LoadedGame g_LoadedGame;

// Exit status of the run: 0 normally, what the game end leaves, 1 for a fatal load error.
extern int32_t g_RunnerExitCode;

// Reads the file whole and runs the first pass (container, header, strings). "-inawindow" clears the header's
// full-screen bit. False with the reason when the file cannot be read or is refused.
bool Runner_LoadGameFile(const std::string& path, bool windowed, LoadedGame& out, std::string& error);

// Reads the chunks the start-up owns, in file order: options, languages, backgrounds, scripts with the global-init
// and game-end lists, objects and tags (tables emptied and options reset first). Any chunk that cannot be read fails
// the whole load, with the error naming it.
bool Run_ReadStartupChunks(const LoadedGame& game, const CommandLineOptions& options, DataError& error);

// The rest of a run once the game data is loaded (window, graphics, the second pass of the other subsystems, the
// frame loop), installed by the start-up sequence; returns the exit code. Unset: the runner stops after loading
// (a headless run then ends with 0).
extern int32_t (*g_pfnRunnerRunGame)(LoadedGame& game);

// A pending change of game (game_change): the new game data file and the file to return to afterwards ("" none).
void Runner_RequestGameChange(std::string gamePath, std::string exitPath);
// The argument vector of the process that continues after this run: a pending change of game, else the "-exit"
// file; nothing when the run simply ends. The vector starts with the program's own name; arguments are kept
// whole, never joined into a quoted command line.
std::optional<std::vector<std::string>> Runner_CheckRestart(const CommandLineOptions& options,
                                                            const std::string& programName);

// The entry: "@" moves in the program folder, data.win beside the executable, the command line, the game data file
// and its first pass, the save area, the start-up chunks, the run, and the restart (the new process replaces this
// one). Returns the exit status: 1 when the game data file is missing or cannot be loaded, or no save area can be
// made.
int Runner_Main(int argc, char** argv);
// Runner_Main after the process set-up, with the tokens and the program folder ("/"-terminated) given.
int Runner_Run(const std::vector<std::string>& tokens, const std::string& programDir);
