// File sandbox: the folders, the full-path form of a name, and the two resolution routines.
#include "Base/LoadSave.h"

#include "Host/Files/FileSystem.h"
#include "Host/Files/Files.h"
#include "Platform/Console.h"
#include "Base/WorkingDirectory.h"
#include "DataFile/LoadedGame.h"
#include "Base/GameOptions.h"
#include "Base/GamePaths.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{

std::mutex g_programMutex;
std::string g_programDirectory; // set explicitly or computed from the loaded game; "" until then

std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The path lies in the folder (a folder without a trailing "/" must be followed by "/" or the end): "/games"
// does not hold "/games2/x".
bool InFolder(std::string_view path, std::string_view folder)
{
    if (folder.empty() || !StartsWith(path, folder)) return false;
    return folder.back() == '/' || path.size() == folder.size() || path[folder.size()] == '/';
}

// What lies behind the folder, without the separator that follows a folder given without one.
std::string_view RestAfter(std::string_view path, std::string_view folder)
{
    std::string_view rest = path.substr(folder.size());
    if (!rest.empty() && rest.front() == '/' && folder.back() != '/') rest.remove_prefix(1);
    return rest;
}

// Joins a folder with a trailing "/" and a rest that may begin with one.
std::string Join(std::string_view folder, std::string_view rest)
{
    if (!folder.empty() && folder.back() == '/' && !rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    std::string out(folder);
    out += rest;
    return out;
}

// An absolute folder with a trailing "/", or "" for "".
std::string AbsoluteFolder(std::string_view folder, const std::string& cwd)
{
    if (folder.empty()) return {};
    return WithTrailingSlash(LoadSave_FullPath(folder, cwd));
}

// The working folder's absolute form (as AbsoluteFolder gives it) for the current folder. The last one is kept,
// since a game resolves every file name against the same two; never destroyed, for the save a game makes at exit.
std::string WorkingFolder(const std::string& cwd)
{
    struct Last
    {
        std::mutex lock;
        std::string folder, current, absolute;
    };
    static Last* const last = new Last;
    const std::string& work = Variable_WorkingDirectory();
    std::lock_guard<std::mutex> guard(last->lock);
    if (work != last->folder || cwd != last->current)
    {
        last->absolute = AbsoluteFolder(work, cwd);
        last->folder = work;
        last->current = cwd;
    }
    return last->absolute;
}

bool SandboxOff()
{
    return g_GameOptions.Has(GameOptionBit::NoFileSandbox);
}

int Deliver(char* out, size_t capacity, const std::string& result, int status)
{
    if (out == nullptr || capacity == 0) return status;
    if (result.size() >= capacity)
    {
        out[0] = '\0';
        return status;
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return status;
}

// The save-area form of a name; `status` -1 for a missing or empty name.
std::string ResolveSave(const char* name, int& status)
{
    status = 0;
    if (name == nullptr || name[0] == '\0')
    {
        status = -1;
        return {};
    }
    const std::string cwd = Host::CurrentDirectory();
    const std::string full = LoadSave_FullPath(name, cwd);
    // The save area is where the game's saves go on now (its folder replaced or deleted under the running game moves
    // it); while there is none, nothing is read from or written to it.
    if (!Run_FollowSaveArea())
    {
        g_DebugConsole->Output("The save folder is gone: '%s' is neither read nor written.\n", full.c_str());
        return {};
    }
    const std::string& save = Run_GetSavePrePend();
    const std::string work = WorkingFolder(cwd);
    const bool granted = LoadSave_IsPathGranted(GrantList::Write, full.c_str());

    // The three re-rooting rules in their order; when several folders hold the path, the innermost decides.
    enum Rule
    {
        None,
        Current,
        Working,
        SaveArea
    } rule = None;
    size_t ruleLength = 0;
    auto consider = [&](Rule r, bool holds, size_t length)
    {
        if (holds && (rule == None || length > ruleLength))
        {
            rule = r;
            ruleLength = length;
        }
    };
    consider(Current, !cwd.empty() && InFolder(full, cwd), cwd.size());
    consider(Working, !work.empty() && InFolder(full, work), work.size());
    // An empty save area would hold every path: then only the current and working folders lead into it.
    consider(SaveArea, !save.empty() && InFolder(full, save), save.size());

    std::string result;
    switch (rule)
    {
    case Current:
        result = Join(save, RestAfter(full, cwd));
        break;
    case Working:
        result = Join(save, RestAfter(full, work));
        break;
    case SaveArea:
        result = full;
        break;
    case None:
        if (SandboxOff() || granted) return full;
        g_MainConsole->Output("Error! not allowing file operation with filename '%s'.\n", full.c_str());
        return {};
    }
    if (granted) g_MainConsole->Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
    return result;
}

std::string ResolveBundle(const char* name, int& status)
{
    status = 0;
    if (name == nullptr)
    {
        status = -1;
        return {};
    }
    if (name[0] == '\0') return {};
    const std::string cwd = Host::CurrentDirectory();
    const std::string full = LoadSave_FullPath(name, cwd);
    const std::string program = LoadSave_ProgramDirectory();
    const std::string work = WorkingFolder(cwd);
    const std::string& save = Run_GetSavePrePend();

    const bool inCurrent = !cwd.empty() && InFolder(full, cwd);
    const bool inProgram = !program.empty() && InFolder(full, program);
    const bool inWorking = !work.empty() && InFolder(full, work);
    // A path inside the save area is not a program-side path, even when the save area lies inside the current,
    // working or program folder.
    size_t known = 0;
    if (inCurrent) known = cwd.size();
    if (inWorking) known = std::max(known, work.size());
    if (inProgram) known = std::max(known, program.size());
    const bool inSaveArea = !save.empty() && InFolder(full, save) && save.size() > known;

    if (!inSaveArea && !program.empty())
    {
        if (inCurrent && inProgram) return full;
        if (inCurrent) return Join(program, RestAfter(full, cwd));
        if (inWorking) return Join(program, RestAfter(full, work));
    }
    if (SandboxOff() || LoadSave_IsPathGranted(GrantList::Read, full.c_str())) return full;
    return {};
}

} // namespace

std::string LoadSave_ProgramDirectory()
{
    std::lock_guard<std::mutex> lock(g_programMutex);
    if (!g_programDirectory.empty()) return g_programDirectory;
    // Computed once, from the game data file; before a game is loaded the executable's folder stands in.
    std::string game = Run_GameDirectoryOf(g_LoadedGame.path);
    if (game.empty()) return Host::ProgramDirectory();
    g_programDirectory = AbsoluteFolder(game, Host::CurrentDirectory());
    return g_programDirectory;
}

void LoadSave_SetProgramDirectory(std::string_view folder)
{
    std::lock_guard<std::mutex> lock(g_programMutex);
    g_programDirectory = AbsoluteFolder(folder, Host::CurrentDirectory());
}

std::string LoadSave_FullPath(std::string_view name, std::string_view currentDirectory)
{
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    const bool trailing = !text.empty() && text.back() == '/';
    if (text.empty() || text.front() != '/')
    {
        std::string joined(currentDirectory);
        joined += '/';
        joined += text;
        text.swap(joined);
    }
    // Each part is appended as it comes ("/" + part); ".." takes the last one off again.
    std::string out;
    out.reserve(text.size() + 1);
    std::string_view rest(text);
    while (!rest.empty())
    {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..")
        {
            if (!out.empty()) out.erase(out.rfind('/'));
            continue;
        }
        out += '/';
        out += part;
    }
    if (out.empty()) return "/";
    if (trailing) out += '/';
    return out;
}

int LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name)
{
    int status = 0;
    std::string result = ResolveSave(name, status);
    return Deliver(out, capacity, result, status);
}

int LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* name)
{
    int status = 0;
    std::string result = ResolveBundle(name, status);
    return Deliver(out, capacity, result, status);
}

std::string LoadSave_SavePath(const char* name)
{
    int status = 0;
    return ResolveSave(name, status);
}

std::string LoadSave_BundlePath(const char* name)
{
    int status = 0;
    return ResolveBundle(name, status);
}
