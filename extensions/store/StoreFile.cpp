// The stand-in store's file: text form, parsing, and the atomic write.
#include "StoreFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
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

bool Parse(const std::string& text, State& state, int& line)
{
    state = State();
    std::istringstream in(text);
    std::string row;
    line = 0;
    if (!std::getline(in, row) || row != kHeader) return false;
    State read;
    for (line = 2; std::getline(in, row); ++line)
    {
        std::istringstream words(row);
        std::string kind, name, value, extra;
        words >> kind >> name;
        std::string unescaped;
        if (name.empty() || !Unescape(name, unescaped)) return false;
        if (kind == "achievement" && !(words >> extra))
            read.achievements.insert(unescaped);
        else if (kind == "stat" && (words >> value) && !(words >> extra))
        {
            char* end = nullptr;
            errno = 0;
            const long long v = std::strtoll(value.c_str(), &end, 10);
            if (errno != 0 || !end || *end) return false;
            read.stats[unescaped] = v;
        }
        else
            return false;
    }
    if (!text.empty() && text.back() != '\n') return false; // cut short
    state = std::move(read);
    return true;
}

bool Load(const std::string& path, State& state, std::string& reason)
{
    state = State();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        if (errno == ENOENT) return true;
        reason = std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() < (1u << 24))
        text.append(chunk, n);
    std::fclose(f);
    int line = 0;
    if (Parse(text, state, line)) return true;
    reason = line == 0 ? "no store header" : "bad line " + std::to_string(line);
    return false;
}

bool Save(const std::string& path, const State& state, std::string& reason)
{
    const std::string temp = path + ".tmp";
    const std::string text = Format(state);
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
    return true;
}

} // namespace store
