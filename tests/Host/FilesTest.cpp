// The save area stays inside the user's data folder whatever the game name, and the program folder is found.
#include "Host/Files/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class HostSaveArea : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::path(::testing::TempDir()) / "pwsaveXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        m_root = buf.data();
        Save("XDG_DATA_HOME", m_xdg);
        Save("HOME", m_home);
    }
    void TearDown() override
    {
        Restore("XDG_DATA_HOME", m_xdg);
        Restore("HOME", m_home);
        fs::remove_all(m_root);
    }

    fs::path m_root;

  private:
    using Saved = std::pair<bool, std::string>;
    static void Save(const char* name, Saved& s)
    {
        const char* v = std::getenv(name);
        s = {v != nullptr, v ? v : ""};
    }
    static void Restore(const char* name, const Saved& s)
    {
        if (s.first)
            setenv(name, s.second.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved m_xdg, m_home;
};

} // namespace

TEST(HostFiles, GameNamesThatCouldLeaveTheSaveAreaAreRefused)
{
    struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"Brinemoor", true},
        {"My Fishing Game", true},
        {"Spiel \xC3\xBC", true},
        {".hidden", true},
        {"v1.2", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {"..\\up", false},
        {"a..b", false},
        {"tab\there", false},
        {"line\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Host::IsSafeFolderName(c.name), c.safe) << '"' << c.name << '"';
    EXPECT_FALSE(Host::IsSafeFolderName(std::string_view("a\0b", 3))) << "embedded NUL";
}

TEST_F(HostSaveArea, IsMadeUnderXdgDataHome)
{
    fs::path xdg = m_root / "data" / "deeper";
    setenv("XDG_DATA_HOME", (xdg.string() + "/").c_str(), 1);
    std::string error;
    auto folder = Host::SaveAreaFolder("Brinemoor", error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(*folder, (xdg / "Brinemoor").string() + "/");
    EXPECT_TRUE(fs::is_directory(xdg / "Brinemoor")) << "missing parents are created too";
    EXPECT_EQ(Host::SaveAreaFolder("Brinemoor", error), folder) << "an existing folder is fine";
}

TEST_F(HostSaveArea, FallsBackToHomeWhenXdgDataHomeIsUnsetOrRelative)
{
    setenv("HOME", m_root.c_str(), 1);
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/path"})
    {
        if (xdg)
            setenv("XDG_DATA_HOME", xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::string error;
        auto folder = Host::SaveAreaFolder("Brinemoor", error);
        ASSERT_TRUE(folder) << error;
        EXPECT_EQ(*folder, (m_root / ".local/share/Brinemoor").string() + "/");
    }
}

TEST_F(HostSaveArea, RefusedNamesCreateNothing)
{
    setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    for (const char* name : {"..", "../../tmp", "a/b", ""})
    {
        std::string error;
        EXPECT_FALSE(Host::SaveAreaFolder(name, error)) << name;
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_empty(m_root));
}

TEST_F(HostSaveArea, AFileInTheWayIsReported)
{
    setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    std::ofstream(m_root / "Brinemoor") << "not a folder";
    std::string error;
    EXPECT_FALSE(Host::SaveAreaFolder("Brinemoor", error));
    EXPECT_NE(error.find("Brinemoor"), std::string::npos) << error;
}

TEST(HostFiles, ProgramDirectoryHoldsTheRunningExecutable)
{
    std::string exe = Host::ExecutablePath();
    std::string dir = Host::ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(exe.rfind(dir, 0), 0u);
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_EQ(fs::path(exe).filename(), "test_host");
}
