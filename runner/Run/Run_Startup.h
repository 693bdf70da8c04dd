// The start-up of one run: the initialisation order, the logged start-up sequence, the built-in families, preparing
// the loaded game.
#pragma once

#include "Base/JobManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The built-in function families, in registration order (which is also the order of the built-in table's indices).
enum class BuiltinFamilyId : uint8_t
{
    HighScore,
    Game,
    Math,
    Graphic,
    Action,
    File,
    Resource,
    Interaction,
    Gpu3D,
    Particle,
    Misc,
    Time,
    DataStructures,
    Sound,
    Physics,
    Gamepad,
    Buffers,
    Networking,
    Shaders,
    Platform,
    Multiplayer,
    Count
};
// One family: the label logged before it registers, and its registration routine (null: the family is not part of
// this runner yet and registers nothing; the owning subsystem installs it).
struct BuiltinFamily
{
    const char* label;
    void (*registerFamily)();
};
extern BuiltinFamily g_BuiltinFamilies[size_t(BuiltinFamilyId::Count)];

// Registers every family in order, each after its label on the debug console, then logs "Fini\n".
void InitPWLFunctions();

// Whether the last Runner_Startup prepared and started the game (the frame loop may run).
extern bool g_GameStarted;

// The initialisation before the start-up: the scaffolds' defaults, error reporting, clock tables, run state, runner
// globals, every family of built-in variables. False (exit status 1, the reason on the error console and to the user)
// when a built-in variable has no provider; a script exception thrown on the way ends the process as unhandled.
bool Runner_Init();

// The start-up sequence, each step logged with its label on the debug console: the game data file read, its header
// pass, the window, graphics, input, splash, the second pass over the file with the compiled game bound to it, the
// preparation and the start. A step that fails leaves g_GameStarted false and g_RunnerExitCode 1, with the reason on
// the error console and to the user; the caller still runs the shutdown.
void Runner_Startup();

// "LoadGameData()": the second pass (GameFile_LoadChunks) over the loaded image. False with the reason.
bool LoadGameData(std::string& error);

// Prepares the loaded game: audio, the game state, scripts (with the global-init code), timelines, objects, rooms,
// sequences, audio groups, render states. A failing step shows its message and gives false.
bool PrepareGame();

// After the frame loop: the steps of later subsystems (gamepads, input recording, profiler dump).
void Runner_FinishRun();

// The runner's version numbers, shown in the start-up banner.
inline constexpr int RUNNER_VERSION_MAJOR = 1;
inline constexpr int RUNNER_VERSION_MINOR = 0;
inline constexpr int RUNNER_VERSION_BUILD = 0;
inline constexpr int RUNNER_VERSION_REVISION = 1;
