// Start-up paths: the "@" file moves, the game data file beside the executable, the game folder and the save area.
#pragma once

#include <string>
#include <string_view>

// Unpacks files whose names carry "@"-separated folder paths, inside `folder` only: a file named gfx@ui@big
// creates the folders gfx and gfx/ui and becomes gfx/ui/big. Hidden (dot) files, read-only files, folders and
// anything that is not a plain file are left alone, as is a name none of whose characters is "@". A name is also
// left alone when any part would escape or confuse the folder: an empty part (a leading, trailing or doubled "@"),
// "." or "..", a backslash, or a target that already exists or resolves outside `folder` (a symbolic link on the
// way). Returns the number of files moved.
int Run_UnpackAtFiles(const std::string& folder);

// The path of "data.win" in `folder` (with a trailing "/") when that file can be opened for reading; else "".
std::string Run_FindDataFile(const std::string& folder);

// The game data file's folder with a trailing "/": the text up to the last "/" (or, without one, the last "\");
// "" when there is neither.
std::string Run_GameDirectoryOf(std::string_view gamePath);

// The save-area prefix of this run ("" until Run_SetupSaveArea succeeds).
const std::string& Run_GetSavePrePend();
// Determines the save area for the game name of the header (Host::SaveAreaFolder creates it). False with the reason
// in `error` when the name is empty or unsafe (a separator, ".." or a control character) or no folder can be made
// (then in the player's words: what stands in the way and what to do): a game without a save area does not start.
// Logs "SavePrePend = %s\n" on the debug console on success.
bool Run_SetupSaveArea(std::string_view gameName, std::string& error);
// Takes the advisory lock of the save area for this run (held until Run_ResetSaveArea or the end of the process), so
// that two copies of the game never play, and save, the same slots. False, with the text the player is shown in
// `error` (what happened and how to mend it), when another copy holds it or when it cannot be taken: the game is then
// not played, since unlocked a second copy would go unnoticed.
bool Run_LockSaveArea(std::string& error);
// The lock follows the folder the game saves into. Called before every use of the save area on the thread that took
// the lock: when the folder at the save area's name is no longer the locked one, the prefix moves to where the game's
// saves can go on without writing over anyone's (the locked folder wherever it was moved to; else the folder made again
// at its name when nothing stands there; else a new folder "<name>.kept<n>" beside it), and the player is told once
// where the game now saves. False while the locked folder is gone and no folder could be made and locked (nothing of
// the save area is then read or written; every call tries again).
bool Run_FollowSaveArea();
// True while the save area is lost so (Run_FollowSaveArea).
bool Run_SaveAreaLost();
// Forgets the prefix and lets go of its lock (tests; a change of game).
void Run_ResetSaveArea();
