#include "Run/Run_Interfaces.h"

#include "Audio/Audio_Main.h"
#include "Collector/GC_Roots.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Profiler.h"
#include "Run/Run_Error.h"
#include "Run/Run_RoomChange.h"
#include "Scaffold/Scaffold.h"

void Runner_RegisterInterfaces()
{
    Scaffold_Install();
    Runner_InstallErrorReporting();
    GC_SetEngineRootsSource(Run_PushEngineRoots);
    Debug_RegisterInterpreterHooks();
    Profiler_RegisterMarkers();
    Audio_RegisterSequenceTracks();
}
