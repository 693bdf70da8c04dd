// Host folders on Linux: XDG data home for the save area, /proc/self/exe for the program folder.
#include "Host/Files/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host
{
namespace
{

// Takes $HOME when it is an absolute path, else the home folder that the password database holds
// for the real user id; empty when neither gives one.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system names no limit, and 16384 bytes then serve. The strings
    // of `pw` lie in this buffer, so it must live until the result is copied.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves `found` null, hence both
    // tests.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// mkdir -p: every missing level of an absolute path. New folders are private to the user.
bool MakeFolders(const std::string& path, std::string& error, SaveAreaProblem& problem)
{
    using Kind = SaveAreaProblem::Kind;
    // Starting at 1 skips the leading "/". For "/home/u" the levels tried are "/home" (i = 5, at a
    // slash) and "/home/u" (i = 7, the end).
    for (size_t i = 1; i <= path.size(); ++i)
    {
        if (i < path.size() && path[i] != '/') continue;
        std::string level = path.substr(0, i);
        problem.path = level;
        // EEXIST only says that the name is taken, by whatever kind of entry, so the level is
        // still examined below.
        if (mkdir(level.c_str(), 0700) == 0 || errno == EEXIST)
        {
            struct stat st
            {
            };
            // stat follows links, so a link to a folder passes as a level.
            if (stat(level.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            if (lstat(level.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(level.c_str(), &st) != 0)
            {
                std::vector<char> text(4096);
                const ssize_t n = readlink(level.c_str(), text.data(), text.size());
                problem.kind = Kind::LinkToNothing;
                // readlink writes no terminating zero; the length comes from `n` alone.
                problem.target = n > 0 ? std::string(text.data(), size_t(n)) : std::string();
                error = "a link to nothing: " + level + " -> " + problem.target;
                return false;
            }
            problem.kind = Kind::NotAFolder;
            error = "not a folder: " + level;
            return false;
        }
        problem.kind = Kind::CannotMake;
        problem.systemError = errno;
        error = "cannot create folder " + level + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool IsSafeFolderName(std::string_view name)
{
    if (name.empty() || name == ".") return false;
    if (name.find("..") != std::string_view::npos) return false;
    // Unsigned matters: as signed chars, the bytes of UTF-8 letters (0x80 and up) would be
    // negative, fall below 0x20 and be refused.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::optional<std::string> SaveAreaFolder(std::string_view gameName, std::string& error, SaveAreaProblem* why)
{
    SaveAreaProblem ignored;
    SaveAreaProblem& problem = why ? *why : ignored;
    problem = SaveAreaProblem{};
    if (!IsSafeFolderName(gameName))
    {
        problem.kind = SaveAreaProblem::Kind::RefusedName;
        error = "refused game name for the save area: \"" + std::string(gameName) + "\"";
        return std::nullopt;
    }
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else
    {
        std::string home = HomeFolder();
        if (home.empty())
        {
            problem.kind = SaveAreaProblem::Kind::NoHome;
            error = "no home folder for the save area";
            return std::nullopt;
        }
        base = home + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string folder = base + "/" + std::string(gameName);
    // Set before anything is made, so that a caller still learns the intended folder when
    // MakeFolders fails.
    problem.folder = folder;
    if (!MakeFolders(folder, error, problem)) return std::nullopt;
    return folder + "/";
}

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;)
    {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink cuts a long path without an error, so a full buffer may hold only part of it.
        // Just a result shorter than the buffer is taken; otherwise the size doubles (4096, 8192,
        // ...) and the link is read again.
        if (size_t(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramDirectory()
{
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

} // namespace Host
