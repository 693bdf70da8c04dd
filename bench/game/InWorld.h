// The game's own data file started on the fake clock in a folder of its own and led to its world room, for the game
// benchmarks: the body runs there, and the benchmark is skipped with the reason when the game does not get there.
#pragma once

#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestDriver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef PW_DATA_WIN
#error "PW_DATA_WIN names the game data file the build makes"
#endif

namespace bench_game
{

inline std::vector<uint8_t> DataFile()
{
    std::ifstream in(PW_DATA_WIN, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the body with the game in its world room two frames after arriving. The null device keeps no log of its calls:
// the log is the tests' record, not a cost of the frame.
inline void InWorld(benchmark::State& state, const std::function<void(RunTestDriver&)>& body)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-game-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    {
        RunTestDriver driver;
        RunTestDriver::Options options;
        options.folder = folder.string();
        std::string error;
        if (!driver.Start(DataFile(), options, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        driver.Gpu().SetRecording(false);
        const int32_t world = Room_Find("NewWorld");
        for (int32_t k = 0; k < 10 && driver.Running() && Run_CurrentRoomIndex() != world; ++k)
            driver.RunFrames(1);
        driver.RunFrames(2);
        if (!driver.Running() || Run_CurrentRoomIndex() != world)
        {
            state.SkipWithError("the game did not reach its world room");
            return;
        }
        body(driver);
    }
    std::filesystem::remove_all(folder);
}

} // namespace bench_game
