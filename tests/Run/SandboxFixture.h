// Fixture for file-sandbox users: a temporary program folder (the current folder), save area and outside folder.
#pragma once

#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Options.h"
#include "Base/GamePaths.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class SandboxTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer ending in
        // a zero byte; hence the copy into a vector.
        std::string pattern = (fs::path(::testing::TempDir()) / "pwsandboxXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        // Symbolic links are resolved here so that paths built from root match what the system
        // returns as current folder. The final "/" lets names be appended directly.
        root = fs::canonical(buf.data()).string() + "/";
        fs::create_directories(root + "prog");
        fs::create_directories(root + "other");
        fs::create_directories(root + "xdg");
        program = root + "prog/";
        other = root + "other/";

        const char* xdg = std::getenv("XDG_DATA_HOME");
        // The flag keeps "not set" apart from "set to an empty string"; TearDown needs it to
        // choose between setenv and unsetenv.
        m_savedXdg = {xdg != nullptr, xdg ? xdg : ""};
        setenv("XDG_DATA_HOME", (root + "xdg").c_str(), 1);
        m_savedCwd = fs::current_path().string();
        fs::current_path(program);

        m_previousMain = g_MainConsole;
        m_previousDebug = g_DebugConsole;
        // Both consoles are members of this fixture, so the globals must get their old pointers
        // back in TearDown, before the object is destroyed.
        g_MainConsole = &main;
        g_DebugConsole = &m_debug;

        g_GameOptions.Set(GameOptionBit::NoFileSandbox, false);
        LoadSave_ForgetGrants();
        LoadSave_SetProgramDirectory(program);
        Variable_ResetWorkingDirectory();
        // Forgets the save area of an earlier test. It is set up again below, after XDG_DATA_HOME
        // points into the temporary folder, which yields root + "xdg/Brine/".
        Run_ResetSaveArea();
        std::string error;
        ASSERT_TRUE(Run_SetupSaveArea("Brine", error)) << error;
        save = Run_GetSavePrePend();
        ASSERT_EQ(save, root + "xdg/Brine/");
    }
    void TearDown() override
    {
        namespace fs = std::filesystem;
        // Leaves the temporary folder before it is deleted below.
        fs::current_path(m_savedCwd);
        if (m_savedXdg.first)
            setenv("XDG_DATA_HOME", m_savedXdg.second.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        g_MainConsole = m_previousMain;
        g_DebugConsole = m_previousDebug;
        g_GameOptions.Set(GameOptionBit::NoFileSandbox, false);
        LoadSave_ForgetGrants();
        LoadSave_SetProgramDirectory("");
        Variable_ResetWorkingDirectory();
        Run_ResetSaveArea();
        std::error_code ec;
        // With an error code passed in, a failed delete does not throw out of TearDown.
        fs::remove_all(root, ec);
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file can be read back at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path) { return test_files::ReadText(path); }
    // Building a std::string from a null pointer is undefined, hence the test for a log without
    // text.
    std::string Logged() const { return main.Text() ? main.Text() : ""; }

    std::string program; // the current folder and the program directory, with "/"
    std::string save;    // the save area, with "/"
    std::string other;   // a folder outside both, with "/"
    TErrStreamConsole main;

    std::string root; // the temporary folder holding the three, with "/"

  private:
    std::string m_savedCwd;
    std::pair<bool, std::string> m_savedXdg;
    tagIConsole* m_previousMain = nullptr;
    tagIConsole* m_previousDebug = nullptr;
    DummyConsole m_debug;
};
