// Loaded into the runner under trial (LD_PRELOAD): it counts the file-system steps the run takes on the files of one
// folder and can end the run with SIGKILL just before one of them, so that a kill falls inside a save as surely as
// between two. The steps: each open of a file there for writing, each piece of a write to such a file (a write is cut
// into pieces of kPiece bytes, each a step), each flush, close, permission change and rename there, and the flush of
// the folder itself.
//   PW_STEP_FOLDER  the folder whose files are watched (a path prefix; nothing is watched without it)
//   PW_STEP_KILL    the step before which the run kills itself (1 is the first; none when unset or 0)
//   PW_STEP_LOG     a file that gets one line per step taken ("<n> <call> <path>")
// The library defines the calls themselves: the checked inline forms of open must stay out of its way.
#undef _FORTIFY_SOURCE
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

constexpr size_t kPiece = 64;
constexpr int kMostFds = 4096;

std::atomic<long> g_steps{0};
std::atomic<bool> g_watched[kMostFds];

const char* Folder()
{
    static const char* folder = std::getenv("PW_STEP_FOLDER");
    return folder && *folder ? folder : nullptr;
}

long KillAt()
{
    static const long at = std::getenv("PW_STEP_KILL") ? std::atol(std::getenv("PW_STEP_KILL")) : 0;
    return at;
}

// The path of an open descriptor ("" when it has none).
std::string PathOf(int fd)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// The path a call names, relative to `dir` (a descriptor or AT_FDCWD).
std::string PathAt(int dir, const char* path)
{
    if (!path) return "";
    if (path[0] == '/') return path;
    std::string base;
    if (dir == AT_FDCWD)
    {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) base = cwd;
    }
    else
        base = PathOf(dir);
    return base + "/" + path;
}

bool InFolder(const std::string& path)
{
    const char* folder = Folder();
    return folder && path.compare(0, std::strlen(folder), folder) == 0;
}

bool Watched(int fd)
{
    return fd >= 0 && fd < kMostFds && g_watched[fd].load();
}

// One step on a watched file: logged, or the run's end when it is the chosen one.
void Step(const char* call, const std::string& path)
{
    const long n = ++g_steps;
    if (const char* log = std::getenv("PW_STEP_LOG"))
    {
        char line[4352];
        const int len = std::snprintf(line, sizeof line, "%ld %s %s\n", n, call, path.c_str());
        const int out = int(::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        if (out >= 0)
        {
            (void)::syscall(SYS_write, out, line, size_t(len > 0 ? len : 0));
            ::syscall(SYS_close, out);
        }
    }
    if (n == KillAt()) ::kill(::getpid(), SIGKILL);
}

template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool Writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

int Opened(int fd, int flags, const std::string& path)
{
    if (fd >= 0 && fd < kMostFds) g_watched[fd] = Writes(flags) && InFolder(path);
    return fd;
}

// The folder's own descriptor counts for its flush only.
bool IsFolderInWatch(int fd)
{
    if (fd < 0 || !Folder()) return false;
    struct stat st
    {
    };
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && InFolder(PathOf(fd) + "/");
}

// The mode an open passes after its flags, when they create a file.
mode_t ModeOf(int flags, va_list& args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

// An open: a step when it opens a file of the folder for writing, and the descriptor watched from then on.
template <typename F> int Open(const std::string& full, int flags, F open)
{
    if (Writes(flags) && InFolder(full)) Step("open", full);
    return Opened(open(), flags, full);
}

} // namespace

extern "C"
{

    int open(const char* path, int flags, ...)
    {
        static auto next = Next<int (*)(const char*, int, ...)>("open");
        va_list args;
        va_start(args, flags);
        const mode_t mode = ModeOf(flags, args);
        va_end(args);
        return Open(PathAt(AT_FDCWD, path), flags, [&] { return next(path, flags, mode); });
    }

    int openat(int dir, const char* path, int flags, ...)
    {
        static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
        va_list args;
        va_start(args, flags);
        const mode_t mode = ModeOf(flags, args);
        va_end(args);
        return Open(PathAt(dir, path), flags, [&] { return next(dir, path, flags, mode); });
    }

    // A write to a watched file goes out in pieces, each a step: a kill can leave any prefix of it on the disk.
    ssize_t write(int fd, const void* bytes, size_t size)
    {
        static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
        if (!Watched(fd)) return next(fd, bytes, size);
        const std::string path = PathOf(fd);
        Step("write", path);
        const size_t piece = size < kPiece ? size : kPiece;
        return next(fd, bytes, piece);
    }

    int fsync(int fd)
    {
        static auto next = Next<int (*)(int)>("fsync");
        if (Watched(fd) || IsFolderInWatch(fd)) Step("fsync", PathOf(fd));
        return next(fd);
    }

    int fdatasync(int fd)
    {
        static auto next = Next<int (*)(int)>("fdatasync");
        if (Watched(fd)) Step("fdatasync", PathOf(fd));
        return next(fd);
    }

    int fchmod(int fd, mode_t mode)
    {
        static auto next = Next<int (*)(int, mode_t)>("fchmod");
        if (Watched(fd)) Step("fchmod", PathOf(fd));
        return next(fd, mode);
    }

    int close(int fd)
    {
        static auto next = Next<int (*)(int)>("close");
        if (Watched(fd))
        {
            Step("close", PathOf(fd));
            g_watched[fd] = false;
        }
        return next(fd);
    }

    int rename(const char* from, const char* to)
    {
        static auto next = Next<int (*)(const char*, const char*)>("rename");
        const std::string target = PathAt(AT_FDCWD, to);
        if (InFolder(target)) Step("rename", target);
        return next(from, to);
    }

    int renameat(int fromDir, const char* from, int toDir, const char* to)
    {
        static auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
        const std::string target = PathAt(toDir, to);
        if (InFolder(target)) Step("rename", target);
        return next(fromDir, from, toDir, to);
    }

    int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
    {
        static auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
        const std::string target = PathAt(toDir, to);
        if (InFolder(target)) Step("rename", target);
        return next(fromDir, from, toDir, to, flags);
    }

} // extern "C"
