// The end of one run: the teardown order (every thread the run started stopped and joined) and the reset of the
// per-run globals, so that a restart in the same process starts from a clean state.
#pragma once

// The teardown, in order: the built-in function table, objects and event lists,
// backgrounds, scripts, built-in variables, timelines and paths, the compiled-game binding and the debug image, the
// window and display; then the job workers and the collector's thread are stopped and joined. A script exception
// thrown on the way ends the process as unhandled.
void Runner_Shutdown();

// After every run: the per-run texts and values, the game data image, the global object and every script object
// (a full release, which also runs the final collection), and the name tables.
void Runner_ResetGlobals();
