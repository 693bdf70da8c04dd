// Host crash handling on Linux: libuuid names and fatal-signal handlers that write the report with write(2).
#include "Host/Crash/Crash.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

namespace Host
{

std::string NewUuidString()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

CrashText::CrashText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity)
{
    if (m_capacity) m_buffer[0] = 0;
}

CrashText& CrashText::Add(std::string_view text)
{
    if (m_capacity == 0) return *this;
    size_t room = m_capacity - 1 - m_size;
    size_t n = text.size() < room ? text.size() : room;
    if (n < text.size()) m_truncated = true;
    std::memcpy(m_buffer + m_size, text.data(), n);
    m_size += n;
    m_buffer[m_size] = 0;
    return *this;
}

CrashText& CrashText::Add(const char* text)
{
    return Add(std::string_view(text ? text : "(null)"));
}

CrashText& CrashText::AddInt(long long value)
{
    char digits[24];
    int n = 0;
    // Work in the negative range so the smallest value needs no special case.
    long long v = value < 0 ? value : -value;
    do
    {
        digits[n++] = char('0' - v % 10);
        v /= 10;
    } while (v);
    if (value < 0) digits[n++] = '-';
    char out[24];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return Add(std::string_view(out, size_t(n)));
}

CrashText& CrashText::AddHex(uint64_t value, int minDigits)
{
    char out[16];
    int n = 0;
    for (int shift = 60; shift >= 0; shift -= 4)
    {
        unsigned nibble = unsigned(value >> shift) & 15;
        if (nibble || n || shift / 4 < minDigits) out[n++] = "0123456789abcdef"[nibble];
    }
    return Add(std::string_view(out, size_t(n)));
}

