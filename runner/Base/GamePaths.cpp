// Start-up paths: "@" unpacking confined to one folder, data.win beside the executable, game folder, save area.
#include "Base/GamePaths.h"

#include "Host/Files/FileSystem.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/Files/Files.h"
#include "Platform/Console.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The save-area prefix. It changes while a game runs only when the folder is replaced under it (the lock follows the
// folder the game saves into): a reader on another thread may hold the text it read, so no text is freed before the
// process ends.
std::atomic<const std::string*> g_savePrePend{nullptr};
std::mutex g_prefixesMutex;
std::vector<std::unique_ptr<const std::string>>& Prefixes()
{
    static auto* const prefixes = new std::vector<std::unique_ptr<const std::string>>;
    return *prefixes;
}
void SetPrefix(const std::string& prefix)
{
    std::lock_guard lock(g_prefixesMutex);
    Prefixes().push_back(std::make_unique<const std::string>(prefix));
    g_savePrePend.store(Prefixes().back().get());
}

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
    static const std::string none;
    const std::string* prefix = g_savePrePend.load();
    return prefix ? *prefix : none;
}

namespace
{

std::string WithoutSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What the player is told when the save area cannot be made at the start: what stands in the way and what to do.
std::string SaveAreaRefusal(const Host::SaveAreaProblem& problem)
{
    using Kind = Host::SaveAreaProblem::Kind;
    const std::string start = "The game cannot start: it has no folder to keep its saves in. ";
    const std::string elsewhere = "start the game with XDG_DATA_HOME naming a folder this user may write to";
    const std::string& path = problem.path;
    const std::string parent = ParentOf(path);
    switch (problem.kind)
    {
    case Kind::NoHome:
        return start + "This user has no home folder to keep them in. Set HOME, or " + elsewhere + ".";
    case Kind::NotAFolder:
        return start + "Where the folder " + path + " goes stands a file. Move that file out of the way, then start " +
               "the game again.";
    case Kind::LinkToNothing:
        return start + "The folder " + path + " is a link to " + problem.target +
               ", and that folder is gone (deleted, moved, or on a disk that is not there now). Put it back (or plug " +
               "its disk in again), then start the game again; or delete the link, and the game starts with a new, " +
               "empty save folder.";
    case Kind::CannotMake:
        switch (problem.systemError)
        {
        case EACCES:
        case EPERM:
            return start + "This user may not make the folder " + path + " in " + parent +
                   ". Make this user the owner of " + parent +
                   " again (for example with \"sudo chown $USER\" and the folder), or " + elsewhere + ".";
        case EROFS:
            return start + "The disk that holds " + parent + " is read-only, so the folder " + path +
                   " cannot be made. Make that disk writable again, or " + elsewhere + " on another disk.";
        case ENOSPC:
        case EDQUOT:
            return start + "The disk that holds " + parent + " is full, so the folder " + path +
                   " cannot be made. Make room on it, then start the game again.";
        case ENAMETOOLONG:
            return start + "The name of its save folder (" + problem.folder + ") is too long. Start the game with " +
                   "XDG_DATA_HOME naming a folder with a shorter name.";
        default:
            return start + "The folder " + path + " cannot be made. Check that this user may write in " + parent +
                   ", or " + elsewhere + ".";
        }
    case Kind::RefusedName:
    case Kind::None:
        break;
    }
    return start + "The game's data file names no folder for them. Install the game again.";
}

} // namespace

bool Run_SetupSaveArea(std::string_view gameName, std::string& error)
{
    if (!Run_GetSavePrePend().empty()) return true;
    if (gameName.empty())
    {
        error = "the game data file names no game, so there is no save area";
        return false;
    }
    std::string detail;
    Host::SaveAreaProblem problem;
    std::optional<std::string> folder = Host::SaveAreaFolder(gameName, detail, &problem);
    if (!folder)
    {
        g_DebugConsole->Output("No save area for the game: %s\n", detail.c_str());
        error = problem.kind == Host::SaveAreaProblem::Kind::RefusedName ? detail : SaveAreaRefusal(problem);
        return false;
    }
    SetPrefix(*folder);
    g_DebugConsole->Output("SavePrePend = %s\n", folder->c_str());
    // Saves cut short by the end of their process leave their temporary files behind; nothing else ever would.
    Host::SweepStaleTemporaries(*folder);
    return true;
}

