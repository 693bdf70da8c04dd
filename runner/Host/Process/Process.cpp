// Host processes on Linux: execv over an argument vector, this executable found through /proc/self/exe.
#include "Host/Process/Process.h"

#include "Host/Files/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <pthread.h>

#include <sys/utsname.h>
#include <unistd.h>

namespace Host
{

namespace
{

// Turns signals into a value that ordinary code can poll, replaces the process image, and reads
// the kernel's version and tracing state. The ending handler only stores its number here, and
// TakeEndingSignal collects it later outside signal context. The Install functions and
// EndForksAtOnce change the whole process, so they have to run before the event they guard
// against.
volatile std::sig_atomic_t g_endingSignal = 0;

extern "C" void OnEndingSignal(int signal)
{
    g_endingSignal = signal;
}

extern "C" void OnFileSizeSignal(int) {}

// Uses _exit so that no further exit handlers or static destructors run in the fork.
extern "C" void EndForkNow(int status, void*)
{
    _exit(status);
}

// In the fork: the last handler registered is the first that exit() runs.
extern "C" void OnForked()
{
    ::on_exit(EndForkNow, nullptr);
}

// Catches `signal` with `handler` unless the process was started with it ignored.
void Catch(int signal, void (*handler)(int))
{
    struct sigaction now
    {
    };
    // With a null new action the call only asks for the present one.
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return;
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restartable system calls that the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void InstallEndingSignals()
{
    Catch(SIGHUP, OnEndingSignal);
    Catch(SIGPIPE, OnEndingSignal);
}

int TakeEndingSignal()
{
    const int signal = g_endingSignal;
    // Cleared only when one was seen, so a signal arriving just after a 0 was read is kept for the
    // next call.
    if (signal != 0) g_endingSignal = 0;
    return signal;
}

void InstallFileSizeSignal()
{
    Catch(SIGXFSZ, OnFileSizeSignal);
}

void EndForksAtOnce()
{
    static std::once_flag once;
    // Fork handlers cannot be removed, hence the single registration; only the child's side gets
    // one.
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, OnForked); });
}

std::string ReplaceProcess(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty()) return "no program to start";
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    // Buffered output lives in the image that execv discards.
    std::fflush(stdout);
    std::fflush(stderr);
    execv(program.c_str(), argv.data());
    return "cannot start " + program + ": " + std::strerror(errno);
}

std::string RestartProcess(const std::vector<std::string>& args)
{
    std::string self = ExecutablePath();
    if (self.empty()) return "cannot find the running executable";
    return ReplaceProcess(self, args);
}

double OsVersion()
{
    utsname name{};
    if (uname(&name) != 0) return -1;
    int major = 0, minor = 0;
    // A larger minor would spill into the major's part. Release 5.15 gives 5 x 65536 + 15 =
    // 327695.
    if (std::sscanf(name.release, "%d.%d", &major, &minor) != 2 || major < 0 || minor < 0 || minor > 65535) return -1;
    return double(major) * 65536.0 + double(minor);
}

bool NativeDebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "TracerPid: %ld", &tracer) == 1) break;
    std::fclose(status);
    return tracer != 0;
}

void BreakIntoNativeDebugger()
{
    // Untraced, the trap's default action would end the process.
    if (NativeDebuggerAttached()) std::raise(SIGTRAP);
}

} // namespace Host
