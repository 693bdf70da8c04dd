// URLs: the scheme rules of url_open, and the opener started with the URL as one argument (a recording xdg-open on
// PATH writes what it was given).
#include "ServicesTestSupport.h"

#include "Function/Function_Url.h"
#include "Host/Process/Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Puts a small shell script named xdg-open first on PATH and checks which URLs reach it and in
// what form. The script appends its arguments to a log, and Received waits for the started
// processes, reads that log and deletes it, so each reading covers only the calls since the last
// one. Refused URLs are checked by their error text or answer and by an empty log.
class UrlTest : public ServicesTest
{
  protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() / ("pw_url_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_log = m_dir / "argv.txt";
        const std::filesystem::path opener = m_dir / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" << m_log.string()
                              << "'; done\n";
        ::chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied into a string because setenv may invalidate the pointer getenv returned.
        m_oldPath = path ? path : "";
        // The old PATH stays behind the test's directory, so the recording script is found first
        // and other programs are still found.
        setenv("PATH", (m_dir.string() + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override
    {
        // An opener still running could write into the directory while it is being removed.
        Host::WaitForStartedProcesses();
        setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove_all(m_dir);
        ServicesTest::TearDown();
    }
    // What the opener received, one "[argument]" per line.
    std::string Received()
    {
        Host::WaitForStartedProcesses();
        std::ifstream in(m_log);
        std::stringstream text;
        // If no opener ran there is no log; the unopened stream adds nothing and the result is
        // empty text.
        text << in.rdbuf();
        std::filesystem::remove(m_log);
        return text.str();
    }
    std::filesystem::path m_dir, m_log;
    std::string m_oldPath;
};

TEST_F(UrlTest, TheUrlReachesTheOpenerUnchangedAsOneArgument)
{
    const char* url = "https://example.org/a//b?q=$(touch x); rm -rf ~&x=\"y z\"";
    EXPECT_EQ(Number("url_open", {url}), 0);
    EXPECT_EQ(Received(), std::string("[") + url + "]\n");
    // The window name and options are not passed on: the log shows one bracketed argument, the
    // URL.
    EXPECT_EQ(Number("url_open_full", {"mailto:someone@example.org", "_blank", "width=10"}), 0);
    EXPECT_EQ(Received(), "[mailto:someone@example.org]\n");
    EXPECT_EQ(Number("url_open_ext", {"https://example.org/ext", "_blank"}), 0);
    EXPECT_EQ(Received(), "[https://example.org/ext]\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "x")) << "no shell saw the text";
}

TEST_F(UrlTest, SchemesOtherThanWebAndMailAreRefused)
{
    const struct
    {
        const char* url;
        const char* error;
    } refused[] = {
        {"FILE:///etc/passwd", "Requested URI protocol is not supported."},
        {"JavaScript:alert(1)", "Requested URI protocol is not supported."},
        {"no-such-file.txt", "Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                             "saved or included file."},
    };
    for (const auto& r : refused)
    {
        // A refused URL also answers 0, as an opened one does; only the error text tells them
        // apart. OpenURL, called directly below, answers 1 instead.
        EXPECT_EQ(Number("url_open", {r.url}), 0) << r.url;
        EXPECT_EQ(TakeError(), r.error) << r.url;
    }
    // Other engine code may ask for any URL: only the opener's own schemes start it.
    EXPECT_EQ(OpenURL("ftp://example.org/"), 1);
    EXPECT_EQ(OpenURL("steam://run/1"), 1);
    EXPECT_EQ(Received(), "");
    Call("url_open", {3.0});
    EXPECT_EQ(TakeError(), "Illegal argument type");
}

TEST_F(UrlTest, AMissingOpenerAnswersOne)
{
    OpenURL_SetOpener("no-such-opener-program");
    EXPECT_EQ(Number("url_open", {"https://example.org"}), 1);
    // The opener's name outlives the fixture, so it is put back for the tests that follow.
    OpenURL_SetOpener("xdg-open");
}

} // namespace
