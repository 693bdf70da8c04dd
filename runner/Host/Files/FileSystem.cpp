// Host file system on Linux: getcwd, stat, mkdir, unlink, replacement by write-fsync-rename, and paths confined to a
// folder by opening each component below it without following links.
#include "Host/Files/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host
{
namespace
{

// Resolves a path to an open descriptor of its parent folder and then works on the last component
// by name inside it. With a root, the components below it are opened without following links; with
// an empty root the system resolves the path as usual. AtomicFile writes to a hidden temporary
// file and renames it over the target on Commit, and the pid in that name lets SweepFolder
// recognise what a dead process left behind. FolderLock locks the folder itself or, where that is
// refused, a file in it. This counter numbers the temporary names, so writers within one process
// do not collide.
std::atomic<uint32_t> g_tempCounter{0};

// Reads errno, so it must be called before another system call can change it.
std::string Reason(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// A folder descriptor that closes itself.
struct Fd
{
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    // The source gives up its number, so a descriptor has one owner and is closed once.
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept
    {
        if (this != &o)
        {
            // OpenBelow relies on this to step down a path: the child is already open when the
            // parent's descriptor is closed here.
            if (fd >= 0) ::close(fd);
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
    int Release()
    {
        int f = fd;
        fd = -1;
        return f;
    }
};

// The components of `path` below `root` ("a", "b", "c.ini"); false when the path is not inside the root or has an
// empty, "." or ".." component.
bool ComponentsBelow(const std::string& root, const std::string& path, std::vector<std::string>& parts)
{
    // For the root "/data/" and the path "/data/a/b.ini", base becomes "/data", prefix is 6 and
    // the parts are "a" and "b.ini".
    std::string_view base = root;
    while (base.size() > 1 && base.back() == '/')
        base.remove_suffix(1);
    if (base.empty() || base[0] != '/') return false;
    // The path must start with the root and a separator after it (the root "/" is its own).
    const bool top = base == "/";
    const size_t prefix = top ? 1 : base.size() + 1;
    // The separator test keeps "/database/x" out of the root "/data". The length test comes first
    // and keeps path[base.size()] within the string.
    if (path.size() < prefix || path.compare(0, base.size(), base) != 0 || (!top && path[base.size()] != '/'))
        return false;
    parts.clear();
    size_t start = prefix;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos && part.empty()) break; // a trailing separator
        // "/data//a" and "/data/../x" end here, whereas "/data/a/" has already left the loop with
        // "a" as its last part.
        if (part.empty() || part == "." || part == "..") return false;
        parts.push_back(std::move(part));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // The root itself has no parts and gives false; OpenFolder handles that case on its own.
    return !parts.empty();
}

// Opens the folder `root` + the first `count` parts without following links (missing ones are made and flushed into
// their parent when `create` is set).
Fd OpenBelow(const std::string& root, const std::vector<std::string>& parts, size_t count, bool create)
{
    // The root may itself be reached through links; only the components below it are held to
    // O_NOFOLLOW.
    Fd at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; at.fd >= 0 && i < count; ++i)
    {
        int next = ::openat(at.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create)
        {
            // EEXIST means that something took the name since the failed open. The second open
            // then decides whether it is a real folder.
            if (::mkdirat(at.fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) return Fd();
            // The new folder's entry reaches the disk only when its parent is flushed.
            ::fsync(at.fd);
            next = ::openat(at.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // A link opened with O_DIRECTORY | O_NOFOLLOW fails with ENOTDIR on some systems: say what it is.
        if (next < 0 && errno == ENOTDIR)
        {
            struct stat st
            {
            };
            if (::fstatat(at.fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
        }
        // A failed open puts -1 here, which ends the loop and is what the caller gets.
        at = Fd(next);
    }
    return at;
}

// Opens the folder that holds the last component of `path` and gives that component's name in `leaf`: below the
// root without following links when there is a root, else as the system finds it.
Fd OpenParent(const std::string& root, const std::string& path, std::string& leaf, bool create)
{
    if (root.empty())
    {
        // "save.ini" gives the folder "." and the leaf "save.ini", "/x" gives "/" and "x", and
        // "a/b/c" gives "a/b" and "c".
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        leaf = slash == std::string::npos ? path : path.substr(slash + 1);
        if (leaf.empty()) return Fd();
        if (create && !MakeDirectories(folder)) return Fd();
        return Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    std::vector<std::string> parts;
    if (!ComponentsBelow(root, path, parts))
    {
        // No system call has failed at this point, so errno is set by hand for callers that report
        // it, such as AtomicFile::Open.
        errno = EXDEV;
        return Fd();
    }
    leaf = parts.back();
    // For a file directly in the root the count is 0, and the root itself is opened.
    return OpenBelow(root, parts, parts.size() - 1, create);
}

// Opens a folder: below the root without following links, else as the system finds it. The root itself opens too.
Fd OpenFolder(const std::string& root, const std::string& folder, bool create)
{
    if (root.empty()) return Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> parts;
    if (!ComponentsBelow(root, folder, parts))
    {
        // ComponentsBelow refuses the root itself just as it refuses a path outside it. Comparing
        // the two without trailing separators tells them apart, so "/data/" opens for the root
        // "/data".
        std::string a = root, b = folder;
        while (a.size() > 1 && a.back() == '/')
            a.pop_back();
        while (b.size() > 1 && b.back() == '/')
            b.pop_back();
        if (a != b) return Fd();
        parts.clear();
    }
    return OpenBelow(root, parts, parts.size(), create);
}

// ".<name>.tmp.<pid>.<n>": the pid of the process that made the temporary file, or 0 when the name is no such file.
long TemporaryOwner(const char* name)
{
    if (name[0] != '.') return 0;
    const char* tmp = std::strstr(name, ".tmp.");
    const char* last = nullptr;
    // The last marker counts, because the target's own name may contain one:
    // ".a.tmp.5.1.tmp.812.3" belongs to process 812, not 5.
    for (const char* t = tmp; t; t = std::strstr(t + 1, ".tmp."))
        last = t;
    if (!last || last == name) return 0;
    char* end = nullptr;
    long pid = std::strtol(last + 5, &end, 10);
    // Zero and negative numbers must not get through, since kill would take them to mean a process
    // group.
    if (pid <= 0 || *end != '.') return 0;
    const char* n = end + 1;
    if (!*n) return 0;
    for (; *n; ++n)
        if (*n < '0' || *n > '9') return 0;
    return pid;
}

// Removes the temporary files of processes that have ended and returns how many went. Called after
// each successful rename and through SweepStaleTemporaries.
int SweepFolder(int folder)
{
    // closedir closes the descriptor it was given, so the listing runs on a duplicate and the
    // caller's stays open.
    int copy = ::dup(folder);
    if (copy < 0) return 0;
    DIR* dir = ::fdopendir(copy);
    if (!dir)
    {
        ::close(copy);
        return 0;
    }
    // Names are gathered first and removed after the listing, so the folder does not change while
    // it is being read.
    std::vector<std::string> stale;
    const long self = long(::getpid());
    while (struct dirent* e = ::readdir(dir))
    {
        // Signal 0 only tests whether the process exists; EPERM means that it does, under another
        // user. This process's own files are passed over because another AtomicFile may still be
        // writing one.
        long owner = TemporaryOwner(e->d_name);
        // Only a process that no longer exists can never commit its file.
        if (owner > 0 && owner != self && ::kill(pid_t(owner), 0) != 0 && errno == ESRCH) stale.push_back(e->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale)
    {
        struct stat st
        {
        };
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace

std::string CurrentDirectory()
{
    // Most paths fit the stack's buffer; a longer one is read into a growing one.
    char first[4096];
    if (::getcwd(first, sizeof first)) return first;
    // ERANGE is the one failure that a larger buffer cures. Others, such as a deleted working
    // directory, give an empty string.
    if (errno != ERANGE) return {};
    std::vector<char> buffer(sizeof first * 2);
    for (;;)
    {
        if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
}

bool IsDirectory(const std::string& path)
{
    struct stat st
    {
    };
    // stat follows links, so a link to a folder counts as a folder.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadableFile(const std::string& path, const std::string& root)
{
    // Really opening the file tests the permissions and the kind of file together; the destructor
    // closes it again.
    InputFile file;
    return file.Open(path, root);
}

namespace
{

// flock without waiting: 0 when taken, else the system's reason (EWOULDBLOCK when another holds it).
int LockNow(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// The reasons a file system gives for taking no lock on a descriptor of this kind.
bool NoLockHere(int why)
{
    // A network file system that emulates flock with byte-range locks wants a descriptor open for
    // writing, which a folder cannot have. For these reasons Take goes on to lock a file instead
    // of giving up.
    return why == EBADF || why == ENOLCK || why == EOPNOTSUPP || why == EINVAL || why == ENOSYS;
}

// Drops trailing separators but keeps "/". With one left on, lstat would follow a link, and
// WhatStandsAt would report the folder behind it.
std::string FolderPath(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

FolderLock::Result FolderLock::Take(const std::string& folder, Error& error)
{
    // Locking the same folder again through a new descriptor would collide with the lock already
    // held, so a repeated call returns early. The comparison is of the text: another spelling of
    // the same folder releases the lock and takes it anew.
    if (m_fd >= 0 && m_folder == folder) return Result::Taken;
    // The old lock goes before the new one is tried, so a Take that fails leaves nothing locked.
    Release();
    const std::string path = FolderPath(folder);
    Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
    {
        error = {Problem::FolderUnreadable, path, std::strerror(errno)};
        return Result::Unavailable;
    }
    const int why = LockNow(dir.fd);
    if (why == 0)
    {
        // Both members hold the same descriptor here, since the folder is its own lock; Release
        // allows for that.
        m_fd = dir.fd;
        m_folderFd = dir.fd;
        dir.fd = -1;
        m_folder = folder;
        return Result::Taken;
    }
    if (why == EWOULDBLOCK) return Result::HeldElsewhere;
    if (!NoLockHere(why))
    {
        error = {Problem::NoLocks, path, std::strerror(why)};
        return Result::Unavailable;
    }
    return TakeThroughFile(folder, error);
}

FolderLock::Result FolderLock::TakeThroughFile(const std::string& folder, Error& error)
{
    Release();
    const std::string dirPath = FolderPath(folder);
    const std::string path = (dirPath == "/" ? "" : dirPath) + "/.lock";
    Fd dir(::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
    {
        error = {Problem::FolderUnreadable, dirPath, std::strerror(errno)};
        return Result::Unavailable;
    }
    // A name deleted (or replaced) between its open and its lock is opened again: the lock must be on the file that
    // the next process opens.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        // O_RDWR gives the write access that an emulated exclusive lock needs, and O_NOFOLLOW
        // makes the open fail when the name is a link.
        Fd fd(::openat(dir.fd, ".lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (fd.fd < 0)
        {
            error = {Problem::InTheWay, path, std::strerror(errno)};
            return Result::Unavailable;
        }
        struct stat held
        {
        };
        if (::fstat(fd.fd, &held) != 0 || !S_ISREG(held.st_mode))
        {
            error = {Problem::InTheWay, path, "not a regular file"};
            return Result::Unavailable;
        }
        const int why = LockNow(fd.fd);
        if (why == EWOULDBLOCK) return Result::HeldElsewhere;
        if (why != 0)
        {
            error = {Problem::NoLocks, dirPath, std::strerror(why)};
            return Result::Unavailable;
        }
        struct stat named
        {
        };
        // Suppose this process opened inode 10, and another deleted the name and made inode 11
        // before the lock was taken. The lock on 10 would keep nobody out, so the numbers are
        // compared and a mismatch starts another attempt.
        if (::fstatat(dir.fd, ".lock", &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
        {
            m_fd = fd.fd;
            fd.fd = -1;
            // The folder's descriptor is kept beside the lock's because Find needs it to follow
            // the folder.
            m_folderFd = dir.Release();
            m_folder = folder;
            return Result::Taken;
        }
    }
    error = {Problem::InTheWay, path, "replaced while it was being locked"};
    return Result::Unavailable;
}

// Closing the descriptor is what gives up the lock; a .lock file stays in place. When both members
// hold one number it is closed once, as a second close could hit a descriptor that has since
// reused it. Calling this with nothing held does nothing.
void FolderLock::Release()
{
    if (m_folderFd >= 0 && m_folderFd != m_fd) ::close(m_folderFd);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_folderFd = -1;
    m_folder.clear();
}

// Compares device and inode numbers, so the folder is recognised even after a rename. `now`
// receives a path only when the result is Moved.
FolderLock::Place FolderLock::Find(const std::string& path, std::string& now) const
{
    now.clear();
    struct stat held
    {
    };
    // A deleted folder keeps no link to it (its link count drops to 0); the system names it "… (deleted)".
    if (m_folderFd < 0 || ::fstat(m_folderFd, &held) != 0 || held.st_nlink == 0) return Place::Gone;
    struct stat named
    {
    };
    if (::stat(FolderPath(path).c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        return Place::AtItsName;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", m_folderFd);
    std::vector<char> text(4096);
    const ssize_t n = ::readlink(link, text.data(), text.size());
    // readlink cuts a long name without saying so, so a result that fills the buffer is not used.
    if (n <= 0 || size_t(n) >= text.size()) return Place::Gone;
    now.assign(text.data(), size_t(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (now.size() > kDeleted.size() && now.compare(now.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    {
        now.clear();
        return Place::Gone;
    }
    return Place::Moved;
}

Entry WhatStandsAt(const std::string& path, std::string* target)
{
    if (target) target->clear();
    struct stat st
    {
    };
    // lstat looks at the link itself, so a link to a folder is reported as Link, and so is one
    // whose target does not exist.
    if (path.empty() || ::lstat(FolderPath(path).c_str(), &st) != 0) return Entry::Nothing;
    if (S_ISDIR(st.st_mode)) return Entry::Folder;
    if (!S_ISLNK(st.st_mode)) return Entry::Other;
    if (target)
    {
        std::vector<char> text(4096);
        const ssize_t n = ::readlink(FolderPath(path).c_str(), text.data(), text.size());
        if (n > 0) target->assign(text.data(), size_t(n));
    }
    return Entry::Link;
}

// Returns 0 or the errno of mkdir. Unlike MakeDirectory it treats an existing folder as a failure
// (EEXIST), so 0 means that this call made it. Mode 0700 keeps other users out.
int MakeNewFolder(const std::string& path)
{
    const std::string folder = FolderPath(path);
    if (::mkdir(folder.c_str(), 0700) != 0) return errno;
    const size_t slash = folder.rfind('/');
    // The string from substr lives until the end of this declaration, so its pointer is good for
    // the open. Storing the pointer in a variable first would leave it dangling.
    Fd parent(::open(slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash).c_str()),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd >= 0) ::fsync(parent.fd);
    return 0;
}

bool MakeDirectory(const std::string& path)
{
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // A folder that was already there, or that another process made first, counts as success; a
    // file of that name does not.
    return errno == EEXIST && IsDirectory(path);
}

// Works up to the nearest existing folder and makes the rest on the way back. With only "/a"
// present, "/a/b/c" makes "b" and flushes "/a", then makes "c" and flushes "/a/b". With a root,
// OpenBelow does the same from the top down.
bool MakeDirectories(const std::string& path, const std::string& root)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty()) return false;
    if (!root.empty()) return OpenFolder(root, folder, true).fd >= 0;
    if (IsDirectory(folder)) return true;
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(folder.substr(0, slash))) return false;
    if (!MakeDirectory(folder)) return false;
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
    Fd at(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at.fd >= 0) ::fsync(at.fd);
    return true;
}

bool RemoveFile(const std::string& path, const std::string& root)
{
    if (path.empty()) return false;
    std::string leaf;
    Fd folder = OpenParent(root, path, leaf, false);
    if (folder.fd < 0) return false;
    struct stat st
    {
    };
    // A link is removed as itself, never what it points to. Folders are refused, and a missing
    // file gives false.
    if (::fstatat(folder.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlinkat(folder.fd, leaf.c_str(), 0) == 0;
}

int SweepStaleTemporaries(const std::string& folder, const std::string& root)
{
    // A folder that cannot be opened counts as 0 files removed.
    Fd at = OpenFolder(root, folder, false);
    return at.fd >= 0 ? SweepFolder(at.fd) : 0;
}

// ---- InputFile ----

InputFile::~InputFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool InputFile::Open(const std::string& path, const std::string& root)
{
    // An object can be opened again: the earlier file is closed first, and a failed open leaves no
    // descriptor and a size of 0.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    if (path.empty()) return false;
    // Opened without waiting: a pipe in a file's place would otherwise hold the open until something writes to it.
    int fd = -1;
    if (root.empty())
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    else
    {
        std::string leaf;
        Fd folder = OpenParent(root, path, leaf, false);
        // With a root, a link as the last component fails to open; without one, the open above
        // follows it.
        if (folder.fd >= 0) fd = ::openat(folder.fd, leaf.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return false;
    struct stat st
    {
    };
    // The check is made on the open descriptor, so it concerns the very file that will be read.
    // O_NONBLOCK served only the open and is cleared again.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = st.st_size;
    return true;
}

// Repeats short reads until the buffer is full, so a smaller count means the end of the file or an
// error. With no file open the result is 0.
size_t InputFile::Read(void* buffer, size_t size)
{
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (m_fd >= 0 && done < size)
    {
        ssize_t n = ::read(m_fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

// ---- AtomicFile ----

AtomicFile::~AtomicFile()
{
    Abandon();
}

std::string AtomicFile::Failed(const char* what, const std::string& path)
{
    // Saved first, because building the message may change errno.
    m_systemError = errno;
    return Reason(what, path);
}

// The name is unlinked while m_folder is still open, since it is relative to that folder. After a
// commit m_tempLeaf is empty, so nothing is removed, and repeated calls do no harm.
void AtomicFile::Abandon()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_tempLeaf.empty() && m_folder >= 0) ::unlinkat(m_folder, m_tempLeaf.c_str(), 0);
    m_temp.clear();
    m_tempLeaf.clear();
    if (m_folder >= 0) ::close(m_folder);
    m_folder = -1;
}

bool AtomicFile::Open(const std::string& path, std::string& error, const std::string& root)
{
    // A file still open from an earlier Open is dropped with its temporary file, not committed.
    Abandon();
    m_failed = false;
    m_error.clear();
    m_systemError = 0;
    m_target = path;
    if (path.empty() || path.back() == '/')
    {
        error = "no file name in \"" + path + "\"";
        return false;
    }
    // A hidden name in the target's folder: rename is atomic only within one file system.
    Fd folder = OpenParent(root, path, m_leaf, false);
    if (folder.fd < 0)
    {
        error = Failed("cannot open the folder of", path);
        return false;
    }
    size_t slash = path.rfind('/');
    // The prefix serves m_temp, the readable path in messages; the file calls use the leaf and the
    // open folder.
    std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[64];
        // For "save.ini" in process 812 the first name is ".save.ini.tmp.812.1", the form that
        // TemporaryOwner reads back.
        std::snprintf(suffix, sizeof suffix, ".tmp.%ld.%u", long(::getpid()), g_tempCounter.fetch_add(1) + 1);
        std::string leaf = "." + m_leaf + suffix;
        // O_EXCL refuses a name that exists, such as one left by an earlier process with the same
        // pid. The loop then tries the next number.
        int fd = ::openat(folder.fd, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            m_fd = fd;
            // The folder stays open until Commit, so the rename happens in this same folder even
            // if its path changes in the meantime.
            m_folder = folder.Release();
            m_tempLeaf = leaf;
            m_temp = prefix + leaf;
            return true;
        }
        if (errno != EEXIST)
        {
            error = Failed("cannot create", prefix + leaf);
            return false;
        }
    }
    error = "no free temporary name beside " + path;
    return false;
}

bool AtomicFile::Write(const void* bytes, size_t size)
{
    // One failed write spoils the whole file: later writes are refused, and Commit reports the
    // first error instead of replacing the target with part of the data.
    if (m_fd < 0 || m_failed) return false;
    auto* in = static_cast<const char*>(bytes);
    while (size > 0)
    {
        ssize_t n = ::write(m_fd, in, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            // The message is built before Abandon, which clears m_temp and may change errno.
            m_error = Failed("cannot write", m_temp);
            m_failed = true;
            Abandon();
            return false;
        }
        in += n;
        size -= size_t(n);
    }
    return true;
}

bool AtomicFile::Commit(std::string& error)
{
    if (m_fd < 0 || m_failed)
    {
        error = m_error.empty() ? "no file open for " + m_target : m_error;
        Abandon();
        return false;
    }
    // A replaced file keeps its permissions (one the player made private stays private).
    struct stat old
    {
    };
    // A new file keeps the mode it was created with, 0666 less the umask. If the target is a link,
    // the rename replaces the link itself and no mode is copied.
    if (::fstatat(m_folder, m_leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (::fsync(m_fd) != 0)
    {
        error = Failed("cannot flush", m_temp);
        Abandon();
        return false;
    }
    int closed = ::close(m_fd);
    // Cleared even when close fails, because Linux has freed the number by then and Abandon must
    // not close it again.
    m_fd = -1;
    if (closed != 0)
    {
        error = Failed("cannot close", m_temp);
        Abandon();
        return false;
    }
    if (::renameat(m_folder, m_tempLeaf.c_str(), m_folder, m_leaf.c_str()) != 0)
    {
        error = Failed("cannot replace", m_target);
        Abandon();
        return false;
    }
    // The temporary name no longer exists, so it is forgotten before a later Abandon could try to
    // unlink it.
    m_tempLeaf.clear();
    m_temp.clear();
    // The renamed entry reaches the disk only when the folder itself is flushed.
    bool synced = ::fsync(m_folder) == 0;
    // False at this point does not mean that the old file is still there: the target has been
    // replaced, and only its survival of a crash is in doubt.
    if (!synced) error = Failed("cannot flush the folder of", m_target);
    SweepFolder(m_folder);
    ::close(m_folder);
    m_folder = -1;
    return synced;
}

} // namespace Host

namespace Host
{
namespace
{

// Read-only is judged by the owner's write bit alone, and hidden by a leading dot in the name.
// Callers pass an lstat-style result, so a link to a folder gets the link and archive bits, not
// the folder bit.
int AttributesOf(const struct stat& st, const char* name)
{
    int bits = 0;
    if (S_ISDIR(st.st_mode))
        bits |= ATTRIBUTE_FOLDER;
    else
        bits |= ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0) bits |= ATTRIBUTE_READ_ONLY;
    if (name[0] == '.') bits |= ATTRIBUTE_HIDDEN;
    if (S_ISLNK(st.st_mode)) bits |= ATTRIBUTE_LINK;
    return bits;
}

// Removes the entry `name` of the folder `at`: a real folder with everything in it, anything else (a link included)
// as the entry itself.
bool RemoveEntry(int at, const char* name, int depth)
{
    struct stat st
    {
    };
    if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(at, name, 0) == 0;
    // Each level keeps its folder open while the ones below are removed, so the limit also bounds
    // the descriptors and the stack in use.
    if (depth > 256) return false;
    // If a link has taken the folder's place since the check above, O_NOFOLLOW makes this fail
    // instead of emptying the folder behind the link.
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* folder = ::fdopendir(fd);
    if (!folder)
    {
        ::close(fd);
        return false;
    }
    // The names are collected before anything is deleted, so the removals do not disturb the
    // listing.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(folder))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    bool ok = true;
    for (const std::string& n : names)
        if (!RemoveEntry(::dirfd(folder), n.c_str(), depth + 1))
        {
            // The first failure ends the work, and what was already removed stays removed.
            ok = false;
            break;
        }
    ::closedir(folder);
    return ok && ::unlinkat(at, name, AT_REMOVEDIR) == 0;
}

} // namespace

// Deletes a file, a link or a whole folder; a link goes without its target. Trailing separators
// are trimmed because OpenParent would otherwise find an empty last component.
bool DeleteTree(const std::string& path, const std::string& root)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed.empty()) return false;
    std::string leaf;
    Fd folder = OpenParent(root, trimmed, leaf, false);
    // ComponentsBelow already refuses "." and ".." below a root; this test covers paths without
    // one.
    if (folder.fd < 0 || leaf.empty() || leaf == "." || leaf == "..") return false;
    return RemoveEntry(folder.fd, leaf.c_str(), 0);
}

bool RenamePath(const std::string& from, const std::string& to, const std::string& root)
{
    std::string fromLeaf, toLeaf;
    Fd a = OpenParent(root, from, fromLeaf, false);
    Fd b = OpenParent(root, to, toLeaf, false);
    if (a.fd < 0 || b.fd < 0) return false;
    // An existing file at the new name is replaced, a link is renamed as itself, and a move to
    // another file system fails.
    return ::renameat(a.fd, fromLeaf.c_str(), b.fd, toLeaf.c_str()) == 0;
}

std::vector<FolderEntry> ListFolder(const std::string& folderPath, const std::string& pattern, const std::string& root)
{
    std::vector<FolderEntry> entries;
    Fd at = OpenFolder(root, folderPath.empty() ? "." : folderPath, false);
    if (at.fd < 0) return entries;
    DIR* folder = ::fdopendir(at.Release());
    if (!folder) return entries;
    while (dirent* e = ::readdir(folder))
    {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // FNM_PERIOD makes a leading dot match only a dot in the pattern, so "*" passes over
        // ".save" and ".*" finds it.
        if (::fnmatch(pattern.c_str(), e->d_name, FNM_PERIOD) != 0) continue;
        struct stat st
        {
        };
        // An entry deleted since it was listed is left out, and the listing goes on.
        if (::fstatat(::dirfd(folder), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entries.push_back({e->d_name, AttributesOf(st, e->d_name)});
    }
    ::closedir(folder);
    return entries;
}

// Returns -1 when nothing is there or the folder cannot be opened, which differs from 0 or a set
// of bits. A link is described as itself.
int Attributes(const std::string& path, const std::string& root)
{
    std::string leaf;
    Fd folder = OpenParent(root, path, leaf, false);
    if (folder.fd < 0) return -1;
    struct stat st
    {
    };
    if (::fstatat(folder.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    return AttributesOf(st, leaf.c_str());
}

std::string RealPath(const std::string& path)
{
    // With a null buffer realpath allocates the result, which is freed after the copy. The path
    // must exist, or the answer is an empty string.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string out(real);
    std::free(real);
    return out;
}

std::string TempDirectory()
{
    const char* dir = std::getenv("TMPDIR");
    // A relative TMPDIR would depend on the working directory, so only an absolute one is used; an
    // unset or empty one also gives "/tmp".
    if (dir && dir[0] == '/') return dir;
    return "/tmp";
}

} // namespace Host
