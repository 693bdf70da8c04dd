// Helper programs run and started over an argument vector: the output read back, the exit status, an empty standard
// input, arguments no shell splits, and a program that is not there.
#include "Host/Process/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

// While it lives, the test's own standard input holds a known text (and then ends), so that a child that inherited it
// instead of an empty input would read that text.
class InputHolding
{
  public:
    explicit InputHolding(const std::string& text)
    {
        int ends[2];
        if (pipe(ends) != 0) return;
        const bool written = write(ends[1], text.data(), text.size()) == ssize_t(text.size());
        close(ends[1]);
        m_saved = dup(STDIN_FILENO);
        m_held = written && m_saved >= 0 && dup2(ends[0], STDIN_FILENO) == STDIN_FILENO;
        close(ends[0]);
    }
    ~InputHolding()
    {
        if (m_saved < 0) return;
        dup2(m_saved, STDIN_FILENO);
        close(m_saved);
    }
    InputHolding(const InputHolding&) = delete;
    InputHolding& operator=(const InputHolding&) = delete;
    bool Held() const { return m_held; }

  private:
    int m_saved = -1;
    bool m_held = false;
};

TEST(ProcessTest, RunProcessReadsTheOutputAndTheExitStatusOverAnEmptyInput)
{
    const InputHolding input("the test's own input\n");
    ASSERT_TRUE(input.Held());
    struct Case
    {
        std::vector<std::string> args;
        size_t limit;
        std::string output;
        int exitCode;
    };
    const Case cases[] = {
        // The arguments reach the program as they are: no shell splits "a b".
        {{"-c", "printf '%s|' \"$@\"; exit 3", "sh", "a b", "c"}, 100, "a b|c|", 3},
        // Standard input is empty, not the test's, so a reader of it ends at once.
        {{"-c", "cat; printf end"}, 100, "end", 0},
        // The output is cut at the limit.
        {{"-c", "printf 0123456789"}, 4, "0123", 0},
    };
    for (const Case& c : cases)
    {
        const Host::ProcessResult r = Host::RunProcess("sh", c.args, c.limit);
        EXPECT_TRUE(r.started) << c.args[1];
        EXPECT_EQ(r.output, c.output) << c.args[1];
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1];
    }
}

TEST(ProcessTest, AProgramThatIsNotThereIsNotStarted)
{
    const Host::ProcessResult r = Host::RunProcess("pw-no-such-program", {}, 100);
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.error.find("cannot start pw-no-such-program"), std::string::npos) << r.error;
    std::string error;
    EXPECT_FALSE(Host::StartProcess("pw-no-such-program", {}, error));
    EXPECT_NE(error.find("cannot start pw-no-such-program"), std::string::npos) << error;
}

TEST(ProcessTest, AStartedProcessRunsWithItsArgumentsAndAnEmptyInput)
{
    const InputHolding input("the test's own input\n");
    ASSERT_TRUE(input.Held());
    char dir[] = "/tmp/pw-process-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/out";
    std::string error;
    ASSERT_TRUE(
        Host::StartProcess("sh", {"-c", "cat > \"$1\"; printf '%s' \"$2\" >> \"$1\"", "sh", file, "x y"}, error))
        << error;
    Host::WaitForStartedProcesses();
    std::ifstream in(file);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "x y");
    std::remove(file.c_str());
    rmdir(dir);
}

// A thread that sleeps until the program ends, stopped and joined by a static object's destructor at exit, as the
// game's job workers are.
struct SleeperJoinedAtExit
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;

    void Start()
    {
        if (thread.joinable()) return;
        thread = std::thread(
            [this]
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stop; });
            });
    }
    ~SleeperJoinedAtExit()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

// A fork that ends through exit() (Xlib's handler ends the fork that shows SDL's box so when its display goes away)
// ends at once with that status, though the program's ending joins a thread the fork does not have.
TEST(ProcessTest, AForkThatExitsEndsAtOnceWithItsStatus)
{
    static SleeperJoinedAtExit sleeper;
    sleeper.Start();
    Host::EndForksAtOnce();
    const pid_t child = fork();
    if (child == 0) std::exit(3);
    ASSERT_GT(child, 0);
    int status = -1;
    bool ended = false;
    for (int wait = 0; wait < 500 && !ended; ++wait)
    {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "the fork waited at its exit for a thread only its parent has";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

} // namespace
