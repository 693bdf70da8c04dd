// Test helper: a whole run of the runner over a writer-built game, with the resource built-ins called by name
// through the built-in table the real start-up filled, and runtime errors captured.
#pragma once

#include "Run/Run_TestDriver.h"
#include "VM/VM_FunctionTable.h"
#include "lib/GameDataWriter.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

class ResourceRun : public ::testing::Test, public ReportCapture, public KeptBuiltinCalls
{
  protected:
    void SetUp() override
    {
        m_dir =
            std::filesystem::temp_directory_path() / ("pw-resource-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        StopCapture();
        ClearKept();
        m_driver.Finish();
        std::filesystem::remove_all(m_dir);
    }

    // Starts the game (the first room of the order starts) and captures runtime errors from then on.
    bool Start(gamedata::GameDataWriter& w)
    {
        RunTestDriver::Options o;
        o.folder = m_dir.string();
        std::string error;
        bool ok = m_driver.Start(w.Build(), o, error);
        EXPECT_TRUE(ok) << error;
        StartCapture();
        return ok;
    }

    double Real(const char* name, std::vector<ScopedValue> args = {}) { return Call(name, std::move(args)).ToReal(); }
    std::string Text(const char* name, std::vector<ScopedValue> args = {})
    {
        return Call(name, std::move(args)).Text();
    }

    std::filesystem::path m_dir;
    RunTestDriver m_driver;
};
