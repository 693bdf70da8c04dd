// Host processes on Linux: a helper program run over an argument vector with its output read back.
#include "Host/Process/Process.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts helper programs without a shell and collects them when they end. Both ways of starting go
// through Spawn: RunProcess reads the child's output through a pipe and waits for it, while
// StartProcess notes the child's id in g_started and returns. Reap later takes ended children off
// that list, under g_startedMutex, so that they do not stay behind as zombies.
extern char** environ;

namespace Host
{

bool FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos) return false;
    std::string dirs = path;
    size_t at = 0;
    // The last entry ends at the string's size, which puts `at` one past it and stops the loop:
    // "/bin:/usr/bin" has 13 characters, and `at` goes 0, 5, 14.
    while (at <= dirs.size())
    {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        // An empty entry would conventionally mean the current directory; here it is passed over.
        if (dir.empty()) continue;
        const std::string full = dir + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return true;
    }
    return false;
}

namespace
{

std::mutex g_startedMutex;
std::vector<pid_t> g_started;

void Reap(bool wait)
{
    // Held through the waiting too, so with `wait` set a StartProcess on another thread blocks
    // until the children have ended.
    std::lock_guard lock(g_startedMutex);
    std::erase_if(g_started,
                  [wait](pid_t pid)
                  {
                      int status = 0;
                      pid_t r;
                      while ((r = waitpid(pid, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR)
                      {
                      }
                      // 0 means still running, so the id stays listed. An ended child goes, and so
                      // does one that waitpid reports an error for.
                      return r != 0;
                  });
}

// Starts `program` (looked up on PATH) over `args` with standard input empty and, when `stdoutFd` is not -1, its
// standard output on that descriptor; 0, or the system's error number.
int Spawn(const std::string& program, const std::vector<std::string>& args, int stdoutFd, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Done before standard input is opened, which would overwrite the descriptor if it happened to
    // be number 0.
    if (stdoutFd != -1) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    // The program's name becomes argv[0]; `args` holds only what follows it, unlike in
    // ReplaceProcess.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

} // namespace

bool StartProcess(const std::string& program, const std::vector<std::string>& args, std::string& error)
{
    Reap(false);
    pid_t pid = 0;
    const int spawned = Spawn(program, args, -1, pid);
    if (spawned != 0)
    {
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return false;
    }
    std::lock_guard lock(g_startedMutex);
    g_started.push_back(pid);
    return true;
}

void WaitForStartedProcesses()
{
    Reap(true);
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, size_t outputLimit)
{
    ProcessResult r;
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own ends out of the child, which needs only the copy made as
    // its standard output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        r.error = std::strerror(errno);
        return r;
    }
    pid_t pid = 0;
    const int spawned = Spawn(program, args, pipeFds[1], pid);
    // While this end stays open here, the read loop would never see the end of the output.
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        r.error = "cannot start " + program + ": " + std::strerror(spawned);
        return r;
    }
    char chunk[4096];
    for (;;)
    {
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // An answer longer than asked for is cut, never grown without bound.
        const size_t room = outputLimit > r.output.size() ? outputLimit - r.output.size() : 0;
        // Reading goes on after the limit so that the child does not block on a full pipe. With a
        // limit of 5000, two full chunks of 4096 add 4096 and then 904 bytes.
        r.output.append(chunk, std::min(size_t(n), room));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    r.started = true;
    // A child ended by a signal has no exit status and gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace Host
