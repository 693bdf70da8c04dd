// The game's own data file started on the fake clock in a folder of its own and led to its world room, for the game
// benchmarks: the body runs there, and the benchmark is skipped with the reason when the game does not get there.
#pragma once

#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_FunctionTable.h"
#include "pwl/pwl.h"
#include "support/GameBuiltins.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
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

// Runs the body with the game in its world room two frames after arriving (the start-up notice and the title take a
// few hundred frames to lead there). The null device keeps no log of its calls:
// the log is the tests' record, not a cost of the frame.
inline void InWorld(benchmark::State& state, const std::function<void(RunTestDriver&)>& body)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-game-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The folder goes also when the body ends in a script error.
    struct Cleanup
    {
        std::filesystem::path folder;
        ~Cleanup() { std::filesystem::remove_all(folder); }
    } cleanup{folder};
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // The memory manager's pools, as the runner's start-up enables them.
    MemoryManager_Init();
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
        for (int32_t k = 0; k < 600 && driver.Running() && Run_CurrentRoomIndex() != world; ++k)
            driver.RunFrames(1);
        driver.RunFrames(2);
        if (!driver.Running() || Run_CurrentRoomIndex() != world)
        {
            state.SkipWithError("the game did not reach its world room");
            return;
        }
        body(driver);
    }
}

using game_builtins::CallBuiltin;

// The first instance of an object, or none.
inline CInstance* First(const char* object)
{
    return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0);
}

} // namespace bench_game