namespace
{

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Everything the handler reads is prepared here before any crash.
struct CrashState
{
    bool installed = false;
    bool full = false;
    char directory[4096] = {};
    char path[4200] = {};
    char uuid[37] = {};
    struct sigaction previous[kSignalCount] = {};
    bool haveStack = false;
};

CrashState g_state;
std::atomic<ScriptStackWriter> g_scriptStack{nullptr};
std::atomic<int> g_handling{0};

alignas(16) char g_altStack[256 * 1024];
char g_scriptText[32 * 1024];
char g_line[512];

const char* SignalName(int sig)
{
    switch (sig)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void WriteAll(int fd, const char* data, size_t size)
{
    while (size)
    {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}
void WriteText(int fd, const CrashText& text)
{
    WriteAll(fd, text.Data(), text.Size());
}

void CopyFile(const char* from, int to)
{
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    char buffer[4096];
    for (;;)
    {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        WriteAll(to, buffer, size_t(n));
    }
    close(in);
}

void WriteReport(int fd, int sig, const siginfo_t* info, const CrashText& script)
{
    CrashText line(g_line, sizeof g_line);
    line.Add("Crash report ").Add(g_state.uuid).Add("\n");
    line.Add("signal: ").Add(SignalName(sig)).Add(" (").AddInt(sig).Add(")");
    // A fault carries the faulting address; a signal sent by a process (kill, raise, abort) carries its sender.
    if (info && info->si_code > 0)
        line.Add(" code ").AddInt(info->si_code).Add(" address 0x").AddHex(uint64_t(uintptr_t(info->si_addr)));
    else if (info)
        line.Add(" sent by pid ").AddInt(info->si_pid);
    line.Add("\npid: ").AddInt(getpid()).Add("\n\nBacktrace:\n");
    WriteText(fd, line);

    void* frames[128];
    int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, fd);

    WriteText(fd, "\nScript call stack:\n");
    WriteText(fd, script.Size() ? script.Data() : "(none)\n");
    if (g_state.full)
    {
        WriteText(fd, "\nMemory map:\n");
        CopyFile("/proc/self/maps", fd);
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void*)
{
    // A fault while reporting a fault: give up at once rather than loop.
    if (g_handling.exchange(1) != 0)
    {
        WriteText(STDERR_FILENO, "\nCrashed again while writing the crash report.\n");
        _exit(1);
    }

    CrashText script(g_scriptText, sizeof g_scriptText);
    if (ScriptStackWriter writer = g_scriptStack.load()) writer(script);

    WriteText(STDOUT_FILENO, "\nException detected during headless!\nPWL stack frame is!\n");
    WriteText(STDOUT_FILENO, script);

    CrashText line(g_line, sizeof g_line);
    line.Add("CreateMiniDump called...\nminidump - ").Add(g_state.uuid).Add("\n");
    WriteText(STDOUT_FILENO, line);

    if (g_state.directory[0]) mkdir(g_state.directory, 0755); // one level; an existing folder is fine
    int fd = open(g_state.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        int err = errno;
        CrashText failed(g_line, sizeof g_line);
        failed.Add("CreateFile ").Add(g_state.path).Add(" failed. Error: ").AddInt(err).Add(" \n");
        WriteText(STDOUT_FILENO, failed);
    }
    else
    {
        WriteReport(fd, sig, info, script);
        close(fd);
        CrashText done(g_line, sizeof g_line);
        done.Add("Minidump created.\nMinidump filepath is ").Add(g_state.path).Add(".\n");
        WriteText(STDOUT_FILENO, done);
    }

    CrashText summary(g_line, sizeof g_line);
    summary.Add("Exception happened code=").AddHex(uint64_t(sig), 8).Add(" address=0x");
    summary.AddHex(info && info->si_code > 0 ? uint64_t(uintptr_t(info->si_addr)) : 0).Add("\n");
    WriteText(STDOUT_FILENO, summary);
    _exit(1);
}

bool CopyInto(char* dst, size_t capacity, std::string_view src)
{
    if (src.size() >= capacity) return false;
    std::memcpy(dst, src.data(), src.size());
    dst[src.size()] = 0;
    return true;
}

} // namespace

bool InstallCrashHandler(const CrashSettings& settings, std::string& error)
{
    std::string dir = settings.directory.empty() ? std::string(".") : settings.directory;
    std::string uuid = NewUuidString();
    std::string path = dir + (dir.back() == '/' ? "" : "/") + uuid + ".dmp";
    if (!CopyInto(g_state.directory, sizeof g_state.directory, dir) ||
        !CopyInto(g_state.path, sizeof g_state.path, path))
    {
        error = "crash report folder path is too long: " + dir;
        return false;
    }
    CopyInto(g_state.uuid, sizeof g_state.uuid, uuid);
    g_state.full = settings.full;

    // The first backtrace() loads the unwinder, which allocates: do it now rather than in the handler.
    void* warm[4];
    backtrace(warm, 4);

    if (!g_state.haveStack)
    {
        stack_t ss{};
        ss.ss_sp = g_altStack;
        ss.ss_size = sizeof g_altStack;
        if (sigaltstack(&ss, nullptr) != 0)
        {
            error = std::string("sigaltstack failed: ") + std::strerror(errno);
            return false;
        }
        g_state.haveStack = true;
    }

    if (g_state.installed) return true;
    struct sigaction sa
    {
    };
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i)
    {
        if (sigaction(kSignals[i], &sa, &g_state.previous[i]) != 0)
        {
            error = std::string("sigaction failed: ") + std::strerror(errno);
            for (size_t j = 0; j < i; ++j)
                sigaction(kSignals[j], &g_state.previous[j], nullptr);
            return false;
        }
    }
    g_state.installed = true;
    return true;
}

void UninstallCrashHandler()
{
    if (!g_state.installed) return;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_state.previous[i], nullptr);
    g_state.installed = false;
    g_state.path[0] = 0;
}

void SetScriptStackWriter(ScriptStackWriter writer)
{
    g_scriptStack.store(writer);
}

std::string CrashReportPath()
{
    return g_state.installed ? std::string(g_state.path) : std::string();
}

} // namespace Host
