// The game-snapshot scaffold's defaults.
#include "Scaffold/Scaffold_Snapshots.h"

#include "Scaffold/Scaffold.h"

namespace
{

// Saving and loading requests end in one shared report, while the per-step hook does nothing at
// all.
void Missing()
{
    Scaffold_Missing("Game snapshots", "game_save and game_load do nothing");
}

void SaveFile(const char*)
{
    Missing();
}
void LoadFile(const char*)
{
    Missing();
}
void SaveBuffer(int32_t)
{
    Missing();
}
void LoadBuffer(int32_t)
{
    Missing();
}
void RequestLoad()
{
    Missing();
}
// Silent because the step calls it without a load having been requested; a report here would
// appear in games that never save.
void NoPendingLoad() {}

} // namespace

// The order must follow the struct's members: saveFile and loadFile share a signature, so swapping
// them would still compile.
SnapshotsScaffold g_SnapshotsScaffold = {&SaveFile, &LoadFile, &SaveBuffer, &LoadBuffer, &RequestLoad, &NoPendingLoad};

void SnapshotsScaffold_Install()
{
    SnapshotsScaffold& s = g_SnapshotsScaffold;
    if (!s.saveFile) s.saveFile = &SaveFile;
    if (!s.loadFile) s.loadFile = &LoadFile;
    if (!s.saveBuffer) s.saveBuffer = &SaveBuffer;
    if (!s.loadBuffer) s.loadBuffer = &LoadBuffer;
    if (!s.requestLoad) s.requestLoad = &RequestLoad;
    if (!s.performPendingLoad) s.performPendingLoad = &NoPendingLoad;
}
