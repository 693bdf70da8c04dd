// Host file system on Linux: getcwd, stat, mkdir, unlink, and replacement by write-fsync-rename.
#include "Host/Files/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host
{
namespace
{

std::atomic<uint32_t> g_tempCounter{0};

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The folder entry of a renamed file reaches the disk only when the folder itself is flushed.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string Reason(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

} // namespace

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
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
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadableFile(const std::string& path)
{
    InputFile file;
    return file.Open(path);
}

bool MakeDirectory(const std::string& path)
{
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return errno == EEXIST && IsDirectory(path);
}

bool RemoveFile(const std::string& path)
{
    struct stat st
    {
    };
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

// ---- InputFile ----

InputFile::~InputFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool InputFile::Open(const std::string& path)
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = st.st_size;
    return true;
}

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

void AtomicFile::Abandon()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool AtomicFile::Open(const std::string& path, std::string& error)
{
    Abandon();
    m_failed = false;
    m_target = path;
    if (path.empty() || path.back() == '/')
    {
        error = "no file name in \"" + path + "\"";
        return false;
    }
    // A hidden name in the target's folder: rename is atomic only within one file system.
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp.%ld.%u", long(::getpid()), g_tempCounter.fetch_add(1) + 1);
        std::string temp = folder + "." + base + suffix;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            m_fd = fd;
            m_temp = temp;
            return true;
        }
        if (errno != EEXIST)
        {
            error = Reason("cannot create", temp);
            return false;
        }
    }
    error = "no free temporary name beside " + path;
    return false;
}

bool AtomicFile::Write(const void* bytes, size_t size)
{
    if (m_fd < 0 || m_failed) return false;
    auto* in = static_cast<const char*>(bytes);
    while (size > 0)
    {
        ssize_t n = ::write(m_fd, in, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            m_error = Reason("cannot write", m_temp);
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
    if (::fsync(m_fd) != 0)
    {
        error = Reason("cannot flush", m_temp);
        Abandon();
        return false;
    }
    int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
    {
        error = Reason("cannot close", m_temp);
        Abandon();
        return false;
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
    {
        error = Reason("cannot replace", m_target);
        Abandon();
        return false;
    }
    m_temp.clear();
    SyncFolder(FolderOf(m_target));
    return true;
}

} // namespace Host
