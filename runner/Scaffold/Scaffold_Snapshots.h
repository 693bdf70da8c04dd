// Scaffold of game snapshots: what game_save, game_load, their buffer forms and the main loop's queued load use.
#pragma once

#include <cstdint>

struct SnapshotsScaffold
{
    // game_save and game_load (the load is queued for the start of the next step).
    void (*saveFile)(const char* name) = nullptr;
    void (*loadFile)(const char* name) = nullptr;
    // game_save_buffer and game_load_buffer (nothing when there is no such buffer; the load is queued).
    void (*saveBuffer)(int32_t buffer) = nullptr;
    void (*loadBuffer)(int32_t buffer) = nullptr;
    // The room change "load": queues the load of the remembered save file.
    void (*requestLoad)() = nullptr;
    // The step's first phase: performs a queued load. The default has none to perform: nothing can queue one.
    void (*performPendingLoad)() = nullptr;
};
extern SnapshotsScaffold g_SnapshotsScaffold;

// Puts the default back into every null hook: saves and loads do nothing and say once that snapshots are missing.
void SnapshotsScaffold_Install();
