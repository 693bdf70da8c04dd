// The main loop: the start of the loop, one frame (time, pacing, the step, present, room change, debugger), the
// loop the runner's entry runs, and the installation of the main loop into the start-up.
#pragma once

#include <cstdint>

struct LoadedGame;

// Prepares the loop once the game is loaded (the start-up step "Run_Start"): starts the game when it is not running
// yet, resets the frame counters, drains the window messages and says so on the console.
void Run_Start();
// One frame: clock and real-time sources, the target rate, the wait (sleep or whole vertical blanks), then under the
// run lock: audio, display changes, the step, present, a pending room change and the debugger. Returns the game
// speed in frames per second (60 when there is no room or the game has stopped). A script exception escaping the
// frame ends the game through the unhandled-exception path, the run lock released.
int32_t Run_Frame();
// The frame loop of one run: frames until the game ends or the window quits, then the game end; the game's exit
// code.
int32_t Run_RunGame(LoadedGame& game);
// Everything the runner's entry installs before the start-up: the graphics and drawing layers' built-in families.
void Run_InstallRunner();
