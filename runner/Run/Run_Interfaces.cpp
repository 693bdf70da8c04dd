#include "Run/Run_Interfaces.h"

#include "Collector/GC_Roots.h"
#include "Run/Run_Error.h"
#include "Run/Run_RoomChange.h"
#include "Scaffold/Scaffold.h"

void Runner_RegisterInterfaces()
{
    Scaffold_Install();
    Runner_InstallErrorReporting();
    GC_SetEngineRootsSource(Run_PushEngineRoots);
}
