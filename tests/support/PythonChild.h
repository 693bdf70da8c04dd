// A Python script in a child process with its standard output and error on one pipe: its lines read with a time-out,
// its verdict line ("ok" or "fail: ..."), and the process killed when the test ends. A child that cannot start or
// has ended (its output closed) is noticed at once: nothing then waits for it, and Output() holds what it said.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace python_child
{

class PythonChild
{
  public:
    // Starts args[0] (the interpreter's path) with args as its argument vector.
    explicit PythonChild(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all = args;
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
        if (failed != 0)
        {
            m_pid = -1;
            m_ended = true;
            m_text = "cannot start " + all[0] + ": " + std::strerror(failed) + "\n";
        }
    }
    ~PythonChild()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    PythonChild(const PythonChild&) = delete;
    PythonChild& operator=(const PythonChild&) = delete;

    // Its verdict line ("ok" or "fail: ..."), waiting up to 30 s.
    std::string Result()
    {
        for (;;)
        {
            std::string line = Line(30000);
            if (line.empty() || line == "ok" || line.rfind("fail", 0) == 0) return line;
        }
    }
    // True once it has printed its verdict or has ended (without waiting).
    bool Finished()
    {
        Ended(); // everything it has written so far
        return m_ended || m_text.find("\nok\n") != std::string::npos || m_text.find("fail") != std::string::npos ||
               m_text.rfind("ok\n", 0) == 0;
    }
    // True once it has ended or could not start: its output is closed (without waiting).
    bool Ended()
    {
        while (!m_ended && Fill(0))
        {
        }
        return m_ended;
    }
    // True once it has said "fail", or has ended without saying "ok" (without waiting): nothing it was to do will come.
    bool Failed()
    {
        const bool ended = Ended();
        const bool ok = m_text.find("\nok\n") != std::string::npos || m_text.rfind("ok\n", 0) == 0;
        return m_text.find("fail") != std::string::npos || (ended && !ok);
    }
    std::string Output() const { return m_text; }

  protected:
    // Its next line, waiting up to timeoutMs for more output; empty when none comes.
    std::string Line(int timeoutMs)
    {
        for (;;)
        {
            const size_t end = m_text.find('\n', m_read);
            if (end != std::string::npos)
            {
                std::string line = m_text.substr(m_read, end - m_read);
                m_read = end + 1;
                return line;
            }
            if (!Fill(timeoutMs)) return {};
        }
    }

  private:
    bool Fill(int timeoutMs)
    {
        if (m_ended || m_out < 0) return false;
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0)
        {
            m_ended = true;
            return false;
        }
        m_text.append(buf, size_t(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
    size_t m_read = 0;
    bool m_ended = false;
};

} // namespace python_child
