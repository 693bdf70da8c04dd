// File sandbox: whole-file reads (also on a job worker), crash-safe writes, deletion and folder creation, each kept
// inside its area on disk (no symbolic link below the save area or the program directory is followed).
#include "Base/LoadSave.h"

#include "Host/Files/FileSystem.h"
#include "Platform/Console.h"
#include "Platform/Jobs.h"
#include "Platform/MemoryManager.h"
#include "Base/GamePaths.h"
#include "Base/JobManager.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The folder a resolved path must stay inside, below which no symbolic link is followed: the innermost of the save
// area and the program directory that holds it; none for a path outside both (one the player granted, or any path
// with the sandbox off).
std::string AreaOf(const std::string& path)
{
    auto holds = [&](const std::string& folder)
    { return !folder.empty() && path.compare(0, folder.size(), folder) == 0; };
    const std::string& save = Run_GetSavePrePend();
    std::string program = LoadSave_ProgramDirectory();
    const bool inSave = holds(save), inProgram = holds(program);
    if (inProgram && (!inSave || program.size() > save.size())) return program;
    return inSave ? save : std::string();
}

// What a file that is a symbolic link leads to (its own text), for the log; "" when it cannot be read.
std::string LinkText(const std::string& path)
{
    char text[4096];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
    return n > 0 ? std::string(text, size_t(n)) : std::string();
}

// Says once per path and run that a link is not followed.
void TellLinkNotFollowed(const std::string& path, const std::string& area)
{
    static std::mutex lock;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> guard(lock);
    if (!told.insert(path).second) return;
    g_DebugConsole->Output("LoadSave: %s is a symbolic link to \"%s\", which is no file inside %s: it is not followed, "
                           "and nothing is written over it\n",
                           path.c_str(), LinkText(path).c_str(), area.c_str());
}

// The path a resolved path is read and written by. A file of an area (the last component) that is a symbolic link
// whose target, every link resolved, is a file inside the same area stands for that target: reads and writes go
// through it and the link stays. Any other path is itself; a link among them is then refused by every operation
// (`link` tells so).
std::string Followed(const std::string& path, const std::string& area, bool* link = nullptr)
{
    if (link) *link = false;
    struct stat st
    {
    };
    if (area.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const std::string target = Host::RealPath(path);
    std::string home = Host::RealPath(area);
    if (!home.empty() && home.back() != '/') home += '/';
    struct stat real
    {
    };
    if (!target.empty() && !home.empty() && target.size() > home.size() && target.compare(0, home.size(), home) == 0 &&
        ::stat(target.c_str(), &real) == 0 && S_ISREG(real.st_mode))
        return area + target.substr(home.size());
    if (link) *link = true;
    TellLinkNotFollowed(path, area);
    return path;
}

// Files that need a 32-bit size (and one byte for the terminator) are the most a whole-file read takes.
constexpr int64_t MAX_WHOLE_FILE = INT32_MAX - 1;

char* ReadWhole(const std::string& path, int32_t* size)
{
    if (path.empty()) return nullptr;
    const std::string area = AreaOf(path);
    Host::InputFile file;
    if (!file.Open(Followed(path, area), area) || file.Size() > MAX_WHOLE_FILE) return nullptr;
    const size_t expected = static_cast<size_t>(file.Size());
    auto* block = static_cast<char*>(MemoryManager_Alloc(expected + 1, __FILE__, __LINE__, false));
    // A file that shrank since it was opened gives what it still holds.
    const size_t got = file.Read(block, expected);
    block[got] = '\0';
    if (size) *size = static_cast<int32_t>(got);
    return block;
}

struct AsyncRead
{
    std::string path;
    LoadSave_ReadCallback callback;
    void* user;
};

void RunAsyncRead(void* data)
{
    auto* job = static_cast<AsyncRead*>(data);
    int32_t size = 0;
    char* block = ReadWhole(job->path, &size);
    job->callback(block, block ? size : 0, job->user);
    delete job;
}

std::string Slashed(const char* path)
{
    std::string text(path ? path : "");
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

bool CreateTree(const std::string& path)
{
    return !path.empty() && Host::MakeDirectories(path, AreaOf(path));
}

} // namespace

char* LoadSave_ReadSaveFile(const char* name, int32_t* size)
{
    return ReadWhole(LoadSave_SavePath(name), size);
}

char* LoadSave_ReadBundleFile(const char* name, int32_t* size)
{
    return ReadWhole(LoadSave_BundlePath(name), size);
}

bool LoadSave_ReadBundleFileAsync(const char* name, LoadSave_ReadCallback callback, void* user)
{
    if (callback == nullptr) return false;
    auto* job = new AsyncRead{LoadSave_BundlePath(name), callback, user};
    if (g_JobManager.Submit(RunAsyncRead, nullptr, job) < 0)
    {
        delete job;
        return false;
    }
    return true;
}

bool LoadSave_SaveFileExists(const char* name)
{
    return LoadSave_FileExists(LoadSave_SavePath(name).c_str());
}

bool LoadSave_BundleFileExists(const char* name)
{
    return LoadSave_FileExists(LoadSave_BundlePath(name).c_str());
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t length, int* systemError)
{
    if (systemError) *systemError = 0;
    std::string path = LoadSave_SavePath(name);
    if (path.empty())
    {
        // The save folder went and none could be made in its place: the write fails as in a folder that is gone.
        if (systemError && Run_SaveAreaLost()) *systemError = ENOENT;
        return false;
    }
    return LoadSave_WriteResolvedFile(path, data, length, systemError);
}

bool LoadSave_WriteResolvedFile(const std::string& path, const void* data, size_t length, int* systemError)
{
    if (systemError) *systemError = 0;
    if (path.empty() || (data == nullptr && length > 0)) return false;
    const std::string area = AreaOf(path);
    bool link = false;
    const std::string target = Followed(path, area, &link);
    // A link that is not followed is never replaced by the new file: it stays as the player made it.
    if (link)
    {
        if (systemError) *systemError = ELOOP;
        return false;
    }
    LoadSave_CreateDirectoriesFor(target.c_str());
    Host::AtomicFile file;
    std::string error;
    if (file.Open(target, error, area))
    {
        // A failed write abandons the file, and the commit then gives the write's reason.
        if (length > 0) file.Write(data, length);
        if (file.Commit(error)) return true;
    }
    if (systemError) *systemError = file.SystemError();
    g_DebugConsole->Output("LoadSave: cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
}

bool LoadSave_DeleteSaveFile(const char* name)
{
    std::string path = LoadSave_SavePath(name);
    return !path.empty() && Host::RemoveFile(path, AreaOf(path));
}

bool LoadSave_FileExists(const char* path)
{
    if (path == nullptr || *path == 0) return false;
    const std::string area = AreaOf(path);
    return Host::IsReadableFile(Followed(path, area), area);
}

FILE* LoadSave_FOpenUtf8(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(path, mode);
}

void LoadSave_CreateDirectoriesFor(const char* path)
{
    std::string text = Slashed(path);
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    CreateTree(text.substr(0, slash));
}

bool Directory_CreateTree(const char* path)
{
    return CreateTree(Slashed(path));
}
