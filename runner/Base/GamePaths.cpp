// Start-up paths: "@" unpacking confined to one folder, data.win beside the executable, game folder, save area.
#include "Base/GamePaths.h"

#include "Host/Files/FileSystem.h"
#include "Host/Files/Files.h"
#include "Platform/Console.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string g_savePrePend;

// The parts of an "@" name, or empty when the name has no "@" or a part is unsafe.
std::vector<std::string> AtParts(const std::string& name)
{
    if (name.find('@') == std::string::npos) return {};
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t at = name.find('@', start);
        std::string part = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return {};
        parts.push_back(std::move(part));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// True when `inner` lies inside `outer` (both canonical).
bool IsInside(const fs::path& outer, const fs::path& inner)
{
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
    {
        if (o->empty()) continue; // a trailing separator
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}

bool MoveOne(const fs::path& root, const fs::directory_entry& entry)
{
    std::error_code ec;
    fs::file_status st = entry.symlink_status(ec);
    if (ec || !fs::is_regular_file(st)) return false;
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') return false;
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
    std::vector<std::string> parts = AtParts(name);
    if (parts.empty()) return false;

    fs::path folder = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        folder /= parts[i];
    // Folders are made below the root only, never through a link (errors show up in the checks below).
    Host::MakeDirectories(folder.string(), root.string());
    fs::path real = fs::weakly_canonical(folder, ec);
    if (ec || !IsInside(root, real) || !fs::is_directory(real, ec)) return false;
    fs::path target = real / parts.back();
    if (fs::exists(fs::symlink_status(target, ec))) return false;
    fs::rename(entry.path(), target, ec);
    return !ec;
}

} // namespace

int Run_UnpackAtFiles(const std::string& folder)
{
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec) return 0;
    // Collect first: moving files while the folder is walked would change what the walk sees.
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    int moved = 0;
    for (const fs::directory_entry& e : entries)
        moved += MoveOne(root, e) ? 1 : 0;
    return moved;
}

std::string Run_FindDataFile(const std::string& folder)
{
    if (folder.empty()) return {};
    std::string path = folder + "data.win";
    std::ifstream in(path, std::ios::binary);
    return in.is_open() ? path : std::string();
}

std::string Run_GameDirectoryOf(std::string_view gamePath)
{
    size_t cut = gamePath.rfind('/');
    if (cut == std::string_view::npos) cut = gamePath.rfind('\\');
    if (cut == std::string_view::npos) return {};
    std::string dir(gamePath.substr(0, cut));
    return dir + "/";
}

const std::string& Run_GetSavePrePend()
{
    return g_savePrePend;
}

bool Run_SetupSaveArea(std::string_view gameName, std::string& error)
{
    if (!g_savePrePend.empty()) return true;
    if (gameName.empty())
    {
        error = "the game data file names no game, so there is no save area";
        return false;
    }
    std::optional<std::string> folder = Host::SaveAreaFolder(gameName, error);
    if (!folder) return false;
    g_savePrePend = *folder;
    g_DebugConsole->Output("SavePrePend = %s\n", g_savePrePend.c_str());
    // Saves cut short by the end of their process leave their temporary files behind; nothing else ever would.
    Host::SweepStaleTemporaries(g_savePrePend);
    return true;
}

namespace
{
Host::FolderLock g_saveAreaLock;
} // namespace

bool Run_LockSaveArea(std::string& error)
{
    Host::FolderLock::Error why;
    switch (g_saveAreaLock.Take(g_savePrePend, why))
    {
    case Host::FolderLock::Result::Taken:
        return true;
    case Host::FolderLock::Result::HeldElsewhere:
        error = "The game is already running with this save (" + g_savePrePend +
                "). This copy ends without saving, so that it never writes over that game. Go on playing in the "
                "other window, or close it and start again.";
        return false;
    case Host::FolderLock::Result::Unavailable:
        break;
    }
    // Unlocked, a second copy would go unnoticed and the two would write over each other's game: the game is not
    // played until the player has mended what stands in the way.
    g_DebugConsole->Output("The save area cannot be locked: %s: %s\n", why.path.c_str(), why.detail.c_str());
    const std::string start = "The game cannot make sure that it is the only copy playing this save, so it ends "
                              "without reading or writing it. ";
    switch (why.problem)
    {
    case Host::FolderLock::Problem::InTheWay:
        error = start + "Where it keeps its lock file stands something else: " + why.path +
                ". Delete that, then start the game again.";
        break;
    case Host::FolderLock::Problem::FolderUnreadable:
        error = start + "This user may not open the save folder " + why.path +
                ". Make this user its owner again (for example with \"sudo chown -R $USER\" and the folder), then "
                "start the game again.";
        break;
    default:
        error = start + "The disk that holds the save folder (" + why.path +
                ") takes no locks. Keep the saves on another disk (start the game with XDG_DATA_HOME naming a folder "
                "there), then start the game again.";
        break;
    }
    return false;
}

void Run_ResetSaveArea()
{
    g_saveAreaLock.Release();
    g_savePrePend.clear();
}
