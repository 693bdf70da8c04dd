// The debugger client (tests/Debug/debug_client.py) in a child process: its verdict line, killed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class DebugClient
{
  public:
    explicit DebugClient(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all = args;
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
    }
    ~DebugClient()
    {
        if (m_pid > 0 && !m_exited)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    DebugClient(const DebugClient&) = delete;
    DebugClient& operator=(const DebugClient&) = delete;

    // Its verdict line ("ok" or "fail: ..."), waiting up to 30 s.
    std::string Result()
    {
        for (;;)
        {
            std::string line = Line(30000);
            if (line.empty() || line == "ok" || line.rfind("fail", 0) == 0) return line;
        }
    }
    // True once it has printed its verdict (without waiting).
    bool Finished()
    {
        while (m_text.find('\n', m_read) == std::string::npos && Fill(0))
        {
        }
        return m_text.find("\nok\n") != std::string::npos || m_text.find("fail") != std::string::npos ||
               m_text.rfind("ok\n", 0) == 0;
    }
    std::string Output() const { return m_text; }

  private:
    bool Fill(int timeoutMs)
    {
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return false;
        m_text.append(buf, size_t(n));
        return true;
    }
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

    pid_t m_pid = -1;
    int m_out = -1;
    bool m_exited = false;
    std::string m_text;
    size_t m_read = 0;
};
