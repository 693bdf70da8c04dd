// Runner entry on Linux: command line, game data file, first pass, save area, start-up chunks, run, restart.
#pragma once

#include "DataFile/LoadedGame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLineOptions;

// Exit status of the run: 0 normally, what the game end leaves, 1 for a fatal load error.
extern int32_t g_RunnerExitCode;

// Reads the file whole and runs the first pass (container, header, strings). "-inawindow" clears the header's
// full-screen bit. False with the reason when the file cannot be read or is refused; `damaged`, when given, tells
// which: true when the file was read whole but is no game data file this runner can read.
bool Runner_LoadGameFile(const std::string& path, bool windowed, LoadedGame& out, std::string& error,
                         bool* damaged = nullptr);
// The same over bytes already in memory (a game data image built into the program); `out` takes them as its own
// copy, which this run may patch in place.
bool Runner_LoadGameBytes(const std::string& path, std::vector<uint8_t> bytes, bool windowed, LoadedGame& out,
                          std::string& error);

// A pending change of game (game_change): the new game data file and the file to return to afterwards ("" none).
void Runner_RequestGameChange(std::string gamePath, std::string exitPath);
// Whether a change of game is pending (the frame then ends the game at once).
bool Runner_GameChangePending();
// The argument vector of the process that continues after this run: a pending change of game, else the "-exit"
// file; nothing when the run simply ends. The vector starts with the program's own name; arguments are kept
// whole, never joined into a quoted command line.
std::optional<std::vector<std::string>> Runner_CheckRestart(const CommandLineOptions& options,
                                                            const std::string& programName);

// The entry: "@" moves in the program folder, data.win beside the executable, the command line, then one run:
// Runner_Init, Runner_Startup (Run_Startup.h), the frame loop, Runner_FinishRun, Runner_Shutdown, the restart check
// and Runner_ResetGlobals; a restart or change of game then replaces this process with a new one. Returns the exit
// status: 1 when the game data file is missing or cannot be loaded, no save area can be made, or the game cannot
// be started.
int Runner_Main(int argc, char** argv);
// The boxes the game draws itself (where the system's cannot open) write with the runner's built-in font.
void Runner_InstallBoxFont();
// The process of a notice's box (Host::ShowNotice): the box until it is closed; the exit status.
int Runner_ShowNotice(const char* title, const char* text);
// A player's terminal shows only what concerns the player: started by Runner_Main, the consoles print to standard
// output only for a developer (a run with "-debugoutput", "-debug", "-remotedebug" or "-profiledump", or a game in
// developer mode); what the runner says to the player goes through the dialogs, which fall back to standard error.
// Called by the frame loop after every frame: the terminal follows the game's developer mode (its global `debug`).
// Runs started inside another program (the tests) keep the consoles as they are.
void Runner_TerminalFollowsDeveloperMode();
// Runner_Main after the process set-up, with the tokens and the program folder ("/"-terminated) given:
// Runner_Begin, the frame loop (not for a headless run), Runner_End.
int Runner_Run(const std::vector<std::string>& tokens, const std::string& programDir);
// The run up to the start of the game (its first room started; g_GameStarted says whether it started). False when
// the run ended before anything was set up: g_RunnerExitCode is its status, and there is nothing to end.
bool Runner_Begin(const std::vector<std::string>& tokens, const std::string& programDir);
// The end of a begun run: Runner_FinishRun, Runner_Shutdown, the restart check and Runner_ResetGlobals (a restart
// replaces the process). Returns the exit status.
int Runner_End(const std::vector<std::string>& tokens);
