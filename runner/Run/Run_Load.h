// Loading one game: the game data file with the options INI and debug-information file beside it, the header pass.
#pragma once

#include "Debug/Debug_Lines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CommandLineOptions;
struct DataChunk;
struct DataError;
struct LoadedGame;
class IniFile;

// ---- The options INI ("options.ini" beside the game data file) ----

// The options INI of this run (null when the game had none); read from beside the game data file only.
extern IniFile* g_OptionsIni;
// "options.ini" beside the game data file: the path with everything after its last "/" (or, without one, its last
// "\") replaced; "" for a path with neither.
std::string Run_OptionsIniPath(std::string_view gamePath);
// Applies the options INI to the run's options, in order: extension pre-graphics calls of every section with
// "PreGraphicsInitFile"; "Windows" "VertexBufferMethod" (unless "-multivb" or "-novb"), "AlternateSyncMethod"
// (unless "-manualvsync"), "SleepMargin" (unless "-sleepmargin"; negative values give 0); "DEFAULT" orientation
// keys ("True" 1, "False" 0, else the number tested for non-zero), "Debug" (as "-debug") and "Trace".
void Run_ApplyOptionsIni(const IniFile& ini, CommandLineOptions& options);

// ---- The debug-information file (".qodebug" beside the game data file) ----

// The debug-information file is kept in g_DebugInfoImage (Debug/Debug_Lines.h).
// The game data path with everything from its last "." replaced by ".qodebug".
std::string Run_DebugInfoPath(std::string_view gamePath);

// ---- Loading ----

// RunnerLoadGame: builds the compiled-game descriptor, chooses the game data file (the one built into the program,
// the path given, or one the user picks), reads the options INI and the debug-information file beside it, and reads
// the file whole into g_LoadedGame, its container, header and strings checked. The image is always a fresh copy,
// so the in-place patches of one run never meet the next run. False with the reason.
bool RunnerLoadGame(CommandLineOptions& options, std::string& error);
// What the player is told when the game data file at `path` was found but cannot be read as one (`detail`: what the
// reader found wrong, said last).
std::string Run_DamagedDataFileText(const std::string& path, const std::string& detail);
// What the player is told when the game data file holds chunks this runner does not know (`tags`), as a file written
// for a newer runner does: which, and what to do.
std::string Run_NewerDataFileText(const std::string& path, const std::vector<std::string>& tags);
// What the player is told when no game data file was given or found (`path` ""), or the one named cannot be read
// (`detail`: why): "Unable to find game!!: " and what to do.
std::string Run_MissingDataFileText(const std::string& path, const std::string& detail);

// The header pass (GameFile_ReadHeader, after the file is read): logs each chunk it takes, reads the variable chunk
// and patches its references, hands the extensions to their reader, applies the header (format-15 naming, the
// version-2 console folding, game speed), registers the built-in functions (InitPWLFunctions) and sets up the save
// area from the game name. False with the reason.
bool GameFile_ReadHeader(LoadedGame& game, std::string& error);

// "VARI": sizes the variable tables from the chunk's counts and gives every variable name its id, patching the id
// into each reference of the code in place (the low 27 bits of the operand; its top 5 bits stay). A chunk under 32
// bytes leaves the tables empty and is not an error. False with "Error on load\nUnable to find variable %s\n" or
// when a reference lies outside the file.
bool VARI_Load(uint8_t* image, size_t imageSize, const DataChunk& chunk, uint8_t formatVersion, DataError& error);
