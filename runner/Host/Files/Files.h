// Host folders: the per-user save area and the program's own folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Host
{

// True when `name` can be one folder inside the save area: not empty, no "/" or "\", no "..", no control
// characters. A game name comes from the game data file, so it must never climb out of the save area.
bool IsSafeFolderName(std::string_view name);

// Why a save area could not be made.
struct SaveAreaProblem
{
    enum class Kind : uint8_t
    {
        None,
        RefusedName,  // the game's name is no folder name
        NoHome,       // no home folder, and no XDG_DATA_HOME
        CannotMake,   // the system refused to make `path` (`systemError` says why)
        NotAFolder,   // something else than a folder stands at `path`
        LinkToNothing // `path` is a symbolic link (its text `target`) that leads to nothing
    } kind = Kind::None;
    std::string folder; // the save area's folder, when known
    std::string path;   // the level of it that failed
    std::string target;
    int systemError = 0;
};

// The save area of `gameName`: "${XDG_DATA_HOME:-~/.local/share}/<gameName>/", with the trailing "/",
// created (with its parents) when missing. Empty optional and the reason in `error` (for the log; `problem`, when
// given, for the player's words) when the name is refused or the folder cannot be made. A relative XDG_DATA_HOME is
// ignored, as the XDG rules say.
std::optional<std::string> SaveAreaFolder(std::string_view gameName, std::string& error,
                                          SaveAreaProblem* problem = nullptr);

// The running executable's full path (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();

// The folder of the running executable, with a trailing "/"; empty when unknown.
std::string ProgramDirectory();

} // namespace Host
