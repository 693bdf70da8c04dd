// The working directory of the game: the folder of its data file.
#pragma once

#include <string>
#include <string_view>

// The working directory: set once, from the game data file's path, while the file is opened. With a path whose
// last separator ("/", or "\" when there is no "/") comes after its first character, the directory is the path up
// to and including it, and the debug console gets a banner naming it; otherwise it is the empty text. Nothing
// happens once it is set.
void Variable_InitWorkingDirectory(std::string_view gamePath);
// The game data file of this run (g_LoadedGame, else the command line's).
void Variable_InitWorkingDirectory();
const std::string& Variable_WorkingDirectory();
// Forgets it (a change of game; tests).
void Variable_ResetWorkingDirectory();
