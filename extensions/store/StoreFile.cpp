// The stand-in store's file: text form, parsing, and the atomic write.
#include "StoreFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace store
{

namespace
{

constexpr const char* kHeader = "brinemoor-store 1";

std::string Escape(const std::string& name)
{
    std::string out;
    for (unsigned char c : name)
    {
        if (c <= ' ' || c == '%' || c >= 0x7f)
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
        else
            out += char(c);
    }
    return out;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return true;
}

} // namespace

std::string Format(const State& state)
{
    std::string out = std::string(kHeader) + "\n";
    for (const std::string& a : state.achievements)
        out += "achievement " + Escape(a) + "\n";
    for (const auto& [name, value] : state.stats)
        out += "stat " + Escape(name) + " " + std::to_string(value) + "\n";
    return out;
}

namespace
{

// One line of the file after the header into the state; false when it is not a well-formed line.
bool ParseLine(const std::string& row, State& state)
{
    std::istringstream words(row);
    std::string kind, name, value, extra;
    words >> kind >> name;
    std::string unescaped;
    if (name.empty() || !Unescape(name, unescaped)) return false;
    if (kind == "achievement" && !(words >> extra))
    {
        state.achievements.insert(unescaped);
        return true;
    }
    if (kind != "stat" || !(words >> value) || (words >> extra)) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    if (errno != 0 || !end || *end) return false;
    state.stats[unescaped] = v;
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Flushes the folder's entries, so that a rename inside it survives a crash of the system.
bool SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes `text` as the whole file: a temporary beside it, flushed, renamed over it, the folder flushed.
bool WriteWhole(const std::string& path, const std::string& text, std::string& reason)
{
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str()); // a stale temporary (of any kind) is replaced, never written through
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        reason = std::string("cannot create ") + temp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += size_t(w);
    }
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        reason = std::string("cannot write ") + path + ": " + std::strerror(ok ? errno : err);
        ::unlink(temp.c_str());
        return false;
    }
    if (!SyncFolder(path))
    {
        reason = std::string("cannot flush the folder of ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool Parse(const std::string& text, State& state, std::string& problem)
{
    state = State();
    problem.clear();
    size_t start = 0;
    for (int line = 1; start < text.size(); ++line)
    {
        const size_t end = text.find('\n', start);
        const std::string row = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (line == 1 && row == kHeader) continue;
        if (line == 1) problem = "no store header";
        // Every well-formed line is read, wherever the damage lies.
        if (!ParseLine(row, state) && problem.empty()) problem = "bad line " + std::to_string(line);
    }
    if (text.empty() && problem.empty()) problem = "no store header";
    if (!text.empty() && text.back() != '\n' && problem.empty()) problem = "no final newline";
    return problem.empty();
}

bool Load(const std::string& path, State& state, std::string& reason, Damage& damage)
{
    state = State();
    damage = Damage();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT) return true;
        reason = errno == ELOOP ? "a symbolic link, which is not followed" : std::strerror(errno);
        return false;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        reason = S_ISDIR(info.st_mode) ? "a folder" : S_ISFIFO(info.st_mode) ? "a pipe" : "not a regular file";
        ::close(fd);
        return false;
    }
    std::string text;
    char chunk[4096];
    bool failed = false;
    while (text.size() <= kMaxFileSize)
    {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        text.append(chunk, size_t(n));
    }
    ::close(fd);
    if (failed)
    {
        reason = std::strerror(errno);
        return false;
    }
    if (text.size() > kMaxFileSize)
    {
        text.resize(kMaxFileSize);
        text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        Parse(text, state, reason);
        reason = "longer than " + std::to_string(kMaxFileSize) + " bytes";
        return false;
    }
    if (Parse(text, state, reason)) return true;
    damage.readable = true;
    damage.text = std::move(text);
    return false;
}

bool KeepAside(const std::string& path, const Damage& damage, std::string& kept, std::string& reason)
{
    struct stat info = {};
    kept = path + ".corrupt";
    if (::lstat(kept.c_str(), &info) == 0) kept += "2";
    if (damage.readable) return WriteWhole(kept, damage.text, reason);
    ::unlink(kept.c_str()); // only ever the second copy
    if (std::rename(path.c_str(), kept.c_str()) != 0 || !SyncFolder(path))
    {
        reason = std::string("cannot move ") + path + " aside: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool Save(const std::string& path, const State& state, std::string& reason)
{
    return WriteWhole(path, Format(state), reason);
}

} // namespace store
