// The game's own data file started on the fake clock in a folder of its own, at a fixed calendar instant, and led to
// its world room as a player goes there (Classic chosen in the mode menu with a click on the run's window), for the
// game benchmarks: the body runs there, and the benchmark is skipped with the reason when the game does not get there.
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

#include "AsAPlayer.h"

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

inline int64_t g_utc = 0;

// The calendar instant the game reads from now on (the benchmark's wall clock).
inline void SetUtc(int64_t utc)
{
    g_utc = utc;
}

// Runs the body with the game in its world room, the mode menu closed by a click on Classic, at noon of a spring day
// (the body may move the calendar with SetUtc) so that the frame's work does not depend on the hour the benchmark
// runs. The run has a window on SDL's offscreen display for the player's pointer, and draws on the null device, which
// keeps no log of its calls: the log is the tests' record, not a cost of the frame.
inline void InWorld(benchmark::State& state, const std::function<void(RunTestDriver&)>& body)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-game-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The folder goes also when the body ends in a script error, and the wall clock is the system's again.
    struct Cleanup
    {
        std::filesystem::path folder;
        ~Cleanup()
        {
            Host::SetWallClock(nullptr);
            std::filesystem::remove_all(folder);
        }
    } cleanup{folder};
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetUtc(as_a_player::SpringNoon());
    Host::SetWallClock([] { return g_utc; });
    // The memory manager's pools, as the runner's start-up enables them.
    MemoryManager_Init();
    {
        RunTestDriver driver;
        RunTestDriver::Options options;
        options.folder = folder.string();
        options.windowed = true;
        std::string error;
        if (!driver.Start(DataFile(), options, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!as_a_player::ChooseClassic(driver))
        {
            state.SkipWithError("the game did not reach its world room past the mode menu");
            return;
        }
        driver.RunFrames(2);
        body(driver);
    }
}

// One measured frame of the world, never one that autosaves: a frame in which the save manager's autosave alarm
// rings (the game writes its save there, every minute of play) runs first with the timing paused, and is counted in
// `autosaves` so that a reader sees how many were taken apart.
inline void RunMeasuredFrame(benchmark::State& state, RunTestDriver& driver, int64_t& autosaves)
{
    static const int32_t manager = Object_Find("SaveManager");
    const CInstance* saver = Instance_FindNth(nullptr, nullptr, manager, 0);
    if (saver && saver->m_alarms[8] == 1)
    {
        state.PauseTiming();
        driver.RunFrames(1);
        ++autosaves;
        state.ResumeTiming();
    }
    driver.RunFrames(1);
}

using game_builtins::CallBuiltin;

using as_a_player::First;

} // namespace bench_game
