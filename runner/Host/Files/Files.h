// Host folders: the per-user save area and the program's own folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Host
{

// True when `name` can be one folder inside the save area: not empty, no "/" or "\", no "..", no control
// characters. A game name comes from the game data file, so it must never climb out of the save area.
bool IsSafeFolderName(std::string_view name);

// The save area of `gameName`: "${XDG_DATA_HOME:-~/.local/share}/<gameName>/", with the trailing "/",
// created (with its parents) when missing. Empty optional and the reason in `error` when the name is
// refused or the folder cannot be made. A relative XDG_DATA_HOME is ignored, as the XDG rules say.
std::optional<std::string> SaveAreaFolder(std::string_view gameName, std::string& error);

// The running executable's full path (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();

// The folder of the running executable, with a trailing "/"; empty when unknown.
std::string ProgramDirectory();

} // namespace Host