namespace
{
Host::FolderLock g_saveAreaLock;
// The save folder as the start found it (no trailing "/"), and the thread that locked it (the game's own).
std::string g_home;
std::atomic<std::thread::id> g_lockingThread{};
// The locked folder is gone and no other could be made and locked: nothing of the save area is read or written.
std::atomic<bool> g_saveAreaLost{false};
std::string g_toldLast;

// Says it once: on the debug console, and to the player.
void TellAboutTheSaveFolder(const std::string& text)
{
    if (text == g_toldLast) return;
    g_toldLast = text;
    g_DebugConsole->Output("Save folder: %s\n", text.c_str());
    Host::ShowNotice("Saving", text);
}

// The lock of a new folder (the lock of the gone one, perhaps at the same name, let go first).
Host::FolderLock::Result LockFolder(const std::string& folder)
{
    g_saveAreaLock.Release();
    Host::FolderLock::Error why;
    return g_saveAreaLock.Take(folder + "/", why);
}

// The folder the game locked is gone: it is made again at its name when nothing stands there; else (another copy's
// folder, a link to nothing, a file) the game saves into a new folder of its own beside it, and never into what stands
// at the name.
void SaveIntoANewFolder()
{
    std::string target;
    const Host::Entry standing = Host::WhatStandsAt(g_home, &target);
    if (standing == Host::Entry::Nothing && Host::MakeDirectories(ParentOf(g_home)) &&
        Host::MakeNewFolder(g_home) == 0 && LockFolder(g_home) == Host::FolderLock::Result::Taken)
    {
        // Made just now by this copy: nobody's saves are in it.
        g_saveAreaLost = false;
        SetPrefix(g_home + "/");
        TellAboutTheSaveFolder("The save folder " + g_home +
                               " was deleted while the game was running. The game made it again, and saves the game "
                               "you are playing into it.");
        return;
    }
    int refused = 0;
    for (int n = 1; n < 100; ++n)
    {
        const std::string kept = g_home + ".kept" + std::to_string(n);
        if (Host::WhatStandsAt(kept) != Host::Entry::Nothing) continue;
        refused = Host::MakeNewFolder(kept);
        if (refused == EEXIST) continue;
        if (refused != 0) break;
        if (LockFolder(kept) != Host::FolderLock::Result::Taken) continue;
        g_saveAreaLost = false;
        SetPrefix(kept + "/");
        std::string text;
        const Host::Entry now = Host::WhatStandsAt(g_home, &target);
        if (now == Host::Entry::Link)
            text = "The save folder " + g_home + " is a link to " + target + ", and the folder " + target +
                   " is gone (deleted, or on a disk that is not there now). This game is saved into " + kept +
                   " instead. To play it at the next start, delete the link " + g_home + " and move " + kept + " to " +
                   g_home + "; or, once " + target + " is back, copy the files of " + kept + " into it.";
        else
            text = "The save folder " + g_home + " was deleted while the game was running, and " +
                   (now == Host::Entry::Folder
                        ? "another folder now stands at its name (another copy of the game may be playing there)"
                        : "something else now stands at its name") +
                   ". So that nothing is written over, this game is saved into " + kept +
                   " instead. To play it at the next start, move " + g_home + " aside and " + kept + " to " + g_home +
                   ".";
        TellAboutTheSaveFolder(text);
        return;
    }
    g_saveAreaLost = true;
    TellAboutTheSaveFolder("The save folder " + g_home +
                           " was deleted while the game was running, and no folder can be made in its place or beside "
                           "it. The game goes on, but it cannot be saved until one can: check that this user may "
                           "write in " +
                           ParentOf(g_home) + ".");
}

} // namespace

bool Run_FollowSaveArea()
{
    // Only the thread that took the lock (the game's own) follows the folder; the others read where it went.
    if (std::this_thread::get_id() != g_lockingThread.load() || g_home.empty()) return !g_saveAreaLost;
    if (g_saveAreaLost || !g_saveAreaLock.Held())
    {
        SaveIntoANewFolder();
        return !g_saveAreaLost;
    }
    const std::string current = WithoutSlash(Run_GetSavePrePend());
    std::string now;
    switch (g_saveAreaLock.Find(current, now))
    {
    case Host::FolderLock::Place::AtItsName:
        return true;
    case Host::FolderLock::Place::Moved:
    {
        // Another folder at the name is another's (a restored copy, another copy's game): the game saves on into the
        // folder it locked, wherever that is now.
        SetPrefix(now + "/");
        if (now == g_home) return true;
        if (Host::WhatStandsAt(g_home) == Host::Entry::Nothing)
            TellAboutTheSaveFolder("The save folder " + g_home + " was moved to " + now +
                                   " while the game was running. This game goes on saving there. To play it at the "
                                   "next start, move " +
                                   now + " back to " + g_home + ".");
        else
            TellAboutTheSaveFolder("The save folder " + g_home +
                                   " was replaced while the game was running: the folder this game started with is "
                                   "now " +
                                   now + ". So that it never writes over the saves now at " + g_home +
                                   ", this game goes on saving into " + now + ". To play it at the next start, move " +
                                   g_home + " aside and " + now + " back to " + g_home + ".");
        return true;
    }
    case Host::FolderLock::Place::Gone:
        break;
    }
    SaveIntoANewFolder();
    return !g_saveAreaLost;
}

bool Run_SaveAreaLost()
{
    return g_saveAreaLost;
}

bool Run_LockSaveArea(std::string& error)
{
    const std::string& prefix = Run_GetSavePrePend();
    Host::FolderLock::Error why;
    switch (g_saveAreaLock.Take(prefix, why))
    {
    case Host::FolderLock::Result::Taken:
        g_home = WithoutSlash(prefix);
        g_lockingThread = std::this_thread::get_id();
        g_saveAreaLost = false;
        g_toldLast.clear();
        return true;
    case Host::FolderLock::Result::HeldElsewhere:
        error = "The game is already running with this save (" + prefix +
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
    g_lockingThread = std::thread::id();
    g_home.clear();
    g_saveAreaLost = false;
    g_toldLast.clear();
    g_savePrePend.store(nullptr);
}
